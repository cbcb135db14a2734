// EMission06's riot: the demonstration and its chant, the escalation when the police go for a
// hooligan, the flash grenade that prevents it, the dissolution once the hooligans are taken,
// the fire raisers with their molotov cut-scene, and the plunderers' van.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/mission_scripts/mission06.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// These strings are queued as EActionTag entries and come back through OnTag, which tells them
// apart with strcmp; queueing and dispatch have to use the same constant.
constexpr const char* kMission06TagDemonstrate = "letPersonDemonstrate";
constexpr const char* kMission06TagBeforeMolotov = "beforeMolotov";
constexpr const char* kMission06TagDriveToShop = "driveToShop";
constexpr const char* kMission06TagEnterHouse = "enterHouse";
constexpr const char* kMission06TagPutIntoCar = "putObjectIntoCar";
constexpr const char* kMission06MessagePool = "MSGPool_M06";
// The van is at the shop once this near its target point (in the plane).
constexpr float kMission06VanAtShop = 800.0f;
// The loot a plunderer carries out of the shop, drawn at random.
constexpr int32_t kMission06Loot[3] = {0x20000, 0x80000, 0x400000};
// The reach of the stirring of demonstrators round an arrested hooligan, and of a flash grenade.
constexpr float kMission06StirRadius = 600.0f;
// Doubles as the limit in FindNearestRioter up to which the nearest hooligan is taken without
// looking at the demonstrators.
constexpr float kMission06FlashReach = 300.0f;
// Where the nearest-person search starts.
constexpr float kMission06FarAway = 1000000.0f;

// The mission state keeps actor ids rather than pointers, so the person is looked up again at each
// use. The result is null when there is no scene or the id is -1, and callers test it before use.
EPerson* Mission06RiotPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToPerson(scene->FindActor(id)) : nullptr;
}

EVehicle* Mission06RiotVehicle(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToVehicle(scene->FindActor(id)) : nullptr;
}

bool Mission06RiotIs(const Actor& actor, const MissionName& name) {
  return mission_names::Equals(name, actor.GetName().GetText());
}

// Measures in three dimensions, so a difference in height counts against a radius; DriveToShop
// does its own check in the plane instead.
float Mission06Distance(const eng::Vec3& a, const EGenericObject& b) {
  const float dx = a.x - b.mPosition.x;
  const float dy = a.y - b.mPosition.y;
  const float dz = a.z - b.mPosition.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Unhurt, alive and not led away by a unit.
bool Mission06Free(const EPerson& person) {
  // Only injury state 0 or lower passes. The linked test keeps persons who are being led away from
  // getting new orders, which would replace or extend their action list.
  return person.GetInjuryState() < 1 && !person.IsLinked();
}

// A car the fire raisers may still set alight.
bool Mission06CarUsable(const EVehicle& car) { return !car.IsWrecked() && !car.IsBurning(); }

void Mission06UsePool(EPerson& person, const char* pool) {
  person.mMessagePool = BLString(pool);
  person.mUseDefaultMessagePool = false;
  person.UpdateTableFlag();
}

}  // namespace

// =============================================================================================
// The demonstration and its chant
// =============================================================================================

void EMission06::StartDemonstration(EPerson& person, int32_t stagger) {
  Mission06UsePool(person, kMission06MessagePool);
  // The stagger counts in fifths: 7 gives a wait of 1.4 before the tag is reached and OnTag starts
  // the animation. Persons given different staggers therefore do not move in unison. The wait
  // replaces the old action list, so the tag has to be appended after it.
  person.PushAction<EActionWait>(APM_REPLACE, static_cast<float>(stagger) / 5.0f);
  person.PushAction<EActionTag>(APM_APPEND, kMission06TagDemonstrate);
}

void EMission06::StartResistanceSound() {
  State& s = mState;
  if (s.resistanceStarted) return;
  // Set before the checks below, so a missing demonstrator or sound system is not tried again on
  // each tick. Only RestartResistanceSound clears it.
  s.resistanceStarted = true;
  EPerson* first = s.signDemonstrators.empty() ? nullptr : Mission06RiotPerson(s.signDemonstrators.front());
  ESoundSystem* sounds = ESoundSystem::Get();
  if (first == nullptr || sounds == nullptr) return;
  const BLWString file = BLString(kResistanceSound).ToWide();
  const int handle =
      sounds->PlaySample3D(file.GetText(), first->mPosition.x, first->mPosition.y, first->mPosition.z, true);
  // 0: the sound system could not play it.
  s.resistanceSound = handle != 0 ? handle : -1;
}

void EMission06::RestartResistanceSound() {
  State& s = mState;
  mChantRestartPending = false;
  // The chant only runs before the riot.
  if (s.once[kRiotEscalated]) return;
  // StartResistanceSound returns at once while this flag is set, so it has to be cleared first for
  // the chant to start again.
  s.resistanceStarted = false;
  StartResistanceSound();
}

void EMission06::StopResistanceSound() {
  State& s = mState;
  // -1 stands for no running sample. Resetting the handle after the stop makes a second call do
  // nothing.
  if (s.resistanceSound == -1) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(s.resistanceSound);
  s.resistanceSound = -1;
}

void EMission06::Tick() {
  EMission::Tick();
  State& s = mState;
  if (!s.resistanceStarted) StartResistanceSound();
  if (mChantRestartPending) RestartResistanceSound();
  if (mCameraResumePending) ResumeCameraMove();
  // The elapsed time grows only in these two camera states; BeginMolotovCutscene sets it back to
  // zero when it starts its own move.
  if (s.cameraState == kCameraToGangster || s.cameraState == kCameraToMolotov)
    mCameraMoveElapsed += GetMissionHost().GetTickLength();
  // Runs from the moment the plunderers are sent into the shop, not just once they flee, and ends
  // when the van has got away. It picks up plunderers who have run out of orders.
  if ((s.plunderersInShop || s.plunderersFled) && !s.vanFled) UpdatePlunderersReturning();
  if (s.fireRaisersStarted && !s.molotovCars.empty()) UpdateMolotovThrowers();
}

// The answer is 1 for every tag except the one before a molotov, where OnBeforeMolotov can answer
// 0 while the cut-scene is still being shown. An unknown tag is ignored and also answers 1.
int32_t EMission06::OnTag(EGenericObject* unit, const char* tag) {
  EPerson* person = dynamic_cast<EPerson*>(unit);
  if (tag == nullptr) return 1;
  if (std::strcmp(tag, kMission06TagDemonstrate) == 0) {
    if (person != nullptr && person->GetInjuryState() < 1) person->PlayAnimation("demonstrate");
    return 1;
  }
  if (std::strcmp(tag, kMission06TagBeforeMolotov) == 0) return person != nullptr ? OnBeforeMolotov(*person) : 1;
  if (std::strcmp(tag, kMission06TagDriveToShop) == 0) {
    // The van reaches this tag twice: after the wait in SendPlunderVan and again at the end of its
    // drive. DriveToShop tells the two apart through vanSent.
    if (unit != nullptr && dynamic_cast<EVehicle*>(unit) != nullptr) DriveToShop();
    return 1;
  }
  if (std::strcmp(tag, kMission06TagEnterHouse) == 0) {
    if (person != nullptr) EnterHouse(*person);
    return 1;
  }
  if (std::strcmp(tag, kMission06TagPutIntoCar) == 0) {
    if (person != nullptr) PutLootIntoCar(*person);
    return 1;
  }
  return 1;
}

// =============================================================================================
// Escalation, the flash grenade and the dissolution
// =============================================================================================

void EMission06::OnHooliganArrestStarted(EPerson& hooligan) {
  State& s = mState;
  // Done for every arrested hooligan, even when the riot has already escalated; the part after the
  // flag check runs for the first one only.
  hooligan.SetRole(PRT_GANGSTER, false);
  hooligan.SetBehaviour(1);
  if (s.once[kRiotEscalated]) return;
  s.once[kRiotEscalated] = true;
  PlayHint("HINT_M06_10");
  SetMusicLevel(0.3f);
  EscalateRiot();
  // Puts an end to the demonstrating pose in these two lists. The sign demonstrators are not among
  // them, and neither are fire raisers, who leave the demonstrator list when they are drawn.
  for (const std::vector<int32_t>* list : {&s.hooligans, &s.demonstrators})
    for (const int32_t id : *list)
      if (EPerson* person = Mission06RiotPerson(id)) person->PlayIdleAnim();
  StirDemonstrators(hooligan);
  StopResistanceSound();
}

void EMission06::OnHooliganShot(EPerson& hooligan) {
  State& s = mState;
  hooligan.SetRole(PRT_GANGSTER, false);
  hooligan.SetBehaviour(1);
  if (!s.once[kRiotEscalated]) {
    PlayHint("HINT_M06_10");
    SetMusicLevel(0.3f);
    EscalateRiot();
    for (const std::vector<int32_t>* list : {&s.hooligans, &s.demonstrators})
      for (const int32_t id : *list)
        if (EPerson* person = Mission06RiotPerson(id)) person->PlayIdleAnim();
  }
  // Stands outside the escalation checks, so a shot still brings out the fire raisers after an
  // earlier arrest has escalated the riot. It also comes before StirDemonstrators: those drawn are
  // gangsters by then and are passed over, so no turn is added to their throwing orders.
  if (!s.fireRaisersStarted) StartFireRaisers();
  // The flag is set only inside this block, so this check gives the same result as the one above:
  // both blocks run on the first escalation and neither runs afterwards.
  if (!s.once[kRiotEscalated]) {
    s.once[kRiotEscalated] = true;
    StirDemonstrators(hooligan);
    StopResistanceSound();
  }
}

void EMission06::EscalateRiot() {
  int32_t count = 0;
  for (const int32_t id : mState.hooligans) {
    EPerson* hooligan = Mission06RiotPerson(id);
    if (hooligan == nullptr || hooligan->GetInjuryState() >= 1) continue;
    // The counter moves on only for unhurt hooligans, which keeps the two escape paths evenly
    // used. With five in the list and the second one hurt, the first, third, fourth and fifth get
    // paths 01, 02, 01 and 02.
    const MissionName& path = count % 2 == 0 ? mission06::kPathRfFluchtweg01 : mission06::kPathRfFluchtweg02;
    ++count;
    hooligan->SetEscapePathNameW(BLWString(path.wide));
    hooligan->SetRole(PRT_GANGSTER, false);
    hooligan->SetBehaviour(1);
    hooligan->SetEscaping(true, true, true);
  }
}

void EMission06::StirDemonstrators(EPerson& centre) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const eng::Vec3 at{centre.mPosition.x, centre.mPosition.y, centre.mPosition.z};
  // Goes through all persons of the scene instead of the mission lists and picks demonstrators by
  // name and civilian role, so those who have become gangsters do not react.
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr || person == &centre || person->GetRoleType() != PRT_CIVILIAN) continue;
    if (!Mission06RiotIs(*person, mission06::kPersonDemo) && !Mission06RiotIs(*person, mission06::kObjectDemosign))
      continue;
    if (Mission06Distance(at, *person) > kMission06StirRadius) continue;
    // Appended, so the person finishes the actions already queued before turning to the hooligan.
    person->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(&centre), 0.0f);
  }
}

// Hooligans have precedence. One at 250 is returned even if a demonstrator stands at 100. With the
// nearest hooligan at 400, the other lists are scanned too: a demonstrator at 350 wins, one at 500
// does not. If nobody is found the result is -1 and the distance stays at the starting value.
int32_t EMission06::FindNearestRioter(const eng::Vec3& point, float& distance) const {
  const State& s = mState;
  int32_t nearest = -1;
  distance = kMission06FarAway;
  auto scan = [&](const std::vector<int32_t>& list) {
    for (const int32_t id : list) {
      const EPerson* person = Mission06RiotPerson(id);
      if (person == nullptr) continue;
      const float d = Mission06Distance(point, *person);
      // Strictly nearer, so at equal distance the person scanned first is kept.
      if (d < distance) {
        distance = d;
        nearest = id;
      }
    }
  };
  scan(s.hooligans);
  if (distance > kMission06FlashReach) {
    scan(s.demonstrators);
    scan(s.signDemonstrators);
  }
  return nearest;
}

void EMission06::DisperseDemonstrators() {
  State& s = mState;
  PlayHint("HINT_M06_09");
  static constexpr const MissionName* kExits[3] = {&mission06::kPathLevelout1, &mission06::kPathLevelout2,
                                                   &mission06::kPathLevelout3};
  for (const std::vector<int32_t>* list : {&s.signDemonstrators, &s.demonstrators}) {
    for (const int32_t id : *list) {
      EPerson* person = Mission06RiotPerson(id);
      // Persons who are hurt or being led away keep their role, behaviour and actions.
      if (person == nullptr || !Mission06Free(*person)) continue;
      person->SetNoEscapeMarker(true);
      person->SetRole(PRT_CIVILIAN, false);
      person->SetBehaviour(0);
      Mission06UsePool(*person, kMission06MessagePool);
      person->PlayIdleAnim();
      // Remainders 0 to 50 are 51 out of 100, so slightly more than half walk off by one of the
      // three exits. The rest stay where they are, idle.
      if (BLRand15() % 100 <= 50) person->SetPathByNameW(kExits[BLRand15() % 3]->wide, true, 0.0f);
    }
  }
}

// =============================================================================================
// Fire raisers and the molotov cut-scene
// =============================================================================================

void EMission06::StartFireRaisers() {
  State& s = mState;
  if (s.fireRaisersStarted) return;
  s.fireRaisersStarted = true;
  // There can be no more fire raisers than demonstrators: a tuned 4 with only 3 demonstrators
  // becomes 3. The lowered number is stored because OnMolotovThrown shows it as the target of the
  // second objective.
  int32_t wanted = std::min<int32_t>(s.maxFireRaisers, static_cast<int32_t>(s.demonstrators.size()));
  s.maxFireRaisers = wanted;
  // Only eligible demonstrators are drawn from, so the choice ends once none is left (a draw
  // among every demonstrator would never end when only held or hurt ones remain).
  while (wanted > 0) {
    // Rebuilt for each draw, since the erase below shifts the indices it holds and the person just
    // drawn no longer qualifies.
    std::vector<size_t> eligible;
    for (size_t i = 0; i < s.demonstrators.size(); ++i) {
      const EPerson* person = Mission06RiotPerson(s.demonstrators[i]);
      if (person != nullptr && person->GetRoleType() == PRT_CIVILIAN && Mission06Free(*person)) eligible.push_back(i);
    }
    if (eligible.empty()) break;
    // Draws a position in the eligible list and takes the demonstrator index stored there. With
    // eligible indices 1, 4 and 6, a random 8 gives 8 % 3 = 2 and so index 6.
    const size_t index = eligible[static_cast<size_t>(BLRand15()) % eligible.size()];
    // Fetched before the erase, after which the same index would mean the next demonstrator. No
    // null check is needed, as the eligible list holds only persons that were just found.
    EPerson* person = Mission06RiotPerson(s.demonstrators[index]);
    --wanted;
    s.demonstrators.erase(s.demonstrators.begin() + static_cast<std::ptrdiff_t>(index));
    s.fireRaisers.push_back(person->GetId());
    person->SetName(BLWString(mission06::kObjectFireRiser.wide));
    person->SetRole(PRT_GANGSTER, false);
    person->SetBehaviour(5);
    person->SetNoEscapeMarker(true);
    person->mMessagePool = BLString();
    person->mUseDefaultMessagePool = false;
    person->SetEscaping(true, false, false);
    // Its car: the first target when it can still burn, else any of the list.
    EVehicle* car = nullptr;
    EScene* scene = EScene::Get();
    if (scene != nullptr)
      for (auto* node = scene->mVehicles.First(); node != nullptr && car == nullptr; node = scene->mVehicles.Next(node)) {
        EVehicle* vehicle = ToVehicle(node->mValue);
        if (vehicle != nullptr && Mission06RiotIs(*vehicle, mission06::kVehicleMolotovcar01) && !vehicle->IsHidden() &&
            Mission06CarUsable(*vehicle))
          car = vehicle;
      }
    if (car == nullptr && !s.molotovCars.empty())
      car = Mission06RiotVehicle(s.molotovCars[static_cast<size_t>(BLRand15()) % s.molotovCars.size()]);
    // The car drawn at random may be wrecked or already alight. The person has become a fire
    // raiser by now and remains one; only the throwing orders and the thrower entry are left out.
    if (car == nullptr || !Mission06CarUsable(*car)) continue;
    s.throwers.push_back(Thrower{person->GetId(), car->GetId()});
    // The queue is move, turn, tag, throw, wait. The tag has to stand directly before the throw,
    // because OnBeforeMolotov looks for the throw in the next place of the list. The throw aims at
    // the car's position at the time of queueing.
    person->MoveToObject(APM_REPLACE, car, 24, static_cast<int32_t>(s.throwDistance), 50, 200);
    person->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(car), 0.0f);
    person->PushAction<EActionTag>(APM_APPEND, kMission06TagBeforeMolotov);
    person->PushActionThrowMolotov(APM_APPEND, eng::Vec4{car->mPosition.x, car->mPosition.y, car->mPosition.z, 1.0f},
                                   s.molotovStrength);
    person->PushAction<EActionWait>(APM_APPEND, 2.0f);
  }
}

void EMission06::UpdateMolotovThrowers() {
  State& s = mState;
  for (Thrower& thrower : s.throwers) {
    EPerson* person = Mission06RiotPerson(thrower.fireRaiser);
    // Only a thrower with an empty action list gets a new target, so one who is still walking,
    // throwing or waiting is not interrupted.
    if (person == nullptr || !Mission06Free(*person) || !person->GetActionList().IsEmpty()) continue;
    // Gives up the previous car before the search below; otherwise the thrower's own old claim
    // would count as a car taken by another.
    thrower.car = -1;
    // Tested for each thrower because the erase further down can empty the list during this loop,
    // and the modulo needs a size above zero.
    if (s.molotovCars.empty()) return;
    const size_t pick = static_cast<size_t>(BLRand15()) % s.molotovCars.size();
    const int32_t carId = s.molotovCars[pick];
    // Two throwers never take the same car in one tick: the second waits for another draw.
    for (const Thrower& other : s.throwers)
      if (other.car == carId) return;
    EVehicle* car = Mission06RiotVehicle(carId);
    if (car == nullptr) continue;
    if (!Mission06CarUsable(*car)) {
      // A car that burns or is wrecked is dropped for good. This thrower stays idle and draws
      // again on the next tick, while the loop goes on with the next one.
      s.molotovCars.erase(s.molotovCars.begin() + static_cast<std::ptrdiff_t>(pick));
      continue;
    }
    person->PushAction<EActionWait>(APM_REPLACE, s.fireRaiserWaitTime);
    person->MoveToObject(APM_APPEND, car, 24, static_cast<int32_t>(s.throwDistance), 50, 200);
    person->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(car), 0.0f);
    person->PushAction<EActionTag>(APM_APPEND, kMission06TagBeforeMolotov);
    person->PushActionThrowMolotov(APM_APPEND, eng::Vec4{car->mPosition.x, car->mPosition.y, car->mPosition.z, 1.0f},
                                   s.molotovStrength);
    person->PushAction<EActionWait>(APM_APPEND, 2.0f);
    thrower.car = carId;
  }
}

// Holds throwers back with 0 while the camera move is under way. The first to arrive starts the
// cut-scene; others reaching their tag in the meantime also get 0. Once the state is neither of
// the two named here, the answer is 1.
int32_t EMission06::OnBeforeMolotov(EPerson& thrower) {
  State& s = mState;
  switch (s.molotovState) {
    case kMolotovMoving:
      return 0;
    case kMolotovNotYet: {
      // Place 1 is the action behind the tag itself. If that is not a throw, there is nothing to
      // show and the cut-scene is left for another thrower.
      const EAction* second = thrower.GetActionList().GetAt(1);
      if (second == nullptr || std::strcmp(second->GetName(), "EActionThrowMolotov") != 0) return 1;
      BeginMolotovCutscene();
      return 0;
    }
    default:
      return 1;
  }
}

void EMission06::BeginMolotovCutscene() {
  State& s = mState;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->PlayCameraPoint(BLString(mission06::kCameraPointMolotov1.narrow), s.molotovTransitionTime, true, false);
  s.cameraState = kCameraToMolotov;
  // From here on OnBeforeMolotov no longer starts a cut-scene, so it plays once however many
  // throwers follow.
  s.molotovState = kMolotovMoving;
  mCameraMoveElapsed = 0.0f;
}

void EMission06::OnMolotovThrown(EGenericObject& thrower) {
  State& s = mState;
  auto* person = dynamic_cast<EPerson*>(&thrower);
  if (person == nullptr || !Mission06RiotIs(*person, mission06::kObjectFireRiser) || s.molotovCars.empty()) return;
  // Takes back the marker suppression set in StartFireRaisers, for each fire raiser that throws;
  // the rest of the method runs for the first throw only.
  person->SetNoEscapeMarker(false);
  if (s.once[kHint15]) return;
  s.once[kHint15] = true;
  PlayHint("HINT_M06_15");
  SetMusicLevel(0.1f);
  s.objective2Added = true;
  // Starts from the number already taken, so fire raisers caught before the first throw are
  // counted.
  mObjectives.AddWithCounts(kObjective02, s.fireRaisersTaken, s.maxFireRaisers);
  PlaySupervisorMessage("HINT_M06_OBJ_02a");
}

// =============================================================================================
// The plunderers
// =============================================================================================

void EMission06::SendPlunderVan() {
  State& s = mState;
  if (s.plunderPhaseStarted) return;
  s.plunderPhaseStarted = true;
  EVehicle* van = Mission06RiotVehicle(s.van);
  if (van == nullptr) return;
  van->SetSpeed(s.vanSpeed);
  for (const int32_t id : s.plunderers)
    if (EPerson* plunderer = Mission06RiotPerson(id)) plunderer->PushActionEnterCar(APM_REPLACE, van);
  // The wait gives the plunderers time to get in before the tag sends the van off.
  van->PushAction<EActionWait>(APM_REPLACE, 4.0f);
  van->PushAction<EActionTag>(APM_APPEND, kMission06TagDriveToShop);
}

void EMission06::DriveToShop() {
  State& s = mState;
  EVehicle* van = Mission06RiotVehicle(s.van);
  EScene* scene = EScene::Get();
  Actor* target = scene != nullptr ? scene->FindVirtualObjectByName(mission06::kVirtualZielpunktPluenderer.narrow) : nullptr;
  if (van == nullptr || target == nullptr) return;
  const eng::Vec4 centre = target->GetCenter();
  const float dx = centre.x - van->mPosition.x;
  const float dy = centre.y - van->mPosition.y;
  // On the first call a van 3000 away drives off and queues the tag again. On the second call
  // vanSent is true, so the plunderers get out even if the van stopped 900 short. A van that is
  // within 800 from the start unloads at once.
  if (std::sqrt(dx * dx + dy * dy) > kMission06VanAtShop && !s.vanSent) {
    van->MoveTo(APM_REPLACE, eng::Vec4{centre.x, centre.y, centre.z, 1.0f});
    van->PushAction<EActionTag>(APM_APPEND, kMission06TagDriveToShop);
    s.vanSent = true;
    return;
  }
  if (s.plunderersOut) return;
  s.plunderersOut = true;
  for (const int32_t id : s.plunderers)
    if (EPerson* plunderer = Mission06RiotPerson(id)) plunderer->PushActionLeaveCar(APM_REPLACE, van, -1, -1);
  // Must follow the leave-car orders: those replace the action list, while EnterShop appends to
  // it.
  EnterShop();
  StartTimer(mission06::kTimerCutscene01Waiting.narrow, s.cutscene01WaitingTime);
}

void EMission06::EnterShop() {
  State& s = mState;
  if (s.plunderersInShop) return;
  s.plunderersInShop = true;
  EScene* scene = EScene::Get();
  EGenericObject* shop = scene != nullptr && s.shop != -1 ? scene->FindGenericObject(s.shop) : nullptr;
  // The plunderers count as in the shop even when this returns early, so Tick soon finds them
  // without orders and sends them back to the van.
  if (shop == nullptr || shop->IsBurning()) return;
  for (size_t i = 0; i < s.plunderers.size(); ++i) {
    EPerson* plunderer = Mission06RiotPerson(s.plunderers[i]);
    if (plunderer == nullptr || !Mission06Free(*plunderer)) continue;
    // The wait grows with the place in the list, 0, 1, 2 and so on, so they set off one after the
    // other.
    plunderer->PushAction<EActionWait>(APM_APPEND, static_cast<float>(i));
    plunderer->MoveToObject(APM_APPEND, shop, 21, 10, 50, 200);
    plunderer->PushAction<EActionTag>(APM_APPEND, kMission06TagEnterHouse);
  }
}

void EMission06::EnterHouse(EPerson& plunderer) {
  State& s = mState;
  if (!Mission06Free(plunderer)) return;
  // Counts the trips of all plunderers together and is raised before the comparison, so the hint
  // comes with the very trip whose number matches.
  if (++s.shopTrips == s.plunderOperationsForHint17) PlayHintOnce(kHint17, "HINT_M06_17");
  plunderer.PushAction<EActionShowHide>(APM_REPLACE, true, false, 0);
  plunderer.PushAction<EActionWait>(APM_APPEND, s.plundererInHouseTime);
  plunderer.PushAction<EActionShowHide>(APM_APPEND, false, true, 0x2000);
  // Set directly instead of being queued, so the loot is already in hand when the plunderer
  // reappears after the wait.
  plunderer.SetEquipment(kMission06Loot[BLRand15() % 3]);
  EVehicle* van = Mission06RiotVehicle(s.van);
  // Without a usable van the list ends with the reappearance. UpdatePlunderersReturning then finds
  // the plunderer idle and lets them escape on foot.
  if (van == nullptr || !Mission06CarUsable(*van)) return;
  plunderer.MoveToObject(APM_APPEND, van, 4, 0, 50, 200);
  plunderer.PushAction<EActionTag>(APM_APPEND, kMission06TagPutIntoCar);
}

void EMission06::PutLootIntoCar(EPerson& plunderer) {
  State& s = mState;
  // Trips are counted on entering the shop. With a limit of 6, the next plunderer to reach the van
  // after the sixth entry sets off the flight, even when carrying loot from an earlier trip.
  if (s.shopTrips >= s.maxPlunderOperations) {
    PlayHintOnce(kHint18, "HINT_M06_18");
    SetMusicLevel(0.4f);
    PlunderersFlee(-1);
    return;
  }
  EScene* scene = EScene::Get();
  EGenericObject* shop = scene != nullptr && s.shop != -1 ? scene->FindGenericObject(s.shop) : nullptr;
  // A free plunderer who gets no new trip here runs out of actions and is put into the van by
  // UpdatePlunderersReturning.
  if (shop == nullptr || shop->IsBurning() || !Mission06Free(plunderer)) return;
  plunderer.ClearEquipment();
  plunderer.PushAction<EActionWait>(APM_REPLACE, 1.0f);
  plunderer.MoveToObject(APM_APPEND, shop, 21, 10, 50, 200);
  plunderer.PushAction<EActionTag>(APM_APPEND, kMission06TagEnterHouse);
}

void EMission06::OnFlashThrown(EGenericObject& thrower) {
  State& s = mState;
  const auto* person = dynamic_cast<const EPerson*>(&thrower);
  if (!s.plunderersInShop || person == nullptr || person->GetRoleType() != PRT_SQUAD ||
      person->GetEquipment() != kEquipmentFlashGrenade)
    return;
  const eng::Vec3 at{thrower.mPosition.x, thrower.mPosition.y, thrower.mPosition.z};
  for (const int32_t id : s.plunderers) {
    const EPerson* plunderer = Mission06RiotPerson(id);
    // The distance is taken from the thrower, and one plunderer within reach is enough to make the
    // whole group flee.
    if (plunderer != nullptr && Mission06Distance(at, *plunderer) <= kMission06FlashReach) {
      PlunderersFlee(-1);
      return;
    }
  }
}

void EMission06::PlunderersFlee(int32_t exceptedId) {
  State& s = mState;
  if (s.plunderersFled) return;
  s.plunderersFled = true;
  EVehicle* van = Mission06RiotVehicle(s.van);
  for (const int32_t id : s.plunderers) {
    if (id == exceptedId) continue;
    EPerson* plunderer = Mission06RiotPerson(id);
    // Those already sitting in a vehicle get no orders and are not counted as heading for the van.
    if (plunderer == nullptr || !Mission06Free(*plunderer) || plunderer->GetVehicle() != nullptr) continue;
    plunderer->ClearEquipment();
    if (van == nullptr || !Mission06CarUsable(*van)) {
      plunderer->SetEscapePathNameW(BLWString(mission06::kPathEscapep.wide));
      plunderer->SetEscaping(true, false, true);
      continue;
    }
    van->SetFunctionType(kTypeGetawayCar);
    plunderer->SetEscaping(true, false, false);
    plunderer->MoveToObject(APM_REPLACE, van, 4, 0, 50, 200);
    plunderer->PushActionEnterCar(APM_APPEND, van);
    // OnPlundererBoarded counts this down to know when the last one is in. The cap keeps it from
    // exceeding the number of plunderers at the start.
    if (s.plunderersHeadingForVan < s.plunderersAtStart) ++s.plunderersHeadingForVan;
  }
}

void EMission06::UpdatePlunderersReturning() {
  State& s = mState;
  EVehicle* van = Mission06RiotVehicle(s.van);
  const bool usable = van != nullptr && Mission06CarUsable(*van);
  for (const int32_t id : s.plunderers) {
    EPerson* plunderer = Mission06RiotPerson(id);
    // The empty-list test keeps this from queueing the same walk again on every tick.
    if (plunderer == nullptr || !Mission06Free(*plunderer) || !plunderer->GetActionList().IsEmpty() ||
        plunderer->GetVehicle() != nullptr)
      continue;
    if (usable) {
      plunderer->MoveToObject(APM_APPEND, van, 4, 0, 50, 200);
      plunderer->PushActionEnterCar(APM_APPEND, van);
    } else {
      plunderer->SetEscapePathNameW(BLWString(mission06::kPathOutPlundercar.wide));
      plunderer->SetEscaping(true, false, true);
    }
  }
}

void EMission06::OnPlundererBoarded() {
  State& s = mState;
  // Boarding before the flight, as when the van is first sent out, does not count.
  if (!s.plunderersInShop || !s.plunderersFled) return;
  if (!s.vanFlightArmed) {
    s.vanFlightArmed = true;
    StartTimer(mission06::kTimerSPVF.narrow, s.vanFleeingTime);
  }
  // With three heading for the van, the first boarding starts the timer and the third makes the
  // van leave without waiting for it. The test for more than zero keeps the count from going
  // negative.
  if (s.plunderersHeadingForVan > 0 && --s.plunderersHeadingForVan == 0) VanFlees();
}

void EMission06::VanFlees() {
  State& s = mState;
  if (!s.vanFlightArmed || s.vanFled) return;
  EVehicle* van = Mission06RiotVehicle(s.van);
  if (van != nullptr && Mission06CarUsable(*van)) {
    van->SetPathByNameW(mission06::kPathOutPlundercar.wide, true, 0.0f);
    // Set only when the van really drives off. With a wrecked or burning van it stays false, and
    // Tick goes on looking after the plunderers left behind.
    s.vanFled = true;
  }
  for (const int32_t id : s.plunderers) {
    EPerson* plunderer = Mission06RiotPerson(id);
    if (plunderer == nullptr || plunderer->GetInjuryState() >= 1) continue;
    plunderer->SetEscapePathNameW(BLWString(mission06::kPathEscapep.wide));
    // Passengers get the escape path as well but are not set escaping, so they stay in the van;
    // only those on foot and not led away start running.
    if (plunderer->GetVehicle() == nullptr && !plunderer->IsLinked()) plunderer->SetEscaping(true, false, true);
  }
}
