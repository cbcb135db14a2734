// The scene camera moved by script: a queue of moves to given poses within given times (camera
// points of the map or explicit poses, each with optional smooth start and stop), and flights
// along a smooth curve through a numbered series of camera points. UpdateCameraMoves plays a
// running flight, or else the queue, once per frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/console.h"
#include "baselib/utility.h"
#include "game/actors/curve.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"

namespace {

// Look targets lie this far along each camera's forward axis.
constexpr float kFlightTargetReach = 1000000.0f;
// A flight ends this far past the end of its path.
constexpr float kFlightOvershoot = 0.4f;
// A flight's speed grows by this much per second until it reaches the target speed.
constexpr float kFlightAcceleration = 100.0f;
// An ease of this fraction or less counts as none.
constexpr float kNoEase = 0.01f;

// The forward axis of the Euler angles (degrees).
eng::Vec3 ForwardOf(const eng::Vec4& angles) { return eng::EulerToMatrix(Xyz(angles)).Column(0); }

// The game camera's placement for a camera at the pose, at the distance taken from the ground
// (the session's answer; the pose itself without a session).
void PlaceLikeGameCamera(const eng::Vec4& position, const eng::Vec4& angles, eng::Vec4& outPosition,
                         eng::Vec4& outAngles) {
  const SceneGameSession& session = GetSceneGameSession();
  outPosition = position;
  outAngles = angles;
  if (session.Exists()) session.ComputeCameraPosition(position, angles, outPosition, outAngles, -1.0f, false);
  outPosition.w = 1.0f;
  outAngles.w = 1.0f;
}

// The fraction of a move spent easing: min(factor / duration, 0.5) when asked for, else 0. A
// duration of 0 or less (or not a number) plays no easing: such a move ends at once.
float EaseFraction(bool wanted, float factor, float duration) {
  if (!wanted || !(duration > 0.0f)) return 0.0f;
  return std::min(factor / duration, 0.5f);
}

// Per angle the correction that makes it turn the short way: -360 when the target lies more
// than half a turn above the start, +360 when more than half a turn below.
float ShortWayOffset(float from, float to) {
  const float d = to - from;
  if (d > 180.0f) return -360.0f;
  if (d < -180.0f) return 360.0f;
  return 0.0f;
}

// h(A, B): a vector along the segment of length 0.4 |B - A|, at most `limit`.
eng::Vec3 Handle(const eng::Vec3& a, const eng::Vec3& b, float limit) {
  const eng::Vec3 d = b - a;
  const float length = d.Length();
  return d * (std::min(0.4f * length, limit) / std::max(length, 0.01f));
}

eng::Vec3 Midpoint(const eng::Vec3& a, const eng::Vec3& b) { return (a + b) * 0.5f; }

void AppendCurve(ERouterPath& path, const eng::Vec3& from, const eng::Vec3& control, const eng::Vec3& to) {
  ECurve curve;
  curve.SetThreePoints(Point(from), Point(control), Point(to));
  path.AddCurveNode(Point(to), curve, 1);
}

// Appends the smooth curve through the points: straight halves towards each point, and a curve
// across every inner point that rounds the corner within the handles.
void AppendFlightCurve(ERouterPath& path, const std::vector<eng::Vec3>& q, float limit) {
  const size_t n = q.size();
  if (n == 0) return;
  if (n == 1) {
    path.AddNode(Point(q[0]), 0.0f, 0);
    return;
  }
  if (n == 2) {
    path.AddNode(Point(q[0]), VectorYawAngle(q[1] - q[0]), 0);
    AppendCurve(path, q[0], Midpoint(q[0], q[1]), q[1]);
    return;
  }
  // h[k] = h(Q[k-1], Q[k]) for k = 1 .. n-1.
  std::vector<eng::Vec3> h(n);
  for (size_t k = 1; k < n; ++k) h[k] = Handle(q[k - 1], q[k], limit);
  path.AddNode(Point(q[0]), VectorYawAngle(h[1]), 0);
  AppendCurve(path, q[0], Midpoint(q[0], q[1]), q[1] - h[1]);
  for (size_t k = 1; k + 1 < n; ++k) {
    AppendCurve(path, q[k] - h[k], q[k], q[k] + h[k + 1]);
    AppendCurve(path, q[k] + h[k + 1], Midpoint(q[k], q[k + 1]), q[k + 1] - h[k + 1]);
  }
  AppendCurve(path, q[n - 1] - h[n - 1], q[n - 1] - h[n - 1] * 0.5f, q[n - 1]);
}

}  // namespace

// --- The move queue -----------------------------------------------------------------------------

void EScene::AddCameraMove(const eng::Vec4& position, const eng::Vec4& angles, float duration, bool smoothStop,
                           bool smoothStart) {
  auto* move = new CameraPoint();
  move->mAngleOffsets = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  move->mOwnedByQueue = true;
  PlaceLikeGameCamera(position, angles, move->mPosition, move->mAngles);
  move->mDuration = duration;
  move->mEndEase = EaseFraction(smoothStop, 0.8f, duration);
  move->mStartEase = EaseFraction(smoothStart, 0.8f, duration);
  mCameraMoves.AddTail(move);
}

void EScene::PlayCameraPoint(const BLString& name, float duration, bool smoothStop, bool smoothStart) {
  const CameraPoint* point = FindCameraPoint(name.GetText());
  if (point == nullptr) {
    BLConsolePrintf("%s not found!", name.GetText());
    return;
  }
  // The queue plays its own copy, so the map's point keeps its stored pose (which the map file,
  // the savegame and the editor show) and may be removed while the move is queued.
  auto* move = new CameraPoint(*point);
  move->mOwnedByQueue = true;
  move->mDuration = duration;
  move->mEndEase = EaseFraction(smoothStop, 1.0f, duration);
  move->mStartEase = EaseFraction(smoothStart, 1.0f, duration);
  PlaceLikeGameCamera(point->mPosition, point->mAngles, move->mPosition, move->mAngles);
  mCameraMoves.AddTail(move);
}

void EScene::ClearCameraMoves() {
  for (auto* node = mCameraMoves.GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue->mOwnedByQueue) delete node->mValue;
  mCameraMoves.RemoveAll();
  mActiveCameraMove = nullptr;
}

void EScene::UpdateCameraMoveQueue() {
  if (mCamera == nullptr) return;
  if (mActiveCameraMove == nullptr) {
    mMoveTime = 0.0f;
    if (mCameraMoves.IsEmpty()) return;
    CameraPoint* move = mActiveCameraMove = mCameraMoves.GetHead()->mValue;
    const eng::Vec3 position = mCamera->GetPositionRef();
    const eng::Vec3 angles = mCamera->GetOrientation();
    mMoveStartPos = Point(position);
    mMoveStartAngles = Point(angles);
    move->mAngleOffsets = eng::Vec4{ShortWayOffset(angles.x, move->mAngles.x), ShortWayOffset(angles.y, move->mAngles.y),
                                    ShortWayOffset(angles.z, move->mAngles.z), 1.0f};
    // An ease of a hundredth or less is none: its phase would otherwise start the move slightly
    // behind its start.
    const float a = std::clamp(move->mStartEase, 0.0f, 0.5f);
    const float b = std::clamp(move->mEndEase, 0.0f, 0.5f);
    mMoveEaseIn = a > kNoEase ? a : 0.0f;
    mMoveEaseOut = b > kNoEase ? b : 0.0f;
    mMoveAccel = mMoveEaseIn > 0.0f ? 0.5f / mMoveEaseIn : 0.0f;
    mMoveDecel = mMoveEaseOut > 0.0f ? 0.5f / mMoveEaseOut : 0.0f;
    const float linear = 1.0f - mMoveEaseIn - mMoveEaseOut;
    if (linear > 1e-6f) {
      mMoveCruise = (1.0f - mMoveEaseIn * mMoveEaseIn * mMoveAccel - mMoveEaseOut * mMoveEaseOut * mMoveDecel) / linear;
    } else {
      // No linear phase (both eases at one half): the two phases meet halfway only at twice the
      // factors; at the plain ones the camera would jump from a quarter to three quarters.
      mMoveCruise = 0.0f;
      mMoveAccel *= 2.0f;
      mMoveDecel *= 2.0f;
    }
  }

  const SceneGameSession& session = GetSceneGameSession();
  const float speed = session.Exists() ? session.GetGameSpeedFactor() : 1.0f;
  const float dt = GetSceneApplication().GetFrameTime() * speed;
  if (!(dt > 0.0f) || (session.Exists() && session.IsPaused())) return;

  CameraPoint* move = mActiveCameraMove;
  bool finished = false;
  float t = 1.0f;
  mMoveTime += dt;
  if (!(move->mDuration > 0.0f)) {
    // A move of no length ends at its target at once.
    mMoveTime = 0.0f;
    finished = true;
  } else {
    if (mMoveTime > move->mDuration) {
      mMoveTime = move->mDuration;
      finished = true;
    }
    t = mMoveTime / move->mDuration;
  }

  const float a = mMoveEaseIn, b = mMoveEaseOut;
  float s = 1.0f;
  if (t < a && mMoveAccel > 0.0f) s = t * t * mMoveAccel;
  else if (t < 1.0f - b) s = (t - a) * mMoveCruise + a * a * mMoveAccel;
  else if (mMoveDecel > 0.0f) s = 1.0f - (1.0f - t) * (1.0f - t) * mMoveDecel;

  const eng::Vec3 from = Xyz(mMoveStartPos), fromAngles = Xyz(mMoveStartAngles);
  const eng::Vec3 toAngles = Xyz(move->mAngles) + Xyz(move->mAngleOffsets);
  mCamera->SetPosition(from + (Xyz(move->mPosition) - from) * s);
  mCamera->SetOrientation(fromAngles + (toAngles - fromAngles) * s);
  if (!finished) return;

  mCameraMoves.RemoveNode(mCameraMoves.Find(move));
  if (move->mOwnedByQueue) delete move;
  mActiveCameraMove = nullptr;
  if (EMission* mission = RunningMission()) mission->OnCameraMoveFinished();
}

// --- Flights ------------------------------------------------------------------------------------

void EScene::StartCameraFlight(const char* baseName, float speed, float startSpeed) {
  if (mCamera == nullptr) return;
  mFlightDistance = 0.0f;
  mFlightTargetDistance = 0.0f;
  mFlightSpeed = startSpeed;
  mFlightTargetSpeed = speed;

  // From the camera where it stands, looking far along its view.
  std::vector<eng::Vec3> positions{mCamera->GetPositionRef()};
  std::vector<eng::Vec3> targets{mCamera->GetPositionRef() + mCamera->GetRotationMatrix().Column(0) * kFlightTargetReach};
  const char* base = baseName != nullptr ? baseName : "";
  const CameraPoint* last = nullptr;
  for (int i = 0; i <= kLastFlightPoint; ++i) {
    const CameraPoint* point = FindCameraPoint(BLString::FromFormat("%s%d", base, i).GetText());
    if (point == nullptr && i == 0) {
      // Numbered from 1 (as the missions' "cutscene1", "cutscene2" ...), or one point named
      // after the base alone.
      if (FindCameraPoint(BLString::FromFormat("%s%d", base, 1).GetText()) != nullptr) continue;
      point = FindCameraPoint(base);
      if (point == nullptr) break;
      positions.push_back(Xyz(point->mPosition));
      targets.push_back(Xyz(point->mPosition) + ForwardOf(point->mAngles) * kFlightTargetReach);
      last = point;
      break;
    }
    if (point == nullptr) break;
    positions.push_back(Xyz(point->mPosition));
    targets.push_back(Xyz(point->mPosition) + ForwardOf(point->mAngles) * kFlightTargetReach);
    last = point;
  }
  // The flight ends where the game camera would stand for the last point, looking as it would.
  if (last != nullptr) {
    eng::Vec4 placed, placedAngles;
    PlaceLikeGameCamera(last->mPosition, last->mAngles, placed, placedAngles);
    positions.back() = Xyz(placed);
    targets.back() = Xyz(last->mPosition) + ForwardOf(placedAngles) * kFlightTargetReach;
  }

  // A flight started while another runs goes on along the running paths.
  if (mFlightPath.GetType() == ERouterPath::kEmpty) mFlightPath.SetType(ERouterPath::kCurve);
  if (mFlightTargetPath.GetType() == ERouterPath::kEmpty) mFlightTargetPath.SetType(ERouterPath::kCurve);
  AppendFlightCurve(mFlightPath, positions, mFlightHandleLimit);
  AppendFlightCurve(mFlightTargetPath, targets, mFlightHandleLimit);
  const float length = mFlightPath.GetLength();
  mFlightRatio = length > 0.0f ? mFlightTargetPath.GetLength() / length : 0.0f;
}

void EScene::UpdateCameraFlight() {
  const float dt = GetSceneApplication().GetFrameTime();
  if (mFlightSpeed < mFlightTargetSpeed) mFlightSpeed += dt * kFlightAcceleration;
  else mFlightSpeed = mFlightTargetSpeed;
  mFlightDistance += dt * mFlightSpeed;
  mFlightTargetDistance += dt * mFlightSpeed * mFlightRatio;

  const eng::Vec3 position = Xyz(mFlightPath.GetPositionAt(mFlightDistance));
  mCamera->SetPosition(position);
  EMission* mission = RunningMission();
  if (mission != nullptr && mission->LooksAlongCameraPath()) {
    // The camera points' own angles (the directions of the far look targets), turned the short
    // way from one node to the next.
    const int32_t count = mFlightTargetPath.GetNodeCount();
    const auto anglesOf = [this](int32_t k) { return VectorToEuler(Xyz(mFlightTargetPath.GetNode(k).position)); };
    if (count >= 2 && mFlightTargetDistance < mFlightTargetPath.GetLength()) {
      const int32_t k = mFlightTargetPath.GetSegmentIndex(mFlightTargetDistance);
      const float d0 = mFlightTargetPath.GetNode(k - 1).distance, d1 = mFlightTargetPath.GetNode(k).distance;
      const float f = d1 - d0 > 0.01f ? (mFlightTargetDistance - d0) / (d1 - d0) : 0.0f;
      mCamera->SetOrientation(LerpEulerAngles(anglesOf(k - 1), anglesOf(k), f));
    } else {
      mCamera->SetOrientation(anglesOf(count - 1));
    }
  } else {
    const eng::Vec3 target = Xyz(mFlightTargetPath.GetPositionAt(mFlightTargetDistance));
    mCamera->SetRotationMatrix(eng::LookAtRotation(target - position));
  }
  if (mission != nullptr) mission->OnCameraUpdate(mCamera);

  if (mFlightDistance - mFlightPath.GetLength() > kFlightOvershoot) {
    mFlightPath.Clear();
    mFlightPath.SetType(ERouterPath::kCurve);
    mFlightTargetPath.Clear();
    mFlightTargetPath.SetType(ERouterPath::kCurve);
    // The hook may have ended the flight's mission: ask the session again.
    if (EMission* running = RunningMission()) running->OnCameraMoveFinished();
  }
}

void EScene::UpdateCameraMoves() {
  if (mCamera == nullptr) return;
  if (IsCameraFlightRunning()) UpdateCameraFlight();
  else UpdateCameraMoveQueue();
}
