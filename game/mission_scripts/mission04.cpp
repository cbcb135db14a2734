/*
 * Runs the fourth mission from its start to its result, with one saved State that the methods
 * share. StartMission reads the tuning, scans the scene once to count units and collect the
 * persons to rescue, and starts the timers. Injuries, catches and unloadings then change these
 * counts and lists as they happen, and injuries may also send reserve vehicles. UpdateObjectives
 * reads the same counts and turns them into solved objectives and a result. Because the state is
 * written and read field by field, its order is the save format.
 */
#include "game/mission_scripts/mission04.h"

#include <algorithm>
#include <utility>

#include "audio/music.h"
#include "baselib/archive.h"
#include "game/actors/spawn_point.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace names = mission04;

// The state holds identifiers, which can outlive their objects, so they are resolved on each use.
// Both -1 and a vanished object give nullptr.
EGenericObject* Mission04Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

bool Mission04Named(const Actor& actor, const MissionName& name) {
  return mission_names::Equals(name, actor.GetWideName().GetText());
}

// The first entry of the identifier leaves the list; false when it held none.
bool Mission04RemoveFirst(std::vector<int32_t>& list, int32_t id) {
  // Takes out a single entry. A person listed twice therefore needs two calls, and the remaining
  // entry still counts as open.
  const auto it = std::find(list.begin(), list.end(), id);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// The unit kind the person counts for: the first matching role test, or -1.
int Mission04UnitKind(const EPerson& person) {
  // The order decides for a person who passes several tests, who is then counted once. ScanPersons
  // adds and OnPersonInjured subtracts through this same function, so both always touch the same
  // counter.
  if (person.IsShooter()) return EMission04::kShooters;
  if (person.IsSharpShooter()) return EMission04::kSharpShooters;
  if (person.IsDoctor()) return EMission04::kDoctors;
  if (person.IsParamedic()) return EMission04::kParamedics;
  if (person.IsDogLeader()) return EMission04::kDogHandlers;
  return -1;
}

// A list stored as a uint32 count and its entries; a count that cannot fit the bytes left fails
// the load.
template <class T, class Entry>
void Mission04List(MissionRecord& record, std::vector<T>& list, int smallestEntry, const char* what, Entry entry) {
  // Serves saving and loading alike: when writing, the count is the list's size; when reading, it
  // is replaced by the stored one.
  uint32_t count = static_cast<uint32_t>(list.size());
  if (record.IsReading()) {
    if (!record.IsGood()) return;
    // The stored count is checked against the smallest size of an entry before memory is taken for
    // it, so a damaged file cannot ask for a gigantic list.
    if (!ReadMissionCount(record.GetArchive(), count, smallestEntry, "EMission04::SerializeFrom", what)) return;
    // Creates the entries with default values, and the loop below fills them in. When writing, the
    // same loop stores the existing ones.
    list.assign(count, T{});
  } else {
    record.UInt(count);
  }
  for (T& item : list) entry(item);
}

void Mission04Vec3(MissionRecord& record, eng::Vec3& value) {
  record.Float(value.x);
  record.Float(value.y);
  record.Float(value.z);
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission04::State::Visit(MissionRecord& record) {
  // One routine both writes and reads, so the two directions cannot drift apart. The order and
  // type of these calls are the file format: a field put in or moved shifts everything stored
  // after it.
  for (float& time : times) record.Float(time);
  for (bool& flag : once) record.Bool(flag);
  for (int32_t& limit : reserve) record.Int(limit);
  record.Int(failReason);
  record.Int(cutsceneState);
  // The loop runs over addresses and not over values, because loading has to write into the fields
  // themselves.
  for (float* time : {&introCameraSpeed, &cameraMoveTime, &wolfWaitTime}) record.Float(*time);
  record.Bool(wolfCutscenePlayed);
  for (int32_t& id : wolfSpawnPoints) record.Int(id);
  record.Bool(snowbankCleared);
  record.Bool(dogReleased);
  for (int32_t* value : {&buriedFound, &buriedOnMap, &civilianCasualties, &casualtyHintCount, &civilianDeathLimit})
    record.Int(*value);
  for (int32_t& count : units) record.Int(count);
  record.Bool(frozen);
  record.Int(everEndangered);
  record.Int(everToRescue);
  for (float* value : {&wolfAttackRadius, &sharpShooterRange, &barkRadius, &wolfHurtFactor, &shotPower, &deadWolfFadeTime})
    record.Float(*value);
  record.Int(civiliansToEvacuate);
  for (bool& used : trapTriggersUsed) record.Bool(used);
  record.Float(freezeCountdown);
  record.Bool(achievementWindowClosed);
  record.Bool(achievementUnlockedHere);
  record.Bool(snowfallOver);
  for (float* value : {&snowStartIntensity, &snowIntensity, &snowDuration, &snowElapsed}) record.Float(*value);
  // The 8 is the least a team can take up: two identifiers of 4 bytes. It has to follow any change
  // to the fields written below.
  Mission04List(record, dogTeams, 8, "dog teams", [&](DogTeam& team) {
    record.Int(team.dog);
    record.Int(team.handler);
  });
  record.IntVector(endangered);
  record.IntVector(toRescue);
  Mission04List(record, roamingWolves, 21, "roaming wolves", [&](RoamingWolf& wolf) {
    Mission04Vec3(record, wolf.home);
    record.WString(wolf.name);
    record.Bool(wolf.returning);
    record.Float(wolf.coolDown);
    record.Int(wolf.wolf);
  });
  // 29 bytes: three identifiers make 12, the position 12, the flag 1 and the cool-down 4.
  Mission04List(record, trapWolves, 29, "trap wolves", [&](TrapWolf& wolf) {
    record.Int(wolf.target);
    record.Int(wolf.spawnPoint);
    record.Int(wolf.wolf);
    Mission04Vec3(record, wolf.position);
    record.Bool(wolf.returning);
    record.Float(wolf.coolDown);
  });
  Mission04List(record, blocked, 8, "blocked objects", [&](BlockedObject& entry) {
    record.Int(entry.object);
    record.WString(entry.zone);
  });
}

EMission04::EMission04() = default;

bool EMission04::SerializeTo(BLArchive& archive) {
  // The base class's data comes first in the file, and a failure there ends the save before any of
  // this mission's fields are written.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMission04::SerializeFrom(BLArchive& archive) {
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // The next tick corrects the snowfall to the current intensity.
  SetSnowfall(mState.snowStartIntensity, mState.snowStartIntensity > 0.01f);
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission04::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // Must come before the timers and the freeze countdown, which copy their durations from the
  // times read here.
  ReadTuning();
  SetWheelLoaderEffects();
  ScanPersons();
  ScanZones();
  ScanSpawnPoints();
  ScanObjects();
  StartTimers();
  // Set after the tuning, so the countdown begins at the same limit that the last freeze timer
  // uses.
  mState.freezeCountdown = mState.times[kFreezeLimit];
  BeginIntro();
  // Remembers the snowfall the map starts with; SerializeFrom needs it to set the snow again after
  // loading.
  mState.snowStartIntensity = GetSceneSnowfall();
}

void EMission04::ReadTuning() {
  State& s = mState;
  // The state keeps these distances in units and the tuning file gives metres. The present values
  // are converted first, so one that the file leaves alone comes back unchanged from the
  // conversion below.
  float attackRadius = s.wolfAttackRadius / kUnitsPerMetre;
  float sharpShooterRange = s.sharpShooterRange / kUnitsPerMetre;
  float barkRadius = s.barkRadius / kUnitsPerMetre;
  ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("CountdownPersonsFreezePart1", s.times[kFreezeWarning1]),
       MissionTuning::Float("CountdownPersonsFreezePart2", s.times[kFreezeWarning2]),
       MissionTuning::Float("CountdownPersonsFreezePart3", s.times[kFreezeWarning3]),
       MissionTuning::Float("CountdownPersonsFreezePart4", s.times[kFreezeLimit]),
       MissionTuning::Float("Hint07Time", s.times[kHint07]), MissionTuning::Float("Hint08Time", s.times[kHint08Delay]),
       MissionTuning::Float("Hint10Time", s.times[kHint10]), MissionTuning::Float("Hint11Time", s.times[kHint11Delay]),
       MissionTuning::Float("IntroCutscene_CameraSpeedInMeters", s.introCameraSpeed),
       MissionTuning::Float("TimeCutsceneTransitionTime", s.cameraMoveTime),
       MissionTuning::Float("TimeCutsceneWaitingTime", s.wolfWaitTime),
       MissionTuning::Float("DisappearTimeForDeadWolf", s.deadWolfFadeTime),
       MissionTuning::Float("AttackRadiusWolf", attackRadius),
       MissionTuning::Float("AttackRadiusSharpShooter", sharpShooterRange),
       MissionTuning::Float("BarkOnVehicleRadius", barkRadius), MissionTuning::Float("HurtFactorWolf", s.wolfHurtFactor),
       MissionTuning::Float("ShootPowerIfShooterShootOnWolf", s.shotPower),
       MissionTuning::Int("SupplyCountDoctor1", s.reserve[kDoctor1]),
       MissionTuning::Int("SupplyCountDoctor2", s.reserve[kDoctor2]),
       MissionTuning::Int("SupplyCountParamedicTeam1", s.reserve[kParamedic1]),
       MissionTuning::Int("SupplyCountParamedicTeam2", s.reserve[kParamedic2]),
       MissionTuning::Int("SupplyCountShooter1", s.reserve[kShooter1]),
       MissionTuning::Int("SupplyCountShooter2", s.reserve[kShooter2]),
       MissionTuning::Int("SupplyCountSharpshooter1", s.reserve[kSharpShooter1]),
       MissionTuning::Int("SupplyCountSharpshooter2", s.reserve[kSharpShooter2]),
       MissionTuning::Int("MaxDeadCivilian", s.civilianDeathLimit), MissionTuning::Int("Hint17Count", s.casualtyHintCount),
       MissionTuning::Float("TimeSnowDuration", s.snowDuration)});
  // Back to units. Leaving one of these out would drop the value read from the file without any
  // notice.
  s.wolfAttackRadius = attackRadius * kUnitsPerMetre;
  s.sharpShooterRange = sharpShooterRange * kUnitsPerMetre;
  s.barkRadius = barkRadius * kUnitsPerMetre;
}

void EMission04::SetWheelLoaderEffects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The pass covers the whole vehicle registry each time. OnLowLoaderUnloaded repeats it, so a
  // wheel loader that was not there at the start gets its effect as well.
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr || vehicle->GetFunctionType() != kTypeWheelLoader) continue;
    if (auto* loader = dynamic_cast<EVehicleFunctionRL*>(vehicle->GetFunction()))
      loader->ReplaceEffect(names::kEffectM04Thud04.narrow);
  }
}

void EMission04::ScanPersons() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  // The registry runs in ascending identifier order.
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    const int32_t id = person->GetId();
    const char16_t* name = person->GetWideName().GetText();
    // These counters are the units fit for duty. OnPersonInjured lowers them, and UpdateObjectives
    // fails the mission when a needed kind reaches zero.
    if (const int kind = Mission04UnitKind(*person); kind >= 0) ++s.units[kind];
    // The dog cannot be bitten to injury while its handler is unhurt.
    if (person->IsRescueDog()) person->mResistance[IR_ENERGY] = 100000.0f;
    for (const MissionName* wolf : {&names::kPersonWR1, &names::kPersonWR2, &names::kPersonWR3, &names::kPersonWR4})
      if (mission_names::Equals(*wolf, name)) AddRoamingWolf(*person);
    // A buried person enters both lists and the number on the map. With three of them and nobody
    // else, all three totals stand at 3 and the first objective reads 0 of 3.
    if (mission_names::HasPrefix(name, names::kPrefixVersch)) {
      s.endangered.push_back(id);
      s.toRescue.push_back(id);
      ++s.everEndangered;
      ++s.everToRescue;
      ++s.buriedOnMap;
      // Only the dog finds a buried person.
      person->SetFlag(OF_HIDDEN);
    }
    // These persons are in danger as well but are not buried, so they count for the evacuation and
    // not for the dog's objective.
    if (mission_names::Equals(names::kPersonPOnHouse, name) || mission_names::Equals(names::kPersonT, name)) {
      s.endangered.push_back(id);
      s.toRescue.push_back(id);
      ++s.everEndangered;
      ++s.everToRescue;
      ++s.civiliansToEvacuate;
    }
    // Unnamed civilians have to be brought out without being in danger: they are missing from
    // endangered, and OnUnloaded simply finds no entry there.
    if (person->GetRoleType() == PRT_CIVILIAN && mission_names::Equals(names::kPersonUnnamed, name)) {
      s.toRescue.push_back(id);
      ++s.everToRescue;
      ++s.civiliansToEvacuate;
    }
  }
}

void EMission04::ScanZones() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& zones = scene->mVirtualObjects;
  for (auto* node = zones.First(); node != nullptr; node = zones.Next(node)) {
    auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
    if (zone == nullptr) continue;
    if (!Mission04Named(*zone, names::kVirtualNoSelection01) && !Mission04Named(*zone, names::kVirtualNoSelection02) &&
        !Mission04Named(*zone, names::kVirtualNoSelection03))
      continue;
    // Refreshes the zone's contents first; the list read in the next line is the result of this
    // search.
    zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
    for (Actor* actor : zone->GetFoundObjects()) {
      EGenericObject* object = actor != nullptr ? Mission04Find(actor->GetId()) : nullptr;
      if (object == nullptr) continue;
      object->SetFlag(kBlockedBit);
      // The zone's name is kept with the object, so the entries of one zone can be told from those
      // of another. An object standing in two of the zones gets two entries.
      mState.blocked.push_back(BlockedObject{object->GetId(), zone->GetWideName()});
    }
  }
}

void EMission04::ScanSpawnPoints() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The position in this table is the index into wolfSpawnPoints, so the order of the names must
  // stay as it is.
  static const MissionName* const kSpawns[5] = {&names::kSpawnWS1, &names::kSpawnWS2, &names::kSpawnWS3,
                                                &names::kSpawnWS4, &names::kSpawnWS5};
  const ActorRegistry& points = scene->mSpawnPoints;
  for (auto* node = points.First(); node != nullptr; node = points.Next(node)) {
    auto* point = dynamic_cast<SpawnPoint*>(node->mValue);
    if (point == nullptr) continue;
    for (int i = 0; i < 5; ++i) {
      if (!Mission04Named(*point, *kSpawns[i])) continue;
      // The points are switched off at the start, and their identifiers are kept so that they can
      // be found again later.
      point->SetActive(false, false);
      mState.wolfSpawnPoints[i] = point->GetId();
    }
  }
}

void EMission04::ScanObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // In this mission only snowbanks can be pulled and carried.
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    // An empty registry node turns into -1 and so into nullptr, which the next line skips.
    EGenericObject* object = Mission04Find(node->mValue != nullptr ? node->mValue->GetId() : -1);
    if (object == nullptr || mission_names::HasPrefix(object->GetWideName().GetText(), names::kPrefixSnowbank)) continue;
    object->ClearFlag(OF_PULLABLE);
    object->ClearFlag(OF_CARRYABLE);
  }
}

void EMission04::StartTimers() {
  const State& s = mState;
  struct Row {
    const MissionName* name;
    float seconds;
  };
  // These timers all count from the start of the mission and do not wait for each other, so the
  // freeze times are total times and not gaps between the warnings.
  for (const Row& row : {Row{&names::kTimerHint03, s.times[kFreezeWarning1]},
                         Row{&names::kTimerHint04, s.times[kFreezeWarning2]},
                         Row{&names::kTimerHint05, s.times[kFreezeWarning3]},
                         Row{&names::kTimerHint06, s.times[kFreezeLimit]}, Row{&names::kTimerHint07, s.times[kHint07]},
                         Row{&names::kTimerHint10, s.times[kHint10]}, Row{&names::kTimerHint14, s.times[kHint14]}})
    StartTimer(row.name->narrow, row.seconds);
  // Registered directly because it passes 0 where StartTimer passes 1.
  mTimers.Add(names::kTimerCountdown.narrow, 0, 1.0f);
  mTimers.Restart(names::kTimerCountdown.narrow);
}

void EMission04::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

void EMission04::OnGameStarted() { AddObjectives(); }

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMission04::AddObjectives() {
  const State& s = mState;
  // Nobody counts rescues: the number is everyone ever listed minus those still open, so 10 listed
  // with 4 left gives 6. The cast keeps the subtraction signed.
  const int32_t rescued = s.everToRescue - static_cast<int32_t>(s.toRescue.size());
  // Works for the first call and for repeats: an objective already in the list gets new numbers
  // instead of a second entry.
  if (mObjectives.Find(kObjective01) != nullptr) {
    mObjectives.SetCurrent(kObjective01, s.buriedFound);
    mObjectives.SetTarget(kObjective01, s.buriedOnMap);
  } else {
    mObjectives.AddWithCounts(kObjective01, s.buriedFound, s.buriedOnMap);
  }
  if (mObjectives.Find(kObjective03) != nullptr) {
    mObjectives.SetCurrent(kObjective03, rescued);
    mObjectives.SetTarget(kObjective03, s.everToRescue);
  } else {
    mObjectives.AddWithCounts(kObjective03, rescued, s.everToRescue);
  }
}

// Returns 0 while the mission goes on, 1 when it is won and 2 when it is lost. Failure is tested
// before success, so losing the last needed unit outweighs a finished rescue.
int32_t EMission04::UpdateObjectives() {
  State& s = mState;
  // An objective that is not in the list counts as solved: nothing happens before they are added.
  mObjectives.SetCurrent(kObjective01, s.buriedFound);
  mObjectives.SetTarget(kObjective01, s.buriedOnMap);
  // Once solved this objective stays solved, because the found persons only grow in number. The
  // rescue objective below can open again.
  if (!mObjectives.IsSolved(kObjective01) && s.buriedFound == s.buriedOnMap) {
    PlaySupervisorMessage("HINT_M04_OBJ_01");
    mObjectives.SetSolved(kObjective01, true);
  }
  mObjectives.SetCurrent(kObjective03, s.everToRescue - static_cast<int32_t>(s.toRescue.size()));
  mObjectives.SetTarget(kObjective03, s.everToRescue);
  // An injured squad member joins toRescue, so the objective may be solved, fall open with a new
  // casualty and be solved again once that person is unloaded.
  if (!mObjectives.IsSolved(kObjective03) && s.toRescue.empty())
    mObjectives.SetSolved(kObjective03, true);
  else if (mObjectives.IsSolved(kObjective03) && !s.toRescue.empty())
    mObjectives.SetSolved(kObjective03, false);

  const int32_t* units = s.units;
  // The first matching cause gives the reason. Dog handlers are needed only while somebody is
  // still buried, so losing the last one after that does not end the mission.
  if (s.frozen)
    s.failReason = kFailFrozen;
  else if (units[kShooters] <= 0 || units[kSharpShooters] <= 0 || units[kDoctors] <= 0 || units[kParamedics] <= 0 ||
           (units[kDogHandlers] <= 0 && s.buriedFound < s.buriedOnMap))
    s.failReason = kFailUnits;
  else if (GetCounter("Civil deaths") >= s.civilianDeathLimit)
    s.failReason = kFailCivilians;
  // The reason is not cleared in this function, so a mission once lost stays lost even if the
  // counts were to recover.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.5f);
    return 2;
  }
  if (!s.endangered.empty() || !s.toRescue.empty()) return 0;
  // With a casualty there is no achievement to wait for. The closed window is tested here too,
  // which is how a run that has just unlocked it gets to its victory.
  if (s.once[kFirstCivilianCasualtyHintDone] || s.once[kFirstSquadCasualtyHintDone] || s.achievementWindowClosed) {
    SetMusicLevel(0.6f);
    return 1;
  }
  // A run without any casualty: the achievement, and the player closes its window first.
  MissionAchievements& achievements = GetMissionAchievements();
  if (!achievements.IsAchieved(kAchievement)) {
    if (!s.achievementUnlockedHere) {
      s.achievementUnlockedHere = true;
      UnlockMissionAchievement(kAchievement);
    }
    // The mission stays open while the window is up. OnAchievementsShown then sets
    // achievementWindowClosed, and the next call returns 1 further up.
    return 0;
  }
  // Unlocked in this run but not yet closed: keep waiting. If it was already achieved before this
  // run, no window comes and the victory follows at once.
  if (s.achievementUnlockedHere) return 0;
  SetMusicLevel(0.6f);
  return 1;
}

BLWString EMission04::GetFailReasonText() {
  // The texts here and in GetSupervisorFailText must cover the same reasons; a mission that has
  // not failed gives UNKNOWN in both.
  switch (mState.failReason) {
    case kFailFrozen:
      return BLWString(u"M04_TOO_MANY_FROSTBITTEN");
    case kFailUnits:
      return BLWString(u"TOO_MANY_UNITS_INJURED");
    case kFailCivilians:
      return BLWString(u"TOO_MANY_DIED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission04::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailFrozen:
      return BLWString(u"SUPERV_M04_FAIL01");
    case kFailUnits:
      return BLWString(u"SUPERV_M04_FAIL02");
    case kFailCivilians:
      return BLWString(u"SUPERV_M04_FAIL03");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission04::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Deaths are tested before the rating, so five of them bring this comment even with a total
  // rating of 0.95.
  if (GetCounter("Person deaths") >= 5) return BLWString(u"SUPERV_M04_RES02");
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M04_RES01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Casualties and reserve units
// =============================================================================================

void EMission04::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  const char16_t* name = person->GetWideName().GetText();
  // Undoes the count from ScanPersons. This comes before the early return below, so no injured
  // person is left among the fit units.
  if (const int kind = Mission04UnitKind(*person); kind >= 0) --s.units[kind];
  if (person->GetRoleType() == PRT_CIVILIAN &&
      (mission_names::Equals(names::kPersonPOnHouse, name) || mission_names::Equals(names::kPersonT, name) ||
       mission_names::Equals(names::kPersonUnnamed, name)))
    --s.civiliansToEvacuate;
  // Persons with this prefix stop what they were doing and are not casualties: they enter no list,
  // bring no hint and cost no achievement.
  if (mission_names::HasPrefix(name, names::kPrefixWR)) {
    person->ClearActions();
    return;
  }
  if (person->IsDogLeader()) {
    for (const DogTeam& team : s.dogTeams) {
      if (team.handler != person->GetId()) continue;
      // Takes away the protection given in ScanPersons: from now on the dog can be hurt, because
      // nobody looks after it.
      if (EPerson* dog = ToPerson(Mission04Find(team.dog))) dog->mResistance[IR_ENERGY] = 0.0f;
      break;
    }
  }
  CountCasualty(*person);
  CheckReserves(*person);
}

void EMission04::CountCasualty(EPerson& person) {
  State& s = mState;
  const bool squad = person.GetRoleType() == PRT_SQUAD;
  if (squad) {
    // The casualty becomes a rescue task like any other, and the mission cannot be won until the
    // person has been unloaded somewhere.
    s.endangered.push_back(person.GetId());
    s.toRescue.push_back(person.GetId());
    ++s.everEndangered;
    ++s.everToRescue;
  }
  if (person.GetRoleType() == PRT_CIVILIAN) {
    // This flag does more than hold back a repeated hint: UpdateObjectives reads it as "there was
    // a casualty" and then gives no achievement.
    if (!s.once[kFirstCivilianCasualtyHintDone]) {
      s.once[kFirstCivilianCasualtyHintDone] = true;
      PlayHint("HINT_M04_16");
    }
    ++s.civilianCasualties;
    // Equality catches the moment the limit is reached. With a casualtyHintCount of 3, the first
    // two casualties pass and the third brings the hint.
    if (s.civilianCasualties == s.casualtyHintCount && !s.once[kCasualtyCountHintDone]) {
      s.once[kCasualtyCountHintDone] = true;
      PlayHint("HINT_M04_17");
    }
  }
  if (squad) {
    if (!s.once[kFirstSquadCasualtyHintDone]) {
      s.once[kFirstSquadCasualtyHintDone] = true;
      PlayHint("HINT_M04_01");
    } else {
      PlayHint("HINT_M04_02");
    }
  }
}

void EMission04::CheckReserves(EPerson& person) {
  State& s = mState;
  int32_t* r = s.reserve;
  // Each kind has two allowances: the second counts for that kind alone, the first for both
  // together. With Doctor1 and Paramedic1 at 1 and Doctor2 and Paramedic2 at 2, two injured
  // doctors send the vehicle, and so do one doctor and one paramedic, but a single doctor does
  // not.
  if (!s.once[kMedicalReserveSent]) {
    if (person.IsDoctor()) {
      --r[kDoctor1];
      --r[kDoctor2];
    }
    if (person.IsParamedic()) {
      --r[kParamedic1];
      --r[kParamedic2];
    }
    if (r[kDoctor2] < 1 || r[kParamedic2] < 1 || (r[kDoctor1] < 1 && r[kParamedic1] < 1)) {
      // All four are set to zero and the flag is raised, so this reserve comes once and its
      // numbers no longer change.
      r[kDoctor1] = r[kDoctor2] = r[kParamedic1] = r[kParamedic2] = 0;
      s.once[kMedicalReserveSent] = true;
      PlayHint("HINT_M04_SUPPLY_01");
      SetMusicLevel(0.3f);
      DispatchVehicleOfType(kTypeMedicalReserve);
    }
  }
  if (!s.once[kPoliceReserveSent]) {
    if (person.IsShooter()) {
      --r[kShooter1];
      --r[kShooter2];
    }
    if (person.IsSharpShooter()) {
      --r[kSharpShooter1];
      --r[kSharpShooter2];
    }
    // The same rule as for the medical reserve: one kind used up alone, or both below their shared
    // allowance.
    if (r[kShooter2] < 1 || r[kSharpShooter2] < 1 || (r[kShooter1] < 1 && r[kSharpShooter1] < 1)) {
      r[kShooter1] = r[kShooter2] = r[kSharpShooter1] = r[kSharpShooter2] = 0;
      s.once[kPoliceReserveSent] = true;
      PlayHint("HINT_M04_SUPPLY_02");
      SetMusicLevel(0.3f);
      DispatchVehicleOfType(kTypePoliceReserve);
      return;
    }
  }
  // There is no allowance for dog handlers: the first one injured brings the replacement.
  if (!s.once[kDogReserveSent] && person.IsDogLeader()) {
    s.once[kDogReserveSent] = true;
    PlayHint("HINT_M04_SUPPLY_03");
    SetMusicLevel(0.3f);
    DispatchVehicleOfType(kTypeDogReserve);
  }
}

// An object that is not a vehicle becomes null in the cast and is ignored, as is a vehicle without
// the mNoAutoDeploy mark.
void EMission04::OnVehicleArrived(EGenericObject* object) {
  // Only the hint: the crews of reserve vehicles are not reported in this mission.
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  if (vehicle != nullptr && vehicle->mNoAutoDeploy) PlayHint("HINT_M04_SUPPLY_04");
}

void EMission04::OnInjuryAdded(EPerson* person, int32_t cause) {
  // Needs this one cause and a squad member, so other injuries and bitten civilians do not use up
  // the hint.
  if (person == nullptr || cause != IR_ENERGY || person->GetRoleType() != PRT_SQUAD) return;
  bool& done = mState.once[kWolfBiteHintDone];
  if (done) return;
  done = true;
  PlayHint("HINT_M04_00");
  SetMusicLevel(0.2f);
}

// =============================================================================================
// Rescue
// =============================================================================================

void EMission04::OnPersonCaught(EPerson* person) {
  // Raises the number that UpdateObjectives compares with buriedOnMap. Persons without the prefix
  // can be caught too but do not count.
  if (person != nullptr && mission_names::HasPrefix(person->GetWideName().GetText(), names::kPrefixVersch))
    ++mState.buriedFound;
}

void EMission04::OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
  (void)vehicle;
  if (unloaded == nullptr) return;
  // Being unloaded is what completes a rescue. An object that is in neither list changes nothing,
  // so unloaded cargo needs no test of its own.
  Mission04RemoveFirst(mState.endangered, unloaded->GetId());
  Mission04RemoveFirst(mState.toRescue, unloaded->GetId());
}

void EMission04::OnFollowerPutInCar(EPerson* follower) {
  (void)follower;
  // Only the evacuation count falls here. The follower remains in toRescue until unloaded, so
  // getting into the car is not yet a rescue.
  --mState.civiliansToEvacuate;
}

// Releases the victory that UpdateObjectives holds back while the achievement is on display.
void EMission04::OnAchievementsShown() { mState.achievementWindowClosed = true; }

void EMission04::OnRopeLetDown(EGenericObject* object) {
  // The value an evacuation by helicopter winch gives as well.
  if (EPerson* person = ToPerson(object)) person->mAirRescueState = 2;
}

float EMission04::GetShotHitValue(EGenericObject* shooter, EPerson* person) {
  (void)person;
  const EPerson* officer = ToPerson(shooter);
  // A shooter not recognised as a person, or a person without this role, gives 0.
  return officer != nullptr && officer->IsShooter() ? mState.shotPower : 0.0f;
}

float EMission04::GetCommandRange(int32_t unitId, int32_t targetId) {
  (void)targetId;
  const EPerson* unit = ToPerson(Mission04Find(unitId));
  // The range is in units, already converted by ReadTuning. Other units, and identifiers that lead
  // to nobody, get 0.
  return unit != nullptr && unit->IsSharpShooter() ? mState.sharpShooterRange : 0.0f;
}

bool EMission04::IsRadarMarked(EPerson* person) const {
  if (person == nullptr) return false;
  // Marks uninjured people on foot who are neither squad nor animals. The hidden flag matters for
  // the buried: ScanPersons sets it, so the radar does not give away what the dog is meant to
  // find.
  return !person->IsAnimal() && person->GetRoleType() != PRT_SQUAD && person->GetInjuryState() == 0 &&
         person->GetVehicle() == nullptr && !person->IsHidden() && !person->HasFlag(OF_HIDDEN) &&
         !person->HasFlag(OF_BLOCKED);
}

void EMission04::OnLowLoaderUnloaded(EGenericObject* vehicle) {
  (void)vehicle;
  // Goes over all vehicles again instead of picking out the unloaded one, so the vehicle argument
  // is not needed.
  SetWheelLoaderEffects();
}

void EMission04::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}
