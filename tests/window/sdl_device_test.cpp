/*
 * Checks that the language read through SDL follows the locale variables of the environment, and
 * that reading the device sets its platform. The fixture clears four locale variables before a
 * case runs, the test then sets just the ones the case names, and the destructor restores the
 * earlier environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/sdl_device.h"

namespace sky {
namespace {

struct LocaleCase {
  const char* fallback;  // LANGUAGE (the fallback languages), or nullptr
  const char* lang;      // LANG
  Language expected;
};

// googletest finds this overload by argument lookup and uses it to show the parameter in its
// output instead of raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << (c.fallback ? c.fallback : "-") << " / " << c.lang;
}

/// Sets the locale variables for one case and puts the old ones back.
class SystemLocale : public ::testing::TestWithParam<LocaleCase> {
 protected:
  // A value inherited from the shell could outrank the LANG a case sets, LC_ALL for instance, so
  // the four start out unset.
  SystemLocale() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  ~SystemLocale() override {
    // saved_ runs parallel to kNames. An empty optional means the variable was not set at all,
    // which differs from being set to an empty text.
    for (size_t i = 0; i < saved_.size(); ++i)
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_P(SystemLocale, GivesTheDeviceLanguage) {
  const LocaleCase& c = GetParam();
  if (c.fallback) setenv("LANGUAGE", c.fallback, 1);
  setenv("LANG", c.lang, 1);
  EXPECT_EQ(sdlDeviceLanguage(), c.expected);
}

// The last two cases share the fallback "es": a real language in LANG wins over it, while "C"
// names no language and lets it through.
INSTANTIATE_TEST_SUITE_P(Locales, SystemLocale,
                         ::testing::Values(LocaleCase{nullptr, "fr_FR.UTF-8", Language::French},
                                           LocaleCase{nullptr, "de_DE.UTF-8", Language::German},
                                           LocaleCase{nullptr, "es_ES", Language::Spanish},
                                           LocaleCase{nullptr, "en_GB.UTF-8", Language::English},
                                           LocaleCase{nullptr, "it_IT.UTF-8", Language::Other},
                                           LocaleCase{nullptr, "C.UTF-8", Language::Other},
                                           LocaleCase{"es", "fr_FR.UTF-8", Language::French},
                                           LocaleCase{"es", "C.UTF-8", Language::Spanish}));

TEST(SdlPlatform, ThisBuildIsADesktop) {
  Device device;
  // Starting from another value shows that the read itself changes the platform.
  device.setPlatform(PlatformKind::Phone);
  readSdlDevice(device);
  EXPECT_EQ(device.platform(), PlatformKind::Desktop);
}

}  // namespace
}  // namespace sky
