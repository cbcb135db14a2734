// The scene's actors by identifier for EScene::FindActor, which object handles ask on every
// call. The scene counts its identifiers up from 1, so the low ones are kept in a plain array by
// identifier (a look-up is one bounds test and one read of 8 bytes, and the array stays small
// enough to sit in the first-level cache where a table of the same actors would not); it covers
// at most four identifiers per actor filed (at least 4,096). The others (the high range, given
// identifiers) are in an open-addressing table (linear probing over a power-of-two number of
// slots, at most half of them taken, Fibonacci hashing of the identifier), so that a look-up is
// a multiplication, a shift and mostly one slot read, where a node-based hash map divides by its
// bucket count and follows a node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Actor;

class ActorIdIndex {
 public:
  // The actor of the identifier, or null.
  Actor* Find(int32_t id) const {
    if (static_cast<uint32_t>(id) < mDense.size()) return mDense[static_cast<uint32_t>(id)];
    if (mCount == 0) return nullptr;
    for (size_t i = Home(id);; i = (i + 1) & mMask) {
      const Slot& slot = mSlots[i];
      if (slot.actor == nullptr) return nullptr;
      if (slot.id == id) return slot.actor;
    }
  }
  // Files the actor under the identifier, in place of any actor filed there; null erases.
  void Set(int32_t id, Actor* actor);
  // Takes the identifier out; nothing when it is not filed.
  void Erase(int32_t id);
  void Clear();
  size_t GetCount() const { return mCount + mDenseCount; }

 private:
  struct Slot {
    int32_t id = 0;
    Actor* actor = nullptr;  // null: a free slot
  };
  size_t Home(int32_t id) const {
    return static_cast<size_t>((static_cast<uint32_t>(id) * 0x9E3779B9u) >> mShift);
  }
  // Files into the table alone.
  void SetInTable(int32_t id, Actor* actor);
  // Doubles the table (at least 16 slots) and files every entry again.
  void Grow();
  // Whether the array may grow to hold the identifier, and its growth to hold it (the table's
  // entries it then covers move into it).
  bool MayHoldDense(int32_t id) const;
  void GrowDense(int32_t id);

  std::vector<Actor*> mDense;  // by identifier; null: none
  size_t mDenseCount = 0;
  std::vector<Slot> mSlots;
  size_t mMask = 0;
  unsigned mShift = 32;
  size_t mCount = 0;  // entries of the table
};
