// A skinned figure of our generated test models falls as a ragdoll onto the ground, in a window
// on a virtual display (ctest starts this program under zun_xvfb_run). The physics entity writes
// custom bone transforms into the model entity that draws the figure. The first
// and the last frame are saved as "ragdoll_start.png" and "ragdoll.png" in the test's build folder.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "physics/bullet_convert.h"
#include "physics/physics_entity.h"
#include "physics/physics_entity_model.h"
#include "physics/physics_object.h"
#include "tests/physics/physics_test_support.h"
#include "tests/render/render_test_support.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A body per joint of the figure: a box around the part of the mesh the joint moves, given in
// the joint's frame (the file's axes: x the figure's left, y up, z its front).
struct PartBox {
  const char* joint;
  int parent;  // body index
  float lo[3], hi[3];  // model file space
  float at[3];         // the joint's place
};

const PartBox kParts[] = {
    {"hips", -1, {-11, 40, -6}, {11, 48, 6}, {0, 48, 0}},
    {"spine", 0, {-11, 48, -6}, {11, 58, 6}, {0, 56, 0}},
    {"chest", 1, {-13, 58, -7}, {13, 77, 7}, {0, 68, 0}},
    {"head", 2, {-6, 82, -6.5f}, {6, 96, 6.5f}, {0, 82, 0}},
    {"upperarm.l", 2, {13, 60, -3.5f}, {19, 77, 3.5f}, {16, 75, 0}},
    {"forearm.l", 4, {13.5f, 44, -3}, {18.5f, 60, 3}, {16, 60, 0}},
    {"upperarm.r", 2, {-19, 60, -3.5f}, {-13, 77, 3.5f}, {-16, 75, 0}},
    {"forearm.r", 6, {-18.5f, 44, -3}, {-13.5f, 60, 3}, {-16, 60, 0}},
    {"thigh.l", 0, {2, 25, -4.5f}, {11, 47, 4.5f}, {6.5f, 46, 0}},
    {"shin.l", 8, {2.5f, 0.5f, -4}, {10.5f, 25, 4}, {6.5f, 25, 0}},
    {"thigh.r", 0, {-11, 25, -4.5f}, {-2, 47, 4.5f}, {-6.5f, 46, 0}},
    {"shin.r", 10, {-10.5f, 0.5f, -4}, {-2.5f, 25, 4}, {-6.5f, 25, 0}},
};

PhysicsObject FigureDefinition() {
  PhysicsObject object;
  object.isStatic = false;
  object.enabled = true;
  for (const PartBox& part : kParts) {
    PhysicsBody& body = *object.AddBody();
    body.name = part.joint;
    auto geom = std::make_unique<PhysicsGeom>();
    geom->geomClass = kPhysicsGeomBox;
    geom->mass = 5.0f;
    geom->size = {part.hi[0] - part.lo[0], part.hi[1] - part.lo[1], part.hi[2] - part.lo[2], 1};
    geom->position = {(part.lo[0] + part.hi[0]) / 2 - part.at[0], (part.lo[1] + part.hi[1]) / 2 - part.at[1],
                      (part.lo[2] + part.hi[2]) / 2 - part.at[2], 1};
    body.geoms.push_back(std::move(geom));
    body.mass = 5.0f;
  }
  // Joints from each child to its parent, hinges about the figure's left axis.
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    if (kParts[i].parent < 0) continue;
    auto joint = std::make_unique<PhysicsJoint>();
    joint->jointClass = kPhysicsJointHinge;
    joint->otherBody = static_cast<int>(i);
    joint->axis = {0, 1, 0, 1};
    object.bodies[static_cast<std::size_t>(kParts[i].parent)]->joints.push_back(std::move(joint));
  }
  return object;
}

// The physics entity's view of a model entity, without a window: a model of one skinned
// triangle on a two-joint chain and one static triangle.
TEST(ModelEntityPhysicsModel, GivesTheRestPoseMeshAndBonesInTheFramesSpace) {
  auto model = std::make_shared<eng::Model>();
  model->SetName("models/chain.MODEL");
  eng::Skeleton& skeleton = model->GetSkeleton();
  skeleton.root = eng::Mat4::FromRotationTranslation(eng::RotationZ(1.57079633f), {});
  skeleton.joints.resize(2);
  skeleton.joints[0].name = "base";
  skeleton.joints[1].name = "top";
  skeleton.joints[1].parent = 0;
  skeleton.joints[1].rest.translation = {0, 0, 10};
  skeleton.joints[1].inverseBind = eng::Mat4::FromRotationTranslation({}, {0, 0, -10});
  eng::MeshData skinned;
  skinned.skinned = true;
  for (const eng::Vec3& p : {eng::Vec3{1, 0, 0}, eng::Vec3{0, 1, 0}, eng::Vec3{0, 0, 1}}) {
    eng::Vertex v;
    v.position = p + eng::Vec3{0, 0, 10};
    v.joints[0] = 1;
    v.weights[0] = 1.0f;
    skinned.vertices.push_back(v);
  }
  skinned.indices = {0, 1, 2};
  eng::MeshData plain = skinned;
  plain.skinned = false;
  model->GetMeshes() = {skinned, plain};

  eng::RenderWorld world;
  eng::ModelEntity drawn(world);
  drawn.SetModel(model);
  drawn.SetScale(2.0f);
  eng::Entity frame;
  frame.SetPosition({100, 0, 0});
  frame.SetRotationMatrix(eng::RotationZ(1.57079633f));
  ModelEntityPhysicsModel view(drawn, &frame);

  EXPECT_TRUE(view.HasSkeleton());
  EXPECT_TRUE(view.HasAnimationResult());
  EXPECT_EQ(view.GetBoneIndexByName("top"), 1);
  EXPECT_EQ(view.GetBoneIndexByName("tip"), -1);
  EXPECT_EQ(view.GetScaling(), (eng::Vec3{2, 2, 2}));

  // Skinned vertices come in the rest pose in model space (turned by the root), plain ones as
  // they are; the second mesh's indices follow the first's vertices.
  const char* name = nullptr;
  const float* vertices = nullptr;
  const uint32_t* indices = nullptr;
  uint32_t vertexCount = 0, indexCount = 0;
  ASSERT_TRUE(view.GetMesh(name, vertices, vertexCount, indices, indexCount));
  EXPECT_STREQ(name, "models/chain.MODEL");
  ASSERT_EQ(vertexCount, 6u);
  ASSERT_EQ(indexCount, 6u);
  EXPECT_EQ(indices[3], 3u);
  EXPECT_EQ(indices[5], 5u);
  EXPECT_NEAR(vertices[0], 0.0f, 1e-4f);  // (1, 0, 10) turned a quarter about z
  EXPECT_NEAR(vertices[1], 1.0f, 1e-4f);
  EXPECT_NEAR(vertices[2], 10.0f, 1e-4f);
  EXPECT_NEAR(vertices[9], 1.0f, 1e-4f);
  EXPECT_NEAR(vertices[11], 10.0f, 1e-4f);

  // Bones in the world: the frame's place and turn, the model entity's scale.
  eng::Vec3 at;
  eng::Mat3 turn;
  view.GetBoneWorldTransform(1, at, turn);
  EXPECT_NEAR(at.x, 100.0f, 1e-3f);
  EXPECT_NEAR(at.z, 20.0f, 1e-3f);
  const eng::Mat3 expected = eng::RotationZ(3.14159265f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(turn.m[i], expected.m[i], 1e-4f);

  // Custom transforms reach the model entity and move the bone.
  view.SetCustomBoneTranslation(1, {0, 0, 30}, kBoneModifyFlags);
  view.SetCustomBoneRotation(1, eng::Quaternion{}, kBoneModifyFlags);
  EXPECT_EQ(drawn.GetCustomBoneTranslation(1), (eng::Vec3{0, 0, 30}));
  EXPECT_EQ(view.GetCustomBoneTranslation(1), (eng::Vec3{0, 0, 30}));
  EXPECT_EQ(view.GetCustomBoneRotation(1).w, 1.0f);
  view.GetBoneWorldTransform(1, at, turn);
  EXPECT_NEAR(at.z, 60.0f, 1e-3f);
  view.SetResultFlag(true);
  EXPECT_TRUE(drawn.GetResultFlag());

  view.FollowFrame();
  EXPECT_EQ(drawn.GetPosition(), frame.GetPosition());

  // A model without triangles has no mesh to cook.
  drawn.SetModel(std::make_shared<eng::Model>());
  EXPECT_FALSE(view.GetMesh(name, vertices, vertexCount, indices, indexCount));
  EXPECT_FALSE(view.HasSkeleton());
}

class RagdollWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(kWidth, kHeight);
    start_shadowdetail.SetInt(2);
  }

  void TearDown() override {
    entities.clear();
    CloseWindow();
  }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  }

  eng::ModelEntity* Add(const char* model, const eng::Vec3& at) {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(eng::LoadModel(std::string("models/testscene/") + model + ".MODEL"));
    entity->SetPosition(at);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }

  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

TEST_F(RagdollWindow, FigureFallsAndLiesOnTheGround) {
  Start();
  Add("ground", {0, 0, 0});
  eng::ModelEntity* figure = Add("figure", {0, 0, 0});
  ASSERT_TRUE(figure->HasMesh());
  ASSERT_TRUE(figure->GetModel()->IsSkinned());

  PhysicsManager manager(nullptr);
  auto ground = physicstest::MakeGround(manager.GetWorld());
  TvkPhysXEntity ragdoll(&manager);
  // Standing a little above the ground and leaning forwards, so that it topples.
  const eng::Vec3 start{0, 0, 2};
  const eng::Mat3 lean = eng::RotationY(0.25f);
  ragdoll.eng::Entity::SetPosition(start);
  ragdoll.eng::Entity::SetRotationMatrix(lean);
  // The figure is drawn where the physics entity stands and poses from its custom bones alone:
  // no clip plays.
  ModelEntityPhysicsModel adapter(*figure, &ragdoll);
  adapter.FollowFrame();
  ragdoll.SetModel(&adapter);
  ASSERT_FALSE(figure->IsAnimated());
  const PhysicsObject definition = FigureDefinition();
  ASSERT_TRUE(ragdoll.Setup(definition, true, true, false, start, lean));
  ASSERT_TRUE(ragdoll.IsSkeletonMode());
  ASSERT_EQ(ragdoll.GetActorCount(), static_cast<int>(std::size(kParts)));
  EXPECT_FALSE(ragdoll.IsBoneBindingFailed());
  EXPECT_EQ(ragdoll.GetJointCount(), static_cast<int>(std::size(kParts)) - 1);
  const int head = adapter.GetBoneIndexByName("head");
  eng::Vec3 headStart;
  eng::Mat3 unused;
  adapter.GetBoneWorldTransform(head, headStart, unused);
  EXPECT_GT(headStart.z, 75.0f);

  const eng::Vec3 eye{-150, -130, 80};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{20, 0, 10} - eye), eye);
  eng::Image image;
  for (int frame = 0; frame < 240; ++frame) {
    manager.ScheduleTask(kPhysicsFixedStep);
    manager.WaitForTask();
    adapter.FollowFrame();
    if (frame % 20 == 0 || frame == 239) image = Frame();
    if (frame == 0) {
      EXPECT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/ragdoll_start.png"));
    }
  }
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/ragdoll.png"));
  EXPECT_TRUE(figure->HasCustomBoneTransforms());

  // Lying: the head is down near the ground, and every body rests on it.
  eng::Vec3 headEnd;
  adapter.GetBoneWorldTransform(head, headEnd, unused);
  EXPECT_LT(headEnd.z, 25.0f);
  for (int i = 0; i < ragdoll.GetActorCount(); ++i) {
    const btVector3 at = ragdoll.GetActorBody(i)->getWorldTransform().getOrigin() * kPhysicsInvScale;
    EXPECT_LT(at.z(), 30.0f) << ragdoll.GetActorName(i);
    EXPECT_GT(at.z(), -1.0f) << ragdoll.GetActorName(i);
  }
  // The figure's suit shows where the chest lies.
  const int chest = adapter.GetBoneIndexByName("chest");
  eng::Vec3 chestAt;
  adapter.GetBoneWorldTransform(chest, chestAt, unused);
  int cx = 0, cy = 0;
  Project(chestAt, cx, cy);
  int suit = 0;
  for (int y = cy - 12; y <= cy + 12; ++y)
    for (int x = cx - 12; x <= cx + 12; ++x) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const eng::Color c = image.GetPixel(x, y);
      if (c.r > 60 && c.r > c.g * 1.6f && c.r > c.b * 1.6f) ++suit;
    }
  EXPECT_GT(suit, 20) << "see " << ZUN_TEST_OUTPUT "/ragdoll.png";
}

}  // namespace
