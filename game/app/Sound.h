// Sound: how the game plays its sounds — effects only while the effects volume is above 0,
// as one-shot effects with pitch 1.0, pan 0.0 and gain 1.0; music looping — and the player's
// choices of music and sound, kept in the settings store like the vibration choice.
#pragma once

#include <string>

namespace sound {

void playEffect(const std::string& path);
// The background music the game is in: it plays while the player has music on; otherwise it
// waits paused, to start when the player turns music on.
void playMusic(const std::string& path);
void stopMusic();

// The stored choices ("musicEnableKey", "soundEnableKey"; on until the player turns them off).
bool isMusicOn();
bool isSoundOn();
// Stores the choice and acts on it at once: the music paused or resumed; the effects volume
// exactly 0 with every effect paused, or exactly 1.0 with effects resumed.
void setMusicOn(bool on);
void setSoundOn(bool on);
// At start, before anything plays: the effects volume the stored sound choice asks for.
void applyStoredChoices();
// The game leaves the screen and comes back: on return only what the player has on resumes.
void pauseForBackground();
void resumeFromBackground();

}  // namespace sound
