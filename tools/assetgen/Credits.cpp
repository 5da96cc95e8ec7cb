// Credits.cpp: writing the credits text.
#include "tools/assetgen/Credits.h"

#include <filesystem>
#include <sstream>

#include "engine/services/FileSystem.h"
#include "tools/assetgen/Style.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

std::string orUnknown(const std::string& text) { return text.empty() ? "(not given)" : text; }

}  // namespace

std::string copyrightLine(const std::string& copyrightText) {
    std::stringstream lines(copyrightText);
    std::string line;
    // The first copyright of the upstream files, skipping the packaging's own.
    bool found = false;
    while (std::getline(lines, line)) {
        auto at = line.find("Copyright:");
        // The field may start on its own line, the text following on the next.
        std::string rest = at != std::string::npos ? line.substr(at + 10) : found ? line : std::string();
        found = found || at != std::string::npos;
        auto first = rest.find_first_not_of(" \t");
        if (found && first != std::string::npos) return rest.substr(first);
    }
    return {};
}

std::string creditsText(const Inputs& inputs, const std::vector<FontCredit>& fonts, const std::string& clipartRoot,
                        const MusicCredit& music) {
    std::ostringstream out;
    out << "Tellosaur asset pack: credits\n"
           "=============================\n\n"
           "Every picture is drawn at build time by tools/assetgen from the compositions in\n"
           "tools/assetgen/art/: our own drawings, and the public-domain clip art and free fonts\n"
           "listed here, all from Debian packages.\n\n";
    out << "Clip art (Debian package openclipart-svg, files under " << clipartRoot << ")\n"
        << "Each file's own metadata marks it public domain (cc:PublicDomain).\n\n";
    // clipArt() in Layers.cpp records a file here only once its metadata has passed the public
    // domain check, which is why the licence line can be fixed text.
    for (const auto& [file, info] : inputs.clipart) {
        out << "- " << file << "\n"
            << "  title: " << orUnknown(info.title) << "\n"
            << "  author: " << orUnknown(info.author) << "\n"
            << "  licence: public domain\n";
    }
    out << "\nFonts (SIL Open Font License 1.1; each licence text ships beside the font)\n\n";
    for (const auto& font : fonts) {
        out << "- " << font.packPath << ": a copy of " << fs::path(font.source).filename().string() << "\n";
        std::string copyright = font.licenceFile.empty()
                                    ? std::string()
                                    : copyrightLine(engine::readWholeText(font.licenceFile).value_or(""));
        out << "  copyright: " << orUnknown(copyright) << "\n"
            << "  licence: SIL Open Font License 1.1\n";
    }
    for (const auto& [path, name] : inputs.fonts) {
        // Shipped fonts are already listed above. The match is on the path's text, so both sides
        // must spell a path alike.
        bool shipped = false;
        for (const auto& font : fonts) shipped = shipped || font.source == path;
        if (!shipped) out << "- drawn with " << fs::path(path).filename().string() << " (" << name << ")\n";
    }
    if (inputs.emoji) {
        out << "\nColour emoji (Debian package fonts-noto-color-emoji): glyphs of "
            << fs::path(style::emojiFont).filename().string()
            << ",\n  copyright Google Inc., licence: SIL Open Font License 1.1\n";
    }
    if (!music.scores.empty()) {
        out << "\nSound and music\n\n"
               "The sound effects are made in code (tools/assetgen/Sound.cpp). The music was written for\n"
               "this game, as these scores in tools/assetgen/music/:\n\n";
        for (const auto& score : music.scores) out << "- " << score << "\n";
        const std::string licence =
            music.licenceFile.empty() ? std::string() : engine::readWholeText(music.licenceFile).value_or("");
        out << "\nThey are played at build time with this General MIDI soundfont:\n\n"
            << "- " << fs::path(music.soundfont).filename().string() << " (Debian package fluid-soundfont-gm)\n"
            << "  copyright: " << orUnknown(copyrightLine(licence)) << "\n"
            << "  licence: MIT; its Debian copyright file, with the licence text, follows\n\n";
        std::stringstream lines(licence);
        std::string line;
        while (std::getline(lines, line)) {
            // On a line of blanks find_last_not_of() gives npos, and npos + 1 wraps to 0, so the
            // whole line is erased. Such lines then get no indent either.
            line.erase(line.find_last_not_of(" \t\r") + 1);
            out << (line.empty() ? "" : "    ") << line << "\n";
        }
    }
    return out.str();
}

}  // namespace assetgen
