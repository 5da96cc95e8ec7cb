// Memory of the game as the runner runs it, each measured in a process of its own: the
// resident size after start-up on a fresh data directory, after the opening story and 20
// levels of normal play won by the runner's autoplay, after 200, and the peak. Headless, the
// game draws nothing (so decodes no picture); drawn, every frame is drawn at 720 x 1280 as the
// windowed game draws it, with its pictures decoded ahead as there (targets: peak under 80 MB,
// under 2 MB more after 200 levels than after 20). As in the runner, the desktop host keeps no
// call history and the headless audio no list of sounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>

#include "GameBench.h"
#include "apps/tellosaur/Autoplay.h"
#include "engine/services/RecordingAudio.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

constexpr double megabyte = 1024.0 * 1024.0;
constexpr const char* measureFlag = "--measure";

// Swallows the autoplay's lines.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// The peak resident size of this process so far, in bytes (0 when unknown).
double peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0;
}

// In the process of its own: plays and prints the figures as "key value" lines.
int measure(bool drawn) {
    gamebench::TemporaryDirectory data("memory");
    gamebench::Game game(data.path(), {}, {}, drawn ? gamebench::Drawn::yes : gamebench::Drawn::no);
    game.host->setKeepsHistory(false);
    if (auto* recording = dynamic_cast<engine::RecordingAudio*>(game.runtime().audio()))
        recording->setKeepsEffects(false);
    std::unique_ptr<engine::SoftwareRenderer> renderer;
    if (drawn) renderer = std::make_unique<engine::SoftwareRenderer>(720, 1280);
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    runner::AutoplayHooks hooks{[&] {
                                    game.host->tick();
                                    if (renderer) {
                                        renderer->beginFrame(engine::Color4{0, 0, 0, 255});
                                        game.runtime().director().drawScene(*renderer);
                                        renderer->endFrame();
                                    }
                                    game.log.clear();
                                },
                                [&game] { return game.host->isAdShowing(); }};
    game.launch();
    if (!game.runUntil([] { return GTHome::sharedManager() || GlyphtalePanel::sharedManager(); })) return 1;
    const double started = gamebench::residentBytes();
    runner::AutoplaySettings play;
    play.levels = gamebench::smokeRun() ? 2 : 20;
    runner::AutoplayReport first = runner::autoplay(game.runtime(), play, hooks, quiet);
    const double after20 = gamebench::residentBytes();
    const double decoded20 = static_cast<double>(game.runtime().textures().decodedBytes());
    const double prepared20 = renderer ? static_cast<double>(renderer->cachedBytes()) : 0;
    play.levels = gamebench::smokeRun() ? 3 : 180;
    runner::AutoplayReport rest = runner::autoplay(game.runtime(), play, hooks, quiet);
    const double after200 = gamebench::residentBytes();
    if (!first.failure.empty() || !rest.failure.empty()) {
        std::fprintf(stderr, "autoplay stopped: %s%s\n", first.failure.c_str(), rest.failure.c_str());
        return 1;
    }
    std::printf("started_mb %.3f\nafter20_mb %.3f\nafter200_mb %.3f\npeak_mb %.3f\n", started / megabyte,
                after20 / megabyte, after200 / megabyte, peakResidentBytes() / megabyte);
    std::printf("levels_won %d\nframes %ld\n", first.levelsWon(false) + rest.levelsWon(false),
                first.frames + rest.frames);
    std::printf("decoded20_mb %.3f\ndecoded200_mb %.3f\n", decoded20 / megabyte,
                static_cast<double>(game.runtime().textures().decodedBytes()) / megabyte);
    if (renderer)
        std::printf("prepared20_mb %.3f\nprepared200_mb %.3f\n", prepared20 / megabyte,
                    static_cast<double>(renderer->cachedBytes()) / megabyte);
    return 0;
}

void BM_ResidentSize(benchmark::State& state, bool drawn) {
    std::string out;
    for (auto _ : state) {
        const auto start = gamebench::Clock::now();
        out = gamebench::runSelf(std::string(measureFlag) + (drawn ? " drawn" : " headless"));
        state.SetIterationTime(gamebench::nanosecondsSince(start) / 1e9);
    }
    if (gamebench::valueAfter(out, "started_mb") < 0) {
        state.SkipWithError("the game did not start, or autoplay stopped");
        return;
    }
    for (const char* key : {"started_mb", "after20_mb", "after200_mb", "peak_mb", "levels_won", "frames",
                            "decoded20_mb", "decoded200_mb", "prepared20_mb", "prepared200_mb"})
        if (const double v = gamebench::valueAfter(out, key); v >= 0) state.counters[key] = v;
    state.counters["growth_mb"] = gamebench::valueAfter(out, "after200_mb") - gamebench::valueAfter(out, "after20_mb");
}
BENCHMARK_CAPTURE(BM_ResidentSize, headless, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentSize, drawn, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], measureFlag) == 0) return measure(std::strcmp(argv[2], "drawn") == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
