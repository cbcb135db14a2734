// What the map logic (spawn points and waiting points) asks of persons and vehicles. The person
// and vehicle classes derive from these interfaces; the map actors reach them through the casts
// below and leave alone any object that has none. Tests use stand-ins.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class Actor;

// A person as spawn points and waiting points see it. Its role type (1 civilian, 5 animal) is
// EGenericObject::GetRoleType.
class MapLogicPerson {
 public:
  virtual ~MapLogicPerson() = default;
  // The role's leave operation with no waiting point: a civilian that waits at a point stops
  // waiting and is given new actions.
  virtual void LeaveWaitingPoint() = 0;
  // The behaviour a spawn point gives the civilians it makes (0 "Normal" to 8 "Ice Skater").
  virtual void SetCivilianBehaviour(int32_t behaviour) = 0;
  // The names of the path the person follows and of the path it escapes along.
  virtual void SetPathNameW(const BLWString& name) = 0;
  virtual void SetEscapePathNameW(const BLWString& name) = 0;
  // An animal's behaviour number (0 for other roles); 7, 8 and 9 are the flying animals.
  virtual int32_t GetAnimalBehaviour() const = 0;
  // A spawn point made this flying animal: its spawn counter rises by 1 and its spawned flag is
  // set.
  virtual void MarkSpawnedAnimal() = 0;
};

// A vehicle as spawn points see it.
class MapLogicVehicle {
 public:
  virtual ~MapLogicVehicle() = default;
  // The name of the path the vehicle follows (stored with it).
  virtual void SetPathNameW(const BLWString& name) = 0;
};

// The interfaces behind an actor, or null.
MapLogicPerson* AsMapLogicPerson(Actor* actor);
MapLogicVehicle* AsMapLogicVehicle(Actor* actor);
