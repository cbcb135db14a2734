#include "game/commands/path_handle.h"

#include "game/actors/path.h"

Path::Path(EPath* path) : GameObject(path), mPath(path) {}

Path::Path(const Path& other) : GameObject(other), mPath(other.mPath) {}

Path& Path::operator=(const Path& other) {
  if (this == &other) return *this;
  GameObject::operator=(other);
  mPath = other.mPath;
  return *this;
}

bool Path::IsValid() const {
  return mPath != nullptr && GameObject::IsValid() && static_cast<Actor*>(mPath) == mObject &&
         mObject->GetKind() == AK_PATH;
}

EPath* Path::GetPath() const { return IsValid() ? mPath : nullptr; }
