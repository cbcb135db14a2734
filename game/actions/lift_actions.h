// Lifting persons and lift platforms. EActionLiftPerson: a unit picks up a person, by the kind of
// lifter: a diver on land walks up to it (three times, then gives up), a swimming diver takes it
// in tow, a rescuer lifts it up ("getinjuredup"), a paramedic team puts it on the stretcher
// ("paramedicput") and becomes the carrying variant of its own prototype. EActionLiftDown: an
// object moves to a height at a constant speed and takes along what stands inside its box.
//
// The person is held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "game/actions/action.h"

class EGenericObject;

namespace lift_actions {

// The lifter reaches the person within both 2D radii and this much more (3D distance).
inline constexpr float kReach = 75.0f;
// Equipment a lifter may hold (besides none).
inline constexpr uint32_t kLiftEquipmentA = 0x200000;
inline constexpr uint32_t kLiftEquipmentB = 0x800000;
// A lifter other than a diver that stands beyond the reach when the lift begins walks up to the
// person again, this many times, before the lift fails: a walk that gave up waiting for a passer-by
// near its goal ends as far off as three of the lifter's radii, beyond the reach of a wide team.
inline constexpr uint32_t kReachWalks = 2;
// The approach of those walks: the one the Lift command walks up to the person with.
inline constexpr int32_t kPersonApproach = 36;
// Lift platforms take along the objects and persons this near their box.
inline constexpr float kPlatformMargin = 10.0f;
// The platform's animation speed factor is its step over (tick length × this).
inline constexpr float kPlatformAnimationScale = 50.0f;

// An object's height: the height offset of an object placed by mode 0 (absolute), else its z.
float ObjectHeight(const EGenericObject& object);

// The prototype file a stretcher team carrying a patient becomes, built from its own prototype
// file; empty when there is none or the name would leave its device.
BLWString StretcherPrototypeName(const EGenericObject& lifter);

}  // namespace lift_actions

class EActionLiftPerson : public EActionClass<EActionLiftPerson> {
 public:
  static constexpr const char* kClassName = "EActionLiftPerson";
  // States: 0 start, 1 and 2 the lift-up and stretcher sequences, 3 to 5 a diver's walks, from 6
  // on the walks up to a person beyond the reach (6 after the first).
  static constexpr uint32_t kDiverDone = 5;
  static constexpr uint32_t kReachWalk = 6;
  EActionLiftPerson() { SetInterruptible(false); }

  // False without a person.
  bool Init(EGenericObject* owner, EGenericObject* person);
  // Slot 1 the person (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Slot 1 the person's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPersonId() const { return mPersonId; }
  uint32_t GetState() const { return mState; }
  bool IsLifting() const { return mLifting; }

 private:
  int32_t mPersonId = 0;
  uint32_t mState = 0;
  bool mLifting = false;
};

class EActionLiftDown : public EActionClass<EActionLiftDown> {
 public:
  static constexpr const char* kClassName = "EActionLiftDown";

  // Always true once the owner is set.
  bool Init(EGenericObject* owner, float targetHeight, float speed, bool downward);
  EActionResult Update() override;
  // Slot 1 the speed.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetSpeed() const { return mSpeed; }
  float GetTargetHeight() const { return mTargetHeight; }
  bool IsDownward() const { return mDownward; }
  // The speed factor the platform's animation runs at now (0 once it stands).
  float GetAnimationSpeedFactor() const { return mAnimationSpeedFactor; }

 private:
  float mSpeed = 0.0f;
  float mTargetHeight = 0.0f;
  bool mDownward = false;
  float mAnimationSpeedFactor = 0.0f;  // not stored
};
