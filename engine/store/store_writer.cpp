#include "engine/store/store_writer.h"

#include "engine/store/store_disk.h"

namespace sky {

StoreWriter::StoreWriter() {
  thread_ = std::thread([this] { run(); });
}

StoreWriter::~StoreWriter() { stop(); }

void StoreWriter::post(StoreSnapshot snapshot) {
  std::optional<StoreSnapshot> replaced;  // freed outside the lock
  {
    std::lock_guard lock(mutex_);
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
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) break;  // stopping, and everything is written
    StoreSnapshot snapshot = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    const std::string error = writeFileAtomically(snapshot.file, formatStore(std::move(snapshot.data)));
    lock.lock();
    finish(snapshot, error);
    writing_ = false;
    idle_.notify_all();
  }
}

void StoreWriter::finish(const StoreSnapshot& snapshot, const std::string& error) {
  if (error.empty()) {
    ++writes_;
    if (snapshot.version > persisted_) persisted_ = snapshot.version;
    if (failing_) messages_.push_back({LogLevel::Info, "settings saved again to " + snapshot.file.string()});
    failing_ = false;
    return;
  }
  // One warning per run of failures: a read-only folder must not flood the log four times a second.
  if (!failing_)
    messages_.push_back(
        {LogLevel::Warning, "settings not saved (" + error + "); values kept in memory, will retry"});
  failing_ = true;
}

}  // namespace sky
