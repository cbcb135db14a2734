// A child part of a game object: an extra engine entity (a model or a particle emitter) placed
// relative to the object and animated with it. This holds what the shader sets, the effect
// control and the animation use; the set-up of child parts creates, places and shows them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/objects/anim_control.h"

namespace eng {
class Entity;
}
class ParticleEffect;
class PhysicsObject;
class TvkPhysXEntity;

// The physics body of a part of a house or an enterable house whose prototype has "Collision":
// static bodies in an entity of their own, built from a copy of the part prototype's physics
// description. Releasing it takes the bodies out of the world before the description goes, and
// the entity out of the engine (generic_object_physics.cpp).
struct EChildPhysics {
  EChildPhysics();
  ~EChildPhysics();
  EChildPhysics(const EChildPhysics&) = delete;
  EChildPhysics& operator=(const EChildPhysics&) = delete;

  TvkPhysXEntity* entity = nullptr;        // made through the prototypes' model host
  std::unique_ptr<PhysicsObject> definition;  // the bodies point into it
};

struct EChildPart {
  int32_t id = 0;            // the child identifier of the prototype's child description
  bool enabled = false;      // the part takes part at all
  bool emitter = false;      // the entity is a particle emitter
  bool visible = false;      // the part is shown
  eng::Entity* entity = nullptr;  // null while not created
  eng::Mat3 localRotation;
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t stateMask = 0;    // the object states in which the part exists
  uint8_t state = 0;         // a further byte of the part (GetChildState answers it)
  EAnimControl animControl;  // plays the part's animations
  std::unique_ptr<EChildPhysics> physics;  // the part's own physics body, or null
  // How traces see the part's entity (7 full, 0 not at all); kept on the part until the engine
  // traces entities.
  int32_t traceAccuracy = 7;
};

// The particle effect of an emitter part (null for a model part or without an entity).
ParticleEffect* GetChildPartEffect(const EChildPart& part);
