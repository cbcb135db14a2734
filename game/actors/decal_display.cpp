/*
 * Keeps device copies of the decals' meshes and pictures and draws them in layer order. The
 * render-hook callback forms the view-projection matrix and calls Draw, which asks the source for
 * the decals, sorts them, refreshes stale copies and draws those in view. Meshes are kept by decal
 * address and checked by stamp, textures by picture address and checked by a weak reference. Draw
 * itself sweeps out entries whose decal or picture has gone, so nothing has to report a removal.
 */
#include "game/actors/decal_display.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/render/culling.h"
#include "engine/render/device.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "engine/render_context.h"
#include "game/actors/decal.h"
#include "game/actors/tga_image_cache.h"
#include "game/scene/escene.h"

namespace {

// The default source. It adds nothing without a scene, and the cast passes over list values that
// are not an EDecal.
void SceneDecals(std::vector<const EDecal*>& out) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mDecals.First(); node != nullptr; node = scene->mDecals.Next(node)) {
    if (const auto* decal = dynamic_cast<const EDecal*>(node->mValue)) out.push_back(decal);
  }
}

// The mesh buffer's copy of a decal mesh: the tangent travels in the weights.
void ToMeshData(const EDecal& decal, std::vector<eng::Vertex>& vertices, std::vector<uint32_t>& indices) {
  // The caller passes the same two vectors for each decal, so the previous mesh has to go first;
  // clearing keeps their capacity.
  vertices.clear();
  indices.clear();
  for (const DecalVertex& source : decal.GetVertices()) {
    eng::Vertex vertex;
    vertex.position = source.position;
    vertex.normal = source.normal;
    vertex.texCoord = {source.u, source.v};
    vertex.weights[0] = source.tangent.x;
    vertex.weights[1] = source.tangent.y;
    vertex.weights[2] = source.tangent.z;
    vertices.push_back(vertex);
  }
  for (uint16_t index : decal.GetIndices()) indices.push_back(index);
}

// Makes a one-texel texture, bound where a decal has no picture of its own.
std::unique_ptr<eng::Texture> PlainTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto texture = std::make_unique<eng::Texture>();
  const uint8_t texel[4] = {r, g, b, a};
  texture->Create2D(1, 1, eng::TextureFormat::RGBA8, texel);
  return texture;
}

}  // namespace

DecalDisplay::DecalDisplay(eng::Callback* renderHook) : mRenderHook(renderHook), mSource(&SceneDecals) {
  if (mRenderHook != nullptr) mRenderHook->Register(this);
}

// Deregisters first, so that the hook cannot call into a half-released object. The technique goes
// in ReleaseGpu, before the library it came from.
DecalDisplay::~DecalDisplay() {
  if (mRenderHook != nullptr) mRenderHook->Deregister(this);
  ReleaseGpu();
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
}

// The library and the note that it was tried stay, so a later Draw creates the technique, textures
// and buffers again without another load.
void DecalDisplay::ReleaseGpu() {
  mMeshes.clear();
  mPictures.clear();
  mWhite.reset();
  mFlatNormal.reset();
  mTechnique.reset();
}

// Only bit 0 of the mask counts here: masks 1 and 0xFFFFFFFF are kept, 0 is dropped. Layer 0 has
// key -1649 and layer 3 has -1652, so layer 0 is drawn first. The sort is stable, so decals of one
// layer keep the source's order from frame to frame.
std::vector<const EDecal*> DecalDisplay::DrawOrder(std::vector<const EDecal*> decals) {
  decals.erase(std::remove_if(decals.begin(), decals.end(),
                              [](const EDecal* d) { return d == nullptr || (d->GetVisibleMask() & 1u) == 0; }),
               decals.end());
  // Higher order keys (lower layers) first, so that higher layers paint over them.
  std::stable_sort(decals.begin(), decals.end(),
                   [](const EDecal* a, const EDecal* b) { return a->GetOrderKey() > b->GetOrderKey(); });
  return decals;
}

bool DecalDisplay::EnsureTechnique() {
  if (mTechnique != nullptr) return mTechnique->IsUsable();
  // The load is tried once; after a failure each later call returns false without going to the
  // library again.
  if (!mLibraryTried) {
    mLibraryTried = true;
    mLibrary = eng::Techniques().LoadLibrary(kLibraryName);
  }
  if (mLibrary == nullptr) return false;
  mTechnique = eng::Techniques().CreateTechnique(EDecal::kTechnique);
  return mTechnique != nullptr && mTechnique->IsUsable();
}

const eng::Texture* DecalDisplay::TextureOf(const TilePictureRef& picture, bool srgb) {
  if (picture == nullptr || picture->width < 1 || picture->height < 1) return nullptr;
  Picture& entry = mPictures[picture.get()];
  // A new picture may get the address of a freed one, so the address alone proves nothing; the
  // weak reference must still lead to this very picture.
  if (entry.texture != nullptr && !entry.source.expired() && entry.source.lock() == picture) return entry.texture.get();
  entry.source = picture;
  entry.texture = std::make_unique<eng::Texture>();
  // The cache keeps blue, green, red, alpha; the device takes red first.
  std::vector<uint8_t> rgba(picture->pixels.size());
  // Swaps the first and third byte of each texel: 10, 20, 30, 255 becomes 30, 20, 10, 255.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    rgba[i] = picture->pixels[i + 2];
    rgba[i + 1] = picture->pixels[i + 1];
    rgba[i + 2] = picture->pixels[i];
    rgba[i + 3] = picture->pixels[i + 3];
  }
  entry.texture->Create2D(picture->width, picture->height,
                          srgb ? eng::TextureFormat::SRGBA8 : eng::TextureFormat::RGBA8, rgba.data(), true);
  return entry.texture.get();
}

int DecalDisplay::Draw(const eng::Mat4& viewProjection) {
  // Reset before the early returns, so the counts belong to this call even when nothing is drawn.
  mStats = {};
  if (!eng::RenderDevice::IsAvailable()) return 0;
  std::vector<const EDecal*> decals;
  if (mSource) mSource(decals);
  decals = DrawOrder(std::move(decals));
  // Pictures whose image left the cache go with it.
  for (auto it = mPictures.begin(); it != mPictures.end();) {
    it = it->second.source.expired() ? mPictures.erase(it) : std::next(it);
  }
  // Marks for the sweep at the end. Hidden decals were already taken out of the list, so their
  // buffers are dropped too and made again when they are shown.
  for (auto& [decal, mesh] : mMeshes) mesh.seen = false;
  if (!EnsureTechnique()) return 0;
  if (mWhite == nullptr) mWhite = PlainTexture(255, 255, 255, 255);
  // With the usual mapping of 0..255 to -1..1 this texel is very nearly (0, 0, 1), a normal
  // without any tilt.
  if (mFlatNormal == nullptr) mFlatNormal = PlainTexture(128, 128, 255, 255);

  const eng::TechniquePass& pass = mTechnique->GetPass(0);
  pass.Begin();
  const eng::ShaderProgram* program = pass.GetProgram();
  program->SetMat4("uViewProjection", viewProjection);
  program->SetInt("uTexture0", 0);
  program->SetInt("uTexture1", 1);
  std::vector<eng::Vertex> vertices;
  std::vector<uint32_t> indices;
  for (const EDecal* decal : decals) {
    Mesh& mesh = mMeshes[decal];
    mesh.seen = true;
    // Comes after the mark, so a decal that is empty for now keeps its entry.
    if (decal->GetPrimitiveCount() <= 0 || decal->GetIndices().empty()) continue;
    // Stamps are unique across decals, so a new decal at the address of a deleted one also fails
    // this test and gets its own mesh.
    if (mesh.buffer == nullptr || mesh.stamp != decal->GetMeshStamp()) {
      mesh.stamp = decal->GetMeshStamp();
      ToMeshData(*decal, vertices, indices);
      const eng::BufferUsage usage = decal->IsDynamicMesh() ? eng::BufferUsage::Dynamic : eng::BufferUsage::Static;
      // A buffer is refilled in place only if it was made dynamic and the mesh still is; otherwise
      // a new one replaces it.
      if (mesh.buffer != nullptr && usage == eng::BufferUsage::Dynamic && mesh.buffer->GetUsage() == usage) {
        mesh.buffer->Update(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                            static_cast<int>(indices.size()));
      } else {
        mesh.buffer = std::make_unique<eng::MeshBuffer>();
        mesh.buffer->Create(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                            static_cast<int>(indices.size()), usage);
      }
      ++mStats.meshesBuilt;
    }
    if (!mesh.buffer->IsCreated()) continue;
    const eng::Vec4& position = decal->GetPosition();
    const eng::Vec3 at{position.x, position.y, position.z};
    // The stored box is relative to the decal, hence the shift by its position. The test follows
    // the upload, so a changed mesh is copied even while out of view.
    if (eng::IsBoxOutsideClip(viewProjection, decal->GetLocalBoxMin() + at, decal->GetLocalBoxMax() + at)) continue;
    const TgaImage* colour = decal->GetColorImage();
    const TgaImage* normal = decal->GetNormalImage();
    const eng::Texture* colourTexture = colour != nullptr ? TextureOf(colour->GetPicture(), false) : nullptr;
    const eng::Texture* normalTexture = normal != nullptr ? TextureOf(normal->GetPicture(), false) : nullptr;
    (colourTexture != nullptr ? colourTexture : mWhite.get())->Bind(0);
    (normalTexture != nullptr ? normalTexture : mFlatNormal.get())->Bind(1);
    // Vertices are relative to the decal's position, so the world matrix only translates.
    program->SetMat4("uWorld", eng::Mat4::FromRotationTranslation(eng::Mat3::Identity(), at));
    mesh.buffer->Draw();
    ++mStats.decalsDrawn;
  }
  // Meshes of decals that are gone.
  for (auto it = mMeshes.begin(); it != mMeshes.end();) it = it->second.seen ? std::next(it) : mMeshes.erase(it);
  return mStats.decalsDrawn;
}

void DecalDisplay::OnHandleCallback(eng::CallbackData& data) {
  if (data.renderHook != eng::kRenderHookDecals || data.context == nullptr) return;
  const eng::Camera* camera = data.context->GetCamera();
  if (camera == nullptr) return;
  // The view matrix stands on the right, so it is applied to a point before the projection.
  Draw(data.context->GetProjectionMatrix() * camera->GetViewMatrix());
}
