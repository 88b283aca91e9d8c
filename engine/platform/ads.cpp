/*
 * Maps ad results to their names and back, and moves or drops a listener's registration so that a
 * moved-from handle has nothing left to remove.
 */
#include "engine/platform/ads.h"

namespace sky {

const char* adResultName(AdResult result) {
  switch (result) {
    case AdResult::Failed:
      return "failed";
    case AdResult::Skipped:
      return "skipped";
    case AdResult::Finished:
      return "finished";
  }
  return "?";
}

bool adResultFromName(std::string_view name, AdResult& out) {
  for (AdResult r : {AdResult::Failed, AdResult::Skipped, AdResult::Finished})
    if (name == adResultName(r)) {
      out = r;
      return true;
    }
  return false;
}

AdListening& AdListening::operator=(AdListening&& other) noexcept {
  if (this != &other) {
    // Lets go of the registration held so far; overwriting it would leave that listener on its
    // service with no handle to remove it.
    reset();
    service_ = std::exchange(other.service_, nullptr);
    listener_ = std::exchange(other.listener_, nullptr);
  }
  return *this;
}

void AdListening::reset() {
  if (service_) service_->removeListener(*listener_);
  service_ = nullptr;
  listener_ = nullptr;
}

}  // namespace sky
