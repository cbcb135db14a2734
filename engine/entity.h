// Entities: the objects of the engine's scene, created by class name. An entity has a position
// and an orientation and may think once per frame. Removing an entity only marks it; the
// entity manager frees marked entities at a fixed point of the frame, so an entity may remove
// itself (or others) while it thinks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

class Entity;
class EntityManager;

// A registered entity class: its name, the name of the class it derives from (empty for none),
// how to make one, and a description.
struct EntityClass {
  std::string name;
  std::string parent;
  std::function<std::unique_ptr<Entity>()> create;
  std::string description;
};

// Entity classes by name (names compare exactly).
class EntityClassRegistry {
 public:
  // False (and nothing changes) when the name is empty, already known or has no creator.
  bool Register(EntityClass entityClass);
  bool Unregister(const std::string& name);
  bool IsRegistered(const std::string& name) const { return Find(name) != nullptr; }
  const EntityClass* Find(const std::string& name) const;
  // The record itself, which stays valid for its holders after the class is unregistered.
  std::shared_ptr<const EntityClass> FindShared(const std::string& name) const;
  // True when `name` is `base` or derives from it through registered parents.
  bool IsDerivedFrom(const std::string& name, const std::string& base) const;
  int GetCount() const { return static_cast<int>(mClasses.size()); }

 private:
  std::vector<std::shared_ptr<const EntityClass>> mClasses;
};

// The engine's registry of entity classes.
EntityClassRegistry& EntityClasses();

class Entity {
 public:
  Entity() = default;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() = default;

  // The registered class the entity was created as (null when it was made directly).
  const EntityClass* GetClass() const { return mClass.get(); }

  virtual void SetPosition(const Vec3& position) { mPosition = position; }
  const Vec3& GetPosition() const { return mPosition; }
  // Euler angles in degrees (engine/math.h); the rotation follows them.
  virtual void SetOrientation(const Vec3& degrees);
  const Vec3& GetOrientation() const { return mOrientation; }
  // The rotation; the Euler angles follow it.
  virtual void SetRotationMatrix(const Mat3& rotation);
  const Mat3& GetRotationMatrix() const { return mRotation; }

  // Called once the entity is in the manager and placed, and before it is freed.
  virtual void InitFunction() {}
  virtual void DeInitFunction() {}
  // Called once per frame while thinking is on, first the pre-think pass over every entity,
  // then the think pass.
  virtual void PreThinkFunction() {}
  virtual void ThinkFunction() {}

  void SetThinkFunctionStatus(bool on) { mThinking = on; }
  bool GetThinkFunctionStatus() const { return mThinking; }

  // Takes the entity out of the game: it no longer thinks and is freed by the next
  // `EntityManager::FreeRemovedEntities`.
  void Remove() { mRemoved = true; }
  bool IsRemoved() const { return mRemoved; }

 private:
  friend class EntityManager;
  std::shared_ptr<const EntityClass> mClass;
  Vec3 mPosition;
  Vec3 mOrientation;
  Mat3 mRotation;
  bool mThinking = true;
  bool mRemoved = false;
};

// Owns the entities of the scene.
class EntityManager {
 public:
  explicit EntityManager(EntityClassRegistry& classes = EntityClasses()) : mClasses(classes) {}
  ~EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  // Creates an entity of a registered class at a position with Euler angles (degrees) and calls
  // its InitFunction. Null for an unknown class.
  Entity* CreateEntity(const std::string& className, const Vec3& position,
                       const Vec3& orientation = {});
  // Takes over an entity made elsewhere and calls its InitFunction.
  Entity* AddEntity(std::unique_ptr<Entity> entity);

  int GetCount() const { return static_cast<int>(mEntities.size()); }
  Entity* Get(int index) const { return mEntities[static_cast<std::size_t>(index)].get(); }

  // The pre-think and think passes over the entities that are not removed and think.
  // Entities created during a pass join from the next pass on.
  void RunPreThink();
  void RunThink();

  // Frees the removed entities (after their DeInitFunction). Returns how many went.
  int FreeRemovedEntities();
  // Removes and frees every entity.
  void RemoveAll();

 private:
  EntityClassRegistry& mClasses;
  std::vector<std::unique_ptr<Entity>> mEntities;
};

}  // namespace eng
