// Font.cpp: FreeType faces, line breaking, and glyphs rasterised with outline and bold.
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/BandWorkers.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

// Turns text into lines of placed glyphs, and those lines into an RGBA picture with optional
// outline and bold. A font comes from the cache by path; layout() measures and breaks the text,
// alignLines() places the lines in a box, and rasterize() gathers coverage for fill and outline
// before colouring it. Rendered glyphs are kept in two generations keyed by size, boldness,
// outline and place within a pixel. A font has one current size shared by these steps, so each
// sets it before using the face. Large jobs are split over worker threads.
struct FontLibrary {
    FT_Library handle = nullptr;

    FontLibrary() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~FontLibrary() {
        if (handle) FT_Done_FreeType(handle);
    }
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
};

struct Font::Face {
    std::shared_ptr<FontLibrary> library;  // outlives the face
    FT_Face handle = nullptr;

    // This body runs before the members are destroyed, so the face is closed while its library is
    // still there.
    ~Face() {
        if (handle) FT_Done_Face(handle);
    }
};

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
// Rasters larger than this are refused rather than allocated.
constexpr long maxRasterPixels = 8192L * 8192L;

struct CodePoint {
    char32_t code = 0;
    std::size_t offset = 0;  // bytes into the text
    std::size_t length = 0;
};

// Malformed bytes decode one at a time as the replacement character. Decoded into room kept by
// the calling thread: a long text laid out again and again (a dialogue typing out, shrinking to
// fit) then allocates nothing large, which made the allocator tidy up in the middle of a frame.
std::vector<CodePoint>& decodeUtf8(const std::string& text) {
    // One buffer for each thread, so the reference returned holds only until the same thread
    // decodes again.
    thread_local std::vector<CodePoint> out;
    out.clear();
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char lead = bytes[i];
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        char32_t code = replacementCharacter;
        bool valid = length > 0 && i + length <= n;
        if (valid) {
            // The lead byte gives its low bits and each further byte six more: C3 A9 gives (0x03
            // << 6) | 0x29 = 0xE9.
            code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
            for (std::size_t k = 1; k < length && valid; ++k) {
                unsigned char next = bytes[i + k];
                valid = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            // The least code that may take each length. C0 80 would decode to 0, below 0x80, and
            // is refused as needlessly long; surrogates and codes past 0x10FFFF are refused as
            // well.
            static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (!valid) {
            code = replacementCharacter;
            // Only one byte is passed over, so the next is read as a fresh lead: E2 82 at the end
            // of a text gives two replacement characters.
            length = 1;
        }
        out.push_back({code, i, length});
        i += length;
    }
    return out;
}

bool isSpace(char32_t code) { return code == U' '; }

// The line being filled, with the pen where the next glyph goes.
struct LineBuilder {
    TextLine line;
    float pen = 0;
    // Glyph index of the last glyph added. It is 0 at the start of a line, for which kerning()
    // gives nothing.
    unsigned previous = 0;
    bool started = false;
    std::size_t byteBegin = 0, byteEnd = 0;
};

// Pixels that synthetic bold adds to a glyph's width, as FreeType's own synthetic bold does.
float boldStrength(float fontSize) { return fontSize / 24.0f; }

// Rounds down for negatives too, where plain division rounds towards zero: -1 gives -1, -64 gives
// -1 and -65 gives -2. This keeps the place within a pixel from 0 to 63.
int floorDiv64(long value) { return static_cast<int>(value >= 0 ? value / 64 : -((-value + 63) / 64)); }

// Where a glyph's pen stands in the raster, in 26.6 pixels: on quarter pixels, so that four
// renderings of a glyph serve every place it takes (1/64 pixel steps made nearly every letter
// of a new text a rendering of its own).
long penAt(int margin, const TextLine& line, const PlacedGlyph& placed) {
    // With margin 2 and a glyph at 10.3, 12.3 * 4 rounds to 49, and 49 * 16 = 784 is 12.25 pixels:
    // whole pixel 12, place 16. The place is thus 0, 16, 32 or 48.
    return std::lround((static_cast<float>(margin) + line.x + placed.x) * 4.0f) * 16;
}
// The pen's place within its pixel, in 26.6 pixels.
long placeWithinPixel(long pen) { return pen - static_cast<long>(floorDiv64(pen)) * 64; }

// Below this many glyphs to render, a raster renders them itself.
constexpr std::size_t glyphsWorthWorkers = 8;

// The workers that render glyphs for rasters of every font, started at their first use.
BandWorkers& glyphWorkers() {
    // The calling thread works too, hence one helper less: 8 hardware threads are cut to 4 and
    // give 3 helpers, and an unknown count of 0 gives none. BandWorkers::run() takes one caller at
    // a time, so two threads must not rasterise at once, even with different fonts.
    static BandWorkers workers(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) - 1);
    return workers;
}

// Keeps the strongest coverage where glyphs overlap.
void blit(std::vector<std::uint8_t>& coverage, int width, int height, const std::vector<std::uint8_t>& glyph,
          int glyphWidth, int rows, int left, int top) {
    for (int row = 0; row < rows; ++row) {
        const int y = top + row;
        if (y < 0 || y >= height) continue;
        // Cuts off the columns outside the raster: a glyph 10 wide at left -3 starts from its
        // column 3, and at left 95 in a width of 100 it stops before column 5.
        const int from = std::max(0, -left), to = std::min(glyphWidth, width - left);
        const std::uint8_t* source = glyph.data() + static_cast<std::size_t>(row) * glyphWidth;
        std::uint8_t* cell = coverage.data() + static_cast<std::size_t>(y) * width + left;
        for (int column = from; column < to; ++column) cell[column] = std::max(cell[column], source[column]);
    }
}

std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void alignLines(TextLayout& layout, Size box, HorizontalAlign horizontal, VerticalAlign vertical) {
    float blockHeight = layout.lineHeight * static_cast<float>(layout.lines.size());
    // A block taller than the box sticks out rather than shrinking: two lines of 20 centred in a
    // box of 30 start at -5.
    float top = vertical == VerticalAlign::Top      ? 0.0f
                : vertical == VerticalAlign::Bottom ? box.height - blockHeight
                                                    : (box.height - blockHeight) * 0.5f;
    for (TextLine& line : layout.lines) {
        // On whole pixels, so that a line that grows (a dialogue typing out, centred) moves its
        // glyphs by whole pixels: each keeps its place within a pixel, and so its rendering.
        line.x = horizontal == HorizontalAlign::Left    ? 0.0f
                 : horizontal == HorizontalAlign::Right ? std::round(box.width - line.width)
                                                        : std::round((box.width - line.width) * 0.5f);
        line.top = top;
        top += layout.lineHeight;
    }
}

Font::Font(std::unique_ptr<Face> face, std::string path) : face_(std::move(face)), path_(std::move(path)) {}

// Defined here, where Face is complete, because destroying a unique_ptr to it needs the whole
// type.
Font::~Font() = default;

bool Font::hasKerning() const { return FT_HAS_KERNING(face_->handle); }

std::size_t Font::RenderedKeyHash::operator()(const RenderedKey& k) const {
    std::size_t h = k.index;
    for (long part : {k.size, k.bolden, k.outline, k.offset}) h = h * 1000003u ^ static_cast<std::size_t>(part);
    return h;
}

const Font::Rendered* Font::kept(const RenderedKey& key) {
    // A glyph found only in the older generation is moved to the newer one, so glyphs in use
    // outlive the next change of generation and the others are dropped with it.
    auto found = rendered_.find(key);
    if (found != rendered_.end()) return &found->second;
    auto node = older_.extract(key);
    if (node.empty()) return nullptr;
    // The node moves as it is, so the glyph keeps its place in memory.
    const std::size_t bytes = node.mapped().coverage.size() + sizeof(Rendered);
    olderBytes_ -= bytes;
    renderedBytes_ += bytes;
    return &rendered_.insert(std::move(node)).position->second;
}

// Gives the fill and, with a stroker, the outline of one glyph, rendering them if they are not
// kept; both are null when the glyph has no usable outline. The pointers lead into the cache, so
// use them before the next call, which may drop a generation.
std::pair<const Font::Rendered*, const Font::Rendered*> Font::render(unsigned index, long bolden, long outline,
                                                                     long offset, void* stroker) {
    // A full newer generation becomes the older one, before anything is looked up, so that
    // neither glyph handed out below is forgotten while it is used.
    if (renderedBytes_ > maxRenderedBytes / 2) {
        older_ = std::move(rendered_);
        olderBytes_ = renderedBytes_;
        rendered_.clear();
        renderedBytes_ = 0;
    }
    // The fill's key has outline 0, so one fill serves every outline width.
    const RenderedKey fillKey{index, sizeSet_, bolden, 0, offset};
    const RenderedKey strokeKey{index, sizeSet_, bolden, outline, offset};
    const Rendered* fill = kept(fillKey);
    const Rendered* stroke = stroker ? kept(strokeKey) : nullptr;
    // When only one of the two is kept, both are rendered again and store() overwrites the old
    // one.
    if (fill && (!stroker || stroke)) return {fill, stroke};

    Rendered body, border;
    if (!renderFresh(*face_, stroker, index, bolden, offset, body, stroker ? &border : nullptr))
        return {nullptr, nullptr};
    const Rendered* keptBorder = stroker ? store(strokeKey, std::move(border)) : nullptr;
    return {store(fillKey, std::move(body)), keptBorder};
}

// Works only on what it is given and leaves the cache alone, so threads may run it side by side if
// each brings its own face and stroker. The face must already be set to the wanted size.
bool Font::renderFresh(Face& face, void* stroker, unsigned index, long bolden, long offset, Rendered& body,
                       Rendered* border) {
    FT_Face handle = face.handle;
    if (FT_Load_Glyph(handle, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (handle->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // Done before the glyph is copied out, so the stroker below follows the bold shape.
    if (bolden > 0) FT_Outline_Embolden(&handle->glyph->outline, bolden);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(handle->glyph, &glyph) != 0) return false;
    FT_Vector origin{offset, 0};
    // Renders a glyph (consumed) into a coverage.
    auto coverageOf = [&](FT_Glyph from, Rendered& out) {
        // The 1 lets FreeType replace `from` with the bitmap and free the old glyph. On failure
        // `from` is still the old glyph, so the FT_Done_Glyph below suits both cases and `out`
        // stays empty.
        if (FT_Glyph_To_Bitmap(&from, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
            const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(from)->bitmap;
            out.left = reinterpret_cast<FT_BitmapGlyph>(from)->left;
            out.top = reinterpret_cast<FT_BitmapGlyph>(from)->top;
            out.width = static_cast<int>(bitmap.width);
            out.rows = static_cast<int>(bitmap.rows);
            out.coverage.resize(static_cast<std::size_t>(out.width) * out.rows);
            for (int row = 0; row < out.rows; ++row) {
                // Rows are copied one by one because the pitch may hold padding. A negative pitch
                // is read as rows stored bottom first: of 3 rows, row 0 is taken from place 2.
                const unsigned char* source =
                    bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                                      : bitmap.buffer + static_cast<std::ptrdiff_t>(out.rows - 1 - row) * -bitmap.pitch;
                std::copy(source, source + out.width,
                          out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
            }
        }
        FT_Done_Glyph(from);
    };
    if (border) {
        // Stroking replaces the glyph it is given, so the outline is made from a copy and the fill
        // keeps the original.
        FT_Glyph copy = nullptr;
        if (FT_Glyph_Copy(glyph, &copy) == 0) {
            FT_Glyph_Stroke(&copy, static_cast<FT_Stroker>(stroker), 1);
            coverageOf(copy, *border);
        }
    }
    coverageOf(glyph, body);
    return true;
}

const Font::Rendered* Font::store(const RenderedKey& key, Rendered rendered) {
    auto [slot, added] = rendered_.try_emplace(key);
    // A new key pays for its entry and its coverage, a known one just for the change: 400 bytes
    // over an old 300 add 100.
    renderedBytes_ += rendered.coverage.size() + (added ? sizeof(Rendered) : 0) - slot->second.coverage.size();
    slot->second = std::move(rendered);
    return &slot->second;
}

std::unique_ptr<Font::Face> Font::takeSpareFace() {
    {
        // The lock covers only the list; opening a font file below happens outside it, so other
        // workers need not wait for that.
        std::lock_guard<std::mutex> lock(sparesMutex_);
        if (!spares_.empty()) {
            std::unique_ptr<Face> face = std::move(spares_.back());
            spares_.pop_back();
            return face;
        }
    }
    auto face = std::make_unique<Face>();
    // Each spare face gets a library of its own, since FreeType does not allow one library to be
    // used by several threads at once without locking.
    face->library = std::make_shared<FontLibrary>();
    if (!face->library->handle || FT_New_Face(face->library->handle, path_.c_str(), 0, &face->handle) != 0) {
        face->handle = nullptr;
        return nullptr;
    }
    return face;
}

void Font::putBackSpareFace(std::unique_ptr<Face> face) {
    std::lock_guard<std::mutex> lock(sparesMutex_);
    spares_.push_back(std::move(face));
}

void Font::renderMissingSideBySide(const TextLayout& layout, int margin, long bolden, long outline) {
    struct Job {
        unsigned index = 0;
        long offset = 0;
        Rendered body, border;
        bool rendered = false;
    };
    // Looks without moving anything between generations, unlike kept().
    auto isKept = [&](const RenderedKey& key) { return rendered_.count(key) > 0 || older_.count(key) > 0; };
    std::vector<Job> jobs;
    for (const TextLine& line : layout.lines) {
        for (const PlacedGlyph& placed : line.glyphs) {
            const long offset = placeWithinPixel(penAt(margin, line, placed));
            const bool kept = isKept(RenderedKey{placed.index, sizeSet_, bolden, 0, offset}) &&
                              (outline == 0 || isKept(RenderedKey{placed.index, sizeSet_, bolden, outline, offset}));
            const bool listed = std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) {
                return job.index == placed.index && job.offset == offset;
            });
            if (!kept && !listed) jobs.push_back(Job{placed.index, offset, {}, {}, false});
        }
    }
    if (jobs.size() < glyphsWorthWorkers) return;
    BandWorkers& workers = glyphWorkers();
    // No more pieces than glyphs, and one for the calling thread besides the helpers.
    const int pieces = std::min(workers.helpers() + 1, static_cast<int>(jobs.size()));
    const long size = sizeSet_;
    workers.run(pieces, [&](int piece) {
        std::unique_ptr<Face> face = takeSpareFace();
        // Leaving early keeps this piece's jobs marked as not rendered, and the loop after the
        // round passes them over.
        if (!face || FT_Set_Char_Size(face->handle, 0, size, 72, 72) != 0) return;
        FT_Stroker stroker = nullptr;
        if (outline > 0 && FT_Stroker_New(face->library->handle, &stroker) == 0)
            FT_Stroker_Set(stroker, outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        if (outline == 0 || stroker) {
            // Piece p takes jobs p, p + pieces and so on: with 4 pieces, piece 1 takes 1, 5, 9. No
            // two threads share a job, so the jobs need no lock.
            for (auto j = static_cast<std::size_t>(piece); j < jobs.size(); j += static_cast<std::size_t>(pieces)) {
                Job& job = jobs[j];
                job.rendered = renderFresh(*face, stroker, job.index, bolden, job.offset, job.body,
                                           outline > 0 ? &job.border : nullptr);
            }
        }
        if (stroker) FT_Stroker_Done(stroker);
        putBackSpareFace(std::move(face));
    });
    for (Job& job : jobs) {
        if (!job.rendered) continue;  // the drawing thread renders it, as without workers
        // Stored only after run() has returned, on the calling thread, because the cache itself
        // has no lock.
        store(RenderedKey{job.index, size, bolden, 0, job.offset}, std::move(job.body));
        if (outline > 0) store(RenderedKey{job.index, size, bolden, outline, job.offset}, std::move(job.border));
    }
}

const Font::GlyphInfo& Font::glyph(char32_t code) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return it->second;
    GlyphInfo info;
    info.index = FT_Get_Char_Index(face_->handle, code);
    FT_Fixed advance = 0;
    // The advance is in font units, so one entry serves every size. A character the font lacks
    // gets index 0, its missing-glyph shape.
    if (FT_Get_Advance(face_->handle, info.index, FT_LOAD_NO_SCALE, &advance) == 0) info.advance = advance;
    return glyphs_.emplace(code, info).first->second;
}

float Font::kerning(unsigned left, unsigned right, float scale) {
    if (left == 0 || right == 0 || !FT_HAS_KERNING(face_->handle)) return 0;
    // Both indices share one 64-bit key, left in the upper half, so the pair (3, 5) differs from
    // (5, 3). The value is kept unscaled, and a pair that cannot be read is remembered as 0.
    const std::uint64_t pair = (std::uint64_t{left} << 32) | right;
    auto known = kernings_.find(pair);
    if (known == kernings_.end()) {
        FT_Vector delta{0, 0};
        known = kernings_
                    .emplace(pair, FT_Get_Kerning(face_->handle, left, right, FT_KERNING_UNSCALED, &delta) == 0
                                       ? static_cast<long>(delta.x)
                                       : 0L)
                    .first;
    }
    return static_cast<float>(known->second) * scale;
}

void Font::setPixelSize(float fontSize) {
    // FreeType takes sizes in 1/64 pixel, and at 72 dpi a point is a pixel: 16.5 becomes 1056. The
    // least is 64, one pixel. A size that cannot be set leaves sizeSet_ at the one still in force.
    long size = std::max(64L, std::lround(fontSize * 64.0f));
    if (size == sizeSet_) return;
    if (FT_Set_Char_Size(face_->handle, 0, size, 72, 72) == 0) sizeSet_ = size;
}

TextLayout Font::layout(const std::string& text, float fontSize, float wrapWidth, bool bold) {
    TextLayout out;
    if (!(fontSize > 0)) return out;
    setPixelSize(fontSize);
    const FT_Size_Metrics& metrics = face_->handle->size->metrics;
    out.fontSize = fontSize;
    out.lineHeight = static_cast<float>(metrics.height) / 64.0f;
    out.ascender = static_cast<float>(metrics.ascender) / 64.0f;
    out.descender = static_cast<float>(-metrics.descender) / 64.0f;
    out.bold = bold;
    // Empty text still tells the font's line measures, but has no lines and no size.
    if (text.empty()) return out;

    // From font units to pixels: at size 20 with 1000 units per em the scale is 0.02, so an
    // advance of 500 is 10 pixels.
    const float scale = fontSize / static_cast<float>(face_->handle->units_per_EM);
    const float extraAdvance = bold ? boldStrength(fontSize) : 0.0f;
    std::vector<CodePoint>& codes = decodeUtf8(text);
    // Tabs are spaces; other control characters (carriage returns among them) never show.
    for (CodePoint& c : codes) {
        if (c.code == U'\t') c.code = U' ';
    }
    std::erase_if(codes, [](const CodePoint& c) { return c.code < 0x20 && c.code != U'\n'; });
    // Each code's glyph, looked up once: lines are measured more than once while they break.
    thread_local std::vector<GlyphInfo> infos;
    // Filled after the control characters are gone, so infos[k] belongs to codes[k] throughout.
    infos.clear();
    for (const CodePoint& c : codes) infos.push_back(glyph(c.code));

    // A wrap width of 0 or less means no wrapping. The slack of 0.01 keeps float rounding from
    // breaking a line that just fits.
    auto fits = [&](float width) { return wrapWidth <= 0 || width <= wrapWidth + 0.01f; };
    // The pen after appending codes [from, to) to the line, without appending them.
    auto penAfter = [&](const LineBuilder& builder, std::size_t from, std::size_t to) {
        float pen = builder.pen;
        unsigned previous = builder.previous;
        for (std::size_t k = from; k < to; ++k) {
            const GlyphInfo& info = infos[k];
            // Must add up exactly as append() does, or a line judged to fit would come out wider.
            pen += kerning(previous, info.index, scale) + static_cast<float>(info.advance) * scale + extraAdvance;
            previous = info.index;
        }
        return pen;
    };
    auto append = [&](LineBuilder& builder, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const GlyphInfo& info = infos[k];
            builder.pen += kerning(builder.previous, info.index, scale);
            builder.line.glyphs.push_back({info.index, builder.pen});
            builder.pen += static_cast<float>(info.advance) * scale + extraAdvance;
            builder.previous = info.index;
            if (!builder.started) builder.byteBegin = codes[k].offset;
            builder.started = true;
            builder.byteEnd = codes[k].offset + codes[k].length;
        }
    };
    auto finish = [&](LineBuilder& builder) {
        builder.line.width = builder.pen;
        // Cut from the original text by byte offsets, so a tab inside the line is still a tab here
        // although it was laid out as a space.
        if (builder.started) builder.line.text = text.substr(builder.byteBegin, builder.byteEnd - builder.byteBegin);
        out.lines.push_back(std::move(builder.line));
        builder = LineBuilder{};
    };

    std::size_t paragraphBegin = 0;
    // The <= gives a final newline its empty line: after "a\n" the second round starts at 2, the
    // number of codes, and adds a line without glyphs.
    while (paragraphBegin <= codes.size()) {
        std::size_t paragraphEnd = paragraphBegin;
        while (paragraphEnd < codes.size() && codes[paragraphEnd].code != U'\n') ++paragraphEnd;

        LineBuilder builder;
        bool paragraphStart = true;
        std::size_t i = paragraphBegin;
        while (i < paragraphEnd) {
            std::size_t spaces = i;
            while (i < paragraphEnd && isSpace(codes[i].code)) ++i;
            std::size_t word = i;
            while (i < paragraphEnd && !isSpace(codes[i].code)) ++i;
            if (word == i) break;  // spaces at the end of a paragraph are dropped

            // Spaces lead a paragraph's first line (indentation) and separate words on a
            // line; where a line breaks they vanish.
            std::size_t from = builder.started || paragraphStart ? spaces : word;
            paragraphStart = false;
            // With letters and spaces 10 wide and a wrap width of 50, "aa bb cc" puts "aa" at 20
            // and "bb" up to 50; "cc" would reach 80, so it starts the next line without its
            // space.
            if (fits(penAfter(builder, from, i))) {
                append(builder, from, i);
                continue;
            }
            if (builder.started) {
                finish(builder);
                from = word;
                if (fits(penAfter(builder, from, i))) {
                    append(builder, from, i);
                    continue;
                }
            }
            // Wider than a whole line: broken between characters, at least one per line.
            for (std::size_t k = from; k < i; ++k) {
                // An empty line takes a character even if that is too wide, so the loop always
                // moves on. "abcde" at 10 each in a width of 25 becomes "ab", "cd", "e".
                if (builder.started && !fits(penAfter(builder, k, k + 1))) finish(builder);
                append(builder, k, k + 1);
            }
        }
        finish(builder);
        paragraphBegin = paragraphEnd + 1;
    }

    for (const TextLine& line : out.lines) out.size.width = std::max(out.size.width, line.width);
    out.size.height = out.lineHeight * static_cast<float>(out.lines.size());
    alignLines(out, out.size, HorizontalAlign::Left, VerticalAlign::Top);
    return out;
}

TextRaster Font::rasterize(const TextLayout& layout, const TextStyle& style, Size box) {
    TextRaster out;
    bool anyGlyph = std::any_of(layout.lines.begin(), layout.lines.end(),
                                [](const TextLine& line) { return !line.glyphs.empty(); });
    if (!anyGlyph || !(layout.fontSize > 0) || !(box.width > 0) || !(box.height > 0)) return out;

    const float outlineWidth = std::max(0.0f, style.outlineWidth);
    const float bolden = layout.bold ? boldStrength(layout.fontSize) : 0.0f;
    // Room on every side for what outline and bold add, plus 2: an outline of 1.5 with bold at
    // size 24 gives ceil(2.5) + 2 = 5.
    out.margin = static_cast<int>(std::ceil(outlineWidth + bolden)) + 2;
    const long width = static_cast<long>(std::ceil(box.width)) + 2L * out.margin;
    const long height = static_cast<long>(std::ceil(box.height)) + 2L * out.margin;
    if (width * height > maxRasterPixels) {
        log("Text too large to draw: %ld x %ld", width, height);
        return out;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::uint8_t> stroke(outlineWidth > 0 ? fill.size() : 0, 0);

    FT_Stroker stroker = nullptr;
    // If no stroker can be had, outline26 is 0 and the stroke coverage stays blank, so the text is
    // drawn without its outline.
    if (outlineWidth > 0 && FT_Stroker_New(face_->library->handle, &stroker) == 0) {
        FT_Stroker_Set(stroker, std::lround(outlineWidth * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                       0);
    }

    // The font may have been set to another size since this layout was made, and sizeSet_ is part
    // of every key looked up below.
    setPixelSize(layout.fontSize);
    const long bolden26 = bolden > 0 ? std::lround(bolden * 64.0f) : 0;
    const long outline26 = stroker ? std::lround(outlineWidth * 64.0f) : 0;
    renderMissingSideBySide(layout, out.margin, bolden26, outline26);
    for (const TextLine& line : layout.lines) {
        // Baselines lie on whole pixels, so the cached renderings need to differ only in their
        // horizontal place.
        int baseline = static_cast<int>(std::lround(static_cast<float>(out.margin) + line.top + layout.ascender));
        for (const PlacedGlyph& placed : line.glyphs) {
            const long pen = penAt(out.margin, line, placed);
            const int penX = floorDiv64(pen);
            auto [body, border] = render(placed.index, bolden26, outline26, placeWithinPixel(pen), stroker);
            if (border)
                blit(stroke, w, h, border->coverage, border->width, border->rows, penX + border->left,
                     baseline - border->top);
            if (body)
                blit(fill, w, h, body->coverage, body->width, body->rows, penX + body->left, baseline - body->top);
        }
    }
    if (stroker) FT_Stroker_Done(stroker);

    // The text over its outline, in straight (not premultiplied) alpha.
    Image& image = out.image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    const float textAlpha = style.color.a / 255.0f, outlineAlpha = style.outlineColor.a / 255.0f;
    // Reads the finished coverages and writes only its own pixels, which lets separate bands run
    // at the same time.
    auto compose = [&](std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p) {
            if (fill[p] == 0 && (stroke.empty() || stroke[p] == 0)) continue;
            float front = fill[p] / 255.0f * textAlpha;
            // The outline shows only where the text leaves room: with both colours opaque, a fill
            // of 51 gives front 0.2, and a full stroke under it gives back 0.8, so alpha is 1.
            float back = stroke.empty() ? 0.0f : stroke[p] / 255.0f * outlineAlpha * (1.0f - front);
            float alpha = front + back;
            if (alpha <= 0) continue;
            std::uint8_t* pixel = &image.pixels[p * 4];
            pixel[0] = toByte((style.color.r * front + style.outlineColor.r * back) / alpha / 255.0f);
            pixel[1] = toByte((style.color.g * front + style.outlineColor.g * back) / alpha / 255.0f);
            pixel[2] = toByte((style.color.b * front + style.outlineColor.b * back) / alpha / 255.0f);
            pixel[3] = toByte(alpha);
        }
    };
    // A large text (a page of dialogue) is put together band by band on the glyph workers.
    constexpr std::size_t bandPixels = 32768;
    // Rounded up: 200 x 200 is 40000 pixels and makes 2 bands, the second stopping at 40000.
    const int bands = static_cast<int>((fill.size() + bandPixels - 1) / bandPixels);
    if (bands > 1) {
        glyphWorkers().run(bands, [&](int band) {
            const std::size_t first = static_cast<std::size_t>(band) * bandPixels;
            compose(first, std::min(fill.size(), first + bandPixels));
        });
    } else {
        compose(0, fill.size());
    }
    image.markChanged();
    return out;
}

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

std::shared_ptr<FontLibrary> FontCache::library() {
    if (!library_) library_ = std::make_shared<FontLibrary>();
    return library_;
}

std::shared_ptr<Font> FontCache::get(const std::string& path) {
    std::string full;
    FileSystem* files = Runtime::exists() ? Runtime::current().files() : nullptr;
    if (files) {
        full = files->fullPath(path);
    } else {
        std::error_code error;
        if (!path.empty() && std::filesystem::is_regular_file(path, error)) full = path;
    }
    if (full.empty()) {
        log("Font not found: %s", path.c_str());
        return nullptr;
    }
    // Found by full path, so different names for the same resolved path share one Font and its
    // glyphs.
    if (auto it = fonts_.find(full); it != fonts_.end()) return it->second;

    auto face = std::make_unique<Font::Face>();
    face->library = library();
    if (!face->library->handle || FT_New_Face(face->library->handle, full.c_str(), 0, &face->handle) != 0) {
        // Cleared so that the destructor of Face does not close a face that was never opened.
        face->handle = nullptr;
        log("Font cannot be read: %s", path.c_str());
        return nullptr;
    }
    // Glyphs are drawn from outlines only, and layout() divides by units_per_EM, so a font without
    // either is turned away here.
    if (!FT_IS_SCALABLE(face->handle) || face->handle->units_per_EM == 0) {
        log("Font cannot be read: %s", path.c_str());
        return nullptr;
    }
    auto font = std::make_shared<Font>(std::move(face), full);
    // Only fonts that opened are kept; a failed path is tried, and logged, again at the next call.
    fonts_[full] = font;
    return font;
}

}  // namespace engine
