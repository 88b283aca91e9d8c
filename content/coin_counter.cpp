/*
 * Finds or creates the objects Canvas, HUD and CoinsText, one under the other, and adds only the
 * components that are absent, so calling it again reuses the same counter.
 */
#include "content/coin_counter.h"

#include "content/art.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/render/ui_kit.h"
#include "game/common/keys.h"
#include "game/platforms/s_u_coins.h"

namespace sky {

namespace {

GameObject& uiChild(Engine& e, GameObject* parent, const char* name) {
  GameObject* found = parent ? parent->findChild(name) : e.world().find(name, true);
  // A found object is returned untouched, with no check for a RectTransform; only a new one is
  // given it here.
  if (found) return *found;
  GameObject& o = e.world().create(name, parent);
  o.add<RectTransform>();
  return o;
}

}  // namespace

GameObject& buildCoinCounter(Engine& e) {
  GameObject& canvas = uiChild(e, nullptr, "Canvas");
  if (!canvas.get<Canvas>()) canvas.add<Canvas>();
  GameObject& hud = uiChild(e, &canvas, "HUD");
  GameObject& text = uiChild(e, &hud, "CoinsText");
  // The Text stands for the whole layout: where one exists, its placement and style are left alone
  // and no second icon is made.
  if (!text.get<Text>()) {
    // The digits grow to the right of the coin icon, six of them within the margin.
    text.get<RectTransform>()->place({1, 1}, {250, 110}, {1, 1}, {-ui::kMargin, -ui::kMargin});
    Text& t = text.add<Text>();
    t.text = std::to_string(e.store().getInt(keys::kPlayerCoins, 0));  // until the first frame
    t.fontSize = 64;
    t.hAlign = HAlign::Left;
    GameObject& icon = e.world().create("Coin", &text);
    icon.add<RectTransform>().place({0, 0.5f}, {96, 96}, {1, 0.5f}, {-16, 0});
    Image& img = icon.add<Image>();
    img.sprite = spriteNamed(e, "ui_icon_coin");
    img.preserveAspect = true;
  }
  if (!text.get<S_U_Coins>()) text.add<S_U_Coins>();
  return text;
}

}  // namespace sky
