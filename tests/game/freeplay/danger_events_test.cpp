// The persons-in-danger kinds on scenes built in code under the freeplay controller: the quake's
// draws, its observer and its end checks in their order; the drowning and track suicides' choice
// of person and path; the window's marker, house and prototype tests; the missing person's
// placement, its found-dead hand-over to the homicide; the homicide's own rules; the records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action_list.h"
#include "game/actions/police_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/commands/person_handle.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs each test against a real scene, game, route finder and freeplay controller, with a stepped
// host and a recording console in place of the program's own. A test gets a kind from the
// controller through Add, or makes one on its own, then starts it with Trigger or puts it straight
// into the running state with MarkActive. From there it moves time by calling UpdateObservers or
// Update by hand. Persons, paths, spots and fires are written directly into the scene, so a case
// is fixed by a few fields. Results are read back from the kind, its observer, the person and the
// controller's last end or score.
class DangerEvents : public ::testing::Test {
 protected:
  // The console and the host are set before anything else is built, and the scene exists before
  // its boundary points are added. The router world comes before the route finder, and TearDown
  // drops these two in the opposite order.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    VirtualObject::RegisterClass();
    fpevents::RegisterDangerObservers();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    // No later call hands this pointer to the kinds, so creating the controller must itself make
    // it the running one. If that failed, the tests would be checking a controller the kinds don't
    // see.
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The placement area: -4000..4000 on x and y.
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    router = std::make_unique<fptest::BoxRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
  }
  // The game goes before the scene and the finder before its router world. The host and the
  // console are members of the fixture, so the global pointers to them are cleared here, before
  // the members die.
  void TearDown() override {
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    // The observer creators are kept outside the fixture and SetUp registers them again for the
    // next test. These are the same six type numbers that the group test loads; a new observer
    // type in the group needs its number in both lists.
    for (const int32_t type : {1, 8, 15, 16, 25, 26}) RegisterFreeplayObserverCreator(type, nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // The controller's own object of the kind: its roster makes the kinds through their groups.
  template <class Kind>
  Kind* Add() {
    // The probe is made only to ask the kind for its type name; the object returned is the
    // controller's, so a test must not delete it. Init runs here, before the test has added its
    // markers, which is why the tests with named markers or templates call Init a second time.
    const Kind probe;
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    EXPECT_NE(kind, nullptr) << "the roster makes the kind";
    if (kind != nullptr) kind->Init();
    return kind;
  }
  // The position is written straight into the field, with z at 0. A test that needs a person on
  // raised ground or upstairs sets both mHeightOffset and mPosition.z afterwards.
  EPerson* AddPerson(float x, float y, int32_t role = PRT_CIVILIAN) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(role, true);
    person->mPosition = {x, y, 0.0f};
    return person;
  }
  // The path gets its points and its name before it enters the scene. The name matters, since the
  // kinds choose among paths by it: "drowning1" for one, "path_suicide_track1" for the other.
  EPath* AddPath(const char16_t* name, std::initializer_list<eng::Vec3> points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p, false);
    path->SetPoints(line);
    path->SetName(BLWString(name));
    scene->AddActor(path, false);
    return path;
  }
  // Makes a square of 100 units a side with (x, y) in its middle: a spot at (1000, 1000) spans 950
  // to 1050 on both axes, so its centre is the place a test expects back.
  VirtualObject* AddSpot(const char16_t* name, float x, float y) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLWString(name));
    zone->mPolygon->AddPoint(x - 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y + 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x - 50.0f, y + 50.0f, 0.0f, false);
    return zone;
  }
  // The tag ties the fire to an event by number; -1 ties it to none. An energy of 0 with burning
  // off is how the quake test builds a burnt-down house.
  EFireObject* AddFire(int32_t tag, float energy, bool burning) {
    auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene->AddActor(fire, true);
    // The fire is listed by hand only when adding the actor has not done it already, so it can't
    // stand in the active list twice and be counted double.
    if (!fire->mListed) {
      scene->AddActiveFireObject(fire);
      fire->mListed = true;
    }
    fire->mEventId = tag;
    fire->mEnergy = energy;
    fire->mBurning = burning;
    return fire;
  }
  // The temporary folder and the local file device are made at the first call and then shared by
  // the test's later files. TearDown removes the folder only if one was made.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpdanger");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  static bool Save(EFreeplayEvent& event, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The version has to be set before SerializeTo, because it belongs to the archive and the
    // event writes into that archive.
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool saved = event.SerializeTo(out);
    // Close stands first in the condition so that it runs even when saving failed; the other way
    // round, a failed save would skip it.
    return out.Close() && saved;
  }
  // Read as a savegame of `version` (the kinds' own fields are read from 300 on).
  static bool Load(EFreeplayEvent& event, const std::string& file, int32_t version = fpevents::kKindRecordsVersion) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    // Setting the version between opening and reading is what lets a test read the same file as an
    // older savegame.
    in.SetVersion(version);
    return event.SerializeFrom(in);
  }
  // The returned element lives inside its document, so the document is kept in the fixture until
  // the test ends. The vector holds pointers, so growing it does not move documents that earlier
  // references point into.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<fptest::BoxRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  EFreeplay* controller = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// The group

TEST_F(DangerEvents, TheGroupMakesItsSixKindsAndNoOther) {
  for (const char* name : {"EFPEarthquake", "EFPEventSuicideDrowning", "EFPEventSuicideTrack", "EFPEventSuicideWindow",
                           "EFPMissingPerson", "EFPHomicide"}) {
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeDangerKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(kind->HasTypeName(name));
  }
  // A name outside the group and a null name both give null instead of a default kind, so a caller
  // can go on to ask another group.
  EXPECT_EQ(fpevents::MakeDangerKind("EFPRowdy"), nullptr);
  EXPECT_EQ(fpevents::MakeDangerKind(nullptr), nullptr);
  // The observers load by their type numbers.
  for (const int32_t type : {1, 8, 15, 16, 25, 26}) {
    // The caller owns the observer made for loading, hence the unique_ptr around the raw result.
    std::unique_ptr<EFreeplayObserver> observer(CreateFreeplayObserverForLoad(type));
    ASSERT_NE(observer, nullptr) << type;
    EXPECT_EQ(observer->GetType(), type);
  }
}

TEST_F(DangerEvents, TheKindsReadTheirKeysAndFailWithoutTheMandatoryOnes) {
  // These three keys are put in front of each kind's own ones, so a failed read below comes from a
  // missing key of the kind itself and not from the shared part.
  const char16_t* common = u"<Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"30\"/>";
  auto read = [&](EFreeplayEvent& kind, const std::u16string& own) {
    const std::u16string text = u"<e>" + std::u16string(common) + own + u"</e>";
    return kind.LoadParameters(Parse(text.c_str()), true);
  };
  EFPEventSuicideTrack track;
  EXPECT_FALSE(read(track, u"<ChanceChangeMind value=\"30\"/>")) << "\"MaxDistance\" is mandatory";
  ASSERT_TRUE(read(track, u"<MaxDistance value=\"1\"/><ChanceChangeMind value=\"30\"/>"));
  // One metre is 50 units: 1 becomes 50 here, and the drowning's 40 becomes 2000 below.
  EXPECT_FLOAT_EQ(track.mMaxDistance, 50.0f) << "metres to units";
  EXPECT_FLOAT_EQ(track.mChanceChangeMind, 30.0f);
  EFPEventSuicideDrowning drowning;
  EXPECT_FALSE(read(drowning, u""));
  ASSERT_TRUE(read(drowning, u"<MaxDistance value=\"40\"/>"));
  EXPECT_FLOAT_EQ(drowning.mMaxDistance, 2000.0f);
  EFPEventSuicideWindow window;
  // Only "WaitingTimeIncrease" is left out here; the next read adds just that key and succeeds.
  EXPECT_FALSE(read(window, u"<ChanceChangeMind value=\"30\"/><WaitingTime value=\"60\"/>"));
  ASSERT_TRUE(
      read(window, u"<ChanceChangeMind value=\"30\"/><WaitingTime value=\"60\"/><WaitingTimeIncrease value=\"90\"/>"));
  EXPECT_FLOAT_EQ(window.mWaitingTime, 60.0f);
  EXPECT_FLOAT_EQ(window.mWaitingTimeIncrease, 90.0f);
  EFPEarthquake quake;
  // The read fails for want of the quake's other keys, yet the value it did find is kept, as the
  // next line shows. A failed LoadParameters therefore does not put the kind back to its earlier
  // state.
  EXPECT_FALSE(read(quake, u"<AverageNumberOfBurningHouses value=\"4\"/>"));
  EXPECT_FLOAT_EQ(quake.mAverageNumberOfBurningHouses, 4.0f);
  EFPHomicide homicide;
  // The shared keys carry "Enabled" as 1, so the next check proves that the homicide overrides the
  // key instead of merely lacking it.
  EXPECT_TRUE(read(homicide, u"<AttractorRadius value=\"700\"/>"));
  EXPECT_FALSE(homicide.IsEnabled()) << "never drawn, whatever \"Enabled\" says";
  EXPECT_FLOAT_EQ(homicide.mAttractorRadius, 700.0f);
  EFPMissingPerson missing;
  const std::u16string text = u"<e>" + std::u16string(common) +
                              u"<SupervisorStart value=\"SV_MISSING_\"/><InjureFactor value=\"0.25\"/></e>";
  ASSERT_TRUE(missing.LoadParameters(Parse(text.c_str()), true));
  EXPECT_FLOAT_EQ(missing.mInjureFactor, 0.25f);
  // Before any Trigger the start name is the bare prefix; the number of the chosen template is
  // added to it only when a run begins.
  EXPECT_EQ(missing.GetSupervisorStart(), BLWString(u"SV_MISSING_"));
}

// ---------------------------------------------------------------------------------------------
// Earthquake

TEST_F(DangerEvents, TheQuakeDrawsAroundItsAveragesAndHandsItsObserverTheAreasCentre) {
  std::set<int32_t> houses;
  BLSeedRand15(5);
  // The spread is a quarter of the average to either side: 3 gives 0.75 * 3 = 2.25 up to 1.25 * 3
  // = 3.75, and cutting the fraction leaves 2 or 3, never 4. With 400 draws from a fixed seed both
  // values turn up on every run.
  for (int draw = 0; draw < 400; ++draw) houses.insert(EFPEarthquake::DrawAroundAverage(3.0f));
  EXPECT_EQ(houses, (std::set<int32_t>{2, 3})) << "2.25 to just under 3.75, truncated";

  auto* quake = Add<EFPEarthquake>();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(quake->Trigger(place, object, false), 1);
  EXPECT_TRUE(quake->IsHiddenStartPending());
  EXPECT_FALSE(quake->IsActive()) << "hidden until its observer announces it";
  // The event number must exist before the event is active, because the observer tags its victims
  // during the shake, ahead of the announcement.
  EXPECT_GE(quake->GetEventId(), 0) << "the number is taken for the tags";
  auto* observer = dynamic_cast<EFPObserverEarthquake*>(controller->GetObservers().FindByType(8));
  ASSERT_NE(observer, nullptr);
  // End time less elapsed time is what remains of the shake, here its full length since no tick
  // has run yet.
  EXPECT_FLOAT_EQ(observer->GetEndTime() - observer->GetElapsed(), 5.0f);
  EXPECT_GE(observer->GetFiresLeft(), 2);
  EXPECT_LE(observer->GetFiresLeft(), 3);
  // The bounds follow the same draw as above: 6 to 9 fits an average of 8, which gives 6 to just
  // under 10 before the fraction is cut. No parameters were loaded, so the kind's own starting
  // values are in use.
  EXPECT_GE(observer->GetInjuriesLeft(), 6);
  EXPECT_LE(observer->GetInjuriesLeft(), 9);
  // The boundary runs from -5000 to 5000 on both axes, so its centre is the origin.
  EXPECT_FLOAT_EQ(observer->GetEpicentre().x, 0.0f);
  EXPECT_FLOAT_EQ(observer->GetEpicentre().y, 0.0f);
}

TEST_F(DangerEvents, TheQuakeObserverInjuresTaggedCiviliansOverTheShakeAndThenAnnounces) {
  auto* quake = Add<EFPEarthquake>();
  // An average of 2 draws from 1.5 to just under 2.5, thus 1 or 2 injuries, which is why the test
  // asks for at least one below. The zero for houses keeps fires out of this run.
  quake->mAverageNumberOfInjuredPersons = 2.0f;
  quake->mAverageNumberOfBurningHouses = 0.0f;
  std::vector<EPerson*> persons;
  for (int i = 0; i < 6; ++i) persons.push_back(AddPerson(100.0f * i, 0.0f));
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(quake->Trigger(place, object, false), 1);
  int ticks = 0;
  // The cap on ticks turns an observer that never finishes into a failed check after the loop,
  // instead of a test that hangs.
  while (controller->HasObserverOfType(8) && ticks < 10000) {
    controller->UpdateObservers();
    ++ticks;
  }
  EXPECT_FALSE(controller->HasObserverOfType(8));
  EXPECT_TRUE(quake->IsActive()) << "announced at the end of the shake";
  int injured = 0;
  for (EPerson* person : persons) {
    if (person->GetInjuryState() > 0) {
      ++injured;
      // The tag on the person is the event's number; the controller's count below finds the
      // injured by it, so the two totals must agree.
      EXPECT_EQ(person->mEventType, quake->GetEventId());
    }
  }
  EXPECT_GE(injured, 1);
  EXPECT_EQ(controller->CountInjuredPersons(quake->GetEventId()), injured);
}

TEST_F(DangerEvents, TheQuakeLooksAtTheDeadThenTheFiresThenTheInjured) {
  auto* quake = Add<EFPEarthquake>();
  // MarkActive starts the event without Trigger, so there is no observer and no random draw, and
  // the scene holds just the victims placed here. It also gives the event its number, so the tag
  // is read after it.
  quake->MarkActive();
  const int32_t tag = quake->GetEventId();
  EPerson* dead = AddPerson(0, 0);
  dead->mEventType = tag;
  // In these tests an injury state of 3 stands for a dead person and 1 for an injured one; 0 is
  // unhurt.
  dead->mInjuryState = 3;
  EPerson* hurt = AddPerson(100, 0);
  hurt->mEventType = tag;
  hurt->mInjuryState = 1;
  quake->Update();
  EXPECT_FLOAT_EQ(quake->GetCountdown(), fpevents::DeadBodyCountdown());
  // The dead are taken away in time: the countdown goes back and the quake goes on.
  scene->RemoveActor(dead);
  quake->Update();
  // A countdown of -1 means that none is running.
  EXPECT_FLOAT_EQ(quake->GetCountdown(), -1.0f);
  EXPECT_TRUE(quake->IsActive()) << "an injured person of it is still there";
  // A burnt-down house decides before the injured count: lost, though one is still injured.
  AddFire(tag, 0.0f, false);
  // The statistics are brought up to date by hand so that the new fire is counted before the
  // quake's Update looks at the state of its houses.
  controller->ForceStatistics();
  controller->UpdateStatistics();
  quake->Update();
  EXPECT_FALSE(quake->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*quake).success);

  // A second run: no fires, the last injured taken away: solved.
  auto* second = quake;
  // The same object runs again with the first run's injured person and burnt-down fire still in
  // the scene. They must not count for the new run: the old fire would lose it at once, and the
  // old injured person would keep it from ending.
  second->MarkActive();
  EPerson* other = AddPerson(200, 0);
  other->mEventType = second->GetEventId();
  other->mInjuryState = 1;
  second->Update();
  EXPECT_TRUE(second->IsActive());
  scene->RemoveActor(other);
  second->Update();
  EXPECT_FALSE(second->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*second).success);
}

// ---------------------------------------------------------------------------------------------
// Drowning and track

TEST_F(DangerEvents, TheSuicidesTakeACivilianOnlyWithinReachOfTheirPath) {
  // The distances lie on both sides of each kind's reach: 40 and 60 around 50 units for the track,
  // 1900 and 2100 around 2000 for the drowning.
  struct Case {
    const char* what;
    bool track;
    float distance;
    int32_t result;
  };
  const Case cases[] = {{"track 60 units away", true, 60.0f, 0},
                        {"track 40 units away", true, 40.0f, 1},
                        {"drowning path beyond MaxDistance", false, 2100.0f, 0},
                        {"drowning path within MaxDistance", false, 1900.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new scene, so a person or path left by the case before can't be chosen. The
    // boundary belongs to the scene and has to be added again.
    scene = std::make_unique<EScene>(false);
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, 5000, 0}, eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    EPerson* person = AddPerson(0.0f, 0.0f);
    // The path runs parallel to the x axis, so its nearest point to the person at the origin is
    // exactly the case's distance away. At 40 units the end nodes are still about 502 away, beyond
    // the 50 allowed, so the expected success shows that the reach is measured to the line and not
    // to its nodes.
    AddPath(c.track ? u"path_suicide_track1" : u"drowning1", {{-500, c.distance, 0}, {500, c.distance, 0}});
    // The two kinds keep their person in differently named fields, so a pointer to the event and
    // one to the identifier let the checks below serve both.
    EFreeplayEvent* kind = nullptr;
    int32_t* victim = nullptr;
    std::unique_ptr<EFPEventSuicideTrack> track;
    std::unique_ptr<EFPEventSuicideDrowning> drowning;
    if (c.track) {
      track = std::make_unique<EFPEventSuicideTrack>();
      track->mMaxDistance = 50.0f;  // the shipped 1 m
      kind = track.get();
      victim = &track->mVictimId;
    } else {
      drowning = std::make_unique<EFPEventSuicideDrowning>();
      drowning->mMaxDistance = 2000.0f;
      kind = drowning.get();
      victim = &drowning->mPersonId;
    }
    kind->Init();
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    EXPECT_EQ(kind->Trigger(place, object, false), c.result);
    EXPECT_FLOAT_EQ(place.x, 0.0f) << "the place is the person's, written in any case";
    if (c.result == 0) {
      // An attempt that finds no path must leave no identifier behind, or the event would seem to
      // follow a person it never took.
      EXPECT_EQ(*victim, -1);
      EXPECT_EQ(person->GetObserverType(), -1) << "the person is left as it was";
      EXPECT_FALSE(person->HasActions());
      continue;
    }
    EXPECT_EQ(*victim, person->GetId());
    EXPECT_TRUE(kind->IsHiddenStartPending());
    EXPECT_FALSE(kind->IsActive());
    // The observer type on the person marks it as taken: 15 for the track, 1 for the drowning.
    EXPECT_EQ(person->GetObserverType(), c.track ? 15 : 1);
    EXPECT_EQ(person->mEventType, -1) << "no tag";
    // The observers live in the controller, which goes on into the next case, while the scene and
    // the kind they refer to are replaced. They are dropped before that happens.
    controller->GetObservers().Clear();
  }
}

TEST_F(DangerEvents, ASuicideBodyCarriedAwayInTimeSolvesAndOneLeftLyingLoses) {
  auto* drowning = Add<EFPEventSuicideDrowning>();
  EPerson* person = AddPerson(0, 0);
  drowning->mPersonId = person->GetId();
  drowning->MarkActive();
  person->mInjuryState = 3;
  // The first Update notices the death and starts the countdown; only then does removing the body
  // count as carrying it away in time.
  drowning->Update();
  EXPECT_FLOAT_EQ(drowning->GetCountdown(), fpevents::DeadBodyCountdown());
  scene->RemoveActor(person);
  drowning->Update();
  EXPECT_FALSE(drowning->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*drowning).success);
  // The identifier is cleared at either end, won or lost, so the next run does not begin with the
  // old person.
  EXPECT_EQ(drowning->mPersonId, -1);

  auto* track = Add<EFPEventSuicideTrack>();
  EPerson* lying = AddPerson(0, 0);
  track->mVictimId = lying->GetId();
  track->MarkActive();
  lying->mInjuryState = 3;
  track->Update();
  // The order matters: the Update before this line starts the countdown, setting it to zero stands
  // in for the waiting, and the next Update sees it run out with the body still there.
  track->SetCountdown(0.0f);
  track->Update();
  EXPECT_FALSE(track->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*track).success);
  EXPECT_EQ(track->mVictimId, -1);
}

TEST_F(DangerEvents, TheTrackPersonLiesDownAtTheEndOfItsPathAndTheEventIsAnnounced) {
  auto* track = Add<EFPEventSuicideTrack>();
  EPerson* person = AddPerson(0, 0);
  EPath* path = AddPath(u"path_suicide_track1", {{0, 10, 0}, {0, 300, 0}});
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(track->Trigger(place, object, false), 1);
  // A play finds the walking person, which carries no tag, by the kind that follows it.
  EXPECT_EQ(FreeplayPlayFindTagged({"person", "of", "EFPEventSuicideTrack"}), person);
  EXPECT_EQ(FreeplayPlayFindTagged({"victim", "of", "EFPEventSuicideTrack"}), nullptr);
  EXPECT_EQ(FreeplayPlayFindTagged({"person", "of", "EFPEventSuicideDrowning"}), nullptr);
  // The end of the path is reported directly, so the person need not be walked there tick by tick.
  // The report reaches the observer that Trigger gave to the controller.
  controller->GetObservers().OnPathEnd(path, person);
  EXPECT_TRUE(track->IsActive());
  EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER);
  // A single-node track path cannot be lain on.
  auto* single = AddPath(u"path_suicide_track2", {{0, 10, 0}});
  // This observer is made on its own and called directly, so the message can come only from the
  // path with one node and not from the controller's other observers.
  EFPObserverSuicideTrack observer(person->GetId());
  observer.OnPathEnd(single, person);
  bool told = false;
  for (const std::string& line : console.Lines()) told = told || line.find("?Freeplay: Track path has got only one node!") != std::string::npos;
  EXPECT_TRUE(told);
}

// An officer's negotiation reports the person it talked to by identifier; through the
// controller it reaches the lying person's observer, which gives up at a sure chance (the person
// gets up as a civilian and walks back) and lies on at none. A talk to someone else changes
// nothing.
TEST_F(DangerEvents, ANegotiationWithTheLyingTrackPersonTalksItDownOrNot) {
  // Chances of 100 and 0 make the outcome certain, so these cases need no random seed.
  struct Case {
    const char* name;
    bool atPerson;
    float chance;
    bool leaves;
  };
  const Case cases[] = {
      {"person, sure", true, 100.0f, true},
      {"person, never", true, 0.0f, false},
      {"bystander, sure", false, 100.0f, false},
  };
  auto* track = Add<EFPEventSuicideTrack>();
  EPath* path = AddPath(u"path_suicide_track1", {{0, 10, 0}, {0, 300, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* person = AddPerson(0, 0);
    EPerson* bystander = AddPerson(300, 0);
    EPerson* officer = AddPerson(0, 300, PRT_SQUAD);
    // The observer made below gets only the person's identifier. The chance has to come from the
    // controller's own kind, which is why the test sets it on the object returned by Add.
    track->mChanceChangeMind = c.chance;
    controller->AddObserver(new EFPObserverSuicideTrack(person->GetId()));
    controller->GetObservers().OnPathEnd(path, person);
    ASSERT_EQ(person->GetRoleType(), PRT_GANGSTER);
    EActionNegotiate talk;
    // The negotiation is set up but never run: Init stores whom it is aimed at, GetInfo passes
    // that on, and the controller is then told that the action ended.
    ASSERT_TRUE(talk.Init(officer, c.atPerson ? person : bystander));
    EActionInfo info;
    talk.GetInfo(info);
    controller->OnActionEnd(EActionNegotiate::kClassName, &info);
    // A second later it gets up and walks the track path back.
    const int ticks = static_cast<int>(1.1f / GetSceneGameSession().GetTickLength());
    // The time run is 1.1 seconds, a little over the one second needed, so rounding in the tick
    // count can't leave the person one tick short.
    for (int i = 0; i < ticks; ++i) controller->UpdateObservers();
    EXPECT_EQ(person->GetRoleType(), c.leaves ? PRT_CIVILIAN : PRT_GANGSTER);
    // Comparing against the expected flag also checks the other cases: a person who stays on the
    // track must not have been given the path back.
    EXPECT_EQ(person->mPath == path, c.leaves) << "on its way back";
    // The persons of earlier cases stay in the scene, but without their observers they no longer
    // react to the next case's report.
    controller->GetObservers().Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Window

TEST_F(DangerEvents, AWindowMarkerInABadHouseOrWithoutPrototypeGivesNothingAndStaysHidden) {
  auto* window = Add<EFPEventSuicideWindow>();
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  EPerson* marker = AddPerson(0, 0);
  marker->SetName(BLWString(u"Person_Suicide_Window"));
  marker->SetOpenHouse(house);
  // Add has already run Init, but the marker did not exist then. This second call finds it by its
  // name and hides it.
  window->Init();
  ASSERT_TRUE(EGenericObject::IsObjectHidden(*marker)) << "Init hides the markers";
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // The same three results are wanted whatever the reason for refusing: nothing triggered, the
  // marker still hidden and no victim recorded.
  const auto attempt = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(window->Trigger(place, object, false), 0);
    EXPECT_TRUE(EGenericObject::IsObjectHidden(*marker));
    EXPECT_EQ(window->mVictimId, -1);
  };
  // No prototype manager can give the jumper's prototype here.
  attempt("missing prototype");
  EXPECT_EQ(marker->GetOpenHouse(), house) << "a failed attempt leaves the marker in its house";
  house->mObjectState = 2;
  attempt("half-burned house");
  // The state goes back to 1 so that the half-burned house plays no part in the attempts that
  // follow; the fire list is cleared below for the same reason.
  house->mObjectState = 1;
  EFireObject* fire = AddFire(-1, 1.0f, true);
  fire->mActive = true;
  // The fire has to be in the house's own list to make it a burning house; being in the scene with
  // no event tag does not link the two.
  house->mFireObjects.push_back(fire);
  attempt("burning house");
  house->mFireObjects.clear();
  auto* blocker = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  blocker->SetPosition(0.0f, 0.0f, 0.0f);
  // The blocker stands exactly on the marker's position and is made known to the route finder as
  // well as to the scene, since the finder answers the collision question.
  finder->AddObject(blocker);
  attempt("blocked spot");
  marker->SetOpenHouse(nullptr);
  attempt("marker out of its house");
}

TEST_F(DangerEvents, TheWindowObserverCountsDownAndTheJumperDies) {
  auto* window = Add<EFPEventSuicideWindow>();
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  // Upstairs at its window: a person stands at its height offset.
  EPerson* person = AddPerson(0, 0);
  // The offset and z are set to the same height, as they are for a person standing there; both
  // must come down to the ground after the jump.
  person->mHeightOffset = 250.0f;
  person->mPosition.z = 250.0f;
  person->SetOpenHouse(house);
  window->mVictimId = person->GetId();
  window->MarkActive();
  // The observer is added directly with a waiting time of 1, so the test needs neither Trigger nor
  // a prototype for the jumper.
  controller->AddObserver(new EFPObserverSuicideWindow(person->GetId(), 1.0f));
  int ticks = 0;
  while (controller->HasObserverOfType(16) && ticks < 10000) {
    controller->UpdateObservers();
    ++ticks;
  }
  EXPECT_FALSE(controller->HasObserverOfType(16));
  EXPECT_GT(person->GetInjuryState(), 0) << "jumped";
  EXPECT_FLOAT_EQ(Person(person).GetLife(), EPerson::kDeadLife) << "killed";
  EXPECT_EQ(person->GetOpenHouse(), nullptr);
  // The person starts at the origin and lands 150 units out. Adding the two absolute values
  // accepts whichever side the window faces: (150, 0) and (0, -150) both give 150.
  EXPECT_NEAR(std::fabs(person->mPosition.x) + std::fabs(person->mPosition.y), 150.0f, 1.0f);
  // It fell to the ground below, not hanging in the air beside the window.
  const float ground = scene->mGrid.GetGroundHeight(eng::Vec3{person->mPosition.x, person->mPosition.y, 250.0f});
  // Without this the two checks below could pass for a person still hanging at window height, if
  // the ground there happened to be at 250.
  ASSERT_LT(ground, 250.0f);
  EXPECT_FLOAT_EQ(person->mPosition.z, ground);
  EXPECT_FLOAT_EQ(person->mHeightOffset, ground);
}

// A police officer's negotiation reports whom it talked to by identifier: aimed at the window
// person's house it talks the person down (sure at 100 %) or buys "WaitingTimeIncrease" (sure at
// 0 %); aimed at anyone else, the person itself included, it changes nothing and the person
// jumps in time.
TEST_F(DangerEvents, ANegotiationAtTheWindowTalksThePersonDownOrBuysTime) {
  // The chance and the bought time are set on this object for each case; the observers are given
  // only an identifier and a first waiting time.
  auto* window = Add<EFPEventSuicideWindow>();
  ASSERT_NE(window, nullptr);
  struct Case {
    // Leaving and jumping are separate results because the third case has neither: the person
    // stays at the window on bought time.
    const char* name;
    bool atHouse;
    bool atBystander;
    float chance;
    bool leaves;
    bool jumps;
  };
  const Case cases[] = {
      {"house, sure", true, false, 100.0f, true, false},
      {"person, not its house", false, false, 100.0f, false, true},
      {"house, never", true, false, 0.0f, false, false},
      {"bystander", false, true, 100.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
    EPerson* person = AddPerson(0, 0);
    person->SetOpenHouse(house);
    EPerson* bystander = AddPerson(300, 0);
    EPerson* officer = AddPerson(0, 300, PRT_SQUAD);
    window->mChanceChangeMind = c.chance;
    window->mWaitingTimeIncrease = 300.0f;
    // The first waiting time is 1 and a refusal adds 300, while the loop below runs for 60. A
    // person whose time was not extended has therefore jumped by then, and one whose time was
    // extended is still waiting.
    controller->AddObserver(new EFPObserverSuicideWindow(person->GetId(), 1.0f));
    EActionNegotiate talk;
    // The cast on the house gives the whole expression the common base type, since a house and a
    // person have no other common pointer type here.
    EGenericObject* target = c.atHouse ? static_cast<EGenericObject*>(house) : c.atBystander ? bystander : person;
    ASSERT_TRUE(talk.Init(officer, target));
    EActionInfo info;
    talk.GetInfo(info);
    controller->OnActionEnd(EActionNegotiate::kClassName, &info);
    // Checked before any tick runs: the person who is talked down gets the action that removes it
    // at once, as part of the report.
    EXPECT_EQ(person->HasAction("EActionDeleteOwner"), c.leaves) << "the person goes away";
    // Well past the first waiting time, short of the bought one.
    const int ticks = static_cast<int>(60.0f / GetSceneGameSession().GetTickLength());
    // The loop also stops when the observer is gone, which happens early in the cases where the
    // person jumps or leaves.
    for (int i = 0; i < ticks && controller->HasObserverOfType(16); ++i) controller->UpdateObservers();
    EXPECT_EQ(person->GetInjuryState() > 0, c.jumps) << "jumped";
    controller->GetObservers().Clear();
  }
}

// A turntable ladder's basket brings the window person down led by a firefighter, who lets it go
// at the bottom: once it is no longer led and stands in no house it is to be led away (a gangster
// of behaviour 5). Still led, or still in its house, it stays the civilian it was.
TEST_F(DangerEvents, TheWindowPersonLetGoAfterTheBasketRideIsToBeLedAway) {
  ASSERT_NE(Add<EFPEventSuicideWindow>(), nullptr);
  struct Case {
    const char* name;
    bool inHouse;
    bool linked;
    bool ledAway;
  };
  const Case cases[] = {
      {"let go outside", false, false, true},
      {"still in its house", true, false, false},
      {"still led", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
    EPerson* person = AddPerson(0, 0);
    if (c.inHouse) person->SetOpenHouse(house);
    person->mLinked = c.linked;
    // The waiting time of 100 plays no part, because no tick is run; what happens comes from the
    // report of the ended action alone.
    controller->AddObserver(new EFPObserverSuicideWindow(person->GetId(), 100.0f));
    EActionInfo info;
    // The person let go is passed in place 1 of the action's info, and the observer compares it
    // with the person it follows.
    info.SetObject(1, person);
    controller->OnActionEnd("EActionUnlinkPerson", &info);
    EXPECT_EQ(person->GetRoleType(), c.ledAway ? PRT_GANGSTER : PRT_CIVILIAN);
    if (c.ledAway && person->GetRole() != nullptr) {
      EXPECT_EQ(person->GetRole()->GetBehaviour(), 5);
    }
    controller->GetObservers().Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Missing person and homicide

TEST_F(DangerEvents, AMissingPersonIsPlacedHiddenInjuredOrDeadWithItsTemplatesMessage) {
  // The homicide is there because the missing person's Init prepares it too; nothing in this test
  // starts it.
  auto* homicide = Add<EFPHomicide>();
  (void)homicide;
  auto* missing = Add<EFPMissingPerson>();
  const std::u16string text = u"<e><Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"30\"/>"
                              u"<SupervisorStart value=\"SV_MISSING_\"/><InjureFactor value=\"0.5\"/></e>";
  ASSERT_TRUE(missing->LoadParameters(Parse(text.c_str()), true));
  // The map's persons stand at their height offset (no ground placement), here a raised ground.
  EPerson* templ = AddPerson(300, 400);
  templ->SetName(BLWString(u"missing07"));
  templ->mHeightOffset = 1280.0f;
  templ->mPosition.z = 1280.0f;
  AddSpot(u"MISSING07", 1000, 1000);
  // Run again now that the template and the spot exist. They are matched by name without regard to
  // case, "missing07" to "MISSING07", and their shared number 07 later completes the start name to
  // "SV_MISSING_07".
  missing->Init();
  ASSERT_EQ(missing->mTemplates.size(), 1u);
  ASSERT_EQ(missing->mSpots.size(), 1u);
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*templ));
  EXPECT_TRUE(missing->IsValidPosition(eng::Vec4{300, 400, 0, 1}, false));
  // The hidden template must not block its own place, because the persons of the runs below are
  // put exactly there.
  EXPECT_FALSE(finder->HasCollision(templ, templ->mPosition, templ->mRotation, 0, 0.0f));
  int dead = 0;
  const int runs = 200;
  BLSeedRand15(77);
  for (int i = 0; i < runs; ++i) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    ASSERT_EQ(missing->Trigger(place, object, false), 2);
    // The place reported is the centre of the spot at 1000, while the person itself lies at the
    // template's 300, 400. The two are kept apart on purpose in this scene, so a mix-up would
    // show.
    EXPECT_FLOAT_EQ(place.x, 1000.0f);
    EXPECT_EQ(missing->GetSupervisorStart(), BLWString(u"SV_MISSING_07"));
    EPerson* person = dynamic_cast<EPerson*>(scene->FindPerson(missing->mVictimId));
    ASSERT_NE(person, nullptr);
    EXPECT_TRUE(EGenericObject::IsObjectHidden(*person));
    // Hidden by its flag, not from the scene: it lies at the template's place for a dog to find.
    EXPECT_FALSE(person->IsHidden());
    EXPECT_FLOAT_EQ(person->mPosition.x, 300.0f);
    EXPECT_FLOAT_EQ(person->mPosition.y, 400.0f);
    // On the template's ground, not at height 0 below it, out of a dog's reach.
    EXPECT_FLOAT_EQ(person->mHeightOffset, 1280.0f);
    EXPECT_FLOAT_EQ(person->mPosition.z, 1280.0f);
    // The person carries no event tag; the event follows it by identifier and through its observer
    // of type 25.
    EXPECT_EQ(person->mEventType, -1);
    EXPECT_EQ(person->GetObserverType(), 25);
    ASSERT_GT(person->GetInjuryState(), 0);
    Person handle(person);
    if (handle.GetLife() > EPerson::kDeadLife) {
      // The injure factor of 0.5 is the share of full life that a living victim keeps.
      EXPECT_FLOAT_EQ(handle.GetLife(), 0.5f * handle.GetMaxLife());
    } else {
      ++dead;  // dies at its next dying step
    }
    // Taken away: solved; the next run can start.
    scene->RemoveActor(person);
    // One Update after the removal must end the run and clear the victim and its observer, or the
    // next Trigger would start on top of the old state.
    missing->Update();
    ASSERT_FALSE(missing->IsActive());
    EXPECT_EQ(missing->mVictimId, -1);
    EXPECT_FALSE(controller->HasObserverOfType(25));
  }
  // Of 200 runs about 60 are expected dead; the bounds accept 41 to 79. The fixed seed makes the
  // count the same on each run.
  EXPECT_GT(dead, runs * 2 / 10);
  EXPECT_LT(dead, runs * 4 / 10) << "about 3 in 10 are placed dead";
}

TEST_F(DangerEvents, AMissingPersonFoundDeadSolvesWithHalfPointsAndStartsTheHomicide) {
  auto* homicide = Add<EFPHomicide>();
  auto* missing = Add<EFPMissingPerson>();
  EPerson* templ = AddPerson(300, 400);
  templ->SetName(BLWString(u"missing01"));
  AddSpot(u"homicide1", 2000, 0);
  missing->Init();
  ASSERT_EQ(homicide->mSpots.size(), 1u) << "the missing person's Init prepares the homicide";

  // Found alive: nothing ends until the person is taken away.
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  EPerson* victim = nullptr;
  // Whether the victim is placed alive is drawn, so seeds are tried in turn until one gives a
  // living person. Each unwanted victim is removed and its run ended by Update before the next
  // Trigger. The limit on the seed keeps the search from running forever.
  for (uint32_t seed = 1; victim == nullptr || Person(victim).GetLife() <= EPerson::kDeadLife; ++seed) {
    ASSERT_LT(seed, 100u);
    if (victim != nullptr) {
      scene->RemoveActor(victim);
      missing->Update();
    }
    BLSeedRand15(seed);
    ASSERT_EQ(missing->Trigger(place, object, false), 2);
    victim = dynamic_cast<EPerson*>(scene->FindPerson(missing->mVictimId));
  }
  // The squad flag together with the cleared hidden flag stands for the person having been found.
  victim->mSquadFlag = true;
  victim->ClearFlag(OF_HIDDEN);
  missing->Update();
  EXPECT_TRUE(missing->IsActive()) << "a living person must be taken away";
  EXPECT_FALSE(homicide->IsActive());
  // Read only after the seed search, since runs ended during the search can change the score as
  // well.
  const int32_t beforeAlive = controller->GetScore();
  scene->RemoveActor(victim);
  missing->Update();
  EXPECT_FALSE(missing->IsActive());
  EXPECT_EQ(controller->GetScore(), beforeAlive + 1) << "the default of one point, whole";

  // Found dead: solved at once (the countdown runs: half of one point is none), the homicide
  // starts with a civilian murderer walking to the spot.
  EPerson* passerBy = AddPerson(1500, 0);
  (void)passerBy;
  victim = nullptr;
  // The same search as above, this time for a person placed dead. The living ones removed on the
  // way count as solved and earn points.
  for (uint32_t seed = 1; victim == nullptr || Person(victim).GetLife() > EPerson::kDeadLife; ++seed) {
    ASSERT_LT(seed, 100u);
    if (victim != nullptr) {
      scene->RemoveActor(victim);
      missing->Update();
    }
    BLSeedRand15(seed);
    ASSERT_EQ(missing->Trigger(place, object, false), 2);
    victim = dynamic_cast<EPerson*>(scene->FindPerson(missing->mVictimId));
  }
  victim->mInjuryState = 3;  // its dying step
  // Taken after the search for that reason: its solved runs would otherwise be mistaken for points
  // from the dead victim.
  const int32_t before = controller->GetScore();
  missing->Update();
  EXPECT_GE(missing->GetCountdown(), 0.0f) << "the body's countdown runs";
  // Set only after the first Update, so the two stages show apart: a body not yet found merely
  // starts the countdown, and being found then ends the event.
  victim->mSquadFlag = true;
  missing->Update();
  EXPECT_FALSE(missing->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*missing).success);
  EXPECT_EQ(controller->GetScore(), before) << "half points";
  EXPECT_EQ(victim->GetName(), BLString("victim"));
  // The homicide takes over the same person by identifier, so the body must stay in the scene when
  // the missing person's event ends.
  EXPECT_EQ(homicide->mVictimId, victim->GetId());
  // Without a civilian prototype nobody can become the murderer here: the homicide keeps its
  // victim and does not start.
  EXPECT_FALSE(homicide->IsActive());
  EXPECT_EQ(homicide->mMurdererId, -1);
}

TEST_F(DangerEvents, TheHomicideEndsSolvedWhenTheMurdererAndItsTaggedPersonsAreGone) {
  auto* homicide = Add<EFPHomicide>();
  homicide->MarkActive();
  const int32_t tag = homicide->GetEventId();
  EPerson* murderer = AddPerson(0, 0, PRT_GANGSTER);
  murderer->mEventType = tag;
  EPerson* witness = AddPerson(100, 0);
  witness->mEventType = tag;
  homicide->mMurdererId = murderer->GetId();
  // The observer is added by hand because MarkActive does not go through the homicide's normal
  // start.
  controller->AddObserver(new EFPObserverHomicide(murderer->GetId(), -1, 1000.0f));
  homicide->Update();
  EXPECT_TRUE(homicide->IsActive());
  scene->RemoveActor(murderer);
  // The murderer being gone is not enough: as long as a person with the event's tag remains, here
  // the witness, the event goes on.
  homicide->Update();
  EXPECT_TRUE(homicide->IsActive()) << "a tagged person is still there";
  scene->RemoveActor(witness);
  homicide->Update();
  EXPECT_FALSE(homicide->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*homicide).success);
  EXPECT_EQ(homicide->mMurdererId, -1);
  // One pass over the observers is run before asking for type 26, so the homicide's observer has
  // had its chance to leave.
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(26));

  // A dead tagged person left lying until the countdown ends: lost, the tagged persons removed.
  auto* second = homicide;
  // The second run has no murderer, as the first one cleared the identifier, so the dead tagged
  // person alone decides how it ends.
  second->MarkActive();
  EPerson* body = AddPerson(0, 0);
  body->mEventType = second->GetEventId();
  body->mInjuryState = 3;
  second->Update();
  EXPECT_FLOAT_EQ(second->GetCountdown(), fpevents::DeadBodyCountdown());
  second->SetCountdown(0.0f);
  second->Update();
  EXPECT_FALSE(second->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*second).success);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(DangerEvents, TheRecordsKeepTheKindsFieldsAndRefuseACutOne) {
  // This kind belongs to the test and not to the controller; saving and loading need no running
  // event.
  EFPMissingPerson missing;
  EPerson* templ = AddPerson(0, 0);
  templ->SetName(BLWString(u"missing02"));
  VirtualObject* spot = AddSpot(u"missing02", 0, 0);
  missing.Init();
  missing.mVictimId = 42;
  // The values are chosen by hand so that a match after loading comes from the file and not from a
  // newly made kind.
  missing.mInjureFactor = 0.3f;
  missing.mPersonalSupervisorStart = u"SV_02";
  const std::string file = File("missing.rec");
  ASSERT_TRUE(Save(missing, file));
  EFPMissingPerson back;
  ASSERT_TRUE(Load(back, file));
  EXPECT_EQ(back.mVictimId, 42);
  EXPECT_FLOAT_EQ(back.mInjureFactor, 0.3f);
  EXPECT_EQ(back.mPersonalSupervisorStart, BLWString(u"SV_02"));
  // Templates and spots are kept as object identifiers, so the lists can be compared directly
  // without looking the objects up.
  EXPECT_EQ(back.mTemplates, std::vector<int32_t>{templ->GetId()});
  EXPECT_EQ(back.mSpots, std::vector<int32_t>{spot->GetId()});

  EFPEventSuicideWindow window;
  window.mVictimId = 9;
  window.mWaitingTime = 33.0f;
  const std::string windowFile = File("window.rec");
  ASSERT_TRUE(Save(window, windowFile));
  EFPEventSuicideWindow windowBack;
  ASSERT_TRUE(Load(windowBack, windowFile));
  EXPECT_EQ(windowBack.mVictimId, 9);
  EXPECT_FLOAT_EQ(windowBack.mWaitingTime, 33.0f);
  // An older savegame held the base record only: the kind keeps its state.
  EFPEventSuicideWindow older;
  // The same file is read again with the version set one lower. The load still succeeds, but the
  // window's own fields are passed over: the victim stays at -1 and the waiting time at its
  // starting 120, not the saved 33.
  EXPECT_TRUE(Load(older, windowFile, fpevents::kKindRecordsVersion - 1));
  EXPECT_EQ(older.mVictimId, -1);
  EXPECT_FLOAT_EQ(older.mWaitingTime, 120.0f);

  // A record cut inside the kind's own fields fails and leaves the kind as it was.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 6);
  EFPMissingPerson cut;
  // 0.9 differs from the 0.3 in the file, so a load that assigned fields as it went and failed
  // later would be noticed. The kind must take over its values only once the whole record has been
  // read.
  cut.mInjureFactor = 0.9f;
  EXPECT_FALSE(Load(cut, file));
  EXPECT_FLOAT_EQ(cut.mInjureFactor, 0.9f);
}

}  // namespace
