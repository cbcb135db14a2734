// The scene's ambient sound areas on the loopback device with the generated loops: the sounds
// made with the scene, the rebuild from the map's ambient polygons (shared names share a bit,
// hidden polygons and unloadable sounds get no area), the frame step weighing each sound by the
// visible cells under the screen's corners, the first game tick, the savegame record, stopping
// the scene's sounds and the pause commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "audio/registry.h"
#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/moddevice.h"
#include "game/actors/ambient_polygon.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/audio/audio_test_support.h"

namespace {

// The ground under the four screen corners, in the order they are asked.
class FakeWorld final : public SceneWorld {
 public:
  bool TraceScreenToGround(float screenX, float screenY, eng::Vec3& hit) override {
    asked.emplace_back(screenX, screenY);
    const size_t k = (asked.size() - 1) % 4;
    if (k == missing) return false;
    hit = ground[k];
    return true;
  }
  std::vector<std::pair<float, float>> asked;
  eng::Vec3 ground[4];
  size_t missing = 99;  // the corner that finds no ground
};

class FakeApplication final : public SceneApplication {
 public:
  void GetScreenSize(float& width, float& height) const override {
    width = 800.0f;
    height = 600.0f;
  }
  bool IsShuttingDown() const override { return shuttingDown; }
  bool shuttingDown = false;
};

class FakeSession final : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int64_t GetTicksSinceStart() const override { return ticks; }
  bool exists = false;
  int64_t ticks = 0;
};

// The lower-left corner of the cells of column (or row) i.
float Corner(int i) { return static_cast<float>(i * SceneGrid::kCellSize - SceneGrid::kHalfExtent); }

class SceneAmbient : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    a_2dvolume.SetFloat(1.0f);  // master 0 dB: volumes are the coverage alone
    mod_ = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    AmbientPolygon::RegisterClass();
    SetSceneWorld(&world_);
    SetSceneApplication(&application_);
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    View(0.0f, 0.0f, 2000.0f);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    SetSceneApplication(nullptr);
    SetSceneWorld(nullptr);
    zq_ambientsound.SetBool(true);
    mod_.reset();
    AudioFixture::TearDown();
  }

  // The camera sees the square [cx - h, cx + h] x [cy - h, cy + h] of ground.
  void View(float cx, float cy, float h) {
    world_.ground[0] = {cx - h, cy - h, 0.0f};
    world_.ground[1] = {cx + h, cy - h, 0.0f};
    world_.ground[2] = {cx + h, cy + h, 0.0f};
    world_.ground[3] = {cx - h, cy + h, 0.0f};
  }
  // An ambient polygon over the cells columns x0 .. x0 + w - 1 of row y (their lower-left
  // corners lie inside it).
  AmbientPolygon* AddArea(const char16_t* sound, int x0, int w, int y, bool hidden = false) {
    auto* polygon = static_cast<AmbientPolygon*>(scene_->CreateAmbientPolygon());
    const float left = Corner(x0) - 1.0f;
    const float right = Corner(x0 + w) - 1.0f;
    const float bottom = Corner(y) - 1.0f;
    const float top = Corner(y + 1) - 1.0f;
    polygon->mPolygon->AddPoint(left, bottom, 0.0f, false);
    polygon->mPolygon->AddPoint(right, bottom, 0.0f, false);
    polygon->mPolygon->AddPoint(right, top, 0.0f, false);
    polygon->mPolygon->AddPoint(left, top, 0.0f, false);
    polygon->mSoundName = sound;
    polygon->SetHidden(hidden);
    return polygon;
  }
  EAmbientSounds& Sounds() { return *scene_->mAmbientSound; }
  bool Playing(int i) const {
    const ASample* sample = scene_->mAmbientSound->GetSample(i);
    return sample != nullptr && sample->IsPlaying();
  }
  // The visible cells and the count of sound i over them, as the grid has them.
  void Count(int i, int& cells, int& visible) const {
    int counts[EAmbientSounds::kMaxSounds] = {};
    int burning = 0;
    scene_->mGrid.CountVisibleAmbience(counts, EAmbientSounds::kMaxSounds, visible, burning);
    cells = counts[i];
  }

  std::unique_ptr<FSDeviceMod> mod_;
  FakeWorld world_;
  FakeApplication application_;
  FakeSession session_;
  std::unique_ptr<EScene> scene_;
};

TEST_F(SceneAmbient, SceneMakesItsSoundsAndTheCommandsAddressThem) {
  // Made with the scene: the fire loops are loaded, and the scene's instance is the one the
  // pause commands and every ambient update read.
  EXPECT_EQ(EAmbientSounds::GetSceneInstance(), &Sounds());
  for (int i = 0; i < EAmbientSounds::kFireLoops; ++i) EXPECT_NE(Sounds().GetFireSample(i), nullptr);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_pauseambient"));
  EXPECT_TRUE(Sounds().IsPaused());
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_resumeambient"));
  EXPECT_FALSE(Sounds().IsPaused());
  // A second scene is not the one scene: it leaves the first one's instance alone.
  {
    EScene other(false);
    EXPECT_EQ(EAmbientSounds::GetSceneInstance(), &Sounds());
  }
  EXPECT_EQ(EAmbientSounds::GetSceneInstance(), &Sounds());
  scene_.reset();
  EXPECT_EQ(EAmbientSounds::GetSceneInstance(), nullptr);
}

TEST_F(SceneAmbient, RebuildEntersEachPolygonUnderItsSoundsBit) {
  AddArea(u"birds.wav", 128, 4, 128);
  AddArea(u"water.wav", 132, 2, 128);
  AddArea(u"BIRDS.WAV", 140, 2, 130);       // the same sound: the same bit
  AddArea(u"traffic.wav", 150, 2, 128, true);  // hidden: no sound, no area
  AddArea(u"missing.wav", 160, 2, 128);      // no file: named, but no area
  scene_->mGrid.SetAmbientBits(0, 0, 0, 0, 0x80);  // left over from the previous map
  scene_->RebuildAmbientSounds();

  ASSERT_EQ(Sounds().GetSoundCount(), 3);
  EXPECT_TRUE(Sounds().GetName(0) == BLWString(u"birds.wav"));
  EXPECT_TRUE(Sounds().GetName(1) == BLWString(u"water.wav"));
  EXPECT_TRUE(Sounds().GetName(2) == BLWString(u"missing.wav"));
  EXPECT_EQ(Sounds().GetSample(2), nullptr);
  const SceneGrid& grid = scene_->mGrid;
  EXPECT_EQ(grid.GetAmbientBits(0, 0), 0u);
  EXPECT_EQ(grid.GetAmbientBits(128, 128), 1u);
  EXPECT_EQ(grid.GetAmbientBits(131, 128), 1u);
  EXPECT_EQ(grid.GetAmbientBits(132, 128), 2u);
  EXPECT_EQ(grid.GetAmbientBits(141, 130), 1u);
  EXPECT_EQ(grid.GetAmbientBits(150, 128), 0u);
  EXPECT_EQ(grid.GetAmbientBits(160, 128), 0u);
  EXPECT_EQ(grid.GetAmbientBits(142, 130), 0u);

  // After editing, the edited polygons' cells are cleared and everything is entered again: a
  // polygon shown now gets its area, one hidden now loses it.
  for (auto* node = scene_->mAmbientPolygons.First(); node != nullptr; node = scene_->mAmbientPolygons.Next(node))
    node->mValue->SetHidden(static_cast<AmbientPolygon*>(node->mValue)->mSoundName == BLWString(u"water.wav"));
  scene_->RebuildAmbientPolygons();
  EXPECT_EQ(grid.GetAmbientBits(132, 128), 0u);
  EXPECT_EQ(grid.GetAmbientBits(150, 128), 2u);  // traffic is sound 1 now
  EXPECT_EQ(grid.GetAmbientBits(128, 128), 1u);
}

TEST_F(SceneAmbient, FrameStepWeighsEachSoundByTheVisibleCells) {
  AddArea(u"birds.wav", 128, 10, 128);   // ten cells: too few to be heard
  AddArea(u"water.wav", 128, 11, 129);   // eleven: heard
  scene_->RebuildAmbientSounds();
  scene_->Update();
  // The corners were asked in order around the screen.
  ASSERT_GE(world_.asked.size(), 4u);
  EXPECT_EQ(std::vector(world_.asked.begin(), world_.asked.begin() + 4),
            (std::vector<std::pair<float, float>>{{1.0f, 1.0f}, {799.0f, 0.0f}, {799.0f, 599.0f}, {1.0f, 599.0f}}));
  int cells = 0, visible = 0;
  Count(0, cells, visible);
  EXPECT_EQ(cells, 10);
  EXPECT_FALSE(Playing(0));
  Count(1, cells, visible);
  EXPECT_EQ(cells, 11);
  ASSERT_TRUE(Playing(1));
  const ASample* water = Sounds().GetSample(1);
  ASSERT_NE(water, nullptr);
  const float x = 11.0f / static_cast<float>(visible + 1);
  EXPECT_EQ(water->GetVolume(), EAmbientSounds::CoverageVolume(x, -700));

  // A corner without ground keeps the area as it was; the camera looking elsewhere silences it.
  world_.missing = 2;
  View(8000.0f, 8000.0f, 2000.0f);
  EXPECT_FALSE(scene_->UpdateGridVisibility());
  scene_->UpdateAmbientSounds();
  EXPECT_TRUE(Playing(1));
  world_.missing = 99;
  scene_->UpdateAmbientSounds();
  EXPECT_FALSE(Playing(1));

  // Switched off, nothing plays; on again, it comes back with the view.
  View(0.0f, 0.0f, 2000.0f);
  zq_ambientsound.SetBool(false);
  scene_->UpdateAmbientSounds();
  EXPECT_FALSE(Playing(1));
  zq_ambientsound.SetBool(true);
  scene_->UpdateAmbientSounds();
  EXPECT_TRUE(Playing(1));
}

TEST_F(SceneAmbient, NothingPlaysBeforeTheFirstTickOrWhileShuttingDown) {
  AddArea(u"water.wav", 128, 20, 128);
  scene_->RebuildAmbientSounds();
  session_.exists = true;  // a game has started and not yet ticked
  scene_->UpdateAmbientSounds();
  EXPECT_FALSE(Playing(0));
  session_.ticks = 1;
  scene_->UpdateAmbientSounds();
  EXPECT_TRUE(Playing(0));
  // While the program ends the sounds stand as they are.
  application_.shuttingDown = true;
  View(8000.0f, 8000.0f, 2000.0f);
  scene_->UpdateAmbientSounds();
  EXPECT_TRUE(Playing(0));
}

TEST_F(SceneAmbient, SavegameRestoresFactorsOfTheLoadedMapsSounds) {
  AddArea(u"birds.wav", 128, 4, 128);
  AddArea(u"traffic.wav", 128, 4, 130);
  scene_->RebuildAmbientSounds();
  Sounds().SetVolume(BLWString(u"birds.wav"), 0.25f);
  Sounds().SetVolume(BLWString(u"traffic.wav"), 0.0f);
  const std::string path = (temp_ / "scene.sav").string();
  {
    BLArchive archive;
    archive.SetTyped(true);
    ASSERT_TRUE(archive.OpenWrite(path.c_str(), "A", 1, BLFM_WRITE));
    ASSERT_TRUE(scene_->WriteAmbientSounds(archive));
    ASSERT_TRUE(archive.Close());
  }
  // The savegame's map has birds (shown by another polygon) and water, not traffic.
  scene_->Clear();
  AddArea(u"water.wav", 128, 4, 128);
  AddArea(u"Birds.wav", 140, 4, 128);
  BLArchive archive;
  ASSERT_TRUE(archive.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  ASSERT_TRUE(scene_->ReadAmbientSounds(archive));
  ASSERT_EQ(Sounds().GetSoundCount(), 2);
  EXPECT_EQ(Sounds().GetFactor(0), 1.0f);   // water
  EXPECT_EQ(Sounds().GetFactor(1), 0.25f);  // birds
  EXPECT_EQ(scene_->mGrid.GetAmbientBits(140, 128), 2u);
}

TEST_F(SceneAmbient, StopSoundsSilencesAndForgetsTheAreas) {
  AddArea(u"water.wav", 128, 20, 128);
  scene_->RebuildAmbientSounds();
  scene_->UpdateAmbientSounds();
  ASSERT_TRUE(Playing(0));
  const int samples = AManager::Get()->GetSampleCount();
  scene_->StopSounds();
  EXPECT_EQ(Sounds().GetSoundCount(), 0);
  EXPECT_EQ(Sounds().GetSample(0), nullptr);
  EXPECT_EQ(Sounds().GetFireSample(0), nullptr);
  EXPECT_EQ(scene_->mGrid.GetAmbientBits(128, 128), 0u);
  // The loop and the three fire loops went back to the audio manager.
  EXPECT_EQ(AManager::Get()->GetSampleCount(), samples - 4);
  // Nothing plays until the next rebuild.
  scene_->UpdateAmbientSounds();
  EXPECT_EQ(Sounds().GetSoundCount(), 0);
  scene_->RebuildAmbientSounds();
  scene_->UpdateAmbientSounds();
  EXPECT_TRUE(Playing(0));
}

}  // namespace
