// Liquid: a water surface placed on a map, a lake or sea filling a closed outline (type 0) or a
// river running along an open line (type 1). The surface is a generated triangle mesh that
// fades out over a border strip, follows a level factor that scripts raise and lower, scrolls
// its textures over time in the "liquid" technique and marks the scene grid so that the ground
// under the water counts as water. Every setting that shapes the surface rebuilds it; the
// vertices are rebuilt, never patched.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"

class Polygon;
namespace eng {
class VertexMeshBuffer;
class MeshBufferObject;
class Technique;
struct VertexDescriptor;
}  // namespace eng

// One surface vertex, shared by every liquid: 48 bytes.
struct LiquidVertex {
  float position[3];  // the outline point's height plus 10
  uint8_t color[4];   // red, green, blue, alpha: white, only the alpha varies
  float texCoord[2];  // world units / 2048
  float tangent[3];
  float normal[3];
};
static_assert(sizeof(LiquidVertex) == 48, "the liquid vertex is 48 bytes");

class Liquid : public Actor {
 public:
  enum Type : int32_t { kSea = 0, kRiver = 1 };

  static constexpr float kDefaultWidth = 150.0f;
  static constexpr float kDefaultBorderWidth = 50.0f;
  // Heights of the surface above the outline points it comes from.
  static constexpr float kSurfaceLift = 10.0f;
  // World units per texture repeat.
  static constexpr float kTextureUnits = 2048.0f;
  // How far beyond its width a river still contains a point.
  static constexpr float kRiverReach = 64.0f;
  // The editor steps the paint order within these.
  static constexpr int32_t kHighestPaintOrder = 50;
  static constexpr int32_t kLowestPaintOrder = -49;
  // Archives from this version on carry the fullbright flag.
  static constexpr int32_t kFullbrightArchiveVersion = 289;
  // Longest name (texture, effect) a stored record may bring.
  static constexpr int kMaxStoredName = 1024;
  static constexpr const char* kTechnique = "liquid";
  static constexpr const char* kDefaultEffect = "water_forward_default";
  static constexpr const char* kDefaultBaseTexture = "liquid6.dds";
  static constexpr const char* kDefaultNormalMap = "water_normal1.dds";
  static constexpr const char* kDefaultCubeMap = "___japan_sky.dds";
  static constexpr const char* kBaseTextureFolder = "base:textures/water/base/";
  static constexpr const char* kNormalMapFolder = "base:textures/water/normal/";
  static constexpr const char* kCubeMapFolder = "base:textures/skyboxes/";

  Liquid();
  ~Liquid() override;

  // Makes the class known to the scene's actor table (kind 0x20).
  static void RegisterClass();
  // The vertex layout of the surface mesh.
  static const eng::VertexDescriptor& VertexLayout();

  // --- Overridden slots ---
  // Archive: the actor part, the outline, then every setting (fullbright from archive version
  // 289 on). The reader rebuilds unless the liquid is a network shadow copy, and resets time.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Map record of version 273; the reader takes each group from the version that brought it
  // and refuses newer records, cut or damaged records and names that leave their folder.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  void Hide() override;
  void Show() override;

  // --- What the scene grid asks ---
  const Polygon* GetPolygon() const override { return mOutline.get(); }
  bool AreaContains(float x, float y) const override { return ContainsPoint2D(x, y); }
  void AreaContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const override;
  bool RaisesTerrain() const override { return mUpdateHeight; }

  // --- Visibility and activity ---
  void SetVisible(bool visible);
  void SetActive(bool active);
  bool IsActive() const { return mActive; }

  // --- Surface settings (each rebuilds an active liquid) ---
  // Clamped to [0, 1].
  void SetLevel(float level);
  // 0 closes the outline, 1 opens it, other values leave it; no effect when unchanged.
  void SetType(int32_t type);
  // Copies the points; rebuilds when asked and active.
  void SetOutline(const Polygon& outline, bool rebuild);
  void SetWidth(float width);
  void SetBorderWidth(float width);
  void SetUpdateHeight(bool on);
  // Builds the surface by type and updates the shader; nothing when inactive.
  void Rebuild();

  // --- Shader settings (each recreates the technique, active or not) ---
  void SetFlowSpeed(float speed);          // [0, 1]
  void SetFlowDirectionX(float x);         // [-1, 1]
  void SetFlowDirectionY(float y);         // [-1, 1]
  void SetTextureScale(float scale);       // [0, 20]
  void SetReflectionIntensity(float value);  // [0, 1]
  void SetFullbright(bool on);
  // File names in their fixed folders; a name that leaves its folder is refused ("?...") and
  // the old one kept. Answers whether the name was taken.
  bool SetBaseTexture(const BLString& name);
  bool SetNormalMap(const BLString& name);
  bool SetCubeMap(const BLString& name);
  // Stored only when not empty.
  void SetEffectName(const BLString& name);
  void SetSpareValue(int32_t value) { mSpareValue = value; }
  void SetLiquidFactor(float factor) { mLiquidFactor = factor; }

  // --- Drawing order ---
  void IncreasePaintOrder();
  void DecreasePaintOrder();

  // --- Per frame ---
  // Hands the mesh to the deferred renderer's world pass for this frame when the liquid shows
  // and its box is in view (answers whether it did), then advances the surface time by the
  // frame time at game speed and passes it to the technique ("gTime").
  bool Render();
  // Refreshes the render state and passes the camera position ("gCamWorldPos"); true.
  bool UpdateCamera();
  // Render order (128, 6549 - paint order); mask 0 while hidden, else bit 28 with the deferred
  // renderer's world pass and bit 0 without one.
  void UpdateRenderState();
  // Sets the mask and refreshes, which computes it again.
  void SetRenderMask(bool on);
  // A sea: the outline's point-in-polygon test. A river: within width + 64 of the outline point
  // nearest to (x, y), or of a segment that point begins or ends.
  bool ContainsPoint2D(float x, float y) const;
  // The outline in dark blue and the edges of every sea triangle in white.
  void DebugDraw() const;

  // --- Surface builders (public for the tools and tests) ---
  void BuildSeaMesh();
  void BuildRiverMesh();
  // The inner and outer vertex of the border at corner P between A and B.
  void MakeBorderVertices(const eng::Vec3& a, const eng::Vec3& p, const eng::Vec3& b, bool ccw,
                          LiquidVertex& inner, LiquidVertex& outer) const;
  // The five vertices across a river at centre C with side s.
  void MakeRiverSection(const eng::Vec3& centre, const eng::Vec3& side, float v, const eng::Vec3& normal,
                        LiquidVertex out[5]) const;
  // Formats the attribute text, creates the technique and binds the textures.
  void UpdateShader();
  // "gAttribs=...; gAttribs2=...;" for the current settings.
  BLString GetShaderParameters() const;

  // --- Read access ---
  int32_t GetType() const { return mType; }
  const Polygon& GetOutline() const { return *mOutline; }
  Polygon& GetOutline() { return *mOutline; }
  float GetWidth() const { return mWidth; }
  float GetBorderWidth() const { return mBorderWidth; }
  float GetLevel() const { return mLevel; }
  bool GetUpdateHeight() const { return mUpdateHeight; }
  int32_t GetPaintOrder() const { return mPaintOrder; }
  float GetTime() const { return mTime; }
  const std::vector<std::array<LiquidVertex, 3>>& GetTriangles() const { return mTriangles; }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetMesh() const { return mMesh; }
  const eng::MeshBufferObject& GetMeshObject() const { return *mMeshObject; }
  const std::shared_ptr<eng::Technique>& GetTechnique() const { return mTechnique; }
  // The surface vertices as drawn (primitive count x 3 of them).
  std::vector<LiquidVertex> GetSurfaceVertices() const;

  // --- Fields, in stored order ---
  int32_t mType = kSea;
  std::unique_ptr<Polygon> mOutline;
  float mWidth = kDefaultWidth;
  float mBorderWidth = kDefaultBorderWidth;
  BLString mEffectName;
  bool mActive = true;
  int32_t mSpareValue = 1;
  bool mUpdateHeight = true;
  float mLevel = 1.0f;
  float mLiquidFactor = 0.0f;
  std::vector<std::array<LiquidVertex, 3>> mTriangles;
  float mFlowSpeed = 0.025f;
  float mFlowDirectionX = 1.0f;
  float mFlowDirectionY = 1.0f;
  float mTextureScale = 1.0f;
  float mSkyboxReflection = 0.55f;
  bool mFullbright = false;
  float mTime = 0.0f;
  BLString mBaseTexture;
  BLString mNormalMap;
  BLString mCubeMap;
  BLString mBaseTextureFolder;
  BLString mNormalMapFolder;
  BLString mCubeMapFolder;
  int32_t mPaintOrder = 0;

 private:
  // The alpha of a full surface vertex at the current level.
  uint8_t SurfaceAlpha() const;
  // Fills the vertices and ends a build: unlock, render state, box, grid and editor placement.
  void FinishSurface(const eng::Vec3& boxMin, const eng::Vec3& boxMax);
  // Takes the surface away (fewer points than the type needs).
  void ClearSurface();
  void LeaveGrid();
  // Rebuilds by type and updates the shader when active.
  void RebuildIfActive();

  // What the surface's place in the grid was made from: a rebuild that changes none of it (a
  // new level) keeps the place, since the grid's marks do not depend on the rest.
  struct GridShape {
    int32_t outlineChange = 0;
    int32_t type = 0;
    bool closed = false;
    bool updateHeight = false;
    eng::Vec3 boxMin;
    eng::Vec3 boxMax;
    bool operator==(const GridShape&) const = default;
  };

  std::shared_ptr<eng::VertexMeshBuffer> mMesh;
  std::unique_ptr<eng::MeshBufferObject> mMeshObject;
  std::shared_ptr<eng::Technique> mTechnique;
  GridShape mGridShape;
  // The parameters and texture names the technique was made with.
  BLString mShaderInputs;
};
