// The pictures that show our characters, drawn from the shipped manifest and art as the pack
// draws them: each keeps its path and size, the pose pictures stand on clear surroundings, the
// pages and chapter pictures cover their whole area, none is one colour with a label, and the
// credits name every clip art file they draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/Credits.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shipped {
    Manifest manifest;
    Resources resources;
};

const Shipped& shipped() {
    static const Shipped pack = [] {
        Shipped s;
        s.manifest = parseManifest(readText(TELLO_ASSET_MANIFEST));
        s.resources.artRoot = TELLO_ART_DIR;
        s.resources.clipartRoot = TELLO_CLIPART_DIR;
        s.resources.fontFolders = {TELLO_SYSTEM_FONT_DIR};
        for (const auto& asset : s.manifest.assets)
            if (auto* font = std::get_if<FontAsset>(&asset))
                s.resources.fonts[fs::path(font->path).filename().string()] =
                    findSystemFont(font->systemFont, s.resources.fontFolders);
        std::vector<std::string> errors;
        s.resources.palette = Palette::parse(readText(std::string(TELLO_ART_DIR) + "/palette.txt"), errors);
        return s;
    }();
    return pack;
}

// Every picture that shows the scientist or the guard, at the size the game has always read.
const std::map<std::string, std::pair<int, int>>& storyPictures() {
    static const std::map<std::string, std::pair<int, int>> pictures = [] {
        std::map<std::string, std::pair<int, int>> p;
        const std::string scenes = "Images/Glyphtale/LVComponents/";
        p[scenes + "Guard/Jongli_guard.png"] = {180, 260};
        p[scenes + "Guard/Jongli_Sleep.png"] = {260, 160};
        for (const char* pose : {"sitting", "map", "Chloroform", "happy", "Digger", "Apple", "freaking", "cry",
                                 "test-tube", "jump in hole"})
            p[scenes + "Scientist/Scientist_" + pose + ".png"] = {180, 240};
        p[scenes + "Scientist/Scientist-pour-chloroform.png"] = {720, 1280};
        for (int n = 1; n <= 7; ++n) p[scenes + "Scientist/Artboard " + std::to_string(n) + ".png"] = {720, 1280};
        for (int n = 1; n <= 12; ++n)
            p["Images/Glyphtale/Story/Story-1/page-" + std::to_string(n) + ".png"] = {720, 1280};
        return p;
    }();
    return pictures;
}

std::vector<ArtAsset> storyArt() {
    std::vector<ArtAsset> art;
    for (const auto& asset : shipped().manifest.assets)
        if (auto* a = std::get_if<ArtAsset>(&asset); a && storyPictures().count(a->path)) art.push_back(*a);
    return art;
}

Variables withSize(const ArtAsset& art) {
    Variables v = art.variables;
    v["width"] = std::to_string(art.width);
    v["height"] = std::to_string(art.height);
    return v;
}

// How a drawn picture fills its area.
struct Coverage {
    double inked = 0;      // share of pixels with any ink
    double opaque = 0;     // share of fully opaque pixels
    int edgeAlpha = 0;     // the most opaque pixel on the border
    double commonest = 0;  // share of the inked pixels that the commonest colour covers
};

Coverage coverageOf(const engine::Image& image) {
    Coverage c;
    std::map<std::uint32_t, int> colours;
    int inked = 0, opaque = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[3] == 0) continue;
            ++inked;
            opaque += p[3] == 255;
            if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1)
                c.edgeAlpha = std::max<int>(c.edgeAlpha, p[3]);
            ++colours[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
        }
    const double area = static_cast<double>(image.width) * image.height;
    c.inked = inked / area;
    c.opaque = opaque / area;
    int most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    c.commonest = inked ? static_cast<double>(most) / inked : 0;
    return c;
}

TEST(StoryPictures, EveryPictureOfTheCharactersIsAComposition) {
    std::set<std::string> found;
    for (const auto& art : storyArt()) {
        found.insert(art.path);
        EXPECT_EQ(std::make_pair(art.width, art.height), storyPictures().at(art.path)) << art.path;
    }
    for (const auto& [path, size] : storyPictures()) EXPECT_TRUE(found.count(path)) << path << " is not drawn";
}

TEST(StoryPictures, FiguresStandClearPagesCoverTheirAreaAndNoneIsOneColour) {
    const auto art = storyArt();
    ASSERT_EQ(art.size(), storyPictures().size());
    std::vector<std::future<std::pair<Role, Coverage>>> drawn;
    for (const auto& a : art)
        drawn.push_back(std::async(std::launch::async, [a] {
            Composition composition = parseComposition(readText(std::string(TELLO_ART_DIR) + "/" + a.composition),
                                                       withSize(a), a.composition);
            std::vector<std::string> errors;
            engine::Image image =
                drawComposition(a.composition, a.width, a.height, a.variables, shipped().resources, errors);
            EXPECT_TRUE(errors.empty()) << a.path << ": " << errors.front();
            return std::make_pair(composition.role, coverageOf(image));
        }));
    for (std::size_t i = 0; i < art.size(); ++i) {
        auto [role, c] = drawn[i].get();
        SCOPED_TRACE(art[i].path);
        EXPECT_LT(c.commonest, 0.5) << "one colour covers most of the picture";
        switch (role) {
            case Role::Page:
                EXPECT_EQ(c.opaque, 1.0);
                break;
            case Role::Figure:
                EXPECT_EQ(c.edgeAlpha, 0) << "the figure or its shadow touches the edge";
                EXPECT_GT(c.inked, 0.12);
                EXPECT_LT(c.inked, 0.85);
                break;
            case Role::Layer:  // the pour, laid over the yard: a figure in the middle of clear glass
                EXPECT_EQ(c.edgeAlpha, 0);
                EXPECT_GT(c.inked, 0.005);
                EXPECT_LT(c.inked, 0.2);
                break;
            case Role::Interface:
                ADD_FAILURE() << "a story picture has no role";
        }
    }
}

// The clip art files a composition names, and those of the compositions it uses.
void clipartOf(const std::string& file, std::set<std::string>& clipart, std::set<std::string>& seen) {
    if (!seen.insert(file).second) return;
    static const std::regex clip(R"(^\s*clipart\s+(\S+))"), use(R"(^\s*use\s+(\S+))");
    std::stringstream lines(readText(std::string(TELLO_ART_DIR) + "/" + file));
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, clip)) clipart.insert(match[1]);
        if (std::regex_search(line, match, use)) clipartOf(match[1], clipart, seen);
    }
}

TEST(StoryPictures, TheCreditsNameEveryClipArtFileTheyDraw) {
    Inputs inputs;
    std::set<std::string> named, seen;
    for (const auto& art : storyArt()) {
        auto errors =
            checkComposition(art.composition, art.width, art.height, art.variables, shipped().resources, inputs);
        EXPECT_TRUE(errors.empty()) << art.path << ": " << errors.front();
        clipartOf(art.composition, named, seen);
    }
    ASSERT_GT(named.size(), 10u);
    const std::string credits = creditsText(inputs, {}, TELLO_CLIPART_DIR);
    for (const auto& file : named) {
        auto at = credits.find("- " + file + "\n");
        ASSERT_NE(at, std::string::npos) << file << " is drawn but not credited";
        const auto author = credits.find("author:", at);
        EXPECT_NE(credits.substr(author, credits.find('\n', author) - author), "author: (not given)") << file;
        EXPECT_NE(credits.find("licence: public domain", at), std::string::npos) << file;
    }
}

}  // namespace
}  // namespace assetgen
