// Drawing a frame on several threads: the helpers run every piece of a job exactly once, a busy
// frame carried out in bands of rows comes out pixel for pixel as it does on one thread, frame
// after frame, and copies taller than a band keep every row. Named with "Threads" so that the
// ThreadSanitizer run takes them too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/render/BandWorkers.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SoftwareRenderer.h"

namespace engine::testing {
namespace {

TEST(DrawingThreads, EveryPieceRunsOnceWhateverTheHelpers) {
    for (int helpers : {0, 1, 3}) {
        BandWorkers workers(helpers);
        EXPECT_EQ(workers.helpers(), helpers);
        for (int count : {0, 1, 2, 5, 40}) {
            // Rounds one after another, as frames come.
            for (int round = 0; round < 3; ++round) {
                std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
                workers.run(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
                        << "piece " << i << " of " << count << ", " << helpers << " helpers";
            }
        }
    }
}

// Pictures with opaque, transparent and translucent stretches, so that a copy splits into runs.
Image stripedImage(int width, int height, int seed) {
    Image image = filledImage(width, height, red);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 9 + seed * 31);
            p[1] = static_cast<std::uint8_t>(y * 7 + seed * 17);
            p[2] = static_cast<std::uint8_t>((x + y) * 5);
            const int band = (x / 5 + y / 3 + seed) % 4;
            p[3] = band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint8_t>(40 + (x * 13 + y) % 200);
        }
    }
    return image;
}

// A frame of every kind of drawing, many of them across the edges of the bands: opaque and
// translucent fills (upright and turned), copies at their own size and scaled, tinted, faded,
// grey and mirrored, turned pictures, clips; `step` moves them from frame to frame.
void drawBusyFrame(SoftwareRenderer& r, const std::vector<Image>& pictures, int step) {
    r.beginFrame(Color4{20, 30, 40, 255});
    r.fillRect(Rect{10, 10, 180, 100}, Transform::identity(), Color4{200, 100, 50, 255});
    for (int i = 0; i < 40; ++i) {
        const Image& picture = pictures[static_cast<std::size_t>(i) % pictures.size()];
        const Rect source{0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height)};
        const float x = static_cast<float>((i * 37 + step * 3) % 200) - 20;
        const float y = static_cast<float>((i * 53 + step * 5) % 300) - 20;
        const float scale = i % 3 == 0 ? 1.0f : 1.6f;
        const Rect destination{0, 0, source.size.width * scale, source.size.height * scale};
        Transform world = Transform::translation(x, y);
        if (i % 5 == 0) world = world * Transform::rotation(static_cast<float>(i * 17 + step));
        if (i % 9 == 0) r.pushClip(Rect{x + 5, y + 3, 30, 40});
        r.drawImage(picture, source, destination, world, i % 4 == 0 ? Color3{255, 180, 90} : colors::white,
                    i % 6 == 0 ? std::uint8_t{150} : std::uint8_t{255}, i % 7 == 0,
                    i % 8 == 0 ? DrawProgram::GreyScale : DrawProgram::Normal);
        if (i % 9 == 0) r.popClip();
        if (i % 10 == 0)
            r.fillRect(Rect{0, 0, 60, 45}, Transform::translation(y * 0.5f, x) * Transform::rotation(20),
                       Color4{0, 0, 0, 110});
    }
    r.fillRect(Rect{0, 120, 200, 70}, Transform::identity(), Color4{255, 255, 255, 90});
    r.endFrame();
}

TEST(DrawingThreads, ABusyFrameDrawnInBandsMatchesOneThread) {
    const std::vector<Image> pictures = {stripedImage(24, 30, 1), stripedImage(50, 20, 2), stripedImage(64, 64, 3),
                                         stripedImage(9, 70, 4)};
    // 300 rows: several bands, the last one short.
    SoftwareRenderer alone(200, 300), banded(200, 300);
    alone.setDrawingThreads(1);
    banded.setDrawingThreads(4);
    ASSERT_EQ(alone.drawingThreads(), 1);
    ASSERT_EQ(banded.drawingThreads(), 4);
    for (int step = 0; step < 4; ++step) {
        drawBusyFrame(alone, pictures, step);
        drawBusyFrame(banded, pictures, step);
        const Image expected = alone.readPixels(), actual = banded.readPixels();
        ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.pixels.size(); ++i) differing += actual.pixels[i] != expected.pixels[i];
        EXPECT_EQ(differing, 0u) << "frame " << step;
    }
}

// A copy taller than a band has its runs found band by band; every row must keep its own, at
// its own size and scaled, whatever the threads.
TEST(DrawingThreads, CopiesTallerThanABandShowEveryRowOfThePicture) {
    const Image picture = stripedImage(30, 150, 5);
    for (int threads : {1, 4}) {
        SoftwareRenderer r(200, 320);
        r.setDrawingThreads(threads);
        r.beginFrame(Color4{0, 0, 0, 255});
        const Rect source{0, 0, 30, 150};
        r.drawImage(picture, source, Rect{0, 0, 30, 150}, Transform::translation(5, 5), colors::white, 255, false,
                    DrawProgram::Normal);
        r.drawImage(picture, source, Rect{0, 0, 60, 300}, Transform::translation(60, 5), colors::white, 255, false,
                    DrawProgram::Normal);
        r.endFrame();
        const Image frame = r.readPixels();
        std::size_t wrong = 0;
        auto expect = [&](Vec2 world, int x, int row) {
            const std::uint8_t* p = picture.at(x, row);
            wrong += !colorNear(worldPixel(frame, world), over(Color4{p[0], p[1], p[2], p[3]}, black), 2);
        };
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 30; ++x) expect({5.5f + x, 5.5f + y}, x, 149 - y);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 60; ++x) expect({60.5f + x, 5.5f + y}, x / 2, 149 - y / 2);
        EXPECT_EQ(wrong, 0u) << threads << " threads";
    }
}

TEST(DrawingThreads, OnlyAFrameOfScreenSizeTakesHelpers) {
    EXPECT_EQ(SoftwareRenderer(64, 64).drawingThreads(), 1);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(SoftwareRenderer(720, 1280).drawingThreads() > 1, cores > 1);
}

}  // namespace
}  // namespace engine::testing
