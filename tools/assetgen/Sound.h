// Sound: short, quiet placeholder sounds as PCM WAV data (16-bit mono), one shape per kind.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Value.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

inline constexpr int soundSampleRate = 22050;

// The samples of a kind of sound, at `soundSampleRate`, peaking well below full scale.
std::vector<std::int16_t> synthesize(SoundKind kind);

// A RIFF/WAVE file of 16-bit mono PCM samples.
engine::Bytes encodeWav(const std::vector<std::int16_t>& samples, int sampleRate = soundSampleRate);

}  // namespace assetgen
