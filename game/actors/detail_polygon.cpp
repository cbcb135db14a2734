/*
 * Keeps a ground patch, either a closed area or an open strip, as outline points, settings and a
 * triangle list, and shows it both as a mesh and through the floor tiles. Most setters store a
 * value and call Rebuild, which builds only in the editor or at detail level 2 and above. Upload
 * copies the triangles to the vertex buffer, renews the actor's box and grid entry and marks the
 * floor tiles. The two readers fill local objects and check them before they replace the polygon's
 * own state, then hand stored triangles straight to Upload.
 */
#include "game/actors/detail_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/texture_loader.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/actors/decal.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/tga_image_cache.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

Actor* MakeDetailPolygon() { return new DetailPolygon(); }

bool FloatFinite(float f) { return std::isfinite(f); }

// One NaN or infinity in a position, texture coordinate or normal refuses the whole list; an empty
// list passes.
bool TrianglesFinite(const std::vector<DetailPolygonTriangle>& triangles) {
  for (const DetailPolygonTriangle& triangle : triangles)
    for (const DetailPolygonVertex& v : triangle.vertices)
      if (!FloatFinite(v.x) || !FloatFinite(v.y) || !FloatFinite(v.z) || !FloatFinite(v.u) || !FloatFinite(v.v) ||
          !FloatFinite(v.nx) || !FloatFinite(v.ny) || !FloatFinite(v.nz))
        return false;
  return true;
}

// The points and closed flag of a polygon read from a record.
void TakePoints(Polygon& to, const Polygon& from) {
  // The closed flag is set last, so it is the source's whatever the two calls before it do to it.
  to.Clear();
  to.CopyFrom(from);
  to.mClosed = from.mClosed;
}

// A texture name from a map or a savegame: it must stay on its device.
bool TextureNameAcceptable(const BLString& name) { return BLPathStaysInDevice(name.GetText()); }

bool DoubleScalingCommand(const BLString& args) {
  (void)args;
  DetailPolygon::DoubleScalingOfAll();
  return true;
}

BLConsoleCommand gDoubleScalingCommand("dpDoubleScaling", DoubleScalingCommand);

// Every detail polygon of the scene.
template <class F>
void ForEachDetailPolygon(F f) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The next node is read from the current one after f returns, so f must not take the current
  // polygon out of the list.
  for (auto* node = scene->mDetailPolygons.First(); node != nullptr; node = scene->mDetailPolygons.Next(node))
    if (auto* polygon = dynamic_cast<DetailPolygon*>(node->mValue)) f(*polygon);
}

}  // namespace

// The settings of a stored record, read into these before anything of the polygon changes.
struct DetailPolygonSettings {
  // The defaults stand in for fields an older map record lacks: a version 256 record has no layer,
  // height offset or scale and ends up with 0, 1 and 2.
  int32_t layer = 0;
  int32_t type = DetailPolygon::kClosedArea;
  int32_t blendMode = 0;
  float width = 0.0f;
  float border = 0.0f;
  float heightOffset = 1.0f;
  float scale = 2.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float rotation = 0.0f;
  bool onlyNormal = false;
  bool ignoreSpecular = false;
  bool global = false;
  BLString texture;

  bool Finite() const {
    return FloatFinite(width) && FloatFinite(border) && FloatFinite(heightOffset) && FloatFinite(scale) &&
           FloatFinite(offsetX) && FloatFinite(offsetY) && FloatFinite(rotation);
  }
};

// Stores values only, with the layer clamped to its range. Order key, mesh, box and textures are
// untouched, so the caller has to follow with Upload or Rebuild.
void DetailPolygon::ApplySettings(const DetailPolygonSettings& set) {
  mLayer = std::clamp(set.layer, kLayerMin, kLayerMax);
  mWidth = set.width;
  mBorderWidth = set.border;
  mType = set.type;
  mBlendMode = set.blendMode;
  mTexture = set.texture;
  mHeightOffset = set.heightOffset;
  mUseOnlyNormalMap = set.onlyNormal;
  mIgnoreSpecular = set.ignoreSpecular;
  mScale = set.scale;
  mOffsetX = set.offsetX;
  mOffsetY = set.offsetY;
  mRotation = set.rotation;
  mGlobalOffset = set.global;
}

// The mesh comes first because the mesh object takes it and SetTexture does nothing without it.
// The polygon starts with no vertices and a zero mask, hidden until Upload has triangles to show.
DetailPolygon::DetailPolygon() : Actor(AK_DETAIL_POLYGON) {
  mMesh = std::make_shared<eng::VertexMeshBuffer>("<DetailPolygon_mesh>");
  eng::VertexDescriptor layout;
  GetVertexFormat(layout);
  mMesh->AllocateVertices(layout, 0);
  mMeshObject = std::make_unique<eng::MeshBufferObject>(mMesh, eng::Vec3{0.0f, 0.0f, 0.0f});
  ApplyOrder(true);
  mMeshObject->SetVisibleBitmask(0u);
  mVisibleMask = 0;
  mShown = false;
  mPolygon.mClosed = true;
  mSecondPolygon.mClosed = true;
  SetTexture("detail.tga");
  ApplyEditorTechnique();
}

DetailPolygon::~DetailPolygon() {
  // Must run while the points still exist, since the marked box is computed from them.
  InvalidateFloorTiles();
  mMeshObject.reset();
  mMesh.reset();
  mColorTexture.reset();
  if (mColorImage != nullptr || mNormalImage != nullptr) {
    TgaImageCache* cache = TgaImageCache::Obtain();
    cache->Release(mColorImage);
    cache->Release(mNormalImage);
  }
}

void DetailPolygon::RegisterClass() { RegisterActorClass(AK_DETAIL_POLYGON, &MakeDetailPolygon); }

// Rebuild tests the detail level itself, so calling this after the level has changed also hides
// the polygons when it fell below 2 outside the editor.
void DetailPolygon::RebuildAll() {
  ForEachDetailPolygon([](DetailPolygon& polygon) { polygon.Rebuild(); });
}

// The factor builds up with each call: a scale of 2 becomes 4, then 8.
void DetailPolygon::DoubleScalingOfAll() {
  ForEachDetailPolygon([](DetailPolygon& polygon) {
    polygon.mScale *= 2.0f;
    polygon.Rebuild();
  });
}

// Without a variable manager or the variable the level is 2, the lowest at which Rebuild builds
// outside the editor.
int DetailPolygon::GetDetailLevel() {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* level = manager != nullptr ? manager->Find("zq_detaillevel") : nullptr;
  return level != nullptr ? level->GetInt() : 2;
}

void DetailPolygon::GetVertexFormat(eng::VertexDescriptor& descriptor) {
  // Starts from an empty descriptor so that nothing of the caller's earlier layout remains.
  // Offsets and stride come from the struct, which lets Upload copy triangles byte for byte.
  descriptor = eng::VertexDescriptor{};
  descriptor.stride = static_cast<int>(sizeof(DetailPolygonVertex));
  descriptor.positionOffset = static_cast<int>(offsetof(DetailPolygonVertex, x));
  descriptor.colorOffset = static_cast<int>(offsetof(DetailPolygonVertex, r));
  descriptor.texCoordOffset = static_cast<int>(offsetof(DetailPolygonVertex, u));
  descriptor.normalOffset = static_cast<int>(offsetof(DetailPolygonVertex, nx));
}

// ---- texture, technique, order ----

void DetailPolygon::SetTexture(const BLString& name) {
  if (!mMesh) return;
  mTexture = name;
  const std::string full = std::string(kTextureFolder) + name.GetText();
  // Device and folder end at the last separator; the file name's extension at its last dot.
  const size_t fileStart = full.find_last_of("/\\:") + 1;
  // Without a separator the search gives npos, and adding 1 wraps to 0, so the whole string is the
  // file name. A dot before fileStart belongs to a folder and does not count as an extension.
  const size_t dot = full.find_last_of('.');
  const std::string folder = full.substr(0, fileStart);
  const std::string stem = full.substr(fileStart, dot != std::string::npos && dot >= fileStart ? dot - fileStart : std::string::npos);
  // A plain "road.tga" gives road_c.tga and road_n.tga. For "road_c.dds" the stem is already
  // "road_c", so the colour file is road_c.tga, and cutting two characters gives road_n.tga.
  if (full.find("_c.tga") != std::string::npos || full.find("_c.dds") != std::string::npos) {
    mColorFile = (folder + stem + ".tga").c_str();
    mNormalFile = (folder + stem.substr(0, stem.size() >= 2 ? stem.size() - 2 : 0) + "_n.tga").c_str();
  } else {
    mColorFile = (folder + stem + "_c.tga").c_str();
    mNormalFile = (folder + stem + "_n.tga").c_str();
  }
  // The device texture is for the mesh; the two cached images are what GetTileDrawItem hands to
  // the floor tiles.
  mColorTexture = eng::LoadTexture2D(mColorFile.GetText());
  TgaImageCache* cache = TgaImageCache::Obtain();
  mColorImage = cache->Get(mColorFile.ToWide());
  mNormalImage = cache->Get(mNormalFile.ToWide());
  mMesh->SetChannelTexture(0, mColorTexture);
  // The mesh is given a neutral normal map; the polygon's own normal image goes to the floor tiles
  // only.
  mMesh->SetChannelTexture(1, eng::GetNeutralNormalTexture());
}

// The scale is baked into the parameter string, "gParams=2.0000,0,0,0;" for 2, so this has to run
// again after the scale changes; Rebuild does that.
void DetailPolygon::ApplyEditorTechnique() {
  if (!GetSceneEditor().Exists() || !mMesh) return;
  char parameters[64];
  // Even the largest float fits: 8 characters, up to 45 for a signed number with 39 digits and
  // four decimals, 7 more and the terminator make 61.
  std::snprintf(parameters, sizeof(parameters), "gParams=%.4f,0,0,0;", static_cast<double>(mScale));
  mEditorParameters = parameters;
  mMesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kEditorTechnique, parameters));
}

void DetailPolygon::GetBlendTechnique(int32_t mode, const char*& technique, const char*& blendState) {
  switch (mode) {
    // Source times destination is added twice, so mid-grey is neutral: 0.5 over 0.4 gives 0.2 +
    // 0.2 = 0.4.
    case 1:
      technique = "DetailPoly";
      blendState = "blendmode=dst_color,src_color;";
      break;
    // A plain product, which can only darken: 0.5 over 0.4 gives 0.2, and white changes nothing.
    case 2:
      technique = "DetailPoly";
      blendState = "blendmode=dst_color,zero;";
      break;
    // Mode 0 and any unknown mode from a record get ordinary alpha blending.
    default:
      technique = "BlendDetailPoly";
      blendState = "blendmode=src_alpha,one_minus_src_alpha;";
      break;
  }
}

// Higher layers get smaller keys, and a closed area lies one below a strip of its layer. In layer
// 3 a strip has kOrderBase - 3 and an area kOrderBase - 4, the same key as a strip in layer 4.
void DetailPolygon::ApplyOrder(bool closedArea) {
  mOrderKey = kOrderBase - mLayer - (closedArea ? 1 : 0);
  if (mMeshObject) mMeshObject->SetOrder(static_cast<int>(kRenderHook), mOrderKey);
}

// ---- building and showing ----

void DetailPolygon::Rebuild() {
  // The editor builds at any detail level. A type that is neither of the two builds nothing.
  if (GetSceneEditor().Exists() || GetDetailLevel() >= 2) {
    if (mType == kClosedArea) {
      BuildClosedArea();
    } else if (mType == kOpenStrip) {
      BuildOpenStrip();
    }
    ApplyEditorTechnique();
    return;
  }
  // Below the needed level the mesh is only hidden; points, triangles and vertices stay, so the
  // polygon can still be stored in full.
  mShown = false;
  mVisibleMask = 0;
  if (mMeshObject) mMeshObject->SetVisibleBitmask(0u);
}

// Hides before freeing, so the mesh object is not visible without vertices. The triangle list in
// memory is kept.
void DetailPolygon::HideAndFree() {
  mVisibleMask = 0;
  if (mMeshObject) mMeshObject->SetVisibleBitmask(0u);
  mShown = false;
  if (mMesh) mMesh->FreeVertices();
}

// Grows the outline's bounds sideways but not in height. For a strip with width 64 and border 16,
// x from 0 to 100 becomes -80 to 180; a closed area would grow by 16 only. Without points it
// returns false and leaves the outputs alone.
bool DetailPolygon::GetGrownBox(eng::Vec3& min, eng::Vec3& max) const {
  if (mPolygon.GetPointCount() == 0) return false;
  float grow = mBorderWidth;
  if (mType == kOpenStrip) grow += mWidth;
  min = {mPolygon.mBoundsMin.x - grow, mPolygon.mBoundsMin.y - grow, mPolygon.mBoundsMin.z};
  max = {mPolygon.mBoundsMax.x + grow, mPolygon.mBoundsMax.y + grow, mPolygon.mBoundsMax.z};
  return true;
}

void DetailPolygon::InvalidateFloorTiles() {
  eng::Vec3 min, max;
  if (!GetGrownBox(min, max)) return;
  GetDecalServices().MarkFloorTiles(min, max);
}

void DetailPolygon::Upload() {
  // Comes before the early returns, so the floor tiles are marked even when there is no mesh to
  // fill.
  InvalidateFloorTiles();
  if (!mMesh) return;
  const int vertexCount = static_cast<int>(mTriangles.size()) * 3;
  eng::VertexDescriptor layout;
  GetVertexFormat(layout);
  if (vertexCount == 0) return;
  if (!mMesh->AllocateVertices(layout, vertexCount)) return;
  std::uint8_t* write = mMesh->LockVertices();
  // One copy is enough because the list holds the vertices in the very layout given to
  // AllocateVertices, three to a triangle.
  if (write != nullptr) std::memcpy(write, mTriangles.data(), mTriangles.size() * sizeof(DetailPolygonTriangle));
  mMesh->UnlockVertices();
  mMesh->SetPrimitiveCount(static_cast<int>(mTriangles.size()));

  mShown = true;
  // The key depends on type and layer, and either may have changed since the last upload.
  ApplyOrder(mType == kClosedArea);
  mVisibleMask = 1;
  mMeshObject->SetVisibleBitmask(1u);
  SetTexture(mTexture);

  EScene* scene = EScene::Get();
  // The actor leaves the grid before its box changes and joins again afterwards, and only with a
  // box that is not empty.
  if (scene != nullptr) scene->mGrid.RemoveObject(this, true);
  ClearBox();
  eng::Vec3 min, max;
  if (GetGrownBox(min, max)) SetBox(min, max);
  if (scene != nullptr && !IsBoxEmpty()) scene->mGrid.AddObject(this);
  InvalidateFloorTiles();
}

void DetailPolygon::SetEditorVisible(bool visible) {
  // mShown holds the wish, not the result: it can be true while the mask is 0, because there are
  // too few points, no vertices or too low a detail level.
  if (visible == mShown) return;
  mShown = visible;
  if (visible && (mPolygon.GetPointCount() < RequiredPoints() || !mMesh || mMesh->GetVertexCount() == 0)) return;
  mVisibleMask = visible && GetDetailLevel() >= 2 ? 0xFFFFFFFFu : 0u;
  if (mMeshObject) mMeshObject->SetVisibleBitmask(mVisibleMask);
}

// ---- setters ----

void DetailPolygon::SetType(int32_t type) {
  mType = type;
  // Set before Rebuild, so the triangles are built from an outline that already matches the type.
  mPolygon.mClosed = type == kClosedArea;
  Rebuild();
}

// Like the setters that follow, this rebuilds at once, so changing several values costs one
// rebuild each.
void DetailPolygon::SetWidth(float width) {
  mWidth = width;
  Rebuild();
}

void DetailPolygon::SetBorderWidth(float width) {
  mBorderWidth = width;
  Rebuild();
}

void DetailPolygon::SetScale(float scale) {
  mScale = scale;
  Rebuild();
}

void DetailPolygon::SetOffsetX(float offset) {
  mOffsetX = offset;
  Rebuild();
}

void DetailPolygon::SetOffsetY(float offset) {
  mOffsetY = offset;
  Rebuild();
}

void DetailPolygon::SetRotation(float degrees) {
  mRotation = degrees;
  Rebuild();
}

void DetailPolygon::SetGlobalOffset(bool global) {
  mGlobalOffset = global;
  Rebuild();
}

void DetailPolygon::SetUseOnlyNormalMap(bool only) {
  mUseOnlyNormalMap = only;
  Rebuild();
}

void DetailPolygon::SetIgnoreSpecular(bool ignore) {
  mIgnoreSpecular = ignore;
  Rebuild();
}

// Unlike its neighbours it does not rebuild: the triangles, box and grid entry stay, and only the
// images and channel textures are fetched again.
void DetailPolygon::SetBlendMode(int32_t mode) {
  mBlendMode = mode;
  SetTexture(mTexture);
}

void DetailPolygon::RaiseLayer() {
  // Stops at the end of the range that ApplySettings clamps to, so stored and edited layers share
  // the same limits.
  if (mLayer < kLayerMax) ++mLayer;
  ApplyOrder(false);
}

void DetailPolygon::LowerLayer() {
  if (mLayer > kLayerMin) --mLayer;
  ApplyOrder(false);
}

// ---- floor tiles ----

bool DetailPolygon::GetTileDrawItem(TileDrawItem& item) const {
  // Both images must have a picture; otherwise the polygon contributes nothing and item is left
  // untouched.
  if (mColorImage == nullptr || mNormalImage == nullptr) return false;
  if (mColorImage->GetPicture() == nullptr || mNormalImage->GetPicture() == nullptr) return false;
  item.kind = TileDrawItem::kDetailPolygon;
  item.layer = mLayer;
  item.colour = mColorImage->GetPicture();
  item.normal = mNormalImage->GetPicture();
  item.mode = mType;
  item.blendMode = mBlendMode;
  // The item may come from an earlier call, so its old points have to go before the outline is
  // appended.
  item.points.clear();
  for (auto* node = mPolygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    item.points.push_back(node->mValue->Position());
  // Taken from the type, not from the outline's own flag.
  item.closed = mType == kClosedArea;
  item.bandWidth = mWidth;
  item.falloff = mBorderWidth;
  item.textureScale = mScale;
  item.offsetA = mOffsetX;
  item.offsetB = mOffsetY;
  item.worldAligned = mGlobalOffset;
  item.textureRotation = mRotation;
  item.skipInDiffuse = mUseOnlyNormalMap;
  item.keepAlpha = mIgnoreSpecular;
  return true;
}

// ---- map stream ----

bool DetailPolygon::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const uint8_t onlyNormal = mUseOnlyNormalMap ? 1 : 0, ignoreSpecular = mIgnoreSpecular ? 1 : 0;
  const uint8_t global = mGlobalOffset ? 1 : 0;
  const uint32_t count = static_cast<uint32_t>(mTriangles.size());
  // Writes the newest layout; ReadFromStream must take the fields in this same order. The chain
  // stops at the first failed write. The second polygon is not part of this form, only of the
  // archive.
  return WriteStreamUInt32(file, RecordVersion::kDetailPolygon) && mPolygon.WriteToStream(file) &&
         WriteStreamInt32(file, mLayer) && WriteStreamBytes(file, &mWidth, 4) &&
         WriteStreamBytes(file, &mBorderWidth, 4) && WriteStreamInt32(file, mType) &&
         WriteStreamInt32(file, mBlendMode) && WriteStreamString(file, mTexture) &&
         WriteStreamBytes(file, &mHeightOffset, 4) && WriteStreamBytes(file, &onlyNormal, 1) &&
         WriteStreamBytes(file, &ignoreSpecular, 1) && WriteStreamBytes(file, &mScale, 4) &&
         WriteStreamBytes(file, &mOffsetX, 4) && WriteStreamBytes(file, &mOffsetY, 4) &&
         WriteStreamBytes(file, &mRotation, 4) && WriteStreamBytes(file, &global, 1) && WriteStreamUInt32(file, count) &&
         WriteStreamBytes(file, mTriangles.data(), int64_t{count} * int64_t{sizeof(DetailPolygonTriangle)});
}

bool DetailPolygon::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("DetailPolygon");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Detail polygon %d: the record is cut short", mID);
    return false;
  }
  // The layout of a newer record is unknown, so reading on would take its bytes for the wrong
  // fields.
  if (version > RecordVersion::kDetailPolygon) {
    BLConsolePrintf("?Detail polygon %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // Read into locals: a refused record changes nothing more.
  Polygon polygon;
  polygon.mRecordUndo = false;
  DetailPolygonSettings set;
  int32_t skipped = 0;
  uint8_t onlyNormal = 0, ignoreSpecular = 0, global = 0, skippedByte = 0;
  uint32_t count = 0;
  bool ok = polygon.ReadFromStream(file);
  // The tests follow the order of the fields in the record, not of their versions. A version 258
  // record holds points, widths, type, blend mode, a dropped integer, texture, height offset, a
  // dropped byte and triangles; the layer, scale, offsets and rotation keep their defaults.
  if (ok && version >= 259) ok = ReadStreamInt32(file, set.layer);
  ok = ok && ReadStreamBytes(file, &set.width, 4) && ReadStreamBytes(file, &set.border, 4) &&
       ReadStreamInt32(file, set.type) && ReadStreamInt32(file, set.blendMode);
  // Older records have an integer here that is no longer used; it must still be read to reach the
  // texture name.
  if (ok && version < 260) ok = ReadStreamInt32(file, skipped);
  ok = ok && ReadStreamString(file, set.texture);
  if (ok && version >= 257) ok = ReadStreamBytes(file, &set.heightOffset, 4);
  if (ok && version >= 257 && version < 260) ok = ReadStreamBytes(file, &skippedByte, 1);
  if (ok && version >= 262) ok = ReadStreamBytes(file, &onlyNormal, 1);
  if (ok && version >= 263) ok = ReadStreamBytes(file, &ignoreSpecular, 1);
  if (ok && version >= 260)
    ok = ReadStreamBytes(file, &set.scale, 4) && ReadStreamBytes(file, &set.offsetX, 4) &&
         ReadStreamBytes(file, &set.offsetY, 4) && ReadStreamBytes(file, &set.rotation, 4);
  if (ok && version >= 261) ok = ReadStreamBytes(file, &global, 1);
  set.onlyNormal = onlyNormal != 0;
  set.ignoreSpecular = ignoreSpecular != 0;
  // Absent before 261: texture coordinates relative to the polygon.
  set.global = version >= 261 && global != 0;
  std::vector<DetailPolygonTriangle> triangles;
  if (ok && version >= 258) {
    ok = ReadStreamUInt32(file, count);
    // The count is checked against the cap and the bytes left before anything is allocated.
    const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
    // The product is 64 bits wide, so no 32-bit count can wrap it. Ten triangles of 108 bytes need
    // 1080 bytes to be left.
    if (ok && (count > kMaxStoredTriangles || int64_t{count} * int64_t{sizeof(DetailPolygonTriangle)} > left)) {
      BLConsolePrintf("?Detail polygon %d: %u triangles are refused", mID, count);
      return false;
    }
    if (ok) {
      triangles.resize(count);
      ok = ReadStreamBytes(file, triangles.data(), int64_t{count} * int64_t{sizeof(DetailPolygonTriangle)});
    }
  }
  if (!ok) {
    BLConsolePrintf("?Detail polygon %d: the record is cut short or damaged", mID);
    return false;
  }
  // The floats were read as raw bytes, so any bit pattern can arrive here, NaN and infinity
  // included.
  if (!set.Finite() || !TrianglesFinite(triangles)) {
    BLConsolePrintf("?Detail polygon %d: the record holds values that are no numbers", mID);
    return false;
  }
  if (!TextureNameAcceptable(set.texture)) {
    BLConsolePrintf("?Detail polygon %d: the texture name leaves its device", mID);
    return false;
  }
  ApplySettings(set);
  // The closed flag follows from the type, whatever the outline's own record said.
  polygon.mClosed = set.type == kClosedArea;
  TakePoints(mPolygon, polygon);
  // From version 258 on the stored triangles are used as they are; older records have none and are
  // built from the outline.
  if (version >= 258) {
    mTriangles = std::move(triangles);
    Upload();
  } else {
    Rebuild();
  }
  // Needed on its own: Upload returns before its texture step when the list is empty, and Rebuild
  // may build nothing, yet the floor tiles need the images.
  SetTexture(mTexture);
  return true;
}

// ---- typed archive ----

bool DetailPolygon::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  // The archive form holds both polygons and has no version of its own, so any change of order or
  // field here must be made in SerializeFrom as well. The layer comes after the height offset,
  // unlike in the map stream.
  if (!mPolygon.SerializeTo(archive) || !mSecondPolygon.SerializeTo(archive)) return false;
  archive.WriteFloat(mWidth);
  archive.WriteFloat(mBorderWidth);
  archive.WriteInt32(mType);
  archive.WriteInt32(mBlendMode);
  archive.WriteString(mTexture);
  archive.WriteFloat(mHeightOffset);
  archive.WriteInt32(mLayer);
  archive.WriteUInt8(mUseOnlyNormalMap ? 1 : 0);
  archive.WriteUInt8(mIgnoreSpecular ? 1 : 0);
  archive.WriteFloat(mScale);
  archive.WriteFloat(mOffsetX);
  archive.WriteFloat(mOffsetY);
  archive.WriteFloat(mRotation);
  archive.WriteUInt8(mGlobalOffset ? 1 : 0);
  archive.WriteInt32(static_cast<int32_t>(mTriangles.size()));
  // Each vertex is a block of its own with a length word, so a triangle takes 3 * (36 + 4) = 120
  // bytes.
  for (const DetailPolygonTriangle& triangle : mTriangles)
    for (const DetailPolygonVertex& vertex : triangle.vertices)
      archive.WriteBlock(&vertex, static_cast<int>(sizeof(DetailPolygonVertex)));
  // The single writes are not checked; the archive remembers a failure and it is reported here
  // once.
  return !archive.HasFailed();
}

bool DetailPolygon::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  Polygon polygon, second;
  polygon.mRecordUndo = false;
  second.mRecordUndo = false;
  if (!polygon.SerializeFrom(archive) || !second.SerializeFrom(archive)) return false;
  DetailPolygonSettings set;
  int32_t count = 0;
  uint8_t onlyNormal = 0, ignoreSpecular = 0, global = 0;
  archive.ReadFloat(set.width);
  archive.ReadFloat(set.border);
  archive.ReadInt32(set.type);
  archive.ReadInt32(set.blendMode);
  archive.ReadString(set.texture);
  archive.ReadFloat(set.heightOffset);
  archive.ReadInt32(set.layer);
  archive.ReadUInt8(onlyNormal);
  archive.ReadUInt8(ignoreSpecular);
  archive.ReadFloat(set.scale);
  archive.ReadFloat(set.offsetX);
  archive.ReadFloat(set.offsetY);
  archive.ReadFloat(set.rotation);
  archive.ReadUInt8(global);
  archive.ReadInt32(count);
  set.onlyNormal = onlyNormal != 0;
  set.ignoreSpecular = ignoreSpecular != 0;
  set.global = global != 0;
  // The reads above are not checked one by one; nothing they gave is used before this test.
  if (archive.HasFailed()) return false;
  // Each vertex is a block of 36 bytes (and its length word): a count beyond what the archive
  // can hold, or beyond the cap, is refused before anything is allocated.
  const int64_t perTriangle = 3 * (int64_t{sizeof(DetailPolygonVertex)} + 4);
  // At 120 bytes each, an archive of 12000 bytes can hold at most 100 triangles, so a count of 101
  // is refused.
  if (count < 0 || static_cast<uint32_t>(count) > kMaxStoredTriangles ||
      int64_t{count} * perTriangle > static_cast<int64_t>(archive.GetSize())) {
    archive.SetFailed();
    return false;
  }
  std::vector<DetailPolygonTriangle> triangles(static_cast<size_t>(count));
  // ReadBlock must return 40, the 36 bytes and the length word; any other length marks the archive
  // as failed, and the list is thrown away after the loop.
  for (DetailPolygonTriangle& triangle : triangles)
    for (DetailPolygonVertex& vertex : triangle.vertices)
      if (archive.ReadBlock(&vertex, static_cast<int>(sizeof(DetailPolygonVertex))) !=
          4 + static_cast<int>(sizeof(DetailPolygonVertex)))
        archive.SetFailed();
  if (archive.HasFailed()) return false;
  if (!set.Finite() || !TrianglesFinite(triangles) || !TextureNameAcceptable(set.texture)) {
    archive.SetFailed();
    return false;
  }
  // Points and settings must be in place before Upload, which takes the box from the outline, type
  // and widths. Here the closed flags come with the polygons instead of being derived from the
  // type.
  TakePoints(mPolygon, polygon);
  TakePoints(mSecondPolygon, second);
  ApplySettings(set);
  mTriangles = std::move(triangles);
  Upload();
  SetTexture(mTexture);
  return true;
}
