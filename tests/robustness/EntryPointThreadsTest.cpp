// Host callbacks from Java threads: every native entry point called from several threads at
// once while the game runs frames. Each one's work is handed to the main thread, so the game's
// state (the ad search order, the ad controller's first set-up and the settings it writes)
// and the host bridge are touched there only. Run under ThreadSanitizer by scripts/tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "game/app/Constants.h"
#include "game/services/HostContract.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "robustness/RobustFixture.h"

namespace {

// Plausible arguments for a signature: what the host's SDKs pass.
engine::HostArgs argumentsFor(std::string_view signature) {
    engine::HostArgs args;
    std::optional<engine::HostSignature> parsed = engine::HostSignature::parse(std::string(signature));
    if (!parsed) return args;
    for (engine::HostType type : parsed->parameters) {
        switch (type) {
            case engine::HostType::String:
                args.emplace_back(std::string("placement"));
                break;
            case engine::HostType::Int:
                args.emplace_back(700006);
                break;
            case engine::HostType::Bool:
                args.emplace_back(true);
                break;
            case engine::HostType::Double:
                args.emplace_back(10.0);
                break;
            case engine::HostType::Void:
                break;
        }
    }
    return args;
}

class EntryPointThreads : public robust::GameRun {
protected:
    EntryPointThreads() {
        settings().setBool(storeKeys::initForFirstTime, false);
        settings().setString(storeKeys::deviceUuid, "threads-device");
        settings().flush();
        host->remote["adSearchOrder2"] = "301,401";
    }
};

TEST_F(EntryPointThreads, EveryEntryPointCalledFromHostThreadsRunsOnTheMainThread) {
    start();
    ASSERT_TRUE(homeScreenShown());
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int callers = 4, rounds = 10;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    threads.reserve(callers);
    for (int t = 0; t < callers; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round)
                for (const auto& entry : hostcontract::nativeEntryPoints)
                    engine::NativeEntryPoints::shared().invoke(std::string(entry.className), std::string(entry.method),
                                                               argumentsFor(entry.signature));
            ++finished;
        });
    }
    // The game runs its frames while the host's threads call in.
    while (finished.load() < callers) driver.frames(1);
    for (std::thread& thread : threads) thread.join();
    driver.frames(5);

    std::size_t offMain = 0;
    for (const gametest::HostCall& call : host->calls) offMain += call.thread != mainThread;
    EXPECT_EQ(offMain, 0u) << "host calls made on a host thread, of " << host->calls.size();
    EXPECT_FALSE(host->callsTo("getRemoteConfigValue").empty()) << "the remote fetches ran";
    EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->adSearchOrder, (std::vector<int>{301, 401}));
    EXPECT_TRUE(homeScreenShown()) << "the game goes on";
}

}  // namespace
