#include "game/commands/object_handle.h"

#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

GameObject::GameObject(EGenericObject* object) : mId(object != nullptr ? object->GetId() : -1), mObject(object) {}

bool GameObject::IsValid() const {
  if (mObject == nullptr) return false;
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->FindActor(mId) == mObject;
}

EGenericObject* GameObject::GetObject() const { return IsValid() ? mObject : nullptr; }
