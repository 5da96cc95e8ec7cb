// GTHome.cpp: the home screen and its two buttons.
#include "game/menus/GTHome.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/Sound.h"
#include "game/menus/GTSettingPanel.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {
// Builds the home screen and hands over to the puzzle through the application's hud.
// Initialisation records the screen in this weak reference, which does not keep a removed screen
// alive, then either leaves at once on a first launch or stacks yard, top bar, title and buttons
// by z-order. The play button ends the screen, while the settings button lays a panel over it.
// Positions and sizes derive from visibleSize and deviceScale, so a change to the layout should
// keep using both.
engine::Weak<GTHome> latestHome;

const std::string guardPath = folders::glyphtaleImagesPath + "LVComponents/Guard/";
const std::string scientistPath = folders::glyphtaleImagesPath + "LVComponents/Scientist/";
const std::string homeMusic = folders::glyphtaleSoundPath + "music-background.mp3";
}  // namespace

GTHome* GTHome::create() { return engine::createObject<GTHome>(); }

GTHome* GTHome::sharedManager() { return latestHome.get(); }

bool GTHome::init() {
    if (!StorePanel::init()) return false;
    // Recorded before the first-launch test, so sharedManager also finds a screen that is about to
    // leave.
    latestHome = this;
    if (GlyphtalePanel::isInitedForFirstTime()) {
        // The first-launch path skips the yard, title and buttons, so titleLabel, playButton and
        // settingButton are not set by it. It still returns true, because the initialisation
        // itself succeeded.
        loadImpression();
        return true;
    }
    loadYard();
    loadHomeTopBar();
    loadTitle();
    loadPlayButton();
    loadSettingButton();
    setName("GTHome");
    sound::playMusic(homeMusic);
    return true;
}

void GTHome::loadImpression() {
    engine::log("Inited first time");
    // The router adds a new home screen only after its initialisation, so one that is not
    // yet on the router leaves as soon as it is.
    if (parent()) {
        removeFromParent(true);
    } else {
        runAction(engine::actions::removeSelf(true));
    }
    if (application && application->gameHud) application->gameHud->loadStorePanel(GameHud::puzzlePanelCode);
    sound::playMusic(homeMusic);
}

void GTHome::loadYard() {
    const float s = deviceScale();
    const float W = visibleSize.width, H = visibleSize.height;
    loadBackground(guardPath + "guardBGBack.png");

    engine::Sprite* front = engine::Sprite::create(guardPath + "guardBGFront.png");
    // The front takes the background's own scale so that the two layers line up; without a
    // background it keeps its natural size.
    if (background) front->setScale(background->scaleX(), background->scaleY());
    front->setPosition(W * 0.5f, H * 0.5f);
    addChild(front, 2, "guardBGFront");

    engine::Sprite* scientist = engine::Sprite::create(scientistPath + "Scientist_sitting.png");
    scientist->setScale(s);
    scientist->setPosition(W - 115 * s, H * 0.5f - 25 * s);
    addChild(scientist, 2, "scientist");

    // The test is strict: at level 22 the guard still walks, and from 23 on he sleeps at the left
    // edge.
    if (GlyphtalePanel::getMaxCompletedLevel() > guardAwakeUpToLevel) {
        engine::Sprite* guard = engine::Sprite::create(guardPath + "Jongli_Sleep.png");
        guard->setScale(s);
        guard->setPosition(guard->contentSize().width * 0.5f - 10 * s, H * 0.5f + 45 * s);
        addChild(guard, 1);
        return;
    }
    engine::Sprite* guard = engine::Sprite::create(guardPath + "Jongli_guard.png");
    guard->setScale(s);
    guard->setPosition(W * 0.5f, H * 0.5f + 45 * s);
    // At z-order 1 the guard passes behind the yard front and the scientist, which are both at 2.
    addChild(guard, 1, "guardOnlyMoving");
    const float y = guard->positionY();
    namespace act = engine::actions;
    // Both legs cover one screen width in 3 seconds, so his speed is even. With W at 640 he goes
    // from 320 to -320, half a screen beyond the left edge, turns there unseen, and comes back to
    // 320. He ends where he began and with the flip undone, so the loop repeats without a jump.
    guard->runAction(act::repeatForever(act::sequence(
        {act::moveTo(3, {-W * 0.5f, y}), act::flipX(true), act::moveTo(3, {W * 0.5f, y}), act::flipX(false)})));
}

void GTHome::loadHomeTopBar() {
    const float s = deviceScale();
    engine::Sprite* bar = engine::Sprite::create(folders::glyphtaleImagesPath + "topBar.png");
    const engine::Size size = bar->contentSize();
    // The width is stretched to fill the screen, while the height follows the device scale. An
    // image of zero width keeps a scale of 1 instead of dividing by zero.
    bar->setScale(size.width > 0 ? visibleSize.width / size.width : 1.0f, s);
    // Half the scaled height below the top puts the bar's upper edge on the screen's edge: a
    // height of 100 at scale 0.5 puts the centre 25 down.
    bar->setPosition(visibleSize.width * 0.5f, visibleSize.height - size.height * 0.5f * bar->scaleY());
    addChild(bar, 4);
}

void GTHome::loadTitle() {
    const float s = deviceScale();
    engine::Label* title = createLabel("Tellosaur", fonts::raleway, 70 * s);
    title->setDimensions({visibleSize.width - 30 * s, 100 * s});
    title->setColor(engine::colors::white);
    title->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    title->setBold(true);
    title->setOutline({0, 0, 0, 255}, 2);
    // Text too long for the box is made smaller instead of running out of it.
    title->setOverflow(engine::LabelOverflow::Shrink);
    title->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.25f + visibleSize.height * 0.5f);
    addChild(title, 6);
    titleLabel = title;
}

void GTHome::loadPlayButton() {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(folders::glyphtaleImagesPath + "btn-play.png");
    button->setScale(s);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticPlayButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsVertically(0);
    menu->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f - visibleSize.height * 0.25f);
    addChild(menu, 6);
    playButton = button;

    namespace act = engine::actions;
    // The scales are absolute and include s, so each pulse ends exactly at the resting size: with
    // s at 0.8 the button grows to 1.0 and returns to 0.8. A round takes 7.5 + 0.2 + 0.2 = 7.9
    // seconds.
    button->runAction(act::repeatForever(
        act::sequence({act::delay(7.5f),
                       act::easeQuarticOut(act::sequence({act::scaleTo(0.2f, 1.25f * s), act::scaleTo(0.2f, s)}))})));
}

void GTHome::loadSettingButton() {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(folders::glyphtaleImagesPath + "Button/btn-settings.png");
    button->setScale(s * 0.85f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticSettingButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsVertically(0);
    const engine::Size size = button->contentSize();
    // Half the scaled size is added so that the gap of 5 * s is measured from the button's edges,
    // not its centre. A width of 100 with s at 1 gives 5 + 50 * 0.85 = 47.5.
    menu->setPosition(5 * s + size.width * 0.5f * button->scaleX(),
                      visibleSize.height - size.height * 0.5f * button->scaleY() - 5 * s);
    addChild(menu, 6);
    settingButton = button;
}

void GTHome::staticPlayButtonCallBack(engine::MenuItem*) {
    engine::log("Play Button Callback");
    // Play always continues at the furthest level reached, even after a replay.
    GlyphtalePanel::setLevel(GlyphtalePanel::getMaxCompletedLevel());
    if (application && application->gameHud) application->gameHud->loadStorePanel(GameHud::puzzlePanelCode);
    // Removal comes last because it may destroy this screen, and the lines before it still use its
    // members. It happens even without a hud.
    removeFromParent(true);
}

void GTHome::staticSettingButtonCallBack(engine::MenuItem* sender) {
    engine::log("Setting Button Callback");
    if (sender) {
        // The press is relative to the current scale, so its reverse leads back to the 0.85 * s
        // the button was given.
        engine::TimedAction* press = engine::actions::scaleBy(0.15f, 0.85f);
        sender->runAction(engine::actions::sequence({press, engine::actions::reverse(press)}));
    }
    // The panel becomes a child of the hud, not of this screen, which stays in place below.
    if (application && application->gameHud) application->gameHud->addChild(GTSettingPanel::create(), 6);
}
