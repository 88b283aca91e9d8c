/*
 * Runs the level-complete screen from two flags and three timed sequences. Exeute raises
 * is_collision, which lets onFrame fade the texts and backing image; ShowTrophy raises
 * can_show_trophy later, which starts the trophy's own fade. Neither flag is lowered here, so a
 * repeated Exeute starts further sequences that only set what is already set.
 */
#include "game/run/final_level.h"

#include "engine/render/text.h"
#include "game/common/sounds.h"
#include "game/run/player.h"

namespace sky {

namespace {
void activate(const ObjectRef& ref) {
  if (GameObject* o = ref.get()) o->setActive(true);
}
void addTextAlpha(const ObjectRef& ref, float amount) {
  if (GameObject* o = ref.get())
    if (Text* t = o->get<Text>()) t->color.a += amount;
}
}  // namespace

void FinalLevel::describe(Describer& d) {
  d.field("image", image);
  d.field("borrocopter", borrocopter);
  d.field("player_controller", player_controller);
  d.field("is_collision", is_collision);
  d.field("level_complete", level_complete);
  d.field("high_score_text", high_score_text);
  d.field("virtual_camera", virtual_camera);
  d.field("menu_buttom", menu_buttom);
  d.field("next_level_menu", next_level_menu);
  d.field("shop_menu", shop_menu);
  d.field("follow_Camera", follow_Camera);
  d.field("trophy", trophy);
  d.field("final_game_audio", final_game_audio);
  d.field("can_show_trophy", can_show_trophy);
  d.field("partycles_win", partycles_win);
}

void FinalLevel::Exeute() {
  startSequence(ButtomMenu(3.5f));
  startSequence(ButtomNextLevel(3.0f));
  startSequence(ShowTrophy(0.5f));
  is_collision = true;
  // With can_move off, Player's physics step sets the sideways speed to 0 and no longer turns the
  // character.
  if (Player* p = player_controller.get()) p->can_move = false;
  activate(partycles_win);
}

void FinalLevel::onFrame() {
  if (can_show_trophy) {
    activate(trophy);
    if (GameObject* o = trophy.get())
      if (Image* img = o->get<Image>()) img->color.a += kTextFade;
  }
  // From alpha 0, the texts reach 1 after about 50 frames, and the image, raised by 0.004 a frame
  // over its two calls, reaches 0.5 after about 125.
  if (is_collision) {
    addTextAlpha(level_complete, kTextFade);
    fadeImage();
    addTextAlpha(high_score_text, kTextFade);
    fadeImage();
  }
}

// The limit is tested before each addition, so the last one may land slightly above 0.5.
void FinalLevel::fadeImage() {
  if (Image* img = image.get(); img && img->color.a < 0.5f) img->color.a += kImageFade;
}

Sequence FinalLevel::ShowTrophy(float time) {
  co_await wait(time);
  // Must be tested before the flag is set below, or the sound would never play.
  if (!can_show_trophy) sounds::play(*this, sounds::kNewBest);  // the first of the death's repeats
  can_show_trophy = true;
}

Sequence FinalLevel::ButtomMenu(float time) {
  co_await wait(time);
  activate(menu_buttom);
}

Sequence FinalLevel::ButtomNextLevel(float time) {
  co_await wait(time);
  activate(next_level_menu);
}

}  // namespace sky
