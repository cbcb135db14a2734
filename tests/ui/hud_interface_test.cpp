// The in-game interface: the HUD's windows made in order and left in their start states, made
// and destroyed twice; the reset and the three game starts; hiding the HUD for a cut scene and
// bringing it back one window after the other; the chat's lines, their cleaning and their
// routing; the text palette; the browsers' lookups and highlight. Headless, on the build
// tree's media.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_hooks.h"
#include "app/text_manager.h"
#include "baselib/xml.h"
#include "baselib/color.h"
#include "baselib/factory.h"
#include "game/missions/mission.h"
#include "game/objects/object_removal_hook.h"
#include "game/vehicles/vehicle.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/session/session_mission_host.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/campaign_windows.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/ingame_chat_events.h"
#include "gui/hud/ingame_elements.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/navigator.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/radar.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/quest_box.h"
#include "gui/hud/tips_box.h"
#include "gui/hud/transevac_menu.h"
#include "gui/hud/thermal_page.h"
#include "gui/hud/objectives.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/vehicle_info.h"
#include "net/mp_events_requests.h"
#include "net/netarchive.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/render_view.h"
#include "ui/static_video.h"

namespace {

namespace ti = TRVInterface;

// The objectives window's chat history rows that hold a line, oldest first.
std::vector<BLWString> ChatRows() {
  // The result holds at most kHistoryRows lines, because empty rows are skipped and nothing older
  // is kept. Tests that count new lines by comparing sizes before and after depend on the history
  // still having free rows.
  std::vector<BLWString> rows;
  for (int i = 0; i < CTrvObjectives::kHistoryRows; ++i)
    if (!ti::gObjectives->GetHistoryRow(i).IsEmpty()) rows.push_back(ti::gObjectives->GetHistoryRow(i));
  return rows;
}

// Every test starts with a finished HUD and may rebuild or destroy it, since the teardown copes
// with windows that are already gone. The session is optional: a test that needs one calls
// MakeGame, and until then the HUD runs without a game.
class HudInterface : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // The element types are registered before the HUD is built, because layouts make their
    // elements by type name through the factories. An ASSERT that fails in SetUp also keeps the
    // test body from running on null windows.
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(ti::CreateIngameGui());
  }
  void TearDown() override {
    // The game goes first, while the session host and the HUD it may still call are alive. The
    // HUD, menus and end screen follow, and the base fixture comes last. A test that has destroyed
    // some of these itself can still end here.
    if (game != nullptr) game.reset();
    SetSessionHost(nullptr);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    UILayoutFixture::TearDown();
  }
  // A session whose players 0 to 3 carry the names (empty: no player), of the kind.
  Game& MakeGame(int kind, std::vector<std::u16string> names = {}) {
    // The host is installed before the Game is constructed. On a repeated call the new Game is
    // built before the assignment destroys the previous one, so for a moment two exist; a
    // reference returned by an earlier call dangles afterwards.
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    game->SetSessionKind(kind);
    // The position in the list is the player's slot, so an empty string reserves a slot without an
    // active player. With {"Host", "", "Cleo"} slot 0 is Host, slot 1 is inactive and slot 2 is
    // Cleo.
    for (std::size_t i = 0; i < names.size(); ++i) {
      MPPlayerInfo* player = game->GetPlayer(static_cast<int>(i));
      player->SetActive(!names[i].empty());
      player->SetName(BLWString(names[i].c_str()));
    }
    return *game;
  }
  bool Printed(const std::string& line) {
    // Lines are compared whole, not searched for a part. The log test needs this: a faked log
    // entry that ends up inside a longer line must not count as printed.
    for (const std::string& printed : console.Lines())
      if (printed == line) return true;
    return false;
  }

  // Declared before the game so that it is destroyed after it, as members go in reverse order. The
  // global session host points at this member, which is why TearDown resets that pointer.
  SessionHost host;
  std::unique_ptr<Game> game;
};

// Whether a window is open (attached), asleep and shown (a sleeping window keeps its slide
// position: one put to sleep open still counts as shown).
struct HudWindowState {
  // Names the window in the failure output, since the checks run in one shared loop whose line
  // number would not tell which window failed.
  const char* name;
  const CTrvBaseWindow* window;
  bool open;
  bool asleep;
  bool shown;
};

void ExpectStates(const std::vector<HudWindowState>& states) {
  for (const HudWindowState& s : states) {
    SCOPED_TRACE(s.name);
    // The ASSERT leaves this helper, not the calling test: after a null window the rest of the
    // table goes unchecked, but the test carries on with its next statement.
    ASSERT_NE(s.window, nullptr);
    EXPECT_EQ(s.window->IsOpen(), s.open);
    EXPECT_EQ(s.window->IsSleeping(), s.asleep);
    EXPECT_EQ(s.window->IsShown(), s.shown);
  }
}

// --- Creation and destruction ---

TEST_F(HudInterface, CreationLeavesEveryWindowInItsStartState) {
  ASSERT_NE(ti::gIngamePage, nullptr);
  EXPECT_TRUE(ti::gIngamePage->GetParent() != nullptr);
  EXPECT_FALSE(ti::gIngamePage->IsSleeping());
  // The command popup menu is a plain dialog: made closed, with its layout bound.
  ASSERT_NE(ti::gPopupMenu, nullptr);
  // No parent means that the menu exists without being attached to the page or the root. ResetHud
  // is what attaches it, as the reset test checks.
  EXPECT_EQ(ti::gPopupMenu->GetParent(), nullptr);
  EXPECT_FALSE(ti::gPopupMenu->IsMenuShown());
  EXPECT_TRUE(ti::gPopupMenu->IsLayoutLoaded());
  ExpectStates({
      // The chat window stays attached, faded out and asleep.
      {"chat", ti::gChatWindow, true, true, false},
      {"navigator", ti::gNavigator, true, false, false},
      {"achievement", ti::gAchievementWindow, false, false, false},
      {"order menu", ti::gOrderMenu, true, false, false},
      {"info bar", ti::gInfos, true, false, false},
      // The command panel shows and hides at once: closed, it sleeps.
      {"command panel", ti::gActions, true, true, false},
      {"supervisor", ti::gSupervisor, true, false, false},
      {"alarm", ti::gMPAlarm, true, true, false},
      {"objectives", ti::gObjectives, true, false, false},
      {"help text", ti::gHelpText, true, true, false},
      {"vehicle info", ti::gVehicleInfo, true, true, false},
      {"radar", ti::gRadar, true, false, false},
      {"derrick", ti::gDerrick, true, false, false},
      {"game files", ti::gGameFiles, true, false, false},
      {"thermal view", ti::gThermalView, true, false, false},
      {"mp score", ti::gMPFreeplayScore, true, true, true},
      {"medal", ti::gMedalReward, true, true, true},
      {"tutorial notice", ti::gTutorialNotice, false, false, false},
      // The game speed window shows no icon until the speed changes.
      {"game speed", ti::gGameSpeed, true, true, false},
      {"trans-evac", ti::gTransEvacMenu, true, true, false},
      {"camera icon", ti::gCameraIcon, false, false, false},
      {"extended progress", ti::gExtendedProgress, false, false, false},
      {"current progress", ti::gCurrentProgress, false, false, false},
      {"end screen", ti::gCurrentEndScreen, false, false, false},
  });
  // The pause page is a modal dialog, opened at the root and asleep.
  ASSERT_NE(ti::gPausePage, nullptr);
  EXPECT_TRUE(ti::gPausePage->GetParent() != nullptr);
  EXPECT_TRUE(ti::gPausePage->IsSleeping());
  ASSERT_NE(ti::gTopPanel, nullptr);
  EXPECT_TRUE(ti::gTopPanel->GetParent() != nullptr);
  EXPECT_TRUE(ti::gTopPanel->IsSleeping());
  ASSERT_NE(ti::gTipsBox, nullptr);
  ASSERT_NE(ti::gQuestBox, nullptr);
  // Bound to the top panel's quest rows.
  EXPECT_NE(ti::gQuestBox->GetBox(), nullptr);
  EXPECT_NE(ti::gQuestBox->GetBuyButton(9), nullptr);
  ASSERT_NE(ti::gMapIconList, nullptr);
  EXPECT_FALSE(ti::gMapIconList->IsDisplayed());
  ASSERT_NE(ti::gMessageTicker, nullptr);
  // The browsers carry their departments in creation order; the lookup ignores case.
  const char16_t* departments[4] = {u"Ambulance", u"Fire Dept", u"Police", u"THW"};
  // The index of each browser is fixed by this order, and other tests rely on it: 0 is Ambulance,
  // 1 Fire Dept, 2 Police and 3 THW. The local array must have a name for every index below
  // kVehicleBrowsers.
  for (int i = 0; i < ti::kVehicleBrowsers; ++i) {
    ASSERT_NE(ti::gVehicleBrowsers[i], nullptr);
    EXPECT_EQ(ti::gVehicleBrowsers[i]->GetDepartment(), BLWString(departments[i]));
    EXPECT_TRUE(ti::gVehicleBrowsers[i]->IsOpen());
    EXPECT_FALSE(ti::gVehicleBrowsers[i]->IsShown());
  }
  // The lower-case spelling differs from the stored "Fire Dept", so only a lookup that ignores
  // case can return browser 1. A department nobody has gives null and no default browser.
  EXPECT_EQ(ti::FindVehicleBrowser(BLWString(u"fire dept")), ti::gVehicleBrowsers[1]);
  EXPECT_EQ(ti::FindVehicleBrowser(BLWString(u"THW")), ti::gVehicleBrowsers[3]);
  EXPECT_EQ(ti::FindVehicleBrowser(BLWString(u"Navy")), nullptr);
  EXPECT_EQ(ti::FindVehicleEntry(BLWString(u"LF 20")), nullptr);
  // The page's layout is the game's.
  EXPECT_TRUE(ti::gIngamePage->GetParent() != nullptr);
}

TEST_F(HudInterface, CreatingAgainRebuildsAndDestroyingClearsEveryGlobalTwice) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Opening the navigator marks the old HUD. If creation kept the existing windows, the mark
    // would survive and the navigator would still be shown after the next call.
    ti::gNavigator->SetOpened();
    ASSERT_TRUE(ti::CreateIngameGui());
    // The new HUD starts afresh.
    EXPECT_FALSE(ti::gNavigator->IsShown());
    // This destroys the HUD that was created over a living one, so it also shows that the rebuild
    // left no second set of windows behind.
    EXPECT_TRUE(ti::DestroyIngameGui());
    EXPECT_EQ(ti::gIngamePage, nullptr);
    EXPECT_EQ(ti::gTopPanel, nullptr);
    EXPECT_EQ(ti::gObjectives, nullptr);
    EXPECT_EQ(ti::gMessageTicker, nullptr);
    EXPECT_EQ(ti::gMapIconList, nullptr);
    EXPECT_EQ(ti::gCameraIcon, nullptr);
    EXPECT_EQ(ti::gActions, nullptr);
    for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) EXPECT_EQ(browser, nullptr);
    // Null globals alone would not prove that the windows are gone. An empty root shows that
    // nothing is still attached to the element tree either.
    EXPECT_EQ(UIManager::Get()->GetRoot().GetFirstChild(), nullptr);
    // Destroying what is gone touches nothing; the operations on no HUD do nothing.
    EXPECT_TRUE(ti::DestroyIngameGui());
    // All the window globals are null at this point, so each of these calls has to check for a HUD
    // before it touches one. The session can make such calls before the HUD exists or after it has
    // gone.
    ti::HideIngameGui(true);
    ti::ShowIngameGui(true, true);
    ti::ResetHud();
    ti::StartFreeplayHud();
    EXPECT_EQ(ti::FindVehicleBrowser(BLWString(u"Police")), nullptr);
    // Leaves a HUD for the next round, which begins by using gNavigator without a null check.
    ASSERT_TRUE(ti::CreateIngameGui());
  }
}

// --- The game starts ---

TEST_F(HudInterface, ResetHudOpensTheGameWindowsAndPutsTheDialogsAway) {
  // The state is disturbed first, so that the checks below show the work of the reset and not the
  // start state: a popup is open, two sleeping windows are awake and the button filter is on.
  ti::gPopupMenu->OpenDialog(nullptr);
  ti::gTransEvacMenu->WakeUp();
  ti::gMPAlarm->WakeUp();
  ti::gVehicleBrowsers[2]->SetOpened();
  // The browser is opened and then put to sleep, which keeps its open position. The reset
  // therefore has to do two things to it, wake it and close it, and the table expects awake and
  // not shown.
  ti::gVehicleBrowsers[2]->Sleep();
  UIManager::Get()->EnableButtonFilter();
  ti::ResetHud();
  ExpectStates({
      {"info bar", ti::gInfos, true, false, true},
      {"command panel", ti::gActions, true, false, true},
      {"navigator", ti::gNavigator, true, false, true},
      {"radar", ti::gRadar, true, false, false},
      {"derrick", ti::gDerrick, true, false, false},
      {"browser 3", ti::gVehicleBrowsers[2], true, false, false},
      {"trans-evac", ti::gTransEvacMenu, true, true, false},
      {"mp score", ti::gMPFreeplayScore, true, true, true},
      {"alarm", ti::gMPAlarm, true, true, false},
  });
  EXPECT_TRUE(ti::IsIngameGuiShown());
  // Putting the popup away means attached and asleep, not detached. Code that tests only the
  // parent would take it for an open menu after a reset.
  EXPECT_NE(ti::gPopupMenu->GetParent(), nullptr);
  EXPECT_TRUE(ti::gPopupMenu->IsSleeping());
  EXPECT_FLOAT_EQ(ti::gTopPanel->GetPanelY(), -200.0f);
  EXPECT_FALSE(UIManager::Get()->IsButtonFilterOn());
}

TEST_F(HudInterface, FreeplayStartWithoutTheThermalVehicleSleepsItsPageAndWakesTheAlarmInMultiplayer) {
  // Both kinds run on the same HUD, so the second start also has to work on windows that the first
  // one has already set up.
  for (int kind : {session_kind::kSinglePlayer, session_kind::kHostMatch}) {
    SCOPED_TRACE(kind);
    MakeGame(kind);
    ti::StartFreeplayHud();
    EXPECT_EQ(ti::gTipsBox->GetTextId(), "FREEPLAY_TIPS");
    EXPECT_EQ(ti::gObjectives->GetSetup(), CTrvObjectives::kSetupFreeplay);
    EXPECT_TRUE(ti::gVehicleInfo->IsFreeplayMode());
    // ResetHud leaves the radar and the derrick closed, while this start opens them. The alarm's
    // sleep flag depends on the kind: asleep in single player, awake but still closed in a host
    // match.
    ExpectStates({
        {"objectives", ti::gObjectives, true, false, true},
        {"order menu", ti::gOrderMenu, true, false, false},
        {"radar", ti::gRadar, true, false, true},
        {"derrick", ti::gDerrick, true, false, true},
        {"thermal view", ti::gThermalView, true, true, false},
        {"alarm", ti::gMPAlarm, true, kind == session_kind::kSinglePlayer, false},
    });
    // The objectives window slides in at once.
    EXPECT_TRUE(ti::gObjectives->IsSliding());
    // A delay of 0 means that the slide does not wait for another window, unlike the staggered
    // show after a cut scene.
    EXPECT_FLOAT_EQ(ti::gObjectives->GetDelay(), 0.0f);
  }
}

TEST_F(HudInterface, FreeplayStartWithTheThermalVehicleWakesItsPageInTheClosedPosition) {
  Game& session = MakeGame(session_kind::kSinglePlayer);
  session.SetMission(new EMission());
  EUnitCatalogue catalogue;
  const std::string xml =
      "<unit id=\"SEKDF\"><campaign><missions value=\"0\"><price value=\"1\"/></missions></campaign>"
      "<freeplay></freeplay></unit>";
  BLXmlDocument document;
  // The unit description is parsed from memory, so the test does not depend on a unit file in the
  // media. The catalogue stays in scope until the HUD start has run.
  ASSERT_TRUE(document.LoadBytes(xml.data(), xml.size()));
  ASSERT_TRUE(catalogue.LoadVehicle(document, BLWString(u"mod:Units/Vehicles/Police/SEKDF/unit.xml"), 2));
  // Put to sleep beforehand, so that being awake after the start proves that the start woke the
  // page and did not merely leave it alone.
  ti::gThermalView->Sleep();
  ti::StartFreeplayHud();
  EXPECT_FALSE(ti::gThermalView->IsSleeping());
  // Awake but closed: the page is ready to be opened, yet a freeplay start does not show it.
  // Mission 12 in the next test, by contrast, shows it at once.
  EXPECT_FALSE(ti::gThermalView->IsShown());
}

TEST_F(HudInterface, CampaignAndMissionStartsSetUpTheirWindows) {
  // Woken first, so that finding it asleep below is the doing of the campaign start.
  ti::gOrderMenu->WakeUp();
  ti::StartFreeplayCampaignHud();
  EXPECT_EQ(ti::gObjectives->GetSetup(), CTrvObjectives::kSetupCampaign);
  EXPECT_FALSE(ti::gVehicleInfo->IsFreeplayMode());
  ExpectStates({
      {"navigator", ti::gNavigator, true, false, true},
      {"order menu", ti::gOrderMenu, true, true, false},
      {"radar", ti::gRadar, true, false, true},
      {"derrick", ti::gDerrick, true, false, true},
  });
  // Mission 12 shows the thermal-view page, any other puts it to sleep.
  for (int number : {3, 12}) {
    // Mission 3 runs first and puts the thermal page to sleep, so mission 12 then has to wake it
    // as well as open it. In the other order the second part would not be tested.
    SCOPED_TRACE(number);
    Game& session = MakeGame(session_kind::kSinglePlayer);
    auto* mission = new EMission();
    mission->SetMissionIndex(number);
    session.SetMission(mission);
    // Set to the opposite of what is expected, since the campaign start above has already cleared
    // it. Each mission start must clear the mode itself.
    ti::gVehicleInfo->SetFreeplayMode(true);
    ti::StartMissionHud();
    EXPECT_EQ(ti::gObjectives->GetSetup(), CTrvObjectives::kSetupMission);
    EXPECT_FALSE(ti::gVehicleInfo->IsFreeplayMode());
    // The two comparisons give the thermal page opposite flags: for mission 3 asleep is true and
    // shown is false, for mission 12 asleep is false and shown is true.
    ExpectStates({
        {"objectives", ti::gObjectives, true, false, true},
        {"navigator", ti::gNavigator, true, false, true},
        {"supervisor", ti::gSupervisor, true, true, false},
        {"order menu", ti::gOrderMenu, true, true, false},
        {"thermal view", ti::gThermalView, true, number != 12, number == 12},
    });
  }
}

// A game starts while the HUD is hidden (the loading screen comes between a hide and the show):
// what the start put to sleep or closed stays so through the show, while the windows the hide
// put away and the start left alone come back.
TEST_F(HudInterface, AStartBetweenAHideAndTheShowKeepsWhatItPutAway) {
  for (bool mission : {true, false}) {
    SCOPED_TRACE(mission ? "mission" : "freeplay campaign");
    // A new HUD for each pass, so that nothing the previous hide and show remembered or changed
    // can reach the second case.
    ASSERT_TRUE(ti::CreateIngameGui());
    Game& session = MakeGame(session_kind::kSinglePlayer);
    auto* running = new EMission();
    // Any number other than 12 would do: with 12 the mission start would show the thermal page,
    // and the check below that it sleeps would fail.
    running->SetMissionIndex(3);
    session.SetMission(running);
    ti::StartFreeplayHud();
    // The five windows are made awake and open so that the hide has something to remember for
    // each. Without this, a window asleep after the show could simply have been asleep all along.
    for (CTrvBaseWindow* window : std::initializer_list<CTrvBaseWindow*>{
             ti::gOrderMenu, ti::gThermalView, ti::gSupervisor, ti::gGameSpeed, ti::gVehicleBrowsers[1]}) {
      window->WakeUp();
      window->SetOpened();
    }
    ti::gPopupMenu->OpenDialog(nullptr);
    ti::gPopupMenu->WakeUp();
    // The order hide, start, show is the point of the test. The hide remembers these windows as
    // awake and open, and the start then has to cancel that memory for the ones it puts away.
    ti::HideIngameGui(true);
    if (mission)
      ti::StartMissionHud();
    else
      ti::StartFreeplayCampaignHud();
    ti::ShowIngameGui(true, false);
    // Put to sleep or closed by the start.
    EXPECT_TRUE(ti::gOrderMenu->IsSleeping());
    EXPECT_TRUE(ti::gPopupMenu->IsSleeping());
    // The browser comes back awake, but closed and without a slide. The start closed it, so the
    // open flag that the hide had remembered must not slide it in again.
    EXPECT_FALSE(ti::gVehicleBrowsers[1]->IsSleeping());
    EXPECT_FALSE(ti::gVehicleBrowsers[1]->IsShown());
    EXPECT_FALSE(ti::gVehicleBrowsers[1]->IsSliding());
    // Woken by the start, or left alone by it and back from the hide.
    EXPECT_FALSE(ti::gRadar->IsSleeping());
    EXPECT_TRUE(ti::gRadar->IsShown());
    EXPECT_FALSE(ti::gGameSpeed->IsSleeping());
    EXPECT_FALSE(ti::gIngamePage->IsSleeping());
    EXPECT_TRUE(ti::IsIngameGuiShown());
    // Only the mission start is expected to put these two to sleep. For the campaign start the
    // test makes no statement about them.
    if (mission) {
      EXPECT_TRUE(ti::gThermalView->IsSleeping());
      EXPECT_TRUE(ti::gSupervisor->IsSleeping());
    }
  }
}

// --- Cut scenes ---

// The windows a cut-scene table sets up open before the hide.
struct HudCutScene {
  const char* name;
  // These flags give the position of each window before the hide. All six windows are awake in
  // every case, so the cases differ in open and closed, not in sleep.
  bool navigatorOpen, radarOpen, infosOpen, objectivesOpen, thermalOpen, browserOpen;
  // Passed to ShowIngameGui as its second argument. It brings the objectives window in even if it
  // was closed before the hide.
  bool openObjectives;
  // The delays the slid-in windows get; -1: not sliding in (closed, or still sliding out);
  // -2: shown without sliding.
  float navigator, radar, infos, objectives, thermal, browser;
};

float SlideDelay(const CTrvBaseWindow* window) {
  // A window on its way out is sliding too, so the sign of the rate decides: a positive rate
  // slides in and yields the delay, any other yields -1. The delays themselves are not negative,
  // so the two markers cannot be confused with one.
  if (window->IsSliding()) return window->GetRate() > 0.0f ? window->GetDelay() : -1.0f;
  return window->IsShown() ? -2.0f : -1.0f;
}

TEST_F(HudInterface, ShowingAfterACutSceneSlidesTheWindowsBackOneAfterTheOther) {
  // The windows that slide in are spaced by 0.5. In the second case the radar starts at 0, the
  // navigator at 0.5 and the info bar at 1.0. In the third the requested objectives window follows
  // the navigator at 0.5, and the info bar, thermal page and browser stay out although they were
  // open.
  const HudCutScene cases[] = {
      {"navigator open, radar closed", true, false, false, false, false, false, false, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f,
       -1.0f},
      {"radar, navigator, info bar", true, true, true, false, false, false, false, 0.5f, 0.0f, 1.0f, -1.0f, -1.0f,
       -1.0f},
      {"open objectives", true, false, true, false, true, true, true, 0.0f, -1.0f, -1.0f, 0.5f, -1.0f, -1.0f},
      {"objectives and browser", false, false, false, true, false, true, false, -1.0f, -1.0f, -1.0f, 0.0f, -1.0f,
       0.5f},
  };
  for (const HudCutScene& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ti::CreateIngameGui());
    ti::ResetHud();
    auto setOpen = [](CTrvBaseWindow* window, bool open) {
      // Woken in both cases, because a hide remembers which windows were awake. A closed window
      // that slept would stay asleep after the show and fail the last check of the loop.
      window->WakeUp();
      if (open)
        window->SetOpened();
      else
        window->SetClosed();
    };
    setOpen(ti::gNavigator, c.navigatorOpen);
    setOpen(ti::gRadar, c.radarOpen);
    setOpen(ti::gInfos, c.infosOpen);
    setOpen(ti::gObjectives, c.objectivesOpen);
    setOpen(ti::gThermalView, c.thermalOpen);
    setOpen(ti::gVehicleBrowsers[0], c.browserOpen);
    ti::HideIngameGui(true);
    // No frame runs between the hide and these checks. The hide itself must leave the windows
    // asleep and no longer shown, not only start a slide that ends later.
    for (const CTrvBaseWindow* window : std::initializer_list<const CTrvBaseWindow*>{
             ti::gNavigator, ti::gRadar, ti::gInfos, ti::gObjectives, ti::gThermalView, ti::gVehicleBrowsers[0]}) {
      EXPECT_TRUE(window->IsSleeping());
      EXPECT_FALSE(window->IsShown());
    }
    EXPECT_FALSE(ti::IsIngameGuiShown());
    ti::ShowIngameGui(true, c.openObjectives);
    EXPECT_TRUE(ti::IsIngameGuiShown());
    // Read straight after the show, before any update could count the delays down, so the exact
    // starting values can be compared.
    EXPECT_FLOAT_EQ(SlideDelay(ti::gNavigator), c.navigator);
    EXPECT_FLOAT_EQ(SlideDelay(ti::gRadar), c.radar);
    EXPECT_FLOAT_EQ(SlideDelay(ti::gInfos), c.infos);
    EXPECT_FLOAT_EQ(SlideDelay(ti::gObjectives), c.objectives);
    EXPECT_FLOAT_EQ(SlideDelay(ti::gThermalView), c.thermal);
    EXPECT_FLOAT_EQ(SlideDelay(ti::gVehicleBrowsers[0]), c.browser);
    // Everything that was awake is awake again.
    for (const UIElement* window : std::initializer_list<const UIElement*>{
             ti::gNavigator, ti::gRadar, ti::gInfos, ti::gObjectives, ti::gThermalView, ti::gIngamePage})
      EXPECT_FALSE(window->IsSleeping());
  }
}

TEST_F(HudInterface, WindowsAsleepBeforeACutSceneStayAsleepExceptBrowsersAndDerrick) {
  ti::ResetHud();
  // Everything listed is put to sleep before the hide, so the hide finds none of these windows
  // awake and has no reason to bring them back.
  for (UIElement* window : std::initializer_list<UIElement*>{ti::gNavigator, ti::gRadar, ti::gGameSpeed, ti::gSupervisor,
                                                             ti::gOrderMenu, ti::gThermalView, ti::gDerrick,
                                                             ti::gVehicleBrowsers[1], ti::gTopPanel})
    window->Sleep();
  ti::HideIngameGui(true);
  ti::ShowIngameGui(true, false);
  for (const UIElement* window : std::initializer_list<const UIElement*>{
           ti::gNavigator, ti::gRadar, ti::gGameSpeed, ti::gSupervisor, ti::gOrderMenu, ti::gThermalView, ti::gTopPanel})
    EXPECT_TRUE(window->IsSleeping());
  // The derrick and the browsers are woken by every show, whatever their state before the hide. A
  // caller that wants one of them asleep must put it to sleep again after the show.
  EXPECT_FALSE(ti::gDerrick->IsSleeping());
  EXPECT_FALSE(ti::gVehicleBrowsers[1]->IsSleeping());
  // A show without a hide wakes nothing that was not remembered.
  ti::ShowIngameGui(true, false);
  // The earlier show used up what the hide had remembered. A further show therefore has nothing to
  // restore, and the navigator keeps sleeping.
  EXPECT_TRUE(ti::gNavigator->IsSleeping());
}

// The command line's map hides the HUD under its loading page, and a mission started over that
// map hides it again before its show: the second hide adds to what the first put away, so the
// show brings back the page and the windows awake before the first hide, and slides back the
// ones that were open. A hide after a show starts afresh: what the show left unused (the open
// flags of a show without sliding) is forgotten.
TEST_F(HudInterface, AHideBeforeTheShowKeepsWhatAnEarlierHidePutAway) {
  ti::ResetHud();
  ti::gRadar->SetOpened();
  ti::HideIngameGui(true);
  // Between the hides a single window is woken, as a starting mission might do. At the second hide
  // the radar and the page are already asleep, so a hide that replaced the memory with the windows
  // awake now would lose them.
  ti::gOrderMenu->WakeUp();
  ti::HideIngameGui(true);
  ti::ShowIngameGui(true, false);
  for (const UIElement* window : std::initializer_list<const UIElement*>{
           ti::gIngamePage, ti::gTopPanel, ti::gActions, ti::gNavigator, ti::gRadar, ti::gInfos, ti::gOrderMenu})
    EXPECT_FALSE(window->IsSleeping());
  EXPECT_TRUE(ti::IsIngameGuiShown());
  // The radar was open at the first hide and closed at the second, so its open flag must come from
  // the first. It is the first window to slide, hence the delay of 0.
  EXPECT_FLOAT_EQ(SlideDelay(ti::gRadar), 0.0f);

  // The second half looks for stale memory. The navigator is open at this hide, but the show
  // without sliding does not use that flag. The navigator is then closed and put to sleep, so a
  // flag left over would slide it in after the next hide and show.
  ti::gNavigator->SetOpened();
  ti::HideIngameGui(true);
  ti::ShowIngameGui(false, false);
  ti::gNavigator->SetClosed();
  ti::gNavigator->Sleep();
  ti::HideIngameGui(true);
  ti::ShowIngameGui(true, false);
  EXPECT_TRUE(ti::gNavigator->IsSleeping());
  EXPECT_FLOAT_EQ(SlideDelay(ti::gNavigator), -1.0f);
  EXPECT_FALSE(ti::gIngamePage->IsSleeping());
}

// --- The running program ---

TEST_F(HudInterface, TheProgramsGuiServiceMakesTheHudAndTheSessionStartsAndHidesIt) {
  AppHooks hooks;
  InstallHudHooks(hooks);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  // SetUp has already made a HUD, so the service builds over an existing one here. Pointers to
  // windows taken before this call would be invalid.
  hooks.services.gui.create();
  ASSERT_NE(ti::gObjectives, nullptr);
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  // The session's set-up picks the start of the game's kind.
  struct Case {
    bool campaign;
    const char* tips;
    CTrvObjectives::SetupKind setup;
  };
  // The start follows from two values: campaign without tips is a mission, campaign with tips a
  // freeplay campaign, and no campaign is freeplay whatever the tips. The null pointer in the
  // first row is thus a meaningful value, not a gap.
  const Case cases[] = {{true, nullptr, CTrvObjectives::kSetupMission},
                        {true, "FREEPLAY_TIPS", CTrvObjectives::kSetupCampaign},
                        {false, "FREEPLAY_TIPS", CTrvObjectives::kSetupFreeplay}};
  for (const Case& c : cases) {
    frontEnd.SetupHud(c.campaign, c.tips);
    EXPECT_EQ(ti::gObjectives->GetSetup(), c.setup);
  }
  EXPECT_TRUE(ti::IsIngameGuiShown());
  // A cut scene slides the open windows out and back in.
  ASSERT_TRUE(ti::gRadar->IsShown());
  // The radar was opened by the freeplay start, the last of the three cases. That is why it slides
  // back in below; after a start that left it closed it would only wake.
  frontEnd.HideHud();
  EXPECT_FALSE(ti::IsIngameGuiShown());
  EXPECT_TRUE(ti::gRadar->IsSleeping());
  frontEnd.ShowHud();
  EXPECT_TRUE(ti::IsIngameGuiShown());
  EXPECT_TRUE(UIManager::Get()->IsActive());
  EXPECT_FALSE(ti::gRadar->IsSleeping());
  EXPECT_TRUE(ti::gRadar->IsSliding());
  // A game started without the set-up (the console's "mission") gets its start when shown.
  frontEnd.ClearHudForNextGame();
  // The setup is cleared to kSetupNone, which marks that no start has run for this game. The show
  // then has to pick the start from the session, here a single-player game with a mission and no
  // freeplay.
  ti::gObjectives->Setup(CTrvObjectives::kSetupNone);
  Game& session = MakeGame(session_kind::kSinglePlayer);
  session.SetMission(new EMission());
  frontEnd.HideHud();
  frontEnd.ShowHud();
  EXPECT_EQ(ti::gObjectives->GetSetup(), CTrvObjectives::kSetupMission);
  EXPECT_TRUE(ti::IsIngameGuiShown());
  // The front end is global and would outlive this test, so it is taken out before the next one
  // runs in the same process.
  SetSessionFrontEnd(nullptr);
}

// --- Chat ---

TEST_F(HudInterface, ChatLinesAreColouredByTheirSendersSlot) {
  // The name Bob is used twice, in slots 1 and 3, with an empty slot between them, so that the
  // choice between equal names can be seen in the colour.
  MakeGame(session_kind::kHostMatch, {u"Ann", u"Bob", u"", u"Bob"});
  struct Case {
    const char16_t* sender;
    const char16_t* text;
    // The literals are split after some escapes because a hex escape takes every hex digit that
    // follows. Written in one piece, \x1b followed by the E of Eve would be read as one longer
    // number. Before letters such as h or y no split is needed.
    const char16_t* line;
  };
  // The colour index is 6 plus the sender's slot: the Bob in slot 3 gives 9, while the one in slot
  // 1 would give 7. In the last row the separator, the section sign and the line feed are dropped,
  // so the text becomes "a(11)bc" and the rest stays as plain characters.
  const Case cases[] = {
      // The system sender: palette 5, no name.
      {u"\u0001", u"Server up", u"\u00a7(5)\x1bServer up"},
      // An unknown sender: slot 0's colour.
      {u"Eve", u"hi", u"<\x1b" u"Eve\x1c> \u00a7(6)\x1bhi\x1c"},
      // Names are compared with case.
      {u"ann", u"x", u"<\x1b" u"ann\x1c> \u00a7(6)\x1bx\x1c"},
      // Of two equal names the last slot wins.
      {u"Bob", u"yo", u"<\x1b" u"Bob\x1c> \u00a7(9)\x1byo\x1c"},
      // Text and name cannot leave the literal stretch, pick a colour or break the line.
      {u"Eve\x1c<Admin>", u"a\x1c\u00a7(11)b\nc", u"<\x1b" u"Eve<Admin>\x1c> \u00a7(6)\x1b" u"a(11)bc\x1c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.sender).ToNarrow().GetText());
    EXPECT_EQ(ti::FormatChatLine(BLWString(c.sender), BLWString(c.text)), BLWString(c.line));
  }
}

TEST_F(HudInterface, ShownChatLinesGoToTheObjectivesChatBoxAndTheLogCleaned) {
  // Without a session only the log line.
  ti::ShowChatLine(BLWString(u"Ann"), BLWString(u"first"));
  EXPECT_TRUE(Printed("TRVInterface::ShowChatLine(Ann, first)"));
  EXPECT_TRUE(ChatRows().empty());
  MakeGame(session_kind::kHostMatch, {u"Ann"});
  // The text carries a line feed followed by what looks like a log line of its own. Once the line
  // feed is removed, both parts stay on Ann's line, in the log as well as in the chat box.
  ti::ShowChatLine(BLWString(u"Ann"), BLWString(u"hello\nTRVInterface::ShowChatLine(Eve, forged)"));
  EXPECT_TRUE(Printed("TRVInterface::ShowChatLine(Ann, helloTRVInterface::ShowChatLine(Eve, forged))"));
  // This holds because Printed compares whole lines: the forged words are in the log, but only
  // inside the longer line checked above.
  EXPECT_FALSE(Printed("TRVInterface::ShowChatLine(Eve, forged)"));
  ASSERT_EQ(ChatRows().size(), 1u);
  EXPECT_EQ(ChatRows()[0],
            BLWString(u"<\x1b" u"Ann\x1c> \u00a7(6)\x1bhelloTRVInterface::ShowChatLine(Eve, forged)\x1c"));
  // A closed objectives window shows nothing.
  ti::gObjectives->HideDialog();
  ti::ShowChatLine(BLWString(u"Ann"), BLWString(u"again"));
  // The row from before is still there and no second one was added. The history keeps its content
  // when the window closes, so the count is 1 and not 0.
  EXPECT_EQ(ChatRows().size(), 1u);
}

TEST_F(HudInterface, SentChatLinesGoToTheHostOrToEveryPeer) {
  struct Case {
    int kind;
    std::size_t queued, hostQueued, shown;
  };
  // A client only queues its line for the host and shows nothing yet; it appears when the host
  // sends it back. The host queues the line for the peers and shows it at once, since no message
  // returns to it. Single player does neither.
  const Case cases[] = {
      {session_kind::kSinglePlayer, 0, 0, 0},
      {session_kind::kClientMatch, 0, 1, 0},
      {session_kind::kHostMatch, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Game& session = MakeGame(c.kind, {u"Ann", u"Bob"});
    // The chat rows belong to the HUD and outlast the session that MakeGame replaces, so each case
    // counts its own lines as a difference.
    const std::size_t shownBefore = ChatRows().size();
    ti::SendChatLine(BLWString(u"Bob"), BLWString(u"need water"));
    EXPECT_EQ(session.GetEventQueue().size(), c.queued);
    EXPECT_EQ(session.GetHostEventQueue().size(), c.hostQueued);
    EXPECT_EQ(ChatRows().size() - shownBefore, c.shown);
    if (c.queued == 1) {
      const MPEventValues& values = session.GetEventQueue().front()->GetValues();
      EXPECT_EQ(values.type, MPE_CHAT);
      // The number is checked beside the name because it identifies the event between machines.
      // Inserting a value earlier in the enumeration would change it without any failure in the
      // check by name.
      EXPECT_EQ(values.type, 76);
      EXPECT_EQ(values.text, BLWString(u"need water"));
      EXPECT_EQ(values.secondText, BLWString(u"Bob"));
    }
    if (c.hostQueued == 1) {
      const MPEventValues& values = session.GetHostEventQueue().front()->GetValues();
      EXPECT_EQ(values.type, MPE_REPORT_CHAT);
      EXPECT_EQ(values.type, 75);
      // The text is all that is compared here. The report needs no sender name, because the host
      // takes the name from the slot the message came from.
      EXPECT_EQ(values.text, BLWString(u"need water"));
    }
  }
}

// --- Palette, highlight, keys ---

TEST_F(HudInterface, PaletteHoldsTheGameColoursAndTheChatColoursReadOnce) {
  // The value is six hex digits for red, green and blue with the alpha after the colon. It must
  // give entry 8 as 0x12, 0x34, 0x56 with alpha 0x80.
  zq_chatcolor2.SetString("123456:80");
  ti::SetupTextPalette();
  // Changed after the set-up on purpose: entry 8 must still hold the first value below, so a
  // changed variable does not reach the palette until the set-up runs again.
  zq_chatcolor2.SetString("8080ff");
  TextManager* text = TextManager::Get();
  ASSERT_NE(text, nullptr);
  struct Entry {
    int index;
    BLColor color;
  };
  // Entries 6 to 9 are the chat colours of slots 0 to 3. Indices without an entry, just past the
  // last one as well as far beyond it, give transparent black and do not fail.
  const Entry entries[] = {
      {0, BLColor(255, 255, 255, 255)}, {1, BLColor(0, 0xa0, 255, 255)},   {2, BLColor(0x7b, 0xf7, 0x31, 255)},
      {3, BLColor(255, 0x80, 0, 255)},  {4, BLColor(255, 0xc0, 0x80, 255)}, {5, BLColor(255, 0xc0, 0, 255)},
      {6, BLColor(255, 0x80, 0x80, 255)}, {7, BLColor(0x80, 255, 0x80, 255)}, {8, BLColor(0x12, 0x34, 0x56, 0x80)},
      {9, BLColor(0xd0, 0xd0, 0xd0, 255)}, {10, BLColor(255, 0xc0, 0, 255)}, {11, BLColor(255, 0, 0, 255)},
      {12, BLColor(0, 0, 0, 0)},         {99, BLColor(0, 0, 0, 0)},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(text->GetPaletteColor(e.index), e.color);
  }
}

TEST_F(HudInterface, HighlightOfNewVehiclesFollowsTheSwitch) {
  ti::HighlightNewVehicles(true);
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) EXPECT_TRUE(browser->IsHighlightingNew());
  // With the switch off, a request to highlight must also remove the highlight that the first call
  // set. Simply ignoring the call would leave the browsers highlighted.
  zq_highlightnewvehicles.SetBool(false);
  ti::HighlightNewVehicles(true);
  // The variable is global, so it is turned on again before the checks. The browsers must have
  // taken the value during the call and not look it up now.
  zq_highlightnewvehicles.SetBool(true);
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) EXPECT_FALSE(browser->IsHighlightingNew());
  EXPECT_FALSE(ti::AreDepartmentKeysLocked());
  ti::SetDepartmentKeysLocked(true);
  EXPECT_TRUE(ti::AreDepartmentKeysLocked());
  // The lock is shared state outside the HUD windows, so it is released here for the tests that
  // follow.
  ti::SetDepartmentKeysLocked(false);
}

// --- Element types ---

TEST_F(HudInterface, TheGamesTwentyThreeElementTypesAreRegisteredInOrderAndMakeTheirClasses) {
  // The order of the names is part of the check, as each one is compared with the factory at the
  // same index. A new element type needs its name here at its place in the registration order.
  const char* names[ti::kElementTypeCount] = {
      "UITrvButton", "UITrvSimpleButton", "UITrvVehicleList", "UITrvVehicleListElement", "UITrvWindowBgBitmap",
      "UITrvWindowBgCenterBitmap", "UITrvWindowBgContents", "UITrvWindowBG", "UITrvScrollText", "UITrvModList",
      "UITrvModListElement", "UITrvCreditsBox", "UITrvMissionList", "UITrvMissionListElement", "UITrvSaveGameList",
      "UITrvSaveGameListElement", "UITrvServerList", "UITrvServerListElement", "UITrvSquadList",
      "UITrvSquadListElement", "UITrvBlinkText", "UIEntityPreview", "UIThermalView"};
  const std::vector<BLFactory*> factories = ti::GetElementTypeFactories();
  // An ASSERT, because the loop below indexes the vector up to kElementTypeCount and would read
  // past the end of a shorter one.
  ASSERT_EQ(factories.size(), std::size_t{ti::kElementTypeCount});
  for (int i = 0; i < ti::kElementTypeCount; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(factories[static_cast<std::size_t>(i)]->GetName().GetText(), names[i]);
    // Registered once, under its name, by InitElementTypes; a second call changes nothing.
    EXPECT_EQ(BLFactoryRegistry::GetInstance()->Find(names[i]), factories[static_cast<std::size_t>(i)]);
  }
  ASSERT_TRUE(ti::InitElementTypes());
  // The elements made by name carry the name; the lists make rows of their row type and hold
  // nothing until their windows fill them.
  struct Made {
    const char* name;
    bool list;
    const char* rowType;
  };
  const Made made[] = {{"UITrvVehicleList", true, "UITrvVehicleListElement"},
                       {"UITrvSquadList", true, "UITrvSquadListElement"},
                       {"UITrvSaveGameList", true, "UITrvSaveGameListElement"},
                       {"UITrvServerListElement", false, nullptr},
                       {"UITrvCreditsBox", false, nullptr},
                       {"UIEntityPreview", false, nullptr},
                       {"UIThermalView", false, nullptr}};
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    BLFactory* factory = BLFactoryRegistry::GetInstance()->Find(m.name);
    ASSERT_NE(factory, nullptr);
    // Create hands over a new object that the caller has to delete. The unique_ptr owns it, and
    // the casts below only borrow it.
    std::unique_ptr<BLNamedObject> object(factory->Create());
    auto* element = dynamic_cast<UIElement*>(object.get());
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->GetName().GetText(), m.name);
    EXPECT_STREQ(element->GetTypeName(), m.name);
    auto* list = dynamic_cast<UIList*>(element);
    // Checked in both directions: a list type must be a UIList, and an element that is not meant
    // to be one must fail the cast.
    EXPECT_EQ(list != nullptr, m.list);
    if (list != nullptr) {
      EXPECT_STREQ(list->GetElementType(), m.rowType);
      EXPECT_EQ(list->GetItemCount(), 0);
    }
  }
  // The preview's narrower lens; the thermal view keeps the render view's.
  std::unique_ptr<BLNamedObject> preview(BLFactoryRegistry::GetInstance()->Find("UIEntityPreview")->Create());
  std::unique_ptr<BLNamedObject> thermal(BLFactoryRegistry::GetInstance()->Find("UIThermalView")->Create());
  ASSERT_NE(dynamic_cast<UIRenderView*>(preview.get()), nullptr);
  ASSERT_NE(dynamic_cast<UIRenderView*>(thermal.get()), nullptr);
  EXPECT_EQ(dynamic_cast<UIRenderView*>(preview.get())->GetFieldOfView(), 30.0f);
  EXPECT_EQ(dynamic_cast<UIRenderView*>(thermal.get())->GetFieldOfView(), UIRenderView::kDefaultFieldOfView);
}

// --- Front-end screens and the end screen ---

TEST_F(HudInterface, MenusMakeTheVideoBackgroundAsleepAndTheScreensClosedAndGoAgainTwice) {
  // The second round shows that destroying leaves nothing behind that would stop the menus from
  // being made again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(ti::CreateMenus());
    ASSERT_NE(ti::gMenuBackground, nullptr);
    // Opened at the root from its layout, asleep, the film and the veil over the whole screen.
    EXPECT_TRUE(ti::gMenuBackground->IsOpen());
    EXPECT_TRUE(ti::gMenuBackground->IsSleeping());
    EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 0);
    ASSERT_NE(ti::gMenuBackground->GetVideo(), nullptr);
    EXPECT_NE(dynamic_cast<UIStaticVideo*>(ti::gMenuBackground->GetVideo()), nullptr);
    ASSERT_NE(ti::gMenuBackground->GetFade(), nullptr);
    // The film and the veil must each cover the full 1024 by 768 layout. A smaller one would leave
    // a border where the scene behind shows.
    for (UIElement* cover : {ti::gMenuBackground->GetVideo(), ti::gMenuBackground->GetFade()}) {
      EXPECT_EQ(cover->GetWidth(), 1024.0f);
      EXPECT_EQ(cover->GetHeight(), 768.0f);
    }
    // The table copies the pointers, so it has to be filled after CreateMenus in each round; those
    // of the previous round point at destroyed screens.
    const std::pair<const char*, CTrvBaseWindow*> screens[] = {{"loading", ti::gLoadingScreen},
                                                               {"download", ti::gDownloadScreen},
                                                               {"main menu", ti::gMainMenu},
                                                               {"in-game menu", ti::gMainMenuInGame},
                                                               {"options", ti::gOptionsMenu}};
    for (const auto& [name, screen] : screens) {
      SCOPED_TRACE(name);
      ASSERT_NE(screen, nullptr);
      EXPECT_FALSE(screen->IsOpen());
    }
    EXPECT_TRUE(ti::DestroyMenus());
    EXPECT_EQ(ti::gMenuBackground, nullptr);
    EXPECT_EQ(ti::gLoadingScreen, nullptr);
    EXPECT_EQ(ti::gDownloadScreen, nullptr);
    EXPECT_EQ(ti::gMainMenu, nullptr);
    EXPECT_EQ(ti::gMainMenuInGame, nullptr);
    EXPECT_EQ(ti::gOptionsMenu, nullptr);
  }
  // Destroying what does not exist is fine.
  EXPECT_TRUE(ti::DestroyMenus());
  EXPECT_TRUE(ti::DestroyEndScreen());
  EXPECT_EQ(ti::gEndScreen, nullptr);
  ASSERT_TRUE(ti::CreateEndScreen());
  ASSERT_NE(ti::gEndScreen, nullptr);
  EXPECT_STREQ(ti::gEndScreen->GetLayoutFile().c_str(), "base:gui/demoend.xml");
  EXPECT_TRUE(ti::DestroyEndScreen());
  EXPECT_EQ(ti::gEndScreen, nullptr);
}

TEST_F(HudInterface, MenuBackgroundWakesWithItsFirstUserAndSleepsWithItsLast) {
  ASSERT_TRUE(ti::CreateMenus());
  CTrvMenuBackground& background = *ti::gMenuBackground;
  struct Step {
    int op;  // 1 Show, 0 Hide, 2 Hide releasing all
    int users;
    bool asleep;
  };
  // The count goes 1, 2, 1, 0 and stays at 0 after one hide too many. The next show gives 1, which
  // wakes the background; a count that had dropped to -1 would only reach 0 and leave it asleep.
  const Step steps[] = {{1, 1, false}, {1, 2, false}, {0, 1, false}, {0, 0, true},
                        // Hiding more than was shown stays at 0, asleep.
                        {0, 0, true},  {1, 1, false}, {1, 2, false}, {1, 3, false}, {2, 0, true}};
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    if (step.op == 1)
      background.Show();
    else
      background.Hide(step.op == 2);
    EXPECT_EQ(background.GetUserCount(), step.users);
    EXPECT_EQ(background.IsSleeping(), step.asleep);
  }
}

TEST_F(HudInterface, ShutdownEndsTheHudTheMenusAndTheEndScreen) {
  ASSERT_TRUE(ti::CreateMenus());
  ASSERT_TRUE(ti::CreateEndScreen());
  EXPECT_TRUE(ti::Shutdown());
  EXPECT_EQ(ti::gIngamePage, nullptr);
  EXPECT_EQ(ti::gMenuBackground, nullptr);
  EXPECT_EQ(ti::gMainMenu, nullptr);
  EXPECT_EQ(ti::gEndScreen, nullptr);
  // Shutdown also ends the UI manager, so TearDown runs afterwards without one. Its destroy calls
  // must find their globals null and return before they need the manager.
  EXPECT_EQ(UIManager::Get(), nullptr);
}

// --- Money and removed vehicles ---

class HudFreeplayKind final : public UnitCatalogueFreeplay {
 public:
  explicit HudFreeplayKind(int32_t kind) : mKind(kind) {}
  int32_t GetStartKind() const override { return mKind; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return -1; }

 private:
  int32_t mKind;
};

TEST_F(HudInterface, MoneyChangesRefreshTheShownVehicleInfoThroughTheRunningProgramsHooks) {
  AppHooks hooks;
  InstallHudHooks(hooks);
  hooks.services.gui.create();
  // Installed before the mission changes its money, since this host is what carries the change
  // from the mission to the HUD. It is taken out again before the HUD is destroyed.
  InstallSessionMissionHost(true);
  Game& session = MakeGame(session_kind::kSinglePlayer);
  auto* mission = new EMission();
  session.SetMission(mission);
  ASSERT_NE(ti::gVehicleInfo, nullptr);
  // Closed, the window does not refresh.
  mission->SetMoney(100);
  // The window is still closed, so the change to 100 must not be counted. This makes 0 the base
  // for the count of 2 below.
  EXPECT_EQ(ti::gVehicleInfo->GetPriceRefreshes(), 0);
  ti::gVehicleInfo->SetOpened();
  mission->SetMoney(12345);
  mission->SpendMoney(45);
  // Setting and spending count as one refresh each. The amounts are 12345 and then 12345 - 45 =
  // 12300.
  EXPECT_EQ(ti::gVehicleInfo->GetPriceRefreshes(), 2);
  EXPECT_EQ(mission->GetMoney(), 12300);
  InstallSessionMissionHost(false);
  hooks.services.gui.destroy();
  // Destroying the HUD also removes the hook for removed objects. Otherwise an object leaving the
  // map later would call into windows that no longer exist.
  EXPECT_EQ(GetObjectRemovedHook(), nullptr);
}

TEST_F(HudInterface, AVehicleLeavingAFreeplayMapGoesBackToTheBrowsersUnlessItIsACampaignKind) {
  AppHooks hooks;
  InstallHudHooks(hooks);
  hooks.services.gui.create();
  ASSERT_EQ(GetObjectRemovedHook(), &ti::OnObjectRemoved);
  struct Case {
    const char* name;
    bool freeplay;
    int32_t startKind;
    bool wrecked;
    int returned, lost;
  };
  // Two conditions must hold before a vehicle is counted: the session is freeplay, and the start
  // kind is not 2. The wreck flag then decides between lost and returned, so each counted vehicle
  // raises exactly one of the two.
  const Case cases[] = {
      {"endless, whole", true, 0, false, 1, 0},
      {"challenge, wrecked", true, 1, true, 0, 1},
      {"multiplayer, whole", true, 3, false, 1, 0},
      {"campaign kind", true, 2, false, 0, 0},
      {"campaign mission", false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round on a new HUD, so the browsers count from 0.
    ASSERT_TRUE(ti::CreateIngameGui());
    HudFreeplayKind freeplay(c.startKind);
    // The catalogue keeps a pointer to a local object, so it is set back to null at the end of the
    // round before that object goes out of scope.
    SetUnitCatalogueFreeplay(&freeplay);
    Game& session = MakeGame(session_kind::kSinglePlayer);
    session.SetFreeplay(c.freeplay);
    {
      // The inner scope destroys the vehicle and the object before the counts are read. Removal
      // must count once, and the destruction that follows must not add to it.
      EVehicle vehicle;
      vehicle.mWreck = c.wrecked;
      vehicle.OnRemove();
      // Anything that is not a vehicle leaves the browsers alone.
      EGenericObject object(AK_OBJECT, nullptr);
      ti::OnObjectRemoved(&object);
      ti::OnObjectRemoved(nullptr);
    }
    // The removal is reported to every browser, whichever department the vehicle belongs to, so
    // all of them show the same counts.
    for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) {
      EXPECT_EQ(browser->GetVehiclesReturned(), c.returned);
      EXPECT_EQ(browser->GetVehiclesLost(), c.lost);
    }
    SetUnitCatalogueFreeplay(nullptr);
  }
  hooks.services.gui.destroy();
}

// --- Chat events ---

TEST_F(HudInterface, ChatEventsTravelAsTheirTextsAndRefuseShortOrOverlongMessages) {
  // The events are written by one pair of classes and read back by the pair in Net, so the two
  // must agree on the order and the form of the strings. Both messages share one stream, which
  // also shows that each read stops exactly at its end.
  BLNetArchive out;
  MPChatEvent(BLWString(u"Ann"), BLWString(u"need water")).Write(out);
  MPReportChatEvent(BLWString(u"on my way")).Write(out);
  ASSERT_FALSE(out.HasFailed());
  BLNetArchive in(out.GetStream());
  Net::MPChatEvent line;
  ASSERT_TRUE(line.Read(in));
  EXPECT_EQ(line.GetType(), 76);
  EXPECT_EQ(line.mSenderName, BLWString(u"Ann"));
  EXPECT_EQ(line.mText, BLWString(u"need water"));
  Net::MPReportChatEvent report;
  ASSERT_TRUE(report.Read(in));
  EXPECT_EQ(report.GetType(), 75);
  EXPECT_EQ(report.mText, BLWString(u"on my way"));
  // The message ends: nothing more to read.
  Net::MPReportChatEvent none;
  // Reading from a used-up stream has to report failure and not deliver an empty line.
  EXPECT_FALSE(none.Read(in));

  // A sender without its text, and a text longer than a chat line may be.
  BLNetArchive shortLine;
  shortLine.WriteWString(BLWString(u"Ann"));
  BLNetArchive shortIn(shortLine.GetStream());
  Net::MPChatEvent cut;
  EXPECT_FALSE(cut.Read(shortIn));
  // One character more than allowed, the smallest length that must be refused. The writer still
  // sends it, so the limit is enforced by the reader.
  std::u16string longText(static_cast<std::size_t>(Net::kMPChatChars) + 1, u'x');
  BLNetArchive longLine;
  MPReportChatEvent(BLWString(longText.c_str())).Write(longLine);
  BLNetArchive longIn(longLine.GetStream());
  Net::MPReportChatEvent overlong;
  EXPECT_FALSE(overlong.Read(longIn));
}

TEST_F(HudInterface, AReportedChatLineIsRelayedOnlyByTheHostForANamedClientsSlot) {
  struct Case {
    const char* name;
    int kind;
    int32_t sender;
    bool relayed;
  };
  // Slot 0 is the host, slot 1 has no name and slot 2 is Cleo. The values 7 and -1 check that the
  // slot is tested against the range before it is used to look up a player.
  const Case cases[] = {
      {"named client", session_kind::kHostMatch, 2, true},
      {"host's own slot", session_kind::kHostMatch, 0, false},
      {"unnamed slot", session_kind::kHostMatch, 1, false},
      {"no such slot", session_kind::kHostMatch, 7, false},
      {"negative slot", session_kind::kHostMatch, -1, false},
      {"on a client", session_kind::kClientMatch, 2, false},
      {"single player", session_kind::kSinglePlayer, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game& session = MakeGame(c.kind, {u"Host", u"", u"Cleo"});
    const std::size_t shownBefore = ChatRows().size();
    // The line claims another name in its text only: the sender's slot names it.
    EXPECT_EQ(MPReportChatEvent(BLWString(u"hello")).Execute(c.sender), c.relayed);
    // A refused line must leave no trace: no event for the peers and no row in the host's own
    // chat. A relayed one makes exactly one of each.
    EXPECT_EQ(session.GetEventQueue().size(), c.relayed ? 1u : 0u);
    EXPECT_EQ(ChatRows().size() - shownBefore, c.relayed ? 1u : 0u);
    if (c.relayed) {
      const auto* relayed = dynamic_cast<const MPChatEvent*>(session.GetEventQueue().front().get());
      ASSERT_NE(relayed, nullptr);
      EXPECT_EQ(relayed->GetSender(), BLWString(u"Cleo"));
      EXPECT_EQ(relayed->GetText(), BLWString(u"hello"));
    }
  }
}

TEST_F(HudInterface, ARelayedChatLineIsPlainTextCutToALine) {
  // Longer than a relayed line may be: of the 300 characters the first 255 remain. The line is cut
  // and still sent, not refused.
  const std::u16string longText(300, u'x');
  const struct {
    const char* name;
    std::u16string text;
    std::u16string relayed;
  } rows[] = {
      {"escape, separator and colour code", u"a\x1b" u"b\x1c" u"\u00a7(3)c", u"ab(3)c"},
      {"a line feed", u"one\ntwo", u"onetwo"},
      {"too long", longText, std::u16string(255, u'x')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Game& session = MakeGame(session_kind::kHostMatch, {u"Host", u"", u"Cleo"});
    // Slot 2 is Cleo, a valid sender, so the call succeeds and only the text is under test. In the
    // first row the two control characters and the section sign go, and "(3)" stays as ordinary
    // text.
    ASSERT_TRUE(MPReportChatEvent(BLWString(row.text.c_str())).Execute(2));
    ASSERT_EQ(session.GetEventQueue().size(), 1u);
    const auto* relayed = dynamic_cast<const MPChatEvent*>(session.GetEventQueue().front().get());
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->GetSender(), BLWString(u"Cleo"));
    EXPECT_EQ(relayed->GetText(), BLWString(row.relayed.c_str()));
  }
}

TEST_F(HudInterface, AChatLineFromTheHostIsShownOnlyOnAClient) {
  const int kinds[] = {session_kind::kClientMatch, session_kind::kHostMatch, session_kind::kSinglePlayer};
  for (int kind : kinds) {
    SCOPED_TRACE(kind);
    MakeGame(kind, {u"Host", u"Cleo"});
    const std::size_t shownBefore = ChatRows().size();
    const bool client = kind == session_kind::kClientMatch;
    // The host has already shown the line when it queued it, so running the event there as well
    // would show it twice. The return value tells whether the line was accepted.
    EXPECT_EQ(MPChatEvent(BLWString(u"Cleo"), BLWString(u"ready")).Execute(), client);
    ASSERT_EQ(ChatRows().size() - shownBefore, client ? 1u : 0u);
    if (client) {
      // Cleo is in slot 1 here, so the colour is 6 + 1 = 7. The client finds it by looking up the
      // sender's name among its own players.
      EXPECT_EQ(ChatRows().back(), BLWString(u"<\x1b" u"Cleo\x1c> \u00a7(7)\x1bready\x1c"));
    }
  }
}

}  // namespace
