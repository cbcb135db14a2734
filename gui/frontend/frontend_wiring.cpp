#include "gui/frontend/frontend_wiring.h"

#include <string>

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "app/savegame.h"
#include "app/session_app.h"
#include "game/multiplayer/query_channel.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "engine/render/image.h"
#include "game/session/session_front_end.h"
#include "gui/frontend/credits_screen.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/freeplay_results.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/fullscreen_video.h"
#include "gui/frontend/game_files.h"
#include "gui/frontend/ingame_menu.h"
#include "gui/frontend/loading_screen.h"
#include "gui/frontend/lobby_finish.h"
#include "gui/frontend/lobby_screen.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/matchmaking.h"
#include "gui/frontend/medal_reward.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/options_menu.h"
#include "gui/frontend/result_screens.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/savegame_list.h"
#include "gui/hud/voice_calibration.h"
#include "ui/manager.h"

namespace {

// The multiplayer session's front end with the menu notice; everything else is asked of the
// front end installed before it (the HUD's alarm window).
class TrvFrontEndMultiplayer final : public MultiplayerFrontEnd {
 public:
  void SetNext(MultiplayerFrontEnd* next) { mNext = next; }
  MultiplayerFrontEnd* GetNext() const { return mNext; }

  bool IsMenuNoticeShown() const override { return FrontEnd::GetMenuNotice().IsShowing(); }
  bool IsMenuNoticeAccepted() const override {
    const CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
    return notice.IsAnswered() && notice.WasConfirmed();
  }
  // The message with its OK button and no owner; the value is the modal flag.
  void ShowMenuNotice(const char* textId, int value) override {
    FrontEnd::GetMenuNotice().Show(BLWString(textId != nullptr ? textId : ""), value != 0, false, nullptr);
  }
  bool IsAlarmWindowShown() const override { return Next().IsAlarmWindowShown(); }
  void CloseAlarmWindow() override { Next().CloseAlarmWindow(); }
  void OnActivePlayerChanged() override { Next().OnActivePlayerChanged(); }
  void PauseWithPauseWindow() override { Next().PauseWithPauseWindow(); }
  void ResumeAndHidePauseWindow() override { Next().ResumeAndHidePauseWindow(); }
  bool IsOrderWindowOpen() const override { return Next().IsOrderWindowOpen(); }
  bool HasForcedResult() const override { return Next().HasForcedResult(); }
  BLWString GetOfferedVersion() const override { return Next().GetOfferedVersion(); }
  // The download screen with the text and the progress (drawn at once).
  void ShowDownloadScreen(const BLWString& text, float progress) override {
    CTrvDownloadScreen* screen = CTrvDownloadScreen::Get();
    if (screen == nullptr) {
      Next().ShowDownloadScreen(text, progress);
      return;
    }
    screen->ShowDialog();
    screen->SetMessage(text);
    screen->SetProgress(progress);
  }

 private:
  MultiplayerFrontEnd& Next() const { return mNext != nullptr ? *mNext : mNone; }

  MultiplayerFrontEnd* mNext = nullptr;
  mutable MultiplayerFrontEnd mNone;
};

TrvFrontEndMultiplayer gTrvFrontEndMultiplayer;

// The games that answer a search go to the matchmaking screen's list while it is open.
void TrvFrontEndAddServer(const MatchmakingServer& server) {
  CTrvMatchmaking* screen = CTrvMatchmaking::Get();
  if (screen != nullptr && screen->IsOpen()) screen->AddServer(server);
}

// A hosted game answers the local network's queries while its lobby is open, with the lobby's
// mode and map.
bool TrvFrontEndIsLobbyOpen() {
  const CTrvLobby* lobby = CTrvLobby::Get();
  return lobby != nullptr && lobby->IsOpen();
}
int TrvFrontEndLobbyMode() {
  const CTrvLobby* lobby = CTrvLobby::Get();
  return lobby != nullptr && lobby->GetStartKind() == 4 ? 4 : 3;
}
std::string TrvFrontEndLobbyMap() {
  const CTrvLobby* lobby = CTrvLobby::Get();
  return lobby != nullptr ? std::string(lobby->GetMapName().ToNarrow().GetText()) : std::string();
}

// The save shows the modal notice without buttons while it writes, drawn at once since the
// frame does not end before the file is written; it closes however the save ends.
void TrvFrontEndShowSaveNotice(const char* textId) {
  FrontEnd::GetMenuNotice().Show(BLWString(textId != nullptr ? textId : ""), true, true, nullptr);
  if (gApp != nullptr) gApp->PresentOverlayNow();
}
void TrvFrontEndCloseSaveNotice() {
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  if (notice.IsOpen()) notice.Close();
}

// The save's picture: the one the main menu kept of the game it covers, else the screen now.
bool TrvFrontEndCaptureScreenshot(eng::Image& picture) {
  CTrvMainMenu* menu = CTrvMainMenu::Get();
  return menu != nullptr && menu->GetCapture(picture);
}

// A new save's thumbnail in the save-game list: the main menu's picture of the covered game.
int TrvFrontEndSaveThumbnail(uint8_t* out, int& width, int& height, int& bytesPerPixel) {
  CTrvMainMenu* menu = CTrvMainMenu::Get();
  return menu != nullptr ? menu->GetSaveThumbnail(out, width, height, bytesPerPixel) : -1;
}

// The end of a campaign: the credits over the main menu, whose panels wait off the screen until
// the credits go back to it.
void TrvFrontEndOpenCredits() {
  if (CTrvMainMenu* menu = CTrvMainMenu::Get(); menu != nullptr && menu->IsOpen()) {
    menu->HideImmediately();
    if (UIElement* corner = menu->Child("SliderDownRight")) corner->Sleep();
  }
  CTrvCredits& credits = CTrvCredits::Get();
  if (!credits.IsOpen()) credits.ShowDialog();
}

CTrvBaseWindow* TrvFrontEndMakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* TrvFrontEndMakeDownloadScreen() { return new CTrvDownloadScreen(); }
CTrvBaseWindow* TrvFrontEndMakeOptionsMenu() { return new CTrvOptionsMenu(); }

// --- The menu over a running mission ---
CTrvBaseWindow* TrvFrontEndMakeIngameMenu() { return new CTrvMainMenuInGame(); }
CTrvBaseWindow* TrvFrontEndMakeGameFiles() { return new CTrvGameFiles(); }
CTrvBaseWindow* TrvFrontEndMakeMedalReward() { return new CTrvMedalReward(); }

// --- The end of a campaign mission ---
// The game's mission was won (1) or lost (2): its result screen shows once the HUD has slid.
void TrvFrontEndShowMissionResult(int result) {
  if (result == 1) CTrvMissionSucceeded::Get().RequestShow();
  if (result == 2) CTrvMissionFailed::Get().RequestShow();
}

// The result screens are opened (their layouts load) and put to sleep with the HUD, and closed
// before it goes.
void TrvFrontEndPrepareResultScreens() {
  CTrvMissionSucceeded& succeeded = CTrvMissionSucceeded::Get();
  CTrvMissionFailed& failed = CTrvMissionFailed::Get();
  succeeded.Prepare();
  failed.Prepare();
  TRVInterface::gMissionSucceeded = succeeded.IsOpen() ? &succeeded : nullptr;
  TRVInterface::gMissionFailed = failed.IsOpen() ? &failed : nullptr;
}
void TrvFrontEndCloseResultScreens() {
  TRVInterface::gMissionSucceeded = nullptr;
  TRVInterface::gMissionFailed = nullptr;
  for (CTrvResultScreen* screen : {static_cast<CTrvResultScreen*>(&CTrvMissionSucceeded::Get()),
                                   static_cast<CTrvResultScreen*>(&CTrvMissionFailed::Get())}) {
    if (!screen->IsOpen()) continue;
    screen->Sleep();
    screen->Close();
  }
}

// The Escape key in a mission that no open screen took: the in-game menu opens (a sleeping
// one left over closes first, so that the opening pauses the game afresh).
void TrvFrontEndToggleIngameMenu() {
  CTrvBaseWindow* menu = TRVInterface::gMainMenuInGame;
  if (menu == nullptr) return;
  if (menu->IsOpen() && !menu->IsSleeping()) {
    menu->Close();
    return;
  }
  if (menu->IsOpen()) menu->Close();
  menu->ShowDialog();
}

// The in-game menu is up over a single-player game: the session waits while the world stays
// drawn behind it. A multiplayer game runs on under the menu.
bool TrvFrontEndIsIngameMenuUp() {
  const CTrvBaseWindow* menu = TRVInterface::gMainMenuInGame;
  const Game* game = Game::Get();
  return menu != nullptr && menu->IsOpen() && !menu->IsSleeping() && (game == nullptr || !game->IsMultiplayerSession());
}

// A full-screen video (the start-up's intro videos, the campaign's videos): the GUI, which
// shows the video's window, takes the screen first (a headless program shows no video and
// leaves the GUI as it is).
void TrvFrontEndPlayVideo(const char16_t* name) {
  UIManager* manager = UIManager::Get();
  if (manager != nullptr && !manager->IsActive() && CTrvMainMenu::Neighbours().CanShowVideos()) manager->Activate();
  CTrvFullscreenVideo::PlayFullscreenVideo(name);
}

// The start-up shows the main menu after the intro videos.
void TrvFrontEndShowMainMenu() { GetSessionFrontEnd().ShowMainMenu(); }
// The main menu or the loading screen covers the game, which then does not advance.
bool TrvFrontEndIsUp() {
  const SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  return frontEnd.IsMainMenuShown() || frontEnd.IsLoadingScreenShown();
}

// The calibration's recording stops the main menu's music and asks it to start again after.
void TrvFrontEndStopMenuMusic() {
  if (CTrvMainMenu* menu = CTrvMainMenu::Get()) menu->StopMusic();
}
void TrvFrontEndRestartMenuMusic() {
  if (CTrvMainMenu* menu = CTrvMainMenu::Get()) menu->RestartMusic();
}

void (*gTrvFrontEndPreviousCreate)() = nullptr;
void (*gTrvFrontEndPreviousDestroy)() = nullptr;

void TrvFrontEndCreate() {
  // The interface's start-up (the HUD's create) makes the front end's own screens.
  TRVInterface::MenuMakers makers;
  makers.mainMenu = &TrvFrontEndMakeMainMenu;
  makers.downloadScreen = &TrvFrontEndMakeDownloadScreen;
  makers.optionsMenu = &TrvFrontEndMakeOptionsMenu;
  makers.mainMenuInGame = &TrvFrontEndMakeIngameMenu;
  makers.loadingScreen = &FrontEnd::MakeLoadingScreen;
  TRVInterface::SetMenuMakers(makers);
  TRVInterface::SetGameFilesMaker(&TrvFrontEndMakeGameFiles);
  TRVInterface::SetMedalRewardMaker(&TrvFrontEndMakeMedalReward);
  TRVInterface::SetMenuMusicControl({&TrvFrontEndStopMenuMusic, &TrvFrontEndRestartMenuMusic});
  if (gTrvFrontEndPreviousCreate != nullptr) gTrvFrontEndPreviousCreate();
  TrvFrontEndPrepareResultScreens();
  // The video window's layout is loaded before the first video.
  CTrvFullscreenVideo::Prepare();
  FrontEnd::InstallScreenHooks(true);
  FrontEnd::InstallLoadingScreenHooks(true);
}

void TrvFrontEndDestroy() {
  FrontEnd::InstallLoadingScreenHooks(false);
  FrontEnd::InstallScreenHooks(false);
  TrvFrontEndCloseResultScreens();
  if (gTrvFrontEndPreviousDestroy != nullptr) gTrvFrontEndPreviousDestroy();
  TRVInterface::SetStaticScreenCloser(nullptr);
  TRVInterface::SetMenuMakers(TRVInterface::MenuMakers{});
  TRVInterface::SetGameFilesMaker(nullptr);
  TRVInterface::SetMedalRewardMaker(nullptr);
  TRVInterface::SetMenuMusicControl(TRVInterface::MenuMusicControl{});
}

}  // namespace

namespace FrontEnd {

void InstallScreenHooks(bool install) {
  SaveGameHooks& save = GetSaveGameHooks();
  if (install) {
    if (&GetMultiplayerFrontEnd() != &gTrvFrontEndMultiplayer) {
      gTrvFrontEndMultiplayer.SetNext(&GetMultiplayerFrontEnd());
      SetMultiplayerFrontEnd(&gTrvFrontEndMultiplayer);
    }
    save.showNotice = &TrvFrontEndShowSaveNotice;
    save.closeNotice = &TrvFrontEndCloseSaveNotice;
    save.captureScreenshot = &TrvFrontEndCaptureScreenshot;
    SetAppEscapeHandler(&OfferEscape);
    SetAppIngameMenuToggle(&TrvFrontEndToggleIngameMenu);
    SetAppMissionResultHandler(&TrvFrontEndShowMissionResult);
    TRVInterface::SetStaticScreenCloser(&CloseStaticScreens);
    TRVInterface::SetCreditsOpener(&TrvFrontEndOpenCredits);
    UITrvSaveGameList::SetThumbnailSource(&TrvFrontEndSaveThumbnail);
    InstallFreeplayScreenHooks(true);
    QueryChannelScreens screens = GetQueryChannelScreens();
    screens.addServer = &TrvFrontEndAddServer;
    screens.isLobbyScreenOpen = &TrvFrontEndIsLobbyOpen;
    screens.getGameMode = &TrvFrontEndLobbyMode;
    screens.getMapFile = &TrvFrontEndLobbyMap;
    SetQueryChannelScreens(screens);
    InstallLobbyFinishReceivers(true);
    return;
  }
  if (&GetMultiplayerFrontEnd() == &gTrvFrontEndMultiplayer) SetMultiplayerFrontEnd(gTrvFrontEndMultiplayer.GetNext());
  gTrvFrontEndMultiplayer.SetNext(nullptr);
  if (save.showNotice == &TrvFrontEndShowSaveNotice) save.showNotice = nullptr;
  if (save.closeNotice == &TrvFrontEndCloseSaveNotice) save.closeNotice = nullptr;
  if (save.captureScreenshot == &TrvFrontEndCaptureScreenshot) save.captureScreenshot = nullptr;
  SetAppEscapeHandler(nullptr);
  SetAppIngameMenuToggle(nullptr);
  SetAppMissionResultHandler(nullptr);
  TRVInterface::SetCreditsOpener(nullptr);
  UITrvSaveGameList::SetThumbnailSource(nullptr);
  InstallFreeplayScreenHooks(false);
  QueryChannelScreens screens = GetQueryChannelScreens();
  if (screens.addServer == &TrvFrontEndAddServer) screens = QueryChannelScreens{};
  SetQueryChannelScreens(screens);
  InstallLobbyFinishReceivers(false);
  // The closer stays: the interface's shut-down that follows still closes the static screens.
}

}  // namespace FrontEnd

void InstallFrontEndHooks(AppHooks& hooks) {
  hooks.frontEnd.playVideo = &TrvFrontEndPlayVideo;
  hooks.frontEnd.isVideoAsleep = &CTrvFullscreenVideo::IsAsleep;
  hooks.frontEnd.showMainMenu = &TrvFrontEndShowMainMenu;
  hooks.frontEnd.isUp = &TrvFrontEndIsUp;
  hooks.frontEnd.isIngameMenuUp = &TrvFrontEndIsIngameMenuUp;
  if (hooks.services.gui.create != &TrvFrontEndCreate) {
    gTrvFrontEndPreviousCreate = hooks.services.gui.create;
    hooks.services.gui.create = &TrvFrontEndCreate;
  }
  if (hooks.services.gui.destroy != &TrvFrontEndDestroy) {
    gTrvFrontEndPreviousDestroy = hooks.services.gui.destroy;
    hooks.services.gui.destroy = &TrvFrontEndDestroy;
  }
}
