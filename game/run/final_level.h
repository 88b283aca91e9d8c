#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"

namespace sky {

class Player;

/// The level-complete screen: from the first `Exeute` it stops the player's steering, shows the
/// win particles and fades in its texts and backing image; the trophy shows after 0.5 s, the
/// next-level button after 3 s and the menu button after 3.5 s. It sits on an object of its own, so
/// it carries on after the character is gone; the fades are per frame.
class FinalLevel : public Behaviour {
  SKY_COMPONENT(FinalLevel)
 public:
  Ref<Image> image;
  ObjectRef borrocopter;  // not read
  Ref<Player> player_controller;
  bool is_collision = false;
  ObjectRef level_complete;           // carries a Text
  ObjectRef high_score_text;          // carries a Text
  Ref<VirtualCamera> virtual_camera;  // not read
  ObjectRef menu_buttom;
  ObjectRef next_level_menu;
  ObjectRef shop_menu, follow_Camera;  // not read
  ObjectRef trophy;                    // carries an Image
  Ref<AudioSource> final_game_audio;   // not read
  bool can_show_trophy = false;
  ObjectRef partycles_win;

  /// Starts the screen; called again on every physics step while the dead player holds a new best.
  void Exeute();
  void onFrame() override;
  void describe(Describer& d) override;

  static constexpr float kTextFade = 0.02f;    // alpha per frame
  static constexpr float kImageFade = 0.002f;  // twice a frame, up to the first value not below 0.5

 private:
  Sequence ShowTrophy(float time);
  Sequence ButtomMenu(float time);
  Sequence ButtomNextLevel(float time);
  void fadeImage();
};

}  // namespace sky
