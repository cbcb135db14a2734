// EActionFindPath: moves its owner (a person, a vehicle or a boat) to a point, to a game object
// or to any search target over a route the route finder searches for it. The first step plans:
// it chooses the target (by the approach mode for an object goal, a free spot or the owner's
// formation place for a point goal) and the search kind (free terrain, or the street graph for
// vehicles far from their goal), and starts the search; the action then polls the route finder
// each tick while the search runs within the per-frame budget, and follows the found route.
//
// States: 0 plan, 1 search running, 2 and 3 the entry and exit searches of a street route,
// 4 following, 5 given up. A search that only reached its limit is followed to its end and then
// planned again from there; a fourth search gives up.
//
// Following (state 4) runs DoSmoothing and then ProcessNormal each tick: the owner advances
// along route 1 with its speed built up and braked, looks ahead for collisions (following a
// slower unit, making civil vehicles and startled persons step aside), waits or plans again
// when blocked, and raises dust on marked ground.
//
// The file layout: find_path.cpp (initialisers, group formation, Update, waiting, hose range,
// OnEnd), find_path_plan.cpp (targets by approach mode, free spots, starting the search),
// find_path_record.cpp (the saved record), find_path_step.cpp (the following step, Stop,
// StartMoving, blocked handling, dust), find_path_collision.cpp (CheckCollision),
// find_path_smoothing.cpp (DoSmoothing), find_path_street.cpp (the street-route mode: splitting
// the street route, the entry and exit searches, ProcessStreet and the turn indicators).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "engine/timer.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"
#include "game/actions/action_list.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_path.h"

class ERouterTarget;
class ParticleEffect;

class EActionFindPath : public EActionClass<EActionFindPath> {
 public:
  static constexpr const char* kClassName = "EActionFindPath";

  enum State : int32_t {
    kPlan = 0,
    kSearching = 1,
    kEntrySearch = 2,
    kExitSearch = 3,
    kFollowing = 4,
    kGivenUp = 5,
  };
  // The searches one action may start; the next plan gives up.
  static constexpr int32_t kMaxPlans = 3;
  // Street-route join candidates a record may hold.
  static constexpr int32_t kMaxCandidates = 3;
  // The longest dust effect name a record may hold.
  static constexpr int32_t kMaxEffectNameLength = 256;
  // The moveFlags bits.
  static constexpr uint32_t kSkipHoseRange = 0x1;
  static constexpr uint32_t kNoCurves = 0x2;
  // The distances of the object push operations used by the hose and shooting actions.
  static constexpr float kObjectApproachDistance = 50.0f;
  static constexpr float kObjectMaxApproachDistance = 200.0f;
  // A hose reaches this far (3D) from its connection point.
  static constexpr float kHoseReach = 600.0f;
  // The hose hint plays at most once in this many seconds, across all actions.
  static constexpr double kHoseHintInterval = 10.0;
  static constexpr const char* kHoseHint = "HINT_FIRE_NOT_REACHABLE";

  // Every number 0, every flag false, goal and group centre at the origin, no goal object,
  // search flags 2, the three routes empty, no targets and no effect.
  EActionFindPath();
  // Deletes the targets, marks a dust effect finished and releases the routes.
  ~EActionFindPath() override;

  // --- Initialisers (each false only when SetOwner fails) ---
  bool InitPoint(EGenericObject* owner, float x, float y, float z, uint32_t moveFlags);
  bool InitPointHeading(EGenericObject* owner, float x, float y, float z, float heading);
  // To a game object by its approach point for the owner and the mode; false without an object.
  bool Init(EGenericObject* owner, EGenericObject* goal, uint32_t approachMode, float range, float approachDistance,
            float maxApproachDistance);
  // To any search target (a clone of it is kept).
  bool InitTarget(EGenericObject* owner, const ERouterTarget& target);
  // The push forms: PushAction<EActionFindPath>(mode, x, y, z, heading), and with a point.
  bool Init(EGenericObject* owner, float x, float y, float z, float heading) {
    return InitPointHeading(owner, x, y, z, heading);
  }
  bool Init(EGenericObject* owner, float x, float y, float z, uint32_t moveFlags) {
    return InitPoint(owner, x, y, z, moveFlags);
  }
  bool Init(EGenericObject* owner, const ERouterTarget& target) { return InitTarget(owner, target); }
  bool Init(EGenericObject* owner, const eng::Vec4& point, float heading) {
    return InitPointHeading(owner, point.x, point.y, point.z, heading);
  }
  // The hose and shooting actions' object forms: approach distance 50, maximum 200.
  bool Init(EGenericObject* owner, EGenericObject* goal, uint32_t approachMode, float range) {
    return Init(owner, goal, approachMode, range, kObjectApproachDistance, kObjectMaxApproachDistance);
  }
  bool Init(EGenericObject* owner, EGenericObject* goal, uint32_t approachMode) {
    return Init(owner, goal, approachMode, 0.0f);
  }
  // --- Push operations (the pattern of EGenericObject::PushAction) ---
  // InitPoint with move flags 0.
  static EActionFindPath* PushActionFindPathToPoint(EGenericObject& owner, EActionPushMode mode, float x, float y,
                                                    float z);
  // Init to an object; the short form passes approach distance 50 and maximum 200 (the hose and
  // shooting actions').
  static EActionFindPath* PushActionFindPathToObject(EGenericObject& owner, EActionPushMode mode,
                                                     EGenericObject* object, uint32_t approachMode, float range,
                                                     float approachDistance, float maxApproachDistance);
  static EActionFindPath* PushActionFindPathToObject(EGenericObject& owner, EActionPushMode mode,
                                                     EGenericObject* object, uint32_t approachMode, float range);
  // InitTarget.
  static EActionFindPath* PushActionFindPathToPointSet(EGenericObject& owner, EActionPushMode mode,
                                                       const ERouterTarget& target);
  // A planned route's step to a point (with the heading when it ends with one) or to an object
  // (its three values are the range and the two distances).
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  bool GetRouteTarget(eng::Vec4& point) const override;
  float GetMoveSpeed() const override { return mState == kFollowing ? mCurrentSpeed : 0.0f; }

  EActionResult Update() override;
  // Cancels a running search; stops the owner unless the next action moves it on; clears the
  // replicated route on a host.
  void OnEnd(bool aborted) override;
  // Slot 1 to 3: the goal's x, y, z.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // The archive version from which the record ends with the unit the owner waits for; older
  // records read as waiting for none.
  static constexpr int32_t kWaitingForVersion = 303;
  // Refuses (false, archive failed, nothing taken) a short record, a value that is not finite,
  // a state outside 0..5, more than three candidates, an unknown target kind or an effect name
  // longer than kMaxEffectNameLength.
  bool SerializeFrom(BLArchive& archive) override;

  // --- The plan and the search (find_path_plan.cpp) ---
  // State 0: the target and the search; false when the action is to finish.
  bool Plan();
  // Starts the search for the current target (state 1), or gives up (state 5) after three.
  void StartSearch();
  // The target of an object goal by approach mode (Algorithms table); null for none.
  std::unique_ptr<ERouterTarget> MakeObjectTarget(EGenericObject& goal, const eng::Vec4& point);
  // The search flags of the current plan for the owner.
  int32_t ComputeSearchFlags() const;

  // --- Waiting while blocked ---
  enum WaitAnswer { kKeepWaiting = 0, kGiveUp = 1 };
  // The following step calls it while the way is blocked.
  WaitAnswer WaitBlocked(bool stop);

  // --- Hose range ---
  // False (the step ends) when the owner's connected hose cannot reach `next` or `look`; when
  // the owner itself stands beyond reach the hint plays (at most every 10 s, all actions).
  bool CheckHoseRange(const eng::Vec3& next, const eng::Vec3& look);
  // The clock of the hint's 10-second memory (null: the steady clock); the memory is forgotten.
  static void SetHintClock(const eng::Clock* clock);

  // --- Group formation (at Init) ---
  // The grid places of n members relative to their mean (x: column, y: row), in place order.
  static std::vector<eng::Vec3> FormationPlaces(int count);
  // For fewer than 8 members: the place of each member (by member index) that minimises the sum
  // of squared distances from `positions` to `goal` moved by the place offsets (spacing, along
  // and across `dir`); from 8 up every member keeps its own index.
  static std::vector<int> AssignPlaces(const std::vector<eng::Vec3>& positions, const std::vector<eng::Vec3>& places,
                                       const eng::Vec3& goal, const eng::Vec3& dir, float spacing);
  // The world point of an offset around the goal seen from the centre.
  static eng::Vec3 FormationPoint(const eng::Vec3& goal, const eng::Vec3& centre, float offsetX, float offsetY);

  // --- State ---
  int32_t GetState() const { return mState; }
  void SetState(int32_t state) { mState = state; }
  const eng::Vec4& GetGoal() const { return mGoal; }
  int32_t GetGoalObjectId() const { return mGoalObject; }
  bool HasHeading() const { return mHasHeading; }
  float GetHeading() const { return mHeading; }
  uint32_t GetApproachMode() const { return mApproachMode; }
  float GetRange() const { return mRange; }
  float GetApproachDistance() const { return mApproachDistance; }
  float GetMaxApproachDistance() const { return mMaxApproachDistance; }
  uint32_t GetMoveFlags() const { return mMoveFlags; }
  const ERouterTarget* GetTarget() const { return mTarget.get(); }
  const ERouterTarget* GetStreetTarget() const { return mStreetTarget.get(); }
  bool IsStreetTargetMode() const { return mStreetTargetMode; }
  int32_t GetSearchFlags() const { return mSearchFlags; }
  int32_t GetPlanCount() const { return mPlanCount; }
  bool IsStreetMode() const { return mStreetMode; }
  bool IsNoStreet() const { return mNoStreet; }
  void SetNoStreet(bool noStreet) { mNoStreet = noStreet; }
  bool IsAreaOnLine() const { return mAreaOnLine; }
  bool IsLimitReached() const { return mLimitReached; }
  bool IsGrouped() const { return mGrouped; }
  bool IsGroupLeader() const { return mGroupLeader; }
  eng::Vec3 GetFormationOffset() const { return {mFormationOffset[0], mFormationOffset[1], 0.0f}; }
  const eng::Vec4& GetGroupCentre() const { return mGroupCentre; }
  bool IsEvadeEnabled() const { return mEvadeEnabled; }
  bool IsWaiting() const { return mWaiting; }
  // The unit moved by actions that made the owner wait in this tick's collision checks (-1 none).
  int32_t GetWaitingFor() const { return mWaitingFor; }
  float GetWaitTime() const { return mWaitTime; }
  uint32_t GetWaterStreets() const { return mWaterStreets; }
  bool IsSmoothSpeed() const { return mSmoothSpeed; }
  float GetTargetSpeed() const { return mTargetSpeed; }
  uint32_t GetPlanTime() const { return mPlanTime; }
  const ERouterPath& GetRoute(int i) const { return mRoutes[i]; }
  ParticleEffect* GetDustEffect() const { return mDustEffect.Get(); }
  const BLString& GetDustEffectName() const { return mDustEffectName; }
  // Takes the effect (made by the particle manager) as the dust effect under the name.
  void SetDustEffect(ParticleEffect* effect, const BLString& name);
  bool IsRedirectQueued() const { return mRedirectQueued; }

  // --- The following step (find_path_step.cpp, find_path_collision.cpp, find_path_smoothing.cpp) ---
  // The collision bits of CheckCollision.
  enum CollisionBit : int32_t {
    kCollisionWait = 0x1,    // a moving obstacle, or one just asked to step aside
    kCollisionReplan = 0x2,  // a standing obstacle the search did not know
    kCollisionAvoid = 0x4,   // an obstacle that avoids by itself
  };
  // Pitch of the tilting vehicle types (303, 411) at full speed, in degrees.
  static constexpr float kTiltDegrees = 30.0f;
  // Braking starts this far from the route's end and never goes below this share of the cap.
  static constexpr float kBrakeDistance = 200.0f;
  static constexpr float kMinBrakeShare = 0.05f;
  // Arrival with a heading: within this angle (10 degrees).
  static constexpr float kArrivalAngle = 0.17453293f;
  // A crossing vehicle at this angle or more makes the owner wait (45 degrees).
  static constexpr float kCrossingAngle = 0.7853982f;
  // Dust comes from virtual objects with dust effects within this distance.
  static constexpr float kDustRadius = 10.0f;
  // A startled person gets event 5 with this value.
  static constexpr int kStartleEvent = 5;
  static constexpr float kStartleValue = 200.0f;
  // A join search runs in slices of this many seconds until it stops.
  static constexpr double kJoinSlice = 0.1;
  // The following step outside street mode.
  EActionResult ProcessNormal();
  // The collision bits of the owner placed at the pose at look-ahead step `step`; with
  // `sincePlan` obstacles the search already knew are ignored.
  int32_t CheckCollision(const ETransform& pose, int32_t step, bool sincePlan);
  // Up to zq_rf_smoothsteps join attempts on the route ahead of the owner.
  void DoSmoothing();
  // One join attempt of route `route` from node i to node j (false: no join).
  bool TryJoin(ERouterPath& route, int32_t i, int32_t j);
  // Stops the owner where it stands (nothing while physics simulates it).
  void Stop(bool physicsOff);
  // The owner starts moving along the route.
  void StartMoving();
  int32_t GetSmoothFrom() const { return mSmoothFrom; }
  int32_t GetSmoothTo() const { return mSmoothTo; }
  float GetCurrentSpeed() const { return mCurrentSpeed; }
  float GetDistance() const { return mDistance; }
  bool IsWalking() const { return mWalking; }
  // The route being followed (tests lay routes by hand).
  ERouterPath& GetRouteForTest(int i) { return mRoutes[i]; }

  // Join candidates and the entry and exit legs stay within this distance.
  static constexpr float kStreetLegLimit = 4000.0f;
  // Join candidates and the exit start are raised by this before they are put onto the ground.
  static constexpr float kStreetPointLift = 100.0f;
  // The indicators look this far ahead for a turn of more than 45 degrees and stay on this far.
  static constexpr float kIndicatorLookAhead = 1500.0f;
  static constexpr float kIndicatorHold = 500.0f;
  // Route 1 holds the street route: collects up to three join candidates and starts the entry
  // search to them (state 2), or gives the street up for a free-terrain search (state 1).
  void SplitStreetRoute();
  // States 2 and 3: the entry search into route 0 and the exit search into route 2.
  EActionResult PollEntrySearch();
  EActionResult PollExitSearch();
  // The following step in street mode over routes 0, 1 (from chosenNode on) and 2.
  EActionResult ProcessStreet();
  // The turn indicators at distance d of the street route.
  void UpdateIndicators(float d);
  int32_t GetCurrentRoute() const { return mCurrentRoute; }
  int32_t GetChosenNode() const { return mChosenNode; }
  const std::vector<int32_t>& GetCandidateNodes() const { return mCandidateNodes; }
  const ERouterTarget* GetEntryTarget() const { return mEntryTarget.get(); }
  uint32_t GetIndicatorSide() const { return mIndicatorSide; }
  float GetIndicatorMark() const { return mIndicatorMark; }

 private:
  // The cap of this tick: the owner's speed times the terrain's factor, at most targetSpeed.
  float CappedSpeed() const;
  // The owner's own speed (its map path's while it follows one).
  float OwnerSpeed() const;
  // The blocked handling of the bits; the step's answer.
  EActionResult HandleBlocked(int32_t bits, const eng::Vec3& blockedAt);
  // The approach-mode 24 and 25 rules while moving; true with `result` set when the step ends.
  bool ApproachRulesWhileMoving(EActionResult& result);
  EActionResult ApproachRulesAtEnd();
  // The dust effect at the owner's new position.
  void UpdateDust(const eng::Vec3& position);
  // The look-ahead's collision bits from the pose P at `distance`.
  int32_t LookAhead(const ETransform& pose, float distance);
  // The same along route `routeIndex` with the given step, filtering obstacles the search knew
  // when `sincePlan` is set.
  int32_t LookAhead(const ETransform& pose, float distance, int routeIndex, float step, bool sincePlan);
  // The speed of this tick (built up, capped, braked over the last 200 when `brake`); `steady`
  // when the next tick advances as far, `nextSpeed` the speed of the next tick otherwise.
  void UpdateSpeed(int moveFlags, float left, float length, bool brake, bool& steady, float& nextSpeed);
  // Route 1 is followed from its start (state 4).
  void BeginFollowing();
  // The street plan is dropped: a free-terrain search to the target (state 1).
  void StartFreeTerrainSearch();
  // Route 1 from chosenNode on, route 2, or route 0 (the entry) by currentRoute.
  void StartStreetFollowing();
  // The group's street target moved onto the nearest street lane when it lies close enough.
  void ApplyGroupStreetTarget();

  // The part shared by the initialisers after SetOwner.
  void FinishInit();
  // Group formation from the owner's player's selection.
  void ComputeFormation();
  // The goal object while it exists in the scene (null otherwise).
  EGenericObject* FindGoalObject() const;
  // The owner's search failed, succeeded or still computes: state 1.
  EActionResult PollSearch();
  // Stops the owner where it stands.
  void StopOwner() { Stop(false); }
  // The owner starts moving (physics mode and moving flags).
  void StartOwnerMoving();
  // The point moved to a free spot for the owner within the radius (unchanged when none).
  eng::Vec3 FreeSpot(const eng::Vec3& point, float radius) const;
  // The owner's formation place around the goal point (free spot near it, else near the goal).
  eng::Vec3 FormationPlace(const eng::Vec3& goal, float radius) const;
  // The close-enough test of WaitBlocked and the blocked handling.
  bool IsCloseEnough(bool streetFactor) const;
  void ReleaseDustEffect();
  // Publishes route 1 to peers on a multiplayer host.
  void PublishRoute();

  uint32_t mPlanTime = 0;
  bool mLimitReached = false;
  bool mWalking = false;
  bool mFormationMarks[2] = {false, false};
  bool mGrouped = false;
  bool mGroupLeader = false;
  float mFormationOffset[2] = {0.0f, 0.0f};
  eng::Vec4 mGroupCentre{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mGoal{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mGoalObject = -1;
  bool mHasHeading = false;
  float mHeading = 0.0f;
  uint32_t mApproachMode = 0;
  float mRange = 0.0f;
  std::unique_ptr<ERouterTarget> mTarget;
  std::unique_ptr<ERouterTarget> mEntryTarget;
  bool mStreetTargetMode = false;
  std::unique_ptr<ERouterTarget> mStreetTarget;
  std::vector<int32_t> mCandidateNodes;
  int32_t mChosenNode = -1;
  float mTargetSpeed = 0.0f;
  float mCurrentSpeed = 0.0f;
  float mDistance = 0.0f;
  int32_t mState = kPlan;
  bool mStreetMode = false;
  bool mNoStreet = false;
  bool mAreaOnLine = false;
  ERouterPath mRoutes[3];
  int32_t mCurrentRoute = 0;
  bool mSmoothSpeed = false;
  int8_t mMoveFlagsHere = 0;
  bool mWaiting = false;
  float mWaitTime = 0.0f;
  int32_t mSearchFlags = 2;
  uint32_t mMoveFlags = 0;
  int32_t mPlanCount = 0;
  float mApproachDistance = 0.0f;
  float mMaxApproachDistance = 0.0f;
  bool mEvadeEnabled = false;
  int32_t mSmoothFrom = 0;
  int32_t mSmoothTo = 0;
  int32_t mSmoothRoute = 0;
  bool mInsideHouseGoal = false;
  float mIndicatorMark = 0.0f;
  uint32_t mIndicatorSide = 0;
  uint32_t mWaterStreets = 0;
  OwnedEffect mDustEffect{nullptr};  // made by mDustEffectName
  BLString mDustEffectName;
  // Not saved: an "EActionRedirectCar" was queued in the owner's list at Init.
  bool mRedirectQueued = false;
  // The identifier of the unit moved by actions that made the owner wait in its last step's
  // collision checks, -1 for none. Each following step notes it anew, but the other unit's check
  // reads it before that (of two units waiting for each other the first to look goes on), so it
  // is saved: a loaded game lets the same one go.
  int32_t mWaitingFor = -1;
};
