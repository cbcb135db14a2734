// The helicopter modules. EVehicleFunctionHeli serves the police, ambulance and TV helicopters
// (types 16, 22 and 29): the rotor sound, the downwash dust, the hovering wobble of the model,
// the searchlight's aim, the ambulance helicopter's rope with its stretcher, the landing
// queries, and its stored and network forms. The rope-rescue helicopters (types 102 and 301,
// function_rope_heli.cpp) derive from it and add a second rope with a strap and a lift arm.
//
// Flying itself is the flight actions' work; they call PlaySound and StartDust at lift-off and
// landing, and the rope actions drive the ropes through the rope operations below.
//
// The camera-under-helicopter icon (the HUD's arrow towards a helicopter flying above the
// picture) is one for the whole game: every helicopter's update asks for it, and the answer is
// computed once per tick (CameraUnderHeliIcon).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "engine/render/mesh_objects.h"
#include "game/vehicles/vehicle_function.h"

class EGenericObject;
class EObject;
class EPerson;
class EScene;
class ParticleEffect;
class Prototype;
struct SceneMainView;
namespace eng {
class Entity;
}  // namespace eng

// One rope quad: the four-vertex camera-facing strip in the engine's dynamic meshes and its
// render object. Without a renderer the vertices are still kept, so the quad can be checked.
struct HeliRopeQuad {
  static constexpr const char* kTexture = "mod:/Textures/helirope.dds";
  static constexpr const char* kTechnique = "InitialPass_Diff";
  // Vertex layout: position (3 floats), texture coordinate (2 floats), colour (4 bytes).
  struct Vertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
  };
  static_assert(sizeof(Vertex) == 24);

  std::shared_ptr<eng::VertexMeshBuffer> mesh;
  std::unique_ptr<eng::MeshBufferObject> object;

  void Create(const char* name);
  void CreatePlain(const char* name, uint8_t grey);
  uint8_t color[4] = {255, 255, 255, 255};
  void Release();
  bool Exists() const { return mesh != nullptr; }
  void SetVisible(bool visible);
  bool IsVisible() const;
  // Builds the quad from `top` to `bottom`, facing the camera at `camera`: each end moved by
  // +-halfWidth along the side vector, u 0 and 1 across, v length / 50 at the top and 0 at the
  // bottom. Answers the side vector and the view direction (top - camera).
  void Build(const eng::Vec3& top, const eng::Vec3& bottom, const eng::Vec3& camera, float halfWidth,
             eng::Vec3& side, eng::Vec3& viewDir);
  // The four vertices as last built.
  bool GetVertices(Vertex out[4]) const;
};

class EVehicleFunctionHeli : public EVehicleFunction {
 public:
  // How low a helicopter counts as standing: its box bottom at most this far above the ground.
  static constexpr float kGroundTolerance = 15.0f;
  static constexpr float kWobblePitchStep = 0.07f;
  static constexpr float kWobbleRollStep = 0.025f;
  static constexpr float kWobblePitchLimit = 3.0f;
  static constexpr float kWobbleRollLimit = 1.6f;
  static constexpr float kSoundVolume = 0.3f;
  static constexpr float kRopeSpeed = 200.0f;         // units per second
  static constexpr float kRopeTopRaise = 40.0f;
  static constexpr float kStretcherBelowRope = 40.0f;
  static constexpr float kRopeHalfWidth = 2.5f;
  static constexpr float kRopeAtTarget = 40.0f;
  static constexpr float kRopeMovesAbove = 20.0f;      // the rope moves while farther than this
  static constexpr float kStretcherPersonLift = 100.0f;
  static constexpr float kSearchlightFollowRange = 750.0f;
  static constexpr float kSearchlightFollowAngle = 20.0f;  // degrees
  static constexpr float kSearchlightAhead = 500.0f;
  static constexpr float kSearchlightStep = 75.0f;
  static constexpr float kSearchlightRaise = 100.0f;
  static constexpr int32_t kSpecialLightType = 4;
  static constexpr const char* kDustEffect = "helidust01";
  static constexpr const char* kRotorLoop = "mod:Audio/FX/Vehicles/Rotor01.wav";
  static constexpr const char* kRotorLiftOff = "mod:Audio/FX/Vehicles/Rotor02.wav";
  static constexpr const char* kRotorLanding = "mod:Audio/FX/Vehicles/Rotor03.wav";
  static constexpr const char* kHeavyRotorLoop = "mod:Audio/FX/Vehicles/Thwrotor01.wav";
  static constexpr const char* kHeavyRotorLiftOff = "mod:Audio/FX/Vehicles/Thwrotor02.wav";
  static constexpr const char* kHeavyRotorLanding = "mod:Audio/FX/Vehicles/Thwrotor03.wav";
  static constexpr const char* kStretcherEmpty = "mod:/Models/Objects/ObjectChildren/rhc_stretcher_empty.MODEL";
  static constexpr const char* kStretcherFull = "mod:/Models/Objects/ObjectChildren/rhc_stretcher_full.MODEL";
  // Landing-heading and let-down checks: terrain columns and margins.
  static constexpr int32_t kHeliLandingColumn = 12;
  static constexpr int32_t kSquadColumn = 10;
  static constexpr float kLandingMargin = 8.0f;
  static constexpr float kLetDownMargin = 45.0f;
  static constexpr float kGroundSearchLift = 150.0f;
  // Resend thresholds of the delta.
  static constexpr float kUrgentRopeChange = 50.0f;
  static constexpr float kMinorChange = 1.0f;
  static constexpr float kUrgentAimChange = 100.0f;

  EVehicleFunctionHeli(EVehicle* owner, int32_t type);
  ~EVehicleFunctionHeli() override;

  // ---- module operations ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsHeliModule() const override { return true; }
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  void OnWrecked() override;
  void Release() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  void OnOwnerUpdate() override;
  // The ground under the helicopter is at least its box bottom - 15.
  bool IsOnGround() const override;
  // The family's own operations.
  virtual void SetRopeVisible(bool visible);
  virtual const char* GetStretcherModelEmpty() const { return kStretcherEmpty; }
  virtual const char* GetStretcherModelFull() const { return kStretcherFull; }

  // ---- what actions, commands and the game call ----
  // Stops a playing sound of the module (a looping one leaves the owner's sounds) and plays the
  // file in 3D at the vehicle at volume 0.3; a loop joins the owner's sounds.
  void PlaySound(const char* name, bool loop);
  // The flight action's lift-off and landing sounds of this type.
  const char* GetLiftOffSound() const { return mType == VT_BH ? kHeavyRotorLiftOff : kRotorLiftOff; }
  const char* GetLandingSound() const { return mType == VT_BH ? kHeavyRotorLanding : kRotorLanding; }
  // Starts the rotor loop while airborne when none plays and sounds are not suppressed.
  void EnsureRotorSound();
  // A host with peers tells them (event 46); the downwash effect starts at the vehicle plus the
  // offset.
  void StartDust(float x, float y, float z);
  // Event 46 from the host: dust at the vehicle of that identifier, only when its module is a
  // helicopter's. False (nothing done) otherwise.
  static bool ExecutePeerDustEvent(int32_t vehicleId);
  int32_t GetSoundHandle() const { return mSoundHandle; }
  bool HasStretcherPerson() const { return mStretcherPersonId > 0; }
  // The person on the stretcher while it is in the scene, else null.
  EPerson* GetStretcherPerson() const;
  void SetStretcherPerson(EPerson* person);
  void LetDownRopeTo(const eng::Vec4& point);
  void MoveRopeTo(const eng::Vec4& point);
  void PullUpRope();
  void PullUpRopeFully();
  void HideRope();
  bool IsRopeAtTarget() const;
  void RecreateStretcher();
  // The heading (0, 45, 90 or 135 degrees) at which the helicopter can set down at the point, or
  // -1.
  float FindLandingHeading(const EGenericObject* target, const eng::Vec3& point) const;
  // The ground height at which the helicopter would stand after setting down at the point (the
  // ground searched from above the point), or -1 where it cannot set down (no heading fits).
  float GetLandingHeight(const EGenericObject* target, const eng::Vec3& point) const;
  bool CanLetDownAt(const EPerson* person, const EGenericObject* object, const eng::Vec3& point) const;
  bool CanLetDownStretcherPersonAt(const EPerson* person, const eng::Vec3& point) const;

  // ---- the steps of the update (one call is one update) ----
  void UpdateWobble();
  // The searchlight's aim; `client` only moves towards the received target.
  void UpdateSearchlight(bool client);
  // Lengthens or shortens a rope towards its target by the speeds per second over the tick.
  static void StepRopeLength(float& length, const eng::Vec4& bottom, const eng::Vec4& target, float downSpeed,
                             float upSpeed, float seconds);
  // The rope quad, the stretcher below it and the stretcher's turn.
  virtual void RebuildRopes();
  // The length of one tick in seconds (the session's, else 1/20).
  static float TickSeconds();
  // The name of the owner's current action, "" without one.
  const char* CurrentActionName() const;

  // ---- fields, in order ----
  int32_t mSoundHandle = 0;
  int32_t mStretcherPersonId = -1;
  ParticleEffect* mDustEffect = nullptr;
  float mWobblePitch = 0.0f;
  float mWobblePitchStep = kWobblePitchStep;
  float mWobbleRoll = 0.0f;
  float mWobbleRollStep = kWobbleRollStep;
  eng::Vec4 mLightAim{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mLightAimTarget{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Entity* mStretcherEntity = nullptr;
  float mRopeLength = 0.0f;
  eng::Vec4 mRopeTop{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mRopeBottom{0.0f, 0.0f, 0.0f, 1.0f};
  HeliRopeQuad mRope;
  eng::Vec4 mRopeSide{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mRopeViewDir{0.0f, 0.0f, 0.0f, 1.0f};
  bool mRopeOut = false;
  eng::Vec4 mRopeTarget{0.0f, 0.0f, 0.0f, 1.0f};
  BLString mSoundName;
  bool mSoundLoop = false;
  bool mIconWasOpen = false;
  // The direction the first light was last given, in the vehicle's frame.
  eng::Vec3 mLightDirection{1.0f, 0.0f, 0.0f};

 protected:
  // The module of the vehicle's shadow copy, or null.
  EVehicleFunctionHeli* ShadowModule() const;
  // Whether the scene is building a network shadow copy.
  static bool MakingShadow();
  // Creates (or removes, for null) the stretcher entity with the model, invisible.
  void MakeStretcherEntity(const char* model);
  void RemoveStretcherEntity();
  void SetStretcherVisible(bool visible);
  void PlaceStretcher(const eng::Vec3& position);
  // The owner's position as a point.
  eng::Vec4 OwnerPoint(float raise) const;
  // The live length moves towards the shadow's by the network smoothing step.
  static void SmoothTowards(float& live, float shadow);
  // The Update steps before and after the ropes, shared with the rope-rescue helicopters.
  void ReleaseFinishedDust();
  // The camera-facing quad of the first rope from mRopeTop to mRopeBottom.
  void BuildRope(HeliRopeQuad& quad, const eng::Vec4& top, const eng::Vec4& bottom, float halfWidth,
                 eng::Vec4* side, eng::Vec4* viewDir);
  // The person on the stretcher leaves the vehicle dead when the helicopter is wrecked.
  void KillStretcherPerson();

 private:
  void ApplyLightDirection(const eng::Vec4& aim);
};

// The camera-under-helicopter icon: whether a helicopter flies above the picture, and where on
// the screen's top edge the icon points at it.
class CameraUnderHeliIcon {
 public:
  static constexpr float kMaxHorizontalDistance = 3000.0f;
  static constexpr float kMaxDistance = 10000.0f;
  static constexpr float kColumnDepth = 3000.0f;
  static constexpr float kIconHalfWidth = 24.0f;
  static constexpr const char* kLayout = "base:gui/CameraUnderHeliIcon/cameraUnderHeli.xml";

  struct Answer {
    int32_t vehicleId = -1;  // -1: none qualifies
    float x = 0.0f;
    float y = 0.0f;
  };
  // The helicopter among the scene's vehicles that flies above the picture of the view (the last
  // qualifying one in the scene's order), with the icon's position.
  static Answer Find(const EScene& scene, const SceneMainView& view, float screenWidth);
  // Whether an axis-aligned box lies (partly) inside the view's frustum, and whether it lies
  // wholly outside it.
  static bool BoxTouchesFrustum(const SceneMainView& view, const eng::Vec3& min, const eng::Vec3& max);
  // Brings the HUD's icon up to date: hidden during cut scenes and camera sequences, else placed
  // at the answer. Computed once per game tick however many helicopters ask.
  static void Refresh();
  // Computes and applies regardless of the tick (the tick's first caller does this).
  static void RefreshNow();
  // How many times the answer was computed (tests and benchmarks).
  static int64_t GetComputeCount();
  // Forgets the tick of the last answer.
  static void ResetCache();
};

// The rope-rescue helicopters' common part: the second rope with its quad, the strap at its end,
// the lift arm from the prototype's child "liftarm", and up to two persons hanging on the second
// rope (kept by identifier and looked up when used: a person can leave the scene first).
class EVehicleFunctionRopeHeli : public EVehicleFunctionHeli {
 public:
  static constexpr const char* kLiftArmChild = "liftarm";
  static constexpr const char16_t* kStrapPrototype = u"mod:Prototypes/Objects/ObjectChildren/fgr_t_strap01.zqp";
  static constexpr const char* kRescueStretcherEmpty = "mod:/Models/Objects/ObjectChildren/fgr_t_stretcher01.MODEL";
  static constexpr const char* kRescueStretcherFull = "mod:/Models/Objects/ObjectChildren/fgr_t_stretcher02.MODEL";
  static constexpr float kRope2Lift = 100.0f;

  EVehicleFunctionRopeHeli(EVehicle* owner, int32_t type);
  ~EVehicleFunctionRopeHeli() override;

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  void OnWrecked() override;
  // Only what the rope-rescue helicopters add: the second rope, the lift arm and the strap.
  void Release() override;
  // The lift arm and the strap part objects (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  void OnOwnerUpdate() override;

  // The persons on the second rope while they are in the scene, else null.
  EPerson* GetRopePerson1() const;
  EPerson* GetRopePerson2() const;
  bool IsRope2Visible() const { return mRope2.IsVisible(); }
  EObject* GetLiftArm() const { return mLiftArm.get(); }
  EObject* GetStrap() const { return mStrap.get(); }

  // The type's second-rope speeds (per second) and whether the action moves the second rope.
  virtual float GetRope2DownSpeed() const = 0;
  virtual float GetRope2UpSpeed() const = 0;
  virtual bool MovesRope2(const char* action) const = 0;
  // The first and second ropes' attachment points in the vehicle's frame.
  virtual eng::Vec3 GetRope1Attach() const = 0;
  virtual eng::Vec3 GetRope2Attach() const = 0;

  // ---- fields, in order ----
  HeliRopeQuad mRope2;
  bool mRope2Out = false;
  float mRope2Length = 0.0f;
  eng::Vec4 mRope2Top{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mRope2Bottom{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mRope2Target{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mRopePerson1 = -1;
  int32_t mRopePerson2 = -1;
  std::unique_ptr<EObject> mLiftArm;
  std::unique_ptr<EObject> mStrap;
  eng::Vec4 mLiftArmPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mLiftArmRotation;

 protected:
  // The rope end and the top of a rope hanging from the attachment point.
  eng::Vec4 RopeTop(const eng::Vec3& attach) const;
  // A person put at the height, keeping its horizontal position and rotation.
  static void HangPerson(EPerson* person, float height);
  // The lift arm at the vehicle.
  void PlaceLiftArm();
  // The part of the stored forms and of the update both types share.
  void UpdateCommon(bool client);
  static EPerson* FindPerson(int32_t id);
  // An object made from a prototype as a part of the vehicle.
  std::unique_ptr<EObject> MakePart(Prototype* prototype);
  // The second rope and the strap hidden, the rope in.
  void HideSecondRope();
  // Builds the second rope's quad from mRope2Top to mRope2Bottom and shows it.
  void BuildSecondRope(float halfWidth);
};

// The technical relief helicopter (type 102): evacuates persons and lets engineers down on the
// second rope, lifts persons on the stretcher with the first.
class EVehicleFunctionBH : public EVehicleFunctionRopeHeli {
 public:
  static constexpr float kRope2Speed = 200.0f;
  static constexpr float kPersonBelowRope = 115.0f;
  static constexpr float kRope1Above = 30.0f;

  EVehicleFunctionBH(EVehicle* owner, int32_t type) : EVehicleFunctionRopeHeli(owner, type) {}
  const char* GetStretcherModelEmpty() const override { return kRescueStretcherEmpty; }
  const char* GetStretcherModelFull() const override { return kRescueStretcherFull; }
  float GetRope2DownSpeed() const override { return kRope2Speed; }
  float GetRope2UpSpeed() const override { return kRope2Speed; }
  bool MovesRope2(const char* action) const override;
  eng::Vec3 GetRope1Attach() const override { return Xyz(mRope1Attach); }
  eng::Vec3 GetRope2Attach() const override { return Xyz(mRope2Attach); }
  void RebuildRopes() override;

  // The second rope's end goes to 100 above the point, with the person on it.
  void LetDownRope2To(const eng::Vec4& point, EPerson* person);
  void PullUpRope2(EPerson* person1, EPerson* person2);
  void PullUpRope1Above();
  bool IsRope2AtTarget() const;
  void HideRope2();
  // Whether the first passenger offering "Repair" can be let down at the point.
  bool CanLetDownEngineerAt(const EGenericObject* target, const eng::Vec3& point) const;

  eng::Vec4 mRope1Attach{33.0f, -55.0f, 35.0f, 1.0f};
  eng::Vec4 mRope2Attach{-10.0f, 80.0f, 35.0f, 1.0f};
};

// The police rope helicopter (type 301): lets police officers down on the second rope, which
// swings while a person hangs on it; its first rope stays hidden.
class EVehicleFunctionSEKHC : public EVehicleFunctionRopeHeli {
 public:
  static constexpr float kRope2DownSpeed = 600.0f;
  static constexpr float kRope2UpSpeed = 1800.0f;
  static constexpr float kPersonBelowRope = 40.0f;
  static constexpr float kRopeHalfWidth = 1.5f;
  static constexpr float kRope2AtTarget = 20.0f;

  EVehicleFunctionSEKHC(EVehicle* owner, int32_t type) : EVehicleFunctionRopeHeli(owner, type) {}
  float GetRope2DownSpeed() const override { return kRope2DownSpeed; }
  float GetRope2UpSpeed() const override { return kRope2UpSpeed; }
  bool MovesRope2(const char* action) const override;
  eng::Vec3 GetRope1Attach() const override { return {33.0f, -55.0f, 35.0f}; }
  eng::Vec3 GetRope2Attach() const override { return {10.0f, 20.0f, 35.0f}; }
  // The first rope always hidden; the flag applies to the second.
  void SetRopeVisible(bool visible) override;
  void RebuildRopes() override;
  // The sideways swing of a rope of that length with a person on it (0 from length 1000 on).
  static float SwingOffset(float length);

  void LetDownRope2To(const eng::Vec4& point, EPerson* person);
  void PullUpRope2();
  bool IsRope2AtTarget() const;
};
