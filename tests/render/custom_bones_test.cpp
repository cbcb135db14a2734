// Custom bone transforms of model entities: they replace (or add to) the clip's pose of their
// bone, the bone's children follow, the skinning uses them, and clearing brings the clip back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"

namespace {

constexpr float kQuarter = 1.57079633f;

void ExpectMatrixNear(const eng::Mat4& actual, const eng::Mat4& expected, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << what << " element " << i;
}

eng::Mat4 Frame(const eng::Mat3& rotation, const eng::Vec3& at) { return eng::Mat4::FromRotationTranslation(rotation, at); }

// A chain of three joints standing up (0 at the origin, 1 and 2 each 10 higher) and a sibling
// (3) of joint 1 to the side. The model's "bend" clip turns joint 1 a quarter about x.
std::shared_ptr<eng::Model> ChainModel() {
  auto model = std::make_shared<eng::Model>();
  eng::Skeleton& skeleton = model->GetSkeleton();
  const struct {
    const char* name;
    int parent;
    eng::Vec3 offset;
  } joints[] = {{"base", -1, {0, 0, 0}}, {"middle", 0, {0, 0, 10}}, {"tip", 1, {0, 0, 10}}, {"side", 0, {5, 0, 0}}};
  for (const auto& j : joints) {
    eng::Joint joint;
    joint.name = j.name;
    joint.parent = j.parent;
    joint.rest.translation = j.offset;
    skeleton.joints.push_back(joint);
  }
  std::vector<eng::Mat4> rest;
  std::vector<eng::JointPose> pose;
  skeleton.GetRestPose(pose);
  skeleton.ComputeJointMatrices(pose, rest);
  for (std::size_t i = 0; i < rest.size(); ++i) skeleton.joints[i].inverseBind = eng::Inverse(rest[i]);

  eng::AnimationClip bend;
  bend.name = "bend";
  bend.duration = 1.0f;
  eng::AnimationChannel channel;
  channel.joint = 1;
  channel.path = eng::AnimationChannel::Path::Rotation;
  channel.times = {0.0f};
  const eng::Quaternion q = eng::Quaternion::FromAxisAngle({1, 0, 0}, kQuarter);
  channel.values = {q.x, q.y, q.z, q.w};
  bend.channels.push_back(channel);
  model->GetAnimations().push_back(bend);
  return model;
}

class CustomBones : public ::testing::Test {
 protected:
  void SetUp() override {
    entity.SetModel(ChainModel());
    ASSERT_TRUE(entity.SetAnimation("bend"));
    for (int j = 0; j < 4; ++j) clipPose.push_back(entity.GetBoneModelMatrix(j));
    clipSkinning = entity.GetSkinningMatrices();
  }

  eng::RenderWorld world;
  eng::ModelEntity entity{world};
  std::vector<eng::Mat4> clipPose;
  std::vector<eng::Mat4> clipSkinning;
};

TEST_F(CustomBones, TheClipPoseComesFirst) {
  ASSERT_TRUE(entity.HasSkeletalResult());
  // Joint 1 is turned a quarter about x, so the tip lies 10 along -y from it.
  ExpectMatrixNear(clipPose[1], Frame(eng::RotationX(kQuarter), {0, 0, 10}), "middle");
  EXPECT_NEAR(clipPose[2].Translation().y, -10.0f, 1e-4f);
  EXPECT_NEAR(clipPose[2].Translation().z, 10.0f, 1e-4f);
}

TEST_F(CustomBones, ReplaceInModelSpaceMovesTheBoneAndItsChildrenUntilCleared) {
  const eng::Quaternion turn = eng::Quaternion::FromAxisAngle({0, 0, 1}, kQuarter);
  const int flags = eng::kBoneModifyReplace | eng::kBoneModifyObjectSpace;
  ASSERT_TRUE(entity.SetCustomBoneTranslation(1, {3, 4, 5}, flags));
  ASSERT_TRUE(entity.SetCustomBoneRotation(1, turn, flags));
  EXPECT_TRUE(entity.HasCustomBoneTransforms());
  EXPECT_EQ(entity.GetCustomBoneTranslation(1), (eng::Vec3{3, 4, 5}));
  EXPECT_EQ(entity.GetCustomBoneRotation(1).z, turn.z);

  const eng::Mat4 middle = Frame(eng::RotationZ(kQuarter), {3, 4, 5});
  ExpectMatrixNear(entity.GetBoneModelMatrix(1), middle, "middle");
  // The tip follows its parent: 10 along the parent's z.
  ExpectMatrixNear(entity.GetBoneModelMatrix(2), middle * Frame({}, {0, 0, 10}), "tip");
  // The base and the sibling keep the clip's pose.
  ExpectMatrixNear(entity.GetBoneModelMatrix(0), clipPose[0], "base");
  ExpectMatrixNear(entity.GetBoneModelMatrix(3), clipPose[3], "side");
  // The skinning uses the custom frame with the bone's inverse bind matrix.
  const std::vector<eng::Mat4>& skinning = entity.GetSkinningMatrices();
  ASSERT_EQ(skinning.size(), 4u);
  ExpectMatrixNear(skinning[1], middle * entity.GetModel()->GetSkeleton().joints[1].inverseBind, "skinning middle");
  ExpectMatrixNear(skinning[3], clipSkinning[3], "skinning side");

  entity.ClearCustomBoneTransforms();
  EXPECT_FALSE(entity.HasCustomBoneTransforms());
  EXPECT_EQ(entity.GetCustomBoneTranslation(1), eng::Vec3{});
  for (int j = 0; j < 4; ++j) {
    ExpectMatrixNear(entity.GetBoneModelMatrix(j), clipPose[static_cast<std::size_t>(j)], "cleared");
    ExpectMatrixNear(entity.GetSkinningMatrices()[static_cast<std::size_t>(j)], clipSkinning[static_cast<std::size_t>(j)],
                     "cleared skinning");
  }
}

TEST_F(CustomBones, FlagsChooseReplaceOrAddInModelOrParentSpace) {
  // Joint 1 in the clip: turned a quarter about x, 10 above the base. The base is turned a
  // quarter about z first, so parent space and model space differ.
  ASSERT_TRUE(entity.SetCustomBoneRotation(0, eng::Quaternion::FromAxisAngle({0, 0, 1}, kQuarter),
                                           eng::kBoneModifyReplace | eng::kBoneModifyObjectSpace));
  const eng::Mat3 base = eng::RotationZ(kQuarter);
  const eng::Mat3 clip = eng::RotationX(kQuarter);
  const eng::Mat3 extra = eng::RotationY(kQuarter);
  const eng::Quaternion extraQ = eng::Quaternion::FromAxisAngle({0, 1, 0}, kQuarter);
  const eng::Vec3 shift{1, 2, 3};
  const struct {
    const char* name;
    int flags;
    eng::Mat4 expected;
  } cases[] = {
      {"replace, model space", eng::kBoneModifyReplace | eng::kBoneModifyObjectSpace, Frame(extra, shift)},
      {"replace, parent space", eng::kBoneModifyReplace, Frame(base * extra, base * shift)},
      {"add, model space", eng::kBoneModifyObjectSpace, Frame(extra * base * clip, eng::Vec3{0, 0, 10} + shift)},
      {"add, parent space", 0, Frame(base * extra * clip, base * (eng::Vec3{0, 0, 10} + shift))},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(entity.SetCustomBoneTranslation(1, shift, c.flags));
    ASSERT_TRUE(entity.SetCustomBoneRotation(1, extraQ, c.flags));
    ExpectMatrixNear(entity.GetBoneModelMatrix(1), c.expected, c.name);
    ExpectMatrixNear(entity.GetBoneModelMatrix(2), c.expected * Frame({}, {0, 0, 10}), c.name);
  }
}

TEST_F(CustomBones, OnlyTheGivenPartIsReplaced) {
  const int flags = eng::kBoneModifyReplace | eng::kBoneModifyObjectSpace;
  ASSERT_TRUE(entity.SetCustomBoneTranslation(1, {7, 0, 0}, flags));
  // The clip's turn stays with the new place.
  ExpectMatrixNear(entity.GetBoneModelMatrix(1), Frame(eng::RotationX(kQuarter), {7, 0, 0}), "translation only");
  EXPECT_EQ(entity.GetCustomBoneRotation(1).w, 1.0f);
  entity.ClearCustomBoneTransforms();
  ASSERT_TRUE(entity.SetCustomBoneRotation(1, eng::Quaternion{}, flags));
  ExpectMatrixNear(entity.GetBoneModelMatrix(1), Frame({}, {0, 0, 10}), "rotation only");
}

TEST_F(CustomBones, BonesOutsideTheSkeletonAreRefusedAndANewModelDropsTheValues) {
  const int flags = eng::kBoneModifyReplace | eng::kBoneModifyObjectSpace;
  for (int bone : {-1, 4, 1000}) {
    EXPECT_FALSE(entity.SetCustomBoneTranslation(bone, {1, 1, 1}, flags)) << bone;
    EXPECT_FALSE(entity.SetCustomBoneRotation(bone, eng::Quaternion{1, 0, 0, 0}, flags)) << bone;
    EXPECT_EQ(entity.GetCustomBoneTranslation(bone), eng::Vec3{}) << bone;
    EXPECT_EQ(entity.GetCustomBoneRotation(bone).w, 1.0f) << bone;
    ExpectMatrixNear(entity.GetBoneModelMatrix(bone), eng::Mat4::Identity(), "outside");
  }
  EXPECT_FALSE(entity.HasCustomBoneTransforms());

  ASSERT_TRUE(entity.SetCustomBoneTranslation(2, {1, 1, 1}, flags));
  entity.SetModel(ChainModel());
  EXPECT_FALSE(entity.HasCustomBoneTransforms());
  EXPECT_EQ(entity.GetCustomBoneTranslation(2), eng::Vec3{});

  // A model without a skeleton has no pose to change.
  entity.SetModel(std::make_shared<eng::Model>());
  EXPECT_FALSE(entity.HasSkeletalResult());
  EXPECT_FALSE(entity.SetCustomBoneTranslation(0, {1, 1, 1}, flags));
  EXPECT_TRUE(entity.GetSkinningMatrices().empty());

  entity.SetResultFlag(true);
  EXPECT_TRUE(entity.GetResultFlag());
  entity.SetResultFlag(false);
  EXPECT_FALSE(entity.GetResultFlag());
}

}  // namespace
