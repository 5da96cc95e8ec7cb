// BackgroundDecode: what the worker's job gives reaches the owner, a job that throws is a failed
// decode with its reason (never an exception on the owner's thread), and a dropped decode never
// waits for its worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "engine/scene/BackgroundDecode.h"
#include "support/Pictures.h"

namespace engine {
namespace {

TEST(BackgroundDecodeThreads, TheOwnerTakesThePictureOrWhyThereIsNone) {
    struct Case {
        const char* name;
        BackgroundDecode::Job job;
        bool picture;
        std::string failure;
    };
    const Case cases[] = {
        {"decoded",
         [] {
             return std::optional<Image>(testing::filledImage(2, 3, {1, 2, 3, 255}));
         },
         true, ""},
        {"not a picture", [] { return std::optional<Image>(); }, false, ""},
        {"throws", []() -> std::optional<Image> { throw std::runtime_error("no memory for the pixels"); }, false,
         "no memory for the pixels"},
        {"throws no exception class", []() -> std::optional<Image> { throw 7; }, false, "an unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decode = BackgroundDecode::start(c.job);
        ASSERT_NE(decode, nullptr);
        std::string failure = "unset";
        std::optional<Image> picture = decode->take(failure);
        EXPECT_EQ(picture.has_value(), c.picture);
        if (picture) {
            EXPECT_EQ(picture->width, 2);
        }
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(BackgroundDecodeThreads, ADroppedDecodeNeverWaitsAndEndsUnseenWhenItsWorkerDoes) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // Held by the worker too, as it may still be inside set_value when the test goes on.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> workerEnded = finished->get_future();
    auto decode = BackgroundDecode::start([gate, finished]() -> std::optional<Image> {
        gate.wait();
        finished->set_value();
        return testing::filledImage(1, 1, {0, 0, 0, 255});
    });
    ASSERT_NE(decode, nullptr);

    // Opens the gate once the decode is dropped, or after five seconds should the drop wait.
    std::atomic<bool> dropped{false}, openedLate{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !dropped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        openedLate = !dropped;
        release.set_value();
    });
    decode.reset();
    dropped = true;
    watchdog.join();
    EXPECT_FALSE(openedLate) << "the drop waited for the worker";
    EXPECT_EQ(workerEnded.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace engine
