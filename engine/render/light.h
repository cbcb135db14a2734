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
  Color mColor{255, 255, 255, 255};
  float mIntensity = 1.0f;
  bool mEnabled = true;
  bool mStatic = false;
};

}  // namespace eng
