/*
 * Checks how camera objects drive the engine's single main camera. A camera keeps its own position
 * and orientation, and passes changes on to the engine camera while it is the active one;
 * otherwise they wait for ApplyToEngine. The manager holds added cameras by name, owns them and
 * tracks the active one, which need not have been added. Tests that use the manager run on a
 * fixture that creates the graphics singletons before each test and destroys them after it.
 */
#include "app/camera.h"
#include "app/engine_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Nine elements compared with a tolerance, since the rotations come from floating-point angles; a
// failure prints the element's index.
void ExpectNear(const eng::Mat3& a, const eng::Mat3& b) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

// The graphics singletons on an application without a window; its main camera is the engine
// camera the camera objects drive.
class CameraFixture : public ::testing::Test {
 protected:
  // The application is a member, so it outlives the singletons that TearDown destroys.
  void SetUp() override { ASSERT_TRUE(InitGFX(app)); }
  void TearDown() override { DestroyGFX(); }

  eng::Camera& engineCamera() { return app.GetMainCamera(); }

  EngineApp app;
};

TEST(CameraNames, UnnamedCamerasAreNumberedInOrder) {
  Camera first, second;
  int a = -1, b = -1;
  ASSERT_EQ(std::sscanf(first.GetName().GetText(), "Camera%d", &a), 1);
  ASSERT_EQ(std::sscanf(second.GetName().GetText(), "Camera%d", &b), 1);
  // Only the step between the two numbers is checked. Other tests in the same process also create
  // unnamed cameras, so the first number depends on what ran before.
  EXPECT_EQ(b, a + 1);
  Camera named("scene");
  EXPECT_STREQ(named.GetName().GetText(), "scene");
  EXPECT_FALSE(named.IsActive());
  ExpectNear(named.GetRotation(), eng::Mat3::Identity());
}

TEST_F(CameraFixture, ActiveCameraDrivesTheEngineCamera) {
  Camera* camera = new Camera("game");
  ASSERT_TRUE(CameraManager::Get()->AddCamera(camera));
  CameraManager::Get()->SetActive(camera);
  EXPECT_TRUE(camera->IsActive());
  EXPECT_EQ(CameraManager::Get()->GetActive(), camera);

  camera->SetPosition(10, 20, 1800);
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{10, 20, 1800}));
  // A new orientation keeps the engine camera where it is.
  engineCamera().SetPosition({1, 2, 3});
  // The engine camera was just moved behind the camera's back, so an orientation change that also
  // wrote the position would put back 10, 20, 1800.
  camera->SetOrientation(90, 50, 0);
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{1, 2, 3}));
  ExpectNear(engineCamera().GetRotation(), eng::EulerToMatrix({90, 50, 0}));
  ExpectNear(camera->GetRotation(), eng::EulerToMatrix({90, 50, 0}));
  // A new position keeps the current rotation.
  camera->MoveBy(5, 0, 0);
  // The move starts from the camera's own position, 10 + 5 = 15, and not from the engine camera's
  // 1, 2, 3.
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{15, 20, 1800}));
  ExpectNear(engineCamera().GetRotation(), eng::EulerToMatrix({90, 50, 0}));
  camera->RotateBy(-90, 0, 10);
  // Angles add per component: 90 - 90 = 0, 50 + 0 = 50, 0 + 10 = 10.
  EXPECT_EQ(camera->GetOrientation(), (eng::Vec3{0, 50, 10}));
  ExpectNear(engineCamera().GetRotation(), eng::EulerToMatrix({0, 50, 10}));
}

TEST_F(CameraFixture, InactiveCameraWaitsForApplyToEngine) {
  Camera camera("editor");
  camera.SetPosition({100, 100, 100});
  camera.SetOrientation({45, 0, 0});
  // Each test gets a new fixture and application, so the engine camera is still at its starting
  // view.
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{0, 0, 0}));
  ExpectNear(engineCamera().GetRotation(), eng::Mat3::Identity());
  camera.ApplyToEngine();
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{100, 100, 100}));
  ExpectNear(engineCamera().GetRotation(), eng::EulerToMatrix({45, 0, 0}));
}

TEST_F(CameraFixture, ActivatingACameraDeactivatesThePreviousOne) {
  CameraManager* manager = CameraManager::Get();
  Camera* game = new Camera("game");
  Camera* editor = new Camera("editor");
  ASSERT_TRUE(manager->AddCamera(game));
  ASSERT_TRUE(manager->AddCamera(editor));
  manager->SetActive(game);
  manager->SetActive(editor);
  EXPECT_FALSE(game->IsActive());
  EXPECT_TRUE(editor->IsActive());
  // The old camera no longer moves the view.
  editor->SetPosition(7, 7, 7);
  // Moved last on purpose: if the deactivated camera still drove the view, it would read 1, 1, 1.
  game->SetPosition(1, 1, 1);
  EXPECT_EQ(engineCamera().GetPosition(), (eng::Vec3{7, 7, 7}));
  manager->SetActive(editor);  // again: stays active
  EXPECT_TRUE(editor->IsActive());
  manager->SetActive(nullptr);
  EXPECT_FALSE(editor->IsActive());
  EXPECT_EQ(manager->GetActive(), nullptr);
}

TEST_F(CameraFixture, ManagerKeepsCamerasByNameAndOwnsThem) {
  CameraManager* manager = CameraManager::Get();
  Camera* a = new Camera("Scene");
  ASSERT_TRUE(manager->AddCamera(a));
  // On the stack, so it must stay the caller's: a refused camera is not owned by the manager,
  // which would otherwise delete it.
  Camera duplicate("SCENE");  // names compare without case
  EXPECT_FALSE(manager->AddCamera(&duplicate));
  EXPECT_FALSE(manager->AddCamera(nullptr));
  EXPECT_EQ(manager->FindCamera("scene"), a);
  EXPECT_EQ(manager->FindCamera("other"), nullptr);
  EXPECT_EQ(manager->GetCameraCount(), 1);
  manager->AddCamera(new Camera());
  EXPECT_EQ(manager->GetCameraCount(), 2);
  // Destroying the manager deletes both (the leak checker watches), whichever is active.
  manager->SetActive(a);
}

TEST_F(CameraFixture, ACameraThatGoesAwayLeavesTheManager) {
  CameraManager* manager = CameraManager::Get();
  Camera* owned = new Camera("owned");
  ASSERT_TRUE(manager->AddCamera(owned));
  manager->SetActive(owned);
  // The camera has to take itself off the manager here, or the teardown would delete it a second
  // time.
  delete owned;  // its owner deletes it first
  EXPECT_EQ(manager->GetActive(), nullptr);
  EXPECT_EQ(manager->FindCamera("owned"), nullptr);
  EXPECT_EQ(manager->GetCameraCount(), 0);
  {
    // Active without having been added: leaving the scope must still clear the manager's active
    // pointer.
    Camera unregistered("temporary");
    manager->SetActive(&unregistered);
  }
  EXPECT_EQ(manager->GetActive(), nullptr);
  Camera next("next");
  manager->SetActive(&next);  // must not touch the cameras that are gone
  EXPECT_TRUE(next.IsActive());
  manager->SetActive(nullptr);
}

}  // namespace
