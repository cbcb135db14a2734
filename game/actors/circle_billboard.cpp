/*
 * Builds a disc with a surrounding ring, turned towards a viewer, as one indexed triangle mesh.
 * The constructor fixes the segment count and sizes the buffer and the object's copies once; later
 * changes of centre or radius only rewrite their contents. Each rebuild fills the copies first,
 * then uploads them under a lock. The facing is worked out during a rebuild, so a viewer that
 * moves afterwards has no effect until the next setter call.
 */
#include "game/actors/circle_billboard.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace {

// Borrowed and shared by the billboards that have no viewpoint of their own. It is read at each
// rebuild, so the vector must stay alive until another pointer or null is set.
const eng::Vec3* gCameraPosition = nullptr;

// Splits 0xAARRGGBB into the vertex's byte order: 0x960000FF is stored as 0, 0, 255, 150.
void SetColor(CircleBillboardVertex& vertex, uint32_t argb) {
  vertex.color[0] = static_cast<uint8_t>(argb >> 16);
  vertex.color[1] = static_cast<uint8_t>(argb >> 8);
  vertex.color[2] = static_cast<uint8_t>(argb);
  vertex.color[3] = static_cast<uint8_t>(argb >> 24);
}

}  // namespace

CircleBillboardObject::CircleBillboardObject(std::shared_ptr<eng::VertexMeshBuffer> mesh, const eng::Vec4& center,
                                             float innerRadius, float outerRadius, int segments,
                                             const eng::Vec4* viewPoint)
    : eng::MeshBufferObject(std::move(mesh), eng::Vec3{0.0f, 0.0f, 0.0f}),
      mCenter(center),
      mViewPoint(viewPoint),
      mInnerRadius(innerRadius),
      mOuterRadius(outerRadius),
      mSegments(segments) {}

CircleBillboardMesh::CircleBillboardMesh(const eng::Vec4& center, float innerRadius, float outerRadius, int segments,
                                         const eng::Vec4* viewPoint) {
  // At least one segment keeps the later division and modulo by n defined. At the upper limit
  // there are 65535 vertices, so the highest index, 65534, still fits 16 bits.
  const int n = std::clamp(segments, 1, kMaxSegments);
  mMesh = MakePositionColorMesh("<CircleBillboardMesh>", 2 * n + 1);
  // Three indices per fan triangle and six per ring quad: 8 segments take 72 indices over 17
  // vertices.
  mMesh->AllocateIndices(9 * n);
  mObject = std::make_unique<CircleBillboardObject>(mMesh, center, innerRadius, outerRadius, n, viewPoint);
  mObject->SetOrder(kRenderOrder, 0);
  mObject->SetVisibleBitmask(0xFFFFFFFFu);
  // Rebuild writes the copies by index and never grows them, so they need their full size first.
  mObject->mVertexCopy.resize(static_cast<size_t>(2 * n + 1));
  mObject->mIndexCopy.resize(static_cast<size_t>(9 * n));
  Rebuild();
}

CircleBillboardMesh::~CircleBillboardMesh() {
  // The object leaves the engine's list before its buffer goes.
  mObject.reset();
  mMesh.reset();
}

void CircleBillboardMesh::SetCameraPosition(const eng::Vec3* position) { gCameraPosition = position; }

void CircleBillboardMesh::SetCenter(const eng::Vec4& center) {
  mObject->mCenter = center;
  Rebuild();
}

void CircleBillboardMesh::SetInnerRadius(float radius) {
  mObject->mInnerRadius = radius;
  Rebuild();
}

void CircleBillboardMesh::SetOuterRadius(float radius) {
  mObject->mOuterRadius = radius;
  Rebuild();
}

eng::Vec3 CircleBillboardMesh::GetOuterPoint(int segment) const {
  const auto& vertices = mObject->mVertexCopy;
  const int n = mObject->mSegments;
  // The double modulo also wraps negative segments: with n = 8, segment -1 becomes 7 and reads
  // vertex 16, the last outer point.
  const CircleBillboardVertex& v = vertices[static_cast<size_t>(2 * (((segment % n) + n) % n) + 2)];
  return {v.x, v.y, v.z};
}

void CircleBillboardMesh::Rebuild() {
  BuildVertices();
  BuildIndices();
}

void CircleBillboardMesh::BuildVertices() {
  CircleBillboardObject& o = *mObject;
  const eng::Vec3 centre = Xyz(o.mCenter);
  const eng::Vec3 viewer = o.mViewPoint != nullptr ? Xyz(*o.mViewPoint)
                           : gCameraPosition != nullptr ? *gCameraPosition
                                                        : eng::Vec3{0.0f, 0.0f, 0.0f};
  // The disc's plane is spanned by u and w, both perpendicular to this line of sight.
  const eng::Vec3 d = viewer - centre;
  eng::Vec3 u = eng::Vec3{0.0f, 0.0f, 1.0f}.Cross(d);
  // A viewer straight above or below: the other axis.
  if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f) u = eng::Vec3{0.0f, 1.0f, 0.0f}.Cross(d);
  // With the viewer 5 above the centre, the fallback gives u = (5, 0, 0) and w = (0, 25, 0); the
  // lengths differ, hence the normalizing before they serve as circle axes.
  eng::Vec3 w = d.Cross(u);
  u = u.Normalized();
  w = w.Normalized();

  const int n = o.mSegments;
  auto& vertices = o.mVertexCopy;
  auto place = [](CircleBillboardVertex& vertex, const eng::Vec3& p, uint32_t argb) {
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
    SetColor(vertex, argb);
  };
  place(vertices[0], centre, kInnerColor);
  for (int i = 0; i < n; ++i) {
    // The angle stops one step short of the full turn; the index builder closes the circle by
    // wrapping to segment 0.
    const float theta = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
    const eng::Vec3 r = u * std::cos(theta) + w * std::sin(theta);
    place(vertices[static_cast<size_t>(2 * i + 1)], centre + r * o.mInnerRadius, kInnerColor);
    place(vertices[static_cast<size_t>(2 * i + 2)], centre + r * o.mOuterRadius, kOuterColor);
  }
  // If the lock yields null the upload is skipped, while the copies already hold the new values.
  if (uint8_t* bytes = mMesh->LockVertices()) {
    std::copy_n(reinterpret_cast<const uint8_t*>(vertices.data()), vertices.size() * sizeof(CircleBillboardVertex),
                bytes);
    mMesh->UnlockVertices();
  }
  const float r = o.mOuterRadius;
  // The box encloses the whole sphere of the outer radius, so it holds for whichever way the disc
  // is turned.
  o.mBoundsMin = eng::Vec4{centre.x - r, centre.y - r, centre.z - r, 1.0f};
  o.mBoundsMax = eng::Vec4{centre.x + r, centre.y + r, centre.z + r, 1.0f};
}

void CircleBillboardMesh::BuildIndices() {
  CircleBillboardObject& o = *mObject;
  const int n = o.mSegments;
  auto& indices = o.mIndexCopy;
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t b = static_cast<uint32_t>((i + 1) % n);
    const uint32_t a = static_cast<uint32_t>(i);
    indices[k++] = 0;
    indices[k++] = 2 * a + 1;
    indices[k++] = 2 * b + 1;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t b = static_cast<uint32_t>((i + 1) % n);
    const uint32_t a = static_cast<uint32_t>(i);
    // Two triangles share the edge from a's outer to b's inner point. With n = 4 the last segment
    // gives 7, 8, 1 and 1, 8, 2.
    indices[k++] = 2 * a + 1;
    indices[k++] = 2 * a + 2;
    indices[k++] = 2 * b + 1;
    indices[k++] = 2 * b + 1;
    indices[k++] = 2 * a + 2;
    indices[k++] = 2 * b + 2;
  }
  if (uint16_t* out = mMesh->LockIndices()) {
    for (size_t j = 0; j < indices.size(); ++j) out[j] = static_cast<uint16_t>(indices[j]);
    mMesh->UnlockIndices();
  }
}
