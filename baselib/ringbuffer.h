// BLRingBuffer: a circular queue that grows by a fixed step and may be limited to a maximum
// number of elements, dropping the oldest (or, when pushing at the front, the newest) ones to
// make room. Element i (0 = oldest) is storage[(head + i) mod capacity].
#pragma once

#include <algorithm>
#include <utility>

#include "baselib/array.h"

// Receives the ring buffer's warning lines (level character included). The console installs its
// printer here; until then, and after BLSetRingBufferWarning(nullptr), lines go to standard error.
using BLRingBufferWarnFn = void (*)(const char* line);
void BLSetRingBufferWarning(BLRingBufferWarnFn warn);
void BLRingBufferWarn(const char* line);

template <class T>
class BLRingBuffer {
 public:
  static constexpr int kDefaultGrowthStep = 16;

  // Appends at the tail.
  void Push(const T& value) {
    if (mMaxSize > 0 && mCount >= mMaxSize) {
      while (mCount >= mMaxSize) {
        mHead = Wrap(mHead + 1);
        --mCount;
      }
    }
    if (mCount >= GetCapacity()) {
      T copy(value);  // the value may live in the storage that growing moves
      Grow(GetCapacity() + mGrowthStep);
      mStorage[mTail] = std::move(copy);
    } else {
      mStorage[mTail] = value;
    }
    ++mCount;
    mTail = Wrap(mTail + 1);
  }

  // Inserts before the oldest element.
  void PushFront(const T& value) {
    if (mMaxSize > 0 && mCount >= mMaxSize) {
      while (mCount >= mMaxSize) {
        mTail = Wrap(mTail - 1);
        --mCount;
      }
    }
    if (mCount >= GetCapacity()) {
      T copy(value);
      Grow(GetCapacity() + mGrowthStep);
      ++mCount;
      mHead = Wrap(mHead - 1);
      mStorage[mHead] = std::move(copy);
    } else {
      ++mCount;
      mHead = Wrap(mHead - 1);
      mStorage[mHead] = value;
    }
  }

  // Removes element i, moving the shorter side of the buffer.
  // The walk steps through storage slots, so no index sum can leave the int range.
  void RemoveAt(int i) {
    const int capacity = GetCapacity();
    int at = Wrap(mHead + i);
    if (i > mCount / 2) {
      for (int left = mCount - 1 - i; left > 0; --left) {
        const int next = at + 1 == capacity ? 0 : at + 1;
        mStorage[at] = std::move(mStorage[next]);
        at = next;
      }
      mTail = Wrap(mTail - 1);
    } else {
      for (int left = i; left > 0; --left) {
        const int previous = at == 0 ? capacity - 1 : at - 1;
        mStorage[at] = std::move(mStorage[previous]);
        at = previous;
      }
      mHead = Wrap(mHead + 1);
    }
    --mCount;
  }

  // Index of the first element (from the oldest) equal to the value (strings compare without
  // case); -1 and false when absent.
  bool Find(const T& value, int& index) const {
    for (int i = 0; i < mCount; ++i) {
      if ((*this)[i] == value) {
        index = i;
        return true;
      }
    }
    index = -1;
    return false;
  }

  // Removes the first element equal to the value; false when absent.
  bool Remove(const T& value) {
    int index = -1;
    if (!Find(value, index)) return false;
    RemoveAt(index);
    return true;
  }

  // Sets the maximum number of elements (0 = unlimited). A buffer that holds elements warns, and
  // keeps only its newest n when it holds more.
  void SetMaxSize(int n) {
    mMaxSize = n;
    if (mCount > 0) {
      BLRingBufferWarn("!BLRingBuffer::SetMaxSize: Buffer not empty");
      while (n > 0 && n < mCount) {
        mHead = Wrap(mHead + 1);
        --mCount;
      }
    }
  }

  // Makes the capacity at least n (at most the maximum size, when one is set), keeping the
  // elements in order.
  void Grow(int n) {
    const int capacity = GetCapacity();
    if (capacity >= n) return;
    if (mMaxSize > 0 && n > mMaxSize) n = mMaxSize;
    // A maximum below the current capacity must not shrink the storage under the elements.
    if (capacity >= n) return;
    mStorage.Resize(n);
    if (mHead < mTail || mCount == 0) return;
    if (mHead == 0) {
      mTail = mCount;
      return;
    }
    // Wrapped: move the elements from head to the old end to the end of the new storage.
    const int added = n - capacity;
    std::move_backward(mStorage.GetData() + mHead, mStorage.GetData() + capacity, mStorage.GetData() + n);
    mHead += added;
  }

  // Empties the buffer; the storage and the maximum size stay.
  void Clear() {
    mHead = 0;
    mTail = 0;
    mCount = 0;
  }

  // Element i, 0 being the oldest; unchecked.
  T& operator[](int i) { return mStorage[Wrap(mHead + i)]; }
  const T& operator[](int i) const { return mStorage[Wrap(mHead + i)]; }

  int GetCount() const { return mCount; }
  int GetCapacity() const { return mStorage.GetSize(); }
  int GetMaxSize() const { return mMaxSize; }
  int GetHead() const { return mHead; }
  int GetTail() const { return mTail; }

 private:
  int Wrap(int index) const {
    const int capacity = GetCapacity();
    if (capacity == 0) return 0;
    index %= capacity;
    return index < 0 ? index + capacity : index;
  }

  BLArray<T> mStorage;
  int mGrowthStep = kDefaultGrowthStep;
  int mHead = 0;
  int mTail = 0;
  int mCount = 0;
  int mMaxSize = 0;
};
