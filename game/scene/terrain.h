// BaseTerrain: the ground of a map as the renderer and the physics see it. The scene's height
// map (unsigned 16-bit samples, row 0 at the map's high-y edge) becomes 16 x 16 sector meshes
// of 2048 units and one static height field in the physics world; the sectors show the floor
// tiles of the embedded TerrainTextureStreamer, and in a game a sector whose tile has no
// texture borrows a visible neighbour's, mirrored so that the shared edge matches.
//
// A sample of 20000 lies at world height -782 in the meshes and in physics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "game/scene/floor_texture.h"
#include "game/scene/terrain_streamer.h"

class PhysicsManager;
class btCollisionObject;
class btHeightfieldTerrainShape;
class BaseTerrain;

// Vertex of the sector meshes: 44 bytes.
struct TerrainVertex {
  float position[3];
  float normal[3];
  float uv[2];
  float tangent[3];
};
static_assert(sizeof(TerrainVertex) == 44, "sector vertices are 44 bytes");

class BaseTerrainSector {
 public:
  static constexpr int kQuads = 16;
  static constexpr int kVertexCount = (kQuads + 1) * (kQuads + 1);
  static constexpr int kIndexCount = kQuads * kQuads * 6;
  static constexpr float kSize = 2048.0f;
  static constexpr float kObjectHeight = -2062.0f;  // -1280 - 782
  static constexpr float kHeightScale = 0.064f;     // world units per sample step

  // Made by the terrain that owns it; the sector keeps no link back to its owner.
  BaseTerrainSector(BaseTerrain* owner, int x, int y, const eng::Vec3& centre);

  // Fills the mesh from the height map (null: every sample counts as 20000).
  void BuildMesh(const uint16_t* heights, int width, int height);
  // Drops the vertices (loss of video resources) and allocates them again.
  void FreeVertices();
  void AllocateVertices();

  int GetX() const { return mX; }
  int GetY() const { return mY; }
  const std::string& GetName() const { return mName; }
  // The mesh object's position; vertex positions are relative to it.
  const eng::Vec3& GetPosition() const { return mPosition; }
  const std::vector<TerrainVertex>& GetVertices() const { return mVertices; }
  const std::vector<uint16_t>& GetIndices() const { return mIndices; }
  // Rises whenever the vertices change (built, freed or allocated).
  uint32_t GetMeshStamp() const { return mMeshStamp; }
  const eng::Vec3& GetLocalBoxMin() const { return mBoxMin; }
  const eng::Vec3& GetLocalBoxMax() const { return mBoxMax; }
  eng::Vec3 GetWorldBoxMin() const;
  eng::Vec3 GetWorldBoxMax() const;
  // The world height of the mesh surface at a world point inside the sector (its triangles
  // interpolated); false outside the sector or without vertices.
  bool GetSurfaceHeight(float x, float y, float& height) const;

  bool visible = false;
  bool noOwnTexture = false;
  bool mirrorX = false;
  bool mirrorY = false;
  FloorTextureRef diffuse;
  FloorTextureRef normal;
  std::string technique = "terrain";
  uint32_t visibleMask = 0;

 private:
  int mX;
  int mY;
  std::string mName;
  eng::Vec3 mPosition;
  std::vector<TerrainVertex> mVertices;
  std::vector<uint16_t> mIndices;
  uint32_t mMeshStamp = 0;
  eng::Vec3 mBoxMin{-1024.0f, -1024.0f, -10.0f};
  eng::Vec3 mBoxMax{1024.0f, 1024.0f, 10.0f};
};

class BaseTerrain {
 public:
  static constexpr int kSectorsPerSide = 16;
  static constexpr int kSectorCount = kSectorsPerSide * kSectorsPerSide;
  static constexpr int kFieldSamples = 257;
  static constexpr const char* kDefaultTextureName = "textures/default_terrain.tga";
  static constexpr const char* kNeutralNormalName = "neutral_normal";

  // `physics` null: the physics manager's instance at the time of each height-field build.
  explicit BaseTerrain(bool allowWorker = true, PhysicsManager* physics = nullptr);
  ~BaseTerrain();
  BaseTerrain(const BaseTerrain&) = delete;
  BaseTerrain& operator=(const BaseTerrain&) = delete;

  TerrainTextureStreamer& GetStreamer() { return mStreamer; }
  void SetMode(TerrainMode mode) { mStreamer.SetMode(mode); }
  TerrainMode GetMode() const { return mStreamer.GetMode(); }

  // Heights: the physics height field, then every sector's mesh.
  void SetHeights(const uint16_t* heights, int width, int height);
  void BuildHeightField(const uint16_t* heights, int width, int height);
  // The one sampling rule of the meshes and the physics field: the map sample (column, or row
  // counted from the map's high-y edge) that lattice line 0..256 reads, so that the map's first
  // and last samples lie on the terrain's edges whatever the map's size.
  static int LatticeSample(int line, int samples);
  // The physics height of a sample (physics units, before the actor's placement).
  static float FieldSampleHeight(const uint16_t* heights, int width, int height, int i, int j);

  // Game: the frustum test of every sector, tile requests and the borrowed textures. A plane
  // (a, b, c, d) culls a box whose eight corners all give a·x + b·y + c·z + d > 0.
  void UpdateVisibility(const std::vector<eng::Vec4>& frustum);

  void SetSpecular(float exponent, float multiplier);
  void ApplyShaderParameters();
  const std::string& GetShaderParameters() const { return mShaderParameters; }

  bool LoadFloorTextures(const char16_t* path);
  bool ImportFloorTexture(const char16_t* path);
  void AssignTileTextures(bool pause);
  void RequestRebuildAll() { mStreamer.RequestRebuildAll(); }
  bool SaveFloorTextures(const char16_t* path) { return mStreamer.SaveFloorTextures(path); }
  int UploadReadyTiles() { return mStreamer.UploadReadyTiles(); }
  void FinishPendingTiles() { mStreamer.FinishPendingTiles(); }
  void MarkTilesDirty(const eng::Vec3& boxMin, const eng::Vec3& boxMax) { mStreamer.MarkTilesDirty(boxMin, boxMax); }
  void ClearDirtyTiles() { mStreamer.ClearDirtyTiles(); }
  void SetSectorMasks();

  // Loss and restoration of video resources.
  void ReleaseDeviceResources();
  void RestoreDeviceResources();
  // Called on restoration so the scene hands its height map again.
  void SetHeightRefresh(std::function<void()> refresh) { mHeightRefresh = std::move(refresh); }

  BaseTerrainSector& GetSector(int x, int y) { return *mSectors[static_cast<size_t>(y * kSectorsPerSide + x)]; }
  const BaseTerrainSector& GetSector(int x, int y) const {
    return *mSectors[static_cast<size_t>(y * kSectorsPerSide + x)];
  }
  const FloorTextureRef& GetDefaultTexture() const { return mDefaultTexture; }
  const FloorTextureRef& GetNeutralNormal() const { return mNeutralNormal; }
  const btCollisionObject* GetPhysicsObject() const { return mFieldObject.get(); }

 private:
  void ReleaseHeightField();
  void FillRow(int y);
  void FillColumn(int x);
  static const char* TechniqueFor(bool mirrorX, bool mirrorY);

  TerrainTextureStreamer mStreamer;
  std::vector<std::unique_ptr<BaseTerrainSector>> mSectors;
  FloorTextureRef mDefaultTexture;
  FloorTextureRef mNeutralNormal;
  float mSpecularExponent = 0.0f;
  float mSpecularMultiplier = 1.0f;
  std::string mShaderParameters;
  std::function<void()> mHeightRefresh;

  PhysicsManager* mPhysics;
  PhysicsManager* mFieldOwner = nullptr;  // the manager whose world holds the field
  std::vector<float> mFieldHeights;
  // The heights the sectors' meshes were last built from (empty and 0 x 0: none given), and
  // whether the meshes still hold what was built from them.
  std::vector<uint16_t> mMeshHeights;
  int mMeshWidth = 0;
  int mMeshHeight = 0;
  bool mMeshesCurrent = false;
  std::unique_ptr<btHeightfieldTerrainShape> mFieldShape;
  std::unique_ptr<btCollisionObject> mFieldObject;
};
