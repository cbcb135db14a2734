// BLArray: a block of elements of a set size, and BLGrowArray: an array with a used count that
// grows by half. There is no growth reserve in BLArray: the size is exactly what was asked for.
//
// Storage comes from one of two places, chosen by the pool flag:
//  - engine-heap mode (the default): an array of constructed elements, destroyed when freed;
//  - small-block mode: raw storage from the small-block allocator, for element types without
//    construction or destruction (the strings keep their characters this way).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "baselib/error.h"
#include "baselib/smallalloc.h"
#include "engine/heap.h"

// Source path and lines the array reports its failures with.
inline constexpr const char* kBLArraySource = "ge_baselib/array";
inline constexpr int kBLArraySetSizeLine = 103;
inline constexpr int kBLArrayNegativeSizeLine = 134;
inline constexpr int kBLArrayResizeLine = 145;

template <class T>
class BLArray {
  static_assert(alignof(T) <= alignof(std::max_align_t), "engine heap blocks are not aligned for T");

 public:
  BLArray() = default;

  // A new array in engine-heap mode (the pool flag is not copied), each element assigned from
  // the source.
  BLArray(const BLArray& other) {
    if (other.mSize > 0) {
      mData = Allocate(other.mSize, false);
      if (mData == nullptr) BLThrowOutOfMemory(kBLArraySource, kBLArraySetSizeLine);
      mSize = other.mSize;
      std::copy(other.mData, other.mData + other.mSize, mData);
    }
  }

  // Copies the source's elements into storage of this array's own mode.
  BLArray& operator=(const BLArray& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  ~BLArray() { RemoveAll(); }

  // Frees the storage and allocates n elements; the old contents are dropped. A failed
  // allocation (or a count that cannot be allocated, such as a negative one) raises
  // "Out of memory" with the array already empty.
  bool SetSize(int n) {
    RemoveAll();
    if (n == 0) return true;
    T* data = Allocate(n, mPool);
    if (data == nullptr) BLThrowOutOfMemory(kBLArraySource, kBLArraySetSizeLine);
    mData = data;
    mSize = n;
    return true;
  }

  // Changes the size to n, keeping the first min(old, n) elements unless `discard` is set. The new
  // storage is allocated before the old is freed, so a failure leaves the array as it was.
  bool Resize(int n, bool discard = false) {
    if (n == mSize) return true;
    if (n < 0) BLThrowInvalidArraySize(kBLArraySource, kBLArrayNegativeSizeLine);
    T* data = nullptr;
    if (n > 0) {
      data = Allocate(n, mPool);
      if (data == nullptr) BLThrowOutOfMemory(kBLArraySource, kBLArrayResizeLine);
      if (!discard) {
        const int keep = std::min(mSize, n);
        if (mPool) {
          if (keep > 0) std::memcpy(static_cast<void*>(data), mData, static_cast<std::size_t>(keep) * sizeof(T));
        } else {
          std::move(mData, mData + keep, data);
        }
      }
    }
    Free(mData, mSize, mPool);
    mData = data;
    mSize = n;
    return true;
  }

  // Frees the storage (destroying the elements in engine-heap mode); size 0, data null.
  void RemoveAll() {
    Free(mData, mSize, mPool);
    mData = nullptr;
    mSize = 0;
  }

  // Resizes to the source's size, discarding the old contents, and copies the source's elements.
  void Assign(const BLArray& other) {
    if (this == &other) return;
    SetSize(other.mSize);
    if (mPool) {
      if (mSize > 0) std::memcpy(static_cast<void*>(mData), other.mData, static_cast<std::size_t>(mSize) * sizeof(T));
    } else {
      std::copy(other.mData, other.mData + other.mSize, mData);
    }
  }

  // Exchanges storage, size and pool flag with another array.
  void Swap(BLArray& other) noexcept {
    std::swap(mData, other.mData);
    std::swap(mSize, other.mSize);
    std::swap(mPool, other.mPool);
  }

  // Chooses small-block storage (true) or engine-heap storage (false) for the next allocation.
  // Only for element types without construction or destruction, and only while the array is
  // empty, since the storage is freed the way the flag says.
  void SetPool(bool pool)
    requires(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>)
  {
    if (mData == nullptr) mPool = pool;
  }
  bool IsPool() const { return mPool; }

  int GetSize() const { return mSize; }
  T* GetData() { return mData; }
  const T* GetData() const { return mData; }

  // Unchecked element access.
  T& operator[](int i) { return mData[i]; }
  const T& operator[](int i) const { return mData[i]; }
  T* begin() { return mData; }
  T* end() { return mData + mSize; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }

 private:
  // Storage for n elements, or null when it cannot be had (n × element size must fit in the
  // allocator's size type). Engine-heap storage holds value-initialised elements.
  static T* Allocate(int n, bool pool) {
    if (n <= 0) return nullptr;
    if (pool) {
      if (static_cast<std::size_t>(n) > static_cast<std::size_t>(std::numeric_limits<int>::max()) / sizeof(T))
        return nullptr;
      return static_cast<T*>(BLSmallAlloc(n * static_cast<int>(sizeof(T))));
    }
    if (static_cast<std::uint64_t>(n) * sizeof(T) > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    T* data = static_cast<T*>(eng::HeapAlloc(static_cast<std::size_t>(n) * sizeof(T)));
    if (data == nullptr) return nullptr;
    int built = 0;
    try {
      for (; built < n; ++built) ::new (static_cast<void*>(data + built)) T();
    } catch (...) {
      std::destroy_n(data, built);
      eng::HeapFree(data);
      throw;
    }
    return data;
  }

  static void Free(T* data, int n, bool pool) {
    if (data == nullptr) return;
    if (pool) {
      BLSmallFree(data, n * static_cast<int>(sizeof(T)));
    } else {
      std::destroy_n(data, n);
      eng::HeapFree(data);
    }
  }

  T* mData = nullptr;
  int mSize = 0;
  bool mPool = false;
};

// An array with a used count: elements below the used count are in use, the array's size is the
// capacity. Adding to a full array grows it to floor(1.5 × used) + 1 (0, 1, 2, 4, 7, 11, 17 ...).
template <class T>
class BLGrowArray : public BLArray<T> {
 public:
  BLGrowArray() = default;
  BLGrowArray(const BLGrowArray& other) = default;
  BLGrowArray& operator=(const BLGrowArray& other) {
    if (this != &other) {
      BLArray<T>::operator=(other);
      mUsed = other.mUsed;
    }
    return *this;
  }

  // Stores the value at the used count and returns its index.
  int Add(const T& value) {
    if (mUsed >= this->GetSize()) {
      // The value may live in this array's own storage, which the resize frees.
      T copy(value);
      this->Resize(mUsed + mUsed / 2 + 1);
      (*this)[mUsed] = std::move(copy);
    } else {
      (*this)[mUsed] = value;
    }
    return mUsed++;
  }

  int GetUsed() const { return mUsed; }

  // The array operations, keeping the used count within the storage.
  bool SetSize(int n) {
    BLArray<T>::SetSize(n);
    mUsed = std::min(mUsed, n);
    return true;
  }
  bool Resize(int n, bool discard = false) {
    BLArray<T>::Resize(n, discard);
    mUsed = std::min(mUsed, n);
    return true;
  }
  void RemoveAll() {
    BLArray<T>::RemoveAll();
    mUsed = 0;
  }

 private:
  int mUsed = 0;
};
