// What changes the one piece of equipment a person carries: fetching it from a vehicle through
// the vehicle's door or taking it directly (EActionGetEquipment), putting it down as an object
// that lies for a few seconds (EActionRemoveEquipment), and letting a world object follow the
// equipment model in the person's hand while the model is hidden (EActionEquipmentToObject).
// The kinds and their models, prototypes and animations are the table of
// game/actions/equipment_table.h.
//
// Sources and objects are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EGenericObject;
class EPerson;
class EVehicle;

class EActionGetEquipment : public EActionClass<EActionGetEquipment> {
 public:
  static constexpr const char* kClassName = "EActionGetEquipment";
  // The farthest the person may stand from its source (edge distance).
  static constexpr float kReach = 200.0f;
  static constexpr float kDoorOpenSeconds = 0.9f;
  static constexpr float kDoorCloseSeconds = 0.5f;
  static constexpr const char16_t* kDoorCloseSound = u"mod:Audio/FX/Vehicles/CarDoorClose.wav";

  // False for kind 0, and for a kind taken from a vehicle (not direct) without a source. A kind
  // taken from a vehicle, not direct, fetches from the source (phase 0); every other start takes
  // the kind at once (phase 2, no source). Not interruptible.
  bool Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, bool direct);
  // Takes the kind without a source; false for 0 and for the kinds taken from a vehicle.
  bool InitDirect(EGenericObject* owner, uint32_t kind);
  // Slot 1 the source, slot 2 the kind, slot 3 the direct flag (non-zero).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Owner, slot 1 the source id, slot 2 the kind.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The vehicle's door of the kind: 2 for the police transports of types 14 and 15, else 1.
  static int32_t DoorKindOf(const EVehicle& vehicle);

  int32_t GetSourceId() const { return mSourceId; }
  uint32_t GetKind() const { return mKind; }
  int32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }
  bool IsFromVehicle() const { return mFromVehicle; }

 private:
  void Start(uint32_t kind);

  int32_t mSourceId = -1;
  uint32_t mKind = 0;
  float mTimer = 0.0f;
  int32_t mPhase = 0;
  bool mFirstUpdate = true;
  // Not stored: a record with a source id was fetching from it.
  bool mFromVehicle = false;
};

class EActionRemoveEquipment : public EActionClass<EActionRemoveEquipment> {
 public:
  static constexpr const char* kClassName = "EActionRemoveEquipment";
  // How long a put-down object lies before it removes itself.
  static constexpr float kLyingSeconds = 6.0f;

  bool Init(EGenericObject* owner);
  EActionResult Update() override;
  // Owner, slot 1 the kind, slot 2 the phase.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // A phase outside 0 to 3 fails the read.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return mPhase; }
  uint32_t GetKind() const { return mKind; }
  // The object put down in phase 2 (-1: none).
  int32_t GetPutDownId() const { return mPutDownId; }

 private:
  // Phase 2: the kind leaves the person's hand and, when it has a prototype and the person shows
  // its model, lies where the model was.
  void PutDown(EPerson& person);

  int32_t mPhase = 0;
  uint32_t mKind = 0;
  int32_t mPutDownId = -1;  // not stored
};

class EActionEquipmentToObject : public EActionClass<EActionEquipmentToObject> {
 public:
  static constexpr const char* kClassName = "EActionEquipmentToObject";
  static constexpr float kCrossLength = 500.0f;
  static constexpr uint32_t kCrossColour = 0xFFFF6464u;
  static constexpr float kCrossWidth = 2.0f;

  // False unless the owner is a person and the object exists; the object's placement mode and
  // height offset become 0.
  bool Init(EGenericObject* owner, EGenericObject* object);
  // Never finishes by itself.
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Three lines of kCrossLength through the point along the axes, through the engine's lines.
  static void DrawMarkerCross(const eng::Vec3& at);

  int32_t GetPhase() const { return mPhase; }
  int32_t GetObjectId() const { return mObjectId; }

 private:
  int32_t mPhase = 0;
  int32_t mObjectId = -1;
  float mTimer = 0.0f;  // not stored
};
