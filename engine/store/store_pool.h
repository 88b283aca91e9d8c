#pragma once
// Internal to engine/store: the memory a store's keys and map entries come from.
#include <cstddef>
#include <string>
#include <vector>

namespace sky {

/// Pieces carved from blocks, what is given back kept for the next piece of its size: a key written
/// for the first time in the middle of play takes nothing from the heap until the first block (room
/// for some hundreds of keys) is used up. One thread only.
class StorePool {
 public:
  StorePool();
  ~StorePool();
  StorePool(const StorePool&) = delete;
  StorePool& operator=(const StorePool&) = delete;

  void* take(size_t bytes);
  void give(void* piece, size_t bytes) noexcept;

  static constexpr size_t kBlockBytes = 32 << 10;

 private:
  static constexpr size_t kStep = 16;     // piece sizes, and their alignment
  static constexpr size_t kClasses = 32;  // pieces up to 512 bytes; larger ones come from the heap
  struct Piece {
    Piece* next;
  };
  void newBlock();

  Piece* freed_[kClasses] = {};
  std::vector<std::byte*> blocks_;
  std::byte* unused_ = nullptr;  // the rest of the newest block
  size_t left_ = 0;
};

/// An allocator over a StorePool, for the store's maps and keys.
template <class T>
class StoreAllocator {
 public:
  using value_type = T;
  explicit StoreAllocator(StorePool& memory) noexcept : memory_(&memory) {}
  template <class U>
  StoreAllocator(const StoreAllocator<U>& other) noexcept : memory_(other.memory()) {}

  T* allocate(size_t n) { return static_cast<T*>(memory_->take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { memory_->give(p, n * sizeof(T)); }
  StorePool* memory() const noexcept { return memory_; }

  template <class U>
  bool operator==(const StoreAllocator<U>& other) const noexcept {
    return memory_ == other.memory();
  }

 private:
  StorePool* memory_;
};

/// A key of a store's map.
using StoreKey = std::basic_string<char, std::char_traits<char>, StoreAllocator<char>>;

}  // namespace sky
