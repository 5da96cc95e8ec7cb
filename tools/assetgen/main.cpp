// assetgen: builds the asset pack from the manifest.
//   assetgen --manifest <file> --out <folder> [--font-dir <folder>]...
//            [--art-dir <folder>] [--clipart-dir <folder>] [--music-dir <folder>]
//            [--soundfont <file.sf2>] [--soundfont-licence <file>] [--depfile <file> --depfile-target <name>]
// Exit code 0 when every file was written, 1 on a bad manifest, composition or score, a missing
// font, clip art file or soundfont, or a failed write. The depfile lists every file read, for
// the build.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "engine/services/FileSystem.h"
#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Manifest.h"

namespace {

// Returns 1, the exit code of a bad command line, so that main can print the reason and leave in
// one statement.
int usage(const char* message) {
    std::fprintf(stderr, "assetgen: %s\n", message);
    std::fprintf(stderr,
                 "usage: assetgen --manifest <file> --out <folder> [--font-dir <folder>]... "
                 "[--art-dir <folder>] [--clipart-dir <folder>] [--music-dir <folder>] "
                 "[--soundfont <file.sf2>] [--soundfont-licence <file>] "
                 "[--depfile <file> --depfile-target <name>]\n");
    return 1;
}

// A file name as a Makefile-style depfile writes it.
std::string depfileWord(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;
    assetgen::PackOptions options;
    // Arguments come in pairs of name and value. An unknown name is turned down before its value
    // is looked at, and the loop takes the value by moving i on a second time.
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        static const char* known[] = {"--manifest",    "--out",           "--font-dir",  "--art-dir",
                                      "--clipart-dir", "--music-dir",     "--soundfont", "--soundfont-licence",
                                      "--depfile",     "--depfile-target"};
        bool ok = false;
        for (const char* k : known) ok = ok || name == k;
        if (!ok) return usage(("unknown argument " + name).c_str());
        if (i + 1 >= argc) return usage((name + " needs a value").c_str());
        std::string value = argv[++i];
        // Font folders pile up in the order given; for the other options a repeated name replaces
        // the earlier value.
        if (name == "--font-dir")
            options.fontFolders.push_back(value);
        else
            values[name] = value;
    }
    // operator[] adds an empty entry for a name that was not given, so a required option left out
    // and one given as "" are both caught below. The optional ones are tested with count first,
    // which adds nothing and leaves the defaults of PackOptions in place.
    const std::string manifestPath = values["--manifest"], out = values["--out"];
    if (manifestPath.empty() || out.empty()) return usage("--manifest and --out are required");
    if (values.count("--art-dir")) options.artFolder = values["--art-dir"];
    if (values.count("--clipart-dir")) options.clipartFolder = values["--clipart-dir"];
    if (values.count("--music-dir")) options.musicFolder = values["--music-dir"];
    if (values.count("--soundfont")) options.soundfont = values["--soundfont"];
    if (values.count("--soundfont-licence")) options.soundfontLicence = values["--soundfont-licence"];
    // In a map count is 0 or 1, so the two differ exactly when one option came without the other.
    if (values.count("--depfile") != values.count("--depfile-target"))
        return usage("--depfile and --depfile-target go together");

    const std::optional<std::string> text = engine::readWholeText(manifestPath);
    if (!text) {
        std::fprintf(stderr, "assetgen: cannot read the manifest %s\n", manifestPath.c_str());
        return 1;
    }
    assetgen::Manifest manifest = assetgen::parseManifest(*text);
    if (!manifest.ok()) {
        for (const auto& error : manifest.errors) std::fprintf(stderr, "%s: %s\n", manifestPath.c_str(), error.c_str());
        return 1;
    }

    assetgen::PackResult result = assetgen::writePack(manifest, out, options);
    if (!result.ok()) {
        for (const auto& error : result.errors) std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    // Reached after the pack is written without errors, since the inputs to list come from its
    // result.
    if (values.count("--depfile")) {
        std::ofstream depfile(values["--depfile"], std::ios::trunc);
        // One rule in make's form: the target, a colon, then each input on its own continued line.
        // A file that would not open leaves the stream failed, so the single test after the writes
        // covers that too.
        depfile << depfileWord(values["--depfile-target"]) << ":";
        for (const auto& input : result.inputs) depfile << " \\\n  " << depfileWord(input);
        depfile << "\n";
        if (!depfile) {
            std::fprintf(stderr, "assetgen: cannot write the depfile %s\n", values["--depfile"].c_str());
            return 1;
        }
    }
    std::printf("assetgen: %zu files in %s\n", result.written.size(), out.c_str());
    return 0;
}
