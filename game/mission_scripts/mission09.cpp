/*
 * Runs the course of one mission from a single saved record, mState. StartMission loads the
 * tuning, scans the map for the actors the script needs and starts a camera flight; when that
 * flight ends, EndIntro opens play and starts the named timers that come back through OnTimer.
 * Game events (contamination, injury, wrecks, arrivals) change counters and one-shot flags in
 * mState. UpdateObjectives turns those counters into objective states and the verdict.
 * State::Visit walks the same record for saving and loading, so its order is the stored format.
 */
#include "game/mission_scripts/mission09.h"

#include <algorithm>
#include <cstdio>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/actors/spawn_point.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/script_hud.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace m09names = mission09;

// The smallest stored entries: a boat pair, a civil group (number and an empty member count).
constexpr int kMission09SmallestBoat = 8;
constexpr int kMission09SmallestGroup = 8;

// The group number of a civil group member's name ("civil" and a number), or -1 for a name
// without one; a number too large for a group is none.
int Mission09CivilGroup(const char16_t* name) {
  // Digits are read up to the first other character, so a name of the civil prefix followed by
  // "12_3" gives group 12, and "007" gives 7.
  if (!mission_names::HasPrefix(name, mission09::kPartCivil)) return -1;
  const char16_t* digits = name + mission09::kPartCivil.length;
  int value = 0;
  size_t used = 0;
  while (digits[used] >= u'0' && digits[used] <= u'9') {
    // Tested before the multiplication: a value of 100000 may still take one more digit, so the
    // largest result is 1000009 and the int cannot overflow.
    if (value > 100000) return -1;
    value = value * 10 + static_cast<int>(digits[used] - u'0');
    ++used;
  }
  // The digit count, not the value, tells a bare prefix from group 0, which is a valid group.
  return used == 0 ? -1 : value;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission09::State::Visit(MissionRecord& record) {
  // Values go to the record without names, so position alone identifies a field. Adding, removing
  // or moving one shifts everything after it and makes existing saves unreadable or wrong. The
  // pointer lists below are visited in the order written, which is not the order of declaration
  // everywhere.
  record.Bool(rainFinished);
  for (float* value : {&rainStart, &rainCurrent, &rainDuration, &rainElapsed, &hint04Time, &hint08Time, &hint11Time,
                       &sparkleHouseTime})
    record.Float(*value);
  for (float& value : cloudStart) record.Float(value);
  for (bool* flag : {&newUnitDone, &hint00, &hint01, &hint02, &hint03, &doctorRuleFired}) record.Bool(*flag);
  record.Int(hint05Count);
  record.Bool(hint05);
  record.Int(hint06Count);
  record.Bool(hint06);
  for (bool* flag : {&hint07, &hint09, &hint10, &civilCarContaminated}) record.Bool(*flag);
  record.Int(hint15Count);
  record.Bool(hint15);
  record.Int(hint16Count);
  record.Bool(hint16);
  for (int32_t& count : supply) record.Int(count);
  record.Bool(sent5);
  record.Bool(sent17);
  for (int32_t* value : {&failReason, &maxContaminated, &maxDeadCivilian, &maxDeadSquads, &maxBurningHouses})
    record.Int(*value);
  for (bool& flag : objectiveAdded) record.Bool(flag);
  record.Bool(objective5Skip);
  record.Int(cameraState);
  record.Bool(introStarted);
  // Spare fields hold their place in the stored order like the others and must stay in the
  // sequence.
  record.Bool(spareFlag1);
  record.Float(transitionTime);
  record.Float(waitingTime);
  record.Bool(spareFlag2);
  record.Bool(truckCutsceneRunning);
  record.Float(truckCameraTime);
  record.Bool(truckPhase);
  for (float* value : {&crashWaitTime, &explodeRadius, &dockworkerTime, &extinguishTime, &cameraSpeed})
    record.Float(*value);
  for (int32_t* value : {&spareInt1, &spareInt2, &crewCount, &crewRescued, &contaminatedCount, &decontaminatedCount,
                         &vehicleProbability})
    record.Int(*value);
  record.Float(cloudRadius);
  record.Float(lifeDrain);
  for (bool* flag : {&boatPicked, &truckCrashed, &spareFlag3, &truckReached, &squadInTrigger, &civilianTreated,
                     &extinguishGiven, &someoneDecontaminated})
    record.Bool(*flag);
  record.Int(contaminatedDeaths);
  record.Int(civilFlee);
  for (bool& flag : routeFinished) record.Bool(flag);
  for (bool* flag : {&allRoutesFinished, &achievementWindowClosed, &achievementUnlockedHere}) record.Bool(*flag);
  record.Int(spareInt3);
  record.Bool(jumpDone);
  record.Bool(jumpArmed);
  record.Float(jumpCountdown);
  for (int32_t* id : {&victim1, &victim2, &truck, &accidentHouse, &sparks, &sparkleHouse}) record.Int(*id);

  // When saving, this is the number written; when loading, it is replaced by the stored number.
  uint32_t count = static_cast<uint32_t>(boats.size());
  if (record.IsReading()) {
    // A record that has already failed gives no usable count, so the load stops before sizing
    // anything from it.
    if (!record.IsGood()) return;
    if (!ReadMissionCount(record.GetArchive(), count, kMission09SmallestBoat, "EMission09::SerializeFrom", "boats"))
      return;
    // Creates default entries first, so that the loop below can fill them in when loading and
    // write them out when saving.
    boats.assign(count, BoatLoad{});
  } else {
    record.UInt(count);
  }
  for (BoatLoad& boat : boats) {
    // The person count is stored before the boat's identifier, the reverse of the order in
    // BoatLoad.
    record.Int(boat.persons);
    record.Int(boat.boat);
  }
  record.IntVector(clouds);
  record.IntVector(testedCars);
  record.IntVector(staticParticles);

  uint32_t groups = static_cast<uint32_t>(civilGroups.size());
  if (record.IsReading()) {
    if (!record.IsGood()) return;
    if (!ReadMissionCount(record.GetArchive(), groups, kMission09SmallestGroup, "EMission09::SerializeFrom",
                          "civil groups"))
      return;
    // The map is rebuilt from the record; groups left from earlier would otherwise mix with the
    // loaded ones.
    civilGroups.clear();
    for (uint32_t i = 0; i < groups && record.IsGood(); ++i) {
      int32_t number = 0;
      record.Int(number);
      // Members are read into a local list first, so a group enters the map once its whole entry
      // has been read well.
      std::vector<int32_t> members;
      record.IntVector(members);
      if (!record.IsGood()) return;
      // Indexing creates the group if it is new, so an empty group survives a save and load.
      // Should a number occur twice, the second list is appended to the first.
      std::vector<int32_t>& group = civilGroups[number];
      group.insert(group.end(), members.begin(), members.end());
    }
  } else {
    record.UInt(groups);
    for (auto& [number, members] : civilGroups) {
      // Int takes a variable it can also read into, and a map key is const, hence the copy.
      int32_t stored = number;
      record.Int(stored);
      record.IntVector(members);
    }
  }
  record.IntVector(decontaminated);
}

// Starting values come from the member initializers of State; ReadTuning later replaces the
// tunable ones.
EMission09::EMission09() = default;

bool EMission09::SerializeTo(BLArchive& archive) {
  // The base mission's data comes first in the archive, and a failure there ends the save before
  // any of this mission's fields are written.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMission09::SerializeFrom(BLArchive& archive) {
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // The flag is not stored, so a load clears it and the next first fire can send the "brand"
  // vehicles again. After a failed load it keeps its value, like the rest of the running mission.
  mBrandDispatched = false;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission09::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // Must come before the camera flight, which uses the cameraSpeed read here: the default of 3
  // metres becomes 150 world units.
  ReadTuning();
  ScanMap();
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mRain != nullptr) {
    scene->mRain->SetVisible(true);
    scene->mRain->SetIntensity(kRainStartIntensity);
    // The intensity is read back from the rain instead of copying the constant, so the stored
    // start is what the rain itself reports.
    mState.rainStart = scene->mRain->GetIntensity();
    mState.rainCurrent = mState.rainStart;
  }
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (scene != nullptr)
    scene->StartCameraFlight(m09names::kCameraFlightCutscene.narrow, mState.cameraSpeed * kUnitsPerMetre, 0.0f);
  // Tells OnCameraMoveFinished which flight has ended. Without this state EndIntro would not run,
  // and neither the cloud timers nor the crew objective would start.
  mState.cameraState = kCameraIntro;
  mState.introStarted = true;
}

void EMission09::ReadTuning() {
  State& s = mState;
  int32_t* n = s.supply;
  // The file gives this radius in metres while the state holds world units, so it passes through a
  // local. The default of 1200 units enters as 24 metres.
  float radiusMetres = s.cloudRadius / kUnitsPerMetre;
  const bool read = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("TimeRainDuration", s.rainDuration), MissionTuning::Int("Hint05Count", s.hint05Count),
       MissionTuning::Int("Hint06Count", s.hint06Count), MissionTuning::Int("Hint15Count", s.hint15Count),
       MissionTuning::Int("Hint16Count", s.hint16Count), MissionTuning::Int("MaxContaminatedPerson", s.maxContaminated),
       MissionTuning::Int("MaxDeadCivilian", s.maxDeadCivilian), MissionTuning::Int("MaxDeadSquads", s.maxDeadSquads),
       MissionTuning::Int("MaxBurningHouses", s.maxBurningHouses), MissionTuning::Int("SupplyCountNEF", n[kSupplyNEF]),
       MissionTuning::Int("SupplyCountRTW", n[kSupplyRTW]), MissionTuning::Int("SupplyCountDEKONP", n[kSupplyDEKONP]),
       MissionTuning::Int("SupplyCountSTW", n[kSupplySTW]), MissionTuning::Int("SupplyCountTLF", n[kSupplyTLF]),
       MissionTuning::Int("SupplyCountGTF", n[kSupplyGTF]), MissionTuning::Int("SupplyCounterFMB", n[kSupplyFMB]),
       MissionTuning::Int("SupplyCountABCFirefighter", n[kSupplyABCFirefighter]),
       MissionTuning::Int("SupplyCountDoctor1", n[kSupplyDoctor1]),
       MissionTuning::Int("SupplyCountDoctor2", n[kSupplyDoctor2]),
       MissionTuning::Int("SupplyCountParamedicTeam1", n[kSupplyParamedic1]),
       MissionTuning::Int("SupplyCountParamedicTeam2", n[kSupplyParamedic2]),
       MissionTuning::Int("SupplyCountPolicemen", n[kSupplyPolicemen]),
       MissionTuning::Float("StartCutscene_CameraSpeedInMeters", s.cameraSpeed),
       MissionTuning::Float("TimeCutscene01TransitionTime", s.transitionTime),
       MissionTuning::Float("TimeCutscene01WaitingTime", s.waitingTime),
       MissionTuning::Float("LKWIsCrashed_WaitAWhile_Time", s.crashWaitTime),
       MissionTuning::Float("LKWExplodeRadius", s.explodeRadius),
       MissionTuning::Float("NoInjuredDockworkerThreaded_Time", s.dockworkerTime),
       MissionTuning::Float("NoExtinguishCommandGiven_Time", s.extinguishTime),
       MissionTuning::Float("Hint04Time", s.hint04Time), MissionTuning::Float("Hint08Time", s.hint08Time),
       MissionTuning::Float("Hint11Time", s.hint11Time),
       MissionTuning::Float("SparkleHouseStartsBurningTime", s.sparkleHouseTime),
       MissionTuning::Float("Cloud00StartTime", s.cloudStart[0]),
       MissionTuning::Float("Cloud01StartTime", s.cloudStart[1]),
       MissionTuning::Float("Cloud02StartTime", s.cloudStart[2]),
       MissionTuning::Float("Cloud03StartTime", s.cloudStart[3]),
       MissionTuning::Float("Cloud04StartTime", s.cloudStart[4]),
       MissionTuning::Float("Cloud05StartTime", s.cloudStart[5]),
       MissionTuning::Float("CloudContaminationRadius", radiusMetres),
       MissionTuning::Int("VehicleContaminationProbability", s.vehicleProbability),
       MissionTuning::Int("CivilReactionToCloudFlee", s.civilFlee),
       MissionTuning::Float("PersonContaminationLifeDrain", s.lifeDrain)});
  // Converted back after a successful read: 30 in the file becomes 1500 units. After a failed read
  // the stored radius stays untouched.
  if (read) s.cloudRadius = radiusMetres * kUnitsPerMetre;
}

// Finds the mission's actors by name once and keeps their identifiers. It adds to crewCount,
// civilGroups and staticParticles without clearing them, so a second run on the same state would
// count everything twice.
void EMission09::ScanMap() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    const Actor* vehicle = node->mValue;
    if (vehicle != nullptr && mission_names::Equals(m09names::kVehicleUnfallLkw, vehicle->GetWideName().GetText()))
      s.truck = vehicle->GetId();
  }
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    const char16_t* name = person->GetWideName().GetText();
    // The order of these tests matters: crew and the two victims are recognised by name before the
    // role is looked at, so a crew member counts whatever its role.
    if (mission_names::HasPrefix(name, m09names::kPartSchiff)) {
      ++s.crewCount;
    } else if (mission_names::Equals(m09names::kPersonLkwOpfer1, name)) {
      s.victim1 = person->GetId();
    } else if (mission_names::Equals(m09names::kPersonLkwOpfer2, name)) {
      s.victim2 = person->GetId();
    } else if (person->GetRoleType() == PRT_SQUAD) {
      // Squad members keep their own message pool, and stay out of the civil groups even if their
      // name would fit one.
      continue;
    } else if (const int group = Mission09CivilGroup(name); group >= 0) {
      s.civilGroups[group].push_back(person->GetId());
    } else {
      // What remains are persons who are not crew, victims, squad or members of a numbered group;
      // they get this mission's message pool in place of the default one.
      person->mMessagePool = BLString("M09MsgGroup");
      person->mUseDefaultMessagePool = false;
      person->UpdateTableFlag();
    }
  }
  // Both house registries are searched, mHouses first, and the first match is kept. For the truck
  // above it is the other way round: a later match replaces an earlier one.
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      const Actor* house = node->mValue;
      if (house != nullptr && s.accidentHouse == -1 &&
          mission_names::Equals(m09names::kHouseUnfallhouse, house->GetWideName().GetText()))
        s.accidentHouse = house->GetId();
    }
  }
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    EGenericObject* object = node->mValue != nullptr ? scene->FindGenericObject(node->mValue->GetId()) : nullptr;
    if (object == nullptr) continue;
    const char16_t* name = object->GetWideName().GetText();
    if (mission_names::Equals(m09names::kObjectSparks01, name)) {
      // Two kinds of object can carry this name. The particle effect becomes sparks and is
      // switched off until needed; the other becomes sparkleHouse, which a timer sets on fire
      // later.
      if (object->IsParticlePrototype()) {
        s.sparks = object->GetId();
        object->StopEffects();
      } else {
        s.sparkleHouse = object->GetId();
      }
    }
    // Collects placed effects by prototype, not by name. Objects whose name begins with the route
    // prefix are left out of the list.
    const Prototype* prototype = object->GetPrototype();
    if (prototype != nullptr && mission_names::Equals(m09names::kPartContam2M09, prototype->mName.GetText()) &&
        !mission_names::HasPrefix(name, m09names::kPathWp))
      s.staticParticles.push_back(object->GetId());
  }
}

void EMission09::StartTimer(const char* name, float seconds) {
  // OnTimer compares against the same name constants, so a newly started timer needs a branch
  // there to have an effect.
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

// =============================================================================================
// Cut-scenes and timers
// =============================================================================================

void EMission09::OnCameraMoveFinished() {
  State& s = mState;
  if (s.cameraState == kCameraIntro) {
    EndIntro();
  } else if (s.cameraState == kCameraToTruck) {
    // The state moves on before the truck is looked up, so a further camera event cannot set the
    // path a second time, even when the truck is gone.
    s.cameraState = kCameraTruckDriving;
    EScene* scene = EScene::Get();
    // An identifier of -1 means that ScanMap found no such truck.
    EGenericObject* truck = scene != nullptr && s.truck != -1 ? scene->FindGenericObject(s.truck) : nullptr;
    if (truck == nullptr) return;
    truck->SetPathByNameW(m09names::kPathLkwPfad.wide, true, 0.0f);
    if (GameCamera* camera = GetCameraController()) camera->SetFollowTarget(truck);
  }
}

void EMission09::EndIntro() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // Leaving the intro state keeps the end of a later camera move from running this method again,
  // which would restart the cloud timers and add the crew objective twice.
  s.cameraState = kCameraNone;
  // The order menu's ambulance and fire brigade browsers close, so that the harbour lies open
  // when the player takes over.
  ScriptHud& hud = GetScriptHud();
  hud.FadeOutWindow(ScriptHud::kAmbulanceBrowser);
  hud.FadeOutWindow(ScriptHud::kFireBrowser);
  // The index is the route number and pairs each timer with its cloudStart delay. OnTimer gets the
  // route back from the digit in the name, so the two must agree.
  const MissionName* clouds[kRoutes] = {&m09names::kTimerCloud00StartTime, &m09names::kTimerCloud01StartTime,
                                        &m09names::kTimerCloud02StartTime, &m09names::kTimerCloud03StartTime,
                                        &m09names::kTimerCloud04StartTime, &m09names::kTimerCloud05StartTime};
  for (int route = 0; route < kRoutes; ++route) StartTimer(clouds[route]->narrow, s.cloudStart[route]);
  mObjectives.AddWithCounts(kObjective03, s.crewRescued, s.crewCount);
  // The index in objectiveAdded is the objective's number less two, so entry 1 stands for
  // objective 03.
  s.objectiveAdded[1] = true;
  StartTimer(m09names::kTimerHint11Time.narrow, s.hint11Time);
  // jumpDone is saved with the state, so the jump is made once per mission.
  if (!s.jumpDone) {
    MakeCrewJump();
    s.jumpDone = true;
  }
}

bool EMission09::OnCutsceneEnd() {
  State& s = mState;
  // A later call still returns true but does not repeat the announcement.
  if (s.newUnitDone) return true;
  s.newUnitDone = true;
  // German has one supervisor message for this text; other languages play it as two hints in a
  // row.
  if (IsGermanLanguage()) {
    PlaySupervisorMessage("HINT_M09_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M09_NEW_UNIT_01");
    PlayHint("HINT_M09_NEW_UNIT_02");
  }
  return true;
}

void EMission09::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  State& s = mState;
  if (mission_names::HasPrefix(name, m09names::kTimerCloud0)) {
    // The route number is the seventh character; any other character names no route.
    const char digit = name[m09names::kTimerCloud0.length];
    // Digit 3 switches on the spawn point "wp3_sp1", the first segment of route 3. Digits 6 to 9
    // are ignored, as there are six routes.
    if (digit >= '0' && digit < '0' + kRoutes) ActivateSpawnPoint(digit - '0', 1, true);
    return;
  }
  if (mission_names::Equals(m09names::kTimerHint04Time, name)) {
    PlayHint("HINT_M09_04");
    SetMusicLevel(0.0f);
  } else if (mission_names::Equals(m09names::kTimerHint08Time, name)) {
    // These reminder timers are not cancelled when the player acts. Each looks at its flag on
    // expiry and stays silent if the deed is done.
    if (!s.someoneDecontaminated) PlayHint("HINT_M09_08");
  } else if (mission_names::Equals(m09names::kTimerHint11Time, name)) {
    if (!s.boatPicked) PlayHint("HINT_M09_11");
  } else if (mission_names::Equals(m09names::kTimerLKWIsCrashedWaitAWhileTime, name)) {
    // Reset before the cut-scene ends, so that no camera event still finds one of the truck
    // states.
    s.cameraState = kCameraNone;
    EndTruckCutscene();
  } else if (mission_names::Equals(m09names::kTimerNoInjuredDockworkerThreadedTime, name)) {
    if (!s.civilianTreated) PlayHint("HINT_M09_12");
  } else if (mission_names::Equals(m09names::kTimerNoExtinguishCommandGivenTime, name)) {
    if (!s.extinguishGiven) PlayHint("HINT_M09_13");
  } else if (mission_names::Equals(m09names::kTimerSparkleHouseStartsBurningTime, name)) {
    IgniteSparkleHouse();
  }
}

void EMission09::ActivateSpawnPoint(int route, int segment, bool active) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Large enough for any pair of 32-bit numbers: at 11 characters each, with the letters and the
  // terminator, the name takes 28 bytes.
  char name[32];
  std::snprintf(name, sizeof(name), "wp%d_sp%d", route, segment);
  // The cast also gives null when the name belongs to nothing or to another kind of actor, and the
  // call then does nothing.
  if (auto* point = dynamic_cast<SpawnPoint*>(scene->FindSpawnPointByName(name))) point->SetActive(active, true);
}

// =============================================================================================
// Objectives and result
// =============================================================================================

int32_t EMission09::UpdateObjectives() {
  // Returns 0 while the mission goes on, 1 when it is won and 2 when it is lost.
  State& s = mState;
  const int32_t contaminated = GetCounter("Contaminated Persons");
  // One hint at most per call. If the count jumps from 8 to 21 with the default thresholds of 10
  // and 20, this call plays hint 05 and the next one hint 06.
  if (!s.hint05 && contaminated >= s.hint05Count) {
    s.hint05 = true;
    PlayHint("HINT_M09_05");
  } else if (!s.hint06 && contaminated >= s.hint06Count) {
    s.hint06 = true;
    PlayHint("HINT_M09_06");
  }
  if (s.objectiveAdded[0]) {
    mObjectives.SetCurrent(kObjective02, s.decontaminatedCount);
    mObjectives.SetTarget(kObjective02, s.contaminatedCount);
    // This objective can reopen. With 4 of 4 decontaminated it is solved; a fifth victim makes it
    // 4 of 5, and a relapse of one of the four makes it 3 of 4.
    const bool equal = s.decontaminatedCount == s.contaminatedCount;
    if (!mObjectives.IsSolved(kObjective02) && equal) {
      PlaySupervisorMessage("HINT_M09_OBJ_01b");
      mObjectives.SetSolved(kObjective02, true);
    } else if (mObjectives.IsSolved(kObjective02) && !equal) {
      PlaySupervisorMessage("HINT_M09_OBJ_01c");
      mObjectives.SetSolved(kObjective02, false);
    }
  }
  if (s.objectiveAdded[1]) {
    mObjectives.SetCurrent(kObjective03, s.crewRescued);
    mObjectives.SetTarget(kObjective03, s.crewCount);
    // Unlike the others, this objective is not reopened here once solved. With no crew on the map,
    // 0 equals 0 and it is solved at the first check.
    if (!mObjectives.IsSolved(kObjective03) && s.crewRescued == s.crewCount) {
      mObjectives.SetSolved(kObjective03, true);
      PlaySupervisorMessage("HINT_M09_OBJ_02b");
    }
  }
  if (s.objectiveAdded[3]) {
    const int32_t burning = GetCounter("Burning Objects");
    // The first check after the objective is added is passed over, because a burning count still
    // at 0 would mark it solved at once.
    if (s.objective5Skip) {
      s.objective5Skip = false;
    } else if (!mObjectives.IsSolved(kObjective05) && burning == 0) {
      mObjectives.SetSolved(kObjective05, true);
      SetMusicLevel(0.1f);
    } else if (mObjectives.IsSolved(kObjective05) && burning > 0) {
      mObjectives.SetSolved(kObjective05, false);
      PlaySupervisorMessage("HINT_M09_OBJ_05");
    }
  }
  if (s.objectiveAdded[2]) {
    const int32_t injuries = GetCounter("Person injuries");
    const int32_t injured = GetCounter("Injured Persons");
    // Progress is shown as injuries no longer open: 7 injuries with 2 persons still injured read
    // as 5 of 7.
    mObjectives.SetCurrent(kObjective04, injuries - injured);
    mObjectives.SetTarget(kObjective04, injuries);
    if (mObjectives.IsSolved(kObjective04) && injured > 0) {
      mObjectives.SetSolved(kObjective04, false);
      PlaySupervisorMessage("HINT_M09_OBJ_04b");
    } else if (!mObjectives.IsSolved(kObjective04) && injured == 0) {
      mObjectives.SetSolved(kObjective04, true);
      PlaySupervisorMessage("HINT_M09_OBJ_04a");
    }
  }

  // The limits are inclusive, so with the default of 5 the fifth dead civilian loses the mission.
  // When several limits are reached together, deaths take precedence over fires, and fires over
  // contamination.
  if (GetCounter("Civil deaths") >= s.maxDeadCivilian || GetCounter("Squad deaths") >= s.maxDeadSquads)
    s.failReason = kFailDied;
  else if (GetCounter("Burning Houses") >= s.maxBurningHouses)
    s.failReason = kFailFires;
  else if (contaminated >= s.maxContaminated)
    s.failReason = kFailRadiation;
  // The reason is part of the saved state and is not cleared here, so once set it makes each later
  // call report a loss.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.4f);
    return 2;
  }

  // All four objectives must have been added. Otherwise, solving the early ones would win the
  // mission before the later events had brought theirs.
  for (const bool added : s.objectiveAdded)
    if (!added) return 0;
  if (!mObjectives.AllSolved()) return 0;
  // The achievement is open as long as no civil car has let a contaminated person out. If one has,
  // or the window is already closed, the win follows directly.
  if (!s.civilCarContaminated && !s.achievementWindowClosed) {
    MissionAchievements& achievements = GetMissionAchievements();
    if (!achievements.IsAchieved(kAchievement)) {
      // Set before unlocking and checked here, so the unlock is requested once even if IsAchieved
      // still says no at the next call. The win then waits until OnAchievementsShown sets
      // achievementWindowClosed.
      if (!s.achievementUnlockedHere) {
        s.achievementUnlockedHere = true;
        // Unlocked, shown and told to the mission's observer (a play's transcript hears it).
        UnlockMissionAchievement(kAchievement);
      }
      return 0;
    }
    // Achieved: earned here, the mission waits for its window; held from before, it is won.
    if (s.achievementUnlockedHere) return 0;
  }
  SetMusicLevel(0.5f);
  return 1;
}

BLWString EMission09::GetFailReasonText() {
  // Uses the reason UpdateObjectives stored; the default covers a call made before any limit was
  // reached.
  switch (mState.failReason) {
    case kFailDied:
      return BLWString(u"TOO_MANY_DIED");
    case kFailFires:
      return BLWString(u"TOO_MANY_FIRES");
    case kFailRadiation:
      return BLWString(u"RADIATION_OUT_OF_CONTROL");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission09::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailDied:
      return BLWString(u"SUPERV_M09_FAIL01");
    case kFailFires:
      return BLWString(u"SUPERV_M09_FAIL02");
    case kFailRadiation:
      return BLWString(u"SUPERV_M09_FAIL03");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission09::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // The total rating and the contamination count decide alone. At 0.5 with 16 contaminated the
  // second text is chosen; with 15, or with a rating of 0.7, the general comment for the rating is
  // used.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M09_RES01");
  if (totalRating <= 0.5f && mState.contaminatedCount > 15) return BLWString(u"SUPERV_M09_RES02");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Contamination counts
// =============================================================================================

void EMission09::OnPersonContaminated(EPerson* person, int32_t kind) {
  if (person == nullptr) return;
  State& s = mState;
  // Called before the person's flag is set: the flag tells a new contamination.
  const bool atomic = person->mContaminated[0];
  if (kind == 0 && !atomic) {
    // A person who was decontaminated before lowers the decontaminated count instead of raising
    // the total, so each person weighs once. One person goes 0 of 1, 1 of 1 when treated, 0 of 1
    // on relapse and 1 of 1 again.
    const bool again = std::find(s.decontaminated.begin(), s.decontaminated.end(), person->GetId()) !=
                       s.decontaminated.end();
    if (again)
      --s.decontaminatedCount;
    else
      ++s.contaminatedCount;
    // The objective appears with the first contamination, when the total is already 1, so it
    // cannot start out as solved at 0 of 0.
    if (!s.objectiveAdded[0]) {
      s.objectiveAdded[0] = true;
      mObjectives.AddWithCounts(kObjective02, 0, s.contaminatedCount);
      PlaySupervisorMessage("HINT_M09_OBJ_01a");
    }
  }
  // The hints below apply to a contamination of any kind, but not to persons who already carry the
  // kind 0 flag.
  if (atomic) return;
  if (!s.hint09 && person->GetRoleType() == PRT_SQUAD) {
    s.hint09 = true;
    PlaySupervisorMessage("HINT_M09_09");
  }
  // Crew members do not trigger this hint. It also starts the timer for hint 08, which reminds the
  // player if nobody has been decontaminated by then.
  if (!s.hint07 && !mission_names::HasPrefix(person->GetWideName().GetText(), m09names::kPartSchiff)) {
    s.hint07 = true;
    PlayHint("HINT_M09_07");
    StartTimer(m09names::kTimerHint08Time.narrow, s.hint08Time);
  }
}

void EMission09::OnPersonDecontaminated(EPerson* person, int32_t kind) {
  if (person == nullptr || kind != 0) return;
  State& s = mState;
  // Each treatment counts, but the identifier is listed once. It stays listed after a relapse,
  // which is how OnPersonContaminated recognises a second and third time.
  ++s.decontaminatedCount;
  s.someoneDecontaminated = true;
  if (std::find(s.decontaminated.begin(), s.decontaminated.end(), person->GetId()) == s.decontaminated.end())
    s.decontaminated.push_back(person->GetId());
}

void EMission09::OnPersonDied(EPerson* person) {
  if (person != nullptr && person->mContaminated[0]) ++mState.contaminatedDeaths;
}

// =============================================================================================
// Arrivals, losses and reserves
// =============================================================================================

void EMission09::OnVehicleArrived(EGenericObject* object) {
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  // Concerns just the vehicles marked mNoAutoDeploy; those with the "brand" name arrive without
  // the message.
  if (vehicle == nullptr || !vehicle->mNoAutoDeploy) return;
  if (!mission_names::Equals(m09names::kVehicleBrand, vehicle->GetWideName().GetText()))
    PlayHint("HINT_M09_SUPPLY_10");
}

void EMission09::Supply(int kind, const char* hint, int32_t vehicleType, bool* sentFlag) {
  // A flag can be shared by two counters that call the same reserve: sent5 by wrecked type 5
  // vehicles and injured hazmat firefighters, sent17 by wrecked type 17 vehicles and injured
  // policemen. Whichever runs out first sends it, and the other counter then stands still.
  if (sentFlag != nullptr && *sentFlag) return;
  int32_t& count = mState.supply[kind];
  if (count <= 0) return;
  // The reserve goes out on the loss that brings the counter to 0. Starting from 2, the first loss
  // does nothing, the second sends the vehicle, and a third stops at the check above.
  if (--count > 0) return;
  if (sentFlag != nullptr) *sentFlag = true;
  PlayHint(hint);
  DispatchVehicleOfType(vehicleType);
}

void EMission09::OnVehicleWrecked(EGenericObject* object) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  if (vehicle == nullptr) return;
  State& s = mState;
  // The hint is for the player's own losses, while the table below is searched for civil vehicles
  // too.
  if (!vehicle->IsCivil()) PlayHintOnce(s.hint01, "HINT_M09_01");
  struct Row {
    int32_t type;
    int kind;
    const char* hint;
    int32_t sent;
    // A pointer to member lets the table be one constant shared by all missions, while the flag
    // itself lives in mState and is saved.
    bool State::*flag;
  };
  // The type sent is mostly the type lost; a lost type 12 is answered with type 13. Wrecks of
  // types not listed here bring no reserve.
  static constexpr Row kRows[] = {
      {21, kSupplyNEF, "HINT_M09_SUPPLY_01", 21, nullptr},   {24, kSupplyRTW, "HINT_M09_SUPPLY_02", 24, nullptr},
      {5, kSupplyDEKONP, "HINT_M09_SUPPLY_03", 5, &State::sent5}, {17, kSupplySTW, "HINT_M09_SUPPLY_04", 17, &State::sent17},
      {8, kSupplyTLF, "HINT_M09_SUPPLY_05", 8, nullptr},     {200, kSupplyGTF, "HINT_M09_SUPPLY_06", 200, nullptr},
      {12, kSupplyFMB, "HINT_M09_SUPPLY_11", 13, nullptr},
  };
  const int32_t type = vehicle->GetFunctionType();
  for (const Row& row : kRows) {
    if (row.type != type) continue;
    Supply(row.kind, row.hint, row.sent, row.flag != nullptr ? &(s.*row.flag) : nullptr);
    return;
  }
}

void EMission09::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(s.hint00, "HINT_M09_00");
  if (!s.hint10 && person->mInjuryReason == 5 &&
      !mission_names::HasPrefix(person->GetWideName().GetText(), m09names::kPartSchiff)) {
    s.hint10 = true;
    PlayHint("HINT_M09_10");
  }
  if (person->IsHazmatFirefighter() && !s.sent5) {
    // Has to be read before Supply lowers the counter: a value of 1 means this injury sends the
    // reserve. The method then returns, so that one injury does not send a second vehicle through
    // the rules below.
    const bool sent = s.supply[kSupplyABCFirefighter] == 1;
    Supply(kSupplyABCFirefighter, "HINT_M09_SUPPLY_07", 5, &s.sent5);
    if (sent) return;
  }
  if (!s.doctorRuleFired) {
    int32_t* n = s.supply;
    // Each injury lowers both counters of its profession. The first is the limit when doctors and
    // paramedics are both lost, the second the limit for one profession alone.
    if (person->IsDoctor()) {
      --n[kSupplyDoctor1];
      --n[kSupplyDoctor2];
    } else if (person->IsParamedic()) {
      --n[kSupplyParamedic1];
      --n[kSupplyParamedic2];
    }
    // With the defaults of 1 and 2 for each profession, the rule fires after two doctors, two
    // paramedics, or one of each. One doctor leaves 0 and 1 against 1 and 2, which is not enough.
    // The test runs for any injured person, so a tuned limit of 0 fires at the first injury.
    if (n[kSupplyDoctor2] <= 0 || n[kSupplyParamedic2] <= 0 || (n[kSupplyDoctor1] <= 0 && n[kSupplyParamedic1] <= 0)) {
      n[kSupplyDoctor1] = n[kSupplyDoctor2] = n[kSupplyParamedic1] = n[kSupplyParamedic2] = 0;
      // The rule works once per mission, since this flag skips the whole block from now on.
      s.doctorRuleFired = true;
      PlayHint("HINT_M09_SUPPLY_08");
      DispatchVehicleOfType(22);
      return;
    }
  }
  if (person->IsPoliceman() && !s.sent17) Supply(kSupplyPolicemen, "HINT_M09_SUPPLY_09", 17, &s.sent17);
}

// =============================================================================================
// Helpers
// =============================================================================================

void EMission09::PlayHintOnce(bool& flag, const char* hint) {
  // The flag is a field of mState passed by reference, so a hint already played stays silent after
  // a load as well.
  if (flag) return;
  flag = true;
  PlayHint(hint);
}

void EMission09::SetMusicLevel(float level) {
  // Without a music player the call has no effect, so callers need no check of their own.
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

bool EMission09::IsGermanLanguage() const { return s_language.GetWString() == BLWString(u"de"); }

// Virtual, like the language test above, so a derived class can put its own source of numbers in
// place of the shared generator.
int EMission09::Random() { return BLRand15(); }
