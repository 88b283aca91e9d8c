#pragma once
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "engine/store/store_format.h"

namespace sky {

/// The values to write, copied on the game thread, and which change they include.
struct StoreSnapshot {
  StoreData data;
  uint64_t version = 0;  // the store's change count when the copy was taken
  std::filesystem::path file;
};

/// The thread that writes settings files. Only the newest posted snapshot is written: one posted
/// while a write is in flight replaces any older one still waiting. The game thread only ever takes
/// the lock for bookkeeping, never across disk work.
class StoreWriter {
 public:
  /// Starts the writer thread.
  StoreWriter();
  /// Same as stop().
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  /// Queues a snapshot for writing and returns at once.
  void post(StoreSnapshot snapshot);
  /// Blocks until nothing is waiting or being written.
  void waitIdle();
  /// Writes what is still waiting, then ends the thread. Idempotent.
  void stop();

  /// Lines for the log, gathered on the writer thread (the log belongs to the game thread).
  std::vector<LogLine> takeMessages();
  /// The newest snapshot version that reached the disk.
  uint64_t persistedVersion() const;
  /// True when the latest finished write failed.
  bool failing() const;
  /// Writes that reached the disk.
  uint64_t writeCount() const;

 private:
  void run();
  void finish(const StoreSnapshot& snapshot, const std::string& error);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<StoreSnapshot> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  bool failing_ = false;
  uint64_t persisted_ = 0;
  uint64_t writes_ = 0;
  std::vector<LogLine> messages_;
  std::thread thread_;  // last, so that it starts after everything it uses
};

}  // namespace sky
