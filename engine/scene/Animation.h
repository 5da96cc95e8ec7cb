// Animation: a frame-by-frame animation of sprite-sheet frames, and the action that plays it
// on a sprite (exploding tiles and other short sheet effects).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Object.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Animation : public Object {
public:
    // Every frame is shown for `delayPerFrame` seconds; the whole list plays `loops` times (at
    // least once).
    static Animation* create(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame, unsigned loops = 1);
    // The frames of the engine's frame cache with these names, in order; unknown names are
    // left out (the cache logs them).
    static Animation* createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame,
                                           unsigned loops = 1);
    bool init(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame, unsigned loops);

    void addFrame(std::shared_ptr<SpriteFrame> frame);
    const std::vector<std::shared_ptr<SpriteFrame>>& frames() const { return frames_; }
    float delayPerFrame() const { return delayPerFrame_; }
    unsigned loops() const { return loops_; }
    // frames × delay × loops.
    double duration() const;

    // The frame shown at progress t in [0, 1] of the whole animation: floor(t · frames · loops)
    // wrapped into the list; the last frame from t = 1 on. -1 when there are no frames.
    int frameIndexAt(float t) const;

private:
    std::vector<std::shared_ptr<SpriteFrame>> frames_;
    float delayPerFrame_ = 0;
    unsigned loops_ = 1;
};

}  // namespace engine

namespace engine::actions {

// Plays the animation on the target sprite (other node kinds are left alone); its duration is
// the animation's. The action keeps the animation alive.
TimedAction* animate(Animation* animation);

}  // namespace engine::actions
