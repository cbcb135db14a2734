// Selecting by screen rectangle in the running game (ctest starts this program under
// zun_xvfb_run): the game starts on the default map in a window of this process, four firefighters
// stand in a row behind the map's objects, and a rectangle drawn over the middle two
// through the main view's projection selects exactly those two. Their selection rings show in the
// next screenshot and the outer two stay without one. The pictures before and after stay in the
// test's build folder ("selection_before.png", "selection_after.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "engine/render/mesh_objects.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/persons/person.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kSelectionWidth = 800;
constexpr int kSelectionHeight = 600;
constexpr float kSelectionGround = 1280.0f;  // the default map's flat ground
constexpr float kRowY = 2600.0f;  // behind the houses, so that their roofs never hide a unit
constexpr float kRowX[4] = {0.0f, 400.0f, 800.0f, 1200.0f};

// A single-player game runs: units are selected by the game's rules and show their rings.
class Session final : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
};

int Diff(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// How many of twelve points of a unit's ring band (50 units round its position, on the ground)
// changed between the pictures.
int ChangedRingPoints(const EGenericObject& unit, const eng::Image& before, const eng::Image& after) {
  int changed = 0;
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const float angle = static_cast<float>(degrees) * 3.14159265f / 180.0f;
    const eng::Vec3 offset{50.0f * std::cos(angle), 50.0f * std::sin(angle), 4.0f};
    float x = 0.0f, y = 0.0f;
    if (!GetSceneApplication().ProjectToScreen(unit.mPosition + offset, x, y)) continue;
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= kSelectionWidth || py >= kSelectionHeight) continue;
    if (Diff(before.GetPixel(px, py), after.GetPixel(px, py)) > 40) ++changed;
  }
  return changed;
}

TEST(SelectionWindow, ARectangleOnTheDefaultMapRingsExactlyTheUnitsInsideIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kSelectionWidth, kSelectionHeight));
  // Every frame is a tenth of a second of game time, so the map's walkers and traffic stand
  // where they stand on any machine when the pictures are taken.
  setenv("ZUN_FRAME_STEP", "0.1", 1);

  Session session;
  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  // The frames between the pictures are undrawn but one in twenty.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  PrototypeManager* prototypes = PrototypeManager::Get();
  ASSERT_NE(prototypes, nullptr);
  Prototype* firefighter = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
  ASSERT_NE(firefighter, nullptr);

  // The game runs: the application steps the scene (its objects tick and show their rings).
  SetSceneGameSession(&session);
  GetAppHooks().game.exists = [] { return true; };
  ESceneCamera* camera = scene->mCamera;
  ASSERT_NE(camera, nullptr);
  camera->SetOrientation(90.0f, 50.0f, 0.0f);
  camera->SetPosition(eng::Vec3{600.0f, kRowY, kSelectionGround} - camera->GetRotationMatrix().Column(0) * 2000.0f);

  std::vector<EPerson*> units;
  for (const float x : kRowX) {
    auto* unit = new EPerson(firefighter);
    unit->mPosition = {x, kRowY, kSelectionGround};
    scene->AddActor(unit, false);
    unit->PushTransform();
    unit->mPlayerUnit = true;
    unit->SetControllable(true, false);
    unit->CreateSelectionRing();
    ASSERT_NE(unit->mEntity, nullptr);
    ASSERT_TRUE(unit->HasSelectionRing());
    units.push_back(unit);
  }

  // The ground's tiles stream in over the first frames: the picture before is the one in which
  // the ground round every unit stayed as it was a few frames earlier (within a deadline).
  for (int frame = 0; frame < 40; ++frame) ASSERT_TRUE(app.Run());
  eng::Image before;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "selection_before.png", before, error)) << error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (bool steady = false; !steady;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the ground round the units never settled";
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.Run());
    eng::Image again;
    ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "selection_before.png", again, error)) << error;
    steady = true;
    for (const EPerson* unit : units) steady = steady && ChangedRingPoints(*unit, before, again) == 0;
    before = again;
  }

  // The rectangle spans the middle two units' screen positions with a margin of a quarter of
  // their distance; the outer two lie outside it.
  float sx[4] = {}, sy[4] = {};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(GetSceneApplication().ProjectToScreen(units[static_cast<size_t>(i)]->mPosition, sx[i], sy[i]));
    EXPECT_GT(sx[i], 0.0f);
    EXPECT_LT(sx[i], static_cast<float>(kSelectionWidth));
  }
  const float margin = (sx[2] - sx[1]) * 0.25f;
  ASSERT_GT(margin, 20.0f);
  const float x1 = sx[1] - margin, x2 = sx[2] + margin;
  const float y1 = std::min(sy[1], sy[2]) - margin, y2 = std::max(sy[1], sy[2]) + margin;
  ASSERT_LT(sx[0], x1);
  ASSERT_GT(sx[3], x2);
  // Drawn from the bottom right to the top left.
  EXPECT_FALSE(scene->SelectInRectangle(x2, y2, x1, y1));
  std::vector<EGenericObject*> selected;
  for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
    selected.push_back(node->mValue);
  EXPECT_EQ(selected, (std::vector<EGenericObject*>{units[1], units[2]}));

  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
  for (size_t i = 0; i < units.size(); ++i)
    EXPECT_EQ(units[i]->mRingObjects[0]->GetVisibleBitmask() != 0, i == 1 || i == 2) << "the ring of unit " << i;
  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "selection_after.png", after, error)) << error;

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    const int changed = ChangedRingPoints(*units[static_cast<size_t>(i)], before, after);
    // A ring changes most of the twelve points round its unit; a ground tile that streams in
    // late may change one or two.
    if (i == 1 || i == 2) {
      EXPECT_GE(changed, 4) << "no ring under a selected unit";
    } else {
      EXPECT_LT(changed, 4) << "a ring under a unit outside the rectangle";
    }
  }

  app.Shutdown();
  GetAppHooks().game.exists = nullptr;
  SetSceneGameSession(nullptr);
}

}  // namespace
