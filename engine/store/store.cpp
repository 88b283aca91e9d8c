#include "engine/store/store.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/compat.h"
#include "engine/store/store_disk.h"
#include "engine/store/store_writer.h"

namespace sky {
namespace {

static_assert(sizeof(int) == sizeof(int32_t), "the store keeps 32-bit ints");

// Buckets for this many keys come with the maps, so that a new key does not rehash them.
constexpr size_t kKeyRoom = 128;

// Bit-equal: -0.0 differs from 0.0, a NaN equals the same NaN.
bool same(int32_t a, int32_t b) { return a == b; }
bool same(float a, float b) { return bitCast<uint32_t>(a) == bitCast<uint32_t>(b); }

template <class Slot>
bool changedHere(const Slot& slot) {
  return !slot.hasSynced || !same(slot.value, slot.synced);
}

// Every value into `values` (its room reused); the keys changed since the last snapshot are
// marked as changed in this one, and now synced.
template <class Map, class T>
void takeSnapshot(Map& map, std::vector<KeyedValue<T>>& values, uint64_t version) {
  values.clear();
  for (auto& [key, slot] : map) {
    if (changedHere(slot)) {
      slot.synced = slot.value;
      slot.hasSynced = true;
      slot.changedIn = version;
    }
    values.push_back({key, slot.value, slot.changedIn});
  }
}

// The file's value, except where this copy changed the key since the snapshot that was written.
template <class Map, class T>
void adoptValue(Map& map, std::string_view key, T value) {
  const auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(StoreKey(key, map.get_allocator()), typename Map::mapped_type{value, value, true});
  } else if (!changedHere(it->second)) {
    it->second.value = it->second.synced = value;
  }
}

template <class Map, class T>
void adoptValues(Map& map, const std::vector<KeyedValue<T>>& known,
                 const std::vector<std::pair<std::string, T>>& added) {
  for (const auto& e : known) adoptValue(map, e.key, e.value);
  for (const auto& [key, value] : added) adoptValue(map, key, value);
}

template <class T>
std::vector<std::string> sortedKeys(const StoreMap<T>& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.emplace_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

Store::Store()
    : ints_(kKeyRoom, StoreKeyHash{}, std::equal_to<>{}, StoreAllocator<char>(memory_)),
      floats_(kKeyRoom, StoreKeyHash{}, std::equal_to<>{}, StoreAllocator<char>(memory_)) {}

Store::~Store() { close(); }

int Store::getInt(std::string_view key, int def) const {
  const auto it = ints_.find(key);
  return it == ints_.end() ? def : it->second.value;
}

float Store::getFloat(std::string_view key, float def) const {
  const auto it = floats_.find(key);
  return it == floats_.end() ? def : it->second.value;
}

bool Store::setInt(std::string_view key, int value) { return set(ints_, key, int32_t(value)); }

bool Store::setFloat(std::string_view key, float value) { return set(floats_, key, value); }

template <class T>
bool Store::set(StoreMap<Slot<T>>& map, std::string_view key, T value) {
  const auto it = map.find(key);
  if (it == map.end()) {
    // Refused here rather than written: the file's reader would call a longer file damaged.
    const size_t line = storeLineBytesAtMost(key.size());
    if (key.size() > kMaxStoreKeyBytes || bytesAtMost_ + line > kMaxStoreFileBytes) return false;
    bytesAtMost_ += line;
    map.emplace(StoreKey(key, map.get_allocator()), Slot<T>{value, {}, false});
  } else if (!same(it->second.value, value)) {
    it->second.value = value;
  } else {
    return true;
  }
  ++changes_;
  return true;
}

void Store::open(const std::filesystem::path& file, Log& log) {
  close();
  ints_.clear();
  floats_.clear();
  log_ = &log;
  file_ = file;
  // No lock for the common case: a rename is atomic, so this reads one whole file or another.
  LoadResult loaded = loadStoreFile(file);
  if (loaded.status == LoadStatus::Damaged) {
    // Damage is rare; make sure it is not a file another copy replaced a moment ago.
    const FileLock lock(lockFileFor(file));
    loaded = loadStoreFile(file);
    if (loaded.status == LoadStatus::Damaged) {
      std::string error;
      const std::filesystem::path aside = moveAside(file, error);
      log.warning("settings file " + file.string() + " is damaged (" + loaded.reason + "); " +
                  (aside.empty() ? "could not move it aside (" + error + ")" : "moved to " + aside.string()) +
                  "; starting from defaults");
    }
  }
  // A file that does not read now (too many open files, a disk error, not a file at all) may read
  // later: it is kept, nothing is saved over it, and each save reads it again first.
  if (loaded.status == LoadStatus::Unreadable)
    log.warning("cannot read settings file " + file.string() + " (" + loaded.reason +
                "); it is kept as it is, the game runs on defaults and reads it again before saving");
  // The buffers traded with the writer start with room for what the file holds.
  reserveFor(snapshot_.values, loaded.data);
  reserveFor(fromFile_.known, loaded.data);
  writer_ = std::make_unique<StoreWriter>(file, loaded);
  if (loaded.status == LoadStatus::Loaded) loadFrom(loaded.data);
  changes_ = posted_ = 0;
  lastWriteAt_ = -std::numeric_limits<double>::infinity();
  bytesAtMost_ = kStoreFrameBytes;
  for (const auto& entry : ints_) bytesAtMost_ += storeLineBytesAtMost(entry.first.size());
  for (const auto& entry : floats_) bytesAtMost_ += storeLineBytesAtMost(entry.first.size());
}

void Store::setLockPatience(std::chrono::milliseconds patience) {
  if (writer_) writer_->setPatience(patience);
}

void Store::setSaveSteps(SaveSteps steps) {
  if (writer_) writer_->setSteps(std::move(steps));
}

void Store::loadFrom(StoreData& data) {
  for (auto& [key, value] : data.ints)
    ints_.emplace(StoreKey(key, ints_.get_allocator()), Slot<int32_t>{value, value, true});
  for (auto& [key, value] : data.floats)
    floats_.emplace(StoreKey(key, floats_.get_allocator()), Slot<float>{value, value, true});
}

void Store::tick(double realSeconds) {
  if (!isOpen()) return;
  passWriterMessages();
  if (!std::isfinite(realSeconds)) return;
  now_ = realSeconds;
  if (now_ < lastWriteAt_) lastWriteAt_ = now_;  // a clock that jumped back must not stop saving
  if (now_ - lastWriteAt_ < kMinWriteInterval) return;
  if (changes_ != posted_ || (now_ - lastWriteAt_ >= kRetryInterval && retryDue())) post();
}

bool Store::retryDue() const {
  return writer_->unloaded() || (writer_->failing() && writer_->persistedVersion() != changes_);
}

void Store::saveSoon() {
  if (!isOpen()) return;
  passWriterMessages();
  if (unsaved()) post();
}

bool Store::close() {
  if (!isOpen()) return true;
  if (unsaved()) post();
  // A save under way may be failing at this moment: once it is known, one more try. Each waits
  // at most the lock's patience, so a stopped copy holding the lock delays the quit, never stops it.
  writer_->waitIdle();
  if (writer_->failing() && writer_->persistedVersion() != changes_) post();
  writer_->stop();
  passWriterMessages();
  // The failure itself was told when it began: once is enough.
  const bool saved = !writer_->failing() || writer_->persistedVersion() == changes_;
  closedWrites_ += writer_->writeCount();
  writer_.reset();
  file_.clear();
  log_ = nullptr;
  return saved;
}

void Store::waitIdle() {
  if (!isOpen()) return;
  writer_->waitIdle();
  passWriterMessages();
}

uint64_t Store::writeCount() const { return closedWrites_ + (writer_ ? writer_->writeCount() : 0); }

std::vector<std::string> Store::intKeys() const { return sortedKeys(ints_); }

std::vector<std::string> Store::floatKeys() const { return sortedKeys(floats_); }

void Store::post() {
  takeSnapshot(ints_, snapshot_.values.ints, changes_);
  takeSnapshot(floats_, snapshot_.values.floats, changes_);
  snapshot_.version = changes_;
  writer_->post(snapshot_);
  posted_ = changes_;
  lastWriteAt_ = now_;
  if (synchronous_) waitIdle();
}

bool Store::unsaved() const {
  return changes_ != posted_ || (writer_->failing() && writer_->persistedVersion() != changes_);
}

void Store::passWriterMessages() {
  for (LogLine& line : writer_->takeMessages()) log_->write(line.level, line.text);
  // An older snapshot's file would undo values posted after it; the newest one's result will come.
  if (writer_->takeWritten(fromFile_) && fromFile_.version == posted_) adopt(fromFile_);
}

void Store::adopt(const StoreWritten& fileValues) {
  adoptValues(ints_, fileValues.known.ints, fileValues.added.ints);
  adoptValues(floats_, fileValues.known.floats, fileValues.added.floats);
}

}  // namespace sky
