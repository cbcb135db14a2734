// The destruction markers on a scene built in code, under the freeplay controller in a game
// session: the controller's walk over the due markers (order, restarts, deletion), the view hold
// with the screen margins and the multiplayer camera square, the throttled surroundings check,
// the area tests over the route finder's shapes, the acceptance of markers, the marker block of
// the controller's record and its refused forms, and the clean-up settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/xml.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person_role.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_record_files.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// What the test markers did, in order ("object:A", "surroundings:A", "apply:A", "gone:A").
std::vector<std::string>& DmLog() {
  static std::vector<std::string> log;
  return log;
}

constexpr int32_t kDmTestType = 5;

class DmTestMarker : public EDestructionMarker {
 public:
  DmTestMarker(int32_t objectId, const eng::Vec4& position, std::string name)
      : EDestructionMarker(kDmTestType, objectId, position), tag(std::move(name)) {}
  // The load construction.
  DmTestMarker() : EDestructionMarker(kDmTestType), tag("loaded") {}
  ~DmTestMarker() override { DmLog().push_back("gone:" + tag); }

  bool SerializeTo(BLArchive& archive) override {
    if (!EDestructionMarker::SerializeTo(archive)) return false;
    archive.WriteInt32(extra);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EDestructionMarker::SerializeFrom(archive)) return false;
    archive.ReadInt32(extra);
    return !archive.HasFailed();
  }
  // The object's answer when one is set; otherwise the base (the view hold).
  int32_t CheckObject() override {
    DmLog().push_back("object:" + tag);
    return objectAnswer >= 0 ? objectAnswer : EDestructionMarker::CheckObject();
  }
  int32_t CheckSurroundings() override {
    DmLog().push_back("surroundings:" + tag);
    return surroundings;
  }
  void Apply() override { DmLog().push_back("apply:" + tag); }

  std::string tag;
  int32_t objectAnswer = -1;
  int32_t surroundings = 0;
  int32_t extra = 0;
};

EDestructionMarker* DmMakeTestMarker() { return new DmTestMarker(); }

// The main view: a world point's x and y are its screen position; points below z = 0 lie behind
// the camera. The screen is 1000 x 800.
class DmView final : public SceneApplication {
 public:
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    if (world.z < 0.0f) return false;
    x = world.x;
    y = world.y;
    return true;
  }
  void GetScreenSize(float& width, float& height) const override {
    width = kWidth;
    height = kHeight;
  }
  static constexpr float kWidth = 1000.0f;
  static constexpr float kHeight = 800.0f;
};

// An object, house or enterable house that burns when the test says so.
class DmBurnable final : public EGenericObject {
 public:
  explicit DmBurnable(uint32_t kind) : EGenericObject(kind) {}
  bool IsBurning() const override { return burning; }
  bool burning = false;
};

// A vehicle that burns when the test says so.
class DmVehicle final : public EVehicle {
 public:
  bool IsBurning() const override { return burning; }
  bool burning = false;
};

class DmSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 10.0;
};

class DestructionMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    DmLog().clear();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The constructor makes it the session's running mission; the session owns it.
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    SetSceneApplication(&view);
    RegisterDestructionMarkerCreator(kDmTestType, &DmMakeTestMarker);
    SetClock(0.0f);
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    for (int32_t type = 0; type < EDestructionMarker::kTypeCount; ++type) RegisterDestructionMarkerCreator(type, nullptr);
    SetSceneApplication(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  void SetClock(float seconds) { game->GetClock().gameTime = seconds; }
  // A marker made now at the position (out of view unless the test places it on screen), handed
  // to the controller after play has begun.
  DmTestMarker* Add(const char* tag, eng::Vec4 position = {-5000.0f, -5000.0f, 0.0f, 1.0f}) {
    controller->EnableDestructionMarkers();
    auto* marker = new DmTestMarker(-1, position, tag);
    controller->AddDestructionMarker(marker);
    return marker;
  }
  std::vector<std::string> Queue() const {
    std::vector<std::string> tags;
    EDestructionMarkerQueue& queue = controller->GetDestructionMarkers();
    for (int i = 0; i < queue.GetCount(); ++i) tags.push_back(static_cast<DmTestMarker*>(queue.Get(i))->tag);
    return tags;
  }
  int Count(const std::string& entry) const {
    int count = 0;
    for (const std::string& line : DmLog()) count += line == entry ? 1 : 0;
    return count;
  }
  // The entries of the log that begin with the prefix, in order.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : DmLog())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  // The route finder with a picture of the scene's objects.
  void StartRouteFinder() {
    router = std::make_unique<fptest::BoxRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
  }
  template <typename T>
  T* Place(T* object, float x, float y) {
    object->mPosition = {x, y, 0.0f};
    scene->AddActor(object, false);
    finder->AddObject(object);
    return object;
  }

  std::string Path(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-markers");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  static bool Save(EFreeplay& freeplay, const std::string& file) {
    return freeplaytest::SaveFreeplayRecord(freeplay, file);
  }
  static bool Load(EFreeplay& freeplay, const std::string& file) {
    return freeplaytest::LoadFreeplayRecord(freeplay, file);
  }
  static void WriteBytes(const std::string& file, const std::string& bytes) {
    testsupport::WriteBytes(file, bytes);
    ASSERT_EQ(testsupport::ReadBytes(file), bytes) << file;
  }

  testsupport::RecordingConsole console;
  DmSessionHost host;
  DmView view;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<fptest::BoxRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// The walk

TEST_F(DestructionMarkers, DueMarkersAreHandledOldestFirstAndTheFirstYoungOneEndsTheWalk) {
  DmTestMarker* first = Add("first");
  DmTestMarker* second = Add("second");
  SetClock(100.0f);
  Add("young");
  // Not due yet: nothing is asked.
  SetClock(299.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_TRUE(Logged("object:").empty());

  // Both old ones are due in the same tick and act in it, oldest first; the young one is not
  // asked.
  SetClock(300.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Logged("apply:"), (std::vector<std::string>{"apply:first", "apply:second"}));
  EXPECT_EQ(Count("gone:first") + Count("gone:second"), 2);
  EXPECT_EQ(Count("object:young"), 0);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"young"}));
  (void)first;
  (void)second;
}

TEST_F(DestructionMarkers, ARestartGoesToTheTailUncheckedAgainAndAYoungerMarkerInFrontHoldsTheRest) {
  DmTestMarker* restarted = Add("restarted");
  DmTestMarker* waiting = Add("waiting");
  DmTestMarker* behind = Add("behind");
  restarted->surroundings = EDestructionMarker::kRestart;
  waiting->surroundings = EDestructionMarker::kKeepWaiting;
  behind->surroundings = EDestructionMarker::kKeepWaiting;
  SetClock(300.0f);
  controller->UpdateDestructionMarkers();
  // 2: restarted now, at the tail, asked once; 1: left where it was.
  EXPECT_EQ(Queue(), (std::vector<std::string>{"waiting", "behind", "restarted"}));
  EXPECT_EQ(Count("object:restarted"), 1);
  EXPECT_EQ(Count("apply:restarted"), 0);
  EXPECT_FLOAT_EQ(restarted->GetCreatedTime(), 300.0f);
  EXPECT_FLOAT_EQ(restarted->GetViewStartTime(), 300.0f);
  EXPECT_FLOAT_EQ(restarted->GetLastCheckTime(), 0.0f);
  EXPECT_FALSE(restarted->IsDue());

  // A marker that is not due stops the walk even with due markers behind it (the walk trusts the
  // queue's order): here one made later at an earlier clock.
  controller->GetDestructionMarkers().Clear();
  DmLog().clear();
  SetClock(200.0f);
  Add("younger");
  SetClock(0.0f);
  Add("older");
  SetClock(400.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_TRUE(Logged("object:").empty());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"younger", "older"}));
}

TEST_F(DestructionMarkers, AnswersOfTheCheckDecideWhatTheWalkDoes) {
  struct Row {
    int32_t answer;
    bool applied;
    bool kept;
  };
  const Row rows[] = {{0, true, false}, {1, false, true}, {2, false, true}, {7, false, true}, {-3, false, true}};
  for (const Row& row : rows) {
    controller->GetDestructionMarkers().Clear();
    DmLog().clear();
    SetClock(0.0f);
    DmTestMarker* marker = Add("m");
    marker->objectAnswer = EDestructionMarker::kGoOn;
    marker->surroundings = row.answer;
    SetClock(300.0f);
    controller->UpdateDestructionMarkers();
    EXPECT_EQ(Count("apply:m"), row.applied ? 1 : 0) << row.answer;
    EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), row.kept ? 1 : 0) << row.answer;
    EXPECT_EQ(Count("gone:m"), row.kept ? 0 : 1) << row.answer;
  }
}

// ---------------------------------------------------------------------------------------------
// The view hold

TEST_F(DestructionMarkers, TheScreenCountsWithAFifthOfItsSizeAsMarginOnEverySide) {
  const float w = DmView::kWidth, h = DmView::kHeight;
  struct Row {
    const char* where;
    float x, y, z;
    bool inView;
  };
  const Row rows[] = {
      {"centre", 0.5f * w, 0.5f * h, 0.0f, true},
      {"0.19 left", -0.19f * w, 0.5f * h, 0.0f, true},
      {"0.21 left", -0.21f * w, 0.5f * h, 0.0f, false},
      {"0.19 right", 1.19f * w, 0.5f * h, 0.0f, true},
      {"0.21 right", 1.21f * w, 0.5f * h, 0.0f, false},
      {"0.19 above", 0.5f * w, -0.19f * h, 0.0f, true},
      {"0.21 above", 0.5f * w, -0.21f * h, 0.0f, false},
      {"0.19 below", 0.5f * w, 1.19f * h, 0.0f, true},
      {"0.21 below", 0.5f * w, 1.21f * h, 0.0f, false},
      {"behind the camera", 0.5f * w, 0.5f * h, -1.0f, false},
  };
  for (const Row& row : rows) {
    const eng::Vec4 position{row.x, row.y, row.z, 1.0f};
    EXPECT_EQ(EDestructionMarker::IsPositionInView(position), row.inView) << row.where;
    DmTestMarker marker(-1, position, "v");
    EXPECT_EQ(marker.IsInView(), row.inView) << row.where;
  }
}

TEST_F(DestructionMarkers, TheViewHoldWaitsForMaxSecondsOfUnbrokenView) {
  DmTestMarker* marker = Add("held", {500.0f, 400.0f, 0.0f, 1.0f});
  // In view since its creation: held for "max" (480) seconds.
  SetClock(479.0f);
  EXPECT_EQ(marker->HoldWhileViewed(), EDestructionMarker::kKeepWaiting);
  SetClock(480.0f);
  EXPECT_EQ(marker->HoldWhileViewed(), EDestructionMarker::kGoOn);

  // Out of view: the view time starts again and the hold lets go.
  auto* moved = new DmTestMarker(-1, {5000.0f, 400.0f, 0.0f, 1.0f}, "away");
  controller->AddDestructionMarker(moved);
  SetClock(600.0f);
  EXPECT_EQ(moved->HoldWhileViewed(), EDestructionMarker::kGoOn);
  EXPECT_FLOAT_EQ(moved->GetViewStartTime(), 600.0f);

  // Through the walk: a due marker on screen is checked but waits; once the view has lasted
  // "max" seconds it acts.
  controller->GetDestructionMarkers().Clear();
  DmLog().clear();
  SetClock(1000.0f);
  Add("walk", {500.0f, 400.0f, 0.0f, 1.0f});
  SetClock(1300.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("object:walk"), 1);
  EXPECT_EQ(Count("apply:walk"), 0);
  SetClock(1479.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("apply:walk"), 0);
  SetClock(1480.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("apply:walk"), 1);
}

TEST_F(DestructionMarkers, InAMultiplayerSessionTheSquareAroundAnyPlayersCameraIsInView) {
  game->SetSessionKindValue(session_kind::kHostMatch);
  ASSERT_TRUE(GetSceneGameSession().IsMultiplayerSession());
  game->GetPlayer(2)->SetActive(true);
  game->SetPlayerViewPosition(2, eng::Vec4{20000.0f, 20000.0f, 0.0f, 1.0f});
  // Not on the local screen, but within 4000 of the other player's camera.
  EXPECT_TRUE(EDestructionMarker::IsPositionInView({23999.0f, 16001.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(EDestructionMarker::IsPositionInView({24001.0f, 20000.0f, 0.0f, 1.0f}));
  // The local screen does not count in a multiplayer session.
  EXPECT_FALSE(EDestructionMarker::IsPositionInView({500.0f, 400.0f, 0.0f, 1.0f}));
}

// ---------------------------------------------------------------------------------------------
// The throttled check

TEST_F(DestructionMarkers, TheSurroundingsAreAskedAtMostEveryTenSecondsTheObjectEveryTime) {
  DmTestMarker* marker = Add("m");
  marker->surroundings = EDestructionMarker::kKeepWaiting;
  SetClock(300.0f);
  // 25 seconds in steps of a second: the object every time; the surroundings at 300, 310, 320.
  for (int i = 0; i < 26; ++i) {
    SetClock(300.0f + static_cast<float>(i));
    controller->UpdateDestructionMarkers();
  }
  EXPECT_EQ(Count("object:m"), 26);
  EXPECT_EQ(Count("surroundings:m"), 3);
  EXPECT_FLOAT_EQ(marker->GetLastCheckTime(), 320.0f);
  // An object that says wait (or restart) is answered at once, without the surroundings.
  marker->objectAnswer = EDestructionMarker::kKeepWaiting;
  SetClock(400.0f);
  EXPECT_EQ(marker->Check(), EDestructionMarker::kKeepWaiting);
  EXPECT_EQ(Count("surroundings:m"), 3);
}

// ---------------------------------------------------------------------------------------------
// The area tests

TEST_F(DestructionMarkers, EachAreaTestFindsWhatItLooksForInItsSquareOnly) {
  StartRouteFinder();
  // Without anything in the scene every test is false.
  const eng::Vec4 here{0.0f, 0.0f, 0.0f, 1.0f};
  using AreaTest = bool (*)(const eng::Vec4&, float);
  const AreaTest tests[] = {&EDestructionMarker::AnyPlayerUnit,        &EDestructionMarker::AnyPersonOrVehicle,
                        &EDestructionMarker::AnyFreeInjuredPerson, &EDestructionMarker::AnyEnclosedPersonCar,
                        &EDestructionMarker::AnyBurning,           &EDestructionMarker::AnyBurningOrBurnt};
  for (AreaTest test : tests) EXPECT_FALSE(test(here, 10.0f));

  // One place per case, 3000 units apart; a square of 10 m (500 units) around it.
  struct Row {
    const char* what;
    std::function<EGenericObject*()> make;
    bool expected[6];  // player unit, person or vehicle, free injured, enclosed car, burning, burnt
  };
  const Row rows[] = {
      {"civil person", [] { return new EPerson(); }, {false, true, false, false, false, false}},
      {"player unit person",
       [] {
         auto* p = new EPerson();
         p->SetControllable(true, false);
         return p;
       },
       {true, true, false, false, false, false}},
      {"injured person",
       [] {
         auto* p = new EPerson();
         p->mInjuryState = 1;
         return p;
       },
       {false, true, true, false, false, false}},
      {"injured person in a vehicle",
       [] {
         auto* p = new EPerson();
         p->mInjuryState = 2;
         p->SetVehicleId(77);
         return p;
       },
       {false, true, false, false, false, false}},
      {"carried injured person",
       [] {
         auto* p = new EPerson();
         p->mInjuryState = 1;
         p->mAttachedToID = 77;
         return p;
       },
       {false, true, false, false, false, false}},
      {"vehicle", [] { return new EVehicle(); }, {false, true, false, false, false, false}},
      {"vehicle with an enclosed person",
       [] {
         auto* v = new EVehicle();
         v->mEnclosedPerson = u"victim";
         v->SetFlag(OF_FLAG_0);
         return v;
       },
       {false, true, false, true, false, false}},
      {"burning object",
       [] {
         auto* o = new DmBurnable(AK_OBJECT);
         o->burning = true;
         return o;
       },
       {false, false, false, false, true, true}},
      {"burnt-out house",
       [] {
         auto* o = new DmBurnable(AK_HOUSE);
         o->mObjectState = 4;
         return o;
       },
       {false, false, false, false, false, true}},
      {"half-burnt object", [] {
         auto* o = new DmBurnable(AK_OBJECT);
         o->mObjectState = 2;
         return o;
       },
       {false, false, false, false, false, false}},
  };
  float x = -15000.0f;
  for (const Row& row : rows) {
    Place(row.make(), x, 0.0f);
    for (size_t t = 0; t < std::size(tests); ++t) {
      EXPECT_EQ(tests[t](eng::Vec4{x, 0.0f, 0.0f, 1.0f}, 10.0f), row.expected[t]) << row.what << ", test " << t;
      // 20 m beside it (well outside its box and the square), nothing.
      EXPECT_FALSE(tests[t](eng::Vec4{x, 1000.0f + 60.0f, 0.0f, 1.0f}, 10.0f)) << row.what << ", test " << t;
    }
    x += 3000.0f;
  }
  // The square's size is in metres: an object (a box of 100) 700 units away is inside 14 m,
  // outside 12 m.
  Place(new EVehicle(), 0.0f, 8700.0f);
  const eng::Vec4 there{0.0f, 8000.0f, 0.0f, 1.0f};
  EXPECT_TRUE(EDestructionMarker::AnyPersonOrVehicle(there, 14.0f));
  EXPECT_FALSE(EDestructionMarker::AnyPersonOrVehicle(there, 12.0f));
}

// ---------------------------------------------------------------------------------------------
// Acceptance, save and load

TEST_F(DestructionMarkers, MarkersBeforePlayBeginsAreDeletedAndNeverChecked) {
  EXPECT_FALSE(controller->GetDestructionMarkers().IsAccepting());
  controller->AddDestructionMarker(new DmTestMarker(-1, {}, "early"));
  controller->AddDestructionMarker(nullptr);
  EXPECT_EQ(Count("gone:early"), 1);
  EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), 0);
  SetClock(1000.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("object:early"), 0);

  // The game's start makes the controller accept markers.
  controller->OnGameStarted();
  controller->AddDestructionMarker(new DmTestMarker(-1, {}, "late"));
  EXPECT_EQ(Queue(), (std::vector<std::string>{"late"}));
}

TEST_F(DestructionMarkers, MarkersSurviveASaveAndALoadIntoAFreshControllerWithTheirAges) {
  SetClock(50.0f);
  DmTestMarker* a = Add("a");
  a->extra = 1234;
  SetClock(120.0f);
  DmTestMarker* b = Add("b", {500.0f, 400.0f, 0.0f, 1.0f});
  b->extra = -9;
  SetClock(400.0f);
  b->surroundings = EDestructionMarker::kKeepWaiting;
  a->surroundings = EDestructionMarker::kKeepWaiting;
  b->objectAnswer = 0;
  controller->UpdateDestructionMarkers();  // a is checked (its last check time becomes 400)
  const std::string once = Path("once.ksv");
  const std::string again = Path("again.ksv");
  ASSERT_TRUE(Save(*controller, once));

  // A controller made for the load has not started play: it keeps what it reads all the same
  // and accepts markers afterwards.
  game->SetMission(nullptr);
  controller = new EFreeplay();
  ASSERT_FALSE(controller->GetDestructionMarkers().IsAccepting());
  ASSERT_TRUE(Load(*controller, once));
  EXPECT_TRUE(controller->GetDestructionMarkers().IsAccepting());
  ASSERT_EQ(controller->GetDestructionMarkers().GetCount(), 2);
  auto* loadedA = static_cast<DmTestMarker*>(controller->GetDestructionMarkers().Get(0));
  auto* loadedB = static_cast<DmTestMarker*>(controller->GetDestructionMarkers().Get(1));
  EXPECT_EQ(loadedA->extra, 1234);
  EXPECT_EQ(loadedB->extra, -9);
  EXPECT_FLOAT_EQ(loadedA->GetCreatedTime(), 50.0f);
  EXPECT_FLOAT_EQ(loadedA->GetLastCheckTime(), 400.0f);
  EXPECT_FLOAT_EQ(loadedB->GetCreatedTime(), 120.0f);
  EXPECT_FLOAT_EQ(loadedB->GetViewStartTime(), 120.0f);
  EXPECT_FLOAT_EQ(loadedB->GetPosition().x, 500.0f);
  EXPECT_FLOAT_EQ(loadedB->GetPosition().w, 1.0f);
  ASSERT_TRUE(Save(*controller, again));
  EXPECT_EQ(testsupport::ReadBytes(once), testsupport::ReadBytes(again));

  // The ages go on from the saved game time: b (made at 120) comes due at 420, not earlier.
  SetClock(419.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("object:loaded"), 1);  // a only (due since 350), which waits for its surroundings
  loadedB->tag = "loadedB";
  SetClock(420.0f);
  controller->UpdateDestructionMarkers();
  EXPECT_EQ(Count("object:loadedB"), 1);

  // Read into a game whose clock is behind the saved times (an old savegame stored no clock),
  // the markers count from now instead of waiting for the old game's time to come round.
  SetClock(100.0f);
  ASSERT_TRUE(Load(*controller, once));
  for (int i = 0; i < controller->GetDestructionMarkers().GetCount(); ++i) {
    const EDestructionMarker* marker = controller->GetDestructionMarkers().Get(i);
    EXPECT_LE(marker->GetCreatedTime(), 100.0f) << i;
    EXPECT_LE(marker->GetViewStartTime(), 100.0f) << i;
    EXPECT_LE(marker->GetLastCheckTime(), 100.0f) << i;
  }
  EXPECT_FLOAT_EQ(controller->GetDestructionMarkers().Get(0)->GetCreatedTime(), 50.0f);
  SetClock(400.0f);
  EXPECT_TRUE(controller->GetDestructionMarkers().Get(1)->IsDue());
}

TEST_F(DestructionMarkers, RefusedMarkerBlocksFailTheLoadCleanly) {
  Add("a")->extra = 1;
  Add("b")->extra = 2;
  const std::string good = Path("good.ksv");
  ASSERT_TRUE(Save(*controller, good));
  const std::string bytes = testsupport::ReadBytes(good);
  // The marker block follows the base record: count, then per marker its type, the base record
  // (36 bytes) and the test's field.
  const size_t markerSize = 4 + 36 + 4;
  const size_t block = freeplaytest::MarkerBlockOffset(*controller, Path("front.ksv"));
  ASSERT_GT(bytes.size(), block + 4 + 2 * markerSize);
  auto withInt = [&](size_t at, int32_t value) {
    std::string changed = bytes;
    for (int i = 0; i < 4; ++i) changed[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return changed;
  };
  auto withFloat = [&](size_t at, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return withInt(at, static_cast<int32_t>(bits));
  };
  ASSERT_EQ(bytes.substr(block, 4), withInt(block, 2).substr(block, 4)) << "the count of two markers";
  const size_t second = block + 4 + markerSize;
  // Type 0 stands for a type the loader has no creator for.
  RegisterDestructionMarkerCreator(0, nullptr);
  struct Row {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const Row rows[] = {
      {"type 13", withInt(second, 13), "?EFreeplay::SerializeFrom: unknown destruction marker type found"},
      {"type without a creator", withInt(second, 0), "?EFreeplay::SerializeFrom: unknown destruction marker type found"},
      {"negative type", withInt(block + 4, -1), "?EFreeplay::SerializeFrom: unknown destruction marker type found"},
      {"a million markers", withInt(block, 1000000), "?EFreeplay::SerializeFrom: destruction marker count"},
      {"negative count", withInt(block, -2), "?EFreeplay::SerializeFrom: destruction marker count"},
      {"record of another type", withInt(block + 4 + 36, 6), "?EFreeplay::SerializeFrom: the record of destruction marker 0"},
      {"created time not a number", withFloat(block + 8, std::numeric_limits<float>::quiet_NaN()),
       "?EFreeplay::SerializeFrom: the record of destruction marker 0"},
      {"cut record", bytes.substr(0, second + markerSize - 2), "?EFreeplay::SerializeFrom: the record of destruction marker 1"},
      {"cut count", bytes.substr(0, block + 2), "?EFreeplay::SerializeFrom: destruction marker count"},
  };
  for (const Row& row : rows) {
    console.Clear();
    const std::string file = Path("bad.ksv");
    WriteBytes(file, row.bytes);
    EXPECT_FALSE(Load(*controller, file)) << row.what;
    EXPECT_TRUE(console.Printed(row.line)) << row.what;
  }
  // The good record still loads afterwards.
  EXPECT_TRUE(Load(*controller, good));
  EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// The running game

TEST_F(DestructionMarkers, TheSessionsTickRunsTheMarkersOnGameTime) {
  Add("m");
  game->SetTickTime(0.0f);
  game->Update(true);
  // The application's clock runs on for ten minutes while the game stands still: no age.
  game->Pause(false, false);
  host.seconds += 600.0;
  game->Update(true);
  EXPECT_EQ(Count("object:m"), 0);
  game->Resume();
  // Once the game's own clock has run the wait, the tick checks and applies it.
  SetClock(game->GetGameTime() + 300.0f);
  for (int i = 0; i < 3; ++i) {
    host.seconds += 0.05;
    game->Update(true);
  }
  EXPECT_EQ(Count("apply:m"), 1);
}

// ---------------------------------------------------------------------------------------------
// The clean-up settings

TEST_F(DestructionMarkers, TheCleanupElementChangesOnlyWhatItHolds) {
  const CleanupParameters defaults;
  EXPECT_FLOAT_EQ(defaults.waitMin, 300.0f);
  EXPECT_FLOAT_EQ(defaults.waitMax, 480.0f);
  EXPECT_FLOAT_EQ(defaults.choppedTreeNoPeople, 8.0f);
  EXPECT_FLOAT_EQ(defaults.choppedTreeNoFire, 20.0f);
  EXPECT_EQ(defaults.sliceableCarWaitMultiplier, 5);
  const std::string file = Path("cleanup.xml");
  WriteBytes(file,
             "<freeplayparameters><cleanup>"
             "<wait min=\"60\"/><killedperson safetyradius=\"12.5\"/><sliceablecar waitmultiplier=\"3\"/>"
             "<deletewreck safetyradius=\"-4\"/><unburnobject safetyradius=\"lots\"/>"
             "</cleanup></freeplayparameters>");
  const BLWString url = BLString(file.c_str()).ToWide();
  ASSERT_TRUE(controller->LoadCleanupParameters(url.GetText(), false));
  const CleanupParameters& read = controller->GetCleanupParameters();
  EXPECT_FLOAT_EQ(read.waitMin, 60.0f);
  EXPECT_FLOAT_EQ(read.waitMax, 480.0f);
  EXPECT_FLOAT_EQ(read.killedPerson, 12.5f);
  EXPECT_EQ(read.sliceableCarWaitMultiplier, 3);
  EXPECT_FLOAT_EQ(read.deleteWreck, 10.0f) << "a negative radius is ignored";
  EXPECT_FLOAT_EQ(read.unburnObject, 10.0f) << "a value that is no number is ignored";
  // The markers wait what the controller read.
  Add("m");
  SetClock(60.0f);
  EXPECT_TRUE(controller->GetDestructionMarkers().Get(0)->IsDue());
  // A file of the reset pass brings back the defaults first; a missing file leaves them.
  EXPECT_FALSE(controller->LoadCleanupParameters(u"mod:Specs/no-such-file.xml", true));
  EXPECT_FLOAT_EQ(controller->GetCleanupParameters().waitMin, 300.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The marker types

namespace {

class MarkerTypes : public DestructionMarkers {
 protected:
  void SetUp() override {
    DestructionMarkers::SetUp();
    // The game registers them at its start; the fixture's test marker had taken type 5's place.
    RegisterDestructionMarkerTypes();
    StartRouteFinder();
  }
  void TearDown() override {
    SetAnimalCadaverQuery(nullptr);
    DestructionMarkers::TearDown();
  }
  // Far off the 1000 x 800 screen, 3000 units apart per slot.
  static float SlotX(int slot) { return -20000.0f + 3000.0f * static_cast<float>(slot); }
  EPerson* PlacePerson(int slot) { return Place(new EPerson(), SlotX(slot), -20000.0f); }
  EVehicle* PlaceVehicle(int slot) { return Place(new EVehicle(), SlotX(slot), -20000.0f); }
  DmBurnable* PlaceObject(int slot) { return Place(new DmBurnable(AK_OBJECT), SlotX(slot), -20000.0f); }

  // The marker's own record written at the archive version, read into a new marker of its type
  // and written again: both files' bytes, and whether the read succeeded.
  struct RoundTrip {
    std::string first, second;
    bool read = false;
    std::unique_ptr<EDestructionMarker> loaded;
  };
  RoundTrip SaveLoadSave(EDestructionMarker& marker, int32_t version) {
    RoundTrip trip;
    const std::string a = Path("a.rec"), b = Path("b.rec");
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(a.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(version);
      EXPECT_TRUE(marker.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    trip.first = testsupport::ReadBytes(a);
    trip.loaded.reset(CreateDestructionMarkerForLoad(marker.GetType()));
    if (trip.loaded == nullptr) return trip;
    {
      BLArchive in;
      EXPECT_TRUE(in.OpenRead(a.c_str(), nullptr, nullptr, BLFM_READ, false));
      in.SetVersion(version);
      trip.read = trip.loaded->SerializeFrom(in);
    }
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(b.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(version);
      EXPECT_TRUE(trip.loaded->SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    trip.second = testsupport::ReadBytes(b);
    return trip;
  }
};

TEST_F(MarkerTypes, EveryTypeSavesLoadsAndSavesAgainToTheSameBytes) {
  SetClock(700.0f);
  EPerson* person = PlacePerson(0);
  EVehicle* vehicle = PlaceVehicle(1);
  DmBurnable* object = PlaceObject(2);
  object->SetName(BLWString(u"crate"));
  eng::Mat3 turned = eng::Mat3::Identity();
  turned.m[0] = 0.0f;
  turned.m[1] = -1.0f;
  turned.m[3] = 1.0f;
  turned.m[4] = 0.0f;
  std::vector<std::unique_ptr<EDestructionMarker>> markers;
  markers.emplace_back(new EDestructionMarkerChoppedTree(*object, {SlotX(5), 100.0f, 0.0f, 1.0f}, turned));
  markers.emplace_back(new EDestructionMarkerKilledPerson(*person));
  markers.emplace_back(new EDestructionMarkerDeleteObject(*object));
  markers.emplace_back(new EDestructionMarkerDeleteWreck(*vehicle, true));
  markers.emplace_back(new EDestructionMarkerUnburnObject(*object));
  markers.emplace_back(new EDestructionMarkerRestorePosition(*object));
  markers.emplace_back(CreateDestructionMarkerForLoad(6));
  markers.emplace_back(new EDestructionMarkerHideObject(*object));
  markers.emplace_back(new EDestructionMarkerLiquid(*object, 17, 23, true));
  markers.emplace_back(CreateDestructionMarkerForLoad(9));
  markers.emplace_back(CreateDestructionMarkerForLoad(10));
  markers.emplace_back(new EDestructionMarkerRemoveActor(*object, BLWString(u"fence")));
  markers.emplace_back(new EDestructionMarkerFreeArea(*object));
  ASSERT_EQ(markers.size(), static_cast<size_t>(EDestructionMarker::kTypeCount));
  for (int32_t type = 0; type < EDestructionMarker::kTypeCount; ++type) {
    EDestructionMarker& marker = *markers[static_cast<size_t>(type)];
    ASSERT_EQ(marker.GetType(), type);
    const RoundTrip trip = SaveLoadSave(marker, 303);
    EXPECT_TRUE(trip.read) << "type " << type;
    EXPECT_FALSE(trip.first.empty()) << "type " << type;
    EXPECT_EQ(trip.first, trip.second) << "type " << type;
    EXPECT_EQ(trip.loaded->GetObjectId(), marker.GetObjectId()) << "type " << type;
  }
  // The records carry what each type keeps.
  auto& tree = static_cast<EDestructionMarkerChoppedTree&>(*markers[0]);
  EXPECT_EQ(tree.GetShapes().boxes.size(), 1u) << "the tree's one shape, moved to where it stood";
  EXPECT_NEAR(tree.GetShapes().boxes[0].GetBox().GetCentre().x, SlotX(5), 1.0f);
  EXPECT_GT(tree.GetSize(), 0.0f);
  EXPECT_EQ(static_cast<EDestructionMarkerKilledPerson&>(*markers[1]).GetRestartsLeft(), 3);
  auto& restore = static_cast<EDestructionMarkerRestorePosition&>(*markers[5]);
  EXPECT_EQ(restore.GetObjectName(), BLString("crate"));
  EXPECT_EQ(restore.GetKindStored(), static_cast<int32_t>(AK_OBJECT));
}

TEST_F(MarkerTypes, AWreckRecordBeforeTheKeepFlagAndAPrototypeOutsideTheDataAreReadSafely) {
  EVehicle* vehicle = PlaceVehicle(0);
  // Below version 275 the record has no keep flag: it is neither written by the old game nor
  // read, and the flag is false.
  EDestructionMarkerDeleteWreck kept(*vehicle, true);
  const std::string old = Path("old.rec");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(old.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(274);
    ASSERT_TRUE(kept.EDestructionMarker::SerializeTo(out));
    out.WriteInt32(4242);  // what follows the record
    ASSERT_TRUE(out.Close());
  }
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(old.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(274);
    EDestructionMarkerDeleteWreck loaded;
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_FALSE(loaded.GetKeepWhenEnclosed());
    int32_t next = 0;
    in.ReadInt32(next);
    EXPECT_EQ(next, 4242) << "the old record is read to its end, no further";
  }
  // A prototype name that leaves the data folders is dropped at the load: the marker then acts
  // as for a missing prototype and makes nothing.
  DmBurnable* object = PlaceObject(1);
  EDestructionMarkerRestorePosition restore(*object);
  const std::string bad = Path("bad.rec");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(bad.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(303);
    ASSERT_TRUE(restore.EDestructionMarker::SerializeTo(out));
    out.WriteString("../x.zqp");
    out.WriteString("crate");
    out.WriteMat3(eng::Mat3::Identity());
    out.WriteInt32(static_cast<int32_t>(AK_OBJECT));
    out.WriteFloat(50.0f);
    out.WriteInt32(1);
    out.WriteInt32(0);  // no shapes
    ASSERT_TRUE(out.Close());
  }
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(bad.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(303);
  EDestructionMarkerRestorePosition loaded;
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_TRUE(loaded.GetPrototypeName().IsEmpty());
  scene->RemoveGenericObject(object);
  const int before = scene->GetGenericObjectCount();
  loaded.Apply();
  EXPECT_EQ(scene->GetGenericObjectCount(), before) << "nothing made from a refused prototype";

  // A shape count beyond the bound fails the whole record.
  const std::string many = Path("many.rec");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(many.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(303);
    EDestructionMarkerChoppedTree tree;
    ASSERT_TRUE(tree.EDestructionMarker::SerializeTo(out));
    out.WriteString("mod:Prototypes/Objects/tree.zqp");
    out.WriteMat3(eng::Mat3::Identity());
    out.WriteFloat(1.0f);
    out.WriteInt32(kMarkerShapeLimit + 1);
    ASSERT_TRUE(out.Close());
  }
  BLArchive manyIn;
  ASSERT_TRUE(manyIn.OpenRead(many.c_str(), nullptr, nullptr, BLFM_READ, false));
  manyIn.SetVersion(303);
  EDestructionMarkerChoppedTree tree;
  EXPECT_FALSE(tree.SerializeFrom(manyIn));
}

TEST_F(MarkerTypes, EachTypesObjectCheckAnswersByTheObjectsState) {
  enum State { kGone, kInContainer, kHidden, kBurning, kAttached, kEnclosedPerson, kRolling, kPlain };
  const char* names[] = {"gone", "in a container", "hidden", "burning", "attached", "enclosed person", "rolling", "plain"};
  struct Row {
    int32_t type;
    int32_t expected[8];  // by State
  };
  const Row rows[] = {
      {2, {0, 2, 2, 2, 0, 0, 0, 0}},  // delete object: busy restarts
      {3, {0, 2, 2, 2, 2, 2, 0, 0}},  // delete wreck: also attached and an enclosed person
      {4, {0, 2, 2, 2, 2, 0, 0, 0}},  // unburn: busy or attached
      {5, {0, 2, 2, 2, 2, 0, 2, 0}},  // restore position: also while still rolling
      {7, {0, 2, 2, 2, 0, 0, 0, 0}},  // hide: busy
  };
  int slot = 0;
  for (const Row& row : rows) {
    for (int state = kGone; state <= kPlain; ++state) {
      DmVehicle* vehicle = Place(new DmVehicle(), SlotX(slot++ % 12), -20000.0f);
      auto* burnable = vehicle;  // a vehicle is a game object like any other here
      std::unique_ptr<EDestructionMarker> marker;
      switch (row.type) {
        case 2: marker = std::make_unique<EDestructionMarkerDeleteObject>(*burnable); break;
        case 3: marker = std::make_unique<EDestructionMarkerDeleteWreck>(*vehicle, false); break;
        case 4: marker = std::make_unique<EDestructionMarkerUnburnObject>(*burnable); break;
        case 5: marker = std::make_unique<EDestructionMarkerRestorePosition>(*burnable); break;
        default: marker = std::make_unique<EDestructionMarkerHideObject>(*burnable); break;
      }
      switch (state) {
        case kGone: scene->RemoveGenericObject(vehicle); vehicle = nullptr; break;
        case kInContainer: vehicle->mContainerID = 4711; break;
        case kHidden: vehicle->Hide(); break;
        case kBurning: vehicle->burning = true; break;
        case kAttached: vehicle->mAttachedToID = 4711; break;
        case kEnclosedPerson:
          vehicle->mEnclosedPerson = u"victim";
          vehicle->SetFlag(OF_FLAG_0);
          break;
        case kRolling: vehicle->mPhysicsResting = false; break;
        default: break;
      }
      EXPECT_EQ(marker->CheckObject(), row.expected[state]) << "type " << row.type << ", " << names[state];
      if (vehicle != nullptr) scene->RemoveGenericObject(vehicle);
    }
  }
}

TEST_F(MarkerTypes, ADeadPersonGoesAfterThreeRestartsAnAnimalAtOnceAndNeitherWhileHeldBack) {
  EPerson* civilian = PlacePerson(0);
  EDestructionMarkerKilledPerson person(*civilian);
  EXPECT_EQ(person.CheckObject(), EDestructionMarker::kRestart);
  EXPECT_EQ(person.CheckObject(), EDestructionMarker::kRestart);
  EXPECT_EQ(person.CheckObject(), EDestructionMarker::kRestart);
  EXPECT_EQ(person.CheckObject(), EDestructionMarker::kGoOn) << "after three restarts";

  EPerson* dog = PlacePerson(1);
  dog->SetRole(PRT_ANIMAL, true);
  ASSERT_TRUE(dog->IsAnimal());
  EDestructionMarkerKilledPerson animal(*dog);
  EXPECT_EQ(animal.GetRestartsLeft(), 0);
  // The running animal-cadaver event holds its own animals back.
  SetAnimalCadaverQuery([](int32_t) { return true; });
  EXPECT_EQ(animal.CheckObject(), EDestructionMarker::kRestart);
  SetAnimalCadaverQuery(nullptr);
  EXPECT_EQ(animal.CheckObject(), EDestructionMarker::kGoOn) << "an animal at the first clear check";

  // Carried, in a vehicle, hidden or selected: restarted without using up a restart.
  struct Row {
    const char* what;
    std::function<void(EPerson&)> set;
    std::function<void(EPerson&)> undo;
  };
  const Row rows[] = {
      {"carried", [](EPerson& p) { p.mAttachedToID = 99; }, [](EPerson& p) { p.mAttachedToID = 0; }},
      {"in a vehicle", [](EPerson& p) { p.SetVehicleId(99); }, [](EPerson& p) { p.SetVehicleId(-1); }},
      {"hidden", [](EPerson& p) { p.Actor::Hide(); }, [](EPerson& p) { p.Actor::Show(); }},
      {"selected", [this](EPerson& p) { scene->Select(&p, false); }, [this](EPerson& p) { scene->Deselect(&p); }},
  };
  EPerson* held = PlacePerson(2);
  held->mPlayerUnit = true;
  ASSERT_TRUE(scene->Select(held, false)) << "a player unit can be selected";
  scene->Deselect(held);
  for (const Row& row : rows) {
    EDestructionMarkerKilledPerson marker(*held);
    row.set(*held);
    EXPECT_EQ(marker.CheckObject(), EDestructionMarker::kRestart) << row.what;
    EXPECT_EQ(marker.GetRestartsLeft(), 3) << row.what;
    row.undo(*held);
  }
  // Gone: the marker goes and its Apply does nothing.
  EDestructionMarkerKilledPerson gone(*civilian);
  scene->RemoveGenericObject(civilian);
  EXPECT_EQ(gone.CheckObject(), EDestructionMarker::kGoOn);
  gone.Apply();
}

TEST_F(MarkerTypes, ThePlaceMustBeClearOfPlayerUnitsFireAndPeopleInNeedBeforeAMarkerActs) {
  // A dead civilian beside a player unit stays; once the unit has left, it may go.
  EPerson* dead = PlacePerson(0);
  EDestructionMarkerKilledPerson body(*dead);
  EPerson* unit = Place(new EPerson(), SlotX(0) + 200.0f, -20000.0f);
  unit->SetControllable(true, false);
  EXPECT_EQ(body.CheckSurroundings(), EDestructionMarker::kKeepWaiting);
  scene->RemoveGenericObject(unit);
  EXPECT_EQ(body.CheckSurroundings(), EDestructionMarker::kGoOn);

  // A left-over object: a player unit or fire waits, a free injured person restarts.
  DmBurnable* log = PlaceObject(2);
  EDestructionMarkerDeleteObject leftover(*log);
  EXPECT_EQ(leftover.CheckSurroundings(), EDestructionMarker::kGoOn);
  EPerson* injured = Place(new EPerson(), SlotX(2) + 200.0f, -20000.0f);
  injured->mInjuryState = 1;
  EXPECT_EQ(leftover.CheckSurroundings(), EDestructionMarker::kRestart);
  scene->RemoveGenericObject(injured);
  DmBurnable* fire = Place(new DmBurnable(AK_OBJECT), SlotX(2) - 200.0f, -20000.0f);
  fire->burning = true;
  EXPECT_EQ(leftover.CheckSurroundings(), EDestructionMarker::kKeepWaiting);

  // A wreck beside a car with a person enclosed restarts unless its keep flag is set.
  EVehicle* wreck = PlaceVehicle(4);
  EVehicle* car = Place(new EVehicle(), SlotX(4) + 200.0f, -20000.0f);
  car->mEnclosedPerson = u"victim";
  car->SetFlag(OF_FLAG_0);
  EXPECT_EQ(EDestructionMarkerDeleteWreck(*wreck, false).CheckSurroundings(), EDestructionMarker::kRestart);
  EXPECT_EQ(EDestructionMarkerDeleteWreck(*wreck, true).CheckSurroundings(), EDestructionMarker::kGoOn);

  // A burnt object beside a fire restarts; beside a player unit it waits.
  DmBurnable* burnt = PlaceObject(6);
  burnt->mObjectState = 4;
  EDestructionMarkerUnburnObject unburn(*burnt);
  EXPECT_EQ(unburn.CheckSurroundings(), EDestructionMarker::kGoOn);
  DmBurnable* flames = Place(new DmBurnable(AK_OBJECT), SlotX(6) + 200.0f, -20000.0f);
  flames->burning = true;
  EXPECT_EQ(unburn.CheckSurroundings(), EDestructionMarker::kRestart);

  // A felled tree does not regrow while anything stands on its place or a fire burns near it.
  DmBurnable* stump = PlaceObject(8);
  EDestructionMarkerChoppedTree tree(*stump, {SlotX(9), -20000.0f, 0.0f, 1.0f}, eng::Mat3::Identity());
  scene->RemoveGenericObject(stump);
  EXPECT_EQ(tree.CheckSurroundings(), EDestructionMarker::kGoOn);
  EPerson* walker = Place(new EPerson(), SlotX(9) + 300.0f, -20000.0f);
  EXPECT_EQ(tree.CheckSurroundings(), EDestructionMarker::kKeepWaiting) << "a person on the place";
  scene->RemoveGenericObject(walker);
  DmBurnable* near = Place(new DmBurnable(AK_OBJECT), SlotX(9) + 900.0f, -20000.0f);
  near->burning = true;
  EXPECT_EQ(tree.CheckSurroundings(), EDestructionMarker::kKeepWaiting) << "a fire within the fire radius";
}

TEST_F(MarkerTypes, AWrecksApplyRemovesItsPassengersCargoAndTowedObject) {
  EVehicle* wreck = PlaceVehicle(0);
  wreck->SetPassengerCapacity(2, true);
  wreck->SetTransportCapacity(1, true);
  EPerson* driver = PlacePerson(1);
  EPerson* patient = PlacePerson(2);
  ASSERT_TRUE(wreck->AddPassenger(driver));
  ASSERT_TRUE(wreck->AddTransported(patient));
  DmBurnable* trailer = PlaceObject(3);
  ASSERT_TRUE(wreck->AttachTowedObject(trailer));
  const int32_t ids[] = {wreck->GetId(), driver->GetId(), patient->GetId(), trailer->GetId()};
  DmBurnable* bystander = PlaceObject(4);
  EDestructionMarkerDeleteWreck marker(*wreck, false);
  EXPECT_TRUE(marker.RemovesObject());
  marker.Apply();
  for (int32_t id : ids) EXPECT_EQ(scene->FindGenericObject(id), nullptr) << "object " << id;
  EXPECT_NE(scene->FindGenericObject(bystander->GetId()), nullptr);
}

TEST_F(MarkerTypes, AnUnburntObjectIsIntactWithColdFireObjectsThatTakePartAgain) {
  DmBurnable* house = PlaceObject(0);
  house->mObjectState = 4;
  auto owned = std::make_unique<EFireObject>();
  EFireObject* fire = owned.get();
  fire->mActive = false;
  fire->mTemperature = 900.0f;
  fire->mHeat = 40.0f;
  fire->mEnergy = 0.0f;
  fire->mBurning = true;
  fire->mEventId = 12;
  house->mFireObjects.push_back(fire);
  EDestructionMarkerUnburnObject marker(*house);
  EXPECT_FALSE(marker.RemovesObject());
  marker.Apply();
  EXPECT_EQ(house->mObjectState, 1);
  EXPECT_EQ(fire->mTemperature, 0.0f);
  EXPECT_EQ(fire->mHeat, 0.0f);
  EXPECT_EQ(fire->mEnergy, 1.0f);
  EXPECT_FALSE(fire->IsBurning());
  EXPECT_EQ(fire->mEventId, -1);
  EXPECT_TRUE(fire->mActive) << "taking part in the fire simulation again";
  house->mFireObjects.clear();
}

}  // namespace
