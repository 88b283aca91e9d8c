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
  Ref<Text> score;  // its own, taken on start
  ObjectRef pos;
  float lastScore = 0;

  void onStart() override;
  void onFrame() override;
  void describe(Describer& d) override;
};

/// The best score; once the tracked object climbs above it, the height reached, in red for the rest
/// of the scene.
class S_U_HighScore : public Behaviour {
  SKY_COMPONENT(S_U_HighScore)
 public:
  Ref<Text> high_score;  // its own, taken on start
  ObjectRef pos;
  float lastScore = 0;

  void onStart() override;
  void onFrame() override;
  void describe(Describer& d) override;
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
  Sprite Skin_1, Skin_2, Skin_3, Skin_4, Skin_5, Skin_6, Skin_7;

  void onFrame() override;
  void describe(Describer& d) override;
};

/// The tracked object's height against the height of the level's end.
class SliderLevelScript : public Behaviour {
  SKY_COMPONENT(SliderLevelScript)
 public:
  ObjectRef end_level;
  float current_points = 0;
  Ref<Slider> slider;
  ObjectRef player;

  void onStart() override;
  void onFrame() override;
  void describe(Describer& d) override;
};

}  // namespace sky
