// The equipment kinds' table.
#include "game/actions/equipment_table.h"

#include <iterator>

namespace equipment_kinds {

namespace {

// Find compares whole values, so each row needs a bit of its own. A row with a prototype also
// needs an object name, because putting down tests only the prototype before it uses the name. A
// model does not identify a kind: 0x80000 and 0x400000 share one.
constexpr EquipmentKind kEquipmentKindRows[] = {
    {1, "fireextinguisher.MODEL", "fireextinguisher.zqp", "fireextinguisher", true, false},
    {2, "jawsoflife.MODEL", "jawsoflife.zqp", "jawsoflife", true, false},
    {4, "chainsaw.MODEL", "chainsaw.zqp", "chainsaw", true, false},
    {8, "jumppad01.MODEL", "jumppad01.zqp", "jumppad", true, true},
    {16, "roadblock.MODEL", "roadblock.zqp", "roadblock", true, true},
    {32, "flashgrenade.MODEL", "flashgrenade.zqp", "flashgrenade", false, false},
    {64, "gun.MODEL", "gun.zqp", "gun", false, false},
    {128, "rifle.MODEL", "rifle.zqp", "rifle", false, true},
    // While the person holds a laid hose its model is "firehose02.MODEL" (the person decides).
    {256, "firehose01.MODEL", "firehose01.zqp", "firehose01", true, false},
    {512, "fireaxe.MODEL", "fireaxe.zqp", "fireaxe", false, true},
    {1024, "tvkcase.MODEL", "tvkcase.zqp", "tvkcase", false, false},
    {2048, "starterflag.MODEL", nullptr, nullptr, false, false},
    {4096, "scoop.MODEL", nullptr, nullptr, false, false},
    {8192, "thwbag.MODEL", "thwbag.zqp", "thwbag", false, false},
    {0x4000, "megaphone.MODEL", nullptr, nullptr, false, false},
    {0x8000, "jackhammer.MODEL", nullptr, nullptr, false, false},
    {0x10000, "bottle.MODEL", nullptr, nullptr, false, false},
    {0x20000, "scoutlaptop01.MODEL", nullptr, nullptr, false, false},
    {0x40000, "dealerbag.MODEL", nullptr, nullptr, false, false},
    {0x80000, "tvcamera.MODEL", nullptr, nullptr, false, false},
    {0x200000, nullptr, nullptr, nullptr, false, false},
    {0x400000, "tvcamera.MODEL", nullptr, nullptr, false, false},
    {0x800000, nullptr, nullptr, nullptr, false, false},
    {0x1000000, "barriertape_01.MODEL", "barrier_tape2.zqp", "barriertape", false, false},
};

}  // namespace

// The pointer refers to constant data that lives as long as the program, so callers must not free
// it.
const EquipmentKind* Table(int& count) {
  count = static_cast<int>(std::size(kEquipmentKindRows));
  return kEquipmentKindRows;
}

// A plain scan for an exact match: 2 finds its row, while 3 (1 and 2 together) and 0x100000, which
// has no row, answer null.
const EquipmentKind* Find(uint32_t bit) {
  for (const EquipmentKind& row : kEquipmentKindRows)
    if (row.bit == bit) return &row;
  return nullptr;
}

bool IsFromVehicle(uint32_t bit) {
  const EquipmentKind* row = Find(bit);
  return row != nullptr && row->fromVehicle;
}

const char* PutDownAnimation(uint32_t bit) {
  const EquipmentKind* row = Find(bit);
  // Without a row, as for kind 0 when the hands are empty, the ordinary animation is chosen, so
  // the caller gets a name for any value.
  return row != nullptr && row->putDownLow ? "putobj2" : "putobj";
}

const char* PutDownEndAnimation(uint32_t bit) {
  const EquipmentKind* row = Find(bit);
  // The barrier tape is tested by its bit because its row is not marked low: it starts with
  // "putobj" but closes with "putobj2_b". Kind 8 uses the low pair throughout, kind 1 the ordinary
  // pair.
  return (row != nullptr && row->putDownLow) || bit == kBarrierTape ? "putobj2_b" : "putobj_b";
}

}  // namespace equipment_kinds
