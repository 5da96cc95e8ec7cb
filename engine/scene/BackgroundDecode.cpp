// BackgroundDecode.cpp: a detached worker per decode, meeting its owner in a shared outcome.
#include "engine/scene/BackgroundDecode.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

// Carries one decode's result from the worker to the owner. start creates it and gives the
// detached thread a share; the worker runs the job, stores the picture or the reason for failure,
// then sets `done` and wakes take, which may be waiting. Both sides hold it by shared pointer, so
// the worker can finish after its owner has gone.
struct BackgroundDecode::Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;  // guarded by `mutex`, as are the two below
    std::optional<Image> picture;
    std::string failure;
};

std::unique_ptr<BackgroundDecode> BackgroundDecode::start(Job job) {
    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([outcome, job = std::move(job)] {
            std::optional<Image> picture;
            std::string failure;
            try {
                picture = job();
            } catch (const std::exception& error) {
                failure = error.what();
            } catch (...) {
                failure = "an unknown exception";
            }
            // Locked only after the job has ended, so finished does not wait for a decode. Result
            // and `done` change under one lock and are seen together.
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->picture = std::move(picture);
            outcome->failure = std::move(failure);
            outcome->done = true;
            outcome->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<BackgroundDecode>(new BackgroundDecode(std::move(outcome)));
}

BackgroundDecode::BackgroundDecode(std::shared_ptr<Outcome> outcome) : outcome_(std::move(outcome)) {}

bool BackgroundDecode::finished() const {
    std::lock_guard<std::mutex> lock(outcome_->mutex);
    return outcome_->done;
}

std::optional<Image> BackgroundDecode::take(std::string& failure) {
    std::unique_lock<std::mutex> lock(outcome_->mutex);
    outcome_->ended.wait(lock, [this] { return outcome_->done; });
    failure = outcome_->failure;
    // The picture is moved out, so it can be taken once.
    return std::move(outcome_->picture);
}

}  // namespace engine
