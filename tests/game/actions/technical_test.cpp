// Doors, repairs, inspection, scouting, levelling and tree felling over the unit actions' world:
// a shop with three doors (two in one group), an engineer, a damaged squad vehicle, a wheel loader
// with a bush, and trees whose log the test's route finder lets lie or not by its heading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "game/actions/action_cvars.h"
#include "game/actions/small_actions.h"
#include "game/actions/technical_actions.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "game/vehicles/function_rl.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/game/objects/open_house_support.h"

namespace {

constexpr float kTechTick = 0.05f;

class TechnicalPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

// A recording console that keeps the log's lines as well.
class TechnicalLogConsole : public testsupport::RecordingConsole {
 public:
  [[gnu::format(printf, 2, 0)]] void LogPrintfV(const char* format, va_list args) override {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    logged.emplace_back(line);
  }
  std::vector<std::string> logged;
};

// Keeps what the terrain hooks were told; answers the levelling as the test asks.
class TechnicalMission : public unitactiontest::HintMission {
 public:
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override {
    bulldozed.push_back({vehicle->GetId(), object->GetId()});
  }
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override {
    asked.push_back({vehicle->GetId(), object->GetId()});
    return allowBulldoze;
  }
  void OnTreeChopped(EGenericObject* tree, const eng::Vec4& position, const eng::Mat3& rotation) override {
    (void)rotation;
    chopped.push_back(tree->GetId());
    choppedAt = position;
  }
  void OnTreeFallen(EGenericObject* object) override { fallen.push_back(object->GetId()); }
  bool allowBulldoze = true;
  std::vector<std::pair<int32_t, int32_t>> bulldozed, asked;
  std::vector<int32_t> chopped, fallen;
  eng::Vec4 choppedAt{};
};

// A log collides while it lies at one of the blocked headings (degrees, rounded), or anywhere
// while `blockAll` is set.
class FallRouteFinder : public unitactiontest::FreeRouteFinder {
 public:
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)position;
    (void)flags;
    (void)margin;
    const int heading = static_cast<int>(std::lround(std::atan2(rotation(1, 0), rotation(0, 0)) * 57.29578f));
    tried.push_back(heading);
    return blockAll || blocked.count(heading) != 0;
  }
  std::set<int> blocked;
  bool blockAll = false;
  mutable std::vector<int> tried;
};

class Technical : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    host.models["mod:Models/door.MODEL"] = openhouse_test::PanelModel();
    host.models["mod:Models/shop.MODEL"] = std::make_shared<eng::Model>();
    SetPrototypeModelHost(&host);
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    SetPrototypeLookup(&lookup);
    SetSceneRouteFinder(&fallRoutes);
    cursorSession.mission = &mission;
    for (const char16_t* name : {technical_actions::kToolBagPrototype, technical_actions::kLaptopPrototype,
                                 technical_actions::kLogPrototype, technical_actions::kDestroyedBushPrototype}) {
      owned.push_back(std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(name)));
      lookup.byName[BLString(BLWString(name)).GetText()] = owned.back().get();
    }
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    doorPart->mModelName = u"mod:Models/door.MODEL";
  }
  void TearDown() override {
    scene.reset();
    SetPrototypeLookup(nullptr);
    SetPrototypeModelHost(nullptr);
    World::TearDown();
  }
  // A shop with an entrance door 1 and doors 2 and 3 in group 5.
  EOpenHouse* Shop(const eng::Vec3& at = {1000, 2000, 0}) {
    houses.push_back(std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop_floor.zqp")));
    HousePrototype* prototype = houses.back().get();
    prototype->mModelName = u"mod:Models/shop.MODEL";
    const eng::Vec4 places[] = {{0, -300, 0, 1}, {300, 0, 0, 1}, {300, 100, 0, 1}};
    for (int k = 0; k < 3; ++k) {
      EPrototypeDoor* door = prototype->AddDoor(doorPart.get());
      door->mId = k + 1;
      door->mEntrance = k == 0;
      door->mGroupId = k == 0 ? 0 : 5;
      door->mPosition = places[k];
    }
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype, -1));
    house->mPosition = at;
    scene->AddActor(house, false);
    house->SetBounds({at.x, at.y, at.z, 1.0f}, 400.0f, 400.0f, 0.0f);
    return house;
  }
  // An engineer whose 2D edge distance to the point is `distance` (along +x of it).
  EPerson* EngineerAtEdgeDistance(const eng::Vec3& point, float distance) {
    EPerson* person = AddPersonAt(point + eng::Vec3{100.0f, 0.0f, 0.0f});
    const float edge = person->GetEdgeDistance2DToXY(point.x, point.y);
    Stand(*person, point + eng::Vec3{100.0f + distance - edge, 0.0f, 0.0f});
    return person;
  }
  // The person moved along +x of the other so that its edge distance to it is `distance`.
  void PlaceAtEdgeDistance(EPerson& person, const EGenericObject& other, float distance) {
    Stand(person, other.mPosition + eng::Vec3{400.0f, 0.0f, 0.0f});
    const float edge = person.GetEdgeDistance2D(other);
    Stand(person, other.mPosition + eng::Vec3{400.0f + distance - edge, 0.0f, 0.0f});
  }
  // A plain object with a box of the half width and height standing on the point.
  EGenericObject* Plant(const eng::Vec3& at, float halfWidth, float height, uint32_t flags) {
    EGenericObject* object = AddObjectAt(at);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{halfWidth, halfWidth, 0.0f}, at + eng::Vec3{halfWidth, halfWidth, height});
    scene->mGrid.AddObject(object);
    object->SetFlag(flags);
    return object;
  }
  EVehicle* WheelLoader(const eng::Vec3& at) {
    EVehicle* loader = AddVehicle(nullptr, at);
    loader->SetFunctionType(VT_RL);
    return loader;
  }
  static bool IsHiddenObject(const EGenericObject& object) { return object.IsHidden(); }
  static float TiltDegrees(const EGenericObject& object) {
    const eng::Vec3 up = object.mRotation * eng::Vec3{0.0f, 0.0f, 1.0f};
    return std::acos(std::max(-1.0f, std::min(1.0f, up.z))) * 57.29578f;
  }
  bool InGrid(EGenericObject* object) {
    const eng::Vec3& at = object->mPosition;
    if (!scene->mGrid.FindObjects(at.x, at.y, at.z, 5.0f, AK_OBJECT)) return false;
    for (Actor* actor : scene->mGrid.GetResults())
      if (actor == object) return true;
    return false;
  }
  // The objects of the scene made from the prototype.
  std::vector<EGenericObject*> MadeFrom(const char16_t* name) {
    std::vector<EGenericObject*> found;
    Prototype* prototype = lookup.byName[BLString(BLWString(name)).GetText()];
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && object->GetPrototype() == prototype) found.push_back(object);
    }
    return found;
  }

  openhouse_test::Host host;
  TechnicalPrototypes lookup;
  TechnicalMission mission;
  FallRouteFinder fallRoutes;
  std::vector<std::unique_ptr<Prototype>> owned;
  std::unique_ptr<Prototype> doorPart;
  std::vector<std::unique_ptr<HousePrototype>> houses;
};

// ---------------------------------------------------------------------------------------------
// Doors

// Splintering a grouped door breaks its whole group (state 3) and no other door; the splinters
// fly for 4 s. An owner that is no enterable house logs the line and ends at once.
TEST_F(Technical, AGroupedDoorSplintersWithItsGroup) {
  EOpenHouse* house = Shop();
  ASSERT_EQ(house->GetDoorState(2), DS_CLOSED);
  auto* splinter = house->PushAction<EActionDoorSplinter>(APM_REPLACE, 2);
  ASSERT_NE(splinter, nullptr);
  EXPECT_EQ(Step(*house), AR_RUNNING);
  EXPECT_EQ(house->GetDoorState(2), DS_ALWAYS_OPEN);
  EXPECT_EQ(house->GetDoorState(3), DS_ALWAYS_OPEN);
  EXPECT_EQ(house->GetDoorState(1), DS_CLOSED);
  int ticks = 1;
  while (!house->GetActionList().IsEmpty() && ticks < 200) {
    Step(*house);
    ++ticks;
  }
  // The first tick at 0 s, then ticks of 0.05 s until the timer is past 4 s.
  EXPECT_GE(ticks, 81);
  EXPECT_LE(ticks, 82);

  EGenericObject* crate = AddObjectAt({0, 0, 0});
  TechnicalLogConsole log;
  BLSetConsole(&log);
  ASSERT_NE(crate->PushAction<EActionDoorSplinter>(APM_REPLACE, 1), nullptr);
  EXPECT_EQ(Step(*crate), AR_FINISHED);
  BLSetConsole(&console);
  EXPECT_EQ(log.logged, std::vector<std::string>{"?door splinter action on object that is no open house!"});
}

// The door opens within 100 (state 2); a locked door stays shut; 100.5 away prints the distance;
// a house gone since the order leaves the door action without effect.
TEST_F(Technical, OpeningADoorByReachAndLock) {
  struct Case {
    int32_t state;
    float distance;
    int32_t expected;
    const char* line;
  };
  for (const Case& c : {Case{DS_CLOSED, 100.0f, DS_OPEN, nullptr}, Case{DS_LOCKED, 20.0f, DS_LOCKED, "door is locked!"},
                        Case{DS_CLOSED, 100.5f, DS_CLOSED, "?door is too far away (100.50)!"}}) {
    SCOPED_TRACE(c.distance);
    EOpenHouse* house = Shop();
    house->mDoorStates.Find(1)->mValue->state = c.state;
    EPerson* engineer = EngineerAtEdgeDistance(eng::Xyz(house->GetDoorPosition(1, {0, 0, 0, 1})), c.distance);
    console.Clear();
    ASSERT_NE(engineer->PushActionOpenDoor(APM_APPEND, house, 1), nullptr);
    EXPECT_EQ(Step(*engineer), AR_FINISHED);
    EXPECT_EQ(house->GetDoorState(1), c.expected);
    if (c.line != nullptr) {
      EXPECT_TRUE(Printed(c.line));
    }
    scene->RemoveActor(engineer);
    scene->RemoveActor(house);
  }
  EOpenHouse* house = Shop();
  EPerson* engineer = EngineerAtEdgeDistance(eng::Xyz(house->GetDoorPosition(1, {0, 0, 0, 1})), 10.0f);
  ASSERT_NE(engineer->PushActionOpenDoor(APM_APPEND, house, 1), nullptr);
  scene->RemoveActor(house);
  EXPECT_EQ(Step(*engineer), AR_FINISHED);
}

// ---------------------------------------------------------------------------------------------
// Repair and examination

// The engineer repairs until the energy passes the maximum: the vehicle is marked and
// uncontrollable meanwhile, the bag stands beside him; then the bag is taken back and the squad
// vehicle is controllable again (a civil one stays as it was). Beyond 100 the repair fails.
TEST_F(Technical, RepairUntilFullThenTheBagBack) {
  EVehicle* car = AddVehicle(nullptr, {0, 0, 0});
  car->SetFunctionType(VT_FLB);
  ASSERT_TRUE(car->IsControllable());
  car->mEnergy = car->mMaxEnergy - 6.0f;
  EPerson* engineer = AddPersonAt({0, 0, 0});
  engineer->SetEquipment(technical_actions::kToolBagEquipment);
  PlaceAtEdgeDistance(*engineer, *car, 100.0f);
  auto* repair = static_cast<EActionRepair*>(engineer->PushActionRepair(APM_APPEND, car));
  ASSERT_NE(repair, nullptr);
  Step(*engineer);
  EXPECT_TRUE(car->mRecovering);
  EXPECT_FALSE(car->IsControllable());
  EXPECT_EQ(engineer->GetAssignedIdA(), car->GetId());
  Step(*engineer);
  ASSERT_NE(repair->GetToolBag(), nullptr);
  const eng::Vec3 bagAt = engineer->mPosition + engineer->mRotation * technical_actions::kToolBagOffset;
  EXPECT_NEAR((repair->GetToolBag()->mPosition - bagAt).Length(), 0.0f, 1e-3f);
  EXPECT_TRUE(repair->GetToolBag()->HasFlag(technical_actions::kPlacedObjectFlag));
  EXPECT_EQ(engineer->GetEquipment(), 0u);
  int ticks = 0;
  while (!engineer->GetActionList().IsEmpty() && ticks < 100) {
    car->Tick();
    Step(*engineer);
    ++ticks;
  }
  EXPECT_TRUE(engineer->GetActionList().IsEmpty());
  EXPECT_GT(car->GetEnergy(), car->GetMaxEnergy());
  // Work starts, a tick short of the maximum, the energy passes it, the bag taken up, the end.
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(car->mRecovering);
  EXPECT_TRUE(car->IsControllable());
  EXPECT_EQ(engineer->GetEquipment(), static_cast<uint32_t>(technical_actions::kToolBagEquipment));
  EXPECT_EQ(engineer->GetAssignedIdA(), -1);

  PlaceAtEdgeDistance(*engineer, *car, 100.5f);
  ASSERT_NE(engineer->PushActionRepair(APM_APPEND, car), nullptr);
  EXPECT_EQ(Step(*engineer), AR_FAILED);

  EVehicle* civil = AddVehicle(nullptr, {0, 3000, 0});
  ASSERT_TRUE(civil->IsCivil());
  PlaceAtEdgeDistance(*engineer, *civil, 50.0f);
  ASSERT_NE(engineer->PushActionRepair(APM_APPEND, civil), nullptr);
  Step(*engineer, 3);
  EXPECT_TRUE(civil->mRecovering);
  engineer->ClearActions();
  EXPECT_FALSE(civil->mRecovering);
  EXPECT_FALSE(civil->IsControllable());
  EXPECT_EQ(engineer->GetEquipment(), static_cast<uint32_t>(technical_actions::kToolBagEquipment));
}

// A repair read back while its bag is down puts the bag down again beside the engineer; read
// before the engineer is known, it does so at its next update.
TEST_F(Technical, ARepairReadBackPutsItsBagDownAgain) {
  EVehicle* car = AddVehicle(nullptr, {0, 0, 0});
  car->SetFunctionType(VT_FLB);
  car->mEnergy = 100.0f;
  const auto record = [&](EPerson& engineer, BLNetArchive& out) {
    PlaceAtEdgeDistance(engineer, *car, 50.0f);
    auto* repair = static_cast<EActionRepair*>(engineer.PushActionRepair(APM_APPEND, car));
    ASSERT_NE(repair, nullptr);
    Step(engineer, 2);
    ASSERT_NE(repair->GetToolBag(), nullptr);
    ASSERT_TRUE(repair->SerializeTo(out));
  };
  EPerson* engineer = AddPersonAt({0, 0, 0});
  BLNetArchive known;
  record(*engineer, known);
  {
    BLNetArchive in(known.GetStream());
    std::unique_ptr<EAction> read(CreateActionByName("EActionRepair"));
    ASSERT_TRUE(read->SerializeFrom(in));
    EXPECT_EQ(static_cast<EActionRepair&>(*read).GetPhase(), 2);
    EXPECT_NE(static_cast<EActionRepair&>(*read).GetToolBag(), nullptr);
  }
  // The engineer the record names has gone; the list gives the action another owner.
  EPerson* gone = AddPersonAt({0, 0, 0});
  BLNetArchive unknown;
  record(*gone, unknown);
  gone->ClearActions();
  scene->RemoveActor(gone);
  BLNetArchive in(unknown.GetStream());
  std::unique_ptr<EAction> read(CreateActionByName("EActionRepair"));
  ASSERT_TRUE(read->SerializeFrom(in));
  auto& back = static_cast<EActionRepair&>(*read);
  EXPECT_EQ(back.GetToolBag(), nullptr);
  engineer->ClearActions();
  back.EAction::SetOwner(engineer);
  EXPECT_EQ(back.Update(), AR_RUNNING);
  EXPECT_NE(back.GetToolBag(), nullptr);
}

// The examination succeeds within 50 of a vehicle that is no wreck.
TEST_F(Technical, ExaminationReachesFifty) {
  EVehicle* car = AddVehicle(nullptr, {0, 0, 0});
  EPerson* engineer = AddPersonAt({0, 0, 0});
  struct Case {
    float distance;
    bool wreck;
    EActionResult result;
  };
  for (const Case& c : {Case{50.0f, false, AR_FINISHED}, Case{50.5f, false, AR_FAILED}, Case{10.0f, true, AR_FAILED}}) {
    SCOPED_TRACE(c.distance);
    car->mWreck = c.wreck;
    PlaceAtEdgeDistance(*engineer, *car, c.distance);
    ASSERT_NE(engineer->PushActionExamineVehicle(APM_APPEND, car), nullptr);
    EXPECT_EQ(Step(*engineer), c.result);
    engineer->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// Scouting

// A house scan sits the engineer down at the laptop and holds phase 5 with the scan view on until
// another order replaces it; then the view is off, the laptop gone and back in his hands. The
// area scan finishes by itself; a house beyond 750 fails.
TEST_F(Technical, AHouseScanHoldsUntilReplacedTheAreaScanFinishes) {
  EOpenHouse* house = Shop();
  EPerson* engineer = AddPersonAt({0, 0, 0});
  PlaceAtEdgeDistance(*engineer, *house, 700.0f);
  auto* scout = static_cast<EActionScout*>(engineer->PushActionScout(APM_APPEND, house));
  ASSERT_NE(scout, nullptr);
  for (int k = 0; k < 200; ++k) Step(*engineer);
  EXPECT_EQ(scout->GetPhase(), 5);
  EXPECT_TRUE(house->mForcedOpen);
  EXPECT_TRUE(house->IsCutawayOpen());
  const int32_t laptopId = scout->GetLaptopId();
  EGenericObject* laptop = scene->FindGenericObject(laptopId);
  ASSERT_NE(laptop, nullptr);
  EXPECT_TRUE(laptop->HasFlag(technical_actions::kPlacedObjectFlag));
  ASSERT_NE(engineer->PushAction<EActionWait>(APM_REPLACE, 1.0f), nullptr);
  EXPECT_FALSE(house->mForcedOpen);
  EXPECT_FALSE(house->IsCutawayOpen());
  EXPECT_EQ(scene->FindGenericObject(laptopId), nullptr);
  EXPECT_EQ(engineer->GetEquipment(), static_cast<uint32_t>(technical_actions::kLaptopEquipment));
  EXPECT_EQ(engineer->mAnimationName, BLString("scout_standup"));
  engineer->ClearActions();

  auto* area = static_cast<EActionScout*>(engineer->PushActionScoutArea(APM_APPEND));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetHouseId(), technical_actions::kAreaScan);
  int ticks = 0;
  while (!engineer->GetActionList().IsEmpty() && ticks < 400) {
    Step(*engineer);
    ++ticks;
  }
  EXPECT_TRUE(engineer->GetActionList().IsEmpty());
  EXPECT_TRUE(MadeFrom(technical_actions::kLaptopPrototype).empty());

  PlaceAtEdgeDistance(*engineer, *house, 750.5f);
  ASSERT_NE(engineer->PushActionScout(APM_APPEND, house), nullptr);
  EXPECT_EQ(Step(*engineer), AR_FAILED);
  EXPECT_EQ(AddVehicle(nullptr, {0, 0, 0})->PushActionScoutArea(APM_APPEND), nullptr) << "persons only";
}

// ---------------------------------------------------------------------------------------------
// Levelling

// The wheel loader levels the bush: the dust and the mission's hook after 1 s, after 2 s the bush
// is a destroyed bush out of the grid. A refused levelling keeps the object, its bulldozable bit
// cleared all the same. Other vehicles are refused the order; a bush beyond 200 fails.
TEST_F(Technical, LevellingAndARefusedLevelling) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    mission.allowBulldoze = allowed;
    mission.bulldozed.clear();
    EVehicle* loader = WheelLoader({0, 0, 0});
    EGenericObject* bush = Plant({250, 0, 0}, 40.0f, 80.0f, OF_BULLDOZABLE);
    auto* planate = static_cast<EActionPlanate*>(loader->PushActionPlanate(APM_APPEND, bush));
    ASSERT_NE(planate, nullptr);
    EXPECT_FALSE(planate->IsInterruptible());
    int ticks = 0;
    while (!loader->GetActionList().IsEmpty() && ticks < 100) {
      Step(*loader);
      ++ticks;
    }
    // The reach, then the ticks until the timer is past 2 s.
    EXPECT_GE(ticks, 41);
    EXPECT_LE(ticks, 42);
    ASSERT_EQ(mission.bulldozed.size(), 1u);
    EXPECT_EQ(mission.bulldozed[0], std::make_pair(loader->GetId(), bush->GetId()));
    EXPECT_FALSE(bush->HasFlag(OF_BULLDOZABLE));
    EXPECT_EQ(bush->mTerrainClass == technical_actions::kDebrisTerrainClass, allowed);
    EXPECT_EQ(InGrid(bush), !allowed);
    EXPECT_NE(scene->FindGenericObject(bush->GetId()), nullptr);
    scene->RemoveActor(loader);
  }
  EGenericObject* bush = Plant({500, 0, 0}, 40.0f, 80.0f, OF_BULLDOZABLE);
  EXPECT_EQ(AddVehicle(nullptr, {0, 0, 0})->PushActionPlanate(APM_APPEND, bush), nullptr);
  EVehicle* loader = WheelLoader({0, 0, 0});
  ASSERT_NE(loader->PushActionPlanate(APM_APPEND, bush), nullptr);
  EXPECT_EQ(Step(*loader), AR_FAILED);
}

// ---------------------------------------------------------------------------------------------
// Trees

// A tree lower than 290 becomes a destroyed bush at once, where it stood.
TEST_F(Technical, ASmallTreeBecomesABushAtOnce) {
  EGenericObject* tree = Plant({300, 300, 0}, 30.0f, 289.0f, OF_CUTABLE);
  ASSERT_NE(tree->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{1, 0, 0}), nullptr);
  EXPECT_EQ(Step(*tree), AR_DONE);
  EXPECT_TRUE(IsHiddenObject(*tree));
  const std::vector<EGenericObject*> bushes = MadeFrom(technical_actions::kDestroyedBushPrototype);
  ASSERT_EQ(bushes.size(), 1u);
  EXPECT_NEAR(bushes[0]->mPosition.x, 300.0f, 1e-3f);
  EXPECT_NEAR(bushes[0]->mPosition.y, 300.0f, 1e-3f);
  EXPECT_EQ(bushes[0]->mTerrainClass, technical_actions::kDebrisTerrainClass);
  EXPECT_FALSE(bushes[0]->HasFlag(OF_CUTABLE));
  EXPECT_TRUE(MadeFrom(technical_actions::kLogPrototype).empty());
}

// The fall direction: the alternating search takes the nearest free heading; with none free
// within 170 degrees the tree falls as asked and its log is moved to free ground.
TEST_F(Technical, TheFallSearchTakesTheNearestFreeHeading) {
  struct Case {
    std::set<int> blocked;
    bool all;
    float expected;
  };
  for (const Case& c : {Case{{}, false, 30.0f}, Case{{30}, false, 20.0f}, Case{{30, 20}, false, 50.0f},
                        Case{{30, 20, 50, 0, 70}, false, -20.0f}, Case{{}, true, 30.0f}}) {
    SCOPED_TRACE(c.expected);
    fallRoutes.blocked = c.blocked;
    fallRoutes.blockAll = c.all;
    fallRoutes.tried.clear();
    fallRoutes.step = {0.0f, 333.0f, 0.0f};
    EGenericObject* tree = Plant({0, 0, 0}, 30.0f, 600.0f, OF_CUTABLE);
    const float a = 30.0f / 57.29578f;
    auto* fall = tree->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{std::cos(a), std::sin(a), 0.0f});
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(Step(*tree), AR_RUNNING);
    EXPECT_NEAR(fall->GetFallDirection(), c.expected, 1e-3f);
    const eng::Vec3 axis = technical_actions::FallAxis(c.expected);
    EXPECT_NEAR((fall->GetFallAxis() - axis).Length(), 0.0f, 1e-4f);
    EGenericObject* log = scene->FindGenericObject(fall->GetLogId());
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(IsHiddenObject(*log));
    EXPECT_FALSE(log->HasFlag(OF_CUTABLE));
    EXPECT_FALSE(tree->HasFlag(OF_CUTABLE));
    EXPECT_FALSE(IsHiddenObject(*tree));
    // Shown again, the log lies where it was placed: at the stump, or moved to free ground.
    log->Show();
    EXPECT_NEAR(log->mPosition.y, c.all ? 333.0f : 0.0f, 1e-3f);
    if (c.all) {
      // 30, 20, 50, 0 ... down to -140: eighteen tries, the last 170 away.
      ASSERT_EQ(fallRoutes.tried.size(), 18u);
      EXPECT_EQ(fallRoutes.tried.back(), 30 - 170);
    }
    tree->ClearActions();
    scene->RemoveActor(log);
    scene->RemoveActor(tree);
  }
}

// The fall starts slowly: at half the time the tree has turned by 1/16 of 90 degrees towards its
// heading. It lies at the full time: the mission hears of the tree and the log, which shows; the
// action ends 5 s after.
TEST_F(Technical, TheTreeFallsSlowlyThenFastAndLeavesItsLog) {
  EGenericObject* tree = Plant({1000, 0, 0}, 30.0f, 600.0f, OF_CUTABLE);
  auto* fall = tree->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{0, 1, 0});
  ASSERT_NE(fall, nullptr);
  const float duration = zq_chop_time.GetFloat();
  EXPECT_FLOAT_EQ(fall->GetDuration(), duration);
  const int half = static_cast<int>(std::lround(duration / 2.0f / kTechTick));
  for (int k = 0; k < half; ++k) Step(*tree);
  EXPECT_NEAR(fall->GetTimer(), duration / 2.0f, 1e-4f);
  EXPECT_NEAR(TiltDegrees(*tree), 90.0f / 16.0f, 0.01f);
  const eng::Vec3 up = tree->mRotation * eng::Vec3{0.0f, 0.0f, 1.0f};
  EXPECT_GT(up.y, 0.0f) << "towards the heading";
  EXPECT_TRUE(mission.chopped.empty());
  int ticks = half;
  while (!tree->GetActionList().IsEmpty() && ticks < 400) {
    Step(*tree);
    ++ticks;
  }
  ASSERT_EQ(mission.chopped.size(), 1u);
  EXPECT_EQ(mission.chopped[0], tree->GetId());
  EXPECT_NEAR(mission.choppedAt.x, 1000.0f, 1e-3f);
  ASSERT_EQ(mission.fallen.size(), 1u);
  const std::vector<EGenericObject*> logs = MadeFrom(technical_actions::kLogPrototype);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(mission.fallen[0], logs[0]->GetId());
  EXPECT_FALSE(IsHiddenObject(*logs[0]));
  EXPECT_TRUE(IsHiddenObject(*tree));
  // The action ends in the first tick past the duration and 5 s.
  EXPECT_NEAR(ticks, std::lround((duration + technical_actions::kAfterFallSeconds) / kTechTick) + 1, 1);
}

// A log that collides where it lies and finds no free ground leaves the scene; the mission hears
// of no log then.
TEST_F(Technical, ALogWithoutRoomIsRemoved) {
  EGenericObject* tree = Plant({0, 0, 0}, 30.0f, 600.0f, OF_CUTABLE);
  auto* fall = tree->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{1, 0, 0});
  ASSERT_NE(fall, nullptr);
  Step(*tree);
  const int32_t logId = fall->GetLogId();
  fallRoutes.blockAll = true;
  fallRoutes.found = false;
  for (int k = 0; k < 100 && !fall->HasFallen(); ++k) Step(*tree);
  ASSERT_TRUE(fall->HasFallen());
  EXPECT_EQ(fall->GetLogId(), -1);
  scene->RemoveActorsAfterTick();
  EXPECT_EQ(scene->FindGenericObject(logId), nullptr);
  EXPECT_TRUE(mission.fallen.empty());
  EXPECT_EQ(mission.chopped.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Technical, RecordsRoundTrip) {
  EOpenHouse* house = Shop();
  EVehicle* car = AddVehicle(nullptr, {0, 0, 0});
  const auto engineer = [&] {
    EPerson* person = AddPersonAt({0, 0, 0});
    PlaceAtEdgeDistance(*person, *car, 20.0f);
    return person;
  };
  recordtest::ExpectRecordRows(
      {
          {"EActionDoorSplinter", [&] { return house->PushAction<EActionDoorSplinter>(APM_REPLACE, 2); }, true},
          {"EActionOpenDoor", [&] { return engineer()->PushActionOpenDoor(APM_APPEND, house, 1); }},
          {"EActionRepair", [&] { return engineer()->PushActionRepair(APM_APPEND, car); }, true},
          {"EActionExamineVehicle", [&] { return engineer()->PushActionExamineVehicle(APM_APPEND, car); }},
          {"EActionScout", [&] { return engineer()->PushActionScout(APM_APPEND, house); }, true},
          {"EActionScout", [&] { return engineer()->PushActionScoutArea(APM_APPEND); }},
          {"EActionPlanate",
           [&] {
             return WheelLoader({0, 500, 0})->PushActionPlanate(APM_APPEND, Plant({0, 600, 0}, 30, 60, OF_BULLDOZABLE));
           },
           true},
          {"EActionTreeChopped",
           [&] {
             return Plant({900, 900, 0}, 30, 600, OF_CUTABLE)->PushAction<EActionTreeChopped>(APM_REPLACE,
                                                                                              eng::Vec3{1, 1, 0});
           },
           true},
      },
      false);
}

// The helpers: the fall share is (t/T)^4, the search alternates sides by 10 degrees, and the axis
// rotation tips the top towards the heading.
TEST_F(Technical, FallHelpers) {
  EXPECT_FLOAT_EQ(technical_actions::FallShare(1.75f, 3.5f), 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(technical_actions::FallShare(1.0f, 0.0f), 1.0f);
  const float expected[] = {30, 20, 50, 0, 70, -20};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(technical_actions::FallSearchHeading(30.0f, k), expected[k]);
  for (float heading : {0.0f, 90.0f, -135.0f}) {
    const eng::Vec3 top = technical_actions::AxisRotation(technical_actions::FallAxis(heading), 90.0f) *
                          eng::Vec3{0.0f, 0.0f, 1.0f};
    const float a = heading / 57.29578f;
    EXPECT_NEAR(top.x, std::cos(a), 1e-5f);
    EXPECT_NEAR(top.y, std::sin(a), 1e-5f);
    EXPECT_NEAR(top.z, 0.0f, 1e-5f);
  }
}

}  // namespace
