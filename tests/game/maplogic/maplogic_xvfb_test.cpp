// A bridge install point over a river in a window on a virtual display (ctest starts this
// program under zun_xvfb_run), over the lit test scene: the river is a water zone on the bank at
// the point's end A, and the point's ground marker shows its squares on the circle where it
// runs through the river and along the chord across it. The picture is saved next to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/virtual_object.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "particles/particle_render_gl.h"
#include "tests/render/test_scene.h"
#include "tests/support/flat_ground.h"
#include "tests/support/installed_data.h"
#include "tests/support/temp_tree.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

// The editor runs and no game: the scene shows the markers.
class EditorOnly final : public SceneEditor {
 public:
  bool Exists() const override { return true; }
};

class BridgeWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseInstalledWindow("zun-maplogic", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    scene_.Build(app, *setup);
    // The particles' techniques, which the marker draws with, as the program has them.
    particles_ = setup->GetRendererNode()->Add(std::make_unique<ParticleRenderPass>());
    world_ = AddWorldPass();
    lines_ = setup->GetRendererNode()->Add(std::make_unique<eng::LinePass>());
    SetSceneEditor(&editor_);
    escene_ = std::make_unique<EScene>(false);
    escene_->mGrid.SetRayCaster(&ground_);
    BridgeInstallPoint::RegisterClass();
    // A water class for the river.
    folder_ = testsupport::MakeTempFolder("zun-maplogic-terrain");
    ASSERT_FALSE(folder_.empty());
    const std::filesystem::path file = folder_ / "terrain.xml";
    testsupport::WriteBytes(file, "<terrains><terrain name=\"Water\"><car value=\"0\"/><boat value=\"1\"/></terrain></terrains>");
    ASSERT_NE(TerrainClassRegistry::Create(), nullptr);
    ASSERT_TRUE(TerrainClassRegistry::Get()->Load(testsupport::U16(file.string()).c_str()));
  }

  void TearDown() override {
    escene_.reset();
    TerrainClassRegistry::Destroy();
    SetSceneEditor(nullptr);
    if (setup != nullptr && setup->GetRendererNode() != nullptr) {
      if (lines_ != nullptr) setup->GetRendererNode()->RemoveComponent(lines_);
      if (particles_ != nullptr) setup->GetRendererNode()->RemoveComponent(particles_);
    }
    scene_.Clear();
    CloseInstalledWindow();
    if (!folder_.empty()) testsupport::RemoveTree(folder_);
  }

  // Each frame runs the scene's editor display of the bridge install points and draws the box.
  eng::Image Shot(const BridgeInstallPoint* point) {
    UpdateSceneBridgeInstallPoints();
    if (point != nullptr) point->mArea.DebugDraw(255, 255, 255, 2.0f);
    Frame();
    UpdateSceneBridgeInstallPoints();
    if (point != nullptr) point->mArea.DebugDraw(255, 255, 255, 2.0f);
    return Frame();
  }

  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  rendertest::TestScene scene_;
  eng::RendererComponent* particles_ = nullptr;
  eng::MeshObjectPass* world_ = nullptr;
  eng::LinePass* lines_ = nullptr;
  EditorOnly editor_;
  testsupport::FlatGround ground_;  // the test scene's ground lies at height 0
  std::unique_ptr<EScene> escene_;
  std::filesystem::path folder_;
};

TEST_F(BridgeWindow, MarkerSquaresAndChordOverTheRiver) {
  const eng::Image plain = Shot(nullptr);

  // The river runs north-south between x = -200 and 200.
  auto* river = static_cast<VirtualObject*>(escene_->AddActor(new VirtualObject(), false));
  ASSERT_NE(river, nullptr);
  river->AddTerrainClass(BLString("Water"));
  river->mPolygon->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-200, -700, 0}, eng::Vec3{200, -700, 0}, eng::Vec3{200, 700, 0},
                             eng::Vec3{-200, 700, 0}})
    river->mPolygon->AddPoint(p, false);
  river->mHeight = 40.0f;
  river->Refresh();
  escene_->mGrid.RebuildWaterAreas();

  // The bridge spans it along x, turned half round; end A lies on the west bank at (-300, -300),
  // with the river inside its marker circle of radius 300.
  auto* point = static_cast<BridgeInstallPoint*>(escene_->AddActor(new BridgeInstallPoint(), false));
  ASSERT_NE(point, nullptr);
  point->mMarkerRadius = 300.0f;
  point->SetArea(OrientedBox({250, 80, 20}, {0, 100, 0}, eng::RotationZ(std::numbers::pi_v<float>)));
  ASSERT_NEAR(point->mEndA.x, -300.0f, 1e-3f);
  ASSERT_NEAR(point->mEndA.y, -300.0f, 1e-3f);

  const eng::Image shot = Shot(point);
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/bridge_install_marker.png"));
  ASSERT_TRUE(point->HasMarker());
  const auto& squares = point->GetMarkerPoints();
  ASSERT_GT(squares.size(), 17u);  // the squares in the river, then the 17 of the chord
  EXPECT_GE(world_->GetDrawnCount(), 3);  // the river's prism and outline, the marker

  // The picture changed under a square on the circle and under one on the chord.
  for (const eng::Vec3& square : {squares.front(), squares[squares.size() - 9]}) {
    int x = 0, y = 0;
    Project({square.x, square.y, 50.0f}, x, y);
    int changed = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Diff(shot.GetPixel(x + dx, y + dy), plain.GetPixel(x + dx, y + dy)) > 30) ++changed;
    EXPECT_GT(changed, 10) << "square at " << square.x << "," << square.y << " seen at " << x << "," << y;
  }
}

}  // namespace
