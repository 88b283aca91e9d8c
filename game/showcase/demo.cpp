#include "game/showcase/demo.h"

#include <algorithm>

namespace sky {

namespace {

// Shows sprite `i` of a list, or nothing when the list has no such sprite.
void show(const Ref<SpriteRenderer>& renderer, const std::vector<Sprite>& sprites, int i) {
  if (SpriteRenderer* r = renderer.get())
    r->sprite = i >= 0 && i < int(sprites.size()) ? sprites[i] : Sprite();
}

void clear(const Ref<SpriteRenderer>& renderer) {
  if (SpriteRenderer* r = renderer.get()) r->sprite = Sprite();
}

void moveUp(GameObject& object, float dy) {
  Transform& t = object.transform();
  t.setPosition(t.position() + Vec3{0, dy, 0});
}

}  // namespace

void Demo::check(std::vector<std::string>& errors) const {
  const std::string at = gameObject().path() + ": Demo.";
  const std::pair<const char*, const std::vector<std::string>*> sounds[] = {
      {"jumpSounds", &jumpSounds},         {"explosionSounds", &explosionSounds},
      {"coinSounds", &coinSounds},         {"powerUpSounds", &powerUpSounds},
      {"gameOverSounds", &gameOverSounds}, {"laserSounds", &laserSounds}};
  for (auto& [name, list] : sounds)
    if (list->size() < size_t(kSoundsPerList))
      errors.push_back(at + name + " holds " + std::to_string(list->size()) + " clips; the list plays " +
                       std::to_string(kSoundsPerList) + " (the missing ones stay silent)");
  const std::tuple<const char*, const std::vector<Sprite>*, size_t> sprites[] = {
      {"playerSprites", &playerSprites, 2},
      {"powerUpSprites", &powerUpSprites, 2},
      {"gameOverSprites", &gameOverSprites, 2},
      {"coinSprites", &coinSprites, 1},
      {"explosionSprites", &explosionSprites, 1}};
  for (auto& [name, list, least] : sprites)
    if (list->size() < least)
      errors.push_back(at + name + " holds " + std::to_string(list->size()) + " sprites; it needs " +
                       std::to_string(least) + " (the missing ones show nothing)");
}

// The eleven steps, in order.
void Demo::onFrame() {
  const float dt = deltaTime();
  const Input& keys = engine().input();
  gameOverFall(dt);
  if (keys.getKeyDown(Key::Digit3) && !aniGameOver) throwGameOver();
  powerUpTimer(dt);
  if (keys.getKeyDown(Key::Digit2) && !aniPowerUp) showPowerUp();
  coinFrames(dt);
  if (keys.getKeyDown(Key::Digit5) && !aniCoin) spinCoin();
  explosionFrames(dt);
  if (keys.getKeyDown(Key::Digit6) && !aniExplosion) explode();
  hop(dt, keys.getKey(Key::Digit1));
  flyShots(dt);
  if (keys.getKeyDown(Key::Digit4)) fireShot();
}

// 1. Up, spinning, down; back on the floor upright when the time is over.
void Demo::gameOverFall(float dt) {
  if (!aniGameOver) return;
  // The speed changes before the move. Thrown at 9 with the default 25 lost each second, it passes
  // 0 after 0.36 s and stops falling faster at -12 after 0.84 s.
  gameOverGravity = std::max(gameOverGravity - gameOverGravityMulti * dt, -12.0f);
  GameObject* figure = gameOverGo.get();
  if (figure) {
    moveUp(*figure, gameOverGravity * dt);
    Transform& t = figure->transform();
    t.setRotation(t.rotation() * Quat::fromEuler({0, 0, 15 * dt}));
  }
  aniGameOverDelay -= dt;
  // A delay of exactly 0 still counts as running, so the end comes on the first frame that takes
  // it below.
  if (aniGameOverDelay >= 0) return;
  show(gameOverSpriteRenderer, gameOverSprites, 0);
  // Nothing stops the fall on the way: with the defaults the figure is roughly 15 units below its
  // start by now. Height and rotation are therefore set outright, while x and z stay.
  if (figure) {
    Transform& t = figure->transform();
    const Vec3 at = t.position();
    t.setPosition({at.x, 0, at.z});
    t.setRotation(Quat::identity());
  }
  aniGameOver = false;
}

// 2.
void Demo::throwGameOver() {
  show(gameOverSpriteRenderer, gameOverSprites, 1);
  aniGameOverDelay = kGameOverSeconds;
  gameOverGravity = 9;
  aniGameOver = true;
  playNext(gameOverSounds, gameOverSoundIndex);
}

// 3.
void Demo::powerUpTimer(float dt) {
  if (!aniPowerUp) return;
  aniPowerUpDelay -= dt;
  if (aniPowerUpDelay >= 0) return;
  show(powerUpSpriteRenderer, powerUpSprites, 0);
  aniPowerUp = false;
}

// 4.
void Demo::showPowerUp() {
  aniPowerUp = true;
  show(powerUpSpriteRenderer, powerUpSprites, 1);
  aniPowerUpDelay = kPowerUpSeconds;
  playNext(powerUpSounds, powerUpSoundIndex);
}

// 5. One frame every 0.05 s; after the last, the idle picture again.
void Demo::coinFrames(float dt) {
  if (!aniCoin) return;
  aniCoinDelay -= dt;
  if (aniCoinDelay >= 0) return;
  // The delay starts afresh instead of carrying the overshoot, and one call moves on by one
  // picture at most. With frames of 0.02 s it goes 0.03, 0.01, -0.01, so each picture lasts 0.06
  // s.
  aniCoinDelay = kCoinFrameSeconds;
  ++coinSpriteIndex;
  // The index grows by one from -1, so it meets the size exactly: four sprites show 0 to 3 and the
  // step to 4 ends the run. An empty list ends on its first step.
  if (coinSpriteIndex == int(coinSprites.size())) {
    aniCoin = false;
    show(coinSpriteRenderer, coinSprites, 0);
  } else {
    show(coinSpriteRenderer, coinSprites, coinSpriteIndex);
  }
}

// 6. The delay is left as the last run ended it, so the first frame comes one frame time later.
void Demo::spinCoin() {
  // The step adds one before it shows, so -1 makes picture 0 the first. With the delay still at
  // its initial 0, the very first run shows it on the next frame.
  coinSpriteIndex = -1;
  aniCoin = true;
  playNext(coinSounds, coinSoundIndex);
}

// 7. One frame every 0.1 s; after the last, nothing.
void Demo::explosionFrames(float dt) {
  if (!aniExplosion) return;
  aniExplosionDelay -= dt;
  if (aniExplosionDelay >= 0) return;
  aniExplosionDelay = kExplosionFrameSeconds;
  ++explosionSpriteIndex;
  // Ends as the coin does, by reaching the list's size, but the renderer is emptied because an
  // explosion has no idle picture.
  if (explosionSpriteIndex == int(explosionSprites.size())) {
    aniExplosion = false;
    clear(explosionSpriteRenderer);
  } else {
    show(explosionSpriteRenderer, explosionSprites, explosionSpriteIndex);
  }
}

// 8.
void Demo::explode() {
  explosionSpriteIndex = -1;
  aniExplosion = true;
  playNext(explosionSounds, explosionSoundIndex);
}

// 9. The floor is height 0 exactly: a hop starts only there, and a fall ends there.
void Demo::hop(float dt, bool keyHeld) {
  // The pull also acts on the floor, where the clamp at the end of this method cancels the move.
  // The limit of -3 keeps the speed from growing while the character stands.
  playerGravity = std::max(playerGravity - gravityMulti * dt, -3.0f);
  GameObject* character = player.get();
  if (!character) return;
  Transform& t = character->transform();
  // Comparing with 0 exactly works because landing writes a literal 0. The picture follows the
  // height before a hop, so the air sprite comes one frame after the key.
  const bool onFloor = t.position().y == 0;
  show(playerSpriteRenderer, playerSprites, onFloor ? 0 : 1);
  if (keyHeld && onFloor) {
    // The small lift takes the character off height 0 even when dt is 0, so a held key cannot
    // start a second hop on the next frame. A speed of 5 against the default pull of 15 peaks
    // after about a third of a second, some 0.8 units up.
    moveUp(*character, 0.01f);
    playerGravity = 5;
    playNext(jumpSounds, jumpSoundIndex);
  }
  // Read again, since a hop has just changed the position.
  const Vec3 at = t.position();
  Vec3 next = at + Vec3{0, playerGravity * dt, 0};
  if (next.y < 0) next = {at.x, 0, at.z};
  t.setPosition(next);
}

// 10. A shot flies while it is in view; out of it, it is destroyed, and its entry goes next frame.
void Demo::flyShots(float dt) {
  // Dead references must go first, because the loop below uses the object of every entry without
  // testing it.
  std::erase_if(shots, [](const ObjectRef& shot) { return !shot; });
  const GameObject* from = laserSpawnPosition.get();
  // The direction is taken anew each frame, so turning the launch point also turns the shots
  // already flying. Without a launch point the step is zero and visible shots stand still.
  const Vec3 step = from ? from->transform().up() * (kLaserSpeed * dt) : Vec3{};
  for (const ObjectRef& shot : shots) {
    GameObject* o = shot.get();
    const SpriteRenderer* r = o->get<SpriteRenderer>();
    if (r && r->isVisible())
      o->transform().setPosition(o->transform().position() + step);
    else
      destroy(shot);
  }
}

// 11.
void Demo::fireShot() {
  const GameObject* from = laserSpawnPosition.get();
  // Leaving here also skips the sound and keeps its index, so a press that fires nothing uses up
  // no clip.
  if (!laserPrefab || !from) return;
  const ObjectRef shot = instantiate(laserPrefab, from->transform().position());
  if (GameObject* o = shot.get()) o->transform().setRotation(from->transform().rotation());
  // The shot is added after flyShots has run, so its first move and first visibility test come on
  // the next frame. An empty reference would be dropped there too.
  shots.push_back(shot);
  playNext(laserSounds, laserSoundIndex);
}

// Plays the clip at the list's index once, then moves the index on, back to 0 after the thirtieth.
void Demo::playNext(const std::vector<std::string>& clips, int& index) {
  if (AudioSource* a = audioSource.get(); a && index >= 0 && index < int(clips.size()))
    a->playOneShot(clips[size_t(index)]);
  // The index moves on even when no clip was played: a list of two clips sounds twice, then stays
  // silent for 28 calls before it starts again.
  index = index + 1 >= kSoundsPerList ? 0 : index + 1;
}

}  // namespace sky
