// Lifecycle of a game object: hiding it (parked out of the way in a game), clearing its change
// marks, removing its engine entity, deselecting it, the clean-up before it leaves the scene,
// changing its prototype, reloading its model, taking its children away, and pushing the objects
// around it with an explosion's force field.
#include <list>
#include <vector>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/actors/force_field.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/map_placeholder.h"
#include "game/objects/object_removal_hook.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/selection_highlight.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "physics/physics_entity.h"

namespace {

int ActivePlayer() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() ? session.GetActivePlayer() : 0;
}

uint32_t PlayerBit(int player) { return 1u << (static_cast<unsigned>(player) & 31u); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Hiding
// ------------------------------------------------------------------------------------------

void EGenericObject::Hide() {
  if (mHidden) return;
  HideParts();
  mHiddenPosition = {mPosition.x, mPosition.y, mPosition.z, 1.0f};
  // In a game a hidden object is parked far outside the map, where nothing meets it; Show
  // brings it back to the hidden position.
  if (GetSceneGameSession().Exists()) SetTransformNoGrid(kParkingPosition, mRotation);
  GetSceneRouteFinder().UpdateObject(this);
  if (mBarFrame != nullptr) mBarFrame->Hide();
  if (mBarFill != nullptr) mBarFill->Hide();
  GetSceneRouteFinder().RemoveObject(this);
}

void EGenericObject::ClearChanges() {
  Actor::ClearChanges();
  mCommandsChanged = false;
  mCommandFlagsChanged = false;
  mLightChanges.clear();
  mAnimationBlend = true;
  mAnimationImmediate = false;
}

// ------------------------------------------------------------------------------------------
// Entities and children
// ------------------------------------------------------------------------------------------

void EGenericObject::RemoveEntity(bool keepHighlight) {
  if (GetSceneEditor().Exists()) mEntityRemoved = true;
  // A model entity that carries the bodies itself goes with the model entity.
  if (mPhysicsEntity != nullptr && static_cast<eng::Entity*>(mPhysicsEntity) == mEntity) {
    mPhysicsEntity->ReleaseActors();
    mPhysicsEntity = nullptr;
    mOwnsPhysicsEntity = false;
  }
  RemoveObjectEntity();
  ReleaseOwnPhysicsEntity();
  if (!keepHighlight) {
    delete mSelectionHighlight;
    mSelectionHighlight = nullptr;
  }
  HideLights();
  for (auto& object : mShadowObjects)
    if (object != nullptr) object->SetVisibleBitmask(0);
  RemoveChildren();
}

void EGenericObject::ReleaseOwnPhysicsEntity() {
  // An entity handed in from outside (a test's, the model entity) stays with its owner.
  if (mPhysicsEntity == nullptr || !mOwnsPhysicsEntity) return;
  // The bodies point into the description: they leave the world before it goes.
  mPhysicsEntity->ReleaseActors();
  mPhysicsEntity->SetModel(nullptr);
  eng::Entity* entity = mPhysicsEntity;
  mPhysicsEntity = nullptr;
  mOwnsPhysicsEntity = false;
  ReleaseEngineEntity(entity);
  mPhysicsModel.reset();
  mPhysicsDriven = false;
  mPhysicsBodies = true;
}

void EGenericObject::RemoveChildEntities() {
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    EChildPart* part = node->mValue;
    RemoveChildEntity(*part);
    part->animControl.Reset();
    delete part;
  }
  mChildren.Clear();
  mChildrenCreated = false;
}

void EGenericObject::RemoveChildren() {
  RemoveChildEntities();
  EScene* scene = EScene::Get();
  const bool editor = GetSceneEditor().Exists();
  const std::vector<Actor*> fires = std::move(mFireObjects);
  mFireObjects.clear();
  for (Actor* fire : fires) {
    if (fire == nullptr) continue;
    // Only a fire object the scene lists is taken out; the scene deletes it in a game, the
    // editor keeps removed actors, so it is deleted here.
    if (scene != nullptr && scene->FindActor(fire->GetId()) == fire) {
      scene->RemoveActor(fire);
      if (editor) delete fire;
    }
  }
}

void EGenericObject::ReloadModel(const char* name) {
  RemoveChildren();
  LoadModel(name);
  mCurrentAnimation = nullptr;
  SetupAnimations();
}

void EGenericObject::ReloadModelW(const char16_t* name) {
  RemoveChildren();
  LoadModelW(name);
  mCurrentAnimation = nullptr;
  SetupAnimations();
}

void EGenericObject::ClearAnimationWait() {
  if (mWaitForAnimation && IsAnimationDone()) mWaitForAnimation = false;
}

// ------------------------------------------------------------------------------------------
// Selection
// ------------------------------------------------------------------------------------------

void EGenericObject::DeselectForPlayer(int player) {
  const SceneGameSession& session = GetSceneGameSession();
  EMission* mission = session.Exists() ? session.GetMission() : nullptr;
  if (mission != nullptr && IsSelectedByPlayer(player) && !mission->IsDeselectionAllowed(this, player)) return;
  mSelectionMask &= ~PlayerBit(player);
  CancelCommandModes(false);
}

void EGenericObject::Deselect() {
  mSelectionMask &= ~PlayerBit(ActivePlayer());
  CancelCommandModes(false);
}

void EGenericObject::DeselectAll() {
  mSelectionMask = 0;
  CancelCommandModes(false);
}

// ------------------------------------------------------------------------------------------
// Leaving the scene
// ------------------------------------------------------------------------------------------

void EGenericObject::OnRemove() {
  GetSceneHud().OnObjectDestroyed(this);
  ReleaseAttachedForRemoval();
  const SceneGameSession& session = GetSceneGameSession();
  if (EMission* mission = session.Exists() ? session.GetMission() : nullptr) mission->OnObjectRemoved(this);
  if (ObjectRemovedHook hook = GetObjectRemovedHook()) hook(this);
  ReturnVehicleNumber();
}

namespace {
ObjectRemovedHook gObjectRemovedHook = nullptr;
}  // namespace

void SetObjectRemovedHook(ObjectRemovedHook hook) { gObjectRemovedHook = hook; }
ObjectRemovedHook GetObjectRemovedHook() { return gObjectRemovedHook; }

// The attached objects and the carried person go with the object, found through the identifiers
// the attachment and carrying operations keep current.
void EGenericObject::ReleaseAttachedForRemoval() {
  EScene* scene = EScene::Get();
  const std::list<int32_t> attached = std::move(mAttachedObjects);
  mAttachedObjects.clear();
  if (scene != nullptr) {
    SceneGameSession& session = GetSceneGameSession();
    for (int32_t id : attached) {
      EGenericObject* object = scene->FindGenericObject(id);
      if (object == nullptr || object == this) continue;
      object->OnRemove();
      // A wreck carried away scores for the carrier's owner.
      if (session.IsHostSession() && object->GetKind() == AK_VEHICLE)
        session.AddPlayerScore(mPlayerIndex, SceneGameSession::ECS_TRANSPORT_WRECK);
      object->mAttachedToID = 0;
      scene->RemoveActor(object);
    }
  }
  if (GetCarriedPersonID() != -1 && scene != nullptr) {
    EGenericObject* person = scene->FindGenericObject(GetCarriedPersonID());
    // A person held by the same holder as the object (both in one container) stays.
    const bool sameHolder = person != nullptr && mContainerID >= 0 && person->mContainerID == mContainerID;
    if (person != nullptr && person != this && !sameHolder) {
      person->OnRemove();
      scene->RemoveActor(person);
    }
  }
  mLinkedID1 = -1;
}

// ------------------------------------------------------------------------------------------
// Prototype
// ------------------------------------------------------------------------------------------

void EGenericObject::SetPrototype(const char16_t* fileName) { SwitchPrototype(fileName); }

bool EGenericObject::SwitchPrototype(const char16_t* fileName) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* prototype = lookup != nullptr && fileName != nullptr ? lookup->GetPrototype(BLWString(fileName)) : nullptr;
  if (prototype == nullptr) return false;
  if (GetSceneGameSession().IsHostingPeers() && mID >= 0) GetSceneNetEvents().QueueChangePrototype(mID, BLWString(fileName));
  RemoveAllCommands();
  mCommandsChanged = true;
  mTerrainClass = prototype->mTerrainClass;
  RemoveEntity(true);
  mPrototype = prototype;
  NoteLightBindingChanged();
  RemoveChildren();
  // No name: the new prototype's own model.
  LoadModel(nullptr);
  mCurrentAnimation = nullptr;
  SetupAnimations();
  mPlacement = prototype->mPlacement;
  mCollision = prototype->mCollision;
  for (const BLString& name : prototype->mCommands) AddCommand(name.GetText(), true);
  SetFlags(prototype->mFlags);
  UpdateDefaultKindMarks();
  UpdateStaticFlag();
  // The scene's update list holds the objects that are not static: it follows the flag.
  if (EScene* scene = EScene::Get(); scene != nullptr && mID >= 0 && scene->FindGenericObject(mID) == this) {
    if (IsStatic()) {
      scene->RemoveUpdateObject(this);
    } else if (!scene->IsUpdateObject(this)) {
      scene->AddUpdateObject(this);
    }
  }
  mLightStates.Clear();
  RebuildLights();
  return true;
}

bool EGenericObject::IsPeerPrototypeName(const char16_t* fileName) {
  if (fileName == nullptr || !BLUrlStaysInDevice(fileName)) return false;
  static constexpr char16_t kFolder[] = u"mod:Prototypes/";
  const BLWString name(fileName);
  const size_t length = sizeof(kFolder) / sizeof(kFolder[0]) - 1;
  if (static_cast<size_t>(name.GetLength()) <= length) return false;
  return BLWideCompareNoCase(BLWString(name.Left(static_cast<int>(length))).GetText(), kFolder) == 0;
}

bool EGenericObject::ApplyPeerPrototype(const char16_t* fileName) {
  if (!IsPeerPrototypeName(fileName)) {
    BLConsolePrintf("?Prototype change refused for object %d: not a prototype file", mID);
    return false;
  }
  SetPrototype(fileName);
  return true;
}

// ------------------------------------------------------------------------------------------
// Explosions and force fields
// ------------------------------------------------------------------------------------------

void EGenericObject::ApplyExplosionForce(float force, float radius) {
  // The blast lasts one tick and pushes away from a point at the bottom of the object.
  ForceField field;
  field.mDisplay = false;
  field.mForce = force;
  field.mDuration = 1;
  field.mForceFactor = 1.0f;
  field.mForceType = ForceField::kQuadratic;
  field.mRadius = radius;
  field.mType = ForceField::kRadial;
  field.mPosition = {mPosition.x, mPosition.y, GetBoxMin().z, 1.0f};
  ApplyForceField(field);
}

void EGenericObject::ApplyForceField(ForceField& field) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  SceneGrid& grid = scene->mGrid;
  const float r = field.mRadius;
  // Persons and vehicles first: a person whose physics does not simulate yet stops what it does
  // (the actions told) and falls into its physical reaction; whatever simulates is pushed.
  grid.FindObjects(field.mPosition.x, field.mPosition.y, field.mPosition.z, r, AK_PERSON | AK_VEHICLE);
  const std::vector<Actor*> units = grid.GetResults();
  for (Actor* actor : units) {
    if (!IsGameObjectKind(actor->GetKind())) continue;
    auto* unit = static_cast<EGenericObject*>(actor);
    if (unit->GetKind() == AK_PERSON && !unit->mPhysicsDriven) {
      unit->mActionList.StopAll(true);
      unit->mActionList.Clear();
      unit->EnablePhysics();
    }
    if (unit->mPhysicsDriven) unit->ApplyForceFieldPush(&field);
  }
  grid.FindObjects(field.mPosition.x, field.mPosition.y, field.mPosition.z, r, AK_OBJECT);
  const std::vector<Actor*> objects = grid.GetResults();
  for (Actor* actor : objects) {
    if (actor == this || !IsGameObjectKind(actor->GetKind())) continue;
    auto* object = static_cast<EGenericObject*>(actor);
    if (object->mPhysicsDriven) object->ApplyForceFieldPush(&field);
  }
}

// ------------------------------------------------------------------------------------------
// Placeholders of a map
// ------------------------------------------------------------------------------------------

bool IsMapPlaceholder(const EGenericObject& object) {
  if (!object.HasFlag(OF_HIDDEN)) return false;
  if (object.GetKind() == AK_VEHICLE) return !object.IsWrecked();
  if (object.GetKind() == AK_OPEN_HOUSE) return !object.IsBurning();
  return object.GetKind() == AK_PERSON && object.GetInjuryState() <= 0;
}

void EnterGameHidden(EGenericObject& object) {
  if (IsMapPlaceholder(object) && !object.IsHidden()) object.Hide();
}
