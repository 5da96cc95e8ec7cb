// The renderer's own blending of upright drawings onto the frame: translucent fills give the
// values of SDL's blended fill, translucent pictures compose over the frame, stretches of a
// picture that are opaque, transparent or neither each land right when clipped, drawings keep
// their order with the turned ones, and those a later opaque drawing covers are left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderFixture.h"
#include "engine/render/SoftwareRenderer.h"

namespace engine::testing {
namespace {

constexpr int side = 16;

Color4 at(const Image& frame, int x, int y) { return pixelAt(frame, x, frame.height - 1 - y); }

// A whole-frame picture of one colour, drawn at its own size.
void paint(SoftwareRenderer& renderer, const Image& picture) {
    renderer.drawImage(picture, Rect{0, 0, side, side}, Rect{0, 0, side, side}, Transform::identity(), colors::white,
                       255, false, DrawProgram::Normal);
}

TEST(Blending, ATranslucentFillGivesTheValuesOfSdlsBlendedFill) {
    // SDL: each channel is the colour times alpha plus the frame times 1 - alpha, each divided
    // by 255 rounding down.
    auto expected = [](Color4 fill, Color4 below) {
        auto channel = [&](int c, int b) {
            return static_cast<std::uint8_t>(c * fill.a / 255 + b * (255 - fill.a) / 255);
        };
        return Color4{channel(fill.r, below.r), channel(fill.g, below.g), channel(fill.b, below.b), 255};
    };
    const std::vector<Color4> fills{
        {255, 0, 0, 128}, {10, 200, 30, 1}, {0, 0, 0, 204}, {255, 255, 255, 254}, {77, 140, 211, 191}};
    const std::vector<Color4> backgrounds{{0, 0, 0, 255}, {255, 255, 255, 255}, {37, 150, 90, 255}};
    for (Color4 fill : fills) {
        for (Color4 below : backgrounds) {
            SoftwareRenderer renderer(side, side);
            renderer.beginFrame(black);
            const Image picture = filledImage(side, side, below);
            paint(renderer, picture);
            // Odd widths leave pixels for the one-at-a-time tail.
            renderer.fillRect(Rect{0, 0, 13, side}, Transform::identity(), fill);
            renderer.endFrame();
            const Image frame = renderer.readPixels();
            for (int x : {0, 5, 12}) {
                EXPECT_TRUE(colorNear(at(frame, x, 3), expected(fill, below), 0))
                    << "fill (" << int{fill.r} << ", " << int{fill.g} << ", " << int{fill.b} << ", " << int{fill.a}
                    << ") over (" << int{below.r} << ", " << int{below.g} << ", " << int{below.b} << ") at x " << x;
            }
            EXPECT_TRUE(colorNear(at(frame, 13, 3), below, 0)) << "right of the fill";
        }
    }
}

TEST(Blending, ATranslucentPictureComposesOverTheFrame) {
    const std::vector<Color4> tops{{255, 0, 0, 128}, {10, 200, 30, 1}, {90, 60, 250, 254}, {255, 255, 255, 64}};
    const Color4 below{37, 150, 90, 255};
    for (Color4 top : tops) {
        SoftwareRenderer renderer(side, side);
        renderer.beginFrame(black);
        const Image background = filledImage(side, side, below);
        paint(renderer, background);
        const Image picture = filledImage(7, 3, top);
        // Scaled to 14 x 6, so the copy is prepared at that size.
        renderer.drawImage(picture, Rect{0, 0, 7, 3}, Rect{1, 2, 14, 6}, Transform::identity(), colors::white, 255,
                           false, DrawProgram::Normal);
        renderer.endFrame();
        const Image frame = renderer.readPixels();
        EXPECT_TRUE(colorNear(at(frame, 1, 2), over(top, below), 1)) << "alpha " << int{top.a};
        EXPECT_TRUE(colorNear(at(frame, 14, 7), over(top, below), 1)) << "alpha " << int{top.a};
        EXPECT_TRUE(colorNear(at(frame, 0, 2), below, 0)) << "left of the picture";
        EXPECT_TRUE(colorNear(at(frame, 1, 8), below, 0)) << "above the picture";
    }
}

TEST(Blending, OpaqueTransparentAndMixedStretchesOfAClippedPictureLandRight) {
    // One row of 16: columns 0-4 opaque red, 5-9 transparent, 10-15 half-transparent white.
    Image picture = filledImage(side, 2, red);
    for (int y = 0; y < 2; ++y) {
        for (int x = 5; x < 10; ++x) picture.at(x, y)[3] = 0;
        for (int x = 10; x < side; ++x) {
            std::uint8_t* p = picture.at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = 128;
        }
    }
    const Color4 below{0, 0, 255, 255};
    SoftwareRenderer renderer(side, side);
    renderer.beginFrame(below);
    // The clip cuts columns 0 to 2 off; the frame cuts the last four (drawn from x = 4).
    renderer.pushClip(Rect{7, 0, 100, side});
    renderer.drawImage(picture, Rect{0, 0, side, 2}, Rect{4, 4, side, 2}, Transform::identity(), colors::white, 255,
                       false, DrawProgram::Normal);
    renderer.popClip();
    renderer.endFrame();
    const Image frame = renderer.readPixels();
    struct Column {
        int x;
        Color4 expected;
        const char* what;
    };
    const std::vector<Column> columns{{6, below, "clipped off"},
                                      {7, red, "opaque, first inside the clip"},
                                      {8, red, "opaque"},
                                      {9, below, "transparent"},
                                      {13, below, "transparent"},
                                      {14, over(halfWhite, below), "mixed"},
                                      {15, over(halfWhite, below), "mixed, at the frame's edge"}};
    for (const Column& c : columns) {
        EXPECT_TRUE(colorNear(at(frame, c.x, 4), c.expected, 1)) << c.what << " at x " << c.x;
        EXPECT_TRUE(colorNear(at(frame, c.x, 3), below, 0)) << "below the picture at x " << c.x;
    }
}

TEST(Blending, DrawingsKeepTheirOrderWithTheTurnedOnes) {
    const Image greenPicture = filledImage(4, 4, green);
    const Image redPicture = filledImage(4, 4, red);
    const Color4 dim{0, 0, 0, 128};
    SoftwareRenderer renderer(side, side);
    renderer.beginFrame(white);
    // A turned picture (sampled) under an upright one (copied) and a translucent fill.
    const Transform turned = Transform::translation(8, 8) * Transform::rotation(30);
    renderer.drawImage(greenPicture, Rect{0, 0, 4, 4}, Rect{-6, -6, 12, 12}, turned, colors::white, 255, false,
                       DrawProgram::Normal);
    renderer.drawImage(redPicture, Rect{0, 0, 4, 4}, Rect{6, 6, 4, 4}, Transform::identity(), colors::white, 255, false,
                       DrawProgram::Normal);
    // The lower half dimmed.
    renderer.fillRect(Rect{0, 0, side, 8}, Transform::identity(), dim);
    // Then a turned picture over the fill.
    renderer.drawImage(redPicture, Rect{0, 0, 4, 4}, Rect{-2, -2, 4, 4},
                       Transform::translation(12, 3) * Transform::rotation(30), colors::white, 255, false,
                       DrawProgram::Normal);
    renderer.endFrame();
    const Image frame = renderer.readPixels();
    EXPECT_TRUE(colorNear(at(frame, 9, 9), red, 0)) << "the upright picture over the turned one, above the fill";
    EXPECT_TRUE(colorNear(at(frame, 5, 5), over(dim, green), 1)) << "the fill over the turned picture";
    EXPECT_TRUE(colorNear(at(frame, 7, 7), over(dim, red), 1)) << "the fill over the upright picture";
    EXPECT_TRUE(colorNear(at(frame, 12, 3), red, 0)) << "the last turned picture over everything";
}

TEST(Blending, DrawingsThatALaterOpaqueOneCoversWholeAreLeftOut) {
    // As under a full-screen background: what lies wholly under an opaque drawing is never
    // drawn; what reaches past it, lies outside its clip, or comes after it still is.
    const Image opaque = filledImage(side, side, blue);
    const Image half = filledImage(side, side / 2, green);
    const Image seeThrough = filledImage(side, side, halfWhite);
    struct Case {
        const char* label;
        std::function<void(SoftwareRenderer&)> draw;
        std::size_t carriedOut;
        std::vector<std::pair<Vec2, Color4>> probes;  // frame pixel, rows from the bottom
    };
    auto picture = [](SoftwareRenderer& r, const Image& image, Rect where) {
        r.drawImage(image, Rect{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)}, where,
                    Transform::identity(), colors::white, 255, false, DrawProgram::Normal);
    };
    const Rect whole{0, 0, side, side};
    const std::vector<Case> cases{
        {"the clear, a fill and a picture under a whole-frame picture",
         [&](SoftwareRenderer& r) {
             r.fillRect(whole, Transform::identity(), red);
             r.fillRect(Rect{2, 2, 6, 6}, Transform::identity(), Color4{0, 0, 0, 128});
             picture(r, half, Rect{0, 0, side, side / 2});
             picture(r, opaque, whole);
         },
         1,
         {{{3, 3}, blue}, {{12, 12}, blue}}},
        {"a drawing after the cover stays",
         [&](SoftwareRenderer& r) {
             picture(r, opaque, whole);
             picture(r, half, Rect{0, 0, side, side / 2});
         },
         2,
         {{{3, 3}, green}, {{3, 12}, blue}}},
        {"a translucent picture covers nothing",
         [&](SoftwareRenderer& r) {
             r.fillRect(whole, Transform::identity(), red);
             picture(r, seeThrough, whole);
         },
         2,
         {{{3, 3}, over(halfWhite, red)}}},
        {"a half-frame picture covers only what lies inside it",
         [&](SoftwareRenderer& r) {
             r.fillRect(Rect{0, 0, side, 4}, Transform::identity(), red);     // inside it
             r.fillRect(Rect{0, 4, side, 10}, Transform::identity(), white);  // reaching past it
             picture(r, half, Rect{0, 0, side, side / 2});
         },
         3,
         {{{3, 3}, green}, {{3, 12}, white}}},
        {"a cover inside a clip hides only what lies inside the clip",
         [&](SoftwareRenderer& r) {
             r.fillRect(whole, Transform::identity(), red);
             r.pushClip(Rect{0, 0, side, side / 2});
             picture(r, opaque, whole);
             r.popClip();
         },
         2,
         {{{3, 3}, blue}, {{3, 12}, red}}},
    };
    for (const Case& c : cases) {
        SoftwareRenderer renderer(side, side);
        renderer.beginFrame(black);
        c.draw(renderer);
        renderer.endFrame();
        EXPECT_EQ(renderer.drawingsLastFrame(), c.carriedOut) << c.label;
        const Image frame = renderer.readPixels();
        for (const auto& [point, expected] : c.probes)
            EXPECT_TRUE(colorNear(at(frame, static_cast<int>(point.x), static_cast<int>(point.y)), expected, 1))
                << c.label << " at (" << point.x << ", " << point.y << ")";
    }
}

}  // namespace
}  // namespace engine::testing
