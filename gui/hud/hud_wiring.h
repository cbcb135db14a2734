// The HUD's place in the running program: its element types join the GUI framework's start,
// its windows are made with the GUI service and destroyed before the framework ends, and the
// game session's start and end show, reset and hide it through the session's front end.
// Installed by the program before the GUI framework's own hooks (ui/wiring.h), so that the
// framework is initialised before the HUD's types register and ends after its windows go.
#pragma once

struct AppHooks;

void InstallHudHooks(AppHooks& hooks);
