#include "engine/store/store_writer.h"

#include "engine/store/store_disk.h"

namespace sky {

StoreWriter::StoreWriter(std::filesystem::path file) : file_(std::move(file)) {
  thread_ = std::thread([this] { run(); });
}

StoreWriter::~StoreWriter() { stop(); }

void StoreWriter::post(StoreSnapshot snapshot) {
  std::optional<StoreSnapshot> replaced;  // freed outside the lock
  {
    std::lock_guard lock(mutex_);
    unwritten_.merge(std::move(snapshot.changed));
    replaced.swap(pending_);
    pending_.emplace(std::move(snapshot));
  }
  wake_.notify_one();
}

void StoreWriter::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void StoreWriter::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::vector<LogLine> StoreWriter::takeMessages() {
  std::lock_guard lock(mutex_);
  std::vector<LogLine> out;
  out.swap(messages_);
  return out;
}

std::optional<StoreWritten> StoreWriter::takeWritten() {
  std::lock_guard lock(mutex_);
  std::optional<StoreWritten> out;
  out.swap(written_);
  return out;
}

uint64_t StoreWriter::persistedVersion() const {
  std::lock_guard lock(mutex_);
  return persisted_;
}

bool StoreWriter::failing() const {
  std::lock_guard lock(mutex_);
  return failing_;
}

uint64_t StoreWriter::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void StoreWriter::run() {
  tidySharedFolder(file_);
  std::unique_lock lock(mutex_);
  writing_ = false;
  idle_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) break;  // stopping, and everything is written
    StoreSnapshot snapshot = std::move(*pending_);
    pending_.reset();
    StoreKeys keys = std::exchange(unwritten_, {});
    writing_ = true;
    lock.unlock();
    SharedSave save = saveShared(file_, snapshot.data, keys);
    lock.lock();
    finish(snapshot.version, save, keys);
    writing_ = false;
    idle_.notify_all();
  }
}

void StoreWriter::finish(uint64_t version, SharedSave& save, StoreKeys& keys) {
  if (!save.damage.empty()) messages_.push_back({LogLevel::Warning, std::move(save.damage)});
  // Like failures, a stuck lock is told once, not at every save while it lasts.
  if (save.lockTimedOut && !lockStuck_)
    messages_.push_back({LogLevel::Warning,
                         "another copy of the game has held " + lockFileFor(file_).string() + " for " +
                             std::to_string(FileLock::kPatience.count()) + " ms; saving without the lock"});
  lockStuck_ = save.lockTimedOut;
  if (save.error.empty()) {
    ++writes_;
    if (version > persisted_) persisted_ = version;
    written_ = StoreWritten{version, std::move(save.written)};
    if (failing_) messages_.push_back({LogLevel::Info, "settings saved again to " + file_.string()});
    failing_ = false;
    return;
  }
  unwritten_.merge(std::move(keys));  // the next write carries them
  // One warning per run of failures: a read-only folder must not flood the log four times a second.
  if (!failing_)
    messages_.push_back(
        {LogLevel::Warning, "settings not saved (" + save.error + "); values kept in memory, will retry"});
  failing_ = true;
}

}  // namespace sky
