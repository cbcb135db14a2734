/*
 * Starts the mission, tracks its objectives and reserves, and saves and loads its progress, which
 * lives in one State record, mState. StartMission reads the tuning, then walks the scene's
 * registries to find objects by name, hide or lock them and keep their ids; the timers and the
 * intro come last. After that, events do the bookkeeping: injuries, wrecks and crane lifts lower
 * counts in mState, and UpdateObjectives combines those counts with GetCounter values to decide
 * between running, won and lost. It decides nothing until AddObjectives has set objectivesReady.
 * Saving and loading both go through State::Visit, so one field order serves both.
 */
#include "game/mission_scripts/mission03.h"

#include <cctype>
#include <initializer_list>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission_record.h"
#include "game/missions/mission_services.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/vehicle.h"

namespace {

// Vehicle types the mission counts or sends.
constexpr int32_t kTypeBKF = 1;
constexpr int32_t kTypeBLF = 2;
constexpr int32_t kTypeEKW = 3;
constexpr int32_t kTypeRW = 7;
constexpr int32_t kTypeTLF = 8;
constexpr int32_t kTypeNEF = 21;
constexpr int32_t kTypeRHF = 23;
constexpr int32_t kTypeRTW = 24;
// The role type of a squad member.
constexpr int kSquadRole = 2;

// Compares the whole name, ignoring case, so "rechts_hotel" does not match "rechts_hotel_burning".
// An actor without name text matches nothing.
bool Mission03SameName(const Actor& actor, const char* name) {
  const char* own = actor.GetName().GetText();
  return own != nullptr && BLAnsiCompareNoCase(own, name) == 0;
}

// Only the actor's letters are lowered before the comparison, not the prefix, so kRightPrefix has
// to stay in lower case or no name would match.
bool Mission03IsRightHand(const Actor& actor) {
  const char* own = actor.GetName().GetText();
  if (own == nullptr) return false;
  // A name shorter than the prefix ends the loop by itself: for "rech" the fifth step compares the
  // terminating zero with 't' and returns false, so nothing behind the zero is read.
  for (const char* prefix = EMission03::kRightPrefix; *prefix != '\0'; ++prefix, ++own)
    if (std::tolower(static_cast<unsigned char>(*own)) != *prefix) return false;
  return true;
}

// Gives null for id -1, which is how State marks a named object that was not found, and also when
// there is no scene. Callers test the result instead of the id.
EGenericObject* Mission03Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// Locks the object and adds it to the right-hand list when its name begins with "rechts_".
void Mission03LockRightHand(Actor& actor, std::vector<int32_t>& rightHand) {
  if (!Mission03IsRightHand(actor)) return;
  // The id goes on the list even when no generic object is found for it, so whoever walks the list
  // later has to expect ids that lead to nothing.
  if (EGenericObject* object = Mission03Find(actor.GetId())) object->SetFlag(EMission03::kLockBit);
  rightHand.push_back(actor.GetId());
}

// The kinds the person counts for.
void Mission03CountUnit(const EPerson& person, int32_t (&units)[EMission03::kUnitKinds], int32_t delta) {
  // The tests are independent: a person who answers to two kinds counts in both. ScanPersons
  // passes 1 and OnPersonInjured passes -1 through this same function, so adding and removing
  // follow the same rules.
  if (person.IsDoctor()) units[EMission03::kDoctors] += delta;
  if (person.IsParamedic()) units[EMission03::kParamedics] += delta;
  if (person.IsDogLeader()) units[EMission03::kDogLeaders] += delta;
  if (person.IsFirefighter()) units[EMission03::kFirefighters] += delta;
  if (person.IsEngineer()) units[EMission03::kEngineers] += delta;
}

// The bridge state sits in the vehicle's function object. With no function, or one of another
// class, the cast gives null and the answer is "not laid".
bool Mission03BridgeLaid(const EVehicle& vehicle) {
  const auto* bridge = dynamic_cast<const EVehicleFunctionBLF*>(vehicle.GetFunction());
  return bridge != nullptr && bridge->mBridgeBuilt;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission03::State::Visit(MissionRecord& record) {
  // Fields are told apart only by their place in this sequence. Adding, removing or moving one
  // shifts everything behind it in existing saves, unless it is guarded by an archive version as
  // the blocked-area list is.
  record.Bool(objectivesReady);
  for (int32_t* id : {&blockingCar, &gasSwitch, &gasPipe, &gasSound, &powerSwitch, &sparks, &cabinHouse, &cabinPerson})
    record.Int(*id);
  record.IntVector(rightHand);
  // Records of older versions have no blocked-area list: a load keeps the list as it was.
  if (record.GetArchive().GetVersion() >= kBlockedAreaVersion) record.IntVector(blockedArea);
  for (int32_t* id : {&collapseModel, &burningHotel, &ruin}) record.Int(*id);
  record.IntVector(introDust);
  record.IntVector(debris);
  record.IntVector(dust);
  for (std::vector<int32_t>& list : pieces) record.IntVector(list);
  for (std::vector<int32_t>& list : waves) record.IntVector(list);
  // The array sizes are not stored, so a change to kHintCount, kOnceCount or kSupplyCount also
  // changes the record's layout. Tuned values such as these times are saved with the progress; a
  // load takes them from the record and does not read the tuning file again.
  for (float& time : hintTimes) record.Float(time);
  record.Float(cabinCountdown);
  record.Float(minDustRestart);
  record.Float(maxDustRestart);
  for (bool& flag : once) record.Bool(flag);
  for (int32_t& count : supply) record.Int(count);
  for (int32_t* value : {&failReason, &deathLimit, &initialInjured, &cutsceneState}) record.Int(*value);
  record.Bool(introRunning);
  record.Float(introWaitOnStart);
  record.Float(introCamSpeed);
  record.Bool(cabinCutsceneRunning);
  for (float* time : {&cabinTransitionTime, &cabinDropTime, &cabinDuration}) record.Float(*time);
  record.Bool(hotelCutsceneRunning);
  record.Float(hotelTransitionTime);
  record.Float(hotelEndBlackTime);
  for (float& time : hotelPhaseTimes) record.Float(time);
  record.Float(useTimeGas);
  record.Float(useTimePower);
  record.Bool(gasOff);
  record.Bool(powerOff);
  record.Bool(personJumped);
  record.Float(cabinInjureEnergy);
  record.Int(linkedTotal);
  record.Int(linkedLeft);
  for (int32_t& count : units) record.Int(count);
  record.Int(fireEngines);
}

EMission03::EMission03() = default;

// The base part goes first and SerializeFrom reads it first. The false argument makes the record
// write; the load passes true to the same Visit.
bool EMission03::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

// Reads both parts into the locals base and loaded and touches the mission only after both have
// been read well, so each return of false comes before the first change.
bool EMission03::SerializeFrom(BLArchive& archive) {
  BaseRecord base;
  if (!ReadBaseRecord(archive, base)) return false;
  State loaded;
  // A record without the blocked-area list keeps the running mission's.
  loaded.blockedArea = mState.blockedArea;
  MissionRecord record(archive, true);
  loaded.Visit(record);
  if (!record.IsGood()) return false;
  // From here on nothing returns false, so the base part and mState are replaced together.
  TakeBaseRecord(base);
  // The stored handle belonged to the game that saved: it only tells that the loop played. The
  // sound that has that handle now is not ours; the loop starts again while the gas is on.
  const bool gasWasPlaying = loaded.gasSound != 0;
  // Carries the running loop's handle into the new state so that it can still be stopped. If the
  // save held handle 7 and the running game plays 12, the 7 is dropped and the 12 is stopped two
  // steps later; without this line the old loop would play on with nobody holding its handle.
  loaded.gasSound = mState.gasSound;
  mState = std::move(loaded);
  if (mState.gasSound != 0) StopGasSound();
  // Works on the loaded gasOff and gasPipe, so it has to follow the assignment of mState. If the
  // pipe is not in the scene, no loop starts and gasSound stays 0.
  if (gasWasPlaying && !mState.gasOff) StartGasSound();
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission03::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // Has to come before StartTimers, which passes on the tuned seconds. The scans that follow add
  // to counts and lists without clearing them, so they expect a fresh State; a second run would
  // double linkedTotal, units and fireEngines.
  ReadTuning();
  ScanVehicles();
  ScanPersons();
  ScanHouses();
  ScanObjects();
  // Needs ScanObjects to have run: it leaves out the blocking car by the id found there.
  ScanBlockedArea();
  // Needs the ids that ScanPersons and ScanHouses stored; with either still at -1 it does nothing.
  PutCabinPersonInHouse();
  StartTimers();
  BeginIntroCutscene();
}

void EMission03::ReadTuning() {
  State& s = mState;
  // Each row ties a key to its field by name, so rows can be reordered freely here, unlike in
  // State::Visit. A supply count of 0 switches that reserve off, because CountDown ignores it.
  ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("UseTimeEngineerDeactivateGas", s.useTimeGas),
       MissionTuning::Float("UseTimeEngineerShutdownPowerline", s.useTimePower),
       MissionTuning::Float("Hint02Time", s.hintTimes[kHint02]), MissionTuning::Float("Hint03Time", s.hintTimes[kHint03]),
       MissionTuning::Float("Hint04Time", s.hintTimes[kHint04]), MissionTuning::Float("Hint05Time", s.hintTimes[kHint05]),
       MissionTuning::Float("Hint07Time", s.hintTimes[kHint07]), MissionTuning::Float("Hint08Time", s.hintTimes[kHint08]),
       MissionTuning::Float("Hint09Time", s.hintTimes[kHint09]), MissionTuning::Float("Hint10Time", s.hintTimes[kHint10]),
       MissionTuning::Float("Hint11Time", s.hintTimes[kHint11]), MissionTuning::Float("Hint12Time", s.hintTimes[kHint12]),
       MissionTuning::Float("Hint13Time", s.hintTimes[kHint13]), MissionTuning::Float("Hint17Time", s.hintTimes[kHint17]),
       MissionTuning::Float("Hint17bTime", s.hintTimes[kHint17b]),
       MissionTuning::Float("Hint19Time", s.hintTimes[kHint19]), MissionTuning::Float("Hint20Time", s.hintTimes[kHint20]),
       MissionTuning::Float("Hint21Time", s.hintTimes[kHint21]),
       MissionTuning::Int("SupplyCountEngineer", s.supply[kSupplyEngineer]),
       MissionTuning::Int("SupplyCountRescueDogLeader", s.supply[kSupplyDogLeader]),
       MissionTuning::Int("SupplyCountFirefighters", s.supply[kSupplyFirefighters]),
       MissionTuning::Int("SupplyCountDoctor", s.supply[kSupplyDoctor]),
       MissionTuning::Int("SupplyCountParamedic", s.supply[kSupplyParamedic]),
       MissionTuning::Int("SupplyCountTLF", s.supply[kSupplyTLF]), MissionTuning::Int("SupplyCountRW", s.supply[kSupplyRW]),
       MissionTuning::Int("SupplyCountBLF", s.supply[kSupplyBLF]), MissionTuning::Int("SupplyCountBKF", s.supply[kSupplyBKF]),
       MissionTuning::Int("SupplyCounterRTW", s.supply[kSupplyRTW]),
       MissionTuning::Int("FailedNumDeadPersons", s.deathLimit),
       MissionTuning::Float("CountdownCabinPerson", s.cabinCountdown),
       MissionTuning::Float("HotelMinDustRestart", s.minDustRestart),
       MissionTuning::Float("HotelMaxDustRestart", s.maxDustRestart),
       MissionTuning::Float("CabinPersonInjureEnergy", s.cabinInjureEnergy),
       MissionTuning::Float("CutSceneMissionStartWaitOnStart", s.introWaitOnStart),
       MissionTuning::Float("CutSceneMissionStartCamSpeed", s.introCamSpeed),
       MissionTuning::Float("CutSceneCabinStartCameraTransitionTime", s.cabinTransitionTime),
       MissionTuning::Float("CutSceneCabinStartDropTime", s.cabinDropTime),
       MissionTuning::Float("CutSceneCabinDuration", s.cabinDuration),
       MissionTuning::Float("CutSceneHotelStartCameraTransitionTime", s.hotelTransitionTime),
       MissionTuning::Float("CutSceneHotelEndBlackTime", s.hotelEndBlackTime),
       MissionTuning::Float("CutSceneHotelPhase1Time", s.hotelPhaseTimes[0]),
       MissionTuning::Float("CutSceneHotelPhase2Time", s.hotelPhaseTimes[1]),
       MissionTuning::Float("CutSceneHotelPhase3Time", s.hotelPhaseTimes[2]),
       MissionTuning::Float("CutSceneHotelPhase4Time", s.hotelPhaseTimes[3]),
       MissionTuning::Float("CutSceneHotelPhase5Time", s.hotelPhaseTimes[4])});
}

void EMission03::ScanVehicles() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr) continue;
    Mission03LockRightHand(*vehicle, mState.rightHand);
    // Counts each TLF in the registry, including one on the locked right-hand part.
    // OnVehicleWrecked takes it off again, and the failure check in UpdateObjectives reads the
    // rest.
    if (vehicle->GetFunctionType() == kTypeTLF) ++mState.fireEngines;
  }
}

void EMission03::ScanPersons() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    // If several persons bear this name, the last one in the registry is kept.
    if (Mission03SameName(*person, "g1")) mState.cabinPerson = person->GetId();
    Mission03LockRightHand(*person, mState.rightHand);
    Mission03CountUnit(*person, mState.units, 1);
  }
}

void EMission03::ScanHouses() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& openHouses = scene->mOpenHouses;
  for (auto* node = openHouses.First(); node != nullptr; node = openHouses.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    EGenericObject* house = Mission03Find(actor->GetId());
    if (Mission03SameName(*actor, "gondelhouse")) {
      s.cabinHouse = actor->GetId();
      if (house != nullptr) house->HideModel();
    }
    if (Mission03SameName(*actor, "rechts_hotel")) {
      s.collapseModel = actor->GetId();
      actor->Hide();
      // The owned parts are scene objects with ids of their own, so each is looked up and hidden
      // separately; a part that is not found is skipped.
      if (house != nullptr)
        for (int32_t child : house->mOwnedObjectIDs)
          if (EGenericObject* part = Mission03Find(child)) part->Hide();
    }
    if (Mission03SameName(*actor, "rechts_hotel_burning")) s.burningHotel = actor->GetId();
    // Runs for the actors matched above as well: "rechts_hotel" is remembered as the collapse
    // model and is also locked as part of the right-hand side.
    Mission03LockRightHand(*actor, s.rightHand);
  }
  const ActorRegistry& houses = scene->mHouses;
  for (auto* node = houses.First(); node != nullptr; node = houses.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    if (Mission03SameName(*actor, "crash_ruin")) {
      s.ruin = actor->GetId();
      actor->Hide();
    }
    Mission03LockRightHand(*actor, s.rightHand);
  }
}

void EMission03::ScanObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  static const char* const kPieces[3] = {"piece1", "piece2", "piece3"};
  static const char* const kWaves[5] = {"particle_wave1", "particle_wave2", "particle_wave3", "particle_wave4",
                                        "particle_wave5"};
  const ActorRegistry& objects = scene->mObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    Actor* actor = node->mValue;
    EGenericObject* object = actor != nullptr ? Mission03Find(actor->GetId()) : nullptr;
    if (object == nullptr) continue;
    const int32_t id = object->GetId();
    // An object counts towards objective 01 only with a link name, an enabled link and the
    // recoverable flag together. AddObjectives later copies the total to linkedLeft.
    if (!object->mLinkName.IsEmpty() && object->mLinkEnabled && object->HasFlag(OF_RECOVERABLE)) ++s.linkedTotal;
    if (Mission03SameName(*object, "blockingcar01")) s.blockingCar = id;
    if (Mission03SameName(*object, "gas_elektroswitch")) s.gasSwitch = id;
    if (Mission03SameName(*object, "rechts_elektroswitch")) s.powerSwitch = id;
    if (Mission03SameName(*object, "rechts_electrosparks")) s.sparks = id;
    if (Mission03SameName(*object, "gaspipe")) {
      // Has to be stored before StartGasSound, which finds the pipe through this field. With a
      // second pipe on the map, the loop would move to the later one.
      s.gasPipe = id;
      object->SetFlag(OF_BLOCKED);
      StartGasSound();
    }
    Mission03LockRightHand(*object, s.rightHand);
    if (Mission03SameName(*object, "cs1_dust")) {
      object->StopEffects();
      s.introDust.push_back(id);
    }
    // These are only listed. Their effects are left alone, while those of the intro dust, the
    // debris and the waves are stopped until they are needed.
    if (Mission03SameName(*object, "dust")) s.dust.push_back(id);
    if (Mission03SameName(*object, "debris")) {
      object->StopEffects();
      object->Hide();
      s.debris.push_back(id);
    }
    // The index is one below the number in the name: "piece1" goes to pieces[0], and below
    // "particle_wave5" goes to waves[4]. Several objects may share a name, so each entry is a
    // list.
    for (int i = 0; i < 3; ++i)
      if (Mission03SameName(*object, kPieces[i])) s.pieces[i].push_back(id);
    for (int i = 0; i < 5; ++i)
      if (Mission03SameName(*object, kWaves[i])) {
        object->StopEffects();
        s.waves[i].push_back(id);
      }
  }
}

void EMission03::ScanBlockedArea() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& zones = scene->mVirtualObjects;
  for (auto* node = zones.First(); node != nullptr; node = zones.Next(node)) {
    auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
    if (zone == nullptr || !Mission03SameName(*zone, kBlockedArea)) continue;
    // The query has to run before the found list is read. Its mask takes in objects, vehicles and
    // persons but not houses.
    zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
    for (Actor* actor : zone->GetFoundObjects()) {
      // The blocking car must stay unlocked, since the lock bit would keep the crane and most
      // commands off it. If its id were still -1 here, the car would be locked with the rest.
      if (actor == nullptr || actor->GetId() == mState.blockingCar) continue;
      if (EGenericObject* object = Mission03Find(actor->GetId())) object->SetFlag(kLockBit);
      mState.blockedArea.push_back(actor->GetId());
    }
  }
}

void EMission03::PutCabinPersonInHouse() {
  EPerson* person = ToPerson(Mission03Find(mState.cabinPerson));
  auto* house = dynamic_cast<EOpenHouse*>(Mission03Find(mState.cabinHouse));
  // Both are needed. With one missing, the person stays where the map put them, without the extra
  // lock or the changed behaviour.
  if (person == nullptr || house == nullptr) return;
  person->SetOpenHouse(house);
  // Raised by one instead of set, so that a lock already held by something else is kept.
  ++person->mLockCount;
  person->SetBehaviour(1);
  house->ReleasePhysics();
}

void EMission03::StartTimers() {
  const State& s = mState;
  struct Row {
    const char* name;
    float seconds;
  };
  // Only these nine hint timers start with the mission; the times of hints 03, 05, 08, 11, 13, 17b
  // and 20 are tuned but get no timer here. The dust timer gets a random time, between 20 and 30
  // seconds by default.
  for (const Row& row : {Row{"Timer_Hint02", s.hintTimes[kHint02]}, Row{"Timer_Hint04", s.hintTimes[kHint04]},
                         Row{"Timer_Hint07", s.hintTimes[kHint07]}, Row{"Timer_Hint09", s.hintTimes[kHint09]},
                         Row{"Timer_Hint10", s.hintTimes[kHint10]}, Row{"Timer_Hint12", s.hintTimes[kHint12]},
                         Row{"Timer_Hint17a", s.hintTimes[kHint17]}, Row{"Timer_Hint19", s.hintTimes[kHint19]},
                         Row{"Timer_Hint21", s.hintTimes[kHint21]}, Row{"Timer_CabinCountdown", s.cabinCountdown},
                         Row{"Timer_UpdateDust", RandomFloatInRange(s.minDustRestart, s.maxDustRestart)}}) {
    mTimers.Add(row.name, 1, row.seconds);
    mTimers.Restart(row.name);
  }
}

// Adds no work per frame: the mission moves on through its events, timers and UpdateObjectives.
void EMission03::Tick() { EMission::Tick(); }

// =============================================================================================
// The gas sound
// =============================================================================================

int32_t EMission03::PlayGasLoop(const eng::Vec3& position) {
  // Without a sound system the result is 0, the same value that stands for "not playing", so
  // callers need no separate case.
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlaySample3D(kGasSound, position.x, position.y, position.z, true) : 0;
}

void EMission03::StopSound(int32_t handle) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(handle);
}

void EMission03::StartGasSound() {
  const EGenericObject* pipe = Mission03Find(mState.gasPipe);
  if (pipe == nullptr) return;
  // The old loop has to stop before its handle is overwritten, or it could no longer be reached.
  // When the pipe is missing, the return above leaves a running loop as it is.
  if (mState.gasSound != 0) StopGasSound();
  mState.gasSound = PlayGasLoop(pipe->mPosition);
}

void EMission03::StopGasSound() {
  if (mState.gasSound == 0) return;
  StopSound(mState.gasSound);
  // Clearing the handle makes a second call harmless and lets a save made afterwards record that
  // the loop is silent.
  mState.gasSound = 0;
}

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMission03::AddObjectives() {
  State& s = mState;
  s.linkedLeft = s.linkedTotal;
  // A snapshot of those injured at this moment. UpdateObjectives adds later injuries to it to get
  // the target of objective 03.
  s.initialInjured = GetCounter("Injured Persons");
  mObjectives.AddWithCounts(kObjective01, 0, s.linkedTotal);
  mObjectives.Add(kObjective02);
  mObjectives.AddWithCounts(kObjective03, 0, s.initialInjured);
  // Set last, because it opens UpdateObjectives, which expects the three objectives and their
  // start counts to exist.
  s.objectivesReady = true;
}

int32_t EMission03::UpdateObjectives() {
  State& s = mState;
  // Returns 0 while undecided, 1 when won and 2 when lost. Until the objectives exist, neither a
  // win nor a loss is judged, whatever the counts say.
  if (!s.objectivesReady) return 0;
  // Objective 01: the linked objects lifted; never unsolved again.
  if (!mObjectives.IsSolved(kObjective01)) {
    mObjectives.SetCurrent(kObjective01, s.linkedTotal - s.linkedLeft);
    // On a map with no linked objects linkedLeft starts at 0, so this is solved on the first call.
    if (s.linkedLeft == 0) {
      PlaySupervisorMessage("HINT_M03_OBJ_01");
      mObjectives.SetSolved(kObjective01, true);
    }
  }
  // Objective 02: no fires.
  const bool fires = GetCounter("Burning Houses") + GetCounter("Burning Objects") > 0;
  // Unlike objective 01 this can flip back: a new fire reopens it. Each message plays only on the
  // change, because the solved flag is tested together with the fires.
  if (!mObjectives.IsSolved(kObjective02) && !fires) {
    PlaySupervisorMessage("HINT_M03_OBJ_02");
    mObjectives.SetSolved(kObjective02, true);
  } else if (mObjectives.IsSolved(kObjective02) && fires) {
    PlaySupervisorMessage("HINT_M03_OBJ_03");
    mObjectives.SetSolved(kObjective02, false);
  }
  // Objective 03: every injured person cared for.
  const int32_t total = GetCounter("Person injuries") + s.initialInjured;
  const int32_t left = GetCounter("Injured Persons");
  // With 3 injured at the start, 2 injured later and 1 still waiting, the target is 5 and the
  // shown count 4. Both move during play, so both are set on each call.
  mObjectives.SetCurrent(kObjective03, total - left);
  mObjectives.SetTarget(kObjective03, total);
  if (!mObjectives.IsSolved(kObjective03) && left == 0) {
    PlaySupervisorMessage("HINT_M03_OBJ_04");
    mObjectives.SetSolved(kObjective03, true);
  } else if (mObjectives.IsSolved(kObjective03) && left > 0) {
    PlaySupervisorMessage("HINT_M03_OBJ_05");
    mObjectives.SetSolved(kObjective03, false);
  }
  // Failure: a unit kind still needed is used up, or too many died.
  const int32_t* units = s.units;
  // Doctors and paramedics are needed throughout. The other kinds matter only while they have
  // work: dog leaders while an injured person is blocked, firefighters while something burns and
  // no TLF is left, engineers until both gas and power are off. Losing the last engineer with the
  // gas off but the power on fails the mission; with both off it goes on.
  if (units[kDoctors] <= 0 || units[kParamedics] <= 0 ||
      (units[kDogLeaders] <= 0 && GetCounter("Injured Persons Blocked") > 0) ||
      (units[kFirefighters] <= 0 && s.fireEngines <= 0 && fires) ||
      (units[kEngineers] <= 0 && (!s.gasOff || !s.powerOff)))
    s.failReason = kFailUnits;
  else if (GetCounter("Person deaths") >= s.deathLimit)
    s.failReason = kFailDeaths;
  // The reason is kept in the saved state and is not cleared here, so once set it makes every
  // later call return 2, also after a load. As it is tested before AllSolved, a loss outweighs a
  // win in the same call.
  if (s.failReason == kFailUnits || s.failReason == kFailDeaths) {
    SetMusicLevel(0.6f);
    return 2;
  }
  if (mObjectives.AllSolved()) {
    SetMusicLevel(0.7f);
    return 1;
  }
  return 0;
}

BLWString EMission03::GetFailReasonText() {
  // Before a failure is decided the reason is kFailNone, which ends in the default branch.
  switch (mState.failReason) {
    case kFailUnits:
      return BLWString(u"TOO_MANY_UNITS_INJURED");
    case kFailDeaths:
      return BLWString(u"TOO_MANY_DIED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission03::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailUnits:
      return BLWString(u"SUPERV_M03_FAIL01");
    case kFailDeaths:
      // The death failure shares the first mission's supervisor text.
      return BLWString(u"SUPERV_M01_FAIL02");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission03::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // The rating is tested first, so 0.9 or more gets the best text whatever the deaths. At 0.8, 4
  // deaths give the common comment and 5 give this mission's own; 5 still lies below the default
  // death limit of 6.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M03_RES01");
  if (GetCounter("Person deaths") < kResultDeathComment) return GetResultComment(totalRating);
  return BLWString(u"SUPERV_M03_RES02");
}

// =============================================================================================
// Unit bookkeeping and supply
// =============================================================================================

bool EMission03::CountDown(int supply, const char* hint, int32_t vehicleType) {
  int32_t& count = mState.supply[supply];
  // A count of 0 means switched off or already used. Starting from 2, the first call leaves 1 and
  // returns false, the second reaches 0, sends the vehicle and returns true, and later calls stop
  // here, so each reserve comes once.
  if (count <= 0) return false;
  if (--count > 0) return false;
  PlayHint(hint);
  DispatchVehicleOfType(vehicleType);
  return true;
}

void EMission03::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  // The flag is part of the saved state, so the hint is not repeated after a load. Persons with
  // another role type do not use it up.
  if (person->GetRoleType() == kSquadRole && !s.once[kFirstInjuryHintDone]) {
    s.once[kFirstInjuryHintDone] = true;
    PlayHint("HINT_M03_00");
  }
  if (person->IsEngineer()) CountDown(kSupplyEngineer, "HINT_M03_SUPPLY_01", kTypeEKW);
  // The reserve count falls only while an injured person is blocked; dog leaders injured at other
  // times do not bring the RHF nearer, though they still leave the units count below.
  if (person->IsDogLeader() && GetCounter("Injured Persons Blocked") != 0)
    CountDown(kSupplyDogLeader, "HINT_M03_SUPPLY_02", kTypeRHF);
  if (person->IsFirefighter()) CountDown(kSupplyFirefighters, "HINT_M03_SUPPLY_03", kTypeRW);
  int32_t& doctors = s.supply[kSupplyDoctor];
  int32_t& paramedics = s.supply[kSupplyParamedic];
  // Doctors and paramedics share one reserve, so this does not use CountDown. A doctor count of 0
  // turns the whole block off.
  if (doctors > 0) {
    if (person->IsDoctor()) --doctors;
    if (person->IsParamedic()) --paramedics;
    // Sends help when either kind is used up or both are down to one. From 2 and 2, a first
    // injured doctor gives 1 and 2 and nothing happens; an injured paramedic then gives 1 and 1,
    // and both vehicles are sent. Zeroing the counts keeps it from happening twice.
    if (doctors < 1 || paramedics < 1 || (doctors == 1 && paramedics == 1)) {
      doctors = 0;
      paramedics = 0;
      PlayHint("HINT_M03_SUPPLY_04");
      DispatchVehicleOfType(kTypeNEF);
      DispatchVehicleOfType(kTypeRTW);
    }
  }
  // Done for each injured person, whether or not a reserve is tuned, because these counts feed the
  // failure check and not the supply.
  Mission03CountUnit(*person, s.units, -1);
}

void EMission03::OnVehicleWrecked(EGenericObject* object) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  if (vehicle == nullptr) return;
  State& s = mState;
  // A civil wreck neither plays the hint nor uses it up.
  if (!vehicle->IsCivil() && !s.once[kFirstWreckHintDone]) {
    s.once[kFirstWreckHintDone] = true;
    PlayHint("HINT_M03_01");
  }
  const int32_t type = vehicle->GetFunctionType();
  if (type == kTypeTLF) CountDown(kSupplyTLF, "HINT_M03_SUPPLY_05", kTypeTLF);
  if (type == kTypeRW) CountDown(kSupplyRW, "HINT_M03_SUPPLY_06", kTypeRW);
  // A BLF wrecked after laying its bridge has done its job and does not count towards a
  // replacement.
  if (type == kTypeBLF && !Mission03BridgeLaid(*vehicle)) CountDown(kSupplyBLF, "HINT_M03_SUPPLY_07", kTypeBLF);
  if (type == kTypeBKF) CountDown(kSupplyBKF, "HINT_M03_SUPPLY_09", kTypeBKF);
  // Leaving early skips nothing for an RTW, since the line below only concerns a TLF. With the
  // default count of 2, the second wreck sends the reserve.
  if (type == kTypeRTW && CountDown(kSupplyRTW, "HINT_M03_SUPPLY_10", kTypeRTW)) return;
  // Separate from the supply count above: this is the number of TLFs left, which lets the mission
  // go on against fires after the last firefighter is lost.
  if (type == kTypeTLF) --s.fireEngines;
}

void EMission03::OnVehicleArrived(EGenericObject* object) {
  // Only the hint: the crews of reserve vehicles are not reported in this mission.
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  if (vehicle != nullptr && vehicle->mNoAutoDeploy) PlayHint("HINT_M03_SUPPLY_08");
}

void EMission03::OnLiftedWithCrane(EGenericObject* object) {
  // Lifting an object without an enabled link changes nothing. UpdateObjectives notices the lower
  // count on its next call.
  if (object != nullptr && !object->mLinkName.IsEmpty() && object->mLinkEnabled) --mState.linkedLeft;
}

void EMission03::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}
