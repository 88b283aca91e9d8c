#include "engine/store/store.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/store/store_disk.h"
#include "engine/store/store_writer.h"

namespace sky {
namespace {

static_assert(sizeof(int) == sizeof(int32_t), "the store keeps 32-bit ints");

template <class T>
std::vector<std::pair<std::string, T>> copyOf(const StoreMap<T>& map) {
  return {map.begin(), map.end()};
}

template <class T>
std::vector<std::string> sortedKeys(const StoreMap<T>& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

Store::Store() = default;

Store::~Store() { close(); }

int Store::getInt(std::string_view key, int def) const {
  const auto it = ints_.find(key);
  return it == ints_.end() ? def : it->second;
}

float Store::getFloat(std::string_view key, float def) const {
  const auto it = floats_.find(key);
  return it == floats_.end() ? def : it->second;
}

void Store::setInt(std::string_view key, int value) {
  const auto it = ints_.find(key);
  if (it == ints_.end()) {
    ints_.emplace(std::string(key), value);
  } else if (it->second != value) {
    it->second = value;
  } else {
    return;
  }
  markChanged();
}

void Store::setFloat(std::string_view key, float value) {
  const auto it = floats_.find(key);
  if (it == floats_.end()) {
    floats_.emplace(std::string(key), value);
  } else if (std::bit_cast<uint32_t>(it->second) != std::bit_cast<uint32_t>(value)) {
    it->second = value;
  } else {
    return;
  }
  markChanged();
}

void Store::open(const std::filesystem::path& file, Log& log) {
  close();
  ints_.clear();
  floats_.clear();
  log_ = &log;
  file_ = file;
  LoadResult loaded = loadStoreFile(file);
  if (loaded.status == LoadStatus::Damaged) {
    std::string error;
    const std::filesystem::path aside = moveAside(file, error);
    log.warning("settings file " + file.string() + " is damaged (" + loaded.reason + "); " +
                (aside.empty() ? "could not move it aside (" + error + ")" : "moved to " + aside.string()) +
                "; starting from defaults");
  } else if (loaded.status == LoadStatus::Loaded) {
    for (auto& [key, value] : loaded.data.ints) ints_.emplace(std::move(key), value);
    for (auto& [key, value] : loaded.data.floats) floats_.emplace(std::move(key), value);
  }
  std::error_code ignored;
  std::filesystem::remove(tempFileFor(file), ignored);  // left by a crash mid-write; never read
  changes_ = posted_ = 0;
  lastWriteAt_ = -std::numeric_limits<double>::infinity();
  writer_ = std::make_unique<StoreWriter>();
}

void Store::tick(double realSeconds) {
  if (!isOpen()) return;
  passWriterMessages();
  if (!std::isfinite(realSeconds)) return;
  now_ = realSeconds;
  if (now_ < lastWriteAt_) lastWriteAt_ = now_;  // a clock that jumped back must not stop saving
  if (changes_ == posted_ || now_ - lastWriteAt_ < kMinWriteInterval) return;
  post();
}

void Store::saveSoon() {
  if (!isOpen()) return;
  passWriterMessages();
  if (unsaved()) post();
}

void Store::close() {
  if (!isOpen()) return;
  if (unsaved()) post();
  writer_->stop();
  passWriterMessages();
  closedWrites_ += writer_->writeCount();
  writer_.reset();
  file_.clear();
  log_ = nullptr;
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
  writer_->post({{copyOf(ints_), copyOf(floats_)}, changes_, file_});
  posted_ = changes_;
  lastWriteAt_ = now_;
}

bool Store::unsaved() const {
  return changes_ != posted_ || (writer_->failing() && writer_->persistedVersion() != changes_);
}

void Store::passWriterMessages() {
  for (LogLine& line : writer_->takeMessages()) log_->write(line.level, line.text);
}

}  // namespace sky
