// A camera flight in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): the scene camera drives the main camera and flies from where it stands over the
// sample map's ground through the camera points "flyover1" to "flyover4", as a mission's
// cut-scene does. At each point the picture is saved (camera_flight_1.png ... _4.png) and shows
// the view from there: the camera stands on the curve near the point and looks at the look
// target's curve, and the main camera shows the ground ahead of it in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/game/scene/sample_ground.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrameTime = 1.0f / 30.0f;

// The application as the scene sees it, with a steady frame time so that every run flies alike.
class SteadyFrames final : public SceneApplication {
 public:
  float GetFrameTime() const override { return kFrameTime; }
};

struct FlightPoint {
  eng::Vec3 position;
  eng::Vec3 angles;  // yaw, pitch, roll in degrees
};

// Over the sample map, each looking down at the ground from another side.
const FlightPoint kPoints[] = {
    {{-3000.0f, -3000.0f, 2200.0f}, {45.0f, 35.0f, 0.0f}},
    {{500.0f, -3800.0f, 1800.0f}, {100.0f, 30.0f, 0.0f}},
    {{3500.0f, -500.0f, 2000.0f}, {160.0f, 35.0f, 0.0f}},
    {{1500.0f, 3000.0f, 2600.0f}, {250.0f, 45.0f, 0.0f}},
};

class CameraFlightRender : public scenetest::SampleGroundWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenGround(kWidth, kHeight));
    SetSceneApplication(&frames);
    LightGround();
    // The scene camera drives the application's main camera, as the program's wiring has it.
    ESceneCamera::SetEngineCamera(&app.GetMainCamera());
    scene = std::make_unique<EScene>(false);
    scene->mCamera->SetActive(true);
  }

  void TearDown() override {
    if (scene) scene->mCamera->SetActive(false);
    scene.reset();
    ESceneCamera::SetEngineCamera(nullptr);
    SetSceneApplication(nullptr);
    CloseGround();
  }

  // Where the view along `forward` from `eye` meets the ground; false when it does not.
  bool GroundAlong(const eng::Vec3& eye, const eng::Vec3& forward, eng::Vec3& ground) {
    PhysicsRayHit hit;
    if (!physics->RayCast(eye, eye + forward * 20000.0f, hit)) return false;
    ground = Xyz(hit.position);
    return true;
  }

  SteadyFrames frames;
  std::unique_ptr<EScene> scene;
};

TEST_F(CameraFlightRender, TheViewFollowsTheCurveThroughFourCameraPoints) {
  ESceneCamera* camera = scene->mCamera;
  camera->SetPosition(-6000.0f, -6000.0f, 3000.0f);
  camera->SetOrientation(45.0f, 30.0f, 0.0f);
  for (int i = 0; i < 4; ++i) {
    const FlightPoint& p = kPoints[i];
    scene->AddCameraPoint(BLString::FromFormat("flyover%d", i + 1),
                          {p.position.x, p.position.y, p.position.z, 1.0f}, {p.angles.x, p.angles.y, p.angles.z, 1.0f});
  }
  scene->StartCameraFlight("flyover", 3000.0f, 3000.0f);
  ASSERT_TRUE(scene->IsCameraFlightRunning());
  const ERouterPath& path = scene->mFlightPath;
  ASSERT_EQ(path.GetNodeCount(), 9);  // the camera and four points

  // Where along the path each point is passed: the nearest of fine samples.
  float at[4] = {};
  for (int i = 0; i < 4; ++i) {
    float best = 1e30f;
    for (float d = 0.0f; d <= path.GetLength(); d += 5.0f) {
      const float gap = (Xyz(path.GetPositionAt(d)) - kPoints[i].position).Length();
      if (gap < best) {
        best = gap;
        at[i] = d;
      }
    }
  }
  at[3] = path.GetLength();

  std::vector<eng::Image> pictures;
  int steps = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("camera point " + std::to_string(i + 1));
    // The flight plays frame by frame, as the frame loop runs it, up to the point.
    while (scene->IsCameraFlightRunning() && scene->mFlightDistance + 3000.0f * kFrameTime <= at[i] && steps < 5000) {
      scene->UpdateCameraMoves();
      ++steps;
    }
    ASSERT_TRUE(scene->IsCameraFlightRunning());
    const eng::Image picture = GroundPicture();
    const std::string name = "camera_flight_" + std::to_string(i + 1) + ".png";
    EXPECT_TRUE(picture.SavePng(std::string(ZUN_TEST_OUTPUT) + "/" + name));

    // The main camera is the scene camera, on the curve near the point.
    const eng::Vec3 eye = camera->GetPositionRef();
    EXPECT_LT((app.GetMainCamera().GetPosition() - eye).Length(), 1e-2f);
    // The curve rounds each inner point within a quarter of the change of its handles.
    EXPECT_LT((eye - kPoints[i].position).Length(), 700.0f) << "see " << name;
    EXPECT_LT((eye - Xyz(path.GetPositionAt(scene->mFlightDistance))).Length(), 1.0f);
    // It looks at the look target's curve, which runs from each point's view to the next at the
    // ratio of the two curves' lengths; the main camera turns with it, so the ground ahead of the
    // scene camera shows in the middle of the picture.
    const eng::Vec3 forward = camera->GetRotationMatrix().Column(0);
    const eng::Vec3 target = Xyz(scene->mFlightTargetPath.GetPositionAt(scene->mFlightTargetDistance));
    EXPECT_GT(forward.Dot((target - eye).Normalized()), 0.9999f);
    eng::Vec3 ground;
    ASSERT_TRUE(GroundAlong(eye, forward, ground)) << "see " << name;
    int x = 0, y = 0;
    Project(ground, x, y);
    EXPECT_LE(std::abs(x - kWidth / 2), 2) << "see " << name;
    EXPECT_LE(std::abs(y - kHeight / 2), 2) << "see " << name;
    const eng::Color middle = picture.GetPixel(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(middle.b > middle.g && middle.b > middle.r) << "sky in the middle of " << name;
    for (const eng::Image& earlier : pictures)
      EXPECT_GT(testsupport::ChangedShare(earlier, picture, 12), 0.3) << name << " shows an earlier view";
    pictures.push_back(picture);
  }

  // The flight ends just past the last point and leaves the camera there.
  while (scene->IsCameraFlightRunning() && steps < 5000) {
    scene->UpdateCameraMoves();
    ++steps;
  }
  EXPECT_FALSE(scene->IsCameraFlightRunning());
  EXPECT_LT((camera->GetPositionRef() - kPoints[3].position).Length(), 1.0f);
}

}  // namespace
