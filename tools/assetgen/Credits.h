// Credits: the pack's list of every source file its pictures, fonts and music come from, with
// the author and licence each one's own metadata gives, made from what was actually used.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Compose.h"

namespace assetgen {

// A font the pack ships: its name in the pack, the system file it copies, its licence text.
struct FontCredit {
    std::string packPath;
    std::string source;
    std::string licenceFile;  // the Debian copyright file shipped beside it
};

// The music's scores and the soundfont they are played with.
struct MusicCredit {
    std::vector<std::string> scores;  // file names under tools/assetgen/music/
    std::string soundfont;
    std::string licenceFile;  // its Debian copyright file, quoted whole
};

// The text of the pack's credits file ("CREDITS.txt"); the music's part only when scores play.
std::string creditsText(const Inputs& inputs, const std::vector<FontCredit>& fonts, const std::string& clipartRoot,
                        const MusicCredit& music = {});

// The first "Copyright" line of a Debian copyright file's text, for the credits.
std::string copyrightLine(const std::string& copyrightText);

}  // namespace assetgen
