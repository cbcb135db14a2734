// The physics entity: an engine entity whose pose is driven by rigid bodies of the physics world,
// built from an object's physics description. Either one body for the whole object, or - for a
// model with a skeleton and a description of two or more bodies - one body per description body,
// each bound to the skeleton bone of the same name and held to the others by joints (the ragdoll
// of persons and of jointed objects).
//
// After set-up the entity and the world stay in step: explicit moves of the entity move its
// bodies, every simulation step writes the bodies' poses back into the entity (or into custom
// bone transforms of its skeleton), a still entity is put to sleep by its own test, and game code
// applies forces, floats the entity in water, switches it between dynamic, frozen and kinematic,
// receives contact reports and saves and restores its physical state.
//
// Everything here runs on the main thread, never while a threaded step is running.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/entity.h"
#include "engine/math.h"
#include "engine/render/skeleton.h"
#include "physics/physics_manager.h"

class btRigidBody;
class btTypedConstraint;
class PhysicsObject;
struct PhysicsJoint;
struct PhysXActor;

// Modes of the entity.
inline constexpr int kPhysXModeDynamic = 0;
inline constexpr int kPhysXModeFrozen = 1;
inline constexpr int kPhysXModeKinematic = 2;

// How forces are applied (the values game code passes).
inline constexpr int kPhysXForce = 0;                 // force, over the next step
inline constexpr int kPhysXImpulse = 1;               // impulse, at once
inline constexpr int kPhysXVelocityChange = 2;        // velocity change, at once, mass ignored
inline constexpr int kPhysXSmoothImpulse = 3;         // impulse spread over the next step
inline constexpr int kPhysXSmoothVelocityChange = 4;  // velocity change spread over the next step
inline constexpr int kPhysXAcceleration = 5;          // acceleration, over the next step, mass ignored

// Flags of a custom bone transform written by the entity: the value replaces the animation's,
// and it is given in the entity's (object) space.
inline constexpr int kBoneReplace = 0x1;
inline constexpr int kBoneObjectSpace = 0x8;
inline constexpr int kBoneModifyFlags = kBoneReplace | kBoneObjectSpace;

// Engine message ignored by the entity.
inline constexpr int kPhysXIgnoredMessageId = 11001;

// What the entity needs of its model and of the skeletal animation playing on it. The game object
// that owns the entity provides it; without one the entity has no skeleton, no animation and no
// mesh.
class PhysicsEntityModel {
 public:
  virtual ~PhysicsEntityModel() = default;

  // ---- model ----
  virtual bool HasSkeleton() const = 0;
  // The skeleton bone of that name, -1 for none.
  virtual int GetBoneIndexByName(const char* name) const = 0;
  // The model's name (the key of its cooked mesh), its triangles (x, y, z per vertex, game units,
  // model space) and the entity's scaling. False when the model has no triangles.
  virtual bool GetMesh(const char*& name, const float*& vertices, uint32_t& vertexCount, const uint32_t*& indices,
                       uint32_t& indexCount) const = 0;
  virtual eng::Vec3 GetScaling() const = 0;

  // ---- animation ----
  // Whether an animation with a final skeletal result plays on the entity: only then are custom
  // bone transforms read and written.
  virtual bool HasAnimationResult() const = 0;
  // The bone's current pose in the world (game units), custom transforms included.
  virtual void GetBoneWorldTransform(int bone, eng::Vec3& position, eng::Mat3& rotation) const = 0;
  // Custom bone transforms in the entity's space (see kBoneModifyFlags).
  virtual eng::Vec3 GetCustomBoneTranslation(int bone) const = 0;
  virtual void SetCustomBoneTranslation(int bone, const eng::Vec3& translation, int flags) = 0;
  virtual eng::Quaternion GetCustomBoneRotation(int bone) const = 0;
  virtual void SetCustomBoneRotation(int bone, const eng::Quaternion& rotation, int flags) = 0;
  // A boolean of the final skeletal result that the persons' code raises (swimming, getting up,
  // being put down) and activation clears.
  virtual void SetResultFlag(bool value) = 0;
};

// The saved physical state of one body.
struct PhysXActorState {
  eng::Vec4 position{0, 0, 0, 1};         // game units, w = 1
  eng::Quaternion rotation;               // orientation
  eng::Vec4 linearVelocity{0, 0, 0, 1};   // game units per second, w = 1
  eng::Vec4 angularVelocity{0, 0, 0, 1};  // radians per second, w = 1
};

// The saved physical state of an entity; the owning game object stores it in its savegame record.
struct PhysXEntityState {
  int32_t mode = kPhysXModeDynamic;
  float shapeOffsetX = 0.0f;
  float shapeOffsetY = 0.0f;
  float shapeOffsetZ = 0.0f;
  bool active = false;
  bool isStatic = false;
  bool meshSubstituted = false;
  bool frozen = false;
  int32_t setupMark = 0;
  bool skeletonMode = false;
  bool asleep = false;
  int32_t wakeGrace = 0;
  int32_t stillCount = 0;
  std::vector<PhysXActorState> actors;  // in the entity's body order
};

// A contact report handler: receives the address of the ContactMessage.
using PhysXContactCallback = void (*)(const ContactMessage* message);

class TvkPhysXEntity;

// One body of a skeleton entity and the bone it drives.
struct PhysXBoneLink {
  PhysXActor* actor = nullptr;
  // The description body the link was made for (links skip bodies without a body).
  int body = -1;
  // The skeleton bone named like the body, -1 for none.
  int boneIndex = -1;
  // None of its joint definitions leads to a later body.
  bool leaf = false;
  // The link at the other end of the last joint definition that leads to an earlier body, -1.
  int parent = -1;
  // Links of later bodies it is jointed to.
  std::vector<int> children;
  // The body's joint definitions (owned by the description).
  std::vector<const PhysicsJoint*> jointDefinitions;
  // The joints made from this link's side.
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  PhysXBoneLink();
  ~PhysXBoneLink();
  PhysXBoneLink(PhysXBoneLink&&) noexcept;
  PhysXBoneLink& operator=(PhysXBoneLink&&) noexcept;
};

class TvkPhysXEntity : public eng::Entity, public PhysicsOwner {
 public:
  // An entity of the manager (null: the global one, `PhysicsManager::GetInstance()`, at the
  // time of each use). The manager must outlive the entity's bodies.
  explicit TvkPhysXEntity(PhysicsManager* manager = nullptr);
  ~TvkPhysXEntity() override;
  TvkPhysXEntity(const TvkPhysXEntity&) = delete;
  TvkPhysXEntity& operator=(const TvkPhysXEntity&) = delete;

  // The engine factory of the "TvkPhysXEntity" class.
  static std::unique_ptr<eng::Entity> Create();

  // The model and animation the entity couples to (not owned; null for none).
  void SetModel(PhysicsEntityModel* model) { mModel = model; }
  PhysicsEntityModel* GetModel() const { return mModel; }

  // ---- set-up ----
  // Builds the bodies, shapes and joints of `definition` at `position` and `rotation`, after
  // dropping the previous ones. False, with the entity inactive and without bodies, when the
  // definition has no bodies, no geoms or none of its bodies could be made. `frozen` is not
  // read (the caller freezes afterwards). The definition must outlive the entity's bodies.
  bool Setup(const PhysicsObject& definition, bool allowSkeleton, bool enabled, bool frozen,
             const eng::Vec3& position, const eng::Mat3& rotation);
  // Removes every body, shape and joint from the world.
  void ReleaseActors();

  // ---- modes ----
  // Dynamic, frozen or kinematic (kPhysXMode...); any other value is refused and changes
  // nothing.
  void SetMode(int mode);
  static bool IsValidMode(int mode) { return mode >= kPhysXModeDynamic && mode <= kPhysXModeKinematic; }
  int GetMode() const { return mMode; }
  void Activate();
  void Deactivate();
  void Freeze();
  void Unfreeze();
  void PutToSleep();
  void SetResultFlag(bool value);

  // ---- pose ----
  void SetPosition(const eng::Vec3& position) override;
  void SetRotationMatrix(const eng::Mat3& rotation) override;
  // Moves every bone body and bone by `offset` (only with an animation result).
  void Translate(const eng::Vec3& offset);

  // ---- forces ----
  void AddForce(const eng::Vec3& force, int forceMode);
  void AddForceAtPos(int body, const eng::Vec3& position, const eng::Vec3& force, int forceMode);
  // Lift and drag in water: `strength` (at most 1) scaled, in skeleton mode, by each body's
  // height above the entity times `depthFactor`.
  void ApplyBuoyancy(float strength, float depthFactor);
  float GetTotalMass() const;

  // ---- contacts ----
  // Reports off (!enable), when a contact's force first reaches `threshold` (>= 0), or when a
  // contact starts (< 0); reports go to `callback`.
  void SetContactCallback(bool enable, PhysXContactCallback callback, float threshold);

  // ---- saved state ----
  bool GetState(PhysXEntityState& state) const;
  // False, changing nothing, for a state with an unknown mode or numbers that are not finite.
  bool SetState(const PhysXEntityState& state);

  // ---- engine entity ----
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void InitFunction() override;
  void DeInitFunction() override;
  // Advances the entity's update counter (compared with the set-up mark by explicit moves).
  void ThinkFunction() override;
  void PostStepUpdate() override;

  // ---- inspection ----
  bool IsActive() const { return mActive; }
  bool IsStatic() const { return mStatic; }
  bool IsMeshSubstituted() const { return mMeshSubstituted; }
  bool IsFrozen() const { return mFrozen; }
  bool IsSkeletonMode() const { return mSkeletonMode; }
  bool IsAsleep() const { return mAsleep; }
  bool IsBoneBindingFailed() const { return mBoneBindingFailed; }
  bool IsOnDynamicList() const { return mListOwner != nullptr; }
  int GetFramesSinceActivation() const { return mFramesSinceActivation; }
  int GetWakeGrace() const { return mWakeGrace; }
  int GetStillCount() const { return mStillCount; }
  int GetMovingCount() const { return mMovingCount; }
  int GetSetupMark() const { return mSetupMark; }
  int GetUpdateCounter() const { return mUpdateCounter; }
  const eng::Vec4& GetShapeOffset() const { return mShapeOffset; }
  // The collision group of the shapes: 1 for a static entity, else 2.
  int GetCollisionGroup() const { return mStatic ? 1 : 2; }
  int GetActorCount() const { return static_cast<int>(mActors.size()); }
  btRigidBody* GetActorBody(int index) const;
  // The actor's name (the bone it drives).
  const char* GetActorName(int index) const;
  // The single body outside skeleton mode (null otherwise).
  btRigidBody* GetMainActorBody() const;
  const std::vector<PhysXBoneLink>& GetBoneLinks() const { return mLinks; }
  int GetJointCount() const;
  bool HasContactCallback() const { return mContactCallback != nullptr; }

 private:
  PhysicsManager* Manager() const;
  bool IsPaused() const;
  // Asserts that the world of the entity's bodies is not in use by a running step; every call
  // that reads or writes the bodies starts with it.
  void AssertWorldIdle() const;
  bool HasAnimation() const { return mModel != nullptr && mModel->HasAnimationResult(); }
  // Gives every body the flags of `mode` and joins or leaves the dynamic list; with `wake`,
  // dynamic bodies are woken as by SetMode.
  void ApplyMode(int mode, bool wake);
  void JoinDynamicList();
  void LeaveDynamicList();
  // Creates the body of one description body; null when it has no mass or is not valid.
  std::unique_ptr<PhysXActor> CreateActor(const PhysicsObject& definition, int bodyIndex, bool enabled,
                                          bool& stop);
  void LinkBones();
  void PlaceBoneActors();
  void CreateJoints();
  bool CopyActorsToBones();
  void ReleaseActor(PhysXActor& actor);

  PhysicsManager* mManager;
  PhysicsEntityModel* mModel = nullptr;

  int mMode = kPhysXModeDynamic;
  eng::Vec4 mShapeOffset{0, 0, 0, 1};
  bool mActive = true;
  bool mStatic = false;
  bool mMeshSubstituted = false;
  bool mFrozen = false;
  int mSetupMark = 0;
  bool mSkeletonMode = false;
  bool mAsleep = true;
  int mFramesSinceActivation = 0;
  int mWakeGrace = 0;
  int mStillCount = 0;
  int mMovingCount = 0;
  PhysXActor* mMainActor = nullptr;
  std::vector<PhysXBoneLink> mLinks;
  std::vector<std::unique_ptr<PhysXActor>> mActors;
  PhysXContactCallback mContactCallback = nullptr;
  bool mBoneBindingFailed = false;

  int mUpdateCounter = 0;
  // The manager whose dynamic list holds the entity (null when on none).
  PhysicsManager* mListOwner = nullptr;
  // The world the bodies were added to (null without bodies).
  PhysicsManager* mWorldOwner = nullptr;
};
