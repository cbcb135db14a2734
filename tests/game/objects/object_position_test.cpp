// Position services of game objects: the map area, the free test, the view and grid
// visibility, the enterable house below, the in-water flag over water zones, the object's own
// waiting point, containers, attachment and the follow target, collision in the grid and the
// route finder's questions, the terrain factor by burn state, and the stored point record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "engine/entity.h"
#include "game/objects/point_record.h"
#include "game/objects/prototype.h"
#include "game/scene/polygon.h"
#include "net/netarchive.h"
#include "tests/game/objects/objservices_support.h"

namespace {

using objservices::Fixture;
using objservices::Unit;

// An empty subclass gives these tests their own suite name. The scene, the session, the fake route
// finder and the Add helper used below come from the base fixture.
class PositionServices : public Fixture {};

// Appends the corners of a square centred on the origin, so the side is twice `half`: 8000 spans
// -8000 to 8000 on both axes. Points already in the polygon stay.
void Square(Polygon& polygon, float half) {
  polygon.AddPoint(-half, -half, 0.0f, false);
  polygon.AddPoint(half, -half, 0.0f, false);
  polygon.AddPoint(half, half, 0.0f, false);
  polygon.AddPoint(-half, half, 0.0f, false);
}

TEST_F(PositionServices, MapAreaUsesTheInnerBoundaryOnlyWithThreePoints) {
  Unit* unit = Add(AK_OBJECT, {5000.0f, 0.0f, 0.0f});
  // No boundary at all: everywhere is inside.
  EXPECT_TRUE(unit->IsInMapArea());
  // The unit at x 5000 lies inside this square, and the later position at x 9000 lies outside it.
  Square(scene_->mMapOuterBoundaries, 8000.0f);
  EXPECT_TRUE(unit->IsInMapArea());
  // An inner boundary of two points is no boundary: the outer one holds.
  scene_->mMapInnerBoundaries.AddPoint(-100.0f, -100.0f, 0.0f, false);
  // If these two points already counted as a boundary, the unit at x 5000 would fall outside it
  // and the next check would fail.
  scene_->mMapInnerBoundaries.AddPoint(100.0f, 100.0f, 0.0f, false);
  EXPECT_TRUE(unit->IsInMapArea());
  unit->mPosition = {9000.0f, 0.0f, 0.0f};
  EXPECT_FALSE(unit->IsInMapArea());
  // With a third point the inner one is the boundary.
  scene_->mMapInnerBoundaries.AddPoint(-100.0f, 100.0f, 0.0f, false);
  // Still inside the outer square, so a false result here can only come from the inner triangle
  // taking over.
  unit->mPosition = {5000.0f, 0.0f, 0.0f};
  EXPECT_FALSE(unit->IsInMapArea());
  // The triangle (-100,-100), (100,100), (-100,100) covers the side of the diagonal where y is
  // greater than x. With x -50 and y 40 the point is inside.
  unit->mPosition = {-50.0f, 40.0f, 0.0f};
  EXPECT_TRUE(unit->IsInMapArea());
}

// The first half sets the fields directly, the second goes through SetAttachedTo, so the rule and
// the setter that feeds it are both held. Container -1 means none while 0 is a real container; for
// attachment 0 means none and a negative number does not bind either.
TEST_F(PositionServices, FreeTable) {
  Unit* holder = Add(AK_VEHICLE);
  struct Case {
    const char* what;
    uint32_t kind;
    int32_t container;
    int32_t attachedTo;
    bool free;
  } cases[] = {
      {"object", AK_OBJECT, -1, 0, true},          {"house", AK_HOUSE, -1, 0, false},
      {"open house", AK_OPEN_HOUSE, -1, 0, false}, {"in a container", AK_PERSON, 3, 0, false},
      {"in container 0", AK_PERSON, 0, 0, false},  {"attached to 5", AK_OBJECT, -1, 5, false},
      {"attached to -2", AK_OBJECT, -1, -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This unit is never added to the scene, so the answer must follow from its kind and the two
    // identifiers alone.
    Unit unit(c.kind);
    unit.mContainerID = c.container;
    unit.mAttachedToID = c.attachedTo;
    EXPECT_EQ(unit.IsFree(), c.free);
  }
  Unit* unit = Add(AK_OBJECT);
  EXPECT_TRUE(unit->SetAttachedTo(holder));
  EXPECT_EQ(unit->mAttachedToID, holder->GetId());
  EXPECT_FALSE(unit->IsFree());
  EXPECT_EQ(unit->GetAttachedTo(), holder);
  // A null holder detaches: the identifier goes back to 0, not to -1 as for containers, and the
  // unit is free again.
  EXPECT_TRUE(unit->SetAttachedTo(nullptr));
  EXPECT_EQ(unit->mAttachedToID, 0);
  EXPECT_TRUE(unit->IsFree());
  EXPECT_EQ(unit->GetAttachedTo(), nullptr);
}

// A vehicle counts unless it is civil, whatever its role; a person counts with role 2 but not with
// role 1. The last row gives role 2 to a plain object to show that the role alone is not enough.
TEST_F(PositionServices, SquadUnitsAreSquadVehiclesAndSquadPersons) {
  struct Case {
    uint32_t kind;
    int role;
    bool civil;
    bool squad;
  } cases[] = {{AK_VEHICLE, 0, false, true}, {AK_VEHICLE, 0, true, false}, {AK_PERSON, 2, false, true},
               {AK_PERSON, 1, false, false}, {AK_OBJECT, 2, false, false}};
  for (const Case& c : cases) {
    Unit unit(c.kind);
    unit.role = c.role;
    unit.civil = c.civil;
    EXPECT_EQ(unit.IsSquadUnit(), c.squad) << c.kind << " role " << c.role;
  }
}

// Stands in for the application's camera test: it answers with a preset value and keeps the radius
// it was asked about, so a test can see how far the caller widened the sphere.
class View : public SceneApplication {
 public:
  bool IsSphereInMainView(const eng::Vec3& centre, float radius) const override {
    lastRadius = radius;
    (void)centre;
    return inView;
  }
  bool inView = false;
  // Mutable because the overridden query is const but still has to record its argument.
  mutable float lastRadius = 0.0f;
};

TEST_F(PositionServices, InViewWidensTheSphereAndFallsBackOnThePlayersAreas) {
  View view;
  SetSceneApplication(&view);
  Unit* unit = Add(AK_PERSON, {}, 60.0f);
  view.inView = true;
  EXPECT_TRUE(unit->IsInView(true));
  // The object's radius of 60 is widened by 500 before the camera is asked.
  EXPECT_FLOAT_EQ(view.lastRadius, 560.0f);
  view.inView = false;
  // The camera now says no, so from here a true result can only come from the area bits. They
  // count when the argument is false, the session is multiplayer and the bits are not zero.
  unit->mPlayerAreaBits = 2;
  EXPECT_FALSE(unit->IsInView(true));
  EXPECT_FALSE(unit->IsInView(false));  // single play: no other player's area counts
  session_.multiplayer = true;
  EXPECT_TRUE(unit->IsInView(false));
  unit->mPlayerAreaBits = 0;
  EXPECT_FALSE(unit->IsInView(false));
  // The view is a local of this test, so the global pointer must be cleared before it goes out of
  // scope, or later code would call into a dead object.
  SetSceneApplication(nullptr);
}

TEST_F(PositionServices, GridVisibilityNeedsAShownObjectOnAVisibleVertex) {
  Unit* unit = Add(AK_OBJECT, {130.0f, 10.0f, 0.0f});
  // The mark is set on the vertex that belongs to the unit's own position; x and y are turned into
  // indices separately.
  const int i = SceneGrid::CellIndex(130.0f);
  const int j = SceneGrid::CellIndex(10.0f);
  EXPECT_FALSE(unit->IsGridVisible());
  scene_->mGrid.GetVertex(i, j).marks |= GV_VISIBLE;
  EXPECT_TRUE(unit->IsGridVisible());
  // The flag and the mHidden field are tried one at a time while the vertex stays marked, because
  // each must hide the object by itself.
  unit->SetFlag(OF_HIDDEN);
  EXPECT_FALSE(unit->IsGridVisible());
  unit->ClearFlag(OF_HIDDEN);
  unit->mHidden = true;
  EXPECT_FALSE(unit->IsGridVisible());
}

// The scene geometry as the fake world traces it: the entity under every point.
class World : public SceneWorld {
 public:
  // Every ray hits the same preset entity, wherever it runs. Without an entity the trace reports a
  // miss and leaves `hit` untouched. Start, end and filter are kept so that tests can check the
  // ray the caller chose.
  bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) override {
    lastStart = start;
    lastEnd = end;
    lastFilter = filter;
    if (entity == nullptr) return false;
    hit.entity = entity;
    hit.carrier = carrier;
    return true;
  }
  const eng::Entity* entity = nullptr;
  const eng::Entity* carrier = nullptr;
  eng::Vec3 lastStart, lastEnd;
  int lastFilter = 0;
};

TEST_F(PositionServices, ObjectBelowIsOnlyAnEnterableHouse) {
  World world;
  SetSceneWorld(&world);
  eng::Entity houseEntity, plainEntity, emitter;
  Unit* openHouse = Add(AK_OPEN_HOUSE);
  // The trace yields an entity, not a game object. This link lets the search get from the hit
  // entity back to the house that owns it.
  openHouse->mEntity = &houseEntity;
  Unit* house = Add(AK_HOUSE);
  house->mEntity = &plainEntity;
  Unit* person = Add(AK_PERSON, {100.0f, 200.0f, 300.0f});

  world.entity = &houseEntity;
  EXPECT_EQ(person->FindObjectBelow(person->mPosition, false), openHouse);
  // The person stands at z 300, so the short ray runs from 50 above to 100 below.
  EXPECT_EQ(world.lastStart.z, 350.0f);
  EXPECT_EQ(world.lastEnd.z, 200.0f);
  EXPECT_EQ(world.lastFilter, 0x2000);
  EXPECT_EQ(person->FindEnterableHouseBelow(true), openHouse);
  // With true the ray is longer, 500 both ways: 300 + 500 = 800 and 300 - 500 = -200.
  EXPECT_EQ(world.lastStart.z, 800.0f);
  EXPECT_EQ(world.lastEnd.z, -200.0f);
  // An emitter hanging on the house stands for it.
  world.entity = &emitter;
  // No object owns the emitter itself, so the house can only be found through the carrier.
  world.carrier = &houseEntity;
  EXPECT_EQ(person->FindObjectBelow(person->mPosition, false), openHouse);
  // A plain house, or nothing, gives none.
  world.entity = &plainEntity;
  // Clears the carrier left from the step above, so that the open house's entity takes no part in
  // the next answers.
  world.carrier = nullptr;
  EXPECT_EQ(person->FindObjectBelow(person->mPosition, false), nullptr);
  world.entity = nullptr;
  EXPECT_EQ(person->FindObjectBelow(person->mPosition, false), nullptr);
  // Vehicles and persons named "notinhouse" never look.
  world.entity = &houseEntity;
  // The mixed case is deliberate input: the name must match "notinhouse" regardless of case. The
  // open house is still what the trace would hit, so null here means the name stopped the search.
  person->SetName(u"NotInHouse");
  EXPECT_EQ(person->FindEnterableHouseBelow(false), nullptr);
  Unit* vehicle = Add(AK_VEHICLE);
  EXPECT_EQ(vehicle->FindEnterableHouseBelow(false), nullptr);
  // The entities are the test's own: the houses let go of them before they end.
  openHouse->mEntity = nullptr;
  house->mEntity = nullptr;
  // The world is a local too, and the global pointer must not outlive it.
  SetSceneWorld(nullptr);
}

// Only the height changes between the rows; the boat stays inside the zone's area. Heights from
// -100 up to 60 count as in water, while 61 and -101 are just past the two ends.
TEST_F(PositionServices, WaterFlagFollowsWaterZonesAndTheirHeightRange) {
  objservices::WaterZone* zone = objservices::AddWaterZone(*scene_, 1000.0f, -100.0f, 0.0f, 50.0f);
  Unit* boat = Add(AK_VEHICLE, {100.0f, 100.0f, 0.0f}, 50.0f);
  struct Case {
    float z;
    bool inWater;
  } cases[] = {{0.0f, true}, {-100.0f, true}, {60.0f, true}, {61.0f, false}, {-101.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    // Placing the boat does not stand in for the update: the flag is compared only after
    // UpdateWaterFlag has run for the new height.
    boat->Place({100.0f, 100.0f, c.z}, 50.0f);
    boat->UpdateWaterFlag();
    EXPECT_EQ(boat->mInWater, c.inWater);
  }
  // A zone that lets cars in is no water.
  boat->Place({100.0f, 100.0f, 0.0f}, 50.0f);
  zone->terrain.car = 1.0f;
  boat->UpdateWaterFlag();
  EXPECT_FALSE(boat->mInWater);
  zone->terrain.car = 0.0f;
  // In a game, ground without water marks settles it without looking at the zones.
  boat->UpdateWaterFlag();
  EXPECT_TRUE(boat->mInWater);
  // Takes the water mark off every vertex and keeps the other marks. The zone is still water and
  // the boat has not moved, so the marks alone turn the flag off.
  for (int i = 0; i < SceneGrid::kVertexWidth; ++i)
    for (int j = 0; j < SceneGrid::kVertexWidth; ++j) scene_->mGrid.GetVertex(i, j).marks &= ~GV_WATER;
  boat->UpdateWaterFlag();
  EXPECT_FALSE(boat->mInWater);
}

// Three conditions are tried in turn: the vertex must carry the footprint mark, the object must
// not be in water, and it must be of a kind that leaves tracks. The plain object fails the last
// one even on marked, dry ground.
TEST_F(PositionServices, FootprintPositionOnlyWhereTheGroundTakesTracks) {
  Unit* person = Add(AK_PERSON);
  Unit* object = Add(AK_OBJECT);
  const eng::Vec4 point{300.0f, 300.0f, 0.0f, 1.0f};
  // The starting value is remembered rather than assumed, so "nothing recorded" is checked as
  // "unchanged".
  const eng::Vec4 unset = person->mShadowEntityPosition;
  person->RecordFootprintPosition(point);
  EXPECT_EQ(person->mShadowEntityPosition.x, unset.x);
  scene_->mGrid.GetVertex(SceneGrid::CellIndex(300.0f), SceneGrid::CellIndex(300.0f)).marks |= GV_FOOTPRINT;
  person->mInWater = true;
  person->RecordFootprintPosition(point);
  EXPECT_EQ(person->mShadowEntityPosition.x, unset.x);
  person->mInWater = false;
  person->RecordFootprintPosition(point);
  EXPECT_EQ(person->mShadowEntityPosition.x, 300.0f);
  object->RecordFootprintPosition(point);
  EXPECT_EQ(object->mShadowEntityPosition.x, unset.x);
}

TEST_F(PositionServices, WaitingPointIsMadeOnceWithRadiiFromTheObject) {
  // A fixed seed makes the random draws the same on each run. The duration variance is still
  // checked as a range, so the test does not depend on the exact sequence.
  BLSeedRand15(7);
  Unit* house = Add(AK_HOUSE, {500.0f, 600.0f, 10.0f}, 300.0f);
  Actor* made = house->GetWaitingPoint();
  ASSERT_NE(made, nullptr);
  auto* point = static_cast<WaitingPoint*>(made);
  EXPECT_EQ(point->mType, 9);
  EXPECT_EQ(point->mAssociatedObject, house);
  EXPECT_FLOAT_EQ(point->mRadius, 900.0f);
  // Ten times the radius of 300 would be 3000; the catchment stops at 2000. The bench below stays
  // under that limit with 10 * 40 = 400.
  EXPECT_FLOAT_EQ(point->mCatchmentRadius, 2000.0f);
  EXPECT_FLOAT_EQ(point->mProbability, 0.5f);
  EXPECT_GE(point->mDurationVariance, 0.0f);
  EXPECT_LE(point->mDurationVariance, 5.0f);
  EXPECT_EQ(point->mPosition.x, 500.0f);
  // The box reaches as far as the catchment radius, not mRadius: 500 + 2000 = 2500.
  EXPECT_EQ(point->GetBoxMax().x, 2500.0f);
  EXPECT_EQ(scene_->FindWaitingPoint(point->GetId()), point);
  // A second call hands back the same point instead of making another.
  EXPECT_EQ(house->GetWaitingPoint(), made);
  // A small object's catchment is ten times its radius.
  Unit* bench = Add(AK_OBJECT, {}, 40.0f);
  EXPECT_FLOAT_EQ(static_cast<WaitingPoint*>(bench->GetWaitingPoint())->mCatchmentRadius, 400.0f);

  // The identifier is saved first because the point must not be read after its release.
  const int32_t id = point->GetId();
  EXPECT_TRUE(house->ReleaseWaitingPoint());
  EXPECT_EQ(scene_->FindWaitingPoint(id), nullptr);
  // With no point left to release, the call reports false.
  EXPECT_FALSE(house->ReleaseWaitingPoint());
  // Outside a game there is none.
  session_.exists = false;
  EXPECT_EQ(house->GetWaitingPoint(), nullptr);
}

TEST_F(PositionServices, ContainerHidesOrShowsAndTellsTheRouteFinder) {
  Unit* vehicle = Add(AK_VEHICLE);
  Unit* person = Add(AK_PERSON);
  // The waiting point is made before the person enters anything, so that there is one whose
  // mActive can be watched.
  auto* point = static_cast<WaitingPoint*>(person->GetWaitingPoint());
  ASSERT_NE(point, nullptr);
  const std::string id = std::to_string(person->GetId());
  // Drops the calls logged during setup, so that the comparisons below see only what SetContainer
  // causes.
  routeFinder_.calls.clear();

  person->SetContainer(vehicle, true);
  EXPECT_EQ(person->mContainerID, vehicle->GetId());
  EXPECT_TRUE(person->IsHidden());
  // Hidden in it, the object leaves the route finder and its waiting point goes quiet.
  EXPECT_EQ(routeFinder_.calls, (std::vector<std::string>{"remove:" + id}));
  EXPECT_FALSE(point->mActive);
  routeFinder_.calls.clear();

  // A hidden object leaves without entering the route finder; showing it enters it once.
  person->SetContainer(nullptr, false);
  EXPECT_EQ(person->mContainerID, -1);
  EXPECT_FALSE(person->IsHidden());
  EXPECT_EQ(routeFinder_.calls, (std::vector<std::string>{"add:" + id}));
  routeFinder_.calls.clear();

  // Contained but visible: the person still leaves the route finder and the waiting point still
  // goes quiet, so both depend on being contained, not on being hidden.
  person->SetContainer(vehicle, false);
  EXPECT_FALSE(person->IsHidden());
  EXPECT_FALSE(point->mActive);
  person->SetContainer(nullptr, false);
  // The log was not cleared between the two calls, so it must hold the removal and the addition in
  // that order.
  EXPECT_EQ(routeFinder_.calls, (std::vector<std::string>{"remove:" + id, "add:" + id}));
}

TEST_F(PositionServices, FollowTargetKeepsOffsetAndRelativeRotation) {
  Unit* leader = Add(AK_VEHICLE, {1000.0f, 500.0f, 20.0f});
  leader->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  // Lets the test see that taking a physics-driven leader as target switches its physics off,
  // which physicsOffs counts.
  leader->mPhysicsDriven = true;
  Unit* follower = Add(AK_OBJECT, {900.0f, 500.0f, 0.0f});
  follower->mRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  follower->SetFollowTarget(leader->GetId());
  EXPECT_EQ(follower->mLinkedID2, leader->GetId());
  // The offset is leader minus follower: 1000 - 900 = 100 in x and 20 - 0 = 20 in z. The relative
  // rotation is likewise 90 - 30 = 60 degrees.
  EXPECT_FLOAT_EQ(follower->mAuxPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(follower->mAuxPosition.z, 20.0f);
  EXPECT_NEAR(eng::MatrixToEuler(follower->mAuxRotation).x, 60.0f, 1e-3f);
  EXPECT_EQ(leader->physicsOffs, 1);
  // An unknown target only keeps the identifier.
  follower->SetFollowTarget(4711);
  EXPECT_EQ(follower->mLinkedID2, 4711);
  EXPECT_FLOAT_EQ(follower->mAuxPosition.x, 100.0f);

  follower->MoveBy({5.0f, -5.0f, 1.0f});
  EXPECT_EQ(follower->mPosition, (eng::Vec3{905.0f, 495.0f, 1.0f}));
  // With the leader turned by 90 degrees its side axis points along negative x. The tolerance
  // absorbs the rounding of the trigonometry; w is exactly 1.
  const eng::Vec4 side = leader->GetSideAxis();
  EXPECT_NEAR(side.x, -1.0f, 1e-5f);
  EXPECT_NEAR(side.y, 0.0f, 1e-5f);
  EXPECT_EQ(side.w, 1.0f);
}

TEST_F(PositionServices, CollisionWithTheSameValueLeavesTheGridAlone) {
  auto* unit = new Unit(AK_OBJECT);
  scene_->AddActor(unit, false);
  unit->Place({200.0f, 200.0f, 0.0f}, 50.0f);
  // Takes the unit out of the grid by hand while its flag stays true. If setting the same value
  // again did any work, the unit would reappear in the grid.
  scene_->mGrid.RemoveObject(unit, true);
  ASSERT_TRUE(unit->mCollision);
  unit->SetCollision(true);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(unit));
  unit->SetCollision(false);
  EXPECT_FALSE(unit->mCollision);
  // Now the value really changes from false to true, and that is what enters the unit into the
  // grid.
  unit->SetCollision(true);
  EXPECT_TRUE(scene_->mGrid.ContainsObject(unit));
  unit->SetCollision(false);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(unit));

  // The fake route finder reports collisions by x: 500 is before the limit and free, 1500 is past
  // it and blocked.
  routeFinder_.collisionFromX = 1000.0f;
  EXPECT_FALSE(unit->TestCollisionAtOwnRotation({500.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(unit->TestCollisionAt({1500.0f, 0.0f, 0.0f}, eng::Mat3{}));
  EXPECT_EQ(unit->GetSpeedFactorAt({}), 1.0f);
  EXPECT_FALSE(unit->UpdateRouterShapes());
}

TEST_F(PositionServices, TerrainClassAndFactorByBurnState) {
  // Declared before the house, which is given a pointer to it, so it is destroyed after the house.
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/house.zqp");
  prototype.mTerrainClass = 9;
  Unit house(AK_HOUSE, &prototype);
  Unit person(AK_PERSON);
  EXPECT_EQ(house.GetTerrainClass(), 9);
  // A class set on the object itself wins over the 9 from the prototype.
  house.mTerrainClass = 10;
  EXPECT_EQ(house.GetTerrainClass(), 10);
  // The burn-state classes not in use: every mover passes at full speed.
  EXPECT_EQ(house.GetTerrainFactorFor(&person), 1.0f);
  // Switches the burn-state classes on, which moves the factor from 1 to 0 for the same house and
  // person.
  house.mAuxByte8 = true;
  struct Case {
    int32_t state;
    // The mover may be null; one row asks without any.
    const EGenericObject* other;
  } cases[] = {{3, &person}, {1, &person}, {1, nullptr}, {4, &person}};
  for (const Case& c : cases) {
    house.mObjectState = c.state;
    // No class of any state is registered: 0, as for burn state 3 always.
    EXPECT_EQ(house.GetTerrainFactorFor(c.other), 0.0f) << c.state;
    EXPECT_EQ(house.GetTerrainValue(TC_CAR), 0.0f) << c.state;
  }
}

TEST(PointRecord, ArchiveRoundTripAndShortRecords) {
  // The fields get different values, so a reader that swapped two of them or read them in another
  // order would be noticed.
  PointRecord source;
  source.mValue = 2.5f;
  source.mPoint = {10.0f, -20.0f, 30.0f, 1.0f};
  source.mFirstId = 7;
  source.mSecondId = 99;
  BLNetArchive out;
  ASSERT_TRUE(source.SerializeTo(out));
  BLNetArchive in(out.GetStream());
  PointRecord target;
  ASSERT_TRUE(target.SerializeFrom(in));
  EXPECT_EQ(target.mValue, 2.5f);
  EXPECT_EQ(target.mPoint.y, -20.0f);
  EXPECT_EQ(target.mPoint.w, 1.0f);
  EXPECT_EQ(target.mFirstId, 7);
  EXPECT_EQ(target.mSecondId, 99);

  // A record cut short fails and leaves the record as it was.
  const NetBitStream& full = out.GetStream();
  NetBitStream cut;
  // Reading moves a stream's position, so the bits are taken from a copy and the const original
  // stays as it is.
  NetBitStream copy(full);
  // Copies all but the last 8 bits: of 160 bits, k runs from 0 to 151. Adding 8 on the left
  // instead of subtracting it on the right keeps the unsigned arithmetic from wrapping on a very
  // short stream.
  for (uint32_t k = 0; k + 8 < full.GetBitLength(); ++k) {
    bool bit = false;
    copy.ReadBit(bit);
    cut.WriteBit(bit);
  }
  BLNetArchive shortIn(cut);
  PointRecord untouched;
  EXPECT_FALSE(untouched.SerializeFrom(shortIn));
  EXPECT_EQ(untouched.mValue, 0.0f);
  EXPECT_EQ(untouched.mSecondId, -1);

  // A point that is not finite is refused.
  PointRecord bad;
  // One NaN coordinate is enough; the refusal is expected when the record is read back.
  bad.mPoint.x = std::nanf("");
  BLNetArchive badOut;
  bad.SerializeTo(badOut);
  BLNetArchive badIn(badOut.GetStream());
  EXPECT_FALSE(untouched.SerializeFrom(badIn));
  EXPECT_EQ(untouched.mFirstId, 0);
}

}  // namespace
