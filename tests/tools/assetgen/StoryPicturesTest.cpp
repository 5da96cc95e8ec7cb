// The pictures that show our characters, drawn from the shipped manifest and art as the pack
// draws them: each is a composition at the size the game reads, a picture of one pose shows the
// whole figure, its shadow too, on clear surroundings, and every cave and camp picture of the
// story's scenes shows the scientist. (The checks every picture
// of the pack meets, flat colours, opaque pages and credits, are in PackPicturesTest.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/Composition.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/figures/Figure.h"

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

// Every picture that shows the scientist or the guard, at the size the game reads: the size it
// has always read, but for the three poses by the hole in the yard, which reach down to the hole
// the game lays below them (at 240 high the picture ends above it).
const std::map<std::string, std::pair<int, int>>& storyPictures() {
    static const std::map<std::string, std::pair<int, int>> pictures = [] {
        std::map<std::string, std::pair<int, int>> p;
        const std::string scenes = "Images/Glyphtale/LVComponents/";
        p[scenes + "Guard/Jongli_guard.png"] = {180, 260};
        p[scenes + "Guard/Jongli_Sleep.png"] = {260, 160};
        for (const char* pose : {"sitting", "map", "Chloroform", "happy", "Apple", "test-tube", "jump in hole"})
            p[scenes + "Scientist/Scientist_" + pose + ".png"] = {180, 240};
        for (const char* pose : {"Digger", "freaking", "cry"})
            p[scenes + "Scientist/Scientist_" + pose + ".png"] = {220, 400};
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
    double inked = 0;   // share of pixels with any ink
    int edgeAlpha = 0;  // the most opaque pixel on the border
};

Coverage coverageOf(const engine::Image& image) {
    Coverage c;
    int inked = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[3] == 0) continue;
            ++inked;
            if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1)
                c.edgeAlpha = std::max<int>(c.edgeAlpha, p[3]);
        }
    const double area = static_cast<double>(image.width) * image.height;
    c.inked = inked / area;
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

TEST(StoryPictures, APosePictureShowsTheWholeFigureOnClearSurroundings) {
    std::vector<ArtAsset> poses;
    for (const auto& a : storyArt())
        if (a.composition.rfind("characters/", 0) == 0) poses.push_back(a);
    ASSERT_EQ(poses.size(), 13u);
    std::vector<std::future<std::pair<Role, Coverage>>> drawn;
    drawn.reserve(poses.size());
    for (const auto& a : poses)
        drawn.push_back(std::async(std::launch::async, [a] {
            Composition composition = parseComposition(readText(std::string(TELLO_ART_DIR) + "/" + a.composition),
                                                       withSize(a), a.composition);
            std::vector<std::string> errors;
            engine::Image image =
                drawComposition(a.composition, a.width, a.height, a.variables, shipped().resources, errors);
            EXPECT_TRUE(errors.empty()) << a.path << ": " << errors.front();
            return std::make_pair(composition.role, coverageOf(image));
        }));
    for (std::size_t i = 0; i < poses.size(); ++i) {
        auto [role, c] = drawn[i].get();
        SCOPED_TRACE(poses[i].path);
        EXPECT_EQ(c.edgeAlpha, 0) << "the figure or its shadow is cut by the edge";
        if (role == Role::Figure) {
            EXPECT_GT(c.inked, 0.12) << "the figure is lost in its picture";
            EXPECT_LT(c.inked, 0.85);
        } else {
            // the pour, laid over the whole yard: the figure in the middle of clear glass
            EXPECT_EQ(role, Role::Layer);
            EXPECT_GT(c.inked, 0.005);
            EXPECT_LT(c.inked, 0.2);
        }
    }
}

// The scientist drawn by a layer of the composition (or of one it uses), in a pose he has: its
// pose, or empty when he is not drawn (absent, or at opacity 0).
std::string scientistPose(const std::vector<Layer>& layers, const std::string& file, const Variables& variables) {
    for (const Layer& layer : layers) {
        if (layer.option("opacity") == "0") continue;
        if (layer.kind == "figure" && layer.args.size() == 2 && layer.args[0] == "scientist") return layer.args[1];
        std::string pose = scientistPose(layer.children, file, variables);
        if (pose.empty() && layer.kind == "use" && !layer.args.empty()) {
            std::string error;
            Variables given = variables;
            for (const auto& [name, value] : layer.options)
                if (!value.empty()) given[name] = value;
            Composition used =
                parseComposition(readText(std::string(TELLO_ART_DIR) + "/" + layer.args[0]), given, layer.args[0]);
            pose = scientistPose(used.layers, layer.args[0], given);
        }
        if (!pose.empty()) return pose;
    }
    return {};
}

// The cave and camp pictures are the whole scene at their moments of the story (the game adds
// only falling items, the tunnel and speech over them): each shows the scientist, in a pose of
// his, at the moment it stands for; the cave's back layer alone shows no one.
TEST(StoryPictures, EveryCaveAndCampPictureShowsTheScientist) {
    const std::string cave = "Images/Glyphtale/LVComponents/Scientist/Word-Game_Deepdelve_minning";
    const auto poses = figurePoses("scientist");
    int pictures = 0;
    for (const auto& asset : shipped().manifest.assets) {
        const auto* art = std::get_if<ArtAsset>(&asset);
        if (!art || art->path.rfind(cave, 0) != 0 || art->path == cave + " bg.png") continue;
        SCOPED_TRACE(art->path);
        ++pictures;
        Composition composition = parseComposition(readText(std::string(TELLO_ART_DIR) + "/" + art->composition),
                                                   withSize(*art), art->composition);
        ASSERT_TRUE(composition.ok()) << composition.errors.front();
        const std::string pose = scientistPose(composition.layers, art->composition, withSize(*art));
        EXPECT_FALSE(pose.empty()) << "no scientist";
        if (!pose.empty()) {
            EXPECT_NE(std::find(poses.begin(), poses.end(), pose), poses.end()) << pose;
        }
    }
    // fill 0 to 28, fill 1 1 and 1 2, and the banana
    EXPECT_EQ(pictures, 32);
}

}  // namespace
}  // namespace assetgen
