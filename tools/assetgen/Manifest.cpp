// Manifest.cpp: reading manifest lines into assets.
#include "tools/assetgen/Manifest.h"

#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// The result of splitting one line. When `error` is set, `list` holds just the words read before
// the problem, so `parseManifestLine` returns without using it.
struct Words {
    std::vector<std::string> list;
    std::string error;
};

// Splits at spaces, tabs and carriage returns, so lines with Windows endings read the same. Double
// quotes keep blanks inside one word: `a "b c"` gives `a` and `b c`, and `""` gives an empty word.
// There is no escape for a quote, and a quote in the middle of an unquoted word is an ordinary
// character.
Words splitWords(const std::string& line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                words.error = "a quoted word is not closed";
                return words;
            }
            words.list.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            // A closing quote must be followed by a blank or the line's end; without this test
            // `"a"b` would quietly become two words and shift the position of those after it.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                words.error = "a quoted word runs into the next one";
                return words;
            }
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words.list.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// An error text, or empty when the path may be written under the pack root.
std::string pathProblem(const std::string& path) {
    if (path.empty()) return "the path is empty";
    // The trailing slash has to be caught here: `std::getline` yields no empty last part for "a/",
    // so the loop below would let it through. An inner "a//b" does give an empty part and is
    // caught there.
    if (path.front() == '/' || path.back() == '/') return "the path \"" + path + "\" must be a relative file path";
    if (path.find('\\') != std::string::npos) return "the path \"" + path + "\" holds a backslash";
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..")
            return "the path \"" + path + "\" must not hold empty, \".\" or \"..\" parts";
    }
    return {};
}

// Leaves `out` untouched on failure, which `LineReader::dimension` relies on to return 0.
bool parseDimension(const std::string& text, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` stops at the first character that is not a digit, so the `end` test is what
    // rejects "12px". It also skips no leading blanks and takes no plus sign.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 4096) return false;
    out = value;
    return true;
}

bool endsWith(const std::string& text, const std::string& ending) {
    // The length test must come first, because the unsigned subtraction would wrap around for a
    // text shorter than the ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

const std::map<std::string, SoundKind>& soundNames() {
    static const std::map<std::string, SoundKind> names{
        {"tap", SoundKind::Tap},         {"remove", SoundKind::Remove},   {"found", SoundKind::Found},
        {"perfect", SoundKind::Perfect}, {"invalid", SoundKind::Invalid}, {"shuffle", SoundKind::Shuffle},
        {"bomb", SoundKind::Bomb},       {"button", SoundKind::Button},
    };
    return names;
}

const std::map<std::string, ShaderProgram>& shaderNames() {
    static const std::map<std::string, ShaderProgram> names{
        {"grey", ShaderProgram::GreyScale},
        {"plain", ShaderProgram::Plain},
    };
    return names;
}

// Joins the keys in the map's sorted order for error messages, so the shader names read "grey,
// plain".
template <typename T>
std::string choices(const std::map<std::string, T>& names) {
    std::string text;
    for (const auto& [name, value] : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Reads the words of one asset kind; sets `error` on the first problem.
class LineReader {
public:
    // `error` is kept by reference and must outlive the reader. Once it is set, the checking
    // readers below do no further checks and return empty or default values, so a caller can read
    // all its fields in a row and test for failure once at the end.
    LineReader(std::vector<std::string> words, std::string& error) : words_(std::move(words)), error_(error) {}

    // Counts the words after the kind word, so the limits match the form shown in the message.
    // Call it before reading by position, since `word` and the other readers do not check their
    // index. There must be at least one word, or the subtraction wraps around.
    bool count(std::size_t least, std::size_t most, const char* form) {
        std::size_t n = words_.size() - 1;
        if (n < least || n > most) fail(std::string("expected: ") + form);
        return error_.empty();
    }
    const std::string& word(std::size_t i) const { return words_[i]; }
    std::size_t size() const { return words_.size(); }

    std::string path(std::size_t i, const char* extension = nullptr) {
        if (!error_.empty()) return {};
        const std::string& p = words_[i];
        std::string problem = pathProblem(p);
        if (!problem.empty())
            fail(problem);
        else if (extension && !endsWith(p, extension))
            fail("the path \"" + p + "\" must end in \"" + extension + "\"");
        // The text is returned even when it has just been rejected; `error_`, not the result,
        // tells whether it is usable.
        return p;
    }
    int dimension(std::size_t i, const char* what) {
        int value = 0;
        if (error_.empty() && !parseDimension(words_[i], value))
            fail(std::string("the ") + what + " \"" + words_[i] + "\" is not a whole number from 1 to 4096");
        return value;
    }
    template <typename T>
    T choice(std::size_t i, const std::map<std::string, T>& names, const char* what) {
        // The default value is only a filler: `parseManifestLine` drops the asset once an error is
        // set.
        if (!error_.empty()) return T{};
        auto it = names.find(words_[i]);
        if (it == names.end()) {
            fail(std::string("unknown ") + what + " \"" + words_[i] + "\" (one of: " + choices(names) + ")");
            return T{};
        }
        return it->second;
    }
    // A composition file (relative to the art folder, ending in ".txt").
    std::string composition(std::size_t i) {
        if (!error_.empty()) return {};
        const std::string& file = words_[i];
        if (!pathProblem(file).empty() || !endsWith(file, ".txt"))
            fail("the composition \"" + file + "\" must be a relative path ending in \".txt\"");
        return file;
    }
    // A start past the end gives an empty list, as for an art line without variables, where `from`
    // is 5 and there are 5 words.
    std::vector<std::string> rest(std::size_t from) const {
        return from < words_.size() ? std::vector<std::string>(words_.begin() + static_cast<long>(from), words_.end())
                                    : std::vector<std::string>{};
    }
    void fail(const std::string& message) {
        // Keeps the first problem, so a later one that follows from it cannot hide the cause.
        if (error_.empty()) error_ = message;
    }
    bool ok() const { return error_.empty(); }

private:
    std::vector<std::string> words_;
    std::string& error_;
};

// Picks the form by the first word, checks the word count, then fills the asset. It may return a
// partly valid asset along with an error. Braced initialisers run left to right, so the leftmost
// bad word among them is the one reported.
std::optional<Asset> readAsset(LineReader& r) {
    const std::string& kind = r.word(0);
    if (kind == "art") {
        if (!r.count(4, 200, "art <path.png> <width> <height> <composition> [name=value]...")) return {};
        std::string path = r.path(1);
        if (r.ok() && !endsWith(path, ".png") && !endsWith(path, ".jpg"))
            r.fail("the path \"" + path + "\" must end in \".png\" or \".jpg\"");
        ArtAsset a{path, r.dimension(2, "width"), r.dimension(3, "height"), r.composition(4), {}};
        // `parseVariables` gets its own string, and its message goes through `fail`, so it cannot
        // replace an earlier problem with the path or size.
        std::string error;
        a.variables = parseVariables(r.rest(5), error);
        if (!error.empty()) r.fail(error);
        return a;
    }
    if (kind == "font") {
        if (!r.count(2, 3, "font <path.ttf> <system font file> [<licence file>]")) return {};
        FontAsset a{r.path(1, ".ttf"), r.word(2), r.size() > 3 ? r.word(3) : ""};
        return a;
    }
    if (kind == "sound") {
        if (!r.count(2, 2, "sound <path> <effect or score file>")) return {};
        const std::string& sound = r.word(2);
        // The ending decides which asset type results: "x.score" makes a `ScoreAsset`, while any
        // other word has to be a key of `soundNames`.
        if (!endsWith(sound, ".score")) {
            // Tested ahead of `choice` so that the message can also mention score files; `choice`
            // then finds the error set and adds nothing.
            if (!soundNames().count(sound))
                r.fail("unknown sound kind \"" + sound + "\" (one of: " + choices(soundNames()) +
                       "; or a score file, \"<name>.score\")");
            SoundAsset a{r.path(1), r.choice(2, soundNames(), "sound kind")};
            return a;
        }
        ScoreAsset a{r.path(1), sound};
        if (r.ok() && !pathProblem(sound).empty())
            r.fail("the score \"" + sound + "\" must be a relative path under the music folder");
        return a;
    }
    if (kind == "sheet") {
        if (!r.count(4, 200, "sheet <path.plist> <frame width> <frame height> <composition> <frame name>..."))
            return {};
        // The frame list starts empty and is filled from word 5 onwards by the loop below.
        SheetAsset a{
            r.path(1, ".plist"), r.dimension(2, "frame width"), r.dimension(3, "frame height"), {}, r.composition(4)};
        std::set<std::string> seen;
        for (std::size_t i = 5; i < r.size() && r.ok(); ++i) {
            if (!seen.insert(r.word(i)).second) r.fail("the frame \"" + r.word(i) + "\" is named twice");
            a.frames.push_back(r.word(i));
        }
        // The frame widths are added up as one row, and the limit itself is allowed: 8 frames of
        // 1024 make 8192 and pass, 9 make 9216 and fail.
        if (r.ok() && a.frameWidth * static_cast<long>(a.frames.size()) > 8192)
            r.fail("the sheet is wider than 8192 pixels");
        return a;
    }
    if (kind == "particles") {
        if (!r.count(4, 4, "particles <path.plist> <picture file name.png> <picture size> <composition>")) return {};
        ParticlesAsset a{r.path(1, ".plist"), r.word(2), r.dimension(3, "picture size"), r.composition(4)};
        // The picture must be a bare file name because `filesOf` puts it in the folder of the
        // plist.
        if (r.ok() && (a.texture.find('/') != std::string::npos || !endsWith(a.texture, ".png")))
            r.fail("the particle picture \"" + a.texture + "\" must be a file name ending in \".png\"");
        return a;
    }
    if (kind == "shader") {
        if (!r.count(2, 2, "shader <path.fsh> <program>")) return {};
        ShaderAsset a{r.path(1, ".fsh"), r.choice(2, shaderNames(), "shader program")};
        return a;
    }
    if (kind == "catalogue") {
        if (!r.count(3, 3, "catalogue <path.plist> <key> \"<name,packageId,iconFile,storeId,loadingPicture>\""))
            return {};
        CatalogueAsset a{r.path(1, ".plist"), r.word(2), r.word(3)};
        int commas = 0;
        // Three commas mean four fields and four mean five. Just the commas are counted, so empty
        // fields pass.
        for (char c : a.record) commas += c == ',';
        if (r.ok() && (commas < 3 || commas > 4)) r.fail("a catalogue record has four or five fields joined by \",\"");
        return a;
    }
    if (kind == "sqlite") {
        if (!r.count(1, 1, "sqlite <path.sqlite>")) return {};
        SqliteAsset a{r.path(1, ".sqlite")};
        return a;
    }
    if (kind == "skeleton") {
        if (!r.count(4, 5, "skeleton <path without extension> <width> <height> <composition> [\"<label>\"]")) return {};
        // The path carries no extension because `filesOf` appends three different ones to it.
        SkeletonAsset a{r.path(1), r.dimension(2, "width"), r.dimension(3, "height"), r.size() > 5 ? r.word(5) : "",
                        r.composition(4)};
        return a;
    }
    r.fail("unknown asset kind \"" + kind +
           "\" (one of: art, font, sound, sheet, particles, shader, catalogue, sqlite, skeleton)");
    return {};
}

const std::string& pathOf(const Asset& asset) {
    // The explicit reference return type matters: without it the lambda would return a copy and
    // the function a dangling reference. The result is valid as long as `asset` is, and each
    // alternative of the variant needs a `path` member.
    return std::visit([](const auto& a) -> const std::string& { return a.path; }, asset);
}

// Keeps the trailing slash, so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// a path without a folder gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withoutExtension(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name, so "v1.2/logo" is returned whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

// Takes "#" and three or four pairs of hex digits. Without the fourth pair that channel stays 255:
// "#ff8000" gives 255, 128, 0, 255.
std::optional<engine::Color4> parseColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        unsigned value = 0;
        const char* first = text.data() + 1 + 2 * i;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        // A pair such as "1g" parses as 1 but stops a character early, so the `end` test is needed
        // to reject it.
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(value);
    }
    return engine::Color4{channels[0], channels[1], channels[2], channels[3]};
}

// Has three outcomes: an asset, an error, or neither for a blank or comment line. A "#" starts a
// comment only as the first non-blank character; further along it is part of a word.
ManifestLine parseManifestLine(const std::string& line) {
    ManifestLine result;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') return result;
    Words words = splitWords(line);
    if (!words.error.empty()) {
        result.error = words.error;
        return result;
    }
    // The line is not blank here and split without error, so there is at least one word, as
    // `readAsset` needs. The reader writes its problems straight into `result.error`.
    LineReader reader(std::move(words.list), result.error);
    auto asset = readAsset(reader);
    if (result.error.empty()) result.asset = std::move(asset);
    return result;
}

// Puts the licence beside the font: "fonts/Main.ttf" gives "fonts/LICENSE-Main.txt".
std::string fontLicencePath(const std::string& fontPath) {
    return folderOf(fontPath) + "LICENSE-" + withoutExtension(fontPath.substr(folderOf(fontPath).size())) + ".txt";
}

// Names the files an asset stands for, which `parseManifest` uses to find clashes. A kind that
// gains another output file needs it added here, or two lines could claim that file unnoticed.
std::vector<std::string> filesOf(const Asset& asset) {
    if (auto* sheet = std::get_if<SheetAsset>(&asset)) return {sheet->path, withoutExtension(sheet->path) + ".png"};
    if (auto* particles = std::get_if<ParticlesAsset>(&asset))
        return {particles->path, folderOf(particles->path) + particles->texture};
    if (auto* font = std::get_if<FontAsset>(&asset); font && !font->licence.empty())
        return {font->path, fontLicencePath(font->path)};
    if (auto* skeleton = std::get_if<SkeletonAsset>(&asset))
        return {skeleton->path + ".skel", skeleton->path + ".atlas", skeleton->path + ".png"};
    return {pathOf(asset)};
}

// A bad line is reported and skipped and reading goes on, so one pass collects the problems of the
// whole text. The assets keep the order of their lines.
Manifest parseManifest(const std::string& text) {
    Manifest manifest;
    std::map<std::string, int> owners;          // file -> line that writes it
    std::map<std::string, int> catalogueFiles;  // catalogue file -> first line
    std::set<std::pair<std::string, std::string>> catalogueKeys;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are passed over, so the numbers in messages match
        // the text, starting from 1.
        ++number;
        ManifestLine parsed = parseManifestLine(line);
        auto fail = [&](const std::string& message) {
            manifest.errors.push_back("line " + std::to_string(number) + ": " + message);
        };
        if (!parsed.error.empty()) {
            fail(parsed.error);
            continue;
        }
        if (!parsed.asset) continue;
        const Asset& asset = *parsed.asset;
        bool sharedCatalogue = false;
        if (auto* entry = std::get_if<CatalogueAsset>(&asset)) {
            if (!catalogueKeys.insert({entry->path, entry->key}).second) {
                fail("the catalogue key \"" + entry->key + "\" is given twice for \"" + entry->path + "\"");
                continue;
            }
            // Several lines may add keys to one catalogue file. `emplace` fails from the second
            // line on, and those lines skip the owner check, which would otherwise report a clash
            // with the first.
            sharedCatalogue = !catalogueFiles.emplace(entry->path, number).second;
        }
        if (!sharedCatalogue) {
            std::string clash;
            // All the files are checked before any is claimed below, so a rejected line leaves no
            // claims behind to cause false clashes later.
            for (const auto& file : filesOf(asset)) {
                auto it = owners.find(file);
                if (it != owners.end()) {
                    clash = "\"" + file + "\" is already written by line " + std::to_string(it->second);
                    break;
                }
            }
            if (!clash.empty()) {
                fail(clash);
                continue;
            }
            for (const auto& file : filesOf(asset)) owners.emplace(file, number);
        }
        manifest.assets.push_back(asset);
    }
    return manifest;
}

}  // namespace assetgen
