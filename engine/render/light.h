// Light sources of the world: point lights, spot lights and directional lights. The deferred
// renderer lights the visible ones (a directional light counts as visible while the sphere of
// its position and radius is in view, and then lights everything); the sun is the renderer's
// own directional light.
#pragma once

#include "engine/color.h"
#include "engine/math.h"
#include "engine/render/render_world.h"

namespace eng {

enum class LightType { Point, Spot, Directional };

// How a point or spot light fades with the distance d out to its radius r (x = d / r). Smooth,
// (1 - x^2)^2, keeps most of its light over most of the radius. Quadratic, the same divided by
// 1 + 64 x^2, falls like the light of a flame: half of it at an eighth of the radius, a tenth
// at a third, so that a fire of a large radius lights its surroundings and not the whole view.
enum class LightFalloff { Smooth, Quadratic };

class Light {
 public:
  explicit Light(LightType type = LightType::Point, RenderWorld& world = GetRenderWorld());
  ~Light();
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;

  LightType GetType() const { return mType; }
  void SetType(LightType type) { mType = type; }
  int GetElementIndex() const { return mIndex; }

  void SetPosition(const Vec3& position) { mPosition = position; }
  const Vec3& GetPosition() const { return mPosition; }
  // Spot and directional lights shine along this direction (normalised when set).
  void SetDirection(const Vec3& direction) { mDirection = direction.Normalized(); }
  const Vec3& GetDirection() const { return mDirection; }
  // Point and spot lights reach this far (world units); 0 lights nothing.
  void SetRadius(float radius) { mRadius = radius; }
  float GetRadius() const { return mRadius; }
  // Full cone angle of a spot light in degrees.
  void SetConeAngle(float degrees) { mConeAngle = degrees; }
  float GetConeAngle() const { return mConeAngle; }
  void SetFalloff(LightFalloff falloff) { mFalloff = falloff; }
  LightFalloff GetFalloff() const { return mFalloff; }
  void SetColor(const Color& color) { mColor = color; }
  const Color& GetColor() const { return mColor; }
  void SetIntensity(float intensity) { mIntensity = intensity; }
  float GetIntensity() const { return mIntensity; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }
  // Lights of the static scene (placed on the map) as opposed to those of moving objects.
  void SetStatic(bool on) { mStatic = on; }
  bool IsStatic() const { return mStatic; }

 private:
  RenderWorld& mWorld;
  int mIndex;
  LightType mType;
  Vec3 mPosition;
  Vec3 mDirection{0.0f, 0.0f, -1.0f};
  float mRadius = 500.0f;
  float mConeAngle = 45.0f;
  LightFalloff mFalloff = LightFalloff::Smooth;
  Color mColor{255, 255, 255, 255};
  float mIntensity = 1.0f;
  bool mEnabled = true;
  bool mStatic = false;
};

}  // namespace eng
