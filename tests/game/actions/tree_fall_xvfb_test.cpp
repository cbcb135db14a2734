// A sawn tree falling in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), from the bundled prototypes, the picture saved beside the test's build folder as
// "tree_fall.png": at three quarters of the fall time the tree of "Trees/tree01.zqp" leans towards
// its fall direction about its foot, the log of "Trees/log01.zqp" is made when the fall starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/actions/technical_actions.h"
#include "game/objects/object.h"
#include "game/actions/action_cvars.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kTreeFallWidth = 800;
constexpr int kTreeFallHeight = 480;

class TreeFallWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-tree-fall", kTreeFallWidth, kTreeFallHeight));
    EObject::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }
};

TEST_F(TreeFallWindow, AtThreeQuartersOfTheFallTheTreeLeansTowardsItsDirection) {
  // Looking north at the tree from the south; it falls east (+x), across the picture.
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1900, 500}, {150, 0, 250}));
  auto* tree = PlaceNew<EObject>("mod:Prototypes/Objects/Trees/tree01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(tree, nullptr);
  if (tree == nullptr) return;
  const float height = tree->GetBoxMax().z - tree->GetBoxMin().z;
  ASSERT_GE(height, technical_actions::kFallingTreeHeight) << "the bundled tree is tall enough to fall";
  const eng::Image standing = DrawScene(0.0f);

  auto* fall = tree->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{1.0f, 0.0f, 0.0f});
  ASSERT_NE(fall, nullptr);
  if (fall == nullptr) return;
  const float duration = zq_chop_time.GetFloat();
  const int ticks = static_cast<int>(std::lround(duration * 0.75f / session_.GetTickLength()));
  for (int tick = 0; tick < ticks; ++tick) {
    session_.time += session_.GetTickLength();
    tree->TickActions();
  }
  ASSERT_TRUE(tree->IsCurrentAction(EActionTreeChopped::kClassName));
  EXPECT_NEAR(fall->GetTimer() / duration, 0.75f, 0.02f);
  // (timer / T)^4 of a right angle (28.5 degrees at three quarters), the top towards +x.
  const eng::Vec3 up = tree->mRotation * eng::Vec3{0.0f, 0.0f, 1.0f};
  const float lean = std::acos(std::clamp(up.z, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
  EXPECT_NEAR(lean, std::pow(fall->GetTimer() / duration, 4.0f) * 90.0f, 0.2f);
  EXPECT_GT(up.x, 0.4f);
  EGenericObject* log = scene_->FindGenericObject(fall->GetLogId());
  ASSERT_NE(log, nullptr) << "the log is made when the fall starts";

  const eng::Image leaning = DrawScene(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/tree_fall.png";
  ASSERT_TRUE(leaning.SavePng(file));
  const std::string see = "see " + file;
  // The crown has left the space above the foot for the space beyond it, on the fall side.
  const float top = tree->GetBoxMin().z + height;
  EXPECT_GT(ChangedBetween(standing, leaning, {-60.0f, 0.0f, top * 0.95f}, {60.0f, 0.0f, top * 0.7f}), 150) << see;
  const float reach = height * std::sin(lean * 3.14159265f / 180.0f);
  EXPECT_GT(ChangedBetween(standing, leaning, {reach * 0.6f, 0.0f, top * 0.85f}, {reach * 1.1f, 0.0f, top * 0.55f}), 150)
      << see;
}

}  // namespace
