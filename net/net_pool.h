// Process-wide pools of the objects that the network threads and the main thread exchange. A pool
// hands out items from a free list refilled from the C heap; when the list runs dry the pool
// doubles (as many new items as are handed out), and it never shrinks. One mutex guards the free
// list and the record of handed-out items, so any thread may take and give back. Giving back
// null, an item the pool did not hand out, or an item twice changes nothing.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <utility>

// How many items each of the network layer's pools holds when it is made. The bit streams' data
// blocks have a pool of their own (BLNetBlockPool, 1024 blocks).
namespace NetPoolFill {
inline constexpr size_t kTcpServers = 1;
inline constexpr size_t kTcpLinks = 1;
inline constexpr size_t kTcpClients = 1;
inline constexpr size_t kSendTasks = 128;
inline constexpr size_t kSendRequests = 128;
inline constexpr size_t kReceivedItems = 512;
inline constexpr size_t kPropertySets = 1;
inline constexpr size_t kUdpSockets = 1;
inline constexpr size_t kCoderNodes = 512;
}  // namespace NetPoolFill

template <class T>
class NetObjectPool {
  static_assert(alignof(T) <= alignof(std::max_align_t), "the pool's memory comes from malloc");

 public:
  // Holds max(count, 1) free items.
  explicit NetObjectPool(size_t count) { Grow(count > 0 ? count : 1); }
  // Frees every item's memory; no destructor runs.
  ~NetObjectPool() {
    std::lock_guard<std::mutex> guard(mLock);
    for (void* item : mOut) std::free(item);
    for (void* item : mFree) std::free(item);
  }
  NetObjectPool(const NetObjectPool&) = delete;
  NetObjectPool& operator=(const NetObjectPool&) = delete;

  // A constructed item; the constructor runs outside the lock. A constructor that throws gives the
  // memory back first.
  template <class... Args>
  T* Acquire(Args&&... args) {
    void* memory = nullptr;
    {
      std::lock_guard<std::mutex> guard(mLock);
      // Doubling counts the items whose release is under way: they are neither handed out nor free
      // for the moment, but they come back at once.
      if (mFree.empty()) Grow(mOut.size() + mReleasing);
      memory = mFree.front();
      mFree.pop_front();
      mOut.insert(memory);
    }
    try {
      return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
      std::lock_guard<std::mutex> guard(mLock);
      mOut.erase(memory);
      mFree.push_back(memory);
      throw;
    }
  }

  // Destroys a handed-out item and puts its memory at the end of the free list. The destructor
  // runs outside the lock (it may give items back to this pool itself); the item is no longer
  // recorded as handed out by then, so a second release meanwhile is ignored.
  void Release(T* item) {
    if (item == nullptr) return;
    {
      std::lock_guard<std::mutex> guard(mLock);
      if (mOut.erase(item) == 0) return;
      ++mReleasing;
    }
    item->~T();
    std::lock_guard<std::mutex> guard(mLock);
    --mReleasing;
    mFree.push_back(item);
  }

  size_t HandedOut() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mOut.size();
  }
  // Items handed out, free and being given back.
  size_t Capacity() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mOut.size() + mFree.size() + mReleasing;
  }

 private:
  // Called with the lock held (or from the constructor).
  void Grow(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      void* memory = std::malloc(sizeof(T));
      if (memory == nullptr) throw std::bad_alloc();
      mFree.push_back(memory);
    }
  }

  mutable std::mutex mLock;
  std::set<void*> mOut;
  std::deque<void*> mFree;
  size_t mReleasing = 0;  // items between leaving mOut and joining mFree
};
