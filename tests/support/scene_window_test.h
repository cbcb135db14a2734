// A window test of game objects in a scene: the prototype window test with a host game session
// whose clock the test advances, an empty scene on flat ground drawn by the world pass, and the
// helpers the object pictures share (placing prototypes, stepping and drawing, counting changed
// pixels over a part of the picture). The fixture ends all of it again.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/mesh_object_pass.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "tests/support/flat_ground.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace testsupport {

// A running game on this machine as its host, with a fixed tick and a clock the test sets.
class HostSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return time; }
  float time = 100.0f;
};

class SceneWindowTest : public PrototypeWindowTest {
 protected:
  // Opens the window and an empty scene on flat ground; the object classes the test places
  // register themselves afterwards.
  void StartSceneWindow(const char* prefix, int width, int height) {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow(prefix, ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, width, height));
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    scene_->mMeshBatcher->SetEnabled(true);
    world_ = AddWorldPass();
  }

  // Ends the scene first (its objects hold models), then the session and the window.
  void StopSceneWindow() {
    scene_.reset();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  Prototype* FindPrototype(const char* file) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    return prototype;
  }

  // An object of class `T` made from the prototype in `file`, added to the scene at `at`.
  template <class T>
  T* PlaceNew(const char* file, const eng::Vec3& at) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    auto* object = new T(prototype);
    object->mPosition = at;
    scene_->AddActor(object, false);
    EXPECT_NE(object->mEntity, nullptr) << file;
    object->PushTransform();
    return object;
  }

  // Draws what the scene shows after `seconds` more on the animation clock.
  eng::Image DrawScene(float seconds) {
    StepScene(seconds);
    Frame();
    return Frame();
  }

  // What DrawScene does but the drawing: the frames between the pictures, which nothing looks
  // at (the software renderer's pixels are nearly all of a window test's time).
  void StepScene(float seconds) {
    clock_.Advance(seconds);
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    scene_->Update();
  }

  // Pixels that differ between two pictures inside the screen box of two world points.
  int ChangedBetween(const eng::Image& before, const eng::Image& after, const eng::Vec3& low, const eng::Vec3& high) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(low, x0, y0);
    Project(high, x1, y1);
    return CountChangedPixels(before, after, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  }

  // Pixels that differ inside a square of `half` pixels around a world point.
  int ChangedAround(const eng::Image& before, const eng::Image& after, const eng::Vec3& at, int half) {
    int x = 0, y = 0;
    Project(at, x, y);
    return CountChangedPixels(before, after, std::max(0, x - half), std::max(0, y - half),
                              std::min(before.GetWidth() - 1, x + half), std::min(before.GetHeight() - 1, y + half));
  }

  HostSession session_;
  FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  eng::MeshObjectPass* world_ = nullptr;
};

}  // namespace testsupport
