// The scenario runner's builder scenes on the map tool's test maps (the installation beside the
// runner's bin/ mounted first): a unit that moves takes its route finder shapes along, so that
// an object target made afterwards (a pursuit's target) aims at where the unit stands now.
#include "tools/rfscenario/rfscenario_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "game/objects/generic_object.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_target.h"
#include "tools/rfscenario/rfscenario_media.h"

namespace {

float Horizontal(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct MovedUnit {
  const char* name;
  rfscenario::Mover mover;
};
void PrintTo(const MovedUnit& unit, std::ostream* out) { *out << unit.name; }

// The installation mounted as the scenario runner mounts it; the scene goes before it.
void StartBuilderSceneMedia(rfscenario::InstalledMedia& media) {
  std::string error;
  ASSERT_TRUE(media.Start(error, ZUN_RUNNER_BIN)) << error;
}

class BuilderSceneMove : public ::testing::TestWithParam<MovedUnit> {};

TEST_P(BuilderSceneMove, AMovedUnitsShapesAndTargetFollowIt) {
  rfscenario::InstalledMedia media;
  ASSERT_NO_FATAL_FAILURE(StartBuilderSceneMedia(media));
  rfscenario::BuilderScene scene;
  ASSERT_TRUE(scene.Build("rf_town")) << scene.GetError();
  EGenericObject* unit = scene.AddUnit(GetParam().mover);
  ASSERT_NE(unit, nullptr);
  if (unit == nullptr) {
    return;
  }
  const eng::Vec3 placed{-1300.0f, -1300.0f, 0.0f};
  const eng::Vec3 driven{1300.0f, -1300.0f, 0.0f};
  unit->SetTransform(placed, eng::Mat3::Identity());
  // Driven along the south lane by movement steps, as the path-following action moves it.
  for (int step = 1; step <= 26; ++step) {
    const eng::Vec3 at = placed + (driven - placed) * (static_cast<float>(step) / 26.0f);
    unit->MoveStep(at, eng::Mat3::Identity(), false);
  }
  const ShapeList* shapes = scene.GetFinder().GetObjectShapes(unit);
  ASSERT_NE(shapes, nullptr);
  if (shapes != nullptr) {
    ASSERT_FALSE(shapes->empty());
    for (const auto& shape : *shapes) {
      const ECollisionBox* box = shape->AsBox();
      ASSERT_NE(box, nullptr);
      if (box != nullptr) {
        EXPECT_LT(Horizontal(box->GetBox().GetCentre(), driven), 1.0f) << "the shape stayed where the unit was placed";
      }
    }
  }
  // A helicopter 3000 west of the car's end point is led to within the target's reach of it.
  const EObjectTarget target(*unit, 300.0f - unit->GetRadius2D(), 0.8f);
  const eng::Vec4 from{driven.x - 3000.0f, driven.y, 1000.0f, 1.0f};
  const eng::Vec4 approach = target.GetApproachPoint(from, 50.0f);
  EXPECT_LT(Horizontal({approach.x, approach.y, 0.0f}, driven), 400.0f)
      << "approach at " << approach.x << " " << approach.y;
}

INSTANTIATE_TEST_SUITE_P(Units, BuilderSceneMove,
                         ::testing::Values(MovedUnit{"car", rfscenario::Mover::kCar}, MovedUnit{"truck", rfscenario::Mover::kTruck},
                                           MovedUnit{"helicopter", rfscenario::Mover::kHelicopter}),
                         [](const ::testing::TestParamInfo<MovedUnit>& unit) { return unit.param.name; });

// The layout's own boxes keep the pose they were built with (a turned box stays turned).
TEST(BuilderScene, LayoutBoxesKeepTheirBuiltPose) {
  rfscenario::InstalledMedia media;
  ASSERT_NO_FATAL_FAILURE(StartBuilderSceneMedia(media));
  rfscenario::BuilderScene scene;
  ASSERT_TRUE(scene.Build("rf_field")) << scene.GetError();
  // The field's boxes are turned at random; each box shape's rotation is not the identity for most.
  int turned = 0;
  for (int32_t id = 1000; id < 1060; ++id) {
    const ShapeList* shapes = scene.GetFinder().GetEnvironment().GetObjectShapes(id);
    ASSERT_NE(shapes, nullptr);
    if (shapes == nullptr) {
      continue;
    }
    for (const auto& shape : *shapes) {
      const ECollisionBox* box = shape->AsBox();
      if (box != nullptr && std::fabs(box->GetBox().GetRotation().m[0] - 1.0f) > 1.0e-3f) ++turned;
    }
  }
  EXPECT_GT(turned, 30);
}

}  // namespace
