/*
 * Runs a test mission: StartMission adds the five objectives, gives three of them counts, opens
 * the tuning file and sets the behaviour of two persons. Tick then pins the last objective's
 * counts and polls the keyboard. PollKeys turns held keys into calls to StepRain,
 * ExplodeMarkedObjects and PlayCameraPoint, each of which looks the scene up anew and returns when
 * there is none. The text and command overrides give fixed answers that do not depend on the state
 * of play.
 */
#include "game/mission_scripts/mission_sandbox.h"

#include <vector>

#include "baselib/codepage.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

// The objectives with counts: which one, and its count and target at the start.
struct SandboxCountedObjective {
  // An index into kObjectives, so it must stay within 0 to 4. The row {2, 0, 4} makes
  // "M03_OBJECTIVE_03" start at 0 of 4.
  int index;
  int32_t current;
  int32_t target;
};
constexpr SandboxCountedObjective kSandboxCountedObjectives[] = {{0, 0, 3}, {2, 0, 4}, {4, 0, 4}};

// The person names and the behaviour each gets at the start.
struct SandboxPersonBehaviour {
  const char* name;
  int32_t behaviour;
};
constexpr SandboxPersonBehaviour kSandboxPersonBehaviours[] = {{"p1", 1}, {"p2", 5}};

// A missing keyboard counts as no key held, so callers need no check of their own.
bool SandboxKeyDown(const KeyboardDevice* keyboard, int code) {
  return keyboard != nullptr && keyboard->IsKeyDown(code) != 0;
}

// Sets both counts of a listed objective (an unlisted id changes nothing).
void SandboxSetObjectiveCounts(EObjectiveList& objectives, const char* id, int32_t current, int32_t target) {
  objectives.SetCurrent(id, current);
  objectives.SetTarget(id, target);
}

}  // namespace

EMissionSandbox::EMissionSandbox() { mReserved = 0; }

void EMissionSandbox::StartMission() {
  mCampaignIndex = 0;
  EMission::StartMission();
  for (const char* id : kObjectives) mObjectives.Add(id);
  for (const SandboxCountedObjective& counted : kSandboxCountedObjectives)
    SandboxSetObjectiveCounts(mObjectives, kObjectives[counted.index], counted.current, counted.target);
  mInfo.Open(kTuningFile);
  EScene* scene = EScene::Get();
  // Without a scene the objectives and the tuning file are already set up; just the persons'
  // behaviour is skipped.
  if (scene == nullptr) return;
  for (const SandboxPersonBehaviour& person : kSandboxPersonBehaviours) {
    if (EPerson* found = ToPerson(scene->FindPersonByName(person.name))) found->SetBehaviour(person.behaviour);
  }
}

void EMissionSandbox::Tick() {
  EMission::Tick();
  // The last objective shows 2 of 3 however the start counted it.
  SandboxSetObjectiveCounts(mObjectives, kObjectives[4], 2, 3);
  PollKeys();
}

void EMissionSandbox::PollKeys() {
  InputManager* input = InputManager::Get();
  const KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  if (keyboard == nullptr) return;
  const bool shift = SandboxKeyDown(keyboard, kKeyLShift) || SandboxKeyDown(keyboard, kKeyRShift);
  const bool ctrl = SandboxKeyDown(keyboard, kKeyLCtrl) || SandboxKeyDown(keyboard, kKeyRCtrl);
  // Relies on the function keys having consecutive codes: with kKeyF1 at 172, function(6) asks for
  // code 177.
  auto function = [&](int number) { return SandboxKeyDown(keyboard, kKeyF1 + number - 1); };
  if (!(shift && ctrl)) {
    if (function(1)) StepRain(-kRainStep);
    if (function(2)) StepRain(kRainStep);
    if (function(3)) ExplodeMarkedObjects();
    return;
  }
  for (int index = 0; index < 5; ++index) {
    if (function(index + 1)) PlayCameraPoint(index);
  }
  if (SandboxKeyDown(keyboard, kKeySpace)) {
    if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, 0.0f);
  }
  if (function(6)) PlayHint(kTestHint);
}

void EMissionSandbox::StepRain(float delta) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mRain == nullptr) return;
  // At 0.99 a step up gives 1.01, which is cut to 1.0. Going from dry to full rain takes about 50
  // ticks of holding the key.
  float intensity = scene->mRain->GetIntensity() + delta;
  if (intensity < 0.0f) intensity = 0.0f;
  if (intensity > 1.0f) intensity = 1.0f;
  scene->mRain->SetIntensity(intensity);
}

void EMissionSandbox::ExplodeMarkedObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // An explosion may change the scene: collect first, then look each one up again.
  std::vector<int32_t> ids;
  const ActorRegistry& objects = scene->mGenericObjects;
  // The registry is walked without changing anything. The name comparison ignores case, so
  // "toexplode" is collected as well.
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    if (BLAnsiCompareNoCase(node->mValue->GetName().GetText(), kExplodeName) == 0) ids.push_back(node->mKey);
  }
  for (const int32_t id : ids) {
    // An object that an earlier explosion removed is no longer found and is skipped.
    if (EGenericObject* object = scene->FindGenericObject(id)) object->PlayExplosionSound();
  }
}

void EMissionSandbox::PlayCameraPoint(int index) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (GameCamera* camera = GetCameraController()) {
    // A cut scene still running is ended before the next one begins, so switching from one camera
    // point to another does not stack them.
    if (camera->IsActive()) camera->EndCutscene(true, 0.0f);
    camera->BeginCutscene(true, false);
  }
  scene->PlayCameraPoint(kCameraPoints[index], 1.0f, true, false);
}

BLWString EMissionSandbox::GetFailReasonText() { return BLWString(u"TOO_MANY_UNITS_INJURED"); }

BLWString EMissionSandbox::GetSupervisorFailText() { return BLWString(u"SUPERV_M03_FAIL01"); }

BLWString EMissionSandbox::GetSupervisorResultText(float, float, float, float, float, int32_t, int32_t) {
  return BLWString(u"SUPERV_M03_RES01");
}

bool EMissionSandbox::OverrideCommandCheck(bool& result, EGenericObject* target) {
  (void)target;
  // The check passes whatever the target is, null included, because the target is never looked at.
  result = true;
  return true;
}

void EMissionSandbox::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  if (command == nullptr || BLAnsiCompareNoCase(command, kShearsCommand) != 0) return;
  UnlockMissionAchievement(kShearsAchievement);
}
