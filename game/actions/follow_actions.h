// The follow actions. EActionFollow lets a person gather civilians: every tick of its run, each
// civilian within 250 units that does not follow the person yet takes it as its leader and
// walks after it. EActionHeliFollow makes a helicopter pursue an object: far away (or standing
// on the ground) it plans and flies helicopter routes with the fly-to machinery, close by it
// steers directly and holds 1000 units of horizontal distance, and it hovers facing the object
// once it has caught up.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/fly_to.h"

class EActionFollow : public EActionClass<EActionFollow> {
 public:
  static constexpr const char* kClassName = "EActionFollow";
  // Civilians this near the owner join it.
  static constexpr float kGatherRadius = 250.0f;
  // The approach mode of the civilians' walk after the leader.
  static constexpr uint32_t kFollowApproachMode = 25;

  // Only persons gather followers: false for any other owner.
  bool SetOwner(EGenericObject* owner) override;
  // The push form: the owner is all it needs.
  bool Init(EGenericObject* owner) { return SetOwner(owner) && owner != nullptr; }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return Init(owner);
  }
  // The sweep; it runs until it is removed.
  EActionResult Update() override;
};

class EActionHeliFollow : public EActionFlyTo {
 public:
  static constexpr const char* kClassName = "EActionHeliFollow";
  static uint8_t StaticTypeId() {
    static uint8_t id = 0;
    static bool cached = false;
    return FindActionTypeIdOnce(kClassName, id, cached);
  }
  uint8_t GetTypeId() const override { return StaticTypeId(); }
  const char* GetName() const override { return kClassName; }

  // The states of its own, after those of the fly-to action.
  static constexpr int32_t kCloseFollow = 13;
  static constexpr int32_t kGiveUp = 14;
  // The distance held to the object, and the tolerance of the route target (minus the
  // object's radius) with its factor.
  static constexpr float kKeepDistance = 1000.0f;
  static constexpr float kTargetTolerance = 300.0f;
  static constexpr float kTargetFactor = 0.8f;
  // Close follow: braking within this distance of the keep point, the speed's rise per tick as
  // a share of the base speed, the turns per tick (radians) and the turn on the spot (degrees).
  static constexpr float kBrakeDistance = 300.0f;
  static constexpr float kRiseShare = 0.05f;
  static constexpr float kTurnStep = 0.15707964f;
  static constexpr float kLookTurnStep = 0.31415927f;
  static constexpr float kAheadTurnStep = eng::kPi / 2.0f;
  static constexpr float kHoverTurnDegrees = 6.0f;
  static constexpr float kPitchDegrees = 15.0f;
  // Plans in a row that end without the helicopter taking off or closing in: after this many
  // the object is out of reach and the pursuit gives up (each failed plan may climb 300).
  static constexpr int32_t kMaxFruitlessPlans = 3;

  // Fails without an object or for an owner that is not a vehicle.
  bool Init(EGenericObject* owner, EGenericObject* object);
  // Slot 1: the object.
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1));
  }
  EActionResult Update() override;
  // While it steers close by, the speed it set last.
  float GetMoveSpeed() const override;
  // The owner, and the followed object's identifier in slot 1.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // The fly-to record, then the followed object's identifier.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetFollowedId() const { return mFollowed; }
  int32_t GetFruitlessPlans() const { return mFruitlessPlans; }

 protected:
  int32_t GetLastState() const override { return kGiveUp; }

 private:
  void BeginFollowing(EGenericObject& object);
  void CloseFollow(EGenericObject& object);
  void TurnOnTheSpot(const eng::Vec3& towards);

  int32_t mFollowed = -1;
  // Not stored: a loaded pursuit starts counting again.
  int32_t mFruitlessPlans = 0;
  bool mFlownSincePlan = false;
};
