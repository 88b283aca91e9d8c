/*
 * Checks how many particles a system holds as it plays, stops, ages and is drawn. The fixture
 * fixes the quality level, because density scales the counts, and picks a short lifetime that
 * run() can outlast in a few frames. play() emits a burst at once, while steady emission builds up
 * over the frames that follow. A system goes on playing after it stops emitting, until its last
 * particle dies.
 */
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "tests/render/render_fixture.h"

namespace sky::test {
namespace {

class ParticleSystemTest : public RenderFixture {
 protected:
  ParticleSystemTest() {
    engine.quality().setLevel(4);  // full density
    GameObject& o = engine.world().create("Dust");
    particles = &o.add<ParticleSystem>();
    particles->lifetime = 0.5f;
    particles->startSpeedMin = 1;
    particles->startSpeedMax = 2;
    particles->spreadAngle = 90;
  }

  void run(double seconds) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a frame:
    // run(0.4) is 20 frames, not 21.
    for (double t = 0; t < seconds - 1e-9; t += 0.02) frame(0.02);
  }

  ParticleSystem* particles = nullptr;
};

TEST_F(ParticleSystemTest, ABurstLivesItsLifetimeThenDies) {
  particles->burstCount = 12;
  particles->play();
  EXPECT_EQ(particles->particleCount(), 12);
  EXPECT_TRUE(particles->isPlaying());
  EXPECT_FALSE(particles->isEmitting()) << "a burst alone emits nothing after it";
  run(0.4);
  EXPECT_EQ(particles->particleCount(), 12);
  for (const auto& p : particles->particles()) {
    EXPECT_GT(p.position.y, 0) << "thrown upwards within the spread";
    // A spread of 90 degrees is 45 to each side of up, where |x| equals y; the factor leaves room
    // for rounding.
    EXPECT_LE(std::fabs(p.position.x), p.position.y * 1.001f) << "within 45 degrees of up";
  }
  // 0.4 + 0.12 = 0.52 s, just past the lifetime of 0.5 s.
  run(0.12);
  EXPECT_EQ(particles->particleCount(), 0);
  EXPECT_FALSE(particles->isPlaying());
}

TEST_F(ParticleSystemTest, DensityFollowsTheQualityLevel) {
  struct Case {
    int level;
    // Against the 20 asked for, these are densities of 1, 0.5, 0.25 and 1.5.
    int expected;
  } cases[] = {{4, 20}, {1, 10}, {0, 5}, {5, 30}};
  particles->burstCount = 20;
  for (const Case& c : cases) {
    engine.quality().setLevel(c.level);
    // play() adds to the particles still alive, so each case has to start from none.
    particles->clear();
    particles->play();
    EXPECT_EQ(particles->particleCount(), c.expected) << engine.quality().current().name;
  }
}

TEST_F(ParticleSystemTest, SteadyEmissionStopsOnStop) {
  particles->emissionRate = 50;
  particles->play();
  // Twice the lifetime, so births and deaths have balanced out by the count.
  run(1.0);
  EXPECT_TRUE(particles->isEmitting());
  // About rate × lifetime alive once the first ones die.
  EXPECT_NEAR(particles->particleCount(), 25, 2);
  particles->stop();
  EXPECT_FALSE(particles->isEmitting());
  const int before = particles->particleCount();
  frame(0.02);
  EXPECT_LE(particles->particleCount(), before) << "no new particles after stop()";
  run(0.5);
  EXPECT_EQ(particles->particleCount(), 0);
  EXPECT_FALSE(particles->isPlaying());
  EXPECT_FALSE(described(*particles).at("playing").b);
}

TEST_F(ParticleSystemTest, FrozenAtTimeScaleZeroAndCappedAtMax) {
  particles->emissionRate = 1000;
  particles->maxParticles = 30;
  particles->play();
  // 1000 a second for 0.2 s asks for 200 particles, and none is old enough to die yet, so only the
  // cap holds the count at 30.
  run(0.2);
  EXPECT_EQ(particles->particleCount(), 30);
  const Vec2 first = particles->particles().front().position;
  engine.setTimeScale(0);
  run(1.0);
  EXPECT_EQ(particles->particleCount(), 30);
  EXPECT_EQ(particles->particles().front().position, first);
}

// A burst built hidden, as a pickup's is, finds its room made when its builder finished: playing it,
// and playing it again while the first particles live, keeps the storage it had.
TEST_F(ParticleSystemTest, ABurstBuiltHiddenHasItsRoomBeforeItPlays) {
  ParticleSystem* burst = nullptr;
  engine.batch([&] {
    GameObject& o = engine.world().create("Burst");
    burst = &o.add<ParticleSystem>();
    burst->burstCount = 12;  // set after the add, as builders do
    burst->lifetime = 0.5f;
    o.setActive(false);
  });
  ASSERT_GE(burst->particles().capacity(), size_t(burst->peakCount()));
  // A vector that outgrows its capacity moves its elements, so an unchanged address shows that no
  // play() had to allocate.
  const ParticleSystem::Particle* storage = burst->particles().data();
  burst->gameObject().setActive(true);
  for (int round = 0; round < 2; ++round) {
    burst->play();
    // Shorter than the 0.5 s lifetime, so the next play() brings 12 + 12 = 24 alive. The 0.6 s run
    // below outlasts both bursts, and round two starts empty in the same storage.
    run(0.1);
    burst->play();  // again while the first burst still lives
    EXPECT_EQ(burst->particleCount(), 24) << round;
    EXPECT_EQ(burst->particles().data(), storage) << "the particles moved to new storage in round " << round;
    run(0.6);
    EXPECT_EQ(burst->particleCount(), 0) << round;
  }
}

TEST_F(ParticleSystemTest, NonsenseSettingsEmitNothingAndNeverCrash) {
  particles->burstCount = 5;
  particles->lifetime = std::nanf("");
  particles->play();
  EXPECT_EQ(particles->particleCount(), 0);
  // Valid again, so that the rate and the speed are the only bad values left. The five particles
  // outlive the 0.1 s run.
  particles->lifetime = 1;
  particles->emissionRate = INFINITY;
  particles->startSpeedMax = std::nanf("");
  particles->play();
  run(0.1);
  EXPECT_EQ(particles->particleCount(), 5) << "an endless rate is no rate";
  for (const auto& p : particles->particles()) EXPECT_TRUE(std::isfinite(p.position.x));
}

TEST_F(ParticleSystemTest, LiveParticlesAreDrawn) {
  particles->burstCount = 1;
  // Without speed the particle stays at the origin, where the pixel is read; without fading its
  // red stays exact.
  particles->startSpeedMin = particles->startSpeedMax = 0;
  particles->startSize = 0.25f;
  particles->startColor = {1, 0, 0, 1};
  particles->fadeOut = false;
  particles->play();
  frame();
  keepShot("particles");
  EXPECT_EQ(at({0, 0}), kRed);
  EXPECT_EQ(render->quadsDrawn(), 1);
}

}  // namespace
}  // namespace sky::test
