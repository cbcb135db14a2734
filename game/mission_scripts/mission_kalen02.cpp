/*
 * Runs one mission from setup to result text. StartMission reads the tuning file into mState,
 * fills the cloud and spark lists from objects found by name and then starts the intro flight,
 * which needs the path and speed just read. Saving and loading both pass mState through
 * State::Visit; loading then works out the derrick percentage again from the restored phases. Tick
 * keeps the derrick window showing that percentage and handles contamination in game phase 1.
 * UpdateObjectives checks failures before fires and injured persons, and the reason it stores
 * selects the failure texts.
 */
#include "game/mission_scripts/mission_kalen02.h"

#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/missions/mission_services.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

namespace {

constexpr float kKalen02UnitsPerMetre = 50.0f;

// A null on either side counts as no match, even when both are null.
bool Kalen02Exact(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

bool Kalen02Contains(const char* name, const char* part) {
  return name != nullptr && std::strstr(name, part) != nullptr;
}

void Kalen02SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// A stored count: a negative one, or one the file cannot hold with entries of at least
// `smallestEntry` bytes, fails the archive.
int32_t Kalen02Count(MissionRecord& record, size_t current, int smallestEntry, const char* what) {
  // When writing, the current size is stored and returned unchanged. When reading, a failure
  // returns 0, so the caller sizes its list to nothing instead of to a damaged number.
  int32_t count = static_cast<int32_t>(current);
  record.Int(count);
  if (!record.IsReading()) return count;
  BLArchive& archive = record.GetArchive();
  if (archive.HasFailed()) return 0;
  // The whole file's size is used, not what is left of it, so this is only an upper bound: with
  // 800 bytes and entries of 8, a count of 100 passes and 101 fails. It keeps a damaged count from
  // causing a huge allocation.
  if (count < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(archive.GetFileSize() / smallestEntry)) {
    BLConsolePrintf("?EMissionKalen02: %d %s do not fit the file", count, what);
    archive.SetFailed();
    return 0;
  }
  return count;
}

}  // namespace

// =============================================================================================
// Names
// =============================================================================================

BLString EMissionKalen02::CloudName(int index) { return BLString::FromFormat("gasfountain%02d_cloud", index + 1); }

// Takes a number from 1 on, unlike CloudName, which takes an index from 0 on: CloudPathName(1) and
// CloudName(0) both carry "01".
BLString EMissionKalen02::CloudPathName(int number) {
  return BLString::FromFormat("gasfountain%02d_cloud_path", number);
}

// Pads to two digits by hand: 7 gives "funkenflug07" and 12 gives "funkenflug12".
BLString EMissionKalen02::SparkSetName(int number) {
  return BLString::FromFormat("funkenflug%s%d", number < 10 ? "0" : "", number);
}

// =============================================================================================
// Save data
// =============================================================================================

void EMissionKalen02::State::Visit(MissionRecord& record) {
  // 1-2.
  record.Int(stepThreshold);
  // The same calls serve reading and writing, so their order is the layout of the save data.
  // Moving, adding or dropping one changes what existing saves are read as.
  record.Int(gamePhase);
  record.Float(magmaStartTime);
  for (int32_t* value : {&burningDigging, &burningCamp, &injuredFirefighters, &injuredDoctors, &injuredParamedics})
    record.Int(*value);
  // 3-4.
  for (CameraShake& shake : shakes) {
    record.Float(shake.duration);
    record.Float(shake.strength);
    record.Float(shake.start);
    record.Bool(shake.active);
  }
  record.Bool(firePlaneReady);
  record.Float(firePlaneTime);
  // 5-6. The flights in their own form: skip, second flag, path, speed.
  for (FlightRecord& flight : flights) {
    record.Bool(flight.skip);
    record.Bool(flight.second);
    record.String(flight.path);
    record.Float(flight.speed);
  }
  record.Int(cutscenePhase);
  // 7-9.
  record.Int(failureReason);
  for (int32_t& limit : failLimits) record.Int(limit);
  for (bool* flag : {&civilianDied, &squadMemberDied, &medicMissing, &ambulanceLost}) record.Bool(*flag);
  for (float& time : lavaTimes) record.Float(time);
  record.Float(cloudDistance);
  record.Float(cloudDelay);
  record.Float(contaminationLifeDrain);
  record.Float(contaminatedLifeFactor);
  // 10. Object and path identifier (4 + 4 bytes with their tags at the least).
  const int32_t cloudCount = Kalen02Count(record, clouds.size(), 8, "cloud entries");
  // When reading, the list gets its stored length before the loop, which then fills each entry in
  // place; when writing it must stay as it is.
  if (record.IsReading()) clouds.assign(static_cast<size_t>(cloudCount), CloudEntry{});
  for (CloudEntry& entry : clouds) {
    record.Int(entry.objectId);
    record.Int(entry.pathId);
  }
  // 11.
  const int32_t contaminatedCountStored = Kalen02Count(record, contaminated.size(), 4, "contaminated persons");
  // -1 is only a filler until the loop below reads the stored identifiers.
  if (record.IsReading()) contaminated.assign(static_cast<size_t>(contaminatedCountStored), -1);
  for (int32_t& id : contaminated) record.Int(id);
  // 12-13.
  record.Bool(contaminationMessageArmed);
  record.Int(contaminatedCount);
  record.Bool(objective2Added);
  record.Int(injuredCivilians);
  for (bool* flag : {&contaminatedDelivered, &objective2MessageGiven, &achievementBlocked, &campIgnited,
                     &diggingIgnited, &ignitionInGamePhase2})
    record.Bool(*flag);
  // 14-15.
  for (bool& flag : hintPlayed) record.Bool(flag);
  record.Float(hint04Time);
  record.Float(sparkTime);
  // 16. Three strings and a flag (4 bytes at the least).
  const int32_t sparkCount = Kalen02Count(record, sparks.size(), 4, "spark records");
  if (record.IsReading()) sparks.assign(static_cast<size_t>(sparkCount), SparkRecord{});
  for (SparkRecord& spark : sparks) {
    // Four bytes is a low minimum for such a record, so a wrong count can pass the check and still
    // run past the data; the loop then ends at the first failure.
    if (!record.IsGood()) break;
    record.String(spark.name);
    record.String(spark.effect);
    record.String(spark.target);
    record.Bool(spark.active);
  }
  // 17.
  record.Bool(success);
}

EMissionKalen02::EMissionKalen02() = default;

bool EMissionKalen02::SerializeTo(BLArchive& archive) {
  // The base class's data comes first in the archive, and nothing of this mission is written if
  // that fails.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMissionKalen02::SerializeFrom(BLArchive& archive) {
  // A failed read returns before the members below are touched.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // Makes the first UpdateObjectives after loading skip its injury part once, as it does in the
  // tick of an injury.
  mInjuredThisTick = true;
  // SetSupplyHints returns at once without this flag, so it has to be set before the call.
  mSupplyHintsDue = true;
  SetSupplyHints();
  // Derived from the restored phases and objectives, so it can only follow the read.
  mDerrickProgress = ProgressOfState();
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionKalen02::StartMission() {
  // 1-2.
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  GetMissionHost().ShowDerrickProgress(mDerrickProgress);
  // 3-4.
  ReadTuningAndPrepare();
  // 5.
  mTimers.Add(kTimerFirePlane, 1, mState.firePlaneTime);
  // 6.
  SetProgress(0);
  // 7.
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  // The path and speed come from ReadTuningAndPrepare, which is why the flight starts only now.
  // When it ends, the phase set below tells that it was the intro.
  StartFlight(kFlightCutscene, true);
  mState.cutscenePhase = kPhaseIntro;
}

bool EMissionKalen02::ReadTuningAndPrepare() {
  State& s = mState;
  // Starts from the current hold time, so that SetHoldTime below puts the same value back if the
  // file does not supply one.
  float truckWait = GetTrafficHold().GetHoldTime();
  const bool opened = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("TimeIsFirePlaneReady", s.firePlaneTime),
       MissionTuning::Int("MissionStep1To2", s.stepThreshold),
       MissionTuning::Float("CameraShake_GoToGasFountain_Duration", s.shakes[kShakeToGasFountain].duration),
       MissionTuning::Float("CameraShake_GoToGasFountain_Strength", s.shakes[kShakeToGasFountain].strength),
       MissionTuning::Float("CameraShake_GasFountain_Duration", s.shakes[kShakeGasFountain].duration),
       MissionTuning::Float("CameraShake_GasFountain_Strength", s.shakes[kShakeGasFountain].strength),
       MissionTuning::Float("CameraShake_Lava_Duration", s.shakes[kShakeLava].duration),
       MissionTuning::Float("CameraShake_Lava_Strength", s.shakes[kShakeLava].strength),
       MissionTuning::Int("Fail_MaxDiggingObjBurn", s.failLimits[kLimitDigging]),
       MissionTuning::Int("Fail_MaxCampObjBurn", s.failLimits[kLimitCamp]),
       MissionTuning::Int("Fail_MaxInjuredCivil", s.failLimits[kLimitCivilians]),
       MissionTuning::Float("Hint_04_Time", s.hint04Time)});
  // Without the file only the fixed steps run: no supply hints, no flights' names, no clouds, no
  // prepared objects and no spark sets.
  if (!opened) return false;
  // Added only after the read because its delay comes from the file; it runs from the mission's
  // start.
  mTimers.Add(kTimerHint04, 1, s.hint04Time);
  mTimers.Restart(kTimerHint04);
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("TimeShakeLava_Start", s.lavaTimes[kLavaStart]),
                     MissionTuning::Float("TimeShakeLava_StartFireEffect", s.lavaTimes[kLavaFireEffect]),
                     MissionTuning::Float("TimeShakeLava_StartBurnObj", s.lavaTimes[kLavaBurnObjects]),
                     MissionTuning::Float("TimeShakeLava_Stop", s.lavaTimes[kLavaStop]),
                     MissionTuning::Float("TimeStartSecoundMagmaFountainSFX", s.lavaTimes[kLavaSecondSound]),
                     MissionTuning::Float("TimeStart3rdPhase", s.magmaStartTime),
                     MissionTuning::Float("TimeTruckWaitTime", truckWait)});
  GetTrafficHold().SetHoldTime(truckWait);
  mSupplyHintsDue = true;
  SetSupplyHints();
  // A speed that the file does not supply stays 0. The array shares its index with kFlightPaths
  // and the state's flights, so the three have to keep the same order.
  float speeds[kFlightCount] = {};
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("CutSceneStart_CameraSpeedInMeters", speeds[kFlightCutscene]),
                     MissionTuning::Float("CutSceneGoToGasFountain_CameraSpeedInMeters", speeds[kFlightToGasFountain]),
                     MissionTuning::Float("CutSceneGasFountain_CameraSpeedInMeters", speeds[kFlightGasFountain]),
                     MissionTuning::Float("CutSceneGoToFountain_CameraSpeedInMeters", speeds[kFlightToFountains]),
                     MissionTuning::Float("CutSceneFountain_CameraSpeedInMeters", speeds[kFlightFountains])});
  for (int i = 0; i < kFlightCount; ++i) {
    s.flights[i].path = BLString(kFlightPaths[i]);
    s.flights[i].speed = speeds[i];
  }
  int32_t cloudPaths = 0;
  int32_t cloudCount = 0;
  float distanceMetres = 0.0f;
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Int("ToxicCloud_NumPath", cloudPaths),
                     MissionTuning::Int("ToxicCloud_NumCloud", cloudCount),
                     MissionTuning::Float("ToxicCloud_DelayTimer", s.cloudDelay),
                     MissionTuning::Float("ToxicCloud_Distance", distanceMetres),
                     MissionTuning::Float("ToxicCloud_PersonContaminationLifeDrain", s.contaminationLifeDrain),
                     MissionTuning::Float("ToxicCloud_PersonLife", s.contaminatedLifeFactor)});
  // The file gives metres, the state keeps scene units: 3 metres become 150.
  s.cloudDistance = distanceMetres * kKalen02UnitsPerMetre;
  if (cloudCount > kMaxNumbered) {
    BLConsolePrintf("?EMissionKalen02: ToxicCloud_NumCloud %d is more than the %d numbered clouds, %d kept",
                    cloudCount, kMaxNumbered, kMaxNumbered);
    cloudCount = kMaxNumbered;
  }
  // A zero or negative count gives an empty list; cast directly to size_t, a negative one would
  // become enormous.
  s.clouds.assign(cloudCount > 0 ? static_cast<size_t>(cloudCount) : 0u, CloudEntry{});
  // Has to follow the assignment above, because it looks for free entries in the cloud list and
  // fills them.
  PrepareObjects(cloudPaths);
  int32_t sparkSets = 0;
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("TreeParticleEffect_Time", s.sparkTime),
                     MissionTuning::Int("TreeParticleEffect_Num", sparkSets)});
  if (sparkSets > kMaxNumbered) {
    BLConsolePrintf("?EMissionKalen02: TreeParticleEffect_Num %d is more than the %d numbered spark sets, %d kept",
                    sparkSets, kMaxNumbered, kMaxNumbered);
    sparkSets = kMaxNumbered;
  }
  // The cap above bounds the set numbers from one side only; a zero or negative number needs no
  // check, as the loop from 1 then does not run.
  MakeSparkRecords(sparkSets);
  return true;
}

// The flag is not cleared here, so a later call while it is set applies the same rows again. A row
// with kKeepThreshold leaves the threshold alone, and a vehicle type is passed on only where it
// differs from the row's key.
void EMissionKalen02::SetSupplyHints() {
  if (!mSupplyHintsDue) return;
  for (const SupplyRow& row : kSupplyRows) {
    SetSupplyHint(row.key, BLString(row.hint).ToWide());
    if (row.threshold != kKeepThreshold) SetSupplyThreshold(row.key, row.threshold);
    if (row.vehicleType != row.key) SetSupplyVehicleType(row.key, row.vehicleType);
  }
}

// Every generic object of the scene is offered to PrepareObject, which picks by name; without a
// scene nothing is prepared and the cloud entries stay free.
void EMissionKalen02::PrepareObjects(int32_t cloudPaths) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node))
    if (node->mValue != nullptr) PrepareObject(*node->mValue, cloudPaths);
}

// Actors can be hidden directly, but stopping effects needs the generic object, which is looked up
// by identifier and may be null.
void EMissionKalen02::PrepareObject(Actor& actor, int32_t cloudPaths) {
  // Has to stay in scope for the whole method, since `name` points into its text.
  const BLString narrow = actor.GetName();
  const char* name = narrow.GetText();
  EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(actor.GetId()) : nullptr;
  // 1-2. The magma fountains' lava waits hidden, their effects stopped.
  if (Kalen02Exact(name, "fountain01_lava") || Kalen02Exact(name, "fountain02_lava")) {
    actor.Hide();
    return;
  }
  if (Kalen02Exact(name, "fountain01_pfx") || Kalen02Exact(name, "fountain02_pfx")) {
    if (object != nullptr) object->StopEffects();
  }
  // Ends the work for most names early. The magma fountains' effects also leave here, as
  // "fountain01_pfx" does not contain "gasfountain".
  if (!Kalen02Contains(name, "gasfountain")) return;
  // 3.1.
  if (Kalen02Exact(name, kGasFountainEffect)) {
    if (object != nullptr) object->StopEffects();
  }
  // 3.2. The first free cloud entry of the object's name.
  for (size_t i = 0; i < mState.clouds.size(); ++i) {
    CloudEntry& entry = mState.clouds[i];
    // An entry is free only while both identifiers are -1, so a second object of the same name
    // does not replace the first.
    if (entry.objectId != -1 || entry.pathId != -1) continue;
    if (!Kalen02Exact(CloudName(static_cast<int>(i)).GetText(), name)) continue;
    // The path choice divides by the number of paths: without paths the cloud gets none.
    if (cloudPaths <= 0) {
      BLConsolePrintf("?EMissionKalen02: ToxicCloud_NumPath is %d, %s drifts on no path", cloudPaths, name);
    } else if (scene != nullptr) {
      // Clouds share the paths in turn: with 3 paths, entries 0, 1 and 2 get paths 1, 2 and 3, and
      // entry 3 starts again at path 1. The branch above has already ruled out a division by zero.
      const int32_t k = static_cast<int32_t>(i % static_cast<size_t>(cloudPaths)) + 1;
      // If the path is not in the scene, pathId stays -1 and the cloud is still registered below.
      if (Actor* path = scene->FindPathByName(CloudPathName(k).ToWide().GetText())) entry.pathId = path->GetId();
    }
    // Set with or without a path; this is what marks the entry as taken.
    entry.objectId = actor.GetId();
    if (object != nullptr) object->StopEffects();
    break;
  }
}

// A set counts only if all three of its objects exist; set 7 needs "funkenflug07",
// "funkenflug07_target" and "funkenflug07_pfx". Incomplete sets are left out, so a position in the
// list need not match the set's number, and the record carries its names instead.
void EMissionKalen02::MakeSparkRecords(int32_t sparkSets) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (int32_t i = 1; i <= sparkSets; ++i) {
    SparkRecord spark;
    spark.name = SparkSetName(i);
    spark.target = BLString::FromFormat("%s_target", spark.name.GetText());
    spark.effect = BLString::FromFormat("%s_pfx", spark.name.GetText());
    if (scene->FindObjectByName(spark.name.GetText()) == nullptr ||
        scene->FindObjectByName(spark.target.GetText()) == nullptr ||
        scene->FindObjectByName(spark.effect.GetText()) == nullptr)
      continue;
    const ActorRegistry& objects = scene->mGenericObjects;
    for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
      // FindObjectByName yields a single object, so the registry is walked to stop the effects of
      // every object with this exact name.
      if (node->mValue == nullptr || !Kalen02Exact(node->mValue->GetName().GetText(), spark.effect.GetText())) continue;
      if (EGenericObject* effect = scene->FindGenericObject(node->mValue->GetId())) effect->StopEffects();
    }
    // Appends without emptying the list first, so a second call would add the same sets again.
    mState.sparks.push_back(std::move(spark));
  }
}

// =============================================================================================
// Tick, flights and cut-scenes
// =============================================================================================

void EMissionKalen02::Tick() {
  EMission::Tick();
  if (mState.gamePhase == 1) ContaminateNearClouds();
  // The derrick window stays open (the host opens it again when it was closed).
  GetMissionHost().ShowDerrickProgress(mDerrickProgress);
}

// Copies the stored record into a flight of its own, so the state keeps only plain values that can
// be saved. opensCutscene is passed on to Start; the intro gives true.
void EMissionKalen02::StartFlight(int flight, bool opensCutscene) {
  const FlightRecord& record = mState.flights[flight];
  EMissionCameraFlight run;
  run.path = record.path;
  run.skip = record.skip;
  run.value1 = record.speed;
  run.value2 = 0.0f;
  run.Start(opensCutscene);
}

void EMissionKalen02::LeaveCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // In game phase 2 the mission can end only at kPhaseNone, so UpdateObjectives holds back its
  // progress window until this has run.
  mState.cutscenePhase = kPhaseNone;
}

// Until this objective exists, UpdateObjectives ignores the number of fires; a mission without any
// fire yet would otherwise count as solved at once.
void EMissionKalen02::OnGameStarted() { mObjectives.Add(kObjective01); }

// The value is kept as well as shown, because Tick shows it again each time.
void EMissionKalen02::SetProgress(int32_t percent) {
  mDerrickProgress = percent;
  GetMissionHost().ShowDerrickProgress(percent);
}

// Gives the percentage after loading, since State::Visit does not store it. Game phase 1 counts as
// 30, or 70 from kPhaseToFountains on, which relies on the order of the cut-scene phases; from
// game phase 2 on it is 70 until the fire objective is solved, then 100.
int32_t EMissionKalen02::ProgressOfState() const {
  const State& s = mState;
  if (s.gamePhase >= 2) return mObjectives.IsSolved(kObjective01) ? 100 : 70;
  if (s.gamePhase == 1) return s.cutscenePhase >= kPhaseToFountains ? 70 : 30;
  return 0;
}

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMissionKalen02::PlayHintOnce(int number) {
  // Numbers outside the table are ignored. The flags are part of the saved state, so a hint
  // already given is not repeated after loading; number 4 plays "M02_tvkalen_hint04".
  if (number < 0 || number >= kHintCount || mState.hintPlayed[number]) return;
  mState.hintPlayed[number] = true;
  char id[32];
  std::snprintf(id, sizeof(id), "M02_tvkalen_hint%02d", number);
  PlayHint(id);
}

// The order of the tests is the priority when several failures hold at once. Limits may be reached
// but not exceeded: with a limit of 5, the sixth burning object fails the mission. 0 means no
// failure.
int32_t EMissionKalen02::CurrentFailureReason() const {
  const State& s = mState;
  if (s.burningDigging > s.failLimits[kLimitDigging]) return 6;
  if (s.burningCamp > s.failLimits[kLimitCamp]) return 5;
  if (s.injuredCivilians > s.failLimits[kLimitCivilians]) return 7;
  if (s.medicMissing) return 4;
  if (s.ambulanceLost) return 3;
  if (s.civilianDied) return 1;
  if (s.squadMemberDied) return 2;
  return 0;
}

// Returns 2 for a failure, 1 for success and 0 while the mission goes on. The failure check
// returns first, so the objectives stay unchanged in a tick that fails.
int32_t EMissionKalen02::UpdateObjectives() {
  State& s = mState;
  // 1. Failures in every phase, cut-scenes included.
  const int32_t reason = CurrentFailureReason();
  if (reason != 0) {
    s.failureReason = reason;
    Kalen02SetMusicLevel(0.5f);
    return 2;
  }
  // 2. Every fire out (the objective exists from the game's start on).
  const int32_t burning = GetCounter("Burning Houses") + GetCounter("Burning Objects");
  if (mObjectives.Find(kObjective01) != nullptr) {
    if (!mObjectives.IsSolved(kObjective01) && burning <= 0) {
      mObjectives.SetSolved(kObjective01, true);
      PlaySupervisorMessage("M02_tvkalen_superv_obj04");
      // Fires put out in an earlier phase solve the objective too, but only in game phase 2 do
      // they complete the derrick's progress and unlock the achievement.
      if (s.gamePhase == 2) {
        SetProgress(100);
        MissionAchievements& achievements = GetMissionAchievements();
        if (!s.achievementBlocked && !achievements.IsAchieved(kAchievement)) {
          achievements.Unlock(kAchievement);
          achievements.ShowPopup(kAchievement);
        }
      }
    } else if (mObjectives.IsSolved(kObjective01) && burning > 0) {
      // A new fire opens the objective again, so it can change state several times; in game phase
      // 2 this happens without a message.
      mObjectives.SetSolved(kObjective01, false);
      if (s.gamePhase != 2) PlaySupervisorMessage("M02_tvkalen_superv_obj05");
    }
  }
  // 3. Every injured person cared for; the tick of an injury is skipped.
  if (mInjuredThisTick) {
    mInjuredThisTick = false;
  } else {
    const int32_t injuries = GetCounter("Person injuries");
    if (!s.objective2Added) {
      // The objective appears with the first injury, so a mission without injured persons can end
      // without it.
      if (injuries > 0) {
        mObjectives.AddWithCounts(kObjective02, 0, injuries);
        s.objective2Added = true;
        PlaySupervisorMessage("M02_tvkalen_superv_obj07");
      }
    } else {
      const int32_t injured = GetCounter("Injured Persons");
      // Shows those cared for out of all injuries so far: 5 injuries with 2 persons still injured
      // read as 3 of 5. The target grows with each new injury.
      mObjectives.SetCurrent(kObjective02, injuries - injured);
      mObjectives.SetTarget(kObjective02, injuries);
      if (!s.objective2MessageGiven && !mObjectives.IsSolved(kObjective02) && injured == 0) {
        mObjectives.SetSolved(kObjective02, true);
        // Lets this branch run once only: the objective is not solved a second time and its
        // message is not repeated.
        s.objective2MessageGiven = true;
        if (!s.contaminatedDelivered) PlaySupervisorMessage("M02_tvkalen_superv_obj08");
      }
    }
  }
  // 4.
  if (s.success) return 1;
  // 5. The progress window ends the mission once its continue button is pressed.
  if (s.gamePhase == 2 && s.cutscenePhase == kPhaseNone && !GetMissionAchievements().IsPopupShown() &&
      s.ignitionInGamePhase2 && mObjectives.AllSolved()) {
    Kalen02SetMusicLevel(0.5f);
    // The conditions can hold for many ticks, so the flag keeps the window from being opened
    // again. This still returns 0; the mission is won only when a later call finds the success
    // flag set.
    if (!mProgressWindowOpened) {
      mProgressWindowOpened = true;
      GetMissionHost().ShowKalenProgress(1);
    }
  }
  return 0;
}

// The numbers are those of CurrentFailureReason, stored by UpdateObjectives; without a failure the
// text stays "UNKNOWN".
BLWString EMissionKalen02::GetFailReasonText() {
  const char* text = "UNKNOWN";
  switch (mState.failureReason) {
    case 1: text = "M02_tvkalen_fail01"; break;
    case 2: text = "M02_tvkalen_fail02"; break;
    case 3: text = "M02_tvkalen_fail03"; break;
    case 4: text = "M02_tvkalen_fail04"; break;
    case 5: text = "M02_tvkalen_fail05"; break;
    case 6: text = "M02_tvkalen_fail06"; break;
    case 7: text = "M02_tvkalen_fail07"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

// Several reasons share a message here: 2, 3 and 4 give the second text, and 5 and 6 give the
// third. A new reason needs a case both here and in GetFailReasonText.
BLWString EMissionKalen02::GetSupervisorFailText() {
  const char* text = "UNKNOWN";
  switch (mState.failureReason) {
    case 1: text = "M02_tvkalen_superv_fail01"; break;
    case 2:
    case 3:
    case 4: text = "M02_tvkalen_superv_fail02"; break;
    case 5:
    case 6: text = "M02_tvkalen_superv_fail03"; break;
    case 7: text = "M02_tvkalen_superv_fail04"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

BLWString EMissionKalen02::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                                   float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // In double precision: a single-precision 0.9 lies just below 0.9.
  if (static_cast<double>(totalRating) >= 0.9) return BLWString(u"M02_tvkalen_superv_end01");
  // Reached only below 0.9, so a top rating hides the remark about a fire in the camp or the
  // digging. If neither was ignited, the general comment for the rating is used.
  if (mState.campIgnited || mState.diggingIgnited) return BLWString(u"M02_tvkalen_superv_end02");
  return GetResultComment(totalRating);
}
