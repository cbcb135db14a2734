// How particle layers are drawn: the vertex layouts, the index patterns of a layer's quads, the
// choice of textures and shader technique, and the per-frame fill of the quads from the live
// particles. The fill is plain CPU work: ParticleMeshRenderObject keeps the vertex bytes, the
// indices and the render state of one layer for whatever device uploads and draws them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "particles/particle_host.h"

class ParticleLayer;
struct Particle;

// Whether layers draw all their quads as one strip with degenerate joins (else as a triangle
// list): the application's "r_fastparticles", looked up by name; true without it.
bool ParticleFastStrips();

// Plain and haze layers: 24 bytes.
struct ParticleVertex {
  float x, y, z;
  float u, v;
  uint8_t color[4];  // red, green, blue, alpha
};
static_assert(sizeof(ParticleVertex) == 24, "the plain particle vertex is 24 bytes");

// Layers lit by the deferred renderer: 56 bytes.
struct ParticleLitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float tx, ty, tz;        // tangent (second coordinate set)
  float flipU, flipV;      // 1.0 or 0.0 (third coordinate set)
  uint8_t color[4];
};
static_assert(sizeof(ParticleLitVertex) == 56, "the lit particle vertex is 56 bytes");

enum class ParticleVertexLayout { Plain, Haze, Lit };

// The layout of a layer: haze for the haze flag, lit for lighting type 2 with the deferred
// renderer present, plain otherwise.
ParticleVertexLayout ParticleLayoutOf(const ParticleLayer& layer);
int ParticleVertexStride(ParticleVertexLayout layout);

// The 16-bit indices of n quads (vertices 4i..4i+3): the strip with degenerate joins (6n - 2
// indices) or the list (6n).
std::vector<uint16_t> BuildParticleIndices(int quads, bool strip);
// The same into `out`, reusing its storage (a rebuilt layer of the same size allocates nothing).
void BuildParticleIndices(int quads, bool strip, std::vector<uint16_t>& out);
// Primitives to draw for q quads: 6q - 4 strip triangles (not below 0), or 2q list triangles.
int ParticlePrimitiveCount(int quads, bool strip);

// The texture a layer draws with: its descriptor's, or the default particle texture.
const char* ParticleTextureName(const ParticleLayer& layer);
// The normal map of a lit layer's texture: the name with "_c.dds" and everything after it
// replaced by "_n.dds", or "_testnormal.tga" when the name has no "_c.dds".
std::string ParticleNormalMapName(const std::string& texture);
// "softparticle_alpha" / "softparticle_add" for soft effects, "hardparticle_alpha" /
// "hardparticle_add" otherwise; blending 0 is additive.
const char* ParticleTechniqueName(bool soft, int blending);
// "enable_ambient=%d;gScreenResolution=%d,%d;"
std::string ParticleTechniqueParams(int lightingType, int screenWidth, int screenHeight);
// The same into `out`, reusing its storage.
void ParticleTechniqueParams(int lightingType, int screenWidth, int screenHeight, std::string& out);

// The sprite axes of a layer's quads: a (half width direction), b (half height direction) and
// the normal n.
struct ParticleBasis {
  eng::Vec3 a, b, n;
};
// Alignment 0 faces the view rotation; 1 turns with the layer; 2 lies in the layer's frame
// turned a quarter; 3 lies flat and turns about one axis only; anything else is unrotated.
ParticleBasis ComputeParticleBasis(int alignment, const eng::Mat3& viewRotation, const eng::Mat3& layerRotation);

// Writes four vertices per particle (all alive and unexpired) in the layout into `out`, which
// holds room for `count` quads: stretched along the particle's distortion with `distort`,
// turned about the normal by the particle's angle with `rotate`. Answers the quads written.
int FillParticleQuads(ParticleVertexLayout layout, const ParticleBasis& basis, bool distort, bool rotate,
                      Particle* const* particles, int count, void* out);

// What the render objects need of the frame: the main camera's rotation and the screen size.
struct ParticleView {
  eng::Mat3 cameraRotation;
  int screenWidth = 1024;
  int screenHeight = 768;
  bool hasDeferredRenderer = false;
};

// One layer's drawing data: vertex bytes and indices sized for its slots, the primitive count
// of the last fill, textures, technique and its parameter text, render mask, order and box.
class ParticleMeshRenderObject : public ParticleRenderObject {
 public:
  // Every object is listed while it exists, for the pass that draws them.
  explicit ParticleMeshRenderObject(const ParticleView* view);
  ~ParticleMeshRenderObject() override;
  ParticleMeshRenderObject(const ParticleMeshRenderObject&) = delete;
  ParticleMeshRenderObject& operator=(const ParticleMeshRenderObject&) = delete;
  static const std::vector<ParticleMeshRenderObject*>& GetLiveObjects();
  // A number no other object of this run has (addresses are reused, serials are not).
  uint64_t GetSerial() const { return mSerial; }

  void Build(const ParticleLayer& layer) override;
  void ApplyParameters(const ParticleLayer& layer) override;
  void SetRenderState(uint32_t mask, int orderKey, const eng::BoundingBox* visibilityBox) override;
  void Fill(const ParticleLayer& layer, Particle* const* particles, int count) override;

  ParticleVertexLayout GetLayout() const { return mLayout; }
  bool IsStrip() const { return mStrip; }
  int GetSlotCount() const { return mSlots; }
  const std::vector<uint8_t>& GetVertexBytes() const { return mVertices; }
  const std::vector<uint16_t>& GetIndices() const { return mIndices; }
  int GetQuadCount() const { return mQuads; }
  int GetPrimitiveCount() const { return mPrimitives; }
  // Bumped by every fill, so a device uploads only what changed.
  uint32_t GetRevision() const { return mRevision; }

  const std::string& GetTexture() const { return mTexture; }
  const std::string& GetNormalMap() const { return mNormalMap; }
  // Empty for haze layers (the haze pass shades them) and for lit layers, which take the
  // deferred renderer's particle technique (additive for blending 0).
  const std::string& GetTechnique() const { return mTechnique; }
  const std::string& GetTechniqueParams() const { return mTechniqueParams; }
  bool UsesSceneDepth() const { return mSoft; }
  bool IsAdditive() const { return mAdditive; }
  // The descriptor's lighting type: 0 unshaded, 1 ambient and sun, 2 lit by the scene's lights
  // as well.
  int GetLightingType() const { return mLightingType; }
  // The layer's box as of the last fill (where the lights that reach it are looked for).
  const eng::BoundingBox& GetBounds() const { return mBounds; }

  uint32_t GetRenderMask() const { return mMask; }
  // Queue position 0x10000 with the layer's key: higher keys draw later.
  int GetOrderKey() const { return mOrderKey; }
  bool HasVisibilityBox() const { return mHasBox; }
  const eng::BoundingBox& GetVisibilityBox() const { return mBox; }

 private:
  const ParticleView* mView;
  uint64_t mSerial;
  ParticleVertexLayout mLayout = ParticleVertexLayout::Plain;
  bool mStrip = true;
  int mSlots = 0;
  std::vector<uint8_t> mVertices;
  std::vector<uint16_t> mIndices;
  int mQuads = 0;
  int mPrimitives = 0;
  uint32_t mRevision = 0;
  std::string mTexture;
  std::string mNormalMap;
  std::string mTechnique;
  std::string mTechniqueParams;
  bool mSoft = false;
  bool mAdditive = true;
  int mLightingType = 0;
  eng::BoundingBox mBounds;
  uint32_t mMask = 0;
  int mOrderKey = 0;
  bool mHasBox = false;
  eng::BoundingBox mBox;
};
