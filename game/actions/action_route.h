// EActionRouteArgs: what a game object hands an action that it queues by class name when it
// turns a planned route into actions (EGenericObject::QueueRouteSteps) or follows a map path
// (EGenericObject::FollowPath). The class is made through the action type registry and started
// with EAction::InitRouteStep; a class without that start refuses the push.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class Actor;

struct EActionRouteArgs {
  enum Form : int32_t {
    kToPoint = 1,    // to `point`; with `withHeading` it ends facing `heading`
    kToObject = 2,   // to `object` by its approach point of `approachType`, with `values`
    kHouse = 3,      // into or out of the enterable house `object`
    kBridge = 5,     // over the bridge install point `object`
    kAlongPath = 6,  // along the map path `path`, in its travel direction when `forward`
  };
  int32_t form = kToPoint;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  bool withHeading = false;
  float heading = 0.0f;
  Actor* object = nullptr;
  int32_t approachType = 0;
  int32_t values[3] = {0, 0, 0};
  Actor* path = nullptr;
  bool forward = true;
};
