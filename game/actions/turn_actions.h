// Turning in place: a unit turns about the vertical axis to face a point or another object, at
// once or smoothly over a time proportional to the angle, never into a collision; and an object
// (a crane's load, for example) is turned by Euler angles spread over a duration.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

// Turns the owner to face a point or an object. The turn is set up on the first step: the
// object's position is taken then (the object is not looked up again), a target within 0.01
// ends the turn at once, and a timed turn takes turnTime × (angle / 180°). A turn at once sets
// the heading directly (a vehicle then needs a free place within 10.0, else it keeps its old
// heading). A timed turn blends the orientation (eased for helicopters) and stops for good at
// a static obstacle; moving units only hold it up.
class EActionTurnTo : public EActionClass<EActionTurnTo> {
 public:
  static constexpr const char* kClassName = "EActionTurnTo";
  // A vehicle turning at once looks for a free place within this radius and clearance.
  static constexpr float kFreePositionRadius = 10.0f;
  static constexpr float kFreePositionMargin = 0.5f;
  // A target nearer than this is already faced.
  static constexpr float kReachedDistance = 0.01f;

  // Faces the object (false without one); turnTime is the seconds of a half turn (0: at once).
  bool Init(EGenericObject* owner, EGenericObject* target, float turnTime);
  bool InitToPoint(EGenericObject* owner, float x, float y, float z, float turnTime);
  // The push operation's form of InitToPoint.
  bool Init(EGenericObject* owner, float x, float y, float z, float turnTime) {
    return InitToPoint(owner, x, y, z, turnTime);
  }
  EActionResult Update() override;
  // Unless the owner moves on at once (its next action is a path search, a move or entering or
  // leaving a house), its physics mode goes off and a person plays its idle animation.
  void OnEnd(bool aborted) override;
  // Slots 1 to 3: the target point x, y, z (floats); slot 4: the target object's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec4& GetTargetPoint() const { return mTargetPoint; }
  int32_t GetTargetId() const { return mTargetId; }
  float GetTurnTime() const { return mTurnTime; }
  float GetElapsed() const { return mElapsed; }

 private:
  eng::Vec4 mTargetPoint{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mTargetId = -1;
  bool mNeedsStart = true;
  eng::Vec4 mStartOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTargetOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  float mTurnTime = 0.0f;
  float mElapsed = 0.0f;
};

// Turns another object by three Euler angles spread evenly over a duration: each tick by the
// share tick length / duration, the last step by what remains; it finishes in the tick after.
class EActionRotateTarget : public EActionClass<EActionRotateTarget> {
 public:
  static constexpr const char* kClassName = "EActionRotateTarget";

  // False without a target or with a duration of 0 or less.
  bool Init(EGenericObject* owner, EGenericObject* target, float angle1, float angle2, float angle3, float duration);
  // The target turns by EulerToMatrix(f·angle2, f·angle1, f·angle3) × its rotation.
  EActionResult Update() override;
  // Slot 1: the target's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  float GetDuration() const { return mDuration; }
  float GetRemaining() const { return mRemaining; }

 private:
  int32_t mTargetId = -1;
  float mDuration = 0.0f;
  float mRemaining = -0.1f;  // an action without Init ends at once
  float mAngle1 = 0.0f;
  float mAngle2 = 0.0f;
  float mAngle3 = 0.0f;
};
