// Shake: an interval action that jitters a node by smooth noise around where it stands and
// calms down over its second half; the yard scenes shake the live pest with it.
#pragma once

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

class Shake : public engine::TimedAction {
public:
    // `speed` is how far along the noise field the shake travels over its whole run;
    // `magnitude` the largest offset in pixels on each axis.
    static Shake* create(float duration, float speed, float magnitude);

    void start(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

    // The offset at progress t for a noise origin drawn from [-1000, 1000).
    static engine::Vec2 offsetAt(float origin, float t, float speed, float magnitude);

private:
    Shake(float duration, float speed, float magnitude);

    float speed_;
    float magnitude_;
    float origin_ = 0;
    // What the node carried before the shake, restored at the end.
    engine::Vec2 baseOffset_;
};

// Two-dimensional simplex noise, smooth, in [-1, 1].
float simplexNoise(float x, float y);
