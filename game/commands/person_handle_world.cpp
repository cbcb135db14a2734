// The person handle's operations on what surrounds the person: what it carries, leads or sits
// in, its house, the turntable ladder's basket, a gangster's settings, squad and rescue-dog
// values, animations, held models and paths, message pools, the searches around the person and
// the limit of a throw.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/entity.h"
#include "game/commands/person_handle.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/role_gangster.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// The reach of the basket: above this height over the vehicle the near range applies.
constexpr float kPersonHandleBasketHighTarget = 150.0f;
// With the approach point more than 150 above the vehicle, ground distances from 100 to 1400 are
// in reach, both ends included.
constexpr float kPersonHandleBasketHighMin = 100.0f;
constexpr float kPersonHandleBasketHighMax = 1400.0f;
// At 150 or less above the vehicle the band is 350 to 850. A point 200 away on the ground is too
// close when level with the vehicle, but in reach when it lies 200 higher.
constexpr float kPersonHandleBasketLowMin = 350.0f;
constexpr float kPersonHandleBasketLowMax = 850.0f;
// The approach types of a house (the target itself) and of anything else (the place below it).
constexpr int kPersonHandleBasketHouseApproach = 26;
constexpr int kPersonHandleBasketPlaceApproach = 8;
// A throw reaches this far; a farther target is pulled in this far towards the thrower.
constexpr float kPersonHandleThrowLimit = 1300.0f;
// The point moves by a fixed distance and is not set onto a fixed radius: a target 1300 away ends
// up 350 from the thrower, one 2000 away ends up at 1050.
constexpr float kPersonHandleThrowPullBack = 950.0f;
// Equipment kinds carried without a model in the hand.
constexpr uint32_t kPersonHandleWornA = 2097152;
constexpr uint32_t kPersonHandleWornB = 8388608;
// The commands that make a squad member a police unit, in the order they are asked.
constexpr const char* kPersonHandlePoliceCommands[] = {"Arrest", "Shoot", "Aim", "Negotiate", "ScoutHouse"};

// Identifier -1 stands for nobody and skips the lookup. A null result is fine for the callers
// here, because Person built from null is an empty, invalid handle.
EPerson* PersonWorldFind(int32_t id) {
  const EScene* scene = EScene::Get();
  return id == -1 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

// Height counts, so somebody straight above or below the person can be out of range.
float PersonWorldDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

// Walks the scene grid's objects near the person of the kinds, with the grid's result list held
// busy during the walk; stops at the first object the test accepts. False when the query fails
// or nothing is accepted.
bool PersonWorldSearch(EPerson& person, float radius, uint32_t kinds, const std::function<bool(Actor&)>& accept) {
  // The radius given here only picks the candidates from the grid; the tests passed as accept
  // measure the distance again themselves.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  SceneGrid& grid = scene->mGrid;
  // A failed query returns before the result list is marked busy, so there is nothing to undo on
  // this path.
  if (!grid.FindObjectsNearObject(&person, radius, kinds)) return false;
  // From here on the flag must be cleared again on the way out. That is why the walk ends with
  // break instead of returning from inside the loop, and why accept should not start another
  // search on the same grid.
  grid.mResultsInUse = true;
  bool found = false;
  for (Actor* actor : grid.GetResults()) {
    // The person itself can be among the results and is skipped; otherwise a squad member would
    // find itself as the unit nearby.
    if (actor != nullptr && actor != &person && accept(*actor)) {
      found = true;
      break;
    }
  }
  grid.mResultsInUse = false;
  return found;
}

// A vehicle that is no wreck, at most the radius away from the person.
EVehicle* PersonWorldVehicleWithin(Actor& actor, const EPerson& person, float radius) {
  // The kind is compared first because it is the cheap test and the searches over persons and
  // vehicles pass both kinds through here.
  if (actor.GetKind() != AK_VEHICLE) return nullptr;
  auto* vehicle = dynamic_cast<EVehicle*>(&actor);
  if (vehicle == nullptr || vehicle->IsWrecked()) return nullptr;
  // The radius itself still counts: with radius 500 a vehicle exactly 500 away is found, while
  // PersonWorldSquadWithin refuses a person at that distance.
  return PersonWorldDistance(vehicle->mPosition, person.mPosition) <= radius ? vehicle : nullptr;
}

// A healthy squad member on land, strictly inside the radius.
EPerson* PersonWorldSquadWithin(Actor& actor, const EPerson& person, float radius) {
  // The result is null for whatever fails a test, so callers use it both as the answer and as the
  // person to ask further questions.
  if (actor.GetKind() != AK_PERSON) return nullptr;
  EPerson* other = ToPerson(&actor);
  if (other == nullptr || other->mInjuryState != 0 || other->mInWater || other->GetRoleType() != PRT_SQUAD)
    return nullptr;
  return PersonWorldDistance(other->mPosition, person.mPosition) < radius ? other : nullptr;
}

// Both ends of the range count: 14 and 19 are accepted, 13 and 20 are not.
bool PersonWorldIsPoliceType(int type) { return (type >= 14 && type <= 19) || type == 300; }

// The gangster role of the person, or null.
PersonRoleGangster* PersonWorldGangster(const EPerson& person) {
  // The role type is compared before the cast. Callers must still test the result, as the cast
  // gives null when the role object is missing or of another class.
  return person.GetRoleType() == PRT_GANGSTER ? dynamic_cast<PersonRoleGangster*>(person.GetRole()) : nullptr;
}

// Unlike PersonWorldGangster this does not look at the role type; the callers ask for the squad
// type or for a rescue dog first.
PersonRoleSquad* PersonWorldSquad(const EPerson& person) { return dynamic_cast<PersonRoleSquad*>(person.GetRole()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Carrying, companion, vehicles and houses

bool Person::IsCarryingPerson() const { return IsValid() && mPerson->GetCarriedPersonID() != -1; }

// Looks the identifier up in the scene on each call. With nobody carried the identifier is -1 and
// the handle comes back empty.
Person Person::GetCarriedPerson() const {
  return IsValid() ? Person(PersonWorldFind(mPerson->GetCarriedPersonID())) : Person();
}

// Reads the identifier alone. It can be true while GetCompanion returns an empty handle, namely
// when the scene has no person of that identifier, so test the handle before using it.
bool Person::HasCompanion() const { return IsValid() && mPerson->mCompanionID != -1; }

int32_t Person::GetCompanionId() const { return IsValid() ? mPerson->mCompanionID : -1; }

Person Person::GetCompanion() const { return IsValid() ? Person(PersonWorldFind(mPerson->mCompanionID)) : Person(); }

void Person::SetInContainer(bool enter, bool hide, const GenericObject* container) {
  if (!IsValid()) return;
  // Leaving ignores the container argument, which may then be null.
  if (!enter) {
    mPerson->SetContainer(nullptr, hide);
    return;
  }
  // Entering needs a container that is still in the scene: its identifier is what the person
  // keeps.
  if (container != nullptr && container->IsValid()) mPerson->SetContainer(container->mGenericObject, hide);
}

int32_t Person::GetVehicleId() const { return IsValid() ? mPerson->GetVehicleId() : -1; }

// Not being in a house and an invalid handle both give -1.
int32_t Person::GetOpenHouseId() const {
  if (!IsValid()) return -1;
  const EOpenHouse* house = mPerson->GetOccupiedHouse();
  return house != nullptr ? house->GetId() : -1;
}

bool Person::IsInHouseWithGroundEntrance() const {
  if (!IsValid()) return false;
  const EOpenHouse* house = mPerson->GetOccupiedHouse();
  return house != nullptr && house->HasGroundEntrance();
}

bool Person::SetOpenHouse(int32_t id) {
  if (!IsValid()) return false;
  const EScene* scene = EScene::Get();
  // A missing scene leaves the house null, which still lets -1 through below.
  auto* house = scene != nullptr ? dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(id)) : nullptr;
  // An unknown identifier and the wish to leave both arrive here with a null house. Only -1 may go
  // on, or a wrong identifier would silently put the person out of its house.
  if (house == nullptr && id != -1) return false;
  mPerson->SetOpenHouse(house);
  return true;
}

eng::Vec3 Person::GetHouseEntrancePosition(bool side) const {
  // The overload below leaves its outputs alone when there is no house, so the zeros set here are
  // what the caller then gets.
  eng::Vec3 position{0.0f, 0.0f, 0.0f};
  GetHouseEntrancePosition(side, position.x, position.y, position.z);
  return position;
}

void Person::GetHouseEntrancePosition(bool side, float& x, float& y, float& z) const {
  if (!IsValid()) return;
  const EOpenHouse* house = mPerson->GetOccupiedHouse();
  // The three outputs are written together or not at all; a caller can preset them with its own
  // fallback.
  if (house == nullptr) return;
  const eng::Vec4 entrance = house->GetEntrancePosition(side);
  x = entrance.x;
  y = entrance.y;
  z = entrance.z;
}

// ---------------------------------------------------------------------------------------------
// The turntable ladder's basket

EVehicleFunctionDLK* Person::BasketLadder() const {
  // The operations on the basket go through this function. A non-null result also proves that
  // mPerson and its vehicle exist, which is why they use both without asking again.
  if (!IsValid()) return nullptr;
  auto* vehicle = dynamic_cast<EVehicle*>(mPerson->GetVehicle());
  // The function type is compared before the cast, so a vehicle of another type ends here whatever
  // its function object is.
  if (vehicle == nullptr || vehicle->GetId() == -1 || vehicle->GetFunctionType() != VT_DLK) return nullptr;
  return dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
}

// No ladder and a ladder without a target give the same -1.
int32_t Person::GetBasketTargetId() const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  const EGenericObject* target = ladder != nullptr ? ladder->GetTarget() : nullptr;
  return target != nullptr ? target->GetId() : -1;
}

bool Person::IsBasketAt(const GameObject* target) const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  if (ladder == nullptr || target == nullptr) return false;
  // Three things must hold together: the ladder's target has the identifier of the given object,
  // the person has no hose, and the ladder is raised.
  return ladder->mTargetId == target->mId && mPerson->mHose == nullptr && ladder->mRaised;
}

bool Person::IsInBasket() const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  // Sitting in the vehicle is not enough: the ladder must name this person as the one in its
  // basket.
  return ladder != nullptr && ladder->mBasketPersonId == mPerson->GetId();
}

bool Person::IsBasketRaised() const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  return ladder != nullptr && ladder->mRaised;
}

bool Person::IsBasketCannonActive() const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  return ladder != nullptr && ladder->mCannonInUse;
}

bool Person::IsBasketTargetBurningOrNone() const {
  const EVehicleFunctionDLK* ladder = BasketLadder();
  if (ladder == nullptr) return false;
  const EGenericObject* target = ladder->GetTarget();
  // No target counts as true here, but no ladder was already answered with false above.
  return target == nullptr || target->IsBurning();
}

bool Person::CanReachFromBasket(const GameObject* target) const {
  // The target is dereferenced further down, so an invalid handle has to be refused before
  // anything else.
  if (target == nullptr || !target->IsValid()) return false;
  const EVehicleFunctionDLK* ladder = BasketLadder();
  if (ladder == nullptr || !ladder->mRaised) return false;
  // A raised ladder that already has a target answers true for whatever object is asked about; the
  // distance is measured only while it has none.
  if (ladder->mTargetId != -1) return true;
  // The reach is measured from the ladder's turntable, which stays where it is while the basket
  // swings; a ladder without its turntable part measures from the basket.
  const EGenericObject* base = ladder->GetPart(EVehicleFunctionDLK::kBase);
  if (base == nullptr) base = ladder->GetPart(EVehicleFunctionDLK::kBasket);
  if (base == nullptr) return false;
  Actor* object = target->GetObject();
  const uint32_t kind = object->GetKind();
  eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
  if (kind == AK_OPEN_HOUSE || kind == AK_HOUSE)
    object->GetApproachPoint(approach, base, kPersonHandleBasketHouseApproach, nullptr);
  else
    object->GetApproachPoint(approach, nullptr, kPersonHandleBasketPlaceApproach, nullptr);
  // The distance is taken on the ground alone. Height plays its part separately, by choosing which
  // of the two bands applies.
  const float dx = base->mPosition.x - approach.x;
  const float dy = base->mPosition.y - approach.y;
  const float ground = std::sqrt(dx * dx + dy * dy);
  const EGenericObject* vehicle = mPerson->GetVehicle();
  // With the approach point 200 above the vehicle and 900 away on the ground the band is 100 to
  // 1400 and the answer is true; at a height of 100 the band is 350 to 850 and the same distance
  // fails.
  const bool high = approach.z - vehicle->mPosition.z > kPersonHandleBasketHighTarget;
  const float low = high ? kPersonHandleBasketHighMin : kPersonHandleBasketLowMin;
  const float up = high ? kPersonHandleBasketHighMax : kPersonHandleBasketLowMax;
  return ground >= low && ground <= up;
}

// ---------------------------------------------------------------------------------------------
// Gangster settings

#define PERSON_HANDLE_GANGSTER_SETTER(Name, Type, Field, Convert)  \
  void Person::Name(Type value) {                                   \
    if (!IsValid()) return;                                         \
    if (PersonRoleGangster* gangster = PersonWorldGangster(*mPerson)) \
      gangster->Field = Convert;                                    \
  }

// Each setter leaves an invalid handle or a person without the gangster role untouched. The
// Convert expression is expanded inside the if, so it may use gangster: SetShootFrequency relies
// on this to keep the old value when given NaN or infinity. It cuts 2.9 to 2 and -2.9 to -2.
PERSON_HANDLE_GANGSTER_SETTER(SetShootRange, float, mShootRange, value)
PERSON_HANDLE_GANGSTER_SETTER(SetSpread, float, mSpread, value)
PERSON_HANDLE_GANGSTER_SETTER(SetShootPower, float, mShootPower, value)
PERSON_HANDLE_GANGSTER_SETTER(SetShootFrequency, float, mShootFreq,
                              std::isfinite(value) ? static_cast<int32_t>(std::trunc(value)) : gangster->mShootFreq)
PERSON_HANDLE_GANGSTER_SETTER(SetSightAngle, float, mSightAngle, value)
PERSON_HANDLE_GANGSTER_SETTER(SetCivilsFleeRange, float, mCivilsFleeRange, value)
PERSON_HANDLE_GANGSTER_SETTER(SetCivilsFlee, bool, mCivilsFlee, static_cast<uint8_t>(value ? 1 : 0))
PERSON_HANDLE_GANGSTER_SETTER(SetAttackNegotiators, bool, mAttackNegotiators, static_cast<uint8_t>(value ? 1 : 0))
PERSON_HANDLE_GANGSTER_SETTER(SetThrowValue, float, mStoneWaitTime, value)

#undef PERSON_HANDLE_GANGSTER_SETTER

void Person::SetGangsterTarget(const GameObject* target) {
  if (!IsValid() || target == nullptr || !target->IsValid()) return;
  // The role keeps the identifier and not a pointer to the object.
  if (PersonRoleGangster* gangster = PersonWorldGangster(*mPerson)) gangster->mTargetId = target->mId;
}

bool Person::CanSee(int32_t id) const {
  if (!IsValid()) return false;
  const EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  const PersonRoleGangster* gangster = PersonWorldGangster(*mPerson);
  // The two null tests must stay in front of the call, which uses both pointers.
  return object != nullptr && gangster != nullptr && gangster->CanSee(object);
}

// ---------------------------------------------------------------------------------------------
// Squad and rescue-dog values

void Person::SetHoseFlag(bool on) {
  // Without a hose in hand the flag is left as it is, even for a squad member.
  if (!IsValid() || mPerson->GetRoleType() != PRT_SQUAD || mPerson->mHose == nullptr) return;
  if (PersonRoleSquad* squad = PersonWorldSquad(*mPerson)) squad->mAutoExtinguish = on ? 1 : 0;
}

bool Person::GetHoseFlag() const {
  // Asks the same conditions as SetHoseFlag. A flag stored earlier reads false once the hose is
  // gone, although it is not cleared here.
  if (!IsValid() || mPerson->GetRoleType() != PRT_SQUAD || mPerson->mHose == nullptr) return false;
  const PersonRoleSquad* squad = PersonWorldSquad(*mPerson);
  return squad != nullptr && squad->mAutoExtinguish != 0;
}

// The result tells whether the person is a rescue dog. It is true even when the role object is not
// of the squad class and nothing could be stored.
bool Person::SetDogValue(float value) {
  if (!IsValid() || !mPerson->IsRescueDog()) return false;
  if (PersonRoleSquad* squad = PersonWorldSquad(*mPerson)) squad->mSquadValue = value;
  return true;
}

float Person::GetDogValue() const {
  if (!IsValid() || !mPerson->IsRescueDog()) return -1.0f;
  const PersonRoleSquad* squad = PersonWorldSquad(*mPerson);
  // The stored value is not limited to a range by SetDogValue, so -1.0 can also be a value that
  // was set.
  return squad != nullptr ? squad->mSquadValue : -1.0f;
}

// ---------------------------------------------------------------------------------------------
// Animations, models and paths

void Person::PlayIdleAnim() {
  if (IsValid()) mPerson->PlayIdleAnim();
}

void Person::PlayLyingAnim() {
  if (IsValid()) mPerson->PlayLyingAnim();
}

void Person::StopAndIdle() {
  if (!IsValid()) return;
  // The path and the actions go first and the idle animation comes last, so it is the state the
  // person is left in.
  mPerson->SetPath(nullptr, true, 0.0f, false);
  mPerson->ClearActions();
  mPerson->PlayIdleAnim();
}

void Person::SetHeldModel(const char* name) {
  // A null name keeps the model held now; RemoveHeldModel is the way to take it away.
  if (IsValid() && name != nullptr) mPerson->SetAttachedModel(BLString(name).ToWide());
}

void Person::RemoveHeldModel() {
  if (IsValid()) mPerson->ClearAttachedModel();
}

bool Person::PlaceAtEquipment(const GenericObject* object, bool atPerson) {
  if (!IsValid() || object == nullptr || !object->IsValid()) return false;
  const auto equipment = static_cast<uint32_t>(mPerson->mEquipment);
  // The whole value is compared, not single bits, so the two worn kinds are refused only when they
  // are the entire equipment value. The test comes before atPerson is looked at: a person without
  // equipment gets false in either mode.
  if (equipment == 0 || equipment == kPersonHandleWornA || equipment == kPersonHandleWornB) return false;
  eng::Vec3 place = mPerson->mPosition;
  eng::Mat3 rotation = mPerson->mRotation;
  if (!atPerson) {
    // The equipment's model in the hand; without one there is no place to put the object.
    const eng::Entity* entity = mPerson->mEquipmentEntity;
    if (entity == nullptr) return false;
    // Position and rotation both come from the model, so the object takes over how the model is
    // held as well as where.
    place = entity->GetPosition();
    rotation = entity->GetRotationMatrix();
  }
  // The placement is cleared through the handle's own operation; the rest works on the object.
  const_cast<GenericObject*>(object)->ClearPlacement();
  EGenericObject* target = object->mGenericObject;
  // The height goes into the offset and the position gets z = 0, so it is not counted twice: a
  // place of (10, 20, 5) becomes offset 5 and position (10, 20, 0).
  target->SetHeightOffset(place.z);
  target->SetPositionVector({place.x, place.y, 0.0f});
  target->SetRotation(rotation);
  return true;
}

void Person::SetStandardPath(const char* name) {
  // BLString is not handed a null pointer; a literal takes the place of a missing name.
  if (IsValid()) mPerson->mStandardPath = BLString(name != nullptr ? name : "").ToWide();
}

void Person::SetEscapePath(const char* name) {
  if (!IsValid()) return;
  mPerson->mEscapePath = BLString(name != nullptr ? name : "").ToWide();
  BLConsolePrintf("escapepath %s", name != nullptr ? name : "(none)");
}

void Person::SetEscaping(bool escaping, bool flag) {
  if (IsValid()) mPerson->SetEscaping(escaping, flag, true);
}

void Person::UseDefaultMessagePool() {
  if (!IsValid()) return;
  // The table flag is worked out first with the own pool dropped and the default off, then again
  // with the default on. The second update must follow the last change, since HasMessages answers
  // from that flag.
  mPerson->mUseDefaultMessagePool = false;
  mPerson->mMessagePool = BLString();
  mPerson->UpdateTableFlag();
  mPerson->mUseDefaultMessagePool = true;
  mPerson->UpdateTableFlag();
}

void Person::SetMessagePool(const char* name) {
  if (!IsValid()) return;
  // Naming an own pool switches the default pool off. The flag is updated after both fields are
  // set, so it matches the new pool.
  mPerson->mUseDefaultMessagePool = false;
  mPerson->mMessagePool = BLString(name != nullptr ? name : "");
  mPerson->UpdateTableFlag();
}

// The text belongs to the person's own string, so do not hold on to the pointer across a change of
// the pool. HasMessagePool can be true through the default pool alone.
const char* Person::GetMessagePool() const { return IsValid() ? mPerson->mMessagePool.GetText() : nullptr; }

bool Person::HasMessagePool() const {
  return IsValid() && (mPerson->mUseDefaultMessagePool || !mPerson->mMessagePool.IsEmpty());
}

// Having a pool is not the same as having messages: this reads the flag that UpdateTableFlag
// maintains.
bool Person::HasMessages() const { return IsValid() && mPerson->GetTableFlag(); }

// ---------------------------------------------------------------------------------------------
// Searches around the person and throwing

bool Person::IsSquadUnitNear(float radius) const {
  if (!IsValid()) return false;
  const EPerson& self = *mPerson;
  // The lambda may hold self by reference because the search calls it before returning. A person
  // that fails the first test falls through to the vehicle test, which refuses it by its kind.
  return PersonWorldSearch(*mPerson, radius, AK_PERSON | AK_VEHICLE, [&self, radius](Actor& actor) {
    if (PersonWorldSquadWithin(actor, self, radius) != nullptr) return true;
    const EVehicle* vehicle = PersonWorldVehicleWithin(actor, self, radius);
    return vehicle != nullptr && !vehicle->IsCivil();
  });
}

bool Person::IsPoliceUnitNear(float radius) const {
  if (!IsValid()) return false;
  const EPerson& self = *mPerson;
  return PersonWorldSearch(*mPerson, radius, AK_PERSON | AK_VEHICLE, [&self, radius](Actor& actor) {
    if (const EPerson* other = PersonWorldSquadWithin(actor, self, radius)) {
      // One of the commands is enough, and the first one found ends the loop.
      for (const char* command : kPersonHandlePoliceCommands)
        if (other->HasCommand(command)) return true;
      // A squad member without such a command is not the end of the search; the walk goes on with
      // the next object.
      return false;
    }
    const EVehicle* vehicle = PersonWorldVehicleWithin(actor, self, radius);
    // Belonging to the squad is not enough for a vehicle: its function type must be one of the
    // police types too.
    return vehicle != nullptr && !vehicle->IsCivil() && PersonWorldIsPoliceType(vehicle->GetFunctionType());
  });
}

bool Person::IsSquadVehicleNear(float radius) const {
  if (!IsValid()) return false;
  const EPerson& self = *mPerson;
  // Persons are left out of the query itself, unlike in IsSquadUnitNear.
  return PersonWorldSearch(*mPerson, radius, AK_VEHICLE, [&self, radius](Actor& actor) {
    const EVehicle* vehicle = PersonWorldVehicleWithin(actor, self, radius);
    return vehicle != nullptr && !vehicle->IsCivil();
  });
}

bool Person::FindVehicleNear(float radius, const char* prefix, int32_t& id) const {
  if (!IsValid() || prefix == nullptr) return false;
  const EPerson& self = *mPerson;
  const size_t length = std::strlen(prefix);
  int32_t found = -1;
  // Civil vehicles count here as well. The result is the first match in the order of the grid's
  // list, which need not be the nearest vehicle.
  const bool any = PersonWorldSearch(*mPerson, radius, AK_VEHICLE, [&](Actor& actor) {
    const EVehicle* vehicle = PersonWorldVehicleWithin(actor, self, radius);
    if (vehicle == nullptr) return false;
    const char* name = vehicle->GetName().GetText();
    // The length must be compared first, because the copy takes exactly that many characters from
    // the name. Case is ignored: prefix "abc" matches a vehicle named "ABC_01".
    if (std::strlen(name) < length || BLAnsiCompareNoCase(std::string(name, length).c_str(), prefix) != 0) return false;
    found = vehicle->GetId();
    return true;
  });
  if (any) id = found;
  return any;
}

bool Person::LimitThrowTarget(eng::Vec3& point) const {
  if (!IsValid()) return false;
  const eng::Vec3 from = mPerson->mPosition;
  const eng::Vec3 d{point.x - from.x, point.y - from.y, point.z - from.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written as a negation so that a NaN length also returns false. Past this line the length is at
  // least 1300, so the division below cannot be by zero.
  if (!(length >= kPersonHandleThrowLimit)) return false;
  const float scale = kPersonHandleThrowPullBack / length;
  // With the person at the origin and a point at (2000, 0, 0) the scale is 0.475 and the point
  // becomes (1050, 0, 0). The direction is kept, height included.
  point = {point.x - d.x * scale, point.y - d.y * scale, point.z - d.z * scale};
  return true;
}

bool Person::LimitThrowTarget(float& x, float& y, float& z) const {
  // Works on a copy, so x, y and z change only when the point was really moved.
  eng::Vec3 point{x, y, z};
  if (!LimitThrowTarget(point)) return false;
  x = point.x;
  y = point.y;
  z = point.z;
  return true;
}
