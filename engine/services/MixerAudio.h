// MixerAudio: the desktop's real sound through the window module's mixer — looping music, effects
// with their gain and pan, pausing and resuming. Without a sound device (or without the module)
// it keeps the state and plays nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/services/AudioEngine.h"

namespace engine {

class FileSystem;
class SoundDevice;

// Owns the process's one mixer device: create one at a time, on the main thread.
class MixerAudio final : public AudioEngine {
public:
    // Sounds are read through `files`, which must outlive this engine. Opens the device; when
    // there is none or the window module cannot be loaded, logs one line and keeps the state only.
    explicit MixerAudio(const FileSystem& files);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // A sound is read by content, whatever its name says (the pack's ".mp3" files hold WAV
    // data). A missing or unreadable one logs once and plays nothing.
    void playMusic(const std::string& path, bool loop) override;
    void cueMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    // Music is set and not paused; on a device, it is also still sounding.
    bool isMusicPlaying() const override;

    // Ids count up from 1; 0 when nothing was played (a missing sound, no free channel, shut down).
    // The pitch is not applied: the mixer plays every sound at its own pitch.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    float effectsVolume() const override { return effectsVolume_; }
    // Clamped to 0..1; effects already sounding follow it.
    void setEffectsVolume(float volume) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    void shutDown() override;

    bool hasDevice() const { return device_ != nullptr; }
    bool isShutDown() const { return shutDown_; }
    // The music set to play, paused or not; empty when none.
    const std::string& musicPath() const { return musicPath_; }
    bool effectsPaused() const { return effectsPaused_; }
    // On a device: effects sounding now, not paused. Without one: 0.
    int effectsSounding() const;
    // The level (0..1, gain times the effects volume) the device plays an effect at; absent
    // once it has finished, or without a device.
    std::optional<float> effectLevel(unsigned id) const;

private:
    // The device's number for the effect; 0 when it cannot be played.
    int effect(const std::string& path);
    std::optional<Bytes> readSound(const std::string& path);
    void forgetMusic();
    void applyLevel(int channel);

    const FileSystem& files_;
    std::unique_ptr<SoundDevice> device_;
    bool shutDown_ = false;
    float effectsVolume_ = 1;
    bool effectsPaused_ = false;
    unsigned nextId_ = 1;

    std::string musicPath_;
    bool musicPaused_ = false;
    bool musicLoaded_ = false;
    Bytes musicBytes_;  // the mixer streams music from these bytes while it plays

    std::map<std::string, int> effects_;
    std::set<std::string> unplayable_;
    struct Channel {
        unsigned id = 0;
        float gain = 1;
    };
    std::vector<Channel> channels_;
};

}  // namespace engine
