// The objectives window and the message ticker in the whole HUD, headless on the build tree's
// media: the layout's binding and slide, the incident list (ring, wheel, rows, colours, tooltips),
// the mission's objective rows, the camera jumps, the team chat, the ticker's scroll, routing and
// states, and both savegame records with the refusals of bad ones.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/archive.h"
#include "baselib/moddevice.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/missions/supervisor.h"
#include "game/multiplayer/presentation_events.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/session_save.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "gui/hud/ingame_chat_events.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/message_ticker.h"
#include "net/mp_events_presentation.h"
#include "net/netarchive.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/navigator.h"
#include "gui/hud/objectives.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tests/vehicles/vehicle_world.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/text_format.h"

namespace {

namespace ti = TRVInterface;

class ObjFreeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return kind; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return -1; }
  int32_t GetScore() const override { return 0; }
  int32_t kind = 0;
};

// The fixture installs this host before the GUI is created and takes it back only after scene and
// game are gone, so it is present for the whole life of both.
class ObjHost final : public SessionHost {
 public:
  float GetTurnDuration() const override { return 60.0f; }
};

std::string ObjNarrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// Counts hits that overlap too, because the search resumes one character after the last hit:
// "++++" holds "+++" twice. The tests count the "+++" separators with it, where one too many must
// show up.
int ObjCount(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each test gets a freshly built GUI, while Start replaces only the session underneath it. Window
// and ticker therefore carry their contents from one Start to the next unless Setup or Clear
// empties them, which is why the table tests reset them in every case.
class ObjectivesTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last. A fatal failure in here makes the test
    // framework skip the test body but still run TearDown, so TearDown has to cope with a
    // half-built state.
    UILayoutFixture::SetUp();
    SetSessionHost(&host);
    ASSERT_TRUE(ti::InitElementTypes());
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    {
      // The mod device lives only for this block: it exists while the HUD is created and is
      // destroyed at the closing brace, before the menus are made.
      const std::unique_ptr<FSDeviceMod> mod = std::make_unique<FSDeviceMod>();
      ASSERT_TRUE(ti::CreateIngameGui());
    }
    ASSERT_TRUE(ti::CreateMenus());
    // The globals are read only after both create calls. The fixture keeps the addresses for its
    // checks and also to put the globals back after a test has set them to null.
    objectives = ti::gObjectives;
    ticker = ti::gMessageTicker;
    ASSERT_NE(objectives, nullptr);
    ASSERT_NE(ticker, nullptr);
    // The process id keeps test processes that run at the same time from writing each other's
    // file. Within one process every RoundTrip overwrites the same file.
    mArchiveFile = std::filesystem::temp_directory_path() / ("zun_objectives_" + std::to_string(::getpid()) + ".bin");
  }
  void TearDown() override {
    // The GUI goes first, while the scene and game it was showing still exist. Then the freeplay
    // pointer is withdrawn, the scene ends before the game, and the host is withdrawn last.
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    SetUnitCatalogueFreeplay(nullptr);
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    // Removing a file that does not exist is no error for this call, so tests that never write an
    // archive need no special case.
    std::filesystem::remove(mArchiveFile);
    UILayoutFixture::TearDown();
  }

  // A session of the kind: freeplay kinds (0 to 4) get the controller and the event list, -1 a
  // campaign mission with its objective rows. The scene's clock stands at 14:05:30.
  EMission& Start(int sessionKind, int freeplayKind) {
    // Ends the previous session in the same order as TearDown, so a test may call Start once per
    // table row. The returned mission belongs to the current session; a reference to it must not
    // be used after the next Start.
    SetUnitCatalogueFreeplay(nullptr);
    scene.reset();
    game.reset();
    game = std::make_unique<Game>();
    // Session kind, freeplay flag and player name are set before the mission and the scene are
    // made and before the window's Setup runs.
    game->SetSessionKind(sessionKind);
    game->SetFreeplay(freeplayKind >= 0);
    game->SetLocalPlayerName(BLString("Ann"));
    auto* mission = new EMission();
    // The raw pointer is handed over here and the fixture never deletes it.
    game->SetMission(mission);
    scene = std::make_unique<EScene>(false);
    scene->SetTimeOfDay(14, 5, 30);
    if (freeplayKind >= 0) {
      // The kind has to be in place before Setup runs in the next lines, and a campaign session
      // leaves the catalogue without a freeplay object at all.
      freeplay.kind = freeplayKind;
      SetUnitCatalogueFreeplay(&freeplay);
      objectives->Setup(CTrvObjectives::kSetupFreeplay);
    } else {
      objectives->Setup(CTrvObjectives::kSetupMission);
    }
    objectives->WakeUp();
    // Puts the window straight into its closed place without a slide, so a test finds it at y -194
    // right after Start, with no frames run.
    objectives->SetClosed();
    return *mission;
  }
  // Hands the event directly to the window, past any mouse handling of the GUI. The sender alone
  // decides what was hit, so a test can press a row without placing a cursor. The result is the
  // window's own answer whether it took the event.
  bool Send(int code, UIElement* sender) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    return objectives->HandleEvent(event);
  }
  // Frames of the GUI: the window's slide and rows, and the ticker's update, which the top panel
  // runs.
  void Frames(int n, float seconds = 0.05f) {
    // At the default step 8 frames make 0.4 s, enough for the window's 0.3 s slide, and a single
    // frame leaves it in mid-slide.
    for (int i = 0; i < n; ++i) Frame(seconds);
  }
  void AddEvents(int n, int firstKey = 0) {
    // Keys count upwards from `firstKey` and the list shows the newest first, so after
    // AddEvents(3) entry 0 has key 2 and entry 2 has key 0. The object identifier -1 means a jump
    // can only use the stored position, and the positions lie 100 units apart.
    for (int i = 0; i < n; ++i)
      objectives->AddEventEntry(BLWString(u"ID_EVENT_HOUSEFIRE"), eng::Vec4{100.0f * i, 0.0f, 0.0f, 1.0f}, -1,
                                firstKey + i);
  }
  // `write` fills an archive; the bytes after its header and an archive reading them back.
  template <class W>
  std::unique_ptr<BLArchive> RoundTrip(W write, std::string* bytes) {
    // The reader that is returned works on the one shared file, so a test must finish reading from
    // it before it calls RoundTrip again.
    const BLWString name(mArchiveFile.u16string().c_str());
    {
      // The writer is closed and destroyed at the end of this block, before the file is opened
      // again for its bytes.
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(name.GetText(), "H", 1, BLFM_WRITE));
      write(out);
      EXPECT_TRUE(out.Close());
    }
    std::FILE* file = std::fopen(mArchiveFile.c_str(), "rb");
    // The expectation is not fatal, since a fatal one cannot be used in a function that returns a
    // value. The code therefore goes on after a failure, and the lines below check the handle
    // again.
    EXPECT_NE(file, nullptr);
    std::string all;
    char buffer[256];
    std::size_t got = 0;
    while (file != nullptr && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) all.append(buffer, got);
    if (file != nullptr) std::fclose(file);
    *bytes = all.size() >= 6 ? all.substr(6) : std::string();
    // The archive opens the whole file, header included; only the copy in `bytes` has the 6 header
    // bytes cut off, so that comparisons cover just what `write` produced.
    auto in = std::make_unique<BLArchive>();
    EXPECT_TRUE(in->OpenRead(name.GetText(), nullptr, nullptr, BLFM_READ, false));
    return in;
  }
  // A refusal is a console line that starts with '?' and names `who` somewhere. Lines printed
  // earlier count as well, so callers clear the console before the read they want to judge.
  bool PrintedRefusal(const char* who) {
    for (const std::string& line : Printed())
      if (line[0] == '?' && line.find(who) != std::string::npos) return true;
    // Reached when no printed line fits, which is what the accepted records expect.
    return false;
  }
  // The queued camera move's count after a press on event row `row` of a fully open window.
  int JumpMoves(int row) {
    // Emptying the queue first makes the count belong to this press alone: 0 means the window
    // chose not to fly, 1 means one move was queued.
    scene->ClearCameraMoves();
    Send(kUIEventPressed, objectives->GetEventButton(row));
    return scene->mCameraMoves.GetCount();
  }

  // Host and freeplay object are members, not locals of SetUp or Start, because their addresses
  // stay registered until TearDown withdraws them.
  ObjHost host;
  ObjFreeplay freeplay;
  // The prototypes outlive the scene's objects made from them (TearDown ends the scene first).
  std::unique_ptr<VehiclePrototype> vehiclePrototype;
  std::unique_ptr<PersonPrototype> personPrototype;
  // The scene is reset before the game both in Start and in TearDown; declaring it after the game
  // gives the same order if the members are destroyed without a reset.
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  // Borrowed pointers to the two global windows; DestroyIngameGui and DestroyMenus end the GUI,
  // not this fixture's destructor.
  CTrvObjectives* objectives = nullptr;
  CTrvMessageTicker* ticker = nullptr;
  std::filesystem::path mArchiveFile;
};

// --- Layout, slide and team mode ---

TEST_F(ObjectivesTest, TheLayoutBindsEveryNameAndTheWindowSlidesDownFromTheTopEdge) {
  // Any console line naming the window's class since the setup is taken as a sign that some layout
  // name was not bound.
  for (const std::string& line : Printed()) EXPECT_EQ(line.find("CTrvObjectives"), std::string::npos) << line;
  ASSERT_TRUE(objectives->IsLoaded());
  // The colours come from the top panel's defines.
  EXPECT_EQ(objectives->GetEntryColor(CTrvObjectives::kRunningNormal), BLColor(255, 255, 255, 255));
  // Only the red, green and blue parts differ between the entries; alpha is expected to be full in
  // all three checks.
  EXPECT_EQ(objectives->GetEntryColor(CTrvObjectives::kFailedNormal), BLColor(0xff, 0x60, 0x50, 255));
  EXPECT_EQ(objectives->GetEntryColor(CTrvObjectives::kSolvedHighlighted), BLColor(0xa0, 0xff, 0xa0, 255));
  // The ticker drives the window's box and text; the text waits right of the box.
  ASSERT_NE(ticker->GetBox(), nullptr);
  ASSERT_NE(ticker->GetText(), nullptr);
  EXPECT_TRUE(ticker->GetText()->IsSingleLine());
  // This is the text's resting place, just past the box's right edge by the start offset. The
  // ticker tests further down expect it back there after a run.
  EXPECT_FLOAT_EQ(ticker->GetTextX(), ticker->GetBox()->GetWidth() + ticker->GetTextStartX());

  Start(session_kind::kSinglePlayer, 0);
  // The window is centred on a screen 1024 wide: (1024 - 676) / 2 = 174.
  EXPECT_FLOAT_EQ(objectives->GetPositionX(), (1024.0f - 676.0f) / 2.0f);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), -194.0f);
  EXPECT_FALSE(objectives->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(objectives->GetCloseButton()->IsSleeping());
  // Single player: the headline and its background, no tabs.
  EXPECT_FALSE(objectives->GetHeadline()->IsSleeping());
  EXPECT_FALSE(objectives->GetSingleBackground()->IsSleeping());
  EXPECT_TRUE(objectives->GetTeamBackground()->IsSleeping());
  EXPECT_TRUE(objectives->GetChatTab()->IsSleeping());
  // Open: the buttons swap and the window reaches y 0 after 0.3 s.
  EXPECT_TRUE(Send(kUIEventClick, objectives->GetOpenButton()));
  EXPECT_TRUE(objectives->IsShown());
  EXPECT_TRUE(objectives->GetOpenButton()->IsSleeping());
  // Eight frames make 0.4 s, so the 0.3 s slide is over and the position must be exact, not merely
  // close.
  Frames(8);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), 0.0f);
  // Close: the boxes and the headline sleep.
  EXPECT_TRUE(Send(kUIEventClick, objectives->GetCloseButton()));
  EXPECT_FALSE(objectives->IsShown());
  EXPECT_TRUE(objectives->GetObjectivesBox()->IsSleeping());
  EXPECT_TRUE(objectives->GetHeadline()->IsSleeping());
  Frames(8);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), -194.0f);
}

// --- Incidents ---

TEST_F(ObjectivesTest, TheListKeepsTheNewestTwentyAndTheWheelScrollsOnlyWithinIt) {
  Start(session_kind::kSinglePlayer, 0);
  // Keys 0 to 24 go in and twenty stay, so the five oldest, keys 0 to 4, are dropped: entry 0 is
  // key 24 and entry 19 is key 5.
  AddEvents(25);
  ASSERT_EQ(objectives->GetEntryCount(), 20);
  EXPECT_EQ(objectives->GetEntry(0).key, 24);
  EXPECT_EQ(objectives->GetEntry(19).key, 5);
  // The time is taken from the scene's clock, which Start set to 14:05:30.
  EXPECT_EQ(objectives->GetEntry(0).hour, 14);
  EXPECT_EQ(objectives->GetEntry(0).minute, 5);
  EXPECT_EQ(objectives->GetEntry(0).second, 30);

  // `downs` wheel steps are sent first, then `ups`; `first` is the expected index of the entry in
  // the top row.
  struct Case {
    int entries;
    int downs, ups;
    int first;
  };
  // The expected values fit four visible rows: 7 entries scroll to 3 at most, 5 entries to 1, and
  // 4 not at all. The limit has to act at every step: with 7 entries, five steps down stop at 3
  // and one step up gives 2, whereas limiting only the sum 5 - 1 = 4 would give 3.
  const Case cases[] = {
      {7, 2, 0, 2}, {7, 5, 0, 3}, {7, 5, 1, 2}, {7, 1, 4, 0}, {4, 3, 0, 0}, {5, 3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.downs) + " down, " +
                 std::to_string(c.ups) + " up");
    // Setup empties the list and puts the scroll position back to 0, so no case inherits anything
    // from the one before.
    objectives->Setup(CTrvObjectives::kSetupFreeplay);
    AddEvents(c.entries);
    // The steps down come from a row's button and the steps up from another row's text, so both
    // kinds of element must count as part of the list.
    for (int i = 0; i < c.downs; ++i) Send(kUIEventWheelDown, objectives->GetEventButton(0));
    for (int i = 0; i < c.ups; ++i) Send(kUIEventWheelUp, objectives->GetEventText(1));
    EXPECT_EQ(objectives->GetFirstVisible(), c.first);
  }
  // The wheel over an element of another window changes nothing.
  objectives->Setup(CTrvObjectives::kSetupFreeplay);
  AddEvents(7);
  Send(kUIEventWheelDown, ti::gNavigator);
  EXPECT_EQ(objectives->GetFirstVisible(), 0);
}

TEST_F(ObjectivesTest, ANewIncidentPeeksTheClosedWindowOpenWithTimedRows) {
  Start(session_kind::kSinglePlayer, 0);
  // The window is closed after Start, and the new incidents alone must open it partly; nothing is
  // clicked.
  AddEvents(3);
  EXPECT_TRUE(objectives->IsPeeking());
  EXPECT_FLOAT_EQ(objectives->GetOpenY(), CTrvObjectives::kPeekY);
  // Half a second, longer than the slide, so the window has come to rest at the peek height.
  Frames(10);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), -157.0f);
  EXPECT_EQ(ObjNarrow(objectives->GetEventText(0)->GetText()),
            "14:05 " + ObjNarrow(UILookupText(BLWString(u"ID_EVENT_HOUSEFIRE"))));
  // Three incidents fill the rows 0 to 2, so the third row must be awake as well.
  EXPECT_FALSE(objectives->GetEventText(2)->IsSleeping());
  // The rows stand one below the other.
  EXPECT_LT(objectives->GetEventText(0)->GetTransform().mOffsetY, objectives->GetEventText(1)->GetTransform().mOffsetY);
  // While peeking the close button stays asleep.
  EXPECT_FALSE(objectives->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(objectives->GetCloseButton()->IsSleeping());
  // The toggle closes a peeking window from about where it stands (the open position back at
  // the top), and opens it fully the next time.
  objectives->ToggleOpen();
  EXPECT_FLOAT_EQ(objectives->GetOpenY(), 0.0f);
  EXPECT_FALSE(objectives->IsShown());
  EXPECT_FALSE(objectives->IsPeeking());
  // 157 / 214 of the closed height is about -142.33. The slide therefore starts some 15 units
  // below the peek position of -157, not exactly at it.
  EXPECT_NEAR(objectives->GetPositionY(), -194.0f * (157.0f / 214.0f), 0.01f);
  Frames(10);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), -194.0f);
  // The window is fully closed now and no longer peeking, so the same call opens it all the way to
  // y 0.
  objectives->ToggleOpen();
  EXPECT_TRUE(objectives->IsShown());
  Frames(10);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), 0.0f);
  // An incident added while it is shown does not peek.
  AddEvents(1, 50);
  EXPECT_FALSE(objectives->IsPeeking());
  EXPECT_FLOAT_EQ(objectives->GetOpenY(), 0.0f);
}

TEST_F(ObjectivesTest, RowsTakeTheirColourTooltipAndButtonFromTheState) {
  struct Case {
    // Each row of the table starts its own session, because the start kind is read from the
    // freeplay object and decides whether the time is shown.
    const char* name;
    int startKind;
    int state;  // -1 running, else solved (1) or failed (2)
    bool timed;
    const char* tooltip;
    bool button;
    CTrvObjectives::ColorIndex color;
  };
  // A solved incident loses both its tooltip and its button, a failed one loses the tooltip but
  // can still be pressed, and a running one has both. With start kind 2 the row's text has no
  // "14:05 " in front.
  const Case cases[] = {
      {"running", 0, -1, true, "ID_EVENT_ACCIDENT_TOOLTIP", true, CTrvObjectives::kRunningNormal},
      {"solved", 0, 1, true, "", false, CTrvObjectives::kSolvedNormal},
      {"failed", 1, 2, true, "", true, CTrvObjectives::kFailedNormal},
      {"under the campaign", 2, -1, false, "ID_EVENT_ACCIDENT_TOOLTIP", true,
       CTrvObjectives::kRunningNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(session_kind::kSinglePlayer, c.startKind);
    // Two incidents are added so that the state change by key can be seen to hit the right one:
    // key 7 becomes entry 1 and key 8, added later, entry 0.
    objectives->AddEventEntry(BLWString(u"ID_EVENT_ACCIDENT"), eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, -1, 7);
    objectives->AddEventEntry(BLWString(u"ID_EVENT_INJURED"), eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, -1, 8);
    // The second argument is true for solved and false for failed, so state 2 passes false. For a
    // running incident the call is left out.
    if (c.state > 0) objectives->SetEventEntryState(7, c.state == 1, 250);
    objectives->SetOpened();
    // With SetOpened and this call the rows are filled at once, without any frames for a slide.
    objectives->RefreshList();
    // The accident is the older entry: row 1, with the time of day unless under the campaign.
    const std::string accident = ObjNarrow(UILookupText(BLWString(u"ID_EVENT_ACCIDENT")));
    EXPECT_EQ(ObjNarrow(objectives->GetEventText(1)->GetText()), c.timed ? "14:05 " + accident : accident);
    EXPECT_EQ(ObjNarrow(objectives->GetEventButton(1)->GetTooltip()), c.tooltip);
    EXPECT_EQ(!objectives->GetEventButton(1)->IsSleeping(), c.button);
    EXPECT_EQ(objectives->GetEventText(1)->GetTextColor(), objectives->GetEntryColor(c.color));
    if (c.state > 0) {
      EXPECT_EQ(objectives->GetEntry(1).value, 250);
    }
    // The other key is untouched.
    EXPECT_EQ(objectives->GetEntry(0).state, CTrvObjectives::kRunning);
  }
}

TEST_F(ObjectivesTest, UpToThreeObjectivesUseTheLargeRowsAndFourOrMoreTheSmallOnes) {
  // `large` and `small` are the numbers of rows of each size that must be awake.
  struct Case {
    int objectives;
    int large, small;
  };
  // The sizes never mix: 3 objectives take three large rows, 4 take four small ones. Eight
  // objectives show only six, because there are no more small rows.
  const Case cases[] = {{1, 1, 0}, {3, 3, 0}, {4, 0, 4}, {6, 0, 6}, {8, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectives);
    EMission& mission = Start(session_kind::kSinglePlayer, -1);
    for (int i = 0; i < c.objectives; ++i) mission.GetObjectives().Add(("ID_OBJ_" + std::to_string(i)).c_str());
    // The first objective added is the solved one. Its tick is expected in row 0, so objectives
    // stand in the order they were added, unlike incidents, which show the newest first.
    mission.GetObjectives().SetSolved("ID_OBJ_0", true);
    objectives->SetOpened();
    objectives->RefreshList();
    // An element that is asleep is not shown, so counting those awake gives the rows in use.
    int large = 0, small = 0, ticks = 0;
    for (int i = 0; i < CTrvObjectives::kLargeRows; ++i) large += objectives->GetLargeText(i)->IsSleeping() ? 0 : 1;
    for (int i = 0; i < CTrvObjectives::kSmallRows; ++i) {
      small += objectives->GetSmallText(i)->IsSleeping() ? 0 : 1;
      // Large and small rows share one set of ticks, so the number of ticks awake must equal the
      // rows of both sizes together.
      ticks += objectives->GetTick(i)->IsSleeping() ? 0 : 1;
    }
    EXPECT_EQ(large, c.large);
    EXPECT_EQ(small, c.small);
    EXPECT_EQ(ticks, c.large + c.small);
    EXPECT_TRUE(objectives->GetTick(0)->IsToggled());
    // With a single objective there is no second row whose tick could be judged.
    if (c.objectives > 1) {
      EXPECT_FALSE(objectives->GetTick(1)->IsToggled());
    }
  }
}

// --- Jumps ---

TEST_F(ObjectivesTest, APressOnARowFliesTheCameraToTheIncidentUnlessItIsThereOrTheWindowSlides) {
  Start(session_kind::kSinglePlayer, 0);
  ASSERT_NE(scene->mCamera, nullptr);
  const eng::Vec3 angles{30.0f, 40.0f, 0.0f};
  scene->mCamera->SetOrientation(angles);
  // The first column of the rotation is the viewing direction. The test uses it to work out the
  // same spot the window should fly to: 2000 units back from the target along the view.
  const eng::Vec3 forward = eng::EulerToMatrix(angles).Column(0);
  // A plain object, a person in a vehicle and an identifier nothing has.
  auto* object = new scenetest::FakeObject(AK_HOUSE, nullptr, 40);
  scene->AddActor(object, false);
  object->mPosition = {3000.0f, 1000.0f, 0.0f};
  vehiclePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"RTW"));
  auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(vehiclePrototype.get()), false));
  // Vehicle, person and object stand far from each other and from the stored position, so the spot
  // a jump aims at tells which of them was used.
  vehicle->mPosition = {5000.0f, 2000.0f, 0.0f};
  personworld::PrototypeTraits traits;
  personPrototype = personworld::MakePrototype(traits);
  auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(personPrototype.get()), false));
  person->mPosition = {100.0f, 100.0f, 0.0f};
  // From here on the incident must lead to the vehicle; the person's own position (100, 100) must
  // play no part.
  person->SetVehicleId(vehicle->mID);

  struct Case {
    const char* name;
    int32_t objectId;
    eng::Vec3 target;
  };
  // The position stored with the incident, used when the identifier is -1 or finds no object.
  const eng::Vec3 stored{1000.0f, 500.0f, 0.0f};
  const Case cases[] = {
      {"no object", -1, stored},
      {"a removed object", 77, stored},
      {"an object", 40, object->mPosition},
      {"a person in a vehicle", person->mID, vehicle->mPosition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objectives->Setup(CTrvObjectives::kSetupFreeplay);
    objectives->AddEventEntry(BLWString(u"ID_EVENT_INJURED"), eng::Point(stored), c.objectId, 1);
    // Places the window fully open without a slide, since a press while it slides would be
    // ignored.
    objectives->SetOpened();
    // Within 50 units of the spot 2000 units before the target: nothing is queued.
    scene->mCamera->SetPosition(c.target - forward * 2000.0f + eng::Vec3{30.0f, 0.0f, 0.0f});
    // The camera stands 30 units from the wanted spot, inside the limit of 50. The window must
    // still take the press, though it queues no move.
    EXPECT_TRUE(Send(kUIEventPressed, objectives->GetEventButton(0)));
    EXPECT_EQ(JumpMoves(0), 0);
    // Farther: one move.
    scene->mCamera->SetPosition(c.target - forward * 2000.0f + eng::Vec3{60.0f, 0.0f, 0.0f});
    // At 60 units the limit is passed and the same press must queue exactly one move.
    EXPECT_EQ(JumpMoves(0), 1);
  }
  // A row beyond the list takes nothing; a window still sliding jumps nowhere.
  EXPECT_FALSE(Send(kUIEventPressed, objectives->GetEventButton(3)) && scene->mCameraMoves.GetCount() > 0);
  // Closing first and then toggling starts an opening slide; since no frame runs, the window is
  // still sliding when the row is pressed.
  objectives->SetClosed();
  objectives->ToggleOpen();
  ASSERT_TRUE(objectives->IsSliding());
  EXPECT_EQ(JumpMoves(0), 0);

  // Near the map boundary the border pitch replaces the camera's.
  scene->mMapOuterBoundaries.AddPoint(0.0f, 0.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(1200.0f, 0.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(1200.0f, 1200.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(0.0f, 1200.0f, 0.0f, false);
  // Set to 60 so that it differs clearly from the camera's own 40; with equal values the two
  // checks below could not tell the pitches apart.
  objectives->SetBorderPitch(60.0f);
  objectives->Setup(CTrvObjectives::kSetupFreeplay);
  objectives->AddEventEntry(BLWString(u"ID_EVENT_INJURED"), eng::Point(stored), -1, 1);
  objectives->SetOpened();
  // Same heading as the camera, 30, but with the border pitch in place of 40.
  const eng::Vec3 border = eng::EulerToMatrix({30.0f, 60.0f, 0.0f}).Column(0);
  scene->mCamera->SetPosition(stored - border * 2000.0f);
  // The camera already stands where the border pitch puts it, so nothing is queued. The spot
  // worked out from the camera's own pitch, right in the cases above, now counts as away and gives
  // one move.
  EXPECT_EQ(JumpMoves(0), 0);
  scene->mCamera->SetPosition(stored - forward * 2000.0f);
  EXPECT_EQ(JumpMoves(0), 1);
}

// --- Team chat and the replay button ---

TEST_F(ObjectivesTest, TheTeamChatScrollsByTheRowsOfAMessageAndSendsWithTheLocalName) {
  // The lambda only starts the hosted match and hands out its game, so that the reference can be
  // bound in one step after Start has replaced the game.
  Game& session = [&]() -> Game& {
    Start(session_kind::kHostMatch, 3);
    return *game;
  }();
  objectives->SetOpened();
  objectives->WakeUp();
  // What the session queued while it started (the game speed) is not the chat's.
  session.GetEventQueue().clear();
  // Multiplayer: the tabs instead of the headline.
  EXPECT_TRUE(objectives->GetHeadline()->IsSleeping());
  EXPECT_FALSE(objectives->GetTeamBackground()->IsSleeping());
  // The tab of the page being shown is the disabled one; after the click on the chat tab the same
  // holds for that tab.
  EXPECT_TRUE(objectives->GetObjectivesTab()->IsDisabled());
  EXPECT_TRUE(Send(kUIEventClick, objectives->GetChatTab()));
  EXPECT_EQ(objectives->GetChatMode(), 1);
  EXPECT_FALSE(objectives->GetChatBox()->IsSleeping());
  EXPECT_FALSE(objectives->GetInput()->IsSleeping());
  EXPECT_TRUE(objectives->GetChatTab()->IsDisabled());

  // A new line enters at row 4 and pushes the older ones towards row 0. The row is kept as text
  // here, so that it can be found again after scrolling.
  objectives->AddChatLine(BLWString(u"Bob"), BLWString(u"short"));
  const BLWString one = objectives->GetHistoryRow(4);
  EXPECT_NE(ObjNarrow(one).find("short"), std::string::npos);
  // A message two rows long scrolls the history by two; its second row starts with "§(6)".
  std::u16string words;
  // 25 times "water " and "end" give 153 characters, enough to need a second row. The word "end"
  // marks the last row and "water" the one above it.
  for (int i = 0; i < 25; ++i) words += u"water ";
  words += u"end";
  objectives->AddChatLine(BLWString(u"Bob"), BLWString(words.c_str()));
  // "short" stood in row 4 and must now be in row 2: it moved by the two rows of the long message,
  // not by one per message.
  EXPECT_EQ(objectives->GetHistoryRow(2), one);
  EXPECT_EQ(objectives->GetHistoryRow(4).Left(4), BLWString(u"\u00a7(6)"));
  EXPECT_NE(ObjNarrow(objectives->GetHistoryRow(4)).find("end"), std::string::npos);
  EXPECT_NE(ObjNarrow(objectives->GetHistoryRow(3)).find("water"), std::string::npos);
  // The text element shows all history rows as one text, with a blank and a line break between
  // them.
  EXPECT_NE(ObjNarrow(objectives->GetHistoryText()->GetText()).find(" \n"), std::string::npos);

  // Return sends the input's line under the local player's name and empties the input.
  objectives->GetInput()->SetText(BLWString(u"need water"));
  EXPECT_TRUE(Send(kUIEventReturn, objectives->GetInput()));
  // The queue was emptied after the session start, so the one event in it can only be the chat
  // line.
  ASSERT_EQ(session.GetEventQueue().size(), 1u);
  const auto* sent = dynamic_cast<const MPChatEvent*>(session.GetEventQueue().front().get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(ObjNarrow(sent->GetSender()), "Ann");
  // The input must be empty after sending; the second Return below relies on that.
  EXPECT_TRUE(objectives->GetInput()->GetText().IsEmpty());
  // An empty input sends nothing.
  EXPECT_TRUE(Send(kUIEventReturn, objectives->GetInput()));
  EXPECT_EQ(session.GetEventQueue().size(), 1u);

  // Back to the objectives, and the end of a mission clears the history.
  Send(kUIEventClick, objectives->GetObjectivesTab());
  EXPECT_EQ(objectives->GetChatMode(), 0);
  EXPECT_TRUE(objectives->GetInput()->IsSleeping());
  // Reset must clear every history row, including the ones the long message filled.
  objectives->Reset();
  for (int i = 0; i < CTrvObjectives::kHistoryRows; ++i) EXPECT_TRUE(objectives->GetHistoryRow(i).IsEmpty());
  EXPECT_FALSE(objectives->GetChatTab()->IsDisabled());
}

TEST_F(ObjectivesTest, TheReplayButtonQueuesTheLastSupervisorMessageOnlyWhileTheQueueIsEmpty) {
  Start(session_kind::kSinglePlayer, -1);
  ESupervisor* supervisor = ESupervisor::Create();
  ASSERT_NE(supervisor, nullptr);
  // Starts from an empty queue, so the counts below come from the button alone.
  supervisor->Clear();
  // No hint yet: nothing.
  Send(kUIEventClick, objectives->GetAgainButton());
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  // With a hint known, the first click queues it. The second finds the queue occupied and adds
  // nothing, so the count stays at 1.
  objectives->SetLastHint(BLWString(u"M01_SUPERVISOR"), true);
  Send(kUIEventClick, objectives->GetAgainButton());
  EXPECT_EQ(supervisor->GetQueuedCount(), 1);
  Send(kUIEventClick, objectives->GetAgainButton());
  EXPECT_EQ(supervisor->GetQueuedCount(), 1);
  // A mode change forgets the hint.
  supervisor->Clear();
  // The queue was emptied just before, because a message still waiting would block the button by
  // itself and hide whether the hint was forgotten.
  objectives->Setup(CTrvObjectives::kSetupMission);
  Send(kUIEventClick, objectives->GetAgainButton());
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  // The test created the supervisor, so it also ends it; TearDown does not.
  ESupervisor::Destroy();
}

// --- Ticker ---

TEST_F(ObjectivesTest, TheSecondMessageFollowsWithTheSeparatorOnceTheFirstHasEnteredTheBox) {
  Start(session_kind::kSinglePlayer, 0);
  const int first = ticker->AddMessageText(BLWString(u"First news"), 1.0f, 1.0f, 1.0f);
  const int second = ticker->AddMessageText(BLWString(u"Second news"), 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateQueued);
  bool secondBeforeFirstEntered = false;
  // Runs until the second message is shown, for at most 400 frames or 20 s, so a message that
  // never comes makes the test fail instead of hang.
  for (int i = 0; i < 400 && !ticker->IsMessageShown(second); ++i) {
    Frames(1);
    // The way the text has moved left from its resting place: 0 at rest and growing while it
    // scrolls.
    const float travelled = ticker->GetTextStartX() + ticker->GetBox()->GetWidth() - ticker->GetTextX();
    if (ticker->IsMessageShown(second) && travelled < 0.0f) secondBeforeFirstEntered = true;
  }
  ASSERT_TRUE(ticker->IsMessageShown(first));
  ASSERT_TRUE(ticker->IsMessageShown(second));
  EXPECT_FALSE(secondBeforeFirstEntered);
  const std::string line = ObjNarrow(ticker->GetText()->GetText());
  // Finding the text at index 0 with a search that may not go further is a test for "starts with".
  EXPECT_EQ(line.rfind("First news", 0), 0u);
  EXPECT_EQ(ObjCount(line, "+++"), 1);
  // The separator belongs in front of the second message, with three blanks on each side, so the
  // first message carries none.
  EXPECT_LT(line.find("First news"), line.find("   +++   Second news"));
}

TEST_F(ObjectivesTest, AMessageWiderThanTheTextArrivesInPiecesWithoutASecondSeparator) {
  Start(session_kind::kSinglePlayer, 0);
  // A report one and a half times as wide as the text element.
  const float elementWidth = ticker->GetText()->GetWidth();
  std::u16string text;
  // Adds words until the text measures 1.5 times the element's width. The limit of 2000 ends the
  // loop if measuring gives nothing, and the changing letter keeps the pieces distinguishable.
  for (int i = 0; ticker->MeasureText(BLWString(text.c_str())) < 1.5f * elementWidth && i < 2000; ++i)
    text += u"report " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
  ASSERT_GT(ticker->MeasureText(BLWString(text.c_str())), elementWidth);
  // The short message goes first, so the wide one follows another and needs exactly one separator,
  // before its first piece.
  ticker->AddMessageText(BLWString(u"Short"), 1.0f, 1.0f, 1.0f);
  const int wide = ticker->AddMessageText(BLWString(text.c_str()), 1.0f, 1.0f, 1.0f);
  int separators = 0;
  bool split = false;
  // Runs until every message has left the list, with steps of 0.25 s and a limit on the frames in
  // case the list does not empty.
  for (int i = 0; i < 20000 && ticker->GetMessageCount() > 0; ++i) {
    Frames(1, 0.25f);
    // Only two messages were added, so a count above 2 shows that the wide one was cut into
    // pieces.
    if (ticker->GetMessageCount() > 2) split = true;
    for (int m = 0; m < ticker->GetMessageCount(); ++m)
      EXPECT_LE(ObjCount(ObjNarrow(ticker->GetMessage(m).text), "+++"), 1);
    separators = std::max(separators, ObjCount(ObjNarrow(ticker->GetText()->GetText()), "+++"));
    // The line never runs beyond the text element.
    EXPECT_LE(ticker->MeasureText(ticker->GetText()->GetText()), elementWidth + 1.0f);
  }
  EXPECT_TRUE(split);
  // The highest number seen in any frame: one proves the separator appeared, and no more than one
  // proves that later pieces came without it.
  EXPECT_EQ(separators, 1);
  EXPECT_FALSE(ticker->IsMessageShown(wide));
  EXPECT_EQ(ticker->GetMessageCount(), 0);
}

TEST_F(ObjectivesTest, MessagesForAPlayerReachOnlyThatPlayersMachine) {
  // `queuedHere` tells whether the message goes into this machine's ticker, `sent` how many events
  // must be waiting for the network.
  struct Case {
    const char* name;
    int kind;
    int player;
    bool queuedHere;
    std::size_t sent;
  };
  // Player 0 is the host and -1 stands for all players. The host keeps a message for itself
  // without sending it, sends one for player 2 without showing it, and does both for -1. A client
  // does neither.
  const Case cases[] = {
      {"host, player 2", session_kind::kHostMatch, 2, false, 1},
      {"host, every player", session_kind::kHostMatch, -1, true, 1},
      {"host, the host only", session_kind::kHostMatch, 0, true, 0},
      {"single player", session_kind::kSinglePlayer, -1, true, 0},
      {"client", session_kind::kClientMatch, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.kind, 3);
    // The ticker outlives Start, so the last case's message is cleared, and so are the events the
    // session queued while starting.
    ticker->Clear();
    game->GetEventQueue().clear();
    const int id = ticker->AddMessageForPlayer(BLWString(u"ID_TICKER_NEW_EVENT"), c.player, 1.0f, 0.5f, 0.0f);
    // A negative identifier means that nothing was queued on this machine.
    EXPECT_EQ(id >= 0, c.queuedHere);
    EXPECT_EQ(ticker->GetMessageCount(), c.queuedHere ? 1 : 0);
    ASSERT_EQ(game->GetEventQueue().size(), c.sent);
    if (c.sent == 1) {
      const auto* event = dynamic_cast<const MPGameMessageEvent*>(game->GetEventQueue().front().get());
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(event->GetType(), 15);
      EXPECT_EQ(event->GetPlayer(), c.player);
      uint8_t r = 0, g = 0, b = 0, a = 0;
      event->GetColor(r, g, b, a);
      EXPECT_EQ(r, 255);
      // The colour parts are given from 0 to 1 and travel as bytes: 0.5 * 255 = 127.5, which is
      // rounded up to 128.
      EXPECT_EQ(g, 128);
      EXPECT_EQ(b, 0);
      EXPECT_EQ(a, 255);
    }
  }
  // The host's event on the clients: for player 2 shown on player 2's machine only, for -1 on
  // every one.
  for (int target : {2, -1}) {
    for (int local : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "for " << target << " on " << local);
      // Each pair gets a new client session, since the local player is part of the game.
      Start(session_kind::kClientMatch, 3);
      ASSERT_TRUE(game->SetLocalPlayer(local));
      ticker->Clear();
      Net::MPGameMessageEvent event;
      event.mPlayer = static_cast<int8_t>(target);
      event.mTextId = BLString("ID_TICKER_NEW_EVENT");
      presentation_events::OnGameMessage(event);
      // The condition covers both comparisons before the choice is made: 1 if the message is for
      // all or for this player, otherwise 0.
      EXPECT_EQ(ticker->GetMessageCount(), target == -1 || local == target ? 1 : 0);
    }
  }
}

// The host's game message travels in the network layer's form of its type; a client shows
// only what its host sent.
TEST_F(ObjectivesTest, AGameMessageTravelsInItsNetworkFormAndOnlyTheHostsIsShown) {
  Start(session_kind::kClientMatch, 3);
  ASSERT_TRUE(game->SetLocalPlayer(2));
  // Writes the game's own event; the checks below read it back with the network layer's separate
  // type, so both must agree on the order and size of the fields.
  const auto written = [](int player) {
    auto message = std::make_unique<BLNetArchive>();
    MPGameMessageEvent(BLWString(u"ID_TICKER_NEW_EVENT"), 255, 128, 0, 255, player).Write(*message);
    return message;
  };
  {
    const std::unique_ptr<BLNetArchive> message = written(2);
    ASSERT_FALSE(message->HasFailed());
    BLNetArchive reader(message->GetStream());
    Net::MPGameMessageEvent form;
    ASSERT_TRUE(form.Read(reader));
    EXPECT_EQ(form.mPlayer, 2);
    EXPECT_EQ(form.mColor.g, 128);
    EXPECT_EQ(form.mTextId, BLString("ID_TICKER_NEW_EVENT"));
  }
  // A player out of range is refused when writing, so the archive itself is marked as failed.
  EXPECT_TRUE(written(4)->HasFailed()) << "no player 4 travels";
  // Sender 1 is another player and its message must be dropped, although it is addressed to the
  // local player 2; sender -1 is the host.
  for (int sender : {1, -1}) {
    SCOPED_TRACE(sender);
    ticker->Clear();
    const std::unique_ptr<BLNetArchive> message = written(2);
    BLNetArchive reader(message->GetStream());
    Net::MPGameMessageEvent form;
    ASSERT_TRUE(form.Read(reader));
    form.SetSender(sender);
    presentation_events::OnGameMessage(form);
    EXPECT_EQ(ticker->GetMessageCount(), sender == -1 ? 1 : 0);
  }
  // A message cut short is refused whole: its fields keep their defaults.
  const std::unique_ptr<BLNetArchive> full = written(2);
  BLNetArchive cut;
  // Only the player and the first colour byte are written, so the read runs out in the middle of
  // the colour.
  cut.WriteInt8(2);
  cut.WriteUInt8(255);
  BLNetArchive cutReader(cut.GetStream());
  Net::MPGameMessageEvent partial;
  EXPECT_FALSE(partial.Read(cutReader));
  // The archive did hold a player, 2, and that value must not show up: the default -2 proves that
  // fields are stored only after a complete read.
  EXPECT_EQ(partial.mPlayer, -2);
  EXPECT_EQ(partial.mColor.r, 255);
  EXPECT_EQ(partial.mTextId.GetLength(), 0);
}

TEST_F(ObjectivesTest, OnlyAMessageNotYetShownCanBeRemoved) {
  Start(session_kind::kSinglePlayer, 0);
  const int first = ticker->AddMessageText(BLWString(u"one"), 1.0f, 1.0f, 1.0f);
  const int second = ticker->AddMessageText(BLWString(u"two"), 1.0f, 1.0f, 1.0f);
  const int third = ticker->AddMessageText(BLWString(u"three"), 1.0f, 1.0f, 1.0f);
  // 0.6 s: time for the window to peek open and for the first message to come in, but not for the
  // third.
  Frames(12);
  ASSERT_TRUE(ticker->IsMessageShown(first));
  EXPECT_FALSE(ticker->RemoveMessage(first));
  EXPECT_TRUE(ticker->IsMessageShown(first));
  EXPECT_FALSE(ticker->IsMessageShown(third));
  EXPECT_TRUE(ticker->RemoveMessage(third));
  // The second try finds nothing, just like the identifier 999, which was never handed out.
  EXPECT_FALSE(ticker->RemoveMessage(third));
  EXPECT_FALSE(ticker->IsMessageShown(999));
  EXPECT_FALSE(ticker->RemoveMessage(999));
  // The shown message and the one waiting behind it remain; only the third is gone.
  EXPECT_EQ(ticker->GetMessageCount(), 2);
  (void)second;
}

TEST_F(ObjectivesTest, TheTickerPeeksTheWindowOpenWhileItRunsAndClosesItAfterwards) {
  Start(session_kind::kSinglePlayer, 0);
  ASSERT_FALSE(objectives->IsShown());
  ticker->AddMessageText(BLWString(u"news"), 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateQueued);
  // A cut-scene holds the message back.
  game->GetMission()->GetCameraController()->SetActive(true);
  // Calls the ticker alone instead of running a frame, so its state advances by one step while the
  // window does not slide.
  ticker->Update();
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateQueued);
  game->GetMission()->GetCameraController()->SetActive(false);
  ticker->Update();
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateWaitOpen);
  // The ticker both opens the window to the peek height and asks it to stay open while the text
  // runs.
  EXPECT_TRUE(objectives->IsKeepOpen());
  EXPECT_TRUE(objectives->IsPeeking());
  // While kept open the toggle only opens it partly.
  Frames(1);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateWaitOpen);
  Frames(8);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateScrolling);
  EXPECT_FLOAT_EQ(objectives->GetPositionY(), -157.0f);
  // The message scrolls out; the window closes and the ticker comes to rest.
  std::vector<int> states;
  for (int i = 0; i < 400 && ticker->GetState() != CTrvMessageTicker::kStateIdle; ++i) {
    Frames(1, 0.1f);
    // A state is noted only when it differs from the last one, so the list holds the order of
    // states no matter how many frames each lasts.
    if (states.empty() || states.back() != ticker->GetState()) states.push_back(ticker->GetState());
  }
  EXPECT_EQ(states, (std::vector<int>{CTrvMessageTicker::kStateScrolling, CTrvMessageTicker::kStateWaitClosed,
                                      CTrvMessageTicker::kStateIdle}));
  EXPECT_FALSE(objectives->IsKeepOpen());
  EXPECT_FALSE(objectives->IsShown());
  EXPECT_FALSE(ticker->IsScrolling());
  EXPECT_FLOAT_EQ(ticker->GetTextX(), ticker->GetBox()->GetWidth() + ticker->GetTextStartX());
  // A message queued at rest starts the machine again.
  ticker->AddMessageText(BLWString(u"again"), 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateQueued);
}

// --- Savegame records ---

TEST_F(ObjectivesTest, BothRecordsRoundTripByteForByte) {
  Start(session_kind::kSinglePlayer, 0);
  AddEvents(5);
  // With keys 0 to 4 and the newest first, key 2 is also entry 2, the one checked as failed after
  // reading.
  objectives->SetEventEntryState(2, false, 30);
  ticker->AddMessageText(BLWString(u"First news"), 1.0f, 1.0f, 1.0f);
  ticker->AddMessageText(BLWString(u"Second news"), 1.0f, 1.0f, 1.0f);
  // 1.5 s, so the ticker is saved while its text is moving and a resting position cannot pass for
  // the restored one.
  Frames(30);
  ASSERT_GT(ticker->GetMessageCount(), 0);
  std::string first, second;
  // The two records follow each other without a gap, so they must be read in the order they were
  // written.
  auto in = RoundTrip(
      [&](BLArchive& out) {
        EXPECT_TRUE(objectives->WriteState(out));
        EXPECT_TRUE(ticker->WriteState(out));
      },
      &first);
  const std::string line = ObjNarrow(ticker->GetText()->GetText());
  const float x = ticker->GetTextX();
  // Both windows are emptied before reading, so what the checks find can only come from the
  // archive.
  objectives->Setup(CTrvObjectives::kSetupFreeplay);
  ticker->Clear();
  ASSERT_TRUE(objectives->ReadState(*in));
  ASSERT_TRUE(ticker->ReadState(*in));
  EXPECT_EQ(objectives->GetEntryCount(), 5);
  EXPECT_EQ(objectives->GetEntry(2).state, CTrvObjectives::kFailed);
  EXPECT_EQ(ObjNarrow(ticker->GetText()->GetText()), line);
  EXPECT_FLOAT_EQ(ticker->GetTextX(), x);
  // Saving the restored state again covers fields the checks above do not look at: any value lost
  // or changed in reading would alter the bytes.
  RoundTrip(
      [&](BLArchive& out) {
        EXPECT_TRUE(objectives->WriteState(out));
        EXPECT_TRUE(ticker->WriteState(out));
      },
      &second);
  EXPECT_EQ(first, second);
}

TEST_F(ObjectivesTest, BadRecordsAreRefusedAndLeaveTheWindowsEmpty) {
  Start(session_kind::kSinglePlayer, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Objectives records: count, then hour, minute, second, object, key, position, state, text,
  // value and the further int32.
  auto entry = [](BLArchive& out, int32_t hour, eng::Vec4 position, int32_t state, const BLWString& text) {
    out.WriteInt32(hour);
    out.WriteInt32(5);
    out.WriteInt32(0);
    out.WriteInt32(-1);
    out.WriteInt32(1);
    out.WriteVec4(position);
    out.WriteInt32(state);
    out.WriteWString(text);
    out.WriteInt32(0);
    out.WriteInt32(0);
  };
  const eng::Vec4 here{1.0f, 2.0f, 3.0f, 1.0f};
  // One character more than allowed, the smallest length that must be refused.
  std::u16string longId(CTrvObjectives::kMaxTextIdLength + 1, u'x');
  // `ok` covers three results at once: the answer of ReadState, the archive's failure flag and
  // whether a refusal was printed. `entries` is what the window must hold afterwards.
  struct Case {
    const char* name;
    std::function<void(BLArchive&)> write;
    bool ok;
    int entries;
  };
  // Each bad record differs from a good one in a single point. "cut short" announces two entries
  // and holds one; the count of 1000000 must be refused although the bytes for one entry are
  // there.
  const Case cases[] = {
      {"two entries", [&](BLArchive& out) { out.WriteInt32(2); entry(out, 9, here, 0, BLWString(u"A")); entry(out, 9, here, 1, BLWString(u"B")); }, true, 2},
      {"thirty entries keep the newest twenty",
       [&](BLArchive& out) {
         out.WriteInt32(30);
         for (int i = 0; i < 30; ++i) entry(out, 9, here, 0, BLWString(u"A"));
       },
       true, 20},
      {"cut short", [&](BLArchive& out) { out.WriteInt32(2); entry(out, 9, here, 0, BLWString(u"A")); }, false, 0},
      {"a count beyond the bytes", [&](BLArchive& out) { out.WriteInt32(1000000); entry(out, 9, here, 0, BLWString(u"A")); }, false, 0},
      {"a negative count", [&](BLArchive& out) { out.WriteInt32(-3); }, false, 0},
      {"a position not finite", [&](BLArchive& out) { out.WriteInt32(1); entry(out, 9, eng::Vec4{nan, 0.0f, 0.0f, 1.0f}, 0, BLWString(u"A")); }, false, 0},
      {"an unknown state", [&](BLArchive& out) { out.WriteInt32(1); entry(out, 9, here, 7, BLWString(u"A")); }, false, 0},
      {"an hour out of range", [&](BLArchive& out) { out.WriteInt32(1); entry(out, 99, here, 0, BLWString(u"A")); }, false, 0},
      {"a text id too long", [&](BLArchive& out) { out.WriteInt32(1); entry(out, 9, here, 0, BLWString(longId.c_str())); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window holds three incidents before every read, so the expected 0 shows that a refused
    // record empties the list instead of leaving the old one.
    AddEvents(3);
    // Lines printed by earlier cases must not count as this case's refusal.
    console.Clear();
    std::string bytes;
    auto in = RoundTrip(c.write, &bytes);
    EXPECT_EQ(objectives->ReadState(*in), c.ok);
    EXPECT_EQ(in->HasFailed(), !c.ok);
    EXPECT_EQ(objectives->GetEntryCount(), c.entries);
    EXPECT_EQ(PrintedRefusal("CTrvObjectives::ReadState"), !c.ok);
  }

  // Ticker records: paused, counter, scrolling, speed, start x, state, state time, count, the
  // messages (shown, text, identifier, prefixed, width), the bound flag, x, y and the line.
  auto header = [](BLArchive& out, float speed, int32_t state, int32_t count) {
    out.WriteBool(false);
    out.WriteInt32(4);
    out.WriteBool(true);
    out.WriteFloat(speed);
    out.WriteFloat(0.0f);
    out.WriteInt32(state);
    out.WriteFloat(1.0f);
    out.WriteInt32(count);
  };
  // The identifier 3 stays below the counter of 4 that `header` writes.
  auto message = [](BLArchive& out, const BLWString& text, float width) {
    out.WriteBool(true);
    out.WriteWString(text);
    out.WriteInt32(3);
    out.WriteBool(false);
    out.WriteFloat(width);
  };
  // The bound flag is true here, so a position and the line must follow it.
  auto tail = [](BLArchive& out, float x) {
    out.WriteBool(true);
    out.WriteFloat(x);
    out.WriteFloat(0.0f);
    out.WriteWString(BLWString(u"news"));
  };
  std::u16string longText(CTrvMessageTicker::kMaxStoredText + 1, u'x');
  // State 5 passes and 9 is refused. A width of 1.0e30 is finite and still has to be refused, so
  // testing for finite numbers alone is not enough.
  const Case tickerCases[] = {
      {"one message", [&](BLArchive& out) { header(out, 70.0f, 5, 1); message(out, BLWString(u"news"), 30.0f); tail(out, 200.0f); }, true, 1},
      {"cut short", [&](BLArchive& out) { header(out, 70.0f, 5, 2); message(out, BLWString(u"news"), 30.0f); }, false, 0},
      {"a count beyond the bytes", [&](BLArchive& out) { header(out, 70.0f, 5, 500000); tail(out, 0.0f); }, false, 0},
      {"a speed not finite", [&](BLArchive& out) { header(out, nan, 5, 0); tail(out, 0.0f); }, false, 0},
      {"an unknown state", [&](BLArchive& out) { header(out, 70.0f, 9, 0); tail(out, 0.0f); }, false, 0},
      {"a width not finite", [&](BLArchive& out) { header(out, 70.0f, 5, 1); message(out, BLWString(u"news"), nan); tail(out, 0.0f); }, false, 0},
      {"a huge width", [&](BLArchive& out) { header(out, 70.0f, 5, 1); message(out, BLWString(u"news"), 1.0e30f); tail(out, 0.0f); }, false, 0},
      {"a text too long", [&](BLArchive& out) { header(out, 70.0f, 5, 1); message(out, BLWString(longText.c_str()), 3.0f); tail(out, 0.0f); }, false, 0},
      {"a position not finite", [&](BLArchive& out) { header(out, 70.0f, 5, 0); tail(out, nan); }, false, 0},
  };
  for (const Case& c : tickerCases) {
    SCOPED_TRACE(c.name);
    // A message waits in the ticker before every read, so an empty ticker after a refusal is the
    // work of ReadState.
    ticker->AddMessageText(BLWString(u"left over"), 1.0f, 1.0f, 1.0f);
    console.Clear();
    std::string bytes;
    auto in = RoundTrip(c.write, &bytes);
    EXPECT_EQ(ticker->ReadState(*in), c.ok);
    EXPECT_EQ(in->HasFailed(), !c.ok);
    EXPECT_EQ(ticker->GetMessageCount(), c.entries);
    EXPECT_EQ(PrintedRefusal("CTrvMessageTicker::ReadState"), !c.ok);
    if (!c.ok) {
      // With its messages gone the ticker must also be back at rest, not in the state the bad
      // record named.
      EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateIdle);
    }
  }
}

// The session record's window slots as the HUD fills them: the objectives window's incident list
// and the ticker travel in their slots (the other slots stay empty); without the windows the
// empty records are written and stored ones are read past, so the bytes after them stay in step;
// an older archive holds nothing in the slots and leaves the windows as they are.
TEST_F(ObjectivesTest, TheSessionRecordsSlotsCarryTheIncidentListAndTheTicker) {
  const int32_t current = kHudWindowRecordsVersion;
  // A value written behind the last slot. If a slot reads one byte too many or too few, this value
  // comes out wrong, even when each slot reports success.
  constexpr int32_t kAfter = 0x5eed;
  Start(session_kind::kSinglePlayer, 0);
  // Every slot in the session record's order, then a value that must be read in step.
  auto writeSlots = [](BLArchive& out, int32_t version) {
    // Writer and reader have to be given the same version, because it decides whether the slots
    // hold any bytes.
    out.SetVersion(version);
    for (int window = 0; window < SessionSaveHost::kHudWindowCount; ++window)
      EXPECT_TRUE(WriteHudWindowRecord(window, out)) << window;
    out.WriteInt32(kAfter);
  };
  auto readSlots = [](BLArchive& in, int32_t version) {
    in.SetVersion(version);
    bool read = true;
    // Stops at the first slot that fails; what follows it would be read out of step.
    for (int window = 0; window < SessionSaveHost::kHudWindowCount && read; ++window)
      read = ReadHudWindowRecord(window, in);
    // Starts at 0, so a read that stores nothing cannot be taken for the expected value.
    int32_t after = 0;
    in.ReadInt32(after);
    return read && !in.HasFailed() && after == kAfter;
  };
  auto fill = [&] {
    // Resets both windows before filling them, so every call leads to the same contents whatever
    // the test did before.
    objectives->Setup(CTrvObjectives::kSetupFreeplay);
    ticker->Clear();
    AddEvents(4);
    objectives->SetEventEntryState(2, true, 12);  // row 1, newest first
    ticker->AddMessageText(BLWString(u"Fire at the harbour"), 1.0f, 1.0f, 1.0f);
    ticker->AddMessageText(BLWString(u"Second news"), 1.0f, 1.0f, 1.0f);
    // One second of frames, so the ticker's record holds a running text and not a resting one.
    Frames(20);
  };
  auto empty = [&] {
    objectives->Setup(CTrvObjectives::kSetupFreeplay);
    ticker->Clear();
  };

  // With the windows: the list and the ticker come back, and save again to the same bytes.
  fill();
  ASSERT_GT(ticker->GetMessageCount(), 0);
  // Number and line are taken before the windows are emptied, to compare them with what the slots
  // bring back.
  const int messages = ticker->GetMessageCount();
  const std::string line = ObjNarrow(ticker->GetText()->GetText());
  std::string first;
  std::string second;
  auto in = RoundTrip([&](BLArchive& out) { writeSlots(out, current); }, &first);
  empty();
  ASSERT_TRUE(readSlots(*in, current));
  EXPECT_EQ(objectives->GetEntryCount(), 4);
  EXPECT_EQ(objectives->GetEntry(1).state, CTrvObjectives::kSolved);
  EXPECT_EQ(objectives->GetEntry(1).value, 12);
  EXPECT_EQ(ticker->GetMessageCount(), messages);
  EXPECT_EQ(ObjNarrow(ticker->GetText()->GetText()), line);
  RoundTrip([&](BLArchive& out) { writeSlots(out, current); }, &second);
  EXPECT_EQ(first, second);

  // Without the windows the stored records are read past; written without them, they read as an
  // empty list and an idle ticker.
  ti::gObjectives = nullptr;
  ti::gMessageTicker = nullptr;
  in = RoundTrip([&](BLArchive& out) { writeSlots(out, current); }, &second);
  // The incident list is a count of 4 bytes. The idle ticker takes 1 + 4 + 1 + 4 + 4 + 4 + 4 + 4 =
  // 26 bytes up to its message count and 1 for the bound flag, which is false, so no position or
  // line follows. The last 4 are the value after the slots.
  EXPECT_EQ(second.size(), 4u + 27u + 4u) << "the empty records: a zero count and an idle ticker";
  ti::gObjectives = objectives;
  ti::gMessageTicker = ticker;
  empty();
  EXPECT_TRUE(readSlots(*in, current));
  EXPECT_EQ(objectives->GetEntryCount(), 0);
  EXPECT_EQ(ticker->GetMessageCount(), 0);
  EXPECT_EQ(ticker->GetState(), CTrvMessageTicker::kStateIdle);
  // The windows are filled so that `first` holds full records: they are read past just below and
  // are cut in the last part of the test.
  fill();
  in = RoundTrip([&](BLArchive& out) { writeSlots(out, current); }, &first);
  ti::gObjectives = nullptr;
  ti::gMessageTicker = nullptr;
  // Nothing can receive the records here, yet the value after them must still be found, so their
  // whole length has to be read.
  EXPECT_TRUE(readSlots(*in, current));
  ti::gObjectives = objectives;
  ti::gMessageTicker = ticker;

  // An archive older than the records holds nothing in the slots.
  in = RoundTrip([&](BLArchive& out) { writeSlots(out, current - 1); }, &second);
  // Only the value after the slots is left.
  EXPECT_EQ(second.size(), 4u);
  empty();
  // Two incidents are listed before the read and must still be there after it: an older archive
  // does not empty the window.
  AddEvents(2);
  EXPECT_TRUE(readSlots(*in, current - 1));
  EXPECT_EQ(objectives->GetEntryCount(), 2);

  // Cut records fail the read with a line, with the windows and without them.
  for (const bool windows : {true, false}) {
    // The value after the slots takes the last 4 bytes, so leaving out 6 also takes 2 bytes from
    // the stored slots. The cuts after 2 and 40 bytes fall earlier in them.
    for (const size_t keep : {size_t{2}, size_t{40}, first.size() - 6}) {
      SCOPED_TRACE(testing::Message() << (windows ? "windows, " : "no windows, ") << "kept " << keep);
      in = RoundTrip(
          [&](BLArchive& out) {
            // Copies the start of the full record; RoundTrip puts a new header in front. The
            // result goes to `second`, since `first` is the source for every round.
            for (size_t k = 0; k < keep; ++k) out.WriteUInt8(static_cast<uint8_t>(first[k]));
          },
          &second);
      console.Clear();
      if (!windows) {
        ti::gObjectives = nullptr;
        ti::gMessageTicker = nullptr;
      }
      // The globals are put back right after this read, so the following rounds and TearDown meet
      // the windows in place.
      EXPECT_FALSE(readSlots(*in, current));
      ti::gObjectives = objectives;
      ti::gMessageTicker = ticker;
      bool refused = false;
      // Any line starting with '?' will do, because the record that meets the cut differs with the
      // number of bytes kept.
      for (const std::string& printed : Printed()) refused = refused || printed.rfind("?", 0) == 0;
      EXPECT_TRUE(refused);
    }
  }
}

}  // namespace
