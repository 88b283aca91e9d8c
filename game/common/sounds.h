#pragma once
// The scenes' shared sound objects for the events a player causes or meets, by name, and the call
// that plays one. Each carries an effect source like any other, so the effects switch reaches it.
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace sky::sounds {

inline constexpr const char* kHatTaken = "HatSound";
inline constexpr const char* kRocketTaken = "RocketSound";
inline constexpr const char* kShieldTaken = "ShieldSound";
inline constexpr const char* kPowerEnding = "PowerEndingSound";  // the last second of a power-up
inline constexpr const char* kFireCaught = "FireSound";
inline constexpr const char* kNewBest = "NewBestSound";
inline constexpr const char* kPauseCard = "PauseCardSound";
inline constexpr const char* kBought = "BuySound";
inline constexpr const char* kRefused = "RefuseSound";  // a price the purse cannot pay

/// Plays the sound object of that name once; nothing when the scene has none.
inline void play(Component& from, const char* name) {
  if (GameObject* o = from.engine().world().find(name))
    if (AudioSource* s = o->get<AudioSource>()) s->play();
}

}  // namespace sky::sounds
