/*
 * Holds vertex and index data that callers edit in memory, and the list of placed objects that
 * show it. Unlocking after an edit, or allocating anew, raises mRevision; BindForDrawing compares
 * it with mDeviceRevision and copies to the device only when they differ, after which IssueDraw
 * may run. Objects enter their list on construction and leave it on destruction. Collect turns the
 * list into a filtered, sorted draw order, which DrawMeshObjects feeds to a drawer, such as the
 * recording one that makes no device calls.
 */
#include "engine/render/mesh_objects.h"

#include <algorithm>
#include <cstring>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// VertexMeshBuffer

VertexMeshBuffer::VertexMeshBuffer(std::string name) : mName(std::move(name)) {}

VertexMeshBuffer::~VertexMeshBuffer() { ReleaseDevice(); }

// A count of 0 is accepted and leaves an empty store, which LockVertices answers with null.
// Earlier contents are lost: the bytes start at zero.
bool VertexMeshBuffer::AllocateVertices(const VertexDescriptor& layout, int count) {
  if (count < 0 || layout.stride <= 0 || layout.positionOffset < 0) return false;
  mLayout = layout;
  mBytes.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(layout.stride), 0);
  mCapacity = count;
  mLocked = false;
  ++mAllocations;
  ++mRevision;
  return true;
}

void VertexMeshBuffer::FreeVertices() {
  ReleaseDevice();
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<std::uint8_t>().swap(mBytes);
  mCapacity = 0;
  mLocked = false;
  ++mRevision;
}

// The pointer holds until the next allocation or FreeVertices. What is written through it is sure
// to reach the device only after UnlockVertices has raised the revision.
std::uint8_t* VertexMeshBuffer::LockVertices() {
  if (mBytes.empty()) return nullptr;
  mLocked = true;
  return mBytes.data();
}

void VertexMeshBuffer::UnlockVertices() {
  mLocked = false;
  ++mRevision;
}

bool VertexMeshBuffer::AllocateIndices(int count) {
  if (count < 0) return false;
  if (count == 0) {
    std::vector<std::uint16_t>().swap(mIndices);
  } else {
    mIndices.assign(static_cast<std::size_t>(count), 0);
  }
  ++mAllocations;
  ++mRevision;
  return true;
}

std::uint16_t* VertexMeshBuffer::LockIndices() { return mIndices.empty() ? nullptr : mIndices.data(); }

void VertexMeshBuffer::UnlockIndices() { ++mRevision; }

// Leftover elements are dropped: 10 make 3 triangles as a list and 8 as a strip. A negative
// mPrimitiveCount asks for all; a larger one than the data holds is cut, so 5 asked of 3 gives 3.
int VertexMeshBuffer::GetDrawnPrimitiveCount() const {
  const int elements = mIndices.empty() ? mCapacity : static_cast<int>(mIndices.size());
  const int all = mTopology == MeshTopology::TriangleStrip ? std::max(0, elements - 2) : elements / 3;
  return mPrimitiveCount < 0 ? all : std::min(mPrimitiveCount, all);
}

// Turns triangles back into elements: 8 of a strip need 10, 3 of a list need 9. None gives 0,
// where the strip formula alone would give 2.
int VertexMeshBuffer::GetDrawnElementCount() const {
  const int primitives = GetDrawnPrimitiveCount();
  if (primitives <= 0) return 0;
  return mTopology == MeshTopology::TriangleStrip ? primitives + 2 : primitives * 3;
}

void VertexMeshBuffer::SetChannelTexture(int channel, std::shared_ptr<Texture> texture) {
  if (channel < 0 || channel >= kTextureChannels) return;
  mTextures[channel] = std::move(texture);
}

std::shared_ptr<Texture> VertexMeshBuffer::GetChannelTexture(int channel) const {
  if (channel < 0 || channel >= kTextureChannels) return nullptr;
  return mTextures[channel];
}

bool VertexMeshBuffer::BindForDrawing() {
  if (!RenderDevice::IsAvailable() || mCapacity <= 0) return false;
  if (!mVertexArray) {
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    mVertexArray = vao;
    mVertexBuffer = vbo;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = mLayout.stride;
    auto at = [](int offset) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)); };
    // The renderer's attribute places: position 0, normal 1, texture coordinates 2, colour 5.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(mLayout.positionOffset));
    if (mLayout.normalOffset >= 0) {
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(mLayout.normalOffset));
    }
    if (mLayout.texCoordOffset >= 0) {
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(mLayout.texCoordOffset));
    }
    // Without colours attribute 5 stays disabled and reads the constant set at the end of this
    // method. That constant belongs to the context and not to the vertex array, so it is set at
    // every bind.
    if (mLayout.colorOffset >= 0) {
      glEnableVertexAttribArray(5);
      glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(mLayout.colorOffset));
    }
    // Makes the revisions differ, so the new, still empty buffer is filled below.
    mDeviceRevision = mRevision - 1;
  } else {
    glBindVertexArray(mVertexArray);
    // The vertex array does not remember this binding, and the upload below writes to whatever is
    // bound here.
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  }
  if (mDeviceRevision != mRevision) {
    // Only the triangles drawn are copied (every vertex of an indexed buffer); the store keeps
    // the room's size.
    const int vertices = mIndices.empty() ? GetDrawnElementCount() : mCapacity;
    const auto used = static_cast<GLsizeiptr>(vertices) * mLayout.stride;
    // A fresh store each time: the old contents may still be drawn from, and the device need
    // not wait for that.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mBytes.size()), nullptr, GL_DYNAMIC_DRAW);
    if (used > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, used, mBytes.data());
    if (!mIndices.empty()) {
      if (!mIndexBuffer) {
        GLuint ibo = 0;
        glGenBuffers(1, &ibo);
        mIndexBuffer = ibo;
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mIndices.size() * sizeof(std::uint16_t)),
                   mIndices.data(), GL_DYNAMIC_DRAW);
    }
    mDeviceRevision = mRevision;
  }
  // Layouts without colours draw white.
  if (mLayout.colorOffset < 0) glVertexAttrib4f(5, 1.0f, 1.0f, 1.0f, 1.0f);
  return gl::CheckErrors("VertexMeshBuffer::BindForDrawing");
}

// Needs a successful BindForDrawing first and leaves the vertex array bound, so several passes can
// draw after one bind.
void VertexMeshBuffer::IssueDraw() const {
  const GLenum mode = mTopology == MeshTopology::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  const GLsizei count = GetDrawnElementCount();
  if (count <= 0) return;
  if (mIndices.empty()) {
    glDrawArrays(mode, 0, count);
  } else {
    // The element buffer belongs to the vertex array bound for drawing.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
  }
}

void VertexMeshBuffer::ReleaseDevice() {
  if (RenderDevice::IsAvailable()) {
    GLuint vao = mVertexArray, vbo = mVertexBuffer, ibo = mIndexBuffer;
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
  }
  // A zero vertex array makes the next BindForDrawing build and fill everything again from the
  // bytes in memory.
  mVertexArray = 0;
  mVertexBuffer = 0;
  mIndexBuffer = 0;
}

// ---------------------------------------------------------------------------------------------
// Objects and their list

MeshBufferObject::MeshBufferObject(std::shared_ptr<VertexMeshBuffer> mesh, const Vec3& position)
    : MeshBufferObject(std::move(mesh), position, GetMeshObjects()) {}

MeshBufferObject::MeshBufferObject(std::shared_ptr<VertexMeshBuffer> mesh, const Vec3& position,
                                   MeshObjectList& list)
    : mMesh(std::move(mesh)), mPosition(position), mList(list) {
  // The list keeps a bare pointer, so it must outlive the object, whose destructor takes the
  // pointer out again.
  mList.Add(this);
}

MeshBufferObject::~MeshBufferObject() { mList.Remove(this); }

void MeshObjectList::Add(MeshBufferObject* object) {
  if (object != nullptr && std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end())
    mObjects.push_back(object);
}

void MeshObjectList::Remove(const MeshBufferObject* object) { std::erase(mObjects, object); }

void MeshObjectList::Collect(std::uint32_t mask, int lowest, int highest,
                             std::vector<const MeshBufferObject*>& out) const {
  out.clear();
  for (const MeshBufferObject* object : mObjects) {
    if ((object->GetVisibleBitmask() & mask) == 0) continue;
    if (object->GetOrder() < lowest || object->GetOrder() >= highest) continue;
    const VertexMeshBuffer* mesh = object->GetMesh().get();
    // Drawers may therefore use GetMesh() without a null check.
    if (mesh == nullptr || mesh->GetDrawnPrimitiveCount() <= 0) continue;
    out.push_back(object);
  }
  // Stable, so objects equal in both values keep the order they were added in. Order and key pairs
  // (1, 5), (0, 9), (1, 2) come out as (0, 9), (1, 2), (1, 5).
  std::stable_sort(out.begin(), out.end(), [](const MeshBufferObject* a, const MeshBufferObject* b) {
    if (a->GetOrder() != b->GetOrder()) return a->GetOrder() < b->GetOrder();
    return a->GetSortKey() < b->GetSortKey();
  });
}

MeshObjectList& GetMeshObjects() {
  static MeshObjectList list;
  return list;
}

std::shared_ptr<Texture> GetNeutralNormalTexture() {
  // A weak pointer shares the texture without keeping it alive; once its last user lets go, the
  // next call makes another.
  static std::weak_ptr<Texture> kept;
  std::shared_ptr<Texture> texture = kept.lock();
  // Made again when the device came or went since (its object belongs to one device).
  static bool madeWithDevice = false;
  if (!texture || madeWithDevice != RenderDevice::IsAvailable()) {
    texture = std::make_shared<Texture>("neutral normal");
    // With the usual decoding 2c - 1 this is nearly (0, 0, 1), a normal that does not tilt the
    // surface.
    const std::uint8_t texel[4] = {128, 128, 255, 255};
    texture->Create2D(1, 1, TextureFormat::RGBA8, texel);
    kept = texture;
    madeWithDevice = RenderDevice::IsAvailable();
  }
  return texture;
}

int DrawMeshObjects(const MeshObjectList& list, MeshObjectDrawer& drawer, std::uint32_t mask, int lowest,
                    int highest, std::vector<const MeshBufferObject*>& scratch) {
  list.Collect(mask, lowest, highest, scratch);
  for (const MeshBufferObject* object : scratch) drawer.Draw(*object);
  return static_cast<int>(scratch.size());
}

void RecordingMeshDrawer::Draw(const MeshBufferObject& object) {
  const VertexMeshBuffer& mesh = *object.GetMesh();
  Record record;
  record.mesh = mesh.GetName();
  if (const std::shared_ptr<Texture> texture = mesh.GetChannelTexture(0)) record.texture = texture->GetName();
  if (const std::shared_ptr<Technique>& technique = mesh.GetDefaultTechnique()) record.technique = technique->GetName();
  record.primitives = mesh.GetDrawnPrimitiveCount();
  record.order = object.GetOrder();
  record.sortKey = object.GetSortKey();
  // Indices may name any vertex, so an indexed mesh has its vertices copied whole; otherwise only
  // the drawn ones are, 9 for 3 triangles of a list.
  const std::size_t vertices = static_cast<std::size_t>(
      mesh.GetIndexCount() > 0 ? mesh.GetVertexCount() : mesh.GetDrawnElementCount());
  const std::size_t bytes = vertices * static_cast<std::size_t>(mesh.GetDescriptor().stride);
  if (const std::uint8_t* data = mesh.GetVertexBytes()) record.vertices.assign(data, data + bytes);
  if (const std::uint16_t* indices = mesh.GetIndices())
    record.indices.assign(indices, indices + mesh.GetDrawnElementCount());
  draws.push_back(std::move(record));
}

}  // namespace eng
