#include "game/commands/generic_object_handle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "baselib/console.h"
#include "engine/color.h"
#include "engine/entity.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/commands/command_cursor.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// The distance of a handle to an invalid partner: infinitely far for the nearest-unit searches.
constexpr float kHandleFarDistance = 1e30f;
// The route finder's collision test of TestCollision: helicopters fly over what stands, and a
// margin around the shapes.
constexpr int kHandleHelicopterCollisionFlags = 32;
constexpr float kHandleCollisionMargin = 10.0f;

// Distances in single precision: differences, squares summed, square root.
float HandleDistance3(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float HandleDistance2(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Corner 0 to 7 of the box in the handles' order: the bottom face counter-clockwise from the
// minimum, then the top face the same way.
eng::Vec3 HandleBoxCorner(const eng::BoundingBox& box, int corner) {
  const bool maxX = corner == 1 || corner == 2 || corner == 5 || corner == 6;
  const bool maxY = corner == 2 || corner == 3 || corner == 6 || corner == 7;
  const bool maxZ = corner >= 4;
  return {maxX ? box.max.x : box.min.x, maxY ? box.max.y : box.min.y, maxZ ? box.max.z : box.min.z};
}

// The eight corners of the object's box turned by its rotation about its position; false
// without a box.
bool HandleTurnedCorners(const EGenericObject& object, std::array<eng::Vec3, 8>& corners) {
  eng::BoundingBox box;
  if (!object.GetLocalBox(box)) return false;
  for (int i = 0; i < 8; ++i) corners[i] = object.mRotation * HandleBoxCorner(box, i) + object.mPosition;
  return true;
}

uint8_t HandleColourByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

int GetTypeCodeOfKind(uint32_t kind) {
  switch (kind) {
    case AK_OBJECT: return 1;
    case AK_PERSON: return 2;
    case AK_HOUSE: return 3;
    case AK_VEHICLE: return 4;
    case AK_OPEN_HOUSE: return 5;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Construction

GenericObject::GenericObject(EGenericObject* object) : GameObject(object), mGenericObject(object) {}

GenericObject::GenericObject(const GenericObject& other) : GameObject(other), mGenericObject(other.mGenericObject) {}

// The other's actor is looked at only while the scene still has it: a removed actor's memory is
// gone, and an actor of another kind is no model-bearing object to work on.
GenericObject::GenericObject(const GameObject& other)
    : GameObject(other), mGenericObject(other.IsValid() ? AsGameObject(other.mObject) : nullptr) {}

GenericObject& GenericObject::operator=(const GenericObject& other) {
  if (this == &other) return *this;
  GameObject::operator=(other);
  mGenericObject = other.mGenericObject;
  return *this;
}

bool GenericObject::IsValid() const {
  // The object is used only while it is the actor the scene confirms (SetGenericObject can set
  // another pointer; it is never trusted on its own).
  return mGenericObject != nullptr && GameObject::IsValid() && static_cast<Actor*>(mGenericObject) == mObject;
}

EGenericObject* GenericObject::GetGenericObject() const { return IsValid() ? mGenericObject : nullptr; }

// ---------------------------------------------------------------------------------------------
// The virtual operations

eng::Vec3 GenericObject::GetPosition() const {
  if (!IsValid()) return {};
  eng::Vec3 position = mGenericObject->mPosition;
  // With placement "None" the stored z means nothing: the height offset is the height.
  if (mGenericObject->mPlacement == EGenericObject::kPlaceNone) position.z = mGenericObject->mHeightOffset;
  return position;
}

void GenericObject::SetPosition(const eng::Vec3& position) {
  if (!IsValid()) return;
  mGenericObject->SetPosition(position.x, position.y, position.z);
  if (mGenericObject->mPlacement == EGenericObject::kPlaceNone) mGenericObject->SetHeightOffset(position.z);
}

void GenericObject::UpdatePlacement() {
  if (!IsValid()) return;
  mGenericObject->mPlacementPending = true;
  mGenericObject->ApplyPlacement();
}

void GenericObject::ClearPlacement() {
  if (IsValid()) mGenericObject->SetPlacement(EGenericObject::kPlaceNone);
}

void GenericObject::SetPlacement(int32_t mode) {
  if (IsValid()) mGenericObject->SetPlacement(mode);
}

void GenericObject::GetStandHeight(float x, float y, float& z) const {
  if (!IsValid()) return;
  // The object's own placement decides where it would stand; the object does not move.
  eng::Vec3 point{x, y, z};
  eng::Mat3 rotation = mGenericObject->mRotation;
  mGenericObject->PlaceCandidate(point, rotation);
  z = point.z;
}

void GenericObject::CopyPlacement(const GenericObject* other) {
  if (!IsValid() || other == nullptr || !other->IsValid()) return;
  const EGenericObject& source = *other->mGenericObject;
  const int32_t mode = source.mPlacement;
  const eng::Vec3 position = source.mPosition;
  const float heightOffset = source.mHeightOffset;
  mGenericObject->SetPlacement(mode);
  mGenericObject->SetPositionVector(position);
  mGenericObject->SetHeightOffset(heightOffset);
}

void GenericObject::SetRotation(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                                float m8) {
  if (IsValid()) mGenericObject->SetRotation(eng::Mat3{{m0, m1, m2, m3, m4, m5, m6, m7, m8}});
}

void GenericObject::CopyRotation(const GenericObject* other) {
  if (!IsValid() || other == nullptr || !other->IsValid()) return;
  const eng::Mat3 rotation = other->mGenericObject->mRotation;
  mGenericObject->SetRotation(rotation);
}

// Only the first column (m0, m3, m6: the forward axis) counts, and its z is dropped.
void GenericObject::SetHeading(float m0, float /*m1*/, float /*m2*/, float m3, float /*m4*/, float /*m5*/,
                               float /*m6*/, float /*m7*/, float /*m8*/) {
  if (!IsValid()) return;
  // The forward axis laid flat and normalised; a vertical one leaves the zero vector.
  eng::Vec3 forward{m0, m3, 0.0f};
  const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y);
  if (length > 0.0f) forward = {forward.x / length, forward.y / length, 0.0f};
  // side = (0, 0, 1) x forward
  const eng::Vec3 side{-forward.y, forward.x, 0.0f};
  mGenericObject->SetRotation(eng::Mat3{{forward.x, side.x, 0.0f, forward.y, side.y, 0.0f, 0.0f, side.z, 1.0f}});
}

void GenericObject::GetRotation(float& m0, float& m1, float& m2, float& m3, float& m4, float& m5, float& m6,
                                float& m7, float& m8) const {
  if (!IsValid()) return;
  const float* m = mGenericObject->mRotation.m;
  m0 = m[0];
  m1 = m[1];
  m2 = m[2];
  m3 = m[3];
  m4 = m[4];
  m5 = m[5];
  m6 = m[6];
  m7 = m[7];
  m8 = m[8];
  BLConsolePrintf("Rotation of GameObject: %f %f %f %f %f %f %f %f %f", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                  m[7], m[8]);
}

void GenericObject::GetDirection(float& x, float& y, float& z) const {
  if (!IsValid()) return;
  const eng::Vec3 forward = mGenericObject->mRotation.Column(0);
  x = forward.x;
  y = forward.y;
  z = forward.z;
}

eng::Vec3 GenericObject::GetDirectionVector() const {
  if (!IsValid()) return {};
  return mGenericObject->mRotation.Column(0);
}

void GenericObject::SetDirectionVector(const eng::Vec3& direction) { SetDirection(direction.x, direction.y, direction.z); }

void GenericObject::SetDirection(float x, float y, float z) {
  // The engine's look-at from the origin to (x, y, z) with z up.
  if (IsValid()) mGenericObject->SetRotation(eng::LookAtRotation({x, y, z}));
}

void GenericObject::GetEntityPosition(float& x, float& y, float& z) const {
  if (!IsValid()) return;
  const eng::Vec3 position =
      mGenericObject->mEntity != nullptr ? mGenericObject->mEntity->GetPosition() : mGenericObject->mPosition;
  x = position.x;
  y = position.y;
  z = position.z;
}

float GenericObject::GetHeightOffset() const { return IsValid() ? mGenericObject->mHeightOffset : 0.0f; }

// ---------------------------------------------------------------------------------------------
// Geometry

float GenericObject::GetDistance(const GenericObject* other) const {
  if (!IsValid() || other == nullptr || !other->IsValid()) return kHandleFarDistance;
  return HandleDistance3(GetPosition(), other->GetPosition());
}

float GenericObject::GetDistanceTo(float x, float y, float z) const {
  if (!IsValid()) return kHandleFarDistance;
  return HandleDistance3(GetPosition(), {x, y, z});
}

float GenericObject::GetDistance2D(const GenericObject* other) const {
  if (!IsValid() || other == nullptr || !other->IsValid()) return kHandleFarDistance;
  return HandleDistance2(GetPosition(), other->GetPosition());
}

bool GenericObject::IsNearCommandTarget(float distance) const {
  if (!IsValid()) return false;
  // The session's own target (a remote command's while one runs), else the clicked position.
  eng::Vec4 target = GetCursorPosition();
  GetSceneGameSession().GetCommandTargetPosition(target);
  return HandleDistance3(eng::Xyz(target), GetPosition()) < distance;
}

bool GenericObject::IsInMapArea() const {
  if (!IsValid()) return false;
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsInsideMapBoundary(mGenericObject->mPosition.x, mGenericObject->mPosition.y);
}

bool GenericObject::TestCollision(const eng::Vec3& point) const {
  if (!IsValid()) return true;
  const auto* vehicle = mGenericObject->GetKind() == AK_VEHICLE ? static_cast<const EVehicle*>(mGenericObject) : nullptr;
  const int flags = vehicle != nullptr && vehicle->IsHelicopter() ? kHandleHelicopterCollisionFlags : 0;
  return GetSceneRouteFinder().HasCollision(mGenericObject, point, mGenericObject->mRotation, flags,
                                           kHandleCollisionMargin);
}

float GenericObject::GetSpeedFactorAt(const eng::Vec3& point) const {
  if (!IsValid()) return 0.0f;
  return GetSceneRouteFinder().GetSpeedFactor(mGenericObject, point);
}

eng::Vec3 GenericObject::LocalToWorld(const eng::Vec3& point) const {
  if (!IsValid()) return point;
  const eng::Entity* entity = mGenericObject->mEntity;
  if (entity == nullptr) return mGenericObject->mRotation * point + mGenericObject->mPosition;
  return entity->GetRotationMatrix() * point + entity->GetPosition();
}

eng::Vec3 GenericObject::GetChildPosition(int32_t childId) const {
  if (!IsValid()) return {};
  return eng::Xyz(mGenericObject->GetChildPosition(childId));
}

eng::Vec3 GenericObject::GetChildPositionByName(const char* name) const {
  if (name == nullptr || !IsValid()) return {};
  const Prototype* prototype = mGenericObject->GetPrototype();
  if (prototype == nullptr) return {};
  const PrototypeChild* found = nullptr;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child != nullptr && NameIs(*child, name)) found = child;
  }
  if (found == nullptr) return {};
  return eng::Xyz(mGenericObject->GetChildPosition(found->mId));
}

void GenericObject::GetBoxCorner(int corner, float& x, float& y, float& z) const {
  std::array<eng::Vec3, 8> corners;
  if (corner < 0 || corner > 7 || !IsValid() || !HandleTurnedCorners(*mGenericObject, corners)) return;
  x = corners[corner].x;
  y = corners[corner].y;
  z = corners[corner].z;
}

void GenericObject::DrawBox(int red, int green, int blue) const {
  std::array<eng::Vec3, 8> corners;
  if (!IsValid() || !HandleTurnedCorners(*mGenericObject, corners)) return;
  const eng::Color colour{HandleColourByte(red), HandleColourByte(green), HandleColourByte(blue), 255};
  // The bottom face, the top face, then the four uprights, as the engine's lines of this frame;
  // the corner numbers as its 3D messages.
  static constexpr int kHandleBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  eng::LineQueue& lines = eng::GetLineQueue();
  for (const auto& edge : kHandleBoxEdges) lines.Add(corners[edge[0]], corners[edge[1]], colour, 1.0f);
  eng::MessageQueue3D& messages = eng::GetMessageQueue3D();
  for (int i = 0; i < 8; ++i) messages.Add(corners[i], std::to_string(i));
}

void GenericObject::PrintTransform(const char* name) const {
  if (!IsValid()) return;
  const char* label = name != nullptr ? name : "";
  const eng::Vec3& p = mGenericObject->mPosition;
  const float* m = mGenericObject->mRotation.m;
  BLConsolePrintf("%s.SetPosition(%f, %f, %f)", label, p.x, p.y, p.z);
  BLConsolePrintf("%s.SetRotation(%f, %f, %f, %f, %f, %f, %f, %f, %f)", label, m[0], m[1], m[2], m[3], m[4], m[5],
                  m[6], m[7], m[8]);
}

int GenericObject::GetObjectType() const { return IsValid() ? GetTypeCodeOfKind(mGenericObject->GetKind()) : 0; }
