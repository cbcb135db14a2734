// The script functions on liquids, waiting points, ambient polygons, fires, bridge install points
// and enterable houses, the scene-wide counts of objects and persons, and vehicle availability.
#include <initializer_list>

#include "audio/ambient.h"
#include "baselib/console.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/liquid.h"
#include "game/actors/waiting_point.h"
#include "game/commands/game_script.h"
#include "game/commands/handle_list.h"
#include "game/commands/named_actors.h"
#include "game/commands/person_handle.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/vehicles/vehicle.h"
#include "game/scene/escene.h"

namespace {

// The injury state of the dead.
constexpr int32_t kScriptDeadInjuryState = 3;
// Persons in a squad vehicle of this function type (the rope-rescue helicopter) still count as
// injured persons to be cared for.
constexpr int32_t kScriptRescueHelicopterType = 102;

// Calls visit(actor) for every actor of the scene's registry.
template <class Visit>
void ScriptEachActor(ActorRegistry EScene::*registry, Visit visit) {
  EScene* scene = EScene::Get();
  // Without a scene no visitor runs, so a count built on this walk stays 0 and a search stays
  // false. Visitors may therefore use the current scene without a null check of their own.
  if (scene == nullptr) return;
  const ActorRegistry& actors = scene->*registry;
  // The next node is read from the current one after visit returns, so a visitor must leave the
  // visited actor in the registry.
  for (auto* node = actors.First(); node != nullptr; node = actors.Next(node))
    if (node->mValue != nullptr) visit(*node->mValue);
}

// Whether one actor of the scene's registry passes the test.
template <class Test>
bool ScriptAnyActor(ActorRegistry EScene::*registry, Test test) {
  bool found = false;
  // Once found is true the short circuit skips the test, though the walk still runs to the end of
  // the registry.
  ScriptEachActor(registry, [&](Actor& actor) { found = found || test(actor); });
  return found;
}

bool ScriptShowLiquids(const char* name, bool shown) {
  // The visitor returns nothing, so the answer comes from the number of matches that Each reports,
  // not from how many casts succeeded.
  return NamedActors(&EScene::mLiquids, name).Each([shown](Actor& actor) {
    if (auto* liquid = static_cast<Liquid*>(Actor::AsKind(&actor, AK_LIQUID))) liquid->SetActive(shown);
  }) > 0;
}

bool ScriptSwitchWaitingPoints(const char* name, bool active) {
  return NamedActors(&EScene::mWaitingPoints, name).Each([name, active](Actor& actor) {
    auto* point = static_cast<WaitingPoint*>(Actor::AsKind(&actor, AK_WAITING_POINT));
    if (point == nullptr) return;
    point->SetActive(active);
    // Prints the name as the caller wrote it, which may differ in case from the actor's own. A
    // null name cannot reach this line because NamedActors matches nothing for it.
    BLConsolePrintf("WaitingPoint %s %s", name, active ? "activated" : "deactivated");
  }) > 0;
}

// A usable vehicle of the registry with one of the types and at least the free seats.
bool ScriptHasVehicle(ActorRegistry EScene::*registry, std::initializer_list<int32_t> types, int32_t passengers,
                      int32_t transport) {
  // Type, passenger seats and transport seats must all fit the same vehicle. With passengers 1 and
  // transport 1, a vehicle with 3 free passenger seats and no transport seat fails, and a second
  // one with just a transport seat does not make up for it.
  return ScriptAnyActor(registry, [&](Actor& actor) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(Actor::AsKind(&actor, AK_VEHICLE));
    if (vehicle == nullptr || vehicle->IsHidden() || EGenericObject::IsObjectHidden(*vehicle) || vehicle->mSmoking)
      return false;
    bool typed = false;
    // The types are alternatives, so their order has no effect and a type given twice changes
    // nothing.
    for (int32_t type : types) typed = typed || vehicle->GetVehicleFunctionType() == type;
    return typed && vehicle->GetFreePassengerSeats() >= passengers && vehicle->GetFreeTransportSeats() >= transport;
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Liquids, waiting points and ambient polygons

bool GameScript::ShowLiquid(const char* name) { return ScriptShowLiquids(name, true); }
bool GameScript::HideLiquid(const char* name) { return ScriptShowLiquids(name, false); }

bool GameScript::ActivateWaitingPoint(const char* name) { return ScriptSwitchWaitingPoints(name, true); }
bool GameScript::DeactivateWaitingPoint(const char* name) { return ScriptSwitchWaitingPoints(name, false); }

bool GameScript::HasActiveWaitingPoint(bool tfmbLanding) {
  const int32_t type = tfmbLanding ? WaitingPoint::WT_TFMB_LANDING : WaitingPoint::WT_FMB_LANDING;
  return ScriptAnyActor(&EScene::mWaitingPoints, [type](Actor& actor) {
    const auto* point = static_cast<const WaitingPoint*>(Actor::AsKind(&actor, AK_WAITING_POINT));
    return point != nullptr && point->mActive && point->mType == type;
  });
}

void GameScript::RemoveAmbientPolygon(const char* name) {
  // With several polygons of the name, one call removes just the one of the lowest identifier.
  Actor* polygon = Actor::AsKind(NamedActors(&EScene::mAmbientPolygons, name).First(), AK_AMBIENT_POLYGON);
  if (polygon == nullptr) return;
  // Needs no null check: a polygon can be found only when there is a scene.
  EScene* scene = EScene::Get();
  scene->RemoveActor(polygon);
  // Comes after the removal so that the areas are rebuilt from the polygons that are left.
  scene->RebuildAmbientPolygons();
}

void GameScript::SetAmbientVolume(const char* name, float value) {
  const auto* polygon = static_cast<const AmbientPolygon*>(
      Actor::AsKind(NamedActors(&EScene::mAmbientPolygons, name).First(), AK_AMBIENT_POLYGON));
  EScene* scene = EScene::Get();
  // The polygon test stands first because it also proves that there is a scene; swapped,
  // mAmbientSound could be read through a null pointer. The polygon serves just to look up the
  // sound name that the volume is set by.
  if (polygon != nullptr && scene->mAmbientSound) scene->mAmbientSound->SetVolume(polygon->mSoundName, value);
}

// ---------------------------------------------------------------------------------------------
// Fires, bridges and houses

void GameScript::ExtinguishAllFires() {
  ScriptEachActor(&EScene::mFireObjects, [](Actor& actor) {
    if (auto* fire = static_cast<EFireObject*>(Actor::AsKind(&actor, AK_FIRE_OBJECT))) fire->Extinguish();
  });
}

bool GameScript::HasFreeBridgeInstallPoint() {
  return ScriptAnyActor(&EScene::mBridgeInstallPoints, [](Actor& actor) {
    const auto* point = static_cast<const BridgeInstallPoint*>(Actor::AsKind(&actor, AK_BRIDGE_INSTALL_POINT));
    return point != nullptr && !point->mBarricadesActive && !point->mInstalled;
  });
}

bool GameScript::HasRaisedEntranceOpenHouse() {
  return ScriptAnyActor(&EScene::mOpenHouses, [](Actor& actor) {
    // dynamic_cast gives null for a null pointer or an unrelated type, so the null test must stay
    // ahead of the member calls.
    const auto* house = dynamic_cast<const EOpenHouse*>(Actor::AsKind(&actor, AK_OPEN_HOUSE));
    return house != nullptr && !house->IsHidden() && !EGenericObject::IsObjectHidden(*house) &&
           !house->IsSmokingVehicle() && !house->HasGroundEntrance();
  });
}

// ---------------------------------------------------------------------------------------------
// Counts and searches

int GameScript::CountObjectsWithFlags(uint32_t mask) {
  int count = 0;
  ScriptEachActor(&EScene::mGenericObjects, [mask, &count](Actor& actor) {
    const EGenericObject* object = AsGameObject(&actor);
    // One shared bit is enough, and an object counts once however many it shares. With mask 0x30,
    // flags 0x10 and flags 0x30 add 1 each and flags 0x40 add nothing; a mask of 0 gives 0.
    if (object != nullptr && (object->mFlags & mask) != 0) ++count;
  });
  return count;
}

int GameScript::CountInjuredPersons(bool leaveOutDead) {
  // May be null here; it is used inside the visitor alone, which does not run without a scene.
  const EScene* scene = EScene::Get();
  int count = 0;
  ScriptEachActor(&EScene::mPersons, [&](Actor& actor) {
    const EPerson* person = ToPerson(&actor);
    // Injury states of 0 and below count as unhurt. The dead, at state 3, pass this line and are
    // dropped by the next one when leaveOutDead is set.
    if (person == nullptr || person->GetRoleType() == PRT_ANIMAL || person->mInjuryState <= 0) return;
    if (leaveOutDead && person->mInjuryState == kScriptDeadInjuryState) return;
    // A vehicle that has left the scene counts as none.
    const auto* vehicle =
        dynamic_cast<const EVehicle*>(Actor::AsKind(scene->FindActor(person->GetVehicleId()), AK_VEHICLE));
    // Persons on foot or in a civil vehicle go on to the count. Of the squad vehicles, type 102
    // lets its injured count, while a person in one of type 5, for example, is left out.
    if (vehicle != nullptr && !vehicle->IsCivil() && vehicle->GetVehicleFunctionType() != kScriptRescueHelicopterType)
      return;
    ++count;
  });
  return count;
}

PersonList& GameScript::GetFirefightersWithGloves(PersonList& list) {
  // Cleared before the walk, so the caller's old entries are gone even when there is no scene or
  // nobody qualifies.
  list.Clear();
  ScriptEachActor(&EScene::mPersons, [&list](Actor& actor) {
    EPerson* person = ToPerson(&actor);
    if (person != nullptr && person->IsFirefighterWithGloves()) list.Add(Person(person));
  });
  return list;
}

// ---------------------------------------------------------------------------------------------
// Vehicle availability

bool GameScript::HasVehicleOfType(int32_t type, int32_t passengers, int32_t transport) {
  // The braced list is a temporary that lasts until the call returns, which is enough because
  // ScriptHasVehicle finishes its walk before returning and keeps no reference to it.
  return ScriptHasVehicle(&EScene::mVehicles, {type}, passengers, transport);
}
bool GameScript::HasVehicleOfTypes2(int32_t type1, int32_t type2, int32_t passengers, int32_t transport) {
  return ScriptHasVehicle(&EScene::mVehicles, {type1, type2}, passengers, transport);
}
bool GameScript::HasVehicleOfTypes3(int32_t type1, int32_t type2, int32_t type3, int32_t passengers,
                                    int32_t transport) {
  return ScriptHasVehicle(&EScene::mVehicles, {type1, type2, type3}, passengers, transport);
}
bool GameScript::HasVehicleOfTypes4(int32_t type1, int32_t type2, int32_t type3, int32_t type4, int32_t passengers,
                                    int32_t transport) {
  return ScriptHasVehicle(&EScene::mVehicles, {type1, type2, type3, type4}, passengers, transport);
}
bool GameScript::HasSquadVehicleOfType(int32_t type, int32_t passengers, int32_t transport) {
  // Walking mSquadVehicles in place of mVehicles is the whole difference from the plain forms; the
  // hidden, smoking, type and seat tests are shared.
  return ScriptHasVehicle(&EScene::mSquadVehicles, {type}, passengers, transport);
}
bool GameScript::HasSquadVehicleOfTypes2(int32_t type1, int32_t type2, int32_t passengers, int32_t transport) {
  return ScriptHasVehicle(&EScene::mSquadVehicles, {type1, type2}, passengers, transport);
}
bool GameScript::HasSquadVehicleOfTypes3(int32_t type1, int32_t type2, int32_t type3, int32_t passengers,
                                         int32_t transport) {
  return ScriptHasVehicle(&EScene::mSquadVehicles, {type1, type2, type3}, passengers, transport);
}
bool GameScript::HasSquadVehicleOfTypes4(int32_t type1, int32_t type2, int32_t type3, int32_t type4,
                                         int32_t passengers, int32_t transport) {
  return ScriptHasVehicle(&EScene::mSquadVehicles, {type1, type2, type3, type4}, passengers, transport);
}
