#include "engine/camera.h"
#include "engine/render_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::Vec3;

// Clip space position of a world point after the projective divide.
Vec3 ToNdc(const eng::Mat4& projection, const eng::Camera& camera, const Vec3& point) {
  const eng::Mat4 m = projection * camera.GetViewMatrix();
  const eng::Vec4 c = m * eng::Vec4{point.x, point.y, point.z, 1.0f};
  return {c.x / c.w, c.y / c.w, c.z / c.w};
}

TEST(EngineCamera, FieldOfViewFollowsTheAspectRatio) {
  float x = 0, y = 0;
  eng::ResolveFieldOfView(0.0f, 45.0f, 16.0f / 9.0f, x, y);
  EXPECT_FLOAT_EQ(y, 45.0f);
  EXPECT_NEAR(x, 2.0f * std::atan(std::tan(22.5f * eng::kDegToRad) * 16.0f / 9.0f) * eng::kRadToDeg,
              1e-4f);
  EXPECT_NEAR(x, 72.734f, 1e-2f);
  eng::ResolveFieldOfView(90.0f, 0.0f, 1.0f, x, y);
  EXPECT_NEAR(y, 90.0f, 1e-4f);
  eng::ResolveFieldOfView(0.0f, 0.0f, 0.0f, x, y);  // nothing given, no aspect
  EXPECT_FLOAT_EQ(y, 45.0f);
  EXPECT_NEAR(x, 45.0f, 1e-4f);
}

TEST(EngineCamera, ProjectionMapsTheViewOntoClipSpace) {
  eng::Camera camera;
  // At (0, 0, 1000) looking along +y and 45 degrees down.
  camera.Set(eng::EulerToMatrix({90, 45, 0}), {0, 0, 1000});
  const eng::Mat4 projection = eng::PerspectiveMatrix(90.0f, 60.0f, 5.0f, 32000.0f);

  // Straight ahead: the middle of the screen.
  const Vec3 ahead = camera.GetPosition() + camera.GetDirection() * 500.0f;
  const Vec3 centre = ToNdc(projection, camera, ahead);
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
  // On the left edge of a 90-degree view: x = -1; the camera's up side: y > 0.
  const eng::Mat3& r = camera.GetRotation();
  const Vec3 leftEdge = camera.GetPosition() + r.Column(0) * 100.0f + r.Column(1) * 100.0f;
  EXPECT_NEAR(ToNdc(projection, camera, leftEdge).x, -1.0f, 1e-4f);
  const Vec3 up = camera.GetPosition() + r.Column(0) * 100.0f + r.Column(2) * 10.0f;
  EXPECT_GT(ToNdc(projection, camera, up).y, 0.0f);
  // Depth: -1 on the near plane, +1 on the far plane.
  EXPECT_NEAR(ToNdc(projection, camera, camera.GetPosition() + r.Column(0) * 5.0f).z, -1.0f, 1e-4f);
  EXPECT_NEAR(ToNdc(projection, camera, camera.GetPosition() + r.Column(0) * 32000.0f).z, 1.0f,
              1e-3f);
}

TEST(EngineCamera, FrustumKeepsWhatTheCameraSees) {
  eng::Frustum frustum;
  // At the origin looking along +x, 90 degrees each way, clip 10 to 1000.
  frustum.Set({0, 0, 0}, eng::Mat3::Identity(), 90.0f, 90.0f, 10.0f, 1000.0f);
  EXPECT_TRUE(frustum.Contains({100, 0, 0}));
  EXPECT_TRUE(frustum.Contains({100, 99, -99}));
  EXPECT_FALSE(frustum.Contains({100, 101, 0}));  // beyond the left side
  EXPECT_FALSE(frustum.Contains({5, 0, 0}));      // before the near plane
  EXPECT_FALSE(frustum.Contains({1001, 0, 0}));   // behind the far plane
  EXPECT_FALSE(frustum.Contains({-100, 0, 0}));   // behind the camera
  EXPECT_TRUE(frustum.OverlapsSphere({100, 110, 0}, 20.0f));
  EXPECT_FALSE(frustum.OverlapsSphere({100, 130, 0}, 20.0f));
  EXPECT_TRUE(frustum.OverlapsBox({{-50, -50, -50}, {50, 50, 50}}));
  EXPECT_FALSE(frustum.OverlapsBox({{-50, -50, -50}, {-20, 50, 50}}));

  // Turned and moved: the same test in world space.
  const eng::Mat3 turn = eng::EulerToMatrix({180, 0, 0});
  frustum.Set({500, 500, 0}, turn, 90.0f, 90.0f, 10.0f, 1000.0f);
  EXPECT_TRUE(frustum.Contains({400, 500, 0}));
  EXPECT_FALSE(frustum.Contains({600, 500, 0}));
}

TEST(EngineRenderContext, ProjectionAndFrustumUseTheContextsSettings) {
  eng::Camera camera;
  eng::RenderContext context("view");
  context.SetSize(1280, 720);
  context.SetFieldOfView(0.0f, 45.0f);
  context.SetClipPlanes(5.0f, 32000.0f);
  float fovX = 0, fovY = 0;
  context.GetFinalFieldOfView(fovX, fovY);
  EXPECT_NEAR(fovX, 72.734f, 1e-2f);
  const eng::Mat4 p = context.GetProjectionMatrix();
  EXPECT_NEAR(p(1, 1), 1.0f / std::tan(22.5f * eng::kDegToRad), 1e-5f);
  eng::Frustum frustum;
  EXPECT_FALSE(context.GetViewFrustum(frustum));
  context.SetCamera(&camera);
  ASSERT_TRUE(context.GetViewFrustum(frustum));
  EXPECT_TRUE(frustum.Contains({100, 0, 0}));
}

TEST(EngineRenderContext, ListKeepsPriorityOrderAndSelectsBands) {
  eng::RenderContext a("a"), b("b"), c("c"), d("d");
  a.SetPriority(1e8f);
  b.SetPriority(-5.0f);
  c.SetPriority(1e6f);
  d.SetPriority(-5.0f);
  eng::RenderContextList list;
  EXPECT_TRUE(list.Add(&a));
  EXPECT_TRUE(list.Add(&b));
  EXPECT_TRUE(list.Add(&c));
  EXPECT_TRUE(list.Add(&d));
  EXPECT_FALSE(list.Add(&d));
  EXPECT_FALSE(list.Add(nullptr));
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Get(0), &b);  // equal priorities keep the order of adding
  EXPECT_EQ(list.Get(1), &d);
  EXPECT_EQ(list.Get(2), &c);
  EXPECT_EQ(list.Get(3), &a);
  const auto low = list.GetRange(-1e30f, 1e6f);
  ASSERT_EQ(low.size(), 2u);
  const auto high = list.GetRange(1e6f, 1e30f);
  ASSERT_EQ(high.size(), 2u);  // 1e6 belongs to the upper band only
  EXPECT_EQ(high[0], &c);
  a.SetPriority(-10.0f);
  list.Sort();
  EXPECT_EQ(list.Get(0), &a);
  EXPECT_TRUE(list.Remove(&a));
  EXPECT_FALSE(list.Remove(&a));
  EXPECT_EQ(list.GetCount(), 3);
}

}  // namespace
