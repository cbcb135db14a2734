// The graphics settings and the render chain of the application, headless: presets, resolution
// and render scale, the handlers of the variables, the chain that the start-up builds and the
// setters that change it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/deferred_particle_pass.h"
#include "app/haze_effect.h"
#include "app/renderer_setup.h"
#include "app/scene_application.h"
#include "app/time_of_day.h"
#include "engine/render/light.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model_entity.h"
#include "baselib/console.h"
#include "engine/events.h"
#include "engine/overlay/overlay.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/postprocess.h"
#include "engine/render/technique.h"
#include "engine/render/report.h"
#include "game/scene/scene_lighting.h"
#include "tests/render/render_test_support.h"

namespace {

// A console that keeps what was printed and whether it went to the log.
class RecordingConsole : public BLConsole {
 public:
  // These overrides do nothing; the tests read the lists below, so the console needs neither a
  // screen nor an input line.
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}
  // The format index is 2 because the hidden this parameter counts as the first argument, and the
  // 0 stands for a va_list that the compiler can't check. Text longer than 1023 characters is cut
  // by vsnprintf, so an expected message has to stay below that length.
  [[gnu::format(printf, 2, 0)]] void PrintV(const char* format, va_list args) override {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    lines.push_back(buffer);
  }
  // Adds the line to both lists, so logged is the part of lines that came through this method, in
  // the same order. A test can therefore tell the two ways of printing apart by looking at logged
  // alone.
  [[gnu::format(printf, 2, 0)]] void PrintfV(const char* format, va_list args) override {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    lines.push_back(buffer);
    logged.push_back(buffer);
  }
  // Everything printed by either method, one entry per call, with the leading level character
  // still in place.
  std::vector<std::string> lines;
  std::vector<std::string> logged;
};

// Makes a recording console the global one for the length of a block. The destructor body runs
// before the members are destroyed, so the global pointer is back on the previous console before
// this one dies. Scopes may nest as long as they end in reverse order, which local variables
// guarantee.
class ConsoleScope {
 public:
  // The previous console is read in the initialiser list, before the body replaces it; the other
  // order would remember the recording console itself.
  ConsoleScope() : mPrevious(BLGetConsole()) { BLSetConsole(&console); }
  ~ConsoleScope() { BLSetConsole(mPrevious); }
  RecordingConsole console;

 private:
  // The console to put back. It is not owned here.
  BLConsole* mPrevious;
};

// ---- decisions ------------------------------------------------------------------------------------

TEST(GraphicsPresets, DecideWhichPartsOfTheChainExist) {
  // Each row is filled by position: four preset values, two switches, then the expected plan. A
  // new field has to be added at the same place in every row, or the later values shift.
  struct Case {
    int shadow, post, effect, antialias;
    bool secondGBuffer, tonemap;
    // expected
    bool sunShadows;
    // A row that expects 1234 is one where the preset picks no range, so the value passed in comes
    // back. Shadow detail 1 is such a row, because it turns the sun shadows off.
    float range;
    eng::ShadowFilter filter;
    bool glow, ssao;
    // In these rows the count is 0 where SSAO is off, and 8, 16 and 32 for post details 3, 4 and
    // 5. The out-of-range post detail 6 falls back to 8, with the adaptive filter off.
    int samples;
    // The particle pass needs two things at once: an effect detail of at least 2 and the second
    // G-buffer. The row with effect 4 but no second buffer expects no pass, and so does the row
    // with the buffer but effect 1. Anti-aliasing is expected for the value 1 alone; 2, 3, 0 and
    // -1 leave it out.
    bool adaptive, aa, haze, particles, toneMapping;
    eng::TextureFilter textures;
  } cases[] = {
      // The first start's defaults: shadow 3, post 3, effect 3, anti-aliasing 2.
      {3, 3, 3, 2, true, true, true, 3000, eng::ShadowFilter::PCF8, true, true, 8, false, false, true, true, true,
       eng::TextureFilter::Trilinear},
      {1, 2, 1, 1, true, false, false, 1234, eng::ShadowFilter::PCF4, false, false, 0, false, true, false, false, false,
       eng::TextureFilter::Trilinear},
      {2, 4, 4, 0, false, true, true, 2500, eng::ShadowFilter::PCF4, true, true, 16, false, false, true, false, true,
       eng::TextureFilter::Anisotropic},
      {4, 5, 5, 1, true, true, true, 3500, eng::ShadowFilter::PCF16, true, true, 32, true, true, true, true, true,
       eng::TextureFilter::Anisotropic},
      {5, 6, 2, 3, true, true, true, 4500, eng::ShadowFilter::PCSS16, true, true, 8, false, false, true, true, true,
       eng::TextureFilter::Trilinear},
      // Values outside 1 to 5 keep the shadows on with PCF4 and the range unchanged.
      {0, 1, 2, -1, true, true, true, 1234, eng::ShadowFilter::PCF4, false, false, 0, false, false, false, true, true,
       eng::TextureFilter::Trilinear},
      {9, 3, 1, 2, true, true, true, 1234, eng::ShadowFilter::PCF4, true, true, 8, false, false, true, false, true,
       eng::TextureFilter::Trilinear},
  };
  for (const Case& c : cases) {
    RenderPresets presets;
    presets.shadowDetail = c.shadow;
    presets.postDetail = c.post;
    presets.effectDetail = c.effect;
    presets.antialias = c.antialias;
    presets.secondGBuffer = c.secondGBuffer;
    presets.toneMap = c.tonemap;
    // The second argument plays the current shadow range. 1234 is none of the ranges the presets
    // choose, so it can't be mistaken for one of them.
    const RenderChainPlan plan = PlanRenderChain(presets, 1234.0f);
    // Adds the three details to each failure message in this pass of the loop, since the checks
    // themselves don't say which row they belong to.
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow << " post " << c.post << " effect " << c.effect);
    EXPECT_EQ(plan.sunShadows, c.sunShadows);
    EXPECT_FLOAT_EQ(plan.shadowRange, c.range);
    EXPECT_EQ(plan.shadowFilter, c.filter);
    EXPECT_EQ(plan.glow, c.glow);
    EXPECT_EQ(plan.ssao, c.ssao);
    EXPECT_EQ(plan.ssaoSamples, c.samples);
    EXPECT_EQ(plan.ssaoAdaptiveFilter, c.adaptive);
    EXPECT_EQ(plan.antiAlias, c.aa);
    EXPECT_EQ(plan.haze, c.haze);
    EXPECT_EQ(plan.particlePass, c.particles);
    EXPECT_EQ(plan.toneMapping, c.toneMapping);
    EXPECT_EQ(plan.textureFilter, c.textures);
  }
}

// By hand, the given scale wins and the preset is ignored: {true, 0.3, 5} gives 0.3 although
// preset 5 means 1.0. By preset, 1 to 5 pick from a fixed ladder, and 0 or 6 keep the current
// scale, here 0.77.
TEST(GraphicsPresets, RenderScaleByPresetOrByHand) {
  struct Case {
    bool manual;
    float manualScale;
    int preset;
    float expected;
  } cases[] = {{false, 0.3f, 1, 0.5f}, {false, 0.3f, 2, 0.55f}, {false, 0.3f, 3, 0.65f}, {false, 0.3f, 4, 0.8f},
               {false, 0.3f, 5, 1.0f}, {false, 0.3f, 0, 0.77f}, {false, 0.3f, 6, 0.77f}, {true, 0.3f, 5, 0.3f},
               {true, 1.0f, 1, 1.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ChooseRenderScale(c.manual, c.manualScale, c.preset, 0.77f), c.expected) << c.preset;
}

// Zero counts as unset. The four variables at 0 get 3, 3, 3 and 2, while the lighting detail of 5
// and the upscale preset of 1 must survive, which shows that a choice already made is not
// overwritten.
TEST(GraphicsPresets, UnsetPresetsGetTheirDefaults) {
  start_shadowdetail.SetInt(0);
  start_lightingdetail.SetInt(5);
  start_postdetail.SetInt(0);
  start_effectdetail.SetInt(0);
  start_antialias.SetInt(0);
  start_upscale.SetInt(1);
  ApplyPresetDefaults();
  EXPECT_EQ(start_shadowdetail.GetInt(), 3);
  EXPECT_EQ(start_lightingdetail.GetInt(), 5);
  EXPECT_EQ(start_postdetail.GetInt(), 3);
  EXPECT_EQ(start_effectdetail.GetInt(), 3);
  EXPECT_EQ(start_antialias.GetInt(), 2);
  EXPECT_EQ(start_upscale.GetInt(), 1);
}

TEST(Resolution, FollowsPresetsOrTheForcedSizes) {
  // The last two numbers of a request are the desktop size, which also supplies the aspect ratio
  // when one side is forced. A forced height of 600 on a 1024 x 768 desktop gives 600 * 1024 / 768
  // = 800 wide; a forced width of 1600 on 1920 x 1080 gives 1600 * 1080 / 1920 = 900 high. A
  // preset with one side 0 counts as no preset, and a maximised window takes the desktop size over
  // any forced one.
  struct Case {
    const char* what;
    ResolutionRequest request;
    ResolutionChoice expected;
  } cases[] = {
      {"presets", {false, false, true, 1024, 768, 0, 0, 1920, 1080}, {1024, 768, true, false}},
      {"no preset: desktop", {false, false, false, 1024, 0, 0, 0, 1920, 1080}, {1920, 1080, true, false}},
      {"windowed, nothing forced", {true, false, false, 0, 0, 0, 0, 1920, 1080}, {1280, 720, false, false}},
      {"forced height at 4:3", {true, false, false, 0, 0, 0, 600, 1024, 768}, {800, 600, false, false}},
      {"forced width at 16:9", {true, false, false, 0, 0, 1600, 0, 1920, 1080}, {1600, 900, false, false}},
      {"forced both", {true, true, false, 0, 0, 1000, 500, 1920, 1080}, {1000, 500, true, false}},
      {"full screen, nothing forced", {true, true, false, 0, 0, 0, 0, 2560, 1440}, {2560, 1440, true, false}},
      {"maximised", {true, false, true, 0, 0, 800, 600, 1920, 1200}, {1920, 1200, false, true}},
  };
  for (const Case& c : cases) {
    // The first flag decides which group of numbers counts. With it off, the result is full screen
    // whatever the next two flags say, as the first row shows with its third flag set.
    const ResolutionChoice got = ChooseResolution(c.request);
    EXPECT_EQ(got.xres, c.expected.xres) << c.what;
    EXPECT_EQ(got.yres, c.expected.yres) << c.what;
    EXPECT_EQ(got.fullscreen, c.expected.fullscreen) << c.what;
    EXPECT_EQ(got.maximize, c.expected.maximize) << c.what;
  }
}

// ---- variable handlers ------------------------------------------------------------------------------

TEST(RendererVariables, RefuseValuesOutsideTheirRangeWithTheirMessage) {
  struct Case {
    BLCVar* var;
    const char* value;
    bool accepted;
    // The whole expected output in order. An empty list means that an accepted value must print
    // nothing at all.
    std::vector<std::string> lines;
    bool logged;  // printed with Printf (console and log) rather than Print
  } cases[] = {
      {&r_tex_mipbias, "8.0", true, {}, true},
      {&r_tex_mipbias, "-8", true, {}, true},
      {&r_tex_mipbias, "8.01", false, {"?r_tex_mipbias: allowed values are in range -8.0 to 8.0"}, true},
      {&r_tex_mipbias, "-9", false, {"?r_tex_mipbias: allowed values are in range -8.0 to 8.0"}, true},
      {&r_haze_distort, "-0.1", false, {"?r_haze_distort: values must be >0"}, true},
      {&r_haze_distort, "0.01", true, {}, true},
      {&r_haze_speed, "0", true, {}, true},
      {&r_haze_speed, "-1", false, {"?r_haze_speed: values must be >0"}, true},
      {&r_df_type, "3", true, {}, false},
      {&r_df_type, "-1", false,
       {"?r_df_type: allowed values are in range 0 to 3", "?\t\t\t 0 = no depth fog", "?\t\t\t 1 = linear depth fog",
        "?\t\t\t 2 = exponential depth fog", "?\t\t\t 3 = exponential^2 depth fog"},
       false},
      {&r_df_type, "4", false,
       {"?r_df_type: allowed values are in range 0 to 3", "?\t\t\t 0 = no depth fog", "?\t\t\t 1 = linear depth fog",
        "?\t\t\t 2 = exponential depth fog", "?\t\t\t 3 = exponential^2 depth fog"},
       false},
      {&r_df_red, "255", true, {}, true},
      {&r_df_red, "256", false, {"?r_df_red: allowed values are in range 0 to 255"}, true},
      {&r_df_green, "-1", false, {"?r_df_green: allowed values are in range 0 to 255"}, true},
      {&r_df_blue, "300", false, {"?r_df_blue: allowed values are in range 0 to 255"}, true},
      {&r_df_start, "-5", false, {"?r_df_start: allowed values are in range 0 to ..."}, true},
      {&r_df_start, "0", true, {}, true},
      {&r_df_end, "-1", false, {"?r_df_end: allowed values are in range 0 to ..."}, true},
      {&r_df_exp, "-0.001", false, {"?r_df_exp: allowed values are in range 0 to ..."}, true},
      {&r_df_exp, "0.5", true, {}, true},
      // Not-a-number and infinity lie in no range.
      {&r_tex_mipbias, "nan", false, {"?r_tex_mipbias: allowed values are in range -8.0 to 8.0"}, true},
      {&r_tex_mipbias, "inf", false, {"?r_tex_mipbias: allowed values are in range -8.0 to 8.0"}, true},
      {&r_tex_mipbias, "-infinity", false, {"?r_tex_mipbias: allowed values are in range -8.0 to 8.0"}, true},
      {&r_haze_distort, "nan", false, {"?r_haze_distort: values must be >0"}, true},
      {&r_haze_speed, "inf", false, {"?r_haze_speed: values must be >0"}, true},
      {&r_df_exp, "NaN", false, {"?r_df_exp: allowed values are in range 0 to ..."}, true},
      {&r_df_exp, "1e40", false, {"?r_df_exp: allowed values are in range 0 to ..."}, true},
      {&r_geomem_loc, "0", true, {}, false},
      {&r_geomem_loc, "3", false,
       {"?r_geomem_loc: allowed values are in range 0 to 2", "?\t\t\t 0 = system memory", "?\t\t\t 1 = AGP memory",
        "?\t\t\t 2 = video memory"},
       false},
  };
  for (const Case& c : cases) {
    // A new console for each row, so that its lists hold the output of this row's SetString and
    // nothing from earlier rows.
    ConsoleScope scope;
    // Read before the attempt so that a refusal can be compared with it. For example,
    // r_tex_mipbias stands at -8 from the row before when 8.01 is refused, and it must still be -8
    // afterwards.
    const BLString before = c.var->GetString();
    EXPECT_EQ(c.var->SetString(BLString(c.value)), c.accepted) << c.var->GetName() << " " << c.value;
    EXPECT_EQ(scope.console.lines, c.lines) << c.var->GetName() << " " << c.value;
    // The way of printing can be checked for refusals alone, as accepted values print nothing and
    // leave logged empty in any case.
    if (!c.accepted) {
      EXPECT_EQ(c.var->GetString(), before) << "a refused value leaves the variable";
      EXPECT_EQ(scope.console.logged.empty(), !c.logged) << c.var->GetName();
    }
  }
}

// Looks the variables up by name, as the console would, and compares their present text, not a
// stored default. A test that changes a variable listed here with a value therefore has to put it
// back: TearDown returns r_upscale to 1, and the SSAO test returns r_ssao_rfactor to 0.0001.
TEST(RendererVariables, AreRegisteredWithTheirFlagsAndDefaults) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  struct Case {
    const char* name;
    const char* type;
    // Compared as text, in the form the variable itself prints: 32000 reads 3.2e+04 and 1000 reads
    // 1e+03. An empty string means that the value is not checked.
    const char* value;
    std::uint32_t flags;
  } cases[] = {
      {"r_manual_init", "b", "0", BLCVF_SAVE},    {"start_upscale", "i", "", BLCVF_SAVE},
      {"r_xres", "i", "", 0},                     {"r_vsync", "b", "1", BLCVF_SAVE},
      {"r_upscale", "f", "1", BLCVF_SAVE},        {"r_gamma", "f", "", BLCVF_SAVE},
      {"r_tex_mipbias", "f", "", 0},              {"r_shadowoffs", "f", "", 0},
      {"r_ssao_rfactor", "f", "0.0001", 0},       {"r_haze_distort", "f", "", 0},
      {"zq_jpegscreenshots", "b", "1", 0},        {"r_anim_usethread", "b", "1", BLCVF_SAVE},
      {"r_colorbits", "i", "32", BLCVF_SAVE},     {"r_shader_exclusion", "s", "", BLCVF_SAVE | BLCVF_READONLY},
      {"r_clipfar", "f", "3.2e+04", BLCVF_SAVE},    {"r_df_end", "i", "", 0},
      {"r_geomem_loc", "i", "", BLCVF_SAVE},      {"r_usevbo", "b", "1", BLCVF_SAVE},
      {"r_cr_distfadeend", "f", "1e+03", 0},       {"r_hf_collisionaccuracy", "i", "4", BLCVF_SAVE},
  };
  for (const Case& c : cases) {
    BLCVar* var = manager->Find(c.name);
    // Has to be an ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(var, nullptr) << c.name;
    EXPECT_EQ(var->GetType(), c.type) << c.name;
    // The mask leaves just the save and read-only bits, so any other flag a variable carries
    // doesn't make the row fail.
    EXPECT_EQ(var->GetFlags() & (BLCVF_SAVE | BLCVF_READONLY), c.flags) << c.name;
    if (*c.value) {
      EXPECT_STREQ(var->GetString().GetText(), c.value) << c.name;
    }
  }
}

// The first character of the line carries the level: '!' for a warning, '?' for an error and '|'
// for the 7 passed here. Reading logged rather than lines also proves that reports go to the log.
TEST(EngineReports, ArePrintedWithTheirLevel) {
  ConsoleScope scope;
  EXPECT_EQ(EngineReportHandler("shader broke", eng::kReportWarning), 0);
  EngineReportHandler("model missing", eng::kReportError);
  EngineReportHandler("ready", 7);
  EXPECT_EQ(scope.console.logged, (std::vector<std::string>{"!shader broke", "?model missing", "|ready"}));
}

// ---- the chain ------------------------------------------------------------------------------------

// A headless application with the renderer set up as the start-up does it.
class HeadlessChain : public ::testing::Test {
 protected:
  // Sets the variables the start-up reads, before anything is built. Start is a separate step so
  // that a test can change presets between the two; after Start, a preset no longer alters which
  // parts exist.
  void SetUp() override {
    // Set before the engine is initialised; the last argument overwrites a value already in the
    // environment. It stays set for the rest of the process.
    setenv("ZUN_HEADLESS", "1", 1);
    rememberedApp = gApp;
    // The global application is this fixture's own for the length of the test, and TearDown puts
    // the old pointer back before the fixture and its app are destroyed.
    gApp = &app;
    r_manual_init.SetBool(true);
    r_fullscreen.SetBool(false);
    r_maximize.SetBool(false);
    // These forced sizes and the scale of 0.5 below are where the 640 x 360 window and the 320 x
    // 180 renderer in the tests come from.
    r_force_xres.SetInt(640);
    r_force_yres.SetInt(360);
    r_upscale.SetFloat(0.5f);
    // The starting point for the tests of the offset handler, which compare a repeated 6.0 with a
    // new 9.0.
    r_shadowoffs.SetFloat(6.0f);
    r_occlusion_test.SetBool(true);
    r_tonemap.SetBool(true);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(4);
  }
  // Takes things down in the reverse order of Start: first the chain, then the setup object, then
  // the engine they were built on. It runs after a failed ASSERT too, so the variables reset here
  // needn't be restored by each test; the start_ presets and the effect variables are not among
  // them.
  void TearDown() override {
    // The check is needed because a test may have destroyed the setup itself. Where a test has
    // called Shutdown without destroying the setup, it runs here a second time, so it has to bear
    // that.
    if (RendererSetup* existing = RendererSetup::Get()) existing->Shutdown();
    RendererSetup::Destroy();
    app.DeInitEngine();
    gApp = rememberedApp;
    r_manual_init.SetBool(false);
    r_force_xres.SetInt(0);
    r_force_yres.SetInt(0);
    r_upscale.SetFloat(1.0f);
    r_tonemap.SetBool(true);
    r_occlusion_test.SetBool(true);
    // Drops events still queued, so that a key posted by one test isn't pumped by the next.
    eng::ClearEvents();
  }

  // Runs the start-up in its fixed order: the setup prepares the video configuration, the engine
  // is initialised with it, and only then is the chain built on the running engine. The returned
  // reference is valid until RendererSetup::Destroy.
  RendererSetup& Start() {
    RendererSetup* setup = RendererSetup::Create();
    eng::VideoConfig config;
    config.headless = true;
    setup->PrepareVideo(app, config);
    // EXPECT and not ASSERT: a fatal assertion returns from the function without a value, which
    // doesn't compile in one that returns a reference.
    EXPECT_TRUE(app.InitEngine(config));
    EXPECT_TRUE(setup->Startup(app));
    app.SetWorldActive(true);
    return *setup;
  }

  // Declared before app, so the media directories are in place when the application is constructed
  // and stay until it has been destroyed.
  rendertest::ScopedFiles files{{rendertest::SourceMedia()}};
  // GoogleTest makes a new fixture object for each test, so every test begins with a new
  // application; the variables, in contrast, are shared by the whole process.
  EngineApp app;
  EngineApp* rememberedApp = nullptr;
};

// Checks the default chain against the variables of SetUp, from the window size down to the order
// of the render contexts, and then that Shutdown detaches it from the application again.
TEST_F(HeadlessChain, BuildsTheChainThePresetsAskFor) {
  RendererSetup& setup = Start();
  EXPECT_EQ(r_xres.GetInt(), 640);
  EXPECT_EQ(r_yres.GetInt(), 360);
  EXPECT_EQ(r_xres_view.GetInt(), 640);
  EXPECT_FLOAT_EQ(setup.GetRenderScale(), 0.5f);
  eng::DeferredRenderer* node = setup.GetRendererNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(app.GetRendererNode(), node);
  // The renderer draws at the scaled size, 640 * 0.5 = 320 by 360 * 0.5 = 180, while r_xres and
  // r_yres keep the size of the window.
  EXPECT_EQ(node->GetWidth(), 320);
  EXPECT_EQ(node->GetHeight(), 180);
  ASSERT_NE(setup.GetUpscaleContext(), nullptr);
  // Well above the priorities of the renderer's own contexts, which lie around ten million, so
  // scaling up to the window has its place after them.
  EXPECT_FLOAT_EQ(setup.GetUpscaleContext()->GetPriority(), 1e8f);
  EXPECT_TRUE(app.GetContexts().Contains(setup.GetUpscaleContext()));
  ASSERT_NE(setup.GetUpscalePresent(), nullptr);
  // Linear since the picture is enlarged. At a scale of 1 the test of the lower presets expects
  // Nearest, where each pixel maps onto one pixel.
  EXPECT_EQ(setup.GetUpscalePresent()->GetPass(0).GetSamplerFilter(), eng::TextureFilter::Linear);

  // Shadow detail 4: shadows with PCF16 up to 3500 units, a 2048 map, the current offset.
  ASSERT_NE(setup.GetLights(), nullptr);
  EXPECT_EQ(setup.GetLights()->GetShadowFilter(), eng::ShadowFilter::PCF16);
  EXPECT_FLOAT_EQ(setup.GetLights()->GetSampleRadius(), 2.0f);
  EXPECT_FLOAT_EQ(setup.GetLights()->GetSunSize(), 2.0f);
  EXPECT_TRUE(node->GetSunShadows());
  EXPECT_TRUE(node->HasSun());
  EXPECT_FLOAT_EQ(node->GetShadowRange(), 3500.0f);
  // The distance is held in two places, the renderer and the application, and the start-up has to
  // set both to the same value.
  EXPECT_FLOAT_EQ(app.GetSunShadowDistance(), 3500.0f);
  EXPECT_EQ(node->GetShadowTextureSize(), 2048);
  EXPECT_FLOAT_EQ(node->GetShadowOffset(), 6.0f);
  // Floats of this size, between 8388608 and 16777216, are exactly one apart. Whole numbers are
  // exact, but there is no value between 10002550 and 10002551 for a further context.
  EXPECT_FLOAT_EQ(node->GetAccumulationContext().GetPriority(), 10002551.0f);

  ASSERT_NE(setup.GetDepthFogComponent(), nullptr);
  // The component is built at the start but stays off until SetDepthFog or the frame's sun step
  // turns it on.
  EXPECT_FALSE(setup.GetDepthFogComponent()->IsActive());
  EXPECT_FLOAT_EQ(setup.GetDepthFogComponent()->GetContext().GetPriority(), 10002555.0f);
  // Tone mapping and the plain copy are alternatives: with tone mapping on there is no copy
  // component, and with r_tonemap off it is the other way round.
  ASSERT_NE(setup.GetToneMappingComponent(), nullptr);
  EXPECT_EQ(setup.GetCopyComponent(), nullptr);
  EXPECT_FLOAT_EQ(setup.GetToneMappingComponent()->GetSaturation(), 0.8f);
  EXPECT_FLOAT_EQ(setup.GetToneMappingComponent()->GetContrast(), 1.4f);
  EXPECT_NE(setup.GetOcclusionTests(), nullptr);
  ASSERT_NE(setup.GetTimeOfDay(), nullptr);
  // Renderer and setup share one time-of-day object, so what a setter changes through the setup is
  // what the renderer reads.
  EXPECT_EQ(node->GetTimeOfDay(), setup.GetTimeOfDay());
  // The node's contexts: accumulation (10002551) before the depth fog (10002555).
  std::vector<float> priorities;
  for (int i = 0; i < node->GetContexts().GetCount(); ++i) priorities.push_back(node->GetContexts().Get(i)->GetPriority());
  EXPECT_TRUE(std::is_sorted(priorities.begin(), priorities.end()));

  // Shutdown has to take the chain out of the application as well as drop it, otherwise the
  // application would keep pointers to a renderer that is gone.
  setup.Shutdown();
  EXPECT_EQ(app.GetRendererNode(), nullptr);
  EXPECT_FALSE(app.GetContexts().Contains(setup.GetUpscaleContext()));
  EXPECT_EQ(setup.GetRendererNode(), nullptr);
}

TEST_F(HeadlessChain, LowerPresetsLeaveOptionalPartsOut) {
  // All of these are set before Start, because the parts are chosen while the chain is built.
  start_shadowdetail.SetInt(1);
  start_postdetail.SetInt(2);
  r_tonemap.SetBool(false);
  r_occlusion_test.SetBool(false);
  r_upscale.SetFloat(1.0f);
  RendererSetup& setup = Start();
  eng::DeferredRenderer* node = setup.GetRendererNode();
  EXPECT_FALSE(node->GetSunShadows());
  EXPECT_FLOAT_EQ(node->GetShadowRange(), 3500.0f);  // kept
  EXPECT_EQ(setup.GetLights()->GetShadowFilter(), eng::ShadowFilter::PCF4);
  EXPECT_EQ(setup.GetToneMappingComponent(), nullptr);
  EXPECT_NE(setup.GetCopyComponent(), nullptr);
  EXPECT_EQ(setup.GetOcclusionTests(), nullptr);
  EXPECT_EQ(setup.GetUpscalePresent()->GetPass(0).GetSamplerFilter(), eng::TextureFilter::Nearest);
  // Setters of missing parts do nothing but remember what they were given.
  setup.SetToneMapping(0.5f, 1.0f, 0.1f);
  EXPECT_FLOAT_EQ(setup.GetToneSaturation(), 0.5f);
  // Asks for the glow to be on, yet IsGlowEnabled answers false below, because it depends on a
  // component that this chain doesn't have.
  setup.SetGlow(true, 0.1f, 1.0f, 1.0f, 2.0f);
  EXPECT_FALSE(setup.IsGlowEnabled());
  // No glow, SSAO or haze below post detail 3: their variables are only stored.
  EXPECT_EQ(setup.GetGlow(), nullptr);
  EXPECT_EQ(setup.GetSSAO(), nullptr);
  EXPECT_EQ(setup.GetHaze(), nullptr);
  EXPECT_EQ(setup.GetAntiAlias(), nullptr);
  // The handlers of these variables run with a live setup but without their components, so each
  // has to cope with a null one. The test would crash here if one didn't.
  r_ssao_range.SetFloat(20.0f);
  r_haze_speed.SetFloat(3.0f);
  r_aa_strength.SetFloat(0.5f);
  EXPECT_FLOAT_EQ(r_ssao_range.GetFloat(), 20.0f);
  // Put back by hand because TearDown leaves these variables alone, and other tests expect 0.25
  // for r_aa_strength and 6 for r_haze_speed.
  r_ssao_range.SetFloat(8.0f);
  r_haze_speed.SetFloat(6.0f);
  r_aa_strength.SetFloat(0.25f);
  start_postdetail.SetInt(0);
}

// ---- post effects, haze and the deferred particle pass ----------------------------------------------

TEST(PostEffectTechniques, ParameterTextsAreExact) {
  // Compared character by character because the text is the input of the technique: sizes as whole
  // numbers, factors with six decimals, a semicolon after each parameter and no spaces.
  EXPECT_EQ(HazeEffect::TechniqueParams(640, 360, 0.005f, 6.0f),
            "screenResolution=640,360;hazeFactorSpeed=0.005000,6.000000;");
  EXPECT_EQ(HazeEffect::TechniqueParams(1, 2, 0.0f, 0.0f), "screenResolution=1,2;hazeFactorSpeed=0.000000,0.000000;");
  EXPECT_EQ(DeferredParticlePass::ScreenResolutionParams(1280, 720), "gScreenResolution=1280,720;");
}

TEST(PostEffectTechniques, SSAOKernelFollowsTheRadius) {
  // The arguments are the sample radius, the blur passes, the switch for the hemisphere over the
  // normal, the samples per pixel and the filter.
  eng::PostProcessSSAO ssao(48.0f, 2, true, 32, eng::SSAOFilter::Adaptive);
  // A counter that grows by one each time the kernel is made. The test compares against the value
  // after construction and so doesn't depend on what it starts from.
  const int first = ssao.GetKernelGeneration();
  float longest = 0.0f;
  for (const eng::Vec3& v : ssao.GetKernel()) {
    EXPECT_GE(v.z, 0.0f);  // the hemisphere over the normal
    longest = std::max(longest, v.Length());
  }
  // The small allowance is for rounding in the length; no sample may lie outside the sphere of the
  // given radius.
  EXPECT_LE(longest, 48.0f + 1e-3f);
  // Half the radius as a lower limit proves that the kernel really is scaled to the radius.
  // Without it, a kernel of very short vectors would pass the check above.
  EXPECT_GT(longest, 24.0f);
  ssao.SetSampleRadius(8.0f);
  EXPECT_EQ(ssao.GetKernelGeneration(), first + 1);
  for (const eng::Vec3& v : ssao.GetKernel()) EXPECT_LE(v.Length(), 8.0f + 1e-3f);
  // At most the kernel's 64 samples per pixel.
  EXPECT_EQ(eng::PostProcessSSAO(48.0f, 2, true, 500, eng::SSAOFilter::Gaussian).GetSampleCount(), 64);
}

// Post detail 5, effect detail 5 and anti-aliasing 1 switch on every optional part at once, so
// this test can check how the parts are set up and also how they are linked and ordered among
// themselves.
TEST_F(HeadlessChain, HighestPresetsBuildEveryPostEffect) {
  start_postdetail.SetInt(5);
  start_effectdetail.SetInt(5);
  start_antialias.SetInt(1);
  // The particle pass needs the second G-buffer; effect detail 5 alone wouldn't build it.
  r_second_gbuffer.SetBool(true);
  r_aa_strength.SetFloat(0.25f);
  RendererSetup& setup = Start();
  eng::DeferredRenderer* node = setup.GetRendererNode();

  eng::PostProcessSSAO* ssao = setup.GetSSAO();
  ASSERT_NE(ssao, nullptr);
  // The component is built with its own radius of 48 and depth offset of 3, although the tests put
  // r_ssao_range and r_ssao_offs back to 8 and 2. Setting a variable while the chain exists does
  // change the component, as the next test shows.
  EXPECT_FLOAT_EQ(ssao->GetSampleRadius(), 48.0f);
  EXPECT_EQ(ssao->GetBlurPasses(), 2);
  EXPECT_TRUE(ssao->GetNormalHemisphere());
  EXPECT_EQ(ssao->GetSampleCount(), 32);
  EXPECT_EQ(ssao->GetFilter(), eng::SSAOFilter::Adaptive);
  EXPECT_FLOAT_EQ(ssao->GetDepthOffset(), 3.0f);
  EXPECT_FLOAT_EQ(ssao->GetRangeFactor(), 0.0001f);

  eng::PostProcessGlow* glow = setup.GetGlow();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GetDownscale(), 2);
  EXPECT_FLOAT_EQ(glow->GetBias(), 0.05f);
  EXPECT_FLOAT_EQ(glow->GetExponent(), 1.5f);
  EXPECT_FLOAT_EQ(glow->GetScale(), 0.333f);
  // The glow is built switched off and waits for SetGlow, so having the component and having the
  // effect are two different questions.
  EXPECT_FALSE(glow->IsActive());
  EXPECT_FALSE(setup.IsGlowEnabled());
  // After the switch come bias, exponent, scale and blur, in that order. All four differ, so two
  // swapped arguments would be noticed below.
  setup.SetGlow(true, 0.6f, 2.0f, 1.5f, 3.0f);
  EXPECT_TRUE(glow->IsActive());
  EXPECT_TRUE(setup.IsGlowEnabled());
  EXPECT_FLOAT_EQ(glow->GetBias(), 0.6f);
  EXPECT_FLOAT_EQ(glow->GetExponent(), 2.0f);
  EXPECT_FLOAT_EQ(glow->GetScale(), 1.5f);
  EXPECT_FLOAT_EQ(glow->GetBlur(), 3.0f);
  setup.SetGlow(false, 0.1f, 1.0f, 1.0f, 1.0f);
  EXPECT_FALSE(glow->IsActive());
  EXPECT_FLOAT_EQ(glow->GetBias(), 0.6f);  // switching off keeps the values

  eng::DeferredAntiAlias* aa = setup.GetAntiAlias();
  ASSERT_NE(aa, nullptr);
  EXPECT_FLOAT_EQ(aa->GetStrength(), 0.25f);
  EXPECT_FLOAT_EQ(aa->GetNormalWeight(), 1.0f);
  EXPECT_FLOAT_EQ(aa->GetDepthWeight(), 0.0f);
  EXPECT_FLOAT_EQ(aa->GetNormalThreshold(), 0.2f);
  EXPECT_FLOAT_EQ(aa->GetDepthThreshold(), 0.0f);

  DeferredParticlePass* pass = setup.GetParticlePass();
  ASSERT_NE(pass, nullptr);
  // One below the light accumulation at 10002551, so the pass comes directly before it.
  EXPECT_FLOAT_EQ(pass->GetContext().GetPriority(), 10002550.0f);
  EXPECT_EQ(pass->GetWidth(), node->GetWidth());
  EXPECT_EQ(pass->GetHeight(), node->GetHeight());
  // The size is the renderer's, 320 x 180, not that of the 640 x 360 window.
  EXPECT_EQ(pass->GetGatherParams(), "gScreenResolution=320,180;");
  EXPECT_EQ(pass->GetAccumulationTexture().GetName(), "defpfx-accum");

  HazeEffect* haze = setup.GetHaze();
  ASSERT_NE(haze, nullptr);
  EXPECT_FLOAT_EQ(haze->GetContext().GetPriority(), 10002560.0f);
  // The haze shares the particle pass's accumulation texture.
  EXPECT_EQ(haze->GetSceneCopy(), &pass->GetAccumulationTexture());
  EXPECT_FALSE(haze->UsesOwnSceneCopy());
  EXPECT_EQ(haze->GetTechniqueParams(), "screenResolution=320,180;hazeFactorSpeed=0.005000,6.000000;");

  // Priorities: the particle fill before the light accumulation, the haze after the depth fog.
  std::vector<float> priorities;
  for (int i = 0; i < node->GetContexts().GetCount(); ++i) priorities.push_back(node->GetContexts().Get(i)->GetPriority());
  EXPECT_TRUE(std::is_sorted(priorities.begin(), priorities.end()));
  EXPECT_LT(pass->GetContext().GetPriority(), node->GetAccumulationContext().GetPriority());
  EXPECT_GT(haze->GetContext().GetPriority(), setup.GetDepthFogComponent()->GetContext().GetPriority());
  // Presets are not reset by TearDown. Zero is the unset value, the one that ApplyPresetDefaults
  // replaces with a default.
  start_postdetail.SetInt(0);
  start_effectdetail.SetInt(0);
  start_antialias.SetInt(0);
}

// Sets each variable while the chain is running and reads the component directly afterwards,
// without a frame in between, so a handler has to pass its value on at once.
TEST_F(HeadlessChain, PostEffectVariablesReachTheirComponents) {
  start_postdetail.SetInt(4);
  start_antialias.SetInt(1);
  RendererSetup& setup = Start();
  ASSERT_NE(setup.GetSSAO(), nullptr);
  // Post detail 4 gives 16 samples and the Gaussian filter; 32 samples with the adaptive filter
  // belong to detail 5.
  EXPECT_EQ(setup.GetSSAO()->GetSampleCount(), 16);
  EXPECT_EQ(setup.GetSSAO()->GetFilter(), eng::SSAOFilter::Gaussian);
  const int kernels = setup.GetSSAO()->GetKernelGeneration();
  r_ssao_range.SetFloat(20.0f);
  EXPECT_FLOAT_EQ(setup.GetSSAO()->GetSampleRadius(), 20.0f);
  // Exactly one new kernel for one change of the radius. A larger number would mean that the
  // handler does the costly work more than once.
  EXPECT_EQ(setup.GetSSAO()->GetKernelGeneration(), kernels + 1);
  r_ssao_offs.SetFloat(5.0f);
  EXPECT_FLOAT_EQ(setup.GetSSAO()->GetDepthOffset(), 5.0f);
  // The offset and the range factor have separate variables, and setting the first must leave the
  // second at 0.0001.
  EXPECT_FLOAT_EQ(setup.GetSSAO()->GetRangeFactor(), 0.0001f);
  r_ssao_rfactor.SetFloat(0.001f);
  EXPECT_FLOAT_EQ(setup.GetSSAO()->GetRangeFactor(), 0.001f);
  r_aa_strength.SetFloat(0.75f);
  EXPECT_FLOAT_EQ(setup.GetAntiAlias()->GetStrength(), 0.75f);

  // Each change of the haze variables makes the technique once again, with the new values;
  // 0 is accepted as it is, a negative value refused.
  HazeEffect* haze = setup.GetHaze();
  ASSERT_NE(haze, nullptr);
  // Building the chain may already have counted, so the checks below use the difference from this
  // value.
  const int rebuilds = haze->GetRebuildCount();
  r_haze_speed.SetFloat(0.0f);
  EXPECT_EQ(haze->GetRebuildCount(), rebuilds + 1);
  r_haze_distort.SetFloat(0.0f);
  EXPECT_EQ(haze->GetRebuildCount(), rebuilds + 2);
  EXPECT_EQ(haze->GetTechniqueParams(), "screenResolution=320,180;hazeFactorSpeed=0.000000,0.000000;");
  {
    // Catches the refusal's message, so that it goes to the recording console and not to the one
    // in use before.
    ConsoleScope scope;
    EXPECT_FALSE(r_haze_speed.SetString(BLString("-1")));
    // The refusal comes before any work: the technique is not made again, and the last accepted
    // value of 0 stays.
    EXPECT_EQ(haze->GetRebuildCount(), rebuilds + 2);
  }
  EXPECT_FLOAT_EQ(r_haze_speed.GetFloat(), 0.0f);

  // These writes still reach the live components, which is harmless since the chain is taken down
  // next. They are here for later tests, because TearDown doesn't reset these variables.
  r_ssao_range.SetFloat(8.0f);
  r_ssao_offs.SetFloat(2.0f);
  r_ssao_rfactor.SetFloat(0.0001f);
  r_aa_strength.SetFloat(0.25f);
  r_haze_speed.SetFloat(6.0f);
  r_haze_distort.SetFloat(0.005f);
  start_postdetail.SetInt(0);
  start_antialias.SetInt(0);
}

// Goes through both reasons for a missing particle pass: first no second G-buffer despite effect
// detail 4, then the buffer present but effect detail 1. In both cases the haze has to make its
// own copy of the scene.
TEST_F(HeadlessChain, HazeMakesItsOwnCopyWithoutTheParticlePass) {
  for (const bool secondGBuffer : {false, true}) {
    r_second_gbuffer.SetBool(secondGBuffer);
    start_effectdetail.SetInt(secondGBuffer ? 1 : 4);
    // The haze itself depends on the post detail, which has to be at least 3, and not on the
    // effect detail.
    start_postdetail.SetInt(3);
    RendererSetup& setup = Start();
    EXPECT_EQ(setup.GetParticlePass(), nullptr);
    ASSERT_NE(setup.GetHaze(), nullptr);
    EXPECT_TRUE(setup.GetHaze()->UsesOwnSceneCopy());
    ASSERT_NE(setup.GetHaze()->GetSceneCopy(), nullptr);
    EXPECT_EQ(setup.GetHaze()->GetSceneCopy()->GetName(), "temp-scene-accum");
    EXPECT_EQ(setup.GetHaze()->GetSceneCopy()->GetWidth(), setup.GetRendererNode()->GetWidth());
    // The same three steps in the same order as TearDown, since Start builds everything anew on
    // the next round. After the last round TearDown finds no setup but still calls DeInitEngine
    // again.
    setup.Shutdown();
    RendererSetup::Destroy();
    app.DeInitEngine();
  }
  r_second_gbuffer.SetBool(true);
  start_effectdetail.SetInt(0);
  start_postdetail.SetInt(0);
}

TEST_F(HeadlessChain, CollectionsAreEmptyAfterEachFrame) {
  start_postdetail.SetInt(3);
  start_effectdetail.SetInt(3);
  RendererSetup& setup = Start();
  DeferredParticlePass* pass = setup.GetParticlePass();
  HazeEffect* haze = setup.GetHaze();
  ASSERT_NE(pass, nullptr);
  ASSERT_NE(haze, nullptr);
  auto buffer = std::make_shared<eng::VertexMeshBuffer>("haze quad");
  eng::MeshBufferObject mesh(buffer, eng::Vec3{});
  eng::ModelEntity entity;
  // Two frames, because the second one shows that the collections can be filled again after being
  // emptied and that nothing of the first frame is left over.
  for (int frame = 0; frame < 2; ++frame) {
    pass->AddEntity(&entity);
    pass->AddEntity(nullptr);  // ignored
    pass->AddMesh(&mesh);
    haze->AddMesh(&mesh);
    // The same mesh a second time. The haze doesn't filter duplicates, hence the expected size of
    // 2 below.
    haze->AddMesh(&mesh);
    EXPECT_EQ(pass->GetEntities().size(), 1u);
    EXPECT_EQ(pass->GetMeshes().size(), 1u);
    EXPECT_EQ(haze->GetMeshes().size(), 2u);
    pass->Render();
    haze->Render();
    // The collections hold plain pointers to objects of the caller. Emptying them in Render means
    // that the caller has to keep its objects alive until then, and has to add them again for each
    // frame.
    EXPECT_TRUE(pass->GetEntities().empty());
    EXPECT_TRUE(pass->GetMeshes().empty());
    EXPECT_TRUE(haze->GetMeshes().empty());
  }
  start_postdetail.SetInt(0);
  start_effectdetail.SetInt(0);
}

// A light has to pass every condition to be relit, so each refused row breaks just one of them.
// Both limits are exclusive: 0.0001 is refused and 0.00011 accepted. A directional light has no
// place in the view to be seen at, so the last row is relit although it was not marked visible.
TEST(DeferredParticleRelight, SkipsFaintMissingAndStaticLights) {
  struct Case {
    const char* what;
    eng::LightType type;
    float radius, intensity;
    bool enabled, isStatic, visible;
    bool relit;
  } cases[] = {
      {"a visible point light", eng::LightType::Point, 100.0f, 1.0f, true, false, true, true},
      {"one the view has not seen", eng::LightType::Point, 100.0f, 1.0f, true, false, false, false},
      {"radius exactly 0.0001", eng::LightType::Point, 0.0001f, 1.0f, true, false, true, false},
      {"multiplier exactly 0.0001", eng::LightType::Spot, 100.0f, 0.0001f, true, false, true, false},
      {"radius just above", eng::LightType::Point, 0.00011f, 1.0f, true, false, true, true},
      {"switched off", eng::LightType::Point, 100.0f, 1.0f, false, false, true, false},
      {"of the static scene", eng::LightType::Point, 100.0f, 1.0f, true, true, true, false},
      {"directional, never seen", eng::LightType::Directional, 100.0f, 1.0f, true, false, false, true},
  };
  for (const Case& c : cases) {
    eng::Light light(c.type);
    light.SetRadius(c.radius);
    light.SetIntensity(c.intensity);
    light.SetEnabled(c.enabled);
    light.SetStatic(c.isStatic);
    EXPECT_EQ(DeferredParticlePass::ShouldRelight(&light, c.visible), c.relit) << c.what;
  }
  // A missing light answers false even when marked visible, so the null check has to come before
  // anything is read from the light.
  EXPECT_FALSE(DeferredParticlePass::ShouldRelight(nullptr, true));
}

TEST_F(HeadlessChain, SunIntensityRebuildsOnlyOnChangeAndClearsTheFlash) {
  RendererSetup& setup = Start();
  eng::DeferredRenderer* node = setup.GetRendererNode();
  // The flash serves as a marker here: rebuilding the sun sets it to 0, so a value of 2 that
  // survives shows that nothing was rebuilt.
  app.SetLightningIntensity(2.0f);
  setup.SetSunIntensity(1.0f);  // as it is: nothing happens
  EXPECT_FLOAT_EQ(app.GetLightningIntensity(), 2.0f);
  setup.SetSunIntensity(0.6f);
  EXPECT_FLOAT_EQ(setup.GetSunIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(node->GetSunSetupIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(app.GetLightningIntensity(), 0.0f);

  // The frame's sun: factor times the gradient's intensity (1 without one) plus a flash.
  app.SetLightningIntensity(0.4f);
  setup.UpdateSun(app);
  // 0.6 * 1 + 0.4 = 1.0. The frame's intensity includes the flash, while the intensity the sun was
  // built with stays at 0.6.
  EXPECT_FLOAT_EQ(node->GetSunIntensity(), 1.0f);
  EXPECT_EQ(node->GetSunColor().r, 255);

  // The shadow offset handler: the same value changes nothing, a new one rebuilds the sun with
  // the intensity it was built with (not the frame's, which holds the flash).
  r_shadowoffs.SetFloat(6.0f);
  // SetUp already set 6.0, so this write is no change and the flash of 0.4 is still there.
  EXPECT_FLOAT_EQ(app.GetLightningIntensity(), 0.4f);
  r_shadowoffs.SetFloat(9.0f);
  EXPECT_FLOAT_EQ(node->GetShadowOffset(), 9.0f);
  // Taking the frame's 1.0 here would build the flash into the sun for good, and each further
  // change during a flash would add to it.
  EXPECT_FLOAT_EQ(node->GetSunSetupIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(setup.GetSunIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(app.GetLightningIntensity(), 0.0f);
  r_shadowoffs.SetFloat(6.0f);
}

// The haze's colour is the sky's at the horizon (1.15 times brighter in linear light) in the hue
// of the scene's light: white light keeps the sky's hue, the evening's warm light makes the haze
// redder than the sky, and a dark scene (no light at all) leaves the horizon's colour.
TEST(HorizonHaze, TakesTheSkysHorizonColourInTheHueOfTheLight) {
  // Three different channels, with blue the strongest, so that a mixed-up channel or a lost hue
  // shows in the result.
  const eng::Color sky{120, 160, 215, 255};
  const auto linear = [](std::uint8_t c) { return eng::SrgbToLinear(c); };
  struct Case {
    const char* what;
    eng::Color ambient, sun;
    // Given in linear light, as the comparison is. For the warm light, green expects linear(160) *
    // 1.15 * linear(128), about 0.352 * 1.15 * 0.216 = 0.087. With no light at all the tint is 1
    // throughout, as dividing by a brightest channel of 0 would give no hue.
    float tint[3];  // the light's hue, its brightest channel 1
  } cases[] = {
      {"white light", {100, 100, 100, 255}, {255, 255, 255, 255}, {1.0f, 1.0f, 1.0f}},
      {"no light", {0, 0, 0, 255}, {0, 0, 0, 255}, {1.0f, 1.0f, 1.0f}},
      {"the evening's warm light", {0, 0, 0, 255}, {255, 128, 64, 255},
       {1.0f, linear(128), linear(64)}},
      {"a blue ambient alone", {0, 0, 255, 255}, {0, 0, 0, 255}, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const eng::Color haze = HorizonHazeColor(sky, c.ambient, c.sun);
    const std::uint8_t hazeChannels[3] = {haze.r, haze.g, haze.b};
    const std::uint8_t skyChannels[3] = {sky.r, sky.g, sky.b};
    // The expected value is capped at 1 because a channel can't go above 255. The tolerance covers
    // the rounding of the result to 8 bits.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(linear(hazeChannels[i]), std::min(1.0f, linear(skyChannels[i]) * 1.15f * c.tint[i]), 0.01f)
          << c.what << ", channel " << i;
    EXPECT_EQ(haze.a, 255) << c.what;
  }
  const eng::Color evening = HorizonHazeColor(sky, {0, 0, 0, 255}, {255, 128, 64, 255});
  // The sky's ratio of red to green is 120 / 160 = 0.75; in the warm light the haze has to lie
  // above that.
  EXPECT_GT(static_cast<float>(evening.r) / evening.g, static_cast<float>(sky.r) / sky.g);
}

// Without the weather's fog the frame's sun step lays a haze over the far ground in the colour
// the sky is drawn with at the horizon, in the light's hue, and leaves the sky itself as drawn;
// the weather's fog, while on, keeps its own colour and distances and covers the sky too, and
// when it goes the haze comes back.
TEST_F(HeadlessChain, TheFarGroundLiesInHazeUnlessTheWeatherHasFog) {
  RendererSetup& setup = Start();
  eng::DeferredRenderer* node = setup.GetRendererNode();
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->HasSun());
  // A reference to the live fog of the render world and not a copy, so each later check sees what
  // the last call left there.
  const eng::LinearDepthFog& fog = eng::GetRenderWorld().GetDepthFog();
  // Used twice, at the start and after the weather's fog has gone, to prove that the haze comes
  // back complete: its colour, its distances and the flag for the sky.
  const auto expectHaze = [&](const char* when) {
    EXPECT_TRUE(setup.GetDepthFogComponent()->IsActive()) << when;
    EXPECT_TRUE(fog.enabled) << when;
    EXPECT_FALSE(fog.overSky) << when;
    EXPECT_EQ(fog.color, HorizonHazeColor(node->GetSkyColor(), node->GetAmbientColor(), node->GetSunColor())) << when;
    // Beyond the near scene (the start view's street and houses lie within 6000), and ending
    // within the view's far plane.
    EXPECT_GE(fog.start, 6000.0f) << when;
    // The haze has to build up over more than 10000 units, so that it doesn't stand in the scene
    // like a wall.
    EXPECT_GT(fog.end, fog.start + 10000.0f) << when;
    EXPECT_LT(fog.end, app.GetMainContext().GetFarClip()) << when;
    EXPECT_FALSE(setup.IsDepthFogEnabled()) << when;  // the weather's switch stays off
  };
  setup.UpdateSun(app);
  expectHaze("at the start");

  setup.SetDepthFog(true, eng::Color{10, 20, 30, 255}, 100.0f, 900.0f);
  // The sun step runs again on purpose: it is the step that lays the haze, and it must not write
  // over the fog set just before.
  setup.UpdateSun(app);
  EXPECT_TRUE(setup.GetDepthFogComponent()->IsActive());
  EXPECT_TRUE(fog.overSky);
  EXPECT_EQ(fog.color, (eng::Color{10, 20, 30, 255}));
  EXPECT_FLOAT_EQ(fog.start, 100.0f);
  EXPECT_FLOAT_EQ(fog.end, 900.0f);

  setup.SetDepthFog(false, eng::Color{10, 20, 30, 255}, 100.0f, 900.0f);
  // Needed before the check, since the haze is laid by the sun step and not by switching the
  // weather's fog off.
  setup.UpdateSun(app);
  expectHaze("after the weather's fog");
}

// The scene's sun stands high over the map at every hour (its light never comes from below the
// horizon), yet the sky handed to the renderer follows the scene's clock as the program wires
// it: blue at noon, darker and warmer at dusk, dark at night, and the far ground's haze with it.
// The sun hours reach the sky too: with sunset moved to 23:00, 20:30 is still day.
TEST_F(HeadlessChain, TheSkyFollowsTheScenesClock) {
  RendererSetup& setup = Start();
  eng::DeferredRenderer* node = setup.GetRendererNode();
  ASSERT_NE(node, nullptr);
  ASSERT_NE(setup.GetTimeOfDay(), nullptr);
  // The handler is shared by all ESceneLighting objects, so it is taken out again at the end of
  // the test. The ASSERTs stand before this line, so none of them can leave the test with the
  // handler still set.
  ESceneLighting::SetSunHandler(&AppApplySunState);
  ESceneLighting lighting;
  eng::Color haze[3];
  // Sets the clock first and then runs the frame's sun step, which brings sky and haze up to date;
  // both are read afterwards. The haze is handed out only when the caller passes a place for it.
  const auto skyAt = [&](int hour, int minute, eng::Color* hazeOut) {
    lighting.SetTimeOfDay(hour, minute, 0);
    setup.UpdateSun(app);
    if (hazeOut != nullptr) *hazeOut = eng::GetRenderWorld().GetDepthFog().color;
    return node->GetSkyColor();
  };
  // The plain mean of the three stored channels, from 0 to 255; the limits below are in this unit.
  const auto brightness = [](const eng::Color& c) { return (c.r + c.g + c.b) / 3.0f; };
  // The ratio of red to blue. The 1 added below the line keeps a black night sky from dividing by
  // zero.
  const auto warmth = [](const eng::Color& c) { return static_cast<float>(c.r) / (c.b + 1.0f); };
  const eng::Color noon = skyAt(12, 0, &haze[0]);
  const eng::Color dusk = skyAt(20, 30, &haze[1]);
  const eng::Color night = skyAt(23, 0, &haze[2]);
  // A negative z means that the light travels downwards. The sky therefore can't be derived from
  // this direction and has to follow the clock.
  EXPECT_LT(lighting.sunDirection.z, -0.5f) << "the scene's sun stays high at night";
  EXPECT_GT(noon.b, noon.r);
  EXPECT_GT(brightness(noon), 120.0f);
  EXPECT_LT(brightness(dusk), brightness(noon) * 0.75f);
  EXPECT_GT(brightness(dusk), brightness(night) + 20.0f);
  EXPECT_GT(warmth(dusk), warmth(noon) * 1.2f);
  EXPECT_LT(brightness(night), 20.0f);
  EXPECT_GT(brightness(haze[0]), brightness(haze[1]));
  EXPECT_GT(brightness(haze[1]), brightness(haze[2]));

  const float sunset = zq_sunset.GetFloat();
  // Nothing else changes between the two skies at 20:30, so the difference checked below comes
  // from the sunset hour alone.
  zq_sunset.SetFloat(23.0f);
  const eng::Color lateDusk = skyAt(20, 30, nullptr);
  // Put back before the last check, as the variable is shared with the other tests.
  zq_sunset.SetFloat(sunset);
  ESceneLighting::SetSunHandler(nullptr);
  EXPECT_GT(brightness(lateDusk), brightness(dusk) + 20.0f);
}

TEST_F(HeadlessChain, DepthFogGammaAndToneMappingSetters) {
  RendererSetup& setup = Start();
  setup.SetDepthFog(true, eng::Color{10, 20, 30, 255}, 100.0f, 900.0f);
  EXPECT_TRUE(setup.IsDepthFogEnabled());
  EXPECT_TRUE(setup.GetDepthFogComponent()->IsActive());
  EXPECT_TRUE(eng::GetRenderWorld().GetDepthFog().enabled);
  eng::Color color;
  float start = 0.0f, end = 0.0f;
  // Reads the fog back from the time-of-day object, which shows that the setter passes its values
  // on to it as well as to the component.
  setup.GetTimeOfDay()->EvaluateDepthFog(color, start, end);
  EXPECT_EQ(color, (eng::Color{10, 20, 30, 255}));
  EXPECT_FLOAT_EQ(start, 100.0f);
  EXPECT_FLOAT_EQ(end, 900.0f);
  setup.SetDepthFog(false, color, start, end);
  // Off at once, without a sun step in between. The next UpdateSun would turn the component on
  // again for the haze.
  EXPECT_FALSE(setup.GetDepthFogComponent()->IsActive());
  EXPECT_FALSE(eng::GetRenderWorld().GetDepthFog().enabled);

  // The arguments are saturation, contrast and brightness. With a brightness of 0.05 the exposure
  // checked below becomes 1 + 0.05 = 1.05.
  setup.SetToneMapping(0.9f, 1.1f, 0.05f);
  EXPECT_FLOAT_EQ(setup.GetToneMappingComponent()->GetSaturation(), 0.9f);
  EXPECT_FLOAT_EQ(setup.GetToneMappingComponent()->GetBrightness(), 0.05f);
  // The brightness raises the exposure of the film curve.
  EXPECT_FLOAT_EQ(setup.GetToneMappingComponent()->GetEffectiveExposure(), 1.05f);
  EXPECT_EQ(setup.GetToneMappingComponent()->GetMode(), eng::ToneMapMode::Scale);

  // Placed before the gamma calls so that the check of the log also proves that the accepted 1.8
  // printed nothing.
  ConsoleScope scope;
  r_gamma.SetFloat(1.8f);
  EXPECT_FLOAT_EQ(setup.GetGamma(), 1.8f);
  // The GUI drawn over the picture gets the same gamma.
  EXPECT_FLOAT_EQ(eng::GetOverlayGamma(), 1.8f);
  // A gamma of 0 is refused as a whole: the call answers false, and both the setup and the overlay
  // keep 1.8.
  EXPECT_FALSE(setup.SetGamma(0.0f));
  EXPECT_FLOAT_EQ(setup.GetGamma(), 1.8f);
  EXPECT_FLOAT_EQ(eng::GetOverlayGamma(), 1.8f);
  EXPECT_EQ(scope.console.logged, std::vector<std::string>{"!failed to set gamma 0.0000"});
  r_gamma.SetFloat(1.0f);
  EXPECT_FLOAT_EQ(eng::GetOverlayGamma(), 1.0f);

  r_tex_mipbias.SetFloat(-2.0f);
  EXPECT_FLOAT_EQ(eng::GetDefaultLodBias(), -2.0f);
  // Another value than before the test, and it stays, because TearDown doesn't touch this
  // variable.
  r_tex_mipbias.SetFloat(-1.0f);
}

TEST_F(HeadlessChain, ScrollLockTogglesTheOverlayOncePerPress) {
  RendererSetup& setup = Start();
  int drawn = 0;
  auto draw = [&] { ++drawn; };
  // Messages are pumped before drawing, so a key pressed in a frame already counts for the overlay
  // of the same frame.
  auto frame = [&] {
    eng::PumpMessages();
    setup.DrawOverlayPass(draw);
  };
  frame();
  EXPECT_EQ(drawn, 1);
  eng::PostEvent(eng::Event::Key(eng::Scancode::ScrollLock, true));
  // The toggle has to react to the press and not to the key being down. If it flipped in every
  // frame, the five frames would end hidden as well but draw twice on the way, leaving drawn at 3
  // instead of 1.
  for (int i = 0; i < 5; ++i) frame();  // held for five frames: hidden once
  EXPECT_TRUE(setup.IsOverlayHidden());
  EXPECT_EQ(drawn, 1);
  eng::PostEvent(eng::Event::Key(eng::Scancode::ScrollLock, false));
  // Letting go of the key must not toggle. The frame merely notes the release, so that the next
  // press counts as a new one.
  frame();
  EXPECT_TRUE(setup.IsOverlayHidden());
  eng::PostEvent(eng::Event::Key(eng::Scancode::ScrollLock, true));
  frame();
  EXPECT_FALSE(setup.IsOverlayHidden());
  EXPECT_EQ(drawn, 2);
}

TEST_F(HeadlessChain, RendersHeadlessAndAnswersVisibility) {
  RendererSetup& setup = Start();
  // Adds the directory of the built models for this test, next to the source media of the fixture.
  rendertest::ScopedFiles models({rendertest::BuildMedia()});
  auto box = eng::LoadModel("models/testscene/box.MODEL");
  ASSERT_NE(box, nullptr);
  eng::ModelEntity seen, behind;
  seen.SetModel(box);
  behind.SetModel(box);
  // The camera stands at x = -500 and looks along +x, slightly down. The box at the origin is in
  // front of it and the one at x = -2000 behind it.
  app.GetMainCamera().Set(eng::LookAtRotation({1, 0, -0.3f}), {-500, 0, 200});
  seen.SetPosition({0, 0, 0});
  behind.SetPosition({-2000, 0, 0});

  int hooks = 0;
  struct Counter : eng::CallbackHandler {
    int* count;
    void OnHandleCallback(eng::CallbackData& data) override {
      // The callback reports several render hooks through the same handler, so the one for opaque
      // geometry is picked out by its number.
      if (data.renderHook == eng::kRenderHookOpaqueGeometry) ++*count;
    }
  } counter;
  // Set before the handler is registered, as the pointer has no initial value.
  counter.count = &hooks;
  app.GetCallbacks().OnRenderHook.Register(&counter);
  app.OnRenderScene();
  // The handler is a local object, so it has to be taken out before the function ends, or the
  // application would keep a pointer to it.
  app.GetCallbacks().OnRenderHook.Deregister(&counter);
  EXPECT_EQ(hooks, 1);
  const eng::VisibilityCollector* collector = setup.GetRendererNode()->GetReferenceCollector();
  // The collector is filled by the frame drawn above; before that there would be nothing to ask
  // about visibility.
  ASSERT_NE(collector, nullptr);
  EXPECT_TRUE(collector->IsEntityVisible(seen));
  EXPECT_FALSE(collector->IsEntityVisible(behind));

  // The captured camera lets occlusion tests skip boxes outside the view.
  setup.CaptureCullingFrustum();
  EXPECT_TRUE(setup.GetCapturedCamera().valid);
  OcclusionTestTable* tests = setup.GetOcclusionTests();
  // Its address is what identifies the object under test to the table; the value is never read
  // here.
  int owner = 0;
  EXPECT_FALSE(tests->Test(&owner, behind.GetWorldBoundingBox()));
  // The count stays at 0, so a box outside the captured view costs no occlusion query. The box
  // inside the view takes the first one.
  EXPECT_EQ(tests->GetUsedCount(), 0);
  EXPECT_TRUE(tests->Test(&owner, seen.GetWorldBoundingBox()));  // no answer yet: hidden
  EXPECT_EQ(tests->GetUsedCount(), 1);
  setup.FinishScene();
  // The capture lasts until the scene is finished and has to be made anew for the next one,
  // otherwise boxes would be tested against an old view.
  EXPECT_FALSE(setup.GetCapturedCamera().valid);
}

}  // namespace
