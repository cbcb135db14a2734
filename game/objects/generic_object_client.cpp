// The tick of a game object on a multiplayer client: the object drives along the route the host
// sent, or follows the last state the host sent (the shadow copy), and shows its progress bar.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/profiling.h"
#include "game/actors/screen_mask.h"
#include "game/objects/generic_object.h"
#include "game/objects/quaternion.h"
#include "game/objects/selection_highlight.h"
#include "game/routefinder/router_path.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
// Off-screen objects skip this many ticks and then move the skipped way at once.
constexpr int kSkippedTicks = 2;
// The front may run ahead of (or behind) the rear at most this far.
constexpr float kRouteSpread = 1000.0f;
// A route point this close in height keeps the object's own height.
constexpr float kRouteHeightTolerance = 2000.0f;
// Speeds are in units per 1/50 s.
constexpr float kSpeedScale = 50.0f;
// A received position farther than this is jumped to.
constexpr float kFollowJump = 500.0f;
constexpr float kStandingSpeed = 0.01f;
// The vehicle types whose height offset follows the route (they move on water and in the air).
constexpr int kRouteHeightTypes[] = {303, 411};

float ClientRotationDifference(const eng::Mat3& a, const eng::Mat3& b) {
  float sum = 0.0f;
  for (int i = 0; i < 9; ++i) sum += std::fabs(a.m[i] - b.m[i]);
  return sum;
}

}  // namespace

bool EGenericObject::ClientTick() {
  Update();
  SyncFromEntity();
  UpdateSelectionRing();
  // The carried person, the pulled object and the companion follow the object's pose of this tick.
  UpdateCarriedPerson(mPosition, mRotation);
  UpdatePulledObject(mPosition, mRotation);
  UpdateCompanion(mPosition, mRotation);
  UpdateSounds();
  DrawDebugBox();
  return false;
}

ERouterPath* EGenericObject::GetDrivenRoute() {
  if (mRoute != nullptr) return static_cast<ERouterPath*>(mRoute);
  return mNetRoute.get();
}

float EGenericObject::NextSpeedFactor(float factor, float rear, float front, float dt) {
  // The factor speeds the rear up while the front is ahead and eases back to 1.
  factor += (front - rear) * 0.002f * dt;
  factor += (1.0f - factor) * 0.5f * dt;
  return std::clamp(factor, 0.5f, 2.0f);
}

float EGenericObject::FoldDegrees(float degrees) {
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

void EGenericObject::Update() {
  if (IsFree()) {
    ERouterPath* route = GetDrivenRoute();
    if (mPhysicsMode && route != nullptr && route->GetNodeCount() > 0) {
      DriveRoute(*route);
    } else if (mPhysicsBodies) {
      FollowNetShadow();
    }
  }
  UpdateProgressBar();
}

void EGenericObject::DriveRoute(ERouterPath& route) {
  if (!IsInView(true) && mSkippedFrames < kSkippedTicks) {
    ++mSkippedFrames;
    return;
  }
  const float dt = GetSceneGameSession().GetTickLength() * static_cast<float>(mSkippedFrames + 1);
  mRouteRear = std::clamp(mRouteRear, mRouteFront - kRouteSpread, mRouteFront + kRouteSpread);
  mSpeedFactor = NextSpeedFactor(mSpeedFactor, mRouteRear, mRouteFront, dt);
  const float step = mCurrentSpeed * kSpeedScale * mSpeedFactor * dt;
  // Not past the end of the route the client knows: beyond it the route would only be guessed
  // on along its last segment, and the object would stop off the host's place.
  const float length = route.GetLength();
  mRouteRear = std::min(mRouteRear + step, length);
  mRouteFront = std::min(mRouteFront + step, length);

  eng::Vec4 point;
  float heading = 0.0f;
  route.GetPoseAt(mRouteRear, point, heading);
  eng::Vec3 position{point.x, point.y, point.z};
  if (std::fabs(point.z - mPosition.z) < kRouteHeightTolerance) position.z = mPosition.z;
  const eng::Mat3 rotation = eng::RotationZ(heading);
  if (mKind == AK_VEHICLE && std::find(std::begin(kRouteHeightTypes), std::end(kRouteHeightTypes),
                                       GetVehicleTypeId()) != std::end(kRouteHeightTypes))
    mHeightOffset = point.z;
  if (mSkippedFrames > 0) {
    SetTransformNoGrid(position, rotation);
  } else {
    MoveStep(position, rotation, true);
  }
  mSkippedFrames = 0;
  UpdateTracks({std::cos(heading), std::sin(heading), 0.0f, 1.0f}, {position.x, position.y, position.z, 1.0f});
  if (mKind == AK_VEHICLE) {
    const float ahead = route.GetDirectionAt(mRouteRear + step);
    mSteering = FoldDegrees(ahead * kRadiansToDegrees - heading * kRadiansToDegrees);
  }
  if (auto* shadow = dynamic_cast<EGenericObject*>(mNetShadow)) {
    shadow->mPosition = mPosition;
    shadow->mRotation = mRotation;
  }
}

void EGenericObject::FollowNetShadow() {
  const auto* shadow = dynamic_cast<const EGenericObject*>(mNetShadow);
  if (shadow == nullptr) return;
  const eng::Vec3 target = shadow->mPosition;
  const bool moved = target.x != mPosition.x || target.y != mPosition.y || target.z != mPosition.z;
  const bool turned = ClientRotationDifference(mRotation, shadow->mRotation) > 0.001f;
  if (!moved && !turned) return;
  eng::Vec3 position = mPosition;
  eng::Mat3 rotation = mRotation;
  if (moved) {
    const eng::Vec3 d = target - mPosition;
    const float distance = d.Length();
    const float step = mCurrentSpeed * kSpeedScale * GetSceneGameSession().GetTickLength();
    if (mCurrentSpeed < kStandingSpeed || step >= distance || distance > kFollowJump) {
      position = target;
      RecordFootprintPosition({target.x, target.y, target.z, 1.0f});
    } else {
      // Along the ground's direction; straight up or down when there is none.
      float along = std::sqrt(d.x * d.x + d.y * d.y);
      if (std::fabs(d.x) < 0.01f && std::fabs(d.y) < 0.01f) along = distance;
      const eng::Vec3 direction = d * (1.0f / along);
      position = mPosition + direction * step;
      UpdateTracks({direction.x, direction.y, direction.z, 1.0f}, {position.x, position.y, position.z, 1.0f});
    }
  }
  if (turned) {
    const float t = GetSceneGameSession().GetRotationSmoothing();
    const objquat::Quat q = objquat::Slerp(objquat::ToQuat(mRotation), objquat::ToQuat(shadow->mRotation), std::min(t, 1.0f));
    rotation = objquat::ToMatrix(q);  // normalised there
  }
  if (moved && mCurrentSpeed <= kStandingSpeed) {
    SetTransformNoGrid(position, rotation);
  } else {
    MoveStep(position, rotation, false);
  }
}

void EGenericObject::UpdateProgressBar() {
  auto hide = [this] {
    if (mProgressFill != nullptr) mProgressFill->Hide();
    if (mProgressBack != nullptr) mProgressBack->Hide();
  };
  if (mProgress < 0.0f) {
    hide();
    return;
  }
  if (mProgressFill == nullptr) {
    mProgressFill = new EScreenMask(false);
    mProgressFill->SetLayer(0);
    mProgressFill->SetMaskFlags(0x200000);
  }
  if (mProgressBack == nullptr) {
    mProgressBack = new EScreenMask(true);
    mProgressBack->SetLayer(1);
    mProgressBack->SetMaskFlags(0x200000);
  }
  float sx = 0.0f;
  float sy = 0.0f;
  const eng::Vec3 centre{mBoundsCentre.x, mBoundsCentre.y, mBoundsCentre.z};
  if (!GetHighlightView().ProjectToScreen(centre, sx, sy)) {
    hide();
    return;
  }
  const int x = static_cast<int>(sx);
  const int y = static_cast<int>(sy);
  mProgressBack->SetRect(x - 21, y - 5, x + 21, y + 5, 130, 130, 235, 255);
  mProgressFill->SetRect(x - 20, y - 4, x - 20 + static_cast<int>(40.0f * mProgress), y + 4, 0, 0, 220, 255);
  mProgressBack->Show();
  mProgressFill->Show();
}
