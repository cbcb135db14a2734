// Damaged savegames (cut, or with a byte changed, at points in each section) loaded into the
// running default map of the round trips (scene_roundtrip.h): each either loads or leaves the
// running game as it was. The second half of the damage parts, a group of its own beside the
// round trips' (scene_roundtrip_test.cpp), so that neither group's process runs long.
#include "tests/savegame/scene_roundtrip.h"

namespace {

[[maybe_unused]] const bool gLastDamagePartsRegistered = sceneroundtrip::RegisterDamageParts(
    sceneroundtrip::kDamageParts / 2, sceneroundtrip::kDamageParts, __FILE__, __LINE__);

}  // namespace
