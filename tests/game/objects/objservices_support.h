// Shared pieces of the position, burning and approach tests of game objects: a running game
// with a recording mission, a route finder that answers shape offsets, a main view that answers
// from a flag, stand-in units that answer the person and vehicle questions from fields, and a
// fixture with one scene.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "game/actors/waiting_point.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/support/flat_ground.h"
#include "tests/support/recording_console.h"

namespace objservices {

// The running mission: records its burning and heat hooks in order and keeps the counters.
class Mission : public EMission {
 public:
  bool OnObjectIgnited(EGenericObject* object) override {
    Log("starts:", object);
    return true;
  }
  bool OnObjectExtinguished(EGenericObject* object) override {
    Log("stops:", object);
    return true;
  }
  void OnHeatReceived(EGenericObject* object, Actor* source, int kind) override {
    (void)source;
    Log("heat" + std::to_string(kind) + ":", object);
  }
  void AddToCounterByName(const char* name, int amount) override {
    counters[name] += amount;
    calls.push_back(std::string("counter:") + name + ":" + std::to_string(amount));
    if (printCounters) BLConsolePrintf("%s: %d", name, counters[name]);
  }
  void OnObjectDestroyed(EGenericObject* object) override {
    (void)object;
    calls.push_back("halfburned");
  }
  void OnObjectBurnedDown(EGenericObject* object) override {
    (void)object;
    calls.push_back("burneddown");
  }
  void OnObjectExploded(EGenericObject* object) override {
    (void)object;
    calls.push_back("exploded");
  }
  bool IsExplosionAllowed(EGenericObject* object) override {
    (void)object;
    return allowExplosion;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::map<std::string, int> counters;
  std::vector<std::string> calls;
  bool printCounters = false;
  bool allowExplosion = true;

 private:
  void Log(const std::string& what, const EGenericObject* object) {
    calls.push_back(what + std::to_string(object != nullptr ? object->GetId() : -1));
  }
};

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return 1; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostSession() const override { return host; }
  float GetTickLength() const override { return tickLength; }
  EMission* GetMission() const override { return mission; }

  bool exists = true;
  bool multiplayer = false;
  bool host = false;
  float tickLength = 0.05f;
  EMission* mission = nullptr;
};

// The fire objects' permissions: a mission runs and allows everything.
class FireMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class RouteFinder : public SceneRouteFinder {
 public:
  void AddObject(EGenericObject* object) override { calls.push_back("add:" + std::to_string(object->GetId())); }
  void RemoveObject(EGenericObject* object) override { calls.push_back("remove:" + std::to_string(object->GetId())); }
  bool GetNearestShapeOffset(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset) const override {
    (void)object;
    if (!hasShapes) return false;
    askedAt = point;
    offset = shapeOffset;
    return true;
  }
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)rotation;
    (void)flags;
    (void)margin;
    return position.x > collisionFromX;
  }

  std::vector<std::string> calls;
  bool hasShapes = false;
  eng::Vec3 shapeOffset;
  mutable eng::Vec3 askedAt;
  float collisionFromX = 1e30f;
};

// Flat ground at a height: every vertical trace hits it.
using FlatGround = testsupport::FlatGround;

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

// A game object of any kind that answers the person and vehicle questions from its fields.
class Unit : public EGenericObject {
 public:
  explicit Unit(uint32_t kind, Prototype* prototype = nullptr) : EGenericObject(kind, prototype) {}
  int GetRoleType() const override { return role; }
  uint32_t GetEquipment() const override { return equipment; }
  int GetInjuryState() const override { return injury; }
  EGenericObject* GetOpenHouse() const override { return house; }
  int GetVehicleTypeId() const override { return vehicleType; }
  bool IsCivil() const override { return civil; }
  void DisablePhysics() override { ++physicsOffs; }
  // A vehicle's number goes back on removal: the test's list records it.
  void ReturnVehicleNumber() override {
    if (mKind == AK_VEHICLE && returnedNumbers != nullptr) returnedNumbers->push_back(GetId());
  }

  // Places the object with a bounding sphere of the 2D radius around its position.
  void Place(const eng::Vec3& position, float radius2D) {
    mPosition = position;
    SetBounds({position.x, position.y, position.z, 1.0f}, radius2D, radius2D, 0.0f);
    SetBox(position - eng::Vec3{radius2D, radius2D, radius2D}, position + eng::Vec3{radius2D, radius2D, radius2D});
  }

  int role = 0;
  uint32_t equipment = 0;
  int injury = 0;
  EGenericObject* house = nullptr;
  int vehicleType = 0;
  bool civil = false;
  int physicsOffs = 0;
  std::vector<int32_t>* returnedNumbers = nullptr;
};

// A water zone: a virtual object with a polygon, a height and water terrain values.
class WaterZone : public Actor {
 public:
  WaterZone(float half, float bottom, float top, float height) : Actor(AK_VIRTUAL_OBJECT) {
    polygon.AddPoint(-half, -half, bottom, false);
    polygon.AddPoint(half, -half, top, false);
    polygon.AddPoint(half, half, top, false);
    polygon.AddPoint(-half, half, top, false);
    terrain.boat = 1.0f;
    terrain.height = height;
    SetBox({-half, -half, bottom}, {half, half, top + height});
  }
  const Polygon* GetPolygon() const override { return &polygon; }
  const VirtualTerrainValues* GetVirtualTerrain() const override { return &terrain; }
  Polygon polygon;
  VirtualTerrainValues terrain;
};

// Adds a water zone of the half size around the origin to the scene and marks the grid vertices
// it covers as water.
inline WaterZone* AddWaterZone(EScene& scene, float half, float bottom, float top, float height) {
  auto* zone = new WaterZone(half, bottom, top, height);
  scene.AddActor(zone, false);
  scene.mGrid.AddObject(zone);
  for (int i = SceneGrid::CellIndex(-half); i <= SceneGrid::CellIndex(half); ++i)
    for (int j = SceneGrid::CellIndex(-half); j <= SceneGrid::CellIndex(half); ++j)
      scene.mGrid.GetVertex(i, j).marks |= GV_WATER;
  return zone;
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console_);
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneRouteFinder(&routeFinder_);
    SetSceneEditor(&editor_);
    SetSceneMission(&fireMission_);
    EFireObject::RegisterClass();
    WaitingPoint::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneMission(nullptr);
    SetSceneEditor(nullptr);
    SetSceneRouteFinder(nullptr);
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
  }

  // A unit of the kind added to the scene, placed with its 2D radius.
  Unit* Add(uint32_t kind, const eng::Vec3& position = {}, float radius2D = 100.0f, Prototype* prototype = nullptr) {
    auto* unit = new Unit(kind, prototype);
    unit->Place(position, radius2D);
    auto* added = static_cast<Unit*>(scene_->AddActor(unit, false));
    // Loading the model gave the object the model's bounds: the test's sphere again.
    added->Place(position, radius2D);
    return added;
  }
  // A "Standard" fire object owned by the unit, at the unit's position.
  EFireObject* AddFire(Unit& owner, bool indoor = false) {
    auto* fire = new EFireObject(eng::Vec4{owner.mPosition.x, owner.mPosition.y, owner.mPosition.z, 1.0f}, 50.0f,
                                 100.0f, "Standard");
    scene_->AddActor(fire, true);
    fire->mOwner = &owner;
    fire->mInHouse = indoor;
    owner.mFireObjects.push_back(fire);
    return fire;
  }

  testsupport::RecordingConsole console_;
  Mission mission_;
  Session session_;
  FireMission fireMission_;
  RouteFinder routeFinder_;
  Editor editor_;
  FlatGround ground_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace objservices
