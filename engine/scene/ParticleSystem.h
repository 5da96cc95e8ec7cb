// ParticleSystem: an emitter of small tinted pictures (sparks, bursts) described by a
// particle-designer property list, simulated every frame in the node's own space.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// Colour channels from 0 to 1.
struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// What an emitter does, as the designer's property list keys describe it ("maxParticles",
// "particleLifespan", "startColorRed" and so on). Every value carries a variance: each new
// particle draws uniformly within value ± variance. Only the gravity emitter (type 0) runs.
struct ParticleDesign {
    int maxParticles = 0;
    float duration = -1;  // seconds of emission; negative: for ever
    int emitterType = 0;
    float lifespan = 0, lifespanVariance = 0;  // seconds
    float angle = 0, angleVariance = 0;        // degrees, counter-clockwise from +x
    float speed = 0, speedVariance = 0;        // pixels per second
    Vec2 gravity;                              // pixels per second², y up
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    float startSize = 0, startSizeVariance = 0;          // pixels
    float finishSize = -1, finishSizeVariance = 0;       // negative: keeps the start size
    float rotationStart = 0, rotationStartVariance = 0;  // degrees, clockwise
    float rotationEnd = 0, rotationEndVariance = 0;
    ParticleColor startColor, startColorVariance{0, 0, 0, 0};
    ParticleColor finishColor, finishColorVariance{0, 0, 0, 0};
    Vec2 sourcePositionVariance;  // half extent of the area particles are born in
    std::string textureFileName;  // picture next to the property list

    // Missing keys keep the defaults above; numbers that are not finite are ignored.
    static ParticleDesign fromValue(const Value& list);
    Value toValue() const;
    // Particles per second: maxParticles / lifespan (0 when either is not positive).
    float emissionRate() const;
    // A short burst thrown out in every direction, falling and fading: the bomb effect.
    static ParticleDesign burst(const std::string& textureFileName);
};

struct Particle {
    Vec2 position;  // node space, relative to the emitter
    Vec2 velocity;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    ParticleColor color, colorDelta;  // delta: change per second
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;
    float life = 0;  // seconds left
};

class ParticleSystem : public Node {
public:
    // A system from a property list file; a missing or malformed list logs a line and gives
    // an inactive system that never emits.
    static ParticleSystem* create(const std::string& plistPath);
    // A system from a design made in code, drawing `texture` (may be null: nothing is drawn).
    static ParticleSystem* createWithDesign(const ParticleDesign& design, std::shared_ptr<Texture> texture);
    using Node::init;
    bool init(const std::string& plistPath);
    bool initWithDesign(const ParticleDesign& design, std::shared_ptr<Texture> texture);

    // Emitting: from creation (or a reset) until the duration has passed or it is stopped.
    bool isActive() const { return active_; }
    // Stops emitting; the living particles finish their lives.
    void stopSystem();
    // Drops every particle and starts emitting again from the beginning of the duration.
    void resetSystem();
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleDesign& design() const { return design_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    // When set, the system removes itself from its parent once it is inactive and empty.
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }

    void onEnter() override;
    void update(float dt) override;
    // Each particle is its picture `size` pixels wide (the picture's aspect kept), centred on
    // its position, turned by its rotation, tinted by its colour times the node's.
    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;
    void describe(nlohmann::json& out) const override;
    std::string imagePath() const override;

    // The most particles a system keeps alive, whatever its list asks for.
    static constexpr int particleLimit = 10000;

private:
    // Takes the design when it can run (logging under `what` when it cannot).
    void load(const ParticleDesign& design, std::shared_ptr<Texture> texture, const std::string& what);
    void emit();
    void simulate(float dt);

    ParticleDesign design_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    bool usable_ = false;
    bool active_ = false;
    bool autoRemove_ = false;
    double elapsed_ = 0;
    double emitDebt_ = 0;
};

}  // namespace engine
