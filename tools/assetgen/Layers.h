// Layers: the kinds of layer a composition can hold, in one table. A kind says what box it
// draws in (checking its words and noting the files it reads on the way) and draws into that
// box; placement (position, scale, flip, rotation) and the style's effects (outline, shadow,
// tint, blur, opacity) are the composer's, the same for every kind. A new kind is one more
// entry in `layerKinds` (Layers.cpp).
#pragma once

#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/Compose.h"

namespace assetgen {

// The box a layer draws in, in its own units, from (0, 0).
struct Box {
    double width = 0;
    double height = 0;
};

// What a layer kind is given besides its line.
struct LayerContext {
    const Resources& resources;
    Inputs* inputs;                   // set while checking: record each file read here
    Box canvas;                       // the composition's design size
    int depth = 0;                    // how deep inside "use" layers
    std::string file;                 // the composition being drawn, for messages
    Variables size;                   // "$width" and "$height" of the picture, known to used compositions too
    std::string error;                // the first problem of the layer at hand; the layer is then skipped
    std::vector<std::string> errors;  // "<file> line N: ..." for every layer skipped

    void fail(const std::string& message) {
        if (error.empty()) error = message;
    }
};

struct LayerKind {
    // Checks the layer and returns its box (an empty box with `fail` on a problem).
    std::function<Box(const Layer&, LayerContext&)> prepare;
    // Draws the layer into its box; the composer has placed the box already.
    std::function<void(cairo_t*, const Layer&, LayerContext&)> draw;
    // The options this kind reads, beyond placement and effects.
    std::set<std::string> options;
    // Options it does not know are variables for what it draws (as "use" takes them).
    bool takesVariables = false;
};

const std::map<std::string, LayerKind>& layerKinds();
// Checks the layers of a composition without drawing (recording what they read).
void checkLayersOf(const Composition& composition, LayerContext& context);

// Options every kind takes: placement and effects.
const std::set<std::string>& placementOptions();
const std::set<std::string>& effectOptions();

// The words of a layer as numbers: "x,y" pairs and single numbers; false when malformed.
bool parseNumbers(const std::string& text, std::vector<double>& out);

// Draws the layers of another composition into `cr` (used by "use"); the composer's own.
void drawLayersOf(cairo_t* cr, const Composition& composition, LayerContext& context);
// Reads and checks a composition that a layer uses; errors go to the context.
std::shared_ptr<const Composition> loadComposition(const std::string& file, const Variables& variables,
                                                   LayerContext& context);

}  // namespace assetgen
