// Scheduler.cpp: per-frame updates, timers and actions.
#include "engine/runtime/Scheduler.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Runs the frame's work in three passes over three lists of entries: updates, then timers, then
// actions. Each pass notes the length of its list as it begins, so an entry appended during that
// pass waits for the next frame. Removal just sets a flag, because callbacks add and remove
// entries while tick is walking the lists by index; compact erases the flagged entries, and those
// whose node is gone, once the outermost tick ends. Nodes are held weakly, while each action entry
// owns one reference to its action.
constexpr double epsilon = 1e-6;
}

// Gives back the reference addAction took for each entry still listed; the actions are not
// stopped.
Scheduler::~Scheduler() {
    for (ActionEntry& entry : actions_) {
        entry.action->release();
    }
}

// A flagged entry does not count as a duplicate, so a node unscheduled and scheduled again within
// a frame gets a new entry at the end of the order.
void Scheduler::scheduleUpdate(Node* target) {
    for (UpdateEntry& e : updates_) {
        if (e.target.get() == target && !e.removed) return;
    }
    updates_.push_back({target});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& e : updates_) {
        if (e.target.get() == target) e.removed = true;
    }
}

// The earlier timer must be flagged before the new entry is appended, or unschedule would flag the
// new one as well. A negative interval or delay becomes 0, and without a delay the timer goes
// straight to counting intervals.
void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> callback, double interval,
                         unsigned times, double delay) {
    // Scheduling a key again replaces the earlier timer.
    unschedule(target, key);
    TimerEntry entry;
    entry.target = target;
    entry.key = key;
    entry.callback = std::move(callback);
    entry.interval = std::max(0.0, interval);
    entry.remaining = times;
    entry.delay = std::max(0.0, delay);
    entry.delayPassed = entry.delay <= 0;
    timers_.push_back(std::move(entry));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (TimerEntry& e : timers_) {
        if (e.target.get() == target && e.key == key) e.removed = true;
    }
}

// Covers the node's timers and its per-frame update; its actions keep running until
// removeAllActions.
void Scheduler::unscheduleAll(Node* target) {
    for (TimerEntry& e : timers_) {
        if (e.target.get() == target) e.removed = true;
    }
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const TimerEntry& e) { return e.target.get() == target && e.key == key && !e.removed; });
}

// The entry is listed before start runs, so an action removed from within its own start is found
// and flagged. The reference taken here is released by compact or the destructor.
void Scheduler::addAction(Action* action, Node* target) {
    action->retain();
    actions_.push_back({target, action});
    action->start(target);
}

void Scheduler::removeAction(Action* action) {
    for (ActionEntry& e : actions_) {
        if (e.action == action && !e.removed) {
            // Flagged before stop is called, so that a removal made from inside stop passes over
            // this entry and does not stop it twice.
            e.removed = true;
            e.action->stop();
        }
    }
}

void Scheduler::removeAllActions(const Node* target) {
    for (ActionEntry& e : actions_) {
        if (e.target.get() == target && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    }
}

void Scheduler::removeActionsByTag(const Node* target, int tag) {
    for (ActionEntry& e : actions_) {
        if (e.target.get() == target && !e.removed && e.action->tag() == tag) {
            e.removed = true;
            e.action->stop();
        }
    }
}

std::size_t Scheduler::actionCount(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(), [&](const ActionEntry& e) {
        // The last test makes a null target count nothing: without it, null would match each entry
        // whose node has died.
        return e.target.get() == target && !e.removed && e.target.get() != nullptr;
    }));
}

std::size_t Scheduler::totalActions() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](const ActionEntry& e) { return !e.removed; }));
}

// The caller has checked that the node is alive. Holding it, and calling a copy of the callback,
// keeps both in being even if the callback drops the node's last other reference.
void Scheduler::fireTimer(TimerEntry& timer, double dt) {
    Node* node = timer.target.get();
    Strong<Node> keep(node);
    std::function<void(float)> callback = timer.callback;
    callback(static_cast<float>(dt));
}

void Scheduler::tick(double dt) {
    // A count rather than a flag, so that a tick run from inside a callback does not compact the
    // lists the outer one is still walking.
    ++ticking_;

    // Per-frame updates, in the order they were scheduled.
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        Node* node = updates_[i].target.get();
        if (updates_[i].removed || !node) continue;
        if (!node->isRunning()) continue;
        Strong<Node> keep(node);
        node->update(static_cast<float>(dt));
    }

    // Timers, in the order they were scheduled.
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) {
        if (timers_[i].removed) continue;
        Node* node = timers_[i].target.get();
        if (!node) {
            timers_[i].removed = true;
            continue;
        }
        if (!node->isRunning()) continue;
        TimerEntry& t = timers_[i];
        t.elapsed += dt;
        if (!t.delayPassed) {
            // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1, yet
            // a delay of 1 must end on the tenth.
            if (t.elapsed + epsilon < t.delay) continue;
            t.elapsed -= t.delay;
            t.delayPassed = true;
            // Time beyond the delay counts towards the first interval. With a delay of 1 and 1.2
            // elapsed, the callback gets 1.2 and 0.2 is carried over.
            double carried = t.elapsed;
            t.elapsed = 0;
            fireTimer(timers_[i], t.delay + carried);
            if (timers_[i].removed) continue;
            if (timers_[i].remaining > 0 && --timers_[i].remaining == 0) {
                timers_[i].removed = true;
                continue;
            }
            timers_[i].elapsed = carried;
        }
        // Fires once per interval reached; a zero interval fires once per frame.
        for (int fired = 0; fired < 1000; ++fired) {
            TimerEntry& u = timers_[i];
            if (u.removed) break;
            double interval = u.interval;
            if (interval <= epsilon) {
                if (fired > 0) break;
            } else if (u.elapsed + epsilon < interval) {
                break;
            }
            double passed = interval <= epsilon ? u.elapsed : interval;
            u.elapsed = interval <= epsilon ? 0 : std::max(0.0, u.elapsed - interval);
            fireTimer(timers_[i], passed);
            // Checked before the count goes down, since the callback may have unscheduled its own
            // timer. A count of 0 is not decremented, which is what makes it run forever.
            if (timers_[i].removed) break;
            if (timers_[i].remaining > 0 && --timers_[i].remaining == 0) {
                timers_[i].removed = true;
                break;
            }
        }
    }

    // Actions, in the order they were run; actions run from here start next frame.
    for (std::size_t i = 0, n = actions_.size(); i < n; ++i) {
        ActionEntry& e = actions_[i];
        if (e.removed) continue;
        Node* node = e.target.get();
        if (!node) {
            e.removed = true;
            continue;
        }
        if (!node->isRunning()) continue;
        Strong<Node> keepNode(node);
        Strong<Action> keepAction(e.action);
        e.action->step(dt);
        ActionEntry& after = actions_[i];
        // The step may have removed this action, which has then been stopped already.
        if (!after.removed && after.action->isDone()) {
            after.removed = true;
            after.action->stop();
        }
    }

    --ticking_;
    compact();
}

// Actions are released in a pass of their own, and the null pointer left behind marks the entries
// to erase, so each reference is given back once.
void Scheduler::compact() {
    if (ticking_ > 0) return;
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed || !e.target; });
    std::erase_if(timers_, [](const TimerEntry& e) { return e.removed || !e.target; });
    for (ActionEntry& e : actions_) {
        if (e.removed || !e.target) {
            e.action->release();
            e.action = nullptr;
        }
    }
    std::erase_if(actions_, [](const ActionEntry& e) { return e.action == nullptr; });
}

}  // namespace engine
