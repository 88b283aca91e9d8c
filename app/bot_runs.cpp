/*
 * Plays the run scene with a bot as the input source and measures how it went. playBotRun sets the
 * seed, stored score and scripted input before the scene loads, then playFrames steps a fixed
 * clock and looks at the player after each frame. When the player has died, causeOfDeath searches
 * the world for what did it.
 */
#include "app/bot_runs.h"

#include <cctype>

#include "app/app_loop.h"
#include "game/bot/bot_input.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/levelgen/proceudal_platforms.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"

namespace sky {

namespace {
constexpr int kRunScene = 1;
constexpr float kBounce = 1.0f;  // the vertical velocity grew this much between two frames: a landing
}  // namespace

// The first flagged object in the walk gives the cause; later ones return at once. A zone whose
// parent is not tagged as an enemy gives its own name in lower case, so "Saw" becomes "saw".
std::string causeOfDeath(World& world) {
  std::string cause;
  world.forEach([&](GameObject& o) {
    if (!cause.empty()) return;
    if (const PlayerDeath* bottom = o.get<PlayerDeath>(); bottom && bottom->is_collision) {
      cause = "fell";
    } else if (const DeathZone* zone = o.get<DeathZone>(); zone && zone->is_collision) {
      const GameObject* carrier = o.parent();
      cause = carrier && carrier->compareTag(tags::kAnimalEnemy) ? "enemy" : o.name();
    }
  });
  for (char& c : cause) c = char(std::tolower(static_cast<unsigned char>(c)));
  return cause;
}

namespace {
BotRun playFrames(App& app, bot::BotInput& bot, const BotRunLimits& limits) {
  Engine& e = *app.engine;
  BotRun run;
  FixedClock clock;
  AppLoop loop(e, clock, &bot);
  loop.setPauseOnFocusLoss(false);  // nobody looks away from a bot's run
  if (app.load(kRunScene).empty()) {
    const ObjectRef body(e.world().find(tags::kPlayerName));
    float vy = 0;
    while (run.seconds < limits.seconds) {
      loop.step();
      run.seconds += FixedClock::kFrame;
      const Player* player = body ? body->get<Player>() : nullptr;
      if (!player) break;
      run.height = player->lastScore;
      if (player->deadth) {
        run.death = causeOfDeath(e.world());
        break;
      }
      if (run.height >= limits.height) break;
      const float now = body->get<Rigidbody2D>()->velocity().y;
      // From -9 to 10 is a gain of 19, so the spot is recorded; slowing from 5 to 4.8 in flight is
      // not.
      if (now > vy + kBounce) {
        run.landedX = body->transform().position().x;
        run.landedY = body->transform().position().y;
      }
      vy = now;
    }
  }
  return run;
}
}  // namespace

BotRun playBotRun(App& app, uint32_t seed, bool ruleSetB, const BotRunLimits& limits,
                  const std::function<void(bot::BotInput&)>& setUp) {
  Engine& e = *app.engine;
  e.random().setSeed(seed);
  e.store().setFloat(keys::kPlayerScore, ruleSetB ? 2 * proceudal_platforms::kRuleSetBAbove : 0.0f);
  app.scripted = ScriptedInput{};
  bot::BotInput bot(e, &app.scripted);
  if (setUp) setUp(bot);
  BotRun run = playFrames(app, bot, limits);
  // The loop's destructor has already left the engine without a source, so later frames would get
  // no input without this line.
  e.input().setSource(&app.scripted);  // the bot goes with this call
  return run;
}

}  // namespace sky
