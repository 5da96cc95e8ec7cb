// FrameFit on small screens built here: each kind of fault is found, and pieces that fit, touch
// or scroll out of their window are let be.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileSystem.h"
#include "game/GameFixture.h"
#include "screens/FrameFit.h"

namespace screens {
namespace {

// Builds small screens; the cases below call its builders.
class FrameFitRules : public gametest::GameTest {
public:
    FrameFitRules() {
        // The pictures written here, and the pack's fonts.
        runtime.setFiles(
            std::make_unique<engine::FileSystem>(std::vector<std::string>{assets(), TELLO_ASSET_DIR}, writableDir));
        // Placed by its centre, a button at x, y covers 50 pixels to each side of it: one at 360,
        // 40 spans x 310..410 and y -10..90.
        writeAsset("button.png", png(100, 100));
        // The name matters: faultsOf treats a node as a bar because its picture's file name is in
        // FrameFit's list of bar pictures. At 360, 1240 this one spans x 160..560 and y
        // 1200..1280, flush with the top of the frame.
        writeAsset("topBar.png", png(400, 80));
        root = engine::Node::create();
        scene->addChild(root);
    }

    // The menu takes the position and the item is returned, so a label can be hung on the item
    // itself. Each button gets its own menu, so no button is another's ancestor and an overlap
    // between two counts as a fault.
    engine::MenuItem* button(float x, float y, engine::Node* parent = nullptr) {
        engine::MenuItem* item = engine::MenuItem::create("button.png", "button.png");
        engine::Menu* menu = engine::Menu::create({item});
        menu->setPosition(x, y);
        (parent ? parent : root)->addChild(menu);
        return item;
    }
    engine::Sprite* bar(float x, float y, int z = 0) {
        engine::Sprite* sprite = engine::Sprite::create("topBar.png");
        sprite->setPosition(x, y);
        root->addChild(sprite, z);
        return sprite;
    }
    static engine::Label* label(const std::string& text, engine::Node* parent, float x, float y) {
        engine::Label* made = engine::Label::create(text, "fonts/Raleway-Medium.ttf", 40);
        made->setPosition(x, y);
        parent->addChild(made, 1);
        return made;
    }
    // Judges only what hangs under root, in a 720 by 1280 frame. A label that doesn't scroll must
    // keep 10 pixels from each edge, less the one pixel of slack.
    std::vector<std::string> faults() const { return faultsOf(piecesOf(*root), {720, 1280}, 10); }

    engine::Node* root = nullptr;
};

struct Case {
    const char* name;
    // Runs outside the fixture class, so the builders and root have to be public.
    std::function<void(FrameFitRules&)> build;
    // A piece of text each fault must hold, in order; none: the screen fits.
    std::vector<std::string> expected;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Faults : public FrameFitRules, public ::testing::WithParamInterface<Case> {};

TEST_P(Faults, AreFoundAndNamed) {
    GetParam().build(*this);
    std::vector<std::string> found = faults();
    // The counts must match exactly, so an extra fault fails too, and the loop below can't index
    // past the expected list.
    ASSERT_EQ(found.size(), GetParam().expected.size()) << ::testing::PrintToString(found);
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NE(found[i].find(GetParam().expected[i]), std::string::npos);
}

const Case cases[] = {
    Case{"FlushWithEveryEdge",
         [](FrameFitRules& t) {
             // Spans 0..100 both ways; the next one spans x 620..720 and y 1180..1280.
             t.button(50, 50);
             t.button(670, 1230);
         },
         {}},
    Case{"PastTheBottomEdge",
         [](FrameFitRules& t) { t.button(360, 40); },
         {"button button.png at x 310..410, y -10..90 reaches past the frame"}},
    Case{"PastTheRightEdge", [](FrameFitRules& t) { t.button(700, 600); }, {"reaches past the frame"}},
    Case{"TwoButtonsOverlapping",
         [](FrameFitRules& t) {
             t.button(300, 600);
             // Shares x 330..350 and y 570..650 with the first button.
             t.button(380, 620);
         },
         {"and button button.png at x 330..430, y 570..670 overlap"}},
    Case{"TwoButtonsSideBySide",
         [](FrameFitRules& t) {
             t.button(300, 600);
             // Starts at x 350, where the first ends: the shared strip has no width, so it is no
             // overlap.
             t.button(400, 600);
         },
         {}},
    Case{
        "ALabelWholeOnItsBar", [](FrameFitRules& t) { FrameFitRules::label("Day: 9", t.bar(360, 1240), 200, 40); }, {}},
    Case{"ALabelRunningOffItsBar",
         [](FrameFitRules& t) { FrameFitRules::label("Day: 99999999999999", t.bar(360, 1240), 200, 40); },
         {"label \"Day: 99999999999999\""}},
    Case{"ALabelAtTheFramesEdge",
         [](FrameFitRules& t) {
             // Anchored at its left end, the text starts near x 4: inside the frame but within the
             // 10-pixel margin.
             FrameFitRules::label("DO YOU WANT TO QUIT?", t.root, 4, 600)->setAnchorPoint({0, 0.5f});
         },
         {"runs to the frame's edge"}},
    Case{"AButtonHalfOnABarBelowIt",
         [](FrameFitRules& t) {
             t.bar(360, 1240);
             // Added after the bar, so drawn over it. It spans x 510..610 and y 1150..1250, beyond
             // the bar's right and lower edges.
             t.button(560, 1200);
         },
         {"lies partly over bar topBar.png"}},
    Case{"AButtonUnderABarAboveIt",
         [](FrameFitRules& t) {
             t.button(360, 1190);
             // The higher z draws the bar after the button, which reaches up to y 1240 and so has
             // its top covered.
             t.bar(360, 1240, 5);
         },
         {"lies under bar topBar.png"}},
    Case{"ScrolledPastItsWindow",
         [](FrameFitRules& t) {
             // The second button peeks in at the window's edge, the third lies out of it.
             engine::ScrollView* view = engine::ScrollView::create({720, 200});
             view->setPosition(0, 600);
             t.root->addChild(view);
             t.button(660, 100, view->container());
             // Spans x 710..810, cut to 710..720 by the window, so it neither leaves the frame nor
             // overlaps the first button.
             t.button(760, 100, view->container());
             t.button(1200, 100, view->container());
             // Runs into the 10-pixel margin, which is waived for labels in a scroll view.
             FrameFitRules::label("10", view->container(), 715, 100);
         },
         {}},
    Case{"AWindowReachingPastTheFrame",
         [](FrameFitRules& t) {
             engine::ScrollView* view = engine::ScrollView::create({720, 200});
             view->setPosition(0, -100);
             t.root->addChild(view);
             // The window spans y -100..100 and the button y -30..70, so the window doesn't cut it
             // and the frame's lower edge is still crossed.
             t.button(360, 120, view->container());
         },
         {"reaches past the frame"}}};

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Screens, Faults, ::testing::ValuesIn(cases), caseName);

// The hand's rule: inside the frame, and clear of what it points at and its labels.
TEST_F(FrameFitRules, AHandFitsWhenItLiesInTheFrameAndClearOfItsTarget) {
    writeAsset("hand.png", png(90, 120));
    engine::MenuItem* target = button(360, 600);
    label("FREE(2)", target, 50, -30);
    engine::Sprite* hand = engine::Sprite::create("hand.png");
    // The position is now the fingertip, on the top edge: the hand hangs 120 pixels below it.
    hand->setAnchorPoint({0.4f, 1.0f});
    // Added to root, not to the target, or drawnBounds would count the hand as part of what it
    // points at.
    root->addChild(hand);

    const engine::Rect label = drawnBounds(*target);
    ASSERT_LT(label.minY(), 540);          // the label under the button counts with it
    hand->setPosition(360, label.minY());  // the fingertip just under the label
    EXPECT_TRUE(handFaults(*hand, *target, {720, 1280}).empty())
        << ::testing::PrintToString(handFaults(*hand, *target, {720, 1280}));
    hand->setPosition(360, 600);  // over the button's centre
    EXPECT_EQ(handFaults(*hand, *target, {720, 1280}).size(), 1u);
    hand->setPosition(360, label.minY() + 10);  // over the label
    EXPECT_EQ(handFaults(*hand, *target, {720, 1280}).size(), 1u);
    // Spans y -60..60, well clear of the target, so the one fault is the frame's.
    hand->setPosition(360, 60);  // half below the frame
    EXPECT_EQ(handFaults(*hand, *target, {720, 1280}).size(), 1u);
}

}  // namespace
}  // namespace screens
