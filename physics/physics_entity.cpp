/*
 * Gives a game entity rigid bodies in the Bullet world and keeps the two in step. Setup builds
 * either one main body that stands for the whole entity, or one body per bone joined by
 * constraints, and ends by choosing the mode, which decides whether the simulation or the entity
 * moves the bodies. After a world step PostStepUpdate carries the poses back, to the entity or to
 * the model's bones, and runs the entity's own sleep test. Pose, force, mode and state calls
 * convert between game and physics units and first assert that the world is idle. ReleaseActors
 * undoes Setup, joints before bodies, while mWorldOwner still names the manager whose world holds
 * them.
 */
#include "physics/physics_entity.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "physics/bullet_convert.h"
#include "physics/physics_object.h"

// One rigid body of the entity with its shapes.
struct PhysXActor {
  std::string name;
  std::unique_ptr<btRigidBody> body;
  // Bullet keeps plain pointers to shapes: the body points at the compound and the compound at its
  // children. These members own them and must outlive the body's stay in the world.
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::shared_ptr<PhysicsTriangleMesh> mesh;  // the model's triangles in place of the geoms
  // Mass and inertia are kept here because a frozen or kinematic body has mass 0 in Bullet;
  // UpdateBodyKind restores them from these two when the body becomes dynamic again.
  float mass = 0.0f;
  btVector3 inertia{0, 0, 0};
  // Body flags: a frozen body does not move, a kinematic one only where the entity moves it.
  bool frozenFlag = false;
  bool kinematicFlag = false;
  // PostStepUpdate divides by the two sleep velocities, so neither may be zero.
  float sleepLinearVelocity = 0.15f;  // physics units per second
  float sleepAngularVelocity = 0.14f;  // radians per second
  // Radians per second. PostStepUpdate enforces it after the step.
  float maxAngularVelocity = 7.0f;
  // Remembered because UpdateBodyKind takes the body out of the world and has to add it again with
  // the same filter.
  int group = 0;
  int mask = 0;
  // What SetState gave the body, in the stored numbers and in the body's own: the conversions
  // (scale, quaternion to matrix and back) are not exact in the last bits, so while the body
  // still holds what a load gave it, GetState answers the numbers that were read, and a loaded
  // game saves as the saved one did.
  struct Restored {
    // False until SetState has loaded this body. There is no entry for the angular velocity: it is
    // stored without scaling and comes back unchanged by itself.
    bool valid = false;
    eng::Vec4 position;
    eng::Quaternion rotation;
    eng::Vec4 linearVelocity;
    // The body's own numbers as read back after the load. GetState compares them exactly, so the
    // smallest movement makes it answer the live value again.
    btTransform transform;
    btVector3 linear{0, 0, 0};
  } restored;
};

namespace {

// Body defaults of a new body.
constexpr float kSleepLinearVelocity = 0.15f;
constexpr float kSleepAngularVelocity = 0.14f;
constexpr float kDefaultMaxAngularVelocity = 7.0f;
// ±2° of a hinge.
constexpr float kHingeLimit = 0.034906585f;
// Smallest change of a quaternion component or matrix element that is copied from a body to a bone
// or to the entity.
constexpr float kRotationEpsilon = 0.0001f;
// Number of PostStepUpdate calls after a wake in which slow movement does not yet count towards
// falling asleep.
constexpr int kWakeGrace = 3;

// Damping rates (per second, the velocity falls by rate × velocity) as Bullet's fractions of
// velocity lost per second, which must stay below 1.
btScalar DampingFraction(float rate) {
  // Written as a negated comparison so that a rate that is not a number gives 0 as well.
  if (!(rate > 0.0f)) return 0.0f;
  // The floor keeps the result below 1. Rate 2 keeps exp(-2) = 0.135 of the velocity and gives
  // 0.865; rate 30 would keep about 1e-13, is raised to 1e-6 and gives 0.999999.
  const double kept = std::max(std::exp(-static_cast<double>(rate)), 1e-6);
  return static_cast<btScalar>(1.0 - kept);
}

// A random number in [0, 1] of fifteen bits, like the original game's generator gives.
float Random01() { return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f; }

bool IsFinite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Looks at x, y and z; w is not tested.
bool IsFinite(const eng::Vec4& v) { return IsFinite(eng::Vec3{v.x, v.y, v.z}); }
bool IsFinite(const eng::Mat3& m) {
  for (float f : m.m)
    if (!std::isfinite(f)) return false;
  return true;
}
bool IsFinite(const eng::Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

eng::Quaternion ToQuaternion(const btMatrix3x3& m) {
  btQuaternion q;
  m.getRotation(q);
  return eng::Quaternion{q.x(), q.y(), q.z(), q.w()};
}

// The frame of a joint: origin at the anchor, z along the axis.
btTransform JointFrame(const btVector3& anchor, const btVector3& axis) {
  // The axis must have length 1. The call fills u and v with two unit vectors at right angles to
  // it and to each other, so that u, v and axis form a right-handed basis.
  btVector3 u, v;
  btPlaneSpace1(axis, u, v);
  // The constructor takes rows, so the three vectors are spread over them to become the columns.
  // For axis (0, 0, 1) u is (0, -1, 0) and v is (1, 0, 0).
  const btMatrix3x3 basis(u.x(), v.x(), axis.x(), u.y(), v.y(), axis.y(), u.z(), v.z(), axis.z());
  return btTransform(basis, anchor);
}

// A kinematic body is in the state DISABLE_DEACTIVATION and therefore counts as awake here.
bool IsSleeping(const PhysXActor& actor) { return actor.body->getActivationState() == ISLAND_SLEEPING; }

// The body's name: the bodies of the thighs are named "tight" in older descriptions.
std::string ActorName(const char* bodyName) {
  // The result also serves Setup as the name of the bone to look up, so an unmapped name would
  // miss its bone.
  if (std::strcmp(bodyName, "tight_l") == 0) return "thigh_l";
  if (std::strcmp(bodyName, "tight_r") == 0) return "thigh_r";
  return bodyName;
}

}  // namespace

// The link owns its joints through unique pointers, and destroying them needs Bullet's complete
// constraint type, which is known here.
PhysXBoneLink::PhysXBoneLink() = default;
PhysXBoneLink::~PhysXBoneLink() = default;
PhysXBoneLink::PhysXBoneLink(PhysXBoneLink&&) noexcept = default;
PhysXBoneLink& PhysXBoneLink::operator=(PhysXBoneLink&&) noexcept = default;

TvkPhysXEntity::TvkPhysXEntity(PhysicsManager* manager) : mManager(manager) {}

// Releasing twice does no harm: after DeInitFunction the lists are empty and mWorldOwner is null.
TvkPhysXEntity::~TvkPhysXEntity() { ReleaseActors(); }

std::unique_ptr<eng::Entity> TvkPhysXEntity::Create() { return std::make_unique<TvkPhysXEntity>(); }

// A manager given to the constructor wins over the global instance. The result can be null, so
// callers test it.
PhysicsManager* TvkPhysXEntity::Manager() const {
  return mManager != nullptr ? mManager : PhysicsManager::GetInstance();
}

void TvkPhysXEntity::AssertWorldIdle() const {
  // Without bodies nothing of the world is touched.
  if (mWorldOwner != nullptr) mWorldOwner->AssertWorldIdle();
}

// Asks the manager that holds the bodies, or before Setup the one that would. Without a manager
// the entity counts as not paused.
bool TvkPhysXEntity::IsPaused() const {
  const PhysicsManager* manager = mWorldOwner != nullptr ? mWorldOwner : Manager();
  return manager != nullptr && manager->IsPaused();
}

// The index counts the bodies that were made, in order of creation. A body of the definition that
// could not be made leaves no gap, so this need not be the definition's index.
btRigidBody* TvkPhysXEntity::GetActorBody(int index) const {
  if (index < 0 || index >= GetActorCount()) return nullptr;
  return mActors[static_cast<std::size_t>(index)]->body.get();
}

// The text belongs to the actor and is valid until the bodies are released.
const char* TvkPhysXEntity::GetActorName(int index) const {
  if (index < 0 || index >= GetActorCount()) return "";
  return mActors[static_cast<std::size_t>(index)]->name.c_str();
}

// Null for a skeleton, where Setup fills the links and names no main body.
btRigidBody* TvkPhysXEntity::GetMainActorBody() const {
  return mMainActor != nullptr ? mMainActor->body.get() : nullptr;
}

// A joint is stored with just one of its two links, so the sum counts it once.
int TvkPhysXEntity::GetJointCount() const {
  int count = 0;
  for (const PhysXBoneLink& link : mLinks) count += static_cast<int>(link.joints.size());
  return count;
}

// ---- bodies ---------------------------------------------------------------------------------

namespace {

// Brings a body's mass, flags and place in the world in line with its body flags. Bullet moves
// only bodies with mass; a frozen or kinematic body is massless and kinematic, and a body of a
// triangle mesh is always kinematic (Bullet's meshes cannot be dynamic).
void UpdateBodyKind(PhysXActor& actor, btDiscreteDynamicsWorld* world) {
  btRigidBody& body = *actor.body;
  const bool kinematic = actor.frozenFlag || actor.kinematicFlag || actor.mesh != nullptr;
  // Nothing to do when the kind stays the same, for example when a kinematic body is frozen too.
  // World membership, velocities and activation state are then left alone.
  if (kinematic == body.isKinematicObject()) return;
  // Bullet reads a body's kind, filter and gravity when the body is added, so the change is made
  // outside the world and the body is added again afterwards.
  if (world != nullptr) world->removeRigidBody(&body);
  if (kinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    // setMassProps with mass 0 marks the body static, so this must come after it: the static flag
    // is cleared and the kinematic one set.
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Must precede addRigidBody, which sets the gravity force from the body's mass. A non-zero
    // mass also clears the static flag.
    body.setMassProps(actor.mass, actor.inertia);
  }
  body.updateInertiaTensor();
  if (world != nullptr) world->addRigidBody(&body, actor.group, actor.mask);
  if (kinematic) {
    // Bullet must not let a kinematic body fall asleep, or it would stop following the poses set
    // on it.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The forced call is needed: setActivationState does not leave DISABLE_DEACTIVATION.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
  }
}

// Places a body at once (no motion in between).
void TeleportBody(btRigidBody& body, const btTransform& transform, btDiscreteDynamicsWorld* world) {
  body.setWorldTransform(transform);
  // With both transforms equal Bullet sees no distance covered and derives no velocity from the
  // jump.
  body.setInterpolationWorldTransform(transform);
  // A body outside the world has no broadphase handle and no box to update. For the others the box
  // is refreshed now, so tests before the next step find the body at its new place.
  if (world != nullptr && body.getBroadphaseHandle() != nullptr) world->updateSingleAabb(&body);
}

// Moves a kinematic body: it travels to the place during the next step.
void MoveBody(btRigidBody& body, const btTransform& transform, btDiscreteDynamicsWorld* world) {
  // The interpolation transform stays at the old place on purpose. Bullet derives a kinematic
  // body's velocity from the difference, and with it the push on bodies it touches.
  body.setWorldTransform(transform);
  if (world != nullptr && body.getBroadphaseHandle() != nullptr) world->updateSingleAabb(&body);
}

void WakeBody(btRigidBody& body) {
  // Kinematic bodies keep the activation state UpdateBodyKind gave them.
  if (body.isKinematicObject()) return;
  body.activate(true);
}

// Applies a force of one of the force kinds; `at` is a world position (physics units) or null
// for the centre of mass.
void ApplyActorForce(PhysXActor& actor, const btVector3& force, const btVector3* at, int forceMode) {
  btRigidBody& body = *actor.body;
  // Bullet expects the point of attack relative to the centre of mass, not as a world position. A
  // zero arm gives no torque.
  const btVector3 arm = at != nullptr ? *at - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
  // The described mass turns velocity changes and accelerations into impulses and forces: a change
  // of 3 on a mass of 4 is an impulse of 12, and 12 / 4 is 3 again.
  const btScalar mass = actor.mass;
  const btScalar step = kPhysicsFixedStep;
  switch (forceMode) {
    case kPhysXForce: body.applyForce(force, arm); break;
    case kPhysXImpulse: body.applyImpulse(force, arm); break;
    case kPhysXVelocityChange: body.applyImpulse(force * mass, arm); break;
    // The smooth kinds reach the same result through a force: an impulse J applied as J / step
    // during one fixed step adds up to J.
    case kPhysXSmoothImpulse: body.applyForce(force / step, arm); break;
    case kPhysXSmoothVelocityChange: body.applyForce(force * mass / step, arm); break;
    case kPhysXAcceleration: body.applyForce(force * mass, arm); break;
    // An unknown kind leaves without waking the body.
    default: return;
  }
  WakeBody(body);
}

}  // namespace

// Makes one body of the definition and adds it to the world, or returns null before the world has
// been touched. mWorldOwner, mMode, mShapeOffset and the entity's position must be set first.
// `stop` comes back true when the model's mesh has replaced the geoms and no further body is
// wanted.
std::unique_ptr<PhysXActor> TvkPhysXEntity::CreateActor(const PhysicsObject& definition, int bodyIndex,
                                                        bool enabled, bool& stop) {
  PhysicsManager* manager = mWorldOwner;
  const PhysicsBody& body = *definition.bodies[static_cast<std::size_t>(bodyIndex)];
  auto actor = std::make_unique<PhysXActor>();
  actor->compound = std::make_unique<btCompoundShape>();
  const eng::Vec3 offset = Xyz(mShapeOffset);

  float mass = 0.0f;
  bool valid = true;
  int material = -1;  // the material of the first shape that names one
  auto addShape = [&](std::unique_ptr<btCollisionShape> shape, const eng::Vec3& position, const eng::Mat3& rotation,
                      int shapeMaterial) {
    const btTransform local(ToBullet(rotation), ToPhysics(position + offset));
    actor->compound->addChildShape(local, shape.get());
    // The compound has taken the plain pointer, and the list now takes ownership. Moving the
    // unique pointer does not change the shape's address.
    actor->shapes.push_back(std::move(shape));
    // One material serves the whole body, and the first shape added decides it.
    if (material < 0) material = shapeMaterial;
  };
  // A box whose collision margin fits inside it, so small boxes keep their size.
  auto makeBox = [](const btVector3& halfExtents) {
    auto box = std::make_unique<btBoxShape>(halfExtents);
    const btScalar smallest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    // At most a fifth of the smallest half extent: a box with half extents 0.1, 0.5 and 0.5 gets a
    // margin of 0.02 or less.
    box->setMargin(std::min(box->getMargin(), smallest * btScalar(0.2)));
    return box;
  };

  for (const auto& geomPtr : body.geoms) {
    const PhysicsGeom& geom = *geomPtr;
    mass += geom.mass;
    int geomClass = geom.geomClass;
    // A static or disabled entity collides with its model's triangles unless the definition
    // insists on its geoms. The first geom already triggers this, and `stop` ends the loop here
    // and in Setup. With the skeleton mode off, Setup takes the body as the main one;
    // mMeshSubstituted later keeps Activate, Freeze and Unfreeze from changing its mode.
    if ((mStatic || !enabled) && !definition.usePhysicsGeometry) {
      geomClass = kPhysicsGeomMesh;
      mMeshSubstituted = true;
      mSkeletonMode = false;
      stop = true;
    }
    const eng::Vec3 position = Xyz(geom.position);
    // A mesh geom is exempt because its own position and rotation are not used.
    if (geomClass != kPhysicsGeomMesh &&
        (!IsFinite(position) || !IsFinite(geom.rotation) || !std::isfinite(geom.mass) || geom.mass < 0.0f)) {
      // One bad geom rejects the whole body. The loop runs on, and the test after it returns null.
      valid = false;
    }
    // A capsule's axis is the geom's z axis, which Bullet's z capsule already has.
    const int capsuleMaterial = geomClass == kPhysicsGeomBox || geomClass == kPhysicsGeomMesh || !valid
                                    ? 0
                                    : manager->FindOrCreateMaterial(geom.friction, geom.friction, geom.bounce);
    switch (geomClass) {
      case kPhysicsGeomBox: {
        // Box geoms give full edge lengths, Bullet wants halves: 100 × 40 × 20 becomes 50, 20, 10.
        const eng::Vec3 half = Xyz(geom.size) * 0.5f;
        if (!IsFinite(half) || half.x < 0.0f || half.y < 0.0f || half.z < 0.0f) {
          valid = false;
          break;
        }
        addShape(makeBox(ToPhysics(half)), position, geom.rotation, 0);
        break;
      }
      case kPhysicsGeomSphere:
        if (!std::isfinite(geom.radius) || geom.radius < 0.0f) {
          valid = false;
          break;
        }
        addShape(std::make_unique<btSphereShape>(geom.radius * kPhysicsScale), position, geom.rotation,
                 capsuleMaterial);
        break;
      case kPhysicsGeomCapsule:
        if (!std::isfinite(geom.radius) || !std::isfinite(geom.length) || geom.radius < 0.0f || geom.length < 0.0f) {
          valid = false;
          break;
        }
        // Bullet measures a capsule's height between the centres of its caps, so the whole shape
        // is length + 2 × radius long.
        addShape(std::make_unique<btCapsuleShapeZ>(geom.radius * kPhysicsScale, geom.length * kPhysicsScale),
                 position, geom.rotation, capsuleMaterial);
        break;
      case kPhysicsGeomCylinder: {
        // A box inside the cylinder and a capsule along its axis, each with half the mass.
        if (!std::isfinite(geom.radius) || !std::isfinite(geom.length) || geom.radius < 0.0f || geom.length < 0.0f) {
          valid = false;
          break;
        }
        // Dividing by 1.5 keeps the box's corners inside the round side: radius 30 gives half
        // sides of 20, whose corners lie 28.3 from the axis.
        const eng::Vec3 half{geom.radius / 1.5f, geom.radius / 1.5f, geom.length / 2.0f};
        addShape(makeBox(ToPhysics(half)), position, geom.rotation, capsuleMaterial);
        // Radius 30 and length 100 give 0.9 × 40 = 36, so with its caps the capsule reaches 48
        // from the centre, just short of the box's 50. The inner maximum keeps the height positive
        // when the cylinder is shorter than it is wide.
        const float height = 0.9f * std::max(geom.length - 2.0f * geom.radius, 1.0f);
        addShape(std::make_unique<btCapsuleShapeZ>(geom.radius * kPhysicsScale, height * kPhysicsScale), position,
                 geom.rotation, capsuleMaterial);
        break;
      }
      case kPhysicsGeomMesh: {
        const char* name = nullptr;
        const float* vertices = nullptr;
        const uint32_t* indices = nullptr;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        // If the model gives no mesh, actor->mesh stays null and the body is rejected below for
        // want of a shape.
        if (mModel != nullptr && mModel->GetMesh(name, vertices, vertexCount, indices, indexCount)) {
          actor->mesh = manager->CookModelMesh(name != nullptr ? name : "", mModel->GetScaling(), vertices,
                                               vertexCount, indices, indexCount);
        }
        break;
      }
      default: break;
    }
    if (stop) break;
  }

  // Holds for static and mesh bodies too: a description whose geoms add up to no mass makes no
  // body. The negated comparison also catches a sum that is not a number.
  if (!(mass > 0.0f) || !std::isfinite(mass)) return nullptr;
  // The checks a body must pass: finite numbers, valid shapes and at least one shape.
  const bool hasShape = actor->mesh != nullptr || actor->compound->getNumChildShapes() > 0;
  const btVector3 origin = ToPhysics(GetPosition());
  if (!valid || !hasShape || !std::isfinite(origin.x()) || !std::isfinite(origin.y()) || !std::isfinite(origin.z())) {
    return nullptr;
  }

  btCollisionShape* shape = nullptr;
  // The mesh replaces the geoms completely, so shapes collected so far are dropped before a body
  // can point at them.
  if (actor->mesh != nullptr) {
    shape = actor->mesh->GetShape();
    actor->compound.reset();
    actor->shapes.clear();
  } else {
    shape = actor->compound.get();
    actor->compound->calculateLocalInertia(mass, actor->inertia);
  }
  // The described mass is stored even for a mesh body, which is massless in Bullet; GetTotalMass
  // answers this value.
  actor->mass = mass;
  btRigidBody::btRigidBodyConstructionInfo info(actor->mesh != nullptr ? 0.0f : mass, nullptr, shape,
                                                actor->mesh != nullptr ? btVector3(0, 0, 0) : actor->inertia);
  // The body starts unrotated at the entity's position. Setup applies the rotation once the bodies
  // exist. There is no motion state, so poses are read from the body itself.
  info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), origin);
  actor->body = std::make_unique<btRigidBody>(info);
  btRigidBody& rigid = *actor->body;
  rigid.setSleepingThresholds(kSleepLinearVelocity, kSleepAngularVelocity);
  actor->sleepLinearVelocity = kSleepLinearVelocity;
  actor->sleepAngularVelocity = kSleepAngularVelocity;
  actor->maxAngularVelocity = kDefaultMaxAngularVelocity;
  // Shapes of static entities are in one group, everything else in the other; statics do not
  // test against each other.
  if (mStatic) {
    // Bullet pairs two bodies only if each one's mask accepts the other's group. With its own
    // group taken out of the mask, a static never meets another static.
    actor->group = btBroadphaseProxy::StaticFilter;
    actor->mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  } else {
    actor->group = btBroadphaseProxy::DefaultFilter;
    actor->mask = btBroadphaseProxy::AllFilter;
  }
  btDiscreteDynamicsWorld* world = manager->GetWorld();
  if (actor->mesh != nullptr) {
    // Massless from the start; made kinematic like any other kinematic body below.
    rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  world->addRigidBody(&rigid, actor->group, actor->mask);
  // UpdateBodyKind returns early for a mesh body, which is kinematic already, so its activation
  // state is set here.
  if (actor->mesh != nullptr) rigid.forceActivationState(DISABLE_DEACTIVATION);
  if (mMode == kPhysXModeKinematic) {
    actor->kinematicFlag = true;
    UpdateBodyKind(*actor, world);
  }
  // The owner pointer is the PhysicsOwner part, which is what the manager casts it back to.
  PhysicsSetOwner(rigid, static_cast<PhysicsOwner*>(this), 0);
  PhysicsManager::SetContactReport(rigid, kContactReportOff, std::numeric_limits<float>::max());
  // Material 0 applies when no shape was added, as with a mesh, where the index is still -1.
  manager->ApplyMaterial(rigid, static_cast<uint16_t>(std::max(material, 0)));

  actor->name = ActorName(body.name.GetText());
  // Rates of 0.05 and 2 per second become fractions of about 0.049 and 0.865. LinkBones replaces
  // both for bones.
  rigid.setDamping(DampingFraction(0.05f), DampingFraction(2.0f));
  return actor;
}

// Builds the bodies anew, dropping any earlier ones. False means that the entity has taken the
// pose but has no bodies: the definition has no geoms, there is no manager, or no body could be
// made.
bool TvkPhysXEntity::Setup(const PhysicsObject& definition, bool allowSkeleton, bool enabled, bool frozen,
                           const eng::Vec3& position, const eng::Mat3& rotation) {
  (void)frozen;  // the caller freezes the entity afterwards
  // The base class is called directly because the overrides would also move bodies of an earlier
  // Setup. The position must be in place early, since CreateActor reads it.
  eng::Entity::SetPosition(position);
  eng::Entity::SetRotationMatrix(rotation);
  mActive = false;
  mMeshSubstituted = false;
  // A skeleton needs at least two bodies; with one there is nothing to join.
  mSkeletonMode = allowSkeleton && mModel != nullptr && mModel->HasSkeleton() && definition.bodies.size() >= 2;
  mStatic = definition.isStatic;
  ReleaseActors();
  // Set before the bodies are made: CreateActor makes a body kinematic according to it.
  mMode = mStatic ? kPhysXModeKinematic : kPhysXModeDynamic;

  bool anyGeom = false;
  for (const auto& body : definition.bodies) anyGeom = anyGeom || !body->geoms.empty();
  PhysicsManager* manager = Manager();
  if (!anyGeom || manager == nullptr) return false;

  mActive = true;
  // Bone bodies sit on their bones and need no shift. A single body shifts its shapes by the model
  // translation instead.
  mShapeOffset = mSkeletonMode ? eng::Vec4{0, 0, 0, 1}
                               : eng::Vec4{definition.modelTranslation.x, definition.modelTranslation.y,
                                           definition.modelTranslation.z, 1.0f};
  mWorldOwner = manager;

  for (std::size_t b = 0; b < definition.bodies.size(); ++b) {
    bool stop = false;
    std::unique_ptr<PhysXActor> actor = CreateActor(definition, static_cast<int>(b), enabled, stop);
    if (actor != nullptr) {
      // The plain pointer stays good while mActors grows, because the vector moves the owning
      // pointers and not the actors.
      PhysXActor* created = actor.get();
      mActors.push_back(std::move(actor));
      // Tested again for each body, since CreateActor may just have switched the skeleton mode
      // off.
      if (mSkeletonMode) {
        PhysXBoneLink link;
        link.actor = created;
        link.body = static_cast<int>(b);
        link.boneIndex = mModel->GetBoneIndexByName(created->name.c_str());
        // These point into the definition and own nothing; LinkBones and CreateJoints read them
        // before Setup returns.
        for (const auto& joint : definition.bodies[b]->joints) link.jointDefinitions.push_back(joint.get());
        mLinks.push_back(std::move(link));
      } else {
        // Without a skeleton the first body that can be made stands for the entity, and the rest
        // of the definition is skipped.
        mMainActor = created;
        stop = true;
      }
    }
    if (stop) break;
  }

  if (mActors.empty()) {
    // Nothing could be made: the entity stays without physics.
    mActive = false;
    mWorldOwner = nullptr;
    return false;
  }

  if (mSkeletonMode) {
    // The order matters: CreateJoints takes the bodies' current places as the joints' rest pose,
    // so the bodies must be on their bones first.
    LinkBones();
    PlaceBoneActors();
    CreateJoints();
  }

  // Called again now that bodies exist. This is where a single body gets its rotation.
  SetPosition(position);
  SetRotationMatrix(rotation);
  // A new body has no motion behind it.
  for (auto& actor : mActors) actor->body->setInterpolationWorldTransform(actor->body->getWorldTransform());

  if (mSkeletonMode && HasAnimation()) {
    eng::Vec3 root;
    eng::Mat3 rootRotation;
    mModel->GetBoneWorldTransform(0, root, rootRotation);
    // From here on a skeleton uses mShapeOffset as the way from the entity to its root bone. With
    // the entity at height 100 and the root at 190 it is 90; when the root has sunk to 150,
    // PostStepUpdate puts the entity at 60.
    const eng::Vec3 offset = root - position;
    mShapeOffset = {offset.x, offset.y, offset.z, 1.0f};
  }

  SetMode(mMode);
  // A disabled entity is built completely but waits as a kinematic one until Activate.
  if (!enabled && mActive) {
    mActive = false;
    mFramesSinceActivation = 0;
    SetMode(kPhysXModeKinematic);
  }

  // SetPosition and SetRotationMatrix count the entity's first ten updates from this mark.
  mSetupMark = mUpdateCounter;
  mWakeGrace = 0;
  mAsleep = false;
  return true;
}

void TvkPhysXEntity::LinkBones() {
  // Answers a position in mLinks, not a body number. If body 1 could not be made, bodies 0 and 2
  // have links 0 and 1.
  auto linkOfBody = [this](int body) {
    for (std::size_t l = 0; l < mLinks.size(); ++l)
      if (mLinks[l].body == body) return static_cast<int>(l);
    return -1;
  };
  for (PhysXBoneLink& link : mLinks) {
    btRigidBody& body = *link.actor->body;
    // Bones are damped far more than single bodies: the fractions are about 0.632 for movement and
    // 0.999999 for rotation, so limbs hardly keep spinning.
    body.setDamping(DampingFraction(1.0f), DampingFraction(30.0f));
    link.actor->maxAngularVelocity = 10.0f;
    for (const PhysicsJoint* joint : link.jointDefinitions) {
      // Joints name bodies; bodies without a body of their own have no link.
      const int other = linkOfBody(joint->otherBody);
      if (other < 0) continue;
      // The lower body number is the parent: body 2 with a joint to body 0 gets 0's link as
      // parent, and body 0 with a joint to 2 gets a child.
      if (link.body >= joint->otherBody)
        link.parent = other;
      else
        link.children.push_back(other);
    }
    link.leaf = link.children.empty();
  }
}

void TvkPhysXEntity::PlaceBoneActors() {
  if (!HasAnimation() || !mModel->HasSkeleton()) return;
  btDiscreteDynamicsWorld* world = mWorldOwner != nullptr ? mWorldOwner->GetWorld() : nullptr;
  for (PhysXBoneLink& link : mLinks) {
    if (link.boneIndex < 0) continue;
    eng::Vec3 position;
    eng::Mat3 rotation;
    mModel->GetBoneWorldTransform(link.boneIndex, position, rotation);
    // One broken bone transform would put invalid numbers into the world, so such a body stays
    // where it is.
    if (!IsFinite(position) || !IsFinite(rotation)) continue;
    TeleportBody(*link.actor->body, btTransform(ToBullet(rotation), ToPhysics(position)), world);
  }
}

void TvkPhysXEntity::CreateJoints() {
  btDiscreteDynamicsWorld* world = mWorldOwner->GetWorld();
  for (PhysXBoneLink& link : mLinks) {
    if (link.boneIndex < 0) {
      mBoneBindingFailed = true;
      continue;
    }
    for (const PhysicsJoint* definition : link.jointDefinitions) {
      // Each joint is made once, from the body with the lower index.
      if (definition->otherBody <= link.body) continue;
      // The search gives null when the other body could not be made; the joint is then left out.
      PhysXBoneLink* other = nullptr;
      for (PhysXBoneLink& candidate : mLinks)
        if (candidate.body == definition->otherBody) other = &candidate;
      if (other == nullptr) continue;

      eng::Vec3 bonePosition;
      eng::Mat3 boneRotation;
      if (mModel != nullptr) mModel->GetBoneWorldTransform(link.boneIndex, bonePosition, boneRotation);
      // Bodies on bones other than 0 are handed to the simulation before they are joined. SetMode
      // at the end of Setup then settles the kind of them all.
      if (link.boneIndex != 0) {
        link.actor->kinematicFlag = false;
        UpdateBodyKind(*link.actor, world);
      }
      btRigidBody& a = *link.actor->body;
      btRigidBody& b = *other->actor->body;
      // The joint sits at the bone of the body with the lower number.
      const btVector3 anchor = ToPhysics(bonePosition);
      if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y()) || !std::isfinite(anchor.z())) continue;

      std::unique_ptr<btTypedConstraint> joint;
      if (definition->jointClass == kPhysicsJointHinge) {
        btVector3 axis = ToPhysics(Xyz(definition->axis));
        const btScalar length = axis.length();
        if (!(length > SIMD_EPSILON) || !std::isfinite(length)) continue;  // a hinge needs an axis
        // Brings the axis to length 1, as JointFrame needs, which also cancels the unit scale
        // applied by ToPhysics.
        axis /= length;
        const btTransform frame = JointFrame(anchor, axis);
        // The world frame is expressed in each body's own space, so the pose at this moment is the
        // hinge's zero angle and the limits below are measured from it.
        auto hinge = std::make_unique<btHingeConstraint>(a, b, a.getWorldTransform().inverse() * frame,
                                                         b.getWorldTransform().inverse() * frame, false);
        hinge->setLimit(-kHingeLimit, kHingeLimit, 0.9f, 0.3f, 1.0f);
        joint = std::move(hinge);
      } else if (definition->jointClass == kPhysicsJointTwoAxis) {
        const btTransform frame(btMatrix3x3::getIdentity(), anchor);
        // This kind allows no relative movement, so the frame's orientation is free and identity
        // will do.
        joint = std::make_unique<btFixedConstraint>(a, b, a.getWorldTransform().inverse() * frame,
                                                    b.getWorldTransform().inverse() * frame);
      } else {
        continue;
      }
      // Jointed bodies do not collide with each other.
      world->addConstraint(joint.get(), true);
      // The world holds a plain pointer to the joint, and the link owns it. ReleaseActors must
      // take it out of the world before freeing it.
      link.joints.push_back(std::move(joint));
    }
  }
}

void TvkPhysXEntity::ReleaseActor(PhysXActor& actor) {
  if (actor.body == nullptr) return;
  if (mWorldOwner != nullptr) {
    // The manager drops its contacts and the world its pointer before the body is freed. The
    // shapes live on in the actor until mActors is cleared.
    mWorldOwner->ForgetContacts(actor.body.get());
    mWorldOwner->GetWorld()->removeRigidBody(actor.body.get());
  }
  actor.body.reset();
}

void TvkPhysXEntity::ReleaseActors() {
  AssertWorldIdle();
  mMainActor = nullptr;
  // Reports of the last step may still wait for delivery, addressed to this entity or naming
  // it as the other body: they must not outlive it, whatever its mode.
  if (mWorldOwner != nullptr) mWorldOwner->PurgeContactMessages(static_cast<PhysicsOwner*>(this));
  btDiscreteDynamicsWorld* world = mWorldOwner != nullptr ? mWorldOwner->GetWorld() : nullptr;
  // Joints first: a joint of one link holds the body of another.
  for (auto link = mLinks.rbegin(); link != mLinks.rend(); ++link) {
    for (auto joint = link->joints.rbegin(); joint != link->joints.rend(); ++joint) {
      if (world != nullptr) world->removeConstraint(joint->get());
      joint->reset();
    }
    link->joints.clear();
  }
  // Uses mWorldOwner, so that pointer is cleared at the very end.
  for (auto actor = mActors.rbegin(); actor != mActors.rend(); ++actor) ReleaseActor(**actor);
  mLinks.clear();
  mActors.clear();
  LeaveDynamicList();
  mWorldOwner = nullptr;
}

// ---- modes ----------------------------------------------------------------------------------

void TvkPhysXEntity::JoinDynamicList() {
  // mListOwner records which manager has the entity in its list. It prevents a second registration
  // and makes sure that the entity leaves the same list it joined.
  if (mListOwner != nullptr) return;
  PhysicsManager* manager = mWorldOwner != nullptr ? mWorldOwner : Manager();
  if (manager == nullptr) return;
  manager->RegisterDynamicEntity(this);
  mListOwner = manager;
}

void TvkPhysXEntity::LeaveDynamicList() {
  if (mListOwner == nullptr) return;
  mListOwner->UnregisterDynamicEntity(this);
  mListOwner = nullptr;
}

// Puts the bodies into a mode. SetState passes wake = false, so that a loaded game keeps its saved
// sleep state and grace count.
void TvkPhysXEntity::ApplyMode(int mode, bool wake) {
  AssertWorldIdle();
  if (!IsValidMode(mode)) return;
  // Leaves the list whatever the old mode was; only the dynamic mode joins it again at the end.
  LeaveDynamicList();
  mMode = mode;
  btDiscreteDynamicsWorld* world = mWorldOwner != nullptr ? mWorldOwner->GetWorld() : nullptr;
  for (auto& actor : mActors) {
    switch (mode) {
      case kPhysXModeDynamic:
        // Only this mode clears the flags. Frozen and kinematic each set their own and leave the
        // other, so a body that has been through both needs the dynamic mode to move freely again.
        actor->frozenFlag = false;
        actor->kinematicFlag = false;
        UpdateBodyKind(*actor, world);
        if (wake) {
          WakeBody(*actor->body);
          mAsleep = false;
          mWakeGrace = kWakeGrace;
        }
        break;
      case kPhysXModeFrozen:
        actor->frozenFlag = true;
        UpdateBodyKind(*actor, world);
        break;
      case kPhysXModeKinematic:
        actor->kinematicFlag = true;
        UpdateBodyKind(*actor, world);
        break;
      default: break;
    }
  }
  if (mode == kPhysXModeDynamic) JoinDynamicList();
}

void TvkPhysXEntity::SetMode(int mode) { ApplyMode(mode, true); }

void TvkPhysXEntity::Activate() {
  // Static entities and those that collide with their model's mesh stay kinematic for good.
  if (mActive || mStatic || mMeshSubstituted) return;
  mActive = true;
  mFramesSinceActivation = 0;
  // A frozen entity becomes active but stays put; Unfreeze then makes it dynamic.
  if (!mFrozen) SetMode(kPhysXModeDynamic);
  if (HasAnimation()) mModel->SetResultFlag(false);
}

void TvkPhysXEntity::Deactivate() {
  if (!mActive) return;
  mActive = false;
  mFramesSinceActivation = 0;
  SetMode(kPhysXModeKinematic);
}

void TvkPhysXEntity::Freeze() {
  // The flag is kept apart from mActive, so an entity can be frozen while inactive and Activate
  // will respect it. The bodies are held by the kinematic mode, not by the frozen one.
  mFrozen = true;
  if (mActive && !mStatic && !mMeshSubstituted) SetMode(kPhysXModeKinematic);
}

void TvkPhysXEntity::Unfreeze() {
  mFrozen = false;
  // An inactive entity stays kinematic; only the flag changes, for a later Activate.
  if (mActive && !mStatic && !mMeshSubstituted) SetMode(kPhysXModeDynamic);
}

// Stops the bodies and puts them to sleep at once. mAsleep is left to the caller.
void TvkPhysXEntity::PutToSleep() {
  AssertWorldIdle();
  for (auto& actor : mActors) {
    btRigidBody& body = *actor->body;
    if (body.isKinematicObject()) continue;
    // Bullet keeps a sleeping body's velocities, so without this it would resume its old motion on
    // waking.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
  }
  mWakeGrace = 0;
}

void TvkPhysXEntity::SetResultFlag(bool value) {
  if (HasAnimation()) mModel->SetResultFlag(value);
}

// ---- pose -----------------------------------------------------------------------------------

void TvkPhysXEntity::SetPosition(const eng::Vec3& position) {
  AssertWorldIdle();
  if (!mSkeletonMode && mMainActor != nullptr) {
    btRigidBody& body = *mMainActor->body;
    btDiscreteDynamicsWorld* world = mWorldOwner->GetWorld();
    btTransform transform = body.getWorldTransform();
    transform.setOrigin(ToPhysics(position));
    const bool paused = IsPaused();
    // While paused no step comes that could carry a kinematic body to its place, so it is set down
    // directly like a dynamic one.
    if (mMode == kPhysXModeDynamic || paused) {
      TeleportBody(body, transform, world);
      // Once the entity has run a while, the step moves it after its body.
      if (!paused && mUpdateCounter - mSetupMark >= 10) return;
      // Reached while paused or during the first ten updates after Setup: the entity takes the
      // place at once instead of waiting for PostStepUpdate.
      eng::Entity::SetPosition(position);
    } else {
      MoveBody(body, transform, world);
      eng::Entity::SetPosition(position);
    }
    return;
  }
  // The entity moves first, because the bones' world transforms, on which a skeleton's bodies are
  // then placed, depend on it.
  eng::Entity::SetPosition(position);
  if (mSkeletonMode) PlaceBoneActors();
}

void TvkPhysXEntity::SetRotationMatrix(const eng::Mat3& rotation) {
  AssertWorldIdle();
  if (!mSkeletonMode && mMainActor != nullptr) {
    btRigidBody& body = *mMainActor->body;
    btDiscreteDynamicsWorld* world = mWorldOwner->GetWorld();
    btTransform transform = body.getWorldTransform();
    transform.setBasis(ToBullet(rotation));
    const bool paused = IsPaused();
    if (mMode == kPhysXModeDynamic || paused) {
      TeleportBody(body, transform, world);
      // The same rule as in SetPosition: with a mark of 5 the rotation is left to the step from
      // update 15 on.
      if (!paused && mUpdateCounter - mSetupMark >= 10) return;
      eng::Entity::SetRotationMatrix(rotation);
    } else {
      MoveBody(body, transform, world);
      eng::Entity::SetRotationMatrix(rotation);
    }
    return;
  }
  eng::Entity::SetRotationMatrix(rotation);
}

// Shifts a skeleton's bodies together with its bones and leaves the entity's own position alone.
// The bodies keep their velocities.
void TvkPhysXEntity::Translate(const eng::Vec3& offset) {
  AssertWorldIdle();
  if (!HasAnimation()) return;
  btDiscreteDynamicsWorld* world = mWorldOwner != nullptr ? mWorldOwner->GetWorld() : nullptr;
  const btVector3 step = ToPhysics(offset);
  for (PhysXBoneLink& link : mLinks) {
    btRigidBody& body = *link.actor->body;
    btTransform transform = body.getWorldTransform();
    transform.setOrigin(transform.getOrigin() + step);
    TeleportBody(body, transform, world);
    if (link.boneIndex >= 0) {
      // The bone is moved here as well because CopyActorsToBones passes over sleeping bodies and
      // would leave it behind.
      mModel->SetCustomBoneTranslation(link.boneIndex, mModel->GetCustomBoneTranslation(link.boneIndex) + offset,
                                       kBoneModifyFlags);
    }
  }
}

// Turns the world pose of each awake bone body into a pose relative to the entity and writes it to
// the model. The result tells whether a bone has changed.
bool TvkPhysXEntity::CopyActorsToBones() {
  if (!HasAnimation()) return false;
  // For a rotation matrix the transpose is the inverse, which takes world directions into the
  // entity's space.
  const eng::Mat3 inverse = GetRotationMatrix().Transposed();
  const eng::Vec3 scaling = mModel->GetScaling();
  // Bone translations are stored before the model's scaling: with a scale of 2, a distance of 30
  // becomes 15. A scale of zero or one that is not finite leaves the value undivided.
  auto unscale = [](float v, float s) { return s != 0.0f && std::isfinite(s) ? v / s : v; };
  bool changed = false;
  for (PhysXBoneLink& link : mLinks) {
    if (link.boneIndex < 0 || IsSleeping(*link.actor)) continue;
    const btTransform& transform = link.actor->body->getWorldTransform();
    eng::Vec3 translation = inverse * (FromPhysics(transform.getOrigin()) - GetPosition());
    translation = {unscale(translation.x, scaling.x), unscale(translation.y, scaling.y),
                   unscale(translation.z, scaling.z)};
    if (!(translation == mModel->GetCustomBoneTranslation(link.boneIndex))) {
      mModel->SetCustomBoneTranslation(link.boneIndex, translation, kBoneModifyFlags);
      changed = true;
    }
    const eng::Quaternion rotation = ToQuaternion(ToBullet(inverse * FromBullet(transform.getBasis())));
    const eng::Quaternion current = mModel->GetCustomBoneRotation(link.boneIndex);
    // One component that is off by the threshold is enough to write the whole quaternion.
    if (std::fabs(rotation.x - current.x) >= kRotationEpsilon || std::fabs(rotation.y - current.y) >= kRotationEpsilon ||
        std::fabs(rotation.z - current.z) >= kRotationEpsilon || std::fabs(rotation.w - current.w) >= kRotationEpsilon) {
      mModel->SetCustomBoneRotation(link.boneIndex, rotation, kBoneModifyFlags);
      changed = true;
    }
  }
  return changed;
}

// Meant to follow each world step: limits the spin, carries the poses back, then decides whether
// the entity sleeps or wakes.
void TvkPhysXEntity::PostStepUpdate() {
  AssertWorldIdle();
  if (mActors.empty()) return;
  if (mActive) ++mFramesSinceActivation;

  // Bodies turn no faster than their limit.
  for (auto& actor : mActors) {
    btRigidBody& body = *actor->body;
    if (body.isKinematicObject()) continue;
    const btVector3 spin = body.getAngularVelocity();
    const btScalar speed = spin.length();
    // Shortens the vector and keeps its axis: a spin of 14 with a limit of 7 is halved.
    if (speed > actor->maxAngularVelocity) body.setAngularVelocity(spin * (actor->maxAngularVelocity / speed));
  }

  if (!mSkeletonMode) {
    if (mMainActor != nullptr && !IsSleeping(*mMainActor)) {
      const btTransform& transform = mMainActor->body->getWorldTransform();
      const eng::Vec3 position = FromPhysics(transform.getOrigin());
      // Goes through the base class, since the override would teleport the body to the place it
      // has just reported.
      if (!(position == GetPosition())) eng::Entity::SetPosition(position);
      const eng::Mat3 rotation = FromBullet(transform.getBasis());
      const eng::Mat3& current = GetRotationMatrix();
      for (int i = 0; i < 9; ++i) {
        if (std::fabs(rotation.m[i] - current.m[i]) > kRotationEpsilon) {
          eng::Entity::SetRotationMatrix(rotation);
          break;
        }
      }
    }
  } else if (CopyActorsToBones() && HasAnimation()) {
    eng::Vec3 root;
    eng::Mat3 rootRotation;
    mModel->GetBoneWorldTransform(0, root, rootRotation);
    // Takes off the distance Setup measured between entity and root bone. The base class is used
    // so that the bodies are not placed on the bones again.
    eng::Entity::SetPosition(root - Xyz(mShapeOffset));
  }

  // The entity's own sleep test: how fast its bodies move against their sleep velocities.
  float linear = 0.0f;
  float angular = 0.0f;
  for (const auto& actor : mActors) {
    // Sleeping bodies add no speed but still count in the divisor, so a mostly resting skeleton
    // comes out slow.
    if (IsSleeping(*actor)) continue;
    linear += actor->body->getLinearVelocity().length() / actor->sleepLinearVelocity;
    angular += actor->body->getAngularVelocity().length() / actor->sleepAngularVelocity;
  }
  // Not zero: the function has already returned if there are no bodies.
  const float count = static_cast<float>(mActors.size());
  linear /= count;
  angular /= count;
  // Averages in units of the sleep velocity: a single body moving at 0.06 with a sleep velocity of
  // 0.15 gives 0.4 and passes.
  bool slow = linear < 0.5f && angular < 0.5f;
  const bool moderate = linear < 5.0f && angular < 5.0f;
  if (!slow) {
    if (moderate) {
      // Lets a body that keeps trembling come to rest: from the 21st moderate call on it is
      // treated as slow. Fast movement starts both counts afresh.
      if (++mMovingCount > 20) slow = true;
    } else {
      mMovingCount = 0;
      mStillCount = 0;
    }
  }
  // Something has set a sleeping entity moving. Returning here keeps the full grace for the calls
  // that follow.
  if (mAsleep && !slow) {
    mAsleep = false;
    mWakeGrace = kWakeGrace;
    return;
  }
  if (!mAsleep && slow && mWakeGrace <= 0) {
    // Counts slow calls since the last reset. A moderate call in between does not clear the count,
    // so the ten need not be consecutive.
    if (++mStillCount >= 10) {
      PutToSleep();
      mAsleep = true;
    }
  }
  if (mWakeGrace > 0) --mWakeGrace;
}

// ---- forces ---------------------------------------------------------------------------------

void TvkPhysXEntity::AddForce(const eng::Vec3& force, int forceMode) {
  AssertWorldIdle();
  if (mMode != kPhysXModeDynamic) return;
  const btVector3 f = ToPhysics(force);
  // Each body receives the full force, not a share of it, so a skeleton of ten bodies gets ten
  // times the total.
  for (auto& actor : mActors) ApplyActorForce(*actor, f, nullptr, forceMode);
}

void TvkPhysXEntity::AddForceAtPos(int body, const eng::Vec3& position, const eng::Vec3& force, int forceMode) {
  AssertWorldIdle();
  if (mMode != kPhysXModeDynamic || body < 0 || body >= GetActorCount()) return;
  // The point is a world position in game units; ApplyActorForce turns it into an arm.
  const btVector3 at = ToPhysics(position);
  ApplyActorForce(*mActors[static_cast<std::size_t>(body)], ToPhysics(force), &at, forceMode);
}

void TvkPhysXEntity::ApplyBuoyancy(float strength, float depthFactor) {
  AssertWorldIdle();
  if (IsPaused() || mMode != kPhysXModeDynamic) return;
  mFramesSinceActivation = 0;
  // Clearing the counts on each call keeps a floating entity from being put to sleep by
  // PostStepUpdate.
  mStillCount = 0;
  mMovingCount = 0;
  const PhysicsManager* manager = mWorldOwner != nullptr ? mWorldOwner : Manager();
  const eng::Vec3 gravity = manager != nullptr ? manager->GetGravity() : eng::Vec3{0, 0, kPhysicsGravityZ};
  for (auto& actor : mActors) {
    const btVector3 origin = actor->body->getWorldTransform().getOrigin();
    float s = strength;
    // Lets the lift vary over a skeleton with each body's height above the entity: strength 0.5
    // and factor 0.01 give 0.7 for a body 20 units up. A negative factor lifts the lower bodies
    // more.
    if (mSkeletonMode && depthFactor != 0.0f) s = strength + (origin.z() * kPhysicsInvScale - GetPosition().z) * depthFactor;
    if (!(s > 0.0f)) continue;
    // From here s lies above 0 and at most at 1, and scales both lift and drag.
    s = std::min(s, 1.0f);
    // Lift: between four and six times gravity, upwards, at a point near the body's centre.
    const float c = -4.0f - 2.0f * Random01();
    // Up to 10 units off the centre on each axis, drawn anew on each call, so the lift also turns
    // the body and makes it rock.
    const float ox = Random01() * 20.0f - 10.0f;
    const float oy = Random01() * 20.0f - 10.0f;
    const float oz = Random01() * 20.0f - 10.0f;
    // The manager's gravity is in physics units and is brought to game units first. The negative
    // factor turns it upwards; with s = 0.5 the lift is two to three times gravity.
    const eng::Vec3 lift = gravity * kPhysicsInvScale * (c * s);
    const eng::Vec3 at = FromPhysics(origin) + eng::Vec3{ox, oy, oz};
    const btVector3 atPhysics = ToPhysics(at);
    // The acceleration kind multiplies by the mass, so light and heavy bodies rise alike.
    ApplyActorForce(*actor, ToPhysics(lift), &atPhysics, kPhysXAcceleration);
    // Drag against the motion, growing with the square of the speed.
    const eng::Vec3 velocity = FromPhysics(actor->body->getLinearVelocity());
    // At 100 units per second and s = 1 the factor is -5, a braking of 500 units per second
    // squared.
    const eng::Vec3 drag = velocity * (-0.05f * velocity.Length() * s);
    ApplyActorForce(*actor, ToPhysics(drag), nullptr, kPhysXAcceleration);
  }
}

float TvkPhysXEntity::GetTotalMass() const {
  // The mass from the description, which also holds while the body is kinematic and massless in
  // Bullet.
  if (!mSkeletonMode && mMainActor != nullptr) return mMainActor->mass;
  float mass = 0.0f;
  for (const auto& actor : mActors) mass += actor->mass;
  return mass;
}

// ---- contacts -------------------------------------------------------------------------------

void TvkPhysXEntity::SetContactCallback(bool enable, PhysXContactCallback callback, float threshold) {
  AssertWorldIdle();
  uint32_t flags = kContactReportOff;
  if (enable) {
    // A threshold of zero or more asks for reports once the contact force passes it; a negative
    // one asks for a report whenever a touch begins.
    flags = threshold >= 0.0f ? kContactReportForces | kContactReportStartTouchForceThreshold
                              : kContactReportStartTouch | kContactReportForces;
  }
  const float stored = enable && threshold >= 0.0f ? threshold : std::numeric_limits<float>::max();
  // Reaches the bodies that exist now. Setup makes new ones with reports off, so this has to be
  // called again after it.
  for (auto& actor : mActors) PhysicsManager::SetContactReport(*actor->body, flags, stored);
  mContactCallback = enable ? callback : nullptr;
}

void TvkPhysXEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  (void)paramB;
  if (id == kPhysXIgnoredMessageId) return;
  if (id == kContactMessageId) {
    // For this message paramA must be the address of a ContactMessage.
    if (mContactCallback != nullptr && paramA != 0) mContactCallback(reinterpret_cast<const ContactMessage*>(paramA));
    return;
  }
}

void TvkPhysXEntity::InitFunction() {}

void TvkPhysXEntity::DeInitFunction() { ReleaseActors(); }

// This count is the clock against which SetPosition and SetRotationMatrix measure the time since
// Setup.
void TvkPhysXEntity::ThinkFunction() { ++mUpdateCounter; }

// ---- saved state ----------------------------------------------------------------------------

bool TvkPhysXEntity::GetState(PhysXEntityState& state) const {
  AssertWorldIdle();
  state.mode = mMode;
  state.shapeOffsetX = mShapeOffset.x;
  state.shapeOffsetY = mShapeOffset.y;
  state.shapeOffsetZ = mShapeOffset.z;
  state.active = mActive;
  state.isStatic = mStatic;
  state.meshSubstituted = mMeshSubstituted;
  state.frozen = mFrozen;
  state.setupMark = mSetupMark;
  state.skeletonMode = mSkeletonMode;
  state.asleep = mAsleep;
  state.wakeGrace = mWakeGrace;
  state.stillCount = mStillCount;
  state.actors.clear();
  for (const auto& actor : mActors) {
    const btRigidBody& body = *actor->body;
    const PhysXActor::Restored& restored = actor->restored;
    PhysXActorState saved;
    const btTransform& transform = body.getWorldTransform();
    const eng::Vec3 position = FromPhysics(transform.getOrigin());
    const eng::Vec3 linear = FromPhysics(body.getLinearVelocity());
    const eng::Vec3 angular = FromBullet(body.getAngularVelocity());
    saved.position = {position.x, position.y, position.z, 1.0f};
    saved.rotation = ToQuaternion(transform.getBasis());
    saved.linearVelocity = {linear.x, linear.y, linear.z, 1.0f};
    saved.angularVelocity = {angular.x, angular.y, angular.z, 1.0f};
    if (restored.valid) {
      // Position, rotation and velocity are compared one by one, so a body that has only turned
      // since the load still saves the position that was read.
      if (transform.getOrigin() == restored.transform.getOrigin()) saved.position = restored.position;
      if (transform.getBasis() == restored.transform.getBasis()) saved.rotation = restored.rotation;
      if (body.getLinearVelocity() == restored.linear) saved.linearVelocity = restored.linearVelocity;
    }
    state.actors.push_back(saved);
  }
  return true;
}

// Restores a saved state onto bodies that Setup has already made; it creates none. All checks come
// before the first assignment, so false leaves the entity as it was.
bool TvkPhysXEntity::SetState(const PhysXEntityState& state) {
  AssertWorldIdle();
  if (!IsValidMode(state.mode)) return false;
  // A state with numbers that are not finite would break the world: refuse it whole.
  for (const PhysXActorState& saved : state.actors) {
    if (!IsFinite(saved.position) || !IsFinite(saved.rotation) || !IsFinite(saved.linearVelocity) ||
        !IsFinite(saved.angularVelocity)) {
      return false;
    }
    const float norm = saved.rotation.x * saved.rotation.x + saved.rotation.y * saved.rotation.y +
                       saved.rotation.z * saved.rotation.z + saved.rotation.w * saved.rotation.w;
    // A quaternion of almost zero length has no direction and could not be normalised below.
    if (!(norm > 1e-12f)) return false;
  }
  if (!std::isfinite(state.shapeOffsetX) || !std::isfinite(state.shapeOffsetY) || !std::isfinite(state.shapeOffsetZ))
    return false;

  mMode = state.mode;
  mShapeOffset = {state.shapeOffsetX, state.shapeOffsetY, state.shapeOffsetZ, 1.0f};
  mActive = state.active;
  mStatic = state.isStatic;
  mMeshSubstituted = state.meshSubstituted;
  mFrozen = state.frozen;
  mSetupMark = state.setupMark;
  mSkeletonMode = state.skeletonMode;
  mAsleep = state.asleep;
  mWakeGrace = state.wakeGrace;
  mStillCount = state.stillCount;
  mFramesSinceActivation = 0;

  // The saved entity had no bodies, so this one gives up its own.
  if (state.actors.empty()) {
    ReleaseActors();
    return true;
  }
  btDiscreteDynamicsWorld* world = mWorldOwner != nullptr ? mWorldOwner->GetWorld() : nullptr;
  // If the numbers of bodies differ, the surplus on either side is ignored. Bodies are matched by
  // order alone.
  const std::size_t count = std::min(state.actors.size(), mActors.size());
  for (std::size_t i = 0; i < count; ++i) {
    const PhysXActorState& saved = state.actors[i];
    btRigidBody& body = *mActors[i]->body;
    const btQuaternion rotation = btQuaternion(saved.rotation.x, saved.rotation.y, saved.rotation.z, saved.rotation.w)
                                      .normalized();
    TeleportBody(body, btTransform(rotation, ToPhysics(Xyz(saved.position))), world);
    body.setLinearVelocity(ToPhysics(Xyz(saved.linearVelocity)));
    body.setAngularVelocity(ToBullet(Xyz(saved.angularVelocity)));
    PhysXActor::Restored& restored = mActors[i]->restored;
    restored.valid = true;
    restored.position = saved.position;
    restored.rotation = saved.rotation;
    restored.linearVelocity = saved.linearVelocity;
    // Read back from the body, not from the saved state, so that GetState compares numbers that
    // have been through the same conversion.
    restored.transform = body.getWorldTransform();
    restored.linear = body.getLinearVelocity();
  }
  // The restored mode holds for the bodies and the dynamic list as well; a sleeping entity's
  // bodies sleep again, an awake one's move on.
  ApplyMode(mMode, false);
  // Comes after ApplyMode because a body that changes its kind there is left active, which would
  // undo the saved sleep.
  if (mMode == kPhysXModeDynamic) {
    for (std::size_t i = 0; i < count; ++i) {
      btRigidBody& body = *mActors[i]->body;
      if (body.isKinematicObject()) continue;
      if (mAsleep)
        body.forceActivationState(ISLAND_SLEEPING);
      else
        body.activate(true);
    }
  }
  return true;
}
