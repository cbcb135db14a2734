// Using the equipment a person carries: walking with a laid hose round its bends
// (EActionMoveWithHose), making sure a hose-connector tanker still has a free connector before a
// coupling (EActionCheckFreeConnector), the use itself (EActionUseEquipment: the jaws of life on
// a car with a trapped person, the chainsaw and the axe on trees and doors, setting down the jump
// pad, the roadblock and the barrier tape, coupling and uncoupling the hose) and the inflating of
// a set-down jump pad (EActionJumppadBlowup).
//
// Targets, placed objects, houses and connectors are held by identifier and looked up on every
// update. The splinter effects are released with the action; a looping work sound is local to
// this machine, its record keeps only whether one ran and it is started again after loading.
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
class EPerson;
class EVehicle;

namespace equipment_use {

// Reaches (edge distances unless said otherwise).
inline constexpr float kCouplingReach = 50.0f;
inline constexpr float kUncouplingReach = 500.0f;
inline constexpr float kTankerCouplingReach = 250.0f;
inline constexpr float kCheckVehicleReach = 50.0f;
inline constexpr float kCheckConnectorReach = 100.0f;
inline constexpr float kToolReach = 100.0f;
// The freed person's free-position search: radii from the first to the last by the step.
inline constexpr float kFreedFirstRadius = 100.0f;
inline constexpr float kFreedLastRadius = 500.0f;
inline constexpr float kFreedRadiusStep = 50.0f;
inline constexpr float kFreedClearance = 0.5f;
inline constexpr float kFreedRaise = 10.0f;
// The hose-connector tanker's vehicle type and the approach kinds used here.
inline constexpr int kTankerType = 200;
inline constexpr int32_t kTankerApproach = 39;
inline constexpr uint32_t kHoseTargetApproach = 10;
inline constexpr uint32_t kHoseObjectApproach = 8;
inline constexpr int32_t kFreedApproach = 3;
// Equipment kinds.
inline constexpr uint32_t kExtinguisher = 1;
inline constexpr uint32_t kJaws = 2;
inline constexpr uint32_t kChainsaw = 4;
inline constexpr uint32_t kJumppad = 8;
inline constexpr uint32_t kRoadblock = 16;
inline constexpr uint32_t kFlashGrenade = 32;
inline constexpr uint32_t kHose = 256;
inline constexpr uint32_t kAxe = 512;
inline constexpr uint32_t kGloves = 0x200000;
inline constexpr uint32_t kBarrierTape = 0x1000000;
// The inflated pad's object group and the archive version that stores its animation time.
inline constexpr int32_t kJumppadGroup = 10;
inline constexpr int32_t kBlowupTimeVersion = 278;
// Where the placed objects and the splinters go, in the person's frame.
inline constexpr eng::Vec3 kRoadblockOffset{20.0f, 0.0f, 50.0f};
inline constexpr eng::Vec3 kTapeOffset{0.0f, 20.0f, 50.0f};
inline constexpr eng::Vec3 kSplinterOffset{40.0f, 0.0f, 70.0f};
inline constexpr eng::Vec3 kDoorSplinterOffset{60.0f, 0.0f, 90.0f};
inline constexpr float kPlacedHeightOffset = 10.0f;
// The officer walks with the unrolling tape: this far along the tape's side axis, this offset.
inline constexpr float kTapeLength = 300.0f;
inline constexpr eng::Vec3 kTapeWalkOffset{-25.0f, 0.0f, 50.0f};

inline constexpr const char* kAxeSplinters = "axsplints01";
inline constexpr const char* kSawSplinters = "sawssplints01";
inline constexpr const char16_t* kJumppadPrototype = u"mod:Prototypes/Objects/Equipment/jumppad01.zqp";
inline constexpr const char16_t* kInflatedPadPrototype = u"mod:Prototypes/Objects/Equipment/jumppad02.zqp";
inline constexpr const char16_t* kRoadblockPrototype = u"mod:Prototypes/Objects/Equipment/roadblock.zqp";
inline constexpr const char16_t* kRoadblockStayPrototype = u"mod:Prototypes/Objects/Equipment/roadblock02.zqp";
inline constexpr const char16_t* kTapePrototype = u"mod:Prototypes/Objects/Equipment/barrier_tape2.zqp";
inline constexpr const char16_t* kShearsSound = u"mod:Audio/FX/equipment/Shears01.wav";
inline constexpr const char16_t* kSawStartSound = u"mod:Audio/FX/equipment/chainsaw01.wav";
inline constexpr const char16_t* kSawLoopSound = u"mod:Audio/FX/equipment/chainsaw02.wav";
inline constexpr const char16_t* kAxeSound = u"mod:Audio/FX/equipment/axe01.wav";
inline constexpr const char16_t* kCouplingSound = u"mod:Audio/FX/equipment/hosecoupling.wav";
inline constexpr const char16_t* kRoadblockSound = u"mod:/Audio/FX/equipment/Roadblock01.wav";
inline constexpr const char16_t* kCushionSound = u"mod:Audio/FX/equipment/Cushion01.wav";
inline constexpr const char* kNoFreePositionLine = "?No free position found to place enclosed person";
inline constexpr const char* kNoRotateLine = "?Could not rotate owner to face against path dir";
inline constexpr const char* kNoPathLine = "?no path found for roadblock use.";

// Which bend of the hose the ground point under (x, y) lies behind: 1, 2, or 0 (none, no hose or
// a hose without bends).
int HoseBendBehind(const EGenericObject& person, float x, float y);

// Puts the person walking with the unrolling tape at the point: one without a placement mode
// stands on the ground below it (in that mode the height offset is the height itself); any other
// keeps kPlacedHeightOffset above the ground.
void PlaceTapeWalker(EPerson& person, const eng::Vec3& point, const eng::Mat3& rotation);

}  // namespace equipment_use

class EActionMoveWithHose : public EActionClass<EActionMoveWithHose> {
 public:
  static constexpr const char* kClassName = "EActionMoveWithHose";
  // A walk to the point; never fails.
  bool Init(EGenericObject* owner, float x, float y, float z);
  // A walk to the object (its approach point for the owner is kept as the point); false
  // without a target.
  bool InitAtObject(EGenericObject* owner, EGenericObject* target);
  bool Init(EGenericObject* owner, EGenericObject* target) { return InitAtObject(owner, target); }
  // Queues the walks (round the bends the target lies behind, then to it) right behind itself;
  // always finished.
  EActionResult Update() override;
  // Owner, slot 1 to 3 the point.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  const eng::Vec3& GetTargetPoint() const { return mPoint; }

 private:
  int32_t mTargetId = -1;
  eng::Vec3 mPoint{};
};

class EActionCheckFreeConnector : public EActionClass<EActionCheckFreeConnector> {
 public:
  static constexpr const char* kClassName = "EActionCheckFreeConnector";
  // False without a vehicle.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  EActionResult Update() override;
  // Owner, slot 1 the vehicle's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetVehicleId() const { return mVehicleId; }

 private:
  int32_t mVehicleId = -1;
};

class EActionUseEquipment : public EActionClass<EActionUseEquipment> {
 public:
  static constexpr const char* kClassName = "EActionUseEquipment";
  EActionUseEquipment();
  // Releases the effects, removes placed objects it still holds, stops its sound and releases
  // the hose reservations of its person.
  ~EActionUseEquipment() override;

  // False without a target, for the jump pad without an open house that has none set up yet.
  bool Init(EGenericObject* owner, EGenericObject* target, int32_t value, float duration);
  // The position form (no target); false for the jump pad.
  bool InitAtPosition(EGenericObject* owner, const eng::Vec3& position, float duration);
  bool Init(EGenericObject* owner, const eng::Vec3& position, float duration) {
    return InitAtPosition(owner, position, duration);
  }
  EActionResult Update() override;
  // Owner, slot 1 the target id, 2 the data value, 3 the kind, 4 the freed person id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Sets a hidden test pad down where the person stands, turned like the house's jump-pad place:
  // true when the prototype exists and the pad would touch nothing but the person. The test pad
  // is known to the route finder only while it asks.
  bool CanPlaceJumppad(const EOpenHouse& house) const;

  float GetDuration() const { return mDuration; }
  float GetTimer() const { return mTimer; }
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetValue() const { return mValue; }
  int32_t GetFreedPersonId() const { return mFreedId; }
  int32_t GetPlacedId(int index) const { return index == 1 ? mPlaced1 : mPlaced2; }
  uint32_t GetKind() const { return mKind; }
  uint32_t GetPhase() const { return mPhase; }
  bool IsStrokeHitting() const { return mStroke; }
  bool HasSound() const { return mSound > 0; }
  bool IsPositionForm() const { return mPositionForm; }
  ParticleEffect* GetAxeSplinters() const { return mAxeSplinters.Get(); }
  ParticleEffect* GetSawSplinters() const { return mSawSplinters.Get(); }

 private:
  EActionResult FirstUpdate(EPerson& person, EGenericObject* target);
  EActionResult LaterUpdate(EPerson& person, EGenericObject* target);
  EActionResult PlaceJumppad(EPerson& person, EGenericObject* target);
  EActionResult StepPlacing(EPerson& person, bool tape);
  EActionResult Finish(EPerson& person, EGenericObject* target);
  void FreeEnclosedPerson(EVehicle& vehicle);
  void PlaceRoadblock(EPerson& person);
  void PlaceBarrierTape(EPerson& person);
  void Stroke(EPerson& person, EGenericObject& target);
  // The hose branch: the whole decision in the first update.
  EActionResult UseHose(EPerson& person, EGenericObject* target);
  EActionResult Redirect(EPerson& person);
  void ReserveConnector(EPerson& person, EGenericObject& target);
  void ReleaseReservations();
  EGenericObject* FindPlaced(int32_t id) const;
  void RemovePlaced();
  void StopSound();
  void RestartSound();

  float mDuration = 0.0f;
  float mTimer = 0.0f;
  bool mFirstUpdate = true;
  int32_t mTargetId = -1;
  int32_t mValue = 0;
  int32_t mFreedId = 0;
  int32_t mPlaced1 = -1;
  int32_t mPlaced2 = -1;
  int32_t mSound = 0;  // this machine's handle; the record keeps only whether one runs
  OwnedEffect mAxeSplinters{equipment_use::kAxeSplinters};
  OwnedEffect mSawSplinters{equipment_use::kSawSplinters};
  bool mStroke = true;
  uint32_t mKind = 0;
  uint32_t mPhase = 0;
  eng::Vec3 mPosition{};
  bool mPositionForm = false;
  int32_t mOwnerId = -1;  // not stored: the person whose reservations go with the action
};

class EActionJumppadBlowup : public EActionClass<EActionJumppadBlowup> {
 public:
  static constexpr const char* kClassName = "EActionJumppadBlowup";
  // Runs on the set-down pad; false unless the house is an open house. Makes the hidden
  // inflated pad when its prototype exists and marks the house's jump pad as being set up.
  bool Init(EGenericObject* pad, EGenericObject* house);
  EActionResult Update() override;
  // Aborted: the house has no jump pad again.
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the house id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetInflatedId() const { return mInflatedId; }
  int32_t GetPhase() const { return mPhase; }
  int32_t GetHouseId() const { return mHouseId; }

 private:
  int32_t mInflatedId = -1;
  int32_t mPhase = 0;
  int32_t mHouseId = -1;
  float mLoadedTime = -1.0f;  // the owner's animation time read back, -1 for none
};
