// Particle scaling through the handle in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): the game starts with the default map, two fire-signal smokes (a particle
// prototype) stand side by side in view, and one of them is scaled with ScaleParticleSize(3). Its
// layers then hold three times the sizes they were loaded with, and its smoke covers far more of
// the picture than before, while the unscaled one stays about as it was. The pictures are kept as
// "handle_particles_before.png" and "handle_particles_scaled.png" in the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kSmokeShotWidth = 800;
constexpr int kSmokeShotHeight = 600;
// Every frame is this much game time (ZUN_FRAME_STEP), so the smokes are as old on any machine
// when the pictures are taken: the smoke's particles live 6 s (one more at most), so after
// kSmokeSettleFrames the plume is whole, and after as many again every particle of the scaled one
// was born scaled.
constexpr const char* kSmokeFrameStep = "0.25";
constexpr int kSmokeSettleFrames = 32;  // 8 s

// Pixels of a picture half (0 left, 1 right) that differ clearly from the empty view.
int CountSmokeChanges(const eng::Image& empty, const eng::Image& picture, int half) {
  const int w = picture.GetWidth() / 2;
  int count = 0;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = half * w; x < (half + 1) * w; ++x) {
      const eng::Color a = empty.GetPixel(x, y);
      const eng::Color b = picture.GetPixel(x, y);
      const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      if (d > 45) ++count;
    }
  }
  return count;
}

void RunSmokeFrames(GameApp& app, int frames) {
  for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(app.Run());
}

TEST(HandleParticlesWindow, AScaledSmokeGrowsBesideAnUnscaledOne) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kSmokeShotWidth, kSmokeShotHeight));

  setenv("ZUN_FRAME_STEP", kSmokeFrameStep, 1);
  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  unsetenv("ZUN_FRAME_STEP");
  ASSERT_TRUE(started) << app.GetLastError();
  // The frames while the smokes grow are undrawn but one in twenty; the pictures' are drawn.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  Prototype* smoke = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/Objects/Effects/firesignal.zqp"));
  ASSERT_NE(smoke, nullptr);
  ASSERT_TRUE(smoke->mIsParticle);

  // The camera looks across open ground; the smokes stand left and right of the view's middle.
  ESceneCamera* camera = scene->mCamera;
  ASSERT_NE(camera, nullptr);
  camera->SetOrientation(90.0f, 15.0f, 0.0f);
  const eng::Vec3 target{600.0f, 1400.0f, 0.0f};
  camera->SetPosition(target - camera->GetRotationMatrix().Column(0) * 2000.0f + eng::Vec3{0.0f, 0.0f, 300.0f});
  RunSmokeFrames(app, 5);
  eng::Image empty;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "handle_particles_empty.png", empty, error)) << error;

  const eng::Vec3 side = camera->GetRotationMatrix().Column(1);
  EGenericObject* smokes[2] = {};
  for (int i = 0; i < 2; ++i) {
    smokes[i] = static_cast<EGenericObject*>(scene->AddObjectFromPrototype(smoke, -1));
    ASSERT_NE(smokes[i], nullptr);
    smokes[i]->mPosition = target + side * (i == 0 ? 450.0f : -450.0f);
    smokes[i]->PushTransform();
    ASSERT_NE(smokes[i]->GetParticleEffect(), nullptr) << "the smoke has no effect";
  }
  GenericObject scaled(smokes[0]);
  GenericObject plain(smokes[1]);
  ASSERT_TRUE(scaled.IsValid());
  RunSmokeFrames(app, kSmokeSettleFrames);
  eng::Image before;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "handle_particles_before.png", before, error)) << error;

  const float loadedStart = smokes[0]->GetParticleEffect()->GetLayer(0)->GetDescriptor().mSizeStart;
  scaled.ScaleParticleSize(3.0f);
  EXPECT_FLOAT_EQ(smokes[0]->GetParticleEffect()->GetLayer(0)->GetDescriptor().mSizeStart, loadedStart * 3.0f);
  EXPECT_FLOAT_EQ(smokes[1]->GetParticleEffect()->GetLayer(0)->GetDescriptor().mSizeStart, loadedStart);
  RunSmokeFrames(app, kSmokeSettleFrames);
  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "handle_particles_scaled.png", after, error)) << error;

  // Whichever half shows the scaled smoke grows much more than the other.
  const float growth[2] = {(CountSmokeChanges(empty, after, 0) + 1.0f) / (CountSmokeChanges(empty, before, 0) + 1.0f),
                           (CountSmokeChanges(empty, after, 1) + 1.0f) / (CountSmokeChanges(empty, before, 1) + 1.0f)};
  EXPECT_GT(CountSmokeChanges(empty, before, 0) + CountSmokeChanges(empty, before, 1), 200) << "no smoke in view";
  EXPECT_GT(std::max(growth[0], growth[1]), 1.5f * std::min(growth[0], growth[1]))
      << "growth left " << growth[0] << ", right " << growth[1];
  app.Shutdown();
}

}  // namespace
