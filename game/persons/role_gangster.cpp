// The gangster role: construction, the common pieces (sight, line of fire, target search, arming
// and shooting), the shooting behaviours, the civil behaviours, the reactions to being asked or
// shot at, the civilians' flight and the stored forms.
#include "game/persons/role_gangster.h"

#include <cmath>
#include <numbers>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "engine/profiling.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/fly_to.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/stream_bytes.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/role_gangster_internal.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

using gangsterimpl::CentreDistance;
using gangsterimpl::Collect;
using gangsterimpl::IsArmed;
using gangsterimpl::IsBusyWith;

namespace {

// Goes up once for each FirstHitOnLine call that passes its null checks, and nothing here resets
// it, so a reader compares two readings. It is a plain integer without synchronisation.
uint64_t gLineTraces = 0;

// Both numbers are compared with GetVehicleTypeId. IsCandidate leaves such vehicles alone unless
// one is the stored target.
constexpr int32_t kPoliceDrone = 303;
constexpr int32_t kFireDrone = 411;

bool IsDrone(int32_t type) { return type == kPoliceDrone || type == kFireDrone; }

// Radians from -pi to pi, measured from the x axis. A zero vector gives 0 and not an error.
float YawOf(float x, float y) { return std::atan2(y, x); }

// The person is healthy and still in the scene's hands.
bool IsAble(const EPerson& person) { return person.mInjuryState < 1; }

// The enterable house of a person, null for none and for other kinds.
const EGenericObject* HouseOf(const EGenericObject& object) { return object.GetOpenHouse(); }

}  // namespace

namespace gangsterimpl {

// Measured in three dimensions, so height counts. FindShootTarget ranks by GetEdgeDistance2D
// instead, and the two values must not be mixed.
float CentreDistance(const Actor& a, const Actor& b) {
  const eng::Vec4 ca = a.GetCenter();
  const eng::Vec4 cb = b.GetCenter();
  const float dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Returns a copy of the grid's results, so callers can loop over it while other code queries the
// grid. An empty vector can mean no scene, a grid in use or nothing found; callers treat these
// alike.
std::vector<Actor*> Collect(EGenericObject& around, float radius, uint32_t kinds) {
  std::vector<Actor*> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return found;
  SceneGrid& grid = scene->mGrid;
  // When the results are already marked as in use, no query is run at all, so the holder's list is
  // not replaced under it.
  if (grid.mResultsInUse) return found;
  if (!grid.FindObjectsNearObject(&around, radius, kinds)) return found;
  // The mark is held only while the list is copied. It is gone before the caller's loop starts, so
  // work done inside that loop may search again.
  grid.mResultsInUse = true;
  found = grid.GetResults();
  grid.mResultsInUse = false;
  return found;
}

// With an empty action list the answer is false even if timedFlag is asked for and mTimedFlag is
// set, because the list is tested first.
bool IsBusyWith(const EPerson& person, std::initializer_list<const char*> classes, bool timedFlag) {
  if (!person.HasActions()) return false;
  for (const char* name : classes)
    if (person.IsCurrentAction(name)) return true;
  if (timedFlag && person.mTimedFlag) return true;
  // A fist fight appears as an EActionNOP carrying the label "fistfight", compared without regard
  // to case. It counts as busy whatever classes the caller listed; a NOP with another label or
  // none does not.
  if (person.IsCurrentAction("EActionNOP")) {
    const EAction* head = person.GetCurrentAction();
    const char* label = head != nullptr ? head->GetLabel().GetText() : nullptr;
    if (label != nullptr && BLAnsiCompareNoCase(label, "fistfight") == 0) return true;
  }
  return false;
}

// With actionForce set, either of the equipment bits 4 and 16 (together 20) also counts as armed.
// ShootStep passes it for GB_ATTACK_ACTION_FORCE, while ShootBackAt does not.
bool IsArmed(const EPerson& person, bool actionForce) {
  const int32_t equipment = person.mEquipment;
  return (equipment & EQUIP_GUN) != 0 || (equipment & EQUIP_RIFLE) != 0 || (actionForce && (equipment & 20) != 0);
}

}  // namespace gangsterimpl

uint64_t GetGangsterLineTraceCount() { return gLineTraces; }

// ------------------------------------------------------------------------------------------
// Construction and behaviour
// ------------------------------------------------------------------------------------------

PersonRoleGangster::PersonRoleGangster(EPerson* owner) : PersonRoleInfo(PRT_GANGSTER, owner) {
  // In range units: 1.5 times the initial reaction range of 20 gives 30, or 1500 world units. It
  // is computed once and does not follow later changes of mReactionRange.
  mCivilsFleeRange = 1.5f * mReactionRange;
  // Goes through SetBehaviour and not a plain assignment, so that the owner's escape marker is set
  // along with the behaviour.
  SetBehaviour(GB_ATTACK_ACTION_FORCE);
}

// Stores any number unchecked, so callers must keep to the enum's range. Without an owner only the
// number is stored.
void PersonRoleGangster::SetBehaviour(int32_t behaviour) {
  mBehaviour = behaviour;
  if (mOwner != nullptr) mOwner->ShowEscapeMarker(behaviour != GB_CIVIL_ARMED && behaviour != GB_CIVIL_UNARMED);
}

// The base part is copied from any role. The rest follows only if the other role is a gangster
// too, and copying from itself stops after the base part.
void PersonRoleGangster::CopyFrom(const PersonRoleInfo& other) {
  PersonRoleInfo::CopyFrom(other);
  const auto* gangster = dynamic_cast<const PersonRoleGangster*>(&other);
  if (gangster == nullptr || gangster == this) return;
  mAlerted = gangster->mAlerted;
  mAlarmRaised = gangster->mAlarmRaised;
  mAttackNegotiators = gangster->mAttackNegotiators;
  mShotTimer = gangster->mShotTimer;
  mReactionRange = gangster->mReactionRange;
  mShootRange = gangster->mShootRange;
  mSpread = gangster->mSpread;
  mShootPower = gangster->mShootPower;
  mShootFreq = gangster->mShootFreq;
  mSightAngle = gangster->mSightAngle;
  mStoneWaitTime = gangster->mStoneWaitTime;
  mCivilsFleeRange = gangster->mCivilsFleeRange;
  mCivilsFlee = gangster->mCivilsFlee;
  mTargetId = gangster->mTargetId;
  // Assigned directly, so this line leaves the owner's escape marker as it is, unlike
  // SetBehaviour.
  mBehaviour = gangster->mBehaviour;
}

// ------------------------------------------------------------------------------------------
// Common pieces
// ------------------------------------------------------------------------------------------

namespace {

// The route finder's segment query between the two centres: true when nothing blocks it.
bool SegmentFree(const EGenericObject& from, const EGenericObject& to) {
  const ERouteFinder* finder = ERouteFinder::Get();
  // With no route finder there is nothing to test against, and the segment counts as free.
  if (finder == nullptr) return true;
  const eng::Vec4 a = from.GetCenter();
  const eng::Vec4 b = to.GetCenter();
  int32_t hitObject = -1;
  eng::Vec3 hitPoint{0.0f, 0.0f, 0.0f};
  // The query answers true when it meets an obstacle, hence the negation. The hit object and point
  // are required outputs that are not used here.
  return !finder->FindNearestIntersection({a.x, a.y, a.z}, {b.x, b.y, b.z}, PersonRoleGangster::kSightLayer, 0,
                                          PersonRoleGangster::kSightMask, &hitObject, &hitPoint, &from, &to);
}

}  // namespace

// Only x and y enter, so a height difference does not change the angle.
float GangsterSightDifference(const eng::Vec4& heading, const eng::Vec3& from, const eng::Vec3& to) {
  const float a = YawOf(heading.x, heading.y);
  const float b = YawOf(to.x - from.x, to.y - from.y);
  float d = std::fabs(a - b);
  const float pi = std::numbers::pi_v<float>;
  // Takes the short way round the circle. Yaws of 170 and -170 degrees differ by 340, which
  // becomes 360 - 340 = 20.
  if (d > pi) d = 2.0f * pi - d;
  return d * 180.0f / pi;
}

bool PersonRoleGangster::CanSee(EGenericObject* object) const {
  if (object == nullptr || mOwner == nullptr) return false;
  const eng::Vec4 target = object->GetCenter();
  const eng::Vec4 own = mOwner->GetCenter();
  const float difference =
      GangsterSightDifference(mOwner->GetSideAxis(), {own.x, own.y, own.z}, {target.x, target.y, target.z});
  // Half the sight angle lies to either side and the limit itself is excluded: with 90 degrees a
  // target at 44 passes and one at 45 does not. The angle is tested first, which spares the
  // segment query for targets outside it.
  if (!(mSightAngle * 0.5f > difference)) return false;
  return SegmentFree(*mOwner, *object);
}

bool PersonRoleGangster::MayAttack(EPerson* person) const {
  if (person == nullptr) return false;
  return mAttackNegotiators != 0 || !person->HasCommand("Negotiate");
}

// Callers compare the result with their target: anything else, including null, means the line of
// fire is not clear. It changes both objects' trace accuracy for the duration of the trace, so it
// is not a pure query.
EGenericObject* PersonRoleGangster::FirstHitOnLine(EGenericObject* from, EGenericObject* to) {
  EScene* scene = EScene::Get();
  if (from == nullptr || to == nullptr || scene == nullptr) return nullptr;
  ++gLineTraces;
  const eng::Vec4 a = from->GetCenter();
  const eng::Vec4 b = to->GetCenter();
  const eng::Vec3 start{a.x, a.y, a.z};
  // The end lies twice as far as the target's centre, so the line runs on through the target and
  // does not stop inside it. With centres at x 0 and 100 it ends at 200.
  const eng::Vec3 end{a.x + 2.0f * (b.x - a.x), a.y + 2.0f * (b.y - a.y), a.z + 2.0f * (b.z - a.z)};
  // The shooter's own entity is left out of the trace; the target is traced as a person is.
  const int fromAccuracy = from->mTraceAccuracy;
  // Both old values are saved before either is changed and put back in reverse order, so the
  // result is right even if both pointers name the same object.
  const int toAccuracy = to->mTraceAccuracy;
  from->mTraceAccuracy = 0;
  to->mTraceAccuracy = 2;
  SceneWorld::EntityHit hit;
  const bool found = GetSceneWorld().TraceEntity(start, end, -1, hit);
  // Restored before the result is examined, so that the early return below cannot leave either
  // object with the temporary accuracy.
  to->mTraceAccuracy = toAccuracy;
  from->mTraceAccuracy = fromAccuracy;
  if (!found || hit.entity == nullptr) return nullptr;
  return scene->FindObjectByEntity(hit.entity);
}

// Replaces the first queued action and appends the rest, giving shoot and wait, or equip, shoot
// and wait. The order matters: a replace later in the sequence would discard what was queued
// before it.
bool PersonRoleGangster::ArmAndShoot(EGenericObject* target, bool actionForce) {
  EPerson* owner = mOwner;
  if (owner == nullptr || target == nullptr) return false;
  if (IsArmed(*owner, actionForce)) {
    owner->PushAction<EActionShoot>(APM_REPLACE, target, -1);
    // ShootStep counts this down and leaves the running shot alone until it reaches zero. The
    // unarmed branch sets 4 instead of 3, as weapon drawing comes first.
    mShotTimer = 3.0f;
  } else {
    owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1);
    owner->PushAction<EActionShoot>(APM_APPEND, target, -1);
    mShotTimer = 4.0f;
  }
  owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
  return true;
}

bool PersonRoleGangster::IsCandidate(int32_t behaviour, Actor* actor) {
  EPerson* owner = mOwner;
  // Slightly tighter than the radius FindShootTarget collects with: a shoot range of 18 gives 900
  // for the search but 890 here. This limit applies to centre distances.
  const float range = mShootRange * kRangeUnit - 10.0f;
  if (actor == nullptr || actor == owner) return false;
  auto* object = dynamic_cast<EGenericObject*>(actor);
  if (object == nullptr) return false;
  // An id of -1 means that no target is set, so negative ids are ruled out before comparing. For
  // several behaviours the stored target qualifies whatever its role.
  const bool isTarget = mTargetId >= 0 && object->GetId() == mTargetId;
  if (actor->GetKind() == AK_PERSON) {
    auto* person = ToPerson(actor);
    // Both must be in the same house or both outside, where HouseOf gives null for each. Nobody is
    // shot at through the wall of an enterable house.
    if (person == nullptr || !IsAble(*person) || CentreDistance(*owner, *person) > range ||
        HouseOf(*person) != HouseOf(*owner))
      return false;
    const int role = person->GetRoleType();
    switch (behaviour) {
      case GB_ATTACK_ALL:
        return (role == PRT_SQUAD || role == PRT_CIVILIAN || isTarget) && CanSee(person);
      case GB_ATTACK_ACTION_FORCE:
      case GB_GUARD_PASSAGE:
        return (role == PRT_SQUAD || isTarget) && CanSee(person) && MayAttack(person);
      case GB_ATTACK_SQUAD_SMART:
        // The engine trace stands last in the chain, so it runs only for persons who passed the
        // role, sight and negotiator tests.
        return (role == PRT_SQUAD || isTarget) && CanSee(person) && MayAttack(person) &&
               FirstHitOnLine(owner, person) == person;
      case GB_ATTACK_ALL_SMART:
        return isTarget && CanSee(person) && MayAttack(person) && FirstHitOnLine(owner, person) == person;
      case GB_ATTACK_ALL_PERSONS:
        // With a stored target only that person qualifies; without one, any person who is not an
        // animal goes on to the tests below.
        if (person->IsAnimal() || (mTargetId >= 0 && !isTarget)) return false;
        return CanSee(person) && MayAttack(person) && FirstHitOnLine(owner, person) == person;
      case GB_ATTACK_PERSONS_NO_GANGSTER: {
        if (role == PRT_GANGSTER) return false;
        EMission* mission = RunningMission();
        // A running mission can veto the attack. With no mission running there is no veto.
        if (mission != nullptr && !mission->MayGangsterAttack(owner, person)) return false;
        // Uses SegmentFree and not CanSee, so the sight angle plays no part: a person behind the
        // gangster can be chosen as long as the way between them is free.
        return SegmentFree(*owner, *person) && MayAttack(person) && FirstHitOnLine(owner, person) == person;
      }
      default:
        return false;
    }
  }
  // Vehicles.
  if (behaviour == GB_ATTACK_ALL_PERSONS || behaviour == GB_ATTACK_PERSONS_NO_GANGSTER) return false;
  // A gangster inside an enterable house takes no vehicle as a target, and wrecks and smoking
  // vehicles are left alone.
  if (object->IsWrecked() || object->IsSmokingVehicle() || CentreDistance(*owner, *object) > range ||
      HouseOf(*owner) != nullptr)
    return false;
  const int32_t type = object->GetVehicleTypeId();
  if (IsHelicopterType(type) && !object->IsHelicopterOnGround() && !isTarget) return false;
  // Being the stored target lifts this exclusion only for GB_ATTACK_ALL and GB_ATTACK_ALL_SMART,
  // as the other vehicle cases below refuse drones again.
  if (IsDrone(type) && !isTarget) return false;
  switch (behaviour) {
    case GB_ATTACK_ALL:
      return CanSee(object);
    case GB_ATTACK_ACTION_FORCE:
      // Needs neither sight nor a clear line, only distance. With the default shoot range,
      // vehicles from 250 to 890 units away qualify.
      return !object->IsCivil() && !IsDrone(type) && CentreDistance(*owner, *object) >= kActionForceMinVehicleDistance;
    case GB_GUARD_PASSAGE:
      return !object->IsCivil() && !IsDrone(type);
    case GB_ATTACK_SQUAD_SMART:
      return !object->IsCivil() && !IsDrone(type) && FirstHitOnLine(owner, object) == object;
    case GB_ATTACK_ALL_SMART:
      return CanSee(object) && FirstHitOnLine(owner, object) == object;
    default:
      return false;
  }
}

EGenericObject* PersonRoleGangster::FindShootTarget(int32_t behaviour) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return nullptr;
  const bool personsOnly = behaviour == GB_ATTACK_ALL_PERSONS || behaviour == GB_ATTACK_PERSONS_NO_GANGSTER;
  const uint32_t kinds = personsOnly ? AK_PERSON : (AK_PERSON | AK_VEHICLE);
  EGenericObject* best = nullptr;
  float bestRank = 1e30f;
  for (Actor* actor : Collect(*owner, mShootRange * kRangeUnit, kinds)) {
    if (!IsCandidate(behaviour, actor)) continue;
    auto* object = dynamic_cast<EGenericObject*>(actor);
    // The stored target ranks 0 and the others by their edge distance, so it is preferred to
    // nearer candidates. The strict comparison below keeps the first one found on a tie.
    const float rank = mTargetId >= 0 && object->GetId() == mTargetId ? 0.0f : owner->GetEdgeDistance2D(*object);
    if (rank < bestRank) {
      bestRank = rank;
      best = object;
    }
  }
  return best;
}

// ------------------------------------------------------------------------------------------
// Shooting behaviours
// ------------------------------------------------------------------------------------------

void PersonRoleGangster::UpdateHostageAnimation(bool targetFound) {
  EPerson* owner = mOwner;
  // The hostage is whoever the owner is linked to at this moment. Without one the call does
  // nothing.
  EPerson* hostage = owner != nullptr ? personimpl::FindScenePerson(owner->mLinkedPersonId) : nullptr;
  if (hostage == nullptr) return;
  const BLString& current = hostage->mAnimationName;
  const char* name = current.GetText() != nullptr ? current.GetText() : "";
  if (targetFound) {
    // One step per call: any other animation goes to hostage_down, that one to hostage_kneel, and
    // kneeling stays. Once no target is found, only a kneeling hostage is told to get up.
    if (BLAnsiCompareNoCase(name, "hostage_down") == 0) {
      hostage->PlayAnimation("hostage_kneel");
    } else if (BLAnsiCompareNoCase(name, "hostage_kneel") != 0) {
      hostage->PlayAnimation("hostage_down");
    }
  } else if (BLAnsiCompareNoCase(name, "hostage_kneel") == 0) {
    hostage->PlayAnimation("hostage_up");
  }
}

void PersonRoleGangster::WalkPath(bool escapeAllowed) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return;
  // The escape path needs both the caller's permission and an active escape. An empty path name
  // leaves the person's movement unchanged.
  const BLWString& name = escapeAllowed && IsEscaping() ? owner->mEscapePath : owner->mStandardPath;
  if (!name.IsEmpty()) owner->SetPathByNameW(name.GetText(), true, 0.0f);
}

bool PersonRoleGangster::ShootStep(int32_t behaviour) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  // Runs on every call, before the busy tests, and may go below zero; the tests only ask whether
  // it is above zero.
  mShotTimer -= TickLength();
  // The smart behaviours demand a clear line of fire from persons they pick, so they also check it
  // again during a shot.
  const bool smart = behaviour == GB_ATTACK_SQUAD_SMART || behaviour == GB_ATTACK_ALL_SMART ||
                     behaviour == GB_ATTACK_ALL_PERSONS || behaviour == GB_ATTACK_PERSONS_NO_GANGSTER;
  if (smart) {
    // A shot whose line of fire closed is given up.
    if (owner->HasActions() && owner->IsCurrentAction("EActionShoot") && mShotTimer <= 0.0f) {
      EScene* scene = EScene::Get();
      EGenericObject* aimed = scene != nullptr && owner->mAimTarget >= 0 ? scene->FindGenericObject(owner->mAimTarget) : nullptr;
      // Reached only once the timer has run out, so no trace is spent while the shot is protected.
      // A target that is gone from the scene does not end the shot here.
      if (aimed != nullptr && FirstHitOnLine(owner, aimed) != aimed) {
        // Emptying the list lets the code below search for another target in the same tick, or
        // send the gangster back to his path.
        owner->GetActionList().StopAll(true);
        owner->GetActionList().Clear();
        mShotTimer = 0.0f;
      }
    }
    // A shot still running after its timer no longer counts as busy, so the search below can
    // replace it with a new one.
    const bool shooting = mShotTimer > 0.0f && owner->HasActions() && owner->IsCurrentAction("EActionShoot");
    if (shooting || IsBusyWith(*owner, {"EActionSwitchAnim", "EActionEquipWeapon"}, false)) return true;
  } else {
    const bool shooting = mShotTimer > 0.0f && owner->HasActions() && owner->IsCurrentAction("EActionShoot");
    if (shooting) return true;
    if (behaviour == GB_ATTACK_ACTION_FORCE) {
      if (IsBusyWith(*owner, {"EActionSwitchAnim", "EActionEquipWeapon", "EActionTurnTo", "EActionThrowMolotov"}, true))
        return true;
    } else if (IsBusyWith(*owner, {"EActionSwitchAnim", "EActionEquipWeapon"}, true)) {
      return true;
    }
  }
  EGenericObject* target = FindShootTarget(behaviour);
  if (target != nullptr) {
    if (behaviour == GB_ATTACK_ACTION_FORCE) UpdateHostageAnimation(true);
    ArmAndShoot(target, behaviour == GB_ATTACK_ACTION_FORCE);
    // The behaviours other than these two stop walking to shoot. GB_ATTACK_ACTION_FORCE and
    // GB_GUARD_PASSAGE keep their path.
    if (behaviour != GB_ATTACK_ACTION_FORCE && behaviour != GB_GUARD_PASSAGE) {
      owner->PlayIdleAnim();
      owner->SetPath(nullptr, true, 0.0f, false);
    }
    // The smart branch above reads this back through mAimTarget to learn whom the running shot is
    // meant for.
    owner->SetAimTarget(target);
    return true;
  }
  owner->SetAimTarget(nullptr);
  if (behaviour == GB_ATTACK_ACTION_FORCE) UpdateHostageAnimation(false);
  // Asks the list afresh. When a blocked shot was cleared above, Step's own busy value still dates
  // from before, so this is the call that resumes the walk in that tick.
  if (behaviour != GB_GUARD_PASSAGE && !owner->HasActions()) WalkPath(true);
  return false;
}

// ------------------------------------------------------------------------------------------
// Civil behaviours and reactions
// ------------------------------------------------------------------------------------------

bool PersonRoleGangster::CivilArmed() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (IsBusyWith(*owner, {"EActionEquipWeapon", "EActionShoot", "EActionNOP"}, false)) return true;
  // StartEscape turns an armed civilian into GB_ATTACK_ACTION_FORCE, so from the next tick on Step
  // takes the shooting branch and not this one.
  if (mAlerted != 0) owner->StartEscape();
  return false;
}

bool PersonRoleGangster::CivilUnarmed() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (mAlerted != 0) owner->StartEscape();
  return false;
}

// Tests neither pointer, so callers must have checked both. It leaves mShotTimer alone, unlike
// ArmAndShoot.
void PersonRoleGangster::ShootBackAt(EPerson* other) {
  EPerson* owner = mOwner;
  if (IsArmed(*owner, false)) {
    owner->PushAction<EActionShoot>(APM_REPLACE, static_cast<EGenericObject*>(other), -1);
  } else {
    owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1);
    owner->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(other), -1);
  }
  owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
}

bool PersonRoleGangster::OnAsked(EPerson* asker) {
  if (mOwner != nullptr && asker != nullptr && mBehaviour == GB_CIVIL_ARMED) ShootBackAt(asker);
  // Set even without an asker and for every behaviour. For the two civil behaviours it is what
  // makes a later step start the escape.
  mAlerted = 1;
  return true;
}

bool PersonRoleGangster::OnShotAt(EPerson* shooter) {
  EPerson* owner = mOwner;
  if (owner == nullptr || shooter == nullptr || shooter->GetRoleType() != PRT_SQUAD) return true;
  // Someone injured, in a vehicle, linked or under mTimedFlag cannot shoot back and falls to the
  // turning branch instead.
  const bool able = IsAble(*owner) && owner->GetVehicleId() < 0 && !owner->IsLinked() && !owner->mTimedFlag;
  // Return fire is given only while not yet alerted, so repeated shots do not restart the action
  // list each time. An already alerted gangster at most turns towards a shooter he cannot see.
  if (mBehaviour == GB_CIVIL_ARMED && mAlerted == 0 && able) {
    ShootBackAt(shooter);
  } else if (!CanSee(shooter)) {
    owner->PushAction<EActionTurnTo>(APM_REPLACE, static_cast<EGenericObject*>(shooter), 1.0f);
  }
  // Must come after the test above, which reads the old value; set earlier, it would keep an armed
  // civilian from firing back.
  mAlerted = 1;
  return true;
}

// ------------------------------------------------------------------------------------------
// The tick
// ------------------------------------------------------------------------------------------

void PersonRoleGangster::Update() { Step(); }

bool PersonRoleGangster::Step() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  if (owner->mInjuryState >= 1 || owner->GetVehicleId() >= 0 || owner->IsLinked() || owner->mTimedFlag) return false;
  // Taken before the behaviour runs, because its step may queue or clear actions. The calming test
  // below needs the state at the start of the tick.
  const bool busy = owner->HasActions();
  // Whether the behaviour's own step acted this tick; a gangster who did nothing and has nothing
  // queued calms down.
  bool acted = false;
  switch (mBehaviour) {
    case GB_ATTACK_ALL:
    case GB_ATTACK_ACTION_FORCE:
    case GB_ATTACK_SQUAD_SMART:
    case GB_ATTACK_ALL_SMART:
    case GB_ATTACK_ALL_PERSONS:
    case GB_ATTACK_PERSONS_NO_GANGSTER:
    case GB_GUARD_PASSAGE:
      acted = ShootStep(mBehaviour);
      if (!acted && !busy) WalkPath(mBehaviour != GB_GUARD_PASSAGE);
      break;
    case GB_GUARD_HOSTAGE:
      acted = GuardHostage();
      break;
    case GB_THROW_STONES:
      acted = ThrowStones();
      break;
    case GB_FISTFIGHT:
      acted = Fistfight();
      break;
    case GB_THROW_MOLOTOV:
      acted = ThrowMolotov();
      break;
    case GB_CIVIL_ARMED:
      acted = CivilArmed();
      break;
    case GB_CIVIL_UNARMED:
      // Its result is dropped and acted stays false, so an alerted civilian with no actions starts
      // the escape and is calmed in the same tick. The escape goes on, as it is kept apart from
      // mAlerted.
      CivilUnarmed();
      break;
    default:
      acted = true;  // no behaviour of its own: the alarm stays as it is
      break;
  }
  if (!acted && !busy) mAlerted = 0;
  if (IsEscaping() && owner->mPath != nullptr) GoToWaitingPoint(5);
  FrightenCivilians();
  return true;
}

void PersonRoleGangster::FrightenCivilians() {
  EPerson* owner = mOwner;
  if (owner == nullptr || mCivilsFlee == 0 || mBehaviour == GB_CIVIL_ARMED || mBehaviour == GB_CIVIL_UNARMED ||
      !(mCivilsFleeRange > 0.0f))
    return;
  // Range units become world units here: 30 gives 1500.
  const float reach = mCivilsFleeRange * kRangeUnit;
  for (Actor* actor : Collect(*owner, reach, AK_PERSON)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || person->GetRoleType() != PRT_CIVILIAN || person->IsCivilianBehaviour2())
      continue;
    const float distance = CentreDistance(*owner, *person);
    // The grid's hits are measured again between centres, which also keeps the strength passed
    // below from exceeding 100.
    if (distance > reach) continue;
    // The value grows with distance: at 750 of 1500 units it is 50, and close to the gangster it
    // nears 0.
    person->OnStimulus(kFleeStimulus, distance * 100.0f / reach, owner->GetId());
  }
}

// ------------------------------------------------------------------------------------------
// Escape
// ------------------------------------------------------------------------------------------

void EPerson::StartEscape() {
  PersonRoleInfo* role = GetRole();
  // A second call ends here, so callers such as the civil steps may call this on every tick
  // without changing the behaviour twice.
  if (role == nullptr || role->IsEscaping()) return;
  SetEscaping(true, true, true);
  if (GetRoleType() != PRT_GANGSTER) return;
  // The role type was tested just above, which is what makes the unchecked cast valid.
  auto* gangster = static_cast<PersonRoleGangster*>(role);
  // These two behaviours have no shooting step while escaping, so they become shooting ones.
  // SetBehaviour also brings the marker into line, which an armed civilian did not show.
  if (gangster->GetBehaviour() == GB_GUARD_HOSTAGE) {
    gangster->SetBehaviour(GB_ATTACK_ALL);
  } else if (gangster->GetBehaviour() == GB_CIVIL_ARMED) {
    gangster->SetBehaviour(GB_ATTACK_ACTION_FORCE);
  }
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool PersonRoleGangster::WriteToStream(BLFile* file) {
  if (!PersonRoleInfo::WriteToStream(file)) return false;
  // Order and sizes are the record format and must match ReadFromStream. The flee range comes last
  // and is always written, so such a record has to be read with version 257 or later.
  return WriteStreamBytes(file, &mReactionRange, sizeof(float)) && WriteStreamBytes(file, &mShootRange, sizeof(float)) &&
         WriteStreamBytes(file, &mSpread, sizeof(float)) && WriteStreamBytes(file, &mShootPower, sizeof(float)) &&
         WriteStreamBytes(file, &mShootFreq, sizeof(int32_t)) && WriteStreamBytes(file, &mSightAngle, sizeof(float)) &&
         WriteStreamBytes(file, &mBehaviour, sizeof(int32_t)) &&
         WriteStreamBytes(file, &mCivilsFleeRange, sizeof(float));
}

bool PersonRoleGangster::ReadFromStream(BLFile* file, uint32_t version) {
  eng::ProfileScope profile("PersonRoleGangster");
  if (!PersonRoleInfo::ReadFromStream(file, version)) return false;
  // Values are read into locals, so a short record leaves this class's own fields untouched,
  // though the base part has been read by then. flee starts from the present value, which older
  // records then keep.
  float reaction = 0.0f, shootRange = 0.0f, spread = 0.0f, power = 0.0f, sight = 0.0f, flee = mCivilsFleeRange;
  int32_t freq = 0, behaviour = 0;
  if (!ReadStreamBytes(file, &reaction, sizeof(float)) || !ReadStreamBytes(file, &shootRange, sizeof(float)) ||
      !ReadStreamBytes(file, &spread, sizeof(float)) || !ReadStreamBytes(file, &power, sizeof(float)) ||
      !ReadStreamBytes(file, &freq, sizeof(int32_t)) || !ReadStreamBytes(file, &sight, sizeof(float)) ||
      !ReadStreamBytes(file, &behaviour, sizeof(int32_t)))
    return false;
  if (version >= kFleeRangeVersion && !ReadStreamBytes(file, &flee, sizeof(float))) return false;
  mReactionRange = reaction;
  mShootRange = shootRange;
  mSpread = spread;
  mShootPower = power;
  mShootFreq = freq;
  mSightAngle = sight;
  // A number outside the behaviours would select nothing: it reads as "Do Nothing".
  mBehaviour = behaviour >= 0 && behaviour <= GB_DO_NOTHING ? behaviour : GB_DO_NOTHING;
  mCivilsFleeRange = flee;
  return true;
}

bool PersonRoleGangster::SerializeTo(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeTo(archive)) return false;
  // Besides the tuning values this form holds the running state: alarm flags, timers and the
  // target id, which WriteToStream leaves out. SerializeFrom must read in the same order.
  archive.WriteFloat(mReactionRange);
  archive.WriteFloat(mShootRange);
  archive.WriteFloat(mSpread);
  archive.WriteFloat(mShootPower);
  archive.WriteInt32(mShootFreq);
  archive.WriteFloat(mSightAngle);
  archive.WriteInt32(mBehaviour);
  archive.WriteBool(mAlerted != 0);
  archive.WriteBool(mAlarmRaised != 0);
  archive.WriteFloat(mStoneWaitTime);
  archive.WriteFloat(mShotTimer);
  archive.WriteBool(mAttackNegotiators != 0);
  archive.WriteFloat(mCivilsFleeRange);
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mCivilsFlee != 0);
  // The single writes are not checked; the archive remembers a failure and is asked once at the
  // end.
  return !archive.HasFailed();
}

bool PersonRoleGangster::SerializeFrom(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeFrom(archive)) return false;
  float reaction = 0.0f, shootRange = 0.0f, spread = 0.0f, power = 0.0f, sight = 0.0f, stoneWait = 0.0f,
        shotTimer = 0.0f, flee = 0.0f;
  int32_t freq = 0, behaviour = 0, target = -1;
  bool alerted = false, alarm = false, negotiators = false, civilsFlee = false;
  archive.ReadFloat(reaction);
  archive.ReadFloat(shootRange);
  archive.ReadFloat(spread);
  archive.ReadFloat(power);
  archive.ReadInt32(freq);
  archive.ReadFloat(sight);
  archive.ReadInt32(behaviour);
  archive.ReadBool(alerted);
  archive.ReadBool(alarm);
  archive.ReadFloat(stoneWait);
  archive.ReadFloat(shotTimer);
  archive.ReadBool(negotiators);
  archive.ReadFloat(flee);
  archive.ReadInt32(target);
  archive.ReadBool(civilsFlee);
  // One test covers all the reads above, before any field is changed. A behaviour outside 0 to 13
  // fails the load here, whereas ReadFromStream turns it into GB_DO_NOTHING.
  if (archive.HasFailed() || behaviour < 0 || behaviour > GB_DO_NOTHING) return false;
  mReactionRange = reaction;
  mShootRange = shootRange;
  mSpread = spread;
  mShootPower = power;
  mShootFreq = freq;
  mSightAngle = sight;
  mAlerted = alerted ? 1 : 0;
  mAlarmRaised = alarm ? 1 : 0;
  mStoneWaitTime = stoneWait;
  mShotTimer = shotTimer;
  mAttackNegotiators = negotiators ? 1 : 0;
  mCivilsFleeRange = flee;
  mTargetId = target;
  mCivilsFlee = civilsFlee ? 1 : 0;
  // Goes through SetBehaviour so that the owner's escape marker fits the loaded behaviour.
  SetBehaviour(behaviour);
  return true;
}
