// Animation and tracks in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), with the generated models and textures loaded the way the game loads them: a
// skinned figure blending from "idle" to "walk" through the animation controller (pictures at
// 0, 0.2 and 0.5 s of the blend), the morph box held at weight 1 by its zero-length sequence, and
// the footprints of a walking person and the skid marks of a driving vehicle laid by the game
// objects' track update and drawn by the scene's mesh batcher. The pictures are saved beside
// the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/anim_config.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/timer.h"
#include "game/actors/ground_spot.h"
#include "game/objects/anim_control.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_data_files.h"
#include "game/scene/scene_grid.h"
#include "tests/render/test_scene.h"
#include "tests/support/image_change.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Flat ground at height 0 everywhere, always in view.
class FlatWorld final : public GroundSpotWorld {
 public:
  float GetTerrainHeight(float, float) override { return 0.0f; }
  float GetGroundHeight(const eng::Vec3&) override { return 0.0f; }
  eng::Vec3 GetTerrainNormal(float, float) override { return {0.0f, 0.0f, 1.0f}; }
  bool IsSphereVisible(const eng::Vec3&, float) const override { return true; }
};

// A unit whose model entity the test owns.
class Mover final : public EGenericObject {
 public:
  Mover(uint32_t kind, eng::ModelEntity& entity) : EGenericObject(kind, nullptr) { mEntity = &entity; }
  ~Mover() override { mEntity = nullptr; }
  void StepTo(const eng::Vec3& p, const eng::Vec3& direction) {
    mPosition = p;
    UpdateTracks({direction.x, direction.y, direction.z, 0.0f}, {p.x, p.y, p.z, 1.0f});
  }
};

AnimationInfo Entry(const eng::Model& model, const char* name, int kind, int mode) {
  AnimationInfo info{BLString(name)};
  info.mSetIndex = 0;
  info.mSequenceType = kind;
  info.mMode = mode;
  info.mAnimateAlways = true;
  for (std::size_t i = 0; i < model.GetAnimations().size(); ++i)
    if (model.GetAnimations()[i].name == name) info.mSequenceIndex = static_cast<int32_t>(i);
  return info;
}

class AnimationWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-animation", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    world_ = setup->GetRendererNode()->Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    SetGroundSpotWorld(&flat_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mMeshBatcher->SetEnabled(true);
    EAnimControl::SetClock(&clock_);
    zq_footprints.SetBool(true);
    zq_footprinttime.SetFloat(600.0f);
  }

  void TearDown() override {
    movers_.clear();
    scene_.reset();
    SetGroundSpotWorld(nullptr);
    EAnimControl::SetClock(nullptr);
    models_.Clear();
    if (setup != nullptr && setup->GetRendererNode() != nullptr && world_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(world_);
    CloseWindow();
    data_.Stop();
  }

  // Moves the clock and every animated entity on, as the frame's animation step does.
  void Animate(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
  }

  eng::Image GameFrame() {
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  // Pixels that differ by more than 30 (sum over the channels) inside the rectangle.
  static int Changed(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1) {
    return testsupport::CountChangedPixels(a, b, x0, y0, x1, y1);
  }

  eng::Color Pixel(const eng::Image& image, const eng::Vec3& at) {
    int x = 0, y = 0;
    Project(at, x, y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kWidth && y < kHeight) << at.x << "," << at.y << "," << at.z;
    return image.GetPixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  }
  static int Brightness(const eng::Color& c) { return c.r + c.g + c.b; }

  testsupport::InstalledData data_;
  eng::MeshObjectPass* world_ = nullptr;
  FlatWorld flat_;
  eng::ManualClock clock_{50.0};
  std::unique_ptr<EScene> scene_;
  rendertest::TestScene models_;
  std::vector<std::unique_ptr<Mover>> movers_;
};

TEST_F(AnimationWindow, FigureBlendsFromIdleToWalkMorphBoxOpensAndUnitsLeaveTracks) {
  models_.Add("ground", {0, 0, 0});
  eng::ModelEntity* figure = models_.Add("animfigure", {-170, 0, 0}, 90.0f, 2.2f);
  eng::ModelEntity* box = models_.Add("morphbox", {170, 40, 0}, 30.0f, 1.5f);
  ASSERT_TRUE(figure->GetModel() && box->GetModel()) << "the generated models were not found";
  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.5f, 0.55f, -0.67f, 1};
  setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
  const eng::Vec3 eye{-520, -1150, 620};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{0, -160, 60} - eye), eye);

  // ---- the figure: idle, then the blend into the walk ----
  EAnimControl figureControl;
  figureControl.Setup(figure, false, true);
  ASSERT_TRUE(figureControl.IsBound());
  const AnimationInfo idle = Entry(*figure->GetModel(), "idle", 2, 1);
  const AnimationInfo walk = Entry(*figure->GetModel(), "walk", 2, 1);
  ASSERT_GE(idle.mSequenceIndex, 0);
  ASSERT_GE(walk.mSequenceIndex, 0);
  figureControl.Play(&idle, false, 0.0f);
  Animate(0.5f);
  GameFrame();
  figureControl.Play(&walk, true, 0.25f);  // the walk's stride, legs apart
  const eng::AnimConfig* config = figure->GetAnimConfig();
  ASSERT_NE(config, nullptr);
  eng::NormalizeMixer* mixer = figureControl.GetMixer();
  const int walkInput = figureControl.GetSlots()[static_cast<std::size_t>(figureControl.FindSlot(&walk))].mixerInput;
  const int idleInput = figureControl.GetSlots()[static_cast<std::size_t>(figureControl.FindSlot(&idle))].mixerInput;

  Animate(0.0f);
  const eng::Image at0 = GameFrame();
  EXPECT_FLOAT_EQ(mixer->GetCurrentEaseValue(walkInput), 0.0f);
  Animate(0.2f);
  const eng::Image at2 = GameFrame();
  EXPECT_NEAR(mixer->GetCurrentEaseValue(walkInput), 0.5f, 1e-3f);
  EXPECT_NEAR(mixer->GetCurrentEaseValue(idleInput), 0.5f, 1e-3f);
  Animate(0.3f);
  const eng::Image at5 = GameFrame();
  EXPECT_FLOAT_EQ(mixer->GetCurrentEaseValue(walkInput), 1.0f);
  EXPECT_FLOAT_EQ(mixer->GetCurrentEaseValue(idleInput), 0.0f);
  ASSERT_TRUE(at0.SavePng(ZUN_TEST_OUTPUT "/animation_blend_0.png"));
  ASSERT_TRUE(at2.SavePng(ZUN_TEST_OUTPUT "/animation_blend_02.png"));
  ASSERT_TRUE(at5.SavePng(ZUN_TEST_OUTPUT "/animation_blend_05.png"));

  // The figure's picture moves through the blend: legs and arms swing out.
  int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  Project({-170, 0, 230}, fx0, fy0);
  Project({-170, 0, 0}, fx1, fy1);
  const int left = fx0 - 90, right = fx0 + 90, top = fy0 - 20, bottom = fy1 + 20;
  const std::string see = std::string("see ") + ZUN_TEST_OUTPUT "/animation_blend_*.png";
  const int whole = Changed(at0, at5, left, top, right, bottom);
  EXPECT_GT(whole, 150) << see;
  EXPECT_GT(Changed(at0, at2, left, top, right, bottom), 30) << "halfway differs from the start; " << see;
  EXPECT_GT(Changed(at2, at5, left, top, right, bottom), 30) << "halfway differs from the end; " << see;

  // ---- the morph box: its zero-length sequence holds the morph target at weight 1 ----
  const eng::Image closed = at5;
  EAnimControl boxControl;
  boxControl.Setup(box, true, false);
  const AnimationInfo open = Entry(*box->GetModel(), "open", 1, 0);
  ASSERT_GE(open.mSequenceIndex, 0);
  boxControl.Play(&open, false, 0.0f);
  EXPECT_FALSE(boxControl.IsPlaying());
  ASSERT_NE(box->GetAnimConfig(), nullptr);
  EXPECT_EQ(box->GetAnimConfig()->GetKind(), eng::AnimConfig::Kind::Morphing);
  ASSERT_EQ(box->GetMorphWeights().size(), 1u);
  EXPECT_FLOAT_EQ(box->GetMorphWeights()[0], 1.0f);
  Animate(0.1f);
  const eng::Image opened = GameFrame();
  ASSERT_TRUE(opened.SavePng(ZUN_TEST_OUTPUT "/animation_morph.png"));
  // Above the closed box's top (90 units at this scale) the opened one stands up to 210.
  const eng::Color before = Pixel(closed, {170, 40, 160});
  const eng::Color after = Pixel(opened, {170, 40, 160});
  EXPECT_GT(std::abs(Brightness(after) - Brightness(before)) + std::abs(after.g - before.g), 40)
      << "see " << ZUN_TEST_OUTPUT "/animation_morph.png";

  // ---- tracks: a person walking and a vehicle driving over track ground ----
  for (int j = 0; j < SceneGrid::kVertexWidth; ++j)
    for (int i = 0; i < SceneGrid::kVertexWidth; ++i) scene_->mGrid.GetVertex(i, j).marks |= GV_FOOTPRINT;
  eng::ModelEntity* walkerEntity = models_.Add("figure", {0, 0, -5000});
  eng::ModelEntity* carEntity = models_.Add("block", {0, 0, -5000});
  movers_.push_back(std::make_unique<Mover>(AK_PERSON, *walkerEntity));
  movers_.push_back(std::make_unique<Mover>(AK_VEHICLE, *carEntity));
  Mover& person = *movers_[0];
  Mover& vehicle = *movers_[1];
  person.mShadowEntityPosition = {-460, -330, 0, 1};
  vehicle.mShadowEntityPosition = {-460, -480, 0, 1};
  for (float x = -459.0f; x <= 420.0f; x += 4.0f) {
    person.StepTo({x, -330, 0}, {1, 0, 0});
    if (static_cast<int>(x + 459.0f) % 40 == 0) vehicle.StepTo({x, -480, 0}, {1, 0, 0});
  }
  EXPECT_GE(scene_->mPrints.GetCount(), 10);
  scene_->Update();
  GameFrame();
  const eng::Image tracks = GameFrame();
  ASSERT_TRUE(tracks.SavePng(ZUN_TEST_OUTPUT "/animation_tracks.png"));
  const MeshBatch* prints = scene_->mMeshBatcher->FindBatch("footsteps.dds");
  const MeshBatch* skids = scene_->mMeshBatcher->FindBatch("skidmarks.dds");
  ASSERT_TRUE(prints && skids);
  const std::string seeTracks = std::string("see ") + ZUN_TEST_OUTPUT "/animation_tracks.png";
  auto darkening = [&](float y, float halfWidth) {
    int most = 0;
    for (float x = -300; x <= 300; x += 8)
      for (float dy = -halfWidth; dy <= halfWidth; dy += 2)
        most = std::max(most, Brightness(Pixel(opened, {x, y + dy, 0})) - Brightness(Pixel(tracks, {x, y + dy, 0})));
    return most;
  };
  EXPECT_GT(darkening(-330, 16), 40) << "footprints; " << seeTracks;
  EXPECT_GT(darkening(-480, 26), 40) << "skid marks; " << seeTracks;
}

}  // namespace
