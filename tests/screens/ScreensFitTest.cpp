// Every screen of the game on the shipped asset pack, at the smallest frame of every row of the
// device scale table and at the common 720 x 1280: played from a first start through the
// opening story (with its tutorial hand), then a level of every tile count the pack has (in
// each shuffle layout), the day and coin bars at their largest numbers, the bomb tutorial, the
// aids' messages, a won level's day-completed sign, the pause panel, the level selection, the
// home screen, the settings panel and the quit panel. On each, every shown button, label, bar
// and panel lies whole in the frame, no two buttons overlap, nothing lies half over a bar or
// under one, and the tutorial hand stays in the frame without covering what it points at.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Weak.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ScrollView.h"
#include "engine/services/FileSystem.h"
#include "game/GameFixture.h"
#include "game/app/GameHud.h"
#include "game/puzzle/DBGTLevel.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/PanelView.h"
#include "screens/FrameFit.h"

namespace screens {
namespace {

engine::RuntimeOptions framed(engine::Size frame) {
    engine::RuntimeOptions options = engine::testing::headlessOptions();
    options.frameSize = frame;
    return options;
}

std::string sizeText(engine::Size frame) {
    return std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height));
}

// A frame size as the test names show it.
struct Frame {
    engine::Size size;
};
void PrintTo(const Frame& frame, std::ostream* out) { *out << sizeText(frame.size); }

int tileCount(const DBGTLevel& level) {
    int count = 0;
    for (char c : level.letters) count += c != ',';
    return count;
}

class ScreensFit : public gametest::GameTest, public ::testing::WithParamInterface<Frame> {
protected:
    ScreensFit() : GameTest(std::nullopt, framed(GetParam().size)) {
        runtime.setFiles(std::make_unique<engine::FileSystem>(std::vector<std::string>{TELLO_ASSET_DIR}, writableDir));
    }

    engine::Size frame() const { return GetParam().size; }

    // A first start: the router opens the home screen, which hands over to the opening story.
    void start() {
        launch();
        driver.frames(3);
    }

    // Runs frames until `done` holds, for at most `seconds`; whether it held.
    bool waitFor(const std::function<bool()>& done, double seconds = 20) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            if (done()) return true;
            driver.frames(1);
        }
        return done();
    }
    // Long enough for every slide-in and spin-in to come to rest.
    void settle() { driver.seconds(2); }

    // The panel on top of the router layer: the screen the player sees and taps.
    engine::Node* topPanel() const {
        if (!app.gameHud || app.gameHud->children().empty()) return nullptr;
        return app.gameHud->children().back();
    }

    // The faults of the screen on top, with each scroll view at both ends of its content.
    void expectFits(const std::string& screen) {
        engine::Node* panel = topPanel();
        ASSERT_NE(panel, nullptr) << screen;
        std::vector<engine::ScrollView*> views;
        std::function<void(engine::Node*)> find = [&](engine::Node* node) {
            if (auto* view = dynamic_cast<engine::ScrollView*>(node)) views.push_back(view);
            for (engine::Node* child : node->children()) find(child);
        };
        find(panel);
        std::set<std::string> faults;
        auto note = [&] {
            for (const std::string& fault : faultsOf(piecesOf(*panel), frame(), labelMargin * app.deviceScale))
                faults.insert(fault);
        };
        note();
        for (engine::ScrollView* view : views) {
            const engine::Vec2 resting = view->contentOffset();
            for (engine::Vec2 end : {view->minContentOffset(), view->maxContentOffset()}) {
                view->setContentOffset(end);
                note();
            }
            view->setContentOffset(resting);
        }
        for (const std::string& fault : faults) ADD_FAILURE() << sizeText(frame()) << ", " << screen << ": " << fault;
    }

    // Follows the hand through one cycle of its bob (and a little more), checking every frame;
    // reports the first frame that has a fault and how many have one.
    void expectHandFits(const std::string& screen, const engine::Node& target, double seconds) {
        PanelView view = PanelView::running();
        int failing = 0, frames = static_cast<int>(seconds * 60);
        std::vector<std::string> first;
        for (int i = 0; i < frames; ++i) {
            driver.frames(1);
            engine::Node* hand = view.tutorialHand();
            ASSERT_NE(hand, nullptr) << screen;
            std::vector<std::string> faults = handFaults(*hand, target, frame());
            if (faults.empty()) continue;
            if (failing++ == 0) first = faults;
        }
        for (const std::string& fault : first)
            ADD_FAILURE() << sizeText(frame()) << ", " << screen << ": " << fault << " (in " << failing << " of "
                          << frames << " frames)";
    }

    void tap(engine::Node* node, const std::string& what) {
        ASSERT_NE(node, nullptr) << "no " << what;
        std::optional<engine::Vec2> point = driver.aimPoint(*node);
        ASSERT_TRUE(point) << what << " is not on screen";
        driver.tap(*point);
    }
    void tapImage(const std::string& picture) {
        std::optional<engine::Vec2> point = driver.findAimPoint("image=" + picture);
        ASSERT_TRUE(point) << picture << " is not on screen";
        driver.tap(*point);
    }

    // Taps the word's letters on tiles at home, one a frame.
    void form(const std::string& word) {
        PanelView view = PanelView::running();
        for (char c : word) {
            Letter* tile = nullptr;
            for (Letter* candidate : view.tilesAtHome())
                if (candidate->letter == c && candidate->actionCount() == 0) tile = candidate;
            ASSERT_NE(tile, nullptr) << "no tile " << c << " for " << word;
            tap(tile, std::string("tile ") + c);
            driver.frames(1);
        }
    }

    // The opening story's tap-to-continue button has come up.
    bool continueShown() const {
        engine::Node* button = PanelView::running().storyContinueButton();
        return button && button->isShown();
    }
    // Something matching the selector is shown.
    bool shown(const std::string& selector) const {
        for (engine::Node* node : driver.findAll(*engine::NodeSelector::parse(selector)))
            if (node->isShown()) return true;
        return false;
    }

    // A puzzle panel on its own at a stored level.
    void openLevel(int levelIndex) {
        app.gameHud->removeAllChildren();
        GlyphtalePanel::setLevel(levelIndex);
        app.gameHud->loadStorePanel(GameHud::puzzlePanelCode);
        settle();
    }

    // Wins the level on show and waits for the continue button after its sign (and scene).
    void win(const std::string& screen) {
        PanelView view = PanelView::running();
        std::vector<std::string> finals = view.finalWords(view.levelIndex());
        ASSERT_FALSE(finals.empty()) << screen;
        form(finals.front());
        ASSERT_TRUE(waitFor([&] { return shown(std::string("image=") + continuePicture); }, 30))
            << screen << ": no continue button";
        settle();
        expectFits(screen);
    }

    // Text keeps this far (times the device scale) from the frame's sides, as the game's
    // boxed labels do.
    static constexpr float labelMargin = 10;
    static constexpr const char* continuePicture = "Images/Glyphtale/Button/btn-continue.png";
};

// The opening story: every page, the how-to-play hand over each tile of its two levels, the
// blow-up tutorial's label and each level's win dialogue.
TEST_P(ScreensFit, TheOpeningStory) {
    start();
    for (int page = 1; page <= 12; ++page) {
        const std::string name = "story page " + std::to_string(page);
        const bool level = page == 3 || page == 6 || page == 9;
        if (level) {
            settle();
            PanelView view = PanelView::running();
            if (page == 9) {
                expectFits(name);
                std::vector<std::string> others = view.otherWords(view.levelIndex());
                ASSERT_FALSE(others.empty());
                form(others.front());
                driver.seconds(0.5);
                ASSERT_TRUE(shown("text=\"Great! You find unuseful letter, blow-up!\""));
                expectFits(name + " with the blow-up label");
                ASSERT_TRUE(
                    waitFor([&] { return !view.isJudging() && view.tilesAtHome().size() == view.tiles().size(); }));
                settle();
                form(view.finalWords(view.levelIndex()).front());
            } else {
                for (int guided = 1; !view.tilesAtHome().empty(); ++guided) {
                    Letter* tile = view.tilesAtHome().front();
                    const std::string where = name + ", the hand over tile " + std::to_string(guided);
                    expectHandFits(where, *tile, 2);
                    if (guided == 1) expectFits(name);
                    tap(tile, where);
                    driver.frames(2);
                }
            }
        }
        ASSERT_TRUE(waitFor([&] { return continueShown(); }, 30)) << name << ": no tap-to-continue";
        expectFits(level ? name + " won" : name);
        tap(PanelView::running().storyContinueButton(), "the tap-to-continue button");
        driver.seconds(1);
    }
    settle();
    expectFits("the first day");
}

// Normal play after the story: the levels, the aids, the sign and every menu.
class ScreensFitInPlay : public ScreensFit {
protected:
    void SetUp() override {
        settings().setBool("initForFirstTimeKey", false);
        settings().setBool("howToPlayTutorialKey", false);
        settings().setBool("blowUpUnusefulLetterKey", false);
        settings().setBool("useBombKey", false);
        start();
        settle();
        GlyphtalePanel::setCoin(99999);
        GlyphtalePanel::setBombNumber(2);
    }
};

// A level of every tile count the pack has (the first after the tutorials), as it starts and
// in each of the nine layouts of the shuffle.
TEST_P(ScreensFitInPlay, ALevelOfEveryTileCountInEveryLayout) {
    std::map<int, int> firstOfCount;
    const std::vector<DBGTLevel*>& levels = DBGTLevel::getAllLevelInfo();
    for (int index = 7; index < static_cast<int>(levels.size()); ++index)
        firstOfCount.emplace(tileCount(*levels[static_cast<std::size_t>(index)]), index);
    for (int count = 3; count <= 9; ++count) EXPECT_TRUE(firstOfCount.count(count)) << count << " tiles";

    for (const auto& [count, index] : firstOfCount) {
        const std::string name = "level " + std::to_string(index) + " (" + std::to_string(count) + " tiles)";
        openLevel(index);
        expectFits(name);
        PanelView view = PanelView::running();
        std::set<int> styles;
        for (int taps = 0; styles.size() < 9 && taps < 100; ++taps) {
            tap(view.shuffleButton(), "the shuffle button");
            settle();
            const int style = GlyphtalePanel::sharedManager()->lastShuffleStyle;
            if (styles.insert(style).second) expectFits(name + " in shuffle layout " + std::to_string(style));
        }
        EXPECT_EQ(styles.size(), 9u) << name;
    }
}

// The day bar at "Day: 999" and the coin bar at 99999 coins, then the sign of day 999; and the
// sign of a level without a story scene.
TEST_P(ScreensFitInPlay, TheLargestDayAndCoinsAndTheDayCompletedSign) {
    openLevel(1001);
    ASSERT_TRUE(shown("text=\"Day: 999\""));
    ASSERT_TRUE(shown("text=99999"));
    expectFits("day 999 with 99999 coins");
    win("day 999 completed");
    EXPECT_TRUE(shown("text=999")) << "the sign of day 999";
    openLevel(8);
    win("day 6 completed");
}

// The bomb tutorial's hand over the bomb button; the bomb without a free one or the coins for
// it (its price and the coin-video button); the hint without a hint or a video (its message).
TEST_P(ScreensFitInPlay, TheBombTutorialAndTheAidsMessages) {
    settings().setBool("useBombKey", true);
    openLevel(6);
    PanelView view = PanelView::running();
    ASSERT_TRUE(view.isBombTutorialOn());
    expectFits("the bomb tutorial");
    expectHandFits("the bomb tutorial", *view.bombButton(), 1);
    tap(view.bombButton(), "the bomb button");
    settle();

    GlyphtalePanel::setBombNumber(0);
    GlyphtalePanel::setCoin(0);
    GlyphtalePanel::setAvailableHintNumber(0);
    const std::vector<DBGTLevel*>& levels = DBGTLevel::getAllLevelInfo();
    int surplus = 7;
    while (tileCount(*levels[static_cast<std::size_t>(surplus)]) ==
           static_cast<int>(levels[static_cast<std::size_t>(surplus)]->finalWord.size()))
        ++surplus;
    openLevel(surplus);
    view = PanelView::running();
    tap(view.bombButton(), "the bomb button");
    settle();
    ASSERT_TRUE(shown("image=Images/Glyphtale/Button/btn-coinViewAd.png"));
    expectFits("a bomb without coins");
    tap(view.hintButton(), "the hint button");
    driver.seconds(0.5);
    ASSERT_TRUE(shown("text=\"You have no Available hint.\""));
    expectFits("a hint without hints");
}

// The pause panel, the level selection at both ends of its strip, the home screen, the
// settings panel and the quit panel with its game list at both ends.
TEST_P(ScreensFitInPlay, TheMenus) {
    openLevel(40);
    tap(PanelView::running().pauseButton(), "the pause button");
    settle();
    expectFits("the pause panel");
    tapImage("Images/Glyphtale/Button/btn-level.png");
    settle();
    expectFits("the level selection");
    tapImage("Images/Button/btn-cross-normal.png");
    settle();
    tapImage("Images/Glyphtale/Button/btn-home.png");
    settle();
    expectFits("the home screen");
    tapImage("Images/Glyphtale/Button/btn-settings.png");
    settle();
    expectFits("the settings panel");
    tapImage("Images/Glyphtale/Button/btn-cross.png");
    settle();
    driver.keyReleased(engine::keys::back);
    settle();
    expectFits("the quit panel");
}

// The smallest frame of each row of the scale table (300 x 500 for the row of the smaller
// ones), and the common 720 x 1280.
const Frame frames[] = {{{300, 500}},  {{320, 480}},  {{480, 720}},  {{560, 840}},   {{640, 960}},  {{720, 1152}},
                        {{720, 1280}}, {{800, 1280}}, {{960, 1536}}, {{1120, 1792}}, {{1280, 2048}}};

std::string frameName(const ::testing::TestParamInfo<Frame>& info) { return "Frame" + sizeText(info.param.size); }

INSTANTIATE_TEST_SUITE_P(Frames, ScreensFit, ::testing::ValuesIn(frames), frameName);
INSTANTIATE_TEST_SUITE_P(Frames, ScreensFitInPlay, ::testing::ValuesIn(frames), frameName);

}  // namespace
}  // namespace screens
