// A unit's on-screen markers drawn by the renderer in a window on a virtual display (ctest starts
// this program under zun_xvfb_run), with the ring texture, the "selector" technique and the icon
// sheet loaded the way the game loads them: the selection ring of an own selected unit, the ring
// of an own unselected unit in a multiplayer session, an extinguishing bar over a burning object
// and a target highlight icon, over the lit test ground. The picture is saved next to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/actors/screen_mask.h"
#include "game/objects/generic_object.h"
#include "game/objects/selection_highlight.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "tests/render/test_scene.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kObjectsWidth = 640;
constexpr int kObjectsHeight = 360;

class MarkersWindow;

// The screen and the main view's projection of the fixture's window.
class WindowView final : public HighlightView {
 public:
  explicit WindowView(MarkersWindow& window) : mWindow(window) {}
  void GetScreenSize(int& w, int& h) const override {
    w = kObjectsWidth;
    h = kObjectsHeight;
  }
  void GetCursorPosition(int& x, int& y) const override { x = y = -1000; }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override;

 private:
  MarkersWindow& mWindow;
};

class ObjectsGameSession final : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  float GetHighlightOpacity() const override { return 1.0f; }
  bool multiplayer = false;
};

// The overlay of each frame draws the screen masks, as the game's overlay does.
class MaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kObjectsWidth, kObjectsHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

class Unit final : public EGenericObject {
 public:
  explicit Unit(uint32_t kind) : EGenericObject(kind, nullptr) {}
};

class MarkersWindow : public testsupport::WindowTest {
 public:
  void ProjectPoint(const eng::Vec3& p, int& x, int& y) { Project(p, x, y); }

 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-objects", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kObjectsWidth, kObjectsHeight);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(3);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    scene_.Build(app, *setup);
    eng::DeferredRenderer& node = *setup->GetRendererNode();
    world_ = node.Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    screen_ = node.Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::Screen));
    SetHighlightView(&view_);
    SetSceneGameSession(&session_);
    escene_ = std::make_unique<EScene>(false);
    escene_->mMeshBatcher->SetEnabled(true);
  }

  void TearDown() override {
    units_.clear();
    escene_.reset();
    SetSceneGameSession(nullptr);
    SetHighlightView(nullptr);
    if (setup != nullptr && setup->GetRendererNode() != nullptr) {
      if (world_) setup->GetRendererNode()->RemoveComponent(world_);
      if (screen_) setup->GetRendererNode()->RemoveComponent(screen_);
    }
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    scene_.Clear();
    BitmapManager::Destroy();
    CloseWindow();
    data_.Stop();
  }

  Unit& AddUnit(uint32_t kind, const eng::Vec3& at) {
    units_.push_back(std::make_unique<Unit>(kind));
    Unit& unit = *units_.back();
    unit.mPosition = at;
    unit.mBoundsCentre = {at.x, at.y, at.z + 40.0f, 1.0f};
    return unit;
  }

  eng::Image Shot() {
    // The objects' per-frame step of the scene's update, then the visual pass.
    escene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    escene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  testsupport::InstalledData data_;
  rendertest::TestScene scene_;
  eng::MeshObjectPass* world_ = nullptr;
  eng::MeshObjectPass* screen_ = nullptr;
  WindowView view_{*this};
  ObjectsGameSession session_;
  MaskForwarder masks_;
  std::unique_ptr<EScene> escene_;
  std::vector<std::unique_ptr<Unit>> units_;
};

bool WindowView::ProjectToScreen(const eng::Vec3& world, float& x, float& y) const {
  int px = 0, py = 0;
  mWindow.ProjectPoint(world, px, py);
  x = static_cast<float>(px);
  y = static_cast<float>(py);
  return px >= 0 && py >= 0 && px < kObjectsWidth && py < kObjectsHeight;
}

TEST_F(MarkersWindow, RingsBarAndHighlightOverTheLitGround) {
  const eng::Image plain = Shot();

  // An own selected unit (single play): the light cyan ring.
  const eng::Vec3 ownAt{-250.0f, 120.0f, 0.0f};
  Unit& own = AddUnit(AK_VEHICLE, ownAt);
  own.CreateSelectionRing();
  ASSERT_TRUE(own.HasSelectionRing());
  own.mControllable = true;
  own.Select();
  own.Tick();
  // An own unselected unit in a multiplayer session: the faint red ring.
  const eng::Vec3 otherAt{150.0f, 60.0f, 0.0f};
  Unit& other = AddUnit(AK_VEHICLE, otherAt);
  other.CreateSelectionRing();
  other.mControllable = true;
  session_.multiplayer = true;
  other.ClientTick();
  session_.multiplayer = false;
  ASSERT_EQ(own.mRingColour, 0);
  ASSERT_EQ(other.mRingColour, 2);
  // A burning object being cooled: its bar at 3/4.
  Unit& burning = AddUnit(AK_OBJECT, {300.0f, 300.0f, 0.0f});
  burning.mHeatCounter = 10;
  burning.mMeanTemperature = 300.0f;
  burning.mTemperatureScale = 400.0f;
  burning.UpdateExtinguishBar();
  ASSERT_NE(burning.mBarFill, nullptr);
  ASSERT_TRUE(burning.mBarFill->IsShown());
  // A target of the selected units' commands: its highlight icon.
  Unit& target = AddUnit(AK_OBJECT, {-80.0f, 320.0f, 0.0f});
  target.SetHighlight(12);
  target.UpdateHighlight();
  ASSERT_NE(target.mSelectionHighlight, nullptr);
  ASSERT_TRUE(target.mSelectionHighlight->mShown);

  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/objects_markers.png"));

  const std::shared_ptr<eng::Texture> ring = own.mRingMesh->GetChannelTexture(0);
  ASSERT_NE(ring, nullptr) << "the ring texture was not found as base:Textures/selector.dds";
  EXPECT_EQ(ring->GetWidth(), 128);
  EXPECT_EQ(world_->GetDrawnCount(), 4);  // two objects of each ring

  // The rings show on the band around each unit (100 units from its centre along an axis) and
  // not at the centre.
  int x = 0, y = 0;
  ProjectPoint(ownAt + eng::Vec3{100.0f, 0.0f, 15.0f}, x, y);
  EXPECT_GT(Diff(shot.GetPixel(x, y), plain.GetPixel(x, y)), 40) << "own ring at " << x << "," << y;
  ProjectPoint(ownAt + eng::Vec3{0.0f, 0.0f, 15.0f}, x, y);
  EXPECT_LT(Diff(shot.GetPixel(x, y), plain.GetPixel(x, y)), 10) << "own ring's middle";
  ProjectPoint(otherAt + eng::Vec3{100.0f, 0.0f, 15.0f}, x, y);
  const eng::Color red = shot.GetPixel(x, y);
  EXPECT_GT(Diff(red, plain.GetPixel(x, y)), 8) << "other ring at " << x << "," << y;
  EXPECT_GT(red.r - plain.GetPixel(x, y).r, red.b - plain.GetPixel(x, y).b) << "the other ring is reddish";

  // The bar: its frame's pink edge and its red fill, three quarters long.
  const int bx = burning.mBarFrame->GetX();
  const int by = burning.mBarFrame->GetY();
  EXPECT_EQ(burning.mBarFill->GetWidth(), 30);
  const eng::Color fill = shot.GetPixel(bx + 5, by + 5);
  EXPECT_GT(fill.r, 200);
  EXPECT_LT(fill.g, 40);
  const eng::Color empty = shot.GetPixel(bx + 38, by + 5);  // the frame shows through past the fill
  EXPECT_GT(empty.g, 150);
  // The highlight icon over the target.
  const int hx = static_cast<int>(target.mSelectionHighlight->mScreenX);
  const int hy = static_cast<int>(target.mSelectionHighlight->mScreenY) - 22;
  EXPECT_GT(Diff(shot.GetPixel(hx, hy), plain.GetPixel(hx, hy)), 40);
}

}  // namespace
