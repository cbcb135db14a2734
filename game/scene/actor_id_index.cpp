/*
 * Maps identifiers to actors through two stores: an array indexed by the identifier for small
 * non-negative ones, and a hash table with linear probing for the rest. An identifier below the
 * array's size belongs to the array alone, which is why GrowDense moves table entries over as the
 * array grows. Set and Erase both pick the store by that size.
 */
#include "game/scene/actor_id_index.h"

#include <algorithm>
#include <utility>

namespace {

constexpr size_t kDenseMinimum = 4096;
constexpr size_t kDensePerEntry = 4;

}  // namespace

bool ActorIdIndex::MayHoldDense(int32_t id) const {
  if (id < 0) return false;
  // The limit follows the number of entries, so a few large identifiers cannot blow up the array:
  // at a count of 2000 it is 4 * 2001 = 8004, while small counts get 4096.
  const size_t limit = std::max(kDenseMinimum, kDensePerEntry * (GetCount() + 1));
  return static_cast<size_t>(id) < limit;
}

void ActorIdIndex::GrowDense(int32_t id) {
  const size_t limit = std::max(kDenseMinimum, kDensePerEntry * (GetCount() + 1));
  // Doubling keeps regrowth rare: size 64 and identifier 100 give 128. The limit caps it, but
  // MayHoldDense has already placed the identifier below the limit, so the new size still covers
  // it.
  const size_t size = std::min(limit, std::max({static_cast<size_t>(id) + 1, 2 * mDense.size(), size_t{64}}));
  mDense.resize(size, nullptr);
  // The table's entries the array covers now move into it.
  bool covered = false;
  for (const Slot& slot : mSlots) covered = covered || (slot.actor != nullptr && static_cast<uint32_t>(slot.id) < size);
  if (!covered) return;
  std::vector<Slot> old = std::move(mSlots);
  // The table keeps its size, so mMask and mShift stay valid, and with no more entries than before
  // SetInTable does not grow it here.
  mSlots.assign(old.size(), Slot{});
  mCount = 0;
  for (const Slot& slot : old) {
    if (slot.actor == nullptr) continue;
    if (static_cast<uint32_t>(slot.id) < size) {
      mDense[static_cast<uint32_t>(slot.id)] = slot.actor;
      ++mDenseCount;
    } else {
      SetInTable(slot.id, slot.actor);
    }
  }
}

void ActorIdIndex::Set(int32_t id, Actor* actor) {
  if (actor == nullptr) {
    Erase(id);
    return;
  }
  // A negative identifier turns into a huge unsigned value and is refused by MayHoldDense. Growing
  // comes before storing, so an entry for this identifier still in the table moves to the array
  // and is replaced there, not doubled.
  if (static_cast<uint32_t>(id) >= mDense.size() && MayHoldDense(id)) GrowDense(id);
  if (static_cast<uint32_t>(id) < mDense.size()) {
    Actor*& entry = mDense[static_cast<uint32_t>(id)];
    if (entry == nullptr) ++mDenseCount;
    entry = actor;
    return;
  }
  SetInTable(id, actor);
}

void ActorIdIndex::SetInTable(int32_t id, Actor* actor) {
  // At most half the slots are filled, so every probe loop meets an empty slot and ends. With 16
  // slots the ninth entry gives 18 > 16 and grows the table.
  if (2 * (mCount + 1) > mSlots.size()) Grow();
  for (size_t i = Home(id);; i = (i + 1) & mMask) {
    Slot& slot = mSlots[i];
    if (slot.actor == nullptr) {
      slot = Slot{id, actor};
      ++mCount;
      return;
    }
    if (slot.id == id) {
      slot.actor = actor;
      return;
    }
  }
}

void ActorIdIndex::Erase(int32_t id) {
  if (static_cast<uint32_t>(id) < mDense.size()) {
    Actor*& entry = mDense[static_cast<uint32_t>(id)];
    if (entry != nullptr) --mDenseCount;
    entry = nullptr;
    return;
  }
  if (mCount == 0) return;
  size_t hole = Home(id);
  while (mSlots[hole].actor != nullptr && mSlots[hole].id != id) hole = (hole + 1) & mMask;
  if (mSlots[hole].actor == nullptr) return;
  // Backward shift: each later entry of the run whose home is not cyclically after the hole
  // (up to where it stands) moves into the hole, so that no look-up meets a gap before its entry.
  for (size_t next = (hole + 1) & mMask; mSlots[next].actor != nullptr; next = (next + 1) & mMask) {
    const size_t home = Home(mSlots[next].id);
    // With 16 slots, the hole at 14 and an entry at 1, home 15 stays, while home 13 moves into the
    // hole.
    const bool staysAfterHole = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (staysAfterHole) continue;
    mSlots[hole] = mSlots[next];
    hole = next;
  }
  mSlots[hole] = Slot{};
  --mCount;
}

void ActorIdIndex::Clear() {
  mDense.clear();
  mDenseCount = 0;
  mSlots.clear();
  mMask = 0;
  mShift = 32;
  mCount = 0;
}

void ActorIdIndex::Grow() {
  std::vector<Slot> old = std::move(mSlots);
  const size_t size = old.empty() ? 16 : 2 * old.size();
  mSlots.assign(size, Slot{});
  mMask = size - 1;
  mShift = 32;
  // Ends at 32 minus the base-2 logarithm of the size: 28 for 16 slots, 27 for 32. The size stays
  // a power of two so that & mMask wraps a probe.
  for (size_t s = size; s > 1; s >>= 1) --mShift;
  mCount = 0;
  for (const Slot& slot : old)
    if (slot.actor != nullptr) SetInTable(slot.id, slot.actor);
}
