/*
 * Builds the shop's card, with the purse, six skins and three upgrades, and the box that confirms
 * a purchase. Skins and upgrades come from local tables of references to manager fields, and the
 * loops write prices, buttons and badges through them. The price buttons have no action when
 * buildShop ends: buildConfirm reads them back from the shop manager and attaches an offer to
 * each, so it must run second, with the same canvas and managers. A press then goes to the
 * button's offer, which holds the shop's handlers for asking and buying, while Accept and Cancel
 * go to the C_ConfirmBox.
 */
#include <string>

#include "content/menu/menu_parts.h"
#include "content/menu/prices.h"
#include "game/menus/menu_buttons.h"
#include "game/menus/texts.h"
#include "game/scoring/score_displays.h"

namespace sky::menu {

namespace {
constexpr Vec2 kCard{1000, 1720};
// Three cells 320 apart take 940 of the group's 960 width, and two rows 400 apart take exactly its
// 780 height.
constexpr Vec2 kSkinCell{300, 380};
constexpr Vec2 kPriceButton{260, 120};
constexpr Vec2 kStateBadge{240, 112};
constexpr Color kCellTint{0.86f, 0.94f, 1, 1};
// The order is shared with kPowerBase and with the power numbers: index 0 is power 1, the hat.
const char* const kPowerIcons[3] = {"ui_power_hat", "ui_power_shield", "ui_power_rocket"};

GameObject& cellCard(UiKit& kit, GameObject& parent, std::string name, Vec2 size, Vec2 position) {
  Image& card = kit.panel(parent, std::move(name), {}, {});
  box(card.gameObject(), kCentre, size, position);
  card.color = kCellTint;
  return card.gameObject();
}

// A price button: the coin and the price on a dark tag, so the price reads in white or, when the
// purse is short, in red. It offers its purchase to the confirmation panel.
Button& priceButton(UiKit& kit, GameObject& parent, std::string name, Vec2 anchor, Vec2 position,
                    Ref<Text>& priceText, int price) {
  // Label and binding stay empty: the price is a text of its own on the tag, and offer sets the
  // handler later.
  Button& b = labelButton(kit, parent, std::move(name), "", {}, anchor, kPriceButton, position);
  Image& tag = kit.panel(b.gameObject(), "Tag", {}, {});
  tag.sprite = kit.sprites().get("ui_price_pill");
  tag.border = {44, 44, 44, 44};
  box(tag.gameObject(), kCentre, {kPriceButton.x - 40, 76}, {0, 7});
  box(kit.icon(tag.gameObject(), "Coin", "ui_icon_coin", {}, {}).gameObject(), kLeft, {60, 60}, {40, 0});
  Text& t = textBox(kit, tag.gameObject(), "Price", std::to_string(price), kCentre, {140, 70}, {28, 0}, 48,
                    ui::kTextLight);
  t.wrap = false;
  // The parameter is a reference to the manager's field, so this line is what lets the shop reach
  // the shown price afterwards.
  priceText = Ref<Text>(t);
  return b;
}

void skinItems(UiKit& kit, GameObject& card, Managers& m) {
  GameObject& skins = kit.group(card, "Skins").gameObject();
  // The skins run from 350 to 1130 below the card's top. The upgrades are placed from the bottom
  // and begin at 1140, so neither group can grow by more than 10 towards the other.
  box(skins, kTop, {960, 780}, {0, -740});
  S_M_Shop_Manager& shop = m.shop;
  // The members are references, so assigning to them writes into the shop manager and not into a
  // copy.
  struct Fields {
    ObjectRef& button;
    ObjectRef& bought;
    Ref<Text>& text;
    int& price;
  };
  // Row i stands for skin i + 2 and takes its price from kSkins[i], so the rows must stay in this
  // order. Skin 1 is not sold here.
  Fields fields[6] = {
      {shop.Button_Skin_2, shop.Button_Skin_2_Buy, shop.Player_2_Skin_price, shop.Player_2_price},
      {shop.Button_Skin_3, shop.Button_Skin_3_Buy, shop.Player_3_Skin_price, shop.Player_3_price},
      {shop.Button_Skin_4, shop.Button_Skin_4_Buy, shop.Player_4_Skin_price, shop.Player_4_price},
      {shop.Button_Skin_5, shop.Button_Skin_5_Buy, shop.Player_5_Skin_price, shop.Player_5_price},
      {shop.Button_Skin_6, shop.Button_Skin_6_Buy, shop.Player_6_Skin_price, shop.Player_6_price},
      {shop.Button_Skin_7, shop.Button_Skin_7_Buy, shop.Player_7_Skin_price, shop.Player_7_price}};
  for (int i = 0; i < 6; ++i) {
    const int n = i + 2;
    // The remainder picks the column and i < 3 the upper row: i = 0 gives (-320, 200), skin 2 at
    // the top left, and i = 4 gives (0, -200), skin 6 at the bottom middle.
    const Vec2 at{(i % 3 - 1) * 320.0f, i < 3 ? 200.0f : -200.0f};
    GameObject& cell = cellCard(kit, skins, "Skin_" + std::to_string(n), kSkinCell, at);
    box(kit.icon(cell, "Portrait", "ui_skin_" + std::to_string(n), {}, {}).gameObject(), kTop, {230, 230},
        {0, -135});
    Fields& f = fields[i];
    // The price is stored first because priceButton prints f.price; the other way round the button
    // would show whatever the field held before.
    f.price = prices::kSkins[i];
    Button& buy =
        priceButton(kit, cell, "Button_Skin_" + std::to_string(n), kBottom, {0, 80}, f.text, f.price);
    f.button = ObjectRef(buy.gameObject());
    GameObject& owned =
        kit.icon(cell, "Button_Skin_" + std::to_string(n) + "_Buy", "ui_badge_owned", {}, {}).gameObject();
    box(owned, kBottom, kStateBadge, {0, 80});
    // The badge lies where the price button is, so one of the two at a time should be active; the
    // cell starts as not owned.
    owned.setActive(false);
    f.bought = ObjectRef(owned);
  }
}

void upgradeItems(UiKit& kit, GameObject& card, Managers& m) {
  GameObject& upgrades = kit.group(card, "Upgrades").gameObject();
  box(upgrades, kBottom, {960, 560}, {0, 300});
  S_M_Shop_Manager& shop = m.shop;
  S_M_Language& text = m.language;
  struct Fields {
    ObjectRef& button;
    ObjectRef& finished;
    Ref<Text>& priceText;
    int& base;
    Ref<Text>& caption;
  };
  // The caption field belongs to the language manager, the other four to the shop. Its numbering
  // lags by one: power 2 goes with Upgrades_1_String_Text.
  Fields fields[3] = {{shop.Button_Power_1, shop.Button_Power_1_Buy, shop.Power_1_Skin_price,
                       shop.Power_1_price, text.Upgrades_String_Text},
                      {shop.Button_Power_2, shop.Button_Power_2_Buy, shop.Power_2_Skin_price,
                       shop.Power_2_price, text.Upgrades_1_String_Text},
                      {shop.Button_Power_3, shop.Button_Power_3_Buy, shop.Power_3_Skin_price,
                       shop.Power_3_price, text.Upgrades_2_String_Text}};
  for (int i = 0; i < 3; ++i) {
    const int n = i + 1;
    // The rows are centred at 185, 0 and -185, and being 170 high they leave 15 between them.
    GameObject& row =
        cellCard(kit, upgrades, "Power_" + std::to_string(n), {960, 170}, {0, (1 - i) * 185.0f});
    box(kit.icon(row, "Icon", kPowerIcons[i], {}, {}).gameObject(), kLeft, {130, 130}, {95, 0});
    Fields& f = fields[i];
    // Three lines beside the icon: the power's name, its level, what an upgrade does.
    Text& name = textBox(kit, row, "Name", "", kLeft, {480, 54}, {410, 50}, 40);
    // The text boxes run from 170 to 650, between the icon, which ends at 160, and the price
    // button, which starts at 670. They are placed by their centre, so left alignment is what
    // gives the three lines a common edge.
    name.hAlign = HAlign::Left;
    name.wrap = false;
    localise(name, "power_" + std::to_string(n));
    Text& level =
        textBox(kit, row, "Level", "", kLeft, {480, 46}, {410, 2}, 34, Color::rgb255(0x2f, 0x7f, 0xc0));
    level.hAlign = HAlign::Left;
    level.wrap = false;
    // The level text is created empty and gets this component, which is told the shop and the
    // power's number, counted from 1.
    auto& shows = level.gameObject().add<C_PowerLevel>();
    shows.shop = Ref<S_M_Shop_Manager>(shop);
    shows.power = n;
    Text& caption = textBox(kit, row, "Caption", "Upgrade use time", kLeft, {480, 46}, {410, -46}, 30,
                            Color::rgb255(0x4a, 0x5a, 0x80));
    caption.hAlign = HAlign::Left;
    caption.wrap = false;
    f.caption = Ref<Text>(caption);
    // This is the price of the first level, 10 for the hat, and the button is built showing it.
    f.base = prices::kPowerBase[i];
    Button& buy =
        priceButton(kit, row, "Button_Power_" + std::to_string(n), kRight, {-160, 0}, f.priceText, f.base);
    f.button = ObjectRef(buy.gameObject());
    GameObject& top =
        kit.icon(row, "Button_Power_" + std::to_string(n) + "_Buy", "ui_badge_max", {}, {}).gameObject();
    box(top, kRight, kStateBadge, {-160, 0});
    top.setActive(false);
    f.finished = ObjectRef(top);
  }
}

C_ShopOffer* offer(GameObject* priceButton, Managers& m, C_ConfirmBox& confirm, std::string buy,
                   std::string ask, GameObject* note) {
  // An empty button reference gives no offer, and the callers then skip filling one in.
  if (!priceButton) return nullptr;
  Button& b = *priceButton->get<Button>();
  auto& o = b.gameObject().add<C_ShopOffer>();
  // Both handlers are stored as bindings to the shop's object. The caller still has to set the
  // skin or power number and the picture on the returned offer.
  o.box = Ref<C_ConfirmBox>(confirm);
  o.buy = {ObjectRef(m.shop.gameObject()), std::move(buy)};
  o.ask = {ObjectRef(m.shop.gameObject()), std::move(ask)};
  o.shop = Ref<S_M_Shop_Manager>(m.shop);
  b.gameObject().add<C_TooDear>().note = ObjectRef(note);
  b.onClick = {ObjectRef(b.gameObject()), "Offer"};
  return &o;
}

// Each price button names its purchase to the confirmation panel, then asks the shop to open it;
// a price the purse cannot pay shakes the button and shows `note`.
void offers(UiKit& kit, Managers& m, C_ConfirmBox& confirm, GameObject* note) {
  S_M_Shop_Manager& shop = m.shop;
  // The list starts at skin 2, so skin n is at index n - 2. buildShop has to have filled these
  // references.
  const ObjectRef* skins[] = {&shop.Button_Skin_2, &shop.Button_Skin_3, &shop.Button_Skin_4,
                              &shop.Button_Skin_5, &shop.Button_Skin_6, &shop.Button_Skin_7};
  // The two handler names count differently: skin 2 uses BuySkin_2 with ConfirmBuy_Skin1, and skin
  // 7 uses BuySkin_7 with ConfirmBuy_Skin6.
  for (int n = 2; n <= 7; ++n)
    if (C_ShopOffer* o = offer(skins[n - 2]->get(), m, confirm, "BuySkin_" + std::to_string(n),
                               "ConfirmBuy_Skin" + std::to_string(n - 1), note)) {
      o->skin = n;
      o->picture = kit.sprites().get("ui_skin_" + std::to_string(n));
    }
  const ObjectRef* powers[] = {&shop.Button_Power_1, &shop.Button_Power_2, &shop.Button_Power_3};
  // Powers use one number for both names: power 2 has BuyPower_2 and ConfirmBuy_Power2.
  for (int n = 1; n <= 3; ++n)
    if (C_ShopOffer* o = offer(powers[n - 1]->get(), m, confirm, "BuyPower_" + std::to_string(n),
                               "ConfirmBuy_Power" + std::to_string(n), note)) {
      o->power = n;
      o->picture = kit.sprites().get(kPowerIcons[n - 1]);
    }
}

// The answer to a tap the purse cannot pay, under the purse.
GameObject& tooFewCoins(UiKit& kit, GameObject& card) {
  Text& note = textBox(kit, card, "TooFewCoins", "", kTop, {900, 60}, {0, -315}, 44, ui::kPriceTooHigh);
  // One line is all that fits: the box covers 285 to 345, between the purse, which ends at 280,
  // and the skins, which start at 350.
  note.wrap = false;
  localise(note, "too_few_coins");
  note.gameObject().setActive(false);
  return note.gameObject();
}

// The purse, under the title.
void purse(UiKit& kit, GameObject& card) {
  GameObject& coins = kit.group(card, "Coins").gameObject();
  box(coins, kTop, {440, 110}, {0, -225});
  badgeOn(kit, coins);
  box(kit.icon(coins, "Icon", "ui_icon_coin", {}, {}).gameObject(), kLeft, {96, 96}, {58, 0});
  // Room for 9 999 999 right of the coin.
  Text& value = textBox(kit, coins, "Value", "0", kCentre, {300, 100}, {50, 0}, 56);
  value.wrap = false;
  value.gameObject().add<S_S_Fruit>();
}
}  // namespace

GameObject& buildShop(UiKit& kit, GameObject& canvas, Managers& m) {
  GameObject& panel = modal(kit, canvas, "ShopPanel", kCard);
  GameObject& card = cardOf(panel);
  m.language.Shop_String_Text = Ref<Text>(title(kit, card, "SHOP", ui::kTitleText));
  closeButton(kit, panel);
  purse(kit, card);
  skinItems(kit, card, m);
  upgradeItems(kit, card, m);
  m.shop.sound = Ref<AudioSource>(m.effects);
  return panel;
}

GameObject& buildConfirm(UiKit& kit, GameObject& canvas, Managers& m) {
  GameObject& panel = modal(kit, canvas, "Box_confirm", {840, 800});
  GameObject& card = cardOf(panel);
  // The component sits on the veil itself, which is why the Accept and Cancel bindings below name
  // the panel as their target.
  auto& confirm = panel.add<C_ConfirmBox>();
  // What is sold and what it costs, then the question.
  Image& picture = kit.icon(card, "Picture", "ui_skin_2", {}, {});
  box(picture.gameObject(), kTop, {200, 200}, {0, -150});
  // The same square serves skin portraits and power icons, so a picture of another shape is fitted
  // and not stretched.
  picture.preserveAspect = true;
  confirm.picture = Ref<Image>(picture);
  Text& item = textBox(kit, card, "Item", "", kTop, {780, 70}, {0, -295}, 44);
  item.wrap = false;
  confirm.item = Ref<Text>(item);
  GameObject& cost = kit.group(card, "Price").gameObject();
  box(cost, kTop, {300, 80}, {0, -375});
  box(kit.icon(cost, "Coin", "ui_icon_coin", {}, {}).gameObject(), kLeft, {70, 70}, {40, 0});
  Text& price = textBox(kit, cost, "Value", "0", kCentre, {210, 80}, {40, 0}, 56);
  price.wrap = false;
  // The coin ends at 75 and the text's box starts at 85, so left alignment keeps the price beside
  // the coin however many digits it has.
  price.hAlign = HAlign::Left;
  confirm.price = Ref<Text>(price);
  Text& question = textBox(kit, card, "Question", "Are you sure?", kTop, {760, 90}, {0, -470}, 56);
  m.language.Confirm_ = Ref<Text>(question);
  iconButton(kit, card, "Accept", "ui_icon_check", {ObjectRef(panel), "Accept"}, kBottom, {-150, 120},
             ButtonKind::Main);
  iconButton(kit, card, "Cancel", "ui_icon_close", {ObjectRef(panel), "Cancel"}, kBottom, {150, 120},
             ButtonKind::Danger);
  // The shop needs the panel because the price buttons ask it, not the panel, to open the
  // confirmation.
  m.shop.Box_confirm = ObjectRef(panel);
  // Found by the names modal gives the shop's panel and its children. Without that card the offers
  // are still attached, but with no note to show.
  GameObject* shopCard = canvas.findChild("ShopPanel/Area/Card");
  offers(kit, m, confirm, shopCard ? &tooFewCoins(kit, *shopCard) : nullptr);
  return panel;
}

}  // namespace sky::menu
