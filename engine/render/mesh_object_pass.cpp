/*
 * Draws mesh-buffer objects within the renderer's frame, either into the lit scene or over the
 * finished picture, depending on the pass's kind. Render has the list collect and sort the objects
 * for its range of render orders, binds the target and hands each object to a DeviceDrawer, which
 * binds the mesh once and draws it with each pass of its technique. World passes also keep a
 * shared count while attached, which HasDeferredMeshCollection reads.
 */
#include "engine/render/mesh_object_pass.h"

#include <limits>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"

namespace eng {

namespace {

// World passes attached to a renderer with a device.
int gWorldPasses = 0;

}  // namespace

bool HasDeferredMeshCollection() { return gWorldPasses > 0; }

// Draws one object with every pass of its buffer's technique: the picture on unit 0, the normal
// map on unit 1 (the neutral one when the buffer has none), the object's place in the view.
class MeshObjectPass::DeviceDrawer final : public MeshObjectDrawer {
 public:
  // Both arguments are kept by reference and must outlive the drawer; Render uses it for one frame
  // only.
  DeviceDrawer(const Mat4& viewProjection, const Texture& white) : mViewProjection(viewProjection), mWhite(white) {}

  void Draw(const MeshBufferObject& object) override {
    // Dereferenced unchecked: Collect leaves out objects without a mesh.
    VertexMeshBuffer& mesh = *object.GetMesh();
    const std::shared_ptr<Technique>& technique = mesh.GetDefaultTechnique();
    if (!technique || !technique->IsUsable()) return;
    if (!mesh.BindForDrawing()) return;
    const std::shared_ptr<Texture> picture = mesh.GetChannelTexture(0);
    std::shared_ptr<Texture> normal = mesh.GetChannelTexture(1);
    if (!normal) normal = GetNeutralNormalTexture();
    // The object's transform is applied first, then the view, so vertices stay in the object's own
    // space.
    const Mat4 world = mViewProjection * Mat4::FromRotationTranslation(object.GetRotation(), object.GetPosition());
    for (int p = 0; p < technique->GetPassCount(); ++p) {
      const TechniquePass& pass = technique->GetPass(p);
      pass.Begin();
      pass.GetProgram()->SetMat4("uViewProjection", world);
      (picture && picture->IsCreated() ? *picture : mWhite).Bind(0);
      normal->Bind(1);
      mesh.IssueDraw();
    }
    glBindVertexArray(0);
    // Counts objects, not passes: a technique of two passes adds one.
    ++drawn;
  }

  int drawn = 0;

 private:
  const Mat4& mViewProjection;
  const Texture& mWhite;
};

bool DrawMeshObjectWithPass(const MeshBufferObject& object, const TechniquePass& pass, const Mat4& viewProjection) {
  VertexMeshBuffer& mesh = *object.GetMesh();
  if (mesh.GetDrawnPrimitiveCount() <= 0 || !mesh.BindForDrawing()) return false;
  pass.GetProgram()->SetMat4("uViewProjection",
                             viewProjection * Mat4::FromRotationTranslation(object.GetRotation(), object.GetPosition()));
  mesh.IssueDraw();
  glBindVertexArray(0);
  return true;
}

MeshObjectPass::MeshObjectPass(Kind kind, MeshObjectList& list)
    : RendererComponent(kind == Kind::World ? "mesh objects" : "screen mesh objects",
                        kind == Kind::World ? kMeshObjectWorldPriority : kMeshObjectScreenPriority),
      mKind(kind),
      mList(list) {}

MeshObjectPass::~MeshObjectPass() {
  // OnDetach clears mCounted, so a pass detached before its destruction is not subtracted twice.
  if (mCounted) --gWorldPasses;
  mTarget.Release();
  mWhite.Release();
}

void MeshObjectPass::OnAttach() {
  DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !RenderDevice::IsAvailable()) return;
  // Stands in for a picture that could not be loaded: the vertex colours alone show.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  mWhite.Create2D(1, 1, TextureFormat::RGBA8, white);
  // A world pass needs no target of its own, as Render binds the renderer's accumulation target.
  if (mKind != Kind::Screen) {
    mCounted = true;
    ++gWorldPasses;
    return;
  }
  Texture* colors[1] = {&renderer->GetColorTarget()};
  mTarget.Create(colors, 1, &renderer->GetDepthTarget());
}

void MeshObjectPass::OnDetach() {
  if (mCounted) --gWorldPasses;
  mCounted = false;
  mTarget.Release();
  mWhite.Release();
}

void MeshObjectPass::Render() {
  mDrawn = 0;
  DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !RenderDevice::IsAvailable()) return;
  const bool world = mKind == Kind::World;
  constexpr int kLowest = std::numeric_limits<int>::min();
  constexpr int kHighest = std::numeric_limits<int>::max();
  // The upper bound is exclusive, so an object of order kScreenRenderOrder belongs to the screen
  // pass alone. The world pass also takes objects that have only kDeferredCollectionBit set in
  // their mask.
  mList.Collect(world ? 1u | kDeferredCollectionBit : 1u, world ? kLowest : kScreenRenderOrder, world ? kScreenRenderOrder : kHighest, mScratch);
  if (mScratch.empty()) return;
  if (world) {
    renderer->BindAccumulationTarget();
  } else {
    if (!mTarget.IsCreated()) return;
    mTarget.Bind();
  }
  DeviceDrawer drawer(renderer->GetViewProjection(), mWhite);
  for (const MeshBufferObject* object : mScratch) drawer.Draw(*object);
  mDrawn = drawer.drawn;
  gl::CheckErrors("MeshObjectPass::Render");
}

}  // namespace eng
