// The turntable ladder's basket: EActionBasketUp raises it to the enterable house the ladder is
// docked at (extend a little, raise, turn, extend to length); EActionBasketDown brings it back
// in the reverse order and sets the person riding in the basket (and the person it leads) down
// at a free spot next to the vehicle. Both loop a motor sound while they run; the sound starts
// again when a savegame loads and stops when the action is destroyed. Neither is interruptible.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EVehicle;
class EVehicleFunctionDLK;

class EActionBasketUp : public EActionClass<EActionBasketUp> {
 public:
  static constexpr const char* kClassName = "EActionBasketUp";
  static constexpr const char16_t* kSound = u"mod:Audio/FX/vehicles/Basket01.wav";
  // The defaults without a docked house.
  static constexpr float kDefaultElevation = -30.0f;
  static constexpr float kDefaultAngle = 0.0f;
  static constexpr float kDefaultExtension = 50.0f;
  static constexpr float kFirstExtension = 30.0f;
  // The basket stops this far above the house's approach point (mode 22).
  static constexpr int kApproachMode = 22;
  static constexpr float kTargetRaise = 25.0f;
  // The ladder reaches this much further than the turntable-to-basket distance.
  static constexpr float kBasketReach = 40.0f;
  // Steps per tick.
  static constexpr float kExtendStep = 2.0f;
  static constexpr float kElevateStep = 1.0f;
  static constexpr float kRotateStep = 2.0f;

  EActionBasketUp() { SetInterruptible(false); }
  ~EActionBasketUp() override;
  // Stores the owner (the ladder vehicle) and sets the defaults.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  // Slot 1 the state.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // A stored sound starts again at the vehicle.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetState() const { return mState; }
  float GetTargetElevation() const { return mTargetElevation; }
  float GetTargetAngle() const { return mTargetAngle; }
  float GetTargetExtension() const { return mTargetExtension; }
  float GetFirstExtension() const { return mFirstExtension; }
  int32_t GetSound() const { return mSound; }

 private:
  // The targets towards the docked house.
  void AimAtDockedObject(EVehicle& vehicle, EVehicleFunctionDLK& ladder, EGenericObject& docked);
  int32_t mState = 0;
  bool mStartPending = true;
  float mTargetElevation = kDefaultElevation;
  float mTargetAngle = kDefaultAngle;
  float mTargetExtension = kDefaultExtension;
  float mFirstExtension = kFirstExtension;
  int32_t mSound = 0;
};

class EActionBasketDown : public EActionClass<EActionBasketDown> {
 public:
  static constexpr const char* kClassName = "EActionBasketDown";
  static constexpr const char16_t* kSound = u"mod:Audio/FX/vehicles/Basket02.wav";
  // Retracting stops here first, before the turn and the elevation.
  static constexpr float kTurnExtension = 30.0f;
  // The occupant is set down at a free spot within this of the vehicle's approach point.
  static constexpr int kExitApproachMode = 19;
  static constexpr float kExitRadius = 100.0f;
  static constexpr float kExitClearance = 0.5f;
  // A selected led person's marker stands this far above its spot.
  static constexpr float kMarkerHeight = 15.0f;
  // Walking away from the docked house by these shares of the distance.
  static constexpr float kOccupantAway = 0.06f;
  static constexpr float kLedAway = 0.10f;

  EActionBasketDown() { SetInterruptible(false); }
  ~EActionBasketDown() override;
  // The owner is the ladder vehicle or a person in its basket; the exit point is where that
  // person walks after leaving the basket.
  bool Init(EGenericObject* owner, float x, float y, float z);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  // A stored sound starts again at the vehicle.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetState() const { return mState; }
  int32_t GetSound() const { return mSound; }
  const eng::Vec4& GetExitPoint() const { return mExitPoint; }

 private:
  // The ladder vehicle: the owner, or the vehicle a person owner sits in.
  EVehicle* FindVehicle() const;
  EActionResult SetOccupantDown(EVehicle& vehicle, EVehicleFunctionDLK& ladder);
  int32_t mState = 0;
  int32_t mSound = 0;
  bool mStartPending = true;
  eng::Vec4 mExitPoint{0.0f, 0.0f, 0.0f, 1.0f};
};

// The turntable-ladder module of a vehicle (type 6), or null.
EVehicleFunctionDLK* FindTurntableLadder(EGenericObject* vehicle);
// The whole-degree yaw of a direction's ground-plane part (the engine's direction-to-angles
// conversion of the flattened, normalised direction).
int LadderFlatYaw(const eng::Vec3& direction);
// The trace accuracy of the ladder's basket, of its sections and of the vehicle's child parts (0
// leaves them out of traces).
void SetLadderTraceAccuracy(EVehicle& vehicle, EVehicleFunctionDLK& ladder, int basket, int others);
