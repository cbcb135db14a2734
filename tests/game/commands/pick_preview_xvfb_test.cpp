// The barrier tape's placement preview in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): the game starts with the default map in a window of this process, a police
// officer with the tape stands in the picking mode, and PickHaltPosition's place test shows the
// preview over a street (green: the game's route finder finds nothing in the way) and against a
// house's wall (red). Each picture has many more pixels of its colour than the same view without
// the preview; the pictures are kept as "pick_tape_green.png" and "pick_tape_red.png" in the
// test's build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "game/actors/street.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/pick_commands.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kPickShotWidth = 800;
constexpr int kPickShotHeight = 600;

bool IsPreviewGreen(const eng::Color& c) { return c.g > 150 && c.r < 90 && c.b < 90 && c.g > c.r + 80; }
// Red in the sun and in a house's shadow alike (the sun moves while the game runs): a red well
// above green and blue; the brown walls and the sills are not.
bool IsPreviewRed(const eng::Color& c) { return c.r > 60 && c.g * 3 < c.r && c.b * 3 < c.r; }

class PickPreviewWindow : public ::testing::Test {
 protected:
  // The officer at `at` with the cursor at `cursor`: the place test's answer.
  bool TestPlace(EGenericObject& officer, const eng::Vec3& at, const eng::Vec3& cursor) {
    officer.SetTransformAndPlace(at, officer.mRotation);
    SetCursorPosition({cursor.x, cursor.y, cursor.z, 1.0f});
    return ECommandRegistry::Find("PickHaltPosition")->CheckTargetFiltered(&officer, nullptr, 0);
  }
  // The view of the preview from the south-west, above.
  void LookAtPreview(GameApp& app, EScene& scene) {
    const EGenericObject* preview = GetPlacementPreview(*ECommandRegistry::Find("PickHaltPosition"));
    ASSERT_NE(preview, nullptr);
    ESceneCamera* camera = scene.mCamera;
    ASSERT_NE(camera, nullptr);
    camera->SetOrientation(45.0f, 50.0f, 0.0f);
    camera->SetPosition(preview->mPosition - camera->GetRotationMatrix().Column(0) * 700.0f);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
  }
  // The picture with the preview and the same view without it: the pixels of the colour in each.
  void Shoot(GameApp& app, apptest::TempHome& home, const char* name, bool (*colour)(const eng::Color&), int& with,
             int& without) {
    eng::Image shown;
    std::string error;
    ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, name, shown, error)) << error;
    with = apptest::CountPixels(shown, colour, 0, 0, shown.GetWidth(), shown.GetHeight());
    ECommandRegistry::Find("PickHaltPosition")->CancelPlacement();
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
    eng::Image plain;
    ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "pick_tape_none.png", plain, error)) << error;
    without = apptest::CountPixels(plain, colour, 0, 0, plain.GetWidth(), plain.GetHeight());
  }
};

TEST_F(PickPreviewWindow, TheTapePreviewIsGreenOverAStreetAndRedAgainstAWall) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kPickShotWidth, kPickShotHeight));
  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  // The game ends on every way out of the test, a failed assertion included.
  struct ShutdownGuard {
    GameApp& app;
    ~ShutdownGuard() { app.Shutdown(); }
  } shutdown{app};
  // The frames after each move of the view are undrawn; the pictures' are drawn.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);

  // A police officer with the barrier tape, in the tape's picking mode (as Halt leaves it).
  Prototype* police = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/Persons/Squad/police01.zqp"));
  ASSERT_NE(police, nullptr);
  auto* officer = dynamic_cast<EPerson*>(scene->AddObjectFromPrototype(police, -1));
  ASSERT_NE(officer, nullptr);
  ASSERT_TRUE(officer->HasCommand("Halt"));
  ASSERT_TRUE(officer->HasCommand("PickHaltPosition"));
  // He takes the tape out, as a player has him do.
  ECommand* tape = ECommandRegistry::Find("GetBarrierTape");
  ASSERT_NE(tape, nullptr);
  ASSERT_TRUE(tape->CheckTargetFiltered(officer, officer, 0));
  tape->PushActionsDispatch(officer, officer, 0);
  const auto taken = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((officer->GetEquipment() & EQUIP_BARRIERTAPE) == 0 || officer->HasActions()) {
    ASSERT_LT(std::chrono::steady_clock::now(), taken) << "the tape was never taken out";
    ASSERT_TRUE(app.Run());
  }
  officer->DisableOtherCommands("PickHaltPosition");

  // Over a street: the first point along the map's streets where the tape fits, facing along it.
  bool free = false;
  for (auto* node = scene->mStreets.First(); node != nullptr && !free; node = scene->mStreets.Next(node)) {
    const Polygon* line = node->mValue->GetPolygon();
    for (int index = 0; line != nullptr && index + 1 < line->GetPointCount() && !free; ++index) {
      const PolygonPoint* a = line->GetPoint(index);
      const PolygonPoint* b = line->GetPoint(index + 1);
      const eng::Vec3 from{a->x, a->y, a->z};
      const eng::Vec3 to{b->x, b->y, b->z};
      free = TestPlace(*officer, from + (to - from) * 0.5f, to);
    }
  }
  ASSERT_TRUE(free) << "no free place along the default map's streets";
  bool blocked = true;
  ASSERT_NE(GetPlacementPreview(*ECommandRegistry::Find("PickHaltPosition"), &blocked), nullptr);
  EXPECT_FALSE(blocked);
  LookAtPreview(app, *scene);
  int greenWith = 0;
  int greenWithout = 0;
  Shoot(app, home, "pick_tape_green.png", &IsPreviewGreen, greenWith, greenWithout);
  EXPECT_GT(greenWith, greenWithout + 150) << "green pixels with the preview " << greenWith << ", without "
                                           << greenWithout;

  // Against a wall: the officer walks up to a house (else a vehicle) from the west until the tape
  // no longer fits.
  bool red = false;
  for (ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses, &scene->mVehicles}) {
    for (auto* node = registry->First(); node != nullptr && !red; node = registry->Next(node)) {
      const EGenericObject* obstacle = AsGameObject(node->mValue);
      if (obstacle == nullptr) continue;
      const eng::Vec3 centre = obstacle->mPosition;
      for (float distance = obstacle->GetRadius2D() + 400.0f; distance > 0.0f && !red; distance -= 10.0f) {
        const eng::Vec3 at = centre - eng::Vec3{distance, 0.0f, 0.0f};
        red = !TestPlace(*officer, at, centre);
      }
    }
  }
  // The preview is placed on the ground, where the map's houses stand.
  ASSERT_TRUE(red) << "no place against a house or vehicle of the default map refuses the tape";
  ASSERT_NE(GetPlacementPreview(*ECommandRegistry::Find("PickHaltPosition"), &blocked), nullptr);
  EXPECT_TRUE(blocked);
  LookAtPreview(app, *scene);
  int redWith = 0;
  int redWithout = 0;
  Shoot(app, home, "pick_tape_red.png", &IsPreviewRed, redWith, redWithout);
  EXPECT_GT(redWith, redWithout + 150) << "red pixels with the preview " << redWith << ", without " << redWithout;
}

}  // namespace
