// The headless audio recorder: music state, effects with their settings and times, the
// effects volume, pauses, stopping and shut-down.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Clock.h"
#include "engine/services/RecordingAudio.h"

namespace engine {
namespace {

// Drives the headless audio recorder on a virtual clock, so that what a game asks of its audio can
// be read back as state instead of heard. The fixture gives each test a fresh clock and recorder;
// calls change the recorder, and the checks read back its music, its list of effects and its
// flags. Time moves only when a test advances the clock, which makes the recorded times exact. The
// clock is declared first because members are built in order and the recorder is constructed from
// it.
class RecordingAudioTest : public ::testing::Test {
protected:
    VirtualClock clock{1'700'000'000};
    RecordingAudio audio{clock};
};

TEST_F(RecordingAudioTest, MusicFollowsPlayPauseResumeAndStop) {
    EXPECT_FALSE(audio.music());
    audio.pauseMusic();  // nothing to pause
    audio.resumeMusic();
    EXPECT_FALSE(audio.music());
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.playMusic("Sounds/theme.mp3", true);
    // Asserted rather than expected, because the lines below dereference the music and must not
    // run when there is none.
    ASSERT_TRUE(audio.music());
    EXPECT_EQ(audio.music()->path, "Sounds/theme.mp3");
    EXPECT_TRUE(audio.music()->loop);
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.pauseMusic();
    EXPECT_TRUE(audio.music()->paused);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    // New music while paused starts playing.
    audio.pauseMusic();
    audio.playMusic("Sounds/story.mp3", false);
    EXPECT_EQ(audio.music()->path, "Sounds/story.mp3");
    EXPECT_FALSE(audio.music()->loop);
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.stopMusic();
    EXPECT_FALSE(audio.music());
    EXPECT_FALSE(audio.isMusicPlaying());

    // Cued music is set but paused until resumed.
    audio.cueMusic("Sounds/theme.mp3", true);
    ASSERT_TRUE(audio.music());
    EXPECT_EQ(audio.music()->path, "Sounds/theme.mp3");
    EXPECT_TRUE(audio.music()->paused);
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(RecordingAudioTest, EffectsAreRecordedWithSettingsTimeAndRisingIds) {
    clock.advance(0.5);
    unsigned first = audio.playEffect("Sounds/tap.mp3", false, 1.0f, 0.0f, 1.0f);
    clock.advance(1.25);
    unsigned second = audio.playEffect("Sounds/win.mp3", true, 0.8f, -0.5f, 0.25f);

    // Zero is what playEffect returns when it refuses, as after shut-down, so a real id must
    // differ from it.
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    ASSERT_EQ(audio.effects().size(), 2u);
    const RecordingAudio::Effect& tap = audio.effects()[0];
    EXPECT_EQ(tap.id, first);
    EXPECT_EQ(tap.path, "Sounds/tap.mp3");
    EXPECT_DOUBLE_EQ(tap.time, 0.5);
    const RecordingAudio::Effect& win = audio.effects()[1];
    EXPECT_EQ(win.id, second);
    EXPECT_EQ(win.path, "Sounds/win.mp3");
    EXPECT_TRUE(win.loop);
    EXPECT_FLOAT_EQ(win.pitch, 0.8f);
    EXPECT_FLOAT_EQ(win.pan, -0.5f);
    EXPECT_FLOAT_EQ(win.gain, 0.25f);
    // Times count from the start of the clock, not from its large starting value: 0.5 + 1.25 =
    // 1.75.
    EXPECT_DOUBLE_EQ(win.time, 1.75);
}

TEST_F(RecordingAudioTest, EffectsVolumeStartsFullAndIsClamped) {
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    struct Case {
        float set, read;
    };
    // Values outside 0 to 1 are pulled to the nearer end. NaN compares false with every number, so
    // a plain minimum and maximum could let it through. It comes right after a reading of 1, so
    // reading 0 shows that it was turned into silence and not just ignored.
    for (Case c :
         {Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{std::nanf(""), 0.0f}}) {
        audio.setEffectsVolume(c.set);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), c.read) << "set " << c.set;
    }
}

TEST_F(RecordingAudioTest, PausingAndStoppingEffects) {
    audio.playEffect("Sounds/loop.mp3", true, 1, 0, 1);
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effectsPaused());
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.effectsPaused());

    audio.stopAllEffects();
    audio.playEffect("Sounds/tap.mp3", false, 1, 0, 1);
    // Stopping marks an effect but keeps its entry, so both are still listed.
    ASSERT_EQ(audio.effects().size(), 2u);
    EXPECT_TRUE(audio.effects()[0].stopped);
    EXPECT_FALSE(audio.effects()[1].stopped);  // played after the stop
}

TEST_F(RecordingAudioTest, ShutDownStopsEverythingAndRecordsNothingAfter) {
    audio.playMusic("Sounds/theme.mp3", true);
    audio.playEffect("Sounds/loop.mp3", true, 1, 0, 1);
    audio.shutDown();
    EXPECT_TRUE(audio.isShutDown());
    EXPECT_FALSE(audio.music());
    EXPECT_TRUE(audio.effects()[0].stopped);

    audio.shutDown();  // the game and the runtime may both shut it down
    EXPECT_EQ(audio.playEffect("Sounds/tap.mp3", false, 1, 0, 1), 0u);
    audio.playMusic("Sounds/theme.mp3", true);
    // The refused effect leaves no entry; the one listed is the loop from before shut-down.
    EXPECT_EQ(audio.effects().size(), 1u);
    EXPECT_FALSE(audio.isMusicPlaying());
}

}  // namespace
}  // namespace engine
