// The path-following action's plan: the target of an object goal by its approach mode, free
// spots and formation places for point goals, the search flags and the choice between a street
// and a free-terrain search.
#include <cmath>

#include "game/actions/action_cvars.h"
#include "game/actions/action_list.h"
#include "game/actions/find_path.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/open_house.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/scene_seams.h"

namespace {

// Vehicle-type modules the plan asks about.
constexpr int kPlanTurntableLadder = 6;
constexpr int kPlanTanker = 8;
constexpr int kFireBoat = 10;
constexpr int kAirLift = 11;
constexpr int kBulldozer = 100;
// Terrain classes: boats and ships.
constexpr int kPlanBoatClass = 5;
constexpr int kPlanShipClass = 6;
// Role types of persons.
constexpr int kRoleDrowning = 4;
constexpr int kPlanRoleAnimal = 5;
// The "forcestreet" and "shootable" terrain columns.
constexpr int32_t kForceStreetColumn = 18;
constexpr uint8_t kShootableColumn = 16;
// Point-goal tolerances of vehicles (squared): 50 units, 500 when returning to base.
constexpr float kVehicleGoalTolerance = 2500.0f;
constexpr float kReturnGoalTolerance = 250000.0f;
// Passed to the same SetTolerances call as the two squared values above, so 400 stands for 20
// units.
constexpr float kPointTolerance = 400.0f;

// Heading of a direction in the ground plane, in radians. atan2 gives values from minus pi to pi,
// and the negative half is shifted up by a full turn: for dx 0 and dy -1 the result goes from
// -pi/2 to 3pi/2.
float HeadingOf(float dx, float dy) {
  float heading = std::atan2(dy, dx);
  if (heading < 0.0f) heading += eng::kTwoPi;
  return heading;
}

}  // namespace

// The search works on a copy, so when it fails or there is no route finder the caller gets its own
// point back unchanged. The result doesn't tell whether a free place was found.
eng::Vec3 EActionFindPath::FreeSpot(const eng::Vec3& point, float radius) const {
  const ERouteFinder* finder = ERouteFinder::Get();
  eng::Vec3 spot = point;
  if (finder != nullptr && finder->FindFreePositionNear(mOwner, spot, radius, 2)) return spot;
  return point;
}

// Falls back in steps: the owner's place in the formation if a free position is found near it,
// else a free position near the shared goal, else the goal itself. Without a route finder the
// place is returned unchecked.
eng::Vec3 EActionFindPath::FormationPlace(const eng::Vec3& goal, float radius) const {
  // Only the last of the owner's queued moves takes a place in the formation.
  const EActionList& list = mOwner->GetActionList();
  // An action that isn't last in the list gets the plain goal, with no search for a free position.
  // An empty list passes this test and takes the formation place.
  if (list.GetCount() > 0 && list.GetAt(list.GetCount() - 1) != this) return goal;
  eng::Vec3 place = FormationPoint(goal, Xyz(mGroupCentre), mFormationOffset[0], mFormationOffset[1]);
  SnapPointToGround(place, 150.0f);
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return place;
  if (finder->FindFreePositionNear(mOwner, place, radius, 2)) return place;
  eng::Vec3 nearGoal = goal;
  if (finder->FindFreePositionNear(mOwner, nearGoal, radius, 2)) return nearGoal;
  return goal;
}

// Turns the approach mode into a target that is either the given point or the object with a
// tolerance. A null result means there is nothing to search for, and Plan must handle it. Mode 10
// also changes mMoveFlags, so this has to run before StartSearch works out the search flags.
std::unique_ptr<ERouterTarget> EActionFindPath::MakeObjectTarget(EGenericObject& goal, const eng::Vec4& point) {
  const EGenericObject& owner = *mOwner;
  const bool person = owner.GetKind() == AK_PERSON;
  const bool vehicle = owner.GetKind() == AK_VEHICLE;
  const int module = owner.GetVehicleTypeId();
  const auto personTolerance = [&owner] { return (owner.GetEquipment() & 1u) != 0 ? 140.0f : 400.0f; };
  // The tolerance of a vehicle by its module; an air lift asks the mission (mode 8) or takes 400.
  const auto vehicleTolerance = [&](bool askMission) {
    switch (module) {
      case kPlanTanker: return 650.0f;
      case kFireBoat: return 2000.0f;
      case kPlanTurntableLadder: return 650.0f;
      case kAirLift: {
        float tolerance = 400.0f;
        EMission* mission = GetSceneGameSession().GetMission();
        // The override may write to tolerance, so a refusal returns the literal 400 below and not
        // the variable.
        if (askMission && mission != nullptr && mission->OverrideFlightTarget(&goal, tolerance)) return tolerance;
        return 400.0f;
      }
      default: return 0.0f;
    }
  };
  const auto pointTarget = [&point](float tolerance) {
    auto target = std::make_unique<EPointTarget>(point);
    target->SetTolerances(tolerance);
    return target;
  };
  const auto objectTarget = [&goal](float tolerance, float factor) {
    return std::make_unique<EObjectTarget>(goal, tolerance, factor);
  };

  switch (mApproachMode) {
    case 1:
    case 2:
    case 4:
    case 5:
      return pointTarget(kPointTolerance);
    case 8:
      return objectTarget(person ? personTolerance() : vehicleTolerance(true), 0.8f);
    case 10:
      mMoveFlags |= kNoCurves;
      [[fallthrough]];
    case 9:
      // A far wider tolerance than the 650 that vehicleTolerance gives the same module in modes 8
      // and 11.
      if (vehicle && module == kPlanTurntableLadder) return objectTarget(5000.0f, 0.8f);
      if (person) return objectTarget(personTolerance(), 0.8f);
      return nullptr;  // no target for any other owner: the plan ends
    case 11:
      if (person) return pointTarget(ERouterTarget::kDefaultTolerance);
      return objectTarget(vehicleTolerance(false), 0.8f);
    case 12:
    case 13:
    case 37:
      return objectTarget(30.0f, 0.6f);
    case 15:
      return objectTarget(200.0f, 0.8f);
    case 17:
      // The third argument is an int32_t here, not the float factor, so this case doesn't go
      // through the objectTarget helper.
      return std::make_unique<EObjectTarget>(goal, 150.0f, int32_t{2});
    case 23: {
      eng::Vec4 approach;
      // Asks for the approach point again, so the free spot Plan chose is not used in this mode.
      // The heading looks from that point to the object: standing 100 units along +x from it, the
      // difference is (-100, 0) and the heading is pi.
      goal.GetApproachPoint(approach, &owner, 23, nullptr);
      approach.w = 1.0f;
      const float heading = HeadingOf(goal.mPosition.x - approach.x, goal.mPosition.y - approach.y);
      return std::make_unique<EPointTarget>(approach, heading);
    }
    case 24:
      // Plan has then based the point on a house entrance when it found a house, so the owner
      // heads there and not for a place in sight of the goal.
      if (mInsideHouseGoal) return pointTarget(ERouterTarget::kDefaultTolerance);
      return std::make_unique<EObjectSightTarget>(goal, kShootableColumn, mRange);
    case 25:
      if (mInsideHouseGoal) return pointTarget(ERouterTarget::kDefaultTolerance);
      return objectTarget(0.9f * mApproachDistance, 0.8f);
    case 27: {
      // Behind the object along its axis, facing the way it faces.
      const eng::Vec3 axis = goal.mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
      // With a model size of 200 along x, the point lies 140 units behind the object's position.
      // It is put on the ground before FreeSpot may move it.
      eng::Vec3 behind = goal.mPosition - axis * (0.7f * goal.GetModelSize().x);
      SnapPointToGround(behind, 150.0f);
      behind = FreeSpot(behind, 100.0f);
      return std::make_unique<EPointTarget>(Point(behind), HeadingOf(axis.x, axis.y));
    }
    case 36:
      return objectTarget(10.0f, 0.8f);
    case 38:
      return objectTarget(1.0f, 0.8f);
    case 41:
      return objectTarget(500.0f, 0.8f);
    case 42:
      return objectTarget(60.0f, 0.8f);
    case 43:
      return objectTarget(43.0f, 0.8f);
    default:
      return pointTarget(vehicle ? kPointTolerance : ERouterTarget::kDefaultTolerance);
  }
}

// An object goal gets a new target on each call, so the plan follows an object that has moved; a
// point goal keeps the target it already has. True means StartSearch was called, but that can
// still give up, so the caller has to look at mState too.
bool EActionFindPath::Plan() {
  EGenericObject* owner = mOwner;
  const bool person = owner->GetKind() == AK_PERSON;
  const bool vehicle = owner->GetKind() == AK_VEHICLE;
  const int terrainClass = owner->GetTerrainClass();

  if (mGoalObject >= 0) {
    // Dropped before the lookup, so a goal that no longer exists leaves no target of the previous
    // plan behind.
    mTarget.reset();
    EGenericObject* goal = FindGoalObject();
    if (goal == nullptr) {
      mState = kGivenUp;
      return false;
    }
    eng::Vec4 point;
    goal->GetApproachPoint(point, owner, static_cast<int>(mApproachMode), nullptr);
    if (mInsideHouseGoal && (mApproachMode == 24 || mApproachMode == 25)) {
      // Through the house the owner or the goal person is in: its entrance, from inside for the
      // owner's house, from outside for the goal's.
      if (EGenericObject* house = person ? owner->GetOpenHouse() : nullptr) {
        house->GetApproachPoint(point, owner, EOpenHouse::kApproachEntrance, nullptr);
      } else if (EGenericObject* goalHouse = goal->GetKind() == AK_PERSON ? goal->GetOpenHouse() : nullptr) {
        goalHouse->GetApproachPoint(point, owner, EOpenHouse::kApproachEntranceOutside, nullptr);
      }
    }
    const float radius = person ? 75.0f : terrainClass == kPlanShipClass ? 300.0f : 100.0f;
    const eng::Vec3 spot = mGrouped ? FormationPlace(Xyz(point), radius) : FreeSpot(Xyz(point), radius);
    mGoal = Point(spot);
    mTarget = MakeObjectTarget(*goal, mGoal);
    if (mTarget == nullptr) {
      // Nothing to search for (approach modes 9 and 10 of a vehicle without a turntable
      // ladder): the action ends instead of starting a search without a target.
      mState = kGivenUp;
      return false;
    }
  } else if (mTarget == nullptr) {
    const float radius = person                          ? 75.0f
                         : terrainClass == kPlanShipClass ? 800.0f
                         : terrainClass == kPlanBoatClass ? 150.0f
                                                      : 300.0f;
    const bool returning = vehicle && owner->HasAction("EActionReturnToBase");
    // Returning vehicles keep the exact goal unless they also have the bridge-crossing action. A
    // grouped owner takes its formation place in either case, as the flag is read only in the
    // ungrouped branch.
    const bool skipFreeSpot = returning && !owner->HasAction("EActionCrossBridge");
    eng::Vec3 goal = Xyz(mGoal);
    if (mGrouped) {
      // Kept because the formation place overwrites goal: the distance test and the street target
      // use the shared goal, while mTarget gets the owner's own place.
      const eng::Vec3 original = goal;
      goal = FormationPlace(goal, radius);
      const float straight = std::hypot(original.x - owner->mPosition.x, original.y - owner->mPosition.y);
      if (vehicle && !mNoStreet && straight >= zq_rf_minstreetdist.GetFloat()) {
        auto street = std::make_unique<EPointTarget>(Point(original));
        street->SetTolerances(kPointTolerance);
        mStreetTarget = std::move(street);
        mStreetTargetMode = true;
      }
    } else if (!skipFreeSpot) {
      const ERouteFinder* finder = ERouteFinder::Get();
      eng::Vec3 spot = goal;
      // A third of the radius is tried first so that a close spot wins over a distant one: 25 and
      // then 75 for a person. If both fail, the goal stays as it is.
      if (finder != nullptr && (finder->FindFreePositionNear(owner, spot, radius / 3.0f, 2) ||
                                finder->FindFreePositionNear(owner, spot, radius, 2)))
        goal = spot;
    }
    auto target = mHasHeading ? std::make_unique<EPointTarget>(Point(goal), mHeading)
                              : std::make_unique<EPointTarget>(Point(goal));
    if (vehicle) target->SetTolerances(returning ? kReturnGoalTolerance : kVehicleGoalTolerance);
    mTarget = std::move(target);
  }
  StartSearch();
  return true;
}

// Builds the bits from the owner's kind, role and plan count. A bulldozer that isn't civil gets 2,
// 0x800 and 0x10 on its first plan, together 0x812, and 0x802 on later ones.
int32_t EActionFindPath::ComputeSearchFlags() const {
  const EGenericObject& owner = *mOwner;
  int32_t flags = 2;
  if (owner.GetKind() == AK_VEHICLE) {
    // The same bit lets CheckCollision ignore bulldozable objects on the way.
    if (owner.GetVehicleTypeId() == kBulldozer) flags |= 0x800;
    if (!owner.IsCivil() && mPlanCount <= 1) flags |= 0x10;
  } else if (owner.GetKind() == AK_PERSON) {
    // A diver (a person of the diver's role, whatever terrain class he walks by) and a drowning
    // person go into water areas: the search leaves those areas out.
    if (GetRouterWorld().GetPersonFacts(owner.mID).diver || owner.GetRoleType() == kRoleDrowning) flags |= 8;
    if (owner.GetRoleType() == kPlanRoleAnimal) flags &= ~2;
    if (mGrouped && mGroupLeader) flags |= 0x100000;
  }
  if ((mMoveFlags & kNoCurves) != 0) flags |= 0x8000;
  return flags;
}

void EActionFindPath::StartSearch() {
  EGenericObject* owner = mOwner;
  // CheckCollision compares shape stamps with this time, to skip obstacles that were already there
  // when the plan was made.
  mPlanTime = GetRouterWorld().GetTickCount();
  if (mPlanCount >= kMaxPlans) {
    mState = kGivenUp;
    return;
  }
  // Must come before the flags and mEvadeEnabled are set, since both take a count of 1 as the
  // first plan.
  ++mPlanCount;
  StartOwnerMoving();

  const bool vehicle = owner->GetKind() == AK_VEHICLE;
  const int terrainClass = owner->GetTerrainClass();
  mSearchFlags = ComputeSearchFlags();
  // Vehicles are asked to step aside during the first plan only; from the second on,
  // CheckCollision treats them as obstacles.
  mEvadeEnabled = vehicle && !owner->IsCivil() && mPlanCount <= 1;
  mWaterStreets = terrainClass == kPlanBoatClass || terrainClass == kPlanShipClass ? 1u : 0u;
  // An owner already on a path keeps its path speed, so planning again on the move carries that
  // speed over.
  mTargetSpeed = mCurrentSpeed = owner->mPath != nullptr ? owner->mPathSpeed : owner->GetSpeed();
  mLimitReached = false;

  ERouteFinder* finder = ERouteFinder::Get();
  const auto* objectTarget = dynamic_cast<const EObjectTarget*>(mTarget.get());
  // Point targets fail the cast and skip this test. For an object goal, both the target's own
  // object and the lookup by id must still succeed.
  const bool objectGone = objectTarget != nullptr && (objectTarget->GetObject() == nullptr ||
                                                      (mGoalObject >= 0 && FindGoalObject() == nullptr));
  if (finder == nullptr || mTarget == nullptr || objectGone) {
    mState = kGivenUp;
    return;
  }
  const ETransform pose{owner->mPosition, owner->mRotation};
  bool street = false;
  if (vehicle) {
    const eng::Vec4 from = Point(owner->mPosition);
    const float estimate = mTarget->GetDistanceEstimate(from);
    mAreaOnLine = finder->FindNearestIntersection(owner->mPosition, Xyz(mTarget->GetPoint(0)), kForceStreetColumn, 0,
                                                  AK_VIRTUAL_OBJECT, nullptr, nullptr, owner, nullptr);
    // Vehicles use streets unless forbidden, or unless an area is hit on the line and the trip is
    // short. If the minimum were 3000, an estimate of 2000 with a hit would go over free terrain;
    // 2000 without a hit, or 4000 with one, would take streets.
    street = !mNoStreet && !(mAreaOnLine && estimate < zq_rf_minstreetdist.GetFloat());
  }
  if (street) {
    // The finder gets a plain pointer, while mTarget keeps ownership. Persons always take the
    // local search below, as street stays false for them.
    finder->StartStreetSearch(owner, pose, mTarget.get(), mSearchFlags, static_cast<int32_t>(mWaterStreets), 0);
  } else {
    finder->StartLocalSearch(owner, pose, mTarget.get(), mSearchFlags);
  }
  mStreetMode = street;
  mSmoothSpeed = owner->GetKind() != AK_PERSON && !GetSceneGameSession().IsMultiplayerSession();
  mWaiting = false;
  mCurrentRoute = 0;
  mDistance = 0.0f;
  // Set last, after the exits that give up, so this state means a search was really started.
  mState = kSearching;
}
