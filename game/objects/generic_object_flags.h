// The object flags of a game object (EGenericObject::mFlags, game/objects/generic_object.h):
// what it may be used for, which equipment it takes, and whether it is hidden or blocked. A
// header of their own, so that code which only names the bits need not read the whole class.
#pragma once

#include <cstdint>

// The bits of EGenericObject::mFlags.
enum ObjectFlag : uint32_t {
  OF_FLAG_0 = 0x1,
  OF_LOCKED = 0x2,
  OF_USABLE = 0x4,
  OF_BULLDOZABLE = 0x8,
  OF_TRANSPORTABLE = 0x10,
  OF_PULLABLE = 0x20,
  OF_ACCESSIBLE = 0x40,
  OF_COOLABLE = 0x80,
  OF_SHOOTABLE = 0x100,
  OF_CUTABLE = 0x200,
  OF_MEGAPHONE = 0x400,
  OF_RECOVERABLE = 0x800,
  OF_FLOTSAM = 0x1000,
  OF_HIDDEN = 0x2000,
  OF_FLAG_14 = 0x4000,
  OF_CARRYABLE = 0x8000,
  OF_WITH_FIREEXTINGUISHER = 0x10000,
  OF_WITH_SHEARS = 0x20000,
  OF_WITH_CHAINSAW = 0x40000,
  OF_WITH_HOSE = 0x80000,
  OF_WITH_JUMPPAD = 0x100000,
  OF_WITH_ROADBLOCK = 0x200000,
  OF_WITH_FLASHGRENADE = 0x400000,
  OF_WITH_FIREAXE = 0x800000,
  OF_FLAG_24 = 0x1000000,
  OF_FLAG_30 = 0x40000000,
  OF_BLOCKED = 0x80000000,
};
