// Examining a victim, standing up, waving for help and the contamination that follows a gas
// cloud's source.
#include "game/actions/rescue_actions.h"

#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace rescue_actions {

// Runs the rescue actions as small per-tick state machines: the examination steps through phases,
// standing up and waving count a timer, and the contamination actions move a cloud and offer its
// effect to persons nearby. ContaminateAround is the shared end of both contamination actions,
// which keep their record in EActionContaminationState and differ in how Update treats owner and
// source. Other objects are held by identifier and resolved anew, so a vanished one ends the
// action or makes it fail. Loading reads into locals first and assigns the members only when the
// whole record was read.
void ContaminateAround(const eng::Vec3& at, float radius, uint32_t kind) {
  EScene* scene = EScene::Get();
  // The grid has one result list, so a query while it is in use would disturb its reader; this
  // call is then skipped. The negated comparison also refuses a NaN radius, which a plain radius <
  // 0 would let through.
  if (scene == nullptr || scene->mGrid.mResultsInUse || !(radius >= 0.0f)) return;
  // The candidates are copied first: an offer tells the mission, which may ask the grid again.
  std::vector<EPerson*> found;
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, radius, AK_PERSON)) {
    for (Actor* actor : scene->mGrid.GetResults())
      if (auto* person = dynamic_cast<EPerson*>(actor)) found.push_back(person);
  }
  for (EPerson* person : found) {
    if (!person->CanBeContaminated()) continue;
    // The exact 3D test on the grid's candidates. With radius 200, a person 160 away and 150
    // higher is about 219 off and is left out.
    if ((person->mPosition - at).Length() > radius) continue;
    person->TryContaminate(static_cast<int>(kind), -1);
  }
}

}  // namespace rescue_actions

namespace {

// A negative identifier means no object and gives null without a lookup, so callers can pass an
// unset -1.
EGenericObject* RescueFindObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// A container identifier of -1 means the object is not inside anything.
bool RescueInContainer(const EGenericObject& object) { return object.mContainerID != -1; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionCheckVictim

bool EActionCheckVictim::Init(EGenericObject* owner, EGenericObject* victim, float duration) {
  // A null pointer fails the cast too, so missing and wrong objects are refused alike, and before
  // SetOwner is called.
  if (dynamic_cast<EPerson*>(owner) == nullptr || dynamic_cast<EPerson*>(victim) == nullptr || !SetOwner(owner))
    return false;
  mTargetId = victim->GetId();
  mDuration = duration;
  return true;
}

// Phases: 0 starts kneeling, 1 waits for that animation, 2 treats for mDuration, 3 waits until the
// owner has stood up.
EActionResult EActionCheckVictim::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  auto* victim = dynamic_cast<EPerson*>(RescueFindObject(mTargetId));
  // Tested on each update in all phases, so a victim that vanishes or gets more than 100 away ends
  // the examination as failed, even during the final stand-up.
  if (owner == nullptr || victim == nullptr || victim->GetEdgeDistance2D(*owner) > rescue_actions::kCheckReach)
    return AR_FAILED;
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(*owner, "kneeldown");
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (owner->IsAnimationDone()) {
        unit_actions::PlayAnimation(*owner, "treatinjured1");
        // The clock starts with the treatment, so the time spent kneeling down does not count
        // towards the duration.
        mTimer = 0.0f;
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2:
      mTimer += GetSceneGameSession().GetTickLength();
      // With a duration of 5 and ticks of 0.25 the treatment lasts 20 updates.
      if (mTimer >= mDuration) {
        unit_actions::PlayAnimation(*owner, "standup");
        mPhase = 3;
      }
      return AR_RUNNING;
    case 3:
      return owner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
    default:
      return AR_RUNNING;
  }
}

// Also reached when the examination breaks off, where the owner could otherwise be left in the
// kneeling or treating animation.
void EActionCheckVictim::OnEnd(bool aborted) {
  (void)aborted;
  if (auto* owner = dynamic_cast<EPerson*>(mOwner)) owner->PlayIdleAnim();
}

EActionInfo& EActionCheckVictim::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetFloat(2, mDuration);
  return out;
}

// Phase and timer are saved as well, so a loaded examination goes on in the middle instead of
// kneeling down again.
bool EActionCheckVictim::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mDuration);
  archive.WriteUInt32(mPhase);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EActionCheckVictim::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1;
  uint32_t phase = 0;
  // These values are only placeholders for the reads; the members change after the last check has
  // passed.
  float duration = 5.0f, timer = 0.0f;
  archive.ReadInt32(targetId);
  if (!action_reading::ReadFinite(archive, duration)) return false;
  archive.ReadUInt32(phase);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  mTargetId = targetId;
  mDuration = duration;
  mPhase = phase;
  mTimer = timer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionStandUp

bool EActionStandUp::Init(EGenericObject* owner, float duration) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mDuration = duration;
  // The member's default is false, so without this the physics, placement and animation steps of
  // the first update would be left out.
  mFirstUpdate = true;
  return true;
}

EActionResult EActionStandUp::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  if (mFirstUpdate) {
    mFirstUpdate = false;
    // The physics must end before the position is read, because the free place is searched from
    // where the body came to rest.
    if (mOwner->mRagdoll) {
      mOwner->DisablePhysics();
      // A person's end of physics queues a stand-up of its own in front: this one does the work.
      EActionList& list = mOwner->GetActionList();
      EAction* head = mOwner->GetCurrentAction();
      // Another stand-up at the head would make the person get up twice. The comparison with this
      // keeps the running action from removing itself.
      if (head != this && dynamic_cast<EActionStandUp*>(head) != nullptr) list.RemoveCurrent();
    }
    eng::Vec3 free = mOwner->mPosition;
    // The variable goes in as the start of the search and comes back as the place found, at most
    // the search radius of 100 away.
    if (GetSceneRouteFinder().FindFreePosition(mOwner, free, rescue_actions::kStandUpSearchRadius,
                                               rescue_actions::kStandUpClearance, 0)) {
      mOwner->SetPositionVector(free);
      mOwner->SetPlacement(rescue_actions::kStandUpPlacement);
    } else {
      // Without a free place the person keeps his position and still gets up there; the failure is
      // only logged.
      const Prototype* prototype = mOwner->GetPrototype();
      BLConsolePrintf("?Could not find free position in action 'StandUp' for person %s of prototype %s",
                      mOwner->GetName().GetText(), prototype != nullptr ? prototype->GetFileName().GetText() : "");
    }
    unit_actions::PlayAnimation(*mOwner, "standup3");
  }
  mTimer += GetSceneGameSession().GetTickLength();
  // The first update already counts its tick. With a duration of 0 the action finishes in that
  // same update and "idle" replaces the animation just started.
  if (mTimer >= mDuration) {
    unit_actions::PlayAnimation(*mOwner, "idle");
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionStandUp::GetInfo(EActionInfo& out) { return EAction::GetInfo(out); }

// mFirstUpdate is saved so that a loaded action does not repeat the search and the animation once
// they are done.
bool EActionStandUp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionStandUp::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float duration = 0.0f, timer = 0.0f;
  bool first = false;
  if (!action_reading::ReadFinite(archive, duration) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(first);
  // ReadBool's result is not tested by itself, so the archive's failure state is checked before
  // the members are set.
  if (archive.HasFailed()) return false;
  mDuration = duration;
  mTimer = timer;
  mFirstUpdate = first;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionWaveHelp

bool EActionWaveHelp::Init(EGenericObject* owner, float duration) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  // Counts down, unlike the timer in EActionStandUp. mFirstUpdate needs no setting here since it
  // starts as true.
  mTimeLeft = duration;
  return true;
}

EActionResult EActionWaveHelp::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (mFirstUpdate) {
    mFirstUpdate = false;
    // An owner that is not a person cannot wave, so the action ends on its first update without
    // waiting out the time.
    if (owner == nullptr) return AR_FINISHED;
    unit_actions::PlayAnimation(*owner, "wavehelp");
  }
  mTimeLeft -= GetSceneGameSession().GetTickLength();
  // Strictly below zero: with a duration of 1 and ticks of 0.5 the values are 0.5, 0 and -0.5, so
  // it ends on the third update.
  if (mTimeLeft < 0.0f) {
    if (owner != nullptr) owner->PlayIdleAnim();
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionWaveHelp::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  // This is the remaining time, not the original duration, so the value shrinks from update to
  // update.
  out.SetFloat(1, mTimeLeft);
  return out;
}

// The remaining time and the flag are enough to resume; the original duration is not kept
// anywhere.
bool EActionWaveHelp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mTimeLeft);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionWaveHelp::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float timeLeft = 0.0f;
  bool first = true;
  if (!action_reading::ReadFinite(archive, timeLeft)) return false;
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mTimeLeft = timeLeft;
  mFirstUpdate = first;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Contamination by an object or a vehicle

bool EActionContaminationState::Start(EAction& self, EGenericObject* owner, EGenericObject* source, uint32_t kind,
                                      float radius) {
  // This class is no action itself, so the derived action passes itself in as self to have its
  // owner set.
  if (owner == nullptr || !self.SetOwner(owner)) return false;
  // A missing source is stored as -1, which the two Update methods treat differently.
  mSourceId = source != nullptr ? source->GetId() : -1;
  mContaminationKind = kind;
  mContaminationRadius = radius;
  // With the flag already true, the first SwitchEffects(true) does nothing and the running effects
  // are not started twice.
  mEffectsOn = true;
  return true;
}

void EActionContaminationState::Follow(EGenericObject& owner, const EGenericObject& source) {
  const eng::Vec3& at = source.mPosition;
  // The position is set only when the source moved sideways. A source that merely rises or sinks
  // reaches the cloud through mHeightOffset, which is written on each call: a source at z 20 gives
  // 70.
  if (owner.mPosition.x != at.x || owner.mPosition.y != at.y)
    owner.SetPositionVector({at.x, at.y, at.z + rescue_actions::kCloudHeight});
  owner.mHeightOffset = at.z + rescue_actions::kCloudHeight;
}

void EActionContaminationState::SwitchEffects(EGenericObject& owner, bool on) {
  // Called on the updates of both actions, so the effects are touched only on a real change;
  // otherwise they would restart with each tick.
  if (on == mEffectsOn) return;
  if (on) {
    owner.StartEffects();
  } else {
    owner.StopEffects();
  }
  mEffectsOn = on;
}

void EActionContaminationState::PutInfo(EActionInfo& out) const {
  out.SetInt(1, mSourceId);
  out.SetInt(2, static_cast<int32_t>(mContaminationKind));
  out.SetFloat(3, mContaminationRadius);
  out.SetInt(4, mEffectsOn ? 1 : 0);
}

// The order and the types must match Read. Both contamination actions write this block straight
// after the base record.
void EActionContaminationState::Write(BLArchive& archive) const {
  archive.WriteInt32(mSourceId);
  archive.WriteUInt32(mContaminationKind);
  archive.WriteFloat(mContaminationRadius);
  archive.WriteBool(mEffectsOn);
}

bool EActionContaminationState::Read(BLArchive& archive) {
  int32_t sourceId = -1;
  uint32_t kind = 0;
  float radius = 0.0f;
  bool effects = false;
  archive.ReadInt32(sourceId);
  archive.ReadUInt32(kind);
  if (!action_reading::ReadFinite(archive, radius)) return false;
  archive.ReadBool(effects);
  // Covers the identifier, the kind and the flag together, whose reads are not tested one by one.
  if (archive.HasFailed()) return false;
  mSourceId = sourceId;
  mContaminationKind = kind;
  mContaminationRadius = radius;
  mEffectsOn = effects;
  return true;
}

// The kinds are checked before Start, so a refused call leaves the record untouched. A null source
// is allowed and gives a cloud that stays where its owner is.
bool EActionContaminationByObject::Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, float radius) {
  if (owner == nullptr || owner->GetKind() != AK_OBJECT) return false;
  if (source != nullptr && source->GetKind() != AK_OBJECT) return false;
  return Start(*this, owner, source, kind, radius);
}

EActionResult EActionContaminationByObject::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  bool off = false;
  if (mSourceId != -1) {
    EGenericObject* source = RescueFindObject(mSourceId);
    // A source that was given but no longer exists ends the action; one that was never given skips
    // this block.
    if (source == nullptr) return AR_DONE;
    // Moves the owner before the contamination below, which is measured from the owner's new
    // position.
    Follow(*mOwner, *source);
    off = RescueInContainer(*source);
  }
  // The cloud works only while neither the owner nor its source is inside a container. Otherwise
  // the effects stop but the action keeps running, so it resumes once both are out.
  if (!RescueInContainer(*mOwner) && !off) {
    SwitchEffects(*mOwner, true);
    rescue_actions::ContaminateAround(mOwner->mPosition, mContaminationRadius, mContaminationKind);
  } else {
    SwitchEffects(*mOwner, false);
  }
  return AR_RUNNING;
}

EActionInfo& EActionContaminationByObject::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  PutInfo(out);
  return out;
}

bool EActionContaminationByObject::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  Write(archive);
  return !archive.HasFailed();
}

// The base record must be read first, as it was written; when that fails, Read is not tried.
bool EActionContaminationByObject::SerializeFrom(BLArchive& archive) {
  return EAction::SerializeFrom(archive) && Read(archive);
}

// No kinds are checked here; Update sorts out the owner's kind and ends the action for an
// unsuitable source.
bool EActionContaminationByVehicle::Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, float radius) {
  return Start(*this, owner, source, kind, radius);
}

EActionResult EActionContaminationByVehicle::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  // An object as owner is a cloud that follows a vehicle. A vehicle as owner is itself the source
  // and needs no following.
  if (mOwner->GetKind() == AK_OBJECT) {
    EGenericObject* source = RescueFindObject(mSourceId);
    // There is no exception for -1 here: an object without a source finishes on its first update,
    // unlike in EActionContaminationByObject.
    if (source == nullptr || source->GetKind() != AK_VEHICLE) return AR_DONE;
    Follow(*mOwner, *source);
    if (RescueInContainer(*source)) {
      // While the vehicle is inside a container the cloud still follows it, but shows no effects
      // and contaminates nobody.
      SwitchEffects(*mOwner, false);
      return AR_RUNNING;
    }
    SwitchEffects(*mOwner, true);
  } else if (mOwner->GetKind() == AK_VEHICLE && RescueInContainer(*mOwner)) {
    // A vehicle inside a container only pauses the contamination; its effects are left as they
    // are.
    return AR_RUNNING;
  }
  // The centre is the owner's position, so for a cloud it lies about 50 above the vehicle, which
  // shortens the reach on the ground: radius 130 covers 120 at the vehicle's height.
  rescue_actions::ContaminateAround(mOwner->mPosition, mContaminationRadius, mContaminationKind);
  return AR_RUNNING;
}

EActionInfo& EActionContaminationByVehicle::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  PutInfo(out);
  return out;
}

bool EActionContaminationByVehicle::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  Write(archive);
  return !archive.HasFailed();
}

// The same layout as in EActionContaminationByObject: the base record, then the shared block.
bool EActionContaminationByVehicle::SerializeFrom(BLArchive& archive) {
  return EAction::SerializeFrom(archive) && Read(archive);
}
