// Compose: draws compositions into pictures. A first pass checks a composition and everything
// it uses without drawing (and records the files it reads, for the credits and the build's
// dependencies); drawing then renders each layer onto cairo, placed and styled.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/Image.h"
#include "tools/assetgen/Composition.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {

// Where the compositions find what they draw with.
struct Resources {
    std::string artRoot;      // compositions, the palette and our own drawings
    std::string clipartRoot;  // Debian's openclipart-svg files
    std::vector<std::string> fontFolders;
    // The pack's font files ("Marker_Felt.ttf") and the system fonts they are copies of.
    std::map<std::string, std::string> fonts;
    Palette palette;
};

// What a clip art file's own metadata says of it.
struct ClipArtInfo {
    std::string title;
    std::string author;
    bool publicDomain = false;
};
ClipArtInfo readClipArtInfo(const std::string& svgText);

// Everything the checked compositions read.
struct Inputs {
    std::set<std::string> files;                 // full paths of every file read
    std::map<std::string, ClipArtInfo> clipart;  // clip art used, by path under the clip art root
    std::map<std::string, std::string> fonts;    // fonts drawn with: full path -> the name compositions use
    bool emoji = false;                          // the colour emoji font was drawn with
};

// Checks the composition `file` (relative to the art folder), to be drawn at `width` x
// `height` pixels, and all it uses; records what it reads into `inputs`. Returns the errors, empty when it can be
// drawn.
std::vector<std::string> checkComposition(const std::string& file, int width, int height, const Variables& variables,
                                          const Resources& resources, Inputs& inputs);

// Draws a checked composition at `width` x `height` pixels (straight-alpha RGBA).
engine::Image drawComposition(const std::string& file, int width, int height, const Variables& variables,
                              const Resources& resources, std::vector<std::string>& errors);

// The full path of the colour emoji font; empty when no font folder holds it.
std::string emojiFontPath(const Resources& resources);

}  // namespace assetgen
