// SkeletonNode.cpp: loading, posing and drawing skeletal animations.
#include "engine/scene/SkeletonNode.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// Loads a skeleton with its atlas and picture, advances animations on numbered tracks and draws
// the slots. init fills the data and resolves each slot to a picture rectangle once; after that,
// every change to the tracks ends in pose(), which rebuilds the local poses and the bone
// transforms from scratch. Drawing and the bone queries just read those results, so code that
// alters tracks_ must call pose() before anything looks at them. When loading stops early the node
// stays empty, and its methods cope with having no bones, slots or texture.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

}  // namespace

SkeletonNode* SkeletonNode::create(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    return createObject<SkeletonNode>(skeletonPath, atlasPath, scale);
}

bool SkeletonNode::init(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    // A NaN or infinite scale would spoil every transform it is multiplied into, so it falls back
    // to 1.
    scale_ = std::isfinite(scale) ? scale : 1.0f;
    std::string problem;
    auto skeletonBytes = readFileOrAsset(skeletonPath);
    if (!skeletonBytes) {
        log("Skeleton file not found: %s", skeletonPath.c_str());
        // A failed load is logged but still counts as a successful init, leaving a node that draws
        // nothing. The same holds for the failures below.
        return true;
    }
    auto skeleton = readSkeleton(*skeletonBytes, &problem);
    if (!skeleton) {
        log("Skeleton file is malformed: %s (%s)", skeletonPath.c_str(), problem.c_str());
        return true;
    }
    auto atlasBytes = readFileOrAsset(atlasPath);
    if (!atlasBytes) {
        log("Skeleton atlas not found: %s", atlasPath.c_str());
        return true;
    }
    auto atlas = readAtlas(std::string(atlasBytes->begin(), atlasBytes->end()), &problem);
    if (!atlas) {
        log("Skeleton atlas is malformed: %s (%s)", atlasPath.c_str(), problem.c_str());
        return true;
    }
    // Stored only after both files have been read, so a failure above cannot leave a skeleton
    // without its atlas.
    data_ = std::move(*skeleton);
    atlas_ = std::move(*atlas);
    // The atlas names its picture relative to itself: "ui/logo.atlas" with picture "logo.png"
    // gives "ui/logo.png".
    picturePath_ = folderOf(atlasPath) + atlas_.picture;
    texture_ = Runtime::current().textures().get(picturePath_);

    const Size picture = texture_->size();
    for (const SkeletonSlot& slot : data_.slots) {
        // A slot whose region cannot be used is kept but hidden, so one bad region does not stop
        // the others from drawing.
        SlotPicture shown{slot.bone, {}, false};
        const AtlasRegion* region = atlas_.region(slot.region);
        if (!region) {
            log("Skeleton region not found: %s", slot.region.c_str());
        } else if (texture_->valid() && (static_cast<float>(region->x + region->width) > picture.width ||
                                         static_cast<float>(region->y + region->height) > picture.height)) {
            log("Skeleton region lies outside its picture: %s", slot.region.c_str());
        } else {
            shown.source = Rect{static_cast<float>(region->x), static_cast<float>(region->y),
                                static_cast<float>(region->width), static_cast<float>(region->height)};
            shown.shown = true;
        }
        slots_.push_back(shown);
    }
    // With no tracks yet this gives the bones' own pose, so the node can be drawn and queried
    // before an animation is set.
    pose();
    return true;
}

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    for (std::size_t i = 0; i < data_.animations.size(); ++i) {
        if (data_.animations[i].name != name) continue;
        // Replaces whatever the track played and starts at time 0, even when the same animation is
        // set again. An unknown name never gets here and leaves the track as it was.
        tracks_[track] = Track{i, 0, loop};
        pose();
        return true;
    }
    log("Skeleton animation not found: %s", name.c_str());
    return false;
}

void SkeletonNode::clearTrack(int track) {
    tracks_.erase(track);
    pose();
}

void SkeletonNode::clearTracks() {
    tracks_.clear();
    pose();
}

std::string SkeletonNode::animationName(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? std::string{} : data_.animations[it->second.animation].name;
}

// Time since the animation was set. It is not wrapped or capped, so a looping track goes on past
// the duration.
double SkeletonNode::trackTime(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? 0.0 : it->second.time;
}

bool SkeletonNode::isTrackComplete(int track) const {
    auto it = tracks_.find(track);
    if (it == tracks_.end() || it->second.loop) return false;
    // The time is a sum of frame steps, so the small tolerance absorbs rounding that would leave
    // it just short of the end.
    return it->second.time >= data_.animations[it->second.animation].duration() - 1e-6;
}

// The pose is relative to the parent bone and leaves out the node's scale; boneTransform gives the
// accumulated one.
std::optional<BoneKey> SkeletonNode::bonePose(const std::string& boneName) const {
    int index = data_.boneIndex(boneName);
    if (index < 0) return std::nullopt;
    return pose_[static_cast<std::size_t>(index)];
}

std::optional<Transform> SkeletonNode::boneTransform(const std::string& boneName) const {
    int index = data_.boneIndex(boneName);
    if (index < 0) return std::nullopt;
    // The node's scale is applied outermost, as in draw(), so it stretches the distances between
    // bones as well as the pictures.
    return Transform::scaling(scale_, scale_) * world_[static_cast<std::size_t>(index)];
}

void SkeletonNode::pose() {
    // Starts over from the bones' own pose, so a bone that is no longer keyed returns to it
    // instead of keeping its last animated value.
    pose_.clear();
    for (const SkeletonBone& bone : data_.bones) pose_.push_back({0, bone.x, bone.y, bone.rotation, bone.scale});
    for (const auto& [number, track] : tracks_) {
        const SkeletonAnimation& animation = data_.animations[track.animation];
        const double duration = animation.duration();
        double time = track.time;
        if (track.loop) {
            // With a duration of 1.5, a time of 3.2 wraps to 0.2. The zero test matters because
            // fmod by 0 gives NaN.
            time = duration > 0 ? std::fmod(time, duration) : 0.0;
        } else {
            time = std::min(time, duration);
        }
        for (const BoneTimeline& timeline : animation.timelines) {
            if (timeline.keys.empty()) continue;
            // Replaces the whole local pose with no blending, so when two tracks key the same
            // bone, the one visited later wins.
            pose_[static_cast<std::size_t>(timeline.bone)] = sampleKeys(timeline.keys, static_cast<float>(time));
        }
    }
    world_.resize(pose_.size());
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        const BoneKey& p = pose_[i];
        Transform local = Transform::translation(p.x, p.y);
        if (p.rotation != 0) local = local * Transform::rotation(p.rotation);
        // A point is scaled first, then rotated, then moved, so a bone's own scale and rotation do
        // not shift its position.
        local = local * Transform::scaling(p.scale, p.scale);
        int parent = data_.bones[i].parent;
        // Reads the parent's entry from this same pass, which is up to date because readSkeleton
        // accepts only parents that come earlier.
        world_[i] = parent < 0 ? local : world_[static_cast<std::size_t>(parent)] * local;
    }
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    // Without tracks the pose cannot change. A NaN step must be kept out, as adding it once would
    // ruin the track's time for good.
    if (tracks_.empty() || !std::isfinite(dt) || dt <= 0) return;
    for (auto& [number, track] : tracks_) track.time += dt;
    pose();
}

void SkeletonNode::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    if (slots_.empty() || !texture_ || !texture_->valid()) return;
    const Image& image = texture_->image();
    if (image.empty()) return;
    const Transform skeleton = world * Transform::scaling(scale_, scale_);
    for (const SlotPicture& slot : slots_) {
        if (!slot.shown) continue;
        const Size size = slot.source.size;
        // The rectangle is centred on the bone's origin, so the picture turns and grows about its
        // own middle.
        canvas.drawImage(image, slot.source, Rect{-size.width * 0.5f, -size.height * 0.5f, size.width, size.height},
                         skeleton * world_[static_cast<std::size_t>(slot.bone)], color(), opacity, false,
                         DrawProgram::Normal);
    }
}

void SkeletonNode::describe(nlohmann::json& out) const {
    Node::describe(out);
    // Reports track 0 alone; animations on other tracks do not show up in the description.
    std::string animation = animationName(0);
    if (!animation.empty()) out["animation"] = animation;
}

std::string SkeletonNode::imagePath() const { return picturePath_; }

}  // namespace engine
