// Rescue from heights: the helicopters' rope, winch and rappelling rope, the turntable ladder's
// basket, jumps and the jump pad, over the unit actions' world with the sound system on the
// loopback device, a mission that notes the let-down persons and answers the jump-pad question,
// and a route finder that notes where free positions were asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "game/actions/basket_actions.h"
#include "game/actions/house_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/rope_actions.h"
#include "game/commands/command.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_heli.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/sound_world.h"

namespace {

// Notes the persons let down on the winch and answers whether a jump onto the pad injures.
class HeightMission : public unitactiontest::HintMission {
 public:
  void OnRopeLetDown(EGenericObject* object) override { letDown.push_back(object != nullptr ? object->GetId() : -1); }
  bool IsJumpPadHandled(EGenericObject* object, int32_t value) override {
    (void)object;
    (void)value;
    return injuring;
  }
  std::vector<int32_t> letDown;
  bool injuring = false;
};

// The unit actions' route finder that also keeps the points it was asked about.
class PointFinder : public unitactiontest::FreeRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    asked.push_back(point);
    askedFlags.push_back(flags);
    return FreeRouteFinder::FindFreePosition(object, point, radius, margin, flags);
  }
  mutable std::vector<eng::Vec3> asked;
  mutable std::vector<int32_t> askedFlags;
};

class HeightRescue : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    EOpenHouse::RegisterClass();
    cursorSession.mission = &mission;
    SetSceneRouteFinder(&finder);
    link_.hosting = true;  // the mirrored sounds are kept as events
    // The engineer's command, unless the program has it already.
    if (ECommandRegistry::Find("Repair") == nullptr) {
      static personworld::Command repair("Repair");
    }
    civilianKind = Kind(PRT_CIVILIAN, {});
    officerKind = Kind(PRT_SQUAD, {});
    engineerKind = Kind(PRT_SQUAD, {"Repair"});
    diverKind = Kind(PRT_SQUAD, {"Dive"});
  }
  void TearDown() override {
    scene.reset();
    SoundWorld::TearDown();
  }
  PersonPrototype* Kind(int32_t role, std::vector<const char*> commands) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.commands = std::move(commands);
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Person(PersonPrototype* kind, const eng::Vec3& at) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(kind->mRole, true);
    for (const auto& command : kind->mCommands) person->AddCommand(command.GetText(), true);
    return person;
  }
  // A helicopter of the type hovering (or standing) at the position, with a box of half size 100.
  EVehicle* Heli(int32_t type, const eng::Vec3& at = {0, 0, 500}, int32_t transports = 1, int32_t passengers = 0) {
    heliKinds.push_back(
        vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type).Transports(transports).Passengers(passengers)));
    EVehicle* heli = AddVehicle(heliKinds.back().get(), at);
    heli->SetControllable(true, false);
    return heli;
  }
  // A civilian whose 2D edge distance to the helicopter is `distance`, along +x.
  EPerson* CivilianAtEdge(const EVehicle& heli, float distance) {
    EPerson* person = Person(civilianKind, {heli.mPosition.x + 200.0f, heli.mPosition.y, 0.0f});
    const float edge = person->GetEdgeDistance2D(heli);
    Stand(*person, {heli.mPosition.x + 200.0f + distance - edge, heli.mPosition.y, 0.0f});
    return person;
  }
  // Ticks of the helicopter's list with its module's ropes moving; the last result. `running` is
  // called after every tick that left the action running (a finished action is gone).
  static EActionResult RunHeli(EVehicle& heli, int ticks = 3000, const std::function<void()>& running = {}) {
    EActionResult result = AR_FINISHED;
    for (int k = 0; k < ticks && !heli.GetActionList().IsEmpty(); ++k) {
      result = heli.GetActionList().Update();
      if (result == AR_RUNNING && running) running();
      if (EVehicleFunction* module = heli.GetFunction()) module->Update();
    }
    return result;
  }
  // The rescue helicopter's module (the test stops when there is none).
  static EVehicleFunctionBH* Bh(EVehicle& heli) {
    auto* module = dynamic_cast<EVehicleFunctionBH*>(heli.GetFunction());
    if (module == nullptr) throw std::runtime_error("not a rescue helicopter");
    return module;
  }
  static bool Transports(const EVehicle& heli, const EPerson& person) {
    const std::vector<int32_t>& seats = heli.GetTransported();
    return std::find(seats.begin(), seats.end(), person.GetId()) != seats.end();
  }
  int CountSounds(const char* url) const {
    int count = 0;
    for (const ESoundNetEvent& event : link_.events)
      if (event.url.GetText() != nullptr && std::string(event.url.GetText()) == url) ++count;
    return count;
  }
  // A person on the rope of a rescue helicopter, as a finished lift leaves it.
  EPerson* LiftedOnto(EVehicle& heli) {
    EPerson* person = CivilianAtEdge(heli, 0.0f);
    EXPECT_NE(heli.PushActionLiftWithRope(APM_APPEND, person), nullptr);
    EXPECT_EQ(RunHeli(heli), AR_FINISHED);
    return person;
  }

  HeightMission mission;
  PointFinder finder;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<VehiclePrototype>> heliKinds;
  PersonPrototype* civilianKind = nullptr;
  PersonPrototype* officerKind = nullptr;
  PersonPrototype* engineerKind = nullptr;
  PersonPrototype* diverKind = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Lifting onto the rope

// The rope reaches a person 30 away (2D edge distance), not 30.1.
TEST_F(HeightRescue, LiftingReachesThirtyAndNotMore) {
  for (const auto& [distance, expected] : {std::pair{30.0f, AR_RUNNING}, std::pair{30.1f, AR_FAILED}}) {
    SCOPED_TRACE(distance);
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
    EPerson* person = CivilianAtEdge(*heli, distance);
    ASSERT_NE(heli->PushActionLiftWithRope(APM_APPEND, person), nullptr);
    EXPECT_EQ(heli->GetActionList().Update(), expected);
    EXPECT_EQ(heli->mControllable, expected == AR_FAILED);
    heli->ClearActions();
    EXPECT_TRUE(heli->mControllable);
  }
}

// A person inside an enterable house is lifted only when a mission set the flag through the
// reference the info record carries.
TEST_F(HeightRescue, APersonInAHouseIsLiftedOnlyWithTheFlag) {
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
    EPerson* person = CivilianAtEdge(*heli, 0.0f);
    person->SetOpenHouse(house);
    auto* lift = static_cast<EActionLiftWithRope*>(heli->PushActionLiftWithRope(APM_APPEND, person));
    ASSERT_NE(lift, nullptr);
    EActionInfo info;
    lift->GetInfo(info);
    EXPECT_EQ(info.GetInt(1), person->GetId());
    if (allowed) *static_cast<int32_t*>(const_cast<void*>(info.GetPointer(2))) = 1;
    EXPECT_EQ(lift->GetAllowFromHouse(), allowed ? 1 : 0);
    EXPECT_EQ(heli->GetActionList().Update(), allowed ? AR_RUNNING : AR_FAILED);
    heli->ClearActions();
    person->SetOpenHouse(nullptr);
  }
}

// A drowning person is lifted onto the rope as a civilian and ends in the transport seat, hanging
// on the hidden rope; a carried person goes onto the rope without the three settling ticks.
TEST_F(HeightRescue, ALiftEndsInTheSeatAndACarriedPersonSkipsTheSettling) {
  for (bool carried : {false, true}) {
    SCOPED_TRACE(carried);
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
    EPerson* person = CivilianAtEdge(*heli, 10.0f);
    person->SetRole(PRT_DROWNING, true);
    person->mLinked = carried;
    auto* lift = static_cast<EActionLiftWithRope*>(heli->PushActionLiftWithRope(APM_APPEND, person));
    ASSERT_NE(lift, nullptr);
    std::vector<int32_t> states;
    bool soundWhileRoping = false;
    const EActionResult result = RunHeli(*heli, 3000, [&] {
      if (states.empty() || states.back() != lift->GetState()) states.push_back(lift->GetState());
      soundWhileRoping = soundWhileRoping || lift->GetWinchSound() != 0;
      EXPECT_FALSE(heli->mControllable);
    });
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_TRUE(soundWhileRoping);
    EXPECT_TRUE(heli->mControllable);
    const bool settled = std::find(states.begin(), states.end(), 7) != states.end();
    EXPECT_EQ(settled, !carried);
    EXPECT_NE(std::find(states.begin(), states.end(), 10), states.end());
    EXPECT_EQ(person->GetRoleType(), PRT_CIVILIAN);
    EXPECT_TRUE(Transports(*heli, *person));
    EXPECT_EQ(Bh(*heli)->GetStretcherPerson(), person);
    EXPECT_FALSE(Bh(*heli)->mRopeOut);
  }
}

// The ambulance helicopter lifts onto its stretcher rope as the rescue helicopter does, without a
// winch beside it, and sets the person down again once it stands on the ground; a helicopter
// without a stretcher rope (the police helicopter) lifts no one.
TEST_F(HeightRescue, TheAmbulanceHelicopterLiftsOntoItsRopeAndUnfastensOnTheGround) {
  for (const auto& [type, lifts] : {std::pair{rope_rescue::kRescueHeliType, true},
                                    std::pair{rope_rescue::kAmbulanceHeliType, true}, std::pair{int32_t{VT_PHC}, false}}) {
    SCOPED_TRACE(type);
    // Low enough to stand on the ground (its box's underside 15 above it) once it unfastens.
    EVehicle* heli = Heli(type, {0, 0, 115});
    EPerson* person = CivilianAtEdge(*heli, 10.0f);
    ASSERT_NE(heli->PushActionLiftWithRope(APM_APPEND, person), nullptr);
    EXPECT_EQ(RunHeli(*heli), lifts ? AR_FINISHED : AR_FAILED);
    EXPECT_TRUE(heli->mControllable);
    EXPECT_EQ(Transports(*heli, *person), lifts);
    auto* rope = dynamic_cast<EVehicleFunctionHeli*>(heli->GetFunction());
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->GetStretcherPerson(), lifts ? person : nullptr);
    EXPECT_FALSE(rope->mRopeOut);
    if (!lifts) continue;
    EXPECT_EQ(person->GetVehicleId(), heli->GetId());
    // On the ground the person is let off the rope beside the helicopter.
    ASSERT_NE(heli->PushActionUnfastenPerson(APM_APPEND), nullptr);
    EXPECT_EQ(heli->GetActionList().Update(), AR_FINISHED);
    EXPECT_FALSE(rope->HasStretcherPerson());
    EXPECT_FALSE(Transports(*heli, *person));
    EXPECT_EQ(person->GetVehicleId(), -1);
    EXPECT_FALSE(person->mHidden);
  }
}

// ---------------------------------------------------------------------------------------------
// Letting down

// From the rope: the person hanging on it is set down beside the point, out of its seat, and the
// rope comes up empty.
TEST_F(HeightRescue, ThePersonOnTheRopeIsSetDownAtThePoint) {
  EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
  EPerson* person = LiftedOnto(*heli);
  auto* down = static_cast<EActionLetDownOnRope*>(heli->PushActionLetDownOnRope(APM_APPEND, 40.0f, 30.0f, 0.0f));
  ASSERT_NE(down, nullptr);
  bool fromRope = true;
  EXPECT_EQ(RunHeli(*heli, 3000, [&] { fromRope = fromRope && down->IsFromRope(); }), AR_FINISHED);
  EXPECT_TRUE(fromRope);
  EXPECT_FALSE(Transports(*heli, *person));
  EXPECT_EQ(person->GetVehicleId(), -1);
  EXPECT_FALSE(person->mHidden);
  EXPECT_NEAR(person->mPosition.x, 40.0f, 0.01f);
  EXPECT_NEAR(person->mPosition.y, 30.0f, 0.01f);
  EXPECT_FALSE(Bh(*heli)->HasStretcherPerson());
  EXPECT_TRUE(heli->mControllable);
}

// With nobody on the rope the winch lets the one transported person down; two transported
// persons fail at once.
TEST_F(HeightRescue, TheWinchLetsDownExactlyOneTransportedPerson) {
  for (int32_t count : {1, 2}) {
    SCOPED_TRACE(count);
    mission.letDown.clear();
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType, {0, 0, 500}, 2);
    std::vector<EPerson*> aboard;
    for (int32_t k = 0; k < count; ++k) {
      aboard.push_back(Person(civilianKind, {0, 0, 0}));
      ASSERT_TRUE(heli->AddTransported(aboard.back()));
    }
    auto* down = static_cast<EActionLetDownOnRope*>(heli->PushActionLetDownOnRope(APM_APPEND, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(down, nullptr);
    if (count == 2) {
      EXPECT_EQ(heli->GetActionList().Update(), AR_FAILED);
      EXPECT_EQ(heli->GetTransportedCount(), 2);
      EXPECT_TRUE(heli->mControllable);
      continue;
    }
    bool fromRope = true;
    int32_t winched = -1;
    EXPECT_EQ(RunHeli(*heli, 3000,
                      [&] {
                        fromRope = down->IsFromRope();
                        winched = down->GetPersonId();
                      }),
              AR_FINISHED);
    EPerson* person = aboard.front();
    EXPECT_FALSE(fromRope);
    EXPECT_EQ(winched, person->GetId());
    EXPECT_EQ(heli->GetTransportedCount(), 0);
    EXPECT_EQ(mission.letDown, std::vector<int32_t>{person->GetId()});
    EXPECT_EQ(person->mRescueCount, 0);
    EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceCustom);
    EXPECT_NEAR(person->mPosition.z, 0.0f, 0.01f);
    EXPECT_TRUE(heli->mControllable);
    EXPECT_EQ(Bh(*heli)->mRopePerson1, -1);
  }
}

// A helicopter that drifts more than 100 from the point fails in whatever state it is, and
// answers orders again.
TEST_F(HeightRescue, DriftingBeyondAHundredFailsInAnyState) {
  for (int ticks : {1, 30, 60}) {
    SCOPED_TRACE(ticks);
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
    ASSERT_TRUE(heli->AddTransported(Person(civilianKind, {0, 0, 0})));
    auto* down = static_cast<EActionLetDownOnRope*>(heli->PushActionLetDownOnRope(APM_APPEND, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(down, nullptr);
    heli->mPosition.x = 100.0f;
    EXPECT_EQ(RunHeli(*heli, ticks), AR_RUNNING);
    EXPECT_GT(down->GetState(), 1);
    heli->mPosition.x = 100.5f;
    EXPECT_EQ(heli->GetActionList().Update(), AR_FAILED);
    EXPECT_TRUE(heli->mControllable);
    EXPECT_FALSE(heli->HasActions());
  }
}

// ---------------------------------------------------------------------------------------------
// Unfastening

// The landed helicopter (its underside at most 15 above the ground) releases the person on its
// rope beside it and frees the seat, so that it can take a person up again.
TEST_F(HeightRescue, UnfasteningNeedsTheHelicopterDownAndFreesTheSeat) {
  for (const auto& [height, expected] : {std::pair{115.0f, AR_FINISHED}, std::pair{115.1f, AR_FAILED}}) {
    SCOPED_TRACE(height);
    EVehicle* heli = Heli(rope_rescue::kRescueHeliType, {0, 0, height});
    EPerson* person = Person(civilianKind, {0, 0, 0});
    ASSERT_TRUE(heli->AddTransported(person));
    Bh(*heli)->SetStretcherPerson(person);
    ASSERT_NE(heli->PushActionUnfastenPerson(APM_APPEND), nullptr);
    EXPECT_EQ(heli->GetActionList().Update(), expected);
    const bool released = expected == AR_FINISHED;
    EXPECT_EQ(Bh(*heli)->HasStretcherPerson(), !released);
    EXPECT_EQ(Transports(*heli, *person), !released);
    if (!released) continue;
    EXPECT_EQ(person->GetVehicleId(), -1);
    EXPECT_FALSE(person->mHidden);
    const eng::Vec3 beside = heli->mPosition + heli->mRotation * rope_rescue::kUnfastenPoint;
    EXPECT_NEAR(person->mPosition.x, beside.x, 0.01f);
    EXPECT_NEAR(person->mPosition.y, beside.y, 0.01f);
    // The winch takes a person up only into an empty helicopter.
    EPerson* next = CivilianAtEdge(*heli, 0.0f);
    ASSERT_NE(heli->PushActionEvacuatePerson(APM_APPEND, next), nullptr);
    EXPECT_EQ(heli->GetActionList().Update(), AR_RUNNING);
    heli->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// The engineer and the police

// Without a passenger offering "Repair" the door stays open and the helicopter waits; an engineer
// who boards is then lowered on the winch and stands on the ground, controllable.
TEST_F(HeightRescue, TheEngineerHelicopterWaitsWithTheDoorOpen) {
  EVehicle* heli = Heli(rope_rescue::kRescueHeliType, {0, 0, 500}, 1, 2);
  ASSERT_TRUE(heli->AddPassenger(Person(officerKind, {0, 0, 0})));
  auto* lower = static_cast<EActionLetDownEngineer*>(heli->PushActionLetDownEngineer(APM_APPEND));
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(RunHeli(*heli, 400), AR_RUNNING);
  EXPECT_EQ(lower->GetState(), 2);
  EXPECT_FALSE(heli->mControllable);
  EPerson* engineer = Person(engineerKind, {0, 0, 0});
  ASSERT_TRUE(heli->AddPassenger(engineer));
  int32_t lowered = -1;
  EXPECT_EQ(RunHeli(*heli, 3000, [&] { lowered = lower->GetEngineerId(); }), AR_FINISHED);
  EXPECT_EQ(lowered, engineer->GetId());
  EXPECT_EQ(heli->FindPassengerSeat(engineer), -1);
  EXPECT_EQ(heli->GetPassengerCount(), 1);
  EXPECT_TRUE(engineer->mControllable);
  EXPECT_EQ(engineer->mRescueCount, 0);
  EXPECT_EQ(engineer->mPlacement, EGenericObject::kPlaceCustom);
  EXPECT_TRUE(heli->mControllable);
}

// Three officers rappel in seat order, a seat whose person is gone is skipped; the first two walk
// 40 towards -x to free the landing spot, the last stays where it landed. Hidden in their seats,
// they are seen from the door on.
TEST_F(HeightRescue, ThreeOfficersRappelInSeatOrder) {
  EVehicle* heli = Heli(rope_rescue::kPoliceRopeHeliType, {0, 0, 500}, 0, 4);
  std::vector<EPerson*> officers;
  for (int k = 0; k < 4; ++k) {
    officers.push_back(Person(officerKind, {0, 0, 0}));
    ASSERT_TRUE(heli->AddPassenger(officers.back()));
    // Seated as boarding leaves them: hidden inside.
    officers.back()->Hide();
  }
  // The second seat's person leaves the scene while it waits.
  scene->RemoveActor(officers[1]);
  officers.erase(officers.begin() + 1);
  auto* rappel = static_cast<EActionLetDownPolice*>(heli->PushActionLetDownPolice(APM_APPEND));
  ASSERT_NE(rappel, nullptr);
  std::vector<int32_t> order;
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 3000 && result == AR_RUNNING; ++k) {
    result = heli->GetActionList().Update();
    if (result == AR_RUNNING && rappel->GetOfficerId() >= 0 &&
        (order.empty() || order.back() != rappel->GetOfficerId()))
      order.push_back(rappel->GetOfficerId());
    heli->GetFunction()->Update();
  }
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_EQ(order, (std::vector<int32_t>{officers[0]->GetId(), officers[1]->GetId(), officers[2]->GetId()}));
  EXPECT_TRUE(heli->mControllable);
  for (size_t k = 0; k < officers.size(); ++k) {
    SCOPED_TRACE(k);
    EPerson& officer = *officers[k];
    EXPECT_EQ(heli->FindPassengerSeat(&officer), -1);
    EXPECT_TRUE(officer.mControllable);
    EXPECT_EQ(officer.mRescueCount, 0);
    EXPECT_EQ(officer.mPlacement, EGenericObject::kPlaceCustom);
    EXPECT_FALSE(officer.IsHidden());
    EXPECT_EQ(officer.HasActions(), k < 2);
    eng::Vec4 goal;
    if (k < 2 && officer.GetActionList().GetCount() > 0 && officer.GetActionList().GetAt(officer.GetActionList().GetCount() - 1)->GetRouteTarget(goal)) {
      EXPECT_NEAR(goal.x, officer.mPosition.x - rope_rescue::kRappelWalkOff, 0.01f);
    }
  }
}

// A person without a placement mode (as the bundled prototypes) put in the door of a helicopter
// hovering over raised ground keeps the door's height: in that mode the height offset is the
// height every later placement gives (an offset of 0 would drop the person to height 0).
TEST_F(HeightRescue, APersonInTheDoorKeepsTheDoorsHeight) {
  EVehicle* heli = Heli(rope_rescue::kPoliceRopeHeliType, {0, 0, 1780}, 0, 1);
  EPerson* officer = Person(officerKind, {300, 0, 1280});
  officer->mPlacement = EGenericObject::kPlaceNone;
  officer->mHeightOffset = 1280.0f;
  rope_rescue::SetInDoor(*heli, *officer, rope_rescue::kRappelYaw, "roping");
  const eng::Vec3 seat = heli->mPosition + heli->mRotation * rope_rescue::kDoorSeat;
  EXPECT_NEAR(officer->mPosition.z, seat.z, 1e-3f);
  EXPECT_NEAR(officer->mHeightOffset, seat.z, 1e-3f);
  officer->ApplyPlacement();
  EXPECT_NEAR(officer->mPosition.z, seat.z, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The basket

// The person steps in and the basket goes up (or down, when it was up); the action ends once the
// basket-up flag has flipped. An occupied basket or a ladder without its supports out fails.
TEST_F(HeightRescue, TheBasketActionEndsWhenTheFlagFlips) {
  for (bool wasUp : {false, true}) {
    SCOPED_TRACE(wasUp);
    EVehicleFunctionDLK* ladder = AddLadder();
    ASSERT_NE(ladder, nullptr);
    ladder->mInstalled = true;
    ladder->mRaised = wasUp;
    const eng::Vec3 basket = ladder->GetPart(EVehicleFunctionDLK::kBasket)->mPosition;
    EPerson* person = Person(officerKind, {basket.x + 150.0f, basket.y, 0.0f});
    auto* enter = static_cast<EActionEnterBasket*>(person->PushActionEnterBasket(APM_APPEND, vehicle));
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_TRUE(enter->HasEntered());
    EXPECT_EQ(ladder->GetBasketPerson(), person);
    EXPECT_EQ(person->GetVehicleId(), vehicle->GetId());
    EXPECT_EQ(Names(*vehicle), std::vector<std::string>{wasUp ? "EActionBasketDown" : "EActionBasketUp"});
    vehicle->ClearActions();
    EXPECT_EQ(Step(*person), AR_RUNNING);
    ladder->mRaised = !wasUp;
    EXPECT_EQ(Step(*person), AR_FINISHED);
    ladder->SetBasketPerson(nullptr);
    scene->RemoveActor(person);
    scene->RemoveActor(vehicle);
  }
  struct Case {
    const char* name;
    bool installed;
    bool occupied;
    float away;
  };
  for (const Case& c : {Case{"uninstalled", false, false, 150.0f}, Case{"occupied", true, true, 150.0f},
                        Case{"too far", true, false, 201.0f}}) {
    SCOPED_TRACE(c.name);
    EVehicleFunctionDLK* ladder = AddLadder();
    ASSERT_NE(ladder, nullptr);
    ladder->mInstalled = c.installed;
    const eng::Vec3 basket = ladder->GetPart(EVehicleFunctionDLK::kBasket)->mPosition;
    if (c.occupied) ladder->SetBasketPerson(Person(officerKind, basket));
    EPerson* person = Person(officerKind, {basket.x + c.away, basket.y, 0.0f});
    ASSERT_NE(person->PushActionEnterBasket(APM_APPEND, vehicle), nullptr);
    EXPECT_EQ(Step(*person), AR_FAILED);
    EXPECT_FALSE(vehicle->HasActions());
    ladder->SetBasketPerson(nullptr);
    scene->RemoveActor(person);
    scene->RemoveActor(vehicle);
  }
}

// ---------------------------------------------------------------------------------------------
// Jumps

// The arc runs from the start height to the target height with a rise between; a level jump
// takes the curve's limit, 200 u (1 - u) above the target, and stays finite.
TEST_F(HeightRescue, TheArcRunsFromStartToTargetAndALevelJumpStaysFinite) {
  struct Case {
    float start, target, d;
  };
  for (const Case& c : {Case{500.0f, 0.0f, 300.0f}, Case{0.0f, 200.0f, 300.0f}, Case{100.0f, 100.0f, 300.0f},
                        Case{300.0f, 0.0f, 1.0f}}) {
    SCOPED_TRACE(c.start - c.target);
    EXPECT_NEAR(jump_rescue::ArcHeight(c.start, c.target, c.d, 0.0f), c.start, 1.0e-3f);
    EXPECT_NEAR(jump_rescue::ArcHeight(c.start, c.target, c.d, 1.0f), c.target, 1.0e-3f);
    const float middle = jump_rescue::ArcHeight(c.start, c.target, c.d, 0.5f);
    EXPECT_TRUE(std::isfinite(middle));
    // A jump down or across rises above the straight line; one up follows it.
    if (c.start >= c.target) {
      EXPECT_GT(middle, (c.start + c.target) * 0.5f);
    } else {
      EXPECT_GE(middle, std::min(c.start, c.target));
    }
  }
  EXPECT_FLOAT_EQ(jump_rescue::ArcHeight(100.0f, 100.0f, 300.0f, 0.5f), 150.0f);
}

// A jump lands with its counters back to 0 and its placement restored: a level one after a
// finite arc, a vertical one (start and target share x and y) with D = 1.
TEST_F(HeightRescue, JumpsLandWithTheCountersBackAtZero) {
  struct Case {
    const char* name;
    eng::Vec3 from;
    eng::Vec3 to;
  };
  for (const Case& c : {Case{"level", {0, 0, 0}, {300, 0, 0}}, Case{"vertical", {0, 0, 300}, {0, 0, 0}},
                        Case{"down", {0, 0, 400}, {500, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    EPerson* person = Person(civilianKind, {c.from.x, c.from.y, 0.0f});
    person->SetPlacement(EGenericObject::kPlaceNone);
    person->SetHeightOffset(c.from.z);
    auto* jump = static_cast<EActionJump*>(person->PushActionJump(APM_APPEND, c.to.x, c.to.y, c.to.z, 0));
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(jump->IsInterruptible());
    EXPECT_FLOAT_EQ(jump->GetStart().z, c.from.z);
    float highest = -1.0e9f;
    int ticks = 0;
    int maxCount = 0;
    while (person->HasActions() && ticks < 200) {
      Step(*person);
      ++ticks;
      ASSERT_TRUE(std::isfinite(person->mHeightOffset) && std::isfinite(person->mPosition.x));
      highest = std::max(highest, person->mHeightOffset);
      maxCount = std::max(maxCount, person->mJumpCount);
    }
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(person->mJumpCount, 0);
    EXPECT_EQ(person->mRescueCount, 0);
    EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceNone);
    EXPECT_NEAR(person->mHeightOffset, c.to.z + 1.0f, 0.01f);
    if (std::string(c.name) == "level") {
      EXPECT_EQ(maxCount, 1);
      EXPECT_GT(highest, 20.0f);
    }
    scene->RemoveActor(person);
  }
}

// A jump that ends in water splashes down: a non-diver becomes a drowning person at a free spot
// looked for within 200 (flags 8), a diver keeps its role; the splash is heard.
TEST_F(HeightRescue, ASplashDownMakesANonDiverDrown) {
  for (bool diver : {false, true}) {
    SCOPED_TRACE(diver);
    link_.events.clear();
    finder.askedFlags.clear();
    EPerson* person = Person(diver ? diverKind : civilianKind, {0, 0, 0});
    const int32_t role = person->GetRoleType();
    person->SetPlacement(EGenericObject::kPlaceNone);
    person->SetHeightOffset(300.0f);
    ASSERT_NE(person->PushActionJump(APM_APPEND, 600.0f, 0.0f, 0.0f, 0), nullptr);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_EQ(person->mJumpCount, 1);
    person->mInWater = true;
    EXPECT_EQ(Step(*person), AR_FINISHED);
    EXPECT_EQ(person->GetRoleType(), diver ? role : PRT_DROWNING);
    EXPECT_EQ(person->mJumpCount, 0);
    EXPECT_EQ(person->mRescueCount, 0);
    EXPECT_EQ(finder.askedFlags, std::vector<int32_t>{jump_rescue::kDrowningFlags});
    EXPECT_EQ(CountSounds("mod:/Audio/FX/vehicles/watersplash01.wav"), 1);
    scene->RemoveActor(person);
  }
}

// On the pad: the jump, the landing thud, three seconds, then walk-off attempts turned 10° each;
// one that never finds a free position ends after 36 attempts where the person stands, with the
// counters back to 0; a mission that answers the pad question injures the person instead of
// sending it off.
TEST_F(HeightRescue, TheJumpPadWalkOffTurnsAndEndsAfterAFullTurn) {
  for (bool injuring : {false, true}) {
    SCOPED_TRACE(injuring);
    mission.injuring = injuring;
    link_.events.clear();
    EObject* pad = AddObjectAt({400, 0, 0});
    EPerson* person = Person(civilianKind, {0, 0, 0});
    auto* onPad = static_cast<EActionJumpOnPad*>(person->PushActionJumpOnPad(APM_APPEND, pad));
    ASSERT_NE(onPad, nullptr);
    EXPECT_FLOAT_EQ(onPad->GetTarget().z, pad->GetBoxMax().z);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_EQ(Names(*person), (std::vector<std::string>{"EActionJump", "EActionJumpOnPad"}));
    EXPECT_EQ(person->mJumpCount, 1);
    int ticks = 0;
    while (onPad->GetState() < 3 && ticks < 400) {
      Step(*person);
      ++ticks;
    }
    ASSERT_EQ(onPad->GetState(), 3);
    EXPECT_EQ(CountSounds("mod:Audio/FX/equipment/jumpon.wav"), 1);
    EXPECT_EQ(person->mJumpCount, 1);
    routeFinder.found = false;
    finder.found = false;
    finder.asked.clear();
    EActionResult result = AR_RUNNING;
    int attempts = 0;
    while (result == AR_RUNNING && attempts < 100) {
      result = Step(*person);
      ++attempts;
    }
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(attempts, jump_rescue::kWalkOffAttempts + 1);
    ASSERT_EQ(finder.asked.size(), static_cast<size_t>(jump_rescue::kWalkOffAttempts));
    for (size_t k = 1; k < finder.asked.size(); ++k) {
      const eng::Vec3 a = finder.asked[k - 1] - person->mPosition, b = finder.asked[k] - person->mPosition;
      const float turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 180.0f / 3.14159265f;
      EXPECT_NEAR(turn, jump_rescue::kWalkOffTurn, 0.01f);
    }
    EXPECT_EQ(person->mJumpCount, 0);
    EXPECT_EQ(person->mRescueCount, 0);
    EXPECT_EQ(person->mInjuryState > 0, injuring);
    EXPECT_EQ(person->HasActions(), !injuring);
    finder.found = true;
    person->ClearActions();
    scene->RemoveActor(person);
    scene->RemoveActor(pad);
  }
}

// A person still within 10 of the pad's centre after its walk tries again.
TEST_F(HeightRescue, AWalkThatEndsOnThePadTriesAgain) {
  EObject* pad = AddObjectAt({400, 0, 0});
  EPerson* person = Person(civilianKind, {0, 0, 0});
  auto* onPad = static_cast<EActionJumpOnPad*>(person->PushActionJumpOnPad(APM_APPEND, pad));
  ASSERT_NE(onPad, nullptr);
  for (int ticks = 0; ticks < 400 && onPad->GetState() < 5; ++ticks) Step(*person);
  ASSERT_EQ(onPad->GetState(), 5);
  EXPECT_EQ(onPad->GetAttempts(), 1);
  EXPECT_EQ(Names(*person).front(), "EActionMove");
  const eng::Vec4 centre = pad->GetCenter();
  Stand(*person, {centre.x + 5.0f, centre.y, 0.0f});
  EXPECT_EQ(onPad->Update(), AR_RUNNING);
  EXPECT_EQ(onPad->GetState(), 3);
  EXPECT_EQ(onPad->Update(), AR_RUNNING);
  EXPECT_EQ(onPad->GetAttempts(), 2);
  Stand(*person, {centre.x + 50.0f, centre.y, 0.0f});
  EXPECT_EQ(onPad->Update(), AR_FINISHED);
  EXPECT_EQ(person->mJumpCount, 0);
  EXPECT_EQ(person->mRescueCount, 0);
  person->ClearActions();
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(HeightRescue, RecordsRoundTrip) {
  EVehicle* rescue = Heli(rope_rescue::kRescueHeliType);
  EVehicle* police = Heli(rope_rescue::kPoliceRopeHeliType, {2000, 0, 500}, 0, 2);
  AddLadder({-2000, 0, 0});
  EVehicle* ladder = vehicle;
  EObject* pad = AddObjectAt({1000, 1500, 0});
  recordtest::ExpectRecordRows(
      {
          {"EActionLiftWithRope", [&] { return rescue->PushActionLiftWithRope(APM_APPEND, CivilianAtEdge(*rescue, 0.0f)); }},
          {"EActionLetDownOnRope", [&] { return rescue->PushActionLetDownOnRope(APM_APPEND, 1.0f, 2.0f, 3.0f); }},
          {"EActionUnfastenPerson", [&] { return rescue->PushActionUnfastenPerson(APM_APPEND); }},
          {"EActionLetDownEngineer", [&] { return rescue->PushActionLetDownEngineer(APM_APPEND); }, true},
          {"EActionLetDownPolice", [&] { return police->PushActionLetDownPolice(APM_APPEND); }, true},
          {"EActionEnterBasket", [&] { return Person(officerKind, {-2000, 300, 0})->PushActionEnterBasket(APM_APPEND, ladder); }},
          {"EActionJump", [&] { return Person(civilianKind, {0, 900, 0})->PushActionJump(APM_APPEND, 5.0f, 6.0f, 7.0f, 1); }, true},
          {"EActionJumpOnPad", [&] { return Person(civilianKind, {0, 1200, 0})->PushActionJumpOnPad(APM_APPEND, pad); }},
      },
      false);
}

// The lift's record ends with the second person's copy only from archive version 274 on; a record
// with a winch sound starts the loop again where it is read, with a handle of this machine.
TEST_F(HeightRescue, TheLiftRecordGatesItsLastFieldAndRestartsTheSound) {
  EVehicle* heli = Heli(rope_rescue::kRescueHeliType);
  for (int32_t version : {273, 274}) {
    SCOPED_TRACE(version);
    BLNetArchive out;
    EActionLiftWithRope written;
    written.SetOwner(heli);
    ASSERT_TRUE(written.EAction::SerializeTo(out));
    out.WriteInt32(12);
    out.WriteInt32(4);
    out.WriteFloat(1.5f);
    out.WriteInt32(1);
    out.WriteInt32(-1);
    out.WriteInt32(77);
    out.WriteInt32(-1);
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    EActionLiftWithRope loaded;
    loaded.SetOwner(heli);
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetPersonId(), 12);
    EXPECT_EQ(loaded.GetState(), 4);
    EXPECT_EQ(loaded.GetAllowFromHouse(), 1);
    EXPECT_NE(loaded.GetWinchSound(), 0);
    EXPECT_NE(loaded.GetWinchSound(), 77);
    int32_t rest = 5;
    in.ReadInt32(rest);
    EXPECT_EQ(in.HasFailed(), version == 274);
  }
  // The other rope actions restart their loops in the same way.
  for (EAction* action : std::initializer_list<EAction*>{new EActionLetDownEngineer, new EActionLetDownPolice}) {
    std::unique_ptr<EAction> owned(action);
    SCOPED_TRACE(action->GetName());
    BLNetArchive out;
    action->SetOwner(heli);
    ASSERT_TRUE(action->EAction::SerializeTo(out));
    out.WriteInt32(4);
    out.WriteFloat(0.5f);
    out.WriteInt32(-1);
    out.WriteInt32(31);
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(action->SerializeFrom(in));
    BLNetArchive again;
    ASSERT_TRUE(action->SerializeTo(again));
    BLNetArchive back(again.GetStream());
    ASSERT_TRUE(action->EAction::SerializeFrom(back));
    int32_t state = 0, officer = 0, sound = 0;
    float timer = 0.0f;
    back.ReadInt32(state);
    back.ReadFloat(timer);
    back.ReadInt32(officer);
    back.ReadInt32(sound);
    EXPECT_EQ(state, 4);
    EXPECT_NE(sound, 0);
    EXPECT_NE(sound, 31);
  }
}

}  // namespace
