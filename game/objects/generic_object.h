// EGenericObject: the base of every model-bearing object (plain objects, houses, open houses,
// persons and vehicles). For now it holds what the scene reads and decides of a game object;
// the game object's own work completes it, and the subclasses answer their questions.
#pragma once

#include "engine/math.h"
#include "game/objects/actor.h"

class EFirehose;
class Prototype;

namespace eng {
class Entity;
}

class EGenericObject : public Actor {
 public:
  EGenericObject(uint32_t kind, Prototype* prototype) : Actor(kind), mPrototype(prototype) {}

  // Decides mStaticObject when the object enters the scene; static objects are not updated
  // each tick. Until the decision rules exist every object is updated.
  virtual void UpdateStaticFlag() { mStaticObject = false; }
  // A vehicle without a squad function; false for the other kinds.
  virtual bool IsCivil() const { return false; }
  // A person inside an open house leaves it; an open house sends out every person inside.
  virtual void LeaveOpenHouses() {}
  // A vehicle's state as the count of ready squad vehicles reads it.
  virtual bool IsWrecked() const { return false; }
  virtual float GetEnergy() const { return 0.0f; }
  virtual float GetMaxEnergy() const { return 0.0f; }
  // A person's carried equipment model (the hose nozzle sits on it); null for the other kinds
  // and for a person who carries nothing.
  virtual eng::Entity* GetEquipmentEntity() const { return nullptr; }
  // A vehicle's type code from its type module (200: the tanker with four hose connectors);
  // 0 for the other kinds.
  virtual int GetVehicleTypeCode() const { return 0; }

  Prototype* GetPrototype() const { return mPrototype; }
  bool IsStatic() const { return mStaticObject; }

  Prototype* mPrototype = nullptr;
  eng::Entity* mEntity = nullptr;  // the model entity
  eng::Vec3 mPosition;
  eng::Mat3 mRotation;
  EFirehose* mHose = nullptr;  // the hose attached to the object (carrier or connector)
  int32_t mHoseCoupled = 0;    // 1 while a hose is coupled to the object
  bool mStaticObject = false;
  bool mInRouteFinder = false;  // the stored route-finder flag of a saved object
};
