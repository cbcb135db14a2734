// The terms the rescue, medical, turntable-ladder and helicopter rescue commands share: kind tests
// through handles, the mission counters they ask, what counts as real equipment, the hose a unit
// drags and the walk back to its far end, and the hover point of a rescue helicopter over a person.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class EFirehose;
class EGenericObject;
class GameObject;
class GenericObject;
class Person;
class Vehicle;

namespace rescue_terms {

// The approach kinds these commands pass to the approach points.
enum RescueApproach : int32_t {
  kApproachHoseEnd = 6,
  kApproachLadder = 19,
  kApproachHealInjured = 20,
  kApproachHouse = 22,
  kApproachHealOther = 25,
  kApproachPerson = 36,
};

bool IsPersonObject(const GameObject& object);
bool IsVehicleObject(const GameObject& object);
bool IsOpenHouseObject(const GameObject& object);
// Both valid, and not the same object.
bool ValidAndDifferent(const GameObject& caller, const GameObject& target);
// Both valid, and the same object.
bool ValidAndSame(const GameObject& caller, const GameObject& target);

// Equipment other than none, the hand-held signal and the gloves.
bool IsRealEquipment(uint32_t equipment);
// The running mission's counter of that name; 0 without a mission.
int32_t MissionCounter(const char* name);

// The person sits in a vehicle (a turntable ladder's basket included).
bool IsAboard(const Person& person);
// The enterable house the person stands in (-1 none).
int32_t HouseOf(const Person& person);
// The person stands in an enterable house other than `exceptHouseId` that has no ground entrance.
bool InHouseWithoutGroundEntrance(const Person& person);

// A person whose equipment is exactly the fire hose and whose hose has an identifier drags a laid
// hose: before it walks elsewhere it goes back to the hose's far end and uncouples.
bool DragsLaidHose(const GenericObject& unit);
// The far end of the unit's hose (the connector object or vehicle), invalid when none.
GenericObject HoseFarEnd(const GenericObject& unit);

// Takes the unit's hose record off while it lives, so that the moves pushed meanwhile are plain
// walks and not hose moves; puts it back when it ends.
class HoseDetached {
 public:
  explicit HoseDetached(const GenericObject& unit);
  ~HoseDetached();
  HoseDetached(const HoseDetached&) = delete;
  HoseDetached& operator=(const HoseDetached&) = delete;

 private:
  EGenericObject* mObject = nullptr;
  EFirehose* mHose = nullptr;
};

// A helicopter: a vehicle offering "FlyTo". Landed: a helicopter of types 16, 22, 102 and 301
// whose box bottom is at most 15 above the ground below it.
bool IsHelicopter(const GameObject& object);
bool IsHeliLanded(const Vehicle& vehicle);
// A helicopter of those types with a person on its rope (the stretcher, or the winch of type 102).
bool HasPersonOnRope(const Vehicle& vehicle);

// The point a helicopter hovers over so that a rope attached at `offset` in its frame hangs over
// `target` while it looks along `look` (z up): target - LookAtRotation(look) * offset.
eng::Vec3 HoverPointFor(const eng::Vec3& target, const eng::Vec3& look, const eng::Vec3& offset);

}  // namespace rescue_terms

namespace rescue_terms {
// The scene holds a virtual object whose diving value is above 0.
bool HasDivingArea();
// The point lies, seen from above, inside the polygon of a virtual object near it whose diving
// value is above 0.
bool IsInDivingArea(const eng::Vec3& point);
}  // namespace rescue_terms
