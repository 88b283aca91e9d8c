#include "engine/core/sequence.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

namespace sky {

namespace {
// A wait that ends within this much of the frame's time is due: 15 steps of 0.02 s make 0.3 s.
constexpr double kDueTolerance = 1e-6;
}  // namespace

void Sequence::promise_type::unhandled_exception() {
  // Game code throws nothing of its own; a library exception ends the sequence, not the game.
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[error] a timed sequence ended with an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "[error] a timed sequence ended with an exception\n");
  }
}

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer frames come straight from the heap, so a frame used after its end shows.
void* Sequence::promise_type::operator new(size_t size) { return ::operator new(size); }
void Sequence::promise_type::operator delete(void* frame, size_t) noexcept { ::operator delete(frame); }
void Sequence::promise_type::warmPool() {}
#else
namespace {
// Frames by size class (64-byte steps), carved from blocks and freed back to their class; larger
// frames go to the heap. Per thread: tools run engines on several threads, and a frame is made and
// freed on its engine's thread. A block holds about a thousand frames of the usual size, so a pile
// of sequences (one started every physics step for seconds) fits in the first one.
constexpr size_t kClassBytes = 64;
constexpr size_t kClasses = 16;
constexpr size_t kBlockBytes = 256 << 10;
struct FreeFrame {
  FreeFrame* next;
};
struct FramePool {
  FreeFrame* freed[kClasses];
  char* unused;  // the rest of the newest block
  size_t left;
};
thread_local FramePool pool = {};  // blocks are never handed back: frames are reused
size_t classOf(size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }

void newBlock() {
  pool.unused = static_cast<char*>(::operator new(kBlockBytes));
  pool.left = kBlockBytes;
}
}  // namespace

void* Sequence::promise_type::operator new(size_t size) {
  const size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeFrame* f = pool.freed[c]) {
    pool.freed[c] = f->next;
    return f;
  }
  const size_t bytes = (c + 1) * kClassBytes;
  if (pool.left < bytes) newBlock();
  void* frame = pool.unused;
  pool.unused += bytes;
  pool.left -= bytes;
  return frame;
}

void Sequence::promise_type::operator delete(void* frame, size_t size) noexcept {
  const size_t c = classOf(size);
  if (c >= kClasses) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = pool.freed[c];
  pool.freed[c] = f;
}

void Sequence::promise_type::warmPool() {
  if (!pool.unused) newBlock();
}
#endif

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->scheduleAt(h.promise().slot, seconds);
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->scheduleNextFrame(h.promise().slot);
}

Scheduler::Scheduler(const double& gameTime) : now_(gameTime) {
  Sequence::promise_type::warmPool();
  entries_.reserve(kFirstSequences);
  free_.reserve(kFirstSequences);
  timed_.reserve(kFirstSequences);
  nextFrame_.reserve(kFirstSequences);
  later_.reserve(kFirstSequences);
  resuming_.reserve(kFirstSequences);
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::start(ObjectRef starter, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return;
  const ObjectRef owner = h.promise().owner.empty() ? starter : h.promise().owner;
  GameObject* o = owner.get();
  if (!o || !o->activeInHierarchy() || o->dying()) {  // an owner gone or inactive runs nothing
    h.destroy();
    return;
  }
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(entries_.size());
    entries_.push_back({});
  }
  Entry& e = entries_[slot];
  e.handle = h;
  e.owner = owner.index();
  e.gen++;
  e.running = false;
  e.cancelled = false;
  h.promise().scheduler = this;
  h.promise().slot = slot;
  link(slot);
  ++live_;
  resume(slot);
}

void Scheduler::reserveOwners(size_t objects) {
  if (firstOf_.size() < objects) firstOf_.resize(std::max(objects, firstOf_.size() * 2), kNone);
}

// An owner's sequences are a list through their entries: nothing to grow per object but its head.
void Scheduler::link(uint32_t slot) {
  Entry& e = entries_[slot];
  reserveOwners(size_t(e.owner) + 1);
  e.prev = kNone;
  e.next = firstOf_[e.owner];
  if (e.next != kNone) entries_[e.next].prev = slot;
  firstOf_[e.owner] = slot;
}

void Scheduler::unlink(uint32_t slot) {
  Entry& e = entries_[slot];
  if (e.prev != kNone) {
    entries_[e.prev].next = e.next;
  } else if (firstOf_[e.owner] == slot) {
    firstOf_[e.owner] = e.next;
  } else {
    return;  // not listed: its owner's list went while it ran
  }
  if (e.next != kNone) entries_[e.next].prev = e.prev;
  e.prev = e.next = kNone;
}

void Scheduler::scheduleAt(uint32_t slot, double seconds) {
  if (!(seconds > 0)) return scheduleNextFrame(slot);  // NaN, 0 and negative waits: the next frame
  Entry& e = entries_[slot];
  e.order = ++order_;
  timed_.push_back({now_ + seconds, e.order, slot, e.gen});
  std::push_heap(timed_.begin(), timed_.end(), std::greater<Timed>());
}

void Scheduler::scheduleNextFrame(uint32_t slot) {
  Entry& e = entries_[slot];
  e.order = ++order_;
  nextFrame_.push_back({slot, e.gen, frame_});
}

void Scheduler::resume(uint32_t slot) {
  Sequence::Handle h = entries_[slot].handle;
  entries_[slot].running = true;
  h.resume();
  // The sequence may have started others (entries_ grew) or lost its owner meanwhile.
  Entry& e = entries_[slot];
  e.running = false;
  if (e.cancelled || h.done()) release(slot);
}

void Scheduler::release(uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.handle) return;
  e.handle.destroy();
  e.handle = {};
  e.gen++;
  e.cancelled = false;
  unlink(slot);
  free_.push_back(slot);
  --live_;
}

void Scheduler::resumeDue() {
  const uint64_t phaseStart = order_;
  resuming_.clear();
  later_.clear();
  for (const Waiting& w : nextFrame_) {
    if (w.frame < frame_)
      resuming_.push_back({w.slot, w.gen});
    else
      later_.push_back(w);
  }
  nextFrame_.swap(later_);
  while (!timed_.empty() && timed_.front().wake <= now_ + kDueTolerance &&
         timed_.front().order <= phaseStart) {
    resuming_.push_back({timed_.front().slot, timed_.front().gen});
    std::pop_heap(timed_.begin(), timed_.end(), std::greater<Timed>());
    timed_.pop_back();
  }
  // Sequences resumed here schedule into nextFrame_ and timed_, never into this batch.
  for (auto [slot, gen] : resuming_)
    if (entries_[slot].gen == gen && entries_[slot].handle) resume(slot);
}

void Scheduler::destroyOwnedBy(uint32_t objectIndex) {
  if (objectIndex >= firstOf_.size()) return;
  uint32_t slot = std::exchange(firstOf_[objectIndex], kNone);
  while (slot != kNone) {
    Entry& e = entries_[slot];
    const uint32_t next = std::exchange(e.next, kNone);
    e.prev = kNone;
    if (e.running) {
      // Its frame is on the stack: it goes when it next suspends.
      e.cancelled = true;
    } else {
      e.handle.destroy();
      e.handle = {};
      e.gen++;
      free_.push_back(slot);
      --live_;
    }
    slot = next;
  }
}

void Scheduler::clear() {
  for (auto& e : entries_)
    if (e.handle) {
      e.handle.destroy();
      e.handle = {};
      e.gen++;
    }
  entries_.clear();
  free_.clear();
  std::fill(firstOf_.begin(), firstOf_.end(), kNone);
  timed_.clear();
  nextFrame_.clear();
  later_.clear();
  live_ = 0;
}

}  // namespace sky
