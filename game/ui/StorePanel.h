// StorePanel: the base of every panel — its size (the safe area), a touch listener that
// swallows every touch so nothing under an open panel reacts, the standard panel parts
// (dimmed backdrop, background picture, title, close button) and the factories of the
// game's buttons and labels, so fonts, colours and sizes are the same everywhere.
#pragma once

#include <string>

#include "engine/core/Weak.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

class GameApplication;

class StorePanel : public engine::Node {
public:
    static StorePanel* create();
    // The device scale factor every size and offset of the game is multiplied by (1 before the
    // application exists).
    static float deviceScale();
    // The tag every panel button carries.
    static constexpr int buttonTag = 1;
    // The plain panel, with no touch listener.
    bool init() override;
    // `init`, then a listener that claims every touch.
    bool initWithTouch();
    void setTouchEnable();
    // Removes every child (with the same clean-up flag), then the panel itself.
    void removeFromParent(bool cleanup = true) override;  // NOLINT(google-default-arguments)

    virtual bool onTouchBegan(engine::Touch& touch) { return true; }
    virtual void onTouchMoved(engine::Touch& touch) {}
    virtual void onTouchEnded(engine::Touch& touch) {}

    void loadBackgroundColor();
    void loadBackground(const std::string& image);
    void loadTitle(const std::string& text);
    void loadCrossButton(const std::string& image);
    void loadCrossButton();
    void crossCallBack(engine::MenuItem* sender);

    static engine::MenuItem* createButton(const std::string& normalImage, const std::string& selectedImage);
    static engine::MenuItem* createButton(const std::string& image);
    // Centred both ways, black; font sizes are already multiplied by the scale factor.
    static engine::Label* createLabel(const std::string& text, const std::string& fontFile, float fontSize);
    // Georgia, or Georgia Bold when `bold`.
    static engine::Label* createLabel(const std::string& text, float fontSize, bool bold);
    static engine::Label* createLabel(const std::string& text, float fontSize);

    // Gives the sprite the fragment shader of that name (nothing on systems below 5.0); the
    // grey shader draws it in grey, any other normally.
    static void addShader(engine::Sprite* sprite, const std::string& shaderName);
    // Grey.
    static void addShader(engine::Sprite* sprite);
    // Normal again.
    static void resetShader(engine::Sprite* sprite);

    GameApplication* application = nullptr;
    engine::Size visibleSize;
    engine::Weak<engine::Sprite> background;
    engine::Weak<engine::Label> titleLabel;
    engine::Weak<engine::MenuItem> crossButton;
    engine::Weak<engine::ColorLayer> colorLayer;

private:
    std::shared_ptr<engine::TouchListener> touchListener_;
};
