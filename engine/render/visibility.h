// Visibility collection: before a render context draws, its collector decides which entities,
// lights and visibility objects it sees, and answers later questions about them. The program
// supplies the collectors through a factory; the renderer owns what it gets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/culling.h"

namespace eng {

class Light;
class ModelEntity;
class RenderContext;
class VisibilityObject;

class VisibilityCollector {
 public:
  virtual ~VisibilityCollector() = default;

  // Takes the view of a context: the filter mask from its render flags, the context as its own
  // level-of-detail reference, its final field of view, its clip planes and its camera. Called
  // before every determination.
  virtual void SetFromContext(const RenderContext& context, std::uint32_t renderFlags = 0);
  // Culls with another volume than the context's view (the orthographic cascades of the sun's
  // shadows); stays until the next SetFromContext.
  virtual void SetCullingVolume(const CullingVolume& volume) { mFrustum = volume; }

  virtual void PerformVisibilityDetermination() = 0;
  // Sorting of what was found, after the determination.
  virtual void PostProcess() {}

  virtual bool IsEntityVisible(const ModelEntity& entity) const = 0;
  virtual bool IsVisibilityObjectVisible(const VisibilityObject& object) const = 0;
  virtual bool IsLightVisible(const Light& light) const = 0;

  virtual const std::vector<ModelEntity*>& GetVisibleEntities() const = 0;
  virtual const std::vector<Light*>& GetVisibleLights() const = 0;
  virtual const std::vector<VisibilityObject*>& GetVisibleVisibilityObjects() const = 0;

  // The volume of the current determination.
  virtual const CullingVolume& GetBaseFrustum() const { return mFrustum; }

  std::uint32_t GetFilterMask() const { return mFilterMask; }
  const RenderContext* GetContext() const { return mContext; }
  const RenderContext* GetLodReferenceContext() const { return mLodReference; }
  float GetFovX() const { return mFovX; }
  float GetFovY() const { return mFovY; }
  float GetNearClip() const { return mNear; }
  float GetFarClip() const { return mFar; }

 protected:
  std::uint32_t mFilterMask = 0xFF;
  const RenderContext* mContext = nullptr;
  const RenderContext* mLodReference = nullptr;
  float mFovX = 0.0f, mFovY = 0.0f;
  float mNear = 0.0f, mFar = 0.0f;
  CullingVolume mFrustum;
};

// Makes the collectors of a renderer: one for its main view (everything) and ones for shadow
// views (entities only). Null when none can be made.
class CollectorFactory {
 public:
  virtual ~CollectorFactory() = default;
  virtual std::unique_ptr<VisibilityCollector> CreateMainCollector() = 0;
  virtual std::unique_ptr<VisibilityCollector> CreateShadowCollector() = 0;
};

// Render-flag bits that take entity filter bits out of a collector's mask.
inline constexpr std::uint32_t kRenderFlagNoFilterBit0 = 0x1;
inline constexpr std::uint32_t kRenderFlagNoFilterBit1 = 0x4000;
inline constexpr std::uint32_t kRenderFlagNoFilterBit2 = 0x8000;
inline constexpr std::uint32_t kRenderFlagNoFilterBit3 = 0x10000;

}  // namespace eng
