// The person's map record: what the editor's map writer stores for every person after the game
// object's record, and the reader of every older version of it (256 to 269).
//
// Gates by stored version V: 256 has one dropped string and nothing else, 257 nothing, 258 a
// fixed layout whose role data is skipped (the person stays a civilian); from 259 the fields
// of the table, with the equipment from 260, the message pool from 261, an animal's full role
// record from 262 (one byte before), the role version from 263, the map value from 264, the
// animal counter from 265, wide path names from 266, the keep-place flag from 267, the single
// contamination list from 268 (a second list is dropped before) and the enterable house at 269.
//
// The reader takes nothing on trust: every list count is held to a cap and to the bytes left,
// strings are bounded by the stream helpers, floats must be finite, an entry index outside its
// array is read and dropped, and a record cut short fails with a "?" line.
#include <bit>
#include <cmath>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/stored_field_io.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The largest entry lists a record may hold: far above the 3 and 8 entries written, low
// enough that a damaged count fails at once.
constexpr uint32_t kMaxListEntries = 1u << 10;

// The size of the role data the version-258 layout skips, by role type.
uint32_t LegacyRoleBytes(int32_t type) {
  if (type == PRT_CIVILIAN || type == PRT_SQUAD) return 16;
  if (type == PRT_GANGSTER) return 40;
  return 12;
}

bool PutPersonByte(BLFile* file, uint8_t v) { return WriteStreamBytes(file, &v, 1); }
bool PutPersonF32(BLFile* file, float v) { return WriteStreamUInt32(file, std::bit_cast<uint32_t>(v)); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

bool EPerson::WriteToStream(BLFile* file) {
  if (!EGenericObject::WriteToStream(file)) return false;
  bool ok = WriteStreamUInt32(file, RecordVersion::kPerson) &&
            WriteStreamUInt32(file, static_cast<uint32_t>(mEquipment)) &&
            WriteStreamUInt32(file, static_cast<uint32_t>(mInjuryState)) && PutPersonF32(file, mHealth) &&
            PutPersonF32(file, mLife) && WriteStreamUInt32(file, static_cast<uint32_t>(mInjuryReason));
  ok = ok && WriteStreamUInt32(file, 3);
  for (uint32_t index = 0; index < 3; ++index)
    ok = ok && WriteStreamUInt32(file, index) && PutPersonByte(file, mContaminated[index] ? 1 : 0);
  ok = ok && WriteStreamUInt32(file, kResistanceCount);
  for (uint32_t index = 0; index < kResistanceCount; ++index)
    ok = ok && WriteStreamUInt32(file, index) && PutPersonF32(file, mResistance[index]);
  ok = ok && PutPersonF32(file, mInjuredLifeDrain) && PutPersonF32(file, mContamLifeDrain) && PutPersonF32(file, mMedicateLifeGain) &&
       PutPersonByte(file, mBloodPuddle ? 1 : 0) && WriteStreamWString(file, mStandardPath) &&
       WriteStreamWString(file, mEscapePath);
  // 17-19: the role's version, type and own data.
  if (!ok || !WriteRoleRecord(file)) return false;
  const EGenericObject* house = GetOccupiedHouse();
  // A person whose house has not been looked up yet keeps the identifier its record held.
  const int32_t houseId = house != nullptr ? house->GetId() : mOpenHouseId;
  return PutPersonByte(file, mUseDefaultMessagePool ? 1 : 0) && WriteStreamString(file, mMessagePool) &&
         WriteStreamUInt32(file, static_cast<uint32_t>(mMapValue)) &&
         WriteStreamUInt32(file, static_cast<uint32_t>(mAnimalCounter)) && PutPersonByte(file, mKeepPlace ? 1 : 0) &&
         WriteStreamInt32(file, houseId);
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EPerson::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Person");
  if (!EGenericObject::ReadFromStream(file)) return false;
  mCanDive = HasCommand("Dive");
  StoredRecordIn in(file, kMaxListEntries);
  const uint32_t version = in.U32();
  if (!in.Ok()) {
    BLConsolePrintf("?Person record %d is cut short", mID);
    return false;
  }
  // Versions before the first person record (256) are as unknown as those after the newest.
  if (version < 256 || version > RecordVersion::kPerson) {
    BLConsolePrintf("?Invalid person version.");
    return false;
  }
  const auto cut = [this] {
    BLConsolePrintf("?Person record %d is cut short or damaged", mID);
    return false;
  };

  // The equipment is applied once the model is there.
  int32_t equipment = EQUIP_NONE;
  if (version == 256) {
    (void)in.Str();
  } else if (version == 258) {
    mInjuryState = in.I32();
    mHealth = in.F32();
    mLife = in.F32();
    mInjuryReason = in.I32();
    for (bool& flag : mContaminated) flag = in.Byte() != 0;
    in.Skip(3);
    for (float& resistance : mResistance) resistance = in.F32();
    mInjuredLifeDrain = in.F32();
    mContamLifeDrain = in.F32();
    mMedicateLifeGain = in.F32();
    mBloodPuddle = in.Byte() != 0;
    mStandardPath = in.Str().ToWide();
    mEscapePath = in.Str().ToWide();
    // The role of this layout is not taken: its data is skipped and the person stays a civilian.
    const int32_t roleType = in.I32();
    in.Skip(LegacyRoleBytes(roleType));
    if (!in.Ok()) return cut();
  } else if (version >= 259) {
    if (version >= 260) equipment = in.I32();
    mInjuryState = in.I32();
    mHealth = in.F32();
    mLife = in.F32();
    mInjuryReason = in.I32();
    const uint32_t contaminations = in.Count(5);
    for (uint32_t k = 0; k < contaminations && in.Ok(); ++k) {
      const uint32_t index = in.U32();
      const bool flag = in.Byte() != 0;
      if (index < 3) mContaminated[index] = flag;
    }
    // Before 268 a second list of the same count follows; it is read past.
    if (version < 268) {
      for (uint32_t k = 0; k < contaminations && in.Ok(); ++k) {
        (void)in.U32();
        (void)in.Byte();
      }
    }
    const uint32_t resistances = in.Count(8);
    for (uint32_t k = 0; k < resistances && in.Ok(); ++k) {
      const uint32_t index = in.U32();
      const float value = in.F32();
      if (index < static_cast<uint32_t>(kResistanceCount)) mResistance[index] = value;
    }
    mInjuredLifeDrain = in.F32();
    mContamLifeDrain = in.F32();
    mMedicateLifeGain = in.F32();
    mBloodPuddle = in.Byte() != 0;
    if (version >= 266) {
      mStandardPath = in.WStr();
      mEscapePath = in.WStr();
    } else {
      mStandardPath = in.Str().ToWide();
      mEscapePath = in.Str().ToWide();
    }
    if (!in.Ok()) return cut();
    // The role type is applied before its data is read, so that the new role reads its own.
    if (!ReadRoleRecord(file, version)) return false;
    if (version >= 261) {
      mUseDefaultMessagePool = in.Byte() != 0;
      mMessagePool = in.Str();
    }
    if (version >= 264) mMapValue = in.I32();
    if (version >= 265) mAnimalCounter = in.I32();
    if (version >= 267) mKeepPlace = in.Byte() != 0;
    if (version >= 269) mOpenHouseId = in.I32();
    if (!in.Ok()) return cut();
  }
  if (!in.Ok()) return cut();

  // a. An animal on the flight terrain counts as one read from a map.
  if (GetRoleType() == PRT_ANIMAL && mRole->UsesFlightTerrain()) ++mAnimalCounter;
  // The model (5) and the scene (b); the blood spot is placed once, below.
  const bool bleeding = mBloodPuddle;
  mBloodPuddle = false;
  const bool added = AddReadObject(*this, "Person");
  mBloodPuddle = bleeding;
  if (!added) return false;
  // c. The equipment with its model at the hand.
  personimpl::ReleaseEntity(mEquipmentEntity);
  mEquipment = EQUIP_NONE;
  SetEquipment(equipment);
  // d. The gender of the prototype.
  const PersonPrototype* prototype = personimpl::PersonPrototypeOf(mPrototype);
  mGender = prototype != nullptr && prototype->mGender >= 0 && prototype->mGender < kGenderCount
                ? kGenderNames[prototype->mGender]
                : kGenderNames[4];
  // e. A hurt person that bled lies in its blood.
  if (mBloodPuddle && !IsHidden() && mInjuryState >= 1 &&
      (mInjuryReason == IR_FIRE || mInjuryReason == IR_SHOT || mInjuryReason == IR_ENERGY))
    PlaceBloodSpot(32.0f, GetSceneEditor().Exists());
  SceneGameSession& session = GetSceneGameSession();
  // f. The own fire object burns as the prototype's material.
  if (session.Exists() && mFireObject != nullptr) {
    mFireObject->SetMaterial(prototype != nullptr ? prototype->mMaterial : BLString("Standard"));
    mResistance[IR_FIRE] = mFireObject->mMaterial != nullptr ? mFireObject->mMaterial->mHeatRes : 0.0f;
  }
  // g. The contamination marks and the mission's notices.
  for (int kind = 0; kind < 3; ++kind)
    if (mContaminated[kind]) Contaminate(kind);
  // h. Only gangsters can be shot at.
  if (GetRoleType() == PRT_GANGSTER) {
    SetFlag(OF_SHOOTABLE);
  } else {
    ClearFlag(OF_SHOOTABLE);
  }
  // i. The campaign's upgrade of the unit.
  if (session.Exists() && mPrototype != nullptr)
    mUpgradeLevel = session.GetUnitUpgradeLevel(mPrototype->mName.ToNarrow());
  // j. A hurt person is picked lying.
  if (mInjuryState != 0) SetLyingTraceBox(false);
  return true;
}
