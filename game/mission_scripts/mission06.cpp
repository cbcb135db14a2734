/*
 * Sets up the riot mission, saves and restores its progress, and decides whether it is running,
 * won or lost. Nearly everything lives in mState, which holds ids of scene objects rather than
 * pointers, so it can go into a save game and each use looks the object up again. StartMission
 * reads the tuning, collects the ids from the map, takes the starting counts from those lists and
 * then starts the intro, in that order. UpdateObjectives compares the running counts with these
 * targets and stores a fail reason, which the text methods later turn into message keys. A camera
 * move cut short by saving is stored as the seconds left and picked up again by ResumeCameraMove.
 */
#include "game/mission_scripts/mission06.h"

#include <initializer_list>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// The tuning gives distances and the intro's speed in metres.
constexpr float kMission06UnitsPerMetre = 50.0f;
// Sirens of the first wave: this long, and up to as long again at random.
constexpr float kMission06SirenSeconds = 20.0f;
// The plunderers' van carries its whole gang.
constexpr int32_t kMission06VanSeats = 5;

bool Mission06Is(const Actor& actor, const MissionName& name) {
  return mission_names::Equals(name, actor.GetName().GetText());
}

// Gives null for the unset id -1 and while there is no scene, so callers have to test the result
// before using it.
EGenericObject* Mission06Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission06::State::Visit(MissionRecord& record) {
  // 1-2.
  for (bool& flag : once) record.Bool(flag);
  // The same calls write and read the record, so their order is its layout. Moving, adding or
  // removing one shifts every field after it for games already saved. A new field belongs at the
  // end behind a version check, as with cameraMoveLeft.
  for (int32_t& count : supply) record.Int(count);
  for (int32_t* value : {&failReason, &burningBuildingsLimit, &civilDeathLimit, &squadDeathLimit}) record.Int(*value);
  // 3-4.
  for (bool* flag : {&objective2Added, &objective3Added, &objective4Added, &objective4Solved, &objective5Added,
                     &objective5Solved, &hooliganEscaped, &plundererEscaped})
    record.Bool(*flag);
  record.Int(cameraState);
  // 5-6.
  for (bool* flag : {&plundererCutsceneStarted, &objective3Pending, &plunderersOut, &vanSent}) record.Bool(*flag);
  for (float* value :
       {&cutscene01TransitionTime, &cutscene01WaitingTime, &molotovTransitionTime, &molotovWaitingTime, &introCameraSpeed})
    record.Float(*value);
  // 7-8.
  for (int32_t* value : {&molotovState, &hooligansTaken, &fireRaisersTaken, &plunderersAtStart, &hooligansAtStart,
                         &plunderersTaken, &maxHooligans, &maxFireRaisers})
    record.Int(*value);
  // unused8a and unused8b keep their places in the record. Without them the fields that follow
  // would be read from the wrong position.
  for (bool* flag : {&unused8a, &fireRaisersStarted, &unused8b}) record.Bool(*flag);
  // 9.
  record.Float(fireRaiserWaitTime);
  record.Int(burningCars);
  record.Float(plundererInHouseTime);
  for (int32_t* value : {&shopTrips, &maxPlunderOperations, &plunderOperationsForHint17}) record.Int(*value);
  // 10-11.
  for (bool* flag : {&plunderersFled, &plunderersInShop, &roadblockFetched, &plunderPhaseStarted}) record.Bool(*flag);
  record.Float(molotovStrength);
  record.Int(plunderersHeadingForVan);
  // 12-13.
  for (float* value : {&throwDistance, &hint13HealthPercent, &fistFightDistance, &flashRadius}) record.Float(*value);
  for (bool* flag : {&flashGrenadeFetched, &handcuffsFetched, &vanFlightArmed, &vanFled}) record.Bool(*flag);
  // 14-15.
  record.Int(burningCarsForHint14);
  record.Float(vanFleeingTime);
  record.Bool(resistanceStarted);
  record.Float(vanSpeed);
  record.Bool(achievementPossible);
  record.Bool(injurySinceCheck);
  // 16.
  for (int32_t* id : {&van, &shop, &resistanceSound, &excludedFire, &flashTarget, &firstWaveToArrive}) record.Int(*id);
  // 17. The id lists, each bounded by the bytes left.
  for (std::vector<int32_t>* list :
       {&hooligans, &demonstrators, &signDemonstrators, &molotovCars, &plunderers, &unusedList, &fireRaisers})
    record.IntVector(*list);
  // 18. The throwers: a pair is 8 bytes.
  uint32_t count = static_cast<uint32_t>(throwers.size());
  if (!record.IsReading()) {
    record.UInt(count);
  } else {
    // A count that is refused ends the visit here, so throwers and cameraMoveLeft keep the values
    // they had.
    if (!ReadMissionCount(record.GetArchive(), count, 8, "EMission06", "throwers")) return;
    // The list gets its full size first, because the loop below serves both directions and reads
    // into entries that must already exist.
    throwers.assign(count, Thrower{});
  }
  for (Thrower& thrower : throwers) {
    record.Int(thrower.fireRaiser);
    record.Int(thrower.car);
  }
  // Writing stores this field in any case, while reading skips it for older archives and leaves
  // the member as it was.
  if (!record.IsReading() || record.GetArchive().GetVersion() >= kCameraMoveRecordVersion) record.Float(cameraMoveLeft);
}

EMission06::EMission06() = default;

EMission06::~EMission06() = default;

// Writes the base class data first and then the state. The seconds left of a camera move are
// worked out just before, since Visit takes them from mState: a transition of 4 s with 1.5 s
// elapsed stores 2.5. In the other camera states, the intro among them, transition stays 0 and so
// 0 is stored.
bool EMission06::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  State& s = mState;
  float transition = 0.0f;
  if (s.cameraState == kCameraToGangster) transition = s.cutscene01TransitionTime;
  if (s.cameraState == kCameraToMolotov) transition = s.molotovTransitionTime;
  s.cameraMoveLeft = transition > mCameraMoveElapsed ? transition - mCameraMoveElapsed : 0.0f;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

// Reads into a local State and moves it into mState only on success, so a failed read leaves
// mState as it was. The members outside the record, such as the pending flags and the elapsed
// camera time, are then derived from what was loaded.
bool EMission06::SerializeFrom(BLArchive& archive) {
  State loaded;
  if (!ReadMissionStateAside(*this, archive, loaded)) return false;
  mState = std::move(loaded);
  // The stored handle belonged to the sound system of the game that was saved: stopping it now
  // could stop whatever sound has it in this one. It only says that the chant was playing.
  mChantRestartPending = mState.resistanceSound != -1;
  // Has to follow the line above, which still needs the loaded value. From here on -1 says that no
  // sound is held.
  mState.resistanceSound = -1;
  const int32_t camera = mState.cameraState;
  // These are the camera states with a move under way. The move is not started here; the flag
  // leaves that to ResumeCameraMove.
  mCameraResumePending = camera == kCameraIntro || camera == kCameraToGangster || camera == kCameraToMolotov;
  // The intro also ends up with the molotov time, which does no harm: its saved seconds left are
  // 0, so the elapsed time below becomes 0.
  const float transition = camera == kCameraToGangster ? mState.cutscene01TransitionTime : mState.molotovTransitionTime;
  // A record without the seconds left (or with more than the whole move) runs the whole move again.
  const float left = mState.cameraMoveLeft;
  // With a transition of 4 s, 1.5 s left gives 2.5 s elapsed. Values of 0 or 5 s left both give 0.
  mCameraMoveElapsed = left > 0.0f && left <= transition ? transition - left : 0.0f;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission06::StartMission() {
  // The order of the steps counts. The intro needs the camera speed from the tuning, and the
  // starting counts need the lists that FindMapObjects fills.
  State& s = mState;
  // 1-2.
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  ReadTuning();
  // 3-5.
  FindMapObjects();
  // 6.
  s.plunderersAtStart = static_cast<int32_t>(s.plunderers.size());
  // Both counts serve as targets in UpdateObjectives, so they must be taken after the lists are
  // filled and before the objectives are shown.
  s.hooligansAtStart = static_cast<int32_t>(s.hooligans.size());
  // 7.
  BeginIntro();
}

// Distances are held in world units but tuned in metres. Each one is turned into metres before the
// read and back afterwards, so a value the read leaves alone returns to what it was, apart from
// rounding. For example, 500 units go in as 10 m, and if the tuning says 12 m, 600 units come out.
// StartMission carries on whatever the result is.
bool EMission06::ReadTuning() {
  State& s = mState;
  float throwMetres = s.throwDistance / kMission06UnitsPerMetre;
  float flashMetres = s.flashRadius / kMission06UnitsPerMetre;
  float fistMetres = s.fistFightDistance / kMission06UnitsPerMetre;
  // The strings are keys of the tuning file, so odd spellings such as FireRiserThrowDistance have
  // to match the file and can't be tidied up here alone.
  const bool read = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Int("NumberOfMaxFireRaiser", s.maxFireRaisers),
       MissionTuning::Float("TimeFireRaiserIsWaiting", s.fireRaiserWaitTime),
       MissionTuning::Float("TimePlundererIsInHouse", s.plundererInHouseTime),
       MissionTuning::Int("NumberOfMaxPlunderOperations", s.maxPlunderOperations),
       MissionTuning::Int("NumberPlunderOperationsToPLayHint17", s.plunderOperationsForHint17),
       MissionTuning::Float("ExplosionStrengthOfMolotov", s.molotovStrength),
       MissionTuning::Float("FireRiserThrowDistance", throwMetres),
       MissionTuning::Float("PlundererVehicleFleeingTime", s.vanFleeingTime),
       MissionTuning::Float("PlundererVehicleSpeed", s.vanSpeed),
       MissionTuning::Float("NewFlashGranadRadius", flashMetres),
       MissionTuning::Float("FistFightAttackingDistance", fistMetres),
       MissionTuning::Int("SupplyCountDoctor", s.supply[kSupplyDoctor]),
       MissionTuning::Int("SupplyCountParamedicTeam", s.supply[kSupplyParamedic]),
       MissionTuning::Int("SupplyCountFirefighter", s.supply[kSupplyFirefighter]),
       MissionTuning::Int("SupplyCountPoliceUnits", s.supply[kSupplyPolice]),
       MissionTuning::Int("SupplyCountDestroyedRTW", s.supply[kSupplyDestroyedRTW]),
       MissionTuning::Int("SupplyCountDestroyedRW", s.supply[kSupplyDestroyedRW]),
       MissionTuning::Int("SupplyCountDestroyedSTW", s.supply[kSupplyDestroyedSTW]),
       MissionTuning::Float("TimeCutscene01TransitionTime", s.cutscene01TransitionTime),
       MissionTuning::Float("TimeCutscene01WaitingTime", s.cutscene01WaitingTime),
       MissionTuning::Float("TimeCutsceneMolotovTransitionTime", s.molotovTransitionTime),
       MissionTuning::Float("TimeCutsceneMolotovWaitingTime", s.molotovWaitingTime),
       MissionTuning::Float("Cutscene_Intro_CameraSpeed", s.introCameraSpeed),
       MissionTuning::Int("NumBurningBuildingsToMissionFail", s.burningBuildingsLimit),
       MissionTuning::Int("NumDeadCivilianToMissionFail", s.civilDeathLimit),
       MissionTuning::Int("NumDeadSquadsToMissionFail", s.squadDeathLimit),
       MissionTuning::Int("NumberOfMaxHooligans", s.maxHooligans),
       MissionTuning::Float("HealthEnergyInPercentToPlayHint13", s.hint13HealthPercent),
       MissionTuning::Int("NumberOfBurningCarsToPlayHint14", s.burningCarsForHint14)});
  // Only these three distances are converted back. introCameraSpeed stays in metres and is
  // multiplied where the flight is started, so converting it here as well would apply the factor
  // twice.
  s.throwDistance = throwMetres * kMission06UnitsPerMetre;
  s.flashRadius = flashMetres * kMission06UnitsPerMetre;
  s.fistFightDistance = fistMetres * kMission06UnitsPerMetre;
  return read;
}

// Goes through the scene's registries and sorts objects into the state by name. It appends to the
// lists and counts upwards, so it has to run just once per mission; a second run would enter every
// id twice.
void EMission06::FindMapObjects() {
  using namespace mission06;
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // 3. The vehicles: the first wave's sirens, the molotov cars and the van.
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr) continue;
    // This test stands apart from the name tests below, so a vehicle can count for the first wave
    // and still be entered as a molotov car or as the van.
    if (!vehicle->IsCivil() && !vehicle->mNoAutoDeploy) {
      ++s.firstWaveToArrive;
      // Both casts are needed: a division of whole numbers would give 0 for nearly every draw. A
      // value of 0.5 for r makes the siren last 30 s.
      const float r = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
      vehicle->Siren(kMission06SirenSeconds + kMission06SirenSeconds * r);
    }
    if (Mission06Is(*vehicle, kVehicleMolotovcar)) s.molotovCars.push_back(vehicle->GetId());
    // There is room for one van id, so if several vehicles have this name, the last one found is
    // kept.
    if (Mission06Is(*vehicle, kVehiclePluenderwagen)) {
      vehicle->SetPassengerCapacity(kMission06VanSeats, true);
      s.van = vehicle->GetId();
    }
  }
  // 4. The persons.
  int32_t stagger = 0;
  // A person falls into one group at most, as the names are tested in an else-if chain. Persons
  // with other names are left alone.
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    const int32_t id = person->GetId();
    if (Mission06Is(*person, kPersonRf)) {
      s.hooligans.push_back(id);
      person->SetNoEscapeMarker(false);
      person->SetFlag(OF_SHOOTABLE);
    } else if (Mission06Is(*person, kPersonDemo)) {
      // The number is shared with the sign carriers below, so no two persons get the same one: a
      // demonstrator, a sign carrier and another demonstrator get 1, 2 and 3.
      StartDemonstration(*person, ++stagger);
      s.demonstrators.push_back(id);
    } else if (Mission06Is(*person, kObjectDemosign)) {
      StartDemonstration(*person, ++stagger);
      s.signDemonstrators.push_back(id);
    } else if (Mission06Is(*person, kObjectPlunderer)) {
      s.plunderers.push_back(id);
    }
  }
  // 5. The shop and the fire that does not count.
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    if (Mission06Is(*actor, kObjectShopEingang)) s.shop = actor->GetId();
    // UpdateObjective4 takes this object out of its count of fires while it burns.
    if (Mission06Is(*actor, kObjectFf)) s.excludedFire = actor->GetId();
  }
  // The shop and the excluded fire may also be houses, so the same names are looked for here. A
  // match replaces an id found among the plain objects.
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses})
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      Actor* actor = node->mValue;
      if (actor == nullptr) continue;
      if (Mission06Is(*actor, kObjectShopEingang)) s.shop = actor->GetId();
      if (Mission06Is(*actor, kObjectFf)) s.excludedFire = actor->GetId();
    }
}

void EMission06::BeginIntro() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(mission06::kCameraFlightCutscene.narrow, mState.introCameraSpeed * kMission06UnitsPerMetre,
                             0.0f);
  // Set even when there was no scene to fly through. SerializeFrom looks for this state, so a game
  // saved during the intro plays it again after loading.
  mState.cameraState = kCameraIntro;
}

// Continues the camera move that was running when the game was saved. Point moves run only for
// their remaining time, while the intro flight starts from its beginning.
void EMission06::ResumeCameraMove() {
  State& s = mState;
  // Cleared before the scene is checked, so the request is used up even when nothing can be
  // played.
  mCameraResumePending = false;
  EScene* scene = EScene::Get();
  GameCamera* camera = GetCameraController();
  if (scene == nullptr) return;
  // Both are ignored while the cut-scene and its bars are on already.
  if (camera != nullptr) camera->BeginCutscene(true, s.cameraState == kCameraIntro);
  BeginCutscene(0.0f);
  switch (s.cameraState) {
    case kCameraIntro:
      scene->StartCameraFlight(mission06::kCameraFlightCutscene.narrow, s.introCameraSpeed * kMission06UnitsPerMetre,
                               0.0f);
      break;
    case kCameraToGangster:
      // Only the rest of the move is played: 4 s with 2.5 s elapsed gives 1.5 s. SerializeFrom
      // keeps the elapsed time between 0 and the transition time, so the duration cannot turn
      // negative through loading.
      scene->PlayCameraPoint(BLString(mission06::kCameraPointGangster.narrow),
                             s.cutscene01TransitionTime - mCameraMoveElapsed, true, false);
      break;
    case kCameraToMolotov:
      scene->PlayCameraPoint(BLString(mission06::kCameraPointMolotov1.narrow),
                             s.molotovTransitionTime - mCameraMoveElapsed, true, false);
      break;
    default:
      break;
  }
}

// Needs hooligansAtStart, so the map must have been searched by StartMission before.
void EMission06::OnGameStarted() { mObjectives.AddWithCounts(kObjective01, 0, mState.hooligansAtStart); }

// Add comes first because Restart finds the timer by its name.
void EMission06::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

// flag is an index into once and must lie within that array. The array is saved with the state, so
// a hint already given is not repeated after loading.
void EMission06::PlayHintOnce(int flag, const char* hint) {
  bool& done = mState.once[flag];
  if (done) return;
  done = true;
  PlayHint(hint);
}

void EMission06::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// =============================================================================================
// Objectives, failure and result
// =============================================================================================

int32_t EMission06::UpdateObjectives() {
  // Returns 0 while the mission runs, 1 when it is won and 2 when it is lost. The first three
  // objectives stay solved once they are met, while the fourth and fifth can open again, so the
  // win is judged anew on each call.
  State& s = mState;
  // 1. The hooligans.
  mObjectives.SetCurrent(kObjective01, s.hooligansTaken);
  mObjectives.SetTarget(kObjective01, s.hooligansAtStart);
  // The test is for equality, so the count has to reach the target exactly: 11 of 12 leaves the
  // objective open, 12 of 12 solves it. IsSolved keeps the message and the dispersal below from
  // running again on later calls.
  if (!mObjectives.IsSolved(kObjective01) && s.hooligansTaken == s.hooligansAtStart) {
    mObjectives.SetSolved(kObjective01, true);
    PlaySupervisorMessage("HINT_M06_OBJ_01");
    DisperseDemonstrators();
    MissionAchievements& achievements = GetMissionAchievements();
    // The popup appears only with the first unlock. Winning again with the achievement already
    // held shows nothing.
    if (s.achievementPossible && !achievements.IsAchieved(kAchievement)) {
      achievements.Unlock(kAchievement);
      achievements.ShowPopup(kAchievement);
    }
  }
  // 2. The fire raisers.
  if (s.objective2Added) {
    mObjectives.SetCurrent(kObjective02, s.fireRaisersTaken);
    // The target here is the tuned maximum, unlike the hooligans and plunderers, whose targets are
    // counted on the map at the start.
    mObjectives.SetTarget(kObjective02, s.maxFireRaisers);
    if (!mObjectives.IsSolved(kObjective02) && s.fireRaisersTaken == s.maxFireRaisers) {
      mObjectives.SetSolved(kObjective02, true);
      PlaySupervisorMessage("HINT_M06_OBJ_02b");
    }
  }
  // 3. The plunderers.
  if (s.objective3Added) {
    mObjectives.SetCurrent(kObjective03, s.plunderersTaken);
    mObjectives.SetTarget(kObjective03, s.plunderersAtStart);
    if (!mObjectives.IsSolved(kObjective03) && s.plunderersTaken == s.plunderersAtStart) {
      mObjectives.SetSolved(kObjective03, true);
      PlaySupervisorMessage("HINT_M06_OBJ_03b");
    }
  }
  // 4-5. The fires and the injured.
  if (s.objective4Added) UpdateObjective4();
  if (s.objective5Added) UpdateObjective5();
  // Failure, before the win: a tick meeting the last objective and a limit is lost.
  if (GetCounter("Burning Houses") >= s.burningBuildingsLimit)
    s.failReason = kFailFires;
  else if (GetCounter("Civil deaths") >= s.civilDeathLimit || GetCounter("Squad deaths") >= s.squadDeathLimit)
    s.failReason = kFailDeaths;
  else if (s.hooliganEscaped)
    s.failReason = kFailHooliganEscaped;
  else if (s.plundererEscaped)
    s.failReason = kFailPlundererEscaped;
  // The reason is not reset here, so a mission once lost stays lost on later calls even if the
  // fires go down again. The chain above tests the fires first, so they give the reason when
  // several limits are met at once.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.5f);
    return 2;
  }
  // The first objective is always required, the others only once they have been added. One that
  // was never added does not hold up the win.
  if (!mObjectives.IsSolved(kObjective01)) return 0;
  if (s.objective2Added && !mObjectives.IsSolved(kObjective02)) return 0;
  if (s.objective3Added && !mObjectives.IsSolved(kObjective03)) return 0;
  if (s.objective4Added && !s.objective4Solved) return 0;
  if (s.objective5Added && !s.objective5Solved) return 0;
  SetMusicLevel(0.6f);
  return 1;
}

// Solves the objective when nothing that counts is burning and opens it again when a new fire
// starts. Both branches test the stored flag, so each message is played only on a change. One
// burning house and two burning objects, one of them the excluded fire, make 2.
void EMission06::UpdateObjective4() {
  State& s = mState;
  int32_t fires = GetCounter("Burning Houses") + GetCounter("Burning Objects");
  const EGenericObject* excluded = Mission06Find(s.excludedFire);
  // Subtracted only while it burns, since otherwise it is not in the counters and a real fire
  // would go missing from the sum.
  if (excluded != nullptr && excluded->IsBurning()) --fires;
  if (!s.objective4Solved && fires < 1) {
    s.objective4Solved = true;
    mObjectives.SetSolved(kObjective04, true);
    PlaySupervisorMessage("HINT_M06_OBJ_04b");
  } else if (s.objective4Solved && fires > 0) {
    s.objective4Solved = false;
    mObjectives.SetSolved(kObjective04, false);
    PlaySupervisorMessage("HINT_M06_OBJ_04c");
  }
}

// Shows how many of the injured have been dealt with: 7 injuries with 2 persons still waiting
// appear as 5 of 7. Like the fires, this objective can open again after it was solved.
void EMission06::UpdateObjective5() {
  State& s = mState;
  const int32_t injuries = GetCounter("Person injuries");
  const int32_t waiting = GetCounter("Injured Persons");
  mObjectives.SetCurrent(kObjective05, injuries - waiting);
  mObjectives.SetTarget(kObjective05, injuries);
  // An injury since the last check waits for the counters to settle.
  if (s.injurySinceCheck) {
    // Puts off the decision for one call only. The numbers shown were already updated above, but a
    // waiting count that is still 0 must not solve the objective just after somebody was hurt.
    s.injurySinceCheck = false;
    return;
  }
  if (!s.objective5Solved && waiting == 0) {
    s.objective5Solved = true;
    mObjectives.SetSolved(kObjective05, true);
    PlaySupervisorMessage("HINT_M06_OBJ_05b");
  } else if (s.objective5Solved && waiting > 0) {
    // Clearing the flag also blocks the win again, because UpdateObjectives tests it directly.
    s.objective5Solved = false;
    mObjectives.SetSolved(kObjective05, false);
    PlaySupervisorMessage("HINT_M06_OBJ_05c");
  }
}

// Turns the stored reason into a text key. UNKNOWN also covers kFailNone, when nothing has failed
// yet.
BLWString EMission06::GetFailReasonText() {
  switch (mState.failReason) {
    case kFailFires:
      return BLWString(u"TOO_MANY_FIRES");
    case kFailDeaths:
      return BLWString(u"TOO_MANY_DIED");
    case kFailHooliganEscaped:
      return BLWString(u"HINT_M06_FAIL03");
    case kFailPlundererEscaped:
      return BLWString(u"HINT_M06_FAIL04");
    default:
      return BLWString(u"UNKNOWN");
  }
}

// Goes by the same reasons as GetFailReasonText but has its own keys, so a new reason needs a case
// in both methods.
BLWString EMission06::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailFires:
      return BLWString(u"SUPERV_M06_FAIL01");
    case kFailDeaths:
      return BLWString(u"SUPERV_M06_FAIL02");
    case kFailHooliganEscaped:
      return BLWString(u"SUPERV_M06_FAIL03");
    case kFailPlundererEscaped:
      return BLWString(u"SUPERV_M06_FAIL04");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission06::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // The third mission's best comment serves this mission too.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M03_RES01");
  // Reached with a total rating below 0.9. Of all the values passed in, only the total affects the
  // choice.
  return GetResultComment(totalRating);
}
