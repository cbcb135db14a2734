// The game session joined to the program: the application's side of the session (its timer and
// tick count, the screen, text drawing, the engine's time scale, the main camera, the selection's
// aim) and the hooks that make and delete the session and tell the shell whether a game is
// played.
#pragma once

#include <string>
#include <vector>

struct AppHooks;
class BLArchive;
class BLWString;
class SessionHost;

// Fills the game-session service and the game's exists question.
void WireGameSession(AppHooks& hooks);
// The application's side of the session, which the game-session service installs.
SessionHost& GetAppSessionHost();
// What the application's session and key hosts hand to the in-game HUD while it exists: the
// refresh of the game speed window after a change of the speed, and the pause key's pause with
// the pause page. Null entries keep the hosts' own answers (nothing, and a plain pause).
struct AppSessionHud {
  void (*refreshGameSpeed)() = nullptr;
  void (*pauseWithPausePage)() = nullptr;
  // The objectives window: whether it exists and is open, its open and close key, and the chat
  // key's opening of its chat input.
  bool (*hasObjectivesWindow)() = nullptr;
  void (*toggleObjectivesWindow)() = nullptr;
  void (*openChat)() = nullptr;
  // The savegame records of the HUD windows (SessionSaveHost::WriteHudWindow's slots); null
  // keeps the session's own answers (empty records written, stored ones read past).
  bool (*writeHudWindow)(int window, BLArchive& archive) = nullptr;
  bool (*readHudWindow)(int window, BLArchive& archive) = nullptr;
  // The multiplayer award notice for the local player.
  void (*openAwardWindow)() = nullptr;
  // The chat window's line from a sender (empty: the game's own note).
  void (*showChatLine)(const BLWString& sender, const BLWString& text) = nullptr;
  // The message ticker shows an already worded text (the session's notes, a failed autosave).
  void (*showTickerText)(const BLWString& text) = nullptr;
  // The department keys: the order menu's page of a department (0 fire, 1 police, 2 ambulance,
  // 3 technical relief) opens or closes, whether one of its pages is open, and whether the
  // transport and evacuation menu has the HUD.
  void (*openOrderMenu)(int page) = nullptr;
  bool (*isVehicleBrowserOpen)() = nullptr;
  bool (*isTransEvacMode)() = nullptr;
};
void SetAppSessionHud(const AppSessionHud& hud);
// The Escape key's offer to the open front-end screens (true: a screen took it); the front end
// installs it. Null: no screen takes the key.
using AppEscapeHandler = bool (*)();
void SetAppEscapeHandler(AppEscapeHandler handler);
// The Escape key's opening of the in-game menu in a mission (or its closing when it is open);
// the front end installs it. Null: nothing opens.
using AppIngameMenuToggle = void (*)();
void SetAppIngameMenuToggle(AppIngameMenuToggle toggle);
// The result screen of a campaign mission that ended (1 won, 2 lost); the front end installs
// it. Null: the end is only written to the log.
using AppMissionResultHandler = void (*)(int result);
void SetAppMissionResultHandler(AppMissionResultHandler handler);
// The Escape key's opening of a freeplay game's quit dialog (or its closing when it is open); the
// front end installs it. Null: nothing opens.
using AppFreeplayQuitToggle = void (*)();
void SetAppFreeplayQuitToggle(AppFreeplayQuitToggle toggle);
// The start keys on the loading page: the game begins when its start buttons are on (true: it
// began); the front end installs it. Null: the keys begin nothing.
using AppBriefingStart = bool (*)();
void SetAppBriefingStart(AppBriefingStart start);
// --- Sandbox mission ---
// ZUN_PLAY_SCRIPT (tests only): the scripted mission player's frame, first once the map named at
// start is loaded, then after every frame of the game session. When the script has ended it
// prints the transcript and the failing line and ends the program, 0 when every expectation held,
// else 1. Nothing without the variable.
void StepAppMissionPlayer();
// The program stops (its frame limit, a quit) while ZUN_PLAY_SCRIPT names a play that has not
// ended: prints the transcript so far and "PLAY FAILED" with the step it stopped at, or that the
// play never began because no map was loaded, and ends the program with 1. Nothing without the
// variable.
void EndUnfinishedAppMissionPlay();
// The GUI's press of an open window's button for the player's "click" step (false with `why`
// when it cannot be pressed); the GUI framework installs it at its start. Null: the step fails.
using AppPlayerClick = bool (*)(const char* window, const char* button, std::string& why);
void SetAppPlayerClick(AppPlayerClick click);
// A named value of the HUD for the player's "gui" condition (false with `why` for a name it does
// not know); the HUD installs it. Null: the condition fails.
using AppPlayerValue = bool (*)(const char* name, double& value, std::string& why);
void SetAppPlayerValue(AppPlayerValue value);
// The window point (pixels) of a named HUD element's centre for the player's mouse steps (false
// with `why` when it is not shown); the HUD installs it. Null: a step at a HUD element fails.
using AppPlayerLocate = bool (*)(const std::vector<std::string>& name, float& x, float& y, std::string& why);
void SetAppPlayerLocate(AppPlayerLocate locate);
