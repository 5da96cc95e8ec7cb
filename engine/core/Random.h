// Random: the three random sources the game draws from, behind one seam so that tests and
// replays can seed them: the engine's uniform generator, the C library's 48-bit linear
// congruential generator, and the system's 32-bit random source.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform integer in [low, high], both included; `low` when the range is empty.
    virtual int uniformInt(int low, int high) = 0;
    // Uniform real in [0, 1).
    virtual double uniformReal() = 0;
    // The 48-bit generator: a non-negative 31-bit integer, as the C library's lrand48 gives.
    virtual long lrand48() = 0;
    // A 32-bit value from the system's random source.
    virtual std::uint32_t system32() = 0;
};

// Deterministic for a given seed: every source derives from it.
std::unique_ptr<RandomSource> makeSeededRandom(std::uint64_t seed);
// Seeded from the system at creation; `system32` reads the operating system's source.
std::unique_ptr<RandomSource> makeSystemRandom();

// The 48-bit generator itself: X := (0x5DEECE66D * X + 0xB) mod 2^48, result X >> 17.
class Rand48 {
public:
    explicit Rand48(std::uint32_t seed) { this->seed(seed); }
    void seed(std::uint32_t seed) { state_ = (static_cast<std::uint64_t>(seed) << 16) | 0x330E; }
    long next() {
        state_ = (0x5DEECE66DULL * state_ + 0xBULL) & ((1ULL << 48) - 1);
        return static_cast<long>(state_ >> 17);
    }

private:
    std::uint64_t state_ = 0;
};

}  // namespace engine
