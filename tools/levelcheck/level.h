#pragma once
// The level check's names for the jump model it shares with the bot: one model of a bounce, read
// from the same scene, followed by the same steps.
#include "game/bot/jump_model.h"
#include "game/bot/level_reader.h"

namespace sky::levelcheck {

using bot::Jumper;
using bot::Level;
using bot::readJumper;
using bot::readLevel;
using bot::Rect;
using bot::Span;
using bot::Surface;
using bot::Walking;
using bot::worldBox;

}  // namespace sky::levelcheck
