/*
 * Changes an object's state as a step in its action queue. EActionAppear works over several ticks,
 * lifting the owner a little per Update until it meets the ground. The other three make their
 * change in a single Update through EPerson and report finished even when the owner is no person,
 * so a sequence is not held up. Init stores the parameters that Update later applies, and the
 * archive methods carry the same parameters in a fixed order.
 */
#include "game/actions/become_actions.h"

#include <algorithm>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// The gangster role's behaviour.
void SetGangsterBehaviour(EPerson& person, uint32_t behaviour) {
  // A person in any other role is left unchanged, without a report, so the gangster role has to be
  // set before this is called.
  if (auto* gangster = dynamic_cast<PersonRoleGangster*>(person.GetRole()))
    gangster->SetBehaviour(static_cast<int32_t>(behaviour));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionAppear

bool EActionAppear::Init(EGenericObject* owner, float speed) {
  if (!SetOwner(owner)) return false;
  mSpeed = speed;
  return true;
}

// Each tick adds tick length times speed to the height offset and caps it at the ground. With the
// ground at 0, a start at -10 and a step of 4, the heights are -6, -2 and 0, and the third Update
// finishes. An owner that starts above the ground is put down on it at once.
EActionResult EActionAppear::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  SceneGrid* grid = Actor::GetSceneGrid();
  const eng::Vec3 probe{owner->mPosition.x, owner->mPosition.y, kGroundProbeHeight};
  // Without a scene grid the owner's own height serves as the ground, so a rising owner stays
  // where it is and finishes in this Update.
  const float ground = grid != nullptr ? grid->GetGroundHeight(probe) : owner->mHeightOffset;
  const float step = GetSceneGameSession().GetTickLength() * mSpeed;
  const float height = std::min(ground, owner->mHeightOffset + step);
  owner->MoveStep({owner->mPosition.x, owner->mPosition.y, height}, owner->mRotation, false);
  // The next tick starts from this offset, so it has to match the height given to MoveStep.
  owner->SetHeightOffset(height);
  owner->mVerticalSpeed = mSpeed / 50.0f;
  if (height < ground) return AR_RUNNING;
  const uint32_t kind = owner->GetKind();
  // Other kinds of object keep the placement they had. The vertical speed set for the rise is
  // cleared for every kind.
  if (kind == AK_PERSON || kind == AK_VEHICLE) owner->SetPlacement(EGenericObject::kPlaceCustom);
  owner->mVerticalSpeed = 0.0f;
  return AR_FINISHED;
}

EActionInfo& EActionAppear::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mSpeed);
  return out;
}

bool EActionAppear::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mSpeed);
  return !archive.HasFailed();
}

bool EActionAppear::SerializeFrom(BLArchive& archive) {
  return EAction::SerializeFrom(archive) && action_reading::ReadFinite(archive, mSpeed);
}

// ---------------------------------------------------------------------------------------------
// EActionBecomeDead

bool EActionBecomeDead::Init(EGenericObject* owner, uint32_t cause) {
  if (!SetOwner(owner)) return false;
  mCause = cause;
  return true;
}

// The cause is handed on as it was stored; a null or non-person owner just finishes.
EActionResult EActionBecomeDead::Update() {
  if (EPerson* person = ToPerson(mOwner)) person->Kill(static_cast<int32_t>(mCause), -1);
  return AR_FINISHED;
}

EActionInfo& EActionBecomeDead::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, static_cast<int32_t>(mCause));
  return out;
}

bool EActionBecomeDead::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mCause);
  return !archive.HasFailed();
}

bool EActionBecomeDead::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t cause = 0;
  archive.ReadUInt32(cause);
  if (archive.HasFailed()) return false;
  mCause = cause;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionBecomeGangster

bool EActionBecomeGangster::Init(EGenericObject* owner, uint32_t behaviour, bool escaping, bool runToEscapeTarget) {
  if (!SetOwner(owner)) return false;
  mBehaviour = behaviour;
  mEscaping = escaping;
  mRunToEscapeTarget = runToEscapeTarget;
  return true;
}

EActionResult EActionBecomeGangster::Update() {
  if (EPerson* person = ToPerson(mOwner)) {
    // The order matters: the behaviour is stored in the gangster role, so it would be lost if set
    // before the role exists. Escaping follows once both are in place.
    person->SetRole(PRT_GANGSTER, false);
    SetGangsterBehaviour(*person, mBehaviour);
    person->SetEscaping(mEscaping, false, mRunToEscapeTarget);
  }
  return AR_FINISHED;
}

EActionInfo& EActionBecomeGangster::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, static_cast<int32_t>(mBehaviour));
  out.SetInt(2, mEscaping ? 1 : 0);
  out.SetInt(3, mRunToEscapeTarget ? 1 : 0);
  return out;
}

bool EActionBecomeGangster::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mBehaviour);
  archive.WriteBool(mEscaping);
  archive.WriteBool(mRunToEscapeTarget);
  return !archive.HasFailed();
}

// The locals start with the class's defaults, so an archive of version 279 keeps run at true. The
// members change only when all reads have succeeded.
bool EActionBecomeGangster::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t behaviour = 1;
  bool escaping = false;
  bool run = true;
  archive.ReadUInt32(behaviour);
  archive.ReadBool(escaping);
  if (archive.GetVersion() >= kRunFlagVersion) archive.ReadBool(run);
  if (archive.HasFailed()) return false;
  mBehaviour = behaviour;
  mEscaping = escaping;
  mRunToEscapeTarget = run;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionBecomeInjured

bool EActionBecomeInjured::Init(EGenericObject* owner, uint32_t cause, float lifeFactor) {
  if (!SetOwner(owner)) return false;
  mCause = cause;
  mLifeFactor = lifeFactor;
  return true;
}

EActionResult EActionBecomeInjured::Update() {
  if (EPerson* person = ToPerson(mOwner)) {
    person->Injure(static_cast<int32_t>(mCause), true, -1);
    // The factor scales what Injure leaves, so it must come second. If the injury leaves 80, a
    // factor of 0.5 makes it 40, and a factor of 1 changes nothing.
    person->mLife *= mLifeFactor;
  }
  return AR_FINISHED;
}

// The life factor is not reported here; only the archive carries it.
EActionInfo& EActionBecomeInjured::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, static_cast<int32_t>(mCause));
  return out;
}

bool EActionBecomeInjured::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mCause);
  archive.WriteFloat(mLifeFactor);
  return !archive.HasFailed();
}

bool EActionBecomeInjured::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t cause = 0;
  archive.ReadUInt32(cause);
  float factor = 0.5f;
  if (!action_reading::ReadFinite(archive, factor)) return false;
  // Both values are taken over together, after the factor has been read, so a failed load does not
  // mix a new cause with an old factor.
  mCause = cause;
  mLifeFactor = factor;
  return true;
}
