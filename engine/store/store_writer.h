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
#include "engine/store/store_share.h"

namespace sky {

/// The values to write, copied on the game thread, and which change they include.
struct StoreSnapshot {
  StoreData data;        // every value this copy holds
  StoreKeys changed;     // the keys this copy changed since the previous snapshot
  uint64_t version = 0;  // the store's change count when the copy was taken
};

/// What the file held after a write: this copy's changes merged with the other copies' keys.
struct StoreWritten {
  uint64_t version = 0;  // of the snapshot written
  StoreData data;
};

/// The thread that writes one settings file, shared with other copies of the game (saveShared). Only
/// the newest posted snapshot is written: one posted while a write is in flight replaces any older one
/// still waiting, and the changed keys of every snapshot not yet written are carried to the next
/// write, also across failed writes. The game thread only ever takes the mutex for bookkeeping, never
/// across disk or lock work.
class StoreWriter {
 public:
  /// Starts the writer thread, whose first job removes temporary files that dead copies left.
  explicit StoreWriter(std::filesystem::path file);
  /// Same as stop().
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  /// Queues a snapshot for writing and returns at once.
  void post(StoreSnapshot snapshot);
  /// Blocks until nothing is waiting or being written (the first tidy-up included).
  void waitIdle();
  /// Writes what is still waiting, then ends the thread. Idempotent.
  void stop();

  /// Lines for the log, gathered on the writer thread (the log belongs to the game thread).
  std::vector<LogLine> takeMessages();
  /// The file's values after the latest successful write, once; empty when none since the last call.
  std::optional<StoreWritten> takeWritten();
  /// The newest snapshot version that reached the disk.
  uint64_t persistedVersion() const;
  /// True when the latest finished write failed.
  bool failing() const;
  /// Writes that reached the disk.
  uint64_t writeCount() const;

 private:
  void run();
  void finish(uint64_t version, SharedSave& save, StoreKeys& keys);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<StoreSnapshot> pending_;
  StoreKeys unwritten_;  // changed keys of every snapshot posted and not yet on disk
  std::optional<StoreWritten> written_;
  bool writing_ = true;  // the tidy-up runs first
  bool stopping_ = false;
  bool failing_ = false;
  bool lockStuck_ = false;
  uint64_t persisted_ = 0;
  uint64_t writes_ = 0;
  std::vector<LogLine> messages_;
  std::thread thread_;  // last, so that it starts after everything it uses
};

}  // namespace sky
