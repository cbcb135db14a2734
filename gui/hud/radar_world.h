// What the radar reads from the running game and asks of it, behind one interface: the game's
// state and clock, plain facts about the scene's vehicles, persons and objects for the icon
// refresh, the camera, the cursor and the keys, the order, the camera moves, the network events
// and the ping sound. The default reads the session and the scene (radar_world.cpp); tests and
// the benchmark install their own. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace TRVInterface {

// A vehicle of the scene as the radar's kind rules see it.
struct RadarVehicleFacts {
  float x = 0.0f, y = 0.0f;
  int type = 0;               // the vehicle type number
  bool hidden = false;
  bool wrecked = false;
  bool eventDamaged = false;  // marked as damaged by a freeplay event
  bool burning = false;
  bool civil = false;
  bool otherPlayer = false;   // owned by another player than the local one
};

// A person of the scene as the radar's kind rules see it.
struct RadarPersonFacts {
  float x = 0.0f, y = 0.0f;
  int roleType = 0;         // 1 civilian, 2 squad, 3 gangster, 4 drowning, 5 animal
  int behaviour = 0;        // the role's behaviour (a squad member's department)
  int injury = 0;           // above 0: injured
  bool visible = true;
  bool radarCasualty = false;  // the running mission declares the person a casualty
  bool contaminated = false;
  bool drowning = false;
  bool hidden = false;         // the person itself is hidden
  bool hiddenFlag = false;     // the object flag "Hidden"
  bool topFlag = false;        // the flags word's top bit
  bool held = false;           // held by another object
  bool rescueDog = false;
  bool zombie = false;
  bool escapeMarker = false;
  bool otherPlayer = false;
  // A gangster held by a visible civil vehicle is drawn at the vehicle.
  bool inVisibleCivilVehicle = false;
  float vehicleX = 0.0f, vehicleY = 0.0f;
};

// An object of the scene's object array as the radar sees it.
struct RadarObjectFacts {
  float x = 0.0f, y = 0.0f;
  int objectType = 0;
  bool visible = true;
  bool burning = false;
  bool borderMarker = false;
  bool trapsInjured = false;
  bool usable = false;
  bool useLink = false;
  bool pullable = false;
  bool recoverable = false;
  bool bulldozable = false;
};

class RadarWorld {
 public:
  virtual ~RadarWorld() = default;

  // --- the game ---
  virtual double Now() const;
  // A game with a running mission exists.
  virtual bool IsMissionRunning() const;
  // A freeplay game runs (its campaign kind included).
  virtual bool IsFreeplayRunning() const;
  virtual bool IsMultiplayer() const;
  virtual int GetSessionKind() const;
  virtual int GetLocalPlayer() const;
  virtual int32_t GetMissionCounter(const char* name) const;

  // --- the refresh's facts (the vectors are cleared first) ---
  virtual void CollectVehicles(std::vector<RadarVehicleFacts>& out);
  virtual void CollectPersons(std::vector<RadarPersonFacts>& out);
  // The scene's object array: at most kMaxObjects, ending at the first empty entry.
  virtual void CollectObjects(std::vector<RadarObjectFacts>& out);
  // The positions of the objects the freeplay controller lists for its running events.
  virtual void CollectEventObjects(std::vector<eng::Vec3>& out);
  // The positions of the crossing objects the freeplay controller's railway lines hold
  // (EFreeplay::CollectRailwayObjects), in its order.
  virtual void CollectRailwayObjects(std::vector<eng::Vec3>& out);
  // The type of the first selected object when it is a vehicle, else 0.
  virtual int GetFirstSelectedVehicleType() const;
  // The enabled waiting points of the kind.
  virtual void CollectWaitingPoints(int kind, std::vector<eng::Vec3>& out);

  // --- camera, cursor and keys ---
  // The game camera's look-at point and its heading in degrees; false without a camera.
  virtual bool GetCameraView(eng::Vec3& lookAt, float& headingDegrees) const;
  virtual bool IsInCameraArea(float x, float y) const;
  // Moves the point onto the nearest point of the camera area's border; false when the scene
  // has no camera area.
  virtual bool ClampToCameraArea(float& x, float& y) const;
  // The camera looks at the point from its current height; the session's camera update runs
  // at once.
  virtual void MoveCameraTo(float x, float y);
  virtual bool GetCameraPose(eng::Vec3& position, eng::Vec3& lookAt) const;
  // Clears the scene's queued camera moves and queues one of a second to the pose.
  virtual void QueueCameraMove(const eng::Vec3& position, const eng::Vec3& lookAt);
  // The mouse cursor in the GUI's 1024 x 768 space; false without one.
  virtual bool GetCursor(float& x, float& y) const;
  virtual bool IsCtrlDown() const;

  // --- what the radar asks ---
  // The ground height under the point (probed from 32000) and the session's order there.
  virtual void OrderTo(float x, float y);
  virtual void QueueReportPing(float x, float y);
  virtual void QueueAddPing(int player, float x, float y);
  virtual void PlayPingSound();

  static constexpr int kMaxObjects = 16384;
  static constexpr float kGroundProbeHeight = 32000.0f;
};

// The objects of the freeplay controller's running events, as the HUD learns of them (an event
// that is solved or lost leaves the list).
void TrackRadarEventObject(int32_t eventNumber, int32_t objectId);
void UntrackRadarEventObject(int32_t eventNumber);
void ClearRadarEventObjects();
std::vector<int32_t> GetRadarEventObjects();

// The installed world (null restores the game's).
void SetRadarWorld(RadarWorld* world);
RadarWorld& GetRadarWorld();

}  // namespace TRVInterface
