/*
 * Applies the music and effects switches to the scene's audio sources and writes them to the
 * store, from which the next start reads them back. Start goes through the same methods as the
 * buttons, so there is one path for both. Changing a switch and swapping its pair of buttons are
 * separate handlers: a press has to call both, or the buttons show the wrong state. Music is
 * paused and resumed, while effects are switched by enabling or disabling their sources.
 */
#include "game/menus/s_m_audio.h"

#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/run/final_level.h"

namespace sky {

namespace {
constexpr int kOff = 1, kOn = 2;

void setActive(const ObjectRef& ref, bool on) {
  if (GameObject* o = ref.get()) o->setActive(on);
}
}  // namespace

void S_M_Audio::describe(Describer& d) {
  d.field("ButtonOnMusic", ButtonOnMusic);
  d.field("ButtonOffMusic", ButtonOffMusic);
  d.field("ButtonOnSound", ButtonOnSound);
  d.field("ButtonOffSound", ButtonOffSound);
  d.field("final_lvl", final_lvl);
  d.field("audio_", audio_);
  d.field("sceneID", sceneID);
  d.handler("PauseMusic", [this] { PauseMusic(); });
  d.handler("UnPauseMusic", [this] { UnPauseMusic(); });
  d.handler("PauseSound", [this] { PauseSound(); });
  d.handler("UnPauseSound", [this] { UnPauseSound(); });
  d.handler("ButtonsMenuMusicOn", [this] { ButtonsMenuMusicOn(); });
  d.handler("ButtonsMenuMusicOff", [this] { ButtonsMenuMusicOff(); });
  d.handler("ButtonsMenuSoundOn", [this] { ButtonsMenuSoundOn(); });
  d.handler("ButtonsMenuSoundOff", [this] { ButtonsMenuSoundOff(); });
}

// Applying a stored state writes the same value back; 0 (never switched) and anything else apply
// nothing.
void S_M_Audio::onStart() {
  Store& store = engine().store();
  const int music = store.getInt(keys::kMusic, 0);
  const int effects = store.getInt(keys::kEffects, 0);
  sceneID = engine().activeScene();
  // The swap methods are named for the opposite state: ButtonsMenuMusicOff goes with music that is
  // on. A stored 2 resumes the music and shows ButtonOnMusic; a stored 1 pauses it and shows
  // ButtonOffMusic. The effects pair below works the same way.
  if (music == kOn) {
    UnPauseMusic();
    ButtonsMenuMusicOff();
  } else if (music == kOff) {
    PauseMusic();
    ButtonsMenuMusicOn();
  }
  if (effects == kOn) {
    UnPauseSound();
    ButtonsMenuSoundOff();
  } else if (effects == kOff) {
    PauseSound();
    ButtonsMenuSoundOn();
  }
}

AudioSource* S_M_Audio::tagged(const char* tag) const {
  GameObject* o = findWithTag(tag).get();
  return o ? o->get<AudioSource>() : nullptr;
}

void S_M_Audio::PauseMusic() {
  if (AudioSource* music = tagged(tags::kMusicMenu)) music->pause();
  // Stored even when the scene has no music source, so the choice still holds for the next scene
  // that has one.
  engine().store().setInt(keys::kMusic, kOff);
}

void S_M_Audio::UnPauseMusic() {
  if (AudioSource* music = tagged(tags::kMusicMenu)) music->unPause();
  engine().store().setInt(keys::kMusic, kOn);
}

// Every source of the scene but the music's: the interface sound, the jump sounds (which carry no
// check of their own) and each event's sound, in the run, the tutorial's run and the menu alike.
void S_M_Audio::enableEffects(bool on) {
  if (AudioSource* s = tagged(tags::kEffectSound)) s->setEnabled(on);
  // May be null. No source's object then matches it, and the loop switches every source. The
  // comparison is by object, so any source on the music's object is left alone.
  const GameObject* music = findWithTag(tags::kMusicMenu).get();
  const std::vector<Component*> sources = engine().world().componentsOf<AudioSource>();  // a copy
  for (Component* c : sources)
    if (&c->gameObject() != music) static_cast<AudioSource*>(c)->setEnabled(on);
}

void S_M_Audio::PauseSound() {
  enableEffects(false);
  engine().store().setInt(keys::kEffects, kOff);
}

void S_M_Audio::UnPauseSound() {
  enableEffects(true);
  engine().store().setInt(keys::kEffects, kOn);
}

void S_M_Audio::ButtonsMenuMusicOn() {
  setActive(ButtonOnMusic, false);
  setActive(ButtonOffMusic, true);
}

void S_M_Audio::ButtonsMenuMusicOff() {
  setActive(ButtonOnMusic, true);
  setActive(ButtonOffMusic, false);
}

void S_M_Audio::ButtonsMenuSoundOn() {
  setActive(ButtonOnSound, false);
  setActive(ButtonOffSound, true);
}

void S_M_Audio::ButtonsMenuSoundOff() {
  setActive(ButtonOnSound, true);
  setActive(ButtonOffSound, false);
}

// ---- playmusic ----

void playmusic::describe(Describer& d) { d.field("audio_", audio_); }

void playmusic::onStart() {
  const int effects = engine().store().getInt(keys::kEffects, 0);
  // Decided from the stored value alone, so it does not matter whether S_M_Audio has already
  // started in this scene.
  if (effects != 0 && effects != kOn) return;
  if (AudioSource* s = audio_.get()) s->play();
}

}  // namespace sky
