// EVehicleFunctionDeKon: the module of the decontamination vehicle (type 5). A contaminated person
// who enters it sits in a transport seat while the vehicle works: the entering action calls
// StartDecontamination, the vehicle becomes uncontrollable, a looping sound plays and a progress
// bar shows above it. After kDeconSeconds of game time, once the vehicle is at rest, every
// transported person is cleaned of all three kinds of contamination and sent out again.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class EScreenMask;

class EVehicleFunctionDeKon : public EVehicleFunction {
 public:
  static constexpr const char16_t* kDeconSound = u"mod:Audio/FX/Vehicles/decontaminate.wav";
  // A run lasts at least this long (seconds of game time); the bar fills over it.
  static constexpr float kDeconSeconds = 10.0f;
  // The delta sends the run's time again once it moved by more than this.
  static constexpr float kTimeDeltaThreshold = 0.5f;
  // The bar's anchor is raised by this share of the vehicle's box height above its centre.
  static constexpr float kAnchorHeightShare = 0.6f;
  // The bar's frame and fill around the anchor (pixels) and their colours.
  static constexpr int kFrameHalfWidth = 21;
  static constexpr int kFrameHalfHeight = 5;
  static constexpr int kFillHalfHeight = 4;
  static constexpr int kFillWidth = 40;

  EVehicleFunctionDeKon(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}
  // The masks go with the module.
  ~EVehicleFunctionDeKon() override;

  // float time, bool active, int32 sound handle; a stored handle starts the sound anew.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Idle with persons inside: they are let out. Active: the clock runs; past kDeconSeconds and at
  // rest the run ends, else the bar is drawn through the scene camera.
  bool Update() override;
  // The bar through the screen projection of the main view.
  bool UpdateOnClient() override;
  // A changed run flag (urgent), then the time when it moved by more than kTimeDeltaThreshold.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // A person sits in a transport seat: the run starts (again) from 0, the vehicle cannot be
  // commanded and the sound plays unless it still does.
  void StartDecontamination();
  // Every transported person is cleaned and sent out (unless it is leaving already).
  void FinishDecontamination();
  // The share of the run shown by the bar (0 to 1).
  float GetProgress() const;
  EScreenMask* GetBarMask() const { return mBarMask.get(); }
  EScreenMask* GetFrameMask() const { return mFrameMask.get(); }

  // ---- fields, in order ----
  // Starts at 0: a new module's record holds no stray time.
  float mDeconTime = 0.0f;
  bool mDeconActive = false;
  int32_t mDeconSound = 0;

 private:
  // The run is over: persons out, bar gone, sound stopped, vehicle controllable again.
  void EndDecontamination();
  // The two masks exist (fill first, frame second).
  void MakeMasks();
  void DeleteMasks();
  void HideMasks();
  // Places the bar with its anchor at the screen pixel (x, y).
  void PlaceBar(float x, float y);
  // The bar's anchor in the world: the vehicle's centre raised by kAnchorHeightShare of its height.
  eng::Vec3 BarAnchor() const;
  // The anchor through the scene camera's own projection (camera space, fields of view); false
  // when it is off screen.
  bool ProjectThroughCamera(const eng::Vec3& point, float& x, float& y) const;

  std::unique_ptr<EScreenMask> mBarMask;
  std::unique_ptr<EScreenMask> mFrameMask;
};
