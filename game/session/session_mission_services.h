// What the mission services need of the game's world, for the session's mission host: supply
// units sent in, loaded transports sent back, civil traffic held at a trigger, and the cinema
// bars of the mission's cut-scene controller drawn over the frame. Main thread only.
#pragma once

#include <cstdint>

class EGenericObject;
class EMission;
class EScene;
class EVehicle;

namespace mission_services {

// A supply unit waits hidden on the map for its dispatch: a vehicle that does not deploy by
// itself (its map flag), still hidden.
bool IsWaitingSupplyUnit(const EVehicle& vehicle);
// Clears the supply unit's queue and appends: a wait of its start delay, the show when its place
// is free, the flight (helicopters, at its own height) or drive to its own place with its own
// heading, and the arrival that tells the mission. Anything else is left alone.
void DispatchSupplyUnit(EGenericObject* object);
// The first waiting supply unit of the function type, by ascending identifier; null when none.
EVehicle* FindWaitingSupplyUnit(const EScene& scene, int32_t vehicleType);
// Sends every shown vehicle carrying someone back: kind 0 of the types 20, 22 and 24; kind 1 of
// the types 300, 15, 17 and 14 when one of the carried persons is a gangster.
void RedeployLoadedTransports(EScene& scene, int32_t kind);
// Whether redeployment takes the vehicle (the rule above).
bool TakesRedeployment(const EScene& scene, const EVehicle& vehicle, int32_t kind);
// A wait of the seconds put next in the vehicle's queue.
void HoldVehicle(EGenericObject* vehicle, float seconds);

}  // namespace mission_services
