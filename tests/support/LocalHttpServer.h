// LocalHttpServer: a small HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP client and
// of what is sent through it. Each path answers in one chosen way, the misbehaviours of a bad
// server included.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

enum class Reply {
    Answer,        // status line, length and body; the connection stays open for the next request
    Hang,          // reads the request and never answers
    Endless,       // a 200 with no length and a body that never ends
    CloseMidBody,  // announces twice the body, sends the body, closes
    Reset,         // reads the request and resets the connection
    Sized,         // a 200 announcing `size` bytes of body and sending them, made up as it goes
};

struct Route {
    int status = 200;
    std::string body;
    Reply reply = Reply::Answer;
    std::size_t size = 0;  // for Sized
};

class LocalHttpServer {
public:
    // Listens on an ephemeral port at once; paths without a route answer 404.
    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = loopback(0);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 16) == 0)
            port_ = boundPort(listener_);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LocalHttpServer() {
        stop_.store(true);
        acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connections.swap(connectionThreads_);
        }
        for (auto& thread : connections) thread.join();
        ::close(listener_);
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void route(const std::string& path, Route reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(reply);
    }
    // Answers every target that starts with `prefix` and has no route of its own (queries
    // included), the longest prefix first.
    void routePrefix(const std::string& prefix, Route reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        prefixRoutes_[prefix] = std::move(reply);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool listening() const { return port_ != 0; }

    int connections() const { return connections_.load(); }
    int requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Every request target (path and query) that arrived, in order.
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    // Waits until `count` requests in all have arrived; false when `limit` passes first.
    bool waitForRequests(int count, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return requests_ >= count; });
    }

    // A URL on a loopback port where nothing listens: connecting is refused.
    static std::string refusingUrl(const std::string& path) {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        int port = bound ? boundPort(probe) : 0;
        ::close(probe);
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    static constexpr int pollMilliseconds = 10;

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static int boundPort(int socket) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    static const char* reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            default:
                return "Status";
        }
    }

    // Waits for `events` on `socket`; false once the server stops.
    bool ready(int socket, short events) const {
        while (!stop_.load()) {
            pollfd entry{socket, events, 0};
            int result = ::poll(&entry, 1, pollMilliseconds);
            if (result > 0) return true;
            if (result < 0) return false;
        }
        return false;
    }

    // Appends what arrives; false when the peer closed or the server stops.
    bool receive(int socket, std::string& buffer) const {
        if (!ready(socket, POLLIN)) return false;
        char chunk[4096];
        ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
        if (count <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    bool sendAll(int socket, const std::string& data) const {
        std::size_t sent = 0;
        while (sent < data.size()) {
            if (!ready(socket, POLLOUT)) return false;
            ssize_t count = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return false;
            sent += static_cast<std::size_t>(count);
        }
        return true;
    }

    void acceptLoop() {
        while (port_ != 0 && ready(listener_, POLLIN)) {
            int socket = ::accept(listener_, nullptr, nullptr);
            if (socket < 0) continue;
            connections_.fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex_);
            connectionThreads_.emplace_back([this, socket] {
                serve(socket);
                ::close(socket);
            });
        }
    }

    void serve(int socket) {
        std::string buffer;
        for (;;) {
            std::size_t end;
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                if (!receive(socket, buffer)) return;
            }
            std::string head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            std::size_t start = head.find(' ') + 1;
            std::string path = head.substr(start, head.find(' ', start) - start);

            Route reply{404, "not found", Reply::Answer};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++requests_;
                targets_.push_back(path);
                auto found = routes_.find(path);
                if (found != routes_.end()) {
                    reply = found->second;
                } else {
                    for (auto it = prefixRoutes_.rbegin(); it != prefixRoutes_.rend(); ++it) {
                        if (path.rfind(it->first, 0) == 0) {
                            reply = it->second;
                            break;
                        }
                    }
                }
            }
            arrived_.notify_all();

            std::string status = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
            switch (reply.reply) {
                case Reply::Answer:
                    if (!sendAll(socket, status + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" +
                                             reply.body))
                        return;
                    break;
                case Reply::Hang:
                    while (receive(socket, buffer)) {
                    }
                    return;
                case Reply::Endless: {
                    std::string chunk(std::size_t{16} * 1024, 'z');
                    if (!sendAll(socket, status + "Connection: close\r\n\r\n")) return;
                    while (sendAll(socket, chunk)) {
                    }
                    return;
                }
                case Reply::CloseMidBody:
                    sendAll(socket, status + "Content-Length: " + std::to_string(2 * reply.body.size()) + "\r\n\r\n" +
                                        reply.body);
                    return;
                case Reply::Reset: {
                    // Closing with a zero linger time sends a reset instead of an orderly end.
                    linger abort{1, 0};
                    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    return;
                }
                case Reply::Sized: {
                    if (!sendAll(socket, status + "Content-Length: " + std::to_string(reply.size) + "\r\n\r\n")) return;
                    std::string chunk(std::size_t{64} * 1024, 'y');
                    for (std::size_t left = reply.size; left > 0;) {
                        std::size_t part = std::min(left, chunk.size());
                        if (!sendAll(socket, chunk.substr(0, part))) return;
                        left -= part;
                    }
                    break;
                }
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::string, Route> routes_;
    std::map<std::string, Route> prefixRoutes_;
    int requests_ = 0;
    std::vector<std::string> targets_;
    std::vector<std::thread> connectionThreads_;
};

}  // namespace engine::testing
