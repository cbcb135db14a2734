// Particle drawing data: index patterns and primitive counts, the quads per alignment with
// distortion and spin, the lit layout's normal and tangent, the texture and technique choice,
// and the render state of the layer categories.
#include <cmath>
#include <cstring>

#include "particles/particle_render.h"
#include "particles_test_support.h"

using namespace ptest;

// The application's variable, which this program does not link.
BLCVar r_fastparticles("r_fastparticles", true);

namespace {

// Each layer gets its own mesh render object, and all of them are built on the one view held here.
// A test can therefore set the camera or the screen size in that view and have the meshes work
// from it. Since `last` is overwritten by each creation, the tests reach a mesh through its effect
// instead.
class RenderHost : public TestHost {
 public:
  ParticleRenderObject* CreateRenderObject(ParticleLayer&) override {
    last = new ParticleMeshRenderObject(&view);
    return last;
  }
  ParticleView view;
  ParticleMeshRenderObject* last = nullptr;  // owned by its layer
};

// Compares component by component with a tolerance of 1e-4, because the expected corners come out
// of rotations and normalisations. The checks do not stop the test, so one wrong vector reports
// all of its wrong components under the same label.
void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

eng::Vec3 At(const ParticleVertex& v) { return {v.x, v.y, v.z}; }

// The four colour bytes all differ, and so do the four texture edges, so a swapped channel or a
// mirrored corner changes a compared value. Distortion, angle and flips are left for the tests to
// set.
Particle MakeParticle(const eng::Vec3& c, float size) {
  Particle p;
  p.mAlive = 1;
  p.mPosition = {c.x, c.y, c.z, 1.0f};
  p.mSize = size;
  p.mColor[0] = 10;
  p.mColor[1] = 20;
  p.mColor[2] = 30;
  p.mColor[3] = 40;
  p.mUA = 0.25f;
  p.mUB = 0.5f;
  p.mVA = 0.0f;
  p.mVB = 0.75f;
  return p;
}

class ParticleRenderTest : public ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    // The base set-up comes first because the manager is used here. The host is exchanged before
    // any test makes an effect, so the layers get their render objects from `render`.
    manager->SetHost(&render);
  }
  void TearDown() override {
    // The variable is global and outlives the fixture. The strip and list test ends with it set to
    // false, which would otherwise carry over into whichever test runs next.
    r_fastparticles.SetBool(true);
    ParticleFixture::TearDown();
  }
  // The soft flag is put on the template before the effect is made from it, so the layer's mesh is
  // created with the flag already in place.
  ParticleEffect* Create(const ParticleEffectDesc& desc, bool soft = false) {
    ParticleEffectTemplate* t = MakeTemplate(desc);
    t->SetSoft(soft);
    return manager->CreateEffectFromTemplate(t);
  }
  // Gives null when the first layer has no render object or one of another kind. The effect must
  // have at least one layer, as layer 0 is used unchecked.
  static ParticleMeshRenderObject* MeshOf(ParticleEffect* effect) {
    return dynamic_cast<ParticleMeshRenderObject*>(effect->GetLayer(0)->GetRenderObject());
  }

  RenderHost render;
};

// In a strip each quad takes four indices, and two more join it to the next by repeating the last
// index of one and the first of the other. These repeats form triangles without area. Three quads
// give 3 x 4 + 2 x 2 = 16 indices, which is 6n - 2. A list needs no joins and takes 6n.
TEST(ParticleIndices, StripAndListPatterns) {
  EXPECT_EQ(BuildParticleIndices(3, true),
            (std::vector<uint16_t>{0, 1, 3, 2, 2, 4, 4, 5, 7, 6, 6, 8, 8, 9, 11, 10}));
  EXPECT_EQ(BuildParticleIndices(1, true), (std::vector<uint16_t>{0, 1, 3, 2}));
  EXPECT_EQ(BuildParticleIndices(2, false), (std::vector<uint16_t>{1, 2, 3, 0, 1, 3, 5, 6, 7, 4, 5, 7}));
  EXPECT_TRUE(BuildParticleIndices(0, true).empty());
  for (int n : {1, 2, 50, kParticleMaxSlots}) {
    EXPECT_EQ(BuildParticleIndices(n, true).size(), static_cast<size_t>(6 * n - 2)) << n;
    const std::vector<uint16_t> list = BuildParticleIndices(n, false);
    EXPECT_EQ(list.size(), static_cast<size_t>(6 * n)) << n;
    // The index is stored in 16 bits while 4 * n - 1 is computed as an int, so an index that
    // wrapped round at the largest slot count would show up as a difference here.
    EXPECT_EQ(list.back(), 4 * n - 1) << n;  // the last slot is still addressed by 16 bits
  }
  struct Case {
    int quads;
    bool strip;
    int primitives;
  };
  // A strip draws two primitives fewer than it has indices, joins included: ten quads have 58
  // indices and so 56 primitives. A list draws two per quad. Zero and negative quad counts must
  // give 0, which the bare strip formula 6n - 4 would not.
  for (const Case& c : {Case{10, true, 56}, Case{10, false, 20}, Case{1, true, 2}, Case{1, false, 2},
                        Case{0, true, 0}, Case{0, false, 0}, Case{-3, true, 0}}) {
    EXPECT_EQ(ParticlePrimitiveCount(c.quads, c.strip), c.primitives) << c.quads << " " << c.strip;
  }
}

// Camera and layer are turned about different axes, so a basis built from the wrong one of the two
// does not match. Alignment 9 stands for any value without a rule of its own and must ignore both
// rotations.
TEST(ParticleQuads, BasisPerAlignment) {
  const eng::Mat3 camera = eng::RotationZ(eng::kPi / 2.0f);  // x forward becomes +y
  const eng::Mat3 layer = eng::RotationY(eng::kPi / 2.0f);
  struct Case {
    const char* what;
    int alignment;
    eng::Mat3 layerRotation;
    ParticleBasis expected;
  };
  const eng::Mat3 rollOnly = eng::EulerToMatrix({0.0f, 0.0f, 30.0f});
  const eng::Mat3 yawOnly = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  const float c30 = std::cos(30.0f * eng::kDegToRad);
  const float s30 = std::sin(30.0f * eng::kDegToRad);
  const Case cases[] = {
      {"0: the view's rotation", 0, layer, {camera * eng::Vec3(0, 0, 1), camera * eng::Vec3(0, 1, 0), camera * eng::Vec3(-1, 0, 0)}},
      {"1: the layer's rotation", 1, layer, {layer * eng::Vec3(0, 0, 1), layer * eng::Vec3(0, 1, 0), layer * eng::Vec3(-1, 0, 0)}},
      {"2: the layer's, turned", 2, layer, {layer * eng::Vec3(0, 0, 1), layer * eng::Vec3(-1, 0, 0), layer * eng::Vec3(0, 1, 0)}},
      {"3: flat, turned by the third angle", 3, rollOnly, {{c30, s30, 0}, {-s30, c30, 0}, {0, 0, 1}}},
      {"3: the first angle does not turn it", 3, yawOnly, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"other: unrotated", 9, layer, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
  };
  for (const Case& c : cases) {
    const ParticleBasis b = ComputeParticleBasis(c.alignment, camera, c.layerRotation);
    ExpectNear(b.a, c.expected.a, c.what);
    ExpectNear(b.b, c.expected.b, c.what);
    ExpectNear(b.n, c.expected.n, c.what);
  }
}

TEST(ParticleQuads, CornersTexturesColoursDistortionAndSpin) {
  const ParticleBasis basis = ComputeParticleBasis(0, eng::Mat3{}, eng::Mat3{});
  Particle p = MakeParticle({100.0f, 200.0f, 300.0f}, 10.0f);
  Particle* list[1] = {&p};
  ParticleVertex v[4];
  // The result is the number of quads written, and the vertex array must hold four vertices for
  // each listed particle. With a size of 10 each half axis is 5 long.
  ASSERT_EQ(FillParticleQuads(ParticleVertexLayout::Plain, basis, false, false, list, 1, v), 1);
  // a = (0, 0, 5), b = (0, 5, 0): c + a - b, c + a + b, c - a + b, c - a - b.
  ExpectNear(At(v[0]), {100, 195, 305}, "first");
  ExpectNear(At(v[1]), {100, 205, 305}, "second");
  ExpectNear(At(v[2]), {100, 205, 295}, "third");
  ExpectNear(At(v[3]), {100, 195, 295}, "fourth");
  // The first corner takes mUB and mVA, the second mUA and mVA, the third mUA and mVB, the fourth
  // mUB and mVB. So u changes along b and v changes along a.
  const float us[4] = {0.5f, 0.25f, 0.25f, 0.5f};
  const float vs[4] = {0.0f, 0.0f, 0.75f, 0.75f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].u, us[k]) << k;
    EXPECT_EQ(v[k].v, vs[k]) << k;
    EXPECT_EQ(std::memcmp(v[k].color, p.mColor, 4), 0) << k;
  }

  // Distorted: b = normalise(n x -distortion) x size, along the distortion's turn.
  p.mDistortion = {0.0f, 0.0f, 3.0f, 1.0f};
  // With n = (-1, 0, 0) and the distortion (0, 0, 3), n x -distortion is (0, -3, 0), which
  // normalises to (0, -1, 0). The distortion's length of 3 thus drops out. b is then scaled by the
  // full size of 10, not by half of it, while a stays (0, 0, 5), so the quad becomes 20 long along
  // b.
  ASSERT_EQ(FillParticleQuads(ParticleVertexLayout::Plain, basis, true, false, list, 1, v), 1);
  ExpectNear(At(v[0]), {100, 210, 305}, "distorted first");  // b = (0, -10, 0)
  ExpectNear(At(v[1]), {100, 190, 305}, "distorted second");

  // Spinning a quarter turn about n = (-1, 0, 0): a = (0, 5, 0), b = (0, 0, -5).
  p.mAngle = eng::kPi / 2.0f;
  // The particle still carries its distortion from the step before. The flag for it is off now, so
  // only the spin may move the corners.
  ASSERT_EQ(FillParticleQuads(ParticleVertexLayout::Plain, basis, false, true, list, 1, v), 1);
  ExpectNear(At(v[0]), {100, 205, 305}, "turned first");
  ExpectNear(At(v[2]), {100, 195, 295}, "turned third");
  // The angle counts only for layers that rotate.
  ASSERT_EQ(FillParticleQuads(ParticleVertexLayout::Plain, basis, false, false, list, 1, v), 1);
  ExpectNear(At(v[0]), {100, 195, 305}, "unturned");
}

TEST(ParticleQuads, LitLayoutCarriesNormalTangentAndFlips) {
  // The layer is tilted about two axes so that the normal lies along neither y nor z. Both cross
  // products below then have a length, and the choice between them is a real one.
  const eng::Mat3 layer = eng::EulerToMatrix({20.0f, 35.0f, 0.0f});
  const ParticleBasis basis = ComputeParticleBasis(1, eng::Mat3{}, layer);
  Particle p = MakeParticle({0.0f, 0.0f, 0.0f}, 4.0f);
  p.mFlipU = 1;
  Particle* list[1] = {&p};
  ParticleLitVertex v[4];
  ASSERT_EQ(FillParticleQuads(ParticleVertexLayout::Lit, basis, false, false, list, 1, v), 1);
  const eng::Vec3 n(v[0].nx, v[0].ny, v[0].nz);
  const eng::Vec3 t(v[0].tx, v[0].ty, v[0].tz);
  ExpectNear(n, basis.n.Normalized(), "normal");
  EXPECT_NEAR(t.Length(), 1.0f, 1e-5f);
  EXPECT_NEAR(t.Dot(n), 0.0f, 1e-5f);
  // The longer of n x z and n x y.
  const eng::Vec3 tz = n.Cross({0, 0, 1});
  const eng::Vec3 ty = n.Cross({0, 1, 0});
  // A normal close to z makes n x z nearly vanish, and one close to y does the same to n x y.
  // Taking the longer keeps the normalisation well defined. On a tie this expectation takes n x z.
  ExpectNear(t, (tz.Length() >= ty.Length() ? tz : ty).Normalized(), "tangent");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].flipU, 1.0f);
    EXPECT_EQ(v[k].flipV, 0.0f);
    EXPECT_EQ(v[k].color[3], 40);
  }
}

// The normal map's name replaces everything from "_c.dds" onwards, so a trailing ".old" is lost,
// and a name without that marker gets the fixed fallback. For techniques, blending 0 means
// additive and the other tested values, even 7, mean alpha. Only lighting type 1 turns ambient on;
// 2 does not.
TEST(ParticleNames, TexturesAndTechniques) {
  EXPECT_EQ(ParticleNormalMapName("base:/textures/particles/fire_c.dds"), "base:/textures/particles/fire_n.dds");
  EXPECT_EQ(ParticleNormalMapName("smoke_c.dds.old"), "smoke_n.dds");
  EXPECT_EQ(ParticleNormalMapName("smoke.dds"), "_testnormal.tga");
  EXPECT_STREQ(ParticleTechniqueName(false, 0), "hardparticle_add");
  EXPECT_STREQ(ParticleTechniqueName(false, 1), "hardparticle_alpha");
  EXPECT_STREQ(ParticleTechniqueName(true, 0), "softparticle_add");
  EXPECT_STREQ(ParticleTechniqueName(true, 1), "softparticle_alpha");
  EXPECT_STREQ(ParticleTechniqueName(true, 7), "softparticle_alpha");
  EXPECT_EQ(ParticleTechniqueParams(1, 1280, 720), "enable_ambient=1;gScreenResolution=1280,720;");
  EXPECT_EQ(ParticleTechniqueParams(0, 800, 600), "enable_ambient=0;gScreenResolution=800,600;");
  EXPECT_EQ(ParticleTechniqueParams(2, 800, 600), "enable_ambient=0;gScreenResolution=800,600;");
}

TEST_F(ParticleRenderTest, TenLiveOfFiftySlotsInStripAndListForm) {
  for (bool strip : {true, false}) {
    // Set before the effect is created, since the mesh is asked for its form and its index count
    // straight afterwards.
    r_fastparticles.SetBool(strip);
    ParticleEffectDesc d = PlainDesc();
    d.mType = kParticleOneShot;
    d.mBirthRate = 100.0f;
    d.mMaxParticles = 50;
    d.mLifetime = 1.0f;
    ParticleEffect* effect = Create(d);
    ParticleMeshRenderObject* mesh = MeshOf(effect);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->IsStrip(), strip);
    EXPECT_EQ(mesh->GetSlotCount(), 50);
    // The buffers are sized by slots, not by live particles: 50 slots x 4 corners x 24 bytes. Only
    // the primitive count follows the ten quads that are filled, with 6 x 10 - 4 = 56 for the
    // strip and 2 x 10 = 20 for the list.
    EXPECT_EQ(mesh->GetVertexBytes().size(), 50u * 4 * 24);
    EXPECT_EQ(mesh->GetIndices().size(), strip ? 298u : 300u);
    EXPECT_EQ(mesh->GetPrimitiveCount(), 0);  // nothing before the first fill
    manager->Update();
    EXPECT_EQ(effect->GetLayer(0)->GetLiveCount(), 10);
    EXPECT_EQ(mesh->GetQuadCount(), 10);
    EXPECT_EQ(mesh->GetPrimitiveCount(), strip ? 56 : 20);
    manager->ReleaseEffect(effect);
  }
}

TEST_F(ParticleRenderTest, ExpiredParticlesDrawNothingAndTheBoxShrinks) {
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mBirthRate = 100.0f;
  d.mMaxParticles = 5;
  d.mLifetime = 1.0f;
  ParticleEffect* effect = Create(d);
  effect->SetPosition({40.0f, 50.0f, 60.0f});
  ParticleMeshRenderObject* mesh = MeshOf(effect);
  manager->Update();
  EXPECT_GT(mesh->GetQuadCount(), 0);
  ParticleLayer& layer = *effect->GetLayer(0);
  // The particles are marked by hand and the vertices refilled without an update, so the fill
  // itself has to leave out expired ones.
  for (int i = 0; i < layer.GetSlotCount(); ++i) layer.GetParticle(i).mExpired = 1;
  layer.FillVertices();
  EXPECT_EQ(mesh->GetQuadCount(), 0);
  EXPECT_EQ(mesh->GetPrimitiveCount(), 0);
  // With nothing drawn, the box falls back to one unit on each side of the effect's position: 40 -
  // 1 = 39 up to 40 + 1 = 41 in x.
  ExpectNear(layer.GetBounds().min, {39, 49, 59}, "box min");
  ExpectNear(layer.GetBounds().max, {41, 51, 61}, "box max");
}

TEST_F(ParticleRenderTest, ViewRotationOverrideWinsOverTheCamera) {
  render.view.cameraRotation = eng::RotationZ(eng::kPi / 2.0f);
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mBirthRate = 10.0f;
  d.mMaxParticles = 1;
  d.mSpeedCurve.Set(0.0f, {0.0f});
  ParticleEffect* effect = Create(d);
  manager->Update();
  ParticleMeshRenderObject* mesh = MeshOf(effect);
  ASSERT_EQ(mesh->GetQuadCount(), 1);
  // Reads the mesh's bytes afresh on each call, so it also sees the second fill. The step of 24
  // bytes holds for the plain layout only.
  auto corner = [&](int k) {
    ParticleVertex v;
    std::memcpy(&v, mesh->GetVertexBytes().data() + 24 * k, sizeof(v));
    return At(v);
  };
  // Camera turned a quarter: b = (-1, 0, 0) x 5, so the first corner lies at +x.
  const eng::Vec4& p = effect->GetLayer(0)->GetParticle(0).mPosition;
  // Corners are measured from the particle's own position, so the place where it was born does not
  // matter.
  EXPECT_NEAR(corner(0).x - p.x, 5.0f, 1e-3f);
  const eng::Mat3 identity;
  effect->SetViewRotationOverride(&identity);
  // Refilling without an update leaves the particle where it is, so the override alone moves the
  // corner. With the identity b is (0, 5, 0), and the first corner, c + a - b, lies at -5 in y.
  effect->GetLayer(0)->FillVertices();
  EXPECT_NEAR(corner(0).x - p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(corner(0).y - p.y, -5.0f, 1e-3f);
  effect->SetViewRotationOverride(nullptr);
}

TEST_F(ParticleRenderTest, TechniqueTextureAndRenderStateByCategory) {
  render.view.screenWidth = 640;
  render.view.screenHeight = 480;
  struct Case {
    const char* what;
    bool haze;
    int lighting;
    bool deferred;
    bool soft;
    int blending;
    const char* texture;
    ParticleVertexLayout layout;
    const char* technique;
    const char* normalMap;
    uint32_t mask;
    bool box;
  };
  // The haze row also has lighting type 2 and the deferred renderer on, which shows that haze wins
  // over lit. The last row has type 2 without that renderer and must fall back to the plain
  // layout.
  const Case cases[] = {
      {"plain additive", false, 0, false, false, 0, "", ParticleVertexLayout::Plain, "hardparticle_add", "", 1u, true},
      {"soft alpha", false, 1, false, true, 1, "a.dds", ParticleVertexLayout::Plain, "softparticle_alpha", "", 1u, true},
      {"haze", true, 2, true, false, 1, "h.dds", ParticleVertexLayout::Haze, "", "", 1u << 30, false},
      {"lit", false, 2, true, false, 0, "fire_c.dds", ParticleVertexLayout::Lit, "", "fire_n.dds", 1u << 29, false},
      {"lit type without the renderer", false, 2, false, false, 0, "x_c.dds", ParticleVertexLayout::Plain,
       "hardparticle_add", "", 1u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to be set before the effect is created, because the layout is already checked on the
    // fresh mesh.
    render.deferred = c.deferred;
    ParticleEffectDesc d = PlainDesc();
    d.mHaze = c.haze;
    d.mLightingType = c.lighting;
    d.mBlending = c.blending;
    d.mTexture = c.texture;
    d.mPriority = 4;
    ParticleEffect* effect = Create(d, c.soft);
    ParticleMeshRenderObject* mesh = MeshOf(effect);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLayout(), c.layout);
    // A lit vertex takes 56 bytes, a plain or haze one 24.
    EXPECT_EQ(mesh->GetVertexBytes().size(),
              static_cast<size_t>(d.mMaxParticles) * 4 * (c.layout == ParticleVertexLayout::Lit ? 56 : 24));
    EXPECT_EQ(mesh->GetTechnique(), c.technique);
    EXPECT_EQ(mesh->GetNormalMap(), c.normalMap);
    EXPECT_EQ(mesh->GetTexture(), *c.texture ? c.texture : kParticleDefaultTexture);
    EXPECT_EQ(mesh->UsesSceneDepth(), c.soft);
    if (!std::string(c.technique).empty()) {
      EXPECT_EQ(mesh->GetTechniqueParams(), ParticleTechniqueParams(c.lighting, 640, 480));
    }
    EXPECT_EQ(mesh->GetRenderMask(), c.mask);
    EXPECT_EQ(mesh->HasVisibilityBox(), c.box);
    // Order: 0x10000 with the negated key (the effect's scale 100 times the priority).
    EXPECT_EQ(mesh->GetOrderKey(), -400);
    effect->GetLayer(0)->Hide();
    // Hiding must clear the whole mask, whichever category bit was set before.
    EXPECT_EQ(mesh->GetRenderMask(), 0u);
    manager->ReleaseEffect(effect);
  }
  render.deferred = false;
}

}  // namespace
