// The turntable ladder's basket and its install-and-save order over the vehicle tests' world:
// the basket's targets without and with a docked house (the maximum extension, the wrapped
// turntable angle and its steps), an odd turntable angle that still comes down, the occupant
// set down or left in the basket without a free spot; the install on the vehicle itself, the
// crew's sequence behind a current action that cannot be interrupted, lifting or arresting the
// house's person, a house out of reach and the hint without crew.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/objects/open_house.h"
#include "game/actions/aim_actions.h"
#include "game/actions/arrest_action.h"
#include "game/actions/basket_actions.h"
#include "game/actions/install_save_dlk.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/return_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/persons/person.h"
#include "net/netarchive.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

using unitactiontest::World;

class Basket : public World {};

TEST_F(Basket, UpWithoutADockedHouseUsesTheDefaults) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  auto* up = vehicle->PushAction<EActionBasketUp>(APM_APPEND);
  ASSERT_NE(up, nullptr);
  if (up == nullptr) {
    return;
  }
  EXPECT_FALSE(up->IsInterruptible());
  Step(*vehicle);
  EXPECT_FLOAT_EQ(up->GetFirstExtension(), 30.0f);
  EXPECT_FLOAT_EQ(up->GetTargetElevation(), -30.0f);
  EXPECT_FLOAT_EQ(up->GetTargetAngle(), 0.0f);
  EXPECT_FLOAT_EQ(up->GetTargetExtension(), 50.0f);
  EXPECT_TRUE(ladder->mMoving);
  int ticks = 1;
  while (!vehicle->GetActionList().IsEmpty() && ticks < 500) {
    vehicle->GetActionList().Update();
    ++ticks;
  }
  EXPECT_TRUE(vehicle->GetActionList().IsEmpty());
  EXPECT_FLOAT_EQ(ladder->mExtension, 50.0f);
  EXPECT_FLOAT_EQ(ladder->mPitch, -30.0f);
  EXPECT_FLOAT_EQ(ladder->mYaw, 0.0f);
  EXPECT_TRUE(ladder->mRaised);
  EXPECT_FALSE(ladder->mMoving);
}

// A house far out gives the maximum extension; one behind and to the right (190 degrees off
// the vehicle's heading) is reached by turning the short way, -170 in steps of -2.
TEST_F(Basket, TargetsFromTheDockedHouse) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  const float angle = 190.5f * 3.14159265f / 180.0f;
  EObject* house = AddObjectAt({20000.0f * std::cos(angle), 20000.0f * std::sin(angle), 0.0f});
  ladder->SetTarget(house);
  auto* up = vehicle->PushAction<EActionBasketUp>(APM_APPEND);
  ASSERT_NE(up, nullptr);
  if (up == nullptr) {
    return;
  }
  Step(*vehicle);
  EXPECT_FLOAT_EQ(up->GetTargetExtension(), ladder->GetMaxExtension());
  EXPECT_FLOAT_EQ(up->GetTargetAngle(), -170.0f);
  EXPECT_EQ(ladder->GetPart(EVehicleFunctionDLK::kBasket)->mTraceAccuracy, 2);
  EXPECT_EQ(ladder->GetPart(EVehicleFunctionDLK::kSection1)->mTraceAccuracy, 7);
  // Run to the turn, then watch every step of it.
  int ticks = 0;
  while (up->GetState() < 2 && ticks++ < 500) Step(*vehicle);
  float before = ladder->mYaw;
  int steps = 0;
  while (up->GetState() == 2 && ticks++ < 1000) {
    Step(*vehicle);
    if (ladder->mYaw != before) {
      EXPECT_FLOAT_EQ(ladder->mYaw - before, -2.0f);
      ++steps;
    }
    before = ladder->mYaw;
  }
  EXPECT_FLOAT_EQ(ladder->mYaw, -170.0f);
  EXPECT_EQ(steps, 85);
}

// The basket comes down from any turntable angle: an angle off the 2-degree grid is set to 0
// when it is within a step of it, where stepping alone would pass 0 for ever.
TEST_F(Basket, DownComesHomeFromEvenAndOddAngles) {
  for (float angle : {7.0f, -7.0f, 10.0f, 0.5f}) {
    SCOPED_TRACE(angle);
    EVehicleFunctionDLK* ladder = AddLadder();
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      return;
    }
    ladder->Extend(40.0f);
    ladder->Pitch(-12.0f);
    ladder->Yaw(angle);
    auto* down = vehicle->PushAction<EActionBasketDown>(APM_APPEND, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(down, nullptr);
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    while (!vehicle->GetActionList().IsEmpty() && ticks++ < 500) result = vehicle->GetActionList().Update();
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_LT(ticks, 100);
    EXPECT_FLOAT_EQ(ladder->mYaw, 0.0f);
    EXPECT_FLOAT_EQ(ladder->mPitch, 0.0f);
    EXPECT_LE(ladder->mExtension, 0.0f);
    scene->RemoveActor(vehicle);
  }
}

// At the bottom the occupant is set down at a free spot and walks to the exit point; without a
// free spot the action fails with the message and the occupant stays in the basket.
TEST_F(Basket, TheOccupantIsSetDownAtAFreeSpotOrStays) {
  for (bool free : {true, false}) {
    SCOPED_TRACE(free);
    EVehicleFunctionDLK* ladder = AddLadder();
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      return;
    }
    EPerson* rescuer = AddPersonAt({0.0f, 0.0f, 200.0f});
    ASSERT_TRUE(vehicle->AddPassenger(rescuer));
    ladder->SetBasketPerson(rescuer);
    routeFinder.found = free;
    routeFinder.step = {0.0f, 150.0f, 0.0f};
    ASSERT_NE(rescuer->PushAction<EActionBasketDown>(APM_APPEND, 500.0f, 0.0f, 0.0f), nullptr);
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    while (rescuer->IsCurrentAction("EActionBasketDown") && ticks++ < 100) result = rescuer->GetActionList().Update();
    EXPECT_EQ(result, free ? AR_FINISHED : AR_FAILED);
    EXPECT_EQ(Printed("?no position found to remove person from DLK"), !free);
    EXPECT_FLOAT_EQ(routeFinder.radii.back(), EActionBasketDown::kExitRadius);
    if (free) {
      EXPECT_EQ(ladder->GetBasketPerson(), nullptr);
      EXPECT_EQ(rescuer->GetVehicleId(), -1);
      EXPECT_EQ(rescuer->mPlacement, EGenericObject::kPlaceCustom);
    } else {
      EXPECT_EQ(ladder->GetBasketPerson(), rescuer);
    }
    rescuer->ClearActions();
    scene->RemoveActor(rescuer);
    scene->RemoveActor(vehicle);
  }
}

TEST_F(Basket, DownWithoutATurntableLadderFinishesAtOnce) {
  EPerson* walker = AddPersonAt({0.0f, 0.0f, 0.0f});
  ASSERT_NE(walker->PushAction<EActionBasketDown>(APM_APPEND, 0.0f, 0.0f, 0.0f), nullptr);
  EXPECT_EQ(Step(*walker), AR_FINISHED);
}

TEST_F(Basket, TheSavedFormsRoundTrip) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  auto* up = vehicle->PushAction<EActionBasketUp>(APM_APPEND);
  ASSERT_NE(up, nullptr);
  if (up == nullptr) {
    return;
  }
  Step(*vehicle, 3);
  BLNetArchive out;
  ASSERT_TRUE(up->SerializeTo(out));
  BLNetArchive in(out.GetStream());
  EActionBasketUp read;
  ASSERT_TRUE(read.SerializeFrom(in));
  EXPECT_EQ(read.GetState(), up->GetState());
  EXPECT_FLOAT_EQ(read.GetTargetExtension(), 50.0f);
  EXPECT_EQ(read.GetOwner(), vehicle);

  EActionBasketDown down;
  ASSERT_TRUE(down.Init(vehicle, 1.0f, 2.0f, 3.0f));
  BLNetArchive downOut;
  ASSERT_TRUE(down.SerializeTo(downOut));
  BLNetArchive downIn(downOut.GetStream());
  EActionBasketDown downRead;
  ASSERT_TRUE(downRead.SerializeFrom(downIn));
  EXPECT_FLOAT_EQ(downRead.GetExitPoint().y, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Install and save

class InstallAndSave : public World {
 protected:
  // Runs the vehicle's action to its end; the last result.
  EActionResult RunInstall() {
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    while (!vehicle->GetActionList().IsEmpty() && ticks++ < 50) result = vehicle->GetActionList().Update();
    return result;
  }
};

TEST_F(InstallAndSave, TargetingTheVehicleInstallsWithoutDockingAndWithoutCrewPlaysTheHint) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  ladder->SetTarget(AddObjectAt({300.0f, 0.0f, 0.0f}));
  cursorSession.hosting = true;
  const float traceZ = ladder->mBasketTraceMin.z;
  auto* install = vehicle->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, vehicle->GetId());
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(RunInstall(), AR_FINISHED);
  EXPECT_TRUE(ladder->mInstalled);
  EXPECT_EQ(ladder->GetTarget(), nullptr);
  EXPECT_FLOAT_EQ(ladder->mBasketTraceMin.z, traceZ - 110.0f);
  EXPECT_EQ(hintMission.hints, std::vector<std::string>{"HINT_USE_DLK"});
  EXPECT_EQ(netEvents.events, std::vector<std::string>{std::to_string(vehicle->GetId()) + ":dlk_basket_down"});
  // Installed, a new order finishes at once.
  ASSERT_NE(vehicle->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, vehicle->GetId()), nullptr);
  EXPECT_EQ(Step(*vehicle), AR_FINISHED);
}

TEST_F(InstallAndSave, AHouseBeyond1000FailsAndAMissingTargetToo) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  EObject* far = AddObjectAt({3000.0f, 0.0f, 0.0f});
  ASSERT_NE(vehicle->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, far->GetId()), nullptr);
  EXPECT_EQ(Step(*vehicle), AR_FAILED);
  ASSERT_NE(vehicle->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, 987654), nullptr);
  EXPECT_EQ(Step(*vehicle), AR_FAILED);
  if (ladder != nullptr) {
    EXPECT_FALSE(ladder->mInstalled);
  }
}

// The crew member leaves the vehicle, rides the basket into the house and goes for the house's
// person: lifted when injured, arrested without a fight when not; a current action that cannot
// be interrupted stays in front of it all.
TEST_F(InstallAndSave, TheCrewIsSentIntoTheHouse) {
  struct Case {
    const char* name;
    bool busy;
    int injury;
    const char* forPerson;
  };
  const Case cases[] = {{"unhurt person", false, 0, "EActionArrestPerson"},
                        {"injured person", false, 1, "EActionLiftPerson"},
                        {"busy crew member", true, 0, "EActionArrestPerson"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicleFunctionDLK* ladder = AddLadder();
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      return;
    }
    // An enterable house: the crew's way in is an entering action for it.
    auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
    house->mPosition = {400.0f, 0.0f, 0.0f};
    house->SetBounds({400.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 50.0f, 0.0f);
    EPerson* trapped = AddPersonAt({400.0f, 0.0f, 0.0f});
    trapped->SetName(BLWString(u"trapped"));
    trapped->mInjuryState = c.injury;
    trapped->SetOpenHouse(house);
    house->mLinkName = BLWString(u"trapped");
    house->mLinkEnabled = true;
    EPerson* crew = AddPersonAt({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(vehicle->AddPassenger(crew));
    if (c.busy) {
      ASSERT_NE(crew->PushAction<EActionAimEnd>(APM_APPEND), nullptr);
    }
    ASSERT_NE(vehicle->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, house->GetId()), nullptr);
    EXPECT_EQ(RunInstall(), AR_FINISHED);
    EXPECT_TRUE(ladder->mInstalled);
    EXPECT_EQ(ladder->GetTarget(), house);
    EXPECT_TRUE(hintMission.hints.empty());
    // The crew's queue without the moves the route planning adds.
    std::vector<std::string> queued;
    for (const std::string& name : Names(*crew)) {
      if (name != "EActionFindPath" && name != "EActionMove") queued.push_back(name);
    }
    const std::vector<std::string> expected = {c.busy ? "EActionAimEnd" : "EActionLeaveCar", "EActionEnterBasket",
                                               "EActionEnterHouse", c.forPerson, "EActionEnterBasket"};
    EXPECT_EQ(queued, expected);
    if (auto* arrest = dynamic_cast<EActionArrestPerson*>(crew->FindAction("EActionArrestPerson"))) {
      EXPECT_FALSE(arrest->GetFight());
      EXPECT_EQ(arrest->GetTargetId(), trapped->GetId());
    }
    crew->ClearActions();
    scene->RemoveActor(crew);
    scene->RemoveActor(trapped);
    scene->RemoveActor(house);
    scene->RemoveActor(vehicle);
  }
}

TEST_F(InstallAndSave, AStoredPhaseOutOfRangeReadsAsTheFirst) {
  AddLadder();
  for (int32_t phase : {0, 2, 3, 4, -1}) {
    SCOPED_TRACE(phase);
    EActionInstallAndSaveWithDLK action;
    ASSERT_TRUE(action.Init(vehicle, 5));
    BLNetArchive out;
    ASSERT_TRUE(action.EAction::SerializeTo(out));
    out.WriteInt32(5);
    out.WriteInt32(phase);
    BLNetArchive in(out.GetStream());
    EActionInstallAndSaveWithDLK read;
    ASSERT_TRUE(read.SerializeFrom(in));
    EXPECT_EQ(read.GetTargetId(), 5);
    EXPECT_EQ(read.GetPhase(), phase >= 0 && phase <= 3 ? phase : 0);
  }
}

}  // namespace
