// The program's visibility collection and occlusion tests.
//
// ProgramVisibilityCollector is a flat collector: every entity, light and visibility object of
// the world is tested against the view each frame, without zones, portals or occlusion
// culling, and the answers are kept as one bit per element so that later questions (which
// entities to animate, which lights to relight) cost one bit test each. Kind 0 collects
// everything for the main view; kind 1 collects entities only, for the sun's shadow maps.
//
// OcclusionTestTable keeps up to 512 boxes for which the renderer issues one hardware
// occlusion query per frame; an owner asks every frame and gets the answer of an earlier
// frame. Queries are double-buffered and only polled, so the frame never waits for the device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/render/culling.h"
#include "engine/render/render_world.h"
#include "engine/render/visibility.h"

namespace eng {
class OcclusionQueryDevice;
}

// One bit per element index. The byte length always covers the bit of index `count` too.
class VisibilityBitSet {
 public:
  VisibilityBitSet();

  // Grows to `count` bits when that is more than it holds (the caller clears it afterwards).
  void Grow(int count);
  void ClearAll();
  // Indices outside the bytes are ignored.
  void Set(int index);
  // False for a negative index or one above the count; otherwise the bit.
  bool Test(int index) const;

  int GetCount() const { return mCount; }
  int GetByteLength() const { return mLength; }

 private:
  int mCount = 0;
  int mLength = 1;
  std::vector<std::uint8_t> mBytes;
};

class ProgramVisibilityCollector : public eng::VisibilityCollector {
 public:
  enum Kind { kFull = 0, kEntitiesOnly = 1 };

  // `worldActive` answers whether the 3D world runs; while it does not, nothing is visible.
  ProgramVisibilityCollector(int kind, eng::RenderWorld& world, std::function<bool()> worldActive);
  ~ProgramVisibilityCollector() override;

  void PerformVisibilityDetermination() override;
  // Sorts the visible entities by model, so that each model's buffers are set once.
  void PostProcess() override;

  bool IsEntityVisible(const eng::ModelEntity& entity) const override;
  bool IsVisibilityObjectVisible(const eng::VisibilityObject& object) const override;
  bool IsLightVisible(const eng::Light& light) const override;

  const std::vector<eng::ModelEntity*>& GetVisibleEntities() const override { return mEntities; }
  const std::vector<eng::Light*>& GetVisibleLights() const override { return mLights; }
  const std::vector<eng::VisibilityObject*>& GetVisibleVisibilityObjects() const override { return mObjects; }

  int GetKind() const { return mKind; }
  const VisibilityBitSet& GetEntityBits() const { return mEntityBits; }
  const VisibilityBitSet& GetLightBits() const { return mLightBits; }
  const VisibilityBitSet& GetObjectBits() const { return mObjectBits; }

 private:
  // Appends to a collection that grows by the larger of a quarter of its size and its step.
  template <class T>
  static void Append(std::vector<T*>& list, T* item, std::size_t step);

  int mKind;
  eng::RenderWorld& mWorld;
  std::function<bool()> mWorldActive;
  VisibilityBitSet mObjectBits;
  VisibilityBitSet mEntityBits;
  VisibilityBitSet mLightBits;
  std::vector<eng::ModelEntity*> mEntities;
  std::vector<eng::Light*> mLights;
  std::vector<eng::VisibilityObject*> mObjects;
  std::size_t mEntityStep = 2048;
  std::size_t mLightStep;
  std::size_t mObjectStep;
};

// The collectors of the renderer node: kind 0 for its G-buffer view, kind 1 for the sun's
// shadow maps.
class VisibilityCollectorFactory : public eng::CollectorFactory {
 public:
  explicit VisibilityCollectorFactory(eng::RenderWorld& world = eng::GetRenderWorld());

  // Where the collectors learn whether the world is active (unset: always).
  void SetWorldActiveQuery(std::function<bool()> query) { mWorldActive = std::move(query); }

  std::unique_ptr<eng::VisibilityCollector> CreateMainCollector() override;
  std::unique_ptr<eng::VisibilityCollector> CreateShadowCollector() override;

 private:
  eng::RenderWorld& mWorld;
  std::function<bool()> mWorldActive;
};

// The camera the game captured for this frame's occlusion tests.
struct CapturedCamera {
  bool valid = false;
  eng::Vec3 position;
  eng::Mat3 rotation;
  eng::CullingVolume frustum;
};

class OcclusionTestTable {
 public:
  static constexpr int kEntryCount = 512;

  struct Entry {
    std::uint8_t requested = 0;  // the owner asked this frame
    std::uint8_t visible = 0;    // the newest finished query saw at least one pixel
    const void* owner = nullptr; // null: free
    unsigned query[2] = {0, 0};  // queries in flight, by frame parity
    eng::BoundingBox box;
  };

  // `camera` (may be null) lets boxes outside the captured view skip their test.
  explicit OcclusionTestTable(const CapturedCamera* camera = nullptr) : mCamera(camera) {}

  // True when the box was hidden at the owner's last finished query; false for a null owner,
  // a box outside the captured view (no query is made) or a full table. An owner that takes an
  // entry starts with no result and is answered hidden until its first query finishes.
  bool Test(const void* owner, const eng::BoundingBox& box);
  // Test of the box 8 units around the point on every axis.
  bool TestPoint(const void* owner, const eng::Vec3& point);

  // In the G-buffer view after the opaque geometry: one query per entry asked for this frame;
  // an entry whose owner did not ask is freed. Without a device only the entries are kept.
  void IssueQueries(eng::OcclusionQueryDevice* device);
  // In the main view: the newest finished query of every asked entry sets its answer. Queries
  // that have not finished keep the earlier answer; nothing waits.
  void FetchResults(eng::OcclusionQueryDevice* device);
  // Gives every query back (before the device goes away) and frees all entries.
  void ReleaseQueries(eng::OcclusionQueryDevice* device);

  int GetCount() const { return kEntryCount; }
  const Entry& GetEntry(int index) const { return mEntries[static_cast<std::size_t>(index)]; }
  int GetUsedCount() const;

 private:
  void FreeEntry(Entry& entry, eng::OcclusionQueryDevice* device);

  const CapturedCamera* mCamera;
  Entry mEntries[kEntryCount];
  unsigned mFrame = 0;
};
