// The mission services in the game's world (the session's side of the mission host): a supply
// unit's dispatch queue, the units left alone, the first waiting unit of a type, the loaded
// transports sent back by kind, type, cargo and visibility, the traffic hold's wait, and the
// cinema bars drawn over the screen. Over the vehicle tests' world (flat ground, a stepping
// session, vehicle prototypes made in code).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/screen_mask.h"
#include "game/missions/game_camera.h"
#include "game/persons/person_role.h"
#include "game/session/session_mission_services.h"
#include "game/session/session_game_camera.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// Most tests here build units in a test world, call one mission service directly and judge it by
// the object's action list, which is read back as class names in order, index 0 being the front.
// The session is not stepped between the call and the check, so the lists show what the service
// queued and not what came of it. The cinema bars test works on time instead: it installs a camera
// host whose clock it moves by hand, calls the camera's update after each move and compares the
// masks then shown with the number shown at the start.
std::vector<std::string> QueueOf(const EGenericObject& object) {
  std::vector<std::string> names;
  const EActionList& list = object.GetActionList();
  for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetAt(i)->GetName());
  return names;
}

class LetterboxMission final : public vehicleworld::Mission {
 public:
  // Only counts, so a test can tell a close to black (one call) from bars that merely slide out
  // (no call).
  void OnLetterboxEnd() override { ++letterboxEnds; }
  int letterboxEnds = 0;
};

class MissionWorldServices : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EnsureActionClassesRegistered();
    // Two seats are enough for the largest cargo below, "cg". The vehicles share this prototype
    // and get their function type one by one afterwards.
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Transports(2));
  }
  void TearDown() override {
    vehicleworld::World::TearDown();
  }
  // A supply unit waiting hidden on the map, its own place at `at`, facing +y.
  EVehicle* SupplyUnit(int32_t type, const eng::Vec3& at, float startDelay) {
    EVehicle* vehicle = AddVehicle(carPrototype.get(), at);
    vehicle->SetFunctionType(type);
    // This flag is what makes the unit a supply unit for the dispatch; with it cleared the unit is
    // left alone.
    vehicle->mNoAutoDeploy = true;
    // Comes back as the length of the first wait in the dispatched queue.
    vehicle->mStartDelay = startDelay;
    vehicle->mTargetPosition = {at.x, at.y, at.z, 1.0f};
    vehicle->mTargetRotation = eng::RotationZ(90.0f * eng::kDegToRad);
    // Being hidden means still waiting: once shown, a unit is neither dispatched nor found as
    // waiting.
    vehicle->Hide();
    return vehicle;
  }

  // The vehicles are given the bare pointer, so the prototype has to outlive them. It does, since
  // TearDown runs before the fixture's members are destroyed.
  std::unique_ptr<VehiclePrototype> carPrototype;
};

TEST_F(MissionWorldServices, ADispatchedSupplyUnitWaitsShowsWhenFreeFliesOrDrivesAndArrives) {
  struct Case {
    const char* name;
    int32_t type;
    bool helicopter;
  };
  const Case cases[] = {{"helicopter", VT_PHC, true}, {"ground vehicle", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* unit = SupplyUnit(c.type, {800.0f, 300.0f, 0.0f}, 7.5f);
    unit->PushAction<EActionWait>(APM_APPEND, 99.0f);  // cleared by the dispatch
    mission_services::DispatchSupplyUnit(unit);
    const std::vector<std::string> queue = QueueOf(*unit);
    // Ends the test on a short queue, since the fixed indexes read below would run past its end.
    ASSERT_GE(queue.size(), 4u);
    EXPECT_EQ(queue[0], "EActionWait");
    // 7.5 and not 99 at the front shows that this is the start delay's wait, not the one queued
    // before the dispatch.
    EXPECT_FLOAT_EQ(static_cast<EActionWait*>(unit->GetActionList().GetAt(0))->GetDuration(), 7.5f);
    EXPECT_EQ(queue[1], "EActionShowIfNotColliding");
    if (c.helicopter) {
      EXPECT_EQ(queue.size(), 4u);
      EXPECT_EQ(queue[2], "EActionFlyTo");
    } else {
      // A drive may take several actions, so the ground vehicle's queue has no fixed length; only
      // flying is ruled out, over the whole queue.
      EXPECT_EQ(std::count(queue.begin(), queue.end(), "EActionFlyTo"), 0);
    }
    EXPECT_EQ(queue.back(), "EActionUnitArrived");
    // The arrival is not silent: the mission hears of it.
    const auto* arrival = static_cast<const EActionUnitArrived*>(
        unit->GetActionList().GetAt(unit->GetActionList().GetCount() - 1));
    EXPECT_FALSE(arrival->IsSilent());
  }
}

// Each of the three objects misses one condition: the first is visible, the second has its flag
// cleared, the third is no vehicle. An unchanged queue proves that nothing was cleared and nothing
// added.
TEST_F(MissionWorldServices, ShownNonSupplyAndNonVehicleObjectsAreLeftAlone) {
  EVehicle* shown = SupplyUnit(3, {0.0f, 0.0f, 0.0f}, 1.0f);
  shown->Show();
  EVehicle* notSupply = SupplyUnit(3, {400.0f, 0.0f, 0.0f}, 1.0f);
  notSupply->mNoAutoDeploy = false;
  EPerson* person = AddPerson(nullptr, {0.0f, 600.0f, 0.0f});
  for (EGenericObject* object : std::vector<EGenericObject*>{shown, notSupply, person}) {
    object->PushAction<EActionWait>(APM_APPEND, 3.0f);
    mission_services::DispatchSupplyUnit(object);
    EXPECT_EQ(QueueOf(*object), (std::vector<std::string>{"EActionWait"}));
  }
  mission_services::DispatchSupplyUnit(nullptr);
}

TEST_F(MissionWorldServices, TheFirstWaitingSupplyUnitOfATypeByIdentifier) {
  EVehicle* first = SupplyUnit(5, {0.0f, 0.0f, 0.0f}, 1.0f);
  EVehicle* second = SupplyUnit(5, {400.0f, 0.0f, 0.0f}, 1.0f);
  SupplyUnit(6, {800.0f, 0.0f, 0.0f}, 1.0f);
  // The search goes by identifier, so the expectations below hold only if the unit made first has
  // the lower one.
  ASSERT_LT(first->GetId(), second->GetId());
  EXPECT_EQ(mission_services::FindWaitingSupplyUnit(*scene, 5), first);
  first->Show();
  // Showing the first unit takes it out of the search, and the next of the same type follows.
  EXPECT_EQ(mission_services::FindWaitingSupplyUnit(*scene, 5), second);
  EXPECT_EQ(mission_services::FindWaitingSupplyUnit(*scene, 7), nullptr);
}

TEST_F(MissionWorldServices, LoadedTransportsGoBackByKindTypeCargoAndVisibility) {
  struct Case {
    int32_t kind;
    int32_t type;
    const char* cargo;  // "" none, "c" a civilian, "g" a gangster
    bool hidden;
    bool redeployed;
  };
  // Kind 0 takes types 20, 22 and 24 with either cargo, but not type 21, an empty vehicle or a
  // hidden one. Kind 1 takes 14, 15, 17 and 300 and wants a gangster aboard: type 14 goes back
  // with "g" but not with "c", and "cg" shows that one among others will do. Kind 2 takes nothing
  // here.
  const Case cases[] = {
      {0, 20, "c", false, true},  {0, 22, "c", false, true},  {0, 24, "g", false, true},
      {0, 21, "c", false, false}, {0, 20, "", false, false},  {0, 20, "c", true, false},
      {1, 300, "g", false, true}, {1, 15, "cg", false, true}, {1, 17, "g", false, true},
      {1, 14, "g", false, true},  {1, 14, "c", false, false}, {1, 20, "g", false, false},
      {1, 300, "g", true, false}, {2, 20, "c", false, false},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " type " + std::to_string(c.type) + " cargo '" + c.cargo +
                 "'" + (c.hidden ? " hidden" : ""));
    EVehicle* vehicle = AddVehicle(carPrototype.get(), {x, 0.0f, 0.0f});
    x += 500.0f;
    vehicle->SetFunctionType(c.type);
    vehicle->SetTransportCapacity(2, true);
    for (const char* p = c.cargo; *p != 0; ++p) {
      EPerson* person = AddPerson(nullptr, {x, 1000.0f, 0.0f});
      if (*p == 'g') person->SetRole(PRT_GANGSTER, true);
      // A passenger who failed to board would turn the case into one of an empty vehicle, so the
      // test stops.
      ASSERT_TRUE(vehicle->AddTransported(person));
    }
    if (c.hidden) vehicle->Hide();
    EXPECT_EQ(mission_services::TakesRedeployment(*scene, *vehicle, c.kind), c.redeployed);
    // Works on the whole scene, whereas the question above was put for one vehicle; both must
    // agree.
    mission_services::RedeployLoadedTransports(*scene, c.kind);
    const std::vector<std::string> queue = QueueOf(*vehicle);
    // The emptiness check comes first because front() on an empty vector is undefined.
    const bool returning = !queue.empty() && queue.front() == "EActionReturnToBase";
    EXPECT_EQ(returning, c.redeployed);
    vehicle->GetActionList().Clear();
    vehicle->Hide();  // out of the later cases' way
  }
}

TEST_F(MissionWorldServices, TheTrafficHoldPutsItsWaitBeforeTheVehiclesCurrentAction) {
  EVehicle* car = AddVehicle(carPrototype.get(), {0.0f, 0.0f, 0.0f});
  car->PushAction<EActionWait>(APM_APPEND, 40.0f);
  // The new wait goes in front and the old one stays behind it: 2.5, then 40.
  mission_services::HoldVehicle(car, 2.5f);
  ASSERT_EQ(car->GetActionList().GetCount(), 2);
  EXPECT_FLOAT_EQ(static_cast<EActionWait*>(car->GetActionList().GetAt(0))->GetDuration(), 2.5f);
  EXPECT_FLOAT_EQ(static_cast<EActionWait*>(car->GetActionList().GetAt(1))->GetDuration(), 40.0f);
  mission_services::HoldVehicle(nullptr, 2.5f);
}

// The session's game camera host on a stepped clock.
class WorldCameraHost final : public SessionGameCameraHost {
 public:
  // Time stands still between the test's own additions to the clock, which makes the bar heights
  // exact.
  double GetAppTime() const override { return now; }
  double now = 5.0;
};

TEST_F(MissionWorldServices, TheCinemaBarsCoverTopAndBottomAndGoWithTheMission) {
  WorldCameraHost clock;
  SetGameCameraHost(&clock);
  auto shownBars = [] {
    std::vector<const EScreenMask*> shown;
    for (const EScreenMask* mask : EScreenMask::GetAll()) {
      if (mask->IsShown()) shown.push_back(mask);
    }
    return shown;
  };
  // Masks may already be shown, so later counts are taken relative to this one.
  const size_t before = shownBars().size();
  {
    // The inner block destroys the mission, and its camera with it, while the clock is still
    // installed.
    LetterboxMission letterbox;
    GameCamera& camera = *letterbox.GetCameraController();
    letterbox.BeginCutscene(1.0f);
    clock.now += 0.5;
    camera.Update();
    // Half of the full 128 lines at 768 lines (the default screen of 1024 × 768).
    EXPECT_EQ(camera.GetBarHeight(), 64);
    std::vector<const EScreenMask*> bars = shownBars();
    ASSERT_EQ(bars.size(), before + 2);
    clock.now += 0.5;
    camera.Update();
    EXPECT_EQ(camera.GetBarHeight(), 128);
    bars = shownBars();
    // The bars stand at the end of the list, the top one before the bottom one.
    const EScreenMask* top = bars[bars.size() - 2];
    const EScreenMask* bottom = bars[bars.size() - 1];
    EXPECT_EQ(top->GetY(), 0);
    EXPECT_EQ(top->GetHeight(), 128);
    EXPECT_EQ(top->GetWidth(), 1024);
    EXPECT_EQ(bottom->GetY(), 768 - 128);
    EXPECT_EQ(bottom->GetHeight(), 128);
    EXPECT_EQ(top->GetColor().a, 255);
    EXPECT_EQ(top->GetColor().r, 0);

    letterbox.EndLetterbox(1.0f);
    clock.now += 0.25;
    camera.Update();
    // A quarter of the one-second slide is over: 128 * 0.75 = 96.
    EXPECT_EQ(camera.GetBarHeight(), 96);
    clock.now += 1.0;
    camera.Update();
    // 1.25 seconds have passed, more than the slide lasts, and the height stops at 0 instead of
    // going negative.
    EXPECT_EQ(camera.GetBarHeight(), 0);
    EXPECT_EQ(shownBars().size(), before);
    // The letterbox hook belongs to the close to black, not to the bars sliding out.
    EXPECT_EQ(letterbox.letterboxEnds, 0);

    // Closed to black: the black mask (the black texture) covers the screen as it fades back.
    camera.ShowLetterbox(0.1f);
    clock.now += 0.2;
    camera.Update();
    camera.StartLetterbox(0.5f, true, 0.0f);
    clock.now += 0.5;
    camera.Update();
    EXPECT_EQ(letterbox.letterboxEnds, 1);
    // Two bars of 384 lines meet in the middle of the 768.
    EXPECT_EQ(camera.GetBarHeight(), 384);
    clock.now += 0.75;
    camera.Update();
    bars = shownBars();
    // One mask in place of two: the bars have given way to a single black picture.
    ASSERT_EQ(bars.size(), before + 1);
    const auto* black = dynamic_cast<const EScreenImage*>(bars.back());
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetHeight(), 768);
    // Half of 255 cut to a whole number, so the fade is halfway through.
    EXPECT_EQ(black->GetColor().a, 127);

    // Bars of a mission whose controller goes go with it.
    letterbox.BeginCutscene(0.1f);
    clock.now += 0.2;
    camera.Update();
    // A lower bound only, since the black picture may still be fading besides the two bars.
    EXPECT_GE(shownBars().size(), before + 2);
    // The reference `camera` dangles from here on and must not be used again.
    letterbox.DeleteCameraController();
    EXPECT_EQ(shownBars().size(), before);
  }
  // The host is held by pointer to a local, so it is taken out before the clock goes out of scope.
  SetGameCameraHost(nullptr);
}

}  // namespace
