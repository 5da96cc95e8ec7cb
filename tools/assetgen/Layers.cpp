// Layers.cpp: the layer kinds. Each reads its words, tells its box, and draws in it.
#include "tools/assetgen/Layers.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/services/FileSystem.h"
#include "tools/assetgen/Glyphs.h"
#include "tools/assetgen/Style.h"
#include "tools/assetgen/figures/Figure.h"
#include "tools/assetgen/figures/Ink.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Gives each kind of layer two functions, found by its word in layerKinds(): one checks the
// layer's words and tells its box, the other draws it. Mistakes go to context.fail(), and the
// files, fonts and clip art used are noted in context.inputs when that is set. Some draw functions
// read the words again without checking them, so a layer must have passed its box function before
// it is drawn. Loaded SVG documents and glyph faces are cached per thread, which keeps the second
// reading cheap. A "use" layer loads another composition and draws it through the same context.
void setColour(cairo_t* cr, engine::Color4 c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// The fallback word goes through the palette as well, so a default such as "@cream" fails if the
// palette lacks it. After a failure the caller still gets a default colour and can go on to report
// further mistakes.
engine::Color4 colourOption(const Layer& layer, const std::string& name, const std::string& otherwise,
                            LayerContext& context) {
    std::string word = layer.option(name, otherwise);
    auto colour = context.resources.palette.colour(word);
    if (!colour) context.fail("the colour \"" + word + "\" is neither @name of the palette nor #RRGGBB[AA]");
    return colour.value_or(engine::Color4{});
}

bool needArgs(const Layer& layer, std::size_t count, const char* form, LayerContext& context) {
    if (layer.args.size() == count) return true;
    context.fail(std::string("expected: ") + form);
    return false;
}

// ---- SVG: our own drawings and Debian's clip art ----

// A loaded SVG document and the box of what it draws.
struct SvgDocument {
    // The struct owns one reference to the handle. Keep it behind a shared_ptr, since a plain copy
    // would release that reference twice.
    RsvgHandle* handle = nullptr;
    RsvgRectangle area{};  // the part drawn, in the document's own viewport
    RsvgRectangle viewport{};
    std::string element;  // "#id" when only one element is drawn
    ~SvgDocument() {
        if (handle) g_object_unref(handle);
    }
};

// Documents are kept per thread (a handle is not shared across threads), by text and part.
std::shared_ptr<SvgDocument> loadSvg(const std::string& text, const std::string& element, bool crop,
                                     LayerContext& context) {
    thread_local std::map<std::pair<std::string, std::string>, std::shared_ptr<SvgDocument>> cache;
    auto key = std::make_pair(text, element);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto doc = std::make_shared<SvgDocument>();
    GError* error = nullptr;
    doc->handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!doc->handle) {
        context.fail(std::string("the SVG cannot be read: ") + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return nullptr;
    }
    // This turns physical units into pixels, so it must be set before any size is asked for: at 96
    // dpi a width of 25.4mm is 96 pixels.
    rsvg_handle_set_dpi(doc->handle, 96);
    gdouble w = 0, h = 0;
    // Without a size in pixels of its own, the document takes that of its viewBox, so one with
    // only viewBox="0 0 24 24" becomes 24 by 24. With no viewBox either, it is taken as 100 by
    // 100.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(doc->handle, &w, &h)) {
        gboolean hasWidth, hasHeight, hasViewBox;
        RsvgLength width, height;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(doc->handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                             &viewBox);
        w = hasViewBox ? viewBox.width : 100;
        h = hasViewBox ? viewBox.height : 100;
    }
    doc->viewport = {0, 0, w, h};
    doc->area = doc->viewport;
    doc->element = element;
    // Here the box shrinks to the ink. A drawing with ink 40 by 20 at (30, 10) on a 100 by 100
    // page gets the area (30, 10, 40, 20), while the viewport stays 100 by 100 so that the scale
    // does not change. A null id measures the whole document.
    if (crop || !element.empty()) {
        RsvgRectangle ink{}, logical{};
        const char* id = element.empty() ? nullptr : element.c_str();
        if (!rsvg_handle_get_geometry_for_layer(doc->handle, id, &doc->viewport, &ink, &logical, &error)) {
            context.fail(std::string("the SVG part ") + (id ? id : "") +
                         " cannot be measured: " + (error ? error->message : "unknown error"));
            if (error) g_error_free(error);
            return nullptr;
        }
        doc->area = ink;
    }
    // Without a width and a height there is nothing to place or scale the layer by, so this counts
    // as a mistake.
    if (doc->area.width <= 0 || doc->area.height <= 0) {
        context.fail("the SVG draws nothing");
        return nullptr;
    }
    // Only documents that passed every check are kept. A bad one is read and reported again each
    // time it is asked for.
    cache[key] = doc;
    return doc;
}

// A null document has already been reported through context.fail(), so an empty box is enough
// here.
Box svgBox(const std::shared_ptr<SvgDocument>& doc) { return doc ? Box{doc->area.width, doc->area.height} : Box{}; }

// Both calls get the full viewport, and a single element is drawn where it lies in the document.
// That is why drawSvg() can shift by the area's corner in either case.
void renderSvg(cairo_t* cr, const SvgDocument& doc) {
    GError* error = nullptr;
    if (doc.element.empty())
        rsvg_handle_render_document(doc.handle, cr, &doc.viewport, &error);
    else
        rsvg_handle_render_layer(doc.handle, cr, doc.element.c_str(), &doc.viewport, &error);
    if (error) g_error_free(error);
}

// librsvg draws on a context of its own: a document it fails to render leaves its drawing
// state open, which on `cr` would swallow every later layer. It cannot size the group of an
// element with its own opacity under some turns, so a turned document is drawn upright at the
// size it will have in pixels, then laid on turned.
void drawSvg(cairo_t* cr, const SvgDocument& doc) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // With both cross terms zero the matrix only scales, mirrors or moves, and librsvg can draw
    // straight to the target.
    if (m.xy == 0 && m.yx == 0) {
        // The group target is the surface that drawing goes to now, even between a push and a pop
        // of a group. The new context takes over the matrix but not the clip or other state of
        // `cr`.
        cairo_t* own = cairo_create(cairo_get_group_target(cr));
        cairo_set_matrix(own, &m);
        cairo_translate(own, -doc.area.x, -doc.area.y);
        renderSvg(own, doc);
        cairo_destroy(own);
        return;
    }
    // These are the lengths of the turned unit vectors, so the scale without the turn: scale 2
    // turned by 30 degrees has xx = 1.732 and yx = 1, and hypot gives 2.
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    // A scale of zero shows nothing, and 1 / sx below would divide by it.
    if (sx <= 0 || sy <= 0) return;
    const int margin = 2;
    // An area of 50 by 20 at scale 2 gets a bitmap of 104 by 44. The clear margin leaves room for
    // soft edges once the bitmap is turned.
    cairo_surface_t* upright =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(doc.area.width * sx)) + 2 * margin,
                                   static_cast<int>(std::ceil(doc.area.height * sy)) + 2 * margin);
    cairo_t* own = cairo_create(upright);
    cairo_translate(own, margin, margin);
    cairo_scale(own, sx, sy);
    cairo_translate(own, -doc.area.x, -doc.area.y);
    renderSvg(own, doc);
    cairo_destroy(own);
    cairo_save(cr);
    // The bitmap is already at its size in pixels, so the scale is taken out of the matrix and the
    // turn stays. The shift by the margin then puts the area's corner back at the origin.
    cairo_scale(cr, 1 / sx, 1 / sy);
    cairo_translate(cr, -margin, -margin);
    cairo_set_source_surface(cr, upright, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(upright);
}

// Our own drawing: an SVG file under the art folder, its "@name" colours from the palette.
std::shared_ptr<SvgDocument> ownSvg(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 1, "svg <file under the art folder>", context)) return nullptr;
    std::string path = (fs::path(context.resources.artRoot) / layer.args[0]).string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        context.fail("no drawing \"" + layer.args[0] + "\" in the art folder");
        return nullptr;
    }
    // Noted once the file is known to exist, and before its text is read, so a drawing with a bad
    // colour name still counts as an input.
    if (context.inputs) context.inputs->files.insert(path);
    std::string error;
    // The colours go in before the text reaches loadSvg(), so the cached document belongs to these
    // very colours and another palette gives another entry.
    std::string text = context.resources.palette.substitute(engine::readWholeText(path).value_or(""), error);
    if (!error.empty()) {
        context.fail(layer.args[0] + ": " + error);
        return nullptr;
    }
    return loadSvg(text, layer.option("part"), layer.has("crop"), context);
}

// Debian's clip art: only files whose own metadata says public domain.
std::shared_ptr<SvgDocument> clipArt(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 1, "clipart <file under the clip art folder>", context)) return nullptr;
    const std::string& file = layer.args[0];
    std::string path = (fs::path(context.resources.clipartRoot) / file).string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        context.fail("no clip art \"" + file + "\" (is openclipart-svg installed?)");
        return nullptr;
    }
    std::string text = engine::readWholeText(path).value_or("");
    // The licence is checked and the credit noted only while inputs are being gathered. A call
    // without them goes straight to loading, so the check has to come first.
    if (context.inputs) {
        ClipArtInfo info = readClipArtInfo(text);
        if (!info.publicDomain) {
            context.fail("the clip art \"" + file + "\" is not marked public domain in its metadata");
            return nullptr;
        }
        context.inputs->files.insert(path);
        context.inputs->clipart[file] = info;
    }
    // Clip art is always cropped, so its box is the ink and not the page around it.
    return loadSvg(text, layer.option("part"), true, context);
}

// Inline SVG markup in the composition's own coordinates (or in its own "box=w,h").
std::string shapeDocument(const Layer& layer, LayerContext& context, Box& box) {
    if (!needArgs(layer, 1, "shape '<svg elements>' [box=w,h]", context)) return {};
    // The canvas is the default, and it is set before "box=" is read so that a bad value still
    // leaves the caller a usable box.
    box = context.canvas;
    if (layer.has("box")) {
        std::vector<double> v;
        if (!parseNumbers(layer.option("box"), v) || v.size() != 2 || v[0] <= 0 || v[1] <= 0) {
            context.fail("box= takes <width>,<height>");
            return {};
        }
        box = {v[0], v[1]};
    }
    std::string error;
    std::string markup = context.resources.palette.substitute(layer.args[0], error);
    // The document is still put together after a bad colour name, so callers must look at
    // context.error before they load it.
    if (!error.empty()) context.fail(error);
    std::ostringstream doc;
    // The viewBox repeats the size, so one unit of the markup is one pixel: "box=40,20" gives
    // width 40, height 20 and viewBox "0 0 40 20".
    doc << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        << box.width << "\" height=\"" << box.height << "\" viewBox=\"0 0 " << box.width << " " << box.height << "\">"
        << markup << "</svg>";
    return doc.str();
}

// ---- Text and emoji ----

std::shared_ptr<GlyphFace> textFace(const Layer& layer, LayerContext& context) {
    std::string name = layer.option("font");
    auto it = context.resources.fonts.find(name);
    if (it == context.resources.fonts.end()) {
        context.fail("font= names one of the pack's fonts (as \"Marker_Felt.ttf\"), not \"" + name + "\"");
        return nullptr;
    }
    auto face = glyphFace(it->second);
    if (!face) context.fail("the font \"" + it->second + "\" cannot be read");
    if (context.inputs && face) {
        context.inputs->files.insert(it->second);
        // Keyed by the system path with the pack's name as the value. creditsText() compares that
        // path with the shipped fonts.
        context.inputs->fonts[it->second] = name;
    }
    return face;
}

// Returns 0 after a failure, which cannot be mistaken for a size because sizes must be above zero.
double sizeOption(const Layer& layer, LayerContext& context) {
    std::vector<double> v;
    if (!parseNumbers(layer.option("size"), v) || v.size() != 1 || v[0] <= 0) {
        context.fail("size= takes the text's size in pixels");
        return 0;
    }
    return v[0];
}

Box textBox(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 1, "text '<text>' font=<pack font> size=<px> [fill=] [stroke=<colour>:<width>]", context))
        return {};
    auto face = textFace(layer, context);
    double size = sizeOption(layer, context);
    // The colour is not needed for the box. The call is here so that a bad "fill=" is reported by
    // the check and not first met when drawing.
    colourOption(layer, "fill", "#FFFFFF", context);
    if (!face || size <= 0 || !context.error.empty()) return {};
    GlyphBox ink = face->measure(layer.args[0], size);
    double stroke = 0;
    std::string strokeWord = layer.option("stroke");
    if (!strokeWord.empty()) {
        // The last colon parts the colour from the width, so "@ink:3" gives "@ink" and 3.
        auto colon = strokeWord.rfind(':');
        std::vector<double> v;
        if (colon == std::string::npos || !parseNumbers(strokeWord.substr(colon + 1), v) || v.size() != 1) {
            context.fail("stroke= takes <colour>:<width>");
            return {};
        }
        if (!context.resources.palette.colour(strokeWord.substr(0, colon))) context.fail("bad stroke colour");
        stroke = v[0];
    }
    // The stroke shows on every side: ink of 100 by 30 with a stroke of 4 needs 108 by 38.
    return {ink.width + 2 * stroke, ink.height + 2 * stroke};
}

void drawText(cairo_t* cr, const Layer& layer, LayerContext& context) {
    auto face = textFace(layer, context);
    double size = sizeOption(layer, context);
    if (!face) return;
    GlyphBox ink = face->measure(layer.args[0], size);
    double stroke = 0;
    engine::Color4 strokeColour{};
    std::string strokeWord = layer.option("stroke");
    if (!strokeWord.empty()) {
        auto colon = strokeWord.rfind(':');
        stroke = std::stod(strokeWord.substr(colon + 1));
        strokeColour = context.resources.palette.colour(strokeWord.substr(0, colon)).value_or(engine::Color4{});
    }
    // Moves the pen so that the stroked ink starts at the origin. With ink.left = 2, ink.top = -30
    // and a stroke of 4, the pen goes to (2, 34), and the ink's corner lands on (4, 4).
    double x = stroke - ink.left, y = stroke - ink.top;
    if (stroke > 0) {
        face->path(cr, layer.args[0], size, x, y);
        setColour(cr, strokeColour);
        // Cairo centres a line on the outline, so half of it falls inside the letters. Doubling
        // the width leaves the full stroke outside, and the fill drawn next covers the inner half.
        cairo_set_line_width(cr, stroke * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // cairo_stroke() clears the path, so the fill needs it built again.
    face->path(cr, layer.args[0], size, x, y);
    setColour(cr, colourOption(layer, "fill", "#FFFFFF", context));
    cairo_fill(cr);
}

std::shared_ptr<GlyphFace> emojiFace(LayerContext& context) {
    std::string path = emojiFontPath(context.resources);
    auto face = path.empty() ? nullptr : glyphFace(path);
    if (!face) context.fail(std::string("the emoji font ") + style::emojiFont + " is not found or not readable");
    if (context.inputs && face) {
        context.inputs->files.insert(path);
        // Turns on the colour emoji section in creditsText().
        context.inputs->emoji = true;
    }
    return face;
}

Box emojiBox(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 1, "emoji '<emoji>' size=<px>", context)) return {};
    auto face = emojiFace(context);
    double size = sizeOption(layer, context);
    if (!face || size <= 0) return {};
    GlyphBox ink = face->measure(layer.args[0], size);
    // A glyph without ink has no width, and this is how a missing emoji is noticed.
    if (ink.width <= 0) context.fail("the emoji font has no glyph for \"" + layer.args[0] + "\"");
    return {ink.width, ink.height};
}

void drawEmoji(cairo_t* cr, const Layer& layer, LayerContext& context) {
    auto face = emojiFace(context);
    double size = sizeOption(layer, context);
    if (!face) return;
    GlyphBox ink = face->measure(layer.args[0], size);
    // The ink may start left of the pen and mostly lies above the baseline, so the pen is moved by
    // the opposite amount to bring the ink's corner to the origin.
    face->show(cr, layer.args[0], size, -ink.left, -ink.top);
}

// ---- Whole-canvas paints ----

void drawGradient(cairo_t* cr, const Layer& layer, LayerContext& context) {
    std::vector<double> g;
    // The words and the count of numbers are taken as right here, since gradientBox() has checked
    // them: four numbers for "linear", three for "radial". The radial form starts from a circle of
    // radius 0 at the same centre.
    parseNumbers(layer.args[1], g);
    cairo_pattern_t* pattern = layer.args[0] == "linear" ? cairo_pattern_create_linear(g[0], g[1], g[2], g[3])
                                                         : cairo_pattern_create_radial(g[0], g[1], 0, g[0], g[1], g[2]);
    for (std::size_t i = 2; i < layer.args.size(); ++i) {
        const std::string& stop = layer.args[i];
        auto colon = stop.rfind(':');
        auto colour = context.resources.palette.colour(stop.substr(0, colon)).value_or(engine::Color4{});
        double offset = std::stod(stop.substr(colon + 1));
        cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0,
                                          colour.a / 255.0);
    }
    cairo_set_source(cr, pattern);
    // The whole canvas is painted. Beyond the gradient's ends cairo carries on with the outermost
    // colours.
    cairo_rectangle(cr, 0, 0, context.canvas.width, context.canvas.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

Box gradientBox(const Layer& layer, LayerContext& context) {
    const char* form = "gradient linear x0,y0,x1,y1 | radial cx,cy,r  <colour>:<offset>...";
    std::vector<double> g;
    // The count comes first so that args[0] and args[1] exist when they are read. At least four
    // words means at least two colour stops.
    if (layer.args.size() < 4 || (layer.args[0] != "linear" && layer.args[0] != "radial") ||
        !parseNumbers(layer.args[1], g) || g.size() != (layer.args[0] == "linear" ? 4u : 3u)) {
        context.fail(std::string("expected: ") + form);
        return {};
    }
    for (std::size_t i = 2; i < layer.args.size(); ++i) {
        const std::string& stop = layer.args[i];
        auto colon = stop.rfind(':');
        std::vector<double> offset;
        if (colon == std::string::npos || !context.resources.palette.colour(stop.substr(0, colon)) ||
            !parseNumbers(stop.substr(colon + 1), offset) || offset.size() != 1) {
            context.fail("the gradient stop \"" + stop + "\" is not <colour>:<offset>");
            return {};
        }
    }
    return context.canvas;
}

// ---- The interface's rounded panels ----

engine::Color4 mixColour(engine::Color4 a, engine::Color4 b, double t) {
    // The channels are ints here, so a step down works too: from 200 towards 0 at t = 0.38 gives
    // 124. Keep t within 0 to 1 or the result may not fit a byte. The alpha is that of `a`.
    auto m = [t](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), a.a};
}

Box panelBox(const Layer& layer, LayerContext& context) {
    std::vector<double> v;
    if (layer.args.size() != 1 || !parseNumbers(layer.args[0], v) || v.size() != 2 || v[0] <= 0 || v[1] <= 0) {
        context.fail("expected: panel <width>,<height> fill=<colour> [radius=] [lip=] [gloss=]");
        return {};
    }
    // Called for its error message only; drawPanel() looks the colour up again.
    colourOption(layer, "fill", "@cream", context);
    for (const char* name : {"radius", "lip", "gloss"}) {
        std::vector<double> n;
        if (layer.has(name) && (!parseNumbers(layer.option(name), n) || n.size() != 1))
            context.fail(std::string(name) + "= takes one number");
    }
    return {v[0], v[1]};
}

// A rounded body lit from above: lighter at the top, a darker lip along the bottom, a gloss
// band across the upper half. Every button, bar and tile of the interface is one of these.
void drawPanel(cairo_t* cr, const Layer& layer, LayerContext& context) {
    // Used here to read the size again from the layer's words.
    Box box = panelBox(layer, context);
    engine::Color4 base = colourOption(layer, "fill", "@cream", context);
    std::vector<double> n;
    auto option = [&](const char* name, double otherwise) {
        return layer.has(name) && parseNumbers(layer.option(name), n) ? n[0] : otherwise;
    };
    // The defaults follow the shorter side, so a panel of 200 by 60 gets a radius of 16.8 and a
    // lip of 4.8, which leaves a body 55.2 high.
    const double radius = option("radius", std::min(box.width, box.height) * 0.28);
    const double lip = option("lip", std::min(box.width, box.height) * 0.08);
    const double gloss = option("gloss", 0.35);
    const engine::Color4 white{255, 255, 255, 255}, black{0, 0, 0, 255};
    auto set = [&](engine::Color4 c, double alpha) {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha * c.a / 255.0);
    };
    // The lip: the whole shape in the dark shade, the body drawn over it a little higher.
    figures::roundedBox(cr, 0, 0, box.width, box.height, radius);
    set(mixColour(base, black, 0.38), 1);
    cairo_fill(cr);
    double bodyHeight = box.height - lip;
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, bodyHeight);
    engine::Color4 top = mixColour(base, white, 0.28), bottom = mixColour(base, black, 0.12);
    // Both ends carry the alpha of the fill, so a see-through colour stays so over the whole body.
    cairo_pattern_add_color_stop_rgba(body, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0, base.a / 255.0);
    cairo_pattern_add_color_stop_rgba(body, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0, base.a / 255.0);
    figures::roundedBox(cr, 0, 0, box.width, bodyHeight, radius);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    if (gloss > 0) {
        // Keeps the gloss at least 3 pixels off the sides. In the 200 by 60 panel the inset is
        // 16.8 * 0.35 = 5.88, so the band is 188.24 wide and its corners have a radius of 10.92.
        double inset = std::max(3.0, radius * 0.35);
        figures::roundedBox(cr, inset, inset * 0.6, box.width - 2 * inset, bodyHeight * 0.42,
                            std::max(1.0, radius - inset));
        // The shine ends slightly below the band's own height and falls to 15% of its strength
        // there, so the band keeps a faint lower edge.
        cairo_pattern_t* shine = cairo_pattern_create_linear(0, 0, 0, bodyHeight * 0.45);
        cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, gloss);
        cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, gloss * 0.15);
        cairo_set_source(cr, shine);
        cairo_fill(cr);
        cairo_pattern_destroy(shine);
    }
}

// ---- Another composition as a layer ----

Variables useVariables(const Layer& layer, const LayerContext& context) {
    Variables variables;
    // Options that place the layer or add an effect belong to the layer itself. The others are
    // handed to the used composition as its variables.
    for (const auto& [name, value] : layer.options)
        if (!placementOptions().count(name) && !effectOptions().count(name)) variables[name] = value;
    // emplace() leaves existing names alone, so a value written on the layer wins over the one
    // from context.size.
    for (const auto& [name, value] : context.size) variables.emplace(name, value);
    return variables;
}

Box useBox(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 1, "use <composition> [name=value]...", context)) return {};
    // Without a limit, a composition that uses itself would be loaded again and again without end.
    if (context.depth > 8) {
        context.fail("\"use\" nests deeper than 8 (does a composition use itself?)");
        return {};
    }
    auto used = loadComposition(layer.args[0], useVariables(layer, context), context);
    if (!used) return {};
    // While checking, what the used composition draws is checked (and its files noted) too.
    if (context.inputs) checkLayersOf(*used, context);
    // A composition without a design size of its own fills the canvas of the one that uses it.
    return used->designWidth > 0 ? Box{used->designWidth, used->designHeight} : context.canvas;
}

void drawUse(cairo_t* cr, const Layer& layer, LayerContext& context) {
    // Loaded with the same variables as in useBox(), so the drawing matches the box told there.
    auto used = loadComposition(layer.args[0], useVariables(layer, context), context);
    if (used) drawLayersOf(cr, *used, context);
}

// ---- Our own characters ----

Box figureLayerBox(const Layer& layer, LayerContext& context) {
    if (!needArgs(layer, 2, "figure <character> <pose>", context)) return {};
    const std::string& character = layer.args[0];
    const std::string& pose = layer.args[1];
    if (!figureExtents(character, pose)) {
        // An empty list of poses means the character itself is unknown; otherwise only the pose is
        // wrong. Each name is added with a space before it, and substr(1) drops the first of
        // these.
        std::string known;
        for (auto name : figurePoses(character)) known.append(" ").append(name);
        std::string message = known.empty() ? "no character \"" + character + "\" (scientist, guard)"
                                            : "no pose \"" + pose + "\" of the " + character;
        if (!known.empty()) message += " (" + known.substr(1) + ")";
        context.fail(message);
        return {};
    }
    // All the missing colours are reported, as the loop goes on after a failure.
    for (const auto& name : missingFigureColours(context.resources.palette, character, pose)) {
        std::string message = "the palette has no colour \"@";
        message.append(name).append("\" that the ").append(character).append(" is drawn in");
        context.fail(message);
    }
    // Each pose gets the same square whatever its extents, so a change of pose does not change the
    // layer's size.
    return {figureBox, figureBox};
}

}  // namespace

// Each part between commas is an expression, so "10,20" gives 10 and 20. Empty text fails, while a
// comma at the very end adds no part. After a failure `out` may hold the numbers read before it.
bool parseNumbers(const std::string& text, std::vector<double>& out) {
    out.clear();
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        double value = 0;
        if (!evaluateExpression(part, value)) return false;
        out.push_back(value);
    }
    return !out.empty();
}

// useVariables() holds back the names in this set and the next one, so a name added to either can
// no longer be a variable of a "use" layer.
const std::set<std::string>& placementOptions() {
    static const std::set<std::string> names{"at",     "anchor",  "scale",  "fit",  "width",
                                             "height", "stretch", "rotate", "flip", "flip-y"};
    return names;
}

const std::set<std::string>& effectOptions() {
    static const std::set<std::string> names{"tint", "outline", "shadow", "figure", "blur", "opacity"};
    return names;
}

// The table is built on the first call and then shared, so the functions in it keep no state of
// their own and work from the layer and context passed in. Each entry gives the box function, the
// draw function and the options special to that kind.
const std::map<std::string, LayerKind>& layerKinds() {
    static const std::map<std::string, LayerKind> kinds{
        {"fill",
         {[](const Layer& layer, LayerContext& context) {
              if (needArgs(layer, 1, "fill <colour>", context) && !context.resources.palette.colour(layer.args[0]))
                  context.fail("the colour \"" + layer.args[0] + "\" is neither @name nor #RRGGBB[AA]");
              // The canvas is returned after a failure as well; the mistake is carried by
              // context.error and not by the box.
              return context.canvas;
          },
          [](cairo_t* cr, const Layer& layer, LayerContext& context) {
              setColour(cr, context.resources.palette.colour(layer.args[0]).value_or(engine::Color4{}));
              cairo_rectangle(cr, 0, 0, context.canvas.width, context.canvas.height);
              cairo_fill(cr);
          },
          {}}},
        {"gradient", {gradientBox, drawGradient, {}}},
        {"shape",
         {[](const Layer& layer, LayerContext& context) {
              Box box;
              std::string doc = shapeDocument(layer, context, box);
              // Loading the markup during the check brings out broken SVG early. After an earlier
              // error the text may be empty or hold unreplaced colours, so it is not tried.
              if (context.error.empty()) loadSvg(doc, "", false, context);
              return box;
          },
          [](cairo_t* cr, const Layer& layer, LayerContext& context) {
              Box box;
              // The same text is built again, so on the thread that ran the check the document
              // comes from the cache.
              auto doc = loadSvg(shapeDocument(layer, context, box), "", false, context);
              if (doc) drawSvg(cr, *doc);
          },
          {"box"}}},
        {"svg",
         {[](const Layer& layer, LayerContext& context) { return svgBox(ownSvg(layer, context)); },
          [](cairo_t* cr, const Layer& layer, LayerContext& context) {
              if (auto doc = ownSvg(layer, context)) drawSvg(cr, *doc);
          },
          {"part", "crop"}}},
        {"clipart",
         {[](const Layer& layer, LayerContext& context) { return svgBox(clipArt(layer, context)); },
          [](cairo_t* cr, const Layer& layer, LayerContext& context) {
              if (auto doc = clipArt(layer, context)) drawSvg(cr, *doc);
          },
          {"part"}}},
        {"text", {textBox, drawText, {"font", "size", "fill", "stroke"}}},
        {"emoji", {emojiBox, drawEmoji, {"size"}}},
        {"panel", {panelBox, drawPanel, {"fill", "radius", "lip", "gloss"}}},
        {"use", {useBox, drawUse, {}, true}},
        {"figure",
         {figureLayerBox,
          [](cairo_t* cr, const Layer& layer, LayerContext& context) {
              drawFigure(cr, context.resources.palette, layer.args[0], layer.args[1]);
          },
          {}}},
    };
    return kinds;
}

}  // namespace assetgen
