// The vehicle's archive form, after the game object's: savegames, and the network shadow copies
// the scene clones from it. While the scene copies an actor the reader leaves the part entities,
// the fire object's ownership, the wreck model, the sounds and the number alone, and the copy's
// effects stand still.
//
// The reader is bounded: every count is held to a cap before the first entry is read, entries
// are read one by one, and the archive's sticky failure ends the read with false. Names of
// effects and of the siren file pass the device check before they are used.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/stored_ownership.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

// The archive version from which the siren file is stored.
constexpr int32_t kWithSirenFile = 279;

bool CopiesActor() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsMakingShadow();
}

void WritePart(BLArchive& archive, const EChildPart& part) {
  archive.WriteInt32(part.id);
  archive.WriteBool(part.enabled);
  archive.WriteMat3(part.localRotation);
  archive.WriteVec3(Xyz(part.offset));
  archive.WriteInt32(static_cast<int32_t>(part.stateMask));
  archive.WriteBool(part.emitter);
  archive.WriteBool(part.visible);
}

void WriteVehicleParts(BLArchive& archive, const BLMapTree<int32_t, EChildPart*>& parts) {
  archive.WriteUInt32(static_cast<uint32_t>(parts.GetCount()));
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
    archive.WriteInt32(node->mKey);
    WritePart(archive, *node->mValue);
  }
}

// Reads the part states into fresh records; `unique` adds an entry only when its key is new.
bool ReadParts(BLArchive& archive, BLMapTree<int32_t, EChildPart*>& parts, bool unique) {
  const uint32_t count = ReadCappedCount(archive, EVehicle::kMaxStoredParts);
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t key = 0;
    archive.ReadInt32(key);
    auto part = std::make_unique<EChildPart>();
    part->id = -1;
    part->visible = true;
    archive.ReadInt32(part->id);
    archive.ReadBool(part->enabled);
    archive.ReadMat3(part->localRotation);
    eng::Vec3 offset;
    archive.ReadVec3(offset);
    part->offset = {offset.x, offset.y, offset.z, 1.0f};
    int32_t mask = 0;
    archive.ReadInt32(mask);
    part->stateMask = static_cast<uint32_t>(mask);
    archive.ReadBool(part->emitter);
    archive.ReadBool(part->visible);
    if (archive.HasFailed()) return false;
    if (unique && parts.Find(key) != nullptr) continue;
    parts.Insert(key, part.release());
  }
  return !archive.HasFailed();
}

void WriteSeats(BLArchive& archive, const std::vector<int32_t>& seats, int32_t capacity) {
  archive.WriteInt32(static_cast<int32_t>(seats.size()));
  for (int32_t id : seats) archive.WriteInt32(id);
  archive.WriteInt32(capacity);
}

bool ReadSeats(BLArchive& archive, std::vector<int32_t>& seats, int32_t& capacity) {
  const int32_t count = ReadCappedCount(archive, EVehicle::kMaxStoredSeats);
  std::vector<int32_t> read;
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    read.push_back(id);
  }
  const int32_t stored = ReadCappedCount(archive, EVehicle::kMaxStoredSeats);
  if (archive.HasFailed()) return false;
  seats = std::move(read);
  capacity = stored;
  return true;
}

// The stored state of an effect that is not made again: read past and dropped.
class SkippedEffectState : public BLPackedState {
 public:
  int SaveState(uint8_t*, int) override { return 0; }
  bool LoadState(const uint8_t*, int) override { return true; }
};

void WriteEffect(BLArchive& archive, ParticleEffect* effect) {
  archive.WriteBool(effect != nullptr);
  if (effect == nullptr) return;
  ParticleEffectState state(*effect);
  archive.WriteParticleEffect(state);
}

// An effect stored as present is made again by its name and reads its state; a name that leaves
// the data folder, or a manager that is missing, reads the state past. A copy's effect stands
// still. False when the archive fails.
bool ReadEffect(BLArchive& archive, const BLString& name, ParticleEffect*& effect, bool copy) {
  bool present = false;
  archive.ReadBool(present);
  if (archive.HasFailed()) return false;
  ParticleManager* particles = ParticleManager::Get();
  if (effect != nullptr && particles != nullptr) particles->ReleaseEffect(effect);
  effect = nullptr;
  if (!present) return true;
  const char* text = name.GetText() != nullptr ? name.GetText() : "";
  const bool allowed = BLUrlStaysInDevice(text);
  if (!allowed) BLConsolePrintf("?Vehicle effect name leaves its folder: %s", text);
  ParticleEffect* made = allowed && particles != nullptr && text[0] != '\0' ? particles->CreateEffect(text) : nullptr;
  if (made == nullptr) {
    SkippedEffectState skipped;
    archive.ReadParticleEffect(skipped);
    return !archive.HasFailed();
  }
  ParticleEffectState state(*made);
  archive.ReadParticleEffect(state);
  if (archive.HasFailed()) {
    particles->ReleaseEffect(made);
    return false;
  }
  if (copy) made->Freeze();
  effect = made;
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

bool EVehicle::SerializeTo(BLArchive& archive) {
  if (!EGenericObject::SerializeTo(archive)) return false;
  // 1-3.
  WriteVehicleParts(archive, mDoorStates);
  WriteVehicleParts(archive, mWheelStates);
  WriteVehicleParts(archive, mSuperstructStates);
  // 4-6.
  WriteSeats(archive, mPassengers, mPassengerCapacity);
  WriteSeats(archive, mTransported, mTransportCapacity);
  const EFireObject* fire = GetFireObject();
  archive.WriteInt32(fire != nullptr ? fire->GetId() : -1);
  // 7-9.
  archive.WriteFloat(mEnergy);
  archive.WriteFloat(mMaxEnergy);
  archive.WriteBool(mWreck);
  archive.WriteUInt32(static_cast<uint32_t>(mDoorAnims.size()));
  for (const auto& [id, animator] : mDoorAnims) {
    archive.WriteInt32(id);
    if (!animator->SerializeTo(archive)) return false;
  }
  // 10-14.
  archive.WriteBool(mRocking);
  archive.WriteFloat(mRockTime);
  archive.WriteInt32(0);
  archive.WriteInt32(GetFunctionType());
  if (mFunction != nullptr && !mFunction->SerializeTo(archive)) return false;
  // 15-24.
  archive.WriteBool(mParking);
  archive.WriteWString(mStandardPath);
  archive.WriteWString(mEscapePath);
  archive.WriteBool(mOnFire);
  archive.WriteBool(mSmoking);
  archive.WriteFloat(mWreckBaseHeight);
  archive.WriteFloat(mWreckHopTime);
  archive.WriteBool(mWreckHopping);
  archive.WriteWString(mEnclosedPerson);
  // A sound handle means nothing to another run: the siren's place holds 1 while it sounds (or
  // is to sound again once a load has finished) and "none" otherwise.
  archive.WriteInt32(mSirenSound > 0 || mSirenRestartPending ? 1 : -1);
  archive.WriteFloat(mSirenTime);
  archive.WriteMat3(mWheelSpinLeft);
  archive.WriteMat3(mWheelSpinRight);
  archive.WriteString(mSmokeEffectName);
  archive.WriteString(mFireEffectName);
  // 25-26.
  WriteEffect(archive, mSmokeEffect);
  WriteEffect(archive, mFireEffect);
  // 27-35.
  archive.WriteFloat(mPendingDamage);
  archive.WriteBool(mRecovering);
  archive.WriteFloat(mShotResistance);
  archive.WriteBool(mRemoveAfterExplosion);
  archive.WriteFloat(mBrakeLight);
  archive.WriteBool(mIdleLightsOn);
  archive.WriteFloat(mSmokeLevel);
  archive.WriteFloat(mSmokeLevelDuration);
  archive.WriteInt32(static_cast<int32_t>(mSmokeLayerIntensity.size()));
  for (float intensity : mSmokeLayerIntensity) archive.WriteFloat(intensity);
  archive.WriteBool(mIncidentWreck);
  // 36-38.
  archive.WriteInt32(static_cast<int32_t>(mAttachments.size()));
  for (const Attachment& attached : mAttachments) {
    archive.WriteInt32(attached.id);
    archive.WriteVec3(Xyz(attached.offset));
  }
  // Whether the train's sound plays (1) or not (-1), never its handle: the reader starts it anew.
  archive.WriteInt32(mLoopSound > 0 ? 1 : -1);
  // An archive of an older version holds no siren file.
  if (archive.GetVersion() >= kWithSirenFile) archive.WriteWString(mSirenSoundFile);
  // 39-46.
  archive.WriteInt32(mAuxValue1);
  archive.WriteInt32(mNumber);
  archive.WriteInt32(mStartEntryPointId);
  archive.WriteVec3(Xyz(mTargetPosition));
  archive.WriteMat3(mTargetRotation);
  archive.WriteFloat(mStartDelay);
  archive.WriteFloat(mRedeployDelay);
  archive.WriteBool(mNoAutoDeploy);
  archive.WriteBool(mTransportWreck);
  return !archive.HasFailed();
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

void EVehicle::ResolveReadReferences() {
  EGenericObject::ResolveReadReferences();
  if (!mSirenRestartPending) return;
  mSirenRestartPending = false;
  // The siren goes on for the time it had left, or plays once more when it was not timed.
  const float left = mSirenTime;
  if (mSirenSound < 1) Siren(left);
}

bool EVehicle::ClaimStoredHoldings(StoredOwnership& owners) const {
  if (!EGenericObject::ClaimStoredHoldings(owners)) return false;
  // A person rides in one seat of one vehicle, as a passenger or transported (0: a free seat).
  for (const std::vector<int32_t>* seats : {&mPassengers, &mTransported})
    for (int32_t id : *seats)
      if (id > 0 && !owners.Claim(StoredOwnership::Hold::kSeat, id, mID)) return false;
  // The vehicle's own fire object may be one of its fire children's as well.
  return mFireObject == nullptr ||
         owners.Claim(StoredOwnership::Hold::kFireObject, mFireObject->GetId(), mID, /*mayRepeat=*/true);
}

bool EVehicle::SerializeFrom(BLArchive& archive) {
  // 1.
  if (!EGenericObject::SerializeFrom(archive)) return false;
  const bool copy = CopiesActor();
  EScene* scene = EScene::Get();
  if (!copy) ClearStoredChildren();

  // 2. Doors and wheels once per id; superstructures as they come.
  if (!ReadParts(archive, mDoorStates, true) || !ReadParts(archive, mWheelStates, true) ||
      !ReadParts(archive, mSuperstructStates, false))
    return false;
  if (!copy) {
    ReloadStoredChildren();
    UpdateShadowCasting();
  }

  // 3.
  if (!ReadSeats(archive, mPassengers, mPassengerCapacity) || !ReadSeats(archive, mTransported, mTransportCapacity))
    return false;

  // 4. The fire object: the vehicle takes over the stored one; a copy only looks it up, and
  // not at all in a multiplayer match.
  int32_t fireId = -1;
  archive.ReadInt32(fireId);
  if (archive.HasFailed()) return false;
  if (!copy) {
    // The vehicle's own fire object stays when the record names it.
    if (mFireObject != nullptr && mFireObjectId != fireId && scene != nullptr &&
        scene->FindFireObject(mFireObjectId) == mFireObject) {
      mFireObject->mOwner = nullptr;
      mFireObject->mUnit = nullptr;
      scene->RemoveFireObject(mFireObject);
    }
    mFireObject = nullptr;
    mFireObjectId = -1;
    mNamedFireObjectId = -1;
    EFireObject* fire = scene != nullptr && fireId >= 0 ? ToFireObject(scene->FindFireObject(fireId)) : nullptr;
    if (fire != nullptr) {
      mFireObject = fire;
      mFireObjectId = fireId;
      fire->mOwner = this;
      fire->mUnit = this;
    }
  } else {
    // The copy names the fire object by identifier (see GetFireObject) and never owns it.
    mFireObject = nullptr;
    mFireObjectId = -1;
    mNamedFireObjectId = -1;
    if (scene != nullptr && fireId >= 0 && !GetSceneGameSession().IsMultiplayerSession() &&
        ToFireObject(scene->FindFireObject(fireId)) != nullptr)
      mNamedFireObjectId = fireId;
  }

  // 5-9.
  archive.ReadFloat(mEnergy);
  archive.ReadFloat(mMaxEnergy);
  bool wreck = false;
  archive.ReadBool(wreck);
  mWreck = wreck;
  const uint32_t animations = ReadCappedCount(archive, kMaxStoredDoorAnims);
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  mDoorAnims.clear();
  for (uint32_t i = 0; i < animations && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    const EPrototypeDoor* door = nullptr;
    if (vehicle != nullptr) {
      for (const PrototypeChild* child : vehicle->mDoors)
        if (child != nullptr && child->mId == id) door = dynamic_cast<const EPrototypeDoor*>(child);
    }
    auto* part = mDoorStates.Find(id);
    auto animator = std::make_unique<DoorAnimator>();
    // A door the prototype does not have is read past: the animation has nothing to turn.
    if (door != nullptr) animator->Bind(this, door, part != nullptr ? part->mValue : nullptr);
    if (!animator->SerializeFrom(archive) || archive.HasFailed()) return false;
    if (door == nullptr) continue;
    if (mDoorAnims.find(id) == mDoorAnims.end()) mDoorAnims.emplace(id, std::move(animator));
  }

  // 10-14.
  archive.ReadBool(mRocking);
  archive.ReadFloat(mRockTime);
  int32_t reserved = 0;
  archive.ReadInt32(reserved);
  int32_t type = 0;
  archive.ReadInt32(type);
  if (archive.HasFailed()) return false;
  SetFunctionType(type);
  if (mFunction != nullptr && !mFunction->SerializeFrom(archive)) return false;
  if (archive.HasFailed()) return false;
  if (type == 4 && mAuxValue2 > 0 && !copy) {
    // The other model of the ASF; the vehicle keeps its own when that one cannot be had.
    if (!SwapModelEntity(BLString(kAlternateAsfModel))) LoadModel(nullptr);
  }

  // 15.
  bool parking = false;
  archive.ReadBool(parking);
  SetLightsDisabled(parking);
  // 16-24.
  archive.ReadWString(mStandardPath);
  archive.ReadWString(mEscapePath);
  archive.ReadBool(mOnFire);
  archive.ReadBool(mSmoking);
  archive.ReadFloat(mWreckBaseHeight);
  archive.ReadFloat(mWreckHopTime);
  archive.ReadBool(mWreckHopping);
  archive.ReadWString(mEnclosedPerson);
  // The siren's place: above 0 while it sounded (older savegames hold the handle of a sound of
  // the run that wrote them, which would name whatever this run plays under that number). The
  // siren starts again once the load has resolved the scene.
  int32_t storedSiren = -1;
  archive.ReadInt32(storedSiren);
  if (!copy) mSirenRestartPending = storedSiren > 0;
  archive.ReadFloat(mSirenTime);
  archive.ReadMat3(mWheelSpinLeft);
  archive.ReadMat3(mWheelSpinRight);
  archive.ReadString(mSmokeEffectName);
  archive.ReadString(mFireEffectName);
  if (archive.HasFailed()) return false;
  for (const int length : {mStandardPath.GetLength(), mEscapePath.GetLength(), mEnclosedPerson.GetLength(),
                           mSmokeEffectName.GetLength(), mFireEffectName.GetLength()}) {
    if (length > kMaxStoredNameLength) {
      archive.SetFailed();
      return false;
    }
  }
  // The wreck's model, unless the scene copies the vehicle.
  if (mWreck && !copy) RestoreWreckModel();

  // 25-26.
  if (!ReadEffect(archive, mSmokeEffectName, mSmokeEffect, copy)) return false;
  if (!ReadEffect(archive, mFireEffectName, mFireEffect, copy)) return false;

  // 27-35.
  archive.ReadFloat(mPendingDamage);
  archive.ReadBool(mRecovering);
  archive.ReadFloat(mShotResistance);
  archive.ReadBool(mRemoveAfterExplosion);
  archive.ReadFloat(mBrakeLight);
  archive.ReadBool(mIdleLightsOn);
  archive.ReadFloat(mSmokeLevel);
  archive.ReadFloat(mSmokeLevelDuration);
  const int32_t layers = ReadCappedCount(archive, kMaxStoredSmokeLayers);
  std::vector<float> intensities;
  for (int32_t i = 0; i < layers && !archive.HasFailed(); ++i) {
    float intensity = 0.0f;
    archive.ReadFloat(intensity);
    intensities.push_back(intensity);
  }
  mSmokeLayerIntensity = std::move(intensities);
  archive.ReadBool(mIncidentWreck);

  // 36-38.
  const int32_t attached = ReadCappedCount(archive, kMaxStoredAttachments);
  std::list<Attachment> attachments;
  for (int32_t i = 0; i < attached && !archive.HasFailed(); ++i) {
    Attachment entry;
    eng::Vec3 offset;
    archive.ReadInt32(entry.id);
    archive.ReadVec3(offset);
    entry.offset = {offset.x, offset.y, offset.z, 1.0f};
    attachments.push_back(entry);
  }
  mAttachments = std::move(attachments);
  int32_t loopSound = -1;
  archive.ReadInt32(loopSound);
  mSirenSoundFile = BLWString();
  if (archive.GetVersion() >= kWithSirenFile) archive.ReadWString(mSirenSoundFile);
  if (archive.HasFailed()) return false;
  // The siren file is a name from outside: one that leaves its device is not kept.
  if (mSirenSoundFile.GetLength() > kMaxStoredNameLength || !BLUrlStaysInDevice(mSirenSoundFile.GetText())) {
    BLConsolePrintf("?Vehicle %d: siren file leaves its folder", mID);
    mSirenSoundFile = BLWString();
  }
  mLoopSound = -1;
  if (loopSound >= 0 && !copy) RestartTrainSound();

  // 39-46.
  archive.ReadInt32(mAuxValue1);
  int32_t number = -1;
  archive.ReadInt32(number);
  archive.ReadInt32(mStartEntryPointId);
  eng::Vec3 target;
  archive.ReadVec3(target);
  mTargetPosition = {target.x, target.y, target.z, 1.0f};
  archive.ReadMat3(mTargetRotation);
  archive.ReadFloat(mStartDelay);
  archive.ReadFloat(mRedeployDelay);
  archive.ReadBool(mNoAutoDeploy);
  archive.ReadBool(mTransportWreck);
  if (archive.HasFailed()) return false;
  // The values the vehicle computes with must be numbers.
  bool finite = std::isfinite(mTargetPosition.x) && std::isfinite(mTargetPosition.y) && std::isfinite(mTargetPosition.z);
  for (const float value : {mEnergy, mMaxEnergy, mRockTime, mWreckBaseHeight, mWreckHopTime, mSirenTime, mPendingDamage,
                            mShotResistance, mBrakeLight, mSmokeLevel, mSmokeLevelDuration, mStartDelay, mRedeployDelay})
    finite = finite && std::isfinite(value);
  for (const float value : mSmokeLayerIntensity) finite = finite && std::isfinite(value);
  if (!finite) {
    BLConsolePrintf("?Vehicle %d: a stored value is not a number", mID);
    archive.SetFailed();
    return false;
  }
  if (copy) {
    mNumber = number;
  } else {
    ApplyStoredNumber(number);
  }
  mStartEntryPoint = scene != nullptr && mStartEntryPointId > -1 ? scene->FindStartEntryPoint(mStartEntryPointId) : nullptr;
  return true;
}

// ------------------------------------------------------------------------------------------
// What the readers ask of the door, number and update work
// ------------------------------------------------------------------------------------------

void EVehicle::ClearStoredChildren() {
  // The door animations turn the part entities: they go first.
  mDoorAnims.clear();
  RemovePartEntities();
}

void EVehicle::ReloadStoredChildren() {
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  if (vehicle == nullptr) return;
  const auto reload = [this](const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts) {
    for (const PrototypeChild* child : list) {
      if (child == nullptr || child->mPrototype == nullptr) continue;
      for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
        if (node->mKey != child->mId || node->mValue->entity != nullptr) continue;
        CreateChildEntity(*child, *node->mValue);
        if (node->mValue->entity != nullptr) PlaceChildEntity(*child, *node->mValue);
      }
    }
  };
  reload(vehicle->mDoors, mDoorStates);
  reload(vehicle->mWheels, mWheelStates);
  reload(vehicle->mSuperstructures, mSuperstructStates);
}

void EVehicle::ApplyStoredNumber(int32_t number) {
  // The number overlays come with the markers' work; until then the number is the field.
  SetNumber(number);
}

void EVehicle::RestartTrainSound() {
  // The train goes on with its start sound, kept as the vehicle's loop handle so that the towing
  // update follows it with the loop.
  VehicleSounds& sounds = GetVehicleSounds();
  mLoopSound = sounds.PlayLocal(kTrainStartSound, mPosition, false);
  if (mLoopSound > 0) AddSound(static_cast<uint32_t>(mLoopSound));
}

void EVehicle::RestoreWreckModel() {
  // The new entity is visible (mask 1) at the object's place.
  LoadWreckModel(true);
  mTraceAccuracy = 7;
  UpdateShadowCasting();
  // The door animations turn the door parts: they go with them.
  mDoorAnims.clear();
  ClearPartMap(mDoorStates);
  ClearPartMap(mWheelStates);
}

// --- Stored particle effects of modules ---
void WriteVehicleEffect(BLArchive& archive, ParticleEffect* effect) { WriteEffect(archive, effect); }

bool ReadVehicleEffect(BLArchive& archive, const BLString& name, ParticleEffect*& effect, bool copy) {
  return ReadEffect(archive, name, effect, copy);
}
