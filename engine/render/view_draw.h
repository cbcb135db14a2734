// Drawing into a view's own target outside the deferred renderer: a model entity with one pass
// of a technique (the GUI's 3D views draw their entities so), and a quad that covers the bound
// target, sampling a source texture on unit 0 (post-processing of a view's picture).
//
// A pass gets uWorld, uViewProjection, uBaseColor and uUseTexture (1 when the surface's base
// colour texture is bound on unit 0); a skinned model is drawn with the pass's skinned program
// in the entity's pose, its joint matrices in a buffer of the drawer's own. A quad's pass gets
// its source on unit 0 ("uSource") and its own texture of unit 1 as "uNoise". Nothing is drawn
// without the drawing device.
#pragma once

#include <vector>

#include "engine/render/joint_buffer.h"

namespace eng {

class ModelEntity;
class ShaderProgram;
class TechniquePass;
class Texture;
class RenderTarget;
struct Mat4;

class ViewDrawer {
 public:
  ViewDrawer();
  ~ViewDrawer();
  ViewDrawer(const ViewDrawer&) = delete;
  ViewDrawer& operator=(const ViewDrawer&) = delete;

  // Every surface of the entity's model with the pass, into the bound target. The number of
  // surfaces drawn (0 without the device, a model or a built program).
  int DrawEntity(ModelEntity& entity, const TechniquePass& pass, const Mat4& viewProjection);
  // Binds the target (null: the one bound now) and draws a quad over all of it with the pass,
  // the source on unit 0 ("uSource"). False when nothing was drawn.
  bool DrawQuad(const TechniquePass& pass, const Texture* source, const RenderTarget* target);
  // Geometry given in world space (a particle layer's quads) into the bound target: each vertex
  // of `stride` bytes holds its position (3 floats) at offset 0 and its texture coordinate (2
  // floats) at `uvOffset`; 16-bit indices drawn as a strip or a list. The texture (or none) on
  // unit 0 as the pass's "uTexture". False when nothing was drawn.
  bool DrawMesh(const TechniquePass& pass, const Mat4& viewProjection, const void* vertices, int vertexCount, int stride,
                int uvOffset, const unsigned short* indices, int indexCount, bool strip, const Texture* texture);

 private:
  unsigned mVertexArray = 0;
  unsigned mMeshArray = 0;
  unsigned mMeshBuffers[2] = {0, 0};
  JointBuffer mJoints;
};

}  // namespace eng
