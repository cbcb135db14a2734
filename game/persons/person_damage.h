// The damage list of persons: who hurt a person, one entry per blow, in order. An observer that
// must tell a blow of the police from any other reads the entries after the last one it looked
// at. The list keeps the newest kDamageListSize entries of each person; the count of entries so
// far keeps growing, so an index stays the same entry for as long as the list holds it. A
// person's list goes with the person. Main thread only.
#pragma once

#include <cstdint>

namespace persondamage {

inline constexpr int32_t kDamageListSize = 16;

// One entry: the person of the identifier was hurt by the object of the source identifier (-1:
// nothing to blame, fire or a fall).
void Record(int32_t personId, int32_t sourceId);
// The entries the person's list has had so far (0 for a person never hurt).
int32_t Count(int32_t personId);
// The source of the entry of that index (from 0); -1 for an index the list no longer or not yet
// holds.
int32_t SourceAt(int32_t personId, int32_t index);
// Drops the person's list (the person leaves the game).
void Forget(int32_t personId);
// Drops every list.
void Reset();

}  // namespace persondamage
