// assetgen: builds the placeholder asset pack from the manifest.
//   assetgen --manifest <file> --out <folder> [--font-dir <folder>]... [--label-font <file>]
// Exit code 0 when every file was written, 1 on a bad manifest, a missing font or a failed write.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Manifest.h"

namespace {

int usage(const char* message) {
    std::fprintf(stderr, "assetgen: %s\n", message);
    std::fprintf(stderr,
                 "usage: assetgen --manifest <file> --out <folder> [--font-dir <folder>]... "
                 "[--label-font <file>]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, out;
    assetgen::PackOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name != "--manifest" && name != "--out" && name != "--font-dir" && name != "--label-font")
            return usage(("unknown argument " + name).c_str());
        if (i + 1 >= argc) return usage((name + " needs a value").c_str());
        std::string value = argv[++i];
        if (name == "--manifest")
            manifestPath = value;
        else if (name == "--out")
            out = value;
        else if (name == "--font-dir")
            options.fontFolders.push_back(value);
        else
            options.labelFont = value;
    }
    if (manifestPath.empty() || out.empty()) return usage("--manifest and --out are required");

    std::ifstream in(manifestPath);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read the manifest %s\n", manifestPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    assetgen::Manifest manifest = assetgen::parseManifest(text.str());
    if (!manifest.ok()) {
        for (const auto& error : manifest.errors) std::fprintf(stderr, "%s: %s\n", manifestPath.c_str(), error.c_str());
        return 1;
    }

    assetgen::PackResult result = assetgen::writePack(manifest, out, options);
    if (!result.ok()) {
        for (const auto& error : result.errors) std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("assetgen: %zu files in %s\n", result.written.size(), out.c_str());
    return 0;
}
