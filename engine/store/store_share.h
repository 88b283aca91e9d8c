#pragma once
#include <filesystem>
#include <set>
#include <string>

#include "engine/store/store_format.h"

namespace sky {

/// Keys, by map, that one copy of the game changed and has not written yet.
struct StoreKeys {
  std::set<std::string> ints;
  std::set<std::string> floats;

  /// Moves every key of `other` in here.
  void merge(StoreKeys&& other) {
    ints.merge(other.ints);
    floats.merge(other.floats);
  }
};

/// `onDisk` with the values of `mine` for the keys in `changed`; every other key as on disk, and the
/// keys of `mine` that `onDisk` lacks added (the game never removes a key, so such a key was lost).
StoreData mergeChanges(StoreData onDisk, const StoreData& mine, const StoreKeys& changed);

/// What one shared save did.
struct SharedSave {
  std::string error;          // empty when the file was replaced
  std::string damage;         // a warning when a damaged file was found and moved aside
  bool lockTimedOut = false;  // another copy held the lock too long; the save went ahead without it
  StoreData written;          // the values now in the file, when it was replaced
};

/// One save of a settings file that other copies of the game may share: takes the lock beside it,
/// re-reads it, merges (mergeChanges) and replaces it atomically. A missing file, or a damaged one
/// (moved aside), counts as empty. An unreadable one is left alone and the save fails, to be retried.
SharedSave saveShared(const std::filesystem::path& file, const StoreData& mine, const StoreKeys& changed);

/// Under the lock, removes temporary files that copies killed mid-write left beside `file`.
void tidySharedFolder(const std::filesystem::path& file);

}  // namespace sky
