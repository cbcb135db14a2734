// The deferred renderer: a renderer node that draws what a target context's camera sees.
// Its render contexts run in the order of their priorities:
//   - the sun's shadow cascades (one context each, entities that cast shadows; a cascade with
//     none is skipped);
//   - the G-buffer ("reference") context: albedo, normal and depth of every visible entity,
//     then the opaque-geometry render hook, then the copy of the depth that later passes read;
//   - the light accumulation context: ambient light, the sun with its cascaded shadows and the
//     point and spot lights of the lights component, in linear light;
//   - the components' contexts (depth fog, post effects, and the final pass that writes the
//     target's colour texture sRGB-encoded: tone mapping or a plain copy; then 3D lines).
// The target's colour texture is then shown by whoever owns it (the upscale presentation).
// Without the drawing device everything runs except the drawing: visibility is still
// determined, so questions about visible entities and lights are answered headless too.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/color.h"
#include "engine/math.h"
#include "engine/render/culling.h"
#include "engine/render/joint_buffer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"

namespace eng {

class CollectorFactory;
class DeferredRenderer;
class Light;
class ModelEntity;
class OcclusionQueryDevice;
class ShaderProgram;
class Technique;
class TimeOfDay;
class VisibilityCollector;

// Priorities of the renderer's own contexts.
inline constexpr float kShadowContextPriority = 10001000.0f;
inline constexpr float kGBufferContextPriority = 10002000.0f;
inline constexpr float kAccumulationContextPriority = 10002500.0f;
inline constexpr int kShadowCascadeCount = 3;

// A part of the renderer's chain with a render context of its own (or none).
class RendererComponent {
 public:
  // A component with a context at `priority`; a negative priority gives none.
  RendererComponent(std::string name, float priority);
  virtual ~RendererComponent();
  RendererComponent(const RendererComponent&) = delete;
  RendererComponent& operator=(const RendererComponent&) = delete;

  const std::string& GetName() const { return mName; }
  // An inactive component does not render (its context is switched off).
  void SetActive(bool active);
  bool IsActive() const { return mActive; }
  bool HasContext() const { return mHasContext; }
  RenderContext& GetContext() { return mContext; }
  DeferredRenderer* GetRenderer() const { return mRenderer; }

 protected:
  friend class DeferredRenderer;
  // Called when the renderer takes the component over and before it lets it go.
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  // Draws the component's pass (only with the device; the renderer binds nothing for it).
  virtual void Render() {}

 private:
  class Loop final : public RenderLoop {
   public:
    explicit Loop(RendererComponent& owner) : mOwner(owner) {}
    void Render(RenderContext& context) override;

   private:
    RendererComponent& mOwner;
  };

  std::string mName;
  bool mActive = true;
  bool mHasContext;
  RenderContext mContext;
  Loop mLoop{*this};
  DeferredRenderer* mRenderer = nullptr;
};

enum class ShadowFilter { PCF4, PCF8, PCF16, PCSS16 };
const char* ShadowFilterName(ShadowFilter filter);

// One cascade of the sun's shadow map: where it sits and what it covers.
struct ShadowCascade {
  float splitNear = 0.0f;  // distance along the view where the cascade starts
  float splitFar = 0.0f;   // ... and where it ends
  Vec3 center;             // centre of the sphere around the slice of the view
  float radius = 0.0f;
  Mat4 worldToShadow;      // world into the cascade's clip space
  float depthRange = 1.0f; // world units from the cascade's near to its far plane
  CullingVolume volume;    // what can cast a shadow into the cascade
};

class DeferredRenderer : public RendererNode {
 public:
  struct Stats {
    int entitiesDrawn = 0;
    int shadowCastersDrawn = 0;
    int lightsDrawn = 0;
    int cascadesDrawn = 0;  // shadow cascades with casters in them (the others are skipped)
    // Lighting passes of a second G-buffer (the deferred particle pass) in the frame, and the
    // lights they drew: none while that G-buffer holds nothing.
    int secondLightingPasses = 0;
    int secondLightsDrawn = 0;
  };

  // Renders the view of `target` (its camera, field of view, clip planes and size) into
  // `colorTarget` (RGBA8) with `depthTarget` (depth-stencil), both of the target's size.
  // `hdr` accumulates light in 16-bit float. Collectors come from `factory` (null: nothing is
  // ever visible). The world defaults to the engine's.
  DeferredRenderer(Application& app, RenderContext& target, Texture& colorTarget, Texture& depthTarget, bool hdr,
                   CollectorFactory* factory, RenderWorld& world = GetRenderWorld());
  ~DeferredRenderer() override;

  Application& GetApplication() const { return mApp; }
  RenderWorld& GetWorld() const { return mWorld; }
  RenderContext& GetTargetContext() const { return mTarget; }
  // The G-buffer context; its collector answers what the main view sees.
  RenderContext& GetReferenceContext() { return mGBufferContext; }
  RenderContext& GetAccumulationContext() { return mAccumulationContext; }
  VisibilityCollector* GetReferenceCollector() const { return mMainCollector.get(); }
  // Determines what the main view sees now, without drawing. The animation step animates what
  // the main view saw when it was last drawn; a world whose entities were all made anew between
  // two frames (a loaded savegame) asks here, so that its first frame animates what the view
  // shows, as the frame before the save did.
  void DetermineMainVisibility();
  bool IsHdr() const { return mHdr; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }

  // Components. The renderer owns them; their contexts join its list.
  RendererComponent* AddComponent(std::unique_ptr<RendererComponent> component);
  template <class T>
  T* Add(std::unique_ptr<T> component) {
    return static_cast<T*>(AddComponent(std::move(component)));
  }
  bool RemoveComponent(RendererComponent* component);
  template <class T>
  T* FindComponent() const {
    for (const auto& c : mComponents)
      if (auto* found = dynamic_cast<T*>(c.get())) return found;
    return nullptr;
  }
  int GetComponentCount() const { return static_cast<int>(mComponents.size()); }
  // Puts a context whose priority changed into its new place.
  void ResortContexts() { GetContexts().Sort(); }

  // The sun. `SetupSun` (re)builds it: its intensity, the distance from the camera up to which
  // it casts shadows, the size of each cascade's shadow map, and the offset (world units) by
  // which receivers are moved towards the sun before they are compared.
  void SetupSun(float intensity, float shadowRange, int shadowTextureSize, float shadowOffset);
  bool HasSun() const { return mHasSun; }
  void SetSunShadows(bool on);
  bool GetSunShadows() const { return mSunShadows; }
  // The intensity the last SetupSun gave.
  float GetSunSetupIntensity() const { return mSunSetupIntensity; }
  float GetShadowRange() const { return mShadowRange; }
  float GetShadowOffset() const { return mShadowOffset; }
  int GetShadowTextureSize() const { return mShadowSize; }
  // The sun light of the frame.
  void SetSunIntensity(float intensity) { mSunIntensity = intensity; }
  float GetSunIntensity() const { return mSunIntensity; }
  void SetSunColor(const Color& color) { mSunColor = color; }
  const Color& GetSunColor() const { return mSunColor; }
  void SetSunDirection(const Vec3& direction);
  const Vec3& GetSunDirection() const { return mSunDirection; }
  void SetAmbientColor(const Color& color) { mAmbientColor = color; }
  const Color& GetAmbientColor() const { return mAmbientColor; }
  // The colour where nothing is drawn (the sky); the sun update takes it from the time of day.
  void SetSkyColor(const Color& color) { mSkyColor = color; }
  const Color& GetSkyColor() const { return mSkyColor; }

  // The time of day that the sun update reads (not owned).
  void SetTimeOfDay(TimeOfDay* timeOfDay) { mTimeOfDay = timeOfDay; }
  TimeOfDay* GetTimeOfDay() const { return mTimeOfDay; }
  // Takes the sun's direction and colour, the ambient and the sky colour from the time of day,
  // and hands its fog values to the world's linear depth fog. Nothing without a time of day.
  void UpdateSunFromTimeOfDay();

  // The shadow filter and settings of the sun pass (the lights component sets them).
  void SetShadowFilter(ShadowFilter filter) { mShadowFilter = filter; }
  ShadowFilter GetShadowFilter() const { return mShadowFilter; }
  void SetShadowSampleRadius(float texels) { mShadowSampleRadius = texels; }
  float GetShadowSampleRadius() const { return mShadowSampleRadius; }
  void SetSunSize(float size) { mSunSize = size; }
  float GetSunSize() const { return mSunSize; }
  // Point and spot lights are drawn when on (the lights component switches them).
  void SetDynamicLights(bool on) { mDynamicLights = on; }
  void SetIgnoreStaticLights(bool on) { mIgnoreStaticLights = on; }
  bool GetIgnoreStaticLights() const { return mIgnoreStaticLights; }

  // The cascades of the last frame (for tests and debugging).
  const std::array<ShadowCascade, kShadowCascadeCount>& GetCascades() const { return mCascades; }
  // The cascade had no casters in the last frame (not drawn; the sun pass takes it as lit).
  bool IsCascadeEmpty(int cascade) const {
    return cascade >= 0 && cascade < kShadowCascadeCount && mCascadeEmpty[static_cast<std::size_t>(cascade)];
  }
  // Fits the cascades to the target's current view.
  void ComputeCascades();

  // Hardware occlusion queries against the G-buffer's depth (null without the device).
  OcclusionQueryDevice* GetOcclusionQueries() const { return mOcclusion.get(); }

  const Stats& GetStats() const { return mStats; }
  // A component lit a G-buffer of its own with `lights` lights this frame.
  void CountSecondLightingPass(int lights) {
    ++mStats.secondLightingPasses;
    mStats.secondLightsDrawn += lights;
  }

  // ---- for components ----
  Texture& GetAlbedoTexture() { return mAlbedo; }
  Texture& GetNormalTexture() { return mNormal; }
  // The scene's depth for sampling: a copy made after the G-buffer pass, so that passes may read
  // it while the depth target itself stays bound for depth tests.
  Texture& GetDepthTexture() { return mSceneDepth; }
  Texture& GetAccumulationTexture() { return mAccumulation; }
  Texture& GetColorTarget() { return mColorTarget; }
  // The depth target itself: for depth tests of passes drawn after the G-buffer, never sampled.
  Texture& GetDepthTarget() { return mDepthTarget; }
  // Binds the accumulation buffer (with the scene's depth for depth tests) / the target's colour
  // texture. Light is accumulated linear; the final pass writes sRGB-encoded colours.
  void BindAccumulationTarget();
  void BindFinalTarget();
  // Copies the accumulated light into a texture of its size and format (made on first use), for
  // passes that read the light while they write it.
  Texture& CopyAccumulation();
  // Adds one light into the bound target from the given G-buffer textures (albedo, normal,
  // depth), as the light accumulation does; false when the light lights nothing on screen.
  bool DrawLight(const Light& light, Texture& albedo, Texture& normal, Texture& depth);
  // Draws the entities in the main view into the bound target with the techniques named (their
  // "Skinned" twins for skinned models), as the G-buffer pass does.
  int DrawEntitiesWith(const std::vector<ModelEntity*>& entities, const char* rigidTechnique,
                       const char* skinnedTechnique);
  // Hands the joint matrices of a skinned entity to the program in use (a program built with
  // SKINNED, see skinning.glsl).
  void UploadJoints(const ShaderProgram& program, const std::vector<Mat4>& joints);
  // Draws one triangle that covers the bound target.
  void DrawFullscreen() const;
  // World into clip space of the main view, its inverse, and the camera position.
  const Mat4& GetViewProjection() const { return mViewProjection; }
  const Mat4& GetInverseViewProjection() const { return mInverseViewProjection; }
  const Vec3& GetCameraPosition() const { return mCameraPosition; }
  // A technique by name, created once (null, reported once, when it cannot be made).
  Technique* GetTechnique(const std::string& name);
  // Brings the OpenGL state back to what the engine expects between contexts.
  static void ResetState();

 private:
  class ShadowLoop;
  class GBufferLoop;
  class AccumulationLoop;

  void CreateGpuResources();
  void CreateShadowMap();
  void UpdateViewMatrices();
  void RenderShadowCascade(int cascade);
  void RenderGBuffer();
  void CopySceneDepth();
  void RenderAccumulation();
  void RenderSun();
  void RenderLights();
  // Draws the entities with the technique (skinned models with its "Skinned" twin).
  int DrawEntities(const std::vector<ModelEntity*>& entities, const Mat4& viewProjection, bool shadowPass,
                   const char* rigidTechnique = nullptr, const char* skinnedTechnique = nullptr);
  bool CullLightToScissor(const Light& light, int rect[4]) const;

  Application& mApp;
  RenderWorld& mWorld;
  RenderContext& mTarget;
  Texture& mColorTarget;
  Texture& mDepthTarget;
  bool mHdr;
  int mWidth;
  int mHeight;

  RenderContext mGBufferContext{"deferred g-buffer"};
  RenderContext mAccumulationContext{"deferred light accumulation"};
  std::array<RenderContext, kShadowCascadeCount> mShadowContexts;
  std::unique_ptr<GBufferLoop> mGBufferLoop;
  std::unique_ptr<AccumulationLoop> mAccumulationLoop;
  std::vector<std::unique_ptr<ShadowLoop>> mShadowLoops;
  std::unique_ptr<VisibilityCollector> mMainCollector;
  std::array<std::unique_ptr<VisibilityCollector>, kShadowCascadeCount> mShadowCollectors;
  std::vector<std::unique_ptr<RendererComponent>> mComponents;

  // Sun.
  bool mHasSun = false;
  bool mSunShadows = true;
  float mSunSetupIntensity = 0.0f;
  float mSunIntensity = 1.0f;
  float mShadowRange = 3500.0f;
  float mShadowOffset = 6.0f;
  int mShadowSize = 2048;
  Color mSunColor{255, 255, 255, 255};
  Vec3 mSunDirection{-0.4f, -0.3f, -0.866f};
  Color mAmbientColor{90, 95, 110, 255};
  Color mSkyColor{120, 150, 200, 255};
  TimeOfDay* mTimeOfDay = nullptr;
  ShadowFilter mShadowFilter = ShadowFilter::PCF4;
  float mShadowSampleRadius = 2.0f;
  float mSunSize = 2.0f;
  bool mDynamicLights = false;
  bool mIgnoreStaticLights = false;
  std::array<ShadowCascade, kShadowCascadeCount> mCascades;
  // Cascades without casters this frame: not drawn, and the sun pass treats them as lit.
  std::array<bool, kShadowCascadeCount> mCascadeEmpty{};

  // View of the frame.
  Mat4 mViewProjection;
  Mat4 mInverseViewProjection;
  Vec3 mCameraPosition;

  // Device resources.
  Texture mAlbedo{"g-buffer albedo"};
  Texture mNormal{"g-buffer normal"};
  Texture mAccumulation{"light accumulation"};
  Texture mShadowMap{"sun shadow map"};
  Texture mSceneDepth{"scene depth copy"};
  RenderTarget mSceneDepthTarget;
  Texture mAccumulationCopy{"light accumulation copy"};
  RenderTarget mAccumulationCopyTarget;
  Texture mWhite{"white"};
  RenderTarget mGBufferTarget;
  RenderTarget mAccumulationTarget;
  RenderTarget mFinalTarget;
  std::array<RenderTarget, kShadowCascadeCount> mShadowTargets;
  unsigned mEmptyVertexArray = 0;
  unsigned mShadowCompareSampler = 0;
  unsigned mShadowDepthSampler = 0;
  JointBuffer mJoints;
  std::unique_ptr<OcclusionQueryDevice> mOcclusion;
  struct CachedTechnique {
    std::string name;
    std::shared_ptr<Technique> technique;
  };
  std::vector<CachedTechnique> mTechniques;
  Stats mStats;
};

}  // namespace eng
