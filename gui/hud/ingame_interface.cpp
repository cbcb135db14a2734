#include "gui/hud/ingame_interface.h"

#include <initializer_list>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/campaign_windows.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/ingame_chat_events.h"
#include "gui/hud/radar_events.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/navigator.h"
#include "gui/hud/notice_dialogs.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/tips_box.h"
#include "gui/hud/transevac_menu.h"
#include "gui/hud/thermal_page.h"
#include "gui/hud/objectives.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/quest_box.h"
#include "gui/hud/radar.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/vehicle_info.h"
#include "gui/hud/freeplay_dialogs.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "ui/button.h"
#include "ui/cursor.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace TRVInterface {

namespace {

// The HUD's windows, in the order of their creation; each null before CreateIngameGui and after
// DestroyIngameGui.
struct HudWindows {
  CTrvBasePage* ingamePage = nullptr;
  CTrvPopUpMenu* popupMenu = nullptr;
  CTrvChatWindow* chatWindow = nullptr;
  CTrvNavigator* navigator = nullptr;
  CTrvAchievementWindow* achievementWindow = nullptr;
  CTrvOrderMenu* orderMenu = nullptr;
  CTrvInfos* infos = nullptr;
  CTrvBaseWindow* actions = nullptr;
  CTrvSupervisorWindow* supervisor = nullptr;
  CTrvMPAlarm* mpAlarm = nullptr;
  CTrvTopPanel* topPanel = nullptr;
  CTrvTipsBox* tipsBox = nullptr;
  CTrvMapIconList* mapIconList = nullptr;
  CTrvObjectives* objectives = nullptr;
  CTrvMessageTicker* messageTicker = nullptr;
  CTrvQuestBox* questBox = nullptr;
  CTrvHelpTextWindow* helpText = nullptr;
  CTrvVehicleInfo* vehicleInfo = nullptr;
  CTrvVehicleBrowser* vehicleBrowsers[kVehicleBrowsers] = {};
  Radar* radar = nullptr;
  CTrvDerrickWindow* derrick = nullptr;
  CTrvBaseWindow* gameFiles = nullptr;
  CTrvThermalViewWindow* thermalView = nullptr;
  CTrvHudWindow* mpFreeplayScore = nullptr;
  CTrvBaseWindow* medalReward = nullptr;
  CTrvTutorialNotice* tutorialNotice = nullptr;
  CTrvGameSpeedWindow* gameSpeed = nullptr;
  CTrvTransevacMenu* transEvacMenu = nullptr;
  CTrvPausePage* pausePage = nullptr;
  CTrvCameraIcon* cameraIcon = nullptr;
  CTrvOstrelProgressWindow* extendedProgress = nullptr;
  CTrvKalenProgressWindow* currentProgress = nullptr;
  CTrvKalenEndScreen* currentEndScreen = nullptr;
};

// What HideIngameGui put away, for ShowIngameGui: the windows that were awake, and those that
// were shown and slid out.
struct TrvHiddenHud {
  bool pageAwake = false;
  bool topPanelAwake = false;
  bool actionsAwake = false;
  bool objectivesAwake = false;
  bool radarAwake = false;
  bool popupAwake = false;
  bool thermalAwake = false;
  bool navigatorAwake = false;
  bool gameSpeedAwake = false;
  bool infosAwake = false;
  bool supervisorAwake = false;
  bool orderMenuAwake = false;
  bool thermalOpen = false;
  bool objectivesOpen = false;
  bool radarOpen = false;
  bool infosOpen = false;
  bool browserOpen[kVehicleBrowsers] = {};
  bool navigatorOpen = false;
};

// The in-game interface's whole state: its windows, what a hide put away for the show after
// it, and the department-keys lock. A game's start (Start) decides which windows a player sees:
// a window it puts to sleep or closes loses what an earlier hide remembered of it, so the show
// that brings the HUD back after the loading screen restores none of it, whichever of the
// start and the hide came first.
class IngameHud {
 public:
  HudWindows windows;

  void Reset();
  void Start(HudStart kind);
  void Hide(bool slideOut);
  void Show(bool slideIn, bool openObjectives);
  void ForgetHidden() {
    mHidden = TrvHiddenHud{};
    mHiddenSinceShow = false;
  }
  void SetDepartmentKeysLocked(bool locked) { mDepartmentKeysLocked = locked; }
  bool AreDepartmentKeysLocked() const { return mDepartmentKeysLocked; }

 private:
  void StartFreeplay();
  void StartFreeplayCampaign();
  void StartMission();
  // A start puts the window to sleep for the game: what a hide remembered of it is forgotten.
  static void SleepForGame(UIElement* window, bool& awakeBefore, bool* openBefore);

  TrvHiddenHud mHidden;
  // A hide came after the last show: a further hide adds to what it remembered.
  bool mHiddenSinceShow = false;
  bool mDepartmentKeysLocked = false;
};

IngameHud gHud;

}  // namespace

CTrvBasePage*& gIngamePage = gHud.windows.ingamePage;
CTrvPopUpMenu*& gPopupMenu = gHud.windows.popupMenu;
CTrvChatWindow*& gChatWindow = gHud.windows.chatWindow;
CTrvNavigator*& gNavigator = gHud.windows.navigator;
CTrvAchievementWindow*& gAchievementWindow = gHud.windows.achievementWindow;
CTrvOrderMenu*& gOrderMenu = gHud.windows.orderMenu;
CTrvInfos*& gInfos = gHud.windows.infos;
CTrvBaseWindow*& gActions = gHud.windows.actions;
CTrvSupervisorWindow*& gSupervisor = gHud.windows.supervisor;
CTrvMPAlarm*& gMPAlarm = gHud.windows.mpAlarm;
CTrvTopPanel*& gTopPanel = gHud.windows.topPanel;
CTrvTipsBox*& gTipsBox = gHud.windows.tipsBox;
CTrvMapIconList*& gMapIconList = gHud.windows.mapIconList;
CTrvObjectives*& gObjectives = gHud.windows.objectives;
CTrvMessageTicker*& gMessageTicker = gHud.windows.messageTicker;
CTrvQuestBox*& gQuestBox = gHud.windows.questBox;
CTrvHelpTextWindow*& gHelpText = gHud.windows.helpText;
CTrvVehicleInfo*& gVehicleInfo = gHud.windows.vehicleInfo;
CTrvVehicleBrowser* (&gVehicleBrowsers)[kVehicleBrowsers] = gHud.windows.vehicleBrowsers;
Radar*& gRadar = gHud.windows.radar;
CTrvDerrickWindow*& gDerrick = gHud.windows.derrick;
CTrvBaseWindow*& gGameFiles = gHud.windows.gameFiles;

namespace {
CTrvBaseWindow* (*gTrvGameFilesMaker)() = nullptr;
}  // namespace

void SetGameFilesMaker(CTrvBaseWindow* (*maker)()) { gTrvGameFilesMaker = maker; }
CTrvBaseWindow* (*gTrvMedalRewardMaker)() = nullptr;
void SetMedalRewardMaker(CTrvBaseWindow* (*maker)()) { gTrvMedalRewardMaker = maker; }
CTrvThermalViewWindow*& gThermalView = gHud.windows.thermalView;
CTrvHudWindow*& gMPFreeplayScore = gHud.windows.mpFreeplayScore;
CTrvBaseWindow*& gMedalReward = gHud.windows.medalReward;
CTrvTutorialNotice*& gTutorialNotice = gHud.windows.tutorialNotice;
CTrvGameSpeedWindow*& gGameSpeed = gHud.windows.gameSpeed;
CTrvTransevacMenu*& gTransEvacMenu = gHud.windows.transEvacMenu;
CTrvPausePage*& gPausePage = gHud.windows.pausePage;
CTrvCameraIcon*& gCameraIcon = gHud.windows.cameraIcon;
CTrvOstrelProgressWindow*& gExtendedProgress = gHud.windows.extendedProgress;
CTrvKalenProgressWindow*& gCurrentProgress = gHud.windows.currentProgress;
CTrvKalenEndScreen*& gCurrentEndScreen = gHud.windows.currentEndScreen;

namespace {

bool TrvAwake(const UIElement* element) { return element != nullptr && !element->IsSleeping(); }
bool TrvAsleep(const UIElement* element) { return element != nullptr && element->IsSleeping(); }

CTrvHudWindow* TrvStandIn(const char* name, const char* layout) { return new CTrvHudWindow(name, layout); }

// The sliding windows' start: loaded and open, in their closed position.
void TrvShowClosed(CTrvBaseWindow* window) {
  window->ShowDialog();
  window->SetClosed();
}

// Closes an open window, deletes it and clears its global.
template <class T>
void TrvDestroyWindow(T*& window) {
  if (window == nullptr) return;
  if (window->GetParent() != nullptr) window->Close();
  UIDeleteElement(window);
  window = nullptr;
}

template <class T>
void TrvDestroyObject(T*& object) {
  delete object;
  object = nullptr;
}

void TrvWake(UIElement* element) {
  if (element != nullptr) element->WakeUp();
}
void TrvSleep(UIElement* element) {
  if (element != nullptr) element->Sleep();
}
void TrvSetOpened(CTrvBaseWindow* window) {
  if (window != nullptr) window->SetOpened();
}
void TrvSetClosed(CTrvBaseWindow* window) {
  if (window != nullptr) window->SetClosed();
}

// Sleeps an awake window; answers whether it was awake. With `slideOut`, a shown window slides
// out and `open` says so.
bool TrvPutAway(CTrvBaseWindow* window, bool slideOut, bool* open) {
  if (!TrvAwake(window)) return false;
  window->Sleep();
  if (slideOut && window->IsShown()) {
    window->SlideOut();
    if (open != nullptr) *open = true;
  }
  return true;
}

// The thermal-view page is offered when the catalogue holds the thermal-view vehicle and it
// can be had.
bool TrvThermalVehicleAvailable() {
  const EUnitCatalogue* units = EUnitCatalogue::Get();
  if (units == nullptr) return false;
  const EVehicleUnit* unit = units->FindVehicle(BLWString(u"SEKDF"));
  return unit != nullptr && EUnitCatalogue::IsUnitAvailable(*unit);
}

// A game starts: the browsers list the units of its variants; in freeplay the depot counts
// come from the freeplay controller.
void TrvRefillBrowsers(bool freeplayStock) {
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers) {
    if (browser == nullptr) continue;
    browser->FillList(browser->IsHighlightingNew());
    if (freeplayStock) browser->RefreshFreeplayStock();
  }
}

}  // namespace

bool CreateIngameGui() {
  DestroyIngameGui();
  // The new windows owe nothing to a hide of the old ones.
  gHud.ForgetHidden();
  // The in-game page first: without it there is no HUD.
  gIngamePage = new UITrvPage();
  gIngamePage->ShowPage();
  if (gIngamePage->GetParent() == nullptr) {
    BLConsolePrintf("?Unable to initialize IngameGui");
    return false;
  }
  // The command popup menu, the chat, the navigator, the achievement popup, the order menu, the
  // unit info bar, the command panel, the supervisor window and the multiplayer alarm.
  gPopupMenu = new CTrvPopUpMenu();
  gChatWindow = new CTrvChatWindow();
  TrvShowClosed(gChatWindow);
  gNavigator = new CTrvNavigator();
  TrvShowClosed(gNavigator);
  gAchievementWindow = new CTrvAchievementWindow();
  gAchievementWindow->ShowDialog();
  gAchievementWindow->HideDialog();
  InstallAchievementPopup(true);
  gOrderMenu = new CTrvOrderMenu();
  TrvShowClosed(gOrderMenu);
  gInfos = new CTrvInfos();
  TrvShowClosed(gInfos);
  // A client's seat click reaches the host as a leave request.
  MPLeaveCarEvent::InstallReceiver(true);
  // Chat lines and radar pings travel through the host.
  InstallChatReceivers(true);
  InstallRadarPingReceivers(true);
  gActions = hud::CreateCommandBar();
  if (gActions != nullptr) TrvShowClosed(gActions);
  gSupervisor = new CTrvSupervisorWindow();
  TrvShowClosed(gSupervisor);
  gMPAlarm = new CTrvMPAlarm();
  TrvShowClosed(gMPAlarm);
  gMPAlarm->Sleep();
  // The top panel, opened at the root and asleep until a game starts.
  gTopPanel = new CTrvTopPanel();
  if (!gTopPanel->OpenDialog(nullptr)) BLConsolePrintf("?TRVInterface: the top panel could not be opened");
  gTopPanel->Sleep();
  // The tips box and the minimap icons, the objectives window with its message ticker, the
  // quest box, the unit help text and the vehicle info window.
  gTipsBox = new CTrvTipsBox();
  gTipsBox->Bind();
  gMapIconList = new CTrvMapIconList(0);
  gObjectives = new CTrvObjectives();
  TrvShowClosed(gObjectives);
  // The objectives window slides down from the top edge under the top panel, which stays in
  // front of it.
  if (gTopPanel != nullptr) gTopPanel->BringToFront();
  gMessageTicker = new CTrvMessageTicker();
  gMessageTicker->BindToObjectivesWindow();
  InstallMessageTicker(true);
  // The quest box works on the top panel's rows.
  gQuestBox = new CTrvQuestBox();
  gQuestBox->Bind(gTopPanel);
  gHelpText = new CTrvHelpTextWindow();
  TrvShowClosed(gHelpText);
  gVehicleInfo = new CTrvVehicleInfo();
  TrvShowClosed(gVehicleInfo);
  // The vehicle browsers, one per department.
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    gVehicleBrowsers[i] = new CTrvVehicleBrowser();
    TrvShowClosed(gVehicleBrowsers[i]);
    gVehicleBrowsers[i]->SetDepartment(BLWString(kBrowserDepartments[i]));
  }
  MPVehicleBrowserEvent::InstallReceivers(true);
  // The radar, the derrick window, the game files screen and the thermal-view page.
  gRadar = new Radar();
  TrvShowClosed(gRadar);
  // The objectives window reaches into the radar's corner; it and the top panel stay in front.
  if (gObjectives != nullptr) gObjectives->BringToFront();
  if (gTopPanel != nullptr) gTopPanel->BringToFront();
  gDerrick = new CTrvDerrickWindow();
  TrvShowClosed(gDerrick);
  if (gTrvGameFilesMaker != nullptr) {
    gGameFiles = gTrvGameFilesMaker();
    gGameFiles->ShowDialog();
    gGameFiles->Sleep();
  } else {
    gGameFiles = TrvStandIn("CTrvGameFiles", "base:gui/Gamefiles/gamefiles.xml");
    TrvShowClosed(gGameFiles);
  }
  gThermalView = new CTrvThermalViewWindow();
  TrvShowClosed(gThermalView);
  // The freeplay earning and buy/sell dialogs are static screens: opened and asleep.
  for (CTrvBaseWindow* dialog : std::initializer_list<CTrvBaseWindow*>{&CTrvEarningDialog::Get(), &CTrvBuySellDialog::Get()}) {
    dialog->ShowDialog();
    dialog->Sleep();
  }
  // The multiplayer freeplay score and the medal reward, opened and asleep.
  gMPFreeplayScore = TrvStandIn("CTrvFreeplayMPScore", "");
  gMPFreeplayScore->OpenDialog(nullptr);
  gMPFreeplayScore->Sleep();
  gMedalReward = gTrvMedalRewardMaker != nullptr ? gTrvMedalRewardMaker() : TrvStandIn("CTrvMedalReward", "");
  gMedalReward->ShowDialog();
  gMedalReward->Sleep();
  // The tutorial notice, the game speed window, the transport and evacuation menu and the
  // pause page.
  gTutorialNotice = new CTrvTutorialNotice();
  gGameSpeed = new CTrvGameSpeedWindow();
  TrvShowClosed(gGameSpeed);
  gTransEvacMenu = new CTrvTransevacMenu();
  gTransEvacMenu->ShowDialog();
  gTransEvacMenu->Sleep();
  gPausePage = new CTrvPausePage();
  gPausePage->OpenDialog(nullptr);
  gPausePage->Sleep();
  // The camera icon, the two progress windows and the end screen, closed until needed.
  gCameraIcon = new CTrvCameraIcon();
  gCameraIcon->ShowDialog();
  if (gCameraIcon->IsOpen()) gCameraIcon->Close();
  gExtendedProgress = new CTrvOstrelProgressWindow();
  gExtendedProgress->ShowDialog();
  gExtendedProgress->HideDialog();
  gCurrentProgress = new CTrvKalenProgressWindow();
  gCurrentProgress->ShowDialog();
  gCurrentProgress->HideDialog();
  gCurrentEndScreen = new CTrvKalenEndScreen();
  gCurrentEndScreen->ShowDialog();
  if (gCurrentEndScreen->IsOpen()) gCurrentEndScreen->Close();
  return true;
}

bool DestroyIngameGui() {
  MPLeaveCarEvent::InstallReceiver(false);
  InstallChatReceivers(false);
  InstallRadarPingReceivers(false);
  MPVehicleBrowserEvent::InstallReceivers(false);
  TrvDestroyWindow(gInfos);
  TrvDestroyWindow(gActions);
  hud::DestroyCommandBar();
  InstallMessageTicker(false);
  TrvDestroyObject(gMessageTicker);
  TrvDestroyWindow(gPopupMenu);
  TrvDestroyWindow(gVehicleInfo);
  for (CTrvVehicleBrowser*& browser : gVehicleBrowsers) TrvDestroyWindow(browser);
  TrvDestroyObject(gTipsBox);
  TrvDestroyWindow(gRadar);
  TrvDestroyWindow(gDerrick);
  TrvDestroyWindow(gThermalView);
  TrvDestroyWindow(gGameFiles);
  TrvDestroyWindow(gPausePage);
  TrvDestroyWindow(gMPFreeplayScore);
  TrvDestroyWindow(gMedalReward);
  TrvDestroyWindow(gObjectives);
  TrvDestroyObject(gMapIconList);
  TrvDestroyWindow(gTopPanel);
  TrvDestroyWindow(gTutorialNotice);
  for (CTrvBaseWindow* dialog : std::initializer_list<CTrvBaseWindow*>{&CTrvEarningDialog::Get(), &CTrvBuySellDialog::Get(),
                                                                       &GetNotice(), &GetAwardNotice()})
    if (dialog->IsOpen()) dialog->Close();
  TrvDestroyWindow(gNavigator);
  InstallAchievementPopup(false);
  TrvDestroyWindow(gAchievementWindow);
  TrvDestroyWindow(gOrderMenu);
  // The tutorial's static screens only close.
  CloseTutorialScreens();
  TrvDestroyWindow(gTransEvacMenu);
  TrvDestroyObject(gQuestBox);
  TrvDestroyWindow(gChatWindow);
  TrvDestroyWindow(gSupervisor);
  TrvDestroyWindow(gMPAlarm);
  TrvDestroyWindow(gHelpText);
  TrvDestroyWindow(gGameSpeed);
  TrvDestroyWindow(gCameraIcon);
  TrvDestroyWindow(gExtendedProgress);
  TrvDestroyWindow(gCurrentProgress);
  TrvDestroyWindow(gCurrentEndScreen);
  TrvDestroyWindow(gIngamePage);
  return true;
}

bool Shutdown() {
  if (UIManager* manager = UIManager::Get()) manager->Deactivate();
  DestroyIngameGui();
  DestroyMenus();
  DestroyEndScreen();
  gHud.ForgetHidden();
  ShutdownUI();
  return true;
}

bool IsIngameGuiShown() { return gTopPanel != nullptr && gTopPanel->GetParent() != nullptr && !gTopPanel->IsSleeping(); }

namespace {

void IngameHud::SleepForGame(UIElement* window, bool& awakeBefore, bool* openBefore) {
  TrvSleep(window);
  awakeBefore = false;
  if (openBefore != nullptr) *openBefore = false;
}

void IngameHud::Reset() {
  if (gInfos != nullptr) {
    gInfos->WakeUp();
    gInfos->SetOpened();
  }
  if (gActions != nullptr) {
    gActions->WakeUp();
    gActions->SetOpened();
  }
  if (gNavigator != nullptr) {
    gNavigator->WakeUp();
    gNavigator->SetOpened();
  }
  TrvWake(gRadar);
  TrvWake(gDerrick);
  if (gTopPanel != nullptr) {
    // A panel whose layout once failed is offered the root again.
    if (gTopPanel->GetParent() == nullptr) gTopPanel->OpenDialog(nullptr);
    gTopPanel->WakeUp();
    gTopPanel->ResetForNewGame();
  }
  SleepForGame(gPopupMenu, mHidden.popupAwake, nullptr);
  // The browsers stand closed: none slides back in after the loading screen.
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    TrvSetClosed(gVehicleBrowsers[i]);
    TrvWake(gVehicleBrowsers[i]);
    mHidden.browserOpen[i] = false;
  }
  TrvSleep(gTransEvacMenu);
  TrvSleep(gMPFreeplayScore);
  TrvSleep(gMPAlarm);
  if (UIManager* manager = UIManager::Get()) {
    manager->ResetAnimations();
    manager->DisableButtonFilter();
  }
  if (gNavigator != nullptr) gNavigator->HideCountdownBackground(true);
}

void IngameHud::Start(HudStart kind) {
  Reset();
  switch (kind) {
    case HudStart::kFreeplay:
      StartFreeplay();
      break;
    case HudStart::kFreeplayCampaign:
      StartFreeplayCampaign();
      break;
    case HudStart::kMission:
      StartMission();
      break;
  }
}

void IngameHud::StartFreeplay() {
  TrvRefillBrowsers(true);
  if (gTipsBox != nullptr) gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
  // The top panel opens its quests and tips at once, and again when the player has been away
  // from them for 150 seconds.
  if (gTopPanel != nullptr) gTopPanel->SetAutoOpenPage(CTrvTopPanel::kQuestsPage, 150.0f);
  if (gObjectives != nullptr) {
    gObjectives->Setup(CTrvObjectives::kSetupFreeplay);
    gObjectives->SlideIn(0.0f);
  }
  TrvWake(gOrderMenu);
  if (TrvAsleep(gObjectives)) gObjectives->WakeUp();
  if (gVehicleInfo != nullptr) gVehicleInfo->SetFreeplayMode(true);
  for (CTrvBaseWindow* window : std::initializer_list<CTrvBaseWindow*>{gRadar, gDerrick}) {
    TrvWake(window);
    TrvSetOpened(window);
  }
  if (gNavigator != nullptr) gNavigator->SetupForFreeplay();
  if (gThermalView != nullptr) {
    // The page stands closed until the drone goes up; without the drone's vehicle it sleeps.
    mHidden.thermalOpen = false;
    if (TrvThermalVehicleAvailable()) {
      gThermalView->WakeUp();
      gThermalView->SlideOut();
    } else {
      SleepForGame(gThermalView, mHidden.thermalAwake, nullptr);
    }
  }
  const Game* game = Game::Get();
  if (game != nullptr && game->IsMultiplayerSession() && gMPAlarm != nullptr) {
    gMPAlarm->WakeUp();
    gMPAlarm->SetClosed();
  }
}

void IngameHud::StartFreeplayCampaign() {
  TrvRefillBrowsers(false);
  if (gTipsBox != nullptr) gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
  if (gObjectives != nullptr) gObjectives->Setup(CTrvObjectives::kSetupCampaign);
  TrvSetOpened(gNavigator);
  SleepForGame(gOrderMenu, mHidden.orderMenuAwake, nullptr);
  for (CTrvBaseWindow* window : std::initializer_list<CTrvBaseWindow*>{gRadar, gDerrick}) {
    TrvSetOpened(window);
    TrvWake(window);
  }
  if (gVehicleInfo != nullptr) gVehicleInfo->SetFreeplayMode(false);
  if (gNavigator != nullptr) gNavigator->SetupForCampaign();
}

void IngameHud::StartMission() {
  TrvRefillBrowsers(false);
  for (CTrvBaseWindow* window : std::initializer_list<CTrvBaseWindow*>{gRadar, gDerrick}) {
    TrvWake(window);
    TrvSetOpened(window);
  }
  if (gObjectives != nullptr) {
    gObjectives->Setup(CTrvObjectives::kSetupMission);
    gObjectives->WakeUp();
    gObjectives->SetupSlide();
    gObjectives->SetOpened();
  }
  if (gNavigator != nullptr) {
    gNavigator->WakeUp();
    gNavigator->SetOpened();
  }
  SleepForGame(gSupervisor, mHidden.supervisorAwake, nullptr);
  if (gThermalView != nullptr) {
    // Only the drone mission (number 12) shows the thermal-view page.
    const Game* game = Game::Get();
    const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
    if (mission != nullptr && mission->GetMissionIndex() == 12) {
      gThermalView->WakeUp();
      gThermalView->SetOpened();
    } else {
      SleepForGame(gThermalView, mHidden.thermalAwake, &mHidden.thermalOpen);
    }
  }
  SleepForGame(gOrderMenu, mHidden.orderMenuAwake, nullptr);
  if (gVehicleInfo != nullptr) gVehicleInfo->SetFreeplayMode(false);
  if (gNavigator != nullptr) gNavigator->SetupForCampaign();
}

void IngameHud::Hide(bool slideOut) {
  // A hide before the show of an earlier one (a game started over the command line's map, whose
  // loading page hid the HUD) keeps what the earlier hide put away and adds what is awake now:
  // those windows are asleep by then, and a fresh start of the memory would leave them asleep
  // after the show. Otherwise the memory starts afresh, but for the top panel's flag, which
  // Show clears when it uses it.
  if (!mHiddenSinceShow) {
    const bool topPanelAwake = mHidden.topPanelAwake;
    mHidden = TrvHiddenHud{};
    mHidden.topPanelAwake = topPanelAwake;
  }
  mHiddenSinceShow = true;
  if (TrvAwake(gIngamePage)) {
    gIngamePage->Sleep();
    mHidden.pageAwake = true;
  }
  if (TrvPutAway(gNavigator, slideOut, &mHidden.navigatorOpen)) mHidden.navigatorAwake = true;
  if (TrvAwake(gTopPanel)) {
    gTopPanel->Sleep();
    mHidden.topPanelAwake = true;
  }
  if (TrvPutAway(gGameSpeed, false, nullptr)) mHidden.gameSpeedAwake = true;
  if (gVehicleInfo != nullptr) gVehicleInfo->SlideOut();
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    CTrvVehicleBrowser* browser = gVehicleBrowsers[i];
    if (browser == nullptr) continue;
    browser->Sleep();
    if (slideOut && browser->IsShown()) {
      browser->SlideOut();
      mHidden.browserOpen[i] = true;
    }
  }
  TrvSleep(gHelpText);
  if (TrvPutAway(gInfos, slideOut, &mHidden.infosOpen)) mHidden.infosAwake = true;
  if (TrvPutAway(gActions, false, nullptr)) mHidden.actionsAwake = true;
  if (TrvPutAway(gRadar, slideOut, &mHidden.radarOpen)) mHidden.radarAwake = true;
  TrvPutAway(gDerrick, slideOut, nullptr);
  if (TrvPutAway(gObjectives, slideOut, &mHidden.objectivesOpen)) mHidden.objectivesAwake = true;
  if (TrvAwake(gPopupMenu)) {
    gPopupMenu->Sleep();
    mHidden.popupAwake = true;
  }
  if (TrvPutAway(gThermalView, slideOut, &mHidden.thermalOpen)) mHidden.thermalAwake = true;
  TrvPutAway(gTransEvacMenu, false, nullptr);
  if (UIManager* manager = UIManager::Get())
    if (UICursor* cursor = manager->GetCursor()) cursor->Hide();
  if (TrvPutAway(gSupervisor, false, nullptr)) mHidden.supervisorAwake = true;
  if (TrvPutAway(gOrderMenu, false, nullptr)) mHidden.orderMenuAwake = true;
  if (gMPAlarm != nullptr) {
    gMPAlarm->SetClosed();
    gMPAlarm->Sleep();
  }
  TrvSleep(gCameraIcon);
}

void IngameHud::Show(bool slideIn, bool openObjectives) {
  mHiddenSinceShow = false;
  float delay = 0.0f;
  // A window awake before the hide and asleep now wakes; its flag is used up.
  auto restore = [](UIElement* window, bool& awakeBefore) {
    const bool wake = awakeBefore && TrvAsleep(window);
    if (wake) {
      awakeBefore = false;
      window->WakeUp();
    }
    return wake;
  };
  // A window slid out for the hide slides back with the running delay.
  auto slideBack = [&](CTrvBaseWindow* window, bool& openBefore) {
    if (!slideIn || !openBefore || window == nullptr) return;
    window->SlideIn(delay);
    openBefore = false;
    delay += 0.5f;
  };
  // The tutorial's instruction box gives way to the HUD.
  CTrvTutorialInstruction& tutorial = GetTutorialInstruction();
  if (!tutorial.IsSleeping()) tutorial.Sleep();
  // The in-game page, the top panel and the command panel come back first.
  restore(gIngamePage, mHidden.pageAwake);
  mHidden.pageAwake = false;
  restore(gTopPanel, mHidden.topPanelAwake);
  mHidden.topPanelAwake = false;
  restore(gActions, mHidden.actionsAwake);
  mHidden.actionsAwake = false;
  // The objectives window sleeps and wakes again so that its wake-up runs; when it was shown it
  // is the first to slide back.
  if (mHidden.objectivesAwake && TrvAsleep(gObjectives)) {
    gObjectives->Sleep();
    gObjectives->WakeUp();
    mHidden.objectivesAwake = false;
    if (slideIn && mHidden.objectivesOpen) {
      gObjectives->SlideIn(0.0f);
      delay = 0.5f;
      mHidden.objectivesOpen = false;
      if (openObjectives) gObjectives->SlideIn(0.5f);
    }
  }
  // The radar, slid back in after the objectives window.
  if (restore(gRadar, mHidden.radarAwake)) {
    if (slideIn && mHidden.radarOpen) {
      gRadar->SlideIn(delay);
      mHidden.radarOpen = false;
      delay += 0.5f;
    }
    if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.0f);
  }
  // The derrick window follows the radar (whose open flag is still set when the radar was not
  // woken).
  if (TrvAsleep(gDerrick)) gDerrick->WakeUp();
  if (slideIn && mHidden.radarOpen && gDerrick != nullptr) {
    gDerrick->SlideIn(delay);
    delay += 0.5f;
  }
  if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.0f);
  // The command popup menu.
  restore(gPopupMenu, mHidden.popupAwake);
  mHidden.popupAwake = false;
  // The thermal-view page; it slides back only when the objectives window is not opened.
  if (mHidden.thermalAwake && gThermalView != nullptr) {
    gThermalView->WakeUp();
    mHidden.thermalAwake = false;
  }
  if (!openObjectives) slideBack(gThermalView, mHidden.thermalOpen);
  // The navigator.
  restore(gNavigator, mHidden.navigatorAwake);
  slideBack(gNavigator, mHidden.navigatorOpen);
  if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.5f);
  // The game speed window.
  if (mHidden.gameSpeedAwake) TrvWake(gGameSpeed);
  mHidden.gameSpeedAwake = false;
  // The unit info bar.
  restore(gInfos, mHidden.infosAwake);
  if (!openObjectives) slideBack(gInfos, mHidden.infosOpen);
  // The browsers always wake; the ones that were shown slide back one after the other.
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    if (gVehicleBrowsers[i] == nullptr) continue;
    gVehicleBrowsers[i]->WakeUp();
    if (!openObjectives) slideBack(gVehicleBrowsers[i], mHidden.browserOpen[i]);
  }
  // The supervisor window and the order menu.
  if (mHidden.supervisorAwake) TrvWake(gSupervisor);
  mHidden.supervisorAwake = false;
  if (mHidden.orderMenuAwake) TrvWake(gOrderMenu);
  mHidden.orderMenuAwake = false;
  // The camera icon opens itself again when a camera needs it.
  if (gCameraIcon != nullptr) {
    gCameraIcon->WakeUp();
    if (gCameraIcon->IsOpen()) gCameraIcon->Close();
  }
  // Last the mouse cursor.
  if (UIManager* manager = UIManager::Get())
    if (UICursor* cursor = manager->GetCursor()) cursor->Show();
}

}  // namespace

void ResetHud() { gHud.Reset(); }
void StartHud(HudStart kind) { gHud.Start(kind); }
void StartHudForGame(bool campaign, bool freeplay) {
  StartHud(!freeplay ? HudStart::kMission : campaign ? HudStart::kFreeplayCampaign : HudStart::kFreeplay);
}
void StartFreeplayHud() { StartHud(HudStart::kFreeplay); }
void StartFreeplayCampaignHud() { StartHud(HudStart::kFreeplayCampaign); }
void StartMissionHud() { StartHud(HudStart::kMission); }
void HideIngameGui(bool slideOut) { gHud.Hide(slideOut); }
void ShowIngameGui(bool slideIn, bool openObjectives) { gHud.Show(slideIn, openObjectives); }

BLWString CleanChatText(const BLWString& text) {
  BLWString clean;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c < 0x20 || c == u'\u00a7') continue;
    const char16_t one[2] = {c, 0};
    clean.Append(one);
  }
  return clean;
}

BLWString FormatChatLine(const BLWString& sender, const BLWString& text) {
  if (BLWideCompareNoCase(sender.GetText(), kSystemChatSender) == 0)
    return BLWString(u"\u00a7(5)\x1b") + CleanChatText(text).GetText();
  int slot = 0;
  if (const Game* game = Game::Get()) {
    for (int i = 0; i < Game::kPlayerSlots; ++i) {
      const MPPlayerInfo* player = game->GetPlayer(i);
      if (player != nullptr && player->IsActive() && player->HasName() && player->GetName() == sender) slot = i;
    }
  }
  BLWString line(u"<\x1b");
  line += CleanChatText(sender);
  line += BLWString::FromFormat(u"\x1c> \u00a7(%d)\x1b", kFirstPlayerChatPalette + slot);
  line += CleanChatText(text);
  line += u"\x1c";
  return line;
}

namespace {
ChatLineListener gChatLineListener = nullptr;
}  // namespace

void SetChatLineListener(ChatLineListener listener) { gChatLineListener = listener; }

void ShowChatLine(const BLWString& sender, const BLWString& text) {
  // The log gets the cleaned texts: a line feed from a peer cannot forge log lines.
  BLConsolePrintf("TRVInterface::ShowChatLine(%s, %s)", CleanChatText(sender).ToNarrow().GetText(),
                  CleanChatText(text).ToNarrow().GetText());
  if (gChatLineListener != nullptr) gChatLineListener(sender, text);
  if (Game::Get() == nullptr) return;
  if (gObjectives != nullptr && gObjectives->IsOpen()) gObjectives->AddChatLine(sender, text);
}

void SendChatLine(const BLWString& sender, const BLWString& text) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  if (session_kind::IsClient(game->GetSessionKind())) {
    game->QueueNetEventSecondary(std::make_unique<MPReportChatEvent>(text));
  } else if (game->IsHostSession()) {
    game->QueueNetEvent(std::make_unique<MPChatEvent>(sender, text));
    ShowChatLine(sender, text);
  }
}

CTrvVehicleBrowser* FindVehicleBrowser(const BLWString& department) {
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers)
    if (browser != nullptr && BLWideCompareNoCase(browser->GetDepartment().GetText(), department.GetText()) == 0)
      return browser;
  return nullptr;
}

VehicleListEntry* FindVehicleEntry(const BLWString& prototype) {
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers)
    if (browser != nullptr)
      if (VehicleListEntry* entry = browser->FindEntry(prototype)) return entry;
  return nullptr;
}

void HighlightNewVehicles(bool on) {
  if (!zq_highlightnewvehicles.GetBool()) on = false;
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers)
    if (browser != nullptr) browser->SetHighlightNew(on);
}

void RefreshMoney() {
  if (gVehicleInfo != nullptr && gVehicleInfo->IsShown()) gVehicleInfo->RefreshPrices();
  if (CTrvBuySellDialog& trade = CTrvBuySellDialog::Get(); trade.IsShown()) trade.UpdateBudget();
}

void OnObjectRemoved(EGenericObject* object) {
  if (object != nullptr && gInfos != nullptr && gInfos->GetObjectId() == object->GetId()) gInfos->SetObject(nullptr, true);
  if (object == nullptr || object->GetKind() != AK_VEHICLE) return;
  const Game* game = Game::Get();
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  if (game == nullptr || !game->IsFreeplayStyle() || freeplay == nullptr || freeplay->GetStartKind() == 2) return;
  const Prototype* prototype = object->GetPrototype();
  const BLWString name(prototype != nullptr ? prototype->GetFileName().GetText() : "");
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers)
    if (browser != nullptr) browser->OnVehicleLeft(name, object->IsWrecked());
}

namespace {

// The HUD's windows by the names the scripted player's "gui" condition gives them.
std::vector<std::pair<const char*, UIElement*>> TrvNamedWindows() {
  std::vector<std::pair<const char*, UIElement*>> named = {
      {"page", gIngamePage},         {"popup", gPopupMenu},          {"chat", gChatWindow},
      {"navigator", gNavigator},     {"achievement", gAchievementWindow}, {"ordermenu", gOrderMenu},
      {"infobar", gInfos},           {"commandpanel", gActions},     {"supervisor", gSupervisor},
      {"mpalarm", gMPAlarm},         {"toppanel", gTopPanel},        {"objectives", gObjectives},
      {"helptext", gHelpText},       {"vehicleinfo", gVehicleInfo},  {"radar", gRadar},
      {"derrick", gDerrick},         {"gamefiles", gGameFiles},      {"thermal", gThermalView},
      {"mpscore", gMPFreeplayScore}, {"medalreward", gMedalReward},  {"tutorialnotice", gTutorialNotice},
      {"gamespeed", gGameSpeed},     {"transevac", gTransEvacMenu},  {"pausepage", gPausePage},
      {"cameraicon", gCameraIcon},   {"extendedprogress", gExtendedProgress},
      {"currentprogress", gCurrentProgress}, {"endscreen", gCurrentEndScreen}, {"freeplayquit", gFreeplayQuit},
      {"instruction", &GetTutorialInstruction()}};
  static constexpr const char* kBrowserNames[kVehicleBrowsers] = {"browser1", "browser2", "browser3", "browser4"};
  for (int i = 0; i < kVehicleBrowsers; ++i) named.emplace_back(kBrowserNames[i], gVehicleBrowsers[i]);
  return named;
}

// The whole number in a shown text ("12.500 €" reads 12500); 0 without digits.
double TrvDigitsOf(const BLWString& text) {
  double number = 0.0;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= u'0' && text[i] <= u'9') number = number * 10.0 + static_cast<double>(text[i] - u'0');
  return number;
}

}  // namespace

bool HudWindowValue(const std::string& name, double& value, std::string& why) {
  const size_t dot = name.find('.');
  const std::string kind = name.substr(0, dot == std::string::npos ? 0 : dot);
  const std::string rest = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (kind == "awake" || kind == "shown") {
    for (const auto& [windowName, window] : TrvNamedWindows()) {
      if (rest != windowName) continue;
      // Awake: open (in the GUI's tree) and not asleep. Shown: a HUD window that is also slid in.
      const bool awake = window != nullptr && window->GetParent() != nullptr && !window->IsSleeping();
      const auto* base = dynamic_cast<const CTrvBaseWindow*>(window);
      value = kind == "awake" ? awake : awake && base != nullptr && base->IsShown();
      return true;
    }
    why = "no HUD window " + rest;
    return false;
  }
  if (name == "derrick.target" || name == "derrick.open") {
    if (gDerrick == nullptr) {
      why = "no derrick window";
      return false;
    }
    value = name == "derrick.open" ? gDerrick->IsOpen() : gDerrick->GetTarget();
    return true;
  }
  if (name == "toppanel.state" && gTopPanel != nullptr) {
    value = gTopPanel->GetState();
    return true;
  }
  if (name == "toppanel.page" && gTopPanel != nullptr) {
    value = gTopPanel->GetShownPage();
    return true;
  }
  if (name == "navigator.speed" && gNavigator != nullptr) {
    value = -1;
    for (int j = 0; j < CTrvNavigator::kSpeeds; ++j)
      if (const UIToggleButton* button = gNavigator->GetSpeedButton(j); button != nullptr && button->IsToggled())
        value = j;
    return true;
  }
  if (name == "navigator.points" && gNavigator != nullptr && gNavigator->GetPointsText() != nullptr) {
    value = TrvDigitsOf(gNavigator->GetPointsText()->GetText());
    return true;
  }
  if (name == "vehicleinfo.budget" && gVehicleInfo != nullptr && gVehicleInfo->GetBudgetText() != nullptr) {
    value = TrvDigitsOf(gVehicleInfo->GetBudgetText()->GetText());
    return true;
  }
  why = "no HUD value " + name;
  return false;
}

void SetDepartmentKeysLocked(bool locked) { gHud.SetDepartmentKeysLocked(locked); }
bool AreDepartmentKeysLocked() { return gHud.AreDepartmentKeysLocked(); }

}  // namespace TRVInterface
