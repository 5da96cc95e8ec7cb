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

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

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

// Malformed bytes decode one at a time as the replacement character.
std::vector<CodePoint> decodeUtf8(const std::string& text) {
    std::vector<CodePoint> out;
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
            code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
            for (std::size_t k = 1; k < length && valid; ++k) {
                unsigned char next = bytes[i + k];
                valid = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (!valid) {
            code = replacementCharacter;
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
    unsigned previous = 0;
    bool started = false;
    std::size_t byteBegin = 0, byteEnd = 0;
};

// Pixels that synthetic bold adds to a glyph's width, as FreeType's own synthetic bold does.
float boldStrength(float fontSize) { return fontSize / 24.0f; }

int floorDiv64(long value) { return static_cast<int>(value >= 0 ? value / 64 : -((-value + 63) / 64)); }

// Keeps the strongest coverage where glyphs overlap.
void blit(std::vector<std::uint8_t>& coverage, int width, int height, const std::vector<std::uint8_t>& glyph,
          int glyphWidth, int rows, int left, int top) {
    for (int row = 0; row < rows; ++row) {
        const int y = top + row;
        if (y < 0 || y >= height) continue;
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
    float top = vertical == VerticalAlign::Top      ? 0.0f
                : vertical == VerticalAlign::Bottom ? box.height - blockHeight
                                                    : (box.height - blockHeight) * 0.5f;
    for (TextLine& line : layout.lines) {
        line.x = horizontal == HorizontalAlign::Left    ? 0.0f
                 : horizontal == HorizontalAlign::Right ? box.width - line.width
                                                        : (box.width - line.width) * 0.5f;
        line.top = top;
        top += layout.lineHeight;
    }
}

Font::Font(std::unique_ptr<Face> face, std::string path) : face_(std::move(face)), path_(std::move(path)) {}

Font::~Font() = default;

bool Font::hasKerning() const { return FT_HAS_KERNING(face_->handle); }

std::size_t Font::RenderedKeyHash::operator()(const RenderedKey& k) const {
    std::size_t h = k.index;
    for (long part : {k.size, k.bolden, k.outline, k.offset}) h = h * 1000003u ^ static_cast<std::size_t>(part);
    return h;
}

std::pair<const Font::Rendered*, const Font::Rendered*> Font::render(unsigned index, long bolden, long outline,
                                                                     long offset, void* stroker) {
    const RenderedKey fillKey{index, sizeSet_, bolden, 0, offset};
    const RenderedKey strokeKey{index, sizeSet_, bolden, outline, offset};
    auto fill = rendered_.find(fillKey);
    auto stroke = stroker ? rendered_.find(strokeKey) : rendered_.end();
    if (fill != rendered_.end() && (!stroker || stroke != rendered_.end()))
        return {&fill->second, stroker ? &stroke->second : nullptr};

    // Rendered afresh; what earlier rasters left is forgotten once it grows past its bound.
    if (renderedBytes_ > maxRenderedBytes) {
        rendered_.clear();
        renderedBytes_ = 0;
    }
    FT_Face face = face_->handle;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {nullptr, nullptr};
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {nullptr, nullptr};
    if (bolden > 0) FT_Outline_Embolden(&face->glyph->outline, bolden);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return {nullptr, nullptr};
    FT_Vector origin{offset, 0};
    // Renders a glyph (consumed) into a kept coverage.
    auto keep = [&](FT_Glyph from, const RenderedKey& key) {
        Rendered out;
        if (FT_Glyph_To_Bitmap(&from, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
            const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(from)->bitmap;
            out.left = reinterpret_cast<FT_BitmapGlyph>(from)->left;
            out.top = reinterpret_cast<FT_BitmapGlyph>(from)->top;
            out.width = static_cast<int>(bitmap.width);
            out.rows = static_cast<int>(bitmap.rows);
            out.coverage.resize(static_cast<std::size_t>(out.width) * out.rows);
            for (int row = 0; row < out.rows; ++row) {
                const unsigned char* source =
                    bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                                      : bitmap.buffer + static_cast<std::ptrdiff_t>(out.rows - 1 - row) * -bitmap.pitch;
                std::copy(source, source + out.width,
                          out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
            }
        }
        FT_Done_Glyph(from);
        auto [slot, added] = rendered_.try_emplace(key);
        renderedBytes_ += out.coverage.size() + (added ? sizeof(Rendered) : 0) - slot->second.coverage.size();
        slot->second = std::move(out);
        return &slot->second;
    };
    const Rendered* border = nullptr;
    if (stroker) {
        FT_Glyph copy = nullptr;
        if (FT_Glyph_Copy(glyph, &copy) == 0) {
            FT_Glyph_Stroke(&copy, static_cast<FT_Stroker>(stroker), 1);
            border = keep(copy, strokeKey);
        }
    }
    const Rendered* body = keep(glyph, fillKey);
    return {body, border};
}

const Font::GlyphInfo& Font::glyph(char32_t code) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return it->second;
    GlyphInfo info;
    info.index = FT_Get_Char_Index(face_->handle, code);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_->handle, info.index, FT_LOAD_NO_SCALE, &advance) == 0) info.advance = advance;
    return glyphs_.emplace(code, info).first->second;
}

float Font::kerning(unsigned left, unsigned right, float scale) const {
    if (left == 0 || right == 0 || !FT_HAS_KERNING(face_->handle)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face_->handle, left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0;
    return static_cast<float>(delta.x) * scale;
}

void Font::setPixelSize(float fontSize) {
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
    if (text.empty()) return out;

    const float scale = fontSize / static_cast<float>(face_->handle->units_per_EM);
    const float extraAdvance = bold ? boldStrength(fontSize) : 0.0f;
    std::vector<CodePoint> codes = decodeUtf8(text);
    // Tabs are spaces; other control characters (carriage returns among them) never show.
    for (CodePoint& c : codes) {
        if (c.code == U'\t') c.code = U' ';
    }
    std::erase_if(codes, [](const CodePoint& c) { return c.code < 0x20 && c.code != U'\n'; });

    auto fits = [&](float width) { return wrapWidth <= 0 || width <= wrapWidth + 0.01f; };
    // The pen after appending codes [from, to) to the line, without appending them.
    auto penAfter = [&](const LineBuilder& builder, std::size_t from, std::size_t to) {
        float pen = builder.pen;
        unsigned previous = builder.previous;
        for (std::size_t k = from; k < to; ++k) {
            const GlyphInfo& info = glyph(codes[k].code);
            pen += kerning(previous, info.index, scale) + static_cast<float>(info.advance) * scale + extraAdvance;
            previous = info.index;
        }
        return pen;
    };
    auto append = [&](LineBuilder& builder, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const GlyphInfo& info = glyph(codes[k].code);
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
        if (builder.started) builder.line.text = text.substr(builder.byteBegin, builder.byteEnd - builder.byteBegin);
        out.lines.push_back(std::move(builder.line));
        builder = LineBuilder{};
    };

    std::size_t paragraphBegin = 0;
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
    if (outlineWidth > 0 && FT_Stroker_New(face_->library->handle, &stroker) == 0) {
        FT_Stroker_Set(stroker, std::lround(outlineWidth * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                       0);
    }

    setPixelSize(layout.fontSize);
    const long bolden26 = bolden > 0 ? std::lround(bolden * 64.0f) : 0;
    const long outline26 = std::lround(outlineWidth * 64.0f);
    for (const TextLine& line : layout.lines) {
        int baseline = static_cast<int>(std::lround(static_cast<float>(out.margin) + line.top + layout.ascender));
        for (const PlacedGlyph& placed : line.glyphs) {
            long pen = std::lround((static_cast<float>(out.margin) + line.x + placed.x) * 64.0f);
            int penX = floorDiv64(pen);
            auto [body, border] =
                render(placed.index, bolden26, outline26, pen - static_cast<long>(penX) * 64, stroker);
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
    for (std::size_t p = 0; p < fill.size(); ++p) {
        if (fill[p] == 0 && (stroke.empty() || stroke[p] == 0)) continue;
        float front = fill[p] / 255.0f * textAlpha;
        float back = stroke.empty() ? 0.0f : stroke[p] / 255.0f * outlineAlpha * (1.0f - front);
        float alpha = front + back;
        if (alpha <= 0) continue;
        std::uint8_t* pixel = &image.pixels[p * 4];
        pixel[0] = toByte((style.color.r * front + style.outlineColor.r * back) / alpha / 255.0f);
        pixel[1] = toByte((style.color.g * front + style.outlineColor.g * back) / alpha / 255.0f);
        pixel[2] = toByte((style.color.b * front + style.outlineColor.b * back) / alpha / 255.0f);
        pixel[3] = toByte(alpha);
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
    if (auto it = fonts_.find(full); it != fonts_.end()) return it->second;

    auto face = std::make_unique<Font::Face>();
    face->library = library();
    if (!face->library->handle || FT_New_Face(face->library->handle, full.c_str(), 0, &face->handle) != 0) {
        face->handle = nullptr;
        log("Font cannot be read: %s", path.c_str());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->handle) || face->handle->units_per_EM == 0) {
        log("Font cannot be read: %s", path.c_str());
        return nullptr;
    }
    auto font = std::make_shared<Font>(std::move(face), full);
    fonts_[full] = font;
    return font;
}

}  // namespace engine
