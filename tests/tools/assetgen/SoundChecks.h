// SoundChecks: what the sound tests measure, written apart from the code that makes the sounds
// (a WAV reader, the loudest stretch, where the energy lies in the spectrum, how smoothly a
// loop's end runs into its start), and two small scores they play.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Value.h"

namespace assetgen::testing {

struct Wave {
    int rate = 0;
    int channels = 0;
    std::vector<double> samples;  // -1..1, channels interleaved

    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0; }
    std::vector<double> channel(int c) const {
        std::vector<double> out(frames());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = samples[i * static_cast<std::size_t>(channels) + c];
        return out;
    }
    // The channels averaged.
    std::vector<double> mono() const {
        std::vector<double> out(frames());
        for (int c = 0; c < channels; ++c) {
            auto one = channel(c);
            for (std::size_t i = 0; i < out.size(); ++i) out[i] += one[i] / channels;
        }
        return out;
    }
};

// A 16-bit PCM RIFF/WAVE file; absent when the bytes are anything else.
inline std::optional<Wave> readWav(const engine::Bytes& b) {
    auto u32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
    auto tag = [&](std::size_t at, const char* name) { return std::equal(name, name + 4, b.begin() + at); };
    if (b.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE") || u32(4) != b.size() - 8) return std::nullopt;
    Wave wave;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::size_t size = u32(at + 4), body = at + 8;
        if (body + size > b.size()) return std::nullopt;
        if (tag(at, "fmt ")) {
            if (size < 16 || u16(body) != 1 || u16(body + 14) != 16) return std::nullopt;
            wave.channels = u16(body + 2);
            wave.rate = static_cast<int>(u32(body + 4));
            format = true;
        } else if (tag(at, "data") && format) {
            for (std::size_t i = body; i + 1 < body + size; i += 2)
                wave.samples.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0);
            return wave;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// The highest RMS over `window` seconds.
inline double loudestRms(const std::vector<double>& x, int rate, double window = 0.1) {
    auto n = static_cast<std::size_t>(window * rate);
    double sum = 0, loudest = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * x[i];
        if (i >= n) sum -= x[i - n] * x[i - n];
        loudest = std::max(loudest, std::sqrt(std::max(0.0, sum) / static_cast<double>(n)));
    }
    return loudest;
}

inline double rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The share of the sound's energy in each octave from 62.5 Hz up to 16 kHz (below and above
// go to the end bands).
inline std::vector<double> octaveShares(const std::vector<double>& x, int rate) {
    std::size_t n = 1;
    while (n < x.size()) n *= 2;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length *= 2) {
        std::complex<double> step = std::polar(1.0, -2 * 3.14159265358979323846 / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                auto u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
    std::vector<double> bands(9);
    double total = 0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        double frequency = static_cast<double>(k) * rate / static_cast<double>(n);
        int band = std::clamp(static_cast<int>(std::floor(std::log2(frequency / 62.5))), 0, 8);
        double energy = std::norm(a[k]);
        bands[static_cast<std::size_t>(band)] += energy;
        total += energy;
    }
    for (double& share : bands) share /= total > 0 ? total : 1;
    return bands;
}

// How far the jump from a loop's last sample to its first stands out of the piece's own
// sample-to-sample movement: the bend there (second difference) over the RMS of the bends
// everywhere. A click is a bend many times the usual one.
inline double seamBend(const std::vector<double>& x) {
    std::size_t n = x.size();
    if (n < 3) return 0;
    auto at = [&](std::size_t i) { return x[i % n]; };
    double sum = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        double bend = x[i + 1] - 2 * x[i] + x[i - 1];
        sum += bend * bend;
    }
    double usual = std::sqrt(sum / static_cast<double>(n - 2));
    double seam = std::max(std::abs(at(n + 1) - 2 * at(n) + at(n - 1)), std::abs(at(n) - 2 * at(n - 1) + at(n - 2)));
    return usual > 0 ? seam / usual : 0;
}

// A two-bar loop that starts with a rest while its last chord, held by the pedal, rings on.
inline constexpr const char* loopScore =
    "tempo 120\nmetre 4/4\nform loop\n"
    "instrument piano program=1 reverb=100 chorus=100\n"
    "instrument drums kit=1\n"
    "section a\n"
    "piano: r:4 e5:8 g5 c6:2 | ped a3+c4+e4:4 a4:8 c5 e5:2 |\n"
    "drums: r:4 hat snare hat | kick:4 hat snare hat |\n"
    "end\n"
    "play a\n";

// One bar on a marimba.
inline constexpr const char* jingleScore =
    "tempo 150\nmetre 4/4\nform jingle\n"
    "instrument marimba program=13\n"
    "section a\n"
    "marimba: f c5:8 e5 g5 c6 e5 g5 c6+e6:4 |\n"
    "end\n"
    "play a\n";

}  // namespace assetgen::testing
