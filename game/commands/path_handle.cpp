/*
 * Gives access to a path of the scene through two pointers, the base handle's actor and a typed
 * path, which must agree before the path is read or changed. Constructors and assignment set both,
 * SetPath only the typed one, and IsValid compares them at each use. Queries then go to the path
 * itself or to its active point list, and a missing list or point becomes a fixed fallback value.
 */
#include "game/commands/path_handle.h"

#include "game/actors/path.h"
#include "game/scene/polygon.h"

namespace {

EPath* PathHandleOf(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_PATH ? dynamic_cast<EPath*>(actor) : nullptr;
}

}  // namespace

Path::Path(EPath* path) : GameObject(path), mPath(path) {}

Path::Path(const Path& other) : GameObject(other), mPath(other.mPath) {}

// The other's actor is read for its kind only once the other is known to be valid.
Path::Path(const GameObject& other) : GameObject(other), mPath(other.IsValid() ? PathHandleOf(other.mObject) : nullptr) {}

Path& Path::operator=(const Path& other) {
  if (this == &other) return *this;
  GameObject::operator=(other);
  mPath = other.mPath;
  return *this;
}

bool Path::IsValid() const {
  // The base test has to precede the kind test, which reads the actor.
  return mPath != nullptr && GameObject::IsValid() && static_cast<Actor*>(mPath) == mObject &&
         mObject->GetKind() == AK_PATH;
}

EPath* Path::GetPath() const { return IsValid() ? mPath : nullptr; }

// Giving a path other than the base's actor makes the handle invalid.
void Path::SetPath(Actor* actor) { mPath = PathHandleOf(actor); }

int32_t Path::GetType() const { return IsValid() ? mPath->mType : 0; }
void Path::SetType(int32_t type) {
  if (IsValid()) mPath->SetType(type);
}
float Path::GetSpeed() const { return IsValid() ? mPath->mSpeed : 0.0f; }
// The one query here that answers true on an invalid handle.
bool Path::GetDeleteAtEnd() const { return !IsValid() || mPath->mDeleteAtEnd; }
void Path::SetDeleteAtEnd(bool on) {
  if (IsValid()) mPath->mDeleteAtEnd = on;
}

int32_t Path::GetPointCount() const {
  const Polygon* points = IsValid() ? mPath->GetPointList() : nullptr;
  return points != nullptr ? points->GetPointCount() : 0;
}

eng::Vec3 Path::GetPoint(int32_t index) const {
  const Polygon* points = IsValid() ? mPath->GetPointList() : nullptr;
  // The index goes on unchecked; a null point is what signals one out of range.
  const PolygonPoint* point = points != nullptr ? points->GetPoint(index) : nullptr;
  return point != nullptr ? point->Position() : eng::Vec3{};
}

int32_t Path::GetPointId(int32_t index) const {
  const Polygon* points = IsValid() ? mPath->GetPointList() : nullptr;
  const PolygonPoint* point = points != nullptr ? points->GetPoint(index) : nullptr;
  return point != nullptr ? point->mPointID : -1;
}

eng::Vec3 Path::GetStartPoint() const { return IsValid() ? eng::Xyz(mPath->GetStartPoint()) : eng::Vec3{}; }

float Path::GetDistance(float x, float y, float z) const {
  // 0 is also the distance of a point on the line, so check IsValid where that matters.
  return IsValid() ? mPath->GetDistance({x, y, z}, EPath::kCentreLine) : 0.0f;
}

eng::Vec3 Path::GetNearestPoint(float x, float y, float z) const {
  return IsValid() ? eng::Xyz(mPath->GetNearestPointOnPath({x, y, z})) : eng::Vec3{};
}

int32_t Path::GetNearestPointIndex(float x, float y, float z) const {
  return IsValid() ? mPath->GetNearestPointIndex({x, y, z}) : -1;
}
