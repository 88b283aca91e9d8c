#pragma once
#include <functional>

#include "app/options.h"

namespace sky {

class Engine;
class InputSource;
class RenderSystem;
class SpriteLibrary;

/// What the app hands the window beside the engine.
struct WindowHooks {
  /// The images the window's render system draws with; must outlive the engine. Null: the window
  /// makes one for the default asset folder and keeps it for the rest of the process.
  SpriteLibrary* sprites = nullptr;
  /// Called once the window's render system is in the engine, before the scene loads: wire the
  /// physics interpolation and anything else that needs the render system here.
  std::function<void(RenderSystem&)> renderReady;
  /// Called between frames when the window loses focus or the app goes to the background: the game
  /// pauses a run there, as its pause button would.
  std::function<void()> focusLost = nullptr;
  /// The input source the engine reads, given the window's own (a bot that yields to it, a
  /// recorder around it, a replay). Null: the window's own.
  std::function<InputSource&(InputSource& window)> input = nullptr;
  /// Called once the window is open and its render system and input are in place, right before
  /// the scene loads.
  std::function<void()> beforeLoad = nullptr;
  /// Before each frame, with the real seconds since the last one: sets the seconds the frame runs
  /// (a replay gives its recorded ones). False: no time passes any more, the window only draws.
  std::function<bool(double real, double& run)> frameTime = nullptr;
  /// After each frame.
  std::function<void()> afterFrame = nullptr;
  /// The game's screen keeps the size it was given (a replay's), scaled into the window.
  bool fixedScreen = false;
};

/// Opens the portrait game window (options.width × options.height, resizable, high-DPI aware,
/// options.fullscreen: desktop full screen; F11 toggles), adds a RenderSystem on its renderer to
/// the engine, loads options.scene and runs frames until the close button or the device's quit.
///
/// Each frame: SDL's events go to the window and to the SDL input source (which the engine reads
/// for the frame), then engine.frame(real seconds since the last frame). While the window is
/// minimised or hidden no frame runs and the sounds are held; the first frame after that does not
/// count the pause. The settings store is saved when the window loses focus or is minimised, and
/// closed on quit. The device's language and platform come from the system unless options name
/// them. Without vsync the quality preset's frame cap paces the loop.
///
/// With fixedScreen the render system's screen size is left as the hooks set it, and the window
/// shows it scaled to fit.
///
/// Returns 0 after a normal quit; non-zero, with one line on the log, when there is no display
/// (pointing to --driver) or no such scene. After it returns the engine must run no more frames:
/// the renderer its render system drew with is gone.
int runWindow(Engine& engine, const Options& options, const WindowHooks& hooks = {});

}  // namespace sky
