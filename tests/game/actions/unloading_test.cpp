// Carriers setting persons down, the evacuation transport's unloading, boats landing their
// passengers and the diver's dive, over the unit actions' world with a route finder whose free
// places and collisions the tests answer, a landing stage, "area_*" zones and a diving zone of a
// terrain class with a "diver" value.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "engine/timer.h"
#include "game/actions/lift_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/scene/polygon.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_transevac.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr const char16_t* kUnloadTeamFile = u"mod:Prototypes/Persons/Squad/paramedics01.zqp";
constexpr const char16_t* kUnloadCarryingFile = u"mod:Prototypes/Persons/Squad/paramedics01_injured.zqp";

// Free places as the test queues them (true: the point moves by `step`), then always free;
// collisions as many times as asked.
class UnloadRoutes : public SceneRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    asked.push_back({radius, margin, flags});
    bool found = true;
    if (!answers.empty()) {
      found = answers.front();
      answers.pop_front();
    }
    if (found) point = point + step;
    return found;
  }
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)position;
    (void)rotation;
    (void)flags;
    (void)margin;
    if (collisions <= 0) return false;
    --collisions;
    return true;
  }
  struct Search {
    float radius;
    float margin;
    int32_t flags;
  };
  mutable std::deque<bool> answers;
  mutable std::vector<Search> asked;
  mutable int collisions = 0;
  eng::Vec3 step{0.0f, 0.0f, 0.0f};
};

class UnloadPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

class UnloadMission : public unitactiontest::HintMission {
 public:
  void OnBoatEmptied(EGenericObject* boat) override { emptied.push_back(boat != nullptr ? boat->GetId() : -1); }
  std::vector<int32_t> emptied;
};

class UnloadTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    (void)r;
    (void)g;
    (void)b;
    messages.push_back({BLString(text).GetText(), player});
  }
  std::vector<std::pair<std::string, int>> messages;
};

class UnloadClock : public eng::Clock {
 public:
  double Now() const override { return now; }
  double now = 100.0;
};

class Unloading : public unitactiontest::World, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    World::SetUp();
    VirtualObject::RegisterClass();
    WaitingPoint::RegisterClass();
    SetSceneRouteFinder(&routes);
    SetPrototypeLookup(&lookup);
    SetActionMessageTicker(&ticker);
    EActionEmptyBoat::SetHintClock(&clock);
    cursorSession.mission = &mission;
    folder = testsupport::MakeTempFolder("zun-unloading");
    SetRecordFolder(folder);
    device = std::make_unique<FSDeviceLocal>();
    terrains = TerrainClassRegistry::Create();
    Store("terrain.xml",
          "<terrains><terrain name=\"Diver\"><diver value=\"1\"/></terrain>"
          "<terrain name=\"Land\"><diver value=\"0\"/></terrain></terrains>");
    ASSERT_TRUE(terrains->Load(Name("terrain.xml").GetText()));
  }
  void TearDown() override {
    scene.reset();
    TerrainClassRegistry::Destroy();
    device.reset();
    EActionEmptyBoat::SetHintClock(nullptr);
    SetActionMessageTicker(nullptr);
    SetPrototypeLookup(nullptr);
    World::TearDown();
    testsupport::RemoveTree(folder);
  }

  PersonPrototype* Kind(std::vector<const char*> animations, std::vector<const char*> commands, int32_t squadType = 0,
                        int32_t gender = 0) {
    personworld::PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.squadType = squadType;
    traits.gender = gender;
    traits.animations = std::move(animations);
    traits.commands = std::move(commands);
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Unit(PersonPrototype* kind, const eng::Vec3& at = {0, 200, 0}) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(PRT_SQUAD, true);
    return person;
  }
  // The carrier takes the person along.
  static void Carry(EPerson& carrier, EPerson& person, bool hide = false) {
    carrier.AttachObject(&person);
    person.SetContainer(&carrier, hide);
  }
  EVehicle* Car(int32_t type, const eng::Vec3& at = {}, int32_t passengers = 4, int32_t transports = 4) {
    vehicleKinds.push_back(vehicleworld::MakeVehiclePrototype(
        vehicleworld::VehicleTraits().TaskType(type).Passengers(passengers).Transports(transports)));
    return AddVehicle(vehicleKinds.back().get(), at);
  }
  // A zone of the terrain class over the square from (x0, y0) of the size, from `bottom` up
  // by 300, named when a name is given.
  VirtualObject* Zone(const char* terrain, float x0, float y0, float size, float bottom = -300.0f,
                      const char* name = nullptr) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->AddTerrainClass(terrain);
    if (name != nullptr) zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, bottom}, eng::Vec3{x0 + size, y0, bottom},
                               eng::Vec3{x0 + size, y0 + size, bottom}, eng::Vec3{x0, y0 + size, bottom}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 300.0f;
    zone->Refresh();
    return zone;
  }
  // A plain object with a box of the size standing at the point.
  EObject* Wreck(const char* name, const eng::Vec3& at, float size = 100.0f, float height = 50.0f) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->SetName(BLString(name).ToWide());
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z + height * 0.5f, 1.0f}, size * 0.5f, size * 0.5f, height);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{size * 0.5f, size * 0.5f, 0.0f}, at + eng::Vec3{size * 0.5f, size * 0.5f, height});
    scene->mGrid.AddObject(object);
    object->Show();
    return object;
  }
  bool PrintedCount(const std::string& line, int count) {
    int n = 0;
    for (const std::string& printed : console.Lines())
      if (printed.find(line) != std::string::npos) ++n;
    return n == count;
  }

  UnloadRoutes routes;
  UnloadPrototypes lookup;
  UnloadMission mission;
  UnloadTicker ticker;
  UnloadClock clock;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<VehiclePrototype>> vehicleKinds;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  TerrainClassRegistry* terrains = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Setting a carried person down

// A diver carrying a rescued person who walks on land gets the unload in front of his orders,
// only once however often his walk is updated; it lays the person 50 ahead (turned with the
// diver) and ends his remaining orders.
TEST_F(Unloading, ADiverAshoreLaysThePersonAheadOnceAndEndsHisOrders) {
  EPerson* diver = Unit(Kind({"walk"}, {"Dive"}), {100, 0, 0});
  EPerson* person = AddPersonAt({100, 0, 0});
  Carry(*diver, *person);
  diver->SetRotation(eng::RotationZ(1.5707964f));
  diver->PushAction<EActionWait>(APM_APPEND, 5.0f);
  diver->UpdateMoveAnim(true, false);
  diver->UpdateMoveAnim(true, false);
  ASSERT_EQ(Names(*diver), (std::vector<std::string>{"EActionUnloadPerson", "EActionWait"}));
  EXPECT_EQ(Step(*diver), AR_FAILED);
  EXPECT_TRUE(diver->GetActionList().IsEmpty());
  EXPECT_EQ(diver->GetCarriedPersonID(), -1);
  EXPECT_FALSE(person->IsInContainer());
  EXPECT_NEAR(person->mPosition.x, 100.0f, 0.01f);
  EXPECT_NEAR(person->mPosition.y, 50.0f, 0.01f);
  ASSERT_FALSE(routes.asked.empty());
  EXPECT_EQ(routes.asked[0].radius, 100.0f);
  EXPECT_EQ(routes.asked[0].margin, 30.0f);
}

// Without a free place the diver says so and lays the person on the point all the same; a diver
// still in the water does not (the carrying itself is left to him).
TEST_F(Unloading, ADiverWithoutSpaceLaysThePersonAnywayButNotInWater) {
  EPerson* diver = Unit(Kind({}, {"Dive"}), {0, 0, 0});
  EPerson* person = AddPersonAt({0, 0, 0});
  Carry(*diver, *person);
  routes.answers = {false};
  ASSERT_NE(diver->PushActionUnloadPerson(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*diver), AR_FAILED);
  EXPECT_TRUE(Printed("UnloadPerson: Diver: Not enough space."));
  EXPECT_NEAR(person->mPosition.x, 50.0f, 0.01f);
  EXPECT_EQ(diver->GetCarriedPersonID(), -1);

  EPerson* swimmer = Unit(Kind({}, {"Dive"}), {0, 500, 0});
  EPerson* rescued = AddPersonAt({0, 500, 0});
  Carry(*swimmer, *rescued);
  swimmer->mInWater = true;
  ASSERT_NE(swimmer->PushActionUnloadPerson(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*swimmer), AR_RUNNING);
  EXPECT_EQ(swimmer->GetCarriedPersonID(), rescued->GetId());
}

// The push is refused to a unit that carries nobody, and a carried person that vanished fails
// the unload.
TEST_F(Unloading, NothingToUnloadIsRefusedAndAVanishedPersonFails) {
  EPerson* rescuer = Unit(Kind({"putinjuredup"}, {}));
  EXPECT_EQ(rescuer->PushActionUnloadPerson(APM_APPEND), nullptr);
  EPerson* person = AddPersonAt({0, 200, 0});
  Carry(*rescuer, *person);
  ASSERT_NE(rescuer->PushActionUnloadPerson(APM_APPEND), nullptr);
  scene->RemoveActor(person);
  EXPECT_EQ(Step(*rescuer), AR_FAILED);
}

// A rescuer puts the person down with the two animations; a person who bleeds from a wound
// leaves a blood spot. One standing in a house upper floor above no house, or on a blocked
// place, is refused and stays carried.
TEST_F(Unloading, ARescuerPutsDownOrIsRefusedOnAnotherFloorOrABlockedPlace) {
  PersonPrototype* rescuerKind = Kind({"putinjuredup"}, {});
  struct Case {
    const char* label;
    bool otherFloor;
    int collisions;
    const char* line;
  };
  for (const Case& c : {Case{"floor", true, 0, "?drop position is not in the same house"},
                        Case{"blocked", false, 1, "?drop position is blocked"}, Case{"free", false, 0, nullptr}}) {
    SCOPED_TRACE(c.label);
    EPerson* rescuer = Unit(rescuerKind);
    EPerson* person = AddPersonAt({0, 200, 0});
    person->mInjuryState = 1;
    person->mInjuryReason = IR_SHOT;
    person->mBloodPuddle = true;
    Carry(*rescuer, *person);
    if (c.otherFloor) {
      auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
      person->SetOpenHouse(house);
    }
    routes.collisions = c.collisions;
    ASSERT_NE(rescuer->PushActionUnloadPerson(APM_APPEND), nullptr);
    EXPECT_EQ(rescuer->PushAction<EActionWait>(APM_REPLACE, 1.0f), nullptr) << "the unload is not interruptible";
    if (c.line != nullptr) {
      EXPECT_EQ(Step(*rescuer), AR_FAILED);
      EXPECT_TRUE(Printed(c.line));
      EXPECT_EQ(rescuer->GetCarriedPersonID(), person->GetId());
      continue;
    }
    EXPECT_EQ(Step(*rescuer), AR_RUNNING);
    EXPECT_STREQ(person->mAnimationName.GetText(), "putinjuredup02");
    EXPECT_EQ(Step(*rescuer), AR_FINISHED);
    EXPECT_EQ(rescuer->GetCarriedPersonID(), -1);
    EXPECT_FALSE(person->IsInContainer());
  }
}

// A stretcher team that carried its patient as the "_injured" variant of its prototype becomes
// its plain prototype again when the patient is down; a team without a free place keeps it.
TEST_F(Unloading, AStretcherTeamGetsItsPrototypeBackUnlessNoPlaceIsFree) {
  PersonPrototype* team = Kind({"paramedicput", "paramedicget"}, {});
  team->mFileName = BLWString(kUnloadTeamFile);
  PersonPrototype* carrying = Kind({"paramedicput", "paramedicget"}, {});
  carrying->mFileName = BLWString(kUnloadCarryingFile);
  lookup.byName[BLString(BLWString(kUnloadTeamFile)).GetText()] = team;
  lookup.byName[BLString(BLWString(kUnloadCarryingFile)).GetText()] = carrying;
  for (bool free : {true, false}) {
    SCOPED_TRACE(free ? "free" : "blocked");
    EPerson* unit = Unit(carrying, {300, 0, 0});
    EPerson* patient = AddPersonAt({300, 0, 0});
    Carry(*unit, *patient, true);
    routes.answers = {free};
    ASSERT_NE(unit->PushActionUnloadPerson(APM_APPEND), nullptr);
    EXPECT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(Step(*unit), AR_FINISHED);
    EXPECT_EQ(unit->GetPrototype(), free ? team : carrying);
    EXPECT_EQ(unit->GetCarriedPersonID(), free ? -1 : patient->GetId());
    EXPECT_EQ(Printed("?no free position found to unload person"), !free);
  }
}

// ---------------------------------------------------------------------------------------------
// The evacuation transport

class TransEvacUnloading : public Unloading {
 protected:
  void SetUp() override {
    Unloading::SetUp();
    transport = Car(VT_TRANS_EVAC, {0, 0, 0}, 0, 0);
    module = dynamic_cast<EVehicleFunctionTransEvac*>(transport->GetFunction());
    ASSERT_NE(module, nullptr);
  }
  // The eight areas, 1000 apart along x from 1000.
  void AllAreas() {
    for (int area = 0; area < unloading::kAreaCount; ++area)
      Zone("Land", 1000.0f * static_cast<float>(area + 1), 0.0f, 100.0f, 0.0f, unloading::kAreaNames[area]);
  }
  static float AreaX(int area) { return 1000.0f * static_cast<float>(area + 1) + 50.0f; }
  EVehicle* Loaded(int32_t type) {
    EVehicle* loaded = Car(type, {0, 0, 0});
    EXPECT_TRUE(module->AddVehicle(loaded));
    return loaded;
  }
  EPerson* LoadedPerson(int32_t squadType, int32_t role = PRT_SQUAD) {
    EPerson* person = AddPerson(Kind({}, {}, squadType), {0, 0, 0});
    person->SetRole(role, true);
    EXPECT_TRUE(module->AddPerson(person));
    return person;
  }
  EActionUnloadTransEvac* Unload() {
    return static_cast<EActionUnloadTransEvac*>(transport->PushActionUnloadTransEvac(APM_APPEND));
  }
  // Steps until the state is reached (at most 400 ticks); false when the list ran out first.
  bool StepTo(EActionUnloadTransEvac& action, uint32_t state) {
    for (int k = 0; k < 400; ++k) {
      if (transport->GetActionList().GetCurrent() != &action) return false;
      if (action.GetState() == state) return true;
      transport->GetActionList().Update();
    }
    return false;
  }

  EVehicle* transport = nullptr;
  EVehicleFunctionTransEvac* module = nullptr;
};

// Two vehicles and a person: nothing is placed at once; the door opens, the vehicles and then the
// person leave one every 2 s in front of the door, the door closes, and the action ends.
TEST_F(TransEvacUnloading, ThreeUnitsAllLeaveThroughTheDoorOneByOne) {
  AllAreas();
  EVehicle* a = Loaded(5);
  EVehicle* b = Loaded(14);
  EPerson* medic = LoadedPerson(3);
  EActionUnloadTransEvac* action = Unload();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Step(*transport), AR_RUNNING);
  EXPECT_EQ(action->GetState(), 1u);
  EXPECT_EQ(module->CountVehicles(), 2);
  EXPECT_EQ(module->CountPersons(), 1);
  EXPECT_TRUE(a->IsHidden());
  ASSERT_TRUE(StepTo(*action, 2));
  // The first vehicle leaves at once, the second 2 s (40 ticks of 0.05 s) after it.
  Step(*transport);
  EXPECT_EQ(module->CountVehicles(), 1);
  EXPECT_FALSE(a->IsHidden());
  int ticks = 0;
  while (module->CountVehicles() == 1 && ticks < 100) {
    Step(*transport);
    ++ticks;
  }
  EXPECT_GE(ticks, 40);
  EXPECT_LE(ticks, 41);
  EXPECT_EQ(module->CountVehicles(), 0);
  EXPECT_FALSE(b->IsHidden());
  ASSERT_TRUE(StepTo(*action, 3));
  ASSERT_TRUE(StepTo(*action, 4));
  EXPECT_EQ(module->CountPersons(), 0);
  EXPECT_FALSE(medic->IsHidden());
  ASSERT_TRUE(StepTo(*action, 5));
  EXPECT_EQ(Step(*transport, 100), AR_FINISHED);
  EXPECT_TRUE(transport->GetActionList().IsEmpty());
}

// Six vehicles, the second a helicopter: the first three (the helicopter among them) stand at
// once in their areas, an ambulance in the ambulance area; three remain for the door. A type-24
// ambulance driven out of the door heads for the technical area.
TEST_F(TransEvacUnloading, AtOnceUntilThreeRemainAndTheHelicopterIsOutAmbulanceAreasByStep) {
  AllAreas();
  EVehicle* ambulance = Loaded(24);
  EVehicle* heli = Loaded(22);
  EVehicle* fire = Loaded(5);
  Loaded(24);
  Loaded(14);
  Loaded(1);
  ASSERT_TRUE(heli->IsHelicopter());
  EActionUnloadTransEvac* action = Unload();
  ASSERT_NE(action, nullptr);
  Step(*transport);
  EXPECT_EQ(module->CountVehicles(), 3);
  for (EVehicle* placed : {ambulance, heli, fire}) EXPECT_FALSE(placed->IsHidden());
  EXPECT_NEAR(ambulance->mPosition.x, AreaX(unloading::kAreaVehicleAmb), 0.01f);
  EXPECT_NEAR(heli->mPosition.x, AreaX(unloading::kAreaVehicleAmb), 0.01f);
  EXPECT_NEAR(fire->mPosition.x, AreaX(unloading::kAreaVehicleFir), 0.01f);
  // The ambulance left through the door drives on to the technical area.
  EXPECT_EQ(unloading::VehicleArea(24, true), unloading::kAreaVehicleAmb);
  EXPECT_EQ(unloading::VehicleArea(24, false), unloading::kAreaVehicleTec);
  ASSERT_TRUE(StepTo(*action, 2));
  EVehicle* second = module->GetVehicle(3);
  ASSERT_NE(second, nullptr);
  Step(*transport);
  EXPECT_TRUE(second->HasActions());
  eng::Vec4 target;
  bool routed = false;
  for (int k = 0; k < second->GetActionList().GetCount() && !routed; ++k)
    routed = second->GetActionList().GetAt(k)->GetRouteTarget(target);
  if (routed) {
    EXPECT_NEAR(target.x, AreaX(unloading::kAreaVehicleTec), 0.01f);
  }
}

// Persons placed at once go to the area of their department; a civilian stands where the last
// placed unit stood and is sent nowhere; the last three walk out of the door to their areas.
TEST_F(TransEvacUnloading, PersonsByDepartmentCiviliansWhereTheLastUnitStood) {
  AllAreas();
  EPerson* police = LoadedPerson(2);
  EPerson* civilian = LoadedPerson(0);
  civilian->SetRole(PRT_CIVILIAN, true);
  EPerson* medic = LoadedPerson(3);
  LoadedPerson(1);
  LoadedPerson(4);
  EActionUnloadTransEvac* action = Unload();
  ASSERT_NE(action, nullptr);
  Step(*transport);
  EXPECT_EQ(module->CountPersons(), 3);
  EXPECT_FALSE(police->IsHidden());
  EXPECT_NEAR(police->mPosition.x, AreaX(unloading::kAreaPersonPol), 0.01f);
  EXPECT_FALSE(civilian->IsHidden());
  EXPECT_NEAR(civilian->mPosition.x, AreaX(unloading::kAreaPersonPol), 0.01f);
  EXPECT_FALSE(civilian->HasActions());
  EXPECT_TRUE(medic->IsHidden());
  ASSERT_TRUE(StepTo(*action, 3));
  Step(*transport);
  EXPECT_FALSE(medic->IsHidden());
  EXPECT_LT(medic->mPosition.x, 500.0f) << "in front of the door";
  EXPECT_EQ(unloading::PersonArea(*medic), unloading::kAreaPersonAmb);
  EXPECT_EQ(unloading::PersonArea(*civilian), unloading::kNoArea);
}

// A map without the areas would send every unit to the world's origin: they stand in front of
// the door instead, and the map's lack is logged once.
TEST_F(TransEvacUnloading, WithoutAreasUnitsStayAtTheTransportAndTheLackIsLoggedOnce) {
  transport->mPosition = {5000, 5000, 0};
  transport->SetBounds({5000, 5000, 0, 1}, 100.0f, 100.0f, 0.0f);
  scene->mGrid.RemoveObject(transport, true);
  transport->SetBox({4900, 4900, -100}, {5100, 5100, 100});
  scene->mGrid.AddObject(transport);
  for (int k = 0; k < 5; ++k) Loaded(5);
  EActionUnloadTransEvac* action = Unload();
  ASSERT_NE(action, nullptr);
  Step(*transport);
  Step(*transport, 5);
  for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(module->GetVehicle(slot), nullptr);
  int placed = 0;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* unit = static_cast<EVehicle*>(node->mValue);
    if (unit == transport || unit->IsHidden()) continue;
    ++placed;
    EXPECT_GT(unit->mPosition.x, 4000.0f) << "placed at the origin";
  }
  EXPECT_EQ(placed, 2);
  EXPECT_TRUE(PrintedCount("!UnloadTransEvac: the map has no \"area_vehicle_amb\"", 1));
}

// A civilian placed at once before any unit of an area would stand at the world's origin: it
// stands in front of the door, and the next civilian beside it.
TEST_F(TransEvacUnloading, ACivilianPlacedFirstStandsAtTheDoorNotAtTheOrigin) {
  AllAreas();
  transport->mPosition = {5000, 5000, 0};
  transport->SetBounds({5000, 5000, 0, 1}, 100.0f, 100.0f, 0.0f);
  scene->mGrid.RemoveObject(transport, true);
  transport->SetBox({4900, 4900, -100}, {5100, 5100, 100});
  scene->mGrid.AddObject(transport);
  std::vector<EPerson*> civilians;
  for (int k = 0; k < 2; ++k) {
    civilians.push_back(LoadedPerson(0, PRT_CIVILIAN));
    civilians.back()->SetRole(PRT_CIVILIAN, true);
  }
  for (int k = 0; k < 3; ++k) LoadedPerson(1);
  ASSERT_NE(Unload(), nullptr);
  Step(*transport);
  EXPECT_EQ(module->CountPersons(), 3);
  for (EPerson* civilian : civilians) {
    EXPECT_FALSE(civilian->IsHidden());
    EXPECT_GT(civilian->mPosition.x, 4000.0f) << "placed at the origin";
    EXPECT_GT(civilian->mPosition.y, 4000.0f) << "placed at the origin";
  }
}

// The door object exists from the door's opening to the end, also when the action is stopped.
TEST_F(TransEvacUnloading, TheDoorObjectGoesWhenTheActionEnds) {
  Prototype door(0, BLWString(u"Objects"), BLWString(u"dummydoor"), BLWString(u"dummydoor.zqp"));
  module->mDummyDoor = &door;
  Loaded(5);
  EActionUnloadTransEvac* action = Unload();
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(StepTo(*action, 2));
  const int32_t doorId = action->GetDoorObjectId();
  ASSERT_GE(doorId, 0);
  ASSERT_NE(scene->FindGenericObject(doorId), nullptr);
  transport->GetActionList().StopAll(true);
  EXPECT_EQ(scene->FindGenericObject(doorId), nullptr);
  module->mDummyDoor = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Landing boats

// The persons of a seat list (a free seat holds 0).
std::vector<int32_t> Seated(const std::vector<int32_t>& seats) {
  std::vector<int32_t> ids;
  for (int32_t id : seats)
    if (id > 0) ids.push_back(id);
  return ids;
}

class BoatLanding : public Unloading {
 protected:
  void SetUp() override {
    Unloading::SetUp();
    boat = Car(VT_FMB, {0, 0, 0}, 4, 4);
    boat->SetPlayer(3);
    auto* stage = static_cast<WaitingPoint*>(scene->AddActor(new WaitingPoint(eng::Vec4{0, 0, 0, 1}, 300.0f), false));
    stage->SetType(WaitingPoint::WT_TFMB_LANDING);
    stage->SetDirection(eng::Vec4{1, 0, 0, 1});
    stage->Rebuild();
  }
  EPerson* Passenger(PersonPrototype* kind) {
    EPerson* person = Unit(kind, {0, 0, 0});
    EXPECT_TRUE(boat->AddPassenger(person));
    return person;
  }
  EVehicle* boat = nullptr;
};

// Three passengers, the second without a free place: only the first lands; the boat's owner reads
// the ticker message and the rest stay aboard.
TEST_F(BoatLanding, ASecondPassengerWithoutAPlaceLandsOnlyTheFirst) {
  PersonPrototype* kind = Kind({}, {});
  EPerson* first = Passenger(kind);
  EPerson* second = Passenger(kind);
  EPerson* third = Passenger(kind);
  routes.answers = {true, false};
  ASSERT_NE(boat->PushActionEmptyBoat(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*boat), AR_FINISHED);
  EXPECT_EQ(Seated(boat->GetPassengers()), (std::vector<int32_t>{second->GetId(), third->GetId()}));
  EXPECT_FALSE(first->IsHidden());
  // The landing place lies 0.8 × radius behind the stage's direction.
  EXPECT_NEAR(first->mPosition.x, -240.0f, 0.01f);
  ASSERT_EQ(ticker.messages.size(), 1u);
  EXPECT_EQ(ticker.messages[0].first, "NO_FREE_POSITION_AT_LANDINGSTAGE");
  EXPECT_EQ(ticker.messages[0].second, 3);
  EXPECT_TRUE(Printed("?no free position found to leave boat"));
}

// A passenger's carried person stands beside it (a kid higher), a handler's dog lands linked to
// it, and every other transported person is reported and landed, but not a pick-up dummy.
TEST_F(BoatLanding, CarriedPersonsDogsAndTransportedPersonsGoAshore) {
  EPerson* carrier = Passenger(Kind({}, {}));
  EPerson* kid = AddPerson(Kind({}, {}, 0, 2), {0, 0, 0});
  Carry(*carrier, *kid);
  ASSERT_TRUE(boat->AddTransported(kid));
  EPerson* handler = Passenger(Kind({}, {"CallDog"}));
  EPerson* dog = AddPerson(Kind({"bark"}, {}), {0, 0, 0});
  ASSERT_TRUE(boat->AddTransported(dog));
  EPerson* rescued = AddPerson(Kind({}, {}), {0, 0, 0});
  ASSERT_TRUE(boat->AddTransported(rescued));
  EPerson* dummy = AddPerson(Kind({}, {}), {0, 0, 0});
  dummy->SetName(BLString("fmb_dummy").ToWide());
  ASSERT_TRUE(boat->AddTransported(dummy));
  ASSERT_NE(boat->PushActionEmptyBoat(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*boat), AR_FINISHED);
  EXPECT_TRUE(Seated(boat->GetPassengers()).empty());
  EXPECT_NEAR(kid->mPosition.x - carrier->mPosition.x, 43.0f, 0.01f);
  EXPECT_TRUE(dog->IsLinked());
  EXPECT_EQ(handler->mCompanionID, dog->GetId());
  EXPECT_EQ(Seated(boat->GetTransported()), (std::vector<int32_t>{dummy->GetId()}));
  EXPECT_EQ(mission.emptied, (std::vector<int32_t>{boat->GetId()}));
  EXPECT_FALSE(rescued->IsHidden());
}

// A boat that lies at no landing stage, or is no boat, lands nobody.
TEST_F(BoatLanding, NoLandingStageNoBoatNobodyLands) {
  EPerson* passenger = Passenger(Kind({}, {}));
  boat->mPosition = {5000, 5000, 0};
  scene->mGrid.RemoveObject(boat, true);
  boat->SetBox({4900, 4900, -100}, {5100, 5100, 100});
  scene->mGrid.AddObject(boat);
  ASSERT_NE(boat->PushActionEmptyBoat(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*boat), AR_FINISHED);
  EXPECT_EQ(Seated(boat->GetPassengers()), (std::vector<int32_t>{passenger->GetId()}));
  EVehicle* car = Car(5, {0, 0, 0});
  EPerson* rider = Unit(Kind({}, {}));
  ASSERT_TRUE(car->AddPassenger(rider));
  ASSERT_NE(car->PushActionEmptyBoat(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*car), AR_FINISHED);
  EXPECT_EQ(Seated(car->GetPassengers()).size(), 1u);
}

// Many boats failing to land persons within 10 s play the landing-stage hint once; after 10 s
// (or with a clock gone backwards) it plays again.
TEST_F(BoatLanding, TheLandingStageHintPlaysAtMostEveryTenSecondsForAllBoats) {
  Actor* stage = boat->GetFunction()->FindLandingPoint();
  ASSERT_NE(stage, nullptr);
  EVehicle* other = Car(VT_FMB, {10, 0, 0});
  for (int k = 0; k < 5; ++k) {
    routes.answers = {false};
    EXPECT_FALSE(EActionEmptyBoat::PlaceAtLandingStage(stage, k % 2 == 0 ? *boat : *other, AddPersonAt({0, 0, 0})));
    clock.now += 1.0;
  }
  EXPECT_EQ(mission.hints, (std::vector<std::string>{"NO_FREE_POSITION_AT_LANDINGSTAGE"}));
  clock.now += 6.0;
  routes.answers = {false};
  EActionEmptyBoat::PlaceAtLandingStage(stage, *boat, AddPersonAt({0, 0, 0}));
  EXPECT_EQ(mission.hints.size(), 2u);
  clock.now -= 50.0;
  routes.answers = {false};
  EActionEmptyBoat::PlaceAtLandingStage(stage, *boat, AddPersonAt({0, 0, 0}));
  EXPECT_EQ(mission.hints.size(), 3u);
  EXPECT_FALSE(EActionEmptyBoat::PlaceAtLandingStage(nullptr, *boat, AddPersonAt({0, 0, 0})));
  EXPECT_FALSE(EActionEmptyBoat::PlaceAtLandingStage(stage, *boat, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Diving

class Diving : public Unloading {
 protected:
  void SetUp() override {
    Unloading::SetUp();
    buoyPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects/Misc"), BLWString(u"buoy01"),
                                                BLWString(u"buoy01.zqp"));
    lookup.byName[BLString(BLWString(unloading::kBuoyPrototype)).GetText()] = buoyPrototype.get();
    diver = Unit(Kind({"diverdown", "diverup"}, {"Dive"}), {500, 500, 0});
    diver->mInWater = true;
  }
  EActionDive* Dive(float seconds = 0.5f) {
    return static_cast<EActionDive*>(diver->PushActionDive(APM_APPEND, seconds));
  }
  EActionResult RunOut() {
    EActionResult result = AR_RUNNING;
    for (int k = 0; k < 200 && !diver->GetActionList().IsEmpty(); ++k) result = diver->GetActionList().Update();
    return result;
  }
  EObject* FindBuoy() { return dynamic_cast<EObject*>(scene->FindObjectByName(unloading::kBuoyName)); }

  std::unique_ptr<Prototype> buoyPrototype;
  EPerson* diver = nullptr;
};

// Out of the water, or in water outside any diving zone, the dive ends at once and leaves the
// diver the player's.
TEST_F(Diving, OutsideADivingZoneOrWaterTheDiveEndsAtOnce) {
  Zone("Land", 0, 0, 1000);
  EActionDive* dive = Dive();
  ASSERT_NE(dive, nullptr);
  EXPECT_EQ(Step(*diver), AR_FINISHED);
  EXPECT_TRUE(diver->mControllable);
  Zone("Diver", 0, 0, 1000);
  diver->mInWater = false;
  ASSERT_NE(Dive(), nullptr);
  EXPECT_EQ(Step(*diver), AR_FINISHED);
  EXPECT_FALSE(diver->IsHidden());
}

// A dive over a wreck: the diver goes down out of the player's hands, is hidden, surfaces, and
// a buoy named "fgrr_signal" stands above the wreck (risen while it collided); the wreck becomes
// recoverable and the diver is the player's again.
TEST_F(Diving, TheBuoyMarksAWreckAndRisesWhileItCollides) {
  VirtualObject* zone = Zone("Diver", 0, 0, 1000);
  EObject* wreck = Wreck("car", {520, 480, -200});
  EActionDive* dive = Dive();
  ASSERT_NE(dive, nullptr);
  EXPECT_EQ(Step(*diver), AR_RUNNING);
  EXPECT_FALSE(diver->mControllable);
  Step(*diver);
  EXPECT_TRUE(diver->IsHidden());
  routes.collisions = 2;
  for (int k = 0; k < 20 && dive->GetState() != 3; ++k) Step(*diver);
  ASSERT_EQ(dive->GetState(), 3);
  EXPECT_FALSE(diver->IsHidden());
  EObject* buoy = FindBuoy();
  ASSERT_NE(buoy, nullptr);
  EXPECT_EQ(dive->GetBuoyId(), buoy->GetId());
  EXPECT_EQ(dive->GetFoundId(), wreck->GetId());
  EXPECT_NEAR(buoy->mPosition.x, 520.0f, 0.01f);
  EXPECT_NEAR(buoy->mPosition.y, 480.0f, 0.01f);
  EXPECT_TRUE(Printed("DIVE: Buoy is in collision!!!! : -140"));
  EXPECT_TRUE(wreck->HasFlag(OF_RECOVERABLE));
  EXPECT_EQ(buoy->mTraceAccuracy, 2);
  // The diver went out of the selection under water; up again, he is offered to it.
  EXPECT_FALSE(diver->IsSelectedByPlayer(EScene::GetActivePlayer()));
  EXPECT_EQ(RunOut(), AR_FINISHED);
  EXPECT_TRUE(diver->mControllable);
  EXPECT_TRUE(diver->IsSelectedByPlayer(EScene::GetActivePlayer()));
  // A second dive over the marked wreck finds nothing and places no second buoy (the buoy's
  // model would give it its box).
  scene->mGrid.RemoveObject(buoy, true);
  buoy->SetBox({510, 470, -60}, {530, 490, -40});
  scene->mGrid.AddObject(buoy);
  buoy->Show();
  EXPECT_EQ(EActionDive().FindSunkenObject(*zone), nullptr);
}

// A zone that a buoy already marks hides every candidate, wherever the buoy stands in the list;
// a boat and a wreck standing above the zone's top are no candidates.
TEST_F(Diving, ABuoyInTheZoneHidesEveryCandidate) {
  VirtualObject* zone = Zone("Diver", 0, 0, 1000);
  EVehicle* boatInZone = Car(VT_FMB, {300, 300, -100});
  (void)boatInZone;
  Wreck("above", {700, 700, 0}, 100.0f, 200.0f);
  EActionDive probe;
  EXPECT_EQ(probe.FindSunkenObject(*zone), nullptr);
  EObject* wreck = Wreck("car", {200, 200, -250});
  EXPECT_EQ(probe.FindSunkenObject(*zone), wreck);
  Wreck(unloading::kBuoyName, {800, 100, -20}, 20.0f, 20.0f);
  EXPECT_EQ(probe.FindSunkenObject(*zone), nullptr);
}

// A hidden person found under water is shown again and the diver lifts it.
TEST_F(Diving, AHiddenPersonIsShownAndLifted) {
  Zone("Diver", 0, 0, 1000);
  EPerson* drowned = AddPersonAt({450, 450, -200});
  drowned->SetFlag(OF_HIDDEN);
  EActionDive* dive = Dive();
  ASSERT_NE(dive, nullptr);
  for (int k = 0; k < 20 && dive->GetState() != 3; ++k) Step(*diver);
  EXPECT_EQ(dive->GetFoundId(), drowned->GetId());
  EXPECT_EQ(FindBuoy(), nullptr);
  // Another unit the player selected meanwhile stays the selection.
  EPerson* other = Unit(Kind({}, {}), {0, 0, 0});
  scene->Select(other, false);
  Step(*diver);
  EXPECT_FALSE(diver->IsSelectedByPlayer(EScene::GetActivePlayer()));
  EXPECT_TRUE(other->IsSelectedByPlayer(EScene::GetActivePlayer()));
  EXPECT_FALSE(drowned->HasFlag(OF_HIDDEN));
  ASSERT_EQ(Names(*diver), std::vector<std::string>{"EActionLiftPerson"});
  const auto* lift = dynamic_cast<const EActionLiftPerson*>(diver->GetActionList().GetCurrent());
  ASSERT_NE(lift, nullptr);
  if (lift != nullptr) {
    EXPECT_EQ(lift->GetPersonId(), drowned->GetId());
  }
}

// A dive aborted under water gives the diver back to the player.
TEST_F(Diving, AnAbortedDiveGivesControlBack) {
  Zone("Diver", 0, 0, 1000);
  ASSERT_NE(Dive(5.0f), nullptr);
  Step(*diver, 3);
  EXPECT_FALSE(diver->mControllable);
  diver->GetActionList().StopAll(true);
  EXPECT_TRUE(diver->mControllable);
}

// The dive time stands twice in the record: a record whose two differ ends with the second.
TEST_F(Diving, TheSecondDiveTimeOfARecordWins) {
  EActionDive* dive = Dive(1.5f);
  ASSERT_NE(dive, nullptr);
  BLNetArchive archive;
  ASSERT_TRUE(dive->EAction::SerializeTo(archive));
  archive.WriteFloat(1.5f);
  archive.WriteInt32(2);
  archive.WriteInt32(-1);
  archive.WriteInt32(-1);
  archive.WriteFloat(4.0f);
  archive.WriteFloat(0.25f);
  archive.WriteBool(true);
  BLNetArchive in(archive.GetStream());
  EActionDive read;
  ASSERT_TRUE(read.SerializeFrom(in));
  EXPECT_EQ(read.GetDiveTime(), 4.0f);
  EXPECT_EQ(read.GetState(), 2);
  EXPECT_EQ(read.GetTimer(), 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Diving, RecordsRoundTrip) {
  EPerson* carrier = Unit(Kind({"putinjuredup"}, {}));
  Carry(*carrier, *AddPersonAt({0, 200, 0}));
  EVehicle* transport = Car(VT_TRANS_EVAC, {0, 0, 0}, 0, 0);
  EVehicle* boat = Car(VT_FMB, {3000, 0, 0});
  Zone("Diver", 0, 0, 1000);
  recordtest::ExpectRecordRows(
      {
          {"EActionUnloadPerson", [&] { return carrier->PushActionUnloadPerson(APM_APPEND); }},
          {"EActionUnloadTransEvac", [&] { return transport->PushActionUnloadTransEvac(APM_APPEND); }, true},
          {"EActionEmptyBoat", [&] { return boat->PushActionEmptyBoat(APM_APPEND); }},
          {"EActionDive", [&] { return diver->PushActionDive(APM_APPEND, 2.5f); }, true},
      },
      false);
}

// Records that name a state the classes do not have fail to read.
TEST_F(Diving, RecordsWithAnUnknownStateFail) {
  struct Row {
    const char* name;
    std::function<void(BLNetArchive&)> fields;
  };
  for (const Row& row : std::vector<Row>{
           {"EActionUnloadPerson", [](BLNetArchive& a) { a.WriteInt32(5); a.WriteUInt32(3); }},
           {"EActionUnloadTransEvac", [](BLNetArchive& a) { a.WriteInt32(6); a.WriteFloat(0.0f); a.WriteInt32(-1); }},
           {"EActionDive",
            [](BLNetArchive& a) {
              a.WriteFloat(1.0f); a.WriteInt32(4); a.WriteInt32(-1); a.WriteInt32(-1);
              a.WriteFloat(1.0f); a.WriteFloat(0.0f); a.WriteBool(true);
            }},
       }) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<EAction> action(CreateActionByName(row.name));
    ASSERT_NE(action, nullptr);
    BLNetArchive archive;
    EActionWait base;
    ASSERT_TRUE(base.EAction::SerializeTo(archive));
    row.fields(archive);
    BLNetArchive in(archive.GetStream());
    EXPECT_FALSE(action->SerializeFrom(in));
  }
}

}  // namespace
