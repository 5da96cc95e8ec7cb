// Composition: a picture described as data, one layer a line, drawn from the first line to the
// last. The format is in tools/assetgen/README.md; this is its reader.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// Values for the "$name" words of a composition ("letter" -> "A").
using Variables = std::map<std::string, std::string>;

// One drawing step: its kind, its plain words and its "key=value" options (a flag such as
// "figure" is an option with an empty value). A group ("begin" ... "end") holds its layers.
struct Layer {
    std::string kind;
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
    std::vector<Layer> children;
    int line = 0;

    bool has(const std::string& option) const { return options.count(option) > 0; }
    std::string option(const std::string& name, const std::string& otherwise = {}) const {
        auto it = options.find(name);
        return it == options.end() ? otherwise : it->second;
    }
};

// What a picture is, which the pack's checks hold it to: a page covers its whole area, a figure
// stands on clear surroundings, a layer lies over a page, an interface piece is a button, bar
// or panel part.
enum class Role { Page, Layer, Figure, Interface };

struct Composition {
    std::string file;  // relative to the art folder
    Role role = Role::Interface;
    // The size its coordinates are written for; 0 when they are the picture's own pixels.
    double designWidth = 0;
    double designHeight = 0;
    std::vector<Layer> layers;
    std::vector<std::string> errors;  // "<file> line N: ..."
    bool ok() const { return errors.empty(); }
};

// Reads a composition's text: "$name" words are replaced from `variables` first (an unknown
// one is an error) and "$(height/2-6)" is worked out; blank lines and "#" comments are skipped; words are separated by
// blanks and may be quoted with ' or " to hold blanks.
Composition parseComposition(const std::string& text, const Variables& variables, const std::string& file);

// The words of a "key=value" list given after a manifest line or a "use" layer.
Variables parseVariables(const std::vector<std::string>& words, std::string& error);

const char* roleName(Role role);

// Numbers joined by + - * / ("720/2-6"), * and / first; false when malformed.
bool evaluateExpression(const std::string& text, double& out);

}  // namespace assetgen
