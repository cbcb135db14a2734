// What starting, loading and ending a game asks of the front end (main menu, loading screen,
// lobby, mouse cursor, input devices), of the in-game HUD, and of the services above the session
// (freeplay controller set-up, campaign entries, mod reload). A do-nothing default is installed
// from the start; the application installs its own and tests install fakes. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class Actor;
class EMission;

class SessionFrontEnd {
 public:
  virtual ~SessionFrontEnd() = default;
  // --- Menus and loading screen ---
  virtual bool IsMainMenuShown() const { return false; }
  virtual void ShowMainMenu() {}
  virtual void HideMainMenu() {}
  // The credits screen opens over the main menu (the end of a campaign).
  virtual void ShowCredits() {}
  // The loading screen set up for the map variant and start kind, with its text (null: none).
  virtual void SetupLoadingScreen(int32_t mapVariant, int32_t startKind, const char* textId) {
    (void)mapVariant;
    (void)startKind;
    (void)textId;
  }
  virtual void ShowLoadingScreen(const char* textId) { (void)textId; }
  virtual void SetLoadingText(const char* textId) { (void)textId; }
  virtual void ResetLoadingProgress() {}
  // The map and savegame readers' progress from 0 to 1 (drawn at once while the page shows).
  virtual void SetLoadingProgress(float fraction) { (void)fraction; }
  // The loading screen ends (single player: the game is ready).
  virtual void FinishLoadingScreen() {}
  // The game begins from the loading screen at once (a client when the host starts the match).
  virtual void BeginFromLoadingScreen() {}
  virtual bool IsLoadingScreenShown() const { return false; }
  virtual void HideLoadingScreen() {}
  // The multiplayer lobby and the dialog over it close when open.
  virtual void CloseLobby() {}
  // --- Mouse and input ---
  virtual void ShowMouseCursor(bool shown) { (void)shown; }
  virtual void SetMouseCursor(const char* url) { (void)url; }
  // The cursor goes to the screen's centre unless the interface uses the system cursor.
  virtual void CenterMouseCursor() {}
  virtual void ClearInputDevices() {}
  virtual void ResetInputDevices() {}
  // --- In-game HUD ---
  virtual void ShowHud() {}
  virtual void HideHud() {}
  // Restores the HUD from a cut-scene hide, then hides it.
  virtual void RestoreAndHideHud() {}
  // Campaign set-up (a campaign map) or freeplay set-up with the tips text.
  virtual void SetupHud(bool campaign, const char* tipsTextId) {
    (void)campaign;
    (void)tipsTextId;
  }
  virtual void SetVehicleListsShown(bool shown) { (void)shown; }
  // The HUD for the next game: radar, command panel, ticker, objectives, chat, vehicle browser,
  // the button filter, the navigator, the game-speed window, the supervisor and the pause page.
  virtual void ClearHudForNextGame() {}
  virtual void ClearUnitInfo() {}
  // The running mission's money changed: the windows that show prices or the budget refresh.
  virtual void RefreshMoney() {}
  virtual void SetTransEvacMode(bool on) { (void)on; }
  virtual void SetMissionTitle(const BLWString& title, const BLWString& tips) {
    (void)title;
    (void)tips;
  }
  // The radar's map image, its markers and the map window's three lists of icon points.
  virtual void SetRadarMapImage(const BLWString& url) { (void)url; }
  virtual void AddRadarMarker(Actor* actor) { (void)actor; }
  virtual void SetMapIconPoints() {}
  virtual void StopSceneSounds() {}
  virtual void ReleaseParticleEffects() {}
  // --- Services above the session ---
  // The freeplay controller's set-up for the start kind, map name and variant.
  virtual void SetupFreeplay(EMission* controller, int32_t startKind, const BLWString& mapName, int32_t variant) {
    (void)controller;
    (void)startKind;
    (void)mapName;
    (void)variant;
  }
  // The campaign's entry for the number: its name and transport-and-evacuation flag.
  virtual bool FindCampaignEntry(int32_t number, BLWString& name, bool& transEvac) const {
    (void)number;
    (void)name;
    (void)transEvac;
    return false;
  }
  // Starts the campaign entry (or opens the transport-and-evacuation menu for it).
  virtual void StartCampaignEntry(int32_t number, bool transEvac) {
    (void)number;
    (void)transEvac;
  }
  // The campaign progress's current mission becomes none.
  virtual void ClearCurrentCampaignMission() {}
  // After a mod switch: catalogues, portraits, music tracks, campaign, awards, string tables and
  // key bindings load again.
  virtual void ReloadAfterModChange() {}
  virtual void DeactivateEditorDesktop() {}
  // --- Campaign progress windows ---
  // The derrick page: shown counting towards the percentage, or slid closed.
  virtual void ShowDerrickProgress(int32_t percent) { (void)percent; }
  virtual void CloseDerrickPage() {}
  // The current and the extended edition's progress windows open for the stage.
  virtual void ShowKalenProgress(int32_t stage) { (void)stage; }
  virtual void ShowOstrelProgress(int32_t stage) { (void)stage; }
  // The unit help text window opens on the vehicle prototype of the file.
  virtual void ShowPrototypeHelp(const char* prototypeFile) { (void)prototypeFile; }
  // The current edition's end screen opens and runs its phases.
  virtual void ShowCampaignEndScreen() {}
};

// The installed front end (null restores the do-nothing default).
void SetSessionFrontEnd(SessionFrontEnd* frontEnd);
SessionFrontEnd& GetSessionFrontEnd();
