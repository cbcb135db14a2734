// The vehicle handle: construction, energy and state, the enclosed person, seats and transport
// places, the vehicle type and its service, doors. The modules are in vehicle_handle_modules.cpp.
#include "game/commands/vehicle_handle.h"

#include <algorithm>

#include "baselib/codepage.h"
#include "game/commands/person_handle.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// The least smoke value a vehicle keeps.
constexpr float kVehicleHandleMinSmoke = 0.01f;
// The object flag that marks a vehicle's enclosed person.
constexpr uint32_t kVehicleHandleEnclosedFlag = 1;
// How an enclosed person is injured.
constexpr int32_t kVehicleHandleEnclosedInjury = 3;

// Both bounds belong to the range, so 5 to 13 takes in types 5 and 13 themselves.
bool VehicleHandleInRange(int32_t type, int32_t low, int32_t high) { return type >= low && type <= high; }

// One handle per occupied seat, built from the scene's person of the seat's identifier.
PersonList VehicleHandleSeats(const std::vector<int32_t>& seats) {
  PersonList list;
  const EScene* scene = EScene::Get();
  // An identifier of 0 or less marks a free seat and gives no handle, whereas a seat whose person
  // the scene cannot find still gives an empty one. Seats 12, 0 and 7 with person 7 gone give two
  // handles, the second empty, so callers must test each handle before use.
  for (int32_t id : seats) {
    if (id <= 0) continue;
    list.Add(Person(scene != nullptr ? ToPerson(scene->FindPerson(id)) : nullptr));
  }
  return list;
}

// The person of a valid person handle, else null.
EPerson* VehicleHandlePerson(const Person* person) { return person != nullptr ? person->GetPerson() : nullptr; }

// The person among a door's passing object, or null.
EPerson* VehicleHandleDoorPerson(const GenericObject* object) {
  // An object that is no person counts as nobody, and the door call then goes ahead with null.
  return object != nullptr && object->IsValid() ? ToPerson(object->mGenericObject) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Vehicle::Vehicle(EVehicle* vehicle) : GenericObject(vehicle), mVehicle(vehicle) {}

// Takes the vehicle pointer without any test, so a copy of an invalid handle is just as invalid.
// mPathNameBuffer is left out: the copy starts with an empty one, and text handed out by the other
// handle stays tied to that handle.
Vehicle::Vehicle(const Vehicle& other) : GenericObject(other), mVehicle(other.mVehicle) {}

// The base part is copied whether or not the other is valid, but its object is converted only when
// it is, so a stale pointer does not become mVehicle.
Vehicle::Vehicle(const GenericObject& other)
    : GenericObject(other), mVehicle(other.IsValid() ? ToVehicle(other.mGenericObject) : nullptr) {}

// The generic conversion reads the other's actor only while the scene still has it.
Vehicle::Vehicle(const GameObject& other) : GenericObject(other), mVehicle(ToVehicle(mGenericObject)) {}

Vehicle& Vehicle::operator=(const Vehicle& other) {
  if (this == &other) return *this;
  GenericObject::operator=(other);
  // Both pointers have to change together: IsValid compares them, and a handle with only one of
  // them replaced would be invalid. The path buffer is not touched, so text from an earlier
  // GetStandardPathName of this handle survives the assignment.
  mVehicle = other.mVehicle;
  return *this;
}

// mGenericObject stays as it is, so the handle is valid afterwards only if the object is the one
// the base part already refers to.
void Vehicle::SetVehicleObject(EGenericObject* object) { mVehicle = ToVehicle(object); }

bool Vehicle::IsValid() const {
  // The order matters: the generic test and the comparison come before GetKind, so mVehicle is
  // read only once it is known to be the very object the base part stands for. A pointer set apart
  // by SetVehicleObject fails at the comparison.
  return mVehicle != nullptr && GenericObject::IsValid() && static_cast<EGenericObject*>(mVehicle) == mGenericObject &&
         mVehicle->GetKind() == AK_VEHICLE;
}

// The validity is tested anew on each call, so fetch the vehicle again rather than keep the
// pointer across scene changes.
EVehicle* Vehicle::GetVehicle() const { return IsValid() ? mVehicle : nullptr; }

// ---------------------------------------------------------------------------------------------
// Energy, wreck and state

float Vehicle::GetEnergy() const { return IsValid() ? mVehicle->mEnergy : 0.0f; }
// Writes the field as given: it is not held to mMaxEnergy and does not go through
// EVehicle::Damage.
void Vehicle::SetEnergy(float value) {
  if (IsValid()) mVehicle->mEnergy = value;
}
float Vehicle::GetMaxEnergy() const { return IsValid() ? mVehicle->mMaxEnergy : 0.0f; }
void Vehicle::SetMaxEnergy(float value) {
  if (IsValid()) mVehicle->mMaxEnergy = value;
}
void Vehicle::Damage(float amount) {
  if (IsValid()) mVehicle->Damage(amount);
}
bool Vehicle::IsWreck() const { return IsValid() && mVehicle->mWreck; }
// Reads the smoking flag and not the wreck flag, so this and IsWreck are separate questions.
bool Vehicle::IsDestroyed() const { return IsValid() && mVehicle->mSmoking; }
void Vehicle::SetDestroyed(bool on) {
  if (IsValid()) mVehicle->SetDestroyed(on);
}
void Vehicle::MakeWreck() {
  if (IsValid()) mVehicle->TurnIntoWreck();
}
// An invalid handle counts as civil, unlike IsWreck or IsParked, which fall back to false; hence
// the || here.
bool Vehicle::IsCivil() const { return !IsValid() || mVehicle->IsCivil(); }
bool Vehicle::IsParked() const { return IsValid() && mVehicle->mParking; }
void Vehicle::SetLightsDisabled(bool on) {
  if (IsValid()) mVehicle->SetLightsDisabled(on);
}
void Vehicle::SetSmoke(float value) {
  // NaN falls to the least value as well.
  if (IsValid()) mVehicle->mSmokeLevelDuration = value >= kVehicleHandleMinSmoke ? value : kVehicleHandleMinSmoke;
}

const char* Vehicle::GetStandardPathName() const {
  if (!IsValid()) return nullptr;
  // The path is converted to narrow text, which has to live on after the call, so the mutable
  // buffer holds it. The returned pointer must not outlive the handle.
  mPathNameBuffer = mVehicle->mStandardPath.ToNarrow();
  return mPathNameBuffer.GetText();
}

void Vehicle::SetSirenSound(const char* name) {
  if (IsValid()) mVehicle->mSirenSoundFile = name != nullptr ? BLString(name).ToWide() : BLWString();
}

FireObjectHandle Vehicle::GetFireObject() const {
  return IsValid() ? FireObjectHandle(mVehicle->GetFireObject()) : FireObjectHandle();
}

// ---------------------------------------------------------------------------------------------
// Enclosed person

bool Vehicle::HasEnclosedPerson() const { return IsValid() && mVehicle->HasEnclosedPerson(); }

bool Vehicle::ReleaseEnclosedPerson() {
  if (!IsValid()) return false;
  // Name and flag are the two things EnclosePerson sets on the vehicle, and they are cleared
  // together. The persons it hid are not shown again here.
  if (mVehicle->HasEnclosedPerson()) {
    mVehicle->mEnclosedPerson = BLWString();
    mVehicle->ClearFlag(kVehicleHandleEnclosedFlag);
  }
  return true;
}

bool Vehicle::EnclosePerson(const char* name) {
  // A vehicle holds one name at a time, so a second call is refused until ReleaseEnclosedPerson
  // has cleared the first.
  if (!IsValid() || name == nullptr || mVehicle->HasEnclosedPerson()) return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  // The matching persons first: injuring one must not change the walk over the registry.
  std::vector<EPerson*> matches;
  for (auto* node = scene->mActors.First(); node != nullptr; node = scene->mActors.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr || actor->GetKind() != AK_PERSON) continue;
    if (BLAnsiCompareNoCase(actor->GetName().GetText(), name) == 0)
      if (EPerson* person = ToPerson(actor)) matches.push_back(person);
  }
  // Leaves before anything has changed, so a name that nobody bears does not block a later call.
  if (matches.empty()) return false;
  for (EPerson* person : matches) {
    person->Injure(kVehicleHandleEnclosedInjury, true, -1);
    person->Hide();
  }
  // The name is kept as the caller wrote it, not as the persons bear it: "driver" finds a person
  // named "Driver" and is stored as "driver".
  mVehicle->mEnclosedPerson = BLString(name).ToWide();
  mVehicle->SetFlag(kVehicleHandleEnclosedFlag);
  return mVehicle->HasEnclosedPerson();
}

// ---------------------------------------------------------------------------------------------
// Seats and transport places

void Vehicle::SetPassengerCapacity(int32_t count, bool keep) {
  if (IsValid()) mVehicle->SetPassengerCapacity(count, keep);
}
void Vehicle::SetTransportCapacity(int32_t count, bool keep) {
  if (IsValid()) mVehicle->SetTransportCapacity(count, keep);
}
int32_t Vehicle::GetPassengerCount() const { return IsValid() ? mVehicle->GetPassengerCount() : 0; }
// 0 stands for a full vehicle as well as for an invalid handle; a caller that must tell them apart
// asks IsValid first.
int32_t Vehicle::GetFreePassengerSeats() const { return IsValid() ? mVehicle->GetFreePassengerSeats() : 0; }
int32_t Vehicle::GetTransportedCount() const { return IsValid() ? mVehicle->GetTransportedCount() : 0; }
int32_t Vehicle::GetFreeTransportPlaces() const { return IsValid() ? mVehicle->GetFreeTransportSeats() : 0; }

// Both handles are tested before the vehicle is asked, so false may come from either handle or
// from the vehicle's own refusal. The three methods below follow the same pattern.
bool Vehicle::AddPassenger(const Person* person) {
  EPerson* seated = VehicleHandlePerson(person);
  return IsValid() && seated != nullptr && mVehicle->AddPassenger(seated);
}
bool Vehicle::RemovePassenger(const Person* person) {
  EPerson* seated = VehicleHandlePerson(person);
  return IsValid() && seated != nullptr && mVehicle->RemovePassenger(seated);
}
bool Vehicle::AddTransported(const Person* person) {
  EPerson* seated = VehicleHandlePerson(person);
  return IsValid() && seated != nullptr && mVehicle->AddTransported(seated);
}
bool Vehicle::RemoveTransported(const Person* person) {
  EPerson* seated = VehicleHandlePerson(person);
  return IsValid() && seated != nullptr && mVehicle->RemoveTransported(seated);
}

PersonList Vehicle::GetPassengers() const { return IsValid() ? VehicleHandleSeats(mVehicle->GetPassengers()) : PersonList(); }
PersonList Vehicle::GetTransported() const {
  return IsValid() ? VehicleHandleSeats(mVehicle->GetTransported()) : PersonList();
}

bool Vehicle::HasEngineerPassenger() const {
  if (!IsValid() || mVehicle->GetPassengerCount() == 0) return false;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (int32_t id : mVehicle->GetPassengers()) {
    if (id <= 0) continue;
    const EPerson* person = ToPerson(scene->FindPerson(id));
    // What counts is the command a passenger offers, not a type of person. The first one with
    // "Repair" ends the walk, and seats whose person is gone are passed over.
    if (person != nullptr && person->HasCommand("Repair")) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Vehicle type and services

int32_t Vehicle::GetVehicleType() const { return IsValid() ? mVehicle->GetFunctionType() : 0; }
void Vehicle::SetVehicleType(int32_t type) {
  if (IsValid()) mVehicle->SetFunctionType(type);
}
void Vehicle::SetFunctionEnabled(bool on) {
  if (IsValid()) mVehicle->SetFunctionEnabled(on);
}

// GetVehicleType gives 0 for an invalid handle, which lies in none of the ranges of the four
// service tests. The ranges do not overlap, so a vehicle belongs to one service at most: types 12
// and 200 are fire brigade, while 28 belongs to none.
bool Vehicle::IsFireBrigadeVehicle() const {
  const int32_t type = GetVehicleType();
  return IsValid() && (VehicleHandleInRange(type, 5, 13) || type == 200);
}
bool Vehicle::IsPoliceVehicle() const {
  const int32_t type = GetVehicleType();
  return IsValid() && (VehicleHandleInRange(type, 14, 19) || type == 300);
}
bool Vehicle::IsMedicalVehicle() const {
  const int32_t type = GetVehicleType();
  return IsValid() && (VehicleHandleInRange(type, 20, 24) || type == 400);
}
bool Vehicle::IsTechnicalVehicle() const {
  const int32_t type = GetVehicleType();
  return IsValid() && (VehicleHandleInRange(type, 1, 4) || VehicleHandleInRange(type, 100, 102));
}

// ---------------------------------------------------------------------------------------------
// Doors

void Vehicle::OpenDoor(int32_t doorType, float seconds, const GenericObject* object) {
  // The object serves only to tell who passes: with null, an invalid handle or something other
  // than a person the door still opens, with nobody passing.
  if (IsValid()) mVehicle->OpenDoor(doorType, seconds, VehicleHandleDoorPerson(object));
}
void Vehicle::CloseDoor(int32_t doorType, float seconds, const GenericObject* object) {
  if (IsValid()) mVehicle->CloseDoor(doorType, seconds, VehicleHandleDoorPerson(object));
}
void Vehicle::OpenDoorByName(const char* name, float seconds, const GenericObject* object) {
  if (IsValid() && name != nullptr) mVehicle->OpenDoorByName(BLString(name).ToWide(), seconds, VehicleHandleDoorPerson(object));
}
void Vehicle::CloseDoorByName(const char* name, float seconds, const GenericObject* object) {
  if (IsValid() && name != nullptr)
    mVehicle->CloseDoorByName(BLString(name).ToWide(), seconds, VehicleHandleDoorPerson(object));
}
