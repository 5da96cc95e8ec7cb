// The host bridge's seam pieces: reading JNI signatures and the registry of native entry
// points that every host delivers its callbacks through.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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
    NativeEntryPoints entries;
    int inner = 0;
    entries.add("A", "outer", [&](const HostArgs&) {
        entries.add("A", "inner", [&](const HostArgs&) { ++inner; });
        entries.invoke("A", "inner", {});
    });
    EXPECT_TRUE(entries.invoke("A", "outer", {}));
    EXPECT_EQ(inner, 1);
}

// A JNI host calls back on its own threads while the game may still be registering.
TEST(NativeEntryPointThreads, HostThreadsMayInvokeWhileEntriesAreAdded) {
    NativeEntryPoints entries;
    std::atomic<int> calls{0};
    entries.add("Host", "ping", [&](const HostArgs&) { ++calls; });
    std::thread caller([&] {
        for (int i = 0; i < 2000; ++i) entries.invoke("Host", "ping", {});
    });
    for (int i = 0; i < 2000; ++i) entries.add("Game", "entry" + std::to_string(i % 50), [](const HostArgs&) {});
    caller.join();
    EXPECT_EQ(calls.load(), 2000);
}

}  // namespace
}  // namespace engine
