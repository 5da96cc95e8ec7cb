// Sound.cpp: effects and music through the engine's audio, and the stored music and sound
// choices.
#include "game/app/Sound.h"

#include "engine/runtime/Runtime.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"

namespace sound {

namespace {

engine::AudioEngine* audio() { return engine::Runtime::current().audio(); }
engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

// On by default: a key never stored reads as true, and so does the absence of a store.
bool storedChoice(const char* key) {
    engine::SettingsStore* settings = store();
    return !settings || settings->getBool(key, true);
}

void storeChoice(const char* key, bool on) {
    if (engine::SettingsStore* settings = store()) {
        settings->setBool(key, on);
        // Flushed at once, so the choice does not wait for a later write.
        settings->flush();
    }
}

// Sets the volume as well as pausing, because playEffect() tests the volume to decide whether to
// start a new effect.
void applySound(bool on) {
    engine::AudioEngine* a = audio();
    if (!a) return;
    a->setEffectsVolume(on ? 1.0f : 0.0f);
    if (on)
        a->resumeAllEffects();
    else
        a->pauseAllEffects();
}

}  // namespace

void playEffect(const std::string& path) {
    engine::AudioEngine* a = audio();
    // Tests the engine's volume, not the stored choice, so with sound off no effect is started at
    // all.
    if (a && a->effectsVolume() > 0) a->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void playMusic(const std::string& path) {
    engine::AudioEngine* a = audio();
    if (!a) return;
    // With music off the track is only cued, which gives setMusicOn(true) something to resume
    // later.
    if (isMusicOn())
        a->playMusic(path, true);
    else
        a->cueMusic(path, true);
}

void stopMusic() {
    if (engine::AudioEngine* a = audio()) a->stopMusic();
}

bool isMusicOn() { return storedChoice(storeKeys::musicEnable); }
bool isSoundOn() { return storedChoice(storeKeys::soundEnable); }

// The choice is stored before the engine is looked up, so it is kept even when there is no audio.
void setMusicOn(bool on) {
    storeChoice(storeKeys::musicEnable, on);
    engine::AudioEngine* a = audio();
    if (!a) return;
    if (on)
        a->resumeMusic();
    else
        a->pauseMusic();
}

void setSoundOn(bool on) {
    storeChoice(storeKeys::soundEnable, on);
    applySound(on);
}

// Only effects are handled here; playMusic() reads the music choice itself each time.
void applyStoredChoices() { applySound(isSoundOn()); }

void pauseForBackground() {
    if (engine::AudioEngine* a = audio()) {
        a->pauseMusic();
        a->pauseAllEffects();
    }
}

// Pausing changes no stored choice, so reading the choices again is enough to know what to resume.
// With music off and sound on, only the effects continue.
void resumeFromBackground() {
    engine::AudioEngine* a = audio();
    if (!a) return;
    if (isMusicOn()) a->resumeMusic();
    if (isSoundOn()) a->resumeAllEffects();
}

}  // namespace sound
