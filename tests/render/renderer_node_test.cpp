// The deferred renderer node without a drawing device: its contexts and their order, its
// components, the sun and its cascades, and the time of day it reads.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/application.h"
#include "engine/render/culling.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/postprocess.h"
#include "engine/render/time_of_day.h"
#include "engine/render/visibility.h"

namespace {

class HeadlessNode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The node takes its size from these textures, which the first test checks as 320 by 180.
    color.Create2D(320, 180, eng::TextureFormat::RGBA8);
    depth.Create2D(320, 180, eng::TextureFormat::Depth24Stencil8);
    target.SetCamera(&camera);
    target.SetClipPlanes(5.0f, 32000.0f);
    target.SetFieldOfView(0.0f, 45.0f);
    camera.Set(eng::LookAtRotation({1, 0, -0.5f}), {0, 0, 500});
    node = std::make_unique<eng::DeferredRenderer>(app, target, color, depth, false, nullptr, world);
  }

  std::vector<std::string> ContextNames() {
    std::vector<std::string> names;
    for (int i = 0; i < node->GetContexts().GetCount(); ++i) names.push_back(node->GetContexts().Get(i)->GetName());
    return names;
  }

  eng::Application app;
  eng::RenderWorld world;
  eng::Camera camera;
  eng::RenderContext target{"target"};
  eng::Texture color, depth;
  // Declared last and so destroyed first, while the application, world, textures and context it
  // was built on still exist.
  std::unique_ptr<eng::DeferredRenderer> node;
};

TEST_F(HeadlessNode, OrdersShadowsGBufferLightsAndComponents) {
  EXPECT_EQ(node->GetWidth(), 320);
  EXPECT_EQ(node->GetHeight(), 180);
  auto* fog = node->Add(std::make_unique<eng::DepthFog>());
  auto* tone = node->Add(std::make_unique<eng::ToneMapping>(eng::ToneMapMode::Scale, 0.8f, 1.4f, 0.0f, false));
  auto* lights = node->Add(std::make_unique<eng::DeferredLights>(eng::ShadowFilter::PCF16, false, 2.0f, 2.0f));
  EXPECT_FALSE(lights->HasContext());  // draws inside the accumulation
  EXPECT_EQ(node->GetShadowFilter(), eng::ShadowFilter::PCF16);
  EXPECT_NEAR(lights->GetOuterSampleRadius(), 0.6666f, 1e-4f);
  // The three unnamed contexts before the g-buffer are the shadow cascades'. The lights were added
  // too but have no context of their own, so they are missing from the list.
  const std::vector<std::string> expected = {"",  "",  "", "deferred g-buffer", "deferred light accumulation",
                                             "depth fog", "tone mapping"};
  EXPECT_EQ(ContextNames(), expected);
  EXPECT_EQ(node->FindComponent<eng::ToneMapping>(), tone);
  EXPECT_EQ(node->FindComponent<eng::CopyPostProcess>(), nullptr);

  // A context moved to a new priority takes its new place.
  node->GetContexts().Remove(&fog->GetContext());
  // The priority changes while the context is out of the list, and adding it again sorts it in. At
  // 1 it comes before even the shadow contexts.
  fog->GetContext().SetPriority(1.0f);
  node->GetContexts().Add(&fog->GetContext());
  EXPECT_EQ(ContextNames().front(), "depth fog");

  EXPECT_TRUE(node->RemoveComponent(tone));
  // The component is already gone, so the second removal finds nothing and reports false. Of the
  // three added, the fog and the lights are left.
  EXPECT_FALSE(node->RemoveComponent(tone));
  EXPECT_EQ(node->GetComponentCount(), 2);
  EXPECT_TRUE(node->RemoveComponent(lights));
  fog->SetActive(false);
  EXPECT_FALSE(fog->GetContext().IsEnabled());
}

TEST_F(HeadlessNode, ShadowContextsFollowTheSunAndItsShadowSwitch) {
  // Counts the enabled contexts that run before the g-buffer, which is where the shadow cascades
  // are drawn.
  auto shadowContextsEnabled = [&] {
    int enabled = 0;
    for (int i = 0; i < node->GetContexts().GetCount(); ++i) {
      eng::RenderContext* c = node->GetContexts().Get(i);
      if (c->GetPriority() < eng::kGBufferContextPriority && c->IsEnabled()) ++enabled;
    }
    return enabled;
  };
  EXPECT_FALSE(node->HasSun());
  EXPECT_EQ(shadowContextsEnabled(), 0);
  node->SetupSun(1.0f, 3000.0f, 2048, 6.0f);
  EXPECT_TRUE(node->HasSun());
  EXPECT_EQ(shadowContextsEnabled(), eng::kShadowCascadeCount);
  EXPECT_FLOAT_EQ(node->GetSunSetupIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(node->GetShadowRange(), 3000.0f);
  EXPECT_FLOAT_EQ(node->GetShadowOffset(), 6.0f);
  node->SetSunShadows(false);
  EXPECT_EQ(shadowContextsEnabled(), 0);
  // A new sun setup must not turn the shadows back on after they were switched off, though it
  // still takes over the new intensity.
  node->SetupSun(0.5f, 2500.0f, 2048, 4.0f);
  EXPECT_EQ(shadowContextsEnabled(), 0);
  EXPECT_FLOAT_EQ(node->GetSunIntensity(), 0.5f);
}

TEST_F(HeadlessNode, CascadesSplitTheViewUpToTheShadowRange) {
  node->SetupSun(1.0f, 3000.0f, 2048, 6.0f);
  node->SetSunDirection({-0.3f, 0.2f, -1.0f});
  node->ComputeCascades();
  const auto& cascades = node->GetCascades();
  // The first slice starts at the near plane, 5, and each later one exactly where the one before
  // ended. A gap between them would leave a strip of the view without shadows.
  float previous = target.GetNearClip();
  for (const eng::ShadowCascade& cascade : cascades) {
    EXPECT_FLOAT_EQ(cascade.splitNear, previous);
    EXPECT_GT(cascade.splitFar, cascade.splitNear);
    previous = cascade.splitFar;
    // The slice's middle lies inside the cascade and maps into its shadow map.
    const float middle = 0.5f * (cascade.splitNear + cascade.splitFar);
    // A point on the view axis, halfway through the slice.
    const eng::Vec3 p = camera.GetPosition() + camera.GetDirection() * middle;
    EXPECT_TRUE(cascade.volume.Contains(p));
    // The coordinates are compared without dividing by w, as the sun's light is parallel and its
    // projection has no perspective.
    const eng::Vec4 clip = cascade.worldToShadow * eng::Vec4{p.x, p.y, p.z, 1.0f};
    EXPECT_LT(std::fabs(clip.x), 1.0f);
    EXPECT_LT(std::fabs(clip.y), 1.0f);
    EXPECT_GT(clip.z, -1.0f);
    EXPECT_LT(clip.z, 1.0f);
    // Something between the point and the sun lies nearer to the sun in the map.
    const eng::Vec3 caster = p - node->GetSunDirection() * 200.0f;
    // The sun direction runs from the sun to the scene, so subtracting it moves the caster 200
    // towards the sun. Along a parallel ray just the depth changes: z gets smaller and x stays.
    const eng::Vec4 casterClip = cascade.worldToShadow * eng::Vec4{caster.x, caster.y, caster.z, 1.0f};
    EXPECT_LT(casterClip.z, clip.z);
    EXPECT_NEAR(casterClip.x, clip.x, 1e-3f);
  }
  EXPECT_NEAR(cascades.back().splitFar, 3000.0f, 0.5f);
}

TEST_F(HeadlessNode, TakesTheSunAndFogFromTheTimeOfDay) {
  eng::TimeOfDay timeOfDay(0.5f);
  node->UpdateSunFromTimeOfDay();  // without a time of day nothing changes
  EXPECT_EQ(node->GetTimeOfDay(), nullptr);
  node->SetTimeOfDay(&timeOfDay);
  node->UpdateSunFromTimeOfDay();
  const eng::Vec3 d = node->GetSunDirection();
  EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
  EXPECT_LT(d.z, -0.9f);  // noon: the light comes from high above
  EXPECT_EQ(node->GetSunColor(), timeOfDay.GetSunColor());
  EXPECT_EQ(node->GetAmbientColor(), timeOfDay.GetAmbientColor());
  // The fog range comes from the time of day and is written into the world, not kept in the node.
  EXPECT_FLOAT_EQ(world.GetDepthFog().start, 1000.0f);
  EXPECT_FLOAT_EQ(world.GetDepthFog().end, 20000.0f);
  EXPECT_FALSE(world.GetDepthFog().enabled);  // values only; the switch is the weather's
}

TEST(TimeOfDayBase, FoldsOnceAndFadesTheSunAtTheHorizon) {
  struct Case {
    // A value above 1 loses 1 and a negative one gains 1, a single time: 1.25 becomes 0.25, -0.25
    // becomes 0.75, but 2.5 stays at 1.5. Exactly 1 is kept and does not become 0.
    float given, stored;
  } cases[] = {{0.3f, 0.3f}, {1.0f, 1.0f}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {2.5f, 1.5f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    eng::TimeOfDay timeOfDay;
    timeOfDay.SetDayTime(c.given);
    EXPECT_FLOAT_EQ(timeOfDay.GetDayTime(), c.stored) << c.given;
  }
  eng::TimeOfDay night(0.0f);  // midnight: the sun is below the horizon
  // The direction is the way the light travels, so a positive z means light from below the ground.
  // The sun's colour is then black, while the ambient colour keeps the night from being fully
  // dark.
  EXPECT_GT(night.GetSunDirection().z, 0.0f);
  EXPECT_EQ(night.GetSunColor(), (eng::Color{0, 0, 0, 255}));
  EXPECT_NE(night.GetAmbientColor(), (eng::Color{0, 0, 0, 255}));
}

TEST(TimeOfDayBase, TheSkyIsBrightByDayAndDarkAtNight) {
  auto brightness = [](const eng::Color& c) { return (c.r + c.g + c.b) / 3.0f; };
  struct Case {
    float dayTime;
    // Bounds on the mean of red, green and blue, from 0 to 255, wide enough to leave the exact
    // colours free.
    float lowest, highest;  // mean channel
  } cases[] = {{0.5f, 120.0f, 255.0f}, {0.0f, 0.0f, 20.0f}, {0.95f, 0.0f, 20.0f}};
  for (const Case& c : cases) {
    const eng::TimeOfDay day(c.dayTime);
    const float b = brightness(day.GetSkyColor());
    EXPECT_GE(b, c.lowest) << c.dayTime;
    EXPECT_LE(b, c.highest) << c.dayTime;
  }
  // Noon's sky is blue; near sunset it turns warmer.
  const eng::Color noon = eng::TimeOfDay(0.5f).GetSkyColor();
  EXPECT_GT(noon.b, noon.r);
  const eng::Color dusk = eng::TimeOfDay(0.74f).GetSkyColor();
  // Warmth is red minus blue. It is below 0 at noon, where blue is the stronger, so it is worked
  // out in signed integers.
  EXPECT_GT(static_cast<int>(dusk.r) - dusk.b, static_cast<int>(noon.r) - noon.b);
}

TEST_F(HeadlessNode, TheSkyColourFollowsTheTimeOfDay) {
  eng::TimeOfDay night(0.0f), noon(0.5f);
  node->SetTimeOfDay(&night);
  node->UpdateSunFromTimeOfDay();
  EXPECT_EQ(node->GetSkyColor(), night.GetSkyColor());
  node->SetTimeOfDay(&noon);
  // The colour is taken over by this update, so it has to follow each change of the time of day.
  node->UpdateSunFromTimeOfDay();
  EXPECT_EQ(node->GetSkyColor(), noon.GetSkyColor());
}

TEST(TextureLodBias, ANewDefaultReachesTexturesAlreadyMade) {
  // The default is global to the process, so it is kept here and restored at the end for the tests
  // that follow.
  const float before = eng::GetDefaultLodBias();
  eng::Image picture(4, 4, eng::Color{10, 20, 30, 255});
  auto made = std::make_unique<eng::Texture>("made before");
  ASSERT_TRUE(made->CreateFromImage(picture, true));
  EXPECT_TRUE(made->IsSrgb());
  eng::Texture own("own bias");
  ASSERT_TRUE(own.CreateFromImage(picture));
  // This bias does not last: the next change of the default overwrites it, since the texture was
  // made from an image.
  own.SetLodBias(0.5f);
  eng::Texture target("render target");
  ASSERT_TRUE(target.Create2D(4, 4, eng::TextureFormat::RGBA8));
  eng::SetDefaultLodBias(-2.5f);
  EXPECT_FLOAT_EQ(made->GetLodBias(), -2.5f);
  EXPECT_FLOAT_EQ(own.GetLodBias(), -2.5f) << "made with the default, it follows the default";
  EXPECT_FLOAT_EQ(target.GetLodBias(), 0.0f) << "render targets keep theirs";
  eng::Texture later("made after");
  ASSERT_TRUE(later.CreateFromImage(picture));
  EXPECT_FLOAT_EQ(later.GetLodBias(), -2.5f);
  // A texture that is gone is no longer reached.
  made.reset();
  // The destroyed texture must have left the set that the default is passed on to, or this call
  // would write to freed memory.
  eng::SetDefaultLodBias(1.0f);
  EXPECT_FLOAT_EQ(later.GetLodBias(), 1.0f);
  eng::SetDefaultLodBias(before);
}

TEST(LineBands, EveryVisibleLineBecomesABandOfItsWidth) {
  // Looking along +x from the origin; 200 × 100 pixels.
  eng::Camera camera;
  camera.Set(eng::Mat3::Identity(), {0, 0, 0});
  eng::RenderContext view{"view"};
  view.SetCamera(&camera);
  view.SetSize(200, 100);
  view.SetFieldOfView(90.0f, 0.0f);
  view.SetClipPlanes(1.0f, 1000.0f);
  const eng::Mat4 viewProjection = view.GetProjectionMatrix() * camera.GetViewMatrix();
  const eng::Color red{255, 0, 0, 255};
  struct Case {
    const char* what;
    eng::Vec3 from, to;
    float width;
    // Six corners are the two triangles of one band; 0 means that the line was dropped.
    std::size_t corners;
    float pixelsAcross;  // the band's width on the screen
  } cases[] = {
      {"a vertical line ahead", {100, 0, -20}, {100, 0, 20}, 4.0f, 6, 4.0f},
      {"a horizontal line ahead", {100, -20, 0}, {100, 20, 0}, 1.0f, 6, 1.0f},
      {"thinner than a pixel is a pixel", {100, -20, 0}, {100, 20, 0}, 0.2f, 6, 1.0f},
      {"wholly behind the camera", {-100, -20, 0}, {-100, 20, 0}, 3.0f, 0, 0.0f},
      {"half behind the camera is cut", {-100, 0, 5}, {100, 0, 5}, 2.0f, 6, 2.0f},
  };
  for (const Case& c : cases) {
    eng::LineQueue queue;
    queue.Add(c.from, c.to, red, c.width);
    std::vector<eng::LineVertex> corners;
    eng::BuildLineBands(queue.GetLines(), viewProjection, 200, 100, corners);
    ASSERT_EQ(corners.size(), c.corners) << c.what;
    // The line behind the camera has passed its check by now, and the corner reads below need
    // entries to exist.
    if (corners.empty()) continue;
    for (const eng::LineVertex& v : corners) {
      // Holds for the line that is half behind the camera too: it is cut before it becomes a band,
      // so the division by w below is valid.
      EXPECT_GT(v.w, 0.0f) << c.what;
      EXPECT_EQ(v.color, red);
    }
    // The two corners at the start lie the band's width apart, across the line.
    const float x0 = corners[0].x / corners[0].w * 100.0f, y0 = corners[0].y / corners[0].w * 50.0f;
    // Corners 0 and 5 both belong to the line's start. After the division by w, x runs from -1 to
    // 1 across 200 pixels and y across 100, hence the factors 100 and 50.
    const float x1 = corners[5].x / corners[5].w * 100.0f, y1 = corners[5].y / corners[5].w * 50.0f;
    EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), c.pixelsAcross, 1e-3f) << c.what;
  }
}

TEST(CullingVolume, OrthographicBoxesAndSpheres) {
  eng::CullingVolume volume;
  // Looking down -z from (0, 0, 100): 50 to each side, 10 to 200 ahead.
  volume.SetOrthographic({0, 0, 100}, eng::LookAtRotation({0, 0, -1}), 50.0f, 50.0f, 10.0f, 200.0f);
  // Seen from z = 100 looking down, the near plane lies at 100 - 10 = 90 and the far plane at 100
  // - 200 = -100. So z = 89 is just inside, while 95 and -101 are out.
  EXPECT_EQ(volume.GetPlaneCount(), 6);
  EXPECT_TRUE(volume.Contains({0, 0, 0}));
  EXPECT_TRUE(volume.Contains({49, -49, 89}));
  EXPECT_FALSE(volume.Contains({0, 0, 95}));    // before the near plane
  EXPECT_FALSE(volume.Contains({0, 0, -101}));  // beyond the far plane
  EXPECT_FALSE(volume.Contains({51, 0, 0}));
  // The centre is 10 beyond the side plane at x = 50, so a radius of 9 falls short of it and 11
  // reaches in.
  EXPECT_TRUE(volume.IsSphereOutside({60, 0, 0}, 9.0f));
  EXPECT_FALSE(volume.IsSphereOutside({60, 0, 0}, 11.0f));
  EXPECT_FALSE(volume.IsSphereOutside({0, 0, 0}, 0.0f));
  EXPECT_TRUE(volume.IsBoxOutside({{51, -5, -5}, {60, 5, 5}}));
  EXPECT_FALSE(volume.IsBoxOutside({{40, -5, -5}, {60, 5, 5}}));
  // No corner of this box lies inside the volume, so a test of the corners alone would wrongly
  // drop it. A box is outside when it lies wholly beyond a plane, as the one starting at x = 51
  // does.
  EXPECT_FALSE(volume.IsBoxOutside({{-1000, -1000, -1000}, {1000, 1000, 1000}}));  // around it
}

}  // namespace
