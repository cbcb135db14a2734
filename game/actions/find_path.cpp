// The path-following action: initialisers, group formation, the state machine, waiting while
// blocked, the hose range and the end of the action.
#include "game/actions/find_path.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_list.h"
#include "game/actions/action_queries.h"
#include "game/actions/action_route.h"
#include "game/actors/firehose.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// The hint's 10-second memory, shared by every action: its clock and the last time it played.
const eng::Clock* gHintClock = nullptr;
// Tells whether gLastHint holds a real time. Without it a clock that starts near 0 would hold back
// the very first hint for ten seconds.
bool gHintPlayed = false;
double gLastHint = 0.0;

const eng::Clock& HintClock() { return gHintClock != nullptr ? *gHintClock : eng::SystemClock(); }

bool IsPersonOrVehicle(const EGenericObject* object) {
  return object != nullptr && (object->GetKind() == AK_PERSON || object->GetKind() == AK_VEHICLE);
}

}  // namespace

EActionFindPath::EActionFindPath() = default;

EActionFindPath::~EActionFindPath() { ReleaseDustEffect(); }

void EActionFindPath::ReleaseDustEffect() {
  // Finished and released by the particle manager once its particles are gone.
  mDustEffect.LetGo(false);
}

void EActionFindPath::SetDustEffect(ParticleEffect* effect, const BLString& name) {
  // Handing in the effect already held only changes the name; releasing it first would let go of
  // the effect that is about to be adopted again.
  if (effect != mDustEffect.Get()) ReleaseDustEffect();
  mDustEffect.Adopt(effect);
  mDustEffectName = name;
}

// ---------------------------------------------------------------------------------------------
// Initialisers

bool EActionFindPath::InitPoint(EGenericObject* owner, float x, float y, float z, uint32_t moveFlags) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mGoal = {x, y, z, 1.0f};
  mGoalObject = -1;
  mHasHeading = false;
  mMoveFlags = moveFlags;
  mTarget.reset();
  // Runs last, because the formation is computed from the owner and the goal set above.
  FinishInit();
  return true;
}

bool EActionFindPath::InitPointHeading(EGenericObject* owner, float x, float y, float z, float heading) {
  if (!InitPoint(owner, x, y, z, 0)) return false;
  // Set only after InitPoint, which clears mHasHeading.
  mHasHeading = true;
  mHeading = heading;
  return true;
}

bool EActionFindPath::Init(EGenericObject* owner, EGenericObject* goal, uint32_t approachMode, float range,
                           float approachDistance, float maxApproachDistance) {
  if (!SetOwner(owner) || owner == nullptr || goal == nullptr) return false;
  // Only the identifier is kept, so the goal may vanish while the action runs; FindGoalObject
  // looks it up again when it is needed.
  mGoalObject = goal->GetId();
  mApproachMode = approachMode;
  mRange = range;
  mApproachDistance = approachDistance;
  mMaxApproachDistance = maxApproachDistance;
  mHasHeading = false;
  mTarget.reset();
  // Fills mGoal for this owner and mode. It has to come before FinishInit, which takes the
  // direction of the formation from the group's centre to mGoal.
  goal->GetApproachPoint(mGoal, owner, static_cast<int>(approachMode), nullptr);
  mGoal.w = 1.0f;
  FinishInit();
  return true;
}

bool EActionFindPath::InitTarget(EGenericObject* owner, const ERouterTarget& target) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mTarget = target.Clone();
  mGoalObject = -1;
  mHasHeading = false;
  // The first point stands in as the goal for the formation and for GetInfo. A target without
  // points leaves mGoal as it was, the origin in a new action.
  if (mTarget != nullptr && mTarget->GetPointCount() > 0) {
    const eng::Vec4& point = mTarget->GetPoint(0);
    mGoal = {point.x, point.y, point.z, 1.0f};
  }
  FinishInit();
  return true;
}

EActionFindPath* EActionFindPath::PushActionFindPathToPoint(EGenericObject& owner, EActionPushMode mode, float x,
                                                            float y, float z) {
  // The typed zero selects the Init form with move flags. A plain int would fit the float heading
  // and the unsigned flags equally well, and the call would be ambiguous.
  return owner.PushAction<EActionFindPath>(mode, x, y, z, uint32_t{0});
}

EActionFindPath* EActionFindPath::PushActionFindPathToObject(EGenericObject& owner, EActionPushMode mode,
                                                             EGenericObject* object, uint32_t approachMode,
                                                             float range, float approachDistance,
                                                             float maxApproachDistance) {
  return owner.PushAction<EActionFindPath>(mode, object, approachMode, range, approachDistance, maxApproachDistance);
}

EActionFindPath* EActionFindPath::PushActionFindPathToObject(EGenericObject& owner, EActionPushMode mode,
                                                             EGenericObject* object, uint32_t approachMode,
                                                             float range) {
  return owner.PushAction<EActionFindPath>(mode, object, approachMode, range);
}

EActionFindPath* EActionFindPath::PushActionFindPathToPointSet(EGenericObject& owner, EActionPushMode mode,
                                                               const ERouterTarget& target) {
  return owner.PushAction<EActionFindPath>(mode, target);
}

bool EActionFindPath::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  if (args.form == EActionRouteArgs::kToPoint) {
    return args.withHeading ? InitPointHeading(owner, args.point.x, args.point.y, args.point.z, args.heading)
                            : InitPoint(owner, args.point.x, args.point.y, args.point.z, 0);
  }
  if (args.form != EActionRouteArgs::kToObject) return false;
  // An object of another type, or none, becomes null here, and Init answers false for a null goal.
  auto* goal = dynamic_cast<EGenericObject*>(args.object);
  return Init(owner, goal, static_cast<uint32_t>(args.approachType), static_cast<float>(args.values[0]),
              static_cast<float>(args.values[1]), static_cast<float>(args.values[2]));
}

bool EActionFindPath::GetRouteTarget(eng::Vec4& point) const {
  point = mGoal;
  return true;
}

void EActionFindPath::FinishInit() {
  mFormationMarks[0] = mFormationMarks[1] = false;
  // Noted once for the whole action. While it is set, Update does not plan again after a limited
  // route, and WaitBlocked gives up instead of searching anew.
  mRedirectQueued = mOwner != nullptr && mOwner->HasAction("EActionRedirectCar");
  ComputeFormation();
  mIndicatorMark = 0.0f;
  mIndicatorSide = 0;
}

// ---------------------------------------------------------------------------------------------
// Group formation

std::vector<eng::Vec3> EActionFindPath::FormationPlaces(int count) {
  // Lays the members out row by row in a nearly square grid and then centres it. For 5 members
  // there are 3 columns and a row shift of 1: the raw places are (-1,-1), (0,-1), (1,-1), (-1,0)
  // and (0,0), with the mean (-0.2,-0.6). The first place thus becomes (-0.8,-0.4) and the last
  // (0.2,0.6).
  std::vector<eng::Vec3> places;
  if (count <= 0) return places;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rowShift = static_cast<int>(std::floor(std::sqrt(static_cast<double>(count)))) / 2;
  eng::Vec3 mean{0.0f, 0.0f, 0.0f};
  for (int k = 0; k < count; ++k) {
    const eng::Vec3 place{static_cast<float>(k % columns - columns / 2), static_cast<float>(k / columns - rowShift),
                          0.0f};
    places.push_back(place);
    mean = mean + place;
  }
  mean = mean * (1.0f / static_cast<float>(count));
  // Subtracting the mean makes the offsets sum to zero, so the group as a whole is centred on the
  // goal even when the last row is not full.
  for (eng::Vec3& place : places) place = place - mean;
  return places;
}

eng::Vec3 EActionFindPath::FormationPoint(const eng::Vec3& goal, const eng::Vec3& centre, float offsetX,
                                          float offsetY) {
  // The direction is flat, so the height of the goal is kept. A positive offsetY falls back
  // towards the centre and a positive offsetX goes a quarter turn counterclockwise from the
  // direction. With the goal at (100,0), the centre at (0,0) and offsets 10 and 20, the point is
  // (80,10).
  eng::Vec3 dir = eng::Vec3{goal.x - centre.x, goal.y - centre.y, 0.0f};
  // A centre practically on the goal gives no direction to normalise, so the x axis is used.
  dir = dir.Length() > 1e-4f ? dir.Normalized() : eng::Vec3{1.0f, 0.0f, 0.0f};
  return {goal.x - offsetY * dir.x + offsetX * -dir.y, goal.y - offsetY * dir.y + offsetX * dir.x, goal.z};
}

std::vector<int> EActionFindPath::AssignPlaces(const std::vector<eng::Vec3>& positions,
                                               const std::vector<eng::Vec3>& places, const eng::Vec3& goal,
                                               const eng::Vec3& dir, float spacing) {
  const size_t n = std::min(positions.size(), places.size());
  std::vector<int> assignment(n);
  std::iota(assignment.begin(), assignment.end(), 0);
  // The search below tries every permutation: 5040 for 7 members, but already 40320 for 8, and
  // each unit of the group repeats it in its own Init.
  if (n >= 8) return assignment;
  // The world point of each place: the goal moved along and across the direction.
  std::vector<eng::Vec3> points;
  for (size_t p = 0; p < n; ++p) {
    const float ox = places[p].x * spacing;
    const float oy = places[p].y * spacing;
    // The same axes as in FormationPoint. The height stays 0 because only x and y enter the sums.
    points.push_back({goal.x - oy * dir.x + ox * -dir.y, goal.y - oy * dir.y + ox * dir.x, 0.0f});
  }
  // Starts in ascending order, which std::next_permutation needs in order to visit every
  // arrangement before it returns false. Entry m is the place of member m.
  std::vector<int> permutation = assignment;
  // A negative value means that nothing has been tried yet; a sum of squares can't be negative.
  float best = -1.0f;
  do {
    float sum = 0.0f;
    for (size_t m = 0; m < n; ++m) {
      const eng::Vec3& at = points[static_cast<size_t>(permutation[m])];
      const float dx = positions[m].x - at.x;
      const float dy = positions[m].y - at.y;
      sum += dx * dx + dy * dy;
    }
    // The strict comparison keeps the first of equal arrangements. Units that compute this
    // separately from the same positions and goal therefore agree, and no two of them take the
    // same place.
    if (best < 0.0f || sum < best) {
      best = sum;
      assignment = permutation;
    }
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  return assignment;
}

void EActionFindPath::ComputeFormation() {
  // Cleared first, so that each early return below leaves the owner ungrouped with a zero offset.
  mGrouped = false;
  mGroupLeader = false;
  mFormationOffset[0] = mFormationOffset[1] = 0.0f;
  mGroupCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* owner = mOwner;
  const EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr) return;
  const EScene::Selection& selection = scene->GetPlayerSelection(owner->GetPlayer());
  bool ownerSelected = false;
  std::vector<EGenericObject*> members;
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    if (node->mValue == owner) ownerSelected = true;
    if (IsPersonOrVehicle(node->mValue)) members.push_back(node->mValue);
  }
  // The count covers the whole selection, other kinds of objects included. If the owner is its
  // only person or vehicle, it still counts as grouped, but its single place has offset zero.
  if (!ownerSelected || selection.GetCount() <= 1 || members.empty()) return;
  const auto own = std::find(members.begin(), members.end(), owner);
  // An owner that is neither a person nor a vehicle gets no formation place.
  if (own == members.end()) return;
  mGrouped = true;

  eng::Vec3 centre{0.0f, 0.0f, 0.0f};
  float largest = 0.0f;
  std::vector<eng::Vec3> positions;
  for (const EGenericObject* member : members) {
    positions.push_back(member->mPosition);
    centre = centre + member->mPosition;
    // The radius of a person counts double. A person of radius 10 beside a vehicle of radius 30
    // gives max(20, 30) = 30, and so a spacing of 45 for the whole group.
    const float radius = member->GetRadius2D() * (member->GetKind() == AK_PERSON ? 2.0f : 1.0f);
    largest = std::max(largest, radius);
  }
  centre = centre * (1.0f / static_cast<float>(members.size()));
  mGroupCentre = {centre.x, centre.y, centre.z, 1.0f};
  const float spacing = 1.5f * largest;

  const int count = static_cast<int>(members.size());
  const int ownIndex = static_cast<int>(own - members.begin());
  const std::vector<eng::Vec3> places = FormationPlaces(count);
  // This must stay the direction FormationPoint derives from the same goal and centre; otherwise
  // the stored offset would lead to another point than the one assigned.
  eng::Vec3 dir{mGoal.x - centre.x, mGoal.y - centre.y, 0.0f};
  dir = dir.Length() > 1e-4f ? dir.Normalized() : eng::Vec3{1.0f, 0.0f, 0.0f};
  const std::vector<int> assignment =
      AssignPlaces(positions, places, {mGoal.x, mGoal.y, mGoal.z}, dir, spacing);
  // The members and positions lists run in step, so the owner's index in one is valid in the
  // assignment made from the other.
  const eng::Vec3& place = places[static_cast<size_t>(assignment[static_cast<size_t>(ownIndex)])];
  mFormationOffset[0] = place.x * spacing;
  mFormationOffset[1] = place.y * spacing;
  // The first vehicle leads the group; so does the first person among persons.
  for (const EGenericObject* member : members) {
    // Only members of the owner's kind are compared, so a mixed selection has two leaders, one
    // person and one vehicle.
    if (member->GetKind() == owner->GetKind()) {
      mGroupLeader = member == owner;
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The state machine

EGenericObject* EActionFindPath::FindGoalObject() const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || mGoalObject < 0) return nullptr;
  EGenericObject* goal = scene->FindGenericObject(mGoalObject);
  if (goal == nullptr) return nullptr;
  // An object listed for removal after the tick can still be found in the scene; it is treated as
  // gone already.
  const std::vector<int32_t>& leaving = scene->mRemoveAfterTick;
  return std::find(leaving.begin(), leaving.end(), mGoalObject) == leaving.end() ? goal : nullptr;
}

EActionResult EActionFindPath::Update() {
  eng::ProfileScope profile("EActionFindPath::Update()");
  if (mOwner == nullptr) return AR_FINISHED;
  EActionResult result = AR_RUNNING;
  switch (mState) {
    case kPlan:
      return Plan() ? AR_RUNNING : AR_FINISHED;
    case kSearching:
      result = PollSearch();
      break;
    case kEntrySearch:
      result = PollEntrySearch();
      break;
    case kExitSearch:
      result = PollExitSearch();
      break;
    case kFollowing:
      DoSmoothing();
      result = mStreetMode ? ProcessStreet() : ProcessNormal();
      break;
    default:
      return AR_FINISHED;
  }
  // A search that only reached its limit is repeated from where the route ended.
  if (result == AR_FINISHED && mLimitReached && !mRedirectQueued && mState == kFollowing) {
    StopOwner();
    mState = kPlan;
    return AR_RUNNING;
  }
  return result;
}

EActionResult EActionFindPath::PollSearch() {
  ERouteFinder* finder = ERouteFinder::Get();
  // Without a route finder the search counts as failed, so the action can't poll forever.
  const int32_t result = finder != nullptr ? finder->GetSearchResult(mOwner, mRoutes[1]) : ERouterSearch::kFailed;
  switch (result) {
    case ERouterSearch::kFailed:
      if (mOwner->GetKind() == AK_VEHICLE && mStreetMode) {
        // The street search failed: the same plan goes on over free terrain at once.
        mNoStreet = true;
        StartFreeTerrainSearch();
        return AR_RUNNING;
      }
      return AR_FINISHED;
    case ERouterSearch::kSuccess:
    case ERouterSearch::kSuccessWithLimit:
      mLimitReached = result == ERouterSearch::kSuccessWithLimit;
      // A full success starts the count of plans afresh; a limited one keeps counting, so that
      // a goal that cannot be reached ends after three searches.
      if (!mLimitReached) mPlanCount = 0;
      if (mStreetMode && mOwner->GetKind() == AK_VEHICLE) {
        // Route 1 is the street route: on to the entry search.
        SplitStreetRoute();
        return AR_RUNNING;
      }
      // The first step is taken in the tick in which the route arrives.
      BeginFollowing();
      return ProcessNormal();
    case ERouterSearch::kComputing:
      if (mOwner->GetKind() == AK_PERSON && mOwner->mCurrentSpeed != 0.0f) StopOwner();
      return AR_RUNNING;
    default:
      // A cancelled or helicopter answer: on to the following step, the state unchanged.
      return ProcessNormal();
  }
}

void EActionFindPath::BeginFollowing() {
  PublishRoute();
  mSmoothFrom = 0;
  // Smoothing may join nodes anywhere on the new route. An empty route gives 0 here instead of -1.
  mSmoothTo = std::max(0, mRoutes[1].GetNodeCount() - 1);
  mDistance = 0.0f;
  mState = kFollowing;
}

void EActionFindPath::StartOwnerMoving() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  owner->SetPhysicsMode(true);
  owner->StartPathMotion();
}

void EActionFindPath::PublishRoute() {
  EGenericObject* owner = mOwner;
  // Only the host writes the replicated route. Rear and front at 0 stand for its start; OnEnd
  // clears the route and sets the rear to -1.
  if (owner == nullptr || !GetSceneGameSession().IsHostSession()) return;
  if (ERouterPath* route = owner->GetNetRoute()) route->Assign(mRoutes[1]);
  owner->mRouteRear = owner->mRouteFront = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Waiting while blocked

bool EActionFindPath::IsCloseEnough(bool streetFactor) const {
  if (mOwner == nullptr || mTarget == nullptr) return false;
  const float factor = streetFactor ? zq_rf_hsrrdf.GetFloat() : zq_rf_hrrdf.GetFloat();
  const eng::Vec3& p = mOwner->mPosition;
  return mTarget->GetDistanceEstimate({p.x, p.y, p.z, 1.0f}) <= mOwner->GetRadius2D() * factor;
}

EActionFindPath::WaitAnswer EActionFindPath::WaitBlocked(bool stop) {
  // The first blocked call only starts the wait, and it alone may stop the owner. With ticks of
  // 0.25 s and a limit of 1 s, the fifth call reaches exactly 1 s and still waits; the sixth, at
  // 1.25 s, acts.
  if (!mWaiting) {
    if (stop) StopOwner();
    mWaiting = true;
    mWaitTime = 0.0f;
    return kKeepWaiting;
  }
  mWaitTime += GetSceneGameSession().GetTickLength();
  const float limit = mEvadeEnabled ? zq_rf_hrrtuc.GetFloat() : zq_rf_hrrt.GetFloat();
  if (mWaitTime <= limit) return kKeepWaiting;
  // Near enough to the target, or with a redirect queued, ending the action is preferred to
  // another search. Without a target IsCloseEnough is false, so a new search is started.
  if (IsCloseEnough(mStreetTargetMode) || mRedirectQueued) return kGiveUp;
  StartSearch();
  return kKeepWaiting;
}

// ---------------------------------------------------------------------------------------------
// Hose range

void EActionFindPath::SetHintClock(const eng::Clock* clock) {
  gHintClock = clock;
  // Times of different clocks can't be compared, so the memory goes with the old clock.
  gHintPlayed = false;
  gLastHint = 0.0;
}

bool EActionFindPath::CheckHoseRange(const eng::Vec3& next, const eng::Vec3& look) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr || (mMoveFlags & kSkipHoseRange) != 0) return true;
  const EFirehose* hose = owner->mHose;
  // Only a connected hose carried by the owner itself limits its way.
  if (hose == nullptr || hose->GetCarrier() != owner || hose->GetConnector() == nullptr) return true;
  const eng::Vec4& start = hose->GetStartPoint();
  const eng::Vec3 connection{start.x, start.y, start.z};
  const auto beyond = [&connection](const eng::Vec3& p) { return (p - connection).Length() > kHoseReach; };
  // Both points have to be within reach; a distance of exactly 600 still is.
  if (!beyond(next) && !beyond(look)) return true;
  if (beyond(owner->mPosition)) {
    owner->SetPositionVector(owner->mPosition);
    EMission* mission = GetSceneGameSession().GetMission();
    const double now = HintClock().Now();
    // A hint played at 100 s stays silent at 110 s and may play again at 110.5 s. A clock that has
    // gone backwards also lets it play. Without a mission the memory stays untouched.
    if (mission != nullptr && (!gHintPlayed || now - gLastHint > kHoseHintInterval || now < gLastHint)) {
      gHintPlayed = true;
      gLastHint = now;
      mission->PlayHint(kHoseHint);
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The end of the action

void EActionFindPath::OnEnd(bool aborted) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  // Relies on the three search states having consecutive values; a state added between them would
  // have its search cancelled too.
  if (mState >= kSearching && mState <= kExitSearch) {
    if (ERouteFinder* finder = ERouteFinder::Get()) finder->CancelSearch(owner);
  }
  bool movesOn = false;
  // An aborted action always stops its owner. Otherwise the owner keeps its motion for a following
  // action that moves it on, or while it follows a map path.
  if (!aborted) {
    const EAction* next = action_queries::FollowingAction(*this);
    for (const char* name :
         {"EActionFindPath", "EActionMove", "EActionLeaveHouse", "EActionEnterHouse", "EActionTurnTo"}) {
      if (action_queries::IsNamed(next, name)) movesOn = true;
    }
    if (owner->IsFollowingPath()) movesOn = true;
  }
  if (!movesOn) Stop(true);
  owner->StopPathMotion();
  if (GetSceneGameSession().IsHostSession()) {
    if (ERouterPath* route = owner->GetNetRoute()) route->Clear();
    owner->mRouteRear = -1.0f;
  }
}

EActionInfo& EActionFindPath::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mGoal.x);
  out.SetFloat(2, mGoal.y);
  out.SetFloat(3, mGoal.z);
  return out;
}
