// Glyphs: text and colour emoji drawn onto cairo, shaped by HarfBuzz (so joined emoji
// sequences come out as one glyph) from FreeType faces.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace assetgen {

// The ink box of shaped text, from the pen's start on the baseline.
struct GlyphBox {
    double left = 0, top = 0, width = 0, height = 0;
};

// A face of one font file, for one thread. Null faces come from files FreeType cannot read.
class GlyphFace {
public:
    static std::shared_ptr<GlyphFace> load(const std::string& path);
    ~GlyphFace();
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;

    // The ink box of `text` at `size` pixels.
    GlyphBox measure(const std::string& text, double size) const;
    // Puts the glyph outlines of `text` into the current path, the pen at (x, y) on the baseline.
    void path(cairo_t* cr, const std::string& text, double size, double x, double y) const;
    // Draws `text` in the face's own colours (colour emoji), the pen at (x, y).
    void show(cairo_t* cr, const std::string& text, double size, double x, double y) const;

    struct Data;

private:
    explicit GlyphFace(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

// Faces are cached per thread and file, as FreeType faces must not be shared across threads.
std::shared_ptr<GlyphFace> glyphFace(const std::string& path);

}  // namespace assetgen
