#pragma once
#include <vector>

namespace sky {

class Component;
class Engine;
class Player;

/// What the page does for the hand rather than the eye: a short vibration on a death, a stomp and a
/// power-up pickup (none while sound effects are off), and the screen kept awake while a run plays.
/// Watches the run's own flags once a frame; the page's JavaScript does the asking.
class WebFeel {
 public:
  /// Once a frame, after the engine's frame; `hidden` is the tab's state.
  void update(Engine& engine, bool hidden);
  /// Vibrations asked of the page so far.
  long long vibrations() const { return vibrations_; }
  bool keepingAwake() const { return awake_; }

  // Pulse patterns, milliseconds on and off.
  static constexpr const char* kDeathPattern = "[90,60,160]";
  static constexpr const char* kStompPattern = "[35]";
  static constexpr const char* kPickupPattern = "[25,40,25]";

 private:
  void feelPlayer(Engine& engine, bool effects);
  void feelStomps(Engine& engine, bool effects);
  void vibrate(const char* pattern);
  void keepAwake(bool on);

  const Player* player_ = nullptr;  // the one the flags below are about
  bool dead_ = false;
  bool powered_ = false;
  std::vector<const Component*> stomped_;  // enemies already felt dead
  long long vibrations_ = 0;
  bool awake_ = false;
};

}  // namespace sky
