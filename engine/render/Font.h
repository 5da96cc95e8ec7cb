// Font: typefaces read from font files, text laid out in lines (wrapping, kerning, explicit
// line breaks) and laid-out text rasterised into pixels with colour, outline and bold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/services/Image.h"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

// One glyph of a line: the face's glyph index and its pen position from the line's start.
struct PlacedGlyph {
    unsigned index = 0;
    float x = 0;
};

struct TextLine {
    std::string text;  // UTF-8, without the spaces where it was broken
    float width = 0;   // advance width
    // Where the line sits in its box: left edge, and top edge measured down from the box's top.
    float x = 0;
    float top = 0;
    std::vector<PlacedGlyph> glyphs;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float fontSize = 0;
    float lineHeight = 0;
    float ascender = 0;   // above the baseline
    float descender = 0;  // below the baseline, positive
    bool bold = false;    // synthetic bold: thicker strokes, each glyph a little wider
    Size size;            // widest line by the height of all lines

    bool empty() const { return lines.empty(); }
};

// How rasterised text looks. The text is drawn over its outline.
struct TextStyle {
    Color4 color{255, 255, 255, 255};
    Color4 outlineColor{0, 0, 0, 255};
    float outlineWidth = 0;  // pixels; 0 draws no outline
};

// Rasterised text: the box the lines were placed in, with `margin` pixels of room on every
// side for the outline, the bold strokes and overhanging glyphs.
struct TextRaster {
    Image image;
    int margin = 0;
};

// Moves each line inside `box` (widths and heights in pixels, y measured down from the top).
void alignLines(TextLayout& layout, Size box, HorizontalAlign horizontal, VerticalAlign vertical);

struct FontLibrary;

// One face of a font file. Fonts are used from the main thread only (which may hand the
// rendering of glyphs to workers, each with a face of its own).
class Font {
public:
    struct Face;  // the typeface behind the font, known to Font.cpp only

    Font(std::unique_ptr<Face> face, std::string path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The resolved path of the font file.
    const std::string& path() const { return path_; }
    bool hasKerning() const;

    // Lines of `text` at `fontSize` pixels, left and top aligned in a box of their own size.
    // A positive `wrapWidth` breaks lines between words, and inside a word that is wider than
    // it; "\n" always breaks.
    TextLayout layout(const std::string& text, float fontSize, float wrapWidth = 0, bool bold = false);
    Size measure(const std::string& text, float fontSize, float wrapWidth = 0, bool bold = false) {
        return layout(text, fontSize, wrapWidth, bold).size;
    }
    // Draws the lines into an image of `box` plus the margin; an empty image when there is
    // nothing to draw.
    TextRaster rasterize(const TextLayout& layout, const TextStyle& style, Size box);

    // Bytes held by glyphs rendered for earlier rasters (kept so that text drawn again, as a
    // dialogue typing out, does not render its glyphs again); bounded by `maxRenderedBytes`.
    // They are kept in two generations of half that each: once the newer is full it becomes
    // the older and the older is forgotten, and a glyph used again moves to the newer. So the
    // glyphs of a text being typed out survive, however much other text came before it.
    std::size_t renderedBytes() const { return renderedBytes_ + olderBytes_; }
    static constexpr std::size_t maxRenderedBytes = 2u << 20;

private:
    struct GlyphInfo {
        unsigned index = 0;
        long advance = 0;  // font units
    };
    // A glyph rendered at one size, boldness, outline (0: the glyph itself) and sub-pixel
    // pen offset (all 26.6 pixels).
    struct RenderedKey {
        unsigned index = 0;
        long size = 0, bolden = 0, outline = 0, offset = 0;
        bool operator==(const RenderedKey& o) const {
            return index == o.index && size == o.size && bolden == o.bolden && outline == o.outline &&
                   offset == o.offset;
        }
    };
    struct RenderedKeyHash {
        std::size_t operator()(const RenderedKey& k) const;
    };
    // Coverage, rows from the top, placed from the pen at the baseline.
    struct Rendered {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<std::uint8_t> coverage;
    };
    const GlyphInfo& glyph(char32_t code);
    // Kerning between two glyphs, in pixels at `scale`; asked of the face once a pair.
    float kerning(unsigned left, unsigned right, float scale);
    void setPixelSize(float fontSize);
    // The glyph itself and its outline (when `stroker`), rendered or from earlier rasters.
    std::pair<const Rendered*, const Rendered*> render(unsigned index, long bolden, long outline, long offset,
                                                       void* stroker);
    // Renders a glyph with `face` at the size set on it: its body, and its outline into
    // `border` when `stroker` is given. False when the face has no such outline glyph.
    static bool renderFresh(Face& face, void* stroker, unsigned index, long bolden, long offset, Rendered& body,
                            Rendered* border);
    // Keeps a rendered glyph under `key`; returns where it is kept.
    const Rendered* store(const RenderedKey& key, Rendered rendered);
    // Renders the glyphs of `layout` not kept yet side by side on the glyph workers, when
    // there are enough of them to be worth it (a new text, a label shrunk to a new size).
    void renderMissingSideBySide(const TextLayout& layout, int margin, long bolden, long outline);
    // A face of its own (with a library of its own) for a worker; put back when done.
    std::unique_ptr<Face> takeSpareFace();
    void putBackSpareFace(std::unique_ptr<Face> face);

    std::unique_ptr<Face> face_;
    std::string path_;
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
    // Unscaled kerning (font units) by pair of glyph indices, left in the high half.
    std::unordered_map<std::uint64_t, long> kernings_;
    // Looks `key` up in the newer generation, taking it over from the older; null when in
    // neither.
    const Rendered* kept(const RenderedKey& key);

    using RenderedMap = std::unordered_map<RenderedKey, Rendered, RenderedKeyHash>;
    RenderedMap rendered_, older_;
    std::size_t renderedBytes_ = 0, olderBytes_ = 0;
    long sizeSet_ = -1;  // 26.6 pixels
    std::mutex sparesMutex_;
    std::vector<std::unique_ptr<Face>> spares_;
};

// The faces already opened, by resolved font file path. A path is resolved through the
// runtime's file system when one is installed, else used as it stands.
class FontCache {
public:
    static FontCache& shared();

    // Null, with one log line, when the file is missing or is not a readable font.
    std::shared_ptr<Font> get(const std::string& path);
    void clear() { fonts_.clear(); }
    std::size_t size() const { return fonts_.size(); }

private:
    std::shared_ptr<FontLibrary> library();

    std::shared_ptr<FontLibrary> library_;
    std::map<std::string, std::shared_ptr<Font>> fonts_;
};

}  // namespace engine
