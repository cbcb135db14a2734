// The enterable-house handle: construction, entrance and cut-away view, doors, the jump pad, the
// persons inside and the in-house fires.
#include "game/commands/open_house_handle.h"

#include "baselib/console.h"
#include "game/commands/person_handle.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"

namespace {

// Before (+x) and behind (-x) a door, in the door's frame.
constexpr float kOpenHouseHandleDoorSide = 60.0f;
// Where a unit stands to use the jump pad, in the jump pad's frame.
constexpr eng::Vec3 kOpenHouseHandleJumpPadApproach{-200.0f, 200.0f, 0.0f};

// The kind is tested before the cast, and null before the kind, so any pointer that may be null
// can be passed. An actor reporting the house kind without being an EOpenHouse still gives null,
// because the cast has the last word.
EOpenHouse* OpenHouseHandleOf(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_OPEN_HOUSE ? dynamic_cast<EOpenHouse*>(actor) : nullptr;
}

// One person handle per occupant, in the house's order.
PersonList OpenHouseHandlePersons(const std::vector<HouseOccupant*>& occupants) {
  PersonList list;
  list.SetSize(static_cast<int32_t>(occupants.size()));
  int32_t slot = 0;
  // A null occupant keeps its slot and gets a handle built on null. Skipping it would leave the
  // last slot of the presized list unset and shift the later persons away from their place in the
  // house.
  for (HouseOccupant* occupant : occupants)
    list.Set(slot++, new Person(GameObject(occupant != nullptr ? &occupant->GetOccupantObject() : nullptr)));
  return list;
}

// The in-house fire objects attached to the house, in attachment order.
std::vector<EFireObject*> OpenHouseHandleInHouseFires(const EOpenHouse& house) {
  std::vector<EFireObject*> fires;
  for (Actor* actor : house.mFireObjects) {
    // The house holds its fires as plain actors, so an entry of another class, or a null one,
    // drops out at the cast instead of being read.
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire != nullptr && fire->mInHouse) fires.push_back(fire);
  }
  return fires;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

OpenHouse::OpenHouse(EOpenHouse* house) : GenericObject(house), mOpenHouse(house) {}

// The other handle is not tested here: a copy of an invalid handle carries the same pointers and
// is judged by IsValid when it is used.
OpenHouse::OpenHouse(const OpenHouse& other) : GenericObject(other), mOpenHouse(other.mOpenHouse) {}

// The other's object pointer is followed only after its IsValid has answered true, since finding
// the kind means reading the actor.
OpenHouse::OpenHouse(const GenericObject& other)
    : GenericObject(other), mOpenHouse(other.IsValid() ? OpenHouseHandleOf(other.mGenericObject) : nullptr) {}

// The generic conversion reads the other's actor only while the scene still has it.
OpenHouse::OpenHouse(const GameObject& other) : GenericObject(other), mOpenHouse(OpenHouseHandleOf(mGenericObject)) {}

// Base part and house pointer have to change together, because IsValid compares the two. Assigning
// only one of them would leave a handle that fails that comparison.
OpenHouse& OpenHouse::operator=(const OpenHouse& other) {
  if (this == &other) return *this;
  GenericObject::operator=(other);
  mOpenHouse = other.mOpenHouse;
  return *this;
}

// The identifier and object of the base stay as they were. The handle is therefore valid
// afterwards only if the actor is the very one the base already names; another house makes it
// invalid.
void OpenHouse::SetOpenHouse(Actor* actor) { mOpenHouse = OpenHouseHandleOf(actor); }

// The order matters: the house's kind is read last, after the generic test has accepted the base's
// object and the comparison has shown that the house pointer is that same object.
bool OpenHouse::IsValid() const {
  return mOpenHouse != nullptr && GenericObject::IsValid() &&
         static_cast<EGenericObject*>(mOpenHouse) == mGenericObject && mOpenHouse->GetKind() == AK_OPEN_HOUSE;
}

EOpenHouse* OpenHouse::GetOpenHouse() const { return IsValid() ? mOpenHouse : nullptr; }

// ---------------------------------------------------------------------------------------------
// Entrance and cut-away view

bool OpenHouse::IsEntranceDoorLocked() const { return IsValid() && mOpenHouse->IsEntranceLocked(); }
bool OpenHouse::IsCutawayShown() const { return IsValid() && mOpenHouse->IsCutawayOpen(); }
bool OpenHouse::IsCutawayOpen() const { return IsValid() && mOpenHouse->mCutawayOpen; }
void OpenHouse::UpdateCutaway() {
  if (IsValid()) mOpenHouse->UpdateCutaway();
}
void OpenHouse::CloseCutaway() {
  if (IsValid()) mOpenHouse->CloseCutaway(true);
}
// The flag turns round on its way to the house: show false becomes forced open true.
// ShowUpperFloors(false, true, false) thus ends as SetForcedOpen(true, true, false).
void OpenHouse::ShowUpperFloors(bool show, bool door, bool close) {
  if (IsValid()) mOpenHouse->SetForcedOpen(!show, door, close);
}

// ---------------------------------------------------------------------------------------------
// Doors

void OpenHouse::OpenDoor(int32_t doorId) {
  if (IsValid()) mOpenHouse->OpenDoor(doorId);
}
void OpenHouse::CloseDoor(int32_t doorId) {
  if (IsValid()) mOpenHouse->CloseDoor(doorId);
}
// False can mean unlocked, no such door or an invalid handle; HasDoor tells the first from the
// other two.
bool OpenHouse::IsDoorLocked(int32_t doorId) const { return IsValid() && mOpenHouse->IsDoorLocked(doorId); }
bool OpenHouse::HasDoor(int32_t doorId) const { return IsValid() && mOpenHouse->GetDoorRecord(doorId) != nullptr; }
bool OpenHouse::IsDoorLockable(int32_t doorId) const { return IsValid() && mOpenHouse->IsEntranceDoor(doorId); }
// Mind the different answers for none: -1 here, but 0 from GetEntranceDoorId.
int32_t OpenHouse::GetDoorIdOfGroup(int32_t group) const {
  return IsValid() ? mOpenHouse->GetDoorIdOfGroup(group) : -1;
}
int32_t OpenHouse::GetEntranceDoorId() const { return IsValid() ? mOpenHouse->GetEntranceDoorId() : 0; }
bool OpenHouse::HasGroundEntrance() const { return IsValid() && mOpenHouse->HasGroundEntrance(); }

// Callers must set x, y and z beforehand if they use them without checking the handle, since
// nothing is written on an invalid one.
void OpenHouse::GetEntrancePosition(bool side, float& x, float& y, float& z) const {
  if (!IsValid()) return;
  const eng::Vec4 position = mOpenHouse->GetEntrancePosition(side);
  x = position.x;
  y = position.y;
  z = position.z;
}

eng::Vec3 OpenHouse::GetEntrancePositionAt(bool side, float distance) const {
  if (!IsValid()) return {};
  // Only an exact 0 takes the approach position picked by the side flag. With any other distance
  // the side is ignored and the sign of the distance picks the side: 100 and -100 lie on opposite
  // sides of the door.
  if (distance == 0.0f) return eng::Xyz(mOpenHouse->GetEntrancePosition(side));
  return eng::Xyz(mOpenHouse->GetDoorPosition(mOpenHouse->GetEntranceDoorId(), {distance, 0.0f, 0.0f, 1.0f}));
}

eng::Vec3 OpenHouse::GetDoorApproachPosition(int32_t doorId, bool side) const {
  if (!IsValid()) return {};
  const float offset = side ? kOpenHouseHandleDoorSide : -kOpenHouseHandleDoorSide;
  return eng::Xyz(mOpenHouse->GetDoorPosition(doorId, {offset, 0.0f, 0.0f, 1.0f}));
}

void OpenHouse::GetDoorApproachPosition(int32_t doorId, bool side, float& x, float& y, float& z) const {
  // This test is needed although the overload makes it too: the overload answers (0, 0, 0) on an
  // invalid handle, and that would be written over the caller's values.
  if (!IsValid()) return;
  const eng::Vec3 position = GetDoorApproachPosition(doorId, side);
  x = position.x;
  y = position.y;
  z = position.z;
}

// ---------------------------------------------------------------------------------------------
// Jump pad

bool OpenHouse::HasJumpPadPlace() const { return IsValid() && mOpenHouse->HasJumppadTarget(); }
eng::Vec3 OpenHouse::GetJumpPadPosition() const {
  return IsValid() ? eng::Xyz(mOpenHouse->GetJumppadTargetPosition()) : eng::Vec3{};
}
void OpenHouse::GetJumpPadPosition(float& x, float& y, float& z) const {
  if (!IsValid()) return;
  const eng::Vec3 position = GetJumpPadPosition();
  x = position.x;
  y = position.y;
  z = position.z;
}
eng::Vec3 OpenHouse::GetJumpPadApproachPosition() const {
  if (!IsValid()) return {};
  // The offset is turned first and then added to the place. With no rotation and the place at
  // (1000, 500, 20), the unit stands at (800, 700, 20).
  return GetJumpPadPosition() + mOpenHouse->GetJumppadTargetRotation() * kOpenHouseHandleJumpPadApproach;
}
// Any value but 0 counts as a jump pad, while the three state tests below each match one exact
// number.
bool OpenHouse::HasJumpPad() const { return IsValid() && mOpenHouse->mJumppadPlaced != 0; }
bool OpenHouse::IsJumpPadState1() const { return IsValid() && mOpenHouse->mJumppadPlaced == 1; }
bool OpenHouse::IsJumpPadState2() const { return IsValid() && mOpenHouse->mJumppadPlaced == 2; }
bool OpenHouse::IsJumpPadState3() const { return IsValid() && mOpenHouse->mJumppadPlaced == 3; }
int32_t OpenHouse::GetJumpPadId() const { return IsValid() ? mOpenHouse->mJumppadId : 0; }

// ---------------------------------------------------------------------------------------------
// Persons inside and in-house fires

int32_t OpenHouse::GetSquadUnitCount() const {
  return IsValid() ? static_cast<int32_t>(mOpenHouse->mSquadInside.size()) : 0;
}
int32_t OpenHouse::GetOtherPersonCount() const {
  return IsValid() ? static_cast<int32_t>(mOpenHouse->mOthersInside.size()) : 0;
}
// Each call makes new handles from the occupants of that moment; persons entering or leaving later
// do not change a list already returned.
PersonList OpenHouse::GetSquadUnits() const {
  return IsValid() ? OpenHouseHandlePersons(mOpenHouse->mSquadInside) : PersonList();
}
PersonList OpenHouse::GetOtherPersons() const {
  return IsValid() ? OpenHouseHandlePersons(mOpenHouse->mOthersInside) : PersonList();
}

bool OpenHouse::GetFireObjects(FireObjectList& list) const {
  if (!IsValid()) return false;
  const std::vector<EFireObject*> fires = OpenHouseHandleInHouseFires(*mOpenHouse);
  // This comes before SetSize so that a house without in-house fires leaves the caller's list with
  // its old size and content.
  if (fires.empty()) return false;
  list.SetSize(static_cast<int32_t>(fires.size()));
  int32_t slot = 0;
  for (EFireObject* fire : fires) list.Set(slot++, new FireObjectHandle(fire));
  return true;
}
