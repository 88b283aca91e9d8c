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
  ObjectRef ButtonOnMusic;    // shown while music is on
  ObjectRef ButtonOffMusic;   // shown while music is off
  ObjectRef ButtonOnSound;    // shown while effects are on
  ObjectRef ButtonOffSound;   // shown while effects are off
  Ref<FinalLevel> final_lvl;  // not read
  Ref<AudioSource> audio_;    // not read

  void onStart() override;
  void PauseMusic();
  void UnPauseMusic();
  void PauseSound();
  void UnPauseSound();
  void ButtonsMenuMusicOn();
  void ButtonsMenuMusicOff();
  void ButtonsMenuSoundOn();
  void ButtonsMenuSoundOff();
  void describe(Describer& d) override;

 private:
  AudioSource* tagged(const char* tag) const;
  void enableEffects(bool on);

  int sceneID = 0;  // build index of the scene, taken on start
};

/// Plays one sound when its scene starts, if sound effects are on ("EFFECTS" 0 or 2).
class playmusic : public Behaviour {
  SKY_COMPONENT(playmusic)
 public:
  Ref<AudioSource> audio_;

  void onStart() override;
  void describe(Describer& d) override;
};

}  // namespace sky
