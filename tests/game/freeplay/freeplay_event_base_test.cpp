// The freeplay event base on a scene built in code under the freeplay controller: the common
// parameters with their reset and mandatory keys, the placement area and its tests (terrain areas
// faked, the event area through a controller that answers its own), the person search over the
// route finder's shapes, the running state (numbers, finish, trigger statistics), the base record
// with its refused forms, the roster of kinds, and the helpers the kinds share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// A kind that tracks a culprit, starts at a place when asked, and takes its number in Trigger.
class FbKind final : public EFreeplayEvent {
 public:
  // Bears the same type name as the EFPPendingKind copies in the record test, because a record
  // loads only into an event of the name it was written under.
  FbKind() : EFreeplayEvent("EFPTestKind") {}
  // Hands back the member that LoadParameters fills, so the parameter tests see the value read
  // from the text. EFPPendingKind answers 0 here whatever was loaded.
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Over budget it returns 0 before it takes a number or touches the place. Otherwise it returns
  // 2, with the place set to (1, 2, 3).
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)object;
    if (overBudget) return 0;
    // The number is taken here, ahead of MarkActive, so that the running-state test can check that
    // MarkActive keeps it. Without a running controller mEventId stays as it was.
    if (EFreeplay* controller = EFreeplay::Running()) mEventId = controller->TakeEventNumber();
    // Any value other than -1 would do: it lets the test see that Release puts the member back to
    // -1.
    culprit = 7;
    place = eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f};
    return 2;
  }
  void Update() override {}
  // Hands over the member itself, not just its value: FinishAndRelease ends the run and resets the
  // culprit to -1.
  void Release(bool success) { FinishAndRelease(success, culprit); }
  int32_t culprit = -1;
};

// A controller whose event area is the half-plane x ≥ 0.
class FbController final : public EFreeplay {
 public:
  // The line x = 0 counts as inside; y and z play no part.
  bool IsInEventArea(const eng::Vec4& position) const override { return position.x >= 0.0f; }
};

// Terrain areas: one outline around the origin (500 units square) whose 3D box ends at z 100.
class FbTerrainAreas final : public FreeplayTerrainAreas {
 public:
  // Reaches 500 units to each side of the origin on both axes, edges included, and ignores the
  // height.
  bool IsInAreaOutline(const eng::Vec3& p) const override { return std::fabs(p.x) <= 500 && std::fabs(p.y) <= 500; }
  // The outline plus a height from 0 to 100. A point such as (0, 0, -50) is in the outline but not
  // in the area, which is the combination IsValidPosition has to refuse.
  bool IsInArea(const eng::Vec3& p) const override { return IsInAreaOutline(p) && p.z >= 0.0f && p.z <= 100.0f; }
};

// A clock that stands still at ten seconds, so nothing that reads the host's timer sees time pass
// during a test.
class FbSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
};

// Gives each test a fresh scene, game and running controller. The route finder and the temporary
// folder are made on demand, by StartRouteFinder and File, because few tests need them.
class FreeplayEventBase : public ::testing::Test {
 protected:
  // The console and the session host go in first, so they are in place while the scene, the game
  // and the controller are built.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    // The cvar is a global that outlives a test, so its value is set anew each time.
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The new controller becomes the running one by being constructed, which the next line checks.
    // The fixture keeps a plain pointer and does not delete it.
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
  }
  void TearDown() override {
    // The areas object is a local of the test body and is already gone when TearDown runs, so the
    // global pointer to it has to be dropped before anything is taken down.
    SetFreeplayTerrainAreas(nullptr);
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    // The host and the console are members of the fixture. Their global pointers are cleared last,
    // so they serve the teardown above but do not outlast the fixture.
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // The element of a parameter text ("<e>...</e>").
  const BLXmlElement& Parse(const char16_t* text) {
    // The returned element lives in its document, so the document is kept until the fixture ends.
    // The unique_ptr keeps it at its address when the vector grows, and a test can go on using an
    // earlier element after parsing another. The text must have a root element.
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // Has to run before the first call of Person, which enters the person in the finder.
  void StartRouteFinder() {
    router = std::make_unique<fptest::BoxRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
  }
  // Puts a person in the scene and in the route finder. Both are needed: FindPersonNear searches
  // the finder's shapes, the registry helpers walk the scene. The position is set before either of
  // them gets the person.
  EPerson* Person(int32_t role, float x, float y, float z = 0.0f) {
    auto* person = new EPerson();
    person->mPosition = {x, y, z};
    scene->AddActor(person, false);
    person->SetRole(role, true);
    finder->AddObject(person);
    return person;
  }
  // The first call makes the folder and the file device, later calls reuse them. The empty path
  // doubles as the mark for "not made yet", and TearDown removes the folder only when it is set.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpevents");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  static bool Save(EFreeplayEvent& event, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The result is held back so that Close runs even when the record failed. A failed Close also
    // makes the save fail.
    const bool saved = event.SerializeTo(out);
    return out.Close() && saved;
  }
  static bool Load(EFreeplayEvent& event, const std::string& file) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return event.SerializeFrom(in);
  }

  testsupport::RecordingConsole console;
  FbSessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<fptest::BoxRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  // Not owned. A test that replaces the game must set it to the new controller.
  EFreeplay* controller = nullptr;
  // Keeps the documents behind the elements that Parse has returned.
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Parameters

TEST_F(FreeplayEventBase, LoadParametersReadsTheCommonKeysResetsToDefaultsAndNeedsTheMandatoryOnes) {
  FbKind kind;
  const BLXmlElement& full = Parse(
      u"<EFPTestKind><Enabled value=\"1\"/><MayAppearAsFirstEvent value=\"2\"/><AverageFrequency value=\"3.5\"/>"
      u"<Worth value=\"-4\"/><ResolveValue value=\"2500\"/><SupervisorStart value=\"SV_START\"/>"
      u"<SupervisorFinish value=\"SV_END\"/><MinDurationBetweenEventsOffset value=\"60\"/></EFPTestKind>");
  ASSERT_TRUE(kind.LoadParameters(full, true));
  EXPECT_TRUE(kind.IsEnabled());
  EXPECT_TRUE(kind.MayAppearAsFirstEvent());
  EXPECT_FLOAT_EQ(kind.GetAverageFrequency(), 3.5f);
  EXPECT_FLOAT_EQ(kind.GetWorth(), -4.0f);
  EXPECT_EQ(kind.GetResolveValue(), 2500);
  EXPECT_EQ(kind.GetSupervisorStart(), BLWString(u"SV_START"));
  EXPECT_EQ(kind.GetSupervisorFinish(), BLWString(u"SV_END"));
  EXPECT_FLOAT_EQ(kind.GetMinDurationBetweenEventsOffset(), 60.0f);

  // Without reset and without keys: false, nothing changed.
  const BLXmlElement& empty = Parse(u"<EFPTestKind/>");
  // The element has none of the keys, so the answer is false, and with no reset the values of the
  // full load stand.
  EXPECT_FALSE(kind.LoadParameters(empty, false));
  EXPECT_TRUE(kind.IsEnabled());
  EXPECT_FLOAT_EQ(kind.GetWorth(), -4.0f);
  EXPECT_EQ(kind.GetSupervisorStart(), BLWString(u"SV_START"));

  // A missing mandatory key answers false and keeps its member; the others are read.
  const BLXmlElement& noWorth =
      Parse(u"<EFPTestKind><Enabled value=\"0\"/><AverageFrequency value=\"8\"/><Worth/></EFPTestKind>");
  // Reading does not stop at the missing key: Enabled goes from 1 to 0 and the frequency from 3.5
  // to 8, while Worth stays at -4.
  EXPECT_FALSE(kind.LoadParameters(noWorth, false));
  EXPECT_FALSE(kind.IsEnabled());
  EXPECT_FLOAT_EQ(kind.GetAverageFrequency(), 8.0f);
  EXPECT_FLOAT_EQ(kind.GetWorth(), -4.0f) << "an element without its value attribute is missing";

  // A reset brings every default back, whatever the file leaves out.
  EXPECT_FALSE(kind.LoadParameters(empty, true));
  EXPECT_FALSE(kind.IsEnabled());
  EXPECT_FALSE(kind.MayAppearAsFirstEvent());
  // The load answered false for want of the mandatory keys, yet the defaults are in place: a
  // frequency of 10, a worth of 10 and a resolve value of 10000. A false answer therefore does not
  // mean that the event is unchanged.
  EXPECT_FLOAT_EQ(kind.GetAverageFrequency(), 10.0f);
  EXPECT_FLOAT_EQ(kind.GetWorth(), 10.0f);
  EXPECT_EQ(kind.GetResolveValue(), 10000);
  EXPECT_TRUE(kind.GetSupervisorStart().IsEmpty());
  EXPECT_TRUE(kind.GetSupervisorFinish().IsEmpty());
  EXPECT_FLOAT_EQ(kind.GetMinDurationBetweenEventsOffset(), 0.0f);
}

TEST_F(FreeplayEventBase, TheReadOperationsFollowTheRuntimeNumberRulesAndRefuseNonNumbers) {
  struct Row {
    const char16_t* text;
    // Stands for the bool read as well, which succeeds and fails together with the int read.
    bool readInt;
    int32_t asInt;
    bool asBool;
    bool readFloat;
    float asFloat;
  };
  // The int read takes the leading digits and ignores the rest: "0.75" gives 0 and "1e999" gives
  // 1, while a number too large is held at the int32 maximum. The bool is true for an int above 0,
  // so -3 is false. The float read refuses what is not finite, hence "nan" and "1e999" fail there
  // although their int reads succeed.
  const Row rows[] = {
      {u"<e><k value=\"12\"/></e>", true, 12, true, true, 12.0f},
      {u"<e><k value=\" -3xyz\"/></e>", true, -3, false, true, -3.0f},
      {u"<e><k value=\"abc\"/></e>", true, 0, false, true, 0.0f},
      {u"<e><k value=\"0.75\"/></e>", true, 0, false, true, 0.75f},
      {u"<e><k value=\"99999999999\"/></e>", true, std::numeric_limits<int32_t>::max(), true, true, 99999999999.0f},
      {u"<e><k value=\"nan\"/></e>", true, 0, false, false, -1.0f},
      {u"<e><k value=\"1e999\"/></e>", true, 1, true, false, -1.0f},
      {u"<e><k/></e>", false, -1, false, false, -1.0f},
      {u"<e><other value=\"1\"/></e>", false, -1, false, false, -1.0f},
  };
  for (const Row& row : rows) {
    const BLXmlElement& element = Parse(row.text);
    const std::string label = BLWString(row.text).ToNarrow().GetText();
    // The start values show whether a refused read leaves its output alone: -1 must still be there
    // afterwards.
    int32_t i = -1;
    bool b = false;
    float f = -1.0f;
    EXPECT_EQ(EFreeplayEvent::ReadIntParameter(element, "k", i), row.readInt) << label;
    EXPECT_EQ(i, row.asInt) << label;
    EXPECT_EQ(EFreeplayEvent::ReadBoolParameter(element, "k", b), row.readInt) << label;
    EXPECT_EQ(b, row.asBool) << label;
    EXPECT_EQ(EFreeplayEvent::ReadFloatParameter(element, "k", f), row.readFloat) << label;
    EXPECT_FLOAT_EQ(f, row.asFloat) << label;
  }
}

// ---------------------------------------------------------------------------------------------
// Placement

TEST_F(FreeplayEventBase, ThePlacementAreaIsTheBoundaryBoxMovedInwardsWithItsBoundsInside) {
  // The box of these points runs from (-5000, -4000) to (6000, 3000). Moved inwards by 1000 units
  // on each side it becomes (-4000, -3000) to (5000, 2000). The heights 10 and 30 are the lowest
  // and the highest of the three.
  for (const eng::Vec3& p : {eng::Vec3{-5000, -4000, 10}, eng::Vec3{6000, -4000, 30}, eng::Vec3{6000, 3000, 20}})
    scene->mMapOuterBoundaries.AddPoint(p, false);
  // Two inner points are no polygon: the outer boundary counts.
  scene->mMapInnerBoundaries.AddPoint({0, 0, 0}, false);
  scene->mMapInnerBoundaries.AddPoint({100, 100, 0}, false);
  FbKind kind;
  // Init works the area out from the boundaries as they are at that moment, so it has to be called
  // again after they change.
  kind.Init();
  EXPECT_FLOAT_EQ(kind.GetAreaMin().x, -4000.0f);
  EXPECT_FLOAT_EQ(kind.GetAreaMin().y, -3000.0f);
  EXPECT_FLOAT_EQ(kind.GetAreaMin().z, 10.0f) << "z is not moved";
  EXPECT_FLOAT_EQ(kind.GetAreaMax().x, 5000.0f);
  EXPECT_FLOAT_EQ(kind.GetAreaMax().y, 2000.0f);
  EXPECT_FLOAT_EQ(kind.GetAreaMax().z, 30.0f);

  struct Row {
    eng::Vec4 at;
    bool valid;
  };
  // Positions on a bound are valid, half a unit beyond it they are not. The height is not
  // compared: z is 0 here, below the area's lower bound of 10. The test is against the box and not
  // the polygon, for (-4000, 0) lies outside the triangle of the three points and is still valid.
  const Row rows[] = {
      {{-4000.0f, 0.0f, 0.0f, 1.0f}, true},    {{5000.0f, 2000.0f, 0.0f, 1.0f}, true},
      {{-4000.5f, 0.0f, 0.0f, 1.0f}, false},   {{0.0f, 2000.5f, 0.0f, 1.0f}, false},
      {{5000.5f, 0.0f, 0.0f, 1.0f}, false},    {{0.0f, -3000.5f, 0.0f, 1.0f}, false},
      {{1000.0f, 1000.0f, 0.0f, 1.0f}, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(kind.IsValidPosition(row.at, false), row.valid) << row.at.x << ", " << row.at.y;

  // A real inner boundary replaces the outer one.
  scene->mMapInnerBoundaries.AddPoint({-100, 2000, 0}, false);
  kind.Init();
  // The inner points span x from -100 to 100 and y from 0 to 2000. The margin of 1000 gives -100 +
  // 1000 = 900 for the lower x and 2000 - 1000 = 1000 for the upper y.
  EXPECT_FLOAT_EQ(kind.GetAreaMin().x, 900.0f);
  EXPECT_FLOAT_EQ(kind.GetAreaMax().y, 1000.0f);
}

TEST_F(FreeplayEventBase, PositionsBeneathATerrainAreaOrOutsideTheEventAreaAreRefused) {
  // The placement area becomes -4000 to 4000 on both axes. The positions tried below all lie
  // within it, so a refusal comes from the terrain areas or the event area and not from the box.
  for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0}})
    scene->mMapOuterBoundaries.AddPoint(p, false);
  FbKind kind;
  kind.Init();
  FbTerrainAreas areas;
  SetFreeplayTerrainAreas(&areas);
  EXPECT_TRUE(kind.IsValidPosition({0, 0, 50, 1}, false)) << "inside the area in 3D";
  EXPECT_FALSE(kind.IsValidPosition({0, 0, -50, 1}, false)) << "beneath the area";
  // Within an outline a position has to be inside the 3D area too, so too high is refused just
  // like too low: 500 is above the area's top at 100.
  EXPECT_FALSE(kind.IsValidPosition({0, 0, 500, 1}, false)) << "above the area";
  EXPECT_TRUE(kind.IsValidPosition({2000, 0, -50, 1}, false)) << "outside every outline";

  // The event area is the controller's answer, asked only when requested.
  game.reset();
  // The game is replaced before the new controller is made, so that Running answers the new one.
  // The kind keeps its placement area, which is why Init is not called again.
  game = std::make_unique<Game>();
  controller = new FbController();
  ASSERT_EQ(EFreeplay::Running(), controller);
  // The same position is valid or not depending on the flag alone: x = -2000 is outside this
  // controller's half-plane.
  EXPECT_TRUE(kind.IsValidPosition({-2000, 0, 0, 1}, false));
  EXPECT_FALSE(kind.IsValidPosition({-2000, 0, 0, 1}, true));
  EXPECT_TRUE(kind.IsValidPosition({2000, 0, 0, 1}, true));
  // x = 0 belongs to the event area, so the refusal can only come from the terrain test.
  EXPECT_FALSE(kind.IsValidPosition({0, 0, -50, 1}, true)) << "the terrain test comes first";
}

TEST_F(FreeplayEventBase, FindPersonNearSkipsTheExcludedSeatedCarriedLinkedAndOtherRoles) {
  StartRouteFinder();
  EPerson* excluded = Person(PRT_CIVILIAN, 0, 0);
  EPerson* seated = Person(PRT_CIVILIAN, 10, 0);
  // No vehicle with this id is made; the id alone marks the person as seated.
  seated->SetVehicleId(9999);
  EPerson* carried = Person(PRT_CIVILIAN, 20, 0);
  EPerson* carrier = Person(PRT_SQUAD, 30, 0);
  // The link is noted on the carrier's side only. The search has to find out from the carrier that
  // this person is being carried.
  carrier->mLinkedID1 = carried->GetId();
  EPerson* linked = Person(PRT_CIVILIAN, 40, 0);
  // The reverse of the case above: here the mark is on the linked person.
  linked->SetLinked(true, carrier);
  EPerson* gangster = Person(PRT_GANGSTER, 50, 0);
  EPerson* far = Person(PRT_CIVILIAN, 0, 0, 400);  // in the square, beyond the radius in 3D
  const eng::Vec4 centre{0, 0, 0, 1};
  // Five civilians and no answer: one is excluded by the argument, one is seated, one carried, one
  // linked, and the last is 400 units up with a radius of 300.
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(excluded, centre, 300.0f, PRT_CIVILIAN), nullptr);
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(excluded, centre, 300.0f, PRT_GANGSTER), gangster);
  // Carrying somebody does not take the carrier out of the search.
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(nullptr, centre, 300.0f, PRT_SQUAD), carrier);
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(excluded, centre, 30.0f, PRT_GANGSTER), nullptr) << "out of reach";
  // The wider radius takes in the person at 400; the nearer civilians are still passed over.
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(excluded, centre, 500.0f, PRT_CIVILIAN), far);
  // Released, the linked person is found again.
  linked->SetLinked(false, nullptr);
  EXPECT_EQ(EFreeplayEvent::FindPersonNear(excluded, centre, 300.0f, PRT_CIVILIAN), linked);
  // With nobody excluded, both the person at the centre and the released one qualify. The check
  // therefore rules out the seated one and does not depend on which of the two is found.
  EXPECT_NE(EFreeplayEvent::FindPersonNear(nullptr, centre, 300.0f, PRT_CIVILIAN), seated);
}

// ---------------------------------------------------------------------------------------------
// Running state

TEST_F(FreeplayEventBase, ANumberTakenInTriggerIsKeptAndFinishBooksOnce) {
  auto* kind = new FbKind();
  controller->AddEvent(kind);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* object = nullptr;
  EXPECT_EQ(kind->Trigger(place, object, true), 0) << "over budget nothing starts";
  ASSERT_EQ(kind->Trigger(place, object, false), 2);
  const int32_t number = kind->GetEventId();
  ASSERT_GE(number, 0);
  // Set so that the announcement has something to clear.
  kind->SetHiddenWorth(true);
  // Announcing marks the kind active and counts a placed start, as the lines below show.
  controller->AnnounceEvent(*kind, place, object);
  EXPECT_TRUE(kind->IsActive());
  EXPECT_EQ(kind->GetEventId(), number) << "MarkActive keeps the number taken in Trigger";
  EXPECT_FALSE(kind->HasHiddenWorth());
  EXPECT_EQ(kind->GetPlacedStarts(), 1);
  kind->MarkActive();
  EXPECT_EQ(kind->GetEventId(), number);

  // A value other than the idle -1, so that the reset by the finish can be seen.
  kind->SetCountdown(4.0f);
  // Ends the run as a success. The later Finish(false, true) must not turn this into a failure:
  // the recorded end stays a success and the streak stays at 1.
  kind->Release(true);
  kind->SetHiddenWorth(true);
  kind->Finish(false, true);  // the second finish only clears the hidden worth
  const EFreeplay::EventEnd end = controller->GetLastEnd(*kind);
  EXPECT_TRUE(end.finished);
  EXPECT_TRUE(end.success);
  EXPECT_TRUE(end.announced);
  EXPECT_EQ(controller->GetSuccessStreak(), 1) << "booked once";
  EXPECT_FALSE(kind->HasHiddenWorth());
  EXPECT_EQ(kind->culprit, -1);
  EXPECT_EQ(kind->GetEventId(), -1);
  EXPECT_EQ(kind->GetCountdown(), -1.0f);
  // Idle events carry -1 as their number, so a plain comparison would match any one of them.
  EXPECT_EQ(controller->FindEventByNumber(-1), nullptr) << "idle events are found by no number";
}

TEST_F(FreeplayEventBase, CountTriggerBooksHiddenPlacedAndOtherOutcomes) {
  struct Row {
    bool hidden;
    bool placed;
    int32_t placedStarts, otherTriggers, hiddenStarts;
  };
  // A pending hidden start takes precedence over the outcome: placed or not, it goes to the hidden
  // count. Without it a placed trigger counts as a placed start and any other as another trigger.
  const Row rows[] = {
      {false, true, 1, 0, 0},
      {false, false, 0, 1, 0},
      {true, true, 0, 0, 1},
      {true, false, 0, 0, 1},
  };
  for (const Row& row : rows) {
    EFPPendingKind kind("EFPTestKind");
    if (row.hidden) kind.MarkHiddenStart();
    kind.CountTrigger(row.placed);
    EXPECT_EQ(kind.GetPlacedStarts(), row.placedStarts) << row.hidden << row.placed;
    EXPECT_EQ(kind.GetOtherTriggers(), row.otherTriggers) << row.hidden << row.placed;
    EXPECT_EQ(kind.GetHiddenStarts(), row.hiddenStarts) << row.hidden << row.placed;
    EXPECT_FALSE(kind.IsHiddenStartPending()) << "consumed";
    // The mark was used up by the first call, so this one is not counted as hidden. In the two
    // hidden rows the hidden count stays at 1.
    kind.CountTrigger(row.placed);
    EXPECT_EQ(kind.GetHiddenStarts(), row.hiddenStarts) << "a hidden start counts once";
  }
}

// ---------------------------------------------------------------------------------------------
// Record

TEST_F(FreeplayEventBase, TheBaseRecordRoundTripsAndRefusesCutAndDamagedForms) {
  for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0}})
    scene->mMapOuterBoundaries.AddPoint(p, false);
  FbKind kind;
  const BLXmlElement& params = Parse(
      u"<e><Enabled value=\"1\"/><AverageFrequency value=\"2.5\"/><Worth value=\"7\"/><ResolveValue value=\"300\"/>"
      u"<SupervisorStart value=\"SV_A\"/><MinDurationBetweenEventsOffset value=\"12\"/></e>");
  // MayAppearAsFirstEvent and SupervisorFinish are left out and the load still answers true, so
  // neither of them is mandatory.
  ASSERT_TRUE(kind.LoadParameters(params, true));
  kind.Init();
  // The mark goes to the next CountTrigger, whatever its argument. The call with false books the
  // hidden start and the one with true the placed start, which gives the counts of 1 and 1 checked
  // in the copy.
  kind.MarkHiddenStart();
  kind.CountTrigger(false);
  kind.CountTrigger(true);
  kind.MarkActive();
  kind.SetCountdown(3.5f);
  kind.SetHiddenWorth(true);
  const std::string file = File("event.sav");
  ASSERT_TRUE(Save(kind, file));

  // The record of one kind does not load into another: the slot would take the record's name and
  // the kind it stood for would be out of reach.
  EFPPendingKind other("EFPOther");
  EXPECT_FALSE(Load(other, file));
  EXPECT_EQ(other.GetTypeName(), BLWString(u"EFPOther"));
  EFPPendingKind copy("EFPTestKind");
  ASSERT_TRUE(Load(copy, file));
  EXPECT_EQ(copy.GetTypeName(), BLWString(u"EFPTestKind"));
  EXPECT_EQ(copy.GetSupervisorStart(), BLWString(u"SV_A"));
  EXPECT_TRUE(copy.GetSupervisorFinish().IsEmpty());
  EXPECT_FLOAT_EQ(copy.GetAreaMin().x, -4000.0f);
  EXPECT_FLOAT_EQ(copy.GetAreaMax().y, 4000.0f);
  EXPECT_TRUE(copy.IsEnabled());
  EXPECT_FLOAT_EQ(copy.GetWorth(), 7.0f);
  EXPECT_EQ(copy.GetResolveValue(), 300);
  EXPECT_FLOAT_EQ(copy.GetMinDurationBetweenEventsOffset(), 12.0f);
  EXPECT_EQ(copy.GetHiddenStarts(), 1);
  EXPECT_EQ(copy.GetPlacedStarts(), 1);
  EXPECT_TRUE(copy.IsActive());
  EXPECT_EQ(copy.GetEventId(), kind.GetEventId());
  EXPECT_FLOAT_EQ(copy.GetCountdown(), 3.5f);
  EXPECT_TRUE(copy.HasHiddenWorth());
  EXPECT_FLOAT_EQ(copy.GetAverageFrequency(), 0.0f) << "a stand-in is never drawn";

  // Every cut of the record fails and leaves the event as it was.
  const std::string bytes = testsupport::ReadBytes(file);
  const std::string cutFile = File("cut.sav");
  // The lengths run from an empty file to one that lacks just its last byte, so a cut near the end
  // has to be noticed as well.
  for (size_t length : {size_t{0}, size_t{3}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    testsupport::WriteBytes(cutFile, bytes.substr(0, length));
    EFPPendingKind cut("EFPCut");
    EXPECT_FALSE(Load(cut, cutFile)) << length;
    EXPECT_EQ(cut.GetTypeName(), BLWString(u"EFPCut")) << length;
  }

  // A text beyond the cap and a countdown that is not a number are refused.
  const std::string longFile = File("long.sav");
  // One character over the cap. The cap applies to loading, not to saving: the save below
  // succeeds.
  EFPPendingKind longName(std::string(EFreeplayEvent::kMaxRecordString + 1, 'x').c_str());
  ASSERT_TRUE(Save(longName, longFile));
  EFPPendingKind refused("EFPRefused");
  EXPECT_FALSE(Load(refused, longFile));
  EXPECT_EQ(refused.GetTypeName(), BLWString(u"EFPRefused"));
  const std::string nanFile = File("nan.sav");
  EFPPendingKind nan("EFPNan");
  nan.SetCountdown(std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(Save(nan, nanFile));
  // Has the name of the saved event, so the refusal is due to the value and not to the name.
  EFPPendingKind nanCopy("EFPNan");
  EXPECT_FALSE(Load(nanCopy, nanFile));
  // The countdown keeps its idle value; the NaN from the file does not get into the event.
  EXPECT_EQ(nanCopy.GetCountdown(), -1.0f);
  EXPECT_TRUE(console.Printed("?EFreeplayEvent::SerializeFrom: EFPNan holds a value that is not finite"));
}

// ---------------------------------------------------------------------------------------------
// Roster

TEST_F(FreeplayEventBase, TheRosterHoldsEveryKindOnceInOrderAndTheTutorialOutsideIt) {
  // A failed ASSERT inside leaves the lambda, not the test, so the lines after a call still run.
  // The label tells which call failed.
  auto check = [&](const char* when) {
    ASSERT_EQ(controller->GetEventCount(), fpevents::kRosterSize) << when;
    std::set<std::string> names;
    for (int32_t i = 0; i < fpevents::kRosterSize; ++i) {
      const EFreeplayEvent* event = controller->GetEvent(i);
      ASSERT_NE(event, nullptr) << when << i;
      EXPECT_TRUE(event->HasTypeName(fpevents::kRoster[i])) << when << i;
      EXPECT_FALSE(event->HasTypeName(fpevents::kTrainingKind)) << when << i;
      EXPECT_FALSE(event->IsEnabled()) << "no file named it yet";
      names.insert(event->GetTypeName().ToNarrow().GetText());
    }
    // The set drops repeated names, so its size equals the roster's only if no name occurs twice.
    EXPECT_EQ(names.size(), static_cast<size_t>(fpevents::kRosterSize)) << "each kind once";
    EXPECT_EQ(controller->GetEvent(fpevents::kRosterSize), nullptr);
    // The training event cannot be looked up by its type, only through GetTrainingEvent and its
    // reference. That is why the loop below leaves it out of the comparison with FindEventByType.
    EXPECT_EQ(controller->FindEventByType(fpevents::kTrainingKind), nullptr) << when;
    ASSERT_NE(controller->GetTrainingEvent(), nullptr) << when;
    EXPECT_TRUE(controller->GetTrainingEvent()->HasTypeName(fpevents::kTrainingKind));
    for (int32_t ref = 0; ref < fpevents::kRefCount; ++ref) {
      const EFreeplayEvent* event = controller->GetEventRef(ref);
      ASSERT_NE(event, nullptr) << when << fpevents::kRefNames[ref];
      EXPECT_TRUE(event->HasTypeName(fpevents::kRefNames[ref]));
      if (ref != fpevents::kRefTraining) {
        EXPECT_EQ(controller->FindEventByType(fpevents::kRefNames[ref]), event);
      }
    }
  };
  EXPECT_EQ(fpevents::kRefCount, 49);
  // The check compares the slots with the roster itself and would not notice a reordered roster.
  // These two names pin fixed places in it.
  EXPECT_TRUE(controller->GetEvent(0)->HasTypeName("EFPEventCigarette"));
  EXPECT_TRUE(controller->GetEvent(88)->HasTypeName("EFPChristmastreeBurn"));
  check("made");
  // A second call has to replace the events. If it appended them, the count would be twice the
  // roster's size.
  controller->CreateEvents();
  check("made again");
  EXPECT_EQ(controller->GetEventRef(fpevents::kRefCount), nullptr);

  // A multiplayer client holds no event objects and no references.
  game->SetSessionKindValue(session_kind::kClientMatch);
  // The session kind is read when the events are made, so the change shows only after this call,
  // which also drops the events made before.
  controller->CreateEvents();
  EXPECT_EQ(controller->GetEventCount(), 0);
  EXPECT_EQ(controller->GetTrainingEvent(), nullptr);
  for (int32_t ref = 0; ref < fpevents::kRefCount; ++ref) EXPECT_EQ(controller->GetEventRef(ref), nullptr);
}

// A kind that counts its updates, made under the roster name it is given.
class FbCountingKind final : public EFreeplayEvent {
 public:
  explicit FbCountingKind(const char* typeName) : EFreeplayEvent(typeName) {}
  float GetAverageFrequency() const override { return 0.0f; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    // Such an event never starts, so its updates show that the controller also ticks idle events.
    return 0;
  }
  void Update() override { ++updates; }
  int updates = 0;
};

// One maker serves several slots, because it passes on the name it is given.
std::unique_ptr<EFreeplayEvent> FbMakeCounting(const char* typeName) {
  return std::make_unique<FbCountingKind>(typeName);
}

TEST_F(FreeplayEventBase, EnteredMakersFillTheirSlotsAndTheTrainingTickUpdatesTheCarAccident) {
  EXPECT_FALSE(fpevents::SetEventMaker("EFPCarAccident", &FbMakeCounting)) << "no roster name";
  EXPECT_FALSE(fpevents::SetEventMaker(nullptr, &FbMakeCounting));
  ASSERT_TRUE(fpevents::SetEventMaker("EFPEventCarAccident", &FbMakeCounting));
  ASSERT_TRUE(fpevents::SetEventMaker(fpevents::kTrainingKind, &FbMakeCounting));
  // Makers take effect when the events are made; entering one does not change a slot that is
  // already filled.
  controller->CreateEvents();
  // The makers outlive the fixture, so they are taken out at once, before an assertion can end the
  // test. The events just made stay in their slots.
  ASSERT_TRUE(fpevents::SetEventMaker("EFPEventCarAccident", nullptr));
  ASSERT_TRUE(fpevents::SetEventMaker(fpevents::kTrainingKind, nullptr));
  // The cast gives null if the slot was filled by anything but the entered maker.
  auto* accident = dynamic_cast<FbCountingKind*>(controller->GetEventRef(fpevents::kRefCarAccident));
  auto* training = dynamic_cast<FbCountingKind*>(controller->GetTrainingEvent());
  ASSERT_NE(accident, nullptr);
  ASSERT_NE(training, nullptr);
  EXPECT_EQ(controller->GetEvent(18), accident) << "in its roster place, under the roster's name";
  EXPECT_TRUE(accident->HasTypeName("EFPEventCarAccident"));
  controller->Tick();
  EXPECT_EQ(accident->updates, 1) << "the roster's tick";
  controller->SetTrainingMode(true);
  controller->Tick();
  // One update after two ticks: the first tick, with the training mode off, left the training
  // event alone.
  EXPECT_EQ(training->updates, 1);
  EXPECT_EQ(accident->updates, 2) << "the training tick updates the car accident too";
  controller->CreateEvents();
  EXPECT_EQ(dynamic_cast<FbCountingKind*>(controller->GetEvent(18)), nullptr) << "the stand-in is back";
}

TEST_F(FreeplayEventBase, StandInRecordsRoundTripInRosterOrder) {
  const std::string file = File("roster.sav");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    for (int32_t i = 0; i < controller->GetEventCount(); ++i) {
      // Each slot gets its own index as countdown, so a record read into the wrong slot would
      // show: slot 5 has to come back with 5.
      controller->GetEvent(i)->SetCountdown(static_cast<float>(i));
      ASSERT_TRUE(controller->GetEvent(i)->SerializeTo(out));
    }
    ASSERT_TRUE(out.Close());
  }
  // Fresh events, so that the countdowns checked below can only come from the file.
  controller->CreateEvents();
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  for (int32_t i = 0; i < controller->GetEventCount(); ++i) {
    EFreeplayEvent* event = controller->GetEvent(i);
    // The records stand one after another without an index, so they have to be read in the order
    // they were written.
    ASSERT_TRUE(event->SerializeFrom(in)) << i;
    EXPECT_TRUE(event->HasTypeName(fpevents::kRoster[i]));
    EXPECT_FLOAT_EQ(event->GetCountdown(), static_cast<float>(i));
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    // A stand-in never starts (a built kind may: the earthquake always does).
    if (dynamic_cast<EFPPendingKind*>(event) != nullptr) {
      EXPECT_EQ(event->Trigger(place, object, false), 0);
    }
  }
  // Nothing is left over, so taken together the kinds read as many bytes as they wrote.
  EXPECT_EQ(in.GetBytesLeft(), 0);
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

TEST(FreeplayEventHelpers, DrawInRangeNeverDividesByZeroAndStaysInItsSpan) {
  struct Row {
    int32_t min, max;
    bool inclusive;
    int32_t low, high;
  };
  // A range whose end is not above its start yields the start, as 9 to 3 gives 9. An exclusive
  // range leaves out its end: 10 to 20 gives 10 to 19, and 0 to 1 gives just 0. The last row has
  // 2^32 values, a span that does not fit in 32 bits.
  const Row rows[] = {
      {5, 5, false, 5, 5},   {5, 5, true, 5, 5},     {9, 3, false, 9, 9},   {9, 3, true, 9, 9},
      {0, 1, false, 0, 0},   {0, 1, true, 0, 1},     {-4, 4, true, -4, 4},  {10, 20, false, 10, 19},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), true,
       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
  };
  BLSeedRand15(7);
  for (const Row& row : rows) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
      const int32_t value = fpevents::DrawInRange(row.min, row.max, row.inclusive);
      EXPECT_GE(value, row.low) << row.min << ".." << row.max;
      EXPECT_LE(value, row.high) << row.min << ".." << row.max;
      seen.insert(value);
    }
    // Counted in 64 bits, since the full range has 4294967296 values. Ranges of up to ten values
    // must show every one of them in the 200 draws; for larger ones the bounds are enough.
    const int64_t values = static_cast<int64_t>(row.high) - row.low + 1;
    if (values <= 10) {
      EXPECT_EQ(static_cast<int64_t>(seen.size()), values) << row.min << ".." << row.max;
    }
  }
  testsupport::RecordingConsole console;
  BLSetConsole(&console);
  // Equal bounds are a valid range. Only an upper bound below the lower one is refused, with the
  // one warning counted below.
  EXPECT_TRUE(fpevents::CheckRange(BLWString(u"EFPTestKind"), "MinTime", "MaxTime", 3.0f, 3.0f));
  EXPECT_FALSE(fpevents::CheckRange(BLWString(u"EFPTestKind"), "MinTime", "MaxTime", 3.0f, 2.0f));
  EXPECT_EQ(console.Count("?EFPTestKind: MaxTime below MinTime"), 1);
  // The console is a local of this test, so the global pointer must be cleared before it goes out
  // of scope.
  BLSetConsole(nullptr);
  // A metre is 50 units.
  EXPECT_FLOAT_EQ(fpevents::MetersToUnits(5.0f), 250.0f);
}

TEST(FreeplayEventHelpers, NameNumbersAreDecimalAndNumbersOutsideTheSlotsAreRefused) {
  struct Row {
    const char16_t* name;
    bool read;
    int32_t number;
  };
  // The digits are read from the fifth character on, after "ccar". "08" is 8 and not a bad octal
  // number. A sign, a blank, a trailing letter, no digits at all, a number too large for an int32
  // and a name shorter than the prefix are refused, and the output keeps its -1.
  const Row rows[] = {
      {u"ccar08", true, 8},         {u"ccar10", true, 10},     {u"ccar0", true, 0},
      {u"ccarx", false, -1},        {u"ccar", false, -1},      {u"ccar1x", false, -1},
      {u"ccar-1", false, -1},       {u"ccar 1", false, -1},    {u"ccar99999999999", false, -1},
      {u"car", false, -1},
  };
  for (const Row& row : rows) {
    int32_t number = -1;
    EXPECT_EQ(fpevents::ReadNameNumber(BLWString(row.name), 4, number), row.read) << BLWString(row.name).ToNarrow().GetText();
    EXPECT_EQ(number, row.number) << BLWString(row.name).ToNarrow().GetText();
  }
  testsupport::RecordingConsole console;
  BLSetConsole(&console);
  // The last two arguments are the lowest and the highest slot, and both belong to the range: 1
  // and 3 pass, 0 and 4 do not.
  EXPECT_TRUE(fpevents::IsSlotNumber(BLWString(u"EFPTestKind"), BLWString(u"ccar1"), 1, 1, 3));
  EXPECT_TRUE(fpevents::IsSlotNumber(BLWString(u"EFPTestKind"), BLWString(u"ccar3"), 3, 1, 3));
  EXPECT_FALSE(fpevents::IsSlotNumber(BLWString(u"EFPTestKind"), BLWString(u"ccar4"), 4, 1, 3));
  EXPECT_FALSE(fpevents::IsSlotNumber(BLWString(u"EFPTestKind"), BLWString(u"ccar0"), 0, 1, 3));
  EXPECT_TRUE(console.Printed("?EFPTestKind: ccar4 names no slot"));
  BLSetConsole(nullptr);
}

TEST_F(FreeplayEventBase, TheReservoirChoiceWalksTheRegistryAndRemoveBodyQueuesTheDeletion) {
  StartRouteFinder();
  std::vector<EPerson*> persons;
  // Even indices become civilians and odd ones gangsters, which makes three of each.
  for (int i = 0; i < 6; ++i) persons.push_back(Person(i % 2 == 0 ? PRT_CIVILIAN : PRT_GANGSTER, 100.0f * i, 0));
  // The cast holds because the registry walked here is the scene's list of persons.
  auto civilian = [](Actor& actor) { return static_cast<EPerson&>(actor).GetRoleType() == PRT_CIVILIAN; };
  std::set<Actor*> chosen;
  BLSeedRand15(3);
  // Enough draws for each of the three civilians to turn up. The fixed seed makes the outcome the
  // same in every run.
  for (int i = 0; i < 200; ++i) {
    Actor* actor = fpevents::ChooseInRegistry(scene->mPersons, civilian);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(static_cast<EPerson*>(actor)->GetRoleType(), PRT_CIVILIAN);
    chosen.insert(actor);
  }
  EXPECT_EQ(chosen.size(), 3u) << "every accepted candidate can be chosen";
  // The first candidate is always taken (rand % 1 is 0); none accepted gives none.
  EXPECT_EQ(fpevents::ChooseInRegistry(scene->mPersons, [](Actor&) { return false; }), nullptr);

  // The deletion is queued as an action and not carried out here, so the person can still be read
  // on the lines below.
  EXPECT_TRUE(fpevents::RemoveBody(*persons[0]));
  const EAction* head = persons[0]->GetActionList().GetCurrent();
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->GetName(), "EActionDeleteOwner");
  EXPECT_EQ(persons[0]->GetActionList().GetCount(), 1) << "it replaces what the body did";
}

}  // namespace
