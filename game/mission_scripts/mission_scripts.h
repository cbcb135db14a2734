// The mission scripts' creators: registers the mission class of each campaign number that has one
// with the mission factory (0 the sandbox, 1 the first campaign mission), so that the "mission"
// command and the campaign start them, and the freeplay controller's creator. The program calls
// it once when it makes the game session; calling it again changes nothing.
#pragma once

void RegisterMissionScripts();
