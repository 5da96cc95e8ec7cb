// ParticleSystem.cpp: reading emitter designs, emitting, simulating and drawing particles.
#include "engine/scene/ParticleSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace {

// Turns property lists into emitter designs and back, then runs the particles those designs
// describe. A design goes through `load`, which decides whether the system can run and applies the
// particle limit; after that each update lets `simulate` age and move the living particles and
// call `emit` for new ones, and `draw` paints the result in the node's space. The key tables are
// shared by the reader and the writer, so both use the same names. Parsed files are kept in a map
// shared by all systems and guarded by a mutex.
constexpr float pi = 3.14159265358979f;
// Larger numbers in a list are taken as this, so nothing overflows a float.
constexpr double numberLimit = 1e9;

// `fromValue` and `toValue` both walk this table, so a float added here is read and written alike.
// Some spellings differ from the field names, such as radialAccelVariance; a misspelt key raises
// no message and just leaves the field at its default.
const std::pair<const char*, float ParticleDesign::*> numberKeys[] = {
    {"duration", &ParticleDesign::duration},
    {"particleLifespan", &ParticleDesign::lifespan},
    {"particleLifespanVariance", &ParticleDesign::lifespanVariance},
    {"angle", &ParticleDesign::angle},
    {"angleVariance", &ParticleDesign::angleVariance},
    {"speed", &ParticleDesign::speed},
    {"speedVariance", &ParticleDesign::speedVariance},
    {"radialAcceleration", &ParticleDesign::radialAcceleration},
    {"radialAccelVariance", &ParticleDesign::radialAccelerationVariance},
    {"tangentialAcceleration", &ParticleDesign::tangentialAcceleration},
    {"tangentialAccelVariance", &ParticleDesign::tangentialAccelerationVariance},
    {"startParticleSize", &ParticleDesign::startSize},
    {"startParticleSizeVariance", &ParticleDesign::startSizeVariance},
    {"finishParticleSize", &ParticleDesign::finishSize},
    {"finishParticleSizeVariance", &ParticleDesign::finishSizeVariance},
    {"rotationStart", &ParticleDesign::rotationStart},
    {"rotationStartVariance", &ParticleDesign::rotationStartVariance},
    {"rotationEnd", &ParticleDesign::rotationEnd},
    {"rotationEndVariance", &ParticleDesign::rotationEndVariance},
};

// Keys "<prefix>x" and "<prefix>y".
const std::pair<const char*, Vec2 ParticleDesign::*> pointKeys[] = {
    {"gravity", &ParticleDesign::gravity},
    {"sourcePositionVariance", &ParticleDesign::sourcePositionVariance},
};

// Keys "<prefix>Red", "<prefix>Green", "<prefix>Blue" and "<prefix>Alpha".
const std::pair<const char*, ParticleColor ParticleDesign::*> colorKeys[] = {
    {"startColor", &ParticleDesign::startColor},
    {"startColorVariance", &ParticleDesign::startColorVariance},
    {"finishColor", &ParticleDesign::finishColor},
    {"finishColorVariance", &ParticleDesign::finishColorVariance},
};

// Besides completing the colour keys, this table drives the per-channel loops in `emit` and
// `simulate`, so its order is also the order in which random numbers are drawn for the colours.
const std::pair<const char*, float ParticleColor::*> channelKeys[] = {
    {"Red", &ParticleColor::r},
    {"Green", &ParticleColor::g},
    {"Blue", &ParticleColor::b},
    {"Alpha", &ParticleColor::a},
};

constexpr const char* maxParticlesKey = "maxParticles";
constexpr const char* emitterTypeKey = "emitterType";
constexpr const char* textureFileNameKey = "textureFileName";

// The number under `key`, when present and finite.
bool readNumber(const Value& list, const std::string& key, double& out) {
    const Value& value = list[key];
    if (value.isNull()) return false;
    double number = value.asDouble();
    // An infinity would come out of the clamp as the limit and a NaN would pass through unchanged,
    // so both are turned away first and `out` stays untouched.
    if (!std::isfinite(number)) return false;
    out = std::clamp(number, -numberLimit, numberLimit);
    return true;
}

// Writes `out` only on success, which is how a missing or non-finite key leaves the design's
// default in place.
void readFloat(const Value& list, const std::string& key, float& out) {
    double number = 0;
    if (readNumber(list, key, number)) out = static_cast<float>(number);
}

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Scales a 0 to 1 channel onto 0 to `scale`, rounding to the nearest: 0.5 with a scale of 255 is
// 127.5, giving 128. With a scale of at most 255 the result fits a byte.
std::uint8_t toByte(float unit, unsigned scale) {
    return static_cast<std::uint8_t>(std::lround(clampUnit(unit) * static_cast<float>(scale)));
}

// Designs read from emitter files, kept by where the file is and by its size and time of change
// when it was read: a burst shown again and again (the bomb's, after every few wrong words) is
// then no read and parse of its file, and a file changed since is read again.
struct DesignFile {
    // `changed` joins the seconds and nanoseconds of the change time into one count of
    // nanoseconds.
    long long size = 0, changed = 0;
    ParticleDesign design;
};
// Held around the lookup and the insertion but not while a file is parsed, so two threads may read
// the same file at once; the later one overwrites the entry.
std::mutex designFilesMutex;
std::map<std::string, DesignFile> designFiles;

// Gives the kept design while size and change time still match, and otherwise parses the list and
// stores the result. A list that cannot be read, or is not a map, gives nullopt and is not stored,
// so the next call tries again.
std::optional<ParticleDesign> readDesign(const std::string& plistPath) {
    FileSystem* files = Runtime::current().files();
    const std::string full = files ? files->fullPath(plistPath) : plistPath;
    struct stat st {};
    // A path that stat cannot find still goes to `readPropertyList`, but nothing is looked up or
    // stored for it, as there is no size or time to compare.
    const bool known = !full.empty() && ::stat(full.c_str(), &st) == 0;
    const long long changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (known) {
        std::lock_guard<std::mutex> lock(designFilesMutex);
        auto it = designFiles.find(full);
        if (it != designFiles.end() && it->second.size == st.st_size && it->second.changed == changed)
            return it->second.design;
    }
    auto list = readPropertyList(plistPath);
    if (!list || !list->isMap()) return std::nullopt;
    ParticleDesign design = ParticleDesign::fromValue(*list);
    if (known) {
        std::lock_guard<std::mutex> lock(designFilesMutex);
        // The size and time stored were taken before the read. If the file changes during it, the
        // next call finds a different stamp and reads again.
        designFiles[full] = DesignFile{st.st_size, changed, design};
    }
    return design;
}

}  // namespace

ParticleDesign ParticleDesign::fromValue(const Value& list) {
    ParticleDesign design;
    for (const auto& [key, field] : numberKeys) readFloat(list, key, design.*field);
    for (const auto& [prefix, field] : pointKeys) {
        readFloat(list, std::string(prefix) + "x", (design.*field).x);
        readFloat(list, std::string(prefix) + "y", (design.*field).y);
    }
    // Four prefixes with four suffixes make sixteen keys, from startColorRed to
    // finishColorVarianceAlpha.
    for (const auto& [prefix, field] : colorKeys) {
        for (const auto& [suffix, channel] : channelKeys)
            readFloat(list, std::string(prefix) + suffix, design.*field.*channel);
    }
    double number = 0;
    // The upper bound is one above the limit, so an excess is still visible to `load`: 50000
    // becomes 10001, which `load` logs and cuts to 10000. Negative counts end between -1 and 0 and
    // emit nothing.
    if (readNumber(list, maxParticlesKey, number))
        design.maxParticles =
            static_cast<int>(std::clamp(number, -1.0, static_cast<double>(ParticleSystem::particleLimit) + 1.0));
    // The cast drops fractions, so 0.7 counts as type 0. Other types still run as gravity, with
    // the clamped number shown in the log.
    if (readNumber(list, emitterTypeKey, number)) design.emitterType = static_cast<int>(std::clamp(number, -1.0, 99.0));
    design.textureFileName = list[textureFileNameKey].asString();
    return design;
}

// Writes the keys `fromValue` reads, defaults included, so the list is complete even for fields
// nobody set.
Value ParticleDesign::toValue() const {
    ValueMap map;
    for (const auto& [key, field] : numberKeys) map[key] = static_cast<double>(this->*field);
    for (const auto& [prefix, field] : pointKeys) {
        map[std::string(prefix) + "x"] = static_cast<double>((this->*field).x);
        map[std::string(prefix) + "y"] = static_cast<double>((this->*field).y);
    }
    for (const auto& [prefix, field] : colorKeys) {
        for (const auto& [suffix, channel] : channelKeys)
            map[std::string(prefix) + suffix] = static_cast<double>(this->*field.*channel);
    }
    map[maxParticlesKey] = maxParticles;
    map[emitterTypeKey] = emitterType;
    map[textureFileNameKey] = textureFileName;
    return Value(std::move(map));
}

// Takes the lifespan without its variance: 60 particles over 0.5 seconds give 120 per second, the
// rate at which births about balance deaths in a full system. `load` refuses a design whose rate
// is 0.
float ParticleDesign::emissionRate() const {
    if (maxParticles <= 0 || lifespan <= 0) return 0;
    return static_cast<float>(maxParticles) / lifespan;
}

ParticleDesign ParticleDesign::burst(const std::string& textureFileName) {
    ParticleDesign d;
    d.maxParticles = 60;
    d.duration = 0.25f;
    d.lifespan = 0.5f;
    d.lifespanVariance = 0.2f;
    d.angle = 90;
    d.angleVariance = 180;
    d.speed = 260;
    d.speedVariance = 80;
    d.gravity = {0, -400};
    d.startSize = 28;
    d.startSizeVariance = 10;
    d.finishSize = 6;
    d.finishSizeVariance = 2;
    d.rotationStartVariance = 180;
    d.rotationEndVariance = 360;
    d.startColor = {1.0f, 0.85f, 0.35f, 1.0f};
    d.startColorVariance = {0.0f, 0.1f, 0.1f, 0.0f};
    // The finish alpha is 0 and its variance stays 0, so each particle fades out completely by the
    // end of its life.
    d.finishColor = {1.0f, 0.3f, 0.05f, 0.0f};
    d.sourcePositionVariance = {6, 6};
    d.textureFileName = textureFileName;
    return d;
}

ParticleSystem* ParticleSystem::create(const std::string& plistPath) { return createObject<ParticleSystem>(plistPath); }

ParticleSystem* ParticleSystem::createWithDesign(const ParticleDesign& design, std::shared_ptr<Texture> texture) {
    auto* system = createObject<ParticleSystem>();
    if (system) system->initWithDesign(design, std::move(texture));
    return system;
}

// Returns true even when the list cannot be read. A fresh node is then inert: `usable_` stays
// false, and neither `update` nor `resetSystem` can start it.
bool ParticleSystem::init(const std::string& plistPath) {
    std::optional<ParticleDesign> read = readDesign(plistPath);
    if (!read) {
        log("Particle system cannot be read: %s", plistPath.c_str());
        return true;
    }
    ParticleDesign design = std::move(*read);
    std::shared_ptr<Texture> texture;
    if (design.emissionRate() > 0) {
        // Without a picture the texture stays null: the system still simulates and ends on time,
        // but `draw` returns at once.
        if (design.textureFileName.empty()) {
            log("Particle system names no picture: %s", plistPath.c_str());
        } else {
            auto slash = plistPath.rfind('/');
            // The picture is looked for beside the list: fx/a.plist naming b.png asks for
            // fx/b.png. A path without a slash gives an empty folder and so the bare name.
            std::string folder = slash == std::string::npos ? std::string{} : plistPath.substr(0, slash + 1);
            texture = Runtime::current().textures().get(folder + design.textureFileName);
        }
    }
    load(design, std::move(texture), plistPath);
    return true;
}

bool ParticleSystem::initWithDesign(const ParticleDesign& design, std::shared_ptr<Texture> texture) {
    load(design, std::move(texture), "design made in code");
    return true;
}

// Particles and flags are cleared before the first check, so a design refused on a running system
// leaves it empty and inactive. `design_` then holds the refused design.
void ParticleSystem::load(const ParticleDesign& design, std::shared_ptr<Texture> texture, const std::string& what) {
    particles_.clear();
    usable_ = false;
    active_ = false;
    design_ = design;
    if (design_.emissionRate() <= 0) {
        log("Particle system has no particles to emit: %s", what.c_str());
        return;
    }
    if (design_.maxParticles > particleLimit) {
        log("Particle system limited to %d particles: %s", particleLimit, what.c_str());
        // The emission rate is worked out from this field, so the cut also slows emission: a
        // design made in code for 20000 particles living 2 seconds drops from 10000 to 5000 per
        // second.
        design_.maxParticles = particleLimit;
    }
    if (design_.emitterType != 0)
        log("Particle emitter type %d runs as gravity: %s", design_.emitterType, what.c_str());
    texture_ = std::move(texture);
    // Must be set before `resetSystem`, which copies it into `active_`.
    usable_ = true;
    // `simulate` stops emitting at `maxParticles`, so the vector need not grow while the system
    // runs.
    particles_.reserve(static_cast<std::size_t>(design_.maxParticles));
    resetSystem();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitDebt_ = 0;
    // Taking `usable_` rather than true keeps a refused design from starting; `simulate` divides
    // by the emission rate and relies on this.
    active_ = usable_;
}

// The simulation advances only through `update`, so updates are asked for on each entry into the
// tree.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Adds one particle in its birth state. Start and finish values are drawn separately, each with a
// fresh `spread` from -1 to 1, and their difference is stored as a change per second, so
// `simulate` only has to add.
void ParticleSystem::emit() {
    RandomSource& random = Runtime::current().random();
    auto spread = [&random] { return static_cast<float>(random.uniformReal() * 2.0 - 1.0); };
    const ParticleDesign& d = design_;
    Particle p;
    p.life = std::max(0.0f, d.lifespan + d.lifespanVariance * spread());
    // A life of 0 gives 0 here instead of a division by zero; the next `simulate` pass removes
    // such a particle.
    float inverseLife = p.life > 0 ? 1.0f / p.life : 0.0f;
    p.position.x = d.sourcePositionVariance.x * spread();
    p.position.y = d.sourcePositionVariance.y * spread();

    ParticleColor finish;
    for (const auto& [suffix, channel] : channelKeys) {
        // Both ends are clamped before the delta is taken, so the colour changes evenly over the
        // whole life instead of sticking at 0 or 1 partway.
        p.color.*channel = clampUnit(d.startColor.*channel + d.startColorVariance.*channel * spread());
        finish.*channel = clampUnit(d.finishColor.*channel + d.finishColorVariance.*channel * spread());
        p.colorDelta.*channel = (finish.*channel - p.color.*channel) * inverseLife;
    }

    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * spread());
    float finishSize = p.size;
    // The sign is tested before the variance is added, so a finish of 2 ± 10 cannot turn into
    // "keep the start size"; it stops at 0 instead.
    if (d.finishSize >= 0) finishSize = std::max(0.0f, d.finishSize + d.finishSizeVariance * spread());
    // From 28 to 6 over 0.5 seconds is -22 × 2 = -44 pixels per second.
    p.sizeDelta = (finishSize - p.size) * inverseLife;

    p.rotation = d.rotationStart + d.rotationStartVariance * spread();
    float rotationEnd = d.rotationEnd + d.rotationEndVariance * spread();
    p.rotationDelta = (rotationEnd - p.rotation) * inverseLife;

    float radians = (d.angle + d.angleVariance * spread()) * pi / 180.0f;
    // A variance larger than the speed can make this negative, which sends the particle the
    // opposite way.
    float speed = d.speed + d.speedVariance * spread();
    p.velocity = Vec2{std::cos(radians), std::sin(radians)} * speed;
    p.radialAcceleration = d.radialAcceleration + d.radialAccelerationVariance * spread();
    p.tangentialAcceleration = d.tangentialAcceleration + d.tangentialAccelerationVariance * spread();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (usable_) simulate(dt);
    // Comes last because removal may destroy this object, so no member may be touched afterwards.
    // It does not depend on `usable_`, so a system with a refused design also removes itself.
    if (autoRemove_ && !active_ && particles_.empty() && parent()) removeFromParent(true);
}

void ParticleSystem::simulate(float dt) {
    // A negative, NaN or infinite time counts as 0: nothing moves, but particles with no life left
    // are still removed.
    const float step = std::isfinite(dt) && dt > 0 ? dt : 0.0f;

    // The living particles age first; those born below start from their birth state, so a
    // long frame neither kills nor drags the particles it brings.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= step;
        if (p.life <= 0) {
            // The last particle fills the gap and `i` stays put, so the moved one is handled next.
            // Removal is cheap this way, but the particles, and so their drawing order, do not
            // keep their birth order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial;
        float distance = p.position.length();
        // Exactly at the emitter there is no outward direction; `radial` stays zero and gravity
        // alone acts.
        if (distance > 0) radial = p.position * (1.0f / distance);
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential{-radial.y, radial.x};
        Vec2 acceleration = radial * p.radialAcceleration + tangential * p.tangentialAcceleration + design_.gravity;
        p.velocity += acceleration * step;
        // Uses the velocity just updated: from rest under a gravity of -400, a step of 0.1 gives a
        // speed of -40 and a move of -4.
        p.position += p.velocity * step;
        for (const auto& [suffix, channel] : channelKeys)
            p.color.*channel = clampUnit(p.color.*channel + p.colorDelta.*channel * step);
        p.size = std::max(0.0f, p.size + p.sizeDelta * step);
        p.rotation += p.rotationDelta * step;
        ++i;
    }

    if (!active_) return;
    const auto capacity = static_cast<std::size_t>(design_.maxParticles);
    const double interval = 1.0 / design_.emissionRate();
    // The debt is emission time not yet spent. At 120 particles per second a frame of 0.02 seconds
    // pays for two and carries about 0.0033 seconds over.
    if (particles_.size() < capacity) emitDebt_ += step;
    while (particles_.size() < capacity && emitDebt_ >= interval) {
        emit();
        emitDebt_ -= interval;
    }
    // A full system does not save up a burst for when room frees.
    if (particles_.size() >= capacity) emitDebt_ = std::min(emitDebt_, interval);
    elapsed_ += step;
    // Checked after emitting, so the frame that crosses the end emits for its whole length, and a
    // duration of 0 still gets one frame.
    if (design_.duration >= 0 && elapsed_ >= design_.duration) stopSystem();
}

void ParticleSystem::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    if (particles_.empty() || !texture_ || !texture_->valid()) return;
    const Image& image = texture_->image();
    if (image.empty()) return;
    const Rect source{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
    // `size` is the width, and the height follows from it: a 64 x 32 picture at size 28 is drawn
    // 14 high.
    const float aspect = source.size.height / source.size.width;
    const Color3 base = color();
    for (const Particle& p : particles_) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        // Multiplying onto `world` carries living particles along when the node moves. The
        // rotation goes to the right of the translation, so each picture turns about its own
        // centre.
        Transform at = world * Transform::translation(p.position.x, p.position.y);
        if (p.rotation != 0) at = at * Transform::rotation(p.rotation);
        float width = p.size, height = p.size * aspect;
        Color3 tint{toByte(p.color.r, base.r), toByte(p.color.g, base.g), toByte(p.color.b, base.b)};
        canvas.drawImage(image, source, Rect{-width * 0.5f, -height * 0.5f, width, height}, at, tint,
                         toByte(p.color.a, opacity), false, DrawProgram::Normal);
    }
}

void ParticleSystem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["particles"] = particles_.size();
}

std::string ParticleSystem::imagePath() const { return texture_ ? texture_->path() : std::string{}; }

}  // namespace engine
