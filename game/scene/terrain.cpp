/*
 * Turns a 16-bit height map into a square of sector meshes for drawing and one Bullet height field
 * for collision, and gives each sector its floor textures. SetHeights drives both shapes, and both
 * pick their samples through LatticeSample, so what is seen and what is hit agree. In game mode
 * UpdateVisibility culls the sectors, asks the streamer for tiles and lets sectors without one
 * borrow a neighbour's texture, mirrored. In editor mode AssignTileTextures hands out the tiles
 * instead. The field belongs to the physics manager it was added to and has to leave that world
 * before its memory goes.
 */
#include "game/scene/terrain.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "physics/physics_manager.h"

namespace {

constexpr uint16_t kFlatSample = 20000;
// Physics placement of the field: a sample of 20000 lies at -782 world units.
constexpr float kFieldScale = 2.56f;                 // physics units between samples
// Physics units per sample step: the meshes' 0.064 world units at the physics scale of 1/50, so
// that slopes rise alike in both (with 1/780 the two drift apart by up to 5 units at the map's
// highest samples).
constexpr float kFieldHeightScale = BaseTerrainSector::kHeightScale / 50.0f;
// FieldSampleHeight stores a sample of 20000 as (20000 - 32768) * kFieldHeightScale. Adding 12768
// times that scale cancels it and leaves -782 * 0.02 = -15.64 physics units.
constexpr float kFieldOffset = 12768.0f * kFieldHeightScale - 782.0f * 0.02f;

}  // namespace

// ---- sectors ----

BaseTerrainSector::BaseTerrainSector(BaseTerrain* /*owner*/, int x, int y, const eng::Vec3& centre)
    : mX(x), mY(y), mPosition{centre.x, centre.y, kObjectHeight} {
  char name[64];
  std::snprintf(name, sizeof(name), "<baseterrain_mesh_%d_%d>", x, y);
  mName = name;
  AllocateVertices();
  mIndices.reserve(kIndexCount);
  for (int i = 0; i < kQuads; ++i) {
    for (int m = 0; m < kQuads; ++m) {
      const int c = (kQuads + 1) * i + m;
      // Quad 0 gives the triangles 1, 17, 0 and 18, 17, 1, which share the edge from 1 to 17.
      // GetSurfaceHeight and the physics field split their quads along the same diagonal, so a
      // change here has to be made in all three.
      const int tri[6] = {c + 1, c + 17, c, c + 18, c + 17, c + 1};
      for (int v : tri) mIndices.push_back(static_cast<uint16_t>(v));
    }
  }
}

// Without vertices GetSurfaceHeight answers false. The bounding box stays, so the sector can still
// be culled. The stamp rises here and at every other change of the vertices.
void BaseTerrainSector::FreeVertices() {
  mVertices.clear();
  mVertices.shrink_to_fit();
  ++mMeshStamp;
}

// Gives the buffer its full size with default vertices, so a size check alone can't tell it from a
// built mesh.
void BaseTerrainSector::AllocateVertices() {
  mVertices.assign(kVertexCount, TerrainVertex{});
  ++mMeshStamp;
}

// Fills the vertices, normals, tangents and the local box from the map. Without a usable map it
// acts as if there were a single sample of kFlatSample: every lattice point falls on sample 0 and
// the normals point straight up.
void BaseTerrainSector::BuildMesh(const uint16_t* heights, int width, int height) {
  if (mVertices.size() != static_cast<size_t>(kVertexCount)) AllocateVertices();
  if (heights == nullptr || width < 1 || height < 1) {
    heights = nullptr;
    width = height = 1;
  }
  const auto raw = [&](int c, int r) -> float {
    return heights != nullptr ? heights[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)]
                              : kFlatSample;
  };
  eng::Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
  eng::Vec3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = 0; i <= kQuads; ++i) {
    for (int m = 0; m <= kQuads; ++m) {
      // The same lattice point the physics field samples: the map's corners on the terrain's.
      const int cx = BaseTerrain::LatticeSample(16 * mX + m, width);
      // Map rows run from high y to low y, so the line is counted from the far end: sector row 0
      // with i = 0 reads the last map row. Vertex 16 of one sector and vertex 0 of the next share
      // a line, which leaves no gap between them.
      const int cy = BaseTerrain::LatticeSample(BaseTerrain::kFieldSamples - 1 - (16 * mY + i), height);
      TerrainVertex& vx = mVertices[static_cast<size_t>(i * (kQuads + 1) + m)];
      vx.position[0] = static_cast<float>(m * 128 - 1024);
      vx.position[1] = static_cast<float>(i * 128 - 1024);
      vx.position[2] = raw(cx, cy) * kHeightScale;
      const auto z = [&](int c, int r) {
        // A neighbour beyond the map's edge takes the centre sample's height, so the slope there
        // comes from one side only.
        if (c < 0 || r < 0 || c >= width || r >= height) return raw(cx, cy) / 65535.0f;
        return raw(c, r) / 65535.0f;
      };
      // Row cy + 1 lies at lower y than cy, hence the swapped order in the second term. The third
      // term is above zero for any size, so the length divided by below can't be zero.
      float n[3] = {z(cx - 1, cy) - z(cx + 1, cy), z(cx, cy + 1) - z(cx, cy - 1),
                    2.0f / static_cast<float>(height) + 2.0f / static_cast<float>(width)};
      const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (float& e : n) e /= nl;
      vx.normal[0] = n[0];
      vx.normal[1] = n[1];
      vx.normal[2] = n[2];
      vx.uv[0] = static_cast<float>(m) / 16.0f;
      vx.uv[1] = 1.0f - static_cast<float>(i) / 16.0f;
      // Both candidates are perpendicular to the normal, and the longer one is taken because the
      // other may vanish. On flat ground t1 is zero and t2 gives (-1, 0, 0).
      float t1[3] = {n[1], -n[0], 0.0f};
      float t2[3] = {-n[2], 0.0f, n[0]};
      const float l1 = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1]);
      const float l2 = std::sqrt(t2[0] * t2[0] + t2[2] * t2[2]);
      const float* t = l1 > l2 ? t1 : t2;
      const float tl = l1 > l2 ? l1 : l2;
      for (int k = 0; k < 3; ++k) vx.tangent[k] = tl > 0.0f ? t[k] / tl : t[k];
      lo = {std::min(lo.x, vx.position[0]), std::min(lo.y, vx.position[1]), std::min(lo.z, vx.position[2])};
      hi = {std::max(hi.x, vx.position[0]), std::max(hi.y, vx.position[1]), std::max(hi.z, vx.position[2])};
    }
  }
  mBoxMin = lo;
  mBoxMax = hi;
  ++mMeshStamp;
}

eng::Vec3 BaseTerrainSector::GetWorldBoxMin() const {
  return {mBoxMin.x + mPosition.x, mBoxMin.y + mPosition.y, mBoxMin.z + mPosition.z};
}

eng::Vec3 BaseTerrainSector::GetWorldBoxMax() const {
  return {mBoxMax.x + mPosition.x, mBoxMax.y + mPosition.y, mBoxMax.z + mPosition.z};
}

// Interpolates the height on the triangle under a world position. It returns false and leaves
// height untouched when the vertices are freed or the point is outside the sector. Points on a
// border count as inside for both neighbours.
bool BaseTerrainSector::GetSurfaceHeight(float x, float y, float& height) const {
  if (mVertices.size() != static_cast<size_t>(kVertexCount)) return false;
  const float lx = (x - mPosition.x + 1024.0f) / 128.0f;
  const float ly = (y - mPosition.y + 1024.0f) / 128.0f;
  // Written as a negation so that NaN coordinates are refused too, before they are cast to int.
  if (!(lx >= 0.0f && lx <= 16.0f && ly >= 0.0f && ly <= 16.0f)) return false;
  // On the far border lx is 16, which would name a quad that doesn't exist; the clamp gives quad
  // 15 with fx = 1.
  const int m = std::min(static_cast<int>(lx), kQuads - 1);
  const int i = std::min(static_cast<int>(ly), kQuads - 1);
  const float fx = lx - static_cast<float>(m);
  const float fy = ly - static_cast<float>(i);
  const auto h = [&](int dm, int di) { return mVertices[static_cast<size_t>((i + di) * (kQuads + 1) + m + dm)].position[2]; };
  // The quad's diagonal runs from (m + 1, i) to (m, i + 1).
  float local;
  // With corner heights h(0, 0) = 0, h(1, 0) = 10 and h(0, 1) = 20, the point fx = 0.25, fy = 0.5
  // lies in the lower triangle and gets 2.5 + 10 = 12.5.
  if (fx + fy <= 1.0f) {
    local = h(0, 0) + fx * (h(1, 0) - h(0, 0)) + fy * (h(0, 1) - h(0, 0));
  } else {
    local = h(1, 1) + (1.0f - fx) * (h(0, 1) - h(1, 1)) + (1.0f - fy) * (h(1, 0) - h(1, 1));
  }
  height = local + mPosition.z;
  return true;
}

// ---- the terrain ----

BaseTerrain::BaseTerrain(bool allowWorker, PhysicsManager* physics) : mStreamer(allowWorker), mPhysics(physics) {
  mDefaultTexture = MakeMemoryFloorTexture(kDefaultTextureName, 1, 1, FloorTextureFormat::BGRA8);
  // Until the data has "textures/default_terrain.tga", the default is one texel of plain earth.
  const uint8_t earth[4] = {92, 112, 118, 0};  // blue, green, red, no highlight
  mDefaultTexture->Upload(earth);
  mNeutralNormal = MakeMemoryFloorTexture(kNeutralNormalName, 1, 1, FloorTextureFormat::BGRA8);
  const uint8_t neutral[4] = {255, 127, 127, 255};
  mNeutralNormal->Upload(neutral);
  mSectors.reserve(kSectorCount);
  // Row by row with x running fastest, the same order as the tile index y * kSectorsPerSide + x in
  // AssignTileTextures.
  for (int y = 0; y < kSectorsPerSide; ++y) {
    for (int x = 0; x < kSectorsPerSide; ++x) {
      const eng::Vec3 centre{static_cast<float>(x * 2048 - 15360), static_cast<float>(y * 2048 - 15360), 0.0f};
      auto sector = std::make_unique<BaseTerrainSector>(this, x, y, centre);
      sector->diffuse = mDefaultTexture;
      sector->normal = mNeutralNormal;
      mSectors.push_back(std::move(sector));
    }
  }
  ApplyShaderParameters();
  // Only the physics field is built here; the sectors hold default vertices until SetHeights
  // builds their meshes.
  BuildHeightField(nullptr, 0, 0);
}

BaseTerrain::~BaseTerrain() { ReleaseHeightField(); }

void BaseTerrain::SetHeights(const uint16_t* heights, int width, int height) {
  BuildHeightField(heights, width, height);
  // A savegame's load hands the heights it read, most often those of the map already shown: the
  // meshes are built from them only when they differ from the ones the meshes were built from
  // (or the meshes were freed since). The physics field is built again every time, so that it
  // takes its place in the physics world after whatever the scene removed.
  const bool sized = heights != nullptr && width >= 1 && height >= 1;
  const size_t count = sized ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  const bool allBuilt = std::all_of(mSectors.begin(), mSectors.end(), [](const auto& sector) {
    return sector->GetVertices().size() == static_cast<size_t>(BaseTerrainSector::kVertexCount);
  });
  // The dimensions are compared as well as the samples, since a 2 by 3 and a 3 by 2 map can hold
  // the same six values in the same order.
  if (mMeshesCurrent && allBuilt && mMeshWidth == (sized ? width : 0) && mMeshHeight == (sized ? height : 0) &&
      mMeshHeights.size() == count && (count == 0 || std::equal(heights, heights + count, mMeshHeights.begin()))) {
    return;
  }
  for (auto& sector : mSectors) sector->BuildMesh(heights, width, height);
  // A copy is kept, so the next comparison doesn't depend on the caller's buffer. With no usable
  // map the count is 0 and the copy is empty.
  mMeshHeights.assign(heights, heights + count);
  mMeshWidth = sized ? width : 0;
  mMeshHeight = sized ? height : 0;
  mMeshesCurrent = true;
}

// Column i and row j of the lattice give a height in physics units, with raw 32768 as zero.
// BuildHeightField adds kFieldOffset through the object's placement.
float BaseTerrain::FieldSampleHeight(const uint16_t* heights, int width, int height, int i, int j) {
  if (heights == nullptr || width < 1 || height < 1) return 0.0f;
  const int c = LatticeSample(i, width);
  const int r = LatticeSample(j, height);
  const int raw = heights[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
  return static_cast<float>(raw - 32768) * kFieldHeightScale;
}

int BaseTerrain::LatticeSample(int line, int samples) {
  if (samples < 1) return 0;
  line = std::clamp(line, 0, kFieldSamples - 1);
  // round((samples - 1) * line / 256), halves rounding up, in integers.
  return static_cast<int>((2 * static_cast<int64_t>(samples - 1) * line + (kFieldSamples - 1)) / (2 * (kFieldSamples - 1)));
}

void BaseTerrain::ReleaseHeightField() {
  // The field leaves the world of the manager it was added to, as long as that one still lives
  // (the manager given at construction, or the current instance).
  PhysicsManager* owner = mFieldOwner;
  if (mFieldObject && owner != nullptr && (owner == mPhysics || owner == PhysicsManager::GetInstance())) {
    owner->ForgetContacts(mFieldObject.get());
    owner->ForgetRayHits(mFieldObject.get());
    owner->GetWorld()->removeCollisionObject(mFieldObject.get());
  }
  // The object points to the shape and the shape to the height array, so they are freed in that
  // order.
  mFieldObject.reset();
  mFieldShape.reset();
  mFieldHeights.clear();
  mFieldOwner = nullptr;
}

// Replaces any earlier field. With no physics manager the terrain is left without one.
void BaseTerrain::BuildHeightField(const uint16_t* heights, int width, int height) {
  ReleaseHeightField();
  PhysicsManager* manager = mPhysics != nullptr ? mPhysics : PhysicsManager::GetInstance();
  if (manager == nullptr) return;
  // Sample (i, j): i runs along world x from -16384, j along world y from +16384 down. The
  // field stores rows from low y up, so that its quads split along the same diagonal as the
  // sector meshes.
  mFieldHeights.assign(static_cast<size_t>(kFieldSamples) * kFieldSamples, 0.0f);
  float lo = FLT_MAX;
  float hi = -FLT_MAX;
  for (int i = 0; i < kFieldSamples; ++i) {
    for (int j = 0; j < kFieldSamples; ++j) {
      const float h = FieldSampleHeight(heights, width, height, i, j);
      // j = 0 is the edge at high y and goes to the last row.
      const int row = kFieldSamples - 1 - j;
      mFieldHeights[static_cast<size_t>(row) * kFieldSamples + static_cast<size_t>(i)] = h;
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
  }
  // The margin keeps the range from being empty on a flat map: heights of 0 give -1 to 1. Being
  // equal on both sides, it doesn't move the midpoint used for the placement.
  lo -= 1.0f;
  hi += 1.0f;
  // Bullet reads the heights from this array without copying them, so mFieldHeights must not be
  // resized or changed while the shape lives. Axis 2 makes z point up.
  mFieldShape = std::make_unique<btHeightfieldTerrainShape>(kFieldSamples, kFieldSamples, mFieldHeights.data(), 1.0f,
                                                             lo, hi, 2, PHY_FLOAT, false);
  // 256 steps of 2.56 span 655.36 physics units, which is the terrain's 32768 world units divided
  // by 50. The heights are already in physics units, so z keeps a scale of 1.
  mFieldShape->setLocalScaling(btVector3(kFieldScale, kFieldScale, 1.0f));
  mFieldObject = std::make_unique<btCollisionObject>();
  mFieldObject->setCollisionShape(mFieldShape.get());
  mFieldObject->setCollisionFlags(mFieldObject->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  btTransform placement;
  placement.setIdentity();
  // Bullet centres the field between its lowest and highest value.
  placement.setOrigin(btVector3(0.0f, 0.0f, (lo + hi) * 0.5f + kFieldOffset));
  mFieldObject->setWorldTransform(placement);
  if (manager->GetMaterialCount() > 0) manager->ApplyMaterial(*mFieldObject, 0);
  manager->GetWorld()->addCollisionObject(mFieldObject.get());
  // The field stays put and unchanged until it is released: the rays cast again unchanged
  // remember their hits of it.
  manager->RememberRayHits(mFieldObject.get());
  mFieldOwner = manager;
}

// ---- visibility ----

const char* BaseTerrain::TechniqueFor(bool mirrorX, bool mirrorY) {
  if (mirrorX && mirrorY) return "terrain_mirror_xy";
  if (mirrorX) return "terrain_mirror_x";
  if (mirrorY) return "terrain_mirror_y";
  return "terrain";
}

namespace {

// A positive distance means outside the plane. The box is refused only if all eight corners,
// picked by the bits of k, are outside one and the same plane. A box near a corner of the view may
// thus pass without being seen, but a visible one is not dropped.
bool BoxVisible(const std::vector<eng::Vec4>& planes, const eng::Vec3& lo, const eng::Vec3& hi) {
  for (const eng::Vec4& p : planes) {
    bool allOutside = true;
    for (int k = 0; k < 8 && allOutside; ++k) {
      const float x = (k & 1) ? hi.x : lo.x;
      const float y = (k & 2) ? hi.y : lo.y;
      const float z = (k & 4) ? hi.z : lo.z;
      allOutside = p.x * x + p.y * y + p.z * z + p.w > 0.0f;
    }
    if (allOutside) return false;
  }
  return true;
}

}  // namespace

// Runs in game mode only. The streamer is paused while slots and sector textures change hands, and
// the borrowing passes come last because they need to know which sectors got no tile.
void BaseTerrain::UpdateVisibility(const std::vector<eng::Vec4>& frustum) {
  if (mStreamer.GetMode() != TerrainMode::kGame) return;
  mStreamer.Pause();
  for (auto& sector : mSectors) {
    sector->visible = BoxVisible(frustum, sector->GetWorldBoxMin(), sector->GetWorldBoxMax());
    sector->noOwnTexture = false;
  }
  // Sectors that left the view give their slots back before any sector asks for one, so a view
  // that jumps back in scan order finds every slot it needs free in the same pass.
  for (const bool binding : {false, true}) {
    for (int y = 0; y < kSectorsPerSide; ++y) {
      for (int x = 0; x < kSectorsPerSide; ++x) {
        BaseTerrainSector& s = GetSector(x, y);
        if (s.visible != binding) continue;
        FloorTextureRef diffuse;
        FloorTextureRef normal;
        // A false answer leaves the sector's textures, mirror flags and technique as they were.
        // Its noOwnTexture stays false, so it can also lend its texture.
        if (!mStreamer.RequestTile(x, y, s.visible, diffuse, normal)) continue;
        s.diffuse = diffuse ? diffuse : mDefaultTexture;
        s.normal = normal ? normal : mNeutralNormal;
        if (!diffuse) {
          s.noOwnTexture = true;
        } else if (s.mirrorX || s.mirrorY) {
          s.mirrorX = s.mirrorY = false;
          s.technique = "terrain";
        }
      }
    }
  }
  // The second row pass reaches sectors that the first two passes can't. If only (0, 0), (0, 5)
  // and (7, 5) are visible and (0, 0) has a texture, the column pass fills (0, 5) and only then
  // can row 5 fill (7, 5).
  for (int y = 0; y < kSectorsPerSide; ++y) FillRow(y);
  for (int x = 0; x < kSectorsPerSide; ++x) FillColumn(x);
  for (int y = 0; y < kSectorsPerSide; ++y) FillRow(y);
  if (mStreamer.GetMode() != TerrainMode::kEditor) mStreamer.Resume();
}

// Gives each visible sector without a texture that of the last textured one before it in the row,
// or, at the row's start, of the first one after it. With no donor in the row, the sectors keep
// what they have for the next pass.
void BaseTerrain::FillRow(int y) {
  BaseTerrainSector* donor = nullptr;
  for (int x = 0; x < kSectorsPerSide; ++x) {
    BaseTerrainSector& s = GetSector(x, y);
    if (!s.visible) continue;
    if (!s.noOwnTexture) {
      donor = &s;
      continue;
    }
    if (donor == nullptr) {
      for (int k = x + 1; k < kSectorsPerSide && donor == nullptr; ++k) {
        BaseTerrainSector& candidate = GetSector(k, y);
        if (candidate.visible && !candidate.noOwnTexture) donor = &candidate;
      }
      if (donor == nullptr) continue;
    }
    s.diffuse = donor->diffuse;
    s.normal = donor->normal;
    // Neighbouring copies are flipped so that their shared edges match. An unmirrored donor at x =
    // 4 gives a mirrored copy at 5, a plain one at 6 and a mirrored one at 7.
    const bool odd = ((donor->GetX() - x) & 1) != 0;
    const bool mx = odd ? !donor->mirrorX : donor->mirrorX;
    const bool my = donor->mirrorY;
    if (mx != s.mirrorX || my != s.mirrorY) s.technique = TechniqueFor(mx, my);
    s.mirrorX = mx;
    s.mirrorY = my;
    // From here on the sector counts as textured, so later passes may borrow from it and won't
    // fill it again.
    s.noOwnTexture = false;
  }
}

// Works like FillRow along y: an odd distance flips mirrorY, while mirrorX is taken over from the
// donor. A donor already mirrored in x therefore gives its direct neighbour "terrain_mirror_xy".
void BaseTerrain::FillColumn(int x) {
  BaseTerrainSector* donor = nullptr;
  for (int y = 0; y < kSectorsPerSide; ++y) {
    BaseTerrainSector& s = GetSector(x, y);
    if (!s.visible) continue;
    if (!s.noOwnTexture) {
      donor = &s;
      continue;
    }
    if (donor == nullptr) {
      for (int k = y + 1; k < kSectorsPerSide && donor == nullptr; ++k) {
        BaseTerrainSector& candidate = GetSector(x, k);
        if (candidate.visible && !candidate.noOwnTexture) donor = &candidate;
      }
      if (donor == nullptr) continue;
    }
    s.diffuse = donor->diffuse;
    s.normal = donor->normal;
    const bool odd = ((donor->GetY() - y) & 1) != 0;
    const bool mx = donor->mirrorX;
    const bool my = odd ? !donor->mirrorY : donor->mirrorY;
    if (mx != s.mirrorX || my != s.mirrorY) s.technique = TechniqueFor(mx, my);
    s.mirrorX = mx;
    s.mirrorY = my;
    s.noOwnTexture = false;
  }
}

// ---- shader parameters and textures ----

void BaseTerrain::SetSpecular(float exponent, float multiplier) {
  mSpecularExponent = exponent;
  mSpecularMultiplier = multiplier;
  // In other modes the new values are only stored and reach the parameter text with the next
  // ApplyShaderParameters.
  if (mStreamer.GetMode() == TerrainMode::kEditor) ApplyShaderParameters();
}

void BaseTerrain::ApplyShaderParameters() {
  char text[96];
  std::snprintf(text, sizeof(text), "specexp=%.4f;specmul=%.4f", static_cast<double>(mSpecularExponent),
                static_cast<double>(mSpecularMultiplier));
  mShaderParameters = text;
  // The technique and the mirror flags are reset together, because the fill passes choose a new
  // technique only when a flag changes.
  for (auto& sector : mSectors) {
    sector->technique = "terrain";
    sector->mirrorX = sector->mirrorY = false;
  }
}

// The sectors and parameters are refreshed even when the load fails; the result only reports the
// streamer's answer.
bool BaseTerrain::LoadFloorTextures(const char16_t* path) {
  const bool ok = mStreamer.LoadFloorTextures(path);
  AssignTileTextures(false);
  ApplyShaderParameters();
  return ok;
}

bool BaseTerrain::ImportFloorTexture(const char16_t* path) {
  if (!mStreamer.ImportBaseTexture(path)) return false;
  AssignTileTextures(false);
  return true;
}

// Editor mode only. With pause set, the streamer is left paused and dirty tiles are not flushed;
// otherwise both are dealt with at the end.
void BaseTerrain::AssignTileTextures(bool pause) {
  if (mStreamer.GetMode() != TerrainMode::kEditor) return;
  if (pause) mStreamer.Pause();
  for (int y = 0; y < kSectorsPerSide; ++y) {
    for (int x = 0; x < kSectorsPerSide; ++x) {
      const FloorTile& tile = mStreamer.GetTile(y * kSectorsPerSide + x);
      BaseTerrainSector& s = GetSector(x, y);
      s.diffuse = tile.diffuse ? tile.diffuse : mDefaultTexture;
      s.normal = tile.normal ? tile.normal : mNeutralNormal;
    }
  }
  if (pause) return;
  mStreamer.FlushDirtyTiles();
  mStreamer.Resume();
}

void BaseTerrain::SetSectorMasks() {
  for (auto& sector : mSectors) sector->visibleMask = 1;
}

void BaseTerrain::ReleaseDeviceResources() {
  // Makes the next SetHeights rebuild the meshes even for the same map.
  mMeshesCurrent = false;
  for (auto& sector : mSectors) {
    sector->FreeVertices();
    // The sectors switch to the default textures first, so none still refers to a tile when the
    // streamer releases its textures.
    sector->diffuse = mDefaultTexture;
    sector->normal = mNeutralNormal;
  }
  mStreamer.ReleaseTextures();
}

void BaseTerrain::RestoreDeviceResources() {
  mStreamer.ReloadFloorTextures();
  AssignTileTextures(false);
  for (auto& sector : mSectors) sector->AllocateVertices();
  // The vertices have their full size again but default contents, which SetHeights would take for
  // built meshes if this flag were still set. It has to be cleared before the refresh callback
  // runs.
  mMeshesCurrent = false;
  if (mHeightRefresh) mHeightRefresh();
}
