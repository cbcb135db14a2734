// The game with its HUD on the default map in a window of this process (ctest starts this test
// under zun_xvfb_run), a mission started on it as a player would: the mouse, pressed above left
// of the fire engine and the firefighter beside it and dragged past them, draws the yellow
// two-pixel selection frame; released, it selects both. The equipment commands are button
// commands shown only while every selected unit may fetch: with the engine in the selection the
// bottom row stays empty, and with the firefighter alone the HUD's command panel shows his equipment
// command buttons there. The pictures stay in the test's build folder ("command_hud_before.png",
// "command_hud_drag.png", "command_hud_buttons.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/events.h"
#include "engine/render/image.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/trv_actions.h"
#include "tests/app/default_mission_window.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "ui/button.h"
#include "ui/wiring.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The first command button's face: x 10..58, y 708..756 on a 1024 x 768 screen.
constexpr int kButtonX0 = 10, kButtonX1 = 58, kButtonY0 = 708, kButtonY1 = 756;

// The interface's command panel window, made by the HUD's creation.
CTrvActions* CommandHudActions() { return dynamic_cast<CTrvActions*>(TRVInterface::gActions); }

EGenericObject* CommandHudFind(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

// The frame's colour (239, 234, 144), blended a little by the filtering of a thin line.
bool IsFrameYellow(const eng::Color& c) {
  return std::abs(c.r - 239) < 30 && std::abs(c.g - 234) < 30 && std::abs(c.b - 144) < 45;
}

int Diff(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The pixels of a rectangle that differ clearly between two pictures.
int ChangedPixels(const eng::Image& before, const eng::Image& after, int x0, int y0, int x1, int y1) {
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) changed += Diff(before.GetPixel(x, y), after.GetPixel(x, y)) > 60;
  return changed;
}

TEST(CommandHudWindow, ADragOverTheFireEngineDrawsTheFrameSelectsItAndShowsItsButtons) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWidth, kHeight));
  setenv("ZUN_TEST_EXEC_MAP", "mission default/default", 1);
  // The program's own wiring: the HUD's windows, then the GUI framework's.
  InstallHudHooks(GetAppHooks());
  InstallUiHooks(GetAppHooks());

  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kDrawnFrameStep, 1);
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  unsetenv("ZUN_FRAME_STEP");
  unsetenv("ZUN_TEST_EXEC_MAP");
  // The frames of the waits are undrawn but one in twenty; the pictures' frames are drawn.
  const apptest::DrawnFrames drawn(20);
  // The pointer rests in the middle of the window, as a player's would: at a screen edge (where
  // the window's pointer starts before any motion) the camera scrolls.
  eng::PostEvent(eng::Event::Motion(kWidth / 2, kHeight / 2, 0, 0));
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(scene, nullptr);
  // The mission runs and the HUD is shown (within a deadline).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!(game->IsGameRunning() && game->GetMission() != nullptr && CommandHudActions() != nullptr &&
           CommandHudActions()->IsShown())) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the mission never ran with its HUD";
    ASSERT_TRUE(app.Run());
  }
  EGenericObject* engine = CommandHudFind(*scene, "fire engine");
  ASSERT_NE(engine, nullptr);
  // The firefighter who stands beside the engine.
  EGenericObject* firefighter = nullptr;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || std::string(object->GetName().GetText()) != "firefighter") continue;
    if (firefighter == nullptr || object->GetEdgeDistance2D(*engine) < firefighter->GetEdgeDistance2D(*engine))
      firefighter = object;
  }
  ASSERT_NE(firefighter, nullptr);
  // Both are the player's as the map's start made them. The firefighter's prototype gives him the
  // equipment commands, and the engine's hands out hoses and extinguishers: the game counts it
  // among the sources on the map.
  for (EGenericObject* unit : {engine, firefighter}) {
    EXPECT_TRUE(unit->IsLocalPlayerUnit()) << unit->GetName().GetText();
    EXPECT_TRUE(unit->mPlayerUnit) << unit->GetName().GetText();
  }
  ASSERT_TRUE(firefighter->HasCommand("GetFirehose"));
  ASSERT_TRUE(engine->HasFlag(OF_WITH_HOSE));
  ASSERT_TRUE(engine->HasFlag(OF_WITH_FIREEXTINGUISHER));
  scene->DeselectAll(false);
  // The view centres on the engine, as the unit jump key does, so the rectangle lies inside it.
  ASSERT_TRUE(game->JumpToNextUnit(engine->GetId()));
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(app.Run());
  ASSERT_TRUE(apptest::RunUntilFadedIn(app));

  // The rectangle: from above left of the engine to below right of it, clear of the top panel
  // and of the command row.
  float ex = 0.0f, ey = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(engine->mPosition, ex, ey));
  float fx = 0.0f, fy = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(firefighter->mPosition, fx, fy));
  const int x1 = std::clamp(static_cast<int>(std::min(ex, fx)) - 110, 4, kWidth - 4);
  const int y1 = std::clamp(static_cast<int>(std::min(ey, fy)) - 110, 60, 690);
  const int x2 = std::clamp(static_cast<int>(std::max(ex, fx)) + 110, 4, kWidth - 4);
  const int y2 = std::clamp(static_cast<int>(std::max(ey, fy)) + 90, 60, 690);
  ASSERT_GT(x2 - x1, 100);
  ASSERT_GT(y2 - y1, 100);

  eng::Image before;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "command_hud_before.png", before, error)) << error;

  // Press, drag in steps, and picture the frame while the button is held.
  eng::PostEvent(eng::Event::Motion(x1, y1, 0, 0));
  ASSERT_TRUE(app.Run());
  eng::PostEvent(eng::Event::Button(eng::MouseButton::Left, true, x1, y1));
  ASSERT_TRUE(app.Run());
  for (int step = 1; step <= 4; ++step) {
    const int x = x1 + (x2 - x1) * step / 4;
    const int y = y1 + (y2 - y1) * step / 4;
    eng::PostEvent(eng::Event::Motion(x, y, (x2 - x1) / 4, (y2 - y1) / 4));
    ASSERT_TRUE(app.Run());
  }
  ASSERT_TRUE(app.Run());
  EXPECT_TRUE(game->IsRectSelecting());
  eng::Image drag;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "command_hud_drag.png", drag, error)) << error;
  // The frame runs along the rectangle's four edges (a band of a few pixels round each).
  const int inner = 12;
  const int top = apptest::CountPixels(drag, IsFrameYellow, x1 + inner, y1 - 3, x2 - inner, y1 + 4);
  const int bottom = apptest::CountPixels(drag, IsFrameYellow, x1 + inner, y2 - 3, x2 - inner, y2 + 4);
  const int left = apptest::CountPixels(drag, IsFrameYellow, x1 - 3, y1 + inner, x1 + 4, y2 - inner);
  const int right = apptest::CountPixels(drag, IsFrameYellow, x2 - 3, y1 + inner, x2 + 4, y2 - inner);
  EXPECT_GE(top, x2 - x1 - 2 * inner) << "top edge";
  EXPECT_GE(bottom, x2 - x1 - 2 * inner) << "bottom edge";
  EXPECT_GE(left, y2 - y1 - 2 * inner) << "left edge";
  EXPECT_GE(right, y2 - y1 - 2 * inner) << "right edge";
  // Two pixels wide, not a filled box: no row inside the rectangle takes the frame's colour. A
  // pixel of the view that had the colour before the drag (a lit leaf) does not count, nor do the
  // few a flame or a walking civilian paints between the two pictures: a filled box would colour
  // the whole row.
  int filledRows = 0;
  for (int y = y1 + inner; y < y1 + inner + 10; ++y) {
    int filled = 0;
    for (int x = x1 + inner; x < x2 - inner; ++x)
      filled += IsFrameYellow(drag.GetPixel(x, y)) && !IsFrameYellow(before.GetPixel(x, y));
    filledRows += filled * 4 > x2 - x1 - 2 * inner;
  }
  EXPECT_EQ(filledRows, 0);

  // Release: the engine is selected, and the command row shows its buttons.
  eng::PostEvent(eng::Event::Button(eng::MouseButton::Left, false, x2, y2));
  ASSERT_TRUE(app.Run());
  // The mouse leaves for open ground above the engine, away from the rectangle.
  eng::PostEvent(eng::Event::Motion(x2, std::max(60, y1 - 40), 0, 0));
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.Run());
  EXPECT_FALSE(game->IsRectSelecting());
  bool engineSelected = false;
  bool firefighterSelected = false;
  for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext()) {
    engineSelected = engineSelected || node->mValue == engine;
    firefighterSelected = firefighterSelected || node->mValue == firefighter;
  }
  EXPECT_TRUE(engineSelected);
  EXPECT_TRUE(firefighterSelected);
  const CommandPanel& panel = game->GetCommandPanel();
  EXPECT_GT(panel.GetCommandCount(), 0);
  // The command buttons of the row that show (the cursor commands have none), wherever the panel
  // placed them.
  const auto awakeButtons = [] {
    int awake = 0;
    for (int i = 0; i < CommandPanel::kButtons; ++i) {
      UIToggleButton* button = CommandHudActions()->GetButton(i);
      awake += button != nullptr && !button->IsSleeping();
    }
    return awake;
  };
  // The engine cannot fetch equipment: the equipment buttons hide for the pair.
  EXPECT_EQ(awakeButtons(), 0);
  // The firefighter alone may fetch: his buttons show.
  scene->Deselect(engine);
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.Run());
  EXPECT_GT(panel.GetCommandCount(), 0);
  EXPECT_GE(awakeButtons(), 1);
  std::printf("offered %d commands; first button \"%s\"\n", panel.GetCommandCount(),
              panel.GetOfferedCommands().empty() ? "" : panel.GetOfferedCommands()[0]->GetName().GetText());
  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "command_hud_buttons.png", after, error)) << error;
  const int area = (kButtonX1 - kButtonX0) * (kButtonY1 - kButtonY0);
  EXPECT_GT(ChangedPixels(before, after, kButtonX0, kButtonY0, kButtonX1, kButtonY1), area / 3)
      << "no button drawn in the command row";
  // The frame is gone.
  EXPECT_LT(apptest::CountPixels(after, IsFrameYellow, x1 + inner, y1 - 3, x2 - inner, y1 + 4), (x2 - x1) / 4);

  app.Shutdown();
}

}  // namespace
