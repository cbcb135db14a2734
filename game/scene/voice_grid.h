// The voice grid overlay: a mesh that follows the terrain and shows the cells of the coarse grid
// that voice control addresses by column letter and row number ("c12"). The scene makes it with
// itself, rebuilds it after a map or savegame is read and after the editor's voice tool changes
// the grid, and keeps it hidden in play; the editor's voice tool shows it while it is open.
//
// The mesh is an indexed triangle strip over (columns + 1) x (rows + 1) vertices of 24 bytes
// (position, opaque white colour, one texture coordinate pair that flips between 0 and 1 from
// vertex to vertex and from row to row, so each cell maps the whole texture, mirrored in its
// neighbours), the rows joined by degenerate triangles. The engine's mesh buffer draws triangle
// lists, so the strip is also kept expanded into its triangles there. It is rebuilt only when
// asked, never per frame, so it does not follow later terrain changes until the next rebuild.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh_objects.h"

struct VoiceGridVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint8_t color[4] = {255, 255, 255, 255};
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(VoiceGridVertex) == 24, "the grid's vertices are 24 bytes");

class EVoiceGrid {
 public:
  static constexpr const char* kMeshName = "<EVoiceGrid_mesh>";
  static constexpr int kRenderOrder = 8;
  static constexpr int kSortKey = 1998;
  // The most vertices 16-bit indices address.
  static constexpr int kMaxVertices = 65536;

  using HeightFunc = std::function<float(float x, float y)>;

  // An empty, hidden mesh; `editor` tells that the editor exists (its mesh is rebuilt often).
  explicit EVoiceGrid(bool editor = false);
  virtual ~EVoiceGrid();
  EVoiceGrid(const EVoiceGrid&) = delete;
  EVoiceGrid& operator=(const EVoiceGrid&) = delete;

  // Rebuilds the mesh from the grid: origin (x, y), cell edge `spacing`, `columns` along x and
  // `rows` along y, heights from `height`. A grid without cells, with a spacing or origin that is
  // not a finite number, or with more vertices than 16-bit indices address leaves the mesh empty
  // (the last with a "!" line).
  void Rebuild(const eng::Vec4& origin, float spacing, int columns, int rows, const HeightFunc& height);
  // Shown (all visibility bits) or hidden (none).
  void SetVisible(bool visible);
  bool IsVisible() const { return mMeshObject->GetVisibleBitmask() != 0; }
  // The scene calls it every frame; it has nothing to do.
  bool Update(bool active) {
    (void)active;
    return true;
  }

  const std::vector<uint16_t>& GetIndices() const { return mIndices; }
  const std::vector<VoiceGridVertex>& GetVertices() const { return mVertices; }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetMesh() const { return mMesh; }
  const eng::MeshBufferObject& GetMeshObject() const { return *mMeshObject; }
  bool IsEditorMesh() const { return mEditor; }

  // The vertex layout of the mesh buffer.
  static eng::VertexDescriptor Layout();

 private:
  void FillMeshBuffer();

  std::vector<uint16_t> mIndices;
  std::vector<VoiceGridVertex> mVertices;
  std::shared_ptr<eng::VertexMeshBuffer> mMesh;
  std::unique_ptr<eng::MeshBufferObject> mMeshObject;
  bool mEditor = false;
};
