// The smut patch of a fire object: the mesh built from the owner's grid, its alpha following the
// shown smut level, and its hand-over to the renderer.
#include "game/objects/smut_patch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/objects/fire_object.h"
#include "game/objects/fire_object_internal.h"
#include "game/scene/scene_seams.h"

namespace {

// The smallest change of the shown smut level that reaches the mesh.
constexpr float kSmutStep = 0.02f;

// The w parts of the stored position and normal are dropped, and the colour stays white, so the
// smut level reaches the mesh through alpha alone.
void PutVertex(const SmutGridPoint& point, uint8_t alpha, SmutVertex& v) {
  v.position[0] = point.position.x;
  v.position[1] = point.position.y;
  v.position[2] = point.position.z;
  v.normal[0] = point.normal.x;
  v.normal[1] = point.normal.y;
  v.normal[2] = point.normal.z;
  v.uv[0] = point.u;
  v.uv[1] = point.v;
  const eng::Vec3 t = SmutTangent(Xyz(point.normal));
  v.tangent[0] = t.x;
  v.tangent[1] = t.y;
  v.tangent[2] = t.z;
  v.color[0] = v.color[1] = v.color[2] = 255;
  v.color[3] = alpha;
}

// The cast truncates, so 0.5 gives 127, and a level below 1/255 gives 0, which CreateSmutMesh and
// UpdateSmutMesh take as hidden.
uint8_t AlphaOf(float level) { return static_cast<uint8_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// The offsets follow the field order of SmutVertex. The static_assert beside that struct checks
// only its size, so reordered fields need new offsets here by hand.
eng::VertexDescriptor SmutVertexLayout() {
  eng::VertexDescriptor layout;
  layout.stride = 48;
  layout.positionOffset = 0;
  layout.normalOffset = 12;
  layout.texCoordOffset = 24;
  layout.colorOffset = 44;
  return layout;
}

// The first row pair takes 2 × width + 1 vertices and each later one 2 × width + 2. A 3 × 3 grid
// gives 7 + 8 = 15, the same as 4 × 4 − 1.
int SmutStripVertexCount(int width, int height) {
  if (width < 1 || height < 2) return 0;
  return (2 * height - 2) * (width + 1) - 1;
}

// Two axes are tried because a normal parallel to one of them makes that cross product zero. For
// (0, 0, 1) the first product vanishes and the second gives (−1, 0, 0).
eng::Vec3 SmutTangent(const eng::Vec3& normal) {
  const eng::Vec3 n = normal.Normalized();
  const eng::Vec3 t1 = n.Cross(eng::Vec3{0.0f, 0.0f, 1.0f});
  const eng::Vec3 t2 = n.Cross(eng::Vec3{0.0f, 1.0f, 0.0f});
  return (t1.Length() > t2.Length() ? t1 : t2).Normalized();
}

int BuildSmutStrip(const SmutGridPoint* grid, int width, int height, uint8_t alpha, SmutVertex* out) {
  if (grid == nullptr || SmutStripVertexCount(width, height) == 0) return 0;
  int k = 0;
  auto at = [&](int r, int c) -> const SmutGridPoint& { return grid[r * width + c]; };
  for (int r = 0; r + 1 < height; ++r) {
    // Together with the copy that ended the previous row pair, this repeated vertex makes
    // zero-area triangles that join the rows without a visible bridge. Each later pair thus adds
    // an even 2 × width + 2 vertices, so its first real triangle keeps the winding of the first
    // pair's.
    if (r > 0) PutVertex(at(r, 0), alpha, out[k++]);
    for (int c = 0; c < width; ++c) {
      PutVertex(at(r, c), alpha, out[k++]);
      PutVertex(at(r + 1, c), alpha, out[k++]);
    }
    // The last row pair gets this copy too, and SmutStripVertexCount includes it. Reading k − 1 is
    // valid because the width is at least 1 here.
    out[k] = out[k - 1];
    ++k;
  }
  return k;
}

// ---- the fire object's smut operations ----

void EFireObject::SetSmutGrid(SmutGridPoint* points, int width, int height) {
  // The pointer is kept and the points are not copied: they must stay alive while the mesh can
  // still be rewritten from them.
  mSmutGrid = points;
  mSmutGridWidth = width;
  mSmutGridHeight = height;
  if (mSmutMeshObject != nullptr && GetSceneEditor().Exists()) mSmutMeshObject->SetPosition(eng::Vec3{0.0f, 0.0f, 0.0f});
}

void EFireObject::SetSmutTexture(const BLString& name) {
  mSmutTextureName = name;
  // Dropped before the name is checked, so an empty or refused name leaves no texture instead of
  // the previous one.
  mSmutTexture.reset();
  // The name comes from maps, savegames and prototypes: it never leaves the device.
  if (!name.IsEmpty() && BLPathStaysInDevice(name.GetText())) {
    const BLString url = BLString("mod:/Textures/Smut/") + name;
    mSmutTexture = eng::LoadTexture2D(url.GetText());
  } else if (!name.IsEmpty()) {
    BLConsolePrintf("!Fire object %d: the smut texture \"%s\" is refused", mID, name.GetText());
  }
  // Without a mesh the texture just waits in mSmutTexture until CreateSmutMesh binds it.
  if (mSmutMesh != nullptr) {
    mSmutMesh->SetChannelTexture(0, mSmutTexture);
    mSmutMesh->SetChannelTexture(1, eng::GetNeutralNormalTexture());
  }
}

void EFireObject::SetSmutOrigin(const eng::Vec4& origin) {
  mSmutOrigin = origin;
  if (mSmutMeshObject != nullptr) mSmutMeshObject->SetPosition(Xyz(origin));
}

void EFireObject::SetSmutRotation(const eng::Mat3& rotation) {
  mSmutRotation = rotation;
  if (mSmutMeshObject != nullptr) mSmutMeshObject->SetRotation(rotation);
}

void EFireObject::SetSmut(float smut) {
  const float level = std::clamp(smut, 0.0f, 1.0f);
  mSmut = level;
  // The comparison is with the level last shown, not the last one set, so slow changes add up:
  // from 0.50 shown, 0.51 is skipped, but a following 0.53 rewrites the mesh.
  if (!(std::fabs(level - mSmutShown) >= kSmutStep)) return;
  mSmutShown = level;
  if (mSmutMeshObject != nullptr) {
    UpdateSmutMesh();
  } else if (mSmutGrid != nullptr) {
    CreateSmutMesh();
    // CreateSmutMesh writes the vertices before it sets the rotation. This second write computes
    // mSmutBox with the rotation in place, and does nothing if no mesh was built.
    UpdateSmutMesh();
  }
}

// mSmutShown is kept, so SetSmut builds a new mesh only once the level has moved by a full step
// again.
void EFireObject::ReleaseSmutMesh() {
  mSmutMeshObject.reset();
  mSmutMesh.reset();
}

void EFireObject::CreateSmutMesh() {
  ReleaseSmutMesh();
  // A grid that makes no strip (no columns, fewer than two rows) builds no mesh.
  const int count = SmutStripVertexCount(mSmutGridWidth, mSmutGridHeight);
  if (mSmutGrid == nullptr || count == 0) return;
  char name[64];
  // The object's address keeps the buffer names of fire objects that exist together distinct.
  std::snprintf(name, sizeof name, "<fireobject_smut_mesh_%p>", static_cast<void*>(this));
  mSmutMesh = std::make_shared<eng::VertexMeshBuffer>(name);
  mSmutMesh->AllocateVertices(SmutVertexLayout(), count);
  mSmutMesh->SetTopology(eng::MeshTopology::TriangleStrip);
  mSmutMeshObject = std::make_unique<eng::MeshBufferObject>(mSmutMesh, eng::Vec3{0.0f, 0.0f, 0.0f});
  // The screen size in the renderer's pixels (the render scale is 1 until the renderer tells
  // the game another).
  const int width = static_cast<int>(fireobj::CvarFloat("r_xres", 0.0f));
  const int height = static_cast<int>(fireobj::CvarFloat("r_yres", 0.0f));
  char parameters[64];
  std::snprintf(parameters, sizeof parameters, "gScreenResolution=%d,%d;", width, height);
  mSmutMesh->SetDefaultTechnique(eng::Techniques().CreateTechnique("smutpatch", parameters));
  mSmutMesh->SetChannelTexture(0, mSmutTexture);
  mSmutMesh->SetChannelTexture(1, eng::GetNeutralNormalTexture());
  WriteSmutVertices();
  mSmutMeshObject->SetPosition(Xyz(mSmutOrigin));
  mSmutMeshObject->SetRotation(mSmutRotation);
  // All bits only mean "visible" here; SubmitSmutMesh, called next, narrows them to the bit of the
  // collection in use and leaves 0 as hidden.
  mSmutMeshObject->SetVisibleBitmask(AlphaOf(mSmutShown) > 0 ? 0xFFFFFFFFu : 0u);
  SubmitSmutMesh();
}

void EFireObject::WriteSmutVertices() {
  uint8_t* bytes = mSmutMesh->LockVertices();
  if (bytes == nullptr) return;
  auto* vertices = reinterpret_cast<SmutVertex*>(bytes);
  const int written = BuildSmutStrip(mSmutGrid, mSmutGridWidth, mSmutGridHeight, AlphaOf(mSmutShown), vertices);
  mSmutMesh->UnlockVertices();
  if (written == 0) return;
  eng::Vec3 lo{vertices[0].position[0], vertices[0].position[1], vertices[0].position[2]};
  eng::Vec3 hi = lo;
  for (int k = 1; k < written; ++k) {
    const eng::Vec3 p{vertices[k].position[0], vertices[k].position[1], vertices[k].position[2]};
    lo = eng::Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = eng::Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const eng::Vec3 extent = hi - lo;
  // The largest extent serves as half the side of a cube, so extents of 4, 2 and 1 give a cube of
  // side 8. The mesh reaches at most about 0.87 × e from its centre, so it fits the cube at any
  // rotation.
  const float e = std::max({extent.x, extent.y, extent.z});
  const eng::Vec3 c = mSmutMeshObject->GetRotation() * ((lo + hi) * 0.5f);
  // The origin is not added, so the box is relative to the mesh object's position.
  mSmutBox[0] = eng::Vec4{c.x - e, c.y - e, c.z - e, 1.0f};
  mSmutBox[1] = eng::Vec4{c.x + e, c.y + e, c.z + e, 1.0f};
}

void EFireObject::UpdateSmutMesh() {
  if (mSmutMeshObject == nullptr || mSmutMesh == nullptr || mSmutGridWidth == 0) return;
  WriteSmutVertices();
  mSmutMeshObject->SetVisibleBitmask(AlphaOf(mSmutShown) > 0 ? 0xFFFFFFFFu : 0u);
  SubmitSmutMesh();
}

// This overrides the alpha rule only until the next UpdateSmutMesh, which sets the visibility from
// the shown level again.
void EFireObject::SetSmutVisible(bool visible) {
  if (mSmutMeshObject == nullptr) return;
  mSmutMeshObject->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
  SubmitSmutMesh();
}

void EFireObject::SubmitSmutMesh() {
  if (mSmutMeshObject == nullptr) return;
  mSmutMeshObject->SetOrder(128, -4);
  // The mesh joins the deferred renderer's collection where there is one, else the main view.
  if (mSmutMeshObject->GetVisibleBitmask() != 0)
    mSmutMeshObject->SetVisibleBitmask(eng::HasDeferredMeshCollection() ? eng::kDeferredCollectionBit : 1u);
}
