// contact-sheet: every picture of an asset pack at a glance, in one PNG.
//   contact-sheet <pack folder> <out.png>
// Pictures (PNG data, also under ".jpg" names) in path order, each scaled into a cell over a
// checkerboard (so clear parts show), named below in the pack's sans font.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "tools/assetgen/Glyphs.h"

namespace fs = std::filesystem;

namespace {

constexpr int columns = 12;
constexpr int cell = 110;
constexpr int labelHeight = 22;

// Copies the picture into a new cairo surface, which the caller must destroy.
cairo_surface_t* surfaceOf(const engine::Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so each is found by the stride and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* px = image.at(x, y);
            std::uint32_t a = px[3];
            // Cairo wants colours already multiplied by alpha; adding 127 rounds to the nearest. A
            // 200 at alpha 128 becomes 100.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                a << 24 | pre(px[0]) << 16 | pre(px[1]) << 8 | pre(px[2]);
        }
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contact-sheet <pack folder> <out.png>\n");
        return 1;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> pictures;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty walk and ends in the "no
    // pictures" message.
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg")) pictures.push_back(entry.path());
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "contact-sheet: no pictures in %s\n", argv[1]);
        return 1;
    }
    // A directory walk has no set order; sorting keeps the sheet the same from run to run.
    std::sort(pictures.begin(), pictures.end());
    // Rounds up, so a part-filled row counts: 25 pictures give (25 + 11) / 12 = 3 rows.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell, rows * (cell + labelHeight));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.91, 0.86);
    cairo_paint(cr);
    auto font = assetgen::glyphFace((root / "fonts" / "Raleway-Medium.ttf").string());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Cells fill left to right, then down: picture 13 is in column 1, row 1, at x 110, y 132.
        const double x = static_cast<double>(i % columns) * cell,
                     y = static_cast<double>(i / columns) * (cell + labelHeight);
        for (int cy = 0; cy < cell - 8; cy += 8)
            for (int cx = 0; cx < cell - 8; cx += 8) {
                bool dark = ((cx + cy) / 8) % 2 != 0;
                cairo_set_source_rgb(cr, dark ? 0.72 : 0.82, dark ? 0.75 : 0.85, dark ? 0.72 : 0.82);
                cairo_rectangle(cr, x + 4 + cx, y + 4 + cy, 8, 8);
                cairo_fill(cr);
            }
        auto image = engine::decodePng(engine::readWholeFile(pictures[i]).value_or(engine::Bytes{}));
        // Without a decoded image the cell still shows its checkerboard and name.
        if (image && !image->empty()) {
            cairo_surface_t* picture = surfaceOf(*image);
            // The smaller ratio fits both sides into 102 pixels, enlarging small pictures too. A
            // 204 x 51 picture gets k = 0.5 and is drawn 102 x 25.5, centred by a further 38.25
            // down.
            double k = std::min((cell - 8.0) / image->width, (cell - 8.0) / image->height);
            cairo_save(cr);
            // Moving before scaling keeps these offsets in sheet pixels.
            cairo_translate(cr, x + 4 + (cell - 8 - image->width * k) / 2, y + 4 + (cell - 8 - image->height * k) / 2);
            cairo_scale(cr, k, k);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(picture);
        }
        // Without the pack's font, the sheet is drawn with no names.
        if (font) {
            std::string name = pictures[i].filename().string();
            // Keeps the start and the end, so the extension stays readable:
            // background_forest_01.png becomes backgrou…st_01.png.
            if (name.size() > 18) name = name.substr(0, 8) + "…" + name.substr(name.size() - 9);
            cairo_set_source_rgb(cr, 0.17, 0.11, 0.07);
            font->path(cr, name, 10, x + 4, y + cell + 10);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(sheet, argv[2]);
    cairo_surface_destroy(sheet);
    // Cairo surfaces hold on to earlier errors, so this also catches a sheet that could not be
    // created.
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "contact-sheet: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("contact-sheet: %zu pictures in %s\n", pictures.size(), argv[2]);
    return 0;
}
