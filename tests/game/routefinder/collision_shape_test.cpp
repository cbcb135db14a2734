// The route finder's collision shapes: terrain classes by owner, kinds, stamps, box poses and
// outlines, point, segment and overlap tests, distances, merging, serials, saved forms and the
// debug drawing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "baselib/archive.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/routefinder/collision_shape.h"
#include "tests/game/geometry/geometry_test_support.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/router_scene.h"

namespace {

using eng::Vec3;
using routertest::RouterScene;

using routertest::ExpectNear;

// Reads a shape's terrain class back by name and by column value for faked actors of several
// kinds. Stages 1, 2 and 3 are to pick stageClasses 0, 1 and 2, and stage 0 is to end at the burnt
// class like stage 3. The vehicle types 303 and 411 expect a class that is not among the actor's
// stageClasses, so the shape must get it from elsewhere, whatever the stage.
TEST(CollisionShape, TerrainClassByOwnerKindAndModelStage) {
  RouterScene scene;
  const TerrainClass* n = scene.AddClass("Intact", 1.0f);
  const TerrainClass* hb = scene.AddClass("Half burnt", 0.5f);
  const TerrainClass* fb = scene.AddClass("Burnt", 0.25f);
  const TerrainClass* noLanding = scene.AddClass("No helicopter landing", 2.0f);
  const TerrainClass* water = scene.AddClass("Water", 3.0f);

  // No owner: empty name, every value 0.
  ECollisionBox lone({1, 1, 1}, {}, {}, {}, {}, -1, false);
  EXPECT_EQ(lone.GetTerrainClassName(), BLString(""));
  for (int c = 0; c < ECollisionObject::kColumnCount; ++c) EXPECT_EQ(lone.GetColumn(c), 0.0f);
  EXPECT_EQ(lone.GetKind(), ECollisionObject::kStatic);
  // A given class is taken as it is, owner or not.
  lone.SetTerrainClass(water);
  EXPECT_EQ(lone.GetTerrainClassName(), BLString("Water"));
  EXPECT_EQ(lone.GetColumn(TC_BOAT), 3.0f);

  struct Case {
    uint32_t kind;
    int stage;
    int vehicleType;
    // Null means that no class is expected, which must read like a shape without an owner: an
    // empty name and 0 in the column.
    const TerrainClass* want;
  } const cases[] = {
      {AK_HOUSE, 1, 0, n},           {AK_HOUSE, 2, 0, hb},   {AK_HOUSE, 3, 0, fb},       {AK_OBJECT, 0, 0, fb},
      {AK_PERSON, 1, 0, n},          {AK_OPEN_HOUSE, 2, 0, hb}, {AK_VEHICLE, 1, 102, n},
      {AK_VEHICLE, 1, 303, noLanding}, {AK_VEHICLE, 3, 411, noLanding}, {AK_STREET, 1, 0, nullptr},
  };
  // Counted up before use, so the ten cases take the identifiers 101 to 110 and stay clear of the
  // area added as 200 below.
  int id = 100;
  for (const Case& c : cases) {
    routertest::SceneActor& actor = scene.Add(++id, c.kind);
    // Each fact of the actor is set before MakeBox, so the result does not depend on whether the
    // box looks its owner up when built or when asked.
    actor.modelStage = c.stage;
    actor.vehicle.vehicleType = c.vehicleType;
    actor.stageClasses[0] = n;
    actor.stageClasses[1] = hb;
    actor.stageClasses[2] = fb;
    const ECollisionBox box = scene.MakeBox(id, {1, 1, 1});
    EXPECT_EQ(box.GetTerrainClassName(), c.want ? c.want->GetName() : BLString("")) << c.kind << "/" << c.stage;
    EXPECT_EQ(box.GetColumn(TC_CAR), c.want ? c.want->GetColumn(TC_CAR) : 0.0f);
  }
  // A virtual object's area takes the object's own class.
  scene.AddArea(200, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 5.0f, water);
  EXPECT_EQ(ECollisionVObject(200).GetTerrainClassName(), BLString("Water"));
}

TEST(CollisionShape, TerrainValueAndSameValues) {
  RouterScene scene;
  const TerrainClass* cls = scene.AddClass("Grass", 0.0f);
  // One column is made to differ from the rest, so 0.7 can only come back if the asking actor's
  // own column is used; AddClass hands out a const pointer, hence the cast.
  const_cast<TerrainClass*>(cls)->SetColumn(TC_CIVILIAN, 0.7f);
  scene.Add(1, AK_PERSON).column = TC_CIVILIAN;
  // Has the same column as the person, so the 0 expected for it further down can only be due to
  // its kind.
  scene.Add(2, AK_VIRTUAL_OBJECT).column = TC_CIVILIAN;
  ECollisionBox box({1, 1, 1}, {}, {}, {}, {}, -1, false);
  box.SetTerrainClass(cls);
  // The argument is the identifier of the actor that asks, not a column: actor 1 has TC_CIVILIAN,
  // and that column of Grass holds 0.7.
  EXPECT_FLOAT_EQ(box.GetTerrainValue(1), 0.7f);
  EXPECT_EQ(box.GetTerrainValue(2), 0.0f);   // not an object, house, vehicle or person
  EXPECT_EQ(box.GetTerrainValue(-1), 0.0f);
  ECollisionBox other({2, 2, 2}, {}, {}, {}, {}, -1, false);
  // The classless box has 0 where Grass has 0.7. Once both have Grass they count as the same
  // although their extents still differ, so size plays no part in the comparison.
  EXPECT_FALSE(box.SameTerrainValues(other));
  other.SetTerrainClass(cls);
  EXPECT_TRUE(box.SameTerrainValues(other));
}

// Covers two things a shape takes from outside and keeps: its kind, from the owner's kind and
// physics state, and its stamp, from the game's ticks. The tick count is changed before each
// stamping call, so the value read shows which call wrote it last.
TEST(CollisionShape, KindsAndStamps) {
  RouterScene scene;
  scene.Add(1, AK_VEHICLE);
  scene.Add(2, AK_VEHICLE).underPhysics = true;
  scene.Add(3, AK_PERSON);
  scene.Add(4, AK_HOUSE);
  EXPECT_EQ(scene.MakeBox(1, {1, 1, 1}).GetKind(), ECollisionObject::kUnit);
  EXPECT_EQ(scene.MakeBox(2, {1, 1, 1}).GetKind(), ECollisionObject::kUnitPhysics);
  EXPECT_EQ(scene.MakeBox(3, {1, 1, 1}).GetKind(), ECollisionObject::kUnit);
  EXPECT_EQ(scene.MakeBox(4, {1, 1, 1}).GetKind(), ECollisionObject::kStatic);
  // The last constructor argument overrides the owner: actor 1 is a vehicle and gave kUnit above,
  // yet a fixed box of it is static.
  EXPECT_EQ(ECollisionBox({1, 1, 1}, {}, {}, {}, {}, 1, true).GetKind(), ECollisionObject::kStatic);  // fixed
  scene.AddArea(5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1.0f);
  EXPECT_EQ(ECollisionVObject(5).GetKind(), ECollisionObject::kArea);
  // A unit whose body comes to rest changes kind on Refresh.
  ECollisionBox box = scene.MakeBox(2, {1, 1, 1});
  // The box was built while the body was under physics and holds that kind; changing the actor
  // alone does not reach it, which is why Refresh follows.
  scene.Actor(2).underPhysics = false;
  box.Refresh();
  EXPECT_EQ(box.GetKind(), ECollisionObject::kUnit);

  // Stamps: the game's tick count, 0 without a game; SetPoseFast leaves the stamp alone.
  EXPECT_EQ(box.GetStamp(), 0u);
  scene.gameExists = true;
  scene.ticks = 77;
  ECollisionBox stamped = scene.MakeBox(4, {1, 1, 1});
  EXPECT_EQ(stamped.GetStamp(), 77u);
  scene.ticks = 90;
  stamped.SetPoseFast({5, 0, 0}, {});
  EXPECT_EQ(stamped.GetStamp(), 77u);
  stamped.SetPose({5, 0, 0}, {}, false);
  EXPECT_EQ(stamped.GetStamp(), 90u);
  scene.ticks = 95;
  // Taking the class away counts as a change too and renews the stamp, from 90 to 95.
  stamped.SetTerrainClass(nullptr);
  EXPECT_EQ(stamped.GetStamp(), 95u);
}

// Poses the same box under four owners, of which the person and the vehicle of type 303 count as
// small while the house and the vehicle of type 9 do not. A small box follows its owner's position
// but not its turning; the others follow both.
TEST(CollisionShape, PosesOfSmallAndTurningBoxes) {
  RouterScene scene;
  const eng::Mat3 start = eng::RotationZ(0.4f);
  scene.Add(1, AK_PERSON, {10, 20, 0}, start);
  scene.Add(2, AK_HOUSE, {10, 20, 0}, start);
  scene.Add(3, AK_VEHICLE, {10, 20, 0}, start).vehicle.vehicleType = 303;
  scene.Add(4, AK_VEHICLE, {10, 20, 0}, start).vehicle.vehicleType = 9;
  const Vec3 offset{2, 0, 1};
  for (int32_t id : {1, 2, 3, 4}) {
    // Small units keep their box unturned in their own frame.
    const bool small = id == 1 || id == 3;
    const eng::Mat3 local = small ? eng::Mat3{} : eng::RotationZ(0.1f);
    ECollisionBox box = scene.MakeBox(id, {6, 4, 1}, offset, local);
    // A copy, because the SetPose calls below rewrite the box that GetBox shows.
    const OrientedBox before = box.GetBox();
    // The owner's own pose reproduces the owner's box.
    box.SetPose({10, 20, 0}, start, true);
    ExpectNear(box.GetBox().GetCentre(), before.GetCentre());
    ExpectNear(box.GetBox().GetRotation(), before.GetRotation());
    const eng::Mat3 turned = eng::RotationZ(1.5f);
    // With true as the last argument the pose changes but the outline is only marked stale, to be
    // rebuilt when GetOutline is called.
    box.SetPose({0, 0, 0}, turned, true);
    EXPECT_TRUE(box.IsOutlineStale());
    if (small) {
      EXPECT_TRUE(box.IsSmall()) << id;
      ExpectNear(box.GetBox().GetRotation(), before.GetRotation());  // keeps its rotation
      // The offset is turned by the rotation the box kept, 0.4, and not by the owner's new 1.5;
      // otherwise the centre would swing round while the box itself stood still.
      ExpectNear(box.GetBox().GetCentre(), before.GetRotation() * offset);
    } else {
      EXPECT_FALSE(box.IsSmall()) << id;
      ExpectNear(box.GetBox().GetRotation(), turned * local);  // turns with the owner
      ExpectNear(box.GetBox().GetCentre(), turned * offset);
    }
    // The outline follows on the next look.
    const ERouterPolygon& outline = box.GetOutline();
    EXPECT_FALSE(box.IsOutlineStale());
    // Extents are half sizes, so 6 by 4 covers 12 × 8 = 96. The turns are about z only and leave
    // the ground area as it is.
    EXPECT_NEAR(outline.GetArea(), 96.0f, 1e-2f);
    EXPECT_TRUE(outline.Contains(box.GetBox().GetCentre()));
  }
}

// Changes one local value at a time and checks the world box after it. The calls build on each
// other: offset 3 and local turn 0.5 stay in force for the later pose calls, so their order
// matters.
TEST(CollisionShape, LocalOffsetRotationExtentsAndBounds) {
  RouterScene scene;
  const eng::Mat3 owner = eng::RotationZ(0.7f);
  scene.Add(1, AK_HOUSE, {5, 5, 0}, owner);
  ECollisionBox box = scene.MakeBox(1, {2, 1, 1}, {1, 0, 0});
  box.SetLocalOffset({3, 0, 0}, true);
  ExpectNear(box.GetBox().GetCentre(), Vec3{5, 5, 0} + owner * Vec3{3, 0, 0});
  box.SetLocalRotation(eng::RotationZ(0.5f), true);
  ExpectNear(box.GetBox().GetRotation(), owner * eng::RotationZ(0.5f));
  ExpectNear(box.GetBox().GetCentre(), Vec3{5, 5, 0} + owner * Vec3{3, 0, 0});  // same owner pose
  box.SetPose({5, 5, 0}, owner, false);
  ExpectNear(box.GetBox().GetRotation(), owner * eng::RotationZ(0.5f));
  box.SetPositionFromOwner({0, 0, 0}, false);
  // Here the offset is turned by the box's whole rotation, 0.7 + 0.5 = 1.2, and not by the owner's
  // 0.7 as after SetPose. The centre comes to about (1.09, 2.80, 0).
  ExpectNear(box.GetBox().GetCentre(), box.GetBox().GetRotation() * Vec3{3, 0, 0});
  box.SetExtents({4, 4, 4}, true);
  EXPECT_TRUE(box.IsOutlineStale());
  const Vec3 c = box.GetBox().GetCentre();
  // The box is turned about z only, so it reaches exactly 4 up and down from its centre; 3.9
  // leaves room for rounding and still tells the new extents from the old 1.
  EXPECT_GT(box.GetBoundsMax().z, c.z + 3.9f);
  EXPECT_LT(box.GetBoundsMin().z, c.z - 3.9f);
  // SetPoseFast leaves the corners as they were until asked.
  box.SetPoseFast({100, 0, 0}, owner);
  // Asking for the bounds has to bring the corners up to date: those of the old pose, near the
  // origin, lie far below x = 100.
  EXPECT_GT(box.GetBoundsMax().x, 100.0f);
}

// Uses one square area with its floor at z = 2 and a height of 6, so its range is 2 to 8, for the
// point, segment, containment and distance checks. In a shape's tests the outline decides on x and
// y and the range on z, and both must agree.
TEST(CollisionShape, PointSegmentAndContainment) {
  RouterScene scene;
  scene.AddArea(1, {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}}, 6.0f);
  ECollisionVObject area(1);
  ExpectNear(area.GetBoundsMin(), {0, 0, 2});
  ExpectNear(area.GetBoundsMax(), {10, 10, 8});
  EXPECT_EQ(area.GetOutline().GetPoint(0).z, 5.0f);  // at half the height
  EXPECT_TRUE(area.ContainsPoint({5, 5, 4}));
  EXPECT_FALSE(area.ContainsPoint({5, 5, 9}));
  EXPECT_FALSE(area.ContainsPoint({5, 11, 4}));
  // Clockwise areas are turned round; concave ones say so.
  scene.AddArea(2, {{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}, 1.0f);
  // The points run clockwise, which would give a signed area of -100; a positive one shows that
  // their order was reversed.
  EXPECT_GT(ECollisionVObject(2).GetOutline().GetArea(), 0.0f);
  // An L shape: going counter-clockwise, the path turns right at (5, 5), and that one inward
  // corner makes it concave.
  scene.AddArea(3, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}}, 1.0f);
  EXPECT_TRUE(ECollisionVObject(3).IsConcave());
  EXPECT_FALSE(area.IsConcave());
  // A segment parallel to the y axis gets a finite hit height.
  Vec3 hit;
  EXPECT_TRUE(area.IntersectSegment({5, -5, 0}, {5, 5, 8}, &hit));
  // The segment climbs from z = 0 to 8 while y goes from -5 to 5, so it meets the edge y = 0
  // halfway, at z = 4, inside the range 2 to 8.
  ExpectNear(hit, {5, 0, 4});
  EXPECT_FALSE(area.IntersectSegment({5, -5, 20}, {5, 5, 20}, &hit));  // above the range
  // Passes beside the area at x = 20, with z inside the range, so the outline alone rules it out.
  // The hit point may be left out by passing null.
  EXPECT_FALSE(area.IntersectSegment({20, -5, 4}, {20, 5, 4}, nullptr));

  // Half size 2 around (5, 5, 4) spans 3 to 7 in x and y and 2 to 6 in z, inside the area. Moved
  // to x = 9 below, it reaches 11 and sticks out past the edge at 10.
  ECollisionBox box({2, 2, 2}, {5, 5, 4}, {}, {}, {}, -1, false);
  EXPECT_TRUE(box.ContainsPoint({6.99995f, 5, 4}));  // tolerance 0.0001
  EXPECT_FALSE(box.ContainsPoint({7.01f, 5, 4}));
  EXPECT_TRUE(box.IntersectSegment({0, 5, 4}, {10, 5, 4}, &hit));
  ExpectNear(hit, {3, 5, 4});
  EXPECT_TRUE(ContainsBox(area, box));
  box.SetPose({9, 5, 4}, {}, true);
  EXPECT_FALSE(ContainsBox(area, box));

  // Distances from the outline.
  EXPECT_EQ(area.GetDistance({5, 5, 5}), 0.0f);
  EXPECT_FLOAT_EQ(area.GetDistance({13, 5, 5}), 3.0f);
  EXPECT_EQ(area.SegmentDistance({5, 5, 0}, {50, 50, 0}), 0.0f);  // an end inside
  // The segment runs along the edge x = 10 at a distance of 12 - 10 = 2, with neither end inside.
  EXPECT_FLOAT_EQ(area.SegmentDistance({12, 0, 0}, {12, 10, 0}), 2.0f);
}

// Overlap is decided in two ways. A box against an area counts the box's corners and centre lying
// in the area, while two boxes get a full separating-axis test.
TEST(CollisionShape, OverlapsBoxesAndAreas) {
  RouterScene scene;
  scene.AddArea(1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 10.0f);
  ECollisionVObject square(1);
  // One corner in the area is enough.
  EXPECT_TRUE(Overlaps(ECollisionBox({1.5f, 1.5f, 1}, {11, 11, 1}, {}, {}, {}, -1, false), square));
  // The nearest corner is at 11 - 0.5 = 10.5, just outside the edge at 10; with the half size 1.5
  // before, it was at 9.5 and inside.
  EXPECT_FALSE(Overlaps(ECollisionBox({0.5f, 0.5f, 1}, {11, 11, 1}, {}, {}, {}, -1, false), square));
  // The centre alone counts too (a box bigger than the area).
  EXPECT_TRUE(Overlaps(ECollisionBox({50, 50, 1}, {5, 5, 1}, {}, {}, {}, -1, false), square));
  // A thin area passing between the corners of a turned box, away from its centre, does not.
  scene.AddArea(2, {{2, -100, 0}, {2.2f, -100, 0}, {2.2f, 100, 0}, {2, 100, 0}}, 10.0f);
  ECollisionVObject thin(2);
  // Turned by 45 degrees, the corners lie on the axes at 4√2, about 5.66. The strip from x = 2 to
  // 2.2 crosses the box but holds neither a corner nor the centre.
  const ECollisionBox diamond({4, 4, 1}, {0, 0, 1}, eng::RotationZ(eng::kPi / 4), {}, {}, -1, false);
  EXPECT_FALSE(Overlaps(diamond, thin));
  // Two boxes: the separating-axis test.
  EXPECT_TRUE(Overlaps(diamond, ECollisionBox({1, 1, 1}, {6, 0, 1}, {}, {}, {}, -1, false)));
  // The small box starts at (4, 4), within the diamond's upright bounds of 5.66, but along the
  // diagonal the diamond ends at 4 and the small box begins at about 5.66. Comparing bounds alone
  // would report an overlap.
  EXPECT_FALSE(Overlaps(diamond, ECollisionBox({1, 1, 1}, {5, 5, 1}, {}, {}, {}, -1, false)));
}

TEST(CollisionShape, MergingTakesTheFrameOfTheLongerAxis) {
  RouterScene scene;
  scene.Add(1, AK_OBJECT, {100, 0, 0}, eng::RotationZ(eng::kPi / 2));
  // Parallel long axes: the frame of the longer box.
  const ECollisionBox a = scene.MakeBox(1, {1, 5, 1});  // long axis along world x (local y turned)
  const ECollisionBox b({8, 1, 1}, {110, 0, 0}, eng::RotationZ(eng::kPi), {}, {}, -1, false);
  Vec3 half;
  // Starts at a value no footprint can have, so the check below fails if MergedMeasure leaves it
  // unwritten.
  float footprint = -1.0f;
  const float volume = ECollisionBox::MergedMeasure(a, b, half, &footprint);
  const ECollisionBox merged = ECollisionBox::Merge(a, b);
  ExpectNear(merged.GetBox().GetRotation(), b.GetBox().GetRotation());
  ExpectNear(half, {11.5f, 1, 1});  // x from 95 to 118
  EXPECT_NEAR(volume, 8 * 11.5f, 1e-3f);
  EXPECT_NEAR(footprint, 4 * 11.5f, 1e-3f);
  ExpectNear(merged.GetBox().GetCentre(), {106.5f, 0, 0});
  EXPECT_NE(merged.GetSerial(), a.GetSerial());
  // The owner is that of the first argument; b has none.
  EXPECT_EQ(merged.GetOwner(), 1);
  // Its local values are its world pose in the owner's frame.
  ECollisionBox moved = merged;
  moved.SetPose({100, 0, 0}, eng::RotationZ(eng::kPi / 2), false);
  ExpectNear(moved.GetBox().GetCentre(), merged.GetBox().GetCentre());
  ExpectNear(moved.GetBox().GetRotation(), merged.GetBox().GetRotation());

  // Crossing long axes: the first axis is the longer one, the second their cross product.
  const ECollisionBox x({5, 1, 1}, {}, {}, {}, {}, -1, false);
  const ECollisionBox y({1, 3, 1}, {}, {}, {}, {}, -1, false);
  // In x, y and z the two boxes together reach 5, 3 and 1 from the centre, so the volume is 8 × 5
  // × 3 × 1 = 120.
  EXPECT_NEAR(ECollisionBox::MergedMeasure(x, y, half, &footprint), 120.0f, 1e-3f);
  ExpectNear(half, {5, 1, 3});
  EXPECT_NEAR(footprint, 4 * 5 * 3, 1e-3f);  // the second axis is the vertical one
  ECollisionBox crossed = ECollisionBox::Merge(y, x);
  ExpectNear(crossed.GetBox().GetRotation().Column(0), {1, 0, 0});
  // The arguments are swapped here. The longer axis still comes first, but the cross product
  // follows the argument order, and y × x points down.
  ExpectNear(crossed.GetBox().GetRotation().Column(1), {0, 0, -1});
  EXPECT_NEAR(crossed.GetOutline().GetArea(), 60.0f, 1e-3f);
}

// Merges neighbouring houses of a generated row, to check on less tidy poses that MergedMeasure,
// which only measures, and Merge, which builds the box, agree with each other.
TEST(CollisionShape, MergedBoxesHoldBothBoxesOfASeededLayout) {
  RouterScene scene;
  const std::vector<ECollisionBox> houses = routertest::SeededHouseRow(scene, 1, 25, 12.0f, 88);
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty row.
  for (size_t i = 0; i + 1 < houses.size(); ++i) {
    SCOPED_TRACE(i);
    const ECollisionBox& a = houses[i];
    const ECollisionBox& b = houses[i + 1];
    Vec3 half;
    const float volume = ECollisionBox::MergedMeasure(a, b, half, nullptr);
    const ECollisionBox merged = ECollisionBox::Merge(a, b);
    ExpectNear(merged.GetBox().GetExtents(), half);
    // The tolerance grows with the volume, since a fixed one would be too strict for large boxes
    // in float arithmetic.
    EXPECT_NEAR(volume, 8 * half.x * half.y * half.z, volume * 1e-5f);
    // Grown a little against rounding, the merged box holds every corner of both.
    ECollisionBox grown = merged;
    grown.SetExtents(half + Vec3{0.01f, 0.01f, 0.01f}, true);
    EXPECT_TRUE(ContainsBox(grown, a));
    EXPECT_TRUE(ContainsBox(grown, b));
    EXPECT_EQ(merged.GetOwner(), a.GetOwner());
    EXPECT_TRUE(merged.SameTerrainValues(a));
  }
}

TEST(CollisionShape, OnlyPlainUnnamedObjectsMerge) {
  RouterScene scene;
  struct Case {
    const char* what;
    uint32_t kind;
    const char* name;
    // Filled by position: object flags, prototype flags, removed, on fire, one class for its
    // stages, the object it stands on (-1 for none), hydrant. Reordering the struct's fields would
    // change what these cases mean. An empty {} takes the defaults, which must allow merging.
    RouterObjectFacts facts;
    bool mergeable;
  } const cases[] = {
      {"unnamed object", AK_OBJECT, "unnamed", {}, true},
      {"any case", AK_HOUSE, "UnNamed", {}, true},
      {"named", AK_OBJECT, "tree", {}, false},
      {"a vehicle", AK_VEHICLE, "unnamed", {}, false},
      {"bulldozable", AK_OBJECT, "unnamed", {0x8, 0, false, false, true, -1, false}, false},
      {"flotsam", AK_OBJECT, "unnamed", {0x1000, 0, false, false, true, -1, false}, false},
      {"another flag", AK_OBJECT, "unnamed", {0x2, 0, false, false, true, -1, false}, true},
      {"prototype flag", AK_OBJECT, "unnamed", {0, 0x4000, false, false, true, -1, false}, false},
      {"removed", AK_OBJECT, "unnamed", {0, 0, true, false, true, -1, false}, false},
      {"fire, classes differ", AK_OBJECT, "unnamed", {0, 0, false, true, false, -1, false}, false},
      {"fire, one class", AK_OBJECT, "unnamed", {0, 0, false, true, true, -1, false}, true},
      {"on another object", AK_OBJECT, "unnamed", {0, 0, false, false, true, 12, false}, false},
      {"hydrant", AK_OBJECT, "unnamed", {0, 0, false, false, true, -1, true}, false},
  };
  int id = 0;
  for (const Case& c : cases) {
    routertest::SceneActor& actor = scene.Add(++id, c.kind);
    actor.name = c.name;
    actor.object = c.facts;
    EXPECT_EQ(ECollisionBox::IsMergeable(scene.MakeBox(id, {1, 1, 1})), c.mergeable) << c.what;
  }
  EXPECT_FALSE(ECollisionBox::IsMergeable(ECollisionBox({1, 1, 1}, {}, {}, {}, {}, -1, false)));  // no owner
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the stored-form tests need a
// fixture class of their own.
class ShapeRecords : public geomtest::StoredForms {};

TEST_F(ShapeRecords, BoxAndAreaRoundTrips) {
  RouterScene scene;
  const TerrainClass* cls = scene.AddClass("Road", 1.0f);
  scene.Add(3, AK_HOUSE, {4, 5, 6}, eng::RotationZ(0.3f)).stageClasses[0] = cls;
  scene.AddArea(4, {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 3.0f, cls);
  scene.gameExists = true;
  scene.ticks = 1234;
  // Both archive forms, with and without type marks, must bring back the same shapes.
  for (bool typed : {false, true}) {
    ECollisionBox box = scene.MakeBox(3, {2, 3, 4}, {1, 0, 0}, eng::RotationZ(0.2f));
    box.SetPose({4, 5, 6}, eng::RotationZ(0.9f), true);  // saved with a stale outline
    ECollisionVObject area(4);
    // The area is written directly behind the box, so a box that reads too few or too many bytes
    // also spoils the area. Reading has to keep this order.
    const auto bytes = WriteArchive([&](BLArchive& a) { return box.SerializeTo(a) && area.SerializeTo(a); }, typed);
    ECollisionBox readBox;
    ECollisionVObject readArea;
    ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return readBox.SerializeFrom(a) && readArea.SerializeFrom(a); }));
    EXPECT_EQ(readBox.GetSerial(), box.GetSerial());
    EXPECT_EQ(readBox.GetOwner(), 3);
    EXPECT_EQ(readBox.GetStamp(), 1234u);
    // The outline saved stale stays stale (saved again, the box writes what it read) and is
    // rebuilt when it is asked for.
    EXPECT_TRUE(readBox.IsOutlineStale());
    EXPECT_EQ(WriteArchive([&](BLArchive& a) { return readBox.SerializeTo(a) && readArea.SerializeTo(a); }, typed),
              bytes);
    // Must come after the bytes are compared: GetOutline rebuilds the outline and clears its stale
    // mark, and a box saved after that would no longer match.
    EXPECT_EQ(readBox.GetOutline().GetPoints(), box.GetOutline().GetPoints());
    EXPECT_FALSE(readBox.IsOutlineStale());
    ExpectNear(readBox.GetBox().GetCentre(), box.GetBox().GetCentre());
    ExpectNear(readBox.GetLocalRotation(), box.GetLocalRotation());
    EXPECT_TRUE(readBox.SameTerrainValues(box));
    EXPECT_EQ(readArea.GetSerial(), area.GetSerial());
    EXPECT_EQ(readArea.GetKind(), ECollisionObject::kArea);
    ExpectNear(readArea.GetBoundsMax(), area.GetBoundsMax());
    EXPECT_EQ(readArea.GetOutline().GetPoints(), area.GetOutline().GetPoints());
  }
  // An owner the scene does not know is left empty.
  ECollisionBox orphan({1, 1, 1}, {}, {}, {}, {}, 99, false);
  const auto bytes = WriteArchive([&](BLArchive& a) { return orphan.SerializeTo(a); });
  ECollisionBox read;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.SerializeFrom(a); }));
  EXPECT_EQ(read.GetOwner(), -1);
}

TEST_F(ShapeRecords, LoadedSerialsRaiseTheCounter) {
  ECollisionBox box({1, 1, 1}, {}, {}, {}, {}, -1, false);
  auto bytes = WriteArchive([&](BLArchive& a) { return box.SerializeTo(a); });
  // Far above the serials handed out so far, so only a raised counter can give the next box a
  // greater one.
  const int32_t loaded = ECollisionObject::GetSerialCounter() + 5000;
  const auto serial = testsupport::LE32(static_cast<uint32_t>(loaded));
  std::copy(serial.begin(), serial.end(), bytes.begin() + 5);  // the first value after the header
  ECollisionBox read;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.SerializeFrom(a); }));
  EXPECT_EQ(read.GetSerial(), loaded);
  // Without the raised counter, new shapes would in time receive serials that loaded shapes
  // already hold.
  EXPECT_GT(ECollisionBox({1, 1, 1}, {}, {}, {}, {}, -1, false).GetSerial(), loaded);
}

TEST_F(ShapeRecords, DamagedRecordsAreRefusedWithTheirMessages) {
  RouterScene scene;
  scene.AddArea(4, {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 3.0f);
  ECollisionBox box({2, 3, 4}, {1, 2, 3}, {}, {}, {}, -1, false);
  const auto boxBytes = WriteArchive([&](BLArchive& a) { return box.SerializeTo(a); });
  const auto areaBytes = WriteArchive([&](BLArchive& a) { return ECollisionVObject(4).SerializeTo(a); });
  // Base part: 3 ints, a polygon of 4 points (4 + 48 + 4 + 16), 19 floats, bool, long.
  const size_t baseEnd = 5 + 12 + 72 + 76 + 1 + 4;
  struct Case {
    const char* what;
    const testsupport::Bytes* bytes;
    // Bytes left of the record. The base is laid out as header to 5, ints to 17, outline to 89,
    // floats to 165 and the rest to 170, so keeping 37 cuts the outline, 140 the floats and 190
    // the part behind the base.
    size_t keep;
    std::vector<const char*> messages;
    bool area;
  } const cases[] = {
      {"box cut in its outline", &boxBytes, 5 + 12 + 20, {"ECollisionObject::SerializeFrom failed", "ECollisionBox::SerializeFrom failed 1"}, false},
      {"box cut in its terrain values", &boxBytes, baseEnd - 30, {"ECollisionBox::SerializeFrom failed 1"}, false},
      {"box cut in the oriented box", &boxBytes, baseEnd + 20, {"ECollisionBox::SerializeFrom failed 2"}, false},
      {"box cut at its last field", &boxBytes, boxBytes.size() - 1, {"ECollisionBox::SerializeFrom failed 2"}, false},
      {"area cut in its base", &areaBytes, 30, {"ECollisionObject::SerializeFrom failed", "ECollisionVObject::SerializeFrom failed"}, true},
      {"area cut in its range", &areaBytes, areaBytes.size() - 5, {"ECollisionVObject::SerializeFrom failed"}, true},
  };
  for (const Case& c : cases) {
    std::vector<int> before;
    // The console keeps its messages from case to case and several cases expect the same text, so
    // only a rise in the count proves that this case reported it.
    for (const char* m : c.messages) before.push_back(console_.Count(m));
    // A copy is shortened, because the cases share the same two whole records.
    auto cut = *c.bytes;
    cut.resize(c.keep);
    ECollisionBox readBox;
    ECollisionVObject readArea;
    const int32_t serial = c.area ? readArea.GetSerial() : readBox.GetSerial();
    EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) {
      return c.area ? readArea.SerializeFrom(a) : readBox.SerializeFrom(a);
    })) << c.what;
    for (size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_GT(console_.Count(c.messages[i]), before[i]) << c.what << ": " << c.messages[i];
    EXPECT_EQ(c.area ? readArea.GetSerial() : readBox.GetSerial(), serial) << c.what;  // unchanged
  }
  // A terrain value that is not finite is refused.
  ECollisionBox bad({1, 1, 1}, {}, {}, {}, {}, -1, false);
  // Writing takes the value as it is; the refusal comes when the record is read.
  bad.SetColumn(TC_CAR, std::nanf(""));
  const auto nan = WriteArchive([&](BLArchive& a) { return bad.SerializeTo(a); });
  ECollisionBox refused;
  EXPECT_FALSE(ReadArchive(nan, [&](BLArchive& a) { return refused.SerializeFrom(a); }));
}

// Checks what DebugDraw puts into the engine's two queues without rendering a frame. The queues
// are global, so they are emptied first, between the parts and at the end, to keep the counts from
// mixing with other drawing.
TEST(CollisionShape, DebugDrawingGoesToTheEngineQueues) {
  RouterScene scene;
  const TerrainClass* cls = scene.AddClass("Meadow", 1.0f);
  scene.view = true;
  scene.AddArea(1, {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}}, 4.0f, cls);
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
  ECollisionVObject area(1);
  area.DebugDraw(true);
  // A reference to the queue's own list, so it also shows the lines of the later draws after each
  // Clear.
  const auto& lines = eng::GetLineQueue().GetLines();
  ASSERT_EQ(lines.size(), 4u * 3u + 4u);  // per edge: bottom, top, upright; then the outline
  EXPECT_EQ(lines[0].color, (eng::Color{255, 128, 128, 255}));
  EXPECT_FLOAT_EQ(lines[0].width, 5.0f);
  EXPECT_EQ(lines.back().color, (eng::Color{255, 255, 0, 255}));
  ASSERT_EQ(eng::GetMessageQueue3D().GetMessages().size(), 1u);
  EXPECT_EQ(eng::GetMessageQueue3D().GetMessages()[0].text, "Meadow");
  // The name stands at the middle of the area: 20 lies halfway between 10 and 30, and 2 is half
  // the height of 4.
  ExpectNear(eng::GetMessageQueue3D().GetMessages()[0].position, {20, 20, 2});

  // A box: its twelve edges in the kind's grey, its outline in red while stale.
  eng::GetLineQueue().Clear();
  ECollisionBox box({2, 2, 2}, {50, 50, 2}, {}, {}, {}, -1, false);
  // Leaves the outline stale on purpose; drawing shows that state in red instead of the yellow
  // used above.
  box.SetPose({60, 50, 2}, {}, true);
  box.DebugDraw(false);
  ASSERT_EQ(lines.size(), 12u + 4u);
  EXPECT_EQ(lines[0].color, (eng::Color{255, 255, 255, 255}));
  // The twelve edges take indices 0 to 11, so 12 is the first line of the outline.
  EXPECT_EQ(lines[12].color, (eng::Color{255, 0, 0, 255}));

  // Lines wholly off screen on one side are skipped.
  eng::GetLineQueue().Clear();
  scene.AddArea(2, {{-50, 10, 0}, {-30, 10, 0}, {-30, 30, 0}}, 4.0f, cls);
  ECollisionVObject(2).DebugDraw(false);
  EXPECT_TRUE(lines.empty());
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
}

}  // namespace
