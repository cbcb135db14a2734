// The front end in the running program: InstallFrontEndHooks (called by app/main.cpp after
// InstallHudHooks) hands the start-up its intro videos (played in the full-screen video
// window, the GUI activated for them) and the question whether a video is shown, the main menu
// shown after them and the question whether a menu covers the game; the GUI service's creation
// then makes the main menu (the interface's start-up) and, after the HUD's creation, prepares
// the video window and hands out the front end's answers: the save's picture of the game the
// main menu covers, the credits screen the end of a campaign opens over the main menu, the menu
// notice for the multiplayer session's notices (the reasons a connection ended) and for
// the save's "ID_GAME_IS_SAVED" while it writes, the Escape key's offer to the open screens,
// and the closing of the static screens at the interface's shut-down. They are taken back
// before the HUD ends.
#pragma once

struct AppHooks;

void InstallFrontEndHooks(AppHooks& hooks);

namespace FrontEnd {

// Installs (or takes back) the answers above; the running program's GUI service does it.
void InstallScreenHooks(bool install);

}  // namespace FrontEnd
