// ScrollableButton.cpp: the press that a drag gives up, the border-exclusive hit test and
// the alpha test on the picture's pixels.
#include "game/ui/ScrollableButton.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/Label.h"
#include "engine/scene/Texture.h"
#include "game/ui/StorePanel.h"

// Passing the same path twice makes init set singleImage, so a press is shown by a tint.
ScrollableButton* ScrollableButton::create(const std::string& image) { return create(image, image); }

ScrollableButton* ScrollableButton::create(const std::string& normalImage, const std::string& selectedImage) {
    return engine::createObject<ScrollableButton>(normalImage, selectedImage);
}

ScrollableButton* ScrollableButton::create(const std::string& normalImage, const std::string& selectedImage,
                                           const std::string& title, float fontSize) {
    return engine::createObject<ScrollableButton>(normalImage, selectedImage, title, fontSize);
}

ScrollableButton* ScrollableButton::create(const std::string& image, const std::string& title, float fontSize) {
    return create(image, image, title, fontSize);
}

bool ScrollableButton::init(const std::string& normalImagePath, const std::string& selectedImagePath) {
    normalImage = normalImagePath;
    selectedImage = selectedImagePath;
    touchMoved = false;
    // With equal paths a change of picture would show nothing, so showPressed and showNormal also
    // set the colour. With two different paths the press leaves the colour alone.
    singleImage = normalImagePath == selectedImagePath;
    alphaDetection = false;

    engine::Sprite* picture = engine::Sprite::create(normalImagePath);
    picture->setPosition(0, 0);
    addChild(picture);
    buttonImage = picture;
    // The sprite's own starting colour is kept as the rest colour, so showNormal brings back
    // exactly what was there before a press.
    normalColor = picture->color();
    pressedColor = engine::colors::grey;
    setContentSize(picture->contentSize());

    auto listener = std::make_shared<engine::TouchListener>();
    // A touch that is not swallowed travels on to other listeners, which is what lets a list
    // follow the finger while the button is held.
    listener->swallows = false;
    listener->began = [this](engine::Touch& touch) { return handleBegan(touch); };
    listener->moved = [this](engine::Touch& touch) { handleMoved(touch); };
    listener->ended = [this](engine::Touch& touch) { handleEnded(touch); };
    listener->cancelled = [this](engine::Touch& touch) { handleCancelled(touch); };
    addTouchListener(listener);
    return true;
}

bool ScrollableButton::init(const std::string& normalImagePath, const std::string& selectedImagePath,
                            const std::string& title, float fontSize) {
    if (!init(normalImagePath, selectedImagePath)) return false;
    engine::Label* label = StorePanel::createLabel(title, fontSize);
    label->setName("lblTitle");
    label->setColor(engine::colors::black);
    label->setPosition(0, 0);
    addChild(label, 1);
    return true;
}

void ScrollableButton::setImage(const std::string& path, State state) {
    switch (state) {
        case State::normal:
            normalImage = path;
            if (buttonImage) buttonImage->setPicture(path);
            break;
        case State::selected:
            selectedImage = path;
            break;
    }
}

void ScrollableButton::setButtonColor(engine::Color3 color) {
    normalColor = color;
    if (buttonImage) buttonImage->setColor(color);
}

void ScrollableButton::setButtonColorEnable(engine::Color3 color) {
    // The old rest colour must be read before the next line overwrites it. With white at rest and
    // red passed in, the button then rests red and turns white while pressed.
    pressedColor = normalColor;
    normalColor = color;
    if (buttonImage) buttonImage->setColor(color);
}

bool ScrollableButton::hitTest(engine::Vec2 world) const {
    engine::Sprite* picture = buttonImage.get();
    if (!picture) return false;
    engine::Vec2 local = picture->convertToNodeSpace(world);
    engine::Size size = picture->contentSize();
    // The strict lower bounds also guarantee that opaqueAt gets positive coordinates, which its
    // casts to unsigned depend on.
    if (!(local.x > 0 && local.x < size.width && local.y > 0 && local.y < size.height)) return false;
    return !alphaDetection || opaqueAt(local);
}

bool ScrollableButton::opaqueAt(engine::Vec2 local) const {
    const engine::Image& image = engine::Runtime::current().textures().get(normalImage)->image();
    // An empty image has no pixel to read, and a zero width or height would make the modulo below
    // divide by zero.
    if (image.empty()) return false;
    auto w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
    unsigned column = static_cast<unsigned>(local.x) % w;
    // Node space counts y upwards from the bottom edge and the image's rows count down from the
    // top, so y is flipped: in a picture 100 high, local.y 30 reads row 70.
    unsigned row = static_cast<unsigned>(static_cast<float>(h) - local.y) % h;
    const std::uint8_t* pixel = image.at(static_cast<int>(column), static_cast<int>(row));
    return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0 || pixel[3] != 0;
}

void ScrollableButton::showPressed() {
    engine::Sprite* picture = buttonImage.get();
    if (!picture) return;
    picture->setPicture(selectedImage);
    if (singleImage) picture->setColor(pressedColor);
}

void ScrollableButton::showNormal() {
    engine::Sprite* picture = buttonImage.get();
    if (!picture) return;
    picture->setPicture(normalImage);
    if (singleImage) picture->setColor(normalColor);
}

// Only the holder may clear the shared flag; without the check, a button that merely resets itself
// would free a press another button still has. A second call does nothing.
void ScrollableButton::dropPress() {
    if (!holdsPress_) return;
    holdsPress_ = false;
    anyButtonPressed = false;
}

bool ScrollableButton::handleBegan(engine::Touch& touch) {
    touchMoved = false;
    // Returning false declines the touch, so this button gets no later events for it and leaves
    // the shared press as it was.
    if (anyButtonPressed || !hitTest(touch.location())) return false;
    showPressed();
    anyButtonPressed = true;
    holdsPress_ = true;
    return true;
}

void ScrollableButton::handleMoved(engine::Touch& touch) {
    // One move event's step counts, not the distance from where the touch began.
    if (touch.location().distance(touch.previousLocation()) < 10 * StorePanel::deviceScale()) return;
    // Only the first large step restores the picture; later ones find touchMoved set. At device
    // scale 2 the limit is 20, so a step of 19 keeps the press and a step of 20 ends it.
    if (!touchMoved) showNormal();
    touchMoved = true;
    dropPress();
}

void ScrollableButton::handleEnded(engine::Touch&) {
    // The callback may take this button out of the scene. The strong reference keeps it alive
    // until the lines after the callback have finished with its fields.
    engine::Strong<ScrollableButton> keep(this);
    if (!touchMoved) {
        showNormal();
        if (pressCallback) {
            // A copy is called, so a callback that installs a new one on this button does not
            // destroy the function while it runs.
            Callback callback = pressCallback;
            callback(this);
        }
    }
    touchMoved = false;
    // The press is given up after the callback, so isAnyButtonPressed still answers true inside
    // it, unless the callback made this button leave the scene and onExit dropped the press first.
    dropPress();
}

// A cancelled touch (the system took it away) is no press: the picture rests again and the
// shared press is given up, so the other buttons do not stay dead.
void ScrollableButton::handleCancelled(engine::Touch&) {
    if (!touchMoved) showNormal();
    touchMoved = false;
    dropPress();
}

// A button that leaves the scene while held hears no more of its touch; it gives the press up.
void ScrollableButton::onExit() {
    // This has to come before dropPress, which clears holdsPress_.
    if (holdsPress_) showNormal();
    touchMoved = false;
    dropPress();
    engine::Node::onExit();
}
