// The game's router world: the route finder's questions answered from the running scene. Actors
// are found by identifier in the scene (`EScene::Get()`); game objects answer from their fields and
// prototypes (physics geoms, "RouterCollisions", model children, container volume, terrain classes
// by burn state), enterable houses from their walls, doors and children, virtual objects and
// streets from their polygons and classes, and the session and the running mission from the
// scene's game session. An identifier the scene does not know answers as the do-nothing world does.
//
// Persons answer their role, link, drowning, diver role, open house and companion; vehicles their
// function type, module number and whether they are a helicopter in the air.
//
// The application installs one while its scene lives (`SetRouterWorld`). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "game/routefinder/router_world.h"

class EGenericObject;
class PhysicsObject;
class Prototype;

// The geoms of a physics object that the route finder counts, each placed in the model by the
// physics object's model offset, and the pairs "RouterCollisions" switches off.
void AppendRouterGeoms(const PhysicsObject& physics, std::vector<RouterGeom>& geoms, std::vector<int32_t>& off);

// What the collision environment builds a game object's shapes from: the prototype's geoms, the
// model children that bring collision boxes (for an enterable house every model child with
// physics geometry, with or without "WithCollisionBox"), an enterable house's walls and doors,
// the model bounds of the object's entity and the container volume.
RouterPhysicsFacts BuildRouterPhysicsFacts(const EGenericObject& object);

class GameRouterWorld final : public RouterWorld {
 public:
  bool GameExists() const override;
  bool EditorExists() const override;
  uint32_t GetTickCount() const override;

  uint32_t GetActorKind(int32_t id) const override;
  BLString GetActorName(int32_t id) const override;
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override;
  int GetTerrainColumn(int32_t id) const override;
  int GetModelStage(int32_t id) const override;
  const TerrainClass* GetPrototypeTerrainClass(int32_t id, int stage) const override;
  const TerrainClass* FindTerrainClass(const char* name) const override;
  bool IsUnderPhysics(int32_t id) const override;
  bool IsAtRest(int32_t id) const override;
  float GetGroundHeight(const eng::Vec3& point) const override;
  float GetTerrainHeight(float x, float y) const override;
  void PlaceOnGround(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override;
  RouterObjectFacts GetObjectFacts(int32_t id) const override;
  int32_t FindObjectBelow(const eng::Vec3& point, bool far) const override;

  RouterPersonFacts GetPersonFacts(int32_t id) const override;
  RouterVehicleFacts GetVehicleFacts(int32_t id) const override;
  RouterAreaFacts GetAreaFacts(int32_t id) const override;
  RouterStreetFacts GetStreetFacts(int32_t id) const override;
  void GetStreetIds(std::vector<int32_t>& out) const override;

  RouterPhysicsFacts GetPhysicsFacts(int32_t id) const override;
  bool IsInWaterArea(const eng::Vec3& point) const override;
  bool GetMissionSideFlag() const override;
  float GetRadius2D(int32_t id) const override;
  float GetBoundsHeight(int32_t id) const override;
  std::span<const eng::Vec3> GetMapBoundary() const override;

 private:
  // The facts hand out spans: their points live here, one list per actor (a list keeps its
  // storage while its length stays), until the actor is asked again.
  mutable std::map<int32_t, std::vector<eng::Vec3>> mPoints;
  mutable std::map<int32_t, std::vector<float>> mLaneOffsets;
  mutable std::vector<eng::Vec3> mBoundary;
};
