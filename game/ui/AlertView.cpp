// AlertView.cpp: the message box, its buttons and the tap outside that closes it.
#include "game/ui/AlertView.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/Sound.h"
#include "game/ui/StorePanel.h"

namespace {
engine::Director& director() { return engine::Runtime::current().director(); }
}  // namespace

AlertView* AlertView::create(const std::string& title, const std::string& message, AlertViewDelegate* delegate) {
    return engine::createObject<AlertView>(title, message, delegate);
}

// Builds the whole box except its buttons, which addButtonWithTitle supplies later. All children
// are laid out in a space the size of the safe area, with its zero point at the lower left, so W *
// 0.5f and H * 0.5f mark the centre.
bool AlertView::init(const std::string& title, const std::string& message, AlertViewDelegate* delegate) {
    const float s = StorePanel::deviceScale();
    viewSize = director().frameSize();
    viewSize = director().safeArea().size;
    titleText = title;
    messageText = message;
    alertDelegate.reset(delegate);
    // The delegate receives -1 as the alert's tag unless it is changed after init.
    alertTag = -1;
    buttonTitles.clear();
    const float W = viewSize.width, H = viewSize.height;
    setContentSize(viewSize);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(W * 0.5f, H * 0.5f);

    engine::Vec2 origin = director().safeArea().origin;
    engine::ColorLayer* backdrop = engine::ColorLayer::create({0, 0, 0, 255}, director().frameSize());
    backdrop->setOpacity(127);
    // The backdrop is as large as the full frame, while this view covers only the safe area, so it
    // is shifted back by the safe area's origin. With an origin of (0, 34) it sits at (0, -34) and
    // also covers the strip below.
    backdrop->setPosition(-origin.x, -origin.y);
    addChild(backdrop);

    engine::Sprite* window = engine::Sprite::create(folders::storePath + "bg-sub-window-back.png");
    window->setScale(s);
    window->setPosition(W * 0.5f, H * 0.5f);
    addChild(window);
    // Must be set before loadCrossButton runs, because the cross is placed against this window and
    // falls back to the view's corner without it.
    windowBackground = window;
    const engine::Size drawn = scaledSize(window);

    engine::Label* titleLabel = StorePanel::createLabel(title, 30 * s);
    titleLabel->setDimensions({drawn.width, 40 * s});
    titleLabel->setPosition(window->positionX(), H * 0.5f + drawn.height * 0.5f - 40 * s);
    titleLabel->setColor(engine::colors::white);
    titleLabel->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    titleLabel->setOutline({0, 0, 0, 255}, 2);
    addChild(titleLabel);

    engine::Label* messageLabel = StorePanel::createLabel(message, 30 * s);
    messageLabel->setDimensions({drawn.width - 100, 200 * s});
    messageLabel->setPosition(window->positionX(), H * 0.5f + 20 * s);
    messageLabel->setColor(engine::colors::white);
    messageLabel->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    addChild(messageLabel, 1);

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(W * 0.5f, H * 0.5f - 140 * s);
    addChild(menu);
    buttonMenu = menu;

    loadCrossButton();
    setTouchEnable();
    return true;
}

void AlertView::addButtonWithTitle(const std::string& title) {
    if (!buttonMenu) return;
    const float s = StorePanel::deviceScale();
    engine::MenuItem* button = StorePanel::createButton(folders::buttonPath + "btn-alert-view.png");
    button->setScale(s);
    button->setCallback([this](engine::MenuItem* item) { buttonCallBack(item); });
    // The tag is the number of titles stored so far, so the first button gets 0 and the second 1.
    // The title must therefore be pushed only after this line.
    button->setTag(static_cast<int>(buttonTitles.size()));
    buttonMenu->addChild(button);

    // The title's font size is not scaled: the button's scale already scales it.
    engine::Label* label = StorePanel::createLabel(title, 24);
    // The label is a child of the button, so it is sized and centred in the button's unscaled
    // content size.
    engine::Size size = button->contentSize();
    label->setDimensions(size);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    label->setColor(engine::colors::white);
    label->setOutline({0, 0, 0, 255}, 1);
    button->addChild(label, 1);
    buttonTitles.push_back(title);
}

void AlertView::show() {
    // A box without buttons gets a single "OK", whose tag is 0.
    if (buttonTitles.empty()) addButtonWithTitle("OK");
    // Spacing is worked out here, once the buttons are in the menu; one added later is not aligned
    // until this runs again.
    if (buttonMenu) buttonMenu->alignItemsHorizontally(25 * StorePanel::deviceScale());
    GameApplication* app = GameApplication::sharedApplication();
    // Without an application or a HUD the box is not attached and nothing is reported to the
    // caller.
    if (app && app->gameHud) app->gameHud->addChild(this, zOrder);
}

void AlertView::loadCrossButton() { loadCrossButton(folders::buttonPath + "btn-cross-normal.png"); }

void AlertView::loadCrossButton(const std::string& picture) {
    const float s = StorePanel::deviceScale();
    engine::MenuItem* cross = StorePanel::createButton(picture);
    cross->setScale(s);
    cross->setCallback([this](engine::MenuItem* item) { crossCallBack(item); });
    cross->setTag(0);
    engine::Menu* menu = engine::Menu::create({cross});
    const engine::Size crossSize = scaledSize(cross);
    const float W = viewSize.width, H = viewSize.height;
    if (engine::Sprite* window = windowBackground.get()) {
        const engine::Size drawn = scaledSize(window);
        // Puts the cross inside the window's top left corner with a 5 * s margin. With s = 1, a
        // 1000 x 600 view, a 600 x 400 window and a 60 x 60 cross, the menu lands at (235, 465).
        menu->setPosition(W * 0.5f - drawn.width * 0.5f + crossSize.width * 0.5f + 5 * s,
                          H * 0.5f + drawn.height * 0.5f - crossSize.height * 0.5f - 5 * s);
    } else {
        menu->setPosition(5 * s + crossSize.width * 0.5f, H - crossSize.height * 0.5f - 5 * s);
    }
    addChild(menu, 2);
    crossButton = cross;
}

void AlertView::setTouchEnable() {
    auto listener = std::make_shared<engine::TouchListener>();
    listener->swallows = true;
    // Claiming every touch is what lets the ended handler run for it, wherever it began.
    listener->began = [](engine::Touch&) { return true; };
    listener->ended = [this](engine::Touch& touch) { touchEnded(touch); };
    addTouchListener(listener);
}

void AlertView::touchEnded(engine::Touch& touch) {
    engine::Sprite* window = windowBackground.get();
    if (!window) return;
    // The touch is converted into the window's own unscaled space, so it is compared with
    // contentSize and not the drawn size. At scale 2, a tap 100 units right of the window's left
    // edge gives a local x of 50.
    engine::Vec2 local = window->convertToNodeSpace(touch.location());
    engine::Size size = window->contentSize();
    if (!engine::Rect{0, 0, size.width, size.height}.contains(local)) crossCallBack(nullptr);
}

void AlertView::buttonCallBack(engine::MenuItem* item) {
    // The delegate may drop the last other reference to this box, so a strong one is held until
    // removeFromParent has returned.
    engine::Strong<AlertView> keep(this);
    // The delegate is called while the box is still attached. A null item is reported as tag 0,
    // the same as the first button.
    if (AlertViewDelegate* d = alertDelegate.get()) d->alertViewCallBack(alertTag, item ? item->tag() : 0);
    removeFromParent(true);
}

// Shared by the cross and by taps outside the window, which pass null; the item is ignored. The
// delegate is not told about this way of closing, so code waiting for an answer gets none.
void AlertView::crossCallBack(engine::MenuItem*) {
    sound::playEffect(folders::soundPath + "market-cross.mp3");
    removeFromParent(true);
}
