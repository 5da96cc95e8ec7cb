// Credits: the pack's list of every source file its pictures and fonts come from, with the
// author and licence each one's own metadata gives, made from what was actually used.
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

// The text of the pack's credits file ("CREDITS.txt").
std::string creditsText(const Inputs& inputs, const std::vector<FontCredit>& fonts, const std::string& clipartRoot);

// The first "Copyright" line of a Debian copyright file's text, for the credits.
std::string copyrightLine(const std::string& copyrightText);

}  // namespace assetgen
