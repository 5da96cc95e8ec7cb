// Whole runs of the runner in a window on a virtual X display: a script whose key and clicks go
// through the window's event queue, the run ending with the quit panel's Yes or with the window
// closing; and the runner without a display.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "apps/tellosaur/Runner.h"
#include "engine/render/WindowPresenter.h"
#include "engine/services/Image.h"
#include "game/LevelDatabaseFixture.h"
#include "game/app/Constants.h"
#include "support/XvfbDisplay.h"

// LeakSanitizer looks this hook up by its plain C name, so it has to stay extern "C" and outside
// the namespaces; the text it returns lists the leaks to leave out of the report.
extern "C" const char* __lsan_default_suppressions() { return testsupport::windowLibraryLeaks; }

namespace runner {
namespace {

namespace fs = std::filesystem;

// A picture of one colour, as PNG bytes.
std::vector<std::uint8_t> png(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel, so 260 x 90 takes 93,600 bytes. The cast comes first so that the whole
    // product is computed as size_t rather than int.
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 200);
    return engine::encodePng(image);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again. The searched text must not be empty, as it would then
    // match at every step without end.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied before setenv, because the pointer from getenv may no longer hold it
    // once the variable changes.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers here pass
    // string literals.
    const char* name_;
    // Empty means the variable was not set before, which differs from being set to an empty
    // string: the destructor then removes it instead of restoring it.
    std::optional<std::string> old_;
};

class WindowRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // Smaller than the frame, so the window is scaled and clicks go through the scaling.
        display = std::make_unique<testsupport::XvfbDisplay>(800, 600);
        // Either way out leaves SetUp before the root is chosen. The test body is then not run,
        // but TearDown still is, hence its check for an empty root.
        if (!display->running()) {
            ASSERT_FALSE(testsupport::displayRequired()) << display->problem() << " (under CI=true this fails)";
            GTEST_SKIP() << display->problem();
        }
        // SDL's dummy driver lets audio open on a machine without a sound device.
        audio = std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "dummy");
        // The process id keeps test processes running at the same time apart; remove_all then
        // clears what an earlier process with the same id may have left.
        root = fs::path(::testing::TempDir()) / ("window-run-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets/Database");
        gametest::writeLevelDatabase((root / "assets/Database/Glyphtale.sqlite").string(),
                                     {{"LAND", "LAND", 0, "", ""}});
        // These files are created with no content, which SQLite accepts as a database without
        // tables.
        for (const char* name : {"scores.sqlite", "scores-A.sqlite", "scores-B.sqlite"})
            std::ofstream(root / "assets/Database" / name);
        fs::path button = root / "assets" / (folders::quitPanelPath + "yes-no-btn.png");
        fs::create_directories(button.parent_path());
        std::vector<std::uint8_t> bytes = png(260, 90);
        std::ofstream(button, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        options.headless = false;
        options.assets = (root / "assets").string();
        options.data = (root / "data").string();
        options.seed = 3;
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    int runScript(const std::string& text, const std::function<void(engine::WindowPresenter&)>& afterFrame = {}) {
        options.script = (root / "script.txt").string();
        // The unnamed stream is destroyed at the end of this statement, so the script is flushed
        // and closed before run() is called.
        std::ofstream(options.script) << text;
        return run(options, afterFrame);
    }
    std::string file(const char* name) const { return (root / name).string(); }
    // A plain text search that depends on the exact spacing of the dump. A file that does not
    // exist reads as empty and gives false, so a check that a class is absent must first make sure
    // the dump was written.
    bool dumpHas(const char* name, const std::string& className) const {
        std::ifstream in(root / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("\"class\": \"" + className + "\"") != std::string::npos;
    }

    std::unique_ptr<testsupport::XvfbDisplay> display;
    std::unique_ptr<ScopedEnv> audio;
    fs::path root;
    Options options;
};

TEST_F(WindowRuns, EscapeOpensTheQuitPanelAndClicksOnNoAndYesEndTheGame) {
    const std::string button = "image=" + folders::quitPanelPath + "yes-no-btn.png";
    // Tag 2 is No and tag 1 is Yes. The second key back opens the panel again after No closed it,
    // and never.json is written only if the game outlives Yes by the whole 60 second wait.
    std::string script = R"(wait 0.2
key back
dump @/open.json
tap-node BUTTON tag=2
dump @/closed.json
key back
tap-node BUTTON tag=1
wait 60
settings @/never.json
)";
    replaceAll(script, "@", root.string());
    replaceAll(script, "BUTTON", button);
    unsigned long frames = 0;
    EXPECT_EQ(runScript(script, [&](engine::WindowPresenter&) { ++frames; }), 0);
    EXPECT_TRUE(dumpHas("open.json", "QuitPromoPanel")) << "the Escape key reached the game";
    ASSERT_TRUE(fs::exists(root / "closed.json"));
    EXPECT_FALSE(dumpHas("closed.json", "QuitPromoPanel")) << "the click on No closed the panel";
    EXPECT_FALSE(fs::exists(root / "never.json")) << "Yes ended the game before the script did";
    EXPECT_GT(frames, 0u);
}

TEST_F(WindowRuns, ClosingTheWindowEndsTheRunWithTheSettingsKept) {
    engine::Size window, frame;
    bool drawn = false;
    int corner = -1;
    unsigned long frames = 0;
    auto closeAfterTen = [&](engine::WindowPresenter& w) {
        window = w.windowSize();
        frame = w.frameSize();
        // The game's white backdrop, under the story's shade where no picture covers it (the
        // frame is cleared to black before the scene is drawn).
        const engine::Image& shown = w.shownFrame();
        // More than zero rules out the black of a cleared frame, and red equal to blue rules out a
        // tinted picture at that corner.
        drawn = !shown.empty() && shown.at(2, 2)[0] > 0 && shown.at(2, 2)[0] == shown.at(2, 2)[2];
        // Stays at -1 when no frame could be read, so the failure message tells that case from a
        // corner that was really black.
        if (!shown.empty()) corner = shown.at(2, 2)[0];
        // Equality rather than "at least" pushes the close once; the count goes on, so a frame
        // drawn afterwards would show up as 11.
        if (++frames == 10) w.pushClose();
    };
    EXPECT_EQ(runScript("wait 0.05\nsettings " + file("early.json") + "\nwait 60\nsettings " + file("late.json") + "\n",
                        closeAfterTen),
              0);
    EXPECT_EQ(frames, 10u) << "no frame after the close";
    EXPECT_EQ(frame, (engine::Size{720, 1280}));
    // The height is the tighter limit: 600 / 1280 = 0.46875, and 720 x 0.46875 = 337.5, of which
    // the whole part, 337, is expected.
    EXPECT_EQ(window, (engine::Size{337, 600})) << "scaled to fit the 800 x 600 screen";
    EXPECT_TRUE(drawn) << "corner " << corner;
    ASSERT_TRUE(fs::exists(root / "early.json"));
    EXPECT_FALSE(fs::exists(root / "late.json"));
    std::ifstream in(root / "early.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    EXPECT_TRUE(settings.contains("userDomainIdKey")) << "the game started in the window";
    EXPECT_TRUE(fs::exists(root / "data/settings.sqlite"));
}

TEST(WindowRunsWithoutDisplay, TheRunnerSaysSoAndEndsWithExitCodeOne) {
    // Naming the x11 driver keeps SDL from falling back to another one that might open without an
    // X server, and the display number is one where no server is expected.
    ScopedEnv video("SDL_VIDEODRIVER", "x11");
    ScopedEnv display("DISPLAY", ":4095");
    Options options;
    options.headless = false;
    ::testing::internal::CaptureStderr();
    int code = run(options);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("no display for a window"), std::string::npos) << said;
    EXPECT_NE(said.find("--headless"), std::string::npos) << said;
}

}  // namespace
}  // namespace runner
