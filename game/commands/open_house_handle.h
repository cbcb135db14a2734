// OpenHouse: the handle over an enterable house (actor kind 8192) through which commands and
// scripts read and change its doors, its cut-away view, the place of its jump pad and the persons
// inside, without holding the house itself.
//
// It is a GenericObject with one more pointer, typed as an enterable house; only the destructor
// and IsValid are its own among the virtual operations. Every operation first asks IsValid; on an
// invalid handle it changes nothing and answers the value after "//" (false and 0 unless given,
// "-" for none). Door states: 1 closed, 2 open, 3 destroyed, 4 locked. Main thread only.
#pragma once

#include <cstdint>

#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"

class EOpenHouse;
class Actor;

class OpenHouse : public GenericObject {
 public:
  // Empty: identifier 0, no pointers, never valid.
  OpenHouse() = default;
  // The house (identifier 0 for null); no kind test.
  explicit OpenHouse(EOpenHouse* house);
  OpenHouse(const OpenHouse& other);
  // The other's identifier and pointers; the house only when the other is valid and its object
  // is an enterable house.
  explicit OpenHouse(const GenericObject& other);
  // Converted as a GenericObject is from a GameObject; the house when that object is one.
  explicit OpenHouse(const GameObject& other);
  OpenHouse& operator=(const OpenHouse& other);
  // Replaces only the house pointer: the actor when it is an enterable house, else null.
  void SetOpenHouse(Actor* actor);

  ~OpenHouse() override = default;
  // The generic validity and a house pointer that is the same actor, of kind 8192.
  bool IsValid() const override;

  // The house while the handle is valid, else null.
  EOpenHouse* GetOpenHouse() const;

  // --- Entrance and cut-away view ---
  bool IsEntranceDoorLocked() const;
  // Whether the cut-away view is wanted now (for the active player while players take turns).
  bool IsCutawayShown() const;
  // The house's own cut-away flag: its upper floors are hidden.
  bool IsCutawayOpen() const;
  void UpdateCutaway();
  // Closes the view and the entrance door (not while the view is forced).
  void CloseCutaway();
  // show false: the view is forced open now (the entrance door opened with `door`); show true:
  // the forcing ends, and with `close` the view closes (the entrance door closed with `door`).
  void ShowUpperFloors(bool show, bool door, bool close);

  // --- Doors ---
  void OpenDoor(int32_t doorId);
  void CloseDoor(int32_t doorId);
  // False for a door the house does not have.
  bool IsDoorLocked(int32_t doorId) const;
  bool HasDoor(int32_t doorId) const;
  // The door is locked while the house is locked: an entrance door.
  bool IsDoorLockable(int32_t doorId) const;
  // The first door of the prototype in the group. -1
  int32_t GetDoorIdOfGroup(int32_t group) const;
  // 0 without an entrance door.
  int32_t GetEntranceDoorId() const;
  bool HasGroundEntrance() const;
  // The entrance door's approach position on the side the flag selects, or the house's position
  // (with "?open house has NO entrance door! (x / y)") without one. Outputs untouched.
  void GetEntrancePosition(bool side, float& x, float& y, float& z) const;
  // With distance 0 as GetEntrancePosition; otherwise the entrance door's position moved by
  // (distance, 0, 0) in the door's frame. (0, 0, 0)
  eng::Vec3 GetEntrancePositionAt(bool side, float distance) const;
  // The door's position moved 60 before (side true) or behind it in its frame. (0, 0, 0)
  eng::Vec3 GetDoorApproachPosition(int32_t doorId, bool side) const;
  // Outputs untouched.
  void GetDoorApproachPosition(int32_t doorId, bool side, float& x, float& y, float& z) const;

  // --- Jump pad ---
  // The prototype defines a place for a jump pad.
  bool HasJumpPadPlace() const;
  // The place, turned and moved with the house and set onto the ground. (0, 0, 0)
  eng::Vec3 GetJumpPadPosition() const;
  // Outputs untouched.
  void GetJumpPadPosition(float& x, float& y, float& z) const;
  // The place plus (-200, 200, 0) turned by the jump pad's rotation. (0, 0, 0)
  eng::Vec3 GetJumpPadApproachPosition() const;
  bool HasJumpPad() const;
  bool IsJumpPadState1() const;
  bool IsJumpPadState2() const;
  bool IsJumpPadState3() const;
  int32_t GetJumpPadId() const;

  // --- Persons inside ---
  int32_t GetSquadUnitCount() const;
  // Every role but squad.
  int32_t GetOtherPersonCount() const;
  // One person handle per person inside, in the house's order. Empty lists
  PersonList GetSquadUnits() const;
  PersonList GetOtherPersons() const;
  // The house's in-house fires (fire objects flagged "Inhouse") in attachment order, into the
  // list sized to their count; false, the list untouched, when the house has none.
  bool GetFireObjects(FireObjectList& list) const;

  EOpenHouse* mOpenHouse = nullptr;
};
