// Tree and attribute-list editing shared by the two XML document models (baselib/xml.h and
// baselib/binaryxml.h). Both keep their children in a doubly linked list (mParent, mFirstChild,
// mLastChild, mPrev, mNext); the binary model keeps its attributes in a circular list through a
// sentinel (mPrev, mNext, mSentinel). The node and attribute classes befriend these helpers.
#pragma once

#include <cstdint>

#include "baselib/array.h"

// Editing of a node's child list. `Node` must offer Clone() returning a Node*.
template <class Node>
struct BLXmlChildList {
  // Links `added` as a child of `parent` between `prev` and `next` (null at either end).
  static void Link(Node& parent, Node* added, Node* prev, Node* next) {
    added->mParent = &parent;
    added->mPrev = prev;
    added->mNext = next;
    if (prev != nullptr) {
      prev->mNext = added;
    } else {
      parent.mFirstChild = added;
    }
    if (next != nullptr) {
      next->mPrev = added;
    } else {
      parent.mLastChild = added;
    }
  }

  // Links a clone of `node` before or after a child of `parent`, or in the place of a child,
  // which is destroyed. Null when the child is null or not a child of `parent`, or when no
  // clone can be made.
  static Node* InsertBefore(Node& parent, Node* before, const Node& node) {
    if (before == nullptr || before->mParent != &parent) return nullptr;
    Node* added = node.Clone();
    if (added != nullptr) Link(parent, added, before->mPrev, before);
    return added;
  }

  static Node* InsertAfter(Node& parent, Node* after, const Node& node) {
    if (after == nullptr || after->mParent != &parent) return nullptr;
    Node* added = node.Clone();
    if (added != nullptr) Link(parent, added, after, after->mNext);
    return added;
  }

  static Node* Replace(Node& parent, Node* replace, const Node& node) {
    if (replace == nullptr || replace->mParent != &parent) return nullptr;
    Node* added = node.Clone();
    if (added == nullptr) return nullptr;
    Link(parent, added, replace->mPrev, replace->mNext);
    replace->mParent = nullptr;
    delete replace;
    return added;
  }

  // Unlinks and destroys a child; false when it is not a child of `parent`.
  static bool Remove(Node& parent, Node* child) {
    if (child == nullptr || child->mParent != &parent) return false;
    if (child->mPrev != nullptr) {
      child->mPrev->mNext = child->mNext;
    } else {
      parent.mFirstChild = child->mNext;
    }
    if (child->mNext != nullptr) {
      child->mNext->mPrev = child->mPrev;
    } else {
      parent.mLastChild = child->mPrev;
    }
    child->mParent = nullptr;
    delete child;
    return true;
  }

  // Destroys all children of `parent`.
  static void DeleteAll(Node& parent) {
    Node* node = parent.mFirstChild;
    parent.mFirstChild = nullptr;
    parent.mLastChild = nullptr;
    while (node != nullptr) {
      Node* next = node->mNext;
      delete node;
      node = next;
    }
  }

  // Links clones of the children of `from` into `target` with its LinkEndChild; false when a
  // clone failed.
  static bool CopyChildren(const Node& from, Node& target) {
    for (const Node* node = from.mFirstChild; node != nullptr; node = node->mNext)
      if (target.LinkEndChild(node->Clone()) == nullptr) return false;
    return true;
  }

  // The first node from `start` on, stepping along `step` (&Node::mNext or &Node::mPrev), that
  // `accept` takes; null when there is none.
  template <class Accept>
  static Node* Find(Node* start, Node* Node::*step, Accept accept) {
    for (Node* node = start; node != nullptr; node = node->*step)
      if (accept(node)) return node;
    return nullptr;
  }
};

// The circular attribute list of an element, held through a sentinel attribute.
template <class Attribute>
struct BLXmlAttributeRing {
  // Makes `sentinel` the empty ring.
  static void Init(Attribute& sentinel) {
    sentinel.mSentinel = true;
    sentinel.mNext = &sentinel;
    sentinel.mPrev = &sentinel;
  }

  // The neighbour of an attribute, null at the sentinel (the ends of the list).
  static Attribute* Real(Attribute* neighbour) {
    return neighbour == nullptr || neighbour->mSentinel ? nullptr : neighbour;
  }

  // Links an attribute at the end of the ring.
  static void Add(Attribute& sentinel, Attribute* attribute) {
    attribute->mNext = &sentinel;
    attribute->mPrev = sentinel.mPrev;
    sentinel.mPrev->mNext = attribute;
    sentinel.mPrev = attribute;
  }

  // Unlinks an attribute without destroying it.
  static void Remove(Attribute* attribute) {
    attribute->mPrev->mNext = attribute->mNext;
    attribute->mNext->mPrev = attribute->mPrev;
    attribute->mNext = nullptr;
    attribute->mPrev = nullptr;
  }
};

// Writes the bytes of a document through BLFileSystem::OpenForReplace: the temporary file
// replaces the old one only when every byte was written. True when it did.
bool BLXmlReplaceFile(const char16_t* fileName, const BLArray<uint8_t>& bytes);
