// The position-picking commands and the fire plane over the vehicle tests' world: the placement
// preview of barrier tape and roadblock (its colour by a route finder with a wall, the 30-unit
// rotation rule, the caller's facing, the single-unit caller test, the placing pushes), the
// picking modes' state table through deselection, the first idle fire plane and its pass, the
// dog sent without a companion, and the rope helicopter's choice of where to set its seated
// person down.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/small_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/pick_commands.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/polygon.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using PickNames = std::vector<std::string>;

// The three preview prototypes by file name.
class PickPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

// A route finder with a wall: every box placed north of y = 30 collides. It keeps the objects
// it is shown until they leave it again.
class WallRoutes : public SceneRouteFinder {
 public:
  void AddObject(EGenericObject* object) override { registered.insert(object); }
  void RemoveObject(EGenericObject* object) override { registered.erase(object); }
  bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation,
                       int32_t column, int32_t flags) const override {
    (void)halfExtents;
    (void)rotation;
    (void)flags;
    columns.insert(column);
    return position.y > 30.0f;
  }
  mutable std::set<int32_t> columns;
  std::set<const EGenericObject*> registered;
};

class FirePlaneMission : public vehicleworld::Mission {
 public:
  bool IsFirePlaneReady() override { return ready; }
  bool ready = true;
};

class PickCommandScene : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    registry = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    SetSceneRouteFinder(&routes);
    for (const char16_t* file : {kBarrierTapeFreePreview, kBarrierTapeBlockedPreview, kRoadblockPreview}) {
      auto prototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"preview"), BLWString(file));
      prototypes.byName[BLString(BLWString(file)).GetText()] = prototype.get();
      previewPrototypes.push_back(std::move(prototype));
    }
    SetPrototypeLookup(&prototypes);
    vehicleSession.mission = &planeMission;
    personworld::PrototypeTraits traits;
    traits.commands = {"Halt", "UseRoadBlock", "MoveTo", "PickUp", "Extinguish", "PickHaltPosition",
                       "PickUseRoadblockPosition"};
    traits.animations = {"senddog", "Idle"};
    officerPrototype = personworld::MakePrototype(traits);
    personworld::PrototypeTraits tapeTraits;
    tapeTraits.commands = {"Halt", "MoveTo", "PickUp", "PickHaltPosition"};
    tapeOfficerPrototype = personworld::MakePrototype(tapeTraits);
    officer = AddPerson(officerPrototype.get(), {1000.0f, 0.0f, 0.0f});
    officer->mPlayerUnit = true;
    SetCursorPosition({1500.0f, 0.0f, 0.0f, 1.0f});
  }
  void TearDown() override {
    for (EGenericObject* unit : units) unit->ClearActions();
    officer->ClearActions();
    // The previews go before the scene, the commands after it (its objects name them).
    for (const char* name : {"PickHaltPosition", "PickUseRoadblockPosition"}) Command(name).CancelPlacement();
    scene.reset();
    registry.reset();
    SetPrototypeLookup(nullptr);
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
  }
  static PickNames Names(const EGenericObject& unit) {
    PickNames names;
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }
  static std::vector<std::string> Enabled(const EGenericObject& unit) {
    std::vector<std::string> names;
    for (const CommandEntry& entry : unit.GetCommandEntries())
      if (entry.mEnabled) names.emplace_back(entry.mCommand->GetName().GetText());
    return names;
  }

 public:
  // Reached from the state table's rows as well.
  ECommand& Command(const char* name) { return *ECommandRegistry::Find(name); }
  const EGenericObject* Preview(const char* name, bool* blocked = nullptr) {
    return GetPlacementPreview(Command(name), blocked);
  }
  Prototype* PrototypeOf(const char16_t* file) { return prototypes.byName[BLString(BLWString(file)).GetText()]; }
  // The officer armed for the tape (as Halt's push leaves it).
  void ArmTape(EGenericObject* unit) {
    static_cast<EPerson*>(unit)->SetEquipment(EQUIP_BARRIERTAPE);
    unit->DisableOtherCommands("PickHaltPosition");
  }
 protected:
  static float Heading(const eng::Mat3& rotation) {
    const eng::Vec3 forward = rotation.Column(0);
    return std::atan2(forward.y, forward.x);
  }

  std::unique_ptr<ECommandRegistry> registry;
  WallRoutes routes;
  PickPrototypes prototypes;
  std::vector<std::unique_ptr<Prototype>> previewPrototypes;
  FirePlaneMission planeMission;
  std::unique_ptr<PersonPrototype> officerPrototype;
  std::unique_ptr<PersonPrototype> tapeOfficerPrototype;
  EPerson* officer = nullptr;
  std::vector<EGenericObject*> units;
};

TEST_F(PickCommandScene, TheTapePreviewTurnsRedAgainstTheWallAndGreenAgainOnAFreePlace) {
  ArmTape(officer);
  ECommand& pick = Command("PickHaltPosition");
  ASSERT_TRUE(pick.CheckCallerDispatch(officer));
  // East of the officer: free. The preview stands 40 ahead towards the cursor and 50 up.
  EXPECT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  bool blocked = true;
  const EGenericObject* preview = Preview("PickHaltPosition", &blocked);
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(blocked);
  EXPECT_EQ(preview->GetPrototype(), PrototypeOf(kBarrierTapeFreePreview));
  EXPECT_NEAR(preview->mPosition.x, 1040.0f, 0.01f);
  EXPECT_NEAR(preview->mPosition.y, 0.0f, 0.01f);
  // The officer faces along the tape: a quarter turn from the preview.
  EXPECT_NEAR(Heading(officer->mRotation), eng::kPi / 2.0f, 1e-4f);

  // North: the preview at (1000, 40) collides with the wall, turns red and the click is refused.
  SetCursorPosition({1000.0f, 600.0f, 0.0f, 1.0f});
  EXPECT_FALSE(pick.CheckTargetFiltered(officer, nullptr, 0));
  preview = Preview("PickHaltPosition", &blocked);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(blocked);
  EXPECT_EQ(preview->GetPrototype(), PrototypeOf(kBarrierTapeBlockedPreview));
  EXPECT_NEAR(preview->mPosition.y, 40.0f, 0.01f);
  EXPECT_FALSE(pick.CheckTargetFiltered(officer, nullptr, 0));  // still red, not made again
  EXPECT_EQ(Preview("PickHaltPosition"), preview);

  // South is free again: green.
  SetCursorPosition({1000.0f, -600.0f, 0.0f, 1.0f});
  EXPECT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  preview = Preview("PickHaltPosition", &blocked);
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(blocked);
  EXPECT_EQ(preview->GetPrototype(), PrototypeOf(kBarrierTapeFreePreview));
  // The preview never enters the route finder; the place is tested for persons (column 10).
  EXPECT_EQ(routes.registered.count(preview), 0u);
  EXPECT_EQ(routes.columns, std::set<int32_t>{10});
}

TEST_F(PickCommandScene, TheRoadblockKeepsItsModelAndTheOfficerFacesIt) {
  officer->SetEquipment(EQUIP_ROADBLOCK);
  officer->DisableOtherCommands("PickUseRoadblockPosition");
  ECommand& pick = Command("PickUseRoadblockPosition");
  SetCursorPosition({1000.0f, 600.0f, 0.0f, 1.0f});
  EXPECT_FALSE(pick.CheckTargetFiltered(officer, nullptr, 0));
  bool blocked = false;
  const EGenericObject* preview = Preview("PickUseRoadblockPosition", &blocked);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(blocked);
  EXPECT_EQ(preview->GetPrototype(), PrototypeOf(kRoadblockPreview));
  EXPECT_NEAR(Heading(officer->mRotation), eng::kPi / 2.0f, 1e-4f);  // R itself
  SetCursorPosition({1500.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  EXPECT_NEAR(Heading(officer->mRotation), 0.0f, 1e-4f);
}

TEST_F(PickCommandScene, ACursorWithin30UnitsKeepsThePreviewsRotation) {
  struct Case {
    eng::Vec3 cursor;
    float heading;  // of the preview afterwards
  };
  // Start facing +y (cursor far north-west of the wall test: south keeps it free).
  const Case cases[] = {
      {{1000.0f, -500.0f, 0.0f}, -eng::kPi / 2.0f},
      {{1020.0f, 20.0f, 0.0f}, -eng::kPi / 2.0f},  // 28.3 away: kept
      {{1000.0f, 0.0f, 0.0f}, -eng::kPi / 2.0f},   // on the officer: kept
      {{1031.0f, 0.0f, 0.0f}, 0.0f},               // 31 away: faces it
      {{990.0f, -10.0f, 25.0f}, 0.0f},             // 29 in three dimensions: kept
  };
  ArmTape(officer);
  for (const Case& c : cases) {
    SetCursorPosition({c.cursor.x, c.cursor.y, c.cursor.z, 1.0f});
    Command("PickHaltPosition").CheckTargetFiltered(officer, nullptr, 0);
    const EGenericObject* preview = Preview("PickHaltPosition");
    ASSERT_NE(preview, nullptr);
    EXPECT_NEAR(Heading(preview->mRotation), c.heading, 1e-4f) << c.cursor.x << "," << c.cursor.y;
  }
  const eng::Mat3 current = eng::RotationZ(1.0f);
  EXPECT_NEAR(Heading(PreviewRotation({0, 0, 0}, {0, 0, 30.0f}, current)), 1.0f, 1e-5f);
}

TEST_F(PickCommandScene, TheCallerTestsRefuseAndTakeThePreviewAway) {
  ArmTape(officer);
  ECommand& pick = Command("PickHaltPosition");
  ASSERT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  ASSERT_NE(Preview("PickHaltPosition"), nullptr);
  // Two selected units: refused, the preview goes.
  EPerson* second = AddPerson(officerPrototype.get(), {2000.0f, 0.0f, 0.0f});
  units.push_back(second);
  second->mPlayerUnit = true;
  scene->Select(officer, false);
  scene->Select(second, false);
  ASSERT_EQ(scene->GetSelection().GetCount(), 2);
  EXPECT_FALSE(pick.CheckCallerDispatch(officer));
  EXPECT_EQ(Preview("PickHaltPosition"), nullptr);
  scene->Deselect(second);
  EXPECT_TRUE(pick.CheckCallerDispatch(officer));
  EXPECT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  // Without the tape in the hands: refused, the preview goes.
  officer->SetEquipment(EQUIP_ROADBLOCK);
  EXPECT_FALSE(pick.CheckCallerDispatch(officer));
  EXPECT_EQ(Preview("PickHaltPosition"), nullptr);
  officer->SetEquipment(EQUIP_BARRIERTAPE);
  EXPECT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  // Outside the mode (Halt enabled again): refused, the preview goes.
  officer->CancelCommandModes(true);
  EXPECT_EQ(Preview("PickHaltPosition"), nullptr);
  EXPECT_FALSE(pick.CheckCallerDispatch(officer));
  EXPECT_FALSE(pick.CheckTargetFiltered(officer, nullptr, 0));
  // A vehicle never places.
  EXPECT_FALSE(Command("PickUseRoadblockPosition").CheckTargetFiltered(nullptr, nullptr, 0));
}

TEST_F(PickCommandScene, WithoutThePreviewPrototypeTheTapeIsPlacedWithoutARoomCheck) {
  prototypes.byName.clear();
  ArmTape(officer);
  SetCursorPosition({1000.0f, 600.0f, 0.0f, 1.0f});  // would collide
  EXPECT_TRUE(Command("PickHaltPosition").CheckTargetFiltered(officer, nullptr, 0));
  EXPECT_EQ(Preview("PickHaltPosition"), nullptr);
}

TEST_F(PickCommandScene, PlacingTheTapeLeavesOnlyPickUpAndTheOfficerHoldsPersonsBack) {
  ArmTape(officer);
  ECommand& pick = Command("PickHaltPosition");
  ASSERT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  pick.PushActionsDispatch(officer, nullptr, 0);
  EXPECT_EQ(Preview("PickHaltPosition"), nullptr);  // the mode's end took it
  EXPECT_EQ(Names(*officer), (PickNames{"EActionUseEquipment", "EActionMove", "EActionTurnTo", "EActionHalt"}));
  EXPECT_EQ(Enabled(*officer), (std::vector<std::string>{"PickUp"}));
  pick.OnIssued(officer, nullptr, 0);
  EXPECT_EQ(Enabled(*officer), (std::vector<std::string>{"PickUp"}));
}

TEST_F(PickCommandScene, TheModesStateTableThroughDeselection) {
  // Each row: the unit's prototype, how it enters the state, whether deselection ends it.
  EPerson* tapeOnly = AddPerson(tapeOfficerPrototype.get(), {3000.0f, 0.0f, 0.0f});
  units.push_back(tapeOnly);
  tapeOnly->mPlayerUnit = true;
  struct Row {
    const char* what;
    EPerson* unit;
    void (*enter)(PickCommandScene&, EPerson&);
    std::vector<std::string> enabledInState;
    bool endedByDeselection;
  };
  const Row rows[] = {
      {"roadblock picking", officer,
       [](PickCommandScene& self, EPerson& unit) {
         unit.SetEquipment(EQUIP_ROADBLOCK);
         self.Command("UseRoadBlock").PushActionsDispatch(&unit, &unit, 0);
       },
       {"PickUseRoadblockPosition"}, true},
      {"roadblock placed", officer,
       [](PickCommandScene& self, EPerson& unit) {
         unit.SetEquipment(EQUIP_ROADBLOCK);
         self.Command("UseRoadBlock").PushActionsDispatch(&unit, &unit, 0);
         self.Command("PickUseRoadblockPosition").PushActionsDispatch(&unit, nullptr, 0);
       },
       {"PickUp"}, false},
      {"tape placed by a unit with the roadblock command", officer,
       [](PickCommandScene& self, EPerson& unit) {
         self.ArmTape(&unit);
         self.Command("PickHaltPosition").PushActionsDispatch(&unit, nullptr, 0);
       },
       {"PickUp"}, false},
      {"tape placed by a unit without the roadblock command", tapeOnly,
       [](PickCommandScene& self, EPerson& unit) {
         self.ArmTape(&unit);
         self.Command("PickHaltPosition").PushActionsDispatch(&unit, nullptr, 0);
       },
       {"PickUp"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::string> before = Enabled(*row.unit);
    row.enter(*this, *row.unit);
    EXPECT_EQ(Enabled(*row.unit), row.enabledInState);
    scene->Select(row.unit, false);
    scene->Deselect(row.unit);
    EXPECT_EQ(Enabled(*row.unit), row.endedByDeselection ? before : row.enabledInState);
    // Taking the equipment up again ends the lasting mode (forced).
    row.unit->CancelCommandModes(true);
    EXPECT_EQ(Enabled(*row.unit), before);
    row.unit->ClearActions();
  }
}

TEST_F(PickCommandScene, SendFirePlaneSendsTheFirstIdlePlaneById) {
  auto prototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
  EVehicle* command = AddVehicle(prototype.get(), {0.0f, 0.0f, 0.0f});
  command->SetFunctionType(VT_LFKF);
  command->AddCommand("SendFirePlane", true);
  command->AddCommand("PickSendFirePlanePosition", true);
  command->AddCommand("MoveTo", true);
  std::vector<EVehicle*> planes;
  for (float x : {5000.0f, 6000.0f, 7000.0f}) {
    EVehicle* plane = AddVehicle(prototype.get(), {x, 0.0f, 0.0f});
    plane->SetFunctionType(VT_LF);
    planes.push_back(plane);
  }
  units.insert(units.end(), {command, planes[0], planes[1], planes[2]});
  ECommand& send = Command("SendFirePlane");
  ECommand& pick = Command("PickSendFirePlanePosition");
  // The mission decides; the base mission allows no plane.
  planeMission.ready = false;
  EXPECT_FALSE(send.CheckTargetFiltered(command, command, 0));
  planeMission.ready = true;
  EXPECT_TRUE(send.CheckTargetFiltered(command, command, 0));
  EXPECT_FALSE(send.CheckTargetFiltered(command, nullptr, 0));
  EXPECT_FALSE(pick.CheckCallerDispatch(command));  // not armed

  planes[0]->PushAction<EActionWait>(APM_APPEND, 100.0f);  // busy
  send.PushActionsDispatch(command, command, 0);
  EXPECT_EQ(Enabled(*command), (std::vector<std::string>{"PickSendFirePlanePosition"}));
  ASSERT_TRUE(pick.CheckCallerDispatch(command));
  SetCursorPosition({6000.0f, 3000.0f, 120.0f, 1.0f});
  ASSERT_TRUE(pick.CheckTargetFiltered(command, nullptr, 0));
  pick.PushActionsDispatch(command, nullptr, 0);
  EXPECT_TRUE(command->IsCommandEnabled("MoveTo"));
  EXPECT_EQ(Names(*planes[1]), (PickNames{"EActionFlyTo", "EActionShowHide", "EActionSetInitialPosition"}));
  EXPECT_TRUE(Names(*planes[2]).empty());
  // Straight north over the target, the drop armed at it.
  EXPECT_NEAR(Heading(planes[1]->mRotation), eng::kPi / 2.0f, 1e-4f);
  const auto* module = dynamic_cast<EVehicleFunctionLF*>(planes[1]->GetFunction());
  ASSERT_NE(module, nullptr);
  EXPECT_FLOAT_EQ(module->mDropTarget.x, 6000.0f);
  EXPECT_FLOAT_EQ(module->mDropTarget.y, 3000.0f);
  EXPECT_FLOAT_EQ(module->mDropTarget.z, 0.0f);
  // The plane that is gone by the time the place is picked: the push only ends the mode.
  planes[2]->PushAction<EActionWait>(APM_APPEND, 100.0f);
  send.PushActionsDispatch(command, command, 0);
  pick.PushActionsDispatch(command, nullptr, 0);
  EXPECT_TRUE(command->IsCommandEnabled("MoveTo"));
}

TEST_F(PickCommandScene, TheFirePlanesExit) {
  Polygon square;
  square.mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-10000, -10000, 0}, eng::Vec3{10000, -10000, 0}, eng::Vec3{10000, 10000, 0},
                             eng::Vec3{-10000, 10000, 0}})
    square.AddPoint(p, false);
  const float kGrown = 500.0f / std::sqrt(2.0f);
  struct Case {
    const char* what;
    eng::Vec3 start;
    eng::Vec3 target;
    bool withBoundary;
    eng::Vec3 exit;
  };
  const Case cases[] = {
      // The square grown by 500 (its corners moved 500 along their bisectors, so its edges
      // 500 / sqrt 2 outwards): the pass leaves it there, the first crossing from the target.
      {"boundary crossing east", {0, 2000, 0}, {1000, 2000, 0}, true, {10000 + kGrown, 2000, 0}},
      {"boundary crossing north", {3000, -5000, 0}, {3000, 0, 0}, true, {3000, 10000 + kGrown, 0}},
      // Without a polygon: a far point beyond x = 32768 is cut at x = 32000 on the path's line.
      {"no polygon, beyond +x", {0, 0, 0}, {1000, 500, 0}, false, {32000, 16000, 0}},
      {"no polygon, beyond -y", {0, 1000, 0}, {0, -2000, 0}, false, {0, -32000, 0}},
      {"no polygon, slanted", {-10000, -5000, 0}, {0, 0, 0}, false, {32000, 16000, 0}},
      // A far point inside the square in both coordinates is kept as it is.
      {"no polygon, far point inside", {30000, 0, 0}, {20000, 0, 0}, false, {-30000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FirePlanePass pass =
        ComputeFirePlanePass(c.start, c.target, {1, 0, 0}, c.withBoundary ? &square : nullptr, 500.0f);
    EXPECT_NEAR(pass.exit.x, c.exit.x, 0.5f);
    EXPECT_NEAR(pass.exit.y, c.exit.y, 0.5f);
  }
  // An empty polygon counts as none.
  Polygon empty;
  empty.mRecordUndo = false;
  EXPECT_NEAR(ComputeFirePlanePass({0, 0, 0}, {1000, 500, 0}, {1, 0, 0}, &empty, 500.0f).exit.x, 32000.0f, 0.5f);
}

TEST_F(PickCommandScene, APlaneStandingOnTheTargetFliesOnAlongItsNose) {
  // Without the mend the direction is 0/0 and the exit point NaN.
  const FirePlanePass pass = ComputeFirePlanePass({700, 800, 0}, {700, 800, 0}, {0, -1, 0}, nullptr, 0.0f);
  EXPECT_TRUE(std::isfinite(pass.exit.x) && std::isfinite(pass.exit.y));
  EXPECT_NEAR(pass.direction.y, -50000.0f, 0.5f);
  EXPECT_NEAR(pass.exit.x, 700.0f, 0.5f);
  EXPECT_NEAR(pass.exit.y, -32000.0f, 0.5f);
  // A nose straight up gives +x.
  const FirePlanePass up = ComputeFirePlanePass({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, nullptr, 0.0f);
  EXPECT_NEAR(up.exit.x, 32000.0f, 0.5f);
  EXPECT_NEAR(up.exit.y, 0.0f, 0.5f);
}

TEST_F(PickCommandScene, SendingTheDogWithoutACompanionOnlyEndsTheMode) {
  officer->AddCommand("SendDog", true);
  officer->AddCommand("PickSendDogPosition", true);
  ECommand& pick = Command("PickSendDogPosition");
  officer->DisableOtherCommands("PickSendDogPosition");
  // The companion's identifier names nobody.
  officer->mCompanionID = 9999;
  ASSERT_TRUE(pick.CheckCallerDispatch(officer));
  ASSERT_TRUE(pick.CheckTargetFiltered(officer, nullptr, 0));
  officer->PushAction<EActionWait>(APM_APPEND, 100.0f);
  pick.PushActionsDispatch(officer, nullptr, 0);
  EXPECT_TRUE(officer->IsCommandEnabled("SendDog"));
  EXPECT_EQ(Names(*officer), PickNames{"EActionWait"});  // nothing cleared, nothing pushed

  // With the dog: the handler lets it go and gestures; the dog runs to the place.
  EPerson* dog = AddPerson(officerPrototype.get(), {1100.0f, 0.0f, 0.0f});
  units.push_back(dog);
  officer->mCompanionID = dog->GetId();
  officer->DisableOtherCommands("PickSendDogPosition");
  pick.PushActionsDispatch(officer, nullptr, 0);
  EXPECT_EQ(Names(*officer),
            (PickNames{"EActionUnlinkPerson", "EActionSwitchAnim", "EActionWait", "EActionSwitchAnim"}));
  EXPECT_FALSE(Names(*dog).empty());
  officer->mCompanionID = -1;
  EXPECT_FALSE(pick.CheckCallerDispatch(officer));
}

// The ground of the rope helicopter's tests: open to the squad east of x = -5000 (the water
// west of it is not), and a person set down north of y = 30 would stand in the wall.
class RopeGround : public WallRoutes {
 public:
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const override {
    (void)column;
    return point.x < -5000.0f ? 0.0f : 1.0f;
  }
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)rotation;
    (void)flags;
    (void)margin;
    return position.y > 30.0f;
  }
};

// The rope helicopter with one person winched into its seats sets that person down where the
// player clicks: on open ground it flies there and lets the person down; on ground closed to
// the squad, or where the person would stand in the wall, the place is refused; a clicked person
// is what the place lies on, so the ground's own value is not asked. (The seated person was once
// taken for the clicked object and the clicked ground for the person, which refused every
// place.)
TEST_F(PickCommandScene, TheRopeHelicopterSetsItsSeatedPersonDownOnOpenGroundOnly) {
  RopeGround ropeGround;
  SetSceneRouteFinder(&ropeGround);
  auto prototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Transports(2));
  EVehicle* heli = AddVehicle(prototype.get(), {0.0f, -2000.0f, 500.0f});
  heli->SetFunctionType(VT_BH);
  heli->AddCommand("LetDownOnRope", true);
  heli->AddCommand("PickLetDownOnRopePosition", true);
  heli->AddCommand("MoveTo", true);
  units.push_back(heli);
  ECommand& arm = Command("LetDownOnRope");
  ECommand& pick = Command("PickLetDownOnRopePosition");
  EXPECT_FALSE(arm.CheckCallerDispatch(heli)) << "nobody to set down";
  EPerson* rescued = AddPerson(officerPrototype.get(), {0.0f, -2000.0f, 500.0f});
  units.push_back(rescued);
  ASSERT_TRUE(heli->AddTransported(rescued));
  ASSERT_TRUE(arm.CheckCallerDispatch(heli));
  ASSERT_TRUE(arm.CheckTargetFiltered(heli, heli, 0));
  arm.PushActionsDispatch(heli, heli, 0);
  ASSERT_TRUE(pick.CheckCallerDispatch(heli));
  EPerson* bystander = AddPerson(officerPrototype.get(), {-6000.0f, -500.0f, 0.0f});
  units.push_back(bystander);
  struct Place {
    const char* what;
    eng::Vec4 cursor;
    EGenericObject* clicked;
    bool taken;
  };
  const Place places[] = {
      {"open ground", {-1000.0f, -500.0f, 0.0f, 1.0f}, nullptr, true},
      {"ground closed to the squad", {-6000.0f, -500.0f, 0.0f, 1.0f}, nullptr, false},
      {"in the wall", {-1000.0f, 500.0f, 0.0f, 1.0f}, nullptr, false},
      {"a clicked person on closed ground", {-6000.0f, -500.0f, 0.0f, 1.0f}, bystander, true},
  };
  for (const Place& place : places) {
    SetCursorPosition(place.cursor);
    EXPECT_EQ(pick.CheckTargetFiltered(heli, place.clicked, 0), place.taken) << place.what;
  }
  SetCursorPosition(places[0].cursor);
  pick.PushActionsDispatch(heli, nullptr, 0);
  EXPECT_EQ(Names(*heli), (PickNames{"EActionFlyTo", "EActionLetDownOnRope"}));
  EXPECT_TRUE(heli->IsCommandEnabled("LetDownOnRope")) << "the picking mode ends";
  SetSceneRouteFinder(&routes);
}

TEST_F(PickCommandScene, TheRowsSettings) {
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t highlight;
    bool visible;
  };
  const Row rows[] = {
      {"PickSendDogPosition", 1, 0, -1, false},       {"LetDownOnRope", -1, CTF_SELF, 13, false},
      {"PickLetDownOnRopePosition", 3, 0, -1, false}, {"LetDownPolice", 8, CTF_SELF, -1, false},
      {"PickLetDownPolicePosition", 1, 0, -1, false}, {"SendFirePlane", 8, CTF_SELF, 14, false},
      {"PickSendFirePlanePosition", 1, 0, -1, false}, {"PickUseRoadblockPosition", 1, 0, -1, true},
      {"PickHaltPosition", 1, 0, -1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand& command = Command(row.name);
    EXPECT_EQ(command.mTargetKinds, row.kinds);
    EXPECT_EQ(command.mTargetFlags, row.flags);
    EXPECT_EQ(command.mHighlightIcon, row.highlight);
    EXPECT_EQ(command.GetCursorPriority(), 2);
    EXPECT_EQ(command.mClickPriority, 0);
    EXPECT_EQ(command.CheckGroupVisibilityDispatch(officer), row.visible);
  }
}

}  // namespace
