// The roof-mounted water cannons (monitors) of vehicles:
// - EVehicleFunctionCannon, the module of the fire engines with a monitor (TLF type 8, fire boat
//   FLB type 10, LPF type 11): the monitor part rides on the vehicle, turns step by step towards
//   the fire it fights, shows the water jet from the nozzle, raises the jet's arc while the jet is
//   blocked, and an idle vehicle looks for the nearest burning object in reach by itself.
// - EVehicleFunctionWaW, the police water-cannon truck (type 18): while switched on and idle it
//   sprays the nearest person in reach who is not a squad member or an animal, with a looping water
//   sound and a water-cannon stimulus every tick.
//
// Both modules make their monitor part from the prototype child "cannon"; a prototype without one
// gives no part, and the module then only handles its jet. Targets are held by identifier and
// looked up each tick, so that a target deleted meanwhile is simply gone.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class Actor;
class EGenericObject;
class EObject;
class EPerson;
class WaterJetEnvironment;
class WaterJetRenderer;

// The monitor part both module families make from the prototype's "cannon" child: the part
// object (owned by the module), its place and rotation in vehicle space.
struct CannonMount {
  EObject* part = nullptr;
  eng::Vec4 restPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 restRot;

  // The part from the first child named "cannon" (ignoring case) of the vehicle's prototype,
  // given the vehicle's rotation and placed at it; false when the prototype has none.
  bool Create(EVehicle& vehicle);
  // Removes the part from the scene grid and deletes it.
  void Destroy();
  // The vehicle's position and rotation (from its entity while the body rocks).
  static void VehiclePose(const EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation);
  // The part's rotation, identity without a part.
  eng::Mat3 Rotation() const;
  eng::Vec3 Position() const;
  // The x and z extents of the part's model box (0 without a model).
  void BoxSize(float& length, float& height) const;
  // Places the part with a rotation.
  void Place(const eng::Vec3& position, const eng::Mat3& rotation);
  // The part's rotation in both modules' records. From archive version 278 on it is written
  // unless a shadow copy is made and the mount has a part; from version 292 on a flag before it
  // says whether it follows, so that a record written without a part (a map shown without a
  // game) reads alike inside a game, and the other way round.
  static constexpr int32_t kPartRotationVersion = 278;
  static constexpr int32_t kPartFlagVersion = 292;
  void WriteRotation(BLArchive& archive) const;
  // Reads what WriteRotation wrote; true with the rotation when one was stored and this mount
  // has a part to take it (never while a shadow copy is made).
  bool ReadRotation(BLArchive& archive, eng::Mat3& rotation) const;
};

// The monitor's jet for its vehicle. A module is made before its vehicle joins the scene and gets
// its identifier, and the jet tells the owner's own hits by that identifier: the jet is made again,
// with the shape values, once the vehicle's identifier differs from the one it was made with.
void KeepJetOwner(std::unique_ptr<WaterJetRenderer>& jet, int32_t& jetOwnerId, EVehicle* owner, float base,
                  float growth);

// The water jets of the vehicle monitors reach the game through this: the game clock and the
// route finder's collision shapes of objects, houses, vehicles, persons and open houses.
WaterJetEnvironment* GetVehicleJetEnvironment();
// Another environment for the jets made from now on (tests); null restores the game's.
void SetVehicleJetEnvironment(WaterJetEnvironment* environment);

class EVehicleFunctionCannon : public EVehicleFunction {
 public:
  static constexpr float kStartArcAngle = 25.0f;
  static constexpr float kMaxArcAngle = 60.0f;
  static constexpr float kHeadingStep = 5.0f;
  static constexpr float kElevationStep = 2.0f;
  // Below this share of its maximum energy a vehicle searches no fires.
  static constexpr float kMinEnergyShare = 0.1f;
  // The arc angle is sent when it moved by more than this.
  static constexpr float kArcDeltaThreshold = 1.0f;
  // The action type of extinguishing (approach and extinguishing positions).
  static constexpr int kExtinguishActionType = 28;
  // The kinds the fire search collects: objects, houses, vehicles, enterable houses.
  static constexpr uint32_t kFireSearchKinds = 0x200e;
  static constexpr uint32_t kIgnoredObjectFlags = 0x80000000u | 0x40000000u;

  // The per-type values: reach, power, outlet height factor, nozzle length correction and the
  // jet's two shape values.
  struct TypeValues {
    int32_t type;
    float range;
    float power;
    float heightFactor;
    float nozzleCorrection;
    float jetBase;
    float jetGrowth;
  };
  static const TypeValues& ValuesOf(int32_t type);

  EVehicleFunctionCannon(EVehicle* owner, int32_t type);
  ~EVehicleFunctionCannon() override;

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The values of the type, then the monitor part (nothing more for a wreck).
  bool OnInstall() override;
  // Not for a wreck: PlaceCannon, then the fire search while mAutoExtinguish is set.
  bool Update() override;
  bool UpdateOnClient() override;
  // The part follows the entity after a movement step (the aim comes back with PlaceCannon).
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override { Reset(); }
  void Release() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // A client's arc angle moves to the last received one.
  void OnOwnerUpdate() override;
  void SetAutoExtinguish(bool enabled) override { mAutoExtinguish = enabled; }

  // Places the monitor and its jet, aims and raises the arc while blocked.
  void PlaceCannon();
  // One turn of the monitor towards the aim point: heading by at most 5 degrees, elevation by at
  // most 2 towards -mArcAngle. True when aimed (both remaining differences small).
  bool AimStep(const eng::Vec3& aimPoint);
  // The part's rotation from heading and elevation (with the vehicle's own roll).
  void SetCannonAngles(float heading, float elevation);
  // The idle search for the nearest burning object in reach.
  void SearchFire();
  // The object in reach the search would choose (null: none), without acting on it.
  EGenericObject* FindFire() const;
  // What the extinguishing action writes: the target (a game object or a fire object) and the
  // owner of the fire it fights; a new or cleared target starts again at arc 25, not aimed.
  void SetTarget(Actor* target, int32_t ownerId);
  // The target looked up by its identifier; a target that has left the scene is cleared.
  Actor* GetTarget();
  int32_t GetTargetId() const { return mTargetId; }
  EObject* GetCannon() const { return mMount.part; }
  WaterJetRenderer* GetWaterJet() const { return mWaterJet.get(); }
  bool IsJetNoTarget() const;
  // The frame step of a visible vehicle: the running jet is drawn.
  void UpdateVisuals(float frameTime);

  // ---- fields, in order ----
  int32_t mTargetId = -1;  // the target's identifier (-1 none), looked up when used
  float mRange = 0.0f;
  float mPower = 25.0f;
  CannonMount mMount;
  eng::Vec4 mOutletPos{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<WaterJetRenderer> mWaterJet;
  bool mAutoExtinguish = true;
  bool mAimed = true;
  int32_t mIgnoreTag = -1;
  float mArcAngle = kStartArcAngle;
  int32_t mTargetOwnerId = -1;
  // A client's arc angle received last (the live one moves towards it).
  float mReceivedArcAngle = kStartArcAngle;
  // The vehicle identifier the jet was made with.
  int32_t mJetOwnerId = -1;

 private:
  // The fire search's stand-in for queueing the extinguishing action (see the .cpp).
  void StartExtinguishing(EGenericObject& fire);
  // The aim point for the target: its centre, or its extinguishing approach while it burns.
  eng::Vec3 AimPointOf(const Actor& target) const;
  // The actor tag of a candidate (objects carry none yet: -1).
  static int32_t ActorTagOf(const Actor& actor);
};

// Type 8.
class EVehicleFunctionTLF : public EVehicleFunctionCannon {
 public:
  EVehicleFunctionTLF(EVehicle* owner, int32_t type) : EVehicleFunctionCannon(owner, type) {}
};
// Type 10: the fire boat with a monitor.
class EVehicleFunctionFLB : public EVehicleFunctionCannon {
 public:
  EVehicleFunctionFLB(EVehicle* owner, int32_t type) : EVehicleFunctionCannon(owner, type) {}
};
// Type 11: sets its reach and power at construction and its jet shape at install.
class EVehicleFunctionLPF : public EVehicleFunctionCannon {
 public:
  EVehicleFunctionLPF(EVehicle* owner, int32_t type);
};

// The police water cannon (type 18).
class EVehicleFunctionWaW : public EVehicleFunction {
 public:
  static constexpr float kDefaultRange = 750.0f;
  static constexpr float kDefaultPower = 2.5f;
  static constexpr float kHeadingStep = 5.0f;
  // Aimed once the remaining step is below this.
  static constexpr float kAimedStep = 2.5f;
  // Without a target the monitor turns towards the point this far ahead of the truck.
  static constexpr float kFrontDistance = 500.0f;
  // The nozzle sits this much short of the part's length, and this high above the part.
  static constexpr float kNozzleBack = 27.0f;
  static constexpr float kNozzleHeight = 13.0f;
  // The stimulus kind the sprayed person receives.
  static constexpr int kWaterStimulus = 3;
  // The jet's shape values (the jet's defaults).
  static constexpr float kJetBase = 0.0f;
  static constexpr float kJetGrowth = 200.0f;
  static constexpr const char16_t* kWaterSound = u"mod:Audio/FX/vehicles/extinguish01.wav";

  EVehicleFunctionWaW(EVehicle* owner, int32_t type);
  ~EVehicleFunctionWaW() override;

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  void OnWrecked() override { Reset(); }
  void Release() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // Switched on by the water-on action, off by the water-off action.
  void SetActive(bool active) { mActive = active; }
  bool IsActive() const { return mActive; }
  // The name the water actions call.
  void SetWaterOn(bool on) { SetActive(on); }
  // The nearest qualifying person in reach of the monitor becomes the target.
  void SearchTarget();
  // Places the monitor on the truck.
  void PlaceCannon();
  // Turns the monitor by at most 5 degrees towards the aim point; true when the step was below
  // 2.5.
  bool AimStep(const eng::Vec3& aimPoint);
  // Aims, and sprays the target while aimed: jet, sound and stimulus; else jet and sound stop.
  void UpdateJet(EPerson* target);
  // Whether a person may be sprayed (not counting the distance).
  static bool Qualifies(const EPerson& person);
  // The jet's arc angle for an elevation angle in degrees: 25, 50 or 75.
  static float ArcForElevation(float degrees);
  // The target looked up by its identifier (null when gone or none).
  EPerson* GetTarget() const;
  EObject* GetCannon() const { return mMount.part; }
  WaterJetRenderer* GetWaterJet() const { return mWaterJet.get(); }
  void UpdateVisuals(float frameTime);

  // ---- fields, in order ----
  bool mActive = false;
  // The target's identifier: -1 after a search without result, 0 after release.
  int32_t mTargetId = 0;
  float mRange = kDefaultRange;
  float mPower = kDefaultPower;
  CannonMount mMount;
  eng::Vec4 mOutletPos{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<WaterJetRenderer> mWaterJet;
  int32_t mSound = 0;
  // The vehicle identifier the jet was made with.
  int32_t mJetOwnerId = -1;

 private:
  void StopSound();
};
