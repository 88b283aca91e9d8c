/*
 * Builds the interface pieces that several scenes share, on top of a `UiKit`. A scene first gets
 * its kit from `interfaceKit`, then passes it to the other helpers, which add or adjust components
 * on objects under a given parent. Buttons made here carry their own click target, so a scene
 * needs no separate object to receive the call.
 */
#include "content/interface.h"

#include "engine/render/render_system.h"
#include "game/menus/scene_flow.h"
#include "game/scoring/score_displays.h"

namespace sky {

UiKit interfaceKit(Engine& engine) {
  if (RenderSystem* render = engine.system<RenderSystem>()) return UiKit(render->sprites());
  // One per thread: tools grow scenes on several threads at once, and a library is not shared.
  static thread_local Log quiet;
  // Made on a thread's first pass and kept for its later calls. It comes after `quiet`, so the log
  // it was given outlives it.
  static thread_local SpriteLibrary sizesOnly(defaultAssetDir(), quiet);
  return UiKit(sizesOnly);
}

RectTransform& pin(GameObject& object, Vec2 anchor, Vec2 size, Vec2 pivot, Vec2 position) {
  RectTransform* rect = object.get<RectTransform>();
  // Reuses a rect the object already has, so pinning again moves it.
  if (!rect) rect = &object.add<RectTransform>();
  return rect->place(anchor, size, pivot, position);
}

Button& flowButton(UiKit& kit, GameObject& parent, std::string name, std::string label, const char* handler,
                   Vec2 anchor, ButtonKind kind) {
  Button& b = kit.button(parent, std::move(name), std::move(label), {}, anchor, kind);
  b.gameObject().add<S_U_Buttons>();
  // The click goes to the button's own object, where the behaviour was just added.
  b.onClick = {ObjectRef(b.gameObject()), handler};
  return b;
}

Button& flowIconButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                       const char* handler, Vec2 anchor, ButtonKind kind) {
  Button& b = kit.iconButton(parent, std::move(name), icon, {}, anchor, kind);
  b.gameObject().add<S_U_Buttons>();
  b.onClick = {ObjectRef(b.gameObject()), handler};
  return b;
}

Image& modalCard(UiKit& kit, GameObject& parent, std::string name) {
  Image& card = kit.panel(parent, std::move(name), {}, {});
  card.sprite = kit.sprites().get("ui_card");
  return card;
}

Image& badgeOn(UiKit& kit, GameObject& object) {
  Image& img = object.add<Image>();
  img.sprite = kit.sprites().get("ui_hud_badge");
  img.border = {48, 48, 48, 48};
  return img;
}

void addSkinPortrait(UiKit& kit, GameObject& object) {
  // An image already on the object is kept and restyled.
  Image& img = object.get<Image>() ? *object.get<Image>() : object.add<Image>();
  img.preserveAspect = true;
  auto& skin = object.add<S_P_Death_Skin>();
  Sprite* skins[] = {&skin.Skin_1, &skin.Skin_2, &skin.Skin_3, &skin.Skin_4,
                     &skin.Skin_5, &skin.Skin_6, &skin.Skin_7};
  // Slot and sprite numbers go together: i = 6 puts "ui_portrait_7" in `Skin_7`.
  for (int i = 0; i < 7; ++i) *skins[i] = kit.sprites().get("ui_portrait_" + std::to_string(i + 1));
  img.sprite = skin.Skin_1;
}

}  // namespace sky
