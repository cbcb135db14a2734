// Mesh buffers whose vertices are bytes in a layout the owner describes, and the mesh-buffer
// objects that place them in the world. The owner fills the vertices itself (lock, write,
// unlock, primitive count) as often as it likes; a drawer copies them to the device when they
// changed and draws each visible object with the buffer's technique and textures.
//
// Objects draw in order of (render order, sort key). A render order below kScreenRenderOrder
// draws in the 3D view, over the lit scene and tested against its depth; from kScreenRenderOrder
// on (the overlay hook's 0x800000 for instance) the positions are already in clip space and the
// object draws over the finished picture, before the GUI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"

namespace eng {

class Technique;
class Texture;

inline constexpr int kScreenRenderOrder = static_cast<int>(kRenderHookPresent);

// The visibility bit of objects handed to the deferred renderer's collection: the world pass
// draws them beside those of the main view's bit 0.
inline constexpr std::uint32_t kDeferredCollectionBit = 1u << 28;
// Whether a deferred renderer's world pass collects mesh objects (a world mesh-object pass is
// attached to a renderer with a device).
bool HasDeferredMeshCollection();

// Where the components of a vertex sit in its bytes (byte offsets, -1 when absent).
struct VertexDescriptor {
  int stride = 0;
  int positionOffset = -1;  // three floats
  int colorOffset = -1;     // four bytes: red, green, blue, alpha
  int normalOffset = -1;    // three floats
  int texCoordOffset = -1;  // two floats
  bool operator==(const VertexDescriptor&) const = default;
};

// How the vertices (or the indices, when the buffer has any) make triangles.
enum class MeshTopology { Triangles, TriangleStrip };

// Triangle lists or strips of vertices in a described layout, optionally drawn through 16-bit
// indices, kept in memory and copied to the device by the drawer whenever they were unlocked
// since its last copy.
class VertexMeshBuffer {
 public:
  static constexpr int kTextureChannels = 2;

  explicit VertexMeshBuffer(std::string name = {});
  ~VertexMeshBuffer();
  VertexMeshBuffer(const VertexMeshBuffer&) = delete;
  VertexMeshBuffer& operator=(const VertexMeshBuffer&) = delete;

  // Room for `count` vertices in the layout (zeroed); what was there goes. False (nothing
  // changed) for a negative count, a stride below 1 or a layout without positions.
  bool AllocateVertices(const VertexDescriptor& layout, int count);
  // Frees the vertices here and on the device; the layout stays.
  void FreeVertices();
  // The number of vertices there is room for.
  int GetVertexCount() const { return mCapacity; }
  const VertexDescriptor& GetDescriptor() const { return mLayout; }
  // How many times vertices were allocated (a steady owner allocates nothing per frame).
  int GetAllocationCount() const { return mAllocations; }

  // All vertices for writing (null when there is no room); UnlockVertices marks them changed.
  std::uint8_t* LockVertices();
  void UnlockVertices();
  bool IsLocked() const { return mLocked; }
  const std::uint8_t* GetVertexBytes() const { return mBytes.empty() ? nullptr : mBytes.data(); }
  // Rises at every unlock and allocation.
  std::uint64_t GetRevision() const { return mRevision; }

  // Room for `count` 16-bit indices (zeroed); 0 frees them and the buffer draws its vertices in
  // order again. False (nothing changed) for a negative count.
  bool AllocateIndices(int count);
  int GetIndexCount() const { return static_cast<int>(mIndices.size()); }
  // All indices for writing (null when there are none); UnlockIndices marks them changed.
  std::uint16_t* LockIndices();
  void UnlockIndices();
  const std::uint16_t* GetIndices() const { return mIndices.empty() ? nullptr : mIndices.data(); }

  // Triangles (the default) or one triangle strip.
  void SetTopology(MeshTopology topology) {
    mTopology = topology;
    ++mRevision;
  }
  MeshTopology GetTopology() const { return mTopology; }

  // Triangles to draw; -1 draws every vertex (or index) there is room for.
  void SetPrimitiveCount(int count) { mPrimitiveCount = count; }
  int GetPrimitiveCount() const { return mPrimitiveCount; }
  // The triangles a draw covers: the primitive count, within the room (a strip of n elements
  // makes n - 2 triangles).
  int GetDrawnPrimitiveCount() const;
  // The vertices (or indices) a draw reads: 3 per triangle, a strip's triangles + 2.
  int GetDrawnElementCount() const;

  void SetDefaultTechnique(std::shared_ptr<Technique> technique) { mTechnique = std::move(technique); }
  const std::shared_ptr<Technique>& GetDefaultTechnique() const { return mTechnique; }
  // Textures by channel (0 the picture, 1 the normal map); other channels are ignored.
  void SetChannelTexture(int channel, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetChannelTexture(int channel) const;

  void SetName(std::string name) { mName = std::move(name); }
  const std::string& GetName() const { return mName; }

  // Device side (the drawer's): copies the vertices when they changed since the last copy and
  // binds them for drawing. False without the device or without vertices.
  bool BindForDrawing();
  // Device side: issues the draw of the bound buffer (its topology, through its indices when it
  // has any).
  void IssueDraw() const;

 private:
  void ReleaseDevice();

  std::string mName;
  VertexDescriptor mLayout;
  std::vector<std::uint8_t> mBytes;
  std::vector<std::uint16_t> mIndices;
  MeshTopology mTopology = MeshTopology::Triangles;
  int mCapacity = 0;
  int mPrimitiveCount = -1;
  int mAllocations = 0;
  bool mLocked = false;
  std::uint64_t mRevision = 0;
  std::shared_ptr<Technique> mTechnique;
  std::shared_ptr<Texture> mTextures[kTextureChannels];
  // The device copy.
  unsigned mVertexArray = 0;
  unsigned mVertexBuffer = 0;
  unsigned mIndexBuffer = 0;
  std::uint64_t mDeviceRevision = 0;
};

class MeshObjectList;

// A mesh buffer placed in the world. It joins the list when made and leaves it when destroyed.
class MeshBufferObject {
 public:
  MeshBufferObject(std::shared_ptr<VertexMeshBuffer> mesh, const Vec3& position);
  MeshBufferObject(std::shared_ptr<VertexMeshBuffer> mesh, const Vec3& position, MeshObjectList& list);
  ~MeshBufferObject();
  MeshBufferObject(const MeshBufferObject&) = delete;
  MeshBufferObject& operator=(const MeshBufferObject&) = delete;

  const std::shared_ptr<VertexMeshBuffer>& GetMesh() const { return mMesh; }
  void SetPosition(const Vec3& position) { mPosition = position; }
  const Vec3& GetPosition() const { return mPosition; }
  // The turn of the mesh about its position (identity at first).
  void SetRotation(const Mat3& rotation) { mRotation = rotation; }
  const Mat3& GetRotation() const { return mRotation; }
  // Bit 0 is the main view; 0 hides the object.
  void SetVisibleBitmask(std::uint32_t mask) { mVisibleMask = mask; }
  std::uint32_t GetVisibleBitmask() const { return mVisibleMask; }
  void SetOrder(int order, int sortKey) {
    mOrder = order;
    mSortKey = sortKey;
  }
  int GetOrder() const { return mOrder; }
  int GetSortKey() const { return mSortKey; }

 private:
  std::shared_ptr<VertexMeshBuffer> mMesh;
  Vec3 mPosition;
  Mat3 mRotation;
  std::uint32_t mVisibleMask = 0xFFFFFFFFu;
  int mOrder = 0;
  int mSortKey = 0;
  MeshObjectList& mList;
};

class MeshObjectList {
 public:
  void Add(MeshBufferObject* object);
  void Remove(const MeshBufferObject* object);
  int GetCount() const { return static_cast<int>(mObjects.size()); }
  // The objects that `mask` shows with triangles to draw and lowest <= order < highest, in order
  // of (render order, sort key), those of equal keys as they joined. `out` is cleared first.
  void Collect(std::uint32_t mask, int lowest, int highest, std::vector<const MeshBufferObject*>& out) const;

 private:
  std::vector<MeshBufferObject*> mObjects;
};

// The engine's list, which the renderer's mesh passes draw.
MeshObjectList& GetMeshObjects();

// The 1 x 1 normal map that leaves normals as they are (x 0.5, y 0.5, z 1 encoded).
std::shared_ptr<Texture> GetNeutralNormalTexture();

// Draws one object; the device back end and the tests' recording back end implement it.
class MeshObjectDrawer {
 public:
  virtual ~MeshObjectDrawer() = default;
  virtual void Draw(const MeshBufferObject& object) = 0;
};

// Draws what Collect gives, in its order; answers how many objects were drawn.
int DrawMeshObjects(const MeshObjectList& list, MeshObjectDrawer& drawer, std::uint32_t mask, int lowest,
                    int highest, std::vector<const MeshBufferObject*>& scratch);

// Keeps what would have been drawn, one record per draw.
class RecordingMeshDrawer final : public MeshObjectDrawer {
 public:
  struct Record {
    std::string mesh;
    std::string texture;    // channel 0's name, "" without one
    std::string technique;  // "" without one
    int primitives = 0;
    int order = 0;
    int sortKey = 0;
    std::vector<std::uint8_t> vertices;  // the bytes of the drawn vertices (all of an indexed buffer)
    std::vector<std::uint16_t> indices;  // the drawn indices of an indexed buffer
  };
  void Draw(const MeshBufferObject& object) override;
  std::vector<Record> draws;
};

}  // namespace eng
