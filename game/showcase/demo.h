#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

/// The showcase scene's driver, on the digit keys: 1 (held) hops the character on its floor, 2 shows
/// the power-up, 3 throws the game-over figure, 4 fires a laser shot, 5 spins the coin, 6 plays the
/// explosion. Each action also plays the next sound of its own list of thirty.
class Demo : public Behaviour {
  SKY_COMPONENT(Demo)
 public:
  SKY_REQUIRED(Ref<AudioSource>, audioSource);  // plays every sound, each clip once (they may overlap)
  SKY_FIELD(std::vector<std::string>, jumpSounds);
  SKY_FIELD(std::vector<Sprite>, playerSprites);  // [0] on the floor, [1] in the air
  SKY_REQUIRED(ObjectRef, player);
  SKY_REQUIRED(Ref<SpriteRenderer>, playerSpriteRenderer);

 private:
  SKY_FIELD(float, playerGravity) = 0;  // vertical speed, units a second, up positive
  SKY_FIELD(float, gravityMulti) = 15;  // fall acceleration
  SKY_FIELD(int, jumpSoundIndex) = 0;

 public:
  SKY_FIELD(std::vector<std::string>, explosionSounds);
  SKY_FIELD(std::vector<Sprite>, explosionSprites);
  SKY_REQUIRED(Ref<SpriteRenderer>, explosionSpriteRenderer);  // empty when idle

 private:
  SKY_FIELD(int, explosionSpriteIndex) = 0;
  SKY_FIELD(int, explosionSoundIndex) = 0;
  SKY_FIELD(bool, aniExplosion) = false;
  SKY_FIELD(float, aniExplosionDelay) = 0;  // until the next frame

 public:
  SKY_FIELD(std::vector<std::string>, coinSounds);
  SKY_FIELD(std::vector<Sprite>, coinSprites);  // [0] is also the idle picture
  SKY_REQUIRED(Ref<SpriteRenderer>, coinSpriteRenderer);

 private:
  SKY_FIELD(int, coinSpriteIndex) = 0;
  SKY_FIELD(int, coinSoundIndex) = 0;
  SKY_FIELD(bool, aniCoin) = false;
  SKY_FIELD(float, aniCoinDelay) = 0;

 public:
  SKY_FIELD(std::vector<std::string>, powerUpSounds);
  SKY_FIELD(std::vector<Sprite>, powerUpSprites);  // [0] idle, [1] active
  SKY_REQUIRED(Ref<SpriteRenderer>, powerUpSpriteRenderer);

 private:
  SKY_FIELD(int, powerUpSoundIndex) = 0;
  SKY_FIELD(bool, aniPowerUp) = false;
  SKY_FIELD(float, aniPowerUpDelay) = 0;  // left in the active picture

 public:
  SKY_FIELD(std::vector<std::string>, gameOverSounds);
  SKY_FIELD(std::vector<Sprite>, gameOverSprites);  // [0] idle, [1] during the fall
  SKY_REQUIRED(Ref<SpriteRenderer>, gameOverSpriteRenderer);
  SKY_REQUIRED(ObjectRef, gameOverGo);  // thrown up, spins and falls

 private:
  SKY_FIELD(bool, aniGameOver) = false;
  SKY_FIELD(float, aniGameOverDelay) = 0;  // left in the fall
  SKY_FIELD(float, gameOverGravity) = 0;
  SKY_FIELD(float, gameOverGravityMulti) = 25;
  SKY_FIELD(int, gameOverSoundIndex) = 0;

 public:
  SKY_FIELD(std::vector<std::string>, laserSounds);
  SKY_REQUIRED(Template, laserPrefab);
  SKY_REQUIRED(ObjectRef, laserSpawnPosition);  // where shots appear; its up direction is their flight

 private:
  SKY_FIELD(int, laserSoundIndex) = 0;
  SKY_FIELD(std::vector<ObjectRef>, shots);  // in flight

 public:
  void onFrame() override;
  /// Each sound list holds kSoundsPerList clips, each sprite list the pictures it shows.
  void check(std::vector<std::string>& errors) const override;

  /// The shots in flight, first fired first (entries of destroyed shots go on the next frame).
  const std::vector<ObjectRef>& shotsInFlight() const { return shots; }

  static constexpr int kSoundsPerList = 30;  // every sound index runs 0 to 29, then starts again
  static constexpr float kPowerUpSeconds = 0.75f;
  static constexpr float kGameOverSeconds = 2;
  static constexpr float kCoinFrameSeconds = 0.05f;
  static constexpr float kExplosionFrameSeconds = 0.1f;
  static constexpr float kLaserSpeed = 12;

 private:
  void gameOverFall(float dt);
  void throwGameOver();
  void powerUpTimer(float dt);
  void showPowerUp();
  void coinFrames(float dt);
  void spinCoin();
  void explosionFrames(float dt);
  void explode();
  void hop(float dt, bool keyHeld);
  void flyShots(float dt);
  void fireShot();
  void playNext(const std::vector<std::string>& clips, int& index);
};

}  // namespace sky
