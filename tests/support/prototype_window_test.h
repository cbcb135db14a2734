// A window test of game objects made from the bundled prototypes: the particle window test with
// the program's model host, its game-entity maker, an animation clock the test steps, the
// prototype manager over the test installation (scanned) and a recording console. The fixture
// ends all of it again.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/prototype_models_app.h"
#include "engine/timer.h"
#include "game/objects/anim_control.h"
#include "game/objects/prototype_manager.h"
#include "particles/game_entities.h"
#include "tests/support/particle_window_test.h"
#include "tests/support/recording_console.h"

namespace testsupport {

class PrototypeWindowTest : public ParticleWindowTest {
 protected:
  void StartPrototypeWindow(const char* prefix, const char* sourceMedia, const char* buildMedia, int width,
                            int height) {
    ASSERT_NO_FATAL_FAILURE(StartParticleWindow(prefix, sourceMedia, buildMedia, width, height));
    BLSetConsole(&console_);
    RegisterEngineClasses();
    savedEntityHooks_ = GetAppHooks().entities;
    GetAppHooks().entities.createGameEntity = &BaseGameEntity_cl::Create;
    SetPrototypeModelHost(&models_);
    EAnimControl::SetClock(&clock_);
    prototypes_ = PrototypeManager::Create();
    ASSERT_NE(prototypes_, nullptr);
    prototypes_->ScanFolders();
  }

  // The scene and whatever holds models must be gone first.
  void StopPrototypeWindow(std::initializer_list<eng::RendererComponent*> added = {}) {
    PrototypeManager::Destroy();
    prototypes_ = nullptr;
    EAnimControl::SetClock(nullptr);
    SetPrototypeModelHost(nullptr);
    GetAppHooks().entities = savedEntityHooks_;
    BLSetConsole(nullptr);
    StopParticleWindow(added);
  }

  RecordingConsole console_;
  AppPrototypeModels models_;
  AppHooks::Entities savedEntityHooks_;
  eng::ManualClock clock_{10.0};
  PrototypeManager* prototypes_ = nullptr;
};

}  // namespace testsupport
