#include "game/scene/actor_id_index.h"

#include <utility>

void ActorIdIndex::Set(int32_t id, Actor* actor) {
  if (actor == nullptr) {
    Erase(id);
    return;
  }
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
  if (mCount == 0) return;
  size_t hole = Home(id);
  while (mSlots[hole].actor != nullptr && mSlots[hole].id != id) hole = (hole + 1) & mMask;
  if (mSlots[hole].actor == nullptr) return;
  // Backward shift: each later entry of the run whose home is not cyclically after the hole
  // (up to where it stands) moves into the hole, so that no look-up meets a gap before its entry.
  for (size_t next = (hole + 1) & mMask; mSlots[next].actor != nullptr; next = (next + 1) & mMask) {
    const size_t home = Home(mSlots[next].id);
    const bool staysAfterHole = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (staysAfterHole) continue;
    mSlots[hole] = mSlots[next];
    hole = next;
  }
  mSlots[hole] = Slot{};
  --mCount;
}

void ActorIdIndex::Clear() {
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
  for (size_t s = size; s > 1; s >>= 1) --mShift;
  mCount = 0;
  for (const Slot& slot : old)
    if (slot.actor != nullptr) Set(slot.id, slot.actor);
}
