// Conversions and geometry that game code uses on top of the engine: metres and world units,
// projection of a world point into a camera's view, rotation angles into Euler angles, and box
// corner order.
#pragma once

#include "app/singleton.h"
#include "engine/math.h"

class ViewProjector : public AppSingleton<ViewProjector> {
 public:
  // One metre (the unit of tuning files and mission scripts) is 50 world units.
  static constexpr float kUnitsPerMeter = 50.0f;

  virtual ~ViewProjector() = default;

  float MetersToUnits(float meters) const { return meters * kUnitsPerMeter; }
  float UnitsToMeters(float units) const { return units / kUnitsPerMeter; }

  // Projects `point` into the view of a camera at `cameraPosition` turned by `cameraRotation`
  // with the given full fields of view in degrees: (u, v) = (0, 0) is the view's top-left and
  // (1, 1) its bottom-right corner. A point behind the camera (less than 0.001 ahead) gives false
  // and leaves u and v as they were; otherwise u and v are set and the result tells whether both
  // lie within 0..1.
  bool ProjectToView(const eng::Vec3& cameraPosition, const eng::Vec3& point,
                     const eng::Mat3& cameraRotation, float fovX, float fovY, float& u,
                     float& v) const;
};

// The Euler angles (radians, engine/math.h) of the rotation that the angles a, b and c (radians)
// describe: Rx(a) · Ry(-b) · Rz(c).
eng::Vec3 AnglesToEuler(float a, float b, float c);

// Swaps the corners per axis so that minimum <= maximum.
void OrderBox(eng::BoundingBox& box);
