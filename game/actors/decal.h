// EDecal: a textured rectangle laid over the ground of a map (oil stains, road markings, scorch
// marks). The map designer gives it a texture, a width, a height, a turn about the vertical axis
// and a layer; the decal turns its rectangle into a mesh that follows whatever lies under it by
// casting vertical rays into the physics world on a 64-unit grid and lifting each grid point 8
// units above the hit. The mesh is stored with the map, so loading casts no rays.
//
// Besides its own mesh (drawn by DecalDisplay, game/actors/decal_display.h), a decal feeds the
// floor tiles: the tile compositor paints its colour and normal images into the tiles its box
// touches (TileDrawItemSource), so every change marks the floor tiles under the old and the new
// box for re-composition.
//
// The decal reaches the ground and the floor tiles through DecalServices: the program's default
// casts into the process's physics world (the closest hit of any body, as the physics trace
// does) and marks the tiles of the scene's terrain texture streamer; tests install fakes.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/tile_compositor.h"

struct TgaImage;

// One vertex of the decal mesh as it is stored: 44 bytes.
struct DecalVertex {
  eng::Vec3 position;  // relative to the decal's position
  float u = 0.0f;
  float v = 0.0f;
  eng::Vec3 normal;
  eng::Vec3 tangent;
};
static_assert(sizeof(DecalVertex) == 44, "the stored vertex is 44 bytes");

// What a decal needs of the world around it.
class DecalServices {
 public:
  virtual ~DecalServices() = default;
  // The first hit of the segment from `from` to `to` on the physics world; false for none.
  virtual bool TraceGround(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit);
  // The same trace with the surface normal at the hit (unit length).
  virtual bool TraceGroundNormal(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit, eng::Vec3& normal);
  // Marks the floor tiles a world box touches for re-composition.
  virtual void MarkFloorTiles(const eng::Vec3& boxMin, const eng::Vec3& boxMax);
};
// Null installs the program's default.
void SetDecalServices(DecalServices* services);
DecalServices& GetDecalServices();

class EDecal : public Actor, public TileDrawItemSource {
 public:
  static constexpr float kCellSize = 64.0f;
  static constexpr float kLift = 8.0f;
  static constexpr float kRayTop = 16000.0f;
  static constexpr float kRayBottom = -16000.0f;
  // The render order key is kOrderBase - layer.
  static constexpr int kOrderBase = -1649;
  static constexpr int kLayerMax = 50;
  static constexpr int kLayerMin = -49;
  // The 16-bit indices name at most this many vertices.
  static constexpr int kMaxVertices = 65536;
  // Most indices a stored mesh may hold: six per cell of the largest grid.
  static constexpr int kMaxIndices = 6 * kMaxVertices;
  static constexpr const char* kTechnique = "editor_decal";
  static constexpr const char* kMeshName = "<EDecal_mesh>";

  EDecal();
  // A copy of a template decal: layer, texture, then angle, width and height (the template's
  // size wins over the texture's). Position and mesh are not copied; the caller places the copy
  // and calls BuildMesh.
  explicit EDecal(const EDecal& decal);
  EDecal& operator=(const EDecal&) = delete;
  // Marks the floor tiles under the box and leaves the scene grid.
  ~EDecal() override;

  // Makes and registers the class in the scene's actor class table.
  static void RegisterClass();

  // --- Stored forms ---
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;

  // --- Editor operations: the setters store the value only; the caller then calls BuildMesh ---
  void SetAngle(float radians) { mAngle = radians; }
  void SetWidth(float width) { mWidth = width; }
  void SetHeight(float height) { mHeight = height; }
  void SetPosition(const eng::Vec4& position) { mPosition = position; }
  // The texture name; the colour and normal images follow from it (see the naming rule in
  // decal.cpp) and the size becomes twice the colour image's pixels.
  void SetTexture(const BLWString& name);
  // Projects the rectangle onto the ground. False, with the previous mesh kept and a "!" message,
  // for a grid of more than kMaxVertices vertices.
  bool BuildMesh();
  void RaiseLayer();
  void LowerLayer();
  void SetLayer(int layer);
  // Selection shows nothing on a decal.
  void SetSelected(bool selected) { (void)selected; }
  // All bits of the visibility mask when shown, none when hidden.
  void SetEditorVisible(bool visible) { mVisibleMask = visible ? 0xFFFFFFFFu : 0u; }

  // --- Visibility-zone bookkeeping ---
  // The visibility object the mesh belongs to (an identifier the scene hands out, 0 for none).
  int GetVisibilityObject() const { return mVisibilityObject; }
  void SetVisibilityBoundingBox(const eng::Vec3& min, const eng::Vec3& max);
  void AttachToVisibilityObject(int object) {
    mVisibilityObject = object;
    mVisibilityUpdate = true;
  }
  // The visibility object's test flags (the scene's decal groups set 0x101).
  void SetVisibilityTestFlags(uint32_t flags) { mVisibilityTestFlags = flags; }
  uint32_t GetVisibilityTestFlags() const { return mVisibilityTestFlags; }
  bool IsVisibilityUpdatePending() const { return mVisibilityUpdate; }
  void ClearVisibilityUpdate() { mVisibilityUpdate = false; }

  // --- Floor tiles ---
  bool GetTileDrawItem(TileDrawItem& item) const override;

  // --- Plain access ---
  const BLWString& GetTexture() const { return mTexture; }
  const BLWString& GetColorFile() const { return mColorFile; }
  const BLWString& GetNormalFile() const { return mNormalFile; }
  float GetAngle() const { return mAngle; }
  float GetWidth() const { return mWidth; }
  float GetHeight() const { return mHeight; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  int GetLayer() const { return mLayer; }
  int GetPrimitiveCount() const { return mPrimitiveCount; }
  int GetOrderKey() const { return mOrderKey; }
  uint32_t GetVisibleMask() const { return mVisibleMask; }
  bool IsDynamicMesh() const { return mDynamicMesh; }
  const TgaImage* GetColorImage() const { return mColorImage; }
  const TgaImage* GetNormalImage() const { return mNormalImage; }
  const std::vector<DecalVertex>& GetVertices() const { return mVertices; }
  const std::vector<uint16_t>& GetIndices() const { return mIndices; }
  const eng::Vec3& GetLocalBoxMin() const { return mLocalBoxMin; }
  const eng::Vec3& GetLocalBoxMax() const { return mLocalBoxMax; }
  const eng::Vec3& GetVisibilityBoxMin() const { return mVisibilityBoxMin; }
  const eng::Vec3& GetVisibilityBoxMax() const { return mVisibilityBoxMax; }
  // Changes whenever the mesh changes (unique across all decals), so that a display knows when
  // to copy it to the device again.
  uint64_t GetMeshStamp() const { return mMeshStamp; }

  // The columns (or rows) of a side of length `size`: 64-unit steps and one step of the
  // remainder when it is at least 1 unit.
  static std::vector<float> GridSteps(float size);

 private:
  // The order key of the layer; a layer stored from a file may be any value, so the key stops at
  // the ends of its range rather than overflowing.
  void ApplyOrder();
  void NewMeshStamp();
  // The floor tiles under the actor box, when it is valid.
  void MarkTilesUnderBox();
  // Leaves and joins the scene's grid (when a scene exists).
  void LeaveGrid();
  void JoinGrid();
  // The common end of the two readers: visibility box, texture with the stored size kept, order.
  void FinishLoad(float width, float height);

  BLWString mTexture;
  float mAngle = 0.0f;
  float mWidth = 0.0f;
  float mHeight = 0.0f;
  int32_t mPrimitiveCount = 0;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  TgaImage* mColorImage = nullptr;   // the image cache's
  TgaImage* mNormalImage = nullptr;  // the image cache's
  BLWString mColorFile;
  BLWString mNormalFile;
  std::vector<DecalVertex> mVertices;
  std::vector<uint16_t> mIndices;
  eng::Vec3 mLocalBoxMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  eng::Vec3 mLocalBoxMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  int32_t mLayer = 0;

  // The render instance of the mesh.
  int mOrderKey = kOrderBase;
  uint32_t mVisibleMask = 1;
  bool mDynamicMesh = false;
  eng::Vec3 mVisibilityBoxMin;
  eng::Vec3 mVisibilityBoxMax;
  bool mVisibilityUpdate = false;
  int mVisibilityObject = 0;
  uint32_t mVisibilityTestFlags = 0;
  uint64_t mMeshStamp = 0;
};
