#include "game/actions/follow_actions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "baselib/geometry.h"
#include "baselib/utility.h"
#include "game/actions/action_cvars.h"
#include "game/actions/find_path.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

float FollowHorizontal(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The signed turn from `from` to `to` (radians), the short way round: -π to π.
float ShortTurn(float from, float to) {
  float turn = std::fmod(to - from, 2.0f * eng::kPi);
  if (turn > eng::kPi) turn -= 2.0f * eng::kPi;
  if (turn < -eng::kPi) turn += 2.0f * eng::kPi;
  return turn;
}

eng::Mat3 Attitude(float yaw, float pitchDegrees) {
  return eng::EulerToMatrix({yaw * eng::kRadToDeg, pitchDegrees, 0.0f});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionFollow

bool EActionFollow::SetOwner(EGenericObject* owner) {
  EAction::SetOwner(owner);
  return owner != nullptr && owner->GetKind() == AK_PERSON;
}

EActionResult EActionFollow::Update() {
  EGenericObject* owner = mOwner;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (owner == nullptr || grid == nullptr) return AR_RUNNING;
  if (!grid->FindObjectsNearObject(owner, kGatherRadius, AK_PERSON)) return AR_RUNNING;
  // The pushes below may query the grid again: walk a copy while the list is marked busy.
  grid->mResultsInUse = true;
  const std::vector<Actor*> found = grid->GetResults();
  for (Actor* actor : found) {
    auto* person = dynamic_cast<EPerson*>(actor);
    if (person == nullptr || person == owner) continue;
    if (person->GetRoleType() != PRT_CIVILIAN || person->mFollowLeaderId == owner->mID) continue;
    person->SetFollowLeader(owner->mID);
    person->PushAction<EActionFindPath>(APM_NEXT, owner, kFollowApproachMode);
  }
  grid->mResultsInUse = false;
  return AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// EActionHeliFollow

bool EActionHeliFollow::Init(EGenericObject* owner, EGenericObject* object) {
  EAction::SetOwner(owner);
  if (object == nullptr || owner == nullptr || owner->GetKind() != AK_VEHICLE) return false;
  mFollowed = object->mID;
  mState = kStart;
  mBaseSpeed = mSpeedLimit = owner->GetSpeed();
  mTravelled = 0.0f;
  mHovering = false;
  mFruitlessPlans = 0;
  mFlownSincePlan = false;
  return true;
}

float EActionHeliFollow::GetMoveSpeed() const {
  if (mState == kCloseFollow) return mOwner != nullptr ? mOwner->mCurrentSpeed : 0.0f;
  return EActionFlyTo::GetMoveSpeed();
}

EActionInfo& EActionHeliFollow::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mFollowed);
  return out;
}

EActionResult EActionHeliFollow::Update() {
  EGenericObject* owner = mOwner;
  const EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(mFollowed) : nullptr;
  if (owner == nullptr || object == nullptr) return AR_FAILED;
  // The pursuit ends when the object is destroyed or hurt, and fails when it is out of reach.
  if (object->GetKind() == AK_VEHICLE && (object->IsSmokingVehicle() || object->IsWrecked())) return AR_FINISHED;
  if (object->GetKind() == AK_PERSON && object->GetInjuryState() > 0) return AR_FINISHED;
  if (!scene->IsActorInsideMapBoundary(object) || object->IsHidden() || EGenericObject::IsObjectHidden(*object))
    return AR_FAILED;
  EActionResult step = AR_RUNNING;
  switch (mState) {
    case kStart:
      owner->SetPlacement(0);
      BeginFollowing(*object);
      return AR_RUNNING;
    case kFlying: {
      if (zq_rf_debug.GetBool()) mRoute.DebugDraw(255, 0, 255, true, false, false, true, false);
      step = FlightStep();
      const float length = mRoute.GetLength();
      if (step == AR_RUNNING && mState == kFlying && mTravelled >= length) step = AR_FINISHED;
      break;
    }
    case kCloseFollow:
      CloseFollow(*object);
      return AR_RUNNING;
    case kGiveUp:
      LevelOut(true, true);
      return AR_FINISHED;
    default:
      step = EActionFlyTo::Update();
      break;
  }
  if (mState == kTakeOff || mState == kFlying) mFlownSincePlan = true;
  // A finished route or search plans the pursuit anew. Plans that never get the helicopter going
  // (the object cannot be reached) would otherwise repeat for ever, each failure climbing 300.
  if (step != AR_RUNNING) {
    mFruitlessPlans = mFlownSincePlan ? 0 : mFruitlessPlans + 1;
    mFlownSincePlan = false;
    mState = mFruitlessPlans >= kMaxFruitlessPlans ? kGiveUp : kStart;
  }
  return AR_RUNNING;
}

void EActionHeliFollow::BeginFollowing(EGenericObject& object) {
  EGenericObject* owner = mOwner;
  const auto* vehicle = dynamic_cast<const EVehicle*>(owner);
  const bool hasModule = vehicle != nullptr ? vehicle->GetFunction() != nullptr : owner->GetVehicleTypeId() != 0;
  if (!hasModule) {
    mState = kGiveUp;
    return;
  }
  if (FollowHorizontal(owner->mPosition, object.mPosition) > kKeepDistance || owner->IsHelicopterOnGround()) {
    mTarget = std::make_unique<EObjectTarget>(object, kTargetTolerance - object.GetRadius2D(), kTargetFactor);
    // A new helicopter search: neither a climb-out nor the free-terrain fall-back of the last plan
    // (a fall-back mark left over would turn the next far route into a climb).
    mClimbing = false;
    mFallBackSearch = false;
    StartSearch();
    return;
  }
  mState = kCloseFollow;
  mFlownSincePlan = true;
  owner->SetPhysicsMode(true);
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnHeliFollow(owner, &object);
}

void EActionHeliFollow::TurnOnTheSpot(const eng::Vec3& towards) {
  EGenericObject* owner = mOwner;
  const float wanted = NormalizeAngle180(std::atan2(towards.y, towards.x) * eng::kRadToDeg);
  const float current = eng::MatrixToEuler(owner->mRotation).x;
  const float turn = std::clamp(eng::AngleDifference(current, wanted), -kHoverTurnDegrees, kHoverTurnDegrees);
  eng::Mat3 rotation = eng::RotationZ(turn * eng::kDegToRad) * owner->mRotation;
  // Against drift over many small turns: each column back to unit length.
  for (int c = 0; c < 3; ++c) {
    const float length = std::sqrt(rotation.m[c] * rotation.m[c] + rotation.m[3 + c] * rotation.m[3 + c] +
                                   rotation.m[6 + c] * rotation.m[6 + c]);
    if (length <= 0.0f) continue;
    for (int r = 0; r < 3; ++r) rotation.m[r * 3 + c] /= length;
  }
  owner->SetRotation(rotation);
}

void EActionHeliFollow::CloseFollow(EGenericObject& object) {
  EGenericObject* owner = mOwner;
  const eng::Vec3 v = object.mPosition - owner->mPosition;
  // The direction is taken level, so that the distance held is horizontal at any height.
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  const eng::Vec3 n = length > 0.0f ? eng::Vec3{v.x / length, v.y / length, 0.0f} : eng::Vec3{0.0f, 0.0f, 0.0f};
  // 1. The keep point lies 1000 short of the object on the line to the helicopter.
  const eng::Vec3 offset{v.x - kKeepDistance * n.x, v.y - kKeepDistance * n.y, 0.0f};
  const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  if (d > kKeepDistance) {
    BeginFollowing(object);
    return;
  }
  if (d < 1.0f) {
    TurnOnTheSpot(v);
    return;
  }
  // 4. The speed: braking near the keep point, rising by at most 5 % of the base speed a tick.
  float speed = mSpeedLimit;
  if (!GetSceneGameSession().IsMultiplayerSession()) {
    float s = mSpeedLimit;
    if (d < kBrakeDistance) s *= d / kBrakeDistance * 0.8f + 0.2f;
    speed = std::min(s, owner->mCurrentSpeed + kRiseShare * mBaseSpeed);
  }
  const float step = std::min(TickLength() * speed * 50.0f, d);
  const eng::Vec3 direction = offset / d;
  eng::Vec3 position = owner->mPosition + direction * step;
  position.z = owner->mPosition.z;
  // 5. Heading towards the object, three look-ahead turns, pitch by the speed.
  const float yaw = MatrixYawAngle(owner->mRotation);
  const float turn = ShortTurn(yaw, std::atan2(v.y, v.x));
  const float pitch = mBaseSpeed > 0.0f ? speed / mBaseSpeed * kPitchDegrees : 0.0f;
  const float yaw1 = yaw + std::clamp(turn, -kTurnStep, kTurnStep);
  const float yaw2 = yaw + std::clamp(turn, -kLookTurnStep, kLookTurnStep);
  const float yaw3 = yaw + std::clamp(turn, -kAheadTurnStep, kAheadTurnStep);
  const eng::Mat3 rotation = Attitude(yaw1, pitch);
  eng::Vec3 ahead = owner->mPosition + direction * std::min(10.0f * step, d);
  ahead.z = owner->mPosition.z;
  const int32_t flags = CheckTraffic(ahead, Attitude(yaw3, pitch), true) | CheckTraffic(position, rotation, false);
  if (flags == 0) {
    if (mHovering) {
      mHovering = false;
      owner->SetPhysicsMode(true);
    }
    owner->SetHeightOffset(position.z);
    owner->MoveStep(position, rotation, false);
    owner->mCurrentSpeed = speed;
    owner->mSteering = NormalizeAngle180(2.0f * (yaw2 - yaw1) * eng::kRadToDeg);
    return;
  }
  // 7. Traffic in the way: hover, level out when already beside the object, else plan anew.
  mHovering = true;
  if (FollowHorizontal(owner->mPosition, object.mPosition) < 2.0f * owner->GetRadius2D()) {
    LevelOut(true, true);
    return;
  }
  BeginFollowing(object);
}

bool EActionHeliFollow::SerializeTo(BLArchive& archive) {
  if (!EActionFlyTo::SerializeTo(archive)) return false;
  archive.WriteInt32(mFollowed);
  return !archive.HasFailed();
}

bool EActionHeliFollow::SerializeFrom(BLArchive& archive) {
  if (!EActionFlyTo::SerializeFrom(archive)) return false;
  int32_t followed = -1;
  if (archive.ReadInt32(followed) == 0 || archive.HasFailed()) {
    archive.SetFailed();
    return false;
  }
  mFollowed = followed;
  return true;
}
