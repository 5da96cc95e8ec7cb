// AssetPack: writes the files of a manifest under a pack root, the folder the game reads its
// pictures, fonts, sounds, property lists, shaders, databases and skeletons from.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Music.h"

namespace assetgen {

struct PackOptions {
    // Folders searched, in order, for the system font files that font lines name.
    std::vector<std::string> fontFolders;
    // The compositions, the palette and our own drawings.
    std::string artFolder;
    // Debian's clip art (openclipart-svg).
    std::string clipartFolder = "/usr/share/openclipart/svg";
    // The scores of the music (sound lines name ".score" files in it).
    std::string musicFolder;
    // The General MIDI soundfont the scores are played with (fluid-soundfont-gm), and the
    // licence text the credits quote for it.
    std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string soundfontLicence = "/usr/share/doc/fluid-soundfont-gm/copyright";
};

struct PackResult {
    std::vector<std::string> written;  // files written, relative to the root, sorted
    std::vector<std::string> inputs;   // every file read (full paths, sorted): the build's dependencies
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// The full path of a system font file; empty when no folder holds it.
std::string findSystemFont(const std::string& file, const std::vector<std::string>& folders);

// The name of the credits file at the pack root.
inline constexpr const char* creditsFile = "CREDITS.txt";

// Checks first that every system font can be found and every composition can be drawn
// (nothing is written otherwise), then writes every asset and the credits, creating folders
// as needed and replacing files that are there.
PackResult writePack(const Manifest& manifest, const std::string& root, const PackOptions& options);

// The contents of single assets, for the writer and for tests.
engine::Bytes fragmentShaderSource(ShaderProgram program);
// The catalogue file of all `entries` (which share one path).
engine::Bytes catalogueFile(const std::vector<CatalogueAsset>& entries);
// The file of a score's music: a loop as Ogg Vorbis, a jingle as WAV; empty (with `error` set
// when the soundfont is the cause) when nothing played.
engine::Bytes scoreFile(const Score& score, const std::string& soundfont, std::string& error);
// The sheet's property list, its picture named `pictureFileName`.
engine::Value sheetPropertyList(const SheetAsset& sheet, const std::string& pictureFileName);

}  // namespace assetgen
