// The pause and settings panels: toggles that show the stored choices, sound off and on at
// exact volumes, vibration, music and sound stored across a restart, Home leaving only the
// home screen, the level selection over the pause panel, and the panels' layouts.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/menus/GTHome.h"
#include "game/menus/GTPausePanel.h"
#include "game/menus/GTSettingPanel.h"
#include "game/menus/LevelContainer.h"
#include "game/menus/MenusFixture.h"

namespace {

using namespace menustest;

// The folder the fixture writes its button pictures into. Pictures are compared by full path, so
// each expected file name below needs this prefix.
const std::string button = "Images/Glyphtale/Button/";

class Overlays : public MenusTest {
protected:
    // Puts a new panel on the router at z-order 6, the same order the puzzle panel gets, and runs
    // one frame before the caller looks at it. The router holds the panel, so the returned pointer
    // must not be used after the panel is removed.
    template <class T>
    T* open() {
        T* panel = T::create();
        hud->addChild(panel, 6);
        driver.frames(1);
        return panel;
    }
    // Takes the weak reference rather than a pointer, so a button that is already gone fails here
    // instead of being dereferenced. A failed ASSERT leaves only this helper; the calling test
    // goes on with its next line.
    void tap(const engine::Weak<engine::MenuItem>& item) {
        ASSERT_TRUE(item);
        driver.tap(*item.get());
    }
};

TEST_F(Overlays, TogglesShowTheStoredChoices) {
    struct Case {
        bool music, sound;
        const char* musicPicture;
        const char* soundPicture;
    };
    // The last case has the two choices differ. With only equal pairs, a panel that read one key
    // for both buttons would still pass.
    const Case cases[] = {
        {true, true, "btn-music.png", "btn-sound.png"},
        {false, false, "btn-music-off.png", "btn-sound-off.png"},
        {false, true, "btn-music-off.png", "btn-sound.png"},
    };
    for (const Case& c : cases) {
        // Both choices are stored before the panels open, because the pictures are checked as they
        // first appear, without a tap.
        settings().setBool("musicEnableKey", c.music);
        settings().setBool("soundEnableKey", c.sound);
        // What the audio engine happens to do does not decide the pictures.
        audio->playMusic("Sound/Glyphtale/music-background.mp3", true);
        // In the second case the music has just been started and the effects stand at 0.3, yet
        // both panels must show the off pictures.
        audio->setEffectsVolume(0.3f);
        auto* pause = open<GTPausePanel>();
        auto* setting = open<GTSettingPanel>();
        for (engine::MenuItem* music : {pause->musicButton.get(), setting->musicButton.get()}) {
            ASSERT_NE(music, nullptr);
            EXPECT_EQ(music->normalPicture(), button + c.musicPicture) << c.music;
        }
        for (engine::MenuItem* sound : {pause->soundButton.get(), setting->soundButton.get()}) {
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(sound->normalPicture(), button + c.soundPicture) << c.sound;
        }
        EXPECT_NE(pause->musicButton->selectedPicture(), pause->musicButton->normalPicture())
            << "the pressed picture shows the other state";
        // Both panels go before the next case stores its choices, so each case reads panels opened
        // under its own values. The pointers above are dead from here on.
        hud->removeAllChildren(true);
    }
}

TEST_F(Overlays, SoundOffIsExactlyZeroAndOnIsExactlyOne) {
    // A starting volume that is neither 0 nor 1 tells a fixed value from a restored one: the
    // volume must go 0.4, then 0, then 1, and not back to 0.4.
    audio->setEffectsVolume(0.4f);
    auto* pause = open<GTPausePanel>();
    engine::LogCapture log;
    tap(pause->soundButton);
    EXPECT_EQ(audio->effectsVolume(), 0.0f);
    EXPECT_TRUE(audio->effectsPaused());
    EXPECT_EQ(pause->soundButton->normalPicture(), button + "btn-sound-off.png");
    // The two pictures trade places on each toggle, so the pressed look always belongs to the
    // state the next tap would bring.
    EXPECT_EQ(pause->soundButton->selectedPicture(), button + "btn-sound.png");
    tap(pause->soundButton);
    EXPECT_EQ(audio->effectsVolume(), 1.0f) << "not the volume from before";
    EXPECT_FALSE(audio->effectsPaused());
    EXPECT_EQ(pause->soundButton->normalPicture(), button + "btn-sound.png");
    EXPECT_TRUE(log.contains("GTPause Sound Callback"));
}

TEST_F(Overlays, MusicPausesAndResumesFromEitherPanel) {
    audio->playMusic("Sound/Glyphtale/music-background.mp3", true);
    // Each pass ends with the music playing again, so the second panel starts from the same state
    // as the first: one tap pauses, the next resumes.
    for (bool settingsPanel : {false, true}) {
        // The cast gives both arms of the conditional one type. The downcasts below are valid only
        // because the same flag chose which panel was opened.
        StorePanel* panel = settingsPanel ? static_cast<StorePanel*>(open<GTSettingPanel>()) : open<GTPausePanel>();
        engine::Weak<engine::MenuItem> music = settingsPanel ? static_cast<GTSettingPanel*>(panel)->musicButton
                                                             : static_cast<GTPausePanel*>(panel)->musicButton;
        // Started after the panel is open, so the capture holds just the lines of the two taps.
        // The whole list is compared, so one extra line would fail the test.
        engine::LogCapture log;
        tap(music);
        EXPECT_FALSE(audio->isMusicPlaying());
        EXPECT_EQ(music->normalPicture(), button + "btn-music-off.png");
        tap(music);
        EXPECT_TRUE(audio->isMusicPlaying());
        EXPECT_EQ(music->normalPicture(), button + "btn-music.png");
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"GTPause Music Callback", "GTPause Music Callback"}));
        hud->removeAllChildren(true);
    }
}

TEST_F(Overlays, VibrationMusicAndSoundAreStoredAndHoldAfterARestart) {
    audio->playMusic("Sound/Glyphtale/music-background.mp3", true);
    auto* setting = open<GTSettingPanel>();
    // Nothing has been stored for the three switches yet, so they start on and a single tap each
    // turns them off.
    EXPECT_EQ(setting->vibrationButton->normalPicture(), button + "mbl-vibrate.png");
    engine::LogCapture log;
    tap(setting->musicButton);
    tap(setting->soundButton);
    tap(setting->vibrationButton);
    EXPECT_TRUE(log.contains("GTPause Vibration Callback"));
    EXPECT_EQ(setting->vibrationButton->normalPicture(), button + "mbl-vibrate-off.png");

    // A restart: the store is opened again from its file.
    runtime.setSettings(nullptr);
    runtime.setSettings(engine::SettingsStore::open(writableDir + "settings.sqlite"));
    EXPECT_FALSE(GlyphtalePanel::isVibrateEnabled());
    // The default passed here is the opposite of the expected value: a key missing from the file
    // would read true and fail. The checks after the second round of taps use false in the same
    // way.
    EXPECT_FALSE(settings().getBool("musicEnableKey", true));
    EXPECT_FALSE(settings().getBool("soundEnableKey", true));
    auto* again = open<GTSettingPanel>();
    EXPECT_EQ(again->vibrationButton->normalPicture(), button + "mbl-vibrate-off.png");
    EXPECT_EQ(again->musicButton->normalPicture(), button + "btn-music-off.png");
    EXPECT_EQ(again->soundButton->normalPicture(), button + "btn-sound-off.png");
    tap(again->vibrationButton);
    tap(again->musicButton);
    tap(again->soundButton);
    EXPECT_TRUE(GlyphtalePanel::isVibrateEnabled());
    EXPECT_TRUE(settings().getBool("musicEnableKey", false));
    EXPECT_TRUE(settings().getBool("soundEnableKey", false));
    // Only the settings store was replaced, not the audio backend, so this is the music the first
    // panel paused.
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(audio->effectsVolume(), 1.0f);
}

TEST_F(Overlays, HomeLeavesExactlyOnePanelTheHomeScreen) {
    progress(8, 8);
    // The puzzle is opened first because the pause panel looks for it on the router.
    openPuzzle();
    auto* pause = open<GTPausePanel>();
    engine::LogCapture log;
    tap(pause->homeButton);
    driver.frames(1);

    EXPECT_TRUE(log.contains("GTPause Home Callback"));
    // The puzzle and the pause panel must both be gone. This is an ASSERT because front() on an
    // empty list would be undefined.
    ASSERT_EQ(hud->children().size(), 1u);
    EXPECT_NE(dynamic_cast<GTHome*>(hud->children().front()), nullptr);
    EXPECT_EQ(hud->children().front()->localZOrder(), 6);
}

TEST_F(Overlays, LevelOpensTheLevelSelectionAboveThePausePanel) {
    progress(8, 8);
    openPuzzle();
    auto* pause = open<GTPausePanel>();
    engine::LogCapture log;
    tap(pause->levelButton);

    EXPECT_TRUE(log.contains("GTPause Level Callback"));
    auto levels = panelsOf<LevelContainer>();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels.front()->localZOrder(), 6);
    // The pause panel was also added at z-order 6, so the place in the child list decides which of
    // the two lies on top.
    EXPECT_EQ(hud->children().back(), levels.front()) << "drawn (and touched) above the pause panel";
    EXPECT_TRUE(hud->hasChild(pause));

    // Its close button leads back to the pause panel.
    driver.tap(*levels.front()->crossButton.get());
    EXPECT_TRUE(panelsOf<LevelContainer>().empty());
    EXPECT_TRUE(hud->hasChild(pause));
}

TEST_F(Overlays, PlayAndCloseRemoveOnlyTheOverlay) {
    struct Case {
        const char* line;
        // A pointer to member lets the table name a button before any panel exists; it is applied
        // below to the panel opened for that case.
        engine::Weak<engine::MenuItem> GTPausePanel::*pauseButton;
    };
    const Case cases[] = {{"GTPause Play Callback", &GTPausePanel::playButton},
                          {"GTPause Cross Callback", &GTPausePanel::closeButton}};
    progress(8, 8);
    GlyphtalePanel* puzzle = openPuzzle();
    for (const Case& c : cases) {
        auto* pause = open<GTPausePanel>();
        engine::LogCapture log;
        tap(pause->*c.pauseButton);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_FALSE(hud->hasChild(pause));
        // Comparing the whole child list shows both that the overlay is gone and that the puzzle
        // is still the same object, not a new one.
        EXPECT_EQ(hud->children(), (std::vector<engine::Node*>{puzzle})) << "the puzzle goes on underneath";
    }
    progress(5, 5);
    hud->removeAllChildren(true);
    GTHome* home = GTHome::create();
    hud->addChild(home, 6);
    auto* setting = open<GTSettingPanel>();
    engine::LogCapture log;
    tap(setting->closeButton);
    // The settings panel logs the same line as the close button of the pause panel.
    EXPECT_TRUE(log.contains("GTPause Cross Callback"));
    EXPECT_EQ(hud->children(), (std::vector<engine::Node*>{home}));
}

TEST_F(Overlays, ButtonsSitWhereThePanelsPutThem) {
    // Half the width of a button as drawn: 100 * 0.5 * 0.85 * 1.125 = 47.8125. A button 50 units
    // from the left edge thus has its centre at 56.25 + 47.8125 = 104.0625.
    const float s = deviceScale, half = buttonSize * 0.5f * 0.85f * s;
    auto* pause = open<GTPausePanel>();
    auto* setting = open<GTSettingPanel>();
    struct Case {
        engine::MenuItem* item;
        engine::Vec2 at;
        int z;
    };
    const Case cases[] = {
        {pause->homeButton.get(), {W * 0.5f, H * 0.5f}, 6},
        {pause->levelButton.get(), {50 * s + half, H * 0.5f}, 6},
        {pause->playButton.get(), {W - 50 * s - half, H * 0.5f}, 6},
        {pause->musicButton.get(), {W * 0.5f - 100 * s, H * 0.5f - 200 * s}, 2},
        {pause->soundButton.get(), {W * 0.5f + 100 * s, H * 0.5f - 200 * s}, 2},
        {pause->closeButton.get(), {W - 50 * s - half, H * 0.5f + 200 * s}, 6},
        {setting->musicButton.get(), {100 * s + half, H * 0.5f}, 2},
        {setting->soundButton.get(), {W * 0.5f, H * 0.5f}, 2},
        {setting->vibrationButton.get(), {W - 100 * s - half, H * 0.5f}, 6},
        {setting->closeButton.get(), {W - 50 * s - half, H * 0.5f + 200 * s}, 6},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.item, nullptr);
        EXPECT_FLOAT_EQ(c.item->scale(), 0.85f * s) << c.item->normalPicture();
        // Position and z-order are read from the item's parent, while the scale of 0.85 * 1.125 =
        // 0.95625 is on the item itself.
        EXPECT_NEAR(c.item->parent()->positionX(), c.at.x, 1e-3) << c.item->normalPicture();
        EXPECT_NEAR(c.item->parent()->positionY(), c.at.y, 1e-3) << c.item->normalPicture();
        EXPECT_EQ(c.item->parent()->localZOrder(), c.z) << c.item->normalPicture();
    }
    for (StorePanel* panel : {static_cast<StorePanel*>(pause), static_cast<StorePanel*>(setting)}) {
        ASSERT_TRUE(panel->colorLayer);
        EXPECT_EQ(panel->colorLayer->opacity(), 178);
        // Order 0 keeps this layer beneath the buttons, whose parents stand at 2 and 6.
        EXPECT_EQ(panel->colorLayer->localZOrder(), 0);
    }
}

}  // namespace
