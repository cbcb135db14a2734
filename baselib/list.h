// BLList: a doubly linked list whose nodes hold the values and come from the engine heap.
#pragma once

#include <cstddef>
#include <new>

#include "baselib/error.h"
#include "engine/heap.h"

// Source path and lines the list reports its failures with.
inline constexpr const char* kBLListSource = "ge_baselib/list";
inline constexpr int kBLListAddTailEmptyLine = 191;
inline constexpr int kBLListAddTailLine = 202;
inline constexpr int kBLListAddHeadLine = 219;
inline constexpr int kBLListAddSortedLine = 328;

// Links `node` after `at`, or at the head when `at` is null, in the doubly linked list held by
// `head` and `tail` (nodes with mNext and mPrev). The caller counts the node.
template <class Node>
void BLListLinkAfter(Node*& head, Node*& tail, Node* at, Node* node) {
  node->mPrev = at;
  node->mNext = at != nullptr ? at->mNext : head;
  if (node->mNext != nullptr) node->mNext->mPrev = node;
  else tail = node;
  if (at != nullptr) at->mNext = node;
  else head = node;
}

template <class T>
class BLList {
 public:
  struct Node {
    Node* mNext;
    T mValue;
    Node* mPrev;

    Node* GetNext() const { return mNext; }
    Node* GetPrev() const { return mPrev; }

    // Nodes live on the engine heap; a failed allocation gives null, which the list turns into
    // its "Out of memory" error.
    static void* operator new(std::size_t size) noexcept { return eng::HeapAlloc(size); }
    static void operator delete(void* block) noexcept { eng::HeapFree(block); }
  };

  BLList() = default;
  // An empty list to which every value of the source is added at the tail.
  BLList(const BLList& other) { AddAll(other); }
  BLList& operator=(const BLList& other) {
    if (this != &other) {
      RemoveAll();
      AddAll(other);
    }
    return *this;
  }
  ~BLList() { RemoveAll(); }

  Node* AddTail(const T& value) {
    Node* node = NewNode(value, mHead == nullptr ? kBLListAddTailEmptyLine : kBLListAddTailLine);
    LinkAfter(mTail, node);
    return node;
  }

  Node* AddHead(const T& value) {
    Node* node = NewNode(value, kBLListAddHeadLine);
    LinkAfter(nullptr, node);
    return node;
  }

  // Inserts after `node` (which becomes the tail's predecessor when it was the tail); a null
  // node inserts at the head.
  Node* InsertAfter(Node* node, const T& value) {
    Node* added = NewNode(value, kBLListAddTailLine);
    LinkAfter(node, added);
    return added;
  }

  // Inserts keeping the list ordered by `compare` (new value, node value) → negative, zero or
  // positive. Equal values stay in insertion order.
  template <class Compare>
  Node* AddSorted(const T& value, Compare compare) {
    Node* node = NewNode(value, kBLListAddSortedLine);
    if (mHead == nullptr || compare(node->mValue, mHead->mValue) < 0) {
      LinkAfter(nullptr, node);
      return node;
    }
    Node* at = mHead;
    while (at->mNext != nullptr && compare(node->mValue, at->mNext->mValue) >= 0) at = at->mNext;
    LinkAfter(at, node);
    return node;
  }

  // Removes a node from the list without freeing it.
  Node* Unlink(Node* node) {
    if (node->mPrev != nullptr) node->mPrev->mNext = node->mNext;
    else mHead = node->mNext;
    if (node->mNext != nullptr) node->mNext->mPrev = node->mPrev;
    else mTail = node->mPrev;
    node->mNext = nullptr;
    node->mPrev = nullptr;
    --mCount;
    return node;
  }

  // Unlinks and frees a node with its value; false for a null node.
  bool RemoveNode(Node* node) {
    if (node == nullptr) return false;
    delete Unlink(node);
    return true;
  }
  // The same, and clears the caller's pointer.
  bool Remove(Node*& node) {
    if (!RemoveNode(node)) return false;
    node = nullptr;
    return true;
  }

  // First node whose value equals the given one (strings compare without case), or null.
  Node* Find(const T& value) const {
    for (Node* node = mHead; node != nullptr; node = node->mNext)
      if (node->mValue == value) return node;
    return nullptr;
  }

  // Frees every node with its value and empties the list. Pointed-to objects are not deleted.
  void RemoveAll() {
    Node* node = mHead;
    while (node != nullptr) {
      Node* next = node->mNext;
      delete node;
      node = next;
    }
    mHead = nullptr;
    mTail = nullptr;
    mCount = 0;
  }
  void Clear() { RemoveAll(); }

  Node* GetHead() const { return mHead; }
  Node* GetTail() const { return mTail; }
  int GetCount() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }

 private:
  static Node* NewNode(const T& value, int line) {
    Node* node = new Node{nullptr, value, nullptr};
    if (node == nullptr) BLThrowOutOfMemory(kBLListSource, line);
    return node;
  }

  // Links `node` after `at`, or at the head when `at` is null.
  void LinkAfter(Node* at, Node* node) {
    BLListLinkAfter(mHead, mTail, at, node);
    ++mCount;
  }

  // Adds every value of `other` at the tail.
  void AddAll(const BLList& other) {
    for (Node* node = other.mHead; node != nullptr; node = node->mNext) AddTail(node->mValue);
  }

  Node* mHead = nullptr;
  Node* mTail = nullptr;
  int mCount = 0;
};
