/*
 * Builds what a test needs to drive the whole game in its own process: an environment, units to
 * look at, and frames run by hand. PrepareRunningGame sets process-wide state, which the program
 * finds when it starts. AddEveryUnit needs a scene and a filled prototype manager, and RunFrame an
 * initialised application whose scene hooks may be unset.
 */
#include "tests/savegame/running_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace runninggame {

namespace {
// Prototype kinds of the prototype manager: persons and vehicles.
constexpr int kRunningGamePersonKind = 1;
constexpr int kRunningGameVehicleKind = 3;
}  // namespace

void PrepareRunningGame(apptest::TempHome& home, const char* program) {
  apptest::PrepareHeadlessGame(home);
  // The last argument replaces a value that the process already has.
  setenv("ZUN_FRAME_STEP", "0.1", 1);
  BLSystem::SetExecutablePath(program);
}

std::vector<EGenericObject*> AddEveryUnit(EScene& scene) {
  std::vector<EGenericObject*> units;
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (prototypes == nullptr) return units;
  int placed = 0;
  for (const int kind : {kRunningGamePersonKind, kRunningGameVehicleKind}) {
    for (int f = 0; f < prototypes->GetFolderCount(kind); ++f) {
      const BLWString folder = prototypes->GetFolderName(kind, f);
      if (folder == BLWString(u"Dummy")) continue;
      for (int i = 0; i < prototypes->GetPrototypeCount(kind, folder); ++i) {
        Prototype* prototype = prototypes->GetPrototypeByIndex(kind, folder, i);
        if (prototype == nullptr) continue;
        auto* unit = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(prototype, -1));
        if (unit == nullptr) continue;
        // Twelve units to a row, 450 apart: placed = 13 gives column 1 and row 1, so x = -2050 and
        // y = -1850. Only units that were created are counted, so a skipped prototype leaves no
        // gap.
        const float x = -2500.0f + 450.0f * static_cast<float>(placed % 12);
        const float y = -1400.0f - 450.0f * static_cast<float>(placed / 12);
        // Placed as the game places a unit, filed in the scene grid where it stands.
        unit->SetPosition(x, y, kGroundZ);
        units.push_back(unit);
        if (getenv("ZUN_SHAKE_LOG") != nullptr)
          std::cout << "unit " << unit->GetId() << " " << prototype->GetFileName().GetText() << "\n";
        ++placed;
      }
    }
  }
  return units;
}

void RunFrame(GameApp& app) {
  // A failed frame returns from this function alone, before the ticks; the caller carries on
  // unless it looks for the failure.
  ASSERT_TRUE(app.Run());
  const AppHooks& hooks = GetAppHooks();
  if (hooks.scene.tickObjects != nullptr) hooks.scene.tickObjects();
  if (hooks.scene.updateFires != nullptr) hooks.scene.updateFires();
}

}  // namespace runninggame
