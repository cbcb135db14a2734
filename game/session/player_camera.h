// The player's camera control: every frame the session moves the scene camera from the camera
// keys, the mouse at the screen edges, the wheel and the middle button, keeps its look-at point
// on the ground and inside the map boundary, and places the sound listener in front of it. The
// Game members live in player_camera.cpp; this header holds the input the control reads and the
// camera services other parts use (pitch for a distance, ray to the ground, boundary push).
//
// PlayerCameraInput is what the control asks of the devices and the HUD: by default the input
// manager's keyboard and mouse, the selection HUD's mouse position and GUI test and the main
// view's field of view. Tests install a fake. Main thread only.
#pragma once

#include "engine/math.h"

class Polygon;

class PlayerCameraInput {
 public:
  virtual ~PlayerCameraInput() = default;
  // W, A, S, D or an arrow key is physically held.
  virtual bool IsMoveKeyHeld() const;
  // The middle mouse button or an Alt key is held.
  virtual bool IsRotateButtonHeld() const;
  // The mouse's movement of this frame in pixels (scaled by the mouse speed).
  virtual void GetMouseMove(float& dx, float& dy) const;
  // The wheel of this frame (120 per notch, positive away from the player).
  virtual float GetWheel() const;
  // The mouse position in pixels; false without a mouse.
  virtual bool GetMousePosition(float& x, float& y) const;
  virtual void GetScreenSize(float& width, float& height) const;
  virtual bool IsLeftButtonHeld() const;
  // The mouse is over a GUI element.
  virtual bool IsMouseOverGui() const;
  // The tutorial overlay window is open.
  virtual bool IsTutorialOverlayOpen() const;
  // The main view's vertical field of view in degrees.
  virtual float GetFieldOfView() const;
};
// The installed input (null restores the default).
void SetPlayerCameraInput(PlayerCameraInput* input);
PlayerCameraInput& GetPlayerCameraInput();

namespace player_camera {
// The look-at point keeps this far inside every edge of the map boundary; the last part of each
// edge's shortfall is eased in (soft) instead of applied at once (hard).
inline constexpr float kBoundaryMargin = 1500.0f;
inline constexpr float kBoundarySoft = 200.0f;
// The look-at point follows the ground at most this fast (units per second).
inline constexpr float kGroundFollowSpeed = 800.0f;
// The edge scroll's target speed: this share of the look-at distance; a direction key's speed.
inline constexpr float kEdgeScrollShare = 0.3f;
inline constexpr float kKeyScrollSpeed = 3000.0f;
// The mouse is at an edge within this many pixels.
inline constexpr float kEdgePixels = 2.0f;
// The height change of one wheel unit.
inline constexpr float kWheelStep = 1.5f;
// The camera's offset from its look-at point stays between these angles from the vertical.
inline constexpr float kMinTiltDegrees = 1.0f;
inline constexpr float kMaxTiltDegrees = 85.0f;
inline constexpr float kResetTiltDegrees = 43.0f;
// The sound listener stands this far in front of the camera.
inline constexpr float kListenerAhead = 500.0f;
inline constexpr const char* kRotateCursor = "base:gui/icons/cursor/cur_rotate.dds";
}  // namespace player_camera

// The camera's default pitch in degrees for a look-at distance, with the vertical field of view
// fov: fov/2 + asin(sin(fov/2) * distance / 3000), the argument kept within -1 .. 1.
float PitchForDistance(float distance, float fovDegrees);
float PitchForDistance(float distance);
// The first ground hit along the ray (10000 units of dir), counting the walkable floors of
// objects; false for a ray that runs flat or hits nothing.
bool RayToGround(const eng::Vec3& origin, const eng::Vec3& dir, eng::Vec3& hit);
// The push that keeps the point kBoundaryMargin inside every edge of the polygon (x and y only):
// `hard` at once, `soft` to ease in (with `immediate` everything is hard). Nothing for fewer than
// three points.
void CameraBoundaryCorrection(const Polygon& boundary, const eng::Vec3& point, eng::Vec3& soft, eng::Vec3& hard,
                              bool immediate);
// The same against the scene's outer boundary.
void CameraBoundaryCorrection(const eng::Vec3& point, eng::Vec3& soft, eng::Vec3& hard, bool immediate);
