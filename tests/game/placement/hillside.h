// The synthetic terrain of the placement tests: flat (height 0) for x below 0, a gentle slope of
// 0.2 up to x 4096, a steep one of 1.5 beyond; the grid's ray cast over it, and a model of a
// piece of it for drawing.
#pragma once

#include <cmath>
#include <memory>
#include <utility>

#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "game/scene/scene_grid.h"
#include "tests/support/box_model.h"

namespace placementtest {

inline constexpr float kGentle = 0.2f;
inline constexpr float kSteep = 1.5f;
inline constexpr float kSteepFrom = 4096.0f;

inline float SlopeAt(float x) { return x < 0.0f ? 0.0f : (x < kSteepFrom ? kGentle : kSteep); }

inline float TerrainAt(float x) {
  if (x < 0.0f) return 0.0f;
  if (x < kSteepFrom) return kGentle * x;
  return kGentle * kSteepFrom + kSteep * (x - kSteepFrom);
}

inline eng::Vec3 NormalAt(float x) {
  const float slope = SlopeAt(x);
  const float length = std::sqrt(slope * slope + 1.0f);
  return {-slope / length, 0.0f, 1.0f / length};
}

// Every vertical trace hits the terrain above.
class Hillside : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override {
    (void)to;
    const eng::Vec3 normal = NormalAt(from.x);
    hit.position = {from.x, from.y, TerrainAt(from.x), 1.0f};
    hit.normal = {normal.x, normal.y, normal.z, 1.0f};
    return true;
  }
};

// The terrain between x0 and x1 and y0 and y1 as a strip of grass-green quads `step` wide.
inline std::shared_ptr<eng::Model> HillsideModel(float x0, float x1, float y0, float y1, float step) {
  eng::MeshData mesh;
  for (float x = x0; x < x1; x += step) {
    const float xe = std::fmin(x + step, x1);
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    const eng::Vec3 corners[4] = {{x, y0, TerrainAt(x)}, {xe, y0, TerrainAt(xe)}, {xe, y1, TerrainAt(xe)},
                                  {x, y1, TerrainAt(x)}};
    for (const eng::Vec3& corner : corners) {
      eng::Vertex vertex;
      vertex.position = corner;
      vertex.normal = NormalAt(x);
      mesh.vertices.push_back(vertex);
    }
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + k);
  }
  return testsupport::SingleColourModel("hillside", std::move(mesh), 0.30f, 0.45f, 0.25f);
}

}  // namespace placementtest
