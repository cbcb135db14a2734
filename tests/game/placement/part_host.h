// The prototypes' model host of the placement tests with houses' parts.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "physics/physics_entity.h"
#include "tests/support/model_host_stub.h"

namespace placementtest {

// The prototypes' model host of the tests of houses' parts: model entities showing one model,
// and physics entities in the test's manager; it records what it takes back.
class PartHost : public testsupport::ModelHostStub {
 public:
  PartHost(PhysicsManager* physics, std::shared_ptr<eng::Model> model) : mPhysics(physics), mModel(std::move(model)) {}
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    if (kind != 0 || modelFile != nullptr) return nullptr;
    bodies.push_back(std::make_unique<TvkPhysXEntity>(mPhysics));
    bodies.back()->eng::Entity::SetPosition(position);
    return bodies.back().get();
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    if (entityClass != 0 || modelFile == nullptr) return nullptr;
    models.push_back(std::make_unique<eng::ModelEntity>());
    models.back()->SetModel(mModel);
    models.back()->SetPosition(position);
    return models.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override {
    removed.push_back(entity);
    entity->Remove();
  }

  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies;
  std::vector<std::unique_ptr<eng::ModelEntity>> models;
  std::vector<eng::Entity*> removed;

 private:
  PhysicsManager* mPhysics;
  std::shared_ptr<eng::Model> mModel;
};

}  // namespace placementtest
