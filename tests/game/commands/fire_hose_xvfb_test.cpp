// A hose laid by commands in the running game, in a window on a virtual display (ctest starts this
// program under zun_xvfb_run): the default mission runs on the default map in a window of this
// process; a hydrant of the bundled prototype stands beside the firefighter next to the fire
// engine, who carries a hose. Told AttachFireHose on the hydrant he walks up to it and couples;
// moved on as the commands move a hose carrier, he lays the hose behind him. The pictures before
// and after stay in the test's build folder ("fire_hose_before.png", "fire_hose_laid.png"); between
// the hydrant and him the picture has changed.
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
#include "game/actors/firehose.h"
#include "game/commands/command.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "tests/app/default_mission_window.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kHoseShotWidth = 1024;
constexpr int kHoseShotHeight = 768;

int HoseShotDiff(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(FireHoseWindow, AttachFireHoseCouplesAtTheHydrantAndTheWalkLaysTheHose) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kHoseShotWidth, kHoseShotHeight));
  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kDrawnFrameStep, 1);
  ASSERT_TRUE(apptest::StartDefaultMission(app, kHoseShotWidth, kHoseShotHeight));
  unsetenv("ZUN_FRAME_STEP");
  // The walks' frames are undrawn but one in twenty; the pictures' frames are drawn.
  const apptest::DrawnFrames drawn(20);
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  EGenericObject* engine = apptest::FindNamedObject(*scene, "fire engine");
  ASSERT_NE(engine, nullptr);
  EPerson* firefighter = apptest::TakeNearestNamedUnit(*scene, "firefighter", *engine);
  ASSERT_NE(firefighter, nullptr);
  // He fetches a hose from the engine, as a player has him do (the engine hands hoses out).
  ECommand* fetch = ECommandRegistry::Find("GetFirehose");
  ASSERT_NE(fetch, nullptr);
  scene->DeselectAll(false);
  ASSERT_TRUE(scene->Select(firefighter, false));
  game->GetCommandPanel().SetTargetPosition({engine->mPosition.x, engine->mPosition.y, engine->mPosition.z, 1.0f});
  ASSERT_TRUE(game->IssueCommand(fetch, engine, 0, false, false));
  scene->DeselectAll(false);
  auto fetched = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((firefighter->GetEquipment() & EQUIP_FIREHOSE) == 0 || firefighter->HasActions()) {
    ASSERT_LT(std::chrono::steady_clock::now(), fetched) << "the hose was never fetched from the engine";
    ASSERT_TRUE(app.Run());
  }

  // Away from the engine: the hydrant to one side of the firefighter, the walk's end beyond him.
  const eng::Vec3 at = firefighter->mPosition;
  eng::Vec3 away{at.x - engine->mPosition.x, at.y - engine->mPosition.y, 0.0f};
  const float length = std::hypot(away.x, away.y);
  away = length > 1.0f ? eng::Vec3{away.x / length, away.y / length, 0.0f} : eng::Vec3{1.0f, 0.0f, 0.0f};
  const eng::Vec3 side{-away.y, away.x, 0.0f};
  PrototypeLookup* lookup = GetPrototypeLookup();
  ASSERT_NE(lookup, nullptr);
  Prototype* hydrantPrototype = lookup->GetPrototype(BLWString(u"mod:Prototypes/Objects/Street/hydrant.zqp"));
  ASSERT_NE(hydrantPrototype, nullptr);
  Actor* added = scene->AddObjectFromPrototype(hydrantPrototype, -1);
  ASSERT_NE(added, nullptr);
  ASSERT_TRUE(IsGameObjectKind(added->GetKind()));
  auto* hydrant = static_cast<EGenericObject*>(added);
  const eng::Vec3 hydrantAt = at + away * 150.0f;
  hydrant->SetTransformAndPlace(hydrantAt, eng::Mat3{});
  ASSERT_TRUE(hydrant->mIsHydrant);
  const eng::Vec3 walkEnd = hydrantAt + side * 400.0f + away * 50.0f;

  // The view centres on the firefighter, as the unit jump key does.
  ASSERT_TRUE(game->JumpToNextUnit(firefighter->GetId()));
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(app.Run());
  ASSERT_TRUE(apptest::RunUntilFadedIn(app));
  eng::Image before;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "fire_hose_before.png", before, error)) << error;

  // AttachFireHose as the session's issue loop gives it: the target test, then the push.
  ECommand* attach = ECommandRegistry::Find("AttachFireHose");
  ASSERT_NE(attach, nullptr);
  ASSERT_TRUE(attach->CheckTargetFiltered(firefighter, hydrant, 0));
  attach->PushActionsDispatch(firefighter, hydrant, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (firefighter->mHose == nullptr || firefighter->mHose->GetConnector() != hydrant) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the hose was never coupled at the hydrant";
    ASSERT_TRUE(app.Run());
  }
  // Moved on as the commands move a hose carrier (with the hose), he lays it behind him.
  GenericObject(firefighter).MoveToPosition(APM_REPLACE, walkEnd, false);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (firefighter->HasActions()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the walk with the hose never ended: at " << firefighter->mPosition.x << " "
                                                           << firefighter->mPosition.y << ", the walk's end " << walkEnd.x
                                                           << " " << walkEnd.y;
    ASSERT_TRUE(app.Run());
  }
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.Run());
  ASSERT_NE(firefighter->mHose, nullptr);
  EXPECT_EQ(firefighter->mHose->GetConnector(), hydrant);
  const eng::Vec3 carrier = firefighter->mPosition;
  const float laid = std::hypot(carrier.x - hydrant->mPosition.x, carrier.y - hydrant->mPosition.y);
  EXPECT_GT(laid, 100.0f) << "the carrier stayed at the hydrant: at " << carrier.x << " " << carrier.y << ", the walk's end "
                          << walkEnd.x << " " << walkEnd.y;

  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "fire_hose_laid.png", after, error)) << error;
  // Between the hydrant and the carrier the hose changed the picture: the changed pixels of the
  // box round both, the carrier's own figure (above his feet) left out.
  float hx = 0.0f, hy = 0.0f, cx = 0.0f, cy = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(hydrant->mPosition, hx, hy));
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(carrier, cx, cy));
  const int x0 = std::max(0, static_cast<int>(std::min(hx, cx)) - 15);
  const int x1 = std::min(after.GetWidth(), static_cast<int>(std::max(hx, cx)) + 15);
  const int y0 = std::max(0, static_cast<int>(std::min(hy, cy)) - 15);
  const int y1 = std::min(after.GetHeight(), static_cast<int>(std::max(hy, cy)) + 15);
  ASSERT_GT(y1 - y0, 40) << "the hose lies off the picture";
  int changed = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (std::abs(static_cast<float>(x) - cx) <= 12.0f && static_cast<float>(y) <= cy + 6.0f) continue;
      changed += HoseShotDiff(before.GetPixel(x, y), after.GetPixel(x, y)) > 60;
    }
  }
  EXPECT_GE(changed, 60) << "hydrant on screen " << hx << " " << hy << ", carrier " << cx << " " << cy;
  app.Shutdown();
}

}  // namespace
