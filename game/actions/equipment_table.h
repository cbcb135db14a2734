// The kinds of equipment a person can carry, one bit each: the model shown in the person's hand,
// the prototype and name of the object left behind when it is put down, whether it is taken
// from a vehicle through its door, and whether it is put down with the low "putobj2" animations.
// Every action that fetches, uses or puts down equipment reads this one table.
//
// Main thread only (plain constant data).
#pragma once

#include <cstdint>

namespace equipment_kinds {

// Folders of the models and of the put-down objects' prototypes.
inline constexpr const char* kModelFolder = "mod:/Models/Objects/Equipment/";
inline constexpr const char* kPrototypeFolder = "mod:Prototypes/Objects/Equipment/";

// Bits of the kinds the actions treat specially.
inline constexpr uint32_t kJumpPad = 8;
inline constexpr uint32_t kStarterFlag = 2048;
inline constexpr uint32_t kToolBag = 8192;
inline constexpr uint32_t kMegaphone = 0x4000;
inline constexpr uint32_t kGloves = 0x200000;
inline constexpr uint32_t kBarrierTape = 0x1000000;

struct EquipmentKind {
  uint32_t bit;
  const char* model;       // in kModelFolder; null: empty hands
  const char* prototype;   // in kPrototypeFolder; null: nothing is left when put down
  const char* objectName;  // the name of the put-down object
  bool fromVehicle;        // fetched from a vehicle through its door
  bool putDownLow;         // put down with "putobj2"/"putobj2_b"
};

// The whole table, in bit order.
const EquipmentKind* Table(int& count);
// The row of a kind; null for 0, a combination of bits or an unknown bit.
const EquipmentKind* Find(uint32_t bit);
// The kind is taken from a vehicle when it is not fetched directly.
bool IsFromVehicle(uint32_t bit);
// The animations that put the kind down: the first ("putobj2" or "putobj") and the closing one
// ("putobj2_b" for the low kinds and the barrier tape, else "putobj_b").
const char* PutDownAnimation(uint32_t bit);
const char* PutDownEndAnimation(uint32_t bit);

}  // namespace equipment_kinds
