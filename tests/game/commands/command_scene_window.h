// The window scene of the commands' pictures (the test runs under zun_xvfb_run): the vehicle,
// object and action classes and every command registered, and the vehicles' actions cleared
// before the window and its scene go.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/actions/action_registry.h"
#include "game/commands/command.h"
#include "game/objects/object.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

class CommandSceneWindow : public testsupport::SceneWindowTest {
 protected:
  void StartCommandWindow(const char* name, int width, int height) {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow(name, width, height));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    registry_ = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
  }
  void TearDown() override {
    if (scene_ != nullptr) {
      for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node))
        if (auto* vehicle = dynamic_cast<EVehicle*>(node->mValue)) vehicle->ClearActions();
    }
    StopSceneWindow();
    registry_.reset();
  }

  std::unique_ptr<ECommandRegistry> registry_;
};
