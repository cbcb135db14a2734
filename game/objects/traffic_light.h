// Traffic lights: what the scene's update and the tests need beside EGenericObject's own
// operations (see generic_object.h, traffic_light.cpp).
#pragma once

#include <cstdint>

class EGenericObject;
class EScene;

// The three numbers of a traffic light's name "traffic_<group>_<phase>_<seconds>" (letter case
// ignored); false for any other name.
struct TrafficLightName {
  int32_t group = 0;
  int32_t phase = 0;
  int32_t duration = 0;
};
bool ParseTrafficLightName(const char* name, TrafficLightName& out);

// Whether the traffic light blinks yellow (its crossing failed, or a light of no group).
bool IsTrafficLightBlinking(const EGenericObject& light);

// One step of the scene's traffic-light groups: in each group the member of the active phase
// runs its cycle, or, while that member blinks, every member does.
void UpdateTrafficLightGroups(EScene& scene);

// After a map is read in a game: every plain object of the scene sets itself up as a traffic
// light from its name (the others are left alone).
void SetupTrafficLights(EScene& scene);

// The same for a map shown without a running game (opened to be looked at, no mission): its
// lights are set up as the map starts and their crossings cycle on the ticks the shown map runs
// (the caller has installed the shown map's tick clock as the session). The editor calls neither.
void SetupShownMapTrafficLights(EScene& scene);
void UpdateShownMapTrafficLights(EScene& scene);
