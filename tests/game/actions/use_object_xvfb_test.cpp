// An engineer from the bundled prototypes using a crate in a window on a virtual display (ctest
// starts this program under zun_xvfb_run): half-way through the use the progress bar floats over
// the crate, half filled, and the tool bag lies on the ground beside the engineer. The picture is
// saved beside the test's build folder as "use_object.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "game/actions/use_action.h"
#include "game/actors/screen_mask.h"
#include "game/objects/object.h"
#include "game/objects/selection_highlight.h"
#include "game/persons/person.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kUseWidth = 640;
constexpr int kUseHeight = 400;

// The overlay of each frame draws the screen masks after the renderer's own hooks, as the
// game's overlay does.
class UseMaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kUseWidth, kUseHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

class UseObjectWindow : public testsupport::SceneWindowTest, public HighlightView {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-use-object", kUseWidth, kUseHeight));
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    EPerson::RegisterClass();
    EObject::RegisterClass();
    SetHighlightView(this);
  }
  void TearDown() override {
    SetHighlightView(nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    BitmapManager::Destroy();
    StopSceneWindow();
  }
  // The bar is placed through the picture's own projection.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    int px = 0, py = 0;
    const_cast<UseObjectWindow*>(this)->Project(world, px, py);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    return px >= 0 && py >= 0 && px < kUseWidth && py < kUseHeight;
  }

  UseMaskForwarder masks_;
};

TEST_F(UseObjectWindow, TheEngineerUsesTheCrateWithTheBarHalfFullAndTheBagOnTheGround) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -700, 600}, {0, 0, 40}));
  auto* crate = PlaceNew<EObject>("mod:Prototypes/Objects/Misc/crate.zqp", {90.0f, 0.0f, 0.0f});
  auto* engineer = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/engineer01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(engineer, nullptr);
  if (crate == nullptr || engineer == nullptr) return;
  engineer->SetEquipment(EQUIP_BAG);
  const eng::Image before = DrawScene(0.0f);

  auto* use = engineer->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(crate), 4.0f);
  ASSERT_NE(use, nullptr);
  for (int tick = 0; tick < 400 && (use->GetPhase() < 3 || use->GetProgress() < 0.5f); ++tick) {
    engineer->TickActions();
    engineer->FinishAnimations();
  }
  ASSERT_EQ(use->GetPhase(), 3);
  EXPECT_NEAR(use->GetProgress(), 0.5f, 0.02f);
  const EObject* bag = use->GetBagObject();
  ASSERT_NE(bag, nullptr);
  ASSERT_NE(use->GetBar(), nullptr);
  ASSERT_TRUE(use->GetBar()->IsShown());

  const eng::Image half = DrawScene(0.05f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/use_object.png";
  EXPECT_TRUE(half.SavePng(file));
  const std::string see = "see " + file;
  // The bar's fill: blue on its left half, the frame's light blue on its right.
  const EScreenMask& bar = *use->GetBar();
  const int y = bar.GetY() + bar.GetHeight() / 2;
  const eng::Color filled = half.GetPixel(bar.GetX() + 5, y);
  const eng::Color empty = half.GetPixel(bar.GetX() + 35, y);
  EXPECT_LT(filled.r, 40) << see;
  EXPECT_GT(filled.b, 180) << see;
  EXPECT_GT(empty.r, 90) << see;
  EXPECT_GT(empty.b, 180) << see;
  // The bag on the ground beside the engineer changes the picture where it lies.
  EXPECT_GT(ChangedAround(before, half, bag->mPosition, 6), 10) << see;
}

}  // namespace
