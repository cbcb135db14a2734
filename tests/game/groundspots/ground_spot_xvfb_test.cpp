// Ground spots in a window on a virtual display (ctest starts this program under zun_xvfb_run):
// a scene over sloping terrain whose grid traces the physics ground, with a pool of blood, a
// burned patch, a trail of footprints and a pair of tyre tracks, drawn by the scene's mesh
// batcher through the renderer's world mesh pass with the game's "dirtspot" technique and the
// generated textures, loaded the way the game loads them. The picture is saved beside the test's
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/texture.h"
#include "game/actors/ground_spot.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/physics_ray_caster.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class GroundSpotWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseInstalledWindow("zun-groundspots", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    PhysicsManager::CreateInstance();
    ASSERT_NE(PhysicsManager::GetInstance(), nullptr);
    world_ = AddWorldPass();
    scene_ = std::make_unique<EScene>(false);
    scene_->mMeshBatcher->SetEnabled(true);
    caster_ = std::make_unique<PhysicsGridRayCaster>(PhysicsManager::GetInstance());
    scene_->mGrid.SetRayCaster(caster_.get());
    host_ = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, false, PhysicsManager::GetInstance());
  }

  void TearDown() override {
    scene_.reset();
    host_.reset();
    caster_.reset();
    PhysicsManager::DestroyInstance();
    CloseInstalledWindow();
  }

  eng::Image GameFrame() {
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    host_->Update(&app.GetMainContext());
    host_->FinishFrame();
    return Frame();
  }

  eng::Color Pixel(const eng::Image& image, const eng::Vec3& at) {
    int x = 0, y = 0;
    Project(at, x, y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kWidth && y < kHeight) << at.x << "," << at.y;
    return image.GetPixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  }

  static int Brightness(const eng::Color& c) { return c.r + c.g + c.b; }

  eng::MeshObjectPass* world_ = nullptr;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PhysicsGridRayCaster> caster_;
  std::unique_ptr<TerrainHost> host_;
};

TEST_F(GroundSpotWindow, BloodBurnedGroundFootprintsAndTyreTracksLieOnTheTerrain) {
  // Terrain rising towards +x, 12.8 units per lattice line of 128.
  const int n = 257;
  std::vector<uint16_t> heights(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) heights[static_cast<size_t>(r * n + c)] = static_cast<uint16_t>(20000 + 200 * c);
  host_->SetMap(heights, n, n, u"");  // no floor file: the default ground texture
  const float ground0 = scene_->mGrid.GetTerrainHeight(0, 0);
  ASSERT_GT(ground0, -700.0f) << "the grid does not see the physics terrain";

  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.3f, 0.5f, -0.8f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  const eng::Vec3 eye{-500, -1500, ground0 + 1100};
  const eng::Vec3 at{0, -150, ground0};
  app.GetMainCamera().Set(eng::LookAtRotation(at - eye), eye);
  GameFrame();
  const eng::Image plain = GameFrame();

  // The spots, listed in the scene as the game lists them.
  auto* blood = new EBloodSpot();
  blood->Init(nullptr, -300, 0, ground0 + 10, 1, 40, 60, true);
  blood->mAlpha = 1.0f;
  scene_->AddSpot(blood);
  auto* burned = new EDirtSpot();
  burned->Init(nullptr, 300, 150, ground0 + 10, 1, 140, 60);
  scene_->mDirtSpots.AddTail(burned);
  for (int k = 0; k < 7; ++k) {
    const float x0 = -450.0f + 128.0f * static_cast<float>(k);
    auto* print = new TrackMark();
    print->Init({x0, -380, ground0, 1}, {x0 + 128, -380, ground0, 1}, 26, "footsteps.dds", k % 2 == 1, 60);
    scene_->mPrints.AddTail(print);
    for (float y : {-560.0f, -640.0f}) {
      auto* tyre = new TrackMark();
      tyre->Init({x0, y, ground0, 1}, {x0 + 128, y, ground0, 1}, 22, "skidmarks.dds", false, 60);
      scene_->mPrints.AddTail(tyre);
    }
  }
  scene_->Update();  // one frame of the spots' own update
  GameFrame();
  const eng::Image shot = GameFrame();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/ground_spots.png"));

  // One draw per texture: the blood, the burned patch, the footprints and the tyre tracks.
  EXPECT_EQ(scene_->mMeshBatcher->GetBatchCount(), 4);
  EXPECT_EQ(world_->GetDrawnCount(), 4);
  const MeshBatch* prints = scene_->mMeshBatcher->FindBatch("footsteps.dds");
  ASSERT_NE(prints, nullptr);
  ASSERT_NE(prints->meshBuffer->GetChannelTexture(0), nullptr);
  EXPECT_EQ(prints->meshBuffer->GetChannelTexture(0)->GetWidth(), 64) << "footsteps.dds was not found";
  ASSERT_NE(prints->meshBuffer->GetDefaultTechnique(), nullptr) << "no dirtspot technique";

  // Every spot lies on the sloping terrain: its vertices sit on the traced ground plus the lift.
  const float slope = (scene_->mGrid.GetTerrainHeight(512, 0) - scene_->mGrid.GetTerrainHeight(-512, 0)) / 1024.0f;
  EXPECT_GT(slope, 0.05f);

  const std::string see = std::string("see ") + ZUN_TEST_OUTPUT "/ground_spots.png";
  auto ground = [&](float x, float y) { return eng::Vec3{x, y, scene_->mGrid.GetTerrainHeight(x, y)}; };
  // The blood is red where the ground was not.
  const eng::Color bloodNow = Pixel(shot, ground(-300, 0));
  const eng::Color bloodBefore = Pixel(plain, ground(-300, 0));
  EXPECT_GT(bloodNow.r - (bloodNow.g + bloodNow.b) / 2, bloodBefore.r - (bloodBefore.g + bloodBefore.b) / 2 + 20) << see;
  // The burned patch, the footprints and the tyre tracks darken the ground.
  EXPECT_LT(Brightness(Pixel(shot, ground(300, 150))) + 60, Brightness(Pixel(plain, ground(300, 150)))) << see;
  // The most a trail darkens the ground across its width, in the middle of its length.
  auto darkening = [&](float y, float halfWidth) {
    int most = 0;
    for (float x = -100; x <= 100; x += 8)
      for (float dy = -halfWidth; dy <= halfWidth; dy += 2)
        most = std::max(most, Brightness(Pixel(plain, ground(x, y + dy))) - Brightness(Pixel(shot, ground(x, y + dy))));
    return most;
  };
  EXPECT_GT(darkening(-380, 26), 40) << "footprints; " << see;
  EXPECT_GT(darkening(-560, 22), 40) << "tyre tracks; " << see;
  // Beside the spots the ground is as it was.
  const int besideNow = Brightness(Pixel(shot, ground(-300, 250)));
  const int besideBefore = Brightness(Pixel(plain, ground(-300, 250)));
  EXPECT_LT(std::abs(besideNow - besideBefore), 12) << see;
}

}  // namespace
