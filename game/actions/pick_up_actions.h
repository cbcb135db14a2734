// Picking objects up and putting them down again:
// - EActionPickUp: a person takes up a jump pad, a roadblock or a barrier tape (they become its
//   equipment), a person (which vanishes five seconds later) or any other object (carried hidden
//   in its hands); the wheel loader takes an object into its shovel; other vehicles (the fire
//   boat fishing in the water) take a person into a transport seat or an object aboard, the fire
//   boat with a dummy passenger that stands for the fished-up flotsam.
// - EActionDrop: puts down everything the owner carries: the wheel loader beside itself, the
//   fire boat at its landing point (its dummy passengers go with the flotsam), others where they
//   stand; a person also sets the equipment it carries down as an object.
// Targets are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"

class BLArchive;
class EGenericObject;
class EPerson;
class EVehicle;

namespace pick_up {

inline constexpr int32_t kFireBoatType = 12;
inline constexpr int32_t kWheelLoaderType = 100;
// Persons reach within this edge distance, the jump pad within kPadReach, vehicles within
// kVehicleReach.
inline constexpr float kPersonReach = 200.0f;
inline constexpr float kPadReach = 70.0f;
inline constexpr float kVehicleReach = 150.0f;
// The wheel loader's shovel takes this long to pick up and to lay down.
inline constexpr float kShovelUpSeconds = 0.8f;
inline constexpr float kShovelDownSeconds = 1.2f;
// A picked-up person disappears after this.
inline constexpr float kPersonVanishSeconds = 5.0f;
// Equipment kinds the pick-up gives.
inline constexpr int32_t kJumpPadEquipment = 8;
inline constexpr int32_t kRoadblockEquipment = 16;
inline constexpr int32_t kBarrierTapeEquipment = 0x1000000;
// An enterable house's jump-pad state while its pad is packed up.
inline constexpr int32_t kPadPackingState = 3;
// The drowning role and the civilian role a fished-up person takes.
inline constexpr int32_t kDrowningRole = 4;
inline constexpr int32_t kCivilianRole = 1;
// The contamination kind that keeps a person from being picked up.
inline constexpr int kBiologicalContamination = 2;

inline constexpr const char16_t* kPadSound = u"mod:Audio/FX/equipment/Cushion02.wav";
inline constexpr const char16_t* kShovelSound = u"mod:Audio/FX/Vehicles/caterpillar02.wav";
inline constexpr const char16_t* kDropSound = u"mod:Audio/FX/Vehicles/Dropdown01.wav";
inline constexpr const char16_t* kDummyPrototype = u"mod:Prototypes/Persons/Civil/fmb_dummy.zqp";
inline constexpr const char16_t* kPutDownFolder = u"mod:Prototypes/Objects/";
inline constexpr const char16_t* kPushVoice = u"push";

// From this scene archive version the pick-up's record says whether the target's animation time
// follows; older records (from 278) carry it whenever the target exists. (Archives of 292 to 294
// hold no record of this class of their own: it was a stand-in then.)
inline constexpr int32_t kTimeFlagVersion = 292;
inline constexpr int32_t kTimeVersion = 278;

// The prototype a person's equipment model leaves when put down: the model name (relative to
// the objects' model folder, "Equipment/roadblock.MODEL") with its extension replaced by "zqp",
// in kPutDownFolder. Empty for an empty name, a name without an extension, or a name that would
// leave its device.
BLWString PutDownPrototypeName(const BLWString& modelName);
// The equipment model name of a person carrying that kind ("Equipment/<model>"), empty when the
// kind is carried without a model.
BLWString EquipmentModelName(int32_t equipment);

}  // namespace pick_up

class EActionPickUp : public EActionClass<EActionPickUp> {
 public:
  static constexpr const char* kClassName = "EActionPickUp";
  static constexpr int32_t kLastPhase = 3;

  // False without a target, for a person that already carries something, for an owner that is
  // neither a person nor a vehicle, for a jump pad in use (its list is not empty) and for a
  // biologically contaminated person. A wheel loader's pick-up is not interruptible.
  bool Init(EGenericObject* owner, EGenericObject* target);
  // Slot 1 the target.
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // The wheel loader lowers its shovel again; an aborted jump-pad pick-up that has not reached the
  // person bending down completes at once (the pad becomes the person's equipment).
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the target id, slot 2 the phase.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0 to 3 or a time that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  // Hides the picked-up pad, frees the houses that use it and removes it from the scene.
  static void RemovePickedObject(EGenericObject& pad);

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  float GetStartTime() const { return mStartTime; }
  bool IsClassifyPending() const { return mClassifyPending; }
  bool IsJumpPad() const { return mJumpPad; }
  bool IsRoadblock() const { return mRoadblock; }
  bool IsBarrierTape() const { return mBarrierTape; }
  float GetLoadedAnimationTime() const { return mAnimationTime; }

 private:
  EActionResult UpdatePerson(EPerson& owner, EGenericObject* target);
  EActionResult UpdateJumpPad(EPerson& owner, EGenericObject* target);
  EActionResult UpdateVehicle(EVehicle& owner, EGenericObject* target);
  EActionResult TakeWithShovel(EVehicle& loader, EGenericObject& target);
  EActionResult TakeAboard(EVehicle& vehicle, EGenericObject& target);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  float mStartTime = 0.0f;
  bool mClassifyPending = true;
  bool mJumpPad = false;
  bool mRoadblock = false;
  bool mBarrierTape = false;
  float mAnimationTime = -1.0f;  // the target's animation time from a loaded record (-1: none)
};

class EActionDrop : public EActionClass<EActionDrop> {
 public:
  static constexpr const char* kClassName = "EActionDrop";
  static constexpr int32_t kLastPhase = 2;

  // Persons and vehicles of types 12 and 100 only; the counters start again; the wheel loader's
  // drop is not interruptible.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Aborted: the wheel loader's shovel stands raised again at once.
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the dropped count.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0 to 2, a negative count or a time that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetDropped() const { return mDropped; }
  int32_t GetPhase() const { return mPhase; }
  float GetStartTime() const { return mStartTime; }

 private:
  // One step of the wheel loader laying the object down; true when the object was laid down and
  // the next one may follow in this update, false with `result` set otherwise.
  bool LayDown(EVehicle& loader, EGenericObject& object, EActionResult& result);
  // Puts the object down near the point; false (still carried) when there is no room.
  bool PutDown(EGenericObject& owner, EGenericObject& object, const eng::Vec3& point);
  // A person's equipment set down as an object in front of it.
  void PutDownEquipment(EPerson& person);

  int32_t mDropped = 0;
  int32_t mPhase = 0;
  float mStartTime = 0.0f;
};
