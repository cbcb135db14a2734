// ERouteStep: one step of a route a game object plans before it is sent somewhere (walk or
// drive to a point, approach an object, enter or leave an enterable house, cross a bridge).
// EGenericObject::PlanAreaRoute and PlanRoute build step lists; QueueRouteSteps turns them into
// actions.
#pragma once

#include <cstdint>
#include <vector>

class Actor;

struct ERouteStep {
  enum Kind : int32_t {
    kPoint = 1,
    kObject = 2,
    kEnterHouse = 3,
    kLeaveHouse = 4,
    kCrossBridge = 5,
  };
  int32_t kind = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float w = 1.0f;  // fourth component of the point; not used
  Actor* object = nullptr;  // the target object of kinds 2 to 5 (a full pointer)
  int32_t approachType = 0;  // the approach type of kind 2
  int32_t values[3] = {0, 0, 0};  // handed unchanged to the path-finding action of kind 2
};

// A planned route: the steps in order.
using ERouteStepList = std::vector<ERouteStep>;
