/*
 * Holds the exact strings by which code and scene data refer to the same thing: object tags, names
 * and one path in sky::tags, animator parameter names in sky::params. The compiler cannot check
 * them against the scenes, so a value changed here must be changed there too, letter for letter.
 */
#pragma once
// Tags and names the scenes supply and the behaviours look up or compare.

namespace sky::tags {

inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kPlayerName = "Player_Blue";
inline constexpr const char* kDeathPlayerZone = "DeathPlayerZone";
inline constexpr const char* kDeathPanel = "DeathPanel";
inline constexpr const char* kWall = "Wall";
inline constexpr const char* kLeftWall = "LeftWall";
inline constexpr const char* kAnimalEnemy = "AnimalEnemy";
inline constexpr const char* kJumpSound = "JumpSound";
inline constexpr const char* kJumperSound = "JumperSound";
inline constexpr const char* kMusicMenu = "MusicMenu";
inline constexpr const char* kEffectSound = "EffectSound";
inline constexpr const char* kAdManager = "Ad_manger";
// Names an object by its place under two parents, so renaming either parent calls for a change
// here as well.
inline constexpr const char* kCoinsTextPath = "Canvas/HUD/CoinsText";

}  // namespace sky::tags

namespace sky::params {

// Animator boolean parameters.
inline constexpr const char* kPlayerHit = "PlayerHit";
inline constexpr const char* kActivateJumper = "ActivateJumper";
inline constexpr const char* kDead = "Dead";
inline constexpr const char* kSpikesIn = "SpikesIn";
inline constexpr const char* kIsOn = "isOn";

}  // namespace sky::params
