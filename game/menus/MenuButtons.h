// MenuButtons: the buttons of the pause and settings panels — each alone in a menu of its
// own, and the on/off toggles, whose normal picture shows the stored choice and pressed
// picture the other one; music and sound also act on the audio engine at once.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Menu.h"

class StorePanel;

namespace menuButtons {

// Picture file names in the menus' button folder.
struct Pictures {
    const char* on;
    const char* off;
};
inline constexpr Pictures music{"btn-music.png", "btn-music-off.png"};
inline constexpr Pictures sound{"btn-sound.png", "btn-sound-off.png"};
inline constexpr Pictures vibration{"mbl-vibrate.png", "mbl-vibrate-off.png"};

// The folder of the pause and settings panels' buttons.
const std::string& buttonFolder();

// Gives the button its scale, tag 1 and callback, puts it alone in a menu (items aligned
// vertically, no gap) and adds the menu to the panel at `place`(half the button's drawn width).
engine::MenuItem* addAlone(StorePanel* panel, engine::MenuItem* button, float scale, int zOrder,
                           const std::function<engine::Vec2(float halfWidth)>& place,
                           engine::MenuItem::Callback callback);
// The device scale factor.
float deviceScale();

// A button showing `on` (normal) and the other state (pressed).
engine::MenuItem* create(const Pictures& pictures, bool on);
// Makes the normal picture show `on` again after a switch.
void show(engine::MenuItem* toggle, const Pictures& pictures, bool on);

// Stores the other music or sound choice and applies it (see sound::setMusicOn, setSoundOn);
// returns it.
bool switchMusic();
bool switchSound();
// Stores the other vibration setting; returns it.
bool switchVibration();

// The overlays' backdrop: the panel base's dimmed layer at opacity 178, behind the buttons.
void dimBackdrop(StorePanel& panel);
// The music and sound taps of both overlays: log, switch the audio, swap the toggle's pictures.
void musicTapped(engine::MenuItem* toggle);
void soundTapped(engine::MenuItem* toggle);

}  // namespace menuButtons
