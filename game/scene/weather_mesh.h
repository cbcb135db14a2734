// The dynamic meshes of the weather effects: a fixed number of vertices in one of two layouts,
// rewritten in place every frame, with the object that places the mesh in the world (its
// position, visibility bitmask and primitive count) and the names of its technique and textures.
// The weather pass (game/scene/weather_render.h) draws them; headless they are only filled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

// Rain, hail, meteors and snow: position, one texture coordinate, colour (24 bytes).
struct StreakVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(StreakVertex) == 24, "streak vertices are 24 bytes");

// The sand storm: position, two texture coordinates (one per dust layer), colour (32 bytes).
struct DustVertex {
  float x, y, z;
  float u0, v0;
  float u1, v1;
  uint8_t r, g, b, a;
};
static_assert(sizeof(DustVertex) == 32, "dust vertices are 32 bytes");

// The visibility bit of the weather pass, and the render order of the weather meshes.
inline constexpr uint32_t kWeatherPassMask = 0x8000000u;
inline constexpr uint32_t kWeatherRenderOrder = 0x10000000u;

class WeatherMesh {
 public:
  enum class Layout { Streak, Dust };
  // Triangle lists of 3 vertices per particle, or the dust layer's strip of 4 vertices.
  enum class Topology { Triangles, Strip };

  // All vertices zero, primitive count 0, hidden (mask 0).
  WeatherMesh(Layout layout, int vertexCount, std::string technique, std::string texture0,
              std::string texture1 = {});
  WeatherMesh(const WeatherMesh&) = delete;
  WeatherMesh& operator=(const WeatherMesh&) = delete;

  Layout GetLayout() const { return mLayout; }
  Topology GetTopology() const { return mLayout == Layout::Dust ? Topology::Strip : Topology::Triangles; }
  int GetVertexCount() const { return mVertexCount; }
  StreakVertex* Streaks() { return mStreaks.data(); }
  const StreakVertex* Streaks() const { return mStreaks.data(); }
  DustVertex* Dust() { return mDust.data(); }
  const DustVertex* Dust() const { return mDust.data(); }

  // Triangles drawn (a strip of 4 vertices is 2).
  void SetPrimitiveCount(int count) { mPrimitives = count; }
  int GetPrimitiveCount() const { return mPrimitives; }

  // The object's visibility bitmask and its render node's.
  void SetVisibleMask(uint32_t mask) { mMask = mask; }
  uint32_t GetVisibleMask() const { return mMask; }
  void SetNodeMask(uint32_t mask) { mNodeMask = mask; }
  uint32_t GetNodeMask() const { return mNodeMask; }

  // Vertex positions are relative to this point.
  void SetPosition(const eng::Vec3& position) { mPosition = position; }
  const eng::Vec3& GetPosition() const { return mPosition; }
  uint32_t GetRenderOrder() const { return kWeatherRenderOrder; }

  const std::string& GetTechnique() const { return mTechnique; }
  const std::string& GetTexture(int channel) const { return channel == 0 ? mTexture0 : mTexture1; }

 private:
  Layout mLayout;
  int mVertexCount;
  std::vector<StreakVertex> mStreaks;
  std::vector<DustVertex> mDust;
  int mPrimitives = 0;
  uint32_t mMask = 0;
  uint32_t mNodeMask = 0;
  eng::Vec3 mPosition;
  std::string mTechnique;
  std::string mTexture0;
  std::string mTexture1;
};
