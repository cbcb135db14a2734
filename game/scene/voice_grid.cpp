/*
 * Builds a textured grid mesh that follows a height function and shows or hides it. Rebuild lays
 * out the vertices and a triangle strip over them, and FillMeshBuffer expands the strip into
 * separate triangles for the mesh buffer. The mesh starts empty and hidden, so it takes both
 * Rebuild and SetVisible to put it on screen.
 */
#include "game/scene/voice_grid.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "baselib/console.h"

EVoiceGrid::EVoiceGrid(bool editor) : mMesh(std::make_shared<eng::VertexMeshBuffer>(kMeshName)), mEditor(editor) {
  mMesh->AllocateVertices(Layout(), 0);
  mMeshObject = std::make_unique<eng::MeshBufferObject>(mMesh, eng::Vec3{});
  mMeshObject->SetOrder(kRenderOrder, kSortKey);
  mMeshObject->SetVisibleBitmask(0);
}

EVoiceGrid::~EVoiceGrid() {
  // The mesh object was built on the mesh, so it goes first.
  mMeshObject.reset();
  mMesh.reset();
}

eng::VertexDescriptor EVoiceGrid::Layout() {
  eng::VertexDescriptor layout;
  layout.stride = static_cast<int>(sizeof(VoiceGridVertex));
  layout.positionOffset = static_cast<int>(offsetof(VoiceGridVertex, x));
  layout.colorOffset = static_cast<int>(offsetof(VoiceGridVertex, color));
  layout.texCoordOffset = static_cast<int>(offsetof(VoiceGridVertex, u));
  return layout;
}

void EVoiceGrid::Rebuild(const eng::Vec4& origin, float spacing, int columns, int rows, const HeightFunc& height) {
  mIndices.clear();
  mVertices.clear();
  const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(spacing);
  // Counted in 64 bits so that huge cell counts cannot overflow before the limit test; the strip
  // stores 16-bit indices. Refused input leaves both lists empty, and FillMeshBuffer then empties
  // the mesh.
  const long long vertexCount = (static_cast<long long>(columns) + 1) * (static_cast<long long>(rows) + 1);
  if (columns >= 1 && rows >= 1 && vertexCount > kMaxVertices) {
    BLConsolePrintf("!EVoiceGrid::Rebuild: a grid of %d x %d cells has too many vertices", columns, rows);
  } else if (finite && columns >= 1 && rows >= 1) {
    // The strip: row band by row band, the bands joined by repeated indices.
    mIndices.reserve(static_cast<size_t>(2 * rows * (columns + 2) - 2));
    int n = 0;
    for (int band = 0; band < rows; ++band) {
      // Repeats the band's first index, as the push after the inner loop repeats the last one. A 2
      // x 2 grid gives 0 3 1 4 2 5 5 3 3 6 4 7 5 8: 14 indices, the reserved number.
      if (band > 0) mIndices.push_back(static_cast<uint16_t>(n));
      for (int column = 0; column <= columns; ++column) {
        mIndices.push_back(static_cast<uint16_t>(n));
        mIndices.push_back(static_cast<uint16_t>(n + columns + 1));
        ++n;
      }
      if (band < rows - 1) mIndices.push_back(static_cast<uint16_t>(n + columns));
    }
    mVertices.reserve(static_cast<size_t>(vertexCount));
    float v = 0.0f;
    for (int row = 0; row <= rows; ++row) {
      float u = 0.0f;
      for (int column = 0; column <= columns; ++column) {
        VoiceGridVertex vertex;
        vertex.x = origin.x + static_cast<float>(column) * spacing;
        vertex.y = origin.y + static_cast<float>(row) * spacing;
        vertex.z = height ? height(vertex.x, vertex.y) : 0.0f;
        vertex.u = u;
        vertex.v = v;
        mVertices.push_back(vertex);
        // Flipping between 0 and 1 makes each cell span the whole texture, mirrored in its
        // neighbours.
        u = 1.0f - u;
      }
      v = 1.0f - v;
    }
  }
  FillMeshBuffer();
}

void EVoiceGrid::FillMeshBuffer() {
  // The strip's triangles, every second one turned back, without the degenerate joins.
  std::vector<VoiceGridVertex> triangles;
  for (size_t i = 0; i + 2 < mIndices.size(); ++i) {
    uint16_t a = mIndices[i];
    uint16_t b = mIndices[i + 1];
    const uint16_t c = mIndices[i + 2];
    if (a == b || b == c || a == c) continue;
    // Strip triangles alternate in winding. Each band with its two joins has an even number of
    // indices, so odd positions are the reversed ones in every band.
    if (i % 2 == 1) std::swap(a, b);
    triangles.push_back(mVertices[a]);
    triangles.push_back(mVertices[b]);
    triangles.push_back(mVertices[c]);
  }
  const int count = static_cast<int>(triangles.size());
  if (count != mMesh->GetVertexCount()) mMesh->AllocateVertices(Layout(), count);
  if (uint8_t* bytes = mMesh->LockVertices()) {
    std::memcpy(bytes, triangles.data(), triangles.size() * sizeof(VoiceGridVertex));
    mMesh->UnlockVertices();
  }
  mMesh->SetPrimitiveCount(count / 3);
}

void EVoiceGrid::SetVisible(bool visible) { mMeshObject->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u); }
