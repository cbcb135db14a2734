// Getting persons out of high places: the turntable ladder's basket and jumps.
//
// EActionEnterBasket: a person steps into the basket of an installed turntable ladder, which then
// raises (or lowers) the basket. EActionJump: a person jumps along an arc to a point and splashes
// down when it ends in water. EActionJumpOnPad: a person jumps from where it stands onto an
// inflated jump pad, stands up on it and walks off it.
//
// The ladder and the pad are held by identifier and looked up on each update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;
class EPerson;

namespace jump_rescue {

// The person steps into the basket from at most this far (2D, heights ignored).
inline constexpr float kBasketReach = 200.0f;
// A person inside a house walks towards it from the house (approach kind 22, 0, 50, 200).
inline constexpr int32_t kBasketApproach = 22;
inline constexpr int32_t kBasketApproachNear = 50;
inline constexpr int32_t kBasketApproachFar = 200;
// Jump speed along the straight line, units a second, and the arc's rise.
inline constexpr float kJumpSpeed = 875.0f;
inline constexpr float kArcRise = 200.0f;
inline constexpr float kArcHeight = 100.0f;
inline constexpr float kDrowningRadius = 200.0f;
inline constexpr int32_t kDrowningFlags = 8;
inline constexpr float kFreeSpotRadius = 500.0f;
inline constexpr float kFreeClearance = 0.5f;
inline constexpr float kPadSeconds = 3.0f;
// Walking off the pad: each attempt turns the direction by this many degrees; a try point is
// searched around within 100; the walk is done 10 from the centre. After a full turn of attempts
// the jump ends where the person stands.
inline constexpr float kWalkOffTurn = 10.0f;
inline constexpr float kWalkOffStretch = 1.5f;
inline constexpr float kWalkOffRadius = 100.0f;
inline constexpr float kOffPad = 10.0f;
inline constexpr int32_t kWalkOffAttempts = 36;
inline constexpr float kGoalAhead = 200.0f;
inline constexpr const char16_t* kSplashSound = u"mod:/Audio/FX/vehicles/watersplash01.wav";
inline constexpr const char16_t* kPadSound = u"mod:Audio/FX/equipment/jumpon.wav";
inline constexpr const char* kNoDrowningPlace = "EActionJump: No free position for drowning found.";

// The height of the jump arc at progress u for a jump over the 2D distance d (1 when 0) from
// startZ down (or up) to targetZ: the quadratic Bézier curve through (0, 1), (200 / d,
// 1 + 100 / e), (1, 0), scaled by e = startZ - targetZ, in single precision. A level jump (e = 0)
// takes the curve's limit, targetZ + 200 u (1 - u).
float ArcHeight(float startZ, float targetZ, float d, float u);

}  // namespace jump_rescue

class EActionEnterBasket : public EActionClass<EActionEnterBasket> {
 public:
  static constexpr const char* kClassName = "EActionEnterBasket";
  // False for a null ladder.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the ladder's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetVehicleId() const { return mVehicleId; }
  bool HasEntered() const { return mEntered; }

 private:
  int32_t mVehicleId = -1;
  bool mEntered = false;
  bool mBasketWasUp = false;
};

class EActionJump : public EActionClass<EActionJump> {
 public:
  static constexpr const char* kClassName = "EActionJump";
  // False unless the owner is a person; clears the interruptible flag.
  bool Init(EGenericObject* owner, float x, float y, float z, bool findFreeSpot = false);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  const eng::Vec4& GetStart() const { return mStart; }
  const eng::Vec4& GetTarget() const { return mTarget; }
  bool FindsFreeSpot() const { return mFindFreeSpot; }

 private:
  EActionResult SplashDown(EPerson& person);
  EActionResult Land(EPerson& person);
  int32_t mState = 0;
  eng::Vec4 mStart{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mPlacementMode = 0;
  bool mFindFreeSpot = false;
};

class EActionJumpOnPad : public EActionClass<EActionJumpOnPad> {
 public:
  static constexpr const char* kClassName = "EActionJumpOnPad";
  // False unless the owner is a person and a pad is given; clears the interruptible flag.
  bool Init(EGenericObject* owner, EGenericObject* pad);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  int32_t GetPadId() const { return mPadId; }
  int32_t GetAttempts() const { return mAttempts; }
  const eng::Vec4& GetTarget() const { return mTarget; }

 private:
  EActionResult WalkOff(EPerson& person, EGenericObject& pad);
  EActionResult EndOnPad(EPerson& person, EGenericObject& pad);
  int32_t mState = 0;
  int32_t mPadId = -1;
  float mTimer = 0.0f;
  eng::Vec4 mStart{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mAttempts = 0;
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  float mWaitTimer = 0.0f;
  float mWaitTime = jump_rescue::kPadSeconds;
};
