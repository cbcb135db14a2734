/*
 * Breaks circles into short straight lines and passes them to an EditorLineSink, so the same
 * drawing code serves the engine's queues and any other sink. Both circle functions step an angle
 * through equal parts of a full turn and join neighbouring points. The ground ring also looks up a
 * height for each of its points through the scene grid.
 */
#include "game/actors/editor_lines.h"

#include <cmath>
#include <numbers>

#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"

namespace {

class EngineLineSink final : public EditorLineSink {
 public:
  void Line(const eng::Vec3& from, const eng::Vec3& to, const eng::Color& color, float width) override {
    eng::GetLineQueue().Add(from, to, color, width);
  }
  void Text(const eng::Vec3& at, const std::string& text, const eng::Color& color) override {
    (void)color;
    eng::GetMessageQueue3D().Add(at, text);
  }
};

}  // namespace

EditorLineSink& GetEngineLineSink() {
  static EngineLineSink sink;
  return sink;
}

void DrawCircle3D(EditorLineSink& sink, const eng::Vec3& centre, const eng::Vec3& radiusVector,
                  const eng::Vec3& axisVector, const eng::Color& color) {
  auto at = [&](int k) {
    const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / kCircle3DSegments;
    return centre + radiusVector * std::cos(a) + axisVector * std::sin(a);
  };
  // The final step joins at(31) to at(32), whose angle is a full turn, so the ring closes on its
  // first point up to rounding.
  for (int k = 0; k < kCircle3DSegments; ++k) sink.Line(at(k), at(k + 1), color, 1.0f);
}

float GroundHeightAt(const eng::Vec3& point) {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetGroundHeight(point) : point.z;
}

void DrawGroundCircle(EditorLineSink& sink, const eng::Vec3& centre, float radius, int segments,
                      const eng::Color& color, float width) {
  constexpr float kLift = 2.5f;  // the ground does not hide the ring
  auto at = [&](int k) {
    const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    const eng::Vec3 p{centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius, centre.z};
    return eng::Vec3{p.x, p.y, GroundHeightAt(p) + kLift};
  };
  // A segment count of zero or less draws nothing, and the division by segments in the lambda is
  // then never reached.
  for (int k = 0; k < segments; ++k) sink.Line(at(k), at(k + 1), color, width);
}
