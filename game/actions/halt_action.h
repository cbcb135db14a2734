// EActionHalt: a unit, typically a police officer, stops the persons and vehicles around it by
// sending them the stop event (4) every tick for as long as the action runs; it never ends on
// its own. Mode 0 stops persons, with a strength that falls with the distance; mode 1 stops the
// vehicles in front of the officer that drive towards him (not escape cars), the officer holding
// the stop sign and facing the oncoming lane of the nearest road path; mode 2 stops both, as
// mode 0 does. The running mission may keep any object from being stopped (MayHalt).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EActionHalt : public EActionClass<EActionHalt> {
 public:
  static constexpr const char* kClassName = "EActionHalt";
  enum Mode : uint32_t { kPersons = 0, kVehicles = 1, kBoth = 2 };
  static constexpr int kStopEvent = 4;
  // The value vehicles get, and the largest one persons get (right at the officer).
  static constexpr float kVehicleStopValue = 100.0f;
  static constexpr float kPersonStopValue = 300.0f;
  // An object counts as in front when the angle between the officer's forward axis and the
  // direction from the object to him exceeds this (degrees); a vehicle must also face him, its
  // forward axis turned more than kFacingAngle from the officer's.
  static constexpr float kInFrontAngle = 100.0f;
  static constexpr float kFacingAngle = 120.0f;
  // Escape cars are never stopped.
  static constexpr int kEscapeCarType = 28;
  // The stop sign the officer holds while stopping vehicles.
  static constexpr int32_t kStopSignEquipment = 0x1000;
  // Paths that no spawn point uses count this many times their distance for FaceTraffic.
  static constexpr float kUnusedPathFactor = 10.0f;

  // Radius and mode; the centre is the owner's position now.
  bool Init(EGenericObject* owner, float radius, uint32_t mode);
  EActionResult Update() override;
  // The owner plays its idle animation.
  void OnEnd(bool aborted) override;
  // Word 0 the owner, word 1 the radius.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // Base record, radius, centre (3-vector), started, mode. The reader takes nothing from a cut
  // record.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Turns the owner to face the traffic coming along the lane of the map path nearest to the
  // centre; false (nothing turned) without a suitable path point.
  bool FaceTraffic();

  float GetRadius() const { return mRadius; }
  uint32_t GetMode() const { return mMode; }
  const eng::Vec4& GetCentre() const { return mCentre; }
  bool IsStarted() const { return mStartedHalt; }

  // The angle in degrees between two vectors in the x-y plane (0 when either has no length).
  static float HorizontalAngle(const eng::Vec3& a, const eng::Vec3& b);
  // The stop value a person at distance d gets: (1 - d / radius)^2 x 300 inside the radius, 0
  // outside.
  static float PersonStopValue(float distance, float radius);

 private:
  // The officer's stance for the mode: the stop sign, the animation and the facing.
  void TakeStance();

  float mRadius = 0.0f;
  eng::Vec4 mCentre{0.0f, 0.0f, 0.0f, 1.0f};
  bool mStartedHalt = false;
  uint32_t mMode = kBoth;
};
