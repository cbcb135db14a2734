// The owners of a savegame being read (stored_ownership.h).
#include "game/objects/stored_ownership.h"

#include "baselib/console.h"

namespace {

const char* HoldName(StoredOwnership::Hold hold) {
  switch (hold) {
    case StoredOwnership::Hold::kFireObject:
      return "fire object";
    case StoredOwnership::Hold::kAttached:
      return "attached object";
    case StoredOwnership::Hold::kSeat:
      return "seated person";
    case StoredOwnership::Hold::kCarriedPerson:
      return "carried person";
    case StoredOwnership::Hold::kPulledObject:
      return "pulled object";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "object";
}

}  // namespace

bool StoredOwnership::Claim(Hold hold, int32_t owned, int32_t owner, bool mayRepeat) {
  if (owned < 0) return true;
  // The key pairs the hold with the identifier, so one number may be claimed once as a seat and
  // once as a fire object. An existing entry is left as it is: if object 7 holds seat 3, a claim
  // by object 9 returns false and 7 remains the owner.
  const auto [it, added] = mOwners.try_emplace({hold, owned}, owner);
  if (added || (mayRepeat && it->second == owner)) return true;
  if (it->second == owner) {
    BLConsolePrintf("?Scene savegame: object %d lists %s %d twice", owner, HoldName(hold), owned);
  } else {
    BLConsolePrintf("?Scene savegame: %s %d is claimed by objects %d and %d", HoldName(hold), owned, it->second,
                    owner);
  }
  return false;
}
