// The actions that change whether and how an object is present: hiding or showing it (on a free
// spot when asked), waiting until a hidden object can reappear without overlapping anything,
// fading it out (or sinking it into the ground) before it goes, and knocking a person over into
// its physics body. The removal of an owner is EActionDeleteOwner (small_actions.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/actions/action.h"

namespace eng {
class Technique;
}

// Hides the owner (its position becomes its appear position) or shows it, optionally on the
// first free spot found around it within 100, 250 or 1000. Finishes in its first step.
class EActionShowHide : public EActionClass<EActionShowHide> {
 public:
  static constexpr const char* kClassName = "EActionShowHide";
  // The search radii tried in turn when showing on a free spot, and the clearance kept there.
  static constexpr float kFreeRadii[3] = {100.0f, 250.0f, 1000.0f};
  static constexpr float kFreeClearance = 1.0f;

  bool Init(EGenericObject* owner, bool hide, bool findFreePosition, int32_t flags);
  EActionResult Update() override;
  // Slot 1: the hide flag (1 hide, 0 show).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 private:
  bool mHide = true;
  bool mFindFreePosition = false;
  int32_t mFlags = 0;
};

// Waits while there is no game session, while the mission refuses (EMission::IsShowAllowed) and
// while the hidden owner placed at its appear position would collide (margin 10; a helicopter
// asks as a flight); then shows the owner. An owner that is not hidden finishes at once.
class EActionShowIfNotColliding : public EActionClass<EActionShowIfNotColliding> {
 public:
  static constexpr const char* kClassName = "EActionShowIfNotColliding";
  // A vehicle coming back onto the map is shown even while it lies under rigid-body physics.
  static constexpr bool kRefusedWhileRagdoll = false;
  static constexpr float kMargin = 10.0f;
  static constexpr int32_t kHelicopterFlags = 32;

  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

// After a delay the owner fades out through the "model_alphafade" technique (its gFadeAlpha
// runs from 1 to 0 over the duration) and is then hidden, or sinks 1.2 × its height below the
// ground over the duration and is hidden there. Phases: 0 waiting, 1 starting, 2 ending.
class EActionDisappear : public EActionClass<EActionDisappear> {
 public:
  static constexpr const char* kClassName = "EActionDisappear";
  // A dead person or animal lying in its physics body still fades away.
  static constexpr bool kRefusedWhileRagdoll = false;
  static constexpr const char* kFadeTechnique = "model_alphafade";
  static constexpr const char* kFadeParameter = "gFadeAlpha";
  static constexpr float kSinkDepthFactor = 1.2f;

  EActionDisappear();
  ~EActionDisappear() override;

  // A duration of 0 or less ends the fade or the sinking in the step that starts it.
  bool Init(EGenericObject* owner, float duration, float delay, bool fade);
  EActionResult Update() override;
  void OnEnd(bool aborted) override { (void)aborted; }
  // Slot 1 the duration, slot 2 the delay left, slot 3 the sink target.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // The fade's technique and the time left of the fade are not stored: a fade loaded in phase 1
  // ends in its next step.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return mPhase; }
  // The fade time in total and what is left of it.
  float GetDuration() const { return mDuration; }
  float GetRemaining() const { return mRemaining; }
  bool IsFade() const { return mFade; }
  float GetDelay() const { return mDelay; }
  float GetSinkTarget() const { return mSinkTarget; }
  // The alpha last given to the technique (1 before the fade starts).
  float GetFadeAlpha() const { return mAlpha; }
  const std::shared_ptr<eng::Technique>& GetTechnique() const { return mTechnique; }

 private:
  EActionResult UpdateFade(float tick);
  EActionResult UpdateSink(float tick);

  float mDelay = 0.0f;
  float mDuration = 0.0f;
  float mRemaining = 0.0f;
  int32_t mPhase = 0;
  float mSinkTarget = 0.0f;
  bool mFade = false;
  float mSinkSpeed = 0.0f;
  float mAlpha = 1.0f;
  std::shared_ptr<eng::Technique> mTechnique;
};

// A person owner is knocked down into its physics body (the ragdoll); other owners are left
// alone. Finishes in its first step.
class EActionEnablePhysXActor : public EActionClass<EActionEnablePhysXActor> {
 public:
  static constexpr const char* kClassName = "EActionEnablePhysXActor";

  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};
