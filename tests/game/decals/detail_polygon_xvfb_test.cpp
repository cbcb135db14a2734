// Detail polygons in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), as the editor shows them: over terrain that steps up by 192 units, a closed
// gravel area with a fading border lies across the step and an open strip of the plain detail
// texture runs beside it, both built from rays into the physics ground and drawn through the
// renderer's world mesh pass with the "editor_detailpoly" technique and the generated textures.
// The picture is saved beside the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/actors/detail_polygon.h"
#include "game/actors/tga_image_cache.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kDetailPolygonWidth = 640;
constexpr int kDetailPolygonHeight = 400;
constexpr float kDetailPolygonLow = -782.0f;            // world height of the samples of 20000
constexpr float kDetailPolygonHigh = -782.0f + 192.0f;  // 3000 steps of 0.064 higher

class Editor final : public SceneEditor {
 public:
  bool Exists() const override { return true; }
};

class DetailPolygonWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-detailpoly", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kDetailPolygonWidth, kDetailPolygonHeight);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    PhysicsManager::CreateInstance();
    ASSERT_NE(PhysicsManager::GetInstance(), nullptr);
    TgaImageCache::Create();
    SetSceneEditor(&editor_);
    world_ = setup->GetRendererNode()->Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    scene_ = std::make_unique<EScene>(false);
    host_ = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, false, PhysicsManager::GetInstance());
  }

  void TearDown() override {
    polygons_.clear();
    scene_.reset();
    host_.reset();
    if (setup != nullptr && setup->GetRendererNode() != nullptr && world_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(world_);
    SetSceneEditor(nullptr);
    if (TgaImageCache* cache = TgaImageCache::Get()) cache->Clear();
    TgaImageCache::Destroy();
    PhysicsManager::DestroyInstance();
    CloseWindow();
    data_.Stop();
  }

  eng::Image GameFrame() {
    host_->Update(&app.GetMainContext());
    host_->FinishFrame();
    return Frame();
  }

  DetailPolygon& Add(const std::vector<eng::Vec3>& points) {
    polygons_.push_back(std::make_unique<DetailPolygon>());
    DetailPolygon& polygon = *polygons_.back();
    polygon.mPolygon.mRecordUndo = false;
    for (const eng::Vec3& p : points) polygon.mPolygon.AddPoint(p, false);
    return polygon;
  }

  eng::Color Pixel(const eng::Image& image, const eng::Vec3& at) {
    int x = 0, y = 0;
    Project(at, x, y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kDetailPolygonWidth && y < kDetailPolygonHeight) << at.x << "," << at.y;
    return image.GetPixel(std::clamp(x, 0, kDetailPolygonWidth - 1), std::clamp(y, 0, kDetailPolygonHeight - 1));
  }
  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  testsupport::InstalledData data_;
  Editor editor_;
  eng::MeshObjectPass* world_ = nullptr;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<TerrainHost> host_;
  std::vector<std::unique_ptr<DetailPolygon>> polygons_;
};

TEST_F(DetailPolygonWindow, AClosedAreaWithAFadingBorderAndAnOpenStripLieOverSteppedGround) {
  // Heights: low for x up to 0, high from the next lattice line (x = 128) on.
  const int n = 257;
  std::vector<uint16_t> heights(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) heights[static_cast<size_t>(r * n + c)] = c > 128 ? 23000 : 20000;
  host_->SetMap(heights, n, n, u"");

  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.3f, 0.5f, -0.8f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  const eng::Vec3 eye{-900, -1700, kDetailPolygonHigh + 1300};
  const eng::Vec3 at{0, -150, kDetailPolygonLow};
  app.GetMainCamera().Set(eng::LookAtRotation(at - eye), eye);
  GameFrame();
  const eng::Image plain = GameFrame();

  DetailPolygon& area = Add({{-505, -395, 0}, {395, -405, 0}, {405, 195, 0}, {-495, 205, 0}});
  area.SetTexture("gravel_c.tga");
  area.SetBorderWidth(120.0f);  // builds
  DetailPolygon& strip = Add({{-700, -700, 0}, {-100, -700, 0}, {500, -500, 0}});
  strip.mWidth = 60.0f;
  strip.mBorderWidth = 40.0f;
  strip.SetType(DetailPolygon::kOpenStrip);
  ASSERT_FALSE(area.mTriangles.empty());
  ASSERT_FALSE(strip.mTriangles.empty());
  ASSERT_TRUE(area.mShown && strip.mShown);
  ASSERT_NE(area.GetMesh()->GetDefaultTechnique(), nullptr) << "no editor_detailpoly technique";
  // The mesh lies on the step: 1 above the low ground on the left, 1 above the high ground on
  // the right.
  float lowest = 1e9f, highest = -1e9f;
  for (const DetailPolygonTriangle& t : area.mTriangles)
    for (const DetailPolygonVertex& v : t.vertices) {
      lowest = std::min(lowest, v.z);
      highest = std::max(highest, v.z);
    }
  EXPECT_NEAR(lowest, kDetailPolygonLow + 1.0f, 1.0f);
  EXPECT_NEAR(highest, kDetailPolygonHigh + 1.0f, 1.0f);

  GameFrame();
  const eng::Image shot = GameFrame();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/detail_polygons.png"));
  EXPECT_EQ(world_->GetDrawnCount(), 2);

  const std::string see = std::string("see ") + ZUN_TEST_OUTPUT "/detail_polygons.png";
  // Inside the area on both levels and on the strip the ground changed; well beyond the border
  // it did not.
  EXPECT_GT(Diff(Pixel(shot, {-250, -100, kDetailPolygonLow}), Pixel(plain, {-250, -100, kDetailPolygonLow})), 30) << see;
  EXPECT_GT(Diff(Pixel(shot, {300, -100, kDetailPolygonHigh}), Pixel(plain, {300, -100, kDetailPolygonHigh})), 30) << see;
  EXPECT_GT(Diff(Pixel(shot, {-400, -700, kDetailPolygonLow}), Pixel(plain, {-400, -700, kDetailPolygonLow})), 30) << see;
  EXPECT_LT(Diff(Pixel(shot, {-800, 100, kDetailPolygonLow}), Pixel(plain, {-800, 100, kDetailPolygonLow})), 12) << see;
}

}  // namespace
