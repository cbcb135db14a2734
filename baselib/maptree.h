// BLMapTree: the ordered map, a red-black tree of nodes holding a key and a value.
//
// Keys are ordered by the key type's operator<; keys that are neither smaller nor greater than
// each other are the same key (string keys compare without case, so keys that differ only in
// case are the same key). Equal keys may be inserted more than once and follow each other in
// insertion order.
//
// Removal during iteration: code that loops over a map and may remove entries while doing so
// brackets the loop with SetIterating(true) and SetIterating(false). Inside such a bracket a
// removal only marks the node (every lookup and traversal skips it, and the count no longer
// includes it), so an iterator holding the node can still step on with Next. Marked nodes are
// unlinked and freed when the outermost bracket ends.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "baselib/error.h"
#include "baselib/smallalloc.h"
#include "engine/heap.h"

// Source path and line the map reports its failures with.
inline constexpr const char* kBLMapTreeSource = "ge_baselib/maptree";
inline constexpr int kBLMapTreeCloneLine = 1017;

// Node storage from the engine heap (the default).
struct BLMapTreeHeapAlloc {
  static void* Allocate(std::size_t size) noexcept { return eng::HeapAlloc(size); }
  static void Free(void* block, std::size_t /*size*/) noexcept { eng::HeapFree(block); }
};

// Node storage from the small-block allocator, for maps of small records that change often.
struct BLMapTreeSmallAlloc {
  static void* Allocate(std::size_t size) noexcept { return BLSmallAlloc(static_cast<int>(size)); }
  static void Free(void* block, std::size_t size) noexcept { BLSmallFree(block, static_cast<int>(size)); }
};

template <class K, class V, class Alloc = BLMapTreeHeapAlloc>
class BLMapTree {
 public:
  enum Color : int { kRed = 0, kBlack = 1 };

  struct Node {
    Node* mParent;
    Node* mLeft;   // smaller keys
    Node* mRight;  // greater or equal keys
    K mKey;
    V mValue;
    int mColor;
    bool mRemoved;  // removed while an iteration was running; skipped by lookups and traversal

    Node(const K& key, const V& value)
        : mParent(nullptr), mLeft(nullptr), mRight(nullptr), mKey(key), mValue(value), mColor(kRed), mRemoved(false) {}

    static void* operator new(std::size_t size) noexcept { return Alloc::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { Alloc::Free(block, size); }
  };

  // The visitor of ForEach: Visit is called with the key and value of every entry in order
  // until it returns false.
  class Visitor {
   public:
    virtual ~Visitor() = default;
    virtual bool Visit(const K* key, V* value) = 0;
  };

  BLMapTree() = default;

  // A deep copy; the copy has no iteration in progress and no pending removals.
  BLMapTree(const BLMapTree& other) { CopyFrom(other); }

  // Frees every node of this map, then copies the source; the iteration depth is unchanged.
  BLMapTree& operator=(const BLMapTree& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }

  ~BLMapTree() { Clear(); }

  // A new, unlinked node for InsertNode; null when no memory can be had.
  static Node* NewNode(const K& key, const V& value) { return new Node(key, value); }

  // Allocates a node for the entry and links it; raises "Out of memory" when no node can be had.
  // Does not check for an equal key (call Find first where keys must be unique).
  Node* Insert(const K& key, const V& value) {
    Node* node = NewNode(key, value);
    if (node == nullptr) BLThrowOutOfMemory(kBLMapTreeSource, 0);
    return InsertNode(node);
  }

  // Links a prepared node (key and value set, links null, red, not removed) and rebalances.
  Node* InsertNode(Node* node) {
    node->mParent = nullptr;
    node->mLeft = nullptr;
    node->mRight = nullptr;
    node->mRemoved = false;
    ++mCount;
    if (mRoot == nullptr) {
      node->mColor = kBlack;
      mRoot = node;
      return node;
    }
    node->mColor = kRed;
    Node* parent = mRoot;
    for (;;) {
      Node*& next = node->mKey < parent->mKey ? parent->mLeft : parent->mRight;
      if (next == nullptr) {
        next = node;
        node->mParent = parent;
        break;
      }
      parent = next;
    }
    InsertFixup(node);
    return node;
  }

  // The live node of the key, or null. Marked nodes are passed over, so an entry removed and
  // inserted again during an iteration is found.
  Node* Find(const K& key) const { return FindIn(mRoot, key); }

  // The value stored under the key, or null.
  V* FindValue(const K& key) const {
    Node* node = Find(key);
    return node != nullptr ? &node->mValue : nullptr;
  }

  // In-order first live node, or null.
  Node* First() const {
    Node* node = Leftmost(mRoot);
    while (node != nullptr && node->mRemoved) node = Successor(node);
    return node;
  }

  // In-order next live node, or null. Works on a marked node that is still linked.
  Node* Next(Node* node) const {
    do {
      node = Successor(node);
    } while (node != nullptr && node->mRemoved);
    return node;
  }

  // Removes the entry of the key (marks it while an iteration is declared); false when absent.
  bool Remove(const K& key) { return RemoveNode(Find(key)); }

  // Removes a node found earlier (marks it while an iteration is declared); false for null or a
  // node already removed.
  bool RemoveNode(Node* node) {
    if (node == nullptr || node->mRemoved) return false;
    if (mDepth > 0) {
      node->mRemoved = true;
      mPending = true;
      --mCount;
      return true;
    }
    EraseNode(node);
    return true;
  }

  // Unlinks and frees a node at once.
  void EraseNode(Node* node) {
    if (node->mLeft != nullptr && node->mRight != nullptr) SwapWithSuccessor(node);
    Node* child = node->mLeft != nullptr ? node->mLeft : node->mRight;
    Node* parent = node->mParent;
    if (child != nullptr) child->mParent = parent;
    if (parent == nullptr) mRoot = child;
    else if (parent->mLeft == node) parent->mLeft = child;
    else parent->mRight = child;
    if (node->mColor == kBlack) EraseFixup(child, parent);
    if (!node->mRemoved) --mCount;
    delete node;
  }

  // Declares the start (true) or end (false) of an iteration. When the outermost iteration
  // ends, every marked node is erased.
  void SetIterating(bool iterating) {
    mDepth += iterating ? 1 : -1;
    if (mDepth > 0 || !mPending) return;
    Node* node = Leftmost(mRoot);
    while (node != nullptr) {
      Node* next = Successor(node);
      if (node->mRemoved) EraseNode(node);
      node = next;
    }
    mPending = false;
  }

  // Calls the visitor with every live entry from First on, until it returns false.
  void ForEach(Visitor& visitor) {
    for (Node* node = First(); node != nullptr; node = Next(node))
      if (!visitor.Visit(&node->mKey, &node->mValue)) break;
  }

  // Frees every node; count 0, no pending removals.
  void Clear() {
    DestroySubtree(mRoot);
    mRoot = nullptr;
    mCount = 0;
    mPending = false;
  }

  // A deep copy of a subtree with the same shape and colours and no marks; raises
  // "Out of memory" when a node cannot be allocated.
  static Node* CloneSubtree(const Node* node) {
    if (node == nullptr) return nullptr;
    Node* copy = NewNode(node->mKey, node->mValue);
    if (copy == nullptr) BLThrowOutOfMemory(kBLMapTreeSource, kBLMapTreeCloneLine);
    copy->mColor = node->mColor;
    try {
      copy->mLeft = CloneSubtree(node->mLeft);
      if (copy->mLeft != nullptr) copy->mLeft->mParent = copy;
      copy->mRight = CloneSubtree(node->mRight);
      if (copy->mRight != nullptr) copy->mRight->mParent = copy;
    } catch (...) {
      DestroySubtree(copy);
      throw;
    }
    return copy;
  }

  int GetCount() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }
  Node* GetRoot() const { return mRoot; }
  int GetIterationDepth() const { return mDepth; }
  bool HasPendingRemovals() const { return mPending; }

 private:
  static bool IsBlack(const Node* node) { return node == nullptr || node->mColor == kBlack; }

  static Node* Leftmost(Node* node) {
    if (node == nullptr) return nullptr;
    while (node->mLeft != nullptr) node = node->mLeft;
    return node;
  }

  // In-order successor, marked nodes included.
  static Node* Successor(Node* node) {
    if (node->mRight != nullptr) return Leftmost(node->mRight);
    Node* parent = node->mParent;
    while (parent != nullptr && node == parent->mRight) {
      node = parent;
      parent = parent->mParent;
    }
    return parent;
  }

  static Node* FindIn(Node* node, const K& key) {
    while (node != nullptr) {
      if (key < node->mKey) {
        node = node->mLeft;
      } else if (node->mKey < key) {
        node = node->mRight;
      } else if (!node->mRemoved) {
        return node;
      } else {
        // A marked entry of this key: live entries of the same key may sit on either side.
        if (Node* found = FindIn(node->mLeft, key)) return found;
        node = node->mRight;
      }
    }
    return nullptr;
  }

  static void DestroySubtree(Node* node) {
    if (node == nullptr) return;
    DestroySubtree(node->mLeft);
    DestroySubtree(node->mRight);
    delete node;
  }

  void CopyFrom(const BLMapTree& other) {
    if (other.mPending) {
      // Marked entries are gone for the source's users; the copy holds only the live ones.
      for (Node* node = other.First(); node != nullptr; node = other.Next(node)) {
        Node* copy = NewNode(node->mKey, node->mValue);
        if (copy == nullptr) BLThrowOutOfMemory(kBLMapTreeSource, kBLMapTreeCloneLine);
        InsertNode(copy);
      }
      return;
    }
    mRoot = CloneSubtree(other.mRoot);
    mCount = other.mCount;
  }

  // Points whatever pointed at `from` (its parent's link or the root) at `to`.
  void ReplaceInParent(Node* from, Node* to) {
    Node* parent = from->mParent;
    if (parent == nullptr) mRoot = to;
    else if (parent->mLeft == from) parent->mLeft = to;
    else parent->mRight = to;
  }

  // Exchanges a node with two children and its in-order successor by relinking, so that
  // pointers held to either node stay valid; the two exchange their colours as well.
  void SwapWithSuccessor(Node* node) {
    Node* next = Leftmost(node->mRight);  // has no left child
    Node* nextParent = next->mParent;
    Node* nextRight = next->mRight;

    ReplaceInParent(node, next);
    next->mParent = node->mParent;
    next->mLeft = node->mLeft;
    next->mLeft->mParent = next;
    if (nextParent == node) {
      next->mRight = node;
      node->mParent = next;
    } else {
      next->mRight = node->mRight;
      next->mRight->mParent = next;
      nextParent->mLeft = node;
      node->mParent = nextParent;
    }
    node->mLeft = nullptr;
    node->mRight = nextRight;
    if (nextRight != nullptr) nextRight->mParent = node;
    std::swap(node->mColor, next->mColor);
  }

  // Turns `node` down to the `down` side (&Node::mLeft for a left rotation): its child on the
  // `other` side takes its place.
  using Side = Node* Node::*;

  void Rotate(Node* node, Side down, Side other) {
    Node* pivot = node->*other;
    node->*other = pivot->*down;
    if (pivot->*down != nullptr) (pivot->*down)->mParent = node;
    ReplaceInParent(node, pivot);
    pivot->mParent = node->mParent;
    pivot->*down = node;
    node->mParent = pivot;
  }

  // The fix-ups below handle a node on the left of its parent and its mirror image in one: `near`
  // is the side the walk came from and `far` the other one.
  static Side Other(Side side) { return side == &Node::mLeft ? &Node::mRight : &Node::mLeft; }

  void InsertFixup(Node* node) {
    while (node != mRoot && node->mParent->mColor == kRed) {
      Node* parent = node->mParent;
      Node* grand = parent->mParent;  // exists: a red parent is never the root
      const Side near = parent == grand->mLeft ? &Node::mLeft : &Node::mRight;
      const Side far = Other(near);
      Node* uncle = grand->*far;
      if (!IsBlack(uncle)) {
        parent->mColor = kBlack;
        uncle->mColor = kBlack;
        grand->mColor = kRed;
        node = grand;
      } else {
        if (node == parent->*far) {
          node = parent;
          Rotate(node, near, far);
          parent = node->mParent;
        }
        parent->mColor = kBlack;
        grand->mColor = kRed;
        Rotate(grand, far, near);
      }
    }
    mRoot->mColor = kBlack;
  }

  // Restores the colours after a black node was removed; `node` (possibly null) took its place
  // below `parent`.
  void EraseFixup(Node* node, Node* parent) {
    while (node != mRoot && IsBlack(node)) {
      const Side near = node == parent->mLeft ? &Node::mLeft : &Node::mRight;
      const Side far = Other(near);
      Node* sibling = parent->*far;
      if (sibling->mColor == kRed) {
        sibling->mColor = kBlack;
        parent->mColor = kRed;
        Rotate(parent, near, far);
        sibling = parent->*far;
      }
      if (IsBlack(sibling->mLeft) && IsBlack(sibling->mRight)) {
        sibling->mColor = kRed;
        node = parent;
        parent = node->mParent;
      } else {
        if (IsBlack(sibling->*far)) {
          (sibling->*near)->mColor = kBlack;
          sibling->mColor = kRed;
          Rotate(sibling, far, near);
          sibling = parent->*far;
        }
        sibling->mColor = parent->mColor;
        parent->mColor = kBlack;
        (sibling->*far)->mColor = kBlack;
        Rotate(parent, near, far);
        node = mRoot;
      }
    }
    if (node != nullptr) node->mColor = kBlack;
  }

  int mCount = 0;
  Node* mRoot = nullptr;
  int mDepth = 0;
  bool mPending = false;
};
