// Progress.cpp: the puzzle's persisted progress, read from and written to the settings store;
// every write is flushed at once.
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

int readInt(const char* key, int fallback = 0) { return store() ? store()->getInt(key, fallback) : fallback; }
bool readBool(const char* key, bool fallback) { return store() ? store()->getBool(key, fallback) : fallback; }

void writeInt(const char* key, int value) {
    if (engine::SettingsStore* s = store()) {
        s->setInt(key, value);
        s->flush();
    }
}

void writeBool(const char* key, bool value) {
    if (engine::SettingsStore* s = store()) {
        s->setBool(key, value);
        s->flush();
    }
}

}  // namespace

int GlyphtalePanel::getLevel() { return readInt(storeKeys::glyphtaleLevel); }

void GlyphtalePanel::setLevel(int level) {
    if (readInt(storeKeys::maxCompletedLevel) < level) setMaxCompletedLevel(level);
    writeInt(storeKeys::glyphtaleLevel, level);
}

void GlyphtalePanel::updateLevel() { setLevel(getLevel() + 1); }

int GlyphtalePanel::getMaxCompletedLevel() {
    int max = readInt(storeKeys::maxCompletedLevel);
    return max == 0 ? getLevel() : max;
}

void GlyphtalePanel::setMaxCompletedLevel(int level) { writeInt(storeKeys::maxCompletedLevel, level); }
int GlyphtalePanel::getCoin() { return readInt(storeKeys::totalCoin); }
void GlyphtalePanel::setCoin(int coins) { writeInt(storeKeys::totalCoin, coins); }
int GlyphtalePanel::getHintNumber() { return readInt(storeKeys::availableHint); }
void GlyphtalePanel::setAvailableHintNumber(int hints) { writeInt(storeKeys::availableHint, hints); }
int GlyphtalePanel::getBombNumber() { return readInt(storeKeys::bombNumber); }
void GlyphtalePanel::setBombNumber(int bombs) { writeInt(storeKeys::bombNumber, bombs); }
bool GlyphtalePanel::isBombUsed() { return readBool(storeKeys::bombUsed, false); }
void GlyphtalePanel::setBombUsed(bool used) { writeBool(storeKeys::bombUsed, used); }
bool GlyphtalePanel::isInitedForFirstTime() { return readBool(storeKeys::initForFirstTime, true); }
void GlyphtalePanel::setInitedForFirstTime(bool inited) { writeBool(storeKeys::initForFirstTime, inited); }
bool GlyphtalePanel::isVibrateEnabled() { return readBool(storeKeys::vibrateEnable, true); }
void GlyphtalePanel::setVibrate(bool enabled) { writeBool(storeKeys::vibrateEnable, enabled); }
bool GlyphtalePanel::willLoadHowToPlayTutorial() { return readBool(storeKeys::howToPlayTutorial, true); }
void GlyphtalePanel::setHowToPlayTutorialEnabled(bool enabled) { writeBool(storeKeys::howToPlayTutorial, enabled); }
bool GlyphtalePanel::willBlowUnusefulLetter() { return readBool(storeKeys::blowUpUnusefulLetter, true); }
void GlyphtalePanel::setBlowUnusefulLetter(bool enabled) { writeBool(storeKeys::blowUpUnusefulLetter, enabled); }
bool GlyphtalePanel::willLoadBombTutorial() { return readBool(storeKeys::useBomb, true); }
void GlyphtalePanel::setBombTutorialEnabled(bool enabled) { writeBool(storeKeys::useBomb, enabled); }
int GlyphtalePanel::getContinuousWinNo() { return readInt(storeKeys::hueBladeLevelFailed); }
void GlyphtalePanel::setContinuousWinNo(int wins) { writeInt(storeKeys::hueBladeLevelFailed, wins); }
