// The crane's lifting and dropping over the vehicle tests' world with a crane of six parts: the
// supports put out first, the hooked load raised to its lift point, the mission's hooks, the
// refusals, the signal buoy (clicked: the debris of the diving zone under it; near: removed, the
// load raised high over the crane), the touched load let go, the drop at a point with its score,
// and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "game/actions/anim_actions.h"
#include "game/actions/crane_actions.h"
#include "game/actions/install_actions.h"
#include "game/actors/virtual_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/scene/polygon.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_crane.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// Objects collide by their boxes moved to the asked place; every free place is found.
class CraneActionRoutes : public SceneRouteFinder {
 public:
  // The object's box is shifted by the distance from its present position to the asked one, so the
  // stored box must match mPosition when this is called. Rotation is ignored. Hits are appended
  // and the list is not cleared first.
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)rotation;
    // No object, or one with an empty box, collides with nothing, and the caller's list stays as
    // it was.
    if (object == nullptr || object->IsBoxEmpty()) return;
    const eng::Vec3 moved = position - object->mPosition;
    const eng::Vec3 min = object->GetBoxMin() + moved;
    const eng::Vec3 max = object->GetBoxMax() + moved;
    for (EGenericObject* other : solids) {
      // The object itself is skipped, or each small move would hit its own old box. Empty and
      // hidden objects are no obstacles either.
      if (other == object || other->IsBoxEmpty() || other->IsHidden()) continue;
      const eng::Vec3& a = other->GetBoxMin();
      const eng::Vec3& b = other->GetBoxMax();
      // The comparisons are strict on all three axes, so boxes that merely touch do not collide: a
      // load whose bottom is at z 50 may rest on a box whose top is at z 50.
      if (min.x < b.x && max.x > a.x && min.y < b.y && max.y > a.y && min.z < b.z && max.z > a.z) out.push_back(other);
    }
  }
  // Answers yes and leaves the passed position as it is, so the asked place itself counts as the
  // free one.
  bool FindFreePosition(const EGenericObject*, eng::Vec3&, float, float, int32_t) const override { return true; }
  // Notes each object reported as changed, so that a test can check that the finder was told about
  // it.
  bool UpdateObject(EGenericObject* object) override {
    updated.push_back(object);
    return false;
  }
  // Plain pointers, not owned. AddCrane and AddLoad enter their objects here; a diving zone is not
  // entered and so blocks nothing.
  std::vector<EGenericObject*> solids;
  std::vector<EGenericObject*> updated;
};

// Records the crane hooks and the tags, and counts the scores.
class CraneActionMission : public vehicleworld::Mission {
 public:
  // The callbacks write into one list of strings, so a single comparison covers the names and the
  // order across the different kinds of hook.
  void OnLiftedWithCrane(EGenericObject* object) override { hooks.push_back("lifted:" + NameOf(object)); }
  void OnCraneLiftEnd(EGenericObject* object) override { hooks.push_back("freed:" + NameOf(object)); }
  int32_t OnTag(EGenericObject* unit, const char* tag) override {
    hooks.push_back("tag:" + NameOf(unit) + ":" + tag);
    return 1;
  }
  // A missing object or a name without text gives "?", so an unexpected call shows up in the list
  // instead of crashing the test.
  static std::string NameOf(const EGenericObject* object) {
    return object != nullptr && object->GetName().GetText() != nullptr ? object->GetName().GetText() : "?";
  }
  std::vector<std::string> hooks;
};

class CraneActionSession : public vehicleworld::Session {
 public:
  // Each call is kept as a (player, score kind) pair, so a score given twice shows as two entries.
  void AddPlayerScore(int player, int scoreKind) override { scores.push_back({player, scoreKind}); }
  std::vector<std::pair<int, int>> scores;
};

class CraneActions : public vehicleworld::World, public testsupport::RecordFiles {
 protected:
  // The base world is set up first; its session is then replaced by the recording one, and the
  // recording mission is put into that session. The folder has to be set before the terrain file
  // is stored and loaded from it.
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    VirtualObject::RegisterClass();
    craneSession.mission = &craneMission;
    SetSceneGameSession(&craneSession);
    SetSceneRouteFinder(&routes);
    partPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
    folder = testsupport::MakeTempFolder("zun-crane-actions");
    SetRecordFolder(folder);
    device = std::make_unique<FSDeviceLocal>();
    terrains = TerrainClassRegistry::Create();
    // "Diver" is the class AddDiverZone gives its zones, so its name here has to match the one
    // used there.
    Store("terrain.xml", "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/></terrain>"
                         "<terrain name=\"Diver\"><car value=\"0\"/></terrain></terrains>");
    ASSERT_TRUE(terrains->Load(Name("terrain.xml").GetText()));
  }
  // The scene goes first, while its actors still have the terrain classes, the file device and the
  // route finder. The finder is a member of this fixture, so the global pointer to it is cleared
  // before the fixture ends. The folder is removed last.
  void TearDown() override {
    scene.reset();
    TerrainClassRegistry::Destroy();
    device.reset();
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
    testsupport::RemoveTree(folder);
  }

  // A crane of six parts at the point (section lengths 400 and 3 x 300) with its supports as
  // asked; its box is 100 high and 100 to each side.
  EVehicleFunctionBKF* AddCrane(const eng::Vec3& at, bool supportsOut) {
    // The fixture holds a single crane prototype, and a further call would free the one an earlier
    // crane was made from: use one crane per test.
    cranePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_BKF));
    const std::pair<const char*, eng::Vec4> parts[] = {
        {"arm", {-80.0f, 0.0f, 210.0f, 1.0f}},  {"arm2", {-60.0f, 0.0f, 215.0f, 1.0f}},
        {"arm3", {-70.0f, 0.0f, 215.0f, 1.0f}}, {"arm4", {-75.0f, 0.0f, 215.0f, 1.0f}},
        {"base", {-100.0f, 0.0f, 200.0f, 1.0f}}, {"hook", {300.0f, 0.0f, 195.0f, 1.0f}}};
    for (const auto& [name, position] : parts) {
      // All six children point at the same part prototype, which the fixture owns and keeps until
      // after the scene is gone.
      auto* child = new PrototypeChild();
      child->mName = BLString(name).ToWide();
      child->mPrototype = partPrototype.get();
      child->mPosition = position;
      cranePrototype->mChildren.push_back(child);
    }
    EVehicle* vehicle = AddVehicle(cranePrototype.get(), at);
    vehicle->SetName(BLWString(u"crane"));
    // Going through VT_NONE makes the next call a real change of type, whatever type the vehicle
    // had when it was added.
    vehicle->SetFunctionType(VT_NONE);
    vehicle->SetFunctionType(VT_BKF);
    vehicle->SetBox(at - eng::Vec3{100.0f, 100.0f, 0.0f}, at + eng::Vec3{100.0f, 100.0f, 100.0f});
    routes.solids.push_back(vehicle);
    // The cast gives null when the vehicle has no crane function; callers check for that before
    // they use the result.
    auto* crane = dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
    if (crane == nullptr) return nullptr;
    // The lengths are set by hand because the parts are bare prototypes. They add up to 400 + 3 x
    // 300 = 1300, so the loads 700 away can be reached while the points at 5000 and 9000 cannot.
    crane->mSectionLength[0] = 400.0f;
    for (int k = 1; k <= 3; ++k) crane->mSectionLength[k] = 300.0f;
    crane->mSupportsOut = supportsOut;
    return crane;
  }
  // A plain named object of the size standing at the point (position at its bottom centre).
  EObject* AddLoad(const char* name, const eng::Vec3& at, float size = 100.0f, float height = 50.0f) {
    // With the default size the box runs 50 to each side of the point and from its z up to z + 50.
    // Tests that expect a top height count from there.
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->SetName(BLString(name).ToWide());
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z + height * 0.5f, 1.0f}, size * 0.5f, size * 0.5f, height);
    // The object leaves the grid before its box changes and is entered again afterwards, so that
    // the grid files it by the new box.
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{size * 0.5f, size * 0.5f, 0.0f}, at + eng::Vec3{size * 0.5f, size * 0.5f, height});
    scene->mGrid.AddObject(object);
    object->mPlacement = EGenericObject::kPlaceAlignedCorners;
    object->Show();
    // From here on the load is an obstacle for other objects' moves, including those of a load on
    // the hook.
    routes.solids.push_back(object);
    return object;
  }
  // A "Diver" zone over the square from (x0, y0) of the size, from 300 below its top up to it.
  VirtualObject* AddDiverZone(float x0, float y0, float size, float top) {
    // The polygon lies at the zone's bottom and the height leads back up to the top: for a top of
    // -20 the points are at -320, and -320 + 300 gives -20 again.
    const float z = top - 300.0f;
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->AddTerrainClass("Diver");
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p :
         {eng::Vec3{x0, y0, z}, eng::Vec3{x0 + size, y0, z}, eng::Vec3{x0 + size, y0 + size, z}, eng::Vec3{x0, y0 + size, z}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 300.0f;
    // Refreshing comes after the points and the height are set, since the zone's box is to follow
    // from both.
    zone->Refresh();
    return zone;
  }
  // Steps the crane's list (and poses the crane) until it is empty; the last result.
  EActionResult RunList(EVehicleFunctionBKF& crane, int cap = 6000) {
    // Each update is followed by a pose, so the next step starts from where the arm really is. The
    // cap turns an action that never ends into a failed check instead of a hang. A list that is
    // empty from the start gives AR_RUNNING.
    EGenericObject& owner = *crane.GetOwner();
    EActionResult result = AR_RUNNING;
    for (int k = 0; k < cap && !owner.GetActionList().IsEmpty(); ++k) {
      result = owner.GetActionList().Update();
      crane.ApplyPose();
    }
    EXPECT_TRUE(owner.GetActionList().IsEmpty());
    return result;
  }
  // Steps the lift until it reaches the phase; false when it ends or takes too long.
  static bool StepToPhase(EVehicleFunctionBKF& crane, EActionLiftWithCrane& lift, int phase) {
    // The phase is tested before stepping, so a lift already there is not moved on. Being at the
    // head of the list is tested before GetPhase, which keeps the pointer from being read once the
    // lift has left the list, and passes over the time an installation runs in front.
    EGenericObject& owner = *crane.GetOwner();
    for (int k = 0; k < 6000; ++k) {
      if (owner.GetActionList().GetCurrent() == &lift && lift.GetPhase() == phase) return true;
      if (owner.GetActionList().IsEmpty()) return false;
      owner.GetActionList().Update();
      crane.ApplyPose();
    }
    return false;
  }

  CraneActionRoutes routes;
  CraneActionMission craneMission;
  CraneActionSession craneSession;
  std::unique_ptr<Prototype> partPrototype;
  // Has to outlive the vehicle made from it, which holds because TearDown resets the scene before
  // the members go.
  std::unique_ptr<VehiclePrototype> cranePrototype;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  // Not owned: the registry is made by Create in SetUp and ended by Destroy in TearDown.
  TerrainClassRegistry* terrains = nullptr;
};

// The class names of the owner's list, head first.
std::vector<std::string> CraneListNames(EGenericObject& owner) {
  std::vector<std::string> names;
  const EActionList& list = owner.GetActionList();
  for (int k = 0; k < list.GetCount(); ++k) names.emplace_back(list.GetAt(k)->GetName());
  return names;
}

TEST_F(CraneActions, SupportsGoOutFirstThenTheLoadIsHookedAndRaised) {
  EVehicleFunctionBKF* crane = AddCrane({}, false);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  EObject* car = AddLoad("car", {700.0f, 0.0f, 0.0f});
  // About 1697 from the crane and far from the car, so nothing but the link name set on the car
  // connects the two.
  EObject* person = AddLoad("trapped", {1200.0f, 1200.0f, 0.0f});
  car->mLinkName = BLWString(u"trapped");
  car->mLinkEnabled = true;
  // The flag stands for the person being held; the lift of the car is expected to clear it.
  person->SetFlag(OF_BLOCKED);
  auto* lift = vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car);
  ASSERT_NE(lift, nullptr);
  EXPECT_FALSE(lift->IsInterruptible());
  vehicle->GetActionList().Update();
  // The installation runs at once, in front of the lift, which waits in phase 0.
  EXPECT_EQ(CraneListNames(*vehicle), (std::vector<std::string>{"EActionInstall", "EActionLiftWithCrane"}));
  EXPECT_EQ(lift->GetPhase(), 0);
  EXPECT_EQ(RunList(*crane), AR_FINISHED);
  EXPECT_TRUE(crane->mSupportsOut);
  // The load hangs on the hook, its top 75 over where it stood, the linked object is free, the
  // hooks heard.
  EXPECT_EQ(crane->GetLoad(), car);
  // The car is 50 high and stands on the ground, so its top ends at 50 + 75 = 125.
  EXPECT_NEAR(car->GetBoxMax().z, 50.0f + 75.0f, 0.01f);
  EXPECT_FALSE(person->HasFlag(OF_BLOCKED));
  EXPECT_FALSE(car->mLinkEnabled);
  // The order matters: the mission hears of the lifted car before it hears of the freed person.
  EXPECT_EQ(craneMission.hooks, (std::vector<std::string>{"lifted:car", "freed:trapped"}));
  EXPECT_NE(std::find(routes.updated.begin(), routes.updated.end(), car), routes.updated.end());
}

TEST_F(CraneActions, RefusesALoadedCraneAnUnreachableOrPinnedTargetAndOtherOwners) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  EObject* held = AddLoad("held", {0.0f, 700.0f, 0.0f});
  EObject* far = AddLoad("far", {5000.0f, 0.0f, 0.0f});
  EObject* pinned = AddLoad("pinned", {700.0f, 0.0f, 0.0f});
  EObject* marked = AddLoad("marked", {-700.0f, 0.0f, 0.0f});
  // Both flagged objects stand 700 away, within reach, so the flag alone can be the reason for the
  // refusal.
  pinned->SetFlag(OF_BLOCKED);
  marked->SetFlag(OF_FLAG_30);
  EObject* plain = AddLoad("plain", {0.0f, -700.0f, 0.0f});
  struct Case {
    const char* what;
    EGenericObject* owner;
    EGenericObject* target;
    bool loaded;
  };
  const Case cases[] = {
      {"loaded", vehicle, plain, true},   {"out of reach", vehicle, far, false},
      {"pinned", vehicle, pinned, false}, {"bit 30", vehicle, marked, false},
      {"no crane", plain, far, false},
  };
  // The load is set anew for each row, so no row depends on the one before. The push itself
  // succeeds in all of them; the refusal comes from the updates, and the crane must keep exactly
  // the load it had.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    crane->SetLoad(c.loaded ? held : nullptr);
    ASSERT_NE(c.owner->PushAction<EActionLiftWithCrane>(APM_REPLACE, c.target), nullptr);
    EActionResult result = AR_RUNNING;
    for (int k = 0; k < 6000 && !c.owner->GetActionList().IsEmpty(); ++k) {
      result = c.owner->GetActionList().Update();
      crane->ApplyPose();
    }
    EXPECT_EQ(result, AR_FAILED);
    EXPECT_EQ(crane->GetLoad(), c.loaded ? held : nullptr);
  }
  crane->SetLoad(nullptr);
  // A missing target is already refused when the action is pushed, so there is no action to step.
  EXPECT_EQ(vehicle->PushAction<EActionLiftWithCrane>(APM_REPLACE, nullptr), nullptr);
}

TEST_F(CraneActions, AClickedSignalLiftsTheDebrisUnderItAndSplashesOnce) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  VirtualObject* zone = AddDiverZone(300.0f, -400.0f, 800.0f, -20.0f);
  // Debris under water: a recoverable piece and a nearer one that is not recoverable.
  EObject* debris = AddLoad("debris", {700.0f, 80.0f, -200.0f});
  // Straight under the buoy, so a choice by distance alone would take the rock. It lacks
  // OF_RECOVERABLE, and the debris 80 to the side has to win.
  EObject* rock = AddLoad("rock", {700.0f, 0.0f, -200.0f});
  debris->SetFlag(OF_RECOVERABLE);
  // Stands with its bottom on the zone's top at -20. It is itself recoverable, yet must not be
  // picked as the load.
  EObject* buoy = AddLoad("fgrr_signal", {700.0f, 0.0f, -20.0f}, 20.0f, 20.0f);
  buoy->SetFlag(OF_RECOVERABLE);
  auto* lift = vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, buoy);
  ASSERT_NE(lift, nullptr);
  ASSERT_TRUE(StepToPhase(*crane, *lift, 1));
  EXPECT_EQ(zone->GetBoxMax().z, -20.0f);
  EXPECT_EQ(lift->GetTargetId(), debris->GetId());
  EXPECT_EQ(lift->GetSignalId(), buoy->GetId());
  EXPECT_TRUE(lift->HasSignal());
  // The top height is that of the zone, -20, not the top of the debris at -150.
  EXPECT_FLOAT_EQ(lift->GetTopHeight(), -20.0f);
  // Hooked: the buoy is taken away, the load goes up to 220 over the crane.
  ASSERT_TRUE(StepToPhase(*crane, *lift, 3));
  EXPECT_EQ(lift->GetSignalId(), -1);
  EXPECT_FLOAT_EQ(lift->GetLiftPoint().z, 220.0f);
  // The buoy is not deleted on the spot: its removal waits in its own action list, which this test
  // does not step, so the pointer can still be read.
  EXPECT_EQ(buoy->GetActionList().GetCurrent() != nullptr ? buoy->GetActionList().GetCurrent()->GetName() : "",
            std::string("EActionDeleteOwner"));
  bool splashBelow = false;
  while (!vehicle->GetActionList().IsEmpty()) {
    // The flag and the height are taken before the update, so the step in which the splash happens
    // can be told apart from those before and after it.
    const bool before = lift->IsSplashDone();
    const float z = debris->mPosition.z;
    vehicle->GetActionList().Update();
    crane->ApplyPose();
    // Set in the one step where the flag turns true, if the debris had by then risen to z -50 or
    // higher (-50 + 30 = -20, the water's top). The lift must still be at the head of the list
    // before its flag is read again.
    if (!before && vehicle->GetActionList().GetCurrent() == lift && lift->IsSplashDone()) splashBelow = z + 30.0f >= -20.0f;
    if (vehicle->GetActionList().GetCurrent() == lift) continue;
    break;
  }
  EXPECT_TRUE(splashBelow);
  EXPECT_EQ(crane->GetLoad(), debris);
  EXPECT_NEAR(debris->GetBoxMax().z, 220.0f, 0.01f);
  EXPECT_EQ(rock->mPosition.z, -200.0f);
}

TEST_F(CraneActions, ASignalNearTheTargetIsRemovedAndTheLoadRisesHighOverTheCrane) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  EObject* car = AddLoad("car", {700.0f, 0.0f, 0.0f});
  // Written in other letter case than the far buoy, so the search by name must ignore case. It is
  // 240 from the car and counts as near; the one 900 away does not.
  EObject* buoy = AddLoad("FGRR_Signal", {700.0f, 240.0f, 0.0f}, 20.0f, 20.0f);
  EObject* farBuoy = AddLoad("fgrr_signal", {700.0f, 900.0f, 0.0f}, 20.0f, 20.0f);
  auto* lift = vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car);
  ASSERT_NE(lift, nullptr);
  ASSERT_TRUE(StepToPhase(*crane, *lift, 1));
  EXPECT_EQ(lift->GetTargetId(), car->GetId());
  EXPECT_EQ(lift->GetSignalId(), buoy->GetId());
  EXPECT_EQ(RunList(*crane), AR_FINISHED);
  // The near buoy goes (its removal is queued), the far one stays; the car hangs 220 over the
  // crane.
  EXPECT_EQ(CraneListNames(*buoy), std::vector<std::string>{"EActionDeleteOwner"});
  EXPECT_TRUE(farBuoy->GetActionList().IsEmpty());
  // Without a signal the same car would stop at 125, as in the first test; the near signal raises
  // it to 220.
  EXPECT_NEAR(car->GetBoxMax().z, 220.0f, 0.01f);
  EXPECT_EQ(crane->GetLoad(), car);
}

TEST_F(CraneActions, ATouchedLoadIsTaggedLetGoAndTheLiftFailsNextUpdate) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  EObject* car = AddLoad("car", {700.0f, 0.0f, 0.0f});
  auto* lift = vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car);
  ASSERT_NE(lift, nullptr);
  ASSERT_TRUE(StepToPhase(*crane, *lift, 3));
  // One more update after phase 3 is reached, and the check below makes sure that the car really
  // hangs on the hook before it is touched.
  vehicle->GetActionList().Update();
  crane->ApplyPose();
  ASSERT_EQ(crane->GetLoad(), car);
  // The mission writes 1 through the info record's address.
  EActionInfo info;
  // Entry 1 carries the target's id and entry 2 the address of the lift's own touched value.
  // Writing through it changes the running action itself, so the lift must still exist at that
  // moment.
  lift->GetInfo(info);
  EXPECT_EQ(info.GetInt(1), car->GetId());
  *static_cast<int32_t*>(const_cast<void*>(info.GetPointer(2))) = 1;
  // The update that notices the touch lets the load go but still reports running; the failure
  // comes with the update after it.
  EXPECT_EQ(vehicle->GetActionList().Update(), AR_RUNNING);
  EXPECT_EQ(crane->GetLoad(), nullptr);
  EXPECT_EQ(lift->GetTargetId(), -1);
  EXPECT_EQ(lift->GetPhase(), 4);
  // The tag is an action in the car's own list, so the mission hears it only once that list is
  // stepped.
  EXPECT_EQ(CraneListNames(*car), std::vector<std::string>{"EActionTag"});
  car->GetActionList().Update();
  EXPECT_EQ(craneMission.hooks.back(), "tag:car:fgrr_debris_touched");
  EXPECT_EQ(vehicle->GetActionList().Update(), AR_FAILED);
  EXPECT_TRUE(vehicle->GetActionList().IsEmpty());
}

TEST_F(CraneActions, TheDropSetsTheLoadDownFoldsTheArmAndScoresOnTheHost) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  // The player number set here is the one expected in the score pair further down.
  vehicle->SetPlayer(2);
  EObject* car = AddLoad("car", {700.0f, 0.0f, 0.0f});
  // Without a load the drop fails; so it does out of reach.
  ASSERT_NE(vehicle->PushAction<EActionDropWithCrane>(APM_APPEND, 0.0f, 700.0f, 0.0f), nullptr);
  EXPECT_EQ(RunList(*crane), AR_FAILED);
  ASSERT_NE(vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car), nullptr);
  EXPECT_EQ(RunList(*crane), AR_FINISHED);
  // A drop refused for its distance must leave the load on the hook; the first round below starts
  // with that same car.
  ASSERT_NE(vehicle->PushAction<EActionDropWithCrane>(APM_APPEND, 9000.0f, 0.0f, 0.0f), nullptr);
  EXPECT_EQ(RunList(*crane), AR_FAILED);
  EXPECT_EQ(crane->GetLoad(), car);
  // The first round drops the car at (0, 700) without being host. The second finds the hook empty,
  // lifts the car again from where it was set down, and drops it at (700, 0) as host.
  for (const bool host : {false, true}) {
    SCOPED_TRACE(host ? "host" : "single");
    craneSession.host = host;
    // Cleared in each round, so the comparison at the end sees the scores of this drop alone.
    craneSession.scores.clear();
    const eng::Vec3 point = host ? eng::Vec3{700.0f, 0.0f, 0.0f} : eng::Vec3{0.0f, 700.0f, 0.0f};
    if (crane->GetLoad() == nullptr) {
      ASSERT_NE(vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car), nullptr);
      EXPECT_EQ(RunList(*crane), AR_FINISHED);
    }
    auto* drop = vehicle->PushAction<EActionDropWithCrane>(APM_APPEND, point.x, point.y, point.z);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->IsInterruptible());
    EXPECT_EQ(RunList(*crane), AR_FINISHED);
    EXPECT_EQ(crane->GetLoad(), nullptr);
    EXPECT_TRUE(crane->IsFolded());
    EXPECT_LT(std::hypot(car->mPosition.x - point.x, car->mPosition.y - point.y), 60.0f);
    EXPECT_NEAR(car->GetBoxMin().z, 0.0f, 1.5f);
    // Exactly one score for player 2 on the host and none otherwise, so a drop that scores twice
    // fails too.
    const std::vector<std::pair<int, int>> expected =
        host ? std::vector<std::pair<int, int>>{{2, SceneGameSession::ECS_FGRR}} : std::vector<std::pair<int, int>>{};
    EXPECT_EQ(craneSession.scores, expected);
  }
}

TEST_F(CraneActions, RecordsRoundTripAndRefuseBadPhases) {
  EVehicleFunctionBKF* crane = AddCrane({}, true);
  ASSERT_NE(crane, nullptr);
  EVehicle* vehicle = crane->GetOwner();
  EObject* car = AddLoad("car", {700.0f, 0.0f, 0.0f});
  recordtest::ExpectRecordRows(
      {{"EActionLiftWithCrane", [&] { return vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car); }},
       {"EActionDropWithCrane",
        [&] { return vehicle->PushAction<EActionDropWithCrane>(APM_APPEND, 10.0f, -20.5f, 3.25f); }}},
      false);
  // A lift halfway, read back: every field.
  auto* lift = vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, car);
  ASSERT_NE(lift, nullptr);
  // Phase 3 is chosen because the lift point and the target are set by then, so fields lost on the
  // way would differ from the defaults.
  ASSERT_TRUE(StepToPhase(*crane, *lift, 3));
  lift->SetTouched(1);
  BLNetArchive out;
  ASSERT_TRUE(lift->SerializeTo(out));
  BLNetArchive in(out.GetStream());
  // Starts out empty, without Init, so everything checked below, the owner included, has to come
  // from the record.
  EActionLiftWithCrane read;
  ASSERT_TRUE(read.SerializeFrom(in));
  EXPECT_EQ(read.GetTargetId(), car->GetId());
  EXPECT_EQ(read.GetPhase(), 3);
  EXPECT_EQ(read.GetTouched(), 1);
  EXPECT_FLOAT_EQ(read.GetLiftPoint().z, lift->GetLiftPoint().z);
  EXPECT_EQ(read.GetOwner(), vehicle);
  EXPECT_FALSE(read.IsInterruptible());
  // Phases past the last are refused, and so is a point that is no number.
  struct Row {
    bool lift;
    uint32_t phase;
    // Used as the x of the point, where NAN and INFINITY are put in; y and z stay plain numbers.
    float x;
    bool reads;
  } rows[] = {{true, 6, 1.0f, true},   {true, 7, 1.0f, false},  {true, 0, NAN, false},
              {false, 5, 1.0f, true},  {false, 6, 1.0f, false}, {false, 1, INFINITY, false}};
  // The last phase is 6 for a lift and 5 for a drop: each is tried at its last phase, which reads,
  // and one past it, which is refused. The rows with a bad point have a valid phase, so the point
  // alone makes them fail.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.lift ? "lift " : "drop ") + std::to_string(row.phase));
    EActionDropWithCrane base;
    ASSERT_TRUE(base.Init(vehicle, 0.0f, 0.0f, 0.0f));
    BLNetArchive record;
    // The qualified call writes just the part common to all actions, without the drop's own
    // fields, so it can also head a hand-written lift record.
    ASSERT_TRUE(base.EAction::SerializeTo(record));
    if (row.lift) {
      // These writes must follow the order and types that the lift's SerializeFrom reads. If a
      // field is added there, it has to be added here as well, or the rows that should read will
      // fail.
      record.WriteInt32(car->GetId());
      record.WriteUInt32(row.phase);
      record.WriteInt32(-1);
      record.WriteBool(false);
      record.WriteBool(false);
      record.WriteFloat(0.0f);
      record.WriteVec3({row.x, 2.0f, 3.0f});
      record.WriteInt32(0);
    } else {
      record.WriteUInt32(row.phase);
      record.WriteVec3({row.x, 2.0f, 3.0f});
    }
    BLNetArchive back(record.GetStream());
    EActionLiftWithCrane liftRead;
    EActionDropWithCrane dropRead;
    const bool reads = row.lift ? liftRead.SerializeFrom(back) : dropRead.SerializeFrom(back);
    EXPECT_EQ(reads, row.reads);
    if (reads) {
      // The phase is compared for accepted records alone; what a refused action holds afterwards
      // is left open.
      EXPECT_EQ(row.lift ? liftRead.GetPhase() : dropRead.GetPhase(), static_cast<int32_t>(row.phase));
    }
  }
}

}  // namespace
