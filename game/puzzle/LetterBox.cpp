// LetterBox.cpp: the box picture, its blinking cursor line and the box's part in the
// feedback of a judged word.
#include "game/puzzle/LetterBox.h"

#include "engine/actions/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "game/app/Constants.h"
#include "game/ui/StorePanel.h"

namespace actions = engine::actions;

namespace {
std::string boxPicture() { return folders::glyphtaleImagesPath + "BOX.png"; }
std::string linePicture() { return folders::glyphtaleImagesPath + "LINE.png"; }
}  // namespace

LetterBox* LetterBox::create() { return engine::createObject<LetterBox>(); }

bool LetterBox::init() {
    if (!engine::Sprite::init()) return false;
    blinking = false;
    setBox();
    loadLine();
    return true;
}

std::vector<std::string> LetterBox::pictures() { return {boxPicture(), linePicture()}; }

// The handle kept in boxSprite is weak, so it is tested or read as possibly empty rather than
// relied on.
void LetterBox::setBox() { boxSprite = engine::addCentredPicture(*this, boxPicture()); }

void LetterBox::loadLine() {
    engine::Sprite* line = engine::Sprite::create(linePicture());
    engine::Size size = contentSize();
    // Half the height less 0.3 of it leaves the line a fifth of the way up: in a box 100 high it
    // sits at y 20, centred across the width.
    line->setPosition(size.width * 0.5f, size.height * 0.5f - size.height * 0.3f);
    line->setVisible(false);
    addChild(line, 1);
    lineSprite = line;
}

// The flag guards the loop: a second start while it runs would add another loop whose show and
// hide steps fall out of time with the first.
void LetterBox::startLineBlinking() {
    if (blinking) return;
    blinking = true;
    auto setLine = [this](bool shown) {
        return actions::call([this, shown] {
            if (lineSprite) lineSprite->setVisible(shown);
        });
    };
    // One round lasts a second, half shown and half hidden. The calls test lineSprite each time
    // because the loop can outlast the line.
    runAction(actions::repeatForever(
        actions::sequence({setLine(true), actions::delay(0.5f), setLine(false), actions::delay(0.5f)})));
}

void LetterBox::stopLineBlinking() {
    if (!blinking) return;
    blinking = false;
    // This ends every action on the box, a slide included, not just the blinking. The early return
    // above spares a box that isn't blinking. The line is then hidden, since the loop may have
    // been cut while it was showing.
    stopAllActions();
    if (lineSprite) lineSprite->setVisible(false);
}

// The row's resting height is worked out afresh, not read from the box: with a safe area 1000 high
// and a scaled box height of 80, rowY is 580. At device scale 1 the box rises to 595 and drops
// back to 580, and the blinking stops 0.45 seconds after the start.
void LetterBox::wordNotValidForBox() {
    const float s = StorePanel::deviceScale();
    float rowY = engine::Runtime::current().director().safeArea().size.height * 0.5f + scaledSize(this).height;
    float x = positionX();
    runAction(actions::sequence({actions::moveTo(0.2f, {x, rowY + 15 * s}), actions::moveTo(0.2f, {x, rowY}),
                                 actions::delay(0.05f), actions::call([this] { stopLineBlinking(); })}));
}

void LetterBox::otherWordAlreadyFoundActionForBox() { wordNotValidForBox(); }

void LetterBox::loadFinalWordFoundActionForBox() {
    // Wholly off the top edge, whatever the box's scale.
    float top = engine::Runtime::current().director().safeArea().size.height;
    // The x is read when the sequence is built, so the box leaves straight up from where it stood
    // at the call, even if something moves it during the 1.05 second wait.
    runAction(actions::sequence(
        {actions::delay(1.05f), actions::moveTo(1.0f, {positionX(), top + scaledSize(this).height})}));
}
