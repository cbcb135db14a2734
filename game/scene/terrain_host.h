// TerrainHost: the base terrain of one map with its display, as whoever owns the map keeps it.
// The application makes one when a map is loaded, until the scene owns the terrain; either owner
// hands it the map's height map and floor file, steps it once a frame and lets it draw itself
// through the application's opaque-geometry render hook.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "game/scene/terrain.h"
#include "game/scene/terrain_display.h"

class PhysicsManager;
namespace eng {
class RenderContext;
}

class TerrainHost final : public eng::CallbackHandler {
 public:
  // `renderHook`: the application's render-hook callback (null: nothing is drawn by itself, the
  // owner calls Draw); `physics` as BaseTerrain takes it.
  explicit TerrainHost(eng::Callback* renderHook, bool allowWorker = true, PhysicsManager* physics = nullptr);
  ~TerrainHost() override;
  TerrainHost(const TerrainHost&) = delete;
  TerrainHost& operator=(const TerrainHost&) = delete;

  // Reads a map's height map file (until maps carry theirs): width and height as unsigned
  // 32-bit numbers (each 2 to 4097), then width x height unsigned 16-bit samples, row 0 at the
  // map's high-y edge, all little-endian, nothing after them. False with the reason in `error`
  // (outputs untouched) for a missing, short, long or badly sized file.
  static bool ReadHeightMap(const char16_t* path, std::vector<uint16_t>& heights, int& width, int& height,
                            std::string& error);

  // A map's ground: its heights (row 0 at the high-y edge) and its floor texture file. False
  // when the floor file cannot be read (the ground then shows the default texture).
  bool SetMap(const std::vector<uint16_t>& heights, int width, int height, const char16_t* floorFile);

  // Once a frame during the update: the visibility pass for the view of `view` (everything when
  // it has no camera) and the uploads of the tiles loaded meanwhile.
  void Update(const eng::RenderContext* view);
  // Before rendering: the visible tiles that are still loading arrive, and the display follows.
  void FinishFrame();
  // Draws into the bound G-buffer.
  int Draw(const eng::Mat4& viewProjection) { return mDisplay.Draw(mTerrain, viewProjection); }

  void OnHandleCallback(eng::CallbackData& data) override;

  BaseTerrain& GetTerrain() { return mTerrain; }
  const TerrainDisplay& GetDisplay() const { return mDisplay; }
  // The planes (a, b, c, d) of a view for the visibility pass: a box is out when all its
  // corners give a·x + b·y + c·z + d > 0 for one of them.
  static std::vector<eng::Vec4> ViewPlanes(const eng::RenderContext& view);

 private:
  eng::Callback* mRenderHook;
  BaseTerrain mTerrain;
  TerrainDisplay mDisplay;
  std::vector<uint16_t> mHeights;
  int mWidth = 0;
  int mHeight = 0;
};
