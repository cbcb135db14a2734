// Damaged savegames (cut, or with a byte changed, at points in each section) loaded into the
// running default map of the round trips (scene_roundtrip.h): each either loads or leaves the
// running game as it was. Damage parts 2 and 3, a group of their own beside the round trips'
// (scene_roundtrip_test.cpp) and parts 4 and 5 (scene_roundtrip_damage_late_test.cpp), so that
// no group's process runs long.
#include "tests/savegame/scene_roundtrip.h"

namespace {

[[maybe_unused]] const bool gMiddleDamagePartsRegistered = sceneroundtrip::RegisterDamageParts(2, 4, __FILE__, __LINE__);

}  // namespace
