// The story scenes over the generated asset pack, each as it plays after its level is won, at
// 720x1280 and at 320x480 (the smallest frame of the device scale table): every picture a scene
// names is found and drawn, every figure, item and speech box stands inside the frame when the
// scene ends, and neither the day-completed sign nor the continue button then covers one of
// our characters. What each picture shows is looked at with `scripts/run story-scenes`.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/services/SettingsStore.h"
#include "game/app/GameApplication.h"
#include "game/app/GameLaunch.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/story/SceneTable.h"
#include "support/TemporaryFolder.h"

namespace {

const std::string sceneFolder = "Images/Glyphtale/LVComponents/";
const std::string speechBox = "Images/Glyphtale/labelBox.png";
const std::string daySign = "Images/Glyphtale/btn-complete.png";
const std::string continueButton = "Images/Glyphtale/Button/btn-continue.png";
const std::string walkingGuard = sceneFolder + "Guard/Jongli_guard.png";

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// One of our two characters in a pose of its own (not a picture over the whole frame).
bool isCharacter(const std::string& image) {
    return image.find("/Scientist_") != std::string::npos || image.find("/Jongli_") != std::string::npos;
}

std::vector<engine::Sprite*> spritesUnder(engine::Node& node) {
    std::vector<engine::Sprite*> found;
    for (engine::Node* child : node.children()) {
        if (!child->isVisible()) continue;
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) found.push_back(sprite);
        for (engine::Sprite* below : spritesUnder(*child)) found.push_back(below);
    }
    return found;
}

class StoryScenes : public ::testing::TestWithParam<engine::Size> {
protected:
    static engine::RuntimeOptions frame(engine::Size size) {
        engine::RuntimeOptions options;
        options.frameSize = size;
        options.seed = 7;
        options.epochStart = 1'700'000'000;
        return options;
    }

    StoryScenes() : runtime(frame(GetParam())), driver(runtime) {
        GameSetup setup;
        setup.assetRoots = {std::string(TELLO_ASSET_DIR) + "/"};
        setup.dataDirectory = folder.path() + "/";
        setup.http = std::nullopt;
        GameLaunch::install(runtime, setup);
        engine::SettingsStore& settings = *runtime.settings();
        settings.setBool("initForFirstTimeKey", false);
        settings.setBool("howToPlayTutorialKey", false);
        settings.setBool("blowUpUnusefulLetterKey", false);
        GameLaunch::launch(runtime, app);
        driver.frames(2);
    }
    ~StoryScenes() override { runtime.director().setApplication(nullptr); }

    // A fresh puzzle panel on `level`, first won now: from the home screen's Play button, or
    // by leaving the panel before, whose removal opens the next one.
    GlyphtalePanel* openLevel(int level) {
        GlyphtalePanel::setLevel(level);
        GlyphtalePanel::setMaxCompletedLevel(level);
        GlyphtalePanel* before = GlyphtalePanel::sharedManager();
        if (GTHome* home = GTHome::sharedManager(); home && home->isRunning() && home->playButton)
            driver.tap(*home->playButton.get());
        else if (before)
            before->removeFromParent(true);
        for (int i = 0; i < 10; ++i) {
            driver.frames(1);
            GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
            if (panel && panel != before && panel->isRunning()) return panel;
        }
        return nullptr;
    }

    engine::Rect visibleFrame() const {
        const engine::Size size = GetParam();
        return {0, 0, size.width, size.height};
    }

    // What the sprite's picture covers on screen: the box of its pixels that are not clear.
    engine::Rect opaqueBounds(const engine::Sprite& sprite) {
        const engine::Texture& texture = *sprite.texture();
        const engine::Image& image = texture.image();
        auto known = opaque_.find(sprite.imagePath());
        if (known == opaque_.end()) {
            int left = image.width, right = -1, top = image.height, bottom = -1;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (image.at(x, y)[3] > 64) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            // In the sprite's content, y up; an empty picture covers nothing.
            engine::Rect content =
                right < 0 ? engine::Rect{0, 0, 0, 0}
                          : engine::Rect{static_cast<float>(left), static_cast<float>(image.height - 1 - bottom),
                                         static_cast<float>(right - left + 1), static_cast<float>(bottom - top + 1)};
            const float sx = sprite.contentSize().width / static_cast<float>(image.width);
            const float sy = sprite.contentSize().height / static_cast<float>(image.height);
            known = opaque_
                        .emplace(sprite.imagePath(), engine::Rect{content.origin.x * sx, content.origin.y * sy,
                                                                  content.size.width * sx, content.size.height * sy})
                        .first;
        }
        return sprite.nodeToWorldTransform().apply(known->second);
    }

    static bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack) {
        return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
               inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
    }

    static bool overlaps(const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    }

    // The scene's figures, items and speech boxes (the pictures over the whole frame aside)
    // that lie partly outside the frame, and the pictures that are not drawn.
    std::vector<std::string> faults(GlyphtalePanel& panel) {
        std::vector<std::string> found;
        for (engine::Sprite* sprite : spritesUnder(panel)) {
            const std::string image = sprite->imagePath();
            if (!startsWith(image, sceneFolder) && image != speechBox) continue;
            if (!sprite->texture() || !sprite->texture()->valid()) {
                found.push_back(image + " is not drawn");
                continue;
            }
            const engine::Size size = sprite->texture()->size();
            // The walking guard walks out of the frame and back; pages cover the frame.
            if (image == walkingGuard || (size.width == 720 && size.height == 1280)) continue;
            const engine::Rect drawn = opaqueBounds(*sprite);
            if (!inside(drawn, visibleFrame(), 1))
                found.push_back(image + " reaches out of the frame: x " + std::to_string(drawn.minX()) + " to " +
                                std::to_string(drawn.maxX()) + ", y " + std::to_string(drawn.minY()) + " to " +
                                std::to_string(drawn.maxY()));
        }
        return found;
    }

    engine::Sprite* shown(const std::string& image) {
        return dynamic_cast<engine::Sprite*>(driver.find("image=\"" + image + "\""));
    }

    engine::testing::TemporaryFolder folder{"story-scenes"};
    engine::Runtime runtime;
    engine::HeadlessDriver driver;
    GameApplication app;
    std::map<std::string, engine::Rect> opaque_;
};

TEST_P(StoryScenes, EverySceneShowsItsPicturesWholeInsideTheFrame) {
    engine::LogCapture log;
    int scenes = 0;
    for (int level = 3; level <= 132; ++level) {
        if (sceneForLevel(level).loaders.empty()) continue;
        SCOPED_TRACE("the scene of level " + std::to_string(level));
        GlyphtalePanel* panel = openLevel(level);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->levelIndex, level);
        ++scenes;
        log.clear();
        panel->loadGameWin(0);

        // Until the day-completed sign ends the scene; what it shows the frame before.
        std::vector<std::string> atTheEnd;
        for (int frames = 0; !shown(daySign); ++frames) {
            ASSERT_LT(frames, 60 * 10) << "the scene never ends";
            atTheEnd = faults(*panel);
            driver.frames(1);
        }
        EXPECT_EQ(atTheEnd, std::vector<std::string>{});
        for (const char* missing : {"Image not found", "Image is not a PNG", "Image cannot be decoded"})
            EXPECT_FALSE(log.mentions(missing)) << ::testing::PrintToString(log.lines());

        // Settled: the sign and, half a second later, the continue button over the scene.
        driver.seconds(1.5);
        engine::Sprite* sign = shown(daySign);
        auto* item = dynamic_cast<engine::MenuItem*>(driver.find("image=\"" + continueButton + "\""));
        engine::Sprite* button = item ? item->normalSprite() : nullptr;
        ASSERT_NE(sign, nullptr);
        ASSERT_NE(button, nullptr);
        for (engine::Sprite* sprite : spritesUnder(*panel)) {
            const std::string image = sprite->imagePath();
            if (!isCharacter(image) || image == walkingGuard) continue;
            const engine::Rect figure = opaqueBounds(*sprite);
            EXPECT_FALSE(overlaps(figure, opaqueBounds(*sign))) << image << " under the day-completed sign";
            EXPECT_FALSE(overlaps(figure, opaqueBounds(*button))) << image << " under the continue button";
        }
    }
    EXPECT_EQ(scenes, 57);
}

INSTANTIATE_TEST_SUITE_P(Frames, StoryScenes, ::testing::Values(engine::Size{720, 1280}, engine::Size{320, 480}),
                         [](const auto& row) {
                             return std::to_string(static_cast<int>(row.param.width)) + "x" +
                                    std::to_string(static_cast<int>(row.param.height));
                         });

}  // namespace
