// MenusFixture: a headless game with the router layer on the scene (not opening the home
// screen by itself), a recording audio backend, small pictures for every menu button, page
// and cell (so they have real sizes to tap), and the opening story already seen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/RecordingAudio.h"
#include "game/GameFixture.h"
#include "game/app/GameHud.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace menustest {

inline constexpr float deviceScale = 1.125f;
inline constexpr float W = 720, H = 1280;
// Button pictures of the pause and settings panels.
inline constexpr float buttonSize = 100;

class MenusTest : public gametest::GameTest {
protected:
    MenusTest() {
        app.deviceScale = deviceScale;
        audio = recordAudio();
        // Shaders apply from system version 5.
        host->answers["ApplicationManager.getDeviceOSVersion"] = std::string("14");
        settings().setBool("initForFirstTimeKey", false);

        const std::string glyph = "Images/Glyphtale/";
        for (const char* name : {"btn-home", "btn-level", "btn-play", "btn-cross", "btn-music", "btn-music-off",
                                 "btn-sound", "btn-sound-off", "mbl-vibrate", "mbl-vibrate-off", "btn-settings"})
            writeAsset(glyph + "Button/" + name + ".png", png(100, 100));
        writeAsset(glyph + "btn-play.png", png(200, 100));
        writeAsset(glyph + "topBar.png", png(360, 80));
        writeAsset(glyph + "bg.png", png(72, 128));
        writeAsset(glyph + "LVComponents/Guard/guardBGBack.png", png(360, 640));
        writeAsset(glyph + "LVComponents/Guard/guardBGFront.png", png(360, 640));
        writeAsset(glyph + "LVComponents/Guard/Jongli_guard.png", png(120, 160));
        writeAsset(glyph + "LVComponents/Guard/Jongli_Sleep.png", png(200, 100));
        writeAsset(glyph + "LVComponents/Scientist/Scientist_sitting.png", png(150, 200));
        writeAsset(glyph + "LVContainer/market-bg.png", png(495, 495));
        writeAsset(glyph + "LVContainer/cell.png", png(120, 120));
        writeAsset(glyph + "LVContainer/levelBG.png", png(100, 100));
        writeAsset("Images/Button/btn-cross-normal.png", png(60, 60));

        hud = addRouter();
    }

    // Stores a maximum completed level and then the current level.
    static void progress(int maxCompleted, int current) {
        GlyphtalePanel::setMaxCompletedLevel(maxCompleted);
        GlyphtalePanel::setLevel(current);
    }

    // The router's children of a kind.
    template <class T>
    std::vector<T*> panelsOf() const {
        std::vector<T*> found;
        for (engine::Node* child : hud->children())
            if (auto* panel = dynamic_cast<T*>(child)) found.push_back(panel);
        return found;
    }

    // A puzzle panel on the router, as the pause panel finds it.
    GlyphtalePanel* openPuzzle() {
        GlyphtalePanel* puzzle = GlyphtalePanel::create();
        hud->addChild(puzzle, 6);
        return puzzle;
    }

    // Keeps the panels' diagnostic lines out of the test output.
    engine::LogCapture quietLog;
    engine::RecordingAudio* audio = nullptr;
    GameHud* hud = nullptr;
};

}  // namespace menustest
