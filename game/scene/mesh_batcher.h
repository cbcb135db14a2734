// The mesh batcher: small meshes drawn every frame (ground marks, selection highlight icons)
// collected into one engine mesh per texture. Every item registered under a texture name (case
// ignored) lands in that texture's batch; once per frame the batch's vertices are refilled from
// its visible items, so a texture costs one draw whatever the number of items.
//
// The scene owns one (EScene::mMeshBatcher): made with the scene, its batches released by the
// scene's Clear, refilled by the scene's visual step. Items belong to their owners, which
// unregister them before they go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/stringless.h"
#include "engine/callback.h"
#include "engine/render/mesh_objects.h"

namespace eng {
class Technique;
}

// What the batcher asks of every batched item.
class MeshBatchItem {
 public:
  virtual ~MeshBatchItem() = default;
  // Writes the item's vertices at `destination`, at most `room` of them, and answers how many
  // it wrote; `primitiveCount` gets the number of triangles. An item that has not room for all
  // of its vertices writes none.
  virtual int WriteVertices(std::uint8_t* destination, int room, void* reference, int32_t dataValue,
                            int& primitiveCount) = 0;
  virtual bool IsVisible() = 0;
  virtual void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const = 0;
  virtual int32_t GetRenderOrder() const = 0;
  virtual int32_t GetSortKey() const = 0;
  // Called on a batch's first item after each refill; the answer is not used.
  virtual bool OnBatchUpdated() = 0;
  // Parameter text of the batch's technique, or null.
  virtual const char* GetTechniqueParameters() const = 0;
  // The vertices WriteVertices will write (6 for a quad of two triangles).
  virtual int GetVertexCount(void* reference) const = 0;
};

// A registration: the item, the texture (a file name under "base:Textures/"), the shader effect
// the texture's batch is drawn with, and a reference and a value that only the item reads.
struct MeshBatchEntry {
  MeshBatchItem* item = nullptr;
  BLString textureName;
  BLString effectName;
  void* reference = nullptr;
  int32_t dataValue = -1;
};

// The items of one texture and the engine mesh they are drawn from.
struct MeshBatch {
  std::vector<MeshBatchItem*> items;  // in registration order
  std::shared_ptr<eng::VertexMeshBuffer> meshBuffer;
  std::unique_ptr<eng::MeshBufferObject> meshObject;  // at the origin
  eng::VertexDescriptor vertexLayout;                 // the first item's
  void* referenceObject = nullptr;                    // the first registration's
  int32_t rememberedCapacity = 0;                     // while device resources are released
  std::vector<int32_t> dataValues;                    // per item
  std::vector<void*> references;                      // per item

  // The refill's visible items, kept so that a steady frame allocates nothing.
  struct Visible {
    MeshBatchItem* item;
    void* reference;
    int32_t dataValue;
  };
  std::vector<Visible> visible;
};

class MeshBatcher final : public eng::CallbackHandler {
 public:
  static constexpr int kInitialVertices = 16000;

  // Empty and disabled; listens to the engine's notifications around a renderer reset.
  MeshBatcher();
  // Stops listening; the batches are freed by Clear, which runs here too.
  ~MeshBatcher() override;
  MeshBatcher(const MeshBatcher&) = delete;
  MeshBatcher& operator=(const MeshBatcher&) = delete;

  void OnHandleCallback(eng::CallbackData& data) override;

  // Update does nothing while disabled; the loading screen and the editor's start-up enable it.
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }

  // Adds the entry's item to the batch of its texture, making the batch on the first
  // registration of a texture. Nothing for an entry without an item.
  void Register(const MeshBatchEntry& entry);
  // Takes the item (with its value and reference) out of its texture's batch. An unknown
  // texture or item changes nothing; an emptied batch stays.
  void Unregister(const MeshBatchEntry& entry);
  // Refills every batch from its visible items.
  void Update();
  // Destroys every batch.
  void Clear();
  // Before the device's resources go: every batch remembers its room and frees its vertices.
  void FreeVertexData();
  // After the renderer is back: every batch gets its remembered room again, then a refill.
  void RestoreVertexData();

  int GetBatchCount() const { return static_cast<int>(mBatches.size()); }
  // The batch of the texture name (case ignored), or null.
  const MeshBatch* FindBatch(const char* textureName) const;
  const std::map<BLString, MeshBatch*, BLStringLess>& GetBatches() const { return mBatches; }

 private:
  void UpdateBatch(MeshBatch& batch);

  std::map<BLString, MeshBatch*, BLStringLess> mBatches;
  int32_t mHandlerId;
  bool mEnabled = false;
};
