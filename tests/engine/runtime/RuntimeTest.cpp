// The one live runtime: code that asks for it when none runs stops at once with a line that
// says so, in every build, rather than running on without one; and the main thread is the one
// that made it.
#include <gtest/gtest.h>

#include <thread>

#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

TEST(RuntimeDeathTest, AskingForTheRuntimeWhenNoneRunsStopsWithALine) {
    ASSERT_FALSE(Runtime::exists());
    EXPECT_DEATH(Runtime::current(), "no engine runtime");
}

TEST(Runtime, TheMainThreadIsTheOneThatMadeIt) {
    EXPECT_FALSE(Runtime::isMainThread()) << "no runtime, no main thread";
    Runtime runtime;
    EXPECT_TRUE(Runtime::isMainThread());
    bool otherIsMain = true;
    std::thread other([&] { otherIsMain = Runtime::isMainThread(); });
    other.join();
    EXPECT_FALSE(otherIsMain);
}

}  // namespace
}  // namespace engine
