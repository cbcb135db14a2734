// The editor's zone displays in a window on a virtual display (ctest starts this program under
// zun_xvfb_run) over the lit test scene: a virtual object's blue prism, a trigger's green prism
// and a street with its centre line and both edges. The picture is saved next to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/street.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/actors/zone_prism.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/render/test_scene.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

// The editor runs and no game: the zones build their displays.
class EditorOnly final : public SceneEditor {
 public:
  bool Exists() const override { return true; }
};

class ZonesWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseInstalledWindow("zun-zones", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    scene_.Build(app, *setup);
    world_ = AddWorldPass();
    lines_ = setup->GetRendererNode()->Add(std::make_unique<eng::LinePass>());
    SetSceneEditor(&editor_);
    escene_ = std::make_unique<EScene>(false);
  }

  void TearDown() override {
    escene_.reset();
    SetSceneEditor(nullptr);
    if (setup != nullptr && setup->GetRendererNode() != nullptr && lines_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(lines_);
    scene_.Clear();
    CloseInstalledWindow();
  }

  // Each frame draws the streets, as the scene's editor display does after its update.
  eng::Image Shot() {
    DrawSceneStreets();
    Frame();
    DrawSceneStreets();
    return Frame();
  }

  static void SetPoints(Polygon& polygon, const std::vector<eng::Vec3>& points) {
    polygon.mRecordUndo = false;
    polygon.Clear();
    for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
  }

  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  rendertest::TestScene scene_;
  eng::MeshObjectPass* world_ = nullptr;
  eng::LinePass* lines_ = nullptr;
  EditorOnly editor_;
  std::unique_ptr<EScene> escene_;
};

TEST_F(ZonesWindow, PrismsAndAStreetWithItsEdges) {
  const eng::Image plain = Shot();

  auto* zone = static_cast<VirtualObject*>(escene_->AddActor(new VirtualObject(), false));
  SetPoints(*zone->mPolygon, {{-450, -400, 0}, {-150, -400, 0}, {-150, -100, 0}, {-450, -100, 0}});
  zone->mHeight = 150.0f;
  zone->Refresh();
  ASSERT_TRUE(zone->HasDisplay());

  auto* trigger = static_cast<Trigger*>(escene_->AddActor(new Trigger(), false));
  SetPoints(*trigger->mPolygon, {{100, -300, 0}, {350, -300, 0}, {350, -50, 0}, {100, -50, 0}});
  trigger->SetHeight(120.0f);
  ASSERT_NE(trigger->GetDisplay(), nullptr);
  ASSERT_TRUE(trigger->GetDisplay()->IsVisible());

  auto* street = static_cast<Street*>(escene_->AddActor(new Street(), false));
  SetPoints(*street->mCenter, {{-500, 150, 2}, {-100, 350, 2}, {300, 250, 2}});
  street->FillMissingWidths();
  ASSERT_EQ(street->mLeft->GetPointCount(), 3);

  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/zones_editor.png"));
  EXPECT_GE(world_->GetDrawnCount(), 4);  // two fills, two outlines

  // Inside the virtual object's prism the picture turns bluer, inside the trigger's greener.
  int x = 0, y = 0;
  Project({-300, -250, 75}, x, y);
  const eng::Color blue = shot.GetPixel(x, y), blueBefore = plain.GetPixel(x, y);
  EXPECT_GT(blue.b - blue.r, blueBefore.b - blueBefore.r + 8) << x << "," << y;
  Project({225, -175, 60}, x, y);
  const eng::Color green = shot.GetPixel(x, y), greenBefore = plain.GetPixel(x, y);
  EXPECT_GT(green.g - green.r, greenBefore.g - greenBefore.r + 8) << x << "," << y;
  // The picture changed along the street's right edge.
  Project((street->mRight->GetPoint(0)->Position() + street->mRight->GetPoint(1)->Position()) * 0.5f, x, y);
  int changed = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (Diff(shot.GetPixel(x + dx, y + dy), plain.GetPixel(x + dx, y + dy)) > 30) ++changed;
  EXPECT_GT(changed, 0) << "edge at " << x << "," << y;

  // Hiding the trigger takes its prism away.
  trigger->SetShown(false);
  Shot();
  EXPECT_EQ(world_->GetDrawnCount(), 2);
}

}  // namespace
