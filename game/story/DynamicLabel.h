// DynamicLabel: the story's speech box — a box picture with a label inside that types its text
// out one character at a time; a small variant floats short exclamations over a page.
#pragma once

#include <string>

#include "engine/core/Weak.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

class DynamicLabel : public engine::Sprite {
public:
    // The speech box's picture.
    static std::string boxPicture();
    // Seconds between two typed characters.
    static constexpr float tickInterval = 0.07f;

    static DynamicLabel* create(const std::string& text);
    static DynamicLabel* createWithSmallText(const std::string& text);

    // Box and label only: no text and no typing.
    bool init() override;
    virtual bool init(const std::string& text);
    virtual bool initWithSmallText(const std::string& text);

    // The box picture, child of the normal variant.
    void setLabelBox();
    // The text label, showing the first character.
    void loadLabel();
    void customUpdate(float dt);
    void customUpdateForSmallText(float dt);

    // The normal variant has shown its whole text.
    bool isFinished() const { return finished_; }
    const std::string& fullText() const { return text_; }
    // What the label shows now.
    std::string shownText() const;
    engine::Label* label() const { return label_.get(); }
    engine::Sprite* box() const { return box_.get(); }

private:
    // Shows one more character; false once the whole text is shown.
    bool revealNext();

    std::string text_;
    int length_ = 0;
    int index_ = 0;
    engine::Weak<engine::Sprite> box_;
    engine::Weak<engine::Label> label_;
    char currentCharacter_ = 0;
    std::string shownPrefix_, currentCharacterText_;
    bool finished_ = false;
    float elapsed_ = 0;
};
