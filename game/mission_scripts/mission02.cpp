/*
 * Sets up the mission from its named map objects, saves and loads its progress, and judges on each
 * update whether it is won, lost or still running. StartMission reads the tuning, counts vehicles
 * and persons, binds the named objects by identifier, then starts the timers and the intro flight.
 * All of this lands in one State, which Visit walks in a fixed order for both saving and loading.
 * UpdateObjectives compares the game's counters with the totals taken at the start, and a failure
 * it finds leaves a reason code that the text methods turn into keys. The command rules near the
 * end read the same bound identifiers and flags to forbid, allow or note player commands.
 */
#include "game/mission_scripts/mission02.h"

#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actions/small_actions.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// World units in a metre (the intro flight's speed is tuned in metres).
constexpr float kMission02UnitsPerMetre = 50.0f;
// The contamination kind of an illness.
constexpr int kMission02Biological = 2;

// A null name matches nothing, not even another null, so callers can pass missing names without a
// check. Case is ignored, so "Bank" on the map matches the row "bank".
bool Mission02SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool Mission02IsBiologicallyContaminated(const EPerson& person) { return person.mContaminated[kMission02Biological]; }

const ActorRegistry* Mission02Registry(EScene& scene, EMission02::Registry registry) {
  switch (registry) {
    case EMission02::Registry::kPersons:
      return &scene.mPersons;
    case EMission02::Registry::kOpenHouses:
      return &scene.mOpenHouses;
    case EMission02::Registry::kHouses:
      return &scene.mHouses;
    case EMission02::Registry::kObjects:
      return &scene.mObjects;
    case EMission02::Registry::kSpawnPoints:
      return &scene.mSpawnPoints;
    case EMission02::Registry::kVirtualObjects:
      return &scene.mVirtualObjects;
  }
  // Every enumerator returns above; this covers a value outside the enum, and BindRegistry treats
  // the null as nothing to walk.
  return nullptr;
}

}  // namespace

// =============================================================================================
// Binding table
// =============================================================================================

const std::vector<EMission02::Binding>& EMission02::Bindings() {
  using R = Registry;
  using A = AtStart;
  // Built on the first call and shared afterwards. A member of -1 means the object has no slot in
  // bound and is reached only through a list. The last field of a kRoofHouse row must repeat the
  // name of a kRoofPerson row, or the house is never linked to its person.
  static const std::vector<Binding> table = {
      {R::kPersons, "02_cat", kCat, A::kHold},
      {R::kPersons, "06_persononroof01", -1, A::kRoofPerson},
      {R::kPersons, "06_persononroof02", -1, A::kRoofPerson},
      {R::kPersons, "04_injured", kInjured04, A::kHide},
      {R::kPersons, "09_hangingperson01", kHanging1, A::kHideBlocked},
      {R::kPersons, "09_hangingperson02", kHanging2, A::kHideBlocked},
      {R::kPersons, "s2_08_victim01", kVictim1, A::kHideVictim},
      {R::kPersons, "s2_victim02", kVictim2, A::kHideVictim},
      {R::kOpenHouses, "02_op_dlkonly", kCatHouse, A::kHideModel},
      {R::kOpenHouses, "04_building", kBuilding04, A::kNone},
      {R::kOpenHouses, "09_oh01_dlkandjumppad", kRescuePoint1, A::kHideAndHideModel},
      {R::kOpenHouses, "09_oh02_dlkandjumppad", kRescuePoint2, A::kHideAndHideModel},
      {R::kOpenHouses, "08_letsburn", kBurningHouse, A::kNone},
      {R::kOpenHouses, "bank", kBank, A::kNone},
      {R::kOpenHouses, "sparks04b", kSparksHouse04b, A::kNone},
      {R::kHouses, "sparks09b_house", kRoofHouse1, A::kRoofHouse, "06_persononroof01"},
      {R::kHouses, "sparks01b_house", kRoofHouse2, A::kRoofHouse, "06_persononroof02"},
      {R::kHouses, "maxlib2", kLibrary2, A::kNone},
      {R::kHouses, "maxlib", kLibrary, A::kNone},
      {R::kHouses, "s1_08_before", kExplodingBefore, A::kNone},
      {R::kHouses, "s2_08_after", kExplodingAfter, A::kHide},
      {R::kHouses, "sparks09a_09_building01", kStation1, A::kNone},
      {R::kHouses, "09_building02", kStation2, A::kNone},
      {R::kHouses, "evak01", kEvacHouse1, A::kNone},
      {R::kHouses, "sparks04a_evak02", kEvacHouse2, A::kNone},
      {R::kHouses, "evak03", kEvacHouse3, A::kNone},
      {R::kHouses, "evak05", kEvacHouse5, A::kNone},
      {R::kHouses, "s1_08_before", kIllnessStopHouse, A::kNone},
      {R::kHouses, "sparks01a", kSparksSource01, A::kNone},
      {R::kHouses, "sparks03a", kSparksSource03, A::kNone},
      {R::kHouses, "sparks04a_evak02", kSparksSource04, A::kNone},
      {R::kHouses, "sparks06a", kSparksSource06, A::kNone},
      {R::kHouses, "sparks07a", kSparksSource07, A::kNone},
      {R::kHouses, "sparks09a_09_building01", kSparksSource09, A::kNone},
      {R::kHouses, "sparks10a", kSparksSource10, A::kNone},
      {R::kHouses, "sparks01b_house", kSparksTarget01, A::kNone},
      {R::kHouses, "sparks03b", kSparksTarget03, A::kNone},
      {R::kHouses, "spark06b", kSparksTarget06, A::kNone},
      {R::kHouses, "sparks09b_house", kSparksTarget09, A::kNone},
      {R::kHouses, "sparks10b", kSparksTarget10, A::kNone},
      {R::kObjects, "02_tree", kCatTree, A::kNone},
      {R::kObjects, "09_explosion01", kStationExplosion1, A::kStopEffects},
      {R::kObjects, "09_explosion02", kStationExplosion2, A::kStopEffects},
      {R::kObjects, "sparks01_1", kSparksEffect01_1, A::kStopEffects},
      {R::kObjects, "sparks01_2", kSparksEffect01_2, A::kStopEffects},
      {R::kObjects, "sparks03", kSparksEffect03, A::kStopEffects},
      {R::kObjects, "sparks04", kSparksEffect04, A::kStopEffects},
      {R::kObjects, "sparks06", kSparksEffect06, A::kStopEffects},
      {R::kObjects, "sparks07", kSparksEffect07, A::kStopEffects},
      {R::kObjects, "sparks08", kSparksEffect08, A::kStopEffects},
      {R::kObjects, "sparks09", kSparksEffect09, A::kStopEffects},
      {R::kObjects, "sparks10_1", kSparksEffect10_1, A::kStopEffects},
      {R::kObjects, "sparks10_2", kSparksEffect10_2, A::kStopEffects},
      {R::kObjects, "s1_glas", kGlassBefore, A::kNone},
      {R::kObjects, "s2_glas", kGlassAfter, A::kHide},
      {R::kObjects, "08_explosion01", kHouseExplosion1, A::kStopEffects},
      {R::kObjects, "08_explosion02", kHouseExplosion2, A::kStopEffects},
      {R::kObjects, "08_explosion03", kHouseExplosion3, A::kStopEffects},
      {R::kObjects, "08_explosion04", kHouseExplosion4, A::kStopEffects},
      {R::kObjects, "08_explosion05", kHouseExplosion5, A::kStopEffects},
      {R::kObjects, "s1", -1, A::kSceneOne},
      {R::kObjects, "s2", -1, A::kSceneTwo},
      {R::kObjects, "s2_08_block01", -1, A::kSceneTwo},
      {R::kObjects, "s2_08_block02", -1, A::kSceneTwo},
      {R::kObjects, "sparks08a", kSparksSourceObject08a, A::kNone},
      {R::kObjects, "spark07b", kSparksTargetObject07b, A::kNone},
      {R::kObjects, "sparks08b", kSparksTargetObject08b, A::kNone},
      {R::kSpawnPoints, "evak01_spawn", kEvacSpawn1, A::kNone},
      {R::kSpawnPoints, "evak02_spawn", kEvacSpawn2, A::kNone},
      {R::kSpawnPoints, "evak03_spawn", kEvacSpawn3, A::kNone},
      {R::kSpawnPoints, "evak05_spawn", kEvacSpawn5, A::kNone},
      {R::kSpawnPoints, "convoy01", kConvoySpawn, A::kNone},
      {R::kVirtualObjects, "s2_08_tobarricade", kBarricade, A::kNone},
  };
  return table;
}

// =============================================================================================
// Save data
// =============================================================================================

EMission02::State::State() { std::fill(std::begin(bound), std::end(bound), -1); }

// The sequence of calls is the stored format: moving, adding or removing one shifts everything
// read after it, so older saves would no longer load correctly. The same holds for array lengths
// and for the order of Bound, because arrays are stored element by element without names. A new
// field belongs at the end behind a version check, as the ladder is.
void EMission02::State::Visit(MissionRecord& record) {
  // 1-7.
  for (float& time : hintTimes) record.Float(time);
  for (float& time : jumperWaitingTimes) record.Float(time);
  // These separate members are gathered by pointer so that one loop stores them in exactly the
  // listed order; the order of this list matters as much as the order of the calls.
  for (float* time : {&hangingRescueTime, &hangingFallDownTime, &catMeowInterval, &minContaminationTime,
                      &maxContaminationTime})
    record.Float(*time);
  for (float& time : sparkTimes) record.Float(time);
  record.Float(missionFinishedTime);
  // 8-14.
  for (bool& flag : flags) record.Bool(flag);
  for (int32_t& count : supplyCounts) record.Int(count);
  record.Bool(ambulanceSent);
  record.Int(failureReason);
  for (int32_t& count : ableCounts) record.Int(count);
  record.Int(civilianDeathLimit);
  record.Int(squadDeathLimit);
  for (int32_t& count : vehicleCounts) record.Int(count);
  // 15-19.
  record.Int(cutscenePhase);
  for (float* time : {&introCameraSpeed, &stationTransitionTime, &stationWaitingTime, &stationPersonVisibleTime,
                      &finalTransitionTime})
    record.Float(*time);
  record.Bool(finalCutsceneStarted);
  record.Bool(missionFinished);
  for (float* time : {&explodingTransitionTime, &explodingWaitingTime, &explodingBlackScreenTime}) record.Float(*time);
  record.Bool(hint19Pending);
  record.Bool(hint20Pending);
  // 20-24.
  for (int32_t& id : bound) record.Int(id);
  record.IntVector(sceneOne);
  record.IntVector(sceneTwo);
  for (int32_t& id : victims) record.Int(id);
  record.Int(civilianInjuryHintThreshold);
  record.Int(civilianDeathHintThreshold);
  record.Int(injuredAtStart);
  // 25-33.
  for (bool& flag : incidentFlags) record.Bool(flag);
  for (int32_t& count : evacuees) record.Int(count);
  record.Int(personsPerEvacHouse);
  record.Bool(hint04TimerStarted);
  record.Int(contaminatedKnown);
  record.Int(convoyArrived);
  record.Int(convoyHintCount);
  record.Int(convoyEndCount);
  record.Float(illLifeDrain);
  record.Bool(contaminationChanged);
  // 34. Person identifier, wide name, house identifier (smallest: 4 + 4 + 4 bytes with tags).
  uint32_t count = static_cast<uint32_t>(roofPersons.size());
  // When reading, the list is first sized with default entries so that the loop below can fill
  // them; when writing, only the count goes out here. The loop itself then serves both directions.
  if (record.IsReading()) {
    // A count that is not accepted becomes 0, so the list ends up empty and the entry loop does
    // nothing.
    if (!ReadMissionCount(record.GetArchive(), count, 12, "EMission02", "roof persons")) count = 0;
    roofPersons.assign(count, RoofPerson{});
  } else {
    record.UInt(count);
  }
  for (RoofPerson& roof : roofPersons) {
    record.Int(roof.personId);
    record.WString(roof.name);
    record.Int(roof.houseId);
  }
  // 35. Person identifier and infected flag.
  count = static_cast<uint32_t>(illPersons.size());
  if (record.IsReading()) {
    // 5 is the smallest size of one entry: four bytes for the identifier and one for the flag. It
    // has to change if IllPerson gains a stored field.
    if (!ReadMissionCount(record.GetArchive(), count, 5, "EMission02", "ill persons")) count = 0;
    illPersons.assign(count, IllPerson{});
  } else {
    record.UInt(count);
  }
  for (IllPerson& ill : illPersons) {
    record.Int(ill.personId);
    record.Bool(ill.infected);
  }
  // 36.
  for (bool& flag : eventFlags) record.Bool(flag);
  // The turntable ladder, from the version that stores it; older records have none bound.
  if (record.GetArchive().GetVersion() >= kLadderVersion) record.Int(ladderId);
}

EMission02::EMission02() = default;

bool EMission02::SerializeTo(BLArchive& archive) {
  // The base mission's data comes first in the archive, and the record is not started if writing
  // that part fails.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMission02::SerializeFrom(BLArchive& archive) { return ReadMissionStateAside(*this, archive, mState); }

// =============================================================================================
// Start
// =============================================================================================

void EMission02::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack("2", 0.0f);
  if (EScene* scene = EScene::Get()) {
    scene->SetTimeOfDay(11, 0, 0);
    scene->SetTimeSpeed(12);
  }
  // This has to come before the steps below: BindPersons uses the illness life drain, StartTimers
  // the hint, meow and illness times, and StartIntroFlight the camera speed. Run later, they would
  // work with the defaults from State.
  ReadTuning();
  BindVehicles();
  BindPersons();
  // Persons are bound before the houses because a roof house searches the roof-person list for its
  // occupant. With houses first that list would be empty and every houseId would stay -1.
  for (Registry registry :
       {Registry::kOpenHouses, Registry::kHouses, Registry::kObjects, Registry::kSpawnPoints, Registry::kVirtualObjects})
    BindRegistry(registry);
  StartTimers();
  StartIntroFlight();
}

// Ties each key of the tuning file to a State field. Array positions are not the numbers in the
// keys: Hint09Time goes to hintTimes[2] and Spark06Time to sparkTimes[3]. The positions follow the
// orders noted in State, and the supply counts follow the Supply enum. Since the fields are part
// of State, the values are saved with the mission.
void EMission02::ReadTuning() {
  State& s = mState;
  ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("Hint03Time", s.hintTimes[0]), MissionTuning::Float("Hint04Time", s.hintTimes[1]),
       MissionTuning::Float("Hint09Time", s.hintTimes[2]), MissionTuning::Float("Hint10Time", s.hintTimes[3]),
       MissionTuning::Float("Hint13Time", s.hintTimes[4]), MissionTuning::Float("Hint14Time", s.hintTimes[5]),
       MissionTuning::Float("Hint24Time", s.hintTimes[6]),
       MissionTuning::Float("Jumper01WaitingTime", s.jumperWaitingTimes[0]),
       MissionTuning::Float("Jumper02WaitingTime", s.jumperWaitingTimes[1]),
       MissionTuning::Float("HangingPersonRescueTime", s.hangingRescueTime),
       MissionTuning::Float("HangingPersonFallDownTime", s.hangingFallDownTime),
       MissionTuning::Int("SupplyCountPoliceTorvekUnitsHurts", s.supplyCounts[0]),
       MissionTuning::Int("SupplyCountDoctorUnitsHurts", s.supplyCounts[1]),
       MissionTuning::Int("SupplyCountParamedicTeamUnitsHurts", s.supplyCounts[2]),
       MissionTuning::Int("SupplyCountFiremanTorvekUnitsHurts", s.supplyCounts[3]),
       MissionTuning::Int("SupplyCountDestroyedRTW", s.supplyCounts[4]),
       MissionTuning::Int("SupplyCountDestroyedDLK", s.supplyCounts[5]),
       MissionTuning::Int("SupplyCounterRW", s.supplyCounts[6]),
       MissionTuning::Int("SupplyCountDestroyedPHC", s.supplyCounts[7]),
       MissionTuning::Int("SupplyCountDestroyedASF", s.supplyCounts[8]),
       MissionTuning::Int("SupplyCounterBH", s.supplyCounts[9]),
       MissionTuning::Int("MaxDeadCivilianToMissionFail", s.civilianDeathLimit),
       MissionTuning::Int("MaxDeadSquadsToMissionFail", s.squadDeathLimit),
       MissionTuning::Float("Cutscene_Intro_CameraSpeed", s.introCameraSpeed),
       MissionTuning::Float("Cutscene_Station9_CameraTransitionTime", s.stationTransitionTime),
       MissionTuning::Float("Cutscene_Station9_WaitingTime", s.stationWaitingTime),
       MissionTuning::Float("Cutscene_Station9_PersonWillBeVisibleTime", s.stationPersonVisibleTime),
       MissionTuning::Float("Cutscene_FinalCutscene_CameraTransitionTime", s.finalTransitionTime),
       MissionTuning::Float("CatMeowsTimeInterval", s.catMeowInterval),
       MissionTuning::Int("CountPeopleInEvakHouse", s.personsPerEvacHouse),
       MissionTuning::Float("MinContaminationTime", s.minContaminationTime),
       MissionTuning::Float("MaxContaminationTime", s.maxContaminationTime),
       MissionTuning::Float("Spark01Time", s.sparkTimes[0]), MissionTuning::Float("Spark03Time", s.sparkTimes[1]),
       MissionTuning::Float("Spark04Time", s.sparkTimes[2]), MissionTuning::Float("Spark06Time", s.sparkTimes[3]),
       MissionTuning::Float("Spark07Time", s.sparkTimes[4]), MissionTuning::Float("Spark08Time", s.sparkTimes[5]),
       MissionTuning::Float("Spark09Time", s.sparkTimes[6]), MissionTuning::Float("Spark10Time", s.sparkTimes[7]),
       MissionTuning::Float("MissionFinishedTime", s.missionFinishedTime),
       MissionTuning::Int("NumberOfArrivedTrucksToPlayHint", s.convoyHintCount),
       MissionTuning::Int("NumberOfArrivedTrucksToFadeOutCutscene", s.convoyEndCount),
       MissionTuning::Float("Cutscene_ExplodingHouse_CameraTransitionTime", s.explodingTransitionTime),
       MissionTuning::Float("Cutscene_ExplodingHouse_WaitingTime", s.explodingWaitingTime),
       MissionTuning::Float("Cutscene_ExplodingHouse_BlackScreenDurationTime", s.explodingBlackScreenTime),
       MissionTuning::Float("IllPersonContaminationLifeDrain", s.illLifeDrain)});
}

// Takes stock of the vehicles on the map at the start. The totals in vehicleCounts are what
// UpdateObjectives later checks, and a type still at zero by then fails the mission.
void EMission02::BindVehicles() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr) continue;
    const int32_t type = vehicle->GetFunctionType();
    // Vehicles of these types lose both commands, and their function is switched off as well.
    // HasCommand is asked first so that only a command the vehicle really has is removed.
    if (type == 7 || type == 8 || type == 6) {
      for (const char* command : {"Extinguish", "Cool"})
        if (vehicle->HasCommand(command)) vehicle->RemoveCommand(command);
      vehicle->SetFunctionEnabled(false);
    }
    // The index in kVehicleTypes is also the index of the count. Type 7 raises vehicleCounts[3],
    // while type 8 is restricted above but is not in the list and so is not counted. The listed
    // types are all different, so one vehicle raises at most one count.
    for (int i = 0; i < 8; ++i)
      if (type == kVehicleTypes[i]) ++mState.vehicleCounts[i];
  }
}

// A single pass over all persons takes the starting totals, prepares the ill persons and binds the
// named ones. The totals only cover persons present now; later changes have to be added by the
// event handlers.
void EMission02::BindPersons() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    if (person->GetInjuryState() >= 1) ++s.injuredAtStart;
    // Covers firefighters already on the map; those created later as a vehicle's crew lose the
    // command in OnVehicleCrewCreated.
    if (person->IsFirefighter() && person->HasCommand("Cool")) person->RemoveCommand("Cool");
    // This total becomes the target of objective 1, against which those still contaminated are
    // compared.
    if (Mission02IsBiologicallyContaminated(*person)) ++s.contaminatedKnown;
    if (Mission02SameName(person->GetName().GetText(), kIllName)) {
      // Several persons may carry this name, and each gets an entry of its own. The flag starts as
      // true for one who is contaminated already, so the list shows who is still to fall sick.
      s.illPersons.push_back({person->GetId(), Mission02IsBiologicallyContaminated(*person)});
      // A negative drain from the tuning is raised to 0, so that contamination cannot give life
      // back.
      person->mContamLifeDrain = std::max(0.0f, s.illLifeDrain);
    }
    // The chain counts a person under the first role that fits, never under two. A role still at
    // zero when UpdateObjectives runs fails the mission.
    if (person->IsDoctor())
      ++s.ableCounts[0];
    else if (person->IsParamedic())
      ++s.ableCounts[1];
    else if (person->IsPoliceman())
      ++s.ableCounts[2];
    else if (person->IsFirefighter())
      ++s.ableCounts[3];
    // Runs after the injury count above because a victim's row takes one off injuredAtStart again.
    // A victim who lies injured is thus added and removed, for a net change of 0.
    for (const Binding& row : Bindings())
      if (row.registry == Registry::kPersons && Mission02SameName(person->GetName().GetText(), row.name))
        Bind(row, *person);
  }
}

// Compares every actor of one registry with every row and does not stop at the first match, so
// "s1_08_before" fills both kExplodingBefore and kIllnessStopHouse. If two actors share a name,
// the later one overwrites the slot, while rows that feed a list add both.
void EMission02::BindRegistry(Registry registry) {
  EScene* scene = EScene::Get();
  const ActorRegistry* actors = scene != nullptr ? Mission02Registry(*scene, registry) : nullptr;
  if (actors == nullptr) return;
  for (auto* node = actors->First(); node != nullptr; node = actors->Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    for (const Binding& row : Bindings())
      if (row.registry == registry && Mission02SameName(actor->GetName().GetText(), row.name)) Bind(row, *actor);
  }
}

void EMission02::Bind(const Binding& row, Actor& actor) {
  State& s = mState;
  const int32_t id = actor.GetId();
  // The range check keeps the two special kinds of member out of the array: -1 stands for no slot,
  // and the victims' 1000 and 1001 lie far beyond its end. The victims are stored in their own
  // array just below.
  if (row.member >= 0 && row.member < kBoundCount) s.bound[row.member] = id;
  if (row.member == kVictim1) s.victims[0] = id;
  if (row.member == kVictim2) s.victims[1] = id;
  EScene* scene = EScene::Get();
  // Needed only for the blocked flag, the model and the effects. Where the lookup finds nothing,
  // those steps are skipped, but the identifier stays bound and the actor is still hidden where
  // the row asks for it.
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  switch (row.atStart) {
    case AtStart::kNone:
      break;
    case AtStart::kHold:
      // A person under physics or in an action that may not be interrupted is left alone, since
      // APM_REPLACE would throw away what it is doing.
      if (EPerson* person = ToPerson(&actor); person != nullptr && !person->IsPhysicsActive() && person->IsInterruptible())
        person->PushAction<EActionNOP>(APM_REPLACE);
      break;
    case AtStart::kRoofPerson:
      // The house is unknown at this point and stays -1 until a kRoofHouse row finds this entry by
      // name, which is why the name is kept along with the identifier.
      s.roofPersons.push_back({id, actor.GetName().ToWide(), -1});
      if (EPerson* person = ToPerson(&actor)) person->mJumpState = 1;
      break;
    case AtStart::kHide:
      actor.Hide();
      break;
    case AtStart::kHideBlocked:
      actor.Hide();
      if (object != nullptr) object->SetFlag(OF_BLOCKED);
      break;
    case AtStart::kHideVictim:
      actor.Hide();
      // A hidden victim should not count towards objective 2 yet. With four persons injured on the
      // map, two of them victims, injuredAtStart ends at 2.
      --s.injuredAtStart;
      break;
    case AtStart::kHideModel:
      if (object != nullptr) object->HideModel();
      break;
    case AtStart::kHideAndHideModel:
      actor.Hide();
      if (object != nullptr) object->HideModel();
      break;
    case AtStart::kStopEffects:
      if (object != nullptr) object->StopEffects();
      break;
    case AtStart::kRoofHouse:
      // Links house and person by the name given in the row. No break follows a match, so every
      // roof person of that name gets this house.
      for (RoofPerson& roof : s.roofPersons)
        if (Mission02SameName(roof.name.ToNarrow().GetText(), row.roofPerson)) roof.houseId = id;
      break;
    case AtStart::kSceneOne:
      // Objects of the first scene stay visible and are only remembered, whereas those of the
      // second are remembered and hidden until they are needed.
      s.sceneOne.push_back(id);
      break;
    case AtStart::kSceneTwo:
      s.sceneTwo.push_back(id);
      actor.Hide();
      break;
  }
}

// Only the timers that run from the beginning are started here. Indices 1, 3 and 4 of hintTimes,
// for hints 04, 10 and 13, are left out because those timers are not part of the start. The
// illness timer begins with the minimum contamination time as its first period.
void EMission02::StartTimers() {
  const State& s = mState;
  struct Row {
    const char* name;
    int32_t mode;
    float seconds;
  };
  for (const Row& row : {Row{kTimerHint03, 1, s.hintTimes[0]}, Row{kTimerHint09, 1, s.hintTimes[2]},
                         Row{kTimerHint14, 1, s.hintTimes[5]}, Row{kTimerHint24, 1, s.hintTimes[6]},
                         Row{kTimerCatMeows, 0, s.catMeowInterval}, Row{kTimerBecomeIll, 0, s.minContaminationTime}}) {
    mTimers.Add(row.name, row.mode, row.seconds);
    mTimers.Restart(row.name);
  }
}

// Starts the cut-scene on the camera and in the mission, then the flight. The speed is tuned in
// metres and converted, so the default of 5 becomes 250 world units. The phase is set even if
// there is no camera or scene.
void EMission02::StartIntroFlight() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(kIntroFlight, mState.introCameraSpeed * kMission02UnitsPerMetre, 0.0f);
  mState.cutscenePhase = kSceneIntro;
}

// Nothing is added per tick; the mission's own rules run from UpdateObjectives and the event
// overrides.
void EMission02::Tick() { EMission::Tick(); }

const char* EMission02::GetCampaignMissionName() const { return "MISSION02"; }

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMission02::AddObjectives() {
  // Both counted objectives open at 0 of the number affected at this moment; UpdateObjectives then
  // replaces current and target on its updates. The third has no counts.
  mObjectives.AddWithCounts(kObjective01, 0, GetCounter("Contaminated Persons"));
  mObjectives.AddWithCounts(kObjective02, 0, GetCounter("Injured Persons"));
  mObjectives.Add(kObjective03);
}

// Returns 0 while the mission runs, 1 when it is won and 2 when it has failed. Failure is tested
// before the finale and before the win, so a loss in the same update takes precedence, even once
// the final scene has started. Objectives 1 and 2 can be reopened by new cases, while objective 3
// stays solved once reached.
int32_t EMission02::UpdateObjectives() {
  State& s = mState;
  // 1. Objective 2: every injury, before the start and during play, against those still injured.
  const int32_t injuries = GetCounter("Person injuries") + s.injuredAtStart;
  const int32_t injured = GetCounter("Injured Persons");
  // Shows how many injuries have been dealt with. With 2 injured at the start, 3 more during play
  // and 1 still injured, it reads 4 of 5. The lower bound of 0 covers moments when more persons
  // are injured than injuries were counted.
  mObjectives.SetCurrent(kObjective02, std::max(0, injuries - injured));
  mObjectives.SetTarget(kObjective02, injuries);
  // Testing the solved state together with the count makes each message play once per change
  // rather than on every update.
  if (!mObjectives.IsSolved(kObjective02) && injured == 0) {
    PlaySupervisorMessage("HINT_M02_OBJ_03");
    mObjectives.SetSolved(kObjective02, true);
  } else if (mObjectives.IsSolved(kObjective02) && injured > 0) {
    PlaySupervisorMessage("HINT_M02_OBJ_04");
    mObjectives.SetSolved(kObjective02, false);
  }
  // 2. Objective 3: the libraries reached.
  if (!mObjectives.IsSolved(kObjective03) && s.incidentFlags[kLibraryOnFire]) {
    PlaySupervisorMessage("HINT_M02_OBJ_05");
    mObjectives.SetSolved(kObjective03, true);
  }
  // 3. Objective 1: the contaminated, one update after a change.
  if (s.contaminationChanged) {
    // The update that sees the flag only clears it and leaves objective 1 as it was. The
    // comparison resumes on the next update, provided the flag was not set again in between.
    s.contaminationChanged = false;
  } else {
    const int32_t known = s.contaminatedKnown;
    const int32_t contaminated = GetCounter("Contaminated Persons");
    // With 5 known cases and 2 still contaminated this shows 3 of 5. The known total has to grow
    // with each new case, or the difference would fall below zero.
    mObjectives.SetCurrent(kObjective01, known - contaminated);
    mObjectives.SetTarget(kObjective01, known);
    if (!mObjectives.IsSolved(kObjective01) && contaminated == 0) {
      PlaySupervisorMessage("HINT_M02_OBJ_01");
      mObjectives.SetSolved(kObjective01, true);
    } else if (mObjectives.IsSolved(kObjective01) && contaminated != 0) {
      PlaySupervisorMessage("HINT_M02_OBJ_02");
      mObjectives.SetSolved(kObjective01, false);
    }
  }
  // 4. Failure. A count at or below 0 fails: two losses within one tick take a count of 1
  // past 0.
  int32_t reason = kFailNone;
  // Each of the four roles must keep at least one able person; plenty of one role does not make up
  // for the loss of another.
  for (const int32_t able : s.ableCounts)
    if (able <= 0) reason = kFailUnits;
  // Later causes are examined only if no earlier one applied, so the reported order is units,
  // deaths, vehicles. The limits are inclusive: with the default of 5, the fifth civilian death
  // fails the mission.
  if (reason == kFailNone && (GetCounter("Civil deaths") >= s.civilianDeathLimit ||
                              GetCounter("Squad deaths") >= s.squadDeathLimit))
    reason = kFailDeaths;
  if (reason == kFailNone)
    for (const int32_t count : s.vehicleCounts)
      if (count <= 0) reason = kFailVehicles;
  if (reason != kFailNone) {
    // Kept in State because the two fail-text methods read it afterwards, and saved with the rest.
    s.failureReason = reason;
    SetMusicLevel(0.5f);
    return 2;
  }
  // 5. The finale once every objective is solved.
  if (mObjectives.IsSolved(kObjective01) && mObjectives.IsSolved(kObjective02) &&
      mObjectives.IsSolved(kObjective03) && !s.finalCutsceneStarted)
    StartFinalCutscene();
  // 6.
  if (s.missionFinished) {
    SetMusicLevel(0.6f);
    return 1;
  }
  // Solved objectives alone do not win. They start the final scene, and the win is reported only
  // once missionFinished is set.
  return 0;
}

// Gives a text key for the reason left by UpdateObjectives; without a failure it falls through to
// "UNKNOWN".
BLWString EMission02::GetFailReasonText() {
  switch (mState.failureReason) {
    case kFailUnits:
      return BLWString(u"TOO_MANY_UNITS_INJURED");
    case kFailDeaths:
      return BLWString(u"TOO_MANY_DIED");
    case kFailVehicles:
      return BLWString(u"TOO_MANY_SQUAD_VEHICLES_DESTROYED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission02::GetSupervisorFailText() {
  // Lost units and deaths share one supervisor text here, although GetFailReasonText tells them
  // apart.
  switch (mState.failureReason) {
    case kFailUnits:
    case kFailDeaths:
      return BLWString(u"SUPERV_M02_FAIL01");
    case kFailVehicles:
      return BLWString(u"SUPERV_M02_FAIL02");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission02::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Tested before the rating, so three deaths bring the critical comment even with a total rating
  // of 0.95. Below 0.9 and with fewer deaths, the general comment for the rating is used.
  if (GetCounter("Person deaths") >= 3) return BLWString(u"SUPERV_M02_RES02");
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M02_RES01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Command rules
// =============================================================================================

bool EMission02::IsCommandOffered(const char* command, EGenericObject* unit) {
  (void)unit;
  // Hides this one command for every unit; any other name, including null, is offered.
  return !Mission02SameName(command, "GetFirehose");
}

// Restricts only the jump pad, and only when there is a target. It is refused at building 04,
// recognised by its bound identifier, and at any object named "avoidJumpPad".
bool EMission02::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  if (!Mission02SameName(command, "UseJumppad") || target == nullptr) return true;
  // The test against -1 keeps an unbound building from matching an object whose identifier is also
  // -1.
  if (mState.bound[kBuilding04] != -1 && target->GetId() == mState.bound[kBuilding04]) return false;
  return !Mission02SameName(target->GetName().GetText(), "avoidJumpPad");
}

void EMission02::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  // Once the flag is set there is nothing left to learn, so later commands return at once. It
  // records the first "Heal" aimed at a biologically contaminated person.
  if (mState.flags[kHealContaminatedSeen] || !Mission02SameName(command, "Heal")) return;
  const EPerson* person = ToPerson(target);
  if (person != nullptr && Mission02IsBiologicallyContaminated(*person)) mState.flags[kHealContaminatedSeen] = true;
}

// Slots 0 to 3 stand for houses 1, 2, 3 and 5, so house 5 has slot 3. The flags for burning and
// ordered evacuation use the same order, which lets callers add the slot to the first flag's
// index.
int EMission02::EvacuationSlot(const EGenericObject* target) const {
  if (target == nullptr) return -1;
  const int houses[4] = {kEvacHouse1, kEvacHouse2, kEvacHouse3, kEvacHouse5};
  for (int slot = 0; slot < 4; ++slot)
    if (mState.bound[houses[slot]] != -1 && target->GetId() == mState.bound[houses[slot]]) return slot;
  return -1;
}

bool EMission02::OverrideCommandCheck(bool& result, EGenericObject* target) {
  const int slot = EvacuationSlot(target);
  // The slot test must come first, because -1 would index flags that belong to other events. House
  // 5, slot 3, reads eventFlags[7] and incidentFlags[10]. An evacuation is possible only while the
  // house has not burned and none was ordered for it yet.
  result = slot != -1 && !mState.eventFlags[kEvacHouseBurning1 + slot] &&
           !mState.incidentFlags[kEvacuationOrdered1 + slot];
  // Returning true in every case makes the value in result the answer, also when it is a refusal
  // for a target that is no evacuation house.
  return true;
}

void EMission02::OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) {
  (void)vehicle;
  // Keeps the ban on cooling in force for crews that appear during play, whom the pass in
  // BindPersons could not reach.
  if (person != nullptr && person->IsFirefighter() && person->HasCommand("Cool")) person->RemoveCommand("Cool");
}

// =============================================================================================
// Helpers
// =============================================================================================

void EMission02::SetMusicLevel(float level) {
  // Without a music player the change of level is dropped, so callers need no check of their own.
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}
