#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/render/ui_layout.h"

namespace sky {

class Button;
class Slider;

/// Routes touches to buttons and sliders. A touch that begins on an interactable element (or on an
/// image that blocks touches) belongs to the interface until it ends: every touch is then consumed
/// for that frame, so steering never sees it. Touches are followed by index (the mouse is touch 0).
class UiPointer {
 public:
  /// Hit-tests new touches against `nodes` (draw order: the last is on top), moves held elements,
  /// then calls the handlers of completed taps and changed sliders.
  void update(Input& input, const std::vector<UiNode>& nodes);
  /// Lets go of everything (scene change).
  void reset();
  /// Whether a touch is held by the interface.
  bool holding() const;

 private:
  struct Capture {
    Ref<Button> button;
    Ref<Slider> slider;
    bool held = false;  // also true for a blocking image
  };
  static Capture hitTest(const std::vector<UiNode>& nodes, Vec2 p);
  static const UiNode* nodeOf(const std::vector<UiNode>& nodes, const ObjectRef& object);
  static void release(Capture& c);
  void follow(Capture& c, const Touch& t, const std::vector<UiNode>& nodes);

  std::vector<Capture> captures_;  // by touch index
  std::vector<Ref<Button>> clicked_;
  std::vector<Ref<Slider>> changed_;
};

}  // namespace sky
