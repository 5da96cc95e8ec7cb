// MixerAudio.cpp: the mixer's channels for effects, its music stream, and the stand-in state
// kept when the machine has no sound device.
#include "engine/services/MixerAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/desktop/SoundDevice.h"
#include "engine/desktop/WindowModule.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// Effects that can sound at once; one more is not played.
constexpr int mixingChannels = 16;

// Written so that NaN becomes 0 as well.
float unit(float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; }

// Full on the side the sound is panned to, fading on the other; 0 is the middle.
void panning(float pan, std::uint8_t& left, std::uint8_t& right) {
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    left = static_cast<std::uint8_t>(std::lround(255 * std::min(1.0f, 1 - p)));
    right = static_cast<std::uint8_t>(std::lround(255 * std::min(1.0f, 1 + p)));
}

}  // namespace

MixerAudio::MixerAudio(const FileSystem& files) : files_(files) {
    std::string problem;
    if (auto open = reinterpret_cast<OpenSoundDevice*>(windowModuleFactory(openSoundDeviceName, &problem)))
        device_.reset(open(mixingChannels, &problem));
    if (!device_) {
        log("Audio: no sound device (%s); sounds are kept, not played", problem.c_str());
        return;
    }
    channels_.resize(static_cast<std::size_t>(device_->channels()));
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

int MixerAudio::effect(const std::string& path) {
    auto found = effects_.find(path);
    if (found != effects_.end()) return found->second;
    std::optional<Bytes> bytes = readSound(path);
    if (!bytes) return 0;
    // The mixer tells the format from the bytes and decodes them whole, so they can go after.
    std::string problem;
    int loaded = device_->loadEffect(bytes->data(), bytes->size(), &problem);
    if (loaded == 0) {
        log("Sound cannot be decoded: %s (%s)", path.c_str(), problem.c_str());
        unplayable_.insert(path);
        return 0;
    }
    effects_[path] = loaded;
    return loaded;
}

void MixerAudio::forgetMusic() {
    if (!musicLoaded_) return;
    device_->freeMusic();
    musicLoaded_ = false;
    musicBytes_.clear();
}

void MixerAudio::playMusic(const std::string& path, bool loop) {
    if (shutDown_) return;
    if (device_) {
        if (!musicLoaded_ || path != musicPath_) {
            forgetMusic();
            musicPath_.clear();
            std::optional<Bytes> bytes = readSound(path);
            if (!bytes) return;
            musicBytes_ = std::move(*bytes);
            // Music is decoded while it plays, from the bytes kept beside it.
            std::string problem;
            musicLoaded_ = device_->loadMusic(musicBytes_.data(), musicBytes_.size(), &problem);
            if (!musicLoaded_) {
                log("Sound cannot be decoded: %s (%s)", path.c_str(), problem.c_str());
                unplayable_.insert(path);
                musicBytes_.clear();
                return;
            }
        }
        std::string problem;
        if (!device_->playMusic(loop, &problem)) {
            log("Music cannot be played: %s (%s)", path.c_str(), problem.c_str());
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
    const float level = device_ ? device_->musicLevel() : 0;
    if (device_) device_->setMusicLevel(0);
    playMusic(path, loop);
    pauseMusic();
    if (device_) device_->setMusicLevel(level);
}

void MixerAudio::stopMusic() {
    forgetMusic();
    musicPath_.clear();
    musicPaused_ = false;
}

void MixerAudio::pauseMusic() {
    if (musicPath_.empty()) return;
    if (device_) device_->pauseMusic();
    musicPaused_ = true;
}

void MixerAudio::resumeMusic() {
    if (musicPath_.empty()) return;
    if (device_) device_->resumeMusic();
    musicPaused_ = false;
}

bool MixerAudio::isMusicPlaying() const {
    if (musicPath_.empty() || musicPaused_) return false;
    return !device_ || device_->musicPlaying();
}

void MixerAudio::applyLevel(int channel) {
    device_->setChannelLevel(channel, channels_[static_cast<std::size_t>(channel)].gain * effectsVolume_);
}

unsigned MixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (shutDown_) return 0;
    if (!device_) return nextId_++;
    const int sound = effect(path);
    if (sound == 0) return 0;
    // A free channel is set up before the sound starts, so its first samples are already
    // at the right level and side.
    int channel = -1;
    for (int c = 0; c < static_cast<int>(channels_.size()) && channel < 0; ++c)
        if (!device_->channelPlaying(c)) channel = c;
    if (channel < 0) return 0;
    channels_[static_cast<std::size_t>(channel)] = Channel{0, unit(gain)};
    applyLevel(channel);
    std::uint8_t left = 255, right = 255;
    panning(pan, left, right);
    device_->setChannelPanning(channel, left, right);
    if (!device_->playEffect(channel, sound, loop)) return 0;
    channels_[static_cast<std::size_t>(channel)].id = nextId_;
    return nextId_++;
}

void MixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    if (!device_) return;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c)
        if (device_->channelPlaying(c)) applyLevel(c);
}

void MixerAudio::pauseAllEffects() {
    if (device_) device_->pauseChannels();
    effectsPaused_ = true;
}

void MixerAudio::resumeAllEffects() {
    if (device_) device_->resumeChannels();
    effectsPaused_ = false;
}

void MixerAudio::stopAllEffects() {
    if (device_) device_->haltChannels();
}

int MixerAudio::effectsSounding() const {
    if (!device_) return 0;
    return device_->channelsSounding();
}

std::optional<float> MixerAudio::effectLevel(unsigned id) const {
    if (!device_ || id == 0) return std::nullopt;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
        if (channels_[static_cast<std::size_t>(c)].id == id && device_->channelPlaying(c))
            return device_->channelLevel(c);
    }
    return std::nullopt;
}

void MixerAudio::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    musicPath_.clear();
    musicPaused_ = false;
    if (!device_) return;
    // Closing the device halts and frees every sound it holds.
    device_.reset();
    musicLoaded_ = false;
    musicBytes_.clear();
    effects_.clear();
    channels_.clear();
}

}  // namespace engine
