/*
 * Runs one mission from map load to result. StartMission reads the tuning values, sorts the map's
 * objects by name into lists of ids in State, adds the timers and starts the intro flight. From
 * then on State::stage tells which camera scene is running, and the revealed, attackStarted and
 * phaseTwo flags tell how far the story has got. The scoring hooks record injuries, deaths, fires
 * and wrecks in State, and UpdateObjectives turns them into objectives, a fail reason or the end
 * of the mission. State holds ids rather than pointers, so State::Visit can save it and later
 * lookups cope with objects that are gone.
 */
#include "game/mission_scripts/mission_kalen03.h"
#include "game/mission_scripts/mission_kalen03_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/anim_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_grid.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

namespace kalen03 {

// A null on either side is no match, and that includes two nulls. The comparison ignores letter
// case, so map names may be written either way.
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0; }

// Unlike SameName and HasPrefix this search is case-sensitive: "Obj_Fire_Camp" does not contain
// "obj_fire_camp".
bool Contains(const char* name, const char* part) {
  return name != nullptr && part != nullptr && std::strstr(name, part) != nullptr;
}

// The name may be null but the prefix may not, since its length is taken without a test. A name
// shorter than the prefix is refused first; "Konvoi_03" matches "konvoi" because its first six
// characters are equal when case is ignored.
bool HasPrefix(const char* name, const char* prefix) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(prefix);
  if (std::strlen(name) < length) return false;
  const BLString head(BLString(name).Left(static_cast<int>(length)));
  return BLAnsiCompareNoCase(head.GetText(), prefix) == 0;
}

void SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// The id -1 stands for "no object" throughout the mission state. It gives null, as does a missing
// scene, so callers test the result instead of the id.
EGenericObject* ObjectById(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

EPerson* PersonById(int32_t id) { return ToPerson(ObjectById(id)); }

// An injury state of 0 or below counts as healthy; from 1 upwards the person is treated as
// injured.
bool IsHealthy(const EPerson& person) { return person.GetInjuryState() < 1; }

}  // namespace kalen03

namespace {

// Reads a signed count of entries of at least `smallest` bytes; a count the file cannot hold
// fails the archive.
void Kalen03Count(MissionRecord& record, int32_t& count, int smallest, const char* what) {
  // When saving, this call writes the count and the function returns on the next test; the checks
  // below concern loaded counts alone.
  record.Int(count);
  if (!record.IsReading()) return;
  BLArchive& archive = record.GetArchive();
  if (archive.HasFailed()) {
    count = 0;
    return;
  }
  // The limit is the whole file's size divided by the smallest entry, so a 1200-byte file can hold
  // at most 100 entries of 12 bytes. The count is set to zero on failure so that the caller's
  // assign does not allocate for a corrupt number and its loop does not run.
  if (count < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(archive.GetFileSize() / smallest)) {
    BLConsolePrintf("?EMissionKalen03: %d %s do not fit the file", count, what);
    archive.SetFailed();
    count = 0;
  }
}

}  // namespace

// The position in this table is the timer's index. AddTimers pairs each name with the duration at
// the same position of its own table, so a new timer must go into both at the same place. The text
// is also the key by which mTimers finds a timer, which is why it has to be unique.
const char* const EMissionKalen03::kTimerNames[kTimerCount] = {
    "Hint02TimeDefuseBombs",
    "Hint03TimeDefuseBombs2",
    "Hint04TimeDefuseBombs3",
    "Hint05SendSEKDrone",
    "Hint10BlockedConvoi",
    "Hint11UseCrane",
    "Hint12HealWithDoc",
    "Hint16StartExtinguish",
    "Timer_Countdown",
    "showbombexplosiontimer",
    "BombDefuseTimer",
    "bombfail",
    "TimeAttackerStartAttack",
    "RocketShooterIdleTime",
    "RocketShooterIdleCutsineTimer",
    "action01",
    "action02",
    "action03",
    "action04",
    "action05",
    "action06",
    "action07",
    "startfire",
    "action_worker",
    "CamShakeStartTime",
    "mod:Audio/FX/destruction/explosion05.wav",
    "mod:Audio/FX/destruction/traincrash02.wav",
    "camerawait",
    "blackbars",
    "camerawaitafter",
};

// =============================================================================================
// Save data
// =============================================================================================

void EMissionKalen03::State::Visit(MissionRecord& record) {
  // 1.
  for (std::vector<int32_t>& wave : waves) record.IntVector(wave);
  // One function serves both directions: each call writes the field when saving and fills it when
  // loading. The order of the calls is therefore the file layout, and moving, adding or dropping
  // one makes existing saves read wrongly.
  record.IntVector(convoy);
  record.IntVector(sceneOne);
  record.IntVector(sceneTwo);
  record.IntVector(sceneTwoBurn);
  // 2. Person, timer and path: 12 bytes at the least.
  int32_t count = static_cast<int32_t>(extremists.size());
  Kalen03Count(record, count, 12, "extremists");
  // The vector is resized before the loop so that loading has records to fill. When saving it is
  // left as it is, and the loop writes the existing records.
  if (record.IsReading()) extremists.assign(static_cast<size_t>(count), ExtremistRecord{});
  for (ExtremistRecord& extremist : extremists) {
    record.Int(extremist.personId);
    record.Float(extremist.timer);
    record.Int(extremist.pathId);
  }
  // 3.
  record.IntVector(campFires);
  record.IntVector(drillingFires);
  record.IntVector(civilWorkers);
  record.Int(teleportAwayId);
  record.Int(teleportToId);
  for (std::vector<int32_t>& zones : wheelZones) record.IntVector(zones);
  // 4. Person and rate: 8 bytes at the least.
  count = static_cast<int32_t>(savedRates.size());
  Kalen03Count(record, count, 8, "saved rates");
  if (record.IsReading()) savedRates.assign(static_cast<size_t>(count), SavedRate{});
  for (SavedRate& saved : savedRates) {
    record.Int(saved.personId);
    record.Float(saved.rate);
  }
  // 5.
  for (int32_t& id : bombs) record.Int(id);
  for (int32_t& id : engineers) record.Int(id);
  for (int32_t* id : {&droneTargetId, &spareId, &startCutsceneTriggerId, &escapeTriggerId, &terroristId,
                      &terroristPathId, &rocketId, &rocketPathId, &launcherId})
    record.Int(*id);
  // 6.
  for (std::vector<int32_t>* list :
       {&rocketTrail, &rocketTrail2, &rocketTargetExplosion, &wheelBefore, &wheelAction, &wheelAfter})
    record.IntVector(*list);
  record.Int(houseId);
  for (std::vector<int32_t>* list : {&carAction, &carAfter, &treeBefore, &treeAction, &actionWorkers, &rocketDebris})
    record.IntVector(*list);
  for (std::vector<int32_t>& list : effects) record.IntVector(list);
  // 7.
  for (float* value : {&shooterIdle, &shooterAiming, &slowMotionSpeed, &sceneTwoSlowMotionSpeed, &blackScreen,
                       &wheelDelay, &houseDelay, &hint02Time, &hint03Time, &hint04Time, &hint05Time})
    record.Float(*value);
  record.Int(hint09InjuredWorkers);
  for (float* value : {&hint11Time, &hint12Time, &hint16Time}) record.Float(*value);
  record.Int(hint17CampFires);
  record.Int(hint19DrillingFires);
  for (float* value :
       {&bombPartFailTime, &bombDefuseTime, &attackerStartTime, &attackInterval, &countdown, &shooterIdleTime})
    record.Float(*value);
  // 8.
  for (bool& flag : hints) record.Bool(flag);
  for (bool& flag : spareFlags) record.Bool(flag);
  for (bool* flag : {&objective3ProgressGiven, &objective5ProgressGiven, &objective3bPlayed, &objective3cPlayed,
                     &success, &revealed, &attackStarted, &convoyReleased, &secondPhaseBegun, &phaseTwo})
    record.Bool(*flag);
  // 9.
  for (int32_t* value : {&failReason, &bombsDefused, &injuredWorkers, &numKilledAttacker, &extremistsHandled})
    record.Int(*value);
  record.Float(damageAgainstWorker);
  for (bool* flag : {&objective3Added, &civilianDied, &squadDied, &achievementEligible}) record.Bool(*flag);
  record.Int(blockedConvoyPosition);
  record.Int(progress);
  record.Bool(objective5Added);
  record.Bool(bombFailure);
  record.Int(maxBurningCampFires);
  record.Int(maxBurningDrillingFires);
  for (bool* flag :
       {&failCampFires, &failDrillingFires, &failNoMedic, &failTransports, &failEscaped, &terroristInVehicle})
    record.Bool(*flag);
  record.Int(failedInjuredWorker);
  record.Int(spareInt);
  record.Int(failedInjuredCivil);
  record.Bool(ambulanceReplacementSent);
  record.Int(injuredFirefighters);
  // 10. Each flight by its own write and read.
  for (EMissionCameraFlight& flight : flights) {
    // The flights work on the archive directly and not through the record, so a failure found
    // earlier has to stop the loop here.
    if (!record.IsGood()) break;
    if (record.IsReading())
      flight.Read(record.GetArchive());
    else
      flight.Write(record.GetArchive());
  }
  // 11.
  record.Int(stage);
  record.Float(shakeDuration);
  record.Float(shakeStrength);
}

EMissionKalen03::EMissionKalen03() = default;

// The base mission's data comes first in the archive, followed by this mission's State. A failure
// in either part is reported as false.
bool EMissionKalen03::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

// State::Visit does not carry the supply hints, so they are set again after a successful load,
// just as StartMission sets them. When reading fails the function leaves before that step.
bool EMissionKalen03::SerializeFrom(BLArchive& archive) {
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  SetSupplyHints();
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionKalen03::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  GetMissionHost().ShowDerrickProgress(mState.progress);
  ReadTuning();
  CollectMapObjects();
  SetSupplyHints();
  AddTimers();
  mState.countdown = mState.bombPartFailTime;
  GetMissionHost().ShowDerrickProgress(mState.progress);
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  mState.flights[kFlightStart].Start(true);
  mState.stage = kStageIntro;
}

// Where a value is stored decides whether it is saved: those read into State travel with the save
// through Visit, while those read into Tuning do not. Moving a value from one to the other
// therefore also changes the save layout.
void EMissionKalen03::ReadTuning() {
  Tuning& t = mTuning;
  State& s = mState;
  ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("Hint02TimeDefuseBombs", s.hint02Time),
       MissionTuning::Float("Hint03TimeDefuseBombs2", s.hint03Time),
       MissionTuning::Float("Hint04TimeDefuseBombs3", s.hint04Time),
       MissionTuning::Float("Hint05SendSEKDrone", s.hint05Time),
       MissionTuning::Int("Hint09NumInjuredWorker", s.hint09InjuredWorkers),
       MissionTuning::Float("Hint10TimeConvoyBlockedBeforeHint", t.hint10Time),
       MissionTuning::Float("Hint11UseCrane", s.hint11Time), MissionTuning::Float("Hint12HealWithDoc", s.hint12Time),
       MissionTuning::Float("Hint16StartExtinguish", s.hint16Time),
       MissionTuning::Int("Hint17NumFireObjects", s.hint17CampFires),
       MissionTuning::Int("Hint19NumFireDrillObjects", s.hint19DrillingFires),
       MissionTuning::Float("BombPartFailTime", s.bombPartFailTime),
       MissionTuning::Float("BombDefuseTime", s.bombDefuseTime),
       MissionTuning::Float("BombShowExplosionTime", t.bombShowExplosionTime),
       MissionTuning::Float("RocketShooterIdleTime", s.shooterIdleTime),
       MissionTuning::Float("CutSceneScene2_ShooterIdle", s.shooterIdle),
       MissionTuning::Float("CutSceneScene2_ShooterAming", s.shooterAiming),
       MissionTuning::Float("TimeAttackerStartAttack", s.attackerStartTime),
       MissionTuning::Int("NumKilledAttacker", s.numKilledAttacker),
       MissionTuning::Float("DamageAgainstWorker", s.damageAgainstWorker),
       MissionTuning::Float("CutSceneStart_CameraSpeedInMeters", t.startCameraSpeed),
       MissionTuning::Float("CutSceneScene2_CameraSpeedInMeters", t.wheelCameraSpeed),
       MissionTuning::Float("CutSceneScene2_Goto_CSIM", t.rocketCameraSpeed),
       MissionTuning::Float("CutSceneSlowMotionSpeed", s.slowMotionSpeed),
       MissionTuning::Float("CutSceneScene2_SlowMotionSpeed", s.sceneTwoSlowMotionSpeed),
       MissionTuning::Float("CutSceneScene2_ShowShooterTime", t.showShooterTime),
       MissionTuning::Float("CutSceneScene2_WaitAfterTime", t.waitAfterTime),
       MissionTuning::Float("CutSceneScene2_blackscreen", s.blackScreen),
       MissionTuning::Float("CutSceneScene2_effect1", t.effects[0]),
       MissionTuning::Float("CutSceneScene2_effect2", t.effects[1]),
       MissionTuning::Float("CutSceneScene2_effect3", t.effects[2]),
       MissionTuning::Float("CutSceneScene2_effect4", t.effects[3]),
       MissionTuning::Float("CutSceneScene2_effect5", t.effects[4]),
       MissionTuning::Float("CutSceneScene2_effect6", t.effects[5]),
       MissionTuning::Float("CutSceneScene2_effect7", t.effects[6]),
       MissionTuning::Float("CutSceneScene2_StartBurning", t.startBurning),
       MissionTuning::Float("CutSceneScene2_ActionWorkerFleeTime", t.actionWorkerFleeTime),
       MissionTuning::Float("CutSceneScene2_DelayActionWheelAnimation", s.wheelDelay),
       MissionTuning::Float("CutSceneScene2_DelayActionHouseAnimation", s.houseDelay),
       MissionTuning::Float("CutSceneScene2_Sound_ConvoyHitWheel", t.soundConvoyHitWheel),
       MissionTuning::Float("CutSceneScene2_Sound_WheelOnGround", t.soundWheelOnGround),
       MissionTuning::Float("CutSceneScene2_CamShake_starttime", t.camShakeStartTime),
       MissionTuning::Float("CutSceneScene2_CamShake_Strength", s.shakeStrength),
       MissionTuning::Float("CutSceneScene2_CamShake_Duration", s.shakeDuration),
       MissionTuning::Int("FailedInjuredWorker", s.failedInjuredWorker),
       MissionTuning::Int("NumMaxBurningFireObjects", s.maxBurningCampFires),
       MissionTuning::Int("NumMaxBurningFireDrillObjects", s.maxBurningDrillingFires),
       MissionTuning::Int("FailedInjuredCivil", s.failedInjuredCivil)});
  // The three flights with paths get their values with the keys (skip and flag cleared).
  const struct {
    Flight flight;
    const char* path;
    float value1;
    float value2;
  } flights[] = {{kFlightStart, "start", t.startCameraSpeed, 0.0f},
                 {kFlightWheel, "wheel", t.wheelCameraSpeed, t.wheelCameraSpeed},
                 {kFlightRocket, "rocket", t.rocketCameraSpeed, t.rocketCameraSpeed}};
  for (const auto& row : flights) {
    EMissionCameraFlight& flight = s.flights[row.flight];
    flight.path = BLString(row.path);
    flight.value1 = row.value1;
    flight.value2 = row.value2;
    flight.skip = false;
    flight.flag = false;
  }
}

void EMissionKalen03::AddTimers() {
  const Tuning& t = mTuning;
  const State& s = mState;
  // The black bars run 2 less than the black screen, but a black screen of 2 or less gives them a
  // fixed 1. A setting of 5 gives 3, and a setting of 1.5 gives 1.
  const float blackBars = s.blackScreen > 2.0f ? s.blackScreen - 2.0f : 1.0f;
  // Listed in the order of kTimerNames, three to a row. The array's size does not reveal a missing
  // entry: the last ones would become 0 and those after the gap would shift to the wrong timers.
  const float durations[kTimerCount] = {
      s.hint02Time,         s.hint03Time,          s.hint04Time,
      s.hint05Time,         t.hint10Time,          s.hint11Time,
      s.hint12Time,         s.hint16Time,          1.0f,
      t.bombShowExplosionTime, 1.0f,               s.bombPartFailTime,
      s.attackerStartTime,  s.shooterIdleTime,     s.shooterIdle,
      t.effects[0],         t.effects[1],          t.effects[2],
      t.effects[3],         t.effects[4],          t.effects[5],
      t.effects[6],         t.startBurning,        t.actionWorkerFleeTime,
      t.camShakeStartTime,  t.soundConvoyHitWheel, t.soundWheelOnGround,
      t.showShooterTime,    blackBars,             t.waitAfterTime,
  };
  for (int i = 0; i < kTimerCount; ++i) mTimers.Add(kTimerNames[i], i == kTimerCountdown ? 0 : 1, durations[i]);
  // These five run from the start of the mission, intro included. The others are added here and
  // wait for the scene or event that restarts them.
  for (int i : {kTimerHint02, kTimerHint03, kTimerHint04, kTimerCountdown, kTimerBombFail})
    mTimers.Restart(kTimerNames[i]);
}

// Goes through the scene once and keeps ids of what the mission needs later. Generic objects pass
// through CollectObject's rules; virtual objects, triggers and the rocket path are matched here by
// name. A name that the map lacks leaves its id or list as it was.
void EMissionKalen03::CollectMapObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node))
    if (node->mValue != nullptr) CollectObject(*node->mValue);
  // The convoy list was filled in registry order, so it is put in name order here. The sort is
  // stable: vehicles with the same name keep the order in which they were found.
  std::stable_sort(s.convoy.begin(), s.convoy.end(), &EMissionKalen03::CompareByName);
  const ActorRegistry& virtuals = scene->mVirtualObjects;
  for (auto* node = virtuals.First(); node != nullptr; node = virtuals.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    const BLString narrow = actor->GetName();
    const char* name = narrow.GetText();
    if (kalen03::SameName(name, "teleport_away"))
      s.teleportAwayId = actor->GetId();
    else if (kalen03::SameName(name, "teleport_to"))
      s.teleportToId = actor->GetId();
    else if (kalen03::SameName(name, "b_wheel_s1"))
      s.wheelZones[0].push_back(actor->GetId());
    else if (kalen03::SameName(name, "b_wheel_s2"))
      s.wheelZones[1].push_back(actor->GetId());
  }
  if (Actor* trigger = scene->FindTriggerByName("startcutscene")) s.startCutsceneTriggerId = trigger->GetId();
  if (Actor* trigger = scene->FindTriggerByName("escape")) s.escapeTriggerId = trigger->GetId();
  // The rocket's path carries only the rocket the mission puts on it: no spawn point sends
  // traffic along it.
  if (Actor* path = scene->FindPathByNonEmptyName(u"rocketpath")) {
    s.rocketPathId = path->GetId();
    if (auto* rocketPath = dynamic_cast<EPath*>(path)) rocketPath->mSpawnPath = false;
  }
}

// Sorts one object by its name. The rule table gives it at most one special role, then a second
// group of tests runs for each object, so one object can stand in a role list and also in a fire,
// scene or worker list.
void EMissionKalen03::CollectObject(Actor& actor) {
  State& s = mState;
  const BLString narrow = actor.GetName();
  const char* name = narrow.GetText();
  const size_t length = std::strlen(name);
  const int32_t id = actor.GetId();
  EGenericObject* object = kalen03::ObjectById(id);
  EPerson* person = ToPerson(&actor);
  // Hides the actor and marks it with OF_HIDDEN as well. Whoever brings such an object back has to
  // undo both, as ActivateExtremist does with Show and ClearFlag.
  auto hideWithFlag = [&]() {
    actor.Hide();
    if (object != nullptr) object->SetFlag(OF_HIDDEN);
  };
  // Adds the id as a side effect of a successful match. In a chain joined by || the first match
  // ends the evaluation, so the id goes into one list, and a branch with an empty body has already
  // done its work in the condition.
  auto listed = [&](const char* listName, std::vector<int32_t>& list) {
    if (!kalen03::SameName(name, listName)) return false;
    list.push_back(id);
    return true;
  };
  // The rule table: the first rule that matches decides.
  bool matched = true;
  char numbered[32];
  int bomb = -1;
  int effect = -1;
  // Names count from 01 and the arrays from 0: "bomb03" gives index 2, and "action01" in the next
  // loop gives effect list 0.
  for (int i = 0; i < kBombCount; ++i) {
    std::snprintf(numbered, sizeof(numbered), "bomb%02d", i + 1);
    if (kalen03::SameName(name, numbered)) bomb = i;
  }
  for (int i = 0; i < kEffectListCount; ++i) {
    std::snprintf(numbered, sizeof(numbered), "action%02d", i + 1);
    if (kalen03::SameName(name, numbered)) effect = i;
  }
  bool extremist = false;
  for (int i = 0; i < kExtremistCount; ++i) {
    std::snprintf(numbered, sizeof(numbered), "extremist%02d", i + 1);
    if (kalen03::SameName(name, numbered)) extremist = true;
  }
  // Matches any six characters followed by "_pfx01" or "_pfx02", which makes 12 in total. The
  // length has to be tested first, because name + 6 would point past the end of a shorter name.
  const bool effectObject = length == 12 && (kalen03::SameName(name + 6, "_pfx01") || kalen03::SameName(name + 6, "_pfx02"));
  // Accepts the bare name or the name behind three more characters, 3 + 11 = 14. "s2_scene2_burn"
  // matches this way, and because it also starts with "s2" it is listed in sceneTwo and hidden
  // further down.
  const bool sceneTwoBurn =
      kalen03::SameName(name, "scene2_burn") || (length == 14 && kalen03::SameName(name + 3, "scene2_burn"));
  if (listed("w1", s.waves[0]) || listed("w2", s.waves[1]) || listed("w3", s.waves[2])) {
  } else if (kalen03::HasPrefix(name, "konvoi")) {
    s.convoy.push_back(id);
    actor.Hide();
  } else if (sceneTwoBurn) {
    s.sceneTwoBurn.push_back(id);
  } else if (bomb >= 0) {
    s.bombs[bomb] = id;
    if (object != nullptr) object->mSelectable = true;
  } else if (extremist && person != nullptr) {
    AddExtremist(*person);
  } else if (effectObject) {
    actor.Hide();
  } else if (kalen03::SameName(name, "cutscene_terrorist")) {
    s.terroristId = id;
    // The path's id is stored next to the person's, so that the scene can find both again from
    // State, also after a load.
    if (object != nullptr && object->mPath != nullptr) s.terroristPathId = object->mPath->GetId();
    hideWithFlag();
    if (person != nullptr) person->SetRole(PRT_CIVILIAN, true);
  } else if (kalen03::SameName(name, "cutscene_rocket")) {
    s.rocketId = id;
    actor.Hide();
  } else if (kalen03::SameName(name, "cutscene_rocketlauncher")) {
    s.launcherId = id;
    hideWithFlag();
  } else if (listed("cutscene_rockettrail", s.rocketTrail) || listed("cutscene_rockettrail2", s.rocketTrail2) ||
             listed("cutscene_rockettargetexplosion", s.rocketTargetExplosion)) {
    actor.Hide();
  } else if (listed("wheel_before", s.wheelBefore)) {
  } else if (listed("wheel_action", s.wheelAction) || listed("car_action", s.carAction)) {
    if (object != nullptr) object->PauseAnimations();
    actor.Hide();
  } else if (listed("wheel_after", s.wheelAfter) || listed("car_after", s.carAfter)) {
    actor.Hide();
  } else if (kalen03::SameName(name, "house_action")) {
    s.houseId = id;
  } else if (listed("tree_before", s.treeBefore)) {
  } else if (listed("tree_action", s.treeAction)) {
    actor.Hide();
  } else if (kalen03::HasPrefix(name, "action_worker")) {
    s.actionWorkers.push_back(id);
    actor.Hide();
  } else if (effect >= 0) {
    s.effects[effect].push_back(id);
    if (object != nullptr) {
      object->StopEffects();
      object->StartEffects();
    }
    actor.Hide();
  } else if (listed("rocketdebris", s.rocketDebris)) {
    actor.Hide();
  } else if (person != nullptr && person->IsEngineer()) {
    // The first two engineers found fill the two slots and further ones are ignored. An engineer
    // whose name matched an earlier rule does not reach this branch.
    if (s.engineers[0] == -1)
      s.engineers[0] = id;
    else if (s.engineers[1] == -1)
      s.engineers[1] = id;
  } else {
    matched = false;
  }
  (void)matched;
  // The tests that every object passes, whatever rule matched.
  if (kalen03::Contains(name, "obj_fire_camp")) s.campFires.push_back(id);
  if (kalen03::Contains(name, "obj_fire_drilling")) s.drillingFires.push_back(id);
  if (kalen03::HasPrefix(name, "s1")) {
    s.sceneOne.push_back(id);
  } else if (kalen03::HasPrefix(name, "s2")) {
    // Objects of the second scene stay hidden until it begins. The life drain of its persons is
    // set to 0 for that time, so that waiting costs them nothing, and savedRates keeps the old
    // value with the id so that it can be put back.
    s.sceneTwo.push_back(id);
    hideWithFlag();
    if (person != nullptr) {
      s.savedRates.push_back({id, person->mInjuredLifeDrain});
      person->mInjuredLifeDrain = 0.0f;
    }
  }
  if (person != nullptr && IsCivilWorker(*person)) s.civilWorkers.push_back(id);
}

// Takes an extremist out of play until the attack. The path's id must be read before SetPath
// detaches the path, because ActivateExtremist uses that id to give it back. Behaviour 13 set here
// is replaced by 12 on activation.
void EMissionKalen03::AddExtremist(EPerson& person) {
  const int32_t pathId = person.mPath != nullptr ? person.mPath->GetId() : -1;
  mState.extremists.push_back({person.GetId(), 0.0f, pathId, false});
  person.Hide();
  person.SetFlag(OF_HIDDEN);
  person.SetBehaviour(13);
  person.SetPath(nullptr, true, 0.0f, false);
}

// Compares byte by byte, so numbers in names sort as text: "konvoi10" comes before "konvoi2",
// whereas "konvoi02" comes before "konvoi10". An id without an object counts as an empty name and
// sorts to the front.
bool EMissionKalen03::CompareByName(int32_t first, int32_t second) {
  const EGenericObject* a = kalen03::ObjectById(first);
  const EGenericObject* b = kalen03::ObjectById(second);
  const BLString nameA = a != nullptr ? a->GetName() : BLString();
  const BLString nameB = b != nullptr ? b->GetName() : BLString();
  return std::strcmp(nameA.GetText(), nameB.GetText()) < 0;
}

// The prototype's name decides, not the object's name on the map. The match is exact and
// case-sensitive, and a person without a prototype is no worker.
bool EMissionKalen03::IsCivilWorker(const EPerson& person) const {
  const Prototype* prototype = person.GetPrototype();
  if (prototype == nullptr) return false;
  const BLString name = prototype->mName.ToNarrow();
  for (const char* worker : kCivilWorkerPrototypes)
    if (std::strcmp(name.GetText(), worker) == 0) return true;
  return false;
}

void EMissionKalen03::SetSupplyHints() {
  for (const SupplyRow& row : kSupplyRows) {
    SetSupplyHint(row.key, BLString(row.hint).ToWide());
    // kKeepThreshold marks a column that the row leaves alone. It serves for the threshold and for
    // the vehicle type alike, so neither may use that number as a real value.
    if (row.threshold != kKeepThreshold) SetSupplyThreshold(row.key, row.threshold);
    if (row.vehicleType != kKeepThreshold) SetSupplyVehicleType(row.key, row.vehicleType);
  }
}

// Returns an empty label on every path; the work lies in the side effects. Each call for an
// existing vehicle files a supply request for its type.
BLString EMissionKalen03::GetVehicleLabel(EGenericObject* vehicle) {
  if (vehicle == nullptr) return BLString();
  const int32_t type = vehicle->GetVehicleTypeCode();
  RequestSupply(type);
  // Types 8 and 200 share one supply. With a count of 1 for each the sum is 2, so the hint stored
  // for type 8 plays, one vehicle of type 8 is dispatched, and both counts are reset so that the
  // next request starts from nothing.
  if ((type == 8 || type == 200) && GetSupplyCount(200) + GetSupplyCount(8) > 1) {
    PlayHint(GetSupplyHint(8).ToNarrow().GetText());
    DispatchVehicleOfType(8);
    ResetSupplyCount(8);
    ResetSupplyCount(200);
  }
  return BLString();
}

// =============================================================================================
// Tick, intro and the extremists' activation
// =============================================================================================

void EMissionKalen03::Tick() {
  EMission::Tick();
  // The ambush is updated between the reveal and the attack. Once attackStarted is set, the attack
  // is updated whatever revealed says, and before the reveal neither runs.
  if (mState.revealed && !mState.attackStarted)
    UpdateAmbush();
  else if (mState.attackStarted)
    UpdateAttack();
  // The derrick window stays open (the host opens it when it is closed).
  GetMissionHost().ShowDerrickProgress(mState.progress);
}

// Each flight ends in this same callback, so the stage alone decides what follows. The stage must
// be set when a flight is started, and with any other stage the end of a move is ignored.
void EMissionKalen03::OnCameraMoveFinished() {
  // The intro's end and the flight to the bomb that goes off; the flights of the escape and
  // rocket scenes come with those scenes.
  if (mState.stage == kStageIntro)
    EndIntro();
  else if (mState.stage == kStageBombFlight)
    StartBombExplosionScene();
  else if (mState.stage == kStageEscape)
    ShowConvoy();
  else if (mState.stage == kStageRocket)
    mTimers.Restart(kTimerNames[kTimerCameraWaitAfter]);
}

void EMissionKalen03::EndIntro() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // Leaving the intro stage unlocks two things that wait for kStageNone: UpdateObjectives may now
  // report a failure, and IsShowAllowed may release vehicle waves.
  s.stage = kStageNone;
  mObjectives.AddWithCounts(kObjective01, 0, kBombCount);
  // The bombs go off a while after the countdown: its end is the mission's own failure.
  for (int32_t id : s.bombs)
    if (EGenericObject* bomb = kalen03::ObjectById(id))
      bomb->PushAction<EActionBomb>(APM_REPLACE, s.bombPartFailTime + 100.0f, 1);
  GetMissionHost().ShowMouseCursor();
}

// The pointer leads into the extremists vector and is valid until that vector changes. Null means
// that the person is not one of the recorded extremists.
EMissionKalen03::ExtremistRecord* EMissionKalen03::FindExtremist(int32_t personId) {
  for (ExtremistRecord& extremist : mState.extremists)
    if (extremist.personId == personId) return &extremist;
  return nullptr;
}

// With a person, that one alone is activated and attackStarted stays false, so the full attack can
// still come later. With null the full attack begins: hint, music, progress and each recorded
// extremist. Once it has begun, further calls do nothing, so the progress step is given once.
void EMissionKalen03::StartAttack(EPerson* person) {
  State& s = mState;
  if (s.attackStarted) return;
  if (person != nullptr) {
    ActivateExtremist(person);
    return;
  }
  s.attackStarted = true;
  PlayHint("M03_tvkalen_hint07");
  kalen03::SetMusicLevel(0.1f);
  AddProgress(kProgressStep);
  // By identifier: an activation may change the records' persons.
  std::vector<int32_t> ids;
  for (const ExtremistRecord& extremist : s.extremists) ids.push_back(extremist.personId);
  for (int32_t id : ids) ActivateExtremist(kalen03::PersonById(id));
}

// Injured persons and those in a vehicle or container are left alone, so someone already arrested
// or carried off does not get up and fight. A person without a record, or whose path is gone, is
// still armed and set to behaviour 12, but gets no path.
void EMissionKalen03::ActivateExtremist(EPerson* person) {
  if (person == nullptr || !kalen03::IsHealthy(*person) || person->GetVehicleId() >= 0 || person->IsInContainer())
    return;
  person->Show();
  person->ClearFlag(OF_HIDDEN);
  person->mSelectable = false;
  if (const ExtremistRecord* extremist = FindExtremist(person->GetId())) {
    EScene* scene = EScene::Get();
    auto* path = scene != nullptr && extremist->pathId != -1 ? dynamic_cast<EPath*>(scene->FindPath(extremist->pathId))
                                                              : nullptr;
    if (path != nullptr) person->SetPath(path, true, 0.0f, false);
  }
  person->PushAction<EActionEquipWeapon>(APM_REPLACE, true);
  person->SetBehaviour(12);
}

// Silences the music once no extremist is at large. One who is healthy, on foot, outside a
// container and not linked is enough to keep it playing. In phase two the level is left to other
// code.
void EMissionKalen03::UpdateCalmMusic() {
  if (mState.phaseTwo) return;
  for (const ExtremistRecord& extremist : mState.extremists) {
    const EPerson* person = kalen03::PersonById(extremist.personId);
    if (person != nullptr && kalen03::IsHealthy(*person) && person->GetVehicleId() < 0 && !person->IsInContainer() &&
        !person->IsLinked())
      return;
  }
  kalen03::SetMusicLevel(0.0f);
}

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMissionKalen03::AddProgress(int32_t percent) {
  mState.progress += percent;
  GetMissionHost().ShowDerrickProgress(mState.progress);
}

// The flag is part of State and so is saved, which keeps a hint from playing again after a load.
// Setting the flag directly, as OnLiftedWithCrane does, suppresses the hint.
void EMissionKalen03::PlayHintOnce(Hint flag, const char* textId) {
  if (mState.hints[flag]) return;
  mState.hints[flag] = true;
  PlayHint(textId);
}

// An id whose object no longer exists counts as not burning.
int32_t EMissionKalen03::CountBurning(const std::vector<int32_t>& ids) const {
  int32_t burning = 0;
  for (int32_t id : ids)
    if (const EGenericObject* object = kalen03::ObjectById(id); object != nullptr && object->IsBurning()) ++burning;
  return burning;
}

// Returns 0 while the mission goes on, 1 for success and 2 for failure. It may be called
// repeatedly: messages and progress steps are guarded by flags in State, while the objective
// counts are computed afresh each time.
int32_t EMissionKalen03::UpdateObjectives() {
  State& s = mState;
  // 1.
  if (!s.phaseTwo) {
    // An extremist counts as handled while sitting in a vehicle; one on foot or no longer in the
    // scene counts as gone. With two such records the objective shows kExtremistCount - 2. After
    // phase two begins the figure is frozen.
    int32_t gone = 0;
    for (const ExtremistRecord& extremist : s.extremists) {
      const EPerson* person = kalen03::PersonById(extremist.personId);
      if (person == nullptr || person->GetVehicleId() < 0) ++gone;
    }
    s.extremistsHandled = kExtremistCount - gone;
    mObjectives.SetCurrent(kObjective02, s.extremistsHandled);
    if (s.extremistsHandled >= kExtremistCount) mObjectives.SetSolved(kObjective02, true);
  }
  if (s.bombFailure) {
    // 3.
    s.failReason = 8;
  } else {
    // 2.
    const int32_t total = GetCounter("Person injuries") + (s.phaseTwo ? 6 : 0);
    const int32_t injured = GetCounter("Injured Persons");
    mObjectives.SetCurrent(kObjective03, total - injured);
    mObjectives.SetTarget(kObjective03, total);
    // Before phase two the objective appears with the first injury. After that it swings between
    // two states: solved when nobody is injured, and taken out and added anew when someone is
    // injured again.
    if (!s.objective3Added && !s.phaseTwo) {
      if (total > 0) {
        mObjectives.AddWithCounts(kObjective03, 0, injured);
        s.objective3Added = true;
        PlaySupervisorMessage("M03_tvkalen_superv_obj03");
      }
    } else if (mObjectives.IsSolved(kObjective03)) {
      if (injured > 0) {
        mObjectives.Remove(kObjective03);
        mObjectives.AddWithCounts(kObjective03, 0, injured);
        if (!s.objective3cPlayed) {
          PlaySupervisorMessage("M03_tvkalen_superv_obj03c");
          s.objective3cPlayed = true;
          // Each of the two messages clears the other's flag, so they can alternate as the
          // objective is solved and reopened, but neither is repeated while the state stays the
          // same.
          s.objective3bPlayed = false;
        }
      }
    } else if (injured == 0) {
      mObjectives.SetSolved(kObjective03, true);
      if (!s.objective3bPlayed) {
        PlaySupervisorMessage("M03_tvkalen_superv_obj03b");
        s.objective3bPlayed = true;
        s.objective3cPlayed = false;
      }
      if (!s.objective3ProgressGiven) {
        s.objective3ProgressGiven = true;
        AddProgress(kProgressStep);
      }
    }
    // All three burning counters must be zero together. The progress step is given once, even if
    // fires break out later and are put out again.
    if (s.phaseTwo && GetCounter("Burning Vehicles") + GetCounter("Burning Objects") + GetCounter("Burning Houses") == 0) {
      mObjectives.SetSolved(kObjective05, true);
      if (!s.objective5ProgressGiven) {
        s.objective5ProgressGiven = true;
        AddProgress(kProgressStep);
      }
      kalen03::SetMusicLevel(0.0f);
    }
    // Later lines override earlier ones.
    if (s.civilianDied) s.failReason = 1;
    if (s.squadDied) s.failReason = 2;
    if (s.failTransports) s.failReason = 3;
    if (s.failNoMedic) s.failReason = 4;
    if (s.failCampFires) s.failReason = 5;
    if (s.failDrillingFires) s.failReason = 6;
    // The same count of injured workers is measured against two limits. failedInjuredCivil applies
    // in both phases, failedInjuredWorker before phase two alone, and where both are reached
    // reason 9 replaces 7.
    if (s.injuredWorkers >= s.failedInjuredCivil) s.failReason = 7;
    if (!s.phaseTwo && s.injuredWorkers >= s.failedInjuredWorker) s.failReason = 9;
    if (s.failEscaped) s.failReason = 10;
  }
  // 4. Failures wait for the end of a cut-scene and of the achievement popup.
  MissionAchievements& achievements = GetMissionAchievements();
  // Failure is tested before success, so it wins when both hold. While a scene or popup holds it
  // back, the reason stays in State and a later call reports it.
  if (s.failReason > 0 && !achievements.IsPopupShown() && s.stage == kStageNone) {
    kalen03::SetMusicLevel(0.4f);
    return 2;
  }
  // 5-6.
  if (s.success) return 1;
  // Solved objectives are not enough in the first phase, since phase two brings further work.
  if (!s.phaseTwo || !mObjectives.AllSolved()) return 0;
  // 7.
  if (s.achievementEligible && !achievements.IsAchieved(kAchievement)) {
    achievements.Unlock(kAchievement);
    achievements.ShowPopup(kAchievement);
  }
  // The progress window waits until the achievement popup is closed; until then each call ends
  // here and the mission stays open.
  if (achievements.IsPopupShown()) return 0;
  kalen03::SetMusicLevel(0.5f);
  // The window opens once a game (its continue button ends the mission).
  if (!mProgressWindowOpened) {
    mProgressWindowOpened = true;
    GetMissionHost().ShowKalenProgress(2);
  }
  return 0;
}

// Reasons 1 to 10 have a text key with two digits: reason 3 gives "M03_tvkalen_fail03". Anything
// else, including 0 for no failure, gives "UNKNOWN".
BLWString EMissionKalen03::GetFailReasonText() {
  const int32_t reason = mState.failReason;
  if (reason < 1 || reason > 10) return BLWString(u"UNKNOWN");
  char text[32];
  std::snprintf(text, sizeof(text), "M03_tvkalen_fail%02d", reason);
  return BLString(text).ToWide();
}

// Several reasons share a message, so the numbers do not run alongside the fail reasons: 2 to 4
// share text 02, 5 and 6 share text 03, while 9 uses 07 and 10 uses 06.
BLWString EMissionKalen03::GetSupervisorFailText() {
  const char* text = "UNKNOWN";
  switch (mState.failReason) {
    case 1: text = "M03_tvkalen_superv_fail01"; break;
    case 2:
    case 3:
    case 4: text = "M03_tvkalen_superv_fail02"; break;
    case 5:
    case 6: text = "M03_tvkalen_superv_fail03"; break;
    case 7: text = "M03_tvkalen_superv_fail04"; break;
    case 8: text = "M03_tvkalen_superv_fail05"; break;
    case 9: text = "M03_tvkalen_superv_fail07"; break;
    case 10: text = "M03_tvkalen_superv_fail06"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

BLWString EMissionKalen03::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                                   float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Fires left burning outrank the rating: ten in either list give this comment even with a top
  // score. Nine in each list do not, because the lists are counted separately.
  if (CountBurning(mState.campFires) >= 10 || CountBurning(mState.drillingFires) >= 10)
    return BLWString(u"M03_tvkalen_superv_end02");
  // In double precision: a single-precision 0.9 lies just below 0.9.
  if (static_cast<double>(totalRating) >= 0.9) return BLWString(u"M03_tvkalen_superv_end01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Scoring hooks
// =============================================================================================

void EMissionKalen03::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  const int role = person->GetRoleType();
  if (role == PRT_SQUAD) {
    mState.squadDied = true;
  } else if (role != PRT_GANGSTER) {
    UpdateCalmMusic();
    mState.civilianDied = true;
  }
}

void EMissionKalen03::OnPersonInjured(EPerson* person) {
  State& s = mState;
  // After the bomb failure the result is settled, so further injuries no longer change the counts
  // or call for help.
  if (person == nullptr || s.bombFailure) return;
  UpdateCalmMusic();
  if (IsCivilWorker(*person)) {
    ++s.injuredWorkers;
    if (s.injuredWorkers == s.hint09InjuredWorkers) PlayHintOnce(kHint09, "M03_tvkalen_hint09");
  }
  if (person->GetRoleType() == PRT_SQUAD) {
    // An injured squad member sets off the full attack if the extremists are revealed and the
    // convoy has not been released. StartAttack ignores the call if the attack is already running.
    if (s.revealed && !s.convoyReleased) StartAttack(nullptr);
    // The counter goes up for firefighters alone, because the role is tested first. The fifth
    // injury takes it from 4 to 5, sends a replacement and brings it back to 0, so the next
    // replacement comes after five more.
    if (person->IsFirefighter() && ++s.injuredFirefighters >= 5) {
      s.injuredFirefighters -= 5;
      DispatchVehicleOfType(7);
      PlayHint("M03_tvkalen_hint_nachschub_04");
    }
    // A gangster who accompanies the injured squad member is activated on his own, without
    // starting the attack of the whole group.
    if (!s.phaseTwo && person->mCompanionID > 0) {
      EPerson* companion = kalen03::PersonById(person->mCompanionID);
      if (companion != nullptr && companion->GetRoleType() == PRT_GANGSTER) ActivateExtremist(companion);
    }
    PlayHintOnce(kHint00, "M03_tvkalen_hint00");
  }
  if (mObjectives.Find(kObjective03) != nullptr && mObjectives.IsSolved(kObjective03))
    mObjectives.SetSolved(kObjective03, false);
  // A healthy doctor and a healthy paramedic must remain while anyone is injured.
  bool doctor = false;
  bool paramedic = false;
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const EPerson* other = ToPerson(node->mValue);
      if (other == nullptr || other == person || !kalen03::IsHealthy(*other)) continue;
      doctor = doctor || other->IsDoctor();
      paramedic = paramedic || other->IsParamedic();
    }
  }
  if ((!doctor || !paramedic) && GetCounter("Injured Persons") > 0) {
    // The first shortage sends a replacement of vehicle type 24. The next injury that finds one of
    // the two roles still missing sets failNoMedic, which is fail reason 4.
    if (!s.ambulanceReplacementSent) {
      s.ambulanceReplacementSent = true;
      DispatchVehicleOfType(24);
      PlayHint("M03_tvkalen_hint_nachschub_05");
    } else {
      s.failNoMedic = true;
    }
  }
}

// Hits of type 2 alone matter here, and one on any person costs the achievement. A civil worker
// also takes the extra injury set by damageAgainstWorker.
void EMissionKalen03::OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) {
  if (person == nullptr || source == nullptr || type != 2) return;
  mState.achievementEligible = false;
  if (!IsCivilWorker(*person)) return;
  PlayHintOnce(kHint08, "M03_tvkalen_hint08");
  person->AddInjury(2, mState.damageAgainstWorker, -1, true);
}

void EMissionKalen03::OnPersonHealthBelow15(EPerson* person) {
  (void)person;
  if (mState.phaseTwo) PlayHintOnce(kHint12Health, "M03_tvkalen_hint12");
}

// While persons are injured, at least one intact vehicle of function type 24 and one of type 22
// must remain, otherwise fail reason 3 follows. The vehicle just wrecked is left out of the
// search, whether or not it is already marked as wrecked. There is no replacement as there is for
// the medics.
void EMissionKalen03::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  if (vehicle->GetVehicleTypeCode() == 2) PlayHintOnce(kHint01, "M03_tvkalen_hint01");
  bool ambulance = false;
  bool transport = false;
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      const EVehicle* other = ToVehicle(node->mValue);
      if (other == nullptr || other == vehicle || other->IsWrecked()) continue;
      ambulance = ambulance || other->GetFunctionType() == 24;
      transport = transport || other->GetFunctionType() == 22;
    }
  }
  if ((!ambulance || !transport) && GetCounter("Injured Persons") > 0) mState.failTransports = true;
}

void EMissionKalen03::OnVehicleArrived(EGenericObject* vehicle) {
  const EVehicle* arrived = ToVehicle(vehicle);
  if (arrived != nullptr && arrived->mNoAutoDeploy) PlayHint("HINT_M11_SUPPLY_06");
}

void EMissionKalen03::OnLiftedWithCrane(EGenericObject* object) {
  (void)object;
  // Marks the hint as already played, so that PlayHintOnce stays silent for someone who has used
  // the crane.
  mState.hints[kHint11] = true;
}

// Allows each ignition with a valid object and fire, and uses the request to keep score. The count
// is taken from the objects burning at that moment: reaching the hint number plays a hint,
// reaching the maximum sets the flag for fail reason 5 or 6. After the bomb failure fires spread
// without being scored.
bool EMissionKalen03::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  if (object == nullptr || fireObject == nullptr) return false;
  State& s = mState;
  if (s.bombFailure) return true;
  const BLString narrow = object->GetName();
  const char* name = narrow.GetText();
  if (kalen03::Contains(name, "obj_fire_camp")) {
    const int32_t burning = CountBurning(s.campFires);
    if (burning == s.hint17CampFires) PlayHintOnce(kHint17, "M03_tvkalen_hint17");
    if (burning == s.maxBurningCampFires) s.failCampFires = true;
  }
  if (kalen03::Contains(name, "obj_fire_drilling")) {
    // A single fire at the drilling site costs the achievement, whereas camp fires do not.
    s.achievementEligible = false;
    const int32_t burning = CountBurning(s.drillingFires);
    PlayHintOnce(kHint18, "M03_tvkalen_hint18");
    if (burning == s.hint19DrillingFires) PlayHintOnce(kHint19, "M03_tvkalen_hint19");
    if (burning == s.maxBurningDrillingFires) s.failDrillingFires = true;
  }
  // The first fire from any object adds the fire objective, not just one from the two named
  // groups.
  if (!s.objective5Added) {
    s.objective5Added = true;
    mObjectives.Add(kObjective05);
  }
  return true;
}

bool EMissionKalen03::IsShowAllowed(int32_t objectId) {
  State& s = mState;
  // Waves 1 and 2 are held back until the reveal and the start of the second phase. Objects of
  // wave 0, and those in no wave, are not looked for and may be shown at once.
  for (int wave : {1, 2}) {
    std::vector<int32_t>& list = s.waves[wave];
    auto found = std::find(list.begin(), list.end(), objectId);
    if (found == list.end()) continue;
    const bool due = wave == 1 ? s.revealed : s.secondPhaseBegun;
    if (!due || s.stage != kStageNone) return false;
    // Its own wait first, then the next request shows it.
    if (EGenericObject* vehicle = kalen03::ObjectById(objectId)) {
      const EVehicle* asVehicle = ToVehicle(vehicle);
      // The first request after the wave is due is still refused, but it queues the vehicle's own
      // start delay and takes the id off the list. The next request no longer finds the id and is
      // allowed. An object that is not a vehicle waits 0.
      vehicle->PushAction<EActionWait>(APM_APPEND, asVehicle != nullptr ? asVehicle->mStartDelay : 0.0f);
    }
    list.erase(found);
    return false;
  }
  return true;
}

// Squad members qualify in any case, civilians when their prototype makes them a civil worker.
// Gangsters and other civilians do not.
bool EMissionKalen03::IsPersonAttractable(EPerson* person) {
  if (person == nullptr) return false;
  const int role = person->GetRoleType();
  return role == PRT_SQUAD || (role == PRT_CIVILIAN && IsCivilWorker(*person));
}

