/*
 * Draws a textured square of fixed pixel size as a four-vertex strip, with its screen positions
 * computed here. The constructor builds mesh, textures and technique and leaves the render object
 * hidden; showing it only switches the visibility mask. A new centre or screen size rewrites all
 * four vertices, since both enter every position.
 */
#include "game/actors/crosshair.h"

#include <cstddef>

#include "engine/overlay/texture_loader.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

ECrosshair::ECrosshair(std::shared_ptr<eng::Texture> sceneColor, float width, float height)
    : mWidth(width), mHeight(height) {
  mMesh = std::make_shared<eng::VertexMeshBuffer>("<Crosshair>");
  eng::VertexDescriptor layout;
  layout.stride = sizeof(CrosshairVertex);
  layout.positionOffset = offsetof(CrosshairVertex, x);
  layout.texCoordOffset = offsetof(CrosshairVertex, u0);
  mMesh->AllocateVertices(layout, 4);
  mMesh->SetTopology(eng::MeshTopology::TriangleStrip);
  // Without a scene texture, channel 0 stays unset and the technique name keeps its default.
  if (sceneColor != nullptr) {
    mMesh->SetChannelTexture(0, std::move(sceneColor));
    mTechniqueName = kTechnique;
  }
  mMesh->SetChannelTexture(1, eng::LoadTexture2D(kPicture));
  mTechnique = eng::Techniques().CreateTechnique(mTechniqueName);
  mMesh->SetDefaultTechnique(mTechnique);
  FillVertices();
  mObject = std::make_unique<eng::MeshBufferObject>(mMesh, eng::Vec3{});
  mObject->SetOrder(kRenderHook, 0);
  mObject->SetVisibleBitmask(0);
}

ECrosshair::~ECrosshair() {
  // The render object goes before the mesh it draws.
  mObject.reset();
  mTechnique.reset();
  mMesh.reset();
}

void ECrosshair::SetShown(bool shown) {
  mShown = shown;
  if (mObject) mObject->SetVisibleBitmask(shown ? 0xFFFFFFFFu : 0u);
}

void ECrosshair::SetCentre(float x, float y, float z, float w) {
  mCentre = {x, y, z, w};
  FillVertices();
}

void ECrosshair::SetScreenSize(float width, float height) {
  mWidth = width;
  mHeight = height;
  FillVertices();
}

const CrosshairVertex* ECrosshair::GetVertices() const {
  return mMesh != nullptr ? reinterpret_cast<const CrosshairVertex*>(mMesh->GetVertexBytes()) : nullptr;
}

void ECrosshair::FillVertices() {
  // Written as a negated comparison, this also rejects NaN, and it keeps zero out of the divisions
  // below.
  if (mMesh == nullptr || !(mWidth > 0.0f) || !(mHeight > 0.0f)) return;
  uint8_t* bytes = mMesh->LockVertices();
  if (bytes == nullptr) return;
  auto* vertices = reinterpret_cast<CrosshairVertex*>(bytes);
  const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    const float u = uv[i][0], v = uv[i][1];
    CrosshairVertex& vertex = vertices[i];
    vertex.x = ((u - 0.5f) * kSize + mCentre.x) / mWidth * 2.0f - 1.0f;
    // Pixel y grows downwards and the result upwards, hence the flip: on a 600-high screen a
    // centre at 150 lies at 0.5.
    vertex.y = 1.0f - ((v - 0.5f) * kSize + mCentre.y) / mHeight * 2.0f;
    vertex.z = 0.0f;
    vertex.u0 = u;
    vertex.v0 = v;
    // All four corners get the same pair, the centre as a fraction of the screen, so it stays
    // constant across the square.
    vertex.u1 = mCentre.x / mWidth;
    vertex.v1 = mCentre.y / mHeight;
  }
  mMesh->UnlockVertices();
  mMesh->SetPrimitiveCount(2);
}
