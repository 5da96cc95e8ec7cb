// Music: a score played through a General MIDI soundfont (FluidSynth) into samples — a loop as
// one seamless pass in its steady state, a jingle with its last notes ringing out.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Score.h"

namespace assetgen {

// The rate music is rendered at: the mixer's own, so nothing is resampled.
inline constexpr int musicSampleRate = 44100;

// Samples, -1..1, channels interleaved.
struct Pcm {
    int sampleRate = musicSampleRate;
    int channels = 1;
    std::vector<float> samples;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Plays `score` through the soundfont file, loaded for this score alone so that it sounds the
// same whatever was played before it. A loop: stereo, one pass that follows on from itself (what
// sounds at its start includes the last notes' tails), at the music's loudness. A jingle: mono,
// until its notes have died away, finished like an effect. The same score gives the same
// samples every time. Nothing, with `error` set, when the soundfont cannot be loaded.
Pcm playScore(const Score& score, const std::string& soundfont, std::string& error);

// The frame a tick of the score falls on.
std::size_t frameOf(const Score& score, long tick);

}  // namespace assetgen
