// The generated asset pack holds what the game asks of it: a tile's blow-up on the shipped
// explosion sheet finds every frame it plays (the pack's manifest builds that sheet).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/FileSystem.h"
#include "game/puzzle/Letter.h"
#include "support/TemporaryFolder.h"

namespace {

class ShippedPack : public engine::testing::HeadlessTest {
protected:
    ShippedPack() {
        runtime.setFiles(std::make_unique<engine::FileSystem>(
            std::vector<std::string>{std::string(TELLO_ASSET_DIR) + "/"}, folder.path() + "/"));
    }
    engine::testing::TemporaryFolder folder{"shipped-pack"};
};

TEST_F(ShippedPack, ABlowUpFindsEveryFrameOfTheExplosionSheet) {
    engine::LogCapture capture;
    capture.setQuiet(true);
    Letter* tile = Letter::create('T', true);
    const engine::Weak<Letter> kept = tile;
    scene->addChild(tile);
    tile->removeUnusefulLetterWithAction();
    driver.seconds(1);
    for (const std::string& name : Letter::blastFrameNames())
        EXPECT_TRUE(engine::SpriteFrameCache::shared().hasFrame(name)) << name << " in " << Letter::blastSheet();
    EXPECT_FALSE(capture.mentions("Sprite frame not found"));
    EXPECT_FALSE(capture.mentions("Sprite sheet cannot be read"));
    EXPECT_FALSE(kept) << "the tile is gone";
}

}  // namespace
