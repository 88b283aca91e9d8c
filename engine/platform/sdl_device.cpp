/*
 * Fills a Device from what SDL reports, turning its locale and platform strings into the engine's
 * enums.
 */
#include "engine/platform/sdl_device.h"

#include <SDL.h>

#include <string_view>

namespace sky {

Language sdlDeviceLanguage() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return Language::Other;
  // SDL ends the list with an entry whose language is null, so an empty list gives Other here.
  const Language language = locales[0].language ? languageFromName(locales[0].language) : Language::Other;
  SDL_free(locales);
  return language;
}

PlatformKind sdlPlatform() {
  const std::string_view name = SDL_GetPlatform();
  if (name == "Windows") return PlatformKind::WindowsDesktop;
  if (name == "Android" || name == "iOS") return PlatformKind::Phone;
  return PlatformKind::Desktop;
}

void readSdlDevice(Device& device) {
  device.setLanguage(sdlDeviceLanguage());
  device.setPlatform(sdlPlatform());
}

}  // namespace sky
