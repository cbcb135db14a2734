// A scene for the route finder's tests and benchmarks, built in code: a world of actors that
// answers the route finder's questions (installed as the router world while it lives), terrain
// classes, and builders for boxes, areas, persons, vehicles and seeded box layouts.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_world.h"
#include "game/scene/terrain_class.h"

namespace routertest {

// One actor of the scene.
struct SceneActor {
  uint32_t kind = 0;
  std::string name = "unnamed";
  eng::Vec3 position;
  eng::Mat3 rotation;
  int column = 0;
  int modelStage = 1;
  bool underPhysics = false;
  bool moving = false;  // its physics body is not at rest
  const TerrainClass* stageClasses[3] = {nullptr, nullptr, nullptr};  // N, HB, FB
  RouterObjectFacts object;
  RouterPersonFacts person;
  RouterVehicleFacts vehicle;
  std::vector<eng::Vec3> areaPoints;
  float areaHeight = 0.0f;
  const TerrainClass* areaClass = nullptr;
  std::vector<float> laneOffsets;  // a street's, one per point of `areaPoints`
  int streetType = 0;
  float groundTilt = 0.0f;  // PlaceOnGround turns the pose about x by this (radians)
  RouterPhysicsFacts physics;  // what its collision shapes are built from
  float radius2D = 0.0f;
  float boundsHeight = 0.0f;
};

class RouterScene : public RouterWorld {
 public:
  RouterScene() { SetRouterWorld(this); }
  ~RouterScene() override { SetRouterWorld(nullptr); }
  RouterScene(const RouterScene&) = delete;
  RouterScene& operator=(const RouterScene&) = delete;

  // --- Building ---
  const TerrainClass* AddClass(const char* name, float value) {
    auto cls = std::make_unique<TerrainClass>();
    cls->SetName(name);
    for (int c = 0; c < TerrainClass::kColumnCount; ++c) cls->SetColumn(c, c == TC_UNUSED ? 0.0f : value);
    classes_.push_back(std::move(cls));
    return classes_.back().get();
  }
  // A class with `value` in every column but those given.
  const TerrainClass* AddClass(const char* name, float value, std::initializer_list<std::pair<int, float>> columns) {
    AddClass(name, value);
    for (const auto& [column, v] : columns) classes_.back()->SetColumn(column, v);
    return classes_.back().get();
  }
  SceneActor& Add(int32_t id, uint32_t kind, const eng::Vec3& position = {}, const eng::Mat3& rotation = {}) {
    SceneActor& actor = actors_[id];
    actor.kind = kind;
    actor.position = position;
    actor.rotation = rotation;
    return actor;
  }
  SceneActor& Actor(int32_t id) { return actors_.at(id); }
  // A box owned by the actor, centred at its position (plus the offset turned by its rotation).
  ECollisionBox MakeBox(int32_t owner, const eng::Vec3& halfExtents, const eng::Vec3& offset = {},
                        const eng::Mat3& localRotation = {}) {
    const SceneActor& a = actors_.at(owner);
    return ECollisionBox(halfExtents, a.position + a.rotation * offset, a.rotation * localRotation, offset, localRotation,
                         owner, false);
  }
  // A virtual object with that ground polygon and height.
  void AddArea(int32_t id, const std::vector<eng::Vec3>& points, float height, const TerrainClass* cls = nullptr) {
    SceneActor& a = Add(id, AK_VIRTUAL_OBJECT);
    a.areaPoints = points;
    a.areaHeight = height;
    a.areaClass = cls;
  }

  // --- The world's answers ---
  bool GameExists() const override { return gameExists; }
  uint32_t GetTickCount() const override { return ticks; }
  uint32_t GetActorKind(int32_t id) const override { return Get(id, 0u, [](const SceneActor& a) { return a.kind; }); }
  BLString GetActorName(int32_t id) const override {
    return Get(id, BLString(), [](const SceneActor& a) { return BLString(a.name.c_str()); });
  }
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override {
    const SceneActor* a = Find(id);
    if (a == nullptr) return false;
    position = a->position;
    rotation = a->rotation;
    return true;
  }
  int GetTerrainColumn(int32_t id) const override { return Get(id, 0, [](const SceneActor& a) { return a.column; }); }
  int GetModelStage(int32_t id) const override { return Get(id, 1, [](const SceneActor& a) { return a.modelStage; }); }
  const TerrainClass* GetPrototypeTerrainClass(int32_t id, int stage) const override {
    const SceneActor* a = Find(id);
    if (a == nullptr) return nullptr;
    return a->stageClasses[stage == 1 ? 0 : (stage == 2 ? 1 : 2)];
  }
  const TerrainClass* FindTerrainClass(const char* name) const override {
    for (const auto& cls : classes_)
      if (cls->GetName() == BLString(name)) return cls.get();
    return nullptr;
  }
  bool IsUnderPhysics(int32_t id) const override {
    return Get(id, false, [](const SceneActor& a) { return a.underPhysics; });
  }
  bool EditorExists() const override { return editorExists; }
  bool IsAtRest(int32_t id) const override { return !Get(id, false, [](const SceneActor& a) { return a.moving; }); }
  float GetGroundHeight(const eng::Vec3& point) const override {
    (void)point;
    return groundHeight;
  }
  void PlaceOnGround(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override {
    const SceneActor* a = Find(id);
    if (a == nullptr || a->groundTilt == 0.0f) return;
    rotation = rotation * eng::RotationX(a->groundTilt);
    position.z += 1.0f;
  }
  RouterObjectFacts GetObjectFacts(int32_t id) const override {
    return Get(id, RouterObjectFacts{}, [](const SceneActor& a) { return a.object; });
  }
  RouterPersonFacts GetPersonFacts(int32_t id) const override {
    return Get(id, RouterPersonFacts{}, [](const SceneActor& a) { return a.person; });
  }
  RouterVehicleFacts GetVehicleFacts(int32_t id) const override {
    return Get(id, RouterVehicleFacts{}, [](const SceneActor& a) { return a.vehicle; });
  }
  RouterAreaFacts GetAreaFacts(int32_t id) const override {
    const SceneActor* a = Find(id);
    if (a == nullptr) return {};
    RouterAreaFacts facts;
    facts.points = a->areaPoints;
    facts.height = a->areaHeight;
    facts.terrainClass = a->areaClass;
    facts.name = BLString(a->name.c_str());
    return facts;
  }
  // A street with those points (lane offsets one per point, or none).
  void AddStreet(int32_t id, const std::vector<eng::Vec3>& points, int type = 0, const TerrainClass* cls = nullptr,
                 const std::vector<float>& laneOffsets = {}) {
    SceneActor& a = Add(id, AK_STREET);
    a.areaPoints = points;
    a.streetType = type;
    a.areaClass = cls;
    a.laneOffsets = laneOffsets;
  }
  RouterStreetFacts GetStreetFacts(int32_t id) const override {
    const SceneActor* a = Find(id);
    if (a == nullptr || (a->kind & AK_STREET) == 0) return {};
    RouterStreetFacts facts;
    facts.points = a->areaPoints;
    facts.laneOffsets = a->laneOffsets;
    facts.type = a->streetType;
    facts.terrainClass = a->areaClass;
    return facts;
  }
  void GetStreetIds(std::vector<int32_t>& out) const override {
    const size_t first = out.size();
    for (const auto& [id, a] : actors_)
      if ((a.kind & AK_STREET) != 0) out.push_back(id);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());  // in identifier order
  }
  float GetTerrainHeight(float x, float y) const override { return terrain ? terrain(x, y) : 0.0f; }
  void RemoveActor(int32_t id) { actors_.erase(id); }
  bool ProjectToScreen(const eng::Vec3& point, float& x, float& y) const override {
    if (!view) return RouterWorld::ProjectToScreen(point, x, y);
    // A top-down view of the square (0, 0)..(100, 100).
    x = point.x / 100.0f;
    y = point.y / 100.0f;
    return true;
  }

  RouterPhysicsFacts GetPhysicsFacts(int32_t id) const override {
    return Get(id, RouterPhysicsFacts{}, [](const SceneActor& a) { return a.physics; });
  }
  bool IsInWaterArea(const eng::Vec3& point) const override { return water ? water(point) : false; }
  bool GetMissionSideFlag() const override { return missionSideFlag; }
  float GetRadius2D(int32_t id) const override { return Get(id, 0.0f, [](const SceneActor& a) { return a.radius2D; }); }
  float GetBoundsHeight(int32_t id) const override {
    return Get(id, 0.0f, [](const SceneActor& a) { return a.boundsHeight; });
  }
  std::span<const eng::Vec3> GetMapBoundary() const override { return mapBoundary; }
  int32_t FindObjectBelow(const eng::Vec3& point, bool far) const override {
    (void)far;
    return below ? below(point) : -1;
  }
  std::vector<eng::Vec3> mapBoundary;
  std::function<int32_t(const eng::Vec3&)> below;  // the object under a point
  std::function<bool(const eng::Vec3&)> water;  // where the scene grid's water areas are
  bool missionSideFlag = false;

  bool gameExists = false;
  bool editorExists = false;
  float groundHeight = 0.0f;
  std::function<float(float, float)> terrain;  // the terrain's height; flat at 0 when empty
  uint32_t ticks = 0;
  bool view = false;

 private:
  const SceneActor* Find(int32_t id) const {
    const auto it = actors_.find(id);
    return it == actors_.end() ? nullptr : &it->second;
  }
  // What `read` answers for the actor, or the fallback for an unknown identifier.
  template <class T, class Read>
  T Get(int32_t id, T fallback, Read read) const {
    const auto it = actors_.find(id);
    return it == actors_.end() ? fallback : read(it->second);
  }

  // By identifier, found in constant time: the route finder asks the world about an actor for
  // every shape it tests, and the collision grid's oracle tests thousands a query. References
  // to the actors stay valid while others are added.
  std::unordered_map<int32_t, SceneActor> actors_;
  std::vector<std::unique_ptr<TerrainClass>> classes_;
};

// A box pose: half extents, centre and rotation.
struct BoxPose {
  eng::Vec3 halfExtents;
  eng::Vec3 centre;
  eng::Mat3 rotation;
};

// Pairs of boxes of random sizes (0.5 to 10), turns (any axis) and places within `spread` of
// each other, the same for one seed.
inline std::vector<std::pair<BoxPose, BoxPose>> SeededBoxPairs(int count, uint32_t seed, float spread = 15.0f) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> size(0.5f, 10.0f), place(-spread, spread), angle(-180.0f, 180.0f);
  auto pose = [&](const eng::Vec3& centre) {
    BoxPose p;
    p.halfExtents = {size(random), size(random), size(random)};
    p.centre = centre;
    p.rotation = eng::EulerToMatrix({angle(random), angle(random) * 0.5f, angle(random)});
    return p;
  };
  std::vector<std::pair<BoxPose, BoxPose>> pairs;
  pairs.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const BoxPose a = pose({0.0f, 0.0f, 0.0f});
    const BoxPose b = pose({place(random), place(random), place(random)});
    pairs.emplace_back(a, b);
  }
  return pairs;
}

// A layout of `count` houses' boxes on a grid of `pitch`, each turned by a seeded heading.
inline std::vector<ECollisionBox> SeededHouseRow(RouterScene& scene, int firstId, int count, float pitch, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> heading(0.0f, 2.0f * eng::kPi), size(2.0f, 8.0f);
  std::vector<ECollisionBox> boxes;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i) {
    const eng::Vec3 at{static_cast<float>(i % side) * pitch, static_cast<float>(i / side) * pitch, 0.0f};
    scene.Add(firstId + i, AK_HOUSE, at, eng::RotationZ(heading(random)));
    boxes.push_back(scene.MakeBox(firstId + i, {size(random), size(random), 4.0f}, {0.0f, 0.0f, 4.0f}));
  }
  return boxes;
}

}  // namespace routertest
