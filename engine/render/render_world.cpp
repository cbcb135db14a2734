/*
 * Takes a table slot for each light and visibility object on construction and frees it on
 * destruction, so the world must outlive them.
 */
#include "engine/render/render_world.h"

#include "engine/render/light.h"

namespace eng {

RenderWorld& GetRenderWorld() {
  static RenderWorld world;
  return world;
}

VisibilityObject::VisibilityObject(RenderWorld& world)
    : mWorld(world), mIndex(world.GetVisibilityObjects().Add(this)) {}

VisibilityObject::~VisibilityObject() { mWorld.GetVisibilityObjects().Remove(mIndex); }

Light::Light(LightType type, RenderWorld& world) : mWorld(world), mIndex(world.GetLights().Add(this)), mType(type) {}

Light::~Light() { mWorld.GetLights().Remove(mIndex); }

}  // namespace eng
