/*
 * Turns one door part between shut and open by working out its whole rotation from the elapsed
 * time, so no error builds up over a move. Bind supplies the owner, the door element and the
 * entity; until then Open and Close still change the state, but nothing is posed. Open and Close
 * only set the state and restart the time. Advance then adds time, poses the entity through
 * Fraction, TurnAt and EasedAngle, and settles in kOpen or kClosed. Saving needs just the
 * durations, time and state, since the pose follows from them.
 */
#include "game/objects/door_animator.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "engine/entity.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_child.h"
#include "game/scene/scene_seams.h"

bool DoorAnimator::SerializeTo(BLArchive& archive) const {
  archive.WriteFloat(mOpenDuration);
  archive.WriteFloat(mCloseDuration);
  archive.WriteFloat(mElapsed);
  archive.WriteInt32(mState);
  return !archive.HasFailed();
}

bool DoorAnimator::SerializeFrom(BLArchive& archive) {
  float open = 0.0f, close = 0.0f, elapsed = 0.0f;
  int32_t state = 0;
  archive.ReadFloat(open);
  archive.ReadFloat(close);
  archive.ReadFloat(elapsed);
  archive.ReadInt32(state);
  if (archive.HasFailed() || !std::isfinite(open) || !std::isfinite(close) || !std::isfinite(elapsed) ||
      state < kClosed || state > kOpen)
    return false;
  mOpenDuration = open;
  mCloseDuration = close;
  mElapsed = elapsed;
  mState = state;
  // Without a bound entity this poses nothing and only the four numbers are restored; an ApplyPose
  // after Bind then turns the door.
  ApplyPose();
  return true;
}

void DoorAnimator::Bind(const EGenericObject* owner, const EPrototypeDoor* door, EChildPart* part) {
  mOwner = owner;
  mDoor = door;
  mPart = part;
  // The entity pointer is copied here, so it has to be bound again when the part gets another
  // entity.
  mEntity = part != nullptr ? part->entity : nullptr;
}

int32_t DoorAnimator::Open(float duration) {
  const int32_t previous = mState;
  if (mState != kOpening && mState != kOpen) {
    mOpenDuration = duration;
    mElapsed = 0.0f;
    mState = kOpening;
  }
  return previous;
}

int32_t DoorAnimator::Close(float duration) {
  const int32_t previous = mState;
  if (mState != kClosed && mState != kClosing) {
    mCloseDuration = duration;
    mElapsed = 0.0f;
    mState = kClosing;
  }
  return previous;
}

bool DoorAnimator::IsMoving() const { return mEntity != nullptr && (mState == kOpening || mState == kClosing); }

float DoorAnimator::EasedAngle(float openAngle, float t, bool opening) {
  // With an open angle of 90 and t = 0.25, opening gives u = 0.25 and 90 × 2.5 × 0.0625, about
  // 14.1; closing gives u = 0.75 and about 75.9.
  const float share = std::clamp(t, 0.0f, 1.0f);
  const float u = opening ? share : 1.0f - share;
  return openAngle * (3.0f - 2.0f * u) * u * u;
}

float DoorAnimator::Fraction() const {
  const float duration = mState == kOpening ? mOpenDuration : mCloseDuration;
  // Written as a negation so that a NaN duration also counts as finished; it keeps the division
  // below away from zero.
  if (!(duration > 0.0f)) return 1.0f;
  return std::min(mElapsed / duration, 1.0f);
}

namespace {

// The turn of a door at share `t` of its move in the given state.
eng::Mat3 TurnAt(const EPrototypeDoor& door, int32_t state, float t) {
  // Shut is the closing end of the move, open the opening end.
  const bool opening = state == DoorAnimator::kOpening || state == DoorAnimator::kOpen;
  const bool atEnd = state == DoorAnimator::kClosed || state == DoorAnimator::kOpen;
  // A resting door ignores t: kOpen gets u = 1 and the full angle, kClosed gets u = 0 and no turn.
  const float a = DoorAnimator::EasedAngle(door.mOpenAngle, atEnd ? 1.0f : t, opening);
  return eng::EulerToMatrix({door.mAxis.z * a, door.mAxis.y * a, door.mAxis.x * a});
}

}  // namespace

void DoorAnimator::Pose(float t) {
  if (mEntity == nullptr || mDoor == nullptr || mOwner == nullptr) return;
  mEntity->SetRotationMatrix(mOwner->mRotation * mDoor->mRotation * TurnAt(*mDoor, mState, t));
}

eng::Mat3 DoorAnimator::CurrentTurn() const {
  if (mDoor == nullptr || mState == kClosed) return eng::Mat3::Identity();
  return TurnAt(*mDoor, mState, Fraction());
}

void DoorAnimator::Update() {
  SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists()) return;
  Advance(session.GetTickLength());
}

void DoorAnimator::Advance(float seconds) {
  if (mState == kClosed || mEntity == nullptr) return;
  if (mState == kOpen) {
    // A vehicle holds its open doors turned while its own flag says so. The pose is taken from
    // the owner's entity (the rocking body) rather than from the part's last rotation, so that
    // it does not add up from frame to frame.
    if (mOwner != nullptr && mDoor != nullptr && mOwner->KeepsDoorsTurning()) {
      const float a = mDoor->mOpenAngle;
      const eng::Mat3 open = eng::EulerToMatrix({mDoor->mAxis.z * a, mDoor->mAxis.y * a, mDoor->mAxis.x * a});
      const eng::Mat3 body = mOwner->mEntity != nullptr ? mOwner->mEntity->GetRotationMatrix() : mOwner->mRotation;
      mEntity->SetRotationMatrix(body * mDoor->mRotation * open);
    }
    return;
  }
  mElapsed += seconds;
  const float t = Fraction();
  Pose(t);
  // The state changes after the pose, because a closed door returns early above and would never
  // receive its final shut rotation. Elapsed 0.9 plus 0.2 of a duration of 1 is capped at t = 1,
  // so the last step lands exactly on the end.
  if (t >= 1.0f) mState = mState == kOpening ? kOpen : kClosed;
}

void DoorAnimator::ApplyPose() { Pose(Fraction()); }
