/*
 * Keeps integer keys sorted in a red-black tree whose missing links all point to one black
 * sentinel and whose root hangs as the left child of a header node. Insert descends from the root,
 * links a red node and then restores the colour rules by recolouring and rotating. First and Next
 * walk the keys in order through the parent links. Because the header acts as the root's parent,
 * neither rotations nor the fix-up need a special case for the root.
 */
#include "baselib/tree.h"

#include "baselib/error.h"
#include "engine/heap.h"

namespace {

const char kSource[] = "ge_baselib/tree";
constexpr int kSentinelLine = 155;
constexpr int kHeaderLine = 164;
constexpr int kInsertLine = 250;

// The memory comes back uninitialised, so the caller must fill in the whole node.
BLTree::Node* NewNode(int line) {
  auto* node = static_cast<BLTree::Node*>(eng::HeapAlloc(sizeof(BLTree::Node)));
  if (node == nullptr) BLThrowOutOfMemory(kSource, line);
  return node;
}

// Turns `node` down to the `down` side (&Node::mLeft for a left rotation): its child on the
// `other` side takes its place under the same parent.
void Rotate(BLTree::Node* node, BLTree::Node* sentinel, BLTree::Node* BLTree::Node::*down,
            BLTree::Node* BLTree::Node::*other) {
  // The pivot must be a real node, not the sentinel, because its links are rewritten below.
  BLTree::Node* pivot = node->*other;
  node->*other = pivot->*down;
  // The sentinel is shared by the whole tree, so its parent link is left alone.
  if (pivot->*down != sentinel) (pivot->*down)->mParent = node;
  pivot->mParent = node->mParent;
  // For the root the parent is the header, whose left link is the root, so this line also installs
  // a new root.
  if (node == node->mParent->mLeft) node->mParent->mLeft = pivot;
  else node->mParent->mRight = pivot;
  pivot->*down = node;
  node->mParent = pivot;
}

}  // namespace

BLTree::BLTree() : mHeader(nullptr), mSentinel(NewNode(kSentinelLine)) {
  *mSentinel = Node{kBlack, mSentinel, mSentinel, mSentinel, 0, 0};
  try {
    mHeader = NewNode(kHeaderLine);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the sentinel has to be freed
    // here.
    eng::HeapFree(mSentinel);
    throw;
  }
  *mHeader = Node{kBlack, mSentinel, mSentinel, mSentinel, 0, 0};
}

BLTree::~BLTree() {
  FreeSubtree(GetRoot());
  eng::HeapFree(mHeader);
  eng::HeapFree(mSentinel);
}

// Recurses to the left and loops to the right, which keeps the recursion no deeper than the tree.
// The right link is read before its node is freed.
void BLTree::FreeSubtree(Node* node) {
  while (node != mSentinel) {
    FreeSubtree(node->mLeft);
    Node* right = node->mRight;
    eng::HeapFree(node);
    node = right;
  }
}

BLTree::Node* BLTree::Insert(std::int32_t key) {
  Node* node = NewNode(kInsertLine);
  *node = Node{kRed, mHeader, mSentinel, mSentinel, key, 0};

  Node* parent = mHeader;
  for (Node* at = GetRoot(); at != mSentinel; at = key < at->mKey ? at->mLeft : at->mRight) parent = at;
  node->mParent = parent;
  // An empty tree leaves the header as parent, and the first node becomes its left child, the
  // root. The comparison must match the one in the descent.
  if (parent == mHeader || key < parent->mKey) parent->mLeft = node;
  else parent->mRight = node;

  // Red-black fix-up; the sentinel and the header count as black. The cases below a left and
  // below a right parent are mirror images: `left` picks the sides.
  const auto rotate = [this](Node* at, bool toLeft) {
    if (toLeft) {
      RotateLeft(at);
    } else {
      RotateRight(at);
    }
  };
  Node* at = node;
  while (at->mParent->mColor == kRed) {
    Node* up = at->mParent;
    // A red parent is never the root, which is black between insertions, so the grandparent is a
    // real node.
    Node* grand = up->mParent;
    const bool left = up == grand->mLeft;
    Node* uncle = left ? grand->mRight : grand->mLeft;
    if (uncle->mColor == kRed) {
      up->mColor = kBlack;
      uncle->mColor = kBlack;
      grand->mColor = kRed;
      // Recolouring may have moved the red-red conflict two levels up, so the loop goes on from
      // there.
      at = grand;
    } else {
      // An inner grandchild is first turned outwards. Inserting 10, 30, 20 turns 30 to the right,
      // then 10 to the left, and leaves 20 on top with 10 and 30 below.
      if (at == (left ? up->mRight : up->mLeft)) {
        at = up;
        rotate(at, left);
        up = at->mParent;
      }
      up->mColor = kBlack;
      grand->mColor = kRed;
      rotate(grand, !left);
    }
  }
  // The first insertion, or recolouring, can leave the root red.
  GetRoot()->mColor = kBlack;
  ++mCount;
  return node;
}

void BLTree::RotateLeft(Node* node) { Rotate(node, mSentinel, &Node::mLeft, &Node::mRight); }

void BLTree::RotateRight(Node* node) { Rotate(node, mSentinel, &Node::mRight, &Node::mLeft); }

BLTree::Node* BLTree::First() const {
  Node* node = GetRoot();
  if (node == mSentinel) return mSentinel;
  while (node->mLeft != mSentinel) node = node->mLeft;
  return node;
}

// The successor is the leftmost node of the right subtree, or else the first ancestor reached from
// its left side. Climbing as far as the header means that `node` held the last key. `node` must be
// a real node, not the sentinel.
BLTree::Node* BLTree::Next(Node* node) const {
  if (node->mRight != mSentinel) {
    node = node->mRight;
    while (node->mLeft != mSentinel) node = node->mLeft;
    return node;
  }
  Node* parent = node->mParent;
  while (parent != mHeader && node == parent->mRight) {
    node = parent;
    parent = parent->mParent;
  }
  return parent == mHeader ? mSentinel : parent;
}
