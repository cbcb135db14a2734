/*
 * Runs a mission that begins as a rescue of trapped persons and turns into a fight against fires
 * around a magma pool. StartMission reads the tuning, builds timers from it, collects the map
 * objects and starts the intro flight; the end of a flight and the timers then pass control on,
 * with cutsceneState telling the callbacks which step is running. EndIntro adds the first two
 * objectives, and UpdateObjectives compares the host's counters with them, starts the magma
 * cut-scene when enough injured are cared for and returns the result. What a save must keep sits
 * mainly in mState, whose Visit serves both reading and writing, so its field order is the save
 * format.
 */
#include "game/mission_scripts/mission_kalen04.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actors/virtual_object.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"

namespace {

// Two null names do not match either, so an unnamed actor is never taken for a map object.
bool Kalen04SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool Kalen04StartsWith(const char* name, const char* prefix) {
  if (name == nullptr) return false;
  // A name shorter than the prefix fails at its terminator: "B" against "BB" compares '\0' with
  // 'b' and returns before reading further. The unsigned char casts keep tolower defined for
  // characters above 127.
  for (; *prefix != '\0'; ++name, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

// Unlike the two helpers above, this is case-sensitive and matches anywhere in the name, so
// "glow1" holds "low".
bool Kalen04Holds(const char* name, const char* part) { return name != nullptr && std::strstr(name, part) != nullptr; }

void Kalen04SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// An id of -1 stands for "no object". Callers must expect nullptr, which also comes back when
// there is no scene.
EGenericObject* Kalen04Object(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

void Kalen04StopEffects(int32_t id) {
  if (EGenericObject* object = Kalen04Object(id)) object->StopEffects();
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMissionKalen04::State::Visit(MissionRecord& record) {
  // 1-5.
  record.Int(chosenBB);
  record.IntVector(chosenBA);
  record.IntVector(magmaObjects);
  record.Int(magmaZone);
  record.Int(magmaPool);
  record.IntVector(heldBack);
  record.Int(earthCrack);
  record.IntVector(coolingUnits);
  for (std::vector<int32_t>& list : eruption) record.IntVector(list);
  record.IntVector(lowEffects);
  record.IntVector(highEffects);
  // 6. A count, then one float each (4 bytes with its tag at the least).
  uint32_t cooldowns = static_cast<uint32_t>(magmaCooldowns.size());
  // Reading and writing part here because the vector must have its final size before the shared
  // loop below can fill it in place. If the count is refused, the visit ends before the vector is
  // resized and the later fields keep their values.
  if (record.IsReading()) {
    if (!ReadMissionCount(record.GetArchive(), cooldowns, 4, "EMissionKalen04", "magma cooldowns")) return;
    magmaCooldowns.assign(cooldowns, 0.0f);
  } else {
    // Writing stores the count first, since reading needs it before the floats.
    record.UInt(cooldowns);
  }
  for (float& cooldown : magmaCooldowns) record.Float(cooldown);
  // 7-8.
  for (bool& flag : flags) record.Bool(flag);
  record.IntVector(runaway);
  record.Float(runawayStart);
  record.Float(runawayMin);
  record.Float(runawayMax);
  // 9-10.
  for (int32_t* value : {&injuredFirefighters, &supplyInjuredFirefighters, &burningLess, &burningMany})
    record.Int(*value);
  record.Bool(objective3Added);
  record.Bool(medicSupplySent);
  // 11.
  for (float* value : {&coolingTime, &aggressiveToWeak, &unattendedTime, &weakToAggressive, &reserved,
                       &magmaCoolingTime, &poolStartAction})
    record.Float(*value);
  // 12-14.
  record.Bool(success);
  record.Int(progress);
  record.Int(transportToStartPool);
  record.Bool(magmaPhase);
  record.Bool(poolAggressive);
  for (int32_t* value : {&injuredAtObjectiveStart, &trappedTotal, &trappedRemaining, &burningForProgress})
    record.Int(*value);
  record.Bool(achievementPossible);
  record.Int(achievementMaxBurning);
  record.Int(failReason);
  // 15.
  for (bool& flag : failed) record.Bool(flag);
  record.Int(failMaxBurning);
  record.Int(failMaxInjured);
  // 16. Each flight in its own form: path, end speed, skip, second flag, start speed.
  for (EMissionCameraFlight& flight : flights) {
    record.String(flight.path);
    record.Float(flight.value1);
    record.Bool(flight.skip);
    record.Bool(flight.flag);
    record.Float(flight.value2);
  }
  // 17.
  record.Int(cutsceneState);
  record.Float(shakeStart);
  record.Float(shakeDuration);
  record.Float(shakePower);
}

// Gives the flights their paths before any tuning is read; ReadTuning sets the same paths again
// along with the speeds.
EMissionKalen04::EMissionKalen04() {
  for (int i = 0; i < kFlightCount; ++i) mState.flights[i].path = BLString(kFlightPaths[i]);
}

// The order is base class, state, countdown. Kalen04Stored::Visit must follow the same order for
// the last two, or saved games no longer load correctly.
bool EMissionKalen04::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  // The re-ignition countdown follows the record, so a loaded game keeps its tuned value.
  record.Float(mIgniteCooldown);
  return record.IsGood();
}

namespace {

// The stored state and the re-ignition countdown that follows it, read as one.
struct Kalen04Stored {
  EMissionKalen04::State state;
  // SerializeFrom replaces this default with the mission's current countdown before it reads.
  float igniteCooldown = 10.0f;
  void Visit(MissionRecord& record) {
    state.Visit(record);
    record.Float(igniteCooldown);
  }
};

}  // namespace

// Loads into a copy and moves it over after success, so a failed read leaves mState and
// mIgniteCooldown as they were. The candidate lists are emptied in either case; they serve only
// the choice made at the start of a mission.
bool EMissionKalen04::SerializeFrom(BLArchive& archive) {
  mCandidatesBB.clear();
  mCandidatesBA.clear();
  Kalen04Stored stored;
  stored.state = mState;
  stored.igniteCooldown = mIgniteCooldown;
  if (!ReadMissionStateAside(*this, archive, stored)) return false;
  mState = std::move(stored.state);
  mIgniteCooldown = stored.igniteCooldown;
  // mDerrickProgress mirrors mState.progress and is not in the record, so it must be set again
  // here.
  mDerrickProgress = mState.progress;
  // Neither the supply table nor the pool's place in the grid is part of the record, so both are
  // set up again from the loaded state. The pool step needs the loaded magmaPool id and
  // magmaPhase.
  RegisterSupplyHints();
  EnterPoolIntoGrid();
  return true;
}

// Needs mState.magmaPool, so it runs after CollectMapObjects or after a load; without a pool it
// does nothing.
void EMissionKalen04::EnterPoolIntoGrid() {
  EGenericObject* pool = Kalen04Object(mState.magmaPool);
  if (pool == nullptr) return;
  if (SceneGrid* grid = Actor::GetSceneGrid()) {
    // Removing first keeps the pool from being entered twice when it is already in the grid.
    grid->RemoveObject(pool, true);
    grid->AddObject(pool);
  }
  // After a load in the magma phase the pool has to get this value back, because the record holds
  // magmaPhase but not the object's field.
  if (mState.magmaPhase) pool->mTraceAccuracy = 2;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionKalen04::StartMission() {
  State& s = mState;
  // 1-2.
  EMission::StartMission();
  // Must come before the trapped persons are drawn. ChooseTrappedPersons calls it again, which
  // then has no effect.
  SeedRandomOnce();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  GetMissionHost().ShowDerrickProgress(s.progress);
  // 3-4.
  ReadTuning();
  // 5. The timers, all stopped but the two reminders of the rescue phase.
  mTimers.Add("CameraWatchAtDrillTower", 1, mTuning.watchDrillTower);
  // The durations below come from mTuning and mState, so ReadTuning has to run before the timers
  // are added.
  mTimers.Add("startparticlehigh", 0, mTuning.randomEffect);
  mTimers.Add("M04_tvkalen_hint02", 1, mTuning.sendDog);
  mTimers.Restart("M04_tvkalen_hint02");
  mTimers.Add("M04_tvkalen_hint03", 1, mTuning.usingCrane);
  mTimers.Restart("M04_tvkalen_hint03");
  mTimers.Add("camerashaketimer", 1, s.shakeStart);
  mTimers.Add("CutsceneMagmapool_camerawait", 1, mTuning.waitAfterCameraPath);
  mTimers.Add("CutsceneMagmapool_Startfountain", 1, mTuning.startFountain);
  for (int i = 0; i < 4; ++i) {
    // Timer names count from 1 and the tuning arrays from 0: i = 0 adds "actionsound1" with
    // actionSound[0]. The "action" timers below follow the same rule.
    const BLString name = BLString::FromFormat("actionsound%d", i + 1);
    mTimers.Add(name.GetText(), 1, mTuning.actionSound[i]);
  }
  mTimers.Add("M04_tvkalen_hint11", 1, mTuning.liftWithRope);
  mTimers.Add("M04_tvkalen_hint05", 1, mTuning.coolingAfterCutscene);
  for (int i = 0; i < 5; ++i) {
    const BLString name = BLString::FromFormat("action%d", i + 1);
    mTimers.Add(name.GetText(), 1, mTuning.particle[i]);
  }
  // 6-8.
  CollectMapObjects();
  // Comes after the map scan, which is what fills in magmaPool.
  EnterPoolIntoGrid();
  SetMagmaPoolSound(true, false);
  // 9.
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  // The end of this flight arrives in OnCameraMoveFinished, which finds kStateIntro and starts the
  // wait at the drill tower.
  StartFlight(kFlightCutscene, true);
  s.cutsceneState = kStateIntro;
}

bool EMissionKalen04::ReadTuning() {
  State& s = mState;
  Tuning& t = mTuning;
  // "NumBlockedPersons" (0 at construction).
  int32_t blocked = s.trappedTotal;
  // One row per flight, indexed by the kFlight constants: column 0 is the start speed, column 1
  // the end speed. The numbers are defaults that the tuning entries below are bound to.
  float speeds[kFlightCount][2] = {{0.0f, 100.0f}, {10.0f, 100.0f}, {0.0f, 100.0f}, {0.0f, 50.0f}};
  // The result is only kept for the caller. The steps after the read run whether or not the file
  // opened, so the flights and the supply table are set up in both cases.
  const bool opened = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Int("NumBlockedPersons", blocked),
       MissionTuning::Int("NumTransportPersonsToStartMagmapool", s.transportToStartPool),
       MissionTuning::Float("TimeMagmapoolAggressivToWeak", s.aggressiveToWeak),
       MissionTuning::Float("TimeMagmapoolWeakToAggressiv", s.weakToAggressive),
       MissionTuning::Float("TimeMagmapoolIgniteCooldown", mIgniteCooldown),
       MissionTuning::Float("TimeMagmapoolRandomEffect", t.randomEffect),
       MissionTuning::Float("TimeSendDog", t.sendDog),
       MissionTuning::Float("TimeUsingBKF", t.usingCrane),
       MissionTuning::Float("TimeMagmaCoolingAfterCutScene", t.coolingAfterCutscene),
       MissionTuning::Float("TimeMagmaCooling", s.magmaCoolingTime),
       MissionTuning::Float("TimeLiftFirstInjureWithRHC", t.liftWithRope),
       MissionTuning::Int("NumBurningObjectsLess", s.burningLess),
       MissionTuning::Int("NumBurningObjectsMany", s.burningMany),
       MissionTuning::Int("SupplyNumInjuredFireFighter", s.supplyInjuredFirefighters),
       MissionTuning::Float("CutSceneStart_CameraStartSpeed", speeds[kFlightCutscene][0]),
       MissionTuning::Float("CutSceneStart_CameraEndSpeed", speeds[kFlightCutscene][1]),
       MissionTuning::Float("CutSceneStart_WatchDrillTower", t.watchDrillTower),
       MissionTuning::Float("CutSceneStart_Part2_CamStartSpeed", speeds[kFlightPlayerStart][0]),
       MissionTuning::Float("CutSceneStart_Part2_CamEndSpeed", speeds[kFlightPlayerStart][1]),
       MissionTuning::Float("CutSceneMagmapool_CameraStartSpeed", speeds[kFlightMagmaPool][0]),
       MissionTuning::Float("CutSceneMagmapool_CameraEndSpeed", speeds[kFlightMagmaPool][1]),
       MissionTuning::Float("TimeMagmapoolStartAction", s.poolStartAction),
       MissionTuning::Float("CutSceneMagmapool_StartFountainAnim", t.startFountain),
       MissionTuning::Float("CutSceneMagmapool_WaitAfterCameraPath", t.waitAfterCameraPath),
       MissionTuning::Float("StartMagmaParticle01", t.particle[0]),
       MissionTuning::Float("StartMagmaParticle02", t.particle[1]),
       MissionTuning::Float("StartMagmaParticle03", t.particle[2]),
       MissionTuning::Float("StartMagmaParticle04", t.particle[3]),
       MissionTuning::Float("StartMagmaParticle05", t.particle[4]),
       MissionTuning::Float("StartMagmaActionSound01", t.actionSound[0]),
       MissionTuning::Float("StartMagmaActionSound02", t.actionSound[1]),
       MissionTuning::Float("StartMagmaActionSound03", t.actionSound[2]),
       MissionTuning::Float("StartMagmaActionSound04", t.actionSound[3]),
       MissionTuning::Float("CivilRun_Start", s.runawayStart),
       MissionTuning::Float("CivilRun_VarianzMin", s.runawayMin),
       MissionTuning::Float("CivilRun_VarianzMax", s.runawayMax),
       MissionTuning::Float("CameraShake_Start", s.shakeStart),
       MissionTuning::Float("CameraShake_Duration", s.shakeDuration),
       MissionTuning::Float("CameraShake_Power", s.shakePower),
       MissionTuning::Float("CS_MPGoto_CameraStartSpeed", speeds[kFlightMagmaPoolGoto][0]),
       MissionTuning::Float("CS_MPGoto_CameraEndSpeed", speeds[kFlightMagmaPoolGoto][1]),
       MissionTuning::Int("AchievementMaxBurningObjects", s.achievementMaxBurning),
       MissionTuning::Int("BurningForDerrickProgress", s.burningForProgress),
       MissionTuning::Int("FailMaxBurning", s.failMaxBurning),
       MissionTuning::Int("FailMaxInjuredPersons", s.failMaxInjured)});
  // The trapped total holds the number of BA persons to choose until objective 1 is added.
  s.trappedTotal = blocked;
  // The supply table stands without the file too, so a lost unit is still replaced.
  RegisterSupplyHints();
  for (int i = 0; i < kFlightCount; ++i) {
    EMissionCameraFlight& flight = s.flights[i];
    flight.path = BLString(kFlightPaths[i]);
    // The speeds go in crosswise: value2 takes the start speed and value1 the end speed. With the
    // defaults, flight 1 gets value2 = 10 and value1 = 100.
    flight.value2 = speeds[i][0];
    flight.value1 = speeds[i][1];
    flight.skip = false;
    flight.flag = false;
  }
  return opened;
}

// Called both from ReadTuning and after a load, so it must stay harmless when repeated; it only
// sets values by key.
void EMissionKalen04::RegisterSupplyHints() {
  for (const SupplyRow& row : kSupplyRows) {
    SetSupplyHint(row.key, BLString(row.hint).ToWide());
    // kKeepThreshold marks a row that leaves the unit's threshold untouched. The vehicle type is
    // likewise set only where it differs from the key.
    if (row.threshold != kKeepThreshold) SetSupplyThreshold(row.key, row.threshold);
    if (row.vehicleType != row.key) SetSupplyVehicleType(row.key, row.vehicleType);
  }
}

void EMissionKalen04::SeedRandomOnce() {
  // Seeding a second time would draw again from the game's generator and restart the sequence, so
  // the flag allows it once per mission object.
  if (mRandomSeeded) return;
  // From the game's generator, so that a seeded game (a recorded play) picks the same persons.
  const uint32_t high = static_cast<uint32_t>(BLRand15());
  // The first draw is shifted above the second: draws of 1 and 2 give 32768 ^ 2 = 32770. Taking
  // the first in its own statement fixes the order of the two calls, which a single expression
  // would leave open.
  mRandom.Seed((high << 15) ^ static_cast<uint32_t>(BLRand15()));
  mRandomSeeded = true;
}

int32_t EMissionKalen04::CountHiddenTrapped() const {
  // The chosen persons wait hidden under their debris, where the scene's counters do not see them.
  int32_t hidden = 0;
  EScene* scene = EScene::Get();
  // Works on a copy, so that the chosen BB person can be appended without entering the saved list.
  std::vector<int32_t> chosen = mState.chosenBA;
  if (mState.chosenBB != -1) chosen.push_back(mState.chosenBB);
  for (int32_t id : chosen) {
    EGenericObject* person = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    // Both flags are required: a person who is no longer hidden or no longer blocked drops out of
    // this sum, which keeps the scene's counters from counting that person a second time.
    if (person != nullptr && person->HasFlag(OF_HIDDEN) && person->HasFlag(OF_BLOCKED)) ++hidden;
  }
  return hidden;
}

int32_t EMissionKalen04::GetTrappedCount() { return GetCounter("Injured Persons Blocked") + CountHiddenTrapped(); }

// Hidden persons count as injured too, so objective 2 cannot be solved while someone still waits
// under debris.
int32_t EMissionKalen04::GetInjuredCount() { return GetCounter("Injured Persons") + CountHiddenTrapped(); }

void EMissionKalen04::CollectMapObjects() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    const BLString narrow = actor->GetName();
    const char* name = narrow.GetText();
    const int32_t id = actor->GetId();
    // May be null. The id is still recorded then, and only the hiding is skipped.
    EGenericObject* object = scene->FindGenericObject(id);
    // 1-5.
    if (Kalen04StartsWith(name, "BB")) {
      // Every candidate is hidden at once. Those chosen later stay hidden, and the others are
      // removed from the scene.
      mCandidatesBB.push_back(id);
      if (object != nullptr) object->SetFlag(OF_HIDDEN);
    } else if (Kalen04StartsWith(name, "BA")) {
      mCandidatesBA.push_back(id);
      if (object != nullptr) object->SetFlag(OF_HIDDEN);
    } else if (Kalen04SameName(name, "obj_magma")) {
      s.magmaObjects.push_back(id);
      // Runs parallel to magmaObjects: the cooldown at index i belongs to the object at index i,
      // so the two lists must grow together.
      s.magmaCooldowns.push_back(0.0f);
    } else if (Kalen04SameName(name, "magmapool")) {
      s.magmaPool = id;
    } else if (Kalen04SameName(name, "s2")) {
      s.heldBack.push_back(id);
    } else if (Kalen04SameName(name, "earthcrack")) {
      s.earthCrack = id;
    } else {
      for (int i = 0; i < 5; ++i) {
        const BLString part = BLString::FromFormat("action%d", i + 1);
        // The first matching number wins because of the break below: a name with "action12" also
        // holds "action1" and goes into eruption[0].
        if (!Kalen04Holds(name, part.GetText())) continue;
        s.eruption[i].push_back(id);
        Kalen04StopEffects(id);
        break;
      }
    }
    // 6.
    if (Kalen04Holds(name, "low")) {
      s.lowEffects.push_back(id);
      Kalen04StopEffects(id);
    } else if (Kalen04Holds(name, "high")) {
      s.highEffects.push_back(id);
      Kalen04StopEffects(id);
    } else if (Kalen04SameName(name, "runaway")) {
      s.runaway.push_back(id);
    }
  }
  if (Actor* zone = scene->FindVirtualObjectByName("magmapoolarena")) s.magmaZone = zone->GetId();
  // Has to wait until the loop is done: it needs the complete candidate lists, and it removes
  // actors from the scene, which must not happen while the registry is being walked.
  ChooseTrappedPersons();
}

void EMissionKalen04::ChooseTrappedPersons() {
  State& s = mState;
  SeedRandomOnce();
  // 1. Without candidates nobody is chosen.
  if (mCandidatesBB.empty()) {
    BLConsolePrintf("?EMissionKalen04: no \"BB\" person on the map, none is chosen");
  } else {
    const size_t pick = mRandom.NextInt(static_cast<uint32_t>(mCandidatesBB.size()));
    s.chosenBB = mCandidatesBB[pick];
    // Erasing the pick keeps a person from being drawn twice and leaves in the list exactly those
    // who were not chosen.
    mCandidatesBB.erase(mCandidatesBB.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // 2-3.
  const int32_t wanted = s.trappedTotal;
  // With trappedTotal 2 and five BA candidates, two are drawn and the other three are removed from
  // the scene below. With too few candidates the loop stops early and the mission goes on with
  // fewer persons.
  for (int32_t i = 0; i < wanted; ++i) {
    if (mCandidatesBA.empty()) {
      BLConsolePrintf("?EMissionKalen04: %d \"BA\" persons wanted, only %d on the map", wanted, i);
      break;
    }
    const size_t pick = mRandom.NextInt(static_cast<uint32_t>(mCandidatesBA.size()));
    s.chosenBA.push_back(mCandidatesBA[pick]);
    mCandidatesBA.erase(mCandidatesBA.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  std::sort(s.chosenBA.begin(), s.chosenBA.end());
  // 4.
  EScene* scene = EScene::Get();
  // The leftovers were hidden by the scan and have no further part, so they leave the scene. The
  // chosen ids are no longer in these lists and are untouched.
  for (std::vector<int32_t>* list : {&mCandidatesBB, &mCandidatesBA}) {
    for (int32_t id : *list) {
      if (scene == nullptr) break;
      if (Actor* person = scene->FindPerson(id)) scene->RemoveActor(person);
    }
    list->clear();
  }
}

void EMissionKalen04::AddObjectives() {
  State& s = mState;
  // From here on trappedTotal is the real count instead of the tuned wish. If three BA persons and
  // one BB person are still hidden and the scene's counter is 0, a tuned 3 becomes 4. The persons
  // must therefore have been chosen before.
  s.trappedTotal = GetTrappedCount();
  s.trappedRemaining = s.trappedTotal;
  mObjectives.AddWithCounts(kObjective01, 0, s.trappedTotal);
  // The baseline for objective 2, to which UpdateObjectives adds the injuries that happen later.
  s.injuredAtObjectiveStart = GetInjuredCount();
  mObjectives.AddWithCounts(kObjective02, 0, s.injuredAtObjectiveStart);
}

// =============================================================================================
// Tick, flights and cut-scenes
// =============================================================================================

void EMissionKalen04::Tick() {
  EMission::Tick();
  UpdateMagmaPool();
  // The derrick window stays open (the host opens it again when it was closed).
  GetMissionHost().ShowDerrickProgress(mState.progress);
}

void EMissionKalen04::StartFlight(int flight, bool withCutscene) {
  // Starts a copy, so running a flight does not alter the stored one, which is saved with the
  // state and can be started again.
  EMissionCameraFlight run = mState.flights[flight];
  run.Start(withCutscene);
}

void EMissionKalen04::OnCameraMoveFinished() {
  // The ended flight is not named, so the state alone decides what follows. The intro goes on
  // through a timer to the second flight and EndIntro; the magma scene goes from StartEruption to
  // the pool flight and a timer to EndMagmaCutscene. In kStateNone a finished camera move changes
  // nothing.
  switch (mState.cutsceneState) {
    case kStateIntro: mTimers.Restart("CameraWatchAtDrillTower"); break;
    case kStatePlayerStart: EndIntro(); break;
    case kStateMagmaPoolGoto: StartEruption(); break;
    case kStateMagmaPool: mTimers.Restart("CutsceneMagmapool_camerawait"); break;
    default: break;
  }
}

void EMissionKalen04::EndIntro() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // UpdateObjectives waits for kStateNone before it starts the magma scene or solves objective 3,
  // so this must be reset when the intro ends.
  mState.cutsceneState = kStateNone;
  // Until this call Find returns null for objectives 1 and 2, so UpdateObjectives skips both
  // during the intro.
  AddObjectives();
  GetMissionHost().ShowMouseCursor();
}

void EMissionKalen04::StartMagmaCutscene() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  StartFlight(kFlightMagmaPoolGoto, true);
  // Leaving kStateNone also keeps UpdateObjectives from starting the scene again while magmaPhase
  // is still false.
  mState.cutsceneState = kStateMagmaPoolGoto;
}

void EMissionKalen04::OnTimer(const char* name, float seconds) {
  (void)seconds;
  State& s = mState;
  if (Kalen04SameName(name, "CameraWatchAtDrillTower")) {
    if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(false, false);
    StartFlight(kFlightPlayerStart, false);
    s.cutsceneState = kStatePlayerStart;
  } else if (Kalen04SameName(name, "CutsceneMagmapool_camerawait")) {
    EndMagmaCutscene();
  } else if (Kalen04SameName(name, "M04_tvkalen_hint02")) {
    // The flag is set together with playing the hint, so it sounds at most once; a flag that is
    // already set silences the reminder.
    if (!s.flags[kFlagDogSent]) {
      s.flags[kFlagDogSent] = true;
      PlayHint("M04_tvkalen_hint02");
    }
  } else if (Kalen04SameName(name, "M04_tvkalen_hint03")) {
    if (!s.flags[kFlagCraneUsed]) {
      s.flags[kFlagCraneUsed] = true;
      PlayHint("M04_tvkalen_hint03");
    }
  } else if (Kalen04SameName(name, "M04_tvkalen_hint05")) {
    if (!s.flags[kFlagCoolingReminder] && mTimers.IsRunning("M04_tvkalen_hint05")) {
      s.flags[kFlagCoolingReminder] = true;
      PlayHint("M04_tvkalen_hint05");
      // Puts a timer of the same name in place of the old one, which changes its duration from
      // coolingAfterCutscene to magmaCoolingTime.
      mTimers.Remove("M04_tvkalen_hint05");
      mTimers.Add("M04_tvkalen_hint05", 1, s.magmaCoolingTime);
    }
  } else if (Kalen04SameName(name, "M04_tvkalen_hint11")) {
    if (!s.flags[kFlagRopeLiftDone]) {
      s.flags[kFlagRopeLiftDone] = true;
      PlayHint("M04_tvkalen_hint11");
    }
  } else {
    // Every name not handled above ends up here, including the "action" and "actionsound" timers.
    OnEruptionTimer(name);
  }
}

// =============================================================================================
// Objectives and result
// =============================================================================================

int32_t EMissionKalen04::GetFireCount() { return GetCounter("Burning Objects") + GetCounter("Burning Houses"); }

// Burning vehicles count for objective 3 and the achievement, but not for the fire hints or the
// few-fires progress. Two objects, one house and one vehicle give 4 here and 3 from GetFireCount.
int32_t EMissionKalen04::GetAllFireCount() { return GetFireCount() + GetCounter("Burning Vehicles"); }

void EMissionKalen04::AddProgress(int32_t points) {
  // The points add up without a limit here, so each caller guards its award with a flag of its
  // own. The three awards in UpdateObjectives come to 25 + 25 + 20 = 70.
  mState.progress += points;
  mDerrickProgress = mState.progress;
  GetMissionHost().ShowDerrickProgress(mState.progress);
}

void EMissionKalen04::PlayHintOnce(int flag, const char* hint) {
  if (mState.flags[flag]) return;
  mState.flags[flag] = true;
  PlayHint(hint);
}

int32_t EMissionKalen04::CurrentFailReason() const {
  int32_t reason = 0;
  // The loop does not stop at the first hit, so the last set entry decides: with failed[0] and
  // failed[2] set, the result is kFailReasons[2]. Zero means no failure.
  for (int i = 0; i < kFailCount; ++i)
    if (mState.failed[i]) reason = kFailReasons[i];
  return reason;
}

// Returns 2 for a failure, 1 for success and 0 while the mission goes on. Because it is called
// repeatedly, messages and points that may come only once are guarded by flags.
int32_t EMissionKalen04::UpdateObjectives() {
  State& s = mState;
  // 1.
  if (mObjectives.Find(kObjective01) != nullptr && !mObjectives.IsSolved(kObjective01)) {
    // Shows the persons already freed: of 5 trapped with 2 remaining, the current value is 3.
    mObjectives.SetCurrent(kObjective01, s.trappedTotal - s.trappedRemaining);
    if (s.trappedRemaining == 0) {
      if (!s.flags[kFlagSupervisorObjective1]) {
        s.flags[kFlagSupervisorObjective1] = true;
        PlaySupervisorMessage("M04_tvkalen_superv_obj01");
      }
      mObjectives.SetSolved(kObjective01, true);
    }
  }
  // 2. (Objective 3 exists from the first fire on; its step counts without it too.)
  if (s.magmaPhase) {
    // Waiting for kStateNone prevents a solve during the cut-scene, when no fire may be burning
    // yet.
    if (GetAllFireCount() == 0 && s.cutsceneState == kStateNone) {
      mObjectives.SetSolved(kObjective03, true);
      if (!s.flags[kFlagSupervisorObjective3b]) {
        s.flags[kFlagSupervisorObjective3b] = true;
        PlaySupervisorMessage("M04_tvkalen_superv_obj03b");
      }
      if (!s.flags[kFlagProgressObjective3]) {
        s.flags[kFlagProgressObjective3] = true;
        AddProgress(25);
      }
    } else {
      // A fire that breaks out again reopens the objective. The flags above stay set, so solving
      // it again brings neither the message nor the points a second time.
      mObjectives.SetSolved(kObjective03, false);
    }
  }
  // 3.
  const int32_t fires = GetFireCount();
  // Both thresholds are tested separately, so a sudden jump past burningMany plays both hints in
  // the same call.
  if (fires >= s.burningLess) PlayHintOnce(kFlagFiresHint12, "M04_tvkalen_hint12");
  if (fires >= s.burningMany) PlayHintOnce(kFlagFiresHint13, "M04_tvkalen_hint13");
  // 4.
  if (mObjectives.Find(kObjective02) != nullptr) {
    const int32_t injured = GetInjuredCount();
    // The target grows with each new injury. With 6 injured at the start, 2 injuries since and 5
    // persons still injured, the total is 8 and 3 are cared for.
    const int32_t total = GetCounter("Person injuries") + s.injuredAtObjectiveStart;
    const int32_t caredFor = total - injured;
    mObjectives.SetCurrent(kObjective02, caredFor);
    mObjectives.SetTarget(kObjective02, total);
    // Starts the magma scene once: the first test waits for enough persons, and the other two fail
    // as soon as the scene or the magma phase has begun.
    if (caredFor >= s.transportToStartPool && !s.magmaPhase && s.cutsceneState == kStateNone) StartMagmaCutscene();
    if (!mObjectives.IsSolved(kObjective02) && injured == 0) {
      mObjectives.SetSolved(kObjective02, true);
      PlaySupervisorMessage("M04_tvkalen_superv_obj02");
      // The points are given only for a solve during the magma phase, while the message
      // accompanies each solve.
      if (s.magmaPhase && !s.flags[kFlagProgressObjective2]) {
        s.flags[kFlagProgressObjective2] = true;
        AddProgress(25);
      }
    }
    // A new injury reopens a solved objective, so success requires that nobody is injured at that
    // moment.
    if (injured > 0) mObjectives.SetSolved(kObjective02, false);
  }
  // 5-6.
  if (GetAllFireCount() > s.achievementMaxBurning) s.achievementPossible = false;
  if (s.magmaPhase && s.cutsceneState == kStateNone && fires <= s.burningForProgress &&
      !s.flags[kFlagProgressFewFires]) {
    // Reached when fires are at or below the limit after the cut-scene; the flag keeps the award
    // single even if the number rises and falls again.
    s.flags[kFlagProgressFewFires] = true;
    AddProgress(20);
  }
  // 7-9. A fail reason wins over the success flag.
  s.failReason = CurrentFailReason();
  MissionAchievements& achievements = GetMissionAchievements();
  // An open achievement popup holds the failure back; failReason is worked out anew on each call,
  // so the result follows once the popup is gone.
  if (s.failReason > 0 && !achievements.IsPopupShown()) {
    Kalen04SetMusicLevel(0.3f);
    return 2;
  }
  if (s.success) return 1;
  // 10.
  if (mObjectives.GetCount() > 0 && mObjectives.AllSolved() && s.magmaPhase && s.cutsceneState == kStateNone) {
    if (s.achievementPossible && !achievements.IsAchieved(kAchievement)) {
      // Clearing this first sends the next call past this branch. Returning 0 then lets the popup
      // be shown before the progress window opens.
      s.achievementPossible = false;
      achievements.Unlock(kAchievement);
      achievements.ShowPopup(kAchievement);
      return 0;
    }
    if (!achievements.IsPopupShown()) {
      Kalen04SetMusicLevel(0.5f);
      // This branch is reached on each call while the objectives stay solved, so the flag limits
      // the window to one opening. It is not part of mState, so Visit does not save it.
      if (!mProgressWindowOpened) {
        mProgressWindowOpened = true;
        GetMissionHost().ShowKalenProgress(3);
      }
    }
  }
  return 0;
}

BLWString EMissionKalen04::GetFailReasonText() {
  const int32_t reason = mState.failReason;
  // Reasons run from 1 to 6, and 0 means no failure. Reason 3 gives "M04_tvkalen_fail03".
  if (reason < 1 || reason > 6) return BLWString(u"UNKNOWN");
  return BLString::FromFormat("M04_tvkalen_fail%02d", reason).ToWide();
}

BLWString EMissionKalen04::GetSupervisorFailText() {
  const char* text = "UNKNOWN";
  // The number in the text is not the reason: 2, 3 and 4 share one text, reason 5 splits by
  // whether the pool is aggressive, and reason 6 therefore ends at "fail05".
  switch (mState.failReason) {
    case 1: text = "M04_tvkalen_superv_fail01"; break;
    case 2:
    case 3:
    case 4: text = "M04_tvkalen_superv_fail02"; break;
    case 5: text = mState.poolAggressive ? "M04_tvkalen_superv_fail03" : "M04_tvkalen_superv_fail04"; break;
    case 6: text = "M04_tvkalen_superv_fail05"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

BLWString EMissionKalen04::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                                   float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Only the total rating counts, and the limit is inclusive: 0.9 earns the first text, 0.89 the
  // second.
  if (totalRating >= 0.9f) return BLWString(u"M04_tvkalen_superv_end01");
  if (totalRating < 0.9f) return BLWString(u"M04_tvkalen_superv_end02");
  return GetResultComment(totalRating);
}
