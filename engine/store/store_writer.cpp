/*
 * Hands snapshots from the game thread to one writer thread, and the results back, by swapping
 * buffers under a single mutex. A snapshot goes from post() into pending_, then into current_,
 * which run() saves with the mutex released. finish() then records the outcome under the mutex,
 * where takeWritten() and takeMessages() collect it. The flags hasPending_, writing_ and stopping_
 * drive the two condition variables.
 */
#include "engine/store/store_writer.h"

#include <utility>

#include "engine/store/store_disk.h"

namespace sky {

StoreWriter::StoreWriter(std::filesystem::path file, const LoadResult& opened)
    : file_(std::move(file), opened), unloaded_(opened.status == LoadStatus::Unreadable) {
  // No lock is needed yet: the thread that shares these buffers starts only after the loop.
  for (StoreView* view : {&pending_.values, &current_.values, &written_.known})
    reserveFor(*view, opened.data);
  thread_ = std::thread([this] { run(); });
}

StoreWriter::~StoreWriter() { stop(); }

void StoreWriter::post(StoreSnapshot& snapshot) {
  {
    std::lock_guard lock(mutex_);
    // A snapshot still waiting goes back to the caller unwritten, yet its changes count. With
    // persisted_ at 4 and snapshot 5 replaced by 6, the save gets 4 as its baseline, so keys
    // changed at 5 and at 6 are both newer.
    std::swap(pending_, snapshot);
    hasPending_ = true;
  }
  wake_.notify_one();
}

void StoreWriter::waitIdle() {
  std::unique_lock lock(mutex_);
  // A failed save ends this wait too, since run() does not queue it again: idle does not mean
  // saved.
  idle_.wait(lock, [this] { return !hasPending_ && !writing_; });
}

void StoreWriter::setPatience(std::chrono::milliseconds patience) {
  std::lock_guard lock(mutex_);
  patience_ = patience;
}

void StoreWriter::setSteps(SaveSteps steps) {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !hasPending_ && !writing_; });
  file_.setSteps(std::move(steps));  // the writer thread takes the mutex before its next save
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

bool StoreWriter::takeWritten(StoreWritten& into) {
  std::lock_guard lock(mutex_);
  if (!hasWritten_) return false;
  std::swap(into, written_);
  hasWritten_ = false;
  return true;
}

uint64_t StoreWriter::persistedVersion() const {
  std::lock_guard lock(mutex_);
  return persisted_;
}

bool StoreWriter::unloaded() const {
  std::lock_guard lock(mutex_);
  return unloaded_;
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
  file_.tidy();
  std::unique_lock lock(mutex_);
  writing_ = false;
  idle_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return hasPending_ || stopping_; });
    // Testing for a snapshot before stopping_ gives one posted just before stop() its attempt.
    if (!hasPending_) break;  // stopping, and everything is written
    std::swap(current_, pending_);
    hasPending_ = false;
    const uint64_t onDisk = persisted_;
    writing_ = true;
    file_.setPatience(patience_);
    lock.unlock();
    SharedSave& save = file_.save(current_, onDisk);
    lock.lock();
    finish(current_.version, save);
    writing_ = false;
    idle_.notify_all();
  }
}

void StoreWriter::finish(uint64_t version, SharedSave& save) {
  if (!save.damage.empty()) messages_.push_back({LogLevel::Warning, save.damage});
  unloaded_ = file_.unloaded();
  if (save.error.empty()) {
    ++writes_;
    // The baseline never moves back, and a failed save leaves it as it was.
    if (version > persisted_) persisted_ = version;
    std::swap(written_, save.written);
    written_.version = version;
    hasWritten_ = true;
    if (failing_) messages_.push_back({LogLevel::Info, "settings saved again to " + file_.path().string()});
    failing_ = false;
    return;
  }
  // Its changes stay newer than what is on disk, so the next write carries them.
  // One warning per run of failures: a read-only folder must not flood the log four times a second.
  if (!failing_)
    messages_.push_back(
        {LogLevel::Warning, "settings not saved (" + save.error + "); values kept in memory, will retry"});
  failing_ = true;
}

}  // namespace sky
