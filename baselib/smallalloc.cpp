#include "baselib/smallalloc.h"

#include <mutex>

#include "engine/heap.h"

namespace {

// Free lists, one per size class. A free block's first word holds the next free block.
struct FreeBlock {
  FreeBlock* next;
};

std::mutex gLock;
FreeBlock* gHeads[kBLSmallAllocClasses];
bool gInitialised = false;

int ClassOf(int size) { return (size - 1) / 8; }

void InitLocked() {
  for (FreeBlock*& head : gHeads) head = nullptr;
  gInitialised = true;
}

}  // namespace

void BLSmallAllocInit() {
  std::lock_guard<std::mutex> guard(gLock);
  InitLocked();
}

void* BLSmallAlloc(int size) {
  if (size <= 0) return nullptr;
  // Large blocks come straight from the heap; the class lists are not involved.
  if (size > kBLSmallAllocMaxSize) return eng::HeapAlloc(static_cast<std::size_t>(size));
  const int cls = ClassOf(size);
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (!gInitialised) InitLocked();
    FreeBlock* block = gHeads[cls];
    if (block != nullptr) {
      gHeads[cls] = block->next;
      return block;
    }
  }
  // The list is empty: a fresh block of the full class size, so that it can serve any request
  // of its class once it has been freed.
  return eng::HeapAlloc(static_cast<std::size_t>(cls + 1) * 8);
}

void BLSmallFree(void* block, int size) {
  if (size <= 0 || block == nullptr) return;
  if (size > kBLSmallAllocMaxSize) {
    eng::HeapFree(block);
    return;
  }
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  std::lock_guard<std::mutex> guard(gLock);
  if (!gInitialised) InitLocked();
  const int cls = ClassOf(size);
  freed->next = gHeads[cls];
  gHeads[cls] = freed;
}
