// Judging a formed word on the puzzle panel, for the record: the last tile placed in the row
// starts the judging (final word, other words, the found words read back from the level
// database) and its feedback. On the shipped level with the most other words: an invalid word
// (the final word's letters turned round), and a word found in an earlier session (its surplus
// tiles explode, so each of those is judged on a fresh panel).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameBench.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace {

using gamebench::Clock;
using gamebench::nanosecondsSince;

struct Puzzle {
    const gamebench::BusiestLevel busiest = gamebench::busiestShippedLevel();
    const int levelIndex = busiest.levelId - 1;
    gamebench::TemporaryDirectory data{"judge"};
    std::unique_ptr<gamebench::Game> game;
    GlyphtalePanel* panel = nullptr;

    bool start(const std::string& foundBefore) {
        const std::string seed =
            "UPDATE LevelInfo SET c1='" + foundBefore + "' WHERE LevelId=" + std::to_string(busiest.levelId);
        if (busiest.levelId == 0 || data.path().empty() ||
            !gamebench::levelDatabaseCopy(data.path() + "Glyphtale.sqlite", seed))
            return false;
        game = std::make_unique<gamebench::Game>(data.path(), gamebench::playedUpTo(levelIndex));
        game->launch();
        if (!game->runUntil([] { return GTHome::sharedManager() != nullptr; })) return false;
        GTHome* home = GTHome::sharedManager();
        game->driver.tap(*home->playButton.get());
        game->driver.frames(2);
        return opened();
    }

    // The panel removed and the next one (the same level, not won) opened.
    bool reopen() {
        panel->staticContinueButtonCallBack(nullptr);
        game->driver.frames(2);
        return opened();
    }

    bool opened() {
        panel = GlyphtalePanel::sharedManager();
        return panel && panel->levelIndex == levelIndex &&
               panel->finalWordLength == static_cast<int>(busiest.finalWord.size());
    }

    // Places the word's tiles in the row; the last placement judges it. Returns the
    // nanoseconds of that last placement, or a negative number when a letter has no tile or
    // the word was not judged as `foundBefore` says.
    double judge(const std::string& word, bool foundBefore) {
        double took = -1;
        const int invalidBefore = panel->invalidAttempts;
        for (std::size_t i = 0; i < word.size(); ++i) {
            Letter* tile = nullptr;
            for (const auto& weak : panel->letters)
                if (weak && !weak->toggled && weak->letter == word[i]) {
                    tile = weak.get();
                    break;
                }
            LetterBox* box = panel->boxes.at(static_cast<std::size_t>(panel->cursor)).get();
            if (!tile || !box) return -1;
            auto start = Clock::now();
            tile->moveToPoint(box->position());
            if (i + 1 == word.size()) took = nanosecondsSince(start);
        }
        const bool judged =
            foundBefore ? panel->alreadyFoundLabel.get() != nullptr : panel->invalidAttempts == invalidBefore + 1;
        // The feedback plays out and the row is free again.
        game->runUntil([this] { return !panel->wordPending; }, 5);
        return judged ? took : -1;
    }
};

// `foundBefore`: the level's first other word, found in an earlier session; otherwise a word
// the level does not know.
void BM_JudgeWord(benchmark::State& state, bool foundBefore) {
    Puzzle puzzle;
    const std::string& final = puzzle.busiest.finalWord;
    const std::string word = foundBefore ? puzzle.busiest.otherWords.substr(0, puzzle.busiest.otherWords.find(','))
                                         : std::string(final.rbegin(), final.rend());
    if (word.empty() ||
        (!foundBefore && ("," + puzzle.busiest.otherWords + ",").find("," + word + ",") != std::string::npos)) {
        state.SkipWithError("no word to judge on the busiest level");
        return;
    }
    if (!puzzle.start(foundBefore ? word : std::string{})) {
        state.SkipWithError("no puzzle panel on the busiest level");
        return;
    }
    state.counters["level"] = puzzle.busiest.levelId;
    bool fresh = true;
    for (auto _ : state) {
        if (!fresh && foundBefore && !puzzle.reopen()) {
            state.SkipWithError("no fresh panel");
            break;
        }
        fresh = false;
        const double took = puzzle.judge(word, foundBefore);
        if (took < 0) {
            state.SkipWithError("the word was not judged as expected");
            break;
        }
        state.SetIterationTime(took / 1e9);
    }
}
BENCHMARK_CAPTURE(BM_JudgeWord, invalid, false)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_JudgeWord, foundBefore, true)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
