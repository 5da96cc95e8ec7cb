// Waves: the building blocks the sound effects are made of — oscillators that glide, noise,
// envelopes and simple filters — all in plain arithmetic, so every run makes the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr double pi = 3.14159265358979323846;

// A fixed pseudo-random sequence in [-1, 1): the same noise every run.
class Noise {
public:
    explicit Noise(std::uint64_t seed = 0x2545F4914F6CDD1DULL) : state_(seed) {}
    double next();
    // In [0, 1).
    double unit() { return 0.5 * (next() + 1.0); }

private:
    std::uint64_t state_;
};

// A phase that advances by a frequency which may change every sample (a glide).
class Oscillator {
public:
    explicit Oscillator(int sampleRate) : step_(1.0 / sampleRate) {}
    // The next sample of a sine at `frequency` Hz.
    double sine(double frequency);
    // A square band-limited to its first odd harmonics (a soft, hollow buzz).
    double softSquare(double frequency, int harmonics);

private:
    double advance(double frequency);
    double step_;
    double phase_ = 0;  // in cycles, 0..1
};

// A quick linear rise over `attack` seconds, then an exponential fall with time constant `decay`.
double strike(double t, double attack, double decay);
// From `from` to `to` (both above 0) in `time` seconds along an exponential curve, then `to`.
double glide(double t, double from, double to, double time);
// 0 at both ends, 1 in the middle: half a sine over `length` seconds.
double hump(double t, double length);

// One-pole low- and high-pass filters, for softening and for thinning.
class OnePole {
public:
    OnePole(double cutoff, int sampleRate);
    void setCutoff(double cutoff);
    double lowPass(double x);
    double highPass(double x) { return x - lowPass(x); }

private:
    double rate_;
    double coefficient_ = 0;
    double state_ = 0;
};

// A state-variable filter whose band-pass centre may move every sample (a sweep).
class SweepFilter {
public:
    SweepFilter(double resonance, int sampleRate) : damping_(1.0 / resonance), rate_(sampleRate) {}
    double bandPass(double x, double centre);
    double lowPass(double x, double cutoff);

private:
    void run(double x, double centre);
    double damping_;
    double rate_;
    double low_ = 0, band_ = 0;
};

// A buffer of `seconds` of silence at `sampleRate`.
std::vector<double> silence(double seconds, int sampleRate);

}  // namespace assetgen
