// Sound.cpp: effects and music through the engine's audio.
#include "game/app/Sound.h"

#include "engine/runtime/Runtime.h"
#include "engine/services/AudioEngine.h"

namespace sound {

namespace {
engine::AudioEngine* audio() { return engine::Runtime::current().audio(); }
}  // namespace

void playEffect(const std::string& path) {
    engine::AudioEngine* a = audio();
    if (a && a->effectsVolume() > 0) a->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void playMusic(const std::string& path) {
    if (engine::AudioEngine* a = audio()) a->playMusic(path, true);
}

void stopMusic() {
    if (engine::AudioEngine* a = audio()) a->stopMusic();
}

}  // namespace sound
