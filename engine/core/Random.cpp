// Random.cpp: seeded and system random sources.
#include "engine/core/Random.h"

#include <sys/random.h>

namespace engine {

namespace {

// Keeps three separate generators, so draws from one do not shift the sequence of another.
// makeSeededRandom derives them all from its seed, while makeSystemRandom seeds them from
// std::random_device and overrides system32 to ask the kernel.
class SeededRandom : public RandomSource {
public:
    // The first two generators use the seed's low 32 bits alone: seeds 1 and 0x100000001 differ
    // only in what system32 returns.
    explicit SeededRandom(std::uint64_t seed)
        : engine_(seed), rand48_(static_cast<std::uint32_t>(seed)), system_(seed ^ 0x9E3779B97F4A7C15ULL) {}

    int uniformInt(int low, int high) override {
        // The distribution requires low <= high; equal bounds also return here, without advancing
        // the engine.
        if (high <= low) return low;
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    double uniformReal() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    long lrand48() override { return rand48_.next(); }
    std::uint32_t system32() override { return static_cast<std::uint32_t>(system_()); }

private:
    std::mt19937 engine_;
    Rand48 rand48_;
    std::mt19937_64 system_;
};

class SystemRandom : public SeededRandom {
public:
    SystemRandom() : SeededRandom(std::random_device{}()) {}
    std::uint32_t system32() override {
        std::uint32_t value = 0;
        if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
            value = static_cast<std::uint32_t>(std::random_device{}());
        }
        return value;
    }
};

}  // namespace

std::unique_ptr<RandomSource> makeSeededRandom(std::uint64_t seed) { return std::make_unique<SeededRandom>(seed); }
std::unique_ptr<RandomSource> makeSystemRandom() { return std::make_unique<SystemRandom>(); }

}  // namespace engine
