// The circle billboard: its vertex and index counts and layout, the colours, the disc facing the
// viewer (also straight above), the setters rebuilding it, and what the renderer is handed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_objects.h"
#include "game/actors/circle_billboard.h"

namespace {

eng::Vec3 At(const CircleBillboardVertex& v) { return {v.x, v.y, v.z}; }

TEST(CircleBillboard, ThirtyTwoSegmentsGiveSixtyFiveVerticesAndTwoHundredEightyEightIndices) {
  const eng::Vec4 viewer{10.0f, -1000.0f, 30.0f, 1.0f};
  CircleBillboardMesh mesh({10.0f, 20.0f, 30.0f, 1.0f}, 40.0f, 100.0f, 32, &viewer);
  const CircleBillboardObject& o = mesh.GetObject();
  EXPECT_EQ(o.mVertexCopy.size(), 65u);
  EXPECT_EQ(o.mIndexCopy.size(), 288u);
  EXPECT_EQ(mesh.GetMeshBuffer()->GetVertexCount(), 65);
  EXPECT_EQ(mesh.GetMeshBuffer()->GetIndexCount(), 288);
  EXPECT_EQ(mesh.GetMeshBuffer()->GetDrawnPrimitiveCount(), 96);
  EXPECT_EQ(mesh.GetMeshBuffer()->GetName(), "<CircleBillboardMesh>");
  EXPECT_EQ(mesh.GetMeshBuffer()->GetDescriptor().stride, 16);
  EXPECT_EQ(mesh.GetMeshBuffer()->GetDescriptor().colorOffset, 12);
  EXPECT_EQ(o.GetOrder(), 65536);
  EXPECT_EQ(o.GetSortKey(), 0);
  EXPECT_EQ(o.GetVisibleBitmask(), 0xFFFFFFFFu);
  // The fan, then the ring.
  EXPECT_EQ(o.mIndexCopy[0], 0u);
  EXPECT_EQ(o.mIndexCopy[1], 1u);
  EXPECT_EQ(o.mIndexCopy[2], 3u);
  EXPECT_EQ(o.mIndexCopy[3 * 31 + 2], 1u);  // the last fan triangle closes on segment 0
  EXPECT_EQ(o.mIndexCopy[96], 1u);
  EXPECT_EQ(o.mIndexCopy[97], 2u);
  EXPECT_EQ(o.mIndexCopy[98], 3u);
  EXPECT_EQ(o.mIndexCopy[101], 4u);
  // Blue inside with alpha 150, cyan outside with alpha 50 (bytes red, green, blue, alpha).
  const CircleBillboardVertex& inner = o.mVertexCopy[1];
  const CircleBillboardVertex& outer = o.mVertexCopy[2];
  EXPECT_EQ(inner.color[2], 255);
  EXPECT_EQ(inner.color[1], 0);
  EXPECT_EQ(inner.color[3], 150);
  EXPECT_EQ(outer.color[1], 255);
  EXPECT_EQ(outer.color[3], 50);
  // Facing the viewer along -y: every point lies in the plane y = 20, at its radius.
  const eng::Vec3 centre{10.0f, 20.0f, 30.0f};
  for (int i = 0; i < 32; ++i) {
    EXPECT_NEAR((At(o.mVertexCopy[2 * i + 1]) - centre).Length(), 40.0f, 1e-3f);
    EXPECT_NEAR((At(o.mVertexCopy[2 * i + 2]) - centre).Length(), 100.0f, 1e-3f);
    EXPECT_NEAR(o.mVertexCopy[2 * i + 2].y, 20.0f, 1e-3f);
  }
  EXPECT_EQ(o.mBoundsMin.x, -90.0f);
  EXPECT_EQ(o.mBoundsMax.z, 130.0f);
}

TEST(CircleBillboard, AViewerStraightAboveStillGivesACircle) {
  const eng::Vec4 viewer{0.0f, 0.0f, 500.0f, 1.0f};
  CircleBillboardMesh mesh({0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 10.0f, 8, &viewer);
  const CircleBillboardObject& o = mesh.GetObject();
  for (int i = 0; i < 8; ++i) {
    const eng::Vec3 p = At(o.mVertexCopy[2 * i + 2]);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.Length(), 10.0f, 1e-4f) << i;
    EXPECT_NEAR(p.z, 0.0f, 1e-4f) << i;  // flat, facing up
    // An inner radius of 0 collapses the inner ring onto the centre.
    EXPECT_EQ(At(o.mVertexCopy[2 * i + 1]), (eng::Vec3{0.0f, 0.0f, 0.0f}));
  }
}

TEST(CircleBillboard, SettersRebuildAndMoveTheBox) {
  const eng::Vec4 viewer{0.0f, -1000.0f, 0.0f, 1.0f};
  CircleBillboardMesh mesh({0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, 10.0f, 10, &viewer);
  const uint64_t revision = mesh.GetMeshBuffer()->GetRevision();
  mesh.SetCenter({100.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_GT(mesh.GetMeshBuffer()->GetRevision(), revision);
  EXPECT_EQ(mesh.GetObject().mBoundsMin.x, 90.0f);
  mesh.SetOuterRadius(50.0f);
  mesh.SetInnerRadius(20.0f);
  EXPECT_NEAR((mesh.GetOuterPoint(3) - eng::Vec3{100.0f, 0.0f, 0.0f}).Length(), 50.0f, 1e-3f);
  EXPECT_NEAR((At(mesh.GetObject().mVertexCopy[1]) - eng::Vec3{100.0f, 0.0f, 0.0f}).Length(), 20.0f, 1e-3f);
  // The renderer records it with its indices.
  eng::RecordingMeshDrawer drawer;
  drawer.Draw(mesh.GetObject());
  ASSERT_EQ(drawer.draws.size(), 1u);
  EXPECT_EQ(drawer.draws[0].indices.size(), 90u);
  EXPECT_EQ(drawer.draws[0].vertices.size(), 21u * 16u);
}

}  // namespace
