/*
 * Feeds the score, coin, skin and progress displays by polling a tracked object's height or the
 * saved store. The two height displays keep a running maximum in lastScore, which starts at 0 for
 * one and at the saved best for the other. Nothing here writes to the store.
 */
#include "game/scoring/score_displays.h"

#include "game/common/keys.h"
#include "game/scoring/display_rounding.h"

namespace sky {

namespace {
void show(Ref<Text>& text, float height) {
  if (Text* t = text.get()) t->text = displayScore(height);
}
void showOwn(Behaviour& b, const std::string& content) {
  if (Text* t = b.gameObject().get<Text>()) t->text = content;
}
}  // namespace

// ---- S_U_Score ----

void S_U_Score::onStart() {
  score = gameObject().get<Text>();
  lastScore = 0;
}

void S_U_Score::onFrame() {
  GameObject* tracked = pos.get();
  if (!tracked) return;
  const float y = tracked->transform().position().y;
  // A drop from 15.5 to 12.4 keeps showing 16, since the half rounds to the even neighbour.
  if (lastScore >= y) {
    show(score, lastScore);
  } else {
    show(score, y);
    lastScore = y;
  }
}

// ---- S_U_HighScore ----

void S_U_HighScore::onStart() {
  high_score = gameObject().get<Text>();
  // Read once, so a best saved later in the scene does not move this threshold.
  lastScore = engine().store().getFloat(keys::kPlayerScore, 0.0f);
}

void S_U_HighScore::onFrame() {
  GameObject* tracked = pos.get();
  if (!tracked) return;
  const float y = tracked->transform().position().y;
  // Exactly equalling the best does not count as beating it, so the colour stays.
  if (lastScore >= y) {
    show(high_score, lastScore);
    return;
  }
  // Red written as 255, as the design has it; colours clamp when drawn.
  if (Text* t = high_score.get()) t->color = {255, 0, 0, t->color.a};
  show(high_score, y);
  lastScore = y;
}

// ---- S_S_score, S_S_Fruit ----

void S_S_score::onStart() {
  showOwn(*this, displayScore(engine().store().getFloat(keys::kPlayerScore, 0.0f)));
}

void S_S_Fruit::onFrame() { showOwn(*this, std::to_string(engine().store().getInt(keys::kPlayerCoins, 0))); }

// ---- S_P_Death_Skin ----

void S_P_Death_Skin::onFrame() {
  const Sprite* skins[] = {&Skin_1, &Skin_2, &Skin_3, &Skin_4, &Skin_5, &Skin_6, &Skin_7};
  const int index = engine().store().getInt(keys::kPlayerSkin, 0);
  // Must come before the lookup: stored indices count from 0, so 0 picks Skin_1 and 6 picks
  // Skin_7.
  if (index < 0 || index > 6) return;
  if (Image* image = gameObject().get<Image>()) image->sprite = *skins[index];
}

// ---- SliderLevelScript ----

void SliderLevelScript::onStart() {
  Slider* s = slider.get();
  if (GameObject* end = end_level.get(); s && end) s->setMaxValue(end->transform().position().y);
}

void SliderLevelScript::onFrame() {
  GameObject* tracked = player.get();
  if (!tracked) return;  // the character is gone after its death
  current_points = tracked->transform().position().y;
  if (Slider* s = slider.get()) s->setValue(current_points);
}

}  // namespace sky
