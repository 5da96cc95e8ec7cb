// Sound.cpp: the recipe of every effect, the finishing every short sound gets, and the WAV
// container.
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/assetgen/Waves.h"

namespace assetgen {

namespace {

constexpr int rate = soundSampleRate;
// Every effect and jingle is heard at this loudness (see effectLoudness): about -15 dBFS.
constexpr double effectTarget = 0.17;
// Peaks stay below this, well clear of clipping.
constexpr double peakLimit = 0.89;

// Adds `seconds` of `sample(t)` (t from 0) into `out` from `start` seconds on.
template <typename Sample>
void add(std::vector<double>& out, double start, double seconds, Sample sample) {
    auto first = static_cast<std::size_t>(std::lround(start * rate));
    auto count = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i)
        out[first + i] += sample(static_cast<double>(i) / rate);
}

// A struck bell or glass: a few partials, the higher ones dying sooner.
void bell(std::vector<double>& out, double start, double frequency, double level, double decay) {
    struct Partial {
        double ratio, level, decay;
    };
    static const Partial partials[] = {{1, 1.0, 1.0}, {2, 0.3, 0.5}, {3, 0.12, 0.3}, {4.16, 0.06, 0.2}};
    add(out, start, std::min(8 * decay, 2.0), [&](double t) {
        double sum = 0;
        for (const auto& p : partials)
            sum += p.level * strike(t, 0.0015, decay * p.decay) * std::sin(2 * pi * frequency * p.ratio * t);
        return level * sum;
    });
}

// A tile's pop: a sine gliding to its pitch, an overtone that dies sooner, and a tick of
// band-passed noise at the start.
struct Pop {
    double seconds;
    double from, to, glide;  // Hz, Hz, seconds
    double decay;
    double overtone, overtoneLevel, overtoneDecay;  // a ratio to the pitch
    double noiseCentre, noiseLevel, noiseDecay;
};

std::vector<double> pop(const Pop& p) {
    auto out = silence(p.seconds, rate);
    Oscillator body(rate), overtone(rate);
    Noise noise;
    SweepFilter tick(4, rate);
    add(out, 0, p.seconds, [&](double t) {
        double f = glide(t, p.from, p.to, p.glide);
        return body.sine(f) * strike(t, 0.0015, p.decay) +
               p.overtoneLevel * overtone.sine(p.overtone * f) * strike(t, 0.001, p.overtoneDecay) +
               p.noiseLevel * tick.bandPass(noise.next(), p.noiseCentre) * strike(t, 0.0003, p.noiseDecay);
    });
    return out;
}

// Lifting a tile into the answer row: a short, bright pop that rises.
std::vector<double> tap() { return pop({0.11, 520, 880, 0.018, 0.028, 3, 0.3, 0.009, 3500, 0.25, 0.002}); }

// A tile going back home: a softer, lower pop that falls.
std::vector<double> remove() { return pop({0.15, 700, 380, 0.06, 0.04, 1.5, 0.2, 0.025, 500, 0.6, 0.006}); }

// A word found: two bells a fifth apart, rising.
std::vector<double> found() {
    auto out = silence(1.0, rate);
    bell(out, 0, 880.0, 0.8, 0.2);
    bell(out, 0.085, 1318.5, 1.0, 0.25);
    return out;
}

// The level's last word: a rising arpeggio that settles on its chord, with sparkles above.
std::vector<double> perfect() {
    auto out = silence(1.8, rate);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int i = 0; i < 4; ++i) bell(out, 0.07 * i, notes[i], 0.7, 0.3);
    for (double f : notes) bell(out, 0.28, f, 0.3, 0.4);
    bell(out, 0.28, 523.25, 0.35, 0.4);
    Noise noise(7);
    const int sparkles = 14;
    for (int k = 0; k < sparkles; ++k) {
        double start = 0.3 + 0.05 * k + 0.03 * noise.unit();
        double f = 3000 + 3000 * noise.unit();
        double level = 0.15 * (1.0 - static_cast<double>(k) / sparkles);
        add(out, start, 0.15, [=](double t) { return level * strike(t, 0.001, 0.03) * std::sin(2 * pi * f * t); });
    }
    return out;
}

// Not a word: a gentle "uh-uh", two hollow notes falling a third.
std::vector<double> invalid() {
    auto out = silence(0.4, rate);
    struct Tone {
        double start, length, frequency;
    };
    for (const Tone& tone : {Tone{0, 0.13, 329.63}, Tone{0.16, 0.2, 261.63}}) {
        Oscillator wave(rate);
        OnePole soft(1800, rate);
        add(out, tone.start, tone.length, [&](double t) {
            double envelope = std::min({1.0, t / 0.006, (tone.length - t) / 0.04});
            double tremolo = 1 - 0.25 * (0.5 + 0.5 * std::sin(2 * pi * 22 * t));
            double f = glide(t, tone.frequency, tone.frequency * 0.97, tone.length);
            return 0.8 * envelope * tremolo * soft.lowPass(wave.softSquare(f, 6));
        });
    }
    return out;
}

// The tiles whirled round: a swept whoosh with the clack of tiles inside it.
std::vector<double> shuffle() {
    auto out = silence(0.55, rate);
    Noise noise;
    SweepFilter sweep(4, rate);
    add(out, 0, 0.5, [&](double t) {
        double centre = t < 0.22 ? glide(t, 500, 2500, 0.22) : glide(t - 0.22, 2500, 900, 0.23);
        return 2.2 * hump(t, 0.48) * sweep.bandPass(noise.next(), centre);
    });
    const double clacks[] = {0.05, 0.11, 0.17, 0.24, 0.30, 0.37, 0.43};
    for (int k = 0; k < 7; ++k) {
        double f = 1900 + 250 * (k % 3);
        add(out, clacks[k], 0.04, [=](double t) { return 0.7 * strike(t, 0.0005, 0.006) * std::sin(2 * pi * f * t); });
    }
    return out;
}

// A bomb: a deep thump, a burst of noise that darkens as it fades, and a few crackles.
std::vector<double> bomb() {
    auto out = silence(1.1, rate);
    Oscillator sub(rate);
    Noise noise, sparks(11);
    SweepFilter burst(0.8, rate);
    OnePole crackle(2000, rate);
    add(out, 0, 1.1, [&](double t) {
        double thump = sub.sine(glide(t, 110, 38, 0.25)) * strike(t, 0.002, 0.22);
        double roar = burst.lowPass(noise.next(), glide(t, 6000, 250, 0.35)) * strike(t, 0.001, 0.18);
        double spark = sparks.unit() < 0.004 * std::exp(-t / 0.25) ? sparks.next() : 0.0;
        return thump + 0.9 * roar + 0.5 * crackle.highPass(spark);
    });
    return out;
}

// A small button (the cross that closes a panel): a crisp, very short click.
std::vector<double> button() {
    auto out = silence(0.08, rate);
    Oscillator tick(rate);
    Noise noise;
    OnePole air(4000, rate);
    add(out, 0, 0.08, [&](double t) {
        return tick.sine(glide(t, 1600, 1200, 0.01)) * strike(t, 0.0005, 0.014) +
               0.4 * strike(t, 0.0003, 0.004) * std::sin(2 * pi * 3200 * t) +
               0.3 * air.highPass(noise.next()) * strike(t, 0.0002, 0.0015) +
               0.3 * strike(t, 0.001, 0.012) * std::sin(2 * pi * 420 * t);
    });
    return out;
}

// 0 at the ends of a fade, 1 after it: a raised cosine over `length` samples.
double fade(std::size_t i, std::size_t length) {
    if (i >= length) return 1;
    return 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / static_cast<double>(length));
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

std::vector<double> synthesize(SoundKind kind) {
    static const std::map<SoundKind, std::vector<double> (*)()> recipes{
        {SoundKind::Tap, tap},         {SoundKind::Remove, remove},   {SoundKind::Found, found},
        {SoundKind::Perfect, perfect}, {SoundKind::Invalid, invalid}, {SoundKind::Shuffle, shuffle},
        {SoundKind::Bomb, bomb},       {SoundKind::Button, button},
    };
    std::vector<double> out = recipes.at(kind)();
    finishEffect(out, rate);
    return out;
}

double effectLoudness(const std::vector<double>& samples, int sampleRate) {
    OnePole bass(150, sampleRate);
    std::vector<double> heard(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) heard[i] = bass.highPass(samples[i]);
    const auto window = static_cast<std::size_t>(sampleRate / 20);
    const auto hop = static_cast<std::size_t>(sampleRate / 200);
    double loudest = 0;
    for (std::size_t start = 0; start < heard.size(); start += hop) {
        std::size_t end = std::min(heard.size(), start + window);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i) sum += heard[i] * heard[i];
        // A window cut short by the end counts as if the rest were silent.
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)));
        if (end == heard.size()) break;
    }
    return loudest;
}

void finishEffect(std::vector<double>& samples, int sampleRate) {
    if (samples.empty()) return;
    double loudness = effectLoudness(samples, sampleRate);
    double peak = 0;
    for (double s : samples) peak = std::max(peak, std::abs(s));
    if (loudness <= 0 || peak <= 0) return;
    double gain = std::min(effectTarget / loudness, peakLimit / peak);
    // In: a millisecond. Out: a tenth of the sound, 5 to 80 ms, so a tail thins out instead of stopping.
    const auto in = static_cast<std::size_t>(sampleRate / 1000);
    const auto out = std::clamp(samples.size() / 10, static_cast<std::size_t>(sampleRate / 200),
                                static_cast<std::size_t>(sampleRate * 2 / 25));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] *= gain * fade(i, in) * fade(samples.size() - 1 - i, out);
}

engine::Bytes encodeWav(const std::vector<double>& samples, int sampleRate) {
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
    for (double s : samples) {
        auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        putU16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

}  // namespace assetgen
