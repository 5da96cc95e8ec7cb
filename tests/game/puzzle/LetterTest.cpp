// Tiles and answer boxes: their pictures, the squares behind a tile, the blinking line,
// placing and removing letters with the cursor, and a tile's explosion.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/PropertyList.h"
#include "game/puzzle/PuzzleFixture.h"

namespace {

using puzzletest::deviceScale;

// Exercises single tiles and answer boxes first on their own and then inside an opened panel, with
// the driver supplying taps and the passing of time. A tile remembers its home point and its box
// index, while the panel keeps the cursor that says which box is filled next, so the tap tests
// check both sides after each move. Animated behaviour is sampled at chosen moments, which makes
// the order of taps, waits and checks part of each test.
class Tiles : public puzzletest::PuzzleTest {};

int childrenShowing(const engine::Node* node, const std::string& image) {
    int count = 0;
    for (const engine::Node* child : node->children()) count += child->imagePath() == image;
    return count;
}

// A 60 by 64 picture becomes 63 by 67.2, and tile, letter sprite and square must all share that
// size. The lower-case letter passed in is stored, and used in the picture's path, as a capital.
TEST_F(Tiles, ATileShowsItsLetterFivePercentLargerOverAWhiteSquare) {
    Letter* tile = Letter::create('q', true);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->letter, 'Q');
    EXPECT_EQ(tile->imagePath, "Images/Glyphtale/Letters/Q.png");
    EXPECT_TRUE(tile->removable);
    EXPECT_FALSE(tile->toggled);
    // An index of -1 means that the tile lies in no box.
    EXPECT_EQ(tile->boxIndex, -1);
    const engine::Size size{60 * 1.05f, 64 * 1.05f};
    EXPECT_EQ(tile->contentSize(), size);
    ASSERT_TRUE(tile->letterSprite);
    EXPECT_EQ(tile->letterSprite->contentSize(), size);
    EXPECT_EQ(tile->letterSprite->position(), (engine::Vec2{size.width * 0.5f, size.height * 0.5f}));
    ASSERT_TRUE(tile->hasWhiteBack);
    EXPECT_EQ(tile->whiteBack->imagePath(), "Images/Glyphtale/LetterBG/white.png");
    // The negative order draws the square behind the letter.
    EXPECT_EQ(tile->whiteBack->localZOrder(), -1);
    EXPECT_EQ(tile->whiteBack->contentSize(), size);
}

TEST_F(Tiles, APlainLetterHasItsNaturalSizeAndNoSquare) {
    Letter* plain = Letter::createOnlyLetter('t');
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->imagePath, "Images/Glyphtale/Alphabet/T.png");
    EXPECT_EQ(plain->contentSize(), (engine::Size{30, 32}));
    EXPECT_FALSE(plain->hasWhiteBack);
    // The one child is the letter picture itself, so no square was added unnoticed.
    EXPECT_EQ(plain->children().size(), 1u);
}

TEST_F(Tiles, EachSquareIsAttachedAtMostOnceAndDetachedByItsFlag) {
    // Pointers to members let one loop run the same check over four sets of load, remove and flag.
    // The green set shows blue.png.
    struct Case {
        void (Letter::*load)();
        void (Letter::*remove)();
        bool Letter::*flag;
        const char* image;
    };
    const Case cases[] = {
        {&Letter::loadRedBack, &Letter::removeRedback, &Letter::hasRedBack, "red.png"},
        {&Letter::loadYellowBack, &Letter::removeYellowBack, &Letter::hasYellowBack, "yellow.png"},
        {&Letter::loadGreenBack, &Letter::removeGreenBack, &Letter::hasGreenBack, "blue.png"},
        {&Letter::loadWhiteBack, &Letter::removeWhiteBack, &Letter::hasWhiteBack, "white.png"},
    };
    for (const Case& c : cases) {
        Letter* tile = Letter::create('A', false);
        std::string image = std::string("Images/Glyphtale/LetterBG/") + c.image;
        (tile->*c.load)();
        (tile->*c.load)();
        // Children are counted because the flag alone would not reveal a second square stacked by
        // the repeated load.
        EXPECT_EQ(childrenShowing(tile, image), 1) << c.image;
        EXPECT_TRUE(tile->*c.flag);
        (tile->*c.remove)();
        (tile->*c.remove)();
        EXPECT_EQ(childrenShowing(tile, image), 0) << c.image;
        EXPECT_FALSE(tile->*c.flag);
    }
}

TEST_F(Tiles, TheLineBlinksEverySecondAndOneLoopAtMost) {
    LetterBox* box = LetterBox::create();
    scene->addChild(box);
    EXPECT_EQ(box->contentSize(), (engine::Size{50, 54}));
    // The line is centred across the box and lies 16.2 below its middle, at y = 10.8.
    EXPECT_EQ(box->lineSprite->position(), (engine::Vec2{25, 27 - 54 * 0.3f}));
    EXPECT_FALSE(box->lineSprite->isVisible());
    box->startLineBlinking();
    box->startLineBlinking();
    // The second start must find the first loop and add nothing, or two loops would toggle the
    // same line.
    EXPECT_EQ(box->actionCount(), 1u);
    driver.frames(1);
    EXPECT_TRUE(box->lineSprite->isVisible());
    // The line shows for half a second and hides for half a second: it is hidden about 0.57 s
    // after the start and visible again at about 1.07 s.
    driver.seconds(0.55);
    EXPECT_FALSE(box->lineSprite->isVisible());
    driver.seconds(0.5);
    EXPECT_TRUE(box->lineSprite->isVisible());
    box->stopLineBlinking();
    EXPECT_FALSE(box->blinking);
    EXPECT_FALSE(box->lineSprite->isVisible());
    EXPECT_EQ(box->actionCount(), 0u);
    // A loop that survived the stop would be in a visible half again after this wait, so the check
    // below would notice it.
    driver.seconds(1.2);
    EXPECT_FALSE(box->lineSprite->isVisible());
}

TEST_F(Tiles, ATapMovesATileOntoTheCursorBoxAndTheCursorOn) {
    GlyphtalePanel* panel = openPanel(0);  // LAND
    // The string has one digit per answer box, with 1 for a blinking line; only the cursor's box
    // blinks.
    EXPECT_EQ(blinking(panel), "1000");
    Letter* l = tile(panel, 0);
    // Home is read before the tap, because the tap moves the tile and must save this very point as
    // its initialPoint.
    engine::Vec2 home = l->position();
    driver.tap(*l);
    EXPECT_TRUE(l->toggled);
    EXPECT_EQ(l->boxIndex, 0);
    EXPECT_EQ(l->initialPoint, home);
    EXPECT_EQ(l->position(), box(panel, 0)->position());
    EXPECT_FLOAT_EQ(l->scale(), deviceScale * 1.3f);
    EXPECT_EQ(panel->cursor, 1);
    EXPECT_EQ(blinking(panel), "0100");
    EXPECT_TRUE(played("tap-word.mp3"));
}

TEST_F(Tiles, TakingOutALetterSendsHomeEveryLetterAfterIt) {
    GlyphtalePanel* panel = openPanel(0);
    form(panel, "LAN");
    ASSERT_EQ(panel->cursor, 3);
    Letter* a = tile(panel, 1);
    Letter* n = tile(panel, 2);
    // The tiles already lie on their boxes, so their homes come from initialPoint and not from
    // their current position.
    engine::Vec2 homeA = a->initialPoint, homeN = n->initialPoint;
    driver.tap(*a);
    EXPECT_EQ(panel->cursor, 1);
    EXPECT_EQ(blinking(panel), "0100");
    // Only A is tapped, yet N leaves box 2 as well: a formed word has no holes, so the cursor
    // falls back from 3 to 1.
    for (Letter* t : {a, n}) {
        EXPECT_FALSE(t->toggled);
        EXPECT_EQ(t->boxIndex, -1);
        EXPECT_FLOAT_EQ(t->scale(), deviceScale);
    }
    EXPECT_EQ(a->position(), homeA);
    EXPECT_EQ(n->position(), homeN);
    EXPECT_TRUE(tile(panel, 0)->toggled);
    EXPECT_EQ(panel->formWord(), "L");
    EXPECT_TRUE(played("remove-word.mp3"));

    driver.tap(*n);
    EXPECT_EQ(n->boxIndex, 1) << "the next letter goes into the freed box";
    EXPECT_EQ(panel->formWord(), "LN");
}

// With nothing placed after the removed letter, the cursor steps back by just one, from 3 to 2.
TEST_F(Tiles, TakingOutTheLastPlacedLetterSendsOnlyItHome) {
    GlyphtalePanel* panel = openPanel(0);
    form(panel, "LAN");
    driver.tap(*tile(panel, 2));
    EXPECT_EQ(panel->cursor, 2);
    EXPECT_EQ(blinking(panel), "0010");
    EXPECT_TRUE(tile(panel, 0)->toggled);
    EXPECT_TRUE(tile(panel, 1)->toggled);
    EXPECT_FALSE(tile(panel, 2)->toggled);
    EXPECT_EQ(panel->formWord(), "LA");
}

TEST_F(Tiles, FillingTheLastBoxJudgesAtOnceAndNoBoxBlinksUntilTheReset) {
    GlyphtalePanel* panel = openPanel(0);
    // All four tiles are used in reverse order, which fills the row with a wrong word.
    form(panel, "DNAL");
    EXPECT_EQ(blinking(panel), "0000");
    EXPECT_EQ(tile(panel, 0)->hasRedBack, true) << "judged in the same tap";
    Letter* spare = tile(panel, 0);
    // This tap would normally take the letter out; while the red feedback runs it must change
    // nothing.
    driver.tap(*spare);
    EXPECT_TRUE(spare->toggled) << "taps wait for the feedback to end";
    // Half a second covers the feedback and the reset that sends every tile home and puts the
    // cursor back on box 0.
    driver.seconds(0.5);
    EXPECT_EQ(panel->cursor, 0);
    EXPECT_EQ(blinking(panel), "1000");
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(tile(panel, i)->toggled);
        EXPECT_FALSE(tile(panel, i)->hasRedBack);
    }
}

TEST_F(Tiles, TilesAtHomeIgnoreTheBounces) {
    GlyphtalePanel* panel = openPanel(0);
    Letter* l = tile(panel, 0);
    engine::Vec2 home = l->position();
    // The three bounces are called directly on a tile that was never placed; they must start no
    // action and attach no square, since a bounce belongs to a letter in a box.
    l->wordNotValidActionForLetter();
    l->wordAlreadyFoundActionForLetter();
    l->otherWordFoundActionForLetter();
    EXPECT_EQ(l->actionCount(), 0u);
    EXPECT_FALSE(l->hasRedBack);
    EXPECT_FALSE(l->hasYellowBack);
    driver.seconds(0.6);
    EXPECT_EQ(l->position(), home);
}

TEST_F(Tiles, TheSpinInStartsBelowTheCentreAndEndsOnTheTarget) {
    Letter* t = Letter::create('A', false);
    t->setScale(deviceScale);
    scene->addChild(t);
    // The position has to be set before the spin-in is loaded, because the action takes it as its
    // target and then moves the tile to the start point.
    t->setPosition(100, 200);
    t->loadShuffleAction();
    float h = 64 * 1.05f * deviceScale;
    EXPECT_EQ(t->position(), (engine::Vec2{360, 640 - 2.5f * h - 10 * deviceScale}));
    driver.seconds(0.8);
    EXPECT_EQ(t->position(), (engine::Vec2{100, 200}));
    // 1800 degrees is five full turns, so the tile ends upright.
    EXPECT_FLOAT_EQ(t->rotation(), 1800);
}

TEST_F(Tiles, AHintWiggleEndsUpright) {
    Letter* t = Letter::create('A', false);
    t->setScale(deviceScale);
    scene->addChild(t);
    t->loadHintAction();
    EXPECT_TRUE(t->hintAction);
    // The wiggle is caught leaning to the negative side after 0.1 s; at 0.8 s rotation and scale
    // must be back at their resting values, or repeated hints would leave the tile tilted.
    driver.seconds(0.1);
    EXPECT_LT(t->rotation(), 0);
    driver.seconds(0.7);
    EXPECT_FLOAT_EQ(t->rotation(), 0);
    EXPECT_FLOAT_EQ(t->scale(), deviceScale);
}

// A sheet of the explosion's frames, side by side, as the asset pack lays them out.
TEST_F(Tiles, AnExplosionPlaysEveryFrameOfItsSheetAndLogsNoneMissing) {
    const std::vector<std::string>& names = Letter::blastFrameNames();
    engine::ValueMap frames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        engine::ValueMap frame;
        // Each frame is a 40 by 40 cell, one to the right of the other: the third has the
        // rectangle {{80,0},{40,40}}.
        frame["frame"] = "{{" + std::to_string(i * 40) + ",0},{40,40}}";
        frames[names[i]] = frame;
    }
    engine::ValueMap sheet;
    sheet["frames"] = frames;
    const engine::Bytes list = engine::serializePropertyList(sheet);
    // The sheet and its picture must exist before the first explosion asks for the frames.
    writeAsset(Letter::blastSheet(), std::string(list.begin(), list.end()));
    writeAsset("Images/Glyphtale/WordBlast/WordBlast.png", png(40 * static_cast<int>(names.size()), 40));

    engine::LogCapture capture;
    // The second round shows that an explosion also plays in full once the sheet has been used
    // before.
    for (int explosion = 0; explosion < 2; ++explosion) {
        Letter* t = Letter::create('T', true);
        scene->addChild(t);
        t->removeUnusefulLetterWithAction();
        engine::Sprite* blast = nullptr;
        // The blast is a separate child of the scene, recognised as a sprite that shows a sheet
        // frame; the last match is kept.
        for (engine::Node* child : scene->children())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && sprite->frame()) blast = sprite;
        ASSERT_NE(blast, nullptr);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < names.size(); ++i) {
            driver.frames(1);
            shown.push_back(blast->frame() ? blast->frame()->name : "");
            // Together with the single frame above, each pass advances 0.125 s, so every picture
            // is sampled shortly after it appears and not on the boundary between two.
            driver.seconds(0.125 - 1.0 / 60);
        }
        EXPECT_EQ(shown, names) << "explosion " << explosion;
        driver.seconds(0.5);
    }
    EXPECT_FALSE(capture.mentions("Sprite frame not found"));
}

}  // namespace
