// HttpClient.cpp: the curl worker behind HttpClient — one thread, one transfer handle kept
// across requests (so connections are reused), completions posted back to the main queue.
#include "engine/services/HttpClient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/FileFaults.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// The longest the worker waits inside curl before it looks at the stop flag again; a wakeup
// normally ends the wait at once, this bounds it should the wakeup be unavailable.
constexpr int pollMilliseconds = 50;

std::once_flag curlInitOnce;
bool curlReady = false;

void initCurlOnce() {
    std::call_once(curlInitOnce, [] { curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

// curl reads 0 as "no limit", so a positive time never rounds down to it.
long milliseconds(double seconds) { return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0))); }

// Where the body of one transfer goes: memory or an open file, never more than `limit` bytes.
struct Sink {
    Bytes* body = nullptr;
    std::FILE* file = nullptr;
    std::string filePath;  // the download's final name
    std::size_t received = 0;
    std::size_t limit = 0;
    bool overLimit = false;
    bool writeFailed = false;
};

std::size_t writeToSink(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t length = size * count;
    if (length > sink->limit - sink->received) {
        sink->overLimit = true;
        return 0;  // anything short of `length` aborts the transfer
    }
    if (sink->file) {
        if (fileStepFails(FileStep::Write, sink->filePath) || std::fwrite(data, 1, length, sink->file) != length) {
            sink->writeFailed = true;
            return 0;
        }
    } else {
        sink->body->insert(sink->body->end(), data, data + length);
    }
    sink->received += length;
    return length;
}

// Why a URL is refused before any lookup: it names no host (the HTTP library would take a bare
// file name for one), or a host under ".invalid", which never resolves. Empty when it may go.
std::string refusalOf(const std::string& url) {
    // The library reads "http:///name" as the host "name".
    auto authority = url.find("://");
    if (authority != std::string::npos && url.compare(authority + 3, 1, "/") == 0) return "no host";
    CURLU* parsed = curl_url();
    char* host = nullptr;
    bool ok = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    std::string name = ok ? host : "";
    curl_free(host);
    curl_url_cleanup(parsed);
    if (!ok) return "not a URL";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (name.back() == '.') name.pop_back();
    const std::string invalid = "invalid";
    bool underInvalid =
        name == invalid || (name.size() > invalid.size() &&
                            name.compare(name.size() - invalid.size() - 1, std::string::npos, "." + invalid) == 0);
    return underInvalid ? name + " never resolves" : std::string{};
}

// A name that stays inside the directory: relative, no "..", no backslash, no empty or "."
// components.
bool isSafeFileName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string component = name.substr(start, end - start);
        if (component.empty() || component == ".") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string urlForLog(const std::string& url) {
    auto query = url.find_first_of("?#");
    return query == std::string::npos ? url : url.substr(0, query) + "?…";
}

struct HttpClient::Worker {
    struct Request {
        std::string url;
        // A download when set: the body goes to this file below `directory`, not to memory.
        std::string directory;
        std::string fileName;
        std::function<void(const HttpResponse&)> done;
    };

    Worker(MainQueue& target, const HttpOptions& httpOptions) : mainQueue(target), options(httpOptions) {
        initCurlOnce();
        if (!options.connectEverythingTo.empty())
            connectTo = curl_slist_append(nullptr, ("::" + options.connectEverythingTo).c_str());
        if (curlReady) {
            multi = curl_multi_init();
            easy = curl_easy_init();
        }
        thread = std::thread([this] { run(); });
    }

    bool enqueue(Request request) {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            log("HttpClient: shut down, GET %s refused", urlForLog(request.url).c_str());
            return false;
        }
        if (queue.size() >= options.maxQueued) {
            log("HttpClient: queue full (%zu waiting), GET %s refused", queue.size(), urlForLog(request.url).c_str());
            return false;
        }
        queue.push_back(std::move(request));
        wake.notify_one();
        return true;
    }

    void shutDown() {
        open->store(false);
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        stop.store(true);
        wake.notify_all();
        if (multi) curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
        // The callbacks of dropped requests are released here, on the main thread.
        queue.clear();
        current.reset();
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(connectTo);
        easy = nullptr;
        multi = nullptr;
        connectTo = nullptr;
    }

    void run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                current = std::move(queue.front());
                queue.pop_front();
            }
            HttpResponse response = perform(*current);
            if (stop.load()) return;  // shutDown drops `current`
            post(std::move(*current), std::move(response));
            current.reset();
        }
    }

    HttpResponse perform(const Request& request) {
        HttpResponse response;
        if (!easy || !multi) {
            response.error = "network unavailable";
            return response;
        }
        Sink sink;
        sink.limit = options.maxResponseBytes;
        std::string tempPath;
        const std::string filePath = request.directory + request.fileName;
        if (request.fileName.empty()) {
            sink.body = &response.body;
        } else {
            if (!makeFoldersInside(request.directory, request.fileName)) {
                response.error = "cannot make the folders of " + filePath + " inside " + request.directory;
                return response;
            }
            // A name of its own, created exclusively: a link or another writer's file there is
            // never written through.
            int fd = createTemporaryBeside(filePath, tempPath);
            sink.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            sink.filePath = filePath;
            if (!sink.file) {
                response.error = "cannot create a temporary file beside " + filePath;
                if (fd >= 0) {
                    ::close(fd);
                    ::unlink(tempPath.c_str());
                }
                return response;
            }
        }

        CURLcode result = transfer(request.url, sink);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);

        if (stop.load()) {
            response.error = "shut down";
        } else if (sink.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "response larger than " + std::to_string(options.maxResponseBytes) + " bytes";
        } else if (sink.writeFailed) {
            response.error = "cannot write " + tempPath;
        } else if (result != CURLE_OK) {
            response.error = curl_easy_strerror(result);
            std::string detail = errorText;
            if (!detail.empty() && detail.find(response.error) == std::string::npos)
                response.error += " (" + detail + ")";
        } else if (response.status != 200) {
            response.error = "server answered " + std::to_string(response.status);
        }

        if (sink.file) {
            // On disk before it takes the final name, so a crash never leaves a torn file there;
            // renamed while still open, as its lock marks it as a writer's.
            if (response.error.empty() && (std::fflush(sink.file) != 0 || fileStepFails(FileStep::Sync, filePath) ||
                                           ::fsync(::fileno(sink.file)) != 0))
                response.error = "cannot write " + tempPath;
            std::error_code failure;
            if (response.error.empty()) {
                if (fileStepFails(FileStep::Rename, filePath))
                    failure = std::make_error_code(std::errc::io_error);
                else
                    std::filesystem::rename(tempPath, filePath, failure);
                if (failure) response.error = "cannot rename to " + filePath + ": " + failure.message();
            }
            if (!response.error.empty()) std::filesystem::remove(tempPath, failure);
            std::fclose(sink.file);
        }
        return response;
    }

    // Runs one transfer on the kept handle until it ends or a stop is asked for.
    CURLcode transfer(const std::string& url, Sink& sink) {
        curl_easy_reset(easy);
        errorText[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(options.connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(options.totalTimeout));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#endif
#if LIBCURL_VERSION_NUM >= 0x075700
        // A name lookup still running at shut-down is abandoned instead of waited for.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToSink);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
        CURLcode result = CURLE_OK;
        bool finished = false;
        while (!finished && !stop.load()) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    finished = true;
                }
            }
            if (!finished) curl_multi_poll(multi, nullptr, 0, pollMilliseconds, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        return result;
    }

    void post(Request request, HttpResponse response) {
        mainQueue.post([open = open, url = std::move(request.url), done = std::move(request.done),
                        response = std::move(response)] {
            if (!open->load()) return;
            if (!response.succeeded())
                log("HttpClient: GET %s failed (status %ld): %s", urlForLog(url).c_str(), response.status,
                    response.error.c_str());
            if (done) done(response);
        });
    }

    MainQueue& mainQueue;
    const HttpOptions options;
    // Read by completions already posted: false once the client has shut down.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> queue;  // guarded by `mutex`
    bool stopping = false;      // guarded by `mutex`
    std::atomic<bool> stop{false};

    // Worker-only while the thread runs.
    std::optional<Request> current;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* connectTo = nullptr;  // from options.connectEverythingTo
    char errorText[CURL_ERROR_SIZE] = {};
    std::thread thread;
};

HttpClient::HttpClient(MainQueue& mainQueue, const HttpOptions& options)
    : worker_(std::make_unique<Worker>(mainQueue, options)) {}

HttpClient::~HttpClient() { shutDown(); }

bool HttpClient::get(const std::string& url, std::function<void(const HttpResponse&)> done) {
    if (std::string refusal = refusalOf(url); !refusal.empty()) {
        log("HttpClient: GET %s refused: %s", urlForLog(url).c_str(), refusal.c_str());
        return false;
    }
    return worker_->enqueue({url, {}, {}, std::move(done)});
}

bool HttpClient::download(const std::string& url, const std::string& writableDirectory, const std::string& fileName,
                          std::function<void(const std::string& fileName)> onSuccess,
                          std::function<void(const std::string& fileName)> onFailure) {
    if (std::string refusal = refusalOf(url); !refusal.empty()) {
        log("HttpClient: download of %s refused: %s", urlForLog(url).c_str(), refusal.c_str());
        return false;
    }
    if (!isSafeFileName(fileName)) {
        log("HttpClient: download of %s refused: bad file name \"%s\"", urlForLog(url).c_str(), fileName.c_str());
        return false;
    }
    if (writableDirectory.empty()) {
        log("HttpClient: download of %s refused: no writable directory", urlForLog(url).c_str());
        return false;
    }
    std::string directory = writableDirectory;
    if (directory.back() != '/') directory += '/';
    auto done = [fileName, onSuccess = std::move(onSuccess),
                 onFailure = std::move(onFailure)](const HttpResponse& response) {
        if (response.succeeded()) {
            if (onSuccess) onSuccess(fileName);
        } else if (onFailure) {
            onFailure(fileName);
        }
    };
    return worker_->enqueue({url, std::move(directory), fileName, std::move(done)});
}

void HttpClient::shutDown() { worker_->shutDown(); }

}  // namespace engine
