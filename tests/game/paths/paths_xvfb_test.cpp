// Map paths in a running game on a virtual display (ctest starts this test under zun_xvfb_run):
// with zq_showpaths set and a game session, the scene's frame draws a looped path and an open
// one, each with its centre line and the curved route paths of both lanes. The scene camera
// looks down on them; the screenshot stays in the test's build folder as paths.png. A program
// starts once per process, so this is one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "app/utility_engine.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "game/actors/path.h"
#include "game/routefinder/router_path.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class Playing : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
};

// The route paths' colour when not highlighted: (160, 160, 60).
bool IsOlive(const eng::Color& c) { return c.r > 110 && c.g > 110 && c.b < 100 && c.r - c.b > 50; }
// The centre line: grey at a third of full opacity, so the ground shows through; over the
// bluish ground it takes away some blue.
bool IsFaintGrey(const eng::Color& c, const eng::Color& ground) {
  return !IsOlive(c) && ground.b - c.b >= 8 && std::abs(c.r - ground.r) < 40;
}

template <class Test>
bool NearPixel(const eng::Image& picture, float fx, float fy, int radius, Test test) {
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  for (int y = std::max(0, y0 - radius); y <= std::min(picture.GetHeight() - 1, y0 + radius); ++y)
    for (int x = std::max(0, x0 - radius); x <= std::min(picture.GetWidth() - 1, x0 + radius); ++x)
      if (test(picture.GetPixel(x, y))) return true;
  return false;
}

EPath* MakePath(EScene& scene, const char16_t* name, const std::vector<eng::Vec3>& points, int32_t type) {
  auto* path = dynamic_cast<EPath*>(scene.CreatePath());
  if (path == nullptr) return nullptr;
  path->SetName(name);
  path->mPoints.mRecordUndo = false;
  for (const eng::Vec3& p : points) path->mPoints.AddPoint(p, false);
  path->mPoints.mClosed = type == EPath::kLoop;
  path->SetType(type);  // widths of 200 everywhere
  return path;
}

TEST(PathsInAGame, ZqShowpathsDrawsCentreLinesAndBothLanesRoutePaths) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWidth, kHeight));

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
  ASSERT_TRUE(eng::RenderDevice::IsAvailable());
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  // A running game session, as the frame loop and the scene see it.
  Playing session;
  SetSceneGameSession(&session);
  GetAppHooks().game.exists = [] { return true; };
  zq_showpaths.SetBool(true);

  const float ground = scene->mGrid.GetGroundHeight({0, 0, 32000});
  const float z = ground + 20.0f;
  EPath* loop = MakePath(*scene, u"Harbour loop",
                         {{-1800, -900, z}, {-400, -900, z}, {-400, 700, z}, {-1200, 1100, z}, {-1800, 500, z}},
                         EPath::kLoop);
  EPath* open = MakePath(*scene, u"Escape road", {{300, -1000, z}, {1500, -600, z}, {900, 300, z}, {1700, 1100, z}},
                         EPath::kForward);
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(open, nullptr);

  // Looking down on both from the south.
  ESceneCamera* camera = scene->mCamera;
  ASSERT_NE(camera, nullptr);
  camera->SetActive(true);
  const eng::Vec3 at{-50, 100, ground};
  const eng::Vec3 eye{-50, -2300, ground + 4200};
  camera->SetPosition(eye);
  camera->SetRotationMatrix(eng::LookAtRotation(at - eye));

  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());

  // Where the lines should be: the centre lines' segment middles and samples along each lane's
  // route path, as the screen shows them.
  struct Mark {
    float x, y;
    bool centre;
  };
  std::vector<Mark> marks;
  for (EPath* path : {loop, open}) {
    const int n = path->mPoints.GetPointCount();
    const int segments = path->mType == EPath::kLoop ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
      const eng::Vec3 a = path->mPoints.GetPoint(i)->Position();
      const eng::Vec3 b = path->mPoints.GetPoint((i + 1) % n)->Position();
      float x = 0, y = 0;
      if (MainViewProject((a + b) * 0.5f, x, y)) marks.push_back({x, y, true});
    }
    for (int lane : {EPath::kForwardLane, EPath::kReverseLane}) {
      ERouterPath route;
      path->GetRoutePath(route, lane);
      EXPECT_GT(route.GetNodeCount(), 3);
      for (float d = 75.0f; d < route.GetLength(); d += 400.0f) {
        const eng::Vec4 p = route.GetPositionAt(d);
        float x = 0, y = 0;
        if (MainViewProject({p.x, p.y, p.z}, x, y)) marks.push_back({x, y, false});
      }
    }
  }
  app.Shutdown();
  SetSceneGameSession(nullptr);

  eng::Image picture;
  std::string error;
  const std::filesystem::path keep = std::filesystem::path(ZUN_TEST_OUTPUT) / "paths.png";
  ASSERT_TRUE(apptest::LoadScreenshot(home, keep, picture, error)) << error;
  ASSERT_EQ(picture.GetWidth(), kWidth);

  // The ground colour in a corner far from the paths.
  const eng::Color background = picture.GetPixel(10, kHeight - 10);
  int centres = 0, centresSeen = 0, samples = 0, samplesSeen = 0;
  for (const Mark& m : marks) {
    if (m.x < 4 || m.y < 4 || m.x > kWidth - 5 || m.y > kHeight - 5) continue;
    if (m.centre) {
      ++centres;
      centresSeen += NearPixel(picture, m.x, m.y, 2, [&](const eng::Color& c) { return IsFaintGrey(c, background); });
    } else {
      ++samples;
      samplesSeen += NearPixel(picture, m.x, m.y, 2, IsOlive);
    }
  }
  EXPECT_GE(centres, 8);
  EXPECT_GE(samples, 30);
  EXPECT_GE(centresSeen, centres * 3 / 4) << "see " << ZUN_TEST_OUTPUT "/paths.png";
  EXPECT_GE(samplesSeen, samples * 9 / 10) << "see " << ZUN_TEST_OUTPUT "/paths.png";
}

}  // namespace
