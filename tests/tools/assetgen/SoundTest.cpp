// Sounds made in code and music played from scores: every effect short, clean and as loud as
// the others; the WAV container; scores read into timed notes and bad ones refused with their
// line; loops that run on into their own start, jingles that ring out, and Ogg Vorbis both ways.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/assetgen/Music.h"
#include "tools/assetgen/Score.h"
#include "tools/assetgen/Sound.h"
#include "tools/assetgen/SoundChecks.h"
#include "tools/assetgen/Vorbis.h"

namespace assetgen {
namespace {

using testing::jingleScore;
using testing::loopScore;
using testing::loudestRms;
using testing::readWav;
using testing::rms;
using testing::seamBend;

// Turns a ratio of amplitudes into decibels: equal levels give 0, and one sound at twice the level
// of another gives about 6.02. The ratio must be above zero, since the logarithm of 0 is minus
// infinity and no tolerance would then hold.
double decibels(double ratio) { return 20 * std::log10(ratio); }

// Picks one channel out of interleaved samples: frame i of channel c sits at i * channels + c, so
// in stereo frame 3 of channel 1 is sample 7. The caller must keep c below pcm.channels.
std::vector<double> channelOf(const Pcm& pcm, int c) {
    std::vector<double> out(pcm.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = pcm.samples[i * static_cast<std::size_t>(pcm.channels) + c];
    return out;
}

// ---- Effects ----

TEST(Effect, EveryKindIsShortStartsAndEndsAtZeroDiesAwayAndIsAsLoudAsTheOthers) {
    // Written out by hand, so a new SoundKind goes unchecked until it is added here too.
    const SoundKind kinds[] = {SoundKind::Tap,     SoundKind::Remove,  SoundKind::Found, SoundKind::Perfect,
                               SoundKind::Invalid, SoundKind::Shuffle, SoundKind::Bomb,  SoundKind::Button};
    // Gathers the loudness of every kind, because the last check compares them with one another
    // and can run only after the loop.
    std::vector<double> loudness;
    for (SoundKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::vector<double> s = synthesize(kind);
        double seconds = static_cast<double>(s.size()) / soundSampleRate;
        EXPECT_GE(seconds, 0.03);
        EXPECT_LE(seconds, 2.0);
        // Has to stop the test here: front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(s.empty());
        // An exact comparison, not a near one: the first and last samples must be true zeros.
        EXPECT_EQ(s.front(), 0.0) << "a click at the start";
        EXPECT_EQ(s.back(), 0.0) << "a click at the end";
        double peak = 0;
        for (double x : s) peak = std::max(peak, std::abs(x));
        EXPECT_LT(peak, 0.9) << "near clipping";
        double loud = loudestRms(s, soundSampleRate, 0.05);
        EXPECT_GT(loud, 0.05) << "hardly audible";
        // The last tenth is a fading tail, not the middle of a note cut off.
        EXPECT_LT(rms(s, s.size() - s.size() / 10, s.size()), loud / 10);
        loudness.push_back(loud);
    }
    // The smallest comes first in the pair, so the ratio below is at least 1 and its decibels are
    // not negative. The limit of 6 dB is just under a factor of two: levels of 0.1 and 0.2 are
    // 6.02 dB apart and would fail.
    auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(decibels(*loudest / *quietest), 6.0) << "the effects differ too much in loudness";
}

TEST(Wav, HoldsSixteenBitMonoSamplesAtTheirRate) {
    // The samples take in both ends of the range and one value beyond it, 2.0, which has to come
    // back as 1.0 rather than wrap round to a negative sample.
    engine::Bytes wav = encodeWav({0.0, 0.5, -1.0, 2.0, -0.25}, 22050);
    auto wave = readWav(wav);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->rate, 22050);
    EXPECT_EQ(wave->channels, 1);
    ASSERT_EQ(wave->samples.size(), 5u);
    const double expected[] = {0.0, 0.5, -1.0, 1.0, -0.25};  // beyond full scale is held at it
    // The tolerance is two steps of a 16-bit sample, 2 / 32768. That leaves room for rounding and
    // for a scale of either 32767 or 32768: -1.0 stored as -32767 reads back one step off.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(wave->samples[i], expected[i], 1.0 / 16384) << i;
    // A plain WAV header takes 44 bytes, and five mono samples of two bytes each take 10.
    EXPECT_EQ(wav.size(), 44u + 10u);
}

// ---- Scores ----

TEST(Score, ReadsInstrumentsSectionsAndNotesInTicks) {
    std::vector<std::string> errors;
    Score score = parseScore(
        "# a waltz\n"
        "tempo 120\n"
        "metre 3/4\n"
        "form jingle\n"
        "instrument piano program=1 volume=90 pan=-0.5 gate=0.5\n"
        "instrument drums kit=1 reverb=10\n"
        "section a\n"
        "piano: mf c4:4 e4+g4:8 ~:8 r:4 | ped bb3:2. |\n"
        "piano: p c5:4' r:2 * |\n"
        "drums: kick:4 hat hat | kick:2. | snare:2. |\n"
        "end\n"
        "play a a\n",
        errors);
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(score.tempo, 120);
    EXPECT_EQ(score.ticksPerBar(), 3 * ticksPerQuarter);
    EXPECT_FALSE(score.loop);
    ASSERT_EQ(score.instruments.size(), 2u);
    EXPECT_EQ(score.instruments[0].program, 0) << "written from 1, kept from 0";
    EXPECT_EQ(score.instruments[0].volume, 90);
    EXPECT_EQ(score.instruments[0].pan, -0.5);
    EXPECT_TRUE(score.instruments[1].drums);
    // SoundFont players by custom look for percussion in bank 128, apart from the melodic banks.
    EXPECT_EQ(score.instruments[1].bank, 128);
    EXPECT_EQ(score.instruments[1].reverb, 10);

    const long bar = 3 * ticksPerQuarter, q = ticksPerQuarter;
    // The length is what is written, in ticks: 2 passes * 3 bars * 3 quarters. The gate shortens
    // notes but takes nothing off the bars.
    EXPECT_EQ(score.length, 6 * bar) << "three bars, played twice";
    // With q for a quarter, c4:4 keeps q / 2 after the gate of 0.5. The eighth e4+g4 and its tied
    // eighth make q, which the gate cuts to q / 2. The dotted half bb3 goes from 3q to 3q / 2, and
    // the staccato c5 from q to q / 2 and then q / 4.
    struct Expected {
        long start, length;
        int key;
    };
    // The piano's notes of the first pass: the gate halves every length, staccato halves again,
    // and the tie lengthens both notes of the chord.
    const Expected piano[] = {
        {0, q / 2, 60}, {q, q / 2, 64}, {q, q / 2, 67}, {bar, 3 * q / 2, 58}, {2 * bar, q / 4, 72}};
    std::vector<ScoreNote> first;
    // The second pass starts at 3 * bar, so this bound keeps the first pass alone. The comparison
    // below goes by index, so it also relies on the notes coming in time order with the chord's e4
    // ahead of its g4.
    for (const auto& note : score.notes)
        if (note.instrument == 0 && note.start < 3 * bar) first.push_back(note);
    ASSERT_EQ(first.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i].start, piano[i].start) << i;
        EXPECT_EQ(first[i].length, piano[i].length) << i;
        EXPECT_EQ(first[i].key, piano[i].key) << i;
    }
    // mf on a downbeat is stronger than mf off the beat; p is softer still.
    EXPECT_GT(first[0].velocity, first[1].velocity);
    EXPECT_LT(first[4].velocity, first[1].velocity);
    // In one pass the piano has five notes, the chord counting as two, and the drums have five
    // hits: kick, hat, hat, kick, snare. Rests and the tie add none.
    EXPECT_EQ(score.notes.size(), 2u * (5 + 5));
    // Two passes with one press and one release each. The press stands at the start of the second
    // bar, the release at the very end of the third.
    ASSERT_EQ(score.pedals.size(), 4u);
    EXPECT_TRUE(score.pedals[0].down);
    EXPECT_EQ(score.pedals[0].at, bar);
    EXPECT_FALSE(score.pedals[1].down);
    EXPECT_EQ(score.pedals[1].at, 3 * bar);
    EXPECT_EQ(score.pedals[2].at, 3 * bar + bar) << "the second pass";
}

TEST(Score, RefusesAMistakeNamingItsLine) {
    const std::string header =
        "tempo 90\nmetre 3/4\nform loop\ninstrument piano program=1\ninstrument drums kit=1\n";  // lines 1-5
    struct Case {
        std::string body;    // from line 6
        std::string reason;  // part of the first error
    };
    // In the first case d4, e4 and f4 carry no length and keep the quarter of c4:4, which makes 4
    // beats in a bar of 3.
    const Case cases[] = {
        {"section a\npiano: c4:4 d4 e4 f4 |\nend\nplay a\n", "line 7: a bar of piano lasts 4 beats, not 3"},
        {"section a\npiano: h4:2. |\nend\nplay a\n", "line 7: \"h4\" is not a pitch"},
        {"section a\ndrums: bongo:2. |\nend\nplay a\n", "line 7: \"bongo\" is not a drum"},
        {"section a\npiano: c4:2. |\ndrums: kick:2. | kick:2. |\nend\nplay a\n",
         "line 9: in section \"a\", piano lasts 3 beats where the section lasts 6"},
        {"section a\npiano: c4:3\nend\nplay a\n", "line 7: \"c4:3\": a length is 1, 2, 4, 8, 16 or 32"},
        {"section a\npiano: ~:2. |\nend\nplay a\n", "line 7: \"~\" ties nothing"},
        {"section a\nviolin: c4:2. |\nend\nplay a\n", "line 7: no instrument is named \"violin\""},
        {"section a\npiano: c4:4\nend\nplay a\n", "line 8: the section \"a\" is not a whole number of bars"},
        {"section a\npiano: c4:2. |\nend\nplay a b\n", "line 9: \"play\" names no section \"b\""},
        {"section a\npiano: c4:2. |\nend\n", "no \"play\" line"},
        {"section a\npiano: c4:2. |\n", "line 6: section \"a\" has no \"end\""},
        {"section a\npiano: c4:2. |\nend\ntempo 100\n", "line 9: \"tempo\" goes before the first section"},
        {"instrument harp program=0\n", "line 6: the instrument option \"program=0\" is out of range"},
        {"instrument harp program=47 kit=1\n",
         "line 6: the instrument option \"kit=1\" is out of range or given twice"},
        {"instrument hats kit=1 volume=90\n", "line 6: volume, pan, reverb and chorus of the drums"},
        {"instrument hats kit=9\n", "line 6: every drum part plays the same kit (kit=1)"},
        {"instrument piano program=2\n", "line 6: the instrument \"piano\" is named twice"},
        {"instrument harp program=47 loud=1\n", "line 6: unknown instrument option \"loud=1\""},
        {"tune 4\n", "line 6: unknown line \"tune\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        parseScore(header + c.body, errors);
        ASSERT_FALSE(errors.empty()) << c.body;
        // Looks at the first error alone, as one mistake may bring on others after it, and for a
        // part of the text, so the rest of the wording may change.
        EXPECT_NE(errors.front().find(c.reason), std::string::npos) << c.body << "\n  gave: " << errors.front();
    }
    std::vector<std::string> errors;
    parseScore("tempo 90\nmetre 4/4\nsection a\nend\nplay a\n", errors);
    // Here the whole list is searched, and for the full text, because this score leaves out more
    // than its form line and the order of the errors is not at issue.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "no \"form loop\" or \"form jingle\" line"), errors.end());
}

// ---- Music ----

Score parsed(const char* text) {
    std::vector<std::string> errors;
    Score score = parseScore(text, errors);
    // Does not stop the test: a score with errors is still returned, and the failure shows the
    // first of them.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return score;
}

Pcm played(const Score& score) {
    std::string error;
    Pcm pcm = playScore(score, TELLO_SOUNDFONT, error);
    EXPECT_EQ(error, "");
    return pcm;
}

TEST(Music, ALoopIsOnePassThatRunsOnIntoItsOwnStart) {
    Score score = parsed(loopScore);
    Pcm pcm = played(score);
    EXPECT_EQ(pcm.sampleRate, 44100);
    // Must hold before channelOf is asked for channel 1, which would read past the samples of a
    // mono sound.
    ASSERT_EQ(pcm.channels, 2);
    // Eight beats of half a second are 4 s. The count is exact: a ring-out added after the last
    // bar would make the loop come round late.
    EXPECT_EQ(pcm.frames(), 4u * 44100) << "two bars of four beats at 120";
    for (int c = 0; c < 2; ++c) {
        std::vector<double> x = channelOf(pcm, c);
        // Rules out silence, which has no click at the seam and could pass the next check.
        EXPECT_GT(rms(x, 0, x.size()), 0.02);
        EXPECT_LT(seamBend(x), 1.5) << "a click where the loop starts again";
        // The held chord rings on over the loop's start, as loud as it ended: no drop to silence.
        const std::size_t n = x.size(), moment = 44100 / 50;
        EXPECT_NEAR(decibels(rms(x, 0, moment) / rms(x, n - moment, n)), 0, 3);
    }
    // The same score plays the same samples, whatever was played before it.
    played(parsed(jingleScore));
    // Compares every sample exactly, so a voice or reverb tail left over from the jingle just
    // played would show.
    EXPECT_EQ(played(score).samples, pcm.samples);
}

TEST(Music, AJingleIsMonoRingsOutAndEndsAtZero) {
    Score score = parsed(jingleScore);
    Pcm pcm = played(score);
    ASSERT_EQ(pcm.channels, 1);
    // The frame where the written score ends. What follows is ring-out, which must last more than
    // 0.2 s (8820 frames) and at most 1.5 s (66150 frames).
    const std::size_t written = frameOf(score, score.length);
    EXPECT_GT(pcm.frames(), written + 44100 / 5) << "the last notes ring on";
    EXPECT_LE(pcm.frames(), written + 44100 * 3 / 2);
    std::vector<double> x = channelOf(pcm, 0);
    EXPECT_EQ(x.front(), 0.0);
    EXPECT_EQ(x.back(), 0.0);
    // As loud as an effect.
    EXPECT_NEAR(decibels(loudestRms(x, 44100, 0.05) / loudestRms(synthesize(SoundKind::Found), 44100, 0.05)), 0, 4);
}

TEST(Music, AMissingSoundfontIsNamedAndNothingPlays) {
    std::string error;
    // The call fills in the error that the next line reads, so the two checks must stay in this
    // order.
    EXPECT_TRUE(playScore(parsed(jingleScore), "/nonexistent/none.sf2", error).samples.empty());
    EXPECT_EQ(error, "the soundfont /nonexistent/none.sf2 cannot be loaded");
}

TEST(Vorbis, KeepsTheMusicAndItsLengthAndWritesTheSameBytesEveryTime) {
    Pcm pcm;
    pcm.channels = 2;
    // 88323 frames, an odd number, cannot be a whole number of Vorbis blocks, whose sizes are
    // powers of two. A codec that padded the end to a full block would give a different length.
    const std::size_t frames = 44100 * 2 + 123;
    // The two channels differ in pitch and level, so swapped or merged channels would fail the
    // noise check below.
    for (std::size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / 44100;
        pcm.samples.push_back(static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 440 * t)));
        pcm.samples.push_back(static_cast<float>(0.2 * std::sin(2 * 3.14159265358979 * 660 * t)));
    }
    engine::Bytes ogg = encodeVorbis(pcm);
    ASSERT_GT(ogg.size(), 1000u);
    // The bound is the number of samples, one byte for each, which is half of what 16-bit samples
    // would take.
    EXPECT_LT(ogg.size(), pcm.samples.size()) << "well under the 16-bit size";
    // An Ogg stream carries a serial number that many encoders draw at random; here it must come
    // out the same each time.
    EXPECT_EQ(encodeVorbis(pcm), ogg);
    auto decoded = decodeVorbis(ogg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 44100);
    EXPECT_EQ(decoded->channels, 2);
    // Also guards the loop below, which reads the decoded samples by the indexes of the original.
    ASSERT_EQ(decoded->frames(), frames) << "not a sample more or less: the loop's length is exact";
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        signal += pcm.samples[i] * pcm.samples[i];
        double d = pcm.samples[i] - decoded->samples[i];
        noise += d * d;
    }
    // 10 * log10, because these are sums of squares, not amplitudes: 20 dB means the error holds
    // less than a hundredth of the signal's energy. The samples are compared in place, so music
    // shifted by two frames would already fail.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
    // Bytes that are not Ogg must give an empty result.
    EXPECT_FALSE(decodeVorbis(encodeWav({0.1, 0.2})));
}

}  // namespace
}  // namespace assetgen
