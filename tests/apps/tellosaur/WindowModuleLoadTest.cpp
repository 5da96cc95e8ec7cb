// The runner as its own process and SDL: a headless run never loads it (the dynamic loader's own
// account of the files it maps), and a window module beside the runner that cannot be loaded is
// named, with the window refused as when there is no display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TemporaryFolder.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// `command` through the shell, with everything it writes kept.
Ran runShell(const std::string& command, const std::string& outputFile) {
    Ran ran;
    const int status = std::system((command + " >" + outputFile + " 2>&1").c_str());
    if (status != -1 && WIFEXITED(status)) ran.exitCode = WEXITSTATUS(status);
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    ran.output = text.str();
    return ran;
}

TEST(RunnerProcess, AHeadlessRunLoadsNoSdl) {
    ASSERT_TRUE(fs::is_regular_file(TELLO_RUNNER_PATH)) << "the runner is built first";
    engine::testing::TemporaryFolder folder{"tello-headless-sdl"};
    Ran ran = runShell(std::string("LD_DEBUG=files ") + TELLO_RUNNER_PATH + " --headless --autoplay 1 --assets " +
                           TELLO_ASSET_DIR + " --data " + folder.at("data") + " --mark-first-frame",
                       folder.at("output.txt"));
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("first frame drawn"), std::string::npos) << "a drawn frame, as a window would draw";
    EXPECT_NE(ran.output.find("autoplay: 1 of 1 levels won"), std::string::npos) << ran.output;
    // The loader names every library it maps, also those loaded while the program runs.
    EXPECT_NE(ran.output.find("file=libc.so"), std::string::npos) << "the loader's account is there";
    EXPECT_EQ(ran.output.find("libSDL2"), std::string::npos) << "SDL was loaded headless";
    EXPECT_EQ(ran.output.find("libtello_window"), std::string::npos) << "the window module was loaded headless";
}

TEST(RunnerProcess, AWindowModuleBesideTheRunnerThatCannotBeLoadedIsNamed) {
    ASSERT_TRUE(fs::is_regular_file(TELLO_RUNNER_PATH)) << "the runner is built first";
    engine::testing::TemporaryFolder folder{"tello-broken-module"};
    const std::string runner = folder.at("tellosaur");
    fs::copy_file(TELLO_RUNNER_PATH, runner);
    std::ofstream(folder.at("libtello_window.so")) << "not a shared library\n";
    Ran ran =
        runShell(runner + " --window 90x160 --assets " + std::string(TELLO_ASSET_DIR) + " --data " + folder.at("data"),
                 folder.at("output.txt"));
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
    // Looked for beside the program first: that one is taken, and the loader's reason given.
    EXPECT_NE(ran.output.find("Window module cannot be loaded: " + folder.at("libtello_window.so")), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("tellosaur: no display for a window (the window module cannot be loaded: "),
              std::string::npos)
        << ran.output;
}

}  // namespace
}  // namespace runner
