// Crossing a laid bridge: a person or vehicle standing at one end of an installed bridge goes
// across to the other end in a straight line, one crosser at a time. The bridge install point's
// in-use flag serialises crossers: whoever finds it set waits, interruptibly, and tries again
// each tick. On the bridge the crosser cannot be interrupted; it leaves the route finder's
// obstacles for the crossing and waits where it stands while the landing at the far end is
// blocked.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class BridgeInstallPoint;

class EActionCrossBridge : public EActionClass<EActionCrossBridge> {
 public:
  static constexpr const char* kClassName = "EActionCrossBridge";
  // Crossing speeds by kind.
  static constexpr float kVehicleSpeed = 10.0f;
  static constexpr float kOtherSpeed = 20.0f;
  static constexpr float kPersonRunSpeed = 4.0f;
  static constexpr float kPersonWalkSpeed = 2.0f;
  // The owner must stand within max(1.2 × its 2D radius, 50) of an end, and be further than 3
  // from the far landing.
  static constexpr float kStartRadiusFactor = 1.2f;
  static constexpr float kStartMinimumRadius = 50.0f;
  static constexpr float kAlreadyThere = 3.0f;
  // Leaving the bridge after a blocked landing, a unit in the way looks for a free place
  // within this radius.
  static constexpr float kStopFreeRadius = 100.0f;

  // Not interruptible until it finds the bridge in use by another unit.
  EActionCrossBridge();
  // When this action marked the bridge in use and never got to its end (a cleared list skips
  // OnEnd), the bridge is freed here.
  ~EActionCrossBridge() override;

  // False without a bridge install point. The crossing speed: vehicles 10, persons 4 when they
  // may run, else 2, halved for a person with a partner; other objects 20.
  bool Init(EGenericObject* owner, BridgeInstallPoint* bridge);
  // A planned route's bridge step: its object is the bridge install point to cross.
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  EActionResult Update() override;
  // The owner stops; the bridge is freed when this action had marked it in use.
  void OnEnd(bool aborted) override;
  // Slots 1 and 2: the landing point's x and y; slot 3: the speed the crosser moves at.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // The bridge is looked up by identifier (none for -1 or an unknown one).
  bool SerializeFrom(BLArchive& archive) override;

  // The bridge install point, looked up in the scene (null when it is gone).
  BridgeInstallPoint* GetBridge() const;
  const eng::Vec4& GetTarget() const { return mTarget; }
  const eng::Mat3& GetOwnerRotation() const { return mOwnerRotation; }
  float GetSpeed() const { return mSpeed; }
  bool IsWaiting() const { return mWaiting; }
  bool NeedsStart() const { return mNeedsStart; }
  bool HoldsBridge() const { return mHoldsBridge; }
  // The speed the owner crosses at: its path speed when it has a path; a vehicle's own speed;
  // else the crossing speed.
  float GetCrossingSpeed() const;

 private:
  enum class StartResult { kStarted, kInUse, kRefused };
  StartResult Start();
  void Stop();
  // Frees the bridge when this action holds it.
  void ReleaseBridge();

  int32_t mBridgeId = -1;
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mOwnerRotation;
  eng::Mat3 mBridgeRotation;
  float mProgressEnd = 0.0f;
  float mSpeed = 0.0f;
  bool mNeedsStart = false;
  bool mWaiting = false;
  // This action set the bridge's in-use flag (not stored: a loaded crossing that has started
  // holds the bridge).
  bool mHoldsBridge = false;
};
