// DetailPolygon: a ground texture (gravel, grass, sand, a dirt track) painted over an area or
// along a line of the map. A closed area is filled and faded out over a border around it; an open
// strip runs along the polyline at a given width, faded out over a border at both sides.
//
// Like a decal, a detail polygon has two outputs: a triangle mesh that follows the ground (built
// by the builders of detail_polygon_mesh.cpp from vertical ray casts into the physics world, cut
// by a 128-unit grid), drawn in the editor and, at `zq_detaillevel` 2 or more, in the game; and
// the floor tiles, which the tile compositor paints from its images and texture parameters
// (TileDrawItemSource). Every change marks the floor tiles under the polygon for re-composition.
//
// The ground and the floor tiles are reached through DecalServices (game/actors/decal.h), the
// editor and the game session through the scene's interfaces; tests install fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/tile_compositor.h"

struct TgaImage;
struct DetailPolygonSettings;

namespace eng {
class MeshBufferObject;
class Texture;
class VertexMeshBuffer;
struct VertexDescriptor;
}  // namespace eng

// One vertex of the mesh: position, colour (three channels, then alpha), texture coordinates,
// normal. 36 bytes, stored as they are in maps and savegames.
struct DetailPolygonVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0.0f, v = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};
static_assert(sizeof(DetailPolygonVertex) == 36, "detail polygon vertices are 36 bytes");

struct DetailPolygonTriangle {
  DetailPolygonVertex vertices[3];
};
static_assert(sizeof(DetailPolygonTriangle) == 108, "detail polygon triangles are 108 bytes");

// A cut point of the grid clipper (w = 1).
using DetailCutPoint = eng::Vec4;

class DetailPolygon : public Actor, public TileDrawItemSource {
 public:
  enum Type : int32_t { kClosedArea = 0, kOpenStrip = 1 };
  static constexpr float kCellSize = 128.0f;
  static constexpr int32_t kOrderBase = -1549;
  static constexpr uint32_t kRenderHook = 0x8000;
  static constexpr int kLayerMax = 50;
  static constexpr int kLayerMin = -49;
  // Most triangles a stored record may bring.
  static constexpr uint32_t kMaxStoredTriangles = 1u << 20;
  static constexpr const char* kTextureFolder = "base:Textures/Detailpoly/";
  static constexpr const char* kEditorTechnique = "editor_detailpoly";

  DetailPolygon();
  DetailPolygon(const DetailPolygon&) = delete;
  DetailPolygon& operator=(const DetailPolygon&) = delete;
  // Marks the floor tiles under the polygon, then releases everything.
  ~DetailPolygon() override;

  // Makes and registers the class in the scene's actor class table.
  static void RegisterClass();
  // Rebuilds every detail polygon of the scene (a change of zq_detaillevel).
  static void RebuildAll();
  // "dpDoubleScaling": doubles the scale of every detail polygon of the scene and rebuilds it.
  static void DoubleScalingOfAll();

  // --- Stored forms ---
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;

  // --- Texture, technique, mesh ---
  // The texture under "base:Textures/Detailpoly/": colour and normal files follow from the name.
  void SetTexture(const BLString& name);
  // In the editor: the technique "editor_detailpoly" with the scale as its parameter.
  void ApplyEditorTechnique();
  // Builds the mesh of the type (while the editor exists or at zq_detaillevel 2 or more);
  // otherwise hides it.
  void Rebuild();
  // Copies the triangles into the mesh, shows it and files the polygon's new box in the grid.
  void Upload();
  // Marks the floor tiles under the polygon's box grown by the border (and the strip's width).
  void InvalidateFloorTiles();
  void SetEditorVisible(bool visible);

  // --- Editor setters, each followed by Rebuild ---
  void SetType(int32_t type);
  void SetWidth(float width);
  void SetBorderWidth(float width);
  void SetScale(float scale);
  void SetOffsetX(float offset);
  void SetOffsetY(float offset);
  void SetRotation(float degrees);
  void SetGlobalOffset(bool global);
  void SetUseOnlyNormalMap(bool only);
  void SetIgnoreSpecular(bool ignore);
  // Stores the mode and refreshes the texture.
  void SetBlendMode(int32_t mode);
  void RaiseLayer();
  void LowerLayer();
  // The technique and blend state a blend mode stands for (worked out, not applied).
  static void GetBlendTechnique(int32_t mode, const char*& technique, const char*& blendState);

  // --- Ground sampling and mesh building (detail_polygon_mesh.cpp) ---
  float GetGroundHeight(float x, float y) const;
  eng::Vec4 GetGroundNormal(float x, float y) const;
  float GetEdgeDistance(const eng::Vec4& point) const;
  void GetCornerOffset(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, bool counterClockwise,
                       eng::Vec3& inner, eng::Vec3& outer) const;
  static bool OrderPoints(std::vector<DetailCutPoint>& points);
  bool ClipToGrid(const Polygon& polygon, std::vector<DetailCutPoint>& output) const;
  void BuildClosedArea();
  void BuildOpenStrip();

  // --- Floor tiles ---
  bool GetTileDrawItem(TileDrawItem& item) const override;

  // --- Plain access ---
  int32_t GetOrderKey() const { return mOrderKey; }
  uint32_t GetVisibleMask() const { return mVisibleMask; }
  const eng::VertexMeshBuffer* GetMesh() const { return mMesh.get(); }
  const BLString& GetColorFile() const { return mColorFile; }
  const BLString& GetNormalFile() const { return mNormalFile; }
  // The points a type needs: 3 for a closed area, 2 for an open strip.
  int RequiredPoints() const { return mType == kOpenStrip ? 2 : 3; }
  static void GetVertexFormat(eng::VertexDescriptor& descriptor);
  // zq_detaillevel, read by name (2 when the program has none).
  static int GetDetailLevel();

  int32_t mType = kClosedArea;
  int32_t mBlendMode = 0;
  Polygon mPolygon;
  Polygon mSecondPolygon;
  float mWidth = 150.0f;
  float mBorderWidth = 0.0f;
  std::vector<DetailPolygonTriangle> mTriangles;
  bool mShown = false;
  const TgaImage* mColorImage = nullptr;
  const TgaImage* mNormalImage = nullptr;
  BLString mTexture;
  float mHeightOffset = 1.0f;
  float mScale = 2.0f;
  float mOffsetX = 0.0f;
  float mOffsetY = 0.0f;
  bool mGlobalOffset = true;
  float mRotation = 0.0f;
  bool mUseOnlyNormalMap = false;
  bool mIgnoreSpecular = false;
  int32_t mLayer = 0;

 private:
  // The settings of a record that was read whole.
  void ApplySettings(const DetailPolygonSettings& set);
  // Hides the mesh and frees its vertices (the triangles stay).
  void HideAndFree();
  // A build past its work budget: no triangles, nothing shown.
  void RefuseMesh();
  void ApplyOrder(bool closedArea);
  // The polygon's box grown by the border (and the strip's width); false without points.
  bool GetGrownBox(eng::Vec3& min, eng::Vec3& max) const;
  // Clips a piece (three or four corners) through a work polygon, appending to the output.
  bool ClipPiece(const std::vector<eng::Vec3>& corners, std::vector<DetailCutPoint>& output) const;

  // The work one mesh build has spent (detail_polygon_mesh.cpp): grid cells and outline points
  // clipped, border vertices faded. A build that would spend more than its budget shows nothing.
  mutable double mMeshWork = 0.0;

  std::shared_ptr<eng::VertexMeshBuffer> mMesh;
  std::unique_ptr<eng::MeshBufferObject> mMeshObject;
  std::shared_ptr<eng::Texture> mColorTexture;
  BLString mColorFile;
  BLString mNormalFile;
  BLString mEditorParameters;
  int32_t mOrderKey = kOrderBase;
  uint32_t mVisibleMask = 0;
};
