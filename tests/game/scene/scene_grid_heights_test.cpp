// The vertex lattice: lazy tracing through the ray caster, bilinear heights with extrapolation
// below the low edge, object floors (bridge decks) in the ground height, virtual floors, the
// liquid raise and the water marks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid_test_support.h"

namespace {

using gridtest::Corner;
using gridtest::FakeRayCaster;
using gridtest::Square;
using gridtest::TestActor;

// A tilted plane: every bilinear interpolation and extrapolation of it is exact.
float Plane(float x, float y) { return 0.01f * x + 0.02f * y + 5.0f; }

class GridHeights : public ::testing::Test {
 protected:
  void SetUp() override { grid_.SetRayCaster(&caster_); }

  FakeRayCaster caster_{[](float x, float y) { return Plane(x, y); }};
  SceneGrid grid_;
};

TEST_F(GridHeights, VerticesAreTracedOnFirstUseOnly) {
  const float x = Corner(100) + 32.0f;
  const float y = Corner(50) + 96.0f;
  EXPECT_NEAR(grid_.GetTerrainHeight(x, y), Plane(x, y), 1e-3f);
  EXPECT_EQ(caster_.casts, 4);
  EXPECT_EQ(caster_.lastFrom.z, 32000.0f);
  EXPECT_EQ(caster_.lastTo.z, -32000.0f);
  EXPECT_EQ(caster_.lastFrom.x, caster_.lastTo.x);
  EXPECT_NEAR(grid_.GetTerrainHeight(x + 10.0f, y), Plane(x + 10.0f, y), 1e-3f);
  EXPECT_EQ(caster_.casts, 4);
  // Exactly on a vertex: that vertex's height.
  EXPECT_EQ(grid_.GetTerrainHeight(Corner(100), Corner(50)), Plane(Corner(100), Corner(50)));
  // The normal is normalised from the hit and read from the lower-left vertex.
  const float* n = grid_.GetTerrainNormal(x, y);
  EXPECT_EQ(n[2], 1.0f);
  EXPECT_EQ(n[3], 1.0f);

  // Invalidation makes the next query trace again.
  caster_.heightAt = [](float, float) { return 42.0f; };
  EXPECT_TRUE(grid_.InvalidateVertices(x, y, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(grid_.GetTerrainHeight(x, y), 42.0f);
  EXPECT_FALSE(grid_.InvalidateVertices(30000.0f, y, 0.0f, 1.0f));
}

TEST_F(GridHeights, OutsideTheGridAnswersFixedValuesWithoutTracing) {
  struct Case {
    float x, y;
  };
  for (const Case& c : {Case{16384.0f, 0.0f}, Case{-16513.0f, 0.0f}, Case{0.0f, 20000.0f}, Case{-1e30f, 0.0f}}) {
    EXPECT_EQ(grid_.GetTerrainHeight(c.x, c.y), -780.0f) << c.x << "," << c.y;
    EXPECT_EQ(grid_.GetVirtualFloorHeight(c.x, c.y), -780.0f);
    EXPECT_EQ(grid_.GetVertexMarks(c.x, c.y), 0);
    const float* n = grid_.GetTerrainNormal(c.x, c.y);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
    EXPECT_EQ(n[3], 1.0f);
  }
  EXPECT_EQ(caster_.casts, 0);
}

TEST_F(GridHeights, LastColumnAndExtrapolationBelowTheLowEdge) {
  // The last column of cells uses vertex column 256.
  EXPECT_NEAR(grid_.GetTerrainHeight(16300.0f, 0.0f), Plane(16300.0f, 0.0f), 1e-2f);
  EXPECT_EQ(caster_.lastFrom.x, 16384.0f);
  // x = -16400 is column 0 with fraction -0.125: the plane is extended past vertex column 0.
  EXPECT_NEAR(grid_.GetTerrainHeight(-16400.0f, 0.0f), Plane(-16400.0f, 0.0f), 1e-2f);
  // Tracing everything reaches both ends of the lattice.
  caster_.casts = 0;
  grid_.UpdateAllVertices();
  EXPECT_EQ(caster_.casts, 257 * 257);
  EXPECT_EQ(grid_.GetVertex(256, 256).terrainHeight, Plane(16384.0f, 16384.0f));
  EXPECT_FALSE(grid_.UpdateVertices(257, 0, 300, 5));
  EXPECT_TRUE(grid_.UpdateVerticesAround(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(GridHeights, ARayThatHitsNothingLeavesHeightZero) {
  caster_.heightAt = nullptr;
  EXPECT_EQ(grid_.GetTerrainHeight(10.0f, 10.0f), 0.0f);
  EXPECT_EQ(grid_.GetTerrainNormal(10.0f, 10.0f)[2], 0.0f);
  SceneGrid noCaster;
  EXPECT_EQ(noCaster.GetTerrainHeight(10.0f, 10.0f), 0.0f);
}

// A level square deck from (x0, y0) to (x1, y1) at height z as two counter-clockwise triangles,
// placed by the identity.
FloorMesh Deck(float x0, float y0, float x1, float y1, float z) {
  FloorMesh mesh;
  mesh.vertices = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

std::unique_ptr<TestActor> FloorObject(uint32_t kind, const FloorMesh& mesh, bool floors = true) {
  eng::Vec3 lo = mesh.vertices.front(), hi = mesh.vertices.front();
  for (const eng::Vec3& v : mesh.vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  auto actor = std::make_unique<TestActor>(kind, lo, hi);
  actor->mesh = mesh;
  actor->floors = floors;
  return actor;
}

TEST_F(GridHeights, BridgeDeckCountsOnlyAtOrBelowThePoint) {
  caster_.heightAt = [](float, float) { return 0.0f; };
  auto bridge = FloorObject(AK_OBJECT, Deck(0.0f, 0.0f, 500.0f, 200.0f, 100.0f));
  grid_.AddObject(bridge.get());
  struct Case {
    eng::Vec3 p;
    float ground;
  };
  const Case cases[] = {
      {{250.0f, 100.0f, 50.0f}, 0.0f},     // under the deck: the terrain
      {{250.0f, 100.0f, 100.0f}, 100.0f},  // on it
      {{250.0f, 100.0f, 400.0f}, 100.0f},  // above it
      {{450.0f, -2.0f, 400.0f}, 100.0f},   // 2 units outside the modelled edge: grown triangle
      {{450.0f, -4.0f, 400.0f}, 0.0f},     // beyond the growth
      {{600.0f, 100.0f, 400.0f}, 0.0f},    // beside the bridge
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(grid_.GetGroundHeight(c.p), c.ground) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
  // The top ground height ignores floors; the terrain height too.
  EXPECT_FLOAT_EQ(grid_.GetTopGroundHeight({250.0f, 100.0f, 400.0f}), 0.0f);

  // A second, higher deck over the same bucket: the higher floor below the point wins.
  auto upper = FloorObject(AK_OPEN_HOUSE, Deck(200.0f, 50.0f, 300.0f, 150.0f, 150.0f), false);
  grid_.AddObject(upper.get());
  EXPECT_FLOAT_EQ(grid_.GetGroundHeight({250.0f, 100.0f, 400.0f}), 150.0f);
  EXPECT_FLOAT_EQ(grid_.GetGroundHeight({250.0f, 100.0f, 120.0f}), 100.0f);

  // Removing the objects removes their floors.
  grid_.RemoveObject(upper.get(), true);
  grid_.RemoveObject(bridge.get(), true);
  EXPECT_FLOAT_EQ(grid_.GetGroundHeight({250.0f, 100.0f, 400.0f}), 0.0f);
  EXPECT_EQ(grid_.GetFloors().GetObjectCount(), 0);
}

TEST_F(GridHeights, WhichObjectsAndFacesGiveFloors) {
  // Slope k: z rises by k per unit of y; the face's normal z is 1 / sqrt(1 + k^2).
  struct Case {
    uint32_t kind;
    bool floors;  // the prototype asks for floors
    float slope;
    bool expectFloor;
  };
  const Case cases[] = {
      {AK_OBJECT, true, 0.0f, true},       // level
      {AK_OBJECT, true, 0.4843f, true},    // normal z 0.9
      {AK_OBJECT, true, 1.0202f, false},   // normal z 0.7: too steep
      {AK_OBJECT, false, 0.0f, false},     // the prototype gives no floors
      {AK_OPEN_HOUSE, false, 0.0f, true},  // open houses always do
      {AK_HOUSE, true, 0.0f, false},       // houses, vehicles and persons never
      {AK_VEHICLE, true, 0.0f, false},
  };
  for (const Case& c : cases) {
    FloorMesh mesh;
    mesh.vertices = {{1000.0f, 1000.0f, 0.0f}, {1100.0f, 1000.0f, 0.0f}, {1000.0f, 1100.0f, 100.0f * c.slope}};
    mesh.indices = {0, 1, 2};
    auto object = FloorObject(c.kind, mesh, c.floors);
    grid_.AddObject(object.get());
    const float h = grid_.GetFloors().GetFloorHeightBelow({1020.0f, 1020.0f, 1000.0f});
    EXPECT_EQ(h != FloorGrid::kNoFloor, c.expectFloor) << c.kind << " slope " << c.slope;
    grid_.RemoveObject(object.get(), true);
  }
}

TEST(FloorGrid, RegisteringTwiceKeepsOneSetAndBucketsFollowTheTriangles) {
  FloorGrid floors;
  gridtest::TestActor deck(AK_OBJECT, {}, {});
  deck.mesh = Deck(-10.0f, -10.0f, 300.0f, 10.0f, 5.0f);
  floors.AddObject(&deck);
  const size_t inBucket = floors.GetBucket(FloorGrid::GetBucketIndex(0.0f, 0.0f)).size();
  EXPECT_EQ(inBucket, 2u);
  floors.AddObject(&deck);
  EXPECT_EQ(floors.GetBucket(FloorGrid::GetBucketIndex(0.0f, 0.0f)).size(), inBucket);
  // The deck reaches over x = 300 into the third bucket column from 0, and to -12.5 below.
  EXPECT_EQ(floors.GetBucket(FloorGrid::GetBucketIndex(260.0f, 0.0f)).size(), 2u);
  EXPECT_EQ(floors.GetBucket(FloorGrid::GetBucketIndex(-12.0f, -12.0f)).size(), 2u);
  EXPECT_TRUE(floors.GetBucket(FloorGrid::GetBucketIndex(400.0f, 0.0f)).empty());
  floors.RemoveObject(&deck);
  floors.RemoveObject(&deck);
  EXPECT_TRUE(floors.GetBucket(FloorGrid::GetBucketIndex(0.0f, 0.0f)).empty());

  // Bucket indices shift toward minus infinity and are clamped to 0..256.
  EXPECT_EQ(FloorGrid::GetBucketCoord(-1.0f), 127);
  EXPECT_EQ(FloorGrid::GetBucketCoord(0.0f), 128);
  EXPECT_EQ(FloorGrid::GetBucketCoord(-20000.0f), 0);
  EXPECT_EQ(FloorGrid::GetBucketCoord(16384.0f), 256);
  EXPECT_EQ(FloorGrid::GetBucketCoord(1e38f), 256);
}

TEST(FloorGrid, BrokenIndicesAreSkipped) {
  gridtest::TestActor broken(AK_OBJECT, {}, {});
  FloorMesh mesh = Deck(0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
  mesh.indices.push_back(0);
  mesh.indices.push_back(1);
  mesh.indices.push_back(99);
  broken.mesh = mesh;
  std::vector<std::unique_ptr<FloorTriangle>> list;
  FloorGrid::CollectModelFloors(&broken, list);
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(GridHeights, VirtualFloorRampsUpFromThePolygonEdge) {
  caster_.heightAt = [](float, float) { return 0.0f; };
  zq_smooth_Camfloor_dist.SetFloat(1000.0f);
  TestActor floor(AK_VIRTUAL_OBJECT, {}, {});
  // The left edge lies 250 units before vertex column 100; the others are far away.
  floor.SetPolygon(Square(Corner(100) - 250.0f, Corner(80), Corner(140), Corner(150), 20.0f));
  VirtualTerrainValues values;
  values.virtualFloor = 1.0f;
  values.height = 512.0f;
  values.footprints = true;
  values.dustEffects = true;
  floor.terrain = values;
  grid_.AddObject(&floor);

  EXPECT_FLOAT_EQ(grid_.GetVertex(100, 115).virtualFloorHeight, 20.0f + 128.0f);   // 250 inside
  EXPECT_FLOAT_EQ(grid_.GetVertex(110, 115).virtualFloorHeight, 20.0f + 512.0f);   // 1530 inside
  EXPECT_FLOAT_EQ(grid_.GetVirtualFloorHeight(Corner(100), Corner(115)), 148.0f);
  EXPECT_FLOAT_EQ(grid_.GetTopGroundHeight({Corner(110), Corner(115), 0.0f}), 532.0f);
  EXPECT_FLOAT_EQ(grid_.GetVertex(99, 115).virtualFloorHeight, 20.0f + 512.0f * 122.0f / 1000.0f);
  EXPECT_EQ(grid_.GetVertex(98, 115).virtualFloorHeight, SceneGrid::kNoVirtualFloor);  // outside
  EXPECT_EQ(grid_.GetVertexMarks(Corner(100) + 1.0f, Corner(115) + 1.0f) & (GV_FOOTPRINT | GV_DUST),
            GV_FOOTPRINT | GV_DUST);

  grid_.RemoveObject(&floor, true);
  EXPECT_EQ(grid_.GetVertex(100, 115).virtualFloorHeight, SceneGrid::kNoVirtualFloor);
  EXPECT_EQ(grid_.GetVertexMarks(Corner(100) + 1.0f, Corner(115) + 1.0f) & (GV_FOOTPRINT | GV_DUST), 0);
}

TEST_F(GridHeights, LiquidRaisesTheTerrainUntilItIsRemoved) {
  caster_.heightAt = [](float, float) { return 0.0f; };
  grid_.UpdateAllVertices();
  TestActor lake(AK_LIQUID, {}, {});
  lake.SetPolygon(Square(Corner(10) - 1.0f, Corner(10) - 1.0f, Corner(12) + 1.0f, Corner(12) + 1.0f, 50.0f));
  lake.raisesTerrain = true;
  grid_.AddObject(&lake);
  EXPECT_FLOAT_EQ(grid_.GetTerrainHeight(Corner(11), Corner(11)), 60.0f);
  EXPECT_FLOAT_EQ(grid_.GetTerrainHeight(Corner(14), Corner(14)), 0.0f);
  const int before = caster_.casts;
  grid_.RemoveObject(&lake, true);
  EXPECT_EQ(caster_.casts - before, 9);  // the vertex of each of the 3 x 3 cells that listed it
  EXPECT_FLOAT_EQ(grid_.GetTerrainHeight(Corner(11), Corner(11)), 0.0f);
}

TEST_F(GridHeights, WaterMarksAndWaterClassification) {
  TestActor river(AK_VIRTUAL_OBJECT, {}, {});
  river.SetPolygon(Square(Corner(20) - 1.0f, Corner(20) - 1.0f, Corner(30) - 1.0f, Corner(30) - 1.0f, 0.0f));
  river.SetBox(river.GetBoxMin() + eng::Vec3{0, 0, -100.0f}, river.GetBoxMax() + eng::Vec3{0, 0, 10.0f});
  VirtualTerrainValues water;
  water.boat = 1.0f;
  river.terrain = water;
  grid_.AddObject(&river);
  grid_.MarkWaterAreas();

  EXPECT_EQ(grid_.ClassifyWaterArea(Corner(25), Corner(25), 100.0f), 1);   // all water
  EXPECT_EQ(grid_.ClassifyWaterArea(Corner(50), Corner(50), 100.0f), 0);   // dry
  EXPECT_EQ(grid_.ClassifyWaterArea(Corner(20), Corner(25), 200.0f), 2);   // the bank
  EXPECT_EQ(grid_.ClassifyWaterArea(-30000.0f, -30000.0f, 0.0f), 0);       // edge cell, clamped

  // A crowded cell answers 2 even without water.
  TestActor a(AK_PERSON, {Corner(60) + 1, Corner(60) + 1, 0}, {Corner(60) + 5, Corner(60) + 5, 1});
  TestActor b(AK_PERSON, {Corner(60) + 1, Corner(60) + 1, 0}, {Corner(60) + 5, Corner(60) + 5, 1});
  grid_.AddObject(&a);
  grid_.AddObject(&b);
  EXPECT_EQ(grid_.ClassifyWaterArea(Corner(60) + 3, Corner(60) + 3, 0.0f), 2);

  const float x = Corner(25) + 10.0f;
  EXPECT_TRUE(grid_.IsInVirtualObjectArea(x, x, 0.0f, false));
  EXPECT_FALSE(grid_.IsInVirtualObjectArea(x, x, 50.0f, false));
  EXPECT_TRUE(grid_.IsInVirtualObjectArea(x, x, 50.0f, true));
  EXPECT_FALSE(grid_.IsInVirtualObjectArea(Corner(50), Corner(50), 0.0f, true));
  EXPECT_FALSE(grid_.mResultsInUse);

  // A dry-land virtual object does not mark water; a rebuild drops marks of removed water.
  grid_.RemoveObject(&river, true);
  grid_.RebuildWaterAreas();
  EXPECT_EQ(grid_.ClassifyWaterArea(Corner(25), Corner(25), 100.0f), 0);
}

}  // namespace

namespace {

TEST(FloorTriangles, PlacementWindingAndPlane) {
  // A level triangle in model space, turned a quarter round z and lifted to (1000, 2000, 50).
  gridtest::TestActor object(AK_OBJECT, {}, {});
  FloorMesh mesh;
  mesh.vertices = {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
  mesh.indices = {0, 1, 2};
  mesh.rotation = eng::Mat3::FromColumns({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  mesh.position = {1000.0f, 2000.0f, 50.0f};
  object.mesh = mesh;
  std::vector<std::unique_ptr<FloorTriangle>> list;
  FloorGrid::CollectModelFloors(&object, list);
  ASSERT_EQ(list.size(), 1u);
  const FloorTriangle& t = *list[0];
  // Model x runs along world y now; the right-angle corner moved out by 2.5 on both axes.
  EXPECT_NEAR(t.corners[0].x, 1002.5f, 1e-3f);
  EXPECT_NEAR(t.corners[0].y, 1997.5f, 1e-3f);
  EXPECT_NEAR(t.corners[1].y, 2100.0f + 2.5f * (1.0f + 0.70710678f), 1e-3f);
  EXPECT_EQ(t.corners[0].w, 1.0f);
  EXPECT_TRUE(t.Contains(990.0f, 2010.0f));
  EXPECT_FALSE(t.Contains(1010.0f, 2010.0f));
  EXPECT_FLOAT_EQ(t.GetHeightAt(990.0f, 2010.0f), 50.0f);

  // A sloped triangle's plane, and a clockwise one that holds only points on all its edges.
  FloorTriangle slope;
  slope.corners = {eng::Vec4{0, 0, 0, 1}, eng::Vec4{10, 0, 0, 1}, eng::Vec4{0, 10, 5, 1}};
  EXPECT_FLOAT_EQ(slope.GetHeightAt(2.0f, 4.0f), 2.0f);
  EXPECT_TRUE(slope.Contains(0.0f, 0.0f));  // a corner counts as inside
  FloorTriangle clockwise;
  clockwise.corners = {slope.corners[0], slope.corners[2], slope.corners[1]};
  EXPECT_FALSE(clockwise.Contains(2.0f, 2.0f));
  EXPECT_TRUE(IsLeftOfEdge(0, 0, 10, 0, 5, 0));   // on the edge
  EXPECT_TRUE(IsLeftOfEdge(0, 0, 10, 0, 5, 1));
  EXPECT_FALSE(IsLeftOfEdge(0, 0, 10, 0, 5, -1));
}

}  // namespace
