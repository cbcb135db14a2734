// The person's archive record: savegames, and the copies the scene makes of a person through an
// archive (the network's sent-state copy). The record has no version of its own; the game
// object's record sits third, the role's record after the role type.
//
// While the scene makes a copy (EScene::IsMakingShadow) the reader keeps values only: no
// sound, marker, model, fire object or mission notice comes of it, the copy shares the live
// person's fire object without owning it (none at all in a multiplayer match) and enters no
// house. The reader is bounded: the stimulus count is capped and held to the bytes left,
// strings by the archive, floats must be finite, and a short or damaged record fails at once.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actors/screen_mask.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The smallest stored stimulus: four floats and two int32.
constexpr int kStimulusBytes = 24;

// The archive version from which the record ends with the rescues and jumps in progress on the
// person (mRescueCount, mAirRescueState, mJumpCount); older records read as none in progress.
constexpr int32_t kRescueArchiveVersion = 294;
static_assert(EPerson::kHolsteredEquipmentVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));
static_assert(EPerson::kScriptedRescueVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));

bool Finite(std::initializer_list<float> values) {
  for (float value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

// Strings that may be empty: a stored count of 0 leaves the target as it was.
void ReadPersonText(BLArchive& archive, BLString& text) {
  text = BLString();
  archive.ReadString(text);
}
void ReadPersonWideText(BLArchive& archive, BLWString& text) {
  text = BLWString();
  archive.ReadWString(text);
}

bool EndsWithNoCase(const std::u16string& text, const std::u16string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t k = 0; k < tail.size(); ++k) {
    char16_t a = text[text.size() - tail.size() + k];
    char16_t b = tail[k];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

BLWString EPerson::InjuredPairFileName(const BLWString& pairFileName) {
  const std::u16string file = pairFileName.GetText() != nullptr ? pairFileName.GetText() : u"";
  // Device, folder and name as a path splits them; the extension is dropped.
  const size_t colon = file.find(u':');
  const size_t nameStart = [&] {
    const size_t slash = file.find_last_of(u"/\\");
    if (slash != std::u16string::npos) return slash + 1;
    return colon != std::u16string::npos ? colon + 1 : 0;
  }();
  const std::u16string device = colon != std::u16string::npos && colon < nameStart ? file.substr(0, colon + 1) : u"";
  const std::u16string folder = file.substr(device.size(), nameStart - device.size());
  std::u16string name = file.substr(nameStart);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  if (name.empty() || EndsWithNoCase(name, u"injured")) return BLWString();
  // The pairs are named "<pair>" and "<pair>_injured".
  if (name.back() != u'_') name += u'_';
  const auto narrow = [](const std::u16string& text) { return BLWString(text.c_str()).ToNarrow(); };
  const BLString deviceText = narrow(device), folderText = narrow(folder), nameText = narrow(name);
  char buffer[1024];
  const int length = std::snprintf(buffer, sizeof buffer, "%s%s%sinjured.zqp", deviceText.GetText(),
                                   folderText.GetText(), nameText.GetText());
  if (length < 0 || length >= static_cast<int>(sizeof buffer)) return BLWString();
  return BLString(buffer).ToWide();
}

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

bool EPerson::SerializeTo(BLArchive& archive) {
  archive.WriteInt32(mEquipment);
  archive.WriteInt32(mSavedValue);
  if (!EGenericObject::SerializeTo(archive)) return false;
  archive.WriteInt32(mInjuryState);
  archive.WriteFloat(mHealth);
  archive.WriteFloat(mMaxHealth);
  archive.WriteFloat(mLife);
  archive.WriteFloat(mMaxLife);
  archive.WriteInt32(mInjuryReason);
  for (bool flag : mContaminated) archive.WriteBool(flag);
  for (float resistance : mResistance) archive.WriteFloat(resistance);
  archive.WriteFloat(mInjuredLifeDrain);
  archive.WriteFloat(mContamLifeDrain);
  archive.WriteFloat(mMedicateLifeGain);
  archive.WriteBool(mBloodPuddle);
  archive.WriteInt32(GetRoleType());
  if (mRole == nullptr || !mRole->SerializeTo(archive)) return false;
  archive.WriteInt32(mFireObject != nullptr ? mFireObject->GetId() : -1);
  archive.WriteWString(mStandardPath);
  archive.WriteWString(mEscapePath);
  archive.WriteBool(mLinked);
  archive.WriteBool(mTreated);
  archive.WriteFloat(mVoiceClock);
  archive.WriteFloat(mVoiceInterval);
  archive.WriteInt32(mVehicleId);
  const EGenericObject* house = GetOccupiedHouse();
  archive.WriteInt32(house != nullptr ? house->GetId() : mOpenHouseId);
  archive.WriteBool(mRagdollBloodPlaced);
  archive.WriteInt32(mAimTarget);
  archive.WriteString(mGender);
  archive.WriteVec3({mFleeDirection.x, mFleeDirection.y, mFleeDirection.z});
  archive.WriteFloat(mFleeDistance);
  archive.WriteInt32(static_cast<int32_t>(mStimuli.size()));
  for (EPersonStimulus& stimulus : mStimuli)
    if (!stimulus.SerializeTo(archive)) return false;
  archive.WriteInt32(mReactionMode);
  archive.WriteInt32(mFleeLevel);
  archive.WriteBool(mUseDefaultMessagePool);
  archive.WriteString(mMessagePool);
  archive.WriteBool(mSquadFlag);
  archive.WriteBool(mLyingPending);
  archive.WriteWString(mAttachedModel);
  archive.WriteBool(mTimedFlag);
  archive.WriteFloat(mTimedFlagEnd);
  archive.WriteBool(mClassified);
  archive.WriteInt32(mLinkedPersonId);
  archive.WriteFloat(mIdleClock);
  archive.WriteBool(mSquadFlag2);
  archive.WriteBool(mNeedsIdleAnim);
  archive.WriteBool(mBeingTreated);
  archive.WriteBool(mTreatMark);
  archive.WriteFloat(mIdleTime);
  archive.WriteFloat(mFleeHealth);
  archive.WriteInt32(mUpgradeLevel);
  archive.WriteInt32(mInjurerID);
  archive.WriteBool(mSavedFlag);
  archive.WriteInt32(mMapValue);
  archive.WriteInt32(mAnimalCounter);
  archive.WriteBool(mKeepPlace);
  archive.WriteBool(mWantEscapeMarker);
  archive.WriteBool(mTableFlag);
  archive.WriteInt32(mFollowLeaderId);
  archive.WriteBool(mSpecialContamMarker != nullptr);
  // 48-50: the rescues and jumps in progress on the person, so that a winch, rope or jump pad
  // resumed from a savegame ends its count where it began it.
  if (archive.GetVersion() >= kRescueArchiveVersion) {
    archive.WriteInt32(mRescueCount);
    archive.WriteInt32(mAirRescueState);
    archive.WriteInt32(mJumpCount);
  }
  // 51: the equipment the person put away when it drew its gun.
  if (archive.GetVersion() >= kHolsteredEquipmentVersion) archive.WriteInt32(mHolsteredEquipment);
  // 52-53: the scripted rescue's lock count and jump state.
  if (archive.GetVersion() >= kScriptedRescueVersion) {
    archive.WriteInt32(mLockCount);
    archive.WriteInt32(mJumpState);
  }
  return !archive.HasFailed();
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EPerson::SerializeFrom(BLArchive& archive) {
  EScene* scene = EScene::Get();
  const bool copying = scene != nullptr && scene->IsMakingShadow();
  const auto damaged = [&](const char* what) {
    if (!copying) BLConsolePrintf("?Person %d: the stored %s is cut short or damaged", mID, what);
    archive.SetFailed();
    return false;
  };

  // 1-3. The equipment is applied after value 29.
  int32_t equipment = EQUIP_NONE;
  archive.ReadInt32(equipment);
  archive.ReadInt32(mSavedValue);
  if (archive.HasFailed()) return damaged("equipment");
  if (!EGenericObject::SerializeFrom(archive)) return false;

  // 4-10.
  int32_t injuryState = 0, injuryReason = 0;
  float health = 0, maxHealth = 0, life = 0, maxLife = 0;
  bool contaminated[3] = {};
  float resistance[kResistanceCount] = {};
  float drains[3] = {};
  bool bloodPuddle = false;
  archive.ReadInt32(injuryState);
  archive.ReadFloat(health);
  archive.ReadFloat(maxHealth);
  archive.ReadFloat(life);
  archive.ReadFloat(maxLife);
  archive.ReadInt32(injuryReason);
  for (bool& flag : contaminated) archive.ReadBool(flag);
  for (float& value : resistance) archive.ReadFloat(value);
  for (float& value : drains) archive.ReadFloat(value);
  archive.ReadBool(bloodPuddle);
  if (archive.HasFailed() || !Finite({health, maxHealth, life, maxLife, drains[0], drains[1], drains[2]}))
    return damaged("health");
  for (float value : resistance)
    if (!std::isfinite(value)) return damaged("resistances");
  mInjuryState = injuryState;
  mHealth = health;
  mMaxHealth = maxHealth;
  mLife = life;
  mMaxLife = maxLife;
  mInjuryReason = injuryReason;
  for (int k = 0; k < 3; ++k) mContaminated[k] = false;
  for (int k = 0; k < kResistanceCount; ++k) mResistance[k] = resistance[k];
  mInjuredLifeDrain = drains[0];
  mContamLifeDrain = drains[1];
  mMedicateLifeGain = drains[2];
  mBloodPuddle = bloodPuddle;

  // 11-12. A new role of the stored type reads its own record.
  int32_t roleType = 0;
  archive.ReadInt32(roleType);
  if (archive.HasFailed() || roleType < PRT_CIVILIAN || roleType > PRT_ANIMAL) return damaged("role type");
  SetRole(roleType, false);
  if (mRole == nullptr || mRole->GetType() != roleType) return damaged("role");
  if (!mRole->SerializeFrom(archive) || archive.HasFailed()) return damaged("role");
  // A paramedic pair carrying a patient is the pair with the patient on the stretcher.
  if (!copying && HasAnimation("paramedicput") && GetCarriedPersonID() != -1 && mPrototype != nullptr) {
    const BLWString injured = InjuredPairFileName(mPrototype->mFileName);
    if (!injured.IsEmpty()) {
      // The switch sets the person up from the new prototype; what was stored stays.
      const int32_t behaviour = mRole->GetBehaviour();
      ChangePrototype(injured.GetText());
      for (int k = 0; k < kResistanceCount; ++k) mResistance[k] = resistance[k];
      if (mRole != nullptr && mRole->HasBehaviour()) mRole->StoreBehaviour(behaviour);
    }
  }

  // 13. The own fire object.
  int32_t fireId = -1;
  archive.ReadInt32(fireId);
  if (archive.HasFailed()) return damaged("fire object");
  Actor* fireActor = scene != nullptr && fireId >= 0 ? scene->FindFireObject(fireId) : nullptr;
  auto* fire = dynamic_cast<EFireObject*>(fireActor);
  if (copying) {
    // The copy shares the live person's fire object and owns nothing; a match's copy has none.
    mFireObject = GetSceneGameSession().IsMultiplayerSession() ? nullptr : fire;
    mFireObjectId = mFireObject != nullptr ? fireId : -1;
  } else {
    if (mFireObject != nullptr && mFireObject != fire && scene != nullptr &&
        scene->FindFireObject(mFireObjectId) == mFireObject) {
      mFireObject->mOwner = nullptr;
      mFireObject->mUnit = nullptr;
      scene->RemoveFireObject(mFireObject);
    }
    mFireObject = fire;
    mFireObjectId = fire != nullptr ? fireId : -1;
    if (fire != nullptr) {
      fire->mOwner = this;
      fire->mUnit = this;
    }
  }

  // 14-23.
  BLWString standardPath, escapePath;
  ReadPersonWideText(archive, standardPath);
  ReadPersonWideText(archive, escapePath);
  bool linked = false, treated = false, ragdollBlood = false;
  float voiceClock = 0, voiceInterval = 0, fleeDistance = 0;
  int32_t vehicleId = -1, houseId = -1, aimTarget = -1;
  BLString gender;
  eng::Vec3 fleeDirection;
  archive.ReadBool(linked);
  archive.ReadBool(treated);
  archive.ReadFloat(voiceClock);
  archive.ReadFloat(voiceInterval);
  archive.ReadInt32(vehicleId);
  archive.ReadInt32(houseId);
  archive.ReadBool(ragdollBlood);
  archive.ReadInt32(aimTarget);
  ReadPersonText(archive, gender);
  archive.ReadVec3(fleeDirection);
  archive.ReadFloat(fleeDistance);
  if (archive.HasFailed() ||
      !Finite({voiceClock, voiceInterval, fleeDistance, fleeDirection.x, fleeDirection.y, fleeDirection.z}))
    return damaged("state");
  mStandardPath = standardPath;
  mEscapePath = escapePath;
  mLinked = linked;
  mTreated = treated;
  mVoiceClock = voiceClock;
  mVoiceInterval = voiceInterval;
  mVehicleId = vehicleId < 0 ? -1 : vehicleId;
  // The house is entered when the scene has it already; one read later takes the person in
  // from its own list. A copy enters nothing.
  mOpenHouseId = houseId < 0 ? -1 : houseId;
  if (!copying) {
    auto* house = scene != nullptr && houseId >= 0 ? dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(houseId)) : nullptr;
    if (house != nullptr) {
      SetOpenHouse(house);
      mOpenHouseId = -1;
    }
  }
  mRagdollBloodPlaced = ragdollBlood;
  mAimTarget = aimTarget;
  mGender = gender;
  mFleeDirection = {fleeDirection.x, fleeDirection.y, fleeDirection.z, 1.0f};
  mFleeDistance = fleeDistance;

  // 24-25. The stimuli, bounded before anything is made.
  int32_t stimulusCount = 0;
  archive.ReadInt32(stimulusCount);
  if (archive.HasFailed() || stimulusCount < 0 || stimulusCount > kMaxStoredStimuli) return damaged("stimulus count");
  mStimuli.clear();
  for (int32_t k = 0; k < stimulusCount; ++k) {
    EPersonStimulus stimulus;
    if (!stimulus.SerializeFrom(archive) || archive.HasFailed()) return damaged("stimuli");
    mStimuli.push_back(stimulus);
  }

  // 26-29.
  bool defaultPool = true, squadFlag = false, lyingPending = false;
  BLString pool;
  archive.ReadInt32(mReactionMode);
  archive.ReadInt32(mFleeLevel);
  archive.ReadBool(defaultPool);
  ReadPersonText(archive, pool);
  archive.ReadBool(squadFlag);
  archive.ReadBool(lyingPending);
  if (archive.HasFailed()) return damaged("message pool");
  mUseDefaultMessagePool = defaultPool;
  mMessagePool = pool;
  mSquadFlag = squadFlag;
  mLyingPending = lyingPending;
  // The equipment with its model at the hand (a copy keeps the bit only).
  personimpl::ReleaseEntity(mEquipmentEntity);
  mEquipment = EQUIP_NONE;
  if (copying) {
    mEquipment = equipment;
  } else {
    SetEquipment(equipment);
  }

  // 30-42.
  BLWString attached;
  ReadPersonWideText(archive, attached);
  bool timedFlag = false, classified = false, squadFlag2 = false, needsIdle = false, beingTreated = false,
       treatMark = false, savedFlag = false;
  float timedEnd = 0, idleClock = 0, idleTime = 0, fleeHealth = 0;
  int32_t linkedPerson = -1, upgrade = 0, injurer = -1;
  archive.ReadBool(timedFlag);
  archive.ReadFloat(timedEnd);
  archive.ReadBool(classified);
  archive.ReadInt32(linkedPerson);
  archive.ReadFloat(idleClock);
  archive.ReadBool(squadFlag2);
  archive.ReadBool(needsIdle);
  archive.ReadBool(beingTreated);
  archive.ReadBool(treatMark);
  archive.ReadFloat(idleTime);
  archive.ReadFloat(fleeHealth);
  archive.ReadInt32(upgrade);
  archive.ReadInt32(injurer);
  archive.ReadBool(savedFlag);
  if (archive.HasFailed() || !Finite({timedEnd, idleClock, idleTime, fleeHealth})) return damaged("timers");
  if (copying) {
    mAttachedModel = attached;
  } else if (!attached.IsEmpty()) {
    SetAttachedModel(attached.GetText());
  } else {
    ClearAttachedModel();
  }
  mTimedFlag = timedFlag;
  mTimedFlagEnd = timedEnd;
  mClassified = classified;
  mLinkedPersonId = linkedPerson;
  mIdleClock = idleClock;
  mSquadFlag2 = squadFlag2;
  mNeedsIdleAnim = needsIdle;
  mBeingTreated = beingTreated;
  mTreatMark = treatMark;
  mIdleTime = idleTime;
  mFleeHealth = fleeHealth;
  mUpgradeLevel = upgrade;
  mInjurerID = injurer;
  mSavedFlag = savedFlag;
  // The contamination again with its marks (a copy keeps the flags only). The mission heard of it
  // when it happened: a load tells it nothing, so that its counts, hints and objectives are
  // those of its own record.
  for (int kind = 0; kind < 3; ++kind) {
    if (!contaminated[kind]) continue;
    mContaminated[kind] = true;
    if (copying) continue;
    delete mContamMarker;
    mContamMarker = new EScreenImage(BLWString(kContamTextures[kind]));
  }
  if (mInjuryState >= 1 && !copying) SetLyingTraceBox(false);

  // 43-47.
  bool keepPlace = false, wantEscapeMarker = false, tableFlag = false, specialMarker = false;
  int32_t mapValue = 0, animalCounter = 0, followLeader = -1;
  archive.ReadInt32(mapValue);
  archive.ReadInt32(animalCounter);
  archive.ReadBool(keepPlace);
  archive.ReadBool(wantEscapeMarker);
  archive.ReadBool(tableFlag);
  archive.ReadInt32(followLeader);
  archive.ReadBool(specialMarker);
  if (archive.HasFailed()) return damaged("markers");
  mMapValue = mapValue;
  mAnimalCounter = animalCounter;
  mKeepPlace = keepPlace;
  mWantEscapeMarker = wantEscapeMarker;
  if (mWantEscapeMarker && mEscapeMarker != nullptr) {
    delete mEscapeMarker;
    mEscapeMarker = nullptr;
  }
  mTableFlag = tableFlag;
  mFollowLeaderId = followLeader;
  if (!copying) ShowSpecialContamMarker(specialMarker);

  // 48-50, from the version that stores them; older records start with no rescue in progress.
  int32_t rescueCount = 0, airRescueState = 0, jumpCount = 0;
  if (archive.GetVersion() >= kRescueArchiveVersion) {
    archive.ReadInt32(rescueCount);
    archive.ReadInt32(airRescueState);
    archive.ReadInt32(jumpCount);
    if (archive.HasFailed() || rescueCount < 0 || airRescueState < 0 || airRescueState > 2 || jumpCount < 0)
      return damaged("rescue state");
  }
  mRescueCount = rescueCount;
  mAirRescueState = airRescueState;
  mJumpCount = jumpCount;

  // 51, from the version that stores it; older records hold nothing put away.
  int32_t holstered = 0;
  if (archive.GetVersion() >= kHolsteredEquipmentVersion) {
    archive.ReadInt32(holstered);
    if (archive.HasFailed()) return damaged("holstered equipment");
  }
  mHolsteredEquipment = holstered;

  // 52-53, from the version that stores them; older records hold no scripted rescue.
  int32_t lockCount = 0, jumpState = 0;
  if (archive.GetVersion() >= kScriptedRescueVersion) {
    archive.ReadInt32(lockCount);
    archive.ReadInt32(jumpState);
    if (archive.HasFailed() || lockCount < 0 || jumpState < 0 || jumpState > 2) return damaged("scripted rescue state");
  }
  mLockCount = lockCount;
  mJumpState = jumpState;
  return true;
}
