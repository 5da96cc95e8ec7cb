// SoakDetours: the restless player a soak adds to autoplay — stray taps on empty screen, tiles
// tapped into the row and back out, taps while a word is judged, bombs, the pause and quit
// panels opened and closed, the game sent to the background and back — each checking that the
// level stays as it was. Each returns false once the run has stopped.
#pragma once

#include <string>

#include "apps/tellosaur/AutoplayDriver.h"

class PanelView;

namespace runner {

class SoakDetours {
public:
    explicit SoakDetours(AutoplayDriver& play) : play_(play) {}

    // On the home screen: the quit panel and the background, each by chance.
    bool atHome();
    // At a level's start: each detour by chance, in a random order; the tiles stay at home.
    bool atLevelStart(const PanelView& panel, PlayedLevel& level);
    // With some letters in the row: the pause panel, the quit panel or the background; the
    // half-formed word stays.
    bool insideWord(const PanelView& panel, PlayedLevel& level);
    // Right after a word's last letter, while it is judged, by chance: a tile at home tapped
    // must stay.
    bool tapWhileJudging(const PanelView& panel, PlayedLevel& level);
    // A bomb (free, bought with coins, or refused for want of them); it must leave the final
    // word's letters.
    bool useBomb(const PanelView& panel, const std::string& finalWord, PlayedLevel& level);

private:
    enum class Detour { strayTaps, tileInAndOut, pause, quitPanel, background };
    static const char* nameOf(Detour detour);

    void count(const std::string& name, PlayedLevel* level);
    // One detour; the home screen (no panel) takes only the quit panel and the background.
    bool take(Detour detour, const PanelView* panel, PlayedLevel* level);
    bool strayTaps(const PanelView& panel);
    bool tileInAndOut(const PanelView& panel, PlayedLevel& level);
    bool pauseAndResume(const PanelView& panel);
    bool openAndCloseQuitPanel();
    bool visitBackground();

    AutoplayDriver& play_;
};

}  // namespace runner
