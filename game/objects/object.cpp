/*
 * Saves, loads and draws the smoke of plain objects. Writing puts the base record first and one
 * version word behind it; reading takes them back in the same order, then loads the model and
 * hands the object to the scene, and a step that fails ends the read before the scene is touched.
 * The record tail is a free function on the base type, so other classes can share it. The smoke
 * hangs on one pointer, null while there is none, and UpdateSmokeEffect brings it in line with the
 * current action.
 */
#include "game/objects/object.h"

#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/actions/action_registry.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

Actor* MakeEmptyObject() { return new EObject(); }
EGenericObject* MakeObjectFrom(Prototype* prototype) { return new EObject(prototype, 0); }

// The version that dropped the older record's string.
constexpr uint32_t kWithoutOldString = 257;

}  // namespace

EObject::EObject(uint8_t createFlag) : EGenericObject(AK_OBJECT, createFlag) {}

EObject::EObject(Prototype* prototype, uint8_t createFlag) : EGenericObject(AK_OBJECT, prototype, createFlag) {}

EObject::~EObject() { StopSmokeEffect(); }

void EObject::RegisterClass() { RegisterActorClass(AK_OBJECT, &MakeEmptyObject, &MakeObjectFrom); }

bool EObject::WriteToStream(BLFile* file) {
  if (!EGenericObject::WriteToStream(file)) return false;
  return WriteStreamUInt32(file, RecordVersion::kObject);
}

bool ReadObjectRecordTail(EGenericObject& object, BLFile* file, const char* what) {
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?%s record is cut short", what);
    return false;
  }
  // A newer program's record may hold fields this one would misread.
  if (version > RecordVersion::kObject) {
    BLConsolePrintf("?%s record version %u is newer than %u", what, version, RecordVersion::kObject);
    return false;
  }
  // A version 256 record has a string behind the word. It must be read off although it is dropped,
  // or the next read would start inside it; from 257 on nothing follows.
  if (version < kWithoutOldString) {
    BLString skipped;
    if (!ReadStreamString(file, skipped)) {
      BLConsolePrintf("?%s record is cut short", what);
      return false;
    }
  }
  return AddReadObject(object, what);
}

// A negative identifier is not looked up, and without a scene the object only gets its model.
bool AddReadObject(EGenericObject& object, const char* what) {
  EScene* scene = EScene::Get();
  // The scene keeps the actor it already has under a taken identifier and deletes the newcomer:
  // this object would be gone while its reader still holds it.
  if (scene != nullptr && object.GetId() >= 0 && scene->FindActor(object.GetId()) != nullptr) {
    BLConsolePrintf("?%s record: identifier %d is taken", what, object.GetId());
    return false;
  }
  object.LoadModel(nullptr);
  if (scene != nullptr) scene->AddActor(&object, false);
  return true;
}

bool EObject::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Object");
  if (!EGenericObject::ReadFromStream(file)) return false;
  return ReadObjectRecordTail(*this, file, "Object");
}

bool EObject::OnLoaded() {
  UpdateSmokeEffect();
  return EGenericObject::OnLoaded();
}

void EObject::StartSmokeEffect() {
  if (mSmokeEffect != nullptr) return;
  ParticleManager* manager = ParticleManager::Get();
  if (manager == nullptr) return;
  mSmokeEffect = manager->CreateEffect(kSmokeEffect);
  if (mSmokeEffect != nullptr) mSmokeEffect->SetPosition(mPosition);
}

void EObject::MoveSmokeEffect() {
  if (mSmokeEffect != nullptr) mSmokeEffect->SetPosition(mPosition);
}

// The pointer is cleared even when the manager is already gone, so a second call, such as the
// destructor's, does nothing.
void EObject::StopSmokeEffect() {
  if (mSmokeEffect == nullptr) return;
  if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(mSmokeEffect);
  mSmokeEffect = nullptr;
}

void EObject::UpdateSmokeEffect() {
  const uint8_t grenade = EActionTypeRegistry::Get().FindByName(kGrenadeAction);
  // Id 0 counts as an action that is not registered: it matches no object, and smoke still showing
  // is stopped.
  if (grenade != 0 && IsCurrentActionId(grenade)) {
    if (mSmokeEffect == nullptr) {
      StartSmokeEffect();
    } else {
      MoveSmokeEffect();
    }
  } else {
    StopSmokeEffect();
  }
}
