#pragma once
#include <string>
#include <string_view>

namespace sky {

enum class Language { French, English, Spanish, German, Other };
enum class PlatformKind { Desktop, WindowsDesktop, Phone };

Language languageFromName(std::string_view name);  // "French", "fr", "fr_FR"… ; anything else is Other
const char* languageName(Language language);
bool platformFromName(std::string_view name, PlatformKind& out);  // desktop, windows-desktop, phone
const char* platformName(PlatformKind kind);

/// The device and application: system language, running platform, quit.
class Device {
 public:
  Language language() const { return language_; }
  void setLanguage(Language language) { language_ = language; }
  PlatformKind platform() const { return platform_; }
  void setPlatform(PlatformKind kind) { platform_ = kind; }

  /// Asks the application to end after this frame.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  Language language_ = Language::Other;
  PlatformKind platform_ = PlatformKind::Desktop;
  bool quitRequested_ = false;
};

}  // namespace sky
