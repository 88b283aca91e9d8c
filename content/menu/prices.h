#pragma once
// What the shop asks, in coins. A coin sits on about one platform in four, some 0.17 coins per unit
// of height, so a first run to the level's end (50) passes about 8 and a player keeps roughly half
// of what a run passes: the first skin comes after three or four runs, the last after some
// dozens. An upgrade's k-th level costs k × its base price (55 × base for all ten).

namespace sky::prices {

inline constexpr int kSkins[6] = {25, 50, 80, 120, 160, 220};  // skins 2..7
inline constexpr int kPowerBase[3] = {10, 12, 15};             // hat, shield, rocket

}  // namespace sky::prices
