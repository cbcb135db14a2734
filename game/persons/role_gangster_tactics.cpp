// The gangster's hostage guard, stone and molotov throwers, fist fight and hostage execution.
#include <cmath>
#include <cstdlib>

#include "baselib/rand15.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/turn_actions.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/role_gangster.h"
#include "game/persons/role_gangster_internal.h"

using gangsterimpl::CentreDistance;
using gangsterimpl::Collect;
using gangsterimpl::IsArmed;
using gangsterimpl::IsBusyWith;

namespace {

// Picks persons or vehicles near the gangster and queues the actions that deal with them:
// shooting, throwing, fighting or walking closer. GuardHostage, ThrowStones, ThrowMolotov and
// Fistfight first ask IsBusyWith and leave a running sequence alone, so repeated calls do not
// restart it. GuardHostage gathers hostage ids and passes them to ShootFirstInRange when a police
// officer comes close. A sequence is opened with APM_REPLACE and extended with APM_APPEND, so the
// order of the pushes is the order of play. The owner's aim target is shared by all tactics and is
// cleared when a search finds nobody.
constexpr int32_t kPoliceDepartment = 2;
constexpr int kDamageStimulus = 1;

// A negative targetId means that no target is set. Without that test an object whose id is also
// negative would pass as the target.
bool IsSquadOrTarget(const EGenericObject& object, int32_t targetId) {
  return object.GetRoleType() == PRT_SQUAD || (targetId >= 0 && object.GetId() == targetId);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Guard Hostage
// ------------------------------------------------------------------------------------------

bool PersonRoleGangster::GuardHostage() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  // The equip, shoot and animation steps queued by an earlier call must finish first. Reporting
  // true here keeps them from being replaced halfway.
  if (IsBusyWith(*owner, {"EActionSwitchAnim", "EActionShoot", "EActionEquipWeapon"}, true)) return true;
  const float shootReach = mShootRange * kRangeUnit;
  // The threat search reaches the reaction range so that the alarm can fire; shots stay within
  // the shoot range.
  const float threatReach = std::fmax(shootReach, mReactionRange * kRangeUnit);
  std::vector<int32_t> hostages;
  EPerson* threat = nullptr;
  // The rank starts far above any real distance, so the first officer that passes the tests
  // becomes the threat. It is kept apart from threatDistance because the set target ranks 0 while
  // its true distance still decides what happens below.
  float threatRank = 1e30f;
  float threatDistance = 1e30f;
  for (Actor* actor : Collect(*owner, threatReach, AK_PERSON)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || person->mInjuryState >= 1 ||
        person->GetOpenHouse() != owner->GetOpenHouse())
      continue;
    const float distance = CentreDistance(*owner, *person);
    // Hostages are held to the shoot range even though the search may reach further. With a shoot
    // reach of 500 and a reaction reach of 800, a civilian at 495 is left out (the limit is 490),
    // while an officer at 700 still counts as a threat.
    if (person->IsCivilianBehaviour2() && distance <= shootReach - 10.0f) hostages.push_back(person->GetId());
    if (distance > threatReach - 10.0f) continue;
    const PersonRoleInfo* role = person->GetRole();
    const bool police = role != nullptr && role->GetType() == PRT_SQUAD && role->GetBehaviour() == kPoliceDepartment;
    // Only police officers can become the threat. A set target of another kind fails the police
    // test, so the target id merely gives an officer priority here.
    if (!IsSquadOrTarget(*person, mTargetId) || !police || !MayAttack(person) || !CanSee(person)) continue;
    // The set target gets rank 0 and so beats an officer standing nearer; the others compete by
    // distance. With the target at 300 and another officer at 120, the ranks are 0 and 120 and the
    // target wins.
    const float rank = mTargetId >= 0 && person->GetId() == mTargetId ? 0.0f : distance;
    if (rank < threatRank) {
      threatRank = rank;
      threat = person;
      threatDistance = distance;
    }
  }
  // The old aim is dropped before the choice, so the paths below that queue no shot leave no stale
  // target behind.
  owner->SetAimTarget(nullptr);
  if (!hostages.empty()) {
    // The officer is inside the reaction range but not yet within shooting reach. With reaches of
    // 800 and 500, an officer at 600 raises the alarm and one at 450 gets a hostage shot instead.
    if (threat != nullptr && mReactionRange * kRangeUnit > threatDistance && threatDistance > shootReach) {
      // mAlarmRaised lets the mission be told once. Later calls with the officer still in this
      // band only return true. The flag is set even when no mission is running.
      if (mAlarmRaised == 0) {
        if (EMission* mission = RunningMission()) mission->OnPersonRoleNotice(owner);
        mAlarmRaised = 1;
      }
      return true;
    }
    if (threat != nullptr && threatDistance < shootReach) return ShootFirstInRange(hostages);
    return false;
  }
  // With neither hostages nor an officer in range there is nothing left to guard, and the gangster
  // escapes.
  if (threat == nullptr) {
    owner->StartEscape();
    return true;
  }
  // Without hostages the officer is the one to be shot, and the same margin of 10 applies. With a
  // reach of 500, an officer at 495 is not fired at.
  if (threatDistance > shootReach - 10.0f) return false;
  if (IsArmed(*owner)) {
    owner->PushAction<EActionShoot>(APM_REPLACE, static_cast<EGenericObject*>(threat), -1);
    owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
    owner->SetAimTarget(threat);
  } else {
    // Only the weapon is queued here. The busy check holds further calls until it is equipped, and
    // a later call then finds the gangster armed and shoots.
    owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1);
  }
  return true;
}

// Shoots one hostage per call: the first in list order, not the nearest, that is still uninjured
// and in reach. It returns true even if none qualifies, so GuardHostage reports the situation as
// handled.
bool PersonRoleGangster::ShootFirstInRange(const std::vector<int32_t>& hostages) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (!IsArmed(*owner)) {
    owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1);
    return true;
  }
  const float reach = mShootRange * kRangeUnit - 10.0f;
  for (int32_t id : hostages) {
    // The list holds ids and not pointers, so each hostage is looked up again and may be gone,
    // which the null test covers.
    EPerson* hostage = personimpl::FindScenePerson(id);
    if (hostage == nullptr || hostage->mInjuryState >= 1 || CentreDistance(*owner, *hostage) > reach) continue;
    owner->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(hostage), -1);
    owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
    owner->SetAimTarget(hostage);
    return true;
  }
  owner->SetAimTarget(nullptr);
  return true;
}

// Queues a shot at every uninjured civilian in reach and in the same house as the owner, or in the
// open with him. There is no busy check, so a call while shots are pending appends further ones
// behind them.
bool PersonRoleGangster::ExecuteHostages(float power) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return true;
  // The weapon is pushed first and the shots are appended, so an unarmed gangster plays equip,
  // shoot, wait, shoot, wait and so on.
  if (!IsArmed(*owner)) owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1);
  const float reach = mShootRange * kRangeUnit;
  bool any = false;
  for (Actor* actor : Collect(*owner, reach, AK_PERSON)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || !person->IsCivilianBehaviour2() || person->mInjuryState >= 1 ||
        person->GetOpenHouse() != owner->GetOpenHouse() || CentreDistance(*owner, *person) > reach - 10.0f)
      continue;
    // The power goes to the shot as a whole number with its fraction cut off, so 2.9 becomes 2.
    owner->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(person), static_cast<int32_t>(power));
    owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
    // Each round overwrites the aim, which therefore ends on the last hostage queued.
    owner->SetAimTarget(person);
    any = true;
  }
  if (!any) owner->SetAimTarget(nullptr);
  return true;
}

// ------------------------------------------------------------------------------------------
// Throwing
// ------------------------------------------------------------------------------------------

namespace {

// 4 to 7 seconds.
float ThrowPause() { return 4.0f + static_cast<float>(BLRand15() % 4); }

}  // namespace

bool PersonRoleGangster::ThrowStones() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  // A fleeing gangster throws nothing, yet the call counts as handled and the aim target stays as
  // it was.
  if (owner->mFleeLevel != 0) return true;
  // EActionWait is in this list so that the pause queued behind a throw also blocks the next one.
  // This is what spaces the throws.
  if (IsBusyWith(*owner, {"EActionSwitchAnim", "EActionThrowStone", "EActionTurnTo", "EActionDrop", "EActionWait"},
                 false))
    return true;
  bool handled = false;
  for (Actor* actor : Collect(*owner, kThrowRange, AK_PERSON | AK_VEHICLE)) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || object == owner || CentreDistance(*owner, *object) > kThrowRange) continue;
    const bool isTarget = mTargetId >= 0 && object->GetId() == mTargetId;
    // Persons and vehicles share the loop. Persons must be squad members or the set target, while
    // vehicles take the other branch with tests of their own.
    EPerson* person = actor->GetKind() == AK_PERSON ? ToPerson(actor) : nullptr;
    if (person != nullptr) {
      if (person->mInjuryState >= 1 || !IsSquadOrTarget(*person, mTargetId) || !CanSee(person)) continue;
    } else {
      const int32_t type = object->GetVehicleTypeId();
      // Wrecks and the vehicle types 303 and 411 are passed over even when they are the set
      // target. A civil vehicle is passed over unless it is the target.
      if (object->IsWrecked() || type == 303 || type == 411 || (object->IsCivil() && !isTarget) || !CanSee(object))
        continue;
    }
    owner->PushAction<EActionTurnTo>(APM_REPLACE, object, 0.0f);
    // The throw gets the position as it is now, so it does not follow an object that drives or
    // walks on.
    const eng::Vec3 at = object->mPosition;
    owner->PushAction<EActionThrowStone>(APM_APPEND, at, mStoneWaitTime);
    owner->PushAction<EActionWait>(APM_APPEND, ThrowPause());
    owner->SetAimTarget(object);
    if (person != nullptr) {
      // The injury is applied in this pass, while the throw has only been queued.
      person->AddInjury(IR_UNKNOWN, kStoneInjury, -1, true);
    } else {
      // The damage stimulus is plain damage for a vehicle on the ground.
      object->OnStimulus(kDamageStimulus, kStoneVehicleDamage, owner->GetId());
    }
    handled = true;
    // Stopping at the set target keeps its actions in the queue, because a further object would
    // replace them.
    if (isTarget) break;
  }
  if (!handled) owner->SetAimTarget(nullptr);
  return handled;
}

// Follows the same steps as ThrowStones but searches vehicles only. No damage is applied here: the
// value and the radius travel with the throw action.
bool PersonRoleGangster::ThrowMolotov() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (owner->mFleeLevel != 0) return true;
  if (IsBusyWith(*owner, {"EActionSwitchAnim", "EActionThrowMolotov", "EActionTurnTo", "EActionDrop", "EActionWait"},
                 false))
    return true;
  bool handled = false;
  for (Actor* actor : Collect(*owner, kThrowRange, AK_VEHICLE)) {
    auto* vehicle = dynamic_cast<EGenericObject*>(actor);
    if (vehicle == nullptr || CentreDistance(*owner, *vehicle) > kThrowRange) continue;
    const bool isTarget = mTargetId >= 0 && vehicle->GetId() == mTargetId;
    const int32_t type = vehicle->GetVehicleTypeId();
    if (vehicle->IsWrecked() || type == 303 || type == 411 || (vehicle->IsCivil() && !isTarget) || !CanSee(vehicle))
      continue;
    owner->PushAction<EActionTurnTo>(APM_REPLACE, vehicle, 0.0f);
    const eng::Vec3 at = vehicle->mPosition;
    owner->PushAction<EActionThrowMolotov>(APM_APPEND, at, kMolotovValue, throwing::kMolotovRadius, -1);
    owner->PushAction<EActionWait>(APM_APPEND, ThrowPause());
    owner->SetAimTarget(vehicle);
    handled = true;
    // As with stones, the walk ends at the set target so that no later vehicle replaces the throw
    // at it.
    if (isTarget) break;
  }
  if (!handled) owner->SetAimTarget(nullptr);
  return handled;
}

// ------------------------------------------------------------------------------------------
// Fist fight
// ------------------------------------------------------------------------------------------

bool PersonRoleGangster::Fistfight() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (owner->mFleeLevel != 0) return true;
  if (IsBusyWith(*owner,
                 {"EActionSwitchAnim", "EActionTurnTo", "EActionDrop", "EActionMove", "EActionFightPerson",
                  "EActionFindPath"},
                 true))
    return true;
  float radius = kFistfightRange;
  if (EMission* mission = RunningMission()) {
    const float range = mission->GetPersonRoleRange();
    // A mission range of -1 means that the mission sets none, and kFistfightRange stays in force.
    if (range != -1.0f) radius = range;
  }
  EPerson* best = nullptr;
  // The rank starts at kFistfightRange and not at radius. If the mission widens the search, beyond
  // that distance only the set target with its rank of 0 can still be chosen.
  float bestRank = kFistfightRange;
  for (Actor* actor : Collect(*owner, radius, AK_PERSON)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || person->mInjuryState >= 1 || person->mInWater) continue;
    const float distance = CentreDistance(*owner, *person);
    if (distance > radius || !CanSee(person) || !IsSquadOrTarget(*person, mTargetId)) continue;
    const float rank = mTargetId >= 0 && person->GetId() == mTargetId ? 0.0f : distance;
    if (rank < bestRank) {
      bestRank = rank;
      best = person;
    }
  }
  if (best == nullptr) {
    owner->SetAimTarget(nullptr);
    return false;
  }
  // The reach is measured between the edges, not the centres. Beyond it the gangster only walks
  // closer. The move blocks further calls through the busy list, and once it ends a later call
  // chooses again and may start the fight.
  if (owner->GetEdgeDistance2D(*best) > kFistReach) {
    owner->MoveToObject(APM_REPLACE, best, 36, 0, 50, 200);
  } else {
    owner->PushAction<EActionFightPerson>(APM_REPLACE, static_cast<EGenericObject*>(best), 0, 1.0f, 1);
  }
  owner->SetAimTarget(best);
  return true;
}
