// Compositions drawn from small fixtures: placement, the style's outline, sums, clip art that
// is not public domain, bad lines, and the same pixels every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TemporaryFolder.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/Composition.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Gives each test an art and a clip art folder of its own. Tests write a composition there and
// either draw it and look at single pixels, or check it and read the problems.
class Compose : public ::testing::Test {
protected:
    void SetUp() override {
        resources.artRoot = art.string();
        resources.clipartRoot = clipart.string();
        resources.fontFolders = {TELLO_SYSTEM_FONT_DIR};
        std::vector<std::string> paletteErrors;
        // Only two colours are known, which is what makes "@blue" a bad name in the test of bad
        // lines.
        resources.palette = Palette::parse("ink #101010\nred #FF0000\n", paletteErrors);
        // A file stream does not make folders, so without these two lines the tests' files would
        // silently not be written.
        fs::create_directories(art);
        fs::create_directories(clipart);
    }
    void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // Each call writes over the same c.txt and clears `errors`, so afterwards they tell of the
    // last drawing only.
    engine::Image draw(const std::string& text, int width, int height) {
        write(art / "c.txt", text);
        errors.clear();
        return drawComposition("c.txt", width, height, {}, resources, errors);
    }
    // Red, clear or other at a pixel.
    char at(const engine::Image& image, int x, int y) {
        const std::uint8_t* px = image.at(x, y);
        // Opacity comes first, because the colour of a nearly clear pixel says nothing. The limit
        // of 40 lets a faint shadow count as clear, and a blend of colours ends as '?', which
        // matches no expectation.
        if (px[3] < 40) return '.';
        if (px[0] > 200 && px[1] < 60 && px[2] < 60) return 'R';
        return px[0] < 60 && px[1] < 60 && px[2] < 60 ? 'K' : '?';
    }

    engine::testing::TemporaryFolder folder{"tello-compose"};
    fs::path art = folder.at("art"), clipart = folder.at("clipart");
    Resources resources;
    std::vector<std::string> errors;
};

TEST_F(Compose, PlacesAShapesBoxByItsAnchorScaleAndFlip) {
    // A 10 x 10 box whose left half is red, placed with its bottom-right corner at (40, 30),
    // twice as large (20..40 across), mirrored in place: the red half then lies on the right.
    engine::Image image = draw(
        "shape box=10,10 '<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"@red\"/>' at=40,30 anchor=1,1 "
        "scale=2 flip\n",
        50, 40);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The box is 10 * 2 = 20 high and ends at 30, so it covers 10..30 down; mirrored, its red half
    // covers 30..40 across. The three points lie in that half, in the empty half and above the
    // box.
    EXPECT_EQ(at(image, 35, 20), 'R') << "the mirrored left half is now the right half";
    EXPECT_EQ(at(image, 25, 20), '.');
    EXPECT_EQ(at(image, 35, 5), '.') << "nothing above the box";
    // Sums: the same box placed from the picture's size.
    image =
        draw("shape box=10,10 '<rect width=\"10\" height=\"10\" fill=\"@red\"/>' at=$width/2+5,$height-5\n", 50, 40);
    // For a picture of 50 x 40 the sums give 50/2+5 = 30 and 40-5 = 35, the very point looked at
    // here.
    EXPECT_EQ(at(image, 30, 35), 'R');
    EXPECT_EQ(at(image, 24, 35), '.');
}

TEST_F(Compose, AFigureGetsTheInkOutlineAndASoftShadow) {
    engine::Image image =
        draw("shape '<rect x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"@red\"/>' figure\n", 60, 60);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(at(image, 30, 30), 'R');
    // The square starts at 20, so this point is two pixels outside its left edge.
    EXPECT_EQ(at(image, 18, 30), 'K') << "the outline lies just outside the shape";
    EXPECT_EQ(at(image, 5, 5), '.');
    // Opacity is read directly here, since at() would call a soft shadow below 40 clear. The
    // square ends at 40, so the point is five pixels below it.
    EXPECT_GT(image.at(30, 45)[3], 0) << "the shadow falls below";
    EXPECT_EQ(image.at(30, 5)[3], 0) << "and not above";
}

TEST_F(Compose, ClipArtMustSayItIsPublicDomain) {
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" )"
        R"(xmlns:cc="http://creativecommons.org/ns#" xmlns:dc="http://purl.org/dc/elements/1.1/" )"
        R"(width="10" height="10"><metadata>)"
        R"(<rdf:RDF><cc:Work><dc:creator><cc:Agent><dc:title>A. Artist</dc:title></cc:Agent>)"
        R"(</dc:creator><cc:license rdf:resource="LICENCE"/></cc:Work></rdf:RDF></metadata>)"
        R"(<rect width="10" height="10" fill="red"/></svg>)";
    // Fills in the licence on a copy, so the template serves both files; 7 is the length of the
    // word replaced.
    auto withLicence = [&](const std::string& licence) {
        std::string text = svg;
        text.replace(text.find("LICENCE"), 7, licence);
        return text;
    };
    write(clipart / "free.svg", withLicence("http://web.resource.org/cc/PublicDomain"));
    write(clipart / "owned.svg", withLicence("http://creativecommons.org/licenses/by-sa/3.0/"));
    write(art / "c.txt", "clipart free.svg at=10,10\nclipart owned.svg at=30,10\n");
    Inputs inputs;
    std::vector<std::string> problems = checkComposition("c.txt", 40, 20, {}, resources, inputs);
    // Exactly one problem: the first line's clip art passes, and a refused one does not stop the
    // check of the rest.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("line 2: the clip art \"owned.svg\" is not marked public domain"), std::string::npos)
        << problems[0];
    // Asserted before the entry is read, because [] on a map would add an empty one for a missing
    // name.
    ASSERT_EQ(inputs.clipart.count("free.svg"), 1u);
    EXPECT_EQ(inputs.clipart["free.svg"].author, "A. Artist");
    // A refused file is not recorded among the inputs.
    EXPECT_EQ(inputs.clipart.count("owned.svg"), 0u);
}

TEST_F(Compose, BadLinesAreNamedByFileAndLine) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"sparkle 1 2", "unknown layer kind \"sparkle\""},
        {"fill @blue", "neither @name"},
        {"fill @red spin=3", "the option \"spin\" is not one of a fill layer"},
        {"text 'A' font=Nope.ttf size=10", "font= names one of the pack's fonts"},
        {"shape '<rect/>' at=1", "at= takes 2 number(s)"},
        {"use missing.txt", "no composition \"missing.txt\""},
        {"fill $colour", "no value for \"$colour\""},
        {"begin figure", "\"begin\" without \"end\""},
    };
    for (const auto& c : cases) {
        write(art / "c.txt", std::string("fill @ink\n") + c.line + "\n");
        Inputs inputs;
        std::vector<std::string> problems = checkComposition("c.txt", 10, 10, {}, resources, inputs);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_NE(problems[0].find("c.txt line 2: "), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << c.line << "\n  gave: " << problems[0];
    }
}

TEST(Expression, WorksOutProductsBeforeSums) {
    double value = 0;
    // 200/2 = 100 and 60*0.3 = 18 make 118; worked strictly from left to right it would be 160*0.3
    // = 48.
    ASSERT_TRUE(evaluateExpression("200/2+60*0.3", value));
    EXPECT_DOUBLE_EQ(value, 118);
    // A sign may stand in front: -4+10 = 6, less 2*3 = 6, leaves 0.
    ASSERT_TRUE(evaluateExpression("-4+10-2*3", value));
    EXPECT_DOUBLE_EQ(value, 0);
    // Refused are an empty text, a missing operand, a division by zero, a number left over after
    // the first and a name not yet replaced by its value.
    for (const char* bad : {"", "1+", "2/0", "3 4", "a+1"}) EXPECT_FALSE(evaluateExpression(bad, value)) << bad;
    std::string text = "shape '<rect width=\"$(width-2)\"/>'\n";
    Composition c = parseComposition(text, {{"width", "12"}}, "c.txt");
    ASSERT_TRUE(c.ok());
    // The sum in $(...) is worked out inside the quoted word, 12-2 = 10, and the outer quotes are
    // gone from the argument.
    EXPECT_EQ(c.layers[0].args[0], "<rect width=\"10\"/>");
}

TEST_F(Compose, TheSamePixelsEveryTime) {
    // Gradient, outline, shadow, tint and rotation together give many blended pixels, where a
    // difference in rounding or order would show.
    const std::string text =
        "gradient radial 20,20,20 @red:0 #00000000:1\n"
        "shape '<circle cx=\"20\" cy=\"20\" r=\"12\" fill=\"@red\"/>' figure tint=@ink:0.5 rotate=10\n";
    engine::Image first = draw(text, 40, 40);
    engine::Image second = draw(text, 40, 40);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Compared byte for byte with no tolerance, so even a change of one step in one channel fails.
    EXPECT_EQ(first.pixels, second.pixels);
}

}  // namespace
}  // namespace assetgen
