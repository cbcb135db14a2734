// The graphics settings and the renderer set-up of the application: the r_ and start_ console
// variables, the quality presets, the choice of resolution and render scale, the render chain
// on the deferred renderer (sun and shadows, lights, depth fog, the final pass), the run-time
// setters of the scene, the render hooks that present the scaled image and draw the 2D
// overlay, and the renderer part of the shut-down.
//
// The application shell calls, in this order:
//   RendererSetup::PrepareVideo(app, config)   before the engine starts (presets, resolution,
//                                              window configuration);
//   RendererSetup::Startup(app)                once the engine runs, the engine's file manager
//                                              and data directories are in place and InitGFX
//                                              has run (builds the render chain);
//   RendererSetup::UpdateSun(app)              each frame in the update's sun step;
//   RendererSetup::OnRenderHook(data, overlay) from the render-hook callback;
//   RendererSetup::ApplyWindowStyle()          from the video-change callback;
//   RendererSetup::FinishScene()               after each rendered scene;
//   RendererSetup::Shutdown()                  before the engine stops (the window and its
//                                              drawing context must still exist).
// The scene and the weather reach the chain through the setters (SetToneMapping, SetGlow,
// SetSunIntensity, SetDepthFog), the game session captures its camera with
// CaptureCullingFrustum.
#pragma once

#include <functional>
#include <memory>

#include "app/singleton.h"
#include "app/time_of_day.h"
#include "app/visibility.h"
#include "baselib/cvar.h"
#include "engine/callback.h"
#include "engine/color.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/texture.h"
#include "engine/window.h"

class DeferredParticlePass;
namespace eng {
class ShaderSetPass;
}  // namespace eng
class EngineApp;
class HazeEffect;

namespace eng {
class CopyPostProcess;
class DeferredAntiAlias;
class DeferredLights;
class DepthFog;
class PostProcessGlow;
class PostProcessSSAO;
class ShaderLibrary;
class Technique;
class TexturePresenter;
class ToneMapping;
}  // namespace eng

// ---- console variables --------------------------------------------------------------------------

// Quality presets and start-up switches (0: not chosen yet).
extern BLCVar r_manual_init;
extern BLCVar start_resolution_x;
extern BLCVar start_resolution_y;
extern BLCVar start_lightingdetail;
extern BLCVar start_shadowdetail;
extern BLCVar start_postdetail;
extern BLCVar start_effectdetail;
extern BLCVar start_antialias;
extern BLCVar start_upscale;
// Display and renderer settings.
extern BLCVar r_fullscreen;
extern BLCVar r_maximize;
extern BLCVar r_xres;
extern BLCVar r_yres;
extern BLCVar r_force_xres;
extern BLCVar r_force_yres;
extern BLCVar r_xres_view;
extern BLCVar r_yres_view;
extern BLCVar r_xres_view_offset;
extern BLCVar r_yres_view_offset;
extern BLCVar r_vsync;
extern BLCVar r_triplebuffer;
extern BLCVar r_upscale;
extern BLCVar r_hdr;
extern BLCVar r_tonemap;
extern BLCVar r_second_gbuffer;
extern BLCVar r_occlusion_test;
extern BLCVar r_gamma;
extern BLCVar r_tex_mipbias;
extern BLCVar r_aa_strength;
extern BLCVar r_shadowoffs;
extern BLCVar r_ssao_range;
extern BLCVar r_ssao_offs;
extern BLCVar r_ssao_rfactor;
extern BLCVar r_haze_distort;
extern BLCVar r_haze_speed;
extern BLCVar zq_jpegscreenshots;
// Read by other subsystems.
extern BLCVar r_hwskinning;
extern BLCVar r_anim_usethread;
extern BLCVar r_physx_usethread;
extern BLCVar r_debug;
extern BLCVar r_colorbits;
extern BLCVar r_tex_bits;
// Depth fog settings (validated, kept, saved where marked).
extern BLCVar r_df_type;
extern BLCVar r_df_start;
extern BLCVar r_df_end;
extern BLCVar r_df_exp;
extern BLCVar r_df_red;
extern BLCVar r_df_green;
extern BLCVar r_df_blue;
extern BLCVar r_geomem_loc;

// ---- the decisions of the start-up, as plain functions -----------------------------------------

// Gives every preset that is still 0 its default: shadow, lighting, post and effect detail 3,
// anti-aliasing 2 (off), upscale 3.
void ApplyPresetDefaults();

// The render scale: with manual start-up the given `manualScale`; otherwise by the upscale
// preset 1 to 5 (0.5, 0.55, 0.65, 0.8, 1.0); any other preset keeps `current`.
float ChooseRenderScale(bool manualInit, float manualScale, int upscalePreset, float current);

struct ResolutionRequest {
  bool manualInit = false;
  bool fullscreen = false;
  bool maximize = false;
  int presetX = 0, presetY = 0;  // start_resolution_x/y
  int forceX = 0, forceY = 0;    // r_force_xres/yres
  int desktopWidth = 0, desktopHeight = 0;
  int screenWidth = 0, screenHeight = 0;  // the screen's size (its aspect ratio); 0: the desktop's
};

struct ResolutionChoice {
  int xres = 0, yres = 0;
  bool fullscreen = false;
  bool maximize = false;
};

// Without manual start-up: full screen at the preset resolution (the desktop's when a preset is
// 0). With it: full screen or windowed at the forced size, the missing side following the
// screen's aspect ratio, else the desktop (full screen, maximised) or 720 lines (windowed).
ResolutionChoice ChooseResolution(const ResolutionRequest& request);

// Which parts of the render chain exist and how they are set.
struct RenderChainPlan {
  bool sunShadows = true;
  float shadowRange = 3500.0f;
  eng::ShadowFilter shadowFilter = eng::ShadowFilter::PCF4;
  eng::TextureFilter textureFilter = eng::TextureFilter::Trilinear;
  bool particlePass = false;
  bool occlusionTests = false;
  bool glow = false;
  bool ssao = false;
  int ssaoSamples = 0;
  bool ssaoAdaptiveFilter = false;  // else gaussian
  bool antiAlias = false;
  bool haze = false;
  bool toneMapping = true;  // else a plain copy
};

struct RenderPresets {
  int shadowDetail = 3;
  int postDetail = 3;
  int effectDetail = 3;
  int antialias = 2;
  bool secondGBuffer = true;
  bool occlusionTest = true;
  bool toneMap = true;
};

// `currentShadowRange` is kept by shadow presets that do not set one (1 and values outside 1
// to 5).
RenderChainPlan PlanRenderChain(const RenderPresets& presets, float currentShadowRange);
// The presets as the variables hold them.
RenderPresets PresetsFromVariables();

// The engine's report callback: kind 1 prints "!%s", kind 2 "?%s", others "|%s".
int EngineReportHandler(const char* text, int kind);

// The colour of the haze over the far ground: the sky as drawn at the horizon (1.15 times the
// sky colour in linear light), tinted by the hue of the scene's light (ambient and sun), whose
// brightest channel keeps its level: white light leaves the horizon's colour as it is, the warm
// light of the evening warms the haze.
eng::Color HorizonHazeColor(const eng::Color& sky, const eng::Color& ambient, const eng::Color& sun);

// ---- the set-up ---------------------------------------------------------------------------------

class RendererSetup : public AppSingleton<RendererSetup> {
 public:
  RendererSetup();
  ~RendererSetup();

  // Before the engine starts: the report handler, the preset defaults, the render scale, the
  // resolution (r_xres, r_yres and their view copies) and the window configuration.
  void PrepareVideo(EngineApp& app, eng::VideoConfig& config);
  // Once the engine runs: builds the render chain. False when the render-hook callback cannot
  // be registered.
  bool Startup(EngineApp& app);
  // Takes the render chain down (whatever of it exists).
  void Shutdown();

  // Run-time operations; each does nothing to a part that was not created.
  void SetToneMapping(float saturation, float contrast, float brightness);
  void SetGlow(bool on, float bias, float exponent, float scale, float blur);
  // Rebuilds the sun with this intensity unless it already has it (and the current offset,
  // range and map size); then the lightning flash is cleared.
  void SetSunIntensity(float intensity);
  float GetSunIntensity() const;
  void SetDepthFog(bool on, const eng::Color& color, float start, float end);
  eng::DeferredRenderer* GetRendererNode() const { return mRendererNode.get(); }
  // The display gamma of the final picture; false (and "!failed to set gamma %.4f") for a value
  // that is not a positive number.
  bool SetGamma(float gamma);
  float GetGamma() const { return mGamma; }

  // The frame update's sun step: the renderer takes the sun from the time of day, then the sun
  // gradient's colour and factor, the sun intensity and a lightning flash set the light.
  void UpdateSun(EngineApp& app);
  // The render hooks: queries in the G-buffer view; results, the upscaled image and the 2D
  // overlay in the main view. `drawOverlay` draws the 2D content.
  void OnRenderHook(const eng::CallbackData& data, const std::function<void()>& drawOverlay);
  // The 2D pass; Scroll Lock switches it off and on (once per press).
  void DrawOverlayPass(const std::function<void()>& drawOverlay);
  bool IsOverlayHidden() const { return mOverlayHidden; }
  // Full screen or maximised: a window covering the desktop; otherwise a framed window.
  void ApplyWindowStyle();
  // The game's camera for this frame's occlusion tests; cleared again by FinishScene.
  void CaptureCullingFrustum();
  void FinishScene() { mCapturedCamera.valid = false; }

  // Handlers' work once a value is set.
  void ApplyTextureLodBias(float bias);
  void ApplyShadowOffset();
  // r_aa_strength to the anti-aliasing, r_ssao_range (a new kernel) and r_ssao_offs with
  // r_ssao_rfactor to the SSAO, r_haze_distort and r_haze_speed to the haze (its technique made
  // again); each only when its component exists.
  void ApplyAntiAliasStrength();
  void ApplySSAORange();
  void ApplySSAODepth();
  void ApplyHaze();

  float GetRenderScale() const { return mRenderScale; }
  float GetShadowRange() const;
  const RenderChainPlan& GetPlan() const { return mPlan; }
  bool IsGlowEnabled() const { return mGlowEnabled; }
  bool IsDepthFogEnabled() const { return mDepthFogEnabled; }
  float GetToneSaturation() const { return mToneSaturation; }
  float GetToneContrast() const { return mToneContrast; }
  float GetToneBrightness() const { return mToneBrightness; }
  TimeOfDayHandler* GetTimeOfDay() const { return mTimeOfDay.get(); }
  OcclusionTestTable* GetOcclusionTests() const { return mOcclusionTests.get(); }
  VisibilityCollectorFactory& GetCollectorFactory() { return mCollectorFactory; }
  const CapturedCamera& GetCapturedCamera() const { return mCapturedCamera; }
  eng::DeferredLights* GetLights() const { return mLights; }
  eng::ToneMapping* GetToneMappingComponent() const { return mToneMapping; }
  eng::CopyPostProcess* GetCopyComponent() const { return mCopy; }
  eng::DepthFog* GetDepthFogComponent() const { return mDepthFog; }
  eng::PostProcessSSAO* GetSSAO() const { return mSSAO; }
  eng::PostProcessGlow* GetGlow() const { return mGlow; }
  eng::DeferredAntiAlias* GetAntiAlias() const { return mAntiAlias; }
  HazeEffect* GetHaze() const { return mHaze; }
  DeferredParticlePass* GetParticlePass() const { return mParticlePass; }
  // Empties what the haze and the second G-buffer were handed for the frame (the application's
  // end of every frame, rendered or skipped).
  void ClearFrameCollections();
  eng::ShaderSetPass* GetShaderSetPass() const { return mShaderSetPass; }
  eng::RenderContext* GetUpscaleContext() const { return mUpscaleContext.get(); }
  eng::Texture* GetUpscaleColorTarget() const { return mUpscaleColorTarget.get(); }
  eng::Technique* GetUpscalePresent() const { return mUpscalePresent.get(); }
  bool IsStarted() const { return mApp != nullptr; }

 private:
  EngineApp* mApp = nullptr;
  float mRenderScale = 1.0f;
  float mToneSaturation = 0.8f;
  float mToneContrast = 1.4f;
  float mToneBrightness = 0.0f;
  float mGamma = 1.0f;
  bool mGlowEnabled = false;
  bool mDepthFogEnabled = false;
  bool mOverlayHidden = false;
  bool mScrollLockHeld = false;
  RenderChainPlan mPlan;
  VisibilityCollectorFactory mCollectorFactory;
  CapturedCamera mCapturedCamera;
  std::unique_ptr<TimeOfDayHandler> mTimeOfDay;
  std::unique_ptr<OcclusionTestTable> mOcclusionTests;
  std::unique_ptr<eng::RenderContext> mUpscaleContext;
  std::unique_ptr<eng::Texture> mUpscaleColorTarget;
  std::unique_ptr<eng::Texture> mUpscaleDepthTarget;
  std::shared_ptr<eng::Technique> mUpscalePresent;
  std::unique_ptr<eng::TexturePresenter> mPresenter;
  std::unique_ptr<eng::DeferredRenderer> mRendererNode;
  eng::DeferredLights* mLights = nullptr;
  eng::ToneMapping* mToneMapping = nullptr;
  eng::CopyPostProcess* mCopy = nullptr;
  eng::DepthFog* mDepthFog = nullptr;
  eng::PostProcessSSAO* mSSAO = nullptr;
  eng::PostProcessGlow* mGlow = nullptr;
  eng::DeferredAntiAlias* mAntiAlias = nullptr;
  HazeEffect* mHaze = nullptr;
  DeferredParticlePass* mParticlePass = nullptr;
  eng::ShaderSetPass* mShaderSetPass = nullptr;
  eng::ShaderLibrary* mBaseShaderLib = nullptr;
  eng::ShaderLibrary* mFixedFunctionShaderLib = nullptr;
  eng::ShaderLibrary* mPostProcessShaderLib = nullptr;
  eng::ShaderLibrary* mDeferredShadingLib = nullptr;
  eng::ShaderLibrary* mHighlightingLib = nullptr;
  eng::ShaderLibrary* mGroundSpotLib = nullptr;
  eng::ShaderLibrary* mDetailPolygonLib = nullptr;
  eng::ShaderLibrary* mSelectorLib = nullptr;
  eng::ShaderLibrary* mSmutPatchLib = nullptr;      // the fire objects' smut patches
  eng::ShaderLibrary* mPositionColorLib = nullptr;  // the editor's radius billboards
  eng::ShaderLibrary* mModelTechniquesLib = nullptr;  // the game objects' state techniques
  eng::ShaderLibrary* mCrosshairLib = nullptr;      // an aiming person's crosshair
  eng::ShaderLibrary* mDroneScanLib = nullptr;      // the fire drone's scan and signs
  eng::ShaderLibrary* mZoneLib = nullptr;           // the editor's zone prisms
  eng::ShaderLibrary* mZoneLineLib = nullptr;       // and their outlines
  eng::ShaderLibrary* mLiquidLib = nullptr;         // the water surfaces
  eng::ShaderLibrary* mInitialPassLib = nullptr;    // hand-built strips: hoses and ropes
};
