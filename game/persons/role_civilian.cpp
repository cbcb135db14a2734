// The civilian role: strollers, gazers, passengers at taxi stands and bus stops, commuters,
// wanderers, zombies and ice skaters, with the civilian's record tails.
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "engine/profiling.h"
#include "game/actions/small_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/path.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/waiting_point.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

using personimpl::RandomFloat;

namespace {

constexpr const char16_t* kZombieWalking = u"mod:Audio/FX/misc/zombie_walking.wav";
// Zombie noises come about once in this many seconds each.
constexpr int kZombieNoiseSeconds = 18;
// A passenger this close to its stop only waits.
constexpr float kStopCloseEnough = 10.0f;

// The static_cast relies on asking AsKind for AK_WAITING_POINT and nothing else. Callers test the
// result for null before using it.
WaitingPoint* AsWaitingPoint(Actor* actor) {
  return static_cast<WaitingPoint*>(Actor::AsKind(actor, AK_WAITING_POINT));
}

// Points are remembered by id and looked up again at each use, so no pointer is held from one
// update to the next. A negative id or an absent scene gives null, which callers take as "no
// point".
WaitingPoint* FindPoint(int32_t id) {
  EScene* scene = EScene::Get();
  return id < 0 || scene == nullptr ? nullptr : AsWaitingPoint(scene->FindWaitingPoint(id));
}

// Height is left out: from (0, 0, 0) to (3, 4, 100) the distance is 5.
float Distance2D(const eng::Vec3& a, const eng::Vec4& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether the person may be given new actions by replacing its list.
using personimpl::MayReplace;

bool IsIdle(const EPerson& person) { return !person.HasActions(); }

// The actors of one kind the scene's grid finds within the radius of the point.
std::vector<Actor*> FindAround(const eng::Vec3& at, float radius, uint32_t kind) {
  std::vector<Actor*> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return found;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(at.x, at.y, at.z, radius, kind)) return found;
  // The results are copied out, so the caller's loop runs over its own list and not over the
  // grid's.
  found = grid.GetResults();
  return found;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Life cycle and waiting points
// ------------------------------------------------------------------------------------------

PersonRoleCivilian::~PersonRoleCivilian() {
  // The removal goes by mLastWaitingPointId, which is set together with mWaitingPointId when a
  // point is attached. The owner is tested too, because the point's list is keyed by the person.
  if (mLastWaitingPointId >= 0 && mOwner != nullptr) {
    if (WaitingPoint* point = FindPoint(mLastWaitingPointId)) point->RemovePerson(mOwner);
  }
  mLastWaitingPointId = -1;
  mWaitingPointId = -1;
}

void PersonRoleCivilian::StoreBehaviour(int32_t behaviour) {
  // A civilian attached to a waiting point leaves it first.
  if (WaitingPoint* point = FindPoint(mWaitingPointId); point != nullptr && mOwner != nullptr)
    point->RemovePerson(mOwner);
  // The person has to be taken off the point's list while mWaitingPointId still names that point;
  // clearing the id first would leave nothing to look up.
  LeaveWaitingPoint();
  mWaitingPointId = -1;
  mArrived = false;
  mBehaviour = behaviour;
}

Actor* PersonRoleCivilian::GetWaitingPoint() const { return FindPoint(mWaitingPointId); }

// Only the role's side of the attachment changes here: the ids are set and arrival starts over,
// while AddPerson and RemovePerson are left to other methods. Passing null detaches.
void PersonRoleCivilian::SetWaitingPoint(Actor* point) {
  EPerson* owner = mOwner;
  if (owner != nullptr && point == nullptr && mBehaviour == kGazer && GetWaitingPoint() != nullptr &&
      !owner->IsLinked() && owner->GetVehicleId() < 0 && owner->mInjuryState == 0 && !owner->IsRagdoll() &&
      !owner->mStandardPath.IsEmpty()) {
    // A gazer let go by its point returns to its standard path, provided it is free, unhurt and
    // has one. The condition calls GetWaitingPoint, so this has to run before mWaitingPointId is
    // overwritten below; afterwards the gazer would look as if it had never been attached.
    owner->SetPathByNameW(owner->mStandardPath.GetText(), owner->mPathMode, 0.0f);
  }
  mWaitingPointId = point != nullptr ? point->GetId() : -1;
  mLastWaitingPointId = mWaitingPointId;
  mArrived = false;
}

// Ends the attachment from the person's side. The point is looked up before the ids are cleared,
// and unlike SetWaitingPoint(nullptr) this does not put a gazer back on its standard path.
void PersonRoleCivilian::Release() {
  if (WaitingPoint* point = FindPoint(mWaitingPointId)) point->RemovePerson(mOwner);
  mArrived = false;
  mLastWaitingPointId = -1;
  mWaitingPointId = -1;
}

// Giving a vehicle makes the civilian a commuter, and giving null makes it a stroller. mStep is
// zeroed first because other behaviours use the same field, and the commute must begin at its
// first stage.
void PersonRoleCivilian::SetCommuteVehicle(EGenericObject* vehicle) {
  mCommuteVehicleId = vehicle != nullptr ? vehicle->GetId() : -1;
  mStep = 0;
  if (mOwner != nullptr) mOwner->SetBehaviour(vehicle != nullptr ? kCommuter : kStroller);
}

// The vehicle may have left the scene since its id was stored, so it is looked up at each call and
// callers must expect null.
EGenericObject* PersonRoleCivilian::GetCommuteVehicle() const {
  EScene* scene = EScene::Get();
  return mCommuteVehicleId < 0 || scene == nullptr ? nullptr : scene->FindGenericObject(mCommuteVehicleId);
}

void PersonRoleCivilian::CopyFrom(const PersonRoleInfo& other) {
  PersonRoleInfo::CopyFrom(other);
  const auto* civilian = dynamic_cast<const PersonRoleCivilian*>(&other);
  // A role of another type passes on only the base part copied above. Copying from itself also
  // stops here.
  if (civilian == nullptr || civilian == this) return;
  // Only the id is copied; the point's own list of persons is not changed by this.
  mWaitingPointId = civilian->mWaitingPointId;
  mArrived = civilian->mArrived;
  mStep = civilian->mStep;
  mCommuteVehicleId = civilian->mCommuteVehicleId;
  mCommutePathId = civilian->mCommutePathId;
  mSkateTime = civilian->mSkateTime;
  mSkateDuration = civilian->mSkateDuration;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool PersonRoleCivilian::WriteToStream(BLFile* file) {
  return PersonRoleInfo::WriteToStream(file) && WriteStreamBytes(file, &mBehaviour, sizeof(mBehaviour));
}

// Reads in the order WriteToStream writes: the base part, then the behaviour. This form holds none
// of the step, vehicle or skating values that the archive form carries.
bool PersonRoleCivilian::ReadFromStream(BLFile* file, uint32_t version) {
  if (!PersonRoleInfo::ReadFromStream(file, version)) return false;
  // Read into a local first, so a failed read leaves mBehaviour as it was.
  int32_t behaviour = 0;
  if (!ReadStreamBytes(file, &behaviour, sizeof(behaviour))) return false;
  // A number outside the behaviours would select nothing: it reads as a stroller.
  mBehaviour = behaviour >= 0 && behaviour <= GetMaxBehaviour() ? behaviour : kStroller;
  return true;
}

// The order of the writes is the record's format, since nothing in it names a field. Any change
// here needs the same change in SerializeFrom.
bool PersonRoleCivilian::SerializeTo(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeTo(archive)) return false;
  archive.WriteInt32(mBehaviour);
  archive.WriteBool(mArrived);
  // An id whose point no longer exists is written as -1, so a stale attachment is not carried into
  // the record. The commute vehicle below is treated the same way.
  archive.WriteInt32(GetWaitingPoint() != nullptr ? mWaitingPointId : -1);
  archive.WriteInt32(mStep);
  archive.WriteInt32(GetCommuteVehicle() != nullptr ? mCommuteVehicleId : -1);
  archive.WriteInt32(mCommutePathId);
  // The step a second time: readers of this record expect it twice.
  archive.WriteInt32(mStep);
  archive.WriteFloat(mSkateTime);
  archive.WriteFloat(mSkateDuration);
  return !archive.HasFailed();
}

// Everything is read into locals, checked, and only then assigned, so a bad record leaves this
// class's own fields untouched, though the base part has already been read. An unknown behaviour
// rejects the whole record here, where ReadFromStream falls back to a stroller.
bool PersonRoleCivilian::SerializeFrom(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeFrom(archive)) return false;
  int32_t behaviour = 0, waitingPoint = -1, step = 0, vehicle = -1, path = -1;
  bool arrived = false;
  float skateTime = 0.0f, skateDuration = kDefaultSkateDuration;
  archive.ReadInt32(behaviour);
  archive.ReadBool(arrived);
  archive.ReadInt32(waitingPoint);
  archive.ReadInt32(step);
  archive.ReadInt32(vehicle);
  archive.ReadInt32(path);
  // The second copy of the step overwrites the first. It must be read even though SerializeTo
  // writes the same value twice, or the two skating floats would be read from the wrong place.
  archive.ReadInt32(step);
  archive.ReadFloat(skateTime);
  archive.ReadFloat(skateDuration);
  // The finite check matters to the ice skater: with a NaN in either value, or an infinite
  // duration, the test mSkateTime > mSkateDuration would never become true and the skater would
  // stay on the ice.
  if (archive.HasFailed() || behaviour < 0 || behaviour > GetMaxBehaviour() || !std::isfinite(skateTime) ||
      !std::isfinite(skateDuration))
    return false;
  mBehaviour = behaviour;
  mArrived = arrived;
  // The identifiers are kept; every use looks them up, so one that names nothing is none.
  mWaitingPointId = waitingPoint;
  mStep = step;
  mCommuteVehicleId = vehicle;
  mCommutePathId = path;
  mSkateTime = skateTime;
  mSkateDuration = skateDuration;
  return true;
}

// ------------------------------------------------------------------------------------------
// The behaviours
// ------------------------------------------------------------------------------------------

void PersonRoleCivilian::Update() {
  EPerson* owner = mOwner;
  // While a wait is the current action no behaviour runs, so each EActionWait pushed in the
  // methods below is also a pause in the civilian's decisions.
  if (owner == nullptr || owner->IsCurrentAction("EActionWait")) return;
  // A civilian a doctor cares for (a bitten or infected passer-by, healthy but contaminated)
  // stands for him until the care ends: its behaviour would clear the doctor's hold and walk it
  // out of his reach, and the care would fail however often it was begun.
  if (owner->mTreated) return;
  // mStep means different things by behaviour: for commuters and ice skaters it is the stage they
  // have reached, for zombies the id of the victim. Code that switches behaviour must not assume
  // that the old value fits the new one.
  switch (mBehaviour) {
    case kStroller: GoToWaitingPoint(0); break;
    case kGazer: UpdateGazer(); break;
    case kTaxiPassenger: UpdatePassenger(WaitingPoint::WT_TAXI_STATION); break;
    case kBusPassenger: UpdatePassenger(WaitingPoint::WT_BUS_STOP); break;
    case kCommuter: UpdateCommuter(); break;
    case kWanderer: UpdateWanderer(); break;
    case kZombie: UpdateZombie(); break;
    case kIceSkater: UpdateIceSkater(); break;
    default: break;  // 2: stands still
  }
}

void PersonRoleCivilian::UpdateGazer() {
  EPerson* owner = mOwner;
  WaitingPoint* point = FindPoint(mWaitingPointId);
  if (point == nullptr) {
    // The id may name a point that has gone. It is cleared before a new spot is sought, and
    // strolling is the fallback when none is found.
    mWaitingPointId = -1;
    if (!FindGazerSpot()) GoToWaitingPoint(0);
    return;
  }
  // 2. Released when it cannot go on gazing.
  if (owner->IsLinked() || owner->GetVehicleId() >= 0 || owner->mInjuryState >= 1 || owner->mFleeLevel != 0 ||
      owner->IsRagdoll()) {
    // Release also takes the person off the point's list, so the place does not stay taken by
    // someone who was hurt, is fleeing or has been carried off.
    Release();
    return;
  }
  // 3. Arrival.
  if (!mArrived) {
    // A location is reached anywhere inside its circle, a target only near the circle's edge. With
    // radius 300, a distance of 120 is arrival at a location, but at a target it is 180 off the
    // ring and counts only if the tolerance is that large. Once set, mArrived holds until the
    // attachment changes.
    const float d = owner->GetEdgeDistance2DToXY(point->mPosition.x, point->mPosition.y);
    if (point->mType == WaitingPoint::WT_GAZER_LOCATION && d < point->mRadius) mArrived = true;
    if (point->mType == WaitingPoint::WT_GAZER_TARGET && std::fabs(d - point->mRadius) <= kGazerRingTolerance)
      mArrived = true;
  }
  // 4. A path takes it away.
  if (owner->IsFollowingPath()) {
    owner->SetPath(nullptr, owner->mPathMode, 0.0f, false);
    Release();
    return;
  }
  // 5. Gazing goes on as long as the point lasts.
  if (IsIdle(*owner) && mArrived && MayReplace(*owner))
    owner->PushAction<EActionWait>(APM_REPLACE, 5.0f + 5.0f * RandomFloat());
}

// Picks the nearest active gazer point whose catchment covers the person and sends the person
// there. True means a spot was found, even if the person already stood at it; on false UpdateGazer
// falls back to strolling.
bool PersonRoleCivilian::FindGazerSpot() {
  EPerson* owner = mOwner;
  if (owner == nullptr || owner->mInjuryState != 0 || owner->IsLinked() || owner->IsInContainer() ||
      owner->GetVehicleId() >= 0 || owner->mFleeLevel != 0 || owner->IsRagdoll() || owner->IsWaiting())
    return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjectsNearObject(owner, 0.0f, AK_WAITING_POINT)) return false;
  // The flag is up only while the results are copied. The loop below then works on its own vector,
  // which later grid searches cannot change.
  grid.mResultsInUse = true;
  const std::vector<Actor*> found = grid.GetResults();
  grid.mResultsInUse = false;

  WaitingPoint* best = nullptr;
  float bestDistance = 0.0f;
  for (Actor* actor : found) {
    WaitingPoint* point = AsWaitingPoint(actor);
    if (point == nullptr || !point->mActive) continue;
    if (point->mType != WaitingPoint::WT_GAZER_LOCATION && point->mType != WaitingPoint::WT_GAZER_TARGET) continue;
    const float d = owner->GetEdgeDistance2DToXY(point->mPosition.x, point->mPosition.y);
    // Each point sets its own reach, so the nearest one need not win: a point 100 away with a
    // catchment of 80 is passed over for one 300 away with a catchment of 400.
    if (d > point->mCatchmentRadius) continue;
    if (best == nullptr || d < bestDistance) {
      best = point;
      bestDistance = d;
    }
  }
  if (best == nullptr) return false;
  mLastWaitingPointId = -1;
  const float r = best->mRadius;
  const eng::Vec4& centre = best->mPosition;
  const bool location = best->mType == WaitingPoint::WT_GAZER_LOCATION;
  // At a target people look at the centre. At a location they look at a spot two radii out along
  // its direction, beyond the area they stand in: with centre x 100, radius 50 and direction (1,
  // 0, 0) the look point is at x 200, while the circle ends at 150.
  eng::Vec3 look{centre.x, centre.y, centre.z};
  if (location)
    look = {centre.x + best->mDirection.x * r * 2.0f, centre.y + best->mDirection.y * r * 2.0f,
            centre.z + best->mDirection.z * r * 2.0f};
  // Both types have an outer limit. Only a target has an inner one as well, since its gazers stand
  // around it and not on it.
  const bool nearEnough =
      bestDistance <= r + kGazerRingTolerance && (location || bestDistance >= r - kGazerRingTolerance);
  // Someone already in position just turns and waits, and is not entered in the point's list.
  // After the wait UpdateGazer searches again.
  if (nearEnough) {
    if (IsIdle(*owner)) {
      owner->PushAction<EActionTurnTo>(APM_REPLACE, look.x, look.y, look.z, 0.0f);
      owner->PushAction<EActionWait>(APM_APPEND, 3.0f);
    }
    return true;
  }
  // Walk there: to a random place of a gazer location, onto the ring of a gazer target.
  owner->ClearActions();
  // The old path has to go before the attachment is made: UpdateGazer releases a gazer who is
  // following a path, so a path left in place would undo the choice.
  owner->SetPath(nullptr, owner->mPathMode, 0.0f, false);
  eng::Vec3 target;
  if (location) {
    float dx = RandomFloat() - 0.5f, dy = RandomFloat() - 0.5f;
    const float length = std::hypot(dx, dy);
    // Two equal draws of 0.5 give a zero vector, which must not be divided by its length. The
    // target is then the centre itself.
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
    }
    const float reach = r * RandomFloat();
    target = {centre.x + dx * reach, centre.y + dy * reach, centre.z};
  } else {
    // Aims at the ring along the line from the centre through the person, the shortest way onto
    // it. With the centre at (0, 0), radius 100 and the person at (300, 400), the length is 500
    // and the target (60, 80). Someone exactly on the centre has no such line and goes along the x
    // axis.
    float dx = owner->mPosition.x - centre.x, dy = owner->mPosition.y - centre.y;
    const float length = std::hypot(dx, dy);
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
    } else {
      dx = 1.0f;
      dy = 0.0f;
    }
    target = {centre.x + dx * r, centre.y + dy * r, centre.z};
  }
  // The height comes from the ground under the chosen place, not from the point's centre, which
  // may lie higher or lower.
  target.z = grid.GetGroundHeight(target) + 150.0f;
  // The first action replaces the list and the rest are appended, so the order is pause, walk,
  // turn, gaze. The random pause keeps several people drawn to one point from setting off in step.
  owner->PushAction<EActionWait>(APM_REPLACE, 4.0f * RandomFloat());
  owner->MoveToPoint(APM_APPEND, eng::Vec4{target.x, target.y, target.z, 1.0f}, false);
  owner->PushAction<EActionTurnTo>(APM_APPEND, look.x, look.y, look.z, 0.0f);
  owner->PushAction<EActionWait>(APM_APPEND, 15.0f + 10.0f * RandomFloat());
  // The previous point is left before mWaitingPointId is overwritten, as that id is the only way
  // to find it here.
  if (WaitingPoint* previous = FindPoint(mWaitingPointId)) previous->RemovePerson(owner);
  mWaitingPointId = best->GetId();
  mLastWaitingPointId = mWaitingPointId;
  mArrived = false;
  // A gazer is entered in the list when it sets off, while a passenger is entered by
  // UpdatePassenger only on arrival.
  best->AddPerson(owner);
  return true;
}

void PersonRoleCivilian::UpdatePassenger(int32_t pointType) {
  EPerson* owner = mOwner;
  // 1. Sitting in a vehicle: a smoking one is left.
  if (owner->GetVehicleId() >= 0) {
    EGenericObject* vehicle = owner->GetVehicle();
    if (vehicle != nullptr && vehicle->IsSmokingVehicle() && !owner->IsRagdoll()) {
      if (MayReplace(*owner)) owner->PushAction<EActionLeaveCar>(APM_REPLACE, vehicle, -1, -1);
      mBehaviour = kStroller;
    }
    // Once seated the passenger belongs to no stop. With the ids cleared, one who gets out and is
    // still a passenger looks for a stop afresh.
    mLastWaitingPointId = -1;
    mWaitingPointId = -1;
    mArrived = false;
    return;
  }
  WaitingPoint* stop = FindPoint(mWaitingPointId);
  if (stop == nullptr) mWaitingPointId = -1;
  // 2. Attached to a stop (or busy) and not on a path: arrival.
  if (!owner->IsFollowingPath() && (stop != nullptr || owner->HasActions())) {
    // Someone busy without a stop is left to finish, and someone who has arrived simply stands
    // there.
    if (mArrived || stop == nullptr) return;
    const float distance = Distance2D(owner->mPosition, stop->mPosition);
    // A bus stop also allows for the person's own radius. With a stop radius of 100 and a person
    // radius of 30, a distance of 120 is arrival at a bus stop but not at a taxi station.
    const float reach = pointType == WaitingPoint::WT_BUS_STOP ? owner->GetRadius() + stop->mRadius : stop->mRadius;
    if (distance < reach) {
      mArrived = true;
      // The mArrived test above lets this run once per attachment, so the person is not added
      // again on each update.
      stop->AddPerson(owner);
    }
    return;
  }
  // 3. Look for a stop.
  if (!GoToStop(pointType)) return;
  // 4. Arrived by path: the path ends here.
  stop = FindPoint(mWaitingPointId);
  // GoToStop leaves walkers on their path, so the path has to be cut short here once it passes
  // inside the stop's radius. With the path gone, the next update takes the arrival branch above,
  // which adds the person to the stop.
  if (stop != nullptr && owner->IsFollowingPath() && Distance2D(owner->mPosition, stop->mPosition) < stop->mRadius) {
    owner->SetPath(nullptr, owner->mPathMode, 0.0f, false);
    owner->mStandardPath = BLWString();
    owner->ClearActions();
  }
}

// Chooses the nearest active stop of the type from the whole scene, with no catchment limit, and
// attaches the person to it. True means attached, not arrived.
bool PersonRoleCivilian::GoToStop(int32_t pointType) {
  EPerson* owner = mOwner;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  WaitingPoint* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node)) {
    WaitingPoint* point = AsWaitingPoint(node->mValue);
    if (point == nullptr || !point->mActive || point->mType != pointType) continue;
    const float d = Distance2D(owner->mPosition, point->mPosition);
    if (nearest == nullptr || d < nearestDistance) {
      nearest = point;
      nearestDistance = d;
    }
  }
  // Actions rule a person out unless they go with a path, because a walker on a path may still be
  // claimed by a stop it passes.
  if (nearest == nullptr || owner->mInjuryState >= 1 || owner->IsLinked() || owner->IsInContainer() ||
      owner->GetVehicleId() >= 0 || owner->IsRagdoll() || (owner->HasActions() && !owner->IsFollowingPath()))
    return false;
  // Three cases: almost at the centre, only a wait is needed; without a path, the walk is queued;
  // on a path, no action is given and the person walks on, attached to the stop.
  if (nearestDistance < kStopCloseEnough) {
    if (IsIdle(*owner)) owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
  } else if (!owner->IsFollowingPath()) {
    owner->ClearActions();
    owner->SetPath(nullptr, owner->mPathMode, 0.0f, false);
    owner->PushAction<EActionWait>(APM_REPLACE, 3.0f + 4.0f * RandomFloat());
    // The random direction has three components, so the target's height varies too and its offset
    // on the ground can be shorter than the chosen reach.
    float dx = RandomFloat() - 0.5f, dy = RandomFloat() - 0.5f, dz = RandomFloat() - 0.5f;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
      dz /= length;
    }
    const float reach = nearest->mRadius * RandomFloat();
    const eng::Vec4& centre = nearest->mPosition;
    owner->MoveToPoint(APM_APPEND, eng::Vec4{centre.x + dx * reach, centre.y + dy * reach, centre.z + dz * reach, 1.0f},
                       false);
    owner->PushAction<EActionTurnTo>(APM_APPEND, centre.x + nearest->mDirection.x * kLookDistance,
                                     centre.y + nearest->mDirection.y * kLookDistance,
                                     centre.z + nearest->mDirection.z * kLookDistance, 0.0f);
  }
  mWaitingPointId = nearest->GetId();
  mLastWaitingPointId = mWaitingPointId;
  mArrived = false;
  return true;
}

// Runs the commute as a loop of stages, moving on by at most one per update: choose a path and
// wait, let the wait end, walk the path, board the vehicle, begin again. An injury or a wrecked
// vehicle only suspends it, as mStep is kept.
void PersonRoleCivilian::UpdateCommuter() {
  EPerson* owner = mOwner;
  EGenericObject* vehicle = GetCommuteVehicle();
  if (owner->mInjuryState != 0 || vehicle == nullptr || vehicle->IsWrecked() || owner->IsRagdoll()) return;
  EScene* scene = EScene::Get();
  switch (mStep) {
    case 0: {
      // After stage 3 mStep is already 0 while the boarding actions are still queued. This test
      // holds the loop there until they are done and the commuter is out of the vehicle again.
      if (owner->GetVehicleId() >= 0 || owner->HasActions()) return;
      EPath* path = vehicle->GetServedStopPath();
      if (path == nullptr) return;
      // The path is needed again only after the 30 second wait, so its id is kept and stage 2
      // looks it up anew.
      mCommutePathId = path->GetId();
      owner->PushAction<EActionWait>(APM_APPEND, 30.0f);
      mStep = 1;
      return;
    }
    case 1:
      if (IsIdle(*owner)) mStep = 2;
      return;
    case 2: {
      // If the path has gone by now, null is set and stage 3 sends the commuter to the vehicle as
      // soon as it is idle.
      auto* path = scene != nullptr ? static_cast<EPath*>(Actor::AsKind(scene->FindPath(mCommutePathId), AK_PATH))
                                    : nullptr;
      owner->SetPath(path, false, 0.0f, false);
      mStep = 3;
      return;
    }
    case 3:
      if (!IsIdle(*owner)) return;
      owner->MoveToObject(APM_APPEND, vehicle, 4, 0, 50, 200);
      owner->PushAction<EActionEnterCar>(APM_APPEND, vehicle);
      mStep = 0;
      return;
    // A value outside the stages, such as one left by another behaviour, starts the commute from
    // the beginning.
    default: mStep = 0; return;
  }
}

void PersonRoleCivilian::UpdateWanderer() {
  EPerson* owner = mOwner;
  if (owner->HasActions()) {
    const EAction* current = owner->GetActionList().GetCurrent();
    const auto* walk = dynamic_cast<const EActionFindPath*>(current);
    const bool moving = owner->IsCurrentAction("EActionMove") || walk != nullptr;
    const bool keep = owner->IsWaiting() || moving || owner->IsCurrentAction("EActionSwitchAnim");
    // A move that has come to a halt is given up; one that has not set off yet (not started, or
    // its path still being searched) has not halted.
    const bool settingOff =
        current != nullptr && (!current->IsStarted() || (walk != nullptr && walk->GetState() < EActionFindPath::kFollowing));
    // Waits, moves and animation changes are left to finish, except a move that has stalled. A
    // walk that has started and found its path but stands at speed 0 is replaced; the same walk
    // still searching for its path is kept. Without settingOff, each new walk would be thrown away
    // before its first step.
    if (keep && !(moving && !settingOff && !owner->mPathMoving && owner->GetCurrentMoveSpeed() <= 0.0f)) return;
  }
  // The remainder runs from 0 to 499, so the offset on each axis is -250 to 249.
  eng::Vec3 target{owner->mPosition.x + static_cast<float>(BLRand15() % 500) - 250.0f,
                   owner->mPosition.y + static_cast<float>(BLRand15() % 500) - 250.0f, owner->mPosition.z};
  // When no free place is found nothing changes, and a later update tries again with new random
  // offsets.
  if (!GetSceneRouteFinder().FindFreePosition(owner, target, 50.0f, 0.5f, 0)) return;
  if (!MayReplace(*owner)) return;
  owner->MoveToPoint(APM_REPLACE, eng::Vec4{target.x, target.y, target.z, 1.0f}, false);
  // Two of the twenty remainders, 0 and 1, pass, so about one walk in ten ends with this animation
  // and a short wait.
  if (BLRand15() % 20 < 2) {
    owner->PushAction<EActionSwitchAnim>(APM_APPEND, "wavehelp");
    owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
  }
}

void PersonRoleCivilian::UpdateZombie() {
  EPerson* owner = mOwner;
  // 1. Anything that hurts a zombie ends it.
  if (owner->mInjuryState == 1 || owner->mInjuryState == 2) {
    // Kill comes before the pushes, so whatever it leaves in the action list gives way to the wait
    // and the disappearance.
    owner->Kill(IR_UNKNOWN, -1);
    owner->PushAction<EActionWait>(APM_REPLACE, 2.0f);
    owner->PushAction<EActionDisappear>(APM_APPEND, 5.0f, 1.0f, true);
    return;
  }
  if (owner->IsLinked() || owner->GetVehicleId() >= 0 || owner->mInjuryState == 3 || owner->mFleeLevel != 0 ||
      owner->IsRagdoll())
    return;
  // 3. Noises, each about once in 18 seconds.
  const int ticksPerSecond = static_cast<int>(std::lround(1.0f / TickLength()));
  // One draw serves both noises, so they never start in the same update. With a tick of 0.05
  // seconds there are 20 ticks per second and 360 possible values; each single value then comes up
  // about once in 360 updates, which is 18 seconds at one update per tick. The rounding above
  // keeps a quotient such as 19.99 from becoming 19.
  const int noise = BLRand15() % (kZombieNoiseSeconds * ticksPerSecond);
  if (noise == 4) GetPersonSounds().PlayReason(*owner, u"zombie");
  if (noise == 8) GetPersonSounds().PlaySample3D(kZombieWalking, owner->mPosition);
  // 4. The hunt goes on.
  EPerson* victim = personimpl::FindScenePerson(mStep);
  // mStep holds the victim's id here. The hunt is dropped when the actions run out, the victim is
  // gone or it has moved beyond kZombieReach.
  if (owner->HasActions() && victim != nullptr && owner->GetEdgeDistance2D(*victim) <= kZombieReach) return;
  // 5. A new victim.
  for (Actor* actor : FindAround(owner->mPosition, kZombieReach, AK_PERSON)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || person->GetRoleType() != PRT_CIVILIAN) continue;
    const PersonRoleInfo* role = person->GetRole();
    // Read as a signed number, the flags are negative when their highest bit is set, so that bit
    // rules a person out as well.
    if (role == nullptr || role->IsZombie() || person->mInjuryState != 0 || person->IsHidden() ||
        EGenericObject::IsObjectHidden(*person) || static_cast<int32_t>(person->GetFlags()) < 0 || person->IsLinked() ||
        person->IsInContainer())
      continue;
    // Someone inside an open house can be hunted only if the house has a ground entrance. A house
    // that is not an EOpenHouse is passed over too.
    if (EGenericObject* house = person->GetOpenHouse()) {
      auto* open = dynamic_cast<EOpenHouse*>(house);
      if (open == nullptr || !open->HasGroundEntrance()) continue;
    }
    // Children are spared.
    const PersonPrototype* prototype = personimpl::PersonPrototypeOf(person->GetPrototype());
    if (prototype != nullptr && prototype->mGender == 2) continue;
    if (!owner->IsRagdoll() && MayReplace(*owner)) {
      // The three actions depend on their order: a route to the victim, the last approach, then
      // the bite.
      owner->PushAction<EActionFindPath>(APM_REPLACE, person, 25u, 0.0f, 25.0f, 250.0f);
      owner->MoveToObject(APM_APPEND, person, 36, 0, 50, 200);
      owner->PushAction<EActionZombieBite>(APM_APPEND, person);
    }
    // The first acceptable person in the grid's order is taken, not the nearest. The id is stored
    // even if the actions could not be replaced, so the check above can hold on to this victim.
    mStep = person->GetId();
    return;
  }
}

// Puts the skater on the nearest path of that name if its centre line is closer than
// kIcePathReach. On false the present path is untouched and UpdateIceSkater stays in its stage, so
// the attempt is repeated at a later update.
bool PersonRoleCivilian::FollowNearPath(const char* name, bool mode) {
  EPerson* owner = mOwner;
  EPath* path = FindNearestPath(name, owner->mPosition, false);
  if (path == nullptr || path->GetDistance(owner->mPosition, EPath::kCentreLine) >= kIcePathReach) return false;
  owner->SetPath(path, mode, 0.0f, false);
  return true;
}

void PersonRoleCivilian::UpdateIceSkater() {
  EPerson* owner = mOwner;
  if (mFirstUpdate) {
    mFirstUpdate = false;
    // The freeplay controller's ice-rink time would scale mSkateDuration here; the controller
    // offers none yet, so the stored duration holds.
  }
  // Stage 2 must run even while the skater is busy, because that is where skating time is counted.
  // The other stages wait until the previous path or action is finished.
  if (mStep != 2 && !IsIdle(*owner)) return;
  switch (mStep) {
    case 0:
      if (FollowNearPath("toIceRink", true)) mStep = 1;
      return;
    case 1:
      if (FollowNearPath("IceRink", true)) mStep = 2;
      return;
    case 2:
      // Skating time is game time: the tick length, not the frame time, so every machine and
      // every replay skates equally long.
      mSkateTime += TickLength();
      // With a duration of 60 and a tick of 0.05 this takes about 1200 updates. If no way out is
      // within reach then, the skater stays in this stage and tries again on each update. The way
      // out is the same path that led in, followed with the opposite mode.
      if (mSkateTime > mSkateDuration && FollowNearPath("toIceRink", false)) mStep = 3;
      return;
    case 3:
      // The idle test above means the way out has been walked before the person is removed.
      if (MayReplace(*owner)) owner->PushAction<EActionDeleteOwner>(APM_REPLACE);
      mStep = 0;
      return;
    default: mStep = 0; return;
  }
}
