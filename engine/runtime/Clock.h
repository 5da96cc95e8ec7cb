// Clock: the time the frame loop runs on. Headless runs use a virtual clock that only the
// driver advances, so every run of a script is the same; windows use the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock started.
    virtual double now() const = 0;
    // Whole seconds since the Unix epoch, as the game's `getTime` reports them.
    virtual std::int64_t unixTime() const = 0;
    virtual bool isVirtual() const = 0;
    // Virtual clocks only: moves time on.
    virtual void advance(double seconds) {}
};

class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::int64_t epochStart) : epochStart_(epochStart) {}
    double now() const override { return now_; }
    std::int64_t unixTime() const override { return epochStart_ + static_cast<std::int64_t>(now_); }
    bool isVirtual() const override { return true; }
    void advance(double seconds) override { now_ += seconds; }

private:
    std::int64_t epochStart_;
    double now_ = 0;
};

class WallClock : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::int64_t unixTime() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    bool isVirtual() const override { return false; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
