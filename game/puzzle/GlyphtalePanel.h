// GlyphtalePanel: the panel on which one level of the word puzzle is played — level set-up
// and word forming, the player's aids (hints, bombs, shuffle, coins, tutorials), progress and
// level completion, and the story shown between levels (the opening story and the scenes).
// It also holds the class-level accessors of the puzzle's persisted progress.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Weak.h"
#include "game/ads/VideoAdsDelegate.h"
#include "game/puzzle/Rules.h"
#include "game/ui/StorePanel.h"

class DBGTLevel;
class DynamicLabel;
class Letter;
class LetterBox;

class GlyphtalePanel : public StorePanel, public VideoAdsDelegate {
public:
    static GlyphtalePanel* create();
    // The most recently initialised panel (null before the first).
    static GlyphtalePanel* sharedManager();
    // The tag of the panel's labels: the bomb button's free count (found again by it), the day
    // on the day bar, the blow-up and bomb tutorials' texts.
    static constexpr int labelTag = 1111;

    // --- persisted progress (class-level; each write flushes the settings store) ---
    static int getLevel();
    static void setLevel(int level);
    static void updateLevel();
    static int getMaxCompletedLevel();
    static void setMaxCompletedLevel(int level);
    static int getCoin();
    static void setCoin(int coins);
    static int getHintNumber();
    static void setAvailableHintNumber(int hints);
    static int getBombNumber();
    static void setBombNumber(int bombs);
    static bool isBombUsed();
    static void setBombUsed(bool used);
    static bool isInitedForFirstTime();
    static void setInitedForFirstTime(bool inited);
    static bool isVibrateEnabled();
    static void setVibrate(bool enabled);
    static bool willLoadHowToPlayTutorial();
    static void setHowToPlayTutorialEnabled(bool enabled);
    static bool willBlowUnusefulLetter();
    static void setBlowUnusefulLetter(bool enabled);
    static bool willLoadBombTutorial();
    static void setBombTutorialEnabled(bool enabled);
    static int getContinuousWinNo();
    static void setContinuousWinNo(int wins);

    // --- per-level entries from the level store ---
    static std::vector<char> getLetterVectorFromString(const std::string& letters);
    // One flag per letter: true for the letters the final word does not need.
    std::vector<bool> getLetterDestroyableOrNot(int levelIndex, const std::string& finalWord);
    // The first `count` letters of the level's final word; empty when it is shorter.
    std::vector<char> getLettersStartsWith(int levelIndex, int count);
    // Appends the 25 built-in levels' entries (the opening story plays them).
    void inittiateLevelWords();
    // Appends one level's five entries.
    void appendLevelEntry(const std::string& letters, const std::string& finalWord, int start,
                          const std::string& otherWords);

    // --- level set-up and word forming ---
    bool init() override;
    void removeFromParent(bool cleanup = true) override;  // NOLINT(google-default-arguments)
    void update(float dt) override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchMoved(engine::Touch& touch) override {}
    void onTouchEnded(engine::Touch& touch) override {}
    void provideContentForViewAdd(const std::string& text) override {}

    void initiateVariables();
    // Empties the level's word, letter and answer-box lists and resets their flags.
    void clearLevelState();
    // Has the files of every tile and box picture found and their sizes read over the next
    // frames, so that the frame opening a level reads none of them.
    void lookUpLevelPicturesAhead();
    void loadDBInfo();
    // A level entry with letters and a final word (a row the level store refused has neither).
    bool isLevelPlayable(int levelIndex) const;
    // The first playable level index from `from` to the last one, or -1.
    int firstPlayableLevel(int from) const;
    // A stored level that cannot be played is passed over: the next playable one is stored.
    void skipUnplayableStoredLevel();
    void loadLevel(int levelIndex);
    std::string formWord() const;
    // The entry's final word, or an empty one.
    const std::string& finalWordOf(int levelIndex) const;
    bool isFinalWordFound(const std::string& word) const;
    bool isOtherValidWords(const std::string& word) const;
    // The level's found words, read afresh from the level store.
    rules::WordSet foundWords() const;
    bool isWordAlreadyFound(const std::string& word) const;
    void checkGameProgress();
    bool isAnyLetterToggled() const;
    void loadWordNotValidAction();
    void loadOtherWordFoundAction();
    void loadOtherWordAlreadyFoundAction();
    void loadFinalWordFoundAction();
    void loadAlreadyFoundLabel();
    void loadLabelBlowUp();
    void loadFinalWordSoundEffect();
    void loadOtherWordSoundEffect();
    void loadOtherWordAlreadySoundEffect();
    void loadWordNotValidSoundEffect();
    void loadShuffleSoundEffect();
    void loadBombSound();
    // Takes a tile out of the letter list (tiles call it before they explode).
    void removeFromLetters(Letter* tile, const char* sizeLogPrefix);
    // After `delay` seconds the feedback is over: the cursor goes back to box 0.
    void resetCursorAfter(float delay);

    // --- answer boxes and layouts ---
    void rePositionLetterBoxs();
    void setRepositionForFirstTime();
    // Style 1 to 9 of the shuffle.
    void loadPositioningStyle(int style);

    // --- hints, bombs, shuffle, coins, tutorials ---
    void loadCoinBar();
    void updateCoinLabel(const std::string& text);
    // Adds coins: shows and stores the new total.
    void addCoins(int amount);
    // A coin sprite flying from `from` to the coin bar; `coins` are added as it starts.
    // Nothing (and no coins) while the coin bar is not shown.
    void flyCoin(engine::Vec2 from, int coins);
    void loadCoinVideoButton();
    void loadCoinVideoButtonCallBack(engine::MenuItem* sender);
    void loadCoinVideoReward();
    void loadHintPanelButton();
    void loadHintPanelButtonCallback(engine::MenuItem* sender);
    void loadVideoReward();
    char getHintLetter() const;
    void revealHintLetter();
    void showHint();
    bool isHintAvailable();
    bool isHintLettersAreAvailable(const std::string& word) const;
    bool isHintAlreadyShowed(int position) const;
    void hinting();
    void animateHintButton();
    void loadBombButton();
    void loadBombPrice();
    void staticBombButtonCallBack(engine::MenuItem* sender);
    void loadBombAnimation();
    void loadBombImpression();
    void loadRearrangeButton();
    void staticRearrangeButtonCallBack(engine::MenuItem* sender);
    void startShuffle();
    // A random number from 1 to n other than `except` (1 when n is 1).
    static int randomValueExcept(int n, int except);
    void loadHowToPlayTutorial();
    // Ends the repeating hint wiggle, if one runs.
    void stopRepeatingHint();
    // More tiles in play than answer boxes.
    bool hasSurplusTiles() const;
    // The bomb tutorial is pending and this is its level (index 6).
    bool isBombTutorialRunning() const;

    // --- progress and level completion ---
    void loadTopBar();
    void loadDayBar();
    void loadDayCompletedSprite();
    // The pictures a won level shows: the day-completed sprite and the continue button.
    static std::vector<std::string> winPictures();
    void loadContinueButton();
    void staticContinueButtonCallBack(engine::MenuItem* sender);
    void finalWordFound();

    // --- the story ---
    // Has the story's first page decoded from now on, while the panel's set-up (the level list)
    // runs before the story shows it.
    static void prefetchFirstImpression();
    void loadFirstImpression();
    void loadImpressionButton();
    void staticImpressionButtonCallBack(engine::MenuItem* sender);
    void loadGameWin(float interval);
    void loadPauseButton();
    void staticPauseButtonCallBack(engine::MenuItem* sender);
    // Runs the scene loaders of the level index just won; false when it has no scene.
    bool runSceneForLevel(int levelIndex);
    // Steps 2, 5 and 8 of the opening story: a level played under the pale overlay.
    void startStoryLevel(int step);
    // Step 12: the opening story is over; the panel hands over to a fresh one.
    void endFirstImpression();
    // The end of a scene: the day-completed sprite and the continue button.
    void endScene();
    void endSceneAfter(float delay);

    // --- the story scenes ---
    void loadStoneAndBG();
    void loadComponent();
    void loadFireBG();
    void loadFire();
    void loadGuard();
    void loadOnlyBG();
    void loadOnlyGuardMoving();
    void loadOnlyGuardSleeping();
    void loadGuardGettingSenseless();
    void loadScientistIdea();
    void loadScientistOnlyIdea();
    void loadScientistGettingMap();
    void loadScientistGettingHammer();
    void loadScientistGettingHoleCover();
    void loadScientistGettingChloroform();
    void loadScientistPouringChloroform();
    void loadScientistGettingApple();
    void loadScientistDigging();
    void loadScientistDiggingWithAmount(float amount);
    void loadScientistCoveredHole(float holeScale);
    void loadScientistCoveredHole();
    void loadScientistGettingPest();
    void loadScientistGettingFreaking();
    void loadScientistMakingSample();
    void loadScientistMining();
    void loadScientistMiningWithDialogue();
    void loadScientistGettingShovel();
    void loadScientistWithShovel();
    void loadScientistGettingDynamite();
    void loadScientistGettingBanana();
    void loadScientistGettingHint();
    void loadScientistGettingBlaster();
    void loadScientistFixedBlaster();
    void loadScientistApplyingDynamite();
    void loadScientistRescue();
    void loadScientistGettingWeak();
    void loadScientistGettingMedicine();
    void loadScientistThinkRide();
    void loadScientistGetOutFromCave();
    void loadScientistLastChapter(int chapter);
    void loadScientistWithEggAndDialogue();
    void loadScientistWithElement();
    void loadScientistWithEgg(int egg);
    void loadCrackingEggs();
    void loadScientistWithDino(int dino);
    void loadScientistGettingGun();
    void loadScientistFreeze();
    void loadScientistReturnToPresent();
    // The scenes' rewards, given only on a level's first win: a free bomb, offline hints.
    void loadBombReward();
    void loadHintReward();

    // --- state: level set-up and word forming ---
    std::vector<DBGTLevel*>* levelList = nullptr;
    bool touchedThisFrame = false;
    float idleTime = 0;
    bool levelWon = false;
    int lastLevelIndex = 0;
    engine::Weak<engine::Label> coinLabel;
    bool coinBarLoaded = false;
    engine::Weak<engine::Sprite> coinIcon;
    engine::Weak<engine::ColorLayer> storyOverlay;
    int removableCount = 0;
    int finalWordLength = 0;
    std::vector<std::string> tutorialWords;
    std::vector<std::vector<char>> letterLists;
    std::vector<std::vector<bool>> removableLists;
    std::vector<std::vector<char>> startLetterLists;
    std::vector<std::vector<std::string>> finalWordLists;
    std::vector<std::vector<std::string>> otherWordLists;
    // The five lists as the story's first reset found them (a whole level database), kept until
    // the panel goes: freeing a thousand levels' small blocks, and the allocator gathering them
    // up after, cost the frame of the tap that opens the story's next level.
    std::tuple<decltype(letterLists), decltype(removableLists), decltype(startLetterLists), decltype(finalWordLists),
               decltype(otherWordLists)>
        setAsideEntries;
    int cursor = 0;
    std::vector<engine::Weak<Letter>> layoutList;
    std::vector<engine::Weak<Letter>> hintLetters;
    std::vector<engine::Weak<Letter>> letters;
    std::vector<engine::Weak<LetterBox>> boxes;
    int levelIndex = 0;
    bool wordJudged = false;
    // From a filled row until its feedback is over: taps do not move tiles.
    bool wordPending = false;

    // --- state: hints, bombs, shuffle, coins, tutorials ---
    std::vector<int> hintedPositions;
    bool autoHintShown = false;
    int hintStep = 0;
    bool hintRepeating = false;
    engine::Weak<engine::Action> hintRepeatAction;
    bool hintVideoPending = false;
    engine::Weak<engine::MenuItem> hintButton;
    engine::Weak<engine::Menu> hintMenu;
    int revealedCount = 0;
    engine::Weak<engine::Label> alreadyFoundLabel;
    int bombCount = 3;
    int invalidAttempts = 0;
    engine::Weak<engine::Menu> bombMenu;
    engine::Weak<engine::MenuItem> bombButton;
    bool bombPriceShown = false;
    engine::Weak<engine::MenuItem> shuffleButton;
    engine::Weak<engine::Menu> shuffleMenu;
    int lastShuffleStyle = -1;
    engine::Weak<engine::Sprite> tutorialHand;
    int tutorialIndex = 0;
    engine::Weak<engine::Action> tutorialHandAction;
    bool coinVideoPending = false;
    engine::Weak<engine::MenuItem> coinVideoButton;
    engine::Weak<engine::Menu> coinVideoMenu;
    int blowUpWordCount = 0;
    int lastHintPosition = -1;
    engine::Weak<engine::Label> bombTutorialTop, bombTutorialBottom;

    // --- state: the story ---
    int storyStep = 0;
    engine::Weak<engine::Sprite> pageSprite;
    engine::Weak<DynamicLabel> dialogueLabel;
    engine::Weak<DynamicLabel> smallTextLabel;
    engine::Weak<engine::MenuItem> impressionButton;
    engine::Weak<engine::Menu> impressionMenu;
    engine::Weak<engine::MenuItem> pauseButton;
    int componentIndex = 0;
    engine::Weak<engine::Sprite> componentSprite;
    engine::Weak<engine::Sprite> stoneLeft, stoneRight;
};
