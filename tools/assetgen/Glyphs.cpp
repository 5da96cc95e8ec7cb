// Glyphs.cpp: HarfBuzz shaping over FreeType faces, drawn through cairo's FreeType font faces.
#include "tools/assetgen/Glyphs.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <map>
#include <vector>

namespace assetgen {

// Shapes text with HarfBuzz and hands the placed glyphs to cairo to measure, trace or draw. One
// font file is opened as two FreeType faces, because shaping relies on a size that stays put while
// cairo changes the size of the face it draws with. measure(), path() and show() each call
// select() and then shape() with the same arguments, so a measured box fits what is drawn later.
// Callers get faces from glyphFace(), which keeps them for the thread that asked.
struct GlyphFace::Data {
    FT_Library library = nullptr;
    FT_Face face = nullptr;       // shaped by HarfBuzz, at its one size
    FT_Face drawnFace = nullptr;  // drawn by cairo, which sets its size as it needs
    hb_font_t* font = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    bool fixedSize = false;  // a bitmap font (emoji): glyphs come in one size and are scaled
    double unitsPerPixel = 64;

    // The fonts built on the faces go first, then the faces, then the library that owns them. The
    // null checks matter because load() can give up with only some of these made.
    ~Data() {
        if (cairoFace) cairo_font_face_destroy(cairoFace);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
        if (drawnFace) FT_Done_Face(drawnFace);
        if (library) FT_Done_FreeType(library);
    }

    // Glyphs of `text` laid out at `size` pixels from (x, y).
    std::vector<cairo_glyph_t> shape(const std::string& text, double size, double x, double y) const {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.c_str(), static_cast<int>(text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // HarfBuzz positions are in 1/64 pixel at the nominal size. With a nominal size of 100 and
        // `size` 20 the scale is 20 / 6400 = 0.003125, so an advance of 3200 becomes 10 pixels.
        double scale = size / (unitsPerPixel * nominalSize());
        std::vector<cairo_glyph_t> glyphs;
        double penX = x, penY = y;
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, `codepoint` holds a glyph index and no longer a character. HarfBuzz
            // counts y upwards and cairo downwards, hence the minus signs.
            glyphs.push_back({info[i].codepoint, penX + pos[i].x_offset * scale, penY - pos[i].y_offset * scale});
            penX += pos[i].x_advance * scale;
            penY -= pos[i].y_advance * scale;
        }
        hb_buffer_destroy(buffer);
        return glyphs;
    }
    double nominalSize() const { return fixedSize ? static_cast<double>(face->size->metrics.y_ppem) : 100.0; }

    void select(cairo_t* cr, double size) const {
        cairo_set_font_face(cr, cairoFace);
        cairo_set_font_size(cr, size);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting would snap shapes and metrics to whole pixels, and they would no longer match
        // the linearly scaled positions from shape().
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
};

GlyphFace::GlyphFace(std::unique_ptr<Data> data) : data_(std::move(data)) {}
GlyphFace::~GlyphFace() = default;

std::shared_ptr<GlyphFace> GlyphFace::load(const std::string& path) {
    // Each early return below frees what was made so far through ~Data.
    auto data = std::make_unique<Data>();
    if (FT_Init_FreeType(&data->library) != 0) return nullptr;
    if (FT_New_Face(data->library, path.c_str(), 0, &data->face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(data->face) && data->face->num_fixed_sizes > 0) {
        data->fixedSize = true;
        if (FT_Select_Size(data->face, 0) != 0) return nullptr;
    } else if (FT_Set_Char_Size(data->face, 0, 100 * 64, 72, 72) != 0) {
        return nullptr;
    }
    // The HarfBuzz font takes its scale from the face's current size, so the size must be set
    // before this.
    data->font = hb_ft_font_create_referenced(data->face);
    if (FT_New_Face(data->library, path.c_str(), 0, &data->drawnFace) != 0) return nullptr;
    data->cairoFace = cairo_ft_font_face_create_for_ft_face(data->drawnFace, data->fixedSize ? FT_LOAD_COLOR : 0);
    if (cairo_font_face_status(data->cairoFace) != CAIRO_STATUS_SUCCESS) return nullptr;
    return std::shared_ptr<GlyphFace>(new GlyphFace(std::move(data)));
}

GlyphBox GlyphFace::measure(const std::string& text, double size) const {
    // Extents need a context, but nothing is drawn, so one pixel is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    data_->select(cr, size);
    auto glyphs = data_->shape(text, size, 0, 0);
    cairo_text_extents_t extents{};
    cairo_glyph_extents(cr, glyphs.data(), static_cast<int>(glyphs.size()), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return {extents.x_bearing, extents.y_bearing, extents.width, extents.height};
}

void GlyphFace::path(cairo_t* cr, const std::string& text, double size, double x, double y) const {
    data_->select(cr, size);
    auto glyphs = data_->shape(text, size, x, y);
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

void GlyphFace::show(cairo_t* cr, const std::string& text, double size, double x, double y) const {
    data_->select(cr, size);
    auto glyphs = data_->shape(text, size, x, y);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

std::shared_ptr<GlyphFace> glyphFace(const std::string& path) {
    thread_local std::map<std::string, std::shared_ptr<GlyphFace>> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    auto face = GlyphFace::load(path);
    // A null result is kept too, so a file that failed is not tried again on this thread.
    faces[path] = face;
    return face;
}

}  // namespace assetgen
