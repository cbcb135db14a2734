// The game session's mission host (game/missions/mission_host.h): installed while the session
// exists, so that the running mission reaches the session, the sound registry and the map.
#pragma once

// Installs the session's host, or puts the default back when it is the one installed.
void InstallSessionMissionHost(bool install);

class EMission;
class EScene;

// The base trigger report over the scene's trigger registry: every enabled trigger collects the
// kinds its filter bits name and reports each accepted object to the mission's OnTrigger (the
// decision is mission_triggers::Matches). Triggers and objects are looked up again by identifier,
// so a hook that changes the scene leaves no dangling entry.
void ReportSceneTriggers(EScene& scene, EMission& mission);
