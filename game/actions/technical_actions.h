// The technical relief's smaller jobs: splintering and opening doors of enterable houses,
// repairing a vehicle with the tool bag, examining a vehicle, scouting a house or the area with
// the scout laptop (door_repair_actions.cpp), levelling a bush with the wheel loader and the fall
// of a sawn tree (terrain_actions.cpp).
//
// Targets, placed objects and houses are held by identifier and looked up on every update; the
// tool bag is the repair's own object (not in the scene's registries), the laptop a scene object
// found by its identifier. Particle effects are released through the particle manager when the
// action goes; sound handles are never stored.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class EGenericObject;
class EObject;
class EOpenHouse;
class ParticleEffect;

namespace technical_actions {

// Reaches (edge distances).
inline constexpr float kDoorReach = 100.0f;
inline constexpr float kRepairReach = 100.0f;
inline constexpr float kExamineReach = 50.0f;
inline constexpr float kScoutReach = 750.0f;
inline constexpr float kPlanateReach = 200.0f;
// The splinters fly for this long before the splintering ends.
inline constexpr float kSplinterSeconds = 4.0f;
// Equipment bits given back.
inline constexpr int32_t kToolBagEquipment = 0x2000;
inline constexpr int32_t kLaptopEquipment = 0x20000;
// The mark of placed helper objects (bag, laptop).
inline constexpr uint32_t kPlacedObjectFlag = 0x80000000u;
// Where the bag and the laptop stand, in the person's frame.
inline constexpr eng::Vec3 kToolBagOffset{8.0f, -30.0f, 35.0f};
inline constexpr eng::Vec3 kLaptopOffset{0.0f, 0.0f, 5.0f};
// The scout's phases.
inline constexpr float kLaptopOpenSeconds = 1.5f;
inline constexpr float kScoutWorkSeconds = 3.5f;
// The house form's identifier of an area scan.
inline constexpr int32_t kAreaScan = -2;
// The wheel loader's vehicle type; the levelling's timings and the dust's rise.
inline constexpr int kWheelLoaderType = 100;
inline constexpr float kDustSeconds = 1.0f;
inline constexpr float kLevelSeconds = 2.0f;
inline constexpr float kDustRise = 20.0f;
// The terrain class a destroyed bush or a log takes.
inline constexpr int32_t kDebrisTerrainClass = 10;
// Trees lower than this become a destroyed bush at once.
inline constexpr float kFallingTreeHeight = 290.0f;
// The fall search turns by this much per try, up to this much either way.
inline constexpr float kFallSearchStep = 10.0f;
inline constexpr float kFallSearchLimit = 170.0f;
// A log that has no room is moved within this radius, with this clearance.
inline constexpr float kLogFreeRadius = 500.0f;
inline constexpr float kLogFreeClearance = 0.5f;
// The felled tree's action ends this long after the fall.
inline constexpr float kAfterFallSeconds = 5.0f;
// The C library's random number at or above which the second fall sound plays (of 0..32767).
inline constexpr int kSecondFallSoundFrom = 32384;

inline constexpr const char* kSplinterEffect = "doorsplints01";
inline constexpr const char* kMineScanEffect = "minescan";
inline constexpr const char* kLumberDustEffect = "lumberdust01";
inline constexpr const char16_t* kDoorDownSound = u"mod:Audio/FX/destruction/doordown01.wav";
inline constexpr const char16_t* kGarageSound = u"mod:Audio/FX/misc/garage.wav";
inline constexpr const char16_t* kScoutSound = u"mod:Audio/FX/misc/scoutlaptop.wav";
inline constexpr const char16_t* kBulldozeSound = u"mod:/Audio/FX/Vehicles/caterpillar02.wav";
inline constexpr const char16_t* kTreeFallSound1 = u"mod:Audio/FX/misc/treefall01.wav";
inline constexpr const char16_t* kTreeFallSound2 = u"mod:Audio/FX/misc/treefall02.wav";
inline constexpr const char16_t* kToolBagPrototype = u"mod:Prototypes/Objects/Equipment/thwbag.zqp";
inline constexpr const char16_t* kLaptopPrototype = u"mod:Prototypes/Objects/Equipment/scoutlaptop01.zqp";
inline constexpr const char16_t* kDestroyedBushPrototype = u"mod:Prototypes/Objects/Bushes/destroyedbush.zqp";
inline constexpr const char16_t* kLogPrototype = u"mod:Prototypes/Objects/Trees/log01.zqp";
inline constexpr const char* kDestroyedBushModel = "mod:Models/Objects/Bushes/destroyedbush.MODEL";

// The rotation by `degrees` about the unit axis (right-handed).
eng::Mat3 AxisRotation(const eng::Vec3& axis, float degrees);
// The fall axis of a heading in degrees: (-sin a, cos a, 0); the top of a tree turned about it
// by a positive angle moves towards the heading.
eng::Vec3 FallAxis(float headingDegrees);
// The share of the quarter turn a falling tree has made at `timer` of `duration`: (t / T)^4.
float FallShare(float timer, float duration);
// The headings the fall search tries, in order, for an initial heading: +0, -10, +20, -30, ...
// up to the limit (the n-th try).
float FallSearchHeading(float initial, int attempt);
// The scan view of an enterable house: on forces its cut-away open; off lets it close unless
// persons are inside.
void SetScanView(EOpenHouse& house, bool on);

}  // namespace technical_actions

class EActionDoorSplinter : public EActionClass<EActionDoorSplinter> {
 public:
  static constexpr const char* kClassName = "EActionDoorSplinter";
  // Runs on the house itself; true once the owner is set.
  bool Init(EGenericObject* house, int32_t doorId);
  EActionResult Update() override;
  // Slot 1 the door's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetDoorId() const { return mDoorId; }
  float GetTimer() const { return mTimer; }
  ParticleEffect* GetEffect() const { return mEffect.Get(); }

 private:
  int32_t mDoorId = 0;
  float mTimer = 0.0f;
  OwnedEffect mEffect{technical_actions::kSplinterEffect};
};

class EActionOpenDoor : public EActionClass<EActionOpenDoor> {
 public:
  static constexpr const char* kClassName = "EActionOpenDoor";
  // False without a house.
  bool Init(EGenericObject* owner, EGenericObject* house, int32_t doorId);
  EActionResult Update() override;
  // Slot 1 the house's identifier, slot 2 the door's.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetHouseId() const { return mHouseId; }
  int32_t GetDoorId() const { return mDoorId; }

 private:
  int32_t mHouseId = -1;
  int32_t mDoorId = -1;
};

class EActionRepair : public EActionClass<EActionRepair> {
 public:
  static constexpr const char* kClassName = "EActionRepair";
  EActionRepair();
  ~EActionRepair() override;

  // False without a vehicle.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  EActionResult Update() override;
  // The vehicle loses its mark and, unless civil or a wreck, is controllable again; the engineer
  // gets the tool bag back.
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetVehicleId() const { return mVehicleId; }
  int32_t GetPhase() const { return mPhase; }
  // The bag put down beside the engineer (null while it is not down).
  const EObject* GetToolBag() const;

 private:
  void PlaceToolBag();
  void RemoveToolBag();

  int32_t mPhase = 0;
  int32_t mOwnerId = -1;
  int32_t mVehicleId = -1;
  bool mBagPlaced = false;
  bool mBagPending = false;  // read back as down, put down at the next update
  EObject* mBag = nullptr;   // owned; the scene's registries do not know it
  int mSound = 0;  // not stored
};

class EActionExamineVehicle : public EActionClass<EActionExamineVehicle> {
 public:
  static constexpr const char* kClassName = "EActionExamineVehicle";
  // False without a vehicle.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  EActionResult Update() override;
  // Slot 1 the vehicle's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetVehicleId() const { return mVehicleId; }

 private:
  int32_t mVehicleId = -1;
};

class EActionScout : public EActionClass<EActionScout> {
 public:
  static constexpr const char* kClassName = "EActionScout";
  ~EActionScout() override;

  // Persons only: the area form (house -2) with its mine-scan effect made and stopped.
  bool SetOwner(EGenericObject* owner) override;
  // The house form: false unless the owner is a person and the house exists.
  bool Init(EGenericObject* owner, EGenericObject* house);
  EActionResult Update() override;
  // The house's scan view off, the laptop equipment back.
  void OnEnd(bool aborted) override;
  // Slot 1 the house's identifier (-2 for an area scan).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetHouseId() const { return mHouseId; }
  int32_t GetPhase() const { return mPhase; }
  int32_t GetLaptopId() const { return mLaptopId; }
  ParticleEffect* GetEffect() const { return mEffect.Get(); }

 private:
  void PlaceLaptop();
  void RemoveLaptop();

  int32_t mHouseId = -1;
  int32_t mPhase = 0;
  int32_t mLaptopId = -1;
  float mTimer = 0.0f;
  OwnedEffect mEffect{technical_actions::kMineScanEffect};
  int mSound = 0;  // not stored
};

class EActionPlanate : public EActionClass<EActionPlanate> {
 public:
  static constexpr const char* kClassName = "EActionPlanate";
  EActionPlanate() { SetInterruptible(false); }

  // False without a target or for an owner other than the wheel loader.
  bool Init(EGenericObject* owner, EGenericObject* target);
  EActionResult Update() override;
  // Slot 1 the target's identifier, slot 2 whether the dust started.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  float GetTimer() const { return mTimer; }
  bool IsDustStarted() const { return mDustStarted != 0; }

 private:
  int32_t mTargetId = -1;
  int32_t mDustStarted = 0;
  float mTimer = -1.0f;
  bool mFirstUpdate = true;
};

class EActionTreeChopped : public EActionClass<EActionTreeChopped> {
 public:
  static constexpr const char* kClassName = "EActionTreeChopped";

  // Runs on the tree itself; `direction` is where the sawyer wants it to fall.
  bool Init(EGenericObject* tree, const eng::Vec3& direction);
  EActionResult Update() override;
  // Slot 1 the duration, slot 2 the timer.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetDuration() const { return mDuration; }
  float GetTimer() const { return mTimer; }
  bool HasFallen() const { return mFallen; }
  float GetFallDirection() const { return mFallDirection; }
  const eng::Vec3& GetFallAxis() const { return mFallAxis; }
  int32_t GetLogId() const { return mLogId; }
  ParticleEffect* GetDustEffect() const { return mDust.Get(); }

 private:
  // The first working update: the log made, the fall direction searched, the sound.
  void PrepareFall(EGenericObject& tree);
  // The moment the tree lies: the mission told, the log shown (moved or removed when it
  // collides).
  void Land(EGenericObject& tree);
  EGenericObject* FindLog() const;

  eng::Vec3 mStartPosition{};
  eng::Vec3 mFallAxis{0.0f, 1.0f, 0.0f};
  eng::Mat3 mStartRotation{};
  eng::Vec3 mHookPosition{};
  float mDuration = 0.0f;
  float mTimer = 0.0f;
  bool mFallen = false;
  float mFallDirection = 0.0f;
  int32_t mLogId = -1;
  OwnedEffect mDust{technical_actions::kLumberDustEffect};
  bool mFirstUpdate = true;
};
