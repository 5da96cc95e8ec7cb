// The frame cost of the game's busy moments as fractions of the 16.7 ms frame budget, each
// moment logic only (headless) and drawn offscreen at 720 x 1280 as the windowed game draws
// it (with its pictures decoded ahead as there). Every frame is timed, with what the player
// does in it (a tap is delivered inside the frame it lands in); the mean, the 99th percentile
// and the worst frame are reported. Targets: logic under 1 % at the 99th percentile; drawn under
// 25 % at the 99th percentile and under 100 % for the worst frame (no frame dropped).
//   puzzle:   16 tiles, the hint wiggle repeating while an invalid word's feedback runs
//   word:     words of the row's length found one after another (the tiles fly, a coin flies)
//   shuffle:  the shuffle button tapped whenever the tiles have come to rest
//   story:    the opening story typing its dialogues, a page turned when one has typed out
//   pause:    the pause panel opened over the puzzle and closed again
//   levels:   the level selection while the strip is dragged
//   quit:     the quit panel with 10 game cards while its list is dragged
// Then every scene of the scene table, one after another, each from the frame of the win that
// starts it (a second after its level opened, its pictures decoded ahead meanwhile as the game
// does) until its continue button shows; and every page turn of the opening story (the
// frame of the tap and the five after it), with the next page decoded ahead as the game does
// and, for the record, decoded in the frame of the turn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameBench.h"
#include "engine/actions/Actions.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Texture.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/Constants.h"
#include "game/app/GameHud.h"
#include "game/menus/GTHome.h"
#include "game/menus/GTPausePanel.h"
#include "game/menus/LevelContainer.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"
#include "game/story/DynamicLabel.h"
#include "game/story/SceneTable.h"

namespace {

using gamebench::Drawn;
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

// A tap at the centre of a node, delivered in the next frame.
void tapInNextFrame(Game& game, const engine::Node& node) {
    const engine::Vec2 at = engine::HeadlessDriver::worldBounds(node).center();
    game.driver.touchBegan(at);
    game.driver.touchEnded(at);
}

// A started game on the home screen of normal play (or the first screen of a first launch).
struct Started {
    gamebench::TemporaryDirectory data{"frames"};
    std::unique_ptr<Game> game;
    // The final word of the level playBigLevel opened.
    std::string finalWord;

    bool start(host::DesktopHostConfig config, Drawn drawn) {
        if (data.path().empty()) return false;
        game =
            std::make_unique<Game>(data.path(), std::move(config), std::vector<std::string>{catalogueOverlay()}, drawn);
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

    // Level index 10 of the shipped database as the shipped level with the most other words,
    // filled up to 16 tiles; its puzzle panel open.
    GlyphtalePanel* playBigLevel(Drawn drawn) {
        const gamebench::BusiestLevel busiest = gamebench::busiestShippedLevel();
        finalWord = busiest.finalWord;
        const std::string letters = (busiest.letters + "QRICKOBMZJXWVUHG").substr(0, 16);
        if (busiest.levelId == 0 || busiest.letters.size() > 16 ||
            !gamebench::levelDatabaseCopy(data.path() + "Glyphtale.sqlite", "UPDATE LevelInfo SET Letters='" + letters +
                                                                                "', FinalWord='" + busiest.finalWord +
                                                                                "', OtherWords='" + busiest.otherWords +
                                                                                "', Start=0, c1='' WHERE LevelId=11"))
            return nullptr;
        if (!start(gamebench::playedUpTo(10), drawn)) return nullptr;
        GlyphtalePanel* panel = play();
        return panel && panel->letters.size() == 16 ? panel : nullptr;
    }
};

// The tile of `letter` still in the tray, or null.
Letter* tileInTray(GlyphtalePanel& panel, char letter) {
    for (const auto& weak : panel.letters) {
        Letter* tile = weak.get();
        if (tile && !tile->toggled && tile->letter == letter) return tile;
    }
    return nullptr;
}

// Whether a tile of the panel is moving (or changing) still.
bool tilesMoving(const GlyphtalePanel& panel) {
    for (const auto& weak : panel.letters)
        if (const Letter* tile = weak.get(); tile && tile->actionCount() > 0) return true;
    return false;
}

// What a moment does before each frame; false when it cannot go on.
class Moment {
public:
    virtual ~Moment() = default;
    // Sets the moment up; the empty text when it is ready.
    virtual std::string prepare(Drawn drawn) = 0;
    virtual bool beforeFrame() = 0;
    // Whether the moment is what it should be in the frame just run (its share of the timed
    // frames is reported as busy_%).
    virtual bool busy() const = 0;
    Game& game() { return *started_.game; }

protected:
    Started started_;
};

// Forms an invalid word tile by tile; once it is judged, the hint wiggle starts over while
// its feedback runs; when the feedback is over the next word begins.
class PuzzleMoment : public Moment {
public:
    std::string prepare(Drawn drawn) override {
        panel_ = started_.playBigLevel(drawn);
        if (!panel_) return "no puzzle panel with 16 tiles";
        // The row's length in the letters filled in after the level's own: no word.
        for (auto tile = panel_->letters.rbegin();
             tile != panel_->letters.rend() && word_.size() < panel_->boxes.size(); ++tile)
            if (*tile) word_ += (*tile)->letter;
        return {};
    }

    bool beforeFrame() override {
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
        if (Letter* tile = tileInTray(*panel_, word_[next_])) {
            tapInNextFrame(game(), *tile);
            ++next_;
        }
        return true;
    }

    bool busy() const override { return panel_->hintRepeating && panel_->wordPending; }

private:
    GlyphtalePanel* panel_ = nullptr;
    std::string word_;
    std::size_t next_ = 0;
    bool hintStarted_ = false;
};

// Words of the row's length found one after another, a tile a frame. A found word takes the
// letters the final word does not need out of play, so when no word is left to form the level
// is opened again (not timed); words found before give the already-found feedback.
class WordMoment : public Moment {
public:
    std::string prepare(Drawn drawn) override {
        panel_ = started_.playBigLevel(drawn);
        if (!panel_) return "no puzzle panel with 16 tiles";
        const auto index = static_cast<std::size_t>(panel_->levelIndex);
        if (index < panel_->otherWordLists.size())
            for (const std::string& word : panel_->otherWordLists[index])
                if (word.size() == panel_->boxes.size() && word != started_.finalWord) words_.push_back(word);
        return words_.empty() ? "no other words of the row's length" : std::string{};
    }

    bool beforeFrame() override {
        if (panel_->wordPending) return true;
        // A word starts once the tiles of the last one have come back (or gone).
        if (next_ == 0 && tilesMoving(*panel_)) return true;
        if (next_ == 0 && !pickWord()) {
            GlyphtalePanel::setLevel(levelIndex);
            panel_->staticContinueButtonCallBack(nullptr);
            game().driver.frames(2);
            panel_ = GlyphtalePanel::sharedManager();
            if (!panel_ || panel_->levelIndex != levelIndex || !pickWord()) return false;
        }
        Letter* tile = tileInTray(*panel_, words_[word_][next_]);
        if (!tile) return false;
        tapInNextFrame(game(), *tile);
        next_ = (next_ + 1) % words_[word_].size();
        return true;
    }

    bool busy() const override { return panel_->wordPending; }

private:
    static constexpr int levelIndex = 10;

    // The next word that the tiles in the tray can form.
    bool pickWord() {
        for (std::size_t tried = 0; tried < words_.size(); ++tried) {
            word_ = (word_ + 1) % words_.size();
            std::vector<int> left(26, 0);
            for (const auto& weak : panel_->letters)
                if (const Letter* tile = weak.get();
                    tile && !tile->toggled && tile->letter >= 'A' && tile->letter <= 'Z')
                    ++left[static_cast<std::size_t>(tile->letter - 'A')];
            bool formable = true;
            for (char letter : words_[word_]) formable = formable && left[static_cast<std::size_t>(letter - 'A')]-- > 0;
            if (formable) return true;
        }
        return false;
    }

    GlyphtalePanel* panel_ = nullptr;
    std::vector<std::string> words_;
    std::size_t word_ = 0, next_ = 0;
};

// The shuffle button tapped whenever every tile has come to rest.
class ShuffleMoment : public Moment {
public:
    std::string prepare(Drawn drawn) override {
        panel_ = started_.playBigLevel(drawn);
        if (!panel_ || !panel_->shuffleButton) return "no puzzle panel with a shuffle button";
        return {};
    }

    bool beforeFrame() override {
        if (!tilesMoving(*panel_)) tapInNextFrame(game(), *panel_->shuffleButton.get());
        return true;
    }

    bool busy() const override { return tilesMoving(*panel_); }

private:
    GlyphtalePanel* panel_ = nullptr;
};

// A first launch: the opening story's first page types its dialogue; when it has typed out,
// the page is turned with a tap, and from the second page the story starts over.
class StoryMoment : public Moment {
public:
    std::string prepare(Drawn drawn) override {
        if (!started_.start({}, drawn)) return "no first screen";
        if (!game().runUntil([] { return GlyphtalePanel::sharedManager() != nullptr; })) return "no story panel";
        panel_ = GlyphtalePanel::sharedManager();
        if (!panel_->dialogueLabel) return "no dialogue typing";
        return {};
    }

    bool beforeFrame() override {
        DynamicLabel* label = panel_->dialogueLabel.get();
        if (label && !label->isFinished()) return true;
        engine::MenuItem* button = panel_->impressionButton.get();
        if (panel_->storyStep == 0 && button && button->isShown()) {
            tapInNextFrame(game(), *button);
        } else if (panel_->storyStep > 0) {
            panel_->loadFirstImpression();
        }
        return true;
    }

    bool busy() const override {
        const DynamicLabel* label = panel_->dialogueLabel.get();
        return label && !label->isFinished();
    }

private:
    GlyphtalePanel* panel_ = nullptr;
};

// The pause panel opened over the puzzle with its button, left open for a second and closed
// with its play button; then again.
class PauseMoment : public Moment {
public:
    std::string prepare(Drawn drawn) override {
        if (!started_.start(gamebench::playedUpTo(10), drawn)) return "no home screen";
        panel_ = started_.play();
        if (!panel_ || !panel_->pauseButton) return "no puzzle panel with a pause button";
        return {};
    }

    bool beforeFrame() override {
        GTPausePanel* pause = shownPause();
        ++frame_;
        if (!pause && frame_ >= 20) {
            tapInNextFrame(game(), *panel_->pauseButton.get());
            frame_ = 0;
        } else if (pause && frame_ >= 60 && pause->playButton) {
            tapInNextFrame(game(), *pause->playButton.get());
            frame_ = 0;
        }
        return true;
    }

    bool busy() const override { return shownPause() != nullptr; }

private:
    GTPausePanel* shownPause() const {
        engine::NodeSelector selector;
        selector.className = "GTPausePanel";
        for (engine::Node* node : started_.game->driver.findAll(selector))
            if (auto* pause = dynamic_cast<GTPausePanel*>(node)) return pause;
        return nullptr;
    }

    GlyphtalePanel* panel_ = nullptr;
    int frame_ = 0;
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
    std::string prepare(Drawn drawn) override {
        if (!started_.start(gamebench::playedUpTo(50), drawn)) return "no home screen";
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
    std::string prepare(Drawn drawn) override {
        if (!started_.start(gamebench::playedUpTo(10), drawn)) return "no home screen";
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
    std::string problem = moment.prepare(draw ? Drawn::yes : Drawn::no);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    gamebench::FrameTimer timer(moment.game(), draw);
    // The pictures of the screen the moment starts on are decoded and prepared before it.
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
    timer.times.report(state);
    state.counters["busy_%"] = 100.0 * static_cast<double>(busyFrames) / static_cast<double>(state.iterations());
}

// 30 s of game time for logic, 6 s drawn; a tenth of a second each for a smoke run.
int logicFrames() { return gamebench::smokeRun() ? 6 : 1800; }
int drawnFrames() { return gamebench::smokeRun() ? 6 : 360; }

template <class M>
void registerMoment(const std::string& name) {
    benchmark::RegisterBenchmark(("BM_Frame/" + name + "_logic").c_str(), BM_Frame<M>, false)
        ->Iterations(logicFrames())
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Frame/" + name + "_drawn").c_str(), BM_Frame<M>, true)
        ->Iterations(drawnFrames())
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// Every scene of the scene table, one after another in one game: for each, its level is
// opened and played for a second (not timed), then won in the next frame, whose frame starts
// the scene; then every frame is timed until the continue button shows, at most `sceneSeconds`.
void BM_Scenes(benchmark::State& state, bool draw) {
    std::vector<int> levels;
    for (int level = 0; level < 1000; ++level)
        if (!sceneForLevel(level).loaders.empty()) levels.push_back(level);
    if (gamebench::smokeRun()) levels.resize(std::min<std::size_t>(levels.size(), 2));
    Started started;
    if (levels.empty() || !started.start(gamebench::playedUpTo(levels.front()), draw ? Drawn::yes : Drawn::no)) {
        state.SkipWithError("no home screen");
        return;
    }
    GlyphtalePanel* panel = started.play();
    if (!panel) {
        state.SkipWithError("no puzzle panel");
        return;
    }
    Game& game = *started.game;
    gamebench::FrameTimer timer(game, draw);
    timer.warmUp();
    constexpr double sceneSeconds = 5;
    const int maxFrames = gamebench::smokeRun() ? 10 : static_cast<int>(sceneSeconds * 60);
    auto continueShown = [&] {
        engine::NodeSelector selector;
        selector.className = "MenuItem";
        selector.image = folders::glyphtaleImagesPath + "Button/btn-continue.png";
        return game.driver.find(selector) != nullptr;
    };
    double worstFrame = 0;
    int worstLevel = 0, scenes = 0;
    for (auto _ : state) {
        for (int level : levels) {
            if (panel->levelIndex != level) {
                GlyphtalePanel::setLevel(level);
                panel->staticContinueButtonCallBack(nullptr);
                game.driver.frames(2);
                panel = GlyphtalePanel::sharedManager();
                if (!panel || panel->levelIndex != level) {
                    state.SkipWithError(("no puzzle panel on level " + std::to_string(level)).c_str());
                    return;
                }
                // The puzzle's own first drawing, before the win; then a second of play (no
                // level is won faster), longer on the wall clock than the scene's pictures take
                // to be decoded ahead.
                for (int i = 0; i < 2; ++i) timer.frame(false);
                game.driver.frames(60);
                const auto playedFrom = gamebench::Clock::now();
                while (game.runtime().textures().decodingAheadUnfinished() > 0 &&
                       gamebench::Clock::now() - playedFrom < std::chrono::seconds(1))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            engine::Weak<GlyphtalePanel> handle(panel);
            panel->runAction(engine::actions::call([handle] {
                if (handle) handle->loadGameWin(0);
            }));
            for (int frame = 0; frame < maxFrames; ++frame) {
                const double took = timer.frame();
                if (took > worstFrame) {
                    worstFrame = took;
                    worstLevel = level;
                }
                if (frame > 0 && continueShown()) break;
            }
            ++scenes;
        }
        state.SetIterationTime(timer.times.mean() / 1e9);
    }
    timer.times.report(state);
    state.counters["scenes"] = scenes;
    state.counters["worst_scene_level"] = worstLevel;
}

// The opening story read from a first launch, every page turned with a tap on its
// continue button once it shows; the story's levels are won as soon as they open (not timed).
// The frame of each tap and the five after it are timed. Drawn, each page is decoded on a
// worker while the page before is read (`ahead`) or, for the record, in the frame of its turn.
enum class PageTurns { logic, ahead, inFrame };

void BM_StoryPageTurns(benchmark::State& state, PageTurns kind) {
    const bool draw = kind != PageTurns::logic;
    // Story steps at which the panel shows a level, and the last step a tap turns from (the
    // tap on the last page ends the story).
    auto levelAt = [](int step) { return step == 2 || step == 5 || step == 8; };
    constexpr int lastTurnFrom = 10;
    constexpr int framesTimed = 6;
    gamebench::FrameTimes times;
    int turns = 0;
    for (auto _ : state) {
        Started started;
        if (!started.start({}, draw ? Drawn::yes : Drawn::no) ||
            !started.game->runUntil([] { return GlyphtalePanel::sharedManager() != nullptr; })) {
            state.SkipWithError("no story panel");
            return;
        }
        Game& game = *started.game;
        game.runtime().textures().setDecodingAhead(kind == PageTurns::ahead);
        GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
        gamebench::FrameTimer timer(game, draw);
        auto buttonShown = [&] { return panel->impressionButton && panel->impressionButton->isShown(); };
        int wonAt = -1;
        while (panel->storyStep <= lastTurnFrom) {
            for (int waited = 0; !buttonShown(); ++waited) {
                if (waited > 60 * 20) {
                    state.SkipWithError(
                        ("no continue button at story step " + std::to_string(panel->storyStep)).c_str());
                    return;
                }
                if (levelAt(panel->storyStep) && wonAt != panel->storyStep && waited > 30) {
                    wonAt = panel->storyStep;
                    panel->loadGameWin(0);
                }
                timer.frame(false);
            }
            const int step = panel->storyStep;
            tapInNextFrame(game, *panel->impressionButton.get());
            for (int i = 0; i < framesTimed; ++i) times.add(timer.frame(false));
            if (panel->storyStep != step + 1) {
                state.SkipWithError(("the page did not turn at story step " + std::to_string(step)).c_str());
                return;
            }
            ++turns;
            if (gamebench::smokeRun()) break;
        }
        state.SetIterationTime(times.mean() / 1e9);
    }
    times.report(state);
    state.counters["turns"] = turns;
}

const bool registered = [] {
    registerMoment<PuzzleMoment>("puzzle");
    registerMoment<WordMoment>("word");
    registerMoment<ShuffleMoment>("shuffle");
    registerMoment<StoryMoment>("story");
    registerMoment<PauseMoment>("pause");
    registerMoment<LevelsMoment>("levels");
    registerMoment<QuitMoment>("quit");
    for (bool draw : {false, true})
        benchmark::RegisterBenchmark(draw ? "BM_Scenes/drawn" : "BM_Scenes/logic", BM_Scenes, draw)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    const std::pair<const char*, PageTurns> turns[] = {{"BM_StoryPageTurns/logic", PageTurns::logic},
                                                       {"BM_StoryPageTurns/ahead", PageTurns::ahead},
                                                       {"BM_StoryPageTurns/inFrame", PageTurns::inFrame}};
    for (const auto& [name, kind] : turns)
        benchmark::RegisterBenchmark(name, BM_StoryPageTurns, kind)
            ->Iterations(gamebench::smokeRun() ? 1 : 3)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
