// The home screen: the first-launch hand-over, the guard awake or asleep, the title and the
// pulsing play button, Play continuing at the furthest level, the settings overlay.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "game/menus/GTHome.h"
#include "game/menus/GTSettingPanel.h"
#include "game/menus/MenusFixture.h"

namespace {

using namespace menustest;

// Opens the home screen through the router, steps the frame clock and compares the nodes with
// positions and scales worked out from the screen size and device scale. The animation checks
// count frames at 60 a second, and the frame that opens the screen or delivers a tap counts as the
// first. Tests set the stored progress before opening, because it decides how the guard is shown.
// Taps then show which panel replaces the screen or lies over it.
class Home : public MenusTest {
protected:
    // Runs one frame after asking for the screen, so its animations are already one frame old on
    // return. Gives null when no home panel is there, which callers must check.
    GTHome* openHome() {
        hud->loadStorePanel(GameHud::homeScreenCode);
        driver.frames(1);
        auto homes = panelsOf<GTHome>();
        return homes.empty() ? nullptr : homes.front();
    }
};

TEST_F(Home, FirstLaunchHandsOverToThePuzzleWithTheMainMusic) {
    settings().setBool("initForFirstTimeKey", true);
    engine::LogCapture log;
    // The router opens the home screen by itself one frame after it starts.
    GameHud* started = GameHud::create();
    // The fixture's router was started before the flag was set, so the new one takes its place in
    // the scene and in `hud`, which the checks below use.
    hud->removeFromParent(true);
    hud = started;
    scene->addChild(hud, 1);
    // Enough frames for the home screen to open and hand over in turn.
    driver.frames(3);

    EXPECT_TRUE(log.contains("Inited first time"));
    EXPECT_TRUE(panelsOf<GTHome>().empty()) << "the home screen leaves at once";
    EXPECT_EQ(panelsOf<GlyphtalePanel>().size(), 1u) << "the puzzle panel plays the opening story";
    EXPECT_EQ(hud->children().size(), 1u);
    ASSERT_TRUE(audio->music());
    EXPECT_EQ(audio->music()->path, "Sound/Glyphtale/music-background.mp3");
    EXPECT_TRUE(audio->music()->loop);
}

TEST_F(Home, TheGuardWalksUpToLevel22AndSleepsAfter) {
    struct Case {
        int maxCompleted;
        bool walks;
    };
    // 22 and 23 lie on either side of the change; 60 shows that the guard goes on sleeping well
    // beyond it.
    for (const Case c : {Case{22, true}, Case{23, false}, Case{60, false}}) {
        progress(c.maxCompleted, c.maxCompleted);
        GTHome* home = openHome();
        ASSERT_NE(home, nullptr);
        engine::Node* walking = home->childByName("guardOnlyMoving");
        engine::Node* sleeping = driver.find("image=Images/Glyphtale/LVComponents/Guard/Jongli_Sleep.png");
        EXPECT_EQ(walking != nullptr, c.walks) << c.maxCompleted;
        EXPECT_EQ(sleeping != nullptr, !c.walks) << c.maxCompleted;
        if (walking) {
            auto* guard = static_cast<engine::Sprite*>(walking);
            const float y = H * 0.5f + 45 * deviceScale;
            EXPECT_EQ(guard->positionY(), y);
            // A walk covers the width W in 180 frames, so the first one has moved him by W / 180.
            EXPECT_NEAR(guard->positionX(), W * 0.5f, W / 180 + 0.01f) << "one frame into the walk";
            // The walk started with the frame that opened the screen: 3 s is 180 frames.
            driver.frames(179);
            // The opening frame and these 179 make the full 180: he has gone from W / 2 to -W / 2.
            EXPECT_NEAR(guard->positionX(), -W * 0.5f, 0.01f);
            // Steps past the end of the walk, so that the turn has surely happened; these two
            // frames already belong to the way back.
            driver.frames(2);
            EXPECT_TRUE(guard->isFlippedX()) << "he turns at the end of a walk";
            // With the two above this makes 180 frames again, which ends the way back at W / 2.
            driver.frames(178);
            EXPECT_NEAR(guard->positionX(), W * 0.5f, 0.01f);
            driver.frames(2);
            EXPECT_FALSE(guard->isFlippedX()) << "and turns back";
        }
        if (sleeping) {
            EXPECT_EQ(sleeping->position(), (engine::Vec2{100 - 10 * deviceScale, H * 0.5f + 45 * deviceScale}));
        }
        // Clears this case's screen, or openHome could return it as the first match in the next
        // case.
        hud->removeAllChildren(true);
    }
}

TEST_F(Home, ShowsTheTitleAndAPlayButtonThatPulsesEvery7AndAHalfSeconds) {
    progress(5, 5);
    GTHome* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->name(), "GTHome");
    EXPECT_EQ(GTHome::sharedManager(), home);
    auto* title = dynamic_cast<engine::Label*>(driver.find("text=Tellosaur"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontFile(), "fonts/Raleway-Medium.ttf");
    EXPECT_EQ(title->overflow(), engine::LabelOverflow::Shrink);
    EXPECT_EQ(title->position(), (engine::Vec2{W * 0.5f, H * 0.75f}));
    ASSERT_TRUE(audio->music());
    EXPECT_EQ(audio->music()->path, "Sound/Glyphtale/music-background.mp3");

    engine::MenuItem* play = home->playButton.get();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->parent()->position(), (engine::Vec2{W * 0.5f, H * 0.25f}));
    // 7.4 s is 444 frames, 445 with the opening one, just short of the 450 that make 7.5 s.
    driver.seconds(7.4);
    EXPECT_FLOAT_EQ(play->scale(), deviceScale) << "still at rest";
    float largest = 0;
    // Half a second takes in the whole pulse. The largest scale is recorded on the way, because by
    // the end the button is back at rest and shows no sign of it.
    for (int frame = 0; frame < 30; ++frame) {
        driver.frames(1);
        largest = std::max(largest, play->scale());
    }
    EXPECT_GT(largest, deviceScale * 1.1f);
    EXPECT_NEAR(play->scale(), deviceScale, 1e-4) << "back to rest after the pulse";
}

TEST_F(Home, PlayAfterAReplayResumesAtTheFurthestLevel) {
    // The furthest level is given first and the current one second, so Play has to move the stored
    // level from 12 to 50.
    progress(50, 12);  // level 12 replayed from the level selection
    GTHome* home = openHome();
    ASSERT_NE(home, nullptr);
    engine::LogCapture log;
    driver.tap(*home->playButton.get());
    driver.frames(1);

    EXPECT_TRUE(log.contains("Play Button Callback"));
    EXPECT_EQ(GlyphtalePanel::getLevel(), 50);
    EXPECT_TRUE(panelsOf<GTHome>().empty());
    EXPECT_EQ(panelsOf<GlyphtalePanel>().size(), 1u) << "a fresh puzzle panel opens";
}

TEST_F(Home, SettingsOpenOverTheHomeScreenWithAPressPulse) {
    progress(5, 5);
    GTHome* home = openHome();
    ASSERT_NE(home, nullptr);
    engine::MenuItem* button = home->settingButton.get();
    ASSERT_NE(button, nullptr);
    // This button rests at 85% of the device scale, so its pulse is measured from there and not
    // from the device scale.
    const float rest = deviceScale * 0.85f;
    EXPECT_FLOAT_EQ(button->scale(), rest);
    // The centre lies 50 units at the button's own scale, plus a margin of 5 device units, in from
    // the left and top edges.
    EXPECT_EQ(button->parent()->position(),
              (engine::Vec2{5 * deviceScale + 50 * rest, H - 50 * rest - 5 * deviceScale}));
    engine::LogCapture log;
    driver.tap(*button);

    EXPECT_TRUE(log.contains("Setting Button Callback"));
    auto settingsPanels = panelsOf<GTSettingPanel>();
    ASSERT_EQ(settingsPanels.size(), 1u);
    EXPECT_EQ(settingsPanels.front()->localZOrder(), 6);
    EXPECT_EQ(panelsOf<GTHome>().size(), 1u) << "the home screen stays underneath";
    // The pulse began with the tap's frame: 0.15 s is 9 frames.
    driver.frames(8);
    // The lowest point, 85% of the resting scale, or 0.7225 of the device scale.
    EXPECT_NEAR(button->scale(), rest * 0.85f, 1e-4);
    driver.frames(9);
    // The way back up takes nine frames too.
    EXPECT_NEAR(button->scale(), rest, 1e-4);
}

}  // namespace
