// StoryFixture: the puzzle's headless game set up for the story — the speech box, the story
// pages and buttons with real sizes, a real font in the dialogue font's place, a router
// layer so that removing a puzzle panel opens the next one, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "game/app/GameHud.h"
#include "game/puzzle/PuzzleFixture.h"
#include "game/story/DynamicLabel.h"
#include "support/Files.h"

namespace storytest {

// The speech box picture and the device scale used throughout.
inline constexpr float boxWidth = 560, boxHeight = 180;
inline constexpr float s = puzzletest::deviceScale;
inline constexpr float W = 720, H = 1280;

class StoryTest : public puzzletest::PuzzleTest {
protected:
    StoryTest() {
        writeAsset("Images/Glyphtale/labelBox.png", png(static_cast<int>(boxWidth), static_cast<int>(boxHeight)));
        writeAsset("Images/Glyphtale/Story/tapToContinue.png", png(420, 90));
        writeAsset("Images/Glyphtale/Button/btn-pause.png", png(90, 90));
        writeAsset("Images/Glyphtale/Button/btn-continue.png", png(200, 80));
        writeAsset("Images/Glyphtale/bomb-circle.png", png(100, 100));
        // A tenth of the window: the background and the pages are scaled by 10.
        writeAsset("Images/Glyphtale/bg.png", png(72, 128));
        for (int page = 1; page <= 12; ++page)
            writeAsset("Images/Glyphtale/Story/Story-1/page-" + std::to_string(page) + ".png", png(72, 128));
        writeAsset("fonts/Raleway-Medium.ttf",
                   engine::testing::readText("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
    }

    // A first launch: the panel starts the opening story.
    GlyphtalePanel* openFirstLaunch(engine::Node* parent = nullptr) {
        settings().setBool("initForFirstTimeKey", true);
        settings().setBool("howToPlayTutorialKey", true);
        settings().setBool("blowUpUnusefulLetterKey", true);
        GlyphtalePanel* panel = GlyphtalePanel::create();
        (parent ? parent : scene)->addChild(panel, 6);
        driver.frames(1);
        return panel;
    }

    // Runs frames until `done` holds, at most `limit` seconds; false if it never did.
    template <class Condition>
    bool runUntil(Condition done, double limit = 10) {
        for (double waited = 0; waited <= limit; waited += 1.0 / 60) {
            if (done()) return true;
            driver.frames(1);
        }
        return done();
    }

    double now() { return runtime.clock().now(); }
    // Runs frames until the clock has reached `time`.
    void runTo(double time) {
        while (now() < time - 1e-9) driver.frames(1);
    }

    static bool tapButtonShown(GlyphtalePanel* panel) {
        return panel->impressionButton && panel->impressionButton->isShown();
    }

    // Waits for the tap-to-continue button and taps it.
    void tapToContinue(GlyphtalePanel* panel) {
        ASSERT_TRUE(runUntil([panel] { return tapButtonShown(panel); })) << "at step " << panel->storyStep;
        driver.tap(*panel->impressionButton.get());
    }

    engine::LogCapture logs;
};

}  // namespace storytest
