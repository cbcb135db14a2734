// The power failures on scenes built in code under a running freeplay controller: the blackout's
// lamps (never a vehicle's), its crossings, the pace of its crime sequence with and without
// variance, a kind that cannot start, its end, a second blackout and a game saved in the dark;
// the broken power line's keys, storm-only draw, sites and their checks, the choice of a site out
// of view, the sparks' victims, the repair and the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cstdarg>
#include <cstdio>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/move_action.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/actors/trigger.h"
#include "game/commands/command.h"
#include "game/freeplay/events/blackout_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/light_description.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// The screen shows the square 0 … 1024 × 0 … 768 of the world's x and y (a top view).
class PowerTopView final : public SceneApplication {
 public:
  // The projection is the identity, so a position's own numbers decide whether it is in view: a
  // wire at (100, 100) lands on the 1024 × 768 screen and one at (4000, 4000) falls outside it. It
  // returns true for every point, so nothing is turned away by the return value.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// A stand-in of a crime kind of the blackout's sequence: counts its trials and starts at a place
// (2) or hidden (1), or cannot start (0).
class PowerFakeCrime final : public EFreeplayEvent {
 public:
  explicit PowerFakeCrime(const char* typeName) : EFreeplayEvent(typeName) {}
  float GetAverageFrequency() const override { return 0.0f; }
  // The trial is counted before the refusals, so a call over budget or with result 0 still raises
  // the count. Only a start writes the place and marks the kind active. With result 1 the place is
  // written as well, and the caller has to tell a hidden start by the returned number.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)object;
    ++trials;
    if (overBudget || result == 0) return 0;
    place = eng::Vec4{123.0f, 456.0f, 0.0f, 1.0f};
    MarkActive();
    return result;
  }
  void Update() override {}
  // Both are static because the controller makes the instances through the maker function and a
  // test has no handle on them beforehand. They outlive a test, so SetUp puts them back to 2 and
  // 0.
  static int32_t result;
  static int32_t trials;
};
int32_t PowerFakeCrime::result = 2;
int32_t PowerFakeCrime::trials = 0;

// A plain function, since SetEventMaker takes its address. The kind's name arrives as the
// argument, so one maker serves every kind that is replaced.
std::unique_ptr<EFreeplayEvent> PowerMakeFakeCrime(const char* typeName) {
  return std::make_unique<PowerFakeCrime>(typeName);
}

// The console of a test, which also keeps the lines written to the log only.
class PowerConsole final : public testsupport::RecordingConsole {
 public:
  // The text is cut at 1023 characters plus the terminator, so a search for something beyond that
  // would find nothing.
  void LogPrintfV(const char* format, va_list args) override BL_PRINTF_FORMAT(2, 0) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    logged.emplace_back(text);
  }
  // Counts the lines that contain the text, not its occurrences: a line that holds it twice counts
  // once. A short text such as "missing" therefore gathers every line about a missing object.
  int LogCount(const std::string& text) const {
    return static_cast<int>(std::count_if(logged.begin(), logged.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  std::vector<std::string> logged;
};

// The engineers' command, which makes a person an engineer.
class PowerCommand final : public ECommand {
 public:
  explicit PowerCommand(const char* name) : ECommand(name) {}
};

// The ASCII text as wide text.
std::u16string Wide(const char* text) {
  // Each char is widened by itself with no decoding, which is right for ASCII alone; a byte of a
  // UTF-8 sequence would become a character of its own.
  std::u16string wide;
  for (const char* c = text; *c != 0; ++c) wide.push_back(static_cast<char16_t>(*c));
  return wide;
}

// The objects of one power-line site N.
struct PowerSite {
  // A part that Site was told to leave out stays null here, so a test must not follow box or
  // sparks of such a site.
  EGenericObject* intact = nullptr;
  EGenericObject* broken = nullptr;
  EGenericObject* box = nullptr;
  EGenericObject* sparks = nullptr;
};

class PowerEvents : public ::testing::Test {
 protected:
  // The console and the host are in place before the scene, the game and the controller are built.
  // Constructing the controller makes it the running one, which the assertion confirms before
  // anything relies on it.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The map: -6000 … 6000 on both axes, so the placement area is -5000 … 5000.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    controller->CreateEvents();
    PrototypeLight lamp;
    lamp.id = 1;
    lampModel.AddLight(&lamp);
    lamp.id = 2;
    lampModel.AddLight(&lamp);
    carModel.AddLight(&lamp);
    sparksModel.mIsParticle = true;
    // The seconds of game time in one update. RunBlackout divides by it and the timing checks use
    // it as their tolerance, so tests that measure time first assert that it is above 0.
    tick = GetSceneGameSession().GetTickLength();
    // A fixed seed makes the draws of the crime spacing the same in every run of a test.
    BLSeedRand15(7);
    PowerFakeCrime::result = 2;
    PowerFakeCrime::trials = 0;
  }
  // Undoes what would outlive the fixture. Every kind of the sequence loses its replaced maker, so
  // a fake crime cannot turn up in a later test. The view was a local of the test body and is
  // already gone, hence its pointer is dropped before game and scene are torn down. The host and
  // console pointers lead to members of this fixture and are cleared before those members die.
  void TearDown() override {
    for (const char* kind : EFPBlackout::kChainKinds) fpevents::SetEventMaker(kind, nullptr);
    SetSceneApplication(nullptr);
    // Only the storm test creates the manager and stores it here; in the other tests the pointer
    // is null and there is nothing to destroy.
    if (weather) EWeatherManager::Destroy();
    game.reset();
    scene.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // Name and position are set before the object joins the scene. The names matter: the events'
  // Init finds lamps' crossings and wire parts by them, so objects must be added before Init is
  // called.
  EGenericObject* AddObject(uint32_t kind, const char* name, float x = 0.0f, float y = 0.0f) {
    auto* object = new EGenericObject(kind);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  ::Trigger* AddTrigger(const char* name) {
    auto* trigger = static_cast<::Trigger*>(scene->CreateTrigger());
    trigger->SetName(BLString(name).ToWide());
    return trigger;
  }
  // The role is given after the person has joined the scene. Callers place the person by the
  // distance they need, as the person starts unhurt and with no event of its own.
  EPerson* AddPerson(float x, float y) {
    auto* person = new EPerson();
    person->mPosition = {x, y, 0.0f};
    scene->AddActor(person, false);
    person->SetRole(PRT_CIVILIAN, true);
    return person;
  }
  // A lamp post with lights 1 and 2; light 2 was switched off before the blackout.
  EGenericObject* AddLamp(float x, float y) {
    EGenericObject* lamp = AddObject(AK_OBJECT, "street lamp", x, y);
    lamp->mPrototype = &lampModel;
    lamp->SetLightStatus(2, false);
    return lamp;
  }
  // A light without an entry in the object's light states counts as on; only an entry holding 0
  // means off. A lamp that nothing has switched yet is thus reported as lit.
  static bool LightOn(const EGenericObject& object, int32_t lightId) {
    const auto* choice = object.mLightStates.Find(lightId);
    return choice == nullptr || choice->mValue != 0;
  }
  // The event is looked up at each call instead of being kept in the fixture, so a test that runs
  // CreateEvents again has to take its reference after that call.
  EFPBlackout& Blackout() { return *static_cast<EFPBlackout*>(controller->GetEventRef(fpevents::kRefBlackout)); }
  EFPBrokenPowerLine& PowerLine() {
    return *static_cast<EFPBrokenPowerLine*>(controller->GetEventRef(fpevents::kRefBrokenPowerLine));
  }
  // The element belongs to its document, so the document is kept in the fixture; a local one would
  // leave the returned reference dangling. Holding the documents by pointer also keeps them in
  // place when the vector grows. The text must have a root element, as the result is dereferenced
  // unchecked.
  const BLXmlElement& Parse(const std::u16string& text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text.c_str());
    return *documents.back()->FirstChildElement();
  }
  // The values are passed as text and pasted into the XML unescaped, so they must be plain
  // numbers. Times are in seconds, the variance in tenths of a second. A failed ASSERT in this
  // helper leaves only the helper; the test itself goes on.
  void BlackoutKeys(const char* between, const char* variance, const char* duration) {
    const std::u16string text = std::u16string(u"<EFPBlackout><Enabled value=\"1\"/><AverageFrequency value=\"1\"/>"
                                               u"<Worth value=\"10\"/><BlackoutDuration value=\"") +
                                Wide(duration) + u"\"/><TimeBetweenEvents value=\"" + Wide(between) +
                                u"\"/><TimeVariance value=\"" + Wide(variance) + u"\"/></EFPBlackout>";
    ASSERT_TRUE(Blackout().LoadParameters(Parse(text), true));
  }
  // Updates the blackout for the seconds of game time; the times (from the first update) at
  // which it tried a kind of its sequence.
  std::vector<float> RunBlackout(EFPBlackout& event, float seconds) {
    // A try is recognised by the chain index moving during an update, which happens even if the
    // kind then fails to start. The half added before the cast rounds to the nearest tick count:
    // at a tick of 0.1 s, 25 s would give 250 updates. The loop stops early once the event ends,
    // so the number of tries also shows how long it lived.
    std::vector<float> tries;
    const int32_t ticks = static_cast<int32_t>(seconds / tick + 0.5f);
    for (int32_t i = 0; i < ticks && event.IsActive(); ++i) {
      const int32_t before = event.GetChainIndex();
      event.Update();
      if (event.GetChainIndex() != before) tries.push_back(static_cast<float>(i) * tick);
    }
    return tries;
  }
  // The names mix upper and lower case on purpose for the lookup that ignores case. The sparks sit
  // 20 units beside the wire, so a test can tell whether a place came from the sparks or from the
  // wire: a site at x 4000 has its sparks at 4020.
  PowerSite Site(int32_t n, float x, float y, bool withBox = true, bool withSparks = true) {
    PowerSite site;
    const std::string number = std::to_string(n);
    site.intact = AddObject(AK_OBJECT, ("origwire" + number).c_str(), x, y);
    site.broken = AddObject(AK_OBJECT, ("OpenWire" + number).c_str(), x, y);
    if (withBox) site.box = AddObject(AK_OBJECT, ("wirecase" + number).c_str(), x, y - 200.0f);
    if (withSparks) {
      site.sparks = AddObject(AK_OBJECT, ("wiresparks" + number).c_str(), x + 20.0f, y);
      site.sparks->mPrototype = &sparksModel;
    }
    return site;
  }
  // The radius is given in metres, 4 here, and the event holds it in world units at 50 to the
  // metre, so 200. The number of areas must cover the highest site number a test adds, or Init
  // gives up.
  void PowerLineKeys(int32_t areas) {
    const std::u16string text =
        std::u16string(u"<EFPBrokenPowerLine><Enabled value=\"1\"/><AverageFrequency value=\"3\"/>"
                       u"<Worth value=\"10\"/><InjureRadius value=\"4\"/><CountAreas value=\"") +
        Wide(std::to_string(areas).c_str()) + u"\"/></EFPBrokenPowerLine>";
    ASSERT_TRUE(PowerLine().LoadParameters(Parse(text), true));
  }
  std::string File(const char* name) {
    // The folder is made at the first request, so tests without files leave the disk alone, and
    // TearDown takes an empty path as nothing to remove.
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fppower");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // The version is set before the event writes, since the record's layout follows it. Close stands
  // first in the final expression so that the file is closed even when writing failed; either
  // failure makes the result false.
  static bool Save(EFreeplayEvent& event, const std::string& file, int32_t version) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(version);
    const bool saved = event.SerializeTo(out) && !out.HasFailed();
    return out.Close() && saved;
  }
  // False covers both an archive that does not open and a record that does not read. The version
  // has to be the one used for saving, because it is passed in and not taken from the file here.
  static bool Load(EFreeplayEvent& event, const std::string& file, int32_t version) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return event.SerializeFrom(in);
  }

  // The scene's objects point at these models. Members are destroyed in reverse order, so
  // declaring the models before the scene lets them outlive any object that refers to them.
  Prototype lampModel{AK_OBJECT, "lamp"};
  Prototype carModel{AK_VEHICLE, "car"};
  Prototype sparksModel{AK_OBJECT, "sparks"};
  PowerConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  EWeatherManager* weather = nullptr;
  float tick = 0.0f;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

constexpr int32_t kNow = static_cast<int32_t>(RecordVersion::kSceneArchive);

// --- Blackout ---

TEST_F(PowerEvents, TheBlackoutDarkensEveryLampButAVehiclesAndMakesTheCrossingsBlink) {
  EGenericObject* lamp = AddLamp(100.0f, 100.0f);
  auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  car->mPrototype = &carModel;
  EGenericObject* light = AddObject(AK_OBJECT, "traffic_12_1_20", 300.0f, 300.0f);
  ::Trigger* crossing = AddTrigger("traffic12");
  // Trigger 13 has no traffic light of its number, the reverse case of crossing 14: a crossing
  // needs both halves.
  AddTrigger("traffic13");
  // Crossing 14 has no trigger, crossing 15 lies outside the placement area.
  AddObject(AK_OBJECT, "traffic_14_1_20", 400.0f, 400.0f);
  // This light has its trigger and lies inside the map's 6000, so nothing but the limit of 5000
  // keeps the crossing out of the list.
  AddObject(AK_OBJECT, "traffic_15_1_20", 5500.0f, 0.0f);
  AddTrigger("traffic15");
  BlackoutKeys("10", "10", "900");
  EFPBlackout& event = Blackout();
  event.Init();

  ASSERT_EQ(event.GetLitObjects().size(), 1u) << "the lamp, never the car";
  EXPECT_EQ(event.GetLitObjects()[0].objectId, lamp->GetId());
  // The remembered states are those before the dark, light 1 on and light 2 off. The end restores
  // from them, which is why a lamp that was already off does not light up afterwards.
  EXPECT_EQ(event.GetLitObjects()[0].states, (std::vector<uint8_t>{1, 0}));
  ASSERT_EQ(event.GetCrossings().size(), 1u);
  EXPECT_EQ(event.GetCrossings()[0].lightId, light->GetId());
  EXPECT_EQ(event.GetCrossings()[0].triggerId, crossing->GetId());

  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  EXPECT_EQ(event.Trigger(place, object, true), 0) << "never over budget";
  // The refusal over budget has changed nothing, so the same event can still start. The answer 2
  // means a start at a place, and place then holds the centre of the crossing's trigger.
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  EXPECT_TRUE(event.IsActive());
  EXPECT_FALSE(LightOn(*lamp, 1));
  EXPECT_FALSE(LightOn(*lamp, 2));
  EXPECT_TRUE(LightOn(*car, 1)) << "a car keeps its lights";
  EXPECT_TRUE(crossing->mActive);
  EFreeplayObserver* observer = controller->GetObservers().FindByType(EFPObserverBlackout::kType);
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->GetWatchedId(), light->GetId());
  EXPECT_EQ(static_cast<EFPObserverBlackout*>(observer)->GetEventId(), event.GetEventId());
  const eng::Vec4 centre = crossing->GetCenter();
  EXPECT_FLOAT_EQ(place.x, centre.x);
  EXPECT_FLOAT_EQ(place.y, centre.y);
  EXPECT_EQ(event.Trigger(place, object, false), 0) << "one blackout at a time";
}

// The makers are replaced before CreateEvents runs a second time, because SetUp has already built
// the roster with the ordinary kinds. The blackout is fetched, given its keys and initialised
// after that.
TEST_F(PowerEvents, TheCrimesComeAtOnceThenNineToElevenSecondsApartAndAKindThatCannotStartUsesItsTurn) {
  ASSERT_GT(tick, 0.0f);
  // Shoplifting starts at a place, the pickpocket hidden; the others cannot start here.
  ASSERT_TRUE(fpevents::SetEventMaker("EFPEventShopLifting", &PowerMakeFakeCrime));
  ASSERT_TRUE(fpevents::SetEventMaker("EFPPickpocketing", &PowerMakeFakeCrime));
  controller->CreateEvents();
  BlackoutKeys("10", "10", "900");
  EFPBlackout& event = Blackout();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);

  EFreeplayEvent* shop = controller->GetEventRef(fpevents::kRefShopLifting);
  event.Update();
  EXPECT_EQ(event.GetChainIndex(), 1) << "the first kind at the first update";
  EXPECT_EQ(PowerFakeCrime::trials, 1);
  EXPECT_TRUE(shop->IsActive()) << "booked and announced";
  EXPECT_EQ(shop->GetPlacedStarts(), 1);
  // From here the fakes start hidden. The shoplifting has had its turn, so this affects the
  // pickpocket, the one fake still to come.
  PowerFakeCrime::result = 1;

  const std::vector<float> tries = RunBlackout(event, 120.0f);
  ASSERT_EQ(tries.size(), 8u) << "the eight other kinds, then nothing";
  EXPECT_EQ(event.GetChainIndex(), EFPBlackout::kChainLength);
  // The first kind was tried one tick before RunBlackout's time 0, so 0 stands in for it and the
  // limits allow a tick either way. The eight gaps add up to at most 8 × 10.9 = 87.2 s, which
  // leaves room below the 90 s checked after the loop.
  float last = 0.0f;
  for (float at : tries) {
    EXPECT_GE(at - last, 9.0f - tick) << at;
    EXPECT_LE(at - last, 10.9f + tick) << at;
    last = at;
  }
  EXPECT_LE(last, 90.0f) << "all nine in about the first 90 s";
  // One trial is the shoplifting's and one the pickpocket's; the seven other kinds are not fakes
  // and do not count here.
  EXPECT_EQ(PowerFakeCrime::trials, 2) << "the pickpocket was asked once";
  EXPECT_TRUE(controller->GetEventRef(fpevents::kRefPickpocketing)->IsActive()) << "started hidden";
  EXPECT_TRUE(event.IsActive()) << "the blackout lasts its time";
}

TEST_F(PowerEvents, TheCrimeSpacingIsTheMeanWithinItsVarianceAndExactlyTheMeanWithoutOne) {
  struct Row {
    int32_t variance;
    int32_t draw;
    float spacing;
  };
  // The rows fit mean + (draw mod 2v − v) / 10 for a variance v. With v = 10, draw 19 gives 10 +
  // 0.9 = 10.9, draw 20 wraps to 0 and gives 9.0, and 32767 leaves 7 and gives 9.7. The upper end
  // is 10.9 and not 11, since the remainder stops at 19. A variance of 0 or less skips the draw
  // altogether and returns the mean.
  const Row rows[] = {{10, 0, 9.0f},  {10, 19, 10.9f}, {10, 20, 9.0f}, {10, 32767, 9.7f},
                      {0, 12345, 10.0f}, {-5, 7, 10.0f}, {1, 1, 10.0f}};
  for (const Row& row : rows)
    EXPECT_NEAR(EFPBlackout::Spacing(10.0f, row.variance, row.draw), row.spacing, 1e-4f)
        << row.variance << " " << row.draw;

  // In the running blackout: exactly 10 s apart.
  ASSERT_GT(tick, 0.0f);
  BlackoutKeys("10", "0", "900");
  EFPBlackout& event = Blackout();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  const std::vector<float> tries = RunBlackout(event, 50.0f);
  ASSERT_GE(tries.size(), 5u);
  // A try can happen only on a tick, so a gap may miss 10 s by up to one tick; the extra hundredth
  // absorbs float rounding of the multiplied times.
  for (size_t i = 1; i < tries.size(); ++i) EXPECT_NEAR(tries[i] - tries[i - 1], 10.0f, tick * 1.01f) << i;
}

TEST_F(PowerEvents, TheEndBringsBackTheLampsAndCrossingsSolvedUnannouncedAndASecondBlackoutRunsFully) {
  ASSERT_GT(tick, 0.0f);
  EGenericObject* lamp = AddLamp(100.0f, 100.0f);
  EGenericObject* gone = AddLamp(200.0f, 100.0f);
  AddObject(AK_OBJECT, "traffic_12_1_20", 300.0f, 300.0f);
  ::Trigger* crossing = AddTrigger("traffic12");
  BlackoutKeys("10", "10", "60");
  EFPBlackout& event = Blackout();
  event.Init();
  // Both runs use the same event without another Init, so whatever the second run needs reset must
  // be reset by the end or by Trigger.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event.Trigger(place, object, false), 2);
    // One lamp disappears while it is dark. The end then holds an id without an object and still
    // has to restore the other lamp, and the second run starts with that lamp gone.
    if (run == 0) scene->RemoveActor(gone);
    // One second more than the duration of 60 s, so the end falls within the run. Even at the
    // widest spacing the sixth try comes at 5 × 10.9 = 54.5 s, before the end, hence at least six
    // tries.
    const std::vector<float> tries = RunBlackout(event, 61.0f);
    EXPECT_FALSE(event.IsActive());
    EXPECT_GE(tries.size(), 6u) << "a second blackout tries its sequence from the start";
    ASSERT_FALSE(tries.empty());
    EXPECT_FLOAT_EQ(tries.front(), 0.0f);
    EXPECT_TRUE(controller->GetLastEnd(event).success);
    EXPECT_FALSE(controller->GetLastEnd(event).announced);
    EXPECT_TRUE(LightOn(*lamp, 1));
    EXPECT_FALSE(LightOn(*lamp, 2)) << "a lamp off before stays off";
    EXPECT_FALSE(crossing->mActive);
    // The end of the event does not take its observer away. The observer notices at its next
    // update that the blackout is over, so the check for its absence needs this call first.
    controller->UpdateObservers();
    EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBlackout::kType));
  }
}

TEST_F(PowerEvents, ABlackoutSavedInTheDarkBringsTheLampsBackAfterTheLoad) {
  ASSERT_GT(tick, 0.0f);
  EGenericObject* lamp = AddLamp(100.0f, 100.0f);
  AddObject(AK_OBJECT, "traffic_12_1_20", 300.0f, 300.0f);
  ::Trigger* crossing = AddTrigger("traffic12");
  BlackoutKeys("10", "10", "60");
  EFPBlackout& event = Blackout();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  // After 25 s three kinds have been tried: at 0 s, at 9 to 10.9 s and at 18 to 21.8 s, while the
  // fourth is not due before about 27 s. The saved index is therefore in the middle of the
  // sequence.
  RunBlackout(event, 25.0f);
  const int32_t chain = event.GetChainIndex();
  const std::string file = File("blackout.rec");
  ASSERT_TRUE(Save(event, file, kNow));

  // A load makes the kind afresh: what it knows comes from the record alone.
  std::unique_ptr<EFreeplayEvent> made = fpevents::MakeEvent("EFPBlackout");
  auto& loaded = static_cast<EFPBlackout&>(*made);
  ASSERT_TRUE(Load(loaded, file, kNow));
  EXPECT_TRUE(loaded.IsActive());
  EXPECT_EQ(loaded.GetChainIndex(), chain) << "no crime is tried twice";
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), event.GetElapsed());
  ASSERT_EQ(loaded.GetLitObjects().size(), 1u);
  EXPECT_EQ(loaded.GetLitObjects()[0].states, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(loaded.GetCrossings().size(), 1u);
  event.Finish(true, false);
  loaded.MarkActive();
  // The loaded clock continues at 25 s, so 40 s more pass the duration of 60 s. Had the elapsed
  // time begun again at 0, the event would still be active after this run.
  RunBlackout(loaded, 40.0f);
  EXPECT_FALSE(loaded.IsActive());
  EXPECT_TRUE(LightOn(*lamp, 1)) << "the lamp comes back after the load";
  EXPECT_FALSE(LightOn(*lamp, 2));
  EXPECT_FALSE(crossing->mActive);

  // A record of an older version keeps the fields it had and reads back whole.
  const std::string old = File("blackout_old.rec");
  ASSERT_TRUE(Save(event, old, fpevents::kKindRecordsVersion));
  std::unique_ptr<EFreeplayEvent> older = fpevents::MakeEvent("EFPBlackout");
  ASSERT_TRUE(Load(*older, old, fpevents::kKindRecordsVersion));
  EXPECT_TRUE(static_cast<EFPBlackout&>(*older).GetLitObjects().empty());
  // A cut record fails the load and leaves the event as it was.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
  std::unique_ptr<EFreeplayEvent> cut = fpevents::MakeEvent("EFPBlackout");
  EXPECT_FALSE(Load(*cut, file, kNow));
  EXPECT_TRUE(static_cast<EFPBlackout&>(*cut).GetLitObjects().empty());
}

TEST_F(PowerEvents, AFailedCrossingsVehiclesInjureWhomTheyHitAndAreWreckedByVehiclesWhileTheBlackoutLasts) {
  AddObject(AK_OBJECT, "traffic_12_1_20", 300.0f, 300.0f);
  ::Trigger* crossing = AddTrigger("traffic12");
  // The crossing covers 100 to 500 on both axes; the cars at x 300 are inside it and the one at x
  // 900 is outside.
  Polygon square;
  for (const eng::Vec3& p : {eng::Vec3{100, 100, 0}, eng::Vec3{500, 100, 0}, eng::Vec3{500, 500, 0}, eng::Vec3{100, 500, 0}})
    square.AddPoint(p, false);
  crossing->SetPolygon(square);
  BlackoutKeys("10", "10", "900");
  EFPBlackout& event = Blackout();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  EFreeplayObserver* observer = controller->GetObservers().FindByType(EFPObserverBlackout::kType);
  ASSERT_NE(observer, nullptr);
  // The rows below count wreck markers, so the queue is told to accept them before the first
  // collision.
  controller->GetDestructionMarkers().SetAccepting(true);

  // The route finder tells the observer what each mover touches: every object a box of 100.
  fptest::BoxRouterWorld router;
  ERouteFinder finder;
  // What makes a car moving is its move action, here to a goal 1000 units along x; its position
  // does not change during the test. A standing car gets no action. Each car is made known to the
  // route finder, through which the observer learns of its surroundings.
  auto car = [&](float x, float y, bool moving) {
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    vehicle->mPosition = {x, y, 0.0f};
    if (moving) vehicle->PushAction<EActionMove>(APM_REPLACE, x + 1000.0f, y, 0.0f, -1, 0u);
    finder.AddObject(vehicle);
    return vehicle;
  };
  // The answer and the harm are separate: the answer 1 depends on the place being in the crossing,
  // the harm also on the car moving. The standing car shows the difference, with answer 1 and
  // nobody hurt.
  struct Row {
    const char* label;
    float x, y;
    bool moving;
    bool hitsPerson;
    int32_t answer;
    bool harms;
  };
  const Row rows[] = {
      {"a moving car in the crossing hits a person", 300.0f, 150.0f, true, true, 1, true},
      {"a moving car in the crossing hits a car", 300.0f, 260.0f, true, false, 1, true},
      {"a standing car in the crossing", 300.0f, 370.0f, false, true, 1, false},
      {"a moving car outside the crossing", 900.0f, 480.0f, true, true, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EVehicle* mover = car(row.x, row.y, row.moving);
    if (row.moving) {
      ASSERT_TRUE(mover->HasAction("EActionMove"));
    }
    // Earlier rows leave their markers in the queue, so the count is taken first and only the
    // markers from this index on are examined.
    const int markers = controller->GetDestructionMarkers().GetCount();
    if (row.hitsPerson) {
      EPerson* person = AddPerson(row.x + 20.0f, row.y);
      finder.AddObject(person);
      // A collision with an unhurt person inside the crossing is answered "drive on"; the crash
      // happens at the observer's next tick, only for a moving car.
      EXPECT_EQ(observer->OnMoveCollision(mover, person, 0), row.answer);
      // The collision call merely notes the crash, and this update carries it out. The result 0
      // means that the observer stays; 1 would end it.
      EXPECT_EQ(observer->Update(), 0);
      EXPECT_EQ(person->GetInjuryState() > 0, row.harms);
      EXPECT_EQ(person->mEventType == event.GetEventId(), row.harms);
    } else {
      EVehicle* other = car(row.x + 20.0f, row.y, false);
      EXPECT_EQ(observer->OnMoveCollision(mover, other, 0), row.answer);
      EXPECT_EQ(observer->Update(), 0);
      // The moving car is the one that takes the event's id and is to be cleared away, not the
      // standing car it ran into.
      EXPECT_EQ(mover->mEventType == event.GetEventId(), row.harms);
      // The wreck is to be cleared away (its burning out may add an unburn marker before).
      int wreckMarkers = 0;
      EDestructionMarkerQueue& queue = controller->GetDestructionMarkers();
      for (int i = markers; i < queue.GetCount(); ++i)
        wreckMarkers += queue.Get(i)->GetType() == 3 && queue.Get(i)->GetObjectId() == mover->GetId() ? 1 : 0;
      EXPECT_EQ(wreckMarkers, row.harms ? 1 : 0);
    }
  }

  // Once the blackout is over the crossing harms nobody and its observer ends.
  event.Finish(true, false);
  // The observer may still be used after Finish, as it stays with the controller until an update
  // of its own returns 1. Until then it must answer 0 and injure nobody.
  EVehicle* late = car(300.0f, 300.0f, true);
  EPerson* walker = AddPerson(320.0f, 300.0f);
  EXPECT_EQ(observer->OnMoveCollision(late, walker, 0), 0);
  EXPECT_EQ(walker->GetInjuryState(), 0);
  EXPECT_EQ(observer->Update(), 1);
}

// --- Broken power line ---

TEST_F(PowerEvents, ThePowerLineIsDrawnOnlyInAStormAndReadsItsRadiusInMetres) {
  weather = EWeatherManager::Create();
  ASSERT_TRUE(weather->Load(Parse(u"<climate initial=\"clear\"><weather name=\"clear\"/><weather name=\"Storm\"/>"
                                  u"<weather name=\"thunderstorm\"/><weather name=\"rain\"/></climate>")));
  PowerLineKeys(2);
  EFPBrokenPowerLine& event = PowerLine();
  EXPECT_FLOAT_EQ(event.GetInjureRadius(), 200.0f) << "4 m";
  EXPECT_EQ(event.GetCountAreas(), 2);
  struct Row {
    const char16_t* state;
    float frequency;
  };
  // The spelling differs from the loaded names, "storm" against "Storm" and "THUNDERSTORM" against
  // "thunderstorm", so both the state and the frequency must ignore case. In a storm the frequency
  // is the key's 3, otherwise 0, which keeps the kind out of the draw.
  for (const Row& row : {Row{u"clear", 0.0f}, Row{u"storm", 3.0f}, Row{u"THUNDERSTORM", 3.0f}, Row{u"rain", 0.0f}}) {
    weather->SetStateByName(BLWString(row.state), -1.0f);
    EXPECT_FLOAT_EQ(event.GetAverageFrequency(), row.frequency) << BLWString(row.state).ToNarrow().GetText();
  }
  // Without the key after a reset the radius is the default 10 m, and the reader says so.
  EXPECT_FALSE(event.LoadParameters(Parse(u"<EFPBrokenPowerLine><Enabled value=\"1\"/><AverageFrequency value=\"3\"/>"
                                          u"<Worth value=\"10\"/><CountAreas value=\"2\"/></EFPBrokenPowerLine>"),
                                    true));
  // 10 m × 50 units. The earlier load had set 200, so this also shows that a reset replaces the
  // old radius even though the load reports false.
  EXPECT_FLOAT_EQ(event.GetInjureRadius(), 500.0f);
}

TEST_F(PowerEvents, InitRegistersTheSitesAndLogsWhatIsMissingOrOutOfRange) {
  const PowerSite one = Site(1, 100.0f, 100.0f);
  const PowerSite two = Site(2, 4000.0f, 4000.0f, true, false);
  EGenericObject* stray = AddObject(AK_OBJECT, "openwire7", 0.0f, 0.0f);
  PowerLineKeys(2);
  EFPBrokenPowerLine& event = PowerLine();
  event.Init();
  // Names count sites from 1 and slots from 0, so "origwire1" fills slot 0. A part that was not
  // found leaves -1 in its slot, as the sparks of site 2 do.
  EXPECT_EQ(event.GetSiteObject(EFPBrokenPowerLine::kIntactWire, 0), one.intact->GetId());
  EXPECT_EQ(event.GetSiteObject(EFPBrokenPowerLine::kBrokenWire, 0), one.broken->GetId()) << "case ignored";
  EXPECT_EQ(event.GetSiteObject(EFPBrokenPowerLine::kWireCase, 1), two.box->GetId());
  EXPECT_EQ(event.GetSiteObject(EFPBrokenPowerLine::kSparks, 1), -1);
  EXPECT_TRUE(one.broken->IsHidden());
  EXPECT_TRUE(one.sparks->IsHidden());
  EXPECT_FALSE(one.intact->IsHidden());
  EXPECT_FALSE(stray->IsHidden()) << "a number beyond the sites is ignored";
  EXPECT_EQ(console.LogCount("EFPBrokenPowerline: Object 'wiresparks02' missing"), 1);
  // The short text catches every such line, so together with the check before it this proves that
  // no other part was reported.
  EXPECT_EQ(console.LogCount("missing"), 1);
  EXPECT_TRUE(console.Printed("openwire7 names no slot"));

  // An intact wire beyond the sites ends the walk at once.
  AddObject(AK_OBJECT, "origwire3", 0.0f, 0.0f);
  // The first Init's lines would be counted again otherwise. The sparks of site 2 are still
  // absent, so a count of 0 for "missing" shows that the walk stopped before it reached that
  // check.
  console.logged.clear();
  event.Init();
  EXPECT_EQ(console.LogCount("EFPBrokenPowerline: Init: Error number of areas is too small"), 1);
  EXPECT_EQ(console.LogCount("missing"), 0);
}

TEST_F(PowerEvents, TheLineBreaksAtASiteOutOfViewAndNeverWhereEverySiteIsSeenOrTheBoxIsMissing) {
  PowerTopView view;
  SetSceneApplication(&view);
  // Site 1 in view; site 2 out of it.
  const PowerSite one = Site(1, 100.0f, 100.0f);
  const PowerSite two = Site(2, 4000.0f, 4000.0f);
  PowerLineKeys(2);
  EFPBrokenPowerLine& event = PowerLine();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  // Slots count from 0, so area 1 is site 2, the one out of view.
  EXPECT_EQ(event.GetCurrentArea(), 1);
  EXPECT_TRUE(two.intact->IsHidden());
  EXPECT_FALSE(two.broken->IsHidden());
  EXPECT_FALSE(two.sparks->IsHidden());
  EXPECT_TRUE(two.box->HasFlag(OF_USABLE));
  EXPECT_FALSE(event.IsRepaired());
  EXPECT_FLOAT_EQ(place.x, two.sparks->mPosition.x);
  EXPECT_TRUE(one.broken->IsHidden()) << "the other site stays whole";
  ASSERT_TRUE(controller->HasObserverOfType(EFPObserverBrokenPowerLine::kType));
  // Finishing leaves the observer in place, so it is removed by hand; the later checks that no
  // observer exists would fail without this.
  event.Finish(true, false);
  controller->GetObservers().RemoveByType(EFPObserverBrokenPowerLine::kType);

  // Every broken wire in view: no start, nothing changed (each site tried once).
  two.broken->mPosition = {200.0f, 200.0f, 0.0f};
  two.broken->Hide();
  two.intact->Show();
  two.box->ClearFlag(OF_USABLE);
  // The wires and the box were put back by hand just before, so a change seen after this call
  // could only come from the refused start.
  EXPECT_EQ(event.Trigger(place, object, false), 0);
  EXPECT_FALSE(two.intact->IsHidden());
  EXPECT_TRUE(two.broken->IsHidden());
  EXPECT_FALSE(two.box->HasFlag(OF_USABLE));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBrokenPowerLine::kType));
  EXPECT_FALSE(event.IsActive());

  // A site without its junction box: no start, its wires untouched.
  scene->RemoveActor(two.box);
  two.broken->Show();
  two.broken->mPosition = {4000.0f, 4000.0f, 0.0f};
  two.broken->Hide();
  EXPECT_EQ(event.Trigger(place, object, false), 0);
  EXPECT_FALSE(two.intact->IsHidden());
  EXPECT_TRUE(two.broken->IsHidden());
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBrokenPowerLine::kType));

  // No site at all: no start.
  PowerLineKeys(0);
  // The new number of areas counts from the next Init on, which rebuilds the slots; here it leaves
  // none to choose from.
  event.Init();
  EXPECT_EQ(event.Trigger(place, object, false), 0);
}

TEST_F(PowerEvents, TheSparksInjureUnhurtPassersByButNeverAnEngineerAndTheBoxRepairsTheLine) {
  PowerTopView view;
  SetSceneApplication(&view);
  const PowerSite site = Site(1, 4000.0f, 4000.0f);
  PowerLineKeys(1);
  EFPBrokenPowerLine& event = PowerLine();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  auto* observer = static_cast<EFPObserverBrokenPowerLine*>(controller->GetObservers().FindByType(EFPObserverBrokenPowerLine::kType));
  ASSERT_NE(observer, nullptr);
  const eng::Vec3 at = site.sparks->mPosition;
  // The offsets give a distance of √(120² + 100²) ≈ 156, inside the radius of 200. The corner
  // person is √(190² + 190²) ≈ 269 away, although each offset alone is below 200, so a test by
  // square would wrongly include them.
  EPerson* near = AddPerson(at.x + 120.0f, at.y + 100.0f);
  EPerson* corner = AddPerson(at.x + 190.0f, at.y + 190.0f);  // inside the square, beyond the radius
  EPerson* far = AddPerson(at.x + 600.0f, at.y);
  EPerson* engineer = AddPerson(at.x + 10.0f, at.y);
  // The command is static so that it outlives the test, and it is made only if no command of that
  // name is registered yet. Having it is what makes the person an engineer.
  if (ECommandRegistry::Find("Repair") == nullptr) static PowerCommand repair("Repair");
  engineer->AddCommand("Repair", true);
  ASSERT_TRUE(engineer->IsEngineer());

  // Within one second of game time.
  for (float t = 0.0f; t < 1.0f + tick; t += tick) observer->Update();
  EXPECT_GT(near->GetInjuryState(), 0);
  EXPECT_EQ(near->mEventType, event.GetEventId());
  EXPECT_EQ(corner->GetInjuryState(), 0);
  EXPECT_EQ(far->GetInjuryState(), 0);
  EXPECT_EQ(engineer->GetInjuryState(), 0) << "engineers are never injured";

  // The repair: a use of the box takes 10 s; once done the wires swap back.
  float duration = 3.0f;
  // Slot 1 carries the id of the used object and slot 3 a pointer to the action's duration. The
  // observer writes through that pointer, which is how 3 s become the repair time; the variable
  // must stay alive during the call.
  EActionInfo info;
  info.SetInt(1, site.box->GetId());
  info.SetPointer(3, &duration);
  observer->OnActionStart("EActionUse", &info);
  EXPECT_FLOAT_EQ(duration, EFPObserverBrokenPowerLine::kRepairSeconds);
  observer->OnObjectUsed(engineer, site.box);
  EXPECT_TRUE(event.IsRepaired());
  EXPECT_FALSE(site.intact->IsHidden());
  EXPECT_TRUE(site.broken->IsHidden());
  EXPECT_TRUE(site.sparks->IsHidden());
  EXPECT_FALSE(site.box->HasFlag(OF_USABLE));
  EXPECT_EQ(observer->Update(), 1) << "the observer ends";
}

TEST_F(PowerEvents, ThePowerLineStaysOpenWhileItsInjuredRemainAndFailsAtTheFirstDeath) {
  PowerTopView view;
  SetSceneApplication(&view);
  Site(1, 4000.0f, 4000.0f);
  PowerLineKeys(1);
  EFPBrokenPowerLine& event = PowerLine();
  event.Init();
  struct Row {
    const char* label;
    bool repaired;
    int32_t injury;  // of the event's person: 0 none, 1 injured, 3 dead
    bool active;
    bool success;
  };
  const Row rows[] = {
      {"open, nobody hurt", false, 0, true, false},
      {"repaired, one injured", true, 1, true, false},
      {"repaired, nobody hurt", true, 0, false, true},
      {"open, one dead", false, 3, false, false},
      {"repaired, one dead", true, 3, false, false},
  };
  // A death decides first and fails the event even after the repair. Otherwise the event stays
  // open until the line is repaired and none of its people is injured, and then ends solved.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event.Trigger(place, object, false), 2);
    EPerson* person = AddPerson(0.0f, 0.0f);
    // The event recognises its victims by this id and not by where they are, so a person at the
    // origin, far from the sparks at 4020, counts.
    person->mEventType = event.GetEventId();
    if (row.injury == 1) person->Injure(0, true, -1);
    if (row.injury == 3) person->mInjuryState = 3;
    if (row.repaired) event.SetRepaired();
    event.Update();
    EXPECT_EQ(event.IsActive(), row.active);
    if (!row.active) {
      EXPECT_EQ(controller->GetLastEnd(event).success, row.success);
    }
    // Clears the row: an event still open would refuse the next Trigger, a remaining victim would
    // count in the next row, and the old observers would pile up.
    event.Finish(false, false);
    scene->RemoveActor(person);
    controller->GetObservers().Clear();
  }
}

TEST_F(PowerEvents, ThePowerLineAndItsObserverComeBackWholeFromTheirRecordsAndACutOneFails) {
  PowerTopView view;
  SetSceneApplication(&view);
  const PowerSite site = Site(1, 4000.0f, 4000.0f);
  PowerLineKeys(1);
  EFPBrokenPowerLine& event = PowerLine();
  event.Init();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  const std::string file = File("powerline.rec");
  ASSERT_TRUE(Save(event, file, kNow));
  std::unique_ptr<EFreeplayEvent> made = fpevents::MakeEvent("EFPBrokenPowerLine");
  auto& loaded = static_cast<EFPBrokenPowerLine&>(*made);
  ASSERT_TRUE(Load(loaded, file, kNow));
  EXPECT_TRUE(loaded.IsActive());
  // The loaded event has never read any keys, so the 200 can only come from the record.
  EXPECT_FLOAT_EQ(loaded.GetInjureRadius(), 200.0f);
  EXPECT_EQ(loaded.GetCurrentArea(), 0);
  for (int32_t part = 0; part < EFPBrokenPowerLine::kPartCount; ++part)
    EXPECT_EQ(loaded.GetSiteObject(static_cast<EFPBrokenPowerLine::Part>(part), 0),
              event.GetSiteObject(static_cast<EFPBrokenPowerLine::Part>(part), 0))
        << part;
  EXPECT_EQ(loaded.GetSiteObject(EFPBrokenPowerLine::kSparks, 0), site.sparks->GetId());

  // The power-line observer comes back watching the same box with the same sparks and radius.
  auto* observer = static_cast<EFPObserverBrokenPowerLine*>(controller->GetObservers().FindByType(EFPObserverBrokenPowerLine::kType));
  ASSERT_NE(observer, nullptr);
  const std::string watched = File("powerline_observer.rec");
  {
    // The writing archive lives in a block of its own, so it is closed and gone before the same
    // file is opened for reading.
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(watched.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(kNow);
    ASSERT_TRUE(observer->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  EFPObserverBrokenPowerLine back;
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(watched.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(kNow);
    ASSERT_TRUE(back.SerializeFrom(in));
  }
  EXPECT_EQ(back.GetWatchedId(), 0) << "the power line watches no object";
  EXPECT_EQ(back.GetSwitchId(), site.box->GetId());
  EXPECT_FALSE(back.IsDone());
  // The user is null here: it is the box that triggers the repair. The loaded observer reaches the
  // controller's running event, so the repair shows on event and not on the separately loaded
  // copy.
  back.OnObjectUsed(nullptr, site.box);
  EXPECT_TRUE(event.IsRepaired()) << "the loaded observer repairs the line";
  EXPECT_TRUE(site.sparks->IsHidden());

  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 2);
  std::unique_ptr<EFreeplayEvent> cut = fpevents::MakeEvent("EFPBrokenPowerLine");
  EXPECT_FALSE(Load(*cut, file, kNow));
  // A failed load must not leave half-read slots behind, so the fresh event still has its -1 for
  // no object.
  EXPECT_EQ(static_cast<EFPBrokenPowerLine&>(*cut).GetSiteObject(EFPBrokenPowerLine::kIntactWire, 0), -1);
}

}  // namespace
