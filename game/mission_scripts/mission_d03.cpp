/*
 * Runs one mission from its opening cutscene to its result, driven by callbacks for timers,
 * commands, ended actions and object events. The start reads tuning values, looks up map objects
 * by name and keeps their ids in mState, then starts the timers. Later callbacks compare ids with
 * those, set flags, play hints, start scenes and send supply vehicles. UpdateObjectives turns
 * counters, rescues and the fail reason into the mission's result. What has to survive a save sits
 * in mState and passes through its Visit method in one fixed order.
 */
#include "game/mission_scripts/mission_d03.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/missions/mission_services.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"

namespace {

// The object flag bits the mission sets and clears.
constexpr uint32_t kD03Hidden = 0x2000;
constexpr uint32_t kD03Lock = 0x40000000;
// The top bit of the 32-bit flag word, so the constant has to stay unsigned.
constexpr uint32_t kD03Blocked = 0x80000000;

// Case-blind, so "PickUp" and "Pickup" are the same command here. A null on either side is no
// match, even null against null.
bool D03Named(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool D03NameIs(const EGenericObject* object, const char* name) {
  return object != nullptr && D03Named(object->GetName().GetText(), name);
}

// The name begins with the prefix (case-blind).
bool D03Begins(const char* text, const char* prefix) {
  // Only the text may be null; the prefix is measured unchecked and must be a real string.
  if (text == nullptr) return false;
  const size_t length = std::strlen(prefix);
  if (std::strlen(text) < length) return false;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which plain char can produce for bytes above 127. With prefix "HE", the names "HE01"
  // and "he_2" match while "H" has already failed on length.
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// A negative id stands for an object that was not found, so it yields null without a search, as
// does a missing scene. Callers have to test the result, since an id kept in the state can outlive
// its object.
EGenericObject* D03Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// A negative id is turned away first, so a command without a target (id -1) cannot match an entry.
bool D03Contains(const std::vector<int32_t>& list, int32_t id) {
  if (id < 0) return false;
  for (int32_t entry : list)
    if (entry == id) return true;
  return false;
}

// The carrier's load: a boat transporter with its boat, a low loader with its wheel loader.
bool D03CarriesLoad(const EGenericObject& vehicle) {
  // Both casts have to succeed: the object must be a vehicle and its function a carrier. Anything
  // else counts as not loaded.
  const EVehicle* unit = dynamic_cast<const EVehicle*>(&vehicle);
  const auto* carrier = unit != nullptr ? dynamic_cast<const EVehicleFunctionCarrier*>(unit->GetFunction()) : nullptr;
  return carrier != nullptr && carrier->IsLoaded();
}

// The crew rule's flag of the vehicle's prototype: its prototype has transport seats of its own,
// so a crew of its own rides in them.
bool D03PrototypeCrewFlag(const EGenericObject& vehicle) {
  // Without a vehicle prototype the answer is false, the same as for a prototype with no
  // transports.
  const auto* prototype = dynamic_cast<const VehiclePrototype*>(vehicle.GetPrototype());
  return prototype != nullptr && prototype->mNumTransports > 0;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMissionD03::State::Visit(MissionRecord& record) {
  // 1.
  record.Int(failReason);
  // Saving and loading both walk this one list, and nothing marks which value belongs to which
  // field. Moving, adding or dropping an entry therefore shifts all that follows and breaks
  // existing saves.
  record.Bool(objectivesOn);
  for (bool& flag : rescued) record.Bool(flag);
  record.Int(injuredNoted);
  record.Int(failedNumDeadPersons);
  record.Int(cutscene);
  // 2.
  record.Float(openingCamSpeed);
  record.Float(openingWait);
  // 3. The first copy is written from the times and read into a copy that is dropped: a load
  // keeps the second.
  float firstCopy[kSceneCount];
  // Filled before the record calls because saving writes whatever the copy holds at that moment.
  for (int i = 0; i < kSceneCount; ++i) firstCopy[i] = transition[i];
  for (float& time : firstCopy) record.Float(time);
  for (float& time : transition) record.Float(time);
  // 4.
  for (float& time : duration) record.Float(time);
  // 5.
  for (bool& flag : flags) record.Bool(flag);
  // 6.
  record.Int(vehiclesToArrive);
  record.Int(hint16Deaths);
  // 7.
  for (float& time : times) record.Float(time);
  // 8.
  record.Int(doctors);
  record.Int(paramedics);
  record.Int(firefighters);
  record.Bool(diverCrewWanted);
  // 9.
  record.Int(w01);
  // Map objects are saved as ids rather than pointers and are looked up again through the scene
  // when needed.
  record.Int(w02);
  record.Int(w03);
  record.IntVector(burningHouses);
  record.Int(openHouse);
  record.Int(w03Point);
  record.Int(dummy);
  record.IntVector(ropePersons);
  record.Int(tram);
  record.Int(tramSplash);
  for (std::vector<int32_t>& zone : zones) record.IntVector(zone);
  record.IntVector(ropeZones);
  // 10.
  record.Bool(tramFallen);
  record.Bool(tramDoorOpen);
  record.Bool(tramAltModel);
  record.Bool(tramCutting);
}

EMissionD03::EMissionD03() = default;

EMissionD03::~EMissionD03() = default;

bool EMissionD03::SerializeTo(BLArchive& archive) {
  // The base mission's data comes first in the archive, and nothing of this mission is written
  // when that part fails.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMissionD03::SerializeFrom(BLArchive& archive) {
  // On failure the method leaves at once, before the window flags are reset or the cable car is
  // touched.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // These two flags are not part of the saved state. A game loaded with all objectives already
  // solved thus opens the progress window again on the next update.
  mProgressClosed = false;
  mProgressWindowOpened = false;
  // A fallen cable car lies where its fall ended.
  if (mState.tramFallen)
    if (EGenericObject* tram = FindTram()) SetTramAnimationPosition(*tram, 1.0f);
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionD03::StartMission() {
  // 1.
  EMission::StartMission();
  // The level is set to 0 directly here, matching the one handed to the soundtrack, and is kept
  // even when there is no music player.
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  mMusicLevel = 0.0f;
  // 2-4.
  ReadTuning();
  // The tuning has to be read before StartTimers and before the opening timer below, because both
  // take their durations from it. Objectives are not added yet, so UpdateObjectives returns 0
  // until AddObjectives has run.
  FindNamedObjects();
  StartTimers();
  // 5. The opening.
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  mTimers.Add("Timer_CutSceneMissionStartStart", 1, mState.openingWait);
  mTimers.Restart("Timer_CutSceneMissionStartStart");
}

void EMissionD03::ReadTuning() {
  // The tuned values land directly in the mission state. The limits for doctors, paramedics and
  // firefighters are starting values that CountDown later lowers, so from then on the state holds
  // what is left of them.
  State& s = mState;
  // kTimeKeys and the times array share one index: entry kWS01Time of the first names the key for
  // entry kWS01Time of the second. Their order must stay in step.
  float* t = s.times;
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("CutSceneMissionStartWaitOnStart", s.openingWait),
                     MissionTuning::Float("CutSceneMissionStartCamSpeed", s.openingCamSpeed),
                     MissionTuning::Float("mCutSceneW01TransitionTime", s.transition[kW01]),
                     MissionTuning::Float("mCutSceneW02TransitionTime", s.transition[kW02]),
                     MissionTuning::Float("mCutSceneW03TransitionTime", s.transition[kW03]),
                     MissionTuning::Float("mCutSceneTramTransitionTime", s.transition[kTram]),
                     MissionTuning::Float("mCutSceneW01Duration", s.duration[kW01]),
                     MissionTuning::Float("mCutSceneW02Duration", s.duration[kW02]),
                     MissionTuning::Float("mCutSceneW03Duration", s.duration[kW03]),
                     MissionTuning::Float("mCutSceneTramDuration", s.duration[kTram]),
                     MissionTuning::Float("mCutSceneTramSound", mTramSound),
                     MissionTuning::Float("mCutSceneTramSound2", mTramSound2),
                     MissionTuning::Int("NumDoctorsInjuredCounterToCallSupply", s.doctors),
                     MissionTuning::Int("NumParamedicsInjuredCounterToCallSupply", s.paramedics),
                     MissionTuning::Int("NumFirefightersInjuredCounterToCallSupply", s.firefighters),
                     MissionTuning::Float(kTimeKeys[kWS01Time], t[kWS01Time]),
                     MissionTuning::Float(kTimeKeys[kWS02Time], t[kWS02Time]),
                     MissionTuning::Float(kTimeKeys[kHint03Time], t[kHint03Time]),
                     MissionTuning::Float(kTimeKeys[kHint04Time], t[kHint04Time]),
                     MissionTuning::Float(kTimeKeys[kHint05Time], t[kHint05Time]),
                     MissionTuning::Float(kTimeKeys[kHint06Time], t[kHint06Time]),
                     MissionTuning::Float(kTimeKeys[kHint08Time], t[kHint08Time]),
                     MissionTuning::Float(kTimeKeys[kHint10Time], t[kHint10Time]),
                     MissionTuning::Float(kTimeKeys[kHint11Time], t[kHint11Time]),
                     MissionTuning::Float(kTimeKeys[kHint12Time], t[kHint12Time]),
                     MissionTuning::Float(kTimeKeys[kHint13Time], t[kHint13Time]),
                     MissionTuning::Float(kTimeKeys[kHint14Time], t[kHint14Time]),
                     MissionTuning::Float(kTimeKeys[kHint17Time], t[kHint17Time]),
                     MissionTuning::Float(kTimeKeys[kHint18Time], t[kHint18Time]),
                     MissionTuning::Float(kTimeKeys[kHint19Time], t[kHint19Time]),
                     MissionTuning::Float(kTimeKeys[kHint09Time], t[kHint09Time]),
                     MissionTuning::Float(kTimeKeys[kHint11Repeat], t[kHint11Repeat]),
                     MissionTuning::Float(kTimeKeys[kHint12Repeat], t[kHint12Repeat]),
                     MissionTuning::Float(kTimeKeys[kHint19Repeat], t[kHint19Repeat]),
                     MissionTuning::Float(kTimeKeys[kTramFallsTime], t[kTramFallsTime]),
                     MissionTuning::Float(kTimeKeys[kTramLoopAnimTime], t[kTramLoopAnimTime]),
                     MissionTuning::Float(kTimeKeys[kTramPlaySoundTime], t[kTramPlaySoundTime]),
                     MissionTuning::Int("FailedNumDeadPersons", s.failedNumDeadPersons),
                     MissionTuning::Int("mHint16NumOfPersonsKilled", s.hint16Deaths)});
}

void EMissionD03::FindNamedObjects() {
  // Fills the state's ids in one pass per scene list and prepares some of the objects on the way.
  // For the single ids a later object of the same name overwrites an earlier one, while the
  // vectors collect every match.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  // Vehicles: the squad's still to arrive, the cable car among the civil ones.
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EGenericObject* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
    if (vehicle == nullptr) continue;
    // Squad vehicles are only counted; OnVehicleArrived counts them down again. With four squad
    // vehicles, one of them marked mNoAutoDeploy, the count rises by three.
    if (!vehicle->IsCivil()) {
      const EVehicle* unit = ToVehicle(vehicle);
      // A supply unit waiting hidden comes only when it is sent for.
      if (unit == nullptr || !unit->mNoAutoDeploy) ++s.vehiclesToArrive;
    } else if (D03NameIs(vehicle, "tram")) {
      s.tram = vehicle->GetId();
    }
  }
  // Persons, the first name that matches.
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    const BLString name = person->GetName();
    const char* text = name.GetText();
    if (D03Named(text, "W01")) {
      s.w01 = person->GetId();
    } else if (D03Named(text, "W02")) {
      s.w02 = person->GetId();
    } else if (D03Named(text, "W03")) {
      s.w03 = person->GetId();
      // Unlike the other two persons at risk, this one is also changed on the spot: its lock is
      // released and its jump state set to 1.
      person->ReleaseLock();
      person->mJumpState = 1;
    } else if (D03Begins(text, "HE")) {
      // Remembered as well as locked: OnAfterCommand checks this list to tell whether a rope lift
      // was aimed at one of these persons.
      s.ropePersons.push_back(person->GetId());
      person->SetFlag(kD03Lock);
    } else if (D03Begins(text, "T0")) {
      person->SetFlag(kD03Hidden);
    }
  }
  for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node)) {
    auto* house = dynamic_cast<EGenericObject*>(node->mValue);
    if (house == nullptr || !D03NameIs(house, "W02_Openhouse")) continue;
    s.openHouse = house->GetId();
    // Hidden from the start, yet its id stays in use as the target that the UseJumppad command is
    // compared with.
    house->HideModel();
  }
  for (auto* node = scene->mHouses.First(); node != nullptr; node = scene->mHouses.Next(node)) {
    const auto* house = dynamic_cast<const EGenericObject*>(node->mValue);
    // Several houses may carry this name. IsIgnitionAllowed waits until all of them burn, and an
    // Extinguish command on any one of them sets kScientistFireAttacked.
    if (house != nullptr && D03NameIs(house, "scientist_burn")) s.burningHouses.push_back(house->GetId());
  }
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    if (D03NameIs(object, "S01_DUMMY")) s.dummy = object->GetId();
    // Applies to any object with a person linked to it, whatever its name. The same link is what
    // makes a crane lift count in OnAfterCommand.
    if (EPerson* linked = ToPerson(object->FindLinkedObject())) linked->SetFlag(kD03Blocked);
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    // Virtual objects are taken as plain actors, without the cast to a generic object used for the
    // lists above, since only name and id are needed.
    const Actor* zone = node->mValue;
    if (zone == nullptr) continue;
    const BLString name = zone->GetName();
    const char* text = name.GetText();
    if (D03Named(text, "W03")) {
      s.w03Point = zone->GetId();
    } else if (D03Named(text, "tram_splash")) {
      s.tramSplash = zone->GetId();
    } else if (D03Named(text, "site1")) {
      // The zone lists count from 0 while the map names count from 1, so "site2" is list 1, the
      // one that OnActionEnd releases.
      s.zones[0].push_back(zone->GetId());
    } else if (D03Named(text, "site2")) {
      s.zones[1].push_back(zone->GetId());
    } else if (D03Named(text, "site3")) {
      s.zones[2].push_back(zone->GetId());
    } else if (D03Begins(text, "HE")) {
      s.ropeZones.push_back(zone->GetId());
    }
  }
  // A missing object is only reported. The mission goes on with a negative id, which is why later
  // code tests ids for being 0 or more before comparing them.
  for (const auto& [id, name] : {std::pair{s.w01, "W01"}, std::pair{s.w02, "W02"}, std::pair{s.w03, "W03"},
                                 std::pair{s.tram, "tram"}})
    if (id < 0) BLConsolePrintf("?EMissionD03: the map has no \"%s\"", name);
}

void EMissionD03::StartTimers() {
  const float* t = mState.times;
  // hint09Timer is absent on purpose of order: it is added only once an installation has ended, in
  // OnActionEnd.
  const std::pair<const char*, int> oneShots[] = {
      {"WS01Timer", kWS01Time},     {"WS02Timer", kWS02Time},     {"hint03Timer", kHint03Time},
      {"hint04Timer", kHint04Time}, {"hint05Timer", kHint05Time}, {"hint06Timer", kHint06Time},
      {"hint08Timer", kHint08Time}, {"hint10Timer", kHint10Time}, {"hint11Timer", kHint11Time},
      {"hint12Timer", kHint12Time}, {"hint13Timer", kHint13Time}, {"hint14Timer", kHint14Time},
      {"hint17Timer", kHint17Time}, {"hint18Timer", kHint18Time}, {"hint19Timer", kHint19Time},
      {"tramFallsTimer", kTramFallsTime}};
  for (const auto& [name, time] : oneShots) {
    // The count of 1 marks a timer that fires once; the two cable car timers below are added with
    // 0 instead, like the hint reminders.
    mTimers.Add(name, 1, t[time]);
    mTimers.Restart(name);
  }
  mTimers.Add("tramAnimLoopsTimer", 0, t[kTramLoopAnimTime]);
  mTimers.Restart("tramAnimLoopsTimer");
  mTimers.Add("tramPlaySoundTimer", 0, t[kTramPlaySoundTime]);
  mTimers.Restart("tramPlaySoundTimer");
}

void EMissionD03::OnGameStarted() {
  // All three zone lists start closed. List 1 is released when a vehicle of function type 2 ends
  // an installation.
  for (int list = 0; list < 3; ++list) CloseZones(list);
}

void EMissionD03::AddObjectives() {
  State& s = mState;
  // The number of injured at this moment is the base that UpdateObjectives adds later injuries to,
  // so it has to be noted before the first update runs with objectives on.
  s.injuredNoted = GetCounter("Injured Persons");
  mObjectives.AddWithCounts(kObjective01, 0, s.injuredNoted);
  mObjectives.Add(kObjective02);
  mObjectives.AddWithCounts(kObjective03, 0, 3);
  // Opens the gate in UpdateObjectives and IsIgnitionAllowed, so it follows the adding of the
  // objectives they work with.
  s.objectivesOn = true;
  for (int32_t id : {s.w01, s.w02, s.w03})
    if (EGenericObject* person = D03Find(id)) person->SetHighlight(EGenericObject::kDefaultHighlightIcon);
}

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMissionD03::SetMusicLevel(float level) {
  // Stored even without a music player, because UpdateObjectives and OnActionEnd decide by this
  // value and not by the player's own level.
  mMusicLevel = level;
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

void EMissionD03::PlayHintOnce(int flag, const char* textId) {
  // The range is tested before the flag is read, which keeps a bad index out of the array. The
  // flag is saved with the state, so a hint stays silent after a load too.
  if (flag < 0 || flag >= kFlagCount || mState.flags[flag]) return;
  mState.flags[flag] = true;
  PlayHint(textId);
}

// Called repeatedly, it returns 0 while the mission goes on, 1 once the progress is closed and 2
// on failure. Failure is tested before the closed progress, so it wins when both hold.
int32_t EMissionD03::UpdateObjectives() {
  State& s = mState;
  // 1.
  if (!s.objectivesOn) return 0;
  // 2. The calm music once nobody is below half health.
  if (mMusicLevel == 0.2f) {
    bool hurt = false;
    if (EScene* scene = EScene::Get()) {
      for (auto* node = scene->mPersons.First(); node != nullptr && !hurt; node = scene->mPersons.Next(node)) {
        const EPerson* person = ToPerson(node->mValue);
        // Exactly half is not hurt: with a maximum of 100, a health of 49 keeps the tense music
        // and 50 does not. The loop stops at the first person found.
        hurt = person != nullptr && person->mHealth < person->mMaxHealth * 0.5f;
      }
    }
    if (!hurt) SetMusicLevel(0.0f);
  }
  // 3. The fires.
  if (!mObjectives.IsSolved(kObjective02) && GetCounter("Burning Objects") + GetCounter("Burning Houses") == 0) {
    PlaySupervisorMessage("HINT_M03D_OBJ_02");
    mObjectives.SetSolved(kObjective02, true);
  }
  // 4. The injured.
  const int32_t total = s.injuredNoted + GetCounter("Person injuries") - GetCounter("Person deaths");
  int32_t open = GetCounter("Injured Persons") - GetCounter("Dead Persons");
  // Without this floor, more dead than injured would show more persons treated than the total.
  if (open < 0) open = 0;
  mObjectives.SetCurrent(kObjective01, total - open);
  mObjectives.SetTarget(kObjective01, total);
  // This objective can swing both ways: a new injury reopens it and the last treatment solves it
  // again. Testing the solved state first makes each message play once per change and not on every
  // update.
  if (mObjectives.IsSolved(kObjective01) && open > 0) {
    PlaySupervisorMessage("HINT_M03D_OBJ_01B");
    mObjectives.SetSolved(kObjective01, false);
  } else if (!mObjectives.IsSolved(kObjective01) && open == 0) {
    PlaySupervisorMessage("HINT_M03D_OBJ_01A");
    mObjectives.SetSolved(kObjective01, true);
  }
  // 5. The persons at risk.
  const int32_t rescued = (s.rescued[0] ? 1 : 0) + (s.rescued[1] ? 1 : 0) + (s.rescued[2] ? 1 : 0);
  mObjectives.SetCurrent(kObjective03, rescued);
  mObjectives.SetTarget(kObjective03, 3);
  if (!mObjectives.IsSolved(kObjective03) && rescued == 3) {
    PlaySupervisorMessage("HINT_M03D_OBJ_03");
    mObjectives.SetSolved(kObjective03, true);
  }
  // 6.
  if (s.failReason > 0) {
    SetMusicLevel(0.4f);
    return 2;
  }
  // 7.
  if (mProgressClosed) return 1;
  // 8. The progress window opens once: opening it again on every tick would lay it over itself
  // while the player reads it.
  if (mObjectives.AllSolved()) {
    SetMusicLevel(0.5f);
    if (!mProgressWindowOpened) {
      // Set before the window is shown, so an update that came in while the host opens it would
      // not open a second one.
      mProgressWindowOpened = true;
      GetMissionHost().ShowOstrelProgress(kProgressPage);
    }
  }
  return 0;
}

BLWString EMissionD03::GetFailReasonText() {
  // Returns text keys. A fail reason of 0, meaning no failure, falls to the default.
  switch (mState.failReason) {
    case kFailPersonAtRiskLost: return BLWString(u"HINT_M03D_FAIL01");
    case kFailTooManyDeaths: return BLWString(u"HINT_M03D_FAIL02");
    default: return BLWString(u"UNKNOWN");
  }
}

BLWString EMissionD03::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailPersonAtRiskLost: return BLWString(u"SUPERV_M03D_FAIL01");
    case kFailTooManyDeaths: return BLWString(u"SUPERV_M03D_FAIL02");
    default: return BLWString(u"UNKNOWN");
  }
}

BLWString EMissionD03::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                               float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)totalRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // One text serves every outcome; the ratings, points and medal do not change it.
  return BLWString(u"SUPERV_M03D_RES01");
}

// =============================================================================================
// Arrivals, commands and hint timers
// =============================================================================================

void EMissionD03::OnVehicleArrived(EGenericObject* vehicle) {
  (void)vehicle;
  State& s = mState;
  // Once the hint has played the count is left alone, so later arrivals do not drive it further
  // down.
  if (s.flags[kHint02Played]) return;
  --s.vehiclesToArrive;
  // Only the step to exactly 0 plays the hint: with three vehicles noted, the third arrival does
  // it.
  if (s.vehiclesToArrive == 0) PlayHintOnce(kHint02Played, "HINT_M03D_02");
}

void EMissionD03::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  State& s = mState;
  // Most flags set here silence the hint timer of the same row in kD03HintTimers: a player who has
  // already given the command is not told about it. Each is only ever set in this method, never
  // cleared.
  bool* f = s.flags;
  const EPerson* person = ToPerson(unit);
  const bool diver = person != nullptr && person->IsDiver();
  // Stays 0 without a unit. Persons are kept out of the vehicle cases by the added test for a null
  // person.
  const int32_t unitType = unit != nullptr ? unit->GetVehicleFunctionType() : 0;
  const int32_t targetId = target != nullptr ? target->GetId() : -1;
  // Counts for a vehicle of function type 12 or for a diver. For a diver the second flag is set
  // here as well, so the general PickUp case further down has nothing left to do.
  if (!f[kW01PickedUp] && D03Named(command, "PickUp") && targetId >= 0 && targetId == s.w01 &&
      ((person == nullptr && unitType == 12) || diver)) {
    f[kW01PickedUp] = true;
    if (diver) f[kDiverPickedUp] = true;
  }
  if (!f[kScientistFireAttacked] && D03Named(command, "Extinguish") && D03Contains(s.burningHouses, targetId))
    f[kScientistFireAttacked] = true;
  if (!f[kAnyExtinguishing] && D03Named(command, "Extinguish")) f[kAnyExtinguishing] = true;
  if (!f[kJumpPadUsed] && D03Named(command, "UseJumppad") && targetId >= 0 && targetId == s.openHouse)
    f[kJumpPadUsed] = true;
  if (!f[kInstalled] && D03Named(command, "Install") && person == nullptr && unitType == 2) f[kInstalled] = true;
  if (!f[kDummyPickedUp] && D03Named(command, "Pickup") && targetId >= 0 && targetId == s.dummy)
    f[kDummyPickedUp] = true;
  if (!f[kDogSent] && D03Named(command, "SendDog")) f[kDogSent] = true;
  // The target is the object lying on someone and not the person, so the link has to be followed;
  // lifting an object without a linked person does not count.
  if (!f[kCraneLift] && D03Named(command, "LiftWithCrane") && target != nullptr && target->GetKind() == AK_OBJECT &&
      ToPerson(target->FindLinkedObject()) != nullptr)
    f[kCraneLift] = true;
  // Shears on the cable car are kept apart: they set kTramCut below, so the hint about shears
  // elsewhere still plays.
  if (!f[kShearsUsed] && D03Named(command, "UseShears") && target != nullptr && targetId != s.tram)
    f[kShearsUsed] = true;
  if (!f[kRopeUsed] && D03Named(command, "LiftWithRope") && D03Contains(s.ropePersons, targetId)) f[kRopeUsed] = true;
  if (!f[kTramCut] && D03Named(command, "UseShears") && targetId >= 0 && targetId == s.tram) f[kTramCut] = true;
  if (!f[kDiverPickedUp] && D03Named(command, "PickUp") && diver) f[kDiverPickedUp] = true;
  if (!f[kDive] && D03Named(command, "Dive") && person != nullptr) f[kDive] = true;
}

namespace {

// A hint timer: its hint, the flag that silences it, the music level it sets (below 0 none) and
// its reminder timer (null for none; a hint with a reminder leaves its flag clear).
struct D03HintTimer {
  const char* timer;
  const char* hint;
  int flag;
  float music;
  const char* reminder;
  int reminderTime;
};

// A row's flag has two uses: the player's action sets it to silence the hint, and a hint without a
// reminder sets it itself after playing. To add a hint, its timer also has to be started
// somewhere, as StartTimers does for most of these.
constexpr D03HintTimer kD03HintTimers[] = {
    {"hint03Timer", "HINT_M03D_03", EMissionD03::kW01PickedUp, 0.3f, nullptr, 0},
    {"hint04Timer", "HINT_M03D_04", EMissionD03::kScientistFireAttacked, 0.3f, nullptr, 0},
    {"hint05Timer", "HINT_M03D_05", EMissionD03::kJumpPadUsed, 0.3f, nullptr, 0},
    {"hint06Timer", "HINT_M03D_06", EMissionD03::kW02Jumped, 0.3f, nullptr, 0},
    {"hint08Timer", "HINT_M03D_08", EMissionD03::kInstalled, -1.0f, nullptr, 0},
    {"hint09Timer", "HINT_M03D_09", EMissionD03::kDummyPickedUp, -1.0f, nullptr, 0},
    {"hint10Timer", "HINT_M03D_10", EMissionD03::kDogSent, -1.0f, nullptr, 0},
    {"hint11Timer", "HINT_M03D_11", EMissionD03::kCraneLift, -1.0f, "hint11RepeatTimer", EMissionD03::kHint11Repeat},
    {"hint12Timer", "HINT_M03D_12", EMissionD03::kShearsUsed, -1.0f, "hint12RepeatTimer", EMissionD03::kHint12Repeat},
    {"hint13Timer", "HINT_M03D_13", EMissionD03::kRopeUsed, -1.0f, nullptr, 0},
    {"hint14Timer", "HINT_M03D_14", EMissionD03::kAnyExtinguishing, -1.0f, nullptr, 0},
    {"hint17Timer", "HINT_M03D_17", EMissionD03::kTramCut, 0.1f, nullptr, 0},
    {"hint18Timer", "HINT_M03D_18", EMissionD03::kDiverPickedUp, -1.0f, nullptr, 0},
    {"hint19Timer", "HINT_M03D_19", EMissionD03::kDive, -1.0f, "hint19RepeatTimer", EMissionD03::kHint19Repeat},
};

}  // namespace

void EMissionD03::OnTimer(const char* name, float seconds) {
  (void)seconds;
  State& s = mState;
  if (D03Named(name, "WS01Timer")) {
    // The timer forces the scene only if the person is still waiting; after a rescue the event is
    // used up without effect.
    if (!s.rescued[kW01]) StartW01Scene();
    return;
  }
  if (D03Named(name, "WS02Timer")) {
    if (!s.rescued[kW02]) StartW02Scene();
    return;
  }
  // Scene timers get the first look, and a name they have handled does not reach the hint table.
  if (OnSceneTimer(name)) return;
  OnHintTimer(name);
}

void EMissionD03::OnHintTimer(const char* name) {
  State& s = mState;
  for (const D03HintTimer& row : kD03HintTimers) {
    if (D03Named(name, row.timer)) {
      // The action came before the timer ran out, so neither the hint nor its music change nor its
      // reminder happens.
      if (s.flags[row.flag]) return;
      PlayHint(row.hint);
      if (row.music >= 0.0f) SetMusicLevel(row.music);
      if (row.reminder == nullptr) {
        s.flags[row.flag] = true;
      } else {
        // For hint11Timer this plays the hint and then starts hint11RepeatTimer. The flag stays
        // clear so that the reminder can go on until a crane lift sets kCraneLift.
        mTimers.Add(row.reminder, 0, s.times[row.reminderTime]);
        mTimers.Restart(row.reminder);
      }
      return;
    }
    if (row.reminder != nullptr && D03Named(name, row.reminder)) {
      // The reminder ends itself: the action only sets the flag, and the next time the timer fires
      // it is removed instead of playing the hint.
      if (s.flags[row.flag])
        mTimers.Remove(row.reminder);
      else
        PlayHint(row.hint);
      return;
    }
  }
}

// =============================================================================================
// Reinforcements, crews and deaths
// =============================================================================================

bool EMissionD03::CountDown(int32_t& counter) {
  // True only on the step from 1 to 0. Starting at 2, the first call gives false, the second true,
  // and later calls go on below zero and give false. A limit tuned to 0 never triggers.
  const int32_t before = counter--;
  return before == 1;
}

void EMissionD03::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  bool* f = s.flags;
  // 1.
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kHint00Played, "HINT_M03D_00");
  // 2.
  if (person->IsDoctor() && CountDown(s.doctors) && !f[kInjuredDoctors]) {
    f[kInjuredDoctors] = true;
    PlayHint("HINT_M03D_SUPPLY_07");
    DispatchVehicleOfType(21);
  }
  // 3.
  if (person->IsParamedic() && CountDown(s.paramedics) && !f[kInjuredParamedics]) {
    f[kInjuredParamedics] = true;
    PlayHint("HINT_M03D_SUPPLY_08");
    DispatchVehicleOfType(24);
  }
  // 4.
  if ((person->IsDogLeader() || person->IsRescueDog()) && !f[kInjuredDog]) {
    f[kInjuredDog] = true;
    PlayHint("HINT_M03D_SUPPLY_09");
    DispatchVehicleOfType(23);
  }
  // 5.
  if (person->IsFirefighter() && CountDown(s.firefighters) && !f[kInjuredFirefighters]) {
    f[kInjuredFirefighters] = true;
    PlayHint("HINT_M03D_SUPPLY_10");
    DispatchVehicleOfType(7);
  }
  // 6.
  if (person->IsDiver() && !f[kInjuredDiver]) {
    f[kInjuredDiver] = true;
    PlayHint("HINT_M03D_SUPPLY_11");
    DispatchVehicleOfType(7);
    // Asks for a different crew: OnVehicleCreated reads this for the next vehicle of type 7, which
    // is also the type sent for injured firefighters.
    s.diverCrewWanted = true;
  }
}

void EMissionD03::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  bool* f = mState.flags;
  if (!vehicle->IsCivil()) PlayHintOnce(kWreckAnySquad, "HINT_M03D_01");
  const int32_t type = vehicle->GetVehicleFunctionType();
  struct Row {
    int flag;
    bool applies;
    const char* hint;
    int32_t dispatch;
  };
  // The types do not overlap, so at most one row applies to a wreck. Carrier and load share a
  // flag: after a wrecked type 12 has sent a 13, losing a loaded 13 sends no second one. An empty
  // carrier matches no row.
  const Row rows[] = {{kWreck20, type == 20, "HINT_M03D_SUPPLY_01", 20},
                      {kWreck7, type == 7, "HINT_M03D_SUPPLY_02", 7},
                      {kWreck8, type == 8, "HINT_M03D_SUPPLY_03", 8},
                      {kWreckBoat, type == 12 || (type == 13 && D03CarriesLoad(*vehicle)), "HINT_M03D_SUPPLY_04", 13},
                      {kWreckLoader, type == 100 || (type == 101 && D03CarriesLoad(*vehicle)), "HINT_M03D_SUPPLY_05",
                       101},
                      {kWreck1, type == 1, "HINT_M03D_SUPPLY_06", 1}};
  for (const Row& row : rows) {
    if (!row.applies || f[row.flag]) continue;
    f[row.flag] = true;
    PlayHint(row.hint);
    DispatchVehicleOfType(row.dispatch);
  }
}

void EMissionD03::OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) {
  if (vehicle == nullptr || vehicle->GetVehicleFunctionType() != 7) return;
  State& s = mState;
  const bool crewFlag = D03PrototypeCrewFlag(*vehicle);
  if (!s.diverCrewWanted) {
    // The crew is replaced only when the prototype has no transports of its own; otherwise the
    // list passed in is left as it came.
    if (!crewFlag) crew = {BLString("FIREFIGHTER"), BLString("FIREFIGHTER"), BLString("DIVER")};
    return;
  }
  // For the diver's replacement the usual crew is dropped whole. A prototype with transports gets
  // one diver, any other gets an empty list.
  crew.clear();
  if (crewFlag) crew.emplace_back("DIVER");
  // The request holds for one vehicle; the next of type 7 gets its normal crew again.
  s.diverCrewWanted = false;
}

void EMissionD03::OnPersonDied(EPerson* person) {
  State& s = mState;
  const int32_t deaths = GetCounter("Person deaths");
  if (!s.flags[kHint16Played] && deaths >= s.hint16Deaths) PlayHintOnce(kHint16Played, "HINT_M03D_16");
  // Only the reason is recorded here. UpdateObjectives turns it into the failing result on its
  // next run, provided the objectives are on.
  if (deaths >= s.failedNumDeadPersons) s.failReason = kFailTooManyDeaths;
  if (person != nullptr && s.w03 >= 0 && person->GetId() == s.w03) StartW03Scene();
}

void EMissionD03::OnPersonHealthBelow10(EPerson* person) {
  (void)person;
  // The flag guards the music as well as the hint, so a second person in danger does not raise the
  // level again after UpdateObjectives has calmed it.
  if (mState.flags[kHint15Played]) return;
  PlayHintOnce(kHint15Played, "HINT_M03D_15");
  SetMusicLevel(0.2f);
}

bool EMissionD03::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)object;
  (void)fireObject;
  // Ignition is never refused: every path returns true. The question is used as a moment to look
  // whether all the listed houses are burning.
  const State& s = mState;
  if (!s.objectivesOn || s.burningHouses.empty()) return true;
  for (int32_t id : s.burningHouses) {
    const EGenericObject* house = D03Find(id);
    // One house that is not burning, or is no longer found, is enough to leave without the scene.
    // The houses are judged as they stand at the time of the call.
    if (house == nullptr || !house->IsBurning()) return true;
  }
  StartW03Scene();
  return true;
}

// =============================================================================================
// Rescues
// =============================================================================================

void EMissionD03::RescueFromVehicle(const EVehicle& vehicle) {
  State& s = mState;
  const std::vector<int32_t>& seats = vehicle.GetTransported();
  // W02 is left out because that rescue is counted when the jump onto the pad ends, in
  // OnActionEnd.
  for (const auto& [scene, id] : {std::pair{kW01, s.w01}, std::pair{kW03, s.w03}}) {
    // An earlier rescue is skipped, so the same person riding in another vehicle or returning to
    // base does not play the hint twice.
    if (s.rescued[scene] || id < 0) continue;
    for (int32_t seated : seats) {
      if (seated != id) continue;
      s.rescued[scene] = true;
      PlayHint("HINT_M03D_07");
      break;
    }
  }
}

int32_t EMissionD03::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  // Class names are compared exactly, with case, unlike commands and timer names.
  if (std::strcmp(className, "EActionReturnToBase") == 0) {
    if (const EVehicle* vehicle = ToVehicle(info->owner)) RescueFromVehicle(*vehicle);
    return 0;
  }
  if (std::strcmp(className, "EActionEnterCar") == 0) {
    EGenericObject* target = info->GetObject(1);
    // The target may be given as an object or only as an id in the same slot; the id is looked up
    // when the object is null.
    if (target == nullptr) target = D03Find(info->GetInt(1));
    if (const EVehicle* vehicle = ToVehicle(target)) RescueFromVehicle(*vehicle);
    return 0;
  }
  if (std::strcmp(className, "EActionJumpOnPad") == 0) {
    if (info->owner != nullptr && s.w02 >= 0 && info->owner->GetId() == s.w02 && !s.rescued[kW02]) {
      s.rescued[kW02] = true;
      // Besides counting the rescue, this silences hint06Timer if it has not fired yet.
      s.flags[kW02Jumped] = true;
      PlayHint("HINT_M03D_07");
    }
    return 0;
  }
  if (std::strcmp(className, "EActionInstall") == 0) {
    // Leaving here also skips the zone release below, so an installation that ends after the dummy
    // was picked up does neither.
    if (s.flags[kDummyPickedUp]) return 0;
    // Any installation starts the dummy's hint; the pontoon layer's opens zone 2.
    mTimers.Add("hint09Timer", 1, s.times[kHint09Time]);
    mTimers.Restart("hint09Timer");
    if (info->owner != nullptr && ToPerson(info->owner) == nullptr && info->owner->GetVehicleFunctionType() == 2)
      ReleaseZones(1);
    return 0;
  }
  if (std::strcmp(className, "EActionLetDownOnRope") == 0) {
    UpdateRopePersons();
    return 0;
  }
  if (std::strcmp(className, "EActionDive") == 0) {
    OnDiveEnd(*info);
    return 0;
  }
  if (std::strcmp(className, "EActionUseEquipment") == 0) {
    const EPerson* person = ToPerson(info->owner);
    EGenericObject* target = info->GetObject(1);
    if (target == nullptr) target = D03Find(info->GetInt(1));
    if (person != nullptr && person->GetEquipment() == 2 && target != nullptr && target->GetId() == s.tram) {
      s.tramDoorOpen = true;
      // The level is sent only when it differs from 0, so music that is already calm is not set
      // again.
      if (mMusicLevel != 0.0f) SetMusicLevel(0.0f);
      s.tramCutting = false;
    }
  }
  return 0;
}
