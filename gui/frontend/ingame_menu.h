// CTrvMainMenuInGame: the menu over a running mission, opened by the Escape key and the
// navigator's menu button: back to the game, save, load, restart the mission, leave to the main
// menu, quit; in the tutorial mission only its three buttons (continue, skip, cancel). While it
// is open a single-player game is paused with its sounds, the music player's slots wait behind
// the menu's own looping music, and the GUI's button filter (the tutorial's) is off; closing
// brings them back, the game only when the player's own pause page is not up.
//
// Each frame it enables its buttons by the session: in multiplayer only "back2game" and "quit"
// are usable (the game runs on); in single player "back2game" only while the mission still runs,
// and "restart" only while the campaign has a mission of the running mission's number (a
// freeplay game has none, and reloading nothing would leave the menu asleep over the game).
// Leaving, restarting and quitting ask first through the notice dialog. One instance for the run
// (the interface's start-up makes it). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/frontend/menu_screen.h"

class UIGeneralButton;

class CTrvMainMenuInGame final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/mainmenuingame.xml";
  static constexpr const char* kScreenName = "CTrvMainMenuInGame";
  static constexpr const char16_t* kMusicFile = u"base:Audio/Soundtracks/01_maintheme.ogg";
  // The mission number of the tutorial.
  static constexpr int32_t kTutorialMission = 20;
  // The campaign mission a skipped tutorial leads to.
  static constexpr int32_t kFirstCampaignMission = 1;
  // The menu's buttons and the tutorial's three.
  static constexpr const char* kMenuButtons[6] = {"savegames", "loadgames", "menu", "back2game", "restart", "quit"};
  static constexpr const char* kTutorialButtons[3] = {"tut_cancel", "tut_continue", "tut_skip"};
  static constexpr const char* kQuitQuestion = "ID_REALLY_QUIT";
  static constexpr const char* kLeaveQuestion = "ID_QUIT_MISSION";
  static constexpr const char* kRestartQuestion = "ID_RESTART_MISSION";

  CTrvMainMenuInGame() : CTrvMenuScreen(kScreenName, kLayoutFile) {}

  // The in-game menu of the running program (null while the interface has none of this class).
  static CTrvMainMenuInGame* Get();

  // Opens over the game unless a result or highscore screen is up: cursor, music, button filter
  // off, the supervisor's video paused, a single-player game paused, the tutorial's buttons in
  // the tutorial mission.
  void ShowDialog() override;
  // Undoes the opening (the game resumes unless the pause page is up) and closes.
  void Close() override;
  // Escape: back to a running mission, else the quit question.
  void Back() override;
  // The buttons by the session kind and the mission's state.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // The quit question ("tut_cancel" in the tutorial, else "quit", waits for it); nothing while
  // the notice is open.
  void AskQuit();
  // Leaves the mission: music and scene sounds stopped, the HUD hidden, the mission ended and
  // the scene emptied to the default map.
  static void LeaveMission();

  bool WasButtonFilterOn() const { return mFilterWasOn; }
  // A bound button by its name (null while closed or for another name).
  UIGeneralButton* Button(const char* name) const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  void OnClick(const UIElement* sender);
  void OnNoticeAnswer(const std::string& button, bool confirmed);
  void SetEnabled(const char* name, bool enabled);
  void UpdateButtons();
  static bool IsSubScreen(const UIElement* sender);

  static constexpr int kButtonCount = 9;
  UIGeneralButton* mButtons[kButtonCount] = {};
  bool mFilterWasOn = false;
  // The closing leads to the game files screen: the picture taken at the opening stays.
  bool mKeepCapture = false;
};
