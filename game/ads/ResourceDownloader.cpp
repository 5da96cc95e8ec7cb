// ResourceDownloader.cpp: the download through the engine's HTTP client.
#include "game/ads/ResourceDownloader.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "engine/services/HttpClient.h"

namespace {
// Where the URL's path ends: at its query or fragment.
std::size_t pathEnd(const std::string& url) { return std::min(url.find_first_of("?#"), url.size()); }

// Searches only the path, so a slash in the query does not count: "a/b.txt?x=/c" gives 1. With an
// empty path, end - 1 would wrap around and search the whole text, hence the early return.
std::size_t lastSeparator(const std::string& url) {
    std::size_t end = pathEnd(url);
    return end == 0 ? std::string::npos : url.find_last_of("/\\", end - 1);
}

// A name the file can take as it is: not "." or "..", no control character.
bool isSafeSegment(const std::string& name) {
    return name != "." && name != ".." && std::none_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}
}  // namespace

std::unique_ptr<ResourceDownloader> ResourceDownloader::create(const std::string& url) {
    std::unique_ptr<ResourceDownloader> downloader(new ResourceDownloader(url));
    downloader->start();
    return downloader;
}

// self_ holds this object's address, and the callbacks keep only weak references to it. Destroying
// the downloader therefore silences a late report, and the object must stay at its address for as
// long as it lives.
ResourceDownloader::ResourceDownloader(const std::string& address)
    : url(address),
      baseUrl(baseUrlOf(address)),
      fileName(fileNameOf(address)),
      self_(std::make_shared<ResourceDownloader*>(this)) {}

std::string ResourceDownloader::baseUrlOf(const std::string& url) {
    // The separator stays with the base: "a/b.txt" gives "a/", and a name without one gives an
    // empty base.
    std::size_t at = lastSeparator(url);
    return at == std::string::npos ? std::string{} : url.substr(0, at + 1);
}

std::string ResourceDownloader::fileNameOf(const std::string& url) {
    std::size_t at = lastSeparator(url);
    std::size_t from = at == std::string::npos ? 0 : at + 1;
    std::string name = url.substr(from, pathEnd(url) - from);
    // "a/b.txt?x=1" gives "b.txt"; "a/.." and "a/" both give an empty name.
    return isSafeSegment(name) ? name : std::string{};
}

void ResourceDownloader::start() {
    std::weak_ptr<ResourceDownloader*> weak = self_;
    auto report = [weak](bool succeeded) {
        // The lock fails once the downloader is gone, and the report is dropped.
        if (auto self = weak.lock()) (*self)->finished(succeeded);
    };
    engine::Runtime& runtime = engine::Runtime::current();
    engine::HttpClient* http = runtime.http();
    engine::FileSystem* files = runtime.files();
    // Both services are tested before the call, so a missing one counts as a failed start.
    bool started = http && files &&
                   http->download(
                       url, files->writablePath(), fileName, [report](const std::string&) { report(true); },
                       [report](const std::string&) { report(false); });
    // From here on the outcome arrives through one of the two callbacks above.
    if (started) return;
    if (!http || !files)
        engine::log("ResourceDownloader: no HTTP client or writable directory for %s", engine::urlForLog(url).c_str());
    // A download that cannot start fails like one that went wrong, and as late.
    runtime.mainQueue().post([report] { report(false); });
}

void ResourceDownloader::finished(bool succeeded) {
    // Without a delegate the result is dropped and not kept for one set later.
    if (!delegate) return;
    if (succeeded)
        delegate->downloadSuccess(fileName);
    else
        delegate->downloadFailed(fileName);
}
