// GameObject: the handle through which commands (and later scripts) reach a game object. It
// holds the object's identifier and the object it stood for when it was made; it is valid only
// while the scene's actor of that identifier is that very object, so a handle never reaches an
// object that has left the scene, even when its identifier names a newer actor.
//
// This is the least of the handle: what the command base needs (validity, the object, its id).
// The object-handle work completes it here with its queries and pushes.
#pragma once

#include <cstdint>

class EGenericObject;

class GameObject {
 public:
  GameObject() = default;
  explicit GameObject(EGenericObject* object);
  virtual ~GameObject() = default;
  GameObject(const GameObject&) = default;
  GameObject& operator=(const GameObject&) = default;

  // The object is still the scene's actor of its identifier.
  virtual bool IsValid() const;
  // The object, or null when the handle is not valid.
  EGenericObject* GetObject() const;
  // The identifier, -1 for an empty handle.
  int32_t GetId() const { return mId; }

  int32_t mId = -1;
  EGenericObject* mObject = nullptr;
};
