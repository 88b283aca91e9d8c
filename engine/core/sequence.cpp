#include "engine/core/sequence.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cstdio>
#include <exception>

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
#else
namespace {
// Freed frames by size class (64-byte steps); larger frames go to the heap. Per thread: tools run
// engines on several threads, and a frame is made and freed on its engine's thread.
constexpr size_t kClassBytes = 64;
constexpr size_t kClasses = 16;
struct FreeFrame {
  FreeFrame* next;
};
thread_local FreeFrame* freeFrames[kClasses] = {};
size_t classOf(size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }
}  // namespace

void* Sequence::promise_type::operator new(size_t size) {
  const size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeFrame* f = freeFrames[c]) {
    freeFrames[c] = f->next;
    return f;
  }
  return ::operator new((c + 1) * kClassBytes);
}

void Sequence::promise_type::operator delete(void* frame, size_t size) noexcept {
  const size_t c = classOf(size);
  if (c >= kClasses) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = freeFrames[c];
  freeFrames[c] = f;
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
  if (byOwner_.size() <= e.owner) byOwner_.resize(e.owner + 1);
  byOwner_[e.owner].push_back(slot);
  ++live_;
  resume(slot);
}

void Scheduler::scheduleAt(uint32_t slot, double seconds) {
  if (!(seconds > 0)) seconds = 0;  // NaN and negative waits end at the next sequence phase
  Entry& e = entries_[slot];
  e.order = ++order_;
  timed_.push({now_ + seconds, e.order, slot, e.gen});
}

void Scheduler::scheduleNextFrame(uint32_t slot) {
  Entry& e = entries_[slot];
  e.order = ++order_;
  nextFrame_.push_back({slot, e.gen});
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
  auto& owned = byOwner_[e.owner];
  if (auto it = std::find(owned.begin(), owned.end(), slot); it != owned.end()) owned.erase(it);
  free_.push_back(slot);
  --live_;
}

void Scheduler::resumeDue() {
  const uint64_t phaseStart = order_;
  resuming_.clear();
  resuming_.swap(nextFrame_);
  while (!timed_.empty() && timed_.top().wake <= now_ + kDueTolerance && timed_.top().order <= phaseStart) {
    resuming_.push_back({timed_.top().slot, timed_.top().gen});
    timed_.pop();
  }
  // Sequences resumed here schedule into nextFrame_ and timed_, never into this batch.
  for (auto [slot, gen] : resuming_)
    if (entries_[slot].gen == gen && entries_[slot].handle) resume(slot);
}

void Scheduler::destroyOwnedBy(uint32_t objectIndex) {
  if (objectIndex >= byOwner_.size() || byOwner_[objectIndex].empty()) return;
  // Copied, not swapped: each owner's list keeps its capacity for the next object in its slot.
  owned_.assign(byOwner_[objectIndex].begin(), byOwner_[objectIndex].end());
  byOwner_[objectIndex].clear();
  for (uint32_t slot : owned_) {
    Entry& e = entries_[slot];
    if (e.running) {
      // Its frame is on the stack: it goes when it next suspends.
      e.cancelled = true;
      continue;
    }
    e.handle.destroy();
    e.handle = {};
    e.gen++;
    free_.push_back(slot);
    --live_;
  }
  owned_.clear();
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
  byOwner_.clear();
  timed_ = {};
  nextFrame_.clear();
  live_ = 0;
}

}  // namespace sky
