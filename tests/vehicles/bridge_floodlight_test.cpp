// The bridge layer's module (suite BridgeLayer): its parts from the prototype's children, the
// crane rope, the boat's fall and rocking, the launch states driven in the install action's
// order until three segments lie end to end, the stored form with the boat on the truck and a
// stored prototype name that leaves its device, the identifiers of objects that left the scene,
// the rope's delta and the prototypes found again after a reload. The floodlight module (suite
// Floodlight): a vehicle without a mast, the lights and the mast's animations, the order of
// switching off, the stored form, the wreck, the placement, the peers' event 50 and the
// spotlight's prototype found again after a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "engine/entity.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Copies each UTF-16 unit into one char, so the text comes through unchanged only for plain ASCII
// such as the file names used here. A null pointer gives an empty string, the same as empty text.
std::string BridgeFloodlightNarrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Stands in for the vehicle sounds: it plays nothing, notes what was asked in call order and hands
// out a fresh handle for each start. Stops are noted by handle, while moves are ignored, so no
// test here can check that a sound follows its object.
class BridgeFloodlightSounds : public VehicleSounds {
 public:
  int PlayShared(const char16_t* url, const eng::Vec3& position) override {
    played.push_back(BridgeFloodlightNarrow(url));
    at.push_back(position);
    return next++;
  }
  int PlaySharedStartThenLoop(const char16_t* start, const char16_t* loop, const eng::Vec3& position) override {
    // One call makes one entry, with the start part and the loop joined by "+", so a test can tell
    // a start-then-loop call from two single sounds.
    played.push_back(BridgeFloodlightNarrow(start) + "+" + BridgeFloodlightNarrow(loop));
    at.push_back(position);
    return next++;
  }
  void Stop(int handle) override { stopped.push_back(handle); }
  void Move(int handle, const eng::Vec3& position) override { (void)handle, (void)position; }
  // The handles start above 0 because the module's motor handle is compared with 0: above 0 means
  // that a sound is held, 0 that none is.
  int next = 11;
  std::vector<std::string> played;
  std::vector<eng::Vec3> at;
  std::vector<int> stopped;
};

// A prototype lookup over a plain map. Keys are compared exactly, case included, and an unknown
// name gives null. The pointers are not owned, so the prototypes entered must outlive their use.
class Lookup : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    // Noted before the search, so names that are not found appear in the list too. The null check
    // is needed because a std::string cannot be built from a null pointer.
    asked.push_back(fileName.ToNarrow().GetText() != nullptr ? fileName.ToNarrow().GetText() : "");
    auto found = prototypes.find(asked.back());
    return found != prototypes.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> prototypes;
  std::vector<std::string> asked;
};

// Keeps each light event queued for the peers as a pair of vehicle identifier and animation
// number, in order.
class NetEvents : public SceneNetEvents {
 public:
  void QueueRwLightAnimation(int32_t vehicleId, int32_t which) override { events.emplace_back(vehicleId, which); }
  std::vector<std::pair<int32_t, int32_t>> events;
};

// A session whose hosting state a test can switch between steps. It starts as not hosting.
class HostSession : public vehicleworld::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  bool hosting = false;
};

// The bridge layer with the clips of its supports recorded and the random draws scripted when
// asked.
class RecordingBLF : public EVehicleFunctionBLF {
 public:
  using EVehicleFunctionBLF::EVehicleFunctionBLF;
  std::vector<std::string> clips;
  std::vector<float> randoms;  // drawn in turn, then repeated from the start
  // Mutable because RandomUnit is const and still has to move on to the next scripted value.
  mutable size_t drawn = 0;

 protected:
  void PlaySupportClip(EObject& support, const char* clip) override {
    // Noted before the call goes on to the real module, so the clip counts even where the support
    // has nothing to show it with.
    clips.push_back(clip);
    EVehicleFunctionBLF::PlaySupportClip(support, clip);
  }
  float RandomUnit() const override {
    if (randoms.empty()) return EVehicleFunctionBLF::RandomUnit();
    // The index wraps round: with four scripted values the fifth draw gives the first again. The
    // empty list is handled above, as the remainder by zero would be undefined.
    return randoms[drawn++ % randoms.size()];
  }
};

// The floodlight module with each spotlight clip recorded together with the state of the owner's
// special lights at that moment. The two lists grow in step, so entry i of one belongs to entry i
// of the other, and the order of switching and animating can be checked afterwards.
class RecordingRW : public EVehicleFunctionRW {
 public:
  using EVehicleFunctionRW::EVehicleFunctionRW;
  std::vector<std::string> clips;
  // The special lights of the vehicle when each clip started.
  std::vector<bool> lightsAtClip;

 protected:
  void PlaySpotlightClip(const char* clip) override {
    clips.push_back(clip);
    // Sampled before the base class runs, so the value is what the caller had set up before the
    // clip started.
    lightsAtClip.push_back(GetOwner() != nullptr && GetOwner()->IsSpecialLightOn());
    EVehicleFunctionRW::PlaySpotlightClip(clip);
  }
};

// ------------------------------------------------------------------------------------------
// Bridge layer
// ------------------------------------------------------------------------------------------

class BridgeLayer : public vehicleworld::World {
 protected:
  // The sounds and the lookup must be in place before a truck is added: OnInstall looks for the
  // segment prototype and reports failure without it.
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    BridgeInstallPoint::RegisterClass();
    // The truck's commands of the panel; "GoHomeButton" stays unknown, so the truck lacks it.
    static personworld::Command commands[] = {personworld::Command("GoHome"), personworld::Command("MoveTo"),
                                              personworld::Command("Install")};
    (void)commands;
    SetVehicleSounds(&sounds);
    SetPrototypeLookup(&lookup);
    partPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
    segmentPrototype = std::make_unique<Prototype>(0, BLWString(u"Vehicles"), BLWString(u"ponton"),
                                                   BLWString(EVehicleFunctionBLF::kSegmentPrototype));
    // The key is the narrowed form of the name the module asks for, because the lookup compares
    // narrowed names.
    lookup.prototypes[BridgeFloodlightNarrow(EVehicleFunctionBLF::kSegmentPrototype)] = segmentPrototype.get();
  }
  // The two seams hold plain pointers to members of this fixture, so they are cleared here, before
  // those members are destroyed.
  void TearDown() override {
    SetPrototypeLookup(nullptr);
    SetVehicleSounds(nullptr);
    vehicleworld::World::TearDown();
  }

  // Builds a truck prototype with one child for each name. The mixed spelling of the defaults is
  // deliberate input: the module has to recognise "support1" and "SUPPORT2" alike. The comparisons
  // in this helper are exact, so another spelling of "Boat" would get a support's place.
  std::unique_ptr<VehiclePrototype> TruckPrototype(const std::vector<const char*>& names = {"Boat", "support1",
                                                                                             "SUPPORT2"}) {
    auto prototype = MakeVehiclePrototype(
        VehicleTraits().TaskType(VT_BLF).Commands({"GoHome", "GoHomeButton", "MoveTo", "Install"}));
    for (const char* name : names) {
      auto* child = new PrototypeChild();
      child->mName = BLString(name).ToWide();
      // The parts share one prototype, so a rebind looks for the single file name "part.zqp" for
      // the boat and for both supports.
      child->mPrototype = partPrototype.get();
      // The boat sits at x -150 and the supports at x 120, to either side of the middle. With z 40
      // a part on a truck standing at height 200 rests at 240.
      child->mPosition = {std::string(name) == "Boat" ? -150.0f : 120.0f, std::string(name) == "SUPPORT2" ? -90.0f : 90.0f,
                          40.0f, 1.0f};
      prototype->mChildren.push_back(child);
    }
    return prototype;
  }
  // A truck with the recording module installed.
  RecordingBLF* AddTruck(VehiclePrototype* prototype, const eng::Vec3& at = {0.0f, 0.0f, 200.0f}) {
    // The vehicle's module is replaced by the recording one, and OnInstall is then called by hand
    // because the plain assignment does not run it. Its result goes to "installed", which the next
    // truck overwrites. The vehicle owns the module, so the returned pointer lives only as long as
    // the vehicle keeps it.
    EVehicle* vehicle = AddVehicle(prototype, at);
    vehicle->SetFunctionType(VT_BLF);
    auto module = std::make_unique<RecordingBLF>(vehicle, VT_BLF);
    // Taken before the move, which leaves the unique_ptr empty.
    RecordingBLF* blf = module.get();
    vehicle->mFunction = std::move(module);
    installed = blf->OnInstall();
    return blf;
  }
  // An install point whose box spans a river along x at y = 1000, its bottom 50 below 0.
  BridgeInstallPoint* AddInstallPoint() {
    auto* point = static_cast<BridgeInstallPoint*>(scene->CreateBridgeInstallPoint());
    point->SetArea(OrientedBox({400.0f, 200.0f, 50.0f}, {0.0f, 1000.0f, 0.0f}, eng::Mat3::Identity()));
    return point;
  }
  // Ticks the module until the condition holds; false after the cap.
  template <class Condition>
  static bool TickUntil(EVehicleFunctionBLF& blf, Condition condition, int cap = 4000) {
    // The condition is tested before each tick, so one that already holds costs no tick. The test
    // after the loop catches a condition that came true on the last tick. The default cap of 4000
    // ticks of 0.05 s is 200 seconds of game time.
    for (int tick = 0; tick < cap; ++tick) {
      if (condition()) return true;
      blf.Update();
    }
    return condition();
  }

  BridgeFloodlightSounds sounds;
  Lookup lookup;
  std::unique_ptr<Prototype> partPrototype;
  std::unique_ptr<Prototype> segmentPrototype;
  // What OnInstall returned for the truck added last.
  bool installed = false;
};

// The boat and the segment prototype are each required, while the supports are optional: the truck
// with only a boat installs. A failed install still keeps the parts it found, so the second row
// has 2 attached objects and the third has 3.
TEST_F(BridgeLayer, PartsComeFromTheChildrenAndInstallNeedsBoatAndSegment) {
  struct Row {
    std::vector<const char*> children;
    bool withSegment;
    bool installs;
    size_t attached;
  } rows[] = {{{"Boat", "support1", "SUPPORT2"}, true, true, 3u},
              {{"support1", "SUPPORT2"}, true, false, 2u},
              {{"Boat", "support1", "SUPPORT2"}, false, false, 3u},
              {{"Boat"}, true, true, 1u}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.children.size()) + (row.withSegment ? " with" : " without") + " segment");
    // An empty lookup stands for a missing segment file. The entry is put back at the end of the
    // row, since the rows share one lookup and the last one needs it.
    if (!row.withSegment) lookup.prototypes.clear();
    auto prototype = TruckPrototype(row.children);
    RecordingBLF* blf = AddTruck(prototype.get());
    EXPECT_EQ(installed, row.installs);
    EXPECT_EQ(blf->mAttachedObjects.size(), row.attached);
    EXPECT_EQ(blf->IsBoatOnTruck(), blf->GetBoat() != nullptr);
    // The boat rides at its rest place on the truck.
    if (EGenericObject* boat = blf->GetBoat(); boat != nullptr) {
      EXPECT_FLOAT_EQ(boat->mPosition.x, -150.0f);
      // The truck's height 200 plus the child's 40.
      EXPECT_FLOAT_EQ(boat->mPosition.z, 240.0f);
    }
    blf->SetSupportsOut(true);
    blf->SetSupportsOut(false);
    // Each support gives one clip for going out and one for coming in, so two supports give four
    // clips, one gives two and none gives none. The exact list shows that both supports go out
    // before either comes in.
    const size_t supports = (blf->GetSupport(0) != nullptr ? 1u : 0u) + (blf->GetSupport(1) != nullptr ? 1u : 0u);
    EXPECT_EQ(blf->clips.size(), 2u * supports);
    if (supports == 2u) {
      EXPECT_EQ(blf->clips, (std::vector<std::string>{"out", "out", "in", "in"}));
    }
    lookup.prototypes[BridgeFloodlightNarrow(EVehicleFunctionBLF::kSegmentPrototype)] = segmentPrototype.get();
  }
}

// A switch of modification: the module finds its segment prototype and its part objects'
// prototypes again by file name through the lookup (EVehicleFunction::RebindPrototypes); a part
// whose prototype is gone keeps its name as the missing one.
TEST_F(BridgeLayer, ARebindFindsTheSegmentAndThePartsPrototypesAgainByFileName) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  ASSERT_NE(blf->mTruckBoat, nullptr);
  ASSERT_NE(blf->mSupport1, nullptr);
  ASSERT_NE(blf->mSupport2, nullptr);
  // The same file names as before at new addresses, so comparing pointers shows whether the module
  // looked them up again or kept the old ones.
  Prototype newPart(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
  Prototype newSegment(0, BLWString(u"Vehicles"), BLWString(u"ponton"),
                       BLWString(EVehicleFunctionBLF::kSegmentPrototype));
  Lookup reloaded;
  reloaded.prototypes["part.zqp"] = &newPart;
  reloaded.prototypes[BridgeFloodlightNarrow(EVehicleFunctionBLF::kSegmentPrototype)] = &newSegment;
  EVehicleFunction& module = *blf;
  module.RebindPrototypes(reloaded);
  EXPECT_EQ(blf->mSegmentPrototype, &newSegment);
  EXPECT_EQ(blf->mTruckBoat->mPrototype, &newPart);
  EXPECT_EQ(blf->mSupport1->mPrototype, &newPart);
  EXPECT_EQ(blf->mSupport2->mPrototype, &newPart);

  // A lookup that knows nothing: the pointers must become null instead of staying on the former
  // prototypes, and the support must still hold the file name it lost.
  Lookup empty;
  module.RebindPrototypes(empty);
  EXPECT_EQ(blf->mSegmentPrototype, nullptr);
  EXPECT_EQ(blf->mSupport1->mPrototype, nullptr);
  EXPECT_EQ(BridgeFloodlightNarrow(blf->mSupport1->mMissingPrototypeName.GetText()), "part.zqp");
}

TEST_F(BridgeLayer, RopeHidesAtOnceAndMovesAtItsSpeedUntilAtTheTarget) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  // Without a skeleton the hook is at the truck's position.
  EXPECT_FLOAT_EQ(blf->GetHookPoint().z, 200.0f);
  // The rope moves 10 a tick and the rows run on from one another: 0 to 200 takes 20 ticks, 200 to
  // 30 takes 17, 30 to 195 is 16.5 steps and so takes 17, and 195 to 100 is 9.5 steps and takes
  // 10. Changing a row or their order changes the count of the row after it.
  struct Row {
    float target;
    int ticksToReach;  // ticks of 0.05 s at 200 per second from the length before
  } rows[] = {{200.0f, 20}, {30.0f, 17}, {195.0f, 17}, {100.0f, 10}};
  float before = 0.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    blf->SetRopeLength(row.target);
    EXPECT_TRUE(blf->mRopeVisible);
    int ticks = 0;
    float last = before;
    // The cap of 100 ticks ends the loop if the rope never arrives, and the tick count then fails
    // the row.
    while (std::fabs(blf->GetCurrentRopeLength() - row.target) > EVehicleFunctionBLF::kRopeTolerance && ticks < 100) {
      blf->Update();
      ++ticks;
      // Never faster than 200 per second.
      EXPECT_LE(std::fabs(blf->GetCurrentRopeLength() - last), 200.0f * 0.05f + 1e-3f);
      last = blf->GetCurrentRopeLength();
    }
    EXPECT_EQ(ticks, row.ticksToReach);
    // At the target the rope stays put.
    for (int i = 0; i < 5; ++i) blf->Update();
    EXPECT_NEAR(blf->GetCurrentRopeLength(), row.target, 1e-3f);
    EXPECT_TRUE(blf->GetRope().IsVisible());
    // The hook is at height 200 here, so a rope of 30 ends at 170.
    EXPECT_NEAR(blf->mRopeBottom.z, 200.0f - row.target, 1e-3f);
    // The strip is 5 wide, white, v = length / 50 at the top.
    HeliRopeQuad::Vertex vertices[4];
    ASSERT_TRUE(blf->GetRope().GetVertices(vertices));
    // The texture repeats along the rope instead of stretching with it: a length of 200 gives v =
    // 4 at the top, one of 30 gives 0.6.
    EXPECT_NEAR(vertices[0].v, row.target / 50.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(vertices[1].x - vertices[0].x, vertices[1].y - vertices[0].y), 5.0f, 1e-3f);
    EXPECT_EQ(vertices[2].r, 255);
    EXPECT_EQ(vertices[2].a, 255);
    before = row.target;
  }
  // Zero hides the rope at once, before any tick.
  blf->SetRopeLength(0.0f);
  EXPECT_FALSE(blf->mRopeVisible);
  EXPECT_FALSE(blf->GetRope().IsVisible());
}

// The fall is entered directly by setting its state, its start height and its water point, without
// the crane steps. The time expected is the square root of h / 245.25: 1 s for 245.25, 2 s for 981
// and about 0.495 s for 60. Since the module moves in ticks of 0.05 s, it may arrive up to one
// tick late, at 0.5 s in the last case, but not early.
TEST_F(BridgeLayer, ABoatLetGoReachesTheWaterAfterTheFallTime) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  for (float h : {245.25f, 981.0f, 60.0f}) {
    SCOPED_TRACE(h);
    EGenericObject* boat = blf->GetBoat();
    ASSERT_NE(boat, nullptr);
    if (boat == nullptr) return;
    // The sounds are compared as a whole list below, so those of the height before have to go.
    sounds.played.clear();
    blf->mLaunchPoint = {0.0f, 0.0f, -30.0f, 1.0f};
    blf->mFallStartHeight = -30.0f + h;
    blf->mFallTime = 0.0f;
    // State 2 is the fall. The module itself goes on to state 3 when the boat reaches the water.
    blf->mLaunchState = 2;
    int ticks = 0;
    while (blf->mLaunchState == 2 && ticks < 1000) {
      blf->Update();
      ++ticks;
    }
    const float expected = std::sqrt(h / 245.25f);
    EXPECT_GE(ticks * 0.05f, expected - 1e-4f);
    EXPECT_LE(ticks * 0.05f, expected + 0.05f + 1e-3f);
    EXPECT_EQ(blf->mLaunchState, 3);
    // Exactly the water point's height: the last tick may carry the fall past it, and the boat
    // must not be left below.
    EXPECT_FLOAT_EQ(boat->mPosition.z, -30.0f);
    EXPECT_FLOAT_EQ(blf->mFallTime, 0.0f);
    // The splash, then the motor (start part and loop) at the water point.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"mod:Audio/FX/Misc/splashponton.wav",
                                                       "mod:Audio/FX/vehicles/Motorboat01.wav+mod:Audio/FX/vehicles/"
                                                       "Motorboat02.wav"}));
    EXPECT_GT(blf->mMotorSound, 0);
  }
}

// State 3 keeps the boat rocking on the water. The targets lie within 7.5 to either side and the
// angles follow at 6 per second, which is 0.3 a tick, so a swing from one end to the other takes
// 50 ticks. The 3000 ticks leave time for many new targets.
TEST_F(BridgeLayer, RockingStaysWithinItsRangeAndSpeed) {
  auto prototype = TruckPrototype();
  struct Row {
    const char* name;
    std::vector<float> randoms;
  } rows[] = {{"extremes", {0.0f, 0.99999f, 0.99999f, 0.0f}}, {"game sequence", {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingBLF* blf = AddTruck(prototype.get());
    blf->randoms = row.randoms;
    blf->mLaunchState = 3;
    float pitch = blf->mRockPitch;
    float roll = blf->mRockRoll;
    float maxSeen = 0.0f;
    int newTargets = 0;
    float lastTarget = blf->mRockPitchTarget;
    for (int tick = 0; tick < 3000; ++tick) {
      blf->Update();
      EXPECT_LE(std::fabs(blf->mRockPitch - pitch), 6.0f * 0.05f + 1e-4f);
      EXPECT_LE(std::fabs(blf->mRockRoll - roll), 6.0f * 0.05f + 1e-4f);
      EXPECT_LE(std::fabs(blf->mRockPitchTarget), 7.5f);
      EXPECT_LE(std::fabs(blf->mRockRollTarget), 7.5f);
      pitch = blf->mRockPitch;
      roll = blf->mRockRoll;
      maxSeen = std::max(maxSeen, std::fabs(pitch));
      if (blf->mRockPitchTarget != lastTarget) ++newTargets;
      lastTarget = blf->mRockPitchTarget;
    }
    EXPECT_GT(newTargets, 5);
    // Only the scripted draws are sure to reach the limit. Real ones merely have to stay inside
    // it.
    if (!row.randoms.empty()) {
      EXPECT_NEAR(maxSeen, 7.5f, 0.01f);
    }
  }
}

// The rocking is game state: the same ticks from the same seed of the game's sequence rock the
// boat alike, whatever the C library's generator holds.
TEST_F(BridgeLayer, TheRockingFollowsTheGamesSeededSequence) {
  auto prototype = TruckPrototype();
  const auto run = [&](unsigned librarySeed) {
    RecordingBLF* blf = AddTruck(prototype.get());
    blf->mLaunchState = 3;
    // Seeded after the truck is added, so that nothing drawn while setting it up can shift the
    // sequence that the ticks see.
    BLSeedRand15(41);
    // The library generator gets another seed in each run. Had the rocking drawn from it, the two
    // lists would differ.
    std::srand(librarySeed);
    std::vector<float> angles;
    for (int tick = 0; tick < 400; ++tick) {
      blf->Update();
      angles.push_back(blf->mRockPitch);
      angles.push_back(blf->mRockRoll);
    }
    return angles;
  };
  const std::vector<float> first = run(1);
  const std::vector<float> second = run(2);
  ASSERT_EQ(first.size(), second.size());
  // The angles are compared exactly, without a tolerance, because the same draws through the same
  // arithmetic must give the same values.
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (first[i] != second[i]) ++differing;
  EXPECT_EQ(differing, 0);
  // And it does rock.
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 1.0f);
}

// Plays the part of the install action: the test sets ropes, flags and launch states, and the
// module's ticks carry each state to its end. The waits take the rope as arrived when it is within
// 5 of its target, for example 195 for 200 or 35 for 30. The steps depend on one another, so none
// can be moved or left out by itself.
TEST_F(BridgeLayer, TheLaunchStatesInTheActionsOrderLayThreeSegmentsEndToEnd) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get(), {-300.0f, 1500.0f, 200.0f});
  BridgeInstallPoint* point = AddInstallPoint();
  ASSERT_TRUE(installed);
  EVehicle* truck = blf->GetOwner();
  // 1.
  blf->SetSupportsOut(true);
  blf->SetCommandsEnabled(false);
  blf->SetInstallPoint(point);
  for (const char* command : {"GoHome", "GoHomeButton", "MoveTo", "Install"}) EXPECT_FALSE(truck->IsCommandEnabled(command));
  const auto length = [&] { return blf->GetCurrentRopeLength(); };
  // 2. to 7.: the boat into the water.
  blf->SetRopeLength(200.0f);
  ASSERT_TRUE(TickUntil(*blf, [&] { return length() >= 195.0f; }));
  blf->SetRopeLength(30.0f);
  blf->mLaunchState = 1;
  ASSERT_TRUE(TickUntil(*blf, [&] { return length() <= 35.0f; }));
  blf->SetRopeLength(100.0f);
  ASSERT_TRUE(TickUntil(*blf, [&] { return length() >= 95.0f; }));
  blf->SetRopeLength(10.0f);
  // Takes the boat off the truck and puts it into the scene as an object of its own, which is why
  // it can be found by its identifier afterwards. It also sets the water point, and needs the
  // install point for that.
  blf->PrepareLaunch();
  EXPECT_FALSE(blf->IsBoatOnTruck());
  EGenericObject* boat = blf->GetBoat();
  ASSERT_NE(boat, nullptr);
  if (boat == nullptr) return;
  EXPECT_EQ(scene->FindGenericObject(boat->GetId()), boat);
  // The water point lies 157 behind the install point, half the bridge height above its bottom.
  EXPECT_NEAR(blf->mLaunchPoint.x, -157.0f, 1e-3f);
  // The box's bottom at -50 plus 19.5 puts the water point at -30.5.
  EXPECT_NEAR(blf->mLaunchPoint.z, -50.0f + 19.5f, 1e-3f);
  blf->mLaunchState = 2;
  // The boat falls while the rope winds up to 10, and either may finish first, so the wait asks
  // for both.
  ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState == 3 && length() <= 15.0f; }));
  EXPECT_NEAR(boat->mPosition.z, blf->mLaunchPoint.z, 1e-3f);
  // 8. to 16., three times.
  std::vector<int32_t> segments;
  for (int laid = 0; laid < 3; ++laid) {
    SCOPED_TRACE(laid);
    blf->SetRopeLength(200.0f);
    ASSERT_TRUE(TickUntil(*blf, [&] { return length() >= 195.0f; }));
    blf->SetRopeLength(10.0f);
    blf->CreateSegment();
    EGenericObject* segment = blf->GetSegment();
    ASSERT_NE(segment, nullptr);
    if (segment == nullptr) return;
    // The pontoon is 300 long.
    segment->SetBox({-150.0f, -60.0f, -20.0f}, {150.0f, 60.0f, 20.0f});
    // The identifiers are kept because the module lets go of each segment once it is laid. The
    // objects stay in the scene and are found again by these.
    segments.push_back(segment->GetId());
    blf->mSegmentOnRope = true;
    blf->mLaunchState = 4;
    ASSERT_TRUE(TickUntil(*blf, [&] { return length() <= 15.0f; }));
    // While it is on the rope the segment hangs 75 below the rope's end and rises and sinks with
    // it.
    EXPECT_NEAR(segment->mPosition.z, blf->mRopeBottom.z - 75.0f, 1e-3f);
    blf->SetRopeLength(100.0f);
    // States 4 and 5 both belong to the boat's turn, so the wait ends only when the module has
    // left the two of them.
    ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState != 4 && blf->mLaunchState != 5; }));
    // The boat waits in the water turned across the river.
    EXPECT_NEAR(boat->mRotation.Column(0).y, blf->mBoatWaterRot.Column(0).y, 1e-4f);
    ASSERT_TRUE(TickUntil(*blf, [&] { return length() >= 95.0f; }));
    // The segment comes off the rope before it is dropped. DropSegment then enters state 6, which
    // brings it down by itself and ends in state 3 while the rope is already winding up.
    blf->mSegmentOnRope = false;
    blf->DropSegment();
    EXPECT_EQ(blf->mLaunchState, 6);
    blf->SetRopeLength(10.0f);
    ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState == 3; }));
    // After the drop the segment is marked, has the install point as its approach target and lies
    // 5 above the water point.
    EXPECT_TRUE(segment->mAuxByte10);
    EXPECT_EQ(segment->mApproachTarget, point);
    EXPECT_NEAR(segment->mPosition.z, blf->mLaunchPoint.z + 5.0f, 1e-3f);
    blf->mLaunchState = 7;
    ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState != 7; }));
    blf->mLaunchState = 8;
    // States 8 to 10 follow one another inside the module, so any state outside that range means
    // that the segment is laid. The module has then let go of it, which makes room for the next
    // CreateSegment.
    ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState < 8 || blf->mLaunchState > 10; }));
    EXPECT_EQ(blf->GetSegment(), nullptr);
  }
  // 17. to 19.
  blf->mLaunchState = 11;
  blf->SetRopeLength(0.0f);
  ASSERT_TRUE(TickUntil(*blf, [&] { return blf->mLaunchState != 11; }));
  EXPECT_FALSE(sounds.stopped.empty());
  EXPECT_EQ(blf->mMotorSound, 0);
  blf->SetSupportsOut(false);
  blf->mBridgeBuilt = true;
  blf->SetCommandsEnabled(true);
  blf->SetInstallPoint(nullptr);
  // The commands the test world knows come back on.
  int known = 0;
  for (const char* command : {"GoHome", "GoHomeButton", "MoveTo", "Install"}) {
    if (!truck->HasCommand(command)) continue;
    ++known;
    EXPECT_TRUE(truck->IsCommandEnabled(command)) << command;
  }
  // The truck lacks "GoHomeButton", so three of the four names are left. The count keeps the loop
  // from passing because it skipped them all.
  EXPECT_EQ(known, 3);
  // The three segments lie end to end along the install point's x axis, each 300 - 12 on from
  // the one before, on one line across the river.
  ASSERT_EQ(segments.size(), 3u);
  std::vector<eng::Vec3> at;
  for (int32_t id : segments) {
    EGenericObject* segment = scene->FindGenericObject(id);
    ASSERT_NE(segment, nullptr);
    if (segment != nullptr) at.push_back(segment->mPosition);
  }
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) {
    // From the first segment at x -157 the next two lie at 131 and 419.
    EXPECT_NEAR(at[i].x - at[i - 1].x, 288.0f, 1e-2f);
    EXPECT_NEAR(at[i].y, at[0].y, 1e-2f);
    EXPECT_NEAR(at[i].z, at[0].z, 1e-2f);
  }
  EXPECT_NEAR(at[0].x, -157.0f, 1e-2f);
  EXPECT_NEAR(at[0].y, 1000.0f - 400.0f, 1e-2f);
  // Two plays for each of the three segments.
  EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "mod:/Audio/FX/vehicles/Thwbridge01.wav"), 6);
}

// The record begins with a reference to the boat: -2 says that it rides on the truck, anything
// else is the identifier of an object in the scene. The record is loaded into a second truck at x
// 500, so a boat that stayed with the first truck would show in its position.
TEST_F(BridgeLayer, StoredBoatReferenceKeepsTheBoatOnTheTruckOrNamesTheLaunchedOne) {
  auto prototype = TruckPrototype();
  BridgeInstallPoint* point = AddInstallPoint();
  struct Row {
    const char* name;
    bool launch;
    int32_t storedRef;  // -2 on the truck; 0 stands for the launched boat's identifier
    bool onTruckAfter;
  } rows[] = {{"on the truck", false, -2, true}, {"launched", true, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingBLF* blf = AddTruck(prototype.get());
    blf->SetInstallPoint(point);
    // Needs the install point set just before. Without one, PrepareLaunch leaves the boat where it
    // is.
    if (row.launch) blf->PrepareLaunch();
    blf->mRockPitch = 3.0f;
    BLNetArchive out;
    ASSERT_TRUE(blf->SerializeTo(out));
    NetBitStream stored = out.GetStream();
    BLNetArchive peek(stored);
    // The first field is read by an archive of its own, and the load below starts again at the
    // beginning of the same stored stream.
    int32_t ref = 0;
    peek.ReadInt32(ref);
    EXPECT_EQ(ref, row.launch ? blf->mBoatId : row.storedRef);
    RecordingBLF* loaded = AddTruck(prototype.get(), {500.0f, 0.0f, 0.0f});
    BLNetArchive in(stored);
    ASSERT_TRUE(loaded->SerializeFrom(in));
    EXPECT_EQ(loaded->IsBoatOnTruck(), row.onTruckAfter);
    EXPECT_FLOAT_EQ(loaded->mRockPitch, 3.0f);
    EXPECT_EQ(loaded->GetInstallPoint(), point);
    EXPECT_EQ(loaded->mSegmentPrototype, segmentPrototype.get());
    if (row.onTruckAfter) {
      // Back on its own truck.
      loaded->Update();
      EGenericObject* boat = loaded->GetBoat();
      ASSERT_NE(boat, nullptr);
      if (boat != nullptr) {
        // 500 - 150 = 350, on the loading truck; on the storing one it would be -150.
        EXPECT_FLOAT_EQ(boat->mPosition.x, 500.0f - 150.0f);
      }
    } else {
      // The stored identifier leads both modules to one and the same boat in the scene.
      EXPECT_EQ(loaded->GetBoat(), blf->GetBoat());
    }
  }
}

// A stored name decides which prototype file is fetched, so the module checks it before it asks
// the lookup. The first and the last row must not reach the lookup at all, and both leave the
// module without a segment prototype, yet the rest of the record still loads.
TEST_F(BridgeLayer, AStoredSegmentPrototypeOutsideItsDeviceIsNeverLoaded) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  BLNetArchive out;
  ASSERT_TRUE(blf->SerializeTo(out));
  // The name is the fifth field: after two int32, a 3-vector and a 3x3 matrix.
  BLNetArchive peek(out.GetStream());
  int32_t a = 0, b = 0;
  eng::Vec3 v;
  eng::Mat3 m;
  BLWString name;
  peek.ReadInt32(a);
  peek.ReadInt32(b);
  peek.ReadVec3(v);
  peek.ReadMat3(m);
  peek.ReadWString(name);
  EXPECT_EQ(std::string(name.ToNarrow().GetText()), BridgeFloodlightNarrow(EVehicleFunctionBLF::kSegmentPrototype));
  // The same record with another name.
  struct Row {
    const char16_t* name;
    bool asked;
    bool found;
  } rows[] = {{u"mod:../../../etc/passwd", false, false},
              {u"mod:Prototypes/Vehicles/TEC/fgrb_ponton_super.zqp", true, true},
              {u"", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(BridgeFloodlightNarrow(row.name));
    BLNetArchive record;
    // The boat reference -2 keeps the boat on the truck, which is checked after each load.
    record.WriteInt32(-2);
    record.WriteInt32(-1);
    record.WriteVec3(v);
    record.WriteMat3(m);
    record.WriteWString(BLWString(row.name));
    // The rest of the record as the module wrote it.
    BLNetArchive rest(out.GetStream());
    int32_t skip = 0;
    rest.ReadInt32(skip);
    rest.ReadInt32(skip);
    rest.ReadVec3(v);
    rest.ReadMat3(m);
    BLWString ignored;
    rest.ReadWString(ignored);
    float f = 0.0f;
    for (int i = 0; i < 4; ++i) {
      rest.ReadFloat(f);
      record.WriteFloat(f);
    }
    bool flag = false;
    rest.ReadBool(flag);
    record.WriteBool(flag);
    rest.ReadBool(flag);  // no splash
    record.WriteBool(false);
    int32_t id = -1;
    rest.ReadInt32(id);
    record.WriteInt32(id);
    for (int i = 0; i < 6; ++i) {
      rest.ReadVec3(v);
      record.WriteVec3(v);
    }
    rest.ReadInt32(id);
    record.WriteInt32(id);
    rest.ReadInt32(id);
    record.WriteInt32(id);
    rest.ReadBool(flag);
    record.WriteBool(flag);
    rest.ReadFloat(f);
    record.WriteFloat(f);
    rest.ReadVec3(v);
    record.WriteVec3(v);
    rest.ReadVec3(v);
    record.WriteVec3(v);
    rest.ReadFloat(f);
    record.WriteFloat(f);
    rest.ReadBool(flag);
    record.WriteBool(flag);
    for (int i = 0; i < 3; ++i) {
      rest.ReadFloat(f);
      record.WriteFloat(f);
    }
    // Cleared right before the load, so that only names asked for by the load itself are counted.
    lookup.asked.clear();
    BLNetArchive in(record.GetStream());
    ASSERT_TRUE(blf->SerializeFrom(in));
    EXPECT_EQ(!lookup.asked.empty(), row.asked);
    EXPECT_EQ(blf->mSegmentPrototype != nullptr, row.found);
    EXPECT_TRUE(blf->IsBoatOnTruck());
  }
  // A record cut short fails and keeps the boat.
  BLNetArchive cut;
  // The only field is the reference -1, which stands for no boat. If the module took it over
  // before noticing that the rest is missing, the boat would be gone from the truck.
  cut.WriteInt32(-1);
  BLNetArchive in(cut.GetStream());
  EXPECT_FALSE(blf->SerializeFrom(in));
  EXPECT_TRUE(blf->IsBoatOnTruck());
}

// Removes the segment, the install point and the launched boat from the scene in turn. After each
// removal the getter must give null, and the module has to go on ticking without the object.
TEST_F(BridgeLayer, ObjectsThatLeftTheSceneAreNoLongerUsed) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  BridgeInstallPoint* point = AddInstallPoint();
  blf->SetInstallPoint(point);
  blf->CreateSegment();
  EGenericObject* segment = blf->GetSegment();
  ASSERT_NE(segment, nullptr);
  if (segment == nullptr) return;
  scene->RemoveActor(segment);
  EXPECT_EQ(blf->GetSegment(), nullptr);
  blf->mSegmentOnRope = true;
  // The states that handle a laid or falling segment, ticked with none there and with the rope
  // still flagged as carrying one.
  for (int state : {6, 8, 9, 10}) {
    blf->mLaunchState = state;
    blf->Update();
  }
  blf->DropSegment();
  // State 6 is the segment's fall, so it must not begin when there is nothing to drop.
  EXPECT_NE(blf->mLaunchState, 6);
  // Without the install point nothing is prepared or made.
  scene->RemoveActor(point);
  EXPECT_EQ(blf->GetInstallPoint(), nullptr);
  blf->PrepareLaunch();
  EXPECT_TRUE(blf->IsBoatOnTruck());
  blf->CreateSegment();
  EXPECT_EQ(blf->GetSegment(), nullptr);
  // A launched boat that left the scene leaves the launch states without a boat.
  BridgeInstallPoint* second = AddInstallPoint();
  blf->SetInstallPoint(second);
  blf->PrepareLaunch();
  EGenericObject* boat = blf->GetBoat();
  ASSERT_NE(boat, nullptr);
  if (boat == nullptr) return;
  scene->RemoveActor(boat);
  EXPECT_EQ(blf->GetBoat(), nullptr);
  // Goes through all the launch states without a boat. The check is that each tick returns without
  // touching the removed object.
  for (int state = 1; state <= 11; ++state) {
    blf->mLaunchState = state;
    blf->Update();
  }
  BLNetArchive out;
  ASSERT_TRUE(blf->SerializeTo(out));
  BLNetArchive peek(out.GetStream());
  int32_t ref = 0;
  peek.ReadInt32(ref);
  // Neither on the truck, which would be -2, nor in the scene, so the stored reference is -1.
  EXPECT_EQ(ref, -1);
}

// The shadow vehicle's module holds what was last sent, and the delta is the difference from it.
// Asking returns how much there is to send: 0 for no difference or one as small as 0.9, 1 for a
// difference of 30, 2 for one of 60 or a changed visibility. Writing returns 1 or 0 and brings the
// shadow up to date, so asking again gives 0.
TEST_F(BridgeLayer, TheRopeTravelsInTheDelta) {
  auto prototype = TruckPrototype();
  RecordingBLF* blf = AddTruck(prototype.get());
  EVehicle shadowVehicle;
  shadowVehicle.SetFunctionType(VT_BLF);
  EVehicle* truck = blf->GetOwner();
  truck->mNetShadow = &shadowVehicle;
  auto* sent = dynamic_cast<EVehicleFunctionBLF*>(shadowVehicle.GetFunction());
  ASSERT_NE(sent, nullptr);
  if (sent == nullptr) return;
  struct Row {
    bool visible;
    float length;
    int asked;
  } rows[] = {{false, 0.0f, 0}, {false, 0.9f, 0}, {false, 30.0f, 1}, {false, 60.0f, 2}, {true, 0.0f, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    // The write in the row before has changed the shadow, so each row starts it from a hidden rope
    // of length 0.
    sent->mRopeVisible = false;
    sent->mRopeLength = 0.0f;
    blf->mRopeVisible = row.visible;
    blf->mRopeLength = row.length;
    BLNetArchive ask;
    EXPECT_EQ(blf->WriteDelta(ask, DM_ASK), row.asked);
    BLNetArchive out;
    EXPECT_EQ(blf->WriteDelta(out, DM_WRITE), row.asked > 0 ? 1 : 0);
    EXPECT_EQ(blf->WriteDelta(ask, DM_ASK), 0);
    EVehicleFunctionBLF client(nullptr, VT_BLF);
    // A marker that shows whether a length arrived. Lengths of 1 or less are not taken over: in
    // the last row the rope becomes visible and the client keeps its 7.
    client.mRopeLength = 7.0f;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(client.ReadDelta(in));
    EXPECT_EQ(client.mRopeVisible, row.visible);
    EXPECT_FLOAT_EQ(client.mRopeLength, row.asked > 0 && row.length > 1.0f ? row.length : 7.0f);
  }
  // The shadow is a local variable, so the truck must let go of it before it is destroyed at the
  // end of the test.
  truck->mNetShadow = nullptr;
}

// ------------------------------------------------------------------------------------------
// Floodlight
// ------------------------------------------------------------------------------------------

class Floodlight : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    // Replaces the session that the base class has set up, so it has to come after that call, and
    // the new session needs the mission handed to it.
    SetSceneGameSession(&hostSession);
    hostSession.mission = &vehicleMission;
    SetSceneNetEvents(&netEvents);
    mastPrototype = std::make_unique<Prototype>(0, BLWString(u"Vehicles"), BLWString(u"mast"), BLWString(u"mast.zqp"));
    auto* light = new PrototypeLight();
    light->id = 1;
    light->lightType = 4;
    // The mast and the vehicle prototypes both get a light of type 4, so the special lights can be
    // checked on each of them.
    mastPrototype->mLights.push_back(light);
  }
  void TearDown() override {
    SetSceneNetEvents(nullptr);
    vehicleworld::World::TearDown();
  }
  // A floodlight vehicle with special lights and superstructure parts of the names.
  std::unique_ptr<VehiclePrototype> RWPrototype(const std::vector<const char*>& superstructures) {
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_RW).LightTypes({4}));
    // The parts stand at x 10, 20, 30 and so on, which lets the offset show which of several
    // spotlights was taken.
    float x = 10.0f;
    for (const char* name : superstructures) {
      auto* child = new PrototypeChild();
      child->mType = PCT_SUPERSTRUCT;
      child->mName = BLString(name).ToWide();
      child->mPrototype = mastPrototype.get();
      child->mPosition = {x, 0.0f, 150.0f, 1.0f};
      x += 10.0f;
      prototype->mSuperstructures.push_back(child);
    }
    return prototype;
  }
  RecordingRW* AddFloodlight(VehiclePrototype* prototype, const eng::Vec3& at = {}) {
    EVehicle* vehicle = AddVehicle(prototype, at);
    vehicle->SetFunctionType(VT_RW);
    auto module = std::make_unique<RecordingRW>(vehicle, VT_RW);
    RecordingRW* rw = module.get();
    vehicle->mFunction = std::move(module);
    // The result is not kept, because a vehicle without a spotlight is a normal case here and is
    // added in the same way.
    rw->OnInstall();
    return rw;
  }

  HostSession hostSession;
  NetEvents netEvents;
  std::unique_ptr<Prototype> mastPrototype;
};

// The part's name is matched without regard to case, and the last match wins: of three parts with
// spotlights first and third, the one at x 30 is taken. It is also the only one attached. Without
// a spotlight neither the clip nor the vehicle's own special lights start.
TEST_F(Floodlight, OnlyAVehicleWithASpotlightLightsAndTheLastSpotlightWins) {
  struct Row {
    std::vector<const char*> parts;
    bool lights;
    float spotlightX;  // the chosen part's offset
  } rows[] = {{{}, false, 0.0f}, {{"antenna"}, false, 0.0f}, {{"SpotLight"}, true, 10.0f},
              {{"spotlight", "antenna", "SPOTLIGHT"}, true, 30.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parts.size());
    auto prototype = RWPrototype(row.parts);
    RecordingRW* rw = AddFloodlight(prototype.get(), {100.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rw->IsLightOn());
    EXPECT_EQ(rw->GetSpotlight() != nullptr, row.lights);
    EXPECT_EQ(rw->mAttachedObjects.size(), row.lights ? 1u : 0u);
    rw->PlayLightAnimation(EVehicleFunctionRW::kRaise);
    rw->SetLightOn(true);
    EXPECT_EQ(rw->GetOwner()->IsSpecialLightOn(), row.lights);
    EXPECT_EQ(rw->clips.size(), row.lights ? 1u : 0u);
    if (EObject* spotlight = rw->GetSpotlight(); spotlight != nullptr) {
      EXPECT_FLOAT_EQ(rw->mSpotlightOffset.x, row.spotlightX);
      EXPECT_TRUE(spotlight->IsSpecialLightOn());
      // The spotlight takes its place on a tick: the vehicle's 100 plus the offset 30 gives x 130
      // in the last row.
      rw->Update();
      EXPECT_FLOAT_EQ(spotlight->mPosition.x, 100.0f + row.spotlightX);
      EXPECT_FLOAT_EQ(spotlight->mPosition.z, 150.0f);
    }
    rw->SetLightOn(false);
  }
}

// A switch of modification: the spotlight finds its prototype again by file name
// (EVehicleFunction::RebindPrototypes).
TEST_F(Floodlight, ARebindFindsTheSpotlightsPrototypeAgainByFileName) {
  auto prototype = RWPrototype({"spotlight"});
  RecordingRW* rw = AddFloodlight(prototype.get());
  ASSERT_NE(rw->GetSpotlight(), nullptr);
  Prototype newMast(0, BLWString(u"Vehicles"), BLWString(u"mast"), BLWString(u"mast.zqp"));
  Lookup reloaded;
  reloaded.prototypes["mast.zqp"] = &newMast;
  EVehicleFunction& module = *rw;
  module.RebindPrototypes(reloaded);
  EXPECT_EQ(rw->GetSpotlight()->mPrototype, &newMast);
  // Asked exactly once, as the spotlight is the only part this module has to look up.
  EXPECT_EQ(reloaded.asked, (std::vector<std::string>{"mast.zqp"}));
}

TEST_F(Floodlight, AnimationsPlayOnTheMastAndAHostTellsItsPeersFirst) {
  auto prototype = RWPrototype({"spotlight"});
  RecordingRW* rw = AddFloodlight(prototype.get());
  const int32_t id = rw->GetOwner()->GetId();
  struct Row {
    bool hosting;
    int32_t which;
    // Animation 0 is the raise and 1 the lowering. Number 5 plays nothing, but a host still passes
    // it on to its peers.
    std::vector<std::string> clips;
  } rows[] = {{false, 0, {"Light_on"}}, {false, 1, {"Light_off"}}, {true, 0, {"Light_on"}}, {true, 5, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.which) + (row.hosting ? " hosting" : ""));
    hostSession.hosting = row.hosting;
    rw->clips.clear();
    netEvents.events.clear();
    rw->PlayLightAnimation(row.which);
    EXPECT_EQ(rw->clips, row.clips);
    EXPECT_EQ(netEvents.events.size(), row.hosting ? 1u : 0u);
    if (row.hosting && !netEvents.events.empty()) {
      EXPECT_EQ(netEvents.events[0], std::make_pair(id, row.which));
    }
  }
  hostSession.hosting = false;
  // Switching off as the action does: the lights are off before the lowering clip starts.
  rw->SetLightOn(true);
  // Both lists are emptied together, so that they hold the lowering alone and stay in step.
  rw->clips.clear();
  rw->lightsAtClip.clear();
  rw->SetLightOn(false);
  rw->PlayLightAnimation(EVehicleFunctionRW::kLower);
  EXPECT_EQ(rw->lightsAtClip, std::vector<bool>{false});
  EXPECT_FALSE(rw->GetOwner()->IsSpecialLightOn());
}

// The event switches the lights as well as playing the clip: 0 raises and lights, 1 lowers and
// darkens. A vehicle with another kind of module, the identifier -1 and one that no object has are
// all refused, even though the other vehicle has lights of its own.
TEST_F(Floodlight, ThePeersEventActsOnlyOnALightingVehicle) {
  auto prototype = RWPrototype({"spotlight"});
  RecordingRW* rw = AddFloodlight(prototype.get());
  auto otherPrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_DLK).LightTypes({4}));
  EVehicle* other = AddVehicle(otherPrototype.get(), {500.0f, 0.0f, 0.0f});
  other->SetFunctionType(VT_DLK);
  struct Row {
    int32_t vehicle;
    int32_t which;
    bool acts;
    bool lit;
  } rows[] = {{rw->GetOwner()->GetId(), 0, true, true}, {rw->GetOwner()->GetId(), 1, true, false},
              {other->GetId(), 0, false, false}, {-1, 0, false, false}, {999999, 0, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.vehicle);
    // Every row starts dark, so a refused event must leave the light off, and a lit state cannot
    // be left over from the row before.
    rw->SetLightOn(false);
    rw->clips.clear();
    EXPECT_EQ(EVehicleFunctionRW::ExecutePeerLightAnimationEvent(row.vehicle, row.which), row.acts);
    EXPECT_EQ(rw->clips.size(), row.acts ? 1u : 0u);
    EXPECT_EQ(rw->IsLightOn(), row.lit);
    EXPECT_EQ(rw->GetOwner()->IsSpecialLightOn(), row.lit);
    EXPECT_FALSE(other->IsSpecialLightOn());
  }
}

// Loading with the light on switches the lights first and then sets the raise clip once, while a
// dark save plays no clip at all. The recorded light state at the clip shows that order.
TEST_F(Floodlight, ASaveWithTheLightOnLoadsWithTheMastUpAndTheLightsOn) {
  auto prototype = RWPrototype({"spotlight"});
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    RecordingRW* rw = AddFloodlight(prototype.get());
    rw->SetLightOn(on);
    BLNetArchive out;
    ASSERT_TRUE(rw->SerializeTo(out));
    RecordingRW* loaded = AddFloodlight(prototype.get(), {300.0f, 0.0f, 0.0f});
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded->SerializeFrom(in));
    EXPECT_EQ(loaded->IsLightOn(), on);
    EXPECT_EQ(loaded->GetOwner()->IsSpecialLightOn(), on);
    ASSERT_NE(loaded->GetSpotlight(), nullptr);
    if (loaded->GetSpotlight() != nullptr) {
      EXPECT_EQ(loaded->GetSpotlight()->IsSpecialLightOn(), on);
    }
    // Held up, not raised again: the raise clip is set once, with the lights already on.
    EXPECT_EQ(loaded->clips, on ? std::vector<std::string>{"Light_on"} : std::vector<std::string>{});
    if (on) {
      EXPECT_EQ(loaded->lightsAtClip, std::vector<bool>{true});
    }
  }
  // A cut record fails and changes nothing.
  RecordingRW* rw = AddFloodlight(prototype.get());
  BLNetArchive cut;
  // The record holds only the light flag, set to true. A load that used it before finding the rest
  // missing would leave the light on.
  cut.WriteBool(true);
  BLNetArchive in(cut.GetStream());
  EXPECT_FALSE(rw->SerializeFrom(in));
  EXPECT_FALSE(rw->IsLightOn());
}

TEST_F(Floodlight, AWreckLosesTheSpotlightAndRockingMovesIt) {
  auto prototype = RWPrototype({"spotlight"});
  RecordingRW* rw = AddFloodlight(prototype.get());
  EVehicle* vehicle = rw->GetOwner();
  // While the body rocks the mast follows the shown body's rotation.
  if (vehicle->mEntity != nullptr) {
    vehicle->mRocking = true;
    // A quarter turn about z carries the offset (10, 0) to (0, 10). Only the entity is turned, not
    // the vehicle's own rotation, so y 10 shows that the shown body was followed.
    vehicle->mEntity->SetRotationMatrix(eng::RotationZ(0.5f * eng::kPi));
    rw->Update();
    ASSERT_NE(rw->GetSpotlight(), nullptr);
    if (rw->GetSpotlight() != nullptr) {
      EXPECT_NEAR(rw->GetSpotlight()->mPosition.y, 10.0f, 1e-3f);
    }
    vehicle->mRocking = false;
  }
  // Lit first, so the wreck has to take away a spotlight that is in use. Afterwards the module has
  // no mast, and a further animation must do nothing.
  rw->SetLightOn(true);
  rw->OnWrecked();
  EXPECT_EQ(rw->GetSpotlight(), nullptr);
  EXPECT_TRUE(rw->mAttachedObjects.empty());
  rw->clips.clear();
  rw->PlayLightAnimation(EVehicleFunctionRW::kRaise);
  EXPECT_TRUE(rw->clips.empty());
}

}  // namespace
