// Actions: the library of actions and eases that nodes run. Each function returns a new,
// autoreleased action; composites retain the actions given to them.
#pragma once

#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine::actions {

TimedAction* moveTo(float duration, Vec2 position);
TimedAction* moveBy(float duration, Vec2 delta);
TimedAction* scaleTo(float duration, float scale);
TimedAction* scaleTo(float duration, float scaleX, float scaleY);
// Multiplies the scale the node has when the action starts.
TimedAction* scaleBy(float duration, float factor);
TimedAction* scaleBy(float duration, float factorX, float factorY);
// The start angle is first reduced modulo 360 (keeping its sign), then the node turns
// linearly to `degrees`: rotating to 1800 from 0 makes five full turns.
TimedAction* rotateTo(float duration, float degrees);
TimedAction* rotateBy(float duration, float degrees);
// Moves by `delta` while hopping `jumps` times with parabolic arcs of `height`.
TimedAction* jumpBy(float duration, Vec2 delta, float height, int jumps);
TimedAction* tintTo(float duration, Color3 color);
TimedAction* fadeOut(float duration);
TimedAction* fadeTo(float duration, std::uint8_t opacity);
TimedAction* delay(float duration);

// The "by" actions and delays have a reverse: the same change undone in the same time.
// Null for other actions.
TimedAction* reverse(TimedAction* action);

// Runs the actions one after another; the total duration is the sum.
TimedAction* sequence(const std::vector<TimedAction*>& steps);
// Runs the actions together; the total duration is the longest one's.
TimedAction* spawn(const std::vector<TimedAction*>& parts);
// Runs the action `times` times; the total duration is times × its duration.
TimedAction* repeat(TimedAction* action, unsigned times);
// Runs the action again and again until stopped; it is never done.
Action* repeatForever(TimedAction* action);

// Instant actions: they take no time and happen when reached.
TimedAction* call(std::function<void()> function);
TimedAction* show();
TimedAction* hide();
// Sprites only: mirrors the picture horizontally (or undoes the mirror).
TimedAction* flipX(bool flipped);
TimedAction* removeSelf(bool cleanup = true);

// Eases: the same action with its progress reshaped.
TimedAction* easeBackIn(TimedAction* action);
TimedAction* easeBackOut(TimedAction* action);
TimedAction* easeSineOut(TimedAction* action);
TimedAction* easeQuinticOut(TimedAction* action);
TimedAction* easeQuarticOut(TimedAction* action);

// The curves themselves, for tests and custom actions.
float backIn(float t);
float backOut(float t);
float sineOut(float t);
float quinticOut(float t);
float quarticOut(float t);

// A custom timed action built from hooks: `onStart` when it starts, `onUpdate` with the
// progress every frame, `onStop` when it ends or is stopped. Any hook may be empty.
TimedAction* custom(float duration, std::function<void(Node*)> onStart, std::function<void(Node*, float)> onUpdate,
                    std::function<void(Node*)> onStop = {});

}  // namespace engine::actions
