/*
 * Emits, ages and draws particles. play() throws the burst at once and arms the steady rate; each
 * onFrame() then runs simulate(), which moves and removes the particles already alive before
 * emit() adds new ones. Numeric settings are read again at each use and forced into finite ranges,
 * so they may change while particles live. peakCount() applies the same limits to size the storage
 * reserved in onBuilt().
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/quality.h"
#include "engine/render/quad_batch.h"

namespace sky {

namespace {

float sane(float v, float lo, float hi, float fallback) {
  // std::clamp would let NaN through, so the finite test comes first; infinity takes the fallback
  // too, not a limit.
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

constexpr int kParticleCap = 100000;

float density(const Component& c) { return std::max(0.0f, c.engine().quality().current().particleDensity); }

}  // namespace

// The added 1 makes index 0 change the seed as well.
void ParticleSystem::onAttached() { rng_ ^= (gameObject().index() + 1) * 0x85EBCA6Bu; }

void ParticleSystem::onBuilt() { particles_.reserve(size_t(peakCount())); }

int ParticleSystem::burstSize() const {
  const int burst = std::clamp(burstCount, 0, kParticleCap);
  // A positive burst survives a low density: 3 at density 0.1 rounds to 0 and is raised to 1.
  return burst > 0 && density(*this) > 0 ? std::max(1, int(std::lround(burst * density(*this)))) : 0;
}

int ParticleSystem::peakCount() const {
  // The rate's fractions round up, and a frame may end on a particle's last moment.
  const double steady = double(sane(emissionRate, 0, 1e6f, 0)) * density(*this) * life();
  // Burst 20, rate 10, density 1 and a 1 second life give 2 * 20 + 10 + 2 = 52. The sum stays in
  // double until it is capped, since rate times lifetime can exceed an int.
  const double peak = 2.0 * burstSize() + (steady > 0 ? std::ceil(steady) + 2 : 0);
  return int(std::min(peak, double(std::clamp(maxParticles, 0, kParticleCap))));
}

void ParticleSystem::onStart() {
  if (playOnStart) play();
}

void ParticleSystem::onFrame() { simulate(deltaTime()); }

float ParticleSystem::random01() {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // 24 bits fit a float exactly, so the result stays below 1.
  return float(rng_ >> 8) / float(1u << 24);
}

float ParticleSystem::life() const { return sane(lifetime, 0, 1e4f, 0); }

void ParticleSystem::play() {
  emitting_ = sane(emissionRate, 0, 1e6f, 0) > 0;
  elapsed_ = 0;
  owed_ = 0;
  if (const int burst = burstSize()) emit(burst, 0);
}

void ParticleSystem::stop() {
  emitting_ = false;
  owed_ = 0;
}

void ParticleSystem::simulate(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const float lifeTime = life();
  const Vec2 g{sane(gravity.x, -1e4f, 1e4f, 0), sane(gravity.y, -1e4f, 1e4f, 0)};
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity + g * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifeTime; });
  if (!emitting_) return;
  float span = dt;
  const float limit = sane(duration, 0, 1e9f, 0);
  if (limit > 0 && elapsed_ + dt >= limit) {
    // Only the time left counts: with duration 1, elapsed 0.9 and dt 0.25, the rate earns 0.1
    // seconds.
    span = std::max(0.0f, limit - elapsed_);
    emitting_ = false;
  }
  elapsed_ += dt;
  owed_ += sane(emissionRate, 0, 1e6f, 0) * density(*this) * span;
  const int count = int(owed_);
  // The fraction carries over: 2.5 owed emits 2 and keeps 0.5. Particles refused for lack of room
  // are subtracted too, so they are not made up later.
  owed_ -= float(count);
  emit(count, span);
}

void ParticleSystem::emit(int count, float dt) {
  const float lifeTime = life();
  const int room = std::clamp(maxParticles, 0, kParticleCap) - int(particles_.size());
  count = std::min(count, room);
  if (count <= 0 || lifeTime <= 0) return;
  const Transform& t = gameObject().transform();
  const Vec2 origin = t.position().xy();
  const Vec2 up = t.up().xy();
  const float base = (up.x == 0 && up.y == 0) ? 90.0f * kDegToRad : std::atan2(up.y, up.x);
  const float spread = sane(spreadAngle, 0, 360, 0) * kDegToRad;
  const float lo = sane(startSpeedMin, -1e4f, 1e4f, 0), hi = sane(startSpeedMax, -1e4f, 1e4f, 0);
  for (int i = 0; i < count; ++i) {
    const float angle = base + (random01() - 0.5f) * spread;
    const float speed = lo + (hi - lo) * random01();
    Particle p;
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
    // Spread a frame's emissions over the frame instead of one clump.
    p.age = dt * (float(count - i) - 0.5f) / float(count);
    // Two particles over 0.1 seconds get ages 0.075 and 0.025, and each starts as far along its
    // path as its age.
    p.position = origin + p.velocity * p.age;
    if (p.age < lifeTime) particles_.push_back(p);
  }
}

void ParticleSystem::drawInto(QuadBatch& batch, SDL_Texture* texture) const {
  const float lifeTime = life();
  if (lifeTime <= 0) return;
  const Vec2 ws = sprite.worldSize();
  const float aspect = (sprite && ws.x > 0) ? ws.y / ws.x : 1.0f;
  const float size0 = sane(startSize, 0, 1e4f, 0), size1 = size0 * sane(endScale, 0, 1e4f, 1);
  for (const auto& p : particles_) {
    const float k = std::clamp(p.age / lifeTime, 0.0f, 1.0f);
    // Start size 0.2 and end scale 0.5 give a width of 0.15 at half life, so hw is 0.075.
    const float hw = (size0 + (size1 - size0) * k) * 0.5f, hh = hw * aspect;
    Color c = startColor;
    if (fadeOut) c.a *= 1 - k;
    const Vec2 corners[4] = {{p.position.x - hw, p.position.y + hh},
                             {p.position.x + hw, p.position.y + hh},
                             {p.position.x + hw, p.position.y - hh},
                             {p.position.x - hw, p.position.y - hh}};
    batch.add(texture, corners, c);
  }
}

void ParticleSystem::describe(Describer& d) {
  d.value("playing", FieldValue::of(isPlaying()));
  d.value("particles", FieldValue::of(particleCount()));
  describeFields(d);
}

}  // namespace sky
