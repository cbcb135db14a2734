/*
 * Turns a layer's particles into vertices and indices and picks the texture, technique and render
 * state that go with them. Build sizes the buffers for the descriptor's largest particle count and
 * writes the indices once; Fill then rewrites the vertices from the list it is given, and the
 * primitive count says how much of the index list applies. ApplyParameters calls Build when the
 * layout or slot count has changed, so it has to run between such a change and the next Fill.
 */
#include "particles/particle_render.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/cvar.h"

#include "particles/effect_desc.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"

// Answers true when the variable or its manager is missing. Build samples the result into mStrip,
// so a change of the variable reaches an object only at its next Build.
bool ParticleFastStrips() {
  BLCVarManager* vars = BLCVarManager::Peek();
  const BLCVar* fast = vars != nullptr ? vars->Find("r_fastparticles") : nullptr;
  return fast != nullptr ? fast->GetBool() : true;
}

namespace {

// Turns v about the unit axis n by an angle (radians).
eng::Vec3 TurnAbout(const eng::Vec3& v, const eng::Vec3& n, float angle) {
  // Rodrigues' rotation: the part of v along n stays and the rest turns. It holds only for a unit
  // n, which is why FillParticleQuads normalizes the axis first.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return v * c + n.Cross(v) * s + n * (n.Dot(v) * (1.0f - c));
}

template <class V>
void SetPosition(V& vertex, const eng::Vec3& p) {
  vertex.x = p.x;
  vertex.y = p.y;
  vertex.z = p.z;
}

template <class V>
void SetColor(V& vertex, const Particle& particle) {
  std::memcpy(vertex.color, particle.mColor, 4);
}

}  // namespace

ParticleVertexLayout ParticleLayoutOf(const ParticleLayer& layer) {
  if (layer.GetDescriptor().mHaze) return ParticleVertexLayout::Haze;
  return layer.IsLit() ? ParticleVertexLayout::Lit : ParticleVertexLayout::Plain;
}

int ParticleVertexStride(ParticleVertexLayout layout) {
  // Haze and plain quads share one vertex type, so only Lit changes the stride.
  return layout == ParticleVertexLayout::Lit ? static_cast<int>(sizeof(ParticleLitVertex))
                                             : static_cast<int>(sizeof(ParticleVertex));
}

std::vector<uint16_t> BuildParticleIndices(int quads, bool strip) {
  std::vector<uint16_t> indices;
  BuildParticleIndices(quads, strip, indices);
  return indices;
}

// Refills the caller's vector and so reuses its capacity. A strip of n quads takes 6n - 2 indices,
// a list 6n.
void BuildParticleIndices(int quads, bool strip, std::vector<uint16_t>& indices) {
  indices.clear();
  if (quads <= 0) return;
  indices.reserve(static_cast<size_t>(6 * quads));
  for (int i = 0; i < quads; ++i) {
    const auto v = static_cast<uint16_t>(4 * i);
    if (strip) {
      // Repeating the last index of one quad and the first of the next joins them by triangles
      // without area. Two quads give 0 1 3 2 2 4 4 5 7 6; each quad's own four start at an even
      // position, which keeps the winding equal to the list form's.
      if (i > 0) indices.push_back(v);
      indices.push_back(v);
      indices.push_back(static_cast<uint16_t>(v + 1));
      indices.push_back(static_cast<uint16_t>(v + 3));
      indices.push_back(static_cast<uint16_t>(v + 2));
      if (i < quads - 1) indices.push_back(static_cast<uint16_t>(v + 2));
    } else {
      const uint16_t list[6] = {static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 3)};
      indices.insert(indices.end(), list, list + 6);
    }
  }
}

int ParticlePrimitiveCount(int quads, bool strip) {
  if (quads <= 0) return 0;
  // A strip has two triangles fewer than indices, the empty joining ones included: 3 quads make 16
  // indices and 14 triangles.
  if (strip) return 6 * quads - 4 > 0 ? 6 * quads - 4 : 0;
  return 2 * quads;
}

const char* ParticleTextureName(const ParticleLayer& layer) {
  const BLString& texture = layer.GetDescriptor().mTexture;
  return texture.IsEmpty() ? kParticleDefaultTexture : texture.GetText();
}

std::string ParticleNormalMapName(const std::string& texture) {
  const size_t at = texture.find("_c.dds");
  if (at == std::string::npos) return "_testnormal.tga";
  return texture.substr(0, at) + "_n.dds";
}

const char* ParticleTechniqueName(bool soft, int blending) {
  if (soft) return blending != 0 ? "softparticle_alpha" : "softparticle_add";
  return blending != 0 ? "hardparticle_alpha" : "hardparticle_add";
}

std::string ParticleTechniqueParams(int lightingType, int screenWidth, int screenHeight) {
  std::string text;
  ParticleTechniqueParams(lightingType, screenWidth, screenHeight, text);
  return text;
}

void ParticleTechniqueParams(int lightingType, int screenWidth, int screenHeight, std::string& out) {
  // The longest text, with two eleven-character numbers, has 59 characters, so it is not cut.
  char text[96];
  std::snprintf(text, sizeof(text), "enable_ambient=%d;gScreenResolution=%d,%d;", lightingType == 1 ? 1 : 0,
                screenWidth, screenHeight);
  out.assign(text);
}

// a and b span the quad and n is its normal. An alignment outside 0 to 3 keeps the starting axes:
// a quad in the world's y-z plane with its normal along -x.
ParticleBasis ComputeParticleBasis(int alignment, const eng::Mat3& viewRotation, const eng::Mat3& layerRotation) {
  ParticleBasis basis{{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
  switch (alignment) {
    case 0:  // facing the view
      basis = {viewRotation * basis.a, viewRotation * basis.b, viewRotation * basis.n};
      break;
    case 1:  // turning with the layer
      basis = {layerRotation * basis.a, layerRotation * basis.b, layerRotation * basis.n};
      break;
    case 2:  // in the layer's frame, turned a quarter
      basis.b = {-1.0f, 0.0f, 0.0f};
      basis.n = {0.0f, 1.0f, 0.0f};
      basis = {layerRotation * basis.a, layerRotation * basis.b, layerRotation * basis.n};
      break;
    case 3: {  // flat, turned about one axis by the layer's third Euler angle
      basis.a = {1.0f, 0.0f, 0.0f};
      basis.n = {0.0f, 0.0f, 1.0f};
      const eng::Vec3 angles = eng::MatrixToEuler(layerRotation);
      const eng::Mat3 turn = eng::EulerToMatrix({angles.z, 0.0f, 0.0f});
      // Only a and b turn; n stays (0, 0, 1) whatever the layer's rotation.
      basis.a = turn * basis.a;
      basis.b = turn * basis.b;
      break;
    }
    default:
      break;
  }
  return basis;
}

// Writes four vertices per particle from the start of out, which must have room for 4 * count
// vertices of the layout's type. No entry is skipped, so dead particles must have left the list
// before.
int FillParticleQuads(ParticleVertexLayout layout, const ParticleBasis& basis, bool distort, bool rotate,
                      Particle* const* particles, int count, void* out) {
  if (particles == nullptr || out == nullptr || count <= 0) return 0;
  const eng::Vec3 axis = basis.n.Normalized();
  eng::Vec3 normal;
  eng::Vec3 tangent;
  if (layout == ParticleVertexLayout::Lit) {
    normal = axis;
    // All quads share one normal and tangent. A cross product vanishes when the normal lies along
    // the axis used, so the longer of two is taken: for normal (0, 0, 1) the first is zero and the
    // second gives (-1, 0, 0).
    const eng::Vec3 t1 = normal.Cross({0.0f, 0.0f, 1.0f});
    const eng::Vec3 t2 = normal.Cross({0.0f, 1.0f, 0.0f});
    tangent = (t1.LengthSquared() >= t2.LengthSquared() ? t1 : t2).Normalized();
  }

  int quads = 0;
  for (int i = 0; i < count; ++i) {
    const Particle& p = *particles[i];
    const eng::Vec3 c = Xyz(p.mPosition);
    const float s = p.mSize;
    eng::Vec3 a = basis.a * (s * 0.5f);
    eng::Vec3 b = basis.b * (s * 0.5f);
    // Replaces b by a vector at right angles to both the normal and the stretch vector, whose
    // length has no effect. It gets the full size instead of half: with unit axes and size 2, the
    // quad measures 2 along a and 4 along b.
    if (distort) b = basis.n.Cross(-Xyz(p.mDistortion)).Normalized() * s;
    if (rotate) {
      a = TurnAbout(a, axis, p.mAngle);
      b = TurnAbout(b, axis, p.mAngle);
    }
    // Corners run around the quad, the order the index builder relies on. The +a edge takes mVA
    // and the +b edge mUA.
    const eng::Vec3 corners[4] = {c + a - b, c + a + b, c - a + b, c - a - b};
    const float us[4] = {p.mUB, p.mUA, p.mUA, p.mUB};
    const float vs[4] = {p.mVA, p.mVA, p.mVB, p.mVB};
    if (layout == ParticleVertexLayout::Lit) {
      ParticleLitVertex* v = static_cast<ParticleLitVertex*>(out) + 4 * quads;
      for (int k = 0; k < 4; ++k) {
        SetPosition(v[k], corners[k]);
        v[k].nx = normal.x;
        v[k].ny = normal.y;
        v[k].nz = normal.z;
        v[k].u = us[k];
        v[k].v = vs[k];
        v[k].tx = tangent.x;
        v[k].ty = tangent.y;
        v[k].tz = tangent.z;
        v[k].flipU = p.mFlipU ? 1.0f : 0.0f;
        v[k].flipV = p.mFlipV ? 1.0f : 0.0f;
        SetColor(v[k], p);
      }
    } else {
      ParticleVertex* v = static_cast<ParticleVertex*>(out) + 4 * quads;
      for (int k = 0; k < 4; ++k) {
        SetPosition(v[k], corners[k]);
        v[k].u = us[k];
        v[k].v = vs[k];
        SetColor(v[k], p);
      }
    }
    ++quads;
  }
  return quads;
}

// ---- ParticleMeshRenderObject --------------------------------------------------------------

namespace {

// Being local to the function, the list exists before the first object registers, even during
// static initialization.
std::vector<ParticleMeshRenderObject*>& LiveObjects() {
  static std::vector<ParticleMeshRenderObject*> objects;
  return objects;
}
uint64_t gNextSerial = 1;

}  // namespace

// The view is kept by pointer and read again by ApplyParameters and Fill, so it must outlive those
// calls or be null.
ParticleMeshRenderObject::ParticleMeshRenderObject(const ParticleView* view) : mView(view), mSerial(gNextSerial++) {
  LiveObjects().push_back(this);
}

ParticleMeshRenderObject::~ParticleMeshRenderObject() {
  std::vector<ParticleMeshRenderObject*>& objects = LiveObjects();
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] == this) {
      // The last entry fills the gap, so removals change the list's order.
      objects[i] = objects.back();
      objects.pop_back();
      break;
    }
  }
}

const std::vector<ParticleMeshRenderObject*>& ParticleMeshRenderObject::GetLiveObjects() { return LiveObjects(); }

void ParticleMeshRenderObject::Build(const ParticleLayer& layer) {
  mLayout = ParticleLayoutOf(layer);
  mStrip = ParticleFastStrips();
  mSlots = layer.GetDescriptor().mMaxParticles;
  if (mSlots < 0) mSlots = 0;
  mVertices.assign(static_cast<size_t>(mSlots) * 4 * static_cast<size_t>(ParticleVertexStride(mLayout)), 0);
  BuildParticleIndices(mSlots, mStrip, mIndices);
  // The old quads no longer match the buffers; nothing counts as drawable until the next Fill.
  mQuads = 0;
  mPrimitives = 0;
  ++mRevision;
}

void ParticleMeshRenderObject::ApplyParameters(const ParticleLayer& layer) {
  const ParticleEffectDesc& desc = layer.GetDescriptor();
  // The category may change with the descriptor: the buffers follow it.
  if (ParticleLayoutOf(layer) != mLayout || desc.mMaxParticles != mSlots) Build(layer);
  // Assigned in place: a child effect rebuilt from its template for every spawn applies its
  // parameters again, and that must not allocate once the strings have their room.
  mTexture.assign(ParticleTextureName(layer));
  if (mLayout == ParticleVertexLayout::Lit)
    mNormalMap = ParticleNormalMapName(mTexture);
  else
    mNormalMap.clear();
  mAdditive = desc.mBlending == 0;
  mLightingType = desc.mLightingType;
  mSoft = false;
  mTechnique.clear();
  mTechniqueParams.clear();
  // Haze and lit layers leave with soft off and both technique strings empty; only plain layers
  // name a technique here.
  if (mLayout == ParticleVertexLayout::Haze || mLayout == ParticleVertexLayout::Lit) return;
  const ParticleEffect* owner = layer.GetOwner();
  mSoft = owner != nullptr && owner->IsSoft();
  mTechnique.assign(ParticleTechniqueName(mSoft, desc.mBlending));
  const int width = mView != nullptr ? mView->screenWidth : 0;
  const int height = mView != nullptr ? mView->screenHeight : 0;
  ParticleTechniqueParams(desc.mLightingType, width, height, mTechniqueParams);
}

void ParticleMeshRenderObject::SetRenderState(uint32_t mask, int orderKey, const eng::BoundingBox* visibilityBox) {
  mMask = mask;
  mOrderKey = orderKey;
  // Without a box mBox keeps its former value, so mHasBox has to be tested before it is read.
  mHasBox = visibilityBox != nullptr;
  if (visibilityBox != nullptr) mBox = *visibilityBox;
}

void ParticleMeshRenderObject::Fill(const ParticleLayer& layer, Particle* const* particles, int count) {
  if (count > mSlots) count = mSlots;  // never past the buffer
  // The owner's override wins over the camera's rotation. The result matters only for alignment 0.
  eng::Mat3 viewRotation = mView != nullptr ? mView->cameraRotation : eng::Mat3{};
  if (const ParticleEffect* owner = layer.GetOwner())
    if (const eng::Mat3* override = owner->GetViewRotationOverride()) viewRotation = *override;
  const ParticleEffectDesc& desc = layer.GetDescriptor();
  const ParticleBasis basis = ComputeParticleBasis(desc.mAlignment, viewRotation, layer.GetRotation());
  mQuads = FillParticleQuads(mLayout, basis, desc.mDistort, desc.mRotation, particles, count, mVertices.data());
  mBounds = layer.GetBounds();
  // Counts by the form Build stored, not by the variable's present value, so it fits the existing
  // indices. Using fewer quads than slots needs no new indices, because the first 6n - 4 triangles
  // of a longer strip are exactly those of n quads.
  mPrimitives = ParticlePrimitiveCount(mQuads, mStrip);
  ++mRevision;
}
