// AidsFixture: the puzzle fixture with pictures for the aid buttons (so they can be tapped),
// one more level with two surplus tiles, and switches for the host's ad availability.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/ads/VideoAdsManager.h"
#include "game/puzzle/PuzzleFixture.h"
#include "game/services/ZEMAFirebaseManager.h"

namespace aidstest {

// The levels by index; the aids tests use 3 (a surplus T), 5 (as many tiles as boxes, two
// letters shown), 6 (nothing surplus) and 8 (S and T surplus: SET needs S, TAX needs T, the
// final word AXE neither).
inline constexpr int surplusLevel = 8;

inline std::vector<gametest::LevelRow> aidsLevels() {
    return {
        {"LAND", "LAND", 0, "", ""},
        {"FOLLOW", "FOLLOW", 0, "", ""},
        {"ETGG", "EGG", 0, "GET,EGG", ""},
        {"EXAT", "AXE", 0, "TAX,EAT,TEA,ATE", ""},
        {"AXET", "AXE", 0, "AXE,EAT", ""},
        {"HITNK", "THINK", 2, "", ""},
        {"SGNAREO", "ORANGES", 0, "", ""},
        {"TOSNE", "STONE", 0, "NOTE", ""},
        {"SAXET", "AXE", 0, "SET,TAX,AXE", ""},
    };
}

class AidsTest : public puzzletest::PuzzleTest {
protected:
    AidsTest() {
        for (const char* file : {"bomb-circle.png", "rearrange.png", "Button/btn-Hints_normal.png",
                                 "Button/btn-coinViewAd.png", "Button/btn-continue.png"})
            writeAsset(std::string("Images/Glyphtale/") + file, png(100, 100));
        writeAsset("Images/Glyphtale/Button/btn-CoinBar.png", png(160, 60));
        writeAsset("Images/Glyphtale/Button/btn-coin.png", png(40, 40));
        useLevels(aidsLevels());
        app.adsStarted = false;
        ZEMAFirebaseManager::sharedManager()->init();
        VideoAdsManager::sharedManager()->init();
        capture.setQuiet(true);
    }

    // The first-ad timer has run, and the host holds a loaded ad of every kind (or none), so
    // whichever source the manager is on can show.
    void adsReady(bool available) {
        app.adsStarted = true;
        for (const char* check :
             {"FirebaseManager.isAdsAvailable", "FirebaseManager.isInterstitialAdsAvailable",
              "FBAudienceNetworkManager.isRewardedAdLoaded", "FBAudienceNetworkManager.isInterstitialAdLoaded"})
            host->answers[check] = available;
    }
    // Ads of any kind the host was asked to show.
    std::size_t adsShown() const {
        return host->callsTo("showInterstitialAd").size() + host->callsTo("showRewardedAd").size();
    }

    // Taps a button and lets the frame run.
    void press(engine::MenuItem* button) {
        ASSERT_NE(button, nullptr);
        driver.tap(*button);
    }

    static std::vector<char> lettersInPlay(GlyphtalePanel* panel) {
        std::vector<char> out;
        for (const auto& tile : panel->letters)
            if (tile) out.push_back(tile->letter);
        return out;
    }

    static Letter* tileShowing(GlyphtalePanel* panel, char letter) {
        for (const auto& tile : panel->letters)
            if (tile && tile->letter == letter) return tile.get();
        return nullptr;
    }

    engine::LogCapture capture;
};

}  // namespace aidstest
