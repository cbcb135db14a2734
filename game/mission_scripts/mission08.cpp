/*
 * Runs the eighth mission from the map scan to the verdict. StartMission fills mState from the
 * tuning file, then scans the map for houses, their trapped persons and the player's units, and
 * starts the timers and the intro flight. From then on UpdateObjectives compares the game's
 * counters with the limits in mState and answers 0 to go on, 1 for won and 2 for lost, leaving the
 * reason in failReason for the text functions. Saving and loading both go through State::Visit, so
 * its order is the stored format.
 */
#include "game/mission_scripts/mission08.h"

#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/missions/supervisor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace m08names = mission08;

// The recorded houses: their names, in number order, and whether they catch fire first.
struct Mission08HouseName {
  // Links a house to the person trapped in it by map name. ScanMap uses the table twice: first to
  // record the houses, then to find the record a person belongs to.
  const MissionName* house;
  const MissionName* person;
  bool firstFire;
};
// Houses 02 and 04 carry the first-fire mark, which ScanMap copies into the house's record.
constexpr Mission08HouseName kMission08Houses[] = {
    {&m08names::kOpenHouseBighouse01, &m08names::kPersonHouse01person, false},
    {&m08names::kOpenHouseBighouse02, &m08names::kPersonHouse02person, true},
    {&m08names::kOpenHouseBighouse03, &m08names::kPersonHouse03person, false},
    {&m08names::kOpenHouseBighouse04, &m08names::kPersonHouse04person, true},
    {&m08names::kOpenHouseBighouse05, &m08names::kPersonHouse05person, false},
};

// Compares the wide text with the narrow suffix character by character, with exact letter case.
// For a text of 10 characters and a suffix of 3, the characters at 7, 8 and 9 are checked. The
// widening cast suits plain ASCII suffixes.
bool Mission08EndsWith(const char16_t* text, const MissionName& suffix) {
  if (text == nullptr) return false;
  size_t length = 0;
  while (text[length] != 0) ++length;
  const size_t tail = std::strlen(suffix.narrow);
  // Needed before the subtraction below: both lengths are unsigned, so a suffix longer than the
  // text would wrap round to a huge index.
  if (length < tail) return false;
  for (size_t i = 0; i < tail; ++i)
    if (text[length - tail + i] != static_cast<char16_t>(suffix.narrow[i])) return false;
  return true;
}

// The smallest stored house record: two int32, an empty string's length and the flag.
constexpr int kMission08SmallestHouse = 13;

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission08::State::Visit(MissionRecord& record) {
  // The arrays are stored by position with no names or counts. Adding, removing or reordering an
  // entry of times, once, supply, sent or units, or moving a line here, changes the format and
  // makes older saves read wrongly.
  for (float& time : times) record.Float(time);
  for (bool& flag : once) record.Bool(flag);
  for (int32_t& count : supply) record.Int(count);
  for (bool& flag : sent) record.Bool(flag);
  record.Int(failReason);
  record.Int(cutsceneState);
  record.Float(cameraSpeed);
  record.Bool(spare);
  record.Bool(coolUsed);
  for (int32_t* value : {&hint11Houses, &hint12Houses, &hint16Deaths}) record.Int(*value);
  record.Bool(cuttingDone);
  record.Bool(ropeRescueDone);
  record.Int(squadVehicles);
  record.Int(vehiclesArrived);
  record.Bool(touristLed);
  for (int32_t* value : {&maxDeadCivilian, &maxDeadSquads, &maxBurntHouses, &injuredAtStart}) record.Int(*value);
  for (int32_t& count : units) record.Int(count);
  record.Int(diedInHouse);
  record.Bool(planeReady);
  record.Bool(achievementWindowClosed);
  record.Bool(achievementShown);
  // When saving, this is the number written. When loading, it is only a starting value that
  // ReadMissionCount replaces.
  uint32_t count = static_cast<uint32_t>(houses.size());
  if (record.IsReading()) {
    // After a failed read the position in the archive means nothing, so no house count is taken
    // from it.
    if (!record.IsGood()) return;
    if (!ReadMissionCount(record.GetArchive(), count, kMission08SmallestHouse, "EMission08::SerializeFrom", "houses"))
      return;
    // Drops the present houses and makes the right number of empty records, so the loop below can
    // fill them in place when loading and write them when saving.
    houses.assign(count, HouseRecord{});
  } else {
    record.UInt(count);
  }
  for (HouseRecord& house : houses) {
    record.Int(house.person);
    record.Int(house.house);
    record.WString(house.name);
    record.Bool(house.firstFire);
  }
}

EMission08::EMission08() = default;

bool EMission08::SerializeTo(BLArchive& archive) {
  // The base class's part comes first in the archive, and nothing of this mission is written if it
  // fails.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMission08::SerializeFrom(BLArchive& archive) {
  // A failed load returns before mRunning is touched. The flag is not among the fields Visit
  // names, so it has to be set here after a successful one.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  mRunning = true;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission08::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // The tuning has to be read before the timers and the camera flight below, which take their
  // times and speed from it.
  ReadTuning();
  // Set before the scan, because ScanMap may already call OnObjectIgnited for houses that are
  // burning.
  mRunning = true;
  ScanMap();
  const State& s = mState;
  StartTimer(m08names::kTimerHint13Time.narrow, s.times[kHint13]);
  StartTimer(m08names::kTimerHint14Time.narrow, s.times[kHint14]);
  StartTimer(m08names::kTimerHint17Time.narrow, s.times[kHint17]);
  StartTimer(m08names::kTimerIsFirePlaneReadyTime.narrow, s.times[kPlaneReady]);
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(m08names::kCameraFlightCutscene.narrow, s.cameraSpeed * kUnitsPerMetre, 0.0f);
  // Marks the intro as running; OnCameraMoveFinished acts only in this state.
  mState.cutsceneState = 1;
}

void EMission08::ReadTuning() {
  State& s = mState;
  int32_t* n = s.supply;
  // Each key is tied to a field of mState, and those fields are saved, so a loaded game carries
  // the values it was started with. Hint04Time and TimeFireJump are read here too, but
  // StartMission starts no timer for them.
  ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("Hint04Time", s.times[kHint04]), MissionTuning::Float("Hint13Time", s.times[kHint13]),
       MissionTuning::Float("Hint14Time", s.times[kHint14]), MissionTuning::Float("Hint17Time", s.times[kHint17]),
       MissionTuning::Float("TimeIsFirePlaneReady", s.times[kPlaneReady]),
       MissionTuning::Float("TimeFireJump", s.times[kFireJump]), MissionTuning::Int("SupplyCountNEF", n[kSupplyNEF]),
       MissionTuning::Int("SupplyCountRTW", n[kSupplyRTW]), MissionTuning::Int("SupplyCountDLK", n[kSupplyDLK]),
       MissionTuning::Int("SupplyCountLFKF", n[kSupplyLFKF]), MissionTuning::Int("SupplyCountRW", n[kSupplyRW]),
       MissionTuning::Int("SupplyCountTLF", n[kSupplyTLF]), MissionTuning::Int("SupplyCountGTW", n[kSupplyGTW]),
       MissionTuning::Int("SupplyCountGTF", n[kSupplyGTF]), MissionTuning::Int("SupplyCountBH", n[kSupplyBH]),
       MissionTuning::Int("SupplyCountDoctor", n[kSupplyDoctor]),
       MissionTuning::Int("SupplyCountParamedicTeam", n[kSupplyParamedic]),
       MissionTuning::Int("SupplyCountFirefighter", n[kSupplyFirefighter]),
       MissionTuning::Int("SupplyCountPolice", n[kSupplyPolice]),
       MissionTuning::Int("NumberOfBurntHousesToPlayHint11", s.hint11Houses),
       MissionTuning::Int("NumberOfBurntHousesToPlayHint12", s.hint12Houses),
       MissionTuning::Int("NumberOfDeadPersonToPlayHint16", s.hint16Deaths),
       MissionTuning::Int("MaxDeadCivilian", s.maxDeadCivilian), MissionTuning::Int("MaxDeadSquads", s.maxDeadSquads),
       MissionTuning::Int("MaxBurntHouses", s.maxBurntHouses),
       MissionTuning::Float("Cutscene01_CameraSpeedinMeters", s.cameraSpeed)});
}

// Adds to the counts and the house list in mState without clearing them, so a second run on the
// same state would count everything twice. The order matters: houses are recorded before the
// persons are matched to them, and burning houses are handled last, when the records are complete
// and the sparks have been stopped.
void EMission08::ScanMap() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    const EVehicle* vehicle = ToVehicle(node->mValue);
    // Civilian vehicles, those marked mNoAutoDeploy and those of function type 9 do not count
    // towards squadVehicles.
    if (vehicle == nullptr || vehicle->IsCivil() || vehicle->mNoAutoDeploy || vehicle->GetFunctionType() == 9) continue;
    ++s.squadVehicles;
  }
  const ActorRegistry& houses = scene->mOpenHouses;
  for (auto* node = houses.First(); node != nullptr; node = houses.Next(node)) {
    // The registry entry is looked up again by its identifier to get the generic object; an entry
    // without one is skipped.
    EGenericObject* house = node->mValue != nullptr ? scene->FindGenericObject(node->mValue->GetId()) : nullptr;
    if (house == nullptr) continue;
    for (const Mission08HouseName& entry : kMission08Houses) {
      if (!mission_names::Equals(*entry.house, house->GetWideName().GetText())) continue;
      // The person stays -1 until the loop over the persons finds a match, so a house whose person
      // is not on the map keeps -1.
      s.houses.push_back(HouseRecord{-1, house->GetId(), house->GetWideName(), entry.firstFire});
      house->mAuxValue1 = 2;
      house->mAuxValue2 = kHouseMarker;
    }
  }
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    // Each person is counted under the first role that fits. UpdateObjectives ends the mission as
    // lost when one of these four counts is 0, so a map needs at least one of each kind.
    if (person->IsFirefighter())
      ++s.units[kFirefighters];
    else if (person->IsDoctor())
      ++s.units[kDoctors];
    else if (person->IsParamedic())
      ++s.units[kParamedics];
    else if (person->IsPoliceman())
      ++s.units[kPolicemen];
    const char16_t* name = person->GetWideName().GetText();
    for (const Mission08HouseName& entry : kMission08Houses) {
      if (!mission_names::Equals(*entry.person, name)) continue;
      // All records are searched, so if two houses share a name both get this person's identifier.
      for (HouseRecord& record : s.houses) {
        if (!mission_names::Equals(*entry.house, record.name.GetText())) continue;
        record.person = person->GetId();
        // The trapped person is out of sight from the start; the fire of the house brings them
        // into view.
        person->Hide();
      }
    }
    if (mission_names::Equals(m08names::kPersonTourist, name)) person->mTerrainClass = kTouristStatus;
  }
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    EGenericObject* object = node->mValue != nullptr ? scene->FindGenericObject(node->mValue->GetId()) : nullptr;
    if (object == nullptr) continue;
    const char16_t* name = object->GetWideName().GetText();
    // Both ends of the name must match, so other objects sharing the prefix keep their effects
    // running.
    if (mission_names::HasPrefix(name, m08names::kPartFirejump) && Mission08EndsWith(name, m08names::kPartSparks))
      SetEffectsRunning(*object, false);
  }
  // A house the map sets burning caught fire while the map loaded, before the mission could
  // see it: its fire counts from the start, so that its trapped person shows, its sparks run
  // and its hints play.
  std::vector<int32_t> burning;
  // The identifiers are collected first and handled afterwards, so neither registry is being
  // walked while OnObjectIgnited runs. The search in the list keeps a house that stands in both
  // registries from being reported twice.
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node))
      if (node->mValue != nullptr && node->mValue->IsBurning() &&
          std::find(burning.begin(), burning.end(), node->mValue->GetId()) == burning.end())
        burning.push_back(node->mValue->GetId());
  }
  // Each house is looked up again just before its turn, so one that is gone by then is skipped.
  for (const int32_t id : burning)
    if (EGenericObject* house = scene->FindGenericObject(id)) OnObjectIgnited(house);
}

void EMission08::StartTimer(const char* name, float seconds) {
  // The timer is added under its name first, because Restart is given nothing but that name.
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

void EMission08::OnCameraMoveFinished() {
  // Other camera moves can finish during the mission, and only the intro may end the letterbox.
  // Setting the state back to 0 below makes later calls do nothing.
  if (mState.cutsceneState != 1) return;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutsceneState = 0;
}

void EMission08::OnGameStarted() {
  // This count is the base for the first objective: with 3 injured at the start it is added as 0
  // of 3, and UpdateObjectives goes on from the same number.
  mState.injuredAtStart = GetCounter("Injured Persons");
  mObjectives.AddWithCounts(kObjective01, 0, mState.injuredAtStart);
  mObjectives.Add(kObjective02);
}

// =============================================================================================
// Objectives and result
// =============================================================================================

int32_t EMission08::UpdateObjectives() {
  State& s = mState;
  const int32_t burning = GetCounter("Burning Houses") + GetCounter("Burning Objects");
  // The objectives are added in OnGameStarted, so until then Find returns null and the block is
  // skipped.
  if (mObjectives.Find(kObjective02) != nullptr) {
    if (!mObjectives.IsSolved(kObjective02) && burning == 0) {
      PlaySupervisorMessage("HINT_M08_OBJ_02");
      mObjectives.SetSolved(kObjective02, true);
      SetMusicLevel(0.0f);
    } else if (mObjectives.IsSolved(kObjective02) && burning > 0) {
      mObjectives.SetSolved(kObjective02, false);
    }
  }
  const int32_t injured = GetCounter("Injured Persons");
  if (mObjectives.Find(kObjective01) != nullptr) {
    // The target grows with each new injury and shrinks with each death in a house. With 2 injured
    // at the start, 3 injured since and 1 dead in a house it is 3 + 2 - 1 = 4; if 1 person is
    // still injured, the current value is 4 - 1 = 3.
    const int32_t target = GetCounter("Person injuries") + s.injuredAtStart - s.diedInHouse;
    mObjectives.SetTarget(kObjective01, target);
    mObjectives.SetCurrent(kObjective01, target - injured);
    if (!mObjectives.IsSolved(kObjective01) && injured == 0) {
      PlaySupervisorMessage("HINT_M08_OBJ_01a");
      mObjectives.SetSolved(kObjective01, true);
    } else if (mObjectives.IsSolved(kObjective01) && injured > 0) {
      PlaySupervisorMessage("HINT_M08_OBJ_01b");
      mObjectives.SetSolved(kObjective01, false);
    }
  }
  const int32_t* units = s.units;
  // Reaching a limit already loses: with maxDeadCivilian at 5, the fifth death ends the mission.
  // The tests are chained, so when several limits are reached together deaths are reported before
  // burnt houses, and those before missing units.
  if (GetCounter("Civil deaths") >= s.maxDeadCivilian || GetCounter("Squad deaths") >= s.maxDeadSquads)
    s.failReason = kFailDied;
  else if (GetCounter("Burnt Houses") >= s.maxBurntHouses)
    s.failReason = kFailFires;
  else if (units[kFirefighters] <= 0 || units[kDoctors] <= 0 || units[kParamedics] <= 0 || units[kPolicemen] <= 0)
    s.failReason = kFailUnits;
  // The reason is not cleared in this function, so once set it keeps the result at lost. Standing
  // before the win test, it also makes a loss count over objectives solved in the same call.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.6f);
    return 2;
  }
  if (mObjectives.Find(kObjective01) == nullptr || mObjectives.Find(kObjective02) == nullptr) return 0;
  // Waits for the supervisor to finish, so a message started further up is not cut short by the
  // end of the mission.
  if (!mObjectives.IsSolved(kObjective01) || !mObjectives.IsSolved(kObjective02) || IsSupervisorBusy()) return 0;
  // The achievement needs a mission without a burnt house. The first call that gets here unlocks
  // it, and achievementShown then holds the win back until achievementWindowClosed is set. Both
  // flags are saved, so a load does not unlock it a second time.
  if (GetCounter("Burnt Houses") == 0 && !s.achievementWindowClosed) {
    MissionAchievements& achievements = GetMissionAchievements();
    if (!achievements.IsAchieved(kAchievement) && !s.achievementShown) {
      s.achievementShown = true;
      // Unlocked and shown as every mission's achievement is, so that what watches the mission
      // (a play's transcript) sees the popup too.
      UnlockMissionAchievement(kAchievement);
    }
    // An achievement held from an earlier game wins at once.
    if (s.achievementShown) return 0;
  }
  SetMusicLevel(0.7f);
  return 1;
}

// Relies on the failReason set by UpdateObjectives. The supervisor's text below switches on the
// same value, so a new reason needs a case in both, or it shows as UNKNOWN.
BLWString EMission08::GetFailReasonText() {
  switch (mState.failReason) {
    case kFailDied:
      return BLWString(u"TOO_MANY_DIED");
    case kFailFires:
      return BLWString(u"TOO_MANY_FIRES");
    case kFailUnits:
      return BLWString(u"TOO_MANY_UNITS_INJURED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission08::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailDied:
      return BLWString(u"SUPERV_M08_FAIL01");
    case kFailFires:
      return BLWString(u"SUPERV_M08_FAIL02");
    case kFailUnits:
      return BLWString(u"SUPERV_M08_FAIL03");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission08::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Only the total rating and the burnt houses matter here. A total of 0.95 gives the first text
  // whatever burned down; 0.65 with 4 burnt houses gives the second; 0.65 with 3, or 0.8 with 4,
  // falls to the general comment.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M08_RES01");
  if (totalRating <= 0.7f && GetCounter("Burnt Houses") > 3) return BLWString(u"SUPERV_M08_RES02");
  return GetResultComment(totalRating);
}

void EMission08::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

bool EMission08::IsGermanLanguage() const { return s_language.GetWString() == BLWString(u"de"); }

int EMission08::Random() { return BLRand15(); }

bool EMission08::IsSupervisorBusy() const {
  // With a supervisor present, a waiting message counts as busy as well as one being played, which
  // covers the moment between queueing and playing.
  if (const ESupervisor* supervisor = ESupervisor::Get())
    return supervisor->GetQueuedCount() > 0 || supervisor->IsHintPlaying() || GetSupervisorHost().IsWindowBusy();
  // Without a supervisor object the session answers instead, so UpdateObjectives still waits for a
  // hint or window shown there.
  const SessionHost& session = GetSessionHost();
  return session.IsSupervisorHintPlaying() || session.IsSupervisorWindowBusy();
}
