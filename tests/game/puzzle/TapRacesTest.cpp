// Taps a quick finger lands while tiles are still moving: on a surplus tile between the end of
// a found word's feedback and its explosion, and on the point the tiles of a shuffle spin out
// of. The row is always judged from the tiles that stand on it.
#include <gtest/gtest.h>

#include <vector>

#include "game/puzzle/PuzzleFixture.h"

namespace {

using puzzletest::deviceScale;

// Index 5: B is surplus to NOW (BOW uses it); index 6: seven tiles, five boxes.
constexpr int surplusLevel = 5, sevenTileLevel = 6;

std::vector<gametest::LevelRow> raceLevels() {
    std::vector<gametest::LevelRow> rows(puzzletest::fixtureLevels.begin(), puzzletest::fixtureLevels.begin() + 5);
    rows.push_back({"ONWB", "NOW", 0, "OWN,WON,BOW", ""});
    rows.push_back({"WRTOHNE", "THROW", 0, "THREW,THORN,OTHER", ""});
    return rows;
}

class TapRaces : public puzzletest::PuzzleTest {
protected:
    TapRaces() { useLevels(raceLevels()); }

    std::string foundWords(int levelIndex) const { return gametest::readColumn(databasePath, levelIndex + 1, "c1"); }
    static Letter* tileShowing(GlyphtalePanel* panel, char letter) {
        for (const auto& weak : panel->letters)
            if (weak && weak->letter == letter) return weak.get();
        return nullptr;
    }
    static std::vector<Letter*> placed(GlyphtalePanel* panel) {
        std::vector<Letter*> out;
        for (const auto& weak : panel->letters)
            if (weak && weak->toggled) out.push_back(weak.get());
        return out;
    }
};

// The cursor goes back to box 0 at 0.45 s; the surplus B leaves the letter list at 0.5 s and
// explodes. A tap on B's home in between must not place it.
TEST_F(TapRaces, ATapOnASurplusTileAboutToExplodeDoesNotPlaceIt) {
    for (int framesAfter = 24; framesAfter <= 30; ++framesAfter) {
        useLevels(raceLevels());
        GlyphtalePanel* panel = openPanel(surplusLevel);
        Letter* b = tileShowing(panel, 'B');
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->removable);
        const engine::Vec2 home = panel->convertToWorldSpace(b->position());
        form(panel, "BOW");
        driver.frames(framesAfter);
        driver.tap(home);
        driver.seconds(1);

        EXPECT_EQ(tileShowing(panel, 'B'), nullptr) << framesAfter << " frames: B exploded";
        EXPECT_TRUE(placed(panel).empty()) << framesAfter << " frames: nothing stands on the row";
        EXPECT_EQ(panel->cursor, 0) << framesAfter << " frames";
        EXPECT_EQ(blinking(panel), "100") << framesAfter << " frames";
        form(panel, "OWN");
        EXPECT_EQ(foundWords(surplusLevel), "BOW,OWN") << framesAfter << " frames: the next row is judged whole";
        scene->removeChild(panel);
    }
}

// One frame into a shuffle every tile at home is still close to the point below the centre
// that the spin-in starts from: a tap there takes one tile, which stays on its box.
TEST_F(TapRaces, ATapIntoTheShufflesSpinInPlacesOneTileThatStaysOnItsBox) {
    GlyphtalePanel* panel = openPanel(sevenTileLevel);
    const Letter* first = tile(panel, 0);
    const float h = first->contentSize().height * first->scaleY();
    const engine::Vec2 burst{360, 640 - 2.5f * h - 10 * deviceScale};
    panel->staticRearrangeButtonCallBack(nullptr);
    driver.frames(1);
    std::size_t underFinger = 0;
    for (const auto& weak : panel->letters)
        if (weak->boundingBox().contains(panel->convertToNodeSpace(burst))) ++underFinger;
    ASSERT_GT(underFinger, 1u) << "the tiles overlap at the burst point";

    driver.tap(burst);
    std::vector<Letter*> onRow = placed(panel);
    ASSERT_EQ(onRow.size(), 1u) << "a tap reaches one tile";
    Letter* taken = onRow.front();
    const engine::Vec2 spinEnd = taken->spinTarget;
    driver.seconds(1);

    EXPECT_EQ(taken->position(), box(panel, 0)->position()) << "the spin-in does not carry it off its box";
    EXPECT_EQ(taken->rotation(), 0.0f);
    EXPECT_EQ(placed(panel).size(), 1u);
    EXPECT_EQ(panel->cursor, 1);
    EXPECT_FALSE(panel->wordPending) << "no row was judged";
    EXPECT_EQ(panel->invalidAttempts, 0);
    driver.tap(*taken);
    EXPECT_EQ(taken->position(), spinEnd) << "sent home to its place in the new layout";
}

}  // namespace
