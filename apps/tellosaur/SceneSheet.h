// SceneSheet: the moments of one story scene laid out in rows of one picture, so that a scene
// can be followed at a glance as it played (autoplay's --scenes).
#pragma once

#include <string>
#include <vector>

#include "engine/services/Image.h"

namespace runner {

class SceneSheet {
public:
    // Moments side by side, this many a row.
    static constexpr int columns = 6;
    // The gap between moments and around them, in pixels.
    static constexpr int gap = 6;

    // A moment; every one should have the first one's size (a larger one is cut, a smaller
    // one leaves the rest of its cell dark).
    void add(engine::Image moment) { moments_.push_back(std::move(moment)); }
    std::size_t size() const { return moments_.size(); }

    // The sheet: the moments in the order added, left to right and top to bottom, on dark
    // grey. Empty when there are none.
    engine::Image compose() const;

private:
    std::vector<engine::Image> moments_;
};

}  // namespace runner
