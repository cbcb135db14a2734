// Screen bitmaps: loading by name, natural size and source rectangle, the layer order of the
// drawing, queued quads, rotation, free-form vertices and release.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/texture.h"
#include "tests/text/text_test_support.h"

namespace {

using texttest::TextFixture;

class BitmapTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    WriteMedia("gui/red.dds", texttest::DdsBytes(8, 4, eng::Color{255, 0, 0, 255}));
    WriteMedia("gui/green.dds", texttest::DdsBytes(16, 16, eng::Color{0, 255, 0, 255}));
    WriteMedia("gui/blue.dds", texttest::DdsBytes(4, 4, eng::Color{0, 0, 255, 255}));
    eng::Image png(2, 2, eng::Color{1, 2, 3, 255});
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(png.EncodePng(bytes));
    WriteMedia("gui/picture.png", std::string(bytes.begin(), bytes.end()));
  }

  ScreenBitmap* Create(const char16_t* name) { return Bitmaps().CreateBitmap(name, 1, 2); }
};

TEST_F(BitmapTest, NamesWithoutADotAreDdsFiles) {
  ScreenBitmap* red = Create(u"base:gui/red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->GetTextureName(), u"base:gui/red.dds");
  ScreenBitmap* png = Create(u"base:gui/picture.png");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->GetTextureName(), u"base:gui/picture.png");
  EXPECT_EQ(png->GetWidth(), 2.0f);
  // "../media/x" has a dot, so nothing is appended and nothing is found.
  EXPECT_EQ(Create(u"../media/gui/red"), nullptr);
  EXPECT_EQ(Create(u"base:gui/missing"), nullptr);
  // Load modes other than 0 and 1 refuse to load.
  EXPECT_EQ(Bitmaps().CreateBitmap(u"base:gui/red", 2, 2), nullptr);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 2);
}

TEST_F(BitmapTest, ABrokenTextureFileGivesNoBitmap) {
  WriteMedia("gui/broken.dds", "DDS this is not a picture");
  WriteMedia("gui/short.dds", texttest::DdsBytes(32, 32).substr(0, 300));
  EXPECT_EQ(Create(u"base:gui/broken"), nullptr);
  EXPECT_EQ(Create(u"base:gui/short"), nullptr);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 0);
}

TEST_F(BitmapTest, AFreshBitmapDrawsItsWholeTextureAtNaturalSize) {
  ScreenBitmap* red = Create(u"base:gui/red");
  ASSERT_NE(red, nullptr);
  float w = 0, h = 0, x1 = -1, y1 = -1, x2 = 0, y2 = 0;
  red->GetDrawSize(w, h);
  red->GetSourceRect(x1, y1, x2, y2);
  EXPECT_EQ(w, 8.0f);
  EXPECT_EQ(h, 4.0f);
  EXPECT_EQ(x1, 0.0f);
  EXPECT_EQ(y1, 0.0f);
  EXPECT_EQ(x2, 8.0f);
  EXPECT_EQ(y2, 4.0f);
  EXPECT_TRUE(red->IsNaturalSizeTaken());
  // A second load keeps the sizes the caller set meanwhile.
  red->SetDrawSize(20, 30);
  ASSERT_TRUE(red->Load());
  red->GetDrawSize(w, h);
  EXPECT_EQ(w, 20.0f);

  red->SetDrawSize(8, 4);
  red->SetPosition(100, 50);
  red->SetVisible(true);
  red->SetTransparency(2, 0.5f);
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 1u);
  const auto& v = batches[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].x, 100.0f);
  EXPECT_EQ(v[0].y, 50.0f);
  EXPECT_EQ(v[5].x, 108.0f);
  EXPECT_EQ(v[5].y, 54.0f);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_FLOAT_EQ(v[5].u, 9.0f / 8.0f);  // (W + 1) / W
  EXPECT_FLOAT_EQ(v[5].v, 5.0f / 4.0f);
  EXPECT_EQ(v[0].color, (eng::Color{255, 255, 255, 127}));
  EXPECT_EQ(batches[0].state.transparency, 2);
  EXPECT_EQ(batches[0].state.flags, 0u);
}

TEST_F(BitmapTest, HigherLayersAreDrawnFirst) {
  ScreenBitmap* a = Create(u"base:gui/red");
  ScreenBitmap* b = Create(u"base:gui/green");
  ScreenBitmap* c = Create(u"base:gui/blue");
  ScreenBitmap* d = Create(u"base:gui/picture.png");
  ScreenBitmap* hidden = Create(u"base:gui/red");
  ASSERT_TRUE(a && b && c && d && hidden);
  a->SetLayer(0);
  b->SetLayer(5);
  c->SetLayer(-5);
  d->SetLayer(5);
  hidden->SetLayer(100);
  for (ScreenBitmap* bitmap : {a, b, c, d}) bitmap->SetVisible(true);

  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 4u);
  // Both bitmaps of layer 5 come first (in the order of the draw heap), -5 ends on top.
  EXPECT_EQ(batches[0].textureName, "base:gui/green.dds");
  EXPECT_EQ(batches[1].textureName, "base:gui/picture.png");
  EXPECT_EQ(batches[2].textureName, "base:gui/red.dds");
  EXPECT_EQ(batches[3].textureName, "base:gui/blue.dds");
  EXPECT_EQ(batches[0].layer, 5);
  EXPECT_EQ(batches[3].layer, -5);

  // The order is the same the next frame (the heap's storage is reused).
  const auto& again = DrawFrame();
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[3].textureName, "base:gui/blue.dds");
}

// The drawing takes the visible bitmaps in the order they were made, however often and in
// whatever order they were shown, hidden or released: four bitmaps of one layer (so that the
// draw heap's order of ties shows) are drawn alike whether the visible ones were shown once in
// that order or reached their state through shows, hides and releases in another.
TEST_F(BitmapTest, TiedLayersDrawAlikeHoweverTheirBitmapsWereShownAndHidden) {
  const std::vector<const char16_t*> names = {u"base:gui/red", u"base:gui/green", u"base:gui/blue",
                                              u"base:gui/picture.png"};
  const auto drawnNames = [this] {
    std::vector<std::string> drawn;
    for (const auto& batch : DrawFrame()) drawn.push_back(batch.textureName);
    return drawn;
  };
  const auto createAll = [&] {
    std::vector<ScreenBitmap*> made;
    for (const char16_t* name : names) {
      made.push_back(Create(name));
      if (made.back() != nullptr) made.back()->SetLayer(3);
    }
    return made;
  };
  const std::vector<std::vector<bool>> cases = {
      {true, true, true, true}, {true, false, false, true}, {true, true, false, true}, {false, false, true, false},
      {false, false, false, false}};
  for (const std::vector<bool>& shown : cases) {
    SCOPED_TRACE(::testing::PrintToString(shown));
    // Shown once, in the order made.
    std::vector<ScreenBitmap*> plain = createAll();
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_NE(plain[i], nullptr);
      if (shown[i]) plain[i]->SetVisible(true);
    }
    const std::vector<std::string> expected = drawnNames();
    ASSERT_EQ(expected.size(), static_cast<size_t>(std::count(shown.begin(), shown.end(), true)));
    for (ScreenBitmap* bitmap : plain) EXPECT_TRUE(Bitmaps().ReleaseBitmap(bitmap));
    EXPECT_TRUE(DrawFrame().empty());

    // Every one shown, last first; the ones to hide hidden (or a visible one released), those to
    // show hidden and shown again, some twice over.
    std::vector<ScreenBitmap*> toggled = createAll();
    for (size_t i = toggled.size(); i-- > 0;) toggled[i]->SetVisible(true);
    ASSERT_EQ(drawnNames().size(), names.size());
    for (size_t i = 0; i < toggled.size(); ++i) {
      if (shown[i]) {
        toggled[i]->SetVisible(false);
        toggled[i]->SetVisible(false);
        toggled[i]->SetVisible(true);
        toggled[i]->SetVisible(true);
      } else if (i == 2) {
        EXPECT_TRUE(Bitmaps().ReleaseBitmap(toggled[i]));
        toggled[i] = nullptr;
      } else {
        toggled[i]->SetVisible(false);
      }
    }
    EXPECT_EQ(drawnNames(), expected);
    for (ScreenBitmap* bitmap : toggled) {
      if (bitmap != nullptr) {
        EXPECT_TRUE(Bitmaps().ReleaseBitmap(bitmap));
      }
    }
  }
}

TEST_F(BitmapTest, QueuedQuadsWaitForAVisibleDraw) {
  ScreenBitmap* green = Create(u"base:gui/green");
  ASSERT_NE(green, nullptr);
  green->SetColor(10, 20, 30);
  GlyphQuad quads[2];
  quads[0].sx = 2;
  quads[0].sy = 4;
  quads[0].sw = 6;
  quads[0].sh = 8;
  quads[0].x = 100;
  quads[0].y = 200;
  quads[0].width = 6;
  quads[0].height = 8;
  quads[1] = quads[0];
  quads[1].x = 110;
  quads[1].color = BLColor(1, 2, 3, 4);
  quads[1].flags[2] = 1;
  green->QueueQuads(quads, 2);
  EXPECT_TRUE(green->HasQueuedQuads());

  // Invisible: nothing is drawn and the quads stay queued.
  EXPECT_TRUE(DrawFrame().empty());
  EXPECT_EQ(green->GetQueuedQuadCount(), 2);

  green->SetVisible(true);
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 1u);
  const auto quadsDrawn = texttest::Quads(batches[0]);
  ASSERT_EQ(quadsDrawn.size(), 2u);
  EXPECT_EQ(quadsDrawn[0].x, 100.0f);
  EXPECT_EQ(quadsDrawn[0].width, 6.0f);
  EXPECT_EQ(quadsDrawn[0].color, (eng::Color{10, 20, 30, 255}));  // the bitmap's colour
  EXPECT_EQ(quadsDrawn[1].color, (eng::Color{1, 2, 3, 4}));       // the quad's own
  const auto& v = batches[0].vertices;
  EXPECT_FLOAT_EQ(v[0].u, 2.5f / 16.0f);
  EXPECT_FLOAT_EQ(v[0].v, 4.5f / 16.0f);
  EXPECT_FLOAT_EQ(v[5].u, 8.5f / 16.0f);
  EXPECT_FLOAT_EQ(v[5].v, 12.5f / 16.0f);
  EXPECT_FALSE(green->HasQueuedQuads());

  // Used up: the next frame draws the plain quad again.
  const auto& next = DrawFrame();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].vertices.size(), 6u);
}

TEST_F(BitmapTest, RotationTurnsAboutTheTopLeftCornerCounterClockwise) {
  ScreenBitmap* red = Create(u"base:gui/red");
  ASSERT_NE(red, nullptr);
  red->SetPosition(100, 100);
  red->SetDrawSize(40, 20);
  red->SetRotation(90.0f);
  red->SetVisible(true);
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 1u);
  const auto& v = batches[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Expected corner (x, y) of the picture's corner (dx, dy) from the top-left.
  auto expect = [](const eng::OverlayVertex& vertex, float x, float y) {
    EXPECT_NEAR(vertex.x, x, 1e-3f);
    EXPECT_NEAR(vertex.y, y, 1e-3f);
  };
  bool sawTopRight = false, sawBottomLeft = false;
  for (const eng::OverlayVertex& vertex : v) {
    if (vertex.u == 0.0f && vertex.v == 0.0f) expect(vertex, 100, 100);
    if (vertex.u > 1.0f && vertex.v == 0.0f) {
      expect(vertex, 100, 60);  // the right end turned upwards
      sawTopRight = true;
    }
    if (vertex.u == 0.0f && vertex.v > 1.0f) {
      expect(vertex, 120, 100);  // the bottom turned to the right
      sawBottomLeft = true;
    }
  }
  EXPECT_TRUE(sawTopRight);
  EXPECT_TRUE(sawBottomLeft);
}

TEST_F(BitmapTest, FreeFormVerticesUseTheReferenceScreen) {
  ScreenBitmap* blue = Create(u"base:gui/blue");
  ASSERT_NE(blue, nullptr);
  blue->SetPosition(5, 7);
  blue->SetFiltering(true);
  ScreenBitmapVertex vertices[3];
  vertices[0] = ScreenBitmapVertex{0, 0, 0, 0, BLColor(255, 0, 0, 255)};
  vertices[1] = ScreenBitmapVertex{512, 0, 1, 0, BLColor(0, 255, 0, 255)};
  vertices[2] = ScreenBitmapVertex{512, 384, 1, 1, BLColor(0, 0, 255, 255)};
  blue->SetVertices(vertices, 3);
  blue->SetVisible(true);
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 1u);
  const auto& v = batches[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  // r_xres × r_yres when the program has them, else the overlay's screen (1024 × 768 here).
  auto screen = [](const char* name, float fallback) {
    const BLCVar* var = BLCVarManager::GetInstance()->Find(name);
    return var != nullptr ? var->GetFloat() : fallback;
  };
  EXPECT_FLOAT_EQ(v[1].x, 512 * screen("r_xres", 1024) / 1024 + 5);
  EXPECT_FLOAT_EQ(v[2].y, 384 * screen("r_yres", 768) / 768 + 7);
  EXPECT_EQ(v[2].color, (eng::Color{0, 0, 255, 255}));
  EXPECT_EQ(batches[0].state.flags, eng::kOverlayFiltering);

  blue->SetVertices(nullptr, 0);
  EXPECT_EQ(blue->GetVertexCount(), 0);
  EXPECT_EQ(DrawFrame()[0].vertices.size(), 6u);
}

TEST_F(BitmapTest, SizesOfTextureBitmapsAndOverrides) {
  auto video = std::make_shared<eng::Texture>("video frame");
  ASSERT_TRUE(video->Create2D(640, 360, eng::TextureFormat::RGBA8));
  ScreenBitmap* frame = Bitmaps().CreateBitmapFromTexture(video);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetWidth(), 640.0f);
  EXPECT_EQ(frame->GetHeight(), 360.0f);
  float w = -1, h = -1;
  frame->GetDrawSize(w, h);
  EXPECT_EQ(w, 0.0f);  // until the caller sets it
  frame->SetSize(100, -1);
  EXPECT_EQ(frame->GetWidth(), 100.0f);
  EXPECT_EQ(frame->GetHeight(), 360.0f);
  float tw = 0, th = 0;
  frame->GetTextureSize(tw, th);
  EXPECT_EQ(tw, 640.0f);
  EXPECT_EQ(Bitmaps().CreateBitmapFromTexture(nullptr), nullptr);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 1);
}

TEST_F(BitmapTest, ReleasingBitmaps) {
  ScreenBitmap* red = Create(u"base:gui/red");
  ScreenBitmap* green = Create(u"base:gui/green");
  ASSERT_TRUE(red && green);
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), 2);
  EXPECT_FALSE(Bitmaps().ReleaseBitmap(nullptr));
  EXPECT_TRUE(Bitmaps().ReleaseBitmap(red));
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 1);
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), 1);

  // A bitmap that is in no list is deleted without touching the list.
  ScreenBitmap* loose = new ScreenBitmap();
  loose->SetTextureName(u"base:gui/blue");
  ASSERT_TRUE(loose->Load());
  // Shown, it is still drawn by no manager.
  loose->SetVisible(true);
  EXPECT_TRUE(DrawFrame().empty());
  EXPECT_TRUE(Bitmaps().ReleaseBitmap(loose));
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 1);

  // Without its resources a bitmap draws nothing.
  green->SetVisible(true);
  green->ReleaseResources();
  EXPECT_EQ(green->GetTexture(), nullptr);
  EXPECT_TRUE(DrawFrame().empty());
}

TEST_F(BitmapTest, PrecachedTexturesStayLoadedAndAreNeverDrawn) {
  Bitmaps().PrecacheTexture(u"base:gui/green");
  Bitmaps().PrecacheTexture(u"base:gui/missing");
  EXPECT_EQ(Bitmaps().GetPrecachedCount(), 1);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), 0);
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), 1);
  // A bitmap of the same name shares the loaded texture.
  ScreenBitmap* green = Create(u"base:gui/green");
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), 1);
  EXPECT_TRUE(DrawFrame().empty());
  BitmapManager::Destroy();
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), 0);
}

}  // namespace
