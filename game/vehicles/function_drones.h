// The drones' modules: the police drone (type 303, EVehicleFunctionSEKD) with its thermal camera,
// which searches for hidden gangsters, and the fire drone (type 411, EVehicleFunctionFWD), which
// hovers over a scene and marks persons and burning objects around it with its scan. Both are
// carried by a carrier vehicle (types 302 and 410, base modules), launched from it and loaded
// back; the modules add the hovering wobble and the flying sound, the police drone the rank that
// chooses which drone's picture the HUD's thermal view shows, the fire drone its scan.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "game/vehicles/vehicle_function.h"

class DroneScanEffect;
class DroneScanSign;
class EAction;

// What the drones ask of their search, fly-up and load-up actions: the phase the action is in
// and how long it has been running. The action classes answer it; an action that does not is
// in phase 0 and has run 0 seconds.
class DroneActionProgress {
 public:
  virtual ~DroneActionProgress() = default;
  virtual int32_t GetDronePhase() const = 0;
  virtual float GetDroneRunningTime() const = 0;
};

// The hovering wobble of both drones: pitch and roll swing by their steps, each step turning
// back once its angle leaves [-kLimit, kLimit].
struct DroneWobble {
  static constexpr float kLimit = 0.5f;
  static constexpr float kPitchStep = 0.03f;
  static constexpr float kRollStep = 0.01f;
  float pitch = 0.0f;
  float pitchStep = kPitchStep;
  float roll = 0.0f;
  float rollStep = kRollStep;

  // One step while the drone is shown and not under physics (the entity turns by the angles
  // on top of the drone's rotation); otherwise both angles go back to 0.
  void Step(EVehicle& drone);
  void Write(BLArchive& archive) const;
  // False (nothing changed) for a record cut short or a value that is not a number.
  bool Read(BLArchive& archive);
};

class EVehicleFunctionSEKD : public EVehicleFunction {
 public:
  static constexpr const char16_t* kFlyingSound = u"mod:Audio/FX/Vehicles/sekd_flying.wav";
  static constexpr const char* kSearchAction = "EActionFindGangster";
  static constexpr const char* kLoadUpAction = "EActionLoadUpIntoVehicle";
  static constexpr float kNoSearchPriority = -100000.0f;
  static constexpr float kSearchingBonus = 100.0f;
  static constexpr float kTrackingBonus = 1000.0f;

  EVehicleFunctionSEKD(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}

  // The wobble and the flying sound; flags and rank are not stored. A stored sound above 0 was
  // playing and starts anew under a new handle.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The wobble, the flying sound by the search and load-up phases, the search flags, the rank,
  // and the thermal view's choice.
  bool Update() override;
  // The wobble and the thermal view's choice (the flags and rank come with the delta).
  bool UpdateOnClient() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // The launch command sets it, the load-up action clears it.
  void SetLaunched(bool launched) { mLaunched = launched; }
  // The police drone whose picture the thermal view shows: among all police drones of the scene
  // the one of the highest rank (the first of equal ones), while it is launched; else null.
  static EVehicle* FindThermalViewDrone();

  // ---- fields, in order ----
  DroneWobble mWobble;
  int32_t mFlyingSound = 0;
  bool mLaunched = false;
  bool mSearching = false;
  bool mTracking = false;
  float mViewPriority = kNoSearchPriority;
};

class EVehicleFunctionFWD : public EVehicleFunction {
 public:
  static constexpr const char16_t* kFlyingSound = EVehicleFunctionSEKD::kFlyingSound;
  static constexpr const char* kLoadUpAction = EVehicleFunctionSEKD::kLoadUpAction;
  static constexpr const char* kFlyUpAction = "EActionDroneFlyUp";
  // The scene grid's kinds the scan looks at: object, house, vehicle, person, enterable house.
  static constexpr uint32_t kScanKinds = 8222;
  // Objects of this prototype class get no mark.
  static constexpr int kUnmarkedClass = 4;

  EVehicleFunctionFWD(EVehicle* owner, int32_t type);
  // The scan effect leaves the scene; every mark goes.
  ~EVehicleFunctionFWD() override;

  // The wobble, the flying sound and the launched flag.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The wobble, scanning while launched and idle, the scan, the flying sound.
  bool Update() override;
  // The wobble and the scan with the received scanning flag.
  bool UpdateOnClient() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // EActionStartFWDrone sets it, the load-up action clears it.
  void SetLaunched(bool launched) { mLaunched = launched; }
  // The scan effect while scanning (else it fades out), one mark per person or burning object in
  // the scan radius, the marks of objects no longer seen dropped, the rest updated.
  void ScanStep();
  const std::map<int32_t, std::unique_ptr<DroneScanSign>>& GetMarks() const { return mMarks; }
  DroneScanEffect* GetScanEffect() const { return mScanEffect.get(); }

  // ---- fields, in order ----
  DroneWobble mWobble;
  bool mLaunched = false;
  bool mScanning = false;
  int32_t mFlyingSound = 0;
  std::unique_ptr<DroneScanEffect> mScanEffect;
  std::map<int32_t, std::unique_ptr<DroneScanSign>> mMarks;  // by object identifier

 private:
  void RemoveScanEffect();
};

// The phase and running time of an action (0 for one that does not tell).
int32_t DroneActionPhase(const EAction& action);
float DroneActionRunningTime(const EAction& action);
