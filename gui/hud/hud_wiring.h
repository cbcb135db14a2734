// The HUD's place in the running program: its element types join the GUI framework's start,
// its windows are made with the GUI service and destroyed before the framework ends, and the
// game session's start and end show, reset and hide it through the session's front end.
// Installed by the program before the GUI framework's own hooks (ui/wiring.h), so that the
// framework is initialised before the HUD's types register and ends after its windows go.
#pragma once

struct AppHooks;
class BLArchive;

void InstallHudHooks(AppHooks& hooks);

// The savegame records of the HUD windows, which the application's session save host hands the
// HUD while it exists: the objectives window's incident list and the message ticker are written
// and read by the windows (TRVInterface::gObjectives, gMessageTicker); a window that is not there
// writes the empty record and reads the stored one past, and the other slots hold nothing.
bool WriteHudWindowRecord(int window, BLArchive& archive);
bool ReadHudWindowRecord(int window, BLArchive& archive);
