// Particle systems: the designer's keys, filling up and running out, the motion of a particle,
// seeded randomness, drawing, and lists that cannot be used.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "FxFixture.h"
#include "engine/scene/ParticleSystem.h"

namespace engine {
namespace {

// Checks particle systems by writing a design as a property list, creating a system from it,
// stepping frames and reading back its count, particles, draw calls or log lines. addSystem covers
// the path from design to file to running system, and steady gives a design with easy arithmetic:
// 50 particles of 1 s are emitted at 50 a second. Counts during steady emission are checked as
// ranges, because births do not line up with frames of 1/60 s. The tests of bad and changed lists
// call create directly, and the seed test builds runtimes of its own.
class Particles : public testing::AssetFolderTest {
protected:
    // The picture stands in the same folder as the lists, because the bare name in textureFileName
    // is looked up next to the list.
    void SetUp() override { writePicture("fx/spark.png", 4, 4); }

    // 50 particles that live 1 s each and sit where they are born.
    static ParticleDesign steady(float duration) {
        ParticleDesign d;
        d.maxParticles = 50;
        d.duration = duration;
        d.lifespan = 1;
        d.startSize = 4;
        d.textureFileName = "spark.png";
        return d;
    }

    // The design travels through toValue, the file and the reader, so a field lost on the way
    // shows up in the test that uses it. A second call with the same path overwrites the first
    // list.
    ParticleSystem* addSystem(const std::string& path, const ParticleDesign& design) {
        writePlist(path, design.toValue());
        ParticleSystem* system = ParticleSystem::create(path);
        scene->addChild(system);
        return system;
    }
};

TEST_F(Particles, ReadsEveryDesignerKeyIntoItsPlace) {
    // Each fraction is a sum of powers of two, such as 0.375 = 1/4 + 1/8, so a trip through float
    // and back leaves it unchanged for the comparison of whole maps at the end. That comparison
    // also needs this map to hold the same keys that toValue writes, so a key added there belongs
    // here too.
    const ValueMap designer = {
        {"maxParticles", 120},
        {"duration", 1.5},
        {"emitterType", 0},
        {"particleLifespan", 0.75},
        {"particleLifespanVariance", 0.25},
        {"angle", 90.0},
        {"angleVariance", 45.0},
        {"speed", 200.0},
        {"speedVariance", 50.0},
        {"gravityx", 10.0},
        {"gravityy", -300.0},
        {"radialAcceleration", -20.0},
        {"radialAccelVariance", 5.0},
        {"tangentialAcceleration", 30.0},
        {"tangentialAccelVariance", 6.0},
        {"startParticleSize", 32.0},
        {"startParticleSizeVariance", 8.0},
        {"finishParticleSize", 2.0},
        {"finishParticleSizeVariance", 1.0},
        {"rotationStart", 15.0},
        {"rotationStartVariance", 3.0},
        {"rotationEnd", 180.0},
        {"rotationEndVariance", 12.0},
        {"startColorRed", 1.0},
        {"startColorGreen", 0.5},
        {"startColorBlue", 0.25},
        {"startColorAlpha", 1.0},
        {"startColorVarianceRed", 0.0},
        {"startColorVarianceGreen", 0.125},
        {"startColorVarianceBlue", 0.0625},
        {"startColorVarianceAlpha", 0.0},
        {"finishColorRed", 0.75},
        {"finishColorGreen", 0.375},
        {"finishColorBlue", 0.0},
        {"finishColorAlpha", 0.0},
        {"finishColorVarianceRed", 0.5},
        {"finishColorVarianceGreen", 0.0},
        {"finishColorVarianceBlue", 0.0},
        {"finishColorVarianceAlpha", 0.25},
        {"sourcePositionVariancex", 7.0},
        {"sourcePositionVariancey", 9.0},
        {"textureFileName", "spark.png"},
    };
    writePlist("fx/designer.plist", designer);
    ParticleSystem* system = ParticleSystem::create("fx/designer.plist");
    ASSERT_NE(system, nullptr);
    const ParticleDesign& d = system->design();
    EXPECT_EQ(d.maxParticles, 120);
    EXPECT_FLOAT_EQ(d.lifespan, 0.75f);
    EXPECT_FLOAT_EQ(d.angleVariance, 45);
    EXPECT_FLOAT_EQ(d.gravity.y, -300);
    EXPECT_FLOAT_EQ(d.radialAccelerationVariance, 5);
    EXPECT_FLOAT_EQ(d.finishSize, 2);
    EXPECT_FLOAT_EQ(d.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(d.finishColorVariance.a, 0.25f);
    EXPECT_FLOAT_EQ(d.sourcePositionVariance.x, 7);
    // The rate is the maximum over the mean life, 120 / 0.75 = 160 a second; the variance plays no
    // part.
    EXPECT_FLOAT_EQ(d.emissionRate(), 160);
    EXPECT_EQ(system->imagePath(), "fx/spark.png") << "the picture next to the list";
    EXPECT_EQ(d.toValue(), Value(designer)) << "every key is written back under the same name";
}

TEST_F(Particles, FillsUpToItsMaximumAndAFiniteSystemRunsOutAfterDurationAndLife) {
    ParticleSystem* kept = addSystem("fx/steady.plist", steady(2));
    ParticleSystem* gone = ParticleSystem::create("fx/steady.plist");
    gone->setAutoRemoveOnFinish(true);
    scene->addChild(gone);
    // Removing itself takes the system out of the scene, and this handle keeps it readable for the
    // checks at the end.
    Strong<ParticleSystem> keepGone(gone);

    // One second at 50 a second gives about 50 births, just as the first particles reach the end
    // of their life.
    driver.frames(60);
    EXPECT_TRUE(kept->isActive());
    EXPECT_GE(kept->particleCount(), 47u);
    EXPECT_LE(kept->particleCount(), 50u);
    for (int frame = 61; frame < 120; ++frame) {
        driver.frames(1);
        ASSERT_LE(kept->particleCount(), 50u) << "frame " << frame;
    }

    driver.frames(1);
    EXPECT_FALSE(kept->isActive()) << "2 s of emission are over";
    std::size_t previous = kept->particleCount();
    // Frame 174 is at 2.9 s. The last births come shortly before 2 s and live until nearly 3 s, so
    // some must remain here and none after 12 more frames, at 3.1 s.
    for (int frame = 121; frame <= 174; ++frame) {
        driver.frames(1);
        ASSERT_LE(kept->particleCount(), previous) << "no particle is born after the duration, frame " << frame;
        previous = kept->particleCount();
    }
    EXPECT_GT(kept->particleCount(), 0u) << "the last ones still live at 2.9 s";
    driver.frames(12);
    EXPECT_EQ(kept->particleCount(), 0u);
    EXPECT_EQ(kept->parent(), scene);
    EXPECT_EQ(gone->particleCount(), 0u);
    EXPECT_EQ(gone->parent(), nullptr) << "removed itself once finished";
}

TEST_F(Particles, AnEndlessSystemRunsUntilStoppedAndAResetStartsItAgain) {
    // A negative duration means emission without end; the 300 frames are 5 s, five times the life
    // of a particle.
    ParticleSystem* system = addSystem("fx/endless.plist", steady(-1));
    driver.frames(300);
    EXPECT_TRUE(system->isActive());
    EXPECT_GE(system->particleCount(), 47u);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // Slightly more than one second, so even a particle born right before the stop has lived out
    // its life.
    driver.frames(62);
    EXPECT_EQ(system->particleCount(), 0u);

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    // Half a second at 50 a second gives about 25 particles, and none of them is old enough to die
    // yet.
    driver.frames(30);
    EXPECT_GE(system->particleCount(), 23u);
    EXPECT_LE(system->particleCount(), 26u);
}

TEST_F(Particles, LongLivedParticlesNeverPushTheCountPastTheMaximum) {
    ParticleDesign d = steady(-1);
    d.maxParticles = 20;
    // Lives now spread around 1 s while the rate stays at 20 a second. A run of long lives would
    // therefore push the count past 20 if births were not held back at the maximum.
    d.lifespanVariance = 0.9f;
    ParticleSystem* system = addSystem("fx/varied.plist", d);
    std::size_t most = 0;
    for (int frame = 0; frame < 600; ++frame) {
        driver.frames(1);
        most = std::max(most, system->particleCount());
    }
    // Equality shows that the limit is reached as well as kept.
    EXPECT_EQ(most, 20u);

    // A frame long enough to owe many lifetimes of particles brings a full system, no more.
    runtime.director().frame(30.0);
    // At 20 a second, 30 s owe 600 births, which must not all be added in the one step.
    EXPECT_EQ(system->particleCount(), 20u);
}

TEST_F(Particles, AParticleMovesGrowsTurnsAndFadesOverItsLife) {
    // Emission every 0.01 s and a duration of 0: exactly one particle, born in the first frame
    // and aged 1 s by the sixty after it.
    ParticleDesign d;
    d.maxParticles = 250;
    d.lifespan = 2.5f;
    d.duration = 0;
    d.angle = 90;
    d.speed = 100;
    d.gravity = {0, -100};
    d.startSize = 10;
    d.finishSize = 35;
    d.rotationEnd = 250;
    d.finishColor = {1, 1, 1, 0};
    ParticleSystem* system = addSystem("fx/one.plist", d);
    driver.frames(61);
    ASSERT_EQ(system->particleCount(), 1u);
    const Particle& p = system->particles()[0];
    EXPECT_NEAR(p.position.x, 0, 0.01);
    // After 1 s the height is 100 * 1 - 100 * 1 / 2 = 50. Stepping frame by frame can differ from
    // that curve by about 100 / 60 / 2 = 0.83, hence the wider tolerance.
    EXPECT_NEAR(p.position.y, 50, 1.5) << "thrown up at 100 px/s against 100 px/s² of gravity";
    EXPECT_NEAR(p.velocity.y, 0, 0.5);
    // One second of 2.5 is 0.4 of the way: size 10 + 0.4 * 25 = 20, rotation 0.4 * 250 = 100,
    // alpha 1 - 0.4 = 0.6. The life field counts down, from 2.5 to 1.5.
    EXPECT_NEAR(p.size, 20, 0.1);
    EXPECT_NEAR(p.rotation, 100, 0.1);
    EXPECT_NEAR(p.color.a, 0.6, 0.01);
    EXPECT_NEAR(p.life, 1.5, 0.01);

    // Radial acceleration pushes away from the emitter.
    d.gravity = {};
    d.speed = 0;
    d.radialAcceleration = 100;
    // A particle born exactly on the emitter would have no outward direction, so births are spread
    // along x. With no spread in y the path stays on the axis.
    d.sourcePositionVariance = {10, 0};
    ParticleSystem* radial = addSystem("fx/radial.plist", d);
    driver.frames(1);
    ASSERT_EQ(radial->particleCount(), 1u);
    float born = radial->particles()[0].position.x;
    driver.frames(60);
    Vec2 later = radial->particles()[0].position;
    // From rest, 100 px/s² over 1 s adds about 50 px, and 45 leaves room for the frame steps. The
    // side of birth is random, hence the absolute values and the comparison of signs.
    EXPECT_GT(std::abs(later.x), std::abs(born) + 45);
    EXPECT_EQ(std::signbit(later.x), std::signbit(born));
    EXPECT_NEAR(later.y, 0, 0.01);
}

TEST_F(Particles, DrawsEachParticleAsItsPictureScaledAndTinted) {
    // At a content scale of 1 a picture pixel is one unit, which the source and world rectangles
    // below rely on.
    ASSERT_FLOAT_EQ(runtime.director().contentScale(), 1);
    writePicture("fx/dot.png", 8, 4);
    ParticleDesign d;
    // Births are 1 / 100 = 0.01 s apart, so with a duration of 0 the first frame again brings a
    // single particle.
    d.maxParticles = 100;
    d.lifespan = 1;
    d.duration = 0;
    d.startSize = 8;
    d.startColor = {1, 0.5f, 0, 0.5f};
    d.finishColor = d.startColor;
    d.textureFileName = "dot.png";
    ParticleSystem* system = addSystem("fx/dot.plist", d);
    system->setPosition(100, 200);
    system->setScale(2);
    system->setOpacity(128);
    driver.frames(1);
    ASSERT_EQ(system->particleCount(), 1u);

    auto calls = drawScene();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, (Rect{0, 0, 8, 4}));
    // The particle's size is its width, and the height follows the picture: 8 * 4 / 8 = 4. Doubled
    // to 16 by 8 and centred on (100, 200), the rectangle starts at 100 - 8 = 92 and 200 - 4 =
    // 196.
    EXPECT_EQ(calls[0].worldRect(), (Rect{92, 196, 16, 8})) << "8 px wide at scale 2, the picture's aspect kept";
    // Green is 0.5 * 255 = 127.5, rounded up to 128. The opacity below is 0.5 * 128 = 64.
    EXPECT_EQ(calls[0].tint, (Color3{255, 128, 0}));
    EXPECT_EQ(calls[0].opacity, 64) << "the particle's alpha times the node's opacity";

    driver.frames(61);
    EXPECT_EQ(system->particleCount(), 0u) << "gone after its second of life";
    EXPECT_TRUE(drawScene().empty());
}

TEST_F(Particles, TheBurstDesignWrittenAsAListThrowsAShortBurst) {
    writePlist("fx/bombAnimation.plist", ParticleDesign::burst("spark.png").toValue());
    ParticleSystem* burst = ParticleSystem::create("fx/bombAnimation.plist");
    scene->addChild(burst);
    driver.frames(15);
    EXPECT_FALSE(burst->isActive()) << "emits for a quarter of a second";
    EXPECT_GE(burst->particleCount(), 20u);
    EXPECT_EQ(drawScene().size(), burst->particleCount());
    // Together with the 15 frames above this makes one second, by which time the whole burst has
    // died out.
    driver.frames(45);
    EXPECT_EQ(burst->particleCount(), 0u);
    EXPECT_FALSE(logs.mentions("Particle")) << "a list the reader takes without complaint";
}

TEST_F(Particles, UnusableListsLogAndGiveASystemThatDoesNotCrash) {
    writeText("fx/garbage.plist", "this is not a property list");
    writePlist("fx/array.plist", ValueVector{1, 2, 3});
    writePlist("fx/empty.plist", ValueMap{});
    writePlist("fx/nolife.plist", ValueMap{{"maxParticles", 10}, {"particleLifespan", 0.0}});
    // NaN fails every ordered comparison, so a test for a life of 0 or less would let it through;
    // it has to count as no life at all.
    writePlist("fx/nan.plist",
               ValueMap{{"maxParticles", 10}, {"particleLifespan", std::numeric_limits<double>::quiet_NaN()}},
               PropertyListFormat::Binary);
    // 1e12 is far beyond a 32-bit integer, so the value has to be limited without first being
    // squeezed into one.
    writePlist("fx/huge.plist",
               ValueMap{{"maxParticles", 1e12}, {"particleLifespan", 1.0}, {"textureFileName", "spark.png"}});
    writePlist(
        "fx/radius.plist",
        ValueMap{
            {"maxParticles", 10}, {"particleLifespan", 1.0}, {"emitterType", 1}, {"textureFileName", "spark.png"}});
    writePlist("fx/nopicture.plist", ValueMap{{"maxParticles", 10}, {"particleLifespan", 1.0}});

    struct Case {
        std::string path;
        bool active;
        std::string line;
    };
    // Three outcomes are covered: lists that cannot be read, lists with nothing to emit, and lists
    // that run in spite of a logged remark. The first path is never written, so it stands for a
    // missing file.
    const std::vector<Case> cases = {
        {"fx/absent.plist", false, "Particle system cannot be read: fx/absent.plist"},
        {"fx/garbage.plist", false, "Particle system cannot be read: fx/garbage.plist"},
        {"fx/array.plist", false, "Particle system cannot be read: fx/array.plist"},
        {"fx/empty.plist", false, "Particle system has no particles to emit: fx/empty.plist"},
        {"fx/nolife.plist", false, "Particle system has no particles to emit: fx/nolife.plist"},
        {"fx/nan.plist", false, "Particle system has no particles to emit: fx/nan.plist"},
        {"fx/huge.plist", true, "Particle system limited to 10000 particles: fx/huge.plist"},
        {"fx/radius.plist", true, "Particle emitter type 1 runs as gravity: fx/radius.plist"},
        {"fx/nopicture.plist", true, "Particle system names no picture: fx/nopicture.plist"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a line logged by an earlier list cannot satisfy the check.
        logs.clear();
        ParticleSystem* system = ParticleSystem::create(c.path);
        ASSERT_NE(system, nullptr) << c.path;
        scene->addChild(system);
        driver.frames(3);
        EXPECT_TRUE(logs.contains(c.line)) << c.path;
        EXPECT_EQ(system->isActive(), c.active) << c.path;
        if (!c.active) {
            EXPECT_EQ(system->particleCount(), 0u) << c.path;
        }
        EXPECT_LE(system->particleCount(), static_cast<std::size_t>(ParticleSystem::particleLimit)) << c.path;
    }
}

// A list shown again and again is read once; once its file has changed it is read again, even
// when the change keeps its size.
TEST_F(Particles, AListIsReadAgainOnlyOnceItsFileHasChanged) {
    auto write = [&](int maxParticles) {
        ParticleDesign d = steady(-1);
        d.maxParticles = maxParticles;
        writePlist("fx/again.plist", d.toValue());
    };
    // Every call creates a new system, so the number shows whether the file or an earlier reading
    // was used.
    auto readNow = [] { return ParticleSystem::create("fx/again.plist")->design().maxParticles; };
    write(50);
    EXPECT_EQ(readNow(), 50);
    EXPECT_EQ(readNow(), 50);
    write(300);
    EXPECT_EQ(readNow(), 300) << "a change of size";
    const std::string full = runtime.files()->fullPath("fx/again.plist");
    const auto written = std::filesystem::last_write_time(full);
    write(700);
    // Two writes in quick succession can get the same time stamp. Setting it one second ahead of
    // the earlier write makes the time differ for certain, which matters because 300 and 700 have
    // the same number of digits.
    std::filesystem::last_write_time(full, written + std::chrono::seconds(1));
    EXPECT_EQ(readNow(), 700) << "a change of time, the size kept";
    std::filesystem::remove(full);
    logs.clear();
    // The failed reading yields a design with no particles instead of the 700 read before.
    EXPECT_EQ(ParticleSystem::create("fx/again.plist")->design().maxParticles, 0);
    EXPECT_TRUE(logs.contains("Particle system cannot be read: fx/again.plist"))
        << "a file gone is not read from memory";
}

// The particles after a third of a second of a burst under a runtime with this seed.
std::vector<float> burstAfterAThirdOfASecond(std::uint64_t seed) {
    RuntimeOptions options = testing::headlessOptions();
    options.seed = seed;
    // A fresh runtime for each call starts the random numbers from the seed alone, with nothing
    // carried over from an earlier run.
    Runtime runtime(options);
    Scene* scene = Scene::create();
    runtime.director().runScene(scene);
    ParticleSystem* system = ParticleSystem::createWithDesign(ParticleDesign::burst("spark.png"), nullptr);
    scene->addChild(system);
    for (int i = 0; i < 20; ++i) runtime.director().frame(1.0 / 60);
    // Plain numbers are copied out, because the runtime and its scene end with this function.
    std::vector<float> state;
    for (const Particle& p : system->particles())
        state.insert(state.end(), {p.position.x, p.position.y, p.size, p.rotation, p.color.g, p.life});
    return state;
}

TEST(ParticleRandomness, RunsWithTheSameSeedAreIdentical) {
    std::vector<float> first = burstAfterAThirdOfASecond(11);
    // Without this, two runs that emitted nothing would pass as identical.
    ASSERT_FALSE(first.empty());
    // The floats are compared exactly: the same seed and the same steps must repeat every bit of
    // arithmetic, not just come close.
    EXPECT_EQ(burstAfterAThirdOfASecond(11), first);
    EXPECT_NE(burstAfterAThirdOfASecond(12), first);
}

}  // namespace
}  // namespace engine
