#pragma once
#include <functional>

#include "app/options.h"

namespace sky {

class AppLoop;
class Engine;
class InputSource;
class RenderSystem;
class SpriteLibrary;

/// What the app hands the window beside the engine.
struct WindowHooks {
  /// The images the window's render system draws with; must outlive the engine. Null: the window
  /// makes one for the default asset folder and keeps it for the rest of the process.
  SpriteLibrary* sprites = nullptr;
  /// Called once the window's render system is in the engine: wire the physics interpolation and
  /// anything else that needs the render system here.
  std::function<void(RenderSystem&)> renderReady;
  /// Called once the window is open and its render system and input are in place: loads the
  /// scene and gives the loop the window runs (its clock, its input over the window's own, its
  /// watchers), which must outlive runWindow. Null: the window loads options.scene into a loop of
  /// real time on its own input, which saves on a focus loss but pauses nothing.
  std::function<AppLoop&(InputSource& window)> start = nullptr;
  /// The game's screen keeps the size it was given (a replay's), scaled into the window.
  bool fixedScreen = false;
};

/// Opens the portrait game window (options.width × options.height, resizable, high-DPI aware,
/// options.fullscreen: desktop full screen; F11 toggles), adds a RenderSystem on its renderer to
/// the engine, loads options.scene and runs frames until the close button or the device's quit.
///
/// Each frame: SDL's events go to the window, to the SDL input source and, as focus losses and
/// trips to the background, to the loop; then the loop's step. While the window is minimised or
/// hidden no frame runs (the loop is in the background). When the loop's clock has no more frames
/// the window keeps drawing the last one until it is closed. The settings store is closed on quit.
/// Without vsync the quality preset's frame cap paces the loop.
///
/// With fixedScreen the render system's screen size is left as the hooks set it, and the window
/// shows it scaled to fit.
///
/// Returns 0 after a normal quit; non-zero, with one line on the log, when there is no display
/// (pointing to --driver) or no such scene. After it returns the engine must run no more frames:
/// the renderer its render system drew with is gone.
int runWindow(Engine& engine, const Options& options, const WindowHooks& hooks = {});

}  // namespace sky
