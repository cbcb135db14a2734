// The scene script queries by name over a scene built in code with real persons, vehicles, plain
// objects, triggers, zones, waiting points and paths: names and the first-or-every rule, the unit
// tests of triggers and zones, the lists they fill, the waiting-point switches and their lines,
// the injured-person count, the handle's trigger, zone and path-start tests, the objects along a
// path and vehicle availability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/actors/ambient_polygon.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/actors/zone_prism.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/person_handle.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/scene/polygon.h"
#include "tests/game/commands/handle_world.h"

namespace {

// The square of the side from (x0, y0), at height 0.
std::vector<eng::Vec3> ScriptQuerySquare(float x0, float y0, float side) {
  return {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
}

class ScriptQueries : public handleworld::World {
 protected:
  void SetUp() override {
    handleworld::World::SetUp();
    Trigger::RegisterClass();
    VirtualObject::RegisterClass();
    EPath::RegisterClass();
  }

  static void SetPolygonPoints(Polygon& polygon, const std::vector<eng::Vec3>& points) {
    polygon.mRecordUndo = false;
    polygon.Clear();
    for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
  }
  // A trigger of the name over the points, its box from the prism, in the grid.
  Trigger* AddTrigger(const char16_t* name, const std::vector<eng::Vec3>& points) {
    auto* trigger = static_cast<Trigger*>(scene->AddActor(new Trigger(), false));
    trigger->SetName(name);
    SetPolygonPoints(*trigger->mPolygon, points);
    scene->mGrid.RemoveObject(trigger, true);
    SetBoxFromPrism(*trigger, *trigger->mPolygon, trigger->mHeight);
    scene->mGrid.AddObject(trigger);
    return trigger;
  }
  // A zone of the name over the points (it rebuilds its box and grid entry itself).
  VirtualObject* AddZone(const char16_t* name, const std::vector<eng::Vec3>& points) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(name);
    SetPolygonPoints(*zone->mPolygon, points);
    zone->Refresh();
    return zone;
  }
  EPath* AddPath(const char16_t* name, const std::vector<eng::Vec3>& points, int32_t type = EPath::kForward) {
    auto* path = static_cast<EPath*>(scene->AddActor(new EPath(), false));
    path->SetName(name);
    for (const eng::Vec3& point : points) path->mPoints.AddPoint(point, false);
    path->SetType(type);
    return path;
  }
  // A plain object with a box of the half size at the position, resting or driven by physics.
  EObject* AddPlainObject(const eng::Vec3& at, bool physicsActive, float half = 20.0f) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    MoveTo(*object, at, half);
    object->mPhysicsMode = physicsActive;
    return object;
  }
  // Moves a game object with its box and grid cells.
  void MoveTo(EGenericObject& object, const eng::Vec3& at, float half = 30.0f) {
    object.mPosition = at;
    scene->mGrid.RemoveObject(&object, true);
    object.SetBox(at - eng::Vec3{half, half, half}, at + eng::Vec3{half, half, half});
    scene->mGrid.AddObject(&object);
  }
  static std::vector<int32_t> IdsOf(const GenericObjectList& list) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.GetLength(); ++i) ids.push_back(list.Get(i) != nullptr ? list.Get(i)->GetId() : -9);
    return ids;
  }
};

// ---------------------------------------------------------------------------------------------
// Names and triggers

// Two triggers of one name: the switches reach both, the unit test reads only the lower
// identifier, the list names an object standing in both twice; names ignore case, null, empty and
// unknown names match nothing and leave the list alone.
TEST_F(ScriptQueries, TwoTriggersOfOneName) {
  Trigger* lower = AddTrigger(u"Gate", ScriptQuerySquare(0, 0, 1000));
  Trigger* upper = AddTrigger(u"gate", ScriptQuerySquare(800, 0, 1000));
  Trigger* other = AddTrigger(u"yard", ScriptQuerySquare(5000, 5000, 500));
  ASSERT_LT(lower->GetId(), upper->GetId());

  EXPECT_TRUE(GameScript::DisableTriggerByName("GATE"));
  EXPECT_FALSE(lower->mActive || upper->mActive);
  EXPECT_TRUE(other->mActive);
  EXPECT_TRUE(GameScript::EnableTriggerByName("gate"));
  EXPECT_TRUE(lower->mActive && upper->mActive);
  for (const char* name : {static_cast<const char*>(nullptr), "", "gat", "gates"}) {
    EXPECT_FALSE(GameScript::DisableTriggerByName(name)) << (name != nullptr ? name : "null");
    EXPECT_FALSE(GameScript::IsPointInTrigger(name, 100, 100)) << (name != nullptr ? name : "null");
  }
  EXPECT_TRUE(lower->mActive && upper->mActive);

  // A point only the second trigger holds.
  EXPECT_TRUE(GameScript::IsPointInTrigger("Gate", 1700, 500));
  EXPECT_FALSE(GameScript::IsPointInTrigger("Gate", 1900, 500));

  // A squad member only in the upper trigger: the first of the name does not hold it.
  EPerson* squad = AddSquad(2, {}, {1500, 500, 0});
  EXPECT_FALSE(GameScript::IsSquadUnitInTrigger("gate", GameScript::kQueryKinds));
  EXPECT_TRUE(GenericObject(squad).IsInTrigger("gate")) << "the handle's test walks every trigger of the name";
  MoveTo(*squad, {500, 500, 0});
  EXPECT_TRUE(GameScript::IsSquadUnitInTrigger("gate", GameScript::kQueryKinds));

  // One object in both, one in the lower only: the lists come trigger by trigger.
  EPerson* both = AddCivilian({900, 500, 0});
  GenericObjectList list;
  ASSERT_TRUE(GameScript::GetObjectsInTrigger("GATE", list, GameScript::kQueryKinds));
  std::vector<int32_t> ids = IdsOf(list);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{squad->GetId(), both->GetId(), both->GetId()}));
  EXPECT_EQ(IdsOf(list).back(), both->GetId()) << "the upper trigger's object comes last";

  // No match: false and the list as it was; a match with nobody inside empties it.
  EXPECT_FALSE(GameScript::GetObjectsInTrigger("nowhere", list, GameScript::kQueryKinds));
  EXPECT_EQ(list.GetLength(), 3);
  EXPECT_FALSE(GameScript::GetObjectsInTrigger(nullptr, list, GameScript::kQueryKinds));
  EXPECT_EQ(list.GetLength(), 3);
  EXPECT_TRUE(GameScript::GetObjectsInTrigger("yard", list, GameScript::kQueryKinds));
  EXPECT_EQ(list.GetLength(), 0);
}

// What counts as a squad unit or a civilian in a trigger, and the mask the caller gives.
TEST_F(ScriptQueries, SquadUnitsAndCiviliansInATrigger) {
  AddTrigger(u"square", ScriptQuerySquare(0, 0, 1000));
  EPerson* squad = AddSquad(2, {}, {500, 500, 0});
  struct Row {
    const char* what;
    std::function<void()> arrange;
    bool squadUnit;
    bool civilian;
    bool injuredCivilian;
  };
  EVehicle* car = nullptr;
  EPerson* civilian = nullptr;
  const Row rows[] = {
      {"a squad member", [] {}, true, false, false},
      {"a hidden squad member", [&] { squad->mFlags |= OF_HIDDEN; }, false, false, false},
      {"a civilian", [&] { civilian = AddCivilian({400, 400, 0}); }, false, true, false},
      {"an injured civilian", [&] { civilian->mInjuryState = 1; }, false, true, true},
      {"a hidden injured civilian", [&] { civilian->mFlags |= OF_HIDDEN; }, false, false, false},
      {"a civil car", [&] { car = AddVehicleOfType(26, {300, 300, 0}); }, false, true, true},
      {"a squad car", [&] { car->SetFunctionType(14); }, true, false, false},
      {"a squad car with a transport seat", [&] { car->SetTransportCapacity(1, true); }, true, true, true},
  };
  for (const Row& row : rows) {
    row.arrange();
    EXPECT_EQ(GameScript::IsSquadUnitInTrigger("SQUARE", GameScript::kQueryKinds), row.squadUnit) << row.what;
    EXPECT_EQ(GameScript::IsCivilianInTrigger("square", GameScript::kQueryKinds, false), row.civilian) << row.what;
    EXPECT_EQ(GameScript::IsCivilianInTrigger("square", GameScript::kQueryKinds, true), row.injuredCivilian)
        << row.what;
  }
  // The mask decides what the trigger sees: vehicles only.
  EXPECT_FALSE(GameScript::IsCivilianInTrigger("square", AK_PERSON, false));
  EXPECT_TRUE(GameScript::IsSquadUnitInTrigger("square", AK_VEHICLE));
  EXPECT_FALSE(GameScript::IsSquadUnitInTrigger("unknown", GameScript::kQueryKinds));
}

// ---------------------------------------------------------------------------------------------
// Zones

TEST_F(ScriptQueries, ZonesTestTheFirstOfTheNameAndListEvery) {
  VirtualObject* first = AddZone(u"harbour", ScriptQuerySquare(0, 0, 1000));
  VirtualObject* second = AddZone(u"Harbour", ScriptQuerySquare(2000, 0, 1000));
  ASSERT_LT(first->GetId(), second->GetId());
  EVehicle* vehicle = AddVehicleOfType(25, {500, 500, 0});
  struct Row {
    int32_t type;
    bool squadUnit;
    bool civilian;
  };
  for (const Row row : {Row{25, false, true}, Row{0, false, true}, Row{1, true, false}, Row{24, true, false},
                        Row{30, false, false}, Row{102, false, false}}) {
    vehicle->SetFunctionType(row.type);
    EXPECT_EQ(GameScript::IsSquadUnitInZone("HARBOUR"), row.squadUnit) << row.type;
    EXPECT_EQ(GameScript::IsCivilianInZone("harbour"), row.civilian) << row.type;
  }
  // Persons in the second zone are not seen by the first-of-the-name tests.
  MoveTo(*vehicle, {9000, 9000, 0});
  EPerson* squad = AddSquad(2, {}, {2500, 500, 0});
  EPerson* civilian = AddCivilian({2600, 600, 0});
  EXPECT_FALSE(GameScript::IsSquadUnitInZone("harbour"));
  EXPECT_FALSE(GameScript::IsCivilianInZone("harbour"));
  EXPECT_FALSE(GameScript::IsBurningInZone("harbour"));
  MoveTo(*squad, {400, 400, 0});
  MoveTo(*civilian, {600, 600, 0});
  EXPECT_TRUE(GameScript::IsSquadUnitInZone("harbour"));
  EXPECT_TRUE(GameScript::IsCivilianInZone("harbour"));
  squad->mFlags |= OF_HIDDEN;
  civilian->mFlags |= OF_HIDDEN;
  EXPECT_FALSE(GameScript::IsSquadUnitInZone("harbour"));
  EXPECT_FALSE(GameScript::IsCivilianInZone("harbour"));

  // Every zone of the name fills the list; the mask chooses the kinds.
  AddCivilian({2500, 500, 0});
  GenericObjectList list;
  ASSERT_TRUE(GameScript::GetObjectsInZone("harbour", list, AK_PERSON));
  EXPECT_EQ(list.GetLength(), 3);
  ASSERT_TRUE(GameScript::GetObjectsInZone("harbour", list, AK_VEHICLE));
  EXPECT_EQ(list.GetLength(), 0);
  list.SetSize(2);
  EXPECT_FALSE(GameScript::GetObjectsInZone("", list, AK_PERSON));
  EXPECT_EQ(list.GetLength(), 2);

  // A zone is active when divers may enter it.
  EXPECT_FALSE(GameScript::HasActiveZone());
  TerrainClass diving;
  diving.SetColumn(7, 1.0f);
  const_cast<TerrainClass&>(second->GetTerrainClass()) = diving;
  EXPECT_TRUE(GameScript::HasActiveZone());
}

// ---------------------------------------------------------------------------------------------
// Liquids, ambient polygons and fires

TEST_F(ScriptQueries, LiquidsAmbientPolygonsAndFires) {
  Liquid::RegisterClass();
  AmbientPolygon::RegisterClass();
  auto* sea = static_cast<Liquid*>(scene->AddActor(new Liquid(), false));
  sea->SetName(u"Sea");
  auto* otherSea = static_cast<Liquid*>(scene->AddActor(new Liquid(), false));
  otherSea->SetName(u"sea");
  auto* lake = static_cast<Liquid*>(scene->AddActor(new Liquid(), false));
  lake->SetName(u"lake");
  EXPECT_TRUE(GameScript::HideLiquid("SEA"));
  EXPECT_FALSE(sea->IsActive() || otherSea->IsActive());
  EXPECT_TRUE(lake->IsActive());
  EXPECT_FALSE(GameScript::ShowLiquid("ocean"));
  EXPECT_FALSE(GameScript::ShowLiquid(nullptr));
  EXPECT_FALSE(sea->IsActive());
  EXPECT_TRUE(GameScript::ShowLiquid("sea"));
  EXPECT_TRUE(sea->IsActive() && otherSea->IsActive());

  // Only the first ambient polygon of the name leaves the scene.
  auto* beach = static_cast<AmbientPolygon*>(scene->AddActor(new AmbientPolygon(), false));
  beach->SetName(u"Beach");
  auto* otherBeach = static_cast<AmbientPolygon*>(scene->AddActor(new AmbientPolygon(), false));
  otherBeach->SetName(u"beach");
  const int32_t beachId = beach->GetId();
  GameScript::SetAmbientVolume("beach", 0.5f);  // no ambient sounds here: nothing to set
  GameScript::RemoveAmbientPolygon("nowhere");
  GameScript::RemoveAmbientPolygon(nullptr);
  EXPECT_EQ(scene->FindAmbientPolygon(beachId), beach);
  GameScript::RemoveAmbientPolygon("BEACH");
  EXPECT_EQ(scene->FindAmbientPolygon(beachId), nullptr);
  EXPECT_EQ(scene->FindAmbientPolygon(otherBeach->GetId()), otherBeach);

  // A burning crate in a zone, until every fire is put out.
  AddZone(u"Yard", ScriptQuerySquare(0, 0, 1000));
  EObject* crate = AddPlainObject({500, 500, 0}, false);
  auto* fire = new EFireObject(eng::Point(crate->mPosition), 50.0f, 100.0f, "Standard");
  scene->AddActor(fire, true);
  fire->mOwner = crate;
  crate->mFireObjects.push_back(fire);
  fire->mBurning = true;
  EXPECT_TRUE(GameScript::IsBurningInZone("yard"));
  EXPECT_FALSE(GameScript::IsBurningInZone("lawn"));
  GameScript::ExtinguishAllFires();
  EXPECT_FALSE(fire->mBurning);
  EXPECT_FALSE(GameScript::IsBurningInZone("yard"));
}

// ---------------------------------------------------------------------------------------------
// Waiting points

TEST_F(ScriptQueries, WaitingPointSwitchesPrintOneLinePerMatch) {
  WaitingPoint* a = AddWaitingPoint(WaitingPoint::WT_TFMB_LANDING, {0, 0, 0});
  WaitingPoint* b = AddWaitingPoint(WaitingPoint::WT_FMB_LANDING, {1000, 0, 0});
  a->SetName(u"Pier");
  b->SetName(u"pier");
  size_t mark = console.Lines().size();
  EXPECT_FALSE(GameScript::DeactivateWaitingPoint("jetty"));
  EXPECT_FALSE(GameScript::ActivateWaitingPoint(nullptr));
  EXPECT_TRUE(LinesSince(mark).empty());
  EXPECT_TRUE(a->mActive && b->mActive);

  EXPECT_TRUE(GameScript::HasActiveWaitingPoint(true));
  EXPECT_TRUE(GameScript::HasActiveWaitingPoint(false));
  EXPECT_TRUE(GameScript::DeactivateWaitingPoint("PIER"));
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"WaitingPoint PIER deactivated", "WaitingPoint PIER deactivated"}));
  EXPECT_FALSE(a->mActive || b->mActive);
  EXPECT_FALSE(GameScript::HasActiveWaitingPoint(true));
  EXPECT_FALSE(GameScript::HasActiveWaitingPoint(false));

  b->SetName(u"other");
  mark = console.Lines().size();
  EXPECT_TRUE(GameScript::ActivateWaitingPoint("pier"));
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"WaitingPoint pier activated"}));
  EXPECT_TRUE(a->mActive);
  EXPECT_FALSE(b->mActive);
  EXPECT_TRUE(GameScript::HasActiveWaitingPoint(true));
  EXPECT_FALSE(GameScript::HasActiveWaitingPoint(false));
}

// ---------------------------------------------------------------------------------------------
// Counts

TEST_F(ScriptQueries, InjuredPersonsInSquadVehiclesCountOnlyInTheRescueHelicopter) {
  EVehicle* civil = AddVehicleOfType(26, {5000, 0, 0});
  EVehicle* ambulance = AddVehicleOfType(3, {6000, 0, 0});
  EVehicle* helicopter = AddVehicleOfType(102, {7000, 0, 0});
  struct Row {
    const char* what;
    int32_t role;
    int32_t injury;
    EVehicle* vehicle;
    int counted;      // with the dead
    int countedLive;  // without them
  };
  const Row rows[] = {
      {"unhurt on foot", PRT_CIVILIAN, 0, nullptr, 0, 0},
      {"injured on foot", PRT_CIVILIAN, 1, nullptr, 1, 1},
      {"dead on foot", PRT_CIVILIAN, 3, nullptr, 1, 0},
      {"injured squad member", PRT_SQUAD, 2, nullptr, 1, 1},
      {"injured animal", PRT_ANIMAL, 1, nullptr, 0, 0},
      {"injured in a civil car", PRT_CIVILIAN, 1, civil, 1, 1},
      {"injured in an ambulance", PRT_CIVILIAN, 1, ambulance, 0, 0},
      {"dead in an ambulance", PRT_CIVILIAN, 3, ambulance, 0, 0},
      {"injured in the rescue helicopter", PRT_CIVILIAN, 1, helicopter, 1, 1},
      {"dead in the rescue helicopter", PRT_CIVILIAN, 3, helicopter, 1, 0},
  };
  for (const Row& row : rows) {
    EPerson* person = AddRole(row.role, 0, {});
    person->mInjuryState = row.injury;
    if (row.vehicle != nullptr) person->SetVehicleId(row.vehicle->GetId());
    EXPECT_EQ(GameScript::CountInjuredPersons(false), row.counted) << row.what;
    EXPECT_EQ(GameScript::CountInjuredPersons(true), row.countedLive) << row.what;
    scene->RemoveActor(person);
  }
  // A vehicle that has left the scene counts as none.
  EPerson* person = AddCivilian();
  person->mInjuryState = 2;
  person->SetVehicleId(ambulance->GetId());
  EXPECT_EQ(GameScript::CountInjuredPersons(false), 0);
  scene->RemoveActor(ambulance);
  EXPECT_EQ(GameScript::CountInjuredPersons(false), 1);
}

TEST_F(ScriptQueries, FlagCountsFirefightersAndBridgePoints) {
  EPerson* gloves = AddSquad(1, {"Extinguish", "GetShears"});
  EPerson* mask = AddSquad(1, {"Extinguish", "GetShears"});
  mask->mResistance[IR_FIRE] = 4000.0f;
  AddSquad(1, {"Extinguish"});
  EPerson* second = AddSquad(1, {"GetShears", "Extinguish"});
  gloves->mFlags = 0x5;
  mask->mFlags = 0x4;
  AddVehicleOfType(14)->mFlags = 0x8;
  EXPECT_EQ(GameScript::CountObjectsWithFlags(0x4), 2);
  EXPECT_EQ(GameScript::CountObjectsWithFlags(0x9), 2);
  EXPECT_EQ(GameScript::CountObjectsWithFlags(0x10), 0);

  PersonList list;
  list.SetSize(5);
  EXPECT_EQ(&GameScript::GetFirefightersWithGloves(list), &list);
  ASSERT_EQ(list.GetLength(), 2);
  EXPECT_EQ(list.Get(0)->mPerson, gloves);
  EXPECT_EQ(list.Get(1)->mPerson, second);

  EXPECT_FALSE(GameScript::HasFreeBridgeInstallPoint());
  auto* point = static_cast<BridgeInstallPoint*>(scene->AddActor(new BridgeInstallPoint(), false));
  EXPECT_TRUE(GameScript::HasFreeBridgeInstallPoint());
  point->mInstalled = true;
  EXPECT_FALSE(GameScript::HasFreeBridgeInstallPoint());
  point->mInstalled = false;
  point->mBarricadesActive = true;
  EXPECT_FALSE(GameScript::HasFreeBridgeInstallPoint());
}

// ---------------------------------------------------------------------------------------------
// The handle's tests

TEST_F(ScriptQueries, HandleTriggerTestsRefreshOrReadTheLastList) {
  Trigger* trigger = AddTrigger(u"Door", ScriptQuerySquare(0, 0, 1000));
  VirtualObject* zone = AddZone(u"Lawn", ScriptQuerySquare(0, 0, 1000));
  EPerson* person = AddCivilian({500, 500, 0});
  GenericObject handle(person);

  // Only a trigger answers IsInTriggerObject.
  const GameObject triggerHandle(trigger);
  const GameObject zoneHandle(zone);
  const GameObject personHandle(person);
  const GameObject empty;
  EXPECT_TRUE(handle.IsInTriggerObject(&triggerHandle));
  const GenericObject triggerAsObject{GameObject(trigger)};
  EXPECT_TRUE(handle.IsInTriggerObject(&triggerAsObject)) << "any handle that names the trigger";
  EXPECT_FALSE(handle.IsInTriggerObject(&zoneHandle));
  EXPECT_FALSE(handle.IsInTriggerObject(&personHandle));
  EXPECT_FALSE(handle.IsInTriggerObject(&empty));
  EXPECT_FALSE(handle.IsInTriggerObject(nullptr));

  // WasInTrigger keeps the last refresh's answer until something refreshes the trigger.
  EXPECT_TRUE(handle.IsInTrigger("door"));
  MoveTo(*person, {3000, 3000, 0});
  EXPECT_TRUE(handle.WasInTrigger("DOOR"));
  EXPECT_FALSE(handle.IsInTrigger("door"));
  EXPECT_FALSE(handle.WasInTrigger("door"));
  MoveTo(*person, {500, 500, 0});
  EXPECT_FALSE(handle.WasInTrigger("door"));
  EXPECT_TRUE(GameScript::IsCivilianInTrigger("door", GameScript::kQueryKinds, false));
  EXPECT_TRUE(handle.WasInTrigger("door")) << "refreshed by the script function";
  EXPECT_FALSE(handle.WasInTrigger("lawn")) << "a zone is no trigger";

  // Zones refresh with the object's own kind.
  EXPECT_TRUE(handle.IsInZone("LAWN"));
  EXPECT_FALSE(handle.IsInZone("door"));
  EObject* crate = AddPlainObject({450, 450, 0}, false);
  EXPECT_TRUE(GenericObject(crate).IsInZone("lawn"));
  EXPECT_FALSE(GenericObject(crate).IsInTrigger(nullptr));

  // An invalid handle answers false to all of them.
  EPerson* leaving = AddCivilian({500, 500, 0});
  GenericObject gone(leaving);
  scene->RemoveActor(leaving);
  EXPECT_FALSE(gone.IsInTrigger("door") || gone.WasInTrigger("door") || gone.IsInTriggerObject(&triggerHandle) ||
               gone.IsInZone("lawn") || gone.IsNearPathStart("door", 1e9f));
}

// The lane a unit starts from: in point order when it runs forward on a Forward path or backward
// on a Backward one, else the other lane, whose first point lies at the centre line's end.
TEST_F(ScriptQueries, IsNearPathStartChoosesTheLaneByBothDirections) {
  EPath* path = AddPath(u"Road", {{0, 0, 0}, {2000, 0, 0}});
  ASSERT_GE(path->GetPointList()->GetPointCount(), 2);
  const eng::Vec3 orderStart = path->GetPointList()->GetPoint(0)->Position();
  const eng::Vec3 otherStart = path->GetOtherPointList()->GetPoint(0)->Position();
  ASSERT_LT(std::fabs(orderStart.x), 1.0f);
  ASSERT_GT(otherStart.x, 1999.0f);
  EPerson* person = AddCivilian(orderStart);
  GenericObject handle(person);
  struct Row {
    bool objectForward;
    int32_t pathType;
    bool nearOrderStart;
  };
  for (const Row row : {Row{true, EPath::kForward, true}, Row{false, EPath::kBackward, true},
                        Row{false, EPath::kForward, false}, Row{true, EPath::kBackward, false},
                        Row{true, EPath::kLoop, false}, Row{false, EPath::kPingPong, false}}) {
    person->mPathMode = row.objectForward;
    path->mType = row.pathType;
    MoveTo(*person, orderStart);
    EXPECT_EQ(handle.IsNearPathStart("road", 10.0f), row.nearOrderStart) << row.objectForward << row.pathType;
    MoveTo(*person, otherStart + eng::Vec3{6.0f, 8.0f, 500.0f});
    EXPECT_EQ(handle.IsNearPathStart("ROAD", 10.0f), !row.nearOrderStart) << "height plays no part";
    EXPECT_FALSE(handle.IsNearPathStart("road", 9.9f));
  }
  EXPECT_FALSE(handle.IsNearPathStart("street", 1e9f));
  EXPECT_FALSE(handle.IsNearPathStart(nullptr, 1e9f));

  // A path without points: no start to be near, and nothing read.
  AddPath(u"Empty", {});
  person->mPathMode = true;
  EXPECT_FALSE(handle.IsNearPathStart("empty", 1e9f));
  person->mPathMode = false;
  EXPECT_FALSE(handle.IsNearPathStart("empty", 1e9f));
}

// ---------------------------------------------------------------------------------------------
// Objects along a path

TEST_F(ScriptQueries, ObjectsAlongAPathLastCollectedFirstWithoutRestingPlainObjects) {
  // Two segments: (0,0)-(2000,0), then (2000,0)-(2000,2000). The squares reach 1200 from the
  // middle of each.
  AddPath(u"Parade", {{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}});
  EPerson* walker = AddCivilian({100, 100, 0});
  EVehicle* car = AddVehicleOfType(26, {1500, -300, 0});
  EObject* rolling = AddPlainObject({2100, 1900, 0}, true);
  AddPlainObject({500, 0, 0}, false);
  AddCivilian({-5000, 0, 0});
  GenericObjectList list;
  list.SetSize(1);
  ASSERT_TRUE(GameScript::GetObjectsAlongPath("parade", list));
  const std::vector<int32_t> ids = IdsOf(list);
  // Each object once although the two squares overlap; the second segment's own object last
  // collected, so first in the list.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids.front(), rolling->GetId());
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int32_t> expected{walker->GetId(), car->GetId(), rolling->GetId()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);

  // Nothing near: true, the list untouched; an unknown or empty name: false.
  AddPath(u"Lonely", {{10000, 10000, 0}, {11000, 10000, 0}});
  EXPECT_TRUE(GameScript::GetObjectsAlongPath("LONELY", list));
  EXPECT_EQ(list.GetLength(), 3);
  EXPECT_FALSE(GameScript::GetObjectsAlongPath("nowhere", list));
  EXPECT_FALSE(GameScript::GetObjectsAlongPath("", list));
  EXPECT_EQ(list.GetLength(), 3);
}

// ---------------------------------------------------------------------------------------------
// Vehicle availability

TEST_F(ScriptQueries, VehicleAvailabilityNeedsAUsableVehicleWithTheSeats) {
  EVehicle* vehicle = AddVehicleOfType(14);
  vehicle->SetPassengerCapacity(3, true);
  vehicle->SetTransportCapacity(1, true);
  struct Row {
    const char* what;
    std::function<void()> arrange;
    bool any;    // HasVehicleOfType(14, 2, 1)
    bool squad;  // HasSquadVehicleOfType(14, 2, 1)
  };
  const Row rows[] = {
      {"usable", [] {}, true, true},
      {"hidden", [&] { vehicle->Hide(); }, false, false},
      {"shown again", [&] { vehicle->Show(); }, true, true},
      {"hidden flag bit", [&] { vehicle->mFlags |= OF_HIDDEN; }, false, false},
      {"flag bit cleared", [&] { vehicle->mFlags &= ~OF_HIDDEN; }, true, true},
      {"destroyed", [&] { vehicle->mSmoking = true; }, false, false},
      {"repaired", [&] { vehicle->mSmoking = false; }, true, true},
      {"two passenger seats taken",
       [&] { vehicle->mPassengers = {AddCivilian()->GetId(), AddCivilian()->GetId(), 0}; }, false, false},
      {"one freed", [&] { vehicle->mPassengers[1] = 0; }, true, true},
      {"the transport seat taken", [&] { vehicle->mTransported = {AddCivilian()->GetId()}; }, false, false},
  };
  for (const Row& row : rows) {
    row.arrange();
    EXPECT_EQ(GameScript::HasVehicleOfType(14, 2, 1), row.any) << row.what;
    EXPECT_EQ(GameScript::HasSquadVehicleOfType(14, 2, 1), row.squad) << row.what;
  }
  vehicle->mTransported = {0};
  EXPECT_TRUE(GameScript::HasVehicleOfTypes2(3, 14, 2, 1));
  EXPECT_TRUE(GameScript::HasVehicleOfTypes3(3, 4, 14, 0, 0));
  EXPECT_TRUE(GameScript::HasSquadVehicleOfTypes4(1, 2, 3, 14, 2, 1));
  EXPECT_FALSE(GameScript::HasVehicleOfTypes4(1, 2, 3, 4, 0, 0));
  EXPECT_FALSE(GameScript::HasVehicleOfType(14, 3, 0)) << "one passenger seat is taken";

  // A civil vehicle is found by the general search only.
  AddVehicleOfType(26)->SetPassengerCapacity(4, true);
  EXPECT_TRUE(GameScript::HasVehicleOfType(26, 4, 0));
  EXPECT_FALSE(GameScript::HasSquadVehicleOfType(26, 0, 0));
  EXPECT_FALSE(GameScript::HasSquadVehicleOfTypes2(26, 27, 0, 0));
  EXPECT_TRUE(GameScript::HasSquadVehicleOfTypes3(26, 27, 14, 0, 0));
}

}  // namespace
