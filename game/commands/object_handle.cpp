/*
 * Lets callers reach scene actors through an identifier, a remembered pointer and a serial, none
 * of which keeps the actor alive. Queries and actions that touch the held actor first ask IsValid,
 * which looks the identifier up in the current scene, and otherwise give a neutral answer or do
 * nothing. IsValid is virtual, so the base operations apply the stricter test of FireObjectHandle
 * when called on one. Changes that concern path finding are written to the object first and then
 * passed to the scene's route finder.
 */
#include "game/commands/object_handle.h"

#include "baselib/codepage.h"
#include "game/actors/virtual_object.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"

namespace {

// The heat CoolDown takes away, and its factor.
constexpr float kHandleCoolDownHeat = -1000000.0f;
constexpr float kHandleCoolDownFactor = 1000.0f;

// The kind test is what makes the static_cast correct; null and actors of other kinds give null.
VirtualObject* HandleVirtualObject(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_VIRTUAL_OBJECT ? static_cast<VirtualObject*>(actor) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(Actor* actor)
    : mId(actor != nullptr ? actor->GetId() : 0), mObject(actor), mSerial(actor != nullptr ? actor->GetSerial() : 0) {}

// Copies the stored serial instead of asking the actor for it: the pointer may be stale by now,
// and a copy of an invalid handle has to stay invalid.
GameObject::GameObject(const GameObject& other) : mId(other.mId), mObject(other.mObject), mSerial(other.mSerial) {}

GameObject& GameObject::operator=(const GameObject& other) {
  if (this == &other) return *this;
  mId = other.mId;
  mObject = other.mObject;
  mSerial = other.mSerial;
  return *this;
}

// Reads the actor at once, so it must be alive here. On a FireObjectHandle only the base part
// changes: with a different actor the handle is invalid until SetFireObject is given that same
// actor.
void GameObject::Assign(Actor* actor) {
  mId = actor != nullptr ? actor->GetId() : 0;
  mObject = actor;
  mSerial = actor != nullptr ? actor->GetSerial() : 0;
}

// The serial is taken from whichever actor holds the identifier now, so the handle stands for that
// one and not for an earlier holder.
GameObject GameObject::FromId(int32_t id) {
  const EScene* scene = EScene::Get();
  return GameObject(scene != nullptr ? scene->FindActor(id) : nullptr);
}

// The order of the tests matters. The stored pointer is dereferenced for its serial only after the
// lookup has returned the same address, so a pointer to a destroyed actor is compared but not
// followed. Example: a handle took identifier 7 and serial 12; if a new actor sits at the same
// address under 7 with serial 15, the lookup matches but 15 differs from 12 and the handle is
// invalid.
bool GameObject::IsValid() const {
  if (mObject == nullptr) return false;
  const EScene* scene = EScene::Get();
  // The scene still has an actor of that identifier at that address; it is the handle's own only
  // when its serial is the one the handle took (the address may have been reused).
  return scene != nullptr && scene->FindActor(mId) == mObject && mObject->GetSerial() == mSerial;
}

Actor* GameObject::GetObject() const { return IsValid() ? mObject : nullptr; }

// An invalid handle reports AK_UNKNOWN, so asking for a real kind such as AK_FIRE_OBJECT gives
// null for it and the raw pointer is handed out only after validation.
Actor* GameObject::ActorOfKind(const GameObject& other, uint32_t kind) {
  return other.GetType() == kind ? other.mObject : nullptr;
}

eng::Vec3 GameObject::GetPosition() const {
  if (!IsValid()) return {};
  return eng::Xyz(mObject->GetCenter());
}

void GameObject::SetPosition(const eng::Vec3& position) { (void)position; }

void GameObject::DrawBoundingBox(int red, int green, int blue) const {
  if (IsValid()) mObject->DrawBoundingBox(red, green, blue);
}

// A valid handle's actor is filed under the handle's identifier, which is the actor's own.
int32_t GameObject::GetId() const { return IsValid() ? mId : 0; }

uint32_t GameObject::GetType() const { return IsValid() ? mObject->GetKind() : static_cast<uint32_t>(AK_UNKNOWN); }

BLWString GameObject::GetName() const { return IsValid() ? mObject->GetWideName() : BLWString(); }

bool GameObject::IsHidden() const { return !IsValid() || mObject->IsHidden(); }

float GameObject::GetRadius() const { return IsValid() ? mObject->GetRadius() : 0.0f; }

float GameObject::GetRadius2D() const { return IsValid() ? mObject->GetRadius2D() : 0.0f; }

float GameObject::GetHeight() const { return IsValid() ? mObject->GetBoxMax().z - mObject->GetBoxMin().z : 0.0f; }

// The user value is the actor's 32-bit value that its archive form keeps, so it outlives a save.
int32_t GameObject::GetUserValue() const { return IsValid() ? mObject->mExtraValue : 0; }

void GameObject::SetUserValue(int32_t value) {
  if (IsValid()) mObject->mExtraValue = value;
}

// The 0 for an unusable handle looks the same as a real distance of 0; a caller that has to tell
// them apart checks IsValid on both handles.
float GameObject::GetEdgeDistance2D(const GameObject* other) const {
  if (!IsValid() || other == nullptr || !other->IsValid()) return 0.0f;
  return mObject->GetEdgeDistance2D(*other->mObject);
}

// Only this handle has to be valid. Without a usable other the actor is still asked, with null as
// the approaching one.
eng::Vec3 GameObject::GetApproachPoint(const GameObject* other, int actionType) const {
  if (!IsValid()) return {};
  const Actor* approaching = other != nullptr && other->IsValid() ? other->mObject : nullptr;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  mObject->GetApproachPoint(point, approaching, actionType, nullptr);
  return eng::Xyz(point);
}

bool GameObject::HasName(const char* name) const {
  if (name == nullptr || !IsValid()) return false;
  const BLString& own = mObject->GetName();
  return BLAnsiCompareNoCase(own.GetText() != nullptr ? own.GetText() : "", name) == 0;
}

// Walks both texts together and stops at the first difference or when the name runs out, so it
// does not read past the name's end. Example: "fire" matches "FireTruck" after four steps, while
// "firetrucks" fails at its final s.
bool GameObject::NameStartsWith(const char* prefix) const {
  if (prefix == nullptr || !IsValid()) return false;
  const BLString& own = mObject->GetName();
  const char* text = own.GetText() != nullptr ? own.GetText() : "";
  for (; *prefix != '\0'; ++prefix, ++text) {
    if (*text == '\0' || BLAnsiToLower(*text) != BLAnsiToLower(*prefix)) return false;
  }
  return true;
}

void GameObject::Show() {
  if (IsValid()) mObject->Show();
}

void GameObject::Hide() {
  if (IsValid()) mObject->Hide();
}

bool GameObject::SetRouteClass(int32_t routeClass) {
  if (!IsValid()) return false;
  EGenericObject* object = AsGameObject(mObject);
  if (object == nullptr) return false;
  // The route class is the terrain column the route finder judges the object's shapes by.
  object->mTerrainClass = routeClass;
  GetSceneRouteFinder().UpdateTerrainClass(object);
  return true;
}

bool GameObject::RemoveFromRouteFinder() {
  if (!IsValid()) return false;
  EGenericObject* object = AsGameObject(mObject);
  if (object == nullptr) return false;
  GetSceneRouteFinder().RemoveObject(object);
  return true;
}

// A null name is passed on as empty text. The true result says only that a virtual object was
// reached, not that the name was recognised.
bool GameObject::AddTerrainClass(const char* name) {
  if (!IsValid()) return false;
  VirtualObject* zone = HandleVirtualObject(mObject);
  if (zone == nullptr) return false;
  zone->AddTerrainClass(BLString(name != nullptr ? name : ""));
  GetSceneRouteFinder().UpdateTerrainClass(zone);
  return true;
}

bool GameObject::ContainsPoint(float x, float y) const {
  if (!IsValid()) return false;
  const VirtualObject* zone = HandleVirtualObject(mObject);
  return zone != nullptr && zone->GetPolygon() != nullptr && zone->GetPolygon()->Contains(x, y);
}

// ---------------------------------------------------------------------------------------------
// FireObjectHandle

FireObjectHandle::FireObjectHandle(EFireObject* fireObject) : GameObject(fireObject), mFireObject(fireObject) {}

// An actor of another kind leaves the fire object null. The identifier and actor are still copied,
// but IsValid is false, so even GetId answers 0.
FireObjectHandle::FireObjectHandle(const GameObject& other)
    : GameObject(other), mFireObject(static_cast<EFireObject*>(ActorOfKind(other, AK_FIRE_OBJECT))) {}

FireObjectHandle::FireObjectHandle(const FireObjectHandle& other) : GameObject(other), mFireObject(other.mFireObject) {}

FireObjectHandle& FireObjectHandle::operator=(const FireObjectHandle& other) {
  if (this == &other) return *this;
  GameObject::operator=(other);
  mFireObject = other.mFireObject;
  return *this;
}

// The base test is called by its qualified name; a plain IsValid call would recurse into this
// override.
bool FireObjectHandle::IsValid() const {
  // The fire object is used only while it is the actor the scene confirms: a pointer set apart
  // from the actor (SetFireObject) is never trusted on its own.
  return mFireObject != nullptr && GameObject::IsValid() && static_cast<Actor*>(mFireObject) == mObject;
}

EFireObject* FireObjectHandle::GetFireObject() const { return IsValid() ? mFireObject : nullptr; }

eng::Vec3 FireObjectHandle::GetPosition() const { return IsValid() ? eng::Xyz(mFireObject->mPosition) : eng::Vec3{}; }

void FireObjectHandle::SetPosition(const eng::Vec3& position) {
  if (IsValid()) mFireObject->SetTransform(eng::Point(position), mFireObject->mRotation);
}

void FireObjectHandle::Ignite() {
  if (IsValid()) mFireObject->Ignite();
}

void FireObjectHandle::SetMaterial(const char* name) {
  if (IsValid()) mFireObject->SetMaterial(BLString(name != nullptr ? name : ""));
}

void FireObjectHandle::StartSmallFireEffects() {
  if (IsValid()) mFireObject->StartSmallFire();
}

void FireObjectHandle::StartLargeFireEffects() {
  if (IsValid()) mFireObject->StartLargeFire();
}

void FireObjectHandle::RemoveSmallFireEffects() {
  if (IsValid()) mFireObject->RemoveSmallFireEffects();
}

void FireObjectHandle::RemoveLargeFireEffects() {
  if (IsValid()) mFireObject->RemoveLargeFireEffects();
}

// Works through AddHeat with a negative amount, unlike Reset, which writes the state fields
// directly.
void FireObjectHandle::CoolDown() {
  if (!IsValid()) return;
  mFireObject->RemoveSmallFireEffects();
  mFireObject->RemoveLargeFireEffects();
  mFireObject->AddHeat(kHandleCoolDownHeat, kHandleCoolDownFactor, nullptr);
}

// Energy returns to 1, so an object that had burned out no longer counts as such in IsBurnedOut.
void FireObjectHandle::Reset() {
  if (!IsValid()) return;
  mFireObject->mTemperature = 0.0f;
  mFireObject->mHeat = 0.0f;
  mFireObject->mEnergy = 1.0f;
  mFireObject->mBurning = false;
  mFireObject->mActive = false;
  mFireObject->RemoveSmallFireEffects();
  mFireObject->RemoveLargeFireEffects();
}

// Switching off clears just the active flag; temperature, energy, burning state and effects are
// left as they are.
void FireObjectHandle::Activate(bool on) {
  if (!IsValid()) return;
  if (on) {
    mFireObject->Activate();
  } else {
    mFireObject->mActive = false;
  }
}

void FireObjectHandle::SetTemperature(float temperature) {
  if (IsValid()) mFireObject->mTemperature = temperature;
}

// The limit belongs to the material, so a fire object without one answers 0, just like an invalid
// handle.
float FireObjectHandle::GetMaxTemperature() const {
  if (!IsValid() || mFireObject->mMaterial == nullptr) return 0.0f;
  return mFireObject->mMaterial->mMaxTemp;
}

bool FireObjectHandle::IsBurning() const { return IsValid() && mFireObject->IsBurning(); }

float FireObjectHandle::GetEnergy() const { return IsValid() ? mFireObject->mEnergy : 1.0f; }

void FireObjectHandle::SetEnergy(float energy) {
  if (IsValid()) mFireObject->mEnergy = energy;
}

// Energy of exactly 0 counts as burned out, 0.1 does not. An invalid handle answers false, in line
// with the neutral energy of 1 from GetEnergy.
bool FireObjectHandle::IsBurnedOut() const { return IsValid() && mFireObject->mEnergy <= 0.0f; }

// The identifier, actor and serial stay untouched, so the handle is valid afterwards only if this
// is the actor it already holds. Null or another kind makes it invalid.
void FireObjectHandle::SetFireObject(Actor* actor) {
  mFireObject = actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT ? static_cast<EFireObject*>(actor) : nullptr;
}
