// The vehicle's network delta, after the game object's: what the host sends of a vehicle field by
// field against its shadow copy (the values last sent), the rating that decides how soon it goes
// out, and what a client does with it.
//
// The reader holds every count to a cap before anything is allocated; a delta cut short fails
// with the archive's sticky failure.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/render/model_entity.h"
#include "game/objects/fire_object.h"
#include "game/objects/stored_field_io.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr int kVehicleDeltaMinor = 1;
constexpr int kVehicleDeltaUrgent = 2;
// An energy change above this goes out at once.
constexpr float kUrgentEnergyChange = 50.0f;
// The smoke level goes out when it moved by more than this.
constexpr float kSmokeLevelThreshold = 0.5f;

int32_t FireIdOf(const EFireObject* fire) { return fire != nullptr ? fire->GetId() : -1; }

bool SameNameNoCase(const BLWString& a, const BLWString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (int i = 0; i < a.GetLength(); ++i)
    if (lower(a.GetText()[i]) != lower(b.GetText()[i])) return false;
  return true;
}

void WriteSeatList(BLArchive& archive, const std::vector<int32_t>& seats) {
  archive.WriteInt32(static_cast<int32_t>(seats.size()));
  for (int32_t id : seats) archive.WriteInt32(id);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

int EVehicle::WriteDelta(BLArchive& archive, int mode) {
  const int base = EGenericObject::WriteDelta(archive, mode);
  EVehicle* shadow = ToVehicle(mNetShadow);
  // Without a shadow copy every item counts as changed.
  const bool none = shadow == nullptr;
  DeltaItemWriter out{archive, mode};

  // 1.
  if (out.Item(none || shadow->mWreck != mWreck, kVehicleDeltaUrgent)) {
    archive.WriteUInt8(mWreck ? 1 : 0);
    if (shadow != nullptr) shadow->mWreck = mWreck;
  }
  // 2. The module's delta, without a flag of the vehicle.
  if (mFunction != nullptr) {
    const int module = mFunction->WriteDelta(archive, mode);
    out.level = std::max(out.level, mode == DM_WRITE ? 0 : module);
    if (mode == DM_WRITE && module != 0) out.written = true;
  }
  // 3-6.
  if (out.Item(none || shadow->mPassengerCapacity != mPassengerCapacity, kVehicleDeltaUrgent)) {
    archive.WriteInt32(mPassengerCapacity);
    if (shadow != nullptr) shadow->mPassengerCapacity = mPassengerCapacity;
  }
  if (out.Item(none || shadow->mPassengers != mPassengers, kVehicleDeltaUrgent)) {
    WriteSeatList(archive, mPassengers);
    if (shadow != nullptr) shadow->mPassengers = mPassengers;
  }
  if (out.Item(none || shadow->mTransportCapacity != mTransportCapacity, kVehicleDeltaUrgent)) {
    archive.WriteInt32(mTransportCapacity);
    if (shadow != nullptr) shadow->mTransportCapacity = mTransportCapacity;
  }
  if (out.Item(none || shadow->mTransported != mTransported, kVehicleDeltaUrgent)) {
    WriteSeatList(archive, mTransported);
    if (shadow != nullptr) shadow->mTransported = mTransported;
  }
  // 7-9.
  const float energyChange = none ? 0.0f : std::fabs(shadow->mEnergy - mEnergy);
  if (out.Item(none || shadow->mEnergy != mEnergy, none || energyChange > kUrgentEnergyChange ? kVehicleDeltaUrgent : kVehicleDeltaMinor)) {
    archive.WriteFloat(mEnergy);
    if (shadow != nullptr) shadow->mEnergy = mEnergy;
  }
  if (out.Item(none || shadow->mMaxEnergy != mMaxEnergy, kVehicleDeltaUrgent)) {
    archive.WriteFloat(mMaxEnergy);
    if (shadow != nullptr) shadow->mMaxEnergy = mMaxEnergy;
  }
  if (out.Item(none || std::fabs(shadow->mSmokeLevel - mSmokeLevel) > kSmokeLevelThreshold, kVehicleDeltaMinor)) {
    archive.WriteFloat(mSmokeLevel);
    if (shadow != nullptr) shadow->mSmokeLevel = mSmokeLevel;
  }
  // 10-13.
  const auto flag = [&](bool mine, bool EVehicle::*field) {
    if (!out.Item(none || shadow->*field != mine, kVehicleDeltaUrgent)) return;
    archive.WriteUInt8(mine ? 1 : 0);
    if (shadow != nullptr) shadow->*field = mine;
  };
  flag(mSmoking, &EVehicle::mSmoking);
  flag(mParking, &EVehicle::mParking);
  flag(mIncidentWreck, &EVehicle::mIncidentWreck);
  flag(mRocking, &EVehicle::mRocking);
  // 14-18.
  // The siren's state (1 on, 0 off) where older builds sent the handle: a handle numbers a sound
  // of this machine only, and the peer plays a siren of its own.
  const bool siren = mSirenSound > 0;
  if (out.Item(none || shadow->mSirenSent != siren, kVehicleDeltaMinor)) {
    archive.WriteInt32(siren ? 1 : 0);
    if (shadow != nullptr) shadow->mSirenSent = siren;
  }
  if (out.Item(none || !SameNameNoCase(shadow->mEnclosedPerson, mEnclosedPerson), kVehicleDeltaUrgent)) {
    archive.WriteWString(mEnclosedPerson);
    if (shadow != nullptr) shadow->mEnclosedPerson = mEnclosedPerson;
  }
  if (out.Item(none || shadow->mAttachments.size() != mAttachments.size(), kVehicleDeltaUrgent)) {
    archive.WriteInt32(static_cast<int32_t>(mAttachments.size()));
    for (const Attachment& attached : mAttachments) {
      archive.WriteInt32(attached.id);
      archive.WriteVec3({attached.offset.x, attached.offset.y, attached.offset.z});
    }
    if (shadow != nullptr) shadow->mAttachments = mAttachments;
  }
  const int32_t fireId = FireIdOf(GetFireObject());
  if (out.Item(none || shadow->mNamedFireObjectId != fireId, kVehicleDeltaUrgent)) {
    archive.WriteInt32(fireId);
    // The copy only names the fire object by identifier; it never owns it.
    if (shadow != nullptr) {
      shadow->mFireObject = nullptr;
      shadow->mNamedFireObjectId = fireId;
    }
  }
  if (out.Item(none || shadow->mNumber != mNumber, kVehicleDeltaUrgent)) {
    archive.WriteInt32(mNumber);
    if (shadow != nullptr) shadow->mNumber = mNumber;
  }

  if (mode != DM_WRITE) return std::max(base, out.level);
  if (out.written) mSyncAge = 0;
  return base != 0 || out.written ? 1 : 0;
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EVehicle::ReadDelta(BLArchive& archive) {
  if (!EGenericObject::ReadDelta(archive)) return false;
  EVehicle* shadow = ToVehicle(mNetShadow);

  // 1.
  bool wreckSent = false;
  uint8_t wreck = mWreck ? 1 : 0;
  archive.ReadBool(wreckSent);
  if (wreckSent) archive.ReadUInt8(wreck);
  if (archive.HasFailed()) return false;
  // 2. The module reads its own delta at its place.
  if (mFunction != nullptr && (!mFunction->ReadDelta(archive) || archive.HasFailed())) return false;

  // 3-18: the rest is read whole before the vehicle changes.
  bool sent[16] = {};
  int32_t passengerCapacity = 0, transportCapacity = 0;
  std::vector<int32_t> passengers, transported;
  float energy = 0.0f, maxEnergy = 0.0f, smokeLevel = 0.0f;
  uint8_t flags[4] = {0, 0, 0, 0};  // smoking, parking, incident wreck, rocking
  int32_t sirenState = 0, fireId = -1, number = -1;
  BLWString enclosed;
  std::list<Attachment> attachments;
  const auto readSeats = [&](std::vector<int32_t>& seats) {
    const int32_t count = ReadCappedCount(archive, kMaxStoredSeats);
    for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
      int32_t id = 0;
      archive.ReadInt32(id);
      seats.push_back(id);
    }
  };
  int item = 0;
  const auto next = [&]() {
    archive.ReadBool(sent[item]);
    return sent[item++] && !archive.HasFailed();
  };
  if (next()) passengerCapacity = ReadCappedCount(archive, kMaxStoredSeats);
  if (next()) readSeats(passengers);
  if (next()) transportCapacity = ReadCappedCount(archive, kMaxStoredSeats);
  if (next()) readSeats(transported);
  if (next()) archive.ReadFloat(energy);
  if (next()) archive.ReadFloat(maxEnergy);
  if (next()) archive.ReadFloat(smokeLevel);
  for (uint8_t& value : flags)
    if (next()) archive.ReadUInt8(value);
  if (next()) archive.ReadInt32(sirenState);
  if (next()) {
    archive.ReadWString(enclosed);
    if (enclosed.GetLength() > kMaxStoredNameLength) archive.SetFailed();
  }
  if (next()) {
    const int32_t count = ReadCappedCount(archive, kMaxStoredAttachments);
    for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
      Attachment entry;
      eng::Vec3 offset;
      archive.ReadInt32(entry.id);
      archive.ReadVec3(offset);
      entry.offset = {offset.x, offset.y, offset.z, 1.0f};
      attachments.push_back(entry);
    }
  }
  if (next()) archive.ReadInt32(fireId);
  if (next()) archive.ReadInt32(number);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(energy) || !std::isfinite(maxEnergy) || !std::isfinite(smokeLevel)) {
    BLConsolePrintf("?Vehicle %d: a delta holds a value that is not a number", mID);
    archive.SetFailed();
    return false;
  }

  // The flags go to the shadow copy first; the vehicle acts on the received values (the last
  // ones received when an item was not sent).
  bool EVehicle::*const flagFields[4] = {&EVehicle::mSmoking, &EVehicle::mParking, &EVehicle::mIncidentWreck,
                                         &EVehicle::mRocking};
  bool receivedFlags[4] = {};
  for (int k = 0; k < 4; ++k) {
    const bool last = shadow != nullptr ? shadow->*flagFields[k] : this->*flagFields[k];
    receivedFlags[k] = sent[7 + k] ? flags[k] != 0 : last;
    if (shadow != nullptr) shadow->*flagFields[k] = receivedFlags[k];
  }
  const bool receivedWreck = wreckSent ? wreck != 0 : (shadow != nullptr ? shadow->mWreck : mWreck);
  if (shadow != nullptr) shadow->mWreck = receivedWreck;

  if (receivedWreck && !mWreck) TurnIntoWreck();
  if (sent[0]) SetPassengerCapacity(passengerCapacity, true);
  if (sent[1]) mPassengers = std::move(passengers);
  if (sent[2]) SetTransportCapacity(transportCapacity, true);
  if (sent[3]) mTransported = std::move(transported);
  if (sent[4]) mEnergy = energy;
  if (sent[5]) mMaxEnergy = maxEnergy;
  if (sent[6]) mSmokeLevel = smokeLevel;
  SetDestroyed(receivedFlags[0]);
  SetLightsDisabled(receivedFlags[1]);
  mIncidentWreck = receivedFlags[2];
  if (receivedFlags[3]) {
    StartRocking();
  } else if (mRocking) {
    if (mEntity != nullptr) mEntity->SetRotationMatrix(mRotation);
    mRocking = false;
  }
  if (sent[11]) {
    if (shadow != nullptr) shadow->mSirenSent = sirenState > 0;
    ApplyPeerSiren(sirenState > 0);
  }
  if (sent[12]) mEnclosedPerson = std::move(enclosed);
  if (sent[13]) mAttachments = std::move(attachments);
  if (sent[14]) {
    EScene* scene = EScene::Get();
    // The client only names the host's fire object, looked up again on each use; it never owns
    // or removes it. An identifier the scene holds no fire object under is none.
    const Actor* fire = scene != nullptr && fireId >= 0 ? scene->FindFireObject(fireId) : nullptr;
    mNamedFireObjectId = dynamic_cast<const EFireObject*>(fire) != nullptr ? fireId : -1;
  }
  if (sent[15]) mNumber = number;
  ApplyStoredNumber(mNumber);
  return true;
}

