/*
 * Puts the route finder's tuning variables, maintenance commands and timing commands on the
 * console. The maintenance commands fetch the current route finder on every call and quietly
 * succeed when there is none. The timing commands seed the C generator with a fixed value, prepare
 * their input before the first clock reading, run one query in a loop and print the elapsed time.
 * Three of them need a temporary vehicle in the scene, while the intersection test works on shapes
 * already registered. None of the commands can be typed until the registration function at the end
 * has run.
 */
#include "game/routefinder/route_finder_console.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "baselib/command.h"
#include "baselib/console.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/street_search.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// These are namespace-scope objects with external linkage, so other source files can declare them
// extern and read them. They are constructed during static initialisation, so another file's
// static initialiser must not count on their values being set yet.
BLCVar zq_rf_debug("zq_rf_debug", false);
BLCVar zq_rf_personusecurve("zq_rf_personusecurve", true);
BLCVar zq_rf_bop("zq_rf_bop", 80.0f);
BLCVar zq_rf_bov("zq_rf_bov", 250.0f);
BLCVar zq_rf_bos("zq_rf_bos", 1000.0f);
BLCVar zq_rf_mad("zq_rf_mad", 0.05235988f);
BLCVar zq_rf_adf("zq_rf_adf", 1.01f);
BLCVar zq_rf_htp("zq_rf_htp", 200.0f);
BLCVar zq_rf_tef("zq_rf_tef", 1.5f);
BLCVar zq_rf_tdtf("zq_rf_tdtf", 0.6f);
BLCVar zq_rf_backfactor("zq_rf_backfactor", 2.0f);
BLCVar zq_rf_changepenalty("zq_rf_changepenalty", 1000.0f);
BLCVar zq_rf_mscl("zq_rf_mscl", 3500);
BLCVar zq_rf_mqsl("zq_rf_mqsl", 5000);
BLCVar zq_rf_mtsl("zq_rf_mtsl", 5000);
BLCVar zq_rf_streetmode("zq_rf_streetmode", 0);

namespace {

// The C generator's value in the 15-bit range the timing data was laid out for, so the same seed
// gives data of the same spread whatever the library's RAND_MAX.
float Rand15() { return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f; }

// Maps a draw onto -4000 to 4000, both ends included: 0 gives -4000, 32767 gives 4000 and 16384
// gives about 0.12.
float Coordinate() { return Rand15() * 8000.0f - 4000.0f; }

// --- Maintenance ---

bool OptimizeBoxesCommand(const BLString& /*args*/) {
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->OptimizeBoxes();
  return true;
}

bool OptimizeAvoidanceCommand(const BLString& /*args*/) {
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->OptimizeAvoidance();
  return true;
}

bool RemoveAbsorbedCommand(const BLString& /*args*/) {
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->RemoveAbsorbedObjects();
  return true;
}

bool UpdateStreetsCommand(const BLString& /*args*/) {
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return true;
  // The same number selects the graph and tells it which street type to gather from the scene, so
  // the two must stay in step.
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    finder->GetEnvironment().GetStreetGraph(type)->RebuildFromScene(type);
  return true;
}

bool CheckStreetsCommand(const BLString& /*args*/) {
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return true;
  // Indexed by street type. If the number of types grows without a name added here, the new entry
  // is a null pointer that would reach the %s below.
  static const char* const kNames[ERouterEnvironment::kStreetTypeCount] = {"ST_CARSTREET", "ST_WATERSTREET"};
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type) {
    if (finder->GetEnvironment().GetStreetGraph(type)->IsConnected())
      BLConsolePrintf("StreetCheck %s succeded", kNames[type]);
    else
      BLConsolePrintf("StreetCheck %s failed: nodes not connected", kNames[type]);
  }
  return true;
}

// --- Timing ---

// The test vehicle of the timing commands: made from the ambulance prototype through the scene's
// actor creation (which registers it with the route finder), removed and deleted with the scope.
class TimingVehicle {
 public:
  // Every failure prints its reason and leaves the vehicle null, so a command must test Get()
  // before going on. A non-null vehicle also means a route finder existed at construction, which
  // is why the commands dereference ERouteFinder::Get() without a further test.
  TimingVehicle() {
    EScene* scene = EScene::Get();
    PrototypeManager* manager = PrototypeManager::Get();
    Prototype* prototype = manager != nullptr ? manager->GetPrototype(BLWString(kRouteTimingPrototype)) : nullptr;
    if (prototype == nullptr) {
      // The three commands share this text.
      BLConsolePrintf("?test_getspeed: no prototype found");
      return;
    }
    if (scene == nullptr || ERouteFinder::Get() == nullptr) {
      BLConsolePrintf("?test_getspeed: no scene");
      return;
    }
    EGenericObject* vehicle = scene->CreateObjectFromPrototype(prototype, -1);
    if (vehicle == nullptr) {
      BLConsolePrintf("?test_getspeed: the vehicle could not be made");
      return;
    }
    // The pointer kept is the one the scene hands back, not the one passed in; the cast makes it
    // null if that actor is not a game object.
    mVehicle = dynamic_cast<EGenericObject*>(scene->AddActor(vehicle, false));
  }
  ~TimingVehicle() {
    EScene* scene = EScene::Get();
    if (mVehicle == nullptr || scene == nullptr) return;
    scene->RemoveActor(mVehicle);
    // With an editor the scene keeps a removed actor for the caller.
    if (GetSceneEditor().Exists()) delete mVehicle;
  }
  // A copy would make two destructors remove the same actor.
  TimingVehicle(const TimingVehicle&) = delete;
  TimingVehicle& operator=(const TimingVehicle&) = delete;

  EGenericObject* Get() const { return mVehicle; }

 private:
  EGenericObject* mVehicle = nullptr;
};

// Each pose takes three draws in the order x, y, angle. With the fixed seed, a given C library
// repeats the same poses on every run, so timings can be compared; changing the order or adding a
// draw changes the whole set. The angle runs from -pi to pi. Seeding also restarts the sequence
// for everything else in the program that uses std::rand.
std::vector<ETransform> MakePoses() {
  std::srand(100);
  std::vector<ETransform> poses(kRouteTimingSamples);
  for (ETransform& pose : poses) {
    const float x = Coordinate();
    const float y = Coordinate();
    pose.position = {x, y, -780.0f};
    pose.rotation = eng::RotationZ(Rand15() * 2.0f * eng::kPi - eng::kPi);
  }
  return poses;
}

// Takes the total in seconds and prints the average in milliseconds: 0.5 s over 1000 samples would
// read 0.5 ms.
void PrintTiming(const char* name, double total) {
  BLConsolePrintf("%s: num: %d    total: %.4f s    per call: %.4f ms", name, kRouteTimingSamples, total,
                  total / kRouteTimingSamples * 1000.0);
}

bool GetSpeedCommand(const BLString& /*args*/) {
  std::srand(100);
  std::vector<eng::Vec3> points(kRouteTimingSamples);
  for (eng::Vec3& point : points) {
    const float x = Coordinate();
    const float y = Coordinate();
    const float z = Coordinate();
    point = {x, y, z};
  }
  // Declared before the clock is read and destroyed at return, so neither creating nor removing
  // the vehicle counts in the measured time.
  TimingVehicle vehicle;
  if (vehicle.Get() == nullptr) return false;
  ERouteFinder& finder = *ERouteFinder::Get();
  float sink = 0.0f;
  // Measured on the monotonic clock: the game clock stands still within a frame.
  const double t0 = ERouteFinder::Now();
  for (const eng::Vec3& point : points) sink += finder.GetSpeedFactor(vehicle.Get(), point);
  const double t1 = ERouteFinder::Now();
  (void)sink;
  BLConsolePrintf("test_getspeed: %.4f", t1 - t0);
  return true;
}

bool HasCollisionCommand(const BLString& /*args*/) {
  const std::vector<ETransform> poses = MakePoses();
  TimingVehicle vehicle;
  if (vehicle.Get() == nullptr) return false;
  // Asks the environment directly by object identifier, so the route finder's own overloads are
  // not part of what is timed.
  ERouterEnvironment& environment = ERouteFinder::Get()->GetEnvironment();
  const int32_t id = vehicle.Get()->mID;
  int hits = 0;
  const double t0 = ERouteFinder::Now();
  for (const ETransform& pose : poses) hits += environment.HasCollision(id, pose, 0, 0.0f) ? 1 : 0;
  const double t1 = ERouteFinder::Now();
  (void)hits;
  PrintTiming("test_hascollision", t1 - t0);
  return true;
}

bool FindCollisionsCommand(const BLString& /*args*/) {
  const std::vector<ETransform> poses = MakePoses();
  TimingVehicle vehicle;
  if (vehicle.Get() == nullptr) return false;
  ERouterEnvironment& environment = ERouteFinder::Get()->GetEnvironment();
  const int32_t id = vehicle.Get()->mID;
  const double t0 = ERouteFinder::Now();
  for (const ETransform& pose : poses) {
    // A fresh set per pose keeps earlier results from piling up; building and freeing it is part
    // of the measured time.
    CollisionShapeSet found;
    environment.FindCollisions(id, pose, found, 0, 0.0f);
  }
  const double t1 = ERouteFinder::Now();
  PrintTiming("test_findcollisions", t1 - t0);
  return true;
}

bool IntersectsCommand(const BLString& /*args*/) {
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return true;
  CollisionShapeSet collected;
  finder->GetEnvironment().CollectCollisionObjects({-4000.0f, -4000.0f, -4000.0f}, {4000.0f, 4000.0f, 4000.0f},
                                                   collected, 0);
  // Besides needing a pair to compare, this keeps the modulo below from dividing by zero when
  // nothing was collected.
  if (collected.size() < 2) {
    BLConsolePrintf("?not enough boxes");
    return true;
  }
  const std::vector<ECollisionObject*> shapes(collected.begin(), collected.end());
  std::srand(100);
  std::vector<ECollisionObject*> drawn(kRouteIntersectSamples);
  // Draws with repetition, so a shape can appear several times and is also tested against itself.
  for (ECollisionObject*& shape : drawn) shape = shapes[static_cast<size_t>(std::rand()) % shapes.size()];
  int overlaps = 0;
  const double t0 = ERouteFinder::Now();
  for (ECollisionObject* first : drawn) {
    // Only the first shape of a pair has to be a box; areas are ruled out before AsBox is asked,
    // and the second may be of any kind.
    const ECollisionBox* box = first->GetKind() != ECollisionObject::kArea ? first->AsBox() : nullptr;
    if (box == nullptr) continue;
    for (ECollisionObject* second : drawn) overlaps += Overlaps(*box, *second) ? 1 : 0;
  }
  const double t1 = ERouteFinder::Now();
  (void)overlaps;
  // Being constexpr, a square too large for int fails to compile: with 32 bits the largest usable
  // sample count is 46340.
  constexpr int kTests = kRouteIntersectSamples * kRouteIntersectSamples;
  BLConsolePrintf("test_intersects: num: %d    total: %.4f s    per call:    %.4f ms", kTests, t1 - t0,
                  (t1 - t0) / kTests * 1000.0);
  return true;
}

}  // namespace

// The commands are function-local statics: the first call constructs them, later calls change
// nothing, and they live until the program ends.
void RegisterRouteFinderCommands() {
  static BLConsoleCommand optimizeBoxes("rfOptBox", &OptimizeBoxesCommand);
  static BLConsoleCommand optimizeAvoidance("rfOptAvoid", &OptimizeAvoidanceCommand);
  static BLConsoleCommand updateStreets("update_streets", &UpdateStreetsCommand);
  static BLConsoleCommand checkStreets("rfCheckStreets", &CheckStreetsCommand);
  static BLConsoleCommand removeAbsorbed("zq_rf_rabso", &RemoveAbsorbedCommand);
  static BLConsoleCommand getSpeed("test_getspeed", &GetSpeedCommand);
  static BLConsoleCommand hasCollision("test_hascollision", &HasCollisionCommand);
  static BLConsoleCommand findCollisions("test_findcollisions", &FindCollisionsCommand);
  static BLConsoleCommand intersects("test_intersects", &IntersectsCommand);
  static BLConsoleCommand streetSearch("rss", &StreetSearchCommand);
}
