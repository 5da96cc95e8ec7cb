// Memory of a headless game in this process: the resident size after start-up on a fresh data
// directory (target: under 64 MB), then after the opening story and 20 levels of normal play
// won by the runner's autoplay, and after 200 (target: under 2 MB more than after 20). As in the
// runner, the desktop host keeps no call history and the headless audio no list of sounds.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "GameBench.h"
#include "apps/tellosaur/Autoplay.h"
#include "engine/services/RecordingAudio.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

constexpr double megabyte = 1024.0 * 1024.0;

// Swallows the autoplay's lines.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

void BM_ResidentSize(benchmark::State& state) {
    gamebench::TemporaryDirectory data("memory");
    gamebench::Game game(data.path(), {});
    game.host->setKeepsHistory(false);
    if (auto* recording = dynamic_cast<engine::RecordingAudio*>(game.runtime().audio()))
        recording->setKeepsEffects(false);
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    runner::AutoplayHooks hooks{[&game] {
                                    game.host->tick();
                                    game.log.clear();
                                },
                                [&game] { return game.host->isAdShowing(); }};
    double started = 0, after20 = 0, after200 = 0, worstFrameMs = 0;
    int won = 0;
    for (auto _ : state) {
        game.launch();
        if (!game.runUntil([] { return GTHome::sharedManager() || GlyphtalePanel::sharedManager(); })) {
            state.SkipWithError("the game did not start");
            return;
        }
        started = gamebench::residentBytes();
        runner::AutoplaySettings play;
        play.levels = 20;
        runner::AutoplayReport first = runner::autoplay(game.runtime(), play, hooks, quiet);
        after20 = gamebench::residentBytes();
        play.levels = 180;
        runner::AutoplayReport rest = runner::autoplay(game.runtime(), play, hooks, quiet);
        after200 = gamebench::residentBytes();
        if (!first.failure.empty() || !rest.failure.empty()) {
            state.SkipWithError(("autoplay stopped: " + first.failure + rest.failure).c_str());
            return;
        }
        worstFrameMs = std::max(first.worstFrameMs, rest.worstFrameMs);
        won = first.levelsWon(false) + rest.levelsWon(false);
    }
    state.counters["started_mb"] = started / megabyte;
    state.counters["after20_mb"] = after20 / megabyte;
    state.counters["after200_mb"] = after200 / megabyte;
    state.counters["growth_mb"] = (after200 - after20) / megabyte;
    state.counters["levels_won"] = won;
    state.counters["worst_frame_ms"] = worstFrameMs;
}
BENCHMARK(BM_ResidentSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
