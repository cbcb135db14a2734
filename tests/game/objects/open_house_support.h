// The enterable-house test fixture shared by the door tests and the cut-away, occupant and
// stored-form tests: a house prototype with door parts over models built in code, a model host
// that counts removed entities, a route finder that records its calls and line traces.
#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "baselib/cvar.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/door_animator.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "tests/support/model_host_stub.h"
#include "tests/game/objects/objservices_support.h"
#include "tests/support/skinned_model.h"

namespace openhouse_test {

using objservices::Fixture;
using objservices::Unit;

// A door panel 100 wide along -y from its hinge at the origin, 220 high, 8 thick.
inline std::shared_ptr<eng::Model> PanelModel() {
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  for (const eng::Vec3& p : {eng::Vec3{-4, -100, 0}, eng::Vec3{4, 0, 0}, eng::Vec3{4, 0, 220}, eng::Vec3{-4, -100, 220}}) {
    eng::Vertex vertex;
    vertex.position = p;
    mesh.vertices.push_back(vertex);
  }
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.subMeshes.push_back(eng::SubMesh{0, 6, -1});
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);
  model->UpdateBounds();
  return model;
}

// Makes entities of the models it knows by name and counts the removed ones.
class Host : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    auto found = models.find(modelFile != nullptr ? modelFile : "");
    if (entityClass != 0 || found == models.end()) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(found->second);
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override {
    ++removed;
    entity->Remove();
  }
  std::map<std::string, std::shared_ptr<eng::Model>> models;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  int removed = 0;
};

// The route finder's calls in order, refreshes included.
class RecordingRouteFinder : public objservices::RouteFinder {
 public:
  bool UpdateObject(EGenericObject* object) override {
    calls.push_back("update:" + std::to_string(object->GetId()));
    return false;
  }
};

// Line traces that hit for the first `hits` calls, recording each.
class TraceWorld : public SceneWorld {
 public:
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, eng::Vec3& hit) override {
    starts.push_back(start);
    ends.push_back(end);
    hit = end;
    return static_cast<int>(starts.size()) <= hits;
  }
  std::vector<eng::Vec3> starts, ends;
  int hits = 1000;
};

struct DoorSpec {
  int32_t actionType = 0;
  int32_t group = 0;
  bool entrance = false;
  eng::Vec4 position{0.0f, -500.0f, 0.0f, 1.0f};
  bool withModel = true;
  int32_t doorType = 0;
};

// The door's record (a default one, with a failure, when it has none).
inline const DoorStateRecord& Record(const EOpenHouse& house, int32_t id) {
  static const DoorStateRecord kNone;
  const DoorStateRecord* record = house.GetDoorRecord(id);
  EXPECT_NE(record, nullptr) << id;
  return record != nullptr ? *record : kNone;
}

// A part of the map (a default one, with a failure, when it has none).
inline const EChildPart& PartOf(const BLMapTree<int32_t, EChildPart*>& parts, int32_t id) {
  static const EChildPart kNone;
  const auto* node = parts.Find(id);
  EXPECT_NE(node, nullptr) << id;
  return node != nullptr && node->mValue != nullptr ? *node->mValue : kNone;
}

inline bool Same(const eng::Vec4& a, const eng::Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

inline bool Near(const eng::Mat3& a, const eng::Mat3& b) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a.m[i] - b.m[i]) > 1e-4f) return false;
  return true;
}

class OpenHouseDoors : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    SetSceneRouteFinder(&routes_);
    SetSceneWorld(&world_);
    SetPrototypeModelHost(&host_);
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    host_.models[EGenericObject::kEmptyModel] = std::make_shared<eng::Model>();
    host_.models["mod:Models/shop.MODEL"] = std::make_shared<eng::Model>();
    host_.models["mod:Models/door.MODEL"] = PanelModel();
    auto sliding = testsupport::SkinnedSquareModel(1, 0, 100.0f, 1.0f);
    std::vector<eng::AnimationClip> clips;
    for (const char* name : {"closed", "open", "close"}) {
      eng::AnimationClip clip = sliding->GetAnimations().front();
      clip.name = name;
      clips.push_back(clip);
    }
    sliding->GetAnimations() = clips;
    host_.models["mod:Models/sliding.MODEL"] = sliding;
    doorPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    doorPart_->mModelName = u"mod:Models/door.MODEL";
    slidingPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/sliding.zqp");
    slidingPart_->mModelName = u"mod:Models/sliding.MODEL";
    missingPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/gone.zqp");
    missingPart_->mModelName = u"mod:Models/gone.MODEL";
    prototype_ = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                  BLWString(u"mod:Prototypes/OpenHouses/shop_floor.zqp"));
    prototype_->mModelName = u"mod:Models/shop.MODEL";
  }
  void TearDown() override {
    scene_.reset();
    SetPrototypeModelHost(nullptr);
    SetSceneWorld(nullptr);
    Fixture::TearDown();
  }

  EPrototypeDoor* AddDoor(const DoorSpec& spec) {
    Prototype* part = spec.doorType == 1 ? slidingPart_.get() : spec.withModel ? doorPart_.get() : missingPart_.get();
    EPrototypeDoor* door = prototype_->AddDoor(part);
    door->mActionType = spec.actionType;
    door->mGroupId = spec.group;
    door->mEntrance = spec.entrance;
    door->mDoorType = spec.doorType;
    door->mPosition = spec.position;
    return door;
  }
  // The house made from the prototype by the scene's factory and added (its parts are built).
  EOpenHouse* Build(const eng::Vec3& position = {1000.0f, 2000.0f, 0.0f}, const eng::Mat3& rotation = {}) {
    auto* house = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1));
    house->mPosition = position;
    house->mRotation = rotation;
    return static_cast<EOpenHouse*>(scene_->AddActor(house, false));
  }
  static const eng::Entity* EntityOf(const EOpenHouse& house, int32_t id) {
    const auto* node = house.mDoorParts.Find(id);
    return node != nullptr ? node->mValue->entity : nullptr;
  }
  // The pose of a door element turned by `angle` about z in a house of that rotation.
  // The rotation of the door's entity (a failure and a zero matrix without one).
  static eng::Mat3 RotationOf(const EOpenHouse& house, int32_t id) {
    const eng::Entity* entity = EntityOf(house, id);
    EXPECT_NE(entity, nullptr) << id;
    return entity != nullptr ? entity->GetRotationMatrix() : eng::Mat3{{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  }
  static eng::Mat3 Turned(const eng::Mat3& house, const EPrototypeDoor& door, float angle) {
    return house * door.mRotation * eng::EulerToMatrix({angle, 0.0f, 0.0f});
  }
  void Ticks(EOpenHouse& house, int count) {
    for (int i = 0; i < count; ++i) house.UpdateDoorAnimators();
  }

  Host host_;
  RecordingRouteFinder routes_;
  TraceWorld world_;
  std::unique_ptr<Prototype> doorPart_, slidingPart_, missingPart_;
  std::unique_ptr<HousePrototype> prototype_;
};

// The session facts the houses ask, settable.
class HouseSession : public objservices::Session {
 public:
  bool IsFreeplayStyle() const override { return freeplay; }
  int GetLocalPlayer() const override { return localPlayer; }
  int GetActivePlayer() const override { return activePlayer; }
  bool IsPlayerRotationOn() const override { return rotation; }
  bool IsNetworkClient() const override { return client; }
  bool freeplay = false;
  int localPlayer = 0;
  int activePlayer = 0;
  bool rotation = false;
  bool client = false;
};

// A person of the scene that can be inside a house; it leaves its house when the scene removes it.
class Resident : public Unit, public HouseOccupant {
 public:
  Resident() : Unit(AK_PERSON) {}
  EGenericObject& GetOccupantObject() const override { return const_cast<Resident&>(*this); }
  bool IsPhysicsActive() const override { return physics; }
  void LeaveOpenHouses() override { SetOpenHouse(nullptr); }
  bool physics = false;
};

}  // namespace openhouse_test
