#include "baselib/smallalloc.h"

#include <mutex>

#include "engine/heap.h"

namespace {

// Free lists, one per size class. A free block's first word holds the next free block.
struct FreeBlock {
  FreeBlock* next;
};

int ClassOf(int size) { return (size - 1) / 8; }

// The shared lists: blocks that threads have handed back, taken by a thread whose own list of
// that class is empty.
std::mutex gLock;
FreeBlock* gHeads[kBLSmallAllocClasses];

// A thread's longest list: beyond it the list goes to the shared lists, so that blocks freed by
// one thread and allocated by another do not pile up on the freeing thread.
constexpr int kThreadListLimit = 1024;

// Pushes the chain first..last (linked through `next`) onto a shared list; the lock is held.
void GiveLocked(int cls, FreeBlock* first, FreeBlock* last) {
  last->next = gHeads[cls];
  gHeads[cls] = first;
}

// Each thread's own lists, used without a lock. What a thread holds when it ends goes to the
// shared lists.
struct ThreadLists {
  FreeBlock* heads[kBLSmallAllocClasses] = {};
  int counts[kBLSmallAllocClasses] = {};

  // Hands the whole list of a class to the shared lists.
  void Give(int cls) {
    FreeBlock* first = heads[cls];
    if (first == nullptr) return;
    FreeBlock* last = first;
    while (last->next != nullptr) last = last->next;
    {
      std::lock_guard<std::mutex> guard(gLock);
      GiveLocked(cls, first, last);
    }
    heads[cls] = nullptr;
    counts[cls] = 0;
  }

  ~ThreadLists() {
    for (int cls = 0; cls < kBLSmallAllocClasses; ++cls) Give(cls);
  }
};

thread_local ThreadLists tLists;

}  // namespace

void BLSmallAllocInit() {
  ThreadLists& own = tLists;
  for (int cls = 0; cls < kBLSmallAllocClasses; ++cls) {
    own.heads[cls] = nullptr;
    own.counts[cls] = 0;
  }
  std::lock_guard<std::mutex> guard(gLock);
  for (FreeBlock*& head : gHeads) head = nullptr;
}

void* BLSmallAlloc(int size) {
  if (size <= 0) return nullptr;
  // Large blocks come straight from the heap; the class lists are not involved.
  if (size > kBLSmallAllocMaxSize) return eng::HeapAlloc(static_cast<std::size_t>(size));
  const int cls = ClassOf(size);
  ThreadLists& own = tLists;
  FreeBlock* block = own.heads[cls];
  if (block == nullptr) {
    // The thread's list is empty: it takes the shared list of the class whole.
    std::lock_guard<std::mutex> guard(gLock);
    block = gHeads[cls];
    gHeads[cls] = nullptr;
  } else {
    --own.counts[cls];
  }
  if (block != nullptr) {
    own.heads[cls] = block->next;
    if (own.heads[cls] == nullptr) own.counts[cls] = 0;
    return block;
  }
  // No block anywhere: a fresh block of the full class size, so that it can serve any request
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
  const int cls = ClassOf(size);
  ThreadLists& own = tLists;
  freed->next = own.heads[cls];
  own.heads[cls] = freed;
  if (++own.counts[cls] > kThreadListLimit) own.Give(cls);
}
