// A vehicle rocking on its springs after a stop, in a window on a virtual display (ctest starts
// this program under zun_xvfb_run): two fire engines from the bundled prototype seen from the
// side on flat ground. The left one has just stopped and is caught a quarter second into its
// rocking, its body pitched forward by about two and a half degrees; the right one stands still.
// The picture is saved beside the test's build folder as "vehicle_rocking.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/mesh_object_pass.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/flat_ground.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class VehicleRockingWindow : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        StartPrototypeWindow("zun-vehicle-rocking", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    EVehicle::RegisterClass();
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    scene_->mMeshBatcher->SetEnabled(true);
    world_ = AddWorldPass();
  }

  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  EVehicle* Place(float x) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString("mod:Prototypes/Vehicles/Fire/fireengine01.zqp"));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = {x, 0.0f, 0.0f};
    scene_->AddActor(vehicle, false);
    EXPECT_NE(vehicle->mEntity, nullptr);
    vehicle->PushTransform();
    return vehicle;
  }

  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  int Changed(const eng::Image& before, const eng::Image& after, const eng::Vec3& low, const eng::Vec3& high) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(low, x0, y0);
    Project(high, x1, y1);
    return testsupport::CountChangedPixels(before, after, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                           std::max(y0, y1));
  }

  Session session_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  eng::MeshObjectPass* world_ = nullptr;
};

TEST_F(VehicleRockingWindow, AFireEngineCaughtMidRock) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -2600, 250}, {0, 0, 180}));
  EVehicle* rocking = Place(-500.0f);
  EVehicle* still = Place(500.0f);
  ASSERT_NE(rocking, nullptr);
  ASSERT_NE(still, nullptr);
  const eng::Image before = Draw();

  // The left engine stops and rocks for a quarter second.
  rocking->StopPathMotion();
  ASSERT_TRUE(rocking->mRocking);
  rocking->UpdateFrame(0.25f);
  const float pitch = eng::MatrixToEuler(rocking->mEntity->GetRotationMatrix()).y;
  const float height = rocking->GetBoxMax().z - rocking->GetBoxMin().z;
  EXPECT_NEAR(pitch, EVehicle::RockingPitch(height, 0.25f), 1e-3f);
  EXPECT_GT(pitch, 1.0f);
  const eng::Image picture = Draw();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/vehicle_rocking.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // The rocking body's ends moved on the screen (its doors and wheels with it); around the
  // still one only its flashing lights may change.
  const int moved = Changed(before, picture, {-950, 0, 400}, {-50, 0, 0});
  const int stood = Changed(before, picture, {60, 0, 400}, {940, 0, 0});
  EXPECT_GT(moved, 300) << see;
  EXPECT_LT(stood, moved / 3) << see;
}

}  // namespace
