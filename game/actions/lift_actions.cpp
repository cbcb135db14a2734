// Lifting persons (diver, swimming diver, lift-up, stretcher) and lift platforms.
#include "game/actions/lift_actions.h"

#include <algorithm>
#include <vector>

#include "baselib/archive.h"
#include "baselib/pathcheck.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace lift_actions {

float ObjectHeight(const EGenericObject& object) {
  return object.mPlacement == EGenericObject::kPlaceNone ? object.mHeightOffset : object.mPosition.z;
}

BLWString StretcherPrototypeName(const EGenericObject& lifter) {
  const Prototype* own = lifter.GetPrototype();
  if (own == nullptr) return BLWString();
  const BLWString name = EPerson::InjuredPairFileName(own->mFileName);
  // The name is built from a data path: one that leaves its device is refused.
  if (name.IsEmpty() || !BLUrlStaysInDevice(name.GetText())) return BLWString();
  return name;
}

}  // namespace lift_actions

namespace {

EPerson* LiftFindPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? dynamic_cast<EPerson*>(scene->FindGenericObject(id)) : nullptr;
}

bool LiftCarried(const EPerson& person) { return person.IsInContainer() || person.GetAttachedTo() != nullptr; }

// The info bar shows the lifter or the person: it is refreshed for the lifter.
void LiftRefreshInfo(EGenericObject& lifter) { GetSceneHud().RefreshUnitInfo(&lifter); }

// The lifter takes the person along inside it.
void LiftTakeAlong(EGenericObject& lifter, EPerson& person, bool hide) {
  lifter.AttachObject(&person);
  person.SetContainer(&lifter, hide);
}

float LiftDistance(const EGenericObject& a, const EGenericObject& b) {
  eng::Vec3 pa = a.mPosition, pb = b.mPosition;
  pa.z = lift_actions::ObjectHeight(a);
  pb.z = lift_actions::ObjectHeight(b);
  return (pa - pb).Length();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLiftPerson

bool EActionLiftPerson::Init(EGenericObject* owner, EGenericObject* person) {
  if (person == nullptr || !SetOwner(owner)) return false;
  mPersonId = person->GetId();
  mState = 0;
  return true;
}

bool EActionLiftPerson::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1));
}

EActionResult EActionLiftPerson::Update() {
  EGenericObject* lifter = mOwner;
  EPerson* person = LiftFindPerson(mPersonId);
  // A person gone after the pick-up began fails the lift as well.
  if (lifter == nullptr || person == nullptr) return AR_FAILED;
  if (!mLifting && (LiftCarried(*person) || person->IsLinked() || person->GetVehicleId() >= 0)) return AR_FAILED;
  auto* lifterPerson = dynamic_cast<EPerson*>(lifter);
  if (!person->mTreatMark && !person->IsDrowning()) {
    const uint32_t equipment = lifterPerson != nullptr ? lifterPerson->GetEquipment() : 0;
    if (lifterPerson == nullptr || (equipment != 0 && equipment != lift_actions::kLiftEquipmentA &&
                                    equipment != lift_actions::kLiftEquipmentB))
      return AR_FAILED;
  }
  if (person->IsRagdoll()) person->DisablePhysics();
  const bool beyondReach =
      LiftDistance(*lifter, *person) > lifter->GetRadius2D() + lift_actions::kReach + person->GetRadius2D();
  if (!mLifting && mState >= kReachWalk) {
    // Back from a walk up to the person: within the reach now the lift begins; still beyond it
    // the lifter walks once more, or the lift fails after the last walk.
    if (!beyondReach) {
      mState = 0;
    } else if (mState - kReachWalk + 1 >= lift_actions::kReachWalks ||
               !lifter->MoveToObject(APM_NEXT, person, lift_actions::kPersonApproach)) {
      return AR_FAILED;
    } else {
      ++mState;
      return AR_RUNNING;
    }
  }
  if (mState == 0 && beyondReach) {
    // A diver on land fails at once (his walks below are his own); any other lifter walks up
    // to the person in front of the lift, which resumes when he has arrived.
    if (lifter->HasCommand("Dive") || !lifter->MoveToObject(APM_NEXT, person, lift_actions::kPersonApproach))
      return AR_FAILED;
    mState = kReachWalk;
    return AR_RUNNING;
  }

  const bool swimming = lifter->mInWater;
  if (lifter->HasCommand("Dive")) {
    if (!swimming) {
      if (mState == kDiverDone) return AR_FINISHED;
      mState = mState == 0 ? 3 : (mState == 3 || mState == 4) ? mState + 1 : 0;
      const eng::Vec3& at = person->mPosition;
      // The walk goes in front of the lift, which resumes when he has arrived.
      lifter->MoveToOnObject(APM_NEXT, person, eng::Vec4{at.x, at.y, at.z, 1.0f}, false);
      return AR_RUNNING;
    }
    if (lifter->HasAnimation("swimperson")) {
      unit_actions::PlayAnimation(*lifter, "swimperson");
      unit_actions::PlayAnimation(*person, "swimperson02");
      LiftTakeAlong(*lifter, *person, false);
      if (person->IsDrowning()) person->SetRole(PRT_CIVILIAN, false);
      LiftRefreshInfo(*lifter);
      return AR_FINISHED;
    }
  }
  if (lifter->HasAnimation("getinjuredup")) {
    if (mState == 0) {
      unit_actions::PlayAnimation(*lifter, "getinjuredup");
      unit_actions::PlayAnimation(*person, "getinjuredup02");
      LiftTakeAlong(*lifter, *person, false);
      mLifting = true;
      mState = 1;
    } else if (mState == 1 && lifter->IsAnimationDone() && person->IsAnimationDone()) {
      LiftRefreshInfo(*lifter);
      return AR_FINISHED;
    }
    return AR_RUNNING;
  }
  // A team that became its carrying variant finishes its sequence whatever that prototype's
  // animations are (state 2 is the stretcher's alone): a variant without the put animation would
  // otherwise hold the uninterruptible lift for ever.
  if (lifter->HasAnimation("paramedicput") || (mState == 2 && mLifting)) {
    switch (mState) {
      case 0:
        unit_actions::PlayAnimation(*lifter, "paramedicput");
        mState = 1;
        return AR_RUNNING;
      case 1: {
        if (!lifter->IsAnimationDone()) return AR_RUNNING;
        if (!person->IsLinked() && !LiftCarried(*person)) {
          // The team becomes its carrying variant; a name refused or unknown keeps the team as
          // it is and the lift fails.
          const Prototype* before = lifter->GetPrototype();
          const BLWString carrying = lift_actions::StretcherPrototypeName(*lifter);
          if (carrying.IsEmpty()) return AR_FAILED;
          lifter->SetPrototype(carrying.GetText());
          if (lifter->GetPrototype() == before) return AR_FAILED;
          LiftTakeAlong(*lifter, *person, true);
          LiftRefreshInfo(*lifter);
        }
        unit_actions::PlayAnimation(*lifter, "paramedicget");
        mLifting = true;
        mState = 2;
        return AR_RUNNING;
      }
      case 2:
        if (!lifter->IsAnimationDone()) return AR_RUNNING;
        if (lifterPerson != nullptr) lifterPerson->PlayIdleAnim();
        return AR_FINISHED;
      default:
        return AR_RUNNING;
    }
  }
  // A lifter with none of the lift animations cannot lift: kept running, the uninterruptible lift
  // would hold him (and the person waiting) for ever.
  return AR_FAILED;
}

EActionInfo& EActionLiftPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}

bool EActionLiftPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  archive.WriteUInt32(mState);
  archive.WriteBool(mLifting);
  return !archive.HasFailed();
}

bool EActionLiftPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t personId = 0;
  uint32_t state = 0;
  bool lifting = false;
  archive.ReadInt32(personId);
  archive.ReadUInt32(state);
  archive.ReadBool(lifting);
  if (archive.HasFailed()) return false;
  mPersonId = personId;
  mState = state;
  mLifting = lifting;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLiftDown

bool EActionLiftDown::Init(EGenericObject* owner, float targetHeight, float speed, bool downward) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mTargetHeight = targetHeight;
  mSpeed = speed;
  mDownward = downward;
  return true;
}

namespace {

// Moves the object by dz as a movement step; one placed by mode 0 keeps the height in its offset.
void LiftMoveBy(EGenericObject& object, float dz) {
  const float height = lift_actions::ObjectHeight(object) + dz;
  eng::Vec3 to = object.mPosition;
  to.z += dz;
  object.MoveStep(to, object.mRotation, false);
  if (object.mPlacement == EGenericObject::kPlaceNone) object.mHeightOffset = height;
}

bool LiftInsideBox(const EGenericObject& platform, const EGenericObject& other) {
  if (platform.IsBoxEmpty()) return false;
  eng::Vec3 at = other.mPosition;
  at.z = lift_actions::ObjectHeight(other);
  const eng::Vec3& lo = platform.GetBoxMin();
  const eng::Vec3& hi = platform.GetBoxMax();
  return at.x >= lo.x && at.x <= hi.x && at.y >= lo.y && at.y <= hi.y && at.z >= lo.z && at.z <= hi.z;
}

}  // namespace

EActionResult EActionLiftDown::Update() {
  EGenericObject* platform = mOwner;
  if (platform == nullptr) return AR_FAILED;
  const float tick = GetSceneGameSession().GetTickLength();
  const float step = mSpeed * tick;
  const float h0 = lift_actions::ObjectHeight(*platform);
  const float h = mDownward ? std::max(mTargetHeight, h0 - step) : std::min(mTargetHeight, h0 + step);
  const float dz = h - h0;
  // What stands inside the box is copied first: the moves change the grid.
  std::vector<EGenericObject*> riders;
  EScene* scene = EScene::Get();
  if (scene != nullptr && !scene->mGrid.mResultsInUse &&
      scene->mGrid.FindObjectsNearObject(platform, lift_actions::kPlatformMargin, AK_OBJECT | AK_PERSON)) {
    for (Actor* actor : scene->mGrid.GetResults()) {
      auto* object = dynamic_cast<EGenericObject*>(actor);
      if (object != nullptr && object != platform && LiftInsideBox(*platform, *object)) riders.push_back(object);
    }
  }
  for (EGenericObject* rider : riders) LiftMoveBy(*rider, dz);
  LiftMoveBy(*platform, dz);
  const bool done = mDownward ? !(mTargetHeight < h) : !(h < mTargetHeight);
  if (done) {
    mAnimationSpeedFactor = 0.0f;
    return AR_FINISHED;
  }
  mAnimationSpeedFactor = tick > 0.0f ? step / (tick * lift_actions::kPlatformAnimationScale) : 0.0f;
  return AR_RUNNING;
}

EActionInfo& EActionLiftDown::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mSpeed);
  return out;
}

bool EActionLiftDown::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mTargetHeight);
  archive.WriteBool(mDownward);
  return !archive.HasFailed();
}

bool EActionLiftDown::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float speed = 0.0f, target = 0.0f;
  bool downward = false;
  if (!action_reading::ReadFinite(archive, speed) || !action_reading::ReadFinite(archive, target)) return false;
  archive.ReadBool(downward);
  if (archive.HasFailed()) return false;
  mSpeed = speed;
  mTargetHeight = target;
  mDownward = downward;
  return true;
}
