// EMission04's timed hints and freeze countdown, the cut-scenes, the dog teams, the evacuation
// transports, the snowfall and the snowbank clearing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/cvar.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/towing_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission04.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace names = mission04;

constexpr const char* kFreelyAccessible = "Freely accessible";

// The id -1 and a scene that does not exist both give null, so callers only have to test the
// result.
EGenericObject* M04Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

bool M04Timer(const char* name, const MissionName& timer) { return mission_names::Equals(timer, name); }

// Compares without regard to the case of A to Z; other letters must match exactly. "Snowbank01"
// equals "snowbank01". A null text on either side makes the result false, even when both are null.
bool M04SameText(const BLWString& a, const char16_t* b) {
  const char16_t* text = a.GetText();
  if (text == nullptr || b == nullptr) return false;
  for (; *text != u'\0' && *b != u'\0'; ++text, ++b) {
    char16_t x = *text;
    char16_t y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  // The loop stops at the end of the shorter text. The texts are equal only if both end there, so
  // "snowbank01" does not match "snowbank011".
  return *text == *b;
}

// Gives the zone of the name the freely accessible ground and tells the route finder.
void M04FreeZone(const char16_t* name) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || name == nullptr) return;
  // The scene looks objects up by narrow name, so the wide name is converted first. A name that
  // belongs to no virtual object leaves the terrain as it is.
  auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObjectByName(BLWString(name).ToNarrow().GetText()));
  if (zone == nullptr) return;
  zone->AddTerrainClass(BLString(kFreelyAccessible));
  GetSceneRouteFinder().UpdateTerrainClass(zone);
}

}  // namespace

// =============================================================================================
// Timers
// =============================================================================================

void EMission04::OnTimer(const char* name, float seconds) {
  State& s = mState;
  if (name == nullptr) return;
  // The countdown timer carries the time since its last firing. The remaining time stops at zero,
  // so the navigator shows no negative time.
  if (M04Timer(name, names::kTimerCountdown)) {
    s.freezeCountdown = std::max(0.0f, s.freezeCountdown - seconds);
    // The fraction is cut off, not rounded: 125.9 seconds become 125 and are shown as 02:05, and
    // the last 0.9 seconds already read 00:00.
    const int32_t whole = static_cast<int32_t>(s.freezeCountdown);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", whole / 60, whole % 60);
    GetMissionHost().SetNavigatorCountdown(text);
    return;
  }
  // The flag is set even if nobody is endangered at this moment. A warning that found an empty
  // list is therefore not made up for later, when somebody enters the danger area.
  if (!s.once[kFreezeWarning1Done] && M04Timer(name, names::kTimerHint03)) {
    s.once[kFreezeWarning1Done] = true;
    if (!s.endangered.empty()) PlayHint("HINT_M04_03");
    return;
  }
  if (!s.once[kFreezeWarning2Done] && M04Timer(name, names::kTimerHint04)) {
    s.once[kFreezeWarning2Done] = true;
    if (!s.endangered.empty()) {
      SetMusicLevel(0.1f);
      PlayHint("HINT_M04_04");
    }
    return;
  }
  if (!s.once[kFreezeWarning3Done] && M04Timer(name, names::kTimerHint05)) {
    s.once[kFreezeWarning3Done] = true;
    if (!s.endangered.empty()) PlayHint("HINT_M04_05");
    return;
  }
  if (M04Timer(name, names::kTimerHint06)) {
    // An empty list at this moment ends the danger for good.
    if (!s.endangered.empty()) s.frozen = true;
    return;
  }
  // Hint 7 starts the timer of hint 8. Both branches test snowbankCleared, so a snowbank cleared
  // in between silences the second hint although its timer still fires.
  if (!s.snowbankCleared && M04Timer(name, names::kTimerHint07)) {
    PlayHint("HINT_M04_07");
    StartTimer(names::kTimerHint08.narrow, s.times[kHint08Delay]);
    return;
  }
  if (!s.snowbankCleared && M04Timer(name, names::kTimerHint08)) {
    PlayHint("HINT_M04_08");
    return;
  }
  // The same chain for the dog: hint 10 starts the timer of hint 11, and dogReleased, set in
  // OnActionEnd, silences both.
  if (!s.dogReleased && M04Timer(name, names::kTimerHint10)) {
    PlayHint("HINT_M04_10");
    StartTimer(names::kTimerHint11.narrow, s.times[kHint11Delay]);
    return;
  }
  if (!s.dogReleased && M04Timer(name, names::kTimerHint11)) {
    PlayHint("HINT_M04_11");
    return;
  }
  // Plays while the endangered list is as long as the count in everEndangered. With a count of 3,
  // three listed persons bring the hint; once one has been taken off, 2 against 3 does not.
  if (static_cast<int32_t>(s.endangered.size()) == s.everEndangered && M04Timer(name, names::kTimerHint14)) {
    PlayHint("HINT_M04_14");
    return;
  }
  // OnCameraMoveFinished starts this timer when the camera has reached the wolf, so its length is
  // the time the camera rests there.
  if (M04Timer(name, names::kTimerCutscene01Waiting)) EndWolfCutscene();
}

// =============================================================================================
// Cut-scenes
// =============================================================================================

void EMission04::BeginIntro() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(names::kCameraFlightCutscene.narrow, mState.introCameraSpeed * kUnitsPerMetre, 0.0f);
  // OnCameraMoveFinished learns only from this state which flight has ended. Without it the end of
  // the flight would not reach EndIntro, and the objectives and the navigator would not appear.
  mState.cutsceneState = kSceneIntro;
}

// Takes back the letterbox and the camera mode of BeginIntro with a time of 0. The objectives, the
// info bar and the navigator come after that, so they do not show during the flight.
void EMission04::EndIntro() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutsceneState = kSceneNone;
  AddObjectives();
  Game::FadeInInfoBar();
  Game::FadeInNavigator();
}

// The call does not say which camera move has ended, so cutsceneState decides. A move that ends in
// another state has no effect here.
void EMission04::OnCameraMoveFinished() {
  State& s = mState;
  switch (s.cutsceneState) {
    case kSceneIntro:
      EndIntro();
      break;
    case kSceneToWolf:
      StartTimer(names::kTimerCutscene01Waiting.narrow, s.wolfWaitTime);
      // The state is reset while the camera still rests on the wolf. Another finished move during
      // the wait then cannot start the timer a second time; the timer itself ends the scene.
      s.cutsceneState = kSceneNone;
      break;
    default:
      break;
  }
}

// Plays the hint for the new unit after the first cut-scene that ends and returns true in either
// case. The reference points into mState.once, so setting it also marks the hint as done for later
// calls.
bool EMission04::OnCutsceneEnd() {
  bool& done = mState.once[kNewUnitHintDone];
  if (done) return true;
  done = true;
  // German gets one supervisor message, the other languages two hints in a row.
  if (IsGermanLanguage()) {
    PlaySupervisorMessage("HINT_M04_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M04_NEW_UNIT_01");
    PlayHint("HINT_M04_NEW_UNIT_02");
  }
  return true;
}

bool EMission04::IsGermanLanguage() const { return s_language.GetWString() == BLWString(u"de"); }

// Shows the wolf of trap 1 to 5. The steps are spread over several calls: this method sends the
// camera off, OnCameraMoveFinished starts the wait, and OnTimer calls EndWolfCutscene.
void EMission04::StartWolfCutscene(int trap) {
  static const MissionName* const kPoints[5] = {&names::kCameraPointCutscene01, &names::kCameraPointCutscene02,
                                                &names::kCameraPointCutscene03, &names::kCameraPointCutscene04,
                                                &names::kCameraPointCutscene05};
  State& s = mState;
  // The range test protects the index trap - 1 into the table of five camera points. The flag lets
  // the scene play for one trap only, whichever delivers its wolf first.
  if (trap < 1 || trap > 5 || s.wolfCutscenePlayed || s.cutsceneState == kSceneWolfOver) return;
  s.wolfCutscenePlayed = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->PlayCameraPoint(BLString(kPoints[trap - 1]->narrow), s.cameraMoveTime, true, false);
  s.cutsceneState = kSceneToWolf;
  SetMusicLevel(0.4f);
}

// Unlike the end of the intro, this gives the camera cameraMoveTime for its way back. The state
// becomes kSceneWolfOver instead of kSceneNone, and StartWolfCutscene refuses to start from it.
void EMission04::EndWolfCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, mState.cameraMoveTime);
  mState.cutsceneState = kSceneWolfOver;
}

// =============================================================================================
// Tick: wolves, evacuation, snowfall
// =============================================================================================

void EMission04::Tick() {
  EMission::Tick();
  UpdateRoamingWolves();
  UpdateTrapWolves();
  UpdateEvacuation();
  UpdateSnowfall();
}

// Acts in the first tick that finds the counter at exactly 0. A negative counter does not start
// the evacuation.
void EMission04::UpdateEvacuation() {
  State& s = mState;
  if (s.civiliansToEvacuate != 0 || s.once[kTransportsSent]) return;
  s.once[kTransportsSent] = true;
  // With -1 the counter no longer reads as "everybody is evacuated"; together with the flag this
  // keeps later ticks from sending the transports again.
  s.civiliansToEvacuate = -1;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // By identifier first: sending a vehicle home changes queues and selections.
  std::vector<int32_t> transports;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    const EVehicle* vehicle = ToVehicle(node->mValue);
    // An evacuation vehicle without anybody aboard is not sent and stays under the player's
    // control.
    if (vehicle != nullptr && vehicle->GetFunctionType() == kTypeEvacuation && vehicle->GetTransportedCount() > 0)
      transports.push_back(vehicle->GetId());
  }
  // Each vehicle is looked up again just before its turn, so one that has vanished in the meantime
  // is skipped.
  for (const int32_t id : transports)
    if (EVehicle* vehicle = ToVehicle(M04Find(id))) SendTransportHome(*vehicle);
}

// Builds the whole round trip as one queue: to the base, wait there, reappear, and travel back to
// the stored target position. Every step after the first is appended, so the order of the calls is
// the order of the trip.
void EMission04::SendTransportHome(EVehicle& vehicle) {
  vehicle.ClearActions();
  // Control is taken away before the trip is queued, so that no new order replaces the queue.
  vehicle.SetControllable(false, false);
  if (!vehicle.mPhysicsMode) vehicle.PushAction<EActionReturnToBase>(APM_REPLACE);
  // The heading is read here and handed to the last action, so the vehicle ends up facing the way
  // it does now and not the way it happens to arrive.
  const float heading = towing::MatrixYawAngle(vehicle.mRotation);
  vehicle.PushAction<EActionWait>(APM_APPEND, vehicle.mRedeployDelay);
  // Handed over at its base, the transport was hidden off the map: it comes back into view
  // where it left, as every redeployed vehicle does, before it drives back to its place.
  vehicle.PushAction<EActionShowIfNotColliding>(APM_APPEND);
  // A helicopter flies straight to the target position; a ground vehicle needs a route.
  if (vehicle.IsHelicopter())
    vehicle.PushAction<EActionFlyTo>(APM_APPEND, vehicle.mTargetPosition, true, heading);
  else
    vehicle.PushAction<EActionFindPath>(APM_APPEND, vehicle.mTargetPosition, heading);
}

// Fades the snow evenly from snowStartIntensity to 0 over snowDuration. With a duration of 600, a
// start of 0.8 and 150 seconds elapsed, 450 remain, which is 75 percent, and the intensity is 0.6.
void EMission04::UpdateSnowfall() {
  State& s = mState;
  if (s.snowfallOver) return;
  // The negated comparison also catches a negative duration and NaN, so the division further down
  // has a positive divisor.
  if (!(s.snowDuration > 0.0f)) {
    // A duration of 0 (a file without the key) has nothing to fade over: the snow stops.
    BLConsolePrintf("?EMission04: the snowfall duration %g ends the snowfall at once", static_cast<double>(s.snowDuration));
    s.snowIntensity = 0.0f;
    s.snowfallOver = true;
    SetSnowfall(0.0f, false);
    return;
  }
  s.snowElapsed += GetTickSeconds();
  // Held at 0 once the time is over, so the intensity becomes exactly 0 and the test below ends
  // the snowfall.
  const float remaining = s.snowDuration - s.snowElapsed > 0.0f ? s.snowDuration - s.snowElapsed : 0.0f;
  s.snowIntensity = (remaining * 100.0f / s.snowDuration) * s.snowStartIntensity / 100.0f;
  if (s.snowIntensity <= 0.0f) {
    s.snowIntensity = 0.0f;
    s.snowfallOver = true;
  }
  // The state keeps the unlimited value and only the display is held to 0 to 1. A start intensity
  // of 2 therefore shows full snow until half of the time is over. At 0.01 or less the snow is
  // hidden, shortly before the fade itself ends.
  const float shown = std::clamp(s.snowIntensity, 0.0f, 1.0f);
  SetSnowfall(shown, shown > 0.01f);
}

void EMission04::SetSnowfall(float intensity, bool visible) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mSnow == nullptr) return;
  scene->mSnow->SetIntensity(intensity);
  scene->mSnow->SetVisible(visible);
}

// A scene without snow reads as intensity 0.
float EMission04::GetSceneSnowfall() const {
  EScene* scene = EScene::Get();
  return scene != nullptr && scene->mSnow != nullptr ? scene->mSnow->GetIntensity() : 0.0f;
}

float EMission04::GetTickSeconds() const { return GetSceneGameSession().GetTickLength(); }

// =============================================================================================
// Dog teams
// =============================================================================================

int32_t EMission04::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  const EPerson* unit = ToPerson(info->owner);
  const bool handler = unit != nullptr && unit->IsDogLeader();
  // The second integer of the action names its partner: the vehicle for EActionLeaveCar, the other
  // person for EActionLinkPerson.
  const int32_t other = info->GetInt(1);
  if (std::strcmp(className, "EActionLeaveCar") == 0 && handler) {
    // A handler who already has a team keeps it, so getting out of a vehicle again adds no second
    // entry.
    for (const DogTeam& team : s.dogTeams)
      if (team.handler == unit->GetId()) return 0;
    const EVehicle* vehicle = ToVehicle(M04Find(other));
    if (vehicle == nullptr) return 0;
    // The team is formed from the first transported id that belongs to a person. With nobody else
    // aboard, no team is made.
    for (const int32_t id : vehicle->GetTransported()) {
      if (ToPerson(M04Find(id)) == nullptr) continue;
      s.dogTeams.push_back(DogTeam{id, unit->GetId()});
      break;
    }
  } else if (std::strcmp(className, "EActionUnlinkPerson") == 0 && handler) {
    // Stops hints 10 and 11, whose timers test this flag when they fire.
    s.dogReleased = true;
  } else if (std::strcmp(className, "EActionDogDig") == 0 && unit != nullptr && unit->IsRescueDog()) {
    if (!s.once[kDogDigHintDone]) {
      s.once[kDogDigHintDone] = true;
      PlayHint("HINT_M04_12");
    }
  } else if (std::strcmp(className, "EActionLinkPerson") == 0 && handler && ToPerson(M04Find(other)) != nullptr) {
    // A handler who takes another dog on the leash gets it entered in the existing team. If the
    // entry already names this dog it stays as it is, and a handler without a team gets none here.
    for (DogTeam& team : s.dogTeams) {
      if (team.handler != unit->GetId() || team.dog == other) continue;
      team.dog = other;
      break;
    }
  }
  return 0;
}

// =============================================================================================
// Snowbanks and blocked zones
// =============================================================================================

void EMission04::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  if (object != nullptr) object->SetAnimation(BLString("idle"), true, false, false);
}

// More than a question: for a snowbank the clearing is done right here and the answer is false.
// Objects with other names are left untouched and get true.
bool EMission04::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  if (object == nullptr) return true;
  const char16_t* name = object->GetWideName().GetText();
  if (!mission_names::HasPrefix(name, names::kPrefixSnowbank)) return true;
  // The snowbank's own name also serves as the name of a zone, which is freed first.
  M04FreeZone(name);
  mState.snowbankCleared = true;
  struct Row {
    const char16_t* snowbank;
    const MissionName* zones[2];
  };
  // A zone can be opened from more than one snowbank: NoSelection01 by snowbank01 or snowbank02,
  // NoSelection02 by snowbank01 or snowbank03. A snowbank without a row frees only the zone of its
  // own name.
  static const Row kRows[] = {
      {u"snowbank01", {&names::kVirtualNoSelection01, &names::kVirtualNoSelection02}},
      {u"snowbank02", {&names::kVirtualNoSelection01, nullptr}},
      {u"snowbank03", {&names::kVirtualNoSelection02, nullptr}},
      {u"snowbank04", {&names::kVirtualNoSelection03, nullptr}},
  };
  for (const Row& row : kRows) {
    if (!M04SameText(object->GetWideName(), row.snowbank)) continue;
    // Two passes, so the ground of both zones is free before the first object in them is released.
    for (const MissionName* zone : row.zones)
      if (zone != nullptr) M04FreeZone(zone->wide);
    for (const MissionName* zone : row.zones)
      if (zone != nullptr) ReleaseBlockedObjects(zone->wide);
    break;
  }
  // The snowbank remains in the scene, so it has to be taken out of the route finder separately
  // for routes to lead through the gap.
  GetSceneRouteFinder().RemoveObject(object);
  // The value the clearing's own destruction gives; the snowbank itself stays.
  object->mTerrainClass = 10;
  return false;
}

void EMission04::OpenZone(const char16_t* zone) {
  M04FreeZone(zone);
  ReleaseBlockedObjects(zone);
}

// Clears the blocked flag of the objects listed for the zone and drops their entries. A second
// call for the same zone finds only entries whose object could not be found before.
void EMission04::ReleaseBlockedObjects(const char16_t* zone) {
  std::vector<BlockedObject>& blocked = mState.blocked;
  // Runs backwards because entries are erased on the way. Erasing entry 2 of 5 moves entries 3 and
  // 4 forward, and those have already been looked at.
  for (size_t i = blocked.size(); i-- > 0;) {
    if (!M04SameText(blocked[i].zone, zone)) continue;
    EGenericObject* object = M04Find(blocked[i].object);
    // An entry whose object is gone stays.
    if (object == nullptr) continue;
    object->ClearFlag(kBlockedBit);
    blocked.erase(blocked.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
