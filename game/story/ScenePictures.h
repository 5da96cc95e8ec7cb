// ScenePictures: the names of the story scenes' pictures, for the loaders that show them and
// the scene table that names them ahead.
#pragma once

#include <string>

#include "game/app/Constants.h"

namespace scenepictures {

inline const std::string componentFolder = folders::glyphtaleImagesPath + "LVComponents/";
inline const std::string guardFolder = componentFolder + "Guard/";
inline const std::string scientistFolder = componentFolder + "Scientist/";

inline std::string component(const std::string& file) { return componentFolder + file; }
inline std::string guard(const std::string& file) { return guardFolder + file; }
inline std::string scientist(const std::string& file) { return scientistFolder + file; }
// The cave pictures: "fill 0" to "fill 28", with "fill 1 1" and "fill 1 2" between.
inline std::string fill(const std::string& number) {
    return scientist("Word-Game_Deepdelve_minning fill " + number + ".png");
}
inline std::string fill(int number) { return fill(std::to_string(number)); }

}  // namespace scenepictures
