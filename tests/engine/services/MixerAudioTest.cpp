// The SDL2_mixer audio engine on SDL's dummy sound driver (a device that plays into nothing):
// music that loops or ends, effects at their level, pausing and resuming, sounds that cannot be
// played, shut-down; and the state kept when there is no device at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"
#include "engine/services/MixerAudio.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV file of a tone lasting `seconds`.
Bytes toneWav(double seconds) {
    const std::uint32_t rate = 22050;
    // The fraction is dropped: 0.05 s at 22050 Hz is 1102.5, giving 1102 samples. The sizes below
    // are computed from this count, so they match the data written.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    Bytes out;
    // Copies the characters without the terminating NUL, which would shift every later header
    // field.
    auto text = [&](const char* s) { out.insert(out.end(), s, s + std::strlen(s)); };
    // WAV numbers are little-endian; shifting the bytes out one by one gives that order on any
    // host.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size counts what follows this field: 36 more header bytes and two per sample, so
    // 2240 for 1102 samples.
    u32(36 + samples * 2);
    text("WAVEfmt ");
    // Length of the format fields that follow, up to the "data" tag.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // mono 16-bit and must agree with each other.
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(samples * 2);
    // The sine swings to both signs, so it goes through a signed type first: converting a negative
    // double straight to an unsigned one is undefined. A step of 0.125 radians gives about 439 Hz.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.125))));
    return out;
}

// Waits for a condition that the mixer's own thread brings about, within a generous bound.
template <class Condition>
bool eventually(Condition condition) {
    // The steady clock is not moved by changes to the system time, so the bound holds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Gives each test a folder of its own with small sound files and a FileSystem over it, and selects
// the dummy driver before the test body constructs its MixerAudio.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so they must end the string and the buffer must
        // be writable. The finished name is then taken as root.
        std::string pattern = (fs::temp_directory_path() / "tello-mixer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The pack's sounds: WAV data under ".mp3" names.
        write("Sound/tap.mp3", toneWav(0.05));
        write("Sound/theme.mp3", toneWav(0.05));
        // These files exist but hold plain text, so finding them succeeds and decoding them fails,
        // unlike the missing "Sound/none.mp3".
        const Bytes noSound{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
        write("Sound/broken.mp3", noSound);
        write("Sound/broken-theme.mp3", noSound);
        files = std::make_unique<FileSystem>(std::vector<std::string>{root}, root + "/data");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code error;
        fs::remove_all(root, error);
    }
    // The temporary stream closes at the end of its statement, so the file is complete when this
    // returns.
    void write(const std::string& relative, const Bytes& bytes) {
        fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string root;
    // Each engine is built from a reference to this object, so it must outlive the engine; the
    // engines are locals of the test bodies.
    std::unique_ptr<FileSystem> files;
};

TEST_F(MixerAudioTest, MusicLoopsOrEndsAndFollowsPauseAndResume) {
    MixerAudio audio(*files);
    ASSERT_TRUE(audio.hasDevice());

    // The file lasts about 50 ms, so the end comes quickly, but the test must wait for it since it
    // is noticed outside this thread.
    audio.playMusic("Sound/theme.mp3", false);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_TRUE(eventually([&] { return !audio.isMusicPlaying(); })) << "music played once ends";

    audio.playMusic("Sound/theme.mp3", true);
    // Many times the sound's length: looping music is still there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.musicPath(), "Sound/theme.mp3");

    audio.pauseMusic();
    // Paused music does not count as playing, just like stopped music.
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    // New music while paused plays.
    audio.pauseMusic();
    audio.playMusic("Sound/tap.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // Stopping, unlike ending a pause, also forgets the path.
    EXPECT_EQ(audio.musicPath(), "");
}

TEST_F(MixerAudioTest, CuedMusicWaitsPausedUntilResumed) {
    MixerAudio audio(*files);
    ASSERT_TRUE(audio.hasDevice());
    audio.cueMusic("Sound/theme.mp3", true);
    EXPECT_EQ(audio.musicPath(), "Sound/theme.mp3");
    // Leaves time for cued music to start by mistake before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    // Twice the sound's length, so music played only once would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(audio.isMusicPlaying()) << "it loops once started";
    audio.stopMusic();
}

TEST_F(MixerAudioTest, EffectsSoundAtGainTimesVolumeAndPauseResumeAndStop) {
    MixerAudio audio(*files);
    ASSERT_TRUE(audio.hasDevice());
    // Levels are rounded to whole steps, so comparisons allow one step of error.
    const float step = 1.0f / 128;  // the mixer's volume steps

    // Both effects loop so that neither ends during the test. The last argument is the gain; the
    // fourth differs between the two and must leave the level alone.
    unsigned quiet = audio.playEffect("Sound/tap.mp3", true, 1.0f, 0.0f, 0.5f);
    unsigned loud = audio.playEffect("Sound/tap.mp3", true, 1.0f, -1.0f, 1.0f);
    // Identifiers count up from 1, since 0 means that nothing was played.
    EXPECT_EQ(quiet, 1u);
    EXPECT_EQ(loud, 2u);
    EXPECT_EQ(audio.effectsSounding(), 2);
    ASSERT_TRUE(audio.effectLevel(quiet));
    EXPECT_NEAR(*audio.effectLevel(quiet), 0.5f, step);
    EXPECT_NEAR(*audio.effectLevel(loud), 1.0f, step);

    audio.setEffectsVolume(0.5f);
    // The level is the gain times the volume: 0.5 * 0.5 = 0.25 here and 1.0 * 0.5 = 0.5 for the
    // louder one.
    EXPECT_NEAR(*audio.effectLevel(quiet), 0.25f, step) << "sounding effects follow the volume";
    EXPECT_NEAR(*audio.effectLevel(loud), 0.5f, step);
    // A volume above 1 is clamped to 1.
    audio.setEffectsVolume(7.0f);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effectsPaused());
    // Paused effects are not counted as sounding but keep their place, as the count of 2 after
    // resuming shows.
    EXPECT_EQ(audio.effectsSounding(), 0);
    audio.resumeAllEffects();
    EXPECT_EQ(audio.effectsSounding(), 2);

    audio.stopAllEffects();
    EXPECT_EQ(audio.effectsSounding(), 0);
    // A stopped effect's identifier no longer has a level, so the optional is empty.
    EXPECT_FALSE(audio.effectLevel(quiet));
}

TEST_F(MixerAudioTest, OneShotEffectsEndAndFreeTheirChannel) {
    MixerAudio audio(*files);
    ASSERT_TRUE(audio.hasDevice());
    unsigned id = audio.playEffect("Sound/tap.mp3", false, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(eventually([&] { return audio.effectsSounding() == 0; }));
    EXPECT_FALSE(audio.effectLevel(id));

    // Every channel busy: one more effect is not played, and plays again once one is free.
    for (int i = 0; i < 16; ++i) EXPECT_NE(audio.playEffect("Sound/tap.mp3", true, 1, 0, 1), 0u);
    // The earlier one-shot has ended, so the loop could fill all 16 channels; the next call
    // returns 0 and cuts no running effect short.
    EXPECT_EQ(audio.playEffect("Sound/tap.mp3", true, 1, 0, 1), 0u);
    audio.stopAllEffects();
    EXPECT_NE(audio.playEffect("Sound/tap.mp3", false, 1, 0, 1), 0u);
}

TEST_F(MixerAudioTest, MissingAndUndecodableSoundsLogOnceAndPlayNothing) {
    struct Case {
        const char* path;
        const char* line;
    };
    for (const Case& c : {Case{"Sound/none.mp3", "Sound not found: Sound/none.mp3"},
                          Case{"Sound/broken.mp3", "Sound cannot be decoded: Sound/broken.mp3"}}) {
        SCOPED_TRACE(c.path);
        // A new engine for each case starts with no remembered failures and with identifiers at 1,
        // which the last check relies on.
        MixerAudio audio(*files);
        ASSERT_TRUE(audio.hasDevice());
        LogCapture log;
        EXPECT_EQ(audio.playEffect(c.path, false, 1, 0, 1), 0u);
        EXPECT_EQ(audio.playEffect(c.path, false, 1, 0, 1), 0u);
        audio.playMusic(c.path, true);
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_EQ(audio.effectsSounding(), 0);
        // Two effect attempts and one music attempt on the same path share a single log line.
        ASSERT_EQ(log.lines().size(), 1u);
        // A match at position 0 tests the beginning only, so the line may go on with a reason.
        EXPECT_EQ(log.lines()[0].rfind(c.line, 0), 0u) << log.lines()[0];
        // A good sound still plays after them.
        EXPECT_EQ(audio.playEffect("Sound/tap.mp3", true, 1, 0, 1), 1u);
    }

    // This path is tried as music only, so the single line comes from the music side.
    MixerAudio audio(*files);
    LogCapture log;
    audio.playMusic("Sound/broken-theme.mp3", true);
    audio.playMusic("Sound/broken-theme.mp3", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.mentions("Sound cannot be decoded: Sound/broken-theme.mp3")) << log.lines()[0];
}

TEST_F(MixerAudioTest, ShutDownReleasesTheDeviceForTheNextEngine) {
    {
        MixerAudio audio(*files);
        ASSERT_TRUE(audio.hasDevice());
        audio.playMusic("Sound/theme.mp3", true);
        audio.playEffect("Sound/tap.mp3", true, 1, 0, 1);
        // An explicit shut-down comes before the destructor, which then runs on an engine already
        // shut down.
        audio.shutDown();
        EXPECT_TRUE(audio.isShutDown());
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_EQ(audio.playEffect("Sound/tap.mp3", false, 1, 0, 1), 0u);
        audio.playMusic("Sound/theme.mp3", true);
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    MixerAudio again(*files);
    EXPECT_TRUE(again.hasDevice());
    EXPECT_EQ(again.playEffect("Sound/tap.mp3", false, 1, 0, 1), 1u);
}

TEST_F(MixerAudioTest, WithoutADeviceTheStateIsKeptAndOneLineSaysSo) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The capture must exist before the engine, because the constructor writes the line.
    LogCapture log;
    MixerAudio audio(*files);
    EXPECT_FALSE(audio.hasDevice());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.mentions("Audio: no sound device")) << log.lines()[0];

    audio.playMusic("Sound/theme.mp3", true);
    // With nothing to play on, music counts as playing until it is paused or stopped.
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    EXPECT_EQ(audio.playEffect("Sound/tap.mp3", false, 1, 0, 1), 1u);
    EXPECT_EQ(audio.playEffect("Sound/none.mp3", false, 1, 0, 1), 2u) << "nothing is read without a device";
    // A volume below 0 is clamped to 0.
    audio.setEffectsVolume(-3);
    EXPECT_EQ(audio.effectsVolume(), 0.0f);
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effectsPaused());
    EXPECT_EQ(audio.effectsSounding(), 0);
    // Even the missing sound added no line.
    EXPECT_EQ(log.lines().size(), 1u);

    audio.shutDown();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.playEffect("Sound/tap.mp3", false, 1, 0, 1), 0u);
}

}  // namespace
}  // namespace engine
