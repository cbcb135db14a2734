// Decals in a window on a virtual display (ctest starts this program under zun_xvfb_run): a
// scene with the ground of a height map that steps up by 192 units, a road arrow laid across
// the step and an oil stain on the low ground, projected onto the physics ground and drawn by
// the decal display over the terrain through the renderer's decals hook. The picture is saved
// beside the test's build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "engine/render/image.h"
#include "game/actors/decal.h"
#include "game/actors/decal_display.h"
#include "game/actors/tga_image_cache.h"
#include "game/scene/escene.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr float kLow = -782.0f;          // world height of the samples of 20000
constexpr float kHigh = -782.0f + 192.0f;  // 3000 steps of 0.064 higher

class DecalRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    PhysicsManager::CreateInstance();
    ASSERT_NE(PhysicsManager::GetInstance(), nullptr);
    TgaImageCache::Create();
    EDecal::RegisterClass();
    scene = std::make_unique<EScene>(false);
    host = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, false, PhysicsManager::GetInstance());
    display = std::make_unique<DecalDisplay>(&app.GetCallbacks().OnRenderHook);
  }

  void TearDown() override {
    display.reset();
    scene.reset();
    host.reset();
    if (TgaImageCache* cache = TgaImageCache::Get()) cache->Clear();
    TgaImageCache::Destroy();
    PhysicsManager::DestroyInstance();
    CloseWindow();
  }

  eng::Image GameFrame() {
    host->Update(&app.GetMainContext());
    host->FinishFrame();
    return Frame();
  }

  float PhysicsGround(float x, float y) {
    PhysicsRayHit hit;
    if (!PhysicsManager::GetInstance()->RayCast({x, y, 5000.0f}, {x, y, -5000.0f}, hit)) return -1.0e9f;
    return hit.position.z;
  }

  // A decal made by the scene, textured from the generated data, placed and projected.
  EDecal* Place(const std::string& texture, float width, float height, float angle, const eng::Vec4& at) {
    auto* decal = dynamic_cast<EDecal*>(scene->CreateDecal());
    if (decal == nullptr) return nullptr;
    const std::string file = rendertest::BuildMedia() + "Textures/Decals/" + texture;
    decal->SetTexture(BLWString(FSWideFromNative(file.c_str()).c_str()));
    decal->SetWidth(width);
    decal->SetHeight(height);
    decal->SetAngle(angle);
    decal->SetPosition(at);
    return decal->BuildMesh() ? decal : nullptr;
  }

  static int Brightness(const eng::Color& c) { return c.r + c.g + c.b; }

  FSDeviceLocal local;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<TerrainHost> host;
  std::unique_ptr<DecalDisplay> display;
};

TEST_F(DecalRender, ADecalOverSteppedGroundFollowsTheStep) {
  // Heights: low for x up to 0, high from the next lattice line (x = 128) on.
  const int n = 257;
  std::vector<uint16_t> heights(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) heights[static_cast<size_t>(r * n + c)] = c > 128 ? 23000 : 20000;
  host->SetMap(heights, n, n, u"");  // no floor file: the default ground texture
  ASSERT_NEAR(PhysicsGround(-600, 0), kLow, 1.0f);
  ASSERT_NEAR(PhysicsGround(600, 0), kHigh, 1.0f);

  // The arrow turned a quarter, so that it points to -x with its shaft over the step; the stain
  // on the low ground beside it.
  EDecal* arrow = Place("roadarrow_c.tga", 600, 1200, 3.141f / 2.0f, {0, 0, kLow, 1});
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetColorImage()->width, 64);
  EDecal* stain = Place("oilstain_c.tga", 500, 500, 0.3f, {-500, -700, kLow, 1});
  ASSERT_NE(stain, nullptr);
  // Every vertex lies 8 above the physics ground under it.
  for (const DecalVertex& v : arrow->GetVertices()) {
    const float x = v.position.x, y = v.position.y;
    EXPECT_NEAR(v.position.z + kLow, PhysicsGround(x, y) + 8.0f, 0.5f) << x << "," << y;
  }

  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.3f, 0.5f, -0.8f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  const eng::Vec3 eye{-900, -1700, kHigh + 1300};
  const eng::Vec3 at{0, -150, kLow};
  app.GetMainCamera().Set(eng::LookAtRotation(at - eye), eye);
  GameFrame();
  const eng::Image image = GameFrame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/decal_step.png"));
  EXPECT_EQ(display->GetStats().decalsDrawn, 2);

  // The arrow's shaft shows bright on both levels, brighter than the bare ground beside it; the
  // stain shows darker than the ground around it.
  auto pixel = [&](float x, float y, float z) {
    int px = 0, py = 0;
    Project({x, y, z}, px, py);
    EXPECT_TRUE(px >= 0 && py >= 0 && px < kWidth && py < kHeight) << x << "," << y;
    return image.GetPixel(std::clamp(px, 0, kWidth - 1), std::clamp(py, 0, kHeight - 1));
  };
  const int highShaft = Brightness(pixel(400, 0, kHigh + 8));
  const int highGround = Brightness(pixel(400, 450, kHigh));
  const int lowShaft = Brightness(pixel(-60, 0, kLow + 8));
  const int lowGround = Brightness(pixel(-60, 450, kLow));
  EXPECT_GT(highShaft, highGround + 60) << "see " << ZUN_TEST_OUTPUT "/decal_step.png";
  EXPECT_GT(lowShaft, lowGround + 60) << "see " << ZUN_TEST_OUTPUT "/decal_step.png";
  const int stainMiddle = Brightness(pixel(-500, -700, kLow + 8));
  const int stainBeside = Brightness(pixel(-850, -700, kLow));
  EXPECT_LT(stainMiddle + 60, stainBeside) << "see " << ZUN_TEST_OUTPUT "/decal_step.png";
}

}  // namespace
