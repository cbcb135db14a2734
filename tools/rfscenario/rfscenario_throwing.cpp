// The scenario runner's throwing: "physics" gives the scene a Bullet world with a ground slab
// 120 below the floor (the height of a hand over the feet), stepped once a tick, and a model host that makes plain objects a small box model and
// their physics bodies, so that thrown grenades and bottles fly, land and report their contacts.
// The orders EActionThrow X Y Z (a flash grenade) and EActionThrowMolotov X Y Z [HEAT [REACH]]
// (heat 4000 and reach 250 unless given), and "expect NAME stunned | calm" (the person was stunned at some tick, or never).
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "game/actions/fight_actions.h"
#include "game/actions/throw_actions.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_models.h"
#include "game/scene/scene_seams.h"
#include "physics/bullet_convert.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "tests/support/box_model.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// How far the ground of the physics world lies below the scene's floor (see ThrowingWorld).
constexpr float kHandHeight = 120.0f;

}  // namespace

// The physics world of the throws and the model host that puts the thrown objects into it.
struct OrderRunner::ThrowingWorld : PrototypeModelHost {
  ThrowingWorld() : manager(nullptr), model(testsupport::BoxModel({-5, -5, 0}, {5, 5, 10})) {
    // A slab 10,000 units round the origin. The runner's persons have no skeleton, so their hands
    // are where they stand: the slab's top lies a hand's height below them, and what they throw
    // leaves the hand in the air as it does in the game.
    groundShape = std::make_unique<btBoxShape>(btVector3(100, 100, 1));
    const btVector3 top = ToPhysics(eng::Vec3{0.0f, 0.0f, -kHandHeight});
    groundMotion = std::make_unique<btDefaultMotionState>(
        btTransform(btQuaternion::getIdentity(), top - btVector3(0, 0, 1)));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, groundMotion.get(), groundShape.get(), btVector3(0, 0, 0));
    ground = std::make_unique<btRigidBody>(info);
    manager.GetWorld()->addRigidBody(ground.get());
    SetPrototypeModelHost(this);
  }
  ~ThrowingWorld() override {
    // The objects holding this world's entities leave the scene first.
    if (EScene* scene = EScene::Get()) {
      std::vector<Actor*> owned;
      for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
        auto* object = dynamic_cast<EGenericObject*>(node->mValue);
        if (object != nullptr && (Holds(object->mEntity) || Holds(object->mPhysicsEntity))) owned.push_back(object);
      }
      for (Actor* actor : owned) scene->RemoveActor(actor);
    }
    SetPrototypeModelHost(nullptr);
    manager.GetWorld()->removeRigidBody(ground.get());
  }
  // Bodies of a physics description (kind 0 without a model file), and a box model for a model.
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    if (kind != 0 || modelFile != nullptr) return nullptr;
    bodies.push_back(std::make_unique<TvkPhysXEntity>(&manager));
    bodies.back()->eng::Entity::SetPosition(position);
    return bodies.back().get();
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    if (entityClass != 0 || modelFile == nullptr) return nullptr;
    models.push_back(std::make_unique<eng::ModelEntity>());
    models.back()->SetModel(model);
    models.back()->SetPosition(position);
    return models.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override { entity->Remove(); }
  void CacheParticleEffect(const char* name) override { (void)name; }
  bool EditorExists() override { return false; }
  void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) override {
    (void)entity;
    (void)prototype;
    (void)force;
  }
  bool Holds(const void* entity) const {
    if (entity == nullptr) return false;
    for (const auto& body : bodies)
      if (static_cast<const void*>(static_cast<const eng::Entity*>(body.get())) == entity ||
          static_cast<const void*>(body.get()) == entity)
        return true;
    for (const auto& shown : models)
      if (static_cast<const void*>(static_cast<const eng::Entity*>(shown.get())) == entity) return true;
    return false;
  }
  // One step of the tick's length, as the application's frame runs it.
  void Step(float seconds) {
    manager.ScheduleTask(seconds);
    manager.WaitForTask();
  }

  PhysicsManager manager;
  std::shared_ptr<eng::Model> model;
  std::unique_ptr<btCollisionShape> groundShape;
  std::unique_ptr<btDefaultMotionState> groundMotion;
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies;
  std::vector<std::unique_ptr<eng::ModelEntity>> models;
};

void OrderRunner::DeleteThrowingWorld(ThrowingWorld* world) { delete world; }

bool OrderRunner::HandleThrowing(const std::string& word, std::istringstream& line, std::string& error,
                                 bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "physics") {
    handled = true;
    if (mThrowing == nullptr) mThrowing.reset(new ThrowingWorld());
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what) || (what != "stunned" && what != "calm")) return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    ++mExpectations;
    const bool held = (mStunned.count(named->unit->GetId()) != 0) == (what == "stunned");
    std::printf("expect %s %s: %s\n", name.c_str(), what.c_str(), held ? "held" : "NOT HELD");
    if (!held) ++mFailures;
    return true;
  }
  if (word != "order") return false;
  std::string name, className;
  if (!(line >> name >> className) ||
      (className != EActionThrow::kClassName && className != EActionThrowMolotov::kClassName))
    return putBack();
  handled = true;
  Named* named = Find(name);
  float x = 0, y = 0, z = 0;
  if (named == nullptr || !(line >> x >> y >> z)) {
    error = className + " X Y Z on a named unit";
    return false;
  }
  if (mThrowing == nullptr) {
    error = "a throw needs the line \"physics\" first";
    return false;
  }
  // The bottle's heat and reach, as a mission hands them over.
  float heat = 4000.0f, radius = 250.0f;
  if (line >> heat) line >> radius;
  EAction* pushed = className == EActionThrow::kClassName
                        ? named->unit->PushActionThrow(APM_APPEND, x, y, z)
                        : named->unit->PushActionThrowMolotov(APM_APPEND, {x, y, z, 1.0f}, heat, radius);
  if (pushed == nullptr) error = "the action refused its arguments";
  return pushed != nullptr;
}

void OrderRunner::StepThrowing() {
  if (mThrowing == nullptr) return;
  mThrowing->Step(GetSceneGameSession().GetTickLength());
}

bool OrderRunner::TickThrown(EGenericObject& object) {
  // A thrown object under physics runs its whole tick: its place follows its body, its action runs.
  if (mThrowing == nullptr || !object.mPhysicsDriven) return false;
  object.TickObject();
  return true;
}

void OrderRunner::TickThrowing(Named& named) {
  if (named.unit->HasAction(EActionSetStunned::kClassName)) mStunned.insert(named.unit->GetId());
}

}  // namespace rfscenario
