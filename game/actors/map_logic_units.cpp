/*
 * Finds an actor's map-logic interface by dynamic cast, null when absent.
 */
#include "game/actors/map_logic_units.h"

#include "game/objects/actor.h"

MapLogicPerson* AsMapLogicPerson(Actor* actor) { return dynamic_cast<MapLogicPerson*>(actor); }
MapLogicVehicle* AsMapLogicVehicle(Actor* actor) { return dynamic_cast<MapLogicVehicle*>(actor); }
