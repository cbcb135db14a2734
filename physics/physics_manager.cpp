/*
 * Owns the Bullet world and advances it in fixed steps, either on a worker thread or inside
 * ScheduleTask. A frame calls ScheduleTask, which hands over the elapsed time, and later
 * WaitForTask, which ends the step, lets the dynamic entities follow and delivers contact reports.
 * Between the two calls the world may belong to the worker, so ray casts and world access assert
 * that it is idle. Contacts are collected after each fixed step by comparing touching pairs with
 * those of the step before, and go through a locked queue. Materials, throw velocities, cooked
 * meshes and debug drawing are served from the same manager.
 */
#include "physics/physics_manager.h"

#include "physics/physics_throw.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <limits>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/threads.h"
#include "physics/bullet_convert.h"

// Read when the manager is created; a later change does not switch a living manager between
// threaded and direct stepping.
BLCVar r_physx_usethread("r_physx_usethread", true, BLCVF_SAVE);

PhysicsManager* PhysicsManager::sInstance = nullptr;

namespace {

// Touch state bits of a reporting pair.
constexpr uint8_t kPairTouching = 0x1;
constexpr uint8_t kPairOverThreshold = 0x2;

constexpr uint32_t kReportEvents = kContactReportStartTouch | kContactReportStartTouchForceThreshold;
// Keeps material indices within uint16_t: the last one handed out is 65534.
constexpr std::size_t kMaxMaterials = 65535;

// Pairs combine their coefficients by averaging, as the game's materials expect.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  // Friction 0.2 against 0.6 gives 0.4, where Bullet's own rule would multiply the two.
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// The callbacks in place before the first manager, put back by the last one.
int gManagerCount = 0;
CalculateCombinedCallback gSavedFriction = nullptr;
CalculateCombinedCallback gSavedRestitution = nullptr;

uint32_t ToArgb(const btVector3& color) {
  auto channel = [](btScalar c) {
    // Clamping first keeps a channel from spilling into its neighbour; 0.5 becomes 127.5 and
    // rounds to 128.
    return static_cast<uint32_t>(std::lround(std::clamp(static_cast<float>(c), 0.0f, 1.0f) * 255.0f));
  };
  return 0xFF000000u | (channel(color.x()) << 16) | (channel(color.y()) << 8) | channel(color.z());
}

float ContactThreshold(const btCollisionObject& object) {
  // The bits mean a force only after SetContactReport has stored them, so callers test the
  // threshold flag first.
  return std::bit_cast<float>(object.getUserIndex3());
}

}  // namespace

// Hands the world's debug lines and triangles to the manager's drawing functions in game units.
class PhysicsDebugDrawer : public btIDebugDraw {
 public:
  using btIDebugDraw::drawLine;
  using btIDebugDraw::drawTriangle;

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    if (!lines) return;
    const uint32_t argb = ToArgb(color);
    // Compares the finished 8-bit colour, so only fully red lines are held back; other reddish
    // shades still pass.
    if (argb == 0xFFFF0000u && !redLines) return;
    lines(FromPhysics(from), FromPhysics(to), argb, 1.0f);
  }
  void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                    btScalar /*alpha*/) override {
    if (!triangles) return;
    triangles(FromPhysics(a), FromPhysics(b), FromPhysics(c), ToArgb(color));
  }
  // Points are not drawn.
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mMode = mode; }
  int getDebugMode() const override { return mMode; }

  PhysicsLineFunc lines;
  PhysicsTriangleFunc triangles;
  bool redLines = false;

 private:
  int mMode = DBG_NoDebug;
};

// The threaded step: simulates the frame's game time on a worker with its own accumulator.
class PhysicsTask : public eng::Task {
 public:
  explicit PhysicsTask(PhysicsManager& manager) : mManager(manager) {}
  ~PhysicsTask() override = default;

  void Run() override {
    // The worker owns this accumulator while it runs. The remainder below one fixed step stays
    // here for the next frame.
    mAccumulator += time;
    mManager.SimulateAccumulated(mAccumulator);
  }

  float time = 0.0f;  // set by the main thread before scheduling

 private:
  // Lets GetPendingTime read the accumulator once the worker is done.
  friend class PhysicsManager;
  PhysicsManager& mManager;
  float mAccumulator = 0.0f;
};

// ---- owners ---------------------------------------------------------------------------------

void PhysicsSetOwner(btCollisionObject& object, void* owner, int slot) {
  const auto bits = reinterpret_cast<uintptr_t>(owner);
  // The slot is packed into the two low bits of the pointer, so owners must be aligned to four
  // bytes. An owner at 0x1000 in slot 2 is stored as 0x1002.
  assert((bits & 3u) == 0 && slot >= 0 && slot < 4);
  object.setUserPointer(owner != nullptr ? reinterpret_cast<void*>(bits | (static_cast<uintptr_t>(slot) & 3u))
                                         : nullptr);
}

void PhysicsGetOwners(const btCollisionObject& object, void* owners[4]) {
  for (int i = 0; i < 4; ++i) owners[i] = nullptr;
  const auto bits = reinterpret_cast<uintptr_t>(object.getUserPointer());
  if (bits == 0) return;
  // At most one slot is filled: 0x1002 yields 0x1000 in slot 2, and the other three stay null.
  owners[bits & 3u] = reinterpret_cast<void*>(bits & ~static_cast<uintptr_t>(3));
}

// ---- mesh data ------------------------------------------------------------------------------

bool PhysicsMeshData::FillFromMesh(const float* vertexArray, uint32_t count, const uint32_t* indexArray,
                                   uint32_t indexCount, const eng::Vec3& scaling) {
  // Emptying first means that a false return leaves no stale mesh from an earlier fill.
  Free();
  if (!std::isfinite(scaling.x) || !std::isfinite(scaling.y) || !std::isfinite(scaling.z)) return false;
  // Indices are kept as int32_t, so the vertex count has to fit a signed integer; the range check
  // below then covers the indices as well.
  if (indexCount % 3 != 0 || count > static_cast<uint32_t>(INT_MAX)) return false;
  if ((count > 0 && vertexArray == nullptr) || (indexCount > 0 && indexArray == nullptr)) return false;
  for (uint32_t i = 0; i < indexCount; ++i) {
    if (indexArray[i] >= count) return false;
  }
  const float factors[3] = {scaling.x * kPhysicsScale, scaling.y * kPhysicsScale, scaling.z * kPhysicsScale};
  vertices.resize(static_cast<std::size_t>(count) * 3);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // The remainder of i by 3 picks the axis, so x, y and z each get their own factor from game to
    // physics units.
    const float v = vertexArray[i] * factors[i % 3];
    // Finite input can still overflow in the product, or the array may hold NaN; either way the
    // half-filled data is dropped.
    if (!std::isfinite(v)) {
      Free();
      return false;
    }
    vertices[i] = v;
  }
  indices.assign(indexArray, indexArray + indexCount);
  vertexCount = count;
  triangleCount = indexCount / 3;
  return true;
}

void PhysicsMeshData::Free() {
  vertexCount = 0;
  triangleCount = 0;
  // Swapping with an empty vector gives the memory back, while clear would keep the capacity.
  std::vector<float>().swap(vertices);
  std::vector<int32_t>().swap(indices);
}

PhysicsTriangleMesh::PhysicsTriangleMesh(const PhysicsMeshData& data)
    : mVertices(data.vertices), mIndices(data.indices), mTriangleCount(data.triangleCount) {
  // Bullet's array only points at the vertices and indices, so this object keeps its own copies of
  // both. They must not be resized or moved while the shape lives.
  mArray = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mTriangleCount), mIndices.data(), static_cast<int>(3 * sizeof(int32_t)),
      static_cast<int>(data.vertexCount), mVertices.data(), static_cast<int>(3 * sizeof(float)));
  // The shape refers to the array in turn, so the array has to outlive it. The flag asks for the
  // quantized bounding tree.
  mShape = std::make_unique<btBvhTriangleMeshShape>(mArray.get(), true);
}

PhysicsTriangleMesh::~PhysicsTriangleMesh() = default;

// ---- manager --------------------------------------------------------------------------------

std::size_t PhysicsManager::PairKeyHash::operator()(const PairKey& k) const {
  const auto a = reinterpret_cast<uintptr_t>(k.a);
  const auto b = reinterpret_cast<uintptr_t>(k.b);
  // Multiplying one address first keeps nearby objects from cancelling each other out in the
  // exclusive or. Equal pairs hash alike because CollectContacts puts the two addresses in a fixed
  // order.
  return std::hash<uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
}

void PhysicsManager::CreateInstance() {
  if (sInstance != nullptr) return;
  eng::ThreadPool& pool = eng::WorkerThreads();
  // Without at least one worker a scheduled task would have nobody to run it, so stepping then
  // stays on the calling thread.
  const bool threaded = r_physx_usethread.GetBool() && pool.GetThreadCount() >= 1;
  sInstance = new PhysicsManager(threaded ? &pool : nullptr);
}

void PhysicsManager::DestroyInstance() {
  PhysicsManager* manager = sInstance;
  // The static pointer is cleared before the deletion, so a lookup during the teardown finds no
  // half-destroyed manager.
  sInstance = nullptr;
  delete manager;
}

void InitPhysics() {
  BLConsolePrintf("init physx");
  PhysicsManager::CreateInstance();
  BLConsolePrintf("physx initialized");
}

btDiscreteDynamicsWorld* PhysicsGetWorld() {
  PhysicsManager* manager = PhysicsManager::GetInstance();
  return manager != nullptr ? manager->GetWorld() : nullptr;
}

PhysicsManager::PhysicsManager(eng::ThreadPool* pool) : mPool(pool) {
  // From here on, the presence of the task is what the other methods test to tell threaded from
  // direct stepping.
  if (mPool != nullptr) mTask = std::make_unique<PhysicsTask>(*this);
  mQueue.reserve(16);
  Initialize();
}

PhysicsManager::~PhysicsManager() {
  if (mTask) {
    // The worker uses the world and the queue, so it has to finish before anything below is taken
    // apart.
    mPool->Wait(*mTask);
    mTask.reset();
  }
  mStepRunning.store(false, std::memory_order_release);
  mCookedMeshes.clear();
  if (mWorld) mWorld->setDebugDrawer(nullptr);
  // The world goes before the solver, broad phase, dispatcher and configuration it refers to; its
  // destructor still uses some of them to remove the remaining objects.
  mWorld.reset();
  mSolver.reset();
  mBroadphase.reset();
  mDispatcher.reset();
  mCollisionConfig.reset();
  // The callbacks are global to Bullet, so they stay in place as long as another manager needs
  // them.
  if (--gManagerCount == 0) {
    gCalculateCombinedFrictionCallback = gSavedFriction;
    gCalculateCombinedRestitutionCallback = gSavedRestitution;
  }
}

void PhysicsManager::Initialize() {
  // Only the first manager saves the callbacks; a second one would save the averaging functions
  // and the originals would be lost.
  if (gManagerCount++ == 0) {
    gSavedFriction = gCalculateCombinedFrictionCallback;
    gSavedRestitution = gCalculateCombinedRestitutionCallback;
  }
  gCalculateCombinedFrictionCallback = AverageFriction;
  gCalculateCombinedRestitutionCallback = AverageRestitution;

  mCollisionConfig = std::make_unique<btDefaultCollisionConfiguration>();
  mDispatcher = std::make_unique<btCollisionDispatcher>(mCollisionConfig.get());
  mBroadphase = std::make_unique<btDbvtBroadphase>();
  mSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
  mWorld = std::make_unique<btDiscreteDynamicsWorld>(mDispatcher.get(), mBroadphase.get(), mSolver.get(),
                                                     mCollisionConfig.get());
  mWorld->setGravity(ToBullet(mGravity));
  mDebugDrawer = std::make_unique<PhysicsDebugDrawer>();
  mWorld->setDebugDrawer(mDebugDrawer.get());

  // Material 0 is the default; the second one is made here so that it exists from the start.
  mMaterials.assign(1, PhysicsMaterial{0.5f, 0.5f, 0.0f});
  FindOrCreateMaterial(0.1f, 0.3f, 0.3f);
  mPaused = false;
}

void PhysicsManager::AssertWorldIdle() const {
  // This checks and does not wait: with assertions compiled out, keeping away from a running step
  // is up to the caller.
  assert(!IsStepRunning() && "the physics world is in use by a running step");
}

btDiscreteDynamicsWorld* PhysicsManager::GetWorld() const {
  AssertWorldIdle();
  return mWorld.get();
}

float PhysicsManager::GetPendingTime() const {
  // The leftover time lives in the task when there is one, and the worker changes it during a
  // step, hence the idle check.
  if (mTask) {
    assert(!IsStepRunning());
    return mTask->mAccumulator;
  }
  return mAccumulator;
}

// ---- stepping -------------------------------------------------------------------------------

void PhysicsManager::SimulateAccumulated(float& accumulator) {
  if (accumulator < mFixedStep) return;
  // With a fixed step of 0.02, an accumulator of 0.05 gives two steps and leaves about 0.01 for
  // the next call.
  const double whole = std::floor(static_cast<double>(accumulator) / mFixedStep);
  // The bound keeps the conversion to an integer defined for huge quotients.
  const int64_t n = whole >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int64_t>(whole);
  for (int64_t i = 0; i < n; ++i) {
    // One complete step of exactly the fixed length, then its contacts.
    mWorld->stepSimulation(mFixedStep, 0, mFixedStep);
    // Has to follow each step and not just the last one, because the next step overwrites the
    // impulses and a brief touch would go unreported.
    CollectContacts(mFixedStep);
    mStepCount.fetch_add(1, std::memory_order_acq_rel);
  }
  // The remainder is taken from the whole time, so if the step count was capped, the excess is
  // dropped and not caught up later.
  accumulator = std::fmod(accumulator, mFixedStep);
}

void PhysicsManager::ScheduleTask(float elapsed) {
  if (mStepStarted && mTask) {
    // The previous step was never waited for: end it before its task is handed new time.
    assert(!"ScheduleTask while a step is started");
    WaitForTask();
  }
  // The world is idle at this point, before the worker gets it. Drawing comes ahead of the pause
  // check, so a paused world is still shown.
  if (mDebugDraw) DrawDebug();
  // The negated comparison also turns away NaN, which would otherwise stay in the accumulator for
  // good.
  if (mPaused || !(elapsed > 0.0f) || !std::isfinite(elapsed)) return;
  if (mTask) {
    mTask->time = elapsed;
    // Raised before the task is scheduled, so there is no moment in which the worker runs while
    // the world looks idle.
    mStepRunning.store(true, std::memory_order_release);
    mPool->Schedule(*mTask);
    mStepStarted = true;
    return;
  }
  mAccumulator += elapsed;
  // Too little time for a step leaves mStepStarted false, so WaitForTask does not update the
  // entities. A scheduled task sets it even if the worker then finds no whole step to do.
  if (mAccumulator < mFixedStep) return;
  SimulateAccumulated(mAccumulator);
  mStepStarted = true;
}

void PhysicsManager::EndStep() {
  // The wait comes before the flag is lowered; in the other order the idle checks would pass while
  // the worker still simulates.
  if (mTask) mPool->Wait(*mTask);
  mStepRunning.store(false, std::memory_order_release);
}

void PhysicsManager::WaitForTask() {
  if (mStepStarted) {
    EndStep();
    // Without a task the reports come with the results, before the entities follow.
    if (!mTask) FlushContactMessages();
    // Entities may leave the list while they update; walk it by index.
    for (std::size_t i = 0; i < mDynamicEntities.size(); ++i) mDynamicEntities[i]->PostStepUpdate();
    mStepStarted = false;
  }
  // With a task the reports go out after the entities have followed, and also when no step was
  // started, so that messages from PostContactMessage do not stay queued.
  if (mTask) FlushContactMessages();
}

// Ends the step without calling PostStepUpdate on the entities. With a task the queued messages
// are discarded; without one, the messages of a started step are still delivered.
void PhysicsManager::WaitForTaskDroppingMessages() {
  if (mStepStarted) {
    EndStep();
    if (!mTask) FlushContactMessages();
    mStepStarted = false;
  }
  if (mTask) {
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueue.clear();
  }
}

// ---- contacts -------------------------------------------------------------------------------

void PhysicsManager::SetContactReport(btCollisionObject& object, uint32_t flags, float threshold) {
  // Masking the top bit keeps the stored value from being negative, because a negative index means
  // that no flags were set.
  object.setUserIndex2(static_cast<int>(flags & 0x7FFFFFFFu));
  // The float is kept bit for bit in an integer field, and ContactThreshold reads it back the same
  // way.
  object.setUserIndex3(std::bit_cast<int>(threshold));
}

uint32_t PhysicsManager::GetContactReportFlags(const btCollisionObject& object) {
  const int flags = object.getUserIndex2();  // -1 until set
  return flags < 0 ? 0u : static_cast<uint32_t>(flags);
}

void PhysicsManager::ForgetContacts(const btCollisionObject* object) {
  AssertWorldIdle();
  // Pairs are keyed by address, so a new object at the address of a removed one would otherwise
  // seem to be touching already and its first touch would not be reported.
  std::erase_if(mTouchBefore, [object](const auto& entry) { return entry.first.a == object || entry.first.b == object; });
}

void PhysicsManager::CollectContacts(float stepTime) {
  btDispatcher* dispatcher = mWorld->getDispatcher();
  const int count = dispatcher->getNumManifolds();
  mTouchNow.clear();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    const uint32_t flagsA = GetContactReportFlags(*a);
    const uint32_t flagsB = GetContactReportFlags(*b);
    // One side asking for reports is enough to have the pair examined.
    if (((flagsA | flagsB) & kReportEvents) == 0) continue;

    int first = -1;
    btVector3 impulse(0, 0, 0);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      // Bullet keeps points for shapes that are merely close; a point further apart than the skin
      // width does not count as a touch. Negative distances mean penetration and pass.
      if (point.getDistance() > kPhysicsSkinWidth) continue;
      if (first < 0) first = p;
      // The impulses are added as vectors, so pushes in opposite directions cancel instead of
      // adding up.
      impulse += point.m_normalWorldOnB * point.getAppliedImpulse();
    }
    if (first < 0) continue;

    // Ordering by address gives a pair one key, whichever body Bullet lists first.
    const PairKey key = a < b ? PairKey{a, b} : PairKey{b, a};
    if (mTouchNow.count(key) != 0) continue;  // another manifold of the same pair reported it
    // Impulse over time gives the mean force of the step: an impulse of 2 in a step of 0.02 makes
    // 100.
    const float force = impulse.length() / stepTime;
    uint8_t state = kPairTouching;
    if (((flagsA | flagsB) & kContactReportStartTouchForceThreshold) != 0) {
      // The lower threshold decides, and a body without the flag has no say. With 50 on one side
      // and 30 on the other, a force of 40 is reported.
      float threshold = std::numeric_limits<float>::max();
      if (flagsA & kContactReportStartTouchForceThreshold) threshold = std::min(threshold, ContactThreshold(*a));
      if (flagsB & kContactReportStartTouchForceThreshold) threshold = std::min(threshold, ContactThreshold(*b));
      if (force >= threshold) state |= kPairOverThreshold;
    }
    // Recorded before deciding on a message, since the next step needs the state of silent pairs
    // too.
    mTouchNow.emplace(key, state);
    const auto before = mTouchBefore.find(key);
    // A pair unknown to the previous step counts as having no bits set, so both kinds of report
    // can fire.
    const uint8_t old = before != mTouchBefore.end() ? before->second : 0;
    const bool startTouch = ((flagsA | flagsB) & kContactReportStartTouch) != 0 && (old & kPairTouching) == 0;
    // Reports come on the change and not on the state: a pair that stays above its threshold is
    // reported once, and again only after a step below it.
    const bool overThreshold = (state & kPairOverThreshold) != 0 && (old & kPairOverThreshold) == 0;
    if (!startTouch && !overThreshold) continue;

    ContactMessage message{};
    PhysicsGetOwners(*a, message.owners0);
    PhysicsGetOwners(*b, message.owners1);
    // The first point close enough stands for the place of contact, while the force covers all the
    // points counted in this manifold.
    const btManifoldPoint& point = manifold->getContactPoint(first);
    const eng::Vec3 position = FromPhysics(point.getPositionWorldOnB());
    const eng::Vec3 normal = FromPhysics(point.m_normalWorldOnB);
    message.point = {position.x, position.y, position.z, 1.0f};
    message.normal = {normal.x, normal.y, normal.z, 1.0f};
    message.normalForce = force;
    // The lock is needed because the main thread may post, count or purge messages while the
    // worker is stepping.
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueue.push_back(message);
  }
  // Pairs that did not touch in this step are now missing from the earlier map, so their next
  // touch counts as a start. The other map is cleared when the next collection begins.
  std::swap(mTouchBefore, mTouchNow);
}

void PhysicsManager::Deliver(const ContactMessage& message) {
  // Owners in slot 0 are the ones that receive messages: the first body's if it has one, otherwise
  // the second's. Just one of them is called, even when both exist.
  void* target = message.owners0[0] != nullptr ? message.owners0[0] : message.owners1[0];
  if (target == nullptr) return;
  ContactMessage copy = message;  // valid for the whole call, whatever the receiver does
  // The pointer travels as an integer and leads to a local copy, so a receiver that needs the data
  // later has to copy it.
  static_cast<PhysicsOwner*>(target)->MessageFunction(kContactMessageId, reinterpret_cast<intptr_t>(&copy),
                                                      kContactMessageSize);
}

void PhysicsManager::PostContactMessage(const ContactMessage& message) {
  // Direct stepping has no worker to keep apart from, so the receiver is called before this
  // returns. With a task the message waits for the next flush.
  if (!mTask) {
    Deliver(message);
    return;
  }
  std::lock_guard<std::mutex> lock(mQueueLock);
  mQueue.push_back(message);
}

void PhysicsManager::FlushContactMessages() {
  {
    // The lock covers just the exchange of the two lists. Receivers run without it, so they can
    // post or purge without a deadlock, and what they post waits for the next flush.
    std::lock_guard<std::mutex> lock(mQueueLock);
    if (mQueue.empty()) return;
    mDelivering.clear();
    std::swap(mDelivering, mQueue);
  }
  // Receivers may unregister entities (and so purge) while the reports go out.
  for (mDeliverPos = 0; mDeliverPos < mDelivering.size(); ++mDeliverPos) Deliver(mDelivering[mDeliverPos]);
  mDelivering.clear();
  // Back at zero with an empty list, PurgeContactMessages finds nothing left to erase there.
  mDeliverPos = 0;
}

void PhysicsManager::PurgeContactMessages(const void* object) {
  if (object == nullptr) return;
  // Either body's slot 0 is enough for a match, even if the message would have gone to the other
  // owner, because the receiver could still read the pointer.
  auto addressed = [object](const ContactMessage& m) { return m.owners0[0] == object || m.owners1[0] == object; };
  {
    std::lock_guard<std::mutex> lock(mQueueLock);
    if (!mQueue.empty()) std::erase_if(mQueue, addressed);
  }
  // During a delivery only the entries behind the current one are erased. Those up to it keep
  // their places, so the loop's position stays right; at position 2 of 5, entries 3 and 4 can go.
  if (mDeliverPos + 1 < mDelivering.size()) {
    mDelivering.erase(std::remove_if(mDelivering.begin() + static_cast<std::ptrdiff_t>(mDeliverPos + 1),
                                     mDelivering.end(), addressed),
                      mDelivering.end());
  }
}

// Counts what waits in the queue, not the messages of a flush in progress.
int PhysicsManager::GetQueuedMessageCount() {
  std::lock_guard<std::mutex> lock(mQueueLock);
  return static_cast<int>(mQueue.size());
}

// ---- entities -------------------------------------------------------------------------------

void PhysicsManager::RegisterDynamicEntity(PhysicsOwner* entity) { mDynamicEntities.push_back(entity); }

void PhysicsManager::UnregisterDynamicEntity(PhysicsOwner* entity) {
  const auto it = std::find(mDynamicEntities.begin(), mDynamicEntities.end(), entity);
  // An entity that is not in the list leaves its queued messages alone as well.
  if (it == mDynamicEntities.end()) return;
  // Purging keeps later deliveries from reaching an owner that may be destroyed right after this
  // call.
  PurgeContactMessages(entity);
  mDynamicEntities.erase(it);
}

// ---- materials ------------------------------------------------------------------------------

uint16_t PhysicsManager::FindOrCreateMaterial(float staticFriction, float dynamicFriction, float restitution) {
  // Returns the default material. A NaN would not even match itself in the search, so repeated
  // requests would fill the table.
  if (!std::isfinite(staticFriction) || !std::isfinite(dynamicFriction) || !std::isfinite(restitution)) return 0;
  // Materials are stored with the clamped dynamic friction, so look for that one: a request
  // above 1 finds the material it made before instead of making another each time.
  const float dynamic = std::min(dynamicFriction, 1.0f);
  for (std::size_t i = 0; i < mMaterials.size(); ++i) {
    const PhysicsMaterial& m = mMaterials[i];
    // The comparison is exact, so values that differ in the last bit make separate materials.
    if (m.staticFriction == staticFriction && m.dynamicFriction == dynamic && m.restitution == restitution) {
      return static_cast<uint16_t>(i);
    }
  }
  // A full table falls back on the default instead of wrapping the 16-bit index.
  if (mMaterials.size() >= kMaxMaterials) return 0;
  mMaterials.push_back(PhysicsMaterial{staticFriction, dynamic, restitution});
  return static_cast<uint16_t>(mMaterials.size() - 1);
}

PhysicsMaterial PhysicsManager::GetMaterial(uint16_t index) const {
  // An unknown index gets the default, which exists from Initialize on.
  return index < mMaterials.size() ? mMaterials[index] : mMaterials[0];
}

void PhysicsManager::ApplyMaterial(btCollisionObject& object, uint16_t index) const {
  const PhysicsMaterial m = GetMaterial(index);
  // Bullet takes the dynamic friction here; the static one stays in the table. The index goes into
  // the first user index, apart from the contact settings in the second and third.
  object.setFriction(m.dynamicFriction);
  object.setRestitution(m.restitution);
  object.setUserIndex(index);
}

// ---- throws ---------------------------------------------------------------------------------

namespace {

eng::Vec4 ThrowVelocity(const eng::Vec3& direction, float speed, float factor) {
  const float length = direction.Length();
  // The result has the length speed times factor, whatever the length of the direction; a zero
  // direction gives a zero velocity without a division by zero.
  const eng::Vec3 d = length > 0.0f ? direction / length : direction;  // zero stays unnormalised
  const eng::Vec3 v = d * (speed * factor);
  return {v.x, v.y, v.z, 1.0f};
}

}  // namespace

eng::Vec4 PhysicsManager::ComputeLobVelocity(const eng::Vec3& offset, float factor) const {
  // Offsets are in game units, so gravity is brought into them as well before the two are
  // combined.
  const float g = (mGravity * kPhysicsInvScale).Length();
  const float length = offset.Length();
  const float speed = std::sqrt(length * g);
  // Adding the distance to z aims at 45 degrees for a level target. With an offset (100, 0, 0) and
  // gravity 400 the speed is 200, and 200 squared over 400 gives a range of 100.
  return ThrowVelocity({offset.x, offset.y, length + offset.z}, speed, factor);
}

eng::Vec4 PhysicsManager::ComputeFlatVelocity(const eng::Vec3& offset, float factor) const {
  const float g = (mGravity * kPhysicsInvScale).Length();
  const float length = offset.Length();
  const float speed = std::sqrt(length * g);
  // Same speed as the lob on a flatter path: a level offset of 100 gives the direction (80, 0,
  // 10), about 7 degrees upwards.
  return ThrowVelocity({0.8f * offset.x, 0.8f * offset.y, 0.1f * (length + offset.z)}, speed, factor);
}

eng::Vec3 GetThrowImpulse(const eng::Vec3& gravity, const eng::Vec3& offset, float mass) {
  const float g = (gravity * kPhysicsInvScale).Length();
  const float length = offset.Length();
  // The common 0.7071 disappears when the direction is normalised, so this aims like
  // ComputeLobVelocity. Passing the mass as the factor turns the velocity into an impulse.
  const eng::Vec4 v = ThrowVelocity({0.7071f * offset.x, 0.7071f * offset.y, 0.7071f * (length + offset.z)},
                                    std::sqrt(length * g), mass);
  return {v.x, v.y, v.z};
}

eng::Vec3 GetIndoorThrowImpulse(const eng::Vec3& gravity, const eng::Vec3& offset, float mass) {
  const float g = (gravity * kPhysicsInvScale).Length();
  const float length = offset.Length();
  // The direction matches ComputeFlatVelocity, again with the mass as the factor.
  const eng::Vec4 v = ThrowVelocity({0.8f * offset.x, 0.8f * offset.y, 0.1f * (length + offset.z)},
                                    std::sqrt(length * g), mass);
  return {v.x, v.y, v.z};
}

// ---- meshes ---------------------------------------------------------------------------------

std::shared_ptr<PhysicsTriangleMesh> PhysicsManager::CookTriangleMesh(const PhysicsMeshData& data) const {
  // A mesh without triangles is refused, and the counts must agree with the arrays, since Bullet
  // reads memory by the counts alone.
  if (data.triangleCount == 0 || data.indices.size() != static_cast<std::size_t>(data.triangleCount) * 3 ||
      data.vertices.size() != static_cast<std::size_t>(data.vertexCount) * 3) {
    return nullptr;
  }
  // Checked here again because the data need not have come from FillFromMesh; an index out of
  // range would make Bullet read past the vertices.
  for (int32_t index : data.indices) {
    if (index < 0 || static_cast<uint32_t>(index) >= data.vertexCount) return nullptr;
  }
  // The mesh copies the data, so the caller may free its own afterwards.
  return std::make_shared<PhysicsTriangleMesh>(data);
}

std::shared_ptr<PhysicsTriangleMesh> PhysicsManager::CookModelMesh(const char* modelName, const eng::Vec3& scaling,
                                                                   const float* vertices, uint32_t vertexCount,
                                                                   const uint32_t* indices, uint32_t indexCount) {
  if (modelName == nullptr) return nullptr;
  // The scaling becomes part of the key, where a NaN would break the comparison of keys.
  if (!std::isfinite(scaling.x) || !std::isfinite(scaling.y) || !std::isfinite(scaling.z)) return nullptr;
  std::string name(modelName);
  // Spellings that differ only in case share one entry.
  for (char& c : name) c = BLAnsiToLower(c);
  auto key = std::make_tuple(std::move(name), scaling.x, scaling.y, scaling.z);
  const auto found = mCookedMeshes.find(key);
  // A known name and scaling returns the cooked mesh without looking at the arrays passed in.
  // Callers must therefore not use one name for different triangles.
  if (found != mCookedMeshes.end()) return found->second;

  PhysicsMeshData data;
  if (!data.FillFromMesh(vertices, vertexCount, indices, indexCount, scaling)) return nullptr;
  std::shared_ptr<PhysicsTriangleMesh> mesh = CookTriangleMesh(data);
  // Failures are not remembered, so a later call with usable data can still succeed. The cache
  // keeps a share of the mesh after its users have let go.
  if (mesh) mCookedMeshes.emplace(std::move(key), mesh);
  return mesh;
}

// ---- ray casts and debug drawing ------------------------------------------------------------

bool PhysicsManager::RayCast(const eng::Vec3& start, const eng::Vec3& end, PhysicsRayHit& hit) const {
  AssertWorldIdle();
  const btVector3 from = ToPhysics(start);
  const btVector3 to = ToPhysics(end);
  btCollisionWorld::ClosestRayResultCallback result(from, to);
  mWorld->rayTest(from, to, result);
  // On a miss the caller's hit is left as it was.
  if (!result.hasHit()) return false;
  const eng::Vec3 position = FromPhysics(result.m_hitPointWorld);
  const eng::Vec3 normal = FromBullet(result.m_hitNormalWorld.normalized());
  hit.position = {position.x, position.y, position.z, 1.0f};
  hit.normal = {normal.x, normal.y, normal.z, 1.0f};
  hit.distance = (position - start).Length();
  hit.object = result.m_collisionObject;
  return true;
}

static_assert(sizeof(btScalar) == sizeof(float), "remembered ray hits keep Bullet's scalars as floats");

namespace {

// The closest hit of the world's bodies but one.
struct ClosestRayExceptOne : btCollisionWorld::ClosestRayResultCallback {
  ClosestRayExceptOne(const btVector3& from, const btVector3& to, const btCollisionObject* left)
      : ClosestRayResultCallback(from, to), leftOut(left) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The body is turned away at its proxy, before its shape is tested; the remaining bodies go
    // through the usual filter.
    return proxy->m_clientObject != leftOut && ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* leftOut;
};

bool SameVector(const float (&a)[3], const btVector3& b) {
  // Compares bits instead of values: 0 and -0 count as different, which costs one more cast, and
  // equal NaN patterns match.
  return std::bit_cast<uint32_t>(a[0]) == std::bit_cast<uint32_t>(b.x()) &&
         std::bit_cast<uint32_t>(a[1]) == std::bit_cast<uint32_t>(b.y()) &&
         std::bit_cast<uint32_t>(a[2]) == std::bit_cast<uint32_t>(b.z());
}

void StoreVector(float (&a)[3], const btVector3& b) {
  a[0] = b.x();
  a[1] = b.y();
  a[2] = b.z();
}

}  // namespace

void PhysicsManager::RememberRayHits(const btCollisionObject* body) {
  mRememberedBody = body;
  // Remembered rays are looked up by their ends alone and do not hold the body's place or shape.
  // After either changes, this has to be called again, or old hits are returned.
  mRememberedRays.clear();
  mRememberedNext = 0;
}

void PhysicsManager::ForgetRayHits(const btCollisionObject* body) {
  // Meant for a body about to go: it is dropped only if it is the remembered one, so other bodies
  // do not disturb the memory.
  if (body != nullptr && body == mRememberedBody) RememberRayHits(nullptr);
}

bool PhysicsManager::RayCastRemembered(const eng::Vec3& start, const eng::Vec3& end, PhysicsRayHit& hit) const {
  AssertWorldIdle();
  // Bullet's casts take the body as mutable; nothing here changes it.
  btCollisionObject* body = const_cast<btCollisionObject*>(mRememberedBody);
  // Without a named body, or when it is not in the world, an ordinary cast gives the answer.
  if (body == nullptr || body->getBroadphaseHandle() == nullptr) return RayCast(start, end, hit);
  const btVector3 from = ToPhysics(start);
  const btVector3 to = ToPhysics(end);
  ClosestRayExceptOne rest(from, to, body);
  // The other bodies may have moved, so they are cast against anew in each call; what the memory
  // saves is the test against the named body.
  mWorld->rayTest(from, to, rest);

  // The named body's hit, as the world's cast reaches it: through its filter, from an
  // identity-turned start and end.
  const RememberedRay* mine = nullptr;
  for (const RememberedRay& ray : mRememberedRays) {
    if (SameVector(ray.from, from) && SameVector(ray.to, to)) {
      mine = &ray;
      break;
    }
  }
  if (mine == nullptr) {
    btCollisionWorld::ClosestRayResultCallback own(from, to);
    // If the filter refuses the body, the cast is skipped and the ray is remembered as a miss.
    if (own.needsCollision(body->getBroadphaseHandle())) {
      btTransform fromPlace;
      fromPlace.setIdentity();
      fromPlace.setOrigin(from);
      btTransform toPlace;
      toPlace.setIdentity();
      toPlace.setOrigin(to);
      btCollisionWorld::rayTestSingle(fromPlace, toPlace, body, body->getCollisionShape(), body->getWorldTransform(),
                                      own);
    }
    RememberedRay ray{};
    StoreVector(ray.from, from);
    StoreVector(ray.to, to);
    // Misses are stored like hits, so a ray that passes the body by is not tested again either.
    ray.hit = own.hasHit();
    ray.fraction = own.m_closestHitFraction;
    StoreVector(ray.point, own.m_hitPointWorld);
    StoreVector(ray.normal, own.m_hitNormalWorld);
    if (mRememberedRays.size() < kRememberedRays) {
      mRememberedRays.push_back(ray);
      mine = &mRememberedRays.back();
    } else {
      // Once the list is full, entries are replaced in turn from the front, so the oldest goes
      // first. The vector no longer grows, and the pointer taken stays good for the rest of the
      // call.
      mRememberedRays[mRememberedNext] = ray;
      mine = &mRememberedRays[mRememberedNext];
      mRememberedNext = (mRememberedNext + 1) % kRememberedRays;
    }
  }

  if (!mine->hit && !rest.hasHit()) return false;
  // On an exact tie the world's own order of testing decides which body wins, so the full cast is
  // repeated to give the same answer as RayCast.
  if (mine->hit && rest.hasHit() && mine->fraction == rest.m_closestHitFraction) return RayCast(start, end, hit);
  // The fractions can be compared because both casts use the same start and end: 0.25 on the body
  // beats 0.4 on the rest.
  const bool mineNearer = mine->hit && (!rest.hasHit() || mine->fraction < rest.m_closestHitFraction);
  const btVector3 point = mineNearer ? btVector3(mine->point[0], mine->point[1], mine->point[2]) : rest.m_hitPointWorld;
  const btVector3 normalWorld =
      mineNearer ? btVector3(mine->normal[0], mine->normal[1], mine->normal[2]) : rest.m_hitNormalWorld;
  const eng::Vec3 position = FromPhysics(point);
  const eng::Vec3 normal = FromBullet(normalWorld.normalized());
  hit.position = {position.x, position.y, position.z, 1.0f};
  hit.normal = {normal.x, normal.y, normal.z, 1.0f};
  hit.distance = (position - start).Length();
  hit.object = mineNearer ? body : rest.m_collisionObject;
  return true;
}

size_t PhysicsManager::RayCastAll(const eng::Vec3& start, const eng::Vec3& end,
                                  std::vector<PhysicsRayHit>& hits) const {
  AssertWorldIdle();
  // Earlier contents go even when nothing is hit, so the list describes this ray alone.
  hits.clear();
  const btVector3 from = ToPhysics(start);
  const btVector3 to = ToPhysics(end);
  btCollisionWorld::AllHitsRayResultCallback result(from, to);
  mWorld->rayTest(from, to, result);
  // Bullet fills parallel arrays, one entry per reported hit, so one body can appear several
  // times, for instance with several triangles of a mesh.
  const int count = result.m_collisionObjects.size();
  hits.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const eng::Vec3 position = FromPhysics(result.m_hitPointWorld[i]);
    const eng::Vec3 normal = FromBullet(result.m_hitNormalWorld[i].normalized());
    PhysicsRayHit hit;
    hit.position = {position.x, position.y, position.z, 1.0f};
    hit.normal = {normal.x, normal.y, normal.z, 1.0f};
    hit.distance = (position - start).Length();
    hit.object = result.m_collisionObjects[i];
    hits.push_back(hit);
  }
  // Bullet reports the hits in the order of its broad phase.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const PhysicsRayHit& a, const PhysicsRayHit& b) { return a.distance < b.distance; });
  // The hits now run from the nearest to the farthest, and equal distances keep Bullet's order.
  return hits.size();
}

void PhysicsManager::SetDebugDraw(bool on, bool redLines) {
  mDebugDraw = on;
  mDebugRedLines = redLines;
  // The drawer gets its own copy of the setting because it filters the lines as Bullet hands them
  // over.
  mDebugDrawer->redLines = redLines;
  mDebugDrawer->setDebugMode(on ? btIDebugDraw::DBG_DrawWireframe : btIDebugDraw::DBG_NoDebug);
}

void PhysicsManager::SetDebugLineFunc(PhysicsLineFunc lines, PhysicsTriangleFunc triangles) {
  // An empty function turns its kind of drawing off, as the drawer tests for it before each call.
  mDebugDrawer->lines = std::move(lines);
  mDebugDrawer->triangles = std::move(triangles);
}

void PhysicsManager::DrawDebug() {
  // Drawing reads the bodies' transforms, so it must not overlap a step; ScheduleTask calls this
  // before handing the world to the worker.
  AssertWorldIdle();
  mWorld->debugDrawWorld();
}
