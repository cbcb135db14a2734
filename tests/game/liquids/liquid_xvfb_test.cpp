// Liquids in a window on a virtual display (ctest starts this program under zun_xvfb_run): a
// scene over physics terrain with a lake whose border fades into the ground and a river
// crossing it, drawn by the renderer's world mesh pass with the game's "liquid" technique and
// the generated water and sky textures, loaded the way the game loads them. The picture is saved
// beside the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/actors/liquid.h"
#include "game/scene/escene.h"
#include "game/scene/physics_ray_caster.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// The main camera's position and frame time as the game's application answers them.
class WindowApplication : public SceneApplication {
 public:
  explicit WindowApplication(EngineApp& app) : mApp(app) {}
  float GetFrameTime() const override { return 1.0f / 30.0f; }
  bool GetMainView(SceneMainView& view) const override {
    view.position = mApp.GetMainCamera().GetPosition();
    return true;
  }

 private:
  EngineApp& mApp;
};

class LiquidWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseInstalledWindow("zun-liquids", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    PhysicsManager::CreateInstance();
    ASSERT_NE(PhysicsManager::GetInstance(), nullptr);
    world_ = AddWorldPass();
    application_ = std::make_unique<WindowApplication>(app);
    SetSceneApplication(application_.get());
    scene_ = std::make_unique<EScene>(false);
    caster_ = std::make_unique<PhysicsGridRayCaster>(PhysicsManager::GetInstance());
    scene_->mGrid.SetRayCaster(caster_.get());
    host_ = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, false, PhysicsManager::GetInstance());
  }

  void TearDown() override {
    scene_.reset();
    SetSceneApplication(nullptr);
    host_.reset();
    caster_.reset();
    PhysicsManager::DestroyInstance();
    CloseInstalledWindow();
  }

  eng::Image GameFrame() {
    scene_->UpdateLiquids();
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

  // How much bluer and brighter a point became.
  int Change(const eng::Image& before, const eng::Image& after, const eng::Vec3& at) {
    const eng::Color a = Pixel(before, at), b = Pixel(after, at);
    return std::abs(b.r - a.r) + std::abs(b.g - a.g) + std::abs(b.b - a.b);
  }

  Liquid* AddLiquid(int type, const std::vector<eng::Vec3>& points, float width, float border) {
    auto* liquid = static_cast<Liquid*>(scene_->CreateLiquid());
    EXPECT_NE(liquid, nullptr);
    if (liquid == nullptr) return nullptr;
    liquid->SetType(type);
    liquid->SetWidth(width);
    liquid->SetBorderWidth(border);
    Polygon outline;
    outline.mRecordUndo = false;
    for (const eng::Vec3& p : points) outline.AddPoint(p, false);
    liquid->SetOutline(outline, true);
    return liquid;
  }

  eng::MeshObjectPass* world_ = nullptr;
  std::unique_ptr<WindowApplication> application_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PhysicsGridRayCaster> caster_;
  std::unique_ptr<TerrainHost> host_;
};

TEST_F(LiquidWindow, ALakeWithItsFadingBorderAndARiverReflectTheSky) {
  Liquid::RegisterClass();
  // Gently rolling terrain.
  const int n = 257;
  std::vector<uint16_t> heights(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      heights[static_cast<size_t>(r * n + c)] = static_cast<uint16_t>(34000 + 250 * std::sin(c * 0.3) + 250 * std::cos(r * 0.23));
  host_->SetMap(heights, n, n, u"");
  const float ground0 = scene_->mGrid.GetTerrainHeight(0, 0);
  ASSERT_GT(ground0, 0.0f) << "the grid does not see the physics terrain";

  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.3f, 0.5f, -0.8f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  const eng::Vec3 eye{-300, -1700, ground0 + 1200};
  const eng::Vec3 at{0, -100, ground0};
  app.GetMainCamera().Set(eng::LookAtRotation(at - eye), eye);
  GameFrame();
  const eng::Image plain = GameFrame();

  // A lake of twelve points around (-350, 150) and a river across the view below it.
  const float water = ground0 + 20.0f;
  std::vector<eng::Vec3> lake;
  for (int k = 0; k < 12; ++k) {
    const float a = static_cast<float>(k) * 2.0f * 3.14159265f / 12.0f;
    lake.push_back({-350.0f + 380.0f * std::cos(a), 150.0f + 300.0f * std::sin(a), water});
  }
  Liquid* pond = AddLiquid(Liquid::kSea, lake, 150.0f, 150.0f);
  Liquid* river = AddLiquid(Liquid::kRiver, {{-1100, -450, water}, {-200, -380, water}, {600, -520, water}, {1300, -420, water}},
                            70.0f, 40.0f);
  ASSERT_NE(pond, nullptr);
  ASSERT_NE(river, nullptr);
  ASSERT_NE(pond->GetTechnique(), nullptr) << "no liquid technique";
  ASSERT_TRUE(pond->GetTechnique()->IsUsable()) << "the liquid shader did not build";
  ASSERT_NE(pond->GetMesh()->GetChannelTexture(0), nullptr) << "liquid6.dds was not found";
  ASSERT_NE(pond->GetMesh()->GetChannelTexture(1), nullptr) << "water_normal1.dds was not found";
  ASSERT_NE(pond->GetTechnique()->GetPass(0).GetTexture(2), nullptr) << "___japan_sky.dds was not found";
  EXPECT_EQ(pond->GetMeshObject().GetVisibleBitmask(), eng::kDeferredCollectionBit);

  GameFrame();
  const eng::Image shot = GameFrame();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/liquids.png"));
  const std::string see = std::string("see ") + ZUN_TEST_OUTPUT "/liquids.png";
  EXPECT_EQ(world_->GetDrawnCount(), 2) << see;
  EXPECT_GT(pond->GetTime(), 0.0f);

  // The lake and the river cover the ground with water bluer than the ground was.
  auto blueness = [](const eng::Color& c) { return c.b - c.r; };
  const eng::Vec3 lakeMiddle{-350, 150, water};
  const eng::Vec3 riverMiddle{-200, -380, water};
  EXPECT_GT(blueness(Pixel(shot, lakeMiddle)), blueness(Pixel(plain, lakeMiddle)) + 15) << see;
  EXPECT_GT(blueness(Pixel(shot, riverMiddle)), blueness(Pixel(plain, riverMiddle)) + 15) << see;
  // The border fades: just outside the outline the water shows, at its outer edge hardly.
  const int inner = Change(plain, shot, {-350 + 380 + 20, 150, water});
  const int outer = Change(plain, shot, {-350 + 380 + 140, 150, water});
  EXPECT_GT(inner, outer + 15) << see;
  EXPECT_LT(outer, 30) << see;
  // Beside the water the ground is as it was.
  EXPECT_LT(Change(plain, shot, {500, 250, scene_->mGrid.GetTerrainHeight(500, 250)}), 12) << see;

  // Switched off, the water is gone.
  pond->SetActive(false);
  river->SetActive(false);
  GameFrame();
  const eng::Image off = GameFrame();
  EXPECT_LT(Change(plain, off, lakeMiddle), 12) << see;
  EXPECT_EQ(world_->GetDrawnCount(), 0);
}

}  // namespace
