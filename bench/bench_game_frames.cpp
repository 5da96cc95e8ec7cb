// The frame cost of the game's busiest moments, headless, as a fraction of the 16.7 ms frame
// budget: logic only (target: under 1 %) and drawn offscreen at 720 x 1280 (target: under
// 25 %). Every frame of a moment is timed after two that load its pictures; the figure is their
// mean, the worst is reported too.
//   puzzle:    16 tiles, the hint wiggle repeating while an invalid word's feedback runs
//   story:     the opening story typing a dialogue
//   scene35:   the story scene after level 35 (the pest shaking, the scientist's poses)
//   levels:    the level selection while the strip is dragged
//   quit:      the quit panel with 10 game cards while its list is dragged
// And the frame of a story page turn, drawn, with the new page decoded ahead (while the page
// before is read) and, beside it, in the frame of the turn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "GameBench.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Texture.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/GameHud.h"
#include "game/menus/GTHome.h"
#include "game/menus/LevelContainer.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/story/DynamicLabel.h"

namespace {

using gamebench::Game;
namespace fs = gamebench::fs;

constexpr float W = 720, H = 1280;
// The device scale of a 720 x 1280 window.
constexpr float s = 1.125f;

// Ten games of the sibling-game table, as the catalogue lists them.
const char* const catalogueGames[10][2] = {
    {"Pebble Parade", "com.example.pebbleparade"},   {"Comet Courier", "com.example.cometcourier"},
    {"Lantern Lagoon", "com.example.lanternlagoon"}, {"Moss Garden Match", "com.example.mossgarden"},
    {"Bramble Burrow", "com.example.brambleburrow"}, {"Tidepool Tiles", "com.example.tidepooltiles"},
    {"Kettle Kingdom", "com.example.kettlekingdom"}, {"Fern Counting", "com.example.ferncounting"},
    {"Pixel Pantry", "com.example.pixelpantry"},     {"Starlit Stacks", "com.example.starlitstacks"},
};

// An asset root laid over the pack: a catalogue of ten games. The catalogue is read once a
// run, so every game of this program sees the same one.
const std::string& catalogueOverlay() {
    static gamebench::TemporaryDirectory directory("catalogue");
    static const bool written = [] {
        fs::create_directories(directory.path() + "Images/Plist");
        std::ofstream out(directory.path() + "Images/Plist/online-config.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<plist version=\"1.0\"><dict><key>zemaad</key><dict>\n";
        for (int i = 0; i < 10; ++i) {
            out << "<key>game" << i + 1 << "</key><string>" << catalogueGames[i][0] << "," << catalogueGames[i][1]
                << ",icon.png," << 9000000001 + i << ",loading-game</string>\n";
        }
        out << "</dict><key>zemaadReward</key><dict/></dict></plist>\n";
        return static_cast<bool>(out);
    }();
    (void)written;
    return directory.path();
}

// A started game on the home screen of normal play (or the first screen of a first launch).
struct Started {
    gamebench::TemporaryDirectory data{"frames"};
    std::unique_ptr<Game> game;

    bool start(host::DesktopHostConfig config) {
        if (data.path().empty()) return false;
        game = std::make_unique<Game>(data.path(), std::move(config), std::vector<std::string>{catalogueOverlay()});
        game->launch();
        return game->runUntil([] { return GTHome::sharedManager() != nullptr || GlyphtalePanel::sharedManager(); });
    }

    // Taps the home screen's play button; the puzzle panel of the stored level opens.
    GlyphtalePanel* play() {
        GTHome* home = GTHome::sharedManager();
        if (!home || !home->playButton) return nullptr;
        game->driver.tap(*home->playButton.get());
        game->driver.frames(2);
        return GlyphtalePanel::sharedManager();
    }
};

// What a moment does before each frame; false when it cannot go on.
class Moment {
public:
    virtual ~Moment() = default;
    // Sets the moment up; the empty text when it is ready.
    virtual std::string prepare() = 0;
    virtual bool beforeFrame() = 0;
    // Whether the moment is what it should be in the frame just run (its share of the timed
    // frames is reported as busy_%).
    virtual bool busy() const = 0;
    Game& game() { return *started_.game; }

protected:
    Started started_;
};

// Level index 10 of the shipped database as the shipped level with the most other words,
// filled up to 16 tiles.
class PuzzleMoment : public Moment {
public:
    std::string prepare() override {
        const gamebench::BusiestLevel busiest = gamebench::busiestShippedLevel();
        const std::string letters = (busiest.letters + "QRICKOBMZJXWVUHG").substr(0, 16);
        if (busiest.levelId == 0 || busiest.letters.size() > 16 ||
            !gamebench::levelDatabaseCopy(started_.data.path() + "Glyphtale.sqlite",
                                          "UPDATE LevelInfo SET Letters='" + letters + "', FinalWord='" +
                                              busiest.finalWord + "', OtherWords='" + busiest.otherWords +
                                              "', Start=0, c1='' WHERE LevelId=11"))
            return "cannot write the level database";
        if (!started_.start(gamebench::playedUpTo(10))) return "no home screen";
        panel_ = started_.play();
        if (!panel_ || panel_->letters.size() != 16) return "no puzzle panel with 16 tiles";
        return {};
    }

    // Forms an invalid word tile by tile; once it is judged, the hint wiggle starts over while
    // its feedback runs; when the feedback is over the next word begins.
    bool beforeFrame() override {
        if (!panel_) return false;
        if (panel_->wordPending) {
            if (!hintStarted_) {
                panel_->hintedPositions.clear();
                panel_->showHint();
                hintStarted_ = panel_->hintRepeating;
            }
            return true;
        }
        hintStarted_ = false;
        if (next_ >= word_.size()) next_ = 0;
        for (const auto& weak : panel_->letters) {
            Letter* tile = weak.get();
            if (tile && !tile->toggled && tile->letter == word_[next_]) {
                engine::Vec2 at = engine::HeadlessDriver::worldBounds(*tile).center();
                game().driver.touchBegan(at);
                game().driver.touchEnded(at);
                ++next_;
                break;
            }
        }
        return true;
    }

    bool busy() const override { return panel_->hintRepeating && panel_->wordPending; }

private:
    GlyphtalePanel* panel_ = nullptr;
    const std::string word_ = "YCKOBMR";
    std::size_t next_ = 0;
    bool hintStarted_ = false;
};

// A first launch: the opening story's first page types its dialogue; when it has typed out,
// the story goes one page on, and from there back to its start.
class StoryMoment : public Moment {
public:
    std::string prepare() override {
        if (!started_.start({})) return "no first screen";
        if (!game().runUntil([] { return GlyphtalePanel::sharedManager() != nullptr; })) return "no story panel";
        panel_ = GlyphtalePanel::sharedManager();
        if (!panel_->dialogueLabel) return "no dialogue typing";
        return {};
    }

    bool beforeFrame() override {
        DynamicLabel* label = panel_->dialogueLabel.get();
        if (label && !label->isFinished()) return true;
        if (panel_->storyStep == 0 && panel_->impressionButton) {
            panel_->staticImpressionButtonCallBack(panel_->impressionButton.get());
        } else {
            panel_->loadFirstImpression();
        }
        return panel_->dialogueLabel.get() != nullptr;
    }

    bool busy() const override {
        const DynamicLabel* label = panel_->dialogueLabel.get();
        return label && !label->isFinished();
    }

private:
    GlyphtalePanel* panel_ = nullptr;
};

// Level 35 won: its scene plays for 6 s; then the same level is opened and won again (the
// frames in between are not timed).
class SceneMoment : public Moment {
public:
    std::string prepare() override {
        if (!started_.start(gamebench::playedUpTo(sceneLevel))) return "no home screen";
        panel_ = started_.play();
        if (!panel_ || panel_->levelIndex != sceneLevel) return "no puzzle panel on level 35";
        panel_->loadGameWin(0);
        if (!panel_->childByName("livePest")) return "no scene of level 35";
        return {};
    }

    bool beforeFrame() override {
        if (panel_->childByName("livePest") || panel_->childByName("deadPest")) return true;
        // The scene is over: play the level again and win it.
        GlyphtalePanel::setLevel(sceneLevel);
        panel_->staticContinueButtonCallBack(nullptr);
        game().driver.frames(2);
        panel_ = GlyphtalePanel::sharedManager();
        if (!panel_ || panel_->levelIndex != sceneLevel) return false;
        panel_->loadGameWin(0);
        return panel_->childByName("livePest") != nullptr;
    }

    bool busy() const override {
        GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
        return panel && (panel->childByName("livePest") || panel->childByName("deadPest"));
    }

private:
    static constexpr int sceneLevel = 35;
    GlyphtalePanel* panel_ = nullptr;
};

// A finger held on the strip (or the list) and moved back and forth, a few pixels a frame.
class DragMoment : public Moment {
public:
    bool beforeFrame() override {
        if (++frame_ % framesEachWay_ == 0) step_ = {-step_.x, -step_.y};
        at_ = {at_.x + step_.x, at_.y + step_.y};
        game().driver.touchMoved(at_);
        return true;
    }

protected:
    void startDrag(engine::Vec2 at, engine::Vec2 step, int framesEachWay) {
        at_ = at;
        step_ = step;
        framesEachWay_ = framesEachWay;
        game().driver.touchBegan(at_);
        game().driver.frames(1);
    }

private:
    engine::Vec2 at_, step_;
    int framesEachWay_ = 1;
    long frame_ = 0;
};

// The level selection over the puzzle of level 50, its strip dragged.
class LevelsMoment : public DragMoment {
public:
    std::string prepare() override {
        if (!started_.start(gamebench::playedUpTo(50))) return "no home screen";
        if (!started_.play()) return "no puzzle panel";
        GameApplication* app = GameApplication::sharedApplication();
        LevelContainer* levels = LevelContainer::create();
        if (!app || !app->gameHud || !levels) return "no level selection";
        app->gameHud->addChild(levels, 6);
        game().driver.frames(1);
        const float page = 495 * s;
        startDrag({W * 0.5f, H * 0.5f - 220 * s + page * 0.5f}, {-9, 0}, 40);
        scroll_ = levels->scrollView.get();
        return scroll_ ? std::string{} : "no strip";
    }

    bool busy() const override { return scroll_->isDragging(); }

private:
    engine::ScrollView* scroll_ = nullptr;
};

// The back key's quit panel over the home screen, its list of ten games dragged.
class QuitMoment : public DragMoment {
public:
    std::string prepare() override {
        if (!started_.start(gamebench::playedUpTo(10))) return "no home screen";
        game().driver.keyReleased(engine::keys::back);
        game().driver.frames(2);
        QuitPromoPanel* panel = QuitPromoPanel::sharedManager();
        if (!panel || panel->tableCellCount(panel->gameTable.get()) != 10) return "no quit panel with 10 cards";
        startDrag({W * 0.5f, H * 0.5f}, {0, 12}, 30);
        table_ = panel->gameTable.get();
        return {};
    }

    bool busy() const override { return table_->isDragging(); }

private:
    engine::TableView* table_ = nullptr;
};

template <class M>
void BM_Frame(benchmark::State& state, bool draw) {
    M moment;
    std::string problem = moment.prepare();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    gamebench::FrameTimer timer(moment.game(), draw);
    // The pictures' first decoding and upload stay out of the figures.
    timer.warmUp();
    long busyFrames = 0;
    for (auto _ : state) {
        if (!moment.beforeFrame()) {
            state.SkipWithError("the moment could not go on");
            break;
        }
        state.SetIterationTime(timer.frame() / 1e9);
        busyFrames += moment.busy() ? 1 : 0;
    }
    timer.report(state);
    state.counters["busy_%"] = 100.0 * static_cast<double>(busyFrames) / static_cast<double>(state.iterations());
}

// 30 s of game time for logic, 6 s drawn.
constexpr int logicFrames = 1800;
constexpr int drawnFrames = 360;

template <class M>
void registerMoment(const std::string& name) {
    benchmark::RegisterBenchmark(("BM_Frame/" + name + "_logic").c_str(), BM_Frame<M>, false)
        ->Iterations(logicFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Frame/" + name + "_drawn").c_str(), BM_Frame<M>, true)
        ->Iterations(drawnFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// The opening story read page by page from a first launch, a second a page; the frames of the
// turns to a page with a dialogue are timed (a turn that starts a story level builds the level
// and is left out). Each page is shown for the first time, decoded on a worker while the page
// before is read (`ahead`) or in the frame of the turn. A story read to its end starts again in
// a fresh game.
void BM_StoryPageTurn(benchmark::State& state, bool ahead) {
    std::unique_ptr<Started> started;
    std::unique_ptr<gamebench::FrameTimer> timer;
    GlyphtalePanel* panel = nullptr;
    auto firstLaunch = [&] {
        timer.reset();
        started = std::make_unique<Started>();
        if (!started->start({}) || !started->game->runUntil([] { return GlyphtalePanel::sharedManager() != nullptr; }))
            return false;
        started->game->runtime().textures().setDecodingAhead(ahead);
        panel = GlyphtalePanel::sharedManager();
        panel->loadFirstImpression();
        timer = std::make_unique<gamebench::FrameTimer>(*started->game, true);
        return true;
    };
    auto startsLevel = [](int step) { return step == 2 || step == 5 || step == 8; };
    auto turn = [&] { panel->staticImpressionButtonCallBack(panel->impressionButton.get()); };
    // The story's last page is shown at step 11; the tap there ends the story.
    constexpr int lastTurnFrom = 10;
    double total = 0, worst = 0;
    for (auto _ : state) {
        for (;;) {
            if ((!panel || panel->storyStep > lastTurnFrom) && !firstLaunch()) {
                state.SkipWithError("no story panel");
                return;
            }
            for (int i = 0; i < 60; ++i) timer->frame();
            if (startsLevel(panel->storyStep)) panel->loadGameWin(0);
            if (!startsLevel(panel->storyStep + 1)) break;
            turn();
        }
        const int step = panel->storyStep;
        turn();
        const double took = timer->frame();
        if (panel->storyStep != step + 1 || !panel->pageSprite) {
            state.SkipWithError("the page did not turn");
            return;
        }
        state.SetIterationTime(took / 1e9);
        total += took;
        worst = std::max(worst, took);
    }
    state.counters["budget_%"] = 100.0 * total / static_cast<double>(state.iterations()) / gamebench::frameBudgetNs;
    state.counters["worst_budget_%"] = 100.0 * worst / gamebench::frameBudgetNs;
}

const bool registered = [] {
    registerMoment<PuzzleMoment>("puzzle");
    registerMoment<StoryMoment>("story");
    registerMoment<SceneMoment>("scene35");
    registerMoment<LevelsMoment>("levels");
    registerMoment<QuitMoment>("quit");
    for (bool ahead : {true, false})
        benchmark::RegisterBenchmark(ahead ? "BM_StoryPageTurn/ahead" : "BM_StoryPageTurn/inFrame", BM_StoryPageTurn,
                                     ahead)
            ->Iterations(16)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
