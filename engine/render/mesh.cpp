/*
 * Keeps triangle meshes in memory and copies them to the drawing device. MeshData checks and
 * measures its own arrays; MeshBuffer holds a vertex array with a vertex and an index buffer.
 * Create and Update both test the input and then go through Upload, which fills the buffers and
 * sets the counts that Draw relies on. Without a device the counts are still kept, so a buffer
 * reports itself created while Draw does nothing.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"

namespace eng {

void MeshData::ComputeBounds() {
  if (vertices.empty()) {
    bounds = BoundingBox{};
    return;
  }
  // Starts from a real vertex and not from a zero box, which would pull the origin into the bounds
  // of a mesh that lies away from it.
  bounds.min = bounds.max = vertices[0].position;
  for (const Vertex& v : vertices) {
    bounds.min = {std::min(bounds.min.x, v.position.x), std::min(bounds.min.y, v.position.y),
                  std::min(bounds.min.z, v.position.z)};
    bounds.max = {std::max(bounds.max.x, v.position.x), std::max(bounds.max.y, v.position.y),
                  std::max(bounds.max.z, v.position.z)};
  }
}

bool MeshData::IsValid() const {
  for (std::uint32_t index : indices)
    if (index >= vertices.size()) return false;
  // Negative values are refused before the casts, which would turn them into huge numbers. Adding
  // as size_t keeps two large ints from overflowing.
  for (const SubMesh& sub : subMeshes)
    if (sub.firstIndex < 0 || sub.indexCount < 0 ||
        static_cast<std::size_t>(sub.firstIndex) + static_cast<std::size_t>(sub.indexCount) > indices.size())
      return false;
  return true;
}

MeshBuffer::~MeshBuffer() { Release(); }

void MeshBuffer::Release() {
  if (RenderDevice::IsAvailable()) {
    GLuint buffers[2] = {mVertexBuffer, mIndexBuffer};
    if (mVertexBuffer || mIndexBuffer) glDeleteBuffers(2, buffers);
    GLuint vao = mVertexArray;
    if (vao) glDeleteVertexArrays(1, &vao);
  }
  mVertexArray = mVertexBuffer = mIndexBuffer = 0;
  mVertexCount = mIndexCount = mVertexCapacity = mIndexCapacity = 0;
}

bool MeshBuffer::Create(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount,
                        BufferUsage usage) {
  // Runs before the checks, so a refused Create leaves an empty buffer, not the previous mesh; it
  // also zeroes the capacities, which sends Upload down its allocating path for the new buffers.
  Release();
  if (!vertices || vertexCount <= 0 || indexCount < 0 || (indexCount > 0 && !indices)) return false;
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= static_cast<std::uint32_t>(vertexCount)) return false;
  mUsage = usage;
  if (RenderDevice::IsAvailable()) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    mVertexArray = vao;
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    mVertexBuffer = buffers[0];
    mIndexBuffer = buffers[1];
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // This binding is stored in the vertex array, so Upload and Draw reach the index buffer by
    // binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
    glEnableVertexAttribArray(3);
    // The integer form hands joint numbers to the shader unconverted; glVertexAttribPointer would
    // turn them into floats.
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_SHORT, stride, reinterpret_cast<void*>(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, weights)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
  }
  return Upload(vertices, vertexCount, indices, indexCount);
}

bool MeshBuffer::Update(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount) {
  if (mUsage != BufferUsage::Dynamic || !IsCreated()) return false;
  if (!vertices || vertexCount <= 0 || indexCount < 0 || (indexCount > 0 && !indices)) return false;
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= static_cast<std::uint32_t>(vertexCount)) return false;
  return Upload(vertices, vertexCount, indices, indexCount);
}

bool MeshBuffer::Upload(const Vertex* vertices, int vertexCount, const std::uint32_t* indices, int indexCount) {
  mVertexCount = vertexCount;
  mIndexCount = indexCount;
  if (!mVertexArray) return true;
  const GLenum usage = mUsage == BufferUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  glBindVertexArray(mVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(Vertex)) * vertexCount;
  // Capacity only grows until Release: after 100 vertices, an update with 60 renews a store of 100
  // and fills 60, while 150 allocates anew and raises the capacity to 150.
  if (vertexCount > mVertexCapacity) {
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, usage);
    mVertexCapacity = vertexCount;
  } else {
    // The old contents may still be drawn from; a fresh store keeps the device from waiting.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex)) * mVertexCapacity, nullptr, usage);
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices);
  }
  // Without indices the old index store stays as it is; an mIndexCount of 0 makes Draw take the
  // vertices in order.
  if (indexCount > 0) {
    const auto indexBytes = static_cast<GLsizeiptr>(sizeof(std::uint32_t)) * indexCount;
    if (indexCount > mIndexCapacity) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, usage);
      mIndexCapacity = indexCount;
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(std::uint32_t)) * mIndexCapacity, nullptr,
                   usage);
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices);
    }
  }
  glBindVertexArray(0);
  return gl::CheckErrors("MeshBuffer::Upload");
}

void MeshBuffer::Draw(int first, int count, PrimitiveType type) const {
  if (!mVertexArray) return;
  const int total = mIndexCount > 0 ? mIndexCount : mVertexCount;
  if (first < 0 || first >= total) return;
  // Cuts the run at the end: of 36 indices, first 30 with count 12 draws 6, and a count of -1 from
  // 0 draws all 36.
  if (count < 0 || first + count > total) count = total - first;
  if (count <= 0) return;
  GLenum mode = GL_TRIANGLES;
  if (type == PrimitiveType::Lines) mode = GL_LINES;
  if (type == PrimitiveType::Points) mode = GL_POINTS;
  glBindVertexArray(mVertexArray);
  if (mIndexCount > 0) {
    glDrawElements(mode, count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
  } else {
    glDrawArrays(mode, first, count);
  }
  glBindVertexArray(0);
}

}  // namespace eng
