#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace sky {

class QuadBatch;

/// Small sprites (or plain squares) thrown out from the object: a burst when played, then a steady
/// rate until stopped. Particles live in world space (they stay where they were thrown when the
/// object moves) and advance in scaled frame time, so they freeze at time scale 0. Burst counts and
/// rates are scaled by the quality level's particle density. The render system draws the live
/// particles after the sprites of the same sorting order.
class ParticleSystem : public Behaviour {
  SKY_COMPONENT(ParticleSystem)
 public:
  struct Particle {
    Vec2 position = {};
    Vec2 velocity = {};
    float age = 0;
  };

  // Emission.
  SKY_FIELD(float, emissionRate) = 0;  // particles per second while emitting
  SKY_FIELD(int, burstCount) = 0;      // particles thrown at once by play()
  float duration = 0;                  // seconds of steady emission after play(); 0: until stop()
  bool playOnStart = false;            // play() when the object starts
  int maxParticles = 1000;             // alive at once; more are not emitted

  // Each particle.
  float lifetime = 1;  // seconds
  float startSpeedMin = 1, startSpeedMax = 1;
  float spreadAngle = 360;  // degrees, centred on the object's up direction
  Vec2 gravity;             // world units / s²
  float startSize = 0.1f;   // world units (the width; a sprite keeps its aspect)
  float endScale = 1;       // size at the end of life, as a factor of startSize
  Color startColor;
  bool fadeOut = true;  // alpha falls to 0 over the lifetime
  Sprite sprite;        // empty: a plain square of startColor
  int sortingOrder = 0;

  /// Throws the burst now and starts the steady emission (restarting its duration).
  void play();
  /// Ends emission; live particles finish their lives.
  void stop();
  /// Removes every live particle at once.
  void clear() { particles_.clear(); }
  /// Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  /// Steady emission is running.
  bool isEmitting() const { return emitting_; }
  /// Live particles.
  int particleCount() const { return int(particles_.size()); }
  /// The live particles, oldest first.
  const std::vector<Particle>& particles() const { return particles_; }

  /// Ages and moves the particles by `dt` seconds and emits what the rate asks; the frame handler
  /// calls it with the scaled frame time.
  void simulate(float dt);
  /// Appends the live particles to a batch (the render system's draw pass).
  void drawInto(QuadBatch& batch, SDL_Texture* texture) const;

  /// Particles alive at once, at most, with these settings and the quality level now: two bursts (one
  /// played again while the last still lives) and a lifetime of steady emission, within maxParticles.
  int peakCount() const;

  /// Seeds the particles' own random source from the object.
  void onAttached() override;
  /// Makes room for peakCount() particles, so that playing takes nothing from the heap.
  void onBuilt() override;
  /// Plays when playOnStart is set.
  void onStart() override;
  /// simulate() with the scaled frame time.
  void onFrame() override;
  /// "playing", "particles" (live count), then the declared fields.
  void describe(Describer& d) override;

 private:
  void emit(int count, float dt);
  int burstSize() const;
  float random01();
  float life() const;

  std::vector<Particle> particles_;
  bool emitting_ = false;
  float elapsed_ = 0;           // seconds since play()
  float owed_ = 0;              // fractional particles the rate has earned
  uint32_t rng_ = 0x9E3779B9u;  // own generator: particles must not disturb the game's random draws
};

}  // namespace sky
