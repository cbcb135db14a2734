// Tests of the physics entity: set-up of bodies, shapes and joints, modes, explicit moves, the
// pose written back after a step, the sleep test, forces, buoyancy, contact reports and the
// saved state.
#include "physics/physics_entity.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/threads.h"
#include "physics/bullet_convert.h"
#include "physics/physics_object.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physicstest::MakeGround;
using physicstest::RunFrames;

// A model with a few named bones standing at fixed places in the world until custom bone
// transforms move them (custom transforms are in the entity's space).
class FakeModel : public PhysicsEntityModel {
 public:
  struct Bone {
    std::string name;
    eng::Vec3 world;
  };

  bool HasSkeleton() const override { return !bones.empty(); }
  // The position in `bones` is the bone index: the fixture's pelvis is 0, thigh_l 1, thigh_r 2 and
  // head 3. An unknown name such as "tail" gives -1, which UnboundBodyIsReportedAndNotJointed
  // relies on.
  int GetBoneIndexByName(const char* name) const override {
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (bones[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // Hands out pointers into the model's own vectors, so they hold only while those vectors are
  // left alone. The vertex count is floats divided by three: the fixture's 15 floats are 5
  // vertices. Without indices it returns false and leaves the outputs untouched.
  bool GetMesh(const char*& name, const float*& vertices, uint32_t& vertexCount, const uint32_t*& indices,
               uint32_t& indexCount) const override {
    if (meshIndices.empty()) return false;
    name = "fake_model";
    vertices = meshVertices.data();
    vertexCount = static_cast<uint32_t>(meshVertices.size() / 3);
    indices = meshIndices.data();
    indexCount = static_cast<uint32_t>(meshIndices.size());
    return true;
  }
  eng::Vec3 GetScaling() const override { return {1, 1, 1}; }
  bool HasAnimationResult() const override { return animated; }
  // A bone that was given a custom translation is carried from entity space into the world: with
  // the entity unrotated at z 90 and a translation of z 10 it lies at z 100. Other bones stay at
  // their fixed place, wherever the entity is. The rotation is the identity even for a bone with a
  // custom rotation.
  void GetBoneWorldTransform(int bone, eng::Vec3& position, eng::Mat3& rotation) const override {
    const auto custom = translations.find(bone);
    if (custom != translations.end() && entity != nullptr) {
      position = entity->GetPosition() + entity->GetRotationMatrix() * custom->second;
    } else {
      position = bones[static_cast<std::size_t>(bone)].world;
    }
    rotation = eng::Mat3::Identity();
  }
  // A bone that was never written reads as zero, without adding an entry to the map. Tests can
  // therefore use count() to see whether a bone was really written.
  eng::Vec3 GetCustomBoneTranslation(int bone) const override {
    const auto it = translations.find(bone);
    return it != translations.end() ? it->second : eng::Vec3{};
  }
  // Checks the flags on each write, so a caller using other modify flags fails the test that drove
  // it, even though the value is still stored.
  void SetCustomBoneTranslation(int bone, const eng::Vec3& translation, int flags) override {
    EXPECT_EQ(flags, kBoneModifyFlags);
    translations[bone] = translation;
    ++translationWrites;
  }
  eng::Quaternion GetCustomBoneRotation(int bone) const override {
    const auto it = rotations.find(bone);
    return it != rotations.end() ? it->second : eng::Quaternion{};
  }
  void SetCustomBoneRotation(int bone, const eng::Quaternion& rotation, int flags) override {
    EXPECT_EQ(flags, kBoneModifyFlags);
    rotations[bone] = rotation;
  }
  void SetResultFlag(bool value) override { resultFlag = value; }

  std::vector<Bone> bones;
  bool animated = false;
  bool resultFlag = false;
  // Not owned. MakeEntity points it at the entity made last, so a second entity alive at the same
  // time needs its own model.
  const eng::Entity* entity = nullptr;
  std::map<int, eng::Vec3> translations;
  std::map<int, eng::Quaternion> rotations;
  int translationWrites = 0;
  std::vector<float> meshVertices;
  std::vector<uint32_t> meshIndices;
};

// A body with one geom.
PhysicsBody& AddBody(PhysicsObject& object, const char* name, int geomClass, float mass) {
  PhysicsBody& body = *object.AddBody();
  body.name = name;
  auto geom = std::make_unique<PhysicsGeom>();
  geom->geomClass = geomClass;
  geom->mass = mass;
  // Sizes for every geom class are filled in at once, and geomClass decides which are used. For a
  // box, 20 is the full edge: the falling box of BodyFallsAndEntityFollowsThenSleeps comes to rest
  // with its centre at about 10.
  geom->size = {20, 20, 20, 1};
  geom->radius = 10;
  geom->length = 15;
  body.geoms.push_back(std::move(geom));
  body.mass = mass;
  return body;
}

// `other` is an index into the bodies of the definition, counting those without mass. It may name
// a body that has not been added yet, since it is only resolved by Setup.
void AddJoint(PhysicsBody& body, int jointClass, int other) {
  auto joint = std::make_unique<PhysicsJoint>();
  joint->jointClass = jointClass;
  joint->otherBody = other;
  joint->axis = {0, 1, 0, 1};
  body.joints.push_back(std::move(joint));
}

// Both flags matter: SetupTable shows that an object which is neither static nor enabled ends up
// kinematic and off the dynamic list.
PhysicsObject DynamicObject() {
  PhysicsObject object;
  object.isStatic = false;
  object.enabled = true;
  return object;
}

// Builds a fresh manager for each test, without a thread pool; the threaded tests make their own.
// Entities hold the manager's plain pointer and must die before it. Locals of a test body do so by
// themselves, because the fixture's members are destroyed later, but entities kept in globals have
// to be reset by hand.
class PhysicsEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = std::make_unique<PhysicsManager>(nullptr);
    // Tests that check the shape offset place the entity at z 90, ten below the pelvis at 100.
    model.bones = {{"pelvis", {0, 0, 100}}, {"thigh_l", {10, 0, 80}}, {"thigh_r", {-10, 0, 80}}, {"head", {0, 0, 150}}};
    // A pyramid: four base corners at ±50 on z 0 and a tip at z 60. The indices make two triangles
    // for the base and four for the sides, 18 in all. It is used where a set-up replaces the geoms
    // by the model's mesh.
    model.meshVertices = {-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0, 0, 0, 60};
    model.meshIndices = {0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  }

  // With withModel false the entity gets no model at all, which rules out both a skeleton and mesh
  // substitution. The model's back pointer is set either way.
  std::unique_ptr<TvkPhysXEntity> MakeEntity(bool withModel = true) {
    auto entity = std::make_unique<TvkPhysXEntity>(manager.get());
    if (withModel) entity->SetModel(&model);
    model.entity = entity.get();
    return entity;
  }

  // A two-body ragdoll of pelvis and left thigh joined by a hinge.
  PhysicsObject Ragdoll() {
    PhysicsObject object = DynamicObject();
    AddJoint(AddBody(object, "pelvis", kPhysicsGeomBox, 10), kPhysicsJointHinge, 1);
    // The definition says "tight_l" while the model's bone is "thigh_l". Set-up is expected to
    // bind the two, as SkeletonBodiesBindToBonesAndJointOnce checks through the actor names.
    AddBody(object, "tight_l", kPhysicsGeomCapsule, 5);
    return object;
  }

  std::unique_ptr<PhysicsManager> manager;
  FakeModel model;
};

// ---- set-up -------------------------------------------------------------------------------

TEST_F(PhysicsEntityTest, SetupTable) {
  // The flags up to `bodies` are the input, the rest is what Setup must produce. `enabled` goes in
  // twice, as the object's flag and as an argument of Setup.
  struct Case {
    const char* what;
    bool isStatic, enabled, usePhysicsGeometry, withModel;
    std::vector<std::pair<const char*, float>> bodies;  // name and mass, box geoms
    // Rigid bodies made, which need not be the bodies defined: only the skeleton case gets one for
    // each definition, the others gather everything into a single one.
    int actors;
    bool skeleton, kinematic, active, meshSubstituted, onList;
  };
  const Case cases[] = {
      {"mesh substitution", true, false, false, true, {{"pelvis", 10}, {"thigh_l", 5}, {"thigh_r", 5}}, 1, false, true,
       false, true, false},
      {"one body on a skinned model", false, true, true, true, {{"pelvis", 10}}, 1, false, false, true, false, true},
      {"skeleton", false, true, true, true, {{"pelvis", 10}, {"thigh_l", 5}}, 2, true, false, true, false, true},
      {"no model: single body", false, true, true, false, {{"pelvis", 10}, {"thigh_l", 5}}, 1, false, false, true,
       false, true},
      {"not enabled is kinematic", false, false, true, true, {{"box", 10}}, 1, false, true, false, false, false},
      {"static keeps its geoms", true, false, true, true, {{"box", 10}}, 1, false, true, false, false, false},
      {"massless first body", false, true, true, false, {{"a", 0}, {"b", 3}}, 1, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsObject object;
    object.isStatic = c.isStatic;
    object.enabled = c.enabled;
    object.usePhysicsGeometry = c.usePhysicsGeometry;
    for (const auto& [name, mass] : c.bodies) AddBody(object, name, kPhysicsGeomBox, mass);
    // Made inside the loop, so each entity is destroyed before the next case. The counts after the
    // loop rely on that to show that nothing stays behind in the world or on the dynamic list.
    auto entity = MakeEntity(c.withModel);
    ASSERT_TRUE(entity->Setup(object, true, c.enabled, false, {100, 0, 0}, eng::Mat3::Identity()));
    ASSERT_EQ(entity->GetActorCount(), c.actors);
    EXPECT_EQ(entity->IsSkeletonMode(), c.skeleton);
    EXPECT_EQ(entity->IsActive(), c.active);
    EXPECT_EQ(entity->IsMeshSubstituted(), c.meshSubstituted);
    EXPECT_EQ(entity->IsOnDynamicList(), c.onList);
    EXPECT_EQ(manager->GetDynamicEntityCount(), c.onList ? 1 : 0);
    EXPECT_EQ(entity->GetMode(), c.kinematic ? kPhysXModeKinematic : kPhysXModeDynamic);
    // A main body exists only outside skeleton mode, so code that handles both has to allow for
    // null here.
    EXPECT_EQ(entity->GetMainActorBody() != nullptr, !c.skeleton);
    EXPECT_EQ(entity->GetCollisionGroup(), c.isStatic ? 1 : 2);
    for (int i = 0; i < entity->GetActorCount(); ++i) {
      btRigidBody* body = entity->GetActorBody(i);
      EXPECT_EQ(body->isKinematicObject(), c.kinematic);
      // Game units are fifty to one physics unit, so x 100 becomes 100 / 50 = 2. The thigh of the
      // skeleton case is at 2 as well: the model has no animation result here, whereas with one
      // the bodies are found on their bones.
      EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 2.0f, 1e-5f);
      void* owners[4];
      PhysicsGetOwners(*body, owners);
      // Owners are stored as void pointers, so the entity has to be cast to PhysicsOwner first.
      // With several base classes the address of that base can differ from the address of the
      // entity.
      EXPECT_EQ(owners[0], static_cast<PhysicsOwner*>(entity.get()));
      EXPECT_EQ(PhysicsManager::GetContactReportFlags(*body), kContactReportOff);
    }
    if (c.meshSubstituted) {
      EXPECT_EQ(entity->GetActorBody(0)->getCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
      // The mass of the first body only, not the sum 10 + 5 + 5 = 20 of the three defined.
      EXPECT_FLOAT_EQ(entity->GetTotalMass(), 10.0f);
    }
    EXPECT_EQ(entity->GetSetupMark(), entity->GetUpdateCounter());
    EXPECT_FALSE(entity->IsAsleep());
    EXPECT_EQ(entity->GetWakeGrace(), 0);
  }
  EXPECT_EQ(manager->GetDynamicEntityCount(), 0);
  EXPECT_EQ(manager->GetWorld()->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsEntityTest, SetupWithoutBodiesFails) {
  auto entity = MakeEntity();
  PhysicsObject empty = DynamicObject();
  EXPECT_FALSE(entity->Setup(empty, true, true, false, {}, eng::Mat3::Identity()));
  EXPECT_FALSE(entity->IsActive());

  PhysicsObject noGeoms = DynamicObject();
  noGeoms.AddBody()->name = "pelvis";
  EXPECT_FALSE(entity->Setup(noGeoms, true, true, false, {}, eng::Mat3::Identity()));

  // Bodies with geoms but no mass (or a failed mesh) make no body at all: no physics.
  PhysicsObject massless = DynamicObject();
  AddBody(massless, "a", kPhysicsGeomBox, 0);
  AddBody(massless, "b", kPhysicsGeomSphere, 0);
  // A working ragdoll comes first on purpose. The failing set-up after it must also clear away the
  // old bodies and the joint, or the entity would go on simulating a definition it no longer has.
  ASSERT_TRUE(entity->Setup(Ragdoll(), true, true, false, {}, eng::Mat3::Identity()));
  EXPECT_FALSE(entity->Setup(massless, true, true, false, {}, eng::Mat3::Identity()));
  EXPECT_EQ(entity->GetActorCount(), 0);
  EXPECT_FALSE(entity->IsActive());
  EXPECT_FALSE(entity->IsOnDynamicList());
  EXPECT_EQ(manager->GetWorld()->getNumCollisionObjects(), 0);
  EXPECT_EQ(manager->GetWorld()->getNumConstraints(), 0);

  PhysicsObject meshless;
  meshless.isStatic = true;
  meshless.usePhysicsGeometry = false;
  AddBody(meshless, "a", kPhysicsGeomBox, 5);
  // The body has mass, but its geoms are to be replaced by a mesh, and without a model there is no
  // mesh to take. The set-up has to fail instead of falling back to the box.
  auto bare = MakeEntity(false);
  EXPECT_FALSE(bare->Setup(meshless, true, false, false, {}, eng::Mat3::Identity()));

  // Geoms of bad size make the body invalid.
  PhysicsObject bad = DynamicObject();
  AddBody(bad, "a", kPhysicsGeomSphere, 5).geoms[0]->radius = -1;
  EXPECT_FALSE(bare->Setup(bad, true, true, false, {}, eng::Mat3::Identity()));
}

TEST_F(PhysicsEntityTest, CylinderIsBoxAndCapsule) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "drum", kPhysicsGeomCylinder, 8).geoms[0]->position = {0, 0, 5, 1};
  // The geom's own z of 5 and this translation of 10 add up, so both child shapes are expected at
  // 15.
  object.modelTranslation = {0, 0, 10, 0};
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  auto* compound = static_cast<btCompoundShape*>(entity->GetActorBody(0)->getCollisionShape());
  ASSERT_EQ(compound->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
  ASSERT_EQ(compound->getNumChildShapes(), 2);
  auto* box = static_cast<btBoxShape*>(compound->getChildShape(0));
  ASSERT_EQ(box->getShapeType(), BOX_SHAPE_PROXYTYPE);
  // Multiplying by kPhysicsInvScale turns physics units back into game units. The box is 10 × 2/3
  // = 6.6667 to each side for a radius of 10, and 15 / 2 = 7.5 up and down for a length of 15.
  const btVector3 half = box->getHalfExtentsWithMargin() * kPhysicsInvScale;
  EXPECT_NEAR(half.x(), 6.6667f, 1e-3f);
  EXPECT_NEAR(half.y(), 6.6667f, 1e-3f);
  EXPECT_NEAR(half.z(), 7.5f, 1e-3f);
  auto* capsule = static_cast<btCapsuleShape*>(compound->getChildShape(1));
  ASSERT_EQ(capsule->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
  EXPECT_EQ(capsule->getUpAxis(), 2);
  EXPECT_NEAR(capsule->getRadius() * kPhysicsInvScale, 10.0f, 1e-4f);
  // Bullet's half height leaves out the round caps. The capsule therefore reaches 0.45 + 10 =
  // 10.45 from its centre, further than the box's 7.5, so a standing drum touches with a round end
  // first.
  EXPECT_NEAR(capsule->getHalfHeight() * 2 * kPhysicsInvScale, 0.9f, 1e-4f);
  // Both at the geom's place plus the shape offset.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(compound->getChildTransform(i).getOrigin().z() * kPhysicsInvScale, 15.0f, 1e-4f);
  EXPECT_FLOAT_EQ(entity->GetTotalMass(), 8.0f);
  // Cylinders, spheres and capsules take their geom's friction; boxes the default material.
  EXPECT_FLOAT_EQ(entity->GetActorBody(0)->getFriction(), 1.0f);
  PhysicsObject boxObject = DynamicObject();
  AddBody(boxObject, "box", kPhysicsGeomBox, 8);
  // The second set-up releases the first body and its shapes, so `compound`, `box` and `capsule`
  // must not be used from here on, and the body is fetched anew.
  ASSERT_TRUE(entity->Setup(boxObject, false, true, false, {}, eng::Mat3::Identity()));
  EXPECT_FLOAT_EQ(entity->GetActorBody(0)->getFriction(), 0.5f);
}

TEST_F(PhysicsEntityTest, SkeletonBodiesBindToBonesAndJointOnce) {
  PhysicsObject object = DynamicObject();
  PhysicsBody& pelvis = AddBody(object, "pelvis", kPhysicsGeomBox, 10);
  AddJoint(pelvis, kPhysicsJointHinge, 1);
  AddJoint(pelvis, kPhysicsJointTwoAxis, 2);
  AddJoint(AddBody(object, "tight_l", kPhysicsGeomCapsule, 5), kPhysicsJointHinge, 0);  // the same hinge again
  AddJoint(AddBody(object, "tight_r", kPhysicsGeomCapsule, 5), kPhysicsJointTwoAxis, 0);
  // Has to be set before Setup: with an animation result the bodies are placed on their bones,
  // which the positions checked below depend on.
  model.animated = true;
  auto entity = MakeEntity();
  ASSERT_TRUE(entity->Setup(object, true, true, false, {0, 0, 90}, eng::Mat3::Identity()));
  ASSERT_TRUE(entity->IsSkeletonMode());
  ASSERT_EQ(entity->GetActorCount(), 3);
  EXPECT_STREQ(entity->GetActorName(1), "thigh_l");
  EXPECT_STREQ(entity->GetActorName(2), "thigh_r");
  const auto& links = entity->GetBoneLinks();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].boneIndex, 0);
  EXPECT_EQ(links[1].boneIndex, 1);
  EXPECT_EQ(links[2].boneIndex, 2);
  // Children are actor indices, taken from the joint definitions: the pelvis is joined to both
  // thighs and so has 1 and 2. The thighs only point back at it and count as leaves.
  EXPECT_EQ(links[0].children, (std::vector<int>{1, 2}));
  EXPECT_FALSE(links[0].leaf);
  EXPECT_TRUE(links[1].leaf);
  EXPECT_EQ(links[1].parent, 0);
  EXPECT_FALSE(entity->IsBoneBindingFailed());
  // The hinge listed on both bodies is made once, from the lower body.
  EXPECT_EQ(entity->GetJointCount(), 2);
  EXPECT_EQ(links[0].joints.size(), 2u);
  EXPECT_EQ(manager->GetWorld()->getNumConstraints(), 2);
  EXPECT_EQ(links[0].joints[0]->getConstraintType(), HINGE_CONSTRAINT_TYPE);
  // The two-axis definition is built as a fixed constraint, which lets the two bodies neither turn
  // nor slide against each other, unlike the hinge beside it.
  EXPECT_NE(dynamic_cast<btFixedConstraint*>(links[0].joints[1].get()), nullptr);
  // The hinge turns ±2° about the definition's axis (the figure's left axis here).
  auto* hinge = static_cast<btHingeConstraint*>(links[0].joints[0].get());
  // Bullet takes the limits in radians: 2 × 0.0174533 = 0.0349066.
  EXPECT_NEAR(hinge->getLowerLimit(), -0.034906585f, 1e-6f);
  EXPECT_NEAR(hinge->getUpperLimit(), 0.034906585f, 1e-6f);
  // A Bullet hinge turns about the z axis of its frame, so column 2 of the body's basis times the
  // frame's basis is the axis in the world. Its sign may come out either way, hence the fabs.
  const btVector3 axis = (hinge->getRigidBodyA().getWorldTransform().getBasis() * hinge->getAFrame().getBasis()).getColumn(2);
  EXPECT_NEAR(std::fabs(axis.y()), 1.0f, 1e-5f);
  const btVector3 anchor = hinge->getRigidBodyA().getWorldTransform() * hinge->getAFrame().getOrigin();
  // The pelvis bone is at z 100; the entity's own 90 or the thigh's 80 would mean that the wrong
  // anchor was taken.
  EXPECT_NEAR(anchor.z() * kPhysicsInvScale, 100.0f, 1e-3f);  // at the bone of the lower body
  // Bodies sit on their bones; the root bone's offset is the shape offset.
  EXPECT_NEAR(entity->GetActorBody(1)->getWorldTransform().getOrigin().x() * kPhysicsInvScale, 10.0f, 1e-3f);
  EXPECT_NEAR(entity->GetActorBody(1)->getWorldTransform().getOrigin().z() * kPhysicsInvScale, 80.0f, 1e-3f);
  // Pelvis bone at 100 less the entity at 90. After each step this offset ties the entity's place
  // to the root body.
  EXPECT_NEAR(entity->GetShapeOffset().z, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(entity->GetTotalMass(), 20.0f);
  // Setting up again releases the old bodies and joints first.
  ASSERT_TRUE(entity->Setup(object, true, true, false, {0, 0, 90}, eng::Mat3::Identity()));
  // Still 2 and 3: old bodies left in the world would make it 4 constraints and 6 objects. `links`
  // and `hinge` belong to the earlier set-up and are not touched again.
  EXPECT_EQ(manager->GetWorld()->getNumConstraints(), 2);
  EXPECT_EQ(manager->GetWorld()->getNumCollisionObjects(), 3);
  EXPECT_EQ(manager->GetDynamicEntityCount(), 1);
  // Destroying the entity has to take its constraints and bodies out of the world and leave the
  // dynamic list, because the manager lives on.
  entity.reset();
  EXPECT_EQ(manager->GetWorld()->getNumConstraints(), 0);
  EXPECT_EQ(manager->GetWorld()->getNumCollisionObjects(), 0);
  EXPECT_EQ(manager->GetDynamicEntityCount(), 0);
}

TEST_F(PhysicsEntityTest, JointsFindTheirBodiesPastAMasslessBody) {
  // Body 1 has no mass and so no body: the joint of body 0 to body 2 must join the bodies of
  // "pelvis" and "thigh_r", and the one of body 2 to body 3 "thigh_r" and "head".
  PhysicsObject object = DynamicObject();
  AddJoint(AddBody(object, "pelvis", kPhysicsGeomBox, 10), kPhysicsJointHinge, 2);
  AddJoint(AddBody(object, "thigh_l", kPhysicsGeomBox, 0), kPhysicsJointHinge, 0);
  AddJoint(AddBody(object, "thigh_r", kPhysicsGeomBox, 5), kPhysicsJointTwoAxis, 3);
  AddJoint(AddBody(object, "head", kPhysicsGeomBox, 5), kPhysicsJointTwoAxis, 2);  // listed twice
  auto entity = MakeEntity();
  ASSERT_TRUE(entity->Setup(object, true, true, false, {}, eng::Mat3::Identity()));
  // Definition bodies 0, 2 and 3 become actors 0, 1 and 2, so a joint's body index cannot be used
  // as an actor index. Of the four joint definitions, the one on body 1 has no body to hold it and
  // the one on body 3 repeats that of body 2, which leaves two joints.
  ASSERT_EQ(entity->GetActorCount(), 3);
  EXPECT_EQ(entity->GetJointCount(), 2);
  const auto& links = entity->GetBoneLinks();
  ASSERT_EQ(links[0].joints.size(), 1u);
  ASSERT_EQ(links[1].joints.size(), 1u);
  EXPECT_TRUE(links[2].joints.empty());
  EXPECT_EQ(&links[0].joints[0]->getRigidBodyA(), entity->GetActorBody(0));
  EXPECT_EQ(&links[0].joints[0]->getRigidBodyB(), entity->GetActorBody(1));
  EXPECT_STREQ(entity->GetActorName(1), "thigh_r");
  EXPECT_EQ(&links[1].joints[0]->getRigidBodyA(), entity->GetActorBody(1));
  EXPECT_EQ(&links[1].joints[0]->getRigidBodyB(), entity->GetActorBody(2));
  // Children and parents do not mirror each other here: link 0 lists 1 as a child, yet link 1 has
  // parent -1. Code that walks from child to parent cannot expect to reach the root this way.
  EXPECT_EQ(links[0].children, (std::vector<int>{1}));
  EXPECT_EQ(links[1].parent, -1);  // its own definitions lead only to a later body
  EXPECT_EQ(links[1].children, (std::vector<int>{2}));
  EXPECT_EQ(links[2].parent, 1);
  EXPECT_TRUE(links[2].leaf);
}

TEST_F(PhysicsEntityTest, UnboundBodyIsReportedAndNotJointed) {
  PhysicsObject object = DynamicObject();
  AddJoint(AddBody(object, "tail", kPhysicsGeomBox, 10), kPhysicsJointHinge, 1);
  AddJoint(AddBody(object, "pelvis", kPhysicsGeomBox, 10), kPhysicsJointHinge, 2);
  AddBody(object, "head", kPhysicsGeomBox, 10);
  auto entity = MakeEntity();
  ASSERT_TRUE(entity->Setup(object, true, true, false, {}, eng::Mat3::Identity()));
  // A missing bone does not fail the set-up. "tail" keeps its body with bone index -1, and its
  // hinge to the pelvis is left out, so of the two hinges defined only the one from pelvis to head
  // is made.
  EXPECT_TRUE(entity->IsBoneBindingFailed());
  EXPECT_EQ(entity->GetBoneLinks()[0].boneIndex, -1);
  EXPECT_TRUE(entity->GetBoneLinks()[0].joints.empty());
  EXPECT_EQ(entity->GetJointCount(), 1);
}

// ---- modes and moves ----------------------------------------------------------------------

TEST_F(PhysicsEntityTest, ModesSwitchBodiesAndDynamicList) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);
  EXPECT_FALSE(body->isKinematicObject());
  // One over the mass of 10: lengths are scaled between game and physics units, mass is not.
  EXPECT_FLOAT_EQ(body->getInvMass(), 0.1f);

  entity->Freeze();
  EXPECT_TRUE(body->isKinematicObject());
  EXPECT_FALSE(entity->IsOnDynamicList());
  entity->Unfreeze();
  EXPECT_FALSE(body->isKinematicObject());
  EXPECT_TRUE(entity->IsOnDynamicList());
  // Unfreezing grants three updates during which the sleep test does not count stillness, so a
  // body just let go is not put to sleep at once.
  EXPECT_EQ(entity->GetWakeGrace(), 3);
  EXPECT_EQ(manager->GetDynamicEntityCount(), 1);

  // Frozen and kinematic flags are separate: leaving one keeps the other.
  entity->SetMode(kPhysXModeFrozen);
  entity->SetMode(kPhysXModeKinematic);
  EXPECT_TRUE(body->isKinematicObject());
  entity->SetMode(kPhysXModeDynamic);
  // Repeated on purpose: an entity already on the dynamic list must not be entered a second time,
  // which the count of 1 would show.
  entity->SetMode(kPhysXModeDynamic);
  EXPECT_EQ(manager->GetDynamicEntityCount(), 1);

  entity->Deactivate();
  EXPECT_FALSE(entity->IsActive());
  EXPECT_TRUE(body->isKinematicObject());
  model.animated = true;
  // Preset to true so that the clearing by Activate can be seen. The flag's default is false,
  // which would pass without any call.
  model.resultFlag = true;
  entity->SetModel(&model);
  entity->Activate();
  EXPECT_TRUE(entity->IsActive());
  EXPECT_FALSE(model.resultFlag);
  EXPECT_FALSE(body->isKinematicObject());

  // Freezing an inactive entity only records it; activating keeps it kinematic.
  entity->Deactivate();
  entity->Freeze();
  EXPECT_TRUE(entity->IsFrozen());
  entity->Activate();
  EXPECT_TRUE(entity->IsActive());
  EXPECT_TRUE(body->isKinematicObject());
  EXPECT_FALSE(entity->IsOnDynamicList());

  // A static set-up of a dynamic entity leaves the dynamic list.
  entity->Unfreeze();
  ASSERT_TRUE(entity->IsOnDynamicList());
  PhysicsObject fixed;
  // A default PhysicsObject is static, which is why `fixed` needs no flags. The entity is on the
  // dynamic list at this point, and the static set-up must take it off.
  AddBody(fixed, "box", kPhysicsGeomBox, 10);
  ASSERT_TRUE(entity->Setup(fixed, false, false, false, {}, eng::Mat3::Identity()));
  EXPECT_EQ(manager->GetDynamicEntityCount(), 0);
  entity->Activate();  // static entities stay off
  EXPECT_FALSE(entity->IsActive());
}

TEST_F(PhysicsEntityTest, ExplicitMovesBeforeAndAfterTenUpdates) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  // The box's half edge is 10, so at z 10 it just rests on the ground and the steps below do not
  // move it noticeably.
  ASSERT_TRUE(entity->Setup(object, false, true, false, {0, 0, 10}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);

  for (int i = 0; i < 9; ++i) entity->ThinkFunction();
  // Nine updates after the set-up, a move still takes effect on the entity and the body together;
  // the body goes to 100 / 50 = 2.
  entity->SetPosition({100, 0, 10});
  EXPECT_EQ(entity->GetPosition(), (eng::Vec3{100, 0, 10}));
  EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 2.0f, 1e-6f);

  entity->ThinkFunction();  // ten updates since the set-up
  // From the tenth update on, only the body is moved, to 200 / 50 = 4. The entity keeps its old
  // place until a step writes the pose back, so reading the position right after setting it gives
  // the old value.
  entity->SetPosition({200, 0, 10});
  EXPECT_EQ(entity->GetPosition(), (eng::Vec3{100, 0, 10}));
  EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 4.0f, 1e-6f);
  const eng::Mat3 turned = eng::RotationZ(0.5f);
  entity->SetRotationMatrix(turned);
  // Bullet's basis is indexed by row and then column, so [1][0] matches turned(1, 0), the sine of
  // 0.5 or about 0.479. The entity's matrix still holds 0 there until the next step.
  EXPECT_NEAR(body->getWorldTransform().getBasis()[1][0], turned(1, 0), 1e-6f);
  EXPECT_FLOAT_EQ(entity->GetRotationMatrix()(1, 0), 0.0f);
  RunFrames(*manager, 1, kPhysicsFixedStep);
  EXPECT_NEAR(entity->GetPosition().x, 200.0f, 1e-3f);
  EXPECT_NEAR(entity->GetRotationMatrix()(1, 0), turned(1, 0), 1e-4f);

  // While the world is paused the entity moves with its body.
  manager->SetPaused(true);
  // No step would write the pose back during a pause, so here the entity has to be moved directly.
  entity->SetPosition({300, 0, 10});
  EXPECT_EQ(entity->GetPosition(), (eng::Vec3{300, 0, 10}));
  manager->SetPaused(false);

  // Kinematic: the body is driven to the place and the entity goes there at once.
  entity->Deactivate();
  entity->SetPosition({400, 0, 10});
  EXPECT_EQ(entity->GetPosition(), (eng::Vec3{400, 0, 10}));
  EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 8.0f, 1e-6f);
  // The interpolation transform stays at the previous place, 300 / 50 = 6, while the world
  // transform is already at 8. Bullet derives a kinematic body's velocity from the difference of
  // the two; setting both would make the body jump without pushing what it meets.
  EXPECT_NEAR(body->getInterpolationWorldTransform().getOrigin().x(), 6.0f, 1e-5f);
}

TEST_F(PhysicsEntityTest, BodyFallsAndEntityFollowsThenSleeps) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {0, 0, 100}, eng::Mat3::Identity()));
  RunFrames(*manager, 30, kPhysicsFixedStep);
  EXPECT_LT(entity->GetPosition().z, 100.0f);
  // One count for each frame run, so the number of steps and of updates after a step agree.
  EXPECT_EQ(entity->GetFramesSinceActivation(), 30);
  RunFrames(*manager, 600, kPhysicsFixedStep);
  // Half the edge of 20, with some room for how the contact settles. The 600 further steps leave
  // time to fall, come to rest and pass the sleep test.
  EXPECT_NEAR(entity->GetPosition().z, 10.0f, 1.5f);
  EXPECT_TRUE(entity->IsAsleep());
  // Sleep must reach Bullet as well as the entity's own flag, or the solver would go on working on
  // the body.
  EXPECT_EQ(entity->GetActorBody(0)->getActivationState(), ISLAND_SLEEPING);
}

// ---- sleep test ---------------------------------------------------------------------------

TEST_F(PhysicsEntityTest, ModerateMotionSleepsAfterTwentyOnePlusTen) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);
  // Twice the sleep velocity: moderate, not slow.
  auto moderate = [&] {
    // No step is run in this test; PostStepUpdate is called directly. The body is therefore woken
    // and given its velocity again before each call, so that each update sees the same motion.
    body->activate(true);
    body->setLinearVelocity(btVector3(0.3f, 0, 0));
    entity->PostStepUpdate();
  };
  // Twenty moderate updates count as moving and the following ones as still: the 21st makes the
  // still count 1, eight more make it 9, and the next reaches 10 and puts the entity to sleep, 30
  // calls in all.
  for (int i = 0; i < 20; ++i) moderate();
  EXPECT_EQ(entity->GetMovingCount(), 20);
  EXPECT_EQ(entity->GetStillCount(), 0);
  moderate();  // the 21st counts as still
  EXPECT_EQ(entity->GetStillCount(), 1);
  for (int i = 0; i < 8; ++i) moderate();
  EXPECT_FALSE(entity->IsAsleep());
  EXPECT_EQ(entity->GetStillCount(), 9);
  moderate();
  EXPECT_TRUE(entity->IsAsleep());
  EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
  // Falling asleep also sets the velocity to exactly zero, so the body does not resume its old
  // motion when something wakes it.
  EXPECT_EQ(body->getLinearVelocity().length(), 0.0f);

  // Every body asleep: averages of 0, which is slow, so it stays asleep.
  for (int i = 0; i < 5; ++i) entity->PostStepUpdate();
  EXPECT_TRUE(entity->IsAsleep());

  // A fast update wakes it, with a grace of three updates.
  body->activate(true);
  body->setLinearVelocity(btVector3(10, 0, 0));
  entity->PostStepUpdate();
  EXPECT_FALSE(entity->IsAsleep());
  EXPECT_EQ(entity->GetWakeGrace(), 3);
  EXPECT_EQ(entity->GetStillCount(), 0);
  EXPECT_EQ(entity->GetMovingCount(), 0);
  body->setLinearVelocity(btVector3(0, 0, 0));
  // The three updates use up the grace without adding to the still count, although the body stands
  // still. Only the fourth one counts.
  for (int i = 0; i < 3; ++i) entity->PostStepUpdate();
  EXPECT_EQ(entity->GetWakeGrace(), 0);
  EXPECT_EQ(entity->GetStillCount(), 0);
  entity->PostStepUpdate();
  EXPECT_EQ(entity->GetStillCount(), 1);
}

// ---- forces -------------------------------------------------------------------------------

TEST_F(PhysicsEntityTest, ForcesByModeAndIndex) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);
  const eng::Vec3 force{50, 0, 0};  // one physics unit

  struct Case {
    int mode;
    float totalForce;     // physics units, after the call
    float velocityChange;
  };
  // The force is 1 physics unit and the mass 10. An impulse changes the velocity by 1 / 10 = 0.1,
  // a velocity change by 1 whatever the mass, and an acceleration becomes a force of 1 × 10. The
  // two smooth modes act as forces sixty times as large, 1 × 60 and 10 × 60. Mode 9 is not known
  // and does nothing.
  const Case cases[] = {
      {kPhysXForce, 1.0f, 0.0f},       {kPhysXImpulse, 0.0f, 0.1f},       {kPhysXVelocityChange, 0.0f, 1.0f},
      {kPhysXSmoothImpulse, 60.0f, 0.0f}, {kPhysXSmoothVelocityChange, 600.0f, 0.0f}, {kPhysXAcceleration, 10.0f, 0.0f},
      {9, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Bullet adds forces up until a step clears them, and no step runs here, so each case has to
    // start from zero.
    body->clearForces();
    body->setLinearVelocity(btVector3(0, 0, 0));
    entity->AddForce(force, c.mode);
    EXPECT_NEAR(body->getTotalForce().x(), c.totalForce, 1e-3f);
    EXPECT_NEAR(body->getLinearVelocity().x(), c.velocityChange, 1e-5f);
  }

  // Indices beyond the bodies, and entities that are not dynamic, get nothing.
  for (int index : {-1, 1, 5}) {
    body->clearForces();
    entity->AddForceAtPos(index, {}, force, kPhysXForce);
    EXPECT_EQ(body->getTotalForce().length(), 0.0f);
  }
  body->clearForces();
  entity->AddForceAtPos(0, {0, 50, 0}, force, kPhysXForce);
  EXPECT_NEAR(body->getTotalForce().x(), 1.0f, 1e-5f);
  // The force acts one physics unit along y from the body's centre, since 50 / 50 = 1. The cross
  // product of (0, 1, 0) and (1, 0, 0) is (0, 0, -1).
  EXPECT_NEAR(body->getTotalTorque().z(), -1.0f, 1e-5f);
  entity->Deactivate();
  body->clearForces();
  entity->AddForceAtPos(0, {}, force, kPhysXForce);
  entity->AddForce(force, kPhysXForce);
  EXPECT_EQ(body->getTotalForce().length(), 0.0f);
}

TEST_F(PhysicsEntityTest, BuoyancyLiftsAndClampsStrength) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);
  // A falling speed of one physics unit brings the drag into the result, which would be missing
  // for a body at rest.
  body->setLinearVelocity(btVector3(0, 0, -1));

  auto buoyancy = [&](float strength, float depth) {
    body->clearForces();
    // The lift and torque have a random part. The same seed before each call makes two calls
    // comparable, down to exact equality where the strength is clamped.
    std::srand(7);
    entity->ApplyBuoyancy(strength, depth);
    return std::make_pair(body->getTotalForce(), body->getTotalTorque());
  };
  const auto none = buoyancy(0, 0);
  EXPECT_EQ(none.first.length(), 0.0f);
  const auto one = buoyancy(1, 0);
  const auto two = buoyancy(2, 0);
  // Strength 2 gives exactly the result of strength 1, so the upper limit is 1.
  EXPECT_EQ(one.first, two.first);
  EXPECT_EQ(one.second, two.second);
  // Lift between four and six times the weight, upwards, less the drag of falling at 1 unit/s
  // (50 game units: 0.05 × 50 × 50 = 125 game units/s² = 2.5 units/s²).
  const float weight = 10.0f * -kPhysicsGravityZ;
  EXPECT_GE(one.first.z(), 4 * weight + 10 * 2.5f - 1e-2f);
  EXPECT_LE(one.first.z(), 6 * weight + 10 * 2.5f + 1e-2f);
  const auto half = buoyancy(0.5f, 0);
  // Half the strength halves the whole force, the drag included, since the seed and so the random
  // part are the same.
  EXPECT_NEAR(half.first.z(), one.first.z() * 0.5f, 1e-2f);

  // A pause and an entity that is not dynamic are checked one at a time, by ending the pause
  // before Deactivate; either alone must keep the force away.
  manager->SetPaused(true);
  EXPECT_EQ(buoyancy(1, 0).first.length(), 0.0f);
  manager->SetPaused(false);
  entity->Deactivate();
  EXPECT_EQ(buoyancy(1, 0).first.length(), 0.0f);
}

// ---- contacts -----------------------------------------------------------------------------

std::vector<ContactMessage> gReceived;
// The callback is a plain function pointer and cannot carry a test's data, so messages are copied
// into a global that each test clears before it counts.
void Receive(const ContactMessage* message) { gReceived.push_back(*message); }

TEST_F(PhysicsEntityTest, ContactReportsReachTheCallback) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {0, 0, 30}, eng::Mat3::Identity()));
  btRigidBody* body = entity->GetActorBody(0);

  entity->SetContactCallback(true, &Receive, 5.0f);
  // The threshold decides which reports are asked for: 5 gives the flags 0x180, and a negative one
  // gives 0x82.
  EXPECT_EQ(PhysicsManager::GetContactReportFlags(*body), 0x180u);
  // With false as the first argument the callback is taken off, although a function is passed
  // along.
  entity->SetContactCallback(false, &Receive, 5.0f);
  EXPECT_EQ(PhysicsManager::GetContactReportFlags(*body), kContactReportOff);
  EXPECT_FALSE(entity->HasContactCallback());
  entity->SetContactCallback(true, &Receive, -1.0f);
  EXPECT_EQ(PhysicsManager::GetContactReportFlags(*body), 0x82u);

  gReceived.clear();
  RunFrames(*manager, 120, kPhysicsFixedStep);
  // The box falls from z 30 and comes to rest at about 10. In 120 steps only the landing is
  // reported; the contact that lasts afterwards sends nothing more.
  ASSERT_EQ(gReceived.size(), 1u);
  void* const owner = static_cast<PhysicsOwner*>(entity.get());
  // Either side of the pair may be the entity, since the order of the two bodies in a contact is
  // not fixed.
  EXPECT_TRUE(gReceived[0].owners0[0] == owner || gReceived[0].owners1[0] == owner);
  // Other messages do not reach the callback.
  ContactMessage message{};
  entity->MessageFunction(kPhysXIgnoredMessageId, reinterpret_cast<intptr_t>(&message), kContactMessageSize);
  entity->MessageFunction(42, reinterpret_cast<intptr_t>(&message), kContactMessageSize);
  EXPECT_EQ(gReceived.size(), 1u);
  // The same message goes through once its id is kContactMessageId, which shows that it was the id
  // that kept the two before it out.
  entity->MessageFunction(kContactMessageId, reinterpret_cast<intptr_t>(&message), kContactMessageSize);
  EXPECT_EQ(gReceived.size(), 2u);
}

// Reports of a step wait in the queue until the wait that ends the step delivers them. An entity
// deleted in between - in whatever mode - must take its reports with it: delivering one to it,
// or handing its address to the other body's owner, would reach freed memory.
TEST_F(PhysicsEntityTest, DeletedEntitiesTakeTheirPendingReportsWithThem) {
  // Two of the kinds are frozen by different routes: kFrozen through SetMode and
  // kFrozenEnabledLater through Freeze.
  enum Kind { kDynamic, kFrozen, kKinematic, kStatic, kRagdoll, kFrozenEnabledLater };
  struct Case {
    const char* what;
    Kind kind;
  };
  const Case cases[] = {
      {"dynamic", kDynamic},   {"frozen", kFrozen},       {"kinematic", kKinematic},
      {"static", kStatic},     {"ragdoll", kRagdoll},     {"frozen through Freeze", kFrozenEnabledLater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new manager for each case starts with an empty queue and an empty world. The entity and
    // the box of the previous round are locals of the loop body and are gone before the old
    // manager is replaced.
    manager = std::make_unique<PhysicsManager>(nullptr);
    PhysicsObject object = c.kind == kRagdoll ? Ragdoll() : DynamicObject();
    if (c.kind != kRagdoll) AddBody(object, "box", kPhysicsGeomBox, 10);
    if (c.kind == kStatic) object.isStatic = true;
    model.animated = c.kind == kRagdoll;
    auto entity = MakeEntity(c.kind == kRagdoll);
    ASSERT_TRUE(entity->Setup(object, c.kind == kRagdoll, true, false, {0, 0, 0}, eng::Mat3::Identity()));
    if (c.kind == kFrozen) entity->SetMode(kPhysXModeFrozen);
    if (c.kind == kKinematic) entity->Deactivate();
    if (c.kind == kFrozenEnabledLater) entity->Freeze();
    // Only two of the six kinds are on the dynamic list. For the others a clean-up that went
    // through the list would not find the entity, and its reports would stay behind.
    ASSERT_EQ(entity->IsOnDynamicList(), c.kind == kDynamic || c.kind == kRagdoll);
    entity->SetContactCallback(true, &Receive, -1.0f);

    // A box of someone else, overlapping the entity's first body, asks for reports as well.
    physicstest::RecordingOwner other;
    // Both boxes have a half edge of 0.2 physics units, so at a distance of 0.35 they overlap by
    // 0.05 and the very first step has a contact to report.
    const btVector3 at = entity->GetActorBody(0)->getWorldTransform().getOrigin() + btVector3(0, 0, 0.35f);
    physicstest::SimBody box(manager->GetWorld(), std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)), 1.0f,
                             at);
    PhysicsSetOwner(box.body(), &other, 0);
    PhysicsManager::SetContactReport(box.body(), kContactReportStartTouch | kContactReportForces, 0.0f);

    gReceived.clear();
    // Only the first half of a frame: the step runs and its reports are queued, but nothing is
    // delivered before WaitForTask. The entity is deleted in that gap.
    manager->ScheduleTask(kPhysicsFixedStep);
    ASSERT_GE(manager->GetQueuedMessageCount(), 1);  // the step has reports waiting
    // Kept as a bare address for the comparisons below and never followed, as the entity is
    // deleted on the next line.
    const void* const gone = static_cast<PhysicsOwner*>(entity.get());
    entity.reset();
    // Dropped by the deletion itself, before the wait, so delivery never has to ask whether an
    // owner still exists.
    EXPECT_EQ(manager->GetQueuedMessageCount(), 0);
    manager->WaitForTask();
    EXPECT_TRUE(gReceived.empty());
    for (const ContactMessage& m : other.messages) {
      EXPECT_NE(m.owners0[0], gone);
      EXPECT_NE(m.owners1[0], gone);
    }
  }
}

// A receiver may delete another entity while the reports of a step go out; that entity's report,
// still waiting behind the current one, is dropped.
std::unique_ptr<TvkPhysXEntity> gPair[2];
int gPairDeliveries = 0;
// Leaves the entity named in the message alone, because that one's callback is running at this
// moment, and deletes the other one. Reset pointers are skipped, so a second delivery would find
// nothing left to compare with them.
void DeleteTheOther(const ContactMessage* message) {
  ++gPairDeliveries;
  for (auto& entity : gPair) {
    if (entity == nullptr) continue;
    const void* owner = static_cast<PhysicsOwner*>(entity.get());
    if (message->owners0[0] != owner && message->owners1[0] != owner) entity.reset();
  }
}

TEST_F(PhysicsEntityTest, EntityDeletedDuringDeliveryGetsNoReport) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  std::vector<std::unique_ptr<physicstest::SimBody>> boxes;
  for (int i = 0; i < 2; ++i) {
    gPair[i] = std::make_unique<TvkPhysXEntity>(manager.get());
    // The two stand 500 game units apart, which is the 10 physics units between the boxes, so each
    // entity touches only its own box.
    ASSERT_TRUE(gPair[i]->Setup(object, false, true, false, {i * 500.0f, 0, 0}, eng::Mat3::Identity()));
    gPair[i]->Deactivate();  // kinematic: not on the dynamic list
    gPair[i]->SetContactCallback(true, &DeleteTheOther, -1.0f);
    // A body without an owner overlapping it: its reports go to the entity.
    boxes.push_back(std::make_unique<physicstest::SimBody>(
        manager->GetWorld(), std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)), 1.0f,
        btVector3(i * 10.0f, 0, 0.35f)));
  }
  gPairDeliveries = 0;
  manager->ScheduleTask(kPhysicsFixedStep);
  // One report for each pair, both waiting when delivery starts. Without two in the queue the case
  // this test is about would not come up.
  ASSERT_EQ(manager->GetQueuedMessageCount(), 2);
  manager->WaitForTask();
  // Whichever report goes first deletes the other entity, so the second report must be dropped.
  // The test does not depend on which of the two survives.
  EXPECT_EQ(gPairDeliveries, 1);
  EXPECT_EQ((gPair[0] == nullptr) + (gPair[1] == nullptr), 1);
  // The survivor is held by a global and would otherwise outlive the fixture's manager, whose
  // pointer it keeps.
  for (auto& entity : gPair) entity.reset();
}

// Modes other than dynamic, frozen and kinematic are refused, by SetMode and by a saved state.
TEST_F(PhysicsEntityTest, UnknownModesAreRefused) {
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {}, eng::Mat3::Identity()));
  PhysXEntityState saved;
  ASSERT_TRUE(entity->GetState(saved));
  for (int mode : {-1, 3, 7, 1 << 30}) {
    SCOPED_TRACE(mode);
    entity->SetMode(mode);
    EXPECT_EQ(entity->GetMode(), kPhysXModeDynamic);
    EXPECT_TRUE(entity->IsOnDynamicList());
    EXPECT_FALSE(entity->GetActorBody(0)->isKinematicObject());
    PhysXEntityState state = saved;
    state.mode = mode;
    // A marker: 99 turning up in the entity afterwards would show that a refused state had been
    // written in part. The mode has to be checked before anything is taken over.
    state.wakeGrace = 99;
    EXPECT_FALSE(entity->SetState(state));
    EXPECT_EQ(entity->GetMode(), kPhysXModeDynamic);
    EXPECT_NE(entity->GetWakeGrace(), 99);
  }
}

// ---- saved state --------------------------------------------------------------------------

TEST_F(PhysicsEntityTest, StateRoundTrip) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = Ragdoll();
  model.animated = true;
  auto entity = MakeEntity();
  ASSERT_TRUE(entity->Setup(object, true, true, false, {0, 0, 90}, eng::Mat3::Identity()));
  ASSERT_EQ(entity->GetActorCount(), 2);
  RunFrames(*manager, 20, kPhysicsFixedStep);
  // Set after the last step, so no damping or joint changes it and exactly 0.5 should be read
  // back.
  entity->GetActorBody(1)->setAngularVelocity(btVector3(0.5f, 0, 0));

  PhysXEntityState state;
  ASSERT_TRUE(entity->GetState(state));
  EXPECT_EQ(state.mode, kPhysXModeDynamic);
  EXPECT_TRUE(state.skeletonMode);
  EXPECT_TRUE(state.active);
  ASSERT_EQ(state.actors.size(), 2u);
  const btVector3 origin = entity->GetActorBody(1)->getWorldTransform().getOrigin();
  // Saved positions are in game units, hence the factor of 50. Angular velocity has no length in
  // it and is saved unscaled.
  EXPECT_NEAR(state.actors[1].position.x, origin.x() * 50, 1e-3f);
  EXPECT_EQ(state.actors[1].position.w, 1.0f);
  EXPECT_NEAR(state.actors[1].angularVelocity.x, 0.5f, 1e-6f);
  EXPECT_EQ(state.actors[1].angularVelocity.w, 1.0f);

  // A second entity of the same definition takes the state over; a third saved body is ignored.
  FakeModel other = model;
  auto copy = std::make_unique<TvkPhysXEntity>(manager.get());
  copy->SetModel(&other);
  // Copying the model also copied its pointer to the first entity. Left as it was, the copy's
  // bones would be computed from the first entity's place and rotation.
  other.entity = copy.get();
  ASSERT_TRUE(copy->Setup(object, true, true, false, {500, 0, 90}, eng::Mat3::Identity()));
  // Puts the copy into another mode first, so that SetState itself has to make the bodies dynamic
  // and bring the entity back onto the list.
  copy->Deactivate();
  ASSERT_FALSE(copy->IsOnDynamicList());
  PhysXEntityState extended = state;
  // More saved bodies than the entity has: the extra one is passed over and the state is still
  // accepted.
  extended.actors.push_back(state.actors[0]);
  ASSERT_TRUE(copy->SetState(extended));
  PhysXEntityState restored;
  ASSERT_TRUE(copy->GetState(restored));
  ASSERT_EQ(restored.actors.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(restored.actors[i].position.x, state.actors[i].position.x, 1e-3f);
    EXPECT_NEAR(restored.actors[i].position.z, state.actors[i].position.z, 1e-3f);
    // A quaternion and its negative describe the same rotation, so only the size of w is compared
    // after the way through the body's matrix.
    EXPECT_NEAR(std::fabs(restored.actors[i].rotation.w), std::fabs(state.actors[i].rotation.w), 1e-5f);
    EXPECT_NEAR(restored.actors[i].linearVelocity.z, state.actors[i].linearVelocity.z, 1e-3f);
    EXPECT_NEAR(restored.actors[i].angularVelocity.x, state.actors[i].angularVelocity.x, 1e-5f);
  }
  EXPECT_EQ(restored.active, state.active);
  EXPECT_EQ(restored.wakeGrace, state.wakeGrace);
  EXPECT_EQ(restored.stillCount, state.stillCount);
  // The restored mode holds: dynamic bodies, on the dynamic list.
  EXPECT_EQ(copy->GetMode(), kPhysXModeDynamic);
  EXPECT_TRUE(copy->IsOnDynamicList());
  EXPECT_FALSE(copy->GetActorBody(0)->isKinematicObject());
  EXPECT_EQ(copy->GetFramesSinceActivation(), 0);

  // And the other way: a kinematic state leaves the list.
  PhysXEntityState kinematic = state;
  kinematic.mode = kPhysXModeKinematic;
  ASSERT_TRUE(entity->SetState(kinematic));
  EXPECT_FALSE(entity->IsOnDynamicList());
  EXPECT_TRUE(entity->GetActorBody(0)->isKinematicObject());

  // Numbers that are not finite are refused and change nothing.
  PhysXEntityState broken = state;
  // One bad number in one body is enough to refuse the whole state. Inside the solver a NaN would
  // spread to whatever the body touches.
  broken.actors[0].position.x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(copy->SetState(broken));
  EXPECT_EQ(copy->GetActorCount(), 2);

  // A state without bodies releases them.
  PhysXEntityState bare = state;
  // Unlike the refused state above this one is valid: it returns true and leaves the entity
  // without bodies.
  bare.actors.clear();
  ASSERT_TRUE(copy->SetState(bare));
  EXPECT_EQ(copy->GetActorCount(), 0);
  EXPECT_FALSE(copy->IsOnDynamicList());
  // The first entity was made kinematic further up and the copy has just lost its bodies, so
  // neither is on the list any more.
  EXPECT_EQ(manager->GetDynamicEntityCount(), 0);
}

// A state set and taken again before the bodies moved gives back the very numbers that were set
// (the scale and the quaternion's way through the body's matrix are not exact in the last
// bits), so that a loaded game saves the bytes it was loaded from; once a body moves, its own
// numbers are taken.
TEST_F(PhysicsEntityTest, AStateTakenBeforeTheBodiesMoveGivesBackTheNumbersSet) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  auto entity = MakeEntity(false);
  ASSERT_TRUE(entity->Setup(object, false, true, false, {0, 0, 100}, eng::Mat3::Identity()));
  // The second rotation has a squared length of 0.01 + 0.49 + 0.09 + 0.4096 = 0.9996, not quite
  // one. Normalising it on the way in or out would change its numbers, so it shows whether the
  // values set are really the ones returned.
  const struct {
    int mode;
    eng::Vec4 position;
    eng::Quaternion rotation;
    eng::Vec4 linear;
  } cases[] = {
      {kPhysXModeFrozen, {649.997802734375f, -2749.4970703125f, 1266.1602783203125f, 1.0f},
       {0.04113667458295822f, 8.98552025319077e-06f, -7.060099596856162e-05f, 0.9991534948348999f},
       {0.0f, 0.0f, 0.0f, 1.0f}},
      {kPhysXModeKinematic, {-630.8380126953125f, -2221.775146484375f, 1280.0164794921875f, 1.0f},
       {0.1f, -0.7f, 0.3f, 0.64f},
       {0.0f, 0.0f, 0.0f, 1.0f}},
      {kPhysXModeDynamic, {333.3f, 77.7f, 901.1f, 1.0f}, {0.0f, 0.0f, 0.3826834f, 0.9238795f}, {1.3f, -2.7f, 0.1f, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    PhysXEntityState state;
    ASSERT_TRUE(entity->GetState(state));
    state.mode = c.mode;
    // Set explicitly, so the state restored is an awake one whatever the entity was doing in the
    // round before.
    state.asleep = false;
    ASSERT_EQ(state.actors.size(), 1u);
    state.actors[0].position = c.position;
    state.actors[0].rotation = c.rotation;
    state.actors[0].linearVelocity = c.linear;
    ASSERT_TRUE(entity->SetState(state));
    PhysXEntityState taken;
    ASSERT_TRUE(entity->GetState(taken));
    ASSERT_EQ(taken.actors.size(), 1u);
    const PhysXActorState& body = taken.actors[0];
    for (int k = 0; k < 3; ++k) {
      // Walks x, y and z from the address of x. The comparison is exact, since a saved game must
      // come out byte for byte the same; a tolerance would hide what this test looks for.
      EXPECT_EQ((&body.position.x)[k], (&c.position.x)[k]) << "position " << k;
      EXPECT_EQ((&body.linearVelocity.x)[k], (&c.linear.x)[k]) << "velocity " << k;
    }
    EXPECT_EQ(body.rotation.x, c.rotation.x);
    EXPECT_EQ(body.rotation.y, c.rotation.y);
    EXPECT_EQ(body.rotation.z, c.rotation.z);
    // The sign is compared too, although the opposite quaternion would be the same rotation: the
    // saved bytes would differ.
    EXPECT_EQ(body.rotation.w, c.rotation.w);
  }
  // The dynamic body falls: the state is the body's own again.
  RunFrames(*manager, 10, kPhysicsFixedStep);
  PhysXEntityState fallen;
  ASSERT_TRUE(entity->GetState(fallen));
  const btRigidBody& body = *entity->GetActorBody(0);
  const eng::Vec3 origin = FromPhysics(body.getWorldTransform().getOrigin());
  // Exact again, but now against the body itself: after the steps the numbers set earlier no
  // longer apply, and the state must be converted from the body's transform.
  EXPECT_EQ(fallen.actors[0].position.z, origin.z);
  // The body began at 901.1, so it has to have dropped by more than 0.1; returning the number set
  // would fail here.
  EXPECT_LT(fallen.actors[0].position.z, 901.0f);
  EXPECT_EQ(fallen.actors[0].linearVelocity.z, FromPhysics(body.getLinearVelocity()).z);
}

// ---- pose written into the skeleton -------------------------------------------------------

TEST_F(PhysicsEntityTest, RagdollWritesBonesAndFollowsRoot) {
  auto ground = MakeGround(manager->GetWorld());
  PhysicsObject object = Ragdoll();
  model.animated = true;
  auto entity = MakeEntity();
  ASSERT_TRUE(entity->Setup(object, true, true, false, {0, 0, 90}, eng::Mat3::Identity()));
  ASSERT_TRUE(entity->IsSkeletonMode());
  RunFrames(*manager, 240, kPhysicsFixedStep);
  // Asked with count, because indexing the map with [] would add the missing entry and hide a bone
  // that was never written.
  ASSERT_EQ(model.translations.count(0), 1u);
  ASSERT_EQ(model.translations.count(1), 1u);
  // The root bone's custom translation stays the shape offset; the entity fell with it.
  EXPECT_NEAR(model.translations[0].z, entity->GetShapeOffset().z, 1e-2f);
  EXPECT_LT(entity->GetPosition().z, 40.0f);
  const btVector3 root = entity->GetActorBody(0)->getWorldTransform().getOrigin() * kPhysicsInvScale;
  // The entity is placed so that its root bone, at the constant offset, meets the root body. With
  // an offset of 10 and the body at 35, the entity would be at 25.
  EXPECT_NEAR(entity->GetPosition().z + entity->GetShapeOffset().z, root.z(), 1e-2f);

  // Translate moves bodies and bones.
  const eng::Vec3 before = model.translations[1];
  const btVector3 bodyBefore = entity->GetActorBody(1)->getWorldTransform().getOrigin();
  entity->Translate({0, 50, 0});
  EXPECT_NEAR(model.translations[1].y, before.y + 50, 1e-3f);
  // 50 game units are 1 physics unit. Bones and bodies must move by the same distance, or the next
  // write-back would pull the figure apart from its bodies.
  EXPECT_NEAR(entity->GetActorBody(1)->getWorldTransform().getOrigin().y(), bodyBefore.y() + 1, 1e-5f);
}

}  // namespace

// ---- on a worker thread -------------------------------------------------------------------

namespace {

std::vector<ContactMessage> gThreadedReceived;
void ReceiveThreaded(const ContactMessage* message) { gThreadedReceived.push_back(*message); }

TEST(PhysicsEntityThreaded, FallsAndReportsAfterTheWait) {
  // Declared before the manager that uses it. The inner block ends the entity and the ground while
  // the manager still exists, and the manager is then released ahead of the pool.
  eng::ThreadPool pool(1);
  auto manager = std::make_unique<PhysicsManager>(&pool);
  ASSERT_TRUE(manager->IsThreaded());
  {
    auto ground = MakeGround(manager->GetWorld());
    PhysicsObject object = DynamicObject();
    AddBody(object, "box", kPhysicsGeomBox, 10);
    TvkPhysXEntity entity(manager.get());
    ASSERT_TRUE(entity.Setup(object, false, true, false, {0, 0, 60}, eng::Mat3::Identity()));
    entity.SetContactCallback(true, &ReceiveThreaded, -1.0f);
    gThreadedReceived.clear();
    for (int i = 0; i < 120; ++i) {
      manager->ScheduleTask(kPhysicsFixedStep);
      // Stays true until WaitForTask. Between the two calls the world belongs to the worker, so
      // the entity is only read after the loop.
      ASSERT_TRUE(manager->IsStepRunning());
      manager->WaitForTask();
    }
    EXPECT_NEAR(entity.GetPosition().z, 10.0f, 1.5f);
    // One update for each wait, as without a worker: the pose is written back once a step, not
    // once for each query.
    EXPECT_EQ(entity.GetFramesSinceActivation(), 120);
    EXPECT_GE(gThreadedReceived.size(), 1u);
  }
  EXPECT_EQ(manager->GetDynamicEntityCount(), 0);
  manager.reset();
}

}  // namespace

// ---- the world is the worker's while a step runs --------------------------------------------

#ifndef NDEBUG
namespace {

// Schedules a step without waiting for it and checks that each call touching the bodies stops with
// an assertion. After the wait the same calls are made for real, which shows that it was the
// running step that stopped them. The check relies on assert, so the test exists only in builds
// without NDEBUG.
TEST(PhysicsEntityDeathTest, BodyCallsAssertWhileTheWorkerSteps) {
  // In this style gtest starts the test program anew for each death check instead of only forking.
  // A fork copies just the calling thread, which would leave the child without the pool's worker.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void(TvkPhysXEntity&)> call;
  };
  // Used twice, first inside EXPECT_DEATH and then directly, so each call must also be valid on an
  // entity that the calls before it have changed.
  const Case cases[] = {
      {"AddForce", [](TvkPhysXEntity& e) { e.AddForce({0, 0, 10}, 0); }},
      {"AddForceAtPos", [](TvkPhysXEntity& e) { e.AddForceAtPos(0, {0, 0, 0}, {0, 0, 10}, 0); }},
      {"ApplyBuoyancy", [](TvkPhysXEntity& e) { e.ApplyBuoyancy(1, 0); }},
      {"SetContactCallback", [](TvkPhysXEntity& e) { e.SetContactCallback(true, nullptr, -1); }},
      {"GetState", [](TvkPhysXEntity& e) { PhysXEntityState s; e.GetState(s); }},
      {"SetState", [](TvkPhysXEntity& e) { e.SetState(PhysXEntityState{}); }},
      {"SetMode", [](TvkPhysXEntity& e) { e.SetMode(kPhysXModeKinematic); }},
      {"PutToSleep", [](TvkPhysXEntity& e) { e.PutToSleep(); }},
      {"SetPosition", [](TvkPhysXEntity& e) { e.SetPosition({0, 0, 100}); }},
      {"ReleaseActors", [](TvkPhysXEntity& e) { e.ReleaseActors(); }},
  };
  eng::ThreadPool pool(1);
  PhysicsManager manager(&pool);
  PhysicsObject object = DynamicObject();
  AddBody(object, "box", kPhysicsGeomBox, 10);
  TvkPhysXEntity entity(&manager);
  ASSERT_TRUE(entity.Setup(object, false, true, false, {0, 0, 60}, eng::Mat3::Identity()));
  // Left without a wait until the loop is over, so that each call meets a world that is in use.
  manager.ScheduleTask(kPhysicsFixedStep);
  ASSERT_TRUE(manager.IsStepRunning());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call runs and aborts in a child process, so the entity here is not changed by it and
    // serves the next case as it is. The text has to match the assertion's message, so that an
    // abort for some other reason does not pass.
    EXPECT_DEATH(c.call(entity), "in use by a running step");
  }
  manager.WaitForTask();
  // Once the step has been waited for, the same calls go through.
  for (const Case& c : cases) c.call(entity);
}

}  // namespace
#endif
