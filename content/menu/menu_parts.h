#pragma once
#include "content/menu/menu_kit.h"
#include "engine/audio/audio_source.h"
#include "game/menus/s_m_audio.h"
#include "game/menus/s_m_input_manager.h"
#include "game/menus/s_m_language.h"
#include "game/menus/s_m_shop_manager.h"
#include "game/menus/s_m_skin_manager.h"
#include "game/menus/s_m_texture.h"

namespace sky::menu {

/// The menu's behaviours, each on an object of its own, which the screens' buttons call.
struct Managers {
  S_M_Shop_Manager& shop;
  S_M_Skin_Manager& skins;
  S_M_Language& language;
  S_M_Audio& audio;
  S_M_Texture& graphics;
  S_M_Input_MAnager& input;
  AudioSource& effects;  // the interface sound, tagged "EffectSound"
};

/// A binding to a handler of a manager's object.
template <class T>
HandlerBinding call(T& manager, const char* handler) {
  return {ObjectRef(manager.gameObject()), handler};
}

/// The seven pages of the skin carousel under `parent`: portrait, play or locked-play button (the
/// locked one opens `shopPanel`), previous and next. Page 1 shows until the carousel starts.
void buildCarousel(UiKit& kit, GameObject& parent, Managers& m, GameObject& shopPanel);
/// The shop's panel: six skins and three upgrades with their price buttons and states.
GameObject& buildShop(UiKit& kit, GameObject& canvas, Managers& m);
/// The purchase's confirmation panel, over the shop; the shop's price buttons offer their purchase
/// to it. Built after the shop.
GameObject& buildConfirm(UiKit& kit, GameObject& canvas, Managers& m);
/// The settings' panel (language, graphics, music, effects, input mode, credits) and the panels it
/// opens (the language box, the credits). Returns the settings panel.
GameObject& buildSettings(UiKit& kit, GameObject& canvas, Managers& m);

}  // namespace sky::menu
