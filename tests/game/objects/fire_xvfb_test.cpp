// A fire object burning in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), with the shipped "fire_small" and "fire_large" emitters loaded through the data
// devices of the build tree's installation and drawn by the renderer: the small fire of an object
// that has just caught fire, the large fire at full temperature, and nothing once it has been put
// out and its flames have died; and a fire on the town house's wall with the house's smut grid,
// whose soot darkens the wall as the smut level grows and stays once the fire is out. The
// pictures are saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/particle_host_app.h"
#include "baselib/moddevice.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
#include "tests/support/file_bytes.h"
#include "tests/support/particle_window_test.h"

namespace {

constexpr int kFireWidth = 480;
constexpr int kFireHeight = 270;

// A running mission that lets every fire start.
class Mission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class BurningFireObject : public testsupport::ParticleWindowTest {
 protected:
  void SetUp() override {
    // The smut textures are read through "mod:".
    ASSERT_NO_FATAL_FAILURE(StartParticleWindow("zun-fire", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kFireWidth, kFireHeight));
    SetSceneMission(&mission_);
    scene_ = std::make_unique<EScene>(false);
  }

  void TearDown() override {
    scene_.reset();
    SetSceneMission(nullptr);
    entities_.clear();
    StopParticleWindow({world_});
  }

  void Stage(const eng::Vec3& eye, const eng::Vec3& target, const char* model = nullptr) {
    if (model != nullptr) {
      auto entity = std::make_unique<eng::ModelEntity>();
      entity->SetModel(eng::LoadModel(model));
      ASSERT_NE(entity->GetModel(), nullptr) << model;
      entities_.push_back(std::move(entity));
    }
    ASSERT_NO_FATAL_FAILURE(LookAt(eye, target));
  }

  // Frames of the particles, with a fire tick each (the fire object takes a turn every fifth).
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      turn_.Tick(*scene_);
      manager_->Update();
    }
  }

  eng::Image Shot(const char* name) {
    Frame();
    eng::Image image = Frame();
    EXPECT_TRUE(image.SavePng(std::string(ZUN_TEST_OUTPUT "/") + name + ".png"));
    return image;
  }

  // Pixels much redder than the same pixel of the picture before the fire.
  static int FirePixels(const eng::Image& after, const eng::Image& before) {
    int count = 0;
    for (int y = 0; y < kFireHeight; ++y)
      for (int x = 0; x < kFireWidth; ++x) {
        const eng::Color a = after.GetPixel(x, y);
        const eng::Color b = before.GetPixel(x, y);
        if (a.r > b.r + 50 && a.r > a.b + 30) ++count;
      }
    return count;
  }

  // Pixels of the rectangle much darker than the same pixel before.
  static int DarkPixels(const eng::Image& after, const eng::Image& before, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(kFireHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kFireWidth, x1); ++x) {
        const eng::Color a = after.GetPixel(x, y);
        const eng::Color b = before.GetPixel(x, y);
        if (a.r + a.g + a.b + 120 < b.r + b.g + b.b) ++count;
      }
    return count;
  }

  eng::RendererComponent* world_ = nullptr;
  Mission mission_;
  std::unique_ptr<EScene> scene_;
  FireTurn turn_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

TEST_F(BurningFireObject, SmallThenLargeThenPutOut) {
  Stage({-450, -450, 260}, {0, 0, 110});
  const eng::Image before = Shot("fire_object_before");

  auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 60.0f, 200.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->AddSmallFireEffect("fire_small", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire->AddLargeFireEffect("fire_large", {0, 0, 10, 1}, {0, 0, 0, 1});
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  Run(90);
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsRunning);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsNone);
  const int small = FirePixels(Shot("fire_object_small"), before);
  EXPECT_GT(small, 150);

  // At full temperature the large fire burns alone once the small flames have died.
  fire->mTemperature = fire->mMaterial->mMaxTemp;
  Run(150);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsRunning);
  EXPECT_NE(fire->mSmallFireState, EFireObject::kEffectsRunning);
  const int large = FirePixels(Shot("fire_object_large"), before);
  EXPECT_GT(large, small * 3 / 2);

  // Put out: the flames die out and the instances go.
  fire->Extinguish();
  Run(150);
  EXPECT_EQ(fire->CountParticles(), 0);
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_LT(FirePixels(Shot("fire_object_out"), before), 20);
}

TEST_F(BurningFireObject, SootOnTheTownHouseWall) {
  world_ = setup->GetRendererNode()->AddComponent(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
  ASSERT_NE(world_, nullptr);
  // The house's smut grid, as its prototype keeps it: 4 × 3 points on the wall y = -500.
  const auto bytes = testsupport::ReadFileBytes<std::string>(ZUN_BUILD_MEDIA "Prototypes/Houses/Town/house01.smu");
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 12u * sizeof(SmutGridPoint));
  std::vector<SmutGridPoint> grid(12);
  std::memcpy(grid.data(), bytes->data(), bytes->size());

  Stage({180, -1150, 330}, {0, -500, 170}, "Models/Houses/Town/house01.model");
  const eng::Image before = Shot("smut_before");

  // The "Ground floor" fire child: a fire object on the wall with the house's smut grid; the
  // flames burn just in front of the wall, the soot lies on it.
  auto* fire = new EFireObject(eng::Vec4{0.0f, -500.0f, 150.0f, 1.0f}, 150.0f, 400.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->SetSmutGrid(grid.data(), 4, 3);
  fire->SetSmutTexture("dummysmut.tga");
  ASSERT_NE(fire->mSmutTexture, nullptr);
  fire->SetShown(true);
  fire->AddSmallFireEffect("fire_small", {0, -20, -30, 1}, {0, 0, 0, 1});
  fire->AddLargeFireEffect("fire_large", {0, -20, 0, 1}, {0, 0, 0, 1});
  // A fast burn, so that the wall blackens within seconds.
  fire->mMaterial->mBurnTime = 24.0f;
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  fire->mTemperature = fire->mMaterial->mMaxTemp;

  int cx = 0, cy = 0;
  Project({0.0f, -500.0f, 150.0f}, cx, cy);
  const int x0 = cx - 110, x1 = cx + 110, y0 = cy - 90, y1 = cy + 70;

  Run(60);
  ASSERT_NE(fire->mSmutMeshObject, nullptr);
  EXPECT_GT(fire->mSmutShown, 0.2f);
  EXPECT_LT(fire->mSmutShown, 0.7f);
  const eng::Image early = Shot("smut_early");
  EXPECT_GT(FirePixels(early, before), 150);
  const int earlyDark = DarkPixels(early, before, x0, y0, x1, y1);

  Run(150);
  EXPECT_EQ(fire->mSmutShown, 1.0f);
  // Put out: once the flames have died the blackened wall shows.
  fire->Extinguish();
  Run(150);
  EXPECT_EQ(fire->CountParticles(), 0);
  const eng::Image late = Shot("smut_late");
  const int lateDark = DarkPixels(late, before, x0, y0, x1, y1);
  EXPECT_GT(lateDark, 300);
  EXPECT_GT(lateDark, earlyDark + earlyDark / 4);
}

}  // namespace
