// BandWorkers: a few threads kept for carrying out numbered pieces of one job (the bands of a
// frame) beside the thread that asks, which takes its share too and returns when all are done.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BandWorkers {
public:
    // Starts up to `helpers` threads (fewer when no more can be had; none leaves every piece
    // to the caller).
    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int helpers() const { return static_cast<int>(threads_.size()); }

    // Runs `piece` (i) for every i in [0, count), each once, on the helpers and on the calling
    // thread, and returns when every piece has ended. One caller at a time.
    void run(int count, const std::function<void(int)>& piece);

private:
    // Takes pieces of the round under way while there are any; `lock` holds `mutex_`.
    void takePieces(std::unique_lock<std::mutex>& lock, unsigned long round);
    void serve();

    std::mutex mutex_;
    std::condition_variable roundStarted_, roundEnded_;
    // Guarded by `mutex_`: the round under way, its pieces, the next one to take and how many
    // have ended.
    unsigned long round_ = 0;
    const std::function<void(int)>* piece_ = nullptr;
    int count_ = 0, next_ = 0, ended_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
