// The three stored forms of a fire object: the map record of free-standing fire objects, the
// typed archive of savegames and network shadow copies, and the network delta the host sends to
// its clients. Each runs the actor's form of the same kind first. Readers read into locals and
// keep nothing of a record that is cut short, holds counts beyond its caps or numbers that are
// not finite.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "baselib/checked_number.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/profiling.h"
#include "game/objects/fire_object.h"
#include "game/objects/fire_object_internal.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "net/net_string_table.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

using fireobj::AsFire;

// The first version with the smut level, with one effect of each size, with their angles, and
// with the counted lists.
constexpr uint32_t kSmutVersion = 257;
constexpr uint32_t kSingleEffectsVersion = 258;
constexpr uint32_t kSingleAnglesVersion = 259;
constexpr uint32_t kEffectListsVersion = 260;

// The delta's thresholds: the smut level's step and its important step.
constexpr float kSmutDeltaStep = 0.02f;
constexpr float kSmutDeltaImportant = 0.2f;

using eng::Finite;

bool WriteFireFloat(BLFile* file, float value) {
  return Finite(value) && WriteStreamUInt32(file, std::bit_cast<uint32_t>(value));
}

bool ReadFireFloat(BLFile* file, float& value) { return BLReadCheckedFloat(file, value); }

// Radii as the editor keeps them: the inner one not below 0, the outer one not below the inner
// one. A stored record (a hand-edited map, an old program) may bring any order.
void OrderFireRadii(float& inner, float& outer) {
  inner = std::max(inner, 0.0f);
  outer = std::max(outer, inner);
}

// A slot of a stored list: the effect's name, its offset and Euler angles.
struct StoredSlot {
  BLString name;
  eng::Vec3 offset;
  eng::Vec3 angles;
  bool hasInstance = false;
  ParticleEffect* instance = nullptr;  // made while reading an archive; released unless kept
};

bool WriteSlots(BLFile* file, const BLList<FireEffectSlot*>& slots) {
  if (!WriteStreamUInt32(file, static_cast<uint32_t>(slots.GetCount()))) return false;
  for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
    const FireEffectSlot& slot = *node->mValue;
    if (!WriteStreamString(file, slot.mName) || !WriteStreamVector(file, Xyz(slot.mOffset)) ||
        !WriteStreamVector(file, Xyz(slot.mAngles)))
      return false;
  }
  return true;
}

bool ReadSlots(BLFile* file, std::vector<StoredSlot>& out) {
  uint32_t count = 0;
  if (!ReadStreamUInt32(file, count)) return false;
  // A slot takes at least 29 bytes (an empty name and six floats).
  const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  if (count > static_cast<uint32_t>(EFireObject::kMaxStoredSlots) || static_cast<int64_t>(count) * 29 > left)
    return false;
  out.resize(count);
  for (StoredSlot& slot : out) {
    if (!ReadStreamString(file, slot.name) || !ReadStreamVector(file, slot.offset) ||
        !ReadStreamVector(file, slot.angles))
      return false;
  }
  return true;
}

// The old single effect of a size: name and offset (and angles from 259).
bool ReadSingleEffect(BLFile* file, StoredSlot& slot) {
  return ReadStreamString(file, slot.name) && ReadStreamVector(file, slot.offset);
}

void ReleaseInstances(std::vector<StoredSlot>& slots) {
  for (StoredSlot& slot : slots) {
    if (slot.instance == nullptr) continue;
    if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(slot.instance);
    slot.instance = nullptr;
  }
}

bool Cloning() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsMakingShadow();
}

// Temperature thresholds crossed in either direction between the shadow's value and the
// current one.
bool Crossed(float now, float before, float threshold) {
  return (now >= threshold && before < threshold) || (now < threshold && before >= threshold);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Map record

bool EFireObject::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const BLString material = mMaterial != nullptr ? mMaterial->mName : BLString("");
  return WriteStreamUInt32(file, RecordVersion::kFireObject) && WriteStreamVector(file, Xyz(mPosition)) &&
         WriteFireFloat(file, mInnerRadius) && WriteFireFloat(file, mOuterRadius) && WriteStreamString(file, material) &&
         WriteFireFloat(file, mSmutShown) && WriteSlots(file, mSmallFires) && WriteSlots(file, mLargeFires);
}

bool EFireObject::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("FireObject");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Fire object %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kFireObject) {
    BLConsolePrintf("?Invalid fire-object version");
    return false;
  }
  eng::Vec3 position;
  float inner = 0.0f, outer = 0.0f, smut = 0.0f;
  BLString material;
  std::vector<StoredSlot> small, large;
  bool ok = ReadStreamVector(file, position) && ReadFireFloat(file, inner) && ReadFireFloat(file, outer) &&
            ReadStreamString(file, material);
  if (ok && version >= kSmutVersion) ok = ReadFireFloat(file, smut);
  if (ok && (version == kSingleEffectsVersion || version == kSingleAnglesVersion)) {
    // One effect of each size; an empty name means none.
    small.resize(1);
    large.resize(1);
    ok = ReadSingleEffect(file, small[0]) && ReadSingleEffect(file, large[0]);
    if (ok && version == kSingleAnglesVersion)
      ok = ReadStreamVector(file, small[0].angles) && ReadStreamVector(file, large[0].angles);
    if (small[0].name.IsEmpty()) small.clear();
    if (!large.empty() && large[0].name.IsEmpty()) large.clear();
  }
  if (ok && version >= kEffectListsVersion) ok = ReadSlots(file, small) && ReadSlots(file, large);
  if (!ok) {
    BLConsolePrintf("?Fire object %d: the record is cut short or damaged", mID);
    return false;
  }
  if (!Finite(inner) || !Finite(outer) || !Finite(smut)) {
    BLConsolePrintf("?Fire object %d: the record holds values that are no numbers", mID);
    return false;
  }

  OrderFireRadii(inner, outer);
  mPosition = Point(position);
  mInnerRadius = inner;
  mOuterRadius = outer;
  mMaterialName = material;
  ResolveMaterial();
  UpdateGridBox();
  UpdateGizmo();
  if (version >= kSmutVersion) {
    mSmutShown = smut;
    if (mSmutShown > 0.0f) CreateSmutMesh();
  }
  for (const StoredSlot& slot : small) AddSmallFireEffect(slot.name, Point(slot.offset), Point(slot.angles));
  for (const StoredSlot& slot : large) AddLargeFireEffect(slot.name, Point(slot.offset), Point(slot.angles));
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) editor.OnFireObjectRead(this);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Typed archive

namespace {

// A stored particle state read past where no instance can take it.
class DroppedState : public BLPackedState {
 public:
  int SaveState(uint8_t* buffer, int capacity) override {
    (void)buffer;
    (void)capacity;
    return -1;
  }
  bool LoadState(const uint8_t* buffer, int size) override {
    (void)buffer;
    (void)size;
    return true;
  }
};

void WriteArchiveSlots(BLArchive& archive, int32_t state, const BLList<FireEffectSlot*>& slots, bool cloning) {
  archive.WriteInt32(state);
  archive.WriteInt32(slots.GetCount());
  for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
    const FireEffectSlot& slot = *node->mValue;
    archive.WriteString(slot.mName);
    archive.WriteVec3(Xyz(slot.mOffset));
    archive.WriteVec3(Xyz(slot.mAngles));
    archive.WriteBool(slot.mInstance != nullptr);
    if (slot.mInstance != nullptr && !cloning) {
      ParticleEffectState effectState(*slot.mInstance);
      archive.WriteParticleEffect(effectState);
    }
  }
}

// Reads a list; instances are made and loaded only outside a shadow clone. False on any
// failure (the instances made so far are in `out` for the caller to release).
bool ReadArchiveSlots(BLArchive& archive, int32_t& state, std::vector<StoredSlot>& out, bool cloning) {
  int32_t count = 0;
  archive.ReadInt32(state);
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  if (count < 0 || count > EFireObject::kMaxStoredSlots || state < EFireObject::kEffectsNone ||
      state > EFireObject::kEffectsRunning) {
    archive.SetFailed();
    return false;
  }
  out.resize(static_cast<size_t>(count));
  for (StoredSlot& slot : out) {
    archive.ReadString(slot.name);
    archive.ReadVec3(slot.offset);
    archive.ReadVec3(slot.angles);
    archive.ReadBool(slot.hasInstance);
    if (archive.HasFailed()) return false;
    if (!Finite(slot.offset) || !Finite(slot.angles)) {
      archive.SetFailed();
      return false;
    }
    if (!slot.hasInstance || cloning) continue;
    ParticleManager* manager = ParticleManager::Get();
    ParticleEffect* instance = manager != nullptr ? manager->CreateEffect(slot.name.GetText()) : nullptr;
    if (instance == nullptr) {
      // Without a particle system (or the effect) the stored state is read past and dropped;
      // the slot keeps no instance.
      DroppedState dropped;
      archive.ReadParticleEffect(dropped);
      if (archive.HasFailed()) return false;
      continue;
    }
    slot.instance = instance;
    ParticleEffectState effectState(*instance);
    archive.ReadParticleEffect(effectState);
    if (archive.HasFailed()) return false;
    if (state == EFireObject::kEffectsFading) instance->Freeze();
  }
  return true;
}

}  // namespace

bool EFireObject::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  const bool cloning = Cloning();
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteMat3(mRotation);
  archive.WriteFloat(mInnerRadius);
  archive.WriteFloat(mOuterRadius);
  archive.WriteString(mMaterialName);
  archive.WriteBool(mShown);
  archive.WriteBool(mGizmoShown);
  archive.WriteFloat(mTemperature);
  archive.WriteFloat(mHeat);
  archive.WriteFloat(mEnergy);
  archive.WriteBool(mBurning);
  archive.WriteFloat(mSmutShown);
  archive.WriteFloat(mSmut);
  archive.WriteVec3(Xyz(mSmutOrigin));
  archive.WriteMat3(mSmutRotation);
  archive.WriteBool(mInHouse);
  archive.WriteBool(mExploded);
  WriteArchiveSlots(archive, mSmallFireState, mSmallFires, cloning);
  WriteArchiveSlots(archive, mLargeFireState, mLargeFires, cloning);
  archive.WriteInt32(mFireChildId);
  archive.WriteString(mSmutTextureName);
  archive.WriteBool(mActive);
  archive.WriteBool(mUnlinked);
  archive.WriteBool(mFinished);
  archive.WriteInt32(mEventId);
  if (!cloning) archive.WriteBool(mListed);
  return !archive.HasFailed();
}

bool EFireObject::SerializeFrom(BLArchive& archive) {
  const bool cloning = Cloning();
  if (!cloning) {
    if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
  }
  if (!Actor::SerializeFrom(archive)) return false;

  eng::Vec3 position, smutOrigin;
  eng::Mat3 rotation, smutRotation;
  float inner = 0.0f, outer = 0.0f, temperature = 0.0f, heat = 0.0f, energy = 0.0f, smutShown = 0.0f, smut = 0.0f;
  BLString material, smutTexture;
  bool shown = false, gizmoShown = false, burning = false, inHouse = false, exploded = false;
  bool active = false, unlinked = false, finished = false, listed = false;
  int32_t smallState = 0, largeState = 0, fireChildId = -1, eventId = -1;
  std::vector<StoredSlot> small, large;

  archive.ReadVec3(position);
  BLReadCheckedMatrix(archive, rotation);
  archive.ReadFloat(inner);
  archive.ReadFloat(outer);
  archive.ReadString(material);
  archive.ReadBool(shown);
  archive.ReadBool(gizmoShown);
  archive.ReadFloat(temperature);
  archive.ReadFloat(heat);
  archive.ReadFloat(energy);
  archive.ReadBool(burning);
  archive.ReadFloat(smutShown);
  archive.ReadFloat(smut);
  archive.ReadVec3(smutOrigin);
  BLReadCheckedMatrix(archive, smutRotation);
  archive.ReadBool(inHouse);
  archive.ReadBool(exploded);
  bool ok = !archive.HasFailed() && ReadArchiveSlots(archive, smallState, small, cloning) &&
            ReadArchiveSlots(archive, largeState, large, cloning);
  if (ok) {
    archive.ReadInt32(fireChildId);
    archive.ReadString(smutTexture);
    archive.ReadBool(active);
    archive.ReadBool(unlinked);
    archive.ReadBool(finished);
    archive.ReadInt32(eventId);
    if (!cloning) archive.ReadBool(listed);
    ok = !archive.HasFailed();
  }
  const bool finite = Finite(position) && Finite(smutOrigin) && Finite(inner) && Finite(outer) &&
                      Finite(temperature) && Finite(heat) && Finite(energy) && Finite(smutShown) && Finite(smut);
  const bool textureSound = smutTexture.IsEmpty() || BLPathStaysInDevice(smutTexture.GetText());
  if (!ok || !finite || !textureSound) {
    BLConsolePrintf("?Fire object %d: the stored state is cut short or damaged", mID);
    archive.SetFailed();
    ReleaseInstances(small);
    ReleaseInstances(large);
    return false;
  }

  OrderFireRadii(inner, outer);
  mPosition = Point(position);
  mRotation = rotation;
  mInnerRadius = inner;
  mOuterRadius = outer;
  mMaterialName = material;
  ResolveMaterial();
  mShown = shown;
  mGizmoShown = gizmoShown;
  mTemperature = temperature;
  mHeat = heat;
  mEnergy = energy;
  mBurning = burning;
  mSmutShown = smutShown;
  mSmut = smut;
  mSmutOrigin = Point(smutOrigin);
  mSmutRotation = smutRotation;
  mInHouse = inHouse;
  mExploded = exploded;
  // The stored slots replace any there were.
  for (BLList<FireEffectSlot*>* slots : {&mSmallFires, &mLargeFires}) {
    for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
    slots->RemoveAll();
  }
  auto keep = [](std::vector<StoredSlot>& stored, BLList<FireEffectSlot*>& slots) {
    for (StoredSlot& slot : stored) {
      auto* kept = new FireEffectSlot(slot.name, Point(slot.offset), Point(slot.angles));
      kept->mInstance = slot.instance;
      slot.instance = nullptr;
      slots.AddTail(kept);
    }
  };
  keep(small, mSmallFires);
  keep(large, mLargeFires);
  mSmallFireState = smallState;
  mLargeFireState = largeState;
  mFireChildId = fireChildId;
  mSmutTextureName = smutTexture;
  mActive = active;
  mUnlinked = unlinked;
  mFinished = finished;
  mEventId = eventId;
  if (!cloning && listed) EnterInPlay();
  if (cloning) return true;

  // The smut level and the level shown stay as stored (the shown one trails the level by up to
  // a step); the mesh is made again once the fire object has its grid.
  SetSmutTexture(mSmutTextureName);
  // The box stays as stored (an unplaced fire object's is empty).
  if (mActive) {
    if (SceneGrid* grid = Actor::GetSceneGrid()) grid->AddObject(this);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Network delta

int EFireObject::WriteDelta(BLArchive& archive, int mode) {
  EFireObject* shadow = AsFire(mNetShadow);
  // The fire object's own burning flag is compared before the actor's part copies the actor's
  // flag into the shadow.
  const bool burningChanged = shadow == nullptr || shadow->mBurning != mBurning;
  int result = Actor::WriteDelta(archive, mode);
  bool written = false;

  // 1. Temperature: only when it crosses a threshold.
  bool temperatureChanged = shadow == nullptr;
  if (shadow != nullptr && mMaterial != nullptr) {
    const float t = mTemperature, before = shadow->mTemperature;
    if (mBurning) {
      const float m = mMaterial->mMaxTemp;
      temperatureChanged = Crossed(t, before, 0.9f * m) || Crossed(t, before, m) || Crossed(t, before, 0.0f);
    } else if (mOwner == nullptr || mOwner->GetKind() != AK_PERSON) {
      const float c = mMaterial->mCombustion;
      temperatureChanged = Crossed(t, before, 0.33f * c) || Crossed(t, before, 0.66f * c);
    }
  }
  if (temperatureChanged) result = std::max(result, 1);
  if (mode == DM_WRITE) {
    archive.WriteBool(temperatureChanged);
    if (temperatureChanged) {
      archive.WriteFloat(mTemperature);
      if (shadow != nullptr) shadow->mTemperature = mTemperature;
      written = true;
    }
  }

  // 2. Energy: reaching or leaving 0.
  const bool energyChanged =
      shadow == nullptr || (mEnergy <= 0.0f && shadow->mEnergy > 0.0f) || (mEnergy > 0.0f && shadow->mEnergy <= 0.0f);
  if (mode == DM_ASK && energyChanged) return 2;
  if (mode == DM_WRITE) {
    archive.WriteBool(energyChanged);
    if (energyChanged) {
      archive.WriteFloat(mEnergy);
      if (shadow != nullptr) shadow->mEnergy = mEnergy;
      written = true;
    }
  }

  // 3. and 4. Burning and active.
  const bool activeChanged = shadow == nullptr || shadow->mActive != mActive;
  if (mode == DM_ASK && (burningChanged || activeChanged)) return 2;
  if (mode == DM_WRITE) {
    archive.WriteBool(burningChanged);
    if (burningChanged) {
      archive.WriteBool(mBurning);
      if (shadow != nullptr) shadow->mBurning = mBurning;
      written = true;
    }
    archive.WriteBool(activeChanged);
    if (activeChanged) {
      archive.WriteBool(mActive);
      if (shadow != nullptr) shadow->mActive = mActive;
      written = true;
    }
  }

  // 5. Smut: in steps above 0.02, only while there is a mesh to show it.
  const float d = std::fabs(mSmutShown - (shadow != nullptr ? shadow->mSmutShown : 0.0f));
  const bool smutChanged = mSmutMeshObject != nullptr && (shadow == nullptr || d > kSmutDeltaStep);
  if (mode == DM_ASK && smutChanged) {
    if (d > kSmutDeltaImportant) return 2;
    result = std::max(result, 1);
  }
  if (mode == DM_WRITE) {
    archive.WriteBool(smutChanged);
    if (smutChanged) {
      archive.WriteFloat(mSmutShown);
      if (shadow != nullptr) shadow->mSmutShown = mSmutShown;
      written = true;
    }
  }

  // 6. Material: its name once in full, then as an index.
  const bool materialChanged = shadow == nullptr || shadow->mMaterial != mMaterial;
  if (mode == DM_ASK) return materialChanged ? 2 : result;
  archive.WriteBool(materialChanged);
  if (materialChanged && mode == DM_WRITE) {
    GetNetStringTable().WriteString(archive, mMaterial != nullptr ? mMaterial->mName : BLString(""));
    if (shadow != nullptr) {
      shadow->mMaterial = mMaterial;
      shadow->mMaterialName = mMaterialName;
    }
    written = true;
  }
  if (written) {
    mSyncAge = 0;
    result = std::max(result, 1);
  }
  return result;
}

bool EFireObject::ReadDelta(BLArchive& archive) {
  if (!Actor::ReadDelta(archive)) return false;
  bool temperatureChanged = false, energyChanged = false, burningChanged = false, activeChanged = false;
  bool smutChanged = false, materialChanged = false;
  float temperature = mTemperature, energy = mEnergy, smut = mSmutShown;
  bool burning = mBurning, active = mActive;
  BLString material = mMaterialName;
  archive.ReadBool(temperatureChanged);
  if (temperatureChanged) archive.ReadFloat(temperature);
  archive.ReadBool(energyChanged);
  if (energyChanged) archive.ReadFloat(energy);
  archive.ReadBool(burningChanged);
  if (burningChanged) archive.ReadBool(burning);
  archive.ReadBool(activeChanged);
  if (activeChanged) archive.ReadBool(active);
  archive.ReadBool(smutChanged);
  if (smutChanged) archive.ReadFloat(smut);
  archive.ReadBool(materialChanged);
  if (archive.HasFailed()) return false;
  if (materialChanged && !GetNetStringTable().ReadString(archive, material)) return false;
  if (!Finite(temperature) || !Finite(energy) || !Finite(smut)) {
    archive.SetFailed();
    return false;
  }

  if (temperatureChanged) mTemperature = temperature;
  if (energyChanged) mEnergy = energy;
  if (burningChanged) {
    mBurning = burning;
    if (mBurning && !mListed) EnterInPlay();
  }
  if (activeChanged) {
    mActive = active;
    if (!mActive) FadeOutFires();
  }
  if (smutChanged) {
    if (EFireObject* shadow = AsFire(mNetShadow)) shadow->mSmutShown = smut;
    SetSmut(smut);
  }
  if (materialChanged) SetMaterial(material);
  return true;
}
