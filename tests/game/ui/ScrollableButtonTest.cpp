// The scrollable button: a tap runs the callback once, a long enough step gives the press up,
// the border is no hit, the alpha test, tint or swap, one press at a time, cancelled touches.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/services/Image.h"
#include "game/GameFixture.h"
#include "game/ui/ScrollableButton.h"

namespace {

// Drives buttons with scripted touches on a headless screen and reads the result from three
// places: the callback's counter, the picture or tint shown, and the press flag the buttons share.
// The usual order is to begin a touch, run a frame, look at the pressed state, end the touch and
// look again. A press can also end without a callback, through a long step, a cancel or the
// button's removal, and it must then be freed, or other buttons would stay blocked. Generated
// pictures give known sizes and known transparent pixels.
constexpr float s = 1.5f;  // the move threshold is 10 × s = 15 pixels per step
constexpr float width = 100, height = 60;

class ScrollableButtons : public gametest::GameTest {
protected:
    // The pressed state is static and outlives a test, so a press left over from an earlier one
    // would block the buttons here; the assert stops at once rather than let later checks fail for
    // that reason.
    void SetUp() override {
        app.deviceScale = s;
        // The two pictures have the same pixels and differ by path alone, which is how the tests
        // tell which one is shown.
        writeAsset("Images/b.png", png(100, 60, [](int, int) { return true; }));
        writeAsset("Images/b-pressed.png", png(100, 60, [](int, int) { return true; }));
        // Transparent black in the top-left quarter (rows counted from the top).
        writeAsset("Images/corner.png", png(100, 60, [](int x, int y) { return x >= 50 || y >= 30; }));
        // A button held when a test's scene ended gave its press up as it left the scene.
        ASSERT_FALSE(ScrollableButton::isAnyButtonPressed());
    }

    template <class Opaque>
    static std::string png(int w, int h, Opaque opaque) {
        engine::Image image;
        image.width = w;
        image.height = h;
        // Four zero bytes per pixel start the picture as transparent black; opaque pixels then get
        // their first and fourth bytes set to 255.
        image.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (opaque(x, y)) image.at(x, y)[0] = image.at(x, y)[3] = 255;
        std::vector<std::uint8_t> bytes = engine::encodePng(image);
        return std::string(bytes.begin(), bytes.end());
    }

    // A button centred at `at`, counting its callbacks.
    ScrollableButton* place(ScrollableButton* button, engine::Vec2 at, int* presses) {
        button->setPosition(at);
        // The callback keeps the pointer, so the counter must live as long as the button can still
        // be tapped.
        button->setCallback([presses](ScrollableButton*) { ++*presses; });
        scene->addChild(button);
        return button;
    }
    // The picture's lower-left corner in the world for a button at `at` (scale 1).
    static engine::Vec2 corner(engine::Vec2 at) { return {at.x - width / 2, at.y - height / 2}; }
};

TEST_F(ScrollableButtons, ATapRunsTheCallbackOnce) {
    int presses = 0;
    ScrollableButton* button = place(ScrollableButton::create("Images/b.png"), {200, 300}, &presses);
    ScrollableButton* sender = nullptr;
    button->setCallback([&](ScrollableButton* b) {
        ++presses;
        sender = b;
    });
    driver.tap({200, 300});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(sender, button);
    EXPECT_FALSE(ScrollableButton::isAnyButtonPressed());
    driver.frames(2);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollableButtons, OneStepOfTenTimesTheScaleGivesThePressUp) {
    struct Case {
        const char* what;
        std::vector<engine::Vec2> steps;
        bool runs;
    };
    // The limit is 15 pixels, measured on a single step and not on the total. 14.9 keeps the press
    // and 15 gives it up; (9, -12) has length 15, although neither part reaches it; five steps of
    // 10 travel 50 and still count as a tap. In the last case the short step after the long one
    // does not bring the press back.
    const Case cases[] = {
        {"a step just short", {{14.9f, 0}}, true},
        {"a step of exactly 10 s", {{15, 0}}, false},
        {"a diagonal step", {{9, -12}}, false},
        {"many short steps, far in all", {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}}, true},
        {"short steps, then a long one", {{5, 0}, {0, 20}, {-5, 0}}, false},
    };
    for (const Case& c : cases) {
        int presses = 0;
        ScrollableButton* button =
            place(ScrollableButton::create("Images/b.png", "Images/b-pressed.png"), {200, 300}, &presses);
        // Starting 20 left of the centre keeps the longest path inside the button, which spans 150
        // to 250: five steps of 10 end at 230.
        engine::Vec2 at{180, 300};
        driver.touchBegan(at);
        driver.frames(1);
        EXPECT_EQ(button->getImage()->imagePath(), "Images/b-pressed.png") << c.what;
        bool cancelled = false;
        for (engine::Vec2 step : c.steps) {
            at = at + step;
            driver.touchMoved(at);
            driver.frames(1);
            cancelled = cancelled || button->getImage()->imagePath() == "Images/b.png";
        }
        EXPECT_EQ(cancelled, !c.runs) << c.what << ": the normal picture shows as soon as the press is given up";
        EXPECT_EQ(ScrollableButton::isAnyButtonPressed(), c.runs) << c.what;
        driver.touchEnded(at);
        driver.frames(1);
        EXPECT_EQ(presses, c.runs ? 1 : 0) << c.what;
        EXPECT_EQ(button->getImage()->imagePath(), "Images/b.png") << c.what;
        EXPECT_FALSE(ScrollableButton::isAnyButtonPressed()) << c.what;
        // The next case puts its button at the same point, and this one's callback points at a
        // counter that ends with the loop body.
        button->removeFromParent(true);
    }
}

TEST_F(ScrollableButtons, TheBorderIsNoHit) {
    int presses = 0;
    ScrollableButton* button = place(ScrollableButton::create("Images/b.png"), {200, 300}, &presses);
    const engine::Vec2 o = corner({200, 300});
    struct Case {
        engine::Vec2 local;
        bool hit;
    };
    // The bounds are strict: 0 and the full width or height miss, half a pixel inside hits. Points
    // beyond the edge are tried as well.
    const Case cases[] = {
        {{0, 30}, false},    {{width, 30}, false}, {{50, 0}, false},    {{50, height}, false}, {{0.5f, 30}, true},
        {{99.5f, 30}, true}, {{50, 0.5f}, true},   {{50, 59.5f}, true}, {{-1, 30}, false},     {{50, 61}, false},
    };
    for (const Case& c : cases) {
        const engine::Vec2 world = o + c.local;
        EXPECT_EQ(button->hitTest(world), c.hit) << c.local.x << "," << c.local.y;
        driver.tap(world);
        EXPECT_EQ(presses, c.hit ? 1 : 0) << c.local.x << "," << c.local.y;
        presses = 0;
    }
}

TEST_F(ScrollableButtons, AlphaDetectionCountsOnlyPicturePixels) {
    int presses = 0;
    ScrollableButton* button = place(ScrollableButton::create("Images/corner.png"), {200, 300}, &presses);
    const engine::Vec2 o = corner({200, 300});
    // The transparent quarter is the top-left one: small x, large y (y counts up).
    const engine::Vec2 topLeft = o + engine::Vec2{20, 50}, bottomLeft = o + engine::Vec2{20, 10},
                       topRight = o + engine::Vec2{80, 50};
    // Local (20, 50) is 10 rows from the top of the 60-high picture, so it falls in the
    // transparent quarter (x below 50, row below 30). (20, 10) is row 50 and (80, 50) is column
    // 80, both opaque.
    EXPECT_TRUE(button->hitTest(topLeft)) << "off by default";
    button->enableAlphaDetection();
    EXPECT_FALSE(button->hitTest(topLeft));
    EXPECT_TRUE(button->hitTest(bottomLeft));
    EXPECT_TRUE(button->hitTest(topRight));
    driver.tap(topLeft);
    EXPECT_EQ(presses, 0);
    driver.tap(bottomLeft);
    EXPECT_EQ(presses, 1);
    button->disableAlphaDetection();
    EXPECT_TRUE(button->hitTest(topLeft));
}

TEST_F(ScrollableButtons, OnePictureTintsGreyWhilePressedTwoPicturesSwap) {
    int presses = 0;
    ScrollableButton* single = place(ScrollableButton::create("Images/b.png"), {200, 300}, &presses);
    ScrollableButton* pair =
        place(ScrollableButton::create("Images/b.png", "Images/b-pressed.png"), {200, 600}, &presses);
    EXPECT_TRUE(single->singleImage);
    EXPECT_FALSE(pair->singleImage);

    driver.touchBegan({200, 300});
    driver.frames(1);
    // With one picture there is nothing to swap to, so the path stays and grey marks the press.
    EXPECT_EQ(single->getImage()->color(), (engine::Color3{166, 166, 166}));
    EXPECT_EQ(single->getImage()->imagePath(), "Images/b.png");
    driver.touchEnded({200, 300});
    driver.frames(1);
    EXPECT_EQ(single->getImage()->color(), engine::colors::white);

    driver.touchBegan({200, 600});
    driver.frames(1);
    EXPECT_EQ(pair->getImage()->imagePath(), "Images/b-pressed.png");
    EXPECT_EQ(pair->getImage()->color(), engine::colors::white) << "a pair swaps, it does not tint";
    driver.touchEnded({200, 600});
    driver.frames(1);
    EXPECT_EQ(pair->getImage()->imagePath(), "Images/b.png");

    const engine::Color3 red{255, 0, 0};
    // The new colour becomes the rest colour, and the one before it, white here, becomes the
    // pressed colour in place of the grey.
    single->setButtonColorEnable(red);
    EXPECT_EQ(single->getImage()->color(), red);
    driver.touchBegan({200, 300});
    driver.frames(1);
    EXPECT_EQ(single->getImage()->color(), engine::colors::white) << "pressed shows the previous rest colour";
    driver.touchEnded({200, 300});
    driver.frames(1);
    EXPECT_EQ(single->getImage()->color(), red);
    // Both buttons share the counter: two taps on the single one and one on the pair.
    EXPECT_EQ(presses, 3);
}

TEST_F(ScrollableButtons, SetImageShowsTheNormalPictureAtOnceAndKeepsTheSelectedOne) {
    int presses = 0;
    // Both states start with the same picture, so a change seen below comes from setImage.
    ScrollableButton* button = place(ScrollableButton::create("Images/b.png", "Images/b.png"), {200, 300}, &presses);
    button->setImage("Images/corner.png", ScrollableButton::State::normal);
    EXPECT_EQ(button->getImage()->imagePath(), "Images/corner.png");
    button->setImage("Images/b-pressed.png", ScrollableButton::State::selected);
    EXPECT_EQ(button->getImage()->imagePath(), "Images/corner.png");
    driver.touchBegan({200, 300});
    driver.frames(1);
    EXPECT_EQ(button->getImage()->imagePath(), "Images/b-pressed.png");
    driver.touchEnded({200, 300});
    driver.frames(1);
    EXPECT_EQ(button->getImage()->imagePath(), "Images/corner.png");
}

TEST_F(ScrollableButtons, ASecondButtonIsNotClaimedWhileOneIsHeld) {
    int first = 0, second = 0;
    ScrollableButton* a = place(ScrollableButton::create("Images/b.png", "Images/b-pressed.png"), {200, 300}, &first);
    ScrollableButton* b = place(ScrollableButton::create("Images/b.png", "Images/b-pressed.png"), {200, 600}, &second);
    // The last argument tells the two fingers apart, so both are down at once.
    driver.touchBegan({200, 300}, 0);
    driver.touchBegan({200, 600}, 1);
    driver.frames(1);
    EXPECT_EQ(a->getImage()->imagePath(), "Images/b-pressed.png");
    EXPECT_EQ(b->getImage()->imagePath(), "Images/b.png") << "not claimed";
    // The second finger is lifted while the first still holds its button, so this release must not
    // run the second callback either.
    driver.touchEnded({200, 600}, 1);
    driver.touchEnded({200, 300}, 0);
    driver.frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    driver.tap({200, 600});
    EXPECT_EQ(second, 1) << "free again once the first is released";
}

TEST_F(ScrollableButtons, ACancelledTouchRestsTheButtonAndFreesThePress) {
    int presses = 0, others = 0;
    ScrollableButton* button = place(ScrollableButton::create("Images/b.png"), {200, 300}, &presses);
    place(ScrollableButton::create("Images/b.png"), {200, 600}, &others);
    driver.touchBegan({200, 300});
    driver.frames(1);
    driver.touchCancelled({200, 300});
    driver.frames(1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(button->getImage()->color(), engine::colors::white);
    EXPECT_FALSE(ScrollableButton::isAnyButtonPressed());
    // A tap on another button shows that the press is really free, beyond what the flag says.
    driver.tap({200, 600});
    EXPECT_EQ(others, 1);
}

TEST_F(ScrollableButtons, AButtonRemovedWhileHeldFreesThePress) {
    int presses = 0, others = 0;
    ScrollableButton* button = place(ScrollableButton::create("Images/b.png"), {200, 300}, &presses);
    place(ScrollableButton::create("Images/b.png"), {200, 600}, &others);
    driver.touchBegan({200, 300});
    driver.frames(1);
    // The button goes while the touch is still down, so the touch's end has nothing to run; the
    // pointer is not used after this.
    button->removeFromParent(true);
    driver.touchEnded({200, 300});
    driver.frames(1);
    EXPECT_EQ(presses, 0);
    driver.tap({200, 600});
    EXPECT_EQ(others, 1);
}

TEST_F(ScrollableButtons, TheFourFormsOfCreation) {
    struct Case {
        ScrollableButton* button;
        bool single;
        const char* title;
    };
    // With two strings alone the second is the pressed picture; with two strings and a number the
    // second is the title. The single flag is true where no pressed picture was given.
    const Case cases[] = {
        {ScrollableButton::create("Images/b.png"), true, nullptr},
        {ScrollableButton::create("Images/b.png", "Images/b-pressed.png"), false, nullptr},
        {ScrollableButton::create("Images/b.png", "Images/b-pressed.png", "Go", 20), false, "Go"},
        {ScrollableButton::create("Images/b.png", "Play", 20), true, "Play"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->singleImage, c.single);
        EXPECT_EQ(c.button->contentSize(), (engine::Size{width, height}));
        EXPECT_EQ(c.button->getImage()->position(), (engine::Vec2{0, 0})) << "centred on the button's point";
        auto* title = dynamic_cast<engine::Label*>(c.button->childByName("lblTitle"));
        ASSERT_EQ(title != nullptr, c.title != nullptr);
        if (title) {
            EXPECT_EQ(title->text(), c.title);
            EXPECT_EQ(title->color(), engine::colors::black);
            EXPECT_EQ(title->position(), (engine::Vec2{0, 0}));
        }
    }
}

}  // namespace
