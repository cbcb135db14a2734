// The renderer's passes that draw the engine's mesh-buffer objects (engine/render/mesh_objects.h)
// with their buffers' techniques and textures: the world pass over the lit scene, tested against
// its depth, just before the depth fog (objects of a render order below kScreenRenderOrder); the
// screen pass over the finished picture after the 3D lines (the rest, whose positions are in
// clip space).
#pragma once

#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/texture.h"

namespace eng {

class TechniquePass;

// Before the depth fog (which then fogs the world's objects too).
inline constexpr float kMeshObjectWorldPriority = 10002590.0f;
// After the final pass and the 3D lines.
inline constexpr float kMeshObjectScreenPriority = 10003600.0f;

// Draws the object's triangles with the pass already begun: its place in the view goes to
// "uViewProjection"; textures are the caller's. False when it has nothing to draw.
bool DrawMeshObjectWithPass(const MeshBufferObject& object, const TechniquePass& pass, const Mat4& viewProjection);

class MeshObjectPass final : public RendererComponent {
 public:
  enum class Kind { World, Screen };

  explicit MeshObjectPass(Kind kind, MeshObjectList& list = GetMeshObjects());
  ~MeshObjectPass() override;

  Kind GetKind() const { return mKind; }
  // Objects drawn by the last frame.
  int GetDrawnCount() const { return mDrawn; }

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void Render() override;

 private:
  class DeviceDrawer;

  Kind mKind;
  MeshObjectList& mList;
  RenderTarget mTarget;  // the screen pass draws into the final picture
  Texture mWhite{"white"};
  std::vector<const MeshBufferObject*> mScratch;
  int mDrawn = 0;
  bool mCounted = false;  // a world pass counted in HasDeferredMeshCollection
};

}  // namespace eng
