// The crane's load handling: attaching and releasing the load, holding it on the hook with the
// turn of a long load, the lift, carry and lower steps, the reach tests, the stand-position
// search and the drop test.
#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/console.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_signals.h"
#include "physics/physics_object.h"

namespace {

// The kinds a carried or dropped load can hit.
constexpr uint32_t kHitKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
// The kinds whose tops count as obstacles under a load.
constexpr uint32_t kObstacleKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON;

// Without a scene grid the ground counts as height 0, so the callers need no null test of their
// own.
float GroundHeight(const eng::Vec3& at) {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetGroundHeight(at) : 0.0f;
}

// The highest ground on a 5 × 5 grid over the square of half size r around p (probed from 200
// above p).
float HighestGround(float r, const eng::Vec3& p) {
  // Starting from the lowest float rather than 0 lets ground below zero give the right maximum.
  // The 25 probes cover the corners and the centre, so a bump between two probes goes unnoticed.
  float highest = -std::numeric_limits<float>::max();
  const float steps[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  for (float i : steps)
    for (float j : steps) highest = std::max(highest, GroundHeight({p.x + i * r, p.y + j * r, p.z + 200.0f}));
  return highest;
}

float BoxHeight(const EGenericObject& object) { return object.GetBoxMax().z - object.GetBoxMin().z; }

// The load's own extents along its x and y axes: its model's bounding box, else its bounds.
void LoadExtents(const EGenericObject& load, float& x, float& y) {
  // The cast gives null for a missing entity as well as for one of another type, and both fall
  // through to the object's own box below.
  if (const auto* model = dynamic_cast<const eng::ModelEntity*>(load.mEntity);
      model != nullptr && model->GetModel() != nullptr) {
    const eng::BoundingBox box = model->GetModel()->GetBounds();
    x = box.max.x - box.min.x;
    y = box.max.y - box.min.y;
    return;
  }
  x = load.GetBoxMax().x - load.GetBoxMin().x;
  y = load.GetBoxMax().y - load.GetBoxMin().y;
}

// Moves the load; its bounds move with it (objects without a model keep their box otherwise).
void MoveLoad(EGenericObject& load, const eng::Vec3& position, const eng::Mat3& rotation) {
  // The shift has to be taken before SetTransformNoGrid, which gives the load its new position;
  // afterwards the difference would be zero and the box would stay behind.
  const eng::Vec3 moved = position - load.mPosition;
  load.SetTransformNoGrid(position, rotation);
  if (!load.IsBoxEmpty()) load.SetBox(load.GetBoxMin() + moved, load.GetBoxMax() + moved);
  load.UpdateBounds();
}

// Whether the object is a movable physics object that a dropped load may push aside.
bool IsMovablePhysicsObject(const EGenericObject& object) {
  // The masses of all bodies are summed, with empty slots skipped. An object without a prototype,
  // without bodies or with a total mass of 0 counts as fixed.
  if (object.mPrototype == nullptr) return false;
  float mass = 0.0f;
  for (const auto& body : object.mPrototype->mPhysicsObject.bodies)
    if (body != nullptr) mass += body->mass;
  return mass > 0.0f;
}

// In a single-player session each controllable unit qualifies; in a multiplayer session just those
// of the active player do.
bool IsLocalPlayersUnit(const EGenericObject& object) {
  if (!object.IsControllable()) return false;
  const SceneGameSession& session = GetSceneGameSession();
  return !session.IsMultiplayerSession() || object.GetPlayer() == session.GetActivePlayer();
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The load
// ------------------------------------------------------------------------------------------

EGenericObject* EVehicleFunctionBKF::GetLoad() const {
  // A negative identifier means no load. Null also comes back when the identifier is set but the
  // object has left the scene, so callers test the result and not mLoadId.
  EScene* scene = EScene::Get();
  return scene != nullptr && mLoadId >= 0 ? scene->FindGenericObject(mLoadId) : nullptr;
}

bool EVehicleFunctionBKF::IsOwnPart(const EGenericObject* object) const {
  for (const auto& part : mParts)
    if (part.get() == object) return true;
  return false;
}

// Release comes first, then attachment, so passing the object already carried drops it and picks
// it up again. On a multiplayer client the release work is skipped, but the identifier is still
// cleared and a new load is still attached.
void EVehicleFunctionBKF::SetLoad(EGenericObject* object) {
  EGenericObject* load = GetLoad();
  if (load != nullptr && !IsClientSession(GetSceneGameSession())) {
    eng::Vec3 drop = load->mPosition;
    // UpdateLoad keeps mHeightOffset equal to the hanging height, so a load with this placement is
    // released at the height where it hung.
    if (load->mPlacement == EGenericObject::kPlaceNone) drop.z = load->mHeightOffset;
    const BLWString url = BLString(kDropSound).ToWide();
    GetVehicleSignalSounds().Play(url.GetText(), drop, false);
    // Only the placements that keep a lifted object where it is put come back.
    load->mPlacement = mLoadPlacement == EGenericObject::kPlaceNone || mLoadPlacement == EGenericObject::kPlaceUsePhysics
                           ? mLoadPlacement
                           : EGenericObject::kPlaceNone;
    MoveLoad(*load, drop, load->mRotation);
    if (load->mPlacement == EGenericObject::kPlaceNone) load->SetHeightOffset(drop.z);
    load->SetCollision(true);
    load->EnablePhysics();
    load->ClearFlag(kCarriedFlag);
    if (mOwner != nullptr) mOwner->DetachObject(load);
    load->SetAttachedTo(nullptr);
  }
  // A stale identifier releases nothing and is forgotten.
  mLoadId = -1;
  if (object == nullptr || mOwner == nullptr || object == mOwner) return;
  // Placement and physics state must be saved before the placement is overwritten below, because
  // the release decides from mLoadPlacement which placement the object gets back.
  mLoadPlacement = object->mPlacement;
  mLoadLocked = object->mPhysicsDriven;
  mLoadId = object->GetId();
  const Pose pose = ComputePose();
  // The offset is a plain difference in world axes, and UpdateLoad adds it to the hook position
  // without turning it. A load picked up 10 units beside the hook along x stays 10 units along x.
  mLoadOffset = Point(object->mPosition - pose.position[kHook]);
  mLoadTurnStarted = false;
  mLoadTurn = 0.0f;
  // The rotation is kept relative to the turntable, since UpdateLoad multiplies it with the
  // turntable's rotation again. With yaw alone, a load at 90 degrees on a turntable at 30 stores
  // 60 and comes out at 90.
  mLoadRot = eng::EulerToMatrix(eng::MatrixToEuler(object->mRotation) - eng::MatrixToEuler(pose.rotation[kBase]));
  object->SetFlag(kCarriedFlag);
  object->mPlacement = EGenericObject::kPlaceNone;
  object->SetPositionVector(object->mPosition);
  object->SetHeightOffset(object->mPosition.z);
  object->SetCollision(true);
  mOwner->AttachObject(object);
  // Uses the same pose the offset was measured from, so the load doesn't jump on attachment. A
  // long load already makes the first hundredth of its turn here.
  UpdateLoad(pose);
}

void EVehicleFunctionBKF::UpdateLoad(const Pose& pose) {
  if (mLoadId < 0) return;
  EGenericObject* load = GetLoad();
  if (load == nullptr) {
    // This can't recurse: with the object gone SetLoad finds nothing to release, clears the
    // identifier and returns before it would call UpdateLoad.
    SetLoad(nullptr);
    return;
  }
  // Decided once per load, at the first update after SetLoad cleared the flag. With x = 350 and y
  // = 200 the sides differ by 150, so the load turns to -90 degrees; with 350 and 280 it keeps its
  // rotation. A y above 300 starts the turn whatever x is, and then the target is the turntable's
  // own heading if y is the longer side.
  if (!mLoadTurnStarted) {
    mLoadTurnStarted = true;
    float x = 0.0f, y = 0.0f;
    LoadExtents(*load, x, y);
    // A long load turns its long side along the boom over the next 100 updates.
    if ((std::fabs(x - y) > 100.0f && x > 300.0f) || y > 300.0f) {
      mLoadTargetRot = x < y ? objquat::Quat{} : objquat::ToQuat(eng::EulerToMatrix({-90.0f, 0.0f, 0.0f}));
      mLoadStartRot = objquat::ToQuat(mLoadRot);
      mLoadTurn = 1.0f;
    }
  }
  if (mLoadTurn > 0.0f) {
    // The fraction falls first, so the hundredth update lands on the target.
    mLoadTurn -= 0.01f;
    // A hundred subtractions of 0.01 leave a rounding remainder. Snapping it to 0 makes the last
    // Slerp use exactly 1 and stops the turn from running one more update.
    if (mLoadTurn < 0.005f) mLoadTurn = 0.0f;
    mLoadRot = objquat::ToMatrix(objquat::Slerp(mLoadStartRot, mLoadTargetRot, 1.0f - mLoadTurn));
  }
  MoveLoad(*load, pose.position[kHook] + Xyz(mLoadOffset), Orthonormalized(pose.rotation[kBase] * mLoadRot));
  load->SetHeightOffset(load->mPosition.z);
}

// ------------------------------------------------------------------------------------------
// Heights and collisions
// ------------------------------------------------------------------------------------------

float EVehicleFunctionBKF::GetObstacleHeight(float radius, const eng::Vec3& point) const {
  // The ground gives the starting value, so the result is valid even when there is no scene or the
  // search finds nothing. The crane's part objects are skipped, but its vehicle is not, so the
  // vehicle's top counts when it is found within the radius.
  float highest = HighestGround(radius, point);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return highest;
  const EGenericObject* load = GetLoad();
  if (!scene->mGrid.FindObjects(point.x, point.y, point.z, radius, kObstacleKinds)) return highest;
  const std::vector<Actor*> found = scene->mGrid.GetResults();
  for (Actor* actor : found) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || object == load || IsOwnPart(object) || object->IsBoxEmpty()) continue;
    highest = std::max(highest, object->GetBoxMax().z);
  }
  return highest;
}

// Replaces the contents of `out`, so callers may reuse one vector for several probes. The crane's
// vehicle stays in the list when it is hit: LowerLoadStep and CanDropAt depend on seeing it, while
// the other steps skip mOwner themselves.
void EVehicleFunctionBKF::LoadCollisions(EGenericObject& load, const eng::Vec3& position, const eng::Mat3& rotation,
                                         std::vector<EGenericObject*>& out) const {
  std::vector<EGenericObject*> hits;
  GetSceneRouteFinder().CollectCollisions(&load, position, rotation, hits);
  out.clear();
  for (EGenericObject* hit : hits) {
    if (hit == nullptr || hit == &load || IsOwnPart(hit) || (hit->GetKind() & kHitKinds) == 0) continue;
    out.push_back(hit);
  }
}

// ------------------------------------------------------------------------------------------
// Steps
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBKF::GetHookTarget(int mode, EGenericObject* object, eng::Vec3& out) const {
  // For a box from 100 to 150, mode 0 gives 150 + 50 + 100 = 300, mode 1 gives 150 and mode 2
  // gives 225. Modes 3 and 4 start from the obstacle height, in which the object's own top can
  // count unless it is the carried load. `out` is already overwritten when mode 2 fails.
  if (object == nullptr) return false;
  out = object->mPosition;
  const bool box = !object->IsBoxEmpty();
  const float top = box ? object->GetBoxMax().z : object->mPosition.z;
  const float bottom = box ? object->GetBoxMin().z : object->mPosition.z;
  const float height = box ? BoxHeight(*object) : 0.0f;
  switch (mode) {
    case 0: out.z = top + height + 100.0f; return true;
    case 1: out.z = top; return true;
    case 2:
      if (!box) return false;
      out.z = top + 75.0f;
      return true;
    case 3: out.z = GetObstacleHeight(object->GetRadius(), object->mPosition) + height + 75.0f; return true;
    case 4:
      // The distance from hook to load bottom is added to the obstacle height, so a hook at this
      // height holds the bottom 2 units above the obstacle.
      out.z = GetObstacleHeight(object->GetRadius(), object->mPosition) + (ComputePose().position[kHook].z - bottom) +
              2.0f;
      return true;
    default: out.z = GetObstacleHeight(object->GetRadius(), object->mPosition); return true;
  }
}

// The rope value runs from 0 (fully up) down to kMinRope, so a positive argument to LowerRope
// raises the hook. With the hook at 100 and a target of 110 the calls move it by 4, 4 and 2, and
// the third answers true. True can also mean that the rope ran out, which mStepBlocked tells
// apart.
bool EVehicleFunctionBKF::MoveHookToHeight(float z) {
  mStepBlocked = false;
  const float hook = ComputePose().position[kHook].z;
  if (mRope >= 0.0f && hook <= z) {
    // The hook cannot rise further.
    mStepBlocked = true;
    mMoving = false;
    return true;
  }
  const float d = z - hook;
  LowerRope(std::clamp(d, -kRopeStep, kRopeStep));
  mMoving = std::fabs(d) >= kRopeStep;
  return !mMoving;
}

bool EVehicleFunctionBKF::RaiseLoadStep(float z) {
  EGenericObject* load = GetLoad();
  if (load == nullptr) return true;
  const float top = load->GetBoxMax().z;
  // The small tolerance keeps rounding from asking for endless tiny steps. The height compared is
  // that of the load's top, not of the hook.
  if (top >= z - 0.001f) return true;
  const float s = std::min(z - top, kRopeStep);
  // Loose objects the load touches on its way up start to move.
  std::vector<EGenericObject*> hits;
  LoadCollisions(*load, load->mPosition + eng::Vec3{0.0f, 0.0f, s}, load->mRotation, hits);
  for (EGenericObject* hit : hits) {
    if (hit == mOwner || hit->GetKind() != AK_OBJECT) continue;
    if (hit->HasFlag(OF_RECOVERABLE | OF_PULLABLE) && !hit->mPhysicsDriven) hit->EnablePhysics();
  }
  LowerRope(s);
  // A fully raised rope ends the phase even if the load's top is still below z, otherwise the
  // action would wait forever.
  if (mRope >= 0.0f) {
    mMoving = false;
    return true;
  }
  mStepValue = 0.0f;
  const bool done = s <= 0.0f || mStepBlocked;
  mMoving = !done;
  return done;
}

bool EVehicleFunctionBKF::MoveLoadTo(eng::Vec3& point) {
  mStepBlocked = false;
  EGenericObject* load = GetLoad();
  if (load == nullptr) return true;
  if (load->IsBoxEmpty()) {
    BLConsolePrintf("%s", kNoBoxMessage);
    return true;
  }
  // 1. The load passes this high over what stands below it.
  const float top = load->GetBoxMax().z;
  // With an obstacle at 100 and a load 50 high, the top has to reach 225. At 150 the load rises by
  // 4 per call and doesn't yaw; from just above 175 it may yaw while still rising. The extension
  // runs at any height, and the answer can become true before the last units of the rise are made.
  const float required = GetObstacleHeight(load->GetRadius(), load->mPosition) + BoxHeight(*load) + 75.0f;
  const float rise = top < required ? std::min(required - top, kRopeStep) : 0.0f;
  // 2. It turns only once it is high enough (or the rope is up).
  bool yawed = false;
  if (required - top < 50.0f || std::fabs(mRope) < 5.0f) yawed = YawTowards(point);
  const bool extended = ExtendTowards(point);
  bool done = yawed && extended;
  // 3. A load hanging high over the ground with a steep boom comes down by the boom.
  if (done && mPitch <= -25.0f) {
    // Pitch is negative for a raised boom, so adding a step lowers it. The phase stays open until
    // the boom is flatter than -25 degrees or the load's bottom is within 37.5 units of the
    // ground.
    const float above = load->GetBoxMin().z - GroundHeight(load->mPosition + eng::Vec3{0.0f, 0.0f, 200.0f});
    if (above > 37.5f) {
      Pitch(kAngleStep);
      done = false;
    }
  }
  // 4.
  LowerRope(rise);
  // 5. What the load would touch at its next pose.
  const Pose pose = ComputePose();
  std::vector<EGenericObject*> hits;
  LoadCollisions(*load, pose.position[kHook] + Xyz(mLoadOffset), Orthonormalized(pose.rotation[kBase] * mLoadRot),
                 hits);
  bool higher = false;
  for (EGenericObject* hit : hits) {
    if (hit == mOwner) continue;
    if (hit->GetKind() == AK_OBJECT && hit->HasFlag(OF_RECOVERABLE | OF_PULLABLE)) {
      GetSceneRouteFinder().UpdateObject(hit);
      higher = true;
    } else if (hit->GetKind() == AK_PERSON) {
      higher = true;
    } else {
      // The first hit that is neither a loose object nor a person settles the matter and ends the
      // loop. Flat things up to 2.5 units high don't lift the path.
      higher = higher || BoxHeight(*hit) > 2.5f;
      break;
    }
  }
  // The caller's own point changes, by 10 at most once per call however many hits there are, and
  // the rise adds up over the ticks while contact lasts.
  if (higher) point.z += 10.0f;
  // 6.
  mStepValue = 0.0f;
  mMoving = !done;
  return done;
}

bool EVehicleFunctionBKF::LowerLoadStep() {
  mStepBlocked = false;
  EGenericObject* load = GetLoad();
  if (load == nullptr) return true;
  std::vector<EGenericObject*> hits;
  // Something above the load holds it.
  LoadCollisions(*load, load->mPosition + eng::Vec3{0.0f, 0.0f, 150.0f}, load->mRotation, hits);
  for (EGenericObject* hit : hits) {
    if (hit == mOwner) continue;
    // True here doesn't mean landed: the load is still on the hook. Callers have to read
    // mStepBlocked to tell the two endings apart.
    mStepBlocked = true;
    return true;
  }
  // Just the ground counts for the landing, not the tops of objects; those are handled as hits
  // further down.
  const float landing = HighestGround(load->GetRadius(), load->mPosition);
  const float lowest = load->GetBoxMin().z;
  const bool landed = lowest <= landing + 1.0f;
  bool done = landed;
  if (!landed) {
    // With the bottom at 10 and ground at 3 the steps are 4 and 2, which leaves the bottom at 4,
    // the height that counts as landed.
    float s = std::min(lowest - (landing + 1.0f), kRopeStep);
    LoadCollisions(*load, load->mPosition - eng::Vec3{0.0f, 0.0f, s}, load->mRotation, hits);
    for (EGenericObject* hit : hits) {
      if (hit == mOwner) {
        // Over the crane itself the boom reaches further out instead of lowering the load on it.
        if (mExtension < GetMaxExtension() - 1.0f) {
          Extend(kExtendStep);
          s = 0.0f;
        } else {
          mMoving = false;
          mStepBlocked = true;
          return true;
        }
      } else if ((hit->GetKind() == AK_VEHICLE || hit->GetKind() == AK_PERSON) && IsLocalPlayersUnit(*hit)) {
        // A unit of the local player under the load pauses the lowering for this tick, and the
        // step is tried again on the next call. Other hits, apart from the crane, don't hold the
        // load up.
        s = 0.0f;
      }
    }
    MoveLoad(*load, load->mPosition - eng::Vec3{0.0f, 0.0f, s}, load->mRotation);
    // The rope follows by the same amount as the load, so the next UpdateLoad, which places the
    // load from the hook, finds it at the same height.
    LowerRope(-s);
  } else {
    load->EnablePhysics();
    SetLoad(nullptr);
  }
  mMoving = !done;
  return done;
}

// ------------------------------------------------------------------------------------------
// Reach
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBKF::ReachCheck(const eng::Vec3& vehiclePosition, const eng::Vec3& target) const {
  if (mOwner == nullptr) return false;
  // Carries the turntable's present offset from the vehicle over to the position being tested, so
  // the vehicle is assumed to stand there with its current orientation.
  const eng::Vec3 base = vehiclePosition + (ComputePose().position[kBase] - mOwner->mPosition);
  const eng::Vec3 d = target - base;
  const float length = d.Length();
  // Level is 0 and upwards is negative, as for the boom's pitch. A target 100 out and 100 up gives
  // -45 and passes; 100 out and 200 up gives about -63 and is refused. Targets below the base are
  // limited by their horizontal distance alone.
  const float elevation = length < 1e-6f ? 0.0f : std::acos(std::clamp(d.z / length, -1.0f, 1.0f)) * 57.29578f - 90.0f;
  if (elevation < kMinPitch) return false;
  const float flat = std::hypot(d.x, d.y);
  return flat >= GetMinReach() && flat <= GetMaxReach();
}

bool EVehicleFunctionBKF::CanReach(const eng::Vec3& vehiclePosition, EGenericObject* object) const {
  if (object == nullptr || object->IsBoxEmpty()) return false;
  eng::Vec3 target = object->mPosition;
  target.z = object->GetBoxMax().z + 100.0f;
  return ReachCheck(vehiclePosition, target);
}

bool EVehicleFunctionBKF::FindStandPosition(eng::Vec3& position, EGenericObject* object) {
  if (object == nullptr || mOwner == nullptr) return false;
  const eng::Vec3 at = object->mPosition;
  // The key is the exact pair of positions, and failures are remembered as well. Since success
  // overwrites `position`, a caller who passes the answer back in starts a new search; keep the
  // original position to profit from the cache.
  if (mStandCached && mStandFrom.x == position.x && mStandFrom.y == position.y && mStandFrom.z == position.z &&
      mStandObject.x == at.x && mStandObject.y == at.y && mStandObject.z == at.z) {
    if (mStandFound) position = mStandAnswer;
    return mStandFound;
  }
  ++mStandSearches;
  const eng::Vec3 from = position;
  mStandCached = true;
  mStandFrom = from;
  mStandObject = at;
  mStandFound = false;
  // The ground is probed from 100 above the object's height. Reach is tested last, on the place
  // that FindFreePosition leaves in `out`.
  const auto candidate = [&](const eng::Vec3& direction, float distance, eng::Vec3& out) {
    out = at + direction * distance;
    out.z = GroundHeight(out + eng::Vec3{0.0f, 0.0f, 100.0f});
    return GetSceneRouteFinder().FindFreePosition(mOwner, out, 50.0f, 0.0f, 0) && CanReach(out, object);
  };
  const auto distanceFor = [this](float f) { return GetMaxExtension() * f + mSectionLength[0]; };
  // First straight between the object and the caller's position.
  eng::Vec3 toward{from.x - at.x, from.y - at.y, 0.0f};
  const float towardLength = toward.Length();
  toward = towardLength > 1e-6f ? toward / towardLength : eng::Vec3{1.0f, 0.0f, 0.0f};
  // The fractions are 0.25, 0.40, 0.55, 0.70 and 0.85. With a first section of 300 and an
  // extension of 800 the distances tried are 500, 620, 740, 860 and 980, so the boom is never
  // planned at full length.
  for (float f = 0.25f; f < 0.9f; f += 0.15f) {
    eng::Vec3 out;
    if (candidate(toward, distanceFor(f), out)) {
      mStandFound = true;
      mStandAnswer = position = out;
      return true;
    }
  }
  // Then all around it: the nearest to the caller's position wins within a fraction.
  const float limit = 2.0f * (from - at).Length();
  for (float f = 0.25f; f < 0.9f; f += 0.15f) {
    bool found = false;
    eng::Vec3 best;
    float bestDistance = 0.0f;
    for (int degrees = -180; degrees <= 180; degrees += 20) {
      const float a = static_cast<float>(degrees) * eng::kDegToRad;
      eng::Vec3 out;
      if (!candidate({std::cos(a), std::sin(a), 0.0f}, distanceFor(f), out)) continue;
      const float distance = (out - from).Length();
      if (distance >= limit || (found && distance >= bestDistance)) continue;
      found = true;
      best = out;
      bestDistance = distance;
    }
    // The smallest circle with a usable place wins, even if a larger one would hold a place nearer
    // to the caller.
    if (found) {
      mStandFound = true;
      mStandAnswer = position = best;
      return true;
    }
  }
  return false;
}

bool EVehicleFunctionBKF::CanDropAt(const eng::Vec3& point) {
  EGenericObject* load = GetLoad();
  if (load == nullptr) return false;
  eng::Vec3 at = point;
  // The load's origin is lifted by its distance to the bottom of the box so that the box rests on
  // the ground: ground 10, origin 55 and bottom 40 give 25.
  at.z = GroundHeight(point + eng::Vec3{0.0f, 0.0f, 200.0f}) + (load->mPosition.z - load->GetBoxMin().z);
  // Tests the load as it will lie after the turntable has swung towards the point, not as it hangs
  // now.
  const eng::Mat3 rotation = eng::RotationZ(YawDifference(point) * eng::kDegToRad) * load->mRotation;
  if (!load->IsPlaceFreeOfUnits(at, rotation)) return false;
  std::vector<EGenericObject*> hits;
  LoadCollisions(*load, at, rotation, hits);
  // The crane itself blocks too; only movable physics objects are pushed aside.
  return std::all_of(hits.begin(), hits.end(), [](const EGenericObject* hit) { return IsMovablePhysicsObject(*hit); });
}
