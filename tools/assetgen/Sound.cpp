// Sound.cpp: synthesis of the placeholder sounds and the WAV container.
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen {

namespace {

constexpr double pi = 3.14159265358979323846;
// A quarter of full scale: audible, never loud.
constexpr double peak = 0.25 * 32767;

struct Note {
    double start;      // seconds
    double length;     // seconds
    double frequency;  // Hz
};

// Sine notes with a quick attack and an exponential fade, mixed into `out`.
void addNotes(std::vector<double>& out, const std::vector<Note>& notes, double level) {
    for (const auto& note : notes) {
        auto first = static_cast<std::size_t>(note.start * soundSampleRate);
        auto count = static_cast<std::size_t>(note.length * soundSampleRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            double t = static_cast<double>(i) / soundSampleRate;
            double attack = std::min(1.0, t / 0.005);
            double fade = std::exp(-4.0 * t / note.length);
            out[first + i] += level * attack * fade * std::sin(2 * pi * note.frequency * t);
        }
    }
}

// A fixed pseudo-random sequence in [-1, 1), so every run writes the same bytes.
class Noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

// Four bars of soft broken chords (one chord a bar) that loop without a click.
std::vector<double> arpeggio(const std::vector<std::array<double, 3>>& chords) {
    std::vector<double> out(static_cast<std::size_t>(chords.size() * soundSampleRate));
    std::vector<Note> notes;
    for (std::size_t bar = 0; bar < chords.size(); ++bar)
        for (int step = 0; step < 4; ++step)
            notes.push_back({static_cast<double>(bar) + step * 0.25, 0.3, chords[bar][step % 3] * (step == 3 ? 2 : 1)});
    addNotes(out, notes, 0.5);
    std::size_t edge = soundSampleRate / 100;
    for (std::size_t i = 0; i < edge && i < out.size(); ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / edge;
    return out;
}

std::vector<double> render(SoundKind kind) {
    auto seconds = [](double s) { return std::vector<double>(static_cast<std::size_t>(s * soundSampleRate)); };
    switch (kind) {
        case SoundKind::Tap: {
            auto out = seconds(0.08);
            addNotes(out, {{0, 0.08, 880}}, 1.0);
            return out;
        }
        case SoundKind::Click: {
            auto out = seconds(0.03);
            Noise noise;
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = noise.next() * std::exp(-static_cast<double>(i) / (0.004 * soundSampleRate));
            return out;
        }
        case SoundKind::Ding: {
            auto out = seconds(0.25);
            addNotes(out, {{0, 0.25, 1320}}, 0.8);
            return out;
        }
        case SoundKind::Chime: {
            auto out = seconds(0.45);
            addNotes(out, {{0, 0.2, 660}, {0.12, 0.33, 990}}, 0.7);
            return out;
        }
        case SoundKind::Buzz: {
            auto out = seconds(0.25);
            for (std::size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / soundSampleRate;
                double square = std::sin(2 * pi * 140 * t) >= 0 ? 1.0 : -1.0;
                out[i] = 0.6 * square * (1.0 - t / 0.25);
            }
            return out;
        }
        case SoundKind::Whoosh: {
            auto out = seconds(0.35);
            Noise noise;
            double smooth = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / soundSampleRate;
                smooth += 0.15 * (noise.next() - smooth);
                out[i] = 2.5 * smooth * std::sin(pi * t / 0.35);
            }
            return out;
        }
        case SoundKind::Boom: {
            auto out = seconds(0.4);
            Noise noise;
            double smooth = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / soundSampleRate;
                smooth += 0.08 * (noise.next() - smooth);
                out[i] = (3.0 * smooth + 0.5 * std::sin(2 * pi * 60 * t)) * std::exp(-t / 0.1);
            }
            return out;
        }
        case SoundKind::Music:
            return arpeggio({{262, 330, 392}, {220, 262, 330}, {175, 220, 262}, {196, 247, 294}});
        case SoundKind::Tune:
            return arpeggio({{220, 262, 330}, {175, 220, 262}, {196, 247, 294}, {165, 196, 247}});
    }
    return {};
}

void putU32(engine::Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putU16(engine::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(engine::Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::int16_t> synthesize(SoundKind kind) {
    std::vector<double> wave = render(kind);
    std::vector<std::int16_t> samples(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(wave[i], -1.0, 1.0) * peak));
    return samples;
}

engine::Bytes encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    engine::Bytes out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    putU32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, static_cast<std::uint32_t>(sampleRate));
    putU32(out, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    putU16(out, 2);                                           // bytes per frame
    putU16(out, 16);                                          // bits per sample
    putTag(out, "data");
    putU32(out, dataSize);
    for (auto s : samples) putU16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace assetgen
