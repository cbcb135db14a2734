// The selection highlight icon: its quad in clip space, the icon's place in the sheet, the
// cursor's dimming, visibility at the screen's edges, fading and its archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/objects/selection_highlight.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "net/netarchive.h"
#include "tests/game/batching/batching_test_support.h"

namespace {

// Stands in for the screen and the cursor, so each test picks the numbers the highlight computes
// with. The fields are public and read on every call, so a change made in the middle of a test
// takes effect on the next query.
class FixedView final : public HighlightView {
 public:
  void GetScreenSize(int& w, int& h) const override {
    w = width;
    h = height;
  }
  void GetCursorPosition(int& x, int& y) const override {
    x = cursorX;
    y = cursorY;
  }
  int width = 800, height = 600;
  // The default cursor lies far more than 100 pixels from any centre used here, so dimming stays
  // out of tests that don't move it.
  int cursorX = -10000, cursorY = -10000;
};

class TickSession final : public SceneGameSession {
 public:
  float GetTickLength() const override { return tick; }
  // Three tick lengths of 0.05 give the fade test its first step of 0.15; the test changes this
  // field to alter the step.
  float tick = 0.05f;
};

class SelectionHighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seams receive the addresses of fixture members. TearDown sets them back to null before
    // those members are destroyed, so no later code can reach a dead view or session.
    SetHighlightView(&view);
    SetSceneGameSession(&session);
  }
  void TearDown() override {
    SetHighlightView(nullptr);
    SetSceneGameSession(nullptr);
  }

  // The six vertices the highlight writes.
  std::vector<HighlightVertex> Quad(ESelectionHighlight& highlight) {
    std::vector<HighlightVertex> out(6);
    // Starts at a value no successful write reports, so an output left unset fails the check for 2
    // below.
    int primitives = -1;
    const int written = highlight.WriteVertices(reinterpret_cast<uint8_t*>(out.data()), 6, nullptr, -1, primitives);
    EXPECT_EQ(written, 6);
    EXPECT_EQ(primitives, 2);
    return out;
  }

  FixedView view;
  TickSession session;
};

TEST_F(SelectionHighlightTest, TheIconIsCutFromItsColumnAndRowOfTheSheet) {
  struct Case {
    int icon;
    float u0, u1, v0, v1;
  };
  // The expected values follow from 16 columns and 4 rows. Icon 35 is 2 * 16 + 3: column 3 gives u
  // from 3/16 = 0.1875 to 0.25, and row 2 gives v from 2/4 = 0.5 to 0.75. Icons 0 and 63 pin the
  // two ends of the sheet.
  const Case cases[] = {
      {0, 0.0f, 0.0625f, 0.0f, 0.25f},
      {35, 0.1875f, 0.25f, 0.5f, 0.75f},
      {16, 0.0f, 0.0625f, 0.25f, 0.5f},
      {63, 0.9375f, 1.0f, 0.75f, 1.0f},
  };
  for (const Case& c : cases) {
    ESelectionHighlight highlight(nullptr);
    highlight.mIcon = c.icon;
    highlight.mOpacity = 1.0f;
    const auto quad = Quad(highlight);
    // Corners (0,0) (0,1) (1,0) (1,0) (0,1) (1,1).
    const float us[6] = {c.u0, c.u0, c.u1, c.u1, c.u0, c.u1};
    // The two triangles share the diagonal from (0,1) to (1,0), which is why those corners appear
    // twice. The position test expects the same vertex order.
    const float vs[6] = {c.v0, c.v1, c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(quad[static_cast<size_t>(i)].u, us[i]) << "icon " << c.icon << " vertex " << i;
      EXPECT_FLOAT_EQ(quad[static_cast<size_t>(i)].v, vs[i]) << "icon " << c.icon << " vertex " << i;
    }
  }
}

TEST_F(SelectionHighlightTest, TheQuadIsSixtyFourPixelsAroundItsCentreInClipSpace) {
  ESelectionHighlight highlight(nullptr);
  highlight.mScreenX = 200.0f;
  highlight.mScreenY = 150.0f;
  highlight.mOpacity = 1.0f;
  const auto quad = Quad(highlight);
  // Pixels 168..232 across 800, 118..182 down 600; y points up in clip space.
  const float left = 168.0f / 800.0f * 2.0f - 1.0f, right = 232.0f / 800.0f * 2.0f - 1.0f;
  // The vertical axis is flipped: pixel 118 becomes about 0.607 and pixel 182 about 0.393, so the
  // top edge has the larger y.
  const float top = 1.0f - 118.0f / 600.0f * 2.0f, bottom = 1.0f - 182.0f / 600.0f * 2.0f;
  const float xs[6] = {left, left, right, right, left, right};
  const float ys[6] = {top, bottom, top, top, bottom, bottom};
  for (int i = 0; i < 6; ++i) {
    const HighlightVertex& v = quad[static_cast<size_t>(i)];
    EXPECT_FLOAT_EQ(v.x, xs[i]) << i;
    EXPECT_FLOAT_EQ(v.y, ys[i]) << i;
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.g, 255);
    EXPECT_EQ(v.b, 255);
  }
}

TEST_F(SelectionHighlightTest, TheCursorDimsTheIconWithinAHundredPixels) {
  struct Case {
    float opacity;
    int dx, dy;  // cursor relative to the centre
    int alpha;
  };
  // Below 100 pixels the factor grows linearly from 0.25 to 1, and the alpha is truncated, not
  // rounded. For the offset (-30, 40) the distance is 50, the factor 0.5 * 0.75 + 0.25 = 0.625,
  // and 0.6 * 0.625 * 255 = 95.625 becomes 95.
  const Case cases[] = {
      {0.6f, 0, 0, static_cast<int>(0.6f * 0.25f * 255.0f)},                 // a quarter on the centre
      {0.6f, 60, 80, static_cast<int>(0.6f * 255.0f)},                       // 100 pixels: full
      {0.6f, 0, 250, static_cast<int>(0.6f * 255.0f)},                       // far away: full
      {0.6f, 99, 0, static_cast<int>(0.6f * (0.99f * 0.75f + 0.25f) * 255.0f)},  // almost full
      {0.6f, -30, 40, static_cast<int>(0.6f * (0.5f * 0.75f + 0.25f) * 255.0f)},
      {1.0f, 0, 0, static_cast<int>(0.25f * 255.0f)},
  };
  for (const Case& c : cases) {
    ESelectionHighlight highlight(nullptr);
    // The centre's fraction is cut off before the distance is taken.
    highlight.mScreenX = 300.7f;
    highlight.mScreenY = 200.2f;
    highlight.mOpacity = c.opacity;
    // Offsets count from the truncated centre (300, 200). Measured from (300.7, 200.2), the first
    // case would be about 0.73 pixels away and give alpha 39 instead of 38.
    view.cursorX = 300 + c.dx;
    view.cursorY = 200 + c.dy;
    const auto quad = Quad(highlight);
    for (const HighlightVertex& v : quad) EXPECT_EQ(v.a, c.alpha) << c.dx << "," << c.dy;
  }
}

TEST_F(SelectionHighlightTest, VisibleWhileShownWithOpacityAndWithinHalfASizeOfTheScreen) {
  struct Case {
    float x, y;
    bool visible;
  };
  // Half the size is 32 pixels. The y cases pin the limit as inclusive: -32 and 632 still show,
  // -33 and 633 don't.
  const Case cases[] = {
      {-31.0f, 300.0f, true},  {-33.0f, 300.0f, false}, {831.0f, 300.0f, true}, {833.0f, 300.0f, false},
      {400.0f, -32.0f, true},  {400.0f, -33.0f, false}, {400.0f, 632.0f, true}, {400.0f, 633.0f, false},
  };
  for (const Case& c : cases) {
    ESelectionHighlight highlight(nullptr);
    highlight.Show();
    // Must follow Show, which puts the opacity back to 0 and would make every case invisible.
    highlight.mOpacity = 0.5f;
    highlight.mScreenX = c.x;
    highlight.mScreenY = c.y;
    EXPECT_EQ(highlight.IsVisible(), c.visible) << c.x << "," << c.y;
  }

  ESelectionHighlight highlight(nullptr);
  highlight.mScreenX = 400.0f;
  highlight.mScreenY = 300.0f;
  highlight.mOpacity = 0.5f;
  EXPECT_FALSE(highlight.IsVisible());  // never shown
  highlight.Show();
  EXPECT_FALSE(highlight.IsVisible());  // Show starts at opacity 0
  highlight.mOpacity = 0.1f;
  EXPECT_TRUE(highlight.IsVisible());
  highlight.Hide();
  EXPECT_FALSE(highlight.IsVisible());
  // Without a screen nothing shows.
  highlight.Show();
  // Show has just reset the opacity, so it is raised again; otherwise the check below would pass
  // even with a screen.
  highlight.mOpacity = 1.0f;
  SetHighlightView(nullptr);
  EXPECT_FALSE(highlight.IsVisible());
}

TEST_F(SelectionHighlightTest, FadeMovesThreeTickLengthsPerTickTowardTheActiveFlag) {
  ESelectionHighlight highlight(nullptr);
  highlight.mActive = true;
  // Each tick adds 3 * 0.05 = 0.15. The seventh step would reach 1.05 and is held at 1, where the
  // eighth stays.
  const float rising[] = {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.0f, 1.0f};
  for (float expected : rising) {
    EXPECT_TRUE(highlight.UpdateFade());
    EXPECT_NEAR(highlight.mOpacity, expected, 1e-5f);
  }
  highlight.mActive = false;
  session.tick = 0.1f;
  // The longer tick moves 3 * 0.1 = 0.3 at a time; the fourth step would reach -0.2 and is held at
  // 0.
  const float falling[] = {0.7f, 0.4f, 0.1f, 0.0f, 0.0f};
  for (float expected : falling) {
    highlight.UpdateFade();
    EXPECT_NEAR(highlight.mOpacity, expected, 1e-5f);
  }
  // Without a session the tick has no length: nothing moves.
  SetSceneGameSession(nullptr);
  // Set to rise from 0: if the highlight were still falling, the lower limit alone would keep the
  // opacity at 0 and the check would prove nothing.
  highlight.mActive = true;
  highlight.UpdateFade();
  EXPECT_EQ(highlight.mOpacity, 0.0f);
}

TEST_F(SelectionHighlightTest, ItWritesNothingWithoutRoomForItsQuad) {
  ESelectionHighlight highlight(nullptr);
  highlight.mOpacity = 1.0f;
  std::vector<HighlightVertex> out(6);
  // A known fill pattern shows whether any write reached the first vertex.
  std::memset(out.data(), 0xAB, out.size() * sizeof(HighlightVertex));
  int primitives = -1;
  // The buffer really holds six vertices and only the stated room is 5, so a faulty write would
  // land in valid memory and be seen by the check on the pattern.
  EXPECT_EQ(highlight.WriteVertices(reinterpret_cast<uint8_t*>(out.data()), 5, nullptr, -1, primitives), 0);
  EXPECT_EQ(primitives, 0);
  EXPECT_EQ(out[0].r, 0xAB);
}

TEST_F(SelectionHighlightTest, TheArchiveFormIsTheShownFlag) {
  ESelectionHighlight shown(nullptr), copy(nullptr);
  shown.Show();
  BLNetArchive written;
  ASSERT_TRUE(shown.SerializeTo(written));
  BLNetArchive reading(written.GetStream());
  ASSERT_TRUE(copy.SerializeFrom(reading));
  EXPECT_TRUE(copy.mShown);

  // Fault mended: a read that fails answers false and leaves the flag.
  BLNetArchive empty;
  BLNetArchive nothing(empty.GetStream());
  EXPECT_FALSE(copy.SerializeFrom(nothing));
  EXPECT_TRUE(copy.mShown);
}

// All highlights share the scene's batch of the icon sheet, drawn with "highlighting" over the
// finished picture.
TEST_F(SelectionHighlightTest, HighlightsShareTheScenesBatchOfTheIconSheet) {
  EScene scene(false);
  MeshBatcher& batcher = *scene.mMeshBatcher;
  batcher.SetEnabled(true);
  {
    // Construction alone enters a highlight in the batch: the first brings the batch into being
    // and the second joins it, in order of construction. The inner scope destroys both while the
    // scene and its batcher still live.
    ESelectionHighlight a, b;
    ASSERT_EQ(batcher.GetBatchCount(), 1);
    const MeshBatch* batch = batcher.FindBatch("../gui/icons/highlighting/highlighting_01.dds");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->items, (std::vector<MeshBatchItem*>{&a, &b}));
    EXPECT_EQ(batch->dataValues, (std::vector<int32_t>{-1, -1}));
    // The 24 bytes are 12 of position, 4 of colour and 8 of texture coordinates; the offset -1
    // stands for the absent normal.
    EXPECT_EQ(batch->vertexLayout.stride, 24);
    EXPECT_EQ(batch->vertexLayout.colorOffset, 12);
    EXPECT_EQ(batch->vertexLayout.texCoordOffset, 16);
    EXPECT_EQ(batch->vertexLayout.normalOffset, -1);
    a.Show();
    a.mOpacity = 1.0f;
    a.mScreenX = 100.0f;
    a.mScreenY = 100.0f;
    b.Show();  // opacity 0: not drawn
    scene.UpdateObjectVisuals();
    const auto draws = batchtest::Draw();
    ASSERT_EQ(draws.size(), 1u);
    // Two triangles are one quad, so the hidden highlight added nothing to the shared draw.
    EXPECT_EQ(draws[0].primitives, 2);
    EXPECT_EQ(draws[0].order, 8388608);
    EXPECT_EQ(draws[0].sortKey, -1);
  }
  // Destroyed highlights leave the batch, which stays.
  const MeshBatch* batch = batcher.FindBatch("../gui/icons/highlighting/highlighting_01.dds");
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(batch->items.empty());
}

}  // namespace
