// A child part of a game object: an extra engine entity (a model or a particle emitter) placed
// relative to the object and animated with it. This holds what the shader sets, the effect
// control and the animation use; the set-up of child parts creates, places and shows them.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/objects/anim_control.h"

namespace eng {
class Entity;
}
class ParticleEffect;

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
  // How traces see the part's entity (7 full, 0 not at all); kept on the part until the engine
  // traces entities.
  int32_t traceAccuracy = 7;
};

// The particle effect of an emitter part (null for a model part or without an entity).
ParticleEffect* GetChildPartEffect(const EChildPart& part);
