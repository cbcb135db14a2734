#include "gui/hud/ingame_interface.h"

#include <initializer_list>

#include <memory>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/ingame_chat_events.h"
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
#include "ui/cursor.h"
#include "ui/manager.h"

namespace TRVInterface {

CTrvBasePage* gIngamePage = nullptr;
CTrvPopUpMenu* gPopupMenu = nullptr;
CTrvChatWindow* gChatWindow = nullptr;
CTrvNavigator* gNavigator = nullptr;
CTrvAchievementWindow* gAchievementWindow = nullptr;
CTrvOrderMenu* gOrderMenu = nullptr;
CTrvInfos* gInfos = nullptr;
CTrvBaseWindow* gActions = nullptr;
CTrvSupervisorWindow* gSupervisor = nullptr;
CTrvMPAlarm* gMPAlarm = nullptr;
CTrvTipsBox* gTipsBox = nullptr;
CTrvMapIconList* gMapIconList = nullptr;
CTrvQuestBox* gQuestBox = nullptr;
CTrvHelpTextWindow* gHelpText = nullptr;
CTrvVehicleBrowser* gVehicleBrowsers[kVehicleBrowsers] = {};
Radar* gRadar = nullptr;
CTrvHudWindow* gDerrick = nullptr;
CTrvHudWindow* gGameFiles = nullptr;
CTrvThermalViewWindow* gThermalView = nullptr;
CTrvHudWindow* gMPFreeplayScore = nullptr;
CTrvHudWindow* gMedalReward = nullptr;
CTrvTutorialNotice* gTutorialNotice = nullptr;
CTrvGameSpeedWindow* gGameSpeed = nullptr;
CTrvTransevacMenu* gTransEvacMenu = nullptr;
CTrvPausePage* gPausePage = nullptr;
CTrvHudWindow* gExtendedProgress = nullptr;
CTrvHudWindow* gCurrentProgress = nullptr;
CTrvHudWindow* gCurrentEndScreen = nullptr;

namespace {

// What HideIngameGui put away, for ShowIngameGui.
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

TrvHiddenHud gHidden;
bool gDepartmentKeysLocked = false;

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
  // 1. The in-game page.
  gIngamePage = new UITrvPage();
  gIngamePage->ShowPage();
  if (gIngamePage->GetParent() == nullptr) {
    BLConsolePrintf("?Unable to initialize IngameGui");
    return false;
  }
  // 2-10.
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
  gActions = hud::CreateCommandBar();
  if (gActions != nullptr) TrvShowClosed(gActions);
  gSupervisor = new CTrvSupervisorWindow();
  TrvShowClosed(gSupervisor);
  gMPAlarm = new CTrvMPAlarm();
  TrvShowClosed(gMPAlarm);
  gMPAlarm->Sleep();
  // 11. The top panel, opened at the root and asleep until a game starts.
  gTopPanel = new CTrvTopPanel();
  if (!gTopPanel->OpenDialog(nullptr)) BLConsolePrintf("?TRVInterface: the top panel could not be opened");
  gTopPanel->Sleep();
  // 12-18.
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
  // 19-22. The vehicle browsers, one per department.
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    gVehicleBrowsers[i] = new CTrvVehicleBrowser();
    TrvShowClosed(gVehicleBrowsers[i]);
    gVehicleBrowsers[i]->SetDepartment(BLWString(kBrowserDepartments[i]));
  }
  MPVehicleBrowserEvent::InstallReceivers(true);
  // 23-26.
  gRadar = new Radar();
  TrvShowClosed(gRadar);
  // The objectives window reaches into the radar's corner; it and the top panel stay in front.
  if (gObjectives != nullptr) gObjectives->BringToFront();
  if (gTopPanel != nullptr) gTopPanel->BringToFront();
  gDerrick = TrvStandIn("CTrvDerrick", "base:gui/derrick/derrick.xml");
  TrvShowClosed(gDerrick);
  gGameFiles = TrvStandIn("CTrvGameFiles", "base:gui/Gamefiles/gamefiles.xml");
  TrvShowClosed(gGameFiles);
  gThermalView = new CTrvThermalViewWindow();
  TrvShowClosed(gThermalView);
  // The freeplay earning and buy/sell dialogs are static screens: opened and asleep.
  for (CTrvBaseWindow* dialog : std::initializer_list<CTrvBaseWindow*>{&CTrvEarningDialog::Get(), &CTrvBuySellDialog::Get()}) {
    dialog->ShowDialog();
    dialog->Sleep();
  }
  // 27-28.
  gMPFreeplayScore = TrvStandIn("CTrvFreeplayMPScore", "");
  gMPFreeplayScore->OpenDialog(nullptr);
  gMPFreeplayScore->Sleep();
  gMedalReward = TrvStandIn("CTrvMedalReward", "");
  gMedalReward->ShowDialog();
  gMedalReward->Sleep();
  // 29-32.
  gTutorialNotice = new CTrvTutorialNotice();
  gGameSpeed = new CTrvGameSpeedWindow();
  TrvShowClosed(gGameSpeed);
  gTransEvacMenu = new CTrvTransevacMenu();
  gTransEvacMenu->ShowDialog();
  gTransEvacMenu->Sleep();
  gPausePage = new CTrvPausePage();
  gPausePage->OpenDialog(nullptr);
  gPausePage->Sleep();
  // 33-36.
  gCameraIcon = new CTrvCameraIcon();
  gCameraIcon->ShowDialog();
  if (gCameraIcon->IsOpen()) gCameraIcon->Close();
  gExtendedProgress =
      TrvStandIn("CTrvExtendedProgressWindow", "base:gui/OstrelProgressWindow/ostrelProgressWindow.xml");
  gExtendedProgress->ShowDialog();
  gExtendedProgress->HideDialog();
  gCurrentProgress = TrvStandIn("CTrvCurrentProgressWindow", "base:gui/KalenProgressWindow/KalenProgressWindow.xml");
  gCurrentProgress->ShowDialog();
  gCurrentProgress->HideDialog();
  gCurrentEndScreen = TrvStandIn("CTrvCurrentEndScreen", "base:gui/KalenEndScreen/KalenEndScreen.xml");
  gCurrentEndScreen->ShowDialog();
  if (gCurrentEndScreen->IsOpen()) gCurrentEndScreen->Close();
  return true;
}

bool DestroyIngameGui() {
  MPLeaveCarEvent::InstallReceiver(false);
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
  gHidden = TrvHiddenHud{};
  ShutdownUI();
  return true;
}

bool IsIngameGuiShown() { return gTopPanel != nullptr && gTopPanel->GetParent() != nullptr && !gTopPanel->IsSleeping(); }

void ResetHud() {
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
  TrvSleep(gPopupMenu);
  for (CTrvVehicleBrowser* browser : gVehicleBrowsers) {
    TrvSetClosed(browser);
    TrvWake(browser);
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

void StartFreeplayHud() {
  ResetHud();
  TrvRefillBrowsers(true);
  if (gTipsBox != nullptr) gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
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
    if (TrvThermalVehicleAvailable()) {
      gThermalView->WakeUp();
      gThermalView->SlideOut();
    } else {
      gThermalView->Sleep();
      gHidden.thermalAwake = false;
    }
  }
  const Game* game = Game::Get();
  if (game != nullptr && game->IsMultiplayerSession() && gMPAlarm != nullptr) {
    gMPAlarm->WakeUp();
    gMPAlarm->SetClosed();
  }
}

void StartFreeplayCampaignHud() {
  ResetHud();
  TrvRefillBrowsers(false);
  if (gTipsBox != nullptr) gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
  if (gObjectives != nullptr) gObjectives->Setup(CTrvObjectives::kSetupCampaign);
  TrvSetOpened(gNavigator);
  TrvSleep(gOrderMenu);
  for (CTrvBaseWindow* window : std::initializer_list<CTrvBaseWindow*>{gRadar, gDerrick}) {
    TrvSetOpened(window);
    TrvWake(window);
  }
  if (gVehicleInfo != nullptr) gVehicleInfo->SetFreeplayMode(false);
  if (gNavigator != nullptr) gNavigator->SetupForCampaign();
}

void StartMissionHud() {
  ResetHud();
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
  TrvSleep(gSupervisor);
  if (gThermalView != nullptr) {
    const Game* game = Game::Get();
    const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
    if (mission != nullptr && mission->GetMissionIndex() == 12) {
      gThermalView->WakeUp();
      gThermalView->SetOpened();
    } else {
      gThermalView->Sleep();
    }
  }
  TrvSleep(gOrderMenu);
  if (gVehicleInfo != nullptr) gVehicleInfo->SetFreeplayMode(false);
  if (gNavigator != nullptr) gNavigator->SetupForCampaign();
}

void HideIngameGui(bool slideOut) {
  // The top panel's flag is cleared by ShowIngameGui, which uses it.
  const bool topPanelAwake = gHidden.topPanelAwake;
  gHidden = TrvHiddenHud{};
  gHidden.topPanelAwake = topPanelAwake;
  if (TrvAwake(gIngamePage)) {
    gIngamePage->Sleep();
    gHidden.pageAwake = true;
  }
  gHidden.navigatorAwake = TrvPutAway(gNavigator, slideOut, &gHidden.navigatorOpen);
  if (TrvAwake(gTopPanel)) {
    gTopPanel->Sleep();
    gHidden.topPanelAwake = true;
  }
  gHidden.gameSpeedAwake = TrvPutAway(gGameSpeed, false, nullptr);
  if (gVehicleInfo != nullptr) gVehicleInfo->SlideOut();
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    CTrvVehicleBrowser* browser = gVehicleBrowsers[i];
    if (browser == nullptr) continue;
    browser->Sleep();
    if (slideOut && browser->IsShown()) {
      browser->SlideOut();
      gHidden.browserOpen[i] = true;
    }
  }
  TrvSleep(gHelpText);
  gHidden.infosAwake = TrvPutAway(gInfos, slideOut, &gHidden.infosOpen);
  gHidden.actionsAwake = TrvPutAway(gActions, false, nullptr);
  gHidden.radarAwake = TrvPutAway(gRadar, slideOut, &gHidden.radarOpen);
  TrvPutAway(gDerrick, slideOut, nullptr);
  gHidden.objectivesAwake = TrvPutAway(gObjectives, slideOut, &gHidden.objectivesOpen);
  if (TrvAwake(gPopupMenu)) {
    gPopupMenu->Sleep();
    gHidden.popupAwake = true;
  }
  gHidden.thermalAwake = TrvPutAway(gThermalView, slideOut, &gHidden.thermalOpen);
  TrvPutAway(gTransEvacMenu, false, nullptr);
  if (UIManager* manager = UIManager::Get())
    if (UICursor* cursor = manager->GetCursor()) cursor->Hide();
  gHidden.supervisorAwake = TrvPutAway(gSupervisor, false, nullptr);
  gHidden.orderMenuAwake = TrvPutAway(gOrderMenu, false, nullptr);
  if (gMPAlarm != nullptr) {
    gMPAlarm->SetClosed();
    gMPAlarm->Sleep();
  }
  TrvSleep(gCameraIcon);
}

void ShowIngameGui(bool slideIn, bool openObjectives) {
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
  // 1.
  CTrvTutorialInstruction& tutorial = GetTutorialInstruction();
  if (!tutorial.IsSleeping()) tutorial.Sleep();
  // 2.
  restore(gIngamePage, gHidden.pageAwake);
  gHidden.pageAwake = false;
  restore(gTopPanel, gHidden.topPanelAwake);
  gHidden.topPanelAwake = false;
  restore(gActions, gHidden.actionsAwake);
  gHidden.actionsAwake = false;
  // 3. The objectives window sleeps and wakes again so that its wake-up runs.
  if (gHidden.objectivesAwake && TrvAsleep(gObjectives)) {
    gObjectives->Sleep();
    gObjectives->WakeUp();
    gHidden.objectivesAwake = false;
    if (slideIn && gHidden.objectivesOpen) {
      gObjectives->SlideIn(0.0f);
      delay = 0.5f;
      gHidden.objectivesOpen = false;
      if (openObjectives) gObjectives->SlideIn(0.5f);
    }
  }
  // 4.
  if (restore(gRadar, gHidden.radarAwake)) {
    if (slideIn && gHidden.radarOpen) {
      gRadar->SlideIn(delay);
      gHidden.radarOpen = false;
      delay += 0.5f;
    }
    if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.0f);
  }
  // 5. The derrick window follows the radar (whose open flag is still set when the radar was
  // not woken).
  if (TrvAsleep(gDerrick)) gDerrick->WakeUp();
  if (slideIn && gHidden.radarOpen && gDerrick != nullptr) {
    gDerrick->SlideIn(delay);
    delay += 0.5f;
  }
  if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.0f);
  // 6.
  restore(gPopupMenu, gHidden.popupAwake);
  gHidden.popupAwake = false;
  // 7.
  if (gHidden.thermalAwake && gThermalView != nullptr) {
    gThermalView->WakeUp();
    gHidden.thermalAwake = false;
  }
  if (!openObjectives) slideBack(gThermalView, gHidden.thermalOpen);
  // 8.
  restore(gNavigator, gHidden.navigatorAwake);
  slideBack(gNavigator, gHidden.navigatorOpen);
  if (openObjectives && gObjectives != nullptr) gObjectives->SlideIn(0.5f);
  // 9.
  if (gHidden.gameSpeedAwake) TrvWake(gGameSpeed);
  gHidden.gameSpeedAwake = false;
  // 10.
  restore(gInfos, gHidden.infosAwake);
  if (!openObjectives) slideBack(gInfos, gHidden.infosOpen);
  // 11. The browsers always wake.
  for (int i = 0; i < kVehicleBrowsers; ++i) {
    if (gVehicleBrowsers[i] == nullptr) continue;
    gVehicleBrowsers[i]->WakeUp();
    if (!openObjectives) slideBack(gVehicleBrowsers[i], gHidden.browserOpen[i]);
  }
  // 12.
  if (gHidden.supervisorAwake) TrvWake(gSupervisor);
  gHidden.supervisorAwake = false;
  if (gHidden.orderMenuAwake) TrvWake(gOrderMenu);
  gHidden.orderMenuAwake = false;
  // 13. The camera icon opens itself again when a camera needs it.
  if (gCameraIcon != nullptr) {
    gCameraIcon->WakeUp();
    if (gCameraIcon->IsOpen()) gCameraIcon->Close();
  }
  // 14.
  if (UIManager* manager = UIManager::Get())
    if (UICursor* cursor = manager->GetCursor()) cursor->Show();
}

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

void ShowChatLine(const BLWString& sender, const BLWString& text) {
  // The log gets the cleaned texts: a line feed from a peer cannot forge log lines.
  BLConsolePrintf("TRVInterface::ShowChatLine(%s, %s)", CleanChatText(sender).ToNarrow().GetText(),
                  CleanChatText(text).ToNarrow().GetText());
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

void SetDepartmentKeysLocked(bool locked) { gDepartmentKeysLocked = locked; }
bool AreDepartmentKeysLocked() { return gDepartmentKeysLocked; }

}  // namespace TRVInterface
