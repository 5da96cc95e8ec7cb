// SkeletonFile: the skeletal animations the game plays (promoted games' logos) — the model of
// a skeleton and its atlas, the two files they are kept in, and how a pose is sampled.
//
// Skeleton file (".skel"), binary, little-endian; a text is a u32 byte count and UTF-8 bytes:
//   "TSKL"  u32 version (1)
//   u32 bone count,       per bone:      text name, i32 parent (-1: none, else an earlier
//                                        bone), f32 x, y, rotation, scale
//   u32 slot count,       per slot:      text name, u32 bone, text region
//   u32 animation count,  per animation: text name, u32 timeline count,
//                         per timeline:  u32 bone, u32 key count,
//                         per key:       f32 time, x, y, rotation, scale
// Keys of a timeline have finite, non-negative, non-decreasing times; nothing follows the
// last animation. Slots are drawn in file order.
//
// Atlas file (".atlas"), text, one entry a line; blank lines and lines starting with "#" are
// skipped:
//   picture <file name>            the picture, next to the atlas file (once, required)
//   region <x> <y> <w> <h> <name>  a region in pixels from the picture's top-left corner
//
// Positions are pixels with y up, rotations degrees clockwise (as node rotations are).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

struct SkeletonBone {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scale = 1;
    bool operator==(const SkeletonBone&) const = default;
};

// A picture region drawn centred on a bone.
struct SkeletonSlot {
    std::string name;
    int bone = 0;
    std::string region;
    bool operator==(const SkeletonSlot&) const = default;
};

// A bone's local pose at a time; while an animation keys a bone, its keys replace the pose.
struct BoneKey {
    float time = 0;
    float x = 0, y = 0, rotation = 0, scale = 1;
    bool operator==(const BoneKey&) const = default;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<BoneKey> keys;
    bool operator==(const BoneTimeline&) const = default;
};

struct SkeletonAnimation {
    std::string name;
    std::vector<BoneTimeline> timelines;
    bool operator==(const SkeletonAnimation&) const = default;
    // The time of the last key of any timeline.
    float duration() const;
};

struct SkeletonData {
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;
    std::vector<SkeletonAnimation> animations;
    bool operator==(const SkeletonData&) const = default;

    int boneIndex(const std::string& name) const;  // -1 when absent
    const SkeletonAnimation* animation(const std::string& name) const;
};

struct AtlasRegion {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AtlasRegion&) const = default;
};

struct SkeletonAtlas {
    std::string picture;
    std::vector<AtlasRegion> regions;
    bool operator==(const SkeletonAtlas&) const = default;

    const AtlasRegion* region(const std::string& name) const;
};

// The first rule of the formats above that the skeleton breaks; empty when it keeps them all.
std::string skeletonProblem(const SkeletonData& skeleton);

Bytes writeSkeleton(const SkeletonData& skeleton);
// Null (with the reason in `error`) unless the bytes are a well-formed skeleton file.
std::optional<SkeletonData> readSkeleton(const Bytes& bytes, std::string* error = nullptr);

std::string writeAtlas(const SkeletonAtlas& atlas);
std::optional<SkeletonAtlas> readAtlas(const std::string& text, std::string* error = nullptr);

// The pose that keys give at `time`: linear between the two keys around it, the first key
// before the first, the last after the last. A default key when there are none.
BoneKey sampleKeys(const std::vector<BoneKey>& keys, float time);

// A logo animation made from one picture of `width` × `height` pixels: the picture stands on
// the origin, centred across it, and its animation "1" bobs and swells gently in a loop.
struct LogoAnimation {
    SkeletonData skeleton;
    SkeletonAtlas atlas;
};
LogoAnimation makeLogoAnimation(const std::string& pictureFileName, int width, int height);

// The animation name promoted games' logos play.
inline constexpr const char* logoAnimationName = "1";

}  // namespace engine
