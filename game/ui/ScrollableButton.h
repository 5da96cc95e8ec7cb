// ScrollableButton: a button that can sit inside a scrolling list. It lets the list see the
// same touch and gives up its press once the finger moves far enough, so a drag that starts
// on a button scrolls the list instead; only one such button holds a press at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Weak.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Sprite.h"

class ScrollableButton : public engine::Node {
public:
    enum class State { normal = 0, selected = 1 };
    using Callback = std::function<void(ScrollableButton*)>;

    static ScrollableButton* create(const std::string& image);
    static ScrollableButton* create(const std::string& normalImage, const std::string& selectedImage);
    static ScrollableButton* create(const std::string& normalImage, const std::string& selectedImage,
                                    const std::string& title, float fontSize);
    static ScrollableButton* create(const std::string& image, const std::string& title, float fontSize);
    bool init(const std::string& normalImagePath, const std::string& selectedImagePath);
    bool init(const std::string& normalImagePath, const std::string& selectedImagePath, const std::string& title,
              float fontSize);

    void setCallback(Callback callback) { pressCallback = std::move(callback); }
    // Normal: stored and shown at once; selected: stored for the next press.
    void setImage(const std::string& path, State state);
    engine::Sprite* getImage() const { return buttonImage.get(); }
    void setButtonColor(engine::Color3 color);
    // The old rest colour becomes the pressed colour, and `color` the rest colour.
    void setButtonColorEnable(engine::Color3 color);
    void enableAlphaDetection() { alphaDetection = true; }
    void disableAlphaDetection() { alphaDetection = false; }

    // Whether a world point hits the picture: inside its content rectangle, borders excluded,
    // and with alpha detection on a pixel that is not fully transparent black.
    bool hitTest(engine::Vec2 world) const;
    // True while some scrollable button holds a press.
    static bool isAnyButtonPressed() { return anyButtonPressed; }

    void onExit() override;

    engine::Weak<engine::Sprite> buttonImage;
    engine::Color3 normalColor = engine::colors::white;
    engine::Color3 pressedColor = engine::colors::grey;
    std::string normalImage;
    std::string selectedImage;
    bool alphaDetection = false;
    bool singleImage = false;
    bool touchMoved = false;
    Callback pressCallback;

private:
    bool handleBegan(engine::Touch& touch);
    void handleMoved(engine::Touch& touch);
    void handleEnded(engine::Touch& touch);
    void handleCancelled(engine::Touch& touch);
    // Gives up the shared press if this button holds it.
    void dropPress();
    void showPressed();
    void showNormal();
    bool opaqueAt(engine::Vec2 local) const;

    static inline bool anyButtonPressed = false;
    // This button is the one holding the shared press.
    bool holdsPress_ = false;
};
