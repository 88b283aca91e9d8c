#include "engine/store/store_share.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace sky {
namespace {

template <class T>
void sortByKey(std::vector<KeyedValue<T>>& values) {
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
}

template <class T>
void mergeList(const std::vector<KeyedValue<T>>& onDisk, std::vector<KeyedValue<T>>& mine, uint64_t written,
               std::vector<KeyedValue<T>>& out) {
  sortByKey(mine);
  out.clear();
  size_t d = 0, m = 0;
  while (d < onDisk.size() || m < mine.size()) {
    if (m == mine.size() || (d < onDisk.size() && onDisk[d].key < mine[m].key)) {
      out.push_back({onDisk[d].key, onDisk[d].value});
      ++d;
    } else if (d == onDisk.size() || mine[m].key < onDisk[d].key) {
      // Lost from the file (damage, a hand edit): this copy still has it.
      out.push_back({mine[m].key, mine[m].value});
      ++m;
    } else {
      out.push_back({mine[m].key, mine[m].changedIn > written ? mine[m].value : onDisk[d].value});
      ++d;
      ++m;
    }
  }
}

template <class T>
void viewOf(const std::vector<std::pair<std::string, T>>& values, std::vector<KeyedValue<T>>& view) {
  view.clear();
  for (const auto& [key, value] : values) view.push_back({key, value});
  sortByKey(view);
}

// The merged values split into the keys `mine` has (its own key text, found in order) and the
// others, copied.
template <class T>
void split(const std::vector<KeyedValue<T>>& merged, const std::vector<KeyedValue<T>>& mine,
           std::vector<KeyedValue<T>>& known, std::vector<std::pair<std::string, T>>& added) {
  known.clear();
  added.clear();
  size_t m = 0;
  for (const auto& e : merged) {
    if (m < mine.size() && mine[m].key.data() == e.key.data()) {
      known.push_back(e);
      ++m;
    } else {
      added.emplace_back(e.key, e.value);
    }
  }
}

}  // namespace

void reserveFor(StoreView& view, const StoreData& shape) {
  constexpr size_t kNewKeys = 32;  // a fresh store gains its keys while the game runs
  view.ints.reserve(2 * shape.ints.size() + kNewKeys);
  view.floats.reserve(2 * shape.floats.size() + kNewKeys);
}

void mergeChanges(const StoreView& onDisk, StoreView& mine, uint64_t written, StoreView& out) {
  mergeList(onDisk.ints, mine.ints, written, out.ints);
  mergeList(onDisk.floats, mine.floats, written, out.floats);
}

SharedFile::SharedFile(std::filesystem::path file, const LoadResult& opened)
    : files_(std::move(file)), known_(opened.text), parsed_(opened.data) {
  knowsDisk_ = opened.status == LoadStatus::Loaded;
  unloaded_ = opened.status == LoadStatus::Unreadable;
  knowParsed();
  for (StoreView* view : {&merged_, &result_.written.known}) reserveFor(*view, parsed_);
  const size_t room = std::max<size_t>(2 * known_.size(), 4096);
  read_.reserve(room);
  known_.reserve(room);
  next_.reserve(room);
}

void SharedFile::knowParsed() {
  reserveFor(onDisk_, parsed_);
  viewOf(parsed_.ints, onDisk_.ints);
  viewOf(parsed_.floats, onDisk_.floats);
}

// The file's values now: those this copy knows when the file is as it left it, else parsed anew.
const StoreView* SharedFile::readDisk(SharedSave& save) {
  std::string reason;
  const LoadStatus status = readStoreFile(files_.file, read_, reason);
  if (status == LoadStatus::Loaded && knowsDisk_ && read_ == known_) return &onDisk_;
  knowsDisk_ = false;
  if (status == LoadStatus::Missing) return &none_;
  // With the lock held no copy is between writing and renaming, and a rename is atomic anyway: a
  // damaged file here is really damaged, not one being replaced.
  if (status == LoadStatus::Unreadable) {
    save.error = "cannot re-read " + files_.file.string() + " (" + reason + ")";
    return nullptr;
  }
  if (status == LoadStatus::Loaded && parseStore(read_, parsed_, reason)) {
    known_.swap(read_);
    knowsDisk_ = true;
    knowParsed();
    return &onDisk_;
  }
  const std::filesystem::path aside = moveAside(files_.file, save.error);
  if (aside.empty()) return nullptr;
  save.damage = "settings file " + files_.file.string() + " was damaged (" + reason + "); moved to " +
                aside.string() + "; saved this copy's values in its place";
  return &none_;
}

void SharedFile::handOver(const StoreView& mine, StoreWritten& out) const {
  split(merged_.ints, mine.ints, out.known.ints, out.added.ints);
  split(merged_.floats, mine.floats, out.known.floats, out.added.floats);
}

SharedSave& SharedFile::save(StoreSnapshot& mine, uint64_t written) {
  SharedSave& save = result_;
  save.damage.clear();
  save.lockTimedOut = false;
  save.error = makeFolder(files_.dir);
  if (save.error.empty()) saveLocked(mine, written, save);
  step(SaveStep::Ended);
  return save;
}

void SharedFile::saveLocked(StoreSnapshot& mine, uint64_t written, SharedSave& save) {
  step(SaveStep::Locking);
  const FileLock lock(files_.lock, patience_);
  // Without the lock another copy may be between its write and its rename: a write now would be
  // undone by that rename. The values stay in memory and the next save tries again.
  if (lock.timedOut()) {
    save.lockTimedOut = true;
    save.error = "another copy of the game has held " + files_.lock.string() + " for " +
                 std::to_string(patience_.count()) + " ms";
    return;
  }
  step(SaveStep::Locked);
  const StoreView* onDisk = readDisk(save);
  if (!onDisk) return;
  // The file's values were never in memory: they win over the defaults this copy ran on.
  const bool loading = unloaded_;
  mergeChanges(*onDisk, mine.values, loading ? UINT64_MAX : written, merged_);
  formatStore(merged_, next_);
  const bool wasLink = isSymlink(files_.file);
  save.error = writeFileAtomically(files_, next_, [this] { step(SaveStep::Renaming); });
  if (!save.error.empty()) return;
  if (loading) {
    unloaded_ = false;
    save.damage = "settings file " + files_.file.string() + " reads again; its values replace the defaults";
  }
  if (wasLink)
    save.damage =
        "settings file " + files_.file.string() +
        " was a symbolic link; it is now a file of its own (the link's target keeps the old values)";
  handOver(mine.values, save.written);
  // The file is now this text; its values as they read back.
  known_.swap(next_);
  for (auto& e : merged_.floats) e.value = readBack(e.value);
  onDisk_.ints.swap(merged_.ints);
  onDisk_.floats.swap(merged_.floats);
  knowsDisk_ = true;
}

void SharedFile::tidy() {
  struct stat st;
  if (::stat(files_.dir.empty() ? "." : files_.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  const FileLock lock(files_.lock);
  if (lock.held()) removeStaleTempFiles(files_);
}

}  // namespace sky
