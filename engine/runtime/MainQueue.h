// MainQueue: functions posted from any thread that run on the main thread at the start of
// the next frame, in the order they were posted.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    void post(std::function<void()> function);
    // Runs what was posted before this call; functions posted meanwhile wait for the next.
    void runPending();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
