// SVG layers turned by a composition: librsvg cannot render an element with its own opacity
// under some turns (and leaves its drawing state open when it fails); the element must draw
// all the same, and the layers after it too.
#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"
#include "tools/assetgen/Compose.h"

namespace assetgen {
namespace {

TEST(RotatedSvg, AnElementWithItsOwnOpacityDrawsTurnedAndTheLaterLayersStillDraw) {
    engine::testing::TemporaryFolder art("rotated-svg");
    std::ofstream(art.at("turned.txt"))
        << "role page\n"
           "size 720 1280\n"
           "fill #FFFFFF\n"
           "shape '<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#FF0000\" "
           "opacity=\"0.5\"/>' box=100,120 width=300 at=360,300 rotate=45\n"
           "shape '<rect x=\"300\" y=\"700\" width=\"100\" height=\"100\" fill=\"#00FF00\"/>'\n";
    Resources resources;
    resources.artRoot = art.path();
    std::vector<std::string> errors;
    engine::Image image = drawComposition("turned.txt", 720, 1280, {}, resources, errors);
    ASSERT_EQ(image.width, 720);
    const std::uint8_t* turned = image.at(360, 300);  // half red over white
    EXPECT_EQ(turned[0], 255);
    EXPECT_NEAR(turned[1], 128, 2);
    const std::uint8_t* later = image.at(350, 750);
    EXPECT_EQ(later[0], 0);
    EXPECT_EQ(later[1], 255);
    EXPECT_EQ(later[2], 0);
    EXPECT_EQ(later[3], 255);
}

}  // namespace
}  // namespace assetgen
