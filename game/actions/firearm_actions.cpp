// Shooting with the gun, the rifle and the machine gun, and the scripted rocket launch.
#include "game/actions/firearm_actions.h"

#include <algorithm>
#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "baselib/utility.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_reading.h"
#include "game/actions/anim_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_harm.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "physics/physics_entity.h"

namespace {

// The line-of-fire query: the route finder's layer and the object kinds that block a bullet
// (objects, houses, vehicles, persons, virtual objects, enterable houses).
constexpr int32_t kLineOfFireLayer = 16;
constexpr uint32_t kLineOfFireKinds = 8286;

// Drops the fourth component so that the centre can go straight into Vec3 arithmetic and the
// traces.
eng::Vec3 CentreOf(const EGenericObject& object) {
  const eng::Vec4 centre = object.GetCenter();
  return {centre.x, centre.y, centre.z};
}

// The actions here keep object ids and resolve them again at each use, because an object can be
// gone by a later tick. A negative id and a missing scene both give null, so callers need only one
// check.
EGenericObject* FindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

bool IsSquad(const EGenericObject& object) { return object.GetRoleType() == PRT_SQUAD; }

// The shooter's rotation turned half round about the vertical axis: effects that face back
// towards the shooter.
eng::Mat3 TurnedRound(const eng::Mat3& rotation) { return rotation * eng::RotationZ(eng::kPi); }

// A target that no longer needs shooting.
bool IsDown(const EGenericObject& target) {
  // A person counts as down from injury state 1 on, and also while inside a container, even if
  // unhurt.
  if (target.GetKind() == AK_PERSON) {
    const auto* person = dynamic_cast<const EPerson*>(&target);
    return target.GetInjuryState() >= 1 || (person != nullptr && person->IsInContainer());
  }
  // Objects that are neither persons nor vehicles are never down, so shooting at them ends through
  // one of the other checks in Update or in the weapon steps.
  if (target.GetKind() != AK_VEHICLE) return false;
  const auto* vehicle = dynamic_cast<const EVehicle*>(&target);
  if (target.IsWrecked() || (vehicle != nullptr && vehicle->mRemoveAfterExplosion)) return true;
  const int type = target.GetVehicleTypeCode();
  if (type == firearms::kFirePlaneType) return true;
  // A helicopter type counts as down while it is in the air and becomes a valid target again once
  // it stands on the ground.
  const bool helicopter = type == 16 || type == 22 || type == 29 || type == 102;
  return helicopter && !target.IsHelicopterOnGround();
}

// Without a running mission every shot is allowed. A null point is handed on as null, which is how
// a shot without a hit is reported. A refusal makes the weapon step return AR_FINISHED at the end
// of the same tick.
bool MissionAllowsShot(EGenericObject& shooter, EGenericObject* hit, const eng::Vec3* point) {
  EMission* mission = RunningMission();
  if (mission == nullptr) return true;
  if (point == nullptr) return mission->IsShotAllowed(&shooter, hit, nullptr);
  const eng::Vec4 at{point->x, point->y, point->z, 1.0f};
  return mission->IsShotAllowed(&shooter, hit, &at);
}

// A second question, separate from whether the shot is allowed: the bullet may be permitted and
// still do a person no harm. The rifle asks it before hurting or killing a person.
bool MissionLetsShotHurt(EGenericObject& shooter, EGenericObject& victim) {
  EMission* mission = RunningMission();
  return mission == nullptr || mission->IsShotEffective(&shooter, &victim);
}

// The target person's role hears of the attack (it may shoot back or turn).
void TellAttacked(EPerson& shooter, EGenericObject& target) {
  // Callers pass the target that was aimed at, not the object that was hit, so the target's role
  // hears of a miss as well.
  EPerson* victim = ToPerson(&target);
  if (victim != nullptr && victim->GetRole() != nullptr) victim->GetRole()->OnShotAt(&shooter);
}

// With no scene, or with a boundary polygon that has no points, nothing counts as outside and
// shooting is not limited.
bool OutsideOuterBoundary(const EGenericObject& target) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const Polygon& outer = scene->mMapOuterBoundaries;
  return outer.GetPointCount() > 0 && !outer.Contains(target.mPosition.x, target.mPosition.y);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionShoot

EActionShoot::EActionShoot()
    : mSpread(zq_shooter_spread.GetFloat()),
      mRange(zq_shooter_range.GetFloat()),
      mPower(zq_shooter_power.GetFloat()),
      mForce(firearms::kForcePerPower * zq_shooter_power.GetFloat()),
      mShotInterval(zq_shooter_idletime.GetFloat()),
      mApproachRange(zq_shooter_range.GetFloat()) {
  // The impact effects are bound to their slots once and stopped at once, so nothing shows before
  // a hit. The muzzle flash is left out because its effect depends on the weapon and is given with
  // each shot. A slot that yields no effect is skipped.
  for (auto [slot, name] : {std::pair{&mBloodSplash, firearms::kBloodSplash},
                            std::pair{&mImpact, firearms::kBulletImpact},
                            std::pair{&mSecondImpact, firearms::kMachineGunImpact}}) {
    if (ParticleEffect* effect = slot->Use(name)) effect->Stop();
  }
}

EActionShoot::~EActionShoot() = default;

// Values are settled in three layers: the console defaults from the constructor, then a gangster's
// own role values, then a positive power argument. The last one replaces mPower only, and mForce
// keeps the value from the earlier layers.
bool EActionShoot::Init(EGenericObject* owner, EGenericObject* target, int32_t power) {
  // Only persons carry firearms; a target is needed to aim at.
  auto* shooter = dynamic_cast<EPerson*>(owner);
  if (shooter == nullptr || target == nullptr) return false;
  if (!SetOwner(owner)) return false;
  mTargetId = target->GetId();
  // A timer that is not zero holds back the first shot, since ShotDue fires only at zero or past
  // the interval. With an interval of 1.0 the first shot comes once a little over 0.9 of tick time
  // has been added.
  mTimer = 0.1f;
  mFirstUpdate = true;
  if (shooter->GetRoleType() == PRT_GANGSTER) {
    if (const auto* role = dynamic_cast<const PersonRoleGangster*>(shooter->GetRole())) {
      mSpread = role->mSpread;
      mRange = role->mShootRange * firearms::kGangsterRangeStep;
      mPower = role->mShootPower;
      // A gangster's push is capped, while the console default is not. mApproachRange keeps its
      // console value here, as only squad shooters act on it.
      mForce = std::min(role->mShootPower * firearms::kForcePerPower, firearms::kMaxGangsterForce);
      // The role holds the interval in thousandths, so 1500 becomes 1.5, and a larger value means
      // slower fire.
      mShotInterval = static_cast<float>(role->mShootFreq) * 0.001f;
    }
    // Remembers that the fight began with both in the same open house. Update then ends the action
    // as soon as the two values differ, so a gangster does not go on shooting at someone who has
    // left.
    if (target->GetKind() == AK_PERSON && target->GetOpenHouse() == shooter->GetOpenHouse()) mSameHouse = true;
  }
  if (power > 0) mPower = static_cast<float>(power);
  return true;
}

// The range, power and force go out as pointers to the members, so the receiver sees the live
// values and may use them only while this action exists.
EActionInfo& EActionShoot::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetPointer(2, &mRange);
  out.SetPointer(3, &mPower);
  out.SetPointer(4, &mForce);
  return out;
}

// The slots are numbered in the order in which the effects are archived; any other number gives
// null.
ParticleEffect* EActionShoot::GetEffect(int slot) const {
  switch (slot) {
    case 0: return mMuzzleFlash.Get();
    case 1: return mBloodSplash.Get();
    case 2: return mImpact.Get();
    case 3: return mSecondImpact.Get();
    default: return nullptr;
  }
}

// Fires in the tick in which the timer has passed the interval, and resets it. The caller must add
// the tick length afterwards, or the next call would fire again. With an interval of 0.5 and ticks
// of 0.2 the timer runs 0, 0.2, 0.4, 0.6 and is then reset, so shots are three ticks apart and the
// leftover 0.1 is dropped.
bool EActionShoot::ShotDue() {
  if (mTimer > mShotInterval) mTimer = 0.0f;
  return mTimer == 0.0f;
}

// Runs the checks common to all weapons, then hands over to the step for the weapon held. A target
// that is missing or hidden fails the action, while one that is down ends it normally.
EActionResult EActionShoot::Update() {
  auto* shooter = dynamic_cast<EPerson*>(mOwner);
  if (shooter == nullptr) return AR_FAILED;
  // A sharp shooter's shot is out: it stays in position for its idle time.
  if (mFinishing) {
    // This branch comes before the target is looked up, so the pose is held even if the shot has
    // removed the target. It waits for the animation, the idle time and the muzzle flash,
    // whichever takes longest.
    const bool busy = RestPose(*shooter);
    const ParticleEffect* flash = mMuzzleFlash.Get();
    if (busy || mTimer < zq_sharpshooter_idletime.GetFloat() || (flash != nullptr && !flash->IsFinished())) {
      mTimer += TickLength();
      return AR_RUNNING;
    }
    return AR_FINISHED;
  }
  EScene* scene = EScene::Get();
  EGenericObject* target = FindObject(mTargetId);
  if (target == nullptr || scene == nullptr || target->IsHidden() || EGenericObject::IsObjectHidden(*target))
    return AR_FAILED;
  // Squad members may shoot only at objects flagged as shootable; other shooters are not bound by
  // the flag.
  if (IsSquad(*shooter) && (target->mFlags & OF_SHOOTABLE) == 0) return AR_FAILED;
  if (!scene->IsInsideMapBoundary(target->mPosition.x, target->mPosition.y)) return AR_FAILED;
  // RestPose returns true while a shot animation is still running, so the action stays alive until
  // it has played out and ends in a resting pose.
  if (IsDown(*target)) return RestPose(*shooter) ? AR_RUNNING : AR_FINISHED;
  if (mSameHouse && target->GetKind() == AK_PERSON && target->GetOpenHouse() != shooter->GetOpenHouse())
    return AR_FINISHED;
  // The equipment is read on each tick, so a change of weapon switches the step within the same
  // action, and anything that is not a firearm fails it.
  switch (shooter->GetEquipment()) {
    case firearms::kGun: return GunStep(*shooter, *target);
    case firearms::kRifle: return RifleStep(*shooter, *target);
    case firearms::kMachineGun: return MachineGunStep(*shooter, *target);
    default: return AR_FAILED;
  }
}

// Returns true while the rifle or pistol shot animation is unfinished and touches nothing then.
// Otherwise it chooses the pose that fits the shooter and returns false, which tells the caller
// that it may finish.
bool EActionShoot::RestPose(EPerson& shooter) {
  if ((unit_actions::IsPlaying(shooter, "shootrifle") || unit_actions::IsPlaying(shooter, "pistolshoot")) &&
      !shooter.IsAnimationDone())
    return true;
  if (shooter.IsSharpShooter()) {
    // If the first update has not run, this action has not made the shooter kneel, so the kneeling
    // idle is left out.
    if (!mFirstUpdate) unit_actions::PlayAnimation(shooter, "kneelrifleidle");
  } else if (unit_actions::IsPlaying(shooter, "shootrifle") && shooter.HasAnimation("standrifle")) {
    unit_actions::PlayAnimation(shooter, "standrifle");
  } else if (shooter.GetEquipment() == firearms::kMachineGun) {
    unit_actions::PlayAnimation(shooter, "mg_lie01");
  } else {
    shooter.PlayIdleAnim();
  }
  return false;
}

// Sets a pure heading about the vertical axis, so any tilt is lost. A target straight along +y
// gives a quarter turn. Closer than 0.01 the direction means nothing and the old rotation stays.
void EActionShoot::TurnTo(EPerson& shooter, const EGenericObject& target) {
  const eng::Vec3 d = target.mPosition - shooter.mPosition;
  if (d.Length() < 0.01f) return;
  shooter.mRotation = eng::RotationZ(std::atan2(d.y, d.x));
}

// Checks the straight line between the two centres, the same line the gun's bullet takes before
// spread. Without a route finder the line counts as free. The hit object and point are only there
// for the call and are not used.
bool EActionShoot::IsLineOfFireBlocked(const EPerson& shooter, const EGenericObject& target) {
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return false;
  int32_t hitObject = -1;
  eng::Vec3 hitPoint{0.0f, 0.0f, 0.0f};
  return finder->FindNearestIntersection(CentreOf(shooter), CentreOf(target), kLineOfFireLayer, 0, kLineOfFireKinds,
                                         &hitObject, &hitPoint, &shooter, &target);
}

// Two results come back: first is the very first record of the trace, and hit is the first one
// that stops the bullet. For a squad shooter whose trace meets a wounded colleague and then a
// wall, first is the colleague and hit is the wall. With no stopping record hit stays empty, so
// callers can test hit.object and ignore the return value.
bool EActionShoot::TraceBullet(EPerson& shooter, EGenericObject& target, const eng::Vec3& start,
                               const eng::Vec3& end, firearms::BulletHit& hit, firearms::BulletHit& first) {
  // The target is traced by its own shape for this bullet.
  const int accuracy = target.mTraceAccuracy;
  // The accuracy belongs to the target and is used outside this trace too, so it is changed for
  // the one call and put back directly after it, before any return.
  target.mTraceAccuracy = firearms::kTargetTraceAccuracy;
  std::vector<firearms::BulletHit> hits;
  firearms::TraceBulletAll(start, end, &shooter, hits);
  target.mTraceAccuracy = accuracy;
  hit = firearms::BulletHit{};
  first = hits.empty() ? firearms::BulletHit{} : hits.front();
  const bool squad = IsSquad(shooter);
  for (const firearms::BulletHit& one : hits) {
    // A squad bullet passes colleagues that are hurt or stand close by.
    if (squad && one.object != nullptr && one.object != &target && one.object->GetKind() == AK_PERSON &&
        IsSquad(*one.object) &&
        (one.object->GetInjuryState() >= 1 || shooter.GetEdgeDistance2D(*one.object) < firearms::kColleagueReach))
      continue;
    // World geometry ends the bullet as well; such a hit can have a null object, which callers
    // treat as having struck nobody. The intended target is never passed over, even when it is a
    // squad member itself.
    hit = one;
    return true;
  }
  return false;
}

// Sends a stimulus to the persons around the shooter on each shot, whether or not the mission
// allowed the shot.
void EActionShoot::Startle(EPerson& shooter, const EGenericObject* hit) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (!scene->mGrid.FindObjectsNearObject(&shooter, firearms::kStartleReach, AK_PERSON)) return;
  // The loop works on its own copy, so a grid query made while the persons react cannot change the
  // list under it.
  const std::vector<Actor*> nearby = scene->mGrid.GetResults();
  for (Actor* actor : nearby) {
    auto* person = dynamic_cast<EGenericObject*>(actor);
    // The object that was hit is left out here, as the weapon steps send it the shot stimulus
    // instead.
    if (person == nullptr || person == &shooter || person == hit) continue;
    const float d = (person->mPosition - shooter.mPosition).Length();
    // The value grows with distance: zero at the shooter, half of kStartleScale at half the reach
    // and the full scale at the reach.
    person->OnStimulus(firearms::kStartleStimulus, firearms::kStartleScale * d / firearms::kStartleReach,
                       shooter.GetId());
  }
}

// Ends this action in every case. A squad member first gets two actions appended, a move to the
// stop distance and a new shot at the same target; the new one starts with fresh state and,
// through the power of -1, with the default power. Anyone else just goes idle.
EActionResult EActionShoot::Approach(EPerson& shooter, EGenericObject& target, float stopDistance) {
  if (IsSquad(shooter)) {
    shooter.PushAction<EActionFindPath>(APM_APPEND, &target, firearms::kApproachKind, stopDistance);
    shooter.PushAction<EActionShoot>(APM_APPEND, &target, -1);
  }
  shooter.PlayIdleAnim();
  return AR_FINISHED;
}

// Only the host session books points. Callers run this before they send the damage stimulus, so
// the check sees the vehicle as it was before this shot.
void EActionShoot::ScoreCivilVehicle(const EPerson& shooter, const EGenericObject& object, float damage) {
  SceneGameSession& session = GetSceneGameSession();
  if (!IsSquad(shooter) || !session.IsHostSession() || object.GetKind() != AK_VEHICLE) return;
  if (firearms::DestroysCivilVehicle(object, damage))
    session.AddPlayerScore(shooter.GetPlayer(), SceneGameSession::ECS_CIVIL_DESTROYED);
}

// Stores the bullet's line in mShotStart and mShotEnd, which the trace then uses and which are
// archived with the action.
void EActionShoot::AimWithSpread(const EPerson& shooter, const eng::Vec3& start, const eng::Vec3& end) {
  mShotStart = start;
  eng::Vec3 direction = end - start;
  if (shooter.mUpgradeLevel < firearms::kSteadyUpgradeLevel) {
    // The random number becomes a fraction from -0.5 to 0.5, so mSpread is the full width of the
    // cone: a spread of 4 turns the shot by at most 2 degrees to either side. The turn is about
    // the vertical axis and leaves the height alone. From kSteadyUpgradeLevel on the shot goes out
    // straight.
    const float r = static_cast<float>(BLRand15());
    const float degrees = (r / static_cast<float>(kBLRand15Max) - 0.5f) * mSpread;
    direction = eng::RotationZ(degrees * eng::kPi / 180.0f) * direction;
  }
  // The direction still has the length of the distance to the target, so the line reaches three
  // times as far. At a distance of 10 it ends 30 away, and a bullet that misses can strike
  // something behind the target.
  mShotEnd = start + direction * 3.0f;
}

// When a bullet strikes a colleague nearer than the target, the approach range shrinks to the gap
// between the two. With a shooter 10 from the target and the colleague 4 from it, the range
// becomes 4, so the next GunStep finds 10 too far and moves the shooter closer, past the
// colleague. Colleagues that are hurt or close by do not get here, since TraceBullet lets the
// bullet pass them.
void EActionShoot::ShortenApproach(const EPerson& shooter, const EGenericObject& victim,
                                   const EGenericObject& target) {
  if (!IsSquad(shooter) || !IsSquad(victim) || &victim == &target) return;
  const float toVictim = (victim.mPosition - shooter.mPosition).Length();
  const float toTarget = (target.mPosition - shooter.mPosition).Length();
  if (toVictim < toTarget) mApproachRange = victim.GetEdgeDistance2D(target);
}

// Turns the shooter, moves it closer if the target cannot be hit from here, and otherwise fires
// whenever a shot is due. The mission is asked after the flash and the sound, so a refused shot is
// still seen and heard but does no harm and ends the action.
EActionResult EActionShoot::GunStep(EPerson& shooter, EGenericObject& target) {
  TurnTo(shooter, target);
  EMission* mission = RunningMission();
  // While the mission locks input the shooter does not walk off; it fires from where it stands,
  // whatever the range or the line of fire.
  if (mission == nullptr || !mission->IsInputLocked()) {
    const float edge = shooter.GetEdgeDistance2D(target);
    if (edge > mRange || (IsSquad(shooter) && edge > mApproachRange) || IsLineOfFireBlocked(shooter, target)) {
      // The stop distance lies a margin inside the range, but not below the minimum, and a
      // shortened approach range overrides both. If the range were 10, the margin 2 and the
      // minimum 1, it would be 8, or 4 once mApproachRange has dropped to 4.
      const float stop = std::min(std::max(mRange - firearms::kApproachMargin, firearms::kApproachMinimum), mApproachRange);
      return Approach(shooter, target, stop);
    }
  }
  if (OutsideOuterBoundary(target)) return AR_FINISHED;
  // The flag stays set until the first shot, so the aiming pose is asked for on each tick of the
  // first wait.
  if (mFirstUpdate) unit_actions::PlayAnimation(shooter, "pistoltarget");
  bool allowed = true;
  if (ShotDue()) {
    unit_actions::PlayAnimation(shooter, "pistolshoot");
    eng::Vec3 hand;
    eng::Mat3 handRotation;
    shooter.GetRightHandPosition(hand, handRotation);
    hand.z += firearms::kGunMuzzleRaise;
    // The flash sits at the raised hand but faces along the shooter's heading; the hand's own
    // rotation is not used.
    firearms::PlayShotEffect(mMuzzleFlash, firearms::kGunFlash, hand, shooter.mRotation);
    mFirstUpdate = false;
    unit_actions::PlaySoundAt(firearms::kGunSound, shooter.mPosition);
    // The bullet starts at the body's centre, not at the hand, to match the line that
    // IsLineOfFireBlocked has checked.
    AimWithSpread(shooter, CentreOf(shooter), CentreOf(target));
    firearms::BulletHit hit;
    firearms::BulletHit first;
    TraceBullet(shooter, target, mShotStart, mShotEnd, hit, first);
    if (hit.object == nullptr) {
      // A miss and a hit on plain world geometry look the same here: the mission gets neither
      // object nor point.
      allowed = MissionAllowsShot(shooter, nullptr, nullptr);
    } else {
      allowed = MissionAllowsShot(shooter, hit.object, &hit.point);
      if (allowed && hit.object->GetKind() == AK_PERSON) {
        auto* victim = dynamic_cast<EPerson*>(hit.object);
        float damage = mission != nullptr && victim != nullptr ? mission->GetShotHitValue(&shooter, victim) : 0.0f;
        // A mission may set its own damage for this shooter and victim. Zero means it has no say,
        // as does a missing mission, and the action's power is used.
        if (damage == 0.0f) damage = mPower;
        hit.object->OnStimulus(firearms::kShotStimulus, damage, shooter.GetId());
        firearms::PlayShotEffect(mBloodSplash, firearms::kBloodSplash, hit.point, TurnedRound(shooter.mRotation));
        ShortenApproach(shooter, *hit.object, target);
      } else if (allowed) {
        firearms::PlayShotEffect(mImpact, firearms::kBulletImpact, hit.point, TurnedRound(shooter.mRotation));
        ScoreCivilVehicle(shooter, *hit.object, mPower);
        hit.object->OnStimulus(firearms::kShotStimulus, mPower, shooter.GetId());
      }
    }
    Startle(shooter, hit.object);
    TellAttacked(shooter, target);
  }
  if (shooter.IsAnimationDone()) unit_actions::PlayAnimation(shooter, "pistoltarget");
  mTimer += TickLength();
  return allowed ? AR_RUNNING : AR_FINISHED;
}

// Differs from the gun in that it has no spread and no check of the line of fire beforehand. An
// ordinary shooter does damage and keeps firing, while a sharp shooter kills persons outright and
// ends after one allowed hit.
EActionResult EActionShoot::RifleStep(EPerson& shooter, EGenericObject& target) {
  const bool sharp = shooter.IsSharpShooter();
  const bool squad = IsSquad(shooter);
  const float edge = shooter.GetEdgeDistance2D(target);
  // Sharp shooters skip this range check, so one in the squad has no range limit at all.
  if (!sharp && edge > mRange) {
    if (unit_actions::IsPlaying(shooter, "shootrifle"))
      shooter.PushAction<EActionInterruptAnim>(APM_APPEND, "standrifle", true);
    else
      shooter.PlayIdleAnim();
    if (squad) {
      // Here the stop distance follows from the range alone; the shortened approach range plays no
      // part.
      const float stop = std::max(mRange - firearms::kApproachMargin, firearms::kApproachMinimum);
      shooter.PushAction<EActionFindPath>(APM_APPEND, &target, firearms::kApproachKind, stop);
      shooter.PushAction<EActionShoot>(APM_APPEND, &target, -1);
    }
    return AR_FINISHED;
  }
  // Only a sharp shooter outside the squad can still be out of range at this point. It gives up
  // and does not approach.
  if (!squad && edge > mRange) {
    shooter.PlayIdleAnim();
    return AR_FINISHED;
  }
  TurnTo(shooter, target);
  if (OutsideOuterBoundary(target)) return AR_FINISHED;
  if (mFirstUpdate) {
    // A shooter already in a rifle pose, for example from an earlier shoot action, does not kneel
    // down a second time.
    if (!unit_actions::IsPlaying(shooter, "kneelrifle") && !unit_actions::IsPlaying(shooter, "kneelrifleidle") &&
        !unit_actions::IsPlaying(shooter, "targetrifle"))
      unit_actions::PlayAnimation(shooter, "kneelrifle");
    // A sharp shooter fires at once.
    if (sharp) mTimer = 0.0f;
    // Cleared on the first tick, not at the first shot as with the other weapons, so the kneeling
    // animation is started once and can play out during the wait.
    mFirstUpdate = false;
  }
  bool allowed = true;
  if (ShotDue()) {
    unit_actions::PlayAnimation(shooter, "shootrifle");
    eng::Vec3 hand;
    eng::Mat3 handRotation;
    shooter.GetRightHandPosition(hand, handRotation);
    firearms::PlayShotEffect(mMuzzleFlash, firearms::kRifleFlash, hand + shooter.mRotation * firearms::kRifleMuzzle,
                             shooter.mRotation);
    // The target's role hears of the attack before this shot can hurt or kill the target.
    TellAttacked(shooter, target);
    const eng::Vec3 start = CentreOf(shooter);
    const eng::Vec3 towards = CentreOf(target) - start;
    eng::Vec3 direction = towards;
    // Two vectors are kept: the unnormalised one takes the trace to twice the target's distance,
    // and the unit one makes the push equal to mForce at any distance.
    NormalizeVector(direction);
    // The first record of the trace places the effects and goes to the mission.
    firearms::BulletHit hit;
    firearms::BulletHit first;
    TraceBullet(shooter, target, start, start + towards * 2.0f, hit, first);
    // Only an object named by the trace itself is pushed. The target put in further down as a
    // substitute gets damage but no force.
    if (hit.object != nullptr && hit.object->mPhysicsDriven)
      hit.object->ApplyForce(0, direction * mForce, hit.point);
    // A bullet whose first record is no world geometry but names no object hits the target;
    // a trace without any record hits nothing.
    const bool anyRecord = first.hitType != 0;
    if (hit.object == nullptr && anyRecord && first.hitType != firearms::kHitWorld) hit.object = &target;
    Startle(shooter, hit.object);
    unit_actions::PlaySoundAt(firearms::kRifleSound, shooter.mPosition);
    allowed = MissionAllowsShot(shooter, hit.object, anyRecord ? &first.point : nullptr);
    if (allowed && hit.object != nullptr) {
      EGenericObject& victim = *hit.object;
      const eng::Mat3 facing = eng::LookAtRotation(start - victim.mPosition);
      // The record's point is used only if it lies on an object; otherwise the effect is placed at
      // the victim's centre.
      const eng::Vec3 at = first.hitType == firearms::kHitObject ? first.point : CentreOf(victim);
      if (victim.GetKind() == AK_PERSON) {
        auto* person = dynamic_cast<EPerson*>(&victim);
        firearms::PlayShotEffect(mBloodSplash, firearms::kBloodSplash, at, facing);
        const bool attackingAnimal =
            person != nullptr && person->IsAnimal() && person->GetAnimalBehaviour() == firearms::kAttackingAnimal;
        // An attacking animal takes normal rifle damage even from a sharp shooter, so one shot
        // need not kill it.
        if (!sharp || attackingAnimal) {
          if (MissionLetsShotHurt(shooter, victim))
            victim.OnStimulus(firearms::kShotStimulus, firearms::kRifleDamageFactor * mPower, shooter.GetId());
        } else if (person != nullptr) {
          if (cheat_sharpshooterphysic.GetBool() && person->mInjuryState < 1 && !person->mInWater && !person->IsAnimal()) {
            person->EnablePhysics();
            // The count is kept at 1 or more because it is the divisor below; without a physics
            // entity the push goes to body 0. With 12 bodies the random index runs from 0 to 11.
            // Physics is switched on first so that the force has something to act on.
            const int bodies = person->mPhysicsEntity != nullptr ? std::max(1, person->mPhysicsEntity->GetActorCount()) : 1;
            const auto body = static_cast<uint32_t>(BLRand15() % bodies);
            person->ApplyForce(body, shooter.mRotation * eng::Vec3{firearms::kCheatPush, 0.0f, 0.0f}, at);
          }
          if (MissionLetsShotHurt(shooter, victim)) person->Kill(IR_SHOT, shooter.GetId());
          ScoreHarmByUnit(*person, &shooter);
        }
      } else {
        firearms::PlayShotEffect(mImpact, firearms::kBulletImpact, at, facing);
        float damage = firearms::kRifleDamageFactor * mPower;
        if (victim.GetKind() == AK_VEHICLE) {
          if (sharp) damage = firearms::kSharpShooterVehicleDamage;
          ScoreCivilVehicle(shooter, victim, damage);
        }
        victim.OnStimulus(firearms::kShotStimulus, damage, shooter.GetId());
      }
      if (sharp) {
        // Set only after an allowed shot that struck an object. After a miss the sharp shooter
        // stays in the normal cycle and fires again when the interval is over. The timer is reset
        // because Update now measures the idle time with it.
        mFinishing = true;
        mTimer = 0.0f;
      }
    }
  }
  if (shooter.IsAnimationDone()) unit_actions::PlayAnimation(shooter, "targetrifle");
  mTimer += TickLength();
  return allowed ? AR_RUNNING : AR_FINISHED;
}

// The gunner stays where it lies: this step neither turns nor approaches, and a target out of
// range ends it. A gangster must also be able to see the target, which is checked on each tick.
EActionResult EActionShoot::MachineGunStep(EPerson& shooter, EGenericObject& target) {
  if (shooter.GetEdgeDistance2D(target) > mRange) return AR_FINISHED;
  if (shooter.GetRoleType() == PRT_GANGSTER) {
    const auto* role = dynamic_cast<const PersonRoleGangster*>(shooter.GetRole());
    if (role != nullptr && !role->CanSee(&target)) return AR_FINISHED;
  }
  if (mFirstUpdate) unit_actions::PlayAnimation(shooter, "mg_lie01");
  bool allowed = true;
  if (ShotDue()) {
    unit_actions::PlayAnimation(shooter, "mg_shoot01");
    // The mission is told of each shot before the trace, so it hears of misses as well.
    if (EMission* mission = RunningMission()) mission->OnShot(&shooter, target.GetId());
    mFirstUpdate = false;
    unit_actions::PlaySoundAt(firearms::kGunSound, shooter.mPosition);
    // The muzzle offset is given in the shooter's own axes and turned with it, so the bullet
    // starts at the barrel and not at the body's centre.
    AimWithSpread(shooter, CentreOf(shooter) + shooter.mRotation * firearms::kMachineGunMuzzle, CentreOf(target));
    firearms::BulletHit hit;
    firearms::BulletHit first;
    TraceBullet(shooter, target, mShotStart, mShotEnd, hit, first);
    if (hit.object == nullptr) {
      allowed = MissionAllowsShot(shooter, nullptr, nullptr);
    } else {
      allowed = MissionAllowsShot(shooter, hit.object, &hit.point);
      if (allowed) {
        // Persons and things get the same impact effect here; blood is shown only by the gun and
        // the rifle.
        firearms::PlayShotEffect(mSecondImpact, firearms::kMachineGunImpact, hit.point, TurnedRound(shooter.mRotation));
        if (hit.object->GetKind() == AK_PERSON) {
          hit.object->OnStimulus(firearms::kShotStimulus, mPower, shooter.GetId());
          ShortenApproach(shooter, *hit.object, target);
        } else {
          ScoreCivilVehicle(shooter, *hit.object, mPower);
          hit.object->OnStimulus(firearms::kShotStimulus, mPower, shooter.GetId());
        }
      }
    }
    Startle(shooter, hit.object);
    TellAttacked(shooter, target);
  }
  if (shooter.IsAnimationDone()) unit_actions::PlayAnimation(shooter, "mg_lie01");
  mTimer += TickLength();
  return allowed ? AR_RUNNING : AR_FINISHED;
}

// The fields carry no names or tags, so their order is the format: a change here needs the same
// change in SerializeFrom. The target is stored as an id and found again after loading.
bool EActionShoot::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFirstUpdate);
  archive.WriteVec3(mShotStart);
  archive.WriteVec3(mShotEnd);
  archive.WriteFloat(mSpread);
  archive.WriteFloat(mRange);
  archive.WriteFloat(mPower);
  archive.WriteFloat(mForce);
  archive.WriteFloat(mShotInterval);
  archive.WriteBool(mFinishing);
  archive.WriteBool(mSameHouse);
  archive.WriteFloat(mApproachRange);
  mMuzzleFlash.Write(archive);
  mBloodSplash.Write(archive);
  mImpact.Write(archive);
  mSecondImpact.Write(archive);
  return !archive.HasFailed();
}

// Plain values go into locals first and reach the members only after all reads have succeeded, so
// a broken archive does not leave them half replaced. The base class and the effect slots are read
// in place.
bool EActionShoot::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  float timer = 0.0f, spread = 0.0f, range = 0.0f, power = 0.0f, force = 0.0f, interval = 0.0f, approach = 0.0f;
  bool first = true, finishing = false, sameHouse = false;
  eng::Vec3 start, end;
  archive.ReadInt32(target);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(first);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, start) || !action_reading::ReadFinite(archive, end) ||
      !action_reading::ReadFinite(archive, spread) || !action_reading::ReadFinite(archive, range) ||
      !action_reading::ReadFinite(archive, power) || !action_reading::ReadFinite(archive, force) ||
      !action_reading::ReadFinite(archive, interval))
    return false;
  archive.ReadBool(finishing);
  archive.ReadBool(sameHouse);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, approach)) return false;
  if (!mMuzzleFlash.Read(archive) || !mBloodSplash.Read(archive) || !mImpact.Read(archive) ||
      !mSecondImpact.Read(archive))
    return false;
  mTargetId = target;
  mTimer = timer;
  mFirstUpdate = first;
  mShotStart = start;
  mShotEnd = end;
  mSpread = spread;
  mRange = range;
  mPower = power;
  mForce = force;
  mShotInterval = interval;
  mFinishing = finishing;
  mSameHouse = sameHouse;
  mApproachRange = approach;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionShootRocket

bool EActionShootRocket::Init(EGenericObject* owner, float delay, const Setup& setup) {
  // The timer and the phase are not set here, because the first Update sets both while it handles
  // mArming.
  if (!SetOwner(owner)) return false;
  mFlightObjectIds = setup.flightObjectIds;
  mLaunchObjectIds = setup.launchObjectIds;
  mRocketId = setup.rocketId;
  mTargetId = setup.targetId;
  mLauncherId = setup.launcherId;
  mImpactObjectIds = setup.impactObjectIds;
  mPathId = setup.pathId;
  mDelay = delay;
  mArming = true;
  mImpactNow = false;
  return true;
}

namespace {

// Whether the world boxes of the two objects meet (boxes that touch count).
bool BoxesMeet(const Actor& a, const Actor& b) {
  if (a.IsBoxEmpty() || b.IsBoxEmpty()) return false;
  const eng::Vec3& amin = a.GetBoxMin();
  const eng::Vec3& amax = a.GetBoxMax();
  const eng::Vec3& bmin = b.GetBoxMin();
  const eng::Vec3& bmax = b.GetBoxMax();
  // The boxes must overlap on all three axes. On one axis, 0 to 2 and 2 to 3 meet because the
  // comparisons include equality; a gap on a single axis is enough to keep them apart.
  return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
         bmin.z <= amax.z;
}

// Gives null for a negative id, a missing scene or a path of another type; Fire then shows the
// rocket without setting a path.
EPath* FindRocketPath(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPath*>(scene->FindPath(id)) : nullptr;
}

}  // namespace

// The launch itself needs both rocket and target, but the animations and the change to phase 1
// happen in any case, so the launch is tried only once.
void EActionShootRocket::Fire() {
  if (mOwner != nullptr) unit_actions::PlayAnimation(*mOwner, "rocketlauncher_fire");
  if (EGenericObject* launcher = FindObject(mLauncherId)) unit_actions::PlayAnimation(*launcher, "fire");
  EGenericObject* rocket = FindObject(mRocketId);
  EGenericObject* target = FindObject(mTargetId);
  if (rocket != nullptr && target != nullptr) {
    EPath* path = FindRocketPath(mPathId);
    rocket->Show();
    if (path != nullptr) rocket->SetPath(path, true, 0.0f, false);
    for (int32_t id : mFlightObjectIds) {
      EGenericObject* flying = FindObject(id);
      if (flying == nullptr) continue;
      flying->Show();
      flying->StartEffects();
      const EAction* head = flying->GetCurrentAction();
      // A short wait replaces the current action, so that it does not compete with the flight. An
      // action that may not be interrupted is left in place.
      if (head == nullptr || head->IsInterruptible()) flying->PushAction<EActionWait>(APM_REPLACE, 0.02f);
      // Each flight object gets the same path with the same arguments as the rocket, so that they
      // travel together.
      if (path != nullptr) flying->SetPath(path, true, 0.0f, false);
    }
    for (int32_t id : mLaunchObjectIds) {
      if (EGenericObject* smoke = FindObject(id)) {
        smoke->Show();
        smoke->StartEffects();
      }
    }
    if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample2D(firearms::kRocketSound, false);
  }
  mPhase = 1;
}

// Shows the impact objects and then takes the flight apart: the rocket is hidden, while the flight
// objects only have their effects stopped.
void EActionShootRocket::Impact() {
  for (int32_t id : mImpactObjectIds) {
    if (EGenericObject* shown = FindObject(id)) {
      shown->Show();
      shown->StartEffects();
    }
  }
  if (EGenericObject* rocket = FindObject(mRocketId)) rocket->Hide();
  for (int32_t id : mFlightObjectIds)
    if (EGenericObject* flying = FindObject(id)) flying->StopEffects();
}

EActionResult EActionShootRocket::Update() {
  // Forces the impact phase and so skips the rest of the delay, and the launch too if it has not
  // happened yet. If arming is still due, that branch runs first and sets the phase back to 0; the
  // flag stays set, so the impact follows on the next tick.
  if (mImpactNow) mPhase = 1;
  if (mArming) {
    EGenericObject* target = FindObject(mTargetId);
    if (mOwner != nullptr) {
      unit_actions::PlayAnimation(*mOwner, "rocketlauncher_arming");
      if (auto* person = dynamic_cast<EPerson*>(mOwner); person != nullptr && target != nullptr)
        person->SetAimTarget(target);
    }
    if (EGenericObject* launcher = FindObject(mLauncherId)) unit_actions::PlayAnimation(*launcher, "arming");
    // The delay is counted from the arming tick, not from Init.
    mTimer = 0.0f;
    mArming = false;
    mPhase = 0;
  } else if (mPhase == 0 && mTimer > mDelay) {
    // Reached once the timer is strictly past the delay. Even a delay of 0 launches no earlier
    // than the tick after arming, because one tick runs only one of these branches.
    Fire();
  } else if (mPhase == 1) {
    if (mOwner != nullptr && mOwner->IsAnimationDone()) unit_actions::PlayAnimation(*mOwner, "idle");
    EGenericObject* rocket = FindObject(mRocketId);
    EGenericObject* target = FindObject(mTargetId);
    // Both objects are looked up again on each tick. If either is gone the boxes cannot meet, and
    // only mImpactNow leads to the impact.
    if ((rocket != nullptr && target != nullptr && BoxesMeet(*rocket, *target)) || mImpactNow) {
      Impact();
      return AR_FINISHED;
    }
  }
  mTimer += TickLength();
  return AR_RUNNING;
}

// The id lists are written only while a mission runs, with no mark to say so, so the archive must
// be read back under the same condition. mImpactNow is not stored.
bool EActionShootRocket::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  EMission* mission = RunningMission();
  archive.WriteFloat(mDelay);
  archive.WriteBool(mArming);
  if (mission != nullptr) {
    mission->WriteIntVector(archive, mFlightObjectIds);
    mission->WriteIntVector(archive, mLaunchObjectIds);
  }
  archive.WriteInt32(mRocketId);
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mLauncherId);
  if (mission != nullptr) mission->WriteIntVector(archive, mImpactObjectIds);
  archive.WriteInt32(mPathId);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mPhase);
  return !archive.HasFailed();
}

namespace {

// An id list of the rocket's record in the layout of the mission's vector writer (a uint32 count,
// then one int32 each), at most 4096 ids and, in a file, no more than the bytes left hold. The
// mission's own reader measures counts against the file's size, which a network archive (the
// multiplayer push record) does not have.
bool ReadRocketIds(BLArchive& archive, std::vector<int32_t>& ids) {
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // A size of zero or less means that the bytes left are unknown, and then only the fixed limit
  // applies. The count is widened before it is multiplied: in 32 bits, 0x40000000 times 4 would
  // wrap to 0 and pass.
  const bool fitsFile = archive.GetFileSize() <= 0 || static_cast<int64_t>(count) * 4 <= archive.GetBytesLeft();
  if (count > firearms::kMaxRocketIds || !fitsFile) {
    // Marks the archive itself as failed, so that code further up that checks the archive also
    // sees the bad count.
    archive.SetFailed();
    return false;
  }
  // Memory is taken only after the count has passed both limits. The caller's list is swapped in
  // at the end and stays untouched if a read fails.
  std::vector<int32_t> read(count);
  for (int32_t& id : read) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  ids.swap(read);
  return true;
}

}  // namespace

// Reads in exactly the order of SerializeTo and fills the members only after the last read has
// succeeded. Without a running mission the three lists end up empty, since the empty locals are
// swapped in.
bool EActionShootRocket::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  EMission* mission = RunningMission();
  float delay = 0.0f, timer = 0.0f;
  bool arming = true;
  int32_t rocket = -1, target = -1, launcher = -1, path = -1, phase = 0;
  std::vector<int32_t> flight, launch, impact;
  if (!action_reading::ReadFinite(archive, delay)) return false;
  archive.ReadBool(arming);
  if (archive.HasFailed()) return false;
  if (mission != nullptr && (!ReadRocketIds(archive, flight) || !ReadRocketIds(archive, launch))) return false;
  archive.ReadInt32(rocket);
  archive.ReadInt32(target);
  archive.ReadInt32(launcher);
  if (archive.HasFailed()) return false;
  if (mission != nullptr && !ReadRocketIds(archive, impact)) return false;
  archive.ReadInt32(path);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(phase);
  if (archive.HasFailed()) return false;
  mDelay = delay;
  mArming = arming;
  mFlightObjectIds.swap(flight);
  mLaunchObjectIds.swap(launch);
  mRocketId = rocket;
  mTargetId = target;
  mLauncherId = launcher;
  mImpactObjectIds.swap(impact);
  mPathId = path;
  mTimer = timer;
  mPhase = phase;
  // A request for an immediate impact does not outlast loading; the phase and the timer alone
  // decide how the launch goes on.
  mImpactNow = false;
  return true;
}
