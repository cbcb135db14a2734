// The sandbox mission (number 0) in the running game session: its start (objectives in order
// with their counts, the behaviours of "p1" and "p2", a scene without them), a result that stays 0
// whatever happens, the open-house checks it passes, "GetShears" and achievement 0, and its hot
// keys held through the input manager (rain, explosions, camera points, the test hint).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "input/devices.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/game/missions/sandbox_fixture.h"

namespace {

// Each test starts the mission once through the fixture, drives it with Hold, which runs a number
// of ticks with the given keys down, and then reads the mission, the scene or the calls recorded
// by sandboxHost and achievements. Some state has to exist before the start, such as the named
// persons, while objects and camera points can be added afterwards. Other function keys are
// written as offsets from this int, so F2 is +1 and F6 is +5, which relies on the key codes being
// consecutive.
constexpr int kSandboxKeyF1 = EMissionSandbox::kKeyF1;

class SandboxMission : public missiontest::SandboxFixture {};

TEST_F(SandboxMission, StartsWithItsObjectivesInOrderAndTheirCounts) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->GetCampaignIndex(), 0);
  EXPECT_EQ(mission->GetMissionIndex(), 0);
  struct Row {
    const char* id;
    int32_t current;
    int32_t target;
  };
  // These are the values straight after the start, before any tick has run. Each row is looked up
  // by its id, so a failure names the objective concerned.
  const Row rows[] = {{"M03_OBJECTIVE_01", 0, 3}, {"M03_OBJECTIVE_02", 0, 0}, {"M03_OBJECTIVE_03", 0, 4},
                      {"M03_OBJECTIVE_04", 0, 0}, {"M03_OBJECTIVE_05", 0, 4}};
  EXPECT_EQ(mission->GetObjectives().GetCount(), 5);
  for (const Row& row : rows) {
    const EObjective* objective = mission->GetObjectives().Find(row.id);
    ASSERT_NE(objective, nullptr) << row.id;
    EXPECT_FALSE(objective->solved) << row.id;
    EXPECT_EQ(objective->current, row.current) << row.id;
    EXPECT_EQ(objective->target, row.target) << row.id;
  }
  // One tick without keys is enough for the mission to recount its objectives. The fifth goes from
  // 0 of 4 to 2 of 3, so both its count and its target are rewritten while the mission runs and
  // the starting numbers last only until then.
  Hold({}, 1);
  const EObjective* last = mission->GetObjectives().Find("M03_OBJECTIVE_05");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->current, 2);
  EXPECT_EQ(last->target, 3);
}

TEST_F(SandboxMission, GivesP1AndP2TheirBehavioursAndStartsWithoutThem) {
  // The persons must be in the scene before Start, because the behaviours are checked right after
  // it with no tick in between.
  EPerson* p1 = AddPerson("p1");
  EPerson* p2 = AddPerson("P2");
  EPerson* other = AddPerson("p3");
  ASSERT_NE(p1->GetRole(), nullptr);
  // Read before the start, so that the last check compares "p3" with its own earlier behaviour
  // instead of a fixed number.
  const int32_t otherBehaviour = other->GetRole()->GetBehaviour();
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(p1->GetRole()->GetBehaviour(), 1);
  EXPECT_EQ(p2->GetRole()->GetBehaviour(), 5) << "names compare ignoring case";
  EXPECT_EQ(other->GetRole()->GetBehaviour(), otherBehaviour);
}

TEST_F(SandboxMission, AStartWithoutItsNamedPersonsOrTuningFileRunsNormally) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Twenty ticks give the mission time to end or report a result, which would show as a changed
  // game mission or an entry in sandboxHost.results.
  Hold({}, 20);
  EXPECT_EQ(game_->GetMission(), mission);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(sandboxHost.results.empty());
}

TEST_F(SandboxMission, TheResultStaysZeroAfterDeathsAndFires) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Both the heavy losses here and the solved objective below are set before the ticks run, so
  // neither a failure nor a success may come out of them.
  for (const char* counter : {"Person deaths", "Person injuries", "Burnt Houses", "Burnt Vehicles"})
    mission->AddToCounter(counter, 50);
  mission->GetObjectives().SetSolved("M03_OBJECTIVE_01", true);
  Hold({}, 40);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(mission->GetResult(), 0);
  EXPECT_TRUE(sandboxHost.results.empty()) << "no success or failure screen";
  EXPECT_EQ(game_->GetMission(), mission);
  EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"TOO_MANY_UNITS_INJURED"));
  EXPECT_EQ(mission->GetSupervisorFailText(), BLWString(u"SUPERV_M03_FAIL01"));
  // The lowest, middle and highest ratings all give the same text, so the supervisor's verdict
  // does not depend on them.
  for (const float rating : {0.0f, 0.5f, 1.0f})
    EXPECT_EQ(mission->GetSupervisorResultText(rating, rating, rating, rating, 3.0f, 100, 1),
              BLWString(u"SUPERV_M03_RES01"));
  EXPECT_TRUE(mission->IsFirePlaneReady());
}

TEST_F(SandboxMission, EveryOpenHouseCheckPasses) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  EGenericObject* house = AddUnit(AK_OPEN_HOUSE, "house", 0.0f, 0.0f);
  // The null target shows that the check passes without looking at the object. The cast is needed
  // because the braced list must have a single element type.
  for (EGenericObject* target : {house, static_cast<EGenericObject*>(nullptr)}) {
    // Starts as false so that the true expected below can only have been written by the call,
    // which also returns true to say that it decided the check.
    bool result = false;
    EXPECT_TRUE(mission->OverrideCommandCheck(result, target));
    EXPECT_TRUE(result);
  }
}

TEST_F(SandboxMission, GetShearsUnlocksAchievementZeroWithItsPopupAndNoOtherCommandDoes) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  // "GetShear" is one letter short and "GetShearsNow" only begins with the right name, so the
  // command must match as a whole. Empty and null names must be accepted and ignored too.
  for (const char* command : {"Extinguish", "GetShear", "GetShearsNow", "", static_cast<const char*>(nullptr)})
    mission->OnAfterCommand(command, nullptr, nullptr);
  EXPECT_TRUE(achievements.calls.empty());
  mission->OnAfterCommand("GetShears", nullptr, nullptr);
  // The whole list is compared, so the unlock must come before the popup and each must happen
  // exactly once.
  EXPECT_EQ(achievements.calls, (std::vector<std::string>{"unlock:0", "popup:0"}));
  EXPECT_TRUE(achievements.IsAchieved(0));
}

TEST_F(SandboxMission, F1AndF2HeldStepTheRainEveryTickWithinZeroAndOne) {
  ASSERT_NE(Start(), nullptr);
  struct Case {
    float start;
    int key;
    int ticks;
    float expected;
  };
  const Case cases[] = {
      {0.5f, kSandboxKeyF1, 10, 0.3f},      // 10 ticks lower it by 0.2
      {0.1f, kSandboxKeyF1, 10, 0.0f},      // never below 0
      {0.0f, kSandboxKeyF1 + 1, 10, 0.2f},  // F2 raises it
      {0.9f, kSandboxKeyF1 + 1, 10, 1.0f},  // never above 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    scene_->mRain->SetIntensity(c.start);
    Hold({c.key}, c.ticks);
    EXPECT_NEAR(Rain(), c.expected, 1e-4f);
    Hold({}, 3);
    EXPECT_NEAR(Rain(), c.expected, 1e-4f) << "released keys change nothing";
  }
  // A middle value leaves room on both sides, so a clamp cannot hide a change: if F1 still acted
  // as the rain key here, five ticks would bring it down to 0.4.
  scene_->mRain->SetIntensity(0.5f);
  Hold({kKeyLShift, kKeyLCtrl, kSandboxKeyF1}, 5);
  EXPECT_NEAR(Rain(), 0.5f, 1e-4f) << "Shift+Ctrl+F1 is the camera key, not the rain";
}

TEST_F(SandboxMission, F3ExplodesEveryObjectNamedToExplode) {
  ASSERT_NE(Start(), nullptr);
  EGenericObject* first = AddUnit(AK_OBJECT, "ToExplode", 0.0f, 0.0f);
  EGenericObject* second = AddUnit(AK_OBJECT, "toexplode", 100.0f, 0.0f);
  // Its name only starts with the searched one, so it must survive, while "toexplode" above
  // differs just in case and must go off.
  EGenericObject* other = AddUnit(AK_OBJECT, "ToExplodeLater", 200.0f, 0.0f);
  // Ticks without keys come first to show that the objects stay in state 1 until F3 is pressed; a
  // single tick with the key then takes both matching ones to state 4.
  Hold({}, 2);
  EXPECT_EQ(first->mObjectState, 1);
  Hold({kSandboxKeyF1 + 2}, 1);
  EXPECT_EQ(first->mObjectState, 4);
  EXPECT_EQ(second->mObjectState, 4);
  EXPECT_EQ(other->mObjectState, 1);
}

TEST_F(SandboxMission, ShiftCtrlFunctionKeysMoveTheCameraToItsPointsInACutScene) {
  EMissionSandbox* mission = Start();
  ASSERT_NE(mission, nullptr);
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "cam" + std::to_string(i);
    // The points are named "cam1" to "cam5" and stand at x = 100 to 500, so F1 plus i has to lead
    // to the point numbered i + 1.
    scene_->AddCameraPoint(BLString(name.c_str()), {100.0f * static_cast<float>(i), 0.0f, 500.0f, 1.0f},
                           {0.0f, 30.0f, 0.0f, 1.0f});
  }
  GameCamera* camera = mission->GetCameraController();
  ASSERT_NE(camera, nullptr);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Drops the moves left by the previous key, so the count of 1 below covers this key press
    // alone and the head of the list is its move.
    scene_->ClearCameraMoves();
    Hold({kKeyLShift, kKeyLCtrl, kSandboxKeyF1 + i}, 1);
    EXPECT_TRUE(camera->IsActive());
    ASSERT_EQ(scene_->mCameraMoves.GetCount(), 1);
    const CameraPoint* move = scene_->mCameraMoves.GetHead()->mValue;
    EXPECT_EQ(move->mName, BLString(("cam" + std::to_string(i + 1)).c_str()));
    EXPECT_FLOAT_EQ(move->mDuration, 1.0f);
  }
  // The right-hand Shift and Ctrl are used here and the left-hand ones above, so both sides are
  // covered. The camera is still active from the last turn of the loop, which is what makes the
  // check for its end meaningful.
  Hold({kKeyRShift, kKeyRCtrl, EMissionSandbox::kKeySpace}, 1);
  EXPECT_FALSE(camera->IsActive()) << "Shift+Ctrl+Space ends the cut scene";
  // No hint may have been shown by the camera keys or by Space, so the single one expected below
  // comes from F6.
  EXPECT_TRUE(sandboxHost.hints.empty());
  Hold({kKeyLShift, kKeyLCtrl, kSandboxKeyF1 + 5}, 1);
  EXPECT_EQ(sandboxHost.hints, (std::vector<std::string>{"HINT_M01_04"}));
}

}  // namespace
