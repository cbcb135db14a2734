// The stored state of a game object's fire children (EGenericObject::mFireStates,
// game/objects/generic_object.h): per fire child identifier, whether its fire object is active
// and whether it burns, as the map record stores them. An object keeps the states it read until
// its fire objects are made, and each fire object then takes its own (generic_object_burning.cpp,
// generic_object_record.cpp).
#pragma once

#include <cstdint>

class EFireObject;

// One fire child's state in one word: burning in the low byte, active in the high byte.
inline constexpr uint16_t PackFireChildState(bool active, bool burning) {
  return static_cast<uint16_t>((active ? 0x100 : 0) | (burning ? 1 : 0));
}
inline constexpr bool FireChildStateActive(uint16_t state) { return (state >> 8) != 0; }
inline constexpr bool FireChildStateBurning(uint16_t state) { return (state & 0xFF) != 0; }

// A fire object takes a stored state: it becomes active or not, and an active one that burned is
// ignited.
void ApplyFireChildState(EFireObject& fire, uint16_t state);
