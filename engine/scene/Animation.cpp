// Animation.cpp: frame lists and the action that shows them.
#include "engine/scene/Animation.h"

#include <cmath>

#include "engine/core/Weak.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// A frame's start time reached within float rounding of the progress counts as reached, so
// that a whole number of frame delays lands on the next frame.
constexpr double frameEpsilon = 1e-4;
}  // namespace

Animation* Animation::create(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame, unsigned loops) {
    return createObject<Animation>(std::move(frames), delayPerFrame, loops);
}

// A name that is left out also shortens the animation, as the duration counts the frames actually
// found.
Animation* Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame, unsigned loops) {
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    for (const std::string& name : names) {
        if (auto frame = SpriteFrameCache::shared().frame(name)) frames.push_back(std::move(frame));
    }
    return create(std::move(frames), delayPerFrame, loops);
}

// A delay that is negative, infinite or not a number becomes 0, which makes the duration 0. Null
// frames are dropped by addFrame.
bool Animation::init(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame, unsigned loops) {
    for (auto& frame : frames) addFrame(std::move(frame));
    delayPerFrame_ = std::isfinite(delayPerFrame) && delayPerFrame > 0 ? delayPerFrame : 0;
    loops_ = loops == 0 ? 1 : loops;
    return true;
}

void Animation::addFrame(std::shared_ptr<SpriteFrame> frame) {
    if (frame) frames_.push_back(std::move(frame));
}

double Animation::duration() const { return static_cast<double>(frames_.size()) * delayPerFrame_ * loops_; }

// With 4 frames and 2 loops, t = 0.625 is step 5 of 8, and 5 wrapped into the list is frame 1.
int Animation::frameIndexAt(float t) const {
    if (frames_.empty()) return -1;
    auto count = static_cast<double>(frames_.size());
    double shown = count * loops_;
    if (t >= 1.0f) return static_cast<int>(frames_.size()) - 1;
    if (t <= 0.0f) return 0;
    double step = std::floor(static_cast<double>(t) * shown + frameEpsilon);
    // Just below t = 1 the tolerance can lift the step to the full count, which would wrap round
    // to the first frame.
    if (step >= shown) return static_cast<int>(frames_.size()) - 1;
    return static_cast<int>(std::fmod(step, count));
}

namespace {

// The duration is taken once, at construction, so frames added to the animation later change what
// is shown but not how long the action lasts.
class AnimateAction : public TimedAction {
public:
    explicit AnimateAction(Animation* animation) : TimedAction(animation->duration()), animation_(animation) {}
    void start(Node* target) override {
        TimedAction::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        // No frame counts as shown yet, so a restarted action sets its first frame again.
        shown_ = -1;
    }
    void update(float t) override {
        if (!sprite_) return;
        int index = animation_->frameIndexAt(t);
        // The sprite is touched only when the index changes, not on each step.
        if (index < 0 || index == shown_) return;
        shown_ = index;
        sprite_->setFrame(animation_->frames()[static_cast<std::size_t>(index)]);
    }

private:
    Strong<Animation> animation_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

}  // namespace

}  // namespace engine

namespace engine::actions {

// The action goes to the autorelease pool, so a caller that keeps it must retain it, as
// Scheduler::addAction does. A null animation gives null.
TimedAction* animate(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new AnimateAction(animation);
    action->autorelease();
    return action;
}

}  // namespace engine::actions
