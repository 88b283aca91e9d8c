#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/platform/ads.h"

namespace sky {

class Engine;
class SpriteLibrary;
class TestAdScreen;

/// The ad service of builds without an ads network: `show` covers the screen with a clearly marked
/// test ad drawn by the interface (a canvas above every other, kept across scene loads), with a
/// countdown. An interstitial can be closed once it has run to its end, which counts as finished; a
/// rewarded video can be closed at any time, and closing it early counts as skipped. The Escape key
/// (a phone's back button) presses the close button when it is shown.
///
/// Placements are ready `readyAfter` real seconds after initialise and again that long after an ad
/// of theirs ended; tests and the driver can hold any of them ready or unready, and end the ad on
/// screen with any result.
class LocalAds : public AdService, public System {
 public:
  /// The game names its placements; the default one is added when missing.
  LocalAds(Engine& engine, AdPlacements config);
  ~LocalAds() override;
  LocalAds(const LocalAds&) = delete;
  LocalAds& operator=(const LocalAds&) = delete;

  void initialize(const std::string& gameId, bool testMode) override;
  bool isInitialized() const override { return initialized_; }
  bool isReady() const override { return isReady(config_.defaultPlacement); }
  bool isReady(std::string_view placement) const override;
  void show(std::string_view placement) override;
  void addListener(AdListener& listener) override;
  void removeListener(AdListener& listener) override;

  /// Holds a placement ready or unready whatever its loading says (until changed again); false,
  /// changing nothing, when the service has no placement of that name.
  bool forceReady(std::string_view placement, bool ready);
  /// The same for the default placement.
  void forceDefaultReady(bool ready) { forceReady(config_.defaultPlacement, ready); }
  /// Ends the ad on screen with that result; false when no ad is on screen.
  bool finish(AdResult result);
  /// The placement whose ad is on screen; "" when none.
  const std::string& showing() const { return showing_; }
  /// Real seconds before the ad on screen has run to its end (0 once it has, or with none).
  double remaining() const { return remaining_; }
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  /// The placements by name, comma separated: for messages.
  std::string placementNames() const;

  /// Counts the ad down, reports placements that became ready, and closes the ad on Escape.
  void beginFrame(Engine& engine) override;

  /// The close button (or Escape): ends the ad when it may be closed.
  void closePressed();

 private:
  struct Slot {
    AdPlacement placement;
    double readyAt = 0;  // real time; never before initialise
    std::optional<bool> forced;
    bool toldReady = false;
  };
  const Slot* slot(std::string_view name) const;
  Slot* slot(std::string_view name);
  bool ready(const Slot& s) const;
  void end(AdResult result);
  void refreshScreen();
  SpriteLibrary& sprites();
  // Tells every listener still registered when its turn comes, as game code.
  template <class Fn>
  void tell(Fn&& fn);

  Engine& engine_;
  AdPlacements config_;
  std::vector<Slot> slots_;
  std::vector<AdListener*> listeners_;
  std::vector<AdListener*> telling_;          // the listeners of each telling under way, innermost last
  static constexpr size_t kTellingDepth = 4;  // tellings within tellings it keeps room for
  bool initialized_ = false;
  std::string gameId_;
  bool testMode_ = true;
  std::string showing_;
  bool showingRewarded_ = false;
  double remaining_ = 0;
  ObjectRef screen_;
  std::unique_ptr<SpriteLibrary> ownSprites_;  // when no render system lends its own
};

}  // namespace sky
