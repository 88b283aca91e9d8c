#include "app/web_feel.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "game/common/keys.h"
#include "game/menus/scene_flow.h"
#include "game/platforms/animal_enemy.h"
#include "game/run/player.h"

namespace sky {

namespace {
constexpr int kEffectsOff = 1;
}

void WebFeel::update(Engine& engine, bool hidden) {
  const bool effects = engine.store().getInt(keys::kEffects, 0) != kEffectsOff;
  feelPlayer(engine, effects);
  feelStomps(engine, effects);
  // Awake while a run plays: not paused (time frozen), not over, not in the background.
  keepAwake(!hidden && player_ && !dead_ && engine.activeScene() == scenes::kRun &&
            engine.time().timeScale() > 0);
}

// A death and a pickup are the player's own flags turning on; a new player (a new run) starts
// from its flags as they are.
void WebFeel::feelPlayer(Engine& engine, bool effects) {
  const auto& players = engine.world().componentsOf<Player>();
  const auto* player = players.empty() ? nullptr : static_cast<const Player*>(players.front());
  const bool dead = player && player->deadth;
  const bool powered =
      player && (player->borrocopter_is_active || player->rocket_is_active || player->noDamage);
  if (player && player == player_ && effects) {
    if (dead && !dead_)
      vibrate(kDeathPattern);
    else if (powered && !powered_)
      vibrate(kPickupPattern);
  }
  player_ = player;
  dead_ = dead;
  powered_ = powered;
}

// An enemy stomped on is one whose death part says so; each is felt once.
void WebFeel::feelStomps(Engine& engine, bool effects) {
  std::vector<const Component*> now;
  bool fresh = false;
  for (const Component* c : engine.world().componentsOf<AnimalEnemyDeath>()) {
    if (!static_cast<const AnimalEnemyDeath*>(c)->is_dead) continue;
    now.push_back(c);
    fresh = fresh || std::find(stomped_.begin(), stomped_.end(), c) == stomped_.end();
  }
  if (fresh && effects) vibrate(kStompPattern);
  stomped_ = std::move(now);
}

void WebFeel::vibrate(const char* pattern) {
  ++vibrations_;
  EM_ASM({ Module.skyhopVibrate(JSON.parse(UTF8ToString($0))); }, pattern);
}

void WebFeel::keepAwake(bool on) {
  if (on == awake_) return;
  awake_ = on;
  EM_ASM({ Module.skyhopKeepAwake($0 != 0); }, on);
}

}  // namespace sky
