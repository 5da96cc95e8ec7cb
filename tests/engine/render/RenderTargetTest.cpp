// Render targets: nodes drawn offscreen in order with their own transforms, the picture shown
// in a scene, and saved as a PNG in the writable directory with the callback one frame later.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"

namespace engine::testing {
namespace {

// Builds small render targets and checks their pixels directly, through a scene, or read back from
// a saved PNG. composed() gives the tests one known 64 x 32 picture and keeps a strong reference
// to it, so probes can use fixed points. Saving answers through a callback, which SaveResult
// catches with recorder(); a test has to run a frame with driver before it looks at the result.
// The callback is expected once, on failure as on success.
struct SaveResult {
    int calls = 0;
    bool ok = false;
    std::string path;

    // The returned function holds a plain pointer to this object, so the SaveResult has to stay
    // alive and in place until the frame that delivers the callback has run.
    std::function<void(bool, const std::string&)> recorder() {
        return [this](bool success, const std::string& fullPath) {
            ++calls;
            ok = success;
            path = fullPath;
        };
    }
};

class RenderTargetTest : public RenderTest {
protected:
    // A 64 x 32 target with red over its left half, a half-transparent green square in its
    // bottom-left corner and the four-colour picture, 16 x 16, in its top-right corner.
    RenderTarget* composed() {
        // The file has to exist before Sprite::create asks for it by name.
        writePicture("quad.png", quadrantImage());
        RenderTarget* target = RenderTarget::create(64, 32);
        ColorLayer* left = ColorLayer::create(red, Size{32, 32});
        ColorLayer* corner = ColorLayer::create(Color4{0, 255, 0, 128}, Size{8, 8});
        Sprite* picture = Sprite::create("quad.png");
        // Anchored by its top-right corner and placed at (64, 32), the 4 x 4 picture at scale 4
        // covers x 48 to 64 and y 16 to 32.
        picture->setAnchorPoint({1, 1});
        picture->setPosition(64, 32);
        picture->setScale(4);
        target->draw({left, corner, picture});
        kept_.emplace_back(target);
        return target;
    }

    std::string writable(const std::string& name) const { return writableDir() + "/" + name; }

private:
    // Targets outlive the frames a test runs.
    std::vector<Strong<RenderTarget>> kept_;
};

TEST_F(RenderTargetTest, NodesAreDrawnInOrderWithTheirOwnTransformsOverTransparency) {
    RenderTarget* target = composed();
    ASSERT_NE(target, nullptr);
    const Image& image = target->image();
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    // At (4, 4) the green square's alpha of 128 mixes with the red below it to (127, 128, 0, 255);
    // drawn in the other order the point would be plain red. The last point is touched by no node
    // and keeps zero alpha.
    expectProbes(image, {{{20, 20}, red},
                         {{4, 4}, over(Color4{0, 255, 0, 128}, red)},  // drawn after the red layer
                         {{52, 28}, red},                              // the picture's top-left quarter
                         {{60, 20}, halfWhite},                        // kept with its alpha
                         {{40, 4}, Color4{0, 0, 0, 0}}});

    // Drawing again starts from the clear colour.
    ColorLayer* layer = ColorLayer::create(blue, Size{8, 8});
    // The layer covers x 56 to 64 and y 0 to 8. The other two probes lie where the first drawing
    // left red and mixed pixels, so they turn white only if begin() wiped them.
    layer->setPosition(56, 0);
    target->begin(white);
    target->visit(layer);
    target->end();
    expectProbes(target->image(), {{{60, 4}, blue}, {{20, 20}, white}, {{4, 4}, white}});
}

TEST_F(RenderTargetTest, TheTargetShowsItsPictureInTheScene) {
    RenderTarget* target = composed();
    // A target point shows in the frame shifted by (8, 40): the probe at (28, 60) is the target's
    // (20, 20), and (48, 44) is its empty (40, 4), where the black frame shows through.
    target->setPosition(8, 40);
    scene->addChild(target);
    Image frame = renderScene(runtime.director(), runtime.director().frameSize());
    EXPECT_TRUE(colorNear(worldPixel(frame, {28, 60}), red));
    EXPECT_TRUE(colorNear(worldPixel(frame, {68, 60}), over(halfWhite, black)));
    EXPECT_TRUE(colorNear(worldPixel(frame, {48, 44}), black));
    EXPECT_TRUE(colorNear(worldPixel(frame, {4, 60}), black));
}

TEST_F(RenderTargetTest, ASavedPictureDecodesToTheSamePixelsAndIsReportedOnTheNextFrame) {
    RenderTarget* target = composed();
    // Saving does not create folders, as the failed write further down shows, so the test makes
    // this one first.
    std::filesystem::create_directories(writable("NotoficationImage"));
    SaveResult result;
    target->saveToFile("NotoficationImage/5.png", result.recorder());
    EXPECT_EQ(result.calls, 0);
    driver.frames(1);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.path, runtime.files()->writablePath() + "NotoficationImage/5.png");

    auto bytes = runtime.files()->readBytes(result.path);
    ASSERT_TRUE(bytes);
    auto decoded = decodePng(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 32);
    // All four channels are compared, so the half-transparent and the empty pixels must survive
    // the PNG as well.
    EXPECT_EQ(decoded->pixels, target->image().pixels);
    driver.frames(2);
    EXPECT_EQ(result.calls, 1);
}

TEST_F(RenderTargetTest, NamesThatLeaveTheWritableDirectoryAreRefused) {
    RenderTarget* target = composed();
    // The empty name, "." and "inner/.." name the directory itself rather than a file in it; the
    // others climb out of it or start at the root.
    const std::vector<std::string> names{"", "../escape.png", "inner/../../escape.png", "/escape.png", ".", "inner/.."};
    LogCapture capture;
    for (const std::string& name : names) {
        SaveResult result;
        // Cleared for each name, so that a message logged for an earlier one cannot satisfy the
        // check.
        capture.clear();
        target->saveToFile(name, result.recorder());
        driver.frames(1);
        EXPECT_EQ(result.calls, 1) << name;
        EXPECT_FALSE(result.ok) << name;
        EXPECT_EQ(result.path, "") << name;
        EXPECT_TRUE(capture.mentions("is not a file inside the writable directory")) << name;
    }
    // The writable directory is a direct child of the temporary folder, so both climbing names
    // would have put their file here.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/escape.png"));
    EXPECT_TRUE(staysInsideDirectory("inner/../inside.png"));
    EXPECT_TRUE(staysInsideDirectory("./inside.png"));
}

TEST_F(RenderTargetTest, AFailedWriteCallsBackWithFalseAndLogs) {
    RenderTarget* target = composed();
    LogCapture capture;
    SaveResult missingFolder;
    target->saveToFile("no-such-folder/shot.png", missingFolder.recorder());
    driver.frames(1);
    EXPECT_EQ(missingFolder.calls, 1);
    EXPECT_FALSE(missingFolder.ok);
    // A write that fails still reports the full path it tried, unlike a refused name, which
    // reports an empty one.
    EXPECT_EQ(missingFolder.path, writable("no-such-folder/shot.png"));
    EXPECT_TRUE(capture.contains("Render target not saved: " + writable("no-such-folder/shot.png")));

    // With the file service gone there is no directory to resolve the name against, yet the caller
    // still gets its answer on the next frame.
    runtime.setFiles(nullptr);
    SaveResult noFiles;
    target->saveToFile("shot.png", noFiles.recorder());
    driver.frames(1);
    EXPECT_EQ(noFiles.calls, 1);
    EXPECT_FALSE(noFiles.ok);
    EXPECT_TRUE(capture.mentions("no writable directory"));
}

TEST_F(RenderTargetTest, ImpossibleSizesGiveNoTarget) {
    LogCapture capture;
    EXPECT_EQ(RenderTarget::create(0, 32), nullptr);
    EXPECT_EQ(RenderTarget::create(64, -1), nullptr);
    // One logged line for each refused size.
    EXPECT_EQ(capture.lines().size(), 2u);
}

}  // namespace
}  // namespace engine::testing
