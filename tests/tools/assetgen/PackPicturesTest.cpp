// The generated asset pack as the game and a player see it: every picture at its size, none a
// flat shape with a label, figures on clear surroundings, pages opaque, and credits that name
// every clip art file the compositions use.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/render/Font.h"
#include "engine/services/Image.h"
#include "support/Files.h"
#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

using engine::testing::readText;

Manifest shippedManifest() { return parseManifest(readText(TELLO_ASSET_MANIFEST)); }

// A drawn picture of the manifest with what its composition says it is.
struct DrawnPicture {
    std::string path;
    int width = 0, height = 0;
    Role role = Role::Interface;
};

std::vector<DrawnPicture> drawnPictures() {
    std::vector<DrawnPicture> pictures;
    for (const auto& asset : shippedManifest().assets) {
        const auto* art = std::get_if<ArtAsset>(&asset);
        if (!art) continue;
        Variables variables = art->variables;
        variables["width"] = std::to_string(art->width);
        variables["height"] = std::to_string(art->height);
        Composition composition =
            parseComposition(readText(fs::path(TELLO_ART_DIR) / art->composition), variables, art->composition);
        pictures.push_back({art->path, art->width, art->height, composition.role});
    }
    return pictures;
}

std::optional<engine::Image> decodeFromPack(const std::string& path) {
    std::string text = readText(fs::path(TELLO_ASSET_DIR) / path);
    return engine::decodePng(engine::Bytes(text.begin(), text.end()));
}

TEST(ShippedPack, EveryPictureIsInThePackAtItsSize) {
    Manifest manifest = shippedManifest();
    ASSERT_TRUE(manifest.ok());
    int checked = 0;
    for (const auto& asset : manifest.assets) {
        int width = 0, height = 0;
        std::string path;
        if (auto* art = std::get_if<ArtAsset>(&asset)) {
            path = art->path, width = art->width, height = art->height;
        } else {
            for (const auto& file : filesOf(asset))
                EXPECT_TRUE(fs::is_regular_file(fs::path(TELLO_ASSET_DIR) / file)) << file;
            continue;
        }
        std::string text = readText(fs::path(TELLO_ASSET_DIR) / path);
        auto size = engine::readPngSize(engine::Bytes(text.begin(), text.end()));
        ASSERT_TRUE(size) << path << " is missing or not a PNG";
        EXPECT_EQ(*size, (engine::Size{static_cast<float>(width), static_cast<float>(height)})) << path;
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

// A flat placeholder is one colour with at most a label on it; a drawn picture has shading,
// outlines and more than one colour where it is not clear.
TEST(ShippedPack, NoPictureIsAFlatShapeWithALabel) {
    for (const auto& picture : drawnPictures()) {
        auto image = decodeFromPack(picture.path);
        ASSERT_TRUE(image) << picture.path;
        std::map<std::uint32_t, int> colours;  // 4 bits a channel
        int visible = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const std::uint8_t* px = image->at(x, y);
                if (px[3] < 128) continue;
                ++visible;
                ++colours[(px[0] >> 4) << 8 | (px[1] >> 4) << 4 | (px[2] >> 4)];
            }
        ASSERT_GT(visible, 0) << picture.path << " draws nothing";
        int most = 0;
        for (const auto& [colour, count] : colours) most = std::max(most, count);
        EXPECT_GE(colours.size(), 8u) << picture.path << " has hardly any colours";
        EXPECT_LT(static_cast<double>(most) / visible, 0.8) << picture.path << " is mostly one flat colour";
    }
}

TEST(ShippedPack, FiguresStandOnClearSurroundingsAndPagesAreOpaque) {
    int figures = 0, pages = 0;
    for (const auto& picture : drawnPictures()) {
        if (picture.role != Role::Figure && picture.role != Role::Page) continue;
        auto image = decodeFromPack(picture.path);
        ASSERT_TRUE(image) << picture.path;
        if (picture.role == Role::Page) {
            ++pages;
            bool opaque = true;
            for (std::size_t i = 3; i < image->pixels.size() && opaque; i += 4) opaque = image->pixels[i] == 255;
            EXPECT_TRUE(opaque) << picture.path << " is a page but lets the screen show through";
            continue;
        }
        ++figures;
        // The outermost ring of pixels: clear, but for a soft shadow's faint edge.
        long alpha = 0, count = 0;
        for (int x = 0; x < image->width; ++x)
            for (int y : {0, image->height - 1}) alpha += image->at(x, y)[3], ++count;
        for (int y = 0; y < image->height; ++y)
            for (int x : {0, image->width - 1}) alpha += image->at(x, y)[3], ++count;
        EXPECT_LT(static_cast<double>(alpha) / count, 12.0) << picture.path << " is a figure on a filled box";
        EXPECT_LT(image->at(0, 0)[3], 32) << picture.path;
    }
    EXPECT_GT(figures, 80);
    EXPECT_GT(pages, 20);
}

// The credits in the pack and in docs/ are the same, and name every clip art file that a
// composition of the manifest draws, with the author its metadata gives.
TEST(ShippedPack, CreditsNameEveryClipArtFileTheCompositionsUse) {
    Manifest manifest = shippedManifest();
    Resources resources;
    resources.artRoot = TELLO_ART_DIR;
    resources.clipartRoot = TELLO_CLIPART_DIR;
    resources.fontFolders = {TELLO_SYSTEM_FONT_DIR};
    std::vector<std::string> paletteErrors;
    resources.palette = Palette::parse(readText(fs::path(TELLO_ART_DIR) / "palette.txt"), paletteErrors);
    for (const auto& asset : manifest.assets)
        if (auto* font = std::get_if<FontAsset>(&asset))
            resources.fonts[fs::path(font->path).filename().string()] =
                findSystemFont(font->systemFont, resources.fontFolders);
    Inputs inputs;
    for (const auto& asset : manifest.assets) {
        if (auto* art = std::get_if<ArtAsset>(&asset)) {
            EXPECT_TRUE(
                checkComposition(art->composition, art->width, art->height, art->variables, resources, inputs).empty())
                << art->composition;
        }
    }
    ASSERT_GT(inputs.clipart.size(), 5u);

    const std::string credits = readText(fs::path(TELLO_ASSET_DIR) / creditsFile);
    for (const auto& [file, info] : inputs.clipart) {
        EXPECT_TRUE(info.publicDomain) << file;
        EXPECT_NE(credits.find("- " + file + "\n"), std::string::npos) << file;
        EXPECT_NE(credits.find("  author: " + info.author + "\n"), std::string::npos) << file;
    }
    for (const char* font : {"fonts/Marker_Felt.ttf", "fonts/Raleway-Medium.ttf", "fonts/gilsans.ttf",
                             "fonts/Georgia.ttf", "fonts/Georgia Bold.ttf"}) {
        EXPECT_NE(credits.find(std::string("- ") + font + ": a copy of "), std::string::npos) << font;
        std::string licence = readText(fs::path(TELLO_ASSET_DIR) / fontLicencePath(font));
        EXPECT_NE(licence.find("SIL Open Font License"), std::string::npos) << font;
    }
    EXPECT_EQ(readText(fs::path(TELLO_DOCS_DIR) / "CREDITS.txt"), credits)
        << "docs/CREDITS.txt is out of date: scripts/run contact-sheet writes it again";
}

// The game's labels read each pack font through the engine's FreeType label code, whatever
// outlines it has (Cherry Bomb and Dosis are CFF fonts under a ".ttf" name).
TEST(ShippedPack, TheEngineWritesWithEveryPackFont) {
    for (const char* name :
         {"Marker_Felt.ttf", "Raleway-Medium.ttf", "gilsans.ttf", "Georgia.ttf", "Georgia Bold.ttf"}) {
        auto font = engine::FontCache::shared().get((fs::path(TELLO_ASSET_DIR) / "fonts" / name).string());
        ASSERT_TRUE(font) << name;
        engine::TextLayout layout = font->layout("Day: 12", 40, 400);
        ASSERT_FALSE(layout.empty()) << name;
        EXPECT_GT(layout.size.width, 80) << name;
        engine::TextStyle style;
        engine::TextRaster raster = font->rasterize(layout, style, layout.size);
        int inked = 0;
        for (std::size_t i = 3; i < raster.image.pixels.size(); i += 4) inked += raster.image.pixels[i] > 128;
        EXPECT_GT(inked, 300) << name << " draws no glyphs";
    }
}

// The game places the tutorial hand by its fingertip, 40 % across its top edge (its anchor): the
// picture's topmost ink is there, so the finger touches what the hand shows.
TEST(ShippedPack, TheHandsFingertipIsWhereTheGamePlacesIt) {
    std::optional<engine::Image> hand = decodeFromPack("Images/Glyphtale/hand.png");
    ASSERT_TRUE(hand);
    for (int y = 0; y < hand->height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < hand->width; ++x) {
            if (hand->at(x, y)[3] < 128) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        EXPECT_LE(y, 4) << "the fingertip reaches the top, but for the clear rim of a figure";
        EXPECT_NEAR((first + last) * 0.5, hand->width * 0.4, 3) << "the fingertip is 40 % across";
        return;
    }
    FAIL() << "the hand draws nothing";
}

}  // namespace
}  // namespace assetgen
