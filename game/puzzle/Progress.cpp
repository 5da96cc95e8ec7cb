// Progress.cpp: the puzzle's persisted progress, read from and written to the settings store;
// every write is flushed at once. The counts go through the stored counters (sane range,
// saturating sums).
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

// Can be null, so the two helpers below test it before use.
engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

// The fallback answers when there is no store, and is also handed to the store as its default.
bool readBool(const char* key, bool fallback) { return store() ? store()->getBool(key, fallback) : fallback; }

// Without a store the value is dropped silently, and the next read gives the fallback again.
void writeBool(const char* key, bool value) {
    if (engine::SettingsStore* s = store()) {
        s->setBool(key, value);
        s->flush();
    }
}

}  // namespace

int GlyphtalePanel::getLevel() { return storedCounters::read(storeKeys::glyphtaleLevel); }

// The highest level only ever rises here: with 7 stored, setLevel(3) leaves it at 7 and
// setLevel(8) lifts it to 8. The raw counter is compared, not getMaxCompletedLevel(), whose
// fallback to the current level would hide that nothing has been stored yet.
void GlyphtalePanel::setLevel(int level) {
    if (storedCounters::read(storeKeys::maxCompletedLevel) < level) setMaxCompletedLevel(level);
    storedCounters::write(storeKeys::glyphtaleLevel, level);
}

// Goes through setLevel so the highest level keeps pace. The sum saturates, so a level at the
// limit stays there instead of overflowing.
void GlyphtalePanel::updateLevel() { setLevel(storedCounters::saturatingAdd(getLevel(), 1)); }

int GlyphtalePanel::getMaxCompletedLevel() {
    int max = storedCounters::read(storeKeys::maxCompletedLevel);
    // A stored 0 is taken as no record yet, and the current level stands in for it. Nothing is
    // written back, so the counter stays 0 until setLevel or the setter below changes it.
    return max == 0 ? getLevel() : max;
}

// Writes the value as given and can therefore lower the record; the rule that it only rises lives
// in setLevel.
void GlyphtalePanel::setMaxCompletedLevel(int level) { storedCounters::write(storeKeys::maxCompletedLevel, level); }
int GlyphtalePanel::getCoin() { return storedCounters::read(storeKeys::totalCoin); }
void GlyphtalePanel::setCoin(int coins) { storedCounters::write(storeKeys::totalCoin, coins); }
int GlyphtalePanel::getHintNumber() { return storedCounters::read(storeKeys::availableHint); }
void GlyphtalePanel::setAvailableHintNumber(int hints) { storedCounters::write(storeKeys::availableHint, hints); }
int GlyphtalePanel::getBombNumber() { return storedCounters::read(storeKeys::bombNumber); }
void GlyphtalePanel::setBombNumber(int bombs) { storedCounters::write(storeKeys::bombNumber, bombs); }
// False until a true is stored, unlike the flags below, which start out true.
bool GlyphtalePanel::isBombUsed() { return readBool(storeKeys::bombUsed, false); }
void GlyphtalePanel::setBombUsed(bool used) { writeBool(storeKeys::bombUsed, used); }
// True on a fresh store and until false is written. The setter stores its argument unchanged, so
// passing true brings back the fresh state.
bool GlyphtalePanel::isInitedForFirstTime() { return readBool(storeKeys::initForFirstTime, true); }
void GlyphtalePanel::setInitedForFirstTime(bool inited) { writeBool(storeKeys::initForFirstTime, inited); }
bool GlyphtalePanel::isVibrateEnabled() { return readBool(storeKeys::vibrateEnable, true); }
void GlyphtalePanel::setVibrate(bool enabled) { writeBool(storeKeys::vibrateEnable, enabled); }
// The tutorial flags read true until switched off, so a new player is due each tutorial. Changing
// a fallback here would alter the answer for every player who has no stored value.
bool GlyphtalePanel::willLoadHowToPlayTutorial() { return readBool(storeKeys::howToPlayTutorial, true); }
void GlyphtalePanel::setHowToPlayTutorialEnabled(bool enabled) { writeBool(storeKeys::howToPlayTutorial, enabled); }
// PanelView reports this flag as the blow-up tutorial still being due, so storing false marks it
// as played.
bool GlyphtalePanel::willBlowUnusefulLetter() { return readBool(storeKeys::blowUpUnusefulLetter, true); }
void GlyphtalePanel::setBlowUnusefulLetter(bool enabled) { writeBool(storeKeys::blowUpUnusefulLetter, enabled); }
bool GlyphtalePanel::willLoadBombTutorial() { return readBool(storeKeys::useBomb, true); }
void GlyphtalePanel::setBombTutorialEnabled(bool enabled) { writeBool(storeKeys::useBomb, enabled); }
int GlyphtalePanel::getContinuousWinNo() { return storedCounters::read(storeKeys::hueBladeLevelFailed); }
void GlyphtalePanel::setContinuousWinNo(int wins) { storedCounters::write(storeKeys::hueBladeLevelFailed, wins); }
