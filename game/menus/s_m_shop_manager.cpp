#include "game/menus/s_m_shop_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/common/keys.h"
#include "game/common/sounds.h"
#include "game/menus/s_m_skin_manager.h"

namespace sky {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr int kTopLevel = 10;  // a power's last level

// Both power arrays are indexed by power number minus one and must keep the same order, or an
// upgrade would raise the level of one power and the multiplier of another.
const char* const kPowerCount[] = {keys::kPower1Count, keys::kPower2Count, keys::kPower3Count};
const char* const kPowerMultiplier[] = {keys::kBorrocopterMultiplier, keys::kInvulnerableMultiplier,
                                        keys::kRocketMultiplier};

// Skin 2 has index 0 and skin 7 index 5. Skin 1 has no lock entry, so `n` must not be below 2.
const char* skinKey(int n) { return keys::kSkinLocked[n - 2]; }

// Accepts a null pointer as well as an empty reference, so callers can pass optional objects
// unchecked.
void setActive(ObjectRef* ref, bool on) {
  if (GameObject* o = ref ? ref->get() : nullptr) o->setActive(on);
}

// The purse's arithmetic is 32-bit and wraps, as the stored integers do.
int wrapped(int64_t v) { return int(int32_t(uint32_t(uint64_t(v)))); }
}  // namespace

void S_M_Shop_Manager::describeHandlers(Describer& d) {
  d.handler("BuySkin_2", [this] { BuySkin_2(); });
  d.handler("BuySkin_3", [this] { BuySkin_3(); });
  d.handler("BuySkin_4", [this] { BuySkin_4(); });
  d.handler("BuySkin_5", [this] { BuySkin_5(); });
  d.handler("BuySkin_6", [this] { BuySkin_6(); });
  d.handler("BuySkin_7", [this] { BuySkin_7(); });
  d.handler("BuyPower_1", [this] { BuyPower_1(); });
  d.handler("BuyPower_2", [this] { BuyPower_2(); });
  d.handler("BuyPower_3", [this] { BuyPower_3(); });
  d.handler("ConfirmBuy_Skin1", [this] { ConfirmBuy_Skin1(); });
  d.handler("ConfirmBuy_Skin2", [this] { ConfirmBuy_Skin2(); });
  d.handler("ConfirmBuy_Skin3", [this] { ConfirmBuy_Skin3(); });
  d.handler("ConfirmBuy_Skin4", [this] { ConfirmBuy_Skin4(); });
  d.handler("ConfirmBuy_Skin5", [this] { ConfirmBuy_Skin5(); });
  d.handler("ConfirmBuy_Skin6", [this] { ConfirmBuy_Skin6(); });
  d.handler("ConfirmBuy_Power1", [this] { ConfirmBuy_Power1(); });
  d.handler("ConfirmBuy_Power2", [this] { ConfirmBuy_Power2(); });
  d.handler("ConfirmBuy_Power3", [this] { ConfirmBuy_Power3(); });
}

// The references point into this object, while the price is a copy. Any number other than 2 to 6
// yields skin 7, so callers must stay within 2..7.
S_M_Shop_Manager::SkinItem S_M_Shop_Manager::skin(int n) {
  switch (n) {
    case 2:
      return {&Button_Skin_2, &Button_Skin_2_Buy, &Player_2_Skin_price, Player_2_price};
    case 3:
      return {&Button_Skin_3, &Button_Skin_3_Buy, &Player_3_Skin_price, Player_3_price};
    case 4:
      return {&Button_Skin_4, &Button_Skin_4_Buy, &Player_4_Skin_price, Player_4_price};
    case 5:
      return {&Button_Skin_5, &Button_Skin_5_Buy, &Player_5_Skin_price, Player_5_price};
    case 6:
      return {&Button_Skin_6, &Button_Skin_6_Buy, &Player_6_Skin_price, Player_6_price};
    default:
      return {&Button_Skin_7, &Button_Skin_7_Buy, &Player_7_Skin_price, Player_7_price};
  }
}

// An edited save may hold a level below 0: it reads as 0, so no price falls under the base.
int S_M_Shop_Manager::level(int n) { return std::max(engine().store().getInt(kPowerCount[n - 1], 0), 0); }

int S_M_Shop_Manager::priceNow(int n) {
  const PowerItem p = power(n);
  return wrapped(int64_t(p.base) * (int64_t(level(n)) + 1));
}

int S_M_Shop_Manager::skinPrice(int n) { return skin(n).price; }

int S_M_Shop_Manager::nextLevelPrice(int n) const {
  return n == 1 ? Power_1_price_ : n == 2 ? Power_2_price_ : Power_3_price_;
}

// `next` points at the derived price field itself, which lets the frame update write the new price
// through the item.
S_M_Shop_Manager::PowerItem S_M_Shop_Manager::power(int n) {
  switch (n) {
    case 1:
      return {&Button_Power_1, &Button_Power_1_Buy, &Power_1_Skin_price, Power_1_price, &Power_1_price_};
    case 2:
      return {&Button_Power_2, &Button_Power_2_Buy, &Power_2_Skin_price, Power_2_price, &Power_2_price_};
    default:
      return {&Button_Power_3, &Button_Power_3_Buy, &Power_3_Skin_price, Power_3_price, &Power_3_price_};
  }
}

// The carousel's play buttons follow the owned skins; each owned skin shows the stored skin's page
// again.
void S_M_Shop_Manager::onStart() {
  S_M_Skin_Manager* carousel = S_M_Skin_Manager_.get();
  if (!carousel) return;
  for (int n = 2; n <= 7; ++n) {
    if (engine().store().getInt(skinKey(n), 0) != 1) continue;
    // The page's buttons are switched before `SelectSkin`, which hides all pages but the stored
    // one. With skin 2 stored and skin 4 owned, page 4's play button goes on here and off again at
    // once; in the reverse order it would stay visible over page 2.
    const S_M_Skin_Manager::Page page = carousel->page(n);
    setActive(page.play, true);
    setActive(page.locked, false);
    carousel->SelectSkin();
  }
}

// Nothing is cached: every frame reads the store again and rewrites what shows.
void S_M_Shop_Manager::onFrame() {
  for (int n = 2; n <= 7; ++n) showSkin(n);
  for (int n = 1; n <= 3; ++n) *power(n).next = priceNow(n);
  for (int n = 1; n <= 3; ++n) showPower(n);
}

void S_M_Shop_Manager::showPrice(Ref<Text>& text, int price, int coins) {
  Text* t = text.get();
  if (!t) return;
  // A purse equal to the price shows white, matching the purchase check, which refuses only when
  // there are fewer coins than the price.
  t->color = coins < price ? kRed : kWhite;
  t->text = std::to_string(price);
}

// Skin 2's locked state is shown every frame; skins 3..7 leave theirs to the scene.
void S_M_Shop_Manager::showSkin(int n) {
  const SkinItem s = skin(n);
  Store& store = engine().store();
  // Only the value 1 counts as owned, here and in the purchase and the carousel.
  if (store.getInt(skinKey(n), 0) == 1) {
    setActive(s.button, false);
    setActive(s.bought, true);
    return;
  }
  showPrice(*s.priceText, s.price, store.getInt(keys::kPlayerCoins, 0));
  if (n == 2) {
    setActive(s.button, true);
    setActive(s.bought, false);
  }
}

void S_M_Shop_Manager::showPower(int n) {
  const PowerItem p = power(n);
  Store& store = engine().store();
  if (level(n) < kTopLevel) {
    showPrice(*p.priceText, *p.next, store.getInt(keys::kPlayerCoins, 0));
    setActive(p.button, true);
    setActive(p.finished, false);
  } else {
    setActive(p.button, false);
    setActive(p.finished, true);
  }
}

// Buying does not select: the carousel shows the stored skin's page again.
void S_M_Shop_Manager::buySkin(int n) {
  Store& store = engine().store();
  const SkinItem s = skin(n);
  if (store.getInt(skinKey(n), 0) == 1) return;
  if (store.getInt(keys::kPlayerCoins, 0) < s.price) return;
  store.setInt(skinKey(n), 1);
  store.setInt(keys::kPlayerCoins, wrapped(int64_t(store.getInt(keys::kPlayerCoins, 0)) - s.price));
  sounds::play(*this, sounds::kBought);
  S_M_Skin_Manager* carousel = S_M_Skin_Manager_.get();
  if (!carousel) return;
  const S_M_Skin_Manager::Page page = carousel->page(n);
  setActive(page.play, true);
  setActive(page.locked, false);
  carousel->SelectSkin();
}

// The multiplier is read with 1.0, so the first upgrade stores 1.1 whether or not a pickup ever ran.
void S_M_Shop_Manager::buyPower(int n) {
  Store& store = engine().store();
  const char* count = kPowerCount[n - 1];
  // Priced now, not by the last frame: a purchase before the shop's first frame pays in full.
  const int price = priceNow(n);
  *power(n).next = price;
  if (level(n) > kTopLevel - 1) return;
  if (store.getInt(keys::kPlayerCoins, 0) < price) return;
  const char* multiplier = kPowerMultiplier[n - 1];
  store.setFloat(multiplier, store.getFloat(multiplier, 1.0f) + 0.1f);
  store.setInt(keys::kPlayerCoins, wrapped(int64_t(store.getInt(keys::kPlayerCoins, 0)) - price));
  store.setInt(count, wrapped(int64_t(level(n)) + 1));
  sounds::play(*this, sounds::kBought);
}

// No pending item, no ownership or level check, and no look at the effects switch.
void S_M_Shop_Manager::confirm(int price) {
  if (engine().store().getInt(keys::kPlayerCoins, 0) < price) {
    sounds::play(*this, sounds::kRefused);
    return;
  }
  if (GameObject* box = Box_confirm.get()) box->setActive(true);
  if (AudioSource* s = sound.get()) s->play();
}

}  // namespace sky
