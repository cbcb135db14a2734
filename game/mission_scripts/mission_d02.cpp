/*
 * Drives one harbour mission from its intro to its result, mostly by reacting to callbacks.
 * StartMission reads the tuning values, records the map's named objects by identifier, sets the
 * rain and starts the timers. The intro timer then leads through the camera flight to EndIntro,
 * which adds the objectives; until then UpdateObjectives reports a running mission. Command,
 * timer, vehicle and person callbacks set one-shot flags, play hints, send replacements or store a
 * fail reason in mState. UpdateObjectives turns that state and the mission counters into the
 * result: 0 while running, 1 once the progress window is closed, 2 when a fail reason is set.
 */
#include "game/mission_scripts/mission_d02.h"

#include <cstring>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/move_action.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

void D02SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// Compares without regard to case, and a null on either side never matches, so callers can pass
// command, timer and actor names unchecked.
bool D02Named(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool D02ActorNamed(const Actor* actor, const char* name) {
  if (actor == nullptr) return false;
  // The local copy keeps the text alive while its characters are being compared.
  const BLString text = actor->GetName();
  return D02Named(text.GetText(), name);
}

// Gives -1 for null and for anything that is not a vehicle. Callers can therefore compare the
// result with a type constant without a null check, and a match proves that the pointer is valid.
int32_t D02VehicleType(const EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_VEHICLE ? object->GetVehicleFunctionType() : -1;
}

// A negative identifier means the object was not found on the map, so it is never passed to the
// scene.
EGenericObject* D02Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

void D02SetRain(float intensity) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mRain != nullptr) scene->mRain->SetIntensity(intensity);
}

// The point lies inside the box, bounds included.
bool D02InBox(const Actor& actor, const eng::Vec4& point) {
  const eng::Vec3& lo = actor.GetBoxMin();
  const eng::Vec3& hi = actor.GetBoxMax();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMissionD02::State::Visit(MissionRecord& record) {
  // 1.
  for (bool& flag : flags) record.Bool(flag);
  // 2.
  record.Int(failReason);
  record.Bool(objectivesAdded);
  // 3.
  record.Int(injuredAtObjectiveStart);
  record.Int(maxPersonsKilled);
  record.Int(burningHubFiresForAbort);
  // 4.
  record.Float(rainFadeIn);
  record.Float(rainFadeOut);
  record.Float(rainFadeStart);
  record.Int(rainState);
  record.Bool(reserved);
  // 5.
  record.Int(cutsceneState);
  record.Bool(introRunning);
  // 6.
  record.Float(introCameraSpeed);
  record.Float(introWait);
  record.Float(rainStopsAfter);
  // 7.
  record.Int(hub);
  record.IntVector(bm1);
  record.IntVector(bm2);
  record.Int(landingStage);
  record.Int(landingZone1);
  record.Int(landingZone2);
  // 8.
  record.Int(wreckedHelicopters);
  record.Int(wreckedFLBs);
  record.Int(helicoptersAtStart);
  record.Int(flbsAtStart);
}

EMissionD02::EMissionD02() = default;

// The base class writes its data first and the State record follows it. The result is false if
// either part fails.
bool EMissionD02::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMissionD02::SerializeFrom(BLArchive& archive) {
  // The load goes through ReadMissionStateAside and stops here on failure, before the two window
  // flags are touched.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // Not stored: a loaded game opens the progress window again once all is solved.
  mProgressClosed = false;
  mProgressWindowOpened = false;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionD02::StartMission() {
  // 1.
  EMission::StartMission();
  // The soundtrack starts after the base class's own start; a missing music player is skipped.
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // 2.
  ReadTuning();
  // 3.
  CountVehicles();
  // 4, 5.
  FindNamedObjects();
  // 6.
  D02SetRain(100.0f);
  // In the full state UpdateRain leaves the intensity alone, so the rain holds until the rain
  // timer switches the state to fading out.
  mState.rainState = kRainFull;
  // 7.
  StartTimers();
  // 8.
  StartIntro();
}

// Must run before StartTimers and StartIntro, because the timer lengths come from the values read
// here. It also sets the death and hub fire limits that are stored in State, so a save carries
// them along.
void EMissionD02::ReadTuning() {
  State& s = mState;
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("CutSceneMissionStartWaitOnStart", s.introWait),
                     MissionTuning::Float("CutSceneMissionStartCamSpeed", s.introCameraSpeed),
                     MissionTuning::Float("TimeStopRainAfterStart", s.rainStopsAfter),
                     MissionTuning::Float("Hint01Time", mHintTimes[kHint01]),
                     MissionTuning::Float("Hint02Time", mHintTimes[kHint02]),
                     MissionTuning::Float("Hint03Time", mHintTimes[kHint03]),
                     MissionTuning::Float("Hint05Time", mHint05Time),
                     MissionTuning::Float("Hint07Time", mHintTimes[kHint07]),
                     MissionTuning::Float("Hint08Time", mHintTimes[kHint08]),
                     MissionTuning::Float("Hint11Time", mHintTimes[kHint11]),
                     MissionTuning::Float("TimeStopRainAfterStart", s.rainStopsAfter),
                     MissionTuning::Float("TimeStartRaining", s.rainFadeIn),
                     MissionTuning::Float("TimeStopRaining", s.rainFadeOut),
                     MissionTuning::Int("NumDestroyedFLBsToTriggerSupplyUnit", mFLBLossesForSupply),
                     MissionTuning::Int("MaxPersonsKilled", s.maxPersonsKilled),
                     MissionTuning::Int("NumBurningHubFirechildrenForAbort", s.burningHubFiresForAbort)});
}

// Counts the helicopters and FLBs present at the start; OnVehicleWrecked measures later losses
// against these numbers. The counters are incremented and not reset, so a second call on the same
// State would count the vehicles twice.
void EMissionD02::CountVehicles() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    // The cast may give null; D02VehicleType then returns -1 and the default case is taken, so the
    // fire boat case never sees a null pointer.
    auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
    switch (D02VehicleType(vehicle)) {
      case kTypeRescueHelicopter: ++s.helicoptersAtStart; break;
      case kTypeFLB: ++s.flbsAtStart; break;
      // The player cannot command a fire boat until OnActionEnd sees that its crew has been
      // unloaded.
      case kTypeFireBoat: vehicle->SetControllable(false, false); break;
      default: break;
    }
  }
}

// Stores identifiers rather than pointers. Names without a match leave their identifier at -1 or
// their list empty, and the later lookups treat that as absent.
void EMissionD02::FindNamedObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    // The role is given to every person with this name, not just the first one.
    if (person != nullptr && D02ActorNamed(person, kDrowningName)) person->SetRole(PRT_DROWNING, true);
  }
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    const Actor* object = node->mValue;
    if (object == nullptr) continue;
    // If several objects carry the hub's name, the last one in the list is kept. The BM1 and BM2
    // names below collect all their matches instead.
    if (D02ActorNamed(object, kHub)) s.hub = object->GetId();
    if (D02ActorNamed(object, kBM1)) s.bm1.push_back(object->GetId());
    if (D02ActorNamed(object, kBM2)) s.bm2.push_back(object->GetId());
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* zone = node->mValue;
    if (D02ActorNamed(zone, kLandingZone1)) s.landingZone1 = zone->GetId();
    if (D02ActorNamed(zone, kLandingZone2)) s.landingZone2 = zone->GetId();
  }
  for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node))
    if (D02ActorNamed(node->mValue, kLandingStage)) s.landingStage = node->mValue->GetId();
  // Only the hub and the landing stage are reported when missing. The mission goes on: without a
  // hub its fires count as 0, and without a landing stage arriving boats get no unloading orders.
  if (s.hub < 0) BLConsolePrintf("?EMissionD02: the map has no object \"%s\"", kHub);
  if (s.landingStage < 0) BLConsolePrintf("?EMissionD02: the map has no waiting point \"%s\"", kLandingStage);
}

void EMissionD02::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

void EMissionD02::StartTimers() {
  StartTimer(kTimerRainStops, mState.rainStopsAfter);
  // Relies on kHintTimerNames and mHintTimes both following the order of the HintTimer enum. A new
  // entry must go into the same place in all three.
  for (int timer = 0; timer < kHintTimerCount; ++timer) StartTimer(kHintTimerNames[timer], mHintTimes[timer]);
}

// Only opens the cut-scene and starts the wait. The camera flight begins when OnTimer receives
// kTimerIntroStart, introWait seconds later.
void EMissionD02::StartIntro() {
  mState.introRunning = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  StartTimer(kTimerIntroStart, mState.introWait);
}

void EMissionD02::StartIntroFlight() {
  // The speed is converted from metres to units: the default 5.0 becomes 5 * 50 = 250.
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(kCutscenePath, mState.introCameraSpeed * kUnitsPerMetre, 0.0f);
  // Set here and not in StartIntro, so that a camera move that finishes during the wait does not
  // end the intro early.
  mState.cutsceneState = kSceneIntro;
  GetMissionHost().HideMouseCursor();
}

// Other camera flights also may finish during the mission. The state check lets only the intro's
// flight through, and EndIntro clears the state so that the objectives are not added a second
// time.
void EMissionD02::OnCameraMoveFinished() {
  if (mState.cutsceneState == kSceneIntro) EndIntro();
}

void EMissionD02::EndIntro() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  s.cutsceneState = kSceneNone;
  s.introRunning = false;
  // From here on UpdateObjectives evaluates the mission, since AddObjectives sets the flag it
  // waits for.
  AddObjectives();
  Game::HideInfoBar();
  Game::HideNavigator();
  GetMissionHost().ShowMouseCursor();
}

void EMissionD02::AddObjectives() {
  State& s = mState;
  // Taken when the intro ends, not at the mission start, so persons injured during the intro are
  // part of this base number.
  s.injuredAtObjectiveStart = GetCounter("Injured Persons");
  mObjectives.Add(kObjective02);
  mObjectives.AddWithCounts(kObjective01, 0, s.injuredAtObjectiveStart);
  s.objectivesAdded = true;
}

// =============================================================================================
// Tick, rain, objectives and result
// =============================================================================================

void EMissionD02::Tick() {
  EMission::Tick();
  UpdateRain();
}

// Works only while a fade is running. The intensity is derived from the time since rainFadeStart,
// so it does not depend on how often Tick runs. With a fade-out of 10 seconds, 2.5 seconds give 1
// - 2.5 / 10 = 0.75.
void EMissionD02::UpdateRain() {
  State& s = mState;
  if (s.rainState != kRainFadingIn && s.rainState != kRainFadingOut) return;
  const float t = GetSceneGameSession().GetGameTime() - s.rainFadeStart;
  float v = 0.0f;
  if (s.rainState == kRainFadingIn) {
    // Avoids a division by zero. The replacement is written back to State and so ends up in the
    // save as well.
    if (s.rainFadeIn == 0.0f) s.rainFadeIn = kShortestRainFade;
    v = t / s.rainFadeIn;
  } else {
    if (s.rainFadeOut == 0.0f) s.rainFadeOut = kShortestRainFade;
    v = 1.0f - t / s.rainFadeOut;
  }
  // A tick rarely lands exactly on the end of a fade. Values past the end are dropped here, and
  // the branches below set the exact final intensity and leave the fading state.
  if (v >= 0.0f && v <= 1.0f) D02SetRain(v);
  if (s.rainState == kRainFadingOut && v <= 0.0f) {
    D02SetRain(0.0f);
    s.rainState = kRainNone;
  } else if (s.rainState == kRainFadingIn && v >= 1.0f) {
    D02SetRain(1.0f);
    s.rainState = kRainFull;
  }
}

int32_t EMissionD02::CountBurningHubFires() const {
  const EGenericObject* hub = D02Find(mState.hub);
  if (hub == nullptr) return 0;
  int32_t burning = 0;
  for (const Actor* child : hub->mFireObjects) {
    // Children of another class give null in the cast and are not counted.
    const auto* fire = dynamic_cast<const EFireObject*>(child);
    if (fire != nullptr && fire->mBurning) ++burning;
  }
  return burning;
}

// The order of the steps decides the result: a fail reason is tested before the closed progress
// window, so a mission that has failed returns 2 even if the window was closed.
int32_t EMissionD02::UpdateObjectives() {
  State& s = mState;
  // 1.
  if (!s.objectivesAdded) return 0;
  // 2. The fires out; once solved it stays solved.
  if (!mObjectives.IsSolved(kObjective02) && GetCounter("Burning Houses") + GetCounter("Burning Objects") == 0) {
    PlaySupervisorMessage("HINT_M02D_OBJ_02");
    mObjectives.SetSolved(kObjective02, true);
    D02SetMusicLevel(0.0f);
  }
  // 3. The injured cared for.
  const int32_t total = GetCounter("Person injuries") + s.injuredAtObjectiveStart - GetCounter("Person deaths");
  // Both numbers leave out the dead. With 3 injured at the start, 2 later injuries and 1 death,
  // total is 2 + 3 - 1 = 4. If the counters then show 3 injured and 1 dead, open is 2 and the
  // objective reads 2 of 4.
  int32_t open = GetCounter("Injured Persons") - GetCounter("Dead Persons");
  // The dead can outnumber the injured when someone dies without being counted as injured; a
  // negative value would push the current count above the target and keep the objective from being
  // solved.
  if (open < 0) open = 0;
  mObjectives.SetCurrent(kObjective01, total - open);
  mObjectives.SetTarget(kObjective01, total);
  if (!mObjectives.IsSolved(kObjective01) && open == 0) {
    PlaySupervisorMessage("HINT_M02D_OBJ_01");
    mObjectives.SetSolved(kObjective01, true);
    D02SetMusicLevel(0.0f);
  }
  // 4. The hub's fires. A map without a hub has none to count, so it never fails this way.
  if (D02Find(s.hub) != nullptr && CountBurningHubFires() >= s.burningHubFiresForAbort) s.failReason = kFailHub;
  // 5.
  if (s.failReason > kFailNone) {
    // failReason is not cleared in this code, so every later call takes this path again and
    // returns 2.
    D02SetMusicLevel(0.4f);
    return 2;
  }
  // 6.
  if (mProgressClosed) return 1;
  // 7. The progress window opens once: opening it on every tick again would lay it over itself
  // while the player reads it.
  if (mObjectives.AllSolved()) {
    D02SetMusicLevel(0.5f);
    if (!mProgressWindowOpened) {
      // Set before the window is shown. The function keeps returning 0 until
      // OnOstrelProgressClosed sets mProgressClosed, and the next call then returns 1.
      mProgressWindowOpened = true;
      GetMissionHost().ShowOstrelProgress(kProgressPage);
    }
  }
  return 0;
}

BLWString EMissionD02::GetFailReasonText() {
  const int32_t reason = mState.failReason;
  // Only reasons 1 to 3 have a text. The number is padded to two digits, so reason 2 gives
  // "HINT_M02D_FAIL02".
  if (reason < kFailHub || reason > kFailLosses) return BLWString(u"UNKNOWN");
  return BLString::FromFormat("HINT_M02D_FAIL%02d", reason).ToWide();
}

BLWString EMissionD02::GetSupervisorFailText() {
  const int32_t reason = mState.failReason;
  if (reason < kFailHub || reason > kFailLosses) return BLWString(u"UNKNOWN");
  return BLString::FromFormat("SUPERV_M02D_FAIL%02d", reason).ToWide();
}

BLWString EMissionD02::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                               float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Only a total rating of 0.9 or more gets this mission's own text; lower ratings use the general
  // comment. The other ratings have no influence.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M02D_RES01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Timers and commands
// =============================================================================================

void EMissionD02::PlayHintOnce(int flag, const char* textId) {
  // A flag may also have been set by the player's own action instead of by a hint. The hint is
  // then skipped, as it would explain something already done.
  if (flag < 0 || flag >= kFlagCount || mState.flags[flag]) return;
  mState.flags[flag] = true;
  PlayHint(textId);
}

// The timed hints share their flags with OnAfterCommand. If the player gives the matching order
// before the timer ends, the flag is already set and the hint stays silent.
void EMissionD02::OnTimer(const char* name, float seconds) {
  (void)seconds;
  State& s = mState;
  if (D02Named(name, kTimerIntroStart)) {
    StartIntroFlight();
  } else if (D02Named(name, kTimerRainStops)) {
    s.rainState = kRainFadingOut;
    // UpdateRain measures the fade from this moment, so the start time has to be set together with
    // the state.
    s.rainFadeStart = GetSceneGameSession().GetGameTime();
  } else if (D02Named(name, kHintTimerNames[kHint01])) {
    PlayHintOnce(kHelicopterSentToHub, "HINT_M02D_01");
  } else if (D02Named(name, kHintTimerNames[kHint03])) {
    PlayHintOnce(kDrowningPickedUp, "HINT_M02D_03");
  } else if (D02Named(name, kHintTimerNames[kHint07])) {
    PlayHintOnce(kExtinguishOrdered, "HINT_M02D_07");
  } else if (D02Named(name, kHintTimerNames[kHint08])) {
    PlayHintOnce(kCoolOrdered, "HINT_M02D_08");
  }
  // "hint02Timer" and "hint11Timer" do nothing.
}

// Notes which orders the player has already given. A command sets the flags of one step at most,
// because each matching step returns, so the order of the tests matters.
void EMissionD02::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  bool* flags = mState.flags;
  // 1.
  if (!flags[kHelicopterSentToHub] && target != nullptr && target->GetId() == mState.hub && mState.hub >= 0 &&
      D02Named(command, "FlyToLanding")) {
    flags[kHelicopterSentToHub] = true;
    return;
  }
  // 2.
  if (!flags[kBoatTargetCooled] && ToPerson(unit) != nullptr && D02Named(command, "Cool") &&
      (D02ActorNamed(target, "B") || D02ActorNamed(target, kBM2) || D02ActorNamed(target, kBM1) ||
       D02ActorNamed(target, "BB"))) {
    // Tested before the general "Cool" step. A person's first order to cool one of these targets
    // sets only this flag; the next "Cool" order falls through and sets kCoolOrdered.
    flags[kBoatTargetCooled] = true;
    return;
  }
  // 3.
  if (!flags[kCoolOrdered] && D02Named(command, "Cool")) {
    flags[kCoolOrdered] = true;
    return;
  }
  // 4.
  if (!flags[kDrowningPickedUp] && unit != nullptr && target != nullptr && D02ActorNamed(target, kDrowningName) &&
      D02Named(command, "PickUp")) {
    flags[kDrowningPickedUp] = true;
    flags[kDrowningPickedUpAgain] = true;
    return;
  }
  // 5.
  if (!flags[kExtinguishOrdered] && D02Named(command, "Extinguish")) flags[kExtinguishOrdered] = true;
}

// Zone 1 is tested first and wins if the boxes overlap. A zone that was not found is skipped, so a
// point inside it counts as outside.
int EMissionD02::LandingZoneAt(const eng::Vec4& point) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  const int32_t zones[2] = {mState.landingZone1, mState.landingZone2};
  for (int i = 0; i < 2; ++i) {
    const Actor* zone = zones[i] >= 0 ? scene->FindVirtualObject(zones[i]) : nullptr;
    if (zone != nullptr && D02InBox(*zone, point)) return i + 1;
  }
  return 0;
}

bool EMissionD02::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)target;
  // Every other vehicle type and every other command is allowed at once; only a rescue
  // helicopter's landing order is checked further.
  if (D02VehicleType(unit) != kTypeRescueHelicopter || !D02Named(command, "FlyToLanding")) return true;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  GetSceneGameSession().GetCommandTargetPosition(point);
  const int zone = LandingZoneAt(point);
  if (zone == 0) return true;
  EScene* scene = EScene::Get();
  auto* area = static_cast<VirtualObject*>(
      Actor::AsKind(scene->FindVirtualObject(zone == 1 ? mState.landingZone1 : mState.landingZone2), AK_VIRTUAL_OBJECT));
  if (area == nullptr) return true;
  // Collects the zone's contents anew for this order, so the list read below shows who is there
  // now.
  area->CheckObjects(kLandingZoneKinds);
  for (const Actor* found : area->GetFoundObjects()) {
    const auto* other = dynamic_cast<const EGenericObject*>(found);
    // The ordered helicopter itself does not block the zone, so it may land again where it already
    // stands. Vehicles of other types do not block it either.
    if (other != nullptr && other != unit && D02VehicleType(other) == kTypeRescueHelicopter) return false;
  }
  return true;
}

// =============================================================================================
// Fire boats
// =============================================================================================

void EMissionD02::OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) {
  if (D02VehicleType(vehicle) != kTypeFireBoat) return;
  // The given crew is dropped for every fire boat. A supply unit returns just below with the list
  // still empty, while other boats get kFireBoatCrewSize firefighters.
  crew.clear();
  const auto* boat = dynamic_cast<const EVehicle*>(vehicle);
  const bool supplyUnit = boat != nullptr && boat->mNoAutoDeploy && boat->IsHidden();
  if (supplyUnit) return;
  for (int i = 0; i < kFireBoatCrewSize; ++i) crew.emplace_back(kFireBoatCrewUnit);
}

void EMissionD02::OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) {
  if (person == nullptr || D02VehicleType(vehicle) != kTypeFireBoat || !person->IsFirefighter()) return;
  person->SetEquipment(kFireBoatCrewEquipment);
}

// Takes a fire boat through its arrival in two steps. The end of "EActionUnitArrived" appends the
// drive to the landing stage and the unloading; the end of "EActionEmptyBoat" hands the boat to
// the player.
int32_t EMissionD02::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  EGenericObject* boat = info->owner;
  if (D02VehicleType(boat) != kTypeFireBoat) return 0;
  if (std::strcmp(className, "EActionUnitArrived") == 0) {
    EScene* scene = EScene::Get();
    const auto* stage = scene != nullptr && mState.landingStage >= 0
                            ? dynamic_cast<const WaitingPoint*>(scene->FindWaitingPoint(mState.landingStage))
                            : nullptr;
    if (stage == nullptr) return 0;
    // The target lies off the stage's centre along its direction. With a radius of 100 and a
    // direction of length 1 that is 70 units from the centre.
    const float reach = kLandingStageShare * stage->mRadius;
    const eng::Vec3 point{stage->mPosition.x + stage->mDirection.x * reach,
                          stage->mPosition.y + stage->mDirection.y * reach,
                          stage->mPosition.z + stage->mDirection.z * reach};
    // Both actions are appended, so the boat moves first and unloads only after that.
    boat->PushAction<EActionMove>(APM_APPEND, point);
    boat->PushAction<EActionEmptyBoat>(APM_APPEND);
  } else if (std::strcmp(className, "EActionEmptyBoat") == 0) {
    boat->SetControllable(true, false);
  }
  return 0;
}

void EMissionD02::OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
  (void)person;
  if (D02VehicleType(vehicle) != kTypeFireBoat) return;
  const auto* boat = dynamic_cast<const EVehicle*>(vehicle);
  // This hint comes when exactly one seat is left; the flag stops it from repeating on later
  // trips.
  if (boat != nullptr && boat->GetFreeTransportSeats() == 1) PlayHintOnce(kHint12Played, "HINT_M02D_12");
  // The flag is tested here as well as in PlayHintOnce, so that the music level changes only once,
  // when nobody is left drowning.
  if (!mState.flags[kHint13Played] && GetCounter("Drowning") == 0) {
    PlayHintOnce(kHint13Played, "HINT_M02D_13");
    D02SetMusicLevel(0.0f);
  }
}

// =============================================================================================
// Losses, supply and hints
// =============================================================================================

void EMissionD02::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  State& s = mState;
  PlayHintOnce(kWreckHintPlayed, "HINT_M02D_00");
  switch (D02VehicleType(vehicle)) {
    case kTypeFireBoat:
      // The first lost fire boat brings a replacement at once, and the second one fails the
      // mission.
      if (!s.flags[kFireBoatSupplySent]) {
        s.flags[kFireBoatSupplySent] = true;
        DispatchVehicleOfType(kTypeFireBoat);
        PlayHint("HINT_M02D_SUPPLY_01");
      } else {
        s.failReason = kFailLosses;
      }
      break;
    case kTypeRescueHelicopter:
      ++s.wreckedHelicopters;
      // The replacement comes when as many helicopters are lost as were there at the start. With 2
      // at the start, the second loss sends it and the third fails the mission.
      if (s.wreckedHelicopters < s.helicoptersAtStart) break;
      if (!s.flags[kHelicopterSupplySent]) {
        s.flags[kHelicopterSupplySent] = true;
        DispatchVehicleOfType(kTypeRescueHelicopter);
        PlayHint("HINT_M02D_SUPPLY_02");
      } else {
        s.failReason = kFailLosses;
      }
      break;
    case kTypeFLB:
      ++s.wreckedFLBs;
      if (s.wreckedFLBs < mFLBLossesForSupply) break;
      if (!s.flags[kFLBSupplySent]) {
        s.flags[kFLBSupplySent] = true;
        DispatchVehicleOfType(kTypeFLB);
        PlayHint("HINT_M02D_SUPPLY_03");
      } else if (s.wreckedFLBs > s.flbsAtStart) {
        s.failReason = kFailLosses;
      }
      break;
    default: break;
  }
}

void EMissionD02::OnPersonDied(EPerson* person) {
  (void)person;
  // Squad and civil deaths count together, and reaching the limit is enough: with a limit of 1 the
  // first death fails the mission.
  if (GetCounter("Squad deaths") + GetCounter("Civil deaths") >= mState.maxPersonsKilled) mState.failReason = kFailDeaths;
}

void EMissionD02::OnPersonHealthBelow20(EPerson* person) {
  // The flag is tested before PlayHintOnce so that a later call does not set the music level
  // again.
  if (person == nullptr || !person->IsDrowning() || mState.flags[kDrowningHintPlayed]) return;
  PlayHintOnce(kDrowningHintPlayed, "HINT_M02D_04");
  D02SetMusicLevel(0.2f);
}

void EMissionD02::OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) {
  (void)value;
  if (kind != 1) return;
  const int32_t type = D02VehicleType(vehicle);
  if (type == kTypeFLB) PlayHintOnce(kHint09Played, "HINT_M02D_09");
  if (type == kTypeFireBoat) PlayHintOnce(kHint10Played, "HINT_M02D_10");
}

void EMissionD02::OnTreatmentProgress(EPerson* person) {
  (void)person;
  PlayHintOnce(kHint14Played, "HINT_M02D_14");
}

// Uses the question as a signal that a named object is about to burn, and always answers true, so
// it never prevents a fire. The first BM1 and the first BM2 object each bring one hint and one
// music change.
bool EMissionD02::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  if (object == nullptr) return true;
  const State& s = mState;
  const int32_t id = object->GetId();
  for (int32_t bm : s.bm1) {
    if (bm != id || s.flags[kHint15Played]) continue;
    PlayHintOnce(kHint15Played, "HINT_M02D_15");
    D02SetMusicLevel(0.1f);
  }
  for (int32_t bm : s.bm2) {
    if (bm != id || s.flags[kHint16Played]) continue;
    PlayHintOnce(kHint16Played, "HINT_M02D_16");
    D02SetMusicLevel(0.3f);
  }
  return true;
}
