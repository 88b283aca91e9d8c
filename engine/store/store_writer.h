#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "engine/store/store_format.h"
#include "engine/store/store_share.h"

namespace sky {

/// The thread that writes one settings file, shared with other copies of the game (SharedFile). Only
/// the newest posted snapshot is written: one posted while a write is in flight replaces any older one
/// still waiting, and a change of a snapshot not yet written counts in the next write, also across
/// failed writes (a change is newer than the newest snapshot on disk). The game thread only ever
/// takes the mutex for bookkeeping, never across disk or lock work. Snapshots and the file's values
/// pass between the threads by trading buffers, so neither side takes from the heap once warm.
class StoreWriter {
 public:
  /// Starts the writer thread, whose first job removes temporary files that dead copies left.
  /// `opened` is the file as the store loaded it; the buffers start with room for its values.
  StoreWriter(std::filesystem::path file, const LoadResult& opened);
  /// Same as stop().
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  /// Queues a snapshot for writing and returns at once. `snapshot` comes back holding the room of an
  /// older one, to fill next time (its values are stale).
  void post(StoreSnapshot& snapshot);
  /// Blocks until nothing is waiting or being written (the first tidy-up included).
  void waitIdle();
  /// Writes what is still waiting, then ends the thread. Idempotent.
  void stop();

  /// Lines for the log, gathered on the writer thread (the log belongs to the game thread).
  std::vector<LogLine> takeMessages();
  /// The file's values after the latest successful write, once: traded into `into` (whose room goes
  /// back to the writer), true; false when none came since the last call.
  bool takeWritten(StoreWritten& into);
  /// The newest snapshot version that reached the disk.
  uint64_t persistedVersion() const;
  /// True while the file the store opened could not be read and has not been read since (its
  /// values are not in memory yet; a save then reads it and takes them).
  bool unloaded() const;
  /// How long each later save waits for the lock.
  void setPatience(std::chrono::milliseconds patience);
  /// Test seam: `steps` is called on the writer thread at each step of every later save. Waits
  /// until the writer is idle first.
  void setSteps(SaveSteps steps);
  /// True when the latest finished write failed.
  bool failing() const;
  /// Writes that reached the disk.
  uint64_t writeCount() const;

 private:
  void run();
  void finish(uint64_t version, SharedSave& save);

  SharedFile file_;  // the writer thread's
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  StoreSnapshot pending_;
  bool hasPending_ = false;
  StoreSnapshot current_;  // the writer thread's: the one being written
  StoreWritten written_;
  bool hasWritten_ = false;
  bool writing_ = true;  // the tidy-up runs first
  bool stopping_ = false;
  bool failing_ = false;
  bool unloaded_ = false;
  std::chrono::milliseconds patience_ = FileLock::kPatience;
  uint64_t persisted_ = 0;
  uint64_t writes_ = 0;
  std::vector<LogLine> messages_;
  std::thread thread_;  // last, so that it starts after everything it uses
};

}  // namespace sky
