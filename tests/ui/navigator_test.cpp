// The navigator and the multiplayer alarm window in the whole HUD, headless on the build tree's
// media: the layout's binding and slide, the clock, points, budget and counters, the unit-group
// buttons, the speed buttons, the menu button, the HUD's pause and resume, the button filter,
// and the alarm window's modes, countdown and player list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/scene/session_kind.h"
#include "game/session/campaign_progress.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "gui/blink_text.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/interface.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/navigator.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/script_hud_windows.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/thermal_page.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

namespace ti = TRVInterface;

// The freeplay controller as the session sees it.
class NavFreeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return kind; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return -1; }
  int32_t GetScore() const override { return score; }
  float GetDutyTime() const override { return duty; }
  int32_t kind = 0;
  int32_t score = 0;
  float duty = 60.0f;
};

// Turns last a minute.
class NavHost final : public SessionHost {
 public:
  float GetTurnDuration() const override { return 60.0f; }
};

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

class NavigatorTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    SetSessionHost(&host);
    s_thousands_separator.SetString(".");
    zq_gamespeed.SetFloat(1.0f);
    ASSERT_TRUE(ti::InitElementTypes());
    {
      // The HUD reads its tables (the unit info bar's portraits) from "mod:", which the running
      // program always has.
      const std::unique_ptr<FSDeviceMod> mod = std::make_unique<FSDeviceMod>();
      ASSERT_TRUE(ti::CreateIngameGui());
    }
    ASSERT_TRUE(ti::CreateMenus());
    // The turn's changes reach the alarm window, as in the running program.
    ti::InstallMultiplayerAlarm(true);
    navigator = ti::gNavigator;
    alarm = ti::gMPAlarm;
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(alarm, nullptr);
  }
  void TearDown() override {
    ti::InstallMultiplayerAlarm(false);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    SetUnitCatalogueFreeplay(nullptr);
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    zq_gamespeed.SetFloat(1.0f);
    UILayoutFixture::TearDown();
  }
  // A session of the kind running a mission with a budget of 12,345; freeplay kinds (0 to 4)
  // get the freeplay flag and the controller, -1 is a campaign game.
  EMission& Start(int sessionKind, int freeplayKind) {
    game = std::make_unique<Game>();
    game->SetSessionKind(sessionKind);
    game->SetFreeplay(freeplayKind >= 0);
    if (freeplayKind >= 0) {
      freeplay.kind = freeplayKind;
      SetUnitCatalogueFreeplay(&freeplay);
    }
    auto* mission = new EMission();
    mission->SetMoney(12345);
    game->SetMission(mission);
    scene = std::make_unique<EScene>(false);
    return *mission;
  }
  // A selectable unit of the local player.
  EGenericObject* Unit(int32_t id) {
    auto* unit = new scenetest::FakeObject(AK_VEHICLE, nullptr, id);
    scene->AddActor(unit, false);
    unit->mPlayerUnit = true;
    unit->SetControllable(true, false);
    return unit;
  }
  // The players of the slots (empty: none), local slot 0.
  void Players(const std::vector<std::u16string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      MPPlayerInfo* player = game->GetPlayer(static_cast<int>(i));
      player->SetActive(!names[i].empty());
      player->SetName(BLWString(names[i].c_str()));
    }
  }
  bool Send(int code, UIElement* sender, int button = 0) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    event.button = button;
    return navigator->HandleEvent(event);
  }
  bool SendAlarm(UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return alarm->HandleEvent(event);
  }
  int ToggledSpeed() const {
    int toggled = -1;
    for (int j = 0; j < CTrvNavigator::kSpeeds; ++j)
      if (navigator->GetSpeedButton(j)->IsToggled()) toggled = toggled == -1 ? j : 99;
    return toggled;
  }

  NavHost host;
  NavFreeplay freeplay;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  CTrvNavigator* navigator = nullptr;
  CTrvMPAlarm* alarm = nullptr;
};

// --- Layout ---

TEST_F(NavigatorTest, TheLayoutsBindEveryNameAndSlideFromTheScreensRightEdge) {
  for (const std::string& line : Printed()) {
    if (line[0] == '?') ADD_FAILURE() << line;
    EXPECT_EQ(line.find("CTrvNavigator"), std::string::npos) << line;
    EXPECT_EQ(line.find("CTrvMPAlarm"), std::string::npos) << line;
  }
  ASSERT_TRUE(navigator->IsLoaded());
  for (int i = 0; i < CTrvNavigator::kGroups; ++i) {
    ASSERT_NE(navigator->GetGroupButton(i), nullptr);
    // "Unit group 1" .. "Unit group 6".
    EXPECT_EQ(Narrow(navigator->GetGroupButton(i)->GetTooltip()),
              Narrow(UILookupText(BLWString(u"ID_TOOLTIP_GROUPNR"))) + " " + std::to_string(i + 1));
  }
  for (UIGeneralButton* area : {navigator->GetClockTooltipArea(), navigator->GetCountdownTooltipArea(),
                                navigator->GetBudgetTooltipArea(), navigator->GetScoreTooltipArea()})
    EXPECT_FALSE(area->ShowsMouseHint());
  // Created standing closed: 23 pixels on the screen at the bottom right, the open button shown.
  EXPECT_FLOAT_EQ(navigator->GetPositionX(), 1024.0f - 23.0f);
  EXPECT_FLOAT_EQ(navigator->GetPositionY(), 768.0f - 159.0f);
  EXPECT_FALSE(navigator->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(navigator->GetCloseButton()->IsSleeping());
  navigator->SetOpened();
  EXPECT_FLOAT_EQ(navigator->GetPositionX(), 1024.0f - 257.0f);
  EXPECT_TRUE(navigator->GetOpenButton()->IsSleeping());
  EXPECT_FALSE(navigator->GetCloseButton()->IsSleeping());
  EXPECT_FLOAT_EQ(navigator->GetDuration(), 0.15f);
  // A click on the open button swaps the buttons and slides; one on the close button slides back.
  navigator->SetClosed();
  EXPECT_TRUE(Send(kUIEventClick, navigator->GetOpenButton()));
  EXPECT_TRUE(navigator->IsShown());
  EXPECT_TRUE(navigator->GetOpenButton()->IsSleeping());
  EXPECT_FALSE(navigator->GetCloseButton()->IsSleeping());
  EXPECT_TRUE(Send(kUIEventClick, navigator->GetCloseButton()));
  EXPECT_FALSE(navigator->IsShown());
  EXPECT_FALSE(navigator->GetOpenButton()->IsSleeping());

  ASSERT_TRUE(alarm->IsLoaded());
  EXPECT_FALSE(alarm->IsAlarm());
  EXPECT_FALSE(alarm->IsShown());
  EXPECT_FLOAT_EQ(alarm->GetPositionX(), 1024.0f - 23.0f);
  EXPECT_FLOAT_EQ(alarm->GetPositionY(), 768.0f - 347.0f);
  EXPECT_FLOAT_EQ(alarm->GetDuration(), 0.2f);
  EXPECT_TRUE(alarm->GetAlarmBox()->IsSleeping());
  EXPECT_FALSE(alarm->GetListBox()->IsSleeping());
}

// A layout that lacks a name leaves the window empty and closed instead of half bound.
TEST_F(NavigatorTest, ALayoutWithoutItsNamesIsRefused) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zun_nav_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "gui" / "Navigator");
  std::ofstream(folder / "gui" / "Navigator" / "navigator.xml")
      << "<?xml version=\"1.0\" ?>\n<dialog id=\"navigator\" version=\"1\" width=\"257\" height=\"159\">\n"
         "<StaticText id=\"timeofday\" width=\"60\" height=\"20\" />\n</dialog>\n";
  // The folder stands alone as "base:" while the window opens.
  const BLWString mount((folder.string() + "/").c_str());
  const BLWString media(ZUN_UI_BUILD_MEDIA "/");
  const BLWString tests(ZUN_UI_TEST_DIR "/");
  BLFileSystem::Unmount(u"base:", tests.GetText());
  BLFileSystem::Unmount(u"base:", media.GetText());
  BLFileSystem::Mount(u"base:", mount.GetText());
  auto* lonely = new CTrvNavigator();
  lonely->ShowDialog();
  BLFileSystem::Unmount(u"base:", mount.GetText());
  BLFileSystem::Mount(u"base:", media.GetText());
  BLFileSystem::Mount(u"base:", tests.GetText());
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(lonely->IsLoaded());
  EXPECT_EQ(lonely->GetClockText(), nullptr);
  // Every operation keeps off the missing elements.
  Start(session_kind::kSinglePlayer, -1);
  lonely->Refresh();
  lonely->UpdateSpeedButtons();
  lonely->OnMenuButton();
  lonely->SetupForFreeplay();
  lonely->SetPoints("123");
  bool named = false;
  for (const std::string& line : Printed()) named = named || line.find("?CTrvNavigator: missing element") == 0;
  EXPECT_TRUE(named);
  if (lonely->GetParent() != nullptr) lonely->Close();
  UIDeleteElement(lonely);
}

// --- Clock, points, budget and counters ---

TEST_F(NavigatorTest, TheClockPointsBudgetAndCountersFollowTheKindOfGame) {
  struct Case {
    const char* name;
    int session;
    int freeplayKind;  // -1: a campaign game
    int32_t ticks;
    int hour, minute;
    const char* clock;
    bool budgetAwake;
    const char* points;  // "" : left alone
  };
  const Case cases[] = {
      {"campaign, 1 min 5 s", session_kind::kSinglePlayer, -1, 1300, 14, 7, "01:05", false, ""},
      {"campaign, an hour", session_kind::kSinglePlayer, -1, 20 * 3600 + 20 * 61, 9, 0, "61:01", false, ""},
      {"freeplay", session_kind::kSinglePlayer, 0, 1300, 14, 7, "14:07", true, "1.234.567"},
      {"freeplay under the campaign", session_kind::kSinglePlayer, 2, 1300, 14, 7, "01:05", true, ""},
      {"multiplayer", session_kind::kHostMatch, 3, 40, 6, 30, "06:30", true, "1.234.567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EMission& mission = Start(c.session, c.freeplayKind);
    freeplay.score = 1234567;
    mission.SetCounter("Injured Persons", 3);
    mission.SetCounter("Gangsters", 12);
    game->SetTickCount(c.ticks);
    scene->SetTimeOfDay(c.hour, c.minute, 0);
    navigator->GetPointsText()->SetText(BLWString(u""));
    // Something woke the budget: the refresh of a campaign game puts it back to sleep.
    navigator->GetBudgetText()->WakeUp();
    navigator->Refresh();
    EXPECT_EQ(Narrow(navigator->GetClockText()->GetText()), c.clock);
    EXPECT_EQ(Narrow(navigator->GetPointsText()->GetText()), c.points);
    EXPECT_EQ(navigator->GetBudgetText()->IsSleeping(), !c.budgetAwake);
    EXPECT_EQ(Narrow(navigator->GetBudgetText()->GetText()), "12.345,-");
    EXPECT_EQ(Narrow(navigator->GetSurvivorsText()->GetText()), "3");
    EXPECT_EQ(Narrow(navigator->GetGangsterText()->GetText()), "12");
    SetUnitCatalogueFreeplay(nullptr);
  }
}

TEST_F(NavigatorTest, TheFrameRefreshesOnlyWhileAMissionRuns) {
  navigator->GetClockText()->SetText(BLWString(u"--"));
  Frame();
  EXPECT_EQ(Narrow(navigator->GetClockText()->GetText()), "--");
  Start(session_kind::kSinglePlayer, -1);
  game->SetTickCount(20 * 75);
  Frame();
  EXPECT_EQ(Narrow(navigator->GetClockText()->GetText()), "01:15");
  EXPECT_TRUE(navigator->GetBudgetText()->IsSleeping());
}

TEST_F(NavigatorTest, PointsAndTheCountdownTakeTheTextsTheyAreGiven) {
  const struct {
    const char* given;
    const char* shown;
  } points[] = {{"0", "0"}, {"999", "999"}, {"1000", "1.000"}, {"-1234567", "-1.234.567"}, {"12 of 3456", "12 of 3.456"}};
  for (const auto& p : points) {
    navigator->SetPoints(p.given);
    EXPECT_EQ(Narrow(navigator->GetPointsText()->GetText()), p.shown) << p.given;
  }
  navigator->SetCountdown("00:01:30");
  EXPECT_EQ(Narrow(navigator->GetCountdownText()->GetText()), "00:01:30");
  navigator->SetCountdownColor(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(navigator->GetCountdownText()->GetTextColor().r, 255);
  EXPECT_EQ(navigator->GetCountdownText()->GetTextColor().g, 0);
  navigator->SetPointsBlinking(true, 2.0f);
  EXPECT_TRUE(navigator->GetPointsText()->IsBlinking());
  navigator->HideCountdownBackground(false);
  EXPECT_FALSE(navigator->GetCountdownBackground()->IsSleeping());
  navigator->HideCountdownBackground(true);
  EXPECT_TRUE(navigator->GetCountdownBackground()->IsSleeping());
}

// --- Unit groups ---

TEST_F(NavigatorTest, GroupButtonsStoreSelectAndClearTheScenesGroups) {
  Start(session_kind::kSinglePlayer, -1);
  UIGeneralButton* group2 = navigator->GetGroupButton(1);
  // Empty group, empty selection: nothing changes.
  EXPECT_TRUE(Send(kUIEventPressed, group2));
  EXPECT_FALSE(scene->HasSelectionGroup(1));
  // Units selected: the press stores them.
  EGenericObject* first = Unit(7);
  EGenericObject* second = Unit(8);
  ASSERT_TRUE(scene->Select(first, false));
  ASSERT_TRUE(scene->Select(second, false));
  EXPECT_TRUE(Send(kUIEventPressed, group2));
  EXPECT_TRUE(scene->IsInSelectionGroup(first, 1));
  EXPECT_TRUE(scene->IsInSelectionGroup(second, 1));
  // The frame shows the group highlighted, the others normal.
  Frame();
  EXPECT_EQ(group2->GetState(), kUIStateHighlighted);
  EXPECT_EQ(navigator->GetGroupButton(0)->GetState(), kUIStateNormal);
  // Another selection: a second press selects the group again and the panel collects.
  scene->DeselectAll(false);
  EGenericObject* third = Unit(9);
  ASSERT_TRUE(scene->Select(third, false));
  EXPECT_TRUE(Send(kUIEventPressed, group2));
  EXPECT_EQ(scene->GetSelection().GetCount(), 2);
  EXPECT_FALSE(scene->IsInSelectionGroup(third, 1));
  // A right press clears the group; on an empty group it changes nothing.
  EXPECT_TRUE(Send(kUIEventRightPressed, group2));
  EXPECT_FALSE(scene->HasSelectionGroup(1));
  EXPECT_TRUE(Send(kUIEventRightPressed, navigator->GetGroupButton(4)));
  EXPECT_FALSE(scene->HasSelectionGroup(4));
  Frame();
  EXPECT_EQ(group2->GetState(), kUIStateNormal);
}

// --- Speeds ---

TEST_F(NavigatorTest, SpeedButtonsInASinglePlayerGameSetTheSpeedAndResumeFirst) {
  Start(session_kind::kSinglePlayer, 0);
  ti::StartFreeplayHud();
  EXPECT_TRUE(Send(kUIEventPressed, navigator->GetSpeedButton(2)));
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 2.0f);
  EXPECT_EQ(ToggledSpeed(), 2);
  // Pause: the pause page wakes and the pause button is the toggled one.
  EXPECT_TRUE(Send(kUIEventPressed, navigator->GetSpeedButton(0)));
  EXPECT_TRUE(game->IsPaused());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), Game::kPausedSpeed);
  EXPECT_FALSE(ti::gPausePage->IsSleeping());
  EXPECT_EQ(ToggledSpeed(), 0);
  // Speed 3 from the pause: resumed first, then speed 3.
  EXPECT_TRUE(Send(kUIEventPressed, navigator->GetSpeedButton(3)));
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(ti::gPausePage->IsSleeping());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 3.0f);
  EXPECT_EQ(ToggledSpeed(), 3);
  for (int j = 0; j < CTrvNavigator::kSpeeds; ++j) EXPECT_FALSE(navigator->GetSpeedButton(j)->IsDisabled()) << j;
}

// A mission script (the tutorial's camera lessons) switches the navigator's buttons off and on
// again through the installed script HUD.
TEST_F(NavigatorTest, AScriptSwitchesTheNavigatorsButtonsOffAndOnAgain) {
  Start(session_kind::kSinglePlayer, 0);
  ti::StartFreeplayHud();
  InstallScriptHud(true);
  GetScriptHud().SetNavigatorButtonsEnabled(false);
  EXPECT_TRUE(navigator->GetMenuButton()->IsDisabled());
  for (int i = 0; i < CTrvNavigator::kGroups; ++i) EXPECT_TRUE(navigator->GetGroupButton(i)->IsDisabled()) << i;
  for (int j = 0; j < CTrvNavigator::kSpeeds; ++j) EXPECT_TRUE(navigator->GetSpeedButton(j)->IsDisabled()) << j;
  GetScriptHud().SetNavigatorButtonsEnabled(true);
  EXPECT_FALSE(navigator->GetMenuButton()->IsDisabled());
  for (int i = 0; i < CTrvNavigator::kGroups; ++i) EXPECT_FALSE(navigator->GetGroupButton(i)->IsDisabled()) << i;
  for (int j = 0; j < CTrvNavigator::kSpeeds; ++j) EXPECT_FALSE(navigator->GetSpeedButton(j)->IsDisabled()) << j;
  InstallScriptHud(false);
}

TEST_F(NavigatorTest, InAMatchOnlyTheHostPausesAndNoOneChangesTheSpeed) {
  struct Case {
    const char* name;
    int kind;
    bool pauseEnabled;
    bool pauses;
  };
  for (const Case& c : {Case{"host", session_kind::kHostMatch, true, true},
                        Case{"client", session_kind::kClientMatch, false, false}}) {
    SCOPED_TRACE(c.name);
    zq_gamespeed.SetFloat(1.0f);
    Start(c.kind, 3);
    ti::StartFreeplayHud();
    EXPECT_EQ(navigator->GetSpeedButton(0)->IsDisabled(), !c.pauseEnabled);
    for (int j = 1; j < CTrvNavigator::kSpeeds; ++j) EXPECT_TRUE(navigator->GetSpeedButton(j)->IsDisabled()) << j;
    navigator->UpdateSpeedButtons();
    EXPECT_EQ(ToggledSpeed(), -1);
    // A press that reaches the window anyway changes no speed.
    Send(kUIEventPressed, navigator->GetSpeedButton(2));
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
    Send(kUIEventPressed, navigator->GetSpeedButton(0));
    EXPECT_EQ(game->IsPaused(), c.pauses);
    navigator->UpdateSpeedButtons();
    EXPECT_EQ(ToggledSpeed(), c.pauses ? 0 : -1);
    if (c.pauses) ti::HudResumeGame();
    SetUnitCatalogueFreeplay(nullptr);
  }
}

TEST_F(NavigatorTest, HudPauseAndResumeKeepTheSpeedAndShowThePausePage) {
  Start(session_kind::kSinglePlayer, -1);
  zq_gamespeed.SetFloat(2.0f);
  ti::HudPauseGame(false);
  EXPECT_TRUE(game->IsPaused());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), Game::kPausedSpeed);
  EXPECT_FALSE(ti::gPausePage->IsSleeping());
  // A second pause keeps the speed of the first.
  ti::HudPauseGame(true);
  ti::HudResumeGame();
  EXPECT_FALSE(game->IsPaused());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 2.0f);
  EXPECT_TRUE(ti::gPausePage->IsSleeping());
  EXPECT_EQ(ToggledSpeed(), 2);
}

// --- Menu button ---

TEST_F(NavigatorTest, TheMenuButtonOpensTheMenuOfTheKindOfGameOnlyWhenItMay) {
  enum Block { kNone, kResult, kAllSolved, kCutScene, kNoCamera, kResultScreen };
  struct Case {
    const char* name;
    int freeplayKind;
    Block block;
    bool opens;
  };
  const Case cases[] = {
      {"campaign", -1, kNone, true},
      {"campaign, decided", -1, kResult, false},
      {"campaign, all solved", -1, kAllSolved, false},
      {"campaign, cut scene", -1, kCutScene, false},
      {"campaign, no camera controller", -1, kNoCamera, false},
      {"freeplay", 0, kNone, true},
      {"freeplay, all solved", 0, kAllSolved, true},
      {"freeplay, decided", 0, kResult, false},
      {"freeplay, result screen", 0, kResultScreen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zq_gamespeed.SetFloat(1.0f);
    EMission& mission = Start(session_kind::kSinglePlayer, c.freeplayKind);
    mission.GetObjectives().Add("ID_OBJ_A");
    if (c.block == kResult) mission.SetFailed();
    if (c.block == kAllSolved) mission.GetObjectives().SetSolved("ID_OBJ_A", true);
    if (c.block == kCutScene) mission.GetCameraController()->SetActive(true);
    if (c.block == kNoCamera) mission.DeleteCameraController();
    if (c.block == kResultScreen) ti::gFreeplayResultScreens[2]->ShowDialog();
    CTrvBaseWindow* menu = c.freeplayKind < 0 ? static_cast<CTrvBaseWindow*>(ti::gMainMenuInGame)
                                              : static_cast<CTrvBaseWindow*>(ti::gFreeplayQuit);
    EXPECT_TRUE(Send(kUIEventPressed, navigator->GetMenuButton()));
    EXPECT_EQ(menu->IsOpen() && !menu->IsSleeping(), c.opens);
    if (c.opens) {
      // The freeplay quit dialog pauses a single-player game; a second press closes and resumes.
      EXPECT_EQ(game->IsPaused(), c.freeplayKind >= 0);
      if (c.freeplayKind >= 0) {
        // It is modal: a point beside its box (in a band of a wide window too) is its own, over
        // no element.
        for (float x : {10.0f, -100.0f}) {
          UIElement* hit = menu;
          EXPECT_TRUE(menu->HitTest(x, 10.0f, manager->GetScreenTransform(), &hit)) << x;
          EXPECT_EQ(hit, nullptr) << x;
        }
      }
      EXPECT_TRUE(Send(kUIEventPressed, navigator->GetMenuButton()));
      EXPECT_FALSE(menu->IsOpen());
      EXPECT_FALSE(game->IsPaused());
    }
    ti::gFreeplayResultScreens[2]->HideDialog();
    SetUnitCatalogueFreeplay(nullptr);
  }
}

// --- Button filter ---

TEST_F(NavigatorTest, TheButtonFilterSwitchesOutsideTutorialMissions) {
  EMission& mission = Start(session_kind::kSinglePlayer, -1);
  ti::SetHudButtonFilter(true);
  EXPECT_TRUE(manager->IsButtonFilterOn());
  ti::SetHudButtonFilter(false);
  EXPECT_FALSE(manager->IsButtonFilterOn());

  // A tutorial mission of the campaign list (the data's tutorial, index 20) keeps the filter as
  // the tutorial set it. "mod:" reads the data tree while no modification is active.
  auto* mod = new FSDeviceMod();
  ECampaignProgress progress;
  const bool loaded = progress.LoadCampaign();
  delete mod;
  ASSERT_TRUE(loaded);
  ASSERT_NE(progress.FindMission(20), nullptr);
  ASSERT_TRUE(progress.FindMission(20)->mTutorial);
  mission.SetMissionIndex(20);
  manager->EnableButtonFilter();
  ti::SetHudButtonFilter(false);
  EXPECT_TRUE(manager->IsButtonFilterOn());
  mission.SetMissionIndex(1);
  ti::SetHudButtonFilter(false);
  EXPECT_FALSE(manager->IsButtonFilterOn());
}

// --- Multiplayer alarm ---

TEST_F(NavigatorTest, TheAlarmShowsOnlyForTheLocalPlayersTurnWithAnotherPlayer) {
  struct Case {
    const char* name;
    std::vector<std::u16string> players;
    int turn;
    bool alarm;
  };
  const Case cases[] = {
      {"alone", {u"Anna"}, 0, false},
      {"two, own turn", {u"Anna", u"Ben"}, 0, true},
      {"two, other's turn", {u"Anna", u"Ben"}, 1, false},
      {"no turns", {u"Anna", u"Ben"}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(session_kind::kHostMatch, 3);
    Players(c.players);
    ti::StartFreeplayHud();
    game->SetTurnPlayer(c.turn);
    ti::UpdateMultiplayerAlarm();
    EXPECT_EQ(alarm->IsAlarm(), c.alarm);
    EXPECT_EQ(alarm->IsShown(), c.alarm);
    EXPECT_EQ(alarm->GetAlarmBox()->IsSleeping(), !c.alarm);
    EXPECT_EQ(alarm->GetListBox()->IsSleeping(), c.alarm);
    alarm->HideAlarm();
    alarm->SetClosed();
    SetUnitCatalogueFreeplay(nullptr);
  }
  // Outside a match, or with a decided game, the window is left as it is.
  Start(session_kind::kSinglePlayer, 0);
  Players({u"Anna", u"Ben"});
  game->SetTurnPlayer(0);
  ti::UpdateMultiplayerAlarm();
  EXPECT_FALSE(alarm->IsAlarm());
  EMission& decided = Start(session_kind::kHostMatch, 3);
  Players({u"Anna", u"Ben"});
  decided.SetSucceeded();
  game->SetTurnPlayer(0);
  ti::UpdateMultiplayerAlarm();
  EXPECT_FALSE(alarm->IsAlarm());
}

TEST_F(NavigatorTest, TheCountdownReadsTheTurnsMinutesAndSeconds) {
  Start(session_kind::kHostMatch, 3);
  Players({u"Anna", u"Ben"});
  ti::StartFreeplayHud();
  game->SetTurnPlayer(0);
  Frame();
  ASSERT_TRUE(alarm->IsAlarm());
  EXPECT_EQ(Narrow(alarm->GetCountdownText()->GetText()), "01m : 00s");
  EXPECT_FLOAT_EQ(alarm->GetTimeValue(), 60.0f);
}

TEST_F(NavigatorTest, AWindowOpenedByHandStaysOpenInListModeWhenTheTurnPasses) {
  Start(session_kind::kHostMatch, 3);
  Players({u"Anna", u"", u"Ben"});
  ti::StartFreeplayHud();
  game->SetTurnPlayer(0);
  ASSERT_TRUE(alarm->IsAlarm());
  EXPECT_TRUE(SendAlarm(alarm->GetOpenButton()));
  EXPECT_TRUE(alarm->IsOpenedByUser());
  // The turn passes to slot 2: list mode, still open, Ben in red and Anna in white.
  game->SetTurnPlayer(2);
  EXPECT_FALSE(alarm->IsAlarm());
  EXPECT_TRUE(alarm->IsShown());
  Frame();
  EXPECT_EQ(Narrow(alarm->GetPlayerText(0)->GetText()), "Anna");
  EXPECT_EQ(Narrow(alarm->GetPlayerText(1)->GetText()), "Ben");
  EXPECT_EQ(alarm->GetPlayerText(0)->GetTextColor().g, 255);
  EXPECT_EQ(alarm->GetPlayerText(1)->GetTextColor().r, 255);
  EXPECT_EQ(alarm->GetPlayerText(1)->GetTextColor().g, 0);
  EXPECT_TRUE(alarm->GetPlayerText(2)->IsSleeping());
  EXPECT_TRUE(alarm->GetPlayerText(3)->IsSleeping());
  // The close button clears the flag: the next turn change closes the window.
  EXPECT_TRUE(SendAlarm(alarm->GetCloseButton()));
  EXPECT_FALSE(alarm->IsOpenedByUser());
  EXPECT_FALSE(alarm->IsShown());
}

TEST_F(NavigatorTest, WhileTheSupervisorShowsTheAlarmOpensAndClosesAtOnce) {
  Start(session_kind::kHostMatch, 3);
  Players({u"Anna", u"Ben"});
  ti::StartFreeplayHud();
  ti::gSupervisor->WakeUp();
  ti::gSupervisor->SetOpened();
  ASSERT_TRUE(ti::gSupervisor->IsShown());
  game->SetTurnPlayer(0);
  EXPECT_FALSE(alarm->IsSliding());
  EXPECT_FLOAT_EQ(alarm->GetPositionX(), 1024.0f - 257.0f);
  game->SetTurnPlayer(1);
  EXPECT_FALSE(alarm->IsSliding());
  EXPECT_FLOAT_EQ(alarm->GetPositionX(), 1024.0f - 23.0f);
  // Without the supervisor the window slides.
  ti::gSupervisor->SetClosed();
  game->SetTurnPlayer(0);
  EXPECT_TRUE(alarm->IsSliding());
}

TEST_F(NavigatorTest, ThePassButtonHandsTheTurnOnAndBrowsersCloseWhileAnotherPlays) {
  Start(session_kind::kHostMatch, 3);
  Players({u"Anna", u"Ben"});
  ti::StartFreeplayHud();
  game->SetTurnPlayer(0);
  // A host without a network keeps the turn; the request is made all the same.
  EXPECT_TRUE(SendAlarm(alarm->GetNextButton()));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  // Ben's turn: the local player may not order, the browsers slide out.
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) browser->SlideIn(0.0f);
  game->SetTurnPlayer(1);
  EXPECT_FALSE(game->MayLocalPlayerAct());
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) EXPECT_FALSE(browser->IsShown());
  // The session hears whether the alarm window is shown (its turn runs down only then).
  EXPECT_FALSE(GetMultiplayerFrontEnd().IsAlarmWindowShown());
  game->SetTurnPlayer(0);
  EXPECT_TRUE(alarm->IsShown());
  EXPECT_TRUE(GetMultiplayerFrontEnd().IsAlarmWindowShown());
}

}  // namespace
