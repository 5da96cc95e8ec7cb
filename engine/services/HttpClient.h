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

// A URL as log lines show it: up to its query or fragment, which may carry the device's
// identifier.
std::string urlForLog(const std::string& url);

struct HttpResponse {
    long status = 0;  // as the server answered; 0 when no answer came (refused, timed out)
    Bytes body;
    std::string error;  // why the request failed; empty only for a complete 200 answer
    bool succeeded() const { return error.empty() && status == 200; }
};

struct HttpOptions {
    double connectTimeout = 5;  // seconds
    double totalTimeout = 10;   // seconds, the whole transfer
    std::size_t maxResponseBytes = std::size_t{8} * 1024 * 1024;
    std::size_t maxQueued = 256;  // requests waiting besides the one in flight
    // For tests: "HOST:PORT" that every connection goes to in place of the URL's own host and
    // port, as if a resolver answered every name with it (no name is looked up).
    std::string connectEverythingTo;
};

class HttpClient {
public:
    HttpClient(MainQueue& mainQueue, const HttpOptions& options = {});
    // Shuts down first.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a GET of `url`; `done` runs on the main thread. False (with a log line, and
    // `done` never called) when the queue is full or the client has shut down, and, before any
    // name is looked up, when the URL names no host or one under ".invalid" (never resolves).
    bool get(const std::string& url, std::function<void(const HttpResponse&)> done);
    // Downloads `url` into `writableDirectory` + `fileName` through a temporary file of its own
    // that is renamed on a complete 200 answer; any failure leaves the final name as it was.
    // Nothing is written through a link: a folder on the way that is one fails the download. A
    // name that is empty, absolute, holds ".." or a backslash, or would leave the directory is
    // refused (false, with a log line), as is a URL that `get` refuses. The callbacks get
    // `fileName` on the main thread.
    bool download(const std::string& url, const std::string& writableDirectory, const std::string& fileName,
                  std::function<void(const std::string& fileName)> onSuccess,
                  std::function<void(const std::string& fileName)> onFailure);

    // Stops the worker (within 200 ms, even mid-transfer); pending requests are dropped and
    // no completion runs afterwards, not even one already posted. Later requests are refused.
    void shutDown();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
