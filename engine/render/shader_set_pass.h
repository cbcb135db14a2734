// The entities' own techniques: every entity of the main view that carries a shader set (see
// shader_set.h) is drawn again, after the lights and before the fog, with each technique its set
// assigns to a surface, into the accumulated light with the scene's depth (highlights, darkening,
// silhouettes of occluded objects). Entities drawn transparently are kept out of the main view
// (and so out of the G-buffer) and are handed to the pass each frame instead; the collection is
// emptied by every frame. Skinned models (persons) are drawn with their joints by the techniques
// whose passes have a skinned program (the transparent ones, so that a fading person is seen);
// with the others they keep their G-buffer look.
//
// A technique's pass gets, besides its own parameters: uWorld, uViewProjection, uCameraPosition,
// uSunDirection, uSunColor, uAmbientColor (linear), uBaseColor and uUseTexture (1 when the
// surface's base colour texture is bound on unit 0).
#pragma once

#include <vector>

#include "engine/render/deferred_renderer.h"

namespace eng {

class ModelEntity;

class ShaderSetPass final : public RendererComponent {
 public:
  static constexpr float kPriority = 10002560.0f;

  ShaderSetPass();
  ~ShaderSetPass() override;

  // Hands an entity that is drawn transparently for this frame (nothing without the device, or
  // when it is handed in already).
  void AddTransparent(ModelEntity* entity);
  const std::vector<ModelEntity*>& GetTransparent() const { return mTransparent; }
  // The surfaces drawn with a technique in the last frame.
  int GetDrawnCount() const { return mDrawn; }

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void Render() override;

 private:
  void DrawEntity(ModelEntity& entity);

  std::vector<ModelEntity*> mTransparent;
  int mDrawn = 0;
};

// The pass attached to a renderer now (the last one attached), or null.
ShaderSetPass* GetShaderSetPass();

}  // namespace eng
