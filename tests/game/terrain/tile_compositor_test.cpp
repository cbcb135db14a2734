// The floor tile compositor: the base image doubled, the flat normal, blending rules, decals
// (rotation, tile borders), detail polygons (band falloff, skip in diffuse, hard light), the
// draw order and the DXT output.
#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"
#include "game/scene/tile_compositor.h"

using namespace floortex;

namespace {

// Four bytes per texel, in the order blue, green, red, alpha. The fixture helpers below index with
// a literal 1024, so they match this size only while kTextureSize is 1024.
constexpr size_t kBufferBytes = static_cast<size_t>(kTextureSize) * kTextureSize * 4;

// One colour over the whole picture, so a test's result depends on coverage and blending and not
// on which texel of the picture is sampled. Arguments follow the byte order in memory: blue and
// green come before red.
TilePictureRef Picture(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  auto p = std::make_shared<TilePicture>();
  p->width = w;
  p->height = h;
  p->pixels.resize(static_cast<size_t>(w * h) * 4);
  for (size_t i = 0; i < p->pixels.size(); i += 4) {
    p->pixels[i] = b;
    p->pixels[i + 1] = g;
    p->pixels[i + 2] = r;
    p->pixels[i + 3] = a;
  }
  return p;
}

// Tile 8 + 8 * 16 has its low corner at the world origin.
constexpr int kTile = 8 * 16 + 8;

// Holds one tile's worth of uncompressed texels to draw into. Rows are stored from the high-y edge
// down, so At() flips them: At(500, 500) reads stored row 523. With the tile's low corner at 0, a
// world coordinate is twice its texel number, 2048 units over 1024 texels.
class Compositor : public ::testing::Test {
 protected:
  Compositor() : buffer(kBufferBytes, 0) {}
  // Buffer texel (c, r), r counted from the tile's low-y edge.
  const uint8_t* At(int c, int r) const { return &buffer[(static_cast<size_t>(1023 - r) * 1024 + static_cast<size_t>(c)) * 4]; }
  void Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    for (size_t i = 0; i < buffer.size(); i += 4) {
      buffer[i] = b;
      buffer[i + 1] = g;
      buffer[i + 2] = r;
      buffer[i + 3] = a;
    }
  }
  // Texels whose red channel differs from `background`, and their bounding rectangle.
  int Changed(uint8_t background, int& c0, int& r0, int& c1, int& r1) const {
    int n = 0;
    // Starting values beyond either end, so the first differing texel sets all four. If nothing
    // differs they stay as they are and the rectangle means nothing; look at the returned count
    // first.
    c0 = r0 = 1 << 30;
    c1 = r1 = -1;
    for (int r = 0; r < 1024; ++r) {
      for (int c = 0; c < 1024; ++c) {
        // Red alone is compared, so what a test paints must have a red value other than the
        // background's, or it counts as untouched.
        if (At(c, r)[2] == background) continue;
        ++n;
        c0 = std::min(c0, c);
        r0 = std::min(r0, r);
        c1 = std::max(c1, c);
        r1 = std::max(r1, r);
      }
    }
    return n;
  }
  std::vector<uint8_t> buffer;
};

// Each case is a, b, c, mode, expected. In mode 1 the first value picks the branch: {0, 200} gives
// 0, while choosing by the second would give 255 - 2*255*55/255 = 145. Below the middle the result
// is 2*a*b/255, so 100 and 100 give 20000/255 = 78. In modes 0 and 2, c is the weight of a: 255
// returns a, 0 returns b.
TEST(FloorChannelBlend, OverlayAndMixFollowTheIntegerRules) {
  const std::vector<std::tuple<int, int, int, int, int>> cases = {
      {128, 128, 0, 1, 129},  // 255 - 2*127*127/255, truncated
      {0, 200, 0, 1, 0},       {255, 10, 0, 1, 255},  {100, 100, 0, 1, 78},
      {77, 200, 255, 0, 77},   {77, 200, 0, 0, 200},  {77, 200, 128, 2, (77 * 128 + 200 * 127) / 255},
  };
  for (const auto& [a, b, c, mode, expected] : cases) {
    EXPECT_EQ(BlendFloorChannel(a, b, c, mode), expected) << a << " " << b << " " << c << " " << mode;
  }
}

TEST_F(Compositor, WithoutItemsTheTileIsItsDoubledBaseAndAFlatNormal) {
  FloorImage base(512, 512);
  for (int k = 0; k < 512; ++k) {
    for (int i = 0; i < 512; ++i) {
      uint8_t* p = &base.pixels[static_cast<size_t>(k * 512 + i) * 4];
      // Flat 4 x 4 blocks of the output (2 x 2 of the base) compress without loss.
      p[0] = static_cast<uint8_t>((i / 2) % 2 == 0 ? 0 : 255);
      p[1] = static_cast<uint8_t>((k / 2) % 2 == 0 ? 0 : 255);
      p[2] = 255;
      // Alpha runs in its own checker pattern, so a mix-up between alpha and a colour channel
      // shows in the comparisons below.
      p[3] = static_cast<uint8_t>((i / 2 + k / 2) % 2 == 0 ? 255 : 0);
    }
  }
  TileCompositor::FillFromBase(base, buffer.data());
  // Base pixel (i, k) must fill output columns 2i and 2i+1 and rows 2k and 2k+1 with no vertical
  // flip: (3, 7) goes to columns 6 and 7, rows 14 and 15. (511, 511) checks the last row and
  // column.
  for (const auto& [i, k] : std::vector<std::pair<int, int>>{{0, 0}, {3, 7}, {511, 511}, {200, 17}}) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        const uint8_t* q = &buffer[(static_cast<size_t>(2 * k + dy) * 1024 + static_cast<size_t>(2 * i + dx)) * 4];
        EXPECT_EQ(0, std::memcmp(q, &base.pixels[static_cast<size_t>(k * 512 + i) * 4], 4));
      }
    }
  }
  std::vector<uint8_t> transfer(kTransferBytes, 0);
  std::vector<uint8_t> composition(kBufferBytes, 0);
  // An empty item list leaves just the base and the default normal. The transfer buffer receives
  // the DXT5 diffuse blocks first and the DXT1 normal blocks from kNormalOffset on.
  TileCompositor::Rebuild(3, base, {}, composition.data(), transfer.data(), TileCompression::kRangeFit);
  // Block (bx, by) of the diffuse texture decodes to the buffer's 4 x 4 pixels.
  for (const auto& [bx, by] : std::vector<std::pair<int, int>>{{0, 0}, {255, 0}, {17, 200}, {255, 255}}) {
    uint8_t rgba[64];
    // The texture is 256 blocks wide and a DXT5 block takes 16 bytes, so block (17, 200) starts at
    // (200 * 256 + 17) * 16.
    squish::Decompress(rgba, &transfer[static_cast<size_t>(by * 256 + bx) * 16], squish::kDxt5);
    for (int p = 0; p < 16; ++p) {
      // Maps pixel p of the block back to the base, where the block covers 2 x 2 pixels: p = 13 is
      // row 3, column 1, hence the second base row and the first base column.
      const uint8_t* src = &base.pixels[static_cast<size_t>((by * 2 + p / 8) * 512 + bx * 2 + (p % 4) / 2) * 4];
      // squish decodes to red, green, blue, alpha while the base stores blue first, so channels 0
      // and 2 are compared crosswise.
      EXPECT_EQ(rgba[p * 4 + 0], src[2]);
      EXPECT_EQ(rgba[p * 4 + 1], src[1]);
      EXPECT_EQ(rgba[p * 4 + 2], src[0]);
      EXPECT_EQ(rgba[p * 4 + 3], src[3]);
    }
    squish::Decompress(rgba, &transfer[static_cast<size_t>(kNormalOffset) + static_cast<size_t>(by * 256 + bx) * 8],
                       squish::kDxt1);
    for (int p = 0; p < 16; ++p) {
      // DXT1 keeps five bits of red, whose nearest levels are 123 and 132, so 127 can't come back
      // exactly. 255 can, which is why blue is compared for equality.
      EXPECT_NEAR(rgba[p * 4 + 0], 127, 4);
      EXPECT_NEAR(rgba[p * 4 + 1], 127, 4);
      EXPECT_EQ(rgba[p * 4 + 2], 255);
    }
  }
}

TEST_F(Compositor, DecalRotatedByAQuarterTurnSwapsItsSides) {
  TileDrawItem decal;
  decal.kind = TileDrawItem::kDecal;
  decal.colour = Picture(8, 4, 0, 0, 250, 255);
  decal.normal = Picture(8, 4, 0, 0, 0, 255);
  decal.width = 200;   // along x before turning
  decal.length = 100;  // along y
  decal.centreX = 1000;
  decal.centreY = 1000;
  int c0, r0, c1, r1;
  Fill(0, 0, 10, 255);
  TileCompositor::DrawDecal(decal, 0, 0, 0, buffer.data());
  int n = Changed(10, c0, r0, c1, r1);
  EXPECT_EQ(c1 - c0 + 1, 100);  // 200 units = 100 texels
  EXPECT_EQ(r1 - r0 + 1, 50);
  EXPECT_EQ(n, 100 * 50);
  // The centre at 1000 units is texel 500. An even width of 100 texels has its middle between two
  // texels, hence the tolerance.
  EXPECT_NEAR((c0 + c1) / 2.0, 500, 1.0);
  EXPECT_EQ(At(500, 500)[2], 250);

  // The angle is in radians. A float can't hold a quarter turn exactly, so texels on the edges may
  // fall either way: the sides may be off by one, and the count by 150, about one long and one
  // short side.
  decal.angle = static_cast<float>(M_PI / 2);
  Fill(0, 0, 10, 255);
  TileCompositor::DrawDecal(decal, 0, 0, 0, buffer.data());
  n = Changed(10, c0, r0, c1, r1);
  EXPECT_NEAR(c1 - c0 + 1, 50, 1);
  EXPECT_NEAR(r1 - r0 + 1, 100, 1);
  EXPECT_NEAR(n, 100 * 50, 150);
  EXPECT_NEAR((r0 + r1) / 2.0, 500, 1.0);
}

TEST_F(Compositor, DecalsAcrossTheTileBorderDrawOnlyInside) {
  TileDrawItem decal;
  decal.kind = TileDrawItem::kDecal;
  decal.colour = Picture(4, 4, 0, 0, 250, 255);
  decal.normal = Picture(4, 4, 0, 0, 0, 255);
  decal.width = 400;
  decal.length = 400;
  // The decal spans x 1848 to 2248 and y -200 to 200. Cut to the tile, that leaves columns 924 to
  // 1023 and rows 0 to 99, a quarter of its area.
  decal.centreX = 2048;  // on the tile's high-x edge (tile from 0 to 2048)
  decal.centreY = 0;     // on its low-y edge
  Fill(0, 0, 10, 255);
  TileCompositor::DrawDecal(decal, 0, 0, 0, buffer.data());
  int c0, r0, c1, r1;
  const int n = Changed(10, c0, r0, c1, r1);
  EXPECT_EQ(std::make_tuple(c0, r0, c1, r1), std::make_tuple(924, 0, 1023, 99));
  EXPECT_EQ(n, 100 * 100);
  // Wholly outside: nothing at all, and huge sizes end quickly.
  decal.width = decal.length = 1.0e7f;
  // In x the decal now starts at 4.5e7, far past the tile, while in y it still covers every row.
  // It must be rejected by x alone, without walking its millions of texels.
  decal.centreX = 5.0e7f;
  Fill(0, 0, 10, 255);
  TileCompositor::DrawDecal(decal, 0, 0, 0, buffer.data());
  EXPECT_EQ(Changed(10, c0, r0, c1, r1), 0);
}

TEST_F(Compositor, BandPolygonFadesOverItsFalloff) {
  TileDrawItem band;
  band.kind = TileDrawItem::kDetailPolygon;
  // Mode 1 draws a band along the line through the points; the polygon tests that leave the mode
  // at its default get a filled area.
  band.mode = 1;
  band.points = {{100, 1000, 0}, {1900, 1000, 0}};
  band.closed = false;
  band.bandWidth = 10;
  // Strength is full up to distance 10 and falls in a straight line to nothing at 10 + 10 = 20. At
  // 14 it is (20 - 14) / 10 = 0.6. Over a black background the red channel reads as this strength
  // directly.
  band.falloff = 10;
  band.colour = Picture(16, 16, 0, 0, 255, 255);
  band.normal = Picture(16, 16, 0, 0, 255, 255);
  Fill(0, 0, 0, 255);
  TileCompositor::DrawDetailPolygon(band, 0, 0, 0, buffer.data());
  // Texel row r is world y = 2r: distance |2r - 1000|.
  EXPECT_EQ(At(500, 500)[2], 255);  // on the line
  EXPECT_EQ(At(500, 505)[2], 255);  // distance 10: full strength
  EXPECT_NEAR(At(500, 507)[2], 153, 1);  // distance 14: 6/10 of 255
  EXPECT_NEAR(At(500, 493)[2], 153, 1);  // either side
  EXPECT_EQ(At(500, 510)[2], 0);    // distance 20: nothing
  EXPECT_EQ(At(500, 520)[2], 0);
  // Column 30 is x = 60, 40 units before the first point and so outside the reach of 20 whatever
  // shape the end has.
  EXPECT_EQ(At(30, 500)[2], 0);     // beyond the open end
}

TEST_F(Compositor, HardLightWithMidGreyKeepsTheColours) {
  TileDrawItem area;
  area.kind = TileDrawItem::kDetailPolygon;
  area.points = {{100, 100, 0}, {500, 100, 0}, {500, 500, 0}, {100, 500, 0}};
  area.blendMode = 1;
  area.colour = Picture(8, 8, 128, 128, 128, 7);
  area.normal = Picture(8, 8, 0, 0, 0, 0);
  Fill(40, 120, 200, 255);
  TileCompositor::DrawDetailPolygon(area, 0, 0, 0, buffer.data());
  const uint8_t* p = At(150, 150);
  // 128 is not the exact middle of 0..255, so a rounding step remains: the overlay rule checked
  // above turns 120 into 255 - 2*127*135/255 = 121.
  EXPECT_NEAR(p[0], 40, 1);
  EXPECT_NEAR(p[1], 120, 1);
  EXPECT_NEAR(p[2], 200, 1);
  // Outside the polygon nothing changes.
  EXPECT_EQ(At(10, 10)[2], 200);
  // The polygon ends at x = 500, which is column 250; column 260 lies just past it, and row 150 is
  // within its y range.
  EXPECT_EQ(At(260, 150)[2], 200);
}

TEST_F(Compositor, SkipInDiffuseChangesOnlyTheNormalTexture) {
  FloorImage base(512, 512);
  std::fill(base.pixels.begin(), base.pixels.end(), uint8_t{60});
  TileDrawItem area;
  area.kind = TileDrawItem::kDetailPolygon;
  // The corners are world coordinates that cover the whole of kTile, so every normal block should
  // change, including the one decoded below.
  area.points = {{0, 0, 0}, {2048, 0, 0}, {2048, 2048, 0}, {0, 2048, 0}};
  area.colour = Picture(4, 4, 255, 255, 255, 255);
  area.normal = Picture(4, 4, 0, 0, 255, 255);
  area.skipInDiffuse = true;
  // Both rebuilds share one composition buffer but write to separate transfer buffers, so the
  // finished textures can be compared byte for byte.
  std::vector<uint8_t> composition(kBufferBytes), plain(kTransferBytes), skipped(kTransferBytes);
  TileCompositor::Rebuild(kTile, base, {}, composition.data(), plain.data(), TileCompression::kRangeFit);
  TileCompositor::Rebuild(kTile, base, {area}, composition.data(), skipped.data(), TileCompression::kRangeFit);
  EXPECT_EQ(0, std::memcmp(plain.data(), skipped.data(), kDiffuseBytes));
  EXPECT_NE(0, std::memcmp(plain.data() + kNormalOffset, skipped.data() + kNormalOffset, kNormalBytes));
  uint8_t rgba[64];
  squish::Decompress(rgba, skipped.data() + kNormalOffset + 8 * (100 * 256 + 100), squish::kDxt1);
  // The flat normal has red near 127 and blue 255. Getting 255 and 0 shows that the picture
  // replaced it rather than just disturbing it.
  EXPECT_EQ(rgba[0], 255);  // red of the normal picture
  EXPECT_EQ(rgba[2], 0);
}

TEST_F(Compositor, DecalsDrawAfterDetailPolygonsOfTheSameLayer) {
  FloorImage base(512, 512);
  TileDrawItem decal;
  decal.kind = TileDrawItem::kDecal;
  decal.layer = 2;
  decal.colour = Picture(4, 4, 0, 0, 200, 255);
  decal.normal = Picture(4, 4, 0, 0, 0, 255);
  decal.width = decal.length = 400;
  decal.centreX = decal.centreY = 1024;
  TileDrawItem area;
  area.kind = TileDrawItem::kDetailPolygon;
  area.layer = 2;
  area.points = {{0, 0, 0}, {2048, 0, 0}, {2048, 2048, 0}, {0, 2048, 0}};
  area.colour = Picture(4, 4, 0, 0, 40, 255);
  area.normal = Picture(4, 4, 0, 0, 0, 255);
  std::vector<uint8_t> composition(kBufferBytes), transfer(kTransferBytes);
  // Both list orders must give the same picture: within a layer the kind of item decides, not its
  // place in the list.
  for (const auto& order : {std::vector<TileDrawItem>{decal, area}, std::vector<TileDrawItem>{area, decal}}) {
    TileCompositor::Rebuild(kTile, base, order, composition.data(), transfer.data(), TileCompression::kRangeFit);
    uint8_t rgba[64];
    // Block 128 starts at texel 512, the middle of the tile and inside the decal, which covers
    // texels 412 to 611. Block 10, read next, starts at texel 40, where there is only the polygon.
    squish::Decompress(rgba, transfer.data() + 16 * (128 * 256 + 128), squish::kDxt5);
    EXPECT_NEAR(rgba[0], 200, 4);  // the decal is on top
    squish::Decompress(rgba, transfer.data() + 16 * (10 * 256 + 10), squish::kDxt5);
    EXPECT_NEAR(rgba[0], 40, 4);
  }
  // A lower layer of decal lies under the polygon.
  decal.layer = 0;
  // The layer is compared before the kind: a decal on layer 0 is drawn first and the opaque
  // polygon on layer 2 covers it.
  TileCompositor::Rebuild(kTile, base, {decal, area}, composition.data(), transfer.data(), TileCompression::kRangeFit);
  uint8_t rgba[64];
  squish::Decompress(rgba, transfer.data() + 16 * (128 * 256 + 128), squish::kDxt5);
  EXPECT_NEAR(rgba[0], 40, 4);
}

// One item is carried through all the cases, each mending or bypassing the previous defect and
// bringing in the next, so keep their order. They go through DrawItem and share one buffer, which
// is checked once at the end.
TEST_F(Compositor, BrokenItemsAreSkipped) {
  TileDrawItem item;
  item.kind = TileDrawItem::kDecal;
  item.width = item.length = 400;
  item.centreX = item.centreY = 1024;
  item.colour = Picture(4, 4, 0, 0, 200, 255);
  Fill(0, 0, 10, 255);
  int c0, r0, c1, r1;
  TileCompositor::DrawItem(item, 0, 0, 0, buffer.data());  // no normal picture
  item.normal = Picture(4, 8, 0, 0, 0, 255);                // sizes differ
  TileCompositor::DrawItem(item, 0, 0, 0, buffer.data());
  item.normal = Picture(4, 4, 0, 0, 0, 255);
  item.width = 0;                                           // no size
  TileCompositor::DrawItem(item, 0, 0, 0, buffer.data());
  item.kind = TileDrawItem::kDetailPolygon;                 // no points
  TileCompositor::DrawItem(item, 0, 0, 0, buffer.data());
  item.points = {{0, 0, 0}, {2048, 0, 0}, {2048, 2048, 0}};
  item.textureScale = 0.0f;                                 // texture coordinates not finite
  TileCompositor::DrawItem(item, 0, 0, 0, buffer.data());
  EXPECT_EQ(Changed(10, c0, r0, c1, r1), 0);
}

// A decal actor as the map actors will provide it.
class FakeDecal : public Actor, public TileDrawItemSource {
 public:
  // The id doubles as the layer, so a test can tell which actor a collected item came from. The
  // pictures stay unset, as collecting is tested here without drawing.
  FakeDecal(int id, float x, float y) : Actor(AK_DECAL, id) {
    SetBox({x - 50, y - 50, 0}, {x + 50, y + 50, 0});
    item.kind = TileDrawItem::kDecal;
    item.centreX = x;
    item.centreY = y;
    item.layer = id;
  }
  bool GetTileDrawItem(TileDrawItem& out) const override {
    out = item;
    return true;
  }
  TileDrawItem item;
};

TEST(TileDrawItems, AreCollectedFromTheGridOnTheMainThread) {
  SceneGrid grid;
  FakeDecal inside(1, 100, 100);
  // Its box runs from x = 1998 to 2098 across the tile edge at 2048, so both neighbouring tiles
  // must report it.
  FakeDecal border(2, 2048, 500);  // touches tiles 8 and 9 of row 8
  // (-3000 + 16384) / 2048 is 6.5, hence column 6.
  FakeDecal outside(3, -3000, 100);  // tile 6 of the row, whose cells lie left of the origin
  Actor plain(AK_DECAL, 4);        // a decal kind without draw items
  plain.SetBox({10, 10, 0}, {20, 20, 0});
  for (Actor* a : std::initializer_list<Actor*>{&inside, &border, &outside, &plain}) grid.AddObject(a);
  std::vector<TileDrawItem> items;
  CollectTileDrawItems(grid, kTile, items);
  ASSERT_EQ(items.size(), 2u);
  // Collecting must leave the grid's result list released again, ready for the next query.
  EXPECT_FALSE(grid.mResultsInUse);
  // Sorted first, because the order in which the grid returns actors is not part of what is
  // tested.
  std::vector<int> layers = {items[0].layer, items[1].layer};
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, (std::vector<int>{1, 2}));
  // The vector still holds the two items of the previous call; a size of 1 afterwards shows that
  // collecting replaces the contents instead of adding to them.
  CollectTileDrawItems(grid, kTile + 1, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].layer, 2);
  // Tiles left of and below the origin find their items too.
  CollectTileDrawItems(grid, 8 * 16 + 6, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].layer, 3);
  // The grid was given pointers to local actors and is declared before them, so it outlives them;
  // take them out while they still exist.
  for (Actor* a : std::initializer_list<Actor*>{&inside, &border, &outside, &plain}) grid.RemoveObject(a, true);
}

}  // namespace
