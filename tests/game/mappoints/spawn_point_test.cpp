// Spawn points: the weighted choice that never repeats the last prototype, the countdown and its
// restart, the burning-house and "firecheck" skips, blocked places, what a spawned person or
// vehicle is given, the mission's hooks, the client sessions, and the stored forms with their
// versions, device check and missing paths and prototypes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "engine/render/model_entity.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/scene/polygon.h"
#include "tests/game/mappoints/mappoints_test_support.h"
#include "tests/support/box_model.h"

namespace {

using maptest::Person;
using maptest::Vehicle;

// A house that burns when told to.
class House final : public EGenericObject {
 public:
  House() : EGenericObject(AK_HOUSE) {}
  bool IsBurning() const override { return burning; }
  // IsBurning reads this live, so flipping it between two runs changes what a point sees without
  // rebuilding the scene.
  bool burning = false;
};

// An obstacle standing in the grid.
class Obstacle final : public Actor {
 public:
  // The box is set on construction, so an obstacle already has its extent when a test adds it to
  // the grid.
  Obstacle(const eng::Vec3& min, const eng::Vec3& max) : Actor(AK_OBJECT) { SetBox(min, max); }
};

// Shared ground for the tests: three object prototypes and helpers that build points and paths in
// the fixture's scene. Time moves only when a test calls Update on a point, directly or through
// Run, so each test decides which point ticks and for how long.
class SpawnPoints : public maptest::MapPointFixture {
 protected:
  void SetUp() override {
    MapPointFixture::SetUp();
    SpawnPoint::RegisterClass();
    EPath::RegisterClass();
    // A fixed seed repeats the same draws on every run, so the checks on counts and gaps below
    // cannot pass one time and fail the next.
    BLSeedRand15(12345);
    a_ = prototypes_.Add(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Misc/a.zqp");
    b_ = prototypes_.Add(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Misc/b.zqp");
    c_ = prototypes_.Add(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Misc/c.zqp");
  }
  // A spawn point in the scene at the position.
  SpawnPoint* AddPoint(const char16_t* name, const eng::Vec3& at = {}) {
    // The scene holds the new point; tests use the bare pointer and never delete it.
    auto* point = static_cast<SpawnPoint*>(scene_->CreateSpawnPoint());
    point->SetName(BLWString(name));
    point->mPosition = {at.x, at.y, at.z, 1.0f};
    return point;
  }
  // A straight path along x through the points, added to the scene.
  EPath* AddPath(const char16_t* name, std::vector<float> xs, float y = 0.0f) {
    auto* path = static_cast<EPath*>(scene_->CreatePath());
    path->SetName(BLWString(name));
    Polygon points;
    points.mRecordUndo = false;
    for (float x : xs) points.AddPoint(x, y, 0.0f, false);
    path->SetPoints(points);
    return path;
  }
  // Runs the point's ticks for the seconds; answers the game objects made meanwhile.
  int Run(SpawnPoint& point, float seconds) {
    const int before = scene_->GetGenericObjectCount();
    // Rounded rather than cut off, because a float quotient just under a whole number would lose a
    // tick. With a tick of 0.05, 8.85 seconds make 177 ticks.
    const int ticks = static_cast<int>(std::lround(seconds / session_.tick));
    for (int i = 0; i < ticks; ++i) point.Update();
    // This is a difference of counts, so an object removed during the run would lower the answer.
    return scene_->GetGenericObjectCount() - before;
  }
  const Prototype* PrototypeOf(EGenericObject* object) { return object->GetPrototype(); }

  Prototype* a_ = nullptr;
  Prototype* b_ = nullptr;
  Prototype* c_ = nullptr;
};

// The last prototype is excluded from each choice. With two entries that leaves one candidate, so
// even weights of 1 against 100 cannot change the order.
TEST_F(SpawnPoints, TwoEntriesAlternateStrictlyWhateverTheirWeights) {
  SpawnPoint* point = AddPoint(u"pair");
  point->AddEntry(a_, 1.0f);
  point->AddEntry(b_, 100.0f);
  point->mInterval = 1.0f;
  point->mIntervalVariation = 0.0f;
  // A countdown of 0 makes the first tick attempt at once. With 1 second between attempts, 20
  // seconds then give at least 20 objects.
  point->mCountdown = 0.0f;
  EXPECT_GE(Run(*point, 20.0f), 20);
  ASSERT_GE(mission_.spawned.size(), 20u);
  for (size_t k = 1; k < mission_.spawned.size(); ++k)
    EXPECT_NE(PrototypeOf(mission_.spawned[k]), PrototypeOf(mission_.spawned[k - 1])) << k;
  // The hook is named after the kind of prototype, and a point without a path hands over none.
  EXPECT_EQ(mission_.calls[0], "object:<none>");
}

// Equal weights do not mean equal shares here. The expected counts fit a draw scaled to the full
// sum of 4 and lowered by the excluded weight of 2: x runs from -2 to 2, the first entry takes
// everything up to 1, which is three quarters, and the second takes the rest.
TEST_F(SpawnPoints, AfterTheHeaviestEntryTheFirstComesThreeTimesInFour) {
  SpawnPoint point;
  point.AddEntry(a_, 1.0f);
  point.AddEntry(b_, 1.0f);
  point.AddEntry(c_, 2.0f);
  // Set by hand in place of an earlier spawn. ChooseEntry must leave it as it is, or c_ would
  // become eligible again after the first draw and counts[2] would not stay 0.
  point.mLastPrototype = c_;
  int counts[3] = {};
  for (int i = 0; i < 10000; ++i) {
    const int chosen = point.ChooseEntry(BLRand15());
    ASSERT_GE(chosen, 0);
    ++counts[chosen];
  }
  // For 10000 draws at three in four the standard deviation is about 43, so a margin of 200 allows
  // more than four of them.
  EXPECT_NEAR(counts[0], 7500, 200);
  EXPECT_NEAR(counts[1], 2500, 200);
  EXPECT_EQ(counts[2], 0);
  // The walk runs off the end for a sum of weights that no draw reaches (negative weights).
  SpawnPoint odd;
  odd.AddEntry(a_, -1.0f);
  odd.AddEntry(b_, -1.0f);
  EXPECT_EQ(odd.ChooseEntry(32767), 0);  // x = -2 is not above 0: the first entry
}

TEST_F(SpawnPoints, AttemptsComeBetweenIntervalMinusAndPlusVariation) {
  SpawnPoint* point = AddPoint(u"traffic");
  // A sole entry is exempt from the rule against repeats: a_ comes up at one attempt after
  // another.
  point->AddEntry(a_, 1.0f);
  point->mInterval = 10.0f;
  point->mIntervalVariation = 5.0f;
  std::vector<int> attempts;
  int lastCount = scene_->GetGenericObjectCount();
  // At 20 ticks a second this is 2000 seconds. With a mean gap of 10 seconds about 200 attempts
  // are due, well above the 100 asked for below.
  for (int tick = 0; tick < 20 * 2000; ++tick) {
    point->Update();
    // An attempt is seen only through the object it makes, so a refused one would merge two gaps
    // into one longer gap.
    if (scene_->GetGenericObjectCount() != lastCount) {
      attempts.push_back(tick);
      lastCount = scene_->GetGenericObjectCount();
    }
  }
  ASSERT_GT(attempts.size(), 100u);
  float shortest = 1e9f, longest = 0.0f;
  for (size_t k = 1; k < attempts.size(); ++k) {
    const float gap = static_cast<float>(attempts[k] - attempts[k - 1]) * session_.tick;
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  // Attempts fall on whole ticks, so a gap can miss the exact bound by about one tick; 0.06 allows
  // for that.
  EXPECT_GE(shortest, 5.0f - 0.06f);
  EXPECT_LE(longest, 15.0f + 0.06f);
  // The gaps must also come close to both ends of the range. Without these two checks a constant
  // gap of 10 seconds would pass.
  EXPECT_LT(shortest, 6.0f);
  EXPECT_GT(longest, 14.0f);
}

TEST_F(SpawnPoints, AnInactivePointKeepsItsCountdownAndARestartAttemptsAtOnce) {
  SpawnPoint* point = AddPoint(u"switched");
  point->AddEntry(a_, 1.0f);
  point->mCountdown = 3.0f;
  // The second argument asks for a restart. It has no effect when switching off: the countdown is
  // still 3 afterwards.
  point->SetActive(false, true);
  EXPECT_EQ(Run(*point, 10.0f), 0);
  EXPECT_EQ(point->mCountdown, 3.0f);
  // Switched on without restart: the countdown goes on from where it was.
  point->SetActive(true, false);
  EXPECT_EQ(point->mCountdown, 3.0f);
  point->SetActive(false, false);
  // The step from inactive to active with a restart sets the countdown to 0, so the very next
  // Update makes the attempt.
  point->SetActive(true, true);
  EXPECT_EQ(point->mCountdown, 0.0f);
  point->Update();
  EXPECT_EQ(mission_.spawned.size(), 1u);
  // Already active: a restart changes nothing.
  const float countdown = point->mCountdown;
  point->SetActive(true, true);
  EXPECT_EQ(point->mCountdown, countdown);
  // Without entries nothing happens, not even the countdown.
  SpawnPoint* empty = AddPoint(u"empty");
  // An attempt is due here. Had Update gone on to it, the countdown would have been loaded again,
  // so a value still at 0 shows that it stopped before that.
  empty->mCountdown = 0.0f;
  empty->Update();
  EXPECT_EQ(empty->mCountdown, 0.0f);
}

TEST_F(SpawnPoints, AFirecheckPointBesideABurningHouseWaitsUntilTheFireIsOut) {
  freeplay_.running = true;
  auto* house = static_cast<House*>(scene_->AddActor(new House(), false));
  // The house leaves the grid before its box changes and returns afterwards, so that the grid
  // places it by the new box.
  Grid().RemoveObject(house, true);
  // Beside the point (its edge 120 away), not in the grid cells of the point's square.
  house->SetBox({150, -100, 0}, {450, 100, 300});
  Grid().AddObject(house);
  house->burning = true;
  // Both points stand in the same place beside the same fire, so the name is the only thing that
  // can make them behave differently.
  for (const char16_t* name : {u"FireCheck_east", u"plain"}) {
    SpawnPoint* point = AddPoint(name, {0, 0, 0});
    point->AddEntry(a_, 1.0f);
    point->mInterval = 1.0f;
    point->mIntervalVariation = 0.0f;
    point->mCountdown = 0.0f;
    const bool watched = name[0] == u'F';
    const int made = Run(*point, 5.0f);
    if (watched) {
      EXPECT_EQ(made, 0);
    } else {
      EXPECT_GE(made, 5);
    }
    EXPECT_EQ(point->mFireCheckHouse, watched ? house->GetId() : 0);
    // This is true for both points, so an id of 0 with the flag set means that no house is
    // watched, not that the lookup is still to come.
    EXPECT_TRUE(point->mHouseLookupDone);
  }
  house->burning = false;
  auto* watched = static_cast<SpawnPoint*>(scene_->FindSpawnPointByName("FireCheck_east"));
  ASSERT_NE(watched, nullptr);
  // Spawning resumes without a restart or a new lookup by the test, because the fire is checked
  // again when attempts fall due.
  EXPECT_GE(Run(*watched, 3.0f), 3);
  // The throttle is asked with the type on every due attempt while freeplay runs.
  EXPECT_FALSE(freeplay_.asked.empty());
  // The points never set mType, so this is also the type a new point starts with.
  EXPECT_EQ(freeplay_.asked[0], SpawnPoint::SPT_VEHICLE);
  // The throttle can veto a spawn on its own, even though the fire is out.
  freeplay_.skip = true;
  EXPECT_EQ(Run(*watched, 3.0f), 0);
}

TEST_F(SpawnPoints, ABlockedPathIsReportedAndTriedAgainAnIntervalLater) {
  freeplay_.running = true;
  EPath* road = AddPath(u"road", {0.0f, 1000.0f, 2000.0f});
  // The point stands off the road, nearest to its first node. Both the blocked test and the spawn
  // position are expected at that node, not at the point itself.
  SpawnPoint* point = AddPoint(u"cars", {-50, 0, 0});
  point->mType = SpawnPoint::SPT_VEHICLE;
  point->mPath = road;
  point->AddEntry(a_, 1.0f);
  point->mInterval = 10.0f;
  point->mIntervalVariation = 0.0f;
  point->mCountdown = 0.05f;
  // Read back from the path instead of assumed to be 0, so the blocker stands exactly where the
  // path has its first node.
  const eng::Vec3 start = road->GetPointList()->GetPoint(0)->Position();
  Obstacle blocker({start.x - 10, start.y - 10, 0}, {start.x + 10, start.y + 10, 100});
  Grid().AddObject(&blocker);
  EXPECT_EQ(Run(*point, 1.0f), 0);
  EXPECT_TRUE(Printed("?SpawnPoint \"cars\": Assigned path \"road\" is blocked."));
  ASSERT_EQ(freeplay_.blocked.size(), 1u);
  EXPECT_EQ(freeplay_.blocked[0], point);
  // A blocked attempt loads the whole interval again. With a tick of 0.05 the first tick attempts
  // and loads 10, and the other 19 take off 0.95, which leaves 9.05.
  EXPECT_NEAR(point->mCountdown, 9.0f, 0.06f);
  Grid().RemoveObject(&blocker, true);
  // About 9.05 seconds remain, so nothing may appear in the next 8.85. The 0.3 seconds after that
  // cross zero and give exactly one car.
  EXPECT_EQ(Run(*point, 8.85f), 0);
  EXPECT_EQ(Run(*point, 0.3f), 1);
  ASSERT_EQ(mission_.spawned.size(), 1u);
  EGenericObject* car = mission_.spawned[0];
  EXPECT_EQ(car->mPosition.x, start.x);
  EXPECT_EQ(car->mPosition.y, start.y);
  // The hook follows the prototype's type: a_ is an object, so the object hook is called although
  // the point's own type is SPT_VEHICLE.
  EXPECT_EQ(mission_.calls[0], "object:road");
  EXPECT_EQ(car->mPath, road);
  EXPECT_EQ(car->mPathSpeed, point->mInitialSpeed);

  // Without a path the message names the point alone; a path that ignores collisions is never
  // tested.
  SpawnPoint* free = AddPoint(u"walkers", {5000, 0, 0});
  free->AddEntry(a_, 1.0f);
  free->mCountdown = 0.0f;
  Obstacle other({4990, -10, 0}, {5010, 10, 100});
  Grid().AddObject(&other);
  free->Update();
  EXPECT_TRUE(Printed("?SpawnPoint \"walkers\" is blocked."));
  road->mCollisionMode = EPath::kIgnore;
  Grid().AddObject(&blocker);
  point->mCountdown = 0.0f;
  const size_t before = mission_.spawned.size();
  point->Update();
  EXPECT_EQ(mission_.spawned.size(), before + 1);
  // Both obstacles are locals of this test, so they must leave the grid before they are destroyed.
  Grid().RemoveObject(&blocker, true);
  Grid().RemoveObject(&other, true);
}

TEST_F(SpawnPoints, AnObjectWithAModelIsTestedAsItsWidenedBoxFacingAlongThePath) {
  // The prototype's resident model: a box 200 long, 100 wide and 80 high.
  Prototype* bus = prototypes_.Add(Prototype::PT_VEHICLE, "mod:Prototypes/Vehicles/bus.zqp", 3);
  eng::ModelEntity resident;
  resident.SetModel(testsupport::BoxModel({-100.0f, -50.0f, 0.0f}, {100.0f, 50.0f, 80.0f}));
  bus->mPersistentEntity = &resident;
  EPath* diagonal = static_cast<EPath*>(scene_->CreatePath());
  diagonal->SetName(BLWString(u"diagonal"));
  Polygon points;
  points.mRecordUndo = false;
  points.AddPoint(0.0f, 0.0f, 0.0f, false);
  points.AddPoint(1000.0f, 1000.0f, 0.0f, false);
  diagonal->SetPoints(points);
  SpawnPoint* point = AddPoint(u"buses", {-100, 0, 0});
  point->mPath = diagonal;
  point->AddEntry(bus, 1.0f);
  point->mCountdown = 0.0f;
  point->Update();
  ASSERT_EQ(routeFinder_.boxTests.size(), 1u);
  const auto& test = routeFinder_.boxTests[0];
  // Half of the length 200 is 100 and half of the width 100 is 50, each widened by 10. The height
  // is not widened: half of 80 stays 40.
  EXPECT_FLOAT_EQ(test.half.x, 110.0f);
  EXPECT_FLOAT_EQ(test.half.y, 60.0f);
  EXPECT_FLOAT_EQ(test.half.z, 40.0f);
  EXPECT_EQ(test.column, 3);
  const eng::Vec3 start = diagonal->GetPointList()->GetPoint(0)->Position();
  EXPECT_EQ(test.position.x, start.x);
  // The box is centred half its height above the ground, so its underside rests on it. The ground
  // is looked up from 100 above the node.
  EXPECT_FLOAT_EQ(test.position.z, Grid().GetGroundHeight({start.x, start.y, start.z + 100.0f}) + 40.0f);
  ASSERT_EQ(mission_.spawned.size(), 1u);
  // It faces along the path (45 degrees) and moves in the traffic column.
  EGenericObject* made = mission_.spawned[0];
  EXPECT_NEAR(made->mRotation.Column(0).x, made->mRotation.Column(0).y, 1e-4f);
  // The place was tested with the prototype's column 3, but the object made there gets the traffic
  // column.
  EXPECT_EQ(made->GetTerrainClass(), SpawnPoint::kTrafficColumn);

  // A blocked box: reported, nothing made.
  routeFinder_.blocked.push_back(start);
  point->mCountdown = 0.0f;
  point->Update();
  EXPECT_EQ(mission_.spawned.size(), 1u);
  EXPECT_TRUE(Printed("?SpawnPoint \"buses\": Assigned path \"diagonal\" is blocked."));
  // The prototype outlives the local entity, so the pointer is cleared before the entity is
  // destroyed.
  bus->mPersistentEntity = nullptr;
}

TEST_F(SpawnPoints, AVehicleOnAPathMovesInTheTrafficColumnUnlessItIsABoatOrShip) {
  EPath* road = AddPath(u"road", {0.0f, 1000.0f});
  struct Case {
    int prototypeColumn;
    int missionColumn;  // -1: the mission chooses none
    int expected;
  };
  // Columns 0 and 3 become 15, while 5 and 6 are kept. A mission's choice of 9 replaces the
  // default for column 3, but its choice of 20 leaves column 5 unchanged.
  const Case cases[] = {{0, -1, 15}, {3, -1, 15}, {5, -1, 5}, {6, -1, 6}, {3, 9, 9}, {5, 20, 5}};
  int n = 0;
  for (const Case& c : cases) {
    // The fake lookup keeps prototypes by file name, so each case needs a name of its own.
    Prototype* car = prototypes_.Add(Prototype::PT_VEHICLE, "mod:Prototypes/Vehicles/car" + std::to_string(n++) + ".zqp",
                                     c.prototypeColumn);
    mission_.giveColumn = c.missionColumn;
    SpawnPoint* point = AddPoint(u"cars", {0, 0, 0});
    point->mPath = road;
    point->AddEntry(car, 1.0f);
    point->mCountdown = 0.0f;
    mission_.spawned.clear();
    point->Update();
    ASSERT_EQ(mission_.spawned.size(), 1u);
    auto* vehicle = dynamic_cast<Vehicle*>(mission_.spawned[0]);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetTerrainClass(), c.expected) << c.prototypeColumn << " " << c.missionColumn;
    EXPECT_EQ(std::string(vehicle->pathName.ToNarrow().GetText()), "road");
    EXPECT_EQ(vehicle->GetWideName(), BLWString(u"cars"));
    // The mission is offered kNoColumn whatever the prototype's column is, so it is not told which
    // column the point would use by itself.
    EXPECT_EQ(mission_.offered.back(), SpawnPoint::kNoColumn);
    EXPECT_EQ(mission_.calls.back(), "vehicle:road");
    scene_->RemoveSpawnPoint(point);
  }
}

TEST_F(SpawnPoints, ASpawnedPersonGetsItsRoleDetailsAndAFlyingAnimalTakesToTheAir) {
  EPath* walk = AddPath(u"walk", {0.0f, 500.0f});
  EPath* escape = AddPath(u"escape", {0.0f, -500.0f});
  Prototype* man = prototypes_.Add(Prototype::PT_PERSON, "mod:Prototypes/Persons/Civil/man01.zqp", 2);
  SpawnPoint* point = AddPoint(u"people");
  point->mType = SpawnPoint::SPT_PERSON;
  point->mPath = walk;
  point->mEscapePath = escape;
  point->mCivilianBehaviour = 3;
  point->AddEntry(man, 1.0f);
  point->mCountdown = 0.0f;
  point->Update();
  ASSERT_EQ(mission_.spawned.size(), 1u);
  auto* person = dynamic_cast<Person*>(mission_.spawned[0]);
  ASSERT_NE(person, nullptr);
  EXPECT_FALSE(person->HasFlag(OF_SHOOTABLE));
  EXPECT_EQ(person->behaviour, 3);
  EXPECT_EQ(std::string(person->pathName.ToNarrow().GetText()), "walk");
  EXPECT_EQ(std::string(person->escapeName.ToNarrow().GetText()), "escape");
  // Unlike a vehicle, a person on a path is not moved to the traffic column.
  EXPECT_EQ(person->GetTerrainClass(), 2);  // the prototype's
  EXPECT_EQ(mission_.calls[0], "person:walk");

  // A flying animal (role 5, behaviour 8): placement 6, column 8, marked; no civilian behaviour.
  Person::nextRole = 5;
  Person::nextAnimalBehaviour = 8;
  point->mPath = nullptr;
  point->mCountdown = 0.0f;
  point->Update();
  ASSERT_EQ(mission_.spawned.size(), 2u);
  auto* bird = dynamic_cast<Person*>(mission_.spawned[1]);
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->mPlacement, 6);
  EXPECT_EQ(bird->GetTerrainClass(), SpawnPoint::kAirplaneColumn);
  EXPECT_EQ(bird->animalMarks, 1);
  // The point still carries behaviour 3 from above, but it is not handed to an animal.
  EXPECT_EQ(bird->behaviour, -1);
  EXPECT_TRUE(bird->pathName.IsEmpty());
  EXPECT_EQ(mission_.calls[1], "person:<none>");
}

TEST_F(SpawnPoints, ClientSessionsSpawnNothing) {
  SpawnPoint* point = AddPoint(u"host only");
  point->AddEntry(a_, 1.0f);
  for (const int kind : {4, 5, 6, 8, 10, 13, 20}) {
    session_.kind = kind;
    point->mCountdown = 0.0f;
    point->Update();
    // For these kinds Update returns before it touches the countdown; a due attempt stays due.
    EXPECT_EQ(point->mCountdown, 0.0f) << kind;
  }
  for (const int kind : {1, 2, 3, 7, 9, 11, 12}) {
    session_.kind = kind;
    point->mCountdown = 0.0f;
    point->Update();
    EXPECT_GT(point->mCountdown, 0.0f) << kind;
  }
  // One object for each of the seven kinds in the second list, and none from the first.
  EXPECT_EQ(mission_.spawned.size(), 7u);
}

TEST_F(SpawnPoints, APathWithoutNodesIsReportedAndSkipped) {
  auto* bare = static_cast<EPath*>(scene_->CreatePath());
  bare->SetName(BLWString(u"bare"));
  SpawnPoint* point = AddPoint(u"lost");
  point->mPath = bare;
  point->AddEntry(a_, 1.0f);
  point->mCountdown = 0.0f;
  point->Update();
  EXPECT_TRUE(Printed("?SpawnPoint \"lost\": Assigned path \"bare\" has no nodes."));
  EXPECT_TRUE(mission_.spawned.empty());
  // The countdown is loaded again even though nothing was made, so the message comes once an
  // interval and not on every tick.
  EXPECT_GT(point->mCountdown, 0.0f);
}

TEST_F(SpawnPoints, TheRecordReportsAndLeavesOutMissingPathsAndPrototypes) {
  session_.exists = false;
  EPath* road = AddPath(u"road", {0.0f, 100.0f});
  SpawnPoint written;
  written.SetName(BLWString(u"sp"));
  written.mType = SpawnPoint::SPT_VEHICLE;
  written.mPath = road;
  written.mInterval = 7.0f;
  written.mSpawnAtPath = false;
  written.mInitialSpeed = 9.0f;
  written.mCivilianBehaviour = 4;
  written.SetPosition({1.0f, 2.0f, 50.0f, 1.0f});
  written.AddEntry(a_, 2.0f);
  written.AddEntry(b_, 3.0f);
  ASSERT_TRUE(Write(written, "sp.bin"));
  SpawnPoint back;
  back.SetName(BLWString(u"sp"));
  ASSERT_TRUE(Read(back, "sp.bin"));
  EXPECT_EQ(back.mPath, road);
  // Besides setting the point's own pointer, loading has an effect on the path: it ends up marked
  // as a spawn path.
  EXPECT_TRUE(road->mSpawnPath);
  EXPECT_EQ(back.mInterval, 7.0f);
  EXPECT_FALSE(back.mSpawnAtPath);
  EXPECT_EQ(back.mInitialSpeed, 9.0f);
  EXPECT_EQ(back.mCivilianBehaviour, 4);
  // The height of 50 given to SetPosition above does not survive into the point read back.
  EXPECT_EQ(back.mPosition.z, 0.0f);
  ASSERT_EQ(back.GetEntries().size(), 2u);
  EXPECT_EQ(back.GetEntries()[1].prototype, b_);
  EXPECT_EQ(back.GetEntries()[1].weight, 3.0f);

  // A missing path, a missing prototype and a name leaving its device: reported, left out.
  // The lookup no longer knows b (the written point still holds it).
  std::unique_ptr<Prototype> unknown = std::move(prototypes_.known["mod:Prototypes/Objects/Misc/b.zqp"]);
  // The move leaves an empty pointer under the key, so the key has to go too for the name to be
  // unknown.
  prototypes_.known.erase("mod:Prototypes/Objects/Misc/b.zqp");
  written.mEntries.push_back({prototypes_.Add(Prototype::PT_OBJECT, "mod:../../outside.zqp"), 1.0f});
  ASSERT_TRUE(Write(written, "sp.bin"));
  // Renamed only after writing: the record says "road", and no path answers to that name when it
  // is read.
  road->SetName(BLWString(u"gone"));
  // Cleared here so that the check at the end covers only the names this read asks for.
  prototypes_.asked.clear();
  SpawnPoint partial;
  partial.SetName(BLWString(u"sp"));
  ASSERT_TRUE(Read(partial, "sp.bin"));
  EXPECT_EQ(partial.mPath, nullptr);
  EXPECT_TRUE(Printed("!Illegal path \"road\" defined for Spawnpoint \"sp\"."));
  EXPECT_TRUE(Printed("!Prototype \"mod:Prototypes/Objects/Misc/b.zqp\" used at spawnpoint \"sp\" not defined."));
  EXPECT_TRUE(Printed("!Prototype \"mod:../../outside.zqp\" used at spawnpoint \"sp\" not defined."));
  ASSERT_EQ(partial.GetEntries().size(), 1u);
  EXPECT_EQ(partial.GetEntries()[0].prototype, a_);
  // A name that climbs out of its device must be turned away before the lookup, not merely fail to
  // be found there.
  for (const std::string& asked : prototypes_.asked) EXPECT_EQ(asked.find(".."), std::string::npos);
  written.mEntries.pop_back();
}

TEST_F(SpawnPoints, OldRecordsReadNarrowNamesAndNewerOnesAreRefused) {
  session_.exists = false;
  AddPath(u"lane", {0.0f, 100.0f});
  SpawnPoint sample;
  // A spawn point's record begins with the actor's part, so these bytes go in front and their
  // length is the offset of the version number.
  const std::string actor = ActorRecordBytes(sample);
  // Version 256: narrow names, no speed and no behaviour.
  std::string old = actor;
  Append(old, uint32_t{256});
  // Type 0 reads back as SPT_PERSON. The fields have no tags, so the order of the lines from here
  // on is the format itself.
  Append(old, uint32_t{0});
  Append(old, 12.0f);
  Append(old, 2.0f);
  old.push_back('\1');
  old.push_back('\0');
  AppendNarrow(old, "lane");
  // An empty name means no path: the escape path reads back as null.
  AppendNarrow(old, "");
  AppendVec(old, 5, 6, 7);
  Append(old, 80.0f);
  Append(old, uint32_t{1});
  AppendNarrow(old, "mod:Prototypes/Objects/Misc/c.zqp");
  Append(old, 4.0f);
  Store("v256.bin", old);
  SpawnPoint read;
  // Given unusual values first, so that the 5 and 0 expected below must come from the reader
  // filling in for fields this version lacks.
  read.mInitialSpeed = 1.0f;
  read.mCivilianBehaviour = 6;
  ASSERT_TRUE(Read(read, "v256.bin"));
  EXPECT_EQ(read.mType, SpawnPoint::SPT_PERSON);
  EXPECT_EQ(read.mInterval, 12.0f);
  EXPECT_FALSE(read.mSpawnAtPath);
  EXPECT_NE(read.mPath, nullptr);
  EXPECT_EQ(read.mEscapePath, nullptr);
  EXPECT_EQ(read.mInitialSpeed, 5.0f);
  EXPECT_EQ(read.mCivilianBehaviour, 0);
  ASSERT_EQ(read.GetEntries().size(), 1u);
  EXPECT_EQ(read.GetEntries()[0].prototype, c_);

  // An entry count beyond the record fails before anything is read; 260 is refused.
  std::string huge = old;
  // Counted back from the end: 4 bytes of count, 4 of name length, 34 for the 33-character name
  // with its terminator and 4 of weight, 46 in all. Changing the entry above moves this offset.
  const size_t countAt = huge.size() - (4 + 34 + 4 + 4);
  // About 268 million entries, far more than the few bytes left could hold, so the reader has to
  // compare the count with the record's size.
  const uint32_t many = 0x10000000u;
  std::memcpy(huge.data() + countAt, &many, 4);
  Store("huge.bin", huge);
  EXPECT_FALSE(Read(read, "huge.bin"));
  SpawnPoint current;
  ASSERT_TRUE(Write(current, "now.bin"));
  Store("v260.bin", WithVersion(FileBytes("now.bin"), actor.size(), 260));
  EXPECT_FALSE(Read(read, "v260.bin"));
  EXPECT_TRUE(Printed("version 260 is newer"));
}

TEST_F(SpawnPoints, TheArchiveKeepsTheLastPrototypeAndBoundsItsIndex) {
  EPath* road = AddPath(u"road", {0.0f, 100.0f});
  SpawnPoint written;
  written.SetName(BLWString(u"sp"));
  written.mPath = road;
  written.mCountdown = 2.5f;
  // An id is stored as a plain number, so it comes back although no house has it.
  written.mHouse = 77;
  written.AddEntry(a_, 1.0f);
  written.AddEntry(b_, 2.0f);
  written.mLastPrototype = b_;
  auto archive = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(written.SerializeTo(out)); });
  SpawnPoint read;
  ASSERT_TRUE(read.SerializeFrom(*archive));
  EXPECT_EQ(read.mPath, road);
  EXPECT_EQ(read.mEscapePath, nullptr);
  EXPECT_EQ(read.mCountdown, 2.5f);
  EXPECT_EQ(read.mHouse, 77);
  ASSERT_EQ(read.GetEntries().size(), 2u);
  EXPECT_EQ(read.mLastPrototype, b_);

  // An index beyond the entries (or one naming a missing prototype) means none.
  for (const int index : {2, 5000, -7}) {
    // Written by hand because a real point would not store a bad index. The order has to match
    // what SerializeFrom reads.
    auto bad = ArchiveOf([&](BLArchive& out) {
      Actor part(AK_SPAWN_POINT);
      EXPECT_TRUE(part.SerializeTo(out));
      out.WriteInt32(1);
      out.WriteFloat(10.0f);
      out.WriteFloat(5.0f);
      out.WriteFloat(1.0f);
      out.WriteBool(true);
      out.WriteBool(true);
      // The archive names paths by id, where the map record uses their names. No path has the id
      // -1, which gives the message checked at the end.
      out.WriteInt32(-1);
      out.WriteInt32(-1);
      out.WriteVec4({0, 0, 0, 1});
      out.WriteFloat(100.0f);
      out.WriteInt32(2);
      out.WriteWString(a_->mFileName);
      out.WriteFloat(1.0f);
      out.WriteWString(b_->mFileName);
      out.WriteFloat(1.0f);
      // With two entries the valid indices are 0 and 1. The cases try the first one past the end,
      // one far beyond it and a negative one.
      out.WriteInt32(index);
      out.WriteFloat(5.0f);
      out.WriteInt32(0);
      out.WriteInt32(0);
      out.WriteInt32(0);
      out.WriteBool(false);
    });
    SpawnPoint bounded;
    // Set beforehand, so the null below proves that reading cleared it and did not just leave it
    // untouched.
    bounded.mLastPrototype = a_;
    // A bad index does not fail the read; the entries are kept and only the last prototype is
    // dropped.
    ASSERT_TRUE(bounded.SerializeFrom(*bad)) << index;
    EXPECT_EQ(bounded.mLastPrototype, nullptr) << index;
    EXPECT_EQ(bounded.GetEntries().size(), 2u);
  }
  EXPECT_TRUE(Printed("!Illegal path id \"-1\" defined for Spawnpoint"));
}

}  // namespace
