// The desktop window: the frame scaled to fit the screen and the point conversions through the
// scaling (plain functions), and a real window on a virtual X display — mouse input as touches at
// world points, the back key, minimising as the lifecycle, closing, and what is shown.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/WindowPresenter.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "support/XvfbDisplay.h"

extern "C" const char* __lsan_default_suppressions() { return testsupport::windowLibraryLeaks; }

namespace engine {
namespace {

void expectNear(Vec2 actual, Vec2 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(WindowGeometry, TheWindowIsTheFrameUnlessTheScreenIsTooSmall) {
    struct Case {
        Size frame, usable, window;
    };
    const Case cases[] = {
        {{720, 1280}, {1920, 1400}, {720, 1280}},  // fits: one window point a pixel
        {{720, 1280}, {1920, 1040}, {585, 1040}},  // too tall: scaled to the usable height
        {{1280, 720}, {1000, 1000}, {1000, 562}},  // too wide: scaled to the usable width
        {{720, 1280}, {800, 600}, {337, 600}},     // much too small: whole pixels, rounded down
        {{720, 1280}, {720, 1280}, {720, 1280}},   // exactly the usable area
    };
    for (const Case& c : cases) {
        Size window = windowSizeFor(c.frame, c.usable);
        EXPECT_EQ(window, c.window) << c.frame.width << "x" << c.frame.height << " in " << c.usable.width << "x"
                                    << c.usable.height << " gave " << window.width << "x" << window.height;
        EXPECT_LE(window.width, std::max(c.usable.width, c.frame.width));
        EXPECT_LE(window.height, c.usable.height);
    }
}

TEST(WindowGeometry, TheFrameKeepsItsShapeWithBarsBesideIt) {
    // A wide window: bars left and right.
    Rect wide = fitInside({720, 1280}, {1000, 640});
    EXPECT_FLOAT_EQ(wide.size.width, 360);
    EXPECT_FLOAT_EQ(wide.size.height, 640);
    EXPECT_FLOAT_EQ(wide.minX(), 320);
    EXPECT_FLOAT_EQ(wide.minY(), 0);
    // A tall window: bars above and below.
    Rect tall = fitInside({720, 1280}, {360, 1000});
    EXPECT_FLOAT_EQ(tall.size.height, 640);
    EXPECT_FLOAT_EQ(tall.minY(), 180);
    EXPECT_EQ(fitInside({720, 1280}, {0, 0}).size, Size{});
}

TEST(WindowGeometry, WindowPointsBecomeFramePointsWithYUp) {
    const Size frame{720, 1280};
    const Rect shown{320, 0, 360, 640};  // half size, bars of 320 on the left
    struct Case {
        Vec2 window, frame;
    };
    const Case cases[] = {
        {{320, 0}, {0, 1280}},     // top-left corner of the frame
        {{680, 640}, {720, 0}},    // bottom-right corner
        {{500, 320}, {360, 640}},  // centre
        {{330, 630}, {20, 20}},    // near the bottom-left
    };
    for (const Case& c : cases) {
        expectNear(windowToFrame(c.window, shown, frame), c.frame, 1e-3f);
        expectNear(frameToWindow(c.frame, shown, frame), c.window, 1e-3f);
    }
}

// Records what reaches the game: touches, keys and the lifecycle.
class Recorder : public Application {
public:
    void onLaunched() override {}
    void onEnteredBackground() override { lifecycle.push_back("background"); }
    void onWillEnterForeground() override { lifecycle.push_back("foreground"); }
    std::vector<std::string> lifecycle;
};

struct SeenTouch {
    TouchPhase phase;
    Vec2 at;
};

class WindowOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        // Smaller than the frame, so the window is scaled: 337 x 600 for 720 x 1280.
        display = std::make_unique<testsupport::XvfbDisplay>(800, 600);
        if (!display->running()) {
            ASSERT_FALSE(testsupport::displayRequired()) << display->problem() << " (under CI=true this fails)";
            GTEST_SKIP() << display->problem();
        }
        RuntimeOptions options;
        options.frameSize = {720, 1280};
        runtime = std::make_unique<Runtime>(options);
        runtime->director().setApplication(&app);
        scene = Scene::create();
        ColorLayer* red = ColorLayer::create(Color4{255, 0, 0, 255});
        scene->addChild(red);
        auto listener = std::make_shared<TouchListener>();
        listener->began = [this](Touch& t) {
            touches.push_back({TouchPhase::Began, t.location()});
            return true;
        };
        listener->moved = [this](Touch& t) { touches.push_back({TouchPhase::Moved, t.location()}); };
        listener->ended = [this](Touch& t) { touches.push_back({TouchPhase::Ended, t.location()}); };
        listener->cancelled = [this](Touch& t) { touches.push_back({TouchPhase::Cancelled, t.location()}); };
        red->addTouchListener(listener);
        auto keys = std::make_shared<KeyListener>();
        keys->released = [this](int key) { keysReleased.push_back(key); };
        red->addKeyListener(keys);
        runtime->director().runScene(scene);
        std::string error;
        window = WindowPresenter::open(options.frameSize, "Tellosaur test", &error);
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override {
        window.reset();
        if (runtime) runtime->director().setApplication(nullptr);
        runtime.reset();
        display.reset();
    }

    // Takes the window's events and runs one frame, as the runner does.
    bool frame() {
        bool open = window->pumpEvents(runtime->director(), runtime->events());
        runtime->director().frame(1.0 / 60);
        return open;
    }
    Director& director() { return runtime->director(); }

    std::unique_ptr<testsupport::XvfbDisplay> display;
    std::unique_ptr<Runtime> runtime;
    Recorder app;
    Scene* scene = nullptr;
    std::unique_ptr<WindowPresenter> window;
    std::vector<SeenTouch> touches;
    std::vector<int> keysReleased;
};

TEST_F(WindowOnXvfb, TheWindowFitsTheScreenAndKeepsTheFramesShape) {
    EXPECT_EQ(window->windowSize(), (Size{337, 600}));
    EXPECT_EQ(window->frameSize(), (Size{720, 1280}));
    Rect shown = window->frameInWindow();
    EXPECT_NEAR(shown.size.width / shown.size.height, 720.0f / 1280.0f, 0.01f);
}

TEST_F(WindowOnXvfb, TheMouseIsTheFingerAtWorldPoints) {
    // One window point is about 2.1 frame pixels here.
    const float tolerance = 2.5f;
    window->pushPress(director(), {100, 1200});
    window->pushMove(director(), {300, 900});
    window->pushRelease(director(), {700, 20});
    ASSERT_TRUE(frame());
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    expectNear(touches[0].at, {100, 1200}, tolerance);
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    expectNear(touches[1].at, {300, 900}, tolerance);
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    expectNear(touches[2].at, {700, 20}, tolerance);

    // A drag that leaves the window ends on the frame's edge.
    touches.clear();
    window->pushPress(director(), {360, 640});
    window->pushMove(director(), {-500, 3000});
    window->pushRelease(director(), {-500, 3000});
    ASSERT_TRUE(frame());
    ASSERT_EQ(touches.size(), 3u);
    expectNear(touches[1].at, {0, 1280}, 1e-3f);
    expectNear(touches[2].at, {0, 1280}, 1e-3f);

    // A press beside the frame touches nothing, nor does its drag and release.
    touches.clear();
    window->pushPress(director(), {-100, 640});
    window->pushMove(director(), {360, 640});
    window->pushRelease(director(), {360, 640});
    ASSERT_TRUE(frame());
    EXPECT_TRUE(touches.empty());
}

TEST_F(WindowOnXvfb, EscapeIsTheBackKeyAndMinimisingIsTheBackground) {
    window->pushBackKey();
    ASSERT_TRUE(frame());
    EXPECT_EQ(keysReleased, std::vector<int>{keys::back});

    window->present(director());
    unsigned long shown = window->framesShown();
    EXPECT_EQ(shown, 1u);
    // A press held while the window goes away is cancelled.
    window->pushPress(director(), {360, 640});
    window->pushMinimise();
    window->pushMinimise();
    ASSERT_TRUE(frame());
    EXPECT_TRUE(window->isMinimised());
    EXPECT_EQ(app.lifecycle, std::vector<std::string>{"background"}) << "reported once";
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[1].phase, TouchPhase::Cancelled);
    window->present(director());
    EXPECT_EQ(window->framesShown(), shown) << "nothing is drawn while minimised";

    window->pushRestore();
    ASSERT_TRUE(frame());
    EXPECT_EQ(app.lifecycle, (std::vector<std::string>{"background", "foreground"}));
    window->present(director());
    EXPECT_EQ(window->framesShown(), shown + 1);
}

TEST_F(WindowOnXvfb, ClosingTheWindowEndsThePump) {
    ASSERT_TRUE(frame());
    window->pushClose();
    EXPECT_FALSE(frame());
    EXPECT_TRUE(window->isClosed());
}

TEST_F(WindowOnXvfb, TheSceneIsShownAndACountdownCoversIt) {
    window->present(director());
    const Image& frameShown = window->shownFrame();
    ASSERT_EQ(frameShown.width, 720);
    ASSERT_EQ(frameShown.height, 1280);
    const std::uint8_t* middle = frameShown.at(360, 640);
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(middle[1], 0);

    window->setCountdownFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    window->setCountdown(Countdown{"AdMob rewarded video", 2.0, 4.0});
    window->present(director());
    const Image& covered = window->shownFrame();
    // Rows from the top: the shade over the red, the bar half full at 42% from the bottom.
    const int barRow = 1280 - static_cast<int>(1280 * 0.42f) - 3;
    EXPECT_LT(covered.at(20, 1200)[0], 60) << "shaded";
    EXPECT_GT(covered.at(20, 1200)[0], 0) << "the game still shows through";
    EXPECT_GT(covered.at(200, barRow)[1], 200) << "the part of the bar still to go";
    EXPECT_LT(covered.at(500, barRow)[1], 120) << "the part gone by";
    // The seconds left, in white letters, somewhere over the middle.
    bool letters = false;
    for (int y = 540; y < 680 && !letters; ++y)
        for (int x = 250; x < 470 && !letters; ++x) letters = covered.at(x, y)[1] > 200;
    EXPECT_TRUE(letters);

    window->setCountdown(std::nullopt);
    window->present(director());
    EXPECT_EQ(window->shownFrame().at(20, 1200)[0], 255);
}

}  // namespace
}  // namespace engine
