// Actions.cpp: the action kinds behind the factory functions.
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Weak.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine::actions {

namespace {

// Turns progress values into changes on a node and nests actions inside one another. For a timed
// action, step() becomes a progress t given to update(); composites convert t into a local
// progress for their children and call the children's start(), update() and stop() directly, not
// their step(). A child must be started before it is updated, because start() records the target
// and the values to interpolate from. Each object holds the state of a single run, so it cannot
// serve two nodes at once. The factory functions autorelease what they create, so an action has to
// be retained to outlive the pool.
template <class T>
T* made(T* action) {
    action->autorelease();
    return action;
}

// Does not clamp t, which lets the back eases overshoot: from 0 to 100 with t at 1.1 the result is
// 110.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

class MoveToAction : public TimedAction {
public:
    MoveToAction(double d, Vec2 goal) : TimedAction(d), goal_(goal) {}
    void start(Node* target) override {
        TimedAction::start(target);
        // Read at start and not at construction, so that in a sequence the move begins wherever
        // the previous step left the node.
        from_ = target->position();
    }
    void update(float t) override { target_->setPosition(lerp(from_.x, goal_.x, t), lerp(from_.y, goal_.y, t)); }

private:
    Vec2 goal_, from_;
};

class MoveByAction : public TimedAction {
public:
    MoveByAction(double d, Vec2 delta) : TimedAction(d), delta_(delta) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->position();
    }
    // Works from the recorded start and not from the current position, so rounding does not build
    // up over the frames. Position changes made by other code during the move are overwritten.
    void update(float t) override { target_->setPosition(from_ + delta_ * t); }
    Vec2 delta() const { return delta_; }

private:
    Vec2 delta_, from_;
};

class ScaleToAction : public TimedAction {
public:
    ScaleToAction(double d, float sx, float sy) : TimedAction(d), goalX_(sx), goalY_(sy) {}
    void start(Node* target) override {
        TimedAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(float t) override { target_->setScale(lerp(fromX_, goalX_, t), lerp(fromY_, goalY_, t)); }

private:
    float goalX_, goalY_, fromX_ = 1, fromY_ = 1;
};

class ScaleByAction : public TimedAction {
public:
    ScaleByAction(double d, float fx, float fy) : TimedAction(d), factorX_(fx), factorY_(fy) {}
    void start(Node* target) override {
        TimedAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(float t) override {
        // The goal is the start scale times the factor: a node at scale 2 with factor 1.5 passes
        // 2.5 at half time and ends at 3.
        target_->setScale(lerp(fromX_, fromX_ * factorX_, t), lerp(fromY_, fromY_ * factorY_, t));
    }
    float factorX() const { return factorX_; }
    float factorY() const { return factorY_; }

private:
    float factorX_, factorY_, fromX_ = 1, fromY_ = 1;
};

class RotateToAction : public TimedAction {
public:
    RotateToAction(double d, float goal) : TimedAction(d), goal_(goal) {}
    void start(Node* target) override {
        TimedAction::start(target);
        // For example, a node at 370 degrees counts as 10, so turning to 90 covers 80 degrees
        // forward and not 280 back. The reduced angle looks the same, so the node does not jump on
        // the first update.
        from_ = std::fmod(target->rotation(), 360.0f);
    }
    void update(float t) override { target_->setRotation(lerp(from_, goal_, t)); }

private:
    float goal_, from_ = 0;
};

class RotateByAction : public TimedAction {
public:
    RotateByAction(double d, float delta) : TimedAction(d), delta_(delta) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->rotation();
    }
    void update(float t) override { target_->setRotation(from_ + delta_ * t); }
    float delta() const { return delta_; }

private:
    float delta_, from_ = 0;
};

class JumpByAction : public TimedAction {
public:
    // At least one hop is made, so zero or negative counts behave as 1.
    JumpByAction(double d, Vec2 delta, float height, int jumps)
        : TimedAction(d), delta_(delta), height_(height), jumps_(std::max(1, jumps)) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->position();
    }
    void update(float t) override {
        // The phase is the position within the current hop, from 0 to 1. With 2 jumps, t = 0.25 is
        // the middle of the first hop and t = 0.5 the start of the second.
        float phase = t >= 1.0f ? 1.0f : std::fmod(t * static_cast<float>(jumps_), 1.0f);
        if (t >= 1.0f) phase = 0.0f;
        // The factor 4 makes the parabola peak at exactly height_: at phase 0.5 it is 4 * 0.5 *
        // 0.5 = 1. At phase 0 the hop is 0, so the node ends at from_ + delta_.
        float hop = height_ * 4.0f * phase * (1.0f - phase);
        target_->setPosition(from_.x + delta_.x * t, from_.y + delta_.y * t + hop);
    }
    Vec2 delta() const { return delta_; }
    float height() const { return height_; }
    int jumps() const { return jumps_; }

private:
    Vec2 delta_, from_;
    float height_;
    int jumps_;
};

class TintToAction : public TimedAction {
public:
    TintToAction(double d, Color3 goal) : TimedAction(d), goal_(goal) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->color();
    }
    void update(float t) override {
        // Unlike a move, a channel cannot overshoot: a value beyond 0 to 255 would not fit in 8
        // bits, so t is clamped before mixing.
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(lerp(a, b, std::clamp(t, 0.0f, 1.0f))));
        };
        target_->setColor({mix(from_.r, goal_.r), mix(from_.g, goal_.g), mix(from_.b, goal_.b)});
    }

private:
    Color3 goal_, from_;
};

class FadeToAction : public TimedAction {
public:
    FadeToAction(double d, std::uint8_t goal) : TimedAction(d), goal_(goal) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        // Clamped for the same reason as the tint, then rounded to the nearest step: from 255 to 0
        // at half time gives 127.5, stored as 128.
        float value = lerp(from_, goal_, std::clamp(t, 0.0f, 1.0f));
        target_->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
    }

private:
    std::uint8_t goal_, from_ = 255;
};

// Changes nothing on the node; its duration alone is what holds back the later steps of a
// sequence.
class DelayAction : public TimedAction {
public:
    explicit DelayAction(double d) : TimedAction(d) {}
    void update(float) override {}
};

// Base of the composites: remembers when it was stopped from inside one of its steps (a
// callback that removed the target), so it does not go on driving its children.
class CompositeAction : public TimedAction {
public:
    using TimedAction::TimedAction;
    void start(Node* target) override {
        TimedAction::start(target);
        // Cleared on every start, since a repeat stops and restarts the same object and a leftover
        // flag would make update() return at once.
        halted_ = false;
    }
    void stop() override { halted_ = true; }

protected:
    bool halted_ = false;
};

class SequenceAction : public CompositeAction {
public:
    // Lays the steps out on one time line, skipping null entries. Durations 1, 0 and 2 get the
    // start times 0, 1 and 1, and the whole lasts 3.
    explicit SequenceAction(const std::vector<TimedAction*>& steps) : CompositeAction(total(steps)) {
        double at = 0;
        for (TimedAction* s : steps) {
            if (!s) continue;
            steps_.push_back({s, at, 0});
            at += s->duration();
        }
    }
    void start(Node* target) override {
        CompositeAction::start(target);
        // Only marks the steps as waiting. Each one is started by update() when its time comes, so
        // that it captures the state its predecessors left behind.
        for (Step& s : steps_) s.state = 0;
    }
    void stop() override {
        CompositeAction::stop();
        for (Step& s : steps_) {
            // Only the running step needs stopping: waiting steps were never started and finished
            // ones have already been stopped. The state changes first, so a nested stop() does not
            // reach the same step twice.
            if (s.state == 1) {
                s.state = 2;
                s.action->stop();
            }
        }
    }
    void update(float t) override {
        // A callback in a step may remove the node and with it the last outside reference to this
        // action, so a reference is held until update() returns.
        Strong<Action> keep(this);
        double time = static_cast<double>(t) * duration_;
        if (t >= 1.0f) time = duration_;
        // One call may pass through several steps, so a long frame skips none. With durations 1, 0
        // and 2 and time 1.5, the first step gets progress 1 and stops, the instant one starts,
        // fires and stops, and the third starts and gets (1.5 - 1) / 2 = 0.25.
        for (Step& s : steps_) {
            if (halted_) return;
            if (s.state == 2) continue;
            if (time + timeEpsilon < s.at) return;
            if (s.state == 0) {
                s.state = 1;
                s.action->start(target_);
            }
            double d = s.action->duration();
            bool reached = time >= s.at + d - timeEpsilon;
            // A step with no duration gets 1 directly, which also avoids dividing by zero.
            float local = reached || d <= timeEpsilon ? 1.0f : static_cast<float>((time - s.at) / d);
            s.action->update(std::clamp(local, 0.0f, 1.0f));
            // When the step's own update stopped the sequence, stop() has already ended that step;
            // going on would stop it a second time and start the next one on a node that may be
            // gone.
            if (halted_) return;
            if (!reached) return;
            s.state = 2;
            s.action->stop();
        }
    }

private:
    struct Step {
        Strong<TimedAction> action;
        double at;
        int state;  // 0 waiting, 1 running, 2 done
    };
    static double total(const std::vector<TimedAction*>& steps) {
        double sum = 0;
        for (TimedAction* s : steps) sum += s ? s->duration() : 0;
        return sum;
    }
    std::vector<Step> steps_;
};

class SpawnAction : public CompositeAction {
public:
    // Null parts are dropped, and the longest part sets the duration; with no parts it is 0.
    explicit SpawnAction(const std::vector<TimedAction*>& parts) : CompositeAction(longest(parts)) {
        for (TimedAction* p : parts)
            if (p) parts_.push_back({p, false});
    }
    void start(Node* target) override {
        CompositeAction::start(target);
        for (Part& p : parts_) {
            p.done = false;
            // All parts start at once, unlike sequence steps, so each captures the node as it is
            // before any of them has been updated.
            p.action->start(target);
        }
    }
    void stop() override {
        CompositeAction::stop();
        for (Part& p : parts_) {
            if (!p.done) {
                p.done = true;
                p.action->stop();
            }
        }
    }
    void update(float t) override {
        Strong<Action> keep(this);
        double time = t >= 1.0f ? duration_ : static_cast<double>(t) * duration_;
        for (Part& p : parts_) {
            if (halted_) return;
            if (p.done) continue;
            double d = p.action->duration();
            // Parts end at their own times. With durations 1 and 2 at time 1.5, the first gets
            // progress 1 and is stopped, while the second gets 0.75; later updates skip the first.
            bool reached = time >= d - timeEpsilon;
            float local = reached || d <= timeEpsilon ? 1.0f : static_cast<float>(time / d);
            p.action->update(std::clamp(local, 0.0f, 1.0f));
            // stop() has by now ended the parts that were not done, this one included, so nothing
            // more may be called on them.
            if (halted_) return;
            if (reached) {
                p.done = true;
                p.action->stop();
            }
        }
    }

private:
    struct Part {
        Strong<TimedAction> action;
        bool done;
    };
    static double longest(const std::vector<TimedAction*>& parts) {
        double m = 0;
        for (TimedAction* p : parts) m = std::max(m, p ? p->duration() : 0.0);
        return m;
    }
    std::vector<Part> parts_;
};

class RepeatAction : public CompositeAction {
public:
    // The inner action must not be null, as its duration is read here. An action of 0.5 seconds
    // repeated 4 times lasts 2.
    RepeatAction(TimedAction* inner, unsigned times)
        : CompositeAction(inner->duration() * times), inner_(inner), times_(times) {}
    void start(Node* target) override {
        CompositeAction::start(target);
        cycle_ = 0;
        // With zero repeats the inner action is never started, and the cycle check in stop() then
        // keeps it from being stopped.
        if (times_ > 0) inner_->start(target);
    }
    void stop() override {
        // After the last cycle update() has already stopped the inner action and cycle_ equals
        // times_, so it is not stopped again. The flag has to be tested before the base class sets
        // it.
        if (!halted_ && cycle_ < times_) inner_->stop();
        CompositeAction::stop();
    }
    void update(float t) override {
        Strong<Action> keep(this);
        if (times_ == 0) return;
        // Progress measured in cycles, not seconds. With 3 repeats, t = 0.5 gives 1.5: one cycle
        // is complete and the second is halfway.
        double total = t >= 1.0f ? times_ : static_cast<double>(t) * times_;
        unsigned reached = static_cast<unsigned>(std::min<double>(times_, std::floor(total + timeEpsilon)));
        // Completes every cycle passed since the last update, each with a final progress of 1, so
        // callbacks in the inner action are not lost when a frame spans several cycles.
        while (cycle_ < reached) {
            inner_->update(1.0f);
            if (halted_) return;
            inner_->stop();
            ++cycle_;
            // No restart after the last cycle, so the inner action ends up stopped, with its goal
            // state left on the node.
            if (cycle_ < times_) inner_->start(target_);
        }
        if (cycle_ < times_) {
            // The tolerance above can count a cycle as complete slightly early, making the
            // difference a tiny negative number; the clamp turns it into 0.
            inner_->update(static_cast<float>(std::clamp(total - cycle_, 0.0, 1.0)));
        }
    }

private:
    Strong<TimedAction> inner_;
    unsigned times_;
    unsigned cycle_ = 0;
};

// Has no duration, so it is a plain Action driven by step(), and the composites, which take timed
// actions, cannot contain it.
class RepeatForeverAction : public Action {
public:
    explicit RepeatForeverAction(TimedAction* inner) : inner_(inner) {}
    void start(Node* target) override {
        Action::start(target);
        halted_ = false;
        position_ = 0;
        inner_->start(target);
    }
    void stop() override {
        if (!halted_) inner_->stop();
        halted_ = true;
    }
    void step(double dt) override {
        Strong<Action> keep(this);
        double d = inner_->duration();
        // An inner action without duration runs once per frame. The early return also keeps the
        // division by d below from being reached with zero.
        if (d <= TimedAction::timeEpsilon) {
            inner_->update(1.0f);
            if (halted_) return;
            inner_->stop();
            inner_->start(target_);
            return;
        }
        position_ += dt;
        // A bounded number of whole cycles per frame, so a huge frame cannot hang the game.
        for (int cycles = 0; position_ >= d - TimedAction::timeEpsilon && cycles < 1000; ++cycles) {
            inner_->update(1.0f);
            if (halted_) return;
            inner_->stop();
            inner_->start(target_);
            // The excess time carries over to the next cycle, so the rhythm does not drift: with d
            // = 0.5, position 0.4 and a frame of 0.2, one cycle ends and the next begins at 0.1.
            // The lower bound covers cycles that ended within the tolerance.
            position_ = std::max(0.0, position_ - d);
        }
        inner_->update(static_cast<float>(position_ / d));
    }
    bool isDone() const override { return false; }

private:
    Strong<TimedAction> inner_;
    double position_ = 0;
    bool halted_ = false;
};

class InstantAction : public TimedAction {
public:
    explicit InstantAction(std::function<void(Node*)> perform) : TimedAction(0), perform_(std::move(perform)) {}
    void start(Node* target) override {
        TimedAction::start(target);
        fired_ = false;
    }
    void update(float t) override {
        // Waits for full progress and fires once per start, however many updates follow. The flag
        // is set before the call, so an update made from inside the callback does not fire it
        // again.
        if (fired_ || t < 1.0f) return;
        fired_ = true;
        if (perform_) perform_(target_);
    }

private:
    std::function<void(Node*)> perform_;
    bool fired_ = false;
};

// Takes the inner action's duration and drives it through update(), so only the progress is
// reshaped, not the total time.
class EaseAction : public TimedAction {
public:
    EaseAction(TimedAction* inner, float (*curve)(float))
        : TimedAction(inner->duration()), inner_(inner), curve_(curve) {}
    void start(Node* target) override {
        TimedAction::start(target);
        inner_->start(target);
    }
    void stop() override { inner_->stop(); }
    // The end bypasses the curve, because a rounded result just below 1 would leave the inner
    // action short of its goal and an instant action unfired.
    void update(float t) override { inner_->update(t >= 1.0f ? 1.0f : curve_(t)); }

private:
    Strong<TimedAction> inner_;
    float (*curve_)(float);
};

class CustomAction : public TimedAction {
public:
    CustomAction(double d, std::function<void(Node*)> onStart, std::function<void(Node*, float)> onUpdate,
                 std::function<void(Node*)> onStop)
        : TimedAction(d), onStart_(std::move(onStart)), onUpdate_(std::move(onUpdate)), onStop_(std::move(onStop)) {}
    void start(Node* target) override {
        TimedAction::start(target);
        if (onStart_) onStart_(target);
    }
    void update(float t) override {
        // The progress is passed on unclamped, so under a back ease the hook can receive values
        // below 0 or above 1.
        if (onUpdate_) onUpdate_(target_, t);
    }
    void stop() override {
        if (onStop_) onStop_(target_);
    }

private:
    std::function<void(Node*)> onStart_;
    std::function<void(Node*, float)> onUpdate_;
    std::function<void(Node*)> onStop_;
};

constexpr float backAmount = 1.70158f;
constexpr float pi = 3.14159265358979f;

}  // namespace

// Dips below 0 before rising to 1: at t = 0.5 it gives 0.25 * (1.35079 - 1.70158), about -0.088,
// so a move first backs away from its goal.
float backIn(float t) { return t * t * ((backAmount + 1) * t - backAmount); }
// The mirror image of backIn: at t = 0.5 it gives about 1.088, past the goal, and then settles
// back to 1.
float backOut(float t) {
    t -= 1;
    return t * t * ((backAmount + 1) * t + backAmount) + 1;
}
float sineOut(float t) { return std::sin(t * pi * 0.5f); }
float quinticOut(float t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
float quarticOut(float t) {
    t -= 1;
    return 1 - t * t * t * t;
}

TimedAction* moveTo(float d, Vec2 p) { return made(new MoveToAction(d, p)); }
TimedAction* moveBy(float d, Vec2 delta) { return made(new MoveByAction(d, delta)); }
TimedAction* scaleTo(float d, float s) { return made(new ScaleToAction(d, s, s)); }
TimedAction* scaleTo(float d, float sx, float sy) { return made(new ScaleToAction(d, sx, sy)); }
TimedAction* scaleBy(float d, float f) { return made(new ScaleByAction(d, f, f)); }
TimedAction* scaleBy(float d, float fx, float fy) { return made(new ScaleByAction(d, fx, fy)); }
TimedAction* rotateTo(float d, float degrees) { return made(new RotateToAction(d, degrees)); }
TimedAction* rotateBy(float d, float degrees) { return made(new RotateByAction(d, degrees)); }
TimedAction* jumpBy(float d, Vec2 delta, float height, int jumps) {
    return made(new JumpByAction(d, delta, height, jumps));
}
TimedAction* tintTo(float d, Color3 color) { return made(new TintToAction(d, color)); }
TimedAction* fadeOut(float d) { return made(new FadeToAction(d, 0)); }
TimedAction* fadeTo(float d, std::uint8_t opacity) { return made(new FadeToAction(d, opacity)); }
TimedAction* delay(float d) { return made(new DelayAction(d)); }

// Finds the concrete kind by dynamic_cast and builds a new action, leaving the given one
// untouched. The result captures its own start, so it only leads back when run from where the
// original ended. Callers must handle null, which is also the answer for composites and eased
// actions.
TimedAction* reverse(TimedAction* action) {
    auto d = static_cast<float>(action->duration());
    if (auto* m = dynamic_cast<MoveByAction*>(action)) return moveBy(d, -m->delta());
    if (auto* s = dynamic_cast<ScaleByAction*>(action)) {
        float fx = s->factorX() == 0 ? 0 : 1.0f / s->factorX();
        float fy = s->factorY() == 0 ? 0 : 1.0f / s->factorY();
        return scaleBy(d, fx, fy);
    }
    if (auto* r = dynamic_cast<RotateByAction*>(action)) return rotateBy(d, -r->delta());
    // The height keeps its sign, so the way back also hops upwards.
    if (auto* j = dynamic_cast<JumpByAction*>(action)) return jumpBy(d, -j->delta(), j->height(), j->jumps());
    if (dynamic_cast<DelayAction*>(action)) return delay(d);
    return nullptr;
}

TimedAction* sequence(const std::vector<TimedAction*>& steps) { return made(new SequenceAction(steps)); }
TimedAction* spawn(const std::vector<TimedAction*>& parts) { return made(new SpawnAction(parts)); }
TimedAction* repeat(TimedAction* action, unsigned times) { return made(new RepeatAction(action, times)); }
Action* repeatForever(TimedAction* action) { return made(new RepeatForeverAction(action)); }

TimedAction* call(std::function<void()> function) {
    return made(new InstantAction([f = std::move(function)](Node*) {
        if (f) f();
    }));
}
TimedAction* show() {
    return made(new InstantAction([](Node* n) { n->setVisible(true); }));
}
TimedAction* hide() {
    return made(new InstantAction([](Node* n) { n->setVisible(false); }));
}
TimedAction* flipX(bool flipped) {
    return made(new InstantAction([flipped](Node* n) {
        // The target type is only known when the action runs; on a node that is not a Sprite
        // nothing happens.
        if (auto* sprite = dynamic_cast<Sprite*>(n)) sprite->setFlippedX(flipped);
    }));
}
TimedAction* removeSelf(bool cleanup) {
    // Removing the node may stop the action that is being updated, the case the composites'
    // halted_ checks and held references are there for.
    return made(new InstantAction([cleanup](Node* n) { n->removeFromParent(cleanup); }));
}

TimedAction* easeBackIn(TimedAction* a) { return made(new EaseAction(a, backIn)); }
TimedAction* easeBackOut(TimedAction* a) { return made(new EaseAction(a, backOut)); }
TimedAction* easeSineOut(TimedAction* a) { return made(new EaseAction(a, sineOut)); }
TimedAction* easeQuinticOut(TimedAction* a) { return made(new EaseAction(a, quinticOut)); }
TimedAction* easeQuarticOut(TimedAction* a) { return made(new EaseAction(a, quarticOut)); }

TimedAction* custom(float duration, std::function<void(Node*)> onStart, std::function<void(Node*, float)> onUpdate,
                    std::function<void(Node*)> onStop) {
    return made(new CustomAction(duration, std::move(onStart), std::move(onUpdate), std::move(onStop)));
}

}  // namespace engine::actions
