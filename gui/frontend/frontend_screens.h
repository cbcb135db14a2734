// The front end's screens, each one instance for the whole run. The screens held by pointer are
// made by the interface's start-up (TRVInterface::CreateMenus: the video background opened at
// the root and put to sleep, then the loading, download, main, in-game and options screens;
// without a main menu the start-up fails with "Unable to initialize Main Menu") and ended by
// its shut-down; the static screens (the notice) exist from before the start-up to the
// program's exit, and the shut-down only closes them. Screens whose classes are not built stand
// as the interface's closed empty dialogs. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CTrvBaseWindow;
class CTrvMenuNotice;
class UIElement;
struct TrvJoinRequest;
struct TrvHostRequest;

namespace FrontEnd {

// The shared notice dialog.
CTrvMenuNotice& GetMenuNotice();

// The screen of the class name that the main menu leads to: the options menu, the mods and
// achievements menus, the credits, the campaign menus and the campaign highscore screen, the
// freeplay menus and screens, the matchmaking and create-server screens and the lobby. Null for
// other names and while the screen does not exist.
CTrvBaseWindow* FindScreen(const char* name);
// Whether the screen is such a stand-in (it has no code of its own).
bool IsStandIn(const UIElement* screen);

// The multiplayer lobby: a join opens it with the join's request; the create-server screen
// hands it the game to host, then shows it.
inline constexpr const char* kCreateServer = "CTrvCreateServer";
inline constexpr const char* kLobby = "CTrvLobby";
void OpenLobbyAsClient(const TrvJoinRequest& request);
void OpenLobbyAsHost(const TrvHostRequest& request);
void ShowLobby();

// The screens that the Escape key asks, in their order: the full-screen video and the
// microphone's calibration, the pointer-held screens that stand over others (options, the game
// files screen, the in-game menu, download, loading), the mods and achievements menus, the main
// menu's stand-in sub-screens, the credits, the main menu last. Null entries are screens that do
// not exist now.
std::vector<CTrvBaseWindow*> GetEscapeScreens();

// The Escape key: while the notice shows, it takes the key and nothing happens; else the first
// open and awake screen of GetEscapeScreens goes back (its Back; a screen whose class is not
// built is closed). False when no screen is open.
bool OfferEscape();

// Closes the static screens that are still open (the interface's shut-down).
void CloseStaticScreens();

}  // namespace FrontEnd
