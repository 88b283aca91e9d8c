#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/log.h"
#include "engine/store/store_pool.h"
#include "engine/store/store_share.h"

namespace sky {

class StoreWriter;

/// Hashes std::string and std::string_view alike, so a read looks a key up without allocating.
struct StoreKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

/// Keys and their entries come from the store's own memory (StorePool).
template <class T>
using StoreMap = std::unordered_map<StoreKey, T, StoreKeyHash, std::equal_to<>,
                                    StoreAllocator<std::pair<const StoreKey, T>>>;

/// The game's persistent settings: an int map and a float map under exact string keys (case and
/// spaces matter), kept apart: the same key may live in both, and a key read with the other type
/// reads as the default. Reads and writes are in memory; a background thread persists changes to one
/// text file. Use a Store from one thread only (the game thread).
///
/// Several copies of the game may share the file (two windows, a window and a test). Each save locks
/// "<file>.lock", re-reads the file and writes back only the keys this copy changed since its last
/// save, so no copy loses another's keys. After a save, keys this copy has not changed since then
/// take the file's values (another copy may have written them); this copy's own changes always read
/// back as it made them.
class Store {
 public:
  /// Memory only until open().
  Store();
  /// Same as close().
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// The stored int, or `def` when the key was never written as an int. No allocation.
  int getInt(std::string_view key, int def = 0) const;
  /// The stored float, or `def` when the key was never written as a float. No allocation.
  float getFloat(std::string_view key, float def = 0.0f) const;
  /// Stores `value`; seen by every later read at once. Writing the value already held is no change.
  /// False, and nothing stored, for a new key the file could not hold: longer than
  /// kMaxStoreKeyBytes, or one that could take the file past kMaxStoreFileBytes.
  bool setInt(std::string_view key, int value);
  /// Stores `value`; a bit-equal value (same sign of zero, same NaN) is no change. False as setInt.
  bool setFloat(std::string_view key, float value);

  /// Loads the file (missing = fresh store) and replaces what memory held. A damaged file (one that
  /// reads but does not parse, or is too large) is renamed aside ("<name>.damaged-<n>") with one
  /// warning line on the log, and the store starts from defaults; only that rare case waits for the
  /// lock (another copy's write at most). A file that does not read (a passing error, or not a
  /// regular file) is kept: one warning, the store runs on defaults, and each save first reads it
  /// again; the first that reads it takes its values for every key it holds. Nothing ever blocks on
  /// a FIFO or a device in the file's place.
  /// The writer thread then removes temporary files that copies killed mid-write left. A store
  /// already open is closed first. `log` must outlive the store, or the next close().
  void open(const std::filesystem::path& file, Log& log);
  /// Called once per frame with real (unscaled, monotonic) seconds. Starts a background write when a
  /// value really changed and at least 0.25 s passed since the last write. Never blocks the frame.
  void tick(double realSeconds);
  /// Scene load, pause, focus loss: starts a background write now if anything changed (or the last
  /// write failed). Never blocks.
  void saveSoon();
  /// Quit: writes pending changes synchronously and stops the writer thread; when the last save
  /// failed (also one under way as quit came), tries once more. Each try waits for the lock at most
  /// the lock's patience. False, with an error line, when the changes could not be saved. The values
  /// stay in memory; the store is memory only until the next open(). Does nothing when not open.
  bool close();
  /// Waits until no write is in flight (tests, tools), and takes the file's values as after a save.
  void waitIdle();

  /// The file given to open(); empty when memory only.
  const std::filesystem::path& file() const { return file_; }
  /// True between open() and close().
  bool isOpen() const { return writer_ != nullptr; }
  /// Writes that reached the disk since construction.
  uint64_t writeCount() const;
  /// Keys of the int map, sorted (debug dump, driver).
  std::vector<std::string> intKeys() const;
  /// Keys of the float map, sorted.
  std::vector<std::string> floatKeys() const;

  /// How long each save waits for another copy's lock (tests; FileLock::kPatience by default).
  void setLockPatience(std::chrono::milliseconds patience);
  /// Every save waits for its write and takes the file's values before it returns: for a headless
  /// run on a fixed clock (the driver), whose answers must follow from its commands alone, also
  /// with another copy on the same file. The window keeps its saves off the frame (the default).
  void setSynchronous(bool on) { synchronous_ = on; }
  /// Test seam: `steps` is called on the writer thread at each step of every later save, so a test
  /// can hold copies at chosen steps and play their saves in any order. Until the next open().
  void setSaveSteps(SaveSteps steps);

  /// Least real time between two writes started by tick().
  static constexpr double kMinWriteInterval = 0.25;
  /// How often tick() tries again a save that failed (a lock held by another copy, a full disk), or
  /// a file that did not read at open.
  static constexpr double kRetryInterval = 1.0;

 private:
  /// A value, and the one the file held for this copy after its last load, save or adoption: the key
  /// is this copy's change while they differ.
  template <class T>
  struct Slot {
    T value{};
    T synced{};
    bool hasSynced = false;
    uint64_t changedIn = 0;  // the newest snapshot that carried a change of this copy's; 0: none
  };

  template <class T>
  bool set(StoreMap<Slot<T>>& map, std::string_view key, T value);
  bool retryDue() const;
  void loadFrom(StoreData& data);
  void post();
  bool unsaved() const;
  void passWriterMessages();
  void adopt(const StoreWritten& fileValues);

  StorePool memory_;
  StoreMap<Slot<int32_t>> ints_;
  StoreMap<Slot<float>> floats_;
  // Buffers traded with the writer thread, so a save takes nothing from the heap once warm.
  StoreSnapshot snapshot_;
  StoreWritten fromFile_;
  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::unique_ptr<StoreWriter> writer_;
  uint64_t changes_ = 0;       // real changes since open()
  uint64_t posted_ = 0;        // changes_ when the last snapshot went to the writer
  uint64_t closedWrites_ = 0;  // writes of writers already stopped
  double now_ = 0.0;
  double lastWriteAt_ = -std::numeric_limits<double>::infinity();
  size_t bytesAtMost_ = kStoreFrameBytes;  // the file's size at most, were every key's bytes escaped
  bool synchronous_ = false;
};

}  // namespace sky
