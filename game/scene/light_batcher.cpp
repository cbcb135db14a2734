// The light batcher: registrations per texture and the per-frame vertex fill.
#include "game/scene/light_batcher.h"

#include <algorithm>

#include "baselib/codepage.h"

namespace {

// Groups light pieces into one batch per texture, matching names without regard to case, and
// refills the batches' vertices on each build. Clients register pieces through Add; Build then
// asks each client for visibility and size, makes room, and has it write its vertices directly
// into the batch's buffer. Batches hold plain pointers to their clients, so a client must be
// removed before it is destroyed. A batch lives only as long as it has entries.
bool SameName(const BLString& a, const char* b) { return BLAnsiCompareNoCase(a.GetText(), b) == 0; }

}  // namespace

// The first registration for a texture fixes the batch's effect and sort order; later ones only
// append an entry. Duplicates are kept, so a piece added twice is filled twice.
void LightBatcher::Add(LightBatchClient* light, const char* texture, const char* effect, int kind, int index) {
  if (light == nullptr || texture == nullptr) return;
  auto it = std::find_if(mBatches.begin(), mBatches.end(), [&](const Batch& b) { return SameName(b.texture, texture); });
  if (it == mBatches.end()) {
    Batch batch;
    batch.texture = texture;
    batch.effect = effect != nullptr ? effect : "";
    batch.sortOrder = light->GetSortOrder();
    batch.vertices.resize(kInitialVertices);
    mBatches.push_back(std::move(batch));
    it = mBatches.end() - 1;
  }
  it->entries.push_back({light, kind, index});
}

// Takes out only the light's first entry under this texture, whatever its kind: a light with three
// entries there needs three calls, or RemoveAll.
void LightBatcher::Remove(LightBatchClient* light, const char* texture) {
  if (texture == nullptr) return;
  for (auto batch = mBatches.begin(); batch != mBatches.end(); ++batch) {
    if (!SameName(batch->texture, texture)) continue;
    auto entry = std::find_if(batch->entries.begin(), batch->entries.end(),
                              [&](const Entry& e) { return e.light == light; });
    if (entry == batch->entries.end()) return;
    batch->entries.erase(entry);
    if (batch->entries.empty()) mBatches.erase(batch);
    return;
  }
}

void LightBatcher::RemoveAll(LightBatchClient* light) {
  for (Batch& batch : mBatches)
    std::erase_if(batch.entries, [&](const Entry& e) { return e.light == light; });
  std::erase_if(mBatches, [](const Batch& b) { return b.entries.empty(); });
}

// The pointer goes stale once a batch is added or removed.
const LightBatcher::Batch* LightBatcher::FindBatch(const char* texture) const {
  for (const Batch& batch : mBatches)
    if (SameName(batch.texture, texture)) return &batch;
  return nullptr;
}

int LightBatcher::CountEntries(const LightBatchClient* light, const char* texture) const {
  const Batch* batch = FindBatch(texture);
  if (batch == nullptr) return 0;
  return static_cast<int>(std::count_if(batch->entries.begin(), batch->entries.end(),
                                        [&](const Entry& e) { return e.light == light; }));
}

void LightBatcher::Build() {
  for (Batch& batch : mBatches) BuildBatch(batch);
}

void LightBatcher::BuildBatch(Batch& batch) {
  // One visibility answer per light and frame: the fill below trusts the sum it was sized by.
  thread_local std::vector<const Entry*> visible;
  visible.clear();
  int needed = 0;
  const LightBatchClient* polygonsCounted = nullptr;
  for (const Entry& entry : batch.entries) {
    if (!entry.light->IsVisible()) continue;
    const int count = entry.light->GetVertexCount(entry.kind);
    if (count <= 0) continue;
    // Points into the entry list, so clients must not register or unregister pieces during the
    // build.
    visible.push_back(&entry);
    // A light's polygon count covers all its polygons together, and a light registers its
    // polygons one after the other: counting it once per run keeps the room linear in the
    // polygons instead of growing with their square.
    if (entry.kind == LPK_POLYGON) {
      if (polygonsCounted == entry.light) continue;
      polygonsCounted = entry.light;
    } else {
      polygonsCounted = nullptr;
    }
    needed += count;
  }
  // Doubling leaves slack against frequent regrowth: a need of 600 in a smaller buffer gives 1200.
  // It must precede the fill, which writes through raw pointers.
  if (static_cast<int>(batch.vertices.size()) < needed) batch.vertices.resize(static_cast<size_t>(needed) * 2);
  int filled = 0;
  int primitives = 0;
  for (const Entry* entry : visible) {
    int entryPrimitives = 0;
    filled += entry->light->FillGeometry(batch.vertices.data() + filled, entry->kind, entry->index, entryPrimitives);
    primitives += entryPrimitives;
  }
  // Counts what was actually written, which may be less than the room reserved.
  batch.vertexCount = filled;
  batch.primitiveCount = primitives;
  for (const Entry* entry : visible) entry->light->OnBatchBuilt();
}
