#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace sky {

class FinalLevel;

/// The music and sound-effect switches ("MUSIC", "EFFECTS": 1 off, 2 on, 0 never switched). Start
/// applies the stored switches; each switch shows as a pair of buttons of which only the one for the
/// current state is visible. The effects switch disables every audio source of the scene but the
/// music's ("EffectSound", the jump sources, each event's sound). A tagged source missing is skipped.
class S_M_Audio : public Behaviour {
  SKY_COMPONENT(S_M_Audio)
 public:
  SKY_FIELD(ObjectRef, ButtonOnMusic);    // shown while music is on
  SKY_FIELD(ObjectRef, ButtonOffMusic);   // shown while music is off
  SKY_FIELD(ObjectRef, ButtonOnSound);    // shown while effects are on
  SKY_FIELD(ObjectRef, ButtonOffSound);   // shown while effects are off
  SKY_FIELD(Ref<FinalLevel>, final_lvl);  // not read
  SKY_FIELD(Ref<AudioSource>, audio_);    // not read

  void onStart() override;
  void PauseMusic();
  void UnPauseMusic();
  void PauseSound();
  void UnPauseSound();
  void ButtonsMenuMusicOn();
  void ButtonsMenuMusicOff();
  void ButtonsMenuSoundOn();
  void ButtonsMenuSoundOff();
  void describeHandlers(Describer& d) override;

 private:
  AudioSource* tagged(const char* tag) const;
  void enableEffects(bool on);

  SKY_FIELD(int, sceneID) = 0;  // build index of the scene, taken on start
};

/// Plays one sound when its scene starts, if sound effects are on ("EFFECTS" 0 or 2).
class playmusic : public Behaviour {
  SKY_COMPONENT(playmusic)
 public:
  SKY_FIELD(Ref<AudioSource>, audio_);

  void onStart() override;
};

}  // namespace sky
