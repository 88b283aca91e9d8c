#pragma once
#include "engine/core/engine.h"

namespace sky {

/// The skin carousel: seven pages, one shown at a time. Showing the page of an owned skin selects
/// it ("Player_Skin"); a locked page shows its locked-play button and keeps the last owned skin.
/// Pages 1..7 show skins 1..7 (skin index 0..6); page 1 has no previous button, page 7 no next.
class S_M_Skin_Manager : public Behaviour {
  SKY_COMPONENT(S_M_Skin_Manager)
 public:
  SKY_FIELD(ObjectRef, Player_1_Skin);
  SKY_FIELD(ObjectRef, Player_1_Button_Play);
  SKY_FIELD(ObjectRef, Player_1_Button_Next);
  SKY_FIELD(ObjectRef, Player_2_Skin);
  SKY_FIELD(ObjectRef, Player_2_Button_Play);
  SKY_FIELD(ObjectRef, Player_2_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_2_Button_Prev);
  SKY_FIELD(ObjectRef, Player_2_Button_Next);
  SKY_FIELD(ObjectRef, Player_3_Skin);
  SKY_FIELD(ObjectRef, Player_3_Button_Play);
  SKY_FIELD(ObjectRef, Player_3_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_3_Button_Prev);
  SKY_FIELD(ObjectRef, Player_3_Button_Next);
  SKY_FIELD(ObjectRef, Player_4_Skin);
  SKY_FIELD(ObjectRef, Player_4_Button_Play);
  SKY_FIELD(ObjectRef, Player_4_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_4_Button_Prev);
  SKY_FIELD(ObjectRef, Player_4_Button_Next);
  SKY_FIELD(ObjectRef, Player_5_Skin);
  SKY_FIELD(ObjectRef, Player_5_Button_Play);
  SKY_FIELD(ObjectRef, Player_5_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_5_Button_Prev);
  SKY_FIELD(ObjectRef, Player_5_Button_Next);
  SKY_FIELD(ObjectRef, Player_6_Skin);
  SKY_FIELD(ObjectRef, Player_6_Button_Play);
  SKY_FIELD(ObjectRef, Player_6_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_6_Button_Prev);
  SKY_FIELD(ObjectRef, Player_6_Button_Next);
  SKY_FIELD(ObjectRef, Player_7_Skin);
  SKY_FIELD(ObjectRef, Player_7_Button_Play);
  SKY_FIELD(ObjectRef, Player_7_Button_Locked_Play);
  SKY_FIELD(ObjectRef, Player_7_Button_Prev);

  /// A page's objects, in the order they are hidden; absent cells are null.
  struct Page {
    ObjectRef* skin = nullptr;
    ObjectRef* play = nullptr;
    ObjectRef* locked = nullptr;
    ObjectRef* prev = nullptr;
    ObjectRef* next = nullptr;
  };
  static constexpr int kPages = 7;
  /// Page `n` (1..7); an empty page outside that range.
  Page page(int n);

  void onStart() override;
  /// Shows the page of the stored skin; a stored index outside 0..6 changes nothing.
  void SelectSkin();
  void SelectSkin_1();
  void SelectSkin_2();
  void SelectSkin_3();
  void SelectSkin_4();
  void SelectSkin_5();
  void SelectSkin_6();
  void SelectSkin_7();
  void describeHandlers(Describer& d) override;

 private:
  void select(int n);  // pages 2..7
  /// Hides page `n` (the hide handlers UnSelectSkin_1 … UnSelectSkin_7, private, as one): each of
  /// its objects in the order of the table's columns.
  void UnSelectSkin(int n);
  void hideAllBut(int n);
};

}  // namespace sky
