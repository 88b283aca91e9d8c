#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/handlers.h"
#include "engine/core/object.h"
#include "engine/core/scene_registry.h"
#include "engine/core/sequence.h"
#include "engine/core/system.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/platform/quality.h"
#include "engine/platform/random.h"
#include "engine/store/store.h"

namespace sky {

/// Where the frame loop stands; some calls are refused in some phases.
enum class Phase {
  Idle,
  Input,
  Starts,
  PhysicsStep,
  PhysicsEvents,
  Frame,
  Sequences,
  Destroy,
  Draw,
  SceneLoad
};
const char* phaseName(Phase phase);

/// The platform: the objects of the scene, the services behaviours use, and the frame loop.
///
/// One frame: read input; frame time = real time clamped to 1/3 s × time scale; fixed 0.02 s physics
/// steps as the accumulated time allows (starts due, physics-step handlers, the world step and its
/// events, then destructions); starts still due and frame handlers; timed sequences; destructions;
/// drawing; then a requested scene load.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return world_; }
  /// Read only: the loop advances it; the time scale is set through setTimeScale.
  const Time& time() const { return time_; }
  /// 1 normal, 0 frozen; negative or non-finite values clamp to 0.
  void setTimeScale(float scale) { time_.setTimeScale(scale); }
  /// This engine's quality level (what the particles, the filtering and the frame cap follow).
  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }
  /// Plays a one-shot clip on an object (an animator's state entry); the audio side installs it.
  using ClipPlayer = std::function<void(GameObject&, const std::string& clip)>;
  void setClipPlayer(ClipPlayer player) { clipPlayer_ = std::move(player); }
  const ClipPlayer& clipPlayer() const { return clipPlayer_; }
  Scheduler& sequences() { return sequences_; }
  SceneRegistry& scenes() { return scenes_; }
  Store& store() { return store_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Device& device() { return device_; }
  Input& input() { return input_; }

  /// Adds a service to the loop; the engine owns it.
  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }
  /// The service of that class, or nullptr.
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  /// Runs one frame with `realSeconds` of real time since the last one. Not from inside a frame.
  void frame(double realSeconds);
  /// The phase the loop is in; Idle between frames.
  Phase phase() const { return phase_; }

  /// Asks for a scene load at the end of this frame (the last request wins). What handlers use.
  void loadScene(int buildIndex) { pendingScene_ = buildIndex; }
  /// Replaces the scene now: for the app and tests, between frames. Says what it found: an unknown
  /// scene (nothing loaded) or the content's faults (loaded all the same, so the game can go on).
  /// Inside a phase it asserts, and a release build turns it into a request (not loaded, no fault).
  SceneLoad loadSceneNow(int buildIndex);
  /// Build index of the scene shown; -1 before the first load.
  int activeScene() const { return activeScene_; }

  /// Copies a template at a position with no rotation; on load runs for the new objects at once.
  /// The copy's content is checked as a scene's is: every fault is an error line on the log.
  ObjectRef instantiate(const Template& tpl, Vec3 position);
  /// Builds objects in a load batch: on-load handlers run when `build` returns.
  void batch(const std::function<void()>& build);
  /// Destroys at the end of the phase, or after `delay` seconds of scaled time.
  void destroy(ObjectRef object, double delay = 0);
  /// Starts a timed sequence started by `starter` (its owner unless the coroutine runs on a
  /// behaviour); it runs to its first wait now.
  void startSequence(ObjectRef starter, Sequence sequence);

  /// How far the frame stands between the last two physics steps, for drawing.
  float interpolation() const { return float(accumulator_ / Time::kFixedStep); }

 private:
  void physicsStep();
  void applySceneLoad();
  /// Where frame() and loadSceneNow() may not run: a phase, or game code called between frames.
  bool busy() const { return phase_ != Phase::Idle || world_.inHandler(); }
  std::string where() const;
  std::vector<std::string> validate(GameObject* root) const;

  // Declared first so they outlive the objects that use them.
  Log log_;
  Store store_;
  Random random_;
  Device device_;
  Input input_;
  Time time_;
  QualitySettings quality_;
  ClipPlayer clipPlayer_;
  std::vector<std::unique_ptr<System>> systems_;
  Scheduler sequences_{time_.time};
  SceneRegistry scenes_;
  World world_{*this};

  Phase phase_ = Phase::Idle;
  double accumulator_ = 0;
  int activeScene_ = -1;
  std::optional<int> pendingScene_;

  friend struct TimeForTests;  // tests that put the clock at a given moment
};

}  // namespace sky
