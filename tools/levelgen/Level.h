// Level: one row of the level database as the generator and the checker see it.
#pragma once

#include <string>
#include <vector>

namespace levelgen {

struct Level {
    std::string letters;    // upper case, in tile order
    std::string finalWord;  // upper case
    int start = 0;
    std::vector<std::string> otherWords;  // upper case, in the row's order
};

}  // namespace levelgen
