// The software renderer: node trees drawn offscreen land on the expected pixels — layers,
// pictures turned, scaled and flipped, opacity, tint, grey, clips — and the upload cache
// follows picture changes; screenshots at other sizes and PNG files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Sprite.h"
#include "support/Files.h"

namespace engine::testing {
namespace {

// Draws small scenes or single pictures into an offscreen frame and compares chosen pixels with
// colours worked out beforehand. Tests of nodes share an 80 x 80 scene and go through shoot() or
// renderScene, while tests of source cutting and of the cache drive a SoftwareRenderer directly,
// in the order beginFrame, drawings, endFrame, readPixels. Probes are world points with y upwards,
// which worldPixel turns into picture rows. Where exact sameness matters, a second renderer with
// an empty cache draws the same frame and the whole pixel arrays are compared.
class RendererTest : public RenderTest {
protected:
    // The base constructor has already set up the file service over the temporary folder, so the
    // picture written here can be loaded by name in each test.
    RendererTest() { writePicture("quad.png", quadrantImage()); }

    // The four-colour picture as a 40 x 40 sprite centred at (40, 40).
    Sprite* addQuadSprite() {
        Sprite* sprite = Sprite::create("quad.png");
        sprite->setPosition(40, 40);
        sprite->setScale(10);
        scene->addChild(sprite);
        return sprite;
    }

    // Rendering at the director's own frame size keeps one world unit to one pixel, which lets
    // probes use scene coordinates unchanged.
    Image shoot() { return renderScene(runtime.director(), runtime.director().frameSize()); }
};

// Sample points in the four quarters of the centred sprite.
constexpr Vec2 upperLeft{30, 50}, upperRight{50, 50}, lowerLeft{30, 30}, lowerRight{50, 30};
// Comes to (128, 128, 128, 255): 255 * 128 / 255 from the white and nothing from the black.
const Color4 halfWhiteOnBlack = over(halfWhite, black);

TEST_F(RendererTest, LayersFillTheirRectangleWithTheOriginAtTheBottomLeft) {
    ColorLayer* bottom = ColorLayer::create(red, Size{80, 20});
    scene->addChild(bottom);
    ColorLayer* turned = ColorLayer::create(green, Size{40, 40});
    turned->setPosition(40, 40);
    turned->setRotation(45);  // clockwise about its bottom-left corner: a diamond pointing right
    scene->addChild(turned);

    Image frame = shoot();
    ASSERT_EQ(frame.width, 80);
    ASSERT_EQ(frame.height, 80);
    // The last row is the bottom of the world.
    EXPECT_TRUE(colorNear(pixelAt(frame, 5, 79), red));
    // Checks the top row as well: a frame returned upside down would swap this result with the one
    // above.
    EXPECT_TRUE(colorNear(pixelAt(frame, 5, 0), black));
    // Right of (40, 40), as far as x of about 68, the diamond holds the points whose height
    // differs from 40 by no more than their distance in x. At (60, 30) that is 10 against 20, so
    // green; at (45, 60) it is 20 against 5, so black.
    expectProbes(frame,
                 {{{60, 30}, green},  // below the corner it turns about: only the turned square reaches there
                  {{45, 60}, black},  // inside the upright square, outside the diamond
                  {{60, 40}, green}},
                 "turned layer");
}

TEST_F(RendererTest, PicturesFollowTheirNodesTransformAndFlip) {
    struct Case {
        std::string label;
        float rotation;
        float scaleX, scaleY;
        // Mirrors the picture on the sprite itself, apart from the node's scale. A negative scaleX
        // must give the same quarters, which the "flipped" and "mirrored" cases check against each
        // other.
        bool flipX;
        std::vector<Probe> probes;
    };
    // Unscaled, the picture covers 38 to 42 on both axes, so pixels 37 and 42 are the first ones
    // outside. Stretched by 20 and 5 it covers x 0 to 80 and y 30 to 50. The flip comes before the
    // turn: flipping puts red at the upper right, and a quarter turn clockwise takes it to the
    // lower right. Turning first and flipping afterwards would leave red at the upper left.
    const std::vector<Case> cases{
        {"unscaled, to the pixel",
         0,
         1,
         1,
         false,
         {{{38, 41}, red},
          {{41, 41}, green},
          {{38, 38}, blue},
          {{41, 38}, halfWhiteOnBlack},
          {{37, 40}, black},
          {{42, 40}, black},
          {{40, 42}, black},
          {{40, 37}, black}}},
        {"upright",
         0,
         10,
         10,
         false,
         {{upperLeft, red}, {upperRight, green}, {lowerLeft, blue}, {lowerRight, halfWhiteOnBlack}, {{15, 40}, black}}},
        {"flipped",
         0,
         10,
         10,
         true,
         {{upperLeft, green}, {upperRight, red}, {lowerLeft, halfWhiteOnBlack}, {lowerRight, blue}}},
        {"turned a quarter clockwise",
         90,
         10,
         10,
         false,
         {{upperLeft, blue}, {upperRight, red}, {lowerLeft, halfWhiteOnBlack}, {lowerRight, green}}},
        {"mirrored by a negative scale",
         0,
         -10,
         10,
         false,
         {{upperLeft, green}, {upperRight, red}, {lowerLeft, halfWhiteOnBlack}, {lowerRight, blue}}},
        {"upside down by a negative scale",
         0,
         10,
         -10,
         false,
         {{upperLeft, blue}, {upperRight, halfWhiteOnBlack}, {lowerLeft, red}, {lowerRight, green}}},
        {"turned half way",
         180,
         10,
         10,
         false,
         {{upperLeft, halfWhiteOnBlack}, {upperRight, blue}, {lowerLeft, green}, {lowerRight, red}}},
        {"flipped, then turned a quarter",
         90,
         10,
         10,
         true,
         {{upperLeft, halfWhiteOnBlack}, {upperRight, green}, {lowerLeft, blue}, {lowerRight, red}}},
        {"stretched wide",
         0,
         20,
         5,
         false,
         {{{5, 45}, red}, {{75, 45}, green}, {{5, 35}, blue}, {{40, 55}, black}, {{40, 25}, black}}},
    };
    for (const Case& c : cases) {
        // Without this the sprites of earlier cases would show through the half-transparent
        // quarter and around narrower pictures.
        scene->removeAllChildren();
        Sprite* sprite = addQuadSprite();
        sprite->setRotation(c.rotation);
        // Replaces the scale of 10 that addQuadSprite() set.
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setFlippedX(c.flipX);
        expectProbes(shoot(), c.probes, c.label);
    }
}

TEST_F(RendererTest, OpacityCascadesFromParentsAndBlendsOverWhatIsBelow) {
    scene->addChild(ColorLayer::create(white, Size{80, 80}));
    Node* parent = Node::create();
    // The parent is faded before it has children, so the cascade has to reach nodes that join it
    // later.
    parent->setOpacity(128);
    scene->addChild(parent);
    ColorLayer* opaque = ColorLayer::create(red, Size{40, 80});
    parent->addChild(opaque);
    ColorLayer* faded = ColorLayer::create(red, Size{40, 80});
    faded->setPosition(40, 0);
    // Opacities multiply down the tree: 128 * 128 / 255 is about 64, the alpha expected for this
    // layer below.
    faded->setOpacity(128);
    parent->addChild(faded);

    Image frame = shoot();
    EXPECT_TRUE(colorNear(worldPixel(frame, {20, 40}), over(Color4{255, 0, 0, 128}, white)));
    // Red at alpha 64 over white gives (255, 191, 191); had the parent's opacity been ignored,
    // green and blue would be 127.
    EXPECT_TRUE(colorNear(worldPixel(frame, {60, 40}), over(Color4{255, 0, 0, 64}, white)));
}

// Upright drawings are copied from prepared pictures, turned ones sampled from the picture: both
// must colour alike.
TEST_F(RendererTest, TintOpacityAndGreyColourUprightAndTurnedPicturesAlike) {
    // Making the last quarter opaque gives a picture without a see-through pixel, so tint and fade
    // are also checked on one that needs no blending of its own.
    Image solid = quadrantImage();
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) solid.at(x, y)[3] = 255;
    writePicture("solid.png", solid);
    // A middle grey makes the backdrop's share visible in each channel. Red faded to 128 should
    // come out as (178, 50, 50); over black a missing share of the backdrop would go unnoticed.
    const Color4 backdrop{100, 100, 100, 255};

    struct Case {
        std::string label;
        std::string picture;
        Color3 tint;
        std::uint8_t opacity;
        bool grey;
        // Top-left, top-right, bottom-left, bottom-right of the picture, as drawn.
        std::array<Color4, 4> quarters;
    };
    // The tint multiplies each channel, so under (128, 255, 0) red 255 becomes 128 and blue turns
    // black. Opacity multiplies alpha, so the quarter that already has 128 drops to 64. Grey is
    // worked out before the tint: pure green first becomes 150 and a red tint then leaves (150, 0,
    // 0), whereas tinting first would have turned it black.
    const std::vector<Case> cases{
        {"tinted",
         "quad.png",
         Color3{128, 255, 0},
         255,
         false,
         {Color4{128, 0, 0, 255}, green, Color4{0, 0, 0, 255}, Color4{128, 255, 0, 128}}},
        {"faded",
         "quad.png",
         colors::white,
         128,
         false,
         {Color4{255, 0, 0, 128}, Color4{0, 255, 0, 128}, Color4{0, 0, 255, 128}, Color4{255, 255, 255, 64}}},
        {"grey",
         "quad.png",
         colors::white,
         255,
         true,
         {Color4{76, 76, 76, 255}, Color4{150, 150, 150, 255}, Color4{29, 29, 29, 255}, halfWhite}},
        {"grey, tinted and faded",
         "quad.png",
         Color3{255, 0, 0},
         128,
         true,
         {Color4{76, 0, 0, 128}, Color4{150, 0, 0, 128}, Color4{29, 0, 0, 128}, Color4{255, 0, 0, 64}}},
        {"opaque picture tinted",
         "solid.png",
         Color3{128, 255, 0},
         255,
         false,
         {Color4{128, 0, 0, 255}, green, Color4{0, 0, 0, 255}, Color4{128, 255, 0, 255}}},
        {"opaque picture faded",
         "solid.png",
         colors::white,
         128,
         false,
         {Color4{255, 0, 0, 128}, Color4{0, 255, 0, 128}, Color4{0, 0, 255, 128}, Color4{255, 255, 255, 128}}},
    };
    struct Orientation {
        std::string label;
        float rotation;
        std::array<Vec2, 4> quarters;  // where each quarter of the picture lands
    };
    // The points follow the order of Case::quarters, so index i pairs a colour with its place.
    // After a quarter turn clockwise the picture's top-left lies at the upper right and its
    // bottom-left at the upper left.
    const std::vector<Orientation> orientations{
        {"upright", 0, {upperLeft, upperRight, lowerLeft, lowerRight}},
        {"turned", 90, {upperRight, lowerRight, upperLeft, lowerLeft}},
    };
    for (const Case& c : cases) {
        for (const Orientation& o : orientations) {
            scene->removeAllChildren();
            scene->addChild(ColorLayer::create(backdrop, Size{80, 80}));
            Sprite* sprite = addQuadSprite();
            sprite->setPicture(c.picture);
            sprite->setScale(10);
            sprite->setColor(c.tint);
            sprite->setOpacity(c.opacity);
            if (c.grey) sprite->setProgram(DrawProgram::GreyScale);
            sprite->setRotation(o.rotation);
            std::vector<Probe> probes;
            // The expected quarter still carries its own alpha; over() lays it on the backdrop to
            // get the opaque colour the frame should hold.
            for (std::size_t i = 0; i < 4; ++i) probes.push_back({o.quarters[i], over(c.quarters[i], backdrop)});
            expectProbes(shoot(), probes, c.label + ", " + o.label);
        }
    }
}

TEST_F(RendererTest, GreyAndColourDrawingsOfOnePictureShareAFrame) {
    // At scale 1 the picture is drawn at its own size, at scale 5 as a 20 x 20 one, so both kinds
    // of drawing have to keep grey and colour apart.
    for (float scale : {1.0f, 5.0f}) {
        scene->removeAllChildren();
        // Grey is drawn first, from the same picture at the same size. If the program stuck, or if
        // the colour sprite reused the grey pixels, the right-hand probes would read 76 and 150
        // instead of red and green.
        Sprite* grey = addQuadSprite();
        grey->setProgram(DrawProgram::GreyScale);
        grey->setScale(scale);
        grey->setPosition(20, 40);
        Sprite* colour = addQuadSprite();
        colour->setScale(scale);
        colour->setPosition(60, 40);
        const float d = scale;  // a quarter of the picture's side, from its centre
        // Taking one off the right-hand points keeps them level with the left ones in whole
        // pixels. At scale 1 the grey picture covers x 18 to 22, and the probes read pixel 19 in
        // its red quarter and pixel 20 in its green one.
        expectProbes(shoot(),
                     {{{20 - d, 40 + d}, Color4{76, 76, 76, 255}},
                      {{20 + d - 1, 40 + d}, Color4{150, 150, 150, 255}},
                      {{60 - d, 40 + d}, red},
                      {{60 + d - 1, 40 + d}, green}},
                     "scale " + std::to_string(scale));
    }
}

TEST_F(RendererTest, ClipsNestAsIntersectionsAndPopBackToTheOuterClip) {
    ClippingRectNode* outer = ClippingRectNode::create(Rect{0, 0, 50, 50});
    outer->setPosition(10, 10);  // world 10..60
    scene->addChild(outer);
    ClippingRectNode* inner = ClippingRectNode::create(Rect{0, 0, 50, 50});
    inner->setPosition(20, 20);  // world 30..80, cut to 30..60 by the outer clip
    outer->addChild(inner);
    ColorLayer* everywhere = ColorLayer::create(green, Size{80, 80});
    // The offsets 10, 20 and -30 cancel out, so the layer spans the whole frame from world (0, 0)
    // and the clips alone decide where green appears.
    everywhere->setPosition(-30, -30);
    inner->addChild(everywhere);
    ColorLayer* leftStrip = ColorLayer::create(blue, Size{20, 80});  // world x 0..20, after the inner clip
    leftStrip->setPosition(-10, -10);
    // The higher order draws the strip after the whole inner node, at a time when the inner clip
    // must have been popped and the outer one must still hold.
    outer->addChild(leftStrip, 1);
    ColorLayer* corner = ColorLayer::create(white, Size{10, 10});  // after both clips
    corner->setPosition(70, 0);
    scene->addChild(corner, 1);

    // The clips overlap in 30 to 60 on both axes. If the inner clip replaced the outer one instead
    // of being cut by it, (65, 65) would be green.
    expectProbes(shoot(),
                 {{{35, 35}, green},
                  {{65, 65}, black},  // inside the inner clip only
                  {{25, 35}, black},  // inside the outer clip only
                  {{15, 35}, blue},   // the outer clip is back after the inner one
                  {{5, 35}, black},   // and still cuts
                  {{75, 5}, white}},  // nothing clips once both are done
                 "clips");
}

TEST_F(RendererTest, SourceRectanglesCountRowsFromTheTopAndAreCutToThePicture) {
    Image picture = quadrantImage();
    struct Case {
        std::string label;
        Rect source;
        bool flipX;
        std::vector<Probe> probes;
    };
    // The picture has four columns and the sources here are up to four wide. A source from x 2
    // with width 4 has pixels for its first two columns alone, which fill destination x 0 to 20 at
    // ten units a column. Flipped, the same two columns belong in x 20 to 40, so the cut has to
    // allow for the mirroring. For the bottom row, counting from the wrong end would show red and
    // green.
    const std::vector<Case> cases{
        {"top-left quarter", Rect{0, 0, 2, 2}, false, {{{10, 10}, red}, {{30, 30}, red}}},
        {"bottom row", Rect{0, 3, 4, 1}, false, {{{10, 20}, blue}, {{30, 20}, halfWhiteOnBlack}}},
        // The source's right half lies outside the picture: the destination's right half stays empty.
        {"half outside",
         Rect{2, 0, 4, 4},
         false,
         {{{10, 30}, green}, {{10, 10}, halfWhiteOnBlack}, {{30, 30}, black}, {{30, 10}, black}}},
        {"half outside, flipped",
         Rect{2, 0, 4, 4},
         true,
         {{{30, 30}, green}, {{30, 10}, halfWhiteOnBlack}, {{10, 30}, black}}},
    };
    // One renderer serves all the cases, so beginFrame has to clear what the previous case drew,
    // or the black probes fail.
    SoftwareRenderer renderer(40, 40);
    ASSERT_TRUE(renderer.valid());
    for (const Case& c : cases) {
        renderer.beginFrame(black);
        renderer.drawImage(picture, c.source, Rect{0, 0, 40, 40}, Transform::identity(), colors::white, 255, c.flipX,
                           DrawProgram::Normal);
        renderer.endFrame();
        expectProbes(renderer.readPixels(), c.probes, c.label);
    }
}

TEST_F(RendererTest, UploadsAreKeptUntilThePictureChangesAndDroppedWhenNoLongerDrawn) {
    SoftwareRenderer renderer(40, 40);
    ASSERT_TRUE(renderer.valid());
    Image picture = filledImage(2, 2, red);
    // The pictures are drawn on the same square, so the pixel returned shows the last one in the
    // list.
    auto drawFrame = [&](const std::vector<const Image*>& pictures) {
        renderer.beginFrame(black);
        for (const Image* p : pictures)
            renderer.drawImage(*p, Rect{0, 0, 2, 2}, Rect{0, 0, 10, 10}, Transform::identity(), colors::white, 255,
                               false, DrawProgram::Normal);
        renderer.endFrame();
        return worldPixel(renderer.readPixels(), {5, 5});
    };

    EXPECT_TRUE(colorNear(drawFrame({&picture}), red));
    // Pixels changed without a new revision are not looked at again: the upload is reused.
    picture.pixels.assign(picture.pixels.size(), 255);
    EXPECT_TRUE(colorNear(drawFrame({&picture}), red));
    // A new revision uploads the picture again, in place of the old upload.
    Image bluePicture = filledImage(2, 2, blue);
    // Copying the pixels alone would change nothing on screen, as the step before showed;
    // markChanged() is what makes the renderer look again.
    picture.pixels = bluePicture.pixels;
    picture.markChanged();
    EXPECT_TRUE(colorNear(drawFrame({&picture}), blue));
    // The count stays at one because the new upload takes the old one's place; a second entry
    // would mean that old revisions pile up.
    EXPECT_EQ(renderer.cachedTextureCount(), 1u);

    // Held in an optional so that the picture can be destroyed while the renderer lives on.
    std::optional<Image> passing = filledImage(2, 2, green);
    EXPECT_TRUE(colorNear(drawFrame({&picture, &*passing}), green));
    EXPECT_EQ(renderer.cachedTextureCount(), 2u);
    // The frames that follow run with this picture gone and its upload still counted, so the cache
    // has to let go of it without help from the picture.
    passing.reset();
    // Runs one frame fewer than the limit. With a limit of 5, four frames would leave both uploads
    // in place and the fifth, drawn just after the loop, would drop the unused one.
    for (unsigned long i = 0; i + 1 < SoftwareRenderer::keepUnusedFrames; ++i) drawFrame({&picture});
    EXPECT_EQ(renderer.cachedTextureCount(), 2u);
    EXPECT_TRUE(colorNear(drawFrame({&picture}), blue));
    EXPECT_EQ(renderer.cachedTextureCount(), 1u);

    // A picture drawn at a new size every frame, as in a pulse, keeps a bounded number of copies.
    const std::size_t before = renderer.cachedBytes();
    for (int size = 3; size < 40; ++size) {
        renderer.beginFrame(black);
        renderer.drawImage(picture, Rect{0, 0, 2, 2}, Rect{0, 0, static_cast<float>(size), static_cast<float>(size)},
                           Transform::identity(), colors::white, 255, false, DrawProgram::Normal);
        renderer.endFrame();
    }
    // Allows growth by eight copies of 40 x 40 pixels at four bytes, 51,200 bytes. Keeping a copy
    // for each of the 37 sizes would take 82,140 bytes and break the bound.
    EXPECT_LE(renderer.cachedBytes(), before + std::size_t{8} * 40 * 40 * 4);
    // The last size drawn must still show the right colour, even though older copies had to make
    // room.
    EXPECT_TRUE(colorNear(worldPixel(renderer.readPixels(), {2, 2}), blue));
}

TEST_F(RendererTest, PicturesThatKeepChangingAreDrawnRightWithoutACopyEachTime) {
    // Text typing out is remade every few frames, a card that slowly grows needs a new size
    // every frame or two: each frame shows the picture as it stands, and neither is copied
    // again and again; once it settles it has its copy.
    SoftwareRenderer renderer(40, 40);
    const Color4 shades[] = {red, green, blue, white};
    Image typing = filledImage(4, 4, red);
    for (int frame = 0; frame < 24; ++frame) {
        // Each shade lasts three frames: frames 0 to 2 are red, 3 to 5 green, 6 to 8 blue, 9 to 11
        // white, and then red comes round again.
        const Color4 shade = shades[(frame / 3) % 4];
        if (frame % 3 == 0) {
            const Image next = filledImage(4, 4, shade);
            // The pixels are replaced inside the same Image, so the renderer meets a known picture
            // with a new revision rather than a new picture.
            typing.pixels = next.pixels;
            typing.markChanged();
        }
        // Scaled, so that a copy would be a prepared one.
        auto draw = [&](SoftwareRenderer& r) {
            r.beginFrame(black);
            // The corner at (2.5, 2.25) and a scale of 2.25 put the edges inside pixels, where two
            // ways of drawing would be most likely to differ.
            r.drawImage(typing, Rect{0, 0, 4, 4}, Rect{2.5f, 2.25f, 9, 9}, Transform::identity(), colors::white, 255,
                        false, DrawProgram::Normal);
            r.endFrame();
            return r.readPixels();
        };
        const Image shown = draw(renderer);
        ASSERT_TRUE(colorNear(worldPixel(shown, {6, 6}), shade)) << "frame " << frame;
        SoftwareRenderer once(40, 40);
        // Compared byte for byte, without the tolerance of colorNear: a drawing made straight from
        // the picture has to equal one made through a copy.
        ASSERT_EQ(shown.pixels, draw(once).pixels) << "frame " << frame;
        // The first two shades may still be copied while the renderer finds out that the picture
        // keeps changing. From the third shade on nothing may be cached.
        if (frame >= 6) {
            EXPECT_EQ(renderer.cachedBytes(), 0u) << "copied while it changes, frame " << frame;
        }
    }
    // The picture and its rectangle now stay the same for twelve frames, which has to be enough
    // for a copy to be made.
    for (int frame = 0; frame < 12; ++frame) {
        renderer.beginFrame(black);
        renderer.drawImage(typing, Rect{0, 0, 4, 4}, Rect{2, 2, 9, 9}, Transform::identity(), colors::white, 255, false,
                           DrawProgram::Normal);
        renderer.endFrame();
    }
    EXPECT_GT(renderer.cachedBytes(), 0u) << "settled, it has its copy";

    // Growing by a pixel every other frame, at a fraction of a pixel, tinted and faded: drawn
    // without a copy, it shows the very pixels its copy would (the first drawing of a picture
    // in a renderer of its own is always copied).
    SoftwareRenderer growing(40, 40);
    const Image card = quadrantImage();
    std::size_t copiesMadeLate = 0, lastBytes = 0;
    for (int frame = 0; frame < 40; ++frame) {
        // The integer division holds each size for two frames: the side is 10 in frames 0 and 1,
        // and 29 in frames 38 and 39.
        const float side = 10.0f + static_cast<float>(frame / 2);
        auto draw = [&](SoftwareRenderer& r) {
            // The blue backdrop shows through the fade and the half-transparent quarter, so
            // differences in blending reach the comparison too.
            r.beginFrame(blue);
            r.drawImage(card, Rect{0, 0, 4, 4}, Rect{0.4f, 0.3f, side, side}, Transform::identity(),
                        Color3{255, 200, 120}, 200, frame % 3 == 0, DrawProgram::Normal);
            r.endFrame();
            return r.readPixels();
        };
        const Image shown = draw(growing);
        SoftwareRenderer once(40, 40);
        ASSERT_EQ(shown.pixels, draw(once).pixels) << "frame " << frame;
        // A rise in cached bytes is taken as a new copy. The first twenty frames are left out, as
        // copies made before the growth is recognised are allowed.
        if (frame >= 20 && growing.cachedBytes() > lastBytes) ++copiesMadeLate;
        // Updated in the early frames too, so that frame 20 is compared with frame 19 and not with
        // zero.
        lastBytes = growing.cachedBytes();
    }
    EXPECT_EQ(copiesMadeLate, 0u) << "copies went on being made for every new size";
}

TEST_F(RendererTest, OnePictureInMoreColoursThanCopiesKeptShowsEveryColour) {
    // As particles are: one picture, a different tint in every drawing of a frame.
    SoftwareRenderer renderer(64, 8);
    ASSERT_TRUE(renderer.valid());
    // White takes on the tint exactly, so each square should show its own tint unchanged.
    Image picture = filledImage(2, 2, white);
    // The second frame starts with whatever copies the first one left behind, and none of them may
    // lend its colour to another drawing.
    for (int frame = 0; frame < 2; ++frame) {
        renderer.beginFrame(black);
        for (int i = 0; i < 16; ++i)
            renderer.drawImage(picture, Rect{0, 0, 2, 2}, Rect{static_cast<float>(i * 4), 0, 4, 4},
                               Transform::identity(), Color3{static_cast<std::uint8_t>(i * 16), 0, 255}, 255, false,
                               DrawProgram::Normal);
        renderer.endFrame();
        Image shown = renderer.readPixels();
        // Checked after the whole frame is done. If a copy were recoloured for a later tint while
        // an earlier drawing still depended on it, the earlier square would show the later colour.
        // Square i is read at its middle, x = 4i + 2, and red runs from 0 to 240.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(colorNear(worldPixel(shown, {static_cast<float>(i * 4 + 2), 2}),
                                  Color4{static_cast<std::uint8_t>(i * 16), 0, 255, 255}))
                << "drawing " << i << ", frame " << frame;
    }
}

TEST_F(RendererTest, PicturesWithMissingPixelsAndEmptyRectanglesDrawNothing) {
    SoftwareRenderer renderer(10, 10);
    ASSERT_TRUE(renderer.valid());
    Image truncated = filledImage(4, 4, red);
    // A 4 x 4 picture needs 64 bytes and this leaves 8, two pixels' worth, while width and height
    // still claim the full size.
    truncated.pixels.resize(8);
    renderer.beginFrame(black);
    renderer.drawImage(truncated, Rect{0, 0, 4, 4}, Rect{0, 0, 10, 10}, Transform::identity(), colors::white, 255,
                       false, DrawProgram::Normal);
    // The source starts at (8, 8) in a picture of 4 x 4, so cutting it to the picture leaves
    // nothing to draw.
    renderer.drawImage(quadrantImage(), Rect{8, 8, 2, 2}, Rect{0, 0, 10, 10}, Transform::identity(), colors::white, 255,
                       false, DrawProgram::Normal);
    // Stretches the rectangle to a width of about 1e31, far beyond what an int can hold; the fill
    // is expected to be left out altogether.
    renderer.fillRect(Rect{0, 0, 10, 10}, Transform::scaling(1e30f, 1), red);
    renderer.pushClip(Rect{20, 20, 5, 5});  // off the frame: everything clipped
    renderer.fillRect(Rect{0, 0, 10, 10}, Transform::identity(), red);
    renderer.popClip();
    renderer.endFrame();
    Image frame = renderer.readPixels();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_TRUE(colorNear(pixelAt(frame, x, y), black)) << x << ", " << y;
    // Drawings that came to nothing must not leave an upload behind either.
    EXPECT_EQ(renderer.cachedTextureCount(), 0u);
}

TEST_F(RendererTest, ScreenshotsAtAnotherSizeScaleTheWholeFrame) {
    scene->addChild(ColorLayer::create(red, Size{40, 40}));
    ClippingRectNode* clip = ClippingRectNode::create(Rect{0, 0, 20, 80});
    clip->setPosition(60, 0);
    clip->addChild(ColorLayer::create(green, Size{80, 80}));
    scene->addChild(clip);

    // The 80 x 80 frame is squeezed by a half across and a quarter down, so the red square becomes
    // 20 x 10 and the clip from x 60 to 80 becomes 30 to 40.
    Image half = renderScene(runtime.director(), Size{40, 20});
    ASSERT_EQ(half.width, 40);
    ASSERT_EQ(half.height, 20);
    // Green at (35, 15) shows that the clip was scaled with the drawing: left at x 60 it would lie
    // outside a picture 40 wide. The point (25, 15) lies left of the scaled clip and has to stay
    // black.
    expectProbes(half, {{{10, 5}, red}, {{25, 5}, black}, {{35, 15}, green}, {{25, 15}, black}}, "half size");
}

TEST_F(RendererTest, SavedPngsDecodeToTheSamePixels) {
    Image picture = quadrantImage();
    std::string path = folder.path() + "/shot.png";
    ASSERT_TRUE(savePng(picture, path));
    // Read back from disk instead of from memory, so the writing of the file is tested along with
    // the encoding.
    auto decoded = decodePng(readBytes(path));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 4);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->pixels, picture.pixels);

    LogCapture capture;
    EXPECT_FALSE(savePng(picture, folder.path() + "/no-such-folder/shot.png"));
    // A default Image holds no picture to encode. The save has to fail without creating a file,
    // which the last check confirms.
    EXPECT_FALSE(savePng(Image{}, folder.path() + "/empty.png"));
    // Each of the two failures logs one line, and the successful save came before the capture
    // began.
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/empty.png"));
}

}  // namespace
}  // namespace engine::testing
