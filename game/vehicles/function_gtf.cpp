// The hose-connector tanker's module: four connector objects that move with the vehicle, and the
// answers about free and used connectors that hose laying asks.
#include "game/vehicles/function_gtf.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "baselib/archive.h"
#include "baselib/pathcheck.h"
#include "engine/entity.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/game_entities.h"

// Gives the vehicle up to four hose connectors as separate scene objects and keeps them at fixed
// offsets from its body. OnInstall creates the objects; SerializeFrom and ReadDelta instead take
// the identifiers of objects that the scene gets by other ways. The identifier is the reference
// that counts: GetConnector resolves it at each use, so a connector that has gone simply reads as
// missing. mAttached remembers the addresses put into the attached-object list, and
// PlaceConnectors drops stale ones before it moves anything. OnWrecked and the destructor both end
// in Release.
EVehicleFunctionGTF::EVehicleFunctionGTF(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {
  mConnectorIds.fill(-1);
  mConnectorPositions.fill({0.0f, 0.0f, 0.0f, 1.0f});
  mConnectorRotations.fill(eng::Mat3::Identity());
}

EVehicleFunctionGTF::~EVehicleFunctionGTF() { EVehicleFunctionGTF::Release(); }

// ------------------------------------------------------------------------------------------
// Connectors
// ------------------------------------------------------------------------------------------

const PrototypeChild* EVehicleFunctionGTF::FindConnectorChild(int index) const {
  if (mOwner == nullptr || mOwner->mPrototype == nullptr || index < 0 || index >= kConnectorCount) return nullptr;
  // The range check above keeps the number to one digit: "connector3" is 10 characters plus the
  // terminator, which 16 bytes hold.
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, kConnectorChildFormat, index);
  for (const PrototypeChild* child : mOwner->mPrototype->mChildren) {
    if (child == nullptr) continue;
    if (NameIs(*child, wanted)) return child;
  }
  return nullptr;
}

EGenericObject* EVehicleFunctionGTF::GetConnector(int index) const {
  const EScene* scene = EScene::Get();
  if (index < 0 || index >= kConnectorCount || mConnectorIds[index] < 0 || scene == nullptr) return nullptr;
  return scene->FindGenericObject(mConnectorIds[index]);
}

bool EVehicleFunctionGTF::IsConnectorUsed(int index) const {
  // A missing connector counts as not used.
  const EGenericObject* connector = GetConnector(index);
  return connector != nullptr && connector->mHoseCoupled > 0;
}

// A missing connector counts as free here, while GetNearestFreeConnector skips it. With all four
// missing this returns true and the other returns -1, so a caller still has to test that index.
bool EVehicleFunctionGTF::HasFreeConnector() const {
  for (int i = 0; i < kConnectorCount; ++i)
    if (GetConnector(i) == nullptr || !IsConnectorUsed(i)) return true;
  return false;
}

int EVehicleFunctionGTF::GetNearestFreeConnector(const eng::Vec4& point) const {
  int nearest = -1;
  float best = std::numeric_limits<float>::max();
  for (int i = 0; i < kConnectorCount; ++i) {
    const EGenericObject* connector = GetConnector(i);
    if (connector == nullptr || connector->mHoseCoupled > 0) continue;
    const eng::Vec3 d = connector->mPosition - Xyz(point);
    const float distance = d.Length();
    // Strictly nearer: the first of equal distances stays.
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

void EVehicleFunctionGTF::SetUpConnector(int index, EGenericObject& object, const PrototypeChild* child) {
  // 1. A pick on the connector finds the vehicle.
  if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(object.mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
  // 2.
  if (child != nullptr) {
    // Both values are relative to the vehicle's body; PlaceConnectors turns them into a scene
    // pose.
    mConnectorPositions[index] = child->mPosition;
    mConnectorRotations[index] = child->mRotation;
  }
  // 3.
  mConnectorIds[index] = object.GetId();
  // 4.
  mAttachedObjects.remove(&object);
  // The object was taken out just before, so one that a later delta names again is in the list
  // once.
  mAttachedObjects.push_back(&object);
  mAttached[index] = &object;
}

// An entry is stale when its identifier no longer leads to the same address. That covers a
// connector that has gone as well as an identifier that now belongs to another object.
void EVehicleFunctionGTF::ForgetVanishedConnectors() {
  for (int i = 0; i < kConnectorCount; ++i) {
    if (mAttached[i] == nullptr || GetConnector(i) == mAttached[i]) continue;
    const EGenericObject* vanished = mAttached[i];
    mAttachedObjects.remove_if([vanished](const EGenericObject* object) { return object == vanished; });
    mAttached[i] = nullptr;
  }
}

// Returns true even when nothing is made: a vehicle without connectors still counts as installed.
bool EVehicleFunctionGTF::OnInstall() {
  EScene* scene = EScene::Get();
  // A savegame being read names its connectors itself (they are objects of the savegame).
  if (mOwner == nullptr || scene == nullptr || mOwner->mWreck || IsReadingShadowCopy() || mOwner->mCreateFlag != 0 ||
      IsClientSession(GetSceneGameSession()) || scene->mLoadingArchive)
    return true;
  PrototypeLookup* lookup = GetPrototypeLookup();
  for (int i = 0; i < kConnectorCount; ++i) {
    const PrototypeChild* child = FindConnectorChild(i);
    // A slot whose connector is already in the scene is left alone, so a repeated call makes no
    // second object.
    if (child == nullptr || GetConnector(i) != nullptr) continue;
    Prototype* prototype = child->mPrototype;
    // A child without a prototype of its own is looked up by file name, provided that the name
    // stays within its device.
    if (prototype == nullptr && lookup != nullptr && BLUrlStaysInDevice(child->mFileName.GetText()))
      prototype = lookup->GetPrototype(child->mFileName);
    auto* object = prototype != nullptr ? dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1))
                                        : nullptr;
    if (object == nullptr) continue;
    SetUpConnector(i, *object, child);
  }
  // Puts the new objects at the vehicle now instead of at the next update.
  PlaceConnectors(true);
  return true;
}

void EVehicleFunctionGTF::PlaceConnectors(bool renewOwner) {
  ForgetVanishedConnectors();
  if (mOwner == nullptr) return;
  // The entity's pose when the vehicle has one (it is the pose after the movement step).
  const eng::Vec3 position = mOwner->mEntity != nullptr ? mOwner->mEntity->GetPosition() : mOwner->mPosition;
  const eng::Mat3 rotation = mOwner->mEntity != nullptr ? mOwner->mEntity->GetRotationMatrix() : mOwner->mRotation;
  for (int i = 0; i < kConnectorCount; ++i) {
    EGenericObject* connector = GetConnector(i);
    if (connector == nullptr) continue;
    // With the vehicle at (10, 5, 0), turned 90 degrees about z, an offset of (2, 0, 1) becomes
    // (0, 2, 1) and the connector stands at (10, 7, 1).
    const eng::Vec3 at = position + rotation * Xyz(mConnectorPositions[i]);
    // The connector's own turn applies first, then the vehicle's; the order of the factors
    // matters.
    const eng::Mat3 turned = rotation * mConnectorRotations[i];
    connector->SetTransformNoGrid(at, turned);
    if (connector->mEntity != nullptr) {
      connector->mEntity->SetPosition(at);
      connector->mEntity->SetRotationMatrix(turned);
      // The updates set the owner entity again; the call from PlacePartsFromEntity just moves the
      // connectors.
      if (renewOwner) {
        if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(connector->mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
      }
    }
  }
}

bool EVehicleFunctionGTF::Update() {
  if (mOwner != nullptr && !mOwner->mWreck) PlaceConnectors(true);
  return true;
}

bool EVehicleFunctionGTF::UpdateOnClient() {
  if (mOwner != nullptr && !mOwner->mWreck) PlaceConnectors(true);
  return true;
}

bool EVehicleFunctionGTF::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  // The movement is not needed, because the pose is computed afresh from the entity and no error
  // adds up.
  PlaceConnectors(false);
  return true;
}

void EVehicleFunctionGTF::OnWrecked() {
  Release();
  mAttachedObjects.clear();
}

// A repeated call does nothing: the identifiers are -1 after the first one, as when the destructor
// follows OnWrecked.
void EVehicleFunctionGTF::Release() {
  EScene* scene = EScene::Get();
  for (int i = 0; i < kConnectorCount; ++i) {
    EGenericObject* connector = GetConnector(i);
    if (connector != nullptr) {
      // Leaves the list before the scene removes the object, so that the list keeps no pointer to
      // it.
      mAttachedObjects.remove(connector);
      if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(connector, true);
      // The scene is not null here, since GetConnector finds nothing without one.
      scene->RemoveActor(connector);
    }
    mConnectorIds[i] = -1;
    mAttached[i] = nullptr;
  }
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionGTF::SerializeTo(BLArchive& archive) {
  for (int i = 0; i < kConnectorCount; ++i) {
    archive.WriteVec3(Xyz(mConnectorPositions[i]));
    archive.WriteMat3(mConnectorRotations[i]);
    archive.WriteInt32(mConnectorIds[i]);
  }
  return !archive.HasFailed();
}

bool EVehicleFunctionGTF::SerializeFrom(BLArchive& archive) {
  // Everything is read into locals and checked before a field changes, so a damaged archive leaves
  // the module as it was.
  std::array<eng::Vec3, kConnectorCount> positions{};
  std::array<eng::Mat3, kConnectorCount> rotations{};
  std::array<int32_t, kConnectorCount> ids{};
  for (int i = 0; i < kConnectorCount; ++i) {
    archive.ReadVec3(positions[i]);
    archive.ReadMat3(rotations[i]);
    archive.ReadInt32(ids[i]);
  }
  if (archive.HasFailed()) return false;
  for (int i = 0; i < kConnectorCount; ++i) {
    const eng::Vec3& p = positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !Finite(rotations[i]))
      return false;
  }
  for (int i = 0; i < kConnectorCount; ++i) {
    // The archive holds three components; w keeps its value.
    mConnectorPositions[i] = {positions[i].x, positions[i].y, positions[i].z, mConnectorPositions[i].w};
    mConnectorRotations[i] = rotations[i];
    mConnectorIds[i] = ids[i] < 0 ? -1 : ids[i];
    mAttached[i] = nullptr;
    // If the object is not in the scene, the identifier is still kept and a later GetConnector can
    // resolve it.
    if (EGenericObject* connector = GetConnector(i)) {
      mAttachedObjects.remove(connector);
      mAttachedObjects.push_back(connector);
      mAttached[i] = connector;
    }
  }
  return true;
}

int EVehicleFunctionGTF::WriteDelta(BLArchive& archive, int mode) {
  // A query without writing: 2 while the identifiers are still to be sent, 0 afterwards.
  if (mode != DM_WRITE) return mConnectorsSent ? 0 : 2;
  CountDeltaField(!mConnectorsSent);
  // Written even when nothing follows, because ReadDelta reads this flag first each time.
  archive.WriteBool(!mConnectorsSent);
  if (mConnectorsSent) return 0;
  if (mOwner != nullptr) mOwner->mSyncAge = 0;
  for (int32_t id : mConnectorIds) archive.WriteInt32(id);
  mConnectorsSent = true;
  return 1;
}

bool EVehicleFunctionGTF::ReadDelta(BLArchive& archive) {
  bool sent = false;
  archive.ReadBool(sent);
  if (archive.HasFailed()) return false;
  if (!sent) return true;
  std::array<int32_t, kConnectorCount> ids{};
  for (int32_t& id : ids) archive.ReadInt32(id);
  // All four identifiers must have arrived before the first slot changes.
  if (archive.HasFailed()) return false;
  EScene* scene = EScene::Get();
  for (int i = 0; i < kConnectorCount; ++i) {
    EGenericObject* object = scene != nullptr && ids[i] >= 0 ? scene->FindGenericObject(ids[i]) : nullptr;
    // A connector named before and not now is no longer shown with the vehicle.
    if (EGenericObject* old = GetConnector(i); old != nullptr && old != object) mAttachedObjects.remove(old);
    if (object == nullptr) {
      mConnectorIds[i] = -1;
      mAttached[i] = nullptr;
      continue;
    }
    // OnInstall makes no connectors on a client, so the offsets are taken from the prototype child
    // here.
    SetUpConnector(i, *object, FindConnectorChild(i));
  }
  return true;
}
