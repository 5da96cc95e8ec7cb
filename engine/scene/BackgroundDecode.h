// BackgroundDecode: one picture decoded on a worker thread of its own, ahead of its first use.
// Its owner takes the picture, waiting for it if it must, or drops it: a drop never waits, and
// the worker's result then goes nowhere. A decode that throws is a failed one, with its reason.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/Image.h"

namespace engine {

class BackgroundDecode {
public:
    // What the worker runs: the picture, or none when it cannot be decoded.
    using Job = std::function<std::optional<Image>()>;

    // Starts `job` on a new thread; null when no thread can be had.
    static std::unique_ptr<BackgroundDecode> start(Job job);
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    // Whether the job has ended, without waiting for it.
    bool finished() const;
    // Waits for the job to end; its picture, or none with why in `failure` (left empty when
    // the job gave none without an exception).
    std::optional<Image> take(std::string& failure);

private:
    struct Outcome;
    explicit BackgroundDecode(std::shared_ptr<Outcome> outcome);
    // Shared with the worker, so that whichever ends last frees it.
    std::shared_ptr<Outcome> outcome_;
};

}  // namespace engine
