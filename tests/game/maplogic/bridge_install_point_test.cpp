// Bridge install points: ends and editing, approach points, the area test through the route
// finder, the barricades in a game, the ground marker over a river zone, and the stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "baselib/archive.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/virtual_object.h"
#include "game/scene/actor_classes.h"
#include "game/scene/polygon.h"
#include "tests/game/maplogic/maplogic_test_support.h"

namespace {

using maplogictest::Bytes;

// An actor whose 2D radius is 100 (half extents 60 and 80).
class Comer : public Actor {
 public:
  Comer() : Actor(AK_VEHICLE) { SetBox({-60, -80, 0}, {60, 80, 100}); }
};

class BridgeTest : public maplogictest::MapLogicFixture {
 protected:
  void SetUp() override {
    MapLogicFixture::SetUp();
    BridgeInstallPoint::RegisterClass();
    editor_.exists = true;
  }
  void TearDown() override {
    MapLogicFixture::TearDown();
    RegisterActorClass(AK_BRIDGE_INSTALL_POINT, nullptr);
  }
  // A point in the scene over a box of half extents (hx, hy, hz) at the centre, turned by the
  // angle in degrees.
  BridgeInstallPoint* Add(const eng::Vec3& extents, const eng::Vec3& centre, float degrees = 0.0f) {
    auto* point = static_cast<BridgeInstallPoint*>(
        scene_->AddActor(MakeActorOfKind(AK_BRIDGE_INSTALL_POINT, false), false));
    if (point == nullptr) return nullptr;
    point->SetArea(OrientedBox(extents, centre, eng::RotationZ(degrees * std::numbers::pi_v<float> / 180.0f)));
    return point;
  }
  // A water zone (the route finder's river) over the rectangle.
  VirtualObject* River(float x0, float y0, float x1, float y1) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    if (zone == nullptr) return nullptr;
    zone->AddTerrainClass(BLString("Water"));
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, 0}, eng::Vec3{x1, y0, 0}, eng::Vec3{x1, y1, 0}, eng::Vec3{x0, y1, 0}})
      zone->mPolygon->AddPoint(p, false);
    zone->Refresh();
    return zone;
  }
  static eng::Vec3 Local(const BridgeInstallPoint& point, const eng::Vec4& world) {
    return point.mArea.ToLocal({world.x, world.y, world.z});
  }
};

TEST_F(BridgeTest, EndsFollowTheBoxThroughTheEditorOperations) {
  BridgeInstallPoint* point = Add({300, 100, 20}, {1000, 2000, 50});
  ASSERT_NE(point, nullptr);
  EXPECT_FLOAT_EQ(point->mEndA.x, 1350.0f);
  EXPECT_FLOAT_EQ(point->mEndA.y, 2400.0f);
  EXPECT_FLOAT_EQ(point->mEndB.x, 650.0f);
  EXPECT_FLOAT_EQ(point->mEndA.w, 1.0f);
  point->Lengthen(-1000.0f);
  EXPECT_FLOAT_EQ(point->mArea.GetExtents().x, 1.0f);
  EXPECT_FLOAT_EQ(point->mEndA.x, 1051.0f);
  point->Move({10, 0, 0});
  EXPECT_FLOAT_EQ(point->mEndA.x, 1061.0f);
  point->Lengthen(99.0f);
  point->Rotate(90.0f);  // the box's x axis now points along world +y
  EXPECT_NEAR(point->mEndA.x, 1010.0f - 400.0f, 1e-2f);
  EXPECT_NEAR(point->mEndA.y, 2000.0f + 150.0f, 1e-2f);
  EXPECT_FLOAT_EQ(BridgeInstallPoint::GetBridgeHeight(), 39.0f);
  // The grid finds the point by its box.
  EXPECT_TRUE(scene_->mGrid.FindObjects(1010, 2000, 50, 10, AK_BRIDGE_INSTALL_POINT));
}

TEST_F(BridgeTest, ApproachPointsLieOnTheBoxAxisBeyondTheEnds) {
  BridgeInstallPoint* point = Add({300, 100, 20}, {500, -200, 0}, 30.0f);
  ASSERT_NE(point, nullptr);
  Comer comer;
  struct Case {
    int type;
    const Actor* other;
    bool editor;
    float x;  // local, along the box
    float y;
  } cases[] = {
      {35, &comer, true, 300 + 50 + 105, 0},    {32, &comer, true, -(300 + 50 + 105), 0},
      {23, &comer, true, 300 + 50 + 105, 400},  {35, nullptr, true, 300 + 50 + 200, 0},
      {35, nullptr, false, 300 + 50, 0},        {32, nullptr, false, -(300 + 50), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    editor_.exists = c.editor;
    eng::Vec4 out, direction;
    point->GetApproachPoint(out, c.other, c.type, &direction);
    const eng::Vec3 local = Local(*point, out);
    EXPECT_NEAR(local.x, c.x, 1e-2f);
    EXPECT_NEAR(local.y, c.y, 1e-2f);
    EXPECT_FLOAT_EQ(out.w, 1.0f);
    EXPECT_NEAR(direction.x, std::cos(std::numbers::pi_v<float> / 6.0f), 1e-5f);
  }
  // Other types are the actor's.
  eng::Vec4 base, mine;
  point->Actor::GetApproachPoint(base, &comer, 14, nullptr);
  point->GetApproachPoint(mine, &comer, 14, nullptr);
  EXPECT_EQ(Local(*point, base), Local(*point, mine));
}

TEST_F(BridgeTest, AreaTestAsksTheRouteFinderWithTheWidenedBox) {
  BridgeInstallPoint* point = Add({300, 100, 20}, {500, -200, 40}, 90.0f);
  ASSERT_NE(point, nullptr);
  EXPECT_TRUE(point->IsAreaFree());
  ASSERT_EQ(routeFinder_.questions.size(), 1u);
  const auto& q = routeFinder_.questions[0];
  EXPECT_FLOAT_EQ(q.halfExtents.x, 300.0f);
  EXPECT_FLOAT_EQ(q.halfExtents.y, 130.0f + 325.0f);
  EXPECT_FLOAT_EQ(q.halfExtents.z, 40.0f);
  // Centre c + R·(0, 325, −hz): with the box turned by 90°, local +y is world −x.
  EXPECT_NEAR(q.centre.x, 500.0f - 325.0f, 1e-3f);
  EXPECT_NEAR(q.centre.y, -200.0f, 1e-3f);
  EXPECT_NEAR(q.centre.z, 20.0f, 1e-3f);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(q.rotation.m[k], point->mArea.GetRotation().m[k]) << k;
  EXPECT_EQ(q.column, 10);
  EXPECT_EQ(q.flags, 8);
  routeFinder_.blocked = true;
  EXPECT_FALSE(point->IsAreaFree());
}

TEST_F(BridgeTest, BarricadesOnlyInAGameAndBeforeTheBridgeLies) {
  BridgeInstallPoint* point = Add({300, 100, 20}, {1000, 1000, 300});
  ASSERT_NE(point, nullptr);
  point->SetBarricadesActive(true);  // the editor: nothing is made
  EXPECT_TRUE(point->mBarricadesActive);
  EXPECT_EQ(point->mAreaBarricade, nullptr);
  EXPECT_EQ(scene_->mVirtualObjects.GetCount(), 0);

  editor_.exists = false;  // a game (the scene deletes what it removes)
  point->SetBarricadesActive(true);
  ASSERT_NE(point->mAreaBarricade, nullptr);
  ASSERT_NE(point->mApproachBarricade, nullptr);
  EXPECT_EQ(point->mAreaBarricade->GetTerrainClass().GetName(), BLString("Barricade"));
  // The area barricade: 1.3 × hy to each side, 256 below the centre, then the box's −hz.
  const Polygon& area = *point->mAreaBarricade->mPolygon;
  ASSERT_EQ(area.GetPointCount(), 4);
  EXPECT_EQ(area.GetPoint(0)->Position(), (eng::Vec3{700, 870, 24}));
  EXPECT_EQ(area.GetPoint(2)->Position(), (eng::Vec3{1300, 1130, 24}));
  const Polygon& approach = *point->mApproachBarricade->mPolygon;
  ASSERT_EQ(approach.GetPointCount(), 4);
  EXPECT_EQ(approach.GetPoint(0)->Position(), (eng::Vec3{1300, 1130, 24}));
  EXPECT_EQ(approach.GetPoint(1)->Position(), (eng::Vec3{700, 1130, 24}));
  EXPECT_EQ(approach.GetPoint(2)->Position(), (eng::Vec3{700, 1780, 24}));
  EXPECT_EQ(approach.GetPoint(3)->Position(), (eng::Vec3{1300, 1780, 24}));

  // Off: only the approach barricade leaves the scene.
  const int32_t areaId = point->mAreaBarricade->GetId();
  const int32_t approachId = point->mApproachBarricade->GetId();
  point->SetBarricadesActive(false);
  EXPECT_EQ(point->mApproachBarricade, nullptr);
  EXPECT_EQ(scene_->FindVirtualObject(approachId), nullptr);
  EXPECT_NE(scene_->FindVirtualObject(areaId), nullptr);
  EXPECT_EQ(point->mAreaBarricade, scene_->FindVirtualObject(areaId));

  // Installed: the area barricade is forgotten but stays, and nothing new is made.
  point->MarkBridgeInstalled();
  EXPECT_TRUE(point->mInstalled);
  EXPECT_EQ(point->mAreaBarricade, nullptr);
  EXPECT_NE(scene_->FindVirtualObject(areaId), nullptr);
  point->SetBarricadesActive(true);
  EXPECT_EQ(point->mAreaBarricade, nullptr);
  EXPECT_EQ(scene_->mVirtualObjects.GetCount(), 1);
}

TEST_F(BridgeTest, MarkerShowsTheRiverOnTheCircleAndTheChordAcrossIt) {
  // End A at the origin.
  BridgeInstallPoint* point = Add({300, 100, 20}, {-350, -400, 0});
  ASSERT_NE(point, nullptr);
  ASSERT_FLOAT_EQ(point->mEndA.x, 0.0f);
  ASSERT_FLOAT_EQ(point->mEndA.y, 0.0f);
  // No zone on the circle: nothing is built.
  point->UpdateMarker(true, false);
  EXPECT_TRUE(point->mMarkerShown);
  EXPECT_FALSE(point->HasMarker());
  // Full: every tenth degree from 0 to 360.
  point->UpdateMarker(true, true);
  ASSERT_TRUE(point->HasMarker());
  EXPECT_EQ(point->GetMarkerPoints().size(), 37u);
  EXPECT_EQ(point->GetMarkerMesh()->GetVertexCount(), 37 * 6);
  point->UpdateMarker(false, true);
  EXPECT_FALSE(point->HasMarker());

  // A river east of x = 127. The grid knows water by the lower-left corners of its cells of 128,
  // so the circle of radius 200 counts as in it where x reaches 128: from −50° to 50°.
  ASSERT_NE(River(127, -1000, 2000, 1000), nullptr);
  scene_->mGrid.RebuildWaterAreas();
  point->UpdateMarker(true, false);
  ASSERT_TRUE(point->HasMarker());
  const auto& points = point->GetMarkerPoints();
  ASSERT_EQ(points.size(), 12u + 17u);
  for (size_t i = 0; i < 12; ++i) EXPECT_GE(points[i].x, 128.0f) << i;
  // The chord from 310° to 50°, first at 0.01 of the way, last at 0.97.
  const float r = point->mMarkerRadius;
  const auto at = [r](float degrees) {
    const float a = degrees * 2.0f * std::numbers::pi_v<float> / 360.0f;
    return eng::Vec3{r * std::cos(a), r * std::sin(a), 0.0f};
  };
  const eng::Vec3 from = at(310.0f), to = at(50.0f);
  EXPECT_NEAR(points[12].y, from.y + (to.y - from.y) * 0.01f, 1e-2f);
  EXPECT_NEAR(points.back().y, from.y + (to.y - from.y) * 0.97f, 1e-2f);
  EXPECT_NEAR(points.back().x, from.x, 1e-2f);
  // Each square is 120 wide, 50 above the flat ground.
  const auto* vertices = point->GetMarkerMesh()->GetVertexBytes();
  ASSERT_NE(vertices, nullptr);
  float corner[3];
  std::memcpy(corner, vertices, sizeof(corner));
  EXPECT_FLOAT_EQ(corner[0], points[0].x - 60.0f);
  EXPECT_FLOAT_EQ(corner[2], 50.0f);
  // The same flags again change nothing.
  const auto* mesh = point->GetMarkerMesh().get();
  point->UpdateMarker(true, false);
  EXPECT_EQ(point->GetMarkerMesh().get(), mesh);
}

TEST_F(BridgeTest, MapRecordVersionsAndRefusal) {
  BridgeInstallPoint* point = Add({300, 100, 20}, {1000, 2000, 50});
  ASSERT_NE(point, nullptr);
  point->mMarkerRadius = 350.0f;
  point->mAreaIdA = 3;
  point->mAreaIdB = 4;
  ASSERT_TRUE(Write(*point, "bridge.bin"));
  const std::string full = FileBytes("bridge.bin");
  ASSERT_EQ(full.substr(0, 4), Bytes().U32(258).Text());
  struct Case {
    uint32_t version;
    size_t cut;
    float radius;
    uint8_t idA;
  } cases[] = {{258, 0, 350.0f, 3}, {257, 2, 350.0f, 0}, {256, 6, 200.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Store("old.bin", Bytes().U32(c.version).Raw(full.substr(4, full.size() - 4 - c.cut)).Text());
    BridgeInstallPoint copy;
    ASSERT_TRUE(Read(copy, "old.bin"));
    EXPECT_FLOAT_EQ(copy.mMarkerRadius, c.radius);
    EXPECT_EQ(copy.mAreaIdA, c.idA);
    EXPECT_FLOAT_EQ(copy.mEndA.x, 1350.0f);
    EXPECT_FLOAT_EQ(copy.mArea.GetExtents().y, 100.0f);
  }
  EXPECT_EQ(editor_.readBridges.size(), 3u);
  Store("new.bin", Bytes().U32(259).Raw(full.substr(4)).Text());
  BridgeInstallPoint refused;
  EXPECT_FALSE(Read(refused, "new.bin"));
  EXPECT_TRUE(Printed("?Invalid EBridgeInstallPoint version"));
  // A record cut inside the box fails.
  Store("cut.bin", full.substr(0, full.size() - 30));
  BridgeInstallPoint cut;
  EXPECT_FALSE(Read(cut, "cut.bin"));
}

TEST_F(BridgeTest, ArchiveResolvesTheBarricadesByIdentifier) {
  editor_.exists = false;
  BridgeInstallPoint* point = Add({300, 100, 20}, {1000, 2000, 50});
  ASSERT_NE(point, nullptr);
  point->SetBarricadesActive(true);
  ASSERT_NE(point->mApproachBarricade, nullptr);
  point->mOccupied = true;
  point->mAreaIdB = 9;
  point->mMarkerRadius = 250.0f;
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(point->SerializeTo(out)); });
  BridgeInstallPoint copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.mAreaBarricade, point->mAreaBarricade);
  EXPECT_EQ(copy.mApproachBarricade, point->mApproachBarricade);
  EXPECT_TRUE(copy.mOccupied);
  EXPECT_TRUE(copy.mBarricadesActive);
  EXPECT_EQ(copy.mAreaIdB, 9);
  EXPECT_FLOAT_EQ(copy.mMarkerRadius, 250.0f);
  EXPECT_FLOAT_EQ(copy.mEndB.x, point->mEndB.x);
  EXPECT_FLOAT_EQ(copy.mArea.GetCentre().y, 2000.0f);

  // Identifiers the scene no longer knows become null.
  in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(point->SerializeTo(out)); });
  scene_->RemoveActor(point->mApproachBarricade);
  scene_->RemoveActor(point->mAreaBarricade);
  point->mAreaBarricade = point->mApproachBarricade = nullptr;
  BridgeInstallPoint lost;
  ASSERT_TRUE(lost.SerializeFrom(*in));
  EXPECT_EQ(lost.mAreaBarricade, nullptr);
  EXPECT_EQ(lost.mApproachBarricade, nullptr);
}

}  // namespace
