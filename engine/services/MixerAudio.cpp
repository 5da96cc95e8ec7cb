// MixerAudio.cpp: SDL2_mixer channels for effects, its music stream, and the stand-in state
// kept when the machine has no sound device.
#include "engine/services/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

constexpr int sampleRate = 44100;
constexpr int outputChannels = 2;
constexpr int samplesPerBuffer = 1024;
// Effects that can sound at once; one more is not played.
constexpr int mixingChannels = 16;

// Written so that NaN becomes 0 as well.
float unit(float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; }

int mixerVolume(float level) { return static_cast<int>(std::lround(unit(level) * MIX_MAX_VOLUME)); }

// Full on the side the sound is panned to, fading on the other; 0 is the middle.
void panning(float pan, Uint8& left, Uint8& right) {
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
    right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
}

}  // namespace

MixerAudio::MixerAudio(const FileSystem& files) : files_(files) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no sound device (%s); sounds are kept, not played", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, outputChannels, samplesPerBuffer) != 0) {
        log("Audio: no sound device (%s); sounds are kept, not played", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(mixingChannels)));
    device_ = true;
}

MixerAudio::~MixerAudio() { shutDown(); }

std::optional<Bytes> MixerAudio::readSound(const std::string& path) {
    if (unplayable_.count(path)) return std::nullopt;
    std::optional<Bytes> bytes;
    if (files_.fullPath(path).empty()) {
        log("Sound not found: %s", path.c_str());
    } else if (!(bytes = files_.readBytes(path)) || bytes->empty()) {
        log("Sound cannot be read: %s", path.c_str());
        bytes.reset();
    }
    if (!bytes) unplayable_.insert(path);
    return bytes;
}

Mix_Chunk* MixerAudio::chunk(const std::string& path) {
    auto found = chunks_.find(path);
    if (found != chunks_.end()) return found->second;
    std::optional<Bytes> bytes = readSound(path);
    if (!bytes) return nullptr;
    // The mixer tells the format from the bytes and decodes them whole, so they can go after.
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    Mix_Chunk* loaded = Mix_LoadWAV_RW(source, 0);
    SDL_RWclose(source);
    if (!loaded) {
        log("Sound cannot be decoded: %s (%s)", path.c_str(), Mix_GetError());
        unplayable_.insert(path);
        return nullptr;
    }
    chunks_[path] = loaded;
    return loaded;
}

void MixerAudio::forgetMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicBytes_.clear();
}

void MixerAudio::playMusic(const std::string& path, bool loop) {
    if (shutDown_) return;
    if (device_) {
        if (!music_ || path != musicPath_) {
            forgetMusic();
            musicPath_.clear();
            std::optional<Bytes> bytes = readSound(path);
            if (!bytes) return;
            musicBytes_ = std::move(*bytes);
            // Music is decoded while it plays, from the bytes kept beside it.
            music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size())), 1);
            if (!music_) {
                log("Sound cannot be decoded: %s (%s)", path.c_str(), Mix_GetError());
                unplayable_.insert(path);
                musicBytes_.clear();
                return;
            }
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            log("Music cannot be played: %s (%s)", path.c_str(), Mix_GetError());
            forgetMusic();
            return;
        }
    }
    musicPath_ = path;
    musicPaused_ = false;
}

void MixerAudio::cueMusic(const std::string& path, bool loop) {
    if (shutDown_) return;
    // Started and paused at a music volume of 0, so that a mix the device's thread makes in
    // between holds none of it.
    const int volume = device_ ? Mix_VolumeMusic(-1) : 0;
    if (device_) Mix_VolumeMusic(0);
    playMusic(path, loop);
    pauseMusic();
    if (device_) Mix_VolumeMusic(volume);
}

void MixerAudio::stopMusic() {
    forgetMusic();
    musicPath_.clear();
    musicPaused_ = false;
}

void MixerAudio::pauseMusic() {
    if (musicPath_.empty()) return;
    if (device_) Mix_PauseMusic();
    musicPaused_ = true;
}

void MixerAudio::resumeMusic() {
    if (musicPath_.empty()) return;
    if (device_) Mix_ResumeMusic();
    musicPaused_ = false;
}

bool MixerAudio::isMusicPlaying() const {
    if (musicPath_.empty() || musicPaused_) return false;
    return !device_ || Mix_PlayingMusic() != 0;
}

void MixerAudio::applyLevel(int channel) {
    Mix_Volume(channel, mixerVolume(channels_[static_cast<std::size_t>(channel)].gain * effectsVolume_));
}

unsigned MixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (shutDown_) return 0;
    if (!device_) return nextId_++;
    Mix_Chunk* sound = chunk(path);
    if (!sound) return 0;
    // A free channel is set up before the sound starts, so its first samples are already
    // at the right level and side.
    int channel = -1;
    for (int c = 0; c < static_cast<int>(channels_.size()) && channel < 0; ++c)
        if (!Mix_Playing(c)) channel = c;
    if (channel < 0) return 0;
    channels_[static_cast<std::size_t>(channel)] = Channel{0, unit(gain)};
    applyLevel(channel);
    Uint8 left = 255, right = 255;
    panning(pan, left, right);
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, sound, loop ? -1 : 0) < 0) return 0;
    channels_[static_cast<std::size_t>(channel)].id = nextId_;
    return nextId_++;
}

void MixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    if (!device_) return;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c)
        if (Mix_Playing(c)) applyLevel(c);
}

void MixerAudio::pauseAllEffects() {
    // The mixer marks a paused channel with SDL's time, which reads 0 in SDL's first
    // millisecond: such a channel would go on playing.
    if (device_ && SDL_GetTicks64() == 0) SDL_Delay(1);
    if (device_) Mix_Pause(-1);
    effectsPaused_ = true;
}

void MixerAudio::resumeAllEffects() {
    if (device_) Mix_Resume(-1);
    effectsPaused_ = false;
}

void MixerAudio::stopAllEffects() {
    if (device_) Mix_HaltChannel(-1);
}

int MixerAudio::effectsSounding() const {
    if (!device_) return 0;
    return std::max(0, Mix_Playing(-1) - Mix_Paused(-1));
}

std::optional<float> MixerAudio::effectLevel(unsigned id) const {
    if (!device_ || id == 0) return std::nullopt;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
        if (channels_[static_cast<std::size_t>(c)].id == id && Mix_Playing(c))
            return static_cast<float>(Mix_Volume(c, -1)) / MIX_MAX_VOLUME;
    }
    return std::nullopt;
}

void MixerAudio::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    musicPath_.clear();
    musicPaused_ = false;
    if (!device_) return;
    Mix_HaltChannel(-1);
    forgetMusic();
    for (auto& [path, sound] : chunks_) Mix_FreeChunk(sound);
    chunks_.clear();
    channels_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
}

}  // namespace engine
