// The carriers: EVehicleFunctionTFMB, the boat transporter (vehicle type 13), which carries the
// fire brigade's motor boat and launches it at a landing stage, and EVehicleFunctionTRL, the low
// loader (type 101), which carries a wheel loader and sets it down behind itself.
//
// While loaded, the carried unit does not exist as a unit: a carried model (a vehicle made from a
// fixed prototype, not controllable) rides on the carrier at the place of the prototype's first
// child. Unloading makes the real vehicle anew from the unit catalogue, glides the model over the
// two further children's points to it, then hides the model and shows the vehicle. Loading glides
// the model from the vehicle's place back onto the carrier and hides the vehicle.
//
// The carried model is held by identifier and looked up when used: -2 names a model kept outside
// the scene (owned by the module), -1 none. The vehicles being loaded or unloaded are held by
// identifier too.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/vehicles/glide_motion.h"
#include "game/vehicles/vehicle_function.h"

class BLArchive;
class EGenericObject;
class EVehicle;
class WaitingPoint;

// What tells the two carriers apart.
struct CarrierKind {
  int32_t type;                 // the vehicle type of the carrier
  const char* placeChild;       // the children naming the place and the two way points
  const char* point1Child;
  const char* point2Child;
  const char16_t* modelPrototype;  // the carried model
  const char* noFreePositionMessage;
  float doorValue;              // handed to the ramp door (type 3)
  // Host events: start loading, start unloading, abort loading, abort unloading.
  int32_t startUploadEvent;
  int32_t startUnloadEvent;
  int32_t abortUploadEvent;
  int32_t abortUnloadEvent;
};

class EVehicleFunctionCarrier : public EVehicleFunction {
 public:
  static constexpr const char16_t* kWinchSound = u"mod:Audio/FX/Vehicles/winch01.wav";
  // The carried model reference of a model kept outside the scene.
  static constexpr int32_t kModelOutsideScene = -2;
  // The ramp door's use.
  static constexpr int32_t kRampDoor = 3;
  // Glides end at this speed (units per update); loading starts its first glide with kLoadSpeed.
  static constexpr float kGlideSpeed = 5.0f;
  static constexpr float kLoadSpeed = 6.0f;
  // The unloaded vehicle is placed within this of its point; the low loader's vehicle to load
  // within kLoadFreeRadius.
  static constexpr float kFreeRadius = 120.0f;
  static constexpr float kLoadFreeRadius = 50.0f;
  // The boat transporter waits this many ticks before unloading; the low loader this many
  // seconds before loading.
  static constexpr float kUnloadWaitTicks = 5.0f;
  static constexpr float kLoadWaitSeconds = 1.0f;
  // The timer of an abort: every wait is over.
  static constexpr float kAbortTimer = 1e38f;

  // The states of the load and unload sequences.
  enum State : int32_t {
    kIdle = 0,
    kLoadStart = 1,
    kLoadOpen = 2,
    kUnloadStart = 3,
    kToPoint1 = 4,
    kToPoint2 = 5,
    kToTarget = 6,
    kFinish = 7,
  };

  EVehicleFunctionCarrier(EVehicle* owner, int32_t type, const CarrierKind& kind);
  ~EVehicleFunctionCarrier() override;

  // ---- module slots ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void ResolveLinks() override { RelinkModel(); }
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override { return Update(); }
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override { Reset(); }
  void Release() override { ReleaseModel(); }
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // ---- operations for commands, actions and the peers ----
  bool IsLoaded() const { return mLoaded; }
  virtual bool CanUpload(EVehicle* vehicle) const;
  virtual bool CanUnload() const { return mLoaded; }
  // Starts loading the vehicle (upload) or unloading (the vehicle to show, or null to make it
  // from the unit catalogue; the boat transporter's landing stage). True when a sequence starts.
  bool Start(bool upload, EVehicle* vehicle, int32_t stageId = -1);
  void AbortUpload(EVehicle* vehicle);
  void AbortUnload();
  // One step of the running sequence (each update).
  void StepSequence();
  // Makes the unloaded vehicle; its identifier in `id`. A multiplayer client answers true and
  // makes nothing (the host's event names the vehicle).
  bool CreateUnloaded(int32_t& id);
  // The host's events 37 to 44. Refused (false, nothing done) unless the carrier identifier names
  // a vehicle with the event's module and, for a start, the other identifier names a vehicle.
  static bool ExecutePeerEvent(int32_t eventType, int32_t carrierId, int32_t otherId);

  // ---- the carried model ----
  EVehicle* GetModel() const;
  // Links the model to the carrier: owner, no collision, not controllable, attached.
  void AttachModelSetup(EVehicle& model);
  // Puts the model at its place on the carrier.
  void AttachModel();
  // Hides or shows a vehicle with its parts and lights.
  static void SetModelVisible(bool visible, EVehicle* vehicle);
  // After loading: the model by its identifier, linked and shown as the state says.
  void RelinkModel();
  // Drops the model (the scene's, or the one kept outside it).
  void ReleaseModel();
  // World position and rotation of a carrier point.
  void WorldPoint(const eng::Vec4& pos, const eng::Mat3& rot, eng::Vec3& outPos, eng::Mat3& outRot) const;
  const CarrierKind& GetKind() const { return mKind; }
  bool IsBoatTransporter() const;

  // ---- fields ----
  bool mLoaded = false;
  eng::Vec4 mCarryPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mCarryRot;
  eng::Vec4 mPoint1Pos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mPoint1Rot;
  eng::Vec4 mPoint2Pos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mPoint2Rot;
  BLWString mUnitName;
  int32_t mModelId = -1;
  EGlideMotion mGlide;
  int32_t mState = 0;
  float mTimer = 0.0f;
  int32_t mLoadId = -1;
  int32_t mUnloadedId = 0;
  bool mModelSent = false;
  int32_t mStageId = -1;  // the boat transporter's landing stage, -1 none

 protected:
  // Whether unloading may start here (the boat transporter's landing stage).
  virtual bool MayUnloadHere() const { return true; }
  // The point where the unloaded vehicle stands and its rotation.
  virtual void UnloadPlace(EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) = 0;
  // Said after the unloaded vehicle is in the scene (before it is placed) and after it is placed.
  virtual void OnUnloadedCreated(EVehicle& vehicle) { (void)vehicle; }
  virtual void OnUnloadedPlaced(EVehicle& vehicle) { (void)vehicle; }
  // Where the model glides when the unloaded vehicle is gone (state 5 of unloading); false: it
  // stays.
  virtual bool FallbackTarget(EVehicle& model, eng::Vec3& position, eng::Mat3& rotation) = 0;
  // The vehicle to load is turned like the carrier before the sequence (the low loader).
  virtual void PrepareUpload(EVehicle& vehicle) { (void)vehicle; }
  // Links the model's entity (and, for the low loader, its wheels') to the carrier.
  virtual void LinkModelEntity(EVehicle& model, bool visible);
  // The carrier's animation time in the record (the reader sets it).
  float GetOwnerAnimationTime() const;
  void SetOwnerAnimationTime(float time);
  // The point behind the carrier for the model.
  eng::Vec3 PointBehind(const EVehicle& model) const;

 private:
  void StepUnloading(float tick);
  void StepLoading(float tick);
  void StartGlide(const eng::Vec3& position, const eng::Mat3& rotation, float speed);
  // The model put at the world point of its place, ready to glide.
  void PutModelAtPlace(EVehicle& model);
  void QueueEvent(int32_t eventType, int32_t otherId) const;
  void OpenRamp();
  void CloseRamp();
  EVehicle* FindVehicle(int32_t id) const;
  void PlayWinch() const;

  const CarrierKind& mKind;
  // A model kept outside the scene (mModelId -2).
  std::unique_ptr<EVehicle> mOutsideModel;
};

class EVehicleFunctionTFMB : public EVehicleFunctionCarrier {
 public:
  static constexpr const char16_t* kModelPrototype = u"mod:Prototypes/Vehicles/Fire Department/fmb_anim.zqp";
  static const CarrierKind kKind;
  // The boat stands this share of the stage's radius from its centre.
  static constexpr float kStageReach = 0.7f;

  EVehicleFunctionTFMB(EVehicle* owner, int32_t type) : EVehicleFunctionCarrier(owner, type, kKind) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Needs a landing stage that holds the vehicle.
  bool CanUpload(EVehicle* vehicle) const override;
  bool CanUnload() const override;
  // The first active landing stage (type 6) under the carrier whose radius holds it.
  WaitingPoint* FindLandingStage() const;
  // The landing stage named for unloading, or null.
  WaitingPoint* GetStage() const;

 protected:
  bool MayUnloadHere() const override;
  void UnloadPlace(EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) override;
  void OnUnloadedCreated(EVehicle& vehicle) override;
  void OnUnloadedPlaced(EVehicle& vehicle) override;
  bool FallbackTarget(EVehicle& model, eng::Vec3& position, eng::Mat3& rotation) override;
};

class EVehicleFunctionTRL : public EVehicleFunctionCarrier {
 public:
  static constexpr const char16_t* kModelPrototype = u"mod:Prototypes/Vehicles/TEC/fgr_rb_dozer.zqp";
  static const CarrierKind kKind;

  EVehicleFunctionTRL(EVehicle* owner, int32_t type) : EVehicleFunctionCarrier(owner, type, kKind) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 protected:
  void UnloadPlace(EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) override;
  void OnUnloadedPlaced(EVehicle& vehicle) override;
  bool FallbackTarget(EVehicle& model, eng::Vec3& position, eng::Mat3& rotation) override;
  void PrepareUpload(EVehicle& vehicle) override;
  void LinkModelEntity(EVehicle& model, bool visible) override;
};
