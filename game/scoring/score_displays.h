#pragma once
#include "engine/core/engine.h"
#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"

namespace sky {

/// The greatest height the tracked object reached in this scene, every frame. Once the object is
/// gone (the character, three seconds after death) the text keeps its last value.
class S_U_Score : public Behaviour {
  SKY_COMPONENT(S_U_Score)
 public:
  SKY_FIELD(Ref<Text>, score);  // its own, taken on start
  SKY_FIELD(ObjectRef, pos);
  SKY_FIELD(float, lastScore) = 0;

  void onStart() override;
  void onFrame() override;
};

/// The best score; once the tracked object climbs above it, the height reached, in red for the rest
/// of the scene.
class S_U_HighScore : public Behaviour {
  SKY_COMPONENT(S_U_HighScore)
 public:
  SKY_FIELD(Ref<Text>, high_score);  // its own, taken on start
  SKY_FIELD(ObjectRef, pos);
  SKY_FIELD(float, lastScore) = 0;

  void onStart() override;
  void onFrame() override;
};

/// The best score ("Player Score"), once on start.
class S_S_score : public Behaviour {
  SKY_COMPONENT(S_S_score)
 public:
  void onStart() override;
};

/// The coin purse ("Player Coins"), every frame.
class S_S_Fruit : public Behaviour {
  SKY_COMPONENT(S_S_Fruit)
 public:
  void onFrame() override;
};

/// The portrait of the selected skin ("Player_Skin"), every frame; an index outside 0..6 leaves the
/// image as it is.
class S_P_Death_Skin : public Behaviour {
  SKY_COMPONENT(S_P_Death_Skin)
 public:
  SKY_FIELD(Sprite, Skin_1);
  SKY_FIELD(Sprite, Skin_2);
  SKY_FIELD(Sprite, Skin_3);
  SKY_FIELD(Sprite, Skin_4);
  SKY_FIELD(Sprite, Skin_5);
  SKY_FIELD(Sprite, Skin_6);
  SKY_FIELD(Sprite, Skin_7);

  void onFrame() override;
};

/// The tracked object's height against the height of the level's end.
class SliderLevelScript : public Behaviour {
  SKY_COMPONENT(SliderLevelScript)
 public:
  SKY_FIELD(ObjectRef, end_level);
  SKY_FIELD(float, current_points) = 0;
  SKY_FIELD(Ref<Slider>, slider);
  SKY_FIELD(ObjectRef, player);

  void onStart() override;
  void onFrame() override;
};

}  // namespace sky
