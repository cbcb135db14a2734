// Shader sets and transparency of engine entities that belong to game objects: the model
// entity and its part entities (generic_object_tracks.cpp, generic_object_display.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class Entity;
class Technique;
}  // namespace eng

// Gives the entity a shader set built from a copy of its model's: with `add` every technique of
// the list is added for each surface, otherwise the first replaces the surface's own and the
// others are added. Without a model or with an empty list the entity's set becomes null (the
// model's own applies again).
void ApplyShaderSetToEntity(eng::Entity* entity, const std::vector<std::shared_ptr<eng::Technique>>& techniques,
                            bool add);

// The visible mask of an entity drawn only through its transparent technique: left out of the
// G-buffer, drawn by the shader-set pass from its transparent collection.
inline constexpr uint32_t kTransparentEntityMask = 0x20000000u;

// A shown part entity of an object drawn transparently (a vehicle's wheel while the vehicle fades)
// leaves the G-buffer with it, and comes back shown when the object is drawn opaque again. A
// hidden part (mask 0) stays hidden.
void SetPartEntityTransparent(eng::Entity* entity, bool transparent);

// Hands a part entity drawn transparently to the renderer's transparent collection for this frame.
void CollectTransparentPart(eng::Entity* entity);
