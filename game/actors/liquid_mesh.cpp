// The liquid's surfaces: a sea fills its closed outline by ear clipping and fades out over a
// border strip around it; a river is a strip of five-vertex sections along its open line, with
// the texture running along it. Both end by placing the surface in the scene grid, and in the
// editor by placing the objects that stand around it on the ground again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/array.h"
#include "baselib/utility.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/liquid.h"
#include "game/actors/liquid_outline.h"
#include "game/objects/generic_object.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr eng::Vec3 kUp{0.0f, 0.0f, 1.0f};
constexpr eng::Vec3 kNorth{0.0f, 1.0f, 0.0f};
// The kinds of objects the editor places on the ground again around a changed surface.
constexpr uint32_t kPlacedKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;

// The unit vector; one shorter than 0.000001 stays as it is.
eng::Vec3 LiquidUnit(const eng::Vec3& v) {
  const float length = v.Length();
  return length < 0.000001f ? v : v / length;
}

// The tangent of a normal: n x up, or n x north unless that is strictly shorter.
eng::Vec3 TangentOf(const eng::Vec3& normal) {
  const eng::Vec3 first = normal.Cross(kUp);
  const eng::Vec3 second = normal.Cross(kNorth);
  return LiquidUnit(second.Length() < first.Length() ? first : second);
}

void SetVertex(LiquidVertex& out, const eng::Vec3& position, uint8_t alpha, float u, float v, const eng::Vec3& tangent,
               const eng::Vec3& normal) {
  out.position[0] = position.x;
  out.position[1] = position.y;
  out.position[2] = position.z;
  out.color[0] = out.color[1] = out.color[2] = 255;
  out.color[3] = alpha;
  out.texCoord[0] = u;
  out.texCoord[1] = v;
  out.tangent[0] = tangent.x;
  out.tangent[1] = tangent.y;
  out.tangent[2] = tangent.z;
  out.normal[0] = normal.x;
  out.normal[1] = normal.y;
  out.normal[2] = normal.z;
}

// The generic objects whose grid cells meet the liquid's current box.
std::vector<EGenericObject*> ObjectsAround(Liquid& liquid) {
  std::vector<EGenericObject*> found;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr || liquid.IsBoxEmpty() || !grid->FindObjectsNearObject(&liquid, 0.0f, kPlacedKinds)) return found;
  for (Actor* actor : grid->GetResults())
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) found.push_back(object);
  return found;
}

// Room for the surface's vertices; a rebuild of the same size writes over the old ones (every
// vertex is written again).
bool EnsureVertices(eng::VertexMeshBuffer& mesh, int count) {
  if (mesh.GetVertexCount() == count && mesh.GetDescriptor() == Liquid::VertexLayout()) return true;
  return mesh.AllocateVertices(Liquid::VertexLayout(), count);
}

void PlaceAgain(const std::vector<EGenericObject*>& objects) {
  for (EGenericObject* object : objects) {
    object->mPlacementPending = true;
    object->ApplyPlacement();
  }
}

}  // namespace

uint8_t Liquid::SurfaceAlpha() const {
  const float alpha = 255.0f * mLevel;
  return static_cast<uint8_t>(std::clamp(static_cast<int>(alpha), 0, 255));
}

void Liquid::ClearSurface() {
  LeaveGrid();
  UpdateRenderState();
  mTriangles.clear();
  mMesh->FreeVertices();
  mMesh->AllocateIndices(0);
  mMesh->SetPrimitiveCount(0);
  ClearBox();
}

void Liquid::FinishSurface(const eng::Vec3& boxMin, const eng::Vec3& boxMax) {
  mMesh->UnlockVertices();
  UpdateRenderState();
  // The grid lists the area, its height and the box: a rebuild that keeps them (a new level,
  // raised by a script every tick) keeps the liquid's place and the objects' around it.
  const GridShape shape{mOutline->mChangeCount, mType, mOutline->IsClosed(), mUpdateHeight, boxMin, boxMax};
  const bool listed = mGridRect[0] >= 0 && !mBoxEmpty;
  if (listed && shape == mGridShape && mActive && !mHidden) return;
  mGridShape = shape;
  const bool editing = GetSceneEditor().Exists();
  const std::vector<EGenericObject*> before = editing ? ObjectsAround(*this) : std::vector<EGenericObject*>{};
  LeaveGrid();
  SetBox(boxMin, boxMax);
  UpdateRenderState();
  // A hidden or inactive liquid has no place in the grid.
  SceneGrid* grid = GetSceneGrid();
  if (grid != nullptr && mActive && !mHidden) grid->AddObject(this);
  if (!editing) return;
  PlaceAgain(before);
  PlaceAgain(ObjectsAround(*this));
}

void Liquid::MakeBorderVertices(const eng::Vec3& a, const eng::Vec3& p, const eng::Vec3& b, bool ccw,
                                LiquidVertex& inner, LiquidVertex& outer) const {
  eng::Vec3 e1 = LiquidUnit((p - a).Cross(kUp));
  eng::Vec3 e2 = LiquidUnit((b - p).Cross(kUp));
  if (!ccw) {
    e1 = -e1;
    e2 = -e2;
  }
  const eng::Vec3 d = LiquidUnit((e1 + e2) / 2.0f);
  const eng::Vec3 tangent = TangentOf(kUp);
  const eng::Vec3 innerPosition{p.x, p.y, p.z + kSurfaceLift};
  SetVertex(inner, innerPosition, SurfaceAlpha(), p.x / kTextureUnits, p.y / kTextureUnits, tangent, kUp);
  const eng::Vec3 outerPosition = innerPosition + d * mBorderWidth;
  SetVertex(outer, {outerPosition.x, outerPosition.y, innerPosition.z}, 0, outerPosition.x / kTextureUnits,
            outerPosition.y / kTextureUnits, tangent, kUp);
}

void Liquid::MakeRiverSection(const eng::Vec3& centre, const eng::Vec3& side, float v, const eng::Vec3& normal,
                              LiquidVertex out[5]) const {
  const float w = mWidth, b = mBorderWidth;
  const float offsets[5] = {-(w + b), -w, 0.0f, w, w + b};
  const uint8_t a = SurfaceAlpha();
  const uint8_t alphas[5] = {0, a, a, a, 0};
  const eng::Vec3 tangent = TangentOf(normal);
  for (int k = 0; k < 5; ++k) {
    eng::Vec3 position = centre + side * offsets[k];
    position.z += kSurfaceLift;
    SetVertex(out[k], position, alphas[k], offsets[k] / kTextureUnits, v, tangent, normal);
  }
}

void Liquid::BuildSeaMesh() {
  const int count = mOutline->GetPointCount();
  if (count < 3) {
    ClearSurface();
    return;
  }
  const eng::Vec3 tangent = TangentOf(kUp);
  const std::vector<eng::Vec3> points = LiquidOutlinePositions(*mOutline);

  // An outline the ear clipping cannot finish gives no filled part; the border is still built.
  BLGrowArray<eng::Vec3> corners;
  TriangulatePolygon(points.data(), count, corners);
  const int triangleCount = corners.GetUsed() / 3;
  mTriangles.resize(static_cast<size_t>(triangleCount));
  const uint8_t alpha = SurfaceAlpha();
  for (int t = 0; t < triangleCount; ++t) {
    for (int k = 0; k < 3; ++k) {
      const eng::Vec3& c = corners[t * 3 + k];
      SetVertex(mTriangles[static_cast<size_t>(t)][static_cast<size_t>(k)], {c.x, c.y, c.z + kSurfaceLift}, alpha,
                c.x / kTextureUnits, c.y / kTextureUnits, tangent, kUp);
    }
  }

  const bool border = mBorderWidth > 0.0f;
  const int vertexCount = 3 * triangleCount + (border ? 6 * count : 0);
  if (!EnsureVertices(*mMesh, vertexCount)) {
    ClearSurface();
    return;
  }
  mMesh->SetPrimitiveCount(triangleCount + (border ? 2 * count : 0));
  auto* out = reinterpret_cast<LiquidVertex*>(mMesh->LockVertices());
  int written = 0;
  for (const auto& triangle : mTriangles)
    for (const LiquidVertex& vertex : triangle) std::memcpy(&out[written++], &vertex, sizeof(LiquidVertex));

  if (border) {
    const bool ccw = mOutline->IsCounterClockwise();
    auto at = [&](int i) { return points[static_cast<size_t>(i % count)]; };
    // Each outline point's pair of border vertices, made once: two strips meet at every point.
    std::vector<LiquidVertex> inners(static_cast<size_t>(count)), outers(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
      MakeBorderVertices(at(j + count - 1), at(j), at(j + 1), ccw, inners[static_cast<size_t>(j)],
                         outers[static_cast<size_t>(j)]);
    }
    for (int i = 0; i < count; ++i) {
      const size_t first = static_cast<size_t>((i + 1) % count), second = static_cast<size_t>((i + 2) % count);
      const LiquidVertex& inner1 = inners[first];
      const LiquidVertex& outer1 = outers[first];
      const LiquidVertex& inner2 = inners[second];
      const LiquidVertex& outer2 = outers[second];
      const LiquidVertex* order[6];
      if (ccw) {
        const LiquidVertex* strip[6] = {&inner1, &outer1, &inner2, &outer1, &outer2, &inner2};
        std::copy(strip, strip + 6, order);
      } else {
        const LiquidVertex* strip[6] = {&inner1, &inner2, &outer1, &inner2, &outer2, &outer1};
        std::copy(strip, strip + 6, order);
      }
      for (const LiquidVertex* vertex : order) std::memcpy(&out[written++], vertex, sizeof(LiquidVertex));
    }
  }

  const eng::Vec3 grow{mBorderWidth, mBorderWidth, 0.0f};
  FinishSurface(mOutline->mBoundsMin - grow, mOutline->mBoundsMax + grow);
}

void Liquid::BuildRiverMesh() {
  const int count = mOutline->GetPointCount();
  if (count < 2) {
    ClearSurface();
    return;
  }
  mTriangles.clear();
  const int segments = count - 1;
  const bool border = mBorderWidth > 0.0f;
  if (!EnsureVertices(*mMesh, segments * (border ? 24 : 12))) {
    ClearSurface();
    return;
  }
  mMesh->SetPrimitiveCount(segments * (border ? 8 : 4));
  auto* out = reinterpret_cast<LiquidVertex*>(mMesh->LockVertices());
  int written = 0;

  const std::vector<eng::Vec3> positions = LiquidOutlinePositions(*mOutline);
  auto point = [&](int i) { return positions[static_cast<size_t>(i)]; };
  // The direction of the segment that starts at a point; the last point takes the last one's.
  auto direction = [&](int i) {
    const int k = std::min(i, segments - 1);
    return point(k + 1) - point(k);
  };
  auto frame = [&](int i, eng::Vec3& side, eng::Vec3& normal) {
    const eng::Vec3 d = direction(i);
    side = LiquidUnit(d.Cross(kUp));
    normal = LiquidUnit(side.Cross(d));
  };

  const int firstLane = border ? 0 : 1;
  const int lastLane = border ? 3 : 2;
  float v = 0.0f;
  for (int k = 0; k < segments; ++k) {
    LiquidVertex a[5], b[5];
    eng::Vec3 side, normal;
    frame(k, side, normal);
    MakeRiverSection(point(k), side, v, normal, a);
    v += (point(k + 1) - point(k)).Length() / kTextureUnits;
    frame(k + 1, side, normal);
    MakeRiverSection(point(k + 1), side, v, normal, b);
    for (int j = firstLane; j <= lastLane; ++j) {
      const LiquidVertex* corners[6] = {&a[j], &a[j + 1], &b[j], &a[j + 1], &b[j + 1], &b[j]};
      for (const LiquidVertex* vertex : corners) std::memcpy(&out[written++], vertex, sizeof(LiquidVertex));
    }
  }

  const float reach = mWidth + mBorderWidth;
  const eng::Vec3 grow{reach, reach, 0.0f};
  FinishSurface(mOutline->mBoundsMin - grow, mOutline->mBoundsMax + grow);
}

std::vector<LiquidVertex> Liquid::GetSurfaceVertices() const {
  std::vector<LiquidVertex> vertices;
  const int drawn = std::min(mMesh->GetPrimitiveCount() * 3, mMesh->GetVertexCount());
  const uint8_t* bytes = mMesh->GetVertexBytes();
  if (bytes == nullptr || drawn <= 0) return vertices;
  vertices.resize(static_cast<size_t>(drawn));
  std::memcpy(vertices.data(), bytes, vertices.size() * sizeof(LiquidVertex));
  return vertices;
}
