// SkeletonNode: a skeletal animation on screen — a skeleton file and its atlas (formats in
// SkeletonFile.h), posed by the animations playing on its tracks and advanced every frame.
// Unreadable files give an empty node that draws nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"
#include "engine/scene/SkeletonFile.h"

namespace engine {

class Texture;

class SkeletonNode : public Node {
public:
    // `scale` multiplies the whole skeleton: bone positions and pictures alike.
    static SkeletonNode* create(const std::string& skeletonPath, const std::string& atlasPath, float scale = 1.0f);
    using Node::init;
    bool init(const std::string& skeletonPath, const std::string& atlasPath, float scale);

    // Plays the named animation on a track from its start. Tracks are applied in ascending
    // order, so where two key the same bone the higher track wins. False (with a log line)
    // when the skeleton has no such animation; the track is left as it was.
    bool setAnimation(int track, const std::string& name, bool loop);
    void clearTrack(int track);
    void clearTracks();
    // The animation on a track; empty when none.
    std::string animationName(int track) const;
    // Seconds the track has played (not wrapped by looping).
    double trackTime(int track) const;
    // A track that does not loop has reached its animation's end.
    bool isTrackComplete(int track) const;

    bool isEmpty() const { return data_.bones.empty(); }
    const SkeletonData& skeleton() const { return data_; }
    const SkeletonAtlas& atlas() const { return atlas_; }
    float skeletonScale() const { return scale_; }
    // A bone's current local pose and its transform in the node's space (skeleton scale
    // included); null for an unknown bone.
    std::optional<BoneKey> bonePose(const std::string& boneName) const;
    std::optional<Transform> boneTransform(const std::string& boneName) const;

    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;
    void describe(nlohmann::json& out) const override;
    std::string imagePath() const override;

private:
    struct Track {
        std::size_t animation = 0;
        double time = 0;
        bool loop = false;
    };
    // The region each slot shows, checked against the picture once at load.
    struct SlotPicture {
        int bone = 0;
        Rect source;
        bool shown = false;
    };

    void pose();

    SkeletonData data_;
    SkeletonAtlas atlas_;
    std::string picturePath_;
    std::shared_ptr<Texture> texture_;
    std::vector<SlotPicture> slots_;
    std::map<int, Track> tracks_;
    std::vector<BoneKey> pose_;
    std::vector<Transform> world_;
    float scale_ = 1;
};

}  // namespace engine
