// The HTTP client as the game's start-up installs it (GameLaunch with the default set-up)
// against loopback servers that never answer and never accept: its own timeouts, 5 s to
// connect and 10 s in all, end the request. These wait for the real timeouts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/HttpClient.h"
#include "game/GameFixture.h"
#include "game/app/GameLaunch.h"
#include "support/LocalHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 whose backlog is full, so that it never accepts: the
// kernel drops a new connection's SYN (neither accepted nor refused) and the client's
// connect waits until its own timeout ends it. A port where nothing listens would not do:
// its connect is refused at once.
class FullBacklog {
public:
    FullBacklog() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 0) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Connections that fill the queue; the first one that does not complete shows it is full.
        for (int i = 0; i < 16 && !full_; ++i) {
            int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(filler);
            sockaddr_in target = loopback(port_);
            bool pending =
                ::connect(filler, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno == EINPROGRESS;
            pollfd connected{filler, POLLOUT, 0};
            full_ = pending && ::poll(&connected, 1, 300) == 0;
        }
    }
    ~FullBacklog() {
        for (int filler : fillers_) ::close(filler);
        if (listener_ >= 0) ::close(listener_);
    }
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;

    bool full() const { return full_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/report"; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

class HttpClientDefaults : public gametest::GameTest {
protected:
    HttpClientDefaults() : GameTest(GameSetup{}.http) {}

    // Runs frames until the GET of `url` completes (or `limit` passes); the seconds it took.
    std::optional<double> secondsUntilDone(const std::string& url, std::chrono::seconds limit) {
        bool done = false;
        auto start = Clock::now();
        EXPECT_TRUE(runtime.http()->get(url, [&](const HttpResponse& r) {
            done = true;
            response = r;
        }));
        while (!done && Clock::now() - start < limit) {
            driver.frames(1);
            std::this_thread::sleep_for(5ms);
        }
        if (!done) return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    HttpResponse response;
    LogCapture quiet;
};

TEST_F(HttpClientDefaults, AServerThatAcceptsAndNeverAnswersIsGivenUpAfterTenSeconds) {
    testing::LocalHttpServer server;
    server.route("/report", {200, "", testing::Reply::Hang});
    std::optional<double> seconds = secondsUntilDone(server.url("/report"), 20s);
    ASSERT_TRUE(seconds) << "still waiting after 20 s";
    EXPECT_GE(*seconds, 9.5);
    EXPECT_LT(*seconds, 13.0);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(HttpClientDefaults, AServerThatNeverAcceptsIsGivenUpAfterFiveSeconds) {
    FullBacklog server;
    ASSERT_TRUE(server.full()) << "the backlog did not fill";
    std::optional<double> seconds = secondsUntilDone(server.url(), 20s);
    ASSERT_TRUE(seconds) << "still waiting after 20 s";
    EXPECT_GE(*seconds, 4.5);
    EXPECT_LT(*seconds, 8.0) << "the connect timeout, not the overall one, ended it: " << response.error;
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

}  // namespace
}  // namespace engine
