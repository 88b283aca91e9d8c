#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/store/store_format.h"

namespace sky {

enum class LoadStatus { Missing, Loaded, Damaged, Unreadable };

/// What was found at a settings file's path.
struct LoadResult {
  LoadStatus status = LoadStatus::Missing;
  StoreData data;      // the values when Loaded
  std::string reason;  // why, when Damaged or Unreadable
  std::string text;    // the file's bytes when Loaded
};

/// Reads and checks a settings file. A path that does not exist (or whose folder does not) is
/// Missing; a file that cannot be opened or read, or is not a regular file, is Unreadable (the open
/// never blocks); one too large or that does not parse is Damaged.
LoadResult loadStoreFile(const std::filesystem::path& file);
/// Reads a settings file's bytes into `text` (its room reused) without checking them: Loaded when
/// read, otherwise Missing, Unreadable or Damaged (too large) as loadStoreFile says, with `reason`.
LoadStatus readStoreFile(const std::filesystem::path& file, std::string& text, std::string& reason);

/// Renames `file` to "<name>.damaged-<n>" with the first free n >= 1. Returns the new path, or an
/// empty path with `error` set when the rename failed.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error);

/// The lock file beside a settings file: "<file>.lock". It is never removed, so that every copy
/// always locks the same file.
std::filesystem::path lockFileFor(const std::filesystem::path& file);

/// An exclusive advisory lock (flock) on a lock file, held until destruction. Separate FileLocks
/// exclude each other, also within one process.
class FileLock {
 public:
  /// How long a lock is waited for before the caller goes on without it: a copy stopped mid-write
  /// (debugger, suspended terminal) must not stop this one from saving, nor from quitting.
  static constexpr std::chrono::milliseconds kPatience{2000};

  /// Creates `lockFile` when missing and locks it, waiting at most `patience`.
  explicit FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience = kPatience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  /// True when another holder kept the lock for all of `patience`.
  bool timedOut() const { return timedOut_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool timedOut_ = false;
};

/// The pid embedded in the name of one of `file`'s temporary files ("<file>.tmp-<pid>-<n>"); 0 for
/// the unnumbered "<file>.tmp" of older versions; -1 when `name` is not a temporary file of `file`.
long tempFileOwner(const std::filesystem::path& file, std::string_view name);

/// The paths the writes of one settings file use, worked out once.
struct StoreFiles {
  explicit StoreFiles(std::filesystem::path settings);
  std::filesystem::path file;
  std::filesystem::path dir;   // empty: the working folder
  std::filesystem::path lock;  // lockFileFor(file)
  std::string temp;            // the temporary file of the write under way (its room is kept)
};

/// Creates `dir` with its parents when it is not a folder yet. Returns an empty string, or what failed.
std::string makeFolder(const std::filesystem::path& dir);

/// Removes the temporary files of the settings file whose writer is no longer running (call with the
/// lock held: a live writer only has one while it holds the lock, and its pid guards it if its lock
/// failed). Returns how many were removed.
int removeStaleTempFiles(const StoreFiles& files);

/// Replaces the file by `text` so that a crash at any moment leaves either the old or the new file:
/// creates the folder, writes a temporary file of this process's own ("<file>.tmp-<pid>-<n>", never
/// an existing one), fsyncs it, renames it over the file, fsyncs the folder. Returns an empty
/// string, or what failed (the old file is then untouched and the temporary file gone). Nothing
/// from the heap when all goes well.
/// `beforeRename`, when given, runs between the temporary file and the rename (a test's step).
std::string writeFileAtomically(StoreFiles& files, std::string_view text,
                                const std::function<void()>& beforeRename = {});

/// An empty string when `file` is missing, a regular file or a link (which a rename replaces);
/// otherwise why it must not be replaced (a device, a FIFO, a folder).
std::string checkReplaceable(const std::filesystem::path& file);
bool isSymlink(const std::filesystem::path& file);

/// Test seam: when set and true for a settings file, opening it to read fails with the errno the
/// hook set (a passing EMFILE or EIO).
extern bool (*readFailureHook)(const std::filesystem::path& file);

/// Any other file the game writes (a screenshot, a recording, a replay's settings), the way the
/// settings file is: a temporary file of this process's own beside it, every write, the sync and
/// the close checked, a rename over the target (a link is replaced, never written through; a
/// device or FIFO is refused). Not thread-safe.
class ReplacingFile {
 public:
  /// Creates the temporary file; error() says when it could not.
  explicit ReplacingFile(std::filesystem::path target);
  /// A file not finished is removed (unless published).
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /// False, with error(), from the first failed write on.
  bool write(std::string_view bytes);
  /// Renames the file into place now; later writes still go to it (a recording that a stopped game
  /// leaves holds every line up to there).
  bool publish();
  /// Syncs, closes and renames into place (when not yet published). False with error().
  bool finish();
  const std::string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
  std::string temp_;
  std::string error_;
  int fd_ = -1;
  bool published_ = false;
  bool finished_ = false;
};

/// The whole of `bytes` as `file`, through a ReplacingFile. "" or what failed.
std::string replaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace sky
