// The whole render chain in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): a small scene of our own models lit by the sun with cascaded shadows and by point
// and spot lights, read back and compared with the reference picture in tests/render/reference;
// a morph box drawn at several morph weights changes its drawn shape.
// Set ZUN_UPDATE_REFERENCE=1 to write a new reference instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/deferred_particle_pass.h"
#include "app/haze_effect.h"
#include "app/renderer_setup.h"
#include "engine/render/anim_config.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/postprocess.h"
#include "engine/render/report.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "tests/render/render_test_support.h"
#include "tests/render/test_scene.h"
#include "tests/support/skinned_model.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

int gReports = 0;

int CountReports(const char*, int) {
  ++gReports;
  return 0;
}

class SceneRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    gReports = 0;
    UseWindow(kWidth, kHeight);
    r_hdr.SetBool(true);
    r_tonemap.SetBool(true);
    r_occlusion_test.SetBool(true);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(4);
    // No edge anti-aliasing unless a test asks for it (the fixture leaves the post effects
    // out: the references of the lighting and shadow tests show the light alone).
    start_antialias.SetInt(2);
    r_haze_speed.SetFloat(6.0f);
  }

  void TearDown() override {
    scene.Clear();
    CloseWindow();
  }

  // Starts the engine in a window and builds the chain for the shadow preset.
  void Start(int shadowDetail = 4) {
    start_shadowdetail.SetInt(shadowDetail);
    setup = RendererSetup::Create();
    eng::VideoConfig config;
    config.vsync = false;
    setup->PrepareVideo(app, config);
    config.vsync = false;
    ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
    ASSERT_EQ(app.GetWindow()->GetWidth(), kWidth);
    eng::SetReportHandler(CountReports);
    ASSERT_TRUE(setup->Startup(app));
    eng::SetReportHandler(CountReports);
    ASSERT_TRUE(eng::RenderDevice::IsAvailable());
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    app.SetWorldActive(true);
    BuildScene();
  }

  void BuildScene() {
    scene.Build(app, *setup);
    for (const auto& entity : scene.entities) EXPECT_TRUE(entity->HasMesh());
    EXPECT_TRUE(scene.figure->IsAnimated());
  }

  // Mean brightness of a 5 x 5 patch around a world point.
  float Brightness(const eng::Image& image, const eng::Vec3& p) {
    int cx = 0, cy = 0;
    Project(p, cx, cy);
    float sum = 0.0f;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const eng::Color c = image.GetPixel(x, y);
        sum += (c.r + c.g + c.b) / 3.0f;
      }
    return sum / 25.0f;
  }

  eng::Color Patch(const eng::Image& image, const eng::Vec3& p) {
    int x = 0, y = 0;
    Project(p, x, y);
    return image.GetPixel(x, y);
  }

  rendertest::TestScene scene;
};

// Per-pixel comparison: the share of pixels whose largest channel difference exceeds 32, and
// the mean difference over all channels.
void Compare(const eng::Image& a, const eng::Image& b, double& badShare, double& meanDifference) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  std::size_t bad = 0;
  double total = 0.0;
  const std::size_t count = static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight());
  for (std::size_t i = 0; i < count; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<int>(a.GetPixels()[i * 4 + static_cast<std::size_t>(c)]) -
                             static_cast<int>(b.GetPixels()[i * 4 + static_cast<std::size_t>(c)]));
      worst = std::max(worst, d);
      total += d;
    }
    if (worst > 32) ++bad;
  }
  badShare = static_cast<double>(bad) / static_cast<double>(count);
  meanDifference = total / static_cast<double>(count * 3);
}

// Compares with tests/render/reference/<name>; ZUN_UPDATE_REFERENCE=1 writes it instead.
void ExpectMatchesReference(const eng::Image& image, const std::string& name) {
  const std::string reference = ZUN_SOURCE_DIR "/reference/" + name;
  if (std::getenv("ZUN_UPDATE_REFERENCE")) {
    ASSERT_TRUE(image.SavePng(reference));
    std::printf("reference written to %s\n", reference.c_str());
    return;
  }
  rendertest::ScopedFiles disk({"/"});
  eng::Image expected;
  std::string error;
  ASSERT_TRUE(expected.Load(reference, error)) << error;
  double badShare = 1.0, mean = 255.0;
  Compare(image, expected, badShare, mean);
  EXPECT_LT(badShare, 0.01) << "see " << ZUN_TEST_OUTPUT "/" << name;
  EXPECT_LT(mean, 3.0) << "see " << ZUN_TEST_OUTPUT "/" << name;
}

TEST_F(SceneRender, MatchesTheReferencePicture) {
  Start(4);
  Frame();  // the first frame compiles and uploads
  const eng::Image image = Frame();
  EXPECT_EQ(gReports, 0) << "the renderer reported problems";
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/scene.png"));
  ExpectMatchesReference(image, "scene.png");
}

TEST_F(SceneRender, SunCastsShadowsAndLightsLightTheGround) {
  Start(4);
  Frame();
  const eng::Image lit = Frame();
  // The shadow of the first box: the ground beyond it, away from the sun.
  const eng::Vec3 sun = setup->GetRendererNode()->GetSunDirection();
  const eng::Vec3 away = eng::Vec3{sun.x, sun.y, 0}.Normalized();
  const eng::Vec3 inShadow = away * 85.0f;
  const eng::Vec3 inSun = away * -160.0f + eng::Vec3{0, 0, 0};
  EXPECT_LT(Brightness(lit, inShadow), 0.75f * Brightness(lit, inSun));

  // The red light: its ground gains far more red than green, and loses it without the light.
  const eng::Vec3 nearRed{-140, 120, 0};
  const eng::Color withRed = Patch(lit, nearRed);
  scene.red->SetEnabled(false);
  const eng::Image unlit = Frame();
  const eng::Color withoutRed = Patch(unlit, nearRed);
  EXPECT_GT(withRed.r - withoutRed.r, 25);
  EXPECT_GT(withRed.r - withoutRed.r, 2 * (withRed.g - withoutRed.g));

  // The figure moves between frames.
  scene.figure->AdvanceAnimation(0.4f);
  const eng::Image moved = Frame();
  double badShare = 0.0, mean = 0.0;
  Compare(unlit, moved, badShare, mean);
  EXPECT_GT(badShare, 0.0002);
  EXPECT_LT(badShare, 0.05);
}

// Each shadow filter (PCF4, PCF8, PCF16, PCSS16 by preset) shadows, and draws its own picture:
// each matches its reference, and the filters differ from each other at the shadows' edges.
TEST_F(SceneRender, EveryShadowFilterMatchesItsReference) {
  std::vector<eng::Image> pictures;
  for (int preset : {2, 3, 4, 5}) {
    SCOPED_TRACE(preset);
    Start(preset);
    Frame();
    const eng::Image image = Frame();
    const eng::Vec3 sun = setup->GetRendererNode()->GetSunDirection();
    const eng::Vec3 away = eng::Vec3{sun.x, sun.y, 0}.Normalized();
    EXPECT_LT(Brightness(image, away * 85.0f), 0.75f * Brightness(image, away * -160.0f));
    EXPECT_EQ(gReports, 0);
    const std::string name = "scene_shadow" + std::to_string(preset) + ".png";
    image.SavePng(ZUN_TEST_OUTPUT "/" + name);
    ExpectMatchesReference(image, name);
    pictures.push_back(image);
    TearDown();
    SetUp();
  }
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    double badShare = 0.0, mean = 0.0;
    Compare(pictures[i - 1], pictures[i], badShare, mean);
    EXPECT_GT(mean, 0.01) << "filters " << i - 1 << " and " << i << " draw the same picture";
  }
}

// A bright sun at noon (intensity 3) and a lightning flash on top: the film curve keeps the
// lit surfaces below white instead of burning them out.
TEST_F(SceneRender, ABrightNoonClipsNothing) {
  Start(4);
  const float position[4] = {0, 0, 0, 1};
  const float noon[4] = {-0.1f, 0.05f, -1.0f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, noon, 0, 0, 0);
  struct Case {
    const char* what;
    float intensity;
    float lightning;
  } cases[] = {{"sun of intensity 3", 3.0f, 0.0f}, {"and a lightning flash", 3.0f, 3.0f}};
  float previousBrightest = 0.0f;
  for (const Case& c : cases) {
    setup->SetSunIntensity(c.intensity);
    app.SetLightningIntensity(c.lightning);
    Frame();
    const eng::Image image = Frame();
    image.SavePng(ZUN_TEST_OUTPUT "/scene_noon.png");
    // The histogram's top: pixels with a channel at full value.
    std::size_t clipped = 0;
    float brightest = 0.0f;
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = image.GetPixels() + i * 4;
      if (p[0] == 255 || p[1] == 255 || p[2] == 255) ++clipped;
      brightest = std::max(brightest, (p[0] + p[1] + p[2]) / 3.0f);
    }
    EXPECT_LT(static_cast<double>(clipped) / static_cast<double>(count), 0.001) << c.what;
    // Still a bright picture, brighter with the flash.
    EXPECT_GT(brightest, 200.0f) << c.what;
    EXPECT_GE(brightest, previousBrightest) << c.what;
    previousBrightest = brightest;
  }
  app.SetLightningIntensity(0.0f);
}

// At night the sun stands below the horizon: the sky is dark and the sun lights nothing, so
// no shadow shows.
TEST_F(SceneRender, NightHasADarkSkyAndNoSun) {
  Start(4);
  const float position[4] = {0, 0, 0, 1};
  const float belowHorizon[4] = {-0.3f, 0.2f, 0.9f, 1};
  setup->GetTimeOfDay()->SetSunState(0.0f, position, belowHorizon, 0, 0, 0);
  Frame();
  const eng::Image night = Frame();
  night.SavePng(ZUN_TEST_OUTPUT "/scene_night.png");
  // The sky: the top rows of the picture, above the horizon.
  float sky = 0.0f;
  for (int x = 0; x < night.GetWidth(); x += 8) {
    const eng::Color c = night.GetPixel(x, 2);
    sky = std::max(sky, (c.r + c.g + c.b) / 3.0f);
  }
  EXPECT_LT(sky, 30.0f);
  // The sun adds nothing: the picture is the same with the sun switched off.
  setup->SetSunIntensity(0.0f);
  Frame();
  const eng::Image sunless = Frame();
  double badShare = 1.0, mean = 255.0;
  Compare(night, sunless, badShare, mean);
  EXPECT_EQ(badShare, 0.0);
  EXPECT_LT(mean, 0.5);
  // By day the same sun makes a difference.
  const float position2[4] = {0, 0, 0, 1};
  const float day[4] = {-0.6f, 0.45f, -0.62f, 1};
  setup->GetTimeOfDay()->SetSunState(0.65f, position2, day, 0, 0, 0);
  setup->SetSunIntensity(1.0f);
  Frame();
  const eng::Image daylight = Frame();
  Compare(daylight, sunless, badShare, mean);
  EXPECT_GT(mean, 10.0);
}

// A light of the quadratic falloff (a flame's) keeps its light close to itself: at night, under
// the red light alone, the ground halfway out to its radius keeps far less of what the ground
// below it gets than under the smooth falloff, and the ground below it is still lit.
TEST_F(SceneRender, AQuadraticLightFadesSoonerThanASmoothOne) {
  Start(4);
  const float position[4] = {0, 0, 0, 1};
  const float belowHorizon[4] = {-0.3f, 0.2f, 0.9f, 1};
  setup->GetTimeOfDay()->SetSunState(0.0f, position, belowHorizon, 0, 0, 0);
  for (const auto& light : scene.lights)
    if (light.get() != scene.red) light->SetEnabled(false);
  // Below the light (60 above the ground, radius 260) and 130 from there, towards the camera.
  const eng::Vec3 below{-260, 120, 0};
  const eng::Vec3 halfway{-260, -10, 0};
  scene.red->SetEnabled(false);
  Frame();
  const eng::Image dark = Frame();
  scene.red->SetEnabled(true);
  float share[2] = {0.0f, 0.0f};
  float nearGain[2] = {0.0f, 0.0f};
  const eng::LightFalloff falloffs[2] = {eng::LightFalloff::Smooth, eng::LightFalloff::Quadratic};
  for (int i = 0; i < 2; ++i) {
    scene.red->SetFalloff(falloffs[i]);
    Frame();
    const eng::Image lit = Frame();
    nearGain[i] = static_cast<float>(Patch(lit, below).r - Patch(dark, below).r);
    const float farGain = static_cast<float>(Patch(lit, halfway).r - Patch(dark, halfway).r);
    share[i] = farGain / std::max(nearGain[i], 1.0f);
  }
  EXPECT_GT(nearGain[0], 40.0f);
  EXPECT_GT(nearGain[1], 20.0f) << "the quadratic light lights nothing below it";
  EXPECT_LT(share[1], 0.6f * share[0]) << "the quadratic light reaches as far as the smooth one";
}

// A skin with more joints than a uniform array holds is drawn with its own joints: the square
// bound to joint 60 floats where the clip lifts it.
TEST_F(SceneRender, ALargeSkinIsDrawnWithItsOwnJoints) {
  Start(3);
  auto skin = std::make_unique<eng::ModelEntity>();
  auto model = testsupport::SkinnedSquareModel(64, 60, 120.0f, 300.0f);
  eng::Material red;
  red.name = "red";
  red.baseColor[0] = 1.0f;
  red.baseColor[1] = red.baseColor[2] = 0.05f;
  model->GetMaterials().push_back(red);
  model->GetMeshes()[0].subMeshes[0].material = 0;
  skin->SetModel(model);
  ASSERT_TRUE(skin->SetAnimation("rise"));
  const eng::Vec3 base{450, -520, 10};
  skin->SetPosition(base);
  struct Case {
    float time;
    float height;  // of the square above its entity
  } cases[] = {{0.0f, 0.0f}, {0.5f, 150.0f}, {0.9f, 270.0f}};
  for (const Case& c : cases) {
    skin->AdvanceAnimation(c.time - skin->GetAnimationTime());
    Frame();
    const eng::Image image = Frame();
    const eng::Color at = Patch(image, base + eng::Vec3{0, 0, c.height});
    EXPECT_GT(at.r, 2 * at.g) << "the square at " << c.height;
    EXPECT_GT(at.r, 60) << "the square at " << c.height;
    if (c.height > 100.0f) {
      const eng::Color left = Patch(image, base);
      EXPECT_LT(left.r, 2 * left.g + 10) << "nothing left at the bind position for " << c.height;
    }
  }
}

TEST_F(SceneRender, OcclusionQueriesSeeWhatIsInFrontOnly) {
  Start(3);
  OcclusionTestTable* tests = setup->GetOcclusionTests();
  ASSERT_NE(tests, nullptr);
  int open = 0, buried = 0;
  const eng::BoundingBox inView{{-20, -20, 100}, {20, 20, 140}};      // on top of the first box
  const eng::BoundingBox underground{{-20, -20, -300}, {20, 20, -200}};  // below the ground
  bool openHidden = true, buriedHidden = false;
  for (int frame = 0; frame < 4; ++frame) {
    setup->CaptureCullingFrustum();
    openHidden = tests->Test(&open, inView);
    buriedHidden = tests->Test(&buried, underground);
    Frame();
    setup->FinishScene();
  }
  EXPECT_FALSE(openHidden);
  EXPECT_TRUE(buriedHidden);
}

TEST_F(SceneRender, DirectionalLightsLightEverythingTheyReach) {
  Start(3);
  Frame();
  const eng::Image before = Frame();
  eng::Light* sky = scene.AddLight(eng::LightType::Directional, {0, 0, 0}, {80, 80, 255, 255}, 100000.0f, 1.0f);
  sky->SetDirection({0, 0, -1});
  const eng::Image after = Frame();
  EXPECT_EQ(gReports, 0);
  const eng::Vec3 open{600, -600, 0};
  const eng::Color a = Patch(before, open), b = Patch(after, open);
  EXPECT_GT(b.b - a.b, 15);
  EXPECT_GT(b.b - a.b, b.r - a.r);
}

TEST_F(SceneRender, DepthFogAndGammaChangeThePicture) {
  Start(3);
  Frame();
  const eng::Image plain = Frame();
  setup->SetDepthFog(true, {200, 200, 210, 255}, 200.0f, 1500.0f);
  const eng::Image foggy = Frame();
  const eng::Vec3 far{1500, 1500, 0};
  const eng::Color before = Patch(plain, far), after = Patch(foggy, far);
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 60);
  setup->SetDepthFog(false, {}, 0, 0);
  r_gamma.SetFloat(2.0f);
  const eng::Image bright = Frame();
  EXPECT_GT(Brightness(bright, {0, -300, 0}), Brightness(plain, {0, -300, 0}) + 10.0f);
  r_gamma.SetFloat(1.0f);
}

// The highest presets: ambient occlusion darkens the corners where boxes meet the ground, the glow
// spreads light around the bright spot, a column of haze bends the scene behind it, and an entity
// of the second G-buffer is relit and blended in. The picture matches its reference.
TEST_F(SceneRender, HighestPresetShowsOcclusionGlowAndHaze) {
  start_postdetail.SetInt(5);
  start_effectdetail.SetInt(5);
  start_antialias.SetInt(1);
  r_second_gbuffer.SetBool(true);
  r_haze_speed.SetFloat(0.0f);  // a still distortion, so that the picture repeats
  r_haze_distort.SetFloat(0.01f);
  Start(4);
  ASSERT_NE(setup->GetSSAO(), nullptr);
  ASSERT_NE(setup->GetHaze(), nullptr);
  ASSERT_NE(setup->GetParticlePass(), nullptr);
  ASSERT_NE(setup->GetAntiAlias(), nullptr);
  setup->SetGlow(true, 0.55f, 1.5f, 1.2f, 2.0f);

  // A standing sheet of haze over the middle of the scene (haze particle vertices: position,
  // texture coordinates, colour).
  struct HazeVertex {
    float x, y, z, u, v;
    std::uint8_t color[4];
  };
  eng::VertexDescriptor layout;
  layout.stride = sizeof(HazeVertex);
  layout.positionOffset = 0;
  layout.texCoordOffset = 12;
  layout.colorOffset = 20;
  auto buffer = std::make_shared<eng::VertexMeshBuffer>("haze sheet");
  ASSERT_TRUE(buffer->AllocateVertices(layout, 6));
  const HazeVertex corners[4] = {{-150, 150, 0, 0, 1, {255, 255, 255, 255}},
                                 {150, -150, 0, 1, 1, {255, 255, 255, 255}},
                                 {150, -150, 260, 1, 0, {255, 255, 255, 255}},
                                 {-150, 150, 260, 0, 0, {255, 255, 255, 255}}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  auto* bytes = reinterpret_cast<HazeVertex*>(buffer->LockVertices());
  for (int i = 0; i < 6; ++i) bytes[i] = corners[order[i]];
  buffer->UnlockVertices();
  buffer->SetPrimitiveCount(2);
  eng::MeshBufferObject sheet(buffer, eng::Vec3{-120, 60, 0});
  sheet.SetVisibleBitmask(0);  // the haze's alone

  // One of the boxes goes through the second G-buffer as well.
  eng::ModelEntity* box = scene.entities[1].get();
  auto frame = [&] {
    setup->GetHaze()->AddMesh(&sheet);
    setup->GetParticlePass()->AddEntity(box);
    return Frame();
  };
  frame();
  const eng::Image image = frame();
  EXPECT_EQ(gReports, 0) << "the renderer reported problems";
  EXPECT_EQ(setup->GetHaze()->GetDrawnCount(), 1);
  EXPECT_TRUE(setup->GetHaze()->GetMeshes().empty());
  EXPECT_TRUE(setup->GetParticlePass()->GetEntities().empty());
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/scene_highest.png"));

  // Without the post effects the same view differs where they act.
  setup->SetGlow(false, 0.0f, 1.0f, 1.0f, 1.0f);
  setup->GetSSAO()->SetActive(false);
  const eng::Image plain = frame();
  ASSERT_TRUE(plain.SavePng(ZUN_TEST_OUTPUT "/scene_highest_plain.png"));
  double badShare = 0.0, mean = 0.0;
  Compare(image, plain, badShare, mean);
  EXPECT_GT(mean, 0.5) << "the occlusion and the glow changed nothing";
  // The occlusion darkens where the first box stands on the ground.
  const eng::Vec3 foot{-48, -10, 2};
  EXPECT_LT(Brightness(image, foot), Brightness(plain, foot));
  ExpectMatchesReference(image, "scene_highest.png");

  start_postdetail.SetInt(2);
  start_effectdetail.SetInt(0);
  start_antialias.SetInt(2);
  r_second_gbuffer.SetBool(false);
  r_haze_speed.SetFloat(6.0f);
  r_haze_distort.SetFloat(0.005f);
}

// The occlusion's blur and apply passes on a small occlusion picture of known values: each blur
// direction is the five-tap gaussian (0.06, 0.24, 0.4, 0.24, 0.06) along its own axis, with the
// taps beyond the edge reading the edge's texel, and the apply pass multiplies the light under
// it by the occlusion. A tap on the wrong axis or texel, or an edge that wraps, shows.
TEST_F(SceneRender, TheOcclusionBlurAndApplyWorkOnTheirOwnTexels) {
  start_postdetail.SetInt(3);
  Start(4);
  eng::DeferredRenderer& node = *setup->GetRendererNode();
  eng::Technique* blur = node.GetTechnique("SSAOBlur");
  eng::Technique* apply = node.GetTechnique("SSAOApply");
  ASSERT_TRUE(blur != nullptr && blur->IsUsable());
  ASSERT_TRUE(apply != nullptr && apply->IsUsable());

  // Occlusion values with no two neighbours alike along either axis, in the red channel (rows
  // top first, as the textures take and give them).
  constexpr int kW = 11, kH = 7;
  auto value = [](int x, int y) { return (x * 53 + y * 97 + (x * y) % 5 * 31) % 256; };
  std::vector<std::uint8_t> occlusion(static_cast<std::size_t>(kW * kH * 4), 255);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) occlusion[static_cast<std::size_t>((y * kW + x) * 4)] = static_cast<std::uint8_t>(value(x, y));
  auto makeTarget = [](eng::Texture& texture, eng::RenderTarget& target, const std::uint8_t* pixels) {
    ASSERT_TRUE(texture.Create2D(kW, kH, eng::TextureFormat::RGBA8, pixels));
    texture.SetFilter(eng::TextureFilter::Linear);  // as the component's own targets
    texture.SetWrap(eng::TextureWrap::Clamp);
    eng::Texture* colors[1] = {&texture};
    ASSERT_TRUE(target.Create(colors, 1, nullptr));
  };
  eng::Texture source("occlusion"), blurred("blurred");
  eng::RenderTarget sourceTarget, blurredTarget;
  makeTarget(source, sourceTarget, occlusion.data());
  makeTarget(blurred, blurredTarget, nullptr);

  const float weights[5] = {0.06f, 0.24f, 0.4f, 0.24f, 0.06f};
  for (const bool across : {true, false}) {
    SCOPED_TRACE(across ? "across" : "down");
    blurredTarget.Bind();
    blur->GetPass(0).Begin();
    source.Bind(0);
    blur->GetPass(0).GetProgram()->SetVec2("uStep", across ? 1.0f / kW : 0.0f, across ? 0.0f : 1.0f / kH);
    blur->GetPass(0).GetProgram()->SetInt("uAcross", across ? 1 : 0);
    node.DrawFullscreen();
    eng::Image back;
    ASSERT_TRUE(blurred.ReadPixels(back));
    ASSERT_EQ(back.GetWidth(), kW);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        float expected = 0.0f;
        for (int i = 0; i < 5; ++i) {
          const int tx = across ? std::clamp(x + i - 2, 0, kW - 1) : x;
          const int ty = across ? y : std::clamp(y + i - 2, 0, kH - 1);
          expected += weights[i] * static_cast<float>(value(tx, ty));
        }
        const eng::Color c = back.GetPixel(x, y);
        worst = std::max(worst, std::abs(static_cast<int>(c.r) - static_cast<int>(std::lround(expected))));
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.a, 255);
      }
    EXPECT_LE(worst, 1) << "the largest difference from the five-tap blur";
  }

  // The light under the occlusion: each texel a colour of its own, multiplied by the occlusion.
  std::vector<std::uint8_t> light(static_cast<std::size_t>(kW * kH * 4));
  for (std::size_t i = 0; i < light.size(); ++i) light[i] = static_cast<std::uint8_t>(40 + (i * 29) % 216);
  eng::Texture lit("light");
  eng::RenderTarget litTarget;
  makeTarget(lit, litTarget, light.data());
  litTarget.Bind();
  apply->GetPass(0).Begin();
  source.Bind(0);
  node.DrawFullscreen();
  eng::Image back;
  ASSERT_TRUE(lit.ReadPixels(back));
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const eng::Color c = back.GetPixel(x, y);
      const std::uint8_t got[4] = {c.r, c.g, c.b, c.a};
      for (int k = 0; k < 4; ++k) {
        const float under = light[static_cast<std::size_t>((y * kW + x) * 4 + k)];
        const float expected = k == 3 ? under : under * static_cast<float>(value(x, y)) / 255.0f;
        worst = std::max(worst, std::abs(static_cast<int>(got[k]) - static_cast<int>(std::lround(expected))));
      }
    }
  EXPECT_LE(worst, 1) << "the largest difference from light times occlusion";
  EXPECT_EQ(gReports, 0);
  start_postdetail.SetInt(2);
}

// The second G-buffer lights only what it was handed: a frame that hands it nothing does no
// second lighting pass at all; an entity or a lit particle sheet handed in is filled and relit in
// one, and the sheet's light is added where it stands.
TEST_F(SceneRender, TheSecondGBufferLightsOnlyWhatItWasHanded) {
  start_postdetail.SetInt(3);
  start_effectdetail.SetInt(3);
  r_second_gbuffer.SetBool(true);
  Start(4);
  DeferredParticlePass* pass = setup->GetParticlePass();
  ASSERT_NE(pass, nullptr);
  const eng::DeferredRenderer& node = *setup->GetRendererNode();

  // A standing sheet of a lit particle layer (position, normal, texture coordinates, colour),
  // facing the camera's side, with a white picture.
  struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
    std::uint8_t color[4];
  };
  eng::VertexDescriptor layout;
  layout.stride = sizeof(LitVertex);
  layout.positionOffset = 0;
  layout.normalOffset = 12;
  layout.texCoordOffset = 24;
  layout.colorOffset = 32;
  auto buffer = std::make_shared<eng::VertexMeshBuffer>("lit sheet");
  ASSERT_TRUE(buffer->AllocateVertices(layout, 6));
  const LitVertex corners[4] = {{-150, 150, 0, 0, -1, 0, 0, 1, {255, 240, 200, 200}},
                                {150, -150, 0, 0, -1, 0, 1, 1, {255, 240, 200, 200}},
                                {150, -150, 260, 0, -1, 0, 1, 0, {255, 240, 200, 200}},
                                {-150, 150, 260, 0, -1, 0, 0, 0, {255, 240, 200, 200}}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  auto* bytes = reinterpret_cast<LitVertex*>(buffer->LockVertices());
  for (int i = 0; i < 6; ++i) bytes[i] = corners[order[i]];
  buffer->UnlockVertices();
  buffer->SetPrimitiveCount(2);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  auto picture = std::make_shared<eng::Texture>("white");
  ASSERT_TRUE(picture->Create2D(1, 1, eng::TextureFormat::RGBA8, white));
  buffer->SetChannelTexture(0, picture);
  eng::MeshBufferObject sheet(buffer, eng::Vec3{-120, 60, 0});
  sheet.SetVisibleBitmask(0);  // the pass's alone
  const eng::Vec3 middle{-120, 60, 130};
  eng::ModelEntity* box = scene.entities[1].get();

  Frame();
  const eng::Image plain = Frame();
  struct Case {
    const char* what;
    bool entity, particles;
    int passes;
  } cases[] = {
      {"nothing handed in", false, false, 0},
      {"an entity", true, false, 1},
      {"a lit particle sheet", false, true, 1},
      {"nothing again", false, false, 0},
  };
  for (const Case& c : cases) {
    auto frame = [&] {
      if (c.entity) pass->AddEntity(box);
      if (c.particles) pass->AddParticleMesh(&sheet);
      return Frame();
    };
    frame();
    const eng::Image image = frame();
    EXPECT_EQ(node.GetStats().secondLightingPasses, c.passes) << c.what;
    EXPECT_TRUE(pass->IsEmpty()) << c.what;
    if (c.particles) {
      ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/scene_lit_particles.png"));
      EXPECT_GT(Brightness(image, middle), Brightness(plain, middle) + 10.0f) << c.what;
    }
  }
  EXPECT_EQ(gReports, 0) << "the renderer reported problems";

  start_postdetail.SetInt(2);
  start_effectdetail.SetInt(0);
  r_second_gbuffer.SetBool(false);
}

// The generated morph box drawn with its morph target at weights 0, 0.5 and 1: its top (60 high
// at rest) rises by 80 times the weight, so a point above the box shows the box only once the
// weight lifts the top past it, and the picture changes with the weight.
TEST_F(SceneRender, AMorphTargetChangesTheDrawnShape) {
  Start(3);
  const eng::Vec3 base{450, -520, 0};
  eng::ModelEntity* box = scene.Add("morphbox", base);
  ASSERT_TRUE(box->HasMesh());
  const eng::AnimationClip* open = box->GetModel()->FindAnimation("open");
  ASSERT_NE(open, nullptr);
  // The box's green (its material is 0.35, 0.7, 0.3) against the ground behind a point.
  auto showsBox = [](const eng::Color& c) { return c.g > c.r + 15 && c.g > c.b + 15; };
  struct Case {
    float weight;
    bool at40, at90, at120;  // the box covers the point this high above its base
  } cases[] = {{0.0f, true, false, false}, {0.5f, true, true, false}, {1.0f, true, true, true}};
  std::vector<eng::Image> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weight " << c.weight);
    auto config = eng::AnimConfig::CreateMorphingConfig(*box->GetModel());
    config->AddMorphTarget(open, c.weight);
    box->SetAnimConfig(config);
    Frame();
    pictures.push_back(Frame());
    const eng::Image& image = pictures.back();
    EXPECT_EQ(showsBox(Patch(image, base + eng::Vec3{0, 0, 40})), c.at40);
    EXPECT_EQ(showsBox(Patch(image, base + eng::Vec3{0, 0, 90})), c.at90);
    EXPECT_EQ(showsBox(Patch(image, base + eng::Vec3{0, 0, 120})), c.at120);
  }
  pictures.back().SavePng(ZUN_TEST_OUTPUT "/scene_morph.png");
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    double badShare = 0.0, mean = 0.0;
    Compare(pictures[i - 1], pictures[i], badShare, mean);
    EXPECT_GT(badShare, 0.0005) << "weights " << cases[i - 1].weight << " and " << cases[i].weight << " draw the same box";
  }
  EXPECT_EQ(gReports, 0);
}

}  // namespace
