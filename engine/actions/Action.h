// Action: something a node does over time (moving, fading, waiting, calling back).
// An action is run on one target node; the scheduler steps it once per frame until done.
// Interval actions map their progress t in [0, 1] to the target's state; "to" actions
// capture the target's state when they start and end exactly at their goal; "by" actions
// change the state by a fixed amount from where it was when they started.
#pragma once

#include "engine/core/Object.h"

namespace engine {

class Node;

class Action : public Object {
public:
    // Captures the target and its starting state; called when the action is run and each
    // time a repeat restarts it.
    virtual void start(Node* target) { target_ = target; }
    // Called once when the action ends or is stopped.
    virtual void stop() {}
    // Advances by dt seconds (top level only; nested actions are driven by their parent).
    virtual void step(double dt) = 0;
    virtual bool isDone() const = 0;

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a fixed duration, driven by its progress.
class TimedAction : public Action {
public:
    double duration() const { return duration_; }
    void start(Node* target) override;
    void step(double dt) override;
    bool isDone() const override;
    // Sets the target's state for progress t (0: start, 1: end; eases may overshoot).
    virtual void update(float t) = 0;
    double elapsed() const { return elapsed_; }

    // Time within which an elapsed time counts as having reached the duration, so that a
    // whole number of frames lands exactly on an action's end.
    static constexpr double timeEpsilon = 1e-6;

protected:
    explicit TimedAction(double duration) : duration_(duration < 0 ? 0 : duration) {}

    double duration_;
    double elapsed_ = 0;
    bool stepped_ = false;
};

}  // namespace engine
