// The opening story of the first launch: its twelve steps with their pages and dialogues,
// the three levels played inside it, a restart after quitting half-way, its end that hands
// over to normal play, and the pause button that normal play adds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Menu.h"
#include "engine/scene/Texture.h"
#include "game/menus/GTPausePanel.h"
#include "game/puzzle/BuiltInLevels.h"
#include "game/story/StoryFixture.h"

namespace {

using storytest::H;
using storytest::s;
using storytest::W;

// A dialogue's drawn size at a scale: the box picture times the scale.
struct Drawn {
    float w, h;
};
using Place = std::function<engine::Vec2(Drawn)>;

// What the panel must look like right after the tap that brings this step. In each row the page
// number is the step number plus one, since step 0 shows page 1.
struct Step {
    int step;
    const char* page;
    // Null where the tap starts a level and brings no dialogue.
    const char* dialogue;
    // Level rows have scale 0 and an empty place. Neither is read, because the test looks at them
    // just when there is a dialogue, and calling an empty std::function would throw.
    float scale;
    Place place;
};

// Rows are in playing order without gaps, from step 1 to step 11, because the test makes one tap
// for each row and expects to land on that row's step.
const std::vector<Step>& steps() {
    static const std::vector<Step> table = {
        {1, "page-2", "Hurrah!!! Let's go back to 50 million years ago!", 0.8f * s,
         [](Drawn d) {
             // Positions are box centres, so the left edge lies 15 * s from the screen's left
             // side: the margin plus half the drawn width. Vertically the centre is one full box
             // height above three quarters of the screen.
             return engine::Vec2{15 * s + d.w * 0.5f, 0.75f * H + d.h};
         }},
        {2, "page-3", nullptr, 0, {}},
        {3, "page-4", "Why they are here? What are thay tring to do?", 0.8f * s,
         [](Drawn d) {
             // The right edge stays 25 * s inside the screen. The centre is one and a half box
             // heights below the middle, so the top edge is one box height below it.
             return engine::Vec2{W - 25 * s - d.w * 0.5f, H * 0.5f - d.h * 1.5f};
         }},
        {4, "page-5", "Oh no! They are torturing the dinosaur and taking her eggs away...", 0.8f * s,
         [](Drawn d) {
             return engine::Vec2{W - 25 * s - d.w * 0.5f, H * 0.5f - d.h * 1.5f};
         }},
        {5, "page-6", nullptr, 0, {}},
        {6, "page-7", "Oh I see! They are using those eggs as their food! I must get those eggs back...", 0.8f * s,
         [](Drawn) {
             // Centred across the screen and a fixed distance below the middle, so the drawn size
             // plays no part.
             return engine::Vec2{W * 0.5f, H * 0.5f - 75 * s};
         }},
        {7, "page-8", "I need those Dino eggs...", 0.8f * s,
         [](Drawn) {
             return engine::Vec2{W * 0.5f, H * 0.5f - 75 * s};
         }},
        {8, "page-9", nullptr, 0, {}},
        {9, "page-10", "Now stay here forever...", s,
         [](Drawn) {
             // From this step on the dialogues use the full scale s and places that do not depend
             // on the drawn size.
             return engine::Vec2{W * 0.5f - 50 * s, H * 0.5f + 250 * s};
         }},
        {10, "page-11", "Oh no! what is happening with me?", s,
         [](Drawn) {
             return engine::Vec2{W * 0.5f - 65 * s, H * 0.5f};
         }},
        {11, "page-12", "But no problem. I have a plan for escape...", s,
         [](Drawn) {
             return engine::Vec2{W * 0.5f - 65 * s, H * 0.5f};
         }},
    };
    return table;
}

// The line shown when the level of a step is won.
struct WinLine {
    int step;
    const char* text;
    Place place;
};

// In the order the levels are played, which lets a test walk through them with one panel and lets
// the level 0 test take the first row.
const std::vector<WinLine>& winLines() {
    static const std::vector<WinLine> table = {
        {2, "Ahh...A perfect time trip! Let's have some walk and collect some samples...",
         [](Drawn d) {
             // Half the drawn height is added to three quarters of the screen height, so the box's
             // bottom edge rests on that line. The left edge is 50 * s from the side.
             return engine::Vec2{50 * s + d.w * 0.5f, H * 0.25f + H * 0.5f + d.h * 0.5f};
         }},
        {5, "Damn! Where are they going? I must follow them...",
         [](Drawn d) {
             // The same left margin as the first win line, but with the bottom edge at mid-height.
             return engine::Vec2{50 * s + d.w * 0.5f, H * 0.5f + d.h * 0.5f};
         }},
        {8, "Hey! Who are you strange man? Are you stealing our food?!?",
         [](Drawn d) {
             // The right edge is 25 * s inside the screen and the bottom edge at 0.7 of its
             // height, from 0.2 plus 0.5.
             return engine::Vec2{W - 25 * s - d.w * 0.5f, H * 0.2f + H * 0.5f + d.h * 0.5f};
         }},
    };
    return table;
}

// A box's content size does not include its scale, so the places are computed from this product. A
// box at 0.8 * s takes up 0.8 * s times the picture's width and height.
Drawn drawnAt(float scale) { return {storytest::boxWidth * scale, storytest::boxHeight * scale}; }

// The three steps whose tap starts a puzzle, which must be won before the next tap can go on.
bool isLevelStep(int step) { return step == 2 || step == 5 || step == 8; }

class OpeningStory : public storytest::StoryTest {
protected:
    // The panel's speech box showing `text`, or null.
    static DynamicLabel* box(GlyphtalePanel* panel, const std::string& text) {
        // Only direct children are searched. The full text is compared, not the part typed so far,
        // so a box is found from its first frame.
        for (engine::Node* child : panel->children())
            if (auto* label = dynamic_cast<DynamicLabel*>(child); label && label->fullText() == text) return label;
        return nullptr;
    }

    // Taps on to `step`; a level on the way that is not won yet is won by calling the
    // level-won handler (its win line is the only dialogue a level step has).
    void advanceTo(GlyphtalePanel* panel, int step) {
        // On a level step a missing dialogue means the level is not won yet, so a level already
        // won by playing is not won a second time. The loop ends on reaching the target, which
        // leaves a target level unwon and ready to play. A target already reached does nothing.
        while (panel->storyStep < step) {
            if (isLevelStep(panel->storyStep) && !panel->dialogueLabel) panel->loadGameWin(0);
            tapToContinue(panel);
            // A failed assertion inside the tap helper returns from that helper alone. Without
            // this check the step would stay the same and the loop could run forever.
            if (HasFatalFailure()) return;
        }
    }

    // Forms a word with taps, then waits until its feedback is over.
    void play(GlyphtalePanel* panel, const std::string& word) {
        // The waiting comes before the taps: a word formed earlier must no longer be pending, and
        // a further 0.6 seconds pass, before new letters are touched.
        ASSERT_TRUE(runUntil([panel] { return !panel->wordPending; }));
        driver.seconds(0.6);
        form(panel, word);
    }

    // Plays the level of a level step with those words and waits for its win line.
    void winByPlaying(GlyphtalePanel* panel, const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            play(panel, word);
            // An assertion that fails in the helper does not leave this loop by itself, so the
            // failure is passed on by hand.
            if (HasFatalFailure()) return;
        }
        // A level step has no dialogue until its level is won, so the arrival of one is the sign
        // of the win. The cast turns the handle into the plain bool the condition needs.
        ASSERT_TRUE(runUntil([panel] { return static_cast<bool>(panel->dialogueLabel); }, 5)) << "the level is won";
    }

    // Gives the path of the current track even while it is paused, or an empty string when there
    // is none. Whether it can be heard is a separate question for isMusicPlaying.
    std::string musicPlaying() const { return audio->music() ? audio->music()->path : std::string{}; }
};

TEST_F(OpeningStory, StartsOnPageOneWithTheFirstLineAndAHiddenButton) {
    GlyphtalePanel* panel = openFirstLaunch();
    EXPECT_EQ(panel->storyStep, 0);
    ASSERT_TRUE(panel->pageSprite);
    EXPECT_EQ(panel->pageSprite->imagePath(), "Images/Glyphtale/Story/Story-1/page-1.png");
    EXPECT_EQ(panel->pageSprite->position(), (engine::Vec2{W * 0.5f, H * 0.5f}));
    EXPECT_FLOAT_EQ(panel->pageSprite->scaleX(), 10);
    ASSERT_TRUE(panel->dialogueLabel);
    EXPECT_EQ(panel->dialogueLabel->fullText(),
              "Finally made my own time machine! Let's get into it and have a tour...");
    EXPECT_FLOAT_EQ(panel->dialogueLabel->scale(), s);
    // The first line is drawn at s, unlike the next steps' 0.8 * s, and half its height lifts the
    // box so that its bottom edge sits at three quarters of the screen.
    const Drawn d = drawnAt(s);
    EXPECT_EQ(panel->dialogueLabel->position(), (engine::Vec2{W * 0.5f, H * 0.75f + d.h * 0.5f}));
    ASSERT_TRUE(panel->impressionButton);
    EXPECT_FALSE(panel->impressionButton->isVisible());
    EXPECT_FLOAT_EQ(panel->impressionButton->scale(), s * 0.9f);
    // The vertical place comes to 181 * s: 100 * s plus 90 * s times the button's scale of 0.9,
    // which is 81 * s.
    EXPECT_EQ(panel->impressionMenu->position(), (engine::Vec2{W * 0.5f, s * 100 + 90 * s * 0.9f}));
    EXPECT_EQ(panel->impressionMenu->localZOrder(), 2);
    EXPECT_FALSE(panel->pauseButton);
    for (const char* line : {"Load first impression", "Load first impression LAST FAST", "Load first impression LAST"})
        EXPECT_TRUE(logs.contains(line)) << line;
}

// Each pass wins the level if the panel is on one, taps once, checks the state right after the tap
// and then samples the page slide at two moments.
TEST_F(OpeningStory, EveryTapShowsItsPageAndItsDialogueAndTheButtonWaitsForTheText) {
    GlyphtalePanel* panel = openFirstLaunch();
    for (const Step& row : steps()) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        // This asks about the step being left, not the row's own step, so it holds on the passes
        // for steps 3, 6 and 9.
        if (isLevelStep(panel->storyStep)) {
            driver.seconds(1);
            EXPECT_FALSE(tapButtonShown(panel)) << "hidden while the level is played";
            // Winning through the handler brings the win line, and the button that the next tap
            // needs appears once that line has typed out.
            panel->loadGameWin(0);
        }
        tapToContinue(panel);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(panel->storyStep, row.step);
        // Checked before any more time passes, so a button left visible from the previous step
        // would be caught here.
        EXPECT_FALSE(panel->impressionButton->isVisible());

        ASSERT_TRUE(panel->pageSprite);
        EXPECT_EQ(panel->pageSprite->imagePath(), std::string("Images/Glyphtale/Story/Story-1/") + row.page + ".png");
        // No frames run between the tap helper and this check, so the new page is still on its way
        // to the centre.
        EXPECT_GT(panel->pageSprite->positionX(), W * 0.5f) << "slides in from the right";
        if (!row.dialogue) {
            // A level step clears the previous dialogue and puts the puzzle's overlay in its
            // place.
            EXPECT_FALSE(panel->dialogueLabel);
            EXPECT_TRUE(panel->storyOverlay);
        } else {
            ASSERT_TRUE(panel->dialogueLabel);
            EXPECT_EQ(panel->dialogueLabel->fullText(), row.dialogue);
            EXPECT_FLOAT_EQ(panel->dialogueLabel->scale(), row.scale);
            EXPECT_EQ(panel->dialogueLabel->position(), row.place(drawnAt(row.scale)));
            EXPECT_EQ(panel->dialogueLabel->localZOrder(), 1);
        }
        // At 0.35 seconds the new page has arrived while the old one still exists, and by 0.5
        // seconds the old one must be gone. The two slides therefore end at different times.
        driver.seconds(0.35);
        EXPECT_EQ(panel->pageSprite->position(), (engine::Vec2{W * 0.5f, H * 0.5f}));
        EXPECT_NE(panel->childByName("OldBG"), nullptr) << "the old page is still sliding out";
        driver.seconds(0.15);
        EXPECT_EQ(panel->childByName("OldBG"), nullptr) << "the old page has slid out";
    }
    // The last row's dialogue is still typing at this point, so the button needs a wait.
    ASSERT_TRUE(runUntil([panel] { return tapButtonShown(panel); }));
    // Step 2 starts from level 0, and the wins on leaving steps 2, 5 and 8 raise it to 3.
    EXPECT_EQ(GlyphtalePanel::getLevel(), 3);
}

// Pages decoded ahead on the texture cache's worker.
class OpeningStoryThreads : public OpeningStory {};

TEST_F(OpeningStoryThreads, WhereTheGameIsDrawnThePageAfterTheOneShownIsDecodedAhead) {
    // Switched on before the panel opens, because page 2 is already expected to be decoding as
    // soon as page 1 shows.
    runtime.textures().setDecodingAhead(true);
    // Asks the cache for a page by its path, so the answer is about the texture the cache holds
    // for that page.
    auto page = [this](int n) {
        return runtime.textures().get("Images/Glyphtale/Story/Story-1/page-" + std::to_string(n) + ".png");
    };
    GlyphtalePanel* panel = openFirstLaunch();
    EXPECT_TRUE(page(2)->isDecodingAhead());
    // Just one page is prepared at a time: with page 1 on screen, page 2 is under way and page 3
    // is not.
    EXPECT_FALSE(page(3)->isDecodingAhead());
    for (int step = 1; step <= 11; ++step) {
        advanceTo(panel, step);
        ASSERT_FALSE(HasFatalFailure());
        // Step n shows page n + 1, so the page after it is n + 2: step 1 shows page 2 and prepares
        // page 3.
        const int next = step + 2;
        // Step 11 would give page 13, which does not exist. Skipping it also keeps the test from
        // asking for that name itself, as the log is searched for it below.
        if (next <= 12) {
            EXPECT_TRUE(page(next)->isDecodingAhead()) << "page " << next << " at step " << step;
        }
    }
    EXPECT_FALSE(logs.mentions("page-13")) << "the last page has none after it";
    // Shown, a page decoded ahead is the picture itself.
    EXPECT_EQ(page(12)->image().width, static_cast<int>(page(12)->size().width));
    EXPECT_FALSE(page(12)->isDecodingAhead());
}

TEST_F(OpeningStory, WithMusicOffTheStoryMusicWaitsPaused) {
    // Written before the panel opens, so the whole story runs with the setting off.
    settings().setBool("musicEnableKey", false);
    GlyphtalePanel* panel = openFirstLaunch();
    advanceTo(panel, 3);
    // The track is still changed at step 3; it is just not playing.
    EXPECT_EQ(musicPlaying(), "Sound/Glyphtale/music-backgroundStory.mp3");
    EXPECT_FALSE(audio->isMusicPlaying()) << "the player's choice holds through the story";
}

TEST_F(OpeningStory, StoryMusicFromStepThreeAndTheTwoExclamationsComeAndGo) {
    GlyphtalePanel* panel = openFirstLaunch();
    advanceTo(panel, 3);
    EXPECT_EQ(musicPlaying(), "Sound/Glyphtale/music-backgroundStory.mp3");
    EXPECT_TRUE(audio->music()->loop);
    EXPECT_TRUE(logs.contains("change music"));
    // A second speech box that stands beside the step's own dialogue, so it is looked up by its
    // text and not through dialogueLabel.
    DynamicLabel* food = box(panel, "Food!!!");
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->position(), (engine::Vec2{W * 0.5f + 50 * s, H * 0.5f + 100 * s}));
    // This is the small variant's fixed size, and the small variant does not bring up the tap
    // button.
    EXPECT_EQ(food->contentSize(), (engine::Size{150, 75}));
    // The box is still there after 2.3 seconds and gone after 2.6, so its removal falls between
    // these two looks.
    driver.seconds(2.3);
    EXPECT_NE(box(panel, "Food!!!"), nullptr);
    driver.seconds(0.3);
    EXPECT_EQ(box(panel, "Food!!!"), nullptr);

    advanceTo(panel, 9);
    // Counted from the arrival at step 9, it is absent at first, present at 0.6 and 2.4 seconds
    // and gone by 2.7.
    EXPECT_EQ(box(panel, "OUCH!!!"), nullptr) << "it comes half a second later";
    driver.seconds(0.6);
    DynamicLabel* ouch = box(panel, "OUCH!!!");
    ASSERT_NE(ouch, nullptr);
    EXPECT_EQ(ouch->position(), (engine::Vec2{W * 0.5f + 50 * s, H * 0.5f}));
    driver.seconds(1.8);
    EXPECT_NE(box(panel, "OUCH!!!"), nullptr);
    driver.seconds(0.3);
    EXPECT_EQ(box(panel, "OUCH!!!"), nullptr);
}

TEST_F(OpeningStory, WinningLevelZeroShowsTheWinLineAndTheButtonOnlyOnceItHasTypedOut) {
    GlyphtalePanel* panel = openFirstLaunch();
    advanceTo(panel, 2);
    ASSERT_EQ(panel->letters.size(), 4u) << "level 0 is laid out";
    EXPECT_EQ(panel->storyOverlay->localZOrder(), 2);
    EXPECT_EQ(panel->storyOverlay->opacity(), 178);
    EXPECT_TRUE(panel->tutorialHand) << "the how-to-play tutorial guides the taps";

    // The level is won by real taps here and not through the handler, so the path from the last
    // letter to the win line is covered too.
    play(panel, "LAND");
    const WinLine& line = winLines()[0];
    // The wait ends on the first frame that has the box, so the typing time below is counted from
    // nearly the moment it appeared.
    ASSERT_TRUE(runUntil([&] { return box(panel, line.text) != nullptr; }, 5));
    DynamicLabel* said = box(panel, line.text);
    EXPECT_EQ(said->position(), line.place(drawnAt(s)));
    EXPECT_EQ(GlyphtalePanel::getLevel(), 1);
    // The panel is asked whether it still has the overlay among its nodes, as the overlay must go
    // once the level is won.
    EXPECT_FALSE(GameApplication::isContainObject(panel, panel->storyOverlay.get()));

    // A text finishes on the tick equal to its length, so its typing time is the length times the
    // interval.
    const double typing = DynamicLabel::tickInterval * static_cast<double>(std::string(line.text).size());
    // Sampled 0.1 seconds before the expected end and, after the next run, 0.1 seconds past it.
    // That margin absorbs the frame or so lost while waiting for the box.
    driver.seconds(typing - 0.1);
    EXPECT_FALSE(said->isFinished());
    EXPECT_FALSE(tapButtonShown(panel));
    driver.seconds(0.2);
    EXPECT_TRUE(said->isFinished());
    EXPECT_TRUE(tapButtonShown(panel));
}

// Steps five and eight replace the database's entries with the 25 built-in ones, each time
// anew (the database's are set aside, not freed in the frame of the tap).
TEST_F(OpeningStory, StepsFiveAndEightPlayTheBuiltInLevels) {
    GlyphtalePanel* panel = openFirstLaunch();
    // The two sources must differ in size, or the equal sizes checked below would not prove that
    // the lists were replaced.
    ASSERT_NE(panel->letterLists.size(), builtInLevels.size()) << "the database's levels first";
    for (int step : {5, 8}) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Going on to step 8 wins the level of step 5 on the way, so the second pass sees the
        // lists after a played level and a new replacement.
        advanceTo(panel, step);
        ASSERT_FALSE(HasFatalFailure());
        // The five lists run in parallel, with one entry per level under the same index, so they
        // must all have the same length.
        EXPECT_EQ(panel->letterLists.size(), builtInLevels.size());
        EXPECT_EQ(panel->removableLists.size(), builtInLevels.size());
        EXPECT_EQ(panel->startLetterLists.size(), builtInLevels.size());
        EXPECT_EQ(panel->finalWordLists.size(), builtInLevels.size());
        EXPECT_EQ(panel->otherWordLists.size(), builtInLevels.size());
        const BuiltInLevel& level = builtInLevels.at(static_cast<std::size_t>(panel->levelIndex));
        EXPECT_EQ(panel->finalWordLists.at(static_cast<std::size_t>(panel->levelIndex)).front(), level.finalWord);
        // There is one answer box per letter of the final word, which ties the level on screen to
        // the entry in the list.
        EXPECT_EQ(panel->boxes.size(), std::string_view(level.finalWord).size()) << "the level laid out is that one";
    }
}

TEST_F(OpeningStory, TheWinLinesOfTheLaterLevelsAndTheStoredLevelAfterEach) {
    GlyphtalePanel* panel = openFirstLaunch();
    for (const WinLine& line : winLines()) {
        SCOPED_TRACE("step " + std::to_string(line.step));
        advanceTo(panel, line.step);
        ASSERT_FALSE(HasFatalFailure());
        // Read before the win so that the check is on the increase by one, whichever level the row
        // belongs to.
        const int before = GlyphtalePanel::getLevel();
        // The win line is there when the handler returns, with no frames in between. It also keeps
        // the next advanceTo from winning this level again.
        panel->loadGameWin(0);
        EXPECT_EQ(GlyphtalePanel::getLevel(), before + 1);
        DynamicLabel* said = box(panel, line.text);
        ASSERT_NE(said, nullptr);
        EXPECT_FLOAT_EQ(said->scale(), s);
        EXPECT_EQ(said->position(), line.place(drawnAt(s)));
        // The line has only just begun to type, so the button must still wait.
        EXPECT_FALSE(tapButtonShown(panel));
    }
    EXPECT_TRUE(logs.contains("Current level = 2"));
}

TEST_F(OpeningStory, AFirstLaunchQuitAtStepSevenStartsAgainAtPageOneAndStepTwoResetsTheLevel) {
    GlyphtalePanel* first = openFirstLaunch();
    advanceTo(first, 7);
    ASSERT_FALSE(HasFatalFailure());
    // Two levels were won on the way, those of steps 2 and 5. This stored 2 is what the second
    // launch has to reset.
    EXPECT_EQ(GlyphtalePanel::getLevel(), 2);
    first->removeFromParent(true);
    // One frame passes between removing the old panel and opening the new one.
    driver.frames(1);

    GlyphtalePanel* again = openFirstLaunch();
    EXPECT_EQ(again->storyStep, 0);
    EXPECT_EQ(again->pageSprite->imagePath(), "Images/Glyphtale/Story/Story-1/page-1.png");
    EXPECT_EQ(again->dialogueLabel->fullText(),
              "Finally made my own time machine! Let's get into it and have a tour...");
    // Starting again resets the step at once, while the stored level is checked after step 2,
    // where level 0 is laid out anew.
    advanceTo(again, 2);
    EXPECT_EQ(GlyphtalePanel::getLevel(), 0);
    EXPECT_EQ(again->levelIndex, 0);
    EXPECT_EQ(again->letters.size(), 4u);
}

TEST_F(OpeningStory, PlayedToTheEndItOpensExactlyOneFreshPanelAtLevelThreeWithTwoBombs) {
    // The story panel is added under the HUD, and the panel that takes over is looked for among
    // the same HUD's children.
    GameHud* hud = addRouter();
    GlyphtalePanel* story = openFirstLaunch(hud);
    // A weak handle tells whether the panel has been destroyed without keeping it alive. After the
    // last tap the raw pointer must no longer be used.
    engine::Weak<GlyphtalePanel> storyPanel = story;
    advanceTo(story, 2);
    winByPlaying(story, {"LAND"});
    // The win line of the level just played is still showing, so this goes on without winning the
    // level twice.
    advanceTo(story, 5);
    ASSERT_EQ(story->letters.size(), 6u) << "the built-in level 1";
    winByPlaying(story, {"FOLLOW"});
    advanceTo(story, 8);
    // This level needs two words, and the win line is awaited after the second.
    winByPlaying(story, {"GET", "EGG"});
    advanceTo(story, 11);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(GlyphtalePanel::getLevel(), 3);
    // The first-launch mark holds up to the last tap, so quitting here would still start the story
    // again.
    EXPECT_TRUE(GlyphtalePanel::isInitedForFirstTime());

    tapToContinue(story);
    // Two frames are given for the old panel to go and the new one to take its place.
    driver.frames(2);
    EXPECT_FALSE(storyPanel) << "the story panel is gone";
    std::vector<GlyphtalePanel*> panels;
    // The whole child list is counted, so a second panel opened by the same tap would be noticed.
    for (engine::Node* child : hud->children())
        if (auto* panel = dynamic_cast<GlyphtalePanel*>(child)) panels.push_back(panel);
    ASSERT_EQ(panels.size(), 1u);
    GlyphtalePanel* fresh = panels.front();
    EXPECT_EQ(fresh->levelIndex, 3);
    // The tap-to-continue menu belongs to the story, so its absence tells the new panel from a
    // story panel.
    EXPECT_FALSE(fresh->impressionMenu) << "normal play";
    EXPECT_EQ(GlyphtalePanel::getLevel(), 3);
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), 2);
    EXPECT_FALSE(GlyphtalePanel::isInitedForFirstTime());
    EXPECT_FALSE(GlyphtalePanel::willLoadHowToPlayTutorial());
    EXPECT_EQ(musicPlaying(), "Sound/Glyphtale/music-background.mp3");
}

class PauseButton : public storytest::StoryTest {};

TEST_F(PauseButton, AbsentUpToLevelThreeInTheTopLeftCornerAfter) {
    EXPECT_FALSE(openPanel(3)->pauseButton);
    GlyphtalePanel* panel = openPanel(4);
    ASSERT_TRUE(panel->pauseButton);
    engine::MenuItem* button = panel->pauseButton.get();
    EXPECT_EQ(button->imagePath(), "Images/Glyphtale/Button/btn-pause.png");
    EXPECT_FLOAT_EQ(button->scale(), s * 0.85f);
    EXPECT_EQ(button->tag(), 1);
    // Half the button's drawn size, 38.25 * s. With the margin of 5 * s the centre lies 43.25 * s
    // from both the left and the top edge.
    const float half = 90 * s * 0.85f * 0.5f;
    EXPECT_EQ(button->parent()->position(), (engine::Vec2{5 * s + half, H - half - 5 * s}));
    EXPECT_EQ(button->parent()->localZOrder(), 6);
}

TEST_F(PauseButton, ATapPulsesTheButtonAndOpensThePausePanelOverThePuzzle) {
    GameHud* hud = addRouter();
    // Level 4 is stored before the panel is created, since a panel at level 3 has no pause button.
    // It is built by hand here so that it sits under the HUD.
    GlyphtalePanel::setLevel(4);
    GlyphtalePanel* panel = GlyphtalePanel::create();
    hud->addChild(panel, 6);
    driver.frames(1);
    engine::MenuItem* button = panel->pauseButton.get();
    ASSERT_NE(button, nullptr);
    // Read before the tap, as the pulse changes the scale and must return to exactly this value.
    const float rest = button->scale();
    driver.tap(*button);
    EXPECT_TRUE(logs.contains("Pause Button Callback"));
    // The first sample, at 0.1 seconds, falls within the pulse, and the second, at 0.4 seconds,
    // after it.
    driver.seconds(0.1);
    EXPECT_NE(button->scale(), rest) << "mid-pulse";
    driver.seconds(0.3);
    EXPECT_FLOAT_EQ(button->scale(), rest);
    // Counting instead of stopping at the first match shows that one tap opens one pause panel.
    int pausePanels = 0;
    for (engine::Node* child : hud->children())
        if (dynamic_cast<GTPausePanel*>(child)) {
            ++pausePanels;
            EXPECT_EQ(child->localZOrder(), 6);
        }
    EXPECT_EQ(pausePanels, 1);
    EXPECT_TRUE(hud->hasChild(panel)) << "the puzzle stays";
}

}  // namespace
