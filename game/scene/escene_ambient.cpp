// The scene's ambient sound areas: the sounds are made with the scene, their areas are entered
// into the grid's ambient layer from the map's ambient polygons, the grid's visible area (which
// weighs them) follows the ground under the screen's corners, and their volume factors travel
// with the savegame.
#include <memory>

#include "audio/ambient.h"
#include "audio/music.h"
#include "game/actors/ambient_polygon.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// What the ambient sounds read of the scene and the running game: the grid's counts over the
// visible cells, the session's tick count, the application's end.
class SceneAmbientView final : public EAmbientSceneView {
 public:
  explicit SceneAmbientView(const SceneGrid& grid) : mGrid(grid) {}
  void CountVisibleAmbience(int* counts, int& visible, int& burning) const override {
    mGrid.CountVisibleAmbience(counts, EAmbientSounds::kMaxSounds, visible, burning);
  }
  bool IsBeforeFirstTick() const override {
    const SceneGameSession& session = GetSceneGameSession();
    return session.Exists() && session.GetTicksSinceStart() == 0;
  }
  bool IsShuttingDown() const override { return GetSceneApplication().IsShuttingDown(); }

 private:
  const SceneGrid& mGrid;
};

}  // namespace

void EScene::CreateAmbientSounds() {
  mAmbientSound = std::make_unique<EAmbientSounds>();
  mAmbientSound->Initialize();
  mAmbientView = std::make_unique<SceneAmbientView>(mGrid);
}

void EScene::InstallAmbientSounds(bool install) {
  EAmbientSounds::SetSceneInstance(install ? mAmbientSound.get() : nullptr);
  EAmbientSounds::SetView(install ? mAmbientView.get() : nullptr);
}

void EScene::RebuildAmbientSounds() {
  if (!mAmbientSound) return;
  mAmbientSound->Clear();
  mAmbientSound->LoadFireLoops();
  mGrid.ClearAmbientBits();
  for (auto* node = mAmbientPolygons.First(); node != nullptr; node = mAmbientPolygons.Next(node)) {
    const auto* polygon = dynamic_cast<const AmbientPolygon*>(node->mValue);
    if (polygon == nullptr || polygon->IsHidden()) continue;
    int mask = -1;
    if (!mAmbientSound->FindSound(polygon->mSoundName, mask)) mask = mAmbientSound->AddSound(polygon->mSoundName);
    if (mask != -1) mGrid.AddAmbientPolygon(polygon, static_cast<uint32_t>(mask));
  }
}

void EScene::RebuildAmbientPolygons() {
  for (auto* node = mAmbientPolygons.First(); node != nullptr; node = mAmbientPolygons.Next(node))
    mGrid.RemoveAmbientPolygon(node->mValue, 0xFFFFFFFFu);
  RebuildAmbientSounds();
}

void EScene::StopSounds() {
  if (mAmbientSound) {
    mAmbientSound->Clear();
    mAmbientSound->ReleaseSamples();
  }
  mGrid.ClearAmbientBits();
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
}

bool EScene::UpdateGridVisibility() {
  float width = 0.0f;
  float height = 0.0f;
  GetSceneApplication().GetScreenSize(width, height);
  const float corners[4][2] = {{1.0f, 1.0f}, {width - 1.0f, 0.0f}, {width - 1.0f, height - 1.0f}, {1.0f, height - 1.0f}};
  eng::Vec4 ground[4];
  SceneWorld& world = GetSceneWorld();
  for (int k = 0; k < 4; ++k) {
    eng::Vec3 hit;
    if (!world.TraceScreenToGround(corners[k][0], corners[k][1], hit)) return false;
    ground[k] = eng::Vec4{hit.x, hit.y, hit.z, 1.0f};
  }
  mGrid.UpdateVisibleArea(ground[0], ground[1], ground[2], ground[3]);
  return true;
}

void EScene::UpdateAmbientSounds() {
  UpdateGridVisibility();
  if (mAmbientSound) mAmbientSound->UpdateOrStop();
}

bool EScene::WriteAmbientSounds(BLArchive& archive) const {
  return mAmbientSound != nullptr && mAmbientSound->Write(archive);
}

bool EScene::ReadAmbientSounds(BLArchive& archive) {
  RebuildAmbientSounds();
  return mAmbientSound != nullptr && mAmbientSound->Read(archive);
}
