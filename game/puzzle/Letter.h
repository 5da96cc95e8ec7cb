// Letter: one letter tile — a letter picture over a coloured square. Tapped, it jumps onto
// the next free answer box; tapped again it goes home with every tile placed after it. It
// carries the feedback of a judged word, the hint wiggle, the spin-in of the layouts and its
// own explosion when a bomb or a found word disposes of it.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Weak.h"
#include "engine/scene/Sprite.h"

class Letter : public engine::Sprite {
public:
    static Letter* create(char letter, bool removable);
    // A plain letter picture (another picture set), for revealed letters.
    static Letter* createOnlyLetter(char letter);
    virtual bool init(char letter, bool removable);
    virtual bool initOnlyLetter(char letter);

    void setLetter();
    void moveToPoint(engine::Vec2 target);
    void moveToInitialPoint();
    bool isAnyLetterInFront() const;

    void loadWhiteBack();
    void loadRedBack();
    void loadYellowBack();
    void loadGreenBack();
    void removeWhiteBack();
    void removeRedback();
    void removeYellowBack();
    void removeGreenBack();

    void wordNotValidActionForLetter();
    void otherWordFoundActionForLetter();
    void wordAlreadyFoundActionForLetter();
    void loadFinalWordFoundActionForLetter();
    void loadHintAction();
    void loadBombAction();
    void loadShuffleAction();
    void removeUnusefulLetterWithAction();
    // The explosion's sprite sheet and the frames it plays, in order (the sheet must hold them).
    static const std::string& blastSheet();
    static const std::vector<std::string>& blastFrameNames();
    // Every picture a tile of any letter can show: both letter sets and the coloured squares.
    static std::vector<std::string> pictures();
    void loadSoundMoveOn();
    void loadSoundMoveOff();

    char letter = 'A';
    std::string imagePath;
    engine::Weak<engine::Sprite> letterSprite;
    int boxIndex = -1;
    bool removable = false;
    bool hasWhiteBack = false, hasYellowBack = false, hasRedBack = false, hasGreenBack = false;
    engine::Weak<engine::Sprite> whiteBack, redBack, yellowBack, greenBack;
    engine::Vec2 initialPoint;
    bool toggled = false;
    engine::Weak<engine::Action> hintAction;
    // Set once the tile's removal is under way (a bomb, or a found word it was surplus to):
    // a leaving tile is never placed again.
    bool leaving = false;
    // The running spin-in and the layout place it ends on (the tile's home while it spins).
    engine::Weak<engine::Action> spinAction;
    engine::Vec2 spinTarget;
};
