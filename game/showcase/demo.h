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
  Ref<AudioSource> audioSource;  // plays every sound, each clip once (they may overlap)
  std::vector<std::string> jumpSounds;
  std::vector<Sprite> playerSprites;  // [0] on the floor, [1] in the air
  ObjectRef player;
  Ref<SpriteRenderer> playerSpriteRenderer;

 private:
  float playerGravity = 0;  // vertical speed, units a second, up positive
  float gravityMulti = 15;  // fall acceleration
  int jumpSoundIndex = 0;

 public:
  std::vector<std::string> explosionSounds;
  std::vector<Sprite> explosionSprites;
  Ref<SpriteRenderer> explosionSpriteRenderer;  // empty when idle

 private:
  int explosionSpriteIndex = 0;
  int explosionSoundIndex = 0;
  bool aniExplosion = false;
  float aniExplosionDelay = 0;  // until the next frame

 public:
  std::vector<std::string> coinSounds;
  std::vector<Sprite> coinSprites;  // [0] is also the idle picture
  Ref<SpriteRenderer> coinSpriteRenderer;

 private:
  int coinSpriteIndex = 0;
  int coinSoundIndex = 0;
  bool aniCoin = false;
  float aniCoinDelay = 0;

 public:
  std::vector<std::string> powerUpSounds;
  std::vector<Sprite> powerUpSprites;  // [0] idle, [1] active
  Ref<SpriteRenderer> powerUpSpriteRenderer;

 private:
  int powerUpSoundIndex = 0;
  bool aniPowerUp = false;
  float aniPowerUpDelay = 0;  // left in the active picture

 public:
  std::vector<std::string> gameOverSounds;
  std::vector<Sprite> gameOverSprites;  // [0] idle, [1] during the fall
  Ref<SpriteRenderer> gameOverSpriteRenderer;
  ObjectRef gameOverGo;  // thrown up, spins and falls

 private:
  bool aniGameOver = false;
  float aniGameOverDelay = 0;  // left in the fall
  float gameOverGravity = 0;
  float gameOverGravityMulti = 25;
  int gameOverSoundIndex = 0;

 public:
  std::vector<std::string> laserSounds;
  Template laserPrefab;
  ObjectRef laserSpawnPosition;  // where shots appear; its up direction is their flight

 private:
  int laserSoundIndex = 0;
  std::vector<ObjectRef> shots;  // in flight

 public:
  void onFrame() override;
  void describe(Describer& d) override;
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
