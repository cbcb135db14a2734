#include "gui/hud/hud_wiring.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "app/savegame.h"
#include "app/session_app.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/missions/mission.h"
#include "game/objects/object_removal_hook.h"
#include "game/objects/prototype_child.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_cursor.h"
#include "game/session/session_front_end.h"
#include "game/session/session_save.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/campaign_windows.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/freeplay_dialogs.h"
#include "gui/hud/freeplay_tutorial_hud.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/objectives.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/radar.h"
#include "gui/hud/tips_box.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/navigator.h"
#include "gui/hud/notice_dialogs.h"
#include "gui/hud/radar_wiring.h"
#include "gui/hud/script_hud_windows.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/thermal_page.h"
#include "gui/hud/thermal_view.h"
#include "gui/hud/transevac_menu.h"
#include "gui/hud/trv_actions.h"
#include "gui/hud/vehicle_browser.h"
#include "game/session/session_selection.h"
#include "input/inputmgr.h"
#include "ui/cursor.h"
#include "ui/manager.h"
#include "ui/button.h"
#include "ui/play_click.h"

namespace {

// The HUD's values for the scripted player's "gui" condition: "thermal.persons" is the number of
// persons well inside the drone camera's picture on its last rendered frame, 0 until the picture
// has fully faded in; the windows' values are TRVInterface::HudWindowValue's.
bool TrvHudPlayerValue(const char* name, double& value, std::string& why) {
  if (std::strcmp(name, "thermal.persons") == 0) {
    const UIThermalView* view = TRVInterface::gThermalView != nullptr ? TRVInterface::gThermalView->GetView() : nullptr;
    if (view == nullptr) {
      why = "no thermal page";
      return false;
    }
    value = view->GetVisibility() >= 1.0f ? view->GetPersonsInPicture() : 0;
    return true;
  }
  return TRVInterface::HudWindowValue(name, value, why);
}

// The window point of a HUD element for the scripted player's mouse steps: "command NAME" and
// "equipment NAME" (the command panel's button of the offered command), "unit ID" (the row of a
// shown vehicle browser offering the unit), else "WINDOW [ELEMENT]" of the open GUI.
bool TrvHudPlayerLocate(const std::vector<std::string>& name, float& x, float& y, std::string& why) {
  const std::string joined = name.size() >= 2 ? name[0] + " " + name[1] : name.empty() ? std::string() : name[0];
  if (name.size() == 2 && (name[0] == "command" || name[0] == "equipment")) {
    auto* actions = dynamic_cast<CTrvActions*>(TRVInterface::gActions);
    Game* game = Game::Get();
    const bool equipment = name[0] == "equipment";
    const int index = game != nullptr ? game->GetCommandPanel().FindButtonByName(name[1].c_str(), equipment) : -1;
    if (actions == nullptr || index < 0) {
      why = "the command panel offers no " + joined;
      return false;
    }
    return UILocateShown(equipment ? actions->GetEquipmentButton(index) : actions->GetButton(index), joined.c_str(), x,
                         y, why);
  }
  if (name.size() == 2 && name[0] == "unit") {
    for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers) {
      UITrvVehicleList* list = browser != nullptr && !browser->IsSleeping() ? browser->GetList() : nullptr;
      for (int i = 0; list != nullptr && i < list->GetChildCount(); ++i) {
        auto* row = dynamic_cast<UITrvVehicleListElement*>(list->GetChild(i));
        const VehicleListEntry* entry = row != nullptr ? list->GetEntry(row->GetEntryIndex()) : nullptr;
        if (entry == nullptr || BLAnsiCompareNoCase(entry->unitId.ToNarrow().GetText(), name[1].c_str()) != 0) continue;
        if (UILocateShown(row->GetSelectButton(), joined.c_str(), x, y, why)) return true;
      }
    }
    why = "no open vehicle browser shows a row of the unit " + name[1];
    return false;
  }
  if (name.size() > 2) {
    why = "no HUD element " + joined + " ...";
    return false;
  }
  return UILocateElement(name[0].c_str(), name.size() == 2 ? name[1].c_str() : nullptr, x, y, why);
}

// What starting and ending a game and its cut scenes ask of the HUD; the rest of the front end
// keeps the do-nothing answers until the menus are built.
class TrvHudFrontEnd final : public SessionFrontEnd {
 public:
  // The main menu's window: shown while open and awake.
  bool IsMainMenuShown() const override {
    const CTrvBaseWindow* menu = TRVInterface::gMainMenu;
    return menu != nullptr && menu->IsOpen() && !menu->IsSleeping();
  }
  // The GUI takes the mouse and the keys while the menu shows.
  void ShowMainMenu() override {
    UIManager* manager = UIManager::Get();
    if (manager != nullptr && !manager->IsActive()) manager->Activate();
    if (CTrvBaseWindow* menu = TRVInterface::gMainMenu) menu->ShowDialog();
  }
  void HideMainMenu() override {
    if (CTrvBaseWindow* menu = TRVInterface::gMainMenu) menu->HideDialog();
  }
  void ShowCredits() override { TRVInterface::OpenCredits(); }
  // The loading page, through the front end's port (none: no page shows). A campaign mission's
  // page sets its own briefing.
  void SetupLoadingScreen(int32_t mapVariant, int32_t startKind, const char* textId) override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) {
      port->Setup(mapVariant, startKind, false);
      if (startKind != -1) port->SetText(textId);
    }
  }
  void ShowLoadingScreen(const char* textId) override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) {
      port->Setup(0, -2, true);
      port->SetText(textId);
    }
  }
  // The text a loaded multiplayer game shows while it waits for its players, who may use the
  // mouse meanwhile.
  void SetLoadingText(const char* textId) override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) {
      port->SetText(textId);
      port->ShowCursor();
    }
  }
  void ResetLoadingProgress() override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) port->SetProgress(0.0f, true);
  }
  void SetLoadingProgress(float fraction) override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) port->SetProgress(fraction, false);
  }
  void FinishLoadingScreen() override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) port->EnableStart();
  }
  void BeginFromLoadingScreen() override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) port->Begin();
  }
  bool IsLoadingScreenShown() const override {
    const TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort();
    return port != nullptr && port->IsShown();
  }
  void HideLoadingScreen() override {
    if (TRVInterface::LoadingScreenPort* port = TRVInterface::GetLoadingScreenPort()) port->Close();
  }
  // The derrick page: every mission starts with it closed, and the missions that count a
  // percentage open it and set its target. The progress windows and the end screen open for the
  // missions and the campaign's end.
  void ShowDerrickProgress(int32_t percent) override {
    CTrvDerrickWindow* derrick = TRVInterface::gDerrick;
    if (derrick == nullptr) return;
    if (!derrick->IsOpen()) derrick->ShowDialog();
    derrick->SetTarget(percent);
  }
  void CloseDerrickPage() override {
    if (CTrvDerrickWindow* derrick = TRVInterface::gDerrick) derrick->HideDialog();
  }
  void ShowKalenProgress(int32_t stage) override {
    if (CTrvKalenProgressWindow* window = TRVInterface::gCurrentProgress) window->Show(stage);
  }
  void ShowOstrelProgress(int32_t stage) override {
    if (CTrvOstrelProgressWindow* window = TRVInterface::gExtendedProgress) window->Show(stage);
  }
  void ShowPrototypeHelp(const char* prototypeFile) override {
    CTrvHelpTextWindow* help = TRVInterface::gHelpText;
    PrototypeLookup* lookup = GetPrototypeLookup();
    if (help == nullptr || lookup == nullptr || prototypeFile == nullptr) return;
    Prototype* prototype = lookup->GetPrototype(BLString(prototypeFile).ToWide());
    if (prototype == nullptr) {
      BLConsolePrintf("?The help text window has no prototype %s", prototypeFile);
      return;
    }
    help->ShowHelp(prototype, CTrvHelpTextWindow::kKindVehicle);
  }
  void ShowCampaignEndScreen() override {
    if (CTrvKalenEndScreen* screen = TRVInterface::gCurrentEndScreen) screen->Show();
  }
  // The freeplay menu's training switch applies to a single-player game it starts.
  void SetupFreeplay(EMission* controller, int32_t startKind, const BLWString& mapName, int32_t variant) override {
    (void)startKind;
    (void)mapName;
    (void)variant;
    auto* freeplay = dynamic_cast<EFreeplay*>(controller);
    const TRVInterface::FreeplayScreenHooks& screens = TRVInterface::GetFreeplayScreenHooks();
    if (freeplay != nullptr && screens.isTrainingEnabled != nullptr) freeplay->SetTrainingMode(screens.isTrainingEnabled());
  }
  void ShowHud() override {
    // A game that started without the HUD's set-up (the console's "mission") gets the start
    // of its kind before the HUD comes back.
    const Game* game = Game::Get();
    if (!mStarted && game != nullptr && game->GetMission() != nullptr) {
      const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
      TRVInterface::StartHudForGame(freeplay != nullptr && freeplay->GetStartKind() == 2, game->IsFreeplayStyle());
      mStarted = true;
    }
    UIManager* manager = UIManager::Get();
    if (manager != nullptr && !manager->IsActive()) manager->Activate();
    TRVInterface::ShowIngameGui(true, false);
  }
  void HideHud() override { TRVInterface::HideIngameGui(true); }
  void RestoreAndHideHud() override {
    TRVInterface::ShowIngameGui(false, false);
    TRVInterface::HideIngameGui(false);
  }
  // A mission's set-up comes without tips; the freeplay's with them.
  void SetupHud(bool campaign, const char* tipsTextId) override {
    TRVInterface::StartHudForGame(campaign, tipsTextId != nullptr);
    mStarted = true;
  }
  void RefreshMoney() override { TRVInterface::RefreshMoney(); }
  void SetRadarMapImage(const BLWString& url) override { TRVInterface::SetRadarMapImage(url); }
  void AddRadarMarker(Actor* actor) override { TRVInterface::AddRadarMarker(actor); }
  void ClearHudForNextGame() override {
    TRVInterface::ClearRadarForNextGame();
    // The mission that ended leaves no chat input or borrowed history behind.
    if (CTrvChatWindow* chat = TRVInterface::gChatWindow) chat->ClearChat();
    TRVInterface::ResetHud();
    // The mission's instruction box goes with it.
    TRVInterface::GetTutorialInstruction().Hide();
    mStarted = false;
  }
  void Forget() { mStarted = false; }
  // A mission whose squad is put together first: the transport and evacuation menu opens for it
  // and its "btnSend" starts the mission. Any other entry starts at once.
  void StartCampaignEntry(int32_t number, bool transEvac) override {
    CTrvTransevacMenu* menu = TRVInterface::gTransEvacMenu;
    if (transEvac && menu != nullptr && menu->IsOpen()) {
      menu->ShowForMission(number);
      menu->SetupForMission(number);
      return;
    }
    if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->LoadMission(number, true);
  }

 private:
  bool mStarted = false;
};

TrvHudFrontEnd gTrvHudFrontEnd;

// The session's mouse cursor on the GUI's pointer: the image with its hotspot; the mode, the
// not-allowed mark and the pulse are kept here for the HUD's windows that read them.
class TrvHudCursor final : public SessionCursorHud {
 public:
  bool HasCursor() const override { return Cursor() != nullptr; }
  bool IsMainMenuShown() const override { return GetSessionFrontEnd().IsMainMenuShown(); }
  // The world under the mouse needs the pointer even while no window of the GUI is open (a map
  // shown without the HUD): a hidden pointer shows again when the session gives it an image.
  void SetImage(const char* image, int hotX, int hotY, int mode, int32_t unitId) override {
    if (UICursor* cursor = Cursor(); cursor != nullptr && image != nullptr) {
      cursor->SetImage(BLWString(image), hotX, hotY);
      if (!cursor->IsVisible()) cursor->Show();
    }
    if (mode >= 0) SetMode(mode, unitId);
  }
  void SetMode(int mode, int32_t unitId) override {
    mMode = mode;
    mUnitId = mMode == session_cursor::kModeUnit ? unitId : -1;
  }
  void SetUsesModes(bool on) override { mUsesModes = on; }
  void SetNotAllowedMark(bool on) override { mNotAllowed = on; }
  void SetPulse(bool on) override { mPulse = on; }

 private:
  static UICursor* Cursor() {
    UIManager* manager = UIManager::Get();
    return manager != nullptr ? manager->GetCursor() : nullptr;
  }
  int mMode = 0;
  int32_t mUnitId = -1;
  bool mUsesModes = false;
  bool mNotAllowed = false;
  bool mPulse = false;
};

TrvHudCursor gTrvHudCursor;

// The freeplay controller's incidents in the objectives window's event list and on the radar.
class TrvHudFreeplay final : public FreeplayHud {
 public:
  void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t eventNumber) override {
    if (CTrvObjectives* objectives = TRVInterface::gObjectives) objectives->AddEventEntry(textId, place, objectId, eventNumber);
    TRVInterface::OnRadarEventReported(eventNumber, objectId, place.x, place.y, place.z);
  }
  void SetEventEntryState(int32_t eventNumber, bool solved, int32_t value) override {
    TRVInterface::OnRadarEventEnded(eventNumber);
    if (CTrvObjectives* objectives = TRVInterface::gObjectives) objectives->SetEventEntryState(eventNumber, solved, value);
  }
  void ShowTips(const char* category) override {
    if (category != nullptr) TRVInterface::ShowTips(BLString(category).ToWide());
  }
  void WakeRadar() override {
    if (TRVInterface::Radar* radar = TRVInterface::gRadar; radar != nullptr && radar->IsSleeping()) radar->WakeUp();
  }
  void RefreshWindows() override { TRVInterface::RefreshMoney(); }
  void ShowMessage(const BLWString& text, float r, float g, float b) override {
    if (CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) ticker->AddMessageText(text, r, g, b);
  }
  void SetPoints(const BLWString& text) override {
    if (CTrvNavigator* navigator = TRVInterface::gNavigator) navigator->SetPoints(text.ToNarrow());
  }
  void SetCountdown(const BLWString& text) override {
    if (CTrvNavigator* navigator = TRVInterface::gNavigator) navigator->SetCountdown(text.ToNarrow());
  }
  void FlashNavigator(NavigatorElement element, int32_t count, float seconds) override {
    CTrvNavigator* navigator = TRVInterface::gNavigator;
    if (navigator == nullptr) return;
    const bool on = count > 0;
    if (element == kNavigatorCountdown) navigator->SetCountdownBlinking(on, seconds);
    if (element == kNavigatorBudget) navigator->SetBudgetBlinking(on, seconds);
    if (element == kNavigatorPoints) navigator->SetPointsBlinking(on, seconds);
  }
  // The earnings window tells the day's earning; the log keeps it.
  void ShowEarnings(const BLWString& text) override {
    BLConsolePrintf("%s", text.ToNarrow().GetText());
    CTrvEarningDialog::Get().ShowEarning(text);
  }
  // The front end's result screen; without one the end is only written to the log.
  void ShowResultScreen(bool failed, const BLWString& reason, const BLWString& title) override {
    BLConsolePrintf("Freeplay %s: %s (%s)", failed ? "failed" : "finished", title.ToNarrow().GetText(),
                    reason.ToNarrow().GetText());
    const TRVInterface::FreeplayScreenHooks& screens = TRVInterface::GetFreeplayScreenHooks();
    if (screens.showResult != nullptr) screens.showResult(failed, reason, title);
  }
  // The order lists are the four vehicle browsers.
  bool GetOrderCounter(const BLWString& unitName, int32_t& counter) const override {
    return GetBrowsersOrderCounter(unitName, counter);
  }
  void SetOrderCounter(const BLWString& unitName, int32_t counter) override { SetBrowsersOrderCounter(unitName, counter); }
  void SetOrderUnitLocked(const BLWString& unitName, bool locked) override { SetBrowsersUnitLocked(unitName, locked); }
  // The quest panel is the top panel with its quest page: it opens the page by itself every
  // `seconds` in states 1 and 5, and while a task's budget is reached (5) its buttons blink.
  void SetQuestPanelState(int32_t state, float seconds) override {
    CTrvTopPanel* panel = TRVInterface::gTopPanel;
    if (panel == nullptr) return;
    const bool shown = state == kQuestPanelSolved || state == kQuestPanelBudget;
    panel->SetAutoOpenPage(shown ? CTrvTopPanel::kQuestsPage : 0, shown ? seconds : 0.0f);
    panel->SetButtonsBlinking(state == kQuestPanelBudget);
  }
  void ShowQuestCompleted() override {
    if (CTrvTopPanel* panel = TRVInterface::gTopPanel) panel->OpenPage(CTrvTopPanel::kQuestsPage);
  }
};

TrvHudFreeplay gTrvHudFreeplay;

// A vehicle order that waited for its target position is placed or dropped: the HUD's button
// filter, which the vehicle info window's confirmation switched on, goes off again.
class TrvHudOrderStack final : public OrderStackHud {
 public:
  void ResetOrderPlacementButton() override { TRVInterface::SetHudButtonFilter(false); }
};

TrvHudOrderStack gTrvHudOrderStack;

// The key that opens the command popup menu at the mouse (a second press closes it).
constexpr const char* kTrvPopupKey = "Keyboard0.Q";

void TrvHudPopupKey(float value) {
  CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
  const Game* game = Game::Get();
  if (value <= 0.0f || menu == nullptr || game == nullptr || game->GetMission() == nullptr) return;
  if (menu->IsMenuShown()) {
    menu->Close();
    return;
  }
  float x = 0.0f;
  float y = 0.0f;
  if (GetSelectionHud().GetCursorPosition(x, y)) menu->OpenAt(x, y);
}
// The session's answers about the speed: the game speed window refreshes, and the pause key
// pauses through the HUD, which shows the pause page.
void TrvHudRefreshGameSpeed() {
  if (CTrvGameSpeedWindow* speed = TRVInterface::gGameSpeed) speed->Refresh();
}
void TrvHudPauseWithPausePage() { TRVInterface::HudPauseGame(false); }
// The objectives key opens and closes the objectives window; the chat key opens its chat input.
bool TrvHudHasObjectives() { return TRVInterface::gObjectives != nullptr && TRVInterface::gObjectives->IsOpen(); }
void TrvHudToggleObjectives() {
  if (TRVInterface::gObjectives != nullptr) TRVInterface::gObjectives->ToggleOpen();
}
void TrvHudOpenChat() {
  if (TRVInterface::gObjectives != nullptr) TRVInterface::gObjectives->OnChatKey(1.0f);
}

// The department keys open the order menu's pages as its department buttons do.
void TrvHudOpenOrderMenu(int page) {
  if (CTrvOrderMenu* menu = TRVInterface::gOrderMenu) menu->OnDepartmentClicked(page);
}
bool TrvHudIsVehicleBrowserOpen() {
  for (const CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr && browser->IsShown()) return true;
  return false;
}
bool TrvHudIsTransEvacMode() {
  return TRVInterface::gTransEvacMenu != nullptr && TRVInterface::gTransEvacMenu->IsShown();
}

// The multiplayer award of the local player.
void TrvHudOpenAwardWindow() { TRVInterface::GetAwardNotice().Show(); }

// The save shows the modal notice without buttons while it writes, drawn at once since the
// frame does not end before the file is written; it closes however the save ends.
void TrvHudShowSaveNotice(const char* textId) {
  TRVInterface::GetNotice().Show(BLWString(textId), true, true, false, false);
  if (gApp != nullptr) gApp->PresentOverlayNow();
}
void TrvHudCloseSaveNotice() { TRVInterface::GetNotice().HideDialog(); }

// The session's worded notes run on the message ticker in red.
void TrvHudShowTickerText(const BLWString& text) {
  if (CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) ticker->AddMessageText(text, 1.0f, 0.3f, 0.3f);
}

bool TrvHudWriteWindowRecord(int window, BLArchive& archive) { return WriteHudWindowRecord(window, archive); }
bool TrvHudReadWindowRecord(int window, BLArchive& archive) { return ReadHudWindowRecord(window, archive); }

void (*gTrvHudPreviousRegister)() = nullptr;
void (*gTrvHudPreviousCreate)() = nullptr;
void (*gTrvHudPreviousDestroy)() = nullptr;

void TrvHudRegisterTypes() {
  if (gTrvHudPreviousRegister != nullptr) gTrvHudPreviousRegister();
  TRVInterface::InitElementTypes();
}

void TrvHudCreate() {
  if (gTrvHudPreviousCreate != nullptr) gTrvHudPreviousCreate();
  TRVInterface::CreateIngameGui();
  TRVInterface::CreateMenus();
  SetObjectRemovedHook(&TRVInterface::OnObjectRemoved);
  gTrvHudFrontEnd.Forget();
  SetSessionFrontEnd(&gTrvHudFrontEnd);
  SetSessionCursorHud(&gTrvHudCursor);
  SetFreeplayHud(&gTrvHudFreeplay);
  TRVInterface::InstallFreeplayTutorialHud(true);
  SetOrderStackHud(&gTrvHudOrderStack);
  InstallScriptHud(true);
  TRVInterface::InstallMultiplayerAlarm(true);
  AppSessionHud sessionHud;
  sessionHud.refreshGameSpeed = &TrvHudRefreshGameSpeed;
  sessionHud.pauseWithPausePage = &TrvHudPauseWithPausePage;
  sessionHud.hasObjectivesWindow = &TrvHudHasObjectives;
  sessionHud.toggleObjectivesWindow = &TrvHudToggleObjectives;
  sessionHud.openChat = &TrvHudOpenChat;
  sessionHud.writeHudWindow = &TrvHudWriteWindowRecord;
  sessionHud.readHudWindow = &TrvHudReadWindowRecord;
  sessionHud.openAwardWindow = &TrvHudOpenAwardWindow;
  sessionHud.showChatLine = &TRVInterface::ShowChatLine;
  sessionHud.showTickerText = &TrvHudShowTickerText;
  sessionHud.openOrderMenu = &TrvHudOpenOrderMenu;
  sessionHud.isVehicleBrowserOpen = &TrvHudIsVehicleBrowserOpen;
  sessionHud.isTransEvacMode = &TrvHudIsTransEvacMode;
  SetAppSessionHud(sessionHud);
  GetSaveGameHooks().showNotice = &TrvHudShowSaveNotice;
  GetSaveGameHooks().closeNotice = &TrvHudCloseSaveNotice;
  TRVInterface::InstallSupervisorWindow(true);
  TRVInterface::InstallRadarHooks(true);
  if (InputManager* input = InputManager::Get()) input->HardBind(kTrvPopupKey, &TrvHudPopupKey);
}

void TrvHudDestroy() {
  SetAppSessionHud(AppSessionHud{});
  if (GetSaveGameHooks().showNotice == &TrvHudShowSaveNotice) GetSaveGameHooks().showNotice = nullptr;
  if (GetSaveGameHooks().closeNotice == &TrvHudCloseSaveNotice) GetSaveGameHooks().closeNotice = nullptr;
  TRVInterface::InstallRadarHooks(false);
  TRVInterface::InstallSupervisorWindow(false);
  TRVInterface::InstallMultiplayerAlarm(false);
  if (InputManager* input = InputManager::Get()) input->HardUnbind(kTrvPopupKey);
  InstallScriptHud(false);
  SetFreeplayHud(nullptr);
  TRVInterface::InstallFreeplayTutorialHud(false);
  if (&GetOrderStackHud() == &gTrvHudOrderStack) SetOrderStackHud(nullptr);
  SetSessionCursorHud(nullptr);
  SetSessionFrontEnd(nullptr);
  SetObjectRemovedHook(nullptr);
  TRVInterface::Shutdown();
  if (gTrvHudPreviousDestroy != nullptr) gTrvHudPreviousDestroy();
}

}  // namespace

bool WriteHudWindowRecord(int window, BLArchive& archive) {
  if (!IsHudWindowRecordStored(window, archive.GetVersion())) return true;
  if (window == SessionSaveHost::kObjectivesWindow && TRVInterface::gObjectives != nullptr)
    return TRVInterface::gObjectives->WriteState(archive);
  if (window == SessionSaveHost::kMessageTicker && TRVInterface::gMessageTicker != nullptr)
    return TRVInterface::gMessageTicker->WriteState(archive);
  return WriteEmptyHudWindowRecord(window, archive);
}

bool ReadHudWindowRecord(int window, BLArchive& archive) {
  if (!IsHudWindowRecordStored(window, archive.GetVersion())) return true;
  if (window == SessionSaveHost::kObjectivesWindow && TRVInterface::gObjectives != nullptr)
    return TRVInterface::gObjectives->ReadState(archive);
  if (window == SessionSaveHost::kMessageTicker && TRVInterface::gMessageTicker != nullptr)
    return TRVInterface::gMessageTicker->ReadState(archive);
  return SkipHudWindowRecord(window, archive);
}

void InstallHudHooks(AppHooks& hooks) {
  SetAppPlayerValue(&TrvHudPlayerValue);
  SetAppPlayerLocate(&TrvHudPlayerLocate);
  if (hooks.frontEnd.registerGuiElementTypes != &TrvHudRegisterTypes) {
    gTrvHudPreviousRegister = hooks.frontEnd.registerGuiElementTypes;
    hooks.frontEnd.registerGuiElementTypes = &TrvHudRegisterTypes;
  }
  if (hooks.services.gui.create != &TrvHudCreate) {
    gTrvHudPreviousCreate = hooks.services.gui.create;
    hooks.services.gui.create = &TrvHudCreate;
  }
  if (hooks.services.gui.destroy != &TrvHudDestroy) {
    gTrvHudPreviousDestroy = hooks.services.gui.destroy;
    hooks.services.gui.destroy = &TrvHudDestroy;
  }
}
