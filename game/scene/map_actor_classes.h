// The actor classes a map holds, entered in the scene's class table in one place: the program
// and the map tool register the same classes.
#pragma once

// Registers every map actor class (decals, detail and ambient polygons, paths, fire objects,
// waiting points, force fields and volumes, virtual objects, triggers, streets) and the game
// objects that maps and prototypes make (plain objects, houses, enterable houses).
void RegisterMapActorClasses();
