/*
 * Holds the entity classes and runs the life of the entities made from them. CreateEntity looks a
 * class up, builds and places the entity, then hands it to AddEntity, which stores it and
 * initialises it. The two think passes skip marked entities but leave them in the vector;
 * FreeRemovedEntities takes them out, calls DeInitFunction and destroys them. Each entity shares
 * its class record, so unregistering a class does not invalidate the entities made from it.
 */
#include "engine/entity.h"

#include <algorithm>

namespace eng {

bool EntityClassRegistry::Register(EntityClass entityClass) {
  if (entityClass.name.empty() || !entityClass.create || IsRegistered(entityClass.name))
    return false;
  mClasses.push_back(std::make_shared<const EntityClass>(std::move(entityClass)));
  return true;
}

bool EntityClassRegistry::Unregister(const std::string& name) {
  const auto it = std::find_if(mClasses.begin(), mClasses.end(),
                               [&](const auto& c) { return c->name == name; });
  if (it == mClasses.end()) return false;
  mClasses.erase(it);
  return true;
}

const EntityClass* EntityClassRegistry::Find(const std::string& name) const {
  // The result is borrowed: the temporary shared pointer ends here, so the record lasts only while
  // the registry or another holder, such as an entity, keeps it.
  return FindShared(name).get();
}

std::shared_ptr<const EntityClass> EntityClassRegistry::FindShared(const std::string& name) const {
  for (const auto& c : mClasses)
    if (c->name == name) return c;
  return nullptr;
}

bool EntityClassRegistry::IsDerivedFrom(const std::string& name, const std::string& base) const {
  const EntityClass* c = Find(name);
  // The chain can be no longer than the registry; a longer walk means a loop of parents.
  for (std::size_t steps = 0; c && steps <= mClasses.size(); ++steps) {
    if (c->name == base) return true;
    // An empty parent ends the walk, because Register refuses empty names and Find therefore
    // returns null.
    c = Find(c->parent);
  }
  return false;
}

EntityClassRegistry& EntityClasses() {
  static EntityClassRegistry registry;
  return registry;
}

void Entity::SetOrientation(const Vec3& degrees) {
  mOrientation = degrees;
  mRotation = EulerToMatrix(degrees);
}

void Entity::SetRotationMatrix(const Mat3& rotation) {
  mRotation = rotation;
  mOrientation = MatrixToEuler(rotation);
}

// Destroying the vector alone would skip the DeInitFunction calls.
EntityManager::~EntityManager() { RemoveAll(); }

Entity* EntityManager::CreateEntity(const std::string& className, const Vec3& position,
                                    const Vec3& orientation) {
  std::shared_ptr<const EntityClass> entityClass = mClasses.FindShared(className);
  if (!entityClass) return nullptr;
  std::unique_ptr<Entity> entity = entityClass->create();
  if (!entity) return nullptr;
  // Class, position and orientation are set before AddEntity so that InitFunction can already use
  // them.
  entity->mClass = std::move(entityClass);
  entity->SetPosition(position);
  entity->SetOrientation(orientation);
  return AddEntity(std::move(entity));
}

Entity* EntityManager::AddEntity(std::unique_ptr<Entity> entity) {
  if (!entity) return nullptr;
  // Taken before the move empties `entity`. InitFunction may create more entities and reallocate
  // the vector, so a reference to the element would not do.
  Entity* raw = entity.get();
  mEntities.push_back(std::move(entity));
  raw->InitFunction();
  return raw;
}

void EntityManager::RunPreThink() {
  // The fixed count leaves out entities created during the pass, and indexing survives a
  // reallocation. The vector must not shrink meanwhile, so FreeRemovedEntities may not be called
  // from within a pass.
  const std::size_t count = mEntities.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entity* e = mEntities[i].get();
    if (!e->mRemoved && e->mThinking) e->PreThinkFunction();
  }
}

void EntityManager::RunThink() {
  const std::size_t count = mEntities.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entity* e = mEntities[i].get();
    if (!e->mRemoved && e->mThinking) e->ThinkFunction();
  }
}

int EntityManager::FreeRemovedEntities() {
  int freed = 0;
  // DeInitFunction may remove further entities; repeat until none is left.
  for (;;) {
    std::vector<std::unique_ptr<Entity>> removed;
    for (auto& e : mEntities)
      if (e->mRemoved) removed.push_back(std::move(e));
    if (removed.empty()) break;
    // The moved-out slots are now null and must go before DeInitFunction runs, since it may use
    // the manager. The batch is destroyed only at the end of the round, after every DeInitFunction
    // in it has returned.
    mEntities.erase(std::remove(mEntities.begin(), mEntities.end(), nullptr), mEntities.end());
    for (auto& e : removed) e->DeInitFunction();
    freed += static_cast<int>(removed.size());
  }
  return freed;
}

void EntityManager::RemoveAll() {
  // A DeInitFunction may add new, unmarked entities, so marking and freeing repeat until the
  // vector stays empty.
  while (!mEntities.empty()) {
    for (auto& e : mEntities) e->Remove();
    FreeRemovedEntities();
  }
}

}  // namespace eng
