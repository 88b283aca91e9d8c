#include "game/run/player.h"

#include <algorithm>
#include <climits>

#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"
#include "game/run/final_level.h"

namespace sky {

void Player::describe(Describer& d) {
  d.field("final_lvl", final_lvl);
  d.field("movement_speed", movement_speed);
  d.field("rb", rb);
  d.field("go_down_sprite", go_down_sprite);
  d.field("go_up_sprite", go_up_sprite);
  d.field("go_down_sprite_1", go_down_sprite_1);
  d.field("go_up_sprite_1", go_up_sprite_1);
  d.field("go_down_sprite_2", go_down_sprite_2);
  d.field("go_up_sprite_2", go_up_sprite_2);
  d.field("go_down_sprite_3", go_down_sprite_3);
  d.field("go_up_sprite_3", go_up_sprite_3);
  d.field("go_down_sprite_4", go_down_sprite_4);
  d.field("go_up_sprite_4", go_up_sprite_4);
  d.field("go_down_sprite_5", go_down_sprite_5);
  d.field("go_up_sprite_5", go_up_sprite_5);
  d.field("go_down_sprite_6", go_down_sprite_6);
  d.field("go_up_sprite_6", go_up_sprite_6);
  d.field("go_down_sprite_7", go_down_sprite_7);
  d.field("go_up_sprite_7", go_up_sprite_7);
  d.field("movement", movement);
  d.field("borrocopter_is_active", borrocopter_is_active);
  d.field("rocket_is_active", rocket_is_active);
  d.field("head", head);
  d.field("can_move", can_move);
  d.field("deadth", deadth);
  d.field("noDamage", noDamage);
  d.field("sound_dead", sound_dead);
  d.field("retry_butttom", retry_butttom);
  d.field("menu_buttom", menu_buttom);
  d.field("shop_buttom", shop_buttom);
  d.field("annoucement_buttom", annoucement_buttom);
  d.field("Score_1", Score_1);
  d.field("Score_2", Score_2);
  d.field("normal_annoucement", normal_annoucement);
  d.field("character", character);
  d.field("ghost", ghost);
  d.field("particle_jump", particle_jump);
  d.field("audio_dead", audio_dead);
  d.field("partycles_dead", partycles_dead);
  d.field("FinalGround", FinalGround);
  d.field("final_panel", final_panel);
  d.field("Button_Pause", Button_Pause);
  d.field("activateGiro", activateGiro);
  d.field("lastScore", lastScore);
  d.field("sound", sound);
  d.field("ads_", ads_);
  d.field("replays", replays);
  d.field("normal_ad", normal_ad);
}

void Player::onStart() {
  rb = gameObject().get<Rigidbody2D>();
  Store& store = engine().store();
  activateGiro = store.getInt(keys::kInput, 0) == 1;
  engine().input().setGyroEnabled(activateGiro);
  pickSkin(store.getInt(keys::kPlayerSkin, 0));
  noDamage = false;
  lastScore = 0;
  replays = store.getInt(keys::kReplays, 0);
  normal_ad = store.getInt(keys::kNormalAd, 0);
}

// Index 0 takes pair 1 ... index 6 pair 7. Any other value, or a pair without sprites (an edited
// or damaged save), takes the first skin: the character is never invisible.
bool Player::pickSkin(int index) {
  const std::pair<Sprite*, Sprite*> pairs[] = {
      {&go_down_sprite_1, &go_up_sprite_1}, {&go_down_sprite_2, &go_up_sprite_2},
      {&go_down_sprite_3, &go_up_sprite_3}, {&go_down_sprite_4, &go_up_sprite_4},
      {&go_down_sprite_5, &go_up_sprite_5}, {&go_down_sprite_6, &go_up_sprite_6},
      {&go_down_sprite_7, &go_up_sprite_7}};
  if (index < 0 || index >= 7 || !*pairs[index].first || !*pairs[index].second) index = 0;
  go_down_sprite = *pairs[index].first;
  go_up_sprite = *pairs[index].second;
  return true;
}

void Player::onPhysicsStep() {
  movement = 0;
  steer();
  if (can_move) face();
  Rigidbody2D* body = rb.get();
  if (!body) return;
  const Vec2 v = body->velocity();
  const float horizontal = can_move ? movement * deltaTime() : 0.0f;
  showSprite(v.y);
  const float vertical = verticalVelocity(v.y);
  body->setVelocity({std::clamp(horizontal, -kMaxHorizontal, kMaxHorizontal), vertical});
  const float y = gameObject().transform().position().y;
  if (y >= lastScore) lastScore = y;
  if (deadth) deathBranch();
}

void Player::onFrame() { gatherDrag(); }

// Once per frame, whether the frame's first look comes from a physics step or from the frame handler.
void Player::gatherDrag() {
  const Time& t = time();
  if (t.frameCount == drag_.frame) return;
  drag_.frame = t.frameCount;
  drag_.movingNow = false;
  if (!(t.frameDelta > 0)) return;  // frozen time steers nothing
  drag_.seconds += t.frameDelta;
  const Input& input = engine().input();
  if (input.touchCount() == 0 || input.getTouch(0).phase != TouchPhase::Moved) return;
  drag_.pixels += input.getTouch(0).deltaPosition.x * referencePixelsPerPixel();
  drag_.moved = drag_.movingNow = true;
}

// This step's share of the gathered movement: its part of the gathered time while the finger is
// still moving (so several steps in one long frame move alike), else all that is left. True when
// the finger moved since the pool was last emptied.
bool Player::takeDrag(float& pixels) {
  gatherDrag();
  const double step = deltaTime();
  const bool moved = drag_.moved;
  const double share = drag_.movingNow && drag_.seconds > step ? step / drag_.seconds : 1.0;
  pixels = float(drag_.pixels * share);
  drag_.seconds = std::max(0.0, drag_.seconds - step);
  if (share < 1.0) {
    drag_.pixels -= pixels;
  } else {
    drag_.pixels = 0;
    drag_.moved = false;
  }
  return moved;
}

// Touch movement is counted in pixels of a 1080-wide screen, so a drag across the same part of any
// screen steers alike.
float Player::referencePixelsPerPixel() const {
  const RenderSystem* render = engine().system<RenderSystem>();
  const int width = render ? render->screen().width : Screen{}.width;
  return Canvas::kReferenceWidth / float(width > 0 ? width : 1);
}

void Player::steer() {
  float dragPixels = 0;
  const bool dragged = takeDrag(dragPixels);
  const Input& input = engine().input();
  // Tilt steers only where there is something to tilt; elsewhere the keys and the drag do.
  if (input.tiltSteers()) {
    movement = input.acceleration().x * (movement_speed * 30);
    return;
  }
  movement = input.getAxis("Horizontal") * movement_speed * 10;
  if (dragged) movement = dragPixels * movement_speed;
}

// The quaternion's y component itself becomes 180 or 0; the transform normalises it.
void Player::face() {
  if (movement <= 0.5f && movement >= -0.5f) return;
  Quat q = gameObject().transform().rotation();
  q.y = movement > 0.5f ? 0.0f : 180.0f;
  gameObject().transform().setRotation(q);
}

void Player::showSprite(float vy) {
  SpriteRenderer* renderer = gameObject().get<SpriteRenderer>();
  if (vy < 0) {
    if (renderer) renderer->sprite = go_down_sprite;
    if (ParticleSystem* p = particle_jump.get()) p->stop();
  } else if (vy > 0) {
    if (renderer) renderer->sprite = go_up_sprite;
    if (ParticleSystem* p = particle_jump.get(); p && !p->isEmitting()) p->play();
  }
}

float Player::verticalVelocity(float vy) const {
  float v = vy < kFallCap ? kFallCap : vy;
  if (borrocopter_is_active) v = 300 * deltaTime();
  if (rocket_is_active) v = 700 * deltaTime();
  return v;
}

// ---- the death branch ----

namespace {
void setActive(const ObjectRef& ref, bool on) {
  if (GameObject* o = ref.get()) o->setActive(on);
}
// A counter from the store may hold anything: it never wraps around.
int plusOne(int counter) { return counter == INT_MAX ? counter : counter + 1; }
}  // namespace

// Repeated every step while dead: each write repeats the same value, computed from the copies of the
// counters taken on start, never from the store.
void Player::deathBranch() {
  settleScore();
  if (Rigidbody2D* body = rb.get()) body->setVelocity({0, 0});
  startSequence(ShowButtoms(kButtonsAfter));
  startSequence(Buttoms(kButtonsAfter));
  startSequence(ShowGhost(kGhostAfter));
  if (GameObject* panel = final_panel.get()) {
    panel->setActive(true);
    if (Image* img = panel->get<Image>(); img && img->color.a < 0.5f) img->color.a += kPanelFade;
  }
  if (sound_dead) {
    const int effects = engine().store().getInt(keys::kEffects, 0);
    if (AudioSource* a = audio_dead.get(); a && (effects == 2 || effects == 0)) a->play();
    sound_dead = false;
  }
  setActive(Score_1, false);
  setActive(Score_2, false);
  if (AudioSource* music = sound.get(); music && music->volume() > kMusicFloor)
    music->setVolume(music->volume() - kMusicFade);
}

// A new best score (or the first score) goes to the store and the level-complete screen; any other
// death counts for the ad pacing.
void Player::settleScore() {
  Store& store = engine().store();
  const float h = lastScore;
  const float best = store.getFloat(keys::kPlayerScore, 0.0f);
  FinalLevel* finish = final_lvl.get();
  if (best == 0.0f) {
    if (h >= 0) store.setFloat(keys::kPlayerScore, h);
    if (finish) finish->Exeute();
  } else if (h >= best) {
    store.setFloat(keys::kPlayerScore, h);
    if (finish) {
      store.setInt(keys::kReplays, plusOne(replays));
      finish->Exeute();
    }
  } else {
    const float shortBy = best - h;
    if (shortBy > 0 && shortBy < kNearMiss) store.setInt(keys::kReplays, plusOne(replays));
    if (replays >= 5) store.setInt(keys::kReplays, 0);
    store.setInt(keys::kNormalAd, normal_ad < 7 ? normal_ad + 1 : 0);
    setActive(partycles_dead, true);
  }
}

Sequence Player::ShowButtoms(float time) {
  co_await wait(time);
  setActive(retry_butttom, true);
  setActive(menu_buttom, true);
  setActive(shop_buttom, true);
  Store& store = engine().store();
  if (GameObject* offer = annoucement_buttom.get(); offer && store.getInt(keys::kReplays, 0) == 3) {
    offer->setActive(true);
    // Read before the offer's own start has run: the value the scene set.
    if (DeActivate_ad* gate = offer->get<DeActivate_ad>(); gate && !gate->canBeActive)
      destroy(annoucement_buttom);
  }
  if (GameObject* ad = normal_annoucement.get(); ad && store.getInt(keys::kNormalAd, 0) == 6) {
    if (AD_Normal* interstitial = ad->get<AD_Normal>()) interstitial->ShowInterstitialAd();
    destroy(normal_annoucement);
  }
  if (SpriteRenderer* renderer = gameObject().get<SpriteRenderer>()) renderer->setEnabled(false);
}

Sequence Player::Buttoms(float time) {
  co_await wait(time);
  setActive(character, true);
  setActive(FinalGround, true);
  setActive(Button_Pause, false);
}

// Destroying its own object ends the branch and every sequence of the player.
Sequence Player::ShowGhost(float time) {
  co_await wait(time);
  setActive(ghost, true);
  destroy(ObjectRef(gameObject()));
}

}  // namespace sky
