/*
 * Translates languages and platforms between their enums and text names. An unknown language name
 * becomes Other, while an unknown platform name is reported as false and leaves the caller's value
 * as it was.
 */
#include "engine/platform/device.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sky {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned char because tolower is undefined for negative char values, which
  // bytes outside ASCII can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}
}  // namespace

Language languageFromName(std::string_view name) {
  const std::string n = lower(name);
  auto is = [&](const char* full, const char* code) {
    // The code must be the whole name or end at a separator: "fr" and "fr_FR" are French, "fry" is
    // not.
    const bool hasCode =
        n.rfind(code, 0) == 0 && (n.size() == 2 || n[2] == '_' || n[2] == '-' || n[2] == '.');
    return n == full || hasCode;
  };
  if (is("french", "fr")) return Language::French;
  if (is("english", "en")) return Language::English;
  if (is("spanish", "es")) return Language::Spanish;
  if (is("german", "de")) return Language::German;
  return Language::Other;
}

const char* languageName(Language language) {
  switch (language) {
    case Language::French:
      return "French";
    case Language::English:
      return "English";
    case Language::Spanish:
      return "Spanish";
    case Language::German:
      return "German";
    case Language::Other:
      return "Other";
  }
  return "Other";
}

// The comparison is case-sensitive, unlike languageFromName: "Phone" is refused.
bool platformFromName(std::string_view name, PlatformKind& out) {
  if (name == "desktop")
    out = PlatformKind::Desktop;
  else if (name == "windows-desktop")
    out = PlatformKind::WindowsDesktop;
  else if (name == "phone")
    out = PlatformKind::Phone;
  else
    return false;
  return true;
}

const char* platformName(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Desktop:
      return "desktop";
    case PlatformKind::WindowsDesktop:
      return "windows-desktop";
    case PlatformKind::Phone:
      return "phone";
  }
  return "desktop";
}

}  // namespace sky
