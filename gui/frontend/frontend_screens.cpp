/*
 * Keeps the statically allocated menu screens in one shared struct and hands them out by
 * reference, by name or as an ordered list. That list feeds the name lookup, the Escape key's
 * search and the closing at shut-down, so its order and completeness matter to all three. The
 * notice, the video window and the credits live outside the struct and are handled separately in
 * each place. Screens made by the interface are read through its global pointers on every call,
 * since these can be null.
 */
#include "gui/frontend/frontend_screens.h"

#include <cstring>

#include "gui/frontend/achievements_menu.h"
#include "gui/frontend/campaign_highscore.h"
#include "gui/frontend/campaign_menus.h"
#include "gui/frontend/create_server.h"
#include "gui/frontend/credits_screen.h"
#include "gui/frontend/freeplay_highscore.h"
#include "gui/frontend/freeplay_menus.h"
#include "gui/frontend/freeplay_results.h"
#include "gui/frontend/fullscreen_video.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/lobby_finish.h"
#include "gui/frontend/lobby_screen.h"
#include "gui/frontend/loadsave_menu.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/matchmaking.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/mods_menu.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/voice_calibration.h"

namespace FrontEnd {

namespace {

// The static screens, in the Escape key's order.
struct TrvStaticScreens {
  CTrvModsMenu mods;
  CTrvAchievementsMenu achievements;
  // Opened by the campaign menus' load entry; it stands over them for the Escape key.
  CTrvLoadSaveMenu loadSave;
  CTrvCampaignMenuKalen campaignKalen;
  CTrvCampaignMenuOstrel campaignOstrel;
  // Opened by the campaign menus' highscores entry, over them.
  CTrvCampaignHighscore campaignHighscore;
  CTrvFreeplayHighscore freeplayHighscore;
  CTrvFreeplayMenu freeplay;
  CTrvFreeplayMenuKalen freeplayKalen;
  // The freeplay game's result screens (modal; Escape leaves them alone).
  CTrvFreeplayFailed freeplayFailed;
  CTrvFreeplayFinished freeplayFinished;
  CTrvFreeplayMPScore freeplayMPScore;
  CTrvMatchmaking matchmaking;
  CTrvCreateServer createServer;
  CTrvLobby lobby;
  CTrvLobbyFinish lobbyFinish;
  // This order counts, not the order of the members: campaignHighscore is declared after both
  // campaign menus but listed before them, so Escape reaches it first when it stands over one. A
  // screen left out here is missed by FindScreen, GetEscapeScreens and CloseStaticScreens.
  std::vector<CTrvMenuScreen*> List() {
    return {&mods,           &achievements,     &loadSave,        &campaignHighscore, &campaignKalen,
            &campaignOstrel, &freeplayHighscore, &freeplay,       &freeplayKalen,     &freeplayFailed,
            &freeplayFinished, &freeplayMPScore, &matchmaking,    &createServer,      &lobby,
            &lobbyFinish};
  }
};

// Built on the first call, so the screens are constructed before anyone can use them, whatever the
// order of static initialisation.
TrvStaticScreens& StaticScreens() {
  static TrvStaticScreens screens;
  return screens;
}

}  // namespace

CTrvFreeplayMenu& GetFreeplayMenu(bool kalen) {
  TrvStaticScreens& screens = StaticScreens();
  return kalen ? static_cast<CTrvFreeplayMenu&>(screens.freeplayKalen) : screens.freeplay;
}
CTrvFreeplayHighscore& GetFreeplayHighscore() { return StaticScreens().freeplayHighscore; }
CTrvFreeplayFailed& GetFreeplayFailed() { return StaticScreens().freeplayFailed; }
CTrvFreeplayFinished& GetFreeplayFinished() { return StaticScreens().freeplayFinished; }
CTrvFreeplayMPScore& GetFreeplayMPScore() { return StaticScreens().freeplayMPScore; }

CTrvBaseWindow* FindScreen(const char* name) {
  if (name == nullptr) return nullptr;
  // The answer is final even when the pointer is null; the search does not go on to the list.
  if (std::strcmp(name, CTrvMainMenu::kOptions) == 0) return TRVInterface::gOptionsMenu;
  for (CTrvMenuScreen* screen : StaticScreens().List())
    if (std::strcmp(screen->GetScreenName(), name) == 0) return screen;
  if (std::strcmp(name, CTrvMainMenu::kCredits) == 0) return &CTrvCredits::Get();
  return nullptr;
}

void OpenLobbyAsClient(const TrvJoinRequest& request) {
  CTrvLobby& lobby = StaticScreens().lobby;
  if (lobby.IsOpen()) lobby.Close();
  lobby.OpenAsClient(request);
  lobby.ShowDialog();
}

// Leaves the lobby to be shown by a later ShowLobby. Closing a lobby that is still open comes
// first, so the new request does not land in a running one.
void OpenLobbyAsHost(const TrvHostRequest& request) {
  CTrvLobby& lobby = StaticScreens().lobby;
  if (lobby.IsOpen()) lobby.Close();
  lobby.OpenAsHost(request);
}

void ShowLobby() {
  CTrvLobby& lobby = StaticScreens().lobby;
  if (!lobby.IsOpen()) lobby.ShowDialog();
}

bool IsStandIn(const UIElement* screen) {
  if (screen == nullptr) return false;
  return screen == TRVInterface::gOptionsMenu && dynamic_cast<const CTrvMenuScreen*>(screen) == nullptr;
}

CTrvMenuNotice& GetMenuNotice() {
  static CTrvMenuNotice notice;
  return notice;
}

std::vector<CTrvBaseWindow*> GetEscapeScreens() {
  using namespace TRVInterface;
  // A video over everything takes the key first: it stops the video. The microphone's
  // calibration stands over the sleeping main menu; its back leads to the options menu.
  std::vector<CTrvBaseWindow*> screens = {&CTrvFullscreenVideo::Get(), &GetVoiceCalibrationWindow(), gOptionsMenu,
                                          gGameFiles, gMainMenuInGame, gDownloadScreen, gLoadingScreen};
  for (CTrvMenuScreen* screen : StaticScreens().List()) screens.push_back(screen);
  screens.push_back(&CTrvCredits::Get());
  screens.push_back(gMainMenu);
  return screens;
}

bool OfferEscape() {
  if (GetMenuNotice().IsShowing()) return true;
  for (CTrvBaseWindow* screen : GetEscapeScreens()) {
    // The sleep test matters because some windows stay open while asleep. The video window does so
    // between videos and comes first in the list, so without the test it would take every press.
    if (screen == nullptr || !screen->IsOpen() || screen->IsSleeping()) continue;
    if (auto* menu = dynamic_cast<CTrvMenuScreen*>(screen))
      menu->Back();
    else
      screen->HideDialog();
    // One press moves one screen back at most; those beneath wait for the next press.
    return true;
  }
  return false;
}

void CloseStaticScreens() {
  CTrvMenuNotice& notice = GetMenuNotice();
  if (notice.IsOpen()) notice.Close();
  CTrvFullscreenVideo& video = CTrvFullscreenVideo::Get();
  // Being open is enough here, asleep or not, so the video window left sleeping by its last video
  // is closed too.
  if (video.IsOpen()) video.Close();
  for (CTrvMenuScreen* screen : StaticScreens().List())
    if (screen->IsOpen()) screen->Close();
  CTrvCredits& credits = CTrvCredits::Get();
  if (credits.IsOpen()) credits.Close();
  CloseHighscoreDialogs();
}

}  // namespace FrontEnd

// Defined here because StaticScreens has internal linkage and cannot be reached from another
// source file.
CTrvCampaignHighscore& CTrvCampaignHighscore::Get() { return FrontEnd::StaticScreens().campaignHighscore; }
