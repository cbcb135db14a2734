// EGenericObject: the base of every model-bearing object (plain objects, houses, open houses,
// persons and vehicles). For now it holds what the scene reads and decides of a game object;
// the game object's own work completes it, and the subclasses answer their questions.
#pragma once

#include "game/objects/actor.h"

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

  Prototype* GetPrototype() const { return mPrototype; }
  bool IsStatic() const { return mStaticObject; }

  Prototype* mPrototype = nullptr;
  eng::Entity* mEntity = nullptr;  // the model entity
  bool mStaticObject = false;
  bool mInRouteFinder = false;  // the stored route-finder flag of a saved object
};
