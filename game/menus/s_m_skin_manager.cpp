/*
 * Switches between the skin pages by turning their objects on and off. Each route to a page shows
 * that page's objects first and then hides the other pages through hideAllBut. The selection lives
 * in the store as page number minus 1, so SelectSkin can rebuild the view from it at start or
 * after a purchase.
 */
#include "game/menus/s_m_skin_manager.h"

#include "game/common/keys.h"

namespace sky {

namespace {
void setActive(ObjectRef* ref, bool on) {
  if (!ref) return;
  if (GameObject* o = ref->get()) o->setActive(on);
}
}  // namespace

void S_M_Skin_Manager::describeHandlers(Describer& d) {
  d.handler("SelectSkin", [this] { SelectSkin(); });
  d.handler("SelectSkin_1", [this] { SelectSkin_1(); });
  d.handler("SelectSkin_2", [this] { SelectSkin_2(); });
  d.handler("SelectSkin_3", [this] { SelectSkin_3(); });
  d.handler("SelectSkin_4", [this] { SelectSkin_4(); });
  d.handler("SelectSkin_5", [this] { SelectSkin_5(); });
  d.handler("SelectSkin_6", [this] { SelectSkin_6(); });
  d.handler("SelectSkin_7", [this] { SelectSkin_7(); });
}

// Returns pointers to this behaviour's own fields, listed in Page's order. Null marks a button the
// page lacks, and setActive skips it.
S_M_Skin_Manager::Page S_M_Skin_Manager::page(int n) {
  switch (n) {
    case 1:
      return {&Player_1_Skin, &Player_1_Button_Play, nullptr, nullptr, &Player_1_Button_Next};
    case 2:
      return {&Player_2_Skin, &Player_2_Button_Play, &Player_2_Button_Locked_Play, &Player_2_Button_Prev,
              &Player_2_Button_Next};
    case 3:
      return {&Player_3_Skin, &Player_3_Button_Play, &Player_3_Button_Locked_Play, &Player_3_Button_Prev,
              &Player_3_Button_Next};
    case 4:
      return {&Player_4_Skin, &Player_4_Button_Play, &Player_4_Button_Locked_Play, &Player_4_Button_Prev,
              &Player_4_Button_Next};
    case 5:
      return {&Player_5_Skin, &Player_5_Button_Play, &Player_5_Button_Locked_Play, &Player_5_Button_Prev,
              &Player_5_Button_Next};
    case 6:
      return {&Player_6_Skin, &Player_6_Button_Play, &Player_6_Button_Locked_Play, &Player_6_Button_Prev,
              &Player_6_Button_Next};
    case 7:
      return {&Player_7_Skin, &Player_7_Button_Play, &Player_7_Button_Locked_Play, &Player_7_Button_Prev,
              nullptr};
    default:
      return {};
  }
}

void S_M_Skin_Manager::onStart() { SelectSkin(); }

void S_M_Skin_Manager::SelectSkin() {
  // Read once, before SelectSkin_1 can write to the store. A stored 3 opens page 4 through select,
  // which still checks ownership.
  const int v = engine().store().getInt(keys::kPlayerSkin, 0);
  if (v == 0) SelectSkin_1();
  if (v >= 1 && v <= 6) select(v + 1);
}

// Page 1 has no lock entry and is selected without an ownership check, so it needs its own method:
// select(1) would index kSkinLocked[-1].
void S_M_Skin_Manager::SelectSkin_1() {
  Page p = page(1);
  setActive(p.skin, true);
  setActive(p.play, true);
  setActive(p.next, true);
  hideAllBut(1);
  engine().store().setInt(keys::kPlayerSkin, 0);
}

void S_M_Skin_Manager::SelectSkin_2() { select(2); }
void S_M_Skin_Manager::SelectSkin_3() { select(3); }
void S_M_Skin_Manager::SelectSkin_4() { select(4); }
void S_M_Skin_Manager::SelectSkin_5() { select(5); }
void S_M_Skin_Manager::SelectSkin_6() { select(6); }
void S_M_Skin_Manager::SelectSkin_7() { select(7); }

// Only an owned skin's page writes the selection: browsing onto a locked page keeps the last one.
void S_M_Skin_Manager::select(int n) {
  Page p = page(n);
  Store& store = engine().store();
  // kSkinLocked starts at page 2, hence n - 2. A value of 1 means owned, whatever the key's name
  // suggests; anything else, including nothing stored, counts as locked.
  if (store.getInt(keys::kSkinLocked[n - 2], 0) == 1) {
    // The locked button is not turned off here; the shop manager does that when it handles an
    // owned skin.
    setActive(p.play, true);
    store.setInt(keys::kPlayerSkin, n - 1);
  } else {
    setActive(p.locked, true);
    setActive(p.play, false);
  }
  setActive(p.skin, true);
  setActive(p.prev, true);
  setActive(p.next, true);
  hideAllBut(n);
}

void S_M_Skin_Manager::UnSelectSkin(int n) {
  Page p = page(n);
  for (ObjectRef* o : {p.skin, p.play, p.locked, p.prev, p.next}) setActive(o, false);
}

// In ascending order of page number.
void S_M_Skin_Manager::hideAllBut(int n) {
  for (int i = 1; i <= kPages; ++i)
    if (i != n) UnSelectSkin(i);
}

}  // namespace sky
