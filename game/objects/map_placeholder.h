// Placeholders of a map: unhurt persons, whole vehicles and enterable houses that a map stores
// with the Hidden object flag (OF_HIDDEN), which an event brings out later (a hurt person is a buried one, who
// lies hidden until a rescue dog finds him). A placeholder draws none of the game's random numbers while the
// map is read and enters the game hidden and parked, so that a map with placeholders plays as
// one without them. Main thread only.
#pragma once

class EGenericObject;

// Whether the object is a placeholder of its map.
bool IsMapPlaceholder(const EGenericObject& object);
// A placeholder enters the game as hidden as one the game hid: parked off the map and out of the
// route finder, so that it stands in nobody's way, no search of the map finds it and it does not
// act. Nothing for any other object.
void EnterGameHidden(EGenericObject& object);
