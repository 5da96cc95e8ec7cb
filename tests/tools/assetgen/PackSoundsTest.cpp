// The generated pack's sounds as the game plays them: every sound it reads is there and the
// mixer plays it; the effects and jingles are short, start and end at zero, do not clip, are
// about as loud as each other and do not sound alike; the two pieces of music last at least half
// a minute and run from their end into their start without a click or a gap.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"
#include "engine/services/MixerAudio.h"
#include "support/Files.h"
#include "support/TemporaryFolder.h"
#include "tools/assetgen/SoundChecks.h"
#include "tools/assetgen/Vorbis.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;
using testing::Wave;

// Tests the pack's sounds in two ways: played by the engine's MixerAudio on a dummy device, and
// decoded into a Wave whose samples are measured with the helpers of SoundChecks.h. The gameSounds
// table drives the tests of single sounds, and the Use of an entry decides which limits apply, so
// a sound added there is picked up by them. Effects and jingles are also compared with each other,
// for which their loudness or spectrum is gathered first and judged after the loop. The size test
// walks the whole pack folder instead.
enum class Use { Effect, Jingle, Music };

struct GameSound {
    const char* path;
    // Used only in the failure message, to tell what the player would miss.
    const char* moment;
    Use use;
};

// Every sound the game plays, and when.
const GameSound gameSounds[] = {
    {"Sound/Glyphtale/tap-word.mp3", "a tile goes into the answer row", Use::Effect},
    {"Sound/Glyphtale/remove-word.mp3", "a tile goes back home", Use::Effect},
    {"Sound/Glyphtale/word-matched.mp3", "a word found, or found again", Use::Effect},
    {"Sound/Glyphtale/word-matched-perfect.mp3", "the level's final word", Use::Effect},
    {"Sound/Glyphtale/word-not-matched.mp3", "not a word", Use::Effect},
    {"Sound/Glyphtale/word-suffle.mp3", "the tiles shuffled", Use::Effect},
    {"Sound/Glyphtale/word-bomb.mp3", "a bomb", Use::Effect},
    {"Sound/market-cross.mp3", "a panel's close cross", Use::Effect},
    {"Sound/Ads/pebble-parade.mp3", "a promoted game's logo", Use::Jingle},
    {"Sound/Ads/comet-courier.mp3", "a promoted game's logo", Use::Jingle},
    {"Sound/Ads/lantern-lagoon.mp3", "a promoted game's logo", Use::Jingle},
    {"Sound/Ads/moss-garden.mp3", "a promoted game's logo", Use::Jingle},
    {"Sound/Ads/kettle-kingdom.mp3", "a promoted game's logo", Use::Jingle},
    {"Sound/Glyphtale/music-background.mp3", "the puzzle's music", Use::Music},
    {"Sound/Glyphtale/music-backgroundStory.mp3", "the story's music", Use::Music},
};

engine::Bytes packFile(const std::string& relative) {
    return engine::testing::readBytes(fs::path(TELLO_ASSET_DIR) / relative);
}

// A sound of the pack decoded, WAV or Ogg Vorbis alike.
std::optional<Wave> decoded(const std::string& relative) {
    // The content decides, not the ".mp3" name: readWav returns nothing for bytes that are not
    // 16-bit PCM WAV, and then Vorbis is tried.
    engine::Bytes bytes = packFile(relative);
    if (auto wav = testing::readWav(bytes)) return wav;
    auto ogg = decodeVorbis(bytes);
    if (!ogg) return std::nullopt;
    return Wave{ogg->sampleRate, ogg->channels, std::vector<double>(ogg->samples.begin(), ogg->samples.end())};
}

double peakOf(const std::vector<double>& x) {
    double peak = 0;
    // The absolute value makes a deep negative swing count like a positive one; an empty sound
    // gives 0.
    for (double s : x) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(ShippedSounds, EveryOneTheGameReadsIsThereAndTheMixerPlaysIt) {
    engine::testing::TemporaryFolder data{"tello-pack-sounds"};
    engine::FileSystem files({TELLO_ASSET_DIR}, data.path());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::LogCapture log;
    {
        // Made after the driver variable is set, as SDL looks at it when audio starts, and
        // destroyed with this block before the variable is removed.
        engine::MixerAudio audio(files);
        ASSERT_TRUE(audio.hasDevice());
        for (const auto& sound : gameSounds) {
            SCOPED_TRACE(sound.path);
            ASSERT_TRUE(fs::is_regular_file(fs::path(TELLO_ASSET_DIR) / sound.path)) << sound.moment;
            if (sound.use == Use::Music) {
                audio.playMusic(sound.path, true);
                EXPECT_TRUE(audio.isMusicPlaying());
                EXPECT_EQ(audio.musicPath(), sound.path);
            } else {
                // An id of 0 counts as not played.
                EXPECT_NE(audio.playEffect(sound.path, false, 1, 0, 1), 0u);
            }
        }
    }
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(log.mentions("cannot be decoded")) << ::testing::PrintToString(log.lines());
}

TEST(ShippedSounds, EffectsAndJinglesAreShortCleanAndAboutAsLoudAsEachOther) {
    std::vector<double> loudness;
    for (const auto& sound : gameSounds) {
        if (sound.use == Use::Music) continue;
        SCOPED_TRACE(sound.path);
        auto wave = decoded(sound.path);
        ASSERT_TRUE(wave && wave->channels == 1) << "mono WAV";
        EXPECT_EQ(wave->rate, 44100);
        EXPECT_LE(wave->seconds(), sound.use == Use::Effect ? 2.0 : 4.0);
        std::vector<double> x = wave->mono();
        // Protects front() and back() below, and makes the last twentieth at least 50 samples
        // long.
        ASSERT_GT(x.size(), 1000u);
        // An exact comparison works because a 16-bit zero decodes to exactly 0.0.
        EXPECT_EQ(x.front(), 0.0) << "a click at the start";
        EXPECT_EQ(x.back(), 0.0) << "a click at the end";
        EXPECT_LT(peakOf(x), 0.95) << "near clipping";
        // Takes the loudest tenth of a second, 4410 samples at 44100 Hz, so a long quiet tail does
        // not make a sound count as quiet.
        double loud = testing::loudestRms(x, wave->rate);
        EXPECT_GT(loud, 0.05) << "hardly audible";
        // The last twentieth must be 20 dB below the loudest stretch: of 44100 samples, those from
        // 41895 on.
        EXPECT_LT(testing::rms(x, x.size() - x.size() / 20, x.size()), loud / 10) << "cut off, not faded";
        loudness.push_back(loud);
    }
    std::vector<double> sorted = loudness;
    std::sort(sorted.begin(), sorted.end());
    // Of the 13 effects and jingles this is the seventh in order; one sound far too loud hardly
    // moves it, as it would an average.
    const double median = sorted[sorted.size() / 2];
    // 4 dB is a factor of about 1.58, so around a median of 0.2 roughly 0.126 to 0.317 passes.
    for (double loud : loudness) EXPECT_NEAR(20 * std::log10(loud / median), 0, 4.0) << "dB from the median";
}

// Two sounds are told apart by where their energy lies in the spectrum or by how long they last.
TEST(ShippedSounds, NoTwoSoundAlike) {
    struct Heard {
        std::string path;
        std::vector<double> shares;
        double seconds;
    };
    std::vector<Heard> heard;
    for (const auto& sound : gameSounds) {
        if (sound.use == Use::Music) continue;
        auto wave = decoded(sound.path);
        ASSERT_TRUE(wave) << sound.path;
        heard.push_back({sound.path, testing::octaveShares(wave->mono(), wave->rate), wave->seconds()});
    }
    for (std::size_t a = 0; a < heard.size(); ++a)
        for (std::size_t b = a + 1; b < heard.size(); ++b) {
            // Shares of a sound with energy add up to 1, so the sum runs from 0 for equal spectra
            // to 2 for ones with no common band. Shares of 0.5 and 0.5 against 0.7 and 0.3 are 0.4
            // apart, which is enough.
            double spectrum = 0;
            for (std::size_t k = 0; k < heard[a].shares.size(); ++k)
                spectrum += std::abs(heard[a].shares[k] - heard[b].shares[k]);
            // The logarithm compares lengths by ratio, and abs makes the order of the pair
            // irrelevant. 1.4 s against 1 s gives 0.34 and passes; 1.3 s gives 0.26 and needs a
            // different spectrum.
            double length = std::abs(std::log(heard[a].seconds / heard[b].seconds));
            EXPECT_TRUE(spectrum >= 0.3 || length >= 0.3)
                << heard[a].path << " and " << heard[b].path << ": spectra " << spectrum << " apart, lengths "
                << heard[a].seconds << " and " << heard[b].seconds << " s";
        }
}

TEST(ShippedMusic, LastsHalfAMinuteAndRunsFromItsEndIntoItsStartWithoutAClickOrAGap) {
    std::vector<std::vector<double>> pieces;
    for (const auto& sound : gameSounds) {
        if (sound.use != Use::Music) continue;
        SCOPED_TRACE(sound.path);
        auto wave = decoded(sound.path);
        ASSERT_TRUE(wave) << "Ogg Vorbis";
        EXPECT_EQ(wave->rate, 44100);
        EXPECT_EQ(wave->channels, 2);
        EXPECT_GE(wave->seconds(), 30.0);
        EXPECT_LE(wave->seconds(), 90.0) << "a sensible size";
        const auto second = static_cast<std::size_t>(wave->rate);
        // Channels are measured one by one, since clicks of opposite sign would cancel out in the
        // mono mix.
        for (int c = 0; c < wave->channels; ++c) {
            std::vector<double> x = wave->channel(c);
            EXPECT_LT(peakOf(x), 0.99) << "clipping";
            // The limit is relative to the piece's own movement, so lively music may have a larger
            // step at the seam than calm music.
            EXPECT_LT(testing::seamBend(x), 1.5) << "a click where the loop starts again, channel " << c;
            // No fade-out at the end and no silence at the start: the music goes on through the seam.
            double whole = testing::rms(x, 0, x.size());
            // A quarter is about 12 dB below the whole piece, which leaves room for a soft passage
            // but not for a fade to silence.
            EXPECT_GT(testing::rms(x, x.size() - second, x.size()), whole / 4) << "channel " << c;
            EXPECT_GT(testing::rms(x, 0, second), whole / 4) << "channel " << c;
        }
        pieces.push_back(wave->mono());
    }
    ASSERT_EQ(pieces.size(), 2u);
    // Only the lengths in frames are compared, so two different pieces of exactly equal length
    // would fail too.
    EXPECT_NE(pieces[0].size(), pieces[1].size()) << "two pieces, not one twice";
}

TEST(ShippedPack, WeighsUnderFortyMegabytes) {
    std::uintmax_t total = 0;
    // Folders are visited but not added, as only regular files have a meaningful size.
    for (const auto& entry : fs::recursive_directory_iterator(TELLO_ASSET_DIR))
        if (entry.is_regular_file()) total += entry.file_size();
    // Decimal megabytes: the limit is 40,000,000 bytes.
    EXPECT_LT(total, 40u * 1000 * 1000);
}

}  // namespace
}  // namespace assetgen
