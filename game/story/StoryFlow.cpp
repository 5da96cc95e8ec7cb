// StoryFlow.cpp: the twelve-page opening story with its three levels, what a won level leads
// to (a story dialogue or a scene, then the continue button), and the pause button.
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/Sound.h"
#include "game/menus/GTPausePanel.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/story/DynamicLabel.h"
#include "game/story/SceneTable.h"

namespace actions = engine::actions;

namespace {

// Steps 0 to 11 show pages 1 to 12, one page ahead of the step number; reaching step 12 ends the
// story instead of turning a page.
constexpr int lastStoryStep = 12;
const char* const oldPageName = "OldBG";
const engine::Color4 overlayColor{238, 232, 170, 255};
// About 70 percent opaque, so the story page still shows faintly behind the level.
constexpr std::uint8_t overlayOpacity = 178;

std::string storyPicture(const std::string& file) { return folders::glyphtaleImagesPath + "Story/" + file; }
std::string pagePicture(int page) { return storyPicture("Story-1/page-" + std::to_string(page) + ".png"); }

// The page the next tap shows, decoded while this one is read, so that the turn does not
// stall on it.
void prefetchPageAfter(int storyStep) {
    // Step n shows page n + 1, so the next tap needs page n + 2. At step 10 this fetches page 12;
    // at step 11 there is no further page and nothing is fetched.
    if (storyStep + 1 < lastStoryStep) engine::Runtime::current().textures().prefetch(pagePicture(storyStep + 2));
}

// The panel's frame: its width and height and the device scale.
struct Frame {
    float W, H, s;
};

Frame frameOf(const GlyphtalePanel& panel) {
    return {panel.visibleSize.width, panel.visibleSize.height, StorePanel::deviceScale()};
}

using Placement = engine::Vec2 (*)(const Frame&, engine::Size);

struct StoryDialogue {
    const char* text;
    // Times the device scale.
    float scale;
    // Receives the label's size as drawn, after scaling, and returns the position to give it.
    Placement place;
};

// Taken as the label's centre, this sets its lower edge at three quarters of the height: with H =
// 800 and a label 60 high, the centre is at 600 + 30 = 630.
engine::Vec2 upperMiddle(const Frame& f, engine::Size d) { return {f.W * 0.5f, f.H * 0.75f + d.height * 0.5f}; }
engine::Vec2 upperLeft(const Frame& f, engine::Size d) { return {15 * f.s + d.width * 0.5f, f.H * 0.75f + d.height}; }
// Keeps the label's right edge 25 scaled pixels from the frame's right side, however long the text
// is.
engine::Vec2 lowerRight(const Frame& f, engine::Size d) {
    return {f.W - 25 * f.s - d.width * 0.5f, f.H * 0.5f - d.height * 1.5f};
}
engine::Vec2 belowMiddle(const Frame& f, engine::Size) { return {f.W * 0.5f, f.H * 0.5f - 75 * f.s}; }
engine::Vec2 highLeftOfMiddle(const Frame& f, engine::Size) { return {f.W * 0.5f - 50 * f.s, f.H * 0.5f + 250 * f.s}; }
engine::Vec2 leftOfMiddle(const Frame& f, engine::Size) { return {f.W * 0.5f - 65 * f.s, f.H * 0.5f}; }

// The line that comes with each tap; steps that start a level have none.
const StoryDialogue* dialogueForStep(int step) {
    static const StoryDialogue first{"Finally made my own time machine! Let's get into it and have a tour...", 1.0f,
                                     upperMiddle};
    static const StoryDialogue steps[] = {
        {"Hurrah!!! Let's go back to 50 million years ago!", 0.8f, upperLeft},
        {"Why they are here? What are thay tring to do?", 0.8f, lowerRight},
        {"Oh no! They are torturing the dinosaur and taking her eggs away...", 0.8f, lowerRight},
        {"Oh I see! They are using those eggs as their food! I must get those eggs back...", 0.8f, belowMiddle},
        {"I need those Dino eggs...", 0.8f, belowMiddle},
        {"Now stay here forever...", 1.0f, highLeftOfMiddle},
        {"Oh no! what is happening with me?", 1.0f, leftOfMiddle},
        {"But no problem. I have a plan for escape...", 1.0f, leftOfMiddle},
    };
    // The array is packed while the step numbers have gaps at 2, 5 and 8, so index and step drift
    // apart: step 4 is entry 2 and step 9 is entry 5. A line inserted in the middle of the array
    // shifts the later indices here.
    switch (step) {
        case 0:
            return &first;
        case 1:
            return &steps[0];
        case 3:
            return &steps[1];
        case 4:
            return &steps[2];
        case 6:
            return &steps[3];
        case 7:
            return &steps[4];
        case 9:
            return &steps[5];
        case 10:
            return &steps[6];
        case 11:
            return &steps[7];
        default:
            return nullptr;
    }
}

// The line shown when the level of steps 2, 5 or 8 is won.
const StoryDialogue* winDialogueForStep(int step) {
    // The placements are lambdas without captures because Placement is a plain function pointer;
    // one with a capture would not convert to it.
    static const StoryDialogue wins[] = {
        {"Ahh...A perfect time trip! Let's have some walk and collect some samples...", 1.0f,
         [](const Frame& f, engine::Size d) -> engine::Vec2 {
             return {50 * f.s + d.width * 0.5f, f.H * 0.25f + f.H * 0.5f + d.height * 0.5f};
         }},
        {"Damn! Where are they going? I must follow them...", 1.0f,
         [](const Frame& f, engine::Size d) -> engine::Vec2 {
             return {50 * f.s + d.width * 0.5f, f.H * 0.5f + d.height * 0.5f};
         }},
        {"Hey! Who are you strange man? Are you stealing our food?!?", 1.0f,
         [](const Frame& f, engine::Size d) -> engine::Vec2 {
             return {f.W - 25 * f.s - d.width * 0.5f, f.H * 0.2f + f.H * 0.5f + d.height * 0.5f};
         }},
    };
    switch (step) {
        case 2:
            return &wins[0];
        case 5:
            return &wins[1];
        case 8:
            return &wins[2];
        default:
            return nullptr;
    }
}

// The scale has to be set before the position, since the placement works from the scaled size. The
// panel holds the label as a child; callers keep the returned pointer only to remove the label
// later.
DynamicLabel* showDialogue(GlyphtalePanel& panel, const StoryDialogue& line) {
    const Frame f = frameOf(panel);
    DynamicLabel* label = DynamicLabel::create(line.text);
    label->setScale(f.s * line.scale);
    label->setPosition(line.place(f, scaledSize(label)));
    panel.addChild(label, 1);
    return label;
}

void removeIfChild(GlyphtalePanel& panel, engine::Node* node) {
    // Callers pass stored handles without testing them, so membership in the panel is checked
    // before the node is dereferenced.
    if (GameApplication::isContainObject(&panel, node)) node->removeFromParent(true);
}

}  // namespace

// Fetches the same picture that loadFirstImpression puts up first, so calling this earlier spares
// the opening page its decoding.
void GlyphtalePanel::prefetchFirstImpression() { engine::Runtime::current().textures().prefetch(pagePicture(1)); }

// Sets the story back to step 0 and puts up page 1, its line and the hidden tap button. The page
// and menu of an earlier run are taken away first, so that they do not pile up beneath the new
// ones.
void GlyphtalePanel::loadFirstImpression() {
    engine::log("Load first impression");
    storyStep = 0;
    removeIfChild(*this, pageSprite.get());
    removeIfChild(*this, impressionMenu.get());

    const Frame f = frameOf(*this);
    engine::Sprite* page = engine::Sprite::create(pagePicture(1));
    // Width and height are scaled separately, as the background's are, so a page covers the same
    // area as it does; without a background the page keeps its natural size.
    if (background) page->setScale(background->scaleX(), background->scaleY());
    page->setPosition(f.W * 0.5f, f.H * 0.5f);
    addChild(page, 1);
    pageSprite = page;

    // Step 0 has a line, which is why the pointer is dereferenced without a test; removing that
    // case would make this a null dereference.
    dialogueLabel = showDialogue(*this, *dialogueForStep(0));
    loadImpressionButton();
    prefetchPageAfter(storyStep);
    engine::log("Load first impression LAST");
}

void GlyphtalePanel::loadImpressionButton() {
    const Frame f = frameOf(*this);
    engine::MenuItem* button = createButton(storyPicture("tapToContinue.png"));
    button->setScale(f.s * 0.9f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticImpressionButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsHorizontally(0);
    menu->setPosition(f.W * 0.5f, f.s * 100 + scaledSize(button).height);
    addChild(menu, 2);
    // The button starts hidden, and a tap hides it again, so a page comes up without offering the
    // next tap at once.
    button->setVisible(false);
    impressionMenu = menu;
    impressionButton = button;
    engine::log("Load first impression LAST FAST");
}

// Moves the story on by one step. The step is raised first, so the tests below and the page number
// all use the new step: the first tap makes it 1 and brings in page 2. The old page leaves to the
// left while the new one enters from the right.
void GlyphtalePanel::staticImpressionButtonCallBack(engine::MenuItem*) {
    engine::log("Load first impression LAST LAST");
    ++storyStep;
    if (impressionButton) impressionButton->setVisible(false);
    // Must return straight away: ending the story removes this panel from its parent, so its
    // members must not be used afterwards.
    if (storyStep == lastStoryStep) {
        endFirstImpression();
        return;
    }
    // The level starts before its page is added, yet stays in front of it, because the overlay is
    // at z-order 2 and the page at 1.
    if (storyStep == 2 || storyStep == 5 || storyStep == 8) startStoryLevel(storyStep);
    if (storyStep == 3) {
        engine::log("change music");
        sound::stopMusic();
        sound::playMusic(folders::glyphtaleSoundPath + "music-backgroundStory.mp3");
    }

    const Frame f = frameOf(*this);
    // The name lets the old page be found as a child after pageSprite has been handed to the new
    // one.
    if (pageSprite) pageSprite->setName(oldPageName);
    if (engine::Node* old = childByName(oldPageName)) {
        engine::log("Old bg child is got");
        // The centre goes half a width past the left edge, so the page is just out of sight: a
        // page drawn 400 wide ends at x = -200.
        const float away = -(scaledSize(old).width * 0.5f);
        old->runAction(actions::sequence({actions::easeSineOut(actions::moveTo(0.4f, {away, old->positionY()})),
                                          actions::delay(0.05f), actions::removeSelf()}));
    }

    engine::Sprite* page = engine::Sprite::create(pagePicture(storyStep + 1));
    if (background) page->setScale(background->scaleX(), background->scaleY());
    // The new page waits with its left edge on the frame's right edge until the move at the end of
    // this method brings it to the middle.
    page->setPosition(f.W + scaledSize(page).width * 0.5f, f.H * 0.5f);
    addChild(page, 1);
    pageSprite = page;
    prefetchPageAfter(storyStep);

    // The handle is cleared as well, because steps 2, 5 and 8 put no new line in its place.
    removeIfChild(*this, dialogueLabel.get());
    dialogueLabel.reset();
    if (const StoryDialogue* line = dialogueForStep(storyStep)) dialogueLabel = showDialogue(*this, *line);

    if (storyStep == 3) {
        DynamicLabel* food = DynamicLabel::createWithSmallText("Food!!!");
        food->setScale(f.s);
        food->setPosition(f.W * 0.5f + 50 * f.s, f.H * 0.5f + 100 * f.s);
        addChild(food, 1);
        smallTextLabel = food;
        // Runs on the panel and looks the label up when the time comes, so it does not rely on a
        // pointer taken now.
        runAction(actions::sequence(
            {actions::delay(2.5f), actions::call([this] { removeIfChild(*this, smallTextLabel.get()); })}));
    } else if (storyStep == 9) {
        // The shout waits 0.5 s, by which time the new page has finished its 0.3 s slide, and goes
        // 2 s later. The frame is measured again inside because the callback captures only the
        // panel.
        runAction(actions::sequence({actions::delay(0.5f), actions::call([this] {
                                         const Frame frame = frameOf(*this);
                                         DynamicLabel* ouch = DynamicLabel::createWithSmallText("OUCH!!!");
                                         ouch->setScale(frame.s);
                                         ouch->setPosition(frame.W * 0.5f + 50 * frame.s, frame.H * 0.5f);
                                         addChild(ouch, 1);
                                         smallTextLabel = ouch;
                                     }),
                                     actions::delay(2.0f),
                                     actions::call([this] { removeIfChild(*this, smallTextLabel.get()); })}));
    }

    page->runAction(actions::easeSineOut(actions::moveTo(0.3f, {f.W * 0.5f, page->positionY()})));
}

// Starts the level that belongs to step 2, 5 or 8 on top of the current page. Step 2 forces level
// 0; the other two take whatever level is stored at that moment.
void GlyphtalePanel::startStoryLevel(int step) {
    // These steps follow a level already played on this panel, so its state and words are reset
    // before loadLevel runs.
    if (step == 5 || step == 8) {
        clearLevelState();
        wordJudged = false;
        tutorialIndex = 0;
        inittiateLevelWords();
    }

    // The former overlay goes first, or two translucent layers would add up and hide the page
    // more.
    removeIfChild(*this, storyOverlay.get());
    engine::Director& director = engine::Runtime::current().director();
    const engine::Vec2 origin = director.safeArea().origin;
    engine::ColorLayer* overlay = engine::ColorLayer::create(overlayColor, director.frameSize());
    overlay->setOpacity(overlayOpacity);
    // The layer is as large as the whole frame, so it is shifted back by the safe area's origin to
    // reach the margins too: an origin of (0, 34) places it at (0, -34).
    overlay->setPosition(-origin.x, -origin.y);
    addChild(overlay, 2);
    storyOverlay = overlay;

    int level = 0;
    if (step == 2) {
        if (getLevel() != 0) setLevel(0);
    } else {
        level = getLevel();
        if (step == 8) engine::log("Current level = %d\n", level);
    }
    // Kept for after the win, when the scene lookup and the two rewards go by this index.
    levelIndex = level;
    loadLevel(level);
    if ((step == 2 || step == 5) && willLoadHowToPlayTutorial()) loadHowToPlayTutorial();
    setTouchEnable();
}

void GlyphtalePanel::endFirstImpression() {
    // The starting bombs are given only while the first-time flag is set, and the flag is cleared
    // with them, so watching the story again does not reset the player's count to 2.
    if (isInitedForFirstTime()) {
        setBombNumber(2);
        setInitedForFirstTime(false);
        setHowToPlayTutorialEnabled(false);
    }
    sound::stopMusic();
    sound::playMusic(folders::glyphtaleSoundPath + "music-background.mp3");
    // Hands over to a fresh panel; nothing of this one is touched after it.
    removeFromParent(true);
}

// Takes one of two ways after a win. While the tutorial is still due, the win belongs to the
// opening story and leads to its next line or to the tap button. Otherwise the level's scene runs,
// or, without one, the day-completed sprite and the continue button follow directly.
void GlyphtalePanel::loadGameWin(float) {
    if (willLoadHowToPlayTutorial()) {
        updateLevel();
        removeIfChild(*this, storyOverlay.get());
        // Where a win line exists, it takes the old line's place and the button is not shown here;
        // without one, the button is shown at once so the story can go on.
        if (const StoryDialogue* line = winDialogueForStep(storyStep)) {
            removeIfChild(*this, dialogueLabel.get());
            dialogueLabel = showDialogue(*this, *line);
        } else if (impressionButton) {
            impressionButton->setVisible(true);
        }
        return;
    }

    updateLevel();
    levelWon = true;
    // A scene brings its own ending, so returning here keeps the sprite and the button from being
    // added a second time.
    if (runSceneForLevel(levelIndex)) return;
    loadDayCompletedSprite();
    runAction(actions::sequence({actions::delay(0.5f), actions::call([this] { loadContinueButton(); })}));
}

// The loaders run back to back in this one call and do not wait for each other; what looks like a
// sequence on screen comes from the delayed actions they start. Returns false, with nothing
// changed, when the level has no scene.
bool GlyphtalePanel::runSceneForLevel(int index) {
    const SceneRow row = sceneForLevel(index);
    if (row.loaders.empty()) return false;
    for (const SceneLoader& loader : row.loaders) loader.run(*this);
    // Zero counts as a delay too; only a negative value leaves the ending to a loader. A row must
    // not have both, or the scene would end twice.
    if (row.endAfter >= 0) endSceneAfter(row.endAfter);
    return true;
}

void GlyphtalePanel::endScene() {
    loadDayCompletedSprite();
    loadContinueButton();
}

// The delay runs on the panel rather than on a sprite, so scenes can swap their pictures without
// losing the ending.
void GlyphtalePanel::endSceneAfter(float delay) {
    runAction(actions::sequence({actions::delay(delay), actions::call([this] { endScene(); })}));
}

void GlyphtalePanel::loadPauseButton() {
    const Frame f = frameOf(*this);
    engine::MenuItem* button = createButton(folders::glyphtaleImagesPath + "Button/btn-pause.png");
    button->setScale(f.s * 0.85f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticPauseButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsHorizontally(0);
    const engine::Size size = scaledSize(button);
    menu->setPosition(5 * f.s + size.width * 0.5f, f.H - size.height * 0.5f - 5 * f.s);
    addChild(menu, 6);
    pauseButton = button;
}

void GlyphtalePanel::staticPauseButtonCallBack(engine::MenuItem*) {
    engine::log("Pause Button Callback");
    if (engine::MenuItem* button = pauseButton.get()) {
        engine::TimedAction* press = actions::scaleBy(0.15f, 0.85f * button->scale());
        button->runAction(actions::sequence({press, actions::reverse(press)}));
    }
    // Without an application or a HUD the button only plays its press. The pause panel is put on
    // the HUD, not on this panel.
    GameHud* hud = application ? application->gameHud : nullptr;
    if (!hud) return;
    if (GTPausePanel* pause = GTPausePanel::create()) hud->addChild(pause, 6);
}
