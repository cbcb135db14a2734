// The physics manager: the one physics world (Bullet) in which every rigid body of the game
// lives, its fixed-step simulation (on a worker thread while the frame renders, when there is
// one), contact reports turned into messages for the objects involved, the list of dynamic
// entities whose poses follow the bodies after each step, and the services the rest of the game
// uses: materials by coefficients, triangle meshes cooked from models, throw velocities, ray
// casts and debug drawing.
//
// Units. The game measures in game units, the physics world in physics units: one physics unit
// is 50 game units. Positions, extents, forces and linear velocities go into the world
// multiplied by kPhysicsScale (0.02) and come back multiplied by kPhysicsInvScale (50); angles
// and angular velocities are not scaled. Gravity is 1.5 g along -z.
//
// Threads. Only the step (and the contact collection inside it) runs on the worker. While a
// threaded step is started - from ScheduleTask to WaitForTask - nothing else may touch the world:
// GetWorld and the services that use the world assert it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baselib/cvar.h"
#include "engine/math.h"
#include "physics/physics_debug.h"

class btBroadphaseInterface;
class btBvhTriangleMeshShape;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btTriangleIndexVertexArray;

namespace eng {
class ThreadPool;
}

// Game units into physics units and back.
inline constexpr float kPhysicsScale = 0.02f;
inline constexpr float kPhysicsInvScale = 50.0f;
// Gravity along z in physics units per second squared (1.5 × 9.81 downwards).
inline constexpr float kPhysicsGravityZ = -14.715f;
// Length of one simulation step in seconds.
inline constexpr float kPhysicsFixedStep = 1.0f / 60.0f;
// Contact points closer than this (physics units) count as touching.
inline constexpr float kPhysicsSkinWidth = 0.01f;

// The message that carries a contact report: its first parameter is the address of a
// ContactMessage, its second the record's size.
inline constexpr int kContactMessageId = 10000;

// Contact report flags of a collision object (PhysicsManager::SetContactReport). A pair reports
// when either of its objects asks for it.
inline constexpr uint32_t kContactReportOff = 0x1;          // reports nothing
inline constexpr uint32_t kContactReportStartTouch = 0x2;   // when the pair starts touching
inline constexpr uint32_t kContactReportForces = 0x80;      // with the pair's normal force
// When the pair's normal force first reaches the object's threshold.
inline constexpr uint32_t kContactReportStartTouchForceThreshold = 0x100;

// Something a physics body belongs to. The owner in slot 0 of a body's user pointer (see
// PhysicsSetOwner) is always a PhysicsOwner: contact messages go to it, and a dynamic one is
// told after every step.
class PhysicsOwner {
 public:
  virtual ~PhysicsOwner() = default;
  // An engine message; kContactMessageId carries a ContactMessage that is valid only during the
  // call.
  virtual void MessageFunction(int id, intptr_t paramA, intptr_t paramB) = 0;
  // Called after every simulation step while the owner is on the dynamic list.
  virtual void PostStepUpdate() {}
};

// One contact report.
struct ContactMessage {
  // Owners of the two bodies: the pointer of the body's user pointer lands in the slot its tag
  // names, the other slots are null.
  void* owners0[4];
  void* owners1[4];
  // The first contact point (game units, w = 1); zero when the report has none.
  eng::Vec4 point;
  // The contact normal scaled to length 50 (w = 1); zero when the report has none.
  eng::Vec4 normal;
  // Length of the pair's summed normal force, physics units.
  float normalForce;
};
inline constexpr int kContactMessageSize = static_cast<int>(sizeof(ContactMessage));

// A body's user pointer holds its owner with a tag in the two low bits that names the owner's
// slot (0 to 3). Owners must be aligned to at least 4 bytes.
void PhysicsSetOwner(btCollisionObject& object, void* owner, int slot);
// Fills the four slots from a body's user pointer (all null without one).
void PhysicsGetOwners(const btCollisionObject& object, void* owners[4]);

// Friction and restitution coefficients of a material.
struct PhysicsMaterial {
  float staticFriction = 0.5f;
  float dynamicFriction = 0.5f;
  float restitution = 0.0f;
};

// The input of cooking: vertices in physics units and triangles as index triples.
struct PhysicsMeshData {
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  std::vector<float> vertices;   // 3 per vertex
  std::vector<int32_t> indices;  // 3 per triangle

  // Replaces the data by a model's vertices (x, y, z in game units, `vertexCount` of them) each
  // scaled by `scaling` and by kPhysicsScale, and its triangles (`indexCount` indices). False,
  // and empty data, when an index is out of range, the index count is not a multiple of 3 or a
  // vertex or the scaling is not finite.
  bool FillFromMesh(const float* vertexArray, uint32_t vertexCount, const uint32_t* indexArray,
                    uint32_t indexCount, const eng::Vec3& scaling);
  void Free();
};

// A cooked triangle mesh: a static collision shape over its own copy of the data.
class PhysicsTriangleMesh {
 public:
  explicit PhysicsTriangleMesh(const PhysicsMeshData& data);
  ~PhysicsTriangleMesh();
  PhysicsTriangleMesh(const PhysicsTriangleMesh&) = delete;
  PhysicsTriangleMesh& operator=(const PhysicsTriangleMesh&) = delete;

  btBvhTriangleMeshShape* GetShape() const { return mShape.get(); }
  uint32_t GetTriangleCount() const { return mTriangleCount; }

 private:
  std::vector<float> mVertices;
  std::vector<int32_t> mIndices;
  uint32_t mTriangleCount = 0;
  std::unique_ptr<btTriangleIndexVertexArray> mArray;
  std::unique_ptr<btBvhTriangleMeshShape> mShape;
};

// The closest hit of a ray cast, in game units.
struct PhysicsRayHit {
  eng::Vec4 position{0, 0, 0, 1};
  eng::Vec4 normal{0, 0, 0, 1};  // unit length
  float distance = 0.0f;
  const btCollisionObject* object = nullptr;
};

// The step runs as a threaded task when this is on and the engine has a worker thread.
extern BLCVar r_physx_usethread;

class PhysicsTask;
class PhysicsDebugDrawer;

class PhysicsManager {
 public:
  // The one manager: created by InitPhysics (a second call keeps the first), threaded when
  // r_physx_usethread is on and the engine's pool has a worker thread.
  static void CreateInstance();
  static void DestroyInstance();
  static PhysicsManager* GetInstance() { return sInstance; }

  // A manager whose step runs on `pool` (null: on the calling thread). The pool must outlive it.
  explicit PhysicsManager(eng::ThreadPool* pool);
  virtual ~PhysicsManager();
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;

  // ---- per frame ----
  bool IsThreaded() const { return mTask != nullptr; }
  // Draws the debug lines (when on), then simulates the whole fixed steps that `elapsed`
  // seconds of game time add up to with what was left over before; threaded, it starts the
  // step on the worker and returns. Nothing happens while paused or for elapsed <= 0.
  void ScheduleTask(float elapsed);
  // Ends the step (waits for the worker), updates the dynamic entities and delivers the contact
  // messages of the step.
  void WaitForTask();
  // Ends the step like WaitForTask without updating the entities; a threaded step's messages
  // are dropped.
  void WaitForTaskDroppingMessages();
  // True from a threaded ScheduleTask to the wait that ends it: the world is the worker's.
  bool IsStepRunning() const { return mStepRunning.load(std::memory_order_acquire); }
  // Asserts that no threaded step is running: every caller that reads or writes bodies of the
  // world checks it first.
  void AssertWorldIdle() const;

  // ---- services ----
  void SetPaused(bool paused) { mPaused = paused; }
  bool IsPaused() const { return mPaused; }
  // Debug drawing of the world's shapes through the line and triangle functions; pure red
  // lines only with `redLines`.
  void SetDebugDraw(bool on, bool redLines);
  bool IsDebugDraw() const { return mDebugDraw; }
  void SetDebugLineFunc(PhysicsLineFunc lines, PhysicsTriangleFunc triangles = {});

  // The index of the material with exactly these coefficients, created when there is none
  // (its dynamic friction is clamped to 1). Index 0 is the default material (0.5, 0.5, 0).
  // Values that are not finite, and requests beyond 65535 materials, answer 0.
  uint16_t FindOrCreateMaterial(float staticFriction, float dynamicFriction, float restitution);
  int GetMaterialCount() const { return static_cast<int>(mMaterials.size()); }
  // The material of an index (the default material for an unknown index).
  PhysicsMaterial GetMaterial(uint16_t index) const;
  // Gives a body a material's friction (the dynamic one) and restitution; pairs combine the
  // coefficients of their two bodies by averaging.
  void ApplyMaterial(btCollisionObject& object, uint16_t index) const;

  // Which contact reports a body asks for (kContactReport... flags) and its force threshold
  // (physics units) for kContactReportStartTouchForceThreshold. Bodies start without reports.
  static void SetContactReport(btCollisionObject& object, uint32_t flags, float threshold);
  static uint32_t GetContactReportFlags(const btCollisionObject& object);
  // Drops what the manager remembers of a body's contacts; call before the body is deleted, so
  // that a new body at the same address reports its first touch.
  void ForgetContacts(const btCollisionObject* object);

  // The entities whose PostStepUpdate runs after each step. Unregistering drops the queued
  // messages addressed to the entity first; an entity not on the list is ignored.
  void RegisterDynamicEntity(PhysicsOwner* entity);
  void UnregisterDynamicEntity(PhysicsOwner* entity);
  int GetDynamicEntityCount() const { return static_cast<int>(mDynamicEntities.size()); }

  // Threaded: queues a report for the main thread. Otherwise delivers it at once.
  void PostContactMessage(const ContactMessage& message);
  // Delivers the queued reports in order, each to the entity in slot 0 of its first body's
  // owners, or of its second body's when that one is empty.
  void FlushContactMessages();
  // Drops queued reports whose first or second body's slot-0 owner is `object` (null keeps all),
  // including the ones of a delivery under way. Every owner of bodies calls it before it goes,
  // whether it is on the dynamic list or not.
  void PurgeContactMessages(const void* object);
  int GetQueuedMessageCount();

  // Throw velocities (game units) for an offset from the start to the target: a lob along the
  // bisector of the target direction and straight up, and a flatter throw; both of speed
  // sqrt(|offset| × gravity) times `factor`, w = 1.
  eng::Vec4 ComputeLobVelocity(const eng::Vec3& offset, float factor) const;
  eng::Vec4 ComputeFlatVelocity(const eng::Vec3& offset, float factor) const;

  // A static triangle-mesh shape of the data, or null when it has no triangles.
  std::shared_ptr<PhysicsTriangleMesh> CookTriangleMesh(const PhysicsMeshData& data) const;
  // The shape of a model at a scaling, cooked once from its vertices and triangles (game units)
  // and kept for every later request of the same model name (ignoring case) and scaling.
  std::shared_ptr<PhysicsTriangleMesh> CookModelMesh(const char* modelName, const eng::Vec3& scaling,
                                                     const float* vertices, uint32_t vertexCount,
                                                     const uint32_t* indices, uint32_t indexCount);
  int GetCookedMeshCount() const { return static_cast<int>(mCookedMeshes.size()); }

  // The closest hit of the segment from `start` to `end` (game units); false, and `hit`
  // untouched, when nothing is hit.
  bool RayCast(const eng::Vec3& start, const eng::Vec3& end, PhysicsRayHit& hit) const;
  // Every hit of the segment, nearest first (`hits` is replaced); the number of hits.
  size_t RayCastAll(const eng::Vec3& start, const eng::Vec3& end, std::vector<PhysicsRayHit>& hits) const;

  // Rays cast again unchanged frame after frame (from the screen's corners while the camera
  // stands) may remember their hit of one static body: the ground's height field, whose cast
  // walks every cell the ray crosses, hundreds of them at a low angle. RayCastRemembered answers
  // exactly as RayCast does: the named body's hit comes from the memory when the same segment
  // was cast before, the rest of the world is cast as usual, and the nearer hit wins (an exact
  // tie casts the whole world again, so that the world's own order decides). The body must stay
  // where it is, unchanged, while it is named; naming another, or forgetting it, drops every
  // remembered hit. A body not in the world (or none) leaves RayCastRemembered a plain RayCast.
  void RememberRayHits(const btCollisionObject* body);
  // Names no body any more if `body` is the named one (call before it leaves the world).
  void ForgetRayHits(const btCollisionObject* body);
  bool RayCastRemembered(const eng::Vec3& start, const eng::Vec3& end, PhysicsRayHit& hit) const;

  // The world, for the code that adds and removes bodies (main thread, not during a threaded
  // step).
  btDiscreteDynamicsWorld* GetWorld() const;
  eng::Vec3 GetGravity() const { return mGravity; }

  // Seconds of game time not yet simulated, and steps simulated since creation.
  float GetPendingTime() const;
  int64_t GetStepCount() const { return mStepCount.load(std::memory_order_acquire); }

 private:
  friend class PhysicsTask;

  struct PairKey {
    const void* a;
    const void* b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const;
  };

  void Initialize();
  // Simulates the whole steps in `accumulator` and keeps the remainder there.
  void SimulateAccumulated(float& accumulator);
  // Collects the reports of the step just simulated into the queue.
  void CollectContacts(float stepTime);
  void EndStep();
  void DrawDebug();
  void Deliver(const ContactMessage& message);

  static PhysicsManager* sInstance;

  eng::Vec3 mGravity{0.0f, 0.0f, kPhysicsGravityZ};
  float mFixedStep = kPhysicsFixedStep;
  float mAccumulator = 0.0f;
  bool mPaused = false;
  bool mDebugDraw = false;
  bool mDebugRedLines = false;
  bool mStepStarted = false;
  std::atomic<bool> mStepRunning{false};
  std::atomic<int64_t> mStepCount{0};
  std::vector<PhysicsOwner*> mDynamicEntities;

  eng::ThreadPool* mPool = nullptr;
  std::unique_ptr<PhysicsTask> mTask;

  // Reports of the steps not yet delivered; guarded by mQueueLock.
  std::mutex mQueueLock;
  std::vector<ContactMessage> mQueue;
  // Reports being delivered (main thread); a purge also drops the ones not yet delivered.
  std::vector<ContactMessage> mDelivering;
  std::size_t mDeliverPos = 0;

  // Touch state of the reporting pairs in the previous and the current step (worker while a
  // step runs).
  std::unordered_map<PairKey, uint8_t, PairKeyHash> mTouchBefore;
  std::unordered_map<PairKey, uint8_t, PairKeyHash> mTouchNow;

  // The body whose ray hits are remembered, and its hits by segment (physics units): a few,
  // the oldest replaced first.
  struct RememberedRay {
    float from[3];
    float to[3];
    bool hit;
    float fraction;
    float point[3];
    float normal[3];
  };
  static constexpr std::size_t kRememberedRays = 8;
  const btCollisionObject* mRememberedBody = nullptr;
  mutable std::vector<RememberedRay> mRememberedRays;
  mutable std::size_t mRememberedNext = 0;

  std::vector<PhysicsMaterial> mMaterials;
  std::map<std::tuple<std::string, float, float, float>, std::shared_ptr<PhysicsTriangleMesh>>
      mCookedMeshes;

  std::unique_ptr<btDefaultCollisionConfiguration> mCollisionConfig;
  std::unique_ptr<btCollisionDispatcher> mDispatcher;
  std::unique_ptr<btBroadphaseInterface> mBroadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
  std::unique_ptr<btDiscreteDynamicsWorld> mWorld;
  std::unique_ptr<PhysicsDebugDrawer> mDebugDrawer;
};

// Creates the manager at engine start-up ("init physx", "physx initialized" on the console).
void InitPhysics();

// The world of the manager, or null without one (main thread, not during a threaded step).
btDiscreteDynamicsWorld* PhysicsGetWorld();
