/*
 * Collects the vertices of many small items into one mesh per texture and refills those meshes on
 * request. Register makes or extends a batch, Update asks the visible items to write their
 * vertices one after another into the locked buffer, and Unregister takes an item out again. Items
 * are held as plain pointers, so they must stay alive while registered, whereas the batches belong
 * to the batcher until Clear deletes them. Two device callbacks free the vertex memory around a
 * reset and then allocate and refill it.
 */
#include "game/scene/mesh_batcher.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "baselib/console.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/technique.h"

namespace {

// Every callback handler of the game gets its own number.
int32_t gNextHandlerId = 0;

}  // namespace

MeshBatcher::MeshBatcher() : mHandlerId(gNextHandlerId++) {
  eng::DeviceCallbacks& callbacks = eng::GetDeviceCallbacks();
  callbacks.OnReleaseResources.Register(this);
  callbacks.OnRestoreResources.Register(this);
}

// Deregisters first, so that no device callback can reach the batcher once its batches are being
// deleted.
MeshBatcher::~MeshBatcher() {
  eng::DeviceCallbacks& callbacks = eng::GetDeviceCallbacks();
  callbacks.OnReleaseResources.Deregister(this);
  callbacks.OnRestoreResources.Deregister(this);
  Clear();
}

// One handler serves both events; the address of the sending callback tells them apart.
void MeshBatcher::OnHandleCallback(eng::CallbackData& data) {
  eng::DeviceCallbacks& callbacks = eng::GetDeviceCallbacks();
  if (data.sender == &callbacks.OnReleaseResources) {
    FreeVertexData();
  } else if (data.sender == &callbacks.OnRestoreResources) {
    RestoreVertexData();
  }
}

// The first item of a texture decides the batch's vertex layout, effect, technique parameters and
// reference object. Later items add only themselves, their value and their reference, so they must
// write vertices of that same layout. An item registered twice is drawn twice.
void MeshBatcher::Register(const MeshBatchEntry& entry) {
  if (entry.item == nullptr) return;
  auto found = mBatches.find(entry.textureName);
  if (found != mBatches.end()) {
    MeshBatch& batch = *found->second;
    batch.items.push_back(entry.item);
    batch.dataValues.push_back(entry.dataValue);
    batch.references.push_back(entry.reference);
    return;
  }
  auto batch = std::make_unique<MeshBatch>();
  entry.item->GetVertexDescriptor(batch->vertexLayout);
  batch->meshBuffer = std::make_shared<eng::VertexMeshBuffer>();
  if (!batch->meshBuffer->AllocateVertices(batch->vertexLayout, kInitialVertices))
    BLConsolePrintf("?MeshBatcher::Register: the vertex layout of \"%s\" has no positions",
                    entry.textureName.GetText());
  batch->meshBuffer->SetPrimitiveCount(-1);
  const char* parameters = entry.item->GetTechniqueParameters();
  batch->meshBuffer->SetDefaultTechnique(
      eng::Techniques().CreateTechnique(entry.effectName.GetText(), parameters != nullptr ? parameters : ""));
  // The buffer's address makes the name distinct among live batches even where a long texture name
  // is cut at the array's end.
  char name[512];
  std::snprintf(name, sizeof(name), "<%s_mesh_%p>", entry.textureName.GetText(),
                static_cast<void*>(batch->meshBuffer.get()));
  batch->meshBuffer->SetName(name);
  const BLString textureFile = BLString("base:Textures/") + entry.textureName;
  batch->meshBuffer->SetChannelTexture(0, eng::LoadTexture2D(textureFile.GetText()));
  batch->meshBuffer->SetChannelTexture(1, eng::GetNeutralNormalTexture());
  batch->meshObject = std::make_unique<eng::MeshBufferObject>(batch->meshBuffer, eng::Vec3{0.0f, 0.0f, 0.0f});
  batch->meshObject->SetVisibleBitmask(0xFFFFFFFFu);
  batch->referenceObject = entry.reference;
  batch->items.push_back(entry.item);
  batch->dataValues.push_back(entry.dataValue);
  batch->references.push_back(entry.reference);
  // The map holds plain pointers, so ownership passes to it here and ends with the delete in
  // Clear. The lookup above found no such key, so the insertion cannot be refused.
  mBatches.emplace(entry.textureName, batch.release());
}

// Removes one registration, the first that matches the item; the value and reference in the entry
// are not compared.
void MeshBatcher::Unregister(const MeshBatchEntry& entry) {
  auto found = mBatches.find(entry.textureName);
  if (found == mBatches.end()) return;
  MeshBatch& batch = *found->second;
  auto item = std::find(batch.items.begin(), batch.items.end(), entry.item);
  if (item == batch.items.end()) return;
  // The index is taken before the erase, which invalidates the iterator. The three vectors run in
  // parallel, so the same position must leave all of them.
  const auto at = item - batch.items.begin();
  batch.items.erase(item);
  batch.dataValues.erase(batch.dataValues.begin() + at);
  batch.references.erase(batch.references.begin() + at);
}

void MeshBatcher::Update() {
  if (!mEnabled) return;
  for (auto& [name, batch] : mBatches) UpdateBatch(*batch);
}

// Works in two passes: the first gathers the visible items and adds up the vertices they announce,
// the second lets them write. The buffer has to be grown between the two, before it is locked.
void MeshBatcher::UpdateBatch(MeshBatch& batch) {
  eng::VertexMeshBuffer& mesh = *batch.meshBuffer;
  batch.visible.clear();
  int needed = 0;
  for (std::size_t i = 0; i < batch.items.size(); ++i) {
    MeshBatchItem* item = batch.items[i];
    if (!item->IsVisible()) continue;
    batch.visible.push_back({item, batch.references[i], batch.dataValues[i]});
    needed += std::max(0, item->GetVertexCount(batch.referenceObject));
  }
  // Doubling leaves room for growth: when 18000 vertices are needed and 16000 fit, room for 36000
  // is requested. The buffer is not shrunk here when fewer are needed later.
  if (mesh.GetVertexCount() < needed) mesh.AllocateVertices(batch.vertexLayout, needed * 2);

  std::uint8_t* write = mesh.LockVertices();
  const int stride = batch.vertexLayout.stride;
  // Read back from the mesh rather than taken from the request, so the room given to items follows
  // what the buffer reports.
  const int capacity = mesh.GetVertexCount();
  int written = 0;
  int primitives = 0;
  if (write != nullptr) {
    for (const MeshBatch::Visible& visible : batch.visible) {
      // Each item gets the room that is left; one that answers more than that, or more than it
      // announced, has written past its share: the batch stops there.
      const int room = capacity - written;
      const int announced = visible.item->GetVertexCount(batch.referenceObject);
      int itemPrimitives = 0;
      const int count = visible.item->WriteVertices(write, room, visible.reference, visible.dataValue, itemPrimitives);
      // The rejected item is not counted. Items before it are still drawn, those after it are
      // missing from this refill.
      if (count < 0 || count > room || count > announced) {
        assert(false && "a batched item wrote more vertices than it announced");
        BLConsolePrintf("?MeshBatcher::Update: an item of %s wrote %d vertices, announced %d, room %d",
                        mesh.GetName().c_str(), count, announced, room);
        break;
      }
      write += static_cast<std::ptrdiff_t>(count) * stride;
      written += count;
      primitives += itemPrimitives;
    }
  }
  mesh.UnlockVertices();
  // Never more triangles than were written.
  mesh.SetPrimitiveCount(std::min(primitives, written / 3));

  if (!batch.visible.empty() && !batch.items.empty()) {
    // Render order and sort key come from the first registered item, even when that one is hidden
    // and others are visible.
    MeshBatchItem* first = batch.items.front();
    batch.meshObject->SetVisibleBitmask(0xFFFFFFFFu);
    batch.meshObject->SetOrder(first->GetRenderOrder(), first->GetSortKey());
    first->OnBatchUpdated();
  } else {
    batch.meshObject->SetVisibleBitmask(0u);
  }
}

void MeshBatcher::Clear() {
  for (auto& [name, batch] : mBatches) delete batch;
  mBatches.clear();
}

// The capacity must be noted before the vertices are freed, since RestoreVertexData allocates by
// it.
void MeshBatcher::FreeVertexData() {
  for (auto& [name, batch] : mBatches) {
    batch->rememberedCapacity = batch->meshBuffer->GetVertexCount();
    batch->meshBuffer->FreeVertices();
  }
}

// Vertex contents are lost with the buffers, so a refill follows. While the batcher is disabled
// Update returns at once and the buffers stay unfilled until a later Update.
void MeshBatcher::RestoreVertexData() {
  for (auto& [name, batch] : mBatches) batch->meshBuffer->AllocateVertices(batch->vertexLayout, batch->rememberedCapacity);
  Update();
}

// The batch stays owned by the batcher; the pointer is valid until Clear.
const MeshBatch* MeshBatcher::FindBatch(const char* textureName) const {
  auto found = mBatches.find(BLString(textureName));
  return found != mBatches.end() ? found->second : nullptr;
}
