// Getting into and out of vehicles and loading persons into them, over the unit actions' world:
// the door table, the stretcher patient and the unit's own prototype again, when a vehicle is sent
// home, the reach, the swimming diver, the row of persons getting out, the loading by a unit that
// stays outside, the followers, the delivery and the records of every class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/boarding_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person_role.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

constexpr const char16_t* kTeamFile = u"mod:Prototypes/Persons/Squad/paramedics01.zqp";
constexpr const char16_t* kCarryingTeamFile = u"mod:Prototypes/Persons/Squad/paramedics01_injured.zqp";

class BoardingPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

// A mission that also keeps the followers put into a vehicle.
class BoardingMission : public unitactiontest::HintMission {
 public:
  void OnFollowerPutInCar(EPerson* follower) override { followers.push_back(follower->GetId()); }
  std::vector<int32_t> followers;
};

class Boarding : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPrototypeLookup(&lookup);
    cursorSession.mission = &mission;
    unitKind = Kind({}, {});
    teamKind = Kind({"paramedicput", "paramedicget"}, {}, kTeamFile);
    carryingKind = Kind({"paramedicput", "paramedicget"}, {}, kCarryingTeamFile);
    diverKind = Kind({}, {"Dive"});
    putterKind = Kind({}, {"PutInCar"});
  }
  void TearDown() override {
    SetPrototypeLookup(nullptr);
    scene.reset();
    World::TearDown();
  }
  PersonPrototype* Kind(std::vector<const char*> animations, std::vector<const char*> commands,
                        const char16_t* fileName = nullptr) {
    personworld::PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.animations = std::move(animations);
    traits.commands = std::move(commands);
    kinds.push_back(personworld::MakePrototype(traits));
    if (fileName != nullptr) {
      kinds.back()->mFileName = BLWString(fileName);
      lookup.byName[BLString(BLWString(fileName)).GetText()] = kinds.back().get();
    }
    return kinds.back().get();
  }
  EPerson* Unit(PersonPrototype* kind, const eng::Vec3& at = {0, 200, 0}) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(PRT_SQUAD, true);
    return person;
  }
  // A stretcher team carrying an injured patient.
  EPerson* TeamWithPatient(const eng::Vec3& at = {0, 200, 0}) {
    EPerson* team = Unit(carryingKind, at);
    EPerson* patient = AddPersonAt(at + eng::Vec3{0, 0, 0});
    patient->mInjuryState = 1;
    team->AttachObject(patient);
    patient->SetContainer(team, true);
    return team;
  }
  EVehicle* Car(int32_t type, int32_t passengers = 4, int32_t transports = 2, const eng::Vec3& at = {}) {
    vehicleKinds.push_back(vehicleworld::MakeVehiclePrototype(
        vehicleworld::VehicleTraits().TaskType(type).Passengers(passengers).Transports(transports)));
    return AddVehicle(vehicleKinds.back().get(), at);
  }
  static EActionEnterCar* Enter(EPerson* person, EVehicle* car) {
    return person->PushAction<EActionEnterCar>(APM_APPEND, static_cast<EGenericObject*>(car));
  }
  // Steps until the list is empty (at most 200 ticks); the last result.
  static EActionResult RunOut(EGenericObject& object) {
    EActionResult result = AR_RUNNING;
    for (int tick = 0; tick < 200 && !object.GetActionList().IsEmpty(); ++tick) result = object.GetActionList().Update();
    return result;
  }
  static bool SentHome(const EVehicle& car) { return car.HasAction("EActionReturnToBase"); }
  void Campaign(bool freeplay, bool multiplayer, bool withMission) {
    cursorSession.freeplay = freeplay;
    cursorSession.multiplayer = multiplayer;
    cursorSession.mission = withMission ? &mission : nullptr;
  }

  BoardingPrototypes lookup;
  BoardingMission mission;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<VehiclePrototype>> vehicleKinds;
  PersonPrototype* unitKind = nullptr;
  PersonPrototype* teamKind = nullptr;
  PersonPrototype* carryingKind = nullptr;
  PersonPrototype* diverKind = nullptr;
  PersonPrototype* putterKind = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Getting in

// The door a unit opens and how long it takes, by vehicle type and unit.
TEST_F(Boarding, TheDoorAndItsOpeningTimeFollowTheVehicleAndTheUnit) {
  struct Case {
    const char* name;
    int32_t type;
    std::function<EPerson*()> unit;
    uint32_t door;
    float seconds;
  };
  const Case cases[] = {
      {"a unit at an RTW", 24, [&] { return Unit(unitKind); }, 2, 0.6f},
      {"a paramedic at an RTW", 24, [&] { return Unit(teamKind); }, 3, 0.6f},
      {"a paramedic at the rescue helicopter of type 22", 22, [&] { return Unit(teamKind); }, 2, 0.6f},
      {"a stretcher patient at an ITW", 20, [&] { return TeamWithPatient(); }, 2, 1.1f},
      {"a unit at an SW", 14, [&] { return Unit(unitKind); }, 2, 1.5f},
      {"a contaminated unit at a decontamination unit", 5,
       [&] {
         EPerson* p = Unit(unitKind);
         p->mContaminated[0] = true;
         return p;
       },
       3, 0.6f},
      {"a unit at a rescue helicopter of type 102", 102, [&] { return Unit(unitKind); }, 3, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* car = Car(c.type, 4, 2, {0, 5000.0f * c.type, 0});
    EPerson* unit = c.unit();
    Stand(*unit, car->mPosition + eng::Vec3{0, 200, 0});
    EActionEnterCar* enter = Enter(unit, car);
    ASSERT_NE(enter, nullptr);
    EXPECT_FALSE(enter->IsInterruptible());
    ASSERT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(enter->GetDoorType(), c.door);
    EXPECT_EQ(enter->GetPhase(), 1);
    int ticks = 0;
    while (enter->GetPhase() == 1 && ticks < 100) {
      Step(*unit);
      ++ticks;
    }
    EXPECT_NEAR(ticks * 0.05f, c.seconds, 0.051f);
    unit->ClearActions();
  }
  EPerson* unit = Unit(unitKind);
  EXPECT_EQ(unit->PushAction<EActionEnterCar>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
  EVehicle* car = Car(24);
  EXPECT_EQ(car->PushAction<EActionEnterCar>(APM_APPEND, static_cast<EGenericObject*>(car)), nullptr)
      << "only a person boards";
}

// A stretcher team brings its patient into an RTW by the rear door: after 0.6 s the patient is in
// a transport seat, attached to the vehicle, and the team carries its own prototype again and
// stays outside; the full RTW drives home.
TEST_F(Boarding, AStretcherPatientGoesIntoAnAmbulanceAndTheTeamIsItselfAgain) {
  mission.counters["Injured Persons NotInCar"] = 3;
  EVehicle* car = Car(24, 2, 1);
  EPerson* team = TeamWithPatient();
  EPerson* patient = dynamic_cast<EPerson*>(team->GetCarriedPerson());
  ASSERT_NE(patient, nullptr);
  EActionEnterCar* enter = Enter(team, car);
  ASSERT_EQ(Step(*team), AR_RUNNING);
  EXPECT_EQ(enter->GetDoorType(), 3u);
  EXPECT_TRUE(unit_actions::IsPlaying(*team, "carenter"));
  Step(*team, 11);
  EXPECT_LT(car->FindTransportSeat(patient), 0) << "0.55 s: the doors are still opening";
  Step(*team, 2);
  EXPECT_GE(car->FindTransportSeat(patient), 0);
  EXPECT_EQ(patient->GetAttachedTo(), car);
  EXPECT_EQ(team->GetCarriedPerson(), nullptr);
  EXPECT_EQ(team->GetPrototype(), teamKind) << "the \"injured\" ending is dropped";
  EXPECT_LT(car->FindPassengerSeat(team), 0) << "the team stays outside";
  EXPECT_TRUE(SentHome(*car));
  EXPECT_EQ(RunOut(*team), AR_FINISHED);
}

// The prototype a stretcher team goes back to; a name that would leave its device is refused and
// the team keeps its prototype.
TEST_F(Boarding, TheStretcherPrototypeNameDropsTheEndingAndStaysInItsDevice) {
  const struct {
    const char16_t* from;
    const char* to;
  } cases[] = {
      {kCarryingTeamFile, "mod:Prototypes/Persons/Squad/paramedics01.zqp"},
      {u"mod:Prototypes/teamINJURED.zqp", "mod:Prototypes/team.zqp"},
      {u"mod:Prototypes/team.zqp", "mod:Prototypes/team.zqp"},
      {u"mod:Prototypes/../../../etc/team_injured.zqp", ""},
      {u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(std::string(BLString(boarding::RestoredStretcherName(BLWString(c.from))).GetText()), c.to);
  }
  PersonPrototype* outside = Kind({"paramedicput", "paramedicget"}, {}, u"mod:Prototypes/../../x/team_injured.zqp");
  EPerson* team = Unit(outside);
  boarding::RestoreStretcherPrototype(*team);
  EXPECT_EQ(team->GetPrototype(), outside);
  EXPECT_TRUE(Printed("Stretcher prototype")) << "the refusal is logged";
}

// When a patient is seated: in the campaign the mission sends every loaded ambulance home once
// the last injured person is in, else a full vehicle goes home, and an ITW that is not full lets
// the team out again; freeplay and multiplayer send nothing home and always let the team out of
// an ITW.
TEST_F(Boarding, WhoSendsTheAmbulanceHome) {
  struct Case {
    const char* name;
    bool freeplay, multiplayer, withMission;
    int32_t counter;
    int32_t type;
    int32_t transports;
    bool missionSends, sentHome, getsOut;
  };
  const Case cases[] = {
      {"campaign, the last patient", false, false, true, 1, 24, 1, true, false, false},
      {"campaign, more to come, full", false, false, true, 2, 24, 1, false, true, false},
      {"campaign, more to come, room left", false, false, true, 2, 24, 2, false, false, false},
      {"campaign, ITW with room left", false, false, true, 2, 20, 2, false, false, true},
      {"campaign, no mission, full", false, false, false, 0, 24, 1, false, true, false},
      {"campaign, the dog vehicle full", false, false, true, 2, 23, 1, false, false, false},
      {"campaign, another type full", false, false, true, 0, 300, 1, false, true, false},
      {"freeplay, full", true, false, true, 1, 24, 1, false, false, false},
      {"freeplay, ITW", true, false, true, 1, 20, 1, false, false, true},
      {"multiplayer, ITW", false, true, true, 1, 20, 1, false, false, true},
  };
  float y = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Campaign(c.freeplay, c.multiplayer, c.withMission);
    mission.calls.clear();
    mission.counters["Injured Persons NotInCar"] = c.counter;
    y += 5000.0f;
    EVehicle* car = Car(c.type, 2, c.transports, {0, y, 0});
    EPerson* team = TeamWithPatient({0, y + 200, 0});
    Enter(team, car);
    for (int tick = 0; tick < 60 && team->IsCurrentAction("EActionEnterCar"); ++tick) Step(*team);
    const bool told = std::find(mission.calls.begin(), mission.calls.end(), "redeploy:0") != mission.calls.end();
    EXPECT_EQ(told, c.missionSends);
    EXPECT_EQ(SentHome(*car), c.sentHome);
    EXPECT_EQ(team->HasAction("EActionLeaveCar"), c.getsOut);
    team->ClearActions();
    car->ClearActions();
  }
}

// The reach is tested on the first update only: 150 (edge distance) boards, 151 fails with the log
// line; a unit pushed away afterwards still boards.
TEST_F(Boarding, TheReachIsTestedOnceAtTheStart) {
  EVehicle* car = Car(24);
  EPerson* far = Unit(unitKind, {130 + 151, 0, 0});
  Enter(far, car);
  EXPECT_EQ(Step(*far), AR_FAILED);
  EXPECT_TRUE(Printed("Too far: 151.0 (max 150.0)"));
  EPerson* near = Unit(unitKind, {130 + 150, 0, 0});
  EActionEnterCar* enter = Enter(near, car);
  EXPECT_EQ(Step(*near), AR_RUNNING);
  Stand(*near, {5000, 0, 0});
  EXPECT_EQ(RunOut(*near), AR_FINISHED);
  EXPECT_GE(car->FindPassengerSeat(near), 0);
  EXPECT_TRUE(near->IsHidden());
  (void)enter;
}

// A swimming diver boards a boat without door or animation and finishes at the end of phase 1; a
// busy boat, or one whose flags have bit 30 or 31, refuses everyone.
TEST_F(Boarding, ASwimmingDiverBoardsABoatWithoutDoors) {
  EVehicle* boat = Car(12, 2, 1);
  EPerson* diver = Unit(diverKind, {0, 160, 0});
  diver->mInWater = true;
  EActionEnterCar* enter = Enter(diver, boat);
  EXPECT_EQ(Step(*diver), AR_RUNNING);
  EXPECT_TRUE(enter->IsWithoutDoor());
  EXPECT_FALSE(unit_actions::IsPlaying(*diver, "carenter"));
  EXPECT_EQ(Step(*diver), AR_FINISHED);
  EXPECT_GE(boat->FindPassengerSeat(diver), 0);

  for (uint32_t bit : {0x80000000u, 0x40000000u}) {
    EVehicle* flagged = Car(12, 2, 1, {0, 3000, 0});
    flagged->mFlags |= bit;
    EPerson* other = Unit(diverKind, {0, 3160, 0});
    other->mInWater = true;
    Enter(other, flagged);
    EXPECT_EQ(Step(*other), AR_FAILED) << bit;
  }
  EVehicle* busy = Car(12, 2, 1, {0, 6000, 0});
  busy->PushAction<EActionWait>(APM_APPEND, 5.0f);
  EPerson* other = Unit(diverKind, {0, 6160, 0});
  other->mInWater = true;
  Enter(other, busy);
  EXPECT_EQ(Step(*other), AR_FAILED);
}

// ---------------------------------------------------------------------------------------------
// Getting out

// Five persons leave an RTW in a row: twice the table's offsets from the vehicle's rear point,
// facing 270 and 90 by turns; index 1 stands at (75, -300).
TEST_F(Boarding, FiveLeaveAnAmbulanceInARow) {
  EVehicle* car = Car(24, 5, 0);
  std::vector<EPerson*> crew;
  for (int k = 0; k < 5; ++k) {
    crew.push_back(Unit(unitKind, {0, 0, 0}));
    ASSERT_TRUE(car->AddPassenger(crew.back()));
    auto* leave = crew.back()->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), 5, k);
    ASSERT_NE(leave, nullptr);
    EXPECT_FALSE(leave->IsInterruptible());
  }
  eng::Vec4 base;
  car->GetApproachPoint(base, nullptr, 4, nullptr);
  const float x[] = {0, 37.5f, 75, 107.5f, 150};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(RunOut(*crew[k]), AR_FINISHED);
    EXPECT_LT(car->FindPassengerSeat(crew[k]), 0);
    EXPECT_FALSE(crew[k]->IsHidden());
    EXPECT_NEAR(crew[k]->mPosition.x - base.x, 2 * x[k], 1e-3f);
    EXPECT_NEAR(crew[k]->mPosition.y - base.y, k % 2 == 0 ? -150.0f : -300.0f, 1e-3f);
    const float yaw = std::fmod(eng::MatrixToEuler(crew[k]->mRotation).x + 720.0f, 360.0f);
    EXPECT_NEAR(yaw, k % 2 == 0 ? 270.0f : 90.0f, 1e-2f);
  }
}

// A person placed without a placement mode takes the exit's height as its own: a crew leaving a
// car on ground above 0 stands on that ground, side by side, instead of at height 0 below it.
TEST_F(Boarding, TheCrewStandsAtTheExitsHeightOnRaisedGround) {
  EVehicle* car = Car(24, 2, 0, {0, 0, 1280});
  std::vector<EPerson*> crew;
  for (int k = 0; k < 2; ++k) {
    crew.push_back(Unit(unitKind, {0, 0, 1280}));
    crew.back()->mPlacement = EGenericObject::kPlaceNone;  // as the bundled person prototypes
    ASSERT_TRUE(car->AddPassenger(crew.back()));
    crew.back()->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), 2, k);
  }
  eng::Vec4 base;
  car->GetApproachPoint(base, nullptr, 4, nullptr);
  for (EPerson* person : crew) {
    EXPECT_EQ(RunOut(*person), AR_FINISHED);
    // Without a placement mode the height offset is the z every later placement gives.
    EXPECT_NEAR(person->mHeightOffset, base.z, 1e-3f);
    EXPECT_NEAR(person->mPosition.z, base.z, 1e-3f);
  }
  EXPECT_GT((crew[0]->mPosition - crew[1]->mPosition).Length(), 2.0f * crew[0]->GetRadius2D());
}

// A plain exit turns the person to yaw 0 whatever the heading; with no free position the person
// stays seated and the action fails in phase 2 with the log line.
TEST_F(Boarding, APlainExitFacesYawZeroAndNoRoomKeepsThePersonSeated) {
  EVehicle* car = Car(15, 2, 0);
  car->SetRotation(eng::RotationZ(1.0f));
  EPerson* person = Unit(unitKind);
  ASSERT_TRUE(car->AddPassenger(person));
  auto* leave = person->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car));
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->GetRowCount(), -1);
  EXPECT_EQ(RunOut(*person), AR_FINISHED);
  EXPECT_NEAR(eng::MatrixToEuler(person->mRotation).x, 0.0f, 1e-3f);

  EPerson* stuck = Unit(unitKind);
  ASSERT_TRUE(car->AddPassenger(stuck));
  routeFinder.found = false;
  auto* failing = stuck->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), -1, -1);
  EActionResult result = AR_RUNNING;
  for (int tick = 0; tick < 100 && result == AR_RUNNING; ++tick) result = stuck->GetActionList().Update();
  EXPECT_EQ(result, AR_FAILED);
  (void)failing;
  EXPECT_GE(car->FindPassengerSeat(stuck), 0);
  EXPECT_TRUE(Printed("?no free position found to leave car"));
}

// A row place lies twice its offset beyond the door: with the vehicle's side to a house it is
// inside, nothing free round it, and the crew member gets out by the door instead; only with no
// room at the door either does he stay seated with the log line. A plain exit is asked about once.
TEST_F(Boarding, ACrewMemberWhoseRowPlaceIsWalledInGetsOutByTheDoor) {
  struct Case {
    const char* name;
    int32_t rowCount;
    int32_t rowIndex;
    bool found;
    int refusals;
    bool out;
    eng::Vec3 offset;  // where he stands from the door's point
    size_t questions;
  };
  const Case cases[] = {
      {"a free row place", 2, 1, true, 0, true, {0, -300, 0}, 1},
      {"a walled-in row place and a free door", 2, 1, true, 1, true, {0, 0, 0}, 2},
      {"a walled-in row place and door", 2, 1, false, 0, false, {}, 2},
      {"a plain exit without room", -1, -1, false, 0, false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* car = Car(24, 2, 0);
    EPerson* person = Unit(unitKind, {0, 0, 0});
    ASSERT_TRUE(car->AddPassenger(person));
    eng::Vec4 base;
    car->GetApproachPoint(base, nullptr, 4, nullptr);
    routeFinder.found = c.found;
    routeFinder.refusals = c.refusals;
    routeFinder.asked.clear();
    console.Clear();
    person->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), c.rowCount, c.rowIndex);
    EActionResult result = AR_RUNNING;
    for (int tick = 0; tick < 200 && !person->GetActionList().IsEmpty(); ++tick) {
      result = person->GetActionList().Update();
      if (result == AR_FAILED) break;
    }
    EXPECT_EQ(result, c.out ? AR_FINISHED : AR_FAILED);
    EXPECT_EQ(car->FindPassengerSeat(person) < 0, c.out);
    EXPECT_EQ(routeFinder.asked.size(), c.questions);
    if (routeFinder.asked.size() == 2) {
      EXPECT_NEAR(routeFinder.asked[1].x, base.x, 1e-3f);
      EXPECT_NEAR(routeFinder.asked[1].y, base.y, 1e-3f);
    }
    if (c.out) {
      EXPECT_NEAR(person->mPosition.x - base.x, c.offset.x, 1e-3f);
      EXPECT_NEAR(person->mPosition.y - base.y, c.offset.y, 1e-3f);
    }
    EXPECT_EQ(Printed("?no free position found to leave car"), !c.out);
  }
  routeFinder.found = true;
  routeFinder.refusals = 0;
}

// A person placed by mode 0 keeps its height in its offset: one that gets out at a free place 300
// above height 0 stays at that height when it is placed again, where an offset of 0 would sink it
// to height 0.
TEST_F(Boarding, AModeZeroPersonGettingOutStaysAtTheExitHeight) {
  routeFinder.step = eng::Vec3{0.0f, 0.0f, 300.0f};
  EVehicle* car = Car(24, 2, 1);
  EPerson* person = Unit(unitKind);
  person->mPlacement = EGenericObject::kPlaceNone;
  ASSERT_TRUE(car->AddPassenger(person));
  ASSERT_NE(person->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car)), nullptr);
  EXPECT_EQ(RunOut(*person), AR_FINISHED);
  ASSERT_LT(car->FindPassengerSeat(person), 0);
  const float exitHeight = person->mPosition.z;
  EXPECT_GT(exitHeight, 250.0f);
  EXPECT_NEAR(person->mHeightOffset, exitHeight, 1e-3f);
  person->mPlacementPending = true;
  person->ApplyPlacement();
  EXPECT_NEAR(person->mPosition.z, exitHeight, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Loading

// A contaminated companion fails the loading before any door opens; at a decontamination unit
// the unit takes a seat beside the person it brings.
TEST_F(Boarding, LoadingRefusesContaminationAndSeatsTheUnitAtTheDeconUnit) {
  EVehicle* van = Car(24, 2, 2);
  EPerson* unit = Unit(putterKind);
  EPerson* led = AddPersonAt({40, 200, 0});
  unit->SetCompanion(led->GetId());
  led->SetLinked(true, unit);
  led->mContaminated[1] = true;
  auto* put = unit->PushAction<EActionPutInCar>(APM_APPEND, static_cast<EGenericObject*>(van));
  ASSERT_NE(put, nullptr);
  EXPECT_EQ(Step(*unit), AR_FAILED);
  EXPECT_EQ(van->GetTransportedCount(), 0);

  EVehicle* decon = Car(5, 2, 3, {0, 3000, 0});
  EPerson* carrier = Unit(putterKind, {0, 3200, 0});
  EPerson* companion = AddPersonAt({40, 3200, 0});
  carrier->SetCompanion(companion->GetId());
  companion->SetLinked(true, carrier);
  carrier->PushAction<EActionPutInCar>(APM_APPEND, static_cast<EGenericObject*>(decon));
  EXPECT_EQ(RunOut(*carrier), AR_FINISHED);
  EXPECT_GE(decon->FindTransportSeat(companion), 0);
  EXPECT_GE(decon->FindTransportSeat(carrier), 0);
  EXPECT_EQ(carrier->PushAction<EActionPutInCar>(APM_APPEND, static_cast<EGenericObject*>(carrier)), nullptr)
      << "the target must be a vehicle";
}

// A police transport that receives a gangster while "Gangsters NotInCar" is 0 has the mission send
// every loaded police transport home, not itself; with gangsters still out a full one goes home.
// An ambulance at "Injured Persons NotInCar" 0 has the mission send the ambulances home.
TEST_F(Boarding, TheMissionSendsTheLoadedTransportsHome) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t gangsters;
    int32_t ledRole;
    const char* call;
    bool sentHome;
  };
  const Case cases[] = {
      {"the last gangster", 300, 0, PRT_GANGSTER, "redeploy:1", false},
      {"gangsters still out", 300, 2, PRT_GANGSTER, nullptr, true},
      {"a civilian", 300, 0, PRT_CIVILIAN, nullptr, true},
      {"the last patient", 24, 5, PRT_CIVILIAN, "redeploy:0", false},
  };
  float y = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission.calls.clear();
    mission.counters["Gangsters NotInCar"] = c.gangsters;
    mission.counters["Injured Persons NotInCar"] = 0;
    y += 5000.0f;
    EVehicle* van = Car(c.type, 1, 1, {0, y, 0});
    EPerson* unit = Unit(unitKind, {0, y + 200, 0});
    EPerson* led = AddPersonAt({40, y + 200, 0});
    led->SetRole(c.ledRole, true);
    unit->SetCompanion(led->GetId());
    led->SetLinked(true, unit);
    unit->PushAction<EActionPutInCar>(APM_APPEND, static_cast<EGenericObject*>(van));
    EXPECT_EQ(RunOut(*unit), AR_FINISHED);
    EXPECT_GE(van->FindTransportSeat(led), 0);
    EXPECT_EQ(unit->mCompanionID, -1);
    const bool told = c.call != nullptr &&
                      std::find(mission.calls.begin(), mission.calls.end(), c.call) != mission.calls.end();
    EXPECT_EQ(told, c.call != nullptr);
    EXPECT_EQ(SentHome(*van), c.sentHome);
    van->ClearActions();
  }
}

// Followers: with no one around the unit pauses 1 s; with only unsuitable persons it searches
// every tick; a follower walks up, is seated and reported; a full vehicle ends the loading and
// drives home; a follower gone on its way sends the cycle from 2 to 4.
TEST_F(Boarding, FollowersAreSeatedOneByOne) {
  EVehicle* van = Car(300, 1, 1);
  EPerson* unit = Unit(unitKind, {0, 200, 0});
  auto* put = unit->PushAction<EActionPutFollowerInCar>(APM_APPEND, static_cast<EGenericObject*>(van));
  ASSERT_NE(put, nullptr);
  EXPECT_EQ(Step(*unit), AR_RUNNING);
  ASSERT_EQ(Names(*unit).front(), "EActionWait") << "no one around: a pause";
  unit->GetActionList().RemoveCurrent();

  EPerson* gangster = AddPersonAt({100, 200, 0});
  gangster->SetRole(PRT_GANGSTER, true);
  gangster->SetFollowLeader(unit->GetId());
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(Names(*unit), std::vector<std::string>{"EActionPutFollowerInCar"}) << "searched again at once";
    EXPECT_EQ(put->GetPhase(), 1u);
  }

  EPerson* follower = AddPersonAt({-100, 200, 0});
  follower->SetRole(PRT_CIVILIAN, true);
  follower->SetFollowLeader(unit->GetId());
  EXPECT_EQ(Step(*unit), AR_RUNNING);
  EXPECT_EQ(put->GetPhase(), 2u);
  EXPECT_EQ(put->GetFollowerId(), follower->GetId());
  EXPECT_TRUE(follower->HasActionTag(boarding::kFollowerTag));
  Step(*unit, 20);
  EXPECT_EQ(put->GetPhase(), 2u) << "the follower has not walked up yet";
  follower->ClearActions();
  EActionResult result = RunOut(*unit);
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_GE(van->FindTransportSeat(follower), 0);
  EXPECT_EQ(mission.followers, std::vector<int32_t>{follower->GetId()});
  EXPECT_TRUE(SentHome(*van));

  EVehicle* bus = Car(300, 1, 2, {0, 3000, 0});
  EPerson* other = Unit(unitKind, {0, 3200, 0});
  EPerson* walker = AddPersonAt({-100, 3200, 0});
  walker->SetRole(PRT_CIVILIAN, true);
  walker->SetFollowLeader(other->GetId());
  auto* second = other->PushAction<EActionPutFollowerInCar>(APM_APPEND, static_cast<EGenericObject*>(bus));
  Step(*other);
  ASSERT_EQ(second->GetPhase(), 2u);
  scene->RemoveActor(walker);
  Step(*other, 14);
  EXPECT_EQ(second->GetPhase(), 5u) << "2, then 4, then 5";
  EXPECT_EQ(bus->GetTransportedCount(), 0);
}

// Delivery: the carried person and the companion are removed from the map and let go.
TEST_F(Boarding, DeliveryRemovesWhatTheUnitBrings) {
  EPerson* team = TeamWithPatient();
  EPerson* patient = dynamic_cast<EPerson*>(team->GetCarriedPerson());
  EPerson* led = AddPersonAt({40, 200, 0});
  team->SetCompanion(led->GetId());
  led->SetLinked(true, team);
  ASSERT_NE(team->PushAction<EActionPutInBase>(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*team), AR_FINISHED);
  EXPECT_EQ(team->GetCarriedPerson(), nullptr);
  EXPECT_EQ(team->mCompanionID, -1);
  EXPECT_FALSE(led->IsLinked());
  EXPECT_EQ(team->GetPrototype(), teamKind);
  EXPECT_EQ(Names(*patient), std::vector<std::string>{"EActionDeleteOwner"});
  EXPECT_EQ(Names(*led), std::vector<std::string>{"EActionDeleteOwner"});
  EVehicle* car = Car(24);
  EXPECT_EQ(car->PushAction<EActionPutInBase>(APM_APPEND), nullptr) << "only a person delivers";
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Boarding, RecordsRoundTrip) {
  EVehicle* car = Car(24, 4, 4);
  Actor* point = AddObjectAt({500, 500, 0});
  const auto unit = [&] { return Unit(unitKind); };
  recordtest::ExpectRecordRows(
      {
          {"EActionEnterCar", [&] { return Enter(unit(), car); }, true},
          {"EActionLeaveCar",
           [&] {
             EPerson* p = unit();
             car->AddPassenger(p);
             return p->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), 3, 1);
           },
           true},
          {"EActionCheckSeat", [&] { return unit()->PushAction<EActionCheckSeat>(APM_APPEND, static_cast<const Actor*>(point)); }},
          {"EActionPutInCar", [&] { return unit()->PushAction<EActionPutInCar>(APM_APPEND, static_cast<EGenericObject*>(car)); },
           true},
          {"EActionPutFollowerInCar",
           [&] { return unit()->PushAction<EActionPutFollowerInCar>(APM_APPEND, static_cast<EGenericObject*>(car)); }},
          {"EActionPutInBase", [&] { return unit()->PushAction<EActionPutInBase>(APM_APPEND); }},
      },
      false);
  // A loaded exit has no row: it gets out plainly.
  EPerson* p = unit();
  car->AddPassenger(p);
  auto* leave = p->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(car), 5, 2);
  BLNetArchive out;
  ASSERT_TRUE(leave->SerializeTo(out));
  EActionLeaveCar loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetRowCount(), -1);
  EXPECT_EQ(loaded.GetRowIndex(), -1);
  EXPECT_EQ(loaded.GetTargetId(), car->GetId());
}

}  // namespace
