// Whether a game runs for the map actors: a game session exists, or the program runs outside
// the editor (a map opened with -game plays before the session exists). The editor's displays
// (gizmos, force field spheres) are built only while this is false. Defined with the scene's
// interfaces (scene_seams.cpp).
#pragma once

bool IsGameRunning();
