// The per-tick object pass: one walk over the scene's game objects that runs each object's tick,
// removes the objects that left, and counts them into the hundred named categories the running
// mission reads. Also the mission (re)start reset of the session and the liquids' effects.
#include "game/session/game_objects.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

#include "baselib/cvar.h"
#include "game/actors/crosshair.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/traffic_light.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr std::array<uint32_t, 21> kCountedFlags = {
    OF_USABLE,      OF_BULLDOZABLE, OF_TRANSPORTABLE, OF_PULLABLE,        OF_ACCESSIBLE,      OF_COOLABLE,
    OF_SHOOTABLE,   OF_CUTABLE,     OF_MEGAPHONE,     OF_RECOVERABLE,     OF_FLOTSAM,         OF_HIDDEN,
    OF_CARRYABLE,   OF_WITH_FIREEXTINGUISHER,         OF_WITH_SHEARS,     OF_WITH_CHAINSAW,   OF_WITH_HOSE,
    OF_WITH_JUMPPAD, OF_WITH_ROADBLOCK, OF_WITH_FLASHGRENADE, OF_WITH_FIREAXE};

// Each counted flag is one bit of its own, so an object's flags are walked by their set bits:
// the counter of each bit by its position (-1: a bit no counter looks at).
constexpr bool CountedFlagsAreSingleBits() {
  uint32_t seen = 0;
  for (const uint32_t flag : kCountedFlags) {
    if (!std::has_single_bit(flag) || (seen & flag) != 0) return false;
    seen |= flag;
  }
  return true;
}
static_assert(CountedFlagsAreSingleBits());
constexpr uint32_t kCountedFlagMask = [] {
  uint32_t mask = 0;
  for (const uint32_t flag : kCountedFlags) mask |= flag;
  return mask;
}();
constexpr std::array<int8_t, 32> kCounterOfFlagBit = [] {
  std::array<int8_t, 32> table{};
  table.fill(-1);
  for (size_t index = 0; index < kCountedFlags.size(); ++index)
    table[static_cast<size_t>(std::countr_zero(kCountedFlags[index]))] = static_cast<int8_t>(index);
  return table;
}();

}  // namespace

namespace session_counters {

const std::array<uint32_t, 21> kFlagBits = kCountedFlags;

const std::array<const char*, kCount> kNames = {
    "Objects", "Persons", "Houses", "Vehicles", "Squad Vehicles",
    "Burning Objects", "Burnt Objects", "Burning Houses", "Burnt Houses", "Burnt Vehicles", "Smoking Vehicles",
    "Burning Vehicles",
    "Civils", "Squads", "Animals", "Gangsters", "Gangsters NotInCar",
    "Drowning",
    "Injured Civils", "Injured Squads", "Injured Gangsters", "Injured Persons", "Injured Persons NotInCar",
    "Injured Persons Blocked",
    "Contaminated Persons", "Contaminated Civils", "Contaminated Animals", "Contaminated Gangsters",
    "Contaminated Squads",
    "Dead Civils", "Dead Squads", "Dead Gangsters", "Dead Persons", "Dead Animals",
    "Vehicles should move", "Vehicles moving",
    "Usable Objects", "Bulldozable Objects", "Transportable Objects", "Pullable Objects", "Accessible Objects",
    "Coolable Objects", "Shootable Objects", "Cutable Objects", "Usable with megaphone Objects",
    "Recoverable Objects", "Flotsam Objects", "Hidden Objects", "Carryable by bulldozer Objects",
    "Objects with fireextinguisher", "Objects with shears", "Objects with chainsaw", "Objects with hose",
    "Objects with jumppad", "Objects with roadblock", "Objects with flashgrenade", "Objects with fireaxe",
    "Usable nb Objects", "Bulldozable nb Objects", "Transportable nb Objects", "Pullable nb Objects",
    "Accessible nb Objects", "Coolable nb Objects", "Shootable nb Objects", "Cutable nb Objects",
    "Usable with megaphone nb Objects", "Recoverable nb Objects", "Flotsam nb Objects", "Hidden nb Objects",
    "Carryable by bulldozer nb Objects",
    "nb Objects with fireextinguisher", "nb Objects with shears", "nb Objects with chainsaw",
    "nb Objects with hose", "nb Objects with jumppad", "nb Objects with roadblock", "nb Objects with flashgrenade",
    "nb Objects with fireaxe",
    "Free TFMB", "Free FMB", "Empty FGRR_TRL", "Empty FGRR_RL",
    "Coolable_Objects", "Extinguishable Objects",
    "Wounded Squads", "Accessible Houses", "Free rescue dogs", "Car with enclosed person", "Cutable_Objects",
    "Locked Houses", "Free hose connections", "Askable Persons", "Free DLKs", "Repairable cars",
    "Houses for jumppad",
    "Installed Jumppads", "Installed Roadblocks", "AreaLights", "PickableAnimal", "Installed Barriertape"};

}  // namespace session_counters

namespace {

using namespace session_counters;

// The vehicle module types the counters look at.
constexpr int32_t kModuleDLK = 6;
constexpr int32_t kModuleFMB = 12;
constexpr int32_t kModuleTFMB = 13;
constexpr int32_t kModuleRL = 100;
constexpr int32_t kModuleTRL = 101;
constexpr int32_t kModuleGTF = 200;
constexpr int32_t kBurntState = 4;

bool ObjectCountsShown(const EGenericObject& object) {
  return !object.IsHidden() && (object.GetFlags() & OF_HIDDEN) == 0;
}

// A plain object or a house needs its tick only while something about it moves on: queued
// actions, fire, heat still working on it, physics, a path, followers, animations, a blinking
// light or a contamination volume. `burning` is the object's IsBurning(), asked once per pass.
// The members lie on several cache lines of a large object and nearly every object is idle, so
// they are read without a branch between them: their lines are fetched together.
bool SessionObjectNeedsTick(const EGenericObject& object, bool house, bool burning) {
  const bool moving = burning | !object.GetActionList().IsEmpty() | (object.mHeatCounter > 0) |
                      (object.mMeanTemperature > 0.0f);
  if (house) return moving;
  const bool held = object.mPhysicsDriven | (object.mPath != nullptr) | (object.mLinkedID1 >= 0) |
                    (object.mPulledObjectID >= 0) | (object.mTrafficState != 0);
  if (moving || held || object.HasContainerVolume()) return true;
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr && (!prototype->mAnimations.empty() || prototype->mIsParticle);
}

void CountSessionVehicle(EVehicle& vehicle, bool burning, std::array<int32_t, kCount>& counters) {
  ++counters[kVehicles];
  if (vehicle.IsFollowingPath()) ++counters[kVehiclesShouldMove];
  if (vehicle.IsFollowingPath() || vehicle.mCurrentSpeed > 0.0f) ++counters[kVehiclesMoving];
  if (vehicle.mObjectState == kBurntState) {
    ++counters[kBurntVehicles];
  } else {
    if (!vehicle.IsCivil()) ++counters[kSquadVehicles];
    if (vehicle.IsSmokingVehicle()) ++counters[kSmokingVehicles];
    if (burning) ++counters[kBurningVehicles];
  }
  if (!ObjectCountsShown(vehicle) || vehicle.IsWrecked()) return;
  const int32_t module = vehicle.GetFunctionType();
  EVehicleFunction* function = vehicle.GetFunction();
  // The carrier's class is asked only of the modules that carry.
  const auto* carrier = module == kModuleTFMB || module == kModuleTRL
                            ? dynamic_cast<const EVehicleFunctionCarrier*>(function)
                            : nullptr;
  if (module == kModuleTFMB && carrier != nullptr && !carrier->IsLoaded()) ++counters[kFreeTFMB];
  if (module == kModuleFMB && vehicle.GetAttachedObjectCount() == 0 && vehicle.GetPassengerCount() == 0 &&
      vehicle.GetTransportedCount() == 0)
    ++counters[kFreeFMB];
  if (module == kModuleTRL && carrier != nullptr && !carrier->IsLoaded()) ++counters[kEmptyTRL];
  if (module == kModuleRL && vehicle.GetAttachedObjectCount() == 0) ++counters[kEmptyRL];
  if (vehicle.HasEnclosedPerson()) ++counters[kCarWithEnclosedPerson];
  if (module == kModuleGTF) {
    const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(function);
    if (tanker != nullptr && tanker->HasFreeConnector()) ++counters[kFreeHoseConnections];
  }
  if (module == kModuleDLK) {
    const auto* ladder = dynamic_cast<const EVehicleFunctionDLK*>(function);
    if (ladder != nullptr && ladder->GetBasketPerson() == nullptr) ++counters[kFreeDLKs];
  }
  const float energy = vehicle.GetEnergy();
  const float maxEnergy = vehicle.GetMaxEnergy();
  if (!vehicle.IsCivil() && energy < maxEnergy && energy > 0.1f * maxEnergy) ++counters[kRepairableCars];
}

void CountSessionPerson(EPerson& person, std::array<int32_t, kCount>& counters) {
  ++counters[kPersons];
  const int role = person.GetRoleType();
  const bool shown = ObjectCountsShown(person);
  const bool dog = person.IsRescueDog();
  const int injury = person.GetInjuryState();
  EGenericObject* vehicle = person.GetVehicle();
  switch (role) {
    case PRT_CIVILIAN: ++counters[kCivils]; break;
    case PRT_SQUAD:
      ++counters[kSquads];
      if (shown) {
        if (!dog && person.mHealth < person.mMaxHealth) ++counters[kWoundedSquads];
        if (injury == 0 && dog && !person.IsLinked()) ++counters[kFreeRescueDogs];
      }
      break;
    case PRT_GANGSTER:
      if ((person.GetFlags() & OF_HIDDEN) != 0) break;
      ++counters[kGangsters];
      if ((vehicle == nullptr || vehicle->IsCivil()) && injury == 0) ++counters[kGangstersNotInCar];
      break;
    case PRT_DROWNING: ++counters[kDrowning]; break;
    case PRT_ANIMAL:
      ++counters[kAnimals];
      if (injury == 3 && (person.GetFlags() & OF_TRANSPORTABLE) != 0) ++counters[kPickableAnimal];
      break;
    default: break;
  }
  const bool animal = role == PRT_ANIMAL || dog;
  const bool civil = role == PRT_CIVILIAN || role == PRT_DROWNING;
  if (injury >= 1 && !animal &&
      (shown || person.mAttachedToID > 0 || (vehicle != nullptr && !vehicle->IsHidden()))) {
    ++counters[kInjuredPersons];
    if (vehicle == nullptr) ++counters[kInjuredPersonsNotInCar];
    if ((person.GetFlags() & OF_BLOCKED) != 0) ++counters[kInjuredPersonsBlocked];
    if (role == PRT_SQUAD) ++counters[kInjuredSquads];
    if (role == PRT_GANGSTER) ++counters[kInjuredGangsters];
    if (civil) ++counters[kInjuredCivils];
  }
  if (injury == 3) {
    if (animal) {
      ++counters[kDeadAnimals];
    } else {
      ++counters[kDeadPersons];
      if (role == PRT_SQUAD) ++counters[kDeadSquads];
      if (role == PRT_GANGSTER) ++counters[kDeadGangsters];
      if (civil) ++counters[kDeadCivils];
    }
  }
  if (person.IsContaminated()) {
    if (animal) {
      ++counters[kContaminatedAnimals];
    } else {
      ++counters[kContaminatedPersons];
      if (role == PRT_SQUAD) ++counters[kContaminatedSquads];
      if (role == PRT_GANGSTER) ++counters[kContaminatedGangsters];
      if (civil) ++counters[kContaminatedCivils];
    }
  }
}

// Counts one plain object, house or open house by its kind, and answers whether its tick runs.
bool CountSessionBuilding(EGenericObject& object, bool client, bool burning, std::array<int32_t, kCount>& counters) {
  const uint32_t kind = object.GetKind();
  const bool burnt = object.mObjectState == kBurntState;
  if (kind == AK_OBJECT) {
    ++counters[kObjects];
    if (burning) {
      ++counters[kBurningObjects];
    } else if (burnt) {
      ++counters[kBurntObjects];
    }
    return client || SessionObjectNeedsTick(object, false, burning);
  }
  ++counters[kHouses];
  if (burning) {
    ++counters[kBurningHouses];
  } else if (burnt) {
    ++counters[kBurntHouses];
  }
  if (kind == AK_HOUSE) return client || SessionObjectNeedsTick(object, true, burning);
  auto& house = static_cast<EOpenHouse&>(object);
  if (ObjectCountsShown(house)) {
    if ((house.GetFlags() & OF_ACCESSIBLE) != 0 && !house.IsCutawayOpen()) ++counters[kAccessibleHouses];
    if (house.IsEntranceLocked()) ++counters[kLockedHouses];
    if (house.HasJumppadTarget()) ++counters[kHousesForJumppad];
  }
  return true;
}

// The flag counters and the shown objects' fire, cutting and equipment counters.
void CountSessionFlags(const EGenericObject& object, bool burning, std::array<int32_t, kCount>& counters) {
  const uint32_t flags = object.GetFlags();
  const bool burnt = object.mObjectState == kBurntState;
  const bool eligible = !burnt && ObjectCountsShown(object);
  for (uint32_t bits = flags & kCountedFlagMask; bits != 0; bits &= bits - 1) {
    const int counter = kCounterOfFlagBit[static_cast<size_t>(std::countr_zero(bits))];
    ++counters[static_cast<size_t>(kFlagAllFirst + counter)];
    if (eligible) ++counters[static_cast<size_t>(kFlagNbFirst + counter)];
  }
  if (!ObjectCountsShown(object)) return;
  const bool fires = object.HasFireObjects();
  if ((flags & OF_COOLABLE) != 0 && !burning && !burnt && fires) ++counters[kCoolableObjects];
  if (burning && !burnt && fires) ++counters[kExtinguishableObjects];
  if ((flags & OF_CUTABLE) != 0 && !burning) ++counters[kCutableObjects];
  if (object.mIsHydrant && object.FindLinkedObject() == nullptr) ++counters[kFreeHoseConnections];
  if (object.mIsJumpPad) {
    ++counters[kInstalledJumppads];
  } else if (object.mIsRoadBlock) {
    ++counters[kInstalledRoadblocks];
  } else if (object.mIsBarrierTape) {
    ++counters[kInstalledBarriertape];
  } else if (object.mIsAreaLight) {
    ++counters[kAreaLights];
  }
}

// Counts one object of the update list into the categories by its kind and flags, and answers
// whether its tick runs. An object of the person or vehicle kind of no such class (a route
// test's bare mover) is counted by its flags alone. Whether it burns walks its fire objects, so
// it is asked once here for every counter.
bool CountSessionObject(EGenericObject& object, bool client, std::array<int32_t, kCount>& counters) {
  bool runs = true;
  const bool burning = object.IsBurning();
  switch (object.GetKind()) {
    case AK_VEHICLE:
      if (auto* vehicle = ToVehicle(&object)) CountSessionVehicle(*vehicle, burning, counters);
      break;
    case AK_PERSON:
      if (auto* person = ToPerson(&object)) CountSessionPerson(*person, counters);
      break;
    case AK_OBJECT:
    case AK_HOUSE:
    case AK_OPEN_HOUSE: runs = CountSessionBuilding(object, client, burning, counters); break;
    default: runs = false; break;
  }
  CountSessionFlags(object, burning, counters);
  return runs;
}

// The game object of an update list entry. Nearly every entry is exactly one of the game's
// object classes: its type is compared by address with theirs first (no walk of the class tree),
// and any other entry is asked as AsGameObject asks.
EGenericObject* UpdateListObject(Actor* actor) {
  if (actor == nullptr || !IsGameObjectKind(actor->GetKind())) return nullptr;
  const std::type_info* type = &typeid(*actor);
  if (type == &typeid(EObject) || type == &typeid(EPerson) || type == &typeid(EVehicle) || type == &typeid(EHouse) ||
      type == &typeid(EOpenHouse))
    return static_cast<EGenericObject*>(actor);
  return dynamic_cast<EGenericObject*>(actor);
}

// Static scenery never enters the update list; it still counts as objects.
void CountStaticScenery(const EScene& scene, std::array<int32_t, kCount>& counters) {
  counters[kObjects] += std::max(0, scene.GetGenericObjectCount() - scene.GetUpdateObjects().GetCount());
}

}  // namespace

void Game::UpdateObjects() {
  EScene* scene = EScene::Get();
  mCounters.fill(0);
  if (scene != nullptr) {
    const bool client = IsClientSession(*this);
    // A person that aims shows the crosshair again during its tick.
    if (scene->mCrosshair) scene->mCrosshair->SetShown(false);
    const ActorList& list = scene->GetUpdateObjects();
    // Removals asked before the pass go before anything is counted.
    scene->RemoveActorsAfterTick();
    for (int slot = 0; slot < list.GetCount() && slot < EScene::kMaxUpdateObjects;) {
      Actor* actor = list.Get(slot);
      EGenericObject* object = UpdateListObject(actor);
      if (object == nullptr) break;
      const bool runs = CountSessionObject(*object, client, mCounters);
      // The owner's tick, or on a client the replica's (the object's own dispatch). What the tick
      // asked to remove goes now (counting asks for nothing); when that took this object out of
      // its slot, the object that closed the gap is visited next.
      if (runs && !object->IsStatic()) {
        object->TickObject();
        scene->RemoveActorsAfterTick();
      }
      if (slot < list.GetCount() && list.Get(slot) == actor) ++slot;
    }
    CountStaticScenery(*scene, mCounters);
    // The crossings' traffic lights and the spawn points step with the objects (the spawn
    // points do nothing on a client); what they removed goes at once.
    UpdateTrafficLightGroups(*scene);
    scene->mSpawnPoints.SetIterating(true);
    for (auto* node = scene->mSpawnPoints.First(); node != nullptr; node = scene->mSpawnPoints.Next(node))
      node->mValue->Update();
    scene->mSpawnPoints.SetIterating(false);
    scene->RemoveActorsAfterTick();
  }
  PublishCounters();
}

void Game::CountObjects() {
  EScene* scene = EScene::Get();
  mCounters.fill(0);
  if (scene != nullptr) {
    const bool client = IsClientSession(*this);
    const ActorList& list = scene->GetUpdateObjects();
    for (int slot = 0; slot < list.GetCount() && slot < EScene::kMaxUpdateObjects; ++slot) {
      EGenericObject* object = UpdateListObject(list.Get(slot));
      if (object == nullptr) break;
      CountSessionObject(*object, client, mCounters);
    }
    CountStaticScenery(*scene, mCounters);
  }
  PublishCounters();
}

void Game::PublishCounters() {
  mCounters[kCoolableAll] = 1;
  mCounters[kCoolableNb] = 1;
  mCounters[kHiddenNb] = 0;
  if (mMission == nullptr) return;
  for (int counter = 0; counter < kCount; ++counter)
    mMission->SetCounter(kNames[static_cast<size_t>(counter)], mCounters[static_cast<size_t>(counter)]);
}

int32_t Game::GetCategoryCount(int counter) const {
  return counter >= 0 && counter < kCount ? mCounters[static_cast<size_t>(counter)] : 0;
}

namespace {

// The place of an actor in the list of fire objects in play; -1 when it is not there.
int FireListIndex(const ActorList& list, const Actor* fire) {
  if (fire == nullptr) return -1;
  for (int index = 0; index < list.GetCount(); ++index)
    if (list.Get(index) == fire) return index;
  return -1;
}

// The fire object is the actor, one of its fire objects, or the own fire object of a person or
// vehicle.
bool FireBelongsTo(const Actor& fire, Actor* removed) {
  if (&fire == removed) return true;
  const auto* owned = ToFireObject(&fire);
  if (owned != nullptr && owned->mOwner == removed) return true;
  const EGenericObject* object = AsGameObject(removed);
  if (object == nullptr) return false;
  if (std::find(object->mFireObjects.begin(), object->mFireObjects.end(), &fire) != object->mFireObjects.end())
    return true;
  if (object->GetKind() == AK_PERSON) return static_cast<const EPerson*>(object)->GetFireObject() == &fire;
  if (object->GetKind() == AK_VEHICLE) return static_cast<const EVehicle*>(object)->GetFireObject() == &fire;
  return false;
}

}  // namespace

void Game::UpdateFireObjects() {
  EScene* scene = EScene::Get();
  const int steps = std::max(1, zq_firesteps.GetInt());
  // 1. The start index moves on; a cursor on one of the first `steps` fire objects (a restored
  // savegame, or a cursor moved off a removed actor's fire) names it instead.
  mFirePhase = mFirePhase >= steps - 1 ? 0 : mFirePhase + 1;
  if (scene == nullptr) return;
  const ActorList& list = scene->GetActiveFireObjects();
  for (int index = 0; mFireCursor >= 0 && index < steps && index < list.GetCount(); ++index)
    if (list.Get(index) != nullptr && list.Get(index)->mID == mFireCursor) mFirePhase = index;
  // 2. Every steps-th fire object from there. A turn may take its object out of the list (the
  // last entry moves into its place); the walk goes on by index, as the list stands.
  const float dt = GetFireStepSeconds();
  for (int index = mFirePhase; index < list.GetCount() && index < EFireObject::kMaxInPlay; index += steps) {
    if (EFireObject* fire = ToFireObject(list.Get(index))) fire->RunTurn(dt);
  }
  // The next turn's first fire object.
  const int next = mFirePhase >= steps - 1 ? 0 : mFirePhase + 1;
  mFireCursor = next < list.GetCount() && list.Get(next) != nullptr ? list.Get(next)->mID : -1;
}

int Game::GetFireTurnCounter() const { return mFirePhase; }

void Game::AdvanceFireCursor(Actor* removed) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || removed == nullptr || mFireCursor < 0) return;
  const ActorList& list = scene->GetActiveFireObjects();
  const int at = FireListIndex(list, scene->FindActor(mFireCursor));
  const auto idAt = [&](int index) { return index >= 0 && index < list.GetCount() ? list.Get(index)->mID : -1; };
  int index = at;
  if (at >= 0 && FireBelongsTo(*list.Get(at), removed)) {
    // The next fire object; when that is the actor's too, the first that is not.
    index = at + 1;
    if (index < list.GetCount() && FireBelongsTo(*list.Get(index), removed)) {
      index = -1;
      for (int other = 0; other < list.GetCount() && index < 0; ++other)
        if (!FireBelongsTo(*list.Get(other), removed)) index = other;
    }
  }
  // Past the last fire object (or on none) although it was not on the first: the first, unless
  // that one leaves as well.
  if ((index < 0 || index >= list.GetCount()) && at != 0) index = list.GetCount() > 0 ? 0 : -1;
  if (index >= 0 && index < list.GetCount() && FireBelongsTo(*list.Get(index), removed)) index = -1;
  mFireCursor = idAt(index);
}

void Game::ClearFireCursor() { mFireCursor = -1; }

// The liquids of this game carry no particle effect of their own (their surface and outline are
// drawn by the scene's frame), so the tick has no effect to move after them.
void Game::UpdateLiquidEffects() {}

void Game::ResetCountersAndStartMission() {
  mOrderPushCount = 0;
  ClearFireCursor();
  mFirePhase = 0;
  mTickCount = 0;
  mClock = SessionClock{};
  mClock.previousTickTime = Now();
  if (mMission != nullptr) mMission->StartMission();
}

void Game::RestartMissionState() {
  GetSessionHost().ResetMissionInterface();
  ResetCountersAndStartMission();
  GetSessionHost().RefreshGameSpeedWindow();
  UpdateObjects();
  if (mMission != nullptr) mMission->OnGameStarted();
}
