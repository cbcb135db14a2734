// The highlight icons' rebuild as the cursor tick runs it: 20 selected units offering one command
// with an icon, 2,000 persons in the 6000 x 6000 square around the camera's look-at point and
// 18,000 more elsewhere on the map. The session finds the candidates through the scene grid's
// cells under the square; the reference walks every scene object, keeps those inside the square
// and asks the same questions of them (hidden, icon already shown, the selection can use the
// command) and gives the same icons. Before timing, both are checked to give the same objects
// their icon.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/commands/command.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/session_cursor.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace highlight_icons_bench {

namespace {

constexpr int kIconBenchUnits = 20;
constexpr int kIconBenchInside = 2000;
constexpr int kIconBenchOutside = 18000;
constexpr int32_t kIconBenchIcon = 5;
constexpr float kIconBenchLook = 4000.0f;  // the look-at point (x and y)
// Objects outside the square keep this far from the look-at point (x or y): clear of the square
// and of the grid cells it overlaps.
constexpr float kIconBenchClear = 3000.0f + 3.0f * static_cast<float>(SceneGrid::kCellSize);

// A command with an icon, usable on any person but the caller.
class IconBenchCommand final : public ECommand {
 public:
  IconBenchCommand() : ECommand("IconBench") {
    mHighlightIcon = kIconBenchIcon;
    mTargetKinds = static_cast<int32_t>(AK_PERSON);
    mClickPriority = 1;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    return target != nullptr && target != caller;
  }
};

// A cursor that the tick may draw on (without one the tick does nothing).
class IconBenchCursor final : public SessionCursorHud {
 public:
  bool HasCursor() const override { return true; }
};

struct IconBenchWorldState {
  IconBenchWorldState() {
    BLSeedRand15(23);
    SetSessionCursorHud(&cursor);
    EPerson::RegisterClass();
    registry = std::make_unique<ECommandRegistry>();
    command = new IconBenchCommand();  // the registry owns it
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    prototype->mMaterial = "Person";
    // The camera looks straight down at the look-at point.
    scene->mCamera->SetLookAtDistance(2500.0f);
    scene->mCamera->SetOrientation(0.0f, 60.0f, 0.0f);
    scene->mCamera->SetLookAtPoint(eng::Vec3{kIconBenchLook, kIconBenchLook, 0.0f});
    game = std::make_unique<Game>();
    // The units stand far from the square; their commands are what the icons offer.
    for (int u = 0; u < kIconBenchUnits; ++u) {
      EPerson* unit = Add(eng::Vec3{-12000.0f + 200.0f * static_cast<float>(u), -12000.0f, 0.0f});
      unit->mPlayerUnit = true;
      unit->SetControllable(true, false);
      unit->AddCommand("IconBench", true);
      scene->Select(unit, false);
    }
    const auto spread = [](float from, float span) {
      return from + span * static_cast<float>(BLRand15()) / 32767.0f;
    };
    // Inside the square (kept 100 clear of its edges), then anywhere else on the map but the
    // grid cells the square overlaps (those the session looks at: their objects outside the
    // square may get an icon too).
    for (int k = 0; k < kIconBenchInside; ++k)
      Add(eng::Vec3{spread(kIconBenchLook - 2900.0f, 5800.0f), spread(kIconBenchLook - 2900.0f, 5800.0f), 0.0f});
    for (int k = 0; k < kIconBenchOutside; ++k) {
      eng::Vec3 at{spread(-15000.0f, 30000.0f), spread(-15000.0f, 30000.0f), 0.0f};
      if (std::fabs(at.x - kIconBenchLook) < kIconBenchClear && std::fabs(at.y - kIconBenchLook) < kIconBenchClear)
        at.y -= 2.0f * kIconBenchClear;
      Add(at);
    }
  }
  ~IconBenchWorldState() {
    game.reset();
    scene.reset();
    registry.reset();
    SetSessionCursorHud(nullptr);
  }

  EPerson* Add(const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
    person->mPosition = at;
    person->SetBounds({at.x, at.y, at.z, 1.0f}, 30.0f, 30.0f, 0.0f);
    scene->mGrid.RemoveObject(person, true);
    person->SetBox(at - eng::Vec3{30.0f, 30.0f, 30.0f}, at + eng::Vec3{30.0f, 30.0f, 30.0f});
    scene->mGrid.AddObject(person);
    everyone.push_back(person);
    return person;
  }

  IconBenchCursor cursor;
  std::unique_ptr<ECommandRegistry> registry;
  IconBenchCommand* command = nullptr;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::unique_ptr<Game> game;
  std::vector<EPerson*> everyone;
};

std::unique_ptr<IconBenchWorldState>& IconBenchHolder() {
  static std::unique_ptr<IconBenchWorldState> world;
  return world;
}

IconBenchWorldState& IconBench() {
  std::unique_ptr<IconBenchWorldState>& world = IconBenchHolder();
  if (world == nullptr) world = std::make_unique<IconBenchWorldState>();
  return *world;
}

// One cursor tick that rebuilds the icons (the request set, the icons wanted and faded in).
size_t SessionRebuild(IconBenchWorldState& world) {
  world.game->SetHighlightIconsShown(true);
  world.game->UpdateMouseCursor(0.05f);
  return world.game->GetHighlightedObjects().size();
}

// The reference: the icons it gave last time taken away (as the session does with its list), then
// every scene object inside the square asked the same questions.
size_t WalkEveryObject(IconBenchWorldState& world, std::vector<int32_t>& given) {
  for (int32_t id : given)
    if (EGenericObject* object = world.scene->FindGenericObject(id)) object->RemoveHighlight();
  given.clear();
  const eng::Vec4 look = world.scene->mCamera->GetLookAtPoint();
  const float half = 0.5f * session_cursor::kHighlightSquare;
  for (auto* node = world.scene->mGenericObjects.First(); node != nullptr; node = world.scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->GetKind() != AK_PERSON) continue;
    if (std::fabs(object->mPosition.x - look.x) > half || std::fabs(object->mPosition.y - look.y) > half) continue;
    if (EGenericObject::IsObjectHidden(*object) || object->mHighlightState == kIconBenchIcon) continue;
    if (!CommandPanel::CanSelectionExecute(world.command, object, 0, true)) continue;
    object->SetHighlight(kIconBenchIcon);
    given.push_back(object->GetId());
  }
  return given.size();
}

void BM_HighlightIconsThroughTheGrid(benchmark::State& state) {
  IconBenchWorldState& world = IconBench();
  size_t shown = 0;
  for (auto _ : state) {
    shown += SessionRebuild(world);
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * kIconBenchInside);
}
BENCHMARK(BM_HighlightIconsThroughTheGrid)->Unit(benchmark::kMicrosecond);

void BM_HighlightIconsOverEveryObject(benchmark::State& state) {
  IconBenchWorldState& world = IconBench();
  // The icons shown so far are the session's (the same objects, as checked before timing).
  std::vector<int32_t> given = world.game->GetHighlightedObjects();
  size_t shown = 0;
  for (auto _ : state) {
    shown += WalkEveryObject(world, given);
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * kIconBenchInside);
}
BENCHMARK(BM_HighlightIconsOverEveryObject)->Unit(benchmark::kMicrosecond);

// The session's icons go to the same objects as the walk's: the 2,000 inside the square.
void CheckSameIcons() {
  IconBenchWorldState& world = IconBench();
  SessionRebuild(world);
  std::vector<int32_t> session = world.game->GetHighlightedObjects();
  // The walk starts from no icons, as the session's rebuild does.
  std::vector<int32_t> walked = session;
  WalkEveryObject(world, walked);
  std::sort(session.begin(), session.end());
  std::sort(walked.begin(), walked.end());
  benchratio::Check(session.size() == static_cast<size_t>(kIconBenchInside), "the session gives 2,000 icons");
  benchratio::Check(session == walked, "the session and the walk give the icons to the same objects");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameIcons();
  const int status = benchratio::Run(argc, argv, {
      {"Highlight icons, 20 units, 2,000 of 20,000 objects in the square: grid / every object",
       "BM_HighlightIconsThroughTheGrid", "BM_HighlightIconsOverEveryObject", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.75},
  });
  IconBenchHolder().reset();
  return status;
}

}  // namespace highlight_icons_bench
