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
  SKY_FIELD(Ref<Image>, image);
  SKY_FIELD(ObjectRef, borrocopter);  // not read
  SKY_FIELD(Ref<Player>, player_controller);
  SKY_FIELD(bool, is_collision) = false;
  SKY_FIELD(ObjectRef, level_complete);           // carries a Text
  SKY_FIELD(ObjectRef, high_score_text);          // carries a Text
  SKY_FIELD(Ref<VirtualCamera>, virtual_camera);  // not read
  SKY_FIELD(ObjectRef, menu_buttom);
  SKY_FIELD(ObjectRef, next_level_menu);
  SKY_FIELD(ObjectRef, shop_menu);                // not read
  SKY_FIELD(ObjectRef, follow_Camera);            // not read
  SKY_FIELD(ObjectRef, trophy);                   // carries an Image
  SKY_FIELD(Ref<AudioSource>, final_game_audio);  // not read
  SKY_FIELD(bool, can_show_trophy) = false;
  SKY_FIELD(ObjectRef, partycles_win);

  /// Starts the screen; called again on every physics step while the dead player holds a new best.
  void Exeute();
  void onFrame() override;

  static constexpr float kTextFade = 0.02f;    // alpha per frame
  static constexpr float kImageFade = 0.002f;  // twice a frame, up to the first value not below 0.5

 private:
  Sequence ShowTrophy(float time);
  Sequence ButtomMenu(float time);
  Sequence ButtomNextLevel(float time);
  void fadeImage();
};

}  // namespace sky
