// Palette: the named colours every composition draws with ("@leaf"), read from the pack's
// palette file, and the substitution of those names inside SVG markup.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace assetgen {

class Palette {
public:
    // One "name #RRGGBB[AA]" a line; "#" at the start of a line is a comment. Bad lines go to
    // `errors` as "line N: ...".
    static Palette parse(const std::string& text, std::vector<std::string>& errors);

    // "@name" from the palette, or "#RRGGBB[AA]"; null for anything else.
    std::optional<engine::Color4> colour(const std::string& word) const;
    // The markup with every "@name" replaced by its "#RRGGBB" (and "fill-opacity" untouched);
    // an error names the first unknown colour.
    std::string substitute(const std::string& markup, std::string& error) const;
    bool empty() const { return colours_.empty(); }

private:
    std::map<std::string, engine::Color4> colours_;
};

// "#RRGGBB" of a colour (alpha left out: SVG markup carries opacity on its own).
std::string hexColour(engine::Color4 colour);

}  // namespace assetgen
