#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/store/store_share.h"

namespace sky::test {

/// Holds a store's writer at each step of its saves until the test lets it go on, so a test plays
/// the saves of two copies in the order it chooses: no clock, no sleep. Give steps() to
/// Store::setSaveSteps, and open() the gate before the store closes.
class SaveGate {
 public:
  SaveSteps steps() {
    return [this](SaveStep at) { pause(at); };
  }

  /// Waits until the writer stands at a step, and says which. A writer that never comes fails the
  /// test after a long while instead of hanging it.
  SaveStep reached() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(30), [this] { return at_.has_value(); })) {
      ADD_FAILURE() << "the writer never reached its next step";
      open_ = true;
      changed_.notify_all();
      return SaveStep::Ended;
    }
    return *at_;
  }
  /// Lets the writer go on from where it stands.
  void release() {
    std::lock_guard lock(mutex_);
    at_.reset();
    changed_.notify_all();
  }
  /// Lets the writer go on and waits for its next step.
  SaveStep next() {
    release();
    return reached();
  }
  /// From now on the writer runs its saves through.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    at_.reset();
    changed_.notify_all();
  }

 private:
  void pause(SaveStep at) {
    std::unique_lock lock(mutex_);
    if (open_) return;
    at_ = at;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !at_ || open_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<SaveStep> at_;  // where the writer waits
  bool open_ = false;
};

}  // namespace sky::test
