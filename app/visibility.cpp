/*
 * Decides what is drawn, by camera frustum and by occlusion queries. A collector walks the render
 * world, lists what passes its tests and marks the same items in bit sets, which the Is…Visible
 * methods read by element index. The factory makes a full collector for the main view and an
 * entities-only one for shadows. Separately, the occlusion table lets owners ask about a box; each
 * frame needs the calls to Test first, then IssueQueries, then FetchResults, and answers come from
 * queries of earlier frames.
 */
#include "app/visibility.h"

#include <algorithm>

#include "engine/render/light.h"
#include "engine/render/model_entity.h"
#include "engine/render/occlusion.h"

// ---- bit sets ---------------------------------------------------------------------------------

VisibilityBitSet::VisibilityBitSet() : mBytes(1, 0) {}

// Never shrinks, and new bytes start at zero while old bits stay, so a fresh pass needs ClearAll
// too. A count of 17 gives 17 / 8 + 1 = 3 bytes.
void VisibilityBitSet::Grow(int count) {
  if (count <= mCount) return;
  mCount = count;
  mLength = count / 8 + 1;
  mBytes.resize(static_cast<std::size_t>(mLength));
}

void VisibilityBitSet::ClearAll() { std::fill(mBytes.begin(), mBytes.end(), std::uint8_t{0}); }

void VisibilityBitSet::Set(int index) {
  if (index < 0 || index / 8 >= mLength) return;
  // Index 13 lands in byte 1, bit 5.
  mBytes[static_cast<std::size_t>(index / 8)] |= static_cast<std::uint8_t>(1u << (index % 8));
}

bool VisibilityBitSet::Test(int index) const {
  // An index equal to mCount still lies inside the array, because Grow adds one byte beyond count
  // / 8.
  if (index < 0 || index > mCount) return false;
  return (mBytes[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1u;
}

// ---- the collector ----------------------------------------------------------------------------

ProgramVisibilityCollector::ProgramVisibilityCollector(int kind, eng::RenderWorld& world,
                                                       std::function<bool()> worldActive)
    : mKind(kind),
      mWorld(world),
      mWorldActive(std::move(worldActive)),
      mLightStep(kind == kFull ? 256 : 1),
      mObjectStep(kind == kFull ? 1024 : 1) {
  mEntities.reserve(4096);
  mLights.reserve(kind == kFull ? 512 : 1);
  mObjects.reserve(kind == kFull ? 2048 : 1);
}

ProgramVisibilityCollector::~ProgramVisibilityCollector() = default;

template <class T>
void ProgramVisibilityCollector::Append(std::vector<T*>& list, T* item, std::size_t step) {
  // Grows by a quarter or by `step`, whichever is larger. With a step of 1024, a full list of 2048
  // asks for 3072, while one of 8192 asks for 10240.
  if (list.size() == list.capacity()) list.reserve(list.capacity() + std::max(list.capacity() / 4, step));
  list.push_back(item);
}

void ProgramVisibilityCollector::PerformVisibilityDetermination() {
  mEntities.clear();
  mLights.clear();
  mObjects.clear();
  const auto& objects = mWorld.GetVisibilityObjects();
  const auto& lights = mWorld.GetLights();
  const auto& entities = mWorld.GetEntities();
  if (mKind == kFull) {
    mObjectBits.Grow(objects.GetCount());
    mObjectBits.ClearAll();
    mLightBits.Grow(lights.GetCount());
    mLightBits.ClearAll();
  }
  mEntityBits.Grow(entities.GetCount());
  mEntityBits.ClearAll();
  // Comes after the clearing, so an inactive world leaves empty lists and every visibility
  // question answers false instead of repeating the last pass.
  if (mWorldActive && !mWorldActive()) return;

  if (mKind == kFull) {
    for (int i = 0; i < objects.GetCount(); ++i) {
      eng::VisibilityObject* object = objects.Get(i);
      if (!object || !object->IsActive() || !object->HasVisibilityData() || !(object->GetVisibilityFlags() & 1u)) continue;
      // An object without a bounding box cannot be tested against the frustum and is kept.
      if (object->HasBoundingBox() && mFrustum.IsBoxOutside(object->GetBoundingBox())) continue;
      Append(mObjects, object, mObjectStep);
      mObjectBits.Set(i);
    }
    for (int i = 0; i < lights.GetCount(); ++i) {
      eng::Light* light = lights.Get(i);
      if (!light || !light->IsEnabled()) continue;
      if (mFrustum.IsSphereOutside(light->GetPosition(), light->GetRadius())) continue;
      Append(mLights, light, mLightStep);
      mLightBits.Set(i);
    }
  }
  const std::uint32_t bit = mKind == kFull ? eng::kVisibleInMainView : eng::kVisibleInShadows;
  for (int i = 0; i < entities.GetCount(); ++i) {
    eng::ModelEntity* entity = entities.Get(i);
    if (!entity || !(entity->GetVisibleBitmask() & bit) || !entity->HasMesh()) continue;
    // An entity with the visibility test switched off is collected wherever it stands.
    if (entity->IsVisibilityTested() && mFrustum.IsBoxOutside(entity->GetWorldBoundingBox())) continue;
    Append(mEntities, entity, mEntityStep);
    mEntityBits.Set(i);
  }
}

void ProgramVisibilityCollector::PostProcess() {
  // Puts entities of the same model next to each other; the stable sort keeps their collected
  // order within a model. The bit sets go by element index and are not affected.
  std::stable_sort(mEntities.begin(), mEntities.end(),
                   [](const eng::ModelEntity* a, const eng::ModelEntity* b) { return a->GetModel() < b->GetModel(); });
}

bool ProgramVisibilityCollector::IsEntityVisible(const eng::ModelEntity& entity) const {
  // Relies on the element index being the entity's position in the world's collection, as
  // PerformVisibilityDetermination sets the bits by that position.
  return mEntityBits.Test(entity.GetElementIndex());
}

bool ProgramVisibilityCollector::IsVisibilityObjectVisible(const eng::VisibilityObject& object) const {
  // The entities-only kind never collects these objects, so it answers false.
  return mKind == kFull && mObjectBits.Test(object.GetElementIndex());
}

bool ProgramVisibilityCollector::IsLightVisible(const eng::Light& light) const {
  return mKind == kFull && mLightBits.Test(light.GetElementIndex());
}

VisibilityCollectorFactory::VisibilityCollectorFactory(eng::RenderWorld& world) : mWorld(world) {}

std::unique_ptr<eng::VisibilityCollector> VisibilityCollectorFactory::CreateMainCollector() {
  // If the object cannot be allocated the pointer is empty, so callers have to check it. The
  // collector gets its own copy of the world-active function as it is now.
  return std::unique_ptr<eng::VisibilityCollector>(
      new (std::nothrow) ProgramVisibilityCollector(ProgramVisibilityCollector::kFull, mWorld, mWorldActive));
}

std::unique_ptr<eng::VisibilityCollector> VisibilityCollectorFactory::CreateShadowCollector() {
  return std::unique_ptr<eng::VisibilityCollector>(
      new (std::nothrow) ProgramVisibilityCollector(ProgramVisibilityCollector::kEntitiesOnly, mWorld, mWorldActive));
}

// ---- occlusion tests --------------------------------------------------------------------------

bool OcclusionTestTable::Test(const void* owner, const eng::BoundingBox& box) {
  if (!owner) return false;
  // Leaves the entry without a request; unless the owner asks again in time, the next IssueQueries
  // frees it.
  if (mCamera && mCamera->valid && mCamera->frustum.IsBoxOutside(box)) return false;
  Entry* entry = nullptr;
  Entry* firstFree = nullptr;
  for (Entry& e : mEntries) {
    if (e.owner == owner) {
      entry = &e;
      break;
    }
    if (!e.owner && !firstFree) firstFree = &e;
  }
  if (!entry) {
    // With the table full, the owner counts as not hidden.
    if (!firstFree) return false;
    entry = firstFree;
    // A new owner never inherits the answer of the entry's previous owner.
    entry->visible = 0;
  }
  entry->owner = owner;
  entry->requested = 1;
  entry->box = box;
  // True means hidden. A new owner is therefore reported hidden until a query has found samples of
  // its box.
  return entry->visible == 0;
}

bool OcclusionTestTable::TestPoint(const void* owner, const eng::Vec3& point) {
  // Gives the point a box 16 units wide, since a query needs something to draw.
  const eng::Vec3 extent{8.0f, 8.0f, 8.0f};
  return Test(owner, eng::BoundingBox{point - extent, point + extent});
}

void OcclusionTestTable::FreeEntry(Entry& entry, eng::OcclusionQueryDevice* device) {
  for (unsigned& query : entry.query) {
    if (query && device) device->ReleaseQuery(query);
    query = 0;
  }
  entry.owner = nullptr;
  entry.requested = 0;
}

void OcclusionTestTable::IssueQueries(eng::OcclusionQueryDevice* device) {
  if (device) device->BeginBatch();
  // The two query slots alternate: frame 6 uses slot 0, frame 7 slot 1, so a query has one more
  // frame to finish before its slot is needed again.
  const unsigned slot = mFrame & 1u;
  for (Entry& entry : mEntries) {
    if (entry.owner && entry.requested) {
      if (!device) continue;
      // A query of two frames ago that never finished is dropped rather than waited for.
      if (entry.query[slot]) device->ReleaseQuery(entry.query[slot]);
      entry.query[slot] = device->IssueBoxQuery(entry.box);
    } else if (entry.owner) {
      // Nobody asked about this owner since the last FetchResults, so its entry becomes free for
      // others.
      FreeEntry(entry, device);
    }
  }
  if (device) device->EndBatch();
}

void OcclusionTestTable::FetchResults(eng::OcclusionQueryDevice* device) {
  const unsigned newest = mFrame & 1u;
  for (Entry& entry : mEntries) {
    if (!entry.owner || !entry.requested) continue;
    // Makes each owner ask again every frame. Fetching before issuing would wipe the requests and
    // have IssueQueries free the entries.
    entry.requested = 0;
    if (!device) continue;
    // The newest answer is preferred and the older one is a fallback. If neither is ready,
    // `visible` keeps its last value.
    for (unsigned slot : {newest, newest ^ 1u}) {
      bool anySamples = false;
      if (!entry.query[slot] || !device->PollResult(entry.query[slot], anySamples)) continue;
      entry.visible = anySamples ? 1 : 0;
      device->ReleaseQuery(entry.query[slot]);
      entry.query[slot] = 0;
      // The older query's answer is of no use once the newer one is known.
      unsigned& older = entry.query[newest ^ 1u];
      if (slot == newest && older) {
        device->ReleaseQuery(older);
        older = 0;
      }
      break;
    }
  }
  // Advanced last, because issuing and fetching of one frame must agree on the slot.
  ++mFrame;
}

void OcclusionTestTable::ReleaseQueries(eng::OcclusionQueryDevice* device) {
  // Owners are dropped along with their queries, so each starts as new at its next Test.
  for (Entry& entry : mEntries) FreeEntry(entry, device);
}

int OcclusionTestTable::GetUsedCount() const {
  int used = 0;
  for (const Entry& entry : mEntries)
    if (entry.owner) ++used;
  return used;
}
