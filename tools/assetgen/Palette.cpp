// Palette.cpp: reading the palette file and naming its colours in markup.
#include "tools/assetgen/Palette.h"

#include <cstdio>
#include <sstream>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// Shared by parse and substitute, so every name the palette accepts can also be found in markup.
// Capitals are not name characters.
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

Palette Palette::parse(const std::string& text, std::vector<std::string>& errors) {
    Palette palette;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::stringstream words(line);
        std::string name, value, extra;
        if (!(words >> name) || name[0] == '#') continue;
        bool goodName = !name.empty();
        for (char c : name) goodName = goodName && isNameChar(c);
        auto colour = (words >> value) ? parseColour(value) : std::nullopt;
        // A missing value, a bad colour and a third word all end here; the line is reported and
        // skipped, and reading goes on.
        if (!goodName || !colour || (words >> extra)) {
            errors.push_back("line " + std::to_string(number) + ": expected: <name> #RRGGBB[AA]");
            continue;
        }
        // A name given twice keeps its last colour.
        palette.colours_[name] = *colour;
    }
    return palette;
}

std::optional<engine::Color4> Palette::colour(const std::string& word) const {
    if (!word.empty() && word[0] == '@') {
        auto it = colours_.find(word.substr(1));
        if (it == colours_.end()) return std::nullopt;
        return it->second;
    }
    return parseColour(word);
}

std::string Palette::substitute(const std::string& markup, std::string& error) const {
    std::string out;
    out.reserve(markup.size());
    for (std::size_t i = 0; i < markup.size(); ++i) {
        // An "@" that starts no name, such as one at the end of the text, is copied unchanged.
        if (markup[i] != '@' || i + 1 >= markup.size() || !isNameChar(markup[i + 1])) {
            out += markup[i];
            continue;
        }
        // Takes the longest run, so "@leaf-dark" is never read as "@leaf" followed by "-dark".
        std::size_t end = i + 1;
        while (end < markup.size() && isNameChar(markup[end])) ++end;
        std::string name = markup.substr(i + 1, end - i - 1);
        auto it = colours_.find(name);
        if (it == colours_.end()) {
            // Only the first unknown name is kept, so the caller passes `error` in empty. The name
            // itself stays in the markup.
            if (error.empty()) error = "unknown palette colour \"@" + name + "\"";
            out += markup.substr(i, end - i);
        } else {
            out += hexColour(it->second);
        }
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    return out;
}

std::string hexColour(engine::Color4 colour) {
    // Seven characters and the closing zero fill the buffer exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

}  // namespace assetgen
