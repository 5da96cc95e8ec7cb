// Compose.cpp: placing, styling and drawing layers; the checking pass; clip art metadata.
#include "tools/assetgen/Compose.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <tuple>

#include "engine/services/FileSystem.h"
#include "tools/assetgen/Effects.h"
#include "tools/assetgen/Layers.h"
#include "tools/assetgen/Style.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Where and how big a layer's box lands in its composition.
bool placementOf(const Layer& layer, Box box, cairo_matrix_t& matrix, LayerContext& context) {
    // Reads an option that must hold exactly `count` numbers. It returns false both when the
    // option is absent and when it is malformed, so the caller keeps its defaults; only the
    // malformed case records an error.
    auto numbers = [&](const char* name, std::size_t count, std::vector<double>& v) {
        if (!layer.has(name)) return false;
        if (!parseNumbers(layer.option(name), v) || v.size() != count) {
            context.fail(std::string(name) + "= takes " + std::to_string(count) + " number(s) joined by \",\"");
            return false;
        }
        return true;
    };
    std::vector<double> v;
    double x = 0, y = 0, ax = 0, ay = 0;
    if (numbers("at", 2, v)) {
        x = v[0];
        y = v[1];
        // Giving a position also moves the anchor to the box's centre, so "at" places the middle
        // of the drawing. An explicit "anchor" is read afterwards and overrides this.
        ax = ay = 0.5;
    }
    if (numbers("anchor", 2, v)) {
        ax = v[0];
        ay = v[1];
    }
    double kx = 1, ky = 1;
    if (layer.has("scale")) {
        if (!parseNumbers(layer.option("scale"), v) || v.size() > 2) {
            context.fail("scale= takes one or two numbers");
        } else {
            kx = v[0];
            ky = v.size() == 2 ? v[1] : v[0];
        }
    }
    // Sizes relative to the box need a box with an area, since they divide by it; an empty box
    // keeps the plain scale. Later options win, so "stretch" overrides "height", which overrides
    // "width" and "fit". Fitting a 50 by 200 box into 100 by 100 takes the smaller of 2 and 0.5,
    // giving 25 by 100.
    if (box.width > 0 && box.height > 0) {
        if (numbers("fit", 2, v)) kx = ky = std::min(v[0] / box.width, v[1] / box.height);
        if (numbers("width", 1, v)) kx = ky = v[0] / box.width;
        if (numbers("height", 1, v)) kx = ky = v[0] / box.height;
        if (numbers("stretch", 2, v)) {
            kx = v[0] / box.width;
            ky = v[1] / box.height;
        }
    }
    double rotate = 0;
    if (numbers("rotate", 1, v)) rotate = v[0] * M_PI / 180.0;
    // Cairo applies the last call to a point first: the anchor moves to the origin, then scaling,
    // rotation and the move to the position follow. For a 40 by 20 box at 100,50 with scale 2, the
    // top left corner goes from -20,-10 to -40,-20 and lands on 60,30. Reordering these calls
    // would make the box turn or grow about some other point than its anchor.
    cairo_matrix_init_translate(&matrix, x, y);
    cairo_matrix_rotate(&matrix, rotate);
    cairo_matrix_scale(&matrix, kx, ky);
    cairo_matrix_translate(&matrix, -ax * box.width, -ay * box.height);
    // A flip mirrors the drawing inside its box, which stays where it is.
    if (layer.has("flip")) {
        // Together these two calls map x to width - x: in a box 40 wide, 10 becomes 30.
        cairo_matrix_translate(&matrix, box.width, 0);
        cairo_matrix_scale(&matrix, -1, 1);
    }
    if (layer.has("flip-y")) {
        cairo_matrix_translate(&matrix, 0, box.height);
        cairo_matrix_scale(&matrix, 1, -1);
    }
    return context.error.empty();
}

bool hasEffects(const Layer& layer) {
    for (const auto& name : effectOptions())
        if (layer.has(name)) return true;
    return false;
}

// Must run before applyEffects, which takes the tint amount with std::stod and would throw on text
// that is not a number. The last colon separates colour from amount, as in "red:0.4"; without one,
// the whole word is the colour.
bool checkEffects(const Layer& layer, LayerContext& context) {
    std::vector<double> v;
    if (layer.has("tint")) {
        std::string word = layer.option("tint");
        auto colon = word.rfind(':');
        std::string colour = colon == std::string::npos ? word : word.substr(0, colon);
        if (!context.resources.palette.colour(colour)) context.fail("tint= takes <colour>[:<amount>]");
        if (colon != std::string::npos && (!parseNumbers(word.substr(colon + 1), v) || v.size() != 1))
            context.fail("tint= takes <colour>[:<amount>]");
    }
    for (const char* name : {"blur", "opacity"})
        if (layer.has(name) && (!parseNumbers(layer.option(name), v) || v.size() != 1))
            context.fail(std::string(name) + "= takes one number");
    // An outline without a value is allowed and is drawn in the ink colour.
    if (!layer.option("outline").empty() && !context.resources.palette.colour(layer.option("outline")))
        context.fail("outline= takes a colour");
    return context.error.empty();
}

// Returns the first number of an option, or `otherwise` when the option is absent or does not
// parse.
double number(const Layer& layer, const char* name, double otherwise) {
    std::vector<double> v;
    return layer.has(name) && parseNumbers(layer.option(name), v) ? v[0] : otherwise;
}

// The style's treatment of a layer drawn on its own surface, then laid onto `cr`.
void applyEffects(cairo_t* cr, cairo_surface_t* layerSurface, const Layer& layer, LayerContext& context) {
    const Palette& palette = context.resources.palette;
    // The literal colour steps in when the palette does not define the ink, so the effects below
    // always have a colour to draw with.
    const engine::Color4 ink = palette.colour(std::string("@") + style::ink).value_or(engine::Color4{40, 28, 20, 255});
    if (layer.has("tint")) {
        std::string word = layer.option("tint");
        auto colon = word.rfind(':');
        auto colour = palette.colour(colon == std::string::npos ? word : word.substr(0, colon));
        double amount = colon == std::string::npos ? style::tintAmount : std::stod(word.substr(colon + 1));
        tint(layerSurface, colour.value_or(ink), amount);
    }
    // Tint and blur change the layer itself and come before the outline and shadow, which are
    // derived from the resulting shape.
    if (layer.has("blur")) blur(layerSurface, number(layer, "blur", 0));
    cairo_surface_t* outline = nullptr;
    // "figure" is shorthand for an outline plus a shadow; it uses the ink colour unless "outline"
    // names another.
    if (layer.has("outline") || layer.has("figure")) {
        engine::Color4 colour =
            layer.option("outline").empty() ? ink : palette.colour(layer.option("outline")).value_or(ink);
        outline = grownShape(layerSurface, style::outlineWidth, colour);
    }
    cairo_surface_t* shadow = nullptr;
    // The shadow is cast from the outlined shape when there is one, so it reaches beyond the
    // outline and not just beyond the drawing.
    if (layer.has("shadow") || layer.has("figure"))
        shadow = softShadow(outline ? outline : layerSurface, ink, style::shadowOpacity, style::shadowBlur,
                            style::shadowOffsetX, style::shadowOffsetY);
    double opacity = number(layer, "opacity", 1.0);
    cairo_save(cr);
    // The layer's surface already holds device pixels, drawn through the matrix of `cr`. Painting
    // it under that matrix again would move and scale it twice.
    cairo_identity_matrix(cr);
    // Shadow, outline and drawing are joined first so that opacity fades them as one.
    cairo_surface_t* joined = cairo_surface_create_similar_image(layerSurface, CAIRO_FORMAT_ARGB32,
                                                                 cairo_image_surface_get_width(layerSurface),
                                                                 cairo_image_surface_get_height(layerSurface));
    cairo_t* j = cairo_create(joined);
    // Painted from back to front. Fading each part separately would let the outline and shadow
    // show through a half transparent drawing.
    for (cairo_surface_t* part : {shadow, outline, layerSurface}) {
        if (!part) continue;
        cairo_set_source_surface(j, part, 0, 0);
        cairo_paint(j);
    }
    cairo_destroy(j);
    cairo_set_source_surface(cr, joined, 0, 0);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    cairo_surface_destroy(joined);
    if (outline) cairo_surface_destroy(outline);
    if (shadow) cairo_surface_destroy(shadow);
}

// Runs `draw` onto a surface of its own when the layer has effects, else straight onto `cr`.
template <typename Draw>
void withEffects(cairo_t* cr, const Layer& layer, LayerContext& context, Draw draw) {
    if (!hasEffects(layer)) {
        // `draw` may change the transform, as drawLayer does for its placement; the save and
        // restore keep that from leaking into the next layer.
        cairo_save(cr);
        draw(cr);
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* target = cairo_get_target(cr);
    // As large as the whole target, not just the layer's box, so that it can be laid back pixel
    // for pixel and blur and shadow have room around the drawing. The target must be an image
    // surface for its size to be read.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target),
                                                          cairo_image_surface_get_height(target));
    cairo_t* own = cairo_create(surface);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // With the same matrix the layer is drawn at its final place and resolution, so nothing is
    // resampled when it is laid onto `cr`.
    cairo_set_matrix(own, &matrix);
    draw(own);
    cairo_destroy(own);
    applyEffects(cr, surface, layer, context);
    cairo_surface_destroy(surface);
}

// Moves the pending error into the list with its file and line. Clearing it matters: later steps
// treat a non-empty error as a reason to stop, so one bad layer would otherwise block all those
// after it.
void noteError(const Layer& layer, LayerContext& context) {
    if (context.error.empty()) return;
    context.errors.push_back(context.file + " line " + std::to_string(layer.line) + ": " + context.error);
    context.error.clear();
}

// Returns null only for an unknown kind. An unknown option records an error but still returns the
// kind, so callers have to test both. Kinds that take variables skip the option check, because any
// name may be a variable there. "begin" is named by hand in the message, as the callers handle
// groups before they get here.
const LayerKind* kindOf(const Layer& layer, LayerContext& context) {
    auto it = layerKinds().find(layer.kind);
    if (it == layerKinds().end()) {
        std::string names = "begin";
        for (const auto& [name, kind] : layerKinds()) names += ", " + name;
        context.fail("unknown layer kind \"" + layer.kind + "\" (one of: " + names + ")");
        return nullptr;
    }
    const LayerKind& kind = it->second;
    if (!kind.takesVariables)
        for (const auto& [name, value] : layer.options)
            if (!placementOptions().count(name) && !effectOptions().count(name) && !kind.options.count(name))
                context.fail("the option \"" + name + "\" is not one of a " + layer.kind + " layer");
    return &kind;
}

// Declared ahead because groups make drawLayer and drawLayers call each other.
void drawLayer(cairo_t* cr, const Layer& layer, LayerContext& context);

void drawLayers(cairo_t* cr, const std::vector<Layer>& layers, LayerContext& context) {
    for (const auto& layer : layers) drawLayer(cr, layer, context);
}

void drawLayer(cairo_t* cr, const Layer& layer, LayerContext& context) {
    if (layer.kind == "begin") {
        if (!checkEffects(layer, context)) return noteError(layer, context);
        // The group's children are drawn together onto one target, so an effect treats them as a
        // single shape: an outline runs around the whole group and not around each child.
        withEffects(cr, layer, context, [&](cairo_t* target) { drawLayers(target, layer.children, context); });
        return;
    }
    const LayerKind* kind = kindOf(layer, context);
    // The box has to be known before placement, since anchor, fit and flip are all computed from
    // its size. It stays empty when the kind or its options were rejected.
    Box box = kind && context.error.empty() ? kind->prepare(layer, context) : Box{};
    cairo_matrix_t placement;
    // Also guards the draw below: an unknown kind leaves an error behind, so `kind` is not null
    // past this point.
    if (!context.error.empty() || !checkEffects(layer, context) || !placementOf(layer, box, placement, context))
        return noteError(layer, context);
    withEffects(cr, layer, context, [&](cairo_t* target) {
        cairo_transform(target, &placement);
        kind->draw(target, layer, context);
    });
    // Drawing can fail too, so its error is noted here.
    noteError(layer, context);
}

// Runs the tests of drawLayer without a surface, and should change along with it, or a mistake
// would turn up only while the pictures are being written. Unlike drawing, it goes on into the
// children of a group whose effects are wrong, to report as much as possible in one pass.
void checkLayers(const std::vector<Layer>& layers, LayerContext& context) {
    for (const auto& layer : layers) {
        if (layer.kind == "begin") {
            checkEffects(layer, context);
            noteError(layer, context);
            checkLayers(layer.children, context);
            continue;
        }
        const LayerKind* kind = kindOf(layer, context);
        Box box = kind && context.error.empty() ? kind->prepare(layer, context) : Box{};
        cairo_matrix_t placement;
        if (context.error.empty() && checkEffects(layer, context)) placementOf(layer, box, placement, context);
        noteError(layer, context);
    }
}

// Runs `body` with the context set to the composition's file and design size.
template <typename Body>
void inComposition(const Composition& composition, LayerContext& context, Body body) {
    // The outer canvas and file name are put back afterwards, so a composition can run inside
    // another without disturbing its measures or error messages. One without a design size keeps
    // the canvas it was called with.
    Box canvas = context.canvas;
    std::string file = context.file;
    if (composition.designWidth > 0) context.canvas = {composition.designWidth, composition.designHeight};
    context.file = composition.file;
    ++context.depth;
    body();
    --context.depth;
    context.file = file;
    context.canvas = canvas;
}

// Returns the first capture group, so the pattern needs one; no match gives an empty string.
std::string firstMatch(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

// The text of XML character data: the five named entities put back.
std::string xmlText(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The ampersand comes last so that text is unescaped only once: "&amp;lt;" becomes "&lt;" and
    // stops there. Searching on from at + 1 likewise keeps a restored "&" from being read as the
    // start of another entity.
    for (const auto& [entity, character] : entities)
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

std::string trimmed(std::string text) {
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    // Text that is blank throughout has no first character to keep and gives an empty string.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The picture's own size is known to every composition as "$width" and "$height".
Variables withSize(Variables variables, int width, int height) {
    // emplace leaves an existing entry alone, so a width or height given by the caller wins over
    // the picture's own.
    variables.emplace("width", std::to_string(width));
    variables.emplace("height", std::to_string(height));
    return variables;
}

}  // namespace

void drawLayersOf(cairo_t* cr, const Composition& composition, LayerContext& context) {
    inComposition(composition, context, [&] { drawLayers(cr, composition.layers, context); });
}

void checkLayersOf(const Composition& composition, LayerContext& context) {
    inComposition(composition, context, [&] { checkLayers(composition.layers, context); });
}

std::shared_ptr<const Composition> loadComposition(const std::string& file, const Variables& variables,
                                                   LayerContext& context) {
    // Parsed compositions are kept per thread by their text and values (a file read again
    // that has changed is parsed again).
    thread_local std::map<std::tuple<std::string, std::string, Variables>, std::shared_ptr<const Composition>> cache;
    std::string path = (fs::path(context.resources.artRoot) / file).string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        // A file that is not there goes into the pending error, while parse errors below go
        // straight into the list. Callers have to look at both.
        context.fail("no composition \"" + file + "\" in the art folder");
        return nullptr;
    }
    // Recorded before the cache is consulted, so a composition that was parsed earlier still
    // counts as an input. Drawing passes no inputs, as the check has already collected them.
    if (context.inputs) context.inputs->files.insert(path);
    std::string text = engine::readWholeText(path).value_or("");
    // The values are part of the key because they are put in while parsing: the frames of one
    // sheet share a text but give different compositions. Being per thread, the cache needs no
    // lock when several pictures are painted at once.
    auto key = std::make_tuple(file, text, variables);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto composition = std::make_shared<Composition>(parseComposition(text, variables, file));
    if (!composition->ok()) {
        // A failed parse is not cached, so each later request reports its errors again.
        for (const auto& error : composition->errors) context.errors.push_back(error);
        return nullptr;
    }
    cache[key] = composition;
    return composition;
}

ClipArtInfo readClipArtInfo(const std::string& svgText) {
    ClipArtInfo info;
    // Either form of licence element counts, one pointing to its licence by resource and the other
    // describing it by about. The patterns are static because compiling a std::regex is slow and
    // this runs once per drawing.
    static const std::regex licence(R"(<cc:license[^>]*rdf:resource="[^"]*[Pp]ublic[Dd]omain)", std::regex::icase);
    static const std::regex licenceBlock(R"(<cc:License[^>]*rdf:about="[^"]*[Pp]ublic[Dd]omain)", std::regex::icase);
    info.publicDomain = std::regex_search(svgText, licence) || std::regex_search(svgText, licenceBlock);
    // Uses [\s\S] because a dot does not match line breaks in this regex grammar, and the metadata
    // usually spans several lines. The lazy repeats stop at the nearest title.
    static const std::regex creator(R"(<dc:creator>[\s\S]*?<dc:title>([\s\S]*?)</dc:title>)");
    info.author = xmlText(trimmed(firstMatch(svgText, creator)));
    static const std::regex title(R"(<cc:Work[\s\S]*?<dc:title>([\s\S]*?)</dc:title>)");
    std::string work = firstMatch(svgText, title);
    // A work without its own title shows the creator's block first: no title then.
    if (work.find("<") == std::string::npos) info.title = xmlText(trimmed(work));
    return info;
}

// The first folder holding the font wins; an empty result means none does.
std::string emojiFontPath(const Resources& resources) {
    std::error_code ec;
    for (const auto& folder : resources.fontFolders) {
        fs::path candidate = fs::path(folder) / style::emojiFont;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

std::vector<std::string> checkComposition(const std::string& file, int width, int height, const Variables& variables,
                                          const Resources& resources, Inputs& inputs) {
    // Passing the inputs here is what makes loading record the files it reads. The context carries
    // only the picture's size as values, while the composition itself is parsed with the caller's
    // values as well.
    LayerContext context{resources, &inputs, {static_cast<double>(width), static_cast<double>(height)},
                         0,         file,    withSize({}, width, height),
                         {},        {}};
    auto composition = loadComposition(file, withSize(variables, width, height), context);
    if (composition) checkLayersOf(*composition, context);
    // A load that failed leaves its message pending without a layer to name, so it is added with
    // the file name alone.
    if (!context.error.empty()) context.errors.push_back(file + ": " + context.error);
    return context.errors;
}

engine::Image drawComposition(const std::string& file, int width, int height, const Variables& variables,
                              const Resources& resources, std::vector<std::string>& errors) {
    // Starts as a transparent picture of the full size, which is also what the caller gets when
    // the composition cannot be loaded. Errors in single layers only skip those layers; the rest
    // is still drawn and the messages are handed back with the image.
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    LayerContext context{resources, nullptr, {static_cast<double>(width), static_cast<double>(height)},
                         0,         file,    withSize({}, width, height),
                         {},        {}};
    auto composition = loadComposition(file, withSize(variables, width, height), context);
    if (!composition) {
        errors.insert(errors.end(), context.errors.begin(), context.errors.end());
        if (!context.error.empty()) errors.push_back(file + ": " + context.error);
        return image;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Layers use design units, so a design 200 wide drawn at 400 is scaled by 2. Width and height
    // scale separately, which distorts the picture if the proportions differ.
    if (composition->designWidth > 0)
        cairo_scale(cr, width / composition->designWidth, height / composition->designHeight);
    drawLayersOf(cr, *composition, context);
    cairo_destroy(cr);
    // Cairo may still hold pending drawing; the pixels may be read directly only after a flush.
    cairo_surface_flush(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so each is found by the stride and not by width times four.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel is one native-endian 32-bit value with alpha in the top byte, then red,
            // green and blue. Reading it whole and shifting gives the same result on any byte
            // order.
            std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            int a = static_cast<int>(v >> 24);
            std::uint8_t* px = image.at(x, y);
            // The pixel is already zero in the image, and skipping it avoids dividing by an alpha
            // of zero below.
            if (a == 0) continue;
            auto straight = [a](std::uint32_t c) {
                // Cairo stores colours multiplied by alpha, while this image keeps them straight.
                // Adding half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128
                // = 128. The limit of 255 catches a channel slightly above its alpha, which would
                // otherwise wrap round to a dark value.
                return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            px[0] = straight((v >> 16) & 0xFF);
            px[1] = straight((v >> 8) & 0xFF);
            px[2] = straight(v & 0xFF);
            px[3] = static_cast<std::uint8_t>(a);
        }
    cairo_surface_destroy(surface);
    image.markChanged();
    errors.insert(errors.end(), context.errors.begin(), context.errors.end());
    return image;
}

}  // namespace assetgen
