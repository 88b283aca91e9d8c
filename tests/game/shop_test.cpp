/*
 * Checks the shop's prices, purchases, upgrades and confirm panel, and how it keeps the skin
 * carousel in step. The fixture builds the shop with its buttons, texts and sound, fills in its
 * own prices, and reaches the numbered fields through skin(n) and power(n). Tests set coins in the
 * store, press a handler by name and compare store, texts and visibility. Purchases write the
 * store at once; texts and colours are read after a further frame, because the shop redraws them
 * there.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/common/keys.h"
#include "game/menus/s_m_shop_manager.h"
#include "game/menus/s_m_skin_manager.h"

namespace sky {
namespace {

// Prices that differ from one another, so a handler that weighs the wrong item shows.
constexpr int kSkinPrice[8] = {0, 0, 20, 31, 42, 53, 64, 75};  // by skin number
// Slot 0 is unused, so a power's number is its index.
constexpr int kBase[4] = {0, 7, 11, 13};                       // by power number

// The shop with every object it refers to, and the carousel it keeps in step.
struct ShopTest : ::testing::Test {
  Engine engine;
  S_M_Shop_Manager* shop = nullptr;
  S_M_Skin_Manager* carousel = nullptr;
  AudioSource* sound = nullptr;

  ShopTest() { engine.log().setEcho(false); }

  // Creates a named object, shown or hidden, and returns the reference that the shop's and
  // carousel's fields hold.
  ObjectRef object(const std::string& name, bool active = true) {
    GameObject& o = engine.world().create(name);
    o.setActive(active);
    return ObjectRef(o);
  }
  Ref<Text> text(const std::string& name) { return Ref<Text>(engine.world().create(name).add<Text>()); }

  // Gives the carousel an object for every part its pages have. A page's entry is null where the
  // page has no such part, hence the check before writing through it.
  void makeCarousel() {
    carousel = &engine.world().create("Carousel").add<S_M_Skin_Manager>();
    for (int n = 1; n <= 7; ++n) {
      S_M_Skin_Manager::Page p = carousel->page(n);
      const std::string page = "Page" + std::to_string(n);
      for (auto [ref, what] : {std::pair{p.skin, "Skin"},
                               {p.play, "Play"},
                               {p.locked, "Locked"},
                               {p.prev, "Prev"},
                               {p.next, "Next"}})
        if (ref) *ref = object(page + what);
    }
  }

  // Builds and starts the shop (and the carousel unless told not to); runs one frame.
  void make(bool withCarousel = true, bool firstFrame = true) {
    engine.batch([&] {
      if (withCarousel) makeCarousel();
      // shop must be set before skin(n) and power(n) are called below, because they return
      // addresses inside it.
      shop = &engine.world().create("Shop").add<S_M_Shop_Manager>();
      for (int n = 2; n <= 7; ++n) {
        SkinFields f = skin(n);
        *f.button = object("Button_Skin_" + std::to_string(n));
        *f.bought = object("Bought_" + std::to_string(n), false);
        *f.text = text("Price_" + std::to_string(n));
        *f.price = kSkinPrice[n];
      }
      for (int n = 1; n <= 3; ++n) {
        PowerFields f = power(n);
        *f.button = object("Button_Power_" + std::to_string(n));
        *f.finished = object("Finished_" + std::to_string(n), false);
        *f.text = text("PowerPrice_" + std::to_string(n));
        *f.base = kBase[n];
      }
      shop->Box_confirm = object("Box_confirm", false);
      sound = &engine.world().create("Sound").add<AudioSource>();
      shop->sound = Ref<AudioSource>(*sound);
      // Without a carousel the reference stays empty, which is the case that the shop has to
      // survive.
      if (carousel) shop->S_M_Skin_Manager_ = Ref<S_M_Skin_Manager>(*carousel);
    });
    if (firstFrame) frame();
  }
  void frame() { engine.frame(1.0 / 60); }

  // Pointers to the fields that belong to one skin, so that loops can both fill and read them by
  // number.
  struct SkinFields {
    ObjectRef *button, *bought;
    Ref<Text>* text;
    int* price;
  };
  // Meant for skins 2 to 7, since skin 1 is not sold; any other number falls through to skin 7's
  // fields.
  SkinFields skin(int n) {
    S_M_Shop_Manager& s = *shop;
    switch (n) {
      case 2:
        return {&s.Button_Skin_2, &s.Button_Skin_2_Buy, &s.Player_2_Skin_price, &s.Player_2_price};
      case 3:
        return {&s.Button_Skin_3, &s.Button_Skin_3_Buy, &s.Player_3_Skin_price, &s.Player_3_price};
      case 4:
        return {&s.Button_Skin_4, &s.Button_Skin_4_Buy, &s.Player_4_Skin_price, &s.Player_4_price};
      case 5:
        return {&s.Button_Skin_5, &s.Button_Skin_5_Buy, &s.Player_5_Skin_price, &s.Player_5_price};
      case 6:
        return {&s.Button_Skin_6, &s.Button_Skin_6_Buy, &s.Player_6_Skin_price, &s.Player_6_price};
      default:
        return {&s.Button_Skin_7, &s.Button_Skin_7_Buy, &s.Player_7_Skin_price, &s.Player_7_price};
    }
  }
  struct PowerFields {
    ObjectRef *button, *finished;
    Ref<Text>* text;
    int* base;
  };
  // Numbers other than 1 and 2 give power 3's fields, so callers stay within 1 to 3.
  PowerFields power(int n) {
    S_M_Shop_Manager& s = *shop;
    switch (n) {
      case 1:
        return {&s.Button_Power_1, &s.Button_Power_1_Buy, &s.Power_1_Skin_price, &s.Power_1_price};
      case 2:
        return {&s.Button_Power_2, &s.Button_Power_2_Buy, &s.Power_2_Skin_price, &s.Power_2_price};
      default:
        return {&s.Button_Power_3, &s.Button_Power_3_Buy, &s.Power_3_Skin_price, &s.Power_3_price};
    }
  }

  Store& store() { return engine.store(); }
  int coins() { return store().getInt(keys::kPlayerCoins, 0); }
  // An empty reference counts as hidden, so a check for "not shown" also passes when the object is
  // gone.
  static bool shown(const ObjectRef& r) { return r.get() && r.get()->activeSelf(); }
  // Calls a handler by the name the scene's buttons use.
  void press(const char* handler) {
    ASSERT_TRUE(HandlerBinding({ObjectRef(shop->gameObject()), handler}).invoke()) << handler;
  }
};

const Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1};

// For skin 3 at price 31, 30 coins show red and buy nothing, 31 and 32 show white, and buying with
// 31 leaves 0.
TEST_F(ShopTest, SkinPricesShowWhiteFromExactlyThePriceAndBuyingAtThePriceLeavesZero) {
  make();
  for (int n = 2; n <= 7; ++n) {
    for (int delta : {-1, 0, 1}) {
      store().setInt(keys::kPlayerCoins, kSkinPrice[n] + delta);
      frame();
      const Text& t = *skin(n).text->get();
      EXPECT_EQ(t.text, std::to_string(kSkinPrice[n])) << "skin " << n;
      EXPECT_EQ(t.color, delta < 0 ? kRed : kWhite) << "skin " << n << " coins price" << delta;
    }
    store().setInt(keys::kPlayerCoins, kSkinPrice[n] - 1);
    press(("BuySkin_" + std::to_string(n)).c_str());
    // The lock keys start at skin 2, hence n - 2. Despite the key's name, a stored 1 means that
    // the skin is owned.
    EXPECT_EQ(store().getInt(keys::kSkinLocked[n - 2], 0), 0) << "one coin short buys nothing";
    EXPECT_EQ(coins(), kSkinPrice[n] - 1);

    store().setInt(keys::kPlayerCoins, kSkinPrice[n]);
    press(("BuySkin_" + std::to_string(n)).c_str());
    EXPECT_EQ(store().getInt(keys::kSkinLocked[n - 2], 0), 1) << "skin " << n;
    EXPECT_EQ(coins(), 0);
    frame();
    EXPECT_FALSE(shown(*skin(n).button)) << "skin " << n;
    EXPECT_TRUE(shown(*skin(n).bought)) << "skin " << n;

    // Plenty of coins, so that a refusal can come only from the skin being owned already.
    store().setInt(keys::kPlayerCoins, 1000);
    press(("BuySkin_" + std::to_string(n)).c_str());
    EXPECT_EQ(coins(), 1000) << "an owned skin is not sold twice";
  }
}

// The next level costs base * (level + 1). For power 2 that is 11, 22 and so on up to 110, and
// since 1 to 10 add up to 55, the whole row costs 605.
TEST_F(ShopTest, UpgradesCostBaseTimesTheNextLevelAndStopAtTen) {
  make();
  for (int n = 1; n <= 3; ++n) {
    // The empty first entries let the power number serve as the index.
    const char* countKey[] = {"", keys::kPower1Count, keys::kPower2Count, keys::kPower3Count};
    const char* multKey[] = {"", keys::kBorrocopterMultiplier, keys::kInvulnerableMultiplier,
                             keys::kRocketMultiplier};
    const std::string buy = "BuyPower_" + std::to_string(n);
    store().setInt(keys::kPlayerCoins, 100000);
    int paid = 0;
    for (int level = 0; level < 10; ++level) {
      // The purchase changes the level in the store, and this frame brings the price text up to
      // date before it is compared.
      frame();
      const int price = kBase[n] * (level + 1);
      EXPECT_EQ(shop->nextLevelPrice(n), price) << "power " << n << " level " << level;
      EXPECT_EQ(power(n).text->get()->text, std::to_string(price));
      EXPECT_TRUE(shown(*power(n).button));
      EXPECT_FALSE(shown(*power(n).finished));
      press(buy.c_str());
      paid += price;
      EXPECT_EQ(store().getInt(countKey[n], 0), level + 1);
    }
    EXPECT_EQ(paid, 55 * kBase[n]);
    EXPECT_EQ(coins(), 100000 - paid);
    // 0.1 has no exact float, so ten additions end slightly above 2. The exact comparison holds
    // the shop to adding step by step in single precision, not working the multiplier out from the
    // level.
    EXPECT_EQ(store().getFloat(multKey[n], 0), 2.0000002f) << "ten single-precision steps of 0.1 from 1.0";
    frame();
    EXPECT_FALSE(shown(*power(n).button)) << "level 10 hides the price button";
    EXPECT_TRUE(shown(*power(n).finished));
    press(buy.c_str());
    EXPECT_EQ(store().getInt(countKey[n], 0), 10) << "no eleventh level";
    EXPECT_EQ(coins(), 100000 - paid);
  }
}

// The price is the store's at the moment of the purchase: never 0 before the shop's first frame,
// never below the base for a level an edited save set below 0.
TEST_F(ShopTest, AnUpgradeIsPricedWhenItIsBought) {
  struct Case {
    const char* what;
    bool firstFrame;
    int storedLevel;
    int levelAfter;
  };
  const Case cases[] = {
      {"before the shop's first frame", false, 0, 1},
      {"before the first frame, at level 4", false, 4, 5},
      {"a stored level of -3", true, -3, 1},
      {"a stored level of -2147483647", true, -2147483647, 1},
  };
  // At stored level 4 the price is 11 * 5 = 55. A stored -3 counts as level 0 and costs 11; used
  // as it stands it would give 11 * -2 = -22, and the purchase would pay out coins. The value near
  // the integer minimum would overflow in the same product.
  for (const Case& c : cases) {
    // Clears the scene of the case before, so just one shop answers. The carousel pointer would
    // dangle after this, so it is reset until make fills it again.
    engine.world().destroyAllButPersistent();
    carousel = nullptr;
    store().setInt(keys::kPower2Count, c.storedLevel);
    make(true, c.firstFrame);
    const int price = kBase[2] * (c.levelAfter);
    store().setInt(keys::kPlayerCoins, price - 1);
    press("BuyPower_2");
    EXPECT_EQ(coins(), price - 1) << c.what << ": one coin short buys nothing";
    store().setInt(keys::kPlayerCoins, price);
    press("BuyPower_2");
    EXPECT_EQ(coins(), 0) << c.what;
    EXPECT_EQ(store().getInt(keys::kPower2Count, 0), c.levelAfter) << c.what;
    frame();
    EXPECT_EQ(power(2).text->get()->text, std::to_string(kBase[2] * (c.levelAfter + 1))) << c.what;
  }
}

// An absent multiplier is read as 1, so the first upgrade stores 1.1 and not 0.1. The before value
// is ignored for the absent case.
TEST_F(ShopTest, AnUpgradeAddsATenthToTheMultiplierReadWithOneAsItsDefault) {
  struct Case {
    const char* what;
    int power;
    const char* key;
    bool stored;
    float before, after;
  };
  const Case cases[] = {
      {"absent (no pickup ever ran)", 1, keys::kBorrocopterMultiplier, false, 0, 1.1f},
      {"1.0 (a pickup ran)", 2, keys::kInvulnerableMultiplier, true, 1.0f, 1.1f},
      {"1.5", 3, keys::kRocketMultiplier, true, 1.5f, 1.6f},
  };
  make();
  for (const Case& c : cases) {
    if (c.stored) store().setFloat(c.key, c.before);
    store().setInt(keys::kPlayerCoins, kBase[c.power]);
    press(("BuyPower_" + std::to_string(c.power)).c_str());
    // A default of -1 makes a missing write visible.
    EXPECT_EQ(store().getFloat(c.key, -1), c.after) << c.what;
    EXPECT_EQ(coins(), 0) << c.what;
    frame();
    EXPECT_EQ(power(c.power).text->get()->text, std::to_string(2 * kBase[c.power])) << c.what;
    // The purchase used up the coins, so the next level, at twice the base, is out of reach and
    // shows red.
    EXPECT_EQ(power(c.power).text->get()->color, kRed) << c.what;
  }
}

TEST_F(ShopTest, BuyingASkinUnlocksItsPageWithoutSelectingIt) {
  make();
  // With -1 as the default, reading 0 shows that starting the scene has stored the first skin as
  // the selected one.
  ASSERT_EQ(store().getInt(keys::kPlayerSkin, -1), 0);
  store().setInt(keys::kPlayerCoins, kSkinPrice[3]);
  press("BuySkin_3");
  EXPECT_EQ(store().getInt(keys::kPlayerSkin, -1), 0) << "buying does not select";
  S_M_Skin_Manager::Page three = carousel->page(3), one = carousel->page(1);
  EXPECT_FALSE(shown(*three.locked));
  EXPECT_FALSE(shown(*three.skin)) << "the carousel shows the selected skin's page again";
  EXPECT_TRUE(shown(*one.skin));
  // Selecting is a separate step: it shows the play button on page 3 and stores 2, because the
  // stored skin counts from 0.
  carousel->SelectSkin_3();
  EXPECT_TRUE(shown(*three.play));
  EXPECT_EQ(store().getInt(keys::kPlayerSkin, -1), 2);
}

TEST_F(ShopTest, StartShowsTheStoredSkinsPageAgain) {
  // Skin 3 is owned but not selected, so its page must stay hidden; this tells "owned" from
  // "selected".
  store().setInt(keys::kSkinLocked[1], 1);  // skin 3
  store().setInt(keys::kSkinLocked[3], 1);  // skin 5
  // The two keys count differently: the lock index is the skin's number minus 2, the selected skin
  // its number minus 1. Skin 5 is therefore lock 3 and selection 4.
  store().setInt(keys::kPlayerSkin, 4);     // skin 5 selected
  make();
  EXPECT_TRUE(shown(*carousel->page(5).skin));
  EXPECT_TRUE(shown(*carousel->page(5).play));
  EXPECT_EQ(store().getInt(keys::kPlayerSkin, -1), 4);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(shown(*carousel->page(n).skin), n == 5) << "page " << n;
}

TEST_F(ShopTest, WithoutTheCarouselAPurchaseStillPaysAndUnlocks) {
  make(false);
  store().setInt(keys::kPlayerCoins, kSkinPrice[7] + 5);
  press("BuySkin_7");
  EXPECT_EQ(store().getInt(keys::kSkinLocked[5], 0), 1);
  EXPECT_EQ(coins(), 5);
}

// The skin handlers are numbered from 1 while the first skin on sale is 2, so ConfirmBuy_Skin1
// weighs skin 2's price of 20. The power handlers use their own number. Since the prices all
// differ, a mix-up would open the panel at the wrong sum.
TEST_F(ShopTest, EachConfirmHandlerWeighsTheItemOneAboveItsNumber) {
  make();
  struct Case {
    const char* handler;
    int price;
  };
  const Case cases[] = {
      {"ConfirmBuy_Skin1", kSkinPrice[2]}, {"ConfirmBuy_Skin2", kSkinPrice[3]},
      {"ConfirmBuy_Skin3", kSkinPrice[4]}, {"ConfirmBuy_Skin4", kSkinPrice[5]},
      {"ConfirmBuy_Skin5", kSkinPrice[6]}, {"ConfirmBuy_Skin6", kSkinPrice[7]},
      {"ConfirmBuy_Power1", kBase[1]},     {"ConfirmBuy_Power2", kBase[2]},
      {"ConfirmBuy_Power3", kBase[3]},
  };
  GameObject& box = *shop->Box_confirm.get();
  for (const Case& c : cases) {
    // The play count keeps growing over the cases, so each one compares with its own starting
    // count.
    const int playsBefore = sound->plays();
    store().setInt(keys::kPlayerCoins, c.price - 1);
    press(c.handler);
    EXPECT_FALSE(box.activeSelf()) << c.handler << " one coin short";
    EXPECT_EQ(sound->plays(), playsBefore) << c.handler;
    store().setInt(keys::kPlayerCoins, c.price);
    press(c.handler);
    EXPECT_TRUE(box.activeSelf()) << c.handler << " at exactly the price";
    EXPECT_EQ(sound->plays(), playsBefore + 1) << c.handler;
    EXPECT_EQ(coins(), c.price) << "opening the panel buys nothing";
    // Hides the panel by hand, since the next case begins by expecting it to stay closed.
    box.setActive(false);
  }
}

TEST_F(ShopTest, OnlySkinTwosLockedStateIsReappliedEveryFrame) {
  make();
  // One coin is less than the cheapest skin price, 20, so the redrawn prices must turn red.
  store().setInt(keys::kPlayerCoins, 1);
  // Puts the visibility and text in a state that the shop would not show for unowned skins, so
  // what the next frame repairs can be told from what it leaves.
  for (int n = 2; n <= 7; ++n) {  // a scene that shows them wrongly
    skin(n).button->get()->setActive(false);
    skin(n).bought->get()->setActive(true);
    skin(n).text->get()->text = "?";
  }
  frame();
  EXPECT_TRUE(shown(*skin(2).button));
  EXPECT_FALSE(shown(*skin(2).bought));
  for (int n = 3; n <= 7; ++n) {
    EXPECT_FALSE(shown(*skin(n).button)) << "skin " << n << " keeps the scene's visibility";
    EXPECT_TRUE(shown(*skin(n).bought)) << "skin " << n;
    EXPECT_EQ(skin(n).text->get()->text, std::to_string(kSkinPrice[n])) << "but its price is shown";
    EXPECT_EQ(skin(n).text->get()->color, kRed);
  }
}

}  // namespace
}  // namespace sky
