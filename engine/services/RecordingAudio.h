// RecordingAudio: the headless audio backend. It plays nothing and keeps what the game asked
// for — the music, every effect with its settings and time, the volume, pauses — for tests.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioEngine.h"

namespace engine {

class Clock;

class RecordingAudio final : public AudioEngine {
public:
    struct Music {
        std::string path;
        bool loop = false;
        bool paused = false;
    };
    struct Effect {
        unsigned id = 0;
        std::string path;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        double time = 0;       // the clock's time when it was played
        bool stopped = false;  // by stopAllEffects or shutDown
    };

    // Effect times are read from `clock`, which must outlive the recorder. A sound the
    // runtime's files do not hold is still recorded, with a log line the first time.
    explicit RecordingAudio(const Clock& clock);

    void playMusic(const std::string& path, bool loop) override;
    void cueMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

    // Ids count up from 1. After shutDown nothing is recorded and the id is 0.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    float effectsVolume() const override { return effectsVolume_; }
    // Clamped to 0..1.
    void setEffectsVolume(float volume) override;
    void pauseAllEffects() override { effectsPaused_ = true; }
    void resumeAllEffects() override { effectsPaused_ = false; }
    void stopAllEffects() override;

    void shutDown() override;

    // The music set to play (paused or not); absent when none or after stopMusic.
    const std::optional<Music>& music() const { return music_; }
    const std::vector<Effect>& effects() const { return effects_; }
    // Effects are kept for effects() unless this is turned off; a long run keeps none, so that
    // its memory stays flat (ids still count up).
    void setKeepsEffects(bool keeps) { keepsEffects_ = keeps; }
    bool effectsPaused() const { return effectsPaused_; }
    bool isShutDown() const { return shutDown_; }

private:
    void checkExists(const std::string& path);

    const Clock& clock_;
    std::set<std::string> missing_;
    std::optional<Music> music_;
    std::vector<Effect> effects_;
    float effectsVolume_ = 1;
    bool effectsPaused_ = false;
    bool shutDown_ = false;
    bool keepsEffects_ = true;
    unsigned nextId_ = 1;
};

}  // namespace engine
