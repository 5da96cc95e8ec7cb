// The alert view: "OK" when no button was added, the delegate told which button, a tap outside
// the window or the cross closing it silently, a null delegate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/services/RecordingAudio.h"
#include "game/GameFixture.h"
#include "game/app/GameHud.h"
#include "game/ui/AlertView.h"

namespace {

// Puts an alert view on a headless screen and closes it by a button, by a tap outside the window
// or by the cross. The tests then look at what is left: whether the view is still a child of the
// router layer, what the delegate was told and whether the cross sound was played. The last two
// tell a button from a silent close. Expected positions are worked out from the sizes below, times
// the scale.
constexpr float s = 1.5f;
constexpr float windowWidth = 300, windowHeight = 200;  // drawn at 450 × 300
constexpr float buttonWidth = 80, buttonHeight = 40;
constexpr float crossSize = 30;

// Keeps the calls in order as pairs of alert tag and button index, so a test can compare the whole
// list and catch an extra or a missing call.
struct RecordingDelegate : AlertViewDelegate {
    void alertViewCallBack(int alertTag, int buttonIndex) override { calls.emplace_back(alertTag, buttonIndex); }
    std::vector<std::pair<int, int>> calls;
};

class Alerts : public gametest::GameTest {
protected:
    Alerts() {
        app.deviceScale = s;
        audio = recordAudio();
        writeAsset("Images/Store/bg-sub-window-back.png", picture(windowWidth, windowHeight));
        writeAsset("Images/Button/btn-alert-view.png", picture(buttonWidth, buttonHeight));
        writeAsset("Images/Button/btn-cross-normal.png", picture(crossSize, crossSize));
        hud = addRouter();
    }
    // An opaque white picture of the given size.
    static std::string picture(float w, float h) {
        return png(static_cast<int>(w), static_cast<int>(h), {255, 255, 255, 255});
    }
    // Picks the menu items out of the menu's children in child order, which the tests rely on to
    // match the order the buttons were added.
    std::vector<engine::MenuItem*> buttons(AlertView* view) const {
        std::vector<engine::MenuItem*> items;
        for (engine::Node* child : view->buttonMenu->children())
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) items.push_back(item);
        return items;
    }
    // Tells a silent close from a button press: the cross and a tap outside both play this sound,
    // a button does not.
    bool crossSounded() const {
        for (const auto& effect : audio->effects())
            if (effect.path == "Sound/market-cross.mp3") return true;
        return false;
    }

    engine::RecordingAudio* audio = nullptr;
    GameHud* hud = nullptr;
    RecordingDelegate delegate;
};

TEST_F(Alerts, ShowWithoutButtonsAddsOKAboveEveryPanel) {
    AlertView* view = AlertView::create("Title", "Message", &delegate);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), nullptr) << "not on screen before show";
    view->show();
    EXPECT_EQ(view->parent(), hud);
    EXPECT_EQ(view->localZOrder(), 1000);
    auto items = buttons(view);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->tag(), 0);
    ASSERT_FALSE(items[0]->children().empty());
    EXPECT_EQ(items[0]->children().back()->text(), "OK");
    EXPECT_EQ(view->buttonTitles, (std::vector<std::string>{"OK"}));
}

TEST_F(Alerts, NoGivesTheDelegateMinusOneAndOneAndCloses) {
    AlertView* view = AlertView::create("Title", "Sure?", &delegate);
    view->addButtonWithTitle("Yes");
    view->addButtonWithTitle("No");
    view->show();
    driver.frames(1);
    auto items = buttons(view);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->tag(), 0);
    EXPECT_EQ(items[1]->tag(), 1);
    // From one item to the next this is 120 for the drawn width plus a gap of 37.5, so 157.5.
    EXPECT_FLOAT_EQ(items[1]->positionX() - items[0]->positionX(), buttonWidth * s + 25 * s) << "in a row, 25 s apart";
    driver.tap(*items[1]);
    // No tag was given to the alert, so the delegate gets -1, with index 1 for the second button.
    EXPECT_EQ(delegate.calls, (std::vector<std::pair<int, int>>{{-1, 1}}));
    EXPECT_FALSE(hud->hasChild(view));
    EXPECT_FALSE(crossSounded());
}

TEST_F(Alerts, ATapOutsideTheWindowClosesWithoutTellingTheDelegate) {
    AlertView* view = AlertView::create("Title", "Message", &delegate);
    view->show();
    driver.frames(1);
    // Inside the window but off the buttons: nothing happens.
    driver.tap({360, 640 + 100});
    EXPECT_TRUE(hud->hasChild(view));
    // The window is drawn 300 high and centred on 640, so its top is at 790: this tap at 810 is
    // outside, the one before at 740 was inside.
    driver.tap({360, 640 + windowHeight * s * 0.5f + 20});
    EXPECT_FALSE(hud->hasChild(view));
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_TRUE(crossSounded());
}

TEST_F(Alerts, TheCrossSitsInTheWindowsCornerAndClosesSilently) {
    AlertView* view = AlertView::create("Title", "Message", &delegate);
    view->show();
    driver.frames(1);
    ASSERT_TRUE(view->crossButton);
    engine::Rect cross = engine::HeadlessDriver::worldBounds(*view->crossButton.get());
    // The cross is inset by 5 s, 7.5 pixels, from the window's left and top edges: its left is at
    // 142.5 and its top at 782.5.
    EXPECT_NEAR(cross.minX(), 360 - windowWidth * s * 0.5f + 5 * s, 1e-3);
    EXPECT_NEAR(cross.maxY(), 640 + windowHeight * s * 0.5f - 5 * s, 1e-3);
    driver.tap(*view->crossButton.get());
    EXPECT_FALSE(hud->hasChild(view));
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_TRUE(crossSounded());
}

TEST_F(Alerts, WithoutADelegateAButtonOnlyCloses) {
    AlertView* view = AlertView::create("Title", "Message", nullptr);
    view->addButtonWithTitle("Fine");
    view->show();
    driver.frames(1);
    driver.tap(*buttons(view).front());
    EXPECT_FALSE(hud->hasChild(view));
    EXPECT_FALSE(crossSounded());
}

}  // namespace
