#pragma once
#include "engine/platform/device.h"

namespace sky {

/// The system's preferred language (SDL_GetPreferredLocales: the first locale); Other when the
/// system names none (as under LANG=C.UTF-8) or one the game does not speak. Needs no SDL_Init.
Language sdlDeviceLanguage();

/// The platform SDL was built for: Windows is a case of its own, Android and iOS are phones.
PlatformKind sdlPlatform();

/// Fills the device's language and platform from the system.
void readSdlDevice(Device& device);

}  // namespace sky
