// The scene's part of a switch of modification (the mod manager's reloads of the prototypes and
// the fire materials): the data is read anew and everything of the one scene that points at it
// finds it again by name, so that nothing keeps pointing at destroyed data and the scene uses
// the new data from then on.
//
// Main thread only.
#pragma once

class EScene;

// The prototype manager scans its folders again and every holder of a prototype in the scene
// finds its prototype again by file name (RebindScenePrototypes). The prototypes read before are
// destroyed once the scene's objects are gone (the scene's Clear), or at once without objects.
void ReloadScenePrototypes();
// Each holder of a prototype in the scene looks it up again by file name: the game objects
// (with the animation entry they play, by name), the spawn points' lists, and the prototypes and
// part objects that vehicle function modules keep. A prototype no longer found leaves an object
// without one (its name kept as the missing prototype's) and drops a spawn point's entry.
void RebindScenePrototypes(EScene& scene);
// The scene reads its materials from the url and every fire object of the scene finds its
// material again by name.
void ReloadSceneMaterials(const char16_t* url);
