/*
 * Keeps one pair of maker functions per kind, indexed by the position of the kind's bit, and
 * builds actors by calling through it. RegisterActorClass fills the table, and MakeActorOfKind and
 * MakeObjectOfPrototype read it, so a class has to register before the first request for its kind,
 * which otherwise yields null. The sized force field maker sits beside the table in a pointer of
 * its own.
 */
#include "game/scene/actor_classes.h"

#include <bit>

#include "game/objects/actor.h"
#include "game/objects/prototype.h"

namespace {

struct ClassEntry {
  ActorMaker empty = nullptr;
  PrototypeObjectMaker fromPrototype = nullptr;
};

// One entry per kind bit (AK_UNKNOWN is bit 0, AK_START_ENTRY_POINT bit 21).
constexpr int kKindBits = 22;
// The null defaults are constants, so the table is ready before any start-up code runs and a class
// may register from a static initialiser.
ClassEntry gClasses[kKindBits];
ForceFieldMaker gForceFieldMaker = nullptr;

// The entry of a single known kind bit, else null.
ClassEntry* EntryOf(uint32_t kind) {
  // AK_VEHICLE is 8 and gives index 3. Zero, a mask of several kinds and bits from 22 up give
  // null, which callers treat as a kind without an entry.
  if (kind == 0 || !std::has_single_bit(kind)) return nullptr;
  const int bit = std::countr_zero(kind);
  return bit < kKindBits ? &gClasses[bit] : nullptr;
}

}  // namespace

void RegisterActorClass(uint32_t kind, ActorMaker empty, PrototypeObjectMaker fromPrototype) {
  if (ClassEntry* entry = EntryOf(kind)) {
    entry->empty = empty;
    // Without an empty maker the prototype maker is dropped too, so removing an entry leaves
    // neither behind.
    entry->fromPrototype = empty != nullptr ? fromPrototype : nullptr;
  }
}

bool ActorKindHasShadow(uint32_t kind) {
  constexpr uint32_t kShadowKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE | AK_LIQUID |
                                    AK_VIRTUAL_OBJECT | AK_FIRE_OBJECT | AK_PATH;
  // The single-bit test is needed because the mask alone would also accept a combination such as
  // AK_OBJECT | AK_TRIGGER.
  return std::has_single_bit(kind) && (kind & kShadowKinds) != 0;
}

uint32_t PrototypeTypeKind(int type) {
  switch (type) {
    case Prototype::PT_OBJECT:
    case Prototype::PT_OBJECT_4:
    case Prototype::PT_OBJECT_6:
      return AK_OBJECT;
    case Prototype::PT_PERSON:
      return AK_PERSON;
    case Prototype::PT_HOUSE:
      return AK_HOUSE;
    case Prototype::PT_VEHICLE:
      return AK_VEHICLE;
    case Prototype::PT_OPEN_HOUSE:
      return AK_OPEN_HOUSE;
    default:
      return 0;
  }
}

Actor* MakeActorOfKind(uint32_t kind, bool shadow) {
  const ClassEntry* entry = EntryOf(kind);
  if (entry == nullptr || entry->empty == nullptr) return nullptr;
  if (shadow && !ActorKindHasShadow(kind)) return nullptr;
  return entry->empty();
}

EGenericObject* MakeObjectOfPrototype(Prototype* prototype) {
  if (prototype == nullptr) return nullptr;
  // A type without a kind maps to 0, for which EntryOf returns null, so it needs no check of its
  // own.
  const ClassEntry* entry = EntryOf(PrototypeTypeKind(prototype->GetType()));
  if (entry == nullptr || entry->fromPrototype == nullptr) return nullptr;
  return entry->fromPrototype(prototype);
}

void RegisterForceFieldMaker(ForceFieldMaker maker) { gForceFieldMaker = maker; }

Actor* MakeForceField(const eng::Vec4& position, float radius, float force) {
  return gForceFieldMaker != nullptr ? gForceFieldMaker(position, radius, force) : nullptr;
}
