// SoundDevice: what the window module gives the engine for sound, a mixer with a few channels
// for effects and one music stream. Only virtual calls cross it, so the module needs nothing of
// the engine and the engine nothing of SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// Main thread only. Levels are 0..1 (out of range is clamped; NaN is 0).
class SoundDevice {
public:
    // Halts everything, frees every sound and closes the device.
    virtual ~SoundDevice() = default;

    virtual int channels() const = 0;

    // An effect decoded whole from `bytes` (the format told from them), kept until the device
    // goes: its number counts up from 1; 0 with `error` set when it cannot be decoded.
    virtual int loadEffect(const std::uint8_t* bytes, std::size_t size, std::string* error) = 0;
    // False when the channel or the effect is not there or the device refuses.
    virtual bool playEffect(int channel, int effect, bool loop) = 0;
    virtual bool channelPlaying(int channel) const = 0;
    virtual void setChannelLevel(int channel, float level) = 0;
    virtual float channelLevel(int channel) const = 0;
    // Each side's share, 0..255.
    virtual void setChannelPanning(int channel, std::uint8_t left, std::uint8_t right) = 0;
    // Channels playing and not paused.
    virtual int channelsSounding() const = 0;
    virtual void pauseChannels() = 0;
    virtual void resumeChannels() = 0;
    virtual void haltChannels() = 0;

    // The music is streamed from `bytes` while it plays: the caller keeps them until
    // `freeMusic` or a new `loadMusic`. False with `error` set when they cannot be decoded.
    virtual bool loadMusic(const std::uint8_t* bytes, std::size_t size, std::string* error) = 0;
    // Halts and frees the music loaded.
    virtual void freeMusic() = 0;
    virtual bool playMusic(bool loop, std::string* error) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Sounding or paused, not yet ended.
    virtual bool musicPlaying() const = 0;
    virtual float musicLevel() const = 0;
    virtual void setMusicLevel(float level) = 0;
};

// The module's factory: the process's one mixer device with `channels` channels for effects,
// or null with `error` set when there is no sound device.
using OpenSoundDevice = SoundDevice*(int channels, std::string* error);
inline constexpr const char* openSoundDeviceName = "tello_open_sound_device";

}  // namespace engine
