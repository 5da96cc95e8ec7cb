// StorePanel.cpp: the panel base, its parts and the widget factories.
#include "game/ui/StorePanel.h"

#include <cstdlib>

#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/Sound.h"
#include "game/services/ZEMAApplicationWrapper.h"

namespace {
// The game's two fragment shaders: the one that draws in grey, and the one that draws as is.
const std::string greyShader = "fxShader_GrayScale";
// The names serve twice in addShader: with ".fsh" added they give the file to read, and comparison
// with greyShader picks the draw program.
const std::string plainShader = "fxShader_resetShader";

engine::Director& director() { return engine::Runtime::current().director(); }
}  // namespace

StorePanel* StorePanel::create() { return engine::createObject<StorePanel>(); }

float StorePanel::deviceScale() {
    const GameApplication* app = GameApplication::sharedApplication();
    return app ? app->deviceScale : 1.0f;
}

bool StorePanel::init() {
    application = GameApplication::sharedApplication();
    visibleSize = director().safeArea().size;
    background.reset();
    setContentSize(visibleSize);
    return true;
}

bool StorePanel::initWithTouch() {
    // The base's own initialiser: subclasses call this from their `init`.
    if (!StorePanel::init()) return false;
    // The qualified call above bypasses virtual dispatch. A plain init() would enter the
    // subclass's override again, and one that calls initWithTouch would recurse without end.
    setTouchEnable();
    return true;
}

void StorePanel::setTouchEnable() {
    // One listener a panel, however often a panel asks for it.
    if (touchListener_) return;
    // The handlers forward to the virtual onTouch methods, so a subclass changes its reaction by
    // overriding those and needs no listener of its own. A subclass that returns false from
    // onTouchBegan lets that touch pass the panel by.
    auto listener = std::make_shared<engine::TouchListener>();
    listener->swallows = true;
    listener->began = [this](engine::Touch& touch) { return onTouchBegan(touch); };
    listener->moved = [this](engine::Touch& touch) { onTouchMoved(touch); };
    listener->ended = [this](engine::Touch& touch) { onTouchEnded(touch); };
    addTouchListener(listener);
    // The stored pointer is what the guard at the top tests, so it must be set whenever a listener
    // is added.
    touchListener_ = listener;
}

// The children go first, while the panel is certain to exist; nothing touches the panel after the
// base call, which may release it. A removed panel is empty and has to be filled again before it
// is shown once more.
void StorePanel::removeFromParent(bool cleanup) {
    removeAllChildren(cleanup);
    engine::Node::removeFromParent(cleanup);
}

void StorePanel::loadBackgroundColor() {
    engine::Vec2 origin = director().safeArea().origin;
    engine::ColorLayer* layer = engine::ColorLayer::create({0, 0, 0, 255}, director().frameSize());
    layer->setOpacity(127);
    // The panel is sized to the safe area but the layer to the whole frame, so the layer is
    // shifted back by the safe area's origin: with an origin of (0, 34) it sits at (0, -34) and
    // also covers the strip outside.
    layer->setPosition(-origin.x, -origin.y);
    addChild(layer, -1);
    colorLayer = layer;
}

void StorePanel::loadBackground(const std::string& image) {
    // Before the first load background is null, so this relies on isContainObject answering false
    // for null. Afterwards it removes the previous picture, so two never lie on top of each other.
    if (GameApplication::isContainObject(this, background.get())) background->removeFromParent(true);
    engine::Sprite* sprite = engine::Sprite::create(image);
    engine::Size window = director().frameSize();
    engine::Vec2 origin = director().safeArea().origin;
    engine::Size size = sprite->contentSize();
    // Each axis is stretched on its own, so the picture fills the frame without keeping its
    // proportions: a 500 by 500 picture in a 1000 by 2000 frame is scaled by 2 and 4. The check
    // avoids dividing by a zero size.
    if (size.width > 0 && size.height > 0) sprite->setScale(window.width / size.width, window.height / size.height);
    sprite->setPosition(window.width * 0.5f - origin.x, window.height * 0.5f - origin.y);
    addChild(sprite, 0);
    background = sprite;
}

void StorePanel::loadTitle(const std::string& text) {
    if (GameApplication::isContainObject(this, titleLabel.get())) titleLabel->removeFromParent(true);
    float s = deviceScale();
    engine::Label* label = createLabel(text, 36 * s);
    label->setDimensions({visibleSize.width, 100 * s});
    // At scale 2 the text is 72 high in a box of 200, placed 70 below the panel's top.
    label->setPosition(visibleSize.width * 0.5f, visibleSize.height - 35 * s);
    label->setColor(engine::colors::black);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    addChild(label, 2);
    titleLabel = label;
}

void StorePanel::loadCrossButton(const std::string& image) {
    float s = deviceScale();
    engine::MenuItem* button = createButton(image);
    button->setScale(s);
    button->setCallback([this](engine::MenuItem* sender) { crossCallBack(sender); });
    button->setTag(0);
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsHorizontally(0);
    // The button is measured after setScale, so the margins fit its drawn size. Drawn 80 by 80 at
    // scale 2, the menu sits 40 + 10 = 50 from the left and from the top.
    const engine::Size drawn = scaledSize(button);
    menu->setPosition(drawn.width * 0.5f + 5 * s, visibleSize.height - drawn.height * 0.5f - 5 * s);
    addChild(menu, 2);
    crossButton = button;
}

void StorePanel::loadCrossButton() { loadCrossButton(folders::buttonPath + "btn-cross-normal.png"); }

void StorePanel::crossCallBack(engine::MenuItem*) {
    sound::playEffect(folders::soundPath + "market-cross.mp3");
    removeFromParent(true);
}

engine::MenuItem* StorePanel::createButton(const std::string& normalImage, const std::string& selectedImage) {
    return engine::MenuItem::create(normalImage, selectedImage);
}

engine::MenuItem* StorePanel::createButton(const std::string& image) { return createButton(image, image); }

engine::Label* StorePanel::createLabel(const std::string& text, const std::string& fontFile, float fontSize) {
    engine::Label* label = engine::Label::create(text, fontFile, fontSize);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setColor(engine::colors::black);
    return label;
}

engine::Label* StorePanel::createLabel(const std::string& text, float fontSize, bool bold) {
    return createLabel(text, (bold ? fonts::georgiaBold : fonts::georgia), fontSize);
}

engine::Label* StorePanel::createLabel(const std::string& text, float fontSize) {
    // A label made without a stated weight is bold; the plain font needs the overload with bold
    // set to false.
    return createLabel(text, fonts::georgiaBold, fontSize);
}

void StorePanel::addShader(engine::Sprite* sprite, const std::string& shaderName) {
    if (!sprite) return;
    // strtof stops at the first character that does not fit a number, so "5.1.1" gives 5.1 and
    // "4.4.2" gives 4.4. Text without a leading number gives 0, which leaves the sprite unchanged.
    float version = std::strtof(ZEMAApplicationWrapper::sharedManager()->getDeviceOSVersion().c_str(), nullptr);
    if (version < 5.0f) return;
    // The source stays empty when there is no file system or the file cannot be read; the sprite
    // still gets the program and the name.
    std::string source;
    if (engine::FileSystem* files = engine::Runtime::current().files())
        source = files->readText(folders::shadersPath + shaderName + ".fsh").value_or("");
    const engine::DrawProgram program =
        shaderName == greyShader ? engine::DrawProgram::GreyScale : engine::DrawProgram::Normal;
    sprite->setProgram(program, shaderName, source);
}

void StorePanel::addShader(engine::Sprite* sprite) { addShader(sprite, greyShader); }

void StorePanel::resetShader(engine::Sprite* sprite) { addShader(sprite, plainShader); }
