// Letter.cpp: the tile — its pictures, the trip to a box and back, the feedback of a judged
// word, the hint wiggle, the spin-in and the explosion.
#include "game/puzzle/Letter.h"

#include <cctype>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/Constants.h"
#include "game/app/Sound.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/LetterBox.h"
#include "game/ui/StorePanel.h"

namespace actions = engine::actions;

namespace {

// In unscaled units; each use multiplies it by the device scale.
constexpr float bounceHeight = 15;

// The panel the tile plays on: its parent when that is a puzzle panel, else the latest one.
GlyphtalePanel* panelOf(const Letter* tile) {
    // The result can be null, so callers test it before use.
    if (auto* panel = dynamic_cast<GlyphtalePanel*>(tile->parent())) return panel;
    return GlyphtalePanel::sharedManager();
}

// The cast matters because toupper is undefined for negative values, which a plain char can hold.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The pictures of a letter, in the tile set and in the plain set of revealed letters.
std::string tilePicture(char c) { return folders::glyphtaleImagesPath + "Letters/" + upper(c) + ".png"; }
std::string plainPicture(char c) { return folders::glyphtaleImagesPath + "Alphabet/" + upper(c) + ".png"; }

// The coloured squares behind a tile.
constexpr const char* whiteSquare = "white.png";
constexpr const char* redSquare = "red.png";
constexpr const char* yellowSquare = "yellow.png";
constexpr const char* greenSquare = "blue.png";
std::string backPicture(const char* name) { return folders::glyphtaleImagesPath + "LetterBG/" + name; }

}  // namespace

Letter* Letter::create(char letter, bool removable) { return engine::createObject<Letter>(letter, removable); }

// A tile that fails to initialise is deleted and null is returned. Otherwise it is autoreleased,
// so the caller must add it to a parent or retain it to keep it.
Letter* Letter::createOnlyLetter(char letter) {
    auto* tile = new Letter();
    if (!tile->initOnlyLetter(letter)) {
        delete tile;
        return nullptr;
    }
    tile->autorelease();
    return tile;
}

// The order counts: the back flags are cleared before loadWhiteBack, which does nothing when its
// flag is set, and setLetter runs first because the square copies the tile's content size.
bool Letter::init(char c, bool isRemovable) {
    if (!engine::Sprite::init()) return false;
    letter = c;
    removable = isRemovable;
    toggled = false;
    boxIndex = -1;
    hasWhiteBack = hasYellowBack = hasRedBack = hasGreenBack = false;
    setLetter();
    loadWhiteBack();
    return true;
}

bool Letter::initOnlyLetter(char c) {
    if (!engine::Sprite::init()) return false;
    letter = upper(c);
    imagePath = plainPicture(c);
    letterSprite = engine::addCentredPicture(*this, imagePath);
    return true;
}

void Letter::setLetter() {
    letter = upper(letter);
    imagePath = tilePicture(letter);
    engine::Sprite* picture = engine::Sprite::create(imagePath);
    // The picture is enlarged by 5 percent, 100 becoming 105, and the tile takes the same size so
    // that picture, backs and centre agree.
    engine::Size size = picture->contentSize() * 1.05f;
    picture->setContentSize(size);
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(picture);
    letterSprite = picture;
}

// Works as a switch. A tile at home goes to the target and occupies the box at the panel's cursor;
// a tile on a box ignores the target and goes home, taking along the tiles on later boxes.
void Letter::moveToPoint(engine::Vec2 target) {
    GlyphtalePanel* panel = panelOf(this);
    if (!panel) return;
    const float s = StorePanel::deviceScale();
    auto& boxes = panel->boxes;
    const int boxCount = static_cast<int>(boxes.size());
    auto box = [&](int i) -> LetterBox* {
        return i >= 0 && i < boxCount ? boxes[static_cast<std::size_t>(i)].get() : nullptr;
    };

    if (!toggled) {
        // A tile already marked for removal must not occupy a box, since it is about to disappear
        // from the panel.
        if (leaving) return;
        toggled = true;
        // A tile still spinning in is at home on the place its spin ends.
        initialPoint = spinAction ? spinTarget : position();
        loadSoundMoveOn();
        // Nothing started while the tile was at home (the spin-in, a hint wiggle) may carry it
        // off its box.
        const bool wiggling = hintAction.get() != nullptr;
        // The wiggle is tested for before this call, which ends it. The spin has to stop too, or
        // its move would go on pulling the tile towards spinTarget.
        stopAllActions();
        spinAction.reset();
        if (wiggling) {
            // An interrupted wiggle leaves the tile tilted, so it is straightened in 0.03 s; other
            // tiles get rotation 0 at once.
            runAction(actions::spawn({actions::scaleTo(0.03f, s * 1.3f), actions::rotateTo(0.03f, 0)}));
        } else {
            setRotation(0);
        }
        setScale(s * 1.3f);
        setPosition(target);
        boxIndex = panel->cursor;
        if (LetterBox* b = box(boxIndex)) b->stopLineBlinking();
        // With four boxes, a tile on box 2 moves the cursor to 3. A tile on box 3 has no next box,
        // so the cursor stays and the word is judged.
        if (boxIndex + 1 < boxCount) {
            panel->cursor = boxIndex + 1;
            if (LetterBox* next = box(panel->cursor)) next->startLineBlinking();
        } else {
            panel->checkGameProgress();
        }
        return;
    }

    toggled = false;
    setScale(s);
    setPosition(initialPoint);
    // The freed box becomes the next one to fill, so the cursor returns to it and its line blinks.
    if (LetterBox* b = box(boxIndex)) b->startLineBlinking();
    panel->cursor = boxIndex;
    loadSoundMoveOff();
    // Boxes fill from the left without gaps, so later tiles cannot stay. With boxes 0 to 3 filled,
    // taking the tile from box 1 also sends home those on 2 and 3, and the cursor ends at 1.
    if (isAnyLetterInFront()) {
        std::vector<engine::Weak<Letter>> tiles = panel->letters;
        for (const auto& weak : tiles) {
            Letter* other = weak.get();
            if (other && other != this && other->toggled && other->boxIndex > boxIndex) other->moveToInitialPoint();
        }
        for (int i = boxIndex + 1; i < boxCount; ++i)
            if (LetterBox* b = box(i)) b->stopLineBlinking();
    } else {
        // With no tile further on, the box after this one is where the cursor may have been
        // waiting, so its blinking is ended.
        if (LetterBox* after = box(boxIndex + 1)) after->stopLineBlinking();
        if (LetterBox* b = box(boxIndex)) b->startLineBlinking();
        panel->cursor = boxIndex;
    }
    // Cleared last, because the search for later tiles and the cursor both need the old index.
    boxIndex = -1;
}

// Returns the tile without touching the cursor, the blinking lines or any back square; callers
// take care of those.
void Letter::moveToInitialPoint() {
    toggled = false;
    boxIndex = -1;
    setScale(StorePanel::deviceScale());
    setPosition(initialPoint);
}

// Compares box indices, so it must be asked while this tile still has its own; at -1 every tile on
// a box would count as in front.
bool Letter::isAnyLetterInFront() const {
    GlyphtalePanel* panel = panelOf(this);
    if (!panel) return false;
    for (const auto& weak : panel->letters) {
        const Letter* other = weak.get();
        if (other && other != this && other->toggled && other->boxIndex > boxIndex) return true;
    }
    return false;
}

namespace {

// Attaches a background square behind the letter, once.
void attachBack(Letter* tile, bool& flag, engine::Weak<engine::Sprite>& slot, const char* picture) {
    // The flag makes repeated calls harmless: a second square is never stacked on the first.
    if (flag) return;
    flag = true;
    engine::Sprite* square = engine::Sprite::create(backPicture(picture));
    engine::Size size = tile->contentSize();
    square->setContentSize(size);
    square->setAnchorPoint({0.5f, 0.5f});
    square->setPosition(size.width * 0.5f, size.height * 0.5f);
    // The negative order draws the square behind the letter picture, which is added at the default
    // order.
    tile->addChild(square, -1);
    slot = square;
}

void detachBack(bool& flag, engine::Weak<engine::Sprite>& slot) {
    if (!flag) return;
    flag = false;
    // The slot is weak and may already be empty if the square went away by other means.
    if (slot) slot->removeFromParent(true);
    slot.reset();
}

}  // namespace

void Letter::loadWhiteBack() { attachBack(this, hasWhiteBack, whiteBack, whiteSquare); }
void Letter::loadRedBack() { attachBack(this, hasRedBack, redBack, redSquare); }
void Letter::loadYellowBack() { attachBack(this, hasYellowBack, yellowBack, yellowSquare); }
void Letter::loadGreenBack() { attachBack(this, hasGreenBack, greenBack, greenSquare); }
void Letter::removeWhiteBack() { detachBack(hasWhiteBack, whiteBack); }
void Letter::removeRedback() { detachBack(hasRedBack, redBack); }
void Letter::removeYellowBack() { detachBack(hasYellowBack, yellowBack); }
void Letter::removeGreenBack() { detachBack(hasGreenBack, greenBack); }

namespace {

// Up by the bounce height and down again.
std::vector<engine::TimedAction*> bounce(float s) {
    // A relative move and its reverse cancel out, so the tile ends where it started whichever box
    // it stands on.
    engine::TimedAction* up = actions::moveBy(0.2f, {0, bounceHeight * s});
    return {up, actions::reverse(up)};
}

}  // namespace

// Tiles at home are left alone. The others bounce for 0.4 s, wait 0.05 s, then go home and lose
// the red square.
void Letter::wordNotValidActionForLetter() {
    if (!toggled) return;
    loadRedBack();
    const float s = StorePanel::deviceScale();
    std::vector<engine::TimedAction*> steps = bounce(s);
    steps.push_back(actions::delay(0.05f));
    steps.push_back(actions::call([this] {
        moveToInitialPoint();
        removeRedback();
    }));
    runAction(actions::sequence(steps));
}

void Letter::wordAlreadyFoundActionForLetter() {
    if (!toggled) return;
    loadYellowBack();
    const float s = StorePanel::deviceScale();
    // Built by hand rather than with bounce, because a 0.2 s pause at the top sits between the two
    // halves. The tile is home after 0.65 s.
    engine::TimedAction* up = actions::moveBy(0.2f, {0, bounceHeight * s});
    runAction(
        actions::sequence({up, actions::delay(0.2f), actions::reverse(up), actions::delay(0.05f), actions::call([this] {
                               moveToInitialPoint();
                               removeYellowBack();
                           })}));
}

void Letter::otherWordFoundActionForLetter() {
    engine::log("other action for %c toggle %d\n", letter, toggled ? 1 : 0);
    if (!toggled) return;
    loadYellowBack();
    const float s = StorePanel::deviceScale();
    std::vector<engine::TimedAction*> steps = bounce(s);
    steps.push_back(actions::delay(0.05f));
    steps.push_back(actions::call([this] {
        moveToInitialPoint();
        removeYellowBack();
    }));
    if (removable) {
        // Set before the sequence starts, not when the tile goes. It is home after 0.45 s and
        // taken off the list at about 0.5 s, and a tap in between would otherwise put it back on a
        // box.
        leaving = true;
        steps.push_back(actions::delay(0.05f));
        steps.push_back(actions::call([this] {
            // The tile leaves the panel's list before its explosion starts, so code walking the
            // letters no longer meets it.
            if (GlyphtalePanel* panel = panelOf(this)) panel->removeFromLetters(this, "");
            removeUnusefulLetterWithAction();
        }));
    }
    runAction(actions::sequence(steps));
}

void Letter::loadFinalWordFoundActionForLetter() {
    GlyphtalePanel* panel = panelOf(this);
    // Without a panel, the height of the safe area stands in for the top edge.
    float top = panel ? panel->visibleSize.height : engine::Runtime::current().director().safeArea().size.height;
    // Wholly off the top edge, whatever the tile's scale.
    engine::Vec2 away{positionX(), top + scaledSize(this).height};
    if (toggled) {
        loadGreenBack();
        const engine::Color3 grey{150, 150, 150};
        // Picture and square are child sprites and are tinted separately; a part that no longer
        // exists is skipped.
        for (engine::Sprite* part : {letterSprite.get(), greenBack.get()})
            if (part)
                part->runAction(
                    actions::sequence({actions::tintTo(0.5f, grey), actions::tintTo(0.5f, engine::colors::white)}));
        // The delay lets the two tints, 1.0 s together, finish before the tile leaves. It is away
        // after 2.05 s, ahead of the tiles at home, which need 2.5 s.
        runAction(actions::sequence({actions::delay(1.05f), actions::moveTo(1.0f, away)}));
    } else {
        runAction(actions::sequence({actions::delay(1.05f), actions::moveTo(1.45f, away)}));
    }
}

// Swings 30 degrees to either side while slightly enlarged, and ends upright at the normal scale
// after about 0.76 s, as a spawn lasts as long as its longest part.
void Letter::loadHintAction() {
    const float s = StorePanel::deviceScale();
    engine::TimedAction* wiggle = actions::sequence({
        actions::spawn({actions::scaleTo(0.2f, s * 1.1f), actions::rotateTo(0.12f, -30)}),
        actions::rotateTo(0.12f, 30),
        actions::rotateTo(0.12f, -30),
        actions::rotateTo(0.12f, 30),
        actions::spawn({actions::rotateTo(0.12f, 0), actions::scaleTo(0.2f, s)}),
    });
    // Kept so that moveToPoint can tell whether a tap interrupts a wiggle.
    hintAction = runAction(wiggle);
}

// Tiles that are not removable ignore the bomb. For the others leaving is set at once, so a tap
// cannot claim the tile before the first step runs.
void Letter::loadBombAction() {
    if (!removable) return;
    leaving = true;
    runAction(actions::sequence({actions::call([this] {
                                     if (GlyphtalePanel* panel = panelOf(this)) panel->removeFromLetters(this, "Bomb ");
                                 }),
                                 actions::call([this] { removeUnusefulLetterWithAction(); })}));
}

void Letter::loadShuffleAction() {
    const float s = StorePanel::deviceScale();
    engine::Size window = engine::Runtime::current().director().frameSize();
    float h = scaledSize(this).height;
    // The caller has already placed the tile at its new home. That point must be read before the
    // next setPosition moves the tile to the common starting point below the window's centre.
    engine::Vec2 target = position();
    setPosition(window.width * 0.5f, window.height * 0.5f - 2.5f * h - 10 * s);
    // Remembered because a tap during the spin must record the destination as home, not the point
    // the tile happens to be passing.
    spinTarget = target;
    // 1800 degrees are five full turns, so the tile lands upright. The last step clears
    // spinAction, after which moveToPoint uses the actual position as home.
    spinAction = runAction(actions::sequence(
        {actions::easeQuinticOut(actions::spawn({actions::rotateTo(0.75f, 1800), actions::moveTo(0.75f, target)})),
         actions::call([this] { spinAction.reset(); })}));
}

void Letter::removeUnusefulLetterWithAction() {
    if (!removable) return;
    leaving = true;
    // A tile without a parent gets no explosion but still runs its own removal below.
    if (engine::Node* holder = parent()) {
        // The sheet is loaded by the first explosion (asking the cache for a frame it does not
        // hold yet would log it as missing).
        engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
        const std::vector<std::string>& names = blastFrameNames();
        if (!cache.hasFrame(names.front())) cache.addFramesFromFile(blastSheet());
        engine::Sprite* blast = engine::Sprite::createWithFrameName(names.front());
        blast->setPosition(position());
        // The explosion belongs to the parent, not the tile, because the tile is removed after
        // 0.15 s and would take a child with it. The high order keeps it above the tiles.
        holder->addChild(blast, 100);
        blast->runAction(actions::animate(engine::Animation::createWithFrameNames(names, 0.125f)));
        // Six frames of 0.125 s make 0.75 s, so the sprite is removed during its sixth frame.
        blast->runAction(actions::sequence({actions::delay(0.7f), actions::removeSelf()}));
    }
    runAction(actions::sequence({actions::delay(0.15f), actions::removeSelf()}));
}

const std::string& Letter::blastSheet() {
    static const std::string sheet = folders::glyphtaleImagesPath + "WordBlast/" + "WordBlast.plist";
    return sheet;
}

// Lists 56 paths: two pictures for each of 26 letters and the four squares. They come from the
// same helpers the tiles use, so a changed folder is followed here too.
std::vector<std::string> Letter::pictures() {
    std::vector<std::string> list;
    for (char c = 'A'; c <= 'Z'; ++c) {
        list.push_back(tilePicture(c));
        list.push_back(plainPicture(c));
    }
    for (const char* square : {whiteSquare, redSquare, yellowSquare, greenSquare}) list.push_back(backPicture(square));
    return list;
}

const std::vector<std::string>& Letter::blastFrameNames() {
    // Built on the first call and shared afterwards. The first name also serves as the test for
    // whether the sheet is loaded, so the list must not be empty.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 1; i <= 6; ++i) list.push_back("s000" + std::to_string(i) + ".png");
        return list;
    }();
    return names;
}

void Letter::loadSoundMoveOn() { sound::playEffect(folders::glyphtaleSoundPath + "tap-word.mp3"); }

// moveToPoint plays this for the tapped tile; moveToInitialPoint is silent, so a tap that sends
// several tiles home is heard once.
void Letter::loadSoundMoveOff() { sound::playEffect(folders::glyphtaleSoundPath + "remove-word.mp3"); }
