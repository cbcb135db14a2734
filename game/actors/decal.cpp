/*
 * Lays a textured rectangle over the terrain as a grid of vertices dropped onto the ground by
 * vertical rays, and stores and reloads that grid. BuildMesh traces, triangulates and installs the
 * mesh, while the two loaders take a stored mesh as it is once its counts, indices and numbers
 * have passed the checks. Ground traces and floor tile updates go through a replaceable services
 * object. A texture change resets the size from the picture, so code that has a size of its own
 * sets it afterwards. Layers become sort keys, and new geometry gets a fresh stamp from a counter
 * shared by the decals.
 */
#include "game/actors/decal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/tga_image_cache.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_streamer.h"
#include "physics/physics_manager.h"

// ---- services ----

bool DecalServices::TraceGround(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit) {
  // The trace is shared with the variant below, and the normal it fills in is dropped here.
  eng::Vec3 normal;
  return TraceGroundNormal(from, to, hit, normal);
}

// Answers false both when nothing is hit and when the physics world can't be asked, so a caller
// can't tell the two apart. The hit and normal are written on success alone, and a caller needs
// its own fallback height, as BuildMesh has.
bool DecalServices::TraceGroundNormal(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit, eng::Vec3& normal) {
  PhysicsManager* physics = PhysicsManager::GetInstance();
  // The world belongs to the worker while a threaded step runs.
  if (physics == nullptr || physics->IsStepRunning()) return false;
  PhysicsRayHit result;
  if (!physics->RayCast(from, to, result)) return false;
  hit = {result.position.x, result.position.y, result.position.z};
  normal = {result.normal.x, result.normal.y, result.normal.z};
  return true;
}

// Without a scene or a terrain streamer there are no tiles to redraw, and the call does nothing.
void DecalServices::MarkFloorTiles(const eng::Vec3& boxMin, const eng::Vec3& boxMax) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mTerrainStreamer != nullptr) scene->mTerrainStreamer->MarkTilesDirty(boxMin, boxMax);
}

namespace {

DecalServices gDefaultServices;
// Holds a valid pointer from the start and is reset to the default rather than to null, which is
// why GetDecalServices can dereference it unchecked.
DecalServices* gServices = &gDefaultServices;

// Atomic so that decals made on different threads can't draw the same number.
std::atomic<uint64_t> gMeshStamps{0};

// The 32-byte vertex of records before 259: position, texture coordinate, normal.
constexpr int kOldVertexSize = 32;

eng::Vec3 Cross(const eng::Vec3& a, const eng::Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const eng::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The unit vector along v; the zero vector stays zero.
eng::Vec3 Normalised(const eng::Vec3& v) {
  const float length = Length(v);
  return length > 0.0f ? v * (1.0f / length) : eng::Vec3{};
}

// One NaN or infinite component in a loaded mesh is enough to refuse it. An empty list passes.
bool VerticesFinite(const std::vector<DecalVertex>& vertices) {
  for (const DecalVertex& v : vertices) {
    if (!Finite(v.position) || !std::isfinite(v.u) || !std::isfinite(v.v) || !Finite(v.normal) || !Finite(v.tangent))
      return false;
  }
  return true;
}

// With no vertices every index fails, while an empty index list passes. Both loaders run this
// before they install a mesh, so a stored index can't point past the vertex array.
bool IndicesInRange(const std::vector<uint16_t>& indices, size_t vertexCount) {
  for (uint16_t index : indices) {
    if (index >= vertexCount) return false;
  }
  return true;
}

// The counts of a stored mesh: within the caps, the primitives within the indices.
bool CountsAcceptable(uint32_t vertexCount, uint32_t indexCount, int32_t primitives) {
  // The loaders call this before they size their buffers, so a damaged count can't ask for a huge
  // allocation. The sign of primitives is tested ahead of its cast to unsigned. Leftover indices
  // don't count as a triangle: 7 indices allow 7 / 3 = 2 primitives, and a count of 3 is refused.
  return vertexCount <= static_cast<uint32_t>(EDecal::kMaxVertices) &&
         indexCount <= static_cast<uint32_t>(EDecal::kMaxIndices) && primitives >= 0 &&
         static_cast<uint32_t>(primitives) <= indexCount / 3;
}

// A texture name that comes from a map or a savegame stays on its device.
bool TextureNameAcceptable(const BLWString& name) {
  // An empty name is accepted, so a decal without a texture still loads.
  return name.GetLength() == 0 || BLUrlStaysInDevice(name.GetText());
}

bool ReadBytes(BLFile* file, void* data, int64_t size) { return ReadStreamBytes(file, data, size); }
bool WriteBytes(BLFile* file, const void* data, int64_t size) { return WriteStreamBytes(file, data, size); }

Actor* MakeDecal() { return new EDecal(); }

}  // namespace

// The pointer is kept, not the object, so the services must outlive their use here. Null brings
// the default services back.
void SetDecalServices(DecalServices* services) { gServices = services != nullptr ? services : &gDefaultServices; }
DecalServices& GetDecalServices() { return *gServices; }

// ---- construction ----

EDecal::EDecal() : Actor(AK_DECAL) {
  // The editor rewrites the mesh as it is edited; a game keeps it as loaded.
  mDynamicMesh = GetSceneEditor().Exists();
  ApplyOrder();
  mVisibleMask = 1;
  NewMeshStamp();
}

// Copies the look of a decal (layer, texture, angle and size) but not its position, boxes or mesh.
// The new decal has no geometry until BuildMesh runs or a record is read into it.
EDecal::EDecal(const EDecal& decal) : Actor(AK_DECAL) {
  mDynamicMesh = GetSceneEditor().Exists();
  mLayer = decal.mLayer;
  ApplyOrder();
  mVisibleMask = 0xFFFFFFFFu;
  // Has to come before the size is copied, because SetTexture overwrites width and height with the
  // picture's.
  SetTexture(decal.mTexture);
  mAngle = decal.mAngle;
  mWidth = decal.mWidth;
  mHeight = decal.mHeight;
  NewMeshStamp();
}

EDecal::~EDecal() {
  // The tiles are marked while the box still tells where the decal lay, so that they are redrawn
  // without it.
  MarkTilesUnderBox();
  LeaveGrid();
  // The images stay in the cache.
  TgaImageCache::Obtain()->Release(mColorImage);
  TgaImageCache::Obtain()->Release(mNormalImage);
}

void EDecal::RegisterClass() { RegisterActorClass(AK_DECAL, &MakeDecal); }

// The increment yields the new value, so the first stamp handed out is 1 and 0 is never a live
// mesh's stamp. Call it after each change of the vertices or indices, as a reader that compares
// stamps would otherwise keep the old geometry.
void EDecal::NewMeshStamp() { mMeshStamp = ++gMeshStamps; }

void EDecal::MarkTilesUnderBox() {
  // An empty or inverted box covers no ground, as with a decal that has had no mesh yet.
  if (mBoxEmpty || mBoxMax.x < mBoxMin.x || mBoxMax.y < mBoxMin.y || mBoxMax.z < mBoxMin.z) return;
  GetDecalServices().MarkFloorTiles(mBoxMin, mBoxMax);
}

void EDecal::LeaveGrid() {
  if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(this, true);
}

void EDecal::JoinGrid() {
  if (EScene* scene = EScene::Get()) scene->mGrid.AddObject(this);
}

// Callers here pass the box relative to the decal's centre, unlike the world box built with
// ExtendBoxByVector or SetBox.
void EDecal::SetVisibilityBoundingBox(const eng::Vec3& min, const eng::Vec3& max) {
  mVisibilityBoxMin = min;
  mVisibilityBoxMax = max;
  mVisibilityUpdate = true;
}

// ---- texture ----

void EDecal::SetTexture(const BLWString& name) {
  mTexture = name;
  const BLWPath path(name);
  const BLWString folder = path.GetDevice() + path.GetDirectory();
  const std::u16string_view text(name.GetText());
  // A colour file by name ("x_c.tga", or its compressed form "x_c.dds", whose picture on the
  // main-memory side is the TGA of the same name); the search minds case, as the editor writes
  // the suffix in small letters.
  if (text.find(u"_c.tga") != std::u16string_view::npos || text.find(u"_c.dds") != std::u16string_view::npos) {
    // The name comes without its extension. For "mud_c.dds" it is "mud_c", which gives the colour
    // file "mud_c.tga"; cutting two characters leaves "mud" and the normal file "mud_n.tga". The
    // plain name "mud.tga" takes the other branch and ends at the same two files. The suffix is
    // searched for in the whole text, so the length test guards names shorter than the two
    // characters to be cut.
    const BLWString& file = path.GetName();
    const int length = file.GetLength();
    mColorFile = folder + file + u".tga";
    mNormalFile = folder + file.Left(length >= 2 ? length - 2 : 0) + u"_n.tga";
  } else {
    mColorFile = folder + path.GetName() + u"_c.tga";
    mNormalFile = folder + path.GetName() + u"_n.tga";
  }
  TgaImageCache* cache = TgaImageCache::Obtain();
  cache->Release(mColorImage);
  cache->Release(mNormalImage);
  mColorImage = cache->Get(mColorFile);
  mNormalImage = cache->Get(mNormalFile);
  // Two world units per pixel: a picture 128 pixels wide makes a decal 256 units wide. Any size
  // set before is lost here.
  mWidth = 2.0f * static_cast<float>(mColorImage->width);
  mHeight = 2.0f * static_cast<float>(mColorImage->height);
}

// ---- layers ----

void EDecal::ApplyOrder() {
  // A higher layer gives a smaller key. The subtraction is done in 64 bits and then clamped,
  // because a layer read from a record can be any 32-bit number and the difference could overflow
  // an int.
  const int64_t key = int64_t{kOrderBase} - mLayer;
  mOrderKey = static_cast<int>(std::clamp<int64_t>(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void EDecal::RaiseLayer() {
  if (mLayer < kLayerMax) ++mLayer;
  ApplyOrder();
}

void EDecal::LowerLayer() {
  if (mLayer > kLayerMin) --mLayer;
  ApplyOrder();
}

// Takes any value as it stands; the limits kLayerMin and kLayerMax belong to the single steps of
// RaiseLayer and LowerLayer.
void EDecal::SetLayer(int layer) {
  mLayer = layer;
  ApplyOrder();
}

// ---- mesh ----

std::vector<float> EDecal::GridSteps(float size) {
  std::vector<float> steps;
  // Written as a negation so that NaN also ends here, along with zero and negative sizes. No steps
  // means a single line of vertices in that direction and no cells.
  if (!(size > 0.0f)) return steps;
  const float remainder = std::fmod(size, kCellSize);
  const int whole = static_cast<int>(std::floor(size / kCellSize));
  steps.assign(static_cast<size_t>(whole), kCellSize);
  // A remainder under one unit is dropped instead of making a sliver of a cell, so the grid may
  // end a little short of the full size.
  if (remainder >= 1.0f) steps.push_back(remainder);
  return steps;
}

// Works in three stages: check the size, build everything in local arrays, then install the
// result. The order matters around the box, since the old one is needed to mark the ground the
// decal leaves and the new one to mark the ground it now covers.
bool EDecal::BuildMesh() {
  // Checked before anything changes: a refused size keeps the previous mesh.
  if (!(mWidth <= 4.0e6f) || !(mHeight <= 4.0e6f)) {
    BLConsolePrintf("!Decal %d: the size %g x %g is too large for a mesh", mID, static_cast<double>(mWidth),
                    static_cast<double>(mHeight));
    return false;
  }
  const std::vector<float> columns = GridSteps(mWidth);
  const std::vector<float> rows = GridSteps(mHeight);
  const int nx = static_cast<int>(columns.size());
  const int ny = static_cast<int>(rows.size());
  // A grid has one more vertex than cells each way: 3 x 2 cells need 4 x 3 = 12 vertices. The
  // product is taken in 64 bits so that it can't wrap before the cap is tested, and the cap is
  // what allows the 16-bit casts of the indices below.
  const int64_t vertexCount = int64_t{nx + 1} * (ny + 1);
  if (vertexCount > kMaxVertices) {
    BLConsolePrintf("!Decal %d: a grid of %d x %d cells has more vertices than a mesh can index", mID, nx, ny);
    return false;
  }

  // Uses the box of the previous mesh, so it must run before ClearBox further down.
  MarkTilesUnderBox();
  LeaveGrid();

  const float w = mWidth;
  const float h = mHeight;
  // The angle is held in radians and turned into degrees for EulerToMatrix.
  const eng::Mat3 rotation = eng::EulerToMatrix({mAngle * 180.0f / 3.141f, 0.0f, 0.0f});
  const eng::Vec3 centre{mPosition.x, mPosition.y, mPosition.z};
  auto corner = [&](float x, float y) { return rotation * eng::Vec3{x, y, 0.0f} + centre; };
  const eng::Vec3 lowLow = corner(-w / 2, -h / 2);
  // Unit directions along the rotated sides. The walk below multiplies them by the cell steps, so
  // cells keep their size at any angle.
  const eng::Vec3 ex = Normalised(corner(w / 2, -h / 2) - lowLow);
  const eng::Vec3 ey = Normalised(corner(-w / 2, h / 2) - lowLow);

  std::vector<DecalVertex> vertices(static_cast<size_t>(vertexCount));
  DecalServices& services = GetDecalServices();
  // The walk starts at the high corner and goes backwards along both sides, which is why u starts
  // at 1 and falls while v starts at 0 and rises.
  eng::Vec3 rowStart = corner(w / 2, h / 2);
  float walkedY = 0.0f;
  // Height relative to the centre, lift included, of the last point that found ground. It carries
  // over from row to row, and points missed before the first hit lie at the centre's own height.
  float lastZ = 0.0f;
  size_t at = 0;
  for (int r = 0; r <= ny; ++r) {
    eng::Vec3 point = rowStart;
    float walkedX = 0.0f;
    for (int c = 0; c <= nx; ++c) {
      DecalVertex& vertex = vertices[at++];
      eng::Vec3 hit;
      if (services.TraceGround({point.x, point.y, kRayTop}, {point.x, point.y, kRayBottom}, hit)) {
        // Vertices are stored relative to the centre, so the mesh can be placed by the decal's
        // position.
        vertex.position = hit - centre;
        // Holds the mesh slightly off the ground, so that the two surfaces don't coincide.
        vertex.position.z += kLift;
        lastZ = vertex.position.z;
      } else {
        vertex.position = {point.x - centre.x, point.y - centre.y, lastZ};
      }
      // A quarter of the way along the width u is 0.75.
      vertex.u = 1.0f - walkedX / w;
      vertex.v = h > 0.0f ? walkedY / h : 0.0f;
      if (c < nx) {
        point = point - ex * columns[static_cast<size_t>(c)];
        walkedX += columns[static_cast<size_t>(c)];
      }
    }
    if (r < ny) {
      rowStart = rowStart - ey * rows[static_cast<size_t>(r)];
      walkedY += rows[static_cast<size_t>(r)];
    }
  }

  // Starts inside out, so the first vertex sets both ends. There is at least one vertex even with
  // no cells, so the box comes out valid.
  eng::Vec3 low{1.0e30f, 1.0e30f, 1.0e30f};
  eng::Vec3 high{-1.0e30f, -1.0e30f, -1.0e30f};
  for (const DecalVertex& vertex : vertices) {
    low = {std::min(low.x, vertex.position.x), std::min(low.y, vertex.position.y), std::min(low.z, vertex.position.z)};
    high = {std::max(high.x, vertex.position.x), std::max(high.y, vertex.position.y),
            std::max(high.z, vertex.position.z)};
  }

  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(6 * nx * ny));
  const int stride = nx + 1;
  for (int r = 0; r < ny; ++r) {
    for (int c = 0; c < nx; ++c) {
      // With 2 cells per row the stride is 3. The first cell of the second row has v = 3 and gives
      // the triangles 3, 4, 7 and 3, 7, 6.
      const int v = r * stride + c;
      for (int index : {v, v + 1, v + stride + 1, v, v + stride + 1, v + stride})
        indices.push_back(static_cast<uint16_t>(index));
    }
  }

  // Normals weighted by the triangles' areas, then tangents across them.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    DecalVertex& a = vertices[indices[i]];
    DecalVertex& b = vertices[indices[i + 1]];
    DecalVertex& c = vertices[indices[i + 2]];
    // The cross product's length is twice the triangle's area, so adding it unscaled makes large
    // triangles count for more. The winding makes flat ground face up: corners (0,0,0), (-1,0,0)
    // and (-1,-1,0) give (0,0,1).
    const eng::Vec3 n = Cross(a.position - b.position, a.position - c.position);
    a.normal = a.normal + n;
    b.normal = b.normal + n;
    c.normal = c.normal + n;
  }
  for (DecalVertex& vertex : vertices) {
    vertex.normal = Normalised(vertex.normal);
    const eng::Vec3& n = vertex.normal;
    // Both candidates are at right angles to the normal, and the longer one is taken because the
    // other can vanish. For a normal of (0,0,1), t1 is zero and t2 gives the tangent (-1,0,0).
    const eng::Vec3 t1{n.y, -n.x, 0.0f};
    const eng::Vec3 t2{-n.z, 0.0f, n.x};
    vertex.tangent = Normalised(Length(t1) > Length(t2) ? t1 : t2);
  }

  mVertices = std::move(vertices);
  mIndices = std::move(indices);
  mLocalBoxMin = low;
  mLocalBoxMax = high;
  SetVisibilityBoundingBox(low, high);
  // The world box is rebuilt from nothing, otherwise it would still include the previous mesh.
  ClearBox();
  ExtendBoxByVector(low + centre);
  ExtendBoxByVector(high + centre);
  // Two triangles per cell, which agrees with the six indices written for each.
  mPrimitiveCount = 2 * nx * ny;
  NewMeshStamp();
  JoinGrid();
  MarkTilesUnderBox();
  return true;
}

// ---- floor tiles ----

bool EDecal::GetTileDrawItem(TileDrawItem& item) const {
  // The item is left untouched when either image has no picture, so use it only after a true
  // answer. It describes the decal by centre, angle and size, and the mesh plays no part.
  if (mColorImage == nullptr || mNormalImage == nullptr) return false;
  if (mColorImage->GetPicture() == nullptr || mNormalImage->GetPicture() == nullptr) return false;
  item.kind = TileDrawItem::kDecal;
  item.layer = mLayer;
  item.colour = mColorImage->GetPicture();
  item.normal = mNormalImage->GetPicture();
  item.angle = mAngle;
  item.width = mWidth;
  item.length = mHeight;
  item.centreX = mPosition.x;
  item.centreY = mPosition.y;
  return true;
}

// ---- map stream ----

bool EDecal::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const uint32_t vertexCount = static_cast<uint32_t>(mVertices.size());
  const uint32_t indexCount = static_cast<uint32_t>(mIndices.size());
  // The order of the fields is the file format, and ReadFromStream takes them in the same order.
  // Vertices go out as raw memory, so a change to DecalVertex changes the format and needs a new
  // record version and a branch in the reader. The chain stops at the first failed write.
  return WriteStreamUInt32(file, RecordVersion::kDecal) && WriteStreamWString(file, mTexture) &&
         WriteBytes(file, &mAngle, 4) && WriteBytes(file, &mWidth, 4) && WriteBytes(file, &mHeight, 4) &&
         WriteStreamVector(file, {mPosition.x, mPosition.y, mPosition.z}) && WriteStreamInt32(file, mLayer) &&
         WriteStreamUInt32(file, vertexCount) && WriteStreamUInt32(file, indexCount) &&
         WriteStreamInt32(file, mPrimitiveCount) &&
         WriteBytes(file, mVertices.data(), int64_t{vertexCount} * sizeof(DecalVertex)) &&
         WriteBytes(file, mIndices.data(), int64_t{indexCount} * 2) && WriteStreamVector(file, mLocalBoxMin) &&
         WriteStreamVector(file, mLocalBoxMax);
}

bool EDecal::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Decals");
  if (!Actor::ReadFromStream(file)) return false;
  if (mKind != AK_DECAL) {
    BLConsolePrintf("?Decal %d: the record is of another kind", mID);
    // The base class read can replace the kind, so it is put back and the object still matches its
    // class after the refusal.
    mKind = AK_DECAL;
    return false;
  }
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Decal %d: the record is cut short", mID);
    return false;
  }
  // A later layout can't be known here, and reading on would take its fields for others.
  if (version > RecordVersion::kDecal) {
    BLConsolePrintf("?Decal %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // Everything is read into locals first: a refused record changes nothing more.
  BLWString texture;
  float angle = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  eng::Vec3 position;
  int32_t layer = 0;
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  int32_t primitives = 0;
  bool ok = true;
  // The versions add up: wide texture names from 257, the local box from 258, the vertex with a
  // tangent from 259, the layer from 260. A 258 record thus has a wide name and a box, but 32-byte
  // vertices and layer 0.
  if (version >= 257) {
    ok = ReadStreamWString(file, texture);
  } else {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    texture = narrow.ToWide();
  }
  ok = ok && ReadBytes(file, &angle, 4) && ReadBytes(file, &width, 4) && ReadBytes(file, &height, 4) &&
       ReadStreamVector(file, position);
  if (ok && version >= 260) ok = ReadStreamInt32(file, layer);
  ok = ok && ReadStreamUInt32(file, vertexCount) && ReadStreamUInt32(file, indexCount) &&
       ReadStreamInt32(file, primitives);
  if (!ok) {
    BLConsolePrintf("?Decal %d: the record is cut short or damaged", mID);
    return false;
  }
  if (!CountsAcceptable(vertexCount, indexCount, primitives)) {
    BLConsolePrintf("?Decal %d: a mesh of %u vertices and %u indices is refused", mID, vertexCount, indexCount);
    return false;
  }
  const int vertexSize = version >= 259 ? static_cast<int>(sizeof(DecalVertex)) : kOldVertexSize;
  const int64_t vertexBytes = int64_t{vertexCount} * vertexSize;
  const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  // Compares the promised mesh with what is left in the file before anything is allocated. In a
  // 258 record, 100 vertices and 150 indices need 3200 + 300 = 3500 bytes.
  if (vertexBytes + int64_t{indexCount} * 2 > left) {
    BLConsolePrintf("?Decal %d: the mesh is cut short", mID);
    return false;
  }
  std::vector<DecalVertex> vertices(vertexCount);
  if (vertexSize == static_cast<int>(sizeof(DecalVertex))) {
    ok = ReadBytes(file, vertices.data(), vertexBytes);
  } else {
    std::vector<uint8_t> bytes(static_cast<size_t>(vertexBytes));
    ok = ReadBytes(file, bytes.data(), vertexBytes);
    for (size_t i = 0; ok && i < vertices.size(); ++i) {
      // Position, texture coordinate and normal; the tangent stays (0, 0, 0).
      float f[8];
      // Copied out because the byte buffer isn't an array of floats and shouldn't be read as one.
      std::memcpy(f, bytes.data() + i * kOldVertexSize, kOldVertexSize);
      vertices[i].position = {f[0], f[1], f[2]};
      vertices[i].u = f[3];
      vertices[i].v = f[4];
      vertices[i].normal = {f[5], f[6], f[7]};
    }
  }
  std::vector<uint16_t> indices(indexCount);
  ok = ok && ReadBytes(file, indices.data(), int64_t{indexCount} * 2);
  // Records before 258 hold no box and keep this fixed one, whatever the extent of their mesh.
  eng::Vec3 boxMin{-64.0f, -64.0f, 8.0f};
  eng::Vec3 boxMax{64.0f, 64.0f, 8.0f};
  if (ok && version >= 258) ok = ReadStreamVector(file, boxMin) && ReadStreamVector(file, boxMax);
  if (!ok) {
    BLConsolePrintf("?Decal %d: the record is cut short or damaged", mID);
    return false;
  }
  if (!IndicesInRange(indices, vertices.size()) || !VerticesFinite(vertices) || !std::isfinite(angle) ||
      !std::isfinite(width) || !std::isfinite(height)) {
    BLConsolePrintf("?Decal %d: the mesh is damaged", mID);
    return false;
  }
  if (!TextureNameAcceptable(texture)) {
    BLConsolePrintf("?Decal %d: the texture name leaves its device", mID);
    return false;
  }

  // From here on nothing can fail. The stored mesh is used as it is, and no ground is traced
  // during loading.
  mTexture = texture;
  mAngle = angle;
  mPosition = {position.x, position.y, position.z, 1.0f};
  mLayer = layer;
  mVertices = std::move(vertices);
  mIndices = std::move(indices);
  mPrimitiveCount = primitives;
  mLocalBoxMin = boxMin;
  mLocalBoxMax = boxMax;
  // For an older record the visibility box stays as it was.
  if (version >= 258) SetVisibilityBoundingBox(boxMin, boxMax);
  FinishLoad(width, height);
  SetBox(mLocalBoxMin + position, mLocalBoxMax + position);
  // Taken out and entered again now that the position and the box are the new ones.
  LeaveGrid();
  JoinGrid();
  return true;
}

// Last step shared by both loaders. The texture name and the layer must already be set, since the
// images and the order key are made from them.
void EDecal::FinishLoad(float width, float height) {
  NewMeshStamp();
  SetTexture(mTexture);
  // The stored size wins over the texture's.
  mWidth = width;
  mHeight = height;
  ApplyOrder();
}

// ---- typed archive ----

bool EDecal::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  const int32_t vertexCount = static_cast<int32_t>(mVertices.size());
  const int32_t indexCount = static_cast<int32_t>(mIndices.size());
  // The fields stand in another order than in the map stream, with the size and layer after the
  // mesh, and no record version is written. SerializeFrom has to match this order exactly.
  archive.WriteWString(mTexture);
  archive.WriteFloat(mAngle);
  archive.WriteVec3({mPosition.x, mPosition.y, mPosition.z});
  archive.WriteVec3(mLocalBoxMin);
  archive.WriteVec3(mLocalBoxMax);
  archive.WriteInt32(vertexCount);
  archive.WriteInt32(indexCount);
  archive.WriteInt32(mPrimitiveCount);
  archive.WriteBlock(mVertices.data(), vertexCount * static_cast<int>(sizeof(DecalVertex)));
  archive.WriteBlock(mIndices.data(), indexCount * 2);
  archive.WriteFloat(mWidth);
  archive.WriteFloat(mHeight);
  archive.WriteInt32(mLayer);
  return !archive.HasFailed();
}

bool EDecal::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  BLWString texture;
  float angle = 0.0f;
  eng::Vec3 position;
  eng::Vec3 boxMin;
  eng::Vec3 boxMax;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  int32_t primitives = 0;
  archive.ReadWString(texture);
  archive.ReadFloat(angle);
  archive.ReadVec3(position);
  archive.ReadVec3(boxMin);
  archive.ReadVec3(boxMax);
  archive.ReadInt32(vertexCount);
  archive.ReadInt32(indexCount);
  archive.ReadInt32(primitives);
  // The reads above aren't tested one by one; the archive's failure flag is checked once, before
  // the counts are used to size the buffers.
  if (archive.HasFailed()) return false;
  if (vertexCount < 0 || indexCount < 0 ||
      !CountsAcceptable(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount), primitives)) {
    BLConsolePrintf("?Decal %d: a mesh of %d vertices and %d indices is refused", mID, vertexCount, indexCount);
    // Marks the archive itself as failed, because its position is now in the middle of a record
    // and later reads would take the wrong bytes.
    archive.SetFailed();
    return false;
  }
  std::vector<DecalVertex> vertices(static_cast<size_t>(vertexCount));
  std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
  const int vertexBytes = vertexCount * static_cast<int>(sizeof(DecalVertex));
  const int indexBytes = indexCount * 2;
  // A block holds exactly the bytes its count promises (a stored size of 0 reads as 0).
  const int vertexRead = archive.ReadBlock(vertices.data(), vertexBytes);
  const int indexRead = archive.ReadBlock(indices.data(), indexBytes);
  float width = 0.0f;
  float height = 0.0f;
  int32_t layer = 0;
  archive.ReadFloat(width);
  archive.ReadFloat(height);
  archive.ReadInt32(layer);
  if (archive.HasFailed()) return false;
  // The answer of ReadBlock counts four bytes beyond the data: 10 indices are 20 bytes and must
  // answer 24, while an empty block must answer 0. Anything else means that the block and its
  // count disagree.
  if (vertexRead != (vertexBytes > 0 ? 4 + vertexBytes : 0) || indexRead != (indexBytes > 0 ? 4 + indexBytes : 0) ||
      !IndicesInRange(indices, vertices.size()) || !VerticesFinite(vertices)) {
    BLConsolePrintf("?Decal %d: the stored mesh is damaged", mID);
    archive.SetFailed();
    return false;
  }
  if (!TextureNameAcceptable(texture)) {
    BLConsolePrintf("?Decal %d: the texture name leaves its device", mID);
    archive.SetFailed();
    return false;
  }
  // The members change only after every check on the record has passed, so a refused mesh leaves
  // the previous one in place.
  mTexture = texture;
  mAngle = angle;
  mPosition = {position.x, position.y, position.z, 1.0f};
  mLocalBoxMin = boxMin;
  mLocalBoxMax = boxMax;
  mVertices = std::move(vertices);
  mIndices = std::move(indices);
  mPrimitiveCount = primitives;
  mLayer = layer;
  SetVisibilityBoundingBox(boxMin, boxMax);
  FinishLoad(width, height);
  LeaveGrid();
  JoinGrid();
  return true;
}
