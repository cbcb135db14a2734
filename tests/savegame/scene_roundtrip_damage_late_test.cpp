// Damaged savegames loaded into the running default map of the round trips (scene_roundtrip.h):
// damage parts 4 and 5, the last group of them (the others: scene_roundtrip_test.cpp and
// scene_roundtrip_damage_test.cpp).
#include "tests/savegame/scene_roundtrip.h"

namespace {

[[maybe_unused]] const bool gLastDamagePartsRegistered =
    sceneroundtrip::RegisterDamageParts(4, sceneroundtrip::kDamageParts, __FILE__, __LINE__);

}  // namespace
