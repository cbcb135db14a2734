// Animals and zombies attacking persons: the bee swarm, the wolf's or dog's bites, the wolf pack
// gathering in its zone and the zombie's bite.
#include "game/actions/animal_actions.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "engine/math.h"
#include "game/actions/action_reading.h"
#include "game/actions/anim_actions.h"
#include "game/actions/point_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"

namespace {

// Ids are resolved anew on every call, so a victim that has left the scene comes back as null. The
// default id -1, or an id whose object is not an EPerson, gives null too, and each caller has to
// test for it.
EPerson* AnimalFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// A squad member the player may command again: not injured, not led, aboard nothing, in no
// container and not lying under physics.
bool AnimalIsAvailableSquadUnit(const EPerson& person) {
  return person.GetRoleType() == PRT_SQUAD && person.mInjuryState == 0 && !person.IsLinked() &&
         !person.IsInContainer() && !person.IsPhysicsActive();
}

// Places the effect, starts it from the beginning and tells the peers.
void AnimalShowBlood(ParticleEffect* effect, const eng::Vec3& at, const eng::Mat3& rotation) {
  // Placement comes before Reset so that the restarted effect begins at the new spot, and the
  // broadcast comes last so that it is made from the placed and restarted effect.
  if (effect == nullptr) return;
  effect->SetPosition(at);
  effect->SetRotationMatrix(rotation);
  effect->Reset();
  EAction::BroadcastParticleEffect(*effect);
}

// The effect is created ahead of the first bite and kept stopped, so nothing shows until
// AnimalShowBlood resets it. Creation may give null, which AnimalShowBlood accepts.
ParticleEffect* AnimalMakeStoppedBlood(OwnedEffect& blood) {
  ParticleEffect* effect = blood.Create();
  if (effect != nullptr) effect->Stop();
  return effect;
}

// The vector scaled to the length; a zero vector stays zero.
eng::Vec3 AnimalSetLength(const eng::Vec3& v, float length) {
  // The vector (3, 4, 0) has length 5, so a wanted length of 10 doubles it to (6, 8, 0). The test
  // for zero avoids a division by zero when both points coincide.
  const float current = v.Length();
  return current > 0.0f ? v * (length / current) : eng::Vec3{0.0f, 0.0f, 0.0f};
}

// A rotation about the vertical axis only, from `from` towards `to` at the height of `from`.
eng::Mat3 AnimalFacing(const eng::Vec3& from, const eng::Vec3& to) {
  return eng::LookAtRotation(eng::Vec3{to.x - from.x, to.y - from.y, 0.0f});
}

// Turns the object when it fits there in its new pose.
void AnimalTurnIfFree(EGenericObject& object, const eng::Mat3& rotation) {
  // Only the rotation is tried, at the object's present position. On a collision the old rotation
  // stays and the caller is not told, so an attack goes on even when the two do not face each
  // other.
  if (!GetSceneRouteFinder().HasCollision(&object, object.mPosition, rotation, 0, 0.0f)) object.SetRotation(rotation);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionBeeAttack

bool EActionBeeAttack::Init(EGenericObject* owner, EGenericObject* victim, float speed, int32_t eventId) {
  if (!SetOwner(owner) || owner == nullptr || victim == nullptr) return false;
  mTargetId = victim->GetId();
  mReserved = 0.0f;
  mArrived = false;
  mSpeed = speed;
  mCounter = 0;
  mEventId = eventId;
  mApproaching = true;
  mFirstUpdate = true;
  // Straight above the victim there is no horizontal distance: the slope is 0 then, and the swarm
  // still closes in along its flight vector.
  const float dx = victim->mPosition.x - owner->mPosition.x;
  const float dy = victim->mPosition.y - owner->mPosition.y;
  const float horizontal = std::sqrt(dx * dx + dy * dy);
  // A swarm at height 300 with 300 and 400 units to go along x and y has a horizontal distance of
  // 500 and a slope of -0.6. The slope is computed once here and is not adjusted if the victim
  // moves.
  mSlope = horizontal > 0.0f ? -std::fabs(owner->mPosition.z / horizontal) : 0.0f;
  return true;
}

EActionResult EActionBeeAttack::Update() {
  EPerson* victim = AnimalFindPerson(mTargetId);
  EGenericObject* swarm = mOwner;
  // A missing victim ends the attack as finished, whereas the wolf's and the zombie's actions
  // report a failure in that case.
  if (victim == nullptr || swarm == nullptr) return AR_FINISHED;
  mFirstUpdate = false;
  if (mApproaching) {
    // A step longer than the way left would carry the swarm past its victim and back again for
    // ever without coming within reach: the last step ends on the victim.
    const eng::Vec3 apart = swarm->mPosition - victim->mPosition;
    // At speed 2 the step is 8 units an update; with only 5 units left it is 5. The vector points
    // from the victim to the swarm, which is why it is subtracted from the position below.
    const eng::Vec3 flight = AnimalSetLength(apart, std::min(animal_actions::kSwarmStep * mSpeed, apart.Length()));
    // The descent scales with the distance flown: a slope of -0.6 and a step of 8 units lower the
    // height offset by 38.4.
    float sink = mSlope * flight.Length() * 8.0f;
    // Init never makes a positive slope, but a loaded record may hold one; flipping the sign keeps
    // the swarm from climbing away from its victim.
    if (sink > 0.0f) sink = -sink;
    swarm->SetTransformNoGrid(swarm->mPosition - flight, swarm->mRotation);
    // The victim's own height is the lower limit, so the steep descent cannot push the offset
    // below it.
    swarm->SetHeightOffset(std::max(victim->mPosition.z, swarm->mHeightOffset + sink));
    // The distance is measured after the move, so the update that brings the swarm within reach is
    // also the one that switches phase. The counting of updates starts with the next one.
    if ((swarm->mPosition - victim->mPosition).Length() < animal_actions::kArrivedDistance) {
      mApproaching = false;
      mArrived = true;
      // A hazmat firefighter neither waits nor waves and is not stung below, yet the swarm still
      // counts its updates over him before it finishes.
      if (!victim->IsHazmatFirefighter()) {
        victim->PushAction<EActionWait>(APM_NEXT, animal_actions::kWaveSeconds);
        unit_actions::PlayAnimation(*victim, "wavehelp");
      }
    }
    return AR_RUNNING;
  }
  if (mArrived) {
    // The counter is raised before the comparison: the first 50 updates after arrival return here
    // and the 51st goes on to the sting.
    if (++mCounter <= animal_actions::kStingUpdates) return AR_RUNNING;
    if (!victim->IsHazmatFirefighter()) {
      victim->Injure(0, true, mEventId);
      // Set after Injure so that this share stands whatever life that call leaves: a maximum of
      // 100 gives 70.
      victim->mLife = animal_actions::kStungLifeShare * victim->mMaxLife;
    }
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

// The record has no field tags, so the order and types here must match SerializeFrom exactly; a
// field added to one has to be added at the same place in the other.
bool EActionBeeAttack::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mApproaching);
  archive.WriteBool(mArrived);
  archive.WriteFloat(mReserved);
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mSlope);
  archive.WriteInt32(mEventId);
  archive.WriteInt32(mCounter);
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

// Values go into locals first and reach the members only after the last read has succeeded, so a
// broken record does not leave this class's fields half replaced.
bool EActionBeeAttack::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool approaching = true, arrived = false, first = true;
  float reserved = 0.0f, speed = 0.0f, slope = 0.0f;
  int32_t eventId = -1, counter = 0, target = -1;
  archive.ReadBool(approaching);
  archive.ReadBool(arrived);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, reserved) ||
      !action_reading::ReadFinite(archive, speed) || !action_reading::ReadFinite(archive, slope))
    return false;
  archive.ReadInt32(eventId);
  archive.ReadInt32(counter);
  archive.ReadInt32(target);
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mApproaching = approaching;
  mArrived = arrived;
  mReserved = reserved;
  mSpeed = speed;
  mSlope = slope;
  mEventId = eventId;
  mCounter = counter;
  mTargetId = target;
  mFirstUpdate = first;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionWolfAttack

EActionWolfAttack::EActionWolfAttack() { AnimalMakeStoppedBlood(mBlood); }

bool EActionWolfAttack::Init(EGenericObject* owner, EGenericObject* victim, bool dog, bool maul,
                             float damageFactor) {
  if (ToPerson(owner) == nullptr || ToPerson(victim) == nullptr || !SetOwner(owner)) return false;
  mTargetId = victim->GetId();
  mGripped = false;
  mReleased = false;
  // One second equals kGripWindow, so the first update already grips the victim and the first bite
  // follows about a second later instead of after a full period.
  mCountdown = 1.0f;
  mFirstBite = true;
  mIsDog = dog;
  mMaul = maul;
  mDamageFactor = damageFactor;
  return true;
}

bool EActionWolfAttack::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  // A script that gives no factor gets the push operations' quarter.
  const float factor = args.IsEmpty(4) ? animal_actions::kDefaultBiteShare : args.GetFloat(4);
  return Init(owner, args.GetObject(1), args.GetInt(2) != 0, args.GetInt(3) != 0, factor);
}

// The countdown drives a cycle: 5 to 3 does nothing, 3 to 1 releases, 1 to 0 grips, and at 0 or
// below Bite sets it back to 5. The windows are tested from the narrowest to the widest, because a
// value inside the grip window would also pass the release test.
EActionResult EActionWolfAttack::Update() {
  EPerson* victim = AnimalFindPerson(mTargetId);
  EGenericObject* attacker = mOwner;
  if (victim == nullptr || attacker == nullptr) return AR_FAILED;
  // A plain attack stops as soon as the victim is injured at all. Mauling goes on through injury
  // states 1 and 2 and stops at 3.
  if ((!mMaul && victim->mInjuryState >= 1) || (mMaul && victim->mInjuryState == 3)) return AR_FINISHED;
  // Reach is checked on every update, so a victim that gets more than 100 units away between two
  // bites ends the attack.
  if (attacker->GetEdgeDistance2D(*victim) > animal_actions::kReach) return AR_FINISHED;
  if (GetSceneRouteFinder().GetTerrainValue(animal_actions::kAnimalColumn, victim->mPosition) == 0.0f)
    return AR_FINISHED;
  if (mCountdown <= 0.0f) {
    if (Bite(*attacker, *victim) == AR_FAILED) return AR_FAILED;
  } else if (mCountdown <= animal_actions::kGripWindow) {
    // The window spans many updates; the flag lets the grip happen once in each cycle, as the flag
    // below does for the release. Bite clears both.
    if (!mGripped) Grip(*attacker, *victim);
  } else if (mCountdown <= animal_actions::kReleaseWindow) {
    if (!mReleased) Release(*attacker, *victim);
  }
  mCountdown -= GetSceneGameSession().GetTickLength();
  return AR_RUNNING;
}

// The attacker turns in every case, but only an uninjured victim is turned, held and stopped. A
// victim being mauled in an injured state is left as it lies.
void EActionWolfAttack::Grip(EGenericObject& attacker, EPerson& victim) {
  AnimalTurnIfFree(attacker, AnimalFacing(attacker.mPosition, victim.mPosition));
  if (victim.mInjuryState == 0) {
    AnimalTurnIfFree(victim, AnimalFacing(victim.mPosition, attacker.mPosition));
    // Three seconds from the grip cover the last second before the bite and the two seconds after
    // it, so the hold runs out about when the countdown reaches the release window at 3.
    victim.PushAction<EActionWait>(APM_NEXT, animal_actions::kHeldSeconds);
    unit_actions::PlayAnimation(victim, "fistfight01");
    victim.StopPathMotion();
    // Control taken here is given back by Release or, if the action ends before that, by OnEnd. A
    // new way out of the attack must keep one of the two.
    victim.SetControllable(false, false);
  }
  mGripped = true;
}

// Wounds the victim, shows blood and sound, and starts the next cycle. A failure returns before
// the blood, the sound and the countdown, and Update passes it on as the end of the action.
EActionResult EActionWolfAttack::Bite(EGenericObject& attacker, EPerson& victim) {
  unit_actions::PlayAnimation(attacker, "attack");
  if (mMaul) {
    // Mauling sets a fixed drain instead of adding an injury. It is an assignment, so further
    // bites do not make the drain add up.
    victim.mInjuredLifeDrain = animal_actions::kMaulBleedRate;
  } else {
    // A dog's share replaces whatever factor Init was given, and it is the replaced value that
    // gets saved. With a maximum health of 160 a dog takes 10, a wolf with the default quarter
    // takes 40.
    if (mIsDog) mDamageFactor = animal_actions::kDogBiteShare;
    const float before = victim.mHealth;
    victim.AddInjury(animal_actions::kBiteCause, victim.mMaxHealth * mDamageFactor, -1, true);
    // A bite that costs no health ends the attack, so it cannot go on for ever against a victim
    // that takes no damage.
    if (!(victim.mHealth < before)) return AR_FAILED;
  }
  if (mFirstBite) {
    eng::Vec3 away{attacker.mPosition.x - victim.mPosition.x, attacker.mPosition.y - victim.mPosition.y, 0.0f};
    away = AnimalSetLength(away, 1.0f);
    // The attacker is set 100 units from the victim on the side it came from, at the victim's
    // height. With the victim at (500, 500) and the attacker at (530, 540), the direction is (0.6,
    // 0.8) and the point (560, 580). This happens at the first bite only.
    eng::Vec3 point = victim.mPosition + away * animal_actions::kReach;
    GetSceneRouteFinder().FindFreePosition(&attacker, point, animal_actions::kReach, 0.5f, 0);
    attacker.SetPositionVector(point);
    mFirstBite = false;
  }
  const eng::Vec4 centre = victim.GetCenter();
  AnimalShowBlood(mBlood.Get(), {centre.x, centre.y, centre.z}, victim.mRotation);
  if (!mIsDog) {
    unit_actions::PlaySoundAt(u"mod:Audio/FX/animals/wolf02.wav", attacker.mPosition);
  } else {
    // The random number lies between 0 and 1 and is rounded: from 0.5 up the first sound plays,
    // below it the second.
    const float pick = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
    unit_actions::PlaySoundAt(std::floor(pick + 0.5f) != 0.0f ? u"mod:Audio/FX/animals/dog01.wav" : u"mod:Audio/FX/animals/dog02.wav",
                    attacker.mPosition);
  }
  // Update still subtracts the current tick from this value, so the next bite comes one period
  // after this one. Clearing the two flags reopens the grip and the release for the new cycle.
  mCountdown = animal_actions::kBitePeriod;
  mGripped = false;
  mReleased = false;
  return AR_RUNNING;
}

void EActionWolfAttack::Release(EGenericObject& attacker, EPerson& victim) {
  // The idle pose waits for the bite animation to end; if that still runs at this moment, it is
  // left to play on.
  if (attacker.IsAnimationDone()) attacker.PlayIdleAnim();
  if (victim.mInjuryState == 0) {
    if (AnimalIsAvailableSquadUnit(victim)) victim.SetControllable(true, false);
    victim.PlayIdleAnim();
  }
  mReleased = true;
}

// Runs the same way whether the attack was aborted or completed. Without it, a squad member whose
// attacker is stopped between grip and release would stay out of the player's control.
void EActionWolfAttack::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner == nullptr) return;
  mOwner->PlayIdleAnim();
  EPerson* victim = AnimalFindPerson(mTargetId);
  if (victim == nullptr) return;
  if (AnimalIsAvailableSquadUnit(*victim)) victim->SetControllable(true, false);
  if (victim->GetEdgeDistance2D(*mOwner) < animal_actions::kReach) victim->PlayIdleAnim();
}

// These slots report the running state and are laid out differently from the arguments of
// InitWithArgs, where slot 2 is the dog flag and not the countdown.
EActionInfo& EActionWolfAttack::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetFloat(2, mCountdown);
  const EPerson* victim = AnimalFindPerson(mTargetId);
  out.SetInt(3, victim != nullptr && victim->GetRoleType() == PRT_SQUAD ? 1 : 0);
  return out;
}

bool EActionWolfAttack::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mCountdown);
  archive.WriteBool(mFirstBite);
  archive.WriteBool(mGripped);
  archive.WriteBool(mReleased);
  mBlood.Write(archive);
  archive.WriteBool(mIsDog);
  archive.WriteBool(mMaul);
  // Without the factor a loaded attack would fail at its next bite: newer records carry it.
  if (archive.GetVersion() >= animal_actions::kDamageFactorVersion) archive.WriteFloat(mDamageFactor);
  return !archive.HasFailed();
}

bool EActionWolfAttack::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  float countdown = 0.0f;
  bool first = true, gripped = false, released = false, dog = false, maul = false;
  archive.ReadInt32(target);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, countdown)) return false;
  archive.ReadBool(first);
  archive.ReadBool(gripped);
  archive.ReadBool(released);
  // The blood effect sits between the flags in the record and is read straight into its member,
  // while the other values wait in locals until all reads have succeeded.
  if (archive.HasFailed() || !mBlood.Read(archive)) return false;
  archive.ReadBool(dog);
  archive.ReadBool(maul);
  if (archive.HasFailed()) return false;
  // Older records lack the factor: the push operations' default.
  float factor = animal_actions::kDefaultBiteShare;
  if (archive.GetVersion() >= animal_actions::kDamageFactorVersion && !action_reading::ReadFinite(archive, factor))
    return false;
  mTargetId = target;
  mCountdown = countdown;
  mFirstBite = first;
  mGripped = gripped;
  mReleased = released;
  mIsDog = dog;
  mMaul = maul;
  mDamageFactor = factor;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionWolfpackWait

bool EActionWolfpackWait::Init(EGenericObject* owner, Actor* zone, int32_t packSize) {
  if (!SetOwner(owner) || owner == nullptr || zone == nullptr) return false;
  if (owner->GetKind() != AK_PERSON || zone->GetKind() != AK_VIRTUAL_OBJECT) return false;
  mZoneId = zone->GetId();
  mPackSize = packSize;
  mDone = false;
  mWalkingIn = true;
  return true;
}

bool EActionWolfpackWait::Init(EGenericObject* owner, EGenericObject* zone, int32_t packSize) {
  // The cast selects the overload taking an Actor; without it this call would resolve to itself
  // and recurse without end. A null zone stays null and is refused there.
  return Init(owner, static_cast<Actor*>(zone), packSize);
}

bool EActionWolfpackWait::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1), args.GetInt(2));
}

// Works in three phases: walk into the zone, wait until enough wolves wait there, then queue the
// departure. The departure sets mDone, and the following update finishes the action.
EActionResult EActionWolfpackWait::Update() {
  EScene* scene = EScene::Get();
  auto* zone = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(mZoneId)) : nullptr;
  EGenericObject* wolf = mOwner;
  if (zone == nullptr || wolf == nullptr) return AR_FAILED;
  if (mDone) return AR_FINISHED;
  if (mWalkingIn) {
    zone->CheckObjects(animal_actions::kZoneKinds);
    const std::vector<Actor*>& inside = zone->GetFoundObjects();
    // The move is queued in front of this action, so the test is repeated once it is over; a wolf
    // that stopped short of the zone is sent again.
    if (std::find(inside.begin(), inside.end(), static_cast<Actor*>(wolf)) == inside.end()) {
      // The zone's centre on its floor: the middle of the prism hangs in the air, where no route
      // leads.
      const eng::Vec4 centre = zone->GetCenter();
      wolf->MoveTo(APM_NEXT, eng::Vec4{centre.x, centre.y, zone->GetBoxMin().z, 1.0f});
      return AR_RUNNING;
    }
    wolf->PlayIdleAnim();
    // From here on the wolf's own place is not checked again. One that is pushed out of the zone
    // is not called back, it merely drops out of the count.
    mWalkingIn = false;
  }
  // The found list is refreshed on every waiting update, since wolves come and go between two of
  // them.
  zone->CheckObjects(animal_actions::kZoneKinds);
  int32_t waiting = 0;
  for (Actor* actor : zone->GetFoundObjects()) {
    if (waiting >= mPackSize) break;
    auto* person = dynamic_cast<EGenericObject*>(actor);
    // Each wolf counts itself, so a pack size of 3 means this one and two others. One still
    // walking in has the move as its current action and does not count yet. A size of zero or less
    // is complete at once.
    if (person != nullptr && person->GetKind() == AK_PERSON && person->IsCurrentAction(kClassName)) ++waiting;
  }
  if (waiting < mPackSize) return AR_RUNNING;
  // The pack is complete: walk to the path's first point, wait up to a second, follow the path.
  // Each goes in right after this action (APM_NOW), so they are queued in the opposite order. The
  // waits above go in before the head (APM_NEXT), so that they run at once.
  if (EPath* path = wolf->mPath) {
    // The flag picks one of the path's two point lists and is handed to EActionUsePath as well, so
    // the walk leads to the starting point of the same list the path action is told to use. Both
    // must use the same flag.
    Polygon* points = wolf->mPathFlag ? path->GetPointList() : path->GetOtherPointList();
    PolygonPoint* first = points != nullptr ? points->GetPoint(0) : nullptr;
    wolf->PushAction<EActionUsePath>(APM_NOW, path, wolf->mPathFlag, wolf->mPathSpeed);
    // The random share of a second differs from wolf to wolf, so a pack that completes together
    // does not set off in step.
    wolf->PushAction<EActionWait>(APM_NOW, static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max));
    if (first != nullptr) wolf->MoveTo(APM_NOW, eng::Vec4{first->x, first->y, first->z, 1.0f});
  }
  // Set even without a path; the wolf then simply stops waiting. Returning AR_RUNNING once more
  // keeps this action until its next update, so a wolf updated later in the same round can still
  // count this one.
  mDone = true;
  return AR_RUNNING;
}

EActionInfo& EActionWolfpackWait::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mZoneId);
  out.SetInt(2, mPackSize);
  return out;
}

bool EActionWolfpackWait::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mZoneId);
  archive.WriteInt32(mPackSize);
  archive.WriteBool(mDone);
  archive.WriteBool(mWalkingIn);
  return !archive.HasFailed();
}

bool EActionWolfpackWait::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t zone = -1, pack = 0;
  bool done = false, walking = true;
  archive.ReadInt32(zone);
  archive.ReadInt32(pack);
  archive.ReadBool(done);
  archive.ReadBool(walking);
  if (archive.HasFailed()) return false;
  mZoneId = zone;
  mPackSize = pack;
  mDone = done;
  mWalkingIn = walking;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionZombieBite

EActionZombieBite::EActionZombieBite() { AnimalMakeStoppedBlood(mBlood); }

bool EActionZombieBite::Init(EGenericObject* owner, EGenericObject* victim) {
  if (ToPerson(owner) == nullptr || ToPerson(victim) == nullptr || !SetOwner(owner)) return false;
  mTargetId = victim->GetId();
  mCountdown = animal_actions::kTurnSeconds;
  mFirstUpdate = true;
  return true;
}

// The conditions are tested on every update and not just at the start: if the victim is injured,
// stops being a civilian or gets out of reach within the five seconds, the bite fails and nobody
// turns.
EActionResult EActionZombieBite::Update() {
  EPerson* victim = AnimalFindPerson(mTargetId);
  EGenericObject* zombie = mOwner;
  if (victim == nullptr || zombie == nullptr || victim->mInjuryState >= 1) return AR_FAILED;
  const PersonRoleInfo* role = victim->GetRole();
  if (victim->GetRoleType() != PRT_CIVILIAN || role == nullptr || role->IsZombie()) return AR_FAILED;
  if (zombie->GetEdgeDistance2D(*victim) > animal_actions::kReach) return AR_FAILED;
  if (mFirstUpdate) {
    Open(*zombie, *victim);
  } else if (mCountdown <= 0.0f) {
    // The turning itself: the victim gets the walker behaviour and its escape marker, and takes
    // over the event type of the zombie that bit it.
    victim->SetBehaviour(animal_actions::kZombieWalker);
    victim->ShowEscapeMarker(true);
    victim->mEventType = zombie->mEventType;
    return AR_FINISHED;
  } else if (ParticleEffect* blood = mBlood.Get(); blood != nullptr && blood->IsFinished()) {
    blood->Reset();
    BroadcastParticleEffect(*blood);
  }
  mCountdown -= GetSceneGameSession().GetTickLength();
  return AR_RUNNING;
}

void EActionZombieBite::Open(EGenericObject& zombie, EPerson& victim) {
  // The first push replaces what the victim was doing; the other two are appended, so it turns,
  // starts the fight animation and then waits, in that order.
  victim.PushAction<EActionTurnTo>(APM_REPLACE, &zombie, 0.0f);
  victim.PushAction<EActionSwitchAnim>(APM_APPEND, "fistfight02");
  // Six seconds outlast the five of the countdown, so the victim is still held when it turns.
  victim.PushAction<EActionWait>(APM_APPEND, animal_actions::kVictimFightSeconds);
  unit_actions::PlayAnimation(zombie, "fistfight01");
  // The splash lies between the two bodies: with a victim radius of 50 and the zombie at (30, 40)
  // from it, the length is 30 and the offset (18, 24). The height is set afterwards, because
  // scaling would otherwise change it.
  eng::Vec3 towards = AnimalSetLength(zombie.mPosition - victim.mPosition,
                                      animal_actions::kBloodRadiusShare * victim.GetRadius2D());
  towards.z = animal_actions::kBloodHeight;
  AnimalShowBlood(mBlood.Get(), victim.mPosition + towards,
                  zombie.mRotation * eng::EulerToMatrix(eng::Vec3{180.0f, 0.0f, 0.0f}));
  unit_actions::PlaySoundAt(u"mod:Audio/FX/misc/zombie_attacking.wav", victim.mPosition);
  mFirstUpdate = false;
}

// Both go back to idle on success and on abort alike, and the victim does so at any distance,
// unlike in the wolf's attack.
void EActionZombieBite::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner != nullptr) mOwner->PlayIdleAnim();
  if (EPerson* victim = AnimalFindPerson(mTargetId)) victim->PlayIdleAnim();
}

EActionInfo& EActionZombieBite::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetFloat(2, mCountdown);
  return out;
}

bool EActionZombieBite::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mCountdown);
  archive.WriteBool(mFirstUpdate);
  mBlood.Write(archive);
  return !archive.HasFailed();
}

bool EActionZombieBite::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  float countdown = 0.0f;
  bool first = true;
  archive.ReadInt32(target);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, countdown)) return false;
  archive.ReadBool(first);
  // The effect is the last thing read, so once it has succeeded nothing can fail any more and the
  // members below are set together.
  if (archive.HasFailed() || !mBlood.Read(archive)) return false;
  mTargetId = target;
  mCountdown = countdown;
  mFirstUpdate = first;
  return true;
}
