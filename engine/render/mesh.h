// Meshes: vertices and triangle lists in memory, and their copies on the drawing device (mesh
// buffers). Static buffers are filled once; dynamic ones are rewritten as often as needed
// (effects, generated geometry).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace eng {

// The one vertex layout of the renderer. Joints and weights drive skinning (weights of unskinned
// vertices are all 0).
struct Vertex {
  Vec3 position;
  Vec3 normal{0.0f, 0.0f, 1.0f};
  Vec2 texCoord;
  std::uint16_t joints[4] = {0, 0, 0, 0};
  float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Color color{255, 255, 255, 255};
};

// A run of triangles drawn with one material.
struct SubMesh {
  int firstIndex = 0;
  int indexCount = 0;
  int material = -1;  // index into the model's materials, -1 for the default material
};

// A morph target: offsets of every vertex's position and normal at weight 1.
struct MorphTarget {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty, or one per vertex
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  BoundingBox bounds;
  bool skinned = false;
  std::vector<MorphTarget> morphTargets;  // each with one offset per vertex

  // The box around every vertex (an empty mesh gets a zero box).
  void ComputeBounds();
  // True when every index names a vertex and every sub-mesh lies inside the index list.
  bool IsValid() const;
};

enum class BufferUsage { Static, Dynamic };
enum class PrimitiveType { Triangles, Lines, Points };

class MeshBuffer {
 public:
  MeshBuffer() = default;
  ~MeshBuffer();
  MeshBuffer(const MeshBuffer&) = delete;
  MeshBuffer& operator=(const MeshBuffer&) = delete;

  // Copies the vertices and indices (indices may be absent: the vertices are drawn in order).
  // False for no vertices or an index beyond them.
  bool Create(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount,
              BufferUsage usage);
  bool Create(const MeshData& mesh, BufferUsage usage = BufferUsage::Static) {
    return Create(mesh.vertices.data(), static_cast<int>(mesh.vertices.size()), mesh.indices.data(),
                  static_cast<int>(mesh.indices.size()), usage);
  }
  // Dynamic buffers only: replaces the contents; a larger count grows the buffer. False for a
  // static buffer or an index beyond the vertices.
  bool Update(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount);
  void Release();

  // Draws `count` indices (or vertices without indices) from `first` on; a count of -1 draws
  // to the end. Nothing without the device.
  void Draw(int first = 0, int count = -1, PrimitiveType type = PrimitiveType::Triangles) const;

  bool IsCreated() const { return mVertexCount > 0; }
  int GetVertexCount() const { return mVertexCount; }
  int GetIndexCount() const { return mIndexCount; }
  BufferUsage GetUsage() const { return mUsage; }

 private:
  bool Upload(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount);

  BufferUsage mUsage = BufferUsage::Static;
  int mVertexCount = 0;
  int mIndexCount = 0;
  int mVertexCapacity = 0;
  int mIndexCapacity = 0;
  unsigned mVertexArray = 0;
  unsigned mVertexBuffer = 0;
  unsigned mIndexBuffer = 0;
};

}  // namespace eng
