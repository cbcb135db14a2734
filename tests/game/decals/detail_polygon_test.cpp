// Detail polygons headless: the mesh builders over flat and stepped fake ground (every ray
// counted), the actor's setters, layers, visibility and detail level, the map record (versions,
// round trip, hostile counts) and the archive form, and "dpDoubleScaling" over the scene's
// detail polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/detail_polygon.h"
#include "game/actors/stream_bytes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "tests/game/decals/decal_test_support.h"
#include "tests/support/archive_bytes.h"

// The program's detail level, as the application defines it.
BLCVar zq_detaillevel("zq_detaillevel", 2, 0);

namespace {

using decaltest::DecalFixture;

// Ground by a height function with an upright normal; every ray counted.
class Ground : public decaltest::FakeServices {
 public:
  // Answers with the ground at the x and y of `from`, whatever `to` is, so the builders must ask
  // with vertical rays for the answer to make sense. The inherited `rays` list gets nothing from
  // this method; only the counter does.
  bool TraceGroundNormal(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit, eng::Vec3& normal) override {
    // Counted before the check for ground, so a ray that hits nothing counts as well.
    ++traces;
    (void)to;
    // An empty function stands for a world without ground: the ray misses and `hit` and `normal`
    // stay as the caller left them.
    if (!height) return false;
    hit = {from.x, from.y, height(from.x, from.y)};
    normal = {0.0f, 0.0f, 1.0f};
    return true;
  }
  // Flat ground at 0 unless a test assigns another function, for example one with a step.
  std::function<float(float, float)> height = [](float, float) { return 0.0f; };
  // Tests set this to 0 just before the action they measure: 0 afterwards proves that stored
  // triangles were used, more than 0 that the ground was asked again.
  int traces = 0;
};

// The editor exists and the game does not until a test flips the flags, so by default a low detail
// level is not what decides whether a polygon is hidden.
class EditorOn : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  bool exists = true;
};

class GameOn : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

// Runs on the decal fixture but with its own ground, and with an editor and a game session whose
// existence the tests can switch.
class DetailPolygons : public DecalFixture {
 protected:
  void SetUp() override {
    DecalFixture::SetUp();
    // Must come after the base SetUp, which installs its own fake; the later call wins. The base
    // TearDown takes this one out again by setting the services to null.
    SetDecalServices(&ground_);
    SetSceneEditor(&editor_);
    SetSceneGameSession(&game_);
    // The variable is global to the program, so a level set by one test would otherwise reach the
    // next one. It is reset here and again in TearDown.
    zq_detaillevel.SetInt(2);
  }
  void TearDown() override {
    // The installed pointers lead to members of this fixture, so they are taken out before those
    // members are destroyed.
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    zq_detaillevel.SetInt(2);
    DecalFixture::TearDown();
  }

  // Replaces the outline but does not call Rebuild. A test that wants triangles for the new
  // outline calls Rebuild, one of the builders or a rebuilding setter such as SetType or
  // SetBorderWidth afterwards.
  static void Points(DetailPolygon& polygon, const std::vector<eng::Vec3>& points) {
    polygon.mPolygon.mRecordUndo = false;
    polygon.mPolygon.Clear();
    for (const eng::Vec3& p : points) polygon.mPolygon.AddPoint(p, false);
  }

  // Lays the triangles out flat, three vertices after another in stored order, which is the layout
  // Area reads.
  static std::vector<DetailPolygonVertex> Vertices(const DetailPolygon& polygon) {
    std::vector<DetailPolygonVertex> out;
    for (const DetailPolygonTriangle& t : polygon.mTriangles) out.insert(out.end(), t.vertices, t.vertices + 3);
    return out;
  }

  // Compares exactly, which suits corners on grid lines such as 128, since a float holds them
  // without rounding. A point that is off by rounding counts as absent.
  static bool Has(const std::vector<DetailCutPoint>& points, float x, float y) {
    return std::any_of(points.begin(), points.end(), [x, y](const DetailCutPoint& p) { return p.x == x && p.y == y; });
  }

  // Sums the unsigned areas of the triangles seen from above, so winding does not matter and an
  // overlap counts twice. For (0, 0), (0, 128), (256, 0) the product is 0 - 256 * 128, giving
  // 16384.
  static float Area(const std::vector<DetailCutPoint>& points, size_t count) {
    float area = 0.0f;
    // Written as i + 2 < count because count is unsigned: count - 2 would wrap to a huge number
    // for an empty list. Points left over after the last full triple are ignored.
    for (size_t i = 0; i + 2 < count; i += 3) {
      const DetailCutPoint &a = points[i], &b = points[i + 1], &c = points[i + 2];
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }

  Ground ground_;
  EditorOn editor_;
  GameOn game_;
};

// --- builders -----------------------------------------------------------------------------------

TEST_F(DetailPolygons, ASquareOverFlatGroundMergesItsFullCellsIntoRuns) {
  DetailPolygon polygon;
  // The square reaches 10 past the grid lines at 0 and 256, so four cells of 128 lie fully inside,
  // ringed by narrow cut cells, and no edge runs along a grid line.
  Points(polygon, {{-10, -10, 0}, {266, -10, 0}, {266, 266, 0}, {-10, 266, 0}});
  std::vector<DetailCutPoint> out;
  ASSERT_TRUE(polygon.ClipToGrid(polygon.mPolygon, out));
  ASSERT_EQ(out.size() % 3, 0u);
  float minX = 1e9f, maxX = -1e9f;
  for (const DetailCutPoint& p : out) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    EXPECT_EQ(p.z, 0.0f);
  }
  EXPECT_EQ(minX, -10.0f);
  EXPECT_EQ(maxX, 266.0f);
  // The rows at 0 and 128: the run of the cells at 0 and 128 is closed at 256.
  for (float y : {0.0f, 128.0f}) {
    bool closing = false;
    // Looks for the triangle (0, y), (0, y + 128), (256, y), which is two cells wide and so can
    // come only from a merged run. The order of its corners is part of the check.
    for (size_t i = 0; i + 2 < out.size(); i += 3)
      closing = closing || (out[i].x == 0 && out[i].y == y && out[i + 1].x == 0 && out[i + 1].y == y + 128 &&
                            out[i + 2].x == 256 && out[i + 2].y == y);
    EXPECT_TRUE(closing) << "row " << y;
  }
  // No triangle corner at the merged cells' shared corner.
  EXPECT_FALSE(Has(out, 128, 128));
  // The whole square is covered once.
  EXPECT_NEAR(Area(out, out.size()), 276.0f * 276.0f, 1.0f);
}

TEST_F(DetailPolygons, StepsInTheGroundEndRunsAndKeepTheirHeights) {
  // The step lies inside the cells from 128 to 256, so their left corners are at 0 and their right
  // ones at 50.
  ground_.height = [](float x, float) { return x < 200.0f ? 0.0f : 50.0f; };
  DetailPolygon polygon;
  // The outline keeps 5 away from the grid lines at 0 and 640 and 6 away from 256, unlike the
  // second one below, which lies right on them.
  Points(polygon, {{5, 5, 0}, {635, 5, 0}, {635, 250, 0}, {5, 250, 0}});
  std::vector<DetailCutPoint> out;
  ASSERT_TRUE(polygon.ClipToGrid(polygon.mPolygon, out));
  for (const DetailCutPoint& p : out) EXPECT_EQ(p.z, p.x < 200.0f ? 0.0f : 50.0f) << p.x << "," << p.y;
  EXPECT_NEAR(Area(out, out.size()), 630.0f * 245.0f, 1.0f);
  // Outline edges on the grid's lines make the clip fail (a cell's diagonal touches them).
  Points(polygon, {{0, 0, 0}, {640, 0, 0}, {640, 256, 0}, {0, 256, 0}});
  out.clear();
  EXPECT_FALSE(polygon.ClipToGrid(polygon.mPolygon, out));
}

TEST_F(DetailPolygons, AClosedAreaGetsAFadingBorderOnlyWithABorderWidth) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {300, 0, 0}, {150, 260, 0}});
  // The setter rebuilds the mesh, so the vertices can be read straight after it.
  polygon.SetBorderWidth(0.0f);
  const auto plain = Vertices(polygon);
  ASSERT_FALSE(plain.empty());
  for (const DetailPolygonVertex& v : plain) EXPECT_EQ(v.a, 255);
  EXPECT_TRUE(polygon.mShown);
  // A polygon shown in the ordinary way has mask 1; hidden ones give 0, and the editor's switch
  // gives all bits.
  EXPECT_EQ(polygon.GetVisibleMask(), 1u);

  polygon.SetBorderWidth(40.0f);
  const auto bordered = Vertices(polygon);
  ASSERT_GT(bordered.size(), plain.size());
  int faded = 0, onEdge = 0;
  for (const DetailPolygonVertex& v : bordered) {
    EXPECT_FLOAT_EQ(v.z, 1.0f);  // flat ground plus the height offset
    const float d = polygon.GetEdgeDistance({v.x, v.y, 0, 1});
    // Inside the outline the alpha is not checked; the fade concerns vertices on the edge and
    // beyond it.
    if (polygon.mPolygon.Contains(v.x, v.y)) continue;
    if (d == 0.0f) {
      EXPECT_EQ(v.a, 255);
      ++onEdge;
    } else if (d < 0.01f) {
      EXPECT_GE(v.a, 254);  // a cut point on the edge, off it by rounding
    }
    // With a border width of 40, vertices are expected to be fully transparent from a distance of
    // 20 on, which is half the width.
    if (d >= 20.0f) {
      EXPECT_EQ(v.a, 0) << v.x << "," << v.y;
      ++faded;
    }
  }
  // The loop would pass without checking the fade if no vertex lay on the edge or far out, so both
  // kinds must have been met.
  EXPECT_GT(onEdge, 0);
  EXPECT_GT(faded, 0);
}

TEST_F(DetailPolygons, AnOpenStripRunsItsTextureAcrossTheBandAndFadesBeyondItsWidth) {
  DetailPolygon polygon;
  // Assigned directly, which rebuilds nothing; SetType below builds the band with this width. It
  // counts to either side of the line, so the band is 200 wide.
  polygon.mWidth = 100.0f;
  Points(polygon, {{0, 0, 0}, {500, 0, 0}});
  polygon.SetType(DetailPolygon::kOpenStrip);
  const auto band = Vertices(polygon);
  ASSERT_FALSE(band.empty());
  float minU = 1e9f, maxU = -1e9f;
  for (const DetailPolygonVertex& v : band) {
    // The side of the segment is -y: u counts from the band's edge at +y.
    EXPECT_NEAR(v.u, (100.0f - v.y) / 2048.0f, 1e-5f);
    // v runs along the segment and starts 100 before its first point, so at x = 0 it is 100 /
    // 2048, about 0.049.
    EXPECT_NEAR(v.v, (v.x + 100.0f) / 2048.0f, 1e-5f);
    // The mesh also has vertices outside the band, and without a border width these drop to alpha
    // 0 at once.
    EXPECT_EQ(v.a, std::fabs(v.y) <= 100.0f ? 255 : 0);
    minU = std::min(minU, v.u);
    maxU = std::max(maxU, v.u);
  }
  EXPECT_NEAR(minU, 0.0f, 1e-6f);
  EXPECT_NEAR(maxU, 200.0f / 2048.0f, 1e-6f);

  polygon.SetBorderWidth(50.0f);
  bool fadedSome = false;
  for (const DetailPolygonVertex& v : Vertices(polygon)) {
    const float d = std::fabs(v.y);
    // Halfway through the border, at 125, this is (1 - 25 / 50) * 255 = 127.5, cut to 127. Past
    // 150 the value turns negative and is held at 0.
    const int expected = d <= 100.0f ? 255 : static_cast<int>(std::max(0.0f, std::trunc((1.0f - (d - 100.0f) / 50.0f) * 255.0f)));
    EXPECT_EQ(v.a, expected) << v.y;
    // Needs a vertex strictly between 100 and 150; otherwise the formula would have been tried
    // just at its two ends.
    fadedSome = fadedSome || (d > 100.0f && d < 150.0f);
  }
  EXPECT_TRUE(fadedSome);
}

TEST_F(DetailPolygons, APolylineTurningByNinetyDegreesSharesItsCornerPoints) {
  DetailPolygon polygon;
  polygon.mWidth = 100.0f;
  // The second segment leaves (500, 0) towards +y, so its sides lie 100 away in x: the shared
  // corner points are (600, 0) and (400, 0).
  Points(polygon, {{0, 0, 0}, {500, 0, 0}, {500, 500, 0}});
  polygon.SetType(DetailPolygon::kOpenStrip);
  int outer = 0, inner = 0;
  for (const DetailPolygonVertex& v : Vertices(polygon)) {
    // Compared exactly: a corner computed separately for the two bands could differ by rounding
    // and leave a crack.
    outer += v.x == 600.0f && v.y == 0.0f ? 1 : 0;
    inner += v.x == 400.0f && v.y == 0.0f ? 1 : 0;
  }
  // Both bands have the corner points of the following segment's side.
  EXPECT_GE(outer, 2);
  EXPECT_GE(inner, 2);
}

TEST_F(DetailPolygons, ANotchMakesTheGridClipFailAndTheFallbackStillCoversTheArea) {
  DetailPolygon polygon;
  // A slot 10 wide runs from y = 300 down to 60 between x = 60 and 70. It cuts the cell from (0,
  // 128) to (128, 256) into two separate pieces.
  const std::vector<eng::Vec3> outline = {{-50, -40, 0}, {300, -50, 0}, {310, 300, 0}, {70, 300, 0},
                                          {70, 60, 0},   {60, 60, 0},   {60, 300, 0},  {-45, 300, 0}};
  Points(polygon, outline);
  // The sum is signed and comes out positive because the outline runs counter-clockwise; listed
  // the other way round it would be negative and could not match Area.
  float area = 0.0f;  // the shoelace formula
  for (size_t i = 0; i < outline.size(); ++i) {
    const eng::Vec3& a = outline[i];
    const eng::Vec3& b = outline[(i + 1) % outline.size()];
    area += (a.x * b.y - b.x * a.y) * 0.5f;
  }
  std::vector<DetailCutPoint> out;
  EXPECT_FALSE(polygon.ClipToGrid(polygon.mPolygon, out));
  // Without a border the mesh holds no triangles outside the outline, so its area can be compared
  // with the outline's.
  polygon.SetBorderWidth(0.0f);
  std::vector<DetailCutPoint> built;
  for (const DetailPolygonVertex& v : Vertices(polygon)) built.push_back({v.x, v.y, v.z, 1});
  EXPECT_NEAR(Area(built, built.size()), area, 2.0f);
}

TEST_F(DetailPolygons, AnOutlineAskingForMoreWorkThanAnyMapBuildsNothingAndAMapSizedOneBuilds) {
  // A comb of thousands of teeth inside one cell: its cut points cannot be ordered in reasonable
  // time, and its pieces are not tried one by one either.
  std::vector<eng::Vec3> comb;
  constexpr int kTeeth = 6000;
  // A tooth is 100 / 6000, about 0.017 wide, and goes from y = 10 to 100 and back. With the three
  // closing points this makes 12,003 points, all inside the cell from 0 to 128.
  for (int k = 0; k < kTeeth; ++k) {
    const float x = 10.0f + 100.0f * static_cast<float>(k) / kTeeth;
    comb.push_back({x, 10, 0});
    comb.push_back({x + 50.0f / kTeeth, 100, 0});
  }
  comb.push_back({110, 120, 0});
  comb.push_back({5, 120, 0});
  comb.push_back({5, 10, 0});
  struct Row {
    const char* what;
    std::vector<eng::Vec3> points;
    int32_t type;
    float border;
    bool builds;
  };
  // The long strip spans 16,384,000 / 128 = 128,000 columns of cells, the whole map just 32 by 32,
  // so a limit between the two refuses the first and still builds the second.
  const Row rows[] = {
      {"a strip 16,384,000 units long", {{0, 0, 0}, {16384000, 0, 0}, {16384000, 300, 0}, {0, 300, 0}},
       DetailPolygon::kClosedArea, 0.0f, false},
      {"the same with a border", {{0, 0, 0}, {16384000, 0, 0}, {16384000, 300, 0}, {0, 300, 0}},
       DetailPolygon::kClosedArea, 40.0f, false},
      {"an open strip as long", {{0, 0, 0}, {16384000, 0, 0}}, DetailPolygon::kOpenStrip, 0.0f, false},
      {"a comb in one cell", comb, DetailPolygon::kClosedArea, 0.0f, false},
      {"a whole 4096-unit map with a border", {{-2040, -2040, 0}, {2040, -2040, 0}, {2040, 2040, 0}, {-2040, 2040, 0}},
       DetailPolygon::kClosedArea, 40.0f, true},
      {"a small square after all of them", {{-10, -10, 0}, {266, -10, 0}, {266, 266, 0}, {-10, 266, 0}},
       DetailPolygon::kClosedArea, 0.0f, true},
  };
  // One polygon serves all rows, so the last row also shows that a refused outline leaves nothing
  // behind that stops a later build.
  DetailPolygon polygon;
  for (const Row& row : rows) {
    polygon.SetType(row.type);
    polygon.SetBorderWidth(row.border);
    // Set after the type and the border, so the outline is measured by the direct builder call
    // below and not by a rebuild inside a setter.
    Points(polygon, row.points);
    if (row.type == DetailPolygon::kOpenStrip) {
      polygon.BuildOpenStrip();
    } else {
      polygon.BuildClosedArea();
    }
    // A refused build must leave no triangles of an earlier outline, unlike the low detail level,
    // which hides the polygon and keeps them.
    EXPECT_EQ(!polygon.mTriangles.empty(), row.builds) << row.what;
    EXPECT_EQ(polygon.mShown, row.builds) << row.what;
  }
}

TEST_F(DetailPolygons, RepeatedPointsGiveOnlyFiniteVertices) {
  DetailPolygon polygon;
  // Equal neighbours make segments of length 0, and dividing by that length to get a direction
  // would put NaN into positions, texture coordinates or normals.
  Points(polygon, {{0, 0, 0}, {0, 0, 0}, {300, 0, 0}, {300, 0, 0}, {300, 300, 0}});
  polygon.SetType(DetailPolygon::kOpenStrip);
  ASSERT_FALSE(polygon.mTriangles.empty());
  for (const DetailPolygonVertex& v : Vertices(polygon))
    for (float f : {v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz}) EXPECT_TRUE(std::isfinite(f));
  // A strip whose points all coincide has nothing to show.
  Points(polygon, {{5, 5, 0}, {5, 5, 0}});
  polygon.Rebuild();
  EXPECT_FALSE(polygon.mShown);
}

TEST_F(DetailPolygons, OrderPointsWalksTheBoundary) {
  // Given in this order the points form a bow tie: (0, 0) to (10, 10) is a diagonal.
  std::vector<DetailCutPoint> points = {{0, 0, 0, 1}, {10, 10, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}};
  ASSERT_TRUE(DetailPolygon::OrderPoints(points));
  // From (0, 0) around the square without crossing it.
  for (size_t i = 0; i < 4; ++i) {
    const DetailCutPoint& a = points[i];
    const DetailCutPoint& b = points[(i + 1) % 4];
    // The differences in x and y add up to 10 along a side but to 20 along a diagonal, so four
    // steps of 10 mean a walk around the square.
    EXPECT_FLOAT_EQ(std::fabs(a.x - b.x) + std::fabs(a.y - b.y), 10.0f) << i;
  }
  std::vector<DetailCutPoint> one = {{1, 2, 3, 1}};
  // A single point needs no ordering and counts as success, not as a failure.
  EXPECT_TRUE(DetailPolygon::OrderPoints(one));
}

// --- actor --------------------------------------------------------------------------------------

TEST_F(DetailPolygons, TypeOpensAndClosesThePolygonAndLayersStopAtTheirLimits) {
  DetailPolygon polygon;
  EXPECT_EQ(polygon.mTexture, "detail.tga");
  EXPECT_EQ(polygon.GetColorFile(), "base:Textures/Detailpoly/detail_c.tga");
  EXPECT_EQ(polygon.GetNormalFile(), "base:Textures/Detailpoly/detail_n.tga");
  // A name that already ends in _c must not get the suffix twice, and for the normal map _c is
  // replaced by _n; the plain "detail.tga" above gets either suffix added.
  polygon.SetTexture("gravel_c.tga");
  EXPECT_EQ(polygon.GetColorFile(), "base:Textures/Detailpoly/gravel_c.tga");
  EXPECT_EQ(polygon.GetNormalFile(), "base:Textures/Detailpoly/gravel_n.tga");
  polygon.SetType(1);
  EXPECT_FALSE(polygon.mPolygon.mClosed);
  polygon.SetType(0);
  EXPECT_TRUE(polygon.mPolygon.mClosed);
  for (int k = 0; k < 80; ++k) polygon.RaiseLayer();
  EXPECT_EQ(polygon.mLayer, 50);
  // From 50 the first 99 calls reach -49 and the rest change nothing. The two limits are not
  // symmetrical.
  for (int k = 0; k < 200; ++k) polygon.LowerLayer();
  EXPECT_EQ(polygon.mLayer, -49);

  // A closed area's key is one below an open strip's of the same layer.
  polygon.mLayer = 3;
  Points(polygon, {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}});
  polygon.SetType(0);
  // Read before the type changes, as the key depends on it: on layer 3 it is -1553 for the closed
  // area and -1552 for the open strip.
  const int closedKey = polygon.GetOrderKey();
  polygon.SetType(1);
  EXPECT_EQ(polygon.GetOrderKey(), -1549 - 3);
  EXPECT_EQ(closedKey, -1549 - 3 - 1);

  // Null at first, so the comparisons fail if the function leaves one of them unset.
  const char* technique = nullptr;
  const char* blend = nullptr;
  DetailPolygon::GetBlendTechnique(1, technique, blend);
  EXPECT_STREQ(technique, "DetailPoly");
  EXPECT_STREQ(blend, "blendmode=dst_color,src_color;");
}

TEST_F(DetailPolygons, EditorVisibilityNeedsEnoughPointsAndAMesh) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {200, 0, 0}});
  polygon.SetEditorVisible(true);
  // The flag follows the switch even though two points enclose no area; the mask below is what
  // keeps such a polygon from being drawn.
  EXPECT_TRUE(polygon.mShown);
  EXPECT_EQ(polygon.GetVisibleMask(), 0u);
  polygon.SetEditorVisible(false);
  Points(polygon, {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}});
  // The mesh must exist before the switch can show anything, and Points alone does not build it.
  polygon.Rebuild();
  polygon.SetEditorVisible(false);
  EXPECT_EQ(polygon.GetVisibleMask(), 0u);
  polygon.SetEditorVisible(true);
  EXPECT_EQ(polygon.GetVisibleMask(), 0xFFFFFFFFu);
}

TEST_F(DetailPolygons, BelowDetailLevelTwoInAGameTheMeshIsFreedAndTheTrianglesStay) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}});
  polygon.Rebuild();
  const size_t triangles = polygon.mTriangles.size();
  ASSERT_GT(triangles, 0u);
  ASSERT_GT(polygon.GetMesh()->GetVertexCount(), 0);
  // The mesh is given up in a running game without the editor and at a level below 2, so the test
  // changes all three settings from the fixture's defaults.
  editor_.exists = false;
  game_.exists = true;
  zq_detaillevel.SetInt(1);
  polygon.BuildClosedArea();
  EXPECT_FALSE(polygon.mShown);
  EXPECT_EQ(polygon.GetVisibleMask(), 0u);
  EXPECT_EQ(polygon.GetMesh()->GetVertexCount(), 0);
  // The drawable mesh is gone, but the triangles remain as data, and they are what the stored
  // forms carry.
  EXPECT_EQ(polygon.mTriangles.size(), triangles);
  // Set by hand, because the build above already cleared it; otherwise the check would pass even
  // if Rebuild did nothing.
  polygon.mShown = true;
  polygon.Rebuild();  // outside the editor at level 1: hidden
  EXPECT_FALSE(polygon.mShown);
}

TEST_F(DetailPolygons, DoubleScalingTwiceTurnsTwoIntoEightAndRebuildsEveryPolygon) {
  DetailPolygon::RegisterClass();
  EScene scene(false);
  std::vector<DetailPolygon*> polygons;
  for (int k = 0; k < 2; ++k) {
    auto* polygon = dynamic_cast<DetailPolygon*>(scene.CreateDetailPolygon());
    ASSERT_NE(polygon, nullptr);
    Points(*polygon, {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}});
    polygons.push_back(polygon);
  }
  // Reset after the outlines are set, so the count covers the rays of the command alone.
  ground_.traces = 0;
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("dpDoubleScaling"));
  const int afterOne = ground_.traces;
  EXPECT_GT(afterOne, 0);
  BLCommandRegistry::GetInstance()->Execute("dpDoubleScaling");
  for (DetailPolygon* polygon : polygons) {
    // The scale starts at 2, so two runs give 2, 4, 8.
    EXPECT_FLOAT_EQ(polygon->mScale, 8.0f);
    EXPECT_FALSE(polygon->mTriangles.empty());
  }
  // The outlines stay the same, so the second run casts as many rays as the first; fewer would
  // mean that a polygon was not rebuilt.
  EXPECT_EQ(ground_.traces, 2 * afterOne);
}

// --- stored forms -------------------------------------------------------------------------------

TEST_F(DetailPolygons, AMapRoundTripGivesIdenticalBytesAndCastsNoRays) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}, {0, 300, 0}});
  polygon.mLayer = 4;
  polygon.mScale = 3.5f;
  polygon.mUseOnlyNormalMap = true;
  // Comes last because it rebuilds: the layer, scale and flag above were assigned directly and
  // should be in place by then.
  polygon.SetBorderWidth(30.0f);
  ASSERT_TRUE(Write(polygon, "a.bin"));
  DetailPolygon read;
  ground_.traces = 0;
  ASSERT_TRUE(Read(read, "a.bin"));
  // No ray at load means that the triangles came out of the record and were not computed from the
  // ground.
  EXPECT_EQ(ground_.traces, 0);
  EXPECT_EQ(read.mTriangles.size(), polygon.mTriangles.size());
  EXPECT_TRUE(read.mShown);
  ASSERT_TRUE(Write(read, "b.bin"));
  EXPECT_EQ(FileBytes("a.bin"), FileBytes("b.bin"));
}

TEST_F(DetailPolygons, AnOldRecordWithoutTrianglesIsRebuiltAtLoad) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}});
  {
    BLFile* f = BLFileSystem::Open(Name("old.bin").GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    const float width = 150.0f, border = 0.0f, offset = 1.0f;
    const uint8_t skipped = 0;
    // The order of these writes is the layout of a version 257 record: the actor part, the
    // version, the outline, then the single values. It has no triangles, so the reader has to
    // build them.
    ASSERT_TRUE(polygon.Actor::WriteToStream(f) && WriteStreamUInt32(f, 257) && polygon.mPolygon.WriteToStream(f) &&
                WriteStreamBytes(f, &width, 4) && WriteStreamBytes(f, &border, 4) && WriteStreamInt32(f, 0) &&
                WriteStreamInt32(f, 0) && WriteStreamInt32(f, 7) && WriteStreamString(f, "gravel_c.tga") &&
                WriteStreamBytes(f, &offset, 4) && WriteStreamBytes(f, &skipped, 1));
    // Closed before reading, so that the whole record is in the file when it is opened again.
    BLFileSystem::Close(f);
  }
  DetailPolygon read;
  ground_.traces = 0;
  ASSERT_TRUE(Read(read, "old.bin"));
  EXPECT_GT(ground_.traces, 0);
  EXPECT_FALSE(read.mTriangles.empty());
  EXPECT_EQ(read.mTexture, "gravel_c.tga");
  EXPECT_FALSE(read.mGlobalOffset);  // before 261
  // The old record carries no scale, so the value of a new polygon stays.
  EXPECT_FLOAT_EQ(read.mScale, 2.0f);
}

TEST_F(DetailPolygons, HostileRecordsAreRefused) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}});
  ASSERT_TRUE(Write(polygon, "good.bin"));
  const std::string good = FileBytes("good.bin");
  // The record ends with a 4-byte triangle count followed by the raw triangles, so the count is
  // found by stepping back from the end.
  const size_t countAt = good.size() - polygon.mTriangles.size() * sizeof(DetailPolygonTriangle) - 4;
  auto withCount = [&](uint32_t count) {
    std::string bytes = good;
    // Writes the count with its low byte first, the order in which the record stores it.
    for (int k = 0; k < 4; ++k) bytes[countAt + static_cast<size_t>(k)] = static_cast<char>((count >> (8 * k)) & 0xFF);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string newer = good;
  {
    // The version word follows the actor record: find it as the first 263 after it.
    const size_t at = good.find(std::string("\x07\x01\x00\x00", 4));
    ASSERT_NE(at, std::string::npos);
    // The bytes 07 01 00 00 are 263 with the low byte first; 08 in the first place makes it 264,
    // one more than the version just written.
    newer[at] = 0x08;
  }
  std::string nan = good;
  // The last four bytes are the last float of the last triangle. With all bits set its exponent is
  // full and its fraction is not zero, which is a NaN.
  for (int k = 0; k < 4; ++k) nan[good.size() - 4 + static_cast<size_t>(k)] = static_cast<char>(0xFF);
  const std::vector<Case> cases = {
      {"count of 2^32 - 1", withCount(0xFFFFFFFFu)},
      {"count one beyond the bytes", withCount(static_cast<uint32_t>(polygon.mTriangles.size() + 1))},
      {"cut short", good.substr(0, good.size() - 10)},
      {"newer version", newer},
      {"a coordinate that is no number", nan},
  };
  for (const Case& c : cases) {
    Store("bad.bin", c.bytes);
    DetailPolygon read;
    // Starts after the empty polygon is made, so the peak belongs to the load. A reader that
    // reserved room for 2^32 - 1 triangles before comparing the count with the bytes left would go
    // far beyond the 1 MiB allowed.
    testsupport::AllocationWatch watch;
    EXPECT_FALSE(Read(read, "bad.bin")) << c.name;
    EXPECT_TRUE(read.mTriangles.empty()) << c.name;
    if (testsupport::AllocationWatch::Available()) {
      EXPECT_LT(watch.Peak(), 1u << 20) << c.name;
    }
  }
}

TEST_F(DetailPolygons, TheArchiveFormKeepsBothPolygonsAndTheTriangles) {
  DetailPolygon polygon;
  Points(polygon, {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}});
  polygon.mSecondPolygon.mRecordUndo = false;
  // One point here against three in the first polygon, so mixing the two up would show in the
  // counts.
  polygon.mSecondPolygon.AddPoint(1, 2, 3, false);
  polygon.mRotation = 33.0f;
  polygon.Rebuild();
  const std::u16string path = testsupport::U16((dir_ / "save.bin").string());
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(path.c_str(), "Z", 1, BLFM_WRITE));
    // Writer and reader are given the same version before the polygon is passed through, since the
    // version decides which fields are expected.
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(polygon.SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  DetailPolygon read;
  ground_.traces = 0;
  ASSERT_TRUE(read.SerializeFrom(in));
  EXPECT_EQ(ground_.traces, 0);
  EXPECT_EQ(read.mPolygon.GetPointCount(), 3);
  EXPECT_EQ(read.mSecondPolygon.GetPointCount(), 1);
  EXPECT_FLOAT_EQ(read.mRotation, 33.0f);
  // Stops the test on a difference, because the comparison below reads this many bytes from both
  // arrays.
  ASSERT_EQ(read.mTriangles.size(), polygon.mTriangles.size());
  EXPECT_EQ(std::memcmp(read.mTriangles.data(), polygon.mTriangles.data(),
                        polygon.mTriangles.size() * sizeof(DetailPolygonTriangle)),
            0);
}

}  // namespace
