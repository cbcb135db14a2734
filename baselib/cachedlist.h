// BLCachedList: a doubly linked list whose nodes are recycled. A node leaving a list goes to a
// free-node cache shared by every list of the same element type; nodes are never returned to the
// heap, so lists that gain and lose nodes every frame cause no heap traffic once the cache holds
// enough nodes.
//
// The cache is one per element type for the life of the program and is not synchronised: all
// lists of one element type belong to one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "baselib/error.h"
#include "baselib/list.h"
#include "engine/heap.h"

// Source path and lines the cached list reports its failures with.
inline constexpr const char* kBLCachedListSource = "ge_baselib/cachedlist";
inline constexpr int kBLCachedListAddTailEmptyLine = 237;
inline constexpr int kBLCachedListAddTailLine = 250;
inline constexpr int kBLCachedListAddHeadLine = 269;

template <class T>
class BLCachedList {
 public:
  struct Node {
    Node* mNext;
    T mValue;
    Node* mPrev;

    Node* GetNext() const { return mNext; }
    Node* GetPrev() const { return mPrev; }
  };

  BLCachedList() = default;
  // An empty list to which every value of the source is added at the tail.
  BLCachedList(const BLCachedList& other) { AddAll(other); }
  BLCachedList& operator=(const BLCachedList& other) {
    if (this != &other) {
      RemoveAll();
      AddAll(other);
    }
    return *this;
  }
  ~BLCachedList() { RemoveAll(); }

  Node* AddTail(const T& value) {
    const int line = mHead == nullptr ? kBLCachedListAddTailEmptyLine : kBLCachedListAddTailLine;
    Node* node = AcquireNode(value);
    if (node == nullptr) BLThrowOutOfMemory(kBLCachedListSource, line);
    Link(mTail, node);
    return node;
  }

  Node* AddHead(const T& value) {
    Node* node = AcquireNode(value);
    if (node == nullptr) BLThrowOutOfMemory(kBLCachedListSource, kBLCachedListAddHeadLine);
    Link(nullptr, node);
    return node;
  }

  // Links a new node after `node`; the tail moves when `node` was the tail. A null anchor
  // inserts at the head.
  Node* InsertAfter(Node* node, const T& value) {
    Node* added = AcquireNode(value);
    if (added == nullptr) BLThrowOutOfMemory(kBLCachedListSource, kBLCachedListAddTailLine);
    Link(node, added);
    return added;
  }

  // Links a new node before `node`; the head moves when `node` was the head. A null anchor
  // inserts at the tail.
  Node* InsertBefore(Node* node, const T& value) {
    Node* added = AcquireNode(value);
    if (added == nullptr) BLThrowOutOfMemory(kBLCachedListSource, kBLCachedListAddHeadLine);
    Link(node != nullptr ? node->mPrev : mTail, added);
    return added;
  }

  // Unlinks the node and returns it to the cache; false for a null node.
  bool Remove(Node* node) {
    if (node == nullptr) return false;
    if (node == mHead) mHead = node->mNext;
    if (node == mTail) mTail = node->mPrev;
    ReleaseNode(node);
    --mCount;
    return true;
  }

  // Returns every node to the cache and empties the list.
  void RemoveAll() {
    Node* node = mHead;
    while (node != nullptr) {
      Node* next = node->mNext;
      ReleaseNode(node);
      node = next;
    }
    mHead = nullptr;
    mTail = nullptr;
    mCount = 0;
  }

  // Takes a node from the cache (or, with an empty cache, from the engine heap) and stores the
  // value in it; null when no node can be had. The node's links are null.
  static Node* AcquireNode(const T& value) {
    void* block = nullptr;
    if (sCache != nullptr) {
      FreeSlot* slot = sCache;
      sCache = slot->mNext;
      std::destroy_at(slot);
      block = slot;
    } else {
      block = eng::HeapAlloc(kBlockSize);
      if (block == nullptr) return nullptr;
    }
    try {
      return ::new (block) Node{nullptr, value, nullptr};
    } catch (...) {
      PushFree(block);
      throw;
    }
  }

  // Unlinks the node from its neighbours, destroys its value and puts it first in the cache.
  // The caller fixes the list's head, tail and count.
  static void ReleaseNode(Node* node) {
    if (node == nullptr) return;
    if (node->mPrev != nullptr) node->mPrev->mNext = node->mNext;
    if (node->mNext != nullptr) node->mNext->mPrev = node->mPrev;
    std::destroy_at(node);
    PushFree(node);
  }

  Node* GetHead() const { return mHead; }
  Node* GetTail() const { return mTail; }
  int GetCount() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }

 private:
  // A cached node's storage while it holds no value.
  struct FreeSlot {
    FreeSlot* mNext;
  };
  static constexpr std::size_t kBlockSize = sizeof(Node) > sizeof(FreeSlot) ? sizeof(Node) : sizeof(FreeSlot);

  static void PushFree(void* block) {
    sCache = ::new (block) FreeSlot{sCache};
  }

  // Links `node` after `at`, or at the head when `at` is null.
  void Link(Node* at, Node* node) {
    BLListLinkAfter(mHead, mTail, at, node);
    ++mCount;
  }

  // Adds every value of `other` at the tail.
  void AddAll(const BLCachedList& other) {
    for (Node* node = other.mHead; node != nullptr; node = node->mNext) AddTail(node->mValue);
  }

  static inline FreeSlot* sCache = nullptr;

  Node* mHead = nullptr;
  Node* mTail = nullptr;
  int mCount = 0;
};
