// A fire engine and a civilian (a skinned figure) from the bundled prototypes fading out before they
// disappear, in a window on a virtual display (ctest starts this program under zun_xvfb_run): on
// flat ground, drawn before the fade, half-way through it and after they are hidden. The half-way
// pictures are saved beside the test's build folder as "disappear_fade.png" and
// "disappear_fade_person.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_set_pass.h"
#include "game/actions/visibility_actions.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"
#include "game/objects/generic_object_shaders.h"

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
    EPerson::RegisterClass();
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

  // Pushes a fade of two seconds without a delay and runs the owner's actions until its alpha is
  // one half (20 ticks of 0.05 s); the object is then drawn through the fade technique.
  EActionDisappear* FadeHalfWay(EGenericObject& object) {
    auto* fade = object.PushAction<EActionDisappear>(APM_APPEND, 2.0f, 0.0f, true);
    EXPECT_NE(fade, nullptr);
    if (fade == nullptr) {
      return nullptr;
    }
    for (int tick = 0; tick < 200 && fade->GetFadeAlpha() > 0.5f + 1e-4f; ++tick) {
      object.TickActions();
    }
    EXPECT_NEAR(fade->GetFadeAlpha(), 0.5f, 1e-3f);
    EXPECT_NE(fade->GetTechnique(), nullptr);
    EXPECT_TRUE(object.mTransparent);
    return fade;
  }

  // Runs the owner's actions on until the fade hides it.
  static void FadeOut(EGenericObject& object) {
    for (int tick = 0; tick < 200 && !object.IsHidden(); ++tick) {
      object.TickActions();
    }
    ASSERT_TRUE(object.IsHidden());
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

// The object stands out from the ground, and half-way it is neither of them but between the two:
// each channel within the pair's range, and a good part of the way from either end.
void ExpectBetween(const Mean& body, const Mean& mid, const Mean& ground, const std::string& see) {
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

  EActionDisappear* fade = FadeHalfWay(*engine);
  ASSERT_NE(fade, nullptr);
  ASSERT_NE(fade->GetTechnique(), nullptr);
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
  ASSERT_NO_FATAL_FAILURE(FadeOut(*engine));
  const Mean ground = MeanAround(Draw(), roof, kHalf);
  ExpectBetween(body, mid, ground, see);
}

// A person is a skinned figure: half-way through its fade it is drawn with its joints, in the
// pose the G-buffer showed, and the ground shows through it.
TEST_F(DisappearFadeWindow, APersonHalfWayThroughItsFadeShowsTheGroundThroughIt) {
  ASSERT_TRUE(scene_->LoadAnimationInfos());
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -330, 190}, {0, 0, 95}));
  EPerson* person = PlaceNew<EPerson>("mod:Prototypes/Persons/Civil/man01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(person, nullptr);
  if (person == nullptr) {
    return;
  }
  // Facing the camera, standing in its idle pose (advanced once, so every picture has that pose).
  person->mRotation = eng::RotationZ(-1.5707963f);
  person->PushTransform();
  person->SetAnimation(BLString("idle"), false, true, false);
  auto* figure = dynamic_cast<eng::ModelEntity*>(person->mEntity);
  ASSERT_NE(figure, nullptr);
  if (figure == nullptr) {
    return;
  }
  figure->SetAlwaysAnimate(true);
  eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.5f);
  figure->SetAlwaysAnimate(false);
  const eng::Model* model = figure->GetModel();
  ASSERT_NE(model, nullptr);
  if (model != nullptr) {
    ASSERT_TRUE(model->IsSkinned());
  }
  ASSERT_FALSE(figure->GetSkinningMatrices().empty());

  // The chest, where the picture is measured.
  const eng::Vec3 chest = person->mPosition + eng::Vec3{0.0f, 0.0f, 0.62f * person->GetBoxMax().z};
  constexpr int kHalf = 3;
  const eng::Image unfaded = Draw();
  const Mean body = MeanAround(unfaded, chest, kHalf);

  EActionDisappear* fade = FadeHalfWay(*person);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(figure->GetVisibleBitmask(), kTransparentEntityMask);
  const eng::Image half = Draw();
  const std::string see = Save(half, "disappear_fade_person.png");
  // The pass drew the figure's surfaces through the fade technique.
  eng::ShaderSetPass* pass = eng::GetShaderSetPass();
  ASSERT_NE(pass, nullptr);
  if (pass != nullptr) {
    EXPECT_GT(pass->GetDrawnCount(), 0) << see;
  }
  const Mean mid = MeanAround(half, chest, kHalf);
  // Out of the main view while it fades, the figure still moves: the frame's animation step
  // advances what the pass draws transparently.
  scene_->UpdateObjectVisuals();
  const std::vector<eng::Mat4> before = figure->GetSkinningMatrices();
  EXPECT_GE(eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.4f), 1);
  const std::vector<eng::Mat4>& after = figure->GetSkinningMatrices();
  ASSERT_EQ(after.size(), before.size());
  float moved = 0.0f;
  for (std::size_t joint = 0; joint < before.size(); ++joint) {
    for (int k = 0; k < 16; ++k) {
      moved = std::max(moved, std::abs(after[joint].m[k] - before[joint].m[k]));
    }
  }
  EXPECT_GT(moved, 1e-4f) << "the fading figure keeps its animation";

  ASSERT_NO_FATAL_FAILURE(FadeOut(*person));
  const Mean ground = MeanAround(Draw(), chest, kHalf);
  ExpectBetween(body, mid, ground, see);
}

}  // namespace
