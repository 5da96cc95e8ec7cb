// Vorbis: the Ogg Vorbis container the music loops ship in (the mixer plays it; it keeps a
// minute of stereo music under a megabyte), and its decoder for the pack's checks.
#pragma once

#include <optional>

#include "engine/core/Value.h"
#include "tools/assetgen/Music.h"

namespace assetgen {

// Encodes at a quality of 0.3 on Vorbis's -0.1..1 scale (about 110 kbit/s for stereo). The same
// samples give the same bytes.
engine::Bytes encodeVorbis(const Pcm& pcm);

// Absent when the bytes are not an Ogg Vorbis stream.
std::optional<Pcm> decodeVorbis(const engine::Bytes& bytes);

}  // namespace assetgen
