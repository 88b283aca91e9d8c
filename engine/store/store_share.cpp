#include "engine/store/store_share.h"

#include <map>

#include "engine/store/store_disk.h"

namespace sky {
namespace {

template <class T>
void applyChanges(std::vector<std::pair<std::string, T>>& onDisk,
                  const std::vector<std::pair<std::string, T>>& mine, const std::set<std::string>& changed) {
  std::map<std::string, T> merged(std::make_move_iterator(onDisk.begin()),
                                  std::make_move_iterator(onDisk.end()));
  for (const auto& [key, value] : mine) {
    if (changed.contains(key)) {
      merged.insert_or_assign(key, value);
    } else {
      merged.emplace(key, value);  // lost from the file (damage, a hand edit): this copy still has it
    }
  }
  onDisk.assign(std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

}  // namespace

StoreData mergeChanges(StoreData onDisk, const StoreData& mine, const StoreKeys& changed) {
  applyChanges(onDisk.ints, mine.ints, changed.ints);
  applyChanges(onDisk.floats, mine.floats, changed.floats);
  return onDisk;
}

SharedSave saveShared(const std::filesystem::path& file, const StoreData& mine, const StoreKeys& changed) {
  SharedSave save;
  const std::filesystem::path dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      save.error = "cannot create folder " + dir.string() + ": " + ec.message();
      return save;
    }
  }
  const FileLock lock(lockFileFor(file));
  save.lockTimedOut = lock.timedOut();
  // With the lock held no copy is between writing and renaming, and a rename is atomic anyway: a
  // damaged file here is really damaged, not one being replaced.
  LoadResult onDisk = loadStoreFile(file);
  if (onDisk.status == LoadStatus::Unreadable) {
    save.error = "cannot re-read " + file.string() + " (" + onDisk.reason + ")";
    return save;
  }
  if (onDisk.status == LoadStatus::Damaged) {
    const std::filesystem::path aside = moveAside(file, save.error);
    if (aside.empty()) return save;
    save.damage = "settings file " + file.string() + " was damaged (" + onDisk.reason + "); moved to " +
                  aside.string() + "; saved this copy's values in its place";
  }
  save.written = mergeChanges(std::move(onDisk.data), mine, changed);  // no data unless Loaded
  save.error = writeFileAtomically(file, formatStore(save.written));
  if (!save.error.empty()) save.written = {};
  return save;
}

void tidySharedFolder(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_directory(file.parent_path().empty() ? "." : file.parent_path(), ec)) return;
  const FileLock lock(lockFileFor(file));
  if (lock.held()) removeStaleTempFiles(file);
}

}  // namespace sky
