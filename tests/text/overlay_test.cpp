// The engine's 2D overlay without a drawing device: batching of draws and the recording back end.
#include "engine/overlay/overlay.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"

namespace {

const eng::Color kWhite{255, 255, 255, 255};

// Seven draws give six batches: a draw joins only the batch directly before it, and only if
// texture, state and layer all match. Batches are never merged across others, which keeps the
// drawing order.
TEST(Overlay, ConsecutiveDrawsOfOneKindShareABatch) {
  eng::Texture a("a.dds"), b("b.dds");
  eng::RecordingOverlay overlay;
  const eng::OverlayState alpha;
  eng::OverlayState filtered;
  filtered.flags = eng::kOverlayFiltering;

  overlay.Begin(640, 480);
  overlay.DrawQuad(&a, 0, 0, 10, 10, 0, 0, 1, 1, kWhite, alpha);
  overlay.DrawQuad(&a, 10, 0, 20, 10, 0, 0, 1, 1, kWhite, alpha);  // joins
  overlay.DrawQuad(&b, 0, 0, 10, 10, 0, 0, 1, 1, kWhite, alpha);   // other texture
  overlay.DrawQuad(&b, 0, 0, 10, 10, 0, 0, 1, 1, kWhite, filtered);  // other state
  // The layer holds for the draws that follow; batches already recorded keep theirs, as the layer
  // 0 of batch 2 shows below.
  overlay.SetLayer(4);
  overlay.DrawQuad(&b, 0, 0, 10, 10, 0, 0, 1, 1, kWhite, filtered);  // other layer
  overlay.DrawSolidQuad(0, 0, 5, 5, eng::Color{1, 2, 3, 4}, filtered);  // untextured
  overlay.DrawQuad(&a, 0, 0, 10, 10, 0, 0, 1, 1, kWhite, alpha);        // back to a: new batch
  overlay.End();

  const auto& batches = overlay.GetBatches();
  ASSERT_EQ(batches.size(), 6u);
  EXPECT_EQ(overlay.GetBatchCount(), 6);
  EXPECT_EQ(batches[0].textureName, "a.dds");
  // Two quads of 6 vertices each: the second draw was joined to the first.
  EXPECT_EQ(batches[0].vertices.size(), 12u);
  EXPECT_EQ(batches[1].textureName, "b.dds");
  EXPECT_EQ(batches[2].state.flags, eng::kOverlayFiltering);
  EXPECT_EQ(batches[2].layer, 0);
  EXPECT_EQ(batches[3].layer, 4);
  EXPECT_EQ(batches[4].texture, nullptr);
  EXPECT_EQ(batches[4].vertices[0].color, (eng::Color{1, 2, 3, 4}));
  EXPECT_EQ(batches[5].textureName, "a.dds");
}

TEST(Overlay, QuadsAreTwoTrianglesWithTheirCorners) {
  eng::Texture t("t");
  eng::RecordingOverlay overlay;
  overlay.Begin(100, 100);
  // Position corners (1, 2) and (11, 22), then texture corners (0.25, 0.5) and (0.75, 1). All
  // eight numbers differ apart from the shared 1, so a swapped corner or axis shows in the
  // vertices.
  overlay.DrawQuad(&t, 1, 2, 11, 22, 0.25f, 0.5f, 0.75f, 1.0f, kWhite, eng::OverlayState{});
  overlay.End();
  ASSERT_EQ(overlay.GetBatches().size(), 1u);
  const auto& v = overlay.GetBatches()[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Top-left, bottom-left, top-right; top-right, bottom-left, bottom-right.
  EXPECT_EQ(v[0], (eng::OverlayVertex{1, 2, 0.25f, 0.5f, kWhite}));
  EXPECT_EQ(v[1], (eng::OverlayVertex{1, 22, 0.25f, 1.0f, kWhite}));
  EXPECT_EQ(v[2], (eng::OverlayVertex{11, 2, 0.75f, 0.5f, kWhite}));
  EXPECT_EQ(v[5], (eng::OverlayVertex{11, 22, 0.75f, 1.0f, kWhite}));
}

TEST(Overlay, DrawingOutsideAFrameIsIgnored) {
  eng::RecordingOverlay overlay;
  // Before Begin, so it must leave no batch; the same holds for the draw after End.
  overlay.DrawSolidQuad(0, 0, 1, 1, kWhite, eng::OverlayState{});
  overlay.Begin(10, 10);
  eng::OverlayVertex triangle[4] = {};
  overlay.DrawTriangles(nullptr, triangle, 2, eng::OverlayState{});  // not a triangle
  // Four vertices make one whole triangle and one left over, so 3 are kept.
  overlay.DrawTriangles(nullptr, triangle, 4, eng::OverlayState{});  // the rest is dropped
  overlay.End();
  overlay.DrawSolidQuad(0, 0, 1, 1, kWhite, eng::OverlayState{});
  // A second End without a Begin must leave the recorded batch readable.
  overlay.End();
  ASSERT_EQ(overlay.GetBatches().size(), 1u);
  EXPECT_EQ(overlay.GetBatches()[0].vertices.size(), 3u);

  // A new frame forgets the old one.
  overlay.Begin(10, 10);
  // Begin empties the list even when the frame draws nothing.
  overlay.End();
  EXPECT_TRUE(overlay.GetBatches().empty());
}

// No render device is set up here, yet the overlay from the factory must exist, take a whole frame
// and still count its batch.
TEST(Overlay, WithoutTheDeviceNothingIsDrawn) {
  std::unique_ptr<eng::Overlay> overlay = eng::CreateOverlay();
  ASSERT_NE(overlay, nullptr);
  overlay->Begin(10, 10);
  overlay->DrawSolidQuad(0, 0, 1, 1, kWhite, eng::OverlayState{});
  overlay->End();
  EXPECT_EQ(overlay->GetBatchCount(), 1);
}

}  // namespace
