// GlyphtalePanel.cpp: the puzzle panel's start, the level's set-up, taps on tiles, the
// judging of a formed word with its feedback, labels and sounds, and the hand-over to a
// fresh panel on removal.
#include "game/puzzle/GlyphtalePanel.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/Sound.h"
#include "game/puzzle/DBGTLevel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"
#include "game/puzzle/Rules.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/story/SceneTable.h"

namespace actions = engine::actions;

namespace {

// Written by each init that gets past the base class, so it follows the newest panel. The
// reference is weak and does not keep the panel alive, so callers of sharedManager have to expect
// null.
engine::Weak<GlyphtalePanel> latestPanel;

// The level index from which the random replay picks once every level has been played.
constexpr int firstReplayLevel = 5;
constexpr int invalidHaptic = 2;
constexpr int otherWordHaptic = 3;

const char* const alreadyFoundText = "Already Found";
const char* const blowUpText = "Great! You find unuseful letter, blow-up!";
const char* const noLevelsText = "No levels found";

// The how-to-play hand under a tile: it rests s * 100 below the tile's centre and bobs up until
// its fingertip touches the tile's lower edge, pressing there, so the tile stays in sight.
engine::Action* guideHand(engine::Sprite& hand, const Letter& tile, float s) {
    // With s = 1, a tile centred at y 300 and drawn 100 high gives a rest point at y 200 and a
    // touch point at y 250. One round takes 0.75 + 0.1 + 0.1 + 0.75 = 1.7 seconds.
    const engine::Vec2 at = tile.position();
    const engine::Vec2 rest{at.x, at.y - s * 100};
    const engine::Vec2 touch{at.x, at.y - scaledSize(&tile).height * 0.5f};
    // The hand is reused from tile to tile. The old endless loop must stop before the new one
    // starts, and the scale is set afresh because the loop may have been cut off in the middle of
    // a press.
    hand.stopAllActions();
    hand.setScale(s);
    hand.setPosition(rest);
    engine::TimedAction* press = actions::scaleBy(0.1f, s * 0.75f);
    return hand.runAction(actions::repeatForever(actions::sequence(
        {actions::moveTo(0.75f, touch), press, actions::reverse(press), actions::moveTo(0.75f, rest)})));
}

}  // namespace

GlyphtalePanel* GlyphtalePanel::create() { return engine::createObject<GlyphtalePanel>(); }

GlyphtalePanel* GlyphtalePanel::sharedManager() { return latestPanel.get(); }

bool GlyphtalePanel::init() {
    if (!StorePanel::init()) return false;
    latestPanel = this;
    loadBackground(folders::glyphtaleImagesPath + "bg.png");
    loadBackgroundColor();
    if (colorLayer) colorLayer->setOpacity(204);

    // Read once and used twice, so that the prefetch and the early return below follow the same
    // answer whatever the calls in between do.
    const bool firstLaunch = isInitedForFirstTime();
    if (firstLaunch) prefetchFirstImpression();
    initiateVariables();
    lookUpLevelPicturesAhead();
    // The first launch ends here: the bars, the stored level, touch, the update schedule and the
    // panel's name below are set up only for later starts.
    if (firstLaunch) {
        loadFirstImpression();
        engine::log("Current level %d total Level %d\n", levelIndex, lastLevelIndex);
        return true;
    }

    // Needs the lists that initiateVariables has just filled, and must come before getLevel is
    // read below, since it may store another level.
    skipUnplayableStoredLevel();
    loadTopBar();
    loadDayBar();
    loadCoinBar();
    if (getLevel() > 3) loadPauseButton();

    levelIndex = getLevel();
    engine::log("Current level %d total Level %d\n", levelIndex, lastLevelIndex);
    // True for an empty table as well as for one whose rows were all refused. Past this test at
    // least one level can be played, which the replay search below relies on.
    if (firstPlayableLevel(0) < 0) {
        // No level at all: say so, lay out nothing, and leave the way home open.
        float s = deviceScale();
        engine::Label* label = createLabel(noLevelsText, fonts::raleway, s * 40);
        label->setColor(engine::colors::white);
        label->setOutline({0, 0, 0, 255}, 3);
        label->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
        addChild(label, 10);
        // The normal set-up adds this button only above stored level 3, so a player on an earlier
        // level would have no button here without this call.
        if (!pauseButton) loadPauseButton();
        setTouchEnable();
        setName("GlyphtalePanel");
        return true;
    }
    if (levelIndex < 0 || levelIndex > lastLevelIndex) {
        // Every level played: replay one from the later levels, or from all of them when the
        // store holds too few for that range.
        int low = lastLevelIndex >= firstReplayLevel ? firstReplayLevel : 0;
        // With 155 rows lastLevelIndex is 154 and the pick lies between 5 and 154; with 4 rows it
        // is 3, below firstReplayLevel, so the pick starts from 0.
        int pick = engine::Runtime::current().random().uniformInt(low, lastLevelIndex);
        // A row that cannot be played gives way to the next one that can.
        for (int from : {pick, low, 0}) {
            // Each try searches upwards to the last level. If only level 3 of 0 to 9 can be played
            // and pick is 7, the searches from 7 and 5 give -1 and the one from 0 gives 3. That
            // last search cannot fail, as the test above has shown.
            levelIndex = firstPlayableLevel(from);
            if (levelIndex >= 0) break;
        }
    }

    loadLevel(levelIndex);
    if (levelList && levelIndex < static_cast<int>(levelList->size())) {
        // A start of 0 leaves revealedCount as it is. This must follow initiateVariables, whose
        // clearLevelState sets the count back to 0. Among the built-in levels only THINK has a
        // start other than 0, namely 1.
        int start = (*levelList)[static_cast<std::size_t>(levelIndex)]->start;
        if (start != 0) {
            engine::log("Level %d start with %d\n", levelIndex, start);
            revealedCount = start;
        }
    }

    setTouchEnable();
    if (levelIndex >= 5) loadRearrangeButton();
    const bool bombTutorial = willLoadBombTutorial() && levelIndex == rules::bombTutorialLevel;
    // The second condition keeps the bomb button when a player who has got further replays an
    // early level.
    if (levelIndex > 5 || getMaxCompletedLevel() > 5) loadBombButton();
    if (bombTutorial) loadBombImpression();
    // Asks for the stored level, not levelIndex: in a random replay the two differ, and the stored
    // one tells how far the player has come.
    if (getLevel() > 2) {
        loadHintPanelButton();
        if (bombTutorial && hintMenu) hintMenu->setVisible(false);
    }
    // Scheduled only after the tiles, boxes and buttons exist, so no update is requested for a
    // panel that is half laid out.
    scheduleUpdate();
    setName("GlyphtalePanel");
    return true;
}

bool GlyphtalePanel::isLevelPlayable(int index) const {
    // Letters and final words are parallel lists under one index, so both bounds are tested before
    // either is read. A row refused by DBGTLevel has empty texts and fails the test below.
    if (index < 0 || index >= static_cast<int>(letterLists.size()) || index >= static_cast<int>(finalWordLists.size()))
        return false;
    const auto& finals = finalWordLists[static_cast<std::size_t>(index)];
    return !letterLists[static_cast<std::size_t>(index)].empty() && !finals.empty() && !finals.front().empty();
}

int GlyphtalePanel::firstPlayableLevel(int from) const {
    // A negative start is raised to 0. The upper bound is inclusive; with an empty table
    // lastLevelIndex is -1, the loop does not run and the answer is -1.
    for (int i = std::max(from, 0); i <= lastLevelIndex; ++i)
        if (isLevelPlayable(i)) return i;
    return -1;
}

void GlyphtalePanel::skipUnplayableStoredLevel() {
    const int stored = getLevel();
    // A stored index past the end is left alone, since init reads it as every level having been
    // played.
    if (stored < 0 || stored > lastLevelIndex || isLevelPlayable(stored)) return;
    // If stored level 7 and level 8 are both refused and 9 is playable, 9 is stored. If nothing
    // playable follows, lastLevelIndex + 1 is stored, which sends init into its replay branch.
    const int next = firstPlayableLevel(stored + 1);
    engine::log("Level %d cannot be played and is skipped\n", stored);
    // Past the last playable level the replay of the later levels begins.
    setLevel(next >= 0 ? next : lastLevelIndex + 1);
}

// Puts the panel's per-level state back to its start. The tile and box lists hold weak references,
// so emptying them does not take the nodes off the panel; that is left to the caller. The level
// entries go too and must be loaded again before the next loadLevel.
void GlyphtalePanel::clearLevelState() {
    finalWordLength = 0;
    removableCount = 0;
    tutorialWords.clear();
    hintedPositions.clear();
    layoutList.clear();
    hintLetters.clear();
    letters.clear();
    boxes.clear();
    // The first emptying that finds entries sets them aside (a whole database); a later one
    // finds the 25 built-in entries and empties the lists in place.
    if (std::get<0>(setAsideEntries).empty()) {
        // Each exchange moves a list out and leaves an empty one behind, so the entries are kept
        // by setAsideEntries and not freed here. Slot 0 doubles as the mark for "already set
        // aside": a call on empty lists leaves it empty, and the next call takes this branch
        // again.
        setAsideEntries = std::make_tuple(std::exchange(letterLists, {}), std::exchange(removableLists, {}),
                                          std::exchange(startLetterLists, {}), std::exchange(finalWordLists, {}),
                                          std::exchange(otherWordLists, {}));
    } else {
        letterLists.clear();
        removableLists.clear();
        startLetterLists.clear();
        finalWordLists.clear();
        otherWordLists.clear();
    }
    autoHintShown = false;
    invalidAttempts = 0;
    revealedCount = 0;
    levelWon = false;
    cursor = 0;
    wordPending = false;
}

void GlyphtalePanel::lookUpLevelPicturesAhead() {
    engine::TextureCache& textures = engine::Runtime::current().textures();
    textures.lookUpAhead(Letter::pictures());
    textures.lookUpAhead(LetterBox::pictures());
}

void GlyphtalePanel::initiateVariables() {
    idleTime = 0;
    touchedThisFrame = false;
    // Has to run before loadDBInfo, which appends to the entry lists; the other way round the
    // freshly loaded levels would be thrown out.
    clearLevelState();
    if (!isInitedForFirstTime()) {
        setBombUsed(false);
        bombCount = getBombNumber();
    }
    lastShuffleStyle = -1;
    loadDBInfo();
}

void GlyphtalePanel::loadDBInfo() {
    // The panel only points at DBGTLevel's cached list and must not delete its records. Position
    // in that list is the level index used throughout the panel, while the row's LevelId is taken
    // to be that index plus one.
    levelList = &DBGTLevel::getAllLevelInfo();
    engine::log("DB size %d\n", static_cast<int>(levelList->size()));
    lastLevelIndex = static_cast<int>(levelList->size()) - 1;
    for (const DBGTLevel* record : *levelList) {
        engine::log("DB Level %d Letters %s Final %s start %d other %s\n", record->levelId, record->letters.c_str(),
                    record->finalWord.c_str(), record->start, record->otherWords.c_str());
        appendLevelEntry(record->letters, record->finalWord, record->start, record->otherWords);
    }
}

// Lays out one level: boxes for the final word, the letters shown in them, then the tiles. An
// index out of range or an entry without a final word returns before anything changes, levelIndex
// included. Nothing from a previous level is removed here, so the state has to be clear
// beforehand.
void GlyphtalePanel::loadLevel(int index) {
    if (index < 0 || index >= static_cast<int>(letterLists.size()) ||
        finalWordLists[static_cast<std::size_t>(index)].empty())
        return;
    levelIndex = index;
    const auto entry = static_cast<std::size_t>(index);
    const float s = deviceScale();
    const std::string& finalWord = finalWordLists[entry].front();

    // The number of boxes follows the final word and not the tiles: ETGG with the final word EGG
    // gives three boxes and four tiles.
    finalWordLength = static_cast<int>(finalWord.size());
    cursor = 0;
    wordPending = false;
    for (int i = 0; i < finalWordLength; ++i) {
        LetterBox* box = LetterBox::create();
        box->setScale(s * 1.3f);
        addChild(box, 3);
        boxes.push_back(box);
    }
    const std::vector<char>& start = startLetterLists[entry];
    for (std::size_t i = 0; i < start.size() && i < boxes.size(); ++i) {
        LetterBox* box = boxes[i].get();
        // These letters are children of their box, so the position is in the box's own space and
        // the 0.5 multiplies with the box's s * 1.3 to a drawn scale of s * 0.65. They are not put
        // in the letters list, so they can neither be tapped nor count in formWord.
        Letter* shown = Letter::createOnlyLetter(start[i]);
        shown->setScale(0.5f);
        shown->setPosition(box->contentSize().width * 0.5f, box->contentSize().height * 0.5f);
        box->addChild(shown);
    }
    rePositionLetterBoxs();
    // The blinking line marks the box the next tile goes to, so it starts on the first one to
    // match cursor 0.
    if (!boxes.empty()) boxes.front()->startLineBlinking();

    const std::vector<char>& tiles = letterLists[entry];
    const std::vector<bool>& flags = removableLists[entry];
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // The flag list may be shorter than the tile list; a tile without a flag counts as not
        // removable.
        bool removable = i < flags.size() && flags[i];
        if (removable) ++removableCount;
        Letter* tile = Letter::create(tiles[i], removable);
        tile->setScale(s);
        addChild(tile, 3);
        letters.push_back(tile);
    }
    setRepositionForFirstTime();
    // The pictures of the win and of the scene it starts are decoded while the level is
    // played, so that no frame of them waits for one.
    engine::TextureCache& textures = engine::Runtime::current().textures();
    textures.releaseAskedAhead();
    for (const std::string& picture : winPictures()) textures.prefetch(picture);
    for (const std::string& picture : scenePictures(index)) textures.prefetch(picture);
}

// Handles a touch in one of three ways: the how-to-play tutorial accepts only the guided tile, the
// bomb tutorial moves nothing, and normal play sends the tapped tile to the box at the cursor.
// While wordPending is set no tile moves, so a word being judged cannot change.
bool GlyphtalePanel::onTouchBegan(engine::Touch& touch) {
    const engine::Vec2 point = convertToNodeSpace(touch.location());
    // Gives null once the cursor is past the last box, so a further tap finds no place for its
    // tile.
    auto cursorBox = [this]() -> LetterBox* {
        return cursor >= 0 && cursor < static_cast<int>(boxes.size()) ? boxes[static_cast<std::size_t>(cursor)].get()
                                                                      : nullptr;
    };

    const int storedLevel = getLevel();
    if (willLoadHowToPlayTutorial() && (storedLevel == 0 || storedLevel == 1)) {
        const int count = static_cast<int>(letters.size());
        // All tiles have been used, so the touch is not claimed.
        if (tutorialIndex >= count) return false;
        Letter* guided = letters[static_cast<std::size_t>(tutorialIndex)].get();
        LetterBox* box = cursorBox();
        // The guide goes through the tiles in list order, which works because the first two
        // built-in levels, LAND and FOLLOW, have their letters already in the order of the word.
        if (guided && box && !wordPending && guided->boundingBox().contains(point)) {
            guided->moveToPoint(box->position());
            const float s = deviceScale();
            if (tutorialIndex == count - 1) {
                // Set to count so that the test above turns down later taps: for LAND the tap at
                // index 3 makes it 4. The hand and the story overlay have done their work and
                // leave with it.
                tutorialIndex = count;
                if (tutorialHand) {
                    tutorialHand->stopAllActions();
                    tutorialHand->removeFromParent(true);
                }
                tutorialHand.reset();
                tutorialHandAction.reset();
                // The overlay may already have gone by another way, so it is removed only while it
                // is still a child of this panel.
                if (GameApplication::isContainObject(this, storyOverlay.get())) storyOverlay->removeFromParent(true);
            } else {
                ++tutorialIndex;
                Letter* next = letters[static_cast<std::size_t>(tutorialIndex)].get();
                if (tutorialHand && next) tutorialHandAction = guideHand(*tutorialHand.get(), *next, s);
            }
        }
    } else if (willLoadBombTutorial() && levelIndex == rules::bombTutorialLevel) {
        // The touch is claimed but does not count as play, and no tile moves.
        touchedThisFrame = false;
        return true;
    } else if (!letters.empty() && !boxes.empty() && !wordPending) {
        // A tap reaches one tile: the topmost under the finger (the later tile is drawn over
        // the earlier), never one that is leaving.
        for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
            Letter* tile = it->get();
            if (!tile || tile->leaving || !tile->boundingBox().contains(point)) continue;
            // The search stops at this tile even when no box is free, so the tap does not fall
            // through to a tile underneath.
            if (LetterBox* box = cursorBox()) tile->moveToPoint(box->position());
            break;
        }
    }
    touchedThisFrame = true;
    return true;
}

// Reads the word from the boxes, not from the order of taps. Empty boxes are skipped and the rest
// closes up: T on box 0 and P on box 2 give "TP".
std::string GlyphtalePanel::formWord() const {
    // One pass over the tiles: each box takes the first tile standing on it.
    std::vector<char> row(static_cast<std::size_t>(std::max(finalWordLength, 0)), '\0');
    for (const auto& weak : letters) {
        const Letter* tile = weak.get();
        // Only a tile that is toggled and has a valid box index counts; the upper bound also
        // protects the write into row below.
        if (!tile || !tile->toggled || tile->boxIndex < 0 || tile->boxIndex >= finalWordLength) continue;
        char& box = row[static_cast<std::size_t>(tile->boxIndex)];
        if (box == '\0') box = tile->letter;
    }
    std::string word;
    for (char c : row)
        if (c != '\0') word += c;
    return word;
}

const std::string& GlyphtalePanel::finalWordOf(int index) const {
    // The static string gives the reference something lasting to point at when there is no such
    // word. A reference to a real entry holds only until the entry lists change.
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(finalWordLists.size())) return none;
    const auto& finals = finalWordLists[static_cast<std::size_t>(index)];
    return finals.empty() ? none : finals.front();
}

bool GlyphtalePanel::isFinalWordFound(const std::string& word) const {
    const std::string& finalWord = finalWordOf(levelIndex);
    // The emptiness test matters: a missing final word comes back as "", which an empty formed
    // word would otherwise match.
    return !finalWord.empty() && finalWord == word;
}

bool GlyphtalePanel::isOtherValidWords(const std::string& word) const {
    engine::log("Other valid words candidate %s\n", word.c_str());
    if (levelIndex < 0 || levelIndex >= static_cast<int>(otherWordLists.size())) return false;
    for (const std::string& other : otherWordLists[static_cast<std::size_t>(levelIndex)]) {
        engine::log("Other valid words %s\n", other.c_str());
        if (other == word) return true;
    }
    return false;
}

rules::WordSet GlyphtalePanel::foundWords() const {
    // Reads the row from the database anew instead of using the cached list, so words that
    // updateRow stored during this run are seen. A missing row gives the default c1 "0", which
    // matches no word made of letters.
    std::unique_ptr<DBGTLevel> record = DBGTLevel::create(levelIndex + 1);
    engine::log("Updated DB Value %d Letters %s Final %s start %d other %s c1 %s\n", record->levelId,
                record->letters.c_str(), record->finalWord.c_str(), record->start, record->otherWords.c_str(),
                record->c1.c_str());
    const std::vector<std::string> found = GameApplication::componentsSeparatedByString(record->c1, ",");
    return {found.begin(), found.end()};
}

bool GlyphtalePanel::isWordAlreadyFound(const std::string& word) const { return foundWords().count(word) > 0; }

// Judges the word in the boxes and starts the matching feedback. wordPending stays set until
// resetCursorAfter fires, so taps are ignored while the feedback plays. On the blow-up tutorial
// level another rule holds: two words from the other list win, and a word outside it counts as
// invalid.
void GlyphtalePanel::checkGameProgress() {
    const std::string word = formWord();
    wordPending = true;

    if (willBlowUnusefulLetter() && levelIndex == rules::blowUpTutorialLevel) {
        if (isOtherValidWords(word)) {
            ++blowUpWordCount;
            if (blowUpWordCount >= 2) {
                loadFinalWordFoundAction();
                loadFinalWordSoundEffect();
                setBlowUnusefulLetter(false);
                if (GameApplication::isContainObject(this, storyOverlay.get())) storyOverlay->removeFromParent(true);
                // The win waits 1.2 seconds for the feedback to be seen. No cursor reset is
                // requested on this path, so wordPending keeps the tiles still meanwhile.
                runAction(actions::sequence({actions::delay(1.2f), actions::call([this] { loadGameWin(0); })}));
                return;
            }
            bool gChosen = false;
            for (const auto& weak : letters) {
                Letter* tile = weak.get();
                if (!tile) continue;
                if (word != "EGG") {
                    // The marks leave just the letters of the word still to be found. After GET
                    // the T goes and E, G, G remain for EGG; after EGG one G goes and E, T, G
                    // remain for GET.
                    tile->removable = tile->letter == 'T';
                    if (tile->removable) engine::log("Delete T");
                } else {
                    // gChosen limits the mark to the first live G; without it both would be marked
                    // and GET could no longer be formed.
                    tile->removable = !gChosen && tile->letter == 'G';
                    if (tile->removable) {
                        gChosen = true;
                        engine::log("Delete G");
                    }
                }
            }
            loadOtherWordSoundEffect();
            invalidAttempts = 0;
            tutorialWords.push_back(word);
            loadOtherWordFoundAction();
            loadLabelBlowUp();
            return;
        }
    } else {
        // The two lookups are handed over as functions, so the database read behind
        // isWordAlreadyFound happens only if judge calls it.
        const rules::Verdict verdict = rules::judge(
            word, finalWordOf(levelIndex), [this](const std::string& w) { return isOtherValidWords(w); },
            [this](const std::string& w) { return isWordAlreadyFound(w); });
        if (verdict == rules::Verdict::Final) {
            finalWordFound();
            return;
        }
        if (verdict == rules::Verdict::AlreadyFound) {
            loadOtherWordAlreadySoundEffect();
            loadAlreadyFoundLabel();
            loadOtherWordAlreadyFoundAction();
            wordJudged = true;
            return;
        }
        if (verdict == rules::Verdict::Other) {
            loadOtherWordSoundEffect();
            if (isVibrateEnabled()) FeedbackHelper::giveHapticFeedback(otherWordHaptic);
            invalidAttempts = 0;
            // Storing the word is what makes the same word come out as AlreadyFound next time, as
            // foundWords rereads this row. An empty c1 becomes "GET", and after a second word
            // "GET,EGG".
            DBGTLevel::updateRow(levelIndex + 1, word);
            loadOtherWordFoundAction();
            if (coinBarLoaded) flyCoin({visibleSize.width * 0.5f, visibleSize.height * 0.45f}, 1);
            wordJudged = true;
            return;
        }
    }

    loadWordNotValidSoundEffect();
    if (isVibrateEnabled()) FeedbackHelper::giveHapticFeedback(invalidHaptic);
    loadWordNotValidAction();
    wordJudged = true;
    // Counts the misses since the last new other word, which sets it to 0; a word found before
    // leaves the count as it is.
    ++invalidAttempts;
}

bool GlyphtalePanel::isAnyLetterToggled() const {
    return std::any_of(letters.begin(), letters.end(), [](const engine::Weak<Letter>& weak) {
        const Letter* tile = weak.get();
        return tile && tile->toggled;
    });
}

// Reopens the board after a feedback. The delay should cover the tile and box movements started by
// the caller, because from then on taps send tiles to box 0 again. The boxes are tested when the
// callback runs, as the list may have been emptied in the meantime.
void GlyphtalePanel::resetCursorAfter(float delay) {
    runAction(actions::sequence({actions::delay(delay), actions::call([this] {
                                     cursor = 0;
                                     wordPending = false;
                                     if (!boxes.empty() && boxes.front()) boxes.front()->startLineBlinking();
                                 })}));
}

namespace {

// A copy of the live tiles, as the feedback may take tiles out of the list.
std::vector<Letter*> liveTiles(const std::vector<engine::Weak<Letter>>& tiles) {
    std::vector<Letter*> live;
    for (const auto& weak : tiles)
        if (Letter* tile = weak.get()) live.push_back(tile);
    return live;
}

std::vector<LetterBox*> liveBoxes(const std::vector<engine::Weak<LetterBox>>& boxes) {
    std::vector<LetterBox*> live;
    for (const auto& weak : boxes)
        if (LetterBox* box = weak.get()) live.push_back(box);
    return live;
}

}  // namespace

void GlyphtalePanel::loadWordNotValidAction() {
    for (Letter* tile : liveTiles(letters))
        if (tile->toggled) tile->wordNotValidActionForLetter();
    for (LetterBox* box : liveBoxes(boxes)) box->wordNotValidForBox();
    resetCursorAfter(0.45f);
}

void GlyphtalePanel::loadOtherWordFoundAction() {
    std::vector<Letter*> tiles = liveTiles(letters);
    // The flags are cleared in a second pass, so while the feedback methods run each tile can
    // still see which ones stood in the word.
    for (Letter* tile : tiles) tile->otherWordFoundActionForLetter();
    for (Letter* tile : tiles) tile->toggled = false;
    for (LetterBox* box : liveBoxes(boxes)) box->wordNotValidForBox();
    resetCursorAfter(0.45f);
}

void GlyphtalePanel::loadOtherWordAlreadyFoundAction() {
    std::vector<Letter*> tiles = liveTiles(letters);
    for (Letter* tile : tiles) {
        // A removable tile gets the same treatment as for a new word, so repeating a known word
        // still deals with it; the other tiles play the milder feedback.
        if (tile->removable)
            tile->otherWordFoundActionForLetter();
        else
            tile->wordAlreadyFoundActionForLetter();
    }
    for (Letter* tile : tiles) tile->toggled = false;
    for (LetterBox* box : liveBoxes(boxes)) box->otherWordAlreadyFoundActionForBox();
    resetCursorAfter(0.65f);
}

void GlyphtalePanel::loadFinalWordFoundAction() {
    // Runs on all live tiles, not only those in the word. No cursor reset follows, so the board
    // stays closed to taps until the win takes over.
    for (Letter* tile : liveTiles(letters)) tile->loadFinalWordFoundActionForLetter();
    for (LetterBox* box : liveBoxes(boxes)) box->loadFinalWordFoundActionForBox();
}

void GlyphtalePanel::loadAlreadyFoundLabel() {
    // The label lives 0.35 + 0.15 + 0.01 = 0.51 seconds. A repeat within that time replaces it, so
    // two labels are not drawn over each other.
    if (GameApplication::isContainObject(this, alreadyFoundLabel.get())) alreadyFoundLabel->removeFromParent(true);
    const float s = deviceScale();
    // The factor 1.3 repeats the box scale set in loadLevel and has to change with it. With s = 1
    // and a box 100 high the label sits 130 + 125 = 255 above the middle of the screen.
    const float boxHeight = !boxes.empty() && boxes.front() ? boxes.front()->contentSize().height * s * 1.3f : 0;
    engine::Label* label = createLabel(alreadyFoundText, fonts::markerFelt, s * 40);
    label->setDimensions({visibleSize.width, s * 45});
    label->setColor(engine::colors::white);
    label->setBold(true);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setOutline({0, 0, 0, 255}, 3);
    label->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f + boxHeight + s * 125);
    addChild(label);
    label->runAction(actions::sequence(
        {actions::delay(0.35f), actions::fadeOut(0.15f), actions::delay(0.01f), actions::removeSelf()}));
    alreadyFoundLabel = label;
}

void GlyphtalePanel::loadLabelBlowUp() {
    engine::log("blow up label");
    const float s = deviceScale();
    engine::Label* label = createLabel(blowUpText, fonts::raleway, s * 35);
    label->setDimensions({visibleSize.width - s * 50, s * 150});
    label->setColor(engine::colors::black);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setTag(labelTag);
    label->setBold(true);
    label->setOutline({0, 0, 0, 255}, 3);
    // Lets the text shrink to fit the fixed area set above instead of running over its edges on
    // narrow screens.
    label->setOverflow(engine::LabelOverflow::Shrink);
    label->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f + s * 250);
    addChild(label, 10);
    label->runAction(actions::sequence({actions::delay(2.5f), actions::removeSelf()}));
}

void GlyphtalePanel::loadFinalWordSoundEffect() {
    sound::playEffect(folders::glyphtaleSoundPath + "word-matched-perfect.mp3");
}
void GlyphtalePanel::loadOtherWordSoundEffect() { sound::playEffect(folders::glyphtaleSoundPath + "word-matched.mp3"); }
void GlyphtalePanel::loadOtherWordAlreadySoundEffect() {
    sound::playEffect(folders::glyphtaleSoundPath + "word-matched.mp3");
}
void GlyphtalePanel::loadWordNotValidSoundEffect() {
    sound::playEffect(folders::glyphtaleSoundPath + "word-not-matched.mp3");
}
void GlyphtalePanel::loadShuffleSoundEffect() { sound::playEffect(folders::glyphtaleSoundPath + "word-suffle.mp3"); }
void GlyphtalePanel::loadBombSound() { sound::playEffect(folders::glyphtaleSoundPath + "word-bomb.mp3"); }

// Taking the panel off the screen is also how the next puzzle opens: the HUD is asked for a fresh
// panel first, then this one leaves. Code that only wants the panel gone has to reckon with the
// new one.
void GlyphtalePanel::removeFromParent(bool cleanup) {
    // Only a panel still on screen hands over, so a second removal opens nothing.
    if (!parent()) return;
    if (application && application->gameHud) application->gameHud->loadStorePanel(GameHud::puzzlePanelCode);
    StorePanel::removeFromParent(cleanup);
}

// Takes the tile out of the list only; its node stays on the panel. The erase shifts the later
// entries and invalidates iterators, so loops whose body may end up here go over a copy such as
// liveTiles. A tile not in the list changes nothing.
void GlyphtalePanel::removeFromLetters(Letter* tile, const char* sizeLogPrefix) {
    auto it = std::find_if(letters.begin(), letters.end(),
                           [tile](const engine::Weak<Letter>& weak) { return weak.get() == tile; });
    if (it == letters.end()) return;
    engine::log("position found %d \n", static_cast<int>(it - letters.begin()));
    engine::log("%sletter container size before %d \n", sizeLogPrefix, static_cast<int>(letters.size()));
    letters.erase(it);
    engine::log("%sletter container size after %d \n", sizeLogPrefix, static_cast<int>(letters.size()));
}

void GlyphtalePanel::loadHowToPlayTutorial() {
    if (letters.empty() || boxes.empty() || !letters.front()) {
        engine::log("letter or box not present");
        return;
    }
    tutorialIndex = 0;
    const float s = deviceScale();
    engine::Sprite* hand = engine::Sprite::create(folders::glyphtaleImagesPath + "hand.png");
    // The anchor puts the hand's position on its top edge, 40 % across, where the fingertip is;
    // guideHand counts on this when it moves the position to the tile's lower edge.
    hand->setAnchorPoint({0.4f, 1.0f});
    addChild(hand, 3);
    // Starts on the first tile to match tutorialIndex 0; onTouchBegan then moves index and hand on
    // together.
    tutorialHandAction = guideHand(*hand, *letters.front().get(), s);
    tutorialHand = hand;
}
