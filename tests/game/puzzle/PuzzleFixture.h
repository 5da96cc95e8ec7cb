// PuzzleFixture: a headless game with small pictures for tiles and boxes (so they have real
// sizes to tap), a recording audio backend, a level database of a few levels and the stored
// progress set so that a new puzzle panel goes straight to a level (no opening story).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/RecordingAudio.h"
#include "game/GameFixture.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace puzzletest {

// Picture sizes: a letter 60 × 64 (a tile is 5 % larger), a box 50 × 54.
inline constexpr float letterWidth = 60, letterHeight = 64;
inline constexpr float boxWidth = 50, boxHeight = 54;
inline constexpr float deviceScale = 1.5f;

// Level index: letters, final word, start, other words, found words.
inline const std::vector<gametest::LevelRow> fixtureLevels = {
    {"LAND", "LAND", 0, "", ""},                // 0
    {"FOLLOW", "FOLLOW", 0, "", ""},            // 1
    {"ETGG", "EGG", 0, "GET,EGG", ""},          // 2: the blow-up tutorial
    {"EXAT", "AXE", 0, "TAX,EAT,TEA,ATE", ""},  // 3: T is surplus
    {"AXET", "AXE", 0, "AXE,EAT", ""},          // 4: the final word among the others
    {"HITNK", "THINK", 2, "", ""},              // 5: two start letters
    {"SGNAREO", "ORANGES", 0, "", ""},          // 6: seven boxes
    {"TOSNE", "STONE", 0, "NOTE", ""},          // 7
    {"ODG", "GOD", 0, "DOG", ""},               // 8: three tiles
};

class PuzzleTest : public gametest::GameTest {
protected:
    PuzzleTest() {
        app.deviceScale = deviceScale;
        audio = recordAudio();
        for (char c = 'A'; c <= 'Z'; ++c) {
            writeAsset("Images/Glyphtale/Letters/" + std::string(1, c) + ".png", png(60, 64));
            writeAsset("Images/Glyphtale/Alphabet/" + std::string(1, c) + ".png", png(30, 32));
        }
        writeAsset("Images/Glyphtale/BOX.png", png(50, 54));
        writeAsset("Images/Glyphtale/LINE.png", png(40, 6));
        writeAsset("Images/Glyphtale/hand.png", png(40, 60));
        for (const char* square : {"white", "red", "yellow", "blue"})
            writeAsset(std::string("Images/Glyphtale/LetterBG/") + square + ".png", png(60, 64));
        useLevels(fixtureLevels);
        settings().setBool("initForFirstTimeKey", false);
        settings().setBool("howToPlayTutorialKey", false);
        settings().setBool("useBombKey", false);
    }
    ~PuzzleTest() override {
        DBGTLevel::releaseStatements();
        if (app.levelDatabase) sqlite3_close(app.levelDatabase);
        app.levelDatabase = nullptr;
    }

    // Replaces the level database (and forgets the cached level list).
    void useLevels(const std::vector<gametest::LevelRow>& rows) {
        DBGTLevel::releaseStatements();
        if (app.levelDatabase) sqlite3_close(app.levelDatabase);
        app.levelDatabase = nullptr;
        databasePath = writableDir + "Glyphtale.sqlite";
        gametest::fs::create_directories(writableDir);
        gametest::writeLevelDatabase(databasePath, rows);
        ASSERT_EQ(sqlite3_open(databasePath.c_str(), &app.levelDatabase), SQLITE_OK);
        DBGTLevel::clearCache();
    }

    // A panel on the scene, playing the stored level.
    GlyphtalePanel* openPanel(int storedLevel) {
        GlyphtalePanel::setLevel(storedLevel);
        GlyphtalePanel* panel = GlyphtalePanel::create();
        scene->addChild(panel, 6);
        driver.frames(1);
        return panel;
    }

    // The tile at `index` of the panel's letter list.
    static Letter* tile(GlyphtalePanel* panel, std::size_t index) { return panel->letters.at(index).get(); }
    static LetterBox* box(GlyphtalePanel* panel, std::size_t index) { return panel->boxes.at(index).get(); }

    // Taps the first tile at home that shows each letter, in order.
    void form(GlyphtalePanel* panel, const std::string& word) {
        for (char c : word) {
            Letter* target = nullptr;
            for (const auto& weak : panel->letters)
                if (weak && !weak->toggled && weak->letter == c) {
                    target = weak.get();
                    break;
                }
            ASSERT_NE(target, nullptr) << "no tile at home shows " << c;
            driver.tap(*target);
        }
    }

    // Which boxes blink, as a string of 0 and 1 (left to right).
    static std::string blinking(GlyphtalePanel* panel) {
        std::string out;
        for (const auto& b : panel->boxes) out += b && b->blinking ? '1' : '0';
        return out;
    }

    bool played(const std::string& file) const {
        for (const auto& effect : audio->effects())
            if (effect.path == "Sound/Glyphtale/" + file) return true;
        return false;
    }

    std::vector<int> hapticKinds() const {
        std::vector<int> kinds;
        for (const gametest::HostCall& call : host->callsTo("generateFeedback")) {
            EXPECT_EQ(call.className, "FeedbackHelper");
            EXPECT_EQ(call.signature, "(I)V");
            if (!call.args.empty() && std::holds_alternative<int>(call.args[0]))
                kinds.push_back(std::get<int>(call.args[0]));
        }
        return kinds;
    }

    engine::RecordingAudio* audio = nullptr;
    std::string databasePath;
    // Keeps the panel's many diagnostic lines out of the test output.
    engine::LogCapture quiet;
};

}  // namespace puzzletest
