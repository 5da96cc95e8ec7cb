// The host bridge's seam pieces: reading JNI signatures and the registry of native entry
// points that every host delivers its callbacks through — on the main thread, inside a
// runtime, with whatever an entry point throws kept from the host.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/HostBridge.h"

namespace engine {
namespace {

TEST(HostSignature, ReadsTheKindsTheBridgeCarries) {
    using T = HostType;
    struct Case {
        const char* jni;
        std::vector<HostType> parameters;
        HostType result;
    };
    const Case cases[] = {
        {"()V", {}, T::Void},
        {"()Z", {}, T::Bool},
        {"(Ljava/lang/String;)Ljava/lang/String;", {T::String}, T::String},
        {"(Ljava/lang/String;Ljava/lang/String;D)V", {T::String, T::String, T::Double}, T::Void},
        {"(DLjava/lang/String;)V", {T::Double, T::String}, T::Void},
        {"(Ljava/lang/String;Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;)V",
         {T::String, T::String, T::Int, T::Int, T::String, T::String},
         T::Void},
    };
    for (const Case& c : cases) {
        auto signature = HostSignature::parse(c.jni);
        ASSERT_TRUE(signature) << c.jni;
        EXPECT_EQ(signature->parameters, c.parameters) << c.jni;
        EXPECT_EQ(signature->result, c.result) << c.jni;
    }
}

TEST(HostSignature, RefusesWhatItCannotCarry) {
    for (const char* jni : {"", "V", "()", "(V)V", "(I", "(J)V", "()F", "(Ljava/lang/Object;)V", "(Ljava/lang/String)V",
                            "()VV", "(I)V)"}) {
        EXPECT_FALSE(HostSignature::parse(jni)) << jni;
    }
}

TEST(HostSignature, AcceptsOneValueOfTheRightKindPerParameter) {
    auto signature = HostSignature::parse("(Ljava/lang/String;IZD)V");
    ASSERT_TRUE(signature);
    EXPECT_TRUE(signature->accepts({std::string("a"), 1, true, 2.5}));
    EXPECT_FALSE(signature->accepts({std::string("a"), 1, true}));
    EXPECT_FALSE(signature->accepts({std::string("a"), 1, true, 2.5, 3}));
    EXPECT_FALSE(signature->accepts({std::string("a"), 1.0, true, 2.5}));  // a double for an int
    EXPECT_FALSE(signature->accepts({1, 1, true, 2.5}));
    EXPECT_FALSE(signature->accepts({std::monostate{}, 1, true, 2.5}));
}

TEST(HostSignature, EmptyValuesByKind) {
    EXPECT_EQ(emptyHostValue(HostType::Void), HostValue{});
    EXPECT_EQ(emptyHostValue(HostType::String), HostValue(std::string{}));
    EXPECT_EQ(emptyHostValue(HostType::Int), HostValue(0));
    EXPECT_EQ(emptyHostValue(HostType::Bool), HostValue(false));
    EXPECT_EQ(emptyHostValue(HostType::Double), HostValue(0.0));
}

TEST(NativeEntryPoints, InvokesByClassAndMethod) {
    Runtime runtime;
    NativeEntryPoints entries;
    std::vector<std::string> seen;
    entries.add("FirebaseManager", "onRemoteFetchComplete",
                [&](const HostArgs& args) { seen.push_back(std::get<bool>(args.at(0)) ? "fetched" : "failed"); });

    EXPECT_TRUE(entries.has("FirebaseManager", "onRemoteFetchComplete"));
    EXPECT_FALSE(entries.has("FBAudienceNetworkManager", "onRemoteFetchComplete"));
    EXPECT_TRUE(entries.invoke("FirebaseManager", "onRemoteFetchComplete", {true}));
    EXPECT_FALSE(entries.invoke("FirebaseManager", "onRewardedAdLoaded", {}));
    EXPECT_FALSE(entries.invoke("FBAudienceNetworkManager", "onRemoteFetchComplete", {true}));
    EXPECT_EQ(seen, std::vector<std::string>{"fetched"});

    entries.add("FirebaseManager", "onRemoteFetchComplete", [&](const HostArgs&) { seen.push_back("replaced"); });
    entries.invoke("FirebaseManager", "onRemoteFetchComplete", {false});
    EXPECT_EQ(seen.back(), "replaced");

    entries.clear();
    EXPECT_FALSE(entries.invoke("FirebaseManager", "onRemoteFetchComplete", {true}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(NativeEntryPoints, AnEntryPointMayRegisterAndInvokeOthers) {
    Runtime runtime;
    NativeEntryPoints entries;
    int inner = 0;
    entries.add("A", "outer", [&](const HostArgs&) {
        entries.add("A", "inner", [&](const HostArgs&) { ++inner; });
        entries.invoke("A", "inner", {});
    });
    EXPECT_TRUE(entries.invoke("A", "outer", {}));
    EXPECT_EQ(inner, 1);
}

// A JNI host calls back on its own threads while the game may still be registering; each
// call's work runs on the main thread, at the start of the next frame.
TEST(NativeEntryPointThreads, HostThreadsMayInvokeWhileEntriesAreAdded) {
    Runtime runtime;
    NativeEntryPoints entries;
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0, offMain = 0;  // touched on the main thread only
    entries.add("Host", "ping", [&](const HostArgs&) {
        ++calls;
        offMain += std::this_thread::get_id() != mainThread;
    });
    std::atomic<int> accepted{0};
    std::thread caller([&] {
        for (int i = 0; i < 2000; ++i) accepted += entries.invoke("Host", "ping", {});
    });
    for (int i = 0; i < 2000; ++i) entries.add("Game", "entry" + std::to_string(i % 50), [](const HostArgs&) {});
    caller.join();
    EXPECT_EQ(accepted.load(), 2000);
    EXPECT_EQ(calls, 0) << "nothing runs on the host's thread";
    runtime.mainQueue().runPending();
    EXPECT_EQ(calls, 2000);
    EXPECT_EQ(offMain, 0);
}

// On the main thread an entry point runs at once.
TEST(NativeEntryPoints, OnTheMainThreadAnEntryPointRunsAtOnce) {
    Runtime runtime;
    NativeEntryPoints entries;
    int calls = 0;
    entries.add("Host", "ping", [&](const HostArgs&) { ++calls; });
    EXPECT_TRUE(entries.invoke("Host", "ping", {}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runtime.mainQueue().pending(), 0u);
}

// The game's code runs only inside a runtime: without one an entry point refuses, saying so.
TEST(NativeEntryPoints, WithoutARuntimeAnEntryPointRefusesWithALogLine) {
    NativeEntryPoints entries;
    int calls = 0;
    entries.add("FirebaseManager", "onRemoteFetchComplete", [&](const HostArgs&) { ++calls; });
    LogCapture log;
    EXPECT_FALSE(entries.invoke("FirebaseManager", "onRemoteFetchComplete", {true}));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("NativeEntryPoints: no engine runtime; FirebaseManager.onRemoteFetchComplete refused"))
        << (log.lines().empty() ? "" : log.lines().front());
}

// Nothing an entry point throws reaches the host: it is logged and the call goes no further.
TEST(NativeEntryPoints, WhatAnEntryPointThrowsIsLoggedAndKeptFromTheHost) {
    Runtime runtime;
    NativeEntryPoints entries;
    entries.add("Host", "outOfMemory", [](const HostArgs&) { throw std::bad_alloc(); });
    entries.add("Host", "broken", [](const HostArgs&) { throw std::runtime_error("row 7 is broken"); });
    entries.add("Host", "odd", [](const HostArgs&) { throw 42; });
    LogCapture log;
    EXPECT_NO_THROW(EXPECT_TRUE(entries.invoke("Host", "outOfMemory", {})));
    EXPECT_NO_THROW(EXPECT_TRUE(entries.invoke("Host", "broken", {})));
    EXPECT_NO_THROW(EXPECT_TRUE(entries.invoke("Host", "odd", {})));
    EXPECT_TRUE(log.contains("NativeEntryPoints: Host.outOfMemory threw std::bad_alloc")) << log.lines().size();
    EXPECT_TRUE(log.contains("NativeEntryPoints: Host.broken threw row 7 is broken"));
    EXPECT_TRUE(log.contains("NativeEntryPoints: Host.odd threw something that is not an exception"));

    // Posted from a host thread, it is caught where it runs, in the frame.
    std::thread caller([&] { entries.invoke("Host", "outOfMemory", {}); });
    caller.join();
    log.clear();
    EXPECT_NO_THROW(runtime.mainQueue().runPending());
    EXPECT_TRUE(log.contains("NativeEntryPoints: Host.outOfMemory threw std::bad_alloc"));
}

}  // namespace
}  // namespace engine
