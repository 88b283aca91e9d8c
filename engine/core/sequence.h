#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/platform/compat.h"  // <coroutine>

namespace sky {

class Scheduler;

/// A timed sequence: a C++20 coroutine owned by a scene object. It waits in scaled game time
/// (`co_await wait(s)`) or for the next frame (`co_await nextFrame()`), and is destroyed, with
/// nothing after its wait running, when its object is destroyed or deactivated.
/// The owner is the object of the behaviour whose member coroutine it is, whoever starts it (a free
/// function's first parameter counts when it is a behaviour); otherwise the starter's object.
/// Write sequences as member functions or free functions taking parameters by value.
class Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint32_t slot = 0;
    ObjectRef owner;  // set when the coroutine runs on a component

    promise_type() = default;
    // The compiler hands the coroutine's parameters to this constructor: for a member coroutine
    // the first one is the object it runs on.
    template <class Self, class... Args>
    explicit promise_type(Self& self, Args&...) {
      if constexpr (requires { self.gameObject(); }) owner = ObjectRef(self.gameObject());
    }
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of their own: starting a sequence allocates nothing once warm.
    static void* operator new(size_t size);
    static void operator delete(void* frame, size_t size) noexcept;
    /// Gives this thread's pool its first block now, rather than at the first sequence.
    static void warmPool();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();
  /// Hands the coroutine over to a scheduler.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Waits this many seconds of scaled game time (time scale 0 freezes it).
inline WaitSeconds wait(double seconds) { return {seconds}; }
/// Waits for the next frame's sequence phase: never the phase of the frame it was asked in, so a
/// sequence started in a physics step or a frame handler resumes once a frame like every other.
inline WaitNextFrame nextFrame() { return {}; }

/// Runs the sequences of one engine: resumes those whose wait ran out, once per frame.
class Scheduler {
 public:
  /// Has room for kFirstSequences at once from the start.
  explicit Scheduler(const double& gameTime);
  ~Scheduler();

  /// Takes a sequence started by `starter`'s object (the owner unless the coroutine runs on a
  /// component) and runs it up to its first wait. Nothing runs when the owner is gone or inactive.
  void start(ObjectRef starter, Sequence sequence);
  /// A frame begins: waits for the next frame asked from now on belong to this one.
  void beginFrame() { ++frame_; }
  /// Resumes every sequence that was due when the phase began; a wait for the next frame asked
  /// in this frame waits for the next.
  void resumeDue();
  /// Destroys the sequences owned by an object (its frame freed, nothing more runs). One that is
  /// running right now (it deactivated its own object) goes at its next wait.
  void destroyOwnedBy(uint32_t objectIndex);
  void clear();
  size_t running() const { return live_; }
  /// Sequences the scheduler holds at once before it grows: room for a behaviour that starts a few
  /// every physics step for seconds.
  static constexpr size_t kFirstSequences = 1024;
  /// Makes room for owners with object indices below `objects` (the world calls it as it grows), so
  /// that starting a sequence on an object made earlier takes nothing from the heap.
  void reserveOwners(size_t objects);

  // Called by the awaiters.
  void scheduleAt(uint32_t slot, double seconds);
  void scheduleNextFrame(uint32_t slot);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Entry {
    Sequence::Handle handle;
    uint32_t owner = 0;                   // object index
    uint32_t prev = kNone, next = kNone;  // neighbours among the owner's sequences
    uint32_t gen = 0;                     // bumps on reuse, so stale queue items are skipped
    uint64_t order = 0;                   // when it was scheduled; resumes only what was due at phase start
    bool running = false;
    bool cancelled = false;  // its owner went while it ran
  };
  struct Timed {
    double wake;
    uint64_t order;
    uint32_t slot, gen;
    bool operator>(const Timed& o) const { return wake != o.wake ? wake > o.wake : order > o.order; }
  };
  void resume(uint32_t slot);
  void release(uint32_t slot);
  void link(uint32_t slot);
  void unlink(uint32_t slot);

  const double& now_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> firstOf_;  // object index → first slot of its sequences, or kNone
  std::vector<Timed> timed_;       // a min-heap by wake time, then order
  struct Waiting {
    uint32_t slot, gen;
    uint64_t frame;  // the frame it was asked in
  };
  std::vector<Waiting> nextFrame_;
  std::vector<Waiting> later_;  // asked in this frame: for the next
  std::vector<std::pair<uint32_t, uint32_t>> resuming_;
  uint64_t order_ = 0;
  uint64_t frame_ = 0;
  size_t live_ = 0;
};

}  // namespace sky
