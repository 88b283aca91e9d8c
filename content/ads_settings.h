#pragma once
// The advertising service's settings for this game: the identifier the service issued and whether
// to ask for test ads. Release builds set their own here.

namespace sky::ads_settings {

inline constexpr const char* kGameId = "skyhop-local-0001";
inline constexpr bool kTestMode = true;

}  // namespace sky::ads_settings
