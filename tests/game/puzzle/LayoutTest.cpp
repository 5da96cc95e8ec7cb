// Answer-row and tile-layout geometry against the formulas, for 3, 4, 5, 7 and 16 tiles.
#include <gtest/gtest.h>

#include "game/puzzle/Layout.h"

namespace {

// Checks the coordinates returned by the answer-row and tile-layout functions on a 720 by 1280
// panel, whose centre is (360, 640). Expected values are rebuilt from the scale and the box or
// tile size, so a changed spacing shows up in the coordinate it moves. With this scale the usual
// gap is 10 * 1.125 = 11.25, which puts neighbouring tiles 129.25 apart.
constexpr float s = 1.125f;
const engine::Size panel{720, 1280};
constexpr float bw = 80, bh = 90;  // a scaled box
constexpr float w = 118, h = 118;  // a scaled tile

// With an odd count the middle box sits on x = 360 and the others step outwards by 91.25, so five
// boxes run from 177.5 to 542.5.
TEST(AnswerRow, OddRowsCentreTheMiddleBox) {
    auto row = layout::answerRow(5, bw, bh, panel, s);
    ASSERT_EQ(row.size(), 5u);
    float gap = 10 * s;
    EXPECT_FLOAT_EQ(row[2].x, 360);
    EXPECT_FLOAT_EQ(row[0].x, 360 - 2 * (gap + bw));
    EXPECT_FLOAT_EQ(row[4].x, 360 + 2 * (gap + bw));
    for (const auto& p : row) EXPECT_FLOAT_EQ(p.y, bh + 640);
}

// With an even count no box is on the centre: half a gap and half a box on either side give
// 314.375 and 405.625.
TEST(AnswerRow, EvenRowsStraddleTheCentre) {
    auto row = layout::answerRow(4, bw, bh, panel, s);
    EXPECT_FLOAT_EQ(row[1].x, 360 - (5 * s + bw * 0.5f));
    EXPECT_FLOAT_EQ(row[2].x, 360 + (5 * s + bw * 0.5f));
    EXPECT_FLOAT_EQ(row[0].x, row[1].x - (10 * s + bw));
    EXPECT_FLOAT_EQ(row[3].x, row[2].x + (10 * s + bw));
}

TEST(AnswerRow, MoreThanSixBoxesCloseTheGap) {
    // From seven boxes on the gap shrinks from 10 to 2.5 units, so the boxes are 82.8125 apart
    // instead of 91.25.
    auto row = layout::answerRow(7, bw, bh, panel, s);
    EXPECT_FLOAT_EQ(row[3].x, 360);
    EXPECT_FLOAT_EQ(row[4].x - row[3].x, 2.5f * s + bw);
    EXPECT_TRUE(layout::answerRow(0, bw, bh, panel, s).empty());
}

TEST(TileLayouts, ThreeTilesStartInOneRow) {
    auto p = layout::tilePositions(0, 3, w, h, panel, s);
    float g = 10 * s;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].x, 360 - g - w);
    EXPECT_FLOAT_EQ(p[1].x, 360);
    EXPECT_FLOAT_EQ(p[2].x, 360 + g + w);
    for (const auto& q : p) EXPECT_FLOAT_EQ(q.y, 640 - 1.5f * w);
}

TEST(TileLayouts, CentrePairsForTheFirstLayoutAndStyleNine) {
    float g = 10 * s;
    for (int style : {0, 9}) {
        auto p = layout::tilePositions(style, 16, w, h, panel, s);
        ASSERT_EQ(p.size(), 16u);
        EXPECT_FLOAT_EQ(p[0].x, 360 - g * 0.5f - w * 0.5f);
        EXPECT_FLOAT_EQ(p[1].x, p[0].x - (g + w));
        EXPECT_FLOAT_EQ(p[2].x, 360 + g * 0.5f + w * 0.5f);
        EXPECT_FLOAT_EQ(p[3].x, p[2].x + (g + w));
        EXPECT_FLOAT_EQ(p[4].x, p[0].x);
        EXPECT_FLOAT_EQ(p[4].y, 640 - 1.5f * h - (g + h));
        EXPECT_FLOAT_EQ(p[15].y, 640 - 1.5f * h - 3 * (g + h)) << "four rows at most";
    }
    // Layout 0 puts a third tile at 489.25, while style nine keeps it at 424.625.
    auto three = layout::tilePositions(9, 3, w, h, panel, s);
    EXPECT_FLOAT_EQ(three[2].x, 360 + g * 0.5f + w * 0.5f) << "style nine pairs three tiles too";
}

TEST(TileLayouts, EdgeRunsOfTheShuffleStyles) {
    // The left run starts at x = 70.25 and the right run at 649.75; each grows inwards by 129.25.
    float g = 10 * s;
    float left0 = g + w * 0.5f, right0 = 720 - g - w * 0.5f, step = g + w;
    float row1 = 640 - 1.5f * h, row2 = row1 - g - h;
    struct Expect {
        int style, tile;
        float x, y;
    };
    const Expect cases[] = {
        {1, 2, left0 + 2 * step, row1},
        {1, 3, right0, row1},
        {1, 4, right0 - step, row1},
        {1, 6, left0 + step, row2},
        {1, 7, right0, row2},
        {2, 1, left0 + step, row1},
        {2, 2, right0, row1},
        {2, 7, left0 + 2 * step, row2},
        {2, 8, right0, row2},
        {3, 4, left0 + 4 * step, row1},
        {3, 6, left0 + step, row2},
        {4, 0, right0, row1},
        {4, 5, right0, row2},
        {5, 3, left0, row2},
        {6, 2, right0 - 2 * step, row1},
        {6, 4, right0 - step, row2},
        {7, 2, left0 + 2 * step, row1},
        {7, 3, right0, row2},
        {8, 0, right0, row1},
        {8, 4, left0 + step, row2},
    };
    for (const Expect& e : cases) {
        // Nine tiles are laid out for each case, so tile 8 is the highest index the table may use.
        auto p = layout::tilePositions(e.style, 9, w, h, panel, s);
        EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(e.tile)].x, e.x) << "style " << e.style << " tile " << e.tile;
        EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(e.tile)].y, e.y) << "style " << e.style << " tile " << e.tile;
    }
    EXPECT_EQ(layout::tilePositions(4, 2, w, h, panel, s).size(), 2u) << "runs stop at the end of the list";
    EXPECT_TRUE(layout::tilePositions(5, 0, w, h, panel, s).empty());
}

}  // namespace
