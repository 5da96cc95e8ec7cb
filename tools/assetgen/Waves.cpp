// Waves.cpp: oscillators, noise, envelopes and filters.
#include "tools/assetgen/Waves.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Makes samples one call at a time: noise, oscillators and filters carry state from call to call,
// while the envelopes depend on their arguments alone. An object therefore serves one voice,
// called once per sample in order.
double Noise::next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits fit a double exactly; dividing by 2^52 gives 0 up to 2, and subtracting 1
    // centres it.
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 52) - 1.0;
}

// Returns the phase from before the step, so a new oscillator starts at 0. The wrap keeps the
// phase below one cycle without a jump when the frequency changes.
double Oscillator::advance(double frequency) {
    double phase = phase_;
    phase_ += frequency * step_;
    phase_ -= std::floor(phase_);
    return phase;
}

double Oscillator::sine(double frequency) { return std::sin(2 * pi * advance(frequency)); }

double Oscillator::softSquare(double frequency, int harmonics) {
    double phase = advance(frequency);
    double sum = 0;
    // Odd harmonics at 1/n, the highest ones tapered so the edge stays soft.
    for (int k = 0; k < harmonics; ++k) {
        int n = 2 * k + 1;
        double taper = 1.0 - 0.5 * k / std::max(1, harmonics);
        sum += taper * std::sin(2 * pi * n * phase) / n;
    }
    return sum * 4 / pi;
}

double strike(double t, double attack, double decay) {
    if (t < 0) return 0;
    // An attack of 0 never reaches this division, since t is then not below it.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double glide(double t, double from, double to, double time) {
    if (t >= time) return to;
    // Equal times give equal ratios: from 200 to 800, the halfway value is 400.
    return from * std::pow(to / from, std::max(0.0, t) / time);
}

double hump(double t, double length) {
    if (t <= 0 || t >= length) return 0;
    return std::sin(pi * t / length);
}

OnePole::OnePole(double cutoff, int sampleRate) : rate_(sampleRate) { setCutoff(cutoff); }

void OnePole::setCutoff(double cutoff) { coefficient_ = 1.0 - std::exp(-2 * pi * cutoff / rate_); }

double OnePole::lowPass(double x) {
    state_ += coefficient_ * (x - state_);
    return state_;
}

void SweepFilter::run(double x, double centre) {
    // The Chamberlin form stays stable while the tuning is below a sixth of the rate.
    double f = 2 * std::sin(pi * std::min(centre, rate_ / 6) / rate_);
    low_ += f * band_;
    double high = x - low_ - damping_ * band_;
    band_ += f * high;
}

double SweepFilter::bandPass(double x, double centre) {
    run(x, centre);
    return band_;
}

double SweepFilter::lowPass(double x, double cutoff) {
    run(x, cutoff);
    return low_;
}

std::vector<double> silence(double seconds, int sampleRate) {
    return std::vector<double>(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
}

}  // namespace assetgen
