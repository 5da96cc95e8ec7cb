// HttpClient: GET requests and file downloads performed on a worker thread; completions
// run on the main thread through the main-thread queue. Nothing here blocks a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"

namespace engine {

class MainQueue;

struct HttpResponse {
    long status = 0;     // 0 when no answer came (refused, timed out, too large)
    Bytes body;
    std::string error;   // empty on a complete answer
    bool succeeded() const { return error.empty() && status == 200; }
};

struct HttpOptions {
    double connectTimeout = 5;
    double totalTimeout = 10;
    std::size_t maxResponseBytes = 8 * 1024 * 1024;
    std::size_t maxQueued = 256;
};

class HttpClient {
public:
    HttpClient(MainQueue& mainQueue, const HttpOptions& options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a GET of `url`; `done` runs on the main thread. False (with a log line, and
    // `done` never called) when the queue is full or the client has shut down.
    bool get(const std::string& url, std::function<void(const HttpResponse&)> done);
    // Downloads `url` into `writableDirectory` + `fileName` through a temporary file that is
    // renamed on success. A name that would leave the directory is refused.
    bool download(const std::string& url, const std::string& writableDirectory, const std::string& fileName,
                  std::function<void(const std::string& fileName)> onSuccess,
                  std::function<void(const std::string& fileName)> onFailure);

    // Stops the worker (within 200 ms); pending requests are dropped.
    void shutDown();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
