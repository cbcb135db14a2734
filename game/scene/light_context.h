// What the lights read of the scene and the application: the scene lighting and the batcher,
// the scene clock, the session, the camera and the view, the running time, the depth
// read-back and the scene's list of lights. The scene fills one context and installs it; the
// lights read the installed one. Without a context, lights have no batcher, no camera and
// no view, and count the time as noon.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/render/culling.h"

class Actor;
class ELight;
class ESceneLighting;
class LightBatcher;

struct LightContext {
  ESceneLighting* lighting = nullptr;
  LightBatcher* batcher = nullptr;

  // The scene clock.
  int32_t hour = 12;
  int32_t minute = 0;
  int32_t second = 0;

  // A game session exists (an editor without a running game has none), and its tick length in
  // seconds (0: the session has none and 1 / zq_tickspersecond applies).
  bool gameSession = false;
  float sessionTickLength = 0.0f;
  // The editor exists.
  bool editor = false;
  // In the editor, the view asks the lights to face the editor camera's position instead.
  bool useEditorCamera = false;
  eng::Vec3 editorCameraPosition;

  // The main camera.
  eng::Vec3 cameraPosition;
  eng::Mat3 cameraRotation;
  // The main render context's view; without one every sphere counts as seen.
  bool hasView = false;
  eng::CullingVolume view;

  // The application's running time in seconds.
  double runningTime = 0.0;

  // The depth read-back service: whether the world point is hidden for that light. Empty: the
  // service is absent and nothing is occluded.
  std::function<bool(const ELight&, const eng::Vec3&)> isOccluded;
  // The scene's actor of that identifier, or null.
  std::function<Actor*(int32_t)> findActor;

  // The scene's list of lights whose coronas its own screen test may hide.
  std::vector<ELight*> listedLights;

  // Seconds per game tick as the lights count them.
  float GetTickLength() const;
  // Whether the sphere is seen by the view.
  bool IsSphereSeen(const eng::Vec3& center, float radius) const {
    return !hasView || !view.IsSphereOutside(center, radius);
  }
  // Whether it is day: strictly after `off` and strictly before `on` (hour, minute, second).
  bool IsDay(const int32_t off[3], const int32_t on[3]) const;
  // Removes the light from `listedLights`; true when it was there.
  bool Unlist(const ELight* light);
};

// The installed context, or null.
LightContext* GetLightContext();
void SetLightContext(LightContext* context);

// The lighting detail 1 to 5 from "start_lightingdetail": any other value is replaced by 3 and
// 3 is stored; 3 when the variable does not exist.
int GetLightingDetail();
