// BLTree: a plain red-black tree of integer keys with a shared sentinel node, used as an ordered
// set of integers. The header node's left link is the root; the sentinel is black and links to
// itself. Equal keys go to the right of the ones already there.
#pragma once

#include <cstdint>

class BLTree {
 public:
  enum Color : std::int32_t { kRed = 0, kBlack = 1 };

  struct Node {
    std::int32_t mColor;
    Node* mParent;
    Node* mLeft;
    Node* mRight;
    std::int32_t mKey;
    std::int32_t mValue;  // always 0
  };

  // Creates the sentinel and the header; raises "Out of memory" when either cannot be had.
  BLTree();
  // Frees every node, the sentinel and the header.
  ~BLTree();
  BLTree(const BLTree&) = delete;
  BLTree& operator=(const BLTree&) = delete;

  // Adds a key and returns its node; raises "Out of memory" when no node can be had.
  Node* Insert(std::int32_t key);

  // The root, or the sentinel when the tree is empty.
  Node* GetRoot() const { return mHeader->mLeft; }
  // The shared nil node that stands for every missing child.
  Node* GetSentinel() const { return mSentinel; }
  int GetCount() const { return mCount; }

  // In-order traversal: the smallest key's node and the next one, or the sentinel at the end.
  Node* First() const;
  Node* Next(Node* node) const;

 private:
  void RotateLeft(Node* node);
  void RotateRight(Node* node);
  void FreeSubtree(Node* node);

  Node* mHeader;
  Node* mSentinel;
  int mCount = 0;
};
