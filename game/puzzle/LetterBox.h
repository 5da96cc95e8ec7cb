// LetterBox: one answer box of the row the player fills from left to right; a blinking line
// marks the box that is filled next.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Weak.h"
#include "engine/scene/Sprite.h"

class LetterBox : public engine::Sprite {
public:
    static LetterBox* create();
    bool init() override;
    // The pictures a box shows.
    static std::vector<std::string> pictures();

    void setBox();
    void loadLine();
    // One blinking loop at most: starting twice starts it once.
    void startLineBlinking();
    void stopLineBlinking();
    void wordNotValidForBox();
    void otherWordAlreadyFoundActionForBox();
    void loadFinalWordFoundActionForBox();

    engine::Weak<engine::Sprite> boxSprite;
    engine::Weak<engine::Sprite> lineSprite;
    bool blinking = false;
};
