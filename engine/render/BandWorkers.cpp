// BandWorkers.cpp: the helpers sleep between rounds; a piece is claimed under the lock, so a
// helper that wakes late finds the round over and takes nothing of it.
#include "engine/render/BandWorkers.h"

#include <system_error>

namespace engine {

// Shares the numbered pieces of one job between helper threads and the thread that asks. run()
// sets up a round under the lock, wakes the helpers and takes pieces itself; the lock is let go
// just while a piece is carried out. The caller then waits until every piece has ended, not merely
// been taken, so the function it lent stays alive as long as a helper uses it.
BandWorkers::BandWorkers(int helpers) {
    for (int i = 0; i < helpers; ++i) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a helper cannot miss it between testing its condition and falling
        // asleep.
        stopping_ = true;
    }
    roundStarted_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void BandWorkers::run(int count, const std::function<void(int)>& piece) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) piece(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned long round = ++round_;
    piece_ = &piece;
    count_ = count;
    next_ = 0;
    ended_ = 0;
    roundStarted_.notify_all();
    takePieces(lock, round);
    roundEnded_.wait(lock, [this] { return ended_ == count_; });
    piece_ = nullptr;
}

void BandWorkers::takePieces(std::unique_lock<std::mutex>& lock, unsigned long round) {
    while (round_ == round && next_ < count_) {
        const int index = next_++;
        const std::function<void(int)>& piece = *piece_;
        lock.unlock();
        piece(index);
        lock.lock();
        if (++ended_ == count_) roundEnded_.notify_all();
    }
}

void BandWorkers::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A round already under way when the thread gets here counts as seen; the other threads carry
    // it out.
    unsigned long seen = round_;
    for (;;) {
        roundStarted_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        takePieces(lock, seen);
    }
}

}  // namespace engine
