#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/store_disk.h"
#include "engine/store/store_format.h"

namespace sky {

/// The values to write, taken on the game thread. Its keys are the store's own: its map keeps every
/// key in place (it never drops one) for as long as the writer thread runs.
struct StoreSnapshot {
  StoreView values;
  uint64_t version = 0;  // the store's change count when it was taken
};

/// Room in each list for the values of `shape` and as many keys again.
void reserveFor(StoreView& view, const StoreData& shape);

/// `onDisk` (sorted by key) with the values of `mine` for the keys this copy changed after the
/// snapshot `written` reached the disk (changedIn > written): a change in a snapshot that was
/// replaced before its write, or whose write failed, still counts. Every other key as on disk, and
/// the keys of `mine` that `onDisk` lacks added (the game never removes a key, so such a key was
/// lost). Into `out`, sorted by key; a key `mine` has is `mine`'s own text. Sorts `mine` in place.
void mergeChanges(const StoreView& onDisk, StoreView& mine, uint64_t written, StoreView& out);

/// What the file held after a write: this copy's changes merged with the other copies' keys.
struct StoreWritten {
  uint64_t version = 0;  // of the snapshot written
  StoreView known;       // the keys the snapshot had: they are the store's own
  StoreData added;       // keys only the file had (another copy's), copied
};

/// What one shared save did.
struct SharedSave {
  std::string error;          // empty when the file was replaced
  std::string damage;         // a warning: a damaged file moved aside, a link replaced, a file read again
  bool lockTimedOut = false;  // another copy held the lock too long; nothing was written
  StoreWritten written;       // the values now in the file, when it was replaced
};

/// Where a save stands, for a test that drives two copies' saves step by step.
enum class SaveStep {
  Locking,   // about to try the lock
  Locked,    // the lock held, the file not read yet
  Renaming,  // the new file written beside the old one, the lock held, the rename next
  Ended,     // the lock let go: the file replaced, or the save failed and waits for a retry
};
using SaveSteps = std::function<void(SaveStep)>;

/// A settings file that other copies of the game may share. A save reads the file back and parses
/// it only when it is not as this copy last left it (another copy wrote): once its buffers have
/// grown, a save takes nothing from the heap unless another copy brought keys this one lacks.
class SharedFile {
 public:
  /// `opened` is the file as the game loaded it (its values and text; empty when there was none).
  SharedFile(std::filesystem::path file, const LoadResult& opened);

  const std::filesystem::path& path() const { return files_.file; }
  /// One save: takes the lock beside the file, re-reads it, merges (mergeChanges) and replaces it
  /// atomically. A missing file, or a damaged one (moved aside), counts as empty. An unreadable one
  /// is left alone and the save fails, to be retried. The result is valid until the next save.
  SharedSave& save(StoreSnapshot& mine, uint64_t written);
  /// True while the file could not be read since the game opened it: the next save that reads it
  /// takes its values for every key it has (this copy ran on defaults meanwhile).
  bool unloaded() const { return unloaded_; }
  /// How long a save waits for the lock before it gives up (and is retried).
  void setPatience(std::chrono::milliseconds patience) { patience_ = patience; }
  /// Under the lock, removes temporary files that copies killed mid-write left beside the file.
  void tidy();
  /// Test seam: called on the writing thread at each step of every later save.
  void setSteps(SaveSteps steps) { steps_ = std::move(steps); }

 private:
  void step(SaveStep at) const {
    if (steps_) steps_(at);
  }
  void saveLocked(StoreSnapshot& mine, uint64_t written, SharedSave& save);
  const StoreView* readDisk(SharedSave& save);
  void knowParsed();
  void handOver(const StoreView& mine, StoreWritten& out) const;

  StoreFiles files_;
  std::string read_;   // the file as read by this save
  std::string known_;  // the file as this copy last read or wrote it
  std::string next_;   // the text being written
  StoreData parsed_;   // the values of the last file this copy had to parse
  StoreView onDisk_;   // the values of known_ (keys in parsed_ or the store's map)
  bool knowsDisk_ = false;
  bool unloaded_ = false;
  StoreView merged_;
  const StoreView none_;
  SharedSave result_;
  std::chrono::milliseconds patience_ = FileLock::kPatience;
  SaveSteps steps_;
};

}  // namespace sky
