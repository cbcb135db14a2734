// EGlideMotion: moves one object in a straight line to a target position while its rotation
// turns to a target rotation. The boat transporter and the low loader glide their carried model
// with it between the points of the carrier.
//
// Speed and rotation blend from the object's values at the first step to the end values, either
// over a time (duration above 0) or by the share of the way covered (duration 0).
//
// Main thread only.
#pragma once

#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class EGenericObject;

class EGlideMotion : public ESerializable {
 public:
  // Targets this close to the start end the glide at its first step.
  static constexpr float kArrivedDistance = 0.001f;

  EGlideMotion() = default;
  ~EGlideMotion() override = default;

  // A new glide to the target: the next Step arms it from the object.
  void Init(const eng::Vec3& targetPos, const eng::Mat3& targetRot, float endSpeed, float duration);
  // One update of the glide; true while it goes on.
  bool Step(EGenericObject& object);

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // ---- fields, in order ----
  eng::Vec4 mTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTargetRot{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion (x, y, z, w)
  eng::Vec4 mStartPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mStartRot{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion (x, y, z, w)
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  float mEndSpeed = 0.0f;
  float mStartSpeed = 0.0f;
  float mDistance = 0.0f;
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
  bool mArmed = false;
};
