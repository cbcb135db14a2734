// Pulling, letting go of and pushing heavy objects.
#include "game/actions/pull_actions.h"

#include <cmath>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/missions/mission.h"
#include "game/objects/prototype.h"
#include "game/objects/unit_voice.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "physics/physics_entity.h"

namespace {

// Gives null without a scene, for a negative id (-1 stands for no object) and for an object the
// scene no longer finds. No pointer is kept between updates, so callers must handle null each
// time.
EGenericObject* PullingObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// The animations of the pulling actions play at once and without blending.
void PullingPlay(EGenericObject& unit, const char* animation) { unit.SetAnimation(BLString(animation), false, true, false); }

// The unit turns about the vertical axis to face the point.
void PullingFace(EGenericObject& unit, const eng::Vec3& point) {
  const float dx = point.x - unit.mPosition.x;
  const float dy = point.y - unit.mPosition.y;
  // Closer than 0.001 in the plane there is no usable direction, so the unit keeps its heading.
  // Otherwise the whole rotation is replaced by a turn about z, which drops any tilt.
  if (dx * dx + dy * dy < 1e-6f) return;
  unit.SetTransform(unit.mPosition, eng::RotationZ(std::atan2(dy, dx)));
}

// The distance from the unit to the object's collision shape, or to its centre less the unit's
// radius when the route finder knows no shape of it.
float PullingDistance(const EGenericObject& unit, const EGenericObject& target) {
  eng::Vec3 offset;
  if (GetSceneRouteFinder().GetNearestShapeOffset(&target, unit.mPosition, offset)) return offset.Length();
  // A centre 130 away and a unit radius of 40 give 90, which is within reach. The result turns
  // negative when the centre lies inside the unit's radius, and that counts as within reach too.
  return (target.mPosition - unit.mPosition).Length() - unit.GetRadius2D();
}

bool PullingIsContaminatedAnimal(const EGenericObject& object) {
  const auto* animal = dynamic_cast<const EPerson*>(&object);
  return animal != nullptr && animal->GetRoleType() == pulling::kAnimalRole &&
         animal->mContaminated[pulling::kChemicalKind];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionPull

bool EActionPull::Init(EGenericObject* owner, EGenericObject* target) {
  // The owner is set before the target is checked, so a refused Init still leaves the action with
  // its owner.
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mPhase = 0;
  return true;
}

// Phase 0 hands over to Start, which chooses the way on: phase 1 only waits for the grip animation
// of a dragged object, while phases 2 and 3 are the two halves of picking up an animal. The
// dragging itself outlives this action, because it rests on the container and pulled-object links
// set in TakeHold.
EActionResult EActionPull::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  switch (mPhase) {
    case 0: {
      EGenericObject* target = PullingObject(mTargetId);
      // A target that vanished before the start ends the action quietly; AR_FAILED is kept for a
      // missing owner or an unknown phase.
      if (target == nullptr) return AR_FINISHED;
      return Start(*owner, *target);
    }
    case 1: return owner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
    case 2: {
      if (!owner->IsAnimationDone()) return AR_RUNNING;
      const EScene* scene = EScene::Get();
      // The animal is looked up again because it may have gone during the first animation. The
      // owner then still plays the second half and ends normally.
      auto* animal = scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindPerson(mTargetId)) : nullptr;
      if (animal != nullptr) {
        animal->OnRemove();
        // The removal is put off until after the tick, so the animal is not taken out of the scene
        // in the middle of an update. OnRemove has to come first, while the object is still there.
        if (EScene* removing = EScene::Get()) removing->RemoveActorAfterTick(animal->GetId());
      }
      if (owner->GetKind() == AK_PERSON) PullingPlay(*owner, "putobj2_b");
      mPhase = 3;
      return AR_RUNNING;
    }
    case 3:
      if (!owner->IsAnimationDone()) return AR_RUNNING;
      owner->PlayIdleAnim();
      return AR_FINISHED;
    default: return AR_FAILED;
  }
}

// Decides between carrying off and dragging, and sets the phase that Update goes on with. When it
// returns AR_FINISHED nothing has been changed: no animation, no link, no phase.
EActionResult EActionPull::Start(EGenericObject& owner, EGenericObject& target) {
  // A distance of exactly 100 still counts as reached here, whereas EActionPush refuses it.
  if (PullingDistance(owner, target) > pulling::kReach) return AR_FINISHED;
  if (owner.GetKind() == AK_PERSON && target.GetKind() == AK_PERSON) {
    const auto* person = dynamic_cast<const EPerson*>(&owner);
    // One person can never drag another: the only pair let through is a hazmat firefighter with a
    // contaminated animal, and that goes the carrying way without TakeHold.
    if (person == nullptr || !person->IsHazmatFirefighter() || !PullingIsContaminatedAnimal(target)) return AR_FINISHED;
    PullingPlay(owner, "putobj2");
    mPhase = 2;
    return AR_RUNNING;
  }
  TakeHold(owner, target);
  mPhase = 1;
  return AR_RUNNING;
}

// Ties the target to the owner. The order matters: the owner turns while the target still stands
// free, and physics is off before the target gets its container, so that the simulation does not
// move an object which now follows its owner.
void EActionPull::TakeHold(EGenericObject& owner, EGenericObject& target) {
  PullingFace(owner, target.mPosition);
  if (Prototype* prototype = owner.GetPrototype())
    prototype->SetAnimationMode(BLString(pulling::kDragAnimation), pulling::kDragAnimationMode);
  PullingPlay(owner, "getheavyobj");
  // EActionStopPulling later learns what to let go of from the owner's pulled-object id, so this
  // link must be set for a drag to be ended.
  owner.SetPulledObject(&target);
  if (target.mPhysicsDriven) target.DisablePhysics();
  target.SetContainer(&owner, false);
  EMission* mission = RunningMission();
  if (mission != nullptr) mission->OnPulled(&target);
  // A link works once: the first pull unblocks the linked object and clears the flag. If the
  // linked object is not found the flag stays set, and a later pull tries again.
  if (target.mLinkEnabled) {
    if (EGenericObject* linked = target.FindLinkedObject()) {
      if (mission != nullptr) mission->OnPullEnd(linked);
      linked->ClearBlocked();
      target.mLinkEnabled = false;
    }
  }
  if (owner.GetKind() == AK_PERSON) PlayUnitReasonResponse(owner, u"push");
}

EActionInfo& EActionPull::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionPull::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  return !archive.HasFailed();
}

bool EActionPull::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Values are read into locals and taken over only once the phase has passed its check, so a bad
  // record leaves the target and phase as they were.
  int32_t target = -1, phase = 0;
  archive.ReadInt32(target);
  if (!action_reading::ReadPhase(archive, phase, kLastPhase)) return false;
  mTargetId = target;
  mPhase = phase;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionStopPulling

bool EActionStopPulling::SetOwner(EGenericObject* owner) {
  EAction::SetOwner(owner);
  mFirstStep = true;
  // The id is copied now because the first step clears the owner's pulled object, while the later
  // steps still have to find it.
  mPulledId = owner != nullptr ? owner->mPulledObjectID : -1;
  return true;
}

// Runs in two stages: the first call detaches the object and starts the put-down animation, and
// later calls wait for its end before the object is moved to a free place.
EActionResult EActionStopPulling::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  EGenericObject* object = PullingObject(mPulledId);
  if (mFirstStep) {
    if (object != nullptr) {
      object->SetContainer(nullptr, false);
      PullingFace(*owner, object->mPosition);
    }
    // Done even when the object is gone, so the owner does not stay bound to something that no
    // longer exists.
    owner->SetPulledObject(nullptr);
    PullingPlay(*owner, "putheavyobj");
    mFirstStep = false;
    return AR_RUNNING;
  }
  // The owner must also be free of any pulled object; if it has one again, the action keeps
  // running.
  if (owner->mPulledObjectID != -1 || !owner->IsAnimationDone()) return AR_RUNNING;
  if (object == nullptr) return AR_FINISHED;
  PullingFace(*owner, object->mPosition);
  PullingPlay(*owner, "idle");
  eng::Vec3 place = object->mPosition;
  const SceneRouteFinder& routes = GetSceneRouteFinder();
  // The search widens from 50 to 500 and stops at the first success, so the object moves no
  // further than needed. Each try starts again from the object's own position, and if all four
  // fail it is set down where it is.
  for (float radius : pulling::kFreeRadii) {
    eng::Vec3 candidate = object->mPosition;
    if (routes.FindFreePosition(object, candidate, radius, pulling::kFreeClearance, 0)) {
      place = candidate;
      break;
    }
  }
  object->SetTransformAndPlace(place, object->mRotation);
  return AR_FINISHED;
}

EActionInfo& EActionStopPulling::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPulledId);
  for (int slot = 2; slot <= EActionInfo::kSlots; ++slot) out.SetInt(slot, 0);
  return out;
}

bool EActionStopPulling::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mFirstStep);
  archive.WriteInt32(mPulledId);
  return !archive.HasFailed();
}

bool EActionStopPulling::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool first = true;
  int32_t pulled = -1;
  archive.ReadBool(first);
  archive.ReadInt32(pulled);
  if (archive.HasFailed()) return false;
  mFirstStep = first;
  mPulledId = pulled;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionPush

bool EActionPush::Init(EGenericObject* owner, EGenericObject* target, float force) {
  SetOwner(owner);
  if (owner == nullptr || owner->GetKind() != AK_PERSON || target == nullptr) return false;
  mTargetId = target->GetId();
  mForce = force;
  return true;
}

// Does its work in one call and never returns AR_RUNNING. A missing or too distant target fails,
// while a target without a driven physics body just finishes, as there is nothing to shove.
EActionResult EActionPush::Update() {
  EGenericObject* owner = mOwner;
  EGenericObject* target = PullingObject(mTargetId);
  if (owner == nullptr || target == nullptr || owner->GetEdgeDistance2D(*target) >= pulling::kReach) return AR_FAILED;
  if (!target->mPhysicsDriven || target->mPhysicsEntity == nullptr) return AR_FINISHED;
  // The height is left out, so the shove is purely horizontal whatever the difference in level.
  eng::Vec3 along{target->mPosition.x - owner->mPosition.x, target->mPosition.y - owner->mPosition.y, 0.0f};
  const float length = along.Length();
  // With the owner exactly above or below the target there is no direction, and the division below
  // would be by zero.
  if (length <= 0.0f) return AR_FINISHED;
  // Scales the offset to the length mForce: an offset of (30, 40) has length 50, so a force of 200
  // becomes (120, 160, 0). The distance therefore does not change the strength.
  const eng::Vec3 force = along * (mForce / length);
  // A central force on the body; the host tells its peers.
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostingPeers())
    GetSceneNetEvents().QueueApplyBodyForce(target->GetId(), 0, {force.x, force.y, force.z, 1.0f},
                                            {target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f});
  target->mPhysicsEntity->AddForce(force, kPhysXForce);
  return AR_FINISHED;
}

EActionInfo& EActionPush::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionPush::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mForce);
  return !archive.HasFailed();
}

bool EActionPush::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  float force = pulling::kDefaultForce;
  archive.ReadInt32(target);
  // An archive without a version (a network message or recording of this program) has it too.
  const int32_t version = archive.GetVersion();
  // Versions 1 to 261 skip the read and keep the default of 200. Reading a float there would take
  // bytes that belong to the next value in the archive.
  if (version == 0 || version >= pulling::kForceVersion) {
    archive.ReadFloat(force);
    // An infinite or NaN force would spread into the physics body, so the whole archive is marked
    // as failed.
    if (!archive.HasFailed() && !std::isfinite(force)) archive.SetFailed();
  }
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mForce = force;
  return true;
}
