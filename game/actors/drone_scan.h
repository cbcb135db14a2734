// The fire drone's scan: while a drone scans, a radar disc lies on the ground under it, a bright
// sector sweeps around the disc once per `duration` (towards decreasing angles), and a thin
// triangle of light runs from the drone down to the sweep's leading edge; a looping scan sound
// plays at the drone while the disc shows.
//
// DroneScanSettings is the one record of tuning values from "mod:Specs/firedroneeffects.xml",
// read on first use. A file that cannot be read is reported once and not tried again until the
// next switch of modification (Reset), instead of on every call of every drone.
// DroneScanEffect is the disc, sweep and ray of one drone; the scene updates every effect in its
// list once per frame.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/color.h"
#include "engine/math.h"

class EGenericObject;

namespace eng {
class MeshBufferObject;
class Technique;
class VertexMeshBuffer;
}  // namespace eng

struct DroneScanSettings {
  static constexpr const char16_t* kFile = u"mod:Specs/firedroneeffects.xml";
  static constexpr float kUnitsPerMeter = 50.0f;

  float radius = 0.0f;
  float duration = 0.0f;
  eng::Color bgColor{255, 255, 255, 255};
  eng::Color scanColor{255, 255, 255, 255};
  eng::Color rayColor{255, 255, 255, 255};
  float angleBefore = 0.0f;
  float angleAfter = 0.0f;
  eng::Color coolColor{255, 255, 255, 255};
  eng::Color warnColor{255, 255, 255, 255};
  eng::Color burnColor{255, 255, 255, 255};
  float glowMin = 0.0f;
  float signWidth = 0.0f;
  float signHeight = 0.0f;
  std::array<eng::Color, 3> signColor{{{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
  float heatStep1 = 0.0f;
  float heatStep2 = 0.0f;
  std::array<float, 3> blinkDuration{};
  std::array<float, 3> blinkIntensity{};
  bool loaded = false;
  bool failed = false;  // the file could not be read; not tried again until Reset

  // The one record.
  static DroneScanSettings& Get();
  // Reads the file once; true when it has been read. After a failure (reported with a "?" line)
  // the defaults stay and false is answered without reading again.
  static bool Load();
  // Back to the defaults, unread (a switch of modification reads the file again).
  static void Reset();
};

// The scan radius in world units (the settings read first when they were not).
float GetDroneScanRadius();

// One vertex of the disc, the sweep, the ray and the signs: position relative to the object's
// place, texture coordinate, colour in the engine's byte order (red, green, blue, alpha); 24
// bytes.
struct DroneScanVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(DroneScanVertex) == 24, "drone scan vertices are 24 bytes");

class DroneScanEffect {
 public:
  static constexpr float kFadeSeconds = 0.4f;
  static constexpr int kRings = 4;
  static constexpr int kSectors = 24;
  static constexpr int kSweepVertices = kRings * kSectors * 6;  // 576
  static constexpr int kRenderOrder = 2048;
  static constexpr float kDiscLift = 5.0f;
  static constexpr const char* kTechnique = "dronescan";
  static constexpr const char16_t* kSound = u"mod:Audio/FX/vehicles/firedrone_scan.wav";

  // The effect of the drone with that actor identifier; hidden until placed.
  explicit DroneScanEffect(int32_t droneId);
  ~DroneScanEffect();
  DroneScanEffect(const DroneScanEffect&) = delete;
  DroneScanEffect& operator=(const DroneScanEffect&) = delete;

  // Lays the disc on the ground under the drone (once until Unplace); nothing when the drone is
  // gone.
  void Place();
  // The disc fades out; the next Place lays it under the drone's new position.
  void Unplace();
  // One frame: the fade, the sweep angle and the three meshes rewritten in place.
  void Update();
  // The looping scan sound at the drone while the disc shows; stopped once it has faded out.
  void UpdateSound();

  int32_t mDroneId = -1;
  float mRayHeight = 0.0f;
  bool mPlaced = false;
  float mFade = 0.0f;
  float mTime = 0.0f;
  float mRayAngle = 0.0f;
  std::shared_ptr<eng::VertexMeshBuffer> mDiscMesh, mSweepMesh, mRayMesh;
  std::unique_ptr<eng::MeshBufferObject> mDiscObject, mSweepObject, mRayObject;
  int32_t mSound = -1;
  eng::Vec3 mCentre;

 private:
  void SetShown(bool shown);
};

// The sign and glow on one object a scanning drone detected: the glow coloured by the object's
// state (cool, warming, hot, heating person, burning) and brightened as the sweep passes it; a
// camera-facing sign at its centre while it heats, pulsing by its level.
class DroneScanSign {
 public:
  // States of the scanned object.
  enum State : int32_t { kCool = 0, kWarming = 1, kHot = 2, kHeatingPerson = 3, kBurning = 4 };
  static constexpr int kRenderOrder = 8388608;
  static constexpr const char* kTechnique = "dronesign";

  // Switches the object's scan highlight on; `origin` is the drone's position.
  DroneScanSign(EGenericObject& object, const eng::Vec4& origin);
  // Switches the scan highlight off while the object still exists.
  ~DroneScanSign();
  DroneScanSign(const DroneScanSign&) = delete;
  DroneScanSign& operator=(const DroneScanSign&) = delete;

  // One tick with the sweep's leading edge at `sweepAngle` (radians).
  void Update(float sweepAngle);

  // The sweep intensity 0..1 of an object `degrees` behind the edge (wrapped into 0..360): full
  // on the edge, falling to 0 over `angleAfter` behind it and over `angleBefore` ahead of it. A
  // ramp of 0 degrees is off.
  static float SweepIntensity(float degrees, float angleBefore, float angleAfter);

  int32_t mSeen = 0;
  int32_t mObjectId = -1;
  eng::Vec4 mOrigin{0.0f, 0.0f, 0.0f, 1.0f};
  float mBlinkPhase = 0.0f;
  float mHeatTimer = 0.0f;
  std::shared_ptr<eng::VertexMeshBuffer> mSignMesh;
  std::unique_ptr<eng::MeshBufferObject> mSignObject;
  // What the last Update decided (what the tests watch).
  int32_t mState = kCool;
  eng::Color mGlow{0, 0, 0, 0};
};
