// Fonts and labels: measurement, wrapping, shrink-to-fit, alignment, missing fonts, and the
// pixels of rasterised text with outline and bold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/scene/Label.h"
#include "engine/services/FileSystem.h"
#include "support/RecordingCanvas.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

// Measures, lays out and rasterises text with real font files, first through the font itself and
// then through label nodes. A font turns text into a layout of lines, and a layout into pixels,
// keeping the glyphs it has rendered. A label does its layout when it is asked for or changed, but
// makes its pixels only in draw, so tests that look at pixels draw into a recording canvas first.
// Expected positions are worked out from measured widths and line heights rather than written
// down. The fonts are named by absolute path and must be installed.
const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string serif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

using testing::DrawCall;
using testing::RecordingCanvas;

// The columns and rows that hold pixels with some coverage.
struct Ink {
    // As it stands this is an empty range, whose width is -1 - 0 + 1 = 0.
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    int width() const { return maxX - minX + 1; }
};

// Starts from an inside-out range so that the first covered pixel sets all four limits. Coverage
// of any strength counts, faint edges included. An image without ink keeps the starting values and
// has no meaningful width, so callers need text that leaves a mark.
Ink inkOf(const Image& image) {
    Ink ink{image.width, -1, image.height, -1};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y)[3] == 0) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

// Draws once into a canvas that is thrown away, because only drawing brings the raster up to date.
// The result is a reference to what the label holds, so read it before the label is changed and
// drawn again.
const Image& drawn(Label* label) {
    RecordingCanvas canvas;
    label->draw(canvas, Transform::identity(), 255);
    return label->raster();
}

class LabelFonts : public testing::HeadlessTest {
protected:
    // Loads the font on first use and keeps it for the rest of the test. The check is an EXPECT
    // since an ASSERT can only stand in a function that returns nothing.
    Font& font() {
        if (!font_) font_ = FontCache::shared().get(sans);
        EXPECT_NE(font_, nullptr) << "the test font is installed by scripts/setup";
        return *font_;
    }

private:
    std::shared_ptr<Font> font_;
};

using LabelFontThreads = LabelFonts;

TEST_F(LabelFonts, MeasurementGrowsWithTextAndFontSize) {
    Size hello = font().measure("Hello", 20);
    Size longer = font().measure("Hello, world", 20);
    Size larger = font().measure("Hello", 40);
    EXPECT_GT(hello.width, 0);
    EXPECT_GT(longer.width, hello.width);
    // Both texts are one line, so the height comes from the font size and not from the characters.
    EXPECT_EQ(longer.height, hello.height);
    EXPECT_NEAR(larger.width / hello.width, 2.0f, 0.05f);
    EXPECT_NEAR(larger.height / hello.height, 2.0f, 0.1f);
    EXPECT_EQ(font().layout("Hello", 20).lineHeight, hello.height);
}

TEST_F(LabelFonts, PairsAreKernedAndLineBreaksAreKept) {
    ASSERT_TRUE(font().hasKerning());
    // More than one whole pixel must be saved, so a rounding difference cannot pass for kerning.
    EXPECT_LT(font().measure("AV", 40).width, font().measure("A", 40).width + font().measure("V", 40).width - 1);

    // Each line break starts a line, even an empty one, so the break at the end gives a fourth
    // line. The \r goes with its \n and does not show up in "cd".
    TextLayout layout = font().layout("ab\n\ncd\r\n", 20);
    ASSERT_EQ(layout.lines.size(), 4u);
    EXPECT_EQ(layout.lines[0].text, "ab");
    EXPECT_EQ(layout.lines[1].text, "");
    EXPECT_EQ(layout.lines[2].text, "cd");
    EXPECT_FLOAT_EQ(layout.size.height, 4 * layout.lineHeight);
    EXPECT_FLOAT_EQ(layout.lines[2].top, 2 * layout.lineHeight);

    // Ten bytes of UTF-8 but seven characters: é takes two bytes and € three. The space has a
    // glyph as well, so the line holds seven.
    TextLayout accented = font().layout("h\xC3\xA9llo \xE2\x82\xAC", 20);
    ASSERT_EQ(accented.lines.size(), 1u);
    EXPECT_EQ(accented.lines[0].text, "h\xC3\xA9llo \xE2\x82\xAC");
    EXPECT_EQ(accented.lines[0].glyphs.size(), 7u);

    // Empty text has no lines and no height, unlike the empty line between two breaks above.
    EXPECT_TRUE(font().layout("", 20).empty());
    EXPECT_EQ(font().measure("", 20), Size{});
}

struct WrapCase {
    const char* text;
    float width;
    bool wordsIntact;  // false: a word wider than the line must be broken
};

// Walks the source text alongside the lines, so that a lost, repeated or reordered character is
// caught as well as a wrong break. The widths make each case take at least three lines.
TEST_F(LabelFonts, WrapsAtTheWidthBetweenWordsAndBreaksLongWords) {
    const WrapCase cases[] = {
        {"the quick brown fox jumps over the lazy dog", 150, true},
        {"Supercalifragilisticexpialidocious", 100, false},
        {"a Supercalifragilisticexpialidocious word", 120, false},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        TextLayout layout = font().layout(text, 24, c.width);
        ASSERT_GT(layout.lines.size(), 2u);
        // The byte in the text up to which the lines so far have accounted for it.
        std::size_t position = 0;
        bool brokeInsideWord = false;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            EXPECT_LE(line.width, c.width);
            ASSERT_FALSE(line.text.empty());
            EXPECT_NE(line.text.front(), ' ');
            EXPECT_NE(line.text.back(), ' ');
            // Lines are the text in order; only the spaces where a line broke are gone.
            while (position < text.size() && text[position] == ' ') ++position;
            ASSERT_EQ(text.compare(position, line.text.size(), line.text), 0) << line.text;
            position += line.text.size();
            // The last line has no successor to test for greediness.
            if (i + 1 == layout.lines.size()) continue;
            // Greedy: what starts the next line (a word, or a character of a broken one) did
            // not fit on this line.
            bool insideWord = position < text.size() && text[position] != ' ';
            brokeInsideWord = brokeInsideWord || insideWord;
            // The shortest piece that could have been moved up. If "the quick" were followed by
            // "brown fox", the candidate would be "the quick brown"; if "Super" were followed by
            // "cali", it would be "Superc". When the next line is a single word, find gives npos
            // and substr takes all of it.
            const std::string& next = layout.lines[i + 1].text;
            std::string candidate =
                insideWord ? line.text + next.substr(0, 1) : line.text + " " + next.substr(0, next.find(' '));
            EXPECT_GT(font().measure(candidate, 24).width, c.width) << line.text;
        }
        // The lines together reach the end of the text, so nothing was dropped after the last
        // break.
        EXPECT_EQ(position, text.size());
        EXPECT_EQ(brokeInsideWord, !c.wordsIntact);
    }
}

class LabelNode : public testing::HeadlessTest {};

TEST_F(LabelNode, FitsItsTextUnlessGivenDimensions) {
    Label* label = Label::create("Hello", sans, 30);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->className(), "Label");
    EXPECT_EQ(label->anchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(label->color(), colors::white);
    EXPECT_EQ(label->text(), "Hello");
    Size measured = FontCache::shared().get(sans)->measure("Hello", 30);
    EXPECT_EQ(label->contentSize(), measured);

    label->setText("Hello, world");
    EXPECT_GT(label->contentSize().width, measured.width);

    // From here the box decides the content size and the text no longer does.
    label->setDimensions({300, 80});
    EXPECT_EQ(label->contentSize(), (Size{300, 80}));

    nlohmann::json out;
    label->describe(out);
    EXPECT_EQ(out["text"], "Hello, world");
}

struct ShrinkCase {
    const char* text;
    bool fitsAtFullSize;
};

TEST_F(LabelNode, ShrinkKeepsTheTextInsideItsBox) {
    const Size box{300, 60};
    const float size = 40;
    const ShrinkCase cases[] = {
        {"Hi", true},
        {"Great! You find unuseful letter, blow-up!", false},
        {"Finally made my own time machine! Let's get into it and have a tour...", false},
        {"Pneumonoultramicroscopicsilicovolcanoconiosis", false},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Keeps the default overflow, so its layout shows how tall the text is at the full size
        // once wrapped to the box. That confirms the table's flag for the font in use before
        // shrinking is judged. Only the height is compared, as the lines are already wrapped to
        // the width.
        Label* spilling = Label::create(c.text, sans, size, box, HorizontalAlign::Center, VerticalAlign::Center);
        const TextLayout& natural = spilling->layout();
        EXPECT_EQ(natural.size.height <= box.height, c.fitsAtFullSize);

        Label* label = Label::create(c.text, sans, size, box, HorizontalAlign::Center, VerticalAlign::Center);
        label->setOverflow(LabelOverflow::Shrink);
        EXPECT_EQ(label->contentSize(), box);
        for (const TextLine& line : label->lines()) {
            EXPECT_GE(line.x, -0.01f);
            EXPECT_LE(line.x + line.width, box.width + 0.01f);
            EXPECT_GE(line.top, -0.01f);
            // A line records only its top; the height is the same for every line and comes from
            // the layout.
            EXPECT_LE(line.top + label->layout().lineHeight, box.height + 0.01f);
        }
        if (c.fitsAtFullSize) {
            EXPECT_EQ(label->effectiveFontSize(), size);
        } else {
            EXPECT_LT(label->effectiveFontSize(), size);
            // Not shrunk further than needed: one pixel larger no longer fits.
            Size larger = FontCache::shared().get(sans)->measure(c.text, label->effectiveFontSize() + 1, box.width);
            EXPECT_TRUE(larger.width > box.width || larger.height > box.height);
        }
        // Shrinking leaves the requested size alone, which later texts start from again.
        EXPECT_EQ(label->fontSize(), size);
    }
}

// Each new text is fitted from the requested size of 40. Starting from the last shrunk size would
// leave "Hi" small after the long line.
TEST_F(LabelNode, ShrinkingFollowsNewText) {
    Label* label = Label::create("Hi", sans, 40, {300, 60});
    label->setOverflow(LabelOverflow::Shrink);
    label->setText("Finally made my own time machine! Let's get into it and have a tour...");
    float shrunk = label->effectiveFontSize();
    EXPECT_LT(shrunk, 40);
    label->setText("Hi");
    EXPECT_EQ(label->effectiveFontSize(), 40);
}

struct AlignCase {
    HorizontalAlign horizontal;
    VerticalAlign vertical;
};

// The three cases use each horizontal and each vertical setting once. The two lines differ in
// width, so a block moved as a whole, rather than line by line, would be noticed.
TEST_F(LabelNode, AlignmentMovesTheLinesInTheBox) {
    const Size box{400, 300};
    const AlignCase cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top},
        {HorizontalAlign::Center, VerticalAlign::Center},
        {HorizontalAlign::Right, VerticalAlign::Bottom},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.horizontal));
        Label* label = Label::create("short\nmuch longer line", sans, 30, box, c.horizontal, c.vertical);
        const TextLayout& layout = label->layout();
        ASSERT_EQ(layout.lines.size(), 2u);
        float block = 2 * layout.lineHeight;
        // With a line height of 35 the block is 70 high: its top is at 0, at (300 - 70) / 2 = 115,
        // or at 300 - 70 = 230.
        float top = c.vertical == VerticalAlign::Top      ? 0
                    : c.vertical == VerticalAlign::Center ? (box.height - block) / 2
                                                          : box.height - block;
        EXPECT_FLOAT_EQ(layout.lines[0].top, top);
        EXPECT_FLOAT_EQ(layout.lines[1].top, top + layout.lineHeight);
        // Lines start on whole pixels, so that a line that grows keeps its glyphs' renderings.
        for (const TextLine& line : layout.lines) {
            float x = c.horizontal == HorizontalAlign::Left     ? 0
                      : c.horizontal == HorizontalAlign::Center ? std::round((box.width - line.width) / 2)
                                                                : std::round(box.width - line.width);
            EXPECT_FLOAT_EQ(line.x, x) << line.text;
        }

        // The pixels follow the lines.
        Ink ink = inkOf(drawn(label));
        // The raster is larger than the box by this margin on each side, so it is subtracted to
        // get from raster pixels to box coordinates.
        int margin = label->rasterMargin();
        float inkCenterX = (ink.minX + ink.maxX) / 2.0f - margin, inkCenterY = (ink.minY + ink.maxY) / 2.0f - margin;
        // The second line is the wider one and spans the ink from end to end, so its centre is the
        // centre of all the ink.
        float expectedX = c.horizontal == HorizontalAlign::Left     ? layout.lines[1].width / 2
                          : c.horizontal == HorizontalAlign::Center ? box.width / 2
                                                                    : box.width - layout.lines[1].width / 2;
        EXPECT_NEAR(inkCenterX, expectedX, 4);
        // Half a line of leeway, since ink does not fill the line height evenly above and below
        // the letters.
        EXPECT_NEAR(inkCenterY, top + block / 2, layout.lineHeight / 2);
    }
}

// The label is created with the default alignment, so both numbers hold only if the change lays
// the lines out again.
TEST_F(LabelNode, AlignmentChangesAfterCreationMoveTheLines) {
    Label* label = Label::create("one", sans, 30, {200, 100});
    label->setAlignment(HorizontalAlign::Right, VerticalAlign::Bottom);
    const TextLine& line = label->lines().at(0);
    EXPECT_FLOAT_EQ(line.x, std::round(200 - line.width));
    EXPECT_FLOAT_EQ(line.top + label->layout().lineHeight, 100);
}

TEST_F(LabelNode, BoldAndOutlineWidenTheInk) {
    Label* plain = Label::create("Hello", sans, 40);
    Label* bold = Label::create("Hello", sans, 40);
    bold->setBold(true);
    Label* outlined = Label::create("Hello", sans, 40);
    outlined->setOutline({0, 0, 0, 255}, 4);

    // The plain width is the base for both comparisons, and the check below it makes sure there is
    // real text to compare with.
    int plainWidth = inkOf(drawn(plain)).width();
    EXPECT_GT(plainWidth, 50);
    // Bold widens every glyph (five of them here), an outline both ends of the text.
    EXPECT_GE(inkOf(drawn(bold)).width(), plainWidth + 5);
    // An outline of 4 could add 8 over both ends; 6 leaves two pixels for faint edges.
    EXPECT_GE(inkOf(drawn(outlined)).width(), plainWidth + 6);
    // Bold is measured too, so the box fits the wider text; an outline keeps the layout.
    EXPECT_GT(bold->contentSize().width, plain->contentSize().width + 5);
    EXPECT_EQ(outlined->contentSize(), plain->contentSize());
}

// Holds each covered pixel to the exact text colour, so partial coverage shows in alpha alone.
// Were the colour multiplied by alpha, an edge pixel with alpha 128 would read about 100, 15, 30
// instead of 200, 30, 60.
TEST_F(LabelNode, TextPixelsHaveTheTextColour) {
    Label* label = Label::create("Tellosaur", serif, 36);
    const Color3 red{200, 30, 60};
    label->setColor(red);
    const Image& image = drawn(label);
    // Without this an empty raster would skip the loops and the colour check would prove nothing.
    ASSERT_FALSE(image.empty());
    int opaque = 0, inked = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[3] == 0) continue;
            ++inked;
            opaque += p[3] == 255;
            ASSERT_EQ((Color3{p[0], p[1], p[2]}), red) << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 100);
    EXPECT_GT(inked, opaque);  // anti-aliased edges
}

TEST_F(LabelNode, TextIsDrawnOverItsOutline) {
    Label* label = Label::create("I", sans, 80);
    const Color3 red{255, 0, 0};
    const Color4 blue{0, 0, 255, 255};
    label->setColor(red);
    label->setOutline(blue, 4);
    const Image& image = drawn(label);
    Ink ink = inkOf(image);
    ASSERT_GT(ink.maxY, ink.minY);

    // Across the middle of the stem: nothing, outline, text, outline, nothing.
    enum Kind { None, Outline, Text };
    std::vector<Kind> runs;
    // Halfway down the ink the row crosses only the stem, away from the outline above and below
    // it.
    int y = (ink.minY + ink.maxY) / 2;
    for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.at(x, y);
        Color3 rgb{p[0], p[1], p[2]};
        // Pixels that are neither pure red nor pure blue are blends at an edge and count with the
        // run before them. A pixel of 128, 0, 127 after the outline stays Outline, so blends add
        // no runs of their own.
        Kind kind = p[3] < 128          ? None
                    : rgb == red        ? Text
                    : rgb == blue.rgb() ? Outline
                    : runs.empty()      ? None
                                        : runs.back();
        if (runs.empty() || runs.back() != kind) runs.push_back(kind);
    }
    EXPECT_EQ(runs, (std::vector<Kind>{None, Outline, Text, Outline, None}));
}

TEST_F(LabelNode, RasterisesOnlyWhenDrawnAfterAChange) {
    Label* label = Label::create("Hello", sans, 30);
    // Opacity is handed on with the draw call and is not part of the pixels, unlike the colour,
    // which is why the recorded tint stays white.
    label->setOpacity(128);
    scene->addChild(label);
    RecordingCanvas canvas;
    EXPECT_TRUE(label->raster().empty());

    label->draw(canvas, Transform::identity(), 128);
    label->draw(canvas, Transform::identity(), 128);
    ASSERT_EQ(canvas.images.size(), 2u);
    EXPECT_EQ(canvas.images[0].revision, canvas.images[1].revision);
    // Refers into the canvas's list, which grows with each draw, so it must not be used after the
    // draws further down.
    const DrawCall& first = canvas.images[0];
    EXPECT_EQ(first.opacity, 128);
    EXPECT_EQ(first.tint, colors::white);
    // The raster covers the content rectangle with its margin all round.
    float margin = static_cast<float>(label->rasterMargin());
    EXPECT_FLOAT_EQ(first.destination.minX(), -margin);
    EXPECT_FLOAT_EQ(first.destination.maxY(), label->contentSize().height + margin);
    // The top left corner is exact, while the right and bottom edges may lie further out. The y
    // axis points up here, so the bottom edge is minY.
    EXPECT_GE(first.destination.maxX(), label->contentSize().width + margin);
    EXPECT_LE(first.destination.minY(), -margin);
    EXPECT_EQ(first.source.size, first.destination.size);

    // A typing box sets many texts between frames; only the drawn one is rasterised.
    std::uint64_t before = label->raster().revision;
    for (const char* prefix : {"H", "He", "Hel", "Hell"}) label->setText(prefix);
    label->setText("Hello");  // back to the drawn text: still laid out anew
    EXPECT_EQ(label->raster().revision, before);
    label->draw(canvas, Transform::identity(), 255);
    // The pixels may be the same as before, but the text was changed in between, so a new raster
    // is made.
    EXPECT_NE(canvas.images.back().revision, before);

    std::uint64_t drawnRevision = canvas.images.back().revision;
    // Setting a value that is already in place must not mark the label as changed; the revision
    // below proves it for colour and text.
    label->setColor(colors::white);  // unchanged
    label->setText("Hello");
    label->draw(canvas, Transform::identity(), 255);
    EXPECT_EQ(canvas.images.back().revision, drawnRevision);
    label->setColor(colors::black);
    label->draw(canvas, Transform::identity(), 255);
    EXPECT_NE(canvas.images.back().revision, drawnRevision);
}

TEST_F(LabelFonts, GlyphsRenderedOnceAreReusedWithTheSamePixels) {
    // A dialogue typing out rasterises its text again at every character: the glyphs of the
    // text typed so far come from the earlier rasters, to the same pixels.
    const TextStyle outlined{Color4{250, 240, 200, 255}, Color4{20, 10, 0, 255}, 3};
    auto raster = [&](const std::string& text) {
        TextLayout layout = font().layout(text, 33, 300, true);
        return font().rasterize(layout, outlined, layout.size).image;
    };
    const std::string text = "Tellosaur types a line out, letter by letter.";
    // Taken as a base instead of assuming 0, since the shared cache may hand out a font that has
    // already rendered glyphs.
    const std::size_t before = font().renderedBytes();
    const Image first = raster(text);
    const std::size_t kept = font().renderedBytes();
    EXPECT_GT(kept, before);
    const Image again = raster(text);
    EXPECT_EQ(font().renderedBytes(), kept) << "nothing rendered again";
    EXPECT_EQ(again.pixels, first.pixels);
    // The added words bring in "h" and "m", which the first text does not contain.
    raster(text + " Then more.");
    EXPECT_GT(font().renderedBytes(), kept) << "new glyphs are rendered";

    // The kept glyphs stay within their bound however much text is drawn.
    for (int size = 20; size < 120; size += 3) {
        TextLayout layout = font().layout(text, static_cast<float>(size), 0, false);
        font().rasterize(layout, outlined, layout.size);
        EXPECT_LE(font().renderedBytes(), Font::maxRenderedBytes + std::size_t{64} * 1024) << "size " << size;
    }
    EXPECT_EQ(raster(text).pixels, first.pixels) << "rendered again after being forgotten, alike";
}

TEST_F(LabelFonts, ACentredLineTypingOutRendersEachGlyphAboutOnce) {
    // Centred, a line that grows by a letter moves by half a letter; its glyphs must keep their
    // renderings, not be rendered again at a new place within a pixel at every letter.
    const TextStyle outlined{Color4{250, 240, 200, 255}, Color4{20, 10, 0, 255}, 3};
    const std::string text = "Who are you, strange man? Stay here forever";
    // One fixed box for all the rasters, so that only the growing text moves the centred line.
    const Size box{font().layout(text, 32, 0, true).size.width + 101, 60};
    auto raster = [&](const std::string& shown, float size, HorizontalAlign horizontal) {
        TextLayout layout = font().layout(shown, size, 0, true);
        alignLines(layout, box, horizontal, VerticalAlign::Top);
        font().rasterize(layout, outlined, box);
    };
    const std::size_t before = font().renderedBytes();
    // At size 31, while the comparison below uses 32: nearly the same cost, but none of its glyphs
    // can come from this loop.
    for (std::size_t n = 1; n <= text.size(); ++n) raster(text.substr(0, n), 31, HorizontalAlign::Center);
    const std::size_t typed = font().renderedBytes() - before;
    raster(text, 32, HorizontalAlign::Left);
    // Both figures are growth since the step before. From 1000 to 4000 and then 6500 bytes, typed
    // is 3000 and once is 2500.
    const std::size_t once = font().renderedBytes() - before - typed;
    // Half as much again is allowed: if the line costs 100000 bytes once, typing it out must stay
    // below 150000.
    EXPECT_LT(typed, once * 3 / 2) << "typed out: " << typed << " bytes; the whole line once: " << once;
}

// A text whose glyphs are new is rendered side by side on the glyph workers, each with a face of
// its own; its pixels are those of the same text rendered glyph by glyph on one thread.
TEST_F(LabelFontThreads, GlyphsRenderedSideBySideMatchThoseRenderedOneByOne) {
    testing::TemporaryFolder folder{"font-copies"};
    // The cache is asked for two paths with the same contents, so each font keeps its own glyphs.
    // With a single path the second run would find the glyphs of the first.
    std::shared_ptr<Font> fonts[2];
    for (int i = 0; i < 2; ++i) {
        const std::string copy = folder.at("copy" + std::to_string(i) + ".ttf");
        std::filesystem::copy_file(sans, copy);
        fonts[i] = FontCache::shared().get(copy);
        ASSERT_NE(fonts[i], nullptr);
    }
    const TextStyle outlined{Color4{250, 240, 200, 255}, Color4{20, 10, 0, 255}, 2.5f};
    const std::string text = "Now stay here forever... The eggs were used as food!";
    auto raster = [&](Font& font, const std::string& shown) {
        TextLayout layout = font.layout(shown, 37, 0, true);
        return font.rasterize(layout, outlined, Size{1200, 60}).image;
    };
    const Image together = raster(*fonts[0], text);
    // Each prefix adds one character, so at most one glyph is new per call. The loop stops before
    // the full text, whose last character is added by the raster below.
    for (std::size_t n = 1; n < text.size(); ++n) raster(*fonts[1], text.substr(0, n));
    const Image oneByOne = raster(*fonts[1], text);
    EXPECT_EQ(together.pixels, oneByOne.pixels);
    EXPECT_EQ(fonts[0]->renderedBytes(), fonts[1]->renderedBytes()) << "each glyph rendered and kept once";
}

struct BrokenFontCase {
    const char* name;
    std::string path;
    // The start of the expected log line; the font's path follows it directly.
    const char* logged;
};

TEST_F(LabelNode, MissingOrUnreadableFontLogsOnceAndShowsNothing) {
    testing::TemporaryFolder folder("tello-label");
    const std::filesystem::path directory = folder.path();
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // label tries to read it.
    std::ofstream(directory / "NotAFont.ttf") << "this is not a font";

    const BrokenFontCase cases[] = {
        {"missing", (directory / "Missing.ttf").string(), "Font not found: "},
        {"unreadable", (directory / "NotAFont.ttf").string(), "Font cannot be read: "},
    };
    for (const BrokenFontCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Label* label = Label::create("Hello", c.path, 30);
        ASSERT_NE(label, nullptr);
        // Changes that would normally lay the text out again. Neither may log a second time, which
        // the exact comparison with one line at the end checks.
        label->setText("Hello, world");
        label->setOverflow(LabelOverflow::Shrink);
        EXPECT_FALSE(label->hasFont());
        EXPECT_TRUE(label->lines().empty());
        EXPECT_EQ(label->contentSize(), Size{});
        // The label keeps its text even though it has no font to show it with.
        EXPECT_EQ(label->text(), "Hello, world");
        RecordingCanvas canvas;
        label->draw(canvas, Transform::identity(), 255);
        EXPECT_TRUE(canvas.images.empty());
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.logged + c.path}));
    }
}

TEST_F(LabelNode, RelativeFontPathsAreFoundThroughTheFileSystem) {
    testing::TemporaryFolder writable("tello-label");
    // Set before the label is created, because the relative path is looked up under this root. It
    // then leads to the same font file as the absolute path, so both must measure alike.
    runtime.setFiles(
        std::make_unique<FileSystem>(std::vector<std::string>{"/usr/share/fonts/truetype"}, writable.path()));

    Label* label = Label::create("Hello", "dejavu/DejaVuSans.ttf", 30);
    EXPECT_TRUE(label->hasFont());
    EXPECT_EQ(label->contentSize(), FontCache::shared().get(sans)->measure("Hello", 30));
}

}  // namespace
}  // namespace engine
