// The quit panel: its layout, the cards of installed, missing and unknown games, a tap and a
// drag on a card, and the back key with No and Yes in the running game.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/SkeletonFile.h"
#include "engine/scene/SkeletonNode.h"
#include "game/ads/AdsFixture.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CrossPromoUnit.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/Constants.h"
#include "game/app/GameHud.h"
#include "game/app/NativeEntryPoints.h"
#include "game/ui/ScrollableButton.h"
#include "host/desktop/DesktopHost.h"

namespace {

// Builds the quit panel over small generated assets and inspects its node tree, finding nodes by
// type, tag, name or image path. A test first calls useHost to say which packages are installed,
// then useCatalogue to write the records and reload the shared AdsManager, and opens the panel
// last, since it reads both. Cards are looked up by package because the catalogue is shuffled.
// BackKey reuses this setup but launches the whole game and lets the back key open the panel.
// Expected positions are design values multiplied by s.
constexpr float s = 1.125f;  // the device scale of the fixture's 720 × 1280 window
constexpr const char* installedGame = "com.example.pebbleparade";  // the default game
// Also a row of the sibling table, so its card has a logo although the game is not installed.
constexpr const char* missingGame = "com.example.cometcourier";

// Walks depth first and puts the node itself before its children, so a search also covers the root
// it was given.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    for (engine::Node* child : node->children()) collect(child, out);
}

std::vector<engine::Node*> descendants(engine::Node* node) {
    std::vector<engine::Node*> all;
    collect(node, all);
    return all;
}

// The dynamic cast also accepts classes derived from T. An empty keep takes each node of the type;
// otherwise keep decides. Results come in tree order.
template <class T>
std::vector<T*> nodesOf(engine::Node* root, const std::function<bool(T*)>& keep = {}) {
    std::vector<T*> found;
    for (engine::Node* node : descendants(root))
        if (auto* typed = dynamic_cast<T*>(node); typed && (!keep || keep(typed))) found.push_back(typed);
    return found;
}

class QuitPanel : public adstest::AdsTest {
protected:
    QuitPanel() {
        // Set before a panel exists, because the layout is computed with this scale.
        app.deviceScale = s;
        const std::string quit = folders::quitPanelPath;
        writeAsset(quit + "quit-top-bar.png", png(720, 120));
        writeAsset(quit + "black-bar.png", png(720, 200));
        writeAsset(quit + "yes-no-btn.png", png(260, 90));
        writeAsset(quit + "new.png", png(160, 80));
        writeAsset(quit + "downlod-btn.png", png(340, 90));
        writeAsset(folders::adsImagesPath + "Background/adloading-cellbg.png", png(450, 450));
        writeAsset(folders::adsImagesPath + "Background/loading-stranger.jpg", png(400, 300));
        writeAsset(folders::adsImagesPath + "adloding-default.jpg", png(380, 280));
        // Each sibling needs its skeleton, atlas and picture on disk, or the card of a known game
        // would have no logo to load.
        for (const SiblingGame& game : CrossPromoUnit::siblingGames()) writeLogo(game.logoAnimationId);
        capture.setQuiet(true);
    }

    void writeLogo(int id) {
        std::string path = CrossPromoUnit::logoSkeletonPath(id);
        std::string base = path.substr(0, path.size() - std::string(".skel").size());
        // For a path like "dir/x.skel" the base is "dir/x" and the picture "x.png": the atlas
        // names its picture without a folder, while the file itself is written beside the
        // skeleton.
        std::string picture = base.substr(base.rfind('/') + 1) + ".png";
        engine::LogoAnimation logo = engine::makeLogoAnimation(picture, 64, 48);
        engine::Bytes skeleton = engine::writeSkeleton(logo.skeleton);
        writeAsset(path, std::string(skeleton.begin(), skeleton.end()));
        writeAsset(CrossPromoUnit::logoAtlasPath(id), engine::writeAtlas(logo.atlas));
        writeAsset(base + ".png", png(64, 48));
    }

    // A desktop host on which `installed` packages count as installed.
    void useHost(std::set<std::string> installed) {
        host::DesktopHostConfig hostConfig;
        hostConfig.installed = std::move(installed);
        auto desktop = std::make_unique<host::DesktopHost>(hostConfig, runtime.clock(), runtime.settings());
        // The runtime takes ownership on the next line, so the plain pointer is kept first. It
        // holds until the host is replaced again, and calls are read from it rather than from the
        // host the base fixture made.
        desktopHost = desktop.get();
        runtime.setHost(std::move(desktop));
    }

    // The catalogue read afresh from these records.
    void useCatalogue(const std::vector<std::string>& records) {
        // The file has to be written before init, which reads it and replaces the list in the
        // shared manager.
        writeCatalogue(records);
        AdsManager::sharedManager()->init();
    }

    // The catalogue index of a package.
    static int indexOf(const std::string& package) {
        // The position of a record changes with the shuffle, so it is searched for; -1 means the
        // package is not in the list.
        AdsManager* ads = AdsManager::sharedManager();
        for (int i = 0; i < static_cast<int>(ads->adsList.size()); ++i)
            if (ads->getAdsBundleId(i) == package) return i;
        return -1;
    }

    QuitPromoPanel* openPanel() {
        QuitPromoPanel* panel = QuitPromoPanel::create();
        // The scene keeps the panel alive, so the returned pointer holds as long as the panel
        // stays attached.
        scene->addChild(panel, 1100);
        return panel;
    }

    // Needs useHost to have run, as desktopHost is null until then.
    std::size_t hostCalls(const std::string& method) const { return desktopHost->callsTo(method).size(); }

    engine::LogCapture capture;
    host::DesktopHost* desktopHost = nullptr;
};

TEST_F(QuitPanel, LaysOutTitleListQuestionAndButtons) {
    useHost({});
    useCatalogue({});
    QuitPromoPanel* panel = openPanel();
    EXPECT_EQ(QuitPromoPanel::sharedManager(), panel);
    EXPECT_EQ(panel->name(), "QuitPromoPanel");
    ASSERT_TRUE(panel->titleLabel);
    EXPECT_EQ(panel->titleLabel->text(), "Try A New Game");
    // From the top edge: 1280 - 75 × 1.125 = 1195.625.
    EXPECT_EQ(panel->titleLabel->position(), (engine::Vec2{360, 1280 - 75 * s}));
    EXPECT_EQ(panel->titleLabel->color(), engine::colors::white);

    ASSERT_TRUE(panel->gameTable);
    // Half a card of 450 × 1.125 lies to each side of the middle, so the left edge is 360 -
    // 253.125 = 106.875. The list starts at 225, above the bottom bar.
    EXPECT_EQ(panel->gameTable->position(), (engine::Vec2{360 - 225 * s, 200 * s}));
    // 1280 less 225 for the bottom bar and 135 for the header leaves a height of 920.
    EXPECT_EQ(panel->gameTable->viewSize(), (engine::Size{720, 1280 - 200 * s - 120 * s})) << "up to the header";
    EXPECT_EQ(panel->gameTable->cellCount(), 0) << "an empty catalogue gives an empty list";

    auto question =
        nodesOf<engine::Label>(panel, [](engine::Label* l) { return l->text() == "DO YOU WANT TO QUIT THIS GAME?"; });
    ASSERT_EQ(question.size(), 1u);
    EXPECT_EQ(question[0]->position(), (engine::Vec2{360, 100 * s}));

    struct Button {
        int tag;
        float x;
        const char* text;
    };
    for (const Button& b : {Button{1, 360 - 170 * s, "Yes"}, Button{2, 360 + 170 * s, "No"}}) {
        auto found = nodesOf<engine::MenuItem>(panel, [&](engine::MenuItem* m) { return m->tag() == b.tag; });
        ASSERT_EQ(found.size(), 1u) << b.text;
        // The item sits in a parent node that carries the position, so the parent is measured. Yes
        // is at x 168.75 and No at 551.25, both at y 45.
        EXPECT_EQ(found[0]->parent()->position(), (engine::Vec2{b.x, 40 * s})) << b.text;
        auto* label = dynamic_cast<engine::Label*>(found[0]->childByName("lblCenterText"));
        ASSERT_NE(label, nullptr) << b.text;
        EXPECT_EQ(label->text(), b.text);
    }
}

TEST_F(QuitPanel, EachCardShowsItsGameAsInstalledMissingOrUnknown) {
    useHost({installedGame});
    // The fifth field names a loading picture. Pebble Parade has one but is a known game, so its
    // logo is shown instead; the Ghost record names a picture that was never written, which brings
    // up the default.
    useCatalogue({std::string("Pebble Parade,") + installedGame + ",p.png,9000000001,loading-pebble",
                  std::string("Comet Courier,") + missingGame + ",c.png,9000000002",
                  "Stranger,com.example.stranger,s.png,9000000003,loading-stranger",
                  "Ghost,com.example.ghost,g.png,9000000004,loading-missing"});
    QuitPromoPanel* panel = openPanel();
    engine::TableView* table = panel->gameTable.get();
    ASSERT_EQ(panel->numberOfCellsInTableView(table), 4);

    struct Case {
        const char* package;
        const char* label;
        bool badge;
        bool logo;
        const char* loadingPicture;  // empty: none
    };
    // The badge needs a known game that is not installed, so only the second case has it. The two
    // unknown packages get neither badge nor logo, just a picture.
    const Case cases[] = {
        {installedGame, "Play Now!", false, true, ""},
        {missingGame, "Install Now!", true, true, ""},
        {"com.example.stranger", "Install Now!", false, false, "Images/Ads/Background/loading-stranger.jpg"},
        {"com.example.ghost", "Install Now!", false, false, "Images/Ads/adloding-default.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        int index = indexOf(c.package);
        ASSERT_GE(index, 0);
        EXPECT_EQ(panel->tableCellSizeForIndex(table, index), (engine::Size{450 * s, 450 * s}));
        // Asks the panel for the cell directly, so cards outside the visible part of the list are
        // checked too.
        engine::TableViewCell* cell = panel->tableCellAtIndex(table, index);
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(cell->scale(), s);

        auto cards = nodesOf<ScrollableButton>(cell);
        ASSERT_EQ(cards.size(), 1u);
        // The tag carries the catalogue index, which ties the card to its record.
        EXPECT_EQ(cards[0]->tag(), index);
        auto labels = nodesOf<engine::Label>(cell, [](engine::Label* l) { return l->name() == "lblCenterText"; });
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), c.label);
        auto badges = nodesOf<engine::Sprite>(
            cell, [](engine::Sprite* sprite) { return sprite->imagePath() == "Images/Store/QuitPanel/new.png"; });
        EXPECT_EQ(badges.size(), c.badge ? 1u : 0u);
        auto logos = nodesOf<engine::SkeletonNode>(cell);
        EXPECT_EQ(logos.size(), c.logo ? 1u : 0u);
        // The logo comes inside a clipping node, so the two are present or absent together.
        EXPECT_EQ(nodesOf<engine::ClippingRectNode>(cell).size(), c.logo ? 1u : 0u);
        if (c.logo) {
            // A skeleton node can exist with nothing loaded, so its presence alone does not prove
            // that the files were read.
            EXPECT_FALSE(logos[0]->isEmpty());
            EXPECT_EQ(logos[0]->animationName(0), "1");
        }
        // Being a direct child of the cell at z-order -1 is what marks the loading picture; the
        // other sprites of the card are left out.
        auto pictures = nodesOf<engine::Sprite>(
            cell, [&](engine::Sprite* sprite) { return sprite->parent() == cell && sprite->localZOrder() == -1; });
        if (*c.loadingPicture) {
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0]->imagePath(), c.loadingPicture);
            // The picture's top edge stays 10 below the top of the 450 cell: a 300 high picture is
            // centred at 290, a 280 high one at 300.
            EXPECT_FLOAT_EQ(pictures[0]->positionY(), 450 - pictures[0]->contentSize().height * 0.5f - 10);
        } else {
            EXPECT_TRUE(pictures.empty());
        }
    }
}

TEST_F(QuitPanel, TappingACardOpensItsGame) {
    useHost({installedGame});
    useCatalogue({std::string("Pebble Parade,") + installedGame + ",p.png,9000000001"});
    QuitPromoPanel* panel = openPanel();
    // One frame lets the table create its visible cells; without them cellAtIndex has nothing to
    // return.
    driver.frames(1);
    engine::TableViewCell* cell = panel->gameTable->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    auto cards = nodesOf<ScrollableButton>(cell);
    ASSERT_EQ(cards.size(), 1u);
    driver.tap(*cards[0]->getImage());
    auto started = desktopHost->callsTo("startInstalledGameWithPackageName");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (engine::HostArgs{std::string(installedGame)}));
    EXPECT_EQ(QuitPromoPanel::sharedManager(), panel) << "a tap on a card leaves the panel open";
}

TEST_F(QuitPanel, DraggingOnACardScrollsTheListAndOpensNothing) {
    // With two games installed and the rest missing, a card opened by mistake could make either
    // host call, so both are checked at the end.
    useHost({installedGame, missingGame});
    std::vector<std::string> records;
    // Ten cards of 506.25 make about 5062 units against a window of 920, so the list has room to
    // scroll.
    for (const SiblingGame& game : CrossPromoUnit::siblingGames())
        records.push_back(std::string(game.title) + "," + game.packageId + ",i.png,9000000001");
    useCatalogue(records);
    QuitPromoPanel* panel = openPanel();
    driver.frames(1);
    engine::TableView* table = panel->gameTable.get();
    // A card whose middle is inside the list's window.
    ScrollableButton* card = nullptr;
    engine::Vec2 start;
    for (int i = 0; i < table->cellCount() && !card; ++i) {
        engine::TableViewCell* cell = table->cellAtIndex(i);
        // Cells far from the window may not exist yet, so a null here is skipped rather than
        // failed.
        if (!cell) continue;
        ScrollableButton* candidate = nodesOf<ScrollableButton>(cell).front();
        start = engine::HeadlessDriver::worldBounds(*candidate->getImage()).center();
        // A card can be partly visible with its middle outside the window; a touch there would
        // miss the list.
        if (table->viewRectInWorld().contains(start)) card = candidate;
    }
    ASSERT_NE(card, nullptr);
    engine::Vec2 before = table->contentOffset();
    driver.touchBegan(start);
    driver.frames(1);
    // Moves 30 units a frame, 150 in all, so the table sees a drag and not one jump.
    for (int step = 1; step <= 5; ++step) {
        driver.touchMoved({start.x, start.y + 30.0f * static_cast<float>(step)});
        driver.frames(1);
    }
    // Checked before the finger lifts, so the scrolling comes from the drag itself and not from
    // movement after the release.
    EXPECT_NE(table->contentOffset().y, before.y);
    driver.touchEnded({start.x, start.y + 150});
    driver.frames(1);
    EXPECT_EQ(hostCalls("startInstalledGameWithPackageName"), 0u);
    EXPECT_EQ(hostCalls("startGameFromPlayStoreWithPackageName"), 0u);
}

// The running game: the back key opens and closes the panel above everything else.
class BackKey : public QuitPanel {
protected:
    // The host and the catalogue must be in place before launch, which starts the game that uses
    // them.
    BackKey() {
        useHost({});
        useCatalogue({std::string("Pebble Parade,") + installedGame + ",p.png,9000000001"});
        launch();
        driver.frames(2);
    }

    QuitPromoPanel* back() {
        driver.keyReleased(engine::keys::back);
        driver.frames(1);
        QuitPromoPanel* open = QuitPromoPanel::sharedManager();
        // The shared pointer and the HUD's children must agree after each key press: an open panel
        // is in the HUD, and a null pointer is never reported as contained.
        EXPECT_EQ(open != nullptr, GameApplication::isContainObject(app.gameHud, open));
        return open;
    }
    // A failed ASSERT leaves only this helper, not the test, so the checks after the call still
    // run.
    void press(QuitPromoPanel* panel, int tag) {
        auto found = nodesOf<engine::MenuItem>(panel, [&](engine::MenuItem* m) { return m->tag() == tag; });
        ASSERT_EQ(found.size(), 1u);
        driver.tap(*found[0]);
    }
};

TEST_F(BackKey, OpensClosesAndOpensAgain) {
    QuitPromoPanel* first = back();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->localZOrder(), 1100);
    // A weak reference does not keep the panel alive, so it turns empty once the last owner lets
    // go.
    engine::Weak<QuitPromoPanel> closed = first;
    EXPECT_EQ(back(), nullptr);
    // Gives the panel one more frame to be released after it was closed.
    driver.frames(1);
    EXPECT_FALSE(closed) << "the closed panel is gone";
    QuitPromoPanel* second = back();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->localZOrder(), 1100);
}

TEST_F(BackKey, NoClosesThePanelAndYesEndsTheGame) {
    QuitPromoPanel* panel = back();
    ASSERT_NE(panel, nullptr);
    press(panel, QuitPromoPanel::noTag);
    EXPECT_EQ(QuitPromoPanel::sharedManager(), nullptr);
    EXPECT_FALSE(runtime.director().hasEnded());
    EXPECT_FALSE(app.gameHud->children().empty()) << "the panel below stays";

    // No has closed the first panel, so a new one is opened before Yes is tried.
    panel = back();
    ASSERT_NE(panel, nullptr);
    press(panel, QuitPromoPanel::yesTag);
    EXPECT_EQ(QuitPromoPanel::sharedManager(), nullptr);
    // Yes ends the director as well as closing the panel, so this check comes last.
    EXPECT_TRUE(runtime.director().hasEnded());
}

TEST_F(BackKey, OtherKeysDoNothing) {
    driver.keyReleased(7);
    driver.frames(1);
    // No panel is open when the game starts, so a null pointer shows that this key did not open
    // one.
    EXPECT_EQ(QuitPromoPanel::sharedManager(), nullptr);
}

}  // namespace
