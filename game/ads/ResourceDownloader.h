// ResourceDownloader: fetches one file from the publisher's image server into the writable
// directory, under the file name its URL's path ends with, and tells its delegate how it went.
#pragma once

#include <memory>
#include <string>

// Told on the main thread how a download went; both default to doing nothing.
class ResourceDownloaderDelegate {
public:
    virtual ~ResourceDownloaderDelegate() = default;
    virtual void downloadSuccess(const std::string& fileName) {}
    virtual void downloadFailed(const std::string& fileName) {}
};

class ResourceDownloader {
public:
    // Starts the download at once. Its result reaches the delegate only while the downloader
    // lives, so dropping it cancels the report (not the transfer).
    static std::unique_ptr<ResourceDownloader> create(const std::string& url);
    virtual ~ResourceDownloader() = default;
    ResourceDownloader(const ResourceDownloader&) = delete;
    ResourceDownloader& operator=(const ResourceDownloader&) = delete;

    // The part of a URL up to and including the last "/" or "\" of its path, and the rest of
    // the path (its query and fragment left out): empty when that is no safe file name.
    static std::string baseUrlOf(const std::string& url);
    static std::string fileNameOf(const std::string& url);

    std::string url;
    std::string baseUrl;
    std::string fileName;
    // Not owned; may be null.
    ResourceDownloaderDelegate* delegate = nullptr;

private:
    explicit ResourceDownloader(const std::string& address);
    void start();
    void finished(bool succeeded);

    // Completions hold it weakly: once the downloader is gone they do nothing.
    std::shared_ptr<ResourceDownloader*> self_;
};
