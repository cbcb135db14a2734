// The officer's traffic redirection and the vehicle's turn back onto the other lane.
#include "game/actions/redirect_actions.h"

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/moddevice.h"
#include "baselib/rand15.h"
#include "baselib/utility.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Lets an officer send traffic back. EActionRedirect scores the scene's paths by distance and
// direction, turns its owner against the best one, adds a trigger zone and then polls that zone on
// its updates. A vehicle that passes the tests gets an EActionRedirectCar, which works from the
// vehicle's own path state: mPathMode selects the lane, position and heading are tested against
// it, and route searches are pushed until the vehicle stands on it. Only then is the move along
// the path pushed. The zone is held by identifier, never by pointer, because the scene owns it.
constexpr float kQuarterTurn = 1.5707964f;
// The free-position check after the officer turned.
constexpr float kTurnFreeRadius = 10.0f;
constexpr float kTurnFreeMargin = 0.5f;
// Spawn paths count; others are ten times as far.
constexpr float kUnusedPathFactor = 10.0f;
// In distance units: a path running straight at the officer gains 500, one running the way he
// faces loses 500.
constexpr float kFacingWeight = 500.0f;
// Upper bound for the count in a saved record; a larger one is refused before the reading loop
// starts.
constexpr int32_t kMaxRedirected = 1 << 16;

// Column 0 is the image of the local x axis, which is the forward direction throughout this code,
// so its yaw is the object's heading.
float RotationYaw(const eng::Mat3& rotation) { return VectorYawAngle(rotation.Column(0)); }

// Compares only the first five letters, ignoring ASCII case, so "Train_02" and "trainee" both
// match.
bool IsTrainName(const BLString& name) {
  const char* text = name.GetText();
  static const char kTrain[] = "train";
  for (int i = 0; i < 5; ++i) {
    const char c = text[i];
    // A shorter name ends here, before anything behind its terminator is read: "tra" stops at
    // index 3.
    if (c == '\0') return false;
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kTrain[i]) return false;
  }
  return true;
}

// The index of the lane point with that identifier, -1 when none has it.
int IndexOfPoint(const Polygon& lane, int32_t id) {
  for (int i = 0; i < lane.GetPointCount(); ++i) {
    const PolygonPoint* point = lane.GetPoint(i);
    if (point != nullptr && point->mPointID == id) return i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionRedirect

EActionRedirect::~EActionRedirect() { RemoveZone(); }

// Looks the identifier up on each call, so a zone the scene has already deleted yields null
// instead of a dangling pointer. The kind is checked before the downcast.
Trigger* EActionRedirect::GetZone() const {
  const EScene* scene = EScene::Get();
  Actor* zone = scene != nullptr && mZoneId >= 0 ? scene->FindTrigger(mZoneId) : nullptr;
  return zone != nullptr && zone->GetKind() == AK_TRIGGER ? static_cast<Trigger*>(zone) : nullptr;
}

// The zone must be resolved before the identifier is cleared, since GetZone reads mZoneId. A
// second call finds -1 and does nothing.
void EActionRedirect::RemoveZone() {
  Trigger* zone = GetZone();
  mZoneId = -1;
  // The scene deletes it.
  if (zone != nullptr) EScene::Get()->RemoveActor(zone);
}

// Chooses the path, turns the owner and lays the zone. The flag is cleared first, so a failed
// set-up is not tried again: Update finishes the action on false.
bool EActionRedirect::Start() {
  EGenericObject* owner = mOwner;
  mNeedsStart = false;
  owner->SetAnimation(BLString("sendvehicle"), true, false, false);
  if (auto* person = dynamic_cast<EPerson*>(owner)) person->SetEquipment(kRedirectSign);

  // The path against the officer's facing.
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mPaths.First() == nullptr) {
    BLConsolePrintf("no path found for redirect.");
    return false;
  }
  // The officer's backward direction. Traffic coming towards him runs along it, which makes the
  // dot product below close to 1.
  const eng::Vec3 back = owner->mRotation * eng::Vec3{-1.0f, 0.0f, 0.0f};
  EPath* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr || path->mSpeed >= kMaxPathSpeed) continue;
    eng::Vec3 direction;
    float d = path->GetDistance(owner->mPosition, EPath::kCentreLine, &direction);
    if (!path->mSpawnPath) d *= kUnusedPathFactor;
    direction = direction.Normalized();
    // The lowest score wins. A spawn path 300 away that runs straight at him scores 300 - 500 =
    // -200 and beats one 100 away that runs with him, 100 + 500 = 600. A path that is not a spawn
    // path enters with ten times its distance, so 60 counts as 600.
    const float score = d - direction.Dot(back) * kFacingWeight;
    if (score < bestScore) {
      bestScore = score;
      best = path;
    }
  }
  if (best == nullptr) {
    BLConsolePrintf("no path found for redirect.");
    return false;
  }
  const Polygon& points = best->mPoints;
  // The loop below needs at least one segment, otherwise the heading would stay 0 without meaning.
  if (points.GetPointCount() < 2) {
    BLConsolePrintf("path not valid for redirect.");
    return false;
  }
  // The segment nearest to the officer; face against the path's running direction.
  float nearest = std::numeric_limits<float>::max();
  float heading = 0.0f;
  for (int i = 0; i + 1 < points.GetPointCount(); ++i) {
    const eng::Vec3 a = points.GetPoint(i)->Position();
    const eng::Vec3 b = points.GetPoint(i + 1)->Position();
    const float d = (ClosestPointOnSegment(a, b, owner->mPosition) - owner->mPosition).Length();
    if (d < nearest) {
      nearest = d;
      // Points from b to a, against the order of the points. A segment running towards +x gives
      // pi, so the officer faces -x.
      heading = std::atan2(a.y - b.y, a.x - b.x);
    }
  }
  // On a backward path the traffic runs against the point order, so the heading is turned by half
  // a circle: pi becomes 0 after the fmod.
  if (best->mType == EPath::kBackward) heading = std::fmod(heading + eng::kPi, 2.0f * eng::kPi);

  if (owner->GetKind() == AK_PERSON) {
    const eng::Mat3 old = owner->mRotation;
    owner->SetRotation(eng::RotationZ(heading));
    eng::Vec3 free = owner->mPosition;
    // Tests whether the person fits at his place in the new rotation, so the rotation is set
    // before the search. Only the yes or no is used; the position found is not applied, and a
    // failure puts the old rotation back.
    if (!GetSceneRouteFinder().FindFreePosition(owner, free, kTurnFreeRadius, kTurnFreeMargin, 0)) {
      BLConsolePrintf("?Could not rotate owner to face against path dir");
      owner->SetRotation(old);
      return false;
    }
  }

  // The zone on the road in front of the officer.
  const eng::Vec3 f = owner->mRotation * eng::Vec3{100.0f, 0.0f, 0.0f};
  // These offsets use the rotation after the turn above, so the zone lies towards the oncoming
  // traffic.
  const eng::Vec3 s = owner->mRotation * eng::Vec3{0.0f, -400.0f, 0.0f};
  const eng::Vec3 v = owner->mRotation * eng::Vec3{0.0f, 0.0f, -150.0f};
  const eng::Vec3 p = owner->mPosition;
  Polygon polygon;
  // The corners go round the rectangle in order. For an officer at the origin with no rotation
  // they are (300,-400), (100,-400), (100,400) and (300,400), all at z -150; the height of 300
  // then reaches up to z 150.
  polygon.AddPoint(p + f * 3.0f + s + v, false);
  polygon.AddPoint(p + f + s + v, false);
  polygon.AddPoint(p + f - s + v, false);
  polygon.AddPoint(p + f * 3.0f - s + v, false);
  auto* zone = new Trigger();
  zone->SetPolygon(polygon);
  zone->SetHeight(kZoneHeight);
  zone->mRepeatMode = Trigger::RM_ALWAYS;
  zone->mFlags = Trigger::TF_VEHICLES;
  zone->mActive = true;
  zone->mPolygon->mClosed = true;
  zone->Refresh();
  // The box by which the scene grid finds the zone and the objects in it.
  SetBoxFromPrism(*zone, *zone->mPolygon, kZoneHeight);
  Actor* added = scene->AddActor(zone, false);
  // Only the identifier of what the scene returned is kept. When no trigger comes back it stays
  // -1, and the zone is reached through GetZone from here on.
  mZoneId = added != nullptr && added->GetKind() == AK_TRIGGER ? added->GetId() : -1;
  if (Trigger* shown = GetZone()) shown->SetShown(false);
  return true;
}

EActionResult EActionRedirect::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  if (mNeedsStart && !Start()) return AR_FINISHED;
  Trigger* zone = GetZone();
  // Without a zone the action stays active but redirects nothing.
  if (zone == nullptr) return AR_RUNNING;
  zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  // The exception for trains holds only while freeplay runs and the zq_mod string is empty.
  const bool freeplayRules = GetSceneFreeplay().IsRunning() && zq_mod.GetString().IsEmpty();
  // Copied: queuing actions may change the zone's list.
  const std::vector<Actor*> found = zone->GetFoundObjects();
  const EScene* scene = EScene::Get();
  for (Actor* actor : found) {
    if (actor == nullptr || actor->GetKind() != AK_VEHICLE) continue;
    // The actor is looked up again by identifier to get it as a generic object; one the scene no
    // longer knows is skipped.
    EGenericObject* vehicle = scene != nullptr ? scene->FindGenericObject(actor->GetId()) : nullptr;
    if (vehicle == nullptr || vehicle->mPath == nullptr) continue;
    if (freeplayRules && IsTrainName(vehicle->GetName())) continue;
    // Vehicles with a cleared mPathMode are passed over. EActionRedirectCar clears that flag when
    // it changes the lane, so a vehicle already sent back is not caught by another officer's zone
    // either.
    if (mRedirected.count(vehicle->GetId()) != 0 || !vehicle->mPathMode) continue;
    // Recorded before the remaining tests, so a vehicle that fails one of them is not considered
    // again by this action, and the mission is asked at most once per vehicle.
    mRedirected.insert(vehicle->GetId());
    if (owner->GetKind() == AK_PERSON) {
      EMission* mission = GetSceneGameSession().GetMission();
      if (mission != nullptr && !mission->MayRedirect(owner, vehicle)) return AR_RUNNING;
    }
    // Less than 90 degrees apart means the vehicle drives the way the officer faces, away from
    // him. With the officer at pi, a car heading 0 differs by pi and goes on; one heading 3.0 is
    // skipped.
    if (HeadingDifference(RotationYaw(vehicle->mRotation), RotationYaw(owner->mRotation)) < kQuarterTurn) continue;
    if (vehicle->mRagdoll) continue;
    const EAction* current = vehicle->GetCurrentAction();
    if (current != nullptr && !current->IsInterruptible()) continue;
    // keepLane false makes the vehicle change lanes; replanFirst false lets it skip the route
    // search when it already stands on the new lane.
    vehicle->PushAction<EActionRedirectCar>(APM_REPLACE, false, false);
  }
  return AR_RUNNING;
}

// The zone is not removed here but in the destructor, so it lasts as long as the action object.
void EActionRedirect::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner != nullptr && mOwner->GetKind() == AK_PERSON) mOwner->PlayIdleAnim();
}

bool EActionRedirect::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mNeedsStart);
  // A zone that has vanished is written as -1, so the record does not name a dead identifier. The
  // order of the writes must match SerializeFrom.
  archive.WriteInt32(GetZone() != nullptr ? mZoneId : -1);
  archive.WriteInt32(static_cast<int32_t>(mRedirected.size()));
  for (const int32_t id : mRedirected) archive.WriteInt32(id);
  return !archive.HasFailed();
}

bool EActionRedirect::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool needsStart = false;
  int32_t zoneId = -1, count = 0;
  archive.ReadBool(needsStart);
  archive.ReadInt32(zoneId);
  archive.ReadInt32(count);
  // Each identifier takes four bytes.
  if (archive.HasFailed() || count < 0 || count > kMaxRedirected) {
    archive.SetFailed();
    return false;
  }
  // Filled locally and moved into the member only at the end, so a record that breaks off leaves
  // the action's own members unchanged.
  std::set<int32_t> redirected;
  for (int32_t k = 0; k < count; ++k) {
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    redirected.insert(id);
  }
  mNeedsStart = needsStart;
  mZoneId = zoneId;
  // GetZone needs mZoneId set first. The identifier survives only if the scene already holds that
  // trigger at this moment.
  if (GetZone() == nullptr) mZoneId = -1;
  mRedirected = std::move(redirected);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionRedirectCar

bool EActionRedirectCar::Init(EGenericObject* owner, bool keepLane, bool replanFirst) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mKeepLane = keepLane;
  mReplanFirst = replanFirst;
  mNeedsStart = true;
  mNearestPointId = -1;
  EPath* path = owner->mPath;
  // Both lanes must have points, because Update may switch to the other one and take its first
  // point.
  return owner->GetKind() == AK_VEHICLE && path != nullptr && path->GetPointList() != nullptr &&
         path->GetOtherPointList() != nullptr && path->GetPointList()->GetPointCount() > 0 &&
         path->GetOtherPointList()->GetPointCount() > 0;
}

// The lane follows mPathMode, so the same call names the other lane once Update has cleared the
// flag.
Polygon* EActionRedirectCar::GetLane() const {
  EGenericObject* owner = mOwner;
  if (owner == nullptr || owner->mPath == nullptr) return nullptr;
  return owner->mPath->GetLane(owner->mPathMode);
}

bool EActionRedirectCar::CheckOnLane() {
  EGenericObject* owner = mOwner;
  const Polygon* lane = GetLane();
  // Without a lane or an edge there is nothing to return to, so the answer is true.
  // mNearestPointId keeps the -1 from Update, which is how Update tells this case from really
  // being on the lane.
  if (owner == nullptr || lane == nullptr) return true;
  float distance = 0.0f;
  PolygonPoint first, second;
  if (!lane->FindNearestEdge(owner->mPosition, distance, first, second)) return true;
  // Stored before the tests, because PlanBackOntoLane needs it precisely when they fail.
  mNearestPointId = first.mPointID;
  if (distance > kLaneDistance) return false;
  // The lane's direction comes from its nearest edge. For an edge running towards +y it is pi/2,
  // so a car heading 0 is off the lane even at distance 0.
  const float heading = std::atan2(second.y - first.y, second.x - first.x);
  return HeadingDifference(heading, RotationYaw(owner->mRotation)) <= kLaneAngle;
}

// Relies on CheckOnLane having set mNearestPointId; with -1, or an identifier the lane does not
// have, nothing is pushed.
void EActionRedirectCar::PlanBackOntoLane() {
  EGenericObject* owner = mOwner;
  const Polygon* lane = GetLane();
  if (owner == nullptr || lane == nullptr) return;
  const int start = IndexOfPoint(*lane, mNearestPointId);
  if (start < 0) return;
  const int count = lane->GetPointCount();
  // The last point has no following segment to give a heading, so the route goes to the bare
  // point.
  if (start == count - 1) {
    const eng::Vec3 p = lane->GetPoint(start)->Position();
    EActionFindPath::PushActionFindPathToPoint(*owner, APM_NEXT, p.x, p.y, p.z);
    return;
  }
  const SceneRouteFinder& router = GetSceneRouteFinder();
  EScene* scene = EScene::Get();
  std::vector<eng::Vec4> points;
  std::vector<float> headings;
  // Only accepted points count towards the limit of three; skipped ones let the search run further
  // along the lane.
  for (int i = start; i + 1 < count && static_cast<int>(points.size()) < kPlanPoints; ++i) {
    const eng::Vec3 p = lane->GetPoint(i)->Position();
    const eng::Vec3 next = lane->GetPoint(i + 1)->Position();
    const float d = (p - owner->mPosition).Length();
    // A point within the vehicle's own radius is as good as reached and gives no way to drive.
    if (d <= owner->GetRadius2D()) continue;
    // The reach applies only once a point is held, so a distant vehicle still gets a target. With
    // distances 6000, 5500 and 4000 the first and third are taken.
    if (!points.empty() && d >= kPlanReach) continue;
    const float heading = std::atan2(next.y - p.y, next.x - p.x);
    // Tested with the vehicle turned along the lane, the pose it is to arrive in.
    if (router.HasCollision(owner, p, eng::RotationZ(heading), 2, kPlanMargin)) continue;
    eng::Vec3 ground = p;
    // The height is probed from 100 above the lane point, so ground somewhat higher than the point
    // can still be found.
    if (scene != nullptr) ground.z = scene->mGrid.GetGroundHeight({p.x, p.y, p.z + 100.0f});
    points.push_back({ground.x, ground.y, ground.z, 1.0f});
    headings.push_back(heading);
  }
  if (points.empty()) return;
  const std::vector<bool> flags(points.size(), true);
  // The points are alternative goals in one search, each paired by index with its heading and
  // flag.
  EActionFindPath::PushActionFindPathToPointSet(*owner, APM_NEXT, EPointSetTarget(points, headings, flags));
}

EActionResult EActionRedirectCar::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  if (mNeedsStart) {
    // Must come before GetLane, which reads this flag to pick the lane.
    if (!mKeepLane) owner->mPathMode = false;
    EPath* path = owner->mPath;
    if (path == nullptr) return AR_FINISHED;
    if (path->mType == EPath::kLoop || path->mType == EPath::kPingPong) {
      // Loop and ping-pong paths start without a current point; the other types start at the first
      // point of the chosen lane.
      owner->mPathPoint = nullptr;
    } else {
      Polygon* lane = GetLane();
      if (lane == nullptr || lane->GetPointCount() == 0) return AR_FINISHED;
      owner->mPathPoint = lane->GetPoint(0);
    }
  }
  // Cleared on each update so that an identifier from an earlier check cannot pass for a fresh
  // one.
  mNearestPointId = -1;
  const bool onLane = CheckOnLane();
  if (!onLane || (mNeedsStart && mReplanFirst)) {
    PlanBackOntoLane();
    // The first attempt goes without a delay; later ones add a random wait of 1.5 to 3 seconds, so
    // a blocked vehicle does not search on every tick.
    if (!mNeedsStart) owner->PushAction<EActionWait>(APM_NEXT, BLRand15Range(kWaitMin, kWaitMin + kWaitSpread));
    mNeedsStart = false;
    // The action stays in the list and checks the lane again when it is next updated.
    return AR_RUNNING;
  }
  mNeedsStart = false;
  // The move is pushed only when a lane edge was really found.
  if (mNearestPointId >= 0 && owner->mPath != nullptr)
    EActionMove::PushActionMoveAlongPath(*owner, APM_NOW, owner->mPath, owner->mPathMode);
  return AR_FINISHED;
}

EActionInfo& EActionRedirectCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  return out;
}

bool EActionRedirectCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mKeepLane);
  archive.WriteBool(mNeedsStart);
  archive.WriteInt32(mNearestPointId);
  archive.WriteBool(mReplanFirst);
  return !archive.HasFailed();
}

bool EActionRedirectCar::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool keepLane = false, needsStart = false, replanFirst = false;
  int32_t nearest = -1;
  archive.ReadBool(keepLane);
  archive.ReadBool(needsStart);
  archive.ReadInt32(nearest);
  // Records below version 277 end before this value; for them it stays false.
  if (archive.GetVersion() >= kReplanFirstVersion) archive.ReadBool(replanFirst);
  if (archive.HasFailed()) return false;
  mKeepLane = keepLane;
  mNeedsStart = needsStart;
  mNearestPointId = nearest;
  mReplanFirst = replanFirst;
  return true;
}
