// SoftwareRenderer.cpp: a premultiplied RGBA frame in memory, drawn on the CPU. A frame's
// drawings are collected and carried out at its end, so that those a later opaque drawing
// covers whole (the layers under a full-screen picture) cost nothing. An upright drawing is
// copied from a prepared picture at its final pixel size and colour, kept for the next frames,
// and blended onto the frame several pixels at a time; one that is better without a copy (a
// picture that keeps changing) gets the same pixels made from the picture as it is drawn.
// Turned and sheared drawings (and those far larger than the frame) are sampled from the
// picture itself, span by span of each row, with the same nearest pixel and the same colour
// arithmetic. A large frame is carried out in bands of rows on a few threads at once; each pixel
// goes through the same drawings in the same order whichever thread has its band, so the frame
// comes out the same.
#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/BandWorkers.h"

namespace engine {

namespace {

// Larger frames are refused rather than allocated.
constexpr int maxSide = 16384;
// Drawings reaching farther out than this are refused: no picture is meant to be that large,
// and the sampling's fixed-point steps stay exact inside it.
constexpr float maxCoordinate = 4'194'304.0f;
// Prepared pixels kept beyond what the last frame drew: this many frames' worth.
constexpr std::size_t cachedFrames = 4;
// Prepared pictures kept per picture (a fade or a pulse makes a new one every frame).
constexpr std::size_t maxPreparedPerPicture = 8;
// A picture changed again within this many frames of its last change is drawn without a copy,
// until it has stayed the same as long (text typing out: a copy would be thrown away a few
// frames later).
constexpr unsigned long remadeWithinFrames = 10;
// A picture that wants this many more copies without a pause of `settleFrames` frames
// between them is drawn without a copy from then on until it has such a pause.
constexpr unsigned newCopiesBeforeSettling = 3;
constexpr unsigned long settleFrames = 30;
// Axis terms this small count as none: such a drawing is upright.
constexpr float uprightTolerance = 1e-4f;
// Frames of at least this many pixels are drawn on a few threads at once; smaller ones (labels,
// small render targets) gain too little to wake them.
constexpr long long bandedFramePixels = 256LL * 256;
// Threads that draw a large frame, the calling one included, at most.
constexpr unsigned maxDrawingThreads = 4;
// Only an opaque drawing at least this fraction of the frame is looked at for the drawings it
// hides, as each look goes through every drawing before it.
constexpr long long coverFraction = 16;

bool pixelsComplete(const Image& image) {
    return !image.empty() && image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height * 4;
}

// x / 255, rounded, for every product of two bytes.
constexpr unsigned divide255(unsigned x) { return (x + 128u + ((x + 128u) >> 8)) >> 8; }

std::uint8_t luminance(const std::uint8_t* p) {
    return static_cast<std::uint8_t>((p[0] * 299u + p[1] * 587u + p[2] * 114u + 500u) / 1000u);
}

// How a drawing turns a picture's straight pixels into the frame's premultiplied colour: in
// the program's colours, tinted, faded.
struct Colouring {
    Color3 tint;
    std::uint8_t opacity = 255;
    bool grey = false;

    // White, unfaded, in colour: a pixel only needs premultiplying.
    bool plain() const { return !grey && opacity == 255 && tint == colors::white; }

    // What `apply` gives for a plain colouring.
    static void premultiply(const std::uint8_t* p, std::uint8_t* to) {
        const unsigned a = p[3];
        if (a == 255) {
            std::memcpy(to, p, 4);
            return;
        }
        to[0] = static_cast<std::uint8_t>(divide255(p[0] * a));
        to[1] = static_cast<std::uint8_t>(divide255(p[1] * a));
        to[2] = static_cast<std::uint8_t>(divide255(p[2] * a));
        to[3] = static_cast<std::uint8_t>(a);
    }

    void apply(const std::uint8_t* p, std::uint8_t* to) const {
        std::uint8_t r = p[0], g = p[1], b = p[2];
        if (grey) r = g = b = luminance(p);
        const unsigned a = divide255(p[3] * unsigned{opacity});
        to[0] = static_cast<std::uint8_t>(divide255(divide255(r * unsigned{tint.r}) * a));
        to[1] = static_cast<std::uint8_t>(divide255(divide255(g * unsigned{tint.g}) * a));
        to[2] = static_cast<std::uint8_t>(divide255(divide255(b * unsigned{tint.b}) * a));
        to[3] = static_cast<std::uint8_t>(a);
    }
};

// A rectangle of whole frame pixels, rows from the top; right and bottom are past its edge.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    long long area() const { return empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
    PixelBox intersection(const PixelBox& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    bool contains(const PixelBox& o) const {
        return o.empty() || (o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom);
    }
};

// Whole pixels of a picture, rows from the top.
struct SourceRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SourceRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// What a prepared picture was made from and for.
struct PreparedKey {
    SourceRect source;
    int width = 0, height = 0;
    bool mirrorX = false, mirrorY = false;
    DrawProgram program = DrawProgram::Normal;
    Color3 tint;
    std::uint8_t opacity = 255;

    bool operator==(const PreparedKey& o) const {
        return source == o.source && width == o.width && height == o.height && mirrorX == o.mirrorX &&
               mirrorY == o.mirrorY && program == o.program && tint == o.tint && opacity == o.opacity;
    }
};

// Rows of a prepared copy made at once by one drawing thread.
constexpr int preparedBandRows = 64;

// The picture's column nearest to the centre of each of the key's columns, mirrored as it says.
std::vector<int> sourceColumns(const PreparedKey& key) {
    std::vector<int> columns(static_cast<std::size_t>(key.width));
    for (int i = 0; i < key.width; ++i) {
        int step = static_cast<int>((2LL * i + 1) * key.source.w / (2LL * key.width));
        columns[static_cast<std::size_t>(i)] = key.source.x + (key.mirrorX ? key.source.w - 1 - step : step);
    }
    return columns;
}

// The picture's row nearest to the centre of the key's row `j`.
int sourceRow(const PreparedKey& key, int j) {
    int step = static_cast<int>((2LL * j + 1) * key.source.h / (2LL * key.height));
    return key.source.y + (key.mirrorY ? key.source.h - 1 - step : step);
}

// The source rectangle scaled to the key's size with the nearest pixel, mirrored, coloured as
// the key says, premultiplied as the frame is; a large one band by band on `workers`.
std::vector<std::uint8_t> preparePixels(const Image& image, const PreparedKey& key, BandWorkers* workers) {
    const int w = key.width, h = key.height;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    const std::vector<int> columns = sourceColumns(key);
    const Colouring colouring{key.tint, key.opacity, key.program == DrawProgram::GreyScale};
    const bool plain = colouring.plain();
    auto rows = [&](int first, int last) {
        std::uint8_t* to = out.data() + static_cast<std::size_t>(first) * w * 4;
        for (int j = first; j < last; ++j) {
            const std::uint8_t* from = image.at(0, sourceRow(key, j));
            for (int column : columns) {
                const std::uint8_t* p = from + static_cast<std::size_t>(column) * 4;
                if (plain) {
                    Colouring::premultiply(p, to);
                } else {
                    colouring.apply(p, to);
                }
                to += 4;
            }
        }
    };
    const int bands = (h + preparedBandRows - 1) / preparedBandRows;
    if (workers && bands > 1) {
        workers->run(bands,
                     [&](int band) { rows(band * preparedBandRows, std::min(h, (band + 1) * preparedBandRows)); });
    } else {
        rows(0, h);
    }
    return out;
}

// A drawing of a picture at its own size, upright, in its own colours: its opaque pixels are
// copied from the picture itself, so only the others need a prepared copy.
bool drawnAsItIs(const PreparedKey& key) {
    return key.width == key.source.w && key.height == key.source.h && !key.mirrorX && !key.mirrorY &&
           key.program == DrawProgram::Normal && key.tint == colors::white && key.opacity == 255;
}

using Lanes8 = std::uint8_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));

// One premultiplied pixel over one of the frame.
inline void blendPixel(std::uint8_t* to, const std::uint8_t* from) {
    const unsigned keep = 255u - from[3];
    for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>(from[c] + divide255(to[c] * keep));
}

// Premultiplied `from` over premultiplied `to`, `pixels` pixels, four at a time: each channel
// becomes the source's plus the frame's times 1 - the source's alpha, divided by 255 rounded.
void blendRow(std::uint8_t* to, const std::uint8_t* from, int pixels) {
    const int bytes = pixels * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Lanes8 source, frame, alpha;
        std::memcpy(&source, from + i, sizeof source);
        std::memcpy(&frame, to + i, sizeof frame);
        // Each pixel's alpha in all four of its channels.
        std::uint32_t words[4];
        std::memcpy(words, &source, sizeof words);
        for (std::uint32_t& word : words) word = (word >> 24) * 0x01010101u;
        std::memcpy(&alpha, words, sizeof alpha);
        Lanes16 x = __builtin_convertvector(frame, Lanes16) * (255 - __builtin_convertvector(alpha, Lanes16)) + 128;
        x = (x + (x >> 8)) >> 8;
        const Lanes8 out = __builtin_convertvector(x, Lanes8) + source;
        std::memcpy(to + i, &out, sizeof out);
    }
    for (; i < bytes; i += 4) blendPixel(to + i, from + i);
}

// Each channel of `pixels` pixels: `source` (premultiplied) plus the channel times `keep`,
// divided by 255 rounding down as SDL's blended fill does, sixteen channels at a time.
void fillRow(std::uint8_t* row, int pixels, unsigned keep, const std::uint8_t source[4]) {
    Lanes8 add;
    for (int i = 0; i < 16; ++i) add[i] = source[i & 3];
    const auto factor = static_cast<std::uint16_t>(keep);
    const int bytes = pixels * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Lanes8 channels;
        std::memcpy(&channels, row + i, sizeof channels);
        // x / 255 == (x + 1 + x / 256) / 256 for every product of two bytes.
        Lanes16 x = __builtin_convertvector(channels, Lanes16) * factor;
        x = (x + 1 + (x >> 8)) >> 8;
        Lanes8 out = __builtin_convertvector(x, Lanes8) + add;
        std::memcpy(row + i, &out, sizeof out);
    }
    for (; i < bytes; ++i) {
        const unsigned x = row[i] * keep;
        row[i] = static_cast<std::uint8_t>(((x + 1 + (x >> 8)) >> 8) + source[i & 3]);
    }
}

// Every pixel of a row set to one premultiplied colour, four pixels a store.
void setRow(std::uint8_t* row, int pixels, const std::uint8_t colour[4]) {
    Lanes8 four;
    for (int i = 0; i < 16; ++i) four[i] = colour[i & 3];
    const int bytes = pixels * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) std::memcpy(row + i, &four, sizeof four);
    for (; i < bytes; i += 4) std::memcpy(row + i, colour, 4);
}

// A stretch of one row of a prepared copy whose pixels are all opaque, all transparent, or
// neither: copied, skipped or blended.
struct Run {
    enum Kind : std::uint8_t { Opaque, Transparent, Mixed };
    int start = 0, length = 0;
    Kind kind = Mixed;
    // A mixed run of a copy drawn as it is: where its premultiplied pixels start in `pixels`.
    std::size_t packedAt = 0;
};

struct Prepared {
    PreparedKey key;
    // Premultiplied, rows from the top; for a picture drawn as it is, only its mixed runs'
    // pixels, one run after another (the rest is the picture's own).
    std::vector<std::uint8_t> pixels;
    bool asItIs = false;
    std::vector<Run> runs;             // row by row, left to right
    std::vector<std::size_t> rowRuns;  // where each row's runs start, and the end
    bool opaque = false;               // every pixel is
    unsigned long lastUsed = 0;

    std::size_t bytes() const { return pixels.size() + runs.size() * sizeof(Run); }
};

// Splits each row of the copy (`rowAt` (y) gives its pixels) into its runs. Opaque and
// transparent stretches shorter than `shortestRun` join the mixed ones around them (blending
// gives them the same pixels), so a dithered picture does not come apart into a run per pixel.
// A large copy is split band by band on `workers`, each band's runs joined in row order.
template <class RowAt>
void findRuns(Prepared& copy, RowAt rowAt, BandWorkers* workers) {
    constexpr int shortestRun = 8;
    const int w = copy.key.width, h = copy.key.height;
    auto kindOf = [](std::uint8_t alpha) {
        return alpha == 255 ? Run::Opaque : alpha == 0 ? Run::Transparent : Run::Mixed;
    };
    // The runs of rows [first, last), and where each row's runs start among them.
    struct Band {
        std::vector<Run> runs;
        std::vector<std::size_t> rowRuns;
        bool opaque = true;
    };
    auto findInRows = [&](Band& band, int firstRow, int lastRow) {
        band.rowRuns.reserve(static_cast<std::size_t>(lastRow - firstRow));
        for (int y = firstRow; y < lastRow; ++y) {
            const std::size_t first = band.runs.size();
            band.rowRuns.push_back(first);
            const std::uint8_t* alpha = rowAt(y) + 3;
            int start = 0;
            while (start < w) {
                Run::Kind kind = kindOf(alpha[static_cast<std::size_t>(start) * 4]);
                int end = start + 1;
                while (end < w && kindOf(alpha[static_cast<std::size_t>(end) * 4]) == kind) ++end;
                if (end - start < shortestRun && end - start < w) kind = Run::Mixed;
                if (kind == Run::Mixed && band.runs.size() > first && band.runs.back().kind == Run::Mixed) {
                    band.runs.back().length += end - start;
                } else {
                    band.runs.push_back(Run{start, end - start, kind});
                }
                start = end;
            }
            band.opaque = band.opaque && band.runs.size() == first + 1 && band.runs.back().kind == Run::Opaque;
        }
    };
    const int bandCount = (h + preparedBandRows - 1) / preparedBandRows;
    std::vector<Band> bands(static_cast<std::size_t>(std::max(bandCount, 1)));
    auto findInBand = [&](int band) {
        findInRows(bands[static_cast<std::size_t>(band)], band * preparedBandRows,
                   std::min(h, (band + 1) * preparedBandRows));
    };
    if (workers && bandCount > 1) {
        workers->run(bandCount, findInBand);
    } else {
        for (int band = 0; band < bandCount; ++band) findInBand(band);
    }
    std::size_t total = 0;
    for (const Band& band : bands) total += band.runs.size();
    copy.runs.reserve(total);
    copy.rowRuns.reserve(static_cast<std::size_t>(h) + 1);
    copy.opaque = true;
    for (const Band& band : bands) {
        const std::size_t before = copy.runs.size();
        for (std::size_t start : band.rowRuns) copy.rowRuns.push_back(before + start);
        copy.runs.insert(copy.runs.end(), band.runs.begin(), band.runs.end());
        copy.opaque = copy.opaque && band.opaque;
    }
    copy.rowRuns.push_back(copy.runs.size());
}

// The copy of a drawing of `image`: prepared whole, or for a picture drawn as it is, only
// its mixed runs.
std::shared_ptr<Prepared> makeCopy(const Image& image, const PreparedKey& key, BandWorkers* workers) {
    auto copy = std::make_shared<Prepared>();
    copy->key = key;
    if (!drawnAsItIs(key)) {
        copy->pixels = preparePixels(image, key, workers);
        const auto stride = static_cast<std::size_t>(key.width) * 4;
        findRuns(
            *copy, [&](int y) { return copy->pixels.data() + static_cast<std::size_t>(y) * stride; }, workers);
        return copy;
    }
    copy->asItIs = true;
    auto rowAt = [&](int y) { return image.at(key.source.x, key.source.y + y); };
    findRuns(*copy, rowAt, workers);
    std::size_t packed = 0;
    for (Run& run : copy->runs) {
        if (run.kind != Run::Mixed) continue;
        run.packedAt = packed;
        packed += static_cast<std::size_t>(run.length) * 4;
    }
    copy->pixels.resize(packed);
    for (int y = 0; y < key.height; ++y) {
        for (std::size_t r = copy->rowRuns[static_cast<std::size_t>(y)];
             r < copy->rowRuns[static_cast<std::size_t>(y) + 1]; ++r) {
            const Run& run = copy->runs[r];
            if (run.kind != Run::Mixed) continue;
            const std::uint8_t* from = rowAt(y) + static_cast<std::size_t>(run.start) * 4;
            std::uint8_t* to = copy->pixels.data() + run.packedAt;
            for (std::size_t i = 0; i < static_cast<std::size_t>(run.length) * 4; i += 4)
                Colouring::premultiply(from + i, to + i);
        }
    }
    return copy;
}

// Where the centre of a frame pixel lands in a drawing's own space (the picture's pixels, or
// a filled rectangle's node space): u = ux x + uy y + u0, v = vx x + vy y + v0, and the
// rectangle there that is drawn (maxima excluded).
struct Mapping {
    double ux = 1, uy = 0, u0 = 0, vx = 0, vy = 1, v0 = 0;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;

    // The columns [first, last) of row `y`, within [left, right), whose pixel centres land
    // inside the rectangle.
    bool span(int y, int left, int right, int& first, int& last) const {
        const double centreY = y + 0.5;
        double low = left + 0.5, high = right - 0.5;
        auto limit = [&](double slope, double at, double min, double max) {
            if (std::fabs(slope) < 1e-12) {
                if (!(at >= min && at < max)) high = low - 1;
                return;
            }
            double from = (min - at) / slope, to = (max - at) / slope;
            if (slope < 0) std::swap(from, to);
            low = std::max(low, from);
            high = std::min(high, to);
        };
        limit(ux, uy * centreY + u0, uMin, uMax);
        limit(vx, vy * centreY + v0, vMin, vMax);
        if (!(high >= low)) return false;
        first = std::max(left, static_cast<int>(std::ceil(low - 0.5)));
        last = std::min(right, static_cast<int>(std::floor(high - 0.5)) + 1);
        return first < last;
    }
};

// Source positions as 32.32 fixed point: exact enough over any frame row.
constexpr double fixedOne = 4294967296.0;
inline std::int64_t toFixed(double v) { return static_cast<std::int64_t>(std::llround(v * fixedOne)); }
inline int whole(std::int64_t fixed) { return static_cast<int>(fixed >> 32); }

// One drawing of a frame, carried out at its end.
struct Drawing {
    enum class Kind : std::uint8_t {
        Set,         // `colour` replaces every pixel of `area`
        Fill,        // translucent `colour` over `area`
        Copy,        // `copy` of `image` with its top-left at (`copyLeft`, `copyTop`), inside `area`
        Scaled,      // `image` scaled and coloured as `key` says there, as a copy would be, inside `area`
        Sampled,     // `image` through `mapping`, inside `area`
        SampledFill  // translucent or opaque `colour` through `mapping`, inside `area`
    };
    Kind kind = Kind::Set;
    // The frame pixels it may change: its bounds inside the clip and the frame.
    PixelBox area;
    // Leaves every pixel of `area` opaque, whatever was below.
    bool opaque = false;
    std::uint8_t colour[4] = {0, 0, 0, 0};
    std::shared_ptr<const Prepared> copy;
    int copyLeft = 0, copyTop = 0;
    const Image* image = nullptr;
    Mapping mapping;
    Colouring colouring;
    // A scaled drawing's key, and the picture's column for each of its columns.
    PreparedKey key;
    std::vector<int> columns;
};

}  // namespace

struct SoftwareRenderer::State {
    struct Upload {
        std::uint64_t revision = 0;
        std::vector<std::shared_ptr<Prepared>> prepared;
        // Keys asked for without a copy being made, and the frame each was last asked in.
        std::vector<std::pair<PreparedKey, unsigned long>> wanted;
        std::size_t bytes = 0;
        unsigned long lastUsed = 0;
        // The frame the picture last changed in, and whether it changed within
        // `remadeWithinFrames` before that too (text typing out, remade every few frames).
        unsigned long changedAt = 0;
        bool remadeOften = false;
        // Copies wanted beside the first ones, without a pause of `settleFrames`, and the
        // frame of the last.
        unsigned newCopies = 0;
        unsigned long lastNewCopy = 0;
    };

    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // premultiplied RGBA, rows from the top
    std::vector<Drawing> drawings;     // of the frame under way, in order
    std::size_t drawingsCarriedOut = 0;
    std::unordered_map<const Image*, Upload> uploads;
    std::size_t cachedBytes = 0;
    unsigned long frame = 0;
    // Effective clips in frame pixels, each the intersection with the one below.
    std::vector<PixelBox> clips;
    // The helpers that carry out bands of the frame beside the calling thread; none draws alone.
    std::unique_ptr<BandWorkers> workers;

    PixelBox bounds() const { return clips.empty() ? PixelBox{0, 0, width, height} : clips.back(); }
    bool clippedOut() const { return bounds().empty(); }
    std::size_t frameBytes() const { return static_cast<std::size_t>(width) * height * 4; }

    std::uint8_t* row(int y, int x) {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }

    // --- the cache of prepared copies ---

    void destroyPrepared(Upload& upload, std::size_t index) {
        const std::size_t bytes = upload.prepared[index]->bytes();
        upload.bytes -= bytes;
        cachedBytes -= bytes;
        upload.prepared.erase(upload.prepared.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void destroy(Upload& upload) {
        cachedBytes -= upload.bytes;
        upload.bytes = 0;
        upload.prepared.clear();
        upload.wanted.clear();
    }

    // The cache entry of a picture, emptied first when the picture changed since it was made.
    Upload& entry(const Image& image) {
        Upload& upload = uploads[&image];
        if (upload.revision != image.revision) {
            destroy(upload);
            upload.remadeOften = upload.revision != 0 && frame - upload.changedAt <= remadeWithinFrames;
            upload.revision = image.revision;
            upload.changedAt = frame;
        }
        upload.lastUsed = frame;
        return upload;
    }

    // A prepared copy, or null when the picture is better drawn without one, as making copies
    // that do not last costs more: while it changes every few frames (its copy would not last),
    // when it already has copies and this key was not asked for
    // in the frame before (a picture that grows, shrinks or fades from frame to frame), or when
    // this frame already used every copy it may keep (particles of one picture in many sizes
    // and colours).
    std::shared_ptr<const Prepared> prepared(const Image& image, const PreparedKey& key) {
        Upload& upload = entry(image);
        if (upload.remadeOften && frame - upload.changedAt <= remadeWithinFrames) return nullptr;
        for (const auto& p : upload.prepared) {
            if (p->key == key) {
                p->lastUsed = frame;
                return p;
            }
        }
        if (!upload.prepared.empty()) {
            auto asked =
                std::find_if(upload.wanted.begin(), upload.wanted.end(), [&](const auto& w) { return w.first == key; });
            const bool lasting = asked != upload.wanted.end() && frame - asked->second <= 1;
            if (asked != upload.wanted.end()) {
                asked->second = frame;
            } else {
                if (upload.wanted.size() >= maxPreparedPerPicture) upload.wanted.erase(upload.wanted.begin());
                upload.wanted.emplace_back(key, frame);
            }
            if (!lasting) return nullptr;
            // A picture that needs copies in new sizes or colours again and again (one that
            // grows or shrinks slowly) goes without once it has had a few, until it settles.
            if (frame - upload.lastNewCopy > settleFrames) upload.newCopies = 0;
            upload.lastNewCopy = frame;
            if (++upload.newCopies > newCopiesBeforeSettling) return nullptr;
        }
        if (upload.prepared.size() >= maxPreparedPerPicture) {
            auto oldest = std::min_element(upload.prepared.begin(), upload.prepared.end(),
                                           [](const auto& a, const auto& b) { return a->lastUsed < b->lastUsed; });
            if ((*oldest)->lastUsed == frame) return nullptr;
            destroyPrepared(upload, static_cast<std::size_t>(oldest - upload.prepared.begin()));
        }
        std::shared_ptr<Prepared> copy = makeCopy(image, key, workers.get());
        copy->lastUsed = frame;
        upload.bytes += copy->bytes();
        cachedBytes += copy->bytes();
        upload.prepared.push_back(copy);
        return copy;
    }

    // Drops what was not drawn lately (its picture may be gone), then the least recently
    // drawn pictures while the cache holds more than a few frames' worth; what the last frame
    // drew stays, so a busy frame never prepares its pictures again.
    void trimCache() {
        auto stale = [&](unsigned long lastUsed) { return frame - lastUsed > keepUnusedFrames; };
        for (auto it = uploads.begin(); it != uploads.end();) {
            Upload& upload = it->second;
            for (std::size_t i = upload.prepared.size(); i-- > 0;)
                if (stale(upload.prepared[i]->lastUsed)) destroyPrepared(upload, i);
            // One remade often is remembered without copies, to go on without them.
            if (stale(upload.lastUsed) || (upload.prepared.empty() && !upload.remadeOften)) {
                destroy(upload);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
        const std::size_t budget = cachedFrames * frameBytes();
        while (cachedBytes > budget && !uploads.empty()) {
            auto oldest = std::min_element(uploads.begin(), uploads.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
            if (frame - oldest->second.lastUsed <= 1) break;
            destroy(oldest->second);
            uploads.erase(oldest);
        }
    }

    // --- collecting the frame's drawings ---

    // Adds a drawing; one that leaves a large part of the frame opaque drops the earlier
    // drawings it covers whole, as nothing of them would show.
    void add(Drawing drawing) {
        if (drawing.area.empty()) return;
        if (drawing.opaque && drawing.area.area() * coverFraction >= static_cast<long long>(width) * height) {
            const PixelBox cover = drawing.area;
            drawings.erase(std::remove_if(drawings.begin(), drawings.end(),
                                          [&](const Drawing& below) { return cover.contains(below.area); }),
                           drawings.end());
        }
        drawings.push_back(std::move(drawing));
    }

    void addSet(PixelBox area, const std::uint8_t colour[4]) {
        Drawing d;
        d.kind = Drawing::Kind::Set;
        d.area = area.intersection(bounds());
        d.opaque = colour[3] == 255;
        std::memcpy(d.colour, colour, 4);
        // Whatever it covers is replaced, translucent or not.
        if (!d.opaque && d.area.area() * coverFraction >= static_cast<long long>(width) * height) {
            const PixelBox cover = d.area;
            drawings.erase(std::remove_if(drawings.begin(), drawings.end(),
                                          [&](const Drawing& below) { return cover.contains(below.area); }),
                           drawings.end());
        }
        add(std::move(d));
    }

    // --- carrying them out ---

    // Rows a band of the frame holds: each band is carried out on its own, on one of the
    // drawing threads, every drawing in turn over the band's rows.
    static constexpr int bandRows = 32;

    void carryOut() {
        const int bands = (height + bandRows - 1) / bandRows;
        if (workers && bands > 1) {
            workers->run(bands,
                         [this](int band) { carryOutRows(band * bandRows, std::min(height, (band + 1) * bandRows)); });
        } else {
            carryOutRows(0, height);
        }
        drawingsCarriedOut = drawings.size();
        drawings.clear();
    }

    // The frame's drawings over the rows [top, bottom) only.
    void carryOutRows(int top, int bottom) {
        for (const Drawing& d : drawings) {
            const int first = std::max(top, d.area.top), last = std::min(bottom, d.area.bottom);
            if (first >= last) continue;
            switch (d.kind) {
                case Drawing::Kind::Set:
                    for (int y = first; y < last; ++y)
                        setRow(row(y, d.area.left), d.area.right - d.area.left, d.colour);
                    break;
                case Drawing::Kind::Fill:
                    for (int y = first; y < last; ++y)
                        fillRow(row(y, d.area.left), d.area.right - d.area.left, 255u - d.colour[3], d.colour);
                    break;
                case Drawing::Kind::Copy:
                    copy(d, first, last);
                    break;
                case Drawing::Kind::Scaled:
                    scaled(d, first, last);
                    break;
                case Drawing::Kind::Sampled:
                    sample(d, first, last);
                    break;
                case Drawing::Kind::SampledFill:
                    sampleFill(d, first, last);
                    break;
            }
        }
    }

    void copy(const Drawing& d, int top, int bottom) {
        const Prepared& copy = *d.copy;
        const PixelBox& area = d.area;
        const SourceRect& source = copy.key.source;
        // The copy's columns that land inside the area.
        const int left = area.left - d.copyLeft, right = area.right - d.copyLeft;
        for (int y = top; y < bottom; ++y) {
            const auto line = static_cast<std::size_t>(y - d.copyTop);
            // Opaque pixels come from the picture itself when it is drawn as it is.
            const std::uint8_t* from = copy.asItIs
                                           ? d.image->at(source.x, source.y + static_cast<int>(line))
                                           : copy.pixels.data() + line * static_cast<std::size_t>(copy.key.width) * 4;
            for (std::size_t r = copy.rowRuns[line]; r < copy.rowRuns[line + 1]; ++r) {
                const Run& run = copy.runs[r];
                const int start = std::max(run.start, left), end = std::min(run.start + run.length, right);
                if (start >= end || run.kind == Run::Transparent) continue;
                const auto offset = static_cast<std::size_t>(start) * 4;
                // The copy may start left of the frame: its pixels that land inside are reached
                // from the frame's own column.
                std::uint8_t* to = row(y, d.copyLeft + start);
                if (run.kind == Run::Opaque) {
                    std::memcpy(to, from + offset, static_cast<std::size_t>(end - start) * 4);
                } else if (copy.asItIs) {
                    blendRow(to, copy.pixels.data() + run.packedAt + static_cast<std::size_t>(start - run.start) * 4,
                             end - start);
                } else {
                    blendRow(to, from + offset, end - start);
                }
            }
        }
    }

    // What a copy of the drawing would put on the frame, made pixel by pixel from the picture
    // itself over the rows [top, bottom) of its area, with the copy's nearest pixels and colours.
    void scaled(const Drawing& d, int top, int bottom) {
        const bool plain = d.colouring.plain();
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* from = d.image->at(0, sourceRow(d.key, y - d.copyTop));
            std::uint8_t* to = row(y, d.area.left);
            for (int x = d.area.left; x < d.area.right; ++x, to += 4) {
                const std::uint8_t* p =
                    from + static_cast<std::size_t>(d.columns[static_cast<std::size_t>(x - d.copyLeft)]) * 4;
                std::uint8_t coloured[4];
                if (plain) {
                    Colouring::premultiply(p, coloured);
                } else {
                    d.colouring.apply(p, coloured);
                }
                if (coloured[3] == 255) {
                    std::memcpy(to, coloured, 4);
                } else if (coloured[3] != 0) {
                    blendPixel(to, coloured);
                }
            }
        }
    }

    // A picture sampled at the nearest pixel to each frame pixel's centre, coloured and
    // blended pixel by pixel, over the rows [top, bottom) of its area.
    void sample(const Drawing& d, int top, int bottom) {
        const Image& image = *d.image;
        const Mapping& m = d.mapping;
        // The picture's pixels the rectangle reaches.
        const int columnMin = std::max(0, static_cast<int>(std::floor(m.uMin)));
        const int columnMax = std::min(image.width - 1, static_cast<int>(std::ceil(m.uMax)) - 1);
        const int rowMin = std::max(0, static_cast<int>(std::floor(m.vMin)));
        const int rowMax = std::min(image.height - 1, static_cast<int>(std::ceil(m.vMax)) - 1);
        auto inside = [&](std::int64_t u, std::int64_t v) {
            const int column = whole(u), line = whole(v);
            return column >= columnMin && column <= columnMax && line >= rowMin && line <= rowMax;
        };
        const std::int64_t du = toFixed(m.ux), dv = toFixed(m.vx);
        const std::uint8_t* source = image.pixels.data();
        const auto stride = static_cast<std::size_t>(image.width) * 4;
        const bool plain = d.colouring.plain();
        for (int y = top; y < bottom; ++y) {
            int first = 0, last = 0;
            if (!m.span(y, d.area.left, d.area.right, first, last)) continue;
            const double centreX = first + 0.5, centreY = y + 0.5;
            std::int64_t u = toFixed(m.ux * centreX + m.uy * centreY + m.u0);
            std::int64_t v = toFixed(m.vx * centreX + m.vy * centreY + m.v0);
            // The span's ends may land a hair outside the picture: the sampling is linear, so
            // ends inside mean every pixel between is.
            while (first < last && !inside(u, v)) {
                ++first;
                u += du;
                v += dv;
            }
            while (last > first && !inside(u + du * (last - 1 - first), v + dv * (last - 1 - first))) --last;
            std::uint8_t* to = row(y, first);
            const int count = last - first;
            const bool upright = dv == 0;
            if (plain && upright) {
                sampleSpan<true, true>(source, stride, u, v, du, dv, to, count, d.colouring);
            } else if (plain) {
                sampleSpan<true, false>(source, stride, u, v, du, dv, to, count, d.colouring);
            } else if (upright) {
                sampleSpan<false, true>(source, stride, u, v, du, dv, to, count, d.colouring);
            } else {
                sampleSpan<false, false>(source, stride, u, v, du, dv, to, count, d.colouring);
            }
        }
    }

    // `count` pixels of one row sampled from (u, v) on, a step of (du, dv) a pixel. Plain: the
    // picture's own colours, an opaque pixel copied as it is. Upright: every pixel from one row.
    template <bool Plain, bool Upright>
    static void sampleSpan(const std::uint8_t* source, std::size_t stride, std::int64_t u, std::int64_t v,
                           std::int64_t du, std::int64_t dv, std::uint8_t* to, int count, const Colouring& colouring) {
        const std::uint8_t* line = source + static_cast<std::size_t>(whole(v)) * stride;
        for (int i = 0; i < count; ++i, u += du, to += 4) {
            if constexpr (!Upright) {
                line = source + static_cast<std::size_t>(whole(v)) * stride;
                v += dv;
            }
            const std::uint8_t* p = line + static_cast<std::size_t>(whole(u)) * 4;
            if constexpr (Plain) {
                const unsigned a = p[3];
                if (a == 255) {
                    std::memcpy(to, p, 4);
                } else if (a != 0) {
                    std::uint8_t premultiplied[4];
                    Colouring::premultiply(p, premultiplied);
                    blendPixel(to, premultiplied);
                }
            } else {
                std::uint8_t coloured[4];
                colouring.apply(p, coloured);
                if (coloured[3] == 255) {
                    std::memcpy(to, coloured, 4);
                } else if (coloured[3] != 0) {
                    blendPixel(to, coloured);
                }
            }
        }
    }

    // A turned or sheared rectangle of one colour, over the rows [top, bottom) of its area.
    void sampleFill(const Drawing& d, int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            int first = 0, last = 0;
            if (!d.mapping.span(y, d.area.left, d.area.right, first, last)) continue;
            if (d.colour[3] == 255) {
                setRow(row(y, first), last - first, d.colour);
            } else {
                fillRow(row(y, first), last - first, 255u - d.colour[3], d.colour);
            }
        }
    }
};

namespace {

bool isUpright(const Transform& world) {
    return std::fabs(world.b) <= uprightTolerance && std::fabs(world.c) <= uprightTolerance;
}

bool reachable(float v) { return std::fabs(v) <= maxCoordinate; }

// The whole frame pixels an upright drawing of `destination` covers: its width and height
// rounded, from the pixel edge nearest to its left and top edges, so that a drawing sliding by
// fractions of a pixel keeps its size (and its prepared copy). False when it covers none or
// lies too far out.
bool placeUpright(const Transform& world, Rect destination, int frameHeight, PixelBox& out) {
    Vec2 a = world.apply(Vec2{destination.minX(), destination.minY()});
    Vec2 b = world.apply(Vec2{destination.maxX(), destination.maxY()});
    float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    float top = static_cast<float>(frameHeight) - std::max(a.y, b.y);
    float bottom = static_cast<float>(frameHeight) - std::min(a.y, b.y);
    if (!(reachable(left) && reachable(right) && reachable(top) && reachable(bottom))) return false;
    const auto x = static_cast<int>(std::lround(left)), y = static_cast<int>(std::lround(top));
    out = PixelBox{x, y, x + static_cast<int>(std::lround(right - left)),
                   y + static_cast<int>(std::lround(bottom - top))};
    return !out.empty();
}

// A frame-pixel-to-own-space mapping for `own` (a rectangle of node space, or of a picture's
// pixels) drawn onto `destination` of node space through `world`; `toOwn` takes node space to
// the own space. False when the drawing is flat or reaches too far out; `box` is then the
// frame pixels it may touch.
bool placeMapped(const Transform& world, Rect destination, const Transform& toOwn, Rect own, int frameHeight,
                 Mapping& mapping, PixelBox& box) {
    // Node space to frame pixels (rows from the top).
    const Transform toFrame = Transform{1, 0, 0, -1, 0, static_cast<float>(frameHeight)} * world;
    const Vec2 corners[4] = {{destination.minX(), destination.minY()},
                             {destination.maxX(), destination.minY()},
                             {destination.maxX(), destination.maxY()},
                             {destination.minX(), destination.maxY()}};
    float left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toFrame.apply(corners[i]);
        if (!(reachable(p.x) && reachable(p.y))) return false;
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::min(top, p.y);
        bottom = i == 0 ? p.y : std::max(bottom, p.y);
    }
    // Frame pixels to own space, in doubles: node space from the frame, then the own space.
    const double a = toFrame.a, b = toFrame.b, c = toFrame.c, d = toFrame.d;
    const double determinant = a * d - b * c;
    if (std::fabs(determinant) < 1e-12) return false;
    const double ia = d / determinant, ib = -b / determinant, ic = -c / determinant, id = a / determinant;
    const double itx = -(ia * toFrame.tx + ic * toFrame.ty), ity = -(ib * toFrame.tx + id * toFrame.ty);
    // Own = toOwn(node); node = (ia x + ic y + itx, ib x + id y + ity).
    const double oa = toOwn.a, ob = toOwn.b, oc = toOwn.c, od = toOwn.d;
    mapping.ux = oa * ia + oc * ib;
    mapping.uy = oa * ic + oc * id;
    mapping.u0 = oa * itx + oc * ity + toOwn.tx;
    mapping.vx = ob * ia + od * ib;
    mapping.vy = ob * ic + od * id;
    mapping.v0 = ob * itx + od * ity + toOwn.ty;
    mapping.uMin = own.minX();
    mapping.uMax = own.maxX();
    mapping.vMin = own.minY();
    mapping.vMax = own.maxY();
    box = PixelBox{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                   static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
    return !box.empty();
}

bool isWhole(float v) { return v == std::floor(v); }

}  // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) : state_(std::make_unique<State>()) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        log("Renderer cannot be made for %d x %d pixels", width, height);
        return;
    }
    state_->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    state_->width = width;
    state_->height = height;
    width_ = width;
    height_ = height;
    if (static_cast<long long>(width) * height >= bandedFramePixels)
        setDrawingThreads(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, maxDrawingThreads)));
}

void SoftwareRenderer::setDrawingThreads(int threads) {
    state_->workers.reset();
    if (threads > 1) state_->workers = std::make_unique<BandWorkers>(threads - 1);
}

int SoftwareRenderer::drawingThreads() const { return 1 + (state_->workers ? state_->workers->helpers() : 0); }

SoftwareRenderer::~SoftwareRenderer() = default;

bool SoftwareRenderer::valid() const { return state_->width > 0; }

void SoftwareRenderer::beginFrame(Color4 clearColor) {
    if (!valid()) return;
    state_->clips.clear();
    state_->drawings.clear();
    // The frame holds premultiplied colour: blending onto it then composes translucent
    // drawings correctly even where the frame itself is translucent.
    auto premultiply = [&](std::uint8_t c) { return static_cast<std::uint8_t>((c * clearColor.a + 127) / 255); };
    const std::uint8_t colour[4] = {premultiply(clearColor.r), premultiply(clearColor.g), premultiply(clearColor.b),
                                    clearColor.a};
    state_->addSet(PixelBox{0, 0, width_, height_}, colour);
}

void SoftwareRenderer::endFrame() {
    if (!valid()) return;
    state_->carryOut();
    ++state_->frame;
    state_->trimCache();
}

Image SoftwareRenderer::readPixels() {
    Image image;
    if (!valid()) return image;
    if (!state_->drawings.empty()) state_->carryOut();
    image.width = width_;
    image.height = height_;
    image.pixels = state_->pixels;
    // Back to straight colour, as pictures and PNG files hold it.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        unsigned alpha = image.pixels[i + 3];
        if (alpha == 255) continue;
        for (std::size_t k = i; k < i + 3; ++k)
            image.pixels[k] =
                alpha == 0 ? 0
                           : static_cast<std::uint8_t>(std::min(255u, (image.pixels[k] * 255u + alpha / 2) / alpha));
    }
    return image;
}

void SoftwareRenderer::drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                                 std::uint8_t opacity, bool flipX, DrawProgram program) {
    if (!valid() || opacity == 0 || state_->clippedOut() || !pixelsComplete(image)) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    Rect inside = source.intersection(Rect{0, 0, w, h});
    if (inside.size.width <= 0 || inside.size.height <= 0) return;

    // Whatever of the source lies outside the picture is cut from the destination as well.
    float x0 = destination.minX(), x1 = destination.maxX(), y0 = destination.minY(), y1 = destination.maxY();
    float cutLeft = (inside.minX() - source.minX()) / source.size.width;
    float cutRight = (source.maxX() - inside.maxX()) / source.size.width;
    if (flipX) std::swap(cutLeft, cutRight);
    float cutTop = (inside.minY() - source.minY()) / source.size.height;
    float cutBottom = (source.maxY() - inside.maxY()) / source.size.height;
    x0 += cutLeft * destination.size.width;
    x1 -= cutRight * destination.size.width;
    y1 -= cutTop * destination.size.height;
    y0 += cutBottom * destination.size.height;
    const Rect shown{x0, y0, x1 - x0, y1 - y0};
    if (shown.size.width <= 0 || shown.size.height <= 0) return;

    const bool wholeSource =
        isWhole(inside.minX()) && isWhole(inside.minY()) && isWhole(inside.maxX()) && isWhole(inside.maxY());
    if (wholeSource && isUpright(world)) {
        PixelBox target{};
        if (!placeUpright(world, shown, height_, target) || target.intersection(state_->bounds()).empty()) return;
        // Not worth preparing when far larger than the frame; sampled below.
        const bool modest = static_cast<double>(target.area()) <= 4.0 * width_ * height_;
        if (modest) {
            const SourceRect from{static_cast<int>(inside.minX()), static_cast<int>(inside.minY()),
                                  static_cast<int>(inside.size.width), static_cast<int>(inside.size.height)};
            // The picture's top row shows at the top unless the world turns it upside down.
            const bool mirrorX = flipX != (world.a < 0);
            const bool mirrorY = world.d < 0;
            const int targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
            const PreparedKey key{from, targetWidth, targetHeight, mirrorX, mirrorY, program, tint, opacity};
            Drawing d;
            d.area = target.intersection(state_->bounds());
            d.image = &image;
            d.copyLeft = target.left;
            d.copyTop = target.top;
            if (auto copy = state_->prepared(image, key)) {
                d.kind = Drawing::Kind::Copy;
                d.opaque = copy->opaque;
                d.copy = std::move(copy);
            } else {
                // No copy to be had: the same pixels, made from the picture as they are drawn.
                d.kind = Drawing::Kind::Scaled;
                d.key = key;
                d.columns = sourceColumns(key);
                d.colouring = Colouring{tint, opacity, program == DrawProgram::GreyScale};
            }
            state_->add(std::move(d));
            return;
        }
    }

    // Node space to the picture's pixels: the source's top meets the destination's top.
    const float sx = inside.size.width / shown.size.width, sy = inside.size.height / shown.size.height;
    const Transform toPicture =
        flipX ? Transform{-sx, 0, 0, -sy, inside.maxX() + shown.minX() * sx, inside.minY() + shown.maxY() * sy}
              : Transform{sx, 0, 0, -sy, inside.minX() - shown.minX() * sx, inside.minY() + shown.maxY() * sy};
    Drawing d;
    d.kind = Drawing::Kind::Sampled;
    PixelBox box{};
    if (!placeMapped(world, shown, toPicture, inside, height_, d.mapping, box)) return;
    d.area = box.intersection(state_->bounds());
    d.image = &image;
    d.colouring = Colouring{tint, opacity, program == DrawProgram::GreyScale};
    state_->add(std::move(d));
}

void SoftwareRenderer::fillRect(Rect rect, const Transform& world, Color4 color) {
    if (!valid() || color.a == 0 || state_->clippedOut()) return;
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    const unsigned a = color.a;
    // Premultiplied, rounding down as SDL's blended fill does.
    const std::uint8_t colour[4] = {static_cast<std::uint8_t>(color.r * a / 255u),
                                    static_cast<std::uint8_t>(color.g * a / 255u),
                                    static_cast<std::uint8_t>(color.b * a / 255u), color.a};
    if (isUpright(world)) {
        PixelBox target{};
        if (!placeUpright(world, rect, height_, target)) return;
        if (color.a == 255) {
            state_->addSet(target, colour);
            return;
        }
        Drawing d;
        d.kind = Drawing::Kind::Fill;
        d.area = target.intersection(state_->bounds());
        std::memcpy(d.colour, colour, 4);
        state_->add(std::move(d));
        return;
    }
    Drawing d;
    d.kind = Drawing::Kind::SampledFill;
    PixelBox box{};
    if (!placeMapped(world, rect, Transform::identity(), rect, height_, d.mapping, box)) return;
    d.area = box.intersection(state_->bounds());
    std::memcpy(d.colour, colour, 4);
    state_->add(std::move(d));
}

void SoftwareRenderer::pushClip(Rect worldRect) {
    if (!valid()) return;
    // Pixel edges nearest to the rectangle's, rows counted from the top.
    auto edge = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -maxCoordinate, maxCoordinate))); };
    const PixelBox wanted{edge(worldRect.minX()), height_ - edge(worldRect.maxY()), edge(worldRect.maxX()),
                          height_ - edge(worldRect.minY())};
    PixelBox clip = wanted.intersection(state_->bounds());
    if (clip.empty()) clip = PixelBox{};
    state_->clips.push_back(clip);
}

void SoftwareRenderer::popClip() {
    if (!valid() || state_->clips.empty()) return;
    state_->clips.pop_back();
}

std::size_t SoftwareRenderer::cachedTextureCount() const { return state_->uploads.size(); }
std::size_t SoftwareRenderer::cachedBytes() const { return state_->cachedBytes; }
std::size_t SoftwareRenderer::drawingsLastFrame() const { return state_->drawingsCarriedOut; }

}  // namespace engine
