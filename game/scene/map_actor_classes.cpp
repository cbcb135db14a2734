#include "game/scene/map_actor_classes.h"

#include "game/actors/ambient_polygon.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/decal.h"
#include "game/actors/detail_polygon.h"
#include "game/actors/force_field.h"
#include "game/actors/force_volume.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/start_entry_point.h"
#include "game/actors/stopping_point.h"
#include "game/actors/street.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"

void RegisterMapActorClasses() {
  EDecal::RegisterClass();
  DetailPolygon::RegisterClass();
  EPath::RegisterClass();
  AmbientPolygon::RegisterClass();
  EFireObject::RegisterClass();
  WaitingPoint::RegisterClass();
  // Spawn points and stopping points (bus stops, taxi stands, car halts).
  SpawnPoint::RegisterClass();
  StoppingPoint::RegisterClass();
  ForceField::RegisterClass();
  ForceVolume::RegisterClass();
  // Zones: terrain areas, mission triggers and streets.
  VirtualObject::RegisterClass();
  Trigger::RegisterClass();
  Street::RegisterClass();
  // Lakes, seas and rivers.
  Liquid::RegisterClass();
  // Map logic: start entry points and bridge install points.
  StartEntryPoint::RegisterClass();
  BridgeInstallPoint::RegisterClass();
  // The game objects that maps, savegames and prototypes make.
  EObject::RegisterClass();
  EHouse::RegisterClass();
  EOpenHouse::RegisterClass();
  // Persons, with the console command "cheat_run".
  EPerson::RegisterClass();
  // Vehicles.
  EVehicle::RegisterClass();
}
