// EActionFlyTo: flies a helicopter (or the fire plane, type 9, or the evacuation transport, type
// 400) to a point and optionally lands it there with a heading. The route comes from the
// helicopter search of the route finder, with the free-terrain search as a fall-back; the action
// flies the route itself tick by tick (position, height above the ground, attitude), climbs out
// when no route is found, slows behind same-direction traffic and holds position for other
// traffic, spreads a selected group of helicopters into a formation and turns, descends and
// lands at the end. A second initialiser flies along a map path instead.
//
// States: 0 start, 1 searching, 2 climbing, 3 take-off animation, 4 flying, 5 landing turn
// decision, 6 turning, 7 descending, 8 landed, 9 landing aborted, 10 idle.
//
// The file layout: fly_to.cpp (initialisers, formation, Update and its states, OnEnd, record),
// fly_to_step.cpp (flight speed, the flight step, traffic rules, holding and levelling out).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/routefinder/router_path.h"

class Actor;
class ERouterTarget;
struct EActionRouteArgs;

class EActionFlyTo : public EActionClass<EActionFlyTo> {
 public:
  static constexpr const char* kClassName = "EActionFlyTo";
  enum State : int32_t {
    kStart = 0,
    kSearching = 1,
    kClimbing = 2,
    kTakeOff = 3,
    kFlying = 4,
    kLandingDecision = 5,
    kTurning = 6,
    kDescending = 7,
    kLanded = 8,
    kLandingAborted = 9,
    kIdle = 10,
  };
  // Vehicle types with rules of their own.
  static constexpr int kFirePlaneType = 9;
  static constexpr int kHeavyHelicopterType = 102;
  static constexpr int kEvacuationType = 400;
  static constexpr int kSekHelicopterType = 301;
  // Search flags: obstacles ignored; obstacles ignored at 1300.
  static constexpr int32_t kClimbOutFlags = 0x80;
  static constexpr int32_t kAircraftFlags = 0x180;
  // Heights and steps.
  static constexpr float kClimbRise = 300.0f;
  static constexpr float kRisePerTick = 30.0f;
  static constexpr float kMinDescent = 5.0f;
  static constexpr float kDustHeight = 200.0f;
  static constexpr float kFarFromGoal = 1000.0f;
  static constexpr float kLowFlight = 990.0f;
  static constexpr float kTurnStep = 0.3f;
  static constexpr int32_t kHeliLandingColumn = 12;
  static constexpr float kLandingMargin = 8.0f;
  // The traffic flags.
  static constexpr int32_t kTrafficSlowOrHold = 1;
  static constexpr int32_t kTrafficReplan = 2;
  static constexpr int32_t kTrafficHold = 4;

  EActionFlyTo();
  ~EActionFlyTo() override;

  // To the point (heading in degrees): fails unless the owner is a vehicle. Types 102 and 301
  // never land, unless the mission locks input, which makes every flight land.
  bool Init(EGenericObject* owner, float x, float y, float z, bool landing, float headingDegrees);
  // The push form of the vehicles (point as four floats, heading in radians as they keep it).
  bool Init(EGenericObject* owner, const eng::Vec4& point, bool landing, float headingRadians);
  // Along the map path in its travel direction when `forward`.
  bool InitAlongPath(EGenericObject* owner, Actor* path, bool forward);
  // What a game object's route planning hands over (only a map path is flown).
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  bool GetRouteTarget(eng::Vec4& point) const override;
  float GetMoveSpeed() const override;
  bool SerializeTo(BLArchive& archive) override;
  // Takes nothing until the whole record has been read and checked; a cut or damaged record
  // fails the load.
  bool SerializeFrom(BLArchive& archive) override;

  // The flight speed of this tick and the cruise speed (for the pitch).
  float GetFlightSpeed() const;
  float GetCruiseSpeed() const;
  // The traffic flags of one pose (kTraffic*); with `adjust` a same-direction vehicle lowers the
  // speed limit instead of raising a flag.
  int32_t CheckTraffic(const eng::Vec3& position, const eng::Mat3& rotation, bool adjust);

  int32_t GetState() const { return mState; }
  const eng::Vec4& GetGoal() const { return mGoal; }
  bool IsLanding() const { return mLanding; }
  float GetLandingHeading() const { return mLandingHeading; }
  bool IsInFormation() const { return mInFormation; }
  float GetFormationSideways() const { return mFormationOffset[0]; }
  float GetFormationBackward() const { return mFormationOffset[1]; }
  const eng::Vec4& GetFormationCentre() const { return mFormationCentre; }
  bool IsClimbing() const { return mClimbing; }
  float GetClimbHeight() const { return mClimbHeight; }
  bool IsFallBackSearch() const { return mFallBackSearch; }
  float GetSpeedLimit() const { return mSpeedLimit; }
  float GetBaseSpeed() const { return mBaseSpeed; }
  bool IsHovering() const { return mHovering; }
  const ERouterPath& GetRoute() const { return mRoute; }
  float GetTravelled() const { return mTravelled; }
  int32_t GetMapPath() const { return mMapPath; }
  bool GetMapPathDirection() const { return mMapPathForward; }
  const ERouterTarget* GetTarget() const { return mTarget.get(); }

  // For tests and the rfscenario tool: the state and the route as a loaded record would set
  // them.
  void SetState(int32_t state) { mState = state; }
  void SetRoute(const ERouterPath& route, float startHeight) {
    mRoute.Assign(route);
    mStartHeight = startHeight;
    mTravelled = 0.0f;
  }

 protected:
  // The helicopter follow action (follow_actions.h) flies with these parts and adds states of
  // its own; a loaded record is checked against the states of the class that reads it.
  virtual int32_t GetLastState() const { return kIdle; }
  // Fly-to step parts (fly_to_step.cpp).
  EActionResult FlightStep();
  void HoldPosition(bool physics);
  void LevelOut(bool physicsOff, bool upright);
  // The yaw, pitch and position of the route at distance d.
  void PoseAt(float d, float pitch, eng::Vec3& position, eng::Mat3& rotation, float& height);
  // The parts of Update (fly_to.cpp).
  void ComputeFormationOffset();
  void ApplyFormationPoint();
  void ChooseLandingHeading(const eng::Vec3& point);
  void StartSearch();
  void StartFallBackSearch();
  void TakeOff();
  // A helicopter on the ground starts its rotor (its sound, dust and "start" animation) and takes
  // off; one in the air flies on ("fly").
  void LiftOff(EGenericObject& owner);
  void StartClimb();
  EActionResult UpdateSearching();
  EActionResult UpdateClimbing();
  EActionResult UpdateLandingDecision();
  EActionResult UpdateTurning();
  EActionResult UpdateDescending();
  EActionResult UpdateLandingAborted();
  EActionResult StartMapPathFlight();
  bool IsFlyingVehicle() const;
  bool IsAircraft() const;  // types 9 and 400
  float TickLength() const;
  float GroundHeight(const eng::Vec3& at) const;
  float TopGroundHeight(const eng::Vec3& at) const;
  void SetUpright(float yaw);

  eng::Vec4 mGoal{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<ERouterTarget> mTarget;
  bool mClimbing = false;
  float mClimbHeight = 1000.0f;
  bool mLanding = false;
  float mLandingHeading = 0.0f;
  float mTurnHeading = 0.0f;
  float mBaseSpeed = 20.0f;
  float mSpeedLimit = 20.0f;
  bool mFormationApplied = false;
  bool mInFormation = false;
  float mFormationOffset[2] = {0.0f, 0.0f};  // sideways, backward
  eng::Vec4 mFormationCentre{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mReferencePoint{0.0f, 0.0f, 0.0f, 1.0f};
  float mReferenceDistance = 0.0f;
  int32_t mState = kStart;
  ERouterPath mRoute;
  float mTravelled = 0.0f;
  float mStartHeight = 0.0f;
  bool mHovering = false;
  float mHoverTime = 0.0f;
  uint32_t mSearchTime = 0;
  bool mMapPathPending = false;
  int32_t mMapPath = -1;
  bool mMapPathForward = false;
  bool mFallBackSearch = false;
};
