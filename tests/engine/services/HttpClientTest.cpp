// The HTTP client and downloader against a local server: answers, failures of every kind,
// the bounded queue, shut-down, and downloads that never leave a torn file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::Reply;
using testing::Route;
namespace fs = std::filesystem;

// Runs the HTTP client against a server on the same machine, for plain GETs and for downloads into
// files. The client works on a thread of its own and posts completions to the main queue; the test
// plays the main thread and runs that queue frame by frame until the outcome it waits for arrives.
// The server's counts show which requests really went out, and the captured log shows the line
// written for a failure or refusal. The download tests extend the same fixture with a scratch
// folder and compare the files left in it.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened reads as an empty string, so comparing with text that is not empty
// also proves that the file is there.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "/closed-mid-body" for the case "closed mid-body".
std::string urlPath(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '-');
    return "/" + name;
}

// Creates the parents first, so that names such as icons/logo.png work; the temporary stream is
// closed before the function returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Holds what the tests share with their clients. Each client is a local of a test body and so is
// destroyed, with its worker stopped, before the server, queue and log it relies on.
class HttpClientThreads : public ::testing::Test {
protected:
    // An expectation, because GoogleTest's fatal assertions return from the function and cannot be
    // used in a constructor.
    HttpClientThreads() { EXPECT_TRUE(server.listening()); }

    // Both limits stay below the five seconds that runFramesUntil waits by default, so a stuck
    // request ends in a completion with an error before the test gives up on it.
    static HttpOptions quickOptions() {
        HttpOptions options;
        options.connectTimeout = 2;
        options.totalTimeout = 2;
        return options;
    }

    // Options for requests that must still hang when the test acts on them.
    static HttpOptions patientOptions() {
        HttpOptions options;
        options.connectTimeout = 30;
        options.totalTimeout = 30;
        return options;
    }

    // Runs frames (the main queue, then a short pause) until `arrived` or `limit` passes;
    // returns how many frames ran.
    template <typename Condition>
    int runFramesUntil(Condition arrived, std::chrono::milliseconds limit = 5s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int frames = 0;
        // The condition is tested before the first frame, so one that already holds returns 0.
        // Running out of time is not reported: callers must check the condition again themselves.
        while (!arrived() && std::chrono::steady_clock::now() < deadline) {
            // Set only around the queue run, so that a completion can note whether it was called
            // from inside a frame.
            inFrame = true;
            queue.runPending();
            inFrame = false;
            ++frames;
            // The pause gives the worker time without spinning, and is skipped once the condition
            // holds.
            if (!arrived()) std::this_thread::sleep_for(1ms);
        }
        return frames;
    }

    // Runs a fixed number of frames without waiting, for tests that expect no completion to be
    // called.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) queue.runPending();
    }

    LocalHttpServer server;
    MainQueue queue;
    LogCapture log;
    bool inFrame = false;
};

TEST_F(HttpClientThreads, DeliversTheBodyOnTheMainThreadDuringAFrame) {
    server.route("/hello", {200, "hello, world"});
    HttpClient client(queue, quickOptions());
    std::optional<HttpResponse> response;
    // A default thread id stands for no thread, so the comparison below can only hold if the
    // completion really ran.
    std::thread::id calledOn;
    bool calledInFrame = false;
    ASSERT_TRUE(client.get(server.url("/hello"), [&](const HttpResponse& r) {
        response = r;
        calledOn = std::this_thread::get_id();
        calledInFrame = inFrame;
    }));
    runFramesUntil([&] { return response.has_value(); });

    ASSERT_TRUE(response);
    EXPECT_TRUE(response->succeeded()) << response->error;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, bytes("hello, world"));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(calledInFrame) << "completions run inside the main queue, not on the worker";
}

TEST_F(HttpClientThreads, ReusesTheConnectionForTheNextRequest) {
    server.route("/a", {200, "first"});
    server.route("/b", {200, "second"});
    HttpClient client(queue, quickOptions());
    std::vector<std::string> bodies;
    auto keep = [&](const HttpResponse& r) { bodies.emplace_back(r.body.begin(), r.body.end()); };
    ASSERT_TRUE(client.get(server.url("/a"), keep));
    // The second request goes out only after the first has completed, when its connection is idle
    // and can be used again. Sent together, the two would say less about reuse.
    runFramesUntil([&] { return bodies.size() == 1; });
    ASSERT_TRUE(client.get(server.url("/b"), keep));
    runFramesUntil([&] { return bodies.size() == 2; });

    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpClientThreads, BadAnswersAreFailuresWithTheirStatusAndALogLine) {
    struct Case {
        const char* name;
        std::optional<Route> route;  // none: a port that refuses
        std::size_t cap;
        long status;
        const char* errorPart;
    };
    // The status is whatever the server managed to send: three of these fail with a 200 because
    // the body went wrong after it, while a refused connection has no answer and reports 0. Caps
    // are in bytes, so 64 * 1024 appears in the message as 65536.
    const Case cases[] = {
        {"not found", Route{404, "gone"}, 1024, 404, "server answered 404"},
        {"server error", Route{500, "oops"}, 1024, 500, "server answered 500"},
        {"announced body over the cap", Route{200, std::string(4096, 'x')}, 1024, 200, "larger than 1024 bytes"},
        {"endless body", Route{200, "", Reply::Endless}, std::size_t{64} * 1024, 200, "larger than 65536 bytes"},
        {"closed mid-body", Route{200, "half of it", Reply::CloseMidBody}, 1024, 200, "partial"},
        {"refused", std::nullopt, 1024, 0, "connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = urlPath(c.name);
        // A case without a route has no server behind it and takes an address that refuses
        // connections.
        std::string url = c.route ? server.url(path) : LocalHttpServer::refusingUrl(path);
        if (c.route) server.route(path, *c.route);
        HttpOptions options = quickOptions();
        options.maxResponseBytes = c.cap;
        // The cap is part of the options given at construction, so each case needs its own client.
        HttpClient client(queue, options);
        // Cleared so that the line found below can only come from this case.
        log.clear();

        int calls = 0;
        HttpResponse response;
        ASSERT_TRUE(client.get(url, [&](const HttpResponse& r) {
            ++calls;
            response = r;
        }));
        runFramesUntil([&] { return calls > 0; });

        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(response.succeeded());
        EXPECT_EQ(response.status, c.status);
        EXPECT_NE(response.error.find(c.errorPart), std::string::npos) << response.error;
        EXPECT_TRUE(log.mentions("HttpClient: GET " + url + " failed")) << "no log line";
        // The cap holds for failed answers too: no more than that many bytes are handed over, even
        // from a body without end.
        EXPECT_LE(response.body.size(), c.cap);
    }
}

TEST_F(HttpClientThreads, LogLinesLeaveTheQueryOut) {
    // A failing status is needed here, since it is the failure that makes the client write the
    // address to the log.
    server.route("/report", {500, "no"});
    HttpClient client(queue, quickOptions());
    bool done = false;
    ASSERT_TRUE(
        client.get(server.url("/report") + "?udid=device-1234&c1=0", [&](const HttpResponse&) { done = true; }));
    runFramesUntil([&] { return done; });
    ASSERT_TRUE(done);
    // The path stays readable, and everything after the question mark is replaced by a single
    // ellipsis.
    EXPECT_TRUE(log.mentions("HttpClient: GET " + server.url("/report") + "?… failed"));
    EXPECT_FALSE(log.mentions("device-1234")) << "the device's identifier stays out of the log";
}

// Names that never resolve, or no name at all: refused at once with one line, and never looked
// up. Every connection the client makes goes to the loopback server, standing in for a
// resolver that would answer any name, so a request that got through would show there.
TEST_F(HttpClientThreads, AUrlWithNoHostOrAnInvalidHostIsRefusedWithoutALookup) {
    // Answers any path, so a request that was wrongly let through would succeed and appear among
    // the server's targets.
    server.routePrefix("/", {200, "answered"});
    HttpOptions options = quickOptions();
    // Takes the scheme, seven characters, off the server's address and leaves the host and port.
    options.connectEverythingTo = server.url("").substr(std::string("http://").size());
    HttpClient client(queue, options);
    struct Case {
        std::string url;
        std::string reason;
    };
    // The name "invalid" is reserved as a top-level domain that never resolves. Hosts are compared
    // in lower case and without a trailing dot, and the reason gives the host without its port:
    // invalid:8080 is reported as "invalid".
    const Case cases[] = {
        {"", "not a URL"},
        {"online-config.plist", "not a URL"},
        {"http:///online-config.plist", "no host"},
        {"http://reports.tellosaur.invalid/tellosaur01/rewarded_ad_status?udid=device-1",
         "reports.tellosaur.invalid never resolves"},
        {"https://IMAGES.Tellosaur.INVALID./plist/online-config.plist", "images.tellosaur.invalid never resolves"},
        {"http://invalid:8080/x", "invalid never resolves"},
    };
    // A refusal is told by the return value alone; neither the success nor the failure callback
    // may run.
    auto never = [](const std::string&) { ADD_FAILURE() << "callback of a refused download"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        EXPECT_FALSE(client.get(c.url, [](const HttpResponse&) { ADD_FAILURE() << "completion of a refused GET"; }));
        // The folder does not exist and need not, because the URL is refused before the folder
        // matters.
        EXPECT_FALSE(client.download(c.url, "/nonexistent-folder/", "online-config.plist", never, never));
        // The whole log is compared, so each refused call must write exactly one line and nothing
        // else.
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"HttpClient: GET " + urlForLog(c.url) + " refused: " + c.reason,
                                            "HttpClient: download of " + urlForLog(c.url) + " refused: " + c.reason}));
    }
    // A name that would resolve goes through, to the stand-in server.
    std::optional<HttpResponse> response;
    ASSERT_TRUE(client.get("http://tellosaur.example/x", [&](const HttpResponse& r) { response = r; }));
    runFramesUntil([&] { return response.has_value(); });
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->succeeded()) << response->error;
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/x"}) << "only the request with a host left";
}

TEST_F(HttpClientThreads, AServerThatNeverAnswersTimesOutWhileFramesRun) {
    server.route("/hang", {200, "", Reply::Hang});
    HttpOptions options = quickOptions();
    // Much shorter than the wait for frames, so the completion has ample time to arrive after the
    // timeout.
    options.totalTimeout = 0.3;
    HttpClient client(queue, options);
    std::optional<HttpResponse> response;
    ASSERT_TRUE(client.get(server.url("/hang"), [&](const HttpResponse& r) { response = r; }));
    // Frames keep running while the request hangs. A get that blocked until the timeout would have
    // its completion ready for the very first frame, and the count would be 1.
    int frames = runFramesUntil([&] { return response.has_value(); });

    ASSERT_TRUE(response) << "no completion within the deadline";
    // The server accepted the request but sent no answer, so there is no status to report.
    EXPECT_EQ(response->status, 0);
    EXPECT_NE(response->error.find("Timeout"), std::string::npos) << response->error;
    EXPECT_GT(frames, 1) << "the request held up the frame that queued it";
    EXPECT_TRUE(log.mentions("HttpClient: GET " + server.url("/hang") + " failed"));
}

TEST_F(HttpClientThreads, AFullQueueRefusesTheNextRequest) {
    server.route("/hang", {200, "", Reply::Hang});
    // The first request has to hang for the whole test; if it timed out, the worker would take the
    // next one and free a place in the queue.
    HttpOptions options = patientOptions();
    options.maxQueued = 2;
    HttpClient client(queue, options);
    auto ignore = [](const HttpResponse&) {};
    ASSERT_TRUE(client.get(server.url("/hang"), ignore));
    // Until the worker has taken the first request it would itself count as waiting, and the third
    // could be refused. After this wait one is in flight and the queue is empty, so two more fit
    // and the fourth does not.
    ASSERT_TRUE(server.waitForRequests(1)) << "the first request is in flight, out of the queue";

    EXPECT_TRUE(client.get(server.url("/second"), ignore));
    EXPECT_TRUE(client.get(server.url("/third"), ignore));
    EXPECT_FALSE(client.get(server.url("/fourth"), ignore));
    EXPECT_TRUE(log.mentions("HttpClient: queue full (2 waiting), GET " + server.url("/fourth") + " refused"));
}

TEST_F(HttpClientThreads, ShutDownStopsAHangingRequestQuicklyAndDropsTheRest) {
    server.route("/hang", {200, "", Reply::Hang});
    // Destroying the client must have the same effect as shutting it down by hand, so both ways go
    // through the same checks.
    for (bool byDestructor : {false, true}) {
        SCOPED_TRACE(byDestructor ? "destructor" : "shutDown");
        auto client = std::make_unique<HttpClient>(queue, patientOptions());
        int calls = 0;
        auto count = [&](const HttpResponse&) { ++calls; };
        // The server counts on through both rounds, so each compares with its own start: the first
        // waits for request 1, the second for request 2.
        int before = server.requests();
        ASSERT_TRUE(client->get(server.url("/hang"), count));
        ASSERT_TRUE(client->get(server.url("/hang"), count));
        // Makes sure that one request is truly in flight and the other still queued when the
        // client is stopped.
        ASSERT_TRUE(server.waitForRequests(before + 1));

        auto start = std::chrono::steady_clock::now();
        if (byDestructor)
            client.reset();
        else
            client->shutDown();
        auto took = std::chrono::steady_clock::now() - start;
        // The request's own limits are 30, so finishing this fast means it was cut off and did not
        // run into its timeout.
        EXPECT_LT(took, 200ms);

        // Gives a completion that might have been posted during the shut-down its chance to run
        // and be counted.
        runFrames(3);
        EXPECT_EQ(calls, 0) << "no completion after shut-down";
        EXPECT_EQ(server.requests(), before + 1) << "the pending request was dropped";
        // Only the client that was shut down by hand still exists to be asked again; the other was
        // destroyed.
        if (!byDestructor) {
            EXPECT_FALSE(client->get(server.url("/hang"), count));
            EXPECT_TRUE(log.mentions("HttpClient: shut down, GET " + server.url("/hang") + " refused"));
        }
    }
}

TEST_F(HttpClientThreads, ACompletionPostedBeforeShutDownDoesNotRun) {
    server.route("/hello", {200, "hello"});
    HttpClient client(queue, quickOptions());
    int calls = 0;
    ASSERT_TRUE(client.get(server.url("/hello"), [&](const HttpResponse&) { ++calls; }));
    // Waits without running the queue, so the completion is posted but stays uncalled until after
    // the shut-down.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (queue.pending() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(queue.pending(), 1u);

    client.shutDown();
    // The posted entry may still be in the queue and run in this frame, but it must no longer
    // reach the caller's completion.
    runFrames(1);
    EXPECT_EQ(calls, 0);
}

// Adds a scratch folder to download into and a helper that turns the two callbacks of a download
// into one result to check.
class HttpDownloadThreads : public HttpClientThreads {
protected:
    struct Outcome {
        int successes = 0;
        int failures = 0;
        std::string fileName;
        // Starts true and is only ever lowered, so a single call on the wrong thread or outside a
        // frame leaves it false. It is also true when nothing was called, which is why the
        // counters are checked with it.
        bool onMainThreadInFrame = true;
    };

    // Downloads `url` as `fileName` into the scratch directory and waits for the outcome.
    Outcome downloadAndWait(HttpClient& client, const std::string& url, const std::string& fileName) {
        // Shared, so that a completion arriving after the deadline still writes somewhere valid.
        auto outcome = std::make_shared<Outcome>();
        // Builds both callbacks from one body: the pointer to member selects the counter to raise.
        // The thread id is captured as the callback is made, on the test's thread, and compared
        // when it is called.
        auto note = [this, outcome](int Outcome::*counter) {
            return [this, outcome, counter, thread = std::this_thread::get_id()](const std::string& name) {
                ++((*outcome).*counter);
                outcome->fileName = name;
                outcome->onMainThreadInFrame =
                    outcome->onMainThreadInFrame && inFrame && std::this_thread::get_id() == thread;
            };
        };
        // An expectation, since GoogleTest's fatal assertions need a function that returns void.
        EXPECT_TRUE(
            client.download(url, directory.path(), fileName, note(&Outcome::successes), note(&Outcome::failures)));
        runFramesUntil([&] { return outcome->successes + outcome->failures > 0; });
        // If the wait ran out, both counters are still 0 and the caller's checks fail on them.
        return *outcome;
    }

    testing::TemporaryFolder directory{"tello-http"};
};

TEST_F(HttpDownloadThreads, AComplete200IsStoredUnderItsName) {
    server.route("/online-config.plist", {200, "<plist>new</plist>"});
    HttpClient client(queue, quickOptions());
    for (const char* name : {"online-config.plist", "icons/logo.png"}) {
        SCOPED_TRACE(name);
        // An old copy is put there first, so the download has to replace a file and not merely
        // create one.
        writeFile(directory.at(name), "old");

        Outcome outcome = downloadAndWait(client, server.url("/online-config.plist"), name);

        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(outcome.fileName, name);
        EXPECT_TRUE(outcome.onMainThreadInFrame);
        EXPECT_EQ(readFile(directory.at(name)), "<plist>new</plist>");
        EXPECT_EQ(directory.files(), std::vector<std::string>{name}) << "a temporary file was left behind";
        // Removed so that the next round's listing can hold only the next name.
        fs::remove(directory.at(name));
    }
}

TEST_F(HttpDownloadThreads, AFailedDownloadLeavesTheFinalNameAsItWasAndNoTemporary) {
    struct Case {
        const char* name;
        std::optional<Route> route;  // none: a port that refuses
    };
    // Two of these break off after part of the body may have arrived, which is where writing
    // straight to the final name would leave a torn file.
    const Case cases[] = {
        {"not found", Route{404, "gone"}},
        {"server error", Route{500, "oops"}},
        {"closed mid-body", Route{200, std::string(3000, 'p'), Reply::CloseMidBody}},
        {"over the cap", Route{200, "", Reply::Endless}},
        {"refused", std::nullopt},
    };
    HttpOptions options = quickOptions();
    options.maxResponseBytes = std::size_t{64} * 1024;
    HttpClient client(queue, options);
    for (const Case& c : cases) {
        // Each failure runs twice: without an old copy nothing may appear under the name, and with
        // one the old text must survive.
        for (bool oldCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oldCopy ? ", over an old copy" : ""));
            std::string path = urlPath(c.name);
            if (c.route) server.route(path, *c.route);
            std::string url = c.route ? server.url(path) : LocalHttpServer::refusingUrl(path);
            // Takes away what the previous round left; removing a file that does not exist is not
            // an error.
            fs::remove(directory.at("ad.png"));
            if (oldCopy) writeFile(directory.at("ad.png"), "old");

            Outcome outcome = downloadAndWait(client, url, "ad.png");

            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.successes, 0);
            // The failure callback receives the name that was asked for, just as the success
            // callback does.
            EXPECT_EQ(outcome.fileName, "ad.png");
            EXPECT_TRUE(outcome.onMainThreadInFrame);
            if (oldCopy) {
                EXPECT_EQ(directory.files(), std::vector<std::string>{"ad.png"});
                EXPECT_EQ(readFile(directory.at("ad.png")), "old");
            } else {
                EXPECT_EQ(directory.files(), std::vector<std::string>{});
            }
        }
    }
}

// Links an attacker placed in the data folder: at the name a temporary file would take, at the
// final name, and as the folder the file goes into. None is written through; the file outside
// stays as it was.
TEST_F(HttpDownloadThreads, LinksInTheDataFolderAreNeverWrittenThrough) {
    server.route("/online-config.plist", {200, "<plist>new</plist>"});
    HttpClient client(queue, quickOptions());
    testing::TemporaryFolder outside{"tello-outside"};
    struct Case {
        const char* name;
        const char* link;    // made in the data folder
        const char* target;  // what the link points at, outside
        const char* fileName;
        bool stored;  // the download takes its name (beside the link, or in its place)
    };
    // An empty target joined to the outside folder is that folder itself, so the last link makes
    // "icons" lead out of the data folder. A link at a file's place can be replaced, but a folder
    // that is a link makes the download fail.
    const Case cases[] = {
        {"temporary name", "online-config.plist.download", "victim", "online-config.plist", true},
        {"final name", "online-config.plist", "victim", "online-config.plist", true},
        {"folder", "icons", "", "icons/online-config.plist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(outside.at("victim"), "precious");
        fs::create_symlink(outside.at(c.target), directory.at(c.link));

        Outcome outcome = downloadAndWait(client, server.url("/online-config.plist"), c.fileName);

        // Had a link been followed, the new plist would have landed here in place of the old text.
        EXPECT_EQ(readFile(outside.at("victim")), "precious");
        EXPECT_EQ(outside.files(), std::vector<std::string>{"victim"}) << "nothing new outside";
        EXPECT_EQ(outcome.successes, c.stored ? 1 : 0);
        EXPECT_EQ(outcome.failures, c.stored ? 0 : 1);
        if (c.stored) {
            // The link itself is looked at, not what it points to, so this holds only if a regular
            // file has taken the name. The plain status call would follow a surviving link and
            // pass.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.at(c.fileName))));
            EXPECT_EQ(readFile(directory.at(c.fileName)), "<plist>new</plist>");
        }
        // Deleting removes links without following them, so the outside folder is untouched. The
        // folder is then made again because the next case needs it.
        fs::remove_all(directory.path());
        fs::create_directories(directory.path());
    }
}

TEST_F(HttpDownloadThreads, RefusesNamesThatLeaveTheDirectory) {
    server.route("/file", {200, "data"});
    HttpClient client(queue, quickOptions());
    auto never = [](const std::string&) { ADD_FAILURE() << "callback of a refused download"; };
    // Some of these climb out or are absolute, and "icons/../../ad.png" does so only after going
    // into a folder. Others would stay inside but are refused too: a backslash, an empty part
    // between slashes, and a name that ends in a slash and names no file.
    const char* names[] = {
        "", "/etc/passwd", "..", "../ad.png", "icons/../../ad.png", "icons\\ad.png", "icons//ad.png", "icons/"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        log.clear();
        EXPECT_FALSE(client.download(server.url("/file"), directory.path(), name, never, never));
        EXPECT_TRUE(log.mentions("HttpClient: download of " + server.url("/file") + " refused")) << "no log line";
    }
    // A missing folder is refused with a reason of its own, even though the file name is a good
    // one.
    EXPECT_FALSE(client.download(server.url("/file"), "", "ad.png", never, never));
    EXPECT_TRUE(log.mentions("refused: no writable directory"));

    // A good download after them is the only request the server sees.
    Outcome outcome = downloadAndWait(client, server.url("/file"), "ad.png");
    EXPECT_EQ(outcome.successes, 1);
    // One request in all shows that the refusals came before anything was sent.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(directory.files(), std::vector<std::string>{"ad.png"});
}

}  // namespace
}  // namespace engine
