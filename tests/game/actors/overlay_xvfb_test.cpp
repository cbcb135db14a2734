// The screen overlays drawn in a window on a virtual display (ctest starts this program under
// zun_xvfb_run) over the lit test scene: the crosshair at the cursor, drawn by the screen pass
// with the generated crosshair picture, and a half-transparent black fade mask over the lower
// half, drawn by the overlay as the game draws its masks. The picture is saved next to the
// test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "baselib/moddevice.h"
#include "game/actors/crosshair.h"
#include "game/actors/drone_scan.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/actors/screen_mask.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/render/test_scene.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kOverlayWidth = 640;
constexpr int kOverlayHeight = 360;

class WindowApplication final : public SceneApplication {
 public:
  float GetFrameTime() const override { return 0.1f; }
  void GetScreenSize(float& width, float& height) const override {
    width = static_cast<float>(kOverlayWidth);
    height = static_cast<float>(kOverlayHeight);
  }
};

// The overlay of each frame draws the screen masks, as the game's overlay does.
class MaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kOverlayWidth, kOverlayHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

class Thing final : public EGenericObject {
 public:
  explicit Thing(uint32_t kind) : EGenericObject(kind, nullptr) {}
};

class OverlayWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-overlay", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kOverlayWidth, kOverlayHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    scene_.Build(app, *setup);
    mod_ = std::make_unique<FSDeviceMod>();
    DroneScanSettings::Reset();
    world_ = setup->GetRendererNode()->Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    screen_ = setup->GetRendererNode()->Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::Screen));
    SetSceneApplication(&application_);
    escene_ = std::make_unique<EScene>(false);
  }

  void TearDown() override {
    mask_.reset();
    escene_.reset();
    SetSceneApplication(nullptr);
    DroneScanSettings::Reset();
    if (setup != nullptr && setup->GetRendererNode() != nullptr && screen_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(screen_);
    if (setup != nullptr && setup->GetRendererNode() != nullptr && world_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(world_);
    mod_.reset();
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    scene_.Clear();
    BitmapManager::Destroy();
    CloseWindow();
    data_.Stop();
  }

  eng::Image Shot() {
    Frame();
    return Frame();
  }

  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  testsupport::InstalledData data_;
  rendertest::TestScene scene_;
  eng::MeshObjectPass* screen_ = nullptr;
  eng::MeshObjectPass* world_ = nullptr;
  std::unique_ptr<FSDeviceMod> mod_;
  WindowApplication application_;
  MaskForwarder masks_;
  std::unique_ptr<EScene> escene_;
  std::unique_ptr<EScreenMask> mask_;
};

TEST_F(OverlayWindow, CrosshairAtTheCursorAndAFadeMask) {
  const eng::Image plain = Shot();

  ECrosshair* crosshair = escene_->CreateCrosshair();
  ASSERT_NE(crosshair, nullptr);
  ASSERT_NE(crosshair->GetTechnique(), nullptr) << "shaders/crosshair.shaderlib";
  ASSERT_NE(crosshair->GetMesh()->GetChannelTexture(1), nullptr) << "base:textures/crosshair.dds";
  crosshair->SetCentre(200.0f, 120.0f, 0.0f, 1.0f);
  crosshair->SetShown(true);
  mask_ = std::make_unique<EScreenMask>(false);
  mask_->SetRect(0, kOverlayHeight / 2, kOverlayWidth, kOverlayHeight, 0, 0, 0, 128);
  mask_->Show();
  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/overlay_crosshair_fade.png"));
  EXPECT_EQ(screen_->GetDrawnCount(), 1);

  // The crosshair's ring (0.3 of its 200 pixels from the centre) and its centre dot are white;
  // a point between ring and ticks shows the scene.
  const eng::Color ring = shot.GetPixel(200 + 60, 120);
  EXPECT_GT(ring.r + ring.g + ring.b, 600) << "ring";
  const eng::Color dot = shot.GetPixel(200, 120);
  EXPECT_GT(dot.r + dot.g + dot.b, 600) << "centre dot";
  EXPECT_LT(Diff(shot.GetPixel(200 + 30, 120 + 30), plain.GetPixel(200 + 30, 120 + 30)), 12);
  // The lower half is darkened to about half; the upper half outside the crosshair is as it was.
  for (const int y : {kOverlayHeight / 2 + 20, kOverlayHeight - 20}) {
    for (const int x : {60, kOverlayWidth / 2, kOverlayWidth - 60}) {
      const eng::Color before = plain.GetPixel(x, y);
      const eng::Color after = shot.GetPixel(x, y);
      EXPECT_NEAR(after.g, before.g / 2, 12) << x << "," << y;
    }
  }
  EXPECT_LT(Diff(shot.GetPixel(kOverlayWidth - 40, 30), plain.GetPixel(kOverlayWidth - 40, 30)), 6);

  // After a tick without the aiming code the crosshair is gone.
  escene_->TickObjects();
  mask_->Hide();
  const eng::Image after = Shot();
  EXPECT_EQ(screen_->GetDrawnCount(), 0);
  EXPECT_LT(Diff(after.GetPixel(200 + 60, 120), plain.GetPixel(200 + 60, 120)), 12);
}

// A stand-in drone scanning over the test scene: the blue disc with its bright sweep and ray, a
// sign over a heating object, none over a burning one.
TEST_F(OverlayWindow, DroneScanOverTheScene) {
  const eng::Image plain = Shot();
  EFireObject::RegisterClass();
  auto* drone = static_cast<Thing*>(escene_->AddActor(new Thing(AK_VEHICLE), false));
  drone->mPosition = {0.0f, 0.0f, 700.0f};
  auto heated = [&](const eng::Vec3& at, float heat, bool burning) {
    auto* object = static_cast<Thing*>(escene_->AddActor(new Thing(AK_OBJECT), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z + 60.0f, 1.0f}, 60.0f, 60.0f, 0.0f);
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 50.0f, 100.0f, "Standard");
    escene_->AddActor(fire, true);
    fire->mOwner = object;
    fire->mHeat = heat;
    fire->mBurning = burning;
    object->mFireObjects.push_back(fire);
    return object;
  };
  Thing* warm = heated({260.0f, -220.0f, 0.0f}, 5.0f, false);
  Thing* burning = heated({-60.0f, 320.0f, 0.0f}, 80.0f, true);

  // The signs face the scene camera, which looks as the main view does.
  ASSERT_NE(escene_->mCamera, nullptr);
  escene_->mCamera->SetRotationMatrix(app.GetMainCamera().GetRotation());
  DroneScanEffect effect(drone->GetId());
  ASSERT_GT(DroneScanSettings::Get().radius, 0.0f) << "mod:Specs/firedroneeffects.xml";
  ASSERT_NE(effect.mDiscMesh->GetChannelTexture(0), nullptr) << "base:textures/DroneScan_BG.dds";
  ASSERT_NE(effect.mSweepMesh->GetChannelTexture(0), nullptr) << "base:textures/DroneScan_ScanLines.dds";
  escene_->AddDroneScanEffect(&effect);
  effect.Place();
  DroneScanSign warmSign(*warm, eng::Vec4{0.0f, 0.0f, 700.0f, 1.0f});
  DroneScanSign burningSign(*burning, eng::Vec4{0.0f, 0.0f, 700.0f, 1.0f});
  for (int i = 0; i < 12; ++i) {
    escene_->UpdateDroneScanEffects();
    warmSign.Update(effect.mRayAngle);
    burningSign.Update(effect.mRayAngle);
  }
  EXPECT_EQ(effect.mFade, 1.0f);
  EXPECT_EQ(warmSign.mState, DroneScanSign::kWarming);
  EXPECT_EQ(burningSign.mState, DroneScanSign::kBurning);
  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/overlay_drone_scan.png"));
  EXPECT_GE(world_->GetDrawnCount(), 3);  // disc, sweep, ray
  EXPECT_EQ(screen_->GetDrawnCount(), 1);  // the warm object's sign

  // The ground under the disc turns bluer.
  int bluer = 0;
  for (int y = kOverlayHeight / 2; y < kOverlayHeight; y += 8)
    for (int x = 0; x < kOverlayWidth; x += 8) {
      const eng::Color a = shot.GetPixel(x, y);
      const eng::Color b = plain.GetPixel(x, y);
      if (a.b > b.b + 10 && a.b - a.r > b.b - b.r) ++bluer;
    }
  EXPECT_GT(bluer, 100);
  // The sign: right of and above the warm object's centre, in the sign's yellow.
  const DroneScanSettings& settings = DroneScanSettings::Get();
  const eng::Vec3 middle = eng::Vec3{260.0f, -220.0f, 60.0f} +
                           app.GetMainCamera().GetRotation() * eng::Vec3{0.0f, -settings.signWidth * 0.5f,
                                                                         settings.signHeight * 0.5f};
  int sx = 0, sy = 0;
  Project(middle, sx, sy);
  const eng::Color sign = shot.GetPixel(sx, sy);
  EXPECT_GT(sign.r, 150) << sx << "," << sy;
  EXPECT_GT(sign.r, sign.b + 60) << sx << "," << sy;
  escene_->RemoveDroneScanEffect(&effect);
}

}  // namespace
