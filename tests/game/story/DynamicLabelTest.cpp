// The speech box: typing one character per tick, when it reports finished, the box and the
// shrinking text, and when it shows the opening story's tap-to-continue button.
#include <gtest/gtest.h>

#include <string>

#include "game/story/DynamicLabel.h"
#include "game/story/StoryFixture.h"

namespace {

using storytest::StoryTest;

// Taken from the class's own interval, so the expected times follow if the typing speed changes.
constexpr double tick = DynamicLabel::tickInterval;
// Half a tick: sampling between two ticks keeps frame rounding out of the way.
constexpr double halfTick = tick / 2;

class SpeechBox : public StoryTest {
protected:
    // Returns the same pointer so that creating and adding fit in one expression. The scene holds
    // the box from here on, so a test that removes it and still wants to read it needs its own
    // strong reference.
    DynamicLabel* put(DynamicLabel* label) {
        scene->addChild(label, 1);
        return label;
    }
};

struct TypingCase {
    const char* name;
    std::string text;
    // The tick on which it reports finished: the length, and 1 for the empty text.
    int finishTick;
};

class Typing : public SpeechBox, public ::testing::WithParamInterface<TypingCase> {};

// Traced for "Hurrah": "H" is there at once, tick 1 gives "Hu", tick 5 gives the whole word while
// it still counts as typing, and tick 6 adds nothing but the finished state. So a box with its
// full text showing is not yet finished.
TEST_P(Typing, ShowsTheFirstCharacterAtOnceOneMorePerTickAndFinishesOnTickN) {
    const TypingCase& c = GetParam();
    const double start = now();
    DynamicLabel* label = put(DynamicLabel::create(c.text));
    // For the empty text this is substr(0, 1) of an empty string, which is valid and gives an
    // empty string.
    EXPECT_EQ(label->shownText(), c.text.substr(0, 1));
    EXPECT_FALSE(label->isFinished());

    // With a finish tick of 1 the body never runs, so the one-character and empty texts go
    // straight to the checks around their finish.
    for (int ticks = 1; ticks < c.finishTick; ++ticks) {
        // Each target time is worked out from the start, not from the previous sample, so frame
        // rounding does not add up over a long text.
        runTo(start + ticks * tick + halfTick);
        EXPECT_EQ(label->shownText(), c.text.substr(0, static_cast<std::size_t>(ticks) + 1)) << "after tick " << ticks;
        EXPECT_FALSE(label->isFinished()) << "after tick " << ticks;
    }
    // One sample half a tick before the finish and one half a tick after it, so finishing a whole
    // tick early or late fails.
    runTo(start + c.finishTick * tick - halfTick);
    EXPECT_FALSE(label->isFinished()) << "just before tick " << c.finishTick;
    runTo(start + c.finishTick * tick + halfTick);
    EXPECT_TRUE(label->isFinished());
    EXPECT_EQ(label->shownText(), c.text);
    // Just the part of the log line that carries the finished flag, 1, and the start of the
    // required time is matched.
    EXPECT_TRUE(logs.mentions("is writing finished 1 time required 0."));

    driver.seconds(1);
    EXPECT_EQ(label->shownText(), c.text) << "typing has stopped";
}

INSTANTIATE_TEST_SUITE_P(Texts, Typing,
                         ::testing::Values(TypingCase{"OneCharacter", "A", 1}, TypingCase{"Empty", "", 1},
                                           TypingCase{"Word", "Hurrah", 6}),
                         [](const auto& row) { return std::string(row.param.name); });

// The normal box holds its picture as a child and takes its size from it. The small variant has a
// fixed size of 150 by 75, so its text area is 120 by 45.
TEST_F(SpeechBox, TheNormalBoxTakesThePictureSizeAndTheTextAreaIsThirtySmaller) {
    DynamicLabel* label = put(DynamicLabel::create("Hi"));
    EXPECT_EQ(label->contentSize(), (engine::Size{storytest::boxWidth, storytest::boxHeight}));
    EXPECT_EQ(label->anchorPoint(), (engine::Vec2{0.5f, 0.5f}));
    ASSERT_NE(label->box(), nullptr);
    EXPECT_EQ(label->box()->imagePath(), "Images/Glyphtale/labelBox.png");
    // Half the box's width and height, which centres the picture within the box.
    EXPECT_EQ(label->box()->position(), (engine::Vec2{storytest::boxWidth * 0.5f, storytest::boxHeight * 0.5f}));
    engine::Label* text = label->label();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->dimensions(), (engine::Size{storytest::boxWidth - 30, storytest::boxHeight - 30}));
    EXPECT_EQ(text->fontFile(), "fonts/Raleway-Medium.ttf");
    EXPECT_FLOAT_EQ(text->fontSize(), 35);
    EXPECT_EQ(text->color(), engine::colors::black);
    EXPECT_EQ(text->horizontalAlignment(), engine::HorizontalAlign::Left);
    EXPECT_EQ(text->verticalAlignment(), engine::VerticalAlign::Top);
    EXPECT_EQ(text->localZOrder(), 1);

    DynamicLabel* small = put(DynamicLabel::createWithSmallText("Food!!!"));
    EXPECT_EQ(small->contentSize(), (engine::Size{150, 75}));
    EXPECT_EQ(small->imagePath(), "Images/Glyphtale/labelBox.png");
    // No child picture here: the small box carries the image itself, as the line above shows.
    EXPECT_EQ(small->box(), nullptr);
    EXPECT_EQ(small->label()->dimensions(), (engine::Size{120, 45}));
}

TEST_F(SpeechBox, ALongTextShrinksToFitTheBox) {
    const std::string longText =
        "Oh I see! They are using those eggs as their food! I must get those eggs back before the night "
        "falls over the whole valley and the guards wake up again...";
    DynamicLabel* label = put(DynamicLabel::create(longText));
    // The text finishes on the tick equal to its length, so two more ticks leave a margin for
    // rounding.
    driver.seconds(tick * static_cast<double>(longText.size() + 2));
    ASSERT_TRUE(label->isFinished());
    engine::Label* text = label->label();
    // The measurements below depend on a font, so the test stops here if none was loaded.
    ASSERT_TRUE(text->hasFont());
    // 35 is the size a normal box starts with, so a smaller effective size shows that the text was
    // shrunk and not cut off.
    EXPECT_LT(text->effectiveFontSize(), 35);
    EXPECT_LE(text->layout().size.height, text->dimensions().height);
    EXPECT_LE(text->layout().size.width, text->dimensions().width);
}

// The last field is the expected outcome, and the other two are the conditions that lead to it.
struct ButtonCase {
    const char* name;
    bool small;
    bool menuOnPanel;
    bool buttonShown;
};

class TapButton : public SpeechBox, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TapButton, OnlyTheNormalBoxShowsItAndOnlyWhileItsMenuIsOnThePanel) {
    const ButtonCase& c = GetParam();
    GlyphtalePanel* panel = openPanel(3);
    panel->loadImpressionButton();
    ASSERT_TRUE(panel->impressionButton);
    // The strong reference is taken before the menu can be removed, so the button can still be
    // read even if the menu was its last other owner.
    engine::Strong<engine::MenuItem> button(panel->impressionButton.get());
    if (!c.menuOnPanel) panel->impressionMenu->removeFromParent(true);

    const std::string text = "A line long enough to take a while";
    const double start = now();
    DynamicLabel* label = put(c.small ? DynamicLabel::createWithSmallText(text) : DynamicLabel::create(text));
    // The tick that ends typing equals the text's length, so this samples half a tick before it
    // and the next run half a tick after it.
    runTo(start + tick * static_cast<double>(text.size()) - halfTick);
    EXPECT_FALSE(button->isVisible()) << "still typing";
    runTo(start + tick * static_cast<double>(text.size()) + halfTick);
    EXPECT_EQ(button->isVisible(), c.buttonShown);
    // The small box types its text out too but does not report finished, and its log line carries
    // 0 where the normal box writes 1.
    EXPECT_EQ(label->isFinished(), !c.small);
    EXPECT_TRUE(logs.mentions(std::string("is writing finished ") + (c.small ? "0" : "1") + " time required"));
}

INSTANTIATE_TEST_SUITE_P(Variants, TapButton,
                         ::testing::Values(ButtonCase{"NormalWithMenu", false, true, true},
                                           ButtonCase{"NormalWithoutMenu", false, false, false},
                                           ButtonCase{"SmallWithMenu", true, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SpeechBox, ARemovedBoxNeverReportsFinished) {
    GlyphtalePanel* panel = openPanel(3);
    panel->loadImpressionButton();
    const double start = now();
    DynamicLabel* label = put(DynamicLabel::create("Short"));
    // Keeps the box alive after its removal, so that its state can be read below.
    engine::Strong<DynamicLabel> keep(label);
    // One and a half ticks in: the first letter came at once and the second on tick 1, which gives
    // the "Sh" expected after the removal.
    runTo(start + tick + halfTick);
    label->removeFromParent(true);
    driver.seconds(1);
    EXPECT_FALSE(label->isFinished());
    EXPECT_EQ(label->shownText(), "Sh");
    EXPECT_FALSE(panel->impressionButton->isVisible());
}

}  // namespace
