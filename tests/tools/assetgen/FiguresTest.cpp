// Our own characters as puppets: every pose draws a figure inside its box, standing on the
// box's bottom edge unless it leaps, in colours of the shipped palette; poses differ from one
// another; unknown names draw nothing and the layer kind says which poses there are.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TemporaryFolder.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/figures/Figure.h"

namespace assetgen {
namespace {

// Draws puppets into off-screen cairo surfaces and judges them by their pixels, by the bounds
// figureExtents gives and by the colours missingFigureColours names. The main tests loop over cast
// and figurePoses, so a pose newly listed there is tested without a change here, while a new
// character must also be added to cast. pixelsOf makes each picture a plain vector, which inked
// counts or a test compares entry by entry. Tests that draw load the palette themselves and share
// no state. The last test also goes through checkComposition, with layer files in a temporary
// folder.
Palette shippedPalette() {
    std::ifstream in(std::string(TELLO_ART_DIR) + "/palette.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    Palette palette = Palette::parse(text.str(), errors);
    // An ASSERT returns without a value, so a function that returns a palette has to use EXPECT;
    // the test goes on with whatever was parsed.
    EXPECT_TRUE(errors.empty());
    return palette;
}

// The figure drawn alone into `size` x `size` pixels (its whole box), as premultiplied ARGB.
std::vector<std::uint32_t> pixelsOf(std::string_view character, std::string_view pose, const Palette& palette,
                                    int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // Maps the box of figureBox units onto the whole surface. Ink outside the box is cut off by
    // the surface, so the box limits are tested with figureExtents, not with these pixels.
    cairo_scale(cr, size / figureBox, size / figureBox);
    drawFigure(cr, palette, character, pose);
    cairo_destroy(cr);
    // Cairo may still hold back drawing; it must be finished before the memory is read directly.
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * size);
    const auto* data = cairo_image_surface_get_data(surface);
    // Cairo decides how many bytes lie between rows, so the offsets below use its stride.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride +
                                                                     static_cast<std::ptrdiff_t>(x) * 4));
    // The surface owns the memory behind data, so the pixels must be copied before this.
    cairo_surface_destroy(surface);
    return pixels;
}

int inked(const std::vector<std::uint32_t>& pixels) {
    int count = 0;
    // The top byte is alpha: 0x01000000 counts as ink and 0x00000000 does not, so faint smoothed
    // edges count too.
    for (auto p : pixels) count += (p >> 24) > 0;
    return count;
}

const char* const cast[] = {"scientist", "guard"};

TEST(Figures, EveryPoseDrawsInsideItsBoxStandingOnItsBottomEdge) {
    const Palette palette = shippedPalette();
    for (const char* character : cast) {
        // With no poses the loop below would pass without testing anything.
        ASSERT_FALSE(figurePoses(character).empty()) << character;
        for (auto pose : figurePoses(character)) {
            SCOPED_TRACE(std::string(character) + " " + std::string(pose));
            auto ink = figureExtents(character, pose);
            // Must stop the test here, because ink is dereferenced below.
            ASSERT_TRUE(ink);
            EXPECT_GE(ink->left, 0);
            EXPECT_GE(ink->top, 0);
            EXPECT_LE(ink->right, figureBox);
            EXPECT_LE(ink->bottom, figureBox + 0.5);
            // A figure, not a speck: at least a third of the box high and a sixth of it wide.
            EXPECT_GT(ink->bottom - ink->top, figureBox / 3);
            EXPECT_GT(ink->right - ink->left, figureBox / 6);
            // 120 * 120 / 25 is 576 of 14400 pixels, so wide bounds around a few thin strokes are
            // not enough.
            EXPECT_GT(inked(pixelsOf(character, pose, palette, 120)), 120 * 120 / 25);
            EXPECT_TRUE(missingFigureColours(palette, character, pose).empty());
        }
    }
    // Standing, sitting and lying figures rest on the bottom edge; a leap is off the ground.
    for (auto [character, pose] : {std::pair{"scientist", "standing"}, {"scientist", "sitting"}, {"guard", "sleeping"}})
        EXPECT_NEAR(figureExtents(character, pose)->bottom, figureBox, 1.0) << pose;
    // y grows downwards, so a smaller bottom is higher up: the leap clears the edge by more than
    // 10 units.
    EXPECT_LT(figureExtents("scientist", "happy")->bottom, figureBox - 10);
}

TEST(Figures, NoTwoPosesLookTheSame) {
    const Palette palette = shippedPalette();
    for (const char* character : cast) {
        auto poses = figurePoses(character);
        std::vector<std::vector<std::uint32_t>> drawn;
        drawn.reserve(poses.size());
        for (auto pose : poses) drawn.push_back(pixelsOf(character, pose, palette, 100));
        // Each pair is compared once, and every picture is 100 x 100, so index k is the same pixel
        // in both. More than 100 of the 10000 must differ.
        for (std::size_t i = 0; i < poses.size(); ++i)
            for (std::size_t j = i + 1; j < poses.size(); ++j) {
                int differing = 0;
                for (std::size_t k = 0; k < drawn[i].size(); ++k) differing += drawn[i][k] != drawn[j][k];
                EXPECT_GT(differing, 100) << character << ": " << poses[i] << " and " << poses[j];
            }
    }
}

TEST(Figures, TheSamePixelsEveryTime) {
    const Palette palette = shippedPalette();
    // Two separate drawings must match bit for bit, so a pose may not depend on time, chance or
    // what was drawn before.
    EXPECT_EQ(pixelsOf("scientist", "map", palette, 160), pixelsOf("scientist", "map", palette, 160));
    EXPECT_EQ(pixelsOf("guard", "walking", palette, 160), pixelsOf("guard", "walking", palette, 160));
}

TEST(Figures, ColoursComeFromThePalette) {
    // Without the palette the figure names every colour it lacks.
    std::set<std::string> missing = missingFigureColours(Palette{}, "scientist", "standing");
    for (const char* colour : {"white", "skin", "slate", "ink"}) EXPECT_TRUE(missing.count(colour)) << colour;
    EXPECT_TRUE(missingFigureColours(Palette{}, "guard", "standing").count("skin-deep"));
}

TEST(Figures, UnknownNamesDrawNothingAndTheLayerListsThePoses) {
    const Palette palette = shippedPalette();
    EXPECT_EQ(inked(pixelsOf("dragon", "standing", palette, 50)), 0);
    EXPECT_EQ(inked(pixelsOf("scientist", "dancing", palette, 50)), 0);
    EXPECT_FALSE(figureExtents("scientist", "dancing"));
    EXPECT_TRUE(figurePoses("dragon").empty());

    engine::testing::TemporaryFolder art("figure-layer");
    // Each unnamed stream is destroyed at the end of its statement, which writes the file out
    // before checkComposition reads it.
    std::ofstream(art.at("palette.txt")) << "ink #000000\n";
    std::ofstream(art.at("dance.txt")) << "role figure\nfigure scientist dancing\n";
    std::ofstream(art.at("dragon.txt")) << "role figure\nfigure dragon standing\n";
    std::ofstream(art.at("bare.txt")) << "role figure\nfigure scientist\n";
    Resources resources;
    resources.artRoot = art.path();
    resources.palette = shippedPalette();
    auto errorsOf = [&](const char* file) {
        Inputs inputs;
        std::string all;
        for (const auto& error : checkComposition(file, 100, 100, {}, resources, inputs)) all += error + "\n";
        return all;
    };
    std::string dance = errorsOf("dance.txt");
    EXPECT_NE(dance.find("no pose \"dancing\" of the scientist"), std::string::npos) << dance;
    // The message must also offer the poses that do exist; "sitting" stands in for that list.
    EXPECT_NE(dance.find("sitting"), std::string::npos) << dance;
    EXPECT_NE(errorsOf("dragon.txt").find("no character \"dragon\""), std::string::npos);
    EXPECT_NE(errorsOf("bare.txt").find("figure <character> <pose>"), std::string::npos);
}

}  // namespace
}  // namespace assetgen
