/*
 * Carries out, step by step, the hiding, showing, fading, sinking and knocking over of an action's
 * owner. Each Update allows for a missing owner and answers AR_RUNNING while it still has to wait
 * or work. Showing and knocking over need one step, while the disappearing runs through phases
 * kept in mPhase and hands over to UpdateFade or UpdateSink once its delay is up. The stored forms
 * put the base record first and then the fields in a fixed order, which the matching read must
 * repeat; the reads fill locals first, so a failed one leaves these classes' own fields as they
 * were.
 */
#include "game/actions/visibility_actions.h"

#include <algorithm>
#include <cstdio>

#include "baselib/archive.h"
#include "engine/render/technique.h"
#include "game/actions/action_reading.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

// ---------------------------------------------------------------------------------------------
// EActionShowHide

bool EActionShowHide::Init(EGenericObject* owner, bool hide, bool findFreePosition, int32_t flags) {
  SetOwner(owner);
  mHide = hide;
  mFindFreePosition = findFreePosition;
  mFlags = flags;
  return true;
}

EActionResult EActionShowHide::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  if (mHide) {
    owner->Hide();
    return AR_FINISHED;
  }
  owner->Show();
  if (!mFindFreePosition) return AR_FINISHED;
  // Taken after Show, so the search starts from where the owner stands once it is shown.
  const eng::Vec3 old = owner->mPosition;
  // The radii grow, so a near spot wins: only when nothing is free within 100 is 250 tried, and
  // then 1000.
  for (float radius : kFreeRadii) {
    // Each radius starts from the old position again, whatever the failed search before it did to
    // its point.
    eng::Vec3 point = old;
    if (GetSceneRouteFinder().FindFreePosition(owner, point, radius, kFreeClearance, mFlags)) {
      owner->SetPositionVector(point);
      return AR_FINISHED;
    }
  }
  // Nowhere free: the owner stays where it was.
  owner->SetPositionVector(old);
  return AR_FINISHED;
}

EActionInfo& EActionShowHide::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHide ? 1 : 0);
  return out;
}

bool EActionShowHide::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mHide);
  archive.WriteBool(mFindFreePosition);
  archive.WriteInt32(mFlags);
  return !archive.HasFailed();
}

bool EActionShowHide::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool hide = true;
  bool find = false;
  int32_t flags = 0;
  archive.ReadBool(hide);
  archive.ReadBool(find);
  archive.ReadInt32(flags);
  if (archive.HasFailed()) return false;
  mHide = hide;
  mFindFreePosition = find;
  mFlags = flags;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionShowIfNotColliding

EActionResult EActionShowIfNotColliding::Update() {
  SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists()) return AR_RUNNING;
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  // The mission is asked before the hidden state is looked at, so a refusal keeps even a visible
  // owner's action waiting. Without a mission nothing refuses.
  if (EMission* mission = session.GetMission()) {
    if (!mission->IsShowAllowed(owner->GetId())) return AR_RUNNING;
  }
  if (!owner->IsHidden()) return AR_FINISHED;
  const auto* vehicle = dynamic_cast<const EVehicle*>(owner);
  const int32_t flags = vehicle != nullptr && vehicle->IsHelicopter() ? kHelicopterFlags : 0;
  const eng::Vec3 appear{owner->mHiddenPosition.x, owner->mHiddenPosition.y, owner->mHiddenPosition.z};
  // The test uses the appear position with the owner's present rotation. Nothing has been changed
  // up to here, so a collision simply means that the same test runs again in the next update.
  if (GetSceneRouteFinder().HasCollision(owner, appear, owner->mRotation, flags, kMargin)) return AR_RUNNING;
  owner->Show();
  return AR_FINISHED;
}

// ---------------------------------------------------------------------------------------------
// EActionDisappear

EActionDisappear::EActionDisappear() = default;
EActionDisappear::~EActionDisappear() = default;

bool EActionDisappear::Init(EGenericObject* owner, float duration, float delay, bool fade) {
  SetOwner(owner);
  mDelay = delay;
  mDuration = duration;
  mRemaining = duration;
  mPhase = 0;
  mFade = fade;
  return true;
}

EActionResult EActionDisappear::Update() {
  const float tick = GetSceneGameSession().GetTickLength();
  // The delay goes on falling after the wait is over, so the value reported by GetInfo can be
  // negative. With a delay of 1 and ticks of 0.25 the fourth update ends the wait and the fifth
  // does the first real step; even a delay of 0 uses up one update this way.
  mDelay -= tick;
  if (mPhase == 0) {
    if (mDelay > 0.0f) return AR_RUNNING;
    // The technique is fetched once, at the end of the wait. It can be null later, after a load
    // for instance, and UpdateFade then only counts the time down.
    if (mFade && mOwner != nullptr) mTechnique = mOwner->GetShaderTechnique(kFadeTechnique);
    mRemaining = mDuration;
    mPhase = 1;
    return AR_RUNNING;
  }
  return mFade ? UpdateFade(tick) : UpdateSink(tick);
}

// The step that reaches alpha 0 still answers AR_RUNNING and only sets phase 2; the following one
// answers AR_DONE. With a duration of 2 and ticks of 0.5 the alphas are 0.75, 0.5, 0.25 and 0, and
// the fifth step is the end.
EActionResult EActionDisappear::UpdateFade(float tick) {
  if (mPhase >= 2) return AR_DONE;
  mRemaining -= tick;
  // A duration of 0 or less has nothing to fade over: the fade is over at once.
  float alpha = mDuration > 0.0f ? mRemaining / mDuration : 0.0f;
  alpha = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;
  mAlpha = alpha;
  if (mTechnique != nullptr) {
    char text[96];
    // All four components get the same value, for example "gFadeAlpha=0.25,0.25,0.25,0.25;". An
    // alpha between 0 and 1 takes at most 11 characters with %g, so the text fits the buffer.
    std::snprintf(text, sizeof(text), "%s=%g,%g,%g,%g;", kFadeParameter, static_cast<double>(alpha),
                  static_cast<double>(alpha), static_cast<double>(alpha), static_cast<double>(alpha));
    mTechnique->SetParams(text);
  }
  if (alpha <= 0.0f) mPhase = 2;
  return AR_RUNNING;
}

EActionResult EActionDisappear::UpdateSink(float tick) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_DONE;
  if (mPhase == 1) {
    const float z = owner->mPosition.z;
    // From here on the height offset carries the absolute height of the owner, so it starts at the
    // present z and the sinking continues without a jump.
    owner->SetPlacement(EGenericObject::kPlaceNone);
    owner->SetHeightOffset(z);
    SceneGrid* grid = Actor::GetSceneGrid();
    const float ground = grid != nullptr ? grid->GetGroundHeight(owner->mPosition) : z;
    const float height = owner->IsBoxEmpty() ? 0.0f : owner->GetBoxMax().z - owner->GetBoxMin().z;
    // With the ground at 10 and a box 5 high the target is 10 - 1.2 * 5 = 4. From z = 10 and a
    // duration of 3 the speed is then -2, negative because the way leads down. An empty box counts
    // as height 0, which makes the ground itself the target.
    mSinkTarget = ground - kSinkDepthFactor * height;
    // Without a duration the owner goes to the target in the next step.
    mSinkSpeed = mDuration > 0.0f ? (mSinkTarget - z) / mDuration : 0.0f;
    mPhase = 2;
    return AR_RUNNING;
  }
  // The sinking ends at the target, and the owner is hidden there as a faded one is.
  if (owner->mHeightOffset > mSinkTarget) {
    // A speed that is not negative would never reach the target, so the owner is put there
    // directly.
    float offset = mSinkSpeed < 0.0f ? owner->mHeightOffset + tick * mSinkSpeed : mSinkTarget;
    // Stops the last step from overshooting: from 4.5 at speed -2 a tick of 0.5 would give 3.5,
    // which becomes the target 4.
    offset = std::max(offset, mSinkTarget);
    owner->MoveStep({owner->mPosition.x, owner->mPosition.y, offset}, owner->mRotation, false);
    owner->SetHeightOffset(offset);
  }
  return owner->mHeightOffset > mSinkTarget ? AR_RUNNING : AR_DONE;
}

EActionInfo& EActionDisappear::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mDuration);
  out.SetFloat(2, mDelay);
  out.SetFloat(3, mSinkTarget);
  return out;
}

bool EActionDisappear::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mDelay);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mSinkTarget);
  archive.WriteBool(mFade);
  archive.WriteFloat(mSinkSpeed);
  return !archive.HasFailed();
}

bool EActionDisappear::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float duration = 0.0f;
  float delay = 0.0f;
  int32_t phase = 0;
  float target = 0.0f;
  bool fade = false;
  float speed = 0.0f;
  if (!action_reading::ReadFinite(archive, duration) || !action_reading::ReadFinite(archive, delay)) return false;
  archive.ReadInt32(phase);
  if (!action_reading::ReadFinite(archive, target)) return false;
  archive.ReadBool(fade);
  if (!action_reading::ReadFinite(archive, speed)) return false;
  // UpdateFade and UpdateSink know only the phases 0 to 2. The archive itself is marked as failed,
  // so the check below also covers the plain reads above.
  if (phase < 0 || phase > 2) archive.SetFailed();
  if (archive.HasFailed()) return false;
  mDuration = duration;
  mDelay = delay;
  mPhase = phase;
  mSinkTarget = target;
  mFade = fade;
  mSinkSpeed = speed;
  // Neither the technique nor the time left of a fade is stored.
  mRemaining = 0.0f;
  // A record stored in phase 0 gets both back when its delay runs out. A sinking needs neither,
  // since its target and speed are stored.
  mTechnique.reset();
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEnablePhysXActor

EActionResult EActionEnablePhysXActor::Update() {
  // A person's physics switch is its knock-down: it becomes a ragdoll.
  if (mOwner != nullptr && mOwner->GetKind() == AK_PERSON) mOwner->EnablePhysics();
  return AR_FINISHED;
}
