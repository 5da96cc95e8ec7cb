// SkeletonFile.cpp: writing and reading skeleton and atlas files, and pose sampling.
#include "engine/scene/SkeletonFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>

namespace engine {

namespace {

// Turns skeletons and atlases into file contents and back, and works out the pose between two
// keys. writeSkeleton and readSkeleton walk the same fields in the same order through ByteWriter
// and ByteReader, so a change to one needs the same change in the other and in the record sizes
// below. ByteReader holds on to its first fault, which lets readSkeleton read whole records and
// look for trouble after its loops. The finished model then passes through skeletonProblem, whose
// rules let posing code index bones without checks of its own. Atlases take a separate path as
// lines of text, and makeLogoAnimation builds both models in memory without any file.
constexpr char magic[4] = {'T', 'S', 'K', 'L'};
constexpr std::uint32_t formatVersion = 1;
// The fewest bytes each kind of record takes, to bound counts before anything is allocated.
constexpr std::size_t boneBytes = 4 + 4 + 4 * 4;
// Two empty texts, each just its 4-byte length, around a bone index.
constexpr std::size_t slotBytes = 4 + 4 + 4;
constexpr std::size_t animationBytes = 4 + 4;
constexpr std::size_t timelineBytes = 4 + 4;
// The five floats of a BoneKey. A key has no text, so this is its exact size and not just a lower
// bound.
constexpr std::size_t keyBytes = 5 * 4;

// Appends values to a growing buffer, low byte first whatever the byte order of the machine. It
// checks nothing: callers that need a readable file must pass a model that skeletonProblem
// accepts.
class ByteWriter {
public:
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    // The cast keeps the bit pattern, so a root bone's parent of -1 goes out as four 0xFF bytes
    // and i32() in the reader turns them back into -1.
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void text(const std::string& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    void raw(const char* data, std::size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    // Moves the buffer out, so this is the last call on a writer.
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Reads until the first fault, after which every read gives zero and `failed` stays set.
class ByteReader {
public:
    // Keeps a reference and no copy, so the bytes must outlive the reader.
    explicit ByteReader(const Bytes& bytes) : bytes_(bytes) {}

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // Cannot wrap below zero, because position_ moves forward only after need() has found enough
    // bytes.
    std::size_t remaining() const { return bytes_.size() - position_; }
    // Keeps the first problem and drops later ones, since what follows a fault is usually just its
    // consequence.
    void fail(const std::string& problem) {
        if (problem_.empty()) problem_ = problem;
    }

    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t value = 0;
        // Puts the value together from single bytes, which avoids unaligned reads and host byte
        // order: the bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300.
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_[position_ + i]) << (8 * i);
        position_ += 4;
        return value;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() {
        float value = std::bit_cast<float>(u32());
        // Refuses NaN and infinity at the source, so they cannot spread through pose arithmetic.
        // After an earlier fault u32() gives 0, which is a finite 0.0f, and the first problem
        // stands.
        if (!std::isfinite(value)) {
            fail("a number is not finite");
            return 0;
        }
        return value;
    }
    std::string text() {
        std::uint32_t size = u32();
        // The length comes from the file, so it is compared with the bytes left before a string of
        // that size is allocated.
        if (!need(size)) return {};
        std::string value(reinterpret_cast<const char*>(bytes_.data() + position_), size);
        position_ += size;
        return value;
    }
    bool startsWith(const char* data, std::size_t size) {
        if (!need(size)) return false;
        bool same = std::memcmp(bytes_.data() + position_, data, size) == 0;
        // Moves past the bytes whether or not they match; a caller that gets false is expected to
        // give up.
        position_ += size;
        return same;
    }
    // A count of records of at least `recordBytes` each, no more than the bytes left can hold.
    std::uint32_t count(std::size_t recordBytes, const char* what) {
        std::uint32_t value = u32();
        // Divides the bytes left instead of multiplying the count, which could overflow where
        // size_t is 32 bits. With 240 bytes left and 24-byte bones, a count of 10 passes and 11
        // fails.
        if (!failed() && static_cast<std::size_t>(value) > remaining() / recordBytes) {
            fail(std::string("the ") + what + " count is larger than the file");
            return 0;
        }
        return value;
    }

private:
    // Every read goes through here first. Once a problem is set it refuses even zero-length reads,
    // which is what freezes the position after a fault.
    bool need(std::size_t size) {
        if (failed()) return false;
        // Compares with the remaining bytes rather than adding to position_, so a huge size cannot
        // wrap around and pass.
        if (size > remaining()) {
            fail("the file ends early");
            return false;
        }
        return true;
    }

    const Bytes& bytes_;
    std::size_t position_ = 0;
    std::string problem_;
};

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Strips the carriage return too, so files with Windows line endings read the same as others.
std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Reads a whole integer at the front of `text` and moves past it and the blanks after it.
bool takeInt(std::string_view& text, int& out) {
    // from_chars ignores the locale, accepts a minus sign but no plus sign or leading blank, and
    // reports a number too large for int as an error.
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    if (result.ec != std::errc{}) return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
    // The number must end at a blank or at the end of the text, so "12px" is refused instead of
    // being read as 12. By then `out` and `text` have already changed, so callers should drop both
    // on false.
    if (!text.empty() && text.front() != ' ' && text.front() != '\t') return false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return true;
}

}  // namespace

// Looks at the last key of each timeline only, which relies on keys being in time order. Timelines
// ending at 0.75 and 1.5 give 1.5; an animation without keys gives 0.
float SkeletonAnimation::duration() const {
    float end = 0;
    for (const BoneTimeline& timeline : timelines)
        if (!timeline.keys.empty()) end = std::max(end, timeline.keys.back().time);
    return end;
}

// Names are not required to be unique; with duplicates the earliest bone wins.
int SkeletonData::boneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// Null when absent. The pointer leads into `animations`, so it goes stale when that vector
// reallocates or the skeleton is destroyed.
const SkeletonAnimation* SkeletonData::animation(const std::string& name) const {
    for (const SkeletonAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Null when absent, and otherwise valid only as long as `regions` is left alone.
const AtlasRegion* SkeletonAtlas::region(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

std::string skeletonProblem(const SkeletonData& skeleton) {
    auto boneCount = static_cast<int>(skeleton.bones.size());
    auto finite = [](std::initializer_list<float> values) {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    };
    for (int i = 0; i < boneCount; ++i) {
        const SkeletonBone& bone = skeleton.bones[static_cast<std::size_t>(i)];
        // Demanding an earlier bone rules out cycles and self-parenting, and lets world transforms
        // be computed in one forward pass. Bone 0 can therefore only have parent -1.
        if (bone.parent < -1 || bone.parent >= i)
            return "bone " + bone.name + " has a parent that is not an earlier bone";
        if (!finite({bone.x, bone.y, bone.rotation, bone.scale}))
            return "bone " + bone.name + " has a number that is not finite";
    }
    for (const SkeletonSlot& slot : skeleton.slots) {
        if (slot.bone < 0 || slot.bone >= boneCount) return "slot " + slot.name + " names no bone";
    }
    for (const SkeletonAnimation& animation : skeleton.animations) {
        for (const BoneTimeline& timeline : animation.timelines) {
            // Checked even for a timeline without keys, so each timeline's bone can be used as an
            // index.
            if (timeline.bone < 0 || timeline.bone >= boneCount) return "animation " + animation.name + " keys no bone";
            float previous = 0;
            for (const BoneKey& key : timeline.keys) {
                if (!finite({key.time, key.x, key.y, key.rotation, key.scale}))
                    return "animation " + animation.name + " has a number that is not finite";
                if (key.time < 0) return "animation " + animation.name + " has a key before time 0";
                // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, sampling
                // just before 1 approaches the second key, and sampling at 1 gives the third.
                if (key.time < previous) return "animation " + animation.name + " has keys out of time order";
                previous = key.time;
            }
        }
    }
    return {};
}

Bytes writeSkeleton(const SkeletonData& skeleton) {
    ByteWriter out;
    out.raw(magic, sizeof magic);
    out.u32(formatVersion);
    out.u32(static_cast<std::uint32_t>(skeleton.bones.size()));
    for (const SkeletonBone& bone : skeleton.bones) {
        out.text(bone.name);
        out.i32(bone.parent);
        out.f32(bone.x);
        out.f32(bone.y);
        out.f32(bone.rotation);
        out.f32(bone.scale);
    }
    out.u32(static_cast<std::uint32_t>(skeleton.slots.size()));
    for (const SkeletonSlot& slot : skeleton.slots) {
        out.text(slot.name);
        // Slot and timeline bones are unsigned in the file, unlike a bone's parent, because they
        // have no "none" value.
        out.u32(static_cast<std::uint32_t>(slot.bone));
        out.text(slot.region);
    }
    out.u32(static_cast<std::uint32_t>(skeleton.animations.size()));
    for (const SkeletonAnimation& animation : skeleton.animations) {
        out.text(animation.name);
        out.u32(static_cast<std::uint32_t>(animation.timelines.size()));
        for (const BoneTimeline& timeline : animation.timelines) {
            out.u32(static_cast<std::uint32_t>(timeline.bone));
            out.u32(static_cast<std::uint32_t>(timeline.keys.size()));
            for (const BoneKey& key : timeline.keys) {
                out.f32(key.time);
                out.f32(key.x);
                out.f32(key.y);
                out.f32(key.rotation);
                out.f32(key.scale);
            }
        }
    }
    return out.take();
}

std::optional<SkeletonData> readSkeleton(const Bytes& bytes, std::string* error) {
    auto failure = [error](const std::string& problem) -> std::optional<SkeletonData> {
        if (error) *error = problem;
        return std::nullopt;
    };
    ByteReader in(bytes);
    // A file shorter than the four magic bytes ends here as well, with this message rather than
    // one about an early end.
    if (!in.startsWith(magic, sizeof magic)) return failure("not a skeleton file");
    std::uint32_t version = in.u32();
    // A version cut short reads as 0; the failed() test keeps it from being reported as unknown
    // version 0, and the early end is reported further down.
    if (!in.failed() && version != formatVersion) return failure("version " + std::to_string(version) + " is unknown");

    SkeletonData skeleton;
    std::uint32_t bones = in.count(boneBytes, "bone");
    // Stopping at the first fault keeps a damaged file from filling the vector with zeroed
    // records.
    for (std::uint32_t i = 0; i < bones && !in.failed(); ++i) {
        SkeletonBone bone;
        bone.name = in.text();
        bone.parent = in.i32();
        bone.x = in.f32();
        bone.y = in.f32();
        bone.rotation = in.f32();
        bone.scale = in.f32();
        skeleton.bones.push_back(std::move(bone));
    }
    std::uint32_t slots = in.count(slotBytes, "slot");
    for (std::uint32_t i = 0; i < slots && !in.failed(); ++i) {
        SkeletonSlot slot;
        slot.name = in.text();
        std::uint32_t bone = in.u32();
        // An index past the bones becomes -1, which skeletonProblem rejects by name below.
        // Comparing while still unsigned also keeps values above the int range from turning into
        // something that looks valid.
        slot.bone = bone < bones ? static_cast<int>(bone) : -1;
        slot.region = in.text();
        skeleton.slots.push_back(std::move(slot));
    }
    std::uint32_t animations = in.count(animationBytes, "animation");
    for (std::uint32_t i = 0; i < animations && !in.failed(); ++i) {
        SkeletonAnimation animation;
        animation.name = in.text();
        std::uint32_t timelines = in.count(timelineBytes, "timeline");
        for (std::uint32_t j = 0; j < timelines && !in.failed(); ++j) {
            BoneTimeline timeline;
            std::uint32_t bone = in.u32();
            timeline.bone = bone < bones ? static_cast<int>(bone) : -1;
            std::uint32_t keys = in.count(keyBytes, "key");
            // Bounded by count(): at 20 bytes a key, the reservation cannot exceed what the rest
            // of the file could hold.
            timeline.keys.reserve(keys);
            for (std::uint32_t k = 0; k < keys && !in.failed(); ++k) {
                BoneKey key;
                key.time = in.f32();
                key.x = in.f32();
                key.y = in.f32();
                key.rotation = in.f32();
                key.scale = in.f32();
                timeline.keys.push_back(key);
            }
            animation.timelines.push_back(std::move(timeline));
        }
        skeleton.animations.push_back(std::move(animation));
    }
    // This has to come before the two checks below, because after a fault the last record holds
    // zeros and the position is stuck, so their messages would mislead.
    if (in.failed()) return failure(in.problem());
    if (in.remaining() != 0) return failure("bytes follow the last animation");
    if (std::string problem = skeletonProblem(skeleton); !problem.empty()) return failure(problem);
    return skeleton;
}

// The name goes last on a region line because it may contain blanks; readAtlas takes everything
// after the fourth number as the name.
std::string writeAtlas(const SkeletonAtlas& atlas) {
    std::ostringstream out;
    out << "picture " << atlas.picture << "\n";
    for (const AtlasRegion& r : atlas.regions)
        out << "region " << r.x << " " << r.y << " " << r.width << " " << r.height << " " << r.name << "\n";
    return out.str();
}

std::optional<SkeletonAtlas> readAtlas(const std::string& text, std::string* error) {
    SkeletonAtlas atlas;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        ++number;
        std::string entry = trimmed(line);
        // Tested after trimming, so an indented "#" also starts a comment.
        if (entry.empty() || entry.front() == '#') continue;
        auto problem = [&](const std::string& what) -> std::optional<SkeletonAtlas> {
            if (error) *error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        auto space = entry.find_first_of(" \t");
        std::string word = entry.substr(0, space);
        // A word standing alone gives an empty rest, which the branches below report as a missing
        // file name or missing numbers.
        std::string rest = space == std::string::npos ? std::string{} : trimmed(entry.substr(space));
        if (word == "picture") {
            // A non-empty picture doubles as the "already seen" mark, which works because an empty
            // file name is refused on the next line.
            if (!atlas.picture.empty()) return problem("a second picture");
            if (rest.empty()) return problem("a picture without a file name");
            atlas.picture = rest;
        } else if (word == "region") {
            AtlasRegion region;
            std::string_view view(rest);
            // The calls run left to right and each moves the view on, so their order is the column
            // order. From "0 0 64 32 big logo" they leave "big logo" as the name.
            if (!takeInt(view, region.x) || !takeInt(view, region.y) || !takeInt(view, region.width) ||
                !takeInt(view, region.height))
                return problem("a region needs x, y, width and height");
            region.name = std::string(view);
            if (region.name.empty()) return problem("a region without a name");
            // Only the sign and size can be judged here, as the picture's dimensions are not in
            // the atlas; SkeletonNode::init compares the far edges with the loaded picture.
            if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0)
                return problem("region " + region.name + " has no area inside the picture");
            if (!names.insert(region.name).second) return problem("region " + region.name + " appears twice");
            atlas.regions.push_back(std::move(region));
        } else {
            return problem("unknown entry " + word);
        }
    }
    // Checked after the loop because the picture line may stand anywhere among the regions.
    if (atlas.picture.empty()) {
        if (error) *error = "no picture";
        return std::nullopt;
    }
    return atlas;
}

BoneKey sampleKeys(const std::vector<BoneKey>& keys, float time) {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front();
    // With both ends handled, `time` lies strictly between the first and last keys, so the search
    // below finds a key that has another before it.
    if (time >= keys.back().time) return keys.back();
    // The first key after `time`; the one before it starts the span.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const BoneKey& key) { return t < key.time; });
    const BoneKey& b = *next;
    const BoneKey& a = *(next - 1);
    float span = b.time - a.time;
    // For keys at 0.5 and 1.5, a time of 0.75 gives 0.25 / 1 = 0.25, a quarter of the way from a
    // to b.
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    // Rotation is blended as a plain number, not along the shorter arc: halfway from 350 to 10
    // degrees is 180. Keys that should cross a full turn need values such as 350 and 370.
    return {time, lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.rotation, b.rotation, t), lerp(a.scale, b.scale, t)};
}

LogoAnimation makeLogoAnimation(const std::string& pictureFileName, int width, int height) {
    const auto h = static_cast<float>(height);
    LogoAnimation logo;
    logo.atlas.picture = pictureFileName;
    logo.atlas.regions.push_back({"logo", 0, 0, width, height});

    logo.skeleton.bones.push_back({"root", -1, 0, 0, 0, 1});
    // Slots are drawn centred on their bone, so raising this bone by half the height puts the
    // picture's bottom edge on the root.
    logo.skeleton.bones.push_back({"logo", 0, 0, h * 0.5f, 0, 1});
    logo.skeleton.slots.push_back({"logo", 1, "logo"});

    SkeletonAnimation bob;
    bob.name = logoAnimationName;
    // The picture grows about its centre; lifting the centre by half the growth keeps its foot
    // on the origin, and a little more makes it bob.
    const float grow = 1.04f;
    // For a height of 100 the centre goes from 50 to 50 * 1.04 + 2 = 54 and back. At the top the
    // half height is 52, so the foot is 2 pixels above the origin. The first and last keys are
    // equal, so the loop has no visible seam.
    bob.timelines.push_back(
        {1, {{0.0f, 0, h * 0.5f, 0, 1}, {0.75f, 0, h * 0.5f * grow + h * 0.02f, 0, grow}, {1.5f, 0, h * 0.5f, 0, 1}}});
    logo.skeleton.animations.push_back(std::move(bob));
    return logo;
}

}  // namespace engine
