// SdlSoundDevice.cpp: the mixer device through SDL2_mixer, its channels for effects and its
// one music stream.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/desktop/SoundDevice.h"

namespace engine {
namespace {

// Plays short effects on numbered mixer channels and a single piece of music, over an audio
// subsystem that the factory at the end opens and the device's destructor closes. Effects are
// decoded into a list and named by their place in it counted from 1, which leaves 0 to mean a
// failed load. Levels come in as 0 to 1 and become the mixer's whole steps. Music has one slot, so
// loading a piece first stops and frees the one before it.
constexpr int sampleRate = 44100;
constexpr int outputChannels = 2;
constexpr int samplesPerBuffer = 1024;

// Written so that NaN becomes 0 as well.
int mixerVolume(float level) {
    // With the mixer's maximum of 128, 0.5 gives 64, 3.0 is cut to 128 and -1 gives 0.
    float unit = level > 0 ? std::min(level, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(unit * MIX_MAX_VOLUME));
}

class SdlSoundDevice final : public SoundDevice {
public:
    explicit SdlSoundDevice(int channels) : channels_(channels) {}

    ~SdlSoundDevice() override {
        // A playing channel reads from its chunk, so the channels are halted before the chunks are
        // freed, and both go before the mixer and the audio subsystem close.
        Mix_HaltChannel(-1);
        freeMusic();
        for (Mix_Chunk* effect : effects_) Mix_FreeChunk(effect);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int channels() const override { return channels_; }

    int loadEffect(const std::uint8_t* bytes, std::size_t size, std::string* error) override {
        // Decoded whole, so the bytes can go after.
        SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
        Mix_Chunk* loaded = Mix_LoadWAV_RW(source, 0);
        SDL_RWclose(source);
        if (!loaded) {
            if (error) *error = Mix_GetError();
            return 0;
        }
        effects_.push_back(loaded);
        // The list's size after adding is the new effect's number. Nothing is taken out of the
        // list before the destructor, so a number keeps its meaning.
        return static_cast<int>(effects_.size());
    }

    bool playEffect(int channel, int effect, bool loop) override {
        if (!isChannel(channel) || effect < 1 || effect > static_cast<int>(effects_.size())) return false;
        // For a channel the count is of repeats after the first play: 0 plays once, -1 loops
        // without end.
        return Mix_PlayChannel(channel, effects_[static_cast<std::size_t>(effect - 1)], loop ? -1 : 0) >= 0;
    }

    bool channelPlaying(int channel) const override { return isChannel(channel) && Mix_Playing(channel) != 0; }

    void setChannelLevel(int channel, float level) override {
        if (isChannel(channel)) Mix_Volume(channel, mixerVolume(level));
    }

    float channelLevel(int channel) const override {
        if (!isChannel(channel)) return 0;
        return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
    }

    void setChannelPanning(int channel, std::uint8_t left, std::uint8_t right) override {
        if (isChannel(channel)) Mix_SetPanning(channel, left, right);
    }

    // Mix_Playing counts paused channels as well, so they are taken off: 5 playing with 2 of them
    // paused gives 3.
    int channelsSounding() const override { return std::max(0, Mix_Playing(-1) - Mix_Paused(-1)); }

    void pauseChannels() override {
        // The mixer marks a paused channel with SDL's time, which reads 0 in SDL's first
        // millisecond: such a channel would go on playing.
        if (SDL_GetTicks64() == 0) SDL_Delay(1);
        Mix_Pause(-1);
    }

    void resumeChannels() override { Mix_Resume(-1); }
    void haltChannels() override { Mix_HaltChannel(-1); }

    bool loadMusic(const std::uint8_t* bytes, std::size_t size, std::string* error) override {
        freeMusic();
        // The mixer decodes music while it plays and SDL_RWFromConstMem does not copy, so the
        // caller must keep the bytes until freeMusic(). The 1 leaves closing the source to the
        // mixer.
        music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
        if (!music_ && error) *error = Mix_GetError();
        return music_ != nullptr;
    }

    void freeMusic() override {
        if (!music_) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    bool playMusic(bool loop, std::string* error) override {
        if (!music_) {
            if (error) *error = "no music loaded";
            return false;
        }
        // Here the count is of plays, not of repeats as for a channel, so 1 plays once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) == 0) return true;
        if (error) *error = Mix_GetError();
        return false;
    }

    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool musicPlaying() const override { return Mix_PlayingMusic() != 0; }
    float musicLevel() const override { return static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME; }
    void setMusicLevel(float level) override { Mix_VolumeMusic(mixerVolume(level)); }

private:
    bool isChannel(int channel) const { return channel >= 0 && channel < channels_; }

    int channels_;
    std::vector<Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
};

}  // namespace
}  // namespace engine

extern "C" __attribute__((visibility("default"))) engine::SoundDevice* tello_open_sound_device(int channels,
                                                                                               std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(engine::sampleRate, MIX_DEFAULT_FORMAT, engine::outputChannels, engine::samplesPerBuffer) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device keeps the number of channels the mixer really allocated, which isChannel() checks
    // against. From here its destructor closes what was opened above.
    return new engine::SdlSoundDevice(Mix_AllocateChannels(channels));
}
static_assert(std::is_same_v<decltype(tello_open_sound_device), engine::OpenSoundDevice>);
