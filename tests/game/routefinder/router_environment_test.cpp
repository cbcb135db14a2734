/*
 * Checks how the route finder's environment turns scene objects into collision boxes and answers
 * queries with them. Each test fills a RouterScene with facts under an identifier, and the
 * environment is asked about the same identifier. The shape tests call the static builders, which
 * need no registration; the others register objects or areas first, directly or through
 * ERouteFinder, and then query, search and remove. An object that is to be moved need not be
 * registered itself: its boxes come from the scene's facts, while the obstacles must be registered
 * to be found.
 */
#include "game/routefinder/router_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <tuple>
#include <vector>

#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "tests/support/router_scene.h"

namespace {

using routertest::RouterScene;
using routertest::SceneActor;

// A geom of the physics object.
RouterGeom Geom(int32_t body, int32_t geom, int geomClass, const eng::Vec3& dimensions, const eng::Vec3& position = {}) {
  // How the dimensions are read depends on the class: class 1 takes full side lengths, so {200,
  // 80, 60} gives half sides of 100, 40 and 30; class 2 takes a radius in x; class 3 takes a
  // radius in x and a length in y, which ends up along z. Body and geom together identify the geom
  // in the list of geoms switched off for the router.
  RouterGeom g;
  g.body = body;
  g.geom = geom;
  g.geomClass = geomClass;
  g.dimensions = dimensions;
  g.position = position;
  return g;
}

// The person enters the scene only; a test that wants it as an obstacle must also call AddObject
// on its environment. The actor is returned by reference so that callers can change further facts
// before any shape is built from them.
SceneActor& AddPerson(RouterScene& scene, int32_t id, const eng::Vec3& at, int roleType = 1, int behaviour = 0) {
  SceneActor& a = scene.Add(id, AK_PERSON, at);
  a.physics.collision = true;
  a.person.roleType = roleType;
  a.person.behaviour = behaviour;
  return a;
}

// Half the side lengths along the box's own axes, so a turned box gives the same values as an
// unturned one. The shape must be a box.
eng::Vec3 HalfOf(const ECollisionObject& shape) { return shape.AsBox()->GetBox().GetExtents(); }

// ---------------------------------------------------------------------------------------------
// Shapes by kind

TEST(RouterEnvironmentShapes, PersonBoxesByRoleAndCompanion) {
  // Role type 5 chooses its width by behaviour; behaviour 7 has no width of its own here and gets
  // the 14 of an ordinary person. The height is the same for every row.
  struct Case {
    const char* name;
    int roleType, behaviour;
    bool withDog;
    float halfWidth;
  } const cases[] = {
      {"person", 1, 0, false, 14.0f},       {"dog handler", 2, 0, true, 31.5f}, {"animal 2", 5, 2, false, 40.0f},
      {"animal 3", 5, 3, false, 70.0f},     {"animal 5", 5, 5, false, 60.0f},   {"animal 6", 5, 6, false, 50.0f},
      {"animal 12", 5, 12, false, 30.0f},   {"animal 7", 5, 7, false, 14.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouterScene scene;
    SceneActor& person = AddPerson(scene, 1, {100, 200, 10}, c.roleType, c.behaviour);
    if (c.withDog) {
      // The handler names its companion by identifier, so the dog must be in the scene before the
      // shapes are built. It widens the handler's single box to 31.5 and adds no second one,
      // although a dog of behaviour 2 alone would be 40 wide to each side.
      person.person.companionId = 2;
      AddPerson(scene, 2, {100, 230, 10}, 5, 2);
    }
    ShapeList shapes;
    ERouterEnvironment::BuildShapes(1, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    const ECollisionBox& box = *shapes[0]->AsBox();
    EXPECT_FLOAT_EQ(HalfOf(box).x, c.halfWidth);
    EXPECT_FLOAT_EQ(HalfOf(box).y, c.halfWidth);
    EXPECT_FLOAT_EQ(HalfOf(box).z, 55.0f);
    // The position is at the feet: z 10 plus the half height of 55 puts the centre at 65, so the
    // box stands on the person's position instead of being centred on it.
    EXPECT_NEAR((box.GetBox().GetCentre() - eng::Vec3{100, 200, 65}).Length(), 0.0f, 1e-4f) << "centred 55 up";
  }
  // A person whose prototype has collision off gets nothing.
  RouterScene scene;
  AddPerson(scene, 1, {}).physics.collision = false;
  ShapeList none;
  ERouterEnvironment::BuildShapes(1, none);
  EXPECT_TRUE(none.empty());
}

// The same five geoms go through the object path and the vehicle path, so any difference in the
// number of boxes comes from the kind and the vehicle type alone.
TEST(RouterEnvironmentShapes, PhysicsGeomsGiveBoxesAndVehiclesMergeThem) {
  auto setUp = [](RouterScene& scene, uint32_t kind, int vehicleType) {
    SceneActor& a = scene.Add(1, kind, {1000, 0, 0}, eng::RotationZ(0.5f));
    a.vehicle.vehicleType = vehicleType;
    a.physics.collision = true;
    a.physics.geoms = {Geom(0, 0, 1, {200, 80, 60}, {0, 0, 30}), Geom(0, 1, 2, {20, 0, 0}, {150, 0, 40}),
                       Geom(1, 0, 3, {10, 100, 0}, {-120, 0, 20}), Geom(1, 1, 4, {10, 50, 0}), Geom(2, 0, 9, {5, 5, 5})};
    // An entry is body × 1024 + geom: 1 × 1024 + 1 = 1025 names body 1, geom 1, which is the class
    // 4 geom above.
    a.physics.routerCollisionsOff = {1 * 1024 + 1};  // the capsule is listed off
  };
  {
    RouterScene scene;
    setUp(scene, AK_OBJECT, 0);
    ShapeList shapes;
    ERouterEnvironment::BuildShapes(1, shapes);
    ASSERT_EQ(shapes.size(), 3u) << "box, sphere and cylinder; the capsule listed off, class 9 none";
    EXPECT_EQ(HalfOf(*shapes[0]), (eng::Vec3{100, 40, 30}));
    EXPECT_EQ(HalfOf(*shapes[1]), (eng::Vec3{20, 20, 20}));
    // The cylinder's radius of 10 fills x and y, and its length of 100 is halved to 50 along z.
    // The boxes come in the order of the geoms list, which the indices here rely on.
    EXPECT_EQ(HalfOf(*shapes[2]), (eng::Vec3{10, 10, 50}));
    // Placed by the object's pose.
    const eng::Vec3 expected = eng::Vec3{1000, 0, 0} + eng::RotationZ(0.5f) * eng::Vec3{150, 0, 40};
    EXPECT_LT((shapes[1]->AsBox()->GetBox().GetCentre() - expected).Length(), 1e-3f);
  }
  // Types 0 and 303 merge the counted geoms into one box, and 303 also makes its footprint square.
  // Type 400 keeps them apart, as an ordinary object does.
  for (const int type : {0, 303, 400}) {
    SCOPED_TRACE(type);
    RouterScene scene;
    setUp(scene, AK_VEHICLE, type);
    ShapeList shapes;
    ERouterEnvironment::BuildShapes(1, shapes);
    if (type == 400) {
      EXPECT_EQ(shapes.size(), 3u) << "one box per counted geom";
      continue;
    }
    ASSERT_EQ(shapes.size(), 1u);
    const eng::Vec3 half = HalfOf(*shapes[0]);
    // The two centres alone lie 150 + 120 = 270 apart along x, so a box holding both needs a half
    // length of at least 135; their radii make the real one larger. The bound is kept loose on
    // purpose of testing containment, not an exact size.
    EXPECT_GE(half.x, 135.0f) << "holds the sphere at 150 and the cylinder at -120";
    if (type == 303) {
      EXPECT_FLOAT_EQ(half.y, half.x) << "a square footprint";
    }
  }
  // A model child with a collision box follows the child's placement.
  RouterScene scene;
  SceneActor& a = scene.Add(1, AK_OBJECT, {0, 0, 0});
  a.physics.collision = true;
  RouterPhysicsFacts::Child child;
  // The child's quarter turn carries its geom from (100, 0, 0) to (0, 100, 0), and its position
  // then adds 500 in y, which gives the (0, 600, 0) expected below. Adding the position before
  // turning would give another point.
  child.position = {0, 500, 0};
  child.rotation = eng::RotationZ(1.5707963f);
  child.geoms = {Geom(0, 0, 1, {10, 10, 10}, {100, 0, 0})};
  a.physics.children.push_back(child);
  ShapeList shapes;
  ERouterEnvironment::BuildShapes(1, shapes);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_LT((shapes[0]->AsBox()->GetBox().GetCentre() - eng::Vec3{0, 600, 0}).Length(), 1e-3f);
}

// The house is turned by a quarter and stands away from the origin, so a part placed without the
// house's pose would miss its expected centre.
TEST(RouterEnvironmentShapes, OpenHouseWallsClosedDoorsAndChildren) {
  RouterScene scene;
  SceneActor& house = scene.Add(1, AK_OPEN_HOUSE, {1000, 0, 0}, eng::RotationZ(1.5707963f));
  house.physics.collision = true;
  house.physics.hasEntity = true;  // no physics geometry of its own: the entity's bounds
  house.physics.boundsMin = {-300, -200, 0};
  house.physics.boundsMax = {300, 200, 250};
  RouterPhysicsFacts::HousePart wall;
  wall.position = {0, 200, 0};
  wall.hasEntity = true;
  wall.boundsMin = {-300, -10, 0};
  wall.boundsMax = {300, 10, 250};
  RouterPhysicsFacts::HousePart closed = wall, open = wall, bare = wall, built = wall;
  closed.door = true;
  closed.position = {100, -200, 0};
  closed.boundsMin = {-40, -5, 0};
  closed.boundsMax = {40, 5, 200};
  // Copied from the closed door once that is complete, so the two doors differ in the open flag
  // alone and only that flag can explain the missing box.
  open = closed;
  open.open = true;
  bare.hasEntity = false;  // a wall without entity is skipped with a message
  built.hasEntity = false;
  // Geoms count even though the part has no entity: the full sides {20, 600, 250} give the half
  // sides {10, 300, 125} expected below.
  built.geoms = {Geom(0, 0, 1, {20, 600, 250}, {0, 0, 125})};  // a wall model with physics geometry
  built.position = {300, 0, 0};
  house.physics.houseParts = {wall, closed, open, bare, built};
  RouterPhysicsFacts::Child child;
  child.position = {-200, 0, 0};
  child.geoms = {Geom(0, 0, 2, {30, 0, 0})};
  house.physics.children = {child};
  ShapeList shapes;
  ERouterEnvironment::BuildShapes(1, shapes);
  // The house, the wall, the closed door, the wall with geometry, the child: the open door and
  // the wall without entity give none.
  ASSERT_EQ(shapes.size(), 5u);
  const eng::Mat3 turn = eng::RotationZ(1.5707963f);
  const eng::Vec3 at{1000, 0, 0};
  // The boxes are compared by index, so their order matters: the house first, then its parts in
  // list order, then its children. The z values are the middles of the bounds, for example 100 for
  // the door that reaches from 0 to 200, and 125 for the walls that reach from 0 to 250.
  const eng::Vec3 expected[] = {at + turn * eng::Vec3{0, 0, 125}, at + turn * eng::Vec3{0, 200, 125},
                                at + turn * eng::Vec3{100, -200, 100}, at + turn * eng::Vec3{300, 0, 125},
                                at + turn * eng::Vec3{-200, 0, 0}};
  const eng::Vec3 halves[] = {{300, 200, 125}, {300, 10, 125}, {40, 5, 100}, {10, 300, 125}, {30, 30, 30}};
  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT((shapes[i]->AsBox()->GetBox().GetCentre() - expected[i]).Length(), 0.01f);
    EXPECT_LT((HalfOf(*shapes[i]) - halves[i]).Length(), 0.01f);
  }
}

// The box a search moves: an object with collision keeps the first of its shapes; one whose
// collision is off (a drone in the air) still gets a person's box or its entity's bounds.
TEST(RouterEnvironmentShapes, SearchBoxWhateverTheCollisionSetting) {
  // Collision, entity and geoms are switched separately to show which source wins. The entity's
  // bounds differ in size from the geoms, so the resulting box tells where it came from: half
  // sides of 60, 40 and 15 can only be the entity's.
  auto setUp = [](RouterScene& scene, uint32_t kind, bool collision, bool entity, bool geoms) {
    SceneActor& a = scene.Add(1, kind, {1000, 0, 0}, eng::RotationZ(0.5f));
    a.physics.collision = collision;
    a.vehicle.vehicleType = 303;
    a.physics.hasEntity = entity;
    a.physics.boundsMin = {-60, -40, 0};
    a.physics.boundsMax = {60, 40, 30};
    if (geoms) a.physics.geoms = {Geom(0, 0, 1, {200, 80, 60}, {0, 0, 30}), Geom(0, 1, 2, {20, 0, 0}, {150, 0, 40})};
  };
  struct Case {
    const char* name;
    uint32_t kind;
    bool collision, entity, geoms;
    // Where the box is expected to come from. With collision off the geoms do not count, even when
    // present: the vehicle in the air gets its entity's bounds, and the last row, which has geoms
    // but no entity, gets nothing.
    enum { kNone, kShapes, kPerson, kEntity } expect;
  } const cases[] = {
      {"vehicle with collision: its merged box", AK_VEHICLE, true, true, true, Case::kShapes},
      {"object with collision: its first geom", AK_OBJECT, true, true, true, Case::kShapes},
      {"person with collision", AK_PERSON, true, false, false, Case::kShapes},
      {"vehicle in the air, collision off", AK_VEHICLE, false, true, true, Case::kEntity},
      {"object with collision but no geoms", AK_OBJECT, true, true, false, Case::kEntity},
      {"person with collision off", AK_PERSON, false, false, false, Case::kPerson},
      {"collision off and no entity", AK_VEHICLE, false, false, true, Case::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouterScene scene;
    setUp(scene, c.kind, c.collision, c.entity, c.geoms);
    ShapeList box;
    ERouterEnvironment::BuildSearchBox(1, box);
    // An empty list is a valid result for an object with nothing to build from, so it must be
    // handled before the first box is read.
    if (c.expect == Case::kNone) {
      EXPECT_TRUE(box.empty());
      continue;
    }
    ASSERT_EQ(box.size(), 1u);
    ASSERT_NE(box[0]->AsBox(), nullptr);
    EXPECT_EQ(box[0]->GetOwner(), 1);
    const OrientedBox& got = box[0]->AsBox()->GetBox();
    eng::Vec3 half, centre;
    switch (c.expect) {
      case Case::kShapes: {
        ShapeList shapes;
        // The expectation is taken from BuildShapes itself, so this row checks that both builders
        // agree on the first box; the sizes themselves are checked in the tests above.
        ERouterEnvironment::BuildShapes(1, shapes);
        ASSERT_FALSE(shapes.empty());
        half = HalfOf(*shapes[0]);
        centre = shapes[0]->AsBox()->GetBox().GetCentre();
        break;
      }
      case Case::kPerson:
        // A person gets the fixed person's box even without geoms or an entity, standing on its
        // position: half height 55, centre at z 55.
        half = {14, 14, 55};
        centre = {1000, 0, 55};
        break;
      default:
        half = {60, 40, 15};
        // The bounds run from 0 to 30 in z, so their middle lies 15 above the object's position,
        // and it is placed by the object's pose.
        centre = eng::Vec3{1000, 0, 0} + eng::RotationZ(0.5f) * eng::Vec3{0, 0, 15};
        break;
    }
    EXPECT_LT((got.GetExtents() - half).Length(), 1e-3f);
    EXPECT_LT((got.GetCentre() - centre).Length(), 1e-3f);
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

TEST(RouterEnvironmentRegistration, ObjectsAndAreasComeAndGo) {
  RouterScene scene;
  AddPerson(scene, 1, {0, 0, 0});
  scene.Add(2, AK_OBJECT, {500, 0, 0});  // collision off: no shapes
  const TerrainClass* fromFile = scene.AddClass("mud", 1.0f);  // column 11 is 0, as read from the file
  const TerrainClass* free = scene.AddClass("free", 1.0f, {{TC_UNUSED, 1.0f}});
  scene.AddArea(3, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, 100.0f, fromFile);
  scene.AddArea(4, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, 100.0f, free);
  ERouterEnvironment env;
  const ShapeList* person = env.AddObject(1);
  ASSERT_NE(person, nullptr);
  // Adding an object twice must return the same list; a second set of boxes would leave some
  // behind after a single removal.
  EXPECT_EQ(env.AddObject(1), person) << "registered once";
  EXPECT_EQ(env.AddObject(2), nullptr);
  EXPECT_FALSE(env.IsRegistered(2));
  // The serial is copied out while the object is registered, because the list belongs to the
  // environment and must not be read after RemoveObject.
  const int32_t serial = (*person)[0]->GetSerial();
  EXPECT_EQ(env.GetShapeBySerial(serial), (*person)[0].get());
  ASSERT_NE(env.AddVirtualObject(3), nullptr);
  // Area 4 covers the same ground as area 3, so the 0 read next comes from area 3, the only one of
  // the two that was taken in.
  EXPECT_EQ(env.AddVirtualObject(4), nullptr) << "a fully free area restricts nobody";
  EXPECT_EQ(env.GetTerrainValue(TC_UNUSED, {0, 0, 0}), 0.0f);
  env.RemoveObject(1);
  EXPECT_FALSE(env.IsRegistered(1));
  EXPECT_EQ(env.GetShapeBySerial(serial), nullptr);
  env.RemoveVirtualObject(3);
  // With no area left at the point the value is 1, so ground without an area is unrestricted.
  EXPECT_EQ(env.GetTerrainValue(TC_UNUSED, {0, 0, 0}), 1.0f);
}

TEST(RouterEnvironmentRegistration, ContainerVolumeGivesAnUprightBoxArea) {
  RouterScene scene;
  // The object is tilted about x as well as turned about z, so an area that simply took over its
  // rotation would fail the upright check below.
  SceneActor& a = scene.Add(1, AK_OBJECT, {1000, 1000, 0}, eng::RotationZ(0.3f) * eng::RotationX(0.4f));
  a.physics.collision = true;
  a.physics.geoms = {Geom(0, 0, 1, {100, 100, 100})};
  a.physics.hasContainerVolume = true;
  a.physics.containerPosition = {0, 0, 50};
  a.physics.containerExtents = {200, 100, 50};
  SceneActor& b = scene.Add(2, AK_OBJECT, {1000, 1000, 0});
  b.physics = a.physics;
  ERouterEnvironment env;
  // Object 2 is added before object 1, so the answer 1 further down proves that the order goes by
  // identifier and not by time of registration.
  env.AddObject(2);
  env.AddObject(1);
  const OrientedBox* box = env.GetBoxArea(1);
  ASSERT_NE(box, nullptr);
  // Upright: turned about z only.
  EXPECT_NEAR(box->GetRotation()(2, 2), 1.0f, 1e-5f);
  // The height of 5000 is ignored by the 2D query, while the query after it takes height into
  // account and finds nothing at the same point.
  EXPECT_EQ(env.GetBoxAreaAt2D({1000, 1000, 5000}), 1) << "the first by identifier";
  EXPECT_EQ(env.GetBoxAreaAt({1000, 1000, 5000}), -1);
  EXPECT_EQ(env.GetBoxAreaAt({5000, 5000, 0}), -1);
  env.RemoveObject(1);
  // The container area goes with its object; the overlapping area of object 2 then answers for the
  // same ground.
  EXPECT_EQ(env.GetBoxArea(1), nullptr);
  EXPECT_EQ(env.GetBoxAreaAt2D({1000, 1000, 0}), 2);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST(RouterEnvironmentQueries, MarginsWidenTheRightAxes) {
  // Only the wall is registered at first. The person's boxes are taken from the scene and tried at
  // the given pose, wherever the person really stands.
  RouterScene scene;
  AddPerson(scene, 1, {0, 0, 0});
  SceneActor& wall = scene.Add(2, AK_OBJECT, {0, 0, 0});
  wall.physics.collision = true;
  wall.physics.geoms = {Geom(0, 0, 1, {20, 20, 20})};
  ERouterEnvironment env;
  env.AddObject(2);
  struct Case {
    const char* name;
    eng::Vec3 at;  // where the person stands
    bool has, finds;
  } const cases[] = {
      {"beside, within the margin", {30, 0, 0}, true, true},
      {"beside, beyond it", {40, 0, 0}, false, false},
      {"above, within the margin in z only", {0, 0, 15}, false, true},  // box bottom at 15, wall top at 10
      {"overlapping", {10, 0, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The person's half width of 14 and the wall's 10 touch at 24, or at 34 with the margin of 10,
    // so x 30 collides and x 40 does not. Above the wall the gap is 15 − 10 = 5: FindCollisions
    // widens z too and finds the wall, while HasCollision widens x and y only and does not.
    const ETransform pose{c.at, eng::Mat3::Identity()};
    EXPECT_EQ(env.HasCollision(1, pose, 0, 10.0f), c.has);
    CollisionShapeSet found;
    EXPECT_EQ(env.FindCollisions(1, pose, found, 0, 10.0f), c.finds);
    EXPECT_EQ(found.size(), c.finds ? 1u : 0u);
  }
  // A shape as it stands: the person's own box skipped, the wall's found.
  ECollisionObject* own = env.GetCollisionObject(1);
  EXPECT_EQ(own, nullptr) << "the person is not registered";
  // Registered only now, after the check that an unregistered object has no collision object. From
  // here on the person's own box is among the registered shapes and has to be skipped by its
  // owner's identifier.
  env.AddObject(1);
  ASSERT_EQ(env.GetShapeCount(1), 1);
  ECollisionObject* shape = env.GetShape(1, 0);
  ASSERT_NE(shape, nullptr);
  ECollisionBox* box = shape->AsBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(env.GetShape(1, 1), nullptr);
  EXPECT_TRUE(env.HasShapeCollision(1, *box, 0, false, 0)) << "standing in the wall";
  CollisionShapeSet hits;
  EXPECT_TRUE(env.FindShapeCollisions(1, *box, hits, 0));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ((*hits.begin())->GetOwner(), 2);
  env.RemoveObject(1);
  // Copies widen the same way.
  std::vector<ECollisionBox> copies;
  // The copies can still be made after the person has been removed. The margin turns the half
  // width of 14 into 24 and leaves the half height at 55.
  env.CopyObjectShapes(copies, 1, 10.0f);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].GetBox().GetExtents(), (eng::Vec3{24, 24, 55}));
  // The second call replaces the contents of the vector instead of appending to it: the first
  // entry now has the widened half height of 65.
  env.CopyObjectShapesAll(copies, 1, 10.0f);
  EXPECT_EQ(copies[0].GetBox().GetExtents(), (eng::Vec3{24, 24, 65}));
}

TEST(RouterEnvironmentQueries, NearestIntersectionSkipsPassableShapesAndOtherKinds) {
  RouterScene scene;
  const TerrainClass* open = scene.AddClass("open", 1.0f);
  // Four equal boxes stand in a row along the ray, so each filter that applies shows as a jump to
  // the next box behind.
  for (const auto& [id, x, kind] : {std::tuple{1, 100.0f, AK_OBJECT}, std::tuple{2, 200.0f, AK_HOUSE},
                                    std::tuple{3, 300.0f, AK_OBJECT}, std::tuple{4, 400.0f, AK_OBJECT}}) {
    SceneActor& a = scene.Add(id, kind, {x, 0, 0});
    a.physics.collision = true;
    a.physics.geoms = {Geom(0, 0, 1, {20, 20, 20})};
  }
  ERouterEnvironment env;
  for (int32_t id = 1; id <= 4; ++id) env.AddObject(id);
  env.SetTerrainClass(1, open);  // passable for every column
  int32_t object = -1;
  eng::Vec3 hit;
  ASSERT_TRUE(env.FindNearestIntersection({0, 0, 0}, {1000, 0, 0}, TC_CAR, AK_OBJECT, &object, &hit, -1, -1));
  EXPECT_EQ(object, 3) << "1 passable, 2 a house outside the mask";
  // The ray meets the near face: the centre at 300 less the half side of 10.
  EXPECT_NEAR(hit.x, 290.0f, 1e-3f);
  // With houses in the mask, object 2 is the nearest one again, since object 1 stays passable. The
  // hit pointer may be null when only the object is wanted.
  ASSERT_TRUE(env.FindNearestIntersection({0, 0, 0}, {1000, 0, 0}, TC_CAR, AK_OBJECT | AK_HOUSE, &object, nullptr, 3, -1));
  EXPECT_EQ(object, 2);
  EXPECT_FALSE(env.FindNearestIntersection({0, 0, 0}, {1000, 0, 0}, TC_CAR, AK_PERSON, nullptr, nullptr, -1, -1));
}

// Exactly half the corners is not enough. For an unturned box and a straight shore this means that
// all four corners must be wet.
TEST(RouterEnvironmentQueries, WaterNeedsMoreThanHalfTheCorners) {
  RouterScene scene;
  SceneActor& boat = scene.Add(1, AK_VEHICLE, {0, 0, 0});
  boat.physics.collision = true;
  boat.physics.geoms = {Geom(0, 0, 1, {200, 100, 50})};
  scene.water = [](const eng::Vec3& p) { return p.x > 0.0f; };
  ERouterEnvironment env;
  env.AddObject(1);
  struct Case {
    float x;
    float margin;
    bool square, inWater;
  } const cases[] = {
      {0.0f, 0.0f, false, false},     // two corners of four: only half
      {150.0f, 0.0f, false, true},    // all four
      {-150.0f, 0.0f, false, false},  // none
      {105.0f, 0.0f, true, false},    // the square of the 2D radius (112) reaches back out of the water
      {115.0f, 0.0f, true, true},
      {105.0f, 10.0f, false, false},  // the margin widens the box back out of the water
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " square " << c.square << " margin " << c.margin);
    // The box reaches 100 along x, so at x 105 its rear corners would be at 5, in the water. The
    // square reaches √(100² + 50²) ≈ 111.8 and puts them at −6.8; the margin of 10 puts them at
    // −5. At x 115 the square's rear corners are at 3.2 and count as wet.
    EXPECT_EQ(env.IsInWater(1, {{c.x, 0, 0}, eng::Mat3::Identity()}, c.margin, c.square), c.inWater);
  }
}

TEST(RouterEnvironmentQueries, ClearEmptiesEverythingAndTakesTheMissionsSide) {
  RouterScene scene;
  AddPerson(scene, 1, {0, 0, 0});
  scene.AddStreet(5, {{0, 0, 0}, {500, 0, 0}});
  ERouterEnvironment env;
  env.AddObject(1);
  env.GetStreetGraph(ST_CARSTREET)->AddStreet(5, true);
  // Clear reads the mission's flag at the time of the call, so the flag has to be set beforehand.
  // The second round shows that it is also taken back to false and does not stick.
  scene.missionSideFlag = true;
  env.Clear();
  EXPECT_TRUE(env.GetSideFlag());
  EXPECT_FALSE(env.IsRegistered(1));
  EXPECT_EQ(env.GetStreetGraph(ST_CARSTREET)->GetNodeCount(), 0);
  EXPECT_FALSE(env.HasCollision(2, {{0, 0, 0}, eng::Mat3::Identity()}, 0, 0.0f));
  scene.missionSideFlag = false;
  env.Clear();
  EXPECT_FALSE(env.GetSideFlag());
}

// A limit of 0 stands for no limit, not for a corner that may not move at all.
TEST(RouterEnvironmentQueries, AvoidanceLimitsCornersNearOtherObstacles) {
  RouterScene scene;
  // A small box at 0, a long wall from x 400 to 800, and a box far away.
  for (const auto& [id, x, size] : {std::tuple{1, 0.0f, eng::Vec3{100, 100, 100}},
                                    std::tuple{2, 600.0f, eng::Vec3{400, 1400, 100}},
                                    std::tuple{3, 5000.0f, eng::Vec3{100, 100, 100}}}) {
    SceneActor& a = scene.Add(id, AK_OBJECT, {x, 0, 0});
    a.physics.collision = true;
    a.physics.geoms = {Geom(0, 0, 1, size)};
  }
  ERouterEnvironment env;
  for (int32_t id = 1; id <= 3; ++id) env.AddObject(id);
  // Limits come from the distance to neighbouring shapes, so every obstacle has to be registered
  // before this call.
  env.OptimizeAvoidance();
  auto limits = [&](int32_t id) {
    std::map<std::pair<float, float>, float> out;
    const ERouterPolygon& outline = (*env.GetObjectShapes(id))[0]->GetOutline();
    // Corners are looked up by their exact coordinates, so the result does not depend on which
    // corner the outline starts with. The count of four checked below also shows that no two
    // corners fell together.
    for (int i = 0; i < outline.GetCount(); ++i) out[{outline.GetPoint(i).x, outline.GetPoint(i).y}] = outline.GetLimit(i);
    return out;
  };
  // The small box's corners facing the wall, moved out by 493.5, lie in the wall's grown outline:
  // they may move half their 350 to the wall; the corners facing away keep no limit.
  const auto small = limits(1);
  ASSERT_EQ(small.size(), 4u);
  // The corner at x 50 is 350 from the wall's face at x 400, and it gets half of that. The other
  // half is left to the wall's side of the gap.
  EXPECT_NEAR(small.at({50.0f, 50.0f}), 175.0f, 0.5f);
  EXPECT_NEAR(small.at({50.0f, -50.0f}), 175.0f, 0.5f);
  EXPECT_EQ(small.at({-50.0f, 50.0f}), 0.0f);
  EXPECT_EQ(small.at({-50.0f, -50.0f}), 0.0f);
  // The far box begins at x 4950, which is 4150 beyond the wall's end at 800, too far for either
  // to limit the other.
  for (const auto& [corner, limit] : limits(3)) EXPECT_EQ(limit, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Free positions

// A square obstacle of half side 50 at the point.
void AddBlock(RouterScene& scene, int32_t id, const eng::Vec3& at) {
  // The geom's centre is raised by 50, so the block stands on the given point and reaches from 0
  // to 100 above it, across the height of a person.
  SceneActor& a = scene.Add(id, AK_OBJECT, at);
  a.physics.collision = true;
  a.physics.geoms = {Geom(0, 0, 1, {100, 100, 100}, {0, 0, 50})};
}

TEST(RouterEnvironmentFreePosition, BothSearchesTakeTheFirstFreeCandidate) {
  RouterScene scene;
  AddPerson(scene, 1, {-400, 0, 0}).radius2D = 14.0f;
  // Twice the half height of 55 that a person's box has, so the actor's bounds agree with its box.
  scene.Actor(1).boundsHeight = 110.0f;
  AddBlock(scene, 10, {0, 0, 0});
  ERouterEnvironment env;
  env.AddObject(10);
  env.AddObject(1);
  // To clear the block along x or y a person must stand more than 50 + 14 = 64 from its centre.
  // Even the diagonal of a radius of 40 reaches only about 57, so the last row cannot succeed.
  struct Case {
    const char* name;
    eng::Vec3 wished;
    float radius;
    bool found, unchanged;
  } const cases[] = {
      {"a free point comes back itself", {300, 0, 0}, 200.0f, true, true},
      {"radius 0 tests the point only", {0, 0, 0}, 0.0f, false, true},
      {"radius 0 on a free point", {300, 0, 0}, 0.0f, true, true},
      {"an occupied point moves aside", {0, 0, 0}, 300.0f, true, false},
      {"too small a radius finds nothing", {0, 0, 0}, 40.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Vec3 near = c.wished, free = c.wished;
    // The wished point and the result may be the same variable. When the search fails, that
    // variable must keep its old value, which the unchanged column checks.
    EXPECT_EQ(env.FindFreePositionNear(1, near, near, c.radius, 0), c.found);
    EXPECT_EQ(env.FindFreePosition(1, free, c.radius, 3.0f, 0, nullptr), c.found);
    EXPECT_EQ(near == c.wished, c.unchanged);
    EXPECT_EQ(free == c.wished, c.unchanged);
    if (c.found) {
      EXPECT_FALSE(env.HasCollision(1, {near, eng::Mat3::Identity()}, 0, 0.0f));
      EXPECT_FALSE(env.HasCollision(1, {free, eng::Mat3::Identity()}, 0, 0.0f));
    }
  }
  // An object without boxes: true at once, P as it was.
  eng::Vec3 p{0, 0, 0};
  EXPECT_TRUE(env.FindFreePositionNear(99, p, p, 300.0f, 0));
  EXPECT_TRUE(env.FindFreePosition(99, p, 300.0f, 3.0f, 0, nullptr));
  EXPECT_EQ(p, (eng::Vec3{0, 0, 0}));
  // Standing exactly at P there is no direction: every candidate is P itself.
  scene.Actor(1).position = {0, 0, 0};
  // Removed and added again so that the registered boxes follow the actor's new position.
  env.RemoveObject(1);
  env.AddObject(1);
  p = {0, 0, 0};
  EXPECT_FALSE(env.FindFreePositionNear(1, p, p, 300.0f, 0));
  // The direction from the object to P has length zero here; dividing by that length would give
  // values that are not numbers, and they must not reach the result.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(RouterEnvironmentFreePosition, RulesOfPlaceHold) {
  RouterScene scene;
  AddBlock(scene, 10, {0, 0, 0});
  ERouterEnvironment env;
  env.AddObject(10);
  // A person inside an open house stays over that house.
  {
    // The scene answers which open house lies below a point, with −1 for none. Candidates over any
    // answer other than 50 must be passed over, even when they are free.
    AddPerson(scene, 1, {-400, 0, 0}).person.openHouseId = 50;
    // The house lies at y < −100; the first free candidate of both searches lies at y 150.
    scene.below = [](const eng::Vec3& p) { return p.y < -100.0f ? 50 : -1; };
    eng::Vec3 p{0, 0, 0};
    ASSERT_TRUE(env.FindFreePositionNear(1, p, p, 300.0f, 0));
    EXPECT_LT(p.y, -100.0f);
    p = {0, 0, 0};
    ASSERT_TRUE(env.FindFreePosition(1, p, 300.0f, 3.0f, 0, nullptr));
    EXPECT_LT(p.y, -100.0f);
    // Taken back so that the house rule cannot affect the people and the boat that follow.
    scene.below = nullptr;
  }
  // The map boundary holds when P lies inside it.
  {
    AddPerson(scene, 2, {-400, 0, 0});
    eng::Vec3 p{0, 0, 0};
    ASSERT_TRUE(env.FindFreePosition(2, p, 300.0f, 3.0f, 0, nullptr));
    EXPECT_EQ(p, (eng::Vec3{0, 150, 0})) << "without a boundary the first free candidate";
    // The upper edge at y 60 holds P at y 0 but shuts out the first candidate at y 150, half the
    // radius of 300 away, so the search goes on to the opposite side.
    scene.mapBoundary = {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 60, 0}, {-1000, 60, 0}};
    p = {0, 0, 0};
    ASSERT_TRUE(env.FindFreePosition(2, p, 300.0f, 3.0f, 0, nullptr));
    EXPECT_EQ(p, (eng::Vec3{0, -150, 0})) << "the next one, inside the boundary";
    // With P outside the boundary it does not hold.
    scene.mapBoundary = {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, -900, 0}, {-1000, -900, 0}};
    p = {0, 0, 0};
    ASSERT_TRUE(env.FindFreePosition(2, p, 300.0f, 3.0f, 0, nullptr));
    EXPECT_EQ(p, (eng::Vec3{0, 150, 0}));
    scene.mapBoundary.clear();
  }
  // A boat only where more than half of its square outline lies in water.
  {
    SceneActor& boat = scene.Add(3, AK_VEHICLE, {-400, 0, 0});
    boat.column = TC_BOAT;
    boat.physics.collision = true;
    boat.physics.geoms = {Geom(0, 0, 1, {40, 20, 20})};
    // The boat's square reaches √(20² + 10²) ≈ 22.4, so all four corners are wet only beyond y 380
    // + 22.4 = 402.4. The wished point at y 300 is dry, and the radius of 400 leaves enough room
    // to get there.
    scene.water = [](const eng::Vec3& p) { return p.y > 380.0f; };
    env.AddObject(3);
    eng::Vec3 p{-400, 300, 0};
    ASSERT_TRUE(env.FindFreePositionNear(3, p, p, 400.0f, 0));
    EXPECT_TRUE(env.IsInWater(3, {p, eng::Mat3::Identity()}, 0.0f, true));
    scene.water = nullptr;
  }
}

// The searches collect their shapes once; every shape that blocks a candidate by the search's own
// rules must be among them. Coming diagonally, the candidates of FindFreePositionNear lie on turned
// axes, up to √2 × the radius away in x or y: a shape beside the farthest of them lies beyond the
// object's 2D radius plus the radius.
TEST(RouterEnvironmentFreePosition, ShapesBesideTheFarthestCandidatesBlockToo) {
  RouterScene scene;
  AddPerson(scene, 1, {-1000, -1000, 0});
  // The yard reaches 700 from P along x and y, plus the person's 14, while the far corners lie at
  // 600 × √2 ≈ 848.5 and so clear it.
  SceneActor& yard = scene.Add(10, AK_OBJECT, {0, 0, 0});  // covers every nearer candidate
  yard.physics.collision = true;
  yard.physics.geoms = {Geom(0, 0, 1, {1400, 1400, 100}, {0, 0, 50})};
  SceneActor& post = scene.Add(11, AK_OBJECT, {-900, 0, 0});  // beside the first far corner, (−848, 0)
  post.physics.collision = true;
  post.physics.geoms = {Geom(0, 0, 1, {60, 60, 100}, {0, 0, 50})};
  ERouterEnvironment env;
  env.AddObject(10);
  env.AddObject(11);
  for (const bool scan : {false, true}) {
    SCOPED_TRACE(scan ? "testing every shape" : "the grid's shapes");
    // The switch can be changed on a filled environment. Both ways must give the same position,
    // because the grid may only save tests and never drop a shape that blocks.
    env.SetScanAllShapes(scan);
    // Set anew in each round, since a successful search overwrites it. The post's nearest face is
    // 870 from P, well beyond the radius of 600 plus the person's 2D radius of about 20, so
    // collecting within that sum would miss it.
    eng::Vec3 p{0, 0, 0};
    ASSERT_TRUE(env.FindFreePositionNear(1, p, p, 600.0f, 0));
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 848.53f, 0.01f) << "the next far corner, not the one beside the post";
  }
}

TEST(RouterEnvironmentFreePosition, HelicopterLandsOnHelilandingWithTheFlag) {
  RouterScene scene;
  // The first value holds for the columns that are not listed, so the pad is 0 for the
  // helicopter's own TC_AIRPLANE and 1 for TC_HELILANDING alone.
  const TerrainClass* pad = scene.AddClass("pad", 0.0f, {{TC_HELILANDING, 1.0f}});
  scene.AddArea(20, {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}}, 100.0f, pad);
  SceneActor& heli = scene.Add(1, AK_VEHICLE, {-1000, 0, 0});
  heli.vehicle.helicopter = true;
  heli.column = TC_AIRPLANE;
  heli.physics.collision = true;
  heli.physics.geoms = {Geom(0, 0, 1, {60, 60, 40})};
  ERouterEnvironment env;
  env.AddVirtualObject(20);
  env.AddObject(1);
  eng::Vec3 p{0, 0, 10};
  EXPECT_FALSE(env.FindFreePosition(1, p, 0.0f, 0.0f, 0, nullptr)) << "the pad blocks its own column";
  // A radius of 0 leaves only the point itself to be tested, so the flag alone turns the refusal
  // above into a success, in both searches.
  EXPECT_TRUE(env.FindFreePosition(1, p, 0.0f, 0.0f, ERouterEnvironment::kFreeHeliLanding, nullptr));
  EXPECT_TRUE(env.FindFreePositionNear(1, p, p, 0.0f, ERouterEnvironment::kFreeHeliLanding));
}

// ---------------------------------------------------------------------------------------------
// What the scene calls

TEST(RouterEnvironmentRouteFinder, SceneObjectsReachTheEnvironment) {
  RouterScene scene;
  const TerrainClass* mud = scene.AddClass("mud", 0.5f);
  scene.AddArea(7, {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}, 200.0f, mud);
  // The finder is handed engine objects, but the facts about them come from the scene, so mID must
  // match the identifier used in AddPerson. The same holds for the area's 7.
  EGenericObject person(AK_PERSON);
  person.mID = 8;
  AddPerson(scene, 8, {0, 0, 0}).column = TC_CIVILIAN;
  Actor area(AK_VIRTUAL_OBJECT, 7);
  EGenericObject other(AK_PERSON);
  other.mID = 9;
  AddPerson(scene, 9, {300, 0, 0});
  ERouteFinder finder;
  finder.AddVirtualObject(&area);
  finder.AddObject(&person);
  EXPECT_TRUE(finder.GetEnvironment().IsRegistered(8));
  // An object of one box takes its bounds from it.
  EXPECT_NEAR(person.GetRadius2D(), std::hypot(14.0f, 14.0f), 1e-3f);
  // The radius is half the diagonal of the whole box: √(14² + 14² + 55²) ≈ 58.5. Registration
  // writes both radii into the object it was given.
  EXPECT_NEAR(person.GetRadius(), std::sqrt(14.0f * 14.0f * 2.0f + 55.0f * 55.0f), 1e-3f);
  EXPECT_FLOAT_EQ(finder.GetSpeedFactor(&person, {0, 0, 10}), 0.5f);
  // The other person is never registered. Tried at x 10, its box overlaps the first one, as two
  // half widths of 14 reach each other up to 28.
  EXPECT_TRUE(finder.HasCollision(&other, {10, 0, 0}, eng::Mat3::Identity(), 0, 0.0f));
  finder.RemoveObject(&person);
  // The mud is still registered at this point: its value of 0.5 slows whoever stands in it but
  // does not count as a collision.
  EXPECT_FALSE(finder.HasCollision(&other, {10, 0, 0}, eng::Mat3::Identity(), 0, 0.0f));
  finder.RemoveVirtualObject(&area);
  // The factor can still be asked for after the person has been removed, and without an area it is
  // back to full speed.
  EXPECT_FLOAT_EQ(finder.GetSpeedFactor(&person, {0, 0, 10}), 1.0f);
}

}  // namespace
