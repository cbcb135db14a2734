/*
 * Holds a weather effect's vertices on the CPU side, allocated once in the constructor, so the
 * effects rewrite them in place and the weather pass only reads them.
 */
#include "game/scene/weather_mesh.h"

#include <utility>

WeatherMesh::WeatherMesh(Layout layout, int vertexCount, std::string technique, std::string texture0,
                         std::string texture1)
    : mLayout(layout),
      mVertexCount(vertexCount),
      mTechnique(std::move(technique)),
      mTexture0(std::move(texture0)),
      mTexture1(std::move(texture1)) {
  // Only the vector of the chosen layout is filled; the other stays empty, so its accessor has no
  // vertices to offer.
  if (layout == Layout::Streak) mStreaks.assign(static_cast<size_t>(vertexCount), StreakVertex{});
  else mDust.assign(static_cast<size_t>(vertexCount), DustVertex{});
}
