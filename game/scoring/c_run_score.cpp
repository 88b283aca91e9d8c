/*
 * Copies the player's lastScore, rounded for display, into the text beside it while both exist.
 */
#include "game/scoring/c_run_score.h"

#include "engine/render/text.h"
#include "game/run/player.h"
#include "game/scoring/display_rounding.h"

namespace sky {

void C_RunScore::onFrame() {
  const Player* p = player.get();
  Text* t = gameObject().get<Text>();
  if (p && t) t->text = displayScore(p->lastScore);
}

}  // namespace sky
