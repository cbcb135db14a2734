// A fire engine from the bundled prototypes fading out before it disappears, in a window on a
// virtual display (ctest starts this program under zun_xvfb_run): seen from above on flat ground,
// drawn before the fade, half-way through it and after it is hidden. The half-way picture is saved
// beside the test's build folder as "disappear_fade.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/model_entity.h"
#include "game/actions/visibility_actions.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

struct Mean {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

class DisappearFadeWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-disappear-fade", kWidth, kHeight));
    EVehicle::RegisterClass();
  }

  void TearDown() override { StopSceneWindow(); }

  // As the game's frame loop does, the scene hands its transparent objects to the renderer before
  // every frame.
  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    scene_->UpdateObjectVisuals();
    return Frame();
  }

  // The mean colour of a square of 2 * half + 1 pixels around a world point.
  Mean MeanAround(const eng::Image& picture, const eng::Vec3& at, int half) {
    int cx = 0, cy = 0;
    Project(at, cx, cy);
    Mean mean;
    int n = 0;
    for (int y = std::max(0, cy - half); y <= std::min(kHeight - 1, cy + half); ++y) {
      for (int x = std::max(0, cx - half); x <= std::min(kWidth - 1, cx + half); ++x) {
        const eng::Color c = picture.GetPixel(x, y);
        mean.r += c.r;
        mean.g += c.g;
        mean.b += c.b;
        ++n;
      }
    }
    if (n > 0) {
      mean.r /= static_cast<float>(n);
      mean.g /= static_cast<float>(n);
      mean.b /= static_cast<float>(n);
    }
    return mean;
  }

  // The pixels inside the screen box of each wheel entity whose channels are all dark (a tyre
  // drawn opaque).
  int DarkPixelsOfWheels(const eng::Image& picture, EVehicle& vehicle) {
    int n = 0;
    for (auto* node = vehicle.mWheelStates.First(); node != nullptr; node = vehicle.mWheelStates.Next(node)) {
      auto* wheel = dynamic_cast<eng::ModelEntity*>(node->mValue->entity);
      if (wheel == nullptr) {
        continue;
      }
      const eng::BoundingBox& box = wheel->GetWorldBoundingBox();
      int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
      for (int corner = 0; corner < 8; ++corner) {
        const eng::Vec3 p{(corner & 1) != 0 ? box.max.x : box.min.x, (corner & 2) != 0 ? box.max.y : box.min.y,
                          (corner & 4) != 0 ? box.max.z : box.min.z};
        int x = 0, y = 0;
        Project(p, x, y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
      for (int y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(kWidth - 1, x1); ++x) {
          const eng::Color c = picture.GetPixel(x, y);
          n += c.r < 50 && c.g < 50 && c.b < 50 ? 1 : 0;
        }
      }
    }
    return n;
  }

  std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }
};

float Distance(const Mean& a, const Mean& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// How far `mid` lies from `from` towards `to` along the line between them (0 at `from`, 1 at
// `to`), measured on the channel sum's projection.
float Share(const Mean& from, const Mean& to, const Mean& mid) {
  const float dr = to.r - from.r, dg = to.g - from.g, db = to.b - from.b;
  const float length = dr * dr + dg * dg + db * db;
  if (length <= 0.0f) return 0.0f;
  return ((mid.r - from.r) * dr + (mid.g - from.g) * dg + (mid.b - from.b) * db) / length;
}

TEST_F(DisappearFadeWindow, AFireEngineHalfWayThroughItsFadeShowsTheGroundThroughIt) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -900, 2200}, {0, 0, 0}));
  EVehicle* engine = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Fire/fireengine01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(engine, nullptr);
  if (engine == nullptr) {
    return;
  }
  // The middle of the roof, where the picture is measured.
  const eng::Vec3 roof = engine->mPosition + eng::Vec3{0.0f, 0.0f, engine->GetBoxMax().z};
  constexpr int kHalf = 3;
  const eng::Image unfaded = Draw();
  const Mean body = MeanAround(unfaded, roof, kHalf);

  // Two seconds of fade without a delay: 20 ticks of 0.05 s bring the alpha to one half.
  auto* fade = engine->PushAction<EActionDisappear>(APM_APPEND, 2.0f, 0.0f, true);
  ASSERT_NE(fade, nullptr);
  if (fade == nullptr) {
    return;
  }
  for (int tick = 0; tick < 200 && fade->GetFadeAlpha() > 0.5f + 1e-4f; ++tick) {
    engine->TickActions();
  }
  ASSERT_NEAR(fade->GetFadeAlpha(), 0.5f, 1e-3f);
  ASSERT_NE(fade->GetTechnique(), nullptr);
  EXPECT_TRUE(engine->mTransparent);
  const eng::Image half = Draw();
  const std::string see = Save(half, "disappear_fade.png");
  const Mean mid = MeanAround(half, roof, kHalf);
  // The wheels fade with the body: no tyre is left drawn opaque.
  ASSERT_FALSE(engine->mWheelStates.IsEmpty());
  const int darkBefore = DarkPixelsOfWheels(unfaded, *engine);
  const int darkHalf = DarkPixelsOfWheels(half, *engine);
  EXPECT_GT(darkBefore, 20) << see;
  EXPECT_LT(darkHalf, darkBefore / 5) << see;

  // The rest of the fade; the action ends with the engine hidden.
  for (int tick = 0; tick < 200 && !engine->IsHidden(); ++tick) {
    engine->TickActions();
  }
  ASSERT_TRUE(engine->IsHidden());
  const eng::Image hidden = Draw();
  const Mean ground = MeanAround(hidden, roof, kHalf);

  // The engine stands out from the ground, and half-way it is neither of them but between the
  // two: each channel within the pair's range, and a good part of the way from either end.
  ASSERT_GT(Distance(body, ground), 60.0f) << see;
  const float tolerance = 6.0f;
  EXPECT_GE(mid.r, std::min(body.r, ground.r) - tolerance) << see;
  EXPECT_LE(mid.r, std::max(body.r, ground.r) + tolerance) << see;
  EXPECT_GE(mid.g, std::min(body.g, ground.g) - tolerance) << see;
  EXPECT_LE(mid.g, std::max(body.g, ground.g) + tolerance) << see;
  EXPECT_GE(mid.b, std::min(body.b, ground.b) - tolerance) << see;
  EXPECT_LE(mid.b, std::max(body.b, ground.b) + tolerance) << see;
  const float share = Share(body, ground, mid);
  EXPECT_GT(share, 0.2f) << "body " << body.r << "," << body.g << "," << body.b << " half " << mid.r << ","
                         << mid.g << "," << mid.b << " ground " << ground.r << "," << ground.g << "," << ground.b
                         << "; " << see;
  EXPECT_LT(share, 0.8f) << "body " << body.r << "," << body.g << "," << body.b << " half " << mid.r << ","
                         << mid.g << "," << mid.b << " ground " << ground.r << "," << ground.g << "," << ground.b
                         << "; " << see;
}

}  // namespace
