// Two movements that need no route search: a straight glide of the owner onto a target pose
// (scripts put an object exactly onto another one's pose with it), and handing a map path to the
// owner's own path following, or taking it away.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EPath;

// Glides the owner in a straight line to a target position, blending its orientation from the
// start to the target orientation and its speed from the start to the end speed. A move with a
// duration is governed by time: it ends in the tick after the one in which the elapsed time
// reaches the duration, which still steps with t = 1. A move without one (duration 0 or less) is
// governed by the distance travelled, measured before each step: it ends in the tick after the
// owner passed the target. The speed is the distance of one tick, so the owner need not stop
// exactly on the target.
class EActionMoveToPoint : public EActionClass<EActionMoveToPoint> {
 public:
  static constexpr const char* kClassName = "EActionMoveToPoint";
  // A glide may be pushed while the owner lies as a ragdoll.
  static constexpr bool kRefusedWhileRagdoll = false;

  bool Init(EGenericObject* owner, const eng::Vec4& targetPosition, const eng::Mat3& targetRotation, float endSpeed,
            float duration);
  EActionResult Update() override;
  void OnEnd(bool aborted) override { (void)aborted; }
  // Slot 1: the end speed.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // A short record or a value that is not finite fails the load; nothing changes then.
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec4& GetTargetPosition() const { return mTargetPosition; }
  const eng::Vec4& GetTargetOrientation() const { return mTargetOrientation; }
  float GetEndSpeed() const { return mEndSpeed; }
  float GetDuration() const { return mDuration; }
  float GetElapsed() const { return mElapsed; }
  float GetTotalDistance() const { return mTotalDistance; }
  // The progress of the last step (0 before the first).
  float GetProgress() const { return mProgress; }

 private:
  eng::Vec4 mTargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTargetOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mStartOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  float mEndSpeed = 0.0f;
  float mStartSpeed = 0.0f;
  float mTotalDistance = 0.0f;
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
  bool mNeedsStart = false;
  float mProgress = 0.0f;  // not stored: what the last step used
};

// Assigns a map path to the owner's path following (EGenericObject::SetPath), or takes its path
// away; ends in its first tick. A path that has left the scene by then changes nothing.
class EActionUsePath : public EActionClass<EActionUsePath> {
 public:
  static constexpr const char* kClassName = "EActionUsePath";

  // By the path's name; null takes the owner's path away. A name no path has keeps -1 (the
  // owner's path is then left alone). True for any owner.
  bool Init(EGenericObject* owner, const char* pathName, float speed, bool laneFlag);
  // By the path itself (note the order of lane flag and speed); null takes the path away.
  bool Init(EGenericObject* owner, EPath* path, bool laneFlag, float speed);
  EActionResult Update() override;
  // Slot 1: the path's identifier, slot 2 the lane flag, slot 3 whether the path is taken away.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPathId() const { return mPathId; }
  bool GetLaneFlag() const { return mLaneFlag; }
  float GetSpeed() const { return mSpeed; }
  bool ClearsPath() const { return mClearPath; }

 private:
  int32_t mPathId = -1;
  bool mLaneFlag = true;
  float mSpeed = 5.0f;
  bool mClearPath = true;
};
