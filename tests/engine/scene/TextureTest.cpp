// TextureTest: the cache's budget for decoded pixels, a few screens of the frame — pictures
// nothing shows are freed, the least recently drawn first, once the budget is passed; pictures
// on screen never are; a freed picture decodes again, the same, when it is shown next — and
// pictures decoded ahead on a worker, kept until they are shown; a frame's new large pictures
// decoded side by side, and a large one as soon as a sprite takes it; pictures looked up a few a
// frame ahead of their first showing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int side = 100;
constexpr std::size_t pictureBytes = std::size_t{side} * side * 4;

class TextureBudgetThreads : public testing::HeadlessTest {
protected:
    std::string picture(const std::string& name, Color4 color) {
        std::string path = folder.at(name);
        EXPECT_TRUE(savePng(testing::filledImage(side, side, color), path));
        return path;
    }
    static Color4 firstPixel(const Texture& texture) {
        const Image& image = texture.image();
        return {image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]};
    }

    testing::TemporaryFolder folder{"texture-budget"};
    TextureCache& cache = runtime.textures();
};

TEST_F(TextureBudgetThreads, UnshownPicturesPastTheBudgetAreFreedLeastRecentlyDrawnFirst) {
    const std::string red = picture("red.png", {255, 0, 0, 255}), green = picture("green.png", {0, 255, 0, 255}),
                      blue = picture("blue.png", {0, 0, 255, 255});
    cache.setBudget(2 * pictureBytes);
    // Blue is on screen; red and green were shown once and are gone, green longer ago.
    scene->addChild(Sprite::create(blue));
    for (const std::string& path : {blue, green, red}) cache.get(path)->image();
    driver.frames(1);
    EXPECT_EQ(cache.get(green)->decodedBytes(), 0u) << "the least recently drawn picture is freed";
    EXPECT_EQ(cache.get(red)->decodedBytes(), pictureBytes) << "within the budget once green is freed";
    EXPECT_EQ(cache.get(blue)->decodedBytes(), pictureBytes);
    EXPECT_EQ(cache.decodedBytes(), 2 * pictureBytes);

    // Shown again, green decodes as it was.
    EXPECT_EQ(firstPixel(*cache.get(green)), (Color4{0, 255, 0, 255}));
    EXPECT_EQ(cache.get(green)->size(), (Size{side, side}));
}

// A runtime whose frame is a small screen, for a budget counted in screens.
RuntimeOptions smallScreen() {
    RuntimeOptions options = testing::headlessOptions();
    options.frameSize = {50, 40};
    return options;
}

class ScreenBudget : public testing::HeadlessTest {
protected:
    ScreenBudget() : HeadlessTest(smallScreen()) {}
    testing::TemporaryFolder folder{"texture-screens"};
};

TEST_F(ScreenBudget, TheBudgetIsAFewScreensOfTheFrame) {
    // Full-screen pictures shown one after another, as story pages are: as many stay decoded
    // as the budget has screens, whatever the frame's size.
    std::vector<std::string> pages;
    for (int i = 0; i < 7; ++i) {
        pages.push_back(folder.at("page" + std::to_string(i) + ".png"));
        ASSERT_TRUE(
            savePng(testing::filledImage(50, 40, {static_cast<std::uint8_t>(i * 30), 0, 0, 255}), pages.back()));
    }
    TextureCache& cache = runtime.textures();
    for (const std::string& page : pages) {
        cache.get(page)->image();
        driver.frames(1);
    }
    EXPECT_EQ(cache.decodedBytes(), TextureCache::screensKept * 50 * 40 * 4);
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(cache.get(pages[i])->decodedBytes() > 0, i + TextureCache::screensKept >= pages.size())
            << "page " << i;
}

TEST_F(TextureBudgetThreads, PicturesOnScreenStayDecodedEvenPastTheBudget) {
    const std::string red = picture("red.png", {255, 0, 0, 255}), green = picture("green.png", {0, 255, 0, 255});
    cache.setBudget(0);
    Sprite* shown = Sprite::create(red);
    scene->addChild(shown);
    for (const std::string& path : {red, green}) cache.get(path)->image();
    driver.frames(3);
    EXPECT_EQ(cache.get(red)->decodedBytes(), pictureBytes);
    EXPECT_EQ(cache.get(green)->decodedBytes(), 0u);

    // Once its sprite has gone, the picture is freed at the next frame.
    shown->removeFromParent(true);
    driver.frames(2);
    EXPECT_EQ(cache.decodedBytes(), 0u);
}

TEST_F(TextureBudgetThreads, PicturesLookedUpAheadAreReadAFewAFrameAndNotAgainWhenShown) {
    const std::string known = picture("known.png", {0, 0, 0, 255});
    cache.get(known);
    std::vector<std::string> ahead{known};
    for (std::size_t i = 0; i <= TextureCache::lookUpsPerFrame; ++i)
        ahead.push_back(picture("ahead" + std::to_string(i) + ".png", {255, 0, 0, 255}));
    cache.lookUpAhead(ahead);
    driver.frames(1);
    // With the files gone, what was looked up keeps its size; the one left for the next frame
    // is not found. A picture already known took no lookup of the frame's few.
    for (const std::string& path : ahead) fs::remove(path);
    LogCapture logs;
    for (std::size_t i = 1; i <= TextureCache::lookUpsPerFrame; ++i)
        EXPECT_EQ(cache.get(ahead[i])->size(), (Size{side, side})) << ahead[i];
    EXPECT_FALSE(cache.get(ahead.back())->valid());
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"Image not found: " + ahead.back()});
}

TEST_F(TextureBudgetThreads, ALargePictureStartsDecodingWhenASpriteTakesIt) {
    auto bigPicture = [&](const std::string& name) {
        const std::string path = folder.at(name);
        EXPECT_TRUE(savePng(testing::filledImage(300, 300, {0, 0, 255, 255}), path));
        return path;
    };
    const std::string big = bigPicture("big.png"), small = picture("small.png", {0, 255, 0, 255});
    EXPECT_FALSE(Sprite::create(big)->texture()->isDecodingAhead()) << "only a runtime that draws decodes ahead";

    cache.setDecodingAhead(true);
    Sprite* sprite = Sprite::create(big);
    EXPECT_TRUE(sprite->texture()->isDecodingAhead()) << "before any frame draws it";
    EXPECT_FALSE(Sprite::create(small)->texture()->isDecodingAhead()) << "a small one costs less than a worker";
    EXPECT_EQ(firstPixel(*sprite->texture()), (Color4{0, 0, 255, 255}));
    EXPECT_FALSE(sprite->texture()->isDecodingAhead()) << "taken over when shown";
    EXPECT_FALSE(Sprite::create(big)->texture()->isDecodingAhead()) << "decoded once";
}

TEST_F(TextureBudgetThreads, APictureDecodedAheadIsTheOneShownAndOnlyARuntimeThatDrawsDecodesAhead) {
    const std::string red = picture("red.png", {255, 0, 0, 255});
    const std::string green = picture("green.png", {0, 255, 0, 255});
    cache.prefetch(green);
    driver.frames(1);
    fs::remove(green);
    EXPECT_FALSE(cache.get(green)->isDecodingAhead()) << "off unless turned on";
    EXPECT_TRUE(cache.get(green)->valid()) << "but looked up ahead";

    cache.setDecodingAhead(true);
    cache.prefetch(red);
    std::shared_ptr<Texture> texture = cache.get(red);
    EXPECT_TRUE(texture->isDecodingAhead());
    EXPECT_EQ(firstPixel(*texture), (Color4{255, 0, 0, 255}));
    EXPECT_FALSE(texture->isDecodingAhead()) << "taken over when shown";
    EXPECT_EQ(texture->decodedBytes(), pictureBytes);
    cache.prefetch(red);
    EXPECT_FALSE(texture->isDecodingAhead()) << "a decoded picture is not decoded again";

    // A missing picture: its one log line, and no worker.
    LogCapture logs;
    cache.prefetch(folder.at("missing.png"));
    EXPECT_FALSE(cache.get(folder.at("missing.png"))->isDecodingAhead());
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"Image not found: " + folder.at("missing.png")});
}

TEST_F(TextureBudgetThreads, APictureAskedForAheadKeepsItsPixelsUntilItIsShown) {
    // A scene's pictures are asked for when its level starts, and shown only at the win: the
    // frames between must not free them, decoded already or decoded ahead, past the budget.
    const std::string red = picture("red.png", {255, 0, 0, 255}), green = picture("green.png", {0, 255, 0, 255}),
                      blue = picture("blue.png", {0, 0, 255, 255});
    cache.setBudget(0);
    cache.setDecodingAhead(true);
    cache.get(red)->image();  // decoded before, by an earlier screen
    cache.prefetch(red);
    cache.prefetch(green);
    // Only what the cache holds: no sprite shows them.
    for (int frame = 0; frame < 3; ++frame) {
        cache.get(blue)->image();
        driver.frames(1);
    }
    EXPECT_EQ(cache.get(red)->decodedBytes(), pictureBytes) << "decoded before and asked for ahead";
    EXPECT_EQ(cache.get(blue)->decodedBytes(), 0u) << "not asked for";
    EXPECT_EQ(firstPixel(*cache.get(green)), (Color4{0, 255, 0, 255}));

    // Shown, they are like any other picture: freed once nothing shows them, past the budget.
    cache.get(red)->image();
    driver.frames(1);
    EXPECT_EQ(cache.decodedBytes(), 0u);
}

TEST_F(TextureBudgetThreads, PicturesDecodedAheadAndNeverShownCountAgainstTheBudget) {
    // A level left before its scene leaves pictures asked for and never shown: once newer ones
    // have taken their place among those held, they are dropped like any unshown picture.
    cache.setBudget(0);
    cache.setDecodingAhead(true);
    const std::string first = picture("first.png", {255, 0, 0, 255});
    cache.prefetch(first);
    std::string last;
    for (std::size_t i = 0; i < TextureCache::maxWanted; ++i) {
        last = picture("later-" + std::to_string(i) + ".png", {0, 0, 255, 255});
        cache.prefetch(last);
    }
    driver.frames(1);
    EXPECT_FALSE(cache.get(first)->isDecodingAhead()) << "no longer among those held, and never shown";
    EXPECT_TRUE(cache.get(last)->isDecodingAhead()) << "still held until it is shown";
    cache.releaseAskedAhead();  // the next level asks for its own
    driver.frames(1);
    EXPECT_FALSE(cache.get(last)->isDecodingAhead()) << "held no more";
    EXPECT_EQ(firstPixel(*cache.get(first)), (Color4{255, 0, 0, 255})) << "shown after all, it is decoded then";
}

// A picture whose decode ahead is still running (here its file is a pipe nobody writes) is
// dropped by the main thread at once; the worker's result goes nowhere when it ends.
TEST_F(TextureBudgetThreads, ATextureDroppedWhileItsDecodeAheadRunsDoesNotWait) {
    const std::string path = picture("slow.png", {255, 0, 0, 255});
    auto texture = std::make_shared<Texture>(path, path);
    ASSERT_TRUE(texture->valid());
    const std::string pipe = folder.at("slow.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::rename(pipe, path);  // the size was read; the worker opens the pipe and waits there
    texture->decodeAhead();
    ASSERT_TRUE(texture->isDecodingAhead());

    // Should the drop wait for the worker, this ends its wait after five seconds.
    std::atomic<bool> dropped{false}, released{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !dropped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        released = !dropped;
        int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    });
    texture.reset();
    dropped = true;
    watchdog.join();
    EXPECT_FALSE(released) << "dropping the texture waited for its decode";
}

// A frame that shows large pictures for the first time decodes all but the first on workers
// while it draws the first; small ones, hidden ones and pictures already decoded are left as
// they are.
class CountingCanvas : public Canvas {
public:
    std::function<void()> onFirstImage;
    int images = 0;
    void drawImage(const Image& image, Rect, Rect, const Transform&, Color3, std::uint8_t, bool, DrawProgram) override {
        if (images++ == 0 && onFirstImage) onFirstImage();
        EXPECT_FALSE(image.empty());
    }
    void fillRect(Rect, const Transform&, Color4) override {}
    void pushClip(Rect) override {}
    void popClip() override {}
};

TEST_F(TextureBudgetThreads, AFrameShowingSeveralNewLargePicturesDecodesThemSideBySide) {
    auto bigPicture = [&](const std::string& name) {
        const std::string path = folder.at(name);
        EXPECT_TRUE(savePng(testing::filledImage(300, 300, {0, 0, 255, 255}), path));
        return path;
    };
    Scene* shownScene = Scene::create();
    runtime.director().runScene(shownScene);
    auto add = [&](const std::string& path, int z) {
        Sprite* sprite = Sprite::create(path);
        shownScene->addChild(sprite, z);
        return sprite;
    };
    Sprite* front = add(bigPicture("front.png"), 1);
    Sprite* small = add(picture("small.png", {0, 255, 0, 255}), 2);
    Sprite* hidden = add(bigPicture("hidden.png"), 3);
    hidden->setVisible(false);
    Sprite* back = add(bigPicture("back.png"), -1);
    add(front->texture()->path(), 4);  // the same picture twice
    Sprite* shown = add(bigPicture("shown.png"), 5);
    (void)shown->texture()->image();

    std::vector<Texture*> undecoded;
    shownScene->collectUndecodedPictures(undecoded);
    EXPECT_EQ(undecoded, (std::vector<Texture*>{back->texture().get(), front->texture().get(), small->texture().get()}))
        << "in drawing order, each once, neither hidden nor decoded";

    CountingCanvas canvas;
    canvas.onFirstImage = [&] {
        EXPECT_FALSE(back->texture()->isDecodingAhead()) << "the first is decoded by the drawing thread";
        EXPECT_TRUE(front->texture()->isDecodingAhead()) << "the others on workers meanwhile";
        EXPECT_FALSE(small->texture()->isDecodingAhead()) << "a small picture costs less than a worker";
    };
    runtime.director().drawScene(canvas);
    EXPECT_EQ(canvas.images, 5);
    for (Sprite* sprite : {front, small, back, shown}) {
        EXPECT_GT(sprite->texture()->decodedBytes(), 0u) << sprite->texture()->path();
        EXPECT_FALSE(sprite->texture()->isDecodingAhead()) << sprite->texture()->path();
    }
    EXPECT_EQ(hidden->texture()->decodedBytes(), 0u);
    EXPECT_FALSE(hidden->texture()->isDecodingAhead());
}

}  // namespace
}  // namespace engine
