#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"

namespace sky {

class FinalLevel;
class AD_rewarded_video;

/// The player character: steering, facing, the fall cap, the power-up lifts, the rising and falling
/// sprites, and the run's score (the greatest height reached). Once dead, every physics step also
/// settles the run (best score or the ad counters), fades in the death panel and the music out, and
/// starts the sequences that show the buttons after 1.5 s and the ghost after 3 s.
class Player : public Behaviour {
  SKY_COMPONENT(Player)
 public:
  SKY_FIELD(Ref<FinalLevel>, final_lvl);
  SKY_FIELD(float, movement_speed) = 5;
  SKY_FIELD(Ref<Rigidbody2D>, rb);
  SKY_FIELD(Sprite, go_down_sprite);
  SKY_FIELD(Sprite, go_up_sprite);
  // Falling and rising sprites of skins 1..7, in pairs.
  SKY_FIELD(Sprite, go_down_sprite_1);
  SKY_FIELD(Sprite, go_up_sprite_1);
  SKY_FIELD(Sprite, go_down_sprite_2);
  SKY_FIELD(Sprite, go_up_sprite_2);
  SKY_FIELD(Sprite, go_down_sprite_3);
  SKY_FIELD(Sprite, go_up_sprite_3);
  SKY_FIELD(Sprite, go_down_sprite_4);
  SKY_FIELD(Sprite, go_up_sprite_4);
  SKY_FIELD(Sprite, go_down_sprite_5);
  SKY_FIELD(Sprite, go_up_sprite_5);
  SKY_FIELD(Sprite, go_down_sprite_6);
  SKY_FIELD(Sprite, go_up_sprite_6);
  SKY_FIELD(Sprite, go_down_sprite_7);
  SKY_FIELD(Sprite, go_up_sprite_7);
  SKY_FIELD(float, movement) = 0;
  SKY_FIELD(bool, borrocopter_is_active) = false;
  SKY_FIELD(bool, rocket_is_active) = false;
  SKY_FIELD(ObjectRef, head);
  SKY_FIELD(bool, can_move) = true;
  SKY_FIELD(bool, deadth) = false;
  SKY_FIELD(bool, noDamage) = false;
  SKY_FIELD(bool, sound_dead) = true;
  SKY_FIELD(ObjectRef, retry_butttom);
  SKY_FIELD(ObjectRef, menu_buttom);
  SKY_FIELD(ObjectRef, shop_buttom);
  SKY_FIELD(ObjectRef, annoucement_buttom);
  SKY_FIELD(ObjectRef, Score_1);
  SKY_FIELD(ObjectRef, Score_2);
  SKY_FIELD(ObjectRef, normal_annoucement);
  SKY_FIELD(ObjectRef, character);
  SKY_FIELD(ObjectRef, ghost);
  SKY_FIELD(Ref<ParticleSystem>, particle_jump);
  SKY_FIELD(Ref<AudioSource>, audio_dead);
  SKY_FIELD(ObjectRef, partycles_dead);
  SKY_FIELD(ObjectRef, FinalGround);
  SKY_FIELD(ObjectRef, final_panel);
  SKY_FIELD(ObjectRef, Button_Pause);
  SKY_FIELD(bool, activateGiro) = false;
  SKY_FIELD(float, lastScore) = 0;
  SKY_FIELD(Ref<AudioSource>, sound);
  SKY_FIELD(Ref<AD_rewarded_video>, ads_);
  SKY_FIELD(int, replays) = 0;
  SKY_FIELD(int, normal_ad) = 0;

  void onStart() override;
  /// Gathers the finger's movement of frames that have no physics step.
  void onFrame() override;
  void onPhysicsStep() override;

  static constexpr float kFallCap = -12;
  static constexpr float kMaxHorizontal = 30;
  static constexpr float kButtonsAfter = 1.5f, kGhostAfter = 3.0f;   // seconds after the death
  static constexpr float kPanelFade = 0.01f;                         // alpha a step, up to 0.5
  static constexpr float kMusicFade = 0.002f, kMusicFloor = 0.012f;  // volume a step
  static constexpr float kNearMiss = 100;  // below the best by less than this counts for the offer

 private:
  // The finger's movement since the last physics step, in pixels of a 1080-wide screen, and the
  // frame time it was gathered over. Steps share it in proportion to time while the finger moves.
  struct Drag {
    float pixels = 0;
    double seconds = 0;
    bool moved = false;      // the first touch moved since the pool was last emptied
    bool movingNow = false;  // ... in the latest frame gathered
    uint64_t frame = ~uint64_t(0);
  };
  void gatherDrag();
  bool takeDrag(float& pixels);
  float referencePixelsPerPixel() const;
  void steer();
  void face();
  void showSprite(float vy);
  float verticalVelocity(float vy) const;
  bool pickSkin(int index);
  // The death branch: every physics step while `deadth` is set, until the object is destroyed.
  void deathBranch();
  void settleScore();
  Sequence ShowButtoms(float time);
  Sequence Buttoms(float time);
  Sequence ShowGhost(float time);

  Drag drag_;
};

}  // namespace sky
