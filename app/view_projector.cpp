/*
 * Projects world points into a camera's view, turns three rotation angles into the engine's Euler
 * angles by way of a matrix, and puts box corners in order.
 */
#include "app/view_projector.h"

#include <cmath>
#include <utility>

bool ViewProjector::ProjectToView(const eng::Vec3& cameraPosition, const eng::Vec3& point,
                                  const eng::Mat3& cameraRotation, float fovX, float fovY,
                                  float& u, float& v) const {
  // Camera space: x forward, y left, z up.
  const eng::Vec3 d = cameraRotation.Transposed() * (point - cameraPosition);
  if (d.x < 0.001f) return false;
  // With fovX 90 the tangent is 1, so a point 10 ahead and 5 to the left gets u = 0.5 - 0.5 × 0.5
  // = 0.25.
  u = 0.5f - (d.y / d.x) / std::tan(fovX * 0.5f * eng::kDegToRad) * 0.5f;
  v = 0.5f - (d.z / d.x) / std::tan(fovY * 0.5f * eng::kDegToRad) * 0.5f;
  return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

eng::Vec3 AnglesToEuler(float a, float b, float c) {
  const float ca = std::cos(a), sa = std::sin(a);
  const float cb = std::cos(b), sb = std::sin(b);
  const float cc = std::cos(c), sc = std::sin(c);
  const eng::Mat3 m{{cb * cc, -cb * sc, -sb,                      //
                     ca * sc - sa * sb * cc, ca * cc + sa * sb * sc, -sa * cb,  //
                     sa * sc + ca * sb * cc, sa * cc - ca * sb * sc, ca * cb}};
  return eng::MatrixToRadEuler(m);
}

// Each axis is handled alone: corners (5, 0, 3) and (1, 2, 9) become (1, 0, 3) and (5, 2, 9).
void OrderBox(eng::BoundingBox& box) {
  if (box.min.x > box.max.x) std::swap(box.min.x, box.max.x);
  if (box.min.y > box.max.y) std::swap(box.min.y, box.max.y);
  if (box.min.z > box.max.z) std::swap(box.min.z, box.max.z);
}
