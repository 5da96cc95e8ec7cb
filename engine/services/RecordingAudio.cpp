// RecordingAudio.cpp: the recorder's bookkeeping.
#include "engine/services/RecordingAudio.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

// Turns audio requests into plain state instead of sound. Music is one slot that each new request
// overwrites, while effects are appended to a list, stamped with the clock's time. Once shut down,
// play and cue requests return before changing anything.
RecordingAudio::RecordingAudio(const Clock& clock) : clock_(clock) {}

void RecordingAudio::checkExists(const std::string& path) {
    FileSystem* files = Runtime::exists() ? Runtime::current().files() : nullptr;
    // The tests run in order: a path enters the set only after the lookup fails, and insert
    // reports false for a repeat, which keeps the log to one line per path.
    if (!files || files->exists(path) || !missing_.insert(path).second) return;
    log("Sound not found: %s", path.c_str());
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    if (shutDown_) return;
    checkExists(path);
    music_ = Music{path, loop, false};
}

void RecordingAudio::cueMusic(const std::string& path, bool loop) {
    if (shutDown_) return;
    checkExists(path);
    // Starts out paused, so isMusicPlaying stays false until resumeMusic clears the flag.
    music_ = Music{path, loop, true};
}

void RecordingAudio::stopMusic() { music_.reset(); }

void RecordingAudio::pauseMusic() {
    if (music_) music_->paused = true;
}

void RecordingAudio::resumeMusic() {
    if (music_) music_->paused = false;
}

bool RecordingAudio::isMusicPlaying() const { return music_ && !music_->paused; }

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (shutDown_) return 0;
    checkExists(path);
    Effect effect;
    effect.id = nextId_++;
    effect.path = path;
    effect.loop = loop;
    effect.pitch = pitch;
    effect.pan = pan;
    effect.gain = gain;
    effect.time = clock_.now();
    if (keepsEffects_) effects_.push_back(effect);
    return effect.id;
}

void RecordingAudio::setEffectsVolume(float volume) {
    // Written so that NaN becomes 0 as well.
    effectsVolume_ = volume > 0 ? std::min(volume, 1.0f) : 0.0f;
}

void RecordingAudio::stopAllEffects() {
    // Entries are marked, not erased, so effects() still lists them afterwards.
    for (Effect& effect : effects_) effect.stopped = true;
}

void RecordingAudio::shutDown() {
    stopMusic();
    stopAllEffects();
    shutDown_ = true;
}

}  // namespace engine
