// The screen overlays of the game: screen masks (rectangle, colour bytes, showing and hiding,
// the picture of a screen image) and the crosshair (its clip-space quad for a centre in pixels,
// the technique by whether a scene texture exists, its visibility, and the scene's tick hiding
// it).
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/mesh_objects.h"
#include "engine/render/texture.h"
#include "game/actors/crosshair.h"
#include "game/actors/screen_mask.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

TEST(ScreenMask, RectangleColourAndVisibility) {
  EScreenMask mask(true);
  EXPECT_TRUE(mask.mFlag);
  EXPECT_FALSE(mask.IsShown());
  EXPECT_EQ(mask.GetVisibleMask(), 0u);
  mask.SetRect(100, 50, 20, 10, 300, 128, 7, 511);
  EXPECT_EQ(mask.GetX(), 20);
  EXPECT_EQ(mask.GetY(), 10);
  EXPECT_EQ(mask.GetWidth(), 80);
  EXPECT_EQ(mask.GetHeight(), 40);
  // Each component is cut to its low byte.
  EXPECT_EQ(mask.GetColor(), (eng::Color{44, 128, 7, 255}));
  mask.Show();
  mask.Show();
  EXPECT_TRUE(mask.IsShown());
  EXPECT_EQ(mask.GetVisibleMask(), 0xFFFFFFFFu);
  mask.Hide();
  EXPECT_FALSE(mask.IsShown());
  EXPECT_EQ(mask.GetVisibleMask(), 0u);
  mask.Hide();
  EXPECT_FALSE(mask.IsShown());
}

TEST(ScreenMask, ImagesAreMasksWithAPicture) {
  const size_t before = EScreenMask::GetAll().size();
  {
    EScreenImage image(BLWString(u"base:textures/no_such_picture.dds"));
    EXPECT_FALSE(image.mFlag);
    EXPECT_FALSE(image.IsShown());
    EXPECT_EQ(image.GetTexture(), nullptr);
    EXPECT_EQ(EScreenMask::GetAll().size(), before + 1);
  }
  EXPECT_EQ(EScreenMask::GetAll().size(), before);
}

// A pixel of the screen from a clip-space coordinate.
float PixelX(float x, float width) { return (x + 1.0f) * 0.5f * width; }
float PixelY(float y, float height) { return (1.0f - y) * 0.5f * height; }

TEST(Crosshair, QuadAroundTheCentre) {
  ECrosshair crosshair(nullptr, 1024.0f, 768.0f);
  EXPECT_FALSE(crosshair.IsShown());
  EXPECT_EQ(crosshair.GetCentre().w, 1.0f);
  crosshair.SetCentre(100.0f, 100.0f, 0.0f, 1.0f);
  const CrosshairVertex* v = crosshair.GetVertices();
  ASSERT_NE(v, nullptr);
  // Corner 0 (u, v = 0, 0) at the pixel (0, 0), corner 3 (1, 1) at (200, 200); the strip's other
  // two corners at (0, 200) and (200, 0).
  EXPECT_FLOAT_EQ(PixelX(v[0].x, 1024.0f), 0.0f);
  EXPECT_FLOAT_EQ(PixelY(v[0].y, 768.0f), 0.0f);
  EXPECT_FLOAT_EQ(PixelX(v[3].x, 1024.0f), 200.0f);
  EXPECT_FLOAT_EQ(PixelY(v[3].y, 768.0f), 200.0f);
  EXPECT_FLOAT_EQ(PixelY(v[1].y, 768.0f), 200.0f);
  EXPECT_FLOAT_EQ(PixelX(v[2].x, 1024.0f), 200.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_FLOAT_EQ(v[i].u1, 100.0f / 1024.0f);
    EXPECT_FLOAT_EQ(v[i].v1, 100.0f / 768.0f);
  }
  EXPECT_EQ(v[1].u0, 0.0f);
  EXPECT_EQ(v[1].v0, 1.0f);
  const eng::VertexMeshBuffer& mesh = *crosshair.GetMesh();
  EXPECT_EQ(mesh.GetDescriptor().stride, 28);
  EXPECT_EQ(mesh.GetVertexCount(), 4);
  EXPECT_EQ(mesh.GetTopology(), eng::MeshTopology::TriangleStrip);
  EXPECT_EQ(mesh.GetPrimitiveCount(), 2);
  ASSERT_NE(crosshair.GetMeshObject(), nullptr);
  EXPECT_EQ(crosshair.GetMeshObject()->GetOrder(), ECrosshair::kRenderHook);
  EXPECT_EQ(crosshair.GetMeshObject()->GetSortKey(), 0);
}

TEST(Crosshair, TechniqueByTheSceneTexture) {
  ECrosshair simple(nullptr, 800.0f, 600.0f);
  EXPECT_STREQ(simple.GetTechniqueName(), "crosshair_simple");
  EXPECT_EQ(simple.GetMesh()->GetChannelTexture(0), nullptr);
  auto scene = std::make_shared<eng::Texture>("scene colour");
  ECrosshair textured(scene, 800.0f, 600.0f);
  EXPECT_STREQ(textured.GetTechniqueName(), "crosshair");
  EXPECT_EQ(textured.GetMesh()->GetChannelTexture(0), scene);
}

TEST(Crosshair, ShownUntilTheNextTick) {
  EScene scene(false);
  ECrosshair* crosshair = scene.CreateCrosshair();
  ASSERT_NE(crosshair, nullptr);
  EXPECT_EQ(crosshair->GetMeshObject()->GetVisibleBitmask(), 0u);
  crosshair->SetShown(true);
  EXPECT_NE(crosshair->GetMeshObject()->GetVisibleBitmask(), 0u);
  scene.TickObjects();
  EXPECT_FALSE(crosshair->IsShown());
  EXPECT_EQ(crosshair->GetMeshObject()->GetVisibleBitmask(), 0u);
  // A new one replaces the old.
  ECrosshair* again = scene.CreateCrosshair();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(scene.mCrosshair.get(), again);
}

}  // namespace
