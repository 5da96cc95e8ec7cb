// Sound: the game's sound effects, each made in code for its moment from oscillators, noise,
// envelopes and filters, brought to one loudness, and the WAV container they ship in.
#pragma once

#include <vector>

#include "engine/core/Value.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

// Effects and jingles: mono at the rate the mixer plays at, so nothing is resampled.
inline constexpr int soundSampleRate = 44100;

// The finished samples (-1..1) of an effect at `soundSampleRate`.
std::vector<double> synthesize(SoundKind kind);

// The loudness an effect is heard at: the highest RMS over 50 ms windows, with the deep bass
// (which a phone hardly plays) filtered out first.
double effectLoudness(const std::vector<double>& samples, int sampleRate);

// Brings a short sound to the effects' one loudness (peaks held below full scale) and fades its
// first and last milliseconds, so it starts and ends at exactly zero.
void finishEffect(std::vector<double>& samples, int sampleRate);

// A RIFF/WAVE file of 16-bit mono PCM.
engine::Bytes encodeWav(const std::vector<double>& samples, int sampleRate = soundSampleRate);

}  // namespace assetgen
