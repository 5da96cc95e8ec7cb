// AudioEngine: background music and sound effects. Headless runs use a recorder that keeps
// what plays; the desktop plays real sound.
#pragma once

#include <string>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void playMusic(const std::string& path, bool loop) = 0;
    // Sets the music as playMusic does but paused before a sample of it is heard: resumeMusic
    // starts it (a game whose player turned music off still knows what would play).
    virtual void cueMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;

    // Plays a one-shot (or looping) effect; returns an id for it.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual float effectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;

    // Stops everything and releases the device.
    virtual void shutDown() = 0;
};

}  // namespace engine
