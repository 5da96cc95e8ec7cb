// Scheduler: runs, once per frame, the per-frame updates of nodes, their timed callbacks and
// their actions, in that order. Everything belongs to the main thread.
//
// Timing rules, which the game's animations rely on:
// - a timer fires when the time accumulated since it was scheduled (or last fired) reaches
//   its interval; the remainder carries over, and a long frame can fire it more than once;
// - an action run before or during a frame's updates gets its first step in that frame's
//   action phase; an action run from inside the action phase starts in the next frame;
// - actions are stepped in the order in which they were run, so when several end in the
//   same frame, the one run first completes first;
// - nodes that are not part of the running scene are paused: their timers and actions keep
//   their state and do not advance.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Weak.h"

namespace engine {

class Action;
class Node;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void tick(double dt);

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    void schedule(Node* target, const std::string& key, std::function<void(float)> callback, double interval,
                  unsigned times, double delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActions(const Node* target);
    void removeActionsByTag(const Node* target, int tag);
    std::size_t actionCount(const Node* target) const;
    std::size_t totalActions() const;

private:
    struct UpdateEntry {
        Weak<Node> target;
        bool removed = false;
    };
    struct TimerEntry {
        Weak<Node> target;
        std::string key;
        std::function<void(float)> callback;
        double interval = 0;
        unsigned remaining = 0;  // 0: forever
        double delay = 0;
        double elapsed = 0;
        bool delayPassed = false;
        bool removed = false;
    };
    struct ActionEntry {
        Weak<Node> target;
        Action* action;
        bool removed = false;
    };

    void compact();
    void fireTimer(TimerEntry& timer, double dt);

    std::deque<UpdateEntry> updates_;
    std::deque<TimerEntry> timers_;
    std::deque<ActionEntry> actions_;
    int ticking_ = 0;
};

}  // namespace engine
