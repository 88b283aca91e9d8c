#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sky {

/// The command line, parsed.
struct Options {
  int scene = 0;                  // build index to start in (3 = showcase)
  bool sceneGiven = false;        // --scene was on the command line
  int width = 540, height = 960;  // window size in pixels
  bool fullscreen = false;
  // Simulated safe area (pixels, origin bottom left); empty = the whole screen.
  std::optional<std::array<float, 4>> safeArea;
  std::optional<uint32_t> seed;
  bool headless = false;
  bool driver = false;
  std::string dataDir;     // empty = the user's data directory
  int frames = -1;         // headless: frames to run (-1 = until quit)
  std::string screenshot;  // after the frames, write this PNG
  std::string language;    // override the device language
  std::string platform;    // override the running platform
  bool autoplay = false;   // the bot plays (in the window until a key or touch takes over)
  std::string record;      // write a recording of the run here
  std::string replay;      // play this recording
  bool showHelp = false;
};

/// Reads the game's command line into `o`; false with the one line naming the wrong flag or value.
/// A frame count or a screenshot asks for a headless run.
bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error);
/// What --help prints.
std::string optionsHelp();

}  // namespace sky
