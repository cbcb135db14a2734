// The things the renderer draws and lights, in tables with stable slots: every model entity,
// light and visibility object has an element index that stays the same while it exists and is
// reused after it is gone. Visibility collectors keep one bit per element index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace eng {

class ModelEntity;
class Light;
class VisibilityObject;

// Pointers by element index; free slots hold null and are reused lowest first. The free slots
// below the highest used one are kept in a min-heap, so that an add costs a logarithm of the free
// slots rather than a walk from slot 0 (a map's load adds thousands of entities to a table of
// thousands). A heap entry may be stale (its slot was dropped from the end, or filled again after
// the table grew back over it); it is skipped when it comes up.
template <class T>
class ElementTable {
 public:
  int Add(T* element) {
    while (!mFree.empty()) {
      std::pop_heap(mFree.begin(), mFree.end(), std::greater<int>());
      const int index = mFree.back();
      mFree.pop_back();
      if (static_cast<std::size_t>(index) < mSlots.size() && !mSlots[static_cast<std::size_t>(index)]) {
        mSlots[static_cast<std::size_t>(index)] = element;
        ++mUsed;
        return index;
      }
    }
    mSlots.push_back(element);
    ++mUsed;
    return static_cast<int>(mSlots.size() - 1);
  }
  void Remove(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mSlots.size() || !mSlots[static_cast<std::size_t>(index)]) return;
    mSlots[static_cast<std::size_t>(index)] = nullptr;
    --mUsed;
    while (!mSlots.empty() && !mSlots.back()) mSlots.pop_back();
    if (static_cast<std::size_t>(index) < mSlots.size()) {
      mFree.push_back(index);
      std::push_heap(mFree.begin(), mFree.end(), std::greater<int>());
    } else if (mFree.size() > mSlots.size()) {
      // More entries than slots: most are stale; those still free are found again.
      RebuildFree();
    }
  }
  // The number of slots (the highest element index + 1); some may be free.
  int GetCount() const { return static_cast<int>(mSlots.size()); }
  int GetUsedCount() const { return mUsed; }
  T* Get(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mSlots.size() ? mSlots[static_cast<std::size_t>(index)] : nullptr;
  }

 private:
  void RebuildFree() {
    mFree.clear();
    for (std::size_t i = 0; i < mSlots.size(); ++i)
      if (!mSlots[i]) mFree.push_back(static_cast<int>(i));
    std::make_heap(mFree.begin(), mFree.end(), std::greater<int>());
  }

  std::vector<T*> mSlots;
  std::vector<int> mFree;
  int mUsed = 0;
};

// The engine world's linear depth fog.
struct LinearDepthFog {
  bool enabled = false;
  Color color{255, 255, 255, 255};
  float start = 0.0f;
  float end = 1000.0f;
  // Whether the fog also covers where nothing was drawn (the sky); a haze over the far ground
  // leaves the sky as drawn.
  bool overSky = true;
};

class RenderWorld {
 public:
  ElementTable<ModelEntity>& GetEntities() { return mEntities; }
  const ElementTable<ModelEntity>& GetEntities() const { return mEntities; }
  ElementTable<Light>& GetLights() { return mLights; }
  const ElementTable<Light>& GetLights() const { return mLights; }
  ElementTable<VisibilityObject>& GetVisibilityObjects() { return mVisibilityObjects; }
  const ElementTable<VisibilityObject>& GetVisibilityObjects() const { return mVisibilityObjects; }

  LinearDepthFog& GetDepthFog() { return mFog; }
  const LinearDepthFog& GetDepthFog() const { return mFog; }

 private:
  ElementTable<ModelEntity> mEntities;
  ElementTable<Light> mLights;
  ElementTable<VisibilityObject> mVisibilityObjects;
  LinearDepthFog mFog;
};

// The engine's world.
RenderWorld& GetRenderWorld();

// Something else that takes part in visibility tests (a light's corona, a portal of effects):
// it has an active flag, visibility data with a flags word (bit 0: tested) and optionally a box.
class VisibilityObject {
 public:
  explicit VisibilityObject(RenderWorld& world = GetRenderWorld());
  ~VisibilityObject();
  VisibilityObject(const VisibilityObject&) = delete;
  VisibilityObject& operator=(const VisibilityObject&) = delete;

  int GetElementIndex() const { return mIndex; }
  void SetActive(bool active) { mActive = active; }
  bool IsActive() const { return mActive; }
  // Without visibility data the object is never tested.
  void SetHasVisibilityData(bool on) { mHasData = on; }
  bool HasVisibilityData() const { return mHasData; }
  void SetVisibilityFlags(std::uint32_t flags) { mFlags = flags; }
  std::uint32_t GetVisibilityFlags() const { return mFlags; }
  void SetBoundingBox(const BoundingBox& box) {
    mBox = box;
    mHasBox = true;
  }
  void ClearBoundingBox() { mHasBox = false; }
  bool HasBoundingBox() const { return mHasBox; }
  const BoundingBox& GetBoundingBox() const { return mBox; }

 private:
  RenderWorld& mWorld;
  int mIndex;
  bool mActive = true;
  bool mHasData = true;
  std::uint32_t mFlags = 1;
  bool mHasBox = false;
  BoundingBox mBox;
};

}  // namespace eng
