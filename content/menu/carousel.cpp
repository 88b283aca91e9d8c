/*
 * Lays out the menu's skin carousel: for each page it makes a portrait with page dots, a play
 * button and, where the skin manager has a slot for them, a locked button and arrows. All pages
 * are built at once, and their objects are handed to the skin manager through the pointers in its
 * Page. The arrows then call the manager's SelectSkin handlers by name to move between pages.
 */
#include <string>

#include "content/menu/menu_parts.h"
#include "game/menus/scene_flow.h"

namespace sky::menu {

namespace {
constexpr Vec2 kPortrait{560, 560};
constexpr float kPortraitY = 110;  // above the screen's centre
constexpr float kArrowX = 410;
constexpr Vec2 kPlaySize{600, 180};
constexpr float kPlayY = 360;  // from the bottom of the safe area
constexpr float kDotStep = 56;

std::string cell(int page, const char* what) { return "Player_" + std::to_string(page) + what; }

// The portrait and the page markers, one lit.
GameObject& skinDisplay(UiKit& kit, GameObject& parent, int page) {
  GameObject& display = kit.group(parent, cell(page, "_Skin")).gameObject();
  // The box is 90 taller than the portrait to hold the dots. Lowering its centre by 45, to 65,
  // keeps its top at 65 + 325 = 390, so the portrait's centre lands at 390 - 280 = 110.
  box(display, kCentre, {kPortrait.x, kPortrait.y + 90}, {0, kPortraitY - 45});
  box(kit.icon(display, "Portrait", "ui_skin_" + std::to_string(page), {}, {}).gameObject(), kTop, kPortrait,
      {0, -kPortrait.y / 2});
  GameObject& dots = kit.group(display, "Pages").gameObject();
  box(dots, kBottom, {kDotStep * S_M_Skin_Manager::kPages, 48}, {0, 24});
  for (int i = 1; i <= S_M_Skin_Manager::kPages; ++i) {
    const bool shown = i == page;
    const float size = shown ? 40 : 32;
    // Page 4 is the middle of seven and sits at 0, with pages 1 and 7 at -168 and 168; another
    // page count needs another middle.
    box(kit.icon(dots, "Page" + std::to_string(i), shown ? "ui_page_dot_on" : "ui_page_dot", {}, {})
            .gameObject(),
        kCentre, {size, size}, {(i - 4) * kDotStep, 0});
  }
  return display;
}

Button& playButton(UiKit& kit, GameObject& parent, int page) {
  Button& b = labelButton(kit, parent, cell(page, "_Button_Play"), "PLAY", {}, kBottom, kPlaySize,
                          {0, kPlayY}, ButtonKind::Main, 72);
  b.gameObject().add<S_U_Buttons>();
  b.onClick = {ObjectRef(b.gameObject()), "PlayGame"};
  return b;
}

// A skin still for sale: the padlock and the way to the shop.
Button& lockedPlayButton(UiKit& kit, GameObject& parent, int page, GameObject& shopPanel) {
  Button& b = labelButton(kit, parent, cell(page, "_Button_Locked_Play"), "", {}, kBottom, kPlaySize,
                          {0, kPlayY}, ButtonKind::Secondary);
  box(kit.icon(b.gameObject(), "Lock", "ui_icon_lock", {}, {}).gameObject(), kCentre, {110, 110}, {-70, 7});
  box(kit.icon(b.gameObject(), "Shop", "ui_icon_shop", {}, {}).gameObject(), kCentre, {110, 110}, {70, 7});
  return opens(b, shopPanel);
}

Button& arrow(UiKit& kit, GameObject& parent, Managers& m, int page, int to) {
  const bool next = to > page;
  // Going from page 3 to 4 gives Player_3_Button_Next, which calls SelectSkin_4: the name carries
  // the page it stands on, the handler the page it leads to.
  const std::string handler = "SelectSkin_" + std::to_string(to);
  return iconButton(kit, parent, cell(page, next ? "_Button_Next" : "_Button_Prev"),
                    next ? "ui_icon_arrow_right" : "ui_icon_arrow_left",
                    {ObjectRef(m.skins.gameObject()), handler}, kCentre,
                    {next ? kArrowX : -kArrowX, kPortraitY});
}
}  // namespace

void buildCarousel(UiKit& kit, GameObject& parent, Managers& m, GameObject& shopPanel) {
  GameObject& root = kit.group(parent, "Carousel").gameObject();
  S_M_Language& text = m.language;
  // Entry n - 1 belongs to page n, so the order matters and the list needs an entry for each page
  // up to kPages.
  Ref<Text>* playTexts[] = {&text.Play_Button_Text,   &text.Play_2_Button_Text, &text.Play_3_Button_Text,
                            &text.Play_4_Button_Text, &text.Play_5_Button_Text, &text.Play_6_Button_Text,
                            &text.Play_7_Button_Text};
  for (int n = 1; n <= S_M_Skin_Manager::kPages; ++n) {
    S_M_Skin_Manager::Page page = m.skins.page(n);
    GameObject& display = skinDisplay(kit, root, n);
    Button& play = playButton(kit, root, n);
    *page.skin = ObjectRef(display);
    *page.play = ObjectRef(play.gameObject());
    *playTexts[n - 1] = Ref<Text>(play.gameObject().findChild("Label")->get<Text>());
    // A null slot means the page has no such button, so none is made; skin and play are written
    // unchecked and must be there on each page.
    if (page.locked) *page.locked = ObjectRef(lockedPlayButton(kit, root, n, shopPanel).gameObject());
    if (page.prev) *page.prev = ObjectRef(arrow(kit, root, m, n, n - 1).gameObject());
    if (page.next) *page.next = ObjectRef(arrow(kit, root, m, n, n + 1).gameObject());
    // Until the carousel starts, page 1 shows and every locked button hides.
    for (ObjectRef* o : {page.skin, page.play, page.locked, page.prev, page.next})
      if (o && o->get()) o->get()->setActive(n == 1 && o != page.locked);
  }
}

}  // namespace sky::menu
