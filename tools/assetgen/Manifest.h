// Manifest: the list of assets the pack holds, one asset a line, and its parser.
// Later steps add an asset by adding a line; the line formats are in manifest.txt.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "tools/assetgen/Composition.h"

namespace assetgen {

// A picture drawn from a composition (tools/assetgen/art/), its "$name" words given here; a PNG
// picture under a ".jpg" name too, as the engine reads pictures by their content.
struct ArtAsset {
    std::string path;
    int width = 0;
    int height = 0;
    std::string composition;  // relative to the art folder
    Variables variables;
};

struct FontAsset {
    std::string path;
    std::string systemFont;  // a file name under one of the system font folders, or an absolute path
    // The font's licence text (its Debian copyright file), shipped beside it; may be empty.
    std::string licence;
};

// The effects made in code (Sound.h), named for the moment each is played at.
enum class SoundKind { Tap, Remove, Found, Perfect, Invalid, Shuffle, Bomb, Button };

struct SoundAsset {
    std::string path;
    SoundKind kind = SoundKind::Tap;
};

// Music played from a score (tools/assetgen/music/): a loop, or a jingle. A sound line that
// names a ".score" file.
struct ScoreAsset {
    std::string path;
    std::string score;  // relative to the music folder, ending in ".score"
};

// A sprite sheet: the property list at `path`, its picture beside it (same name, ".png") and
// the frames, in a row, each drawn from the composition (with "$frame" 1, 2, ... and "$frames"
// the count).
struct SheetAsset {
    std::string path;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<std::string> frames;
    std::string composition;
};

// A particle burst: the property list at `path` and its picture named `texture` beside it,
// drawn from a composition.
struct ParticlesAsset {
    std::string path;
    std::string texture;
    int textureSize = 0;
    std::string composition;
};

enum class ShaderProgram { GreyScale, Plain };

struct ShaderAsset {
    std::string path;
    ShaderProgram program = ShaderProgram::Plain;
};

// One game of the own-ad catalogue; lines with the same path make one catalogue file.
struct CatalogueAsset {
    std::string path;
    std::string key;
    std::string record;  // "name,packageId,iconFile,storeId,loadingPicture"
};

// A valid SQLite database without tables.
struct SqliteAsset {
    std::string path;
};

// A logo animation: `path` + ".skel", `path` + ".atlas" and its picture `path` + ".png".
// Its picture is drawn from a composition, the label its "$title".
struct SkeletonAsset {
    std::string path;
    int width = 0;
    int height = 0;
    std::string label;
    std::string composition;
};

using Asset = std::variant<ArtAsset, FontAsset, SoundAsset, ScoreAsset, SheetAsset, ParticlesAsset, ShaderAsset,
                           CatalogueAsset, SqliteAsset, SkeletonAsset>;

struct ManifestLine {
    std::optional<Asset> asset;  // none for a blank line or a comment
    std::string error;           // non-empty when the line is bad
};

// One line of the manifest. A line starting with "#" is a comment; words are separated by
// blanks, and a word in double quotes may hold blanks.
ManifestLine parseManifestLine(const std::string& line);

struct Manifest {
    std::vector<Asset> assets;
    std::vector<std::string> errors;  // "line N: ..." for every bad line
    bool ok() const { return errors.empty(); }
};

// Every line of a manifest, and the checks across lines: no two assets write the same file.
Manifest parseManifest(const std::string& text);

// Where a font's licence text goes: "fonts/LICENSE-Marker_Felt.txt" for "fonts/Marker_Felt.ttf".
std::string fontLicencePath(const std::string& fontPath);

// The files (relative to the pack root) that an asset writes.
std::vector<std::string> filesOf(const Asset& asset);

// "#RRGGBB" or "#RRGGBBAA".
std::optional<engine::Color4> parseColour(const std::string& text);

}  // namespace assetgen
