// Layout.cpp: rows from the left, from the right, and pairs about the centre.
#include "game/puzzle/Layout.h"

namespace layout {

std::vector<engine::Vec2> answerRow(int n, float bw, float bh, engine::Size panel, float s) {
    std::vector<engine::Vec2> centres(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) return centres;
    float gap = n <= 6 ? s * 10 : s * 2.5f;
    float y = bh + panel.height * 0.5f;
    float mid = panel.width * 0.5f;
    if (n % 2 == 1) {
        int centre = n / 2;
        for (int i = 0; i < n; ++i)
            centres[static_cast<std::size_t>(i)] = {mid + static_cast<float>(i - centre) * (gap + bw), y};
    } else {
        int left = n / 2 - 1, right = n / 2;
        float first = gap * 0.5f + bw * 0.5f;
        for (int i = 0; i <= left; ++i)
            centres[static_cast<std::size_t>(i)] = {mid - first - static_cast<float>(left - i) * (gap + bw), y};
        for (int i = right; i < n; ++i)
            centres[static_cast<std::size_t>(i)] = {mid + first + static_cast<float>(i - right) * (gap + bw), y};
    }
    return centres;
}

namespace {

struct Geometry {
    float w, h, g, W, H;
    float row(int r) const { return H * 0.5f - 1.5f * h - static_cast<float>(r) * (g + h); }
    // The k-th tile of a run from the left or from the right edge.
    float fromLeft(int k) const { return g + w * 0.5f + static_cast<float>(k) * (g + w); }
    float fromRight(int k) const { return W - g - w * 0.5f - static_cast<float>(k) * (g + w); }
};

// Centre pairs: indices 4r and 4r + 1 left of the centre, 4r + 2 and 4r + 3 right of it.
engine::Vec2 centrePair(const Geometry& g, int i) {
    int row = i / 4, slot = i % 4;
    float inner = g.g * 0.5f + g.w * 0.5f;
    float x = slot < 2 ? g.W * 0.5f - inner - static_cast<float>(slot) * (g.g + g.w)
                       : g.W * 0.5f + inner + static_cast<float>(slot - 2) * (g.g + g.w);
    return {x, g.row(row)};
}

// A layout of two rows: the first `firstRow` tiles in row 1 (the first `leftInFirst` of them
// from the left, the rest from the right), the others in row 2 (`leftInSecond` from the left,
// the rest from the right; -1 means all).
struct TwoRows {
    int firstRow, leftInFirst, leftInSecond;
};

engine::Vec2 twoRows(const Geometry& g, const TwoRows& t, int i) {
    if (i < t.firstRow) {
        if (i < t.leftInFirst) return {g.fromLeft(i), g.row(0)};
        return {g.fromRight(i - t.leftInFirst), g.row(0)};
    }
    int k = i - t.firstRow;
    if (t.leftInSecond < 0 || k < t.leftInSecond) return {g.fromLeft(k), g.row(1)};
    return {g.fromRight(k - t.leftInSecond), g.row(1)};
}

}  // namespace

std::vector<engine::Vec2> tilePositions(int style, int count, float w, float h, engine::Size panel, float s) {
    std::vector<engine::Vec2> positions;
    if (count <= 0) return positions;
    Geometry g{w, h, s * 10, panel.width, panel.height};
    // Rows from the right fill leftwards; "all from the right" is a left count of zero.
    const TwoRows styles[] = {
        {5, 3, 2},   // 1: row 1: 0-2 left, 3-4 right; row 2: 5-6 left, 7.. right
        {5, 2, 3},   // 2: row 1: 0-1 left, 2-4 right; row 2: 5-7 left, 8.. right
        {5, 5, -1},  // 3: row 1: 0-4 left; row 2: 5.. left
        {5, 0, 0},   // 4: row 1: 0-4 right; row 2: 5.. right
        {3, 3, -1},  // 5: row 1: 0-2 left; row 2: 3.. left
        {3, 0, 0},   // 6: row 1: 0-2 right; row 2: 3.. right
        {3, 3, 0},   // 7: row 1: 0-2 left; row 2: 3.. right
        {3, 0, -1},  // 8: row 1: 0-2 right; row 2: 3.. left
    };
    for (int i = 0; i < count; ++i) {
        if (style == 0 && count == 3) {
            float y = panel.height * 0.5f - 1.5f * w;
            float x = panel.width * 0.5f + static_cast<float>(i - 1) * (g.g + w);
            positions.push_back({x, y});
        } else if (style == 0 || style == 9) {
            positions.push_back(centrePair(g, i));
        } else if (style >= 1 && style <= 8) {
            positions.push_back(twoRows(g, styles[style - 1], i));
        }
    }
    return positions;
}

}  // namespace layout
