// The floor tile compositor of the editor: bakes a tile's diffuse and normal textures from its
// base image and the decals and detail polygons over it, and compresses them (diffuse DXT5,
// normal DXT1) into a transfer buffer.
//
// It works on draw items: copies of what it needs of each decal and detail polygon, made on the
// main thread (CollectTileDrawItems) and handed to the worker thread, so the worker never reads
// the scene grid or an actor that the main thread may change or delete meanwhile. Pictures are
// shared, immutable blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/scene/floor_texture.h"

class SceneGrid;

// A picture of 32-bit pixels (blue, green, red, alpha), top row first.
struct TilePicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
using TilePictureRef = std::shared_ptr<const TilePicture>;

// What the compositor draws of one decal or detail polygon.
struct TileDrawItem {
  enum Kind { kDecal, kDetailPolygon };
  Kind kind = kDecal;
  int layer = 0;
  TilePictureRef colour;
  TilePictureRef normal;
  // Decal: rotation (radians), width and length (world units), centre.
  float angle = 0.0f;
  float width = 0.0f;
  float length = 0.0f;
  float centreX = 0.0f;
  float centreY = 0.0f;
  // Detail polygon.
  int mode = 0;       // 1 = band along a polyline, otherwise an area
  int blendMode = 0;  // 1 = hard light, otherwise mix
  std::vector<eng::Vec3> points;
  bool closed = true;
  float bandWidth = 0.0f;
  float falloff = 0.0f;
  float textureScale = 1.0f;
  float offsetA = 0.0f;
  float offsetB = 0.0f;
  bool worldAligned = false;
  float textureRotation = 0.0f;  // degrees
  bool skipInDiffuse = false;
  bool keepAlpha = false;

  // Decals draw over detail polygons of the same layer number.
  int SortKey() const { return kind == kDecal ? layer + 1 : layer; }
};

// Implemented by the actors that paint the floor (decals, detail polygons): the draw item of
// their current state. Called on the main thread.
class TileDrawItemSource {
 public:
  virtual ~TileDrawItemSource() = default;
  virtual bool GetTileDrawItem(TileDrawItem& item) const = 0;
};

// The draw items of the decals and detail polygons in a tile's rectangle, in the order the grid
// returns them. Main thread only.
void CollectTileDrawItems(SceneGrid& grid, int tileIndex, std::vector<TileDrawItem>& items);

// Channel blend of a floor import: mode 1 overlays a on b, any other mode mixes a and b by c.
int BlendFloorChannel(int a, int b, int c, int mode);

// Distance from p to a polygon's edges as a polyline (closing edge only when closed): the
// perpendicular distance to the nearest segment, or the distance to the nearer end where the
// projection falls outside it, 1,000,000 past the open ends of an open polyline. `start` is the
// start of the nearest segment; `onLeft` is set when p lies on its non-negative side.
float PolylineDistance(const std::vector<eng::Vec3>& points, bool closed, const eng::Vec3& p, eng::Vec3& start,
                       bool& onLeft);
// The outline moved outwards by d along the corner bisectors.
std::vector<eng::Vec3> OuterOutline(const std::vector<eng::Vec3>& points, bool closed, float d);

// The compression the compositor uses. The full search is what the game ships; the quick one
// only exists so that slow debug builds can run many tiles.
enum class TileCompression { kIterativeClusterFit, kRangeFit };

class TileCompositor {
 public:
  static constexpr int kSize = floortex::kTextureSize;

  // Bakes tile `tileIndex` from its base image and the items (drawn by SortKey, stable) into
  // the transfer buffer (kTransferBytes). `composition` must hold 1024 x 1024 pixels.
  static void Rebuild(int tileIndex, const FloorImage& base, std::vector<TileDrawItem> items, uint8_t* composition,
                      uint8_t* transfer, TileCompression compression = TileCompression::kIterativeClusterFit);

  // The steps, open for tests.
  static void FillFromBase(const FloorImage& base, uint8_t* composition);
  static void FillFlatNormal(uint8_t* composition);
  static void DrawItem(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition);
  static void DrawDecal(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition);
  static void DrawDetailPolygon(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition);
  // Blends one sample at picture position (u, v) into buffer texel (c, r) (r counted from the
  // tile's low-y edge).
  static void Blend(const TilePicture& colour, const TilePicture& normal, float u, float v, int pass, bool keepAlpha,
                    int blendMode, float strength, int c, int r, uint8_t* composition);
  static void CompressDxt5(const uint8_t* composition, uint8_t* out, TileCompression compression);
  static void CompressDxt1(const uint8_t* composition, uint8_t* out, TileCompression compression);
};
