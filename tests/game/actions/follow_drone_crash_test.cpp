// Following, drones, the chopper crash and the getaway start over the vehicle tests' world: a
// leader gathers only civilians within 250, each once, and late-comers too; the fire drone and the
// small drone climb with their ramps to exactly their working heights and go to the player; a
// carrier launches only a fire drone from its "drone" child; a crashing helicopter spins, pitches
// and explodes at its crash height, also straight above it, and a loaded crash brings down the
// helicopter whose list holds it; a getaway starts only for the car's first passenger with a path,
// and an older record loads without event.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/chopper_crash.h"
#include "game/actions/drone_actions.h"
#include "game/actions/follow_actions.h"
#include "game/actions/towing_actions.h"
#include "game/actors/path.h"
#include "game/objects/child_part.h"
#include "game/persons/person.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

inline constexpr const char* kUnloadName = "EActionUnload";

// Yaw comes first in the Euler angles, in degrees, matching the order in which the tests pass them
// to EulerToMatrix.
float UnitYawDegrees(const EGenericObject& object) { return eng::MatrixToEuler(object.mRotation).x; }

class Units : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    personworld::PrototypeTraits squad;
    squad.role = PRT_SQUAD;
    // The fixture owns both prototypes while units are made from plain pointers to them, so they
    // must stay alive as long as a test uses its units.
    squadPrototype = personworld::MakePrototype(squad);
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Passengers(2));
  }
  // Without a prototype of its own the vehicle is made from the shared two-seat car. The function
  // type is set afterwards, so one prototype serves for cars and drones alike.
  EVehicle* AddVehicleOfType(int32_t type, const eng::Vec3& at = {}, Prototype* prototype = nullptr) {
    EVehicle* made = AddVehicle(prototype != nullptr ? prototype : carPrototype.get(), at, 20.0f);
    made->SetFunctionType(type);
    // Height is held in the position and in the height offset. Both start at the same value, since
    // the climb is checked on both.
    made->SetHeightOffset(at.z);
    return made;
  }

  std::unique_ptr<PersonPrototype> squadPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype;
};

// ---------------------------------------------------------------------------------------------
// Follow

// Only civilians within 250 take the leader, each is told once, and civilians who come near
// later join in a later tick.
TEST_F(Units, TheLeaderGathersCiviliansWithinTwoHundredFiftyOnceEach) {
  EPerson* leader = AddPersonAt({0, 0, 0});
  EPerson* near = AddPersonAt({150, 0, 0});
  EPerson* edge = AddPersonAt({0, 200, 0});
  // This one stands nearer to the leader than either civilian who joins, so only its role can keep
  // it out.
  EPerson* squad = AddPerson(squadPrototype.get(), {100, 0, 0});
  EPerson* far = AddPersonAt({900, 0, 0});
  ASSERT_NE(leader->PushAction<EActionFollow>(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*leader), AR_RUNNING);
  // Joining shows in two places: the leader's id is stored in the person, and a path search is in
  // that person's list.
  for (EPerson* joined : {near, edge}) {
    EXPECT_EQ(joined->mFollowLeaderId, leader->GetId());
    EXPECT_EQ(Names(*joined), std::vector<std::string>{"EActionFindPath"});
  }
  for (EPerson* left : {squad, far}) {
    EXPECT_EQ(left->mFollowLeaderId, -1);
    EXPECT_TRUE(left->GetActionList().IsEmpty());
  }
  // A second sweep tells nobody again; the far civilian comes near and joins.
  Stand(*far, {-120, 0, 0});
  EXPECT_EQ(Step(*leader), AR_RUNNING);
  // A second order would have been added to the list and made the count 2.
  EXPECT_EQ(near->GetActionCount(), 1);
  EXPECT_EQ(edge->GetActionCount(), 1);
  EXPECT_EQ(far->mFollowLeaderId, leader->GetId());
  EXPECT_EQ(Names(*far), std::vector<std::string>{"EActionFindPath"});
  EXPECT_EQ(Names(*leader), std::vector<std::string>{"EActionFollow"});
  // Only persons lead.
  EVehicle* car = AddVehicleOfType(VT_NONE, {2000, 0, 0});
  // A refused action is never handed out: PushAction returns null when the owner is not a person.
  EXPECT_EQ(car->PushAction<EActionFollow>(APM_APPEND), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Drone fly-up

TEST_F(Units, DronesClimbOnTheirRampToExactlyTheirWorkingHeight) {
  // The first step is a twentieth of the full one: 16 x 0.05 = 0.8 for type 411 and 8 x 0.05 = 0.4
  // for type 303.
  struct Case {
    int32_t type;
    float firstStep;
    float ramp;
    float fullStep;
    float height;
  };
  const Case cases[] = {{411, 0.8f, 300.0f, 16.0f, 1000.0f}, {303, 0.4f, 150.0f, 8.0f, 400.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EVehicle* drone = AddVehicleOfType(c.type, {0, 0, 0});
    // Control is taken away beforehand, so that finding it given back at the end proves the action
    // did it.
    drone->SetControllable(false, false);
    auto* action = drone->PushAction<EActionDroneFlyUp>(APM_APPEND);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    EXPECT_EQ(action->IsLargeDrone(), c.type == 411);
    // Two ticks pass before the drone rises: one starts the animation, the next finds it done and
    // only changes the state.
    Step(*drone);  // start animation
    EXPECT_EQ(action->GetState(), EActionDroneFlyUp::kStartAnimation);
    EXPECT_EQ(drone->mPlacement, 0);
    Step(*drone);  // the animation is done: fly
    EXPECT_EQ(action->GetState(), EActionDroneFlyUp::kClimb);
    Step(*drone);
    EXPECT_NEAR(drone->mPosition.z, c.firstStep, 1e-4f);
    // The step grows with the height climbed and is full from the top of the ramp.
    float before = drone->mPosition.z;
    int ticks = 0;
    // The limit of 5000 stops a climb that never reaches its height; the height check after the
    // loop then fails.
    while (action->GetState() == EActionDroneFlyUp::kClimb && ticks++ < 5000) {
      Step(*drone);
      const float step = drone->mPosition.z - before;
      // The step that reaches the working height is cut to fit, so only steps after which the
      // drone is still climbing are compared with the rule.
      if (action->GetState() == EActionDroneFlyUp::kClimb) {
        // The share grows from 0.05 at the ground to 1 at the top of the ramp. For type 411 at 150
        // of 300 it is 0.5 x 0.95 + 0.05 = 0.525, a step of 16 x 0.525 = 8.4.
        const float expected = before < c.ramp ? c.fullStep * (before / c.ramp * 0.95f + 0.05f) : c.fullStep;
        EXPECT_NEAR(step, expected, 1e-3f) << before;
      }
      before = drone->mPosition.z;
    }
    EXPECT_FLOAT_EQ(drone->mPosition.z, c.height);
    EXPECT_FLOAT_EQ(drone->mHeightOffset, c.height);
    // Reaching the height does not yet give control back. That, the flying placement and the end
    // of the action come with one more tick.
    EXPECT_FALSE(drone->IsControllable());
    EXPECT_EQ(Step(*drone), AR_FINISHED);
    EXPECT_EQ(drone->mPlacement, EActionDroneFlyUp::kFlyingPlacement);
    EXPECT_TRUE(drone->IsControllable());
    EXPECT_TRUE(drone->GetActionList().IsEmpty());
  }
}

// A saved climb of a fire drone keeps its ramp of 300: the mark comes from the owner on loading.
TEST_F(Units, ALoadedFireDroneClimbKeepsItsRamp) {
  EVehicle* drone = AddVehicleOfType(411, {0, 0, 0});
  auto* action = drone->PushAction<EActionDroneFlyUp>(APM_APPEND);
  ASSERT_NE(action, nullptr);
  // Two ticks go to the animation and the other ten to the climb, which is still low on its ramp
  // when it is saved.
  Step(*drone, 12);
  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  EActionDroneFlyUp loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  // Without this mark the loaded climb would go on with the values of the small drone, such as a
  // ramp of 150 and not 300.
  EXPECT_TRUE(loaded.IsLargeDrone());
  EXPECT_EQ(loaded.GetState(), action->GetState());
  EXPECT_FLOAT_EQ(loaded.GetStartHeight(), action->GetStartHeight());
  EXPECT_EQ(DroneActionPhase(loaded), static_cast<int32_t>(EActionDroneFlyUp::kClimb));
  // A cut record fails.
  NetBitStream copy(out.GetStream());
  NetBitStream shortStream;
  // Only the last 8 bits are missing, so the load has to notice a record that ends just before its
  // last value is complete.
  shortStream.AppendStream(copy, out.GetStream().GetBitLength() - 8);
  BLNetArchive shortIn(shortStream);
  EActionDroneFlyUp partial;
  EXPECT_FALSE(partial.SerializeFrom(shortIn));
}

// ---------------------------------------------------------------------------------------------
// Drone launch

class Launch : public Units {
 protected:
  // A carrier whose prototype has a child "Drone" at the launch offset, with its part.
  EVehicle* AddCarrier(const eng::Vec3& at) {
    carrierPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"carrier"));
    // The prototype's child carries the name and the place, and the part made below is its visible
    // counterpart on this carrier. The shared id 7 ties the two together.
    auto* child = new PrototypeChild();
    child->mId = 7;
    child->mName = u"Drone";
    child->mPosition = {0.0f, 40.0f, 120.0f, 1.0f};
    carrierPrototype->mChildren.push_back(child);
    EVehicle* carrier = AddVehicleOfType(410, at, carrierPrototype.get());
    auto* part = new EChildPart();
    part->id = 7;
    part->visible = true;
    part->offset = child->mPosition;
    carrier->mChildren.Insert(7, part);
    return carrier;
  }
  std::unique_ptr<VehiclePrototype> carrierPrototype;
};

TEST_F(Launch, TheCarrierReleasesItsFireDroneAtTheChildAndItFliesUp) {
  EVehicle* carrier = AddCarrier({500, 0, 0});
  // The turn makes the offset's rotation visible. The child's (0, 40) would put the drone at (500,
  // 40) if added as it stands; turned by 90 degrees it becomes (-40, 0), giving (460, 0).
  carrier->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  carrier->SetPlayer(2);
  EVehicle* drone = AddVehicleOfType(411, {500, 0, 0});
  carrier->AttachObject(drone);
  auto* action = carrier->PushAction<EActionStartFWDrone>(APM_APPEND);
  ASSERT_NE(action, nullptr);
  // The child is looked up when the action is pushed, before any tick, and is found by its name
  // although its first letter is a capital.
  EXPECT_EQ(action != nullptr ? action->GetLaunchChild() : -2, 7);
  EXPECT_EQ(Step(*carrier), AR_RUNNING);
  EXPECT_STREQ(carrier->mAnimationName.GetText(), "x_start");
  // The release happens in this second tick, together with the change to the idle animation.
  Step(*carrier);
  EXPECT_STREQ(carrier->mAnimationName.GetText(), "x_idle");
  // The child is hidden, the carrier unloads, the drone is out at the child's place.
  const auto* node = carrier->mChildren.Find(7);
  ASSERT_NE(node, nullptr);
  if (node != nullptr) {
    EXPECT_FALSE(node->mValue->visible);
    EXPECT_EQ(node->mValue->traceAccuracy, 0);
  }
  // The launch action has left the list and the unload action has taken its place, so the carrier
  // is still busy after the drone is out.
  EXPECT_EQ(Names(*carrier), std::vector<std::string>{kUnloadName});
  auto* unload = dynamic_cast<EActionUnload*>(carrier->GetCurrentAction());
  ASSERT_NE(unload, nullptr);
  if (unload != nullptr) {
    EXPECT_EQ(unload->GetValue(), -1);
  }
  EXPECT_TRUE(carrier->mAttachedObjects.empty());
  EXPECT_EQ(drone->GetAttachedTo(), nullptr);
  // The drone was never given a player in this test, so the 2 can only come from its carrier.
  EXPECT_EQ(drone->GetPlayer(), 2);
  EXPECT_NEAR(drone->mPosition.x, 460.0f, 1e-3f);  // 40 to the carrier's left, which faces +y
  EXPECT_NEAR(drone->mPosition.y, 0.0f, 1e-3f);
  EXPECT_NEAR(drone->mPosition.z, 120.0f, 1e-3f);
  EXPECT_NEAR(UnitYawDegrees(*drone), 90.0f, 1e-3f);
  EXPECT_EQ(Names(*drone), std::vector<std::string>{"EActionDroneFlyUp"});
  EXPECT_TRUE(drone->IsSelected());
  // The launched mark is kept in the drone's function module, which exists here because the
  // vehicle was given type 411.
  auto* module = dynamic_cast<EVehicleFunctionFWD*>(drone->GetFunction());
  ASSERT_NE(module, nullptr);
  if (module != nullptr) {
    EXPECT_TRUE(module->mLaunched);
  }
}

// A carrier holding anything but a fire drone, or nothing, only plays its animations.
TEST_F(Launch, ACarrierWithoutAFireDroneOnlyAnimates) {
  // Type 303 is a drone of the other kind, and 0 stands for a carrier that holds nothing.
  for (int32_t type : {303, 0}) {
    SCOPED_TRACE(type);
    EVehicle* carrier = AddCarrier({0, 0, 0});
    EVehicle* held = type != 0 ? AddVehicleOfType(type, {0, 0, 0}) : nullptr;
    if (held != nullptr) carrier->AttachObject(held);
    ASSERT_NE(carrier->PushAction<EActionStartFWDrone>(APM_APPEND), nullptr);
    Step(*carrier);
    // With nothing to release the action ends in the second tick, where a real launch would have
    // gone on to unload.
    EXPECT_EQ(Step(*carrier), AR_FINISHED);
    EXPECT_STREQ(carrier->mAnimationName.GetText(), "x_idle");
    EXPECT_TRUE(carrier->GetActionList().IsEmpty());
    if (held != nullptr) {
      EXPECT_EQ(held->GetAttachedTo(), carrier);
      EXPECT_TRUE(held->GetActionList().IsEmpty());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Chopper crash

class Crasher : public EGenericObject {
 public:
  Crasher() : EGenericObject(AK_VEHICLE) {}
  // Explosions are only counted and the object is left as it is, so a test can still read its
  // position afterwards and see a second explosion.
  bool Explode() override {
    ++explosions;
    return true;
  }
  int explosions = 0;
};

TEST_F(Units, ACrashingHelicopterSpinsPitchesAndExplodesAtItsCrashHeight) {
  // The second row has no horizontal distance to the crash point. A slope worked out as drop over
  // distance would divide by zero there, hence the checks that slope and position stay finite.
  struct Case {
    const char* name;
    eng::Vec3 start;
    float yaw;
  };
  const Case cases[] = {{"beside the point", {1200, 300, 900}, 30.0f},
                        {"straight above the point", {0, 0, 900}, 200.0f}};
  const eng::Vec3 crash{0, 0, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* heli = static_cast<Crasher*>(scene->AddActor(new Crasher(), false));
    heli->mPosition = c.start;
    heli->SetHeightOffset(c.start.z);
    heli->mRotation = eng::EulerToMatrix({c.yaw, 0.0f, 0.0f});
    // The action is held here and not in the helicopter's list, so its spin and pitch can still be
    // read after the tick that finishes it.
    auto crashing = std::make_unique<EActionChopperCrash>();
    ASSERT_TRUE(crashing->Init(heli, crash, 10.0f));
    EActionChopperCrash* action = crashing.get();
    EXPECT_LT(action->GetSlope(), 0.0f);
    EXPECT_TRUE(std::isfinite(action->GetSlope()));
    float spin = action->GetSpin();
    float pitch = action->GetPitch();
    // The spin starts from the helicopter's own yaw, so the first tick turns it on without a jump.
    // The difference of angles is compared because the two may lie a full turn apart.
    EXPECT_NEAR(eng::AngleDifference(spin, c.yaw), 0.0f, 1e-3f);
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    while (result == AR_RUNNING && ticks++ < 1000) {
      const float zBefore = heli->mPosition.z;
      result = action->Update();
      EXPECT_TRUE(std::isfinite(heli->mPosition.x) && std::isfinite(heli->mPosition.y)) << ticks;
      EXPECT_GE(heli->mPosition.z, crash.z) << ticks;
      EXPECT_LE(heli->mPosition.z, zBefore) << ticks;
      EXPECT_NEAR(action->GetPitch(), pitch + 2.0f, 1e-4f);
      // The spin gains 12 degrees a tick and wraps at 360: from 200 it reaches 356 after 13 ticks
      // and 8 after the next. The pitch gains 2 and is not wrapped.
      EXPECT_EQ(static_cast<int>(action->GetSpin()), (static_cast<int>(spin) + 12) % 360);
      EXPECT_NEAR(eng::AngleDifference(UnitYawDegrees(*heli), action->GetSpin()), 0.0f, 1e-2f);
      spin = action->GetSpin();
      pitch = action->GetPitch();
      if (result == AR_RUNNING) {
        // The explosion comes in the first tick that ends less than 25 above the crash height,
        // here below 125. While the action is running the helicopter must therefore be at 125 or
        // higher.
        EXPECT_GE(heli->mPosition.z - crash.z, 25.0f) << ticks;
        EXPECT_EQ(heli->explosions, 0);
      }
    }
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(heli->explosions, 1);
    EXPECT_LT(heli->mPosition.z - crash.z, 25.0f);
    // With no distance to cover, the fall has to be straight down, without any drift.
    if (c.start.x == 0.0f) {
      EXPECT_FLOAT_EQ(heli->mPosition.x, 0.0f);
      EXPECT_FLOAT_EQ(heli->mPosition.y, 0.0f);
    }
  }
}

TEST_F(Units, ACrashRecordRoundTripsAndRestartsItsGrowth) {
  auto* heli = static_cast<Crasher*>(scene->AddActor(new Crasher(), false));
  heli->mPosition = {500, 0, 800};
  heli->SetHeightOffset(800.0f);
  auto* action = heli->PushAction<EActionChopperCrash>(APM_APPEND, eng::Vec3{0, 0, 0}, 5.0f);
  ASSERT_NE(action, nullptr);
  // Five ticks move spin and pitch well away from their first values, by 60 and 10 degrees, so
  // that a load which merely set them up anew would be noticed.
  Step(*heli, 5);
  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  EActionChopperCrash loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_FLOAT_EQ(loaded.GetSpin(), action->GetSpin());
  EXPECT_FLOAT_EQ(loaded.GetPitch(), action->GetPitch());
  EXPECT_FLOAT_EQ(loaded.GetSlope(), action->GetSlope());
  // The growth is the one value here that does not continue from where the saved action stood; it
  // begins again at its start value.
  EXPECT_FLOAT_EQ(loaded.GetGrowth(), EActionChopperCrash::kGrowthStart);
  EXPECT_EQ(loaded.Update(), AR_RUNNING);  // the vehicle was found again
}

// A crash read into a helicopter's list crashes that helicopter, not the vehicle its record
// names, which may go meanwhile.
TEST_F(Units, ALoadedCrashBringsDownItsOwnHelicopterEvenWhenTheOneItsRecordNamesIsGone) {
  auto* first = static_cast<Crasher*>(scene->AddActor(new Crasher(), false));
  first->mPosition = {500, 0, 800};
  first->SetHeightOffset(800.0f);
  ASSERT_NE(first->PushAction<EActionChopperCrash>(APM_APPEND, eng::Vec3{0, 0, 0}, 5.0f), nullptr);
  Step(*first, 2);
  BLNetArchive out;
  // The list is saved and not the action alone, because it is the list that gives a loaded action
  // its owner.
  ASSERT_TRUE(first->GetActionList().SerializeTo(out));

  auto* second = static_cast<Crasher*>(scene->AddActor(new Crasher(), false));
  // The second helicopter starts on the other side of the crash point, so flying towards the point
  // means +x for it and -x for the first.
  second->mPosition = {-500, 0, 800};
  second->SetHeightOffset(800.0f);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(second->GetActionList().SerializeFrom(in));
  // The first helicopter goes before the loaded crash has had a single tick, so a crash still
  // bound to it would have nothing to bring down.
  scene->RemoveActor(first);
  EXPECT_EQ(Step(*second, 1), AR_RUNNING);
  EXPECT_LT(second->mPosition.z, 800.0f);
  EXPECT_GT(second->mPosition.x, -500.0f);  // towards the crash point
  EXPECT_EQ(Step(*second, 1000), AR_FINISHED);
  // One explosion in up to 1000 ticks shows that the crash does not fire again once it has
  // finished.
  EXPECT_EQ(second->explosions, 1);
}

// ---------------------------------------------------------------------------------------------
// Getaway start

class Getaway : public Units {
 protected:
  class Told : public vehicleworld::Mission {
   public:
    void OnGetawayStart(EGenericObject* car) override { cars.push_back(car); }
    std::vector<EGenericObject*> cars;
  };
  class Announcer : public GetawayFreeplay {
   public:
    void AnnounceEvent(int32_t eventId, const eng::Vec3& at, EGenericObject* car) override {
      (void)at;
      (void)car;
      events.push_back(eventId);
    }
    std::vector<int32_t> events;
  };
  void SetUp() override {
    Units::SetUp();
    cursorSession.mission = &told;
    // What is installed here is a plain pointer to a member of the fixture, shared by all code
    // that asks for the freeplay.
    GetawayFreeplay::Install(&announcer);
  }
  void TearDown() override {
    // The pointer is taken back before the base is torn down, since the announcer dies with the
    // fixture and later tests would otherwise reach a dead object.
    GetawayFreeplay::Install(nullptr);
    Units::TearDown();
  }
  EPath* AddPath() {
    auto* path = new EPath();
    Polygon line;
    line.AddPoint(0.0f, 0.0f, 0.0f, false);
    line.AddPoint(3000.0f, 0.0f, 0.0f, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    // The function returns a value, and gtest's ASSERT macros work only in functions returning
    // void, so a failure is reported with EXPECT.
    EXPECT_NE(scene->AddActor(path, false), nullptr);
    return path;
  }
  Told told;
  Announcer announcer;
};

TEST_F(Getaway, OnlyTheFirstPassengerWithAPathStartsIt) {
  // Each of the last two rows spoils one condition of the first, so a start in either of them
  // points to the condition that was not checked.
  struct Case {
    const char* name;
    bool withPath;
    bool ownerFirst;
    bool starts;
  };
  const Case cases[] = {{"first passenger with a path", true, true, true},
                        {"without a path", false, true, false},
                        {"second passenger", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The told cars and the events pile up in the fixture across rows, so they are emptied before
    // each one.
    told.cars.clear();
    announcer.events.clear();
    EVehicle* car = AddVehicleOfType(VT_NONE, {0, 0, 0});
    car->SetPassengerCapacity(2, true);
    EPerson* gangster = AddPersonAt({0, 0, 0});
    EPerson* other = AddPersonAt({0, 0, 0});
    // The order of the two calls settles who is the first passenger; the gangster runs the action
    // in every row.
    car->AddPassenger(c.ownerFirst ? gangster : other);
    car->AddPassenger(c.ownerFirst ? other : gangster);
    EPath* path = c.withPath ? AddPath() : nullptr;
    auto* action = gangster->PushAction<EActionStartFlightWithCar>(APM_APPEND, car, path, 4);
    ASSERT_NE(action, nullptr);
    // The action ends after one tick whether or not the getaway starts, so its result does not
    // tell the two apart. The car's type, its path and the mission's list do.
    EXPECT_EQ(Step(*gangster), AR_FINISHED);
    EXPECT_EQ(car->GetFunctionType(), c.starts ? EActionStartFlightWithCar::kGetawayCarType : VT_NONE);
    EXPECT_EQ(told.cars.size(), c.starts ? 1u : 0u);
    // The null check matters in the row without a path: a car with no path would equal the null
    // pointer there and count as started.
    EXPECT_EQ(car->mPath == path && path != nullptr, c.starts);
    // Freeplay is off in this world: no announcement.
    EXPECT_TRUE(announcer.events.empty());
  }
}

// The event is stored from version 279 on; a record of version 278 loads without one.
TEST_F(Getaway, AVersionTwoSeventyEightRecordLoadsWithoutEvent) {
  struct Case {
    int32_t version;
    bool withEvent;
    int32_t event;
  };
  const Case cases[] = {{278, false, -1}, {279, true, 9}, {280, true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    BLNetArchive out;
    // The version is set on both archives, the writing one here and the reading one below, because
    // it decides whether an event is expected at all.
    out.SetVersion(c.version);
    EActionStartFlightWithCar written;
    written.Init(nullptr, nullptr, nullptr, 9);
    // The qualified call writes the common part of an action only. The car, path and event follow
    // by hand, which allows a record in the older layout.
    ASSERT_TRUE(written.EAction::SerializeTo(out));
    out.WriteInt32(12);
    out.WriteInt32(34);
    // For version 278 nothing stands here, and a load that still tried to read an event would run
    // past the end of the record.
    if (c.withEvent) out.WriteInt32(9);
    EActionStartFlightWithCar loaded;
    BLNetArchive in(out.GetStream());
    in.SetVersion(c.version);
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetCarId(), 12);
    EXPECT_EQ(loaded.GetPathId(), 34);
    // A missing event is -1 and not 0. The car and path ids stay right in all three versions
    // because they come before it.
    EXPECT_EQ(loaded.GetEventId(), c.event);
    EActionInfo info;
    loaded.GetInfo(info);
    EXPECT_EQ(info.GetInt(1), 12);
    EXPECT_EQ(info.GetInt(2), 34);
    EXPECT_EQ(info.GetInt(3), c.event);
  }
}

}  // namespace
