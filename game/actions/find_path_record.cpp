// The path-following action's saved record: the base part, then every member in the order of
// the class's data. A read takes nothing until the whole record has been read and checked.
#include <memory>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/find_path.h"
#include "game/actions/stored_effect.h"
#include "game/routefinder/router_target.h"
#include "game/scene/record_versions.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

// Saves and restores the path-following action through an archive, so that a unit can carry on
// along its route after a load. Nothing in the record names a field, so writer and reader stay in
// step purely by calling in the same order with the same widths. The writer goes straight from the
// members to the archive; the reader fills a temporary action, checks the values that later serve
// as sizes, indices or states, and then moves the contents over. Targets go through a pair of
// helpers that allow for a missing one. The assertion keeps the version that introduced
// mWaitingFor within the scene archive's version; were it higher, an archive of that scene version
// would skip the field.
static_assert(EActionFindPath::kWaitingForVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));

// A target as its kind (0 for none) followed by its own record, which starts with the kind again.
bool WriteTarget(BLArchive& archive, const ERouterTarget* target) {
  if (target == nullptr) {
    archive.WriteUInt32(0);
    return !archive.HasFailed();
  }
  archive.WriteUInt32(static_cast<uint32_t>(target->GetKind()));
  return target->SerializeTo(archive) && !archive.HasFailed();
}

// Mirrors WriteTarget. A true return with out left null is a normal result and means that no
// target was stored, so callers must not take null for a failure.
bool ReadTarget(BLArchive& archive, std::unique_ptr<ERouterTarget>& out) {
  uint32_t kind = 0;
  archive.ReadUInt32(kind);
  if (archive.HasFailed()) return false;
  out.reset();
  if (kind == 0) return true;
  // The comparison is unsigned, so a damaged value such as 0xFFFFFFFF is refused here too and does
  // not turn into a negative kind in the cast below.
  if (kind > static_cast<uint32_t>(ERouterTarget::kObjectSight)) {
    archive.SetFailed();
    return false;
  }
  out = ERouterTarget::CreateByKind(static_cast<int32_t>(kind));
  // After a failure out may hold a half-read target. That does no harm in SerializeFrom, which
  // reads into its temporary action and drops it as a whole.
  if (out == nullptr || !out->SerializeFrom(archive) || archive.HasFailed()) {
    archive.SetFailed();
    return false;
  }
  return true;
}

bool ReadFinitePoint(BLArchive& archive, eng::Vec4& point) { return action_reading::ReadFinitePoint(archive, point); }

}  // namespace

bool EActionFindPath::SerializeTo(BLArchive& archive) {
  // The base part has to come first because SerializeFrom hands the archive to EAction before it
  // reads any member of its own.
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mPlanTime);
  archive.WriteBool(mLimitReached);
  archive.WriteBool(mWalking);
  archive.WriteBool(mFormationMarks[0]);
  archive.WriteBool(mFormationMarks[1]);
  archive.WriteBool(mGrouped);
  archive.WriteBool(mGroupLeader);
  archive.WriteFloat(mFormationOffset[0]);
  archive.WriteFloat(mFormationOffset[1]);
  // The centre and the goal are four-component points in memory, but just x, y and z go into the
  // record.
  archive.WriteVec3(Xyz(mGroupCentre));
  archive.WriteVec3(Xyz(mGoal));
  archive.WriteInt32(mGoalObject);
  archive.WriteBool(mHasHeading);
  archive.WriteFloat(mHeading);
  archive.WriteUInt32(mApproachMode);
  archive.WriteFloat(mRange);
  if (!WriteTarget(archive, mTarget.get()) || !WriteTarget(archive, mEntryTarget.get())) return false;
  archive.WriteBool(mStreetTargetMode);
  if (!WriteTarget(archive, mStreetTarget.get())) return false;
  // The count precedes the nodes so that the reader can size its list before it reads them; an
  // empty list is a plain 0.
  archive.WriteInt32(static_cast<int32_t>(mCandidateNodes.size()));
  for (int32_t node : mCandidateNodes) archive.WriteInt32(node);
  archive.WriteInt32(mChosenNode);
  archive.WriteFloat(mTargetSpeed);
  archive.WriteFloat(mCurrentSpeed);
  archive.WriteFloat(mDistance);
  archive.WriteInt32(mState);
  archive.WriteBool(mStreetMode);
  archive.WriteBool(mNoStreet);
  archive.WriteBool(mAreaOnLine);
  for (const ERouterPath& route : mRoutes) {
    if (!route.SerializeTo(archive)) return false;
  }
  archive.WriteInt32(mCurrentRoute);
  archive.WriteBool(mSmoothSpeed);
  archive.WriteInt8(mMoveFlagsHere);
  archive.WriteBool(mWaiting);
  archive.WriteFloat(mWaitTime);
  archive.WriteInt32(mSearchFlags);
  archive.WriteUInt32(mMoveFlags);
  archive.WriteInt32(mPlanCount);
  archive.WriteFloat(mApproachDistance);
  archive.WriteFloat(mMaxApproachDistance);
  archive.WriteBool(mEvadeEnabled);
  archive.WriteInt32(mSmoothFrom);
  archive.WriteInt32(mSmoothTo);
  archive.WriteInt32(mSmoothRoute);
  archive.WriteBool(mInsideHouseGoal);
  archive.WriteFloat(mIndicatorMark);
  archive.WriteUInt32(mIndicatorSide);
  archive.WriteUInt32(mWaterStreets);
  // The reader expects this part to begin with a bool that tells whether an effect is stored, and
  // the effect's name to come after it.
  mDustEffect.Write(archive);
  archive.WriteString(mDustEffectName);
  // The field sits at the very end and depends on the archive's version, so a record of an earlier
  // version simply stops after the effect name. The reader tests the same condition; the two must
  // change together.
  if (archive.GetVersion() >= kWaitingForVersion) archive.WriteInt32(mWaitingFor);
  return !archive.HasFailed();
}

bool EActionFindPath::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  // Everything is read into a fresh action first and taken only when the whole record is good.
  EActionFindPath in;
  archive.ReadUInt32(in.mPlanTime);
  archive.ReadBool(in.mLimitReached);
  archive.ReadBool(in.mWalking);
  archive.ReadBool(in.mFormationMarks[0]);
  archive.ReadBool(in.mFormationMarks[1]);
  archive.ReadBool(in.mGrouped);
  archive.ReadBool(in.mGroupLeader);
  // The failure flag is tested once for the run of plain reads above, before the floats go through
  // ReadFinite, where a refusal ends the read. The || chain stops at the first refusal, so its
  // order is also the order of the record.
  if (archive.HasFailed() || !ReadFinite(archive, in.mFormationOffset[0]) ||
      !ReadFinite(archive, in.mFormationOffset[1]) || !ReadFinitePoint(archive, in.mGroupCentre) ||
      !ReadFinitePoint(archive, in.mGoal))
    return false;
  archive.ReadInt32(in.mGoalObject);
  archive.ReadBool(in.mHasHeading);
  if (archive.HasFailed() || !ReadFinite(archive, in.mHeading)) return false;
  archive.ReadUInt32(in.mApproachMode);
  if (archive.HasFailed() || !ReadFinite(archive, in.mRange)) return false;
  if (!ReadTarget(archive, in.mTarget) || !ReadTarget(archive, in.mEntryTarget)) return false;
  archive.ReadBool(in.mStreetTargetMode);
  if (archive.HasFailed() || !ReadTarget(archive, in.mStreetTarget)) return false;
  int32_t candidates = 0;
  archive.ReadInt32(candidates);
  // The check must come before the resize: a count of -1 cast to size_t would ask for an enormous
  // list. Both 0 and kMaxCandidates itself are accepted.
  if (archive.HasFailed() || candidates < 0 || candidates > kMaxCandidates) {
    archive.SetFailed();
    return false;
  }
  in.mCandidateNodes.resize(static_cast<size_t>(candidates));
  for (int32_t& node : in.mCandidateNodes) archive.ReadInt32(node);
  archive.ReadInt32(in.mChosenNode);
  if (archive.HasFailed() || !ReadFinite(archive, in.mTargetSpeed) || !ReadFinite(archive, in.mCurrentSpeed) ||
      !ReadFinite(archive, in.mDistance))
    return false;
  archive.ReadInt32(in.mState);
  // The state must lie between kPlan and kGivenUp, both included, so that the action never resumes
  // in a state outside that range.
  if (archive.HasFailed() || in.mState < kPlan || in.mState > kGivenUp) {
    archive.SetFailed();
    return false;
  }
  archive.ReadBool(in.mStreetMode);
  archive.ReadBool(in.mNoStreet);
  archive.ReadBool(in.mAreaOnLine);
  if (archive.HasFailed()) return false;
  for (ERouterPath& route : in.mRoutes) {
    if (!route.SerializeFrom(archive)) {
      archive.SetFailed();
      return false;
    }
  }
  archive.ReadInt32(in.mCurrentRoute);
  archive.ReadBool(in.mSmoothSpeed);
  archive.ReadInt8(in.mMoveFlagsHere);
  archive.ReadBool(in.mWaiting);
  // The index must be 0, 1 or 2 because there are three routes and StartMoving adds up the lengths
  // of those before it. The wait time is read only when the index is good.
  if (archive.HasFailed() || in.mCurrentRoute < 0 || in.mCurrentRoute > 2 || !ReadFinite(archive, in.mWaitTime)) {
    archive.SetFailed();
    return false;
  }
  archive.ReadInt32(in.mSearchFlags);
  archive.ReadUInt32(in.mMoveFlags);
  archive.ReadInt32(in.mPlanCount);
  if (archive.HasFailed() || !ReadFinite(archive, in.mApproachDistance) ||
      !ReadFinite(archive, in.mMaxApproachDistance))
    return false;
  archive.ReadBool(in.mEvadeEnabled);
  archive.ReadInt32(in.mSmoothFrom);
  archive.ReadInt32(in.mSmoothTo);
  archive.ReadInt32(in.mSmoothRoute);
  archive.ReadBool(in.mInsideHouseGoal);
  if (archive.HasFailed() || !ReadFinite(archive, in.mIndicatorMark)) return false;
  archive.ReadUInt32(in.mIndicatorSide);
  archive.ReadUInt32(in.mWaterStreets);
  bool hasEffect = false;
  archive.ReadBool(hasEffect);
  if (archive.HasFailed()) return false;
  ParticleEffect* effect = nullptr;
  BLString name;
  // From here on a loaded effect is held by a bare pointer that the temporary action knows nothing
  // about. A failing exit placed between this call and SetDustEffect has to release it by hand, as
  // the one below does.
  if (!action_reading::ReadStoredEffect(archive, hasEffect, kMaxEffectNameLength, effect, name)) return false;
  // From the version that stores it, the unit the owner waits for (an identifier or -1).
  if (archive.GetVersion() >= kWaitingForVersion) {
    archive.ReadInt32(in.mWaitingFor);
    // -1 stands for no unit and is valid; anything lower fails the record. An older archive skips
    // this block and leaves the value a fresh action starts with.
    if (archive.HasFailed() || in.mWaitingFor < -1) {
      archive.SetFailed();
      if (ParticleManager* manager = ParticleManager::Get(); effect != nullptr && manager != nullptr)
        manager->ReleaseEffect(effect);
      return false;
    }
  }

  // Take the record.
  mPlanTime = in.mPlanTime;
  mLimitReached = in.mLimitReached;
  mWalking = in.mWalking;
  mFormationMarks[0] = in.mFormationMarks[0];
  mFormationMarks[1] = in.mFormationMarks[1];
  mGrouped = in.mGrouped;
  mGroupLeader = in.mGroupLeader;
  mFormationOffset[0] = in.mFormationOffset[0];
  mFormationOffset[1] = in.mFormationOffset[1];
  mGroupCentre = in.mGroupCentre;
  mGoal = in.mGoal;
  mGoalObject = in.mGoalObject;
  mHasHeading = in.mHasHeading;
  mHeading = in.mHeading;
  mApproachMode = in.mApproachMode;
  mRange = in.mRange;
  // The targets are held by unique_ptr, so the move destroys the ones this action had and leaves
  // the temporary action with none to delete.
  mTarget = std::move(in.mTarget);
  mEntryTarget = std::move(in.mEntryTarget);
  mStreetTargetMode = in.mStreetTargetMode;
  mStreetTarget = std::move(in.mStreetTarget);
  mCandidateNodes = std::move(in.mCandidateNodes);
  mChosenNode = in.mChosenNode;
  mTargetSpeed = in.mTargetSpeed;
  mCurrentSpeed = in.mCurrentSpeed;
  mDistance = in.mDistance;
  mState = in.mState;
  mStreetMode = in.mStreetMode;
  mNoStreet = in.mNoStreet;
  mAreaOnLine = in.mAreaOnLine;
  for (int i = 0; i < 3; ++i) mRoutes[i].Assign(in.mRoutes[i]);
  mCurrentRoute = in.mCurrentRoute;
  mSmoothSpeed = in.mSmoothSpeed;
  mMoveFlagsHere = in.mMoveFlagsHere;
  mWaiting = in.mWaiting;
  mWaitTime = in.mWaitTime;
  mSearchFlags = in.mSearchFlags;
  mMoveFlags = in.mMoveFlags;
  mPlanCount = in.mPlanCount;
  mApproachDistance = in.mApproachDistance;
  mMaxApproachDistance = in.mMaxApproachDistance;
  mEvadeEnabled = in.mEvadeEnabled;
  mSmoothFrom = in.mSmoothFrom;
  mSmoothTo = in.mSmoothTo;
  mSmoothRoute = in.mSmoothRoute;
  mInsideHouseGoal = in.mInsideHouseGoal;
  mIndicatorMark = in.mIndicatorMark;
  mIndicatorSide = in.mIndicatorSide;
  mWaterStreets = in.mWaterStreets;
  mWaitingFor = in.mWaitingFor;
  // Passes on the effect together with its name, since UpdateDust compares the name with that of
  // the zone to decide whether the effect can be kept.
  SetDustEffect(effect, name);
  return true;
}
