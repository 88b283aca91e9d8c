#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/text.h"

namespace sky {

class S_M_Skin_Manager;

/// The shop: six skins (2..7) and ten upgrade levels for each of three powers (1 the propeller hat,
/// 2 invulnerability, 3 the rocket), paid from the purse. Every frame it brings the price buttons,
/// price texts and bought or finished states in line with the store; the buy handlers do the
/// purchases and the confirm handlers open the confirmation panel. It keeps no pending purchase.
/// A power's k-th upgrade costs k × its base price.
class S_M_Shop_Manager : public Behaviour {
  SKY_COMPONENT(S_M_Shop_Manager)
 public:
  SKY_FIELD(ObjectRef, Button_Skin_2);
  SKY_FIELD(ObjectRef, Button_Skin_2_Buy);
  SKY_FIELD(Ref<Text>, Player_2_Skin_price);
  SKY_FIELD(int, Player_2_price) = 0;
  SKY_FIELD(ObjectRef, Button_Skin_3);
  SKY_FIELD(ObjectRef, Button_Skin_3_Buy);
  SKY_FIELD(Ref<Text>, Player_3_Skin_price);
  SKY_FIELD(int, Player_3_price) = 0;
  SKY_FIELD(ObjectRef, Button_Skin_4);
  SKY_FIELD(ObjectRef, Button_Skin_4_Buy);
  SKY_FIELD(Ref<Text>, Player_4_Skin_price);
  SKY_FIELD(int, Player_4_price) = 0;
  SKY_FIELD(ObjectRef, Button_Skin_5);
  SKY_FIELD(ObjectRef, Button_Skin_5_Buy);
  SKY_FIELD(Ref<Text>, Player_5_Skin_price);
  SKY_FIELD(int, Player_5_price) = 0;
  SKY_FIELD(ObjectRef, Button_Skin_6);
  SKY_FIELD(ObjectRef, Button_Skin_6_Buy);
  SKY_FIELD(Ref<Text>, Player_6_Skin_price);
  SKY_FIELD(int, Player_6_price) = 0;
  SKY_FIELD(ObjectRef, Button_Skin_7);
  SKY_FIELD(ObjectRef, Button_Skin_7_Buy);
  SKY_FIELD(Ref<Text>, Player_7_Skin_price);
  SKY_FIELD(int, Player_7_price) = 0;

  SKY_FIELD(ObjectRef, Button_Power_1);
  SKY_FIELD(ObjectRef, Button_Power_1_Buy);
  SKY_FIELD(Ref<Text>, Power_1_Skin_price);
  SKY_FIELD(int, Power_1_price) = 0;

 private:
  SKY_FIELD(int, Power_1_price_) = 0;  // the next level's price, recomputed every frame

 public:
  SKY_FIELD(ObjectRef, Button_Power_2);
  SKY_FIELD(ObjectRef, Button_Power_2_Buy);
  SKY_FIELD(Ref<Text>, Power_2_Skin_price);
  SKY_FIELD(int, Power_2_price) = 0;

 private:
  SKY_FIELD(int, Power_2_price_) = 0;

 public:
  SKY_FIELD(ObjectRef, Button_Power_3);
  SKY_FIELD(ObjectRef, Button_Power_3_Buy);
  SKY_FIELD(Ref<Text>, Power_3_Skin_price);
  SKY_FIELD(int, Power_3_price) = 0;

 private:
  SKY_FIELD(int, Power_3_price_) = 0;

 public:
  SKY_FIELD(ObjectRef, Box_confirm);
  SKY_FIELD(Ref<S_M_Skin_Manager>, S_M_Skin_Manager_);  // may be empty
  SKY_FIELD(Ref<AudioSource>, sound);                   // plays when the confirmation panel opens

  /// Power `n`'s (1..3) next-level price as the last frame or purchase computed it.
  int nextLevelPrice(int n) const;
  /// Power `n`'s upgrade level as the shop reads it (a stored level below 0 reads as 0).
  int level(int n);
  /// Power `n`'s next-level price from the store now.
  int priceNow(int n);
  /// Skin `n`'s (2..7) price.
  int skinPrice(int n);

  void onStart() override;
  void onFrame() override;

  void BuySkin_2() { buySkin(2); }
  void BuySkin_3() { buySkin(3); }
  void BuySkin_4() { buySkin(4); }
  void BuySkin_5() { buySkin(5); }
  void BuySkin_6() { buySkin(6); }
  void BuySkin_7() { buySkin(7); }
  void BuyPower_1() { buyPower(1); }
  void BuyPower_2() { buyPower(2); }
  void BuyPower_3() { buyPower(3); }
  // Numbered from 1: ConfirmBuy_SkinN weighs the price of skin N + 1.
  void ConfirmBuy_Skin1() { confirm(Player_2_price); }
  void ConfirmBuy_Skin2() { confirm(Player_3_price); }
  void ConfirmBuy_Skin3() { confirm(Player_4_price); }
  void ConfirmBuy_Skin4() { confirm(Player_5_price); }
  void ConfirmBuy_Skin5() { confirm(Player_6_price); }
  void ConfirmBuy_Skin6() { confirm(Player_7_price); }
  void ConfirmBuy_Power1() { confirm(Power_1_price_ = priceNow(1)); }
  void ConfirmBuy_Power2() { confirm(Power_2_price_ = priceNow(2)); }
  void ConfirmBuy_Power3() { confirm(Power_3_price_ = priceNow(3)); }

  void describeHandlers(Describer& d) override;

 private:
  struct SkinItem {
    ObjectRef* button;
    ObjectRef* bought;
    Ref<Text>* priceText;
    int price;
  };
  struct PowerItem {
    ObjectRef* button;
    ObjectRef* finished;
    Ref<Text>* priceText;
    int base;
    int* next;
  };
  SkinItem skin(int n);
  PowerItem power(int n);

  void showSkin(int n);
  void showPower(int n);
  void showPrice(Ref<Text>& text, int price, int coins);
  void buySkin(int n);
  void buyPower(int n);
  void confirm(int price);
};

}  // namespace sky
