// The supervisor joined to the game session: the session's ESupervisorHost (the running mission
// and its cut-scene controller, the pause, hosting and the supervisor video event for the
// peers, the sound front end and registry for the voices, the HUD's supervisor window, ticker
// and replay through SessionHost). Installed while the session exists. Main thread only.
#pragma once

// Installs the session's supervisor host, or puts the default back when it is the one installed.
void InstallSessionSupervisorHost(bool install);
