#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"

namespace sky {

class World;
class GameObject;
class Text;

/// One interface object of the last layout, in draw order.
struct UiNode {
  GameObject* object = nullptr;
  UiRect rect;                            // laid out, screen pixels, origin bottom left (what touches hit)
  float pressShift = 0;                   // screen pixels it draws lower (under a held button)
  float scale = 1;                        // its canvas's screen pixels per reference pixel
  const RectTransform* layout = nullptr;  // its enabled rect, read by the layout
  const Text* text = nullptr;             // its enabled text
};

/// Lays out every active canvas of the world on `screen` and lists their objects in draw order:
/// canvases in scene order then by sort order, each canvas before its children, children in order.
/// Inactive objects and their subtrees are left out. Sliders move their fill and knob first.
void layoutCanvases(const World& world, const Screen& screen, std::vector<UiNode>& out);

/// What the layout `nodes` depends on beside the scene's shape, in one number: the screen (size, safe
/// area, so the canvas scale) and what a frame may change in place: the laid-out objects' rect
/// anchors and offsets and texts, canvas sort orders, slider values, held buttons. Equal numbers
/// and an unchanged shape (World::changes(): objects made, gone, moved in the tree, switched): the
/// layout stands. Only while the shape is unchanged, since the nodes' objects may be gone else.
uint64_t layoutFingerprint(const World& world, const Screen& screen, const std::vector<UiNode>& nodes);

/// Objects under the world's canvases, inactive ones included: the most a layout can list.
size_t interfaceObjects(const World& world);

}  // namespace sky
