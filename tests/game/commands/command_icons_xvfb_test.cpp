// The command panel's button pictures drawn in a window on a virtual display (ctest starts this
// program under zun_xvfb_run) from the build tree's generated icons: the four states (disabled,
// normal, mouse over, pressed) of "Extinguish", "Heal" and "Arrest" in three rows, and a command
// without pictures of its own, whose states show the missing picture. The bitmaps come through the
// bitmap manager as the program's commands load them. The picture is saved next to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "game/commands/command.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 360;
constexpr float kStep = 80.0f;

// The overlay of each frame draws the bitmap manager's bitmaps, as the game's overlay does.
class OverlayForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kWidth, kHeight, [](eng::Overlay&) {}); });
  }
};

// The application's way: bitmaps of the bitmap manager.
class ManagerBitmaps final : public CommandBitmaps {
 public:
  ScreenBitmap* CreateBitmap(const BLWString& file) override { return BitmapManager::Get()->CreateBitmap(file); }
  void ReleaseBitmap(ScreenBitmap* bitmap) override { BitmapManager::Get()->ReleaseBitmap(bitmap); }
};

class CommandIconsWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-command-icons", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&overlay_);
    SetCommandBitmaps(&bitmaps_);
    registry_ = std::make_unique<ECommandRegistry>();
  }
  void TearDown() override {
    registry_.reset();
    SetCommandBitmaps(nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&overlay_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    BitmapManager::Destroy();
    CloseWindow();
    data_.Stop();
  }
  eng::Image Shot() {
    Frame();
    return Frame();
  }
  // Shows the bitmap at column `state`, row `row`.
  static void Place(ScreenBitmap* bitmap, int state, int row) {
    ASSERT_NE(bitmap, nullptr);
    bitmap->SetPosition(20.0f + kStep * static_cast<float>(state), 20.0f + kStep * static_cast<float>(row));
    bitmap->SetVisible(true);
  }
  static int Sum(const eng::Color& c) { return c.r + c.g + c.b; }

  testsupport::InstalledData data_;
  OverlayForwarder overlay_;
  ManagerBitmaps bitmaps_;
  std::unique_ptr<ECommandRegistry> registry_;
};

TEST_F(CommandIconsWindow, FourStatesOfThreeCommandsAndTheMissingPicture) {
  const char* names[] = {"Extinguish", "Heal", "Arrest"};
  std::vector<std::unique_ptr<ECommand>> commands;
  for (int row = 0; row < 3; ++row) {
    commands.push_back(std::make_unique<ECommand>(names[row]));
    for (int state = 0; state < ECommand::kIconStates; ++state)
      ASSERT_NO_FATAL_FAILURE(Place(commands.back()->mIconBitmaps[state], state, row));
  }
  // A command without pictures of its own names the missing one for every state.
  ECommand unknown("NoSuchPicture");
  std::vector<ScreenBitmap*> missing;
  for (int state = 0; state < ECommand::kIconStates; ++state) {
    EXPECT_EQ(unknown.mIconBitmaps[state], nullptr);
    missing.push_back(BitmapManager::Get()->CreateBitmap(unknown.mIconFiles[state]));
    ASSERT_NO_FATAL_FAILURE(Place(missing.back(), state, 3));
  }
  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/command_icons.png"));

  // The plates' colours at a corner inside the rim, left of any letter: the disabled state grey,
  // normal blue, mouse over a lighter blue, pressed a darker blue; the rims light.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(names[row]);
    const int y = 20 + static_cast<int>(kStep) * row + 5;
    auto plate = [&](int state) { return shot.GetPixel(20 + static_cast<int>(kStep) * state + 3, y); };
    const eng::Color disabled = plate(0), normal = plate(1), over = plate(2), down = plate(3);
    EXPECT_NEAR(disabled.r, disabled.b, 12);
    EXPECT_GT(normal.b, normal.r + 60);
    EXPECT_GT(Sum(over), Sum(normal) + 40);
    EXPECT_LT(Sum(down), Sum(normal) - 40);
    EXPECT_GT(Sum(shot.GetPixel(20 + static_cast<int>(kStep) + 32, 20 + static_cast<int>(kStep) * row)), 500) << "rim";
  }
  // The token's letters: white pixels in the middle band of the normal button.
  int white = 0;
  for (int x = 20 + static_cast<int>(kStep); x < 20 + static_cast<int>(kStep) + 64; ++x)
    for (int y = 20 + 20; y < 20 + 44; ++y) white += Sum(shot.GetPixel(x, y)) > 700 ? 1 : 0;
  EXPECT_GT(white, 40);
  // The missing picture is grey with its question mark, the same in all four places.
  const eng::Color first = shot.GetPixel(20 + 3, 20 + static_cast<int>(kStep) * 3 + 5);
  EXPECT_NEAR(first.r, first.b, 12);
  for (int state = 1; state < ECommand::kIconStates; ++state)
    EXPECT_EQ(Sum(shot.GetPixel(20 + static_cast<int>(kStep) * state + 3, 20 + static_cast<int>(kStep) * 3 + 5)), Sum(first));
  // Between the buttons the window's own colour shows.
  EXPECT_NE(Sum(shot.GetPixel(20 + 70, 20 + 30)), Sum(shot.GetPixel(20 + 3, 20 + 5)));
}

}  // namespace
