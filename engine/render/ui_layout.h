#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"

namespace sky {

class World;
class GameObject;

/// One interface object of the last layout, in draw order.
struct UiNode {
  GameObject* object = nullptr;
  UiRect rect;           // laid out, screen pixels, origin bottom left (what touches hit)
  float pressShift = 0;  // screen pixels it draws lower (under a held button)
  float scale = 1;       // its canvas's screen pixels per reference pixel
};

/// Lays out every active canvas of the world on `screen` and lists their objects in draw order:
/// canvases in scene order then by sort order, each canvas before its children, children in order.
/// Inactive objects and their subtrees are left out. Sliders move their fill and knob first.
void layoutCanvases(const World& world, const Screen& screen, std::vector<UiNode>& out);

/// What a layout depends on, in one number: the screen (size, safe area, so the canvas scale), the
/// scene's shape (World::changes()), and every interface field a layout reads or a frame may
/// change in place: rect anchors and offsets, canvas sort orders, slider values, held buttons,
/// texts. Equal numbers: the last layout stands.
uint64_t layoutFingerprint(const World& world, const Screen& screen);

/// Objects under the world's canvases, inactive ones included: the most a layout can list.
size_t interfaceObjects(const World& world);

}  // namespace sky
