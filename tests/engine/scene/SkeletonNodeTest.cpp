// Skeletal animations: the skeleton and atlas files, key interpolation, and the node that
// poses, loops and draws them — or stays empty when its files cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FxFixture.h"
#include "engine/scene/SkeletonFile.h"
#include "engine/scene/SkeletonNode.h"

namespace engine {
namespace {

// A body with an arm 10 px to its right and a hand 5 px further along the arm. "wave" turns
// the arm a quarter turn in 1 s, then moves and doubles it in the next; "lift" holds it up.
SkeletonData heroSkeleton() {
    // Bones and slots refer to each other by index into these lists, so the order of the entries
    // matters: moving a bone means renumbering every parent, slot and timeline that names it.
    SkeletonData s;
    // Each entry is name, parent index, x, y, rotation and scale, with the place given relative to
    // the parent. The root has parent -1, and a parent must stand earlier in the list than its
    // child. At rest the hand is therefore at x = 10 + 5 = 15.
    s.bones = {{"root", -1, 0, 0, 0, 1}, {"arm", 0, 10, 0, 0, 1}, {"hand", 1, 5, 0, 0, 1}};
    // The hand slot shows the "arm" region too, so an atlas without that region loses two of the
    // three pictures.
    s.slots = {{"body", 0, "body"}, {"arm", 1, "arm"}, {"hand", 2, "arm"}};
    // A timeline is a bone index followed by keys of time, x, y, rotation and scale. Keyed values
    // replace the bone's resting pose and are not added to it, which is why the unmoved arm is
    // keyed at x = 10.
    s.animations = {
        {"wave", {{1, {{0, 10, 0, 0, 1}, {1, 10, 0, 90, 1}, {2, 20, 10, 90, 2}}}}},
        {"lift", {{1, {{0, 10, 30, 0, 1}}}}},
    };
    return s;
}

// The two 4×4 regions sit side by side and exactly fill the 8×4 picture that the fixture writes.
SkeletonAtlas heroAtlas() { return {"hero.png", {{"body", 0, 0, 4, 4}, {"arm", 4, 0, 4, 4}}}; }

// Comparing whole structures means that a field dropped by either the writer or the reader shows
// up here. The later tests depend on this, as they build their files with the same writers.
TEST(SkeletonFiles, WritingThenReadingGivesTheSameSkeletonAndAtlas) {
    std::string error;
    auto skeleton = readSkeleton(writeSkeleton(heroSkeleton()), &error);
    ASSERT_TRUE(skeleton) << error;
    EXPECT_EQ(*skeleton, heroSkeleton());
    auto atlas = readAtlas(writeAtlas(heroAtlas()), &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(*atlas, heroAtlas());

    LogoAnimation logo = makeLogoAnimation("logo.png", 16, 8);
    // An empty string means that no problem was found.
    EXPECT_EQ(skeletonProblem(logo.skeleton), "");
    ASSERT_NE(logo.skeleton.animation(logoAnimationName), nullptr);
    EXPECT_GT(logo.skeleton.animation(logoAnimationName)->duration(), 0);
    // The reader's optional is compared directly with the value, so a refused file fails the check
    // as well.
    EXPECT_EQ(readSkeleton(writeSkeleton(logo.skeleton)), logo.skeleton);
    EXPECT_EQ(readAtlas(writeAtlas(logo.atlas)), logo.atlas);
}

// Each shorter length is tried, from no bytes up to one byte less than the whole, so every read in
// the format has to check what is left before it takes more.
TEST(SkeletonFiles, TheReaderRefusesEveryTruncationOfAGoodFile) {
    const Bytes good = writeSkeleton(heroSkeleton());
    for (std::size_t length = 0; length < good.size(); ++length) {
        // A fresh string for each length keeps the reason given for an earlier one from passing
        // the check below.
        std::string error;
        EXPECT_FALSE(readSkeleton(Bytes(good.begin(), good.begin() + static_cast<long>(length)), &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

// Each case holds a single fault, so the exact message can be expected. Faults in the raw layout
// are patched into the bytes; faults in the content are written from a changed skeleton, which
// works because the writer does not refuse them.
TEST(SkeletonFiles, TheReaderRefusesDamagedFilesWithTheReason) {
    auto patched = [](std::size_t offset, std::uint32_t value) {
        Bytes bytes = writeSkeleton(heroSkeleton());
        // The lowest byte goes first, so 2 is stored as 2, 0, 0, 0. The file's numbers are
        // little-endian whatever machine runs the test.
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Every change starts from a new hero skeleton, so the cases cannot affect each other.
    auto written = [](auto change) {
        SkeletonData s = heroSkeleton();
        change(s);
        return writeSkeleton(s);
    };
    // The opposite of a truncation: a complete file with one byte too many must be refused as
    // well.
    Bytes trailing = writeSkeleton(heroSkeleton());
    trailing.push_back(0);

    const std::vector<std::pair<Bytes, std::string>> cases = {
        {patched(0, 0x4C4B5358), "not a skeleton file"},
        {patched(4, 2), "version 2 is unknown"},
        {patched(8, 0xFFFFFFFF), "the bone count is larger than the file"},
        {patched(12, 0xFFFFFFF0), "the file ends early"},
        {written([](SkeletonData& s) { s.bones[1].parent = 2; }), "bone arm has a parent that is not an earlier bone"},
        {written([](SkeletonData& s) { s.bones[0].parent = -2; }),
         "bone root has a parent that is not an earlier bone"},
        {written([](SkeletonData& s) { s.slots[2].bone = 3; }), "slot hand names no bone"},
        {written([](SkeletonData& s) { s.animations[0].timelines[0].bone = 7; }), "animation wave keys no bone"},
        {written([](SkeletonData& s) { s.animations[0].timelines[0].keys[2].time = 0.5f; }),
         "animation wave has keys out of time order"},
        {written([](SkeletonData& s) { s.animations[1].timelines[0].keys[0].time = -1; }),
         "animation lift has a key before time 0"},
        {written([](SkeletonData& s) { s.bones[2].x = std::numeric_limits<float>::quiet_NaN(); }),
         "a number is not finite"},
        {trailing, "bytes follow the last animation"},
    };
    // The bad parents cover both sides of the rule: 2 is a real bone but comes after the arm, and
    // -2 is negative without being the root's -1. Key time 0.5 is out of order because the key
    // before it is at 1.
    for (const auto& [bytes, reason] : cases) {
        std::string error;
        EXPECT_FALSE(readSkeleton(bytes, &error)) << reason;
        EXPECT_EQ(error, reason);
    }
}

TEST(SkeletonFiles, TheAtlasReaderSkipsCommentsAndRefusesBadLines) {
    // One text covers a comment, a blank line, repeated spaces, a trailing space and a Windows
    // line ending. Names run to the end of the line with their inner spaces kept, and only the
    // outer blanks are dropped.
    auto atlas = readAtlas("# hero\n\npicture  hero sheet.png \nregion 4 0 4 4 left arm\r\n");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(*atlas, (SkeletonAtlas{"hero sheet.png", {{"left arm", 4, 0, 4, 4}}}));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"region 0 0 4 4 a\n", "no picture"},
        {"picture\n", "line 1: a picture without a file name"},
        {"picture a.png\npicture b.png\n", "line 2: a second picture"},
        {"picture a.png\nregion 0 0 4 a\n", "line 2: a region needs x, y, width and height"},
        {"picture a.png\nregion 0 0 4 4x a\n", "line 2: a region needs x, y, width and height"},
        {"picture a.png\nregion 0 0 4 4\n", "line 2: a region without a name"},
        {"picture a.png\nregion 0 0 0 4 a\n", "line 2: region a has no area inside the picture"},
        {"picture a.png\nregion -1 0 4 4 a\n", "line 2: region a has no area inside the picture"},
        {"picture a.png\nregion 0 0 4 4 a\nregion 4 0 4 4 a\n", "line 3: region a appears twice"},
        {"picture a.png\nframe 0 0 4 4 a\n", "line 2: unknown entry frame"},
    };
    // Lines are counted from 1, and a fault found on a line names it; the missing picture is
    // reported without one. "4x" shows that a number must fill its whole word, while -1 parses as
    // a number and is refused later for its area.
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(readAtlas(text, &error)) << text;
        EXPECT_EQ(error, reason);
    }
}

TEST(SkeletonFiles, KeysInterpolateLinearlyAndHoldBeforeTheFirstAndAfterTheLast) {
    // The gaps between keys differ, 1 s and then 2 s, so a blend that ignored the length of the
    // gap would give wrong values.
    const std::vector<BoneKey> keys = {{1, 0, 0, 0, 1}, {2, 10, -4, 90, 3}, {4, 30, -4, 0, 1}};
    struct Case {
        float time, x, y, rotation, scale;
    };
    // At 1.25 a quarter of the first gap has passed: x = 0.25 × 10 = 2.5 and scale = 1 + 0.25 × 2
    // = 1.5. At 3 half of the second gap has passed: x = 20 and rotation = 45. Times 0 and 9 lie
    // outside the keys and take the nearest one.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 1},   {1, 0, 0, 0, 1},   {1.25f, 2.5f, -1, 22.5f, 1.5f}, {2, 10, -4, 90, 3}, {3, 20, -4, 45, 2},
        {4, 30, -4, 0, 1}, {9, 30, -4, 0, 1},
    };
    for (const Case& c : cases) {
        BoneKey k = sampleKeys(keys, c.time);
        EXPECT_FLOAT_EQ(k.x, c.x) << "at " << c.time;
        EXPECT_FLOAT_EQ(k.y, c.y) << "at " << c.time;
        EXPECT_FLOAT_EQ(k.rotation, c.rotation) << "at " << c.time;
        EXPECT_FLOAT_EQ(k.scale, c.scale) << "at " << c.time;
    }
    // Without keys there is nothing to hold, so the result is a default key.
    EXPECT_EQ(sampleKeys({}, 1), BoneKey{});
}

class Skeletons : public testing::AssetFolderTest {
protected:
    void SetUp() override {
        // The atlas says only "hero.png", and the picture is found because it lies in the atlas's
        // own folder.
        writePicture("anim/hero.png", 8, 4);
        writeBytes("anim/hero.skel", writeSkeleton(heroSkeleton()));
        writeText("anim/hero.atlas", writeAtlas(heroAtlas()));
    }

    // The node joins the scene here because the driver's frames advance it and drawScene draws it
    // only from there.
    SkeletonNode* addHero(float scale = 1) {
        SkeletonNode* node = SkeletonNode::create("anim/hero.skel", "anim/hero.atlas", scale);
        scene->addChild(node);
        return node;
    }
};

TEST_F(Skeletons, PlaysAnAnimationThroughItsKeysAndLoops) {
    SkeletonNode* hero = addHero();
    ASSERT_FALSE(hero->isEmpty());
    ASSERT_TRUE(hero->setAnimation(0, "wave", true));
    struct Case {
        int frames;
        float x, y, rotation, scale;
    };
    // Sixty frames make one second, and "wave" lasts two. After 150 frames, 2.5 s, the loop is
    // back at 0.5 s and the arm at 45 degrees; after 210 it is at 1.5 s, halfway between the last
    // two keys. No case falls on the loop point itself, where the first and last keys meet.
    const std::vector<Case> cases = {
        {30, 10, 0, 45, 1}, {60, 10, 0, 90, 1}, {90, 15, 5, 90, 1.5f}, {150, 10, 0, 45, 1}, {210, 15, 5, 90, 1.5f},
    };
    int played = 0;
    for (const Case& c : cases) {
        // The cases give totals since the start, so only the difference from the previous case is
        // played.
        driver.frames(c.frames - played);
        played = c.frames;
        auto arm = hero->bonePose("arm");
        ASSERT_TRUE(arm);
        EXPECT_NEAR(arm->x, c.x, 1e-3) << "after " << c.frames << " frames";
        EXPECT_NEAR(arm->y, c.y, 1e-3) << "after " << c.frames << " frames";
        EXPECT_NEAR(arm->rotation, c.rotation, 1e-2) << "after " << c.frames << " frames";
        EXPECT_NEAR(arm->scale, c.scale, 1e-3) << "after " << c.frames << " frames";
    }
    EXPECT_FALSE(hero->isTrackComplete(0)) << "a looping track never completes";

    ASSERT_TRUE(hero->setAnimation(0, "wave", false));
    // Three seconds run one second past the end, so the test sees the pose being held and not just
    // reached.
    driver.frames(180);
    EXPECT_TRUE(hero->isTrackComplete(0));
    EXPECT_EQ(*hero->bonePose("arm"), (BoneKey{2, 20, 10, 90, 2})) << "holds the last key";
}

TEST_F(Skeletons, DrawsEverySlotInFileOrderWithItsBonesWorldTransform) {
    // The expected rectangles below hold only when one scene unit is one picture pixel.
    ASSERT_FLOAT_EQ(runtime.director().contentScale(), 1);
    SkeletonNode* hero = addHero(2);
    hero->setPosition(100, 100);
    // Every call draws the scene anew, so the centres follow the pose at that moment. The
    // destination stays 4×4 because scaling belongs to the transform, not to the rectangle.
    auto centres = [&] {
        std::vector<Vec2> out;
        for (const auto& call : drawScene()) {
            EXPECT_EQ(call.destination.size, (Size{4, 4}));
            out.push_back(call.worldRect().center());
        }
        return out;
    };
    auto calls = drawScene();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].source, (Rect{0, 0, 4, 4}));
    EXPECT_EQ(calls[1].source, (Rect{4, 0, 4, 4}));
    EXPECT_EQ(calls[0].worldRect().size, (Size{8, 8})) << "the skeleton scale doubles the pictures";
    // Pictures are centred on their bones, and the scale of 2 stretches the offsets too: the arm
    // is at 100 + 2 × 10 = 120 and the hand at 100 + 2 × 15 = 130.
    EXPECT_EQ(centres(), (std::vector<Vec2>{{100, 100}, {120, 100}, {130, 100}}));

    hero->setAnimation(0, "wave", false);
    // After one second the arm has turned 90 degrees in place. The hand's offset of 2 × 5 = 10 now
    // points down instead of right, giving (120, 90) with y pointing up.
    driver.frames(60);
    auto turned = centres();
    ASSERT_EQ(turned.size(), 3u);
    EXPECT_NEAR(turned[1].x, 120, 1e-3);
    EXPECT_NEAR(turned[2].x, 120, 1e-3) << "the hand turns with the arm, clockwise";
    EXPECT_NEAR(turned[2].y, 90, 1e-3);
}

TEST_F(Skeletons, AHigherTrackWinsWhereBothKeyTheSameBone) {
    SkeletonNode* hero = addHero();
    hero->setAnimation(0, "wave", true);
    hero->setAnimation(1, "lift", true);
    // At 0.5 s "wave" has the arm at y = 0 and "lift" has it at y = 30, so the height tells which
    // track won.
    driver.frames(30);
    EXPECT_FLOAT_EQ(hero->bonePose("arm")->y, 30);
    // With two tracks playing, the dump names the animation of track 0, not the one that wins.
    EXPECT_EQ(HeadlessDriver::dump(*hero)["animation"], "wave");

    hero->clearTrack(1);
    // No frame runs after the clearing: the pose is up to date at once, and track 0 kept advancing
    // while it was covered.
    EXPECT_NEAR(hero->bonePose("arm")->rotation, 45, 1e-2) << "the lower track shows again";
    EXPECT_EQ(hero->animationName(1), "");
    EXPECT_FALSE(hero->setAnimation(0, "dance", true));
    EXPECT_TRUE(logs.contains("Skeleton animation not found: dance"));
    EXPECT_EQ(hero->animationName(0), "wave") << "an unknown name leaves the track as it was";
}

TEST_F(Skeletons, UnreadableFilesLogAndGiveAnEmptyNode) {
    Bytes cut = writeSkeleton(heroSkeleton());
    cut.resize(cut.size() / 2);
    writeBytes("anim/cut.skel", cut);
    writeText("anim/bad.atlas", "hello\n");
    struct Case {
        std::string skeleton, atlas, line;
    };
    const std::vector<Case> cases = {
        {"anim/none.skel", "anim/hero.atlas", "Skeleton file not found: anim/none.skel"},
        {"anim/cut.skel", "anim/hero.atlas", "Skeleton file is malformed: anim/cut.skel (the file ends early)"},
        {"anim/hero.skel", "anim/none.atlas", "Skeleton atlas not found: anim/none.atlas"},
        {"anim/hero.skel", "anim/bad.atlas",
         "Skeleton atlas is malformed: anim/bad.atlas (line 1: unknown entry hello)"},
    };
    for (const Case& c : cases) {
        // The log is emptied so that a line from an earlier case cannot satisfy this one.
        logs.clear();
        SkeletonNode* node = SkeletonNode::create(c.skeleton, c.atlas);
        // Failure is reported by isEmpty and the log, not by a null pointer, so callers can add
        // the node to a scene without checking it.
        ASSERT_NE(node, nullptr) << c.line;
        scene->addChild(node);
        EXPECT_TRUE(logs.contains(c.line)) << c.line;
        EXPECT_TRUE(node->isEmpty()) << c.line;
        EXPECT_FALSE(node->setAnimation(0, "wave", true)) << c.line;
        driver.frames(2);
        EXPECT_TRUE(drawScene().empty()) << c.line;
        node->removeFromParent();
    }
}

TEST_F(Skeletons, SlotsWithoutAUsableRegionAreLeftOut) {
    // In the second atlas the arm spans x = 6 to 10 in a picture 8 wide. The atlas reader sees
    // only text and accepts it, so the fault comes out when the node is created. Either way the
    // arm and hand slots are both lost, leaving one picture.
    const std::vector<std::pair<SkeletonAtlas, std::string>> cases = {
        {{"hero.png", {{"body", 0, 0, 4, 4}}}, "Skeleton region not found: arm"},
        {{"hero.png", {{"body", 0, 0, 4, 4}, {"arm", 6, 0, 4, 4}}}, "Skeleton region lies outside its picture: arm"},
    };
    for (const auto& [atlas, line] : cases) {
        logs.clear();
        writeText("anim/partial.atlas", writeAtlas(atlas));
        SkeletonNode* node = SkeletonNode::create("anim/hero.skel", "anim/partial.atlas");
        scene->addChild(node);
        EXPECT_TRUE(logs.contains(line));
        auto calls = drawScene();
        ASSERT_EQ(calls.size(), 1u) << line;
        EXPECT_EQ(calls[0].source, (Rect{0, 0, 4, 4})) << "only the body is drawn";
        node->removeFromParent();
    }
}

TEST_F(Skeletons, TheLogoAnimationStandsOnTheOriginAndBobsInALoop) {
    writePicture("anim/9001/logo.png", 16, 8);
    LogoAnimation logo = makeLogoAnimation("logo.png", 16, 8);
    writeBytes("anim/9001/9001a.skel", writeSkeleton(logo.skeleton));
    writeText("anim/9001/9001a.atlas", writeAtlas(logo.atlas));
    SkeletonNode* node = SkeletonNode::create("anim/9001/9001a.skel", "anim/9001/9001a.atlas", 1.0f);
    scene->addChild(node);
    ASSERT_TRUE(node->setAnimation(0, logoAnimationName, true));
    EXPECT_EQ(node->imagePath(), "anim/9001/logo.png");

    auto shown = [&] {
        auto calls = drawScene();
        EXPECT_EQ(calls.size(), 1u);
        // EXPECT_EQ lets the test go on after a wrong count, so an empty list must not be indexed.
        return calls.empty() ? Rect{} : calls[0].worldRect();
    };
    // The 16×8 logo is centred on x = 0 with its lower edge on y = 0.
    const Rect resting{-8, 0, 16, 8};
    EXPECT_EQ(shown(), resting);
    // Forty-five frames, 0.75 s, reach a moment when the logo is wider than at rest; another
    // forty-five bring it back. In between it must stay centred and never dip below the ground
    // line.
    driver.frames(45);
    Rect high = shown();
    EXPECT_GT(high.size.width, 16);
    EXPECT_NEAR(high.midX(), 0, 1e-3);
    EXPECT_GE(high.minY(), 0);
    driver.frames(45);
    Rect back = shown();
    EXPECT_NEAR(back.minX(), resting.minX(), 1e-3);
    EXPECT_NEAR(back.minY(), resting.minY(), 1e-3);
    EXPECT_NEAR(back.size.width, resting.size.width, 1e-3);
}

}  // namespace
}  // namespace engine
