// The panel base: touch capture, the standard parts and where they sit, the shader helpers.
#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "game/ui/StorePanel.h"

namespace {

// Each test starts with a fresh panel already in the scene at order 6, calls the panel's loaders
// directly and then reads the nodes they left in the engine's tree. The device scale is set before
// the panel is created, so the expected places can be worked out from that one number.
class Panels : public gametest::GameTest {
protected:
    void SetUp() override {
        // The scale is deliberately not 1: a title offset of 35 becomes 39.375, so a loader that
        // forgot to multiply would miss its place.
        app.deviceScale = 1.125f;
        panel = StorePanel::create();
        scene->addChild(panel, 6);
    }
    StorePanel* panel = nullptr;
};

TEST_F(Panels, APanelWithTouchSwallowsEveryTouchAndStaysOpen) {
    ASSERT_TRUE(panel->initWithTouch());
    bool below = false;
    // A node as large as the window sits one order below the panel, and its listener claims and
    // records a touch that gets through.
    engine::Node* under = engine::ColorLayer::create({0, 0, 0, 255}, {720, 1280});
    auto listener = std::make_shared<engine::TouchListener>();
    listener->began = [&](engine::Touch&) { return below = true; };
    under->addTouchListener(listener);
    scene->addChild(under, 5);
    // The two taps fall near opposite corners, so a panel that caught touches only around its
    // middle would fail.
    driver.tap({5, 5});
    driver.tap({700, 1270});
    EXPECT_FALSE(below);
    EXPECT_TRUE(scene->hasChild(panel));
}

TEST_F(Panels, TheSizeIsTheSafeArea) {
    EXPECT_EQ(panel->visibleSize, (engine::Size{720, 1280}));
    EXPECT_EQ(panel->contentSize(), panel->visibleSize);
    EXPECT_EQ(panel->application, &app);
}

TEST_F(Panels, TitleAndCloseButtonSitInTheirPlaces) {
    const float s = 1.125f;
    panel->loadTitle("Levels");
    ASSERT_TRUE(panel->titleLabel);
    EXPECT_EQ(panel->titleLabel->position(), (engine::Vec2{360, 1280 - 35 * s}));
    EXPECT_EQ(panel->titleLabel->localZOrder(), 2);
    panel->loadTitle("Again");
    int titles = 0;
    // Both texts are counted, so a first title left behind would give 2 rather than 1.
    for (engine::Node* child : panel->children()) titles += child->text() == "Levels" || child->text() == "Again";
    EXPECT_EQ(titles, 1) << "a second title replaces the first";

    writeAsset("Images/Button/btn-cross-normal.png", "");
    panel->loadCrossButton();
    ASSERT_TRUE(panel->crossButton);
    engine::MenuItem* cross = panel->crossButton.get();
    EXPECT_EQ(cross->imagePath(), "Images/Button/btn-cross-normal.png");
    EXPECT_FLOAT_EQ(cross->scale(), s);
    // The content size is unscaled and has to be multiplied by the scale. The place is read from
    // the button's parent: half the button plus a margin of 5 * 1.125 = 5.625 from the left and
    // top edges.
    float bw = cross->contentSize().width * s, bh = cross->contentSize().height * s;
    EXPECT_EQ(cross->parent()->position(), (engine::Vec2{bw * 0.5f + 5 * s, 1280 - bh * 0.5f - 5 * s}));
}

TEST_F(Panels, LoadingTheBackgroundTwiceLeavesOne) {
    panel->loadBackground("Images/Glyphtale/bg.png");
    panel->loadBackground("Images/Glyphtale/bg.png");
    int sprites = 0;
    for (engine::Node* child : panel->children()) sprites += child->imagePath() == "Images/Glyphtale/bg.png";
    EXPECT_EQ(sprites, 1);
    EXPECT_EQ(panel->background->position(), (engine::Vec2{360, 640}));
}

TEST_F(Panels, TheBackdropCoversTheWholeWindow) {
    panel->loadBackgroundColor();
    ASSERT_TRUE(panel->colorLayer);
    EXPECT_EQ(panel->colorLayer->contentSize(), (engine::Size{720, 1280}));
    // An opacity of 127 out of 255 is about half, and order -1 draws the layer behind the children
    // at order 0 and above.
    EXPECT_EQ(panel->colorLayer->opacity(), 127);
    EXPECT_EQ(panel->colorLayer->localZOrder(), -1);
}

TEST_F(Panels, ShadersOnlyFromSystemVersionFive) {
    struct Case {
        const char* version;
        std::string expected;
    };
    // "14" shows that versions are compared as numbers, since as text it would sort before "5". An
    // empty version counts as too old.
    const Case cases[] = {{"4.4", ""}, {"", ""}, {"5.0", "fxShader_GrayScale"}, {"14", "fxShader_GrayScale"}};
    for (const Case& c : cases) {
        // The answer changes between cases, so a version remembered from the first case would fail
        // the later ones.
        host->answers["ApplicationManager.getDeviceOSVersion"] = std::string(c.version);
        engine::Sprite* sprite = engine::Sprite::create();
        StorePanel::addShader(sprite);
        EXPECT_EQ(sprite->programName(), c.expected) << c.version;
        EXPECT_EQ(sprite->program(), c.expected.empty() ? engine::DrawProgram::Normal : engine::DrawProgram::GreyScale)
            << c.version;
    }
    // The last case left the version at "14", so the shader really is applied before it is reset.
    engine::Sprite* sprite = engine::Sprite::create();
    StorePanel::addShader(sprite);
    StorePanel::resetShader(sprite);
    EXPECT_EQ(sprite->programName(), "fxShader_resetShader");
    EXPECT_EQ(sprite->program(), engine::DrawProgram::Normal);
}

TEST_F(Panels, RemovalTakesTheChildrenFirst) {
    engine::Node* child = engine::Node::create();
    panel->addChild(child);
    engine::Weak<engine::Node> weak = child;
    panel->removeFromParent(true);
    EXPECT_FALSE(scene->hasChild(panel));
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(Panels, LabelFactoriesCentreInBlack) {
    engine::Label* bold = StorePanel::createLabel("Yes", 46, true);
    EXPECT_EQ(bold->fontFile(), "fonts/Georgia Bold.ttf");
    EXPECT_EQ(StorePanel::createLabel("No", 46, false)->fontFile(), "fonts/Georgia.ttf");
    // Without the third argument the bold font is chosen.
    EXPECT_EQ(StorePanel::createLabel("x", 10)->fontFile(), "fonts/Georgia Bold.ttf");
    EXPECT_EQ(bold->color(), (engine::Color3{0, 0, 0}));
    EXPECT_EQ(bold->horizontalAlignment(), engine::HorizontalAlign::Center);
    EXPECT_EQ(bold->verticalAlignment(), engine::VerticalAlign::Center);
}

}  // namespace
