// Who owns what in a savegame being read: each owned thing (a fire object, an attached, seated,
// carried or pulled object) has one owner. The scene's reader has every object of the file claim
// what its record holds before any of them is finished; a second claim of one thing is refused,
// since finishing an owner removes or moves what it holds, and the other owner would go on
// holding an object that is gone.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

class StoredOwnership {
 public:
  // What an identifier is owned as.
  enum class Hold : int32_t { kFireObject, kAttached, kSeat, kCarriedPerson, kPulledObject };

  // The owner claims `owned` (negative identifiers stand for nothing and are always granted).
  // False, with a line naming both owners, when another owner holds it or this owner claims it
  // a second time; `mayRepeat` lets the owner claim again what it already holds (one thing
  // kept in two of its lists).
  bool Claim(Hold hold, int32_t owned, int32_t owner, bool mayRepeat = false);

 private:
  std::map<std::pair<Hold, int32_t>, int32_t> mOwners;
};
