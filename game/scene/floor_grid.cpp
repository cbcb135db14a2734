#include "game/scene/floor_grid.h"

#include <algorithm>
#include <cmath>

#include "game/objects/actor.h"

bool IsLeftOfEdge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax) >= 0.0f;
}

bool FloorTriangle::Contains(float x, float y) const {
  const eng::Vec4& a = corners[0];
  const eng::Vec4& b = corners[1];
  const eng::Vec4& c = corners[2];
  return IsLeftOfEdge(a.x, a.y, b.x, b.y, x, y) && IsLeftOfEdge(b.x, b.y, c.x, c.y, x, y) &&
         IsLeftOfEdge(c.x, c.y, a.x, a.y, x, y);
}

float FloorTriangle::GetHeightAt(float x, float y) const {
  const eng::Vec3 a{corners[0].x, corners[0].y, corners[0].z};
  const eng::Vec3 b{corners[1].x, corners[1].y, corners[1].z};
  const eng::Vec3 c{corners[2].x, corners[2].y, corners[2].z};
  const eng::Vec3 n = (b - a).Cross(c - a);
  // A vertical triangle has no height of its own; its highest corner stands in.
  if (n.z == 0.0f) return std::max({a.z, b.z, c.z});
  return a.z - (n.x * (x - a.x) + n.y * (y - a.y)) / n.z;
}

FloorGrid::FloorGrid() : mBuckets(static_cast<size_t>(kBucketCount) * kBucketCount) {}

FloorGrid::~FloorGrid() = default;

int FloorGrid::GetBucketCoord(float c) {
  // Coordinates far beyond the world (and NaN) are held to a range the integer conversion
  // can take; they land in the edge buckets either way.
  if (!(c > -1e9f)) c = -1e9f;
  if (c > 1e9f) c = 1e9f;
  const int v = (static_cast<int>(c) + kOffset) >> kShift;
  return std::clamp(v, 0, kBucketCount - 1);
}

int FloorGrid::GetBucketIndex(float x, float y) { return GetBucketCoord(y) * kBucketCount + GetBucketCoord(x); }

std::array<int, 4> FloorGrid::GetBucketRect(float minX, float minY, float maxX, float maxY) {
  return {GetBucketCoord(minX), GetBucketCoord(minY), GetBucketCoord(maxX), GetBucketCoord(maxY)};
}

void FloorGrid::AddObject(const Actor* object) {
  if (object == nullptr || mObjects.count(object) != 0) return;
  std::vector<std::unique_ptr<FloorTriangle>> list;
  const uint32_t kind = object->GetKind();
  if (kind == AK_OBJECT || kind == AK_OPEN_HOUSE) CollectModelFloors(object, list);
  auto& entry = mObjects[object];
  entry = std::move(list);
  for (const auto& triangle : entry) InsertTriangle(triangle.get());
}

void FloorGrid::RemoveObject(const Actor* object) {
  auto it = mObjects.find(object);
  if (it == mObjects.end()) return;
  for (const auto& triangle : it->second) EraseTriangle(triangle.get());
  mObjects.erase(it);
}

void FloorGrid::CollectModelFloors(const Actor* object, std::vector<std::unique_ptr<FloorTriangle>>& list) {
  FloorMesh mesh;
  if (object == nullptr || !object->GetFloorMesh(mesh)) return;
  const size_t vertexCount = mesh.vertices.size();
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t];
    const uint32_t ib = mesh.indices[t + 1];
    const uint32_t ic = mesh.indices[t + 2];
    // An index past the vertices is a broken model: the triangle is skipped.
    if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
    const eng::Vec3& a = mesh.vertices[ia];
    const eng::Vec3& b = mesh.vertices[ib];
    const eng::Vec3& c = mesh.vertices[ic];
    const eng::Vec3 n = (b - a).Cross(c - a).Normalized();
    if (!(n.z > kMinNormalZ)) continue;
    eng::Vec3 w[3] = {mesh.rotation * a + mesh.position, mesh.rotation * b + mesh.position,
                      mesh.rotation * c + mesh.position};
    // Grow the triangle: each corner moves outward along the sum of the unit vectors from the
    // two other corners to it, all taken from the corners before the move.
    eng::Vec3 grown[3];
    for (int k = 0; k < 3; ++k) {
      const eng::Vec3& p = w[k];
      const eng::Vec3& q = w[(k + 1) % 3];
      const eng::Vec3& r = w[(k + 2) % 3];
      grown[k] = p + ((p - q).Normalized() + (p - r).Normalized()) * kGrowth;
    }
    auto triangle = std::make_unique<FloorTriangle>();
    for (int k = 0; k < 3; ++k) triangle->corners[static_cast<size_t>(k)] = {grown[k].x, grown[k].y, grown[k].z, 1.0f};
    list.push_back(std::move(triangle));
  }
}

void FloorGrid::InsertTriangle(FloorTriangle* triangle) {
  const auto& c = triangle->corners;
  const auto rect = GetBucketRect(std::min({c[0].x, c[1].x, c[2].x}), std::min({c[0].y, c[1].y, c[2].y}),
                                  std::max({c[0].x, c[1].x, c[2].x}), std::max({c[0].y, c[1].y, c[2].y}));
  for (int j = rect[1]; j <= rect[3]; ++j) {
    for (int i = rect[0]; i <= rect[2]; ++i) mBuckets[static_cast<size_t>(j * kBucketCount + i)].push_back(triangle);
  }
}

void FloorGrid::EraseTriangle(FloorTriangle* triangle) {
  const auto& c = triangle->corners;
  const auto rect = GetBucketRect(std::min({c[0].x, c[1].x, c[2].x}), std::min({c[0].y, c[1].y, c[2].y}),
                                  std::max({c[0].x, c[1].x, c[2].x}), std::max({c[0].y, c[1].y, c[2].y}));
  for (int j = rect[1]; j <= rect[3]; ++j) {
    for (int i = rect[0]; i <= rect[2]; ++i) {
      auto& bucket = mBuckets[static_cast<size_t>(j * kBucketCount + i)];
      auto it = std::find(bucket.begin(), bucket.end(), triangle);
      if (it != bucket.end()) bucket.erase(it);
    }
  }
}

float FloorGrid::GetFloorHeightBelow(const eng::Vec3& position) const {
  const auto& bucket = mBuckets[static_cast<size_t>(GetBucketIndex(position.x, position.y))];
  float best = kNoFloor;
  for (const FloorTriangle* t : bucket) {
    const auto& c = t->corners;
    bool candidate = false;
    for (const eng::Vec4& corner : c) candidate = candidate || (corner.z <= position.z && corner.z > best);
    if (!candidate || !t->Contains(position.x, position.y)) continue;
    const float h = t->GetHeightAt(position.x, position.y);
    if (h <= position.z && h > best) best = h;
  }
  return best;
}
