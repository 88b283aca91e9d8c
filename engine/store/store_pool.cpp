/*
 * Serves small requests from size classes 16 bytes apart: a piece given back is reused first,
 * otherwise one is cut from the newest block.
 */
#include "engine/store/store_pool.h"

#include <new>

namespace sky {

StorePool::StorePool() { newBlock(); }

StorePool::~StorePool() {
  for (std::byte* block : blocks_) delete[] block;
}

void StorePool::newBlock() {
  blocks_.reserve(blocks_.size() + 1);  // first, so that a failure leaks nothing
  unused_ = new std::byte[kBlockBytes];
  left_ = kBlockBytes;
  blocks_.push_back(unused_);
}

void* StorePool::take(size_t bytes) {
  // 17 bytes gives (17 - 1) / 16 = class 1, a 32-byte piece.
  const size_t c = bytes == 0 ? 0 : (bytes - 1) / kStep;
  if (c >= kClasses) return ::operator new(bytes);
  if (Piece* p = freed_[c]) {
    freed_[c] = p->next;
    return p;
  }
  const size_t size = (c + 1) * kStep;
  if (left_ < size) newBlock();
  void* piece = unused_;
  unused_ += size;
  left_ -= size;
  return piece;
}

// `bytes` must match the size passed to take, since the class, or the heap, is worked out from it
// again.
void StorePool::give(void* piece, size_t bytes) noexcept {
  const size_t c = bytes == 0 ? 0 : (bytes - 1) / kStep;
  if (c >= kClasses) return ::operator delete(piece);
  auto* p = static_cast<Piece*>(piece);
  p->next = freed_[c];
  freed_[c] = p;
}

}  // namespace sky
