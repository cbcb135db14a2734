// EMission04's wolves: the roaming packs and the trap wolves, their victims and attacks, the
// howls, the trap triggers, the safe zone and the danger area, the wolves' registration, their
// path ends and their deaths, and the attack hints.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/spawn_point.h"
#include "game/mission_scripts/mission04.h"
#include "game/missions/mission_names.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace names = mission04;

// Set as the behaviour of both kinds of wolves when they are registered; IsWolfVictim uses it to
// keep wolves from attacking one another.
constexpr int32_t kWolfSubType = 14;
constexpr int32_t kShieldedSubType = 15;
constexpr int32_t kAnimalSubTypeSpared = 10;
// The route finder's column whose 0 keeps wolves away.
constexpr int32_t kWolfTerrainColumn = 13;
// Set while a person hangs on a rope.
constexpr uint32_t kOnRopeBit = 0x1000000u;
// Seconds during which a wolf that was sent home ignores victims, dogs and vehicles.
constexpr float kCoolDown = 3.0f;
constexpr const char16_t* kAttackSound = u"mod:Audio/FX/Animals/wolf01.wav";
constexpr const char16_t* kHowlEven = u"mod:Audio/FX/Animals/wolf04.WAV";
constexpr const char16_t* kHowlOdd = u"mod:Audio/FX/Animals/wolf05.WAV";

// Position i stands for trap i + 1 here, in kPaths, in wolfSpawnPoints, in trapTriggersUsed and in
// the camera points of StartWolfCutscene. These have to keep the same order.
const MissionName* const kTraps[5] = {&names::kTriggerTW1, &names::kTriggerTW2, &names::kTriggerTW3,
                                      &names::kTriggerTW4, &names::kTriggerTW5};
const MissionName* const kPaths[5] = {&names::kPathWP1, &names::kPathWP2, &names::kPathWP3, &names::kPathWP4,
                                      &names::kPathWP5};

// Gives null for the unset id -1, for an object that is gone and for one that is not a person. The
// wolf lists hold ids and look them up through this on each use.
EPerson* W04Person(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToPerson(scene->FindGenericObject(id)) : nullptr;
}

eng::Vec3 W04Position(const EGenericObject& object) {
  return eng::Vec3{object.mPosition.x, object.mPosition.y, object.mPosition.z};
}

eng::Vec4 W04Point(const eng::Vec3& position) { return eng::Vec4{position.x, position.y, position.z, 1.0f}; }

float W04Terrain(const eng::Vec3& position) { return GetSceneRouteFinder().GetTerrainValue(kWolfTerrainColumn, position); }

// A push that replaces the list: not under physics control, and only onto an empty list or one
// whose current action may be interrupted.
bool W04MayReplace(const EGenericObject& object) {
  if (object.mPhysicsMode) return false;
  const EAction* current = const_cast<EGenericObject&>(object).GetActionList().GetCurrent();
  return current == nullptr || current->IsInterruptible();
}

// A person without a role counts as 0, which equals none of the sub types above.
int32_t W04RoleSubType(const EPerson& person) {
  const PersonRoleInfo* role = person.GetRole();
  return role != nullptr ? role->GetBehaviour() : 0;
}

// The number 1 to 5 of a name among the table's, or 0.
int W04Number(const MissionName* const (&table)[5], const char* name) {
  for (int i = 0; i < 5; ++i)
    if (mission_names::Equals(*table[i], name)) return i + 1;
  return 0;
}
int W04Number(const MissionName* const (&table)[5], const char16_t* name) {
  for (int i = 0; i < 5; ++i)
    if (mission_names::Equals(*table[i], name)) return i + 1;
  return 0;
}

// Does nothing for the unset id -1. A trap's trigger switches its spawn point on with a restart,
// the arrival of the wolf switches it off, and the wolf's death switches it on again without a
// restart.
void W04SetSpawnPoint(int32_t id, bool active, bool restart) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || id == -1) return;
  for (auto* node = scene->mSpawnPoints.First(); node != nullptr; node = scene->mSpawnPoints.Next(node)) {
    auto* point = dynamic_cast<SpawnPoint*>(node->mValue);
    if (point != nullptr && point->GetId() == id) point->SetActive(active, restart);
  }
}

}  // namespace

// =============================================================================================
// Victims and attacks
// =============================================================================================

bool EMission04::IsWolfVictim(const EPerson& person) const {
  // An injured person is no victim, so the wolves turn away as soon as an attack has injured
  // somebody.
  if (person.GetInjuryState() >= 1 || person.mPhysicsMode || person.IsPhysicsActive()) return false;
  if (person.IsHidden() || person.HasFlag(OF_HIDDEN)) return false;
  if (person.GetVehicle() != nullptr || person.GetOpenHouse() != nullptr) return false;
  const int32_t subType = W04RoleSubType(person);
  // Sub type 10 spares animals only: a human with the same number can still be attacked. The other
  // two protect whoever has them.
  if ((person.IsAnimal() && subType == kAnimalSubTypeSpared) || subType == kWolfSubType || subType == kShieldedSubType)
    return false;
  // Ground with the value 0 keeps wolves away, so a person standing there is out of reach even
  // inside the attack radius.
  if (W04Terrain(W04Position(person)) == 0.0f) return false;
  return (person.mFlags & kOnRopeBit) == 0;
}

// Returns at most one id for each kind of victim, and -1 stands for none. The last match in the
// grid's results wins, not the nearest. Which kind is attacked first is decided by the callers.
EMission04::Victims EMission04::FindVictims(EPerson& wolf) const {
  Victims victims;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr || !grid->FindObjectsNearObject(&wolf, mState.wolfAttackRadius, AK_PERSON)) return victims;
  // A copy, so the loop does not depend on the grid's own list, which the next search fills again.
  const std::vector<Actor*> found = grid->GetResults();
  for (Actor* actor : found) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == &wolf || !IsWolfVictim(*person)) continue;
    if (person->GetRoleType() == PRT_CIVILIAN) victims.civilian = person->GetId();
    // A rescue dog in the squad is kept out of this slot, because the callers treat dogs
    // separately through DefendDog.
    if (person->GetRoleType() == PRT_SQUAD && !person->IsRescueDog()) victims.squad = person->GetId();
    if (person->IsRescueDog()) victims.dog = person->GetId();
  }
  return victims;
}

// Queues the chase and then the bite. The move replaces what the wolf was doing and the attack is
// appended, so it begins when the wolf has reached the victim.
void EMission04::AttackVictim(EPerson& wolf, EPerson& victim) {
  // The wolf leaves its path first. For a trap wolf, UpdateTrapWolves sees the missing path later
  // and puts it back on when nothing is left to attack.
  wolf.SetPath(nullptr, false, 0.0f, true);
  wolf.SetAnimation(BLString("run"), true, false, false);
  wolf.MoveToObject(APM_REPLACE, &victim, 0, 0, 50, 200);
  wolf.PushActionWolfAttack(APM_APPEND, &victim, 0, 0, mState.wolfHurtFactor);
  // The remainder is 1 in about one of six cases, so only some attacks are heard.
  if (Random() % 6 == 1 && AreSoundsOn()) PlayWolfSound(kAttackSound, W04Position(wolf));
}

// Without a sound registry the sounds count as switched off.
bool EMission04::AreSoundsOn() const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr && !registry->IsPaused();
}

void EMission04::PlayWolfSound(const char16_t* url, const eng::Vec3& position) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample3DAtVector(url, position);
}

int EMission04::Random() { return std::rand(); }

// The timer is shared by the wolves of one kind, and each wolf that gets here takes one tick off
// it. The wolf that brings it below zero is the one that howls.
void EMission04::Howl(float& timer, EPerson& wolf) {
  timer -= GetTickSeconds();
  // While the sounds are off the timer stays below zero, so a howl follows soon after they come
  // back.
  if (timer >= 0.0f || !AreSoundsOn()) return;
  PlayWolfSound(Random() % 2 == 0 ? kHowlEven : kHowlOdd, W04Position(wolf));
  // The next howl is due after 15 to 39 seconds, because the remainder runs from 0 to 24.
  timer = 15.0f + static_cast<float>(Random() % 25);
}

// Lets the handler react before the wolf attacks. The attack is queued in any case, also when the
// dog has no team or the handler is gone.
void EMission04::DefendDog(EPerson& wolf, EPerson& dog, bool trap) {
  const DogTeam* team = nullptr;
  for (const DogTeam& entry : mState.dogTeams) {
    if (entry.dog != dog.GetId()) continue;
    team = &entry;
    // A roaming wolf's dog takes the first team of the dog, a trap wolf's the last.
    if (!trap) break;
  }
  EPerson* handler = team != nullptr ? W04Person(team->handler) : nullptr;
  if (handler != nullptr) {
    // A handler who is hidden counts as hurt here. Against a roaming wolf an unhurt handler calls
    // the dog even from inside a vehicle, and for a hurt one the dog runs to the vehicle. Against
    // a trap wolf only an unhurt handler on foot calls.
    const bool unhurt = handler->GetInjuryState() == 0 && !handler->IsHidden();
    EGenericObject* vehicle = handler->GetVehicle();
    if (unhurt && (!trap || vehicle == nullptr)) {
      handler->PushActionCallDog(APM_REPLACE, &dog);
    } else if (!trap && !unhurt && vehicle != nullptr) {
      dog.MoveTo(APM_REPLACE, W04Point(W04Position(*vehicle)));
    }
  }
  AttackVictim(wolf, dog);
  // Both wolf steps skip a wolf that has an EActionWait, so it looks for its next victim a second
  // after the attack at the earliest.
  wolf.PushAction<EActionWait>(APM_APPEND, 1.0f);
}

// Returns true if at least one vehicle in range stands on ground open to wolves. The callers then
// leave the wolf where it is instead of sending it home or back to its path.
bool EMission04::BarkAtVehicles(EPerson& wolf) {
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr || !grid->FindObjectsNearObject(&wolf, mState.barkRadius, AK_VEHICLE)) return false;
  const std::vector<Actor*> found = grid->GetResults();
  bool barked = false;
  for (Actor* actor : found) {
    EScene* scene = EScene::Get();
    EGenericObject* vehicle = scene != nullptr && actor != nullptr ? scene->FindGenericObject(actor->GetId()) : nullptr;
    if (vehicle == nullptr || W04Terrain(W04Position(*vehicle)) == 0.0f) continue;
    barked = true;
    wolf.SetPath(nullptr, false, 0.0f, true);
    if (W04MayReplace(wolf)) wolf.PushAction<EActionTurnTo>(APM_REPLACE, vehicle, 0.0f);
    wolf.PushAction<EActionSwitchAnim>(APM_APPEND, "howl");
    // The wait also spaces the howling out: as long as it is in the list, the wolf steps do not
    // get here again for this wolf.
    wolf.PushAction<EActionWait>(APM_APPEND, 2.0f);
    if (Random() % 6 == 1 && AreSoundsOn()) PlayWolfSound(kAttackSound, W04Position(wolf));
  }
  return barked;
}

// =============================================================================================
// The wolf steps
// =============================================================================================

void EMission04::UpdateRoamingWolves() {
  // The order of the tests is the order of importance: civilian, squad member, dog, vehicle, way
  // home. A wolf takes the first that applies and looks again in a later tick.
  State& s = mState;
  // By index: an attack changes no list, but the entries are looked at again for the pack.
  for (size_t i = 0; i < s.roamingWolves.size(); ++i) {
    RoamingWolf& entry = s.roamingWolves[i];
    EPerson* wolf = W04Person(entry.wolf);
    if (wolf == nullptr) continue;
    // Set by SendWolvesHome. Until the cool-down is over the wolf does not look around, so it gets
    // away from the victims it was just called off from.
    if (entry.returning) {
      entry.coolDown += GetTickSeconds();
      if (entry.coolDown < kCoolDown) continue;
      entry.returning = false;
    }
    // A wolf that is still busy keeps its orders. Without this test the same attack or walk would
    // be queued anew in every tick.
    if (wolf->HasAction("EActionWolfAttack") || wolf->HasAction("EActionFindPath") || wolf->HasAction("EActionWait") ||
        wolf->HasAction("EActionSwitchAnim") || wolf->GetInjuryState() > 0)
      continue;
    Howl(mRoamingHowlTimer, *wolf);
    if (wolf->IsWaiting()) continue;
    const Victims victims = FindVictims(*wolf);
    // A civilian comes before a squad member; -1 remains if there is neither.
    const int32_t target = victims.civilian != -1 ? victims.civilian : victims.squad;
    if (target != -1) {
      // The whole pack: every wolf of this name with an empty list.
      const BLWString name = entry.name;
      for (const RoamingWolf& member : s.roamingWolves) {
        EPerson* packWolf = W04Person(member.wolf);
        EPerson* victim = W04Person(target);
        // A member with orders of its own is left out. This also holds for the wolf that spotted
        // the victim.
        if (packWolf == nullptr || victim == nullptr || !(member.name == name) || packWolf->HasActions()) continue;
        AttackVictim(*packWolf, *victim);
      }
      continue;
    }
    if (EPerson* dog = W04Person(victims.dog)) {
      DefendDog(*wolf, *dog, false);
      continue;
    }
    if (BarkAtVehicles(*wolf)) continue;
    const eng::Vec3 here = W04Position(*wolf);
    // Nothing to attack and nothing to bark at: the wolf walks back to the place where
    // AddRoamingWolf registered it.
    if ((here.x != entry.home.x || here.y != entry.home.y || here.z != entry.home.z) &&
        !wolf->HasAction("EActionFindPath"))
      wolf->MoveTo(APM_REPLACE, W04Point(entry.home));
  }
}

void EMission04::UpdateTrapWolves() {
  // Follows the same order as the roaming wolves, but each wolf attacks for itself, without a
  // pack, and an idle one returns to its path instead of to a home position.
  State& s = mState;
  for (size_t i = 0; i < s.trapWolves.size(); ++i) {
    TrapWolf& entry = s.trapWolves[i];
    // An entry made by OnTrigger has no wolf until OnPersonSpawned fills it in; until then it is
    // passed over here.
    EPerson* wolf = W04Person(entry.wolf);
    if (wolf == nullptr) continue;
    if (entry.returning) {
      entry.coolDown += GetTickSeconds();
      if (entry.coolDown < kCoolDown) continue;
      entry.returning = false;
    }
    if (wolf->HasAction("EActionWolfAttack") || wolf->HasAction("EActionFindPath") || wolf->HasAction("EActionWait") ||
        wolf->GetInjuryState() > 0)
      continue;
    Howl(mTrapHowlTimer, *wolf);
    if (wolf->IsWaiting()) continue;
    const Victims victims = FindVictims(*wolf);
    const int32_t target = victims.civilian != -1 ? victims.civilian : victims.squad;
    if (EPerson* victim = W04Person(target)) {
      AttackVictim(*wolf, *victim);
      continue;
    }
    if (EPerson* dog = W04Person(victims.dog)) {
      DefendDog(*wolf, *dog, true);
      continue;
    }
    if (BarkAtVehicles(*wolf)) continue;
    // AttackVictim and BarkAtVehicles take the wolf off its path. It gets the path that bears its
    // own name again and goes on walking.
    if (wolf->mPath == nullptr) {
      wolf->SetPathByNameW(wolf->GetWideName().GetText(), true, 0.0f);
      wolf->SetAnimation(BLString("walk"), true, false, false);
    }
  }
}

// =============================================================================================
// Registration, path ends and deaths
// =============================================================================================

void EMission04::AddRoamingWolf(EPerson& wolf) {
  // The current position becomes the home of the wolf, so it has to stand in its place when it is
  // registered. The name makes the pack: wolves with the same name attack together and are sent
  // home together.
  RoamingWolf entry;
  entry.home = W04Position(wolf);
  entry.name = wolf.GetWideName();
  entry.wolf = wolf.GetId();
  mState.roamingWolves.push_back(entry);
  // Wolves are never chosen as victims.
  wolf.SetBehaviour(kWolfSubType);
}

void EMission04::OnPersonSpawned(EGenericObject* object, const char16_t* pathName) {
  // The path a spawned object is given tells which trap it belongs to. Objects on other paths are
  // none of the trap wolves and are ignored.
  const int trap = pathName != nullptr ? W04Number(kPaths, pathName) : 0;
  if (trap == 0) return;
  EPerson* person = ToPerson(object);
  if (person != nullptr && person->IsAnimal() && !person->IsRescueDog()) {
    const int32_t spawnPoint = mState.wolfSpawnPoints[trap - 1];
    for (TrapWolf& entry : mState.trapWolves) {
      // The spawn point links the new wolf to the entry that OnTrigger, or OnPersonDied for a
      // successor, has prepared.
      if (entry.spawnPoint != spawnPoint) continue;
      entry.wolf = person->GetId();
      person->SetBehaviour(kWolfSubType);
      person->ClearFlag(OF_LOCKED);
      person->ClearFlag(OF_BLOCKED);
      person->ClearFlag(OF_FLAG_30);
      person->SetFlag(OF_SHOOTABLE);
      person->SetAnimation(BLString("run"), true, false, false);
      // Switched off after its wolf has arrived, so that the trap does not go on producing wolves
      // while this one lives.
      W04SetSpawnPoint(spawnPoint, false, false);
    }
  }
  // The trap number also selects the camera point, so the scene shows the place where this wolf
  // appears.
  if (!mState.wolfCutscenePlayed) StartWolfCutscene(trap);
}

int32_t EMission04::OnPathEnd(Actor* path, EGenericObject* object) {
  // Ends of paths other than the five trap paths are not handled here.
  if (path == nullptr || object == nullptr || W04Number(kPaths, path->GetWideName().GetText()) == 0) return 0;
  for (TrapWolf& entry : mState.trapWolves) {
    if (entry.wolf != object->GetId()) continue;
    // Remembered as the place to which SendWolvesHome sends this wolf back.
    entry.position = W04Position(*object);
    // The target is the civilian who set off the trap. If it is gone, or the entry belongs to a
    // successor without a target, the wolf gets no orders here and UpdateTrapWolves takes over.
    EPerson* target = W04Person(entry.target);
    if (target == nullptr) break;
    // The civilian is taken off its path too, so it does not go on walking along it while the wolf
    // comes.
    target->SetPath(nullptr, false, 0.0f, true);
    if (!object->mPhysicsMode) object->PushAction<EActionFindPath>(APM_REPLACE, target, 36u, 0.0f, 50.0f, 200.0f);
    // This first attack has a fixed factor of 0.25, while those made through AttackVictim use
    // wolfHurtFactor.
    object->PushActionWolfAttack(APM_APPEND, target, 0, 0, 0.25f);
    object->PushAction<EActionWait>(APM_APPEND, 1.0f);
    break;
  }
  return 0;
}

// Handles dead wolves of both kinds. A roaming wolf is simply removed from its list, while a trap
// wolf makes room for a successor.
void EMission04::OnPersonDied(EPerson* person) {
  if (person == nullptr || !person->IsAnimal() || person->IsRescueDog()) return;
  State& s = mState;
  const float fade = s.deadWolfFadeTime;
  for (size_t i = 0; i < s.trapWolves.size(); ++i) {
    if (s.trapWolves[i].wolf != person->GetId()) continue;
    const int32_t spawnPoint = s.trapWolves[i].spawnPoint;
    W04SetSpawnPoint(spawnPoint, true, false);
    if (W04MayReplace(*person)) person->PushAction<EActionDisappear>(APM_REPLACE, fade, 0.0f, true);
    s.trapWolves.erase(s.trapWolves.begin() + static_cast<std::ptrdiff_t>(i));
    // The entry of the dead wolf is replaced by an empty one with the same spawn point. Without it
    // OnPersonSpawned would find no place for the next wolf, which would then neither be
    // registered nor attack. The successor has no target of its own.
    TrapWolf fresh;
    fresh.spawnPoint = spawnPoint;
    s.trapWolves.push_back(fresh);
    break;
  }
  for (size_t i = 0; i < s.roamingWolves.size(); ++i) {
    if (s.roamingWolves[i].wolf != person->GetId()) continue;
    if (W04MayReplace(*person)) person->PushAction<EActionDisappear>(APM_REPLACE, fade, 0.0f, true);
    s.roamingWolves.erase(s.roamingWolves.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
}

// =============================================================================================
// Triggers
// =============================================================================================

void EMission04::OnTrigger(const char* triggerName, EGenericObject* object) {
  if (triggerName == nullptr || object == nullptr) return;
  State& s = mState;
  EPerson* person = ToPerson(object);
  // Each trap goes off once, for an uninjured civilian. Squad members, vehicles and injured
  // persons pass without using it up.
  if (const int trap = W04Number(kTraps, triggerName); trap != 0) {
    if (s.trapTriggersUsed[trap - 1] || person == nullptr || person->GetRoleType() != PRT_CIVILIAN ||
        person->GetInjuryState() != 0)
      return;
    s.trapTriggersUsed[trap - 1] = true;
    W04SetSpawnPoint(s.wolfSpawnPoints[trap - 1], true, true);
    TrapWolf entry;
    entry.spawnPoint = s.wolfSpawnPoints[trap - 1];
    // Kept until the wolf reaches the end of its path, where OnPathEnd sends it after this
    // civilian.
    entry.target = person->GetId();
    s.trapWolves.push_back(entry);
    return;
  }
  // Serves persons and wolves alike. A person who gets here is no longer endangered, and a wolf is
  // turned back. The same id is tried for both, and where it matches nothing, nothing happens.
  if (mission_names::Equals(names::kTriggerNowolf, triggerName)) {
    const auto it = std::find(s.endangered.begin(), s.endangered.end(), object->GetId());
    if (it != s.endangered.end()) s.endangered.erase(it);
    SendWolvesHome(object->GetId());
    return;
  }
  // Collects the persons the freeze warnings in OnTimer are about: civilians and injured squad
  // members, on foot and each entered once. An uninjured squad member may walk in without being
  // counted.
  if (mission_names::Equals(names::kTriggerDangerousAreaBegins, triggerName) && person != nullptr &&
      person->GetVehicle() == nullptr &&
      (person->GetRoleType() == PRT_CIVILIAN || (person->GetRoleType() == PRT_SQUAD && person->GetInjuryState() != 0)) &&
      std::find(s.endangered.begin(), s.endangered.end(), person->GetId()) == s.endangered.end())
    s.endangered.push_back(person->GetId());
}

// A roaming wolf takes its whole pack home with it, while a trap wolf goes back alone. An id that
// belongs to no wolf changes nothing.
void EMission04::SendWolvesHome(int32_t wolfId) {
  State& s = mState;
  // Points into the list itself. That is possible because the loops here change entries but
  // neither add nor remove any.
  const RoamingWolf* sent = nullptr;
  for (const RoamingWolf& entry : s.roamingWolves)
    if (entry.wolf == wolfId) sent = &entry;
  if (sent != nullptr) {
    const BLWString name = sent->name;
    for (RoamingWolf& entry : s.roamingWolves) {
      EPerson* wolf = W04Person(entry.wolf);
      // A wolf already on its way home is left out, so its cool-down does not start again when
      // another member of the pack sets off the trigger.
      if (wolf == nullptr || entry.returning || !(entry.name == name)) continue;
      // The short wait clears the old orders, including an attack, and the way home follows it. If
      // the current action may not be interrupted, the way home is appended behind it.
      if (W04MayReplace(*wolf)) wolf->PushAction<EActionWait>(APM_REPLACE, 1.0f);
      wolf->MoveTo(APM_APPEND, W04Point(entry.home));
      entry.returning = true;
      entry.coolDown = 0.0f;
    }
  }
  for (TrapWolf& entry : s.trapWolves) {
    EPerson* wolf = W04Person(entry.wolf);
    if (wolf == nullptr || entry.wolf != wolfId || entry.returning) continue;
    if (W04MayReplace(*wolf)) wolf->PushAction<EActionWait>(APM_REPLACE, 1.0f);
    // Back to the place where the wolf reached the end of its path, as OnPathEnd stored it.
    wolf->MoveTo(APM_APPEND, W04Point(entry.position));
    entry.returning = true;
    entry.coolDown = 0.0f;
  }
}

// =============================================================================================
// Attack hints
// =============================================================================================

int32_t EMission04::OnActionStart(const char* className, EActionInfo* info) {
  // Reacts to wolf attacks alone, at the moment they begin; the return value is 0 in every case.
  if (className == nullptr || info == nullptr || std::strcmp(className, "EActionWolfAttack") != 0) return 0;
  State& s = mState;
  // The victim may be given as an id or as an object in the same parameter, so the object is tried
  // when the id leads to no person.
  const EPerson* victim = W04Person(info->GetInt(1));
  if (victim == nullptr) {
    const EGenericObject* object = info->GetObject(1);
    victim = object != nullptr ? W04Person(object->GetId()) : nullptr;
  }
  if (victim == nullptr) return 0;
  // The first attack on a dog and the first on a civilian each bring their own hint, independently
  // of each other. An attack on another squad member brings none.
  if (victim->IsRescueDog()) {
    if (!s.once[kDogAttackedHintDone]) {
      s.once[kDogAttackedHintDone] = true;
      PlayHint("HINT_M04_09");
    }
  } else if (victim->GetRoleType() == PRT_CIVILIAN && !s.once[kCivilianAttackedHintDone]) {
    s.once[kCivilianAttackedHintDone] = true;
    PlayHint("HINT_M04_15");
    SetMusicLevel(0.2f);
  }
  return 0;
}
