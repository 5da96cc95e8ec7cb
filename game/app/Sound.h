// Sound: how the game plays its sounds — effects only while the effects volume is above 0,
// as one-shot effects with pitch 1.0, pan 0.0 and gain 1.0; music looping.
#pragma once

#include <string>

namespace sound {

void playEffect(const std::string& path);
void playMusic(const std::string& path);
void stopMusic();

}  // namespace sound
