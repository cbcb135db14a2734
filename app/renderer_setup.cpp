/*
 * Decides the window size, the render scale and the chain of effects from console variables, then
 * builds, drives and tears down the deferred renderer that uses them. PrepareVideo comes first,
 * because it writes the resolution variables that Startup sizes its targets from; Shutdown undoes
 * Startup. The 3D image is drawn into targets of a scaled size and stretched over the window at
 * the present hook. Variable handlers run in two phases: a question that may refuse the new text,
 * and a notice that passes the value to the running setup, if there is one. The plain effect
 * pointers belong to the renderer node and are null where the plan leaves an effect out.
 */
#include "app/renderer_setup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "app/deferred_particle_pass.h"
#include "app/engine_app.h"
#include "app/haze_effect.h"
#include "baselib/console.h"
#include "engine/events.h"
#include "engine/overlay/overlay.h"
#include "engine/render/device.h"
#include "engine/render/display.h"
#include "engine/render/postprocess.h"
#include "engine/render/present.h"
#include "engine/render/shader_set_pass.h"
#include "engine/render/report.h"
#include "engine/render/technique.h"

namespace {

// ---- parsing of the values that handlers check ---------------------------------------------------

// The decimal integer at the start of the text, as the C runtime reads it.
long long ParseInteger(const BLString& text) {
  errno = 0;
  // Text without a leading number reads as 0, and whatever follows the digits is ignored, so
  // "2abc" reads as 2.
  return std::strtoll(text.GetText(), nullptr, 10);
}

// The same integer seen as an unsigned 32-bit number (negative values become large).
unsigned ParseUnsigned(const BLString& text) {
  // Lets a handler refuse negative numbers with its upper bound alone: -1 becomes 4294967295,
  // which fails a test such as "> 3u".
  return static_cast<unsigned>(static_cast<long long>(static_cast<int>(ParseInteger(text))));
}

// Reads with the "C" locale, so that "0.25" means the same whatever decimal sign the user's locale
// has.
float ParseFloat(const BLString& text) {
  // Made once, on the first call, and kept for the life of the program. If it cannot be made, the
  // line below falls back to the current locale.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c ? strtof_l(text.GetText(), nullptr, c) : std::strtof(text.GetText(), nullptr);
}

// A float value within [low, high]; NaN and infinity never are.
bool FloatWithin(const BLString& text, float low, float high) {
  const float value = ParseFloat(text);
  return std::isfinite(value) && value >= low && value <= high;
}

// A finite float value of at least 0.
bool FloatNotNegative(const BLString& text) {
  return FloatWithin(text, 0.0f, std::numeric_limits<float>::max());
}

// True while the renderer may act on a changed value.
RendererSetup* ActiveSetup() {
  // Handlers that get null leave the new value in the variable and do nothing more. Startup reads
  // the gamma, the mip bias, the anti-alias strength and the shadow offset itself, so a change to
  // these made earlier is not lost.
  if (!gApp || !gApp->IsInitialized()) return nullptr;
  RendererSetup* setup = RendererSetup::Get();
  return setup && setup->IsStarted() ? setup : nullptr;
}

// In this phase the new value exists only as the text handed to the handler; in the later one it
// is read from the variable itself.
bool IsAsking(int phase) { return phase == kBLCVarAboutToChange; }

// ---- handlers ---------------------------------------------------------------------------------------

bool OnGamma(BLCVar* var, int phase, const BLString&) {
  // No range is checked at this point: SetGamma turns down a value that is not finite and
  // positive, and then keeps the gamma it had.
  if (IsAsking(phase)) return true;
  if (RendererSetup* setup = ActiveSetup()) setup->SetGamma(var->GetFloat());
  return true;
}

bool OnTexMipBias(BLCVar* var, int phase, const BLString& text) {
  if (IsAsking(phase)) {
    if (!FloatWithin(text, -8.0f, 8.0f)) {
      BLConsolePrintf("?r_tex_mipbias: allowed values are in range -8.0 to 8.0");
      return false;
    }
    return true;
  }
  if (RendererSetup* setup = ActiveSetup()) setup->ApplyTextureLodBias(var->GetFloat());
  return true;
}

bool OnShadowOffset(BLCVar*, int phase, const BLString&) {
  if (IsAsking(phase)) return true;
  if (RendererSetup* setup = ActiveSetup()) setup->ApplyShadowOffset();
  return true;
}

// The post effects take these values when they exist (a lower preset leaves them stored).
bool OnAntiAliasStrength(BLCVar*, int phase, const BLString&) {
  if (IsAsking(phase)) return true;
  if (RendererSetup* setup = ActiveSetup()) setup->ApplyAntiAliasStrength();
  return true;
}

bool OnSSAORange(BLCVar*, int phase, const BLString&) {
  if (IsAsking(phase)) return true;
  if (RendererSetup* setup = ActiveSetup()) setup->ApplySSAORange();
  return true;
}

bool OnSSAODepth(BLCVar*, int phase, const BLString&) {
  if (IsAsking(phase)) return true;
  if (RendererSetup* setup = ActiveSetup()) setup->ApplySSAODepth();
  return true;
}

bool OnHazeDistort(BLCVar*, int phase, const BLString& text) {
  if (IsAsking(phase)) {
    if (FloatNotNegative(text)) return true;
    BLConsolePrintf("?r_haze_distort: values must be >0");
    return false;
  }
  if (RendererSetup* setup = ActiveSetup()) setup->ApplyHaze();
  return true;
}

bool OnHazeSpeed(BLCVar*, int phase, const BLString& text) {
  if (IsAsking(phase)) {
    if (FloatNotNegative(text)) return true;
    BLConsolePrintf("?r_haze_speed: values must be >0");
    return false;
  }
  if (RendererSetup* setup = ActiveSetup()) setup->ApplyHaze();
  return true;
}

bool OnDepthFogType(BLCVar*, int phase, const BLString& text) {
  // The fog handlers only judge the proposed text and pass nothing on to the renderer. Read as
  // unsigned, both 4 and -1 are refused.
  if (IsAsking(phase) && ParseUnsigned(text) > 3u) {
    BLConsolePrint("?r_df_type: allowed values are in range 0 to 3");
    BLConsolePrint("?\t\t\t 0 = no depth fog");
    BLConsolePrint("?\t\t\t 1 = linear depth fog");
    BLConsolePrint("?\t\t\t 2 = exponential depth fog");
    BLConsolePrint("?\t\t\t 3 = exponential^2 depth fog");
    return false;
  }
  return true;
}

// Shared by the three fog colour handlers; the name serves only the message. 255 passes, while 256
// and -1 are refused.
bool CheckColorChannel(const char* name, int phase, const BLString& text) {
  if (IsAsking(phase) && ParseUnsigned(text) > 255u) {
    BLConsolePrintf("?%s: allowed values are in range 0 to 255", name);
    return false;
  }
  return true;
}

bool OnDepthFogRed(BLCVar*, int phase, const BLString& text) { return CheckColorChannel("r_df_red", phase, text); }
bool OnDepthFogGreen(BLCVar*, int phase, const BLString& text) { return CheckColorChannel("r_df_green", phase, text); }
bool OnDepthFogBlue(BLCVar*, int phase, const BLString& text) { return CheckColorChannel("r_df_blue", phase, text); }

bool OnDepthFogStart(BLCVar*, int phase, const BLString& text) {
  // Read as a signed number, since there is no upper bound here that a wrapped negative value
  // would fail.
  if (IsAsking(phase) && ParseInteger(text) < 0) {
    BLConsolePrintf("?r_df_start: allowed values are in range 0 to ...");
    return false;
  }
  return true;
}

bool OnDepthFogEnd(BLCVar*, int phase, const BLString& text) {
  if (IsAsking(phase) && ParseInteger(text) < 0) {
    BLConsolePrintf("?r_df_end: allowed values are in range 0 to ...");
    return false;
  }
  return true;
}

bool OnDepthFogExp(BLCVar*, int phase, const BLString& text) {
  if (IsAsking(phase) && !FloatNotNegative(text)) {
    BLConsolePrintf("?r_df_exp: allowed values are in range 0 to ...");
    return false;
  }
  return true;
}

bool OnGeometryMemory(BLCVar*, int phase, const BLString& text) {
  if (IsAsking(phase) && ParseUnsigned(text) > 2u) {
    BLConsolePrint("?r_geomem_loc: allowed values are in range 0 to 2");
    BLConsolePrint("?\t\t\t 0 = system memory");
    BLConsolePrint("?\t\t\t 1 = AGP memory");
    BLConsolePrint("?\t\t\t 2 = video memory");
    return false;
  }
  return true;
}

constexpr std::uint32_t kSaved = BLCVF_SAVE;
constexpr float kShadowTextureSize = 2048;
constexpr float kUpscaleContextPriority = 100000000.0f;
// The fog context sits 4 above the light accumulation context. The renderer's list is ordered by
// such priorities, so moving one number can change which of the two is drawn first.
constexpr float kLightAccumulationPriority = 10002551.0f;
constexpr float kDepthFogContextPriority = 10002555.0f;

}  // namespace

// ---- the variables ---------------------------------------------------------------------------------

BLCVar r_manual_init("r_manual_init", false, kSaved);
// In the start_ variables 0 stands for "not chosen yet": a 0 in either resolution variable selects
// the desktop size, and ApplyPresetDefaults replaces a 0 in the others.
BLCVar start_resolution_x("start_resolution_x", 0, kSaved);
BLCVar start_resolution_y("start_resolution_y", 0, kSaved);
BLCVar start_lightingdetail("start_lightingdetail", 0, kSaved);
BLCVar start_shadowdetail("start_shadowdetail", 0, kSaved);
BLCVar start_postdetail("start_postdetail", 0, kSaved);
// start_effectdetail belongs to the particle library (particles/particle_manager.h).
BLCVar start_antialias("start_antialias", 0, kSaved);
BLCVar start_upscale("start_upscale", 0, kSaved);

// These two are both request and result: PrepareVideo reads them, then writes the decision back.
// Without r_manual_init they end as full screen on and maximize off, whatever they held before.
BLCVar r_fullscreen("r_fullscreen", false, kSaved);
BLCVar r_maximize("r_maximize", false, kSaved);
// A result rather than a setting: PrepareVideo fills the size and view variables at each run, and
// they carry no save flag. The sizes a user can ask for are the r_force_ pair and the
// start_resolution_ pair.
BLCVar r_xres("r_xres", 0, 0u);
BLCVar r_yres("r_yres", 0, 0u);
BLCVar r_force_xres("r_force_xres", 0, kSaved);
BLCVar r_force_yres("r_force_yres", 0, kSaved);
BLCVar r_xres_view("r_xres_view", 0, 0u);
BLCVar r_yres_view("r_yres_view", 0, 0u);
BLCVar r_xres_view_offset("r_xres_view_offset", 0, 0u);
BLCVar r_yres_view_offset("r_yres_view_offset", 0, 0u);
BLCVar r_vsync("r_vsync", true, kSaved);
BLCVar r_triplebuffer("r_triplebuffer", true, kSaved);
BLCVar r_upscale("r_upscale", 1.0f, kSaved);
BLCVar r_hdr("r_hdr", true, kSaved);
BLCVar r_tonemap("r_tonemap", true, kSaved);
BLCVar r_second_gbuffer("r_second_gbuffer", true, kSaved);
BLCVar r_occlusion_test("r_occlusion_test", true, kSaved);
BLCVar r_gamma("r_gamma", 1.0f, kSaved, OnGamma);
BLCVar r_tex_mipbias("r_tex_mipbias", -1.0f, 0u, OnTexMipBias);
BLCVar r_aa_strength("r_aa_strength", 0.25f, 0u, OnAntiAliasStrength);
BLCVar r_shadowoffs("r_shadowoffs", 6.0f, 0u, OnShadowOffset);
BLCVar r_ssao_range("r_ssao_range", 8.0f, 0u, OnSSAORange);
BLCVar r_ssao_offs("r_ssao_offs", 2.0f, 0u, OnSSAODepth);
BLCVar r_ssao_rfactor("r_ssao_rfactor", 0.0001f, 0u, OnSSAODepth);
BLCVar r_haze_distort("r_haze_distort", 0.005f, 0u, OnHazeDistort);
BLCVar r_haze_speed("r_haze_speed", 6.0f, 0u, OnHazeSpeed);
BLCVar zq_jpegscreenshots("zq_jpegscreenshots", true, 0u);

BLCVar r_hwskinning("r_hwskinning", false, 0u);
BLCVar r_anim_usethread("r_anim_usethread", true, kSaved);
// r_physx_usethread belongs to the physics library (physics/physics_manager.h).
BLCVar r_debug("r_debug", false, kSaved);
BLCVar r_colorbits("r_colorbits", 32, kSaved);
BLCVar r_tex_bits("r_tex_bits", 32, kSaved);

namespace {
// Registered, checked and saved like the others; nothing reads them.
BLCVar r_zreadback("r_zreadback", true, kSaved);
BLCVar r_depthbits("r_depthbits", 24, kSaved);
BLCVar r_stencil("r_stencil", true, kSaved);
BLCVar r_hwocclusion("r_hwocclusion", false, kSaved);
BLCVar r_shader_exclusion("r_shader_exclusion", "", kSaved | BLCVF_READONLY);
BLCVar r_clipnear("r_clipnear", 5.0f, kSaved);
BLCVar r_clipfar("r_clipfar", 32000.0f, kSaved);
BLCVar r_tex_detail("r_tex_detail", 2, kSaved);
BLCVar r_tex_anisotropic("r_tex_anisotropic", 1.0f, kSaved);
BLCVar r_tex_compression("r_tex_compression", true, kSaved);
BLCVar r_wireframe("r_wireframe", false, 0u);
BLCVar r_cs_enabled("r_cs_enabled", true, kSaved);
BLCVar r_cs_lightingdetail("r_cs_lightingdetail", 2, kSaved);
BLCVar r_cs_detail("r_cs_detail", 2, kSaved);
BLCVar r_cs_morphing("r_cs_morphing", false, kSaved);
BLCVar r_cs_collisionaccuracy("r_cs_collisionaccuracy", 2, kSaved);
BLCVar r_cr_distscale("r_cr_distscale", false, 0u);
BLCVar r_cr_distfade("r_cr_distfade", false, 0u);
BLCVar r_cr_distfadestart("r_cr_distfadestart", 0.0f, 0u);
BLCVar r_cr_distfadeend("r_cr_distfadeend", 1000.0f, 0u);
BLCVar r_hf_uselod("r_hf_uselod", true, kSaved);
BLCVar r_hf_detail("r_hf_detail", 3, kSaved);
BLCVar r_hf_collisionaccuracy("r_hf_collisionaccuracy", 4, kSaved);
BLCVar r_light_volumetric("r_light_volumetric", true, kSaved);
BLCVar r_light_specular("r_light_specular", true, kSaved);
BLCVar r_light_specdetail("r_light_specdetail", 2, kSaved);
BLCVar r_geomem_size("r_geomem_size", 16, kSaved);
BLCVar r_usevbo("r_usevbo", true, kSaved);
}  // namespace

BLCVar r_df_type("r_df_type", 0, 0u, OnDepthFogType);
BLCVar r_df_start("r_df_start", 5, 0u, OnDepthFogStart);
BLCVar r_df_end("r_df_end", 8000, 0u, OnDepthFogEnd);
BLCVar r_df_exp("r_df_exp", 0.0004f, 0u, OnDepthFogExp);
BLCVar r_df_red("r_df_red", 255, 0u, OnDepthFogRed);
BLCVar r_df_green("r_df_green", 255, 0u, OnDepthFogGreen);
BLCVar r_df_blue("r_df_blue", 255, 0u, OnDepthFogBlue);
BLCVar r_geomem_loc("r_geomem_loc", 2, kSaved, OnGeometryMemory);

// ---- decisions --------------------------------------------------------------------------------------

void ApplyPresetDefaults() {
  // A stored choice is left alone and only a 0 is replaced. The defaults go into saved variables,
  // so they are kept from then on like a choice of the user.
  if (start_shadowdetail.GetInt() == 0) start_shadowdetail.SetInt(3);
  if (start_lightingdetail.GetInt() == 0) start_lightingdetail.SetInt(3);
  if (start_postdetail.GetInt() == 0) start_postdetail.SetInt(3);
  if (start_effectdetail.GetInt() == 0) start_effectdetail.SetInt(3);
  // Since 0 is overwritten, "no anti-aliasing" has to be a non-zero number: PlanRenderChain adds
  // the pass only for 1, so this default of 2 leaves it out.
  if (start_antialias.GetInt() == 0) start_antialias.SetInt(2);
  if (start_upscale.GetInt() == 0) start_upscale.SetInt(3);
}

// The result scales each side of the image, so 0.5 turns 1920x1080 into 960x540, a quarter of the
// pixels. A preset outside 1 to 5 keeps the scale in use.
float ChooseRenderScale(bool manualInit, float manualScale, int upscalePreset, float current) {
  if (manualInit) return manualScale;
  switch (upscalePreset) {
    case 1: return 0.5f;
    case 2: return 0.55f;
    case 3: return 0.65f;
    case 4: return 0.8f;
    case 5: return 1.0f;
    default: return current;
  }
}

// Works from the request alone and touches no variable, so the same request gives the same answer;
// PrepareVideo stores the outcome.
ResolutionChoice ChooseResolution(const ResolutionRequest& request) {
  ResolutionChoice out;
  if (!request.manualInit) {
    out.fullscreen = true;
    out.maximize = false;
    out.xres = request.presetX;
    out.yres = request.presetY;
    // One missing side discards both, since half a preset says nothing about the shape: 1920x0
    // becomes the desktop size, not 1920 by something.
    if (request.presetX == 0 || request.presetY == 0) {
      out.xres = request.desktopWidth;
      out.yres = request.desktopHeight;
    }
    return out;
  }
  out.fullscreen = request.fullscreen;
  out.maximize = request.maximize;
  const int screenWidth = request.screenWidth > 0 ? request.screenWidth : request.desktopWidth;
  const int screenHeight = request.screenHeight > 0 ? request.screenHeight : request.desktopHeight;
  // The shape used when only one side is forced. The 1.0 avoids a division by zero when neither
  // the screen nor the desktop has a known height.
  const float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 1.0f;
  const int fx = request.forceX, fy = request.forceY;
  // A forced side is kept and the other follows from the aspect; with both forced the aspect is
  // not used. On a 1280x1024 screen the aspect is 1.25, so a width of 1000 gives 1000x800, a
  // height of 800 gives the same, and a window with nothing forced becomes 900x720.
  auto forced = [&](bool windowed) {
    if (fx > 0) {
      out.xres = fx;
      out.yres = fy > 0 ? fy : static_cast<int>(std::trunc(static_cast<float>(fx) / aspect));
    } else if (fy > 0) {
      out.xres = static_cast<int>(std::trunc(static_cast<float>(fy) * aspect));
      out.yres = fy;
    } else if (windowed) {
      out.yres = 720;
      out.xres = static_cast<int>(std::trunc(720.0f * aspect));
    } else {
      out.xres = request.desktopWidth;
      out.yres = request.desktopHeight;
    }
  };
  // Full screen wins when both switches are set. Maximize takes the desktop size and ignores any
  // forced size.
  if (request.fullscreen) {
    forced(false);
  } else if (request.maximize) {
    out.xres = request.desktopWidth;
    out.yres = request.desktopHeight;
  } else {
    forced(true);
  }
  return out;
}

RenderChainPlan PlanRenderChain(const RenderPresets& presets, float currentShadowRange) {
  RenderChainPlan plan;
  // Shadow preset 1 and values outside 1 to 5 set no range of their own, so the caller's current
  // one has to be in place before the switch.
  plan.shadowRange = currentShadowRange;
  switch (presets.shadowDetail) {
    case 1:
      plan.sunShadows = false;
      plan.shadowFilter = eng::ShadowFilter::PCF4;
      break;
    case 2:
      plan.shadowRange = 2500.0f;
      plan.shadowFilter = eng::ShadowFilter::PCF4;
      break;
    case 3:
      plan.shadowRange = 3000.0f;
      plan.shadowFilter = eng::ShadowFilter::PCF8;
      break;
    case 4:
      plan.shadowRange = 3500.0f;
      plan.shadowFilter = eng::ShadowFilter::PCF16;
      break;
    case 5:
      plan.shadowRange = 4500.0f;
      plan.shadowFilter = eng::ShadowFilter::PCSS16;
      break;
    default:
      plan.shadowFilter = eng::ShadowFilter::PCF4;
      break;
  }
  plan.textureFilter = presets.effectDetail >= 4 ? eng::TextureFilter::Anisotropic : eng::TextureFilter::Trilinear;
  // Needs both the variable and an effect preset of at least 2. Without this pass Startup hands
  // the haze effect a null pointer in its place.
  plan.particlePass = presets.secondGBuffer && presets.effectDetail > 1;
  plan.occlusionTests = presets.occlusionTest;
  plan.glow = presets.postDetail >= 3;
  plan.ssao = presets.postDetail >= 3;
  if (plan.ssao) {
    // Preset 3 gives 8 samples, 4 gives 16 and 5 gives 32 with the adaptive filter. A value above
    // 5 still has the effect, but with 8 samples.
    plan.ssaoSamples = presets.postDetail == 4 ? 16 : presets.postDetail == 5 ? 32 : 8;
    plan.ssaoAdaptiveFilter = presets.postDetail == 5;
  }
  plan.antiAlias = presets.antialias == 1;
  plan.haze = presets.postDetail >= 3;
  plan.toneMapping = presets.toneMap;
  return plan;
}

// Startup is the place that reads these, so a changed preset shows only after the next Startup.
// ApplyPresetDefaults has to run earlier, or an unset 0 would be planned as the lowest level.
RenderPresets PresetsFromVariables() {
  RenderPresets presets;
  presets.shadowDetail = start_shadowdetail.GetInt();
  presets.postDetail = start_postdetail.GetInt();
  presets.effectDetail = start_effectdetail.GetInt();
  presets.antialias = start_antialias.GetInt();
  presets.secondGBuffer = r_second_gbuffer.GetBool();
  presets.occlusionTest = r_occlusion_test.GetBool();
  presets.toneMap = r_tonemap.GetBool();
  return presets;
}

// The first character marks the kind of message for the console: "!" for a warning, "?" for an
// error, "|" for the rest. The text goes in as an argument, not as the format, so a percent sign
// in a report is printed as it is.
int EngineReportHandler(const char* text, int kind) {
  if (kind == eng::kReportWarning) {
    BLConsolePrintf("!%s", text);
  } else if (kind == eng::kReportError) {
    BLConsolePrintf("?%s", text);
  } else {
    BLConsolePrintf("|%s", text);
  }
  return 0;
}

// ---- the set-up -------------------------------------------------------------------------------------

RendererSetup::RendererSetup() = default;

RendererSetup::~RendererSetup() {
  // Reached without Shutdown only at program exit, when the application and its drawing context
  // may be gone: nothing here touches either.
  if (!mApp) return;
  // First here but last in Shutdown: objects released after the device is shut down only forget
  // their names, which is what is needed once the drawing context may be gone.
  eng::RenderDevice::Shutdown();
  mUpscalePresent.reset();
  mPresenter.reset();
  mRendererNode.reset();
  eng::TechniqueRegistry& techniques = eng::Techniques();
  for (eng::ShaderLibrary* library : {mBaseShaderLib, mFixedFunctionShaderLib, mPostProcessShaderLib, mDeferredShadingLib})
    if (library) techniques.ReleaseLibrary(library);
}

void RendererSetup::PrepareVideo(EngineApp& app, eng::VideoConfig& config) {
  eng::SetReportHandler(EngineReportHandler);
  // Has to come before the scale is chosen: with start_upscale still 0, ChooseRenderScale would
  // keep the old scale instead of taking preset 3, which is 0.65.
  ApplyPresetDefaults();
  mRenderScale = ChooseRenderScale(r_manual_init.GetBool(), r_upscale.GetFloat(), start_upscale.GetInt(), mRenderScale);

  // Without a display (headless) the configured size stands in for the desktop.
  int desktopWidth = config.width > 0 ? config.width : 1280;
  int desktopHeight = config.height > 0 ? config.height : 720;
  eng::QueryDesktopSize(desktopWidth, desktopHeight);

  ResolutionRequest request;
  request.manualInit = r_manual_init.GetBool();
  request.fullscreen = r_fullscreen.GetBool();
  request.maximize = r_maximize.GetBool();
  request.presetX = start_resolution_x.GetInt();
  request.presetY = start_resolution_y.GetInt();
  request.forceX = r_force_xres.GetInt();
  request.forceY = r_force_yres.GetInt();
  request.desktopWidth = desktopWidth;
  request.desktopHeight = desktopHeight;
  const ResolutionChoice choice = ChooseResolution(request);
  // Written back because later steps read the variables, not the config: ApplyWindowStyle takes
  // its mode from these two, and Startup and the present hook take the size from r_xres and
  // r_yres.
  r_fullscreen.SetBool(choice.fullscreen);
  r_maximize.SetBool(choice.maximize);
  r_xres.SetInt(choice.xres);
  r_yres.SetInt(choice.yres);
  r_xres_view.SetInt(choice.xres);
  r_yres_view.SetInt(choice.yres);
  r_xres_view_offset.SetInt(0);
  r_yres_view_offset.SetInt(0);

  config.width = choice.xres;
  config.height = choice.yres;
  config.fullscreen = choice.fullscreen;
  config.title = s_appname.GetString().GetText();
  config.vsync = r_vsync.GetBool();
  (void)app;
}

bool RendererSetup::Startup(EngineApp& app) {
  // A second Startup therefore builds everything anew. On the first one mApp is still null and the
  // call returns at once.
  Shutdown();
  mApp = &app;
  eng::SetReportHandler(EngineReportHandler);
  // The textures, shader libraries and techniques below are made on the device, so it has to exist
  // before them.
  eng::RenderDevice::Init(app.GetWindow());
  ApplyWindowStyle();
  mPlan = PlanRenderChain(PresetsFromVariables(), app.GetSunShadowDistance());

  // Texture defaults.
  eng::SetDefaultTextureFilter(mPlan.textureFilter);
  eng::SetDefaultLodBias(r_tex_mipbias.GetFloat());
  // Set before the upscale context is made, because that context takes over the main context's
  // field of view further down.
  app.GetMainContext().SetFieldOfView(0.0f, 45.0f);

  // Time of day and shader libraries.
  mTimeOfDay = std::make_unique<TimeOfDayHandler>();
  eng::TechniqueRegistry& techniques = eng::Techniques();
  // Loaded ahead of the techniques made from them, such as "upscale_present" below. Shutdown
  // releases the libraries by a written-out list, so a library added here needs an entry there
  // too.
  mFixedFunctionShaderLib = techniques.LoadLibrary("shaders/FixedFunctionShaders");
  mBaseShaderLib = techniques.LoadLibrary("shaders/tvk_base");
  mPostProcessShaderLib = techniques.LoadLibrary("shaders/PostProcess");
  mDeferredShadingLib = techniques.LoadLibrary("shaders/DeferredShading");
  mHighlightingLib = techniques.LoadLibrary("shaders/highlighting");
  mGroundSpotLib = techniques.LoadLibrary("shaders/dirtspot");
  mDetailPolygonLib = techniques.LoadLibrary("shaders/editor_detailpoly");
  mSelectorLib = techniques.LoadLibrary("shaders/selector");
  mSmutPatchLib = techniques.LoadLibrary("shaders/smutpatch");
  mPositionColorLib = techniques.LoadLibrary("shaders/positioncolor");
  mModelTechniquesLib = techniques.LoadLibrary("shaders/model_techniques");
  mCrosshairLib = techniques.LoadLibrary("shaders/crosshair");
  mDroneScanLib = techniques.LoadLibrary("shaders/dronescan");
  mZoneLib = techniques.LoadLibrary("shaders/editor_vobject");
  mZoneLineLib = techniques.LoadLibrary("shaders/editor_line");
  // The water surfaces of lakes, seas and rivers.
  mLiquidLib = techniques.LoadLibrary("shaders/liquid");
  // Hand-built strips (the helicopters' and cranes' ropes) take their technique from here when
  // they are made.
  mInitialPassLib = techniques.LoadLibrary("shaders/initialpass");

  // The setting alone is not enough: on a device without float targets the renderer is built
  // without HDR even when r_hdr is on.
  const bool hdr = r_hdr.GetBool() && eng::RenderDevice::SupportsFloatTargets();

  // The scaled image: its own targets and context, shown on the window by "upscale_present".
  const int width = std::max(1, static_cast<int>(std::trunc(static_cast<float>(r_xres.GetInt()) * mRenderScale)));
  // Both sides are cut to whole pixels and kept at 1 or more, because r_xres and r_yres are 0
  // until PrepareVideo has filled them.
  const int height = std::max(1, static_cast<int>(std::trunc(static_cast<float>(r_yres.GetInt()) * mRenderScale)));
  mUpscaleColorTarget = std::make_unique<eng::Texture>("upscale color target");
  mUpscaleColorTarget->Create2D(width, height, eng::TextureFormat::RGBA8);
  mUpscaleDepthTarget = std::make_unique<eng::Texture>("upscale depth target");
  mUpscaleDepthTarget->Create2D(width, height, eng::TextureFormat::Depth24Stencil8);
  eng::RenderContext& main = app.GetMainContext();
  mUpscaleContext = std::make_unique<eng::RenderContext>("upscale");
  // The scaled image takes the main context's camera, field of view and clip planes, so that it
  // shows the same view; only its size differs.
  mUpscaleContext->SetCamera(main.GetCamera());
  float fovX = 0.0f, fovY = 0.0f;
  main.GetFieldOfView(fovX, fovY);
  mUpscaleContext->SetFieldOfView(fovX, fovY);
  mUpscaleContext->SetClipPlanes(main.GetNearClip(), main.GetFarClip());
  mUpscaleContext->SetSize(width, height);
  mUpscaleContext->SetPriority(kUpscaleContextPriority);
  app.GetContexts().Add(mUpscaleContext.get());
  mUpscalePresent = techniques.CreateTechnique("upscale_present");
  // The technique may be missing, and then the present hook draws nothing. At scale 1 each pixel
  // of the image meets one pixel of the window, so nothing has to be blended; at other scales
  // linear filtering smooths the stretch.
  if (mUpscalePresent && mUpscalePresent->GetPassCount() > 0)
    mUpscalePresent->GetPass(0).SetSamplerFilter(mRenderScale == 1.0f ? eng::TextureFilter::Nearest
                                                                      : eng::TextureFilter::Linear);
  mPresenter = std::make_unique<eng::TexturePresenter>();

  // The renderer node.
  mCollectorFactory.SetWorldActiveQuery([&app] { return app.IsWorldActive(); });
  // The node is handed the upscale context and both targets by reference, so they have to outlive
  // it; Shutdown resets them after the node for this reason.
  mRendererNode = std::make_unique<eng::DeferredRenderer>(app, *mUpscaleContext, *mUpscaleColorTarget,
                                                          *mUpscaleDepthTarget, hdr, &mCollectorFactory);
  mRendererNode->SetTimeOfDay(mTimeOfDay.get());
  app.SetRendererNode(mRendererNode.get());

  // Sun, shadows and lights.
  app.SetSunShadowDistance(mPlan.shadowRange);
  mRendererNode->SetSunShadows(mPlan.sunShadows);
  // Add takes over the effect and gives back a plain pointer. Such members are valid only while
  // the node lives, and Shutdown sets them to null before it destroys the node.
  mLights = mRendererNode->Add(std::make_unique<eng::DeferredLights>(mPlan.shadowFilter, false, 2.0f, 2.0f));
  // Reads the shadow distance from the application and passes the sun on to the node, so both have
  // to be set by now.
  SetSunIntensity(1.0f);
  mRendererNode->GetAccumulationContext().SetPriority(kLightAccumulationPriority);
  // The accumulation context already had its place in the list, so the list is sorted again for
  // the new priority to count.
  mRendererNode->ResortContexts();

  // The second G-buffer, before the haze (which borrows its accumulation texture).
  if (mPlan.particlePass) mParticlePass = mRendererNode->Add(std::make_unique<DeferredParticlePass>());

  // The techniques of the game objects' states (highlights, darkening, transparency).
  mShaderSetPass = mRendererNode->Add(std::make_unique<eng::ShaderSetPass>());

  // The table keeps a pointer to mCapturedCamera, which CaptureCullingFrustum refills in place, so
  // it sees each new view without being told.
  if (mPlan.occlusionTests) mOcclusionTests = std::make_unique<OcclusionTestTable>(&mCapturedCamera);

  // Glow: off until the scene switches it on.
  if (mPlan.glow) {
    mGlow = mRendererNode->Add(std::make_unique<eng::PostProcessGlow>(2));
    mGlow->SetGlowParameters(0.05f, 1.5f, 0.333f);
    mGlow->SetActive(false);
    mGlowEnabled = false;
  }
  if (mPlan.ssao) {
    mSSAO = mRendererNode->Add(std::make_unique<eng::PostProcessSSAO>(
        48.0f, 2, true, mPlan.ssaoSamples, mPlan.ssaoAdaptiveFilter ? eng::SSAOFilter::Adaptive : eng::SSAOFilter::Gaussian));
    mSSAO->SetDepthOffset(3.0f);
    mSSAO->SetRangeFactor(0.0001f);
  }
  // Edges are found from normal discontinuities only.
  if (mPlan.antiAlias) {
    mAntiAlias = mRendererNode->Add(std::make_unique<eng::DeferredAntiAlias>(r_aa_strength.GetFloat()));
    mAntiAlias->SetWeights(1.0f, 0.0f);
    mAntiAlias->SetThresholds(0.2f, 0.0f);
  }

  // Depth fog: always there, switched by the weather.
  mDepthFog = mRendererNode->Add(std::make_unique<eng::DepthFog>());
  // Taken out, given its priority and added again, so that the list places the context by the new
  // number.
  mRendererNode->GetContexts().Remove(&mDepthFog->GetContext());
  mDepthFog->GetContext().SetPriority(kDepthFogContextPriority);
  mRendererNode->GetContexts().Add(&mDepthFog->GetContext());
  // Stands for the weather's fog alone. While it is false UpdateSun still switches the pass on,
  // for the haze at the horizon.
  mDepthFogEnabled = false;
  mDepthFog->SetActive(false);

  // Comes after the particle pass, since its pointer is handed over here; it is null when the plan
  // has no such pass.
  if (mPlan.haze) mHaze = mRendererNode->Add(std::make_unique<HazeEffect>(mParticlePass));

  // The final pass.
  if (mPlan.toneMapping) {
    // One of the two final passes is added, never both, and the pointer to the other stays null.
    mToneMapping = mRendererNode->Add(
        std::make_unique<eng::ToneMapping>(eng::ToneMapMode::Scale, 0.8f, 1.4f, 0.0f, false));
  } else {
    mCopy = mRendererNode->Add(std::make_unique<eng::CopyPostProcess>());
  }

  SetGamma(r_gamma.GetFloat());
  eng::GetRenderWorld().GetDepthFog().enabled = false;
  // Holders of device-side data build it again.
  eng::TriggerRestoreResources();
  return true;
}

void RendererSetup::Shutdown() {
  // Makes a repeated call harmless: mApp is set to null near the end, and the destructor tests the
  // same pointer.
  if (!mApp) return;
  // Holders of device-side data let it go before the device does.
  eng::TriggerReleaseResources();
  EngineApp& app = *mApp;
  mUpscalePresent.reset();
  mPresenter.reset();
  // The application lets go of the node before it is destroyed, but only if it still uses this
  // one; a node set by someone else stays.
  if (app.GetRendererNode() == mRendererNode.get()) app.SetRendererNode(nullptr);
  // The queries are given back to the renderer's own query object, so this has to happen while the
  // node still exists.
  if (mOcclusionTests && mRendererNode) mOcclusionTests->ReleaseQueries(mRendererNode->GetOcclusionQueries());
  mLights = nullptr;
  mToneMapping = nullptr;
  mCopy = nullptr;
  mDepthFog = nullptr;
  mSSAO = nullptr;
  mGlow = nullptr;
  mAntiAlias = nullptr;
  mHaze = nullptr;
  mParticlePass = nullptr;
  mShaderSetPass = nullptr;
  mRendererNode.reset();
  eng::TechniqueRegistry& techniques = eng::Techniques();
  if (mLiquidLib) techniques.ReleaseLibrary(mLiquidLib);
  mLiquidLib = nullptr;
  for (eng::ShaderLibrary** library :
       {&mBaseShaderLib, &mFixedFunctionShaderLib, &mPostProcessShaderLib, &mDeferredShadingLib, &mHighlightingLib, &mGroundSpotLib,
        &mDetailPolygonLib, &mSelectorLib, &mSmutPatchLib, &mPositionColorLib,
        &mModelTechniquesLib, &mCrosshairLib, &mDroneScanLib, &mZoneLib, &mZoneLineLib, &mInitialPassLib}) {
    // A library that failed to load is null and is skipped.
    if (*library) techniques.ReleaseLibrary(*library);
    *library = nullptr;
  }
  // The application's list was given a plain pointer, so the context leaves the list before it is
  // destroyed.
  if (mUpscaleContext) app.GetContexts().Remove(mUpscaleContext.get());
  mUpscaleContext.reset();
  mUpscaleColorTarget.reset();
  mUpscaleDepthTarget.reset();
  mOcclusionTests.reset();
  mTimeOfDay.reset();
  // Comes after the renderer, the techniques and the libraries are let go, since their programs
  // count as unused only then.
  techniques.PurgeUnusedPrograms();
  mCapturedCamera.valid = false;
  mApp = nullptr;
  // The drawing context goes with the engine: objects released later only forget their names.
  eng::RenderDevice::Shutdown();
}

void RendererSetup::SetToneMapping(float saturation, float contrast, float brightness) {
  if (mToneMapping)
    mToneMapping->Set(eng::ToneMapMode::Scale, saturation, contrast, brightness, eng::Color{255, 255, 255, 255}, false);
  // Stored even without a tone mapping pass, so these members hold the last values asked for, not
  // proof that they are shown.
  mToneSaturation = saturation;
  mToneContrast = contrast;
  mToneBrightness = brightness;
}

void RendererSetup::SetGlow(bool on, float bias, float exponent, float scale, float blur) {
  if (!mGlow) return;
  mGlowEnabled = on;
  mGlow->SetActive(on);
  // Switching off ignores the other arguments, and the effect keeps the parameters it was last
  // given.
  if (!on) return;
  mGlow->SetGlowParameters(bias, exponent, scale);
  mGlow->SetBlur(blur);
}

void RendererSetup::ApplyAntiAliasStrength() {
  if (mAntiAlias) mAntiAlias->SetStrength(r_aa_strength.GetFloat());
}

void RendererSetup::ApplySSAORange() {
  if (mSSAO) mSSAO->SetSampleRadius(r_ssao_range.GetFloat());
}

// Both r_ssao_offs and r_ssao_rfactor lead here, so a change to one sends the current value of the
// other along with it.
void RendererSetup::ApplySSAODepth() {
  if (!mSSAO) return;
  mSSAO->SetDepthOffset(r_ssao_offs.GetFloat());
  mSSAO->SetRangeFactor(r_ssao_rfactor.GetFloat());
}

void RendererSetup::ApplyHaze() {
  // Distortion and speed are not handed over as numbers: a change to either variable has the
  // effect build its technique again.
  if (mHaze) mHaze->RebuildTechnique();
}

float RendererSetup::GetShadowRange() const { return mApp ? mApp->GetSunShadowDistance() : 3500.0f; }

void RendererSetup::SetSunIntensity(float intensity) {
  if (!mApp) return;
  const float range = mApp->GetSunShadowDistance();
  // Setting up the sun again is skipped when the intensity, shadow offset, range and texture size
  // all match what the renderer already has. The floats can be compared exactly because they are
  // the same stored values, not results of new arithmetic. On the first call HasSun is false, so
  // the sun is built.
  if (mRendererNode && mRendererNode->HasSun() && mRendererNode->GetSunSetupIntensity() == intensity &&
      mRendererNode->GetShadowOffset() == r_shadowoffs.GetFloat() && mRendererNode->GetShadowRange() == range &&
      mRendererNode->GetShadowTextureSize() == static_cast<int>(kShadowTextureSize))
    return;
  mApp->SetSunIntensityFactor(intensity);
  if (mRendererNode)
    mRendererNode->SetupSun(intensity, range, static_cast<int>(kShadowTextureSize), r_shadowoffs.GetFloat());
  // A sun that is set up anew also ends any lightning; a call that returned early above leaves it
  // running.
  mApp->SetLightningIntensity(0.0f);
}

float RendererSetup::GetSunIntensity() const { return mApp ? mApp->GetSunIntensityFactor() : 1.0f; }

void RendererSetup::SetDepthFog(bool on, const eng::Color& color, float start, float end) {
  if (!mDepthFog) return;
  mDepthFogEnabled = on;
  mDepthFog->SetActive(on);
  // The pass, the render world's flag and mDepthFogEnabled change together. After switching off,
  // the next UpdateSun turns the first two on again with the horizon's haze, while the third stays
  // false.
  eng::GetRenderWorld().GetDepthFog().enabled = on;
  if (mTimeOfDay) mTimeOfDay->SetFog(color, start, end);
}

bool RendererSetup::SetGamma(float gamma) {
  // The negated comparison also catches NaN. After a refusal the earlier gamma stays in force for
  // both the 3D image and the overlay.
  if (!(gamma > 0.0f) || !std::isfinite(gamma)) {
    BLConsolePrintf("!failed to set gamma %.4f", static_cast<double>(gamma));
    return false;
  }
  mGamma = gamma;
  // The GUI is drawn over the 3D image and gets the same gamma.
  eng::SetOverlayGamma(gamma);
  return true;
}

void RendererSetup::ApplyTextureLodBias(float bias) { eng::SetDefaultLodBias(bias); }

// Gets past the early return in SetSunIntensity because the offset there differs from the one the
// renderer holds, even though the intensity is the same.
void RendererSetup::ApplyShadowOffset() {
  // The intensity the sun was last built with: the frame's own intensity also holds the time of
  // day's factor and any lightning, which must not become the sun's new base.
  if (mRendererNode) SetSunIntensity(mRendererNode->GetSunSetupIntensity());
}

// The distances over which the far ground fades into the sky while the weather has no fog:
// beyond the near scene, and within the view's far plane.
constexpr float kRendererHorizonHazeStart = 6000.0f;
constexpr float kRendererHorizonHazeEnd = 20000.0f;

// Tints the sky's colour with the light of the scene. If ambient and sun add up to 1.0, 0.8 and
// 0.5 in linear light, the tints are 1, 0.8 and 0.5, and a sky of 0.4 in each channel becomes
// 0.46, 0.368 and 0.23 before it is turned back into sRGB.
eng::Color HorizonHazeColor(const eng::Color& sky, const eng::Color& ambient, const eng::Color& sun) {
  const std::uint8_t skyChannels[3] = {sky.r, sky.g, sky.b};
  const std::uint8_t ambientChannels[3] = {ambient.r, ambient.g, ambient.b};
  const std::uint8_t sunChannels[3] = {sun.r, sun.g, sun.b};
  float light[3];
  // Summed in linear light because sRGB values are not proportional to brightness, so adding them
  // directly would give a wrong mix.
  for (int i = 0; i < 3; ++i) light[i] = eng::SrgbToLinear(ambientChannels[i]) + eng::SrgbToLinear(sunChannels[i]);
  const float brightest = std::max({light[0], light[1], light[2]});
  std::uint8_t haze[3];
  for (int i = 0; i < 3; ++i) {
    // Dividing by the brightest channel keeps the hue of the light but not its strength. With no
    // light at all the tint is 1, which avoids dividing zero by zero.
    const float tint = brightest > 0.0f ? light[i] / brightest : 1.0f;
    const float linear = eng::SrgbToLinear(skyChannels[i]) * 1.15f * tint;
    haze[i] = static_cast<std::uint8_t>(std::lround(eng::LinearToSrgb(linear) * 255.0f));
  }
  return eng::Color{haze[0], haze[1], haze[2], 255};
}

void RendererSetup::UpdateSun(EngineApp& app) {
  if (!mRendererNode || !mRendererNode->HasSun()) return;
  // Comes before the haze, whose colour is mixed from the sky, ambient and sun colours that the
  // renderer holds.
  mRendererNode->UpdateSunFromTimeOfDay();
  // Without the weather's fog the far ground fades into the sky's colour at the horizon, so that
  // the terrain meets the sky in haze instead of ending at a hard line; the near scene and the
  // sky itself stay as drawn. The weather's fog, while on, takes the pass over and covers all.
  if (mDepthFog != nullptr) {
    eng::LinearDepthFog& fog = eng::GetRenderWorld().GetDepthFog();
    fog.overSky = mDepthFogEnabled;
    if (!mDepthFogEnabled) {
      fog.enabled = true;
      fog.color = HorizonHazeColor(mRendererNode->GetSkyColor(), mRendererNode->GetAmbientColor(),
                                   mRendererNode->GetSunColor());
      fog.start = kRendererHorizonHazeStart;
      fog.end = kRendererHorizonHazeEnd;
      // Needed at each update, because SetDepthFog switches the same pass off when the weather's
      // fog ends.
      mDepthFog->SetActive(true);
    }
  }
  SunLight light;
  if (mTimeOfDay) {
    mTimeOfDay->GetSunGradientColor(light.color);
    mTimeOfDay->GetSunGradientFactor(light.intensity);
  }
  // The application's sun factor and the lightning are mixed in only here. The intensity that the
  // sun was set up with is left as it was, and ApplyShadowOffset depends on that.
  light = MixSunLight(light, app.GetSunIntensityFactor(), app.GetLightningIntensity());
  mRendererNode->SetSunColor(light.color);
  mRendererNode->SetSunIntensity(light.intensity);
}

void RendererSetup::OnRenderHook(const eng::CallbackData& data, const std::function<void()>& drawOverlay) {
  if (!mApp) return;
  // The tests below check the context as well as the hook, because the same hook can arrive for
  // more than one context and each step belongs to a single one.
  eng::RenderContext* main = &mApp->GetMainContext();
  if (data.renderHook == eng::kRenderHookOpaqueGeometry && mRendererNode &&
      data.context == &mRendererNode->GetReferenceContext()) {
    // Queries go out at the reference context's opaque geometry hook, and their results are
    // collected at the main context's overlay hook below.
    if (mOcclusionTests) mOcclusionTests->IssueQueries(mRendererNode->GetOcclusionQueries());
  } else if (data.renderHook == eng::kRenderHookOverlay && data.context == main) {
    if (mOcclusionTests) mOcclusionTests->FetchResults(mRendererNode ? mRendererNode->GetOcclusionQueries() : nullptr);
    DrawOverlayPass(drawOverlay);
  } else if (data.renderHook == eng::kRenderHookPresent && data.context == main && mUpscalePresent && mPresenter) {
    const eng::Window* window = mApp->GetWindow();
    // Stretches the scaled image over the full r_xres by r_yres area, for example 960x540 over
    // 1920x1080. The gamma of the 3D image is applied in this draw.
    mPresenter->Draw(*mUpscaleColorTarget, *mUpscalePresent, 0, 0, r_xres.GetInt(), r_yres.GetInt(),
                     window ? window->GetHeight() : r_yres.GetInt(), mGamma);
  }
}

void RendererSetup::DrawOverlayPass(const std::function<void()>& drawOverlay) {
  // One press toggles once, however many frames the key is held.
  const bool held = eng::IsKeyDown(eng::Scancode::ScrollLock);
  if (held && !mScrollLockHeld) mOverlayHidden = !mOverlayHidden;
  mScrollLockHeld = held;
  // Tested after the key has been read, because otherwise a hidden overlay could not be switched
  // on again.
  if (mOverlayHidden) return;
  if (drawOverlay) drawOverlay();
}

void RendererSetup::ApplyWindowStyle() {
  if (!mApp || !mApp->GetWindow()) return;
  eng::Window* window = mApp->GetWindow();
  // Maximize uses the window's full-screen mode as well; the two differ in how ChooseResolution
  // picks the size. The mode is set only when it differs from the present one.
  const bool coverDesktop = r_fullscreen.GetBool() || r_maximize.GetBool();
  if (window->IsFullscreen() != coverDesktop) window->SetFullscreen(coverDesktop);
}

void RendererSetup::CaptureCullingFrustum() {
  if (!mApp || !mRendererNode) return;
  const eng::RenderContext& reference = mRendererNode->GetReferenceContext();
  // Falls back to the main context's camera when the reference context has none. Without either,
  // the last captured view stays as it was.
  const eng::Camera* camera = reference.GetCamera() ? reference.GetCamera() : mApp->GetMainContext().GetCamera();
  if (!camera) return;
  const eng::RenderContext& main = mApp->GetMainContext();
  float fovX = 0.0f, fovY = 0.0f;
  // Asks for the final angles, because the field of view set in Startup has a horizontal angle of
  // 0, which cannot span a frustum.
  main.GetFinalFieldOfView(fovX, fovY);
  mCapturedCamera.valid = true;
  mCapturedCamera.position = camera->GetPosition();
  mCapturedCamera.rotation = camera->GetRotation();
  mCapturedCamera.frustum.SetPerspective(camera->GetPosition(), camera->GetRotation(), fovX, fovY,
                                         main.GetNearClip(), main.GetFarClip());
}

void RendererSetup::ClearFrameCollections() {
  // Empties what the two effects have collected but keeps the effects themselves. Either pointer
  // is null when the plan left its effect out.
  if (mHaze != nullptr) mHaze->ClearMeshes();
  if (mParticlePass != nullptr) mParticlePass->Clear();
}
