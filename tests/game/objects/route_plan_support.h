// Shared pieces of the action-list, route-planning and follower tests of game objects: a session
// that can be a multiplayer client, a mission with settable path-end answers, a route finder
// whose shapes and free places the test sets, a world whose vertical traces hit a chosen entity,
// units that answer the person questions from fields, enterable houses with one entrance door,
// bridge install points between areas, map paths, and a fixture with one scene whose grid areas
// the test paints.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "engine/render/model_entity.h"
#include "game/actions/action_registry.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/objects/route_step.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/flat_ground.h"
#include "tests/support/recording_console.h"

namespace routeplan {

// A session of a settable kind (4 is a multiplayer client) with the test mission.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  EMission* GetMission() const override { return mission; }
  bool exists = true;
  int kind = 1;
  EMission* mission = nullptr;
};

// Answers the path-end question with the test's answer and records it.
class Mission : public EMission {
 public:
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override {
    asked.push_back(std::to_string(path != nullptr ? path->GetId() : -1) + ":" +
                    std::to_string(object != nullptr ? object->GetId() : -1));
    return pathEndAnswer;
  }
  int32_t pathEndAnswer = 0;
  std::vector<std::string> asked;
};

// Shapes and free places as the test sets them; records refreshes.
class RouteFinder : public SceneRouteFinder {
 public:
  bool UpdateObject(EGenericObject* object) override {
    calls.push_back("update:" + std::to_string(object->GetId()));
    return false;
  }
  bool GetCollisionBottom(const EGenericObject* object, float& bottom) const override {
    (void)object;
    if (!hasShape) return false;
    bottom = shapeBottom;
    return true;
  }
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float clearance,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    lastRadius = radius;
    lastClearance = clearance;
    if (!freeFound) return false;
    point = point + freeShift;
    return true;
  }
  std::vector<std::string> calls;
  bool hasShape = false;
  float shapeBottom = 0.0f;
  bool freeFound = true;
  eng::Vec3 freeShift{10.0f, 0.0f, 0.0f};
  mutable float lastRadius = 0.0f;
  mutable float lastClearance = 0.0f;
};

// Vertical traces hit `entity` (nothing while it is null); records where they were traced.
class World : public SceneWorld {
 public:
  bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) override {
    (void)filter;
    starts.push_back(start);
    ends.push_back(end);
    if (entity == nullptr && carrier == nullptr) return false;
    hit.entity = entity;
    hit.carrier = carrier;
    return true;
  }
  const eng::Entity* entity = nullptr;
  const eng::Entity* carrier = nullptr;
  std::vector<eng::Vec3> starts, ends;
};

class Hud : public SceneHud {
 public:
  void RefreshUnitInfo(EGenericObject* object) override { refreshed.push_back(object->GetId()); }
  std::vector<int32_t> refreshed;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return false; }
};

// A game object of any kind that answers the person and vehicle questions from fields and
// records its removal.
class Unit : public EGenericObject {
 public:
  explicit Unit(uint32_t kind, Prototype* prototype = nullptr) : EGenericObject(kind, prototype) {}
  EGenericObject* GetOpenHouse() const override { return house; }
  int GetVehicleTypeId() const override { return vehicleType; }
  bool IsHeldInPlace() const override { return held; }
  void OnRemove() override { ++removed; }

  EGenericObject* house = nullptr;
  int vehicleType = 0;
  bool held = false;
  int removed = 0;
};

// The class names of an object's queued actions, head first.
inline std::vector<std::string> ClassNames(const EGenericObject& object) {
  std::vector<std::string> names;
  for (int i = 0; i < object.GetActionCount(); ++i) names.emplace_back(object.GetActionList().GetAt(i)->GetName());
  return names;
}

// The x of the point a queued movement goes to (NaN without one).
inline float TargetX(const EAction* action) {
  eng::Vec4 point;
  return action != nullptr && action->GetRouteTarget(point) ? point.x : std::nanf("");
}

inline ERouteStep PointStep(float x, float y = 0.0f, float z = 0.0f) {
  ERouteStep step;
  step.kind = ERouteStep::kPoint;
  step.x = x;
  step.y = y;
  step.z = z;
  return step;
}

// "1(x)" for a point step, "5#id" for a step with an object, per step.
inline std::string Describe(const ERouteStepList& steps) {
  std::string text;
  for (const ERouteStep& step : steps) {
    if (!text.empty()) text += " ";
    text += std::to_string(step.kind);
    if (step.object != nullptr) {
      text += "#" + std::to_string(step.object->GetId());
    } else {
      text += "(" + std::to_string(static_cast<int>(std::lround(step.x))) + ")";
    }
  }
  return text;
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console_);
    EnsureActionClassesRegistered();
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneRouteFinder(&routes_);
    SetSceneEditor(&editor_);
    SetSceneWorld(&world_);
    SetSceneHud(&hud_);
    EPath::RegisterClass();
    BridgeInstallPoint::RegisterClass();
    EOpenHouse::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    doorPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
  }
  void TearDown() override {
    scene_.reset();
    houses_.clear();
    SetSceneHud(nullptr);
    SetSceneWorld(nullptr);
    SetSceneEditor(nullptr);
    SetSceneRouteFinder(nullptr);
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
  }

  Unit* Add(uint32_t kind, const eng::Vec3& position = {}, Prototype* prototype = nullptr) {
    auto* unit = static_cast<Unit*>(scene_->AddActor(new Unit(kind, prototype), false));
    unit->mPosition = position;
    return unit;
  }

  // Cells whose x lies in [x0, x1) take the area id, over the whole height of the grid.
  void PaintArea(float x0, float x1, uint8_t area) {
    const int i0 = static_cast<int>((x0 + SceneGrid::kHalfExtent) / SceneGrid::kCellSize);
    const int i1 = static_cast<int>((x1 + SceneGrid::kHalfExtent) / SceneGrid::kCellSize);
    for (int i = i0; i < i1; ++i)
      for (int j = 0; j < SceneGrid::kWidth; ++j) scene_->mGrid.SetArea(i, j, area);
  }

  // A bridge install point across x = `x` between the two areas, laid or not.
  BridgeInstallPoint* AddBridge(float x, uint8_t areaA, uint8_t areaB, bool installed) {
    auto* point = static_cast<BridgeInstallPoint*>(scene_->AddActor(new BridgeInstallPoint(), false));
    point->SetArea(OrientedBox({200.0f, 100.0f, 20.0f}, {x, 0.0f, 0.0f}, eng::Mat3{}));
    point->mAreaIdA = areaA;
    point->mAreaIdB = areaB;
    point->mInstalled = installed;
    return point;
  }

  // An enterable house at the position whose entrance door faces +x from (100, 0, 0) of the
  // house (inside at x - 60, outside at x + 60); locked when asked.
  EOpenHouse* AddHouse(const eng::Vec3& position, bool locked = false, float doorHeight = 0.0f) {
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
    EPrototypeDoor* door = prototype->AddDoor(doorPart_.get());
    door->mEntrance = true;
    door->mPosition = {100.0f, 0.0f, doorHeight, 1.0f};
    auto* house = new EOpenHouse(prototype.get());
    house->mPosition = position;
    auto* added = static_cast<EOpenHouse*>(scene_->AddActor(house, false));
    added->mPosition = position;
    if (locked) {
      auto* record = new DoorStateRecord();
      record->id = door->mId;
      record->state = DS_LOCKED;
      added->mDoorStates.Insert(door->mId, record);
    }
    houses_.push_back(std::move(prototype));
    return added;
  }

  // A named map path through the points, of the type.
  EPath* AddPath(const char16_t* name, const std::vector<eng::Vec3>& points, int32_t type = EPath::kForward) {
    auto* path = new EPath();
    path->SetName(BLWString(name));
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetType(type);
    return static_cast<EPath*>(scene_->AddActor(path, false));
  }

  testsupport::RecordingConsole console_;
  Session session_;
  Mission mission_;
  RouteFinder routes_;
  Editor editor_;
  World world_;
  Hud hud_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Prototype> doorPart_;
  std::vector<std::unique_ptr<HousePrototype>> houses_;
  // Entities the test gives objects; they outlive the scene, which takes them out on removal.
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;

  eng::Entity* GiveEntity(EGenericObject& object) {
    entities_.push_back(std::make_unique<eng::ModelEntity>());
    object.mEntity = entities_.back().get();
    return object.mEntity;
  }
};

}  // namespace routeplan
