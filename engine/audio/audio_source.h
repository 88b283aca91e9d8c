#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace sky {

class AudioSystem;

/// A sound player on a scene object. `play` restarts its clip on its own channel; `playOneShot`
/// overlaps any number of clips. A disabled source (or one on an inactive object) plays nothing,
/// and its play requests are not counted; disabling it stops what it was playing. A music clip
/// always loops. Works without an audio system too: it then only counts.
class AudioSource final : public Component {
  SKY_COMPONENT(AudioSource)
 public:
  /// The clip `play` starts, by name ("jump" = assets/sounds/jump.sfx).
  SKY_FIELD(std::string, clip);
  SKY_FIELD(bool, loop) = false;
  /// Starts the clip each time the source becomes active and enabled (first at load).
  SKY_FIELD(bool, playOnLoad) = false;

  /// As stored (may lie outside 0..1); clamped to [0, 1] when applied.
  float volume() const { return volume_; }
  /// Applies at once to everything the source is playing.
  void setVolume(float volume);

  /// Plays `clip` from its start, replacing what `play` started before; one-shots go on.
  void play();
  /// Plays another clip once, overlapping everything else; `volumeScale` multiplies the volume.
  void playOneShot(std::string_view clipName, float volumeScale = 1.0f);
  /// Holds every sound of the source where it is.
  void pause();
  /// Resumes the sounds `pause` held.
  void unPause();
  /// Ends every sound of the source.
  void stop();
  /// Some sound of the source is audible (not paused, not over).
  bool isPlaying() const;
  /// Some sound of the source is held by `pause`.
  bool isPaused() const;
  /// Times play or playOneShot was asked while the source was enabled (play on load counts).
  int plays() const { return plays_; }

  /// "enabled", "playing", "paused", "volume", "plays" (through the calls above), then the declared fields.
  void describe(Describer& d) override;
  void onAttached() override;
  void onActiveChanged() override;
  void onDetached() override;

  /// Called by the audio system once the builder had its say and the clips are made: plays if
  /// playOnLoad, or if play was asked while the clips were being made.
  void runAutoPlay();

 private:
  void startMain(AudioSystem& audio);
  /// Holds no sound: nothing to tell the backend (which may still be making its clips).
  bool silentNow() const { return main_.voice.empty() && oneShots_.empty(); }
  struct Sound {
    Voice voice;
    float scale = 1;
  };
  static constexpr size_t kMaxOneShots = 32;  // more at once is noise; the oldest is cut

  AudioSystem* audio() const;
  bool anyIn(VoiceState state) const;
  void prune(AudioSystem& audio);
  void stopAll();

  float volume_ = 1.0f;
  int plays_ = 0;
  bool live_ = false;         // active and enabled, as last seen
  bool autoPlayDue_ = false;  // queued with the audio system, not run yet
  bool playDue_ = false;      // play asked while the clips were being made: starts once they are
  bool pauseDue_ = false;     // ... and paused since: starts held
  Sound main_;
  std::vector<Sound> oneShots_;
};

}  // namespace sky
