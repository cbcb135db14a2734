// Loading, towing and stowing:
// - EActionLoadUp: the tow truck (vehicle type 4) hooks a wreck or an object and takes it on
//   board; the boat transporter (13) and the low loader (101) take their boat or wheel loader on
//   board through their module (a wheel loader ordered onto a low loader swaps roles with it).
//   In the single-player campaign a tow truck with a load that is not marked "TransportWreck"
//   then drives it off the map, delivers it, and comes back.
// - EActionUnload: the load is delivered once the vehicle is off the map, or set down again
//   (the tow truck behind itself, the transporters through their module).
// - EActionLoadUpIntoVehicle: a drone flies back onto its carrier and is stowed there.
// Loads, carriers and drones are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/vehicles/function_drones.h"

class BLArchive;
class EGenericObject;
class EVehicle;

namespace towing {

inline constexpr int32_t kTowTruckType = 4;
inline constexpr int32_t kBoatTransporterType = 13;
inline constexpr int32_t kWheelLoaderType = 100;
inline constexpr int32_t kLowLoaderType = 101;
inline constexpr int32_t kPoliceDroneType = 303;
inline constexpr int32_t kFireDroneCarrierType = 410;
inline constexpr int32_t kFireDroneType = 411;

// Loaders take nothing farther than this (edge distance); the tow truck starts within kTowReach.
inline constexpr float kLoadReach = 500.0f;
inline constexpr float kTowReach = 250.0f;
// The loading door (door use 3) moves with this value; every door wait lasts kDoorSeconds.
inline constexpr int32_t kLoadingDoor = 3;
inline constexpr float kDoorValue = 2.0f;
inline constexpr float kDoorSeconds = 2.0f;
// The tow truck drops its load at this approach point kind.
inline constexpr int32_t kDropApproachKind = 21;

inline constexpr const char16_t* kTowSound = u"mod:/Audio/FX/vehicles/towtruck01.wav";
inline constexpr const char16_t* kLowLoaderSound = u"mod:/Audio/FX/Vehicles/caterpillar01.wav";
inline constexpr const char* kLoadUpTagPrefix = "loadup_";

// The model files of a tow truck: its prototype's model name without the last six characters
// (the ".MODEL" ending), with "2" added for the loaded model. Empty when the name has six
// characters or fewer, or when the built name would leave its device.
BLWString EmptyModelName(const BLWString& prototypeModel);
BLWString LoadedModelName(const BLWString& prototypeModel);
// Gives the tow truck its loaded or empty model; a name that cannot be built keeps the current
// model and logs one "!" line. Peers are told when this machine hosts them.
void ChangeTowTruckModel(EGenericObject& truck, bool loaded);

// The heading of a rotation's first column in [0, 2π) radians; 0 when that column lies (almost)
// vertical.
float MatrixYawAngle(const eng::Mat3& rotation);

// --- What the game session installs ---
// Whether the unit catalogue knows the unit of that name (the boat transporter's boat). Without
// an installed lookup the scene's session answers.
using UnitLookup = bool (*)(const BLWString& unitName);
void SetUnitLookup(UnitLookup lookup);
bool IsKnownUnit(const BLWString& unitName);
// Tells peers that the tow truck shows its loaded (1) or empty (0) model (event 45). Without an
// installed sender nothing is sent.
using ModelChangeSender = void (*)(int32_t vehicleId, int32_t loaded);
void SetModelChangeSender(ModelChangeSender sender);

}  // namespace towing

class EActionLoadUp : public EActionClass<EActionLoadUp> {
 public:
  static constexpr const char* kClassName = "EActionLoadUp";
  static constexpr int32_t kLastPhase = 2;
  EActionLoadUp() { SetInterruptible(false); }

  // False without a target or while the owner carries attached objects.
  virtual bool Init(EGenericObject* owner, EGenericObject* target);
  // Slot 1 the target (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the target's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0..2 or a timer that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }
  bool IsLoadingStarted() const { return mLoadingStarted; }

 private:
  EActionResult UpdateCarrier(EVehicle& loader, EGenericObject& load);
  EActionResult UpdateTow(EGenericObject& loader, EGenericObject& load);
  EActionResult Hook(EGenericObject& loader, EGenericObject& load);
  EActionResult DriveHome(EGenericObject& loader, EGenericObject& load);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  bool mLoadingStarted = false;
};

class EActionUnload : public EActionClass<EActionUnload> {
 public:
  static constexpr const char* kClassName = "EActionUnload";
  static constexpr int32_t kLastPhase = 2;
  EActionUnload() { SetInterruptible(false); }

  // The value goes to the boat transporter (the push operations give -1).
  virtual bool Init(EGenericObject* owner, int32_t value);
  // Slot 1 the value (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetInt(1)); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0..2 or a timer that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }
  int32_t GetValue() const { return mValue; }

 private:
  EActionResult Deliver(EGenericObject& owner);
  EActionResult UnloadCarrier(EVehicle& owner, bool boat);
  EActionResult DropLoad(EGenericObject& owner);
  // The door closes, the unloading waits its last phase and may be interrupted again.
  EActionResult CloseAndWait(EGenericObject& owner);

  int32_t mPhase = 0;
  float mTimer = 0.0f;
  int32_t mValue = -1;
};

class EActionLoadUpIntoVehicle : public EActionClass<EActionLoadUpIntoVehicle>, public DroneActionProgress {
 public:
  static constexpr const char* kClassName = "EActionLoadUpIntoVehicle";
  static constexpr const char16_t* kMountChild = u"drone";
  static constexpr int32_t kLastPhase = 4;
  // The flight height above the ground at the mount (the fire drone's own).
  static constexpr float kApproachHeight = 400.0f;
  static constexpr float kFireDroneApproachHeight = 1000.0f;
  // Turning per update (radians); descending per update, slower below kSlowHeight.
  static constexpr float kYawStep = 0.3f;
  static constexpr float kDescentStep = 8.0f;
  static constexpr float kSlowHeight = 150.0f;
  static constexpr float kLeastDescentShare = 0.05f;
  EActionLoadUpIntoVehicle() { SetInterruptible(false); }

  // False without a carrier or while the owner carries attached objects.
  virtual bool Init(EGenericObject* owner, EGenericObject* carrier);
  // Slot 1 the carrier (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the carrier's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0..4 or a height or yaw that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  // What the drone modules ask.
  int32_t GetDronePhase() const override { return mPhase; }
  float GetDroneRunningTime() const override { return 0.0f; }

  int32_t GetCarrierId() const { return mCarrierId; }
  int32_t GetPhase() const { return mPhase; }
  float GetLandingHeight() const { return mLandingHeight; }
  float GetTargetYaw() const { return mTargetYaw; }

 private:
  void Approach(EGenericObject& carrier);
  void Turn();
  void Descend();
  void Stow(EGenericObject& carrier);

  int32_t mCarrierId = -1;
  int32_t mPhase = 0;
  float mLandingHeight = 0.0f;
  float mTargetYaw = 0.0f;
};
