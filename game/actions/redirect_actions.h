// Traffic redirection by a police officer. EActionRedirect turns the officer against the nearest
// traffic path, raises the signalling disc and lays a hidden trigger zone on the road in front of
// him; every oncoming path-driven vehicle that enters it gets EActionRedirectCar once, which
// switches it to the path's other lane, drives it back onto that lane with a searched route and
// hands it to EActionMove to follow the lane again.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <set>

#include "game/actions/action.h"

class EPath;
class Polygon;
class Trigger;

class EActionRedirect : public EActionClass<EActionRedirect> {
 public:
  static constexpr const char* kClassName = "EActionRedirect";
  // Paths as fast as this or faster are not redirected.
  static constexpr float kMaxPathSpeed = 16.0f;
  // The zone: 100 to 300 ahead, 400 to each side, from 150 below the officer, 300 high.
  static constexpr float kZoneHeight = 300.0f;
  // The officer's equipment while redirecting.
  static constexpr int32_t kRedirectSign = 0x1000;

  EActionRedirect() = default;
  // Removes the zone from the scene.
  ~EActionRedirect() override;
  // The push form: the owner alone.
  bool Init(EGenericObject* owner) { return SetOwner(owner) && owner != nullptr; }
  EActionResult Update() override;
  // Persons play their idle animation.
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The zone, looked up in the scene (null when it is gone).
  Trigger* GetZone() const;
  const std::set<int32_t>& GetRedirected() const { return mRedirected; }
  bool NeedsStart() const { return mNeedsStart; }

 private:
  // The set-up of the first tick; false when the action ends.
  bool Start();
  void RemoveZone();

  bool mNeedsStart = true;
  int32_t mZoneId = -1;  // the zone this action made and added to the scene
  std::set<int32_t> mRedirected;
};

class EActionRedirectCar : public EActionClass<EActionRedirectCar> {
 public:
  static constexpr const char* kClassName = "EActionRedirectCar";
  // On the lane: within this distance and this heading difference (20 degrees).
  static constexpr float kLaneDistance = 70.0f;
  static constexpr float kLaneAngle = 0.3490658601125081f;
  // The points taken to drive back onto the lane: at most three, within this distance.
  static constexpr int kPlanPoints = 3;
  static constexpr float kPlanReach = 5000.0f;
  static constexpr float kPlanMargin = 50.0f;
  // The wait before a renewed way back: 1.5 to 3 seconds.
  static constexpr float kWaitMin = 1.5f;
  static constexpr float kWaitSpread = 1.5f;
  // The archive version from which the record carries replanFirst.
  static constexpr int32_t kReplanFirstVersion = 277;

  EActionRedirectCar() = default;
  // Succeeds only for a vehicle with a map path both of whose lanes exist.
  bool Init(EGenericObject* owner, bool keepLane, bool replanFirst);
  // The vehicle modules' form: keepLane from the flag, no replan in the first tick.
  bool Init(EGenericObject* owner, int32_t keepLane) { return Init(owner, keepLane != 0, false); }
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool KeepsLane() const { return mKeepLane; }
  bool ReplansFirst() const { return mReplanFirst; }
  bool NeedsStart() const { return mNeedsStart; }
  int32_t GetNearestPointId() const { return mNearestPointId; }

  // The lane the owner drives (by its lane flag), or null.
  Polygon* GetLane() const;
  // Whether the owner stands on its lane (within 70, within 20 degrees); remembers the nearest
  // lane point.
  bool CheckOnLane();
  // Pushes a searched route back onto the lane from the nearest lane point on.
  void PlanBackOntoLane();

 private:
  bool mNeedsStart = true;
  bool mKeepLane = false;
  int32_t mNearestPointId = -1;
  bool mReplanFirst = false;
};
