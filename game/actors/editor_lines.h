// Where the editor's helper drawings of map actors go: single 3D lines of a width and short
// texts at world positions. The program's sink queues them for the frame (the engine's line
// queue and 3D message queue); tests hand in a sink that records them.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/math.h"

class EditorLineSink {
 public:
  virtual ~EditorLineSink() = default;
  virtual void Line(const eng::Vec3& from, const eng::Vec3& to, const eng::Color& color, float width) = 0;
  // A label at a world position in a colour; the engine's texts are drawn in its default colour.
  virtual void Text(const eng::Vec3& at, const std::string& text, const eng::Color& color) = 0;
};

// The sink that queues into the engine's line and 3D message queues.
EditorLineSink& GetEngineLineSink();

// Segments of DrawCircle3D.
inline constexpr int kCircle3DSegments = 32;

// A circle of 32 segments around the centre through centre + cos(a)·radiusVector +
// sin(a)·axisVector (the two vectors span its plane and give its radii), of width 1.
void DrawCircle3D(EditorLineSink& sink, const eng::Vec3& centre, const eng::Vec3& radiusVector,
                  const eng::Vec3& axisVector, const eng::Color& color);

// An ARGB colour constant as the engine's colour.
constexpr eng::Color ColorFromArgb(uint32_t argb) {
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

// A closed ring of `segments` lines of the radius around the centre that hugs the ground of the
// scene grid, 2.5 above it (at the centre's height without a grid).
void DrawGroundCircle(EditorLineSink& sink, const eng::Vec3& centre, float radius, int segments,
                      const eng::Color& color, float width);
// The ground height of the scene grid at the point (the point's own height without a grid).
float GroundHeightAt(const eng::Vec3& point);
