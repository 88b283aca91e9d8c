#pragma once
// Seeded runs of the run scene played by the bot, headless: the long checks and the bot's figures.
#include <cstdint>
#include <functional>
#include <string>

#include "app/setup.h"

namespace sky {

/// How one bot run went.
struct BotRun {
  float height = 0;   // the run's score: the greatest height reached
  std::string death;  // what ended it: "fell", "saw", "enemy", another hazard's name; "" = no death
  float landedX = 0;  // the player's object at its last landing
  float landedY = 0;
  double seconds = 0;  // game time
};

/// What a run is played for.
struct BotRunLimits {
  float height = 1e9f;    // stop on reaching this height
  double seconds = 1800;  // stop after this much game time
};

namespace bot {
class BotInput;
}

/// Plays one run of the run scene with the bot steering through the input path: the random source
/// seeded by `seed`, the stored best score 0 (rule set A) or above 60 (rule set B), at 60 frames a
/// second until the player dies or a limit is reached. `setUp` may change how the bot plays before
/// the run. The app's input source is put back after.
BotRun playBotRun(App& app, uint32_t seed, bool ruleSetB, const BotRunLimits& limits = {},
                  const std::function<void(bot::BotInput&)>& setUp = {});

/// What killed the player: the death zone that marked it ("fell" for the bottom zone, "enemy" for an
/// enemy's harm, else the hazard's object name); "" when nothing did.
std::string causeOfDeath(World& world);

}  // namespace sky
