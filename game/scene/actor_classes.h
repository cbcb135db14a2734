// The table from actor kind to the class that implements it. Each class registers its makers
// when its code starts up (RegisterActorClass); the scene's CreateActor and
// CreateObjectFromPrototype build through this table only, so the scene names no actor class.
// A kind without an entry builds nothing.
#pragma once

#include <cstdint>

#include "engine/math.h"

class Actor;
class EGenericObject;
class Prototype;

// An empty actor of the class (identifier -1).
using ActorMaker = Actor* (*)();
// A game object of the class made from a prototype.
using PrototypeObjectMaker = EGenericObject* (*)(Prototype* prototype);

// Enters the makers of a kind (replacing earlier ones); `fromPrototype` only for game-object
// kinds. A null `empty` removes the entry.
void RegisterActorClass(uint32_t kind, ActorMaker empty, PrototypeObjectMaker fromPrototype = nullptr);

// Whether a kind may be built as a network shadow copy (object, house, vehicle, person, open
// house, liquid, virtual object, fire object, path).
bool ActorKindHasShadow(uint32_t kind);

// The kind built for a prototype type: 1 person, 2 house, 3 vehicle, 5 open house, 0, 4 and 6
// plain object; 0 for any other type.
uint32_t PrototypeTypeKind(int type);

// An empty actor of the kind; null without an entry, and with `shadow` for kinds that have no
// shadow copies. The caller sets the identifier.
Actor* MakeActorOfKind(uint32_t kind, bool shadow);
// A game object of the prototype's type; null for a null prototype, an unknown type or a type
// without an entry.
EGenericObject* MakeObjectOfPrototype(Prototype* prototype);

// A force field at a position with a radius and a force (the field's sized constructor), which
// the scene's AddForceField builds without naming the class. The force field's class registers
// it with its empty maker; null (nothing built) while none is registered.
using ForceFieldMaker = Actor* (*)(const eng::Vec4& position, float radius, float force);
void RegisterForceFieldMaker(ForceFieldMaker maker);
Actor* MakeForceField(const eng::Vec4& position, float radius, float force);
