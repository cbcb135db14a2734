// The in-game HUD's answers to the mission scripts' HUD and tutorial functions
// (game/session/script_hud.h), over the HUD's window globals: the radar, navigator, info bar and
// command panel shown, hidden and faded in, the vehicle browsers and their lock (the department
// keys), the button filter, the pointer, the tutorial's instruction box. Windows the HUD has not
// built yet keep the session's do-nothing answers. Main thread only.
#pragma once

// Installs the answers when the HUD is created (true) and restores the defaults when it goes.
void InstallScriptHud(bool install);
