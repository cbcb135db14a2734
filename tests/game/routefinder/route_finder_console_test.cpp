// The route finder's console commands and variables on scenes built in code: the maintenance
// passes, the street graphs' rebuild and check with their exact lines, and the timing commands
// with and without the ambulance prototype (a stand-in vehicle class makes the test vehicle
// through the scene's actor creation; the times come from the monotonic clock).
#include "game/routefinder/route_finder_console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "tests/support/install_fixture.h"
#include "tests/support/model_host_stub.h"
#include "tests/support/recording_console.h"
#include "tests/support/router_scene.h"

namespace {

namespace fs = std::filesystem;

// The registry's result is passed on unchanged, and the tests below expect it to be false when a
// vehicle command finds no prototype, but true for a street check that prints "failed".
bool Execute(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }

// The size is given as full edge lengths and the position is the box's centre relative to its
// actor: a box 20 wide on an actor at x = 10 reaches from 0 to 20.
RouterGeom Box(const eng::Vec3& size, const eng::Vec3& at = {}) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

// ---------------------------------------------------------------------------------------------
// Variables

TEST(RouteFinderConsole, VariablesHaveTheirTypesAndDefaults) {
  // One float column serves all three types: a flag is stored as 0 or 1, and the whole numbers up
  // to 5000 fit a float exactly, so casting them back to int loses nothing.
  struct Case {
    const BLCVar& var;
    const char* name;
    const char* type;
    float value;
  } const cases[] = {
      {zq_rf_debug, "zq_rf_debug", "b", 0},
      {zq_rf_personusecurve, "zq_rf_personusecurve", "b", 1},
      {zq_rf_bop, "zq_rf_bop", "f", 80},
      {zq_rf_bov, "zq_rf_bov", "f", 250},
      {zq_rf_bos, "zq_rf_bos", "f", 1000},
      {zq_rf_mad, "zq_rf_mad", "f", 0.05235988f},
      {zq_rf_adf, "zq_rf_adf", "f", 1.01f},
      {zq_rf_htp, "zq_rf_htp", "f", 200},
      {zq_rf_tef, "zq_rf_tef", "f", 1.5f},
      {zq_rf_tdtf, "zq_rf_tdtf", "f", 0.6f},
      {zq_rf_backfactor, "zq_rf_backfactor", "f", 2},
      {zq_rf_changepenalty, "zq_rf_changepenalty", "f", 1000},
      {zq_rf_mscl, "zq_rf_mscl", "i", 3500},
      {zq_rf_mqsl, "zq_rf_mqsl", "i", 5000},
      {zq_rf_mtsl, "zq_rf_mtsl", "i", 5000},
      {zq_rf_streetmode, "zq_rf_streetmode", "i", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.var.GetName(), c.name);
    EXPECT_EQ(c.var.GetType(), BLString(c.type));
    EXPECT_EQ(c.var.GetFlags(), 0u);
    // The type letter picks the getter. Floats are compared with a tolerance of a few units in the
    // last place, because values such as 1.01 have no exact binary form.
    if (c.type[0] == 'f') {
      EXPECT_FLOAT_EQ(c.var.GetFloat(), c.value);
    } else if (c.type[0] == 'i') {
      EXPECT_EQ(c.var.GetInt(), static_cast<int>(c.value));
    } else {
      EXPECT_EQ(c.var.GetBool(), c.value != 0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Maintenance and street commands on a scene built in code

class RouteFinderCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console_);
    SetSceneRouteFinder(&finder_);
  }
  // The fixture's members are destroyed only after TearDown, so the global pointers to the finder
  // and the console are cleared here while both still exist.
  void TearDown() override {
    SetSceneRouteFinder(nullptr);
    BLSetConsole(nullptr);
  }
  // The collision flag and the box are filled in before the object is registered, so the
  // environment finds a complete actor. The box's centre is raised by half its height and the box
  // stands on the actor's position. A failed ASSERT leaves only this helper; the calling test goes
  // on.
  void AddBoxObject(int32_t id, const eng::Vec3& at, const eng::Vec3& size) {
    routertest::SceneActor& actor = world_.Add(id, AK_OBJECT, at);
    actor.physics.collision = true;
    actor.physics.geoms = {Box(size, {0, 0, size.z / 2})};
    ASSERT_NE(finder_.GetEnvironment().AddObject(id), nullptr);
  }

  // Members are destroyed in reverse order, so the finder goes before the world its objects were
  // registered from, and the console goes last.
  testsupport::RecordingConsole console_;
  routertest::RouterScene world_;
  ERouteFinder finder_;
};

TEST_F(RouteFinderCommands, OptimisingPassesRunOnTheEnvironment) {
  // Two touching boxes of unnamed objects merge into one.
  AddBoxObject(1, {10, 32, 0}, {20, 20, 20});
  // The first box covers x from 0 to 20 and this one from 20 to 40, with equal y and z extents, so
  // they share the whole face at x = 20.
  AddBoxObject(2, {30, 32, 0}, {20, 20, 20});
  ASSERT_EQ(finder_.GetEnvironment().GetShapeTotal(), 2u);
  EXPECT_TRUE(Execute("rfOptBox"));
  EXPECT_EQ(finder_.GetEnvironment().GetShapeTotal(), 1u);

  // A static box near another gets limits on how far detours move its corners out.
  AddBoxObject(3, {1000, 0, 0}, {100, 100, 100});
  // Object 3 ends at x = 1050 and this one begins at 1250, which leaves a gap of 200 between them:
  // near, but not touching.
  AddBoxObject(4, {1300, 0, 0}, {100, 100, 100});
  // The shape is looked up again at each call and its limits are copied out, so the values taken
  // before the pass can't change along with the outline.
  const auto limits = [&] {
    std::vector<float> out;
    const ERouterPolygon& outline = finder_.GetEnvironment().GetShape(3, 0)->GetOutline();
    for (int i = 0; i < outline.GetCount(); ++i) out.push_back(outline.GetLimit(i));
    return out;
  };
  const std::vector<float> before = limits();
  EXPECT_TRUE(Execute("rfOptAvoid"));
  // Only a change in at least one corner's limit is required here, not a particular value.
  EXPECT_NE(limits(), before);
  EXPECT_FALSE(console_.PrintedAnything()) << "both passes print nothing";
}

TEST_F(RouteFinderCommands, AbsorbedObjectsLeaveByCommand) {
  const TerrainClass* wall = world_.AddClass("wall", 0.0f);
  world_.AddArea(100, {{-500, -500, 0}, {500, -500, 0}, {500, 500, 0}, {-500, 500, 0}}, 400.0f, wall);
  ASSERT_NE(finder_.GetEnvironment().AddVirtualObject(100), nullptr);
  // This box covers -25 to 25 in x and y, wholly inside the area's -500 to 500, so the command
  // must remove it. The next one begins at x = 1975, far outside, and must stay registered.
  AddBoxObject(1, {0, 0, 0}, {50, 50, 50});
  AddBoxObject(2, {2000, 0, 0}, {50, 50, 50});
  EXPECT_TRUE(Execute("zq_rf_rabso"));
  EXPECT_FALSE(finder_.GetEnvironment().IsRegistered(1));
  EXPECT_TRUE(finder_.GetEnvironment().IsRegistered(2));
}

TEST_F(RouteFinderCommands, StreetsAreRebuiltFromTheSceneAndChecked) {
  // The second case's car streets share no point, so their nodes form two separate groups and the
  // car check fails, while the water check still passes. The first case shows that a graph without
  // any street passes too.
  struct Case {
    const char* what;
    std::vector<std::vector<eng::Vec3>> carStreets;
    std::vector<std::vector<eng::Vec3>> waterStreets;
    const char* carLine;
    const char* waterLine;
  } const cases[] = {
      {"one car street, no water streets",
       {{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}},
       {},
       "StreetCheck ST_CARSTREET succeded",
       "StreetCheck ST_WATERSTREET succeded"},
      {"two car streets apart, one water street",
       {{{0, 0, 0}, {1000, 0, 0}}, {{5000, 5000, 0}, {6000, 5000, 0}}},
       {{{0, 8000, 0}, {2000, 8000, 0}}},
       "StreetCheck ST_CARSTREET failed: nodes not connected",
       "StreetCheck ST_WATERSTREET succeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    routertest::RouterScene world;
    int32_t id = 10;
    // The last argument is the street's kind and matches the graph index used below: 0 for cars, 1
    // for water. The id runs on through both loops, so no two streets of a scene share one.
    for (const auto& points : c.carStreets) world.AddStreet(id++, points, 0);
    for (const auto& points : c.waterStreets) world.AddStreet(id++, points, 1);
    // Emptying the finder first means that nodes counted after the command can only come from the
    // command, not from the previous case.
    finder_.Clear();
    EXPECT_EQ(finder_.GetEnvironment().GetStreetGraph(0)->GetNodeCount(), 0);
    EXPECT_TRUE(Execute("update_streets"));
    EXPECT_GT(finder_.GetEnvironment().GetStreetGraph(0)->GetNodeCount(), 0);
    // Both sides are booleans: the water graph must have nodes exactly when the case lists water
    // streets, so a car street that landed in the wrong graph would fail the first case.
    EXPECT_EQ(finder_.GetEnvironment().GetStreetGraph(1)->GetNodeCount() > 0, !c.waterStreets.empty());
    // The console keeps its lines across the cases and both cases expect the same water line, so
    // the test checks for one more line than before instead of a fixed count.
    const int carBefore = console_.Count(c.carLine);
    const int waterBefore = console_.Count(c.waterLine);
    // The command returns true even when a graph fails its check; the outcome is only in the
    // printed lines.
    EXPECT_TRUE(Execute("rfCheckStreets"));
    EXPECT_EQ(console_.Count(c.carLine), carBefore + 1);
    EXPECT_EQ(console_.Count(c.waterLine), waterBefore + 1);
    const std::vector<std::string> lines = console_.Lines();
    // This has to stop the test when there are too few lines, since size() - 2 is unsigned and
    // would wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.carLine) << "the car line first";
    EXPECT_EQ(lines.back(), c.waterLine);
    // The case's scene is destroyed at the end of this loop pass, so the finder drops what it took
    // from it while the scene still exists.
    finder_.Clear();
  }
  // The scenes of the cases are gone by now, so the fixture's own world is set as the router's
  // world for the rest of the test and its teardown.
  SetRouterWorld(&world_);
}

// ---------------------------------------------------------------------------------------------
// Timing commands

// The stand-in vehicle class: a game object of the vehicle kind made from its prototype.
int gVehiclesMade = 0;
// Counting in the constructor catches both factories below, so a test can tell whether a command
// made a vehicle even after that vehicle has gone.
class StandInVehicle : public EGenericObject {
 public:
  explicit StandInVehicle(Prototype* prototype) : EGenericObject(AK_VEHICLE, prototype, 0) { ++gVehiclesMade; }
};
Actor* MakeEmptyStandIn() { return new StandInVehicle(nullptr); }
EGenericObject* MakeStandIn(Prototype* prototype) { return new StandInVehicle(prototype); }

// No models: the test vehicle needs none.
class NoModels final : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int, const eng::Vec3&, const char*) override { return nullptr; }
  void RemoveEntity(eng::Entity*) override {}
};

// The world answers for any actor it does not know as for the test vehicle: one box of 600 x 210
// x 260, so the collision tests have work to do.
class TimingWorld : public routertest::RouterScene {
 public:
  // Kind 0 from the base scene means the actor is unknown. Actors added by a test keep their own
  // kind, so obstacles are not mistaken for vehicles.
  uint32_t GetActorKind(int32_t id) const override {
    const uint32_t kind = RouterScene::GetActorKind(id);
    return kind != 0 ? kind : AK_VEHICLE;
  }
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override {
    if (RouterScene::GetPose(id, position, rotation)) return true;
    position = {};
    rotation = eng::Mat3::Identity();
    return true;
  }
  // The base class's kind is asked for by its qualified name, because the override above would
  // report an unknown actor as a vehicle and this fallback would never be reached. The centre at z
  // = 130 is half of 260, so the box stands on the actor's position.
  RouterPhysicsFacts GetPhysicsFacts(int32_t id) const override {
    if (RouterScene::GetActorKind(id) != 0) return RouterScene::GetPhysicsFacts(id);
    RouterPhysicsFacts facts;
    facts.collision = true;
    facts.geoms = {Box({600, 210, 260}, {0, 0, 130})};
    return facts;
  }
};

class TimingCommands : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // for here before anything is built on the device.
    if (HasFatalFailure()) return;
    if (withPrototypes_) InstallBundledPrototypes(ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA);
    TerrainClassRegistry::Create()->Load();
    SetPrototypeModelHost(&models_);
    SetSceneRouteFinder(&finder_);
    RegisterActorClass(AK_VEHICLE, &MakeEmptyStandIn, &MakeStandIn);
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    // The scan comes after the prototype files are installed and the model host is set. Without
    // the installed files, the ambulance is not found.
    PrototypeManager::Create()->ScanFolders();
    // The counter is global and outlives each test, so it is reset last, which also leaves out
    // anything made during the set-up.
    gVehiclesMade = 0;
  }
  // The scene goes first, while the prototypes, the model host and the terrain classes that its
  // objects may refer to are still there.
  void TearDown() override {
    scene_.reset();
    PrototypeManager::Destroy();
    RegisterActorClass(AK_VEHICLE, nullptr);
    SetSceneRouteFinder(nullptr);
    SetPrototypeModelHost(nullptr);
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }
  // The total time of the console line that starts with the command's name, after checking that
  // the line is exactly its form printed again with the values read from it; −1 when none is.
  using Form = std::string (*)(int count, double total, double perCall);
  // For "num: 100000    total: 0.1234 s    per call: 0.0012 ms" the three numbers are read and
  // printed again through the form, so any difference in wording or spacing shows up. A line
  // without "num: " holds just a total, read after the first ": ". The first line that matches the
  // command decides.
  double PrintedTotal(const char* command, Form form) {
    const auto after = [](const std::string& line, const char* label) {
      const size_t at = line.find(label);
      // strtod skips leading blanks and stops at the unit, so the label "per call:" works with one
      // space after it as well as with four.
      return at == std::string::npos ? -1.0 : std::strtod(line.c_str() + at + std::strlen(label), nullptr);
    };
    for (const std::string& line : console_.Lines()) {
      // Searching backwards from position 0 can match only at the start of the line, and the colon
      // keeps a longer command name from matching.
      if (line.rfind(std::string(command) + ":", 0) != 0) continue;
      const bool timed = line.find("num: ") != std::string::npos;
      const double total = timed ? after(line, "total: ") : after(line, ": ");
      const int count = timed ? static_cast<int>(after(line, "num: ")) : 0;
      EXPECT_EQ(line, form(count, total, timed ? after(line, "per call:") : 0.0));
      return total;
    }
    return -1.0;
  }

  bool withPrototypes_ = true;
  NoModels models_;
  TimingWorld world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
};

class TimingWithoutPrototypes : public TimingCommands {
 protected:
  void SetUp() override {
    // The flag must be cleared before the base SetUp runs, as that is where it is read.
    withPrototypes_ = false;
    TimingCommands::SetUp();
  }
};

TEST_F(TimingWithoutPrototypes, EveryVehicleTimingSaysTheGetSpeedTextAndMakesNoVehicle) {
  for (const char* command : {"test_getspeed", "test_hascollision", "test_findcollisions"}) {
    SCOPED_TRACE(command);
    // All three commands report under the name test_getspeed, so the same line is expected three
    // times, one more on each pass.
    const int before = console_.Count("test_getspeed: no prototype found");
    EXPECT_FALSE(Execute(command));
    EXPECT_EQ(console_.Count("test_getspeed: no prototype found"), before + 1);
  }
  EXPECT_EQ(gVehiclesMade, 0);
  EXPECT_EQ(finder_.GetEnvironment().GetShapeTotal(), 0u);
  // With fewer than two shapes there is nothing to intersect.
  EXPECT_TRUE(Execute("test_intersects"));
  EXPECT_TRUE(console_.Printed("not enough boxes"));
}

TEST_F(TimingCommands, EveryTimingPrintsItsFormWithTimeOnTheMonotonicClock) {
  // Two obstacles for the overlap test.
  for (const int32_t id : {900001, 900002}) {
    // The ids give x = 300 and x = 600, so the boxes cover 200 to 400 and 500 to 700 with a gap of
    // 100. The test vehicle's box, which the world places at the origin, reaches to x = 300 and
    // overlaps the first.
    routertest::SceneActor& obstacle = world_.Add(id, AK_OBJECT, {static_cast<float>(id - 900000) * 300.0f, 0, 0});
    obstacle.physics.collision = true;
    obstacle.physics.geoms = {Box({200, 200, 200}, {0, 0, 100})};
    ASSERT_NE(finder_.GetEnvironment().AddObject(id), nullptr);
  }
  const size_t shapes = finder_.GetEnvironment().GetShapeTotal();
  // A count of 0 marks the form that prints no number of calls. The lambdas capture nothing, which
  // lets them convert to the plain function pointer that Form is.
  struct Case {
    const char* command;
    Form form;
    int count;
    bool vehicle;
  } const cases[] = {
      {"test_getspeed",
       [](int, double total, double) {
         char line[128];
         std::snprintf(line, sizeof line, "test_getspeed: %.4f", total);
         return std::string(line);
       },
       0, true},
      {"test_hascollision",
       [](int count, double total, double perCall) {
         char line[128];
         std::snprintf(line, sizeof line, "test_hascollision: num: %d    total: %.4f s    per call: %.4f ms", count,
                       total, perCall);
         return std::string(line);
       },
       100000, true},
      {"test_findcollisions",
       [](int count, double total, double perCall) {
         char line[128];
         std::snprintf(line, sizeof line, "test_findcollisions: num: %d    total: %.4f s    per call: %.4f ms", count,
                       total, perCall);
         return std::string(line);
       },
       100000, true},
      {"test_intersects",
       [](int count, double total, double perCall) {
         char line[128];
         std::snprintf(line, sizeof line, "test_intersects: num: %d    total: %.4f s    per call:    %.4f ms", count,
                       total, perCall);
         return std::string(line);
       },
       1000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const int made = gVehiclesMade;
    EXPECT_TRUE(Execute(c.command));
    // The total is read back from four printed decimals, so a run too short to show in them fails
    // as 0, and a missing line fails as -1.
    EXPECT_GT(PrintedTotal(c.command, c.form), 0.0) << "a time, not zero";
    if (c.count != 0) {
      // The space after the number matters: without it, 100000 would also be found in a line that
      // says 1000000.
      EXPECT_TRUE(console_.Printed(std::string(c.command) + ": num: " + std::to_string(c.count) + " "));
    }
    EXPECT_EQ(gVehiclesMade, made + (c.vehicle ? 1 : 0));
    EXPECT_EQ(finder_.GetEnvironment().GetShapeTotal(), shapes) << "the test vehicle has left again";
    EXPECT_EQ(scene_->mVehicles.GetCount(), 0);
  }
}

// "rss": an ambulance from the prototype enters the scene at the first point and searches its way
// over the car streets to the second within the one route finder update the command runs.
TEST_F(TimingCommands, StreetSearchCommandPlacesAnAmbulanceAndRunsItsSearch) {
  world_.AddStreet(800001, {{0, 0, -780}, {1000, 0, -780}, {2000, 0, -780}, {3000, 0, -780}});
  // The street is put into the graph directly, without update_streets, and each of its four points
  // becomes a node.
  finder_.GetEnvironment().GetStreetGraph(ST_CARSTREET)->AddStreet(800001, true);
  ASSERT_EQ(finder_.GetEnvironment().GetStreetGraph(ST_CARSTREET)->GetNodeCount(), 4);
  struct Case {
    const char* line;
    eng::Vec3 at;
    int32_t state;
  } const cases[] = {
      {"rss 100 0 2900 0", {100, 0, -780}, ERouterSearch::kSuccess},
      // Any other count of numbers: both points at the origin, which share a node.
      {"rss 100 0 2900", {0, 0, -780}, ERouterSearch::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int made = gVehiclesMade;
    EXPECT_TRUE(Execute(c.line));
    EXPECT_EQ(gVehiclesMade, made + 1);
    // The vehicle stays in the scene with its finished search.
    EGenericObject* vehicle = nullptr;
    // Vehicles from earlier cases are still in the list, so the right one is found by its
    // position: the first case's stands at x = 100, well beyond the tolerance of 1 around the
    // second case's origin. Entries of another class give null from the cast and are passed over.
    for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node)) {
      auto* candidate = dynamic_cast<EGenericObject*>(node->mValue);
      if (candidate != nullptr && (candidate->mPosition - c.at).Length() < 1.0f) vehicle = candidate;
    }
    ASSERT_NE(vehicle, nullptr);
    if (vehicle != nullptr) {
      // A finished search can still be looked up by its vehicle, whether it succeeded or failed,
      // which is what makes its final state readable here.
      const ERouterSearch* search = finder_.FindSearch(vehicle);
      ASSERT_NE(search, nullptr);
      if (search != nullptr) {
        EXPECT_EQ(search->GetKind(), ERouterSearch::kStreet);
        EXPECT_EQ(search->GetState(), c.state);
      }
    }
  }
}

TEST_F(TimingWithoutPrototypes, StreetSearchCommandWithoutTheAmbulanceSaysSo) {
  // Four numbers are a complete set of arguments, so the false result comes from the missing
  // prototype and not from the argument count.
  EXPECT_FALSE(Execute("rss 0 0 100 100"));
  EXPECT_TRUE(console_.Printed("?no prototype found"));
  EXPECT_EQ(gVehiclesMade, 0);
}

}  // namespace
