// The person's network delta: what the host sends of a person against its sent-state copy (the
// second person the scene keeps for it), item by item a "changed" flag and, when set, the value,
// and what a client applies. The game object's delta is the third item, the role's the last.
//
// DM_ASK rates the change (0 nothing, 1 minor, 2 at once); DM_WRITE writes every item, copies
// what it wrote into the sent state, resets the delta age and counts each item for the network
// statistics. Without a sent-state copy every item counts as changed.
//
// A delta comes from a peer: the reader reads the person's items before it applies any of them,
// holds the held-model name to a cap and through the device check, takes an identifier that
// names no vehicle or fire object as none, and ignores a role type outside 1 to 5.
#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "game/objects/fire_object.h"
#include "game/objects/stored_field_io.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"

namespace {

constexpr int kPersonDeltaMinor = 1;
constexpr int kImportant = 2;

// Health and life: sent from a change of 5, important from a change of 20 or below 0.1.
constexpr float kVitalSendChange = 5.0f;
constexpr float kVitalImportantChange = 20.0f;
constexpr float kVitalLow = 0.1f;

bool SameContamination(const EPerson& a, const EPerson& b) {
  return a.mContaminated[0] == b.mContaminated[0] && a.mContaminated[1] == b.mContaminated[1] &&
         a.mContaminated[2] == b.mContaminated[2];
}

}  // namespace

int EPerson::RateVitalChange(float current, float sent) {
  const float change = std::fabs(current - sent);
  if (change > kVitalImportantChange || (current != sent && current < kVitalLow)) return kImportant;
  return change > kVitalSendChange ? kPersonDeltaMinor : 0;
}

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

int EPerson::WriteDelta(BLArchive& archive, int mode) {
  EPerson* sent = ToPerson(mNetShadow);
  const bool all = sent == nullptr;
  DeltaItemWriter out{archive, mode};

  // 1-2.
  if (out.Item(all || sent->mVehicleId != mVehicleId, kImportant)) {
    archive.WriteInt32(mVehicleId);
    if (sent != nullptr) sent->mVehicleId = mVehicleId;
  }
  if (out.Item(all || sent->mLinked != mLinked, kImportant)) {
    archive.WriteBool(mLinked);
    if (sent != nullptr) sent->mLinked = mLinked;
  }
  // 3: the game object's part.
  const int base = EGenericObject::WriteDelta(archive, mode);
  if (mode != DM_WRITE && base > 0) out.level = std::max(out.level, base);

  // 4-14.
  if (out.Item(all || static_cast<uint8_t>(sent->mInjuryState) != static_cast<uint8_t>(mInjuryState), kImportant)) {
    archive.WriteUInt8(static_cast<uint8_t>(mInjuryState));
    if (sent != nullptr) sent->mInjuryState = mInjuryState;
  }
  const auto flag = [&](bool EPerson::*field, int itemLevel) {
    if (out.Item(all || sent->*field != this->*field, itemLevel)) {
      archive.WriteBool(this->*field);
      if (sent != nullptr) sent->*field = this->*field;
    }
  };
  const auto number = [&](int32_t EPerson::*field, int itemLevel) {
    if (out.Item(all || sent->*field != this->*field, itemLevel)) {
      archive.WriteInt32(this->*field);
      if (sent != nullptr) sent->*field = this->*field;
    }
  };
  flag(&EPerson::mTreated, kImportant);
  flag(&EPerson::mBeingTreated, kImportant);
  flag(&EPerson::mTreatMark, kImportant);
  flag(&EPerson::mClassified, kImportant);
  number(&EPerson::mEquipment, kImportant);
  flag(&EPerson::mNeedsIdleAnim, kPersonDeltaMinor);
  if (out.Item(all || !(sent->mAttachedModel == mAttachedModel), kPersonDeltaMinor)) {
    archive.WriteWString(mAttachedModel);
    if (sent != nullptr) sent->mAttachedModel = mAttachedModel;
  }
  if (out.Item(all || !SameContamination(*sent, *this), kPersonDeltaMinor)) {
    for (int kind = 0; kind < 3; ++kind) {
      archive.WriteBool(mContaminated[kind]);
      if (sent != nullptr) sent->mContaminated[kind] = mContaminated[kind];
    }
  }
  number(&EPerson::mFleeLevel, kImportant);
  number(&EPerson::mInjuryReason, kImportant);

  // 15-16: health and life by the size of their change.
  const auto vital = [&](float EPerson::*field) {
    const int rating = all ? kImportant : RateVitalChange(this->*field, sent->*field);
    if (out.Item(rating > 0, std::max(rating, kPersonDeltaMinor))) {
      archive.WriteFloat(this->*field);
      if (sent != nullptr) sent->*field = this->*field;
    }
  };
  vital(&EPerson::mHealth);
  vital(&EPerson::mLife);

  // 17-22.
  if (out.Item(all || sent->GetRoleType() != GetRoleType(), kImportant)) {
    archive.WriteUInt8(static_cast<uint8_t>(GetRoleType()));
    // The sent state takes a fresh role of the type, without the defaults a role change applies
    // to a person; the role's own delta then sends what differs from the fresh one.
    if (sent != nullptr) sent->mRole = MakePersonRole(GetRoleType(), sent);
  }
  number(&EPerson::mAssignedIdA, kImportant);
  number(&EPerson::mAssignedIdB, kImportant);
  const int32_t fireId = mFireObject != nullptr ? mFireObjectId : -1;
  if (out.Item(all || sent->mFireObjectId != fireId, kImportant)) {
    archive.WriteInt32(fireId);
    if (sent != nullptr) sent->mFireObjectId = fireId;
  }
  flag(&EPerson::mAiming, kImportant);
  number(&EPerson::mFollowLeaderId, kImportant);

  // 23: the role's part.
  const int role = mRole != nullptr ? mRole->WriteDelta(archive, mode) : 0;

  if (mode != DM_WRITE) return std::max(out.level, role);
  if (out.written) mSyncAge = 0;
  return std::max({out.written ? 1 : 0, base, role});
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EPerson::ReadDelta(BLArchive& archive) {
  // 1-2.
  bool vehicleChanged = false, linkedChanged = false, linked = false;
  int32_t vehicleId = -1;
  archive.ReadBool(vehicleChanged);
  if (vehicleChanged) archive.ReadInt32(vehicleId);
  archive.ReadBool(linkedChanged);
  if (linkedChanged) archive.ReadBool(linked);
  if (archive.HasFailed()) return false;
  EScene* scene = EScene::Get();
  if (vehicleChanged) {
    // An identifier that names no vehicle (or another kind of actor) is none.
    const bool known = vehicleId >= 0 && scene != nullptr && scene->FindVehicle(vehicleId) != nullptr;
    mVehicleId = known ? vehicleId : -1;
  }
  if (linkedChanged) mLinked = linked;
  // 3.
  if (!EGenericObject::ReadDelta(archive)) return false;

  // 4-22, read whole before any is applied.
  struct {
    bool injury = false, treated = false, beingTreated = false, treatMark = false, classified = false,
         equipment = false, needsIdle = false, attached = false, contamination = false, fleeLevel = false,
         reason = false, health = false, life = false, role = false, assignedA = false, assignedB = false,
         fire = false, aiming = false, leader = false;
  } changed;
  uint8_t injuryState = 0, roleType = 0;
  bool treated = false, beingTreated = false, treatMark = false, classified = false, needsIdle = false,
       aiming = false;
  bool contaminated[3] = {};
  int32_t equipment = 0, fleeLevel = 0, reason = 0, assignedA = -1, assignedB = -1, fireId = -1, leader = -1;
  float health = 0, life = 0;
  BLWString attached;
  const auto item = [&](bool& flag) {
    archive.ReadBool(flag);
    return flag && !archive.HasFailed();
  };
  if (item(changed.injury)) archive.ReadUInt8(injuryState);
  if (item(changed.treated)) archive.ReadBool(treated);
  if (item(changed.beingTreated)) archive.ReadBool(beingTreated);
  if (item(changed.treatMark)) archive.ReadBool(treatMark);
  if (item(changed.classified)) archive.ReadBool(classified);
  if (item(changed.equipment)) archive.ReadInt32(equipment);
  if (item(changed.needsIdle)) archive.ReadBool(needsIdle);
  if (item(changed.attached)) archive.ReadWString(attached);
  if (item(changed.contamination))
    for (bool& flag : contaminated) archive.ReadBool(flag);
  if (item(changed.fleeLevel)) archive.ReadInt32(fleeLevel);
  if (item(changed.reason)) archive.ReadInt32(reason);
  if (item(changed.health)) archive.ReadFloat(health);
  if (item(changed.life)) archive.ReadFloat(life);
  if (item(changed.role)) archive.ReadUInt8(roleType);
  if (item(changed.assignedA)) archive.ReadInt32(assignedA);
  if (item(changed.assignedB)) archive.ReadInt32(assignedB);
  if (item(changed.fire)) archive.ReadInt32(fireId);
  if (item(changed.aiming)) archive.ReadBool(aiming);
  if (item(changed.leader)) archive.ReadInt32(leader);
  if (archive.HasFailed()) return false;
  if ((changed.health && !std::isfinite(health)) || (changed.life && !std::isfinite(life)) ||
      (changed.attached && attached.GetLength() > kMaxAttachedModelName)) {
    archive.SetFailed();
    return false;
  }

  if (changed.injury) mInjuryState = injuryState;
  if (changed.treated) mTreated = treated;
  if (changed.beingTreated) mBeingTreated = beingTreated;
  if (changed.treatMark) mTreatMark = treatMark;
  if (changed.classified) mClassified = classified;
  if (changed.equipment) SetEquipment(equipment);
  EPerson* sent = ToPerson(mNetShadow);
  if (changed.needsIdle) {
    // The value goes to the sent-state copy first; a newly set flag starts the idle animation.
    if (sent != nullptr) sent->mNeedsIdleAnim = needsIdle;
    if (needsIdle != mNeedsIdleAnim && needsIdle) PlayIdleAnim();
    mNeedsIdleAnim = needsIdle;
  }
  if (changed.attached) {
    if (sent != nullptr) sent->mAttachedModel = attached;
    if (!(attached == mAttachedModel)) {
      if (attached.IsEmpty()) {
        ClearAttachedModel();
      } else {
        SetAttachedModel(attached.GetText());
      }
    }
  }
  if (changed.contamination) {
    for (int kind = 0; kind < 3; ++kind) {
      if (contaminated[kind] == mContaminated[kind]) continue;
      if (contaminated[kind]) {
        Contaminate(kind);
      } else {
        Decontaminate(kind);
      }
    }
  }
  if (changed.fleeLevel) mFleeLevel = fleeLevel;
  if (changed.reason) mInjuryReason = reason;
  if (changed.health) mHealth = health;
  if (changed.life) mLife = life;
  if (changed.role && roleType >= PRT_CIVILIAN && roleType <= PRT_ANIMAL) SetRole(roleType, false);
  if (changed.assignedA) mAssignedIdA = assignedA;
  if (changed.assignedB) mAssignedIdB = assignedB;
  if (changed.fire) {
    // The client only names the peer's fire object, looked up again on each use; it never owns
    // or removes it. A fire object of its own stays its own. An identifier the scene holds no
    // fire object under is none.
    const Actor* fire = scene != nullptr && fireId >= 0 ? scene->FindFireObject(fireId) : nullptr;
    mNamedFireObjectId = dynamic_cast<const EFireObject*>(fire) != nullptr ? fireId : -1;
  }
  if (changed.aiming) mAiming = aiming;
  if (changed.leader) mFollowLeaderId = leader;

  // 23.
  return mRole == nullptr || mRole->ReadDelta(archive);
}
