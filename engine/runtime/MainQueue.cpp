// MainQueue.cpp: the thread-safe queue of main-thread functions.
#include "engine/runtime/MainQueue.h"

namespace engine {

void MainQueue::post(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(function));
}

void MainQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap, so a running function can post another without deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& function : batch) {
        // Calling an empty `std::function` would throw and lose the rest of the batch.
        if (function) function();
    }
}

std::size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace engine
