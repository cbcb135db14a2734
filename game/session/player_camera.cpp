// The player's camera control (Game::UpdateCameraAndMouse and its services): keyboard and mouse
// scrolling, rotation, zoom, ground following, the zoom limits and the map boundary, the camera
// placement scripted moves ask for, and the sound listener.
#include "game/session/player_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/registry.h"
#include "baselib/cvar.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/session_cursor.h"
#include "game/session/session_cvars.h"
#include "game/session/session_selection.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

PlayerCameraInput gDefaultPlayerCameraInput;
PlayerCameraInput* gPlayerCameraInput = nullptr;

const KeyboardDevice* CameraKeyboard() {
  const InputManager* input = InputManager::Get();
  return input != nullptr ? input->GetKeyboard() : nullptr;
}

const MouseDevice* CameraMouse() {
  const InputManager* input = InputManager::Get();
  return input != nullptr ? input->GetMouse() : nullptr;
}

bool CameraKeyDown(const KeyboardDevice& keyboard, int code) { return keyboard.IsKeyDown(code) != 0; }

float CameraLength(const eng::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The rotation that looks along `forward` with the vertical as up, as Euler angles (degrees).
eng::Vec3 CameraLookAngles(const eng::Vec3& forward) {
  const float horizontal = std::sqrt(forward.x * forward.x + forward.y * forward.y);
  const float yaw = std::atan2(forward.y, forward.x) * eng::kRadToDeg;
  const float pitch = std::atan2(-forward.z, horizontal) * eng::kRadToDeg;
  return {yaw, pitch, 0.0f};
}

// v turned by `angle` radians about the unit axis (Rodrigues).
eng::Vec3 CameraRotateAbout(const eng::Vec3& v, const eng::Vec3& axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  const eng::Vec3 cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
  return {v.x * c + cross.x * s + axis.x * d * (1.0f - c), v.y * c + cross.y * s + axis.y * d * (1.0f - c),
          v.z * c + cross.z * s + axis.z * d * (1.0f - c)};
}

float CameraTopGround(EScene& scene, const eng::Vec3& at) { return scene.mGrid.GetTopGroundHeight(at); }

float CameraMinDistance() { return static_cast<float>(zq_mincamz.GetInt()); }
float CameraMaxDistance() { return static_cast<float>(zq_maxcamz.GetInt()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input

bool PlayerCameraInput::IsMoveKeyHeld() const {
  const KeyboardDevice* keyboard = CameraKeyboard();
  if (keyboard == nullptr) return false;
  // The keys by name, looked up once.
  static const std::vector<int> kCodes = [] {
    std::vector<int> codes;
    for (const KeyboardKey& key : GetKeyboardKeys())
      for (const char* name : {"W", "A", "S", "D", "Up", "Down", "Left", "Right"})
        if (std::strcmp(key.name, name) == 0) codes.push_back(key.code);
    return codes;
  }();
  for (int code : kCodes)
    if (CameraKeyDown(*keyboard, code)) return true;
  return false;
}

bool PlayerCameraInput::IsRotateButtonHeld() const {
  const MouseDevice* mouse = CameraMouse();
  const KeyboardDevice* keyboard = CameraKeyboard();
  const bool middle = mouse != nullptr && mouse->IsButtonDown(2);
  const bool alt = keyboard != nullptr && (CameraKeyDown(*keyboard, kKeyLAlt) || CameraKeyDown(*keyboard, kKeyRAlt));
  return middle || alt;
}

void PlayerCameraInput::GetMouseMove(float& dx, float& dy) const {
  const MouseDevice* mouse = CameraMouse();
  dx = mouse != nullptr ? static_cast<float>(mouse->GetLastMoveX()) : 0.0f;
  dy = mouse != nullptr ? static_cast<float>(mouse->GetLastMoveY()) : 0.0f;
}

float PlayerCameraInput::GetWheel() const {
  const MouseDevice* mouse = CameraMouse();
  return mouse != nullptr ? static_cast<float>(mouse->GetWheelStep()) : 0.0f;
}

bool PlayerCameraInput::GetMousePosition(float& x, float& y) const {
  // A pointer the window has not seen yet stands at (0, 0), the top-left corner: no position.
  const MouseDevice* mouse = CameraMouse();
  if (mouse != nullptr && !mouse->IsCursorKnown()) return false;
  return GetSelectionHud().GetCursorPosition(x, y);
}
void PlayerCameraInput::GetScreenSize(float& width, float& height) const {
  GetSelectionHud().GetScreenSize(width, height);
}
bool PlayerCameraInput::IsLeftButtonHeld() const { return GetSelectionHud().IsLeftButtonHeld(); }
bool PlayerCameraInput::IsMouseOverGui() const { return GetSelectionHud().IsMouseOverGui(); }
bool PlayerCameraInput::IsTutorialOverlayOpen() const { return GetSelectionHud().IsTutorialOverlayOpen(); }

float PlayerCameraInput::GetFieldOfView() const {
  SceneMainView view;
  return GetSceneApplication().GetMainView(view) ? view.fovY : 60.0f;
}

void SetPlayerCameraInput(PlayerCameraInput* input) { gPlayerCameraInput = input; }
PlayerCameraInput& GetPlayerCameraInput() {
  return gPlayerCameraInput != nullptr ? *gPlayerCameraInput : gDefaultPlayerCameraInput;
}

// ---------------------------------------------------------------------------------------------
// Camera services

float PitchForDistance(float distance, float fovDegrees) {
  const float half = 0.5f * fovDegrees * eng::kDegToRad;
  // The free camera's distance may be negative; asin takes only -1 .. 1.
  const float argument = std::clamp(std::sin(half) * distance / 3000.0f, -1.0f, 1.0f);
  return (half + std::asin(argument)) * eng::kRadToDeg;
}

float PitchForDistance(float distance) { return PitchForDistance(distance, GetPlayerCameraInput().GetFieldOfView()); }

bool RayToGround(const eng::Vec3& origin, const eng::Vec3& dir, eng::Vec3& hit) {
  if (std::fabs(dir.z) <= 0.0001f) return false;
  const eng::Vec3 end = origin + dir * 10000.0f;
  eng::Vec3 point;
  if (!GetSceneWorld().TraceLine(origin, end, point)) return false;
  if (EScene* scene = EScene::Get()) {
    // A walkable floor of an object (a bridge deck, a platform) over the traced hit: the ray
    // meets the floor's height plane first, so that point is the higher hit.
    const float floor = scene->mGrid.GetFloors().GetFloorHeightBelow(eng::Vec3{point.x, point.y, origin.z});
    if (floor != FloorGrid::kNoFloor && floor > point.z) {
      const eng::Vec3 onFloor = origin + dir * ((floor - origin.z) / dir.z);
      if (onFloor.z > point.z) point = onFloor;
    }
    // The top ground height (terrain and virtual floors) above the hit moves it back along the
    // ray to that height.
    const float top = CameraTopGround(*scene, point);
    if (top > point.z) point = point + dir * ((top - point.z) / dir.z);
  }
  hit = point;
  return true;
}

void CameraBoundaryCorrection(const Polygon& boundary, const eng::Vec3& point, eng::Vec3& soft, eng::Vec3& hard,
                              bool immediate) {
  soft = hard = eng::Vec3{0.0f, 0.0f, 0.0f};
  const int count = boundary.GetPointCount();
  if (count < 3) return;
  const bool ccw = boundary.IsCounterClockwise();
  eng::Vec3 p = point;
  for (int i = 0; i < count; ++i) {
    const PolygonPoint* a = boundary.GetPoint(i);
    const PolygonPoint* b = boundary.GetPoint((i + 1) % count);
    if (a == nullptr || b == nullptr) continue;
    const float ex = b->x - a->x;
    const float ey = b->y - a->y;
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length <= 0.0f) continue;
    // The unit normal out of the polygon.
    const float nx = (ccw ? ey : -ey) / length;
    const float ny = (ccw ? -ex : ex) / length;
    float v = (p.x - a->x) * nx + (p.y - a->y) * ny + player_camera::kBoundaryMargin;
    if (v <= 0.0f) continue;
    if (immediate) {
      hard.x -= nx * v;
      hard.y -= ny * v;
      continue;
    }
    if (v > player_camera::kBoundarySoft) {
      const float push = v - player_camera::kBoundarySoft;
      hard.x -= nx * push;
      hard.y -= ny * push;
      // Later edges see the moved point.
      p.x -= nx * push;
      p.y -= ny * push;
      v = player_camera::kBoundarySoft;
    }
    soft.x -= nx * v;
    soft.y -= ny * v;
  }
}

void CameraBoundaryCorrection(const eng::Vec3& point, eng::Vec3& soft, eng::Vec3& hard, bool immediate) {
  soft = hard = eng::Vec3{0.0f, 0.0f, 0.0f};
  if (const EScene* scene = EScene::Get()) CameraBoundaryCorrection(scene->mMapOuterBoundaries, point, soft, hard, immediate);
}

// ---------------------------------------------------------------------------------------------
// The frame's camera control

void Game::UpdateCameraAndMouse(float dt, bool immediate) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return;
  ESceneCamera& camera = *scene->mCamera;
  PlayerCameraInput& input = GetPlayerCameraInput();
  CameraKeyState& keys = GetKeyActionState().camera;
  // A pause made with the pause window at difficulty 0 leaves the camera free.
  const bool scenePaused = scene->IsPaused() && !mPauseCameraFree;
  const bool mayScroll = GetCameraPermission(0);
  const bool mayZoom = GetCameraPermission(1);
  const bool mayRotate = GetCameraPermission(2);
  float f = 0.0f;
  float s = 0.0f;
  if (!immediate) {
    // 1. No movement key physically held: the key state starts again (a release missed while
    // the window had no focus cannot keep the camera moving).
    if (!input.IsMoveKeyHeld()) {
      keys.scrollForward = keys.scrollSideways = keys.zoomSpeed = 0.0f;
      keys.directionBits = 0;
    }
    // 2.
    const bool free = !mInputBlocked || mPauseCameraFree;
    const float rotation = free && mayRotate ? keys.rotationSpeed : 0.0f;
    const float zoom = free && mayZoom ? keys.zoomSpeed : 0.0f;
    const float forward = free && mayScroll ? keys.scrollForward : 0.0f;
    const float sideways = free && mayScroll ? keys.scrollSideways : 0.0f;
    // 3.
    const KeyActionState& held = GetKeyActionState();
    if (!mPaused && (held.jumpToSquadHeld || held.jumpToIdleSquadHeld)) {
      if (held.jumpToSquadHeld)
        JumpToNextUnit(mLastJumpUnit);
      else
        JumpToNextIdleUnit(mLastJumpUnit);
    } else if (mPauseCameraFree || !scenePaused) {
      if (std::fabs(rotation) > 0.01f) RotateCamera(dt * rotation, 0.0f);
      if (std::sqrt(forward * forward + sideways * sideways + zoom * zoom) > 0.01f)
        ZoomCamera(dt * forward, dt * sideways, dt * zoom);
    }
    // 4. The mouse (a pause stops it, except the pause window's at difficulty 0).
    if (!mPaused || zq_difficulty.GetInt() == 0) {
      mEdgeScrollFlags = 0;
      float mx = 0.0f;
      float my = 0.0f;
      const bool hasMouse = input.GetMousePosition(mx, my);
      if (input.IsRotateButtonHeld() && !scenePaused && mayRotate) {
        if (!mMouseRotating) {
          GetSessionCursorHud().SetImage(player_camera::kRotateCursor, 0, 0, 0, -1);
          mMouseRotating = true;
        } else {
          float dx = 0.0f;
          float dy = 0.0f;
          input.GetMouseMove(dx, dy);
          RotateCamera(3.0f * dx, zq_freecamera.GetBool() ? 3.0f * dy : 0.0f);
        }
      } else {
        if (mMouseRotating) GetSessionCursorHud().SetMode(0, -1);
        mMouseRotating = false;
        if (input.IsLeftButtonHeld() && mRectSelecting && mSelectionEnabled && !input.IsTutorialOverlayOpen())
          UpdateRectangleDrag();
        // A window without a known pointer has no edge; the direction keys still scroll.
        if (!scenePaused && mayScroll) {
          float width = 0.0f;
          float height = 0.0f;
          input.GetScreenSize(width, height);
          const float edge = player_camera::kEdgeScrollShare * camera.GetLookAtDistance();
          const uint32_t bits = keys.directionBits;
          const float key = player_camera::kKeyScrollSpeed;
          const bool left = hasMouse && mx < player_camera::kEdgePixels;
          const bool right = hasMouse && mx >= width - player_camera::kEdgePixels;
          const bool top = hasMouse && my < player_camera::kEdgePixels;
          const bool bottom = hasMouse && my >= height - player_camera::kEdgePixels;
          if (left || (bits & CameraKeyState::kLeft) != 0) {
            s = bits == 0 ? edge : key;
            if (bits == 0) mEdgeScrollFlags |= 0x2;
          } else if (right || (bits & CameraKeyState::kRight) != 0) {
            s = bits == 0 ? -edge : -key;
            if (bits == 0) mEdgeScrollFlags |= 0x1;
          }
          if (top || (bits & CameraKeyState::kForward) != 0) {
            f = bits == 0 ? edge : key;
            if (bits == 0) mEdgeScrollFlags |= 0x4;
          } else if (bottom || (bits & CameraKeyState::kBack) != 0) {
            f = bits == 0 ? -edge : -key;
            if (bits == 0) mEdgeScrollFlags |= 0x8;
          }
        }
      }
    }
  }
  // 5. The follow-up, unless a cut-scene or a flight drives the camera.
  const GameCamera* cutScene = mMission != nullptr ? mMission->GetCameraController() : nullptr;
  if ((cutScene != nullptr && cutScene->IsActive()) || scene->IsCameraFlightRunning()) {
    mCameraVelocity = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  // 5.1 A camera placed from outside (the map's start view, a jump, a script) has a look-at
  // distance that need not reach the ground: the ground hit along its forward axis becomes its
  // look-at point, so that the follow-up below keeps what lies in the middle of the view there.
  if (camera.ConsumeChanged()) {
    const eng::Vec3 from = camera.GetPositionRef();
    eng::Vec3 hit;
    if (RayToGround(from, camera.GetRotationMatrix().Column(0), hit)) {
      camera.SetLookAtDistance(CameraLength(hit - from));
      camera.SetLookAtPoint(hit);
    }
  }
  const float wheel = immediate ? 0.0f : input.GetWheel();
  // 5.2 Smoothing (the first second of a game keeps the camera still).
  const bool moving = f != 0.0f || s != 0.0f || mCameraVelocity.x != 0.0f || mCameraVelocity.y != 0.0f ||
                      mCameraVelocity.z != 0.0f || wheel != 0.0f;
  // The first second of play keeps the camera still. The camera counts its own time: a map
  // shown without a running game, or a game that has not ticked yet, has no game clock.
  mCameraControlTime += dt;
  if (std::max(mClock.gameTime, mCameraControlTime) > 1.0f && moving) {
    const float k = 1.0f - std::pow(0.5f, 10.0f * dt);
    mCameraVelocity.x = mCameraVelocity.x * (1.0f - k) + f * k;
    mCameraVelocity.y = mCameraVelocity.y * (1.0f - k) + s * k;
    mCameraVelocity.z = mCameraVelocity.z * (1.0f - k);
    eng::Vec3 step{dt * mCameraVelocity.x, dt * mCameraVelocity.y, dt * mCameraVelocity.z};
    if (!scenePaused && mayZoom && !input.IsMouseOverGui()) step.z -= player_camera::kWheelStep * wheel;
    ZoomCamera(step.x, step.y, step.z);
    const float speed = std::sqrt(mCameraVelocity.x * mCameraVelocity.x + mCameraVelocity.y * mCameraVelocity.y +
                                  mCameraVelocity.z * mCameraVelocity.z);
    if (speed <= 0.001f) mCameraVelocity = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  }
  // 5.3 Ground following.
  const eng::Vec4 at = camera.GetLookAtPoint();
  eng::Vec3 look{at.x, at.y, at.z};
  const float ground = CameraTopGround(*scene, look);
  if (immediate) {
    look.z = ground;
  } else if (std::fabs(look.z - ground) > 0.01f) {
    const float most = player_camera::kGroundFollowSpeed * dt;
    look.z += std::clamp(ground - look.z, -most, most);
  }
  // 5.4 The zoom limits and the pitch that goes with the distance.
  if (!zq_freecamera.GetBool()) {
    camera.SetLookAtDistance(std::clamp(camera.GetLookAtDistance(), CameraMinDistance(), CameraMaxDistance()));
    camera.SetOrientation(camera.GetOrientation().x, PitchForDistance(camera.GetLookAtDistance()), 0.0f);
  }
  // 5.5
  camera.SetLookAtPoint(look);
  // 5.6 The map boundary.
  if (scene->mBoundaryEnabled && !s_debug.GetBool() && !zq_freecamera.GetBool() &&
      scene->mMapOuterBoundaries.GetPointCount() > 0) {
    eng::Vec3 soft;
    eng::Vec3 hard;
    const eng::Vec4 point = camera.GetLookAtPoint();
    CameraBoundaryCorrection(scene->mMapOuterBoundaries, eng::Vec3{point.x, point.y, point.z}, soft, hard, immediate);
    if (CameraLength(soft) + CameraLength(hard) > 0.1f) {
      eng::Vec3 position = camera.GetPositionRef() + hard;
      const float k = 1.0f - std::exp(-20.0f * dt);
      soft = soft * k;
      if (CameraLength(soft) > CameraLength(hard)) position = position + soft;
      camera.SetPosition(position);
      if (mEdgeScrollFlags != 0) mEdgeScrollFlags |= 0x80;
    }
  }
}

void Game::RotateCamera(float yawPixels, float pitchPixels) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return;
  ESceneCamera& camera = *scene->mCamera;
  float width = 0.0f;
  float height = 0.0f;
  GetPlayerCameraInput().GetScreenSize(width, height);
  if (width <= 0.0f || height <= 0.0f) return;
  const eng::Vec4 at = camera.GetLookAtPoint();
  const eng::Vec3 look{at.x, at.y, at.z};
  eng::Vec3 offset = camera.GetPositionRef() - look;
  const float yaw = yawPixels * 2.0f / width;
  const float pitch = pitchPixels * 2.0f / height;
  if (std::fabs(yaw) > 0.001f) offset = CameraRotateAbout(offset, eng::Vec3{0.0f, 0.0f, 1.0f}, yaw);
  const float length = CameraLength(offset);
  if (length <= 0.0f) return;
  const float tilt = std::acos(std::clamp(offset.z / length, -1.0f, 1.0f));
  // The horizontal axis across the offset, turned so that a positive angle tips the offset away
  // from the vertical (the tilt grows by the angle).
  eng::Vec3 axis{-offset.y, offset.x, 0.0f};
  const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y);
  const float lowest = player_camera::kMinTiltDegrees * eng::kDegToRad;
  const float highest = player_camera::kMaxTiltDegrees * eng::kDegToRad;
  if (axisLength > 0.0f) {
    axis = axis * (1.0f / axisLength);
    if (tilt + pitch > lowest && tilt + pitch < highest && std::fabs(pitch) > 0.001f) {
      offset = CameraRotateAbout(offset, axis, pitch);
    } else if (!(tilt > lowest && tilt < highest)) {
      offset = CameraRotateAbout(offset, axis, player_camera::kResetTiltDegrees * eng::kDegToRad - tilt);
    }
  }
  camera.SetOrientation(CameraLookAngles(offset * -1.0f));
  camera.SetPosition(look + offset);
}

void Game::ComputeCameraPosition(const eng::Vec4& position, const eng::Vec4& angles, eng::Vec4& outPosition,
                                 eng::Vec4& outAngles, float distance, bool clamp) const {
  EScene* scene = EScene::Get();
  outPosition = position;
  outAngles = angles;
  if (scene == nullptr) return;
  const eng::Vec3 from{position.x, position.y, position.z};
  const eng::Mat3 rotation = eng::EulerToMatrix(eng::Vec3{angles.x, angles.y, angles.z});
  const eng::Vec3 forward = rotation.Column(0);
  eng::Vec3 out = from;
  float d = distance;
  if (d < 0.0f) {
    eng::Vec3 hit;
    if (RayToGround(from, forward, hit)) {
      const float raw = CameraLength(hit - from);
      d = std::clamp(raw, CameraMinDistance(), CameraMaxDistance());
      if (d != raw) out = out + forward * (raw - d);
    } else {
      const eng::Vec3 ahead = from + rotation * eng::Vec3{4500.0f, 0.0f, 0.0f};
      const float ground = CameraTopGround(*scene, eng::Vec3{ahead.x, ahead.y, 32000.0f});
      const float sine = std::sin(angles.y * eng::kDegToRad);
      // A camera that looks (almost) level never meets the ground: the distance comes from the
      // limits instead of a division by a vanishing sine.
      if (std::fabs(angles.y) < 1.0f || std::fabs(sine) < 1e-4f)
        d = CameraMaxDistance();
      else
        d = (from.z - ground) / sine;
    }
  }
  const float pitch = PitchForDistance(d);
  const eng::Vec3 turned = eng::EulerToMatrix(eng::Vec3{angles.x, pitch, angles.z}).Column(0);
  out = out + forward * d - turned * d;
  outAngles = eng::Vec4{angles.x, pitch, 0.0f, angles.w};
  const eng::Vec3 finalForward = eng::EulerToMatrix(eng::Vec3{angles.x, pitch, 0.0f}).Column(0);
  eng::Vec3 target = out + finalForward * d;
  target.z = CameraTopGround(*scene, target);
  out = target - finalForward * d;
  if (clamp) {
    eng::Vec3 soft;
    eng::Vec3 hard;
    CameraBoundaryCorrection(scene->mMapOuterBoundaries, target, soft, hard, true);
    out = out + hard;
  }
  outPosition = eng::Vec4{out.x, out.y, out.z, position.w};
}

void Game::UpdateSoundListener() {
  EScene* scene = EScene::Get();
  ASoundRegistry* sounds = ASoundRegistry::Get();
  if (scene == nullptr || scene->mCamera == nullptr || sounds == nullptr) return;
  const eng::Mat3& rotation = scene->mCamera->GetRotationMatrix();
  const eng::Vec3 forward = rotation.Column(0);
  sounds->SetListener(scene->mCamera->GetPositionRef() + forward * player_camera::kListenerAhead, forward,
                      rotation.Column(2), false);
}
