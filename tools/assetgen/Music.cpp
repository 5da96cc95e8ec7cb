// Music.cpp: the score's notes as timed synthesizer events, the passes a loop is cut from, and
// the loudness music and jingles are brought to.
#include "tools/assetgen/Music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Sound.h"

namespace assetgen {

std::size_t frameOf(const Score& score, long tick) {
    return static_cast<std::size_t>(std::llround(score.seconds(tick) * musicSampleRate));
}

namespace {

constexpr int rate = musicSampleRate;
constexpr int drumChannel = 9;
// The music's average level (RMS), about -22 dBFS: under the effects, which stand out of it.
constexpr double musicTarget = 0.08;
constexpr double peakLimit = 0.89;
// How long the start of a loop is blended with what truly follows its end (the reverb's slow
// shimmer is not quite the same pass to pass).
constexpr std::size_t seamFrames = rate / 20;
// A jingle's last notes may ring this long past its written end.
constexpr std::size_t longestTail = rate * 3 / 2;

struct Event {
    enum Kind { NoteOff, PedalUp, PedalDown, NoteOn };  // the order of events on one frame
    std::size_t frame;
    Kind kind;
    int channel;
    int key;
    int velocity;
};

int channelOf(const Score& score, std::size_t instrument) {
    if (score.instruments[instrument].drums) return drumChannel;
    int channel = 0;
    for (std::size_t i = 0; i < instrument; ++i)
        if (!score.instruments[i].drums) ++channel;
    return channel >= drumChannel ? channel + 1 : channel;
}

std::vector<Event> eventsOf(const Score& score, int passes) {
    std::vector<Event> events;
    const std::size_t pass = frameOf(score, score.length);
    for (int p = 0; p < passes; ++p) {
        const std::size_t offset = pass * static_cast<std::size_t>(p);
        for (const auto& note : score.notes) {
            int channel = channelOf(score, static_cast<std::size_t>(note.instrument));
            events.push_back({offset + frameOf(score, note.start), Event::NoteOn, channel, note.key, note.velocity});
            events.push_back({offset + frameOf(score, note.start + note.length), Event::NoteOff, channel, note.key, 0});
        }
        for (const auto& pedal : score.pedals)
            events.push_back({offset + frameOf(score, pedal.at), pedal.down ? Event::PedalDown : Event::PedalUp,
                              channelOf(score, static_cast<std::size_t>(pedal.instrument)), 0, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
    });
    return events;
}

double raisedCosine(std::size_t i, std::size_t length) {
    return 0.5 - 0.5 * std::cos(3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(length));
}

// A synthesizer with the soundfont loaded, freed when it goes.
class Synth {
public:
    Synth(const std::string& soundfont, std::string& error) {
        // FluidSynth's notes on what it loads would fill the build's output; its errors still show.
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", rate);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        // Samples are loaded as instruments are chosen: only those a score plays, and on this
        // thread (loading the whole soundfont spreads over threads of its own).
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        fluid_settings_setint(settings_, "synth.chorus.active", 1);
        // A small, warm hall.
        fluid_settings_setnum(settings_, "synth.reverb.room-size", 0.6);
        fluid_settings_setnum(settings_, "synth.reverb.damp", 0.4);
        fluid_settings_setnum(settings_, "synth.reverb.width", 0.9);
        fluid_settings_setnum(settings_, "synth.reverb.level", 0.6);
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            error = "the synthesizer cannot be started";
        else if (fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED)
            error = "the soundfont " + soundfont + " cannot be loaded";
    }
    ~Synth() {
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // The first `total` frames (stereo) of `passes` repeats of the score played back to back.
    std::vector<float> render(const Score& score, int passes, std::size_t total);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

std::vector<float> Synth::render(const Score& score, int passes, std::size_t total) {
    for (std::size_t i = 0; i < score.instruments.size(); ++i) {
        const ScoreInstrument& instrument = score.instruments[i];
        int channel = channelOf(score, i);
        fluid_synth_bank_select(synth_, channel, instrument.bank);
        fluid_synth_program_change(synth_, channel, instrument.program);
        fluid_synth_cc(synth_, channel, 7, instrument.volume);
        fluid_synth_cc(synth_, channel, 10, static_cast<int>(std::lround(64 + 63 * instrument.pan)));
        fluid_synth_cc(synth_, channel, 91, instrument.reverb);
        fluid_synth_cc(synth_, channel, 93, instrument.chorus);
    }
    std::vector<float> left(total), right(total);
    std::size_t done = 0;
    auto renderTo = [&](std::size_t frame) {
        while (done < std::min(frame, total)) {
            int count = static_cast<int>(std::min<std::size_t>(std::min(frame, total) - done, 4096));
            fluid_synth_write_float(synth_, count, left.data() + done, 0, 1, right.data() + done, 0, 1);
            done += static_cast<std::size_t>(count);
        }
    };
    bool pedalDown[16] = {};
    for (const auto& event : eventsOf(score, passes)) {
        if (event.frame >= total) break;
        renderTo(event.frame);
        switch (event.kind) {
            case Event::NoteOn:
                fluid_synth_noteon(synth_, event.channel, event.key, event.velocity);
                break;
            case Event::NoteOff:
                fluid_synth_noteoff(synth_, event.channel, event.key);
                break;
            case Event::PedalDown:
                if (pedalDown[event.channel]) fluid_synth_cc(synth_, event.channel, 64, 0);
                fluid_synth_cc(synth_, event.channel, 64, 127);
                pedalDown[event.channel] = true;
                break;
            case Event::PedalUp:
                fluid_synth_cc(synth_, event.channel, 64, 0);
                pedalDown[event.channel] = false;
                break;
        }
    }
    renderTo(total);
    std::vector<float> stereo(total * 2);
    for (std::size_t i = 0; i < total; ++i) {
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    return stereo;
}

}  // namespace

Pcm playScore(const Score& score, const std::string& soundfont, std::string& error) {
    Pcm pcm;
    Synth synth(soundfont, error);
    if (!error.empty() || score.length <= 0) return pcm;
    const std::size_t pass = frameOf(score, score.length);
    if (score.loop) {
        // The second of three passes: its start already holds the first one's tails, and the
        // first frames are blended from the third pass, which is what follows its last frame.
        std::vector<float> played = synth.render(score, 3, 2 * pass + seamFrames);
        pcm.channels = 2;
        pcm.samples.assign(played.begin() + static_cast<std::ptrdiff_t>(2 * pass),
                           played.begin() + static_cast<std::ptrdiff_t>(4 * pass));
        for (std::size_t i = 0; i < seamFrames && i < pass; ++i) {
            double w = raisedCosine(i, seamFrames);
            for (std::size_t c = 0; c < 2; ++c) {
                float& sample = pcm.samples[2 * i + c];
                sample = static_cast<float>(w * sample + (1 - w) * played[2 * (2 * pass + i) + c]);
            }
        }
        double sum = 0, peak = 0;
        for (float s : pcm.samples) {
            sum += static_cast<double>(s) * s;
            peak = std::max(peak, static_cast<double>(std::abs(s)));
        }
        double rms = std::sqrt(sum / static_cast<double>(pcm.samples.size()));
        if (rms > 0) {
            double gain = std::min(musicTarget / rms, peakLimit / peak);
            for (float& s : pcm.samples) s = static_cast<float>(s * gain);
        }
        return pcm;
    }
    std::vector<float> played = synth.render(score, 1, pass + longestTail);
    std::vector<double> mono(played.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5 * (played[2 * i] + played[2 * i + 1]);
    // The tail ends where the last 50 ms stay 50 dB under the jingle's peak.
    double peak = 0;
    for (double s : mono) peak = std::max(peak, std::abs(s));
    std::size_t end = mono.size();
    const std::size_t block = rate / 20;
    while (end > pass + block) {
        double loudest = 0;
        for (std::size_t i = end - block; i < end; ++i) loudest = std::max(loudest, std::abs(mono[i]));
        if (loudest > peak * 3e-3) break;
        end -= block;
    }
    mono.resize(end);
    finishEffect(mono, rate);
    pcm.samples.assign(mono.begin(), mono.end());
    return pcm;
}

}  // namespace assetgen
