// The enterable-house, path and spawn point handles over the enterable-house fixture (a house
// prototype with door parts over models built in code): the defaults of handles on other kinds,
// doors, the cut-away forcing, the persons inside, the in-house fires and the jump pad's
// approach; a path's bounds, its empty line and its Loop; a spawn point's construction, switching,
// the weighted walk and the objects it spawns; and the two lists of these handles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/commands/handle_list.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/path_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/spawn_point_handle.h"
#include "game/objects/fire_object.h"
#include "tests/game/objects/open_house_support.h"

namespace {

using namespace openhouse_test;

// Builds small scenes in code and compares what the handles answer with the state of the actors
// behind them. Most tests follow one pattern: put actors into the scene, wrap them in a handle,
// call it, then read the actor, the console or the scene's actor count. Handles are also made from
// wrong kinds and from removed actors, because they must then fall back to fixed defaults.
// Positions are compared per axis with a small tolerance, since rotations and projections leave
// rounding errors. Tests that draw random entries seed the generator first or pass the draw in
// directly.
bool MapHandlesSame(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 0.01f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

std::string MapHandlesText(const eng::Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Extends the enterable-house fixture with paths, spawn points, residents and fires. The helpers
// hand new actors to the scene and return plain pointers, while prototypes made here are owned by
// the fixture.
class MapHandles : public OpenHouseDoors {
 protected:
  void SetUp() override {
    OpenHouseDoors::SetUp();
    EPath::RegisterClass();
    SpawnPoint::RegisterClass();
  }
  Resident* AddResident(int role) {
    auto* person = new Resident();
    person->role = role;
    return static_cast<Resident*>(scene_->AddActor(person, false));
  }
  // A fire object attached to the house, burning inside it or not.
  EFireObject* AttachFire(EOpenHouse& house, bool inHouse) {
    // The fire is linked by hand in both directions, through its owner and through the house's own
    // list. Appending to that list fixes the attachment order that the fire test expects back.
    auto* fire = new EFireObject(eng::Point(house.mPosition), 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire, true);
    fire->mOwner = &house;
    fire->mInHouse = inHouse;
    house.mFireObjects.push_back(fire);
    return fire;
  }
  EPath* AddPath(const std::vector<eng::Vec3>& points, int32_t type = EPath::kForward, const char16_t* name = u"road") {
    auto* path = static_cast<EPath*>(scene_->AddActor(new EPath(), false));
    path->SetName(name);
    for (const eng::Vec3& point : points) path->mPoints.AddPoint(point, false);
    path->SetType(type);
    return path;
  }
  // A prototype of a plain object the scene makes from the empty model.
  Prototype* MakeObjectPrototype(const char* file) {
    // Spawn point entries hold plain prototype pointers. Keeping each prototype in its own
    // unique_ptr leaves those pointers valid when the vector grows.
    objectPrototypes_.push_back(std::make_unique<Prototype>(Prototype::PT_OBJECT, file));
    objectPrototypes_.back()->mModelName = u"mod:Models/shop.MODEL";
    return objectPrototypes_.back().get();
  }
  SpawnPoint* AddSpawnPoint(const std::vector<std::pair<Prototype*, float>>& entries, const char16_t* name = u"spawn") {
    auto* point = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
    point->SetName(name);
    for (const auto& [prototype, weight] : entries) point->AddEntry(prototype, weight);
    return point;
  }
  static std::string FileOf(const GenericObject& object) {
    // An invalid object or one without a prototype gives "(none)", so a failed spawn shows up as a
    // text mismatch and not as a null access.
    const Prototype* prototype = object.IsValid() ? object.mGenericObject->GetPrototype() : nullptr;
    return prototype != nullptr ? prototype->mFileName.ToNarrow().GetText() : "(none)";
  }

  std::vector<std::unique_ptr<Prototype>> objectPrototypes_;
};

// ---------------------------------------------------------------------------------------------
// OpenHouse

// Handles that do not stand for an enterable house answer every default and write no output.
TEST_F(MapHandles, OpenHouseOnAnotherKindAnswersEveryDefault) {
  AddDoor({0, 1, true});
  EOpenHouse* removed = Build();
  // The handle is taken while the house is still in the scene, so the last case below builds an
  // OpenHouse from a handle whose object has since gone.
  const GameObject removedHandle(removed);
  scene_->RemoveActor(removed);
  struct Case {
    const char* what;
    OpenHouse handle;
  };
  // The cases cover an empty handle, wrong kinds through both constructors, and a removed house.
  // The AK_OPEN_HOUSE case has the right kind number on an object that is no EOpenHouse, so
  // comparing the kind alone would not be enough.
  const Case cases[] = {
      {"empty", OpenHouse()},
      {"plain house", OpenHouse(GameObject(Add(AK_HOUSE)))},
      {"vehicle", OpenHouse(GameObject(Add(AK_VEHICLE)))},
      {"vehicle as a generic object", OpenHouse(GenericObject(Add(AK_VEHICLE)))},
      {"kind 8192 but no enterable house", OpenHouse(GameObject(Add(AK_OPEN_HOUSE)))},
      {"removed house", OpenHouse(removedHandle)},
  };
  for (const Case& c : cases) {
    const OpenHouse& h = c.handle;
    EXPECT_FALSE(h.IsValid()) << c.what;
    EXPECT_EQ(h.GetOpenHouse(), nullptr) << c.what;
    // The two "no door" answers differ: a group lookup gives -1, the entrance lookup gives 0.
    // Callers cannot test both with the same value.
    EXPECT_EQ(h.GetDoorIdOfGroup(1), -1) << c.what;
    EXPECT_EQ(h.GetEntranceDoorId(), 0) << c.what;
    // Joined with ||, the check passes only when every answer is false; the first true one ends
    // the evaluation, so a failure does not tell which call caused it.
    EXPECT_FALSE(h.HasDoor(1) || h.IsDoorLocked(1) || h.IsDoorLockable(1) || h.IsEntranceDoorLocked()) << c.what;
    EXPECT_FALSE(h.IsCutawayShown() || h.IsCutawayOpen() || h.HasGroundEntrance()) << c.what;
    EXPECT_FALSE(h.HasJumpPadPlace() || h.HasJumpPad() || h.IsJumpPadState1() || h.IsJumpPadState2() ||
                 h.IsJumpPadState3())
        << c.what;
    EXPECT_EQ(h.GetJumpPadId(), 0) << c.what;
    EXPECT_EQ(h.GetSquadUnitCount() + h.GetOtherPersonCount(), 0) << c.what;
    EXPECT_EQ(h.GetSquadUnits().GetLength(), 0) << c.what;
    EXPECT_EQ(h.GetOtherPersons().GetLength(), 0) << c.what;
    for (const eng::Vec3& v : {h.GetEntrancePositionAt(true, 0.0f), h.GetEntrancePositionAt(true, 50.0f),
                               h.GetDoorApproachPosition(1, true), h.GetJumpPadPosition(),
                               h.GetJumpPadApproachPosition()})
      EXPECT_TRUE(MapHandlesSame(v, {})) << c.what << " " << MapHandlesText(v);
    // The forms with output parameters behave differently from those returning a vector: they
    // leave the caller's variables alone and do not zero them. The values 7, 8 and 9 make any
    // write visible.
    float x = 7.0f, y = 8.0f, z = 9.0f;
    h.GetEntrancePosition(true, x, y, z);
    h.GetDoorApproachPosition(1, false, x, y, z);
    h.GetJumpPadPosition(x, y, z);
    EXPECT_TRUE(MapHandlesSame({x, y, z}, {7.0f, 8.0f, 9.0f})) << c.what;
    FireObjectList fires;
    // One element is put in beforehand, so a call that cleared the list before checking the handle
    // would be caught by the length.
    fires.SetSize(1);
    EXPECT_FALSE(h.GetFireObjects(fires)) << c.what;
    EXPECT_EQ(fires.GetLength(), 1) << c.what << ": the list is untouched";
  }
}

// Doors by identifier and group, locks, the entrance's sides and the cut-away forcing.
TEST_F(MapHandles, OpenHouseDoorsEntranceAndCutaway) {
  const EPrototypeDoor* entrance = AddDoor({0, 1, true});
  const EPrototypeDoor* locked = AddDoor({17, 2, false, {300.0f, -500.0f, 0.0f, 1.0f}});
  OpenHouse house(Build());
  ASSERT_TRUE(house.IsValid());
  EXPECT_EQ(OpenHouse(GenericObject(house.mOpenHouse)).GetOpenHouse(), house.mOpenHouse);

  // Expected identifiers are read from the door parts that AddDoor returned, so the test does not
  // depend on how they are numbered.
  EXPECT_EQ(house.GetEntranceDoorId(), entrance->mId);
  EXPECT_EQ(house.GetDoorIdOfGroup(2), locked->mId);
  EXPECT_EQ(house.GetDoorIdOfGroup(7), -1);
  EXPECT_TRUE(house.HasDoor(locked->mId));
  EXPECT_TRUE(house.IsDoorLocked(locked->mId));
  EXPECT_FALSE(house.IsDoorLocked(entrance->mId));
  // With identifiers of zero or more this sum is larger than both, so it matches neither door; 1
  // and 2 would give 103.
  const int32_t unknown = entrance->mId + locked->mId + 100;
  EXPECT_FALSE(house.HasDoor(unknown));
  // An unknown door also counts as not locked, so a false answer here does not prove that the door
  // exists; HasDoor has to be asked for that.
  EXPECT_FALSE(house.IsDoorLocked(unknown));
  EXPECT_TRUE(house.IsDoorLockable(entrance->mId));
  // A door that is already locked is answered as not lockable, while the unlocked entrance is
  // lockable.
  EXPECT_FALSE(house.IsDoorLockable(locked->mId));

  house.OpenDoor(entrance->mId);
  EXPECT_EQ(house.mOpenHouse->GetDoorState(entrance->mId), DS_OPEN);
  house.OpenDoor(locked->mId);
  EXPECT_TRUE(house.IsDoorLocked(locked->mId)) << "a locked door does not open";
  house.CloseDoor(entrance->mId);
  EXPECT_EQ(house.mOpenHouse->GetDoorState(entrance->mId), DS_CLOSED);

  // The two sides lie 120 apart, 60 before and behind the door; distance 0 is the side itself.
  const eng::Vec3 before = house.GetDoorApproachPosition(entrance->mId, true);
  const eng::Vec3 behind = house.GetDoorApproachPosition(entrance->mId, false);
  EXPECT_NEAR((before - behind).Length(), 120.0f, 0.01f);
  EXPECT_TRUE(MapHandlesSame(before, eng::Xyz(house.mOpenHouse->GetDoorSidePosition(entrance->mId, true))));
  EXPECT_TRUE(MapHandlesSame(house.GetEntrancePositionAt(true, 0.0f), before));
  // A distance of 60 gives the same point as 0. Zero therefore stands for the default distance of
  // 60 from the door, not for a point on the door itself.
  EXPECT_TRUE(MapHandlesSame(house.GetEntrancePositionAt(true, 60.0f), before));
  float x = 0, y = 0, z = 0;
  house.GetEntrancePosition(false, x, y, z);
  EXPECT_TRUE(MapHandlesSame({x, y, z}, behind));

  // Forced open: the closing call does nothing until the forcing ends with close.
  house.ShowUpperFloors(false, true, false);
  EXPECT_TRUE(house.IsCutawayOpen());
  // The entrance was closed just above, so its open state here comes from the forced cut-away.
  EXPECT_EQ(house.mOpenHouse->GetDoorState(entrance->mId), DS_OPEN);
  house.CloseCutaway();
  EXPECT_TRUE(house.IsCutawayOpen());
  // This call ends the forcing and closes in one step, which CloseCutaway alone could not do while
  // the forcing lasted.
  house.ShowUpperFloors(true, true, true);
  EXPECT_FALSE(house.IsCutawayOpen());
}

// Without an entrance door the house's position comes back after the console line.
TEST_F(MapHandles, OpenHouseWithoutEntranceLogsAndAnswersItsPosition) {
  AddDoor({0, 1, false});
  OpenHouse house(Build({1234.0f, -56.0f, 0.0f}));
  // The mark is the index of the next console line. Reading Lines()[mark] later gives the first
  // line written by the call, whatever the setup logged before.
  const size_t mark = console_.Lines().size();
  float x = 0, y = 0, z = 0;
  house.GetEntrancePosition(true, x, y, z);
  EXPECT_TRUE(MapHandlesSame({x, y, z}, {1234.0f, -56.0f, 0.0f}));
  ASSERT_GT(console_.Lines().size(), mark);
  EXPECT_EQ(console_.Lines()[mark], "?open house has NO entrance door! (1234 / -56)");
}

// The persons inside as two lists in the house's order, and the in-house fires in attachment
// order (the fire burning outside skipped).
TEST_F(MapHandles, OpenHousePersonsAndInHouseFires) {
  AddDoor({0, 1, true});
  EOpenHouse* built = Build();
  OpenHouse house(built);
  Resident* squadA = AddResident(EOpenHouse::kSquadRole);
  Resident* civilian = AddResident(0);
  Resident* squadB = AddResident(EOpenHouse::kSquadRole);
  // The persons enter in the reverse of the order in which they joined the scene. Finding squadB
  // before squadA below shows that the lists follow the order of entry into the house, not the
  // order of creation.
  squadB->SetOpenHouse(built);
  civilian->SetOpenHouse(built);
  squadA->SetOpenHouse(built);
  EXPECT_EQ(house.GetSquadUnitCount(), 2);
  EXPECT_EQ(house.GetOtherPersonCount(), 1);
  const PersonList squad = house.GetSquadUnits();
  ASSERT_EQ(squad.GetLength(), 2);
  EXPECT_EQ(squad.Get(0)->mId, squadB->GetId());
  EXPECT_EQ(squad.Get(1)->mId, squadA->GetId());
  const PersonList others = house.GetOtherPersons();
  ASSERT_EQ(others.GetLength(), 1);
  EXPECT_EQ(others.Get(0)->mId, civilian->GetId());

  FireObjectList fires;
  // The outside fire is attached first, so the later result has to skip an element at the front
  // and still keep the other two in order.
  AttachFire(*built, false);
  EXPECT_FALSE(house.GetFireObjects(fires)) << "an outside fire only";
  EXPECT_EQ(fires.GetLength(), 0);
  EFireObject* second = AttachFire(*built, true);
  EFireObject* third = AttachFire(*built, true);
  ASSERT_TRUE(house.GetFireObjects(fires));
  ASSERT_EQ(fires.GetLength(), 2);
  EXPECT_EQ(fires.Get(0)->GetFireObject(), second);
  EXPECT_EQ(fires.Get(1)->GetFireObject(), third);
}

// The jump pad's approach: (-200, 200, 0) turned with the house and the place's own rotation.
TEST_F(MapHandles, OpenHouseJumpPadApproachOfATurnedHouse) {
  AddDoor({0, 1, true});
  // The jump pad is described on the prototype, so its fields are set before Build makes a house
  // from it.
  prototype_->mJumppadUsed = true;
  prototype_->mJumppadPosition = {0.0f, 400.0f, 0.0f, 1.0f};
  struct Case {
    float houseYaw, placeYaw;
    eng::Vec3 offset;  // approach minus jump-pad position
  };
  // A quarter turn takes local +x to +y and +y to -x: (-200, 200) becomes (-200, -200).
  const Case cases[] = {
      {0.0f, 0.0f, {-200.0f, 200.0f, 0.0f}},
      {90.0f, 0.0f, {-200.0f, -200.0f, 0.0f}},
      {0.0f, 90.0f, {-200.0f, -200.0f, 0.0f}},
      {90.0f, 90.0f, {200.0f, -200.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    // The cases share one prototype, so its rotation is set anew before each Build, and the house
    // is removed at the end of each pass.
    prototype_->mJumppadRotation = eng::EulerToMatrix({c.placeYaw, 0.0f, 0.0f});
    OpenHouse house(Build({1000.0f, 2000.0f, 0.0f}, eng::EulerToMatrix({c.houseYaw, 0.0f, 0.0f})));
    ASSERT_TRUE(house.HasJumpPadPlace());
    const eng::Vec3 place = house.GetJumpPadPosition();
    // Subtracting the place removes the house's position and the pad's own offset, leaving only
    // the turned approach vector. The two yaws add up: 90 and 90 make a half turn, which takes
    // (-200, 200) to (200, -200).
    const eng::Vec3 offset = house.GetJumpPadApproachPosition() - place;
    EXPECT_TRUE(MapHandlesSame(offset, c.offset)) << c.houseYaw << "/" << c.placeYaw << " " << MapHandlesText(offset);
    scene_->RemoveActor(house.mOpenHouse);
  }
}

// ---------------------------------------------------------------------------------------------
// Path

TEST_F(MapHandles, PathInvalidAndOutOfRangeAnswers) {
  EPath* path = AddPath({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}});
  const Path invalids[] = {Path(), Path(GameObject(Add(AK_HOUSE))), Path(GameObject(Add(AK_TRIGGER)))};
  for (const Path& p : invalids) {
    EXPECT_FALSE(p.IsValid());
    // An invalid path answers true here, unlike its other defaults, which are zero, false or -1.
    EXPECT_TRUE(p.GetDeleteAtEnd());
    EXPECT_EQ(p.GetType(), 0);
    EXPECT_EQ(p.GetPointCount(), 0);
    EXPECT_EQ(p.GetPointId(0), -1);
    EXPECT_EQ(p.GetNearestPointIndex(0, 0, 0), -1);
    EXPECT_EQ(p.GetSpeed(), 0.0f);
  }
  // The cast is needed for parsing: without it, GameObject(path) inside the parentheses would be
  // read as a parameter named path, and the line would declare a function.
  Path handle(GameObject(static_cast<Actor*>(path)));
  ASSERT_TRUE(handle.IsValid());
  const int32_t count = handle.GetPointCount();
  ASSERT_EQ(count, 3);
  const Polygon* list = path->GetPointList();
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_TRUE(MapHandlesSame(handle.GetPoint(i), list->GetPoint(i)->Position())) << i;
    EXPECT_EQ(handle.GetPointId(i), list->GetPoint(i)->mPointID) << i;
  }
  // The two nearest indexes outside the range are tried: 3, one past the last point, and -1. Both
  // give a zero position, which could also be a real point, so only the identifier -1 marks the
  // miss.
  for (int32_t index : {count, -1}) {
    EXPECT_TRUE(MapHandlesSame(handle.GetPoint(index), {})) << index;
    EXPECT_EQ(handle.GetPointId(index), -1) << index;
  }
  // Point 1 at (1000, 0) is about 22 away from (990, 20), while the other two are more than 900
  // away.
  EXPECT_EQ(handle.GetNearestPointIndex(990, 20, 0), 1);
  handle.SetDeleteAtEnd(false);
  EXPECT_FALSE(handle.GetDeleteAtEnd());
  handle.SetType(EPath::kPingPong);
  EXPECT_EQ(handle.GetType(), EPath::kPingPong);
  // A handle made from the path's GameObject after the path left the scene is empty-handed.
  const GameObject gone(path);
  scene_->RemoveActor(path);
  // The handle was valid before the removal and turns invalid without being touched, so validity
  // has to be asked again after actors may have left the scene.
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(Path(gone).mPath, nullptr);
}

TEST_F(MapHandles, PathWithoutPointsLogsItsNameForTheNearestIndex) {
  Path handle(AddPath({}, EPath::kForward, u"empty road"));
  const size_t mark = console_.Lines().size();
  EXPECT_EQ(handle.GetNearestPointIndex(10, 10, 0), -1);
  ASSERT_GT(console_.Lines().size(), mark);
  EXPECT_EQ(console_.Lines().back(), "path \"empty road\" has no points.");
}

// The square's open side counts only for a Loop.
TEST_F(MapHandles, PathNearestPointUsesTheClosingSegmentOfALoop) {
  const std::vector<eng::Vec3> square = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
  Path forward(AddPath(square, EPath::kForward, u"open"));
  Path loop(AddPath(square, EPath::kLoop, u"loop"));
  // From (100, 400) the bottom edge is 400 away, the top 600 and the right side 900, so the open
  // path answers (100, 0). The loop adds the edge from (0, 1000) back to (0, 0), only 100 away,
  // and answers (0, 400).
  EXPECT_TRUE(MapHandlesSame(forward.GetNearestPoint(100, 400, 0), {100, 0, 0}))
      << MapHandlesText(forward.GetNearestPoint(100, 400, 0));
  EXPECT_TRUE(MapHandlesSame(loop.GetNearestPoint(100, 400, 0), {0, 400, 0}))
      << MapHandlesText(loop.GetNearestPoint(100, 400, 0));
  EXPECT_NEAR(loop.GetDistance(100, 400, 0), 100.0f, 0.01f);
  EXPECT_EQ(loop.GetType(), EPath::kLoop);
}

// ---------------------------------------------------------------------------------------------
// SpawnPointHandle

TEST_F(MapHandles, SpawnPointHandleConstructionPositionAndSwitching) {
  SpawnPoint* point = AddSpawnPoint({});
  point->mPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  auto* trigger = Add(AK_TRIGGER);
  EXPECT_FALSE(SpawnPointHandle(GameObject(trigger)).IsValid()) << "a trigger";
  // A wrong kind leaves the pointer null, so the handle does not keep a mistyped object.
  EXPECT_EQ(SpawnPointHandle(GameObject(trigger)).mSpawnPoint, nullptr);
  // As with the path handle, the cast keeps this line from being parsed as a function declaration.
  SpawnPointHandle handle(GameObject(static_cast<Actor*>(point)));
  ASSERT_TRUE(handle.IsValid());
  float x = 0, y = 0, z = 0;
  handle.GetPositionXYZ(x, y, z);
  EXPECT_TRUE(MapHandlesSame({x, y, z}, {10, 20, 30}));
  EXPECT_TRUE(MapHandlesSame(handle.GetPosition(), {10, 20, 30}));
  // A copy is retargeted, so the original handle stays bound to the spawn point for the switching
  // checks below.
  SpawnPointHandle retyped(handle);
  retyped.SetSpawnPointObject(trigger);
  EXPECT_FALSE(retyped.IsValid());

  point->mCountdown = 7.0f;
  handle.SetActive(false);
  EXPECT_FALSE(point->mActive);
  // Switching off keeps the countdown at 7; only switching on sets it to zero.
  EXPECT_EQ(point->mCountdown, 7.0f);
  handle.SetActive(true);
  EXPECT_TRUE(point->mActive);
  EXPECT_EQ(point->mCountdown, 0.0f) << "switched on again, the countdown restarts";

  const SpawnPointHandle empty;
  // The value 1 differs from both zero and the point's x of 10, so any write by the empty handle
  // would show.
  x = 1.0f;
  empty.GetPositionXYZ(x, y, z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_TRUE(MapHandlesSame(empty.GetPosition(), {}));
}

// The walk over the weights for chosen draws.
TEST_F(MapHandles, SpawnPointHandleWeightedWalk) {
  // All entries share this prototype because the walk answers an index and the test compares
  // nothing else.
  Prototype* a = MakeObjectPrototype("mod:Prototypes/Objects/a.zqp");
  struct Case {
    const char* what;
    std::vector<float> weights;
    // The draw runs from 0 to 32767 and is scaled to the sum of the weights. For weights 1 and 3,
    // 8191 gives 8191 / 32767 * 4 = 0.9999, within the first weight, while 8193 gives 1.0002 and
    // falls to the second entry.
    int r;
    int chosen;
  };
  const Case cases[] = {
      {"a single entry of weight 0", {0.0f}, 32767, 0},
      {"1 and 3, draw 0", {1.0f, 3.0f}, 0, 0},
      {"1 and 3, v equal to the first weight", {1.0f, 3.0f}, 8191 /* 8191/32767*4 < 1 */, 0},
      {"1 and 3, v past the first weight", {1.0f, 3.0f}, 8193, 1},
      {"1 and 3, the last draw", {1.0f, 3.0f}, 32767, 1},
      {"a negative weight counts as 0", {-5.0f, 1.0f}, 1, 1},
      {"a negative weight does not shrink the sum", {1.0f, -5.0f, 1.0f}, 32767, 2},
      {"single-precision sums past the walk end at the last entry", {1.1f, 0.9f, 0.3f, 0.6f}, 32767, 3},
  };
  for (const Case& c : cases) {
    // The point never joins the scene: the static walk needs only the entries and the draw, which
    // makes each case exact and independent of the random generator.
    SpawnPoint point;
    for (float weight : c.weights) point.mEntries.push_back({a, weight});
    EXPECT_EQ(SpawnPointHandle::ChooseSpawnEntry(point, c.r), c.chosen) << c.what;
  }
  SpawnPoint none;
  // No entries give -1, so the result must be checked before it is used as an index.
  EXPECT_EQ(SpawnPointHandle::ChooseSpawnEntry(none, 100), -1);
}

// Spawned objects: the prototype, the name and a new identifier; nothing from invalid handles,
// empty lists or prototypes the scene cannot make.
TEST_F(MapHandles, SpawnPointHandleSpawnsNamedObjects) {
  Prototype* single = MakeObjectPrototype("mod:Prototypes/Objects/single.zqp");
  SpawnPointHandle one(AddSpawnPoint({{single, 0.0f}}));
  const float countdown = one.mSpawnPoint->mCountdown;
  // The last identifier is read after the spawn point was added, so a greater one can only belong
  // to an actor made later.
  const int32_t before = scene_->mLastActorId;
  GenericObject made = one.Spawn("Crate 1");
  ASSERT_TRUE(made.IsValid());
  EXPECT_EQ(FileOf(made), "mod:Prototypes/Objects/single.zqp");
  EXPECT_EQ(made.GetName(), BLWString(u"Crate 1"));
  EXPECT_GT(made.GetId(), before);
  EXPECT_EQ(one.mSpawnPoint->mCountdown, countdown) << "the spawn point's own countdown stays";

  // The count is taken before the failing calls. Two of them add a spawn point of their own, hence
  // the 2 expected at the end; a failed spawn must leave no actor behind.
  const size_t actors = scene_->mActors.GetCount();
  EXPECT_FALSE(SpawnPointHandle().Spawn("x").IsValid());
  EXPECT_FALSE(SpawnPointHandle(AddSpawnPoint({})).Spawn("x").IsValid()) << "no entries";
  auto vehicle = std::make_unique<Prototype>(Prototype::PT_VEHICLE, "mod:Prototypes/Vehicles/none.zqp");
  EXPECT_FALSE(SpawnPointHandle(AddSpawnPoint({{vehicle.get(), 1.0f}})).Spawn("x").IsValid())
      << "a prototype the scene makes no object of";
  EXPECT_EQ(scene_->mActors.GetCount(), actors + 2) << "only the two spawn points were added";
}

// Weights 1 and 3 over 4000 seeded spawns: the second about three times as often.
TEST_F(MapHandles, SpawnPointHandleSpawnsByWeight) {
  Prototype* light = MakeObjectPrototype("mod:Prototypes/Objects/light.zqp");
  Prototype* heavy = MakeObjectPrototype("mod:Prototypes/Objects/heavy.zqp");
  SpawnPointHandle handle(AddSpawnPoint({{light, 1.0f}, {heavy, 3.0f}}));
  BLSeedRand15(155);
  std::map<std::string, int> counts;
  for (int i = 0; i < 4000; ++i) {
    GenericObject made = handle.Spawn("spawned");
    ASSERT_TRUE(made.IsValid());
    // The file name is read before the object is removed, since FileOf needs a live object.
    // Removing it in each pass keeps the scene from growing by 4000 actors.
    ++counts[FileOf(made)];
    scene_->RemoveActor(made.mGenericObject);
  }
  const int first = counts["mod:Prototypes/Objects/light.zqp"];
  const int second = counts["mod:Prototypes/Objects/heavy.zqp"];
  EXPECT_EQ(first + second, 4000);
  // A share of 1 in 4 predicts 1000 light objects with a standard deviation of about 27, so the
  // bounds lie more than five deviations away.
  EXPECT_GT(first, 850);
  EXPECT_LT(first, 1150);
  // With a total of 4000, a ratio between 2.6 and 3.4 means 910 to 1111 light objects, which is
  // narrower than the two bounds above.
  EXPECT_NEAR(static_cast<double>(second) / first, 3.0, 0.4);
}

// ---------------------------------------------------------------------------------------------
// The lists

TEST_F(MapHandles, OpenHouseAndSpawnPointListsFillFromTheirRegistries) {
  AddDoor({0, 1, true});
  EOpenHouse* first = Build();
  // A plain house is placed between the two enterable ones and must not appear in the list.
  Add(AK_HOUSE);
  EOpenHouse* second = Build();
  second->SetName(u"Shop");
  // A null name applies no filter. The cast gives the null pointer the type of a name argument.
  const OpenHouseList houses(static_cast<const char*>(nullptr));
  ASSERT_EQ(houses.GetLength(), 2);
  EXPECT_EQ(houses.Get(0)->GetOpenHouse(), first);
  EXPECT_EQ(houses.Get(1)->GetOpenHouse(), second);
  // The name was set as "Shop", so the match ignores case; the first house must drop out.
  const OpenHouseList shops("SHOP");
  ASSERT_EQ(shops.GetLength(), 1);
  EXPECT_EQ(shops.Get(0)->GetOpenHouse(), second);

  SpawnPoint* north = AddSpawnPoint({}, u"north");
  AddSpawnPoint({}, u"south");
  SpawnPointList points("North");
  ASSERT_EQ(points.GetLength(), 1);
  EXPECT_EQ(points.Get(0)->GetSpawnPoint(), north);
  // Refilling replaces the earlier contents: appending would give three handles, not two.
  points.FillByName("");
  EXPECT_EQ(points.GetLength(), 2);
  // The list is not updated when an actor leaves the scene, so each handle needs an IsValid check
  // before use, even if it was valid when the list was filled.
  scene_->RemoveActor(north);
  EXPECT_FALSE(points.Get(0)->IsValid()) << "a removed spawn point's handle stays, invalid";
}

}  // namespace
