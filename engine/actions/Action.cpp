// Action.cpp: stepping of timed actions.
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

// Accumulates frame time into a progress capped at 1 for update(). A zero duration gives 1 at
// once, and isDone() also needs one step, so instant actions still run update().
void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    stepped_ = false;
}

void TimedAction::step(double dt) {
    elapsed_ += dt;
    stepped_ = true;
    double t = duration_ <= timeEpsilon ? 1.0 : std::min(1.0, elapsed_ / duration_);
    if (elapsed_ >= duration_ - timeEpsilon) t = 1.0;
    update(static_cast<float>(t));
}

bool TimedAction::isDone() const { return stepped_ && elapsed_ >= duration_ - timeEpsilon; }

}  // namespace engine
