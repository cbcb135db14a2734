/*
 * Sets up a route search, decides its share of the search time and stores or restores the part
 * common to the search kinds. A new search clones its target and begins either computing or,
 * without a target, failed. A restored one is first constructed with its kind alone and then
 * filled from its record, which must name that same kind. The moving object is stored by
 * identifier and looked up in the scene again on loading.
 */
#include "game/routefinder/router_search.h"

#include <cmath>
#include <utility>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

namespace {

// Role types of persons that search with a smaller share.
constexpr int kRoleCivilian = 1;
constexpr int kRoleAnimal = 5;

// For records that could be read but hold an unusable value: it marks the archive failed as well,
// so that later reads from it do not go on from a wrong position.
bool RefuseSearch(BLArchive& archive, const char* what) {
  BLConsolePrintf("?ERouterSearch::SerializeFrom: %s", what);
  archive.SetFailed();
  return false;
}

}  // namespace

ERouterSearch::ERouterSearch(int32_t kind, EGenericObject* object, const ETransform& start,
                             const ERouterTarget* target, int32_t flags)
    : mKind(kind),
      mObject(object),
      mObjectId(object != nullptr ? object->mID : -1),
      mTerrainClass(object != nullptr ? object->GetTerrainClass() : kLoadingTerrainClass),
      mStartPosition{start.position.x, start.position.y, start.position.z, 1.0f},
      mStartRotation(start.rotation),
      mTarget(target != nullptr ? target->Clone() : nullptr),
      mFlags(flags),
      mWeight(WeightOf(object)) {
  // Nothing to search for: the search has failed before it began.
  if (mTarget == nullptr) mState = kFailed;
}

// The kind is set before loading so that SerializeFrom can compare the record with it. The other
// members keep their defaults until then.
ERouterSearch::ERouterSearch(int32_t kind) : mKind(kind) {}

ERouterSearch::~ERouterSearch() = default;

int32_t ERouterSearch::WeightOf(const EGenericObject* object) {
  // The role is asked of persons only; other objects and a null object get the default share.
  if (object == nullptr || object->GetKind() != AK_PERSON) return kDefaultWeight;
  switch (object->GetRoleType()) {
    case kRoleCivilian:
      return kCivilianWeight;
    case kRoleAnimal:
      return kAnimalWeight;
    default:
      return kDefaultWeight;
  }
}

const char* ERouterSearch::GetStateText(int32_t state) {
  switch (state) {
    case kFailed:
      return "failed";
    case kFailedCanceled:
      return "failed canceled";
    case kSuccess:
      return "success";
    case kSuccessWithLimit:
      return "success with limit";
    case kComputing:
      return "computing";
    // kFailedNoFlight also ends here and yields an empty text.
    default:
      return "";
  }
}

bool ERouterSearch::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(mKind);
  archive.WriteInt32(mObjectId);
  archive.WriteVec3({mStartPosition.x, mStartPosition.y, mStartPosition.z});
  archive.WriteMat3(mStartRotation);
  if (mTarget != nullptr) {
    // The target's kind is written here and once more by the target itself. Loading needs the
    // first copy to create the right type, which then checks the second against its own kind.
    archive.WriteInt32(mTarget->GetKind());
    if (!mTarget->SerializeTo(archive)) return false;
  } else {
    archive.WriteInt32(0);
  }
  archive.WriteInt32(mFlags);
  archive.WriteInt32(mState);
  archive.WriteInt32(mWeight);
  return mPath.SerializeTo(archive);
}

bool ERouterSearch::SerializeFrom(BLArchive& archive) {
  int32_t kind = 0, id = -1, targetKind = 0;
  if (archive.ReadInt32(kind) == 0 || archive.ReadInt32(id) == 0) return false;
  if (kind != mKind) return RefuseSearch(archive, "the record is of another search kind");
  eng::Vec3 position;
  eng::Mat3 rotation;
  if (archive.ReadVec3(position) == 0 || archive.ReadMat3(rotation) == 0) return false;
  // Checked before the target is read, so a bad pose ends loading before anything is created.
  bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  for (float v : rotation.m) finite = finite && std::isfinite(v);
  if (!finite) return RefuseSearch(archive, "the start pose is not finite");
  if (archive.ReadInt32(targetKind) == 0) return false;
  std::unique_ptr<ERouterTarget> target;
  if (targetKind != 0) {
    target = ERouterTarget::CreateByKind(targetKind);
    // The record of a target kind we do not know cannot be stepped over.
    if (target == nullptr) return RefuseSearch(archive, "unknown target kind");
    if (!target->SerializeFrom(archive)) return false;
  }
  int32_t flags = 0, state = 0, weight = 0;
  if (archive.ReadInt32(flags) == 0 || archive.ReadInt32(state) == 0 || archive.ReadInt32(weight) == 0) return false;
  if (state < kFailed || state > kComputing) return RefuseSearch(archive, "no such state");
  // The scheduler shares the frame's time by weight: a weight below 1 would divide by nothing.
  if (weight < 1) return RefuseSearch(archive, "the weight is below 1");
  // The path comes last in the common record and is read straight into its member. The remaining
  // members are assigned after it has succeeded.
  if (!mPath.SerializeFrom(archive)) {
    BLConsolePrintf("ERouterSearch::SerializeFrom failed with !mPath.SerializeFrom");
    return false;
  }
  const EScene* scene = EScene::Get();
  // An identifier that is no longer in the scene leaves mObject null while mObjectId keeps the
  // stored value. The terrain class then stays as it was, which is kLoadingTerrainClass for a
  // search constructed from its kind alone.
  mObject = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  mObjectId = id;
  if (mObject != nullptr) mTerrainClass = mObject->GetTerrainClass();
  mStartPosition = {position.x, position.y, position.z, 1.0f};
  mStartRotation = rotation;
  mTarget = std::move(target);
  mFlags = flags;
  mState = state;
  mWeight = weight;
  return true;
}
