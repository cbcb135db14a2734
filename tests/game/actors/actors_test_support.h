// Shared pieces of the map-actor tests: a scene over a ground given by a height function, stand-ins
// for the person carrying a hose and the vehicle or object it is coupled to, and a factory of
// hose entities that keeps them in a test-local entity manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "baselib/console.h"
#include "engine/entity.h"
#include "engine/render/model_entity.h"
#include "game/actors/firehose.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "tests/game/scene/grid_test_support.h"
#include "tests/support/recording_console.h"

namespace actorstest {

// A person holding (or not) a piece of equipment.
class StandInPerson : public EGenericObject {
 public:
  StandInPerson() : EGenericObject(AK_PERSON, nullptr) {}
  eng::Entity* GetEquipmentEntity() const override { return holding ? &equipment : nullptr; }
  // Puts the nozzle point (10 units behind the equipment entity along its forward axis) at
  // `nozzle`, the equipment facing `yaw`.
  void HoldNozzleAt(const eng::Vec3& nozzle, float yaw = 0.0f) {
    equipment.SetOrientation(eng::Vec3{yaw, 0.0f, 0.0f});
    equipment.SetPosition(nozzle + equipment.GetRotationMatrix().Column(0) * 10.0f);
  }
  mutable eng::Entity equipment;
  bool holding = true;
};

// A game object of any kind with a model entity of its own; vehicles answer a type code.
class StandInObject : public EGenericObject {
 public:
  explicit StandInObject(uint32_t kind = AK_OBJECT, int typeCode = 0) : EGenericObject(kind, nullptr), typeCode_(typeCode) {
    mEntity = &entity;
  }
  ~StandInObject() override { mEntity = nullptr; }  // the entity is its own member
  int GetVehicleTypeCode() const override { return typeCode_; }
  eng::ModelEntity entity;

 private:
  int typeCode_;
};

// Hose entities as model entities of a test-local manager.
class TestHoseEntities : public FirehoseEntities {
 public:
  eng::Entity* CreateModelEntity(const char* modelName) override {
    names.emplace_back(modelName);
    return manager.AddEntity(std::make_unique<eng::ModelEntity>());
  }
  std::vector<std::string> names;
  eng::EntityManager manager;
};

// One scene whose ground follows `height`, with the hose entity factory installed.
class SceneOverGround : public ::testing::Test {
 protected:
  explicit SceneOverGround(std::function<float(float, float)> height = [](float, float) { return 0.0f; })
      : caster_(std::move(height)) {}
  void SetUp() override {
    BLSetConsole(&console_);
    SetFirehoseEntities(&entities_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&caster_);
  }
  void TearDown() override {
    scene_.reset();
    SetFirehoseEntities(nullptr);
    BLSetConsole(nullptr);
  }
  // Adds an actor the scene then owns.
  template <class T>
  T* Add(T* actor) {
    EXPECT_EQ(scene_->AddActor(actor, false), actor);
    return actor;
  }
  float Ground(float x, float y) { return scene_->mGrid.GetGroundHeight(eng::Vec3{x, y, 32000.0f}); }

  gridtest::FakeRayCaster caster_;
  testsupport::RecordingConsole console_;
  TestHoseEntities entities_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace actorstest
