#pragma once
// The settings store's keys: the game's only state that outlives a scene or a restart.
// Each key has one type; reads pass the default noted beside it.

namespace sky::keys {

// Integers
inline constexpr const char* kPlayerCoins = "Player Coins";  // purse, 0 or more
inline constexpr const char* kReplays = "replays";           // paces the rewarded-video offer (shown at 3)
inline constexpr const char* kNormalAd = "normal_ad";        // deaths without a new best, 0..7 (ad at 6)
inline constexpr const char* kPlayerSkin = "Player_Skin";    // selected skin index 0..6
// Bought flags of skins 2..7 (skin indices 1..6): exactly 1 means bought.
inline constexpr const char* kSkinLocked[6] = {"Player_Skin_2_Locked", "Player_Skin_3_Locked",
                                               "Player_Skin_4_Locked", "Player_Skin_5_Locked",
                                               "Player_Skin_6_Locked", "Player_Skin_7_Locked"};
inline constexpr const char* kPower1Count = "Power_1_Count";  // propeller-hat upgrades 0..10
inline constexpr const char* kPower2Count = "Power_2_Count";  // shield upgrades 0..10
inline constexpr const char* kPower3Count = "Power_3_Count";  // rocket upgrades 0..10
inline constexpr const char* kEffects = "EFFECTS";            // 0 never set, 1 off, 2 on
inline constexpr const char* kMusic = "MUSIC";                // 0 never set, 1 off, 2 on
inline constexpr const char* kInput = "Input";                // 0 touch pad, 1 accelerometer
inline constexpr const char* kLanguage = "LANGUAGE";          // 0 not chosen, 1 fr, 2 en, 3 es, 4 de
inline constexpr const char* kGraphics = "GRAPHICS";          // 0 not chosen, 1 high, 2 low
inline constexpr const char* kTutorial = "Tutorial";          // 1 once the tutorial was shown

// Floats
inline constexpr const char* kPlayerScore = "Player Score";  // best height; 0.0 = no score yet
// Duration multipliers: 0.0 = not initialised (the pickup stores 1.0); the shop reads them with 1.0.
inline constexpr const char* kBorrocopterMultiplier = "Borrocopter multiplier";
inline constexpr const char* kInvulnerableMultiplier = "Invulnerable multiplier";
inline constexpr const char* kRocketMultiplier = "Rocket multiplier";

}  // namespace sky::keys
