/*
 * Sets up the fifth mission, judges it on each objective update, and carries its progress through
 * a save and a load. StartMission fills the shared State in a fixed order: the tuning, then the
 * map objects, then the counts and timers that depend on both, and last the intro flight.
 * CreateObjectives turns those counts into objectives. From then on UpdateObjectives compares
 * State with the game's counters and answers 0 to go on, 1 for won or 2 for failed. State::Visit
 * serves both directions of the record, and after a load in a cut-scene ResumeCameraMove must run
 * once to start the camera again.
 */
#include "game/mission_scripts/mission05.h"

#include <initializer_list>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// The camera flights' speeds are tuned in metres.
constexpr float kMission05UnitsPerMetre = 50.0f;

bool Mission05Is(const Actor& actor, const MissionName& name) {
  return mission_names::Equals(name, actor.GetName().GetText());
}

// An identifier of -1 stands for "not on this map". Both that and an absent scene give null, so
// callers need just the one test.
EGenericObject* Mission05Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// A count of list entries of at least `smallest` bytes each; a count the file cannot hold fails
// the archive.
bool Mission05Count(MissionRecord& record, uint32_t& count, int smallest, const char* what) {
  // On a save the count is the caller's list size and needs no check. On a load the same variable
  // is overwritten with the stored count, which the caller then uses to size its list.
  if (!record.IsReading()) {
    record.UInt(count);
    return true;
  }
  return ReadMissionCount(record.GetArchive(), count, smallest, "EMission05", what);
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission05::State::Visit(MissionRecord& record) {
  // 1-2.
  for (int32_t* id : {&sinkingShip, &hintTrigger, &collidingShip, &highriseA3, &highriseA2, &highriseB3, &highriseB2,
                      &whirlpool, &jump[0], &jump[1], &jump[2]})
    record.Int(*id);
  for (float* time : {&hint02Time, &hint03Time, &hint04Time, &hint05Time, &hint06Time, &cargoSinkingTime, &hint16Time,
                      &hint17Time, &hint18aTime, &hint18bTime})
    record.Float(*time);
  // 3-4.
  for (bool& flag : once) record.Bool(flag);
  for (int32_t* count : {&supplyFLB, &supplyFMB, &supplyDiver}) record.Int(*count);
  // 5.
  record.Bool(objectivesCreated);
  record.Bool(drowningClosed);
  record.Int(failReason);
  record.Bool(craneObjectiveAdded);
  record.Int(cutsceneState);
  record.Float(introCameraSpeed);
  record.Bool(shipCutsceneStarted);
  record.Float(shipTransitionTime);
  record.Float(shipWaitingTime);
  // 6.
  record.Bool(unitDived);
  record.Int(reserved);
  for (bool* flag : {&craneLiftedCar, &shipPersonRopeLifted, &jawsUsed, &shipSinking, &shipSunk}) record.Bool(*flag);
  // 7.
  for (int32_t* count : {&shipPersonsAtStart, &highrisePersonsAtStart, &personsToRescue}) record.Int(*count);
  record.Float(shipSinkingSpeed);
  record.Int(personsLost);
  record.Int(highrisePersonsLost);
  // 8.
  for (float* value :
       {&drowningPathSpeed, &whirlPathSpeed, &whirlPathAcceleration, &capturedBoatPathSpeed, &capturedBoatPathAcceleration})
    record.Float(*value);
  // 9.
  record.Int(injuredAtObjectives);
  record.Bool(flbExtinguishing);
  record.Bool(ropeRescue);
  record.Int(lastRopeLifted);
  record.Bool(highriseA3BurnedDown);
  record.Bool(highriseB3BurnedDown);
  record.Bool(installationStarted);
  // 10.
  for (int32_t* count : {&fmbInService, &diversUnhurt, &diversAlive, &civilDeathLimit, &squadDeathLimit,
                         &sunkenCarsAtStart, &carsAshore, &carsOpened, &carDives})
    record.Int(*count);
  record.Bool(diveHintSuppressed);
  // 11.
  for (float* value : {&outerRadiusFMB, &innerRadiusFMB, &driftSpeedFMB, &sinkingSpeedFMB}) record.Float(*value);
  // 12.
  record.Bool(jumpPhaseStarted);
  record.Int(diversLostInWhirlpool);
  record.Bool(shipEffectsStopped);
  // 13.
  record.Bool(rainFinished);
  for (float* value : {&rainStart, &rainIntensity, &rainDuration, &rainElapsed}) record.Float(*value);
  // 14.
  record.Bool(explosionDone);
  record.Bool(achievementClosed);
  record.Bool(achievementUnlocked);
  record.Int(evacuatedPerson);
  record.Bool(collisionBoatRecorded);
  record.Bool(collisionHappened);
  record.Int(collisionBoat);
  // 15.
  record.Bool(highriseB3WaveStarted);
  record.Bool(highriseA3WaveStarted);
  record.Float(sinkingRotationSpeed);
  record.Float(sinkingPitchSpeed);
  // 16.
  record.Bool(capturedSplashRunning);
  record.Bool(collisionSplashRunning);
  // 17. The record lists: a car is at least 4 + 4 + 4 + 1 bytes, a ship person 4 + 4, a pair 8.
  uint32_t count = static_cast<uint32_t>(sunkenCars.size());
  // The check has to come before the assign below: a damaged count would otherwise decide how much
  // memory is allocated. Returning here leaves the later lists unread.
  if (!Mission05Count(record, count, 13, "sunken cars")) return;
  // Only a load resizes the list. It makes the empty entries that the loop then fills in place,
  // while on a save the same loop walks the entries already there.
  if (record.IsReading()) sunkenCars.assign(count, SunkenCar{});
  for (SunkenCar& car : sunkenCars) {
    record.Int(car.id);
    record.WString(car.name);
    record.Int(car.effect);
    record.Bool(car.ashore);
  }
  count = static_cast<uint32_t>(shipPersons.size());
  if (!Mission05Count(record, count, 8, "ship persons")) return;
  if (record.IsReading()) shipPersons.assign(count, ShipPerson{});
  for (ShipPerson& person : shipPersons) {
    record.Int(person.id);
    record.WString(person.name);
  }
  count = static_cast<uint32_t>(highrisePersons.size());
  if (!Mission05Count(record, count, 8, "high-rise persons")) return;
  if (record.IsReading()) highrisePersons.assign(count, HighrisePerson{});
  for (HighrisePerson& pair : highrisePersons) {
    record.Int(pair.person);
    record.Int(pair.house);
  }
  for (std::vector<int32_t>* list :
       {&triggeredDrowning, &unloadedBoats, &divers, &caughtBoats, &explosionObjects, &shipEffects})
    record.IntVector(*list);
}

EMission05::EMission05() = default;

EMission05::~EMission05() {
  // The water splashes go with the mission (their owners release them).
  mWaterSplashes.clear();
}

// The base mission's part comes first in the archive, then this mission's record.
bool EMission05::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  State& s = mState;
  const ParticleEffect* captured = mCapturedSplash.Get();
  const ParticleEffect* collision = mCollisionSplash.Get();
  // The effects themselves are not in the record, so their running state is taken down just before
  // Visit writes it. An effect that was never made, or has finished, gives false and is not made
  // again on load.
  s.capturedSplashRunning = captured != nullptr && !captured->IsFinished();
  s.collisionSplashRunning = collision != nullptr && !collision->IsFinished();
  MissionRecord record(archive, false);
  s.Visit(record);
  return record.IsGood();
}

// Everything is read into a separate State, and the running one is replaced only once the whole
// read has succeeded. The steps after the move work from the new values, so they must stay below
// it.
bool EMission05::SerializeFrom(BLArchive& archive) {
  State loaded;
  if (!ReadMissionStateAside(*this, archive, loaded)) return false;
  mState = std::move(loaded);
  // The correction counts since the last objective update of this game only.
  mRemovalCorrection = 0;
  // Splashes started by jumps belong to the game that was running before the load, so they are
  // dropped rather than carried over.
  mWaterSplashes.clear();
  // The record holds how far the rain had faded. The scene's rain is set to that value, so the
  // fade goes on from there and not from the map's own intensity.
  if (EScene* scene = EScene::Get())
    if (scene->mRain != nullptr) scene->mRain->SetIntensity(mState.rainIntensity);
  RestoreSplashEffects();
  // A game saved in a cut-scene: the intro's flight, the move to the ship, or the hold there.
  mCameraMoveToResume = mState.cutsceneState == kSceneIntro || mState.cutsceneState == kSceneShipMove ||
                        (mState.cutsceneState == kSceneNone && mTimers.IsRunning("Timer_Cutscene01Waiting"));
  return true;
}

void EMission05::ResumeCameraMove() {
  if (!mCameraMoveToResume) return;
  // Cleared before anything else, so that one load leads to one resumption however often this is
  // called.
  mCameraMoveToResume = false;
  State& s = mState;
  // The cut-scene mode (and the list of timers it paused) is the camera's and not stored: the
  // timers it paused come back paused. They run again, and the cut-scene begins anew, pausing
  // them once more until its end; the ship's hold keeps running.
  static const char* const kTimers[] = {"Hint02Time", "Hint03Time", "Hint04Time", "Hint05Time", "Hint06Time",
                                        "Hint16Time", "Hint17Time", "Hint18aTime", "Hint18bTime", "SinkingShipTime",
                                        "CSCWB"};
  // Only timers that are really paused are touched. One that has run out, or was never started,
  // stays as it is.
  for (const char* name : kTimers)
    if (mTimers.IsPaused(name)) mTimers.Resume(name);
  GameCamera* camera = GetCameraController();
  EScene* scene = EScene::Get();
  // The state is already kSceneIntro from the record, so it is not set again here. The flight
  // starts from its beginning, wherever the camera was when the game was saved.
  if (s.cutsceneState == kSceneIntro) {
    if (camera != nullptr) camera->BeginCutscene(true, true);
    BeginCutscene(0.0f);
    if (scene != nullptr)
      scene->StartCameraFlight(mission05::kCameraFlightCutscene.narrow, s.introCameraSpeed * kMission05UnitsPerMetre, 0.0f);
    return;
  }
  if (camera != nullptr) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  // The move to the ship is played again in full, over the whole transition time. In the hold
  // there is no camera move to wait for, so just the waiting timer has to run.
  if (s.cutsceneState == kSceneShipMove) {
    if (scene != nullptr)
      scene->PlayCameraPoint(BLString(mission05::kCameraPointCutsceneShip.narrow), s.shipTransitionTime, true, false);
  } else {
    // The hold: its timer ends the cut-scene.
    mTimers.Resume("Timer_Cutscene01Waiting");
  }
}

// Runs after mState has been replaced, as both the flags and the identifiers come from the loaded
// record. Both effects are released first, so a splash from the game before the load does not live
// on when its flag is false.
void EMission05::RestoreSplashEffects() {
  const State& s = mState;
  mCapturedSplash.Release();
  mCollisionSplash.Release();
  EScene* scene = EScene::Get();
  if (s.capturedSplashRunning) {
    ParticleEffect* effect = mCapturedSplash.Create();
    Actor* whirlpool = scene != nullptr && s.whirlpool != -1 ? scene->FindActor(s.whirlpool) : nullptr;
    if (effect != nullptr && whirlpool != nullptr) {
      // The whirlpool is a zone, so its centre is used. The boat below gives its own position
      // instead.
      const eng::Vec4 centre = whirlpool->GetCenter();
      effect->SetPosition({centre.x, centre.y, centre.z});
    }
  }
  if (s.collisionSplashRunning) {
    ParticleEffect* effect = mCollisionSplash.Create();
    // The stored identifier has to name a vehicle that still exists before its position is read. A
    // boat that is gone leaves this null and the position is not set.
    EGenericObject* boat =
        scene != nullptr && s.collisionBoat != -1 && scene->FindVehicle(s.collisionBoat) != nullptr
            ? scene->FindGenericObject(s.collisionBoat)
            : nullptr;
    if (effect != nullptr && boat != nullptr) effect->SetPosition(boat->mPosition);
  }
}

// =============================================================================================
// Start
// =============================================================================================

void EMission05::StartMission() {
  State& s = mState;
  // 1.
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // 2-4.
  ReadTuning();
  // Must come before the two counts below, which freeze the list sizes as the totals the
  // objectives measure against. The lists shrink as persons are dealt with, but these totals stay.
  FindMapObjects();
  s.shipPersonsAtStart = static_cast<int32_t>(s.shipPersons.size());
  s.highrisePersonsAtStart = static_cast<int32_t>(s.highrisePersons.size());
  // 5-6.
  StartTimers();
  // Comes after the timers are started, so that the cut-scene finds them running and can hold them
  // until it ends.
  BeginIntro();
  // 7.
  EScene* scene = EScene::Get();
  // The starting point of the rain's fade. Without a scene or rain it is 0.
  s.rainStart = scene != nullptr && scene->mRain != nullptr ? scene->mRain->GetIntensity() : 0.0f;
  s.rainIntensity = s.rainStart;
}

// Each entry ties a name in the tuning file to a State field. The values are saved with State, so
// a field added here must be listed in State::Visit too. The captured boat's path values and the
// two death limits are not read here and keep the defaults from the header. StartMission goes on
// whatever the result is.
bool EMission05::ReadTuning() {
  State& s = mState;
  return ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("Hint02Time", s.hint02Time), MissionTuning::Float("Hint03Time", s.hint03Time),
       MissionTuning::Float("Hint04Time", s.hint04Time), MissionTuning::Float("Hint05Time", s.hint05Time),
       MissionTuning::Float("Hint06Time", s.hint06Time), MissionTuning::Float("Hint16Time", s.hint16Time),
       MissionTuning::Float("Hint17Time", s.hint17Time), MissionTuning::Float("Hint18aTime", s.hint18aTime),
       MissionTuning::Float("Hint18bTime", s.hint18bTime),
       MissionTuning::Float("SinkingSpeedOfTheSinkingShip", s.shipSinkingSpeed),
       MissionTuning::Float("SinkingSpeedOfTheFMB", s.sinkingSpeedFMB),
       MissionTuning::Float("DrowningPerson_ObjectPath01Speed", s.drowningPathSpeed),
       MissionTuning::Float("Wirl_ObjectPathSpeed", s.whirlPathSpeed),
       MissionTuning::Float("Wirl_ObjectPathAcceleration", s.whirlPathAcceleration),
       MissionTuning::Float("TimeCargoSinking", s.cargoSinkingTime),
       MissionTuning::Float("OuterRadiusFMB", s.outerRadiusFMB), MissionTuning::Float("InnerRadiusFMB", s.innerRadiusFMB),
       MissionTuning::Float("DriftSpeedFMB", s.driftSpeedFMB),
       MissionTuning::Float("SinkingFMBRotationSpeed", s.sinkingRotationSpeed),
       MissionTuning::Float("SinkingFMBPitchSpeed", s.sinkingPitchSpeed),
       MissionTuning::Float("StartCutscene_CameraSpeedInMeters", s.introCameraSpeed),
       MissionTuning::Float("TimeCutscene01TransitionTime", s.shipTransitionTime),
       MissionTuning::Float("TimeCutscene01WaitingTime", s.shipWaitingTime),
       MissionTuning::Int("SupplyCounterFLB", s.supplyFLB), MissionTuning::Int("SupplyCounterFMB", s.supplyFMB),
       MissionTuning::Int("SupplyCounterDiver", s.supplyDiver),
       MissionTuning::Float("TimeRainDuration", s.rainDuration)});
}

// Meant for a fresh State: it appends to lists and raises counters, so a second run would count
// everything twice. The order of the loops matters. Vehicles come before objects, because effects
// are attached to cars already listed, and houses before persons, because each high-rise person is
// stored with a house identifier.
void EMission05::FindMapObjects() {
  using namespace mission05;
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mTriggers.First(); node != nullptr; node = scene->mTriggers.Next(node))
    if (node->mValue != nullptr && Mission05Is(*node->mValue, kTriggerHint08aTrigger)) s.hintTrigger = node->mValue->GetId();
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    Actor* zone = node->mValue;
    if (zone == nullptr) continue;
    if (Mission05Is(*zone, kVirtualStrudel)) s.whirlpool = zone->GetId();
    const MissionName* jumps[3] = {&kVirtualJump1, &kVirtualJump2, &kVirtualJump3};
    // The three jump zones keep their number: a zone with the second name goes to jump[1], in
    // whatever order the map lists them.
    for (int i = 0; i < 3; ++i)
      if (Mission05Is(*zone, *jumps[i])) s.jump[i] = zone->GetId();
  }
  // The order must match the effects table further down, as a car and its effect are paired by
  // their index in the two tables.
  const MissionName* cars[4] = {&kVehicleSunkencar1, &kVehicleSunkencar2, &kVehicleSunkencar3, &kVehicleSunkencar4};
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr) continue;
    // Each boat of this type found at the start counts as in service. UpdateObjectives fails the
    // mission once the count is 0.
    if (vehicle->GetFunctionType() == kTypeFMB) ++s.fmbInService;
    for (const MissionName* car : cars) {
      if (!Mission05Is(*vehicle, *car)) continue;
      // The effect is still -1 here and is filled in by the loop over the objects. The name is
      // kept as that loop finds the car by it.
      s.sunkenCars.push_back(SunkenCar{vehicle->GetId(), vehicle->GetName().ToWide(), -1, false});
      ++s.sunkenCarsAtStart;
    }
    if (Mission05Is(*vehicle, kVehicleCollidingShip)) {
      s.collidingShip = vehicle->GetId();
      vehicle->SetPathMode(true);
    }
  }
  const MissionName* effects[4] = {&kObjectSunkencarEffect1, &kObjectSunkencarEffect2, &kObjectSunkencarEffect3,
                                   &kObjectSunkencarEffect4};
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    Actor* actor = node->mValue;
    // The registry hands out plain actors, so the object is looked up again by its identifier to
    // get the type with placement and effects.
    EGenericObject* object = actor != nullptr ? Mission05Find(actor->GetId()) : nullptr;
    if (object == nullptr) continue;
    if (Mission05Is(*object, kObjectSinkingShip)) {
      s.sinkingShip = object->GetId();
      object->SetPlacement(0);
    }
    if (Mission05Is(*object, kObjectExplosion01)) {
      // Several objects may share this name, so they go into a list. Their effects are stopped at
      // once and stay quiet until the explosion is due.
      s.explosionObjects.push_back(object->GetId());
      object->StopEffects();
    }
    if (Mission05Is(*object, kObjectSchiffeffekt)) s.shipEffects.push_back(object->GetId());
    for (int i = 0; i < 4; ++i) {
      if (!Mission05Is(*object, *effects[i])) continue;
      // An object named as the second effect has i = 1, so it is matched with cars[1], and the
      // listed car of that name receives its identifier. If that car is not on the map, no entry
      // matches and the effect is left out.
      for (SunkenCar& car : s.sunkenCars)
        if (mission_names::Equals(*cars[i], car.name.GetText())) car.effect = object->GetId();
    }
  }
  struct HouseRow {
    const MissionName* name;
    int32_t* id;
  };
  const HouseRow houses[4] = {{&kHouseHochhausapart3, &s.highriseA3},
                              {&kHouseHochhausapart2, &s.highriseA2},
                              {&kHouseHochhausbpart3, &s.highriseB3},
                              {&kHouseHochhausbpart2, &s.highriseB2}};
  // A house can stand in either registry, so both are searched with the same four rows. A house
  // that is not found keeps its identifier at -1.
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses})
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node))
      for (const HouseRow& row : houses)
        if (node->mValue != nullptr && Mission05Is(*node->mValue, *row.name)) *row.id = node->mValue->GetId();
  const MissionName* shipPersons[3] = {&kPersonSCHIFFertrunkener1, &kPersonSCHIFFertrunkener2,
                                       &kPersonSCHIFFertrunkener3};
  const MissionName* drowning[6] = {&kPersonErtrunkener01, &kPersonErtrunkener02, &kPersonErtrunkener03,
                                    &kPersonErtrunkener04, &kPersonErtrunkener05, &kPersonErtrunkener06};
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    const int32_t id = person->GetId();
    // The tests on a person do not exclude each other: one person is added to each list whose
    // condition fits.
    for (const MissionName* name : shipPersons)
      if (Mission05Is(*person, *name)) s.shipPersons.push_back(ShipPerson{id, person->GetName().ToWide()});
    if (person->IsDiver()) {
      // A diver starts as both unhurt and alive. The two counts are kept apart because either one
      // reaching 0 fails the mission.
      ++s.diversUnhurt;
      ++s.diversAlive;
      s.divers.push_back(id);
    }
    for (const MissionName* name : drowning)
      if (Mission05Is(*person, *name)) ++s.personsToRescue;
    // The house identifier is copied, not looked up later, so the houses must be known by now. The
    // pair ties the person to the part of the building whose fire concerns them.
    if (Mission05Is(*person, kPersonHighriseAp)) s.highrisePersons.push_back(HighrisePerson{id, s.highriseA3});
    if (Mission05Is(*person, kPersonHighriseBp)) s.highrisePersons.push_back(HighrisePerson{id, s.highriseB3});
  }
}

// Starts only the timers that run from the beginning of the mission. The ship's timer takes
// cargoSinkingTime, by default 360 seconds, so the sinking is due six minutes in, not counting
// time in cut-scenes that pause it.
void EMission05::StartTimers() {
  const State& s = mState;
  StartTimer("Hint02Time", s.hint02Time);
  StartTimer("Hint06Time", s.hint06Time);
  StartTimer("Hint17Time", s.hint17Time);
  StartTimer("Hint18aTime", s.hint18aTime);
  StartTimer("SinkingShipTime", s.cargoSinkingTime);
}

// The name is the timer's only key. A timer that a cut-scene may pause must also stand in the list
// in ResumeCameraMove, or it would stay paused after a load in that cut-scene.
void EMission05::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

// The tuned speed is in metres, so 3.0 becomes 3.0 * 50 = 150 units for the flight.
void EMission05::BeginIntro() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(mission05::kCameraFlightCutscene.narrow, mState.introCameraSpeed * kMission05UnitsPerMetre, 0.0f);
  // This state is what a savegame keeps of the intro. SerializeFrom reads it to decide whether the
  // flight has to be played again.
  mState.cutsceneState = kSceneIntro;
}

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMission05::CreateObjectives() {
  State& s = mState;
  // The objective for opened cars is not among those added here. UpdateObjectives leaves it alone
  // until craneObjectiveAdded is set.
  mObjectives.AddWithCounts(kObjective01, s.carsAshore, s.sunkenCarsAtStart);
  if (!s.shipSunk)
    mObjectives.AddWithCounts(kObjective05, s.shipPersonsAtStart - static_cast<int32_t>(s.shipPersons.size()),
                              s.shipPersonsAtStart);
  if (!s.drowningClosed)
    mObjectives.AddWithCounts(kObjective06, s.personsToRescue - GetCounter("Drowning"), s.personsToRescue);
  // Remembers how many were already waiting for care at this moment. The injury counter covers the
  // others, so UpdateObjectives adds the two to get the full number of injured.
  s.injuredAtObjectives = GetCounter("Injured Persons");
  const int32_t injuries = GetCounter("Person injuries");
  mObjectives.AddWithCounts(kObjective04, injuries, injuries + s.injuredAtObjectives);
  mObjectives.AddWithCounts(kObjective07, s.highrisePersonsAtStart - static_cast<int32_t>(s.highrisePersons.size()),
                            s.highrisePersonsAtStart);
  // Opens the gate in UpdateObjectives, which until then neither updates an objective nor tests
  // for failure.
  s.objectivesCreated = true;
}

int32_t EMission05::UpdateObjectives() {
  State& s = mState;
  // Without this, counters still at 0 could solve objectives or fail the mission before the
  // objectives exist.
  if (!s.objectivesCreated) return 0;
  // 1. The ship's persons.
  if (!s.shipSunk) {
    // A person who leaves the list counts as done: with 3 at the start and 1 left, the display
    // shows 2 of 3. The solved flag makes the message play once, although the list stays empty
    // afterwards.
    const int32_t left = static_cast<int32_t>(s.shipPersons.size());
    mObjectives.SetCurrent(kObjective05, s.shipPersonsAtStart - left);
    mObjectives.SetTarget(kObjective05, s.shipPersonsAtStart);
    if (!mObjectives.IsSolved(kObjective05) && left == 0) {
      PlaySupervisorMessage("HINT_M05_OBJ_03");
      mObjectives.SetSolved(kObjective05, true);
    }
  }
  // 2. The sunken cars.
  mObjectives.SetCurrent(kObjective01, s.carsAshore);
  mObjectives.SetTarget(kObjective01, s.sunkenCarsAtStart);
  // Uses the total from the start and not a fixed four, so a map with fewer of the named cars can
  // still be completed.
  if (!mObjectives.IsSolved(kObjective01) && s.carsAshore == s.sunkenCarsAtStart) {
    PlaySupervisorMessage("HINT_M05_OBJ_01b");
    mObjectives.SetSolved(kObjective01, true);
  }
  // 3. The persons in the water.
  if (!s.drowningClosed) {
    const int32_t total = s.personsToRescue;
    const int32_t lost = s.personsLost;
    const int32_t drowning = GetCounter("Drowning");
    // The lost leave both sides of the display. With 6 in total, 1 lost and 2 still drowning, 6 -
    // 1 - 2 = 3 are rescued and the display shows 3 of 5.
    const int32_t rescued = total - lost - drowning;
    mObjectives.SetCurrent(kObjective06, rescued);
    mObjectives.SetTarget(kObjective06, total - lost);
    if (total == lost && rescued == 0) {
      mObjectives.Remove(kObjective06);
      s.drowningClosed = true;
    }
    // This objective can open again: if someone is in the water after it was solved, it goes back
    // to unsolved. Each message is tied to the change of state, so neither repeats on every
    // update.
    if (!mObjectives.IsSolved(kObjective06) && drowning == 0) {
      PlaySupervisorMessage("HINT_M05_OBJ_04a");
      mObjectives.SetSolved(kObjective06, true);
      SetMusicLevel(0.0f);
    } else if (mObjectives.IsSolved(kObjective06) && drowning != 0) {
      PlaySupervisorMessage("HINT_M05_OBJ_04b");
      mObjectives.SetSolved(kObjective06, false);
    }
  }
  // 4. The injured, corrected by the persons the mission itself removed or hurt.
  const int32_t injured = GetCounter("Person injuries") + s.injuredAtObjectives - s.diversLostInWhirlpool -
                          s.personsLost - s.highrisePersonsLost;
  const int32_t waiting = GetCounter("Injured Persons");
  // Taken and set back to 0 in one go, so that each removal corrects exactly one update. Left
  // standing, it would shift the figures again the next time.
  const int32_t correction = mRemovalCorrection;
  mRemovalCorrection = 0;
  // With 5 injured, 2 waiting and no correction this shows 3 of 5. With 1 waiting and a correction
  // of 1 it shows 5 of 5, since the one still counted as waiting was removed or hurt by the
  // mission itself, and the objective counts as solved.
  mObjectives.SetCurrent(kObjective04, injured + correction - waiting);
  mObjectives.SetTarget(kObjective04, injured);
  if (mObjectives.IsSolved(kObjective04) && waiting - correction >= 1) {
    PlaySupervisorMessage("HINT_M05_OBJ_02b");
    mObjectives.SetSolved(kObjective04, false);
  } else if (!mObjectives.IsSolved(kObjective04) && waiting == correction) {
    PlaySupervisorMessage("HINT_M05_OBJ_02a");
    mObjectives.SetSolved(kObjective04, true);
  }
  // 5. The high-rise's persons.
  const int32_t pairs = static_cast<int32_t>(s.highrisePersons.size());
  // Again the lost are taken from both sides: 5 at the start, 2 still inside and 1 lost give 2 of
  // 4. The objective is solved when no pair is left, even if some of the persons were lost.
  mObjectives.SetCurrent(kObjective07, s.highrisePersonsAtStart - pairs - s.highrisePersonsLost);
  mObjectives.SetTarget(kObjective07, s.highrisePersonsAtStart - s.highrisePersonsLost);
  if (!mObjectives.IsSolved(kObjective07) && pairs == 0) {
    PlaySupervisorMessage("HINT_M05_OBJ_05");
    mObjectives.SetSolved(kObjective07, true);
    SetMusicLevel(0.1f);
  }
  // 6. The cars opened with the jaws of life.
  if (s.craneObjectiveAdded) {
    // Measured against the same total as the cars brought ashore, but by its own count, so opening
    // a car and landing it are separate tasks.
    mObjectives.SetCurrent(kObjective03, s.carsOpened);
    mObjectives.SetTarget(kObjective03, s.sunkenCarsAtStart);
    if (!mObjectives.IsSolved(kObjective03) && s.carsOpened == s.sunkenCarsAtStart) {
      PlaySupervisorMessage("HINT_M05_OBJ_01c");
      mObjectives.SetSolved(kObjective03, true);
    }
  }
  // 7. Failure.
  if (s.diversUnhurt == 0 || s.diversAlive == 0)
    s.failReason = kFailDivers;
  else if (GetCounter("Civil deaths") >= s.civilDeathLimit || GetCounter("Squad deaths") >= s.squadDeathLimit)
    s.failReason = kFailDeaths;
  else if (s.fmbInService == 0)
    s.failReason = kFailBoats;
  // The reason is never set back to none here, and it is saved, so a failed mission goes on
  // answering 2. The test stands before the success chain: if both are reached in one update, the
  // mission is failed.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.3f);
    return 2;
  }
  // 8. Success: the objectives still in play; 01 and 03 are not required.
  if (!mObjectives.IsSolved(kObjective04)) return 0;
  // The high-rise objective is waived only when both parts have burned down. With one part still
  // standing it is required.
  if (!(s.highriseA3BurnedDown && s.highriseB3BurnedDown) && !mObjectives.IsSolved(kObjective07)) return 0;
  // A ship that has sunk can no longer be cleared, so its objective stops counting. The same holds
  // below for the persons in the water once that objective is closed.
  if (!s.shipSunk && !mObjectives.IsSolved(kObjective05)) return 0;
  if (!s.drowningClosed && !mObjectives.IsSolved(kObjective06)) return 0;
  // Must stay last in the chain, because the check may unlock the achievement. Called earlier, it
  // would award it while required objectives are still open.
  if (!EndCheck()) return 0;
  SetMusicLevel(0.4f);
  return 1;
}

// Delays the victory until the achievement's popup has been shown. In a run without losses, the
// first call unlocks the achievement and answers false. Later calls also answer false until
// OnAchievementsShown sets achievementClosed, and the next one lets the mission end.
bool EMission05::EndCheck() {
  State& s = mState;
  // One person or diver lost to the water is enough to forgo the achievement, so there is no popup
  // to wait for and the mission can end at once.
  if (s.personsLost > 0 || s.diversLostInWhirlpool > 0 || s.achievementClosed) return true;
  MissionAchievements& achievements = GetMissionAchievements();
  // An achievement held from an earlier game needs no popup. The second half of the test tells it
  // apart from one unlocked a moment ago in this mission, whose popup is still awaited.
  if (achievements.IsAchieved(kAchievement) && !s.achievementUnlocked) return true;
  if (!s.achievementUnlocked) {
    s.achievementUnlocked = true;
    // Unlocked and shown as every mission's achievement is, so that what watches the mission
    // (a play's transcript) sees the popup too.
    UnlockMissionAchievement(kAchievement);
  }
  return false;
}

// Returns a text key for the reason that UpdateObjectives recorded. A new reason needs a case here
// and in GetSupervisorFailText, or both show "UNKNOWN".
BLWString EMission05::GetFailReasonText() {
  switch (mState.failReason) {
    case kFailDivers:
      return BLWString(u"TOO_MANY_UNITS_INJURED");
    case kFailDeaths:
      return BLWString(u"TOO_MANY_DIED");
    case kFailBoats:
      return BLWString(u"TOO_MANY_SQUAD_VEHICLES_DESTROYED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission05::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailDivers:
      return BLWString(u"SUPERV_M05_FAIL01");
    case kFailDeaths:
      return BLWString(u"SUPERV_M05_FAIL02");
    case kFailBoats:
      return BLWString(u"SUPERV_M05_FAIL03");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission05::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Only the total rating matters: exactly 0.9 still earns this mission's own praise, while 0.89
  // gets the comment shared by the missions.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M05_RES01");
  return GetResultComment(totalRating);
}

// Does nothing when there is no music player, so callers need not test for one. UpdateObjectives
// uses 0.0 and 0.1 for solved rescues, 0.3 for failure and 0.4 for victory.
void EMission05::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}
