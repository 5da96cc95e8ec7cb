// Finding and loading the window module: the first place that holds a file is loaded, a file
// there that is no module fails with the loader's reason, and nothing anywhere names every place.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/desktop/SoundDevice.h"
#include "engine/desktop/WindowDevice.h"
#include "engine/desktop/WindowModule.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// These tests take the list of places where the module may lie, load from lists of their own, and
// look up factories by name in what was loaded. They use the real module at the last place in the
// list, so it has to be built before they run.
TEST(WindowModule, IsLookedForBesideTheProgramAndThenWhereTheBuildPutIt) {
    const std::vector<std::string> places = windowModulePlaces();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(fs::path(places[0]).parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(fs::path(places[0]).filename(), fs::path(places[1]).filename());
    EXPECT_TRUE(fs::is_regular_file(places[1])) << places[1] << ": the build makes the module with the engine";
}

TEST(WindowModule, ThePlacesWithoutAFileArePassedOverAndTheModuleGivesBothFactories) {
    testing::TemporaryFolder folder{"tello-window-module"};
    std::string error;
    // The first path has no file, so a module here proves that the search went on to the second.
    void* module = loadModule({folder.at("missing.so"), windowModulePlaces().back()}, &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_NE(::dlsym(module, openWindowDeviceName), nullptr);
    EXPECT_NE(::dlsym(module, openSoundDeviceName), nullptr);
    EXPECT_NE(windowModuleFactory(openSoundDeviceName, &error), nullptr) << error;
    // The lookup takes no module handle. An unknown name gives null and puts that name into the
    // error text.
    EXPECT_EQ(windowModuleFactory("no_such_factory", &error), nullptr);
    EXPECT_EQ(error, "the window module has no no_such_factory");
}

TEST(WindowModule, AFileThatIsNoModuleIsReportedNotPassedOver) {
    testing::TemporaryFolder folder{"tello-window-module"};
    const std::string broken = folder.at("libtello_window.so");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the loader opens it.
    std::ofstream(broken) << "not a shared library\n";
    std::string error;
    // A working module comes second on purpose: null shows that the search stopped at the broken
    // file instead of falling back.
    EXPECT_EQ(loadModule({broken, windowModulePlaces().back()}, &error), nullptr);
    EXPECT_NE(error.find(broken), std::string::npos) << error;
}

TEST(WindowModule, NothingAtAnyPlaceNamesEveryPlaceLookedAt) {
    testing::TemporaryFolder folder{"tello-window-module"};
    std::string error;
    EXPECT_EQ(loadModule({folder.at("a.so"), folder.at("b")}, &error), nullptr);
    // The file name in the message comes from the module's own places, not from the paths tried,
    // which are listed after it in order.
    EXPECT_EQ(error, "no " + fs::path(windowModulePlaces().back()).filename().string() + " at " + folder.at("a.so") +
                         " " + folder.at("b"));
}

}  // namespace
}  // namespace engine
