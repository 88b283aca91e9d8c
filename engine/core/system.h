#pragma once

namespace sky {

class Engine;

/// A service that plugs into the frame loop (physics, drawing, audio). Each hook is one phase.
class System {
 public:
  virtual ~System() = default;
  /// Phase 1, after input is read.
  virtual void beginFrame(Engine&) {}
  /// Phase 3, after the behaviours' physics-step handlers: step the world, dispatch its events.
  virtual void physicsStep(Engine&, float /*step*/) {}
  /// After phase 6 (destructions), before drawing.
  virtual void endFrame(Engine&) {}
  /// Phase 7; `alpha` is how far the frame stands between the last two physics steps (0..1).
  virtual void draw(Engine&, float /*alpha*/) {}
  /// A scene load is about to replace the scene (objects still exist).
  virtual void sceneUnloading(Engine&) {}
  /// The old scene is gone; the new one is about to be built.
  virtual void sceneReset(Engine&) {}
  /// The new scene is built and loaded.
  virtual void sceneLoaded(Engine&) {}
};

}  // namespace sky
