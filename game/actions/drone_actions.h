// The drone actions. EActionDroneFlyUp makes a drone climb from where it stands to its working
// height (1000 above the ground for the fire drone, type 411; 400 for the small police drone)
// and hands it to the player. EActionStartFWDrone launches the fire drone a carrier holds: the
// carrier plays "x_start" and "x_idle", hides its "drone" child, unloads, and the drone leaves
// it at the child's place, is selected and flies up.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"
#include "game/vehicles/function_drones.h"

class EActionDroneFlyUp : public EActionClass<EActionDroneFlyUp>, public DroneActionProgress {
 public:
  static constexpr const char* kClassName = "EActionDroneFlyUp";
  static constexpr int kLargeDroneType = 411;
  enum State : uint32_t { kStart = 0, kStartAnimation = 1, kClimb = 2, kHandOver = 3 };
  // The climb of the large drone and of the small one: the ramp over which the step grows to
  // full, the height above the ground it stops at, and the full step per tick.
  static constexpr float kLargeRamp = 300.0f;
  static constexpr float kLargeHeight = 1000.0f;
  static constexpr float kLargeStep = 16.0f;
  static constexpr float kSmallRamp = 150.0f;
  static constexpr float kSmallHeight = 400.0f;
  static constexpr float kSmallStep = 8.0f;
  // The placement mode of a flying drone once it is the player's.
  static constexpr int32_t kFlyingPlacement = 6;

  // State 0, start height and elapsed 0, the large-drone mark from the owner's type.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner) && owner != nullptr; }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return Init(owner);
  }
  EActionResult Update() override;
  // After the base: state, start height, elapsed. The large-drone mark comes from the owner.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetDronePhase() const override { return static_cast<int32_t>(mState); }
  float GetDroneRunningTime() const override { return mElapsed; }
  uint32_t GetState() const { return mState; }
  float GetStartHeight() const { return mStartHeight; }
  bool IsLargeDrone() const { return mLargeDrone; }

 private:
  void Climb();

  uint32_t mState = kStart;
  float mStartHeight = 0.0f;
  float mElapsed = 0.0f;
  bool mLargeDrone = false;
};

class EActionStartFWDrone : public EActionClass<EActionStartFWDrone> {
 public:
  static constexpr const char* kClassName = "EActionStartFWDrone";
  static constexpr const char16_t* kLaunchChildName = u"drone";
  static constexpr const char* kStartAnimation = "x_start";
  static constexpr const char* kIdleAnimation = "x_idle";
  // The carrier unloads through this class (queued by name: it belongs to the equipment
  // actions).
  static constexpr const char* kUnloadAction = "EActionUnload";

  // State 0; the launch child is the carrier prototype's child named "drone" (case ignored).
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner) && owner != nullptr; }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return Init(owner);
  }
  EActionResult Update() override;
  // After the base: the state. The launch child is not stored.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  uint32_t GetState() const { return mState; }
  int32_t GetLaunchChild() const { return mLaunchChild; }

 private:
  // Hides the launch child and answers its local position (0 without it).
  eng::Vec3 HideLaunchChild();
  void Launch(EGenericObject& drone, const eng::Vec3& offset);

  uint32_t mState = 0;
  int32_t mLaunchChild = -1;
};
