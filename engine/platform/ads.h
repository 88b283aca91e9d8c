#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

/// How an ad that was shown ended.
enum class AdResult { Failed, Skipped, Finished };
/// "failed", "skipped", "finished".
const char* adResultName(AdResult result);
/// From "failed", "skipped" or "finished"; false for anything else.
bool adResultFromName(std::string_view name, AdResult& out);

/// Hears what the ad service does. Callbacks come on the game thread as game code (a handler
/// scope): from show(), from the service's own frame work, or from the ad's close button.
class AdListener {
 public:
  virtual ~AdListener() = default;
  /// A placement can be shown now.
  virtual void onAdsReady(const std::string& /*placement*/) {}
  /// Something went wrong (not initialised, unknown placement, an ad already on screen).
  virtual void onAdsError(const std::string& /*message*/) {}
  /// An ad covers the screen.
  virtual void onAdsStart(const std::string& /*placement*/) {}
  /// The ad is gone, with how it ended.
  virtual void onAdsFinish(const std::string& /*placement*/, AdResult /*result*/) {}
};

/// A slot ads are shown in, as the game names it.
struct AdPlacement {
  std::string name;
  bool rewarded = false;  // closing it early counts as skipped
  double seconds = 5;     // how long its ad runs
};

/// The placements a game asks its ad service for.
struct AdPlacements {
  std::string defaultPlacement;
  std::vector<AdPlacement> placements;
  double readyAfter = 0;  // real seconds after initialise, and after each ad, before one is ready
};

class AdService;

/// A listener's place on the service: removes the listener when it goes (or on reset), so a
/// listener that holds its handle as a member cannot be called after it is destroyed. The service
/// must outlive the handle (the engine's services outlive every object).
class AdListening {
 public:
  AdListening() = default;
  AdListening(AdService& service, AdListener& listener) : service_(&service), listener_(&listener) {}
  AdListening(AdListening&& other) noexcept { *this = std::move(other); }
  AdListening& operator=(AdListening&& other) noexcept;
  ~AdListening() { reset(); }
  void reset();
  explicit operator bool() const { return service_ != nullptr; }

 private:
  AdService* service_ = nullptr;
  AdListener* listener_ = nullptr;
};

/// The advertising service: ads in named placements (slots), shown full screen over the game.
/// An implementation is also the engine's System: find it with `engine.system<AdService>()`; it may
/// be missing, which reads as never ready.
class AdService {
 public:
  virtual ~AdService() = default;
  /// Starts the service with the game identifier it was issued and whether to ask for test ads.
  /// Placements become ready a moment later. Initialising again with the same values does nothing.
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isInitialized() const = 0;
  /// The service's default placement can be shown now.
  virtual bool isReady() const = 0;
  /// That placement can be shown now; false for a placement the service does not know.
  virtual bool isReady(std::string_view placement) const = 0;
  /// Covers the screen with an ad of the placement. An ad that cannot be shown reports an error
  /// and a failed finish; one asked for while another is on screen reports an error only.
  virtual void show(std::string_view placement) = 0;
  /// Listeners are called in the order they were added; adding one twice adds it once. A listener
  /// must be removed before it is destroyed: listen() hands out a handle that does it.
  virtual void addListener(AdListener& listener) = 0;
  virtual void removeListener(AdListener& listener) = 0;
  /// Adds the listener until the handle goes.
  [[nodiscard]] AdListening listen(AdListener& listener) {
    addListener(listener);
    return {*this, listener};
  }
};

}  // namespace sky
