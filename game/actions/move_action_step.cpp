// The move action's tick: out-of-view thinning, speed, the pose along the route, steering and
// indicators, the look-ahead for collisions with the mission's answer, ramming for escape cars,
// waiting, Replan and the dust.
#include <algorithm>
#include <cmath>
#include <set>

#include "baselib/cvar.h"
#include "baselib/utility.h"
#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_queries.h"
#include "game/actions/action_route.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

constexpr int kGangsterRole = 3;
constexpr int kDrowningRole = 4;
// The startle event sent to persons in front of squad vehicles.
constexpr int kStartleEvent = 5;
constexpr float kStartleValue = 200.0f;
// Replan: points closer than this to the last taken one are skipped; the margin of the
// collision test; the ground snap offset.
constexpr float kReplanSpacing = 500.0f;
constexpr float kReplanMargin = 50.0f;
constexpr float kGroundOffset = 150.0f;
constexpr int kReplanPoints = 3;
// Flags of the collision queries: water areas do not block; units that move do not block.
constexpr int32_t kIgnoreWater = 0x8;
constexpr int32_t kStepIgnoreMovingUnits = 0x2;
constexpr float kDustRadius = 10.0f;

// Falls back to 20 when the variable manager or the variable is missing, or when the value is zero
// or negative, so that Update's division by the rate stays finite.
float StepTicksPerSecond() {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const float rate = ticks != nullptr ? ticks->GetFloat() : 0.0f;
  return rate > 0.0f ? rate : 20.0f;
}

// A heading difference brought into -pi..pi.
float SignedAngle(float radians) {
  // fmod keeps the sign of its input and leaves less than one full turn, so a single correction is
  // enough: 5.0 becomes 5.0 - 6.283 = -1.283.
  float d = std::fmod(radians, 2.0f * eng::kPi);
  if (d > eng::kPi) d -= 2.0f * eng::kPi;
  if (d < -eng::kPi) d += 2.0f * eng::kPi;
  return d;
}

// The objects the owner would collide with at the pose: through the route finder's shapes when
// one runs, else through the scene's collision query.
void FindCollidingObjects(const EGenericObject& owner, const eng::Vec3& position, const eng::Mat3& rotation,
                          int32_t flags, std::vector<EGenericObject*>& out) {
  out.clear();
  ERouteFinder* finder = ERouteFinder::Get();
  const EScene* scene = EScene::Get();
  // The route finder's shapes are used only when the running finder is also the one the scene
  // uses; otherwise the scene's own query below answers.
  if (finder != nullptr && scene != nullptr && &GetSceneRouteFinder() == finder) {
    CollisionShapeSet shapes;
    finder->FindCollisions(&owner, ETransform{position, rotation}, shapes, flags, zq_rf_msd.GetFloat());
    // An object may own several shapes, so the identifiers already met are remembered and it is
    // listed once. The order of first hits is kept, which matters because CheckCollision shows the
    // mission the front object.
    std::set<int32_t> seen;
    for (ECollisionObject* shape : shapes) {
      if (shape->GetKind() == ECollisionObject::kArea) continue;
      const int32_t id = shape->GetOwner();
      if (!seen.insert(id).second) continue;
      EGenericObject* other = scene->FindGenericObject(id);
      if (other != nullptr && other != &owner) out.push_back(other);
    }
    return;
  }
  GetSceneRouteFinder().CollectCollisions(&owner, position, rotation, out);
  std::erase(out, &owner);
}

}  // namespace

// Update uses this for the pose it moves to and for the look-ahead poses, so both are placed by
// the same rules. A ground-bound owner starts from its present height instead of the route's, and
// PlaceCandidate then has the last word on position and rotation.
void EActionMove::PoseAt(float d, eng::Vec3& position, eng::Mat3& rotation, float& heading) const {
  eng::Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
  heading = 0.0f;
  mRoute.GetPoseAt(d, p, heading);
  position = {p.x, p.y, p.z};
  if (mOwner != nullptr && mOwner->IsGroundBound()) position.z = mOwner->mPosition.z;
  rotation = eng::RotationZ(heading);
  if (mOwner != nullptr) mOwner->PlaceCandidate(position, rotation);
}

// Runs one tick in a fixed order: plan, pause and thinning, speed, pose, steering, look-ahead,
// move. The new pose is worked out first and applied only if the look-ahead lets it through, so an
// early return leaves the owner's place and mDistance as they were.
EActionResult EActionMove::Update() {
  eng::ProfileScope profile("EActionMove::Update()");
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  // 1. The plan.
  if (mNeedsPlan && !Plan()) return AR_FAILED;

  // 2. Path following paused by the owner.
  if (mPathId >= 0 && owner->mPathFlag) {
    // A waiting owner was already stopped by HandleCollision when the wait began.
    if (!mWaiting) Stop();
    FreezeDust();
    return AR_RUNNING;
  }

  // 3. Owners out of view are stepped every third tick.
  if (!owner->IsInView(false) && mSkippedTicks < 2) {
    // At most two ticks are skipped in a row. An owner that comes into view sooner runs at once
    // and catches up whatever was skipped so far.
    ++mSkippedTicks;
    return AR_RUNNING;
  }
  const bool catchUp = mSkippedTicks > 0;

  // 4. Speed, once per tick caught up.
  const SceneGameSession& session = GetSceneGameSession();
  const float tick = session.GetTickLength();
  const float perTick = 1000.0f / StepTicksPerSecond();
  const bool vehicle = owner->GetKind() == AK_VEHICLE;
  const bool accelerates = vehicle && !session.IsMultiplayerSession();
  const float plain = GetSpeed(false);
  const float acf = zq_rf_acf.GetFloat();
  // A vehicle that accelerates therefore starts again from zero after a wait instead of resuming
  // its old speed.
  if (mWaiting) mCurrentSpeed = 0.0f;
  const float maxSpeed = GetSpeed(true);
  float advance = 0.0f;
  // Runs once for this tick and once for each skipped one, so acceleration and distance match
  // single steps. With plain 10, a factor of 0.1, no speed yet and two skipped ticks, the speeds
  // are 1, 2 and 3, and advance is 6 * perTick * tick.
  for (int k = 0; k <= mSkippedTicks; ++k) {
    if (mCurrentSpeed < maxSpeed && accelerates) {
      mCurrentSpeed = std::min(mCurrentSpeed + plain * acf, maxSpeed);
    } else {
      // Also taken when the limit has dropped below the present speed, as on slower terrain: the
      // speed falls to the limit at once, without braking.
      mCurrentSpeed = maxSpeed;
    }
    advance += perTick * mCurrentSpeed * tick;
  }
  mSkippedTicks = 0;

  // 5. The pose.
  const float newDistance = mRoute.ClampAdvance(mDistance, advance);
  eng::Vec3 p;
  eng::Mat3 r;
  float h = 0.0f;
  PoseAt(newDistance, p, r, h);

  // 6. Steering and indicators.
  if (vehicle) {
    // The speed expected on the next tick, by the same rule as the loop above, so that the wheels
    // point to where the vehicle will be one tick later.
    const float s = mCurrentSpeed < maxSpeed && accelerates ? std::min(mCurrentSpeed + plain * acf, maxSpeed)
                                                            : mCurrentSpeed;
    const float nextStep = perTick * s * tick;
    const float h2 = mRoute.GetDirectionAt(mRoute.ClampAdvance(mDistance, advance + nextStep));
    float steering = (h2 - h) * 180.0f / 3.1415927f;
    // Takes the short way round where the heading wraps. From h = 3.0 to h2 = -3.0 the raw
    // difference is about -343.8 degrees, which becomes 16.2.
    if (steering > 180.0f) {
      steering -= 360.0f;
    } else if (steering < -180.0f) {
      steering += 360.0f;
    }
    owner->mSteering = steering;
    UpdateIndicators(newDistance);
    // UpdateIndicators pushes the mark forward as long as it sees a bend, so the lights go out
    // only once the vehicle has driven past the last mark.
    if (newDistance > mIndicatorMark && mIndicatorSide != 0) {
      mIndicatorSide = 0;
      owner->SetBlinkers(0);
    }
  }

  // 7. The look-ahead.
  EActionResult result = AR_RUNNING;
  // The pose about to be taken is tested as step 0. The further steps start from the old mDistance
  // and use the plain speed, so a vehicle just pulling away looks as far ahead as one at full
  // speed. The mission is asked at most once per tick, about the first object hit.
  if (mCollisionMode != kIgnore) {
    int32_t answer = 0;
    bool answered = false;
    int32_t bits = CheckCollision(p, r, 0, answer, answered);
    // With perTick * tick at 2.5, a person of speed 5 looks 5 * 2.5 * 5 = 62.5 units further on
    // each step.
    const float stepLength = perTick * tick * (owner->GetKind() == AK_PERSON ? kPersonStepFactor : kOtherStepFactor);
    float d = mDistance;
    const int32_t steps = zq_rf_stepsinadvance_move.GetInt();
    for (int32_t k = 1; k <= steps; ++k) {
      d = mRoute.ClampAdvance(d, plain * stepLength);
      eng::Vec3 q;
      eng::Mat3 rq;
      float hq = 0.0f;
      PoseAt(d, q, rq, hq);
      bits |= CheckCollision(q, rq, k, answer, answered);
      // The nearest hit decides, so farther steps are not asked. The test comes after the query,
      // so step 1 still adds its bits when step 0 has already hit something.
      if (bits != 0) break;
    }
    if (bits == 0) {
      // A waiting owner does not move even when the way is clear: it only counts time here, and
      // takes its first step on the tick after StartMoving.
      if (mWaiting) {
        mWaitTime += tick;
        if (mWaitTime >= kWaitClearTime) {
          owner->mRouteRear = newDistance;
          owner->mRouteFront = newDistance;
          mWaiting = false;
          StartMoving();
        }
        return AR_RUNNING;
      }
    } else {
      // In this arrival mode an obstruction inside the map area counts as having arrived, whatever
      // the mission answered.
      if (mArrivalMode == 1 && owner->IsInMapArea()) {
        Stop();
        BrakeLightsOn();
        return AR_FINISHED;
      }
      // Answer 0 leaves the decision to the collision mode. Answers 2 and 4 end the action on the
      // spot, while 3 and 5 let this tick's move happen first and then end it as finished or
      // failed.
      switch (answer) {
        case 0: return HandleCollision(bits);
        case 2:
          Stop();
          BrakeLightsOn();
          return AR_FINISHED;
        case 3: result = AR_FINISHED; break;
        case 4:
          Stop();
          BrakeLightsOn();
          return AR_FAILED;
        case 5: result = AR_FAILED; break;
        default: break;  // 1 and any other answer: ignore the collision
      }
    }
  }

  // 8. The move.
  if (!owner->IsGroundBound()) owner->SetHeightOffset(p.z);
  // A catch-up covers several ticks at once, so the owner is put straight at the new pose instead
  // of being moved there as a normal step.
  if (catchUp) {
    owner->SetTransformNoGrid(p, r);
  } else {
    owner->MoveStep(p, r, false);
  }
  owner->mCurrentSpeed = mCurrentSpeed;
  if (vehicle) UpdateDustEffect(p);
  const eng::Vec3 forward{std::cos(h), std::sin(h), 0.0f};
  owner->UpdateTracks({forward.x, forward.y, forward.z, 0.0f}, Point(p));
  // Update advances the route distance only here, after the owner has really been moved.
  mDistance = newDistance;

  // 9. Arrival.
  if (mDistance >= mRoute.GetLength()) return AR_FINISHED;
  return result;
}

// Returns 0 only when nothing blocks. The bits of all objects are joined, so a moving car next to
// a wall gives 1 | 2 = 3, which HandleCollision treats as moving.
int32_t EActionMove::CheckCollision(const eng::Vec3& position, const eng::Mat3& rotation, int32_t step,
                                    int32_t& answer, bool& answered) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return 0;
  ++mCollisionQueries;
  std::vector<EGenericObject*> objects;
  if (mRamming) {
    // Objects that the ramming car drives through are dealt with inside CheckRamming and never
    // reach the mission or the bits.
    if (!CheckRamming(position, rotation, objects)) return 0;
  } else {
    int32_t flags = 0;
    if (owner->GetKind() == AK_PERSON) {
      const RouterPersonFacts facts = GetRouterWorld().GetPersonFacts(owner->mID);
      // Divers, drowning persons and persons already in water would otherwise be blocked by the
      // very water they are in.
      if (facts.diver || facts.roleType == kDrowningRole || owner->mInWater) flags = kIgnoreWater;
    }
    FindCollidingObjects(*owner, position, rotation, flags, objects);
  }
  if (objects.empty()) return 0;
  // The caller passes the same pair for all steps of a tick, so later hits keep the first answer.
  // Without a mission the answer is 0 and the collision mode decides.
  if (!answered) {
    EMission* mission = GetSceneGameSession().GetMission();
    answer = mission != nullptr ? mission->OnMoveCollision(owner, objects.front(), step) : 0;
    answered = true;
  }
  const bool squadVehicle = owner->GetKind() == AK_VEHICLE && !owner->IsCivil();
  int32_t bits = 0;
  for (EGenericObject* other : objects) {
    const uint32_t kind = other->GetKind();
    if (squadVehicle && kind == AK_PERSON && GetRouterWorld().GetPersonFacts(other->mID).canBeStartled)
      other->OnStimulus(kStartleEvent, kStartleValue, owner->mID);
    // A walker goes round a person who stands idle (nothing will move him out of the way) rather
    // than wait for him as for one on the move.
    const bool idle = kind == AK_PERSON && owner->GetKind() == AK_PERSON && other->GetCurrentAction() == nullptr;
    // An idle person falls through to the other two bits, so a walker that may use the route
    // finder replans round him.
    if ((kind == AK_PERSON || kind == AK_VEHICLE) && other->GetPhysicsMode() && !idle) {
      bits |= kBitMoving;
    } else if (action_queries::AvoidsByItself(*other)) {
      bits |= kBitAvoids;
    } else {
      bits |= kBitStatic;
    }
  }
  return bits;
}

// More than a query: it injures persons and informs the getaway module for each pose it is asked
// about, look-ahead poses included. Only what ends up in `blocking` can hold the car up.
bool EActionMove::CheckRamming(const eng::Vec3& position, const eng::Mat3& rotation,
                               std::vector<EGenericObject*>& blocking) {
  // The escape car's module answers each rammed object (tyre-burst objects burst its tyres, a
  // blocking object makes the gangsters give up, a rammed vehicle is shot at); plain objects
  // that may be driven through (bulldozable ones) do not block, vehicles and gangsters block,
  // and other persons are run over.
  EGenericObject* owner = mOwner;
  blocking.clear();
  if (owner == nullptr) return false;
  EVehicle* vehicle = ToVehicle(owner);
  auto* getaway = vehicle != nullptr ? dynamic_cast<EVehicleFunctionGetawayCar*>(vehicle->GetFunction()) : nullptr;
  std::vector<EGenericObject*> objects;
  FindCollidingObjects(*owner, position, rotation, 0, objects);
  for (EGenericObject* other : objects) {
    const uint32_t kind = other->GetKind();
    if (kind == AK_VEHICLE) {
      if (getaway != nullptr) getaway->OnCollision(other);
      blocking.push_back(other);
    } else if (kind == AK_PERSON) {
      if (other->GetRoleType() == kGangsterRole) {
        blocking.push_back(other);
      } else if (!mWaiting && !other->mRagdoll) {
        // Run over: injured and knocked down.
        if (auto* person = dynamic_cast<EPerson*>(other)) person->Injure(3, true, owner->mID);
      }
    } else if (other->HasFlag(OF_BULLDOZABLE)) {
      // Crashed through; only a tyre-burst object tells the module.
      if (getaway != nullptr && EVehicleFunctionGetawayCar::IsTyreBurstObject(*other)) getaway->OnCollision(other);
    } else {
      if (getaway != nullptr) getaway->OnCollision(other);
      blocking.push_back(other);
    }
  }
  return !blocking.empty();
}

// Moving obstacles are waited for in both modes, since they may clear the way by themselves.
// Static and self-avoiding ones lead to a new route only under kUseRouteFinder; kStop waits for
// those too.
EActionResult EActionMove::HandleCollision(int32_t bits) {
  EGenericObject* owner = mOwner;
  if (mCollisionMode == kStop || (bits & kBitMoving) != 0) {
    // The wait has already begun, so the stop and the brake lights are not repeated and the wait
    // time is not reset.
    if (mWaiting) return AR_RUNNING;
    Stop();
    mWaiting = true;
    mWaitTime = 0.0f;
    BrakeLightsOn();
    return AR_RUNNING;
  }
  if ((bits & (kBitStatic | kBitAvoids)) != 0 && owner != nullptr) {
    Stop();
    Replan();
    // Replan queued its actions right after this one, so finishing hands the owner over to them.
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

void EActionMove::Replan() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr || mRoute.GetNodeCount() == 0) return;
  const SceneRouteFinder& router = GetSceneRouteFinder();
  EGenericObject* house0 = owner->GetKind() == AK_PERSON ? owner->GetOpenHouse() : nullptr;
  const float factor = owner->GetKind() == AK_PERSON ? kPersonStepFactor : kOtherStepFactor;
  // Nodes up to this distance are passed over as too near the obstruction. With 4 steps, speed 5,
  // a person's factor 5 and mDistance 300, the first usable node lies beyond 400.
  const float beyond = static_cast<float>(zq_rf_stepsinadvance_move.GetInt()) * GetSpeed(false) * factor + mDistance;
  std::vector<eng::Vec4> taken;
  bool ownFloorSeen = false;
  // Set by the first node on another floor than house0's: the open ground counts as a floor, so
  // that a person inside a house whose way goes out onto the ground leaves the house first.
  bool otherFloor = false;
  EGenericObject* targetHouse = nullptr;
  for (int32_t i = 0; i < mRoute.GetNodeCount() && static_cast<int>(taken.size()) < kReplanPoints; ++i) {
    if (mRoute.GetDistanceAtNode(i) <= beyond) continue;
    const ERouterPathNode& node = mRoute.GetNode(i);
    const eng::Vec3 at{node.position.x, node.position.y, node.position.z};
    // Units on the move are ignored here, as they may be gone when the owner gets there; a node
    // blocked by anything else is dropped.
    if (router.HasCollision(owner, at, eng::RotationZ(node.direction), kStepIgnoreMovingUnits, kReplanMargin)) continue;
    EGenericObject* floor = owner->FindObjectBelow(at, false);
    // Null stands for open ground on both sides of this test, so a vehicle, or a person outside
    // any house, matches nodes on the ground.
    if (floor == house0) {
      if (!taken.empty()) {
        const eng::Vec4& last = taken.back();
        const float dx = at.x - last.x, dy = at.y - last.y, dz = at.z - last.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < kReplanSpacing) continue;
      }
      taken.push_back(Point(at));
      ownFloorSeen = true;
    } else if (!otherFloor && !ownFloorSeen) {
      otherFloor = true;
      targetHouse = floor;
      taken.push_back(Point(at));
    } else if (otherFloor && floor == targetHouse) {
      taken.push_back(Point(at));
    }
  }
  owner->mSteering = 0.0f;

  const auto snapped = [](eng::Vec4 point) {
    eng::Vec3 v{point.x, point.y, point.z};
    SnapPointToGround(v, kGroundOffset);
    return eng::Vec4{v.x, v.y, v.z, 1.0f};
  };
  const auto pushPointSet = [&]() {
    std::vector<eng::Vec4> points;
    points.reserve(taken.size());
    for (const eng::Vec4& t : taken) points.push_back(snapped(t));
    if (!points.empty()) EActionFindPath::PushActionFindPathToPointSet(*owner, APM_NOW, EPointSetTarget(points));
  };
  auto* target = dynamic_cast<EOpenHouse*>(targetHouse);
  // A null target means the way leads onto something that is not an open house, such as the
  // ground, and needs no entrance. A house without a ground entrance cannot be entered this way
  // and falls back to the plain route search below.
  const bool houseChange = otherFloor && (target == nullptr || target->HasGroundEntrance());
  if (!houseChange) {
    // No usable node was found on the own floor, so the search aims for the end of the old route.
    if (!ownFloorSeen) {
      const ERouterPathNode& last = mRoute.GetNode(mRoute.GetNodeCount() - 1);
      const eng::Vec4 end = snapped(last.position);
      EActionFindPath::PushActionFindPathToPoint(*owner, APM_NOW, end.x, end.y, end.z);
    } else {
      pushPointSet();
    }
    return;
  }
  // A change of house: walk to the entrance, leave the own house, enter the target house, then
  // follow the points (APM_NOW puts each push right after the current action).
  pushPointSet();
  eng::Vec4 entrance{0.0f, 0.0f, 0.0f, 1.0f};
  bool hasEntrance = false;
  if (target != nullptr) {
    EActionRouteArgs args;
    args.form = EActionRouteArgs::kHouse;
    args.object = target;
    owner->PushRouteAction("EActionEnterHouse", APM_NOW, args);
    entrance = target->GetEntrancePosition(true);
    hasEntrance = true;
  }
  if (auto* own = dynamic_cast<EOpenHouse*>(house0)) {
    EActionRouteArgs args;
    args.form = EActionRouteArgs::kHouse;
    args.object = own;
    owner->PushRouteAction("EActionLeaveHouse", APM_NOW, args);
    // Replaces the target's entrance, because the person must first reach the way out of the own
    // house. Going from house A to house B, the actions then run as: path to A's entrance, leave
    // A, enter B, path to the points.
    entrance = own->GetEntrancePosition(false);
    hasEntrance = true;
  }
  if (hasEntrance) {
    const eng::Vec4 at = snapped(entrance);
    EActionFindPath::PushActionFindPathToPoint(*owner, APM_NOW, at.x, at.y, at.z);
  }
}

void EActionMove::UpdateIndicators(float d) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  const float a = mRoute.GetDirectionAt(d);
  const float b = mRoute.GetDirectionAt(d + kIndicatorLookAhead);
  // Leaves the present side alone when no bend is in sight; switching off is left to Update and
  // the mark.
  if (HeadingDifference(a, b) <= kIndicatorAngle) return;
  // Renewed on each tick that still sees the bend, even when the side is unchanged.
  mIndicatorMark = d + kIndicatorAfter;
  // Wrapping the difference keeps the side right across the heading's jump: from 3.0 to -2.4 it is
  // -5.4, which becomes 0.88 and gives side 1.
  const uint32_t side = SignedAngle(b - a) < 0.0f ? 2u : 1u;
  if (side != mIndicatorSide) {
    mIndicatorSide = side;
    owner->SetBlinkers(static_cast<int32_t>(side));
  }
}

void EActionMove::UpdateDustEffect(const eng::Vec3& position) {
  EGenericObject* owner = mOwner;
  EScene* scene = EScene::Get();
  ParticleManager* particles = ParticleManager::Get();
  if (owner == nullptr || scene == nullptr || particles == nullptr) return;
  SceneGrid& grid = scene->mGrid;
  // Off dusty ground, while waiting or while paused, the effect is only frozen, so the same one
  // can go on later.
  if ((grid.GetVertexMarks(position.x, position.y) & GV_DUST) == 0 || mWaiting || owner->mPathFlag) {
    FreezeDust();
    return;
  }
  BLString name;
  if (grid.FindObjects(position.x, position.y, position.z, kDustRadius, AK_VIRTUAL_OBJECT)) {
    for (Actor* actor : grid.GetResults()) {
      const auto* zone = dynamic_cast<const VirtualObject*>(actor);
      if (zone != nullptr && zone->mDustEffects) {
        name = zone->mDustEffectFile;
        break;
      }
    }
  }
  ParticleEffect* dust = mDustEffect.Get();
  if (name.IsEmpty()) {
    // Dusty ground without a dust zone in reach: the effect stops but stays owned, and is reset
    // above a zone of the same name.
    if (dust != nullptr) dust->Stop();
    return;
  }
  if (dust != nullptr && name == mDustEffectName) {
    if (dust->IsFrozen()) dust->Unfreeze();
    if (dust->IsFinished()) dust->Reset();
    dust->SetPosition(position);
    return;
  }
  // Must come before Use, which would hand back the old effect while it still lives, whatever name
  // it is given.
  ReleaseDust();
  ParticleEffect* effect = mDustEffect.Use(name.GetText());
  if (effect == nullptr) return;
  effect->SetPosition(position);
  // Noted only once the effect exists, so the name does not change when creation fails.
  mDustEffectName = name;
  BroadcastParticleEffect(*effect);
}
