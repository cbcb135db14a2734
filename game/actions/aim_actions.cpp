/*
 * Takes a person through kneeling, aiming and standing up with small state machines that move on
 * by one stage per update, mostly when the current animation is done. One machine turns the person
 * to a cursor point, the other to an object that it looks up by identifier. When that object no
 * longer qualifies, the action queues the stand-up action behind itself and finishes. The aim
 * target and the playing animation belong to the person, not to the action, so an object aim that
 * was interrupted can read from them where to go on.
 */
#include "game/actions/aim_actions.h"

#include "baselib/archive.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

using unit_actions::IsPlaying;
using unit_actions::PlayAnimation;

constexpr const char* kAimKneel = "kneelrifle";
constexpr const char* kAimKneelIdle = "kneelrifleidle";
constexpr const char* kTarget = "targetrifle";
constexpr const char* kShoot = "shootrifle";
constexpr const char* kStand = "standrifle";

// The commands an aiming person cannot use; EActionAim also closes "OpenDoor".
constexpr const char* kAimCommands[] = {"MoveTo", "EnterCar", "EnterHouse"};
constexpr const char* kAimOpenDoorCommand = "OpenDoor";

// The flag openDoor has to be the same when commands are switched off and on again, or "OpenDoor"
// would stay off. EActionAim passes true both times, EActionPrepareAim false both times.
void SetAimCommands(EGenericObject& owner, bool on, bool openDoor) {
  for (const char* command : kAimCommands) owner.EnableCommand(command, on);
  if (openDoor) owner.EnableCommand(kAimOpenDoorCommand, on);
}

// Null is no person, so the SetOwner overrides built on this refuse a null owner before the base
// class sees it.
bool IsPersonObject(const EGenericObject* object) { return object != nullptr && object->GetKind() == AK_PERSON; }

// EActionAim accepts owners of other kinds, so an owner that is no EPerson is passed over here. A
// null target clears the aim.
void SetAimTarget(EGenericObject& owner, const EGenericObject* target) {
  if (auto* person = dynamic_cast<EPerson*>(&owner)) person->SetAimTarget(target);
}

// An mAimTarget of -1 means no target. An owner that is no EPerson has none, so its EActionAim
// never goes from kStart to kResume.
bool HasAimTarget(const EGenericObject& owner) {
  const auto* person = dynamic_cast<const EPerson*>(&owner);
  return person != nullptr && person->mAimTarget != -1;
}

// Puts the point at the given height, so that a cursor on higher or lower ground counts by its
// horizontal distance only.
eng::Vec3 Flat(const eng::Vec3& point, float z) { return {point.x, point.y, z}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionPrepareAim

bool EActionPrepareAim::SetOwner(EGenericObject* owner) {
  if (!IsPersonObject(owner)) return false;
  return EAction::SetOwner(owner);
}

bool EActionPrepareAim::IsAiming() const {
  return mState == kAiming && mOwner != nullptr && mOwner->mSelectionMask != 0;
}

// In a multiplayer session the local cursor says nothing about another player's person, so that
// player's own cursor is asked for, and only while the player is present. Otherwise the local
// cursor counts, and only for a selected person.
bool EActionPrepareAim::FindAimPoint(eng::Vec3& point) const {
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession()) {
    const int player = mOwner->GetPlayer();
    if (player != session.GetLocalPlayer()) {
      return session.IsPlayerPresent(player) && session.GetPlayerCursorPoint(player, point);
    }
  }
  return mOwner->IsSelected() && session.GetLocalCursorPoint(point);
}

EActionResult EActionPrepareAim::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  switch (mState) {
    case kStart:
      PlayAnimation(*owner, kAimKneel);
      SetAimCommands(*owner, false, false);
      mState = kKneeling;
      break;
    case kKneeling:
      if (owner->IsAnimationDone()) {
        PlayAnimation(*owner, kTarget);
        mState = kAiming;
      }
      break;
    case kAiming: {
      // With no current animation there is nothing to swap. Each swap also requires its
      // counterpart to be playing, so the pose changes once per change of selection instead of
      // restarting every step, and unrelated animations are left to run.
      if (*unit_actions::CurrentAnimation(*owner) != '\0') {
        const bool selected = owner->IsSelected();
        if (selected && IsPlaying(*owner, kAimKneelIdle)) {
          PlayAnimation(*owner, kTarget);
        } else if (!selected && (IsPlaying(*owner, kTarget) || IsPlaying(*owner, kShoot))) {
          PlayAnimation(*owner, kAimKneelIdle);
        }
      }
      eng::Vec3 point;
      if (FindAimPoint(point)) {
        const eng::Vec3 flat = Flat(point, owner->mPosition.z);
        // With the person at (0, 0, 10), a cursor at (30, 40, 0) becomes (30, 40, 10), which is
        // exactly 50 away and still turns the person; (30, 30, 0) is about 42 away and does not.
        if ((flat - owner->mPosition).Length() >= kMinTurnDistance) unit_actions::TurnTowards(*owner, flat);
      }
      break;
    }
    default: break;
  }
  return AR_RUNNING;
}

void EActionPrepareAim::OnEnd(bool aborted) {
  (void)aborted;
  // Done for an aborted action too, so an interrupted aim does not leave the person without its
  // commands.
  if (mOwner != nullptr) SetAimCommands(*mOwner, true, false);
}

bool EActionPrepareAim::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  return !archive.HasFailed();
}

bool EActionPrepareAim::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = kStart;
  archive.ReadInt32(state);
  if (archive.HasFailed()) return false;
  // A state this class never takes starts over.
  mState = state >= kStart && state <= kAiming ? state : kStart;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionAim

bool EActionAim::Init(EGenericObject* owner, EGenericObject* target, float range) {
  if (!SetOwner(owner) || target == nullptr) return false;
  // Only the identifier is kept. Update looks the object up each step, so a target that has left
  // the scene is noticed instead of being reached through a stale pointer.
  mTargetId = target->GetId();
  mRange = range;
  mState = kStart;
  return true;
}

void EActionAim::SetCommands(bool on) {
  if (mOwner != nullptr) SetAimCommands(*mOwner, on, true);
}

bool EActionAim::IsValidTarget(const EGenericObject& target) {
  EGenericObject& owner = *mOwner;
  // The distance includes height and the limit is inclusive: with a range of 2500, an offset of
  // (1500, 2000, 0) is just valid.
  bool valid = (target.mPosition - owner.mPosition).Length() <= mRange && !target.IsHidden();
  if (valid && target.GetKind() == AK_PERSON) {
    const auto* person = dynamic_cast<const EPerson*>(&target);
    // Vehicle identifiers start at 0, so a negative one means on foot. Targets that are neither
    // person nor vehicle need only be in range and visible.
    const bool inVehicle = person != nullptr && person->GetVehicleId() >= 0;
    valid = target.GetInjuryState() == 0 && !inVehicle && target.GetOpenHouse() == nullptr;
  } else if (valid && target.GetKind() == AK_VEHICLE) {
    valid = !target.IsWrecked();
  }
  // Both callers finish the action on false, so the stand-up action is queued once; a further call
  // after a false answer would append another.
  if (!valid) owner.PushAction<EActionAimEnd>(APM_APPEND);
  return valid;
}

EActionResult EActionAim::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  // Without a target no EActionAimEnd is queued: the aim is cleared and the idle animation started
  // here, before the failure is returned.
  if (target == nullptr) {
    SetAimTarget(*owner, nullptr);
    owner->PlayIdleAnim();
    return AR_FAILED;
  }
  if ((target->mPosition - owner->mPosition).Length() > kTurnDistance) {
    unit_actions::TurnTowards(*owner, target->mPosition);
  }
  // An aim target already set at the start means an earlier aim was interrupted. The switch below
  // then handles kResume in this same step.
  if (mState == kStart && HasAimTarget(*owner)) mState = kResume;
  switch (mState) {
    case kStart:
      PlayAnimation(*owner, kAimKneel);
      SetAimTarget(*owner, target);
      mState = kKneeling;
      SetCommands(false);
      return AR_RUNNING;
    case kKneeling:
      if (owner->IsAnimationDone()) {
        // The target may have moved or been hurt while the person knelt, so it is checked before
        // the rifle is raised.
        if (!IsValidTarget(*target)) return AR_FINISHED;
        PlayAnimation(*owner, kTarget);
        mState = kAiming;
      }
      return AR_RUNNING;
    case kAiming: return IsValidTarget(*target) ? AR_RUNNING : AR_FINISHED;
    case kResume:
      // An interrupted aim goes on where the person's animation shows it was.
      if (IsPlaying(*owner, kTarget)) {
        SetAimTarget(*owner, target);
        SetCommands(false);
        mState = kAiming;
      } else if (IsPlaying(*owner, kAimKneel)) {
        SetAimTarget(*owner, target);
        SetCommands(false);
        mState = kKneeling;
      } else {
        // The target must be cleared before going back to kStart, or the next update would see it
        // and enter kResume again without end.
        SetAimTarget(*owner, nullptr);
        mState = kStart;
      }
      return AR_RUNNING;
    default: return AR_FAILED;
  }
}

void EActionAim::OnEnd(bool aborted) {
  (void)aborted;
  SetCommands(true);
}

EActionInfo& EActionAim::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, mState);
  out.SetFloat(3, mRange);
  return out;
}

bool EActionAim::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mState);
  archive.WriteFloat(mRange);
  return !archive.HasFailed();
}

bool EActionAim::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Read into locals first, so a failed read leaves this class's own fields as they were.
  int32_t target = -1, state = kStart;
  float range = kDefaultRange;
  archive.ReadInt32(target);
  archive.ReadInt32(state);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, range)) return false;
  mTargetId = target;
  // A state this class never takes resumes by the person's animation.
  mState = state >= kStart && state <= kResume ? state : kResume;
  mRange = range;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionAimEnd

bool EActionAimEnd::SetOwner(EGenericObject* owner) {
  if (!IsPersonObject(owner)) return false;
  return EAction::SetOwner(owner);
}

EActionResult EActionAimEnd::Update() {
  if (mDone != 0) return AR_FINISHED;
  if (mOwner != nullptr) {
    // Clearing the target also lets a later EActionAim begin with kneeling instead of kResume. The
    // stand animation is only started here, not waited for.
    SetAimTarget(*mOwner, nullptr);
    PlayAnimation(*mOwner, kStand);
  }
  return AR_FINISHED;
}

EActionInfo& EActionAimEnd::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mDone);
  return out;
}

bool EActionAimEnd::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mDone);
  return !archive.HasFailed();
}

bool EActionAimEnd::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t done = 0;
  archive.ReadInt32(done);
  if (archive.HasFailed()) return false;
  mDone = done;
  return true;
}
