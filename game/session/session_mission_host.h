// The game session's mission host (game/missions/mission_host.h): installed while the session
// exists, so that the running mission reaches the session, the sound registry and the map.
#pragma once

// Installs the session's host, or puts the default back when it is the one installed.
void InstallSessionMissionHost(bool install);
