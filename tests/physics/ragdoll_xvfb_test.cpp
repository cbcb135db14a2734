// A skinned figure of our generated test models falls as a ragdoll onto the ground, in a window
// on a virtual display (ctest starts this program under xvfb-run). The physics entity writes
// custom bone transforms; a small adapter turns them into the pose the renderer draws. The first
// and the last frame are saved as "ragdoll_start.png" and "ragdoll.png" in the test's build folder.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "physics/bullet_convert.h"
#include "physics/physics_entity.h"
#include "physics/physics_object.h"
#include "tests/physics/physics_test_support.h"
#include "tests/render/render_test_support.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

eng::Quaternion QuaternionOf(const eng::Mat3& m) {
  btQuaternion q;
  ToBullet(m).getRotation(q);
  return {q.x(), q.y(), q.z(), q.w()};
}

// Couples the physics entity to a model entity that draws the figure. The model entity has no
// custom bone transforms of its own, so the adapter keeps them (in the physics entity's space)
// and plays them as a one-key clip "ragdoll" that it adds to the model.
class RagdollModelAdapter : public PhysicsEntityModel {
 public:
  RagdollModelAdapter(eng::ModelEntity& drawn, const eng::Entity& driver) : mDrawn(drawn), mDriver(driver) {
    eng::Model& model = *drawn.GetModel();
    const eng::Skeleton& skeleton = model.GetSkeleton();
    skeleton.GetRestPose(mRest);
    eng::AnimationClip clip;
    clip.name = "ragdoll";
    for (int j = 0; j < skeleton.GetJointCount(); ++j) {
      eng::AnimationChannel translation;
      translation.joint = j;
      translation.path = eng::AnimationChannel::Path::Translation;
      translation.interpolation = eng::AnimationChannel::Interpolation::Step;
      translation.times = {0.0f};
      translation.values.assign(3, 0.0f);
      clip.channels.push_back(translation);
      eng::AnimationChannel rotation = translation;
      rotation.path = eng::AnimationChannel::Path::Rotation;
      rotation.values = {0, 0, 0, 1};
      clip.channels.push_back(rotation);
    }
    model.GetAnimations().push_back(std::move(clip));
    mDrawn.SetAnimation("ragdoll", false);
    mDrawn.SetAlwaysAnimate(true);
    Publish();
  }

  bool HasSkeleton() const override { return mDrawn.GetModel()->IsSkinned(); }
  int GetBoneIndexByName(const char* name) const override { return Skeleton().FindJoint(name); }
  bool GetMesh(const char*&, const float*&, uint32_t&, const uint32_t*&, uint32_t&) const override { return false; }
  eng::Vec3 GetScaling() const override { return {1, 1, 1}; }
  bool HasAnimationResult() const override { return true; }
  void GetBoneWorldTransform(int bone, eng::Vec3& position, eng::Mat3& rotation) const override {
    const eng::Mat4 world = eng::Mat4::FromRotationTranslation(mDriver.GetRotationMatrix(), mDriver.GetPosition()) *
                            ObjectMatrices()[static_cast<std::size_t>(bone)];
    position = world.Translation();
    rotation = world.Rotation();
  }
  eng::Vec3 GetCustomBoneTranslation(int bone) const override {
    const auto it = mTranslations.find(bone);
    return it != mTranslations.end() ? it->second : eng::Vec3{};
  }
  void SetCustomBoneTranslation(int bone, const eng::Vec3& translation, int) override {
    mTranslations[bone] = translation;
  }
  eng::Quaternion GetCustomBoneRotation(int bone) const override {
    const auto it = mRotations.find(bone);
    return it != mRotations.end() ? it->second : eng::Quaternion{};
  }
  void SetCustomBoneRotation(int bone, const eng::Quaternion& rotation, int) override { mRotations[bone] = rotation; }
  void SetResultFlag(bool) override {}

  // Places the drawn entity on the driver and turns the custom transforms into its pose.
  void Publish() {
    mDrawn.SetPosition(mDriver.GetPosition());
    mDrawn.SetRotationMatrix(mDriver.GetRotationMatrix());
    const std::vector<eng::Mat4> objects = ObjectMatrices();
    const eng::Skeleton& skeleton = Skeleton();
    eng::AnimationClip& clip = mDrawn.GetModel()->GetAnimations().back();
    for (int j = 0; j < skeleton.GetJointCount(); ++j) {
      const int parent = skeleton.joints[static_cast<std::size_t>(j)].parent;
      const eng::Mat4 above = parent >= 0 ? objects[static_cast<std::size_t>(parent)] : skeleton.root;
      const eng::Mat4 local = eng::Inverse(above) * objects[static_cast<std::size_t>(j)];
      const eng::Vec3 t = local.Translation();
      const eng::Quaternion q = QuaternionOf(local.Rotation());
      clip.channels[static_cast<std::size_t>(j) * 2].values = {t.x, t.y, t.z};
      clip.channels[static_cast<std::size_t>(j) * 2 + 1].values = {q.x, q.y, q.z, q.w};
    }
    mDrawn.AdvanceAnimation(0.0f);
  }

 private:
  const eng::Skeleton& Skeleton() const { return mDrawn.GetModel()->GetSkeleton(); }

  // Every joint in the driver's space: its custom transform, else its rest pose below its parent.
  std::vector<eng::Mat4> ObjectMatrices() const {
    const eng::Skeleton& skeleton = Skeleton();
    std::vector<eng::Mat4> out(skeleton.joints.size());
    for (std::size_t j = 0; j < out.size(); ++j) {
      const auto t = mTranslations.find(static_cast<int>(j));
      if (t != mTranslations.end()) {
        out[j] = eng::Mat4::FromRotationTranslation(GetCustomBoneRotation(static_cast<int>(j)).ToMatrix(), t->second);
        continue;
      }
      const int parent = skeleton.joints[j].parent;
      out[j] = (parent >= 0 ? out[static_cast<std::size_t>(parent)] : skeleton.root) * mRest[j].ToMatrix();
    }
    return out;
  }

  eng::ModelEntity& mDrawn;
  const eng::Entity& mDriver;
  std::vector<eng::JointPose> mRest;
  std::map<int, eng::Vec3> mTranslations;
  std::map<int, eng::Quaternion> mRotations;
};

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

class RagdollWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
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
  RagdollModelAdapter adapter(*figure, ragdoll);
  ragdoll.SetModel(&adapter);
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
    adapter.Publish();
    if (frame % 20 == 0 || frame == 239) image = Frame();
    if (frame == 0) {
      EXPECT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/ragdoll_start.png"));
    }
  }
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/ragdoll.png"));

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
