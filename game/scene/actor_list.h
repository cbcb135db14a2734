// A list of actor pointers without order: adding appends, removing moves the last entry into the
// freed place. The scene keeps three (update objects, sync queue, active fire objects). Room for
// 16384 entries is reserved at once; the list grows past that instead of overrunning.
#pragma once

#include <algorithm>
#include <vector>

class Actor;

class ActorList {
 public:
  static constexpr int kReserved = 16384;

  ActorList() { mEntries.reserve(kReserved); }

  // Appends; answers the slot used.
  int Add(Actor* actor) {
    mEntries.push_back(actor);
    return static_cast<int>(mEntries.size()) - 1;
  }
  // Takes out the first entry holding the actor; false when there is none.
  bool Remove(const Actor* actor) {
    auto found = std::find(mEntries.begin(), mEntries.end(), actor);
    if (found == mEntries.end()) return false;
    *found = mEntries.back();
    mEntries.pop_back();
    return true;
  }
  bool Contains(const Actor* actor) const {
    return std::find(mEntries.begin(), mEntries.end(), actor) != mEntries.end();
  }
  int GetCount() const { return static_cast<int>(mEntries.size()); }
  Actor* Get(int slot) const { return mEntries[static_cast<size_t>(slot)]; }
  void Clear() { mEntries.clear(); }

 private:
  std::vector<Actor*> mEntries;
};
