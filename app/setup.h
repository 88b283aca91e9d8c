#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "game/bot/bot_input.h"

namespace sky {

class RenderSystem;

/// The game put together: the engine with every service, the scenes, and what the app keeps
/// beside it (the scripted input the driver uses, settings that apply at the next load).
struct App {
  // Declared before the engine: the engine's render system draws with these images.
  std::unique_ptr<SpriteLibrary> sprites;
  std::unique_ptr<Engine> engine;
  ScriptedInput scripted;
  // The driver's bot (`bot on`): plays over the scripted input while it is set.
  std::unique_ptr<bot::BotInput> bot;
  Options options;
  // Applied at the next load (driver commands screen, platform, language; a replay's start).
  int screenWidth = 1080, screenHeight = 1920;
  std::optional<std::array<float, 4>> safeArea;
  PlatformKind platform = PlatformKind::Desktop;  // as chooseDevice() decided
  Language language = Language::Other;
  // The window or the page sizes the screen to what it shows; the next-load size is not used.
  bool screenOfPlatform = false;

  /// Applies the next-load settings and loads the scene; "" or the scene error's text. The one
  /// place the engine's device is set.
  std::string load(int buildIndex);
};

/// Makes the engine for the window (headless = false) or for headless runs and the driver:
/// physics, interface, audio (silent headless), and headless an offscreen render system that
/// draws only for screenshots. Opens the settings store in the data directory; prints a line and
/// returns nullptr on failure.
std::unique_ptr<App> makeApp(const Options& options, bool headless);

/// Wires a render system into the game: physics interpolation for smooth motion.
void connectRenderer(RenderSystem& render);

/// Where the settings file lives: `<data dir>/settings.txt`, the data dir being --data-dir or the
/// user's data folder (`$XDG_DATA_HOME/skyhop`, `~/.local/share/skyhop`; without a usable HOME, under
/// the passwd entry's home, with a line on standard error). Empty when there is no usable folder at
/// all (said on standard error): the settings then stay in memory.
std::string settingsPath(const Options& options);

}  // namespace sky
