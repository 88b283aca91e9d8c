#include "content/run_settings.h"

#include "content/build.h"
#include "content/interface.h"
#include "engine/audio/audio_source.h"
#include "game/common/tags.h"
#include "game/menus/s_m_audio.h"
#include "game/menus/s_m_language.h"
#include "game/menus/s_m_texture.h"
#include "game/run/player.h"

namespace sky {

namespace {
constexpr const char* kSettings = "Settings";

// The shop's word under the death panel's shop button; the other shop texts have no place on the
// run's screens and wait, hidden, for the shop that the run does not have.
void shopTexts(Engine& e, S_M_Language& language) {
  UiKit kit = interfaceKit(e);
  GameObject* canvas = e.world().find("Canvas", true);
  if (!canvas) canvas = &kit.canvas(e.world(), "Canvas").gameObject();
  GameObject& hidden = kit.group(*canvas, "ShopTexts").gameObject();
  hidden.setActive(false);
  GameObject* shopButton = canvas->findChild("DeathPanel/Shop");
  Text& shop = kit.text(shopButton ? *shopButton : hidden, "Caption", "SHOP", {}, {}, 40, ui::kTextLight);
  shop.wrap = false;
  // Below the round button, clear of the screen's edge.
  pin(shop.gameObject(), {0.5f, 0}, {300, 60}, {0.5f, 1}, {0, -6});
  language.Shop_String_Text = Ref<Text>(shop);
  language.Confirm_ = Ref<Text>(kit.text(hidden, "Confirm", "Are you sure?", {}, {}));
  language.Upgrades_String_Text = Ref<Text>(kit.text(hidden, "Upgrades", "Upgrade use time", {}, {}));
  language.Upgrades_1_String_Text = Ref<Text>(kit.text(hidden, "Upgrades_1", "Upgrade use time", {}, {}));
  language.Upgrades_2_String_Text = Ref<Text>(kit.text(hidden, "Upgrades_2", "Upgrade use time", {}, {}));
}
}  // namespace

void buildRunSettings(Engine& e) {
  GameObject& effects = makeObject(e, "EffectSound");
  effects.setTag(tags::kEffectSound);
  effects.add<AudioSource>().clip = "click";

  GameObject& settings = makeObject(e, kSettings);
  auto& audio = settings.add<S_M_Audio>();
  if (GameObject* player = e.world().find(tags::kPlayerName, true))
    if (Player* p = player->get<Player>()) {
      audio.final_lvl = p->final_lvl;
      audio.audio_ = p->sound;
    }
  settings.add<S_M_Texture>();
  shopTexts(e, settings.add<S_M_Language>());
}

S_M_Language* runLanguage(Engine& e) {
  GameObject* settings = e.world().find(kSettings, true);
  return settings ? settings->get<S_M_Language>() : nullptr;
}

}  // namespace sky
